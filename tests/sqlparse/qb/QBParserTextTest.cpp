/*
 * Fills query models by hand, without parsing any SQL, and compares the text that GetSQL writes
 * from them character by character, CR LF line ends included. The helpers append items to the
 * parser's own lists and return the new item, so a test can set further fields on it before the
 * text is written. Most cases use a fresh parser. Some change a model that was already written and
 * write it again, to show that the next text follows the change.
 */
#include "sqlparse/qb/QBParser.h"

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;

namespace {

// The table stays in the parser's list and the returned pointer leads to that same item. An alias
// equal to the name is not written: T with alias T gives "T", while CUSTOMER with alias C gives
// "CUSTOMER C".
TQBTableDef* addTable(TQBSelectParser& parser, const QString& name, const QString& alias)
{
    TQBTableDef* table = parser.Tables->Add();
    table->Name = name;
    table->Alias = alias;
    return table;
}

// The text is the bare column name. In a SELECT the writer puts the alias of the owning table
// before it, so NAME under alias C comes out as C.NAME.
TQBFieldDef* addColumn(TQBTableDef* table, const QString& text, uint8_t kind = qikColumn)
{
    TQBFieldDef* field = table->Fields->Add();
    field->Text = text;
    field->Kind = kind;
    return field;
}

// Sides are named by table alias, not by table name. The kinds, as the expected texts below show
// them: 0 is INNER, 1 LEFT OUTER, 2 right outer and 3 FULL OUTER.
TQBJoinDef* addJoin(TQBSelectParser& parser, const QString& left, const QString& leftField,
                    const QString& right, const QString& rightField, uint8_t kind = 0)
{
    TQBJoinDef* join = parser.Joins->Add();
    join->LeftAlias = left;
    join->LeftField = leftField;
    join->RightAlias = right;
    join->RightField = rightField;
    join->JoinKind = kind;
    return join;
}

// Takes the list as a parameter instead of the parser. The left text is written as given, so a
// caller who wants an alias before the column has to include it, as in O.TOTAL.
TQBCriterion* addCondition(TQBCriterions* list, const QString& left, const QString& op,
                           const QString& operand)
{
    TQBCriterion* criterion = list->Add();
    criterion->LeftOperand->Text = left;
    criterion->LeftOperand->Kind = qikColumn;
    criterion->OperatorCaption = op;
    TQBFunctionDef* item = criterion->Operands->Add();
    item->Text = operand;
    item->Kind = qikNumber;
    return criterion;
}

// The worked example: customers with their orders over 100.
void buildCustomerOrders(TQBSelectParser& parser)
{
    addColumn(addTable(parser, "CUSTOMER", "C"), "NAME");
    addColumn(addTable(parser, "ORDERS", "O"), "TOTAL");
    addJoin(parser, "C", "ID", "O", "CUSTOMER_ID");
    addCondition(parser.Where, "O.TOTAL", ">", "100");
    parser.OrderBy->Add("C.NAME");
}

TEST(QBParserText, WorkedExampleInEveryKeywordCase)
{
    // The blank after SELECT belongs to the expected text whenever a column list follows. With
    // qfmFirstUpper a join keyword has just its first word capitalised ("Inner join"), while
    // "Order By" has both. Table and column names keep their case in all three modes.
    const struct {
        TQBFormatMode mode;
        QString text;
    } cases[] = {
        {qfmAsIs, "SELECT \r\n  C.NAME,\r\n  O.TOTAL\r\nFROM\r\n  CUSTOMER C\r\n"
                  "  INNER JOIN ORDERS O ON (C.ID = O.CUSTOMER_ID)\r\nWHERE\r\n  O.TOTAL > 100\r\n"
                  "ORDER BY\r\n  C.NAME\r\n"},
        {qfmLowerCase, "select \r\n  C.NAME,\r\n  O.TOTAL\r\nfrom\r\n  CUSTOMER C\r\n"
                       "  inner join ORDERS O on (C.ID = O.CUSTOMER_ID)\r\nwhere\r\n  O.TOTAL > 100\r\n"
                       "order by\r\n  C.NAME\r\n"},
        {qfmFirstUpper, "Select \r\n  C.NAME,\r\n  O.TOTAL\r\nFrom\r\n  CUSTOMER C\r\n"
                        "  Inner join ORDERS O On (C.ID = O.CUSTOMER_ID)\r\nWhere\r\n  O.TOTAL > 100\r\n"
                        "Order By\r\n  C.NAME\r\n"},
    };
    for (const auto& c : cases) {
        TQBSelectParser parser;
        buildCustomerOrders(parser);
        // The mode is set after the model is complete, which shows that keyword case is applied
        // during writing and not stored with the items.
        parser.ScriptFormat->SetKeywordsFormat(c.mode);
        EXPECT_EQ(parser.GetSQL(), c.text) << int(c.mode);
    }
}

TEST(QBParserText, EmptySelects)
{
    TQBSelectParser parser;
    // A model without tables has no SQL text, yet the display text still shows a skeleton
    // statement. Once a table is present the two methods agree.
    EXPECT_EQ(parser.GetSQL(), "");
    EXPECT_EQ(parser.GetDisplaySQL(), "SELECT * FROM\r\n");
    parser.Distinct = true;
    EXPECT_EQ(parser.GetDisplaySQL(), "SELECT DISTINCT * FROM\r\n");
    parser.Distinct = false;
    // A table without chosen columns selects everything. Here the star follows SELECT after one
    // blank and the line ends at once, unlike the form with a column list.
    addTable(parser, "T", "T");
    EXPECT_EQ(parser.GetSQL(), "SELECT *\r\nFROM\r\n  T\r\n");
    EXPECT_EQ(parser.GetDisplaySQL(), parser.GetSQL());
}

TEST(QBParserText, JoinChains)
{
    // The from text covers just the part between the FROM line and the last line end; the loop
    // below adds the rest. No case adds columns, so the select list is a star throughout.
    const struct {
        const char* name;
        std::function<void(TQBSelectParser&)> build;
        QString from;
    } cases[] = {
        {"left outer then inner",
         [](TQBSelectParser& p) {
             for (const char* t : {"A", "B", "C"})
                 addTable(p, t, t);
             addJoin(p, "A", "ID", "B", "A_ID", 1);
             // The new table C is on the left side of this join. B is already in the chain, so C
             // is the table being joined, and the condition still keeps its sides as entered:
             // C.B_ID = B.ID.
             addJoin(p, "C", "B_ID", "B", "ID", 0);
         },
         "  A\r\n  LEFT OUTER JOIN B ON (A.ID = B.A_ID)\r\n  INNER JOIN C ON (C.B_ID = B.ID)"},
        {"left outer placed after its right table",
         [](TQBSelectParser& p) {
             for (const char* t : {"A", "B", "C"})
                 addTable(p, t, t);
             addJoin(p, "A", "ID", "C", "A_ID", 0);
             // B is the preserved side, but A already opens the chain and B can only be added
             // behind it. The kind is therefore turned round, and LEFT becomes RIGHT OUTER JOIN B.
             addJoin(p, "B", "A_ID", "A", "ID", 1);
         },
         "  A\r\n  INNER JOIN C ON (A.ID = C.A_ID)\r\n  RIGHT OUTER JOIN B ON (B.A_ID = A.ID)"},
        {"two conditions of one kind",
         [](TQBSelectParser& p) {
             addTable(p, "A", "A");
             addTable(p, "B", "B");
             addJoin(p, "A", "X", "B", "X", 1);
             // A second join between the same two tables adds no second JOIN. Its condition is
             // attached to the first one with AND.
             addJoin(p, "A", "Y", "B", "Y", 1);
         },
         "  A\r\n  LEFT OUTER JOIN B ON (A.X = B.X)\r\n  AND (A.Y = B.Y)"},
        // The optional side of both conditions must come second: B is written first.
        {"two right outer conditions",
         [](TQBSelectParser& p) {
             addTable(p, "A", "A");
             addTable(p, "B", "B");
             addJoin(p, "A", "X", "B", "X", 2);
             addJoin(p, "A", "Y", "B", "Y", 2);
         },
         "  B\r\n  LEFT OUTER JOIN A ON (A.X = B.X)\r\n  AND (A.Y = B.Y)"},
        {"reversed condition, tails and full join",
         [](TQBSelectParser& p) {
             addTable(p, "A", "A");
             addTable(p, "B", "BB");
             // Reversed writes the right side first and leaves the operator as it is. LeftTail
             // stays with the left field wherever that lands, which gives BB.A_ID >= A.ID + 1.
             TQBJoinDef* join = addJoin(p, "A", "ID", "BB", "A_ID", 3);
             join->Reversed = true;
             join->LeftTail = "+ 1";
             join->Operator = ">=";
         },
         "  A\r\n  FULL OUTER JOIN B BB ON (BB.A_ID >= A.ID + 1)"},
        {"lone tables after the chains, unbound join dropped",
         [](TQBSelectParser& p) {
             addTable(p, "L", "L");
             addTable(p, "A", "A");
             addTable(p, "B", "B");
             // No table has the alias GONE, so this join is left out without an error. L takes
             // part in no join and is written last, after a comma, although it was added first.
             addJoin(p, "A", "ID", "GONE", "ID");
             addJoin(p, "A", "ID", "B", "ID");
         },
         "  A\r\n  INNER JOIN B ON (A.ID = B.ID),\r\n  L"},
        {"expression sides and a quoted name",
         [](TQBSelectParser& p) {
             addTable(p, "My Table", "M");
             addTable(p, "B", "B");
             // The column name contains a blank and gets quotes. The right side is flagged as an
             // expression, so it is written as it stands, with neither quotes nor an alias in
             // front.
             TQBJoinDef* join = addJoin(p, "M", "Some Col", "B", "UPPER(B.X)");
             join->RightIsExpression = true;
         },
         "  \"My Table\" M\r\n  INNER JOIN B ON (M.\"Some Col\" = UPPER(B.X))"},
    };
    for (const auto& c : cases) {
        TQBSelectParser parser;
        c.build(parser);
        EXPECT_EQ(parser.GetSQL(), "SELECT *\r\nFROM\r\n" + c.from + "\r\n") << c.name;
    }
}

// An inner and a left outer condition between the same two tables cannot share one JOIN, so the
// writer has to raise an error instead of choosing a kind.
TEST(QBParserText, ConflictingJoinKindsCannotBeWritten)
{
    TQBSelectParser parser;
    addTable(parser, "A", "A");
    addTable(parser, "B", "B");
    addJoin(parser, "A", "X", "B", "X", 0);
    addJoin(parser, "A", "Y", "B", "Y", 1);
    try {
        parser.GetSQL();
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Cannot build right JOIN expression for this query");
    }
    // The failed write must leave the model alone, with both joins still in the list.
    EXPECT_EQ(parser.Joins->Count(), 2);
}

TEST(QBParserText, LongChainsAndVerbatimJoins)
{
    TQBSelectParser parser;
    QString expected = "  T0";
    // Tables T0 to T299 form one chain of 299 joins, odd numbers being left outer and even ones
    // inner. For i = 1 the added line is "LEFT OUTER JOIN T1 ON (T0.ID = T1.P_ID)". T0 opens the
    // chain and has no join of its own.
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("T%1").arg(i);
        addTable(parser, name, name);
        if (i == 0)
            continue;
        const QString previous = QStringLiteral("T%1").arg(i - 1);
        const bool outer = i % 2 == 1;
        addJoin(parser, previous, "ID", name, "P_ID", outer ? 1 : 0);
        expected += QStringLiteral("\r\n  %1 %2 ON (%3.ID = %2.P_ID)")
                        .arg(outer ? "LEFT OUTER JOIN" : "INNER JOIN", name, previous);
    }
    EXPECT_EQ(parser.GetSQL(), "SELECT *\r\nFROM\r\n" + expected + "\r\n");

