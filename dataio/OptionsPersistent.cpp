/*
 * Chooses by runtime class between a property-by-property copy and the inherited Assign, which
 * also receives a null source.
 */
#include "dataio/OptionsPersistent.h"

#include "foundation/util/PublishedProperties.h"

namespace harlock {

void TOptionsPersistent::Assign(TPersistent* source)
{
    if (!source || !source->metaObject()->inherits(metaObject())) {
        TPersistent::Assign(source);
        return;
    }
    CopyPublishedProperties(this, source);
}

} // namespace harlock
