#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBTables.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// A table, its column, an index and a constraint record a changed comment as a change of
// their own kind; the same text again, or any text while the object is loaded, records none.
TEST(RecordedComment, ChangedCommentIsRecordedOutsideLoads)
{
    TIFTable table;
    TIFField* column = table.GetFields()->Add();
    TIFIndices indices(nullptr);
    TIFIndex* index = indices.Add();
    TIFConstraints constraints(nullptr);
    TIFConstraint* check = constraints.AddConstraint(ibctCheck);
    struct TCase {
        const char* Name;
        TMetaObject* Object;
        uint8_t Kind;
    };
    const TCase cases[] = {
        {"table", &table, TIFTable::mkTableComment},
        {"column", column, TIFField::mkFieldComment},
        {"index", index, TIFIndex::mkIndexComment},
        {"constraint", check, TIFConstraint::mkConstraintComment},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto recorded = [&] {
            return c.Object->ModifyList().FindModification(c.Kind, "Comment") != nullptr;
        };
        c.Object->ClearModifications(false);
        c.Object->SetComment("first");
        EXPECT_TRUE(recorded());

        c.Object->ClearModifications(false);
        c.Object->SetComment("first");
        EXPECT_FALSE(recorded());

        c.Object->SetStateFlag(mstRefreshing, true);
        c.Object->SetComment("loaded");
        c.Object->SetStateFlag(mstRefreshing, false);
        EXPECT_FALSE(recorded());
        QString text;
        c.Object->GetComment(text);
        EXPECT_EQ(text, QString("loaded"));
    }
}

} // namespace
