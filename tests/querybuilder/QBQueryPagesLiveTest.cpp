// Statements edited through the condition, sorting and Data pages prepare on a Firebird server.

#include "platform/db/MemData.h"
#include "querybuilder/QBCriterionPanel.h"
#include "querybuilder/QBDataPanel.h"
#include "querybuilder/QBOrderPanel.h"
#include "querybuilder/QBWindow.h"
#include "sqlparse/qb/QBIBParser.h"
#include "sqlparse/qb/QBParser.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/treelist/TreeList.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace harlock {
namespace {

using test::FbTestEnv;
using test::IscTestDb;

// Keeps one schema in two forms: real tables in a Firebird database, and in-memory datasets that
// answer the builder's field lookups. Table and column names must agree between them, since a
// statement edited with the one is prepared against the other.
struct LiveSchema {
    IscTestDb db;
    std::map<QString, std::unique_ptr<TdxMemData>> tables;

    bool Create()
    {
        const FbTestEnv& env = FbTestEnv::get();
        if (!db.create(env.remote(env.newDatabasePath("qbpages"))))
            return false;
        for (const char* ddl : {"create table ORDERS (ID integer, CUST_ID integer, AMOUNT double precision, "
                                "NAME varchar(20))",
                                "create table CUSTOMERS (ID integer, NAME varchar(30))"})
            if (!db.exec(QString::fromLatin1(ddl)))
                return false;
        auto add = [this](const char* name, QList<std::pair<const char*, TFieldType>> columns) {
            auto data = std::make_unique<TdxMemData>();
            // Only string fields are given a size; the other types pass 0.
            for (const auto& [column, type] : columns)
                data->FieldDefs().Add(QString::fromLatin1(column), type, type == ftString ? 20 : 0);
            tables[QString::fromLatin1(name)] = std::move(data);
        };
        add("ORDERS", {{"ID", ftInteger}, {"CUST_ID", ftInteger}, {"AMOUNT", ftFloat}, {"NAME", ftString}});
        add("CUSTOMERS", {{"ID", ftInteger}, {"NAME", ftString}});
        return true;
    }
    void Install(TFullQueryBuilder& builder)
    {
        // The keys are upper case, so the name is folded before the lookup, and an unknown table
        // gives nullptr. The map keeps ownership of the dataset and the lambda captures this, so
        // the schema has to outlive every builder it is installed in.
        builder.OnGetTableFieldsW = [this](const QString& name, TDataSet*& data) {
            auto it = tables.find(name.toUpper());
            data = it == tables.end() ? nullptr : it->second.get();
        };
    }
    // Takes the statement as the builder writes it and lets the server judge it. A failure prints
    // the case, the whole SQL and the server's message.
    void ExpectPrepares(TFullQueryBuilder& builder, const std::string& what)
    {
        const QString written = builder.GetSQL();
        QStringList columns;
        EXPECT_TRUE(db.describe(written, &columns)) << what << "\n" << written.toStdString() << db.error().toStdString();
    }
};

std::unique_ptr<TFullQueryBuilder> Builder(LiveSchema& schema, const QString& sql)
{
    auto builder = std::make_unique<TFullQueryBuilder>();
    // The lookup goes in before SetSQL so that the statement's tables can find their fields when
    // it is loaded.
    schema.Install(*builder);
    builder->SetSQL(sql);
    return builder;
}

TEST(QueryPagesLive, EditedStatementsPrepare)
{
    HARLOCK_REQUIRE_FB_SERVER();
    LiveSchema schema;
    ASSERT_TRUE(schema.Create()) << schema.db.error().toStdString();

    // Every operator, through a new condition of the WHERE page.
    {
        auto builder = Builder(schema, QStringLiteral("SELECT O.ID FROM ORDERS O"));
        TQBSelectParser* parser = builder->Query(0)->Parser();
        for (int i = 0; i < parser->Operators->Count(); ++i) {
            // A new builder per operator keeps the WHERE clause at one condition, so a failure
            // points at that operator. The outer builder only supplies the operator count.
            auto fresh = Builder(schema, QStringLiteral("SELECT O.ID FROM ORDERS O"));
            TQBCriterionPanel* where = fresh->Query(0)->WherePanel();
            where->SetActivePart({where->Root(), qcpPredicate});
            where->AddCondition();
            // The new condition is appended to the root's children, so it is the last one. The
            // tree keeps ownership of it.
            TQBCriterionRow* row = where->Root()->Children.back().get();
            where->SetRowLeftOperand(row, QStringLiteral("O.NAME"));
            where->SetActivePart({row, qcpOperator});
            where->SetOperator(i);
            // Read after SetOperator, since the operator decides the form of the values: a comma
            // list gets 'a', 'b' and the others get 'a%'. The loop fills however many values the
            // row has, none included.
            const TQBOperator* op = row->Operator;
            for (int v = 0; v < row->Values.size(); ++v)
                where->SetRowValue(row, v, op->CommaList ? QStringLiteral("'a', 'b'") : QStringLiteral("'a%'"));
            schema.ExpectPrepares(*fresh, op->Caption.toStdString());
        }
    }
    // Every predicate over two conditions, and a nested group.
    for (int kind = 0; kind < 5; ++kind) {
        // The second condition becomes a group that takes predicate kind, while the root takes 4 -
        // kind. Kind 0 thus puts 0 inside 4 and kind 3 puts 3 inside 1, and over the loop both
        // levels see all five.
        auto builder = Builder(schema, QStringLiteral("SELECT O.ID FROM ORDERS O WHERE O.ID = 1 AND O.CUST_ID > 2"));
        TQBCriterionPanel* where = builder->Query(0)->WherePanel();
        where->SetActivePart({where->VisibleRows().value(2), qcpNumber});
        where->MakeCompositeCondition();
        where->SetActivePart({where->VisibleRows().value(2), qcpPredicate});
        where->AddCondition();
        // Counting from the root at 0, the visible rows are now the root, O.ID, the group,
        // O.CUST_ID and the new condition, hence index 4.
        TQBCriterionRow* added = where->VisibleRows().value(4);
        where->SetRowLeftOperand(added, QStringLiteral("O.AMOUNT"));
        where->SetRowValue(added, 0, QStringLiteral("3.5"));
        where->SetActivePart({where->VisibleRows().value(2), qcpPredicate});
        where->SetPredicate(kind);
        where->SetActivePart({where->Root(), qcpPredicate});
        where->SetPredicate(4 - kind);
        schema.ExpectPrepares(*builder, "predicate " + std::to_string(kind));
    }
    // Subquery conditions: each quantifier and existence word set from the function menu.
    for (const char* function : {"ALL", "ANY", "SOME", "EXISTS", "SINGULAR"}) {
        // EXISTS and SINGULAR take a subquery with no left operand, unlike the three quantifiers.
        // The written condition therefore has to change its form with the word, or the server
        // refuses it.
        auto builder = Builder(schema, QStringLiteral("SELECT O.ID FROM ORDERS O WHERE O.CUST_ID = ANY "
                                                      "(SELECT C.ID FROM CUSTOMERS C)"));
        TQBCriterionPanel* where = builder->Query(0)->WherePanel();
        TQBCriterionRow* row = where->VisibleRows().value(1);
        ASSERT_TRUE(row && row->RightIsSubQuery());
        where->SetActivePart({row, qcpRightFunction});
        where->SetFunction(QString::fromLatin1(function));
        schema.ExpectPrepares(*builder, function);
    }
    // A subquery inserted from the panel menu.
    {
        auto builder = Builder(schema, QStringLiteral("SELECT O.ID FROM ORDERS O WHERE O.CUST_ID IN (1, 2)"));
        TQBCriterionPanel* where = builder->Query(0)->WherePanel();
        TQBCriterionRow* row = where->VisibleRows().value(1);
        where->SetActivePart({row, qcpFirstValue});
        where->InsertQuery();
        ASSERT_EQ(builder->QueryCount(), 2);
        // The subquery is edited as a query of its own, and the builder's text must then carry it
        // inside the outer condition.
        builder->Query(1)->SetSQL(QStringLiteral("SELECT C.ID FROM CUSTOMERS C"));
        schema.ExpectPrepares(*builder, "inserted subquery");
        // Deleting it from the menu takes the subquery out again.
        where->SetActivePart({row, qcpFirstValue});
        where->OnConfirm = [](const QString&) { return true; };
        where->DeleteQuery();
        // OnConfirm answers yes in the user's place, and the outer query alone is left.
        EXPECT_EQ(builder->QueryCount(), 1);
    }
    // HAVING with aggregates on both sides.
    {
        auto builder = Builder(schema, QStringLiteral("SELECT O.NAME, COUNT(*) FROM ORDERS O GROUP BY O.NAME "
                                                      "HAVING COUNT(O.ID) > 1"));
        TQBCriterionPanel* having = builder->Query(0)->HavingPanel();
        TQBCriterionRow* row = having->VisibleRows().value(1);
        // COUNT on the left gives way to MAX, then the right side gets AVG and O.AMOUNT in place
        // of the 1, so the condition compares two aggregates.
        having->SetActivePart({row, qcpLeftAggregate});
        having->SetFunction(QStringLiteral("MAX"));
        having->SetActivePart({row, qcpRightFunction});
        having->SetFunction(QStringLiteral("AVG"));
        having->SetRowValue(row, 0, QStringLiteral("O.AMOUNT"));
        schema.ExpectPrepares(*builder, "having");
    }
    // ORDER BY with directions from the sorting page.
    {
        auto builder = Builder(schema, QStringLiteral("SELECT O.ID, O.NAME, O.AMOUNT FROM ORDERS O"));
        TQBOrderPanel* order = builder->Query(0)->OrderPanel();
        // This test sets no name callback, so the names come through the builder's own wiring.
        // Reload has to run first, as it fills the list that AddAll moves over.
        order->Reload();
        order->AddAll();
        order->Sorted()->SetFocusedNode(order->Sorted()->Items(1));
        order->FlipDirection();
        order->MoveUp();
        // Flipping and moving a row must not lose or double an item: the three selected columns
        // stay three sort items.
        EXPECT_EQ(builder->Query(0)->Parser()->OrderBy->size(), 3);
        schema.ExpectPrepares(*builder, "order by");
    }
    // INSERT and UPDATE values from the Data page, and INSERT from a source query.
    {
        auto builder = Builder(schema, QStringLiteral("INSERT INTO ORDERS (ID) VALUES (1)"));
        TQBDataGrid* grid = builder->Query(0)->DataPanel()->Grid();
        // Row 0 holds the ID column of the loaded statement, so a source in row 1 adds a second
        // target column.
        grid->SetSource(1, QStringLiteral("ORDERS.NAME"));
        // The text comes without quotes, so the grid has to write it as a string literal for the
        // statement to prepare. The UPDATE case below passes its value already quoted.
        grid->SetValue(1, QStringLiteral("abc"));
        schema.ExpectPrepares(*builder, "insert values");
        TQBDataPanel* panel = builder->Query(0)->DataPanel();
        // The link adds a second query as the source of the INSERT. Its SELECT needs two columns,
        // because the target list holds ID and NAME by now.
        QTest::mouseClick(panel->Link(), Qt::LeftButton);
        ASSERT_EQ(builder->QueryCount(), 2);
        builder->Query(1)->SetSQL(QStringLiteral("SELECT C.ID, C.NAME FROM CUSTOMERS C"));
        schema.ExpectPrepares(*builder, "insert select");
    }
    {
        auto builder = Builder(schema, QStringLiteral("UPDATE ORDERS SET AMOUNT = 5 WHERE ID = 1"));
        TQBDataGrid* grid = builder->Query(0)->DataPanel()->Grid();
        // Row 0 is the assignment to AMOUNT, so this one becomes the second in the SET list.
        grid->SetSource(1, QStringLiteral("ORDERS.NAME"));
        grid->SetValue(1, QStringLiteral("'x'"));
        schema.ExpectPrepares(*builder, "update");
    }
    schema.db.drop();
}

} // namespace
} // namespace harlock
