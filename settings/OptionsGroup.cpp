/*
 * Copies published properties between groups whose classes are related by derivation, then runs
 * the base Assign.
 */
#include "settings/OptionsGroup.h"

namespace harlock {

void TOptionsGroup::Assign(TPersistent* source)
{
    if (source && (source->metaObject()->inherits(metaObject()) ||
                   metaObject()->inherits(source->metaObject())))
        CopyPublishedProperties(this, source);
    TSettingsGroup::Assign(source);
}

} // namespace harlock
