// The control's texts against a Firebird server: fields come from the server's description
// of each table, and every text the control writes must prepare there.

#include "platform/db/MemData.h"
#include "querybuilder/QBCaseEditor.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBSelectPanel.h"
#include "querybuilder/QBWindow.h"
#include "sqlparse/qb/QBIBParser.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <memory>

namespace harlock {
namespace {

using test::FbTestEnv;
using test::IscTestDb;

// Field kinds of the server's column types (RDB$FIELD_TYPE).
TFieldType FieldTypeOf(int code)
{
    // These are the numeric codes in Firebird's system tables. Both floating point codes, 10 and
    // 27, become ftFloat, and a code not listed gives ftUnknown, so the field still exists but has
    // no usable type.
    switch (code) {
    case 7: return ftSmallint;
    case 8: return ftInteger;
    case 16: return ftLargeint;
    case 10: case 27: return ftFloat;
    case 12: return ftDate;
    case 13: return ftTime;
    case 35: return ftTimeStamp;
    case 14: return ftFixedChar;
    case 37: return ftString;
    case 261: return ftBlob;
    default: return ftUnknown;
    }
}

TEST(QueryBuilderLive, WrittenTextsPrepareOnTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb db;
    ASSERT_TRUE(db.create(env.remote(env.newDatabasePath("qbcontrol")))) << db.error().toStdString();
    for (const char* ddl : {"create table ORDERS (ID integer, CUST_ID integer, AMOUNT double precision, "
                            "NAME varchar(20), ODATE date)",
                            "create table CUSTOMERS (ID bigint, NAME varchar(30), BORN date)",
                            "create table ITEMS (ORDER_ID integer, QTY integer)"})
        ASSERT_TRUE(db.exec(QString::fromLatin1(ddl))) << ddl << db.error().toStdString();

    // Owns the field lists for the whole test. The builders only receive raw pointers into it, so
    // it is declared before them and outlives them. The key is the name in upper case, so ORDERS
    // and orders share one entry.
    std::map<QString, std::unique_ptr<TdxMemData>> tables;
    auto fields = [&](const QString& name, TDataSet*& data) {
        auto& slot = tables[name.toUpper()];
        if (!slot) {
            // The prepared statement says the table exists; names and types in column order.
            QStringList described;
            // The condition 1=2 returns no rows, as only the columns matter. For an unknown table
            // the callback returns with data untouched, and its slot stays empty, so a later
            // request asks the server again.
            if (!db.describe(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(name), &described))
                return;
            QList<QStringList> rows;
            // System names are padded with blanks, so they are trimmed. The tables were created
            // with unquoted names, which Firebird stores in upper case, hence the upper-case name
            // in the comparison.
            db.query(QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type from rdb$relation_fields rf "
                                    "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                    "where rf.rdb$relation_name = '%1' order by rf.rdb$field_position")
                         .arg(name.toUpper()),
                     &rows);
            // The two descriptions must agree on the number of columns. If the catalogue query
            // failed and gave no rows, this check keeps an empty field list from being stored.
            if (rows.size() != described.size())
                return;
            slot = std::make_unique<TdxMemData>();
            for (const QStringList& row : rows)
                slot->FieldDefs().Add(row[0], FieldTypeOf(row[1].toInt()), 30);
        }
        data = slot.get();
    };

    const char* texts[] = {
        "SELECT O.ID, C.NAME FROM ORDERS O INNER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)",
        "SELECT O.ID, C.NAME FROM ORDERS O LEFT OUTER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)",
        "SELECT O.ID, C.NAME FROM ORDERS O RIGHT OUTER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)",
        "SELECT O.ID, I.QTY, C.NAME FROM ORDERS O INNER JOIN ITEMS I ON (O.ID = I.ORDER_ID) "
        "INNER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)",
        "SELECT O.NAME, SUM(O.AMOUNT) FROM ORDERS O GROUP BY O.NAME",
        "SELECT O.ID, CASE WHEN O.CUST_ID = 1 THEN 'open' ELSE 'other' END AS ST FROM ORDERS O",
        "SELECT O.ID, CASE O.CUST_ID WHEN 1 THEN 'open' WHEN 2 THEN 'closed' ELSE 'other' END AS ST FROM ORDERS O",
        "INSERT INTO ORDERS (ID, AMOUNT) VALUES (1, 2)",
        "UPDATE ORDERS SET AMOUNT = 5 WHERE ID = 1",
        "DELETE FROM ORDERS WHERE ID = 1",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The parser is set to Firebird before the builder takes ownership of it, and each text
        // gets a new pair so that nothing carries over from the one before.
        auto parser = std::make_unique<TQBIBSelectParser>();
        parser->SQLServer = qssFireBird;
        TCustomQueryBuilder builder(nullptr, std::move(parser));
        builder.OnGetTableFieldsW = fields;
        try {
            builder.SetSQL(QString::fromLatin1(text));
        } catch (const std::exception& e) {
            // A text that cannot be read is recorded as a failure and the loop goes on, so one run
            // reports every text that fails.
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_GE(builder.WorkArea()->BoxCount(), 1);
        const QString written = builder.GetSQL();
        QStringList columns;
        // Describing a statement makes the server prepare it, which checks names and syntax
        // without running it. The INSERT, UPDATE and DELETE texts therefore change no data.
        EXPECT_TRUE(db.describe(written, &columns)) << written.toStdString() << db.error().toStdString();
    }

    // What the Selection page writes after its edits prepares too.
    const std::function<void(TQBSelectGrid*)> edits[] = {
        [](TQBSelectGrid* grid) { grid->EditCell(2, TQBSelectGrid::colAggregate, QStringLiteral("SUM")); },
        [](TQBSelectGrid* grid) { grid->EditCell(0, TQBSelectGrid::colAggregate, QStringLiteral("COUNT")); },
        [](TQBSelectGrid* grid) { grid->EditCell(1, TQBSelectGrid::colAlias, QStringLiteral("CUSTOMER NAME")); },
        [](TQBSelectGrid* grid) { grid->EditCell(3, TQBSelectGrid::colSource, QStringLiteral("O.AMOUNT * 2")); },
        [](TQBSelectGrid* grid) { grid->DropField(QStringLiteral("O"), QStringLiteral("ODATE"), grid->Items(0)); },
        [](TQBSelectGrid* grid) {
            // The hook stands in for the user at the dialog: it fills in the fields and returns
            // Accepted. It has to be set before InsertCase opens the dialog.
            TfmQBCaseEditor::RunHook() = [](TfmQBCaseEditor* dialog) {
                dialog->Operand()->setCurrentIndex(dialog->Operand()->findText(QStringLiteral("O.CUST_ID")));
                dialog->OutputName()->setText(QStringLiteral("ST"));
                // Row 0 pairs the value 1 with 'open'. Row 1 has a result but no value to compare
                // with.
                dialog->Grid()->SetRow(0, QStringLiteral("1"), QStringLiteral("'open'"));
                dialog->Grid()->SetRow(1, QString(), QStringLiteral("'other'"));
                return int(QDialog::Accepted);
            };
            grid->InsertCase();
            // The hook is shared by all dialogs of this class, so it is cleared before another
            // test can open one.
            TfmQBCaseEditor::RunHook() = nullptr;
        },
    };
    for (const auto& edit : edits) {
        auto parser = std::make_unique<TQBIBSelectParser>();
        parser->SQLServer = qssFireBird;
        TCustomQueryBuilder builder(nullptr, std::move(parser));
        // Any further parser the builder asks for gets the same server setting as the first, so
        // all of them read and write the same dialect.
        builder.ParserFactory = [] {
            auto made = std::make_unique<TQBIBSelectParser>();
            made->SQLServer = qssFireBird;
            return made;
        };
        builder.OnGetTableFieldsW = fields;
        builder.show();
        builder.SetSQL(QStringLiteral("SELECT O.ID, O.NAME, O.AMOUNT FROM ORDERS O"));
        builder.PageCtrl()->SetActivePageIndex(1);
        // The statement has three columns, ID, NAME and AMOUNT in rows 0 to 2, and the grid keeps
        // one more row. The edits rely on this: row 2 is AMOUNT, and writing to row 3 adds a
        // column.
        ASSERT_EQ(builder.SelectPanel()->Grid()->Count(), 4);
        edit(builder.SelectPanel()->Grid());
        const QString written = builder.GetSQL();
        QStringList columns;
        EXPECT_TRUE(db.describe(written, &columns)) << written.toStdString() << db.error().toStdString();
    }
    db.drop();
}

} // namespace
} // namespace harlock
