#pragma once

#include "foundation/util/Exception.h"
#include "sqlparse/script/BaseParser.h"

#include <atomic>
#include <exception>

namespace harlock {

enum TBaseScriptOption : uint8_t {
    bsoSkipErroneous = 1 << 0,
    bsoSkipUnknown = 1 << 1,
    bsoRollbackOnError = 1 << 2,
    bsoAutostart = 1 << 3,
    bsoAutoConnect = 1 << 4,
};
using TBaseScriptOptions = uint8_t;

// The BLOB file beside a data script, as the script run holds it; the
// metadata model supplies the implementation.
class TScriptBlobFile {
public:
    virtual ~TScriptBlobFile() = default;
};
using TScriptBlobFileFactory = std::function<std::unique_ptr<TScriptBlobFile>(const QString& name)>;
// The factory the program installs for reading BLOB files.
TScriptBlobFileFactory& ScriptBlobFileFactory();

// What a statement does to the script's databases: creating one, dropping one (it leaves the
// script's list), or another statement that connects.
enum TStatementAction : int32_t {
    saNone = 0,
    saCreateDatabase = 1,
    saDropDatabase = 2,
    saConnect = 3,
    saAlterDatabase = 4,
};

// Runs the statements of a script one by one against a database: parsing and
// executing in one pass, or executing what another thread's parser publishes.
class TBaseScript {
public:
    enum TRunMode : uint8_t { rmAll = 0, rmRange = 1, rmOne = 2 };

    TBaseScript();
    virtual ~TBaseScript();
    TBaseScript(const TBaseScript&) = delete;
    TBaseScript& operator=(const TBaseScript&) = delete;

    virtual void SetDatabase(TScriptDatabase* database) { FDatabase = database; }
    virtual bool DoBeforeStatement();
    virtual void DoAfterStatement(bool failed);
    virtual void ResetState();
    virtual void FinishRun(bool stopped);
    virtual std::unique_ptr<TBaseParser> CreateParser() = 0;
    virtual void DoError(std::exception_ptr error, bool& stop);
    virtual void ExecuteStatement(int64_t rangeEnd, int64_t rangeStart) = 0;
    virtual TScriptBlobFileFactory GetBlobFileClass();
    virtual TScriptDatabase* ConnectDatabase(TBaseStatement* statement, bool& created) = 0;
    virtual void EndConnection(bool error) = 0;
    virtual bool IsConnectStatement(int32_t kind) = 0;
    // Raises when the run refuses the statement before anything of it is looked at.
    virtual void CheckAllowed(TBaseStatement* statement) {}
    // Asks the server to stop the statement under way (any thread).
    virtual void Cancel() {}
    // Holds a statement back to run it later together with others; true when
    // held (or run with the held ones). stop is set when a held statement
    // failed and the run is to end.
    virtual bool DeferStatement(TBaseStatement* statement, bool& stop) { return false; }
    // Runs the held statements; stop as for DeferStatement.
    virtual void FlushDeferred(bool& stop) {}
    // Forgets the held statements unrun (the run was cancelled).
    virtual void DropDeferred() {}

    void SetBlobFileName(const QString& name);
    const QString& BlobFileName() const { return FBlobFileName; }
    TScriptBlobFile* BlobFile() const { return FBlobFile.get(); }

    void Run(QIODevice* stream, TBaseParserThread* thread);
    void RunParsed(int64_t start, int64_t length, TRunMode mode, TBaseParserThread* thread);
    // The OnStatement handler of a one-pass run and the step of the run loop.
    void ExecuteParsedStatement(TBaseParser* parser, TBaseStatement* statement, bool& stop);

    TScriptDatabase* Database() const { return FDatabase; }
    TBaseStatement* CurrentStatement() const { return FCurrentStatement; }
    bool ErrorOccurred() const { return FError; }
    void Abort() { FAbort = true; }

    // Another thread's parser whose statements RunParsed executes.
    TBaseParser* Parser = nullptr;
    // A run stopped from outside rolls its open transactions back whatever the options
    // say (set from any thread before the stop).
    std::atomic<bool> RollbackWhenStopped{false};
    TBaseScriptOptions Options = bsoRollbackOnError | bsoAutostart | bsoAutoConnect;
    uint8_t ScriptCharset = 0;

    std::function<void(TBaseScript* sender, TBaseStatement* statement, bool& stop,
                       const Exception& error)>
        OnError;
    std::function<void(TBaseScript* sender, TBaseStatement* statement, bool& skip,
                       TScriptDatabase* database)>
        OnBeforeExecute;
    std::function<void(TBaseScript* sender, TBaseStatement* statement, bool failed,
                       TScriptDatabase* database)>
        OnAfterExecute;
    std::function<void(TScriptDatabase* database)> OnDatabaseAction;
    // What the statement does to the script's databases (TStatementAction).
    std::function<void(TBaseStatement* statement, int32_t& action)> OnGetStatementAction;

protected:
    TBaseStatement* StartStatement() const;

    TScriptDatabase* FDatabase = nullptr;
    QString FBlobFileName;
    int64_t FRunLength = 0;
    int64_t FRunStart = 0;
    int64_t FNextIndex = 0;
    bool FError = false;
    bool FAbort = false;
    TRunMode FRunMode = rmAll;
    bool FParsingFromStream = false;
    std::unique_ptr<TScriptBlobFile> FBlobFile;
    TBaseStatement* FCurrentStatement = nullptr;
    TBaseParserThread* FRunningThread = nullptr;

private:
    void RunLoop(bool& stop);
    bool Terminated() const { return FRunningThread && FRunningThread->Stopped(); }
    // Between statements: waits while the running thread is paused.
    void AwaitResume()
    {
        if (FRunningThread)
            FRunningThread->WaitWhilePaused();
    }

    std::unique_ptr<TBaseParser> FOwnedParser;
};

} // namespace harlock
