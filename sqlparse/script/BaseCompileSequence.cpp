/*
 * Keeps the SQL statements of a script in order and owns them, with lookup by index, address and
 * text position. Add() and AddStatement() get a statement from NewStatement() and append it
 * through AddItem(), and each statement carries its sequence and index so that Take() finds its
 * slot directly. The list, the indexes and the update count share one recursive lock, so methods
 * may call each other while holding it. Additions report through Changed(), and a
 * BeginUpdate()/EndUpdate() pair gathers those reports into one OnChange call.
 */
#include "sqlparse/script/BaseCompileSequence.h"

#include <QMutexLocker>

namespace harlock {

TBaseStatement::TBaseStatement(TBaseCompileSequence* collection) : FCollection(collection) {}

TBaseStatement::~TBaseStatement() = default;

// Collection and index stay as they are: they say where this object sits, not what it holds. The
// text goes through the virtual accessors, so a class that keeps it elsewhere still copies it.
void TBaseStatement::Assign(const TBaseStatement& source)
{
    if (&source == this)
        return;
    EndPosition = source.EndPosition;
    StartPosition = source.StartPosition;
    StartLine = source.StartLine;
    Line2 = source.Line2;
    SetSQLText(source.GetSQLText());
    ErrorText = source.ErrorText;
    FArgument = source.FArgument;
}

// Stripping from the end is enough, since a text of nothing but blanks shrinks to length 0. A lone
// comment counts as content.
bool TBaseStatement::IsEmpty() const
{
    const QString text = GetSQLText();
    qsizetype n = text.size();
    while (n > 0) {
        const QChar c = text.at(n - 1);
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            break;
        --n;
    }
    return n == 0;
}

TScriptDatabase* TBaseStatement::GetDatabase() const
{
    if (!FCollection || !FCollection->GetOwner())
        return nullptr;
    return FCollection->GetOwner()->SequenceDatabase();
}

QString TBaseStatement::GetSQLText() const
{
    return FSQLText;
}

void TBaseStatement::SetSQLText(const QString& text)
{
    FSQLText = text;
}

// Both positions are 1-based in the script, so their difference is an offset in the statement:
// start 11 and body start 31 give a head of 20 characters. With a body start of 0 the whole text
// is the head.
QString TBaseStatement::GetHeadText() const
{
    const QString text = GetSQLText();
    if (GetBodyStart() > 0)
        return text.left(GetBodyStart() - StartPosition);
    return text;
}

QString TBaseStatement::GetBodyText() const
{
    if (GetBodyLength() > 0)
        return GetSQLText().mid(GetBodyStart() - StartPosition, GetBodyLength());
    return QString();
}

TBaseCompileSequence::TBaseCompileSequence(ICompileSequenceOwner* owner) : FOwner(owner) {}

TBaseCompileSequence::~TBaseCompileSequence() = default;

// The base makes nothing, so Add() and Insert() return null and AddStatement() copies nothing
// unless a subclass supplies its item class.
std::unique_ptr<TBaseStatement> TBaseCompileSequence::NewStatement()
{
    return nullptr;
}

// Call with FLock held after items have shifted; Take() relies on FIndex matching the slot.
void TBaseCompileSequence::Renumber(size_t from)
{
    for (size_t i = from; i < FItems.size(); ++i)
        FItems[i]->FIndex = int64_t(i);
}

TBaseStatement* TBaseCompileSequence::AddItem(std::unique_ptr<TBaseStatement> statement)
{
    if (!statement)
        return nullptr;
    TBaseStatement* added = statement.get();
    {
        QMutexLocker lock(&FLock);
        statement->FCollection = this;
        statement->FIndex = int64_t(FItems.size());
        FItems.push_back(std::move(statement));
    }
    // Called after the locked block, so a handler runs without the lock unless a caller further up
    // holds it.
    Changed();
    return added;
}

TBaseStatement* TBaseCompileSequence::Add()
{
    return AddItem(NewStatement());
}

TBaseStatement* TBaseCompileSequence::Insert(int64_t index)
{
    std::unique_ptr<TBaseStatement> statement = NewStatement();
    if (!statement)
        return nullptr;
    TBaseStatement* added = statement.get();
    {
        QMutexLocker lock(&FLock);
        // An index out of range goes to the nearest end: with 3 items, -5 becomes 0 and 9 becomes
        // 3, which appends.
        const size_t at = size_t(std::clamp<int64_t>(index, 0, int64_t(FItems.size())));
        statement->FCollection = this;
        FItems.insert(FItems.begin() + ptrdiff_t(at), std::move(statement));
        Renumber(at);
    }
    Changed();
    return added;
}

void TBaseCompileSequence::Assign(const TBaseCompileSequence& source)
{
    if (&source == this)
        return;
    // These pointers are only borrowed, so the source stays locked until the copies are made.
    std::vector<const TBaseStatement*> items;
    {
        QMutexLocker lock(&source.FLock);
        for (const auto& item : source.FItems)
            items.push_back(item.get());
        BeginUpdate();
        Clear();
        for (const TBaseStatement* item : items)
            if (TBaseStatement* copy = Add())
                copy->Assign(*item);
        // Clear() reports nothing itself, so without this an empty source would empty the sequence
        // with no OnChange.
        FChangedInUpdate = true;
        EndUpdate();
    }
}

void TBaseCompileSequence::AddStatement(const TBaseStatement* statement)
{
    if (!statement)
        return;
    std::unique_ptr<TBaseStatement> copy = NewStatement();
    if (!copy)
        return;
    // Set before Assign(), so that an override can already reach the owner and its database.
    copy->FCollection = this;
    copy->Assign(*statement);
    AddItem(std::move(copy));
}

void TBaseCompileSequence::AddStatements(const TBaseCompileSequence& source)
{
    QMutexLocker lock(&source.FLock);
    BeginUpdate();
    for (const auto& item : source.FItems)
        AddStatement(item.get());
    EndUpdate();
}

TBaseStatement* TBaseCompileSequence::GetItem(int64_t index) const
{
    QMutexLocker lock(&FLock);
    if (index < 0 || index >= int64_t(FItems.size()))
        return nullptr;
    return FItems[size_t(index)].get();
}

int64_t TBaseCompileSequence::Count() const
{
    QMutexLocker lock(&FLock);
    return int64_t(FItems.size());
}

void TBaseCompileSequence::Delete(int64_t index)
{
    // Declared outside the locked block, so the statement is destroyed after this method has
    // released its lock.
    std::unique_ptr<TBaseStatement> gone;
    {
        QMutexLocker lock(&FLock);
        if (index < 0 || index >= int64_t(FItems.size()))
            return;
        gone = std::move(FItems[size_t(index)]);
        FItems.erase(FItems.begin() + ptrdiff_t(index));
        Renumber(size_t(index));
    }
}

// The statement must still be alive, because its own fields are read to find the slot; Remove()
// has no such need.
std::unique_ptr<TBaseStatement> TBaseCompileSequence::Take(TBaseStatement* statement)
{
    if (!statement || statement->FCollection != this)
        return nullptr;
    std::unique_ptr<TBaseStatement> taken;
    {
        QMutexLocker lock(&FLock);
        const int64_t index = statement->FIndex;
        if (index < 0 || index >= int64_t(FItems.size()) || FItems[size_t(index)].get() != statement)
            return nullptr;
        taken = std::move(FItems[size_t(index)]);
        FItems.erase(FItems.begin() + ptrdiff_t(index));
        Renumber(size_t(index));
    }
    taken->FCollection = nullptr;
    taken->FIndex = -1;
    return taken;
}

void TBaseCompileSequence::Remove(TBaseStatement* statement)
{
    if (!statement)
        return;
    QMutexLocker lock(&FLock);
    // Found by address, never through the statement: one that a handler took out of the
    // sequence may have been freed already. The one removed is nearly always the last.
    for (int64_t index = int64_t(FItems.size()) - 1; index >= 0; --index) {
        if (FItems[size_t(index)].get() == statement) {
            Delete(index);
            return;
        }
    }
}

void TBaseCompileSequence::Clear()
{
    std::vector<std::unique_ptr<TBaseStatement>> gone;
    QMutexLocker lock(&FLock);
    gone.swap(FItems);
}

// The first statement ending after the position wins: with ends 10 and 25, position 9 gives index
// 0, 10 gives 1 and 25 gives -1.
void TBaseCompileSequence::FindStatementAt(int64_t position, TStatementPosition& result) const
{
    QMutexLocker lock(&FLock);
    result.Position = position;
    result.Index = -1;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->EndPosition > position) {
            result.Index = int64_t(i);
            return;
        }
}

// The lock stays held until EndUpdate(), so both calls must come from the same thread. Pairs may
// nest.
void TBaseCompileSequence::BeginUpdate()
{
    FLock.lock();
    ++FUpdateCount;
}

void TBaseCompileSequence::EndUpdate()
{
    // Decided while still locked but fired after unlocking, and only by the outermost EndUpdate().
    const bool fire = --FUpdateCount == 0 && FChangedInUpdate;
    if (FUpdateCount == 0)
        FChangedInUpdate = false;
    FLock.unlock();
    if (fire && OnChange)
        OnChange(this);
}

void TBaseCompileSequence::Changed()
{
    {
        QMutexLocker lock(&FLock);
        if (FUpdateCount > 0) {
            FChangedInUpdate = true;
            return;
        }
    }
    if (OnChange)
        OnChange(this);
}

} // namespace harlock
