#pragma once

#include "sqlparse/script/BaseCompileSequence.h"

#include <QStringList>

namespace harlock {

// Statement kind codes of the InterBase/Firebird parser.
enum : int32_t {
    skConnect = 0,
    skCreateDatabase = 1,
    skAlterDatabase = 2,
    skDropDatabase = 3,
    skReconnect = 4,
    skCommentDatabase = 5,
    // A data-definition statement the kind table has no kind for: executed as it is.
    skOtherDDL = 35,
    skSetNames = 7,
    skSetSqlDialect = 8,
    skCreateView = 50,
    skCreateProcedure = 58,
    skAlterProcedure = 60,
    skExecuteProcedure = 66,
    skCreateTrigger = 68,
    skAlterTrigger = 71,
    skInsert = 150,
    skUpdate = 151,
    skDelete = 152,
    skSelect = 153,
    skExecuteBlock = 160,
    skExpandedBlock = 161,
    skCommit = 163,
    skRollback = 164,
    skSetTransaction = 165,
    skSavepoint = 166,
    skReleaseSavepoint = 167,
    skSetTerm = 172,
    skSetAutoDDL = 173,
    skSetBlobFile = 174,
    skUnknown = 175,
    skInput = 176,
    skErroneous = 179,
};

// Data-definition kinds: executed as they stand and committed after them under AutoDDL.
bool IsAutoDDLStatementKind(int32_t kind);
// Whether a statement text may have input parameters: a '?' anywhere (a string
// holding one only costs a prepare) or a ":name" the query would take as one.
bool HasParameterMarkers(const QString& text);

struct TIFErrorLocation {
    int32_t Position = 0;
    int32_t Line = 0;
    int32_t ErrorCode = 0;
};

class TIFCompileStatement : public TBaseStatement {
public:
    explicit TIFCompileStatement(TBaseCompileSequence* collection);

    void Assign(const TBaseStatement& source) override;
    QString GetSQLText() const override;
    bool IsExecuteStatement() const override;
    int32_t GetKind() const override { return Kind; }
    bool IsTerminatorChange() const override { return Kind == skSetTerm; }
    bool IsUnknown() const override { return Kind == skUnknown; }
    bool IsErroneous() const override { return Kind == skErroneous; }

    int32_t ErrorPosition() const { return FErrorLocation ? FErrorLocation->Position : 0; }
    int32_t ErrorLine() const { return FErrorLocation ? FErrorLocation->Line : 0; }
    int32_t ErrorCode() const { return FErrorLocation ? FErrorLocation->ErrorCode : 0; }
    void SetErrorPosition(int32_t value);
    void SetErrorLine(int32_t value);
    void SetErrorCode(int32_t value);
    bool HasErrorLocation() const { return bool(FErrorLocation); }

    uint8_t Kind = skUnknown;

private:
    TIFErrorLocation* ErrorLocation();
    std::unique_ptr<TIFErrorLocation> FErrorLocation;
};

class TIFCursorStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString CursorText;
};

class TIFDatabaseStatement : public TIFCompileStatement {
public:
    // The connection types of registered databases.
    enum : int32_t { dbctDirect = 0, dbctSSH = 1, dbctHTTP = 2 };

    explicit TIFDatabaseStatement(TBaseCompileSequence* collection);
    void Assign(const TBaseStatement& source) override;
    void SetArgumentText(const QString& text) override;

    void SetParameter(int32_t code, const QString& value);
    int FindParameter(const QString& name) const;
    QString GetParameter(int32_t code) const;
    static QString ParameterName(int32_t code);

    void SetSSHHost(const QString& value);
    void SetSSHKeyFile(const QString& value);
    void SetSSHUser(const QString& value);
    void SetPassPhrase(const QString& value);
    void SetSSHPassword(const QString& value);
    void SetHTTPTunnel(const QString& value);
    void SetSSHPort(int32_t value) { SSHPort = value; }
    // A named client library must be one (EClientLibrary otherwise).
    void CheckRunnable() const override;

    QString ClientLibrary;
    int32_t SQLDialect = 0;
    QString SSHHost;
    QString HTTPTunnel;
    QStringList Parameters;
    QString DatabaseName;
    int32_t ConnectionType = dbctDirect;
    QString ServerRoot;
    QString SSHKeyFile;
    QString SSHUser;
    QString PassPhrase;
    QString SSHPassword;
    int32_t SSHPort = 0;
};

class TIFDescribeStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString OwnerName;
    QString Comment;
    int32_t ObjectType = 0;
};

struct TIFDMLStatementTransactInfo {
    QString Name;
    int64_t Start = 0;
    int64_t End = 0;
};

class TIFDMLStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString TransactionName() const { return FTransact ? FTransact->Name : QString(); }
    int64_t TransactionStart() const { return FTransact ? FTransact->Start : 0; }
    int64_t TransactionEnd() const { return FTransact ? FTransact->End : 0; }
    void SetTransactionName(const QString& name);
    void SetTransactionStart(int64_t value);
    void SetTransactionEnd(int64_t value);
    bool HasTransactionClause() const { return bool(FTransact); }

private:
    std::unique_ptr<TIFDMLStatementTransactInfo> FTransact;
};

// An object the executor attaches to an expanded block.
class TAttachedObject {
public:
    virtual ~TAttachedObject() = default;
};

class TIFExpBlockStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    std::unique_ptr<TAttachedObject> Attached;
};

class TIFTransactionStatement : public TIFCompileStatement {
public:
    explicit TIFTransactionStatement(TBaseCompileSequence* collection);
    void Assign(const TBaseStatement& source) override;
    QString SavepointName;
    QStringList Parameters;
    bool Retain = false;
    bool AutoDDL = true;
};

class TIFUserStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString Password;
    QString FirstName;
    QString MiddleName;
    QString LastName;
};

class TIFCompileBlobStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString GetSQLText() const override { return FSQLText; }
    QStringList BlobTexts;
};

// Creates the statement class a kind requires; other kinds get fallback().
std::unique_ptr<TIFCompileStatement>
CreateStatementForKind(int32_t kind, TBaseCompileSequence* collection,
                       const std::function<std::unique_ptr<TIFCompileStatement>()>& fallback);

class TIFCompileSequence : public TBaseCompileSequence {
public:
    using TBaseCompileSequence::TBaseCompileSequence;
    std::unique_ptr<TBaseStatement> NewStatement() override;
    TIFCompileStatement* GetStatement(int64_t index) const;
    int64_t FindFirstError() const;
    TIFCompileStatement* FindKind(int32_t kind) const;
};

class TIFCompileBlobSequence : public TIFCompileSequence {
public:
    using TIFCompileSequence::TIFCompileSequence;
    std::unique_ptr<TBaseStatement> NewStatement() override;
};

} // namespace harlock
