// The column lists read from the catalogue on a live database: the type each column's
// kind is described as.

#include "ibmodel/IBMeta.h"
#include "querybuilder/IBObjectFields.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

#include <iterator>

namespace harlock {
namespace {

// The ten columns carry short names that the expectations below look up one by one, so a column
// added here needs a case there.
constexpr const char* kSchema[] = {
    "create table T (F float, D double precision, DT date, TM time, TS timestamp, B boolean, "
    "S smallint, I integer, L bigint, N numeric(9,2))",
};

struct CatalogFieldListsLive : test::LiveDatabaseTest {
    CatalogFieldListsLive() : LiveDatabaseTest("catfields", "catfields", kSchema) {}
};

TEST_F(CatalogFieldListsLive, EachColumnHasTheTypeOfItsKind)
{
    ASSERT_TRUE(db.Connect());
    const QHash<QString, TFieldDefs> lists = ReadCatalogFieldLists(&db, {QStringLiteral("T")}, {});
    ASSERT_TRUE(lists.contains(QStringLiteral("T")));
    // On a const QHash, operator[] returns a value, an empty one for an absent key; the reference
    // keeps that temporary alive to the end of the test.
    const TFieldDefs& defs = lists[QStringLiteral("T")];
    const struct {
        const char* Name;
        TFieldType Type;
    } cases[] = {
        {"F", ftFloat},     {"D", ftFloat},   {"DT", ftDate},    {"TM", ftTime},
        {"TS", ftDateTime}, {"B", ftBoolean}, {"S", ftSmallint}, {"I", ftInteger},
        {"L", ftLargeint},  {"N", ftBCD},
    };
    // Comparing the counts makes a column without a case fail here, since the loop looks up just
    // the names in the cases.
    ASSERT_EQ(defs.Count(), int(std::size(cases)));
    for (const auto& c : cases) {
        // A missing column must end the test before def is dereferenced.
        const TFieldDef* def = defs.Find(QString::fromLatin1(c.Name));
        ASSERT_NE(def, nullptr) << c.Name;
        EXPECT_EQ(def->DataType, c.Type) << c.Name;
    }
}

} // namespace
} // namespace harlock
