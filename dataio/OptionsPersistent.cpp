#include "dataio/OptionsPersistent.h"

#include <QMetaProperty>

namespace harlock {

void TOptionsPersistent::Assign(TPersistent* source)
{
    const QMetaObject* meta = metaObject();
    if (!source || !source->metaObject()->inherits(meta)) {
        TPersistent::Assign(source);
        return;
    }
    for (int i = staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        p.write(this, p.read(source));
    }
}

} // namespace harlock