    // Two conditions whose first is verbatim close every order.
    TQBSelectParser verbatim;
    addTable(verbatim, "A", "A");
    addTable(verbatim, "B", "B");
    addJoin(verbatim, "A", "X", "B", "X")->Verbatim = true;
    addJoin(verbatim, "A", "Y", "B", "Y");
    EXPECT_THROW(verbatim.GetSQL(), Exception);
    // With the second condition gone, the verbatim join that remains is written like an ordinary
    // inner join.
    verbatim.Joins->Delete(1);
    EXPECT_EQ(verbatim.GetSQL(), "SELECT *\r\nFROM\r\n  A\r\n  INNER JOIN B ON (A.X = B.X)\r\n");
}

TEST(QBParserText, AutomaticGroupBy)
{
    TQBSelectParser parser;
    TQBTableDef* c = addTable(parser, "CUSTOMER", "C");
    addColumn(c, "NAME");
    TQBFieldDef* count = addColumn(c, "COUNT", qikFunction);
    TQBFunctionDef* star = count->Arguments->Add();
    star->Text = "*";
    // A plain column beside an aggregate makes the writer add GROUP BY with the plain column,
    // though the test never filled that list.
    EXPECT_EQ(parser.GetSQL(), "SELECT \r\n  C.NAME,\r\n  COUNT(*)\r\nFROM\r\n  CUSTOMER C\r\n"
                               "GROUP BY\r\n  C.NAME\r\n");
    // Aggregates alone need no GROUP BY.
    c->Fields->Delete(0);
    // Emptied by hand, so that no entry left from the first write can affect the second
    // expectation.
    parser.GroupBy->clear();
    EXPECT_EQ(parser.GetSQL(), "SELECT \r\n  COUNT(*)\r\nFROM\r\n  CUSTOMER C\r\n");
}

