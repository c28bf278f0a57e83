#pragma once

#include "foundation/util/Exception.h"
#include "platform/PasswordMask.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace harlock {

// ---------------------------------------------------------------------------
// Console tool runner

// Raised by RunConsoleTool; the message is also handed back as the error text.
class EConsoleToolError : public Exception {
public:
    using Exception::Exception;
};

// Receives the command line and the tool's output while it runs (kind 4).
using TConsoleLogCallback = std::function<void(const QString& text, int32_t kind)>;

// Runs the program with the given arguments (passed as a list, never through a
// shell) and waits for its end. Standard output and standard error are
// collected; each output chunk goes to the log callback as it arrives. The
// working directory defaults to the program's own folder. Without
// checkExitCode any error output is a failure; with it only a non-zero exit
// code is, and error output then goes to the log. No password value is ever
// shown in the log or in an error text, and no password goes on the child's
// command line (which every local user can read): the login password, in any of
// its forms ("-p x" ... "-password x", "--password x", "password x",
// "-password=x"), is taken off the arguments and handed to the tool in its
// environment as ISC_PASSWORD, where Firebird's client library looks for it; any
// other password ("-pw x", "-pwd=x", a text with PASSWORD '...') no channel of a
// tool carries, so the run is refused with EConsoleToolError before it starts.
void RunConsoleTool(const QString& programFile, const QStringList& parameters, QString& errorText,
                    QString& outputText, const TConsoleLogCallback& log = {},
                    const QString& workingDirectory = {}, bool checkExitCode = false);

// Raised by the stoppable RunConsoleTool when the tool was ended on request.
class EConsoleToolStopped : public EConsoleToolError {
public:
    using EConsoleToolError::EConsoleToolError;
};

// RunConsoleTool that asks stopRequested while the tool runs (at least every
// 10 ms); on yes the tool is asked to end, killed after two seconds, and
// EConsoleToolStopped is raised once it has gone.
void RunConsoleTool(const QString& programFile, const QStringList& parameters, QString& errorText,
                    QString& outputText, const TConsoleLogCallback& log,
                    const QString& workingDirectory, bool checkExitCode,
                    const std::function<bool()>& stopRequested);

// The command line as shown to the user: arguments joined by blanks (quoted
// when they hold blanks) and every password value written as "*****".
QString MaskedCommandLine(const QString& programFile, const QStringList& parameters);

// The arguments the tool is started with, the login password taken out of them
// into password (empty when there is none); raises EConsoleToolError for any other
// password. "-p" stays for gbak, whose "-p" is the page size.
QStringList ArgumentsWithoutPassword(const QString& programFile, const QStringList& parameters,
                                     QString& password);

// ---------------------------------------------------------------------------
// Intrusive doubly-linked lists and a chained hash table over them

class EContainerException : public Exception {
public:
    using Exception::Exception;
};

class TDLListItem;

// Offered by every object stored in a THashTableBase: hands out the object's
// own list node for the table's adapter argument.
class IDLListItemAdapter {
public:
    virtual ~IDLListItemAdapter() = default;
    virtual TDLListItem* GetTDLListItem(int32_t argument) = 0;
};

// A list node; it refers to its neighbours and to the object it stands for,
// none of them owned.
class TDLListItem {
public:
    explicit TDLListItem(IDLListItemAdapter* object = nullptr) : FObject(object) {}

    TDLListItem* Next() const { return FNext; }
    TDLListItem* Prev() const { return FPrev; }
    IDLListItemAdapter* Object() const { return FObject; }

private:
    friend TDLListItem* InsertAtHead(TDLListItem*& head, TDLListItem* node);
    friend TDLListItem* RemoveNode(TDLListItem*& head, TDLListItem* node);
    TDLListItem* FNext = nullptr;
    TDLListItem* FPrev = nullptr;
    IDLListItemAdapter* FObject = nullptr;
};

// The node becomes the first of the list.
TDLListItem* InsertAtHead(TDLListItem*& head, TDLListItem* node);
// Takes the node out of the list and clears its links.
TDLListItem* RemoveNode(TDLListItem*& head, TDLListItem* node);

// Walks one list from its head. A caller that frees the object it was given
// calls Reset before the next step.
class TDLListIterator {
public:
    explicit TDLListIterator(TDLListItem* const* head) : FList(head) {}

    void Reset()
    {
        FCurrent = nullptr;
        FStarted = false;
    }
    bool Next(TDLListItem*& node);
    bool NextObject(IDLListItemAdapter*& object);

private:
    TDLListItem* const* FList;
    TDLListItem* FCurrent = nullptr;
    bool FStarted = false;
};

using TDLListArray = std::vector<TDLListItem*>;

// A fixed number of list heads (buckets), all empty after creation.
class TDLListTableBase {
public:
    explicit TDLListTableBase(int32_t bucketCount);

    int32_t Count() const { return static_cast<int32_t>(FBuckets.size()); }
    TDLListItem*& Bucket(int32_t index);
    void InsertAt(int32_t index, TDLListItem* node);
    void RemoveAt(int32_t index, TDLListItem* node);

private:
    void CheckIndex(int32_t index) const;
    TDLListArray FBuckets;
};

// Hashing and equality of a hash table's keys and objects. For an object and
// its key both hashes give the same bucket, in 0 … bucket count - 1.
class THashTraitsBase {
public:
    virtual ~THashTraitsBase() = default;
    virtual bool Equal(const void* key, IDLListItemAdapter* object) = 0;
    virtual int32_t HashOfKey(const void* key) = 0;
    virtual int32_t HashOfObject(IDLListItemAdapter* object) = 0;
};

// Chained hash table of objects that carry their own list nodes. The table
// never owns the objects; it owns the traits when asked to.
class THashTableBase {
public:
    THashTableBase(int32_t bucketCount, bool ownsTraits, int32_t adapterArgument,
                   THashTraitsBase* traits);
    virtual ~THashTableBase();
    THashTableBase(const THashTableBase&) = delete;
    THashTableBase& operator=(const THashTableBase&) = delete;

    TDLListItem* Add(IDLListItemAdapter* object);
    TDLListItem* Remove(IDLListItemAdapter* object);
    // Objects that are not IDLListItemAdapter raise EContainerException.
    TDLListItem* Add(QObject* object);
    TDLListItem* Remove(QObject* object);
    bool Find(const void* key, IDLListItemAdapter*& object);

    THashTraitsBase* Traits() const { return FTraits; }
    TDLListTableBase& Buckets() { return *FBuckets; }

private:
    TDLListItem* NodeOf(IDLListItemAdapter* object);

    std::unique_ptr<TDLListTableBase> FBuckets;
    THashTraitsBase* FTraits = nullptr;
    bool FOwnsTraits = false;
    int32_t FAdapterArgument = 0;
};

} // namespace harlock
