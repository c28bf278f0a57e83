// The captions of compared object types and properties, and the checked lookups.

#include "ddl/BaseCompareConsts.h"
#include "ddl/CompareOptions.h"
#include "shell/frames/ObjectKindImages.h"

#include <gtest/gtest.h>

using namespace harlock;

// The output arguments start with values that no row expects, so a lookup that leaves one
// unwritten fails, even where the expected picture is 0 or the extra name is empty.
TEST(CompareConsts, ObjectTypesAsTheirTableSays)
{
    const TBaseCompareConsts consts;
    struct Case {
        int type;
        const char* key;
        const char* caption;
        int image;
        const char* extra;
    };
    // Types 3 and 61 share key, caption and picture; the extra name "ViewFields" is all that
    // separates them.
    for (const Case& c : {Case{3, "sFieldList", "Fields", 43, ""}, Case{53, "sConstraintList", "Constraints", 19, ""},
                          Case{61, "sFieldList", "Fields", 43, "ViewFields"}, Case{1, "sDatabaseProperties", "Database Properties", 0, ""},
                          Case{58, "sEventList", "Events", 138, ""}}) {
        SCOPED_TRACE(c.type);
        QString key, extra = QStringLiteral("old"), caption;
        int32_t image = -7;
        consts.GetObjectTypeInfo(uint8_t(c.type), key, image, extra, caption);
        EXPECT_EQ(key, QString::fromLatin1(c.key));
        EXPECT_EQ(caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(extra, QString::fromLatin1(c.extra));
    }
    // An unknown type leaves key, picture and caption and empties the extra name.
    QString key = QStringLiteral("k"), extra = QStringLiteral("x"), caption = QStringLiteral("c");
    int32_t image = 5;
    consts.GetObjectTypeInfo(200, key, image, extra, caption);
    EXPECT_EQ(key, QStringLiteral("k"));
    EXPECT_EQ(caption, QStringLiteral("c"));
    EXPECT_EQ(image, 5);
    EXPECT_TRUE(extra.isEmpty());
}

TEST(CompareConsts, PropertiesAsTheirTableSays)
{
    const TBaseCompareConsts consts;
    // Codes 29 and 48 are two entries with the same key and caption, so neither text leads back to
    // a single code.
    for (int code : {29, 48}) {
        QString key, caption;
        consts.GetPropertyTypeInfo(uint16_t(code), key, caption);
        EXPECT_EQ(key, QStringLiteral("sDeleteAction")) << code;
        EXPECT_EQ(caption, QStringLiteral("Delete Action")) << code;
    }
    QString key = QStringLiteral("k"), caption = QStringLiteral("c");
    // Code 3 is unknown. Both outputs stay as they were, so a caller notices the miss only if it
    // preset them.
    consts.GetPropertyTypeInfo(3, key, caption);
    EXPECT_EQ(key, QStringLiteral("k"));
    EXPECT_EQ(caption, QStringLiteral("c"));
}

TEST(CompareConsts, TheCheckedLookupsClearTheKeyAndRaise)
{
    const TBaseCompareConsts consts;
    QString key, extra, caption;
    // Starts at 99 so that the -1 below can only have been written by the call.
    int32_t kind = 99;
    // The kind is the one whose tree picture the type shows; picture 19 names none.
    GetObjectTypeChecked(consts, 53, key, kind, extra, caption, GetObjectKindByImageIndex);
    EXPECT_EQ(kind, -1);
    GetObjectTypeChecked(consts, 2, key, kind, extra, caption, GetObjectKindByImageIndex);
    // Type 2 shows picture 36. The expected kind comes from the same function that was passed in,
    // so the check does not depend on how kinds are numbered.
    EXPECT_EQ(kind, GetObjectKindByImageIndex(36));
    EXPECT_EQ(caption, QStringLiteral("Tables"));
    // The plain lookup keeps the old key for an unknown type. The checked one must empty it before
    // raising, or a caller that catches the error could go on with "stale".
    key = QStringLiteral("stale");
    try {
        GetObjectTypeChecked(consts, 200, key, kind, extra, caption);
        // Reached only when nothing was raised; the failure is recorded and the test carries on.
        ADD_FAILURE() << "no exception";
    } catch (const ECompareInfoError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No information of object type."));
    }
    EXPECT_TRUE(key.isEmpty());
    try {
        GetPropertyTypeChecked(consts, 3, key, caption);
        ADD_FAILURE() << "no exception";
    } catch (const ECompareInfoError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No information of property type."));
    }
    GetPropertyTypeChecked(consts, 316, key, caption);
    EXPECT_EQ(caption, QStringLiteral("Data Type"));
}
