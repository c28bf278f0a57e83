// The engines' settings groups: Assign copies every property a group publishes from a group
// of its class and leaves a source of another class to TPersistent (which refuses it).
#include "dataio/export/ExportEngine.h"
#include "dataio/import/ImportEngine.h"

#include <QMetaEnum>
#include <QMetaProperty>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// A value of the property other than v.
QVariant OtherValue(const QMetaProperty& p, const QVariant& v)
{
    // Picks the first key whose number differs from the current one. An enum whose keys all share
    // that number falls through to an invalid value, which CheckAssign reports as a failure.
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        for (int k = 0; k < e.keyCount(); ++k)
            if (e.value(k) != v.toInt())
                return e.value(k);
        return {};
    }
    switch (p.metaType().id()) {
    case QMetaType::Bool:
        return !v.toBool();
    case QMetaType::Int:
        return v.toInt() + 3;
    case QMetaType::QChar:
        // A property that already holds '#' gets '%', so the result differs in either case.
        return QChar(v.toChar().unicode() == u'#' ? u'%' : u'#');
    case QMetaType::QString:
        return v.toString() + QStringLiteral("-changed");
    case QMetaType::QStringList:
        return v.toStringList() << QStringLiteral("added");
    // A property of a type not handled here fails the validity check in CheckAssign, so it cannot
    // go untested unnoticed.
    default:
        return {};
    }
}

// Moves every property away from its default before copying; otherwise a property that Assign
// forgot would still compare equal between two fresh objects.
template <class T> void CheckAssign(const char* name)
{
    SCOPED_TRACE(name);
    T source;
    const QMetaObject& meta = T::staticMetaObject;
    // Counting from propertyOffset leaves out inherited properties. Without this check, a class
    // publishing none of its own would pass with both loops empty.
    ASSERT_GT(meta.propertyCount(), meta.propertyOffset());
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        const QVariant changed = OtherValue(p, p.read(&source));
        ASSERT_TRUE(changed.isValid()) << p.name();
        ASSERT_TRUE(p.write(&source, changed)) << p.name();
    }
    T copy;
    copy.Assign(&source);
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        EXPECT_EQ(p.read(&copy), p.read(&source)) << p.name();
    }

    TPersistent other;
    EXPECT_THROW(copy.Assign(&other), EConvertError);
    EXPECT_THROW(copy.Assign(nullptr), EConvertError);
}

TEST(OptionsPersistent, AssignCopiesEveryPublishedProperty)
{
    // A fatal failure inside CheckAssign leaves only that call, so the remaining groups are still
    // checked.
    CheckAssign<TImportOptions>("TImportOptions");
    CheckAssign<TImportFormats>("TImportFormats");
    CheckAssign<TExportOptions>("TExportOptions");
    CheckAssign<TExportFormats>("TExportFormats");
    CheckAssign<TSQLOptions>("TSQLOptions");
    CheckAssign<TMDBOptions>("TMDBOptions");
}

} // namespace
} // namespace harlock
