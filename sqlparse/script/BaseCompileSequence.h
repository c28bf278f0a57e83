#pragma once

#include <QRecursiveMutex>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TBaseCompileSequence;
class TScriptDatabase;

// Who created a compile sequence. Each owner answers the database its
// statements belong to; a script parser also reads statement texts back.
class ICompileSequenceOwner {
public:
    enum TOwnerKind { okOther, okScriptParser, okMetadataItem, okDatabase };

    virtual ~ICompileSequenceOwner() = default;
    virtual TOwnerKind SequenceOwnerKind() const { return okOther; }
    virtual TScriptDatabase* SequenceDatabase() const { return nullptr; }
    // The source text of the statement at an index; false when the owner keeps none.
    virtual bool ReadStatementText(int64_t index, QString& text) { return false; }
};

// One SQL statement of a compile sequence.
class TBaseStatement {
public:
    explicit TBaseStatement(TBaseCompileSequence* collection);
    virtual ~TBaseStatement();
    TBaseStatement(const TBaseStatement&) = delete;
    TBaseStatement& operator=(const TBaseStatement&) = delete;

    virtual void Assign(const TBaseStatement& source);
    virtual bool IsEmpty() const;
    virtual TScriptDatabase* GetDatabase() const;
    virtual QString GetSQLText() const;
    virtual void SetSQLText(const QString& text);
    virtual QString GetHeadText() const;
    QString GetBodyText() const;
    virtual bool IsExecuteStatement() const = 0;
    virtual int32_t GetKind() const = 0;
    virtual bool IsTerminatorChange() const { return false; }
    virtual bool IsUnknown() const = 0;
    virtual bool IsErroneous() const = 0;
    virtual QString GetArgumentText() const { return FArgument; }
    virtual void SetArgumentText(const QString& text) { FArgument = text; }
    virtual int64_t GetBodyLength() const { return 0; }
    virtual int64_t GetBodyStart() const { return 0; }
    // Raises when the statement cannot run as it stands; a script run asks this
    // just before it runs the statement.
    virtual void CheckRunnable() const {}

    TBaseCompileSequence* Collection() const { return FCollection; }
    // Index in the sequence, or -1.
    int64_t Index() const { return FIndex; }

    QString ErrorText;
    int64_t EndPosition = 0;   // 1-based; the terminator's position
    int64_t StartPosition = 0; // 1-based
    int32_t StartLine = 0;
    int32_t Line2 = 0;

protected:
    QString FArgument;
    QString FSQLText;

private:
    friend class TBaseCompileSequence;
    TBaseCompileSequence* FCollection = nullptr;
    int64_t FIndex = -1;
};

// Result of FindStatementAt.
struct TStatementPosition {
    int64_t Position = 0;
    int64_t Index = -1;
};

// An ordered, locked list of statements to execute one after another. Every
// structural change and indexed read goes under the lock; the parser's
// threads add statements while consumers read them.
class TBaseCompileSequence {
public:
    explicit TBaseCompileSequence(ICompileSequenceOwner* owner);
    virtual ~TBaseCompileSequence();
    TBaseCompileSequence(const TBaseCompileSequence&) = delete;
    TBaseCompileSequence& operator=(const TBaseCompileSequence&) = delete;

    // A new, unattached statement of the item class for this sequence's owner.
    virtual std::unique_ptr<TBaseStatement> NewStatement();

    TBaseStatement* Add();
    TBaseStatement* Insert(int64_t index);
    // Takes a statement created for this sequence and appends it.
    TBaseStatement* AddItem(std::unique_ptr<TBaseStatement> statement);
    virtual void Assign(const TBaseCompileSequence& source);
    void AddStatement(const TBaseStatement* statement);
    void AddStatements(const TBaseCompileSequence& source);
    TBaseStatement* GetItem(int64_t index) const;
    int64_t Count() const;
    void Delete(int64_t index);
    // Removes a statement and frees it.
    void Remove(TBaseStatement* statement);
    // Removes a statement and hands it over, detached from any sequence.
    std::unique_ptr<TBaseStatement> Take(TBaseStatement* statement);
    void Clear();
    void FindStatementAt(int64_t position, TStatementPosition& result) const;
    ICompileSequenceOwner* GetOwner() const { return FOwner; }

    void Lock() const { FLock.lock(); }
    void Unlock() const { FLock.unlock(); }
    void BeginUpdate();
    void EndUpdate();

    std::function<void(TBaseCompileSequence* sender)> OnChange;

protected:
    void Changed();

private:
    void Renumber(size_t from);

    ICompileSequenceOwner* FOwner = nullptr;
    mutable QRecursiveMutex FLock;
    std::vector<std::unique_ptr<TBaseStatement>> FItems;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};

} // namespace harlock
