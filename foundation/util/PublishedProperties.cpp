/*
 * Copies property values by name through Qt's meta-object data: the loop runs over dest's list and
 * looks each name up in source, so a property found on one side alone is left as it is.
 */
#include "foundation/util/PublishedProperties.h"

#include "foundation/storing/PropInfo.h"
#include "foundation/util/Classes.h"

#include <QMetaProperty>

namespace harlock {

void CopyPublishedProperties(QObject* dest, const QObject* source)
{
    if (!dest || !source || dest == source)
        return;
    const QMetaObject* meta = source->metaObject();
    for (const TPropInfo& info : GetPropList(dest)) {
        const int index = meta->indexOfProperty(info.Name.constData());
        if (index < 0 || info.Kind == TPropKind::pkMethod)
            continue;
        const QMetaProperty theirs = meta->property(index);
        if (info.Kind == TPropKind::pkClass) {
            auto* d = qobject_cast<TPersistent*>(GetObjectProp(dest, info));
            auto* s = qobject_cast<TPersistent*>(theirs.read(source).value<QObject*>());
            // dest keeps its own object and only has Assign called on it; a missing object on
            // either side changes nothing.
            if (d && s && d != s)
                d->Assign(s);
            continue;
        }
        if (!info.HasWriter())
            continue;
        info.Property.write(dest, theirs.read(source));
    }
}

} // namespace harlock
