// Views read from the server, written, run in a fresh database, read and written again
// give equal texts.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Builds the creation text of each user view straight from the catalog, without going through the
// model's own view objects. The model only tells BuildViewDDL which dialect to write.
QStringList WriteViews(IscTestDb& server, TIFDatabase* model)
{
    QList<QStringList> views;
    // Sorting by relation id keeps creation order here, so V_COLS is written before V_ON_V, which
    // selects from it.
    EXPECT_TRUE(server.query("select rdb$relation_name, rdb$view_source from rdb$relations "
                             "where rdb$view_source is not null and rdb$system_flag = 0 "
                             "order by rdb$relation_id",
                             &views));
    QStringList texts;
    for (const QStringList& view : views) {
        // Catalog names can come padded with blanks, which would end up in the DDL.
        const QString name = view[0].trimmed();
        QList<QStringList> fields;
        EXPECT_TRUE(server.query("select rdb$field_name from rdb$relation_fields where "
                                 "rdb$relation_name = '" +
                                     name + "' order by rdb$field_position",
                                 &fields));
        // The column list is always taken from the catalog, so V_ALL, created without one, is
        // written with explicit columns. Field position matters because the list is matched to the
        // select items by place.
        QStringList columns;
        for (const QStringList& f : fields)
            columns.append(f[0].trimmed());
        QString ddl = BuildViewDDL(model, name, view[1].trimmed(), columns, {});
        texts.append(ddl);
    }
    return texts;
}

} // namespace

TEST(ViewRoundTrip, ReadWriteRunReadWriteGivesEqualTexts)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    std::unique_ptr<TIFDatabase> model(CreateMetaObject<TIFDatabase>(nullptr));
    model->SetServerIdentity(skFirebird, 3.0);
    IscTestDb first, second;
    ASSERT_TRUE(first.create(env.remote(env.newDatabasePath("viewrt1"))));
    ASSERT_TRUE(second.create(env.remote(env.newDatabasePath("viewrt2"))));
    const char* table = "CREATE TABLE EMP (ID INTEGER, NAME VARCHAR(20), DEPT INTEGER)";
    ASSERT_TRUE(first.exec(table));
    ASSERT_TRUE(second.exec(table));
    // The cases cover a star select, a quoted column name with WITH CHECK OPTION, a view on a view
    // whose source ends in a line comment, and an aggregate. After the comment, anything put on
    // the same line would be swallowed by it.
    const char* const views[] = {
        "CREATE VIEW V_ALL AS SELECT * FROM EMP",
        "CREATE VIEW V_COLS (EMP_ID, \"Emp Name\") AS SELECT ID, NAME FROM EMP WHERE DEPT > 0 "
        "WITH CHECK OPTION",
        "CREATE VIEW V_ON_V (X) AS SELECT EMP_ID FROM V_COLS -- a trailing comment",
        "CREATE VIEW V_EXPR (D, N) AS SELECT DEPT, COUNT(*) FROM EMP GROUP BY DEPT",
    };
    for (const char* sql : views)
        ASSERT_TRUE(first.exec(sql)) << sql << first.error().toStdString();
    const QStringList texts = WriteViews(first, model.get());
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(
        texts[1].startsWith("CREATE VIEW V_COLS(\r\n  EMP_ID,\r\n  \"Emp Name\")\r\nAS\r\n"))
        << texts[1].toStdString();
    // Taken by value because chop changes the string, while texts must stay whole for the final
    // comparison.
    for (QString text : texts) {
        text.chop(1); // the statement's ";"
        ASSERT_TRUE(second.exec(text)) << text.toStdString() << second.error().toStdString();
    }
    // Generated text is compared with generated text, so differences in layout from the
    // handwritten statements do not matter.
    EXPECT_EQ(WriteViews(second, model.get()), texts);
    first.drop();
    second.drop();
}