TEST(QBParserText, DataChangingStatements)
{
    {
        TQBSelectParser parser;
        parser.StatementKind = qskInsert;
        TQBTableDef* t = addTable(parser, "T", "T");
        TQBFieldDef* a = addColumn(t, "A");
        // The data type decides how a value is written: type 3 gives a bare 1, type 1 gives a
        // quoted text with its inner quote doubled.
        a->DataType = 3;
        a->ValueText = "1";
        TQBFieldDef* b = addColumn(t, "B");
        b->DataType = 1;
        b->ValueText = "O'Brien";
        EXPECT_EQ(parser.GetSQL(), "INSERT INTO\r\n  T(\r\n  A,\r\n  B)\r\nVALUES(\r\n  1,\r\n"
                                   "  'O''Brien')\r\n");
    }
    {
        TQBSelectParser parser;
        parser.StatementKind = qskUpdate;
        TQBTableDef* t = addTable(parser, "T", "T");
        addColumn(t, "A")->ValueText = "1";
        // A column without a value is still assigned in an UPDATE, as NULL.
        addColumn(t, "B");
        addCondition(parser.Where, "ID", "=", "1");
        EXPECT_EQ(parser.GetSQL(),
                  "UPDATE\r\n  T\r\nSET\r\n  A = 1,\r\n  B = NULL\r\nWHERE\r\n  ID = 1\r\n");
    }
    {
        TQBSelectParser parser;
        parser.StatementKind = qskDelete;
        // The column is there to show that DELETE ignores it; the text names just the table and
        // the condition.
        addColumn(addTable(parser, "T", "T"), "A");
        addCondition(parser.Where, "ID", "=", "1");
        EXPECT_EQ(parser.GetSQL(), "DELETE\r\nFROM\r\n  T\r\nWHERE\r\n  ID = 1\r\n");
    }
}

