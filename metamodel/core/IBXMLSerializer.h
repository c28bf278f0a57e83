#pragma once

#include "foundation/storing/XMLSerializer.h"

#include <functional>
#include <optional>

namespace harlock {

// The XML serializer of the offline project: only objects and collections with
// changes are written; items of named collections are found by name, or
// appended when missing.
class TIFXMLSerializer : public TXMLSerializer {
    Q_OBJECT
public:
    explicit TIFXMLSerializer(QObject* owner = nullptr) : TXMLSerializer(owner) {}

    bool CanSerializeObject(QObject* object) override;
    bool CanSerializeCollection(TCollection* collection) override;
    TCollectionItem* CreateCollectionItem(TCollection* collection,
                                          const QString& firstElementText) override;

    // Whether a model object holds changes; nullopt for an object that is not a
    // model object. Installed by the object model.
    using TModifiedQuery = std::function<std::optional<bool>(QObject* object)>;
    static void SetModifiedQuery(TModifiedQuery query);
};

} // namespace harlock
