/*
 * Keeps the parameter values of earlier uses and stores them in the registry. The collections
 * nest: a list of entries, each entry with a history of uses, each use with its values.
 * LoadParamsHistory and SaveParamsHistory read the whole store into a temporary object, find one
 * entry by its three keys and copy its history out or in; a save then trims and writes everything
 * back. AddUse relies on SameValues to keep repeated uses from piling up.
 */
#include "sqleditor/execution/BaseParamsHistory.h"

#include "foundation/storing/AnsiText.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"

#include <QCryptographicHash>

#include <memory>

namespace harlock {

// Copies the three fields when source is a TParamValue. qobject_cast gives nullptr for another
// class, and the base class handles that case.
void TParamValue::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TParamValue*>(source)) {
        ParamName = other->ParamName;
        ParamValue = other->ParamValue;
        IsNull = other->IsNull;
        return;
    }
    TCollectionItem::Assign(source);
}

TParamValues::TParamValues(QObject* owner) : TCollection(ItemClassOf<TParamValue>(), owner) {}

TParamValue* TParamValues::AddValue(const QString& name, const QString& value, bool isNull)
{
    auto* item = static_cast<TParamValue*>(Add());
    item->ParamName = name;
    item->ParamValue = value;
    item->IsNull = isNull;
    return item;
}

// Compares by position, so the same values in another order differ, as do names that vary in case.
// A missing list equals nothing; two empty lists are equal.
bool TParamValues::SameValues(const TParamValues* other) const
{
    if (!other || other->Count() != Count())
        return false;
    for (int32_t i = 0; i < Count(); ++i) {
        const TParamValue* a = Item(i);
        const TParamValue* b = other->Item(i);
        if (a->ParamName != b->ParamName || a->ParamValue != b->ParamValue || a->IsNull != b->IsNull)
            return false;
    }
    return true;
}

TParamsHistoryItem::TParamsHistoryItem(TCollection* collection) : TCollectionItem(collection)
{
    // The member gets a QObject parent although it is not on the heap. Members are destroyed
    // before the QObject base deletes its children, and the member's own destructor takes it out
    // of the child list, so it is not deleted a second time. The other constructors here that call
    // setParent rely on this too.
    FParamValues.setParent(this);
}

void TParamsHistoryItem::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TParamsHistoryItem*>(source)) {
        FParamValues.Assign(other->GetParamValues());
        Date = other->Date;
        return;
    }
    TCollectionItem::Assign(source);
}

TParamsHistory::TParamsHistory(QObject* owner) : TCollection(ItemClassOf<TParamsHistoryItem>(), owner)
{
}

// A use that is dated anew keeps its position, so the order of the items does not tell their age;
// TrimHistory goes by Date for that reason.
TParamsHistoryItem* TParamsHistory::AddUse(const TParamValues* values, TDateTime date)
{
    for (int32_t i = 0; i < Count(); ++i)
        if (Item(i)->GetParamValues()->SameValues(values)) {
            Item(i)->Date = date;
            return Item(i);
        }
    auto* item = static_cast<TParamsHistoryItem*>(Add());
    item->GetParamValues()->Assign(const_cast<TParamValues*>(values));
    item->Date = date;
    return item;
}

// Removes at most one use per call, so 21 become 20. Among equal dates the lowest index goes,
// because the comparison is strict.
void TParamsHistory::TrimHistory()
{
    if (Count() <= MaxItems)
        return;
    int32_t oldest = -1;
    // Far above the day number of a present-day date (about 46000), so the first item becomes the
    // first candidate.
    TDateTime oldestDate = 2147483647.0;
    for (int32_t i = 0; i < Count(); ++i)
        if (Item(i)->Date < oldestDate) {
            oldestDate = Item(i)->Date;
            oldest = i;
        }
    if (oldest >= 0)
        Delete(oldest);
}

TObjectParams::TObjectParams(TCollection* collection) : TCollectionItem(collection)
{
    FParamsHistory.setParent(this);
}

TObjectParamsList::TObjectParamsList(QObject* owner) : TCollection(ItemClassOf<TObjectParams>(), owner)
{
}

TObjectParams* TObjectParamsList::Find(const QByteArray& dbCaption, const QByteArray& objCaption,
                                       const QByteArray& objType) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        TObjectParams* entry = Item(i);
        if (entry->DBCaption == dbCaption && entry->ObjCaption == objCaption &&
            entry->ObjType == objType)
            return entry;
    }
    return nullptr;
}

void TObjectParamsList::TrimAll()
{
    for (int32_t i = 0; i < Count(); ++i)
        Item(i)->GetParamsHistory()->TrimHistory();
}

TStorableParamsHistory::TStorableParamsHistory()
{
    FObjectParamsList.setParent(this);
    SetRootKey(HKEY_CURRENT_USER);
    SetRegistryKey(GetServerKind() ? GetServerKind()->GetRegistryRoot()
                                   : QStringLiteral("\\Software\\Tolv"));
}

void LoadParamsHistory(const QString& dbCaption, const QString& objCaption, const QString& objType,
                       TParamsHistory* target)
{
    // The entry belongs to storage and is destroyed with it on return, so its history is copied
    // into target.
    auto storage = std::make_unique<TStorableParamsHistory>();
    storage->Load();
    if (TObjectParams* entry = storage->GetObjectParamsList()->Find(
            WideToAnsi(dbCaption), WideToAnsi(objCaption), WideToAnsi(objType)))
        target->Assign(entry->GetParamsHistory());
}

void SaveParamsHistory(const QString& dbCaption, const QString& objCaption, const QString& objType,
                       const TParamsHistory* history)
{
    auto storage = std::make_unique<TStorableParamsHistory>();
    // The store is saved as a whole, so the other entries have to be loaded first to be part of
    // what Save writes.
    storage->Load();
    TObjectParamsList* list = storage->GetObjectParamsList();
    const QByteArray db = WideToAnsi(dbCaption), obj = WideToAnsi(objCaption),
                     type = WideToAnsi(objType);
    TObjectParams* entry = list->Find(db, obj, type);
    if (!entry) {
        entry = static_cast<TObjectParams*>(list->Add());
        entry->DBCaption = db;
        entry->ObjCaption = obj;
        entry->ObjType = type;
    }
    entry->GetParamsHistory()->Assign(const_cast<TParamsHistory*>(history));
    list->TrimAll();
    storage->Save();
}

// Find compares keys exactly, so the byte order and the letter case must stay as they are for
// stored histories to be found again. Each UTF-16 unit is written low byte first on every machine:
// A (U+0041) gives 41 00. The key has 40 hex digits, and one more blank in the statement gives a
// different key.
QString StatementHistoryKey(const QString& statementText)
{
    QByteArray utf16;
    utf16.reserve(statementText.size() * 2);
    for (QChar c : statementText) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(utf16, QCryptographicHash::Sha1).toHex().toUpper());
}

} // namespace harlock