TEST(QBParserText, ProcedureArguments)
{
    TQBSelectParser parser;
    TQBTableDef* p = addTable(parser, "GET_ORDERS", "P");
    p->TableKind = 1;
    // The last three fields of the table pair a name and a type with the value to write. A null
    // pointer value becomes NULL, while an invalid QVariant means that no value is known yet and
    // becomes a parameter named after the field, :LATER.
    const struct {
        QString name;
        uint8_t type;
        QVariant value;
    } parameters[] = {
        {"ID", 3, 42},
        {"NAME", 1, QString("O'Brien")},
        {"GONE", 3, QVariant::fromValue(nullptr)},
        {"LATER", 9, QVariant()},
        {"FLAG", 5, true},
        {"RATE", 6, 1.5},
    };
    for (const auto& each : parameters) {
        TQBFieldDef* field = addColumn(p, each.name);
        // An input parameter moves the field from the select list into the argument list in
        // parentheses. TOTAL, added below without this setting, stays a selected column.
        field->ParamType = qptInput;
        field->DataType = each.type;
        field->Value = each.value;
    }
    addColumn(p, "TOTAL");
    EXPECT_EQ(parser.GetSQL(), "SELECT \r\n  P.TOTAL\r\nFROM\r\n"
                               "  GET_ORDERS(42, 'O''Brien', NULL, :LATER, True, 1.5) P\r\n");
    // A procedure without arguments keeps its empty parentheses, and an empty alias adds nothing
    // after them.
    TQBTableDef* bare = addTable(parser, "NO_ARGS", "");
    bare->TableKind = 1;
    EXPECT_EQ(bare->GetText(), "NO_ARGS()");
    // Suffix pieces follow the closing parenthesis directly, without a blank between, and blanks
    // at the end are cut off.
    bare->Suffix << "PLAN (X NATURAL)  " << "";
    EXPECT_EQ(bare->GetText(), "NO_ARGS()PLAN (X NATURAL)");
}

