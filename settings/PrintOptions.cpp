#include "settings/PrintOptions.h"

namespace harlock {

void TdxReportLinkOptions::Assign(TPersistent* source)
{
    if (source && source->metaObject() == metaObject()) {
        CopyPublishedProperties(this, source);
        return;
    }
    TPersistent::Assign(source);
}

} // namespace harlock
