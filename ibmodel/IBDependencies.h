#pragma once

#include "ibmodel/IBMetaItems.h"

namespace harlock {

// The base of the objects that others depend on or that depend on others
// (generators, exceptions, collations, PSQL modules).
class TIFRelatedItem : public TIFMetaItem {
    Q_OBJECT
public:
    explicit TIFRelatedItem(TCollection* collection = nullptr) : TIFMetaItem(collection) {}
};

} // namespace harlock