TEST(QBParserText, ModelChangesShowInTheWrittenText)
{
    TQBSelectParser parser;
    buildCustomerOrders(parser);
    TQBTableDef* customer = parser.Tables->Items(0);
    // Moving a column moves it in the select list.
    customer->Fields->Items(0)->MoveToNumber(1);
    // NAME is the sole column of its table, so number 1 is a place in the select list of the whole
    // query. The column moves behind O.TOTAL, which belongs to another table.
    EXPECT_TRUE(parser.GetSQL().startsWith("SELECT \r\n  O.TOTAL,\r\n  C.NAME\r\nFROM"));
    // A renamed alias reaches the join and ORDER BY.
    parser.Joins->ResolveAll();
    // The alias is changed through the method and not by assigning the field, as the new name has
    // to reach the items that refer to this table.
    customer->SetTableAlias("CU");
    EXPECT_EQ(parser.GetSQL(), "SELECT \r\n  O.TOTAL,\r\n  CU.NAME\r\nFROM\r\n  CUSTOMER CU\r\n"
                               "  INNER JOIN ORDERS O ON (CU.ID = O.CUSTOMER_ID)\r\nWHERE\r\n"
                               "  O.TOTAL > 100\r\nORDER BY\r\n  CU.NAME\r\n");
    // Removing a table clears its columns, joins, ORDER BY and conditions.
    parser.Joins->DeleteJoinsOfTable("O");
    // ORDERS still has index 1, since moving a column did not reorder the tables. Its WHERE
    // condition vanishes with it, without a call of its own.
    parser.Tables->Delete(1);
    EXPECT_EQ(parser.GetSQL(), "SELECT \r\n  CU.NAME\r\nFROM\r\n  CUSTOMER CU\r\nORDER BY\r\n"
                               "  CU.NAME\r\n");
}

} // namespace
