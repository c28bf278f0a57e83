/*
 * Decides what the offline project writes and where loaded items go. The two CanSerialize methods
 * filter on changes, asking the installed query about objects and the named collections about
 * themselves, while CreateCollectionItem matches loaded elements to items by name.
 */
#include "metamodel/core/IBXMLSerializer.h"

#include "foundation/storing/AnsiText.h"
#include "metamodel/core/MetaNamedItems.h"

namespace harlock {

namespace {

TIFXMLSerializer::TModifiedQuery& modifiedQuery()
{
    static TIFXMLSerializer::TModifiedQuery query;
    return query;
}

} // namespace

void TIFXMLSerializer::SetModifiedQuery(TModifiedQuery query)
{
    modifiedQuery() = std::move(query);
}

bool TIFXMLSerializer::CanSerializeObject(QObject* object)
{
    if (qobject_cast<TCollection*>(object))
        return false;
    if (modifiedQuery())
        if (const std::optional<bool> modified = modifiedQuery()(object))
            return *modified;
    return true;
}

bool TIFXMLSerializer::CanSerializeCollection(TCollection* collection)
{
    if (!collection)
        return false;
    if (auto* named = qobject_cast<TMetaNamedItemCollection*>(collection))
        return named->IsModified();
    return true;
}

TCollectionItem* TIFXMLSerializer::CreateCollectionItem(TCollection* collection,
                                                        const QString& firstElementText)
{
    auto* named = qobject_cast<TMetaNamedItemCollection*>(collection);
    if (!named)
        return nullptr;
    const QByteArray name = WideToAnsi(firstElementText);
    if (TMetaNamedItem* found = named->FindByName(name, -1))
        return found;
    auto* item = static_cast<TMetaNamedItem*>(named->Add());
    item->SetName(name);
    return item;
}

} // namespace harlock
