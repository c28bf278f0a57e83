/*
 * Checks the in-memory query model behind TQBSelectParser: tables, columns, joins, conditions,
 * sorting, and the SQL text written from them. A test builds a model by hand through small helpers
 * that write fields directly, changes it through the model's own methods, and then compares
 * numbers, aliases or text with what is expected. No state is shared, because each test creates
 * its own parsers and lists as locals. Expected SQL is compared to the character, with CRLF line
 * ends and indents, so a change of layout breaks tests that are about something else.
 */
#include "sqlparse/qb/QBParser.h"

#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace harlock;

namespace {

// A parser whose statement text is fixed: stands for a subquery.
class FixedTextParser : public TQBSelectParser {
public:
    explicit FixedTextParser(const QString& text) : FText(text) {}
    // The text may hold CRLF line breaks. The tests rely on that to show that a subquery is put on
    // one line when it is embedded in a column or condition.
    QString GetSQL() override { return FText; }

private:
    QString FText;
};

// Writes Name and Alias as plain fields and so bypasses SetTableName and SetTableAlias. A test can
// therefore set up a combination such as an empty alias without setting off the renaming those
// methods do.
TQBTableDef* addTable(TQBTableDefs* tables, const QString& name, const QString& alias)
{
    TQBTableDef* table = tables->Add();
    table->Name = name;
    table->Alias = alias;
    return table;
}

// Sets Kind as a plain field, which generates no alias. A test that wants the generated alias must
// call SetKind afterwards, as GeneratedAliasesCountOverAllTables does.
TQBFieldDef* addColumn(TQBTableDef* table, const QString& text, uint8_t kind = qikColumn)
{
    TQBFieldDef* field = table->Fields->Add();
    field->Text = text;
    field->Kind = kind;
    return field;
}

// Builds a condition from an operator caption and one operand item for each string, all of the
// same kind. An empty operand list is valid and is what IS NULL needs. The operand kind decides
// quoting: O.K. passed as qikString comes out as 'O.K.', while a number is written as it stands.
TQBCriterion* addCondition(TQBCriterions* list, const QString& left, uint8_t leftKind,
                           const QString& op, const QStringList& operands,
                           uint8_t operandKind = qikNumber)
{
    TQBCriterion* criterion = list->Add();
    criterion->LeftOperand->Text = left;
    criterion->LeftOperand->Kind = leftKind;
    criterion->OperatorCaption = op;
    for (const QString& operand : operands) {
        TQBFunctionDef* item = criterion->Operands->Add();
        item->Text = operand;
        item->Kind = operandKind;
    }
    return criterion;
}

// Lists the columns table by table as text=number. The position in the result shows where a column
// sits in its table, and the number shows its place across all tables, so a test sees both orders
// in one comparison.
QStringList numbersByTable(const TQBTableDefs* tables)
{
    QStringList out;
    for (int t = 0; t < tables->Count(); ++t)
        for (int f = 0; f < tables->Items(t)->Fields->Count(); ++f)
            out << tables->Items(t)->Fields->Items(f)->Text + u'='
                       + QString::number(tables->Items(t)->Fields->Items(f)->Number);
    return out;
}

// The numbers of all columns are exactly 0 ... n-1.
bool numbersArePermutation(const TQBTableDefs* tables)
{
    // Every number must lie in 0 to total - 1 and occur once. The last size check also catches a
    // TotalFieldCount that is larger than the number of columns really visited.
    QSet<int> seen;
    const int total = tables->TotalFieldCount();
    for (int t = 0; t < tables->Count(); ++t)
        for (int f = 0; f < tables->Items(t)->Fields->Count(); ++f) {
            const int n = tables->Items(t)->Fields->Items(f)->Number;
            if (n < 0 || n >= total || seen.contains(n))
                return false;
            seen.insert(n);
        }
    return seen.size() == total;
}

// Covers the top level of the list: a nested group shows up as the text of the one criterion that
// holds it. It serves WHERE and HAVING alike.
QStringList whereTexts(TQBCriterions* list)
{
    QStringList out;
    for (int i = 0; i < list->Count(); ++i)
        out << list->Items(i)->GetText();
    return out;
}

QStringList columnTexts(TQBTableDef* table)
{
    QStringList out;
    for (int i = 0; i < table->Fields->Count(); ++i)
        out << table->Fields->Items(i)->GetText();
    return out;
}

// Compares two names under three settings. Quotes around a name do not count as part of it, so "A
// B" with and without quotes is the same name in all three.
TEST(QBModel, SameName)
{
    const struct {
        QString a;
        QString b;
        bool caseInsensitive;
        bool caseSensitive;
        bool noParser;
    } cases[] = {
        {"Orders", "ORDERS", true, false, false},
        {"ORDERS", "\"ORDERS\"", true, true, true},
        {"Orders", "\"ORDERS\"", true, false, false},
        {"ORDERS", "ORDERS", true, true, true},
        {"ORDERS", "ORDER", false, false, false},
        {"\"A B\"", "A B", true, true, true},
    };
    TQBSelectParser parser;
    // A list without a parser has no case setting to ask. The noParser column equals the
    // caseSensitive column in every row, so such a list compares case-sensitively.
    TQBTableDefs unbound;
    for (const auto& c : cases) {
        parser.SetNamesCaseSensitive(false);
        EXPECT_EQ(parser.Tables->SameName(c.a, c.b), c.caseInsensitive) << c.a.toStdString();
        parser.SetNamesCaseSensitive(true);
        EXPECT_EQ(parser.Tables->SameName(c.a, c.b), c.caseSensitive) << c.a.toStdString();
        EXPECT_EQ(unbound.SameName(c.a, c.b), c.noParser) << c.a.toStdString();
    }
    // The loop leaves the parser case-sensitive, and the lookup of "orders" below needs the other
    // setting. The last lookup shows that FindTableByName does not fall back on the alias: O is an
    // alias here, and no table has that name.
    parser.SetNamesCaseSensitive(false);
    addTable(parser.Tables, "ORDERS", "O");
    EXPECT_NE(parser.Tables->FindTable("orders"), nullptr);
    EXPECT_NE(parser.Tables->FindTableByAlias("\"O\""), nullptr);
    EXPECT_EQ(parser.Tables->FindTableByName("O"), nullptr);
}

TEST(QBModel, AliasIndexFindsWhatTheListSearchFinds)
{
    // Repeated aliases (the first wins), quotes, case folding beyond ASCII, an empty alias,
    // and letters outside the basic plane, which fold as pairs.
    const QStringList aliases = {"Orders", "ORDERS", "\"A B\"", QString::fromUtf8("Ärger"), "",
                                 QString::fromUtf8("Straße"), QString::fromUtf8("\U00010400x")};
    // There are no expected values for these queries. The linear FindTableByAlias is the
    // reference, and the index must return the same table or the same null, including for an empty
    // query and for a repeated alias.
    const QStringList queries = {"orders", "ORDERS", "\"ORDERS\"", "A B", "\"A B\"", "a b",
                                 QString::fromUtf8("äRGER"), "STRASSE", QString::fromUtf8("STRAßE"),
                                 "", "missing", QString::fromUtf8("\U00010428x"),
                                 QString::fromUtf8("\U00010400X")};
    for (const bool sensitive : {false, true}) {
        // The alias with a surrogate pair is left out in half of the runs, so the index is checked
        // both on lists that contain such an alias and on lists that do not.
        for (const bool withSurrogates : {false, true}) {
            TQBSelectParser parser;
            parser.SetNamesCaseSensitive(sensitive);
            for (const QString& alias : aliases)
                if (withSurrogates || !alias.contains(QChar::highSurrogate(0x10400)))
                    addTable(parser.Tables, "T", alias);
            // Built after the last alias is in place. The test says nothing about an index that is
            // kept while tables are added or renamed.
            const TQBTableAliasIndex index(parser.Tables);
            for (const QString& query : queries)
                EXPECT_EQ(index.Find(query), parser.Tables->FindTableByAlias(query))
                    << query.toStdString() << (sensitive ? " case-sensitive" : " case-insensitive")
                    << (withSurrogates ? " with surrogates" : "");
        }
    }
}

// SetKind gives a column an alias when its new kind is a function or an expression and it has none
// yet. Plain columns and the "*" item stay without one, and an alias already set, such as TOTAL,
// is kept.
TEST(QBModel, GeneratedAliasesCountOverAllTables)
{
    TQBSelectParser parser;
    TQBTableDef* a = addTable(parser.Tables, "A", "A");
    TQBTableDef* b = addTable(parser.Tables, "B", "B");
    TQBFieldDef* first = addColumn(a, "COUNT", 0);
    first->SetKind(qikFunction);
    // This column is in table B, yet it gets FIELD_2, because FIELD_1 is already used in table A.
    // Counting inside one table would give two result columns the same name.
    TQBFieldDef* second = addColumn(b, "A.X + 1", 0);
    second->SetKind(qikExpression);
    TQBFieldDef* column = addColumn(b, "ID", 0);
    column->SetKind(qikColumn);
    TQBFieldDef* plain = addColumn(a, "*", 0);
    plain->SetKind(qikPlain);
    TQBFieldDef* named = addColumn(a, "SUM", 0);
    named->Alias = "TOTAL";
    named->SetKind(qikFunction);
    EXPECT_EQ(first->Alias, "FIELD_1");
    EXPECT_EQ(second->Alias, "FIELD_2");
    EXPECT_EQ(column->Alias, "");
    EXPECT_EQ(plain->Alias, "");
    EXPECT_EQ(named->Alias, "TOTAL");

    // Without a table list the first forced candidate is always base + 1.
    TQBFieldDefs loose(nullptr);
    TQBFieldDef* alone = loose.Add();
    alone->Text = "F";
    alone->SetKind(qikFunction);
    EXPECT_EQ(alone->Alias, "FIELD_1");
    // With false the base name is returned if it is free, and a number is added only on a clash:
    // TOTAL is taken, so it becomes TOTAL1. With true a number is added even though X is free.
    EXPECT_EQ(parser.Tables->MakeUniqueAlias("X", false), "X");
    EXPECT_EQ(parser.Tables->MakeUniqueAlias("TOTAL", false), "TOTAL1");
    EXPECT_EQ(parser.Tables->MakeUniqueAlias("X", true), "X1");
}

// Number is the place of a column among the columns of all tables, while its index is its place
// inside its own table. Creation, removal and MoveToNumber must keep the numbers without gaps or
// repeats.
TEST(QBModel, NumbersFollowCreationRemovalAndMoves)
{
    TQBSelectParser parser;
    TQBTableDef* a = addTable(parser.Tables, "A", "A");
    TQBTableDef* b = addTable(parser.Tables, "B", "B");
    addColumn(a, "W");
    addColumn(b, "X");
    addColumn(a, "Y");
    addColumn(b, "Z");
    // Numbers follow the order of creation across tables. W, X, Y and Z were added alternately to
    // A and B and got 0, 1, 2 and 3, so table A shows 0 and 2.
    EXPECT_EQ(numbersByTable(parser.Tables), QStringList({"W=0", "Y=2", "X=1", "Z=3"}));

    // Column 0 to number 2: the others keep their order as 0, 1 and 3.
    a->Fields->Items(0)->MoveToNumber(2);
    EXPECT_EQ(numbersByTable(parser.Tables), QStringList({"W=2", "Y=1", "X=0", "Z=3"}));
    a->Fields->Items(0)->MoveToNumber(0);
    EXPECT_EQ(numbersByTable(parser.Tables), QStringList({"W=0", "Y=2", "X=1", "Z=3"}));
    a->Fields->Items(0)->MoveToNumber(4); // out of range: ignored
    a->Fields->Items(0)->MoveToNumber(-1);
    EXPECT_EQ(numbersByTable(parser.Tables), QStringList({"W=0", "Y=2", "X=1", "Z=3"}));

    // Removal closes the gap: with number 1 gone, Y goes from 2 to 1 and Z from 3 to 2.
    b->Fields->Delete(0); // X, number 1
    EXPECT_EQ(numbersByTable(parser.Tables), QStringList({"W=0", "Y=1", "Z=2"}));
    // Insert sets the index inside the table, not the number. V comes first in table B but gets 3,
    // the next free number, so the columns already there keep theirs.
    TQBFieldDef* inserted = b->Fields->Insert(0);
    inserted->Text = "V";
    EXPECT_EQ(numbersByTable(parser.Tables), QStringList({"W=0", "Y=1", "V=3", "Z=2"}));
    EXPECT_EQ(parser.Tables->FindFieldByNumber(3), inserted);
    EXPECT_EQ(parser.Tables->FindFieldByNumber(4), nullptr);

    // A list outside a table list numbers by index.
    TQBFieldDefs loose(nullptr);
    loose.Add();
    TQBFieldDef* second = loose.Add();
    EXPECT_EQ(second->Number, 1);
    loose.Delete(0);
    EXPECT_EQ(second->Number, 0);
}

// After any sequence of added, inserted, deleted, moved and adopted columns and of added
// and removed tables, the numbers stay exactly 0 ... n-1.
TEST(QBModel, NumberInvariantUnderRandomChanges)
{
    TQBSelectParser parser;
    // The seed is fixed and the output of mt19937 is laid down by the standard, so a failing step
    // fails again at the same place on the next run.
    std::mt19937 random(97);
    // The table without name and alias is never deleted in the loop. There is therefore at least
    // one table at each step, and the modulo by tableCount cannot divide by zero.
    TQBTableDef* holder = addTable(parser.Tables, "", "");
    int names = 0;
    for (int step = 0; step < 4000; ++step) {
        TQBTableDefs* tables = parser.Tables;
        const int tableCount = tables->Count();
        TQBTableDef* table = tables->Items(int(random() % tableCount));
        const int total = tables->TotalFieldCount();
        // An operation whose condition does not hold, such as a delete on a table without columns,
        // falls through to the last branch and adds a column. No step is idle, and the model does
        // not run empty for long.
        const unsigned op = random() % 8;
        if (op == 0 && tableCount < 6) {
            addTable(tables, QStringLiteral("T%1").arg(++names), QString());
        } else if (op == 1 && table != holder) {
            parser.Joins->DeleteJoinsOfTable(table->Alias);
            tables->Delete(table->Index());
        } else if (op == 2 && table->Fields->Count() > 0) {
            table->Fields->Delete(int(random() % table->Fields->Count()));
        } else if (op == 3 && table->Fields->Count() > 0) {
            // The target number runs from -1 to total, so both out-of-range ends are tried as
            // well. With total 3 the values are -1, 0, 1, 2 and 3, and the first and last must
            // leave the numbers as they are.
            table->Fields->Items(int(random() % table->Fields->Count()))
                ->MoveToNumber(int(random() % (total + 2)) - 1);
        } else if (op == 4 && table != holder) {
            // Picks about half of the holder's columns by text. The list can be empty, and
            // adopting nothing must keep the numbers intact too.
            QStringList fields;
            for (int i = 0; i < holder->Fields->Count(); ++i)
                if (random() % 2)
                    fields << holder->Fields->Items(i)->Text;
            table->AdoptColumns(fields);
        } else if (op == 5 && table->Fields->Count() > 0) {
            // A column is appended first, then another is inserted at an index below the current
            // count. The insert therefore lands before an existing column rather than at the end.
            addColumn(table, QStringLiteral("I%1").arg(++names))->Kind = qikColumn;
            TQBFieldDef* inserted = table->Fields->Insert(int(random() % table->Fields->Count()));
            inserted->Text = QStringLiteral("J%1").arg(++names);
        } else {
            addColumn(table, QStringLiteral("C%1").arg(++names), uint8_t(random() % 3));
        }
        // Checked after each step and fatal, so the message shows the first operation that broke
        // the numbering and not a later consequence of it.
        ASSERT_TRUE(numbersArePermutation(parser.Tables))
            << "step " << step << ": " << numbersByTable(parser.Tables).join(' ').toStdString();
    }
}

// AdoptColumns moves columns named in the list from the table without a name into the table it is
// called on. Names are matched here without regard to case, so "x" finds X.
TEST(QBModel, AdoptColumnsMovesDatasetFieldsFromTheHolder)
{
    TQBSelectParser parser;
    TQBTableDef* holder = addTable(parser.Tables, "", "");
    TQBTableDef* t = addTable(parser.Tables, "T", "T");
    TQBFieldDef* x = addColumn(holder, "X");
    x->Alias = "XA";
    addColumn(holder, "Y", qikFunction);
    addColumn(holder, "Z");
    addColumn(holder, "Q");
    addColumn(t, "W");
    parser.OrderBy->Add("XA");
    t->AdoptColumns({"x", "Z", "Y", "W"});
    // Y stays although it is listed, because it is a function and not a column, and Q stays
    // because it is not listed. W was already in T. The moved columns keep their numbers 0 and 2
    // and come before W, so the order across tables does not change.
    EXPECT_EQ(numbersByTable(parser.Tables), QStringList({"Y=1", "Q=3", "X=0", "Z=2", "W=4"}));
    EXPECT_EQ(t->Fields->Items(0)->Alias, "XA");
    // Moving a column is no removal: the ORDER BY entry of its alias stays.
    EXPECT_EQ(*parser.OrderBy, QStringList({"XA"}));
}

// Two result columns must not share a name, and a column without an alias counts under its own
// text. Between BeginUpdate and EndUpdate a clash may exist, and the outermost EndUpdate repairs
// it.
TEST(QBModel, EndUpdateRepairsClashingAliases)
{
    TQBSelectParser parser;
    TQBTableDef* t = addTable(parser.Tables, "T", "T");
    TQBFieldDef* id = addColumn(t, "ID");
    TQBFieldDef* renamed = addColumn(t, "X");
    TQBFieldDef* function = addColumn(t, "COUNT", qikFunction);
    TQBFieldDef* other = addColumn(t, "Y");
    parser.Tables->BeginUpdate();
    // Direct writes to Alias create the clashes: ID now stands for both the first column and X,
    // and COUNT for both the function and Y.
    renamed->Alias = "ID";
    other->Alias = "COUNT";
    parser.Tables->BeginUpdate();
    parser.Tables->EndUpdate();
    EXPECT_EQ(id->Alias, ""); // still inside the outer bracket
    parser.Tables->EndUpdate();
    // The explicit aliases win, and the columns without one give way. The column ID gets ID1,
    // while the function gets a generated FIELD_1 instead of a name built from COUNT.
    EXPECT_EQ(id->Alias, "ID1");
    EXPECT_EQ(function->Alias, "FIELD_1");
    EXPECT_EQ(renamed->Alias, "ID");
    EXPECT_EQ(other->Alias, "COUNT");

    // Assigning a whole table list ends in the same repair.
    TQBSelectParser copy;
    // The clash is made in the source outside any update bracket, so it is still there when Assign
    // reads it. The copy then has A1 for the first column, and its tables belong to the parser of
    // the copy.
    TQBTableDef* source = addTable(parser.Tables, "S", "S");
    addColumn(source, "A");
    addColumn(source, "B")->Alias = "A";
    copy.Tables->Assign(*parser.Tables);
    ASSERT_EQ(copy.Tables->Count(), 2);
    EXPECT_EQ(copy.Tables->Items(1)->Fields->Items(0)->Alias, "A1");
    EXPECT_EQ(copy.Tables->Items(1)->GetParser(), &copy);
}

// The alias follows a rename when it is empty or equal to the old name. An alias chosen
// separately, such as O, stays, so references through it remain valid.
TEST(QBModel, SetTableName)
{
    const struct {
        QString name;
        QString alias;
        QString newName;
        QString expectedAlias;
    } cases[] = {
        {"ORDERS", "ORDERS", "ORDERS2", "ORDERS2"},
        {"ORDERS", "O", "ORDERS2", "O"},
        {"ORDERS", "", "ORDERS2", "ORDERS2"},
    };
    for (const auto& c : cases) {
        TQBSelectParser parser;
        TQBTableDef* table = addTable(parser.Tables, c.name, c.alias);
        table->SetTableName(c.newName);
        EXPECT_EQ(table->Name, c.newName);
        EXPECT_EQ(table->Alias, c.expectedAlias) << c.alias.toStdString();
    }
}

TEST(QBModel, SetTableAliasCarriesJoinsHostAliasAndOrderBy)
{
    // Runs once with the table pointers of the joins resolved and once with aliases alone, because
    // a rename must reach the joins in both states.
    for (const bool resolved : {true, false}) {
        TQBSelectParser parser;
        addTable(parser.Tables, "CUSTOMER", "C");
        TQBTableDef* orders = addTable(parser.Tables, "ORDERS", "O");
        TQBJoinDef* join = parser.Joins->Add();
        join->LeftAlias = "C";
        join->LeftField = "ID";
        join->RightAlias = "O";
        join->RightField = "CUSTOMER_ID";
        join->HostAlias = "O";
        // A join of C with itself does not touch the renamed table, so its aliases must stay as
        // they are.
        TQBJoinDef* other = parser.Joins->Add();
        other->LeftAlias = "C";
        other->RightAlias = "C";
        if (resolved)
            parser.Joins->ResolveAll();
        // Entries are changed where O is the qualifier, whatever its case or quotes. The bare
        // entry O names a column or an alias rather than a table, so it stays. The new alias
        // contains a space, so it is quoted in the ORDER BY text but stored without quotes in the
        // joins.
        for (const char* entry : {"O.TOTAL", "o.QTY", "C.NAME", "O", "\"O\".X"})
            parser.OrderBy->Add(QString::fromLatin1(entry));
        orders->SetTableAlias("My Orders");
        EXPECT_EQ(join->LeftAlias, "C");
        EXPECT_EQ(join->RightAlias, "My Orders");
        EXPECT_EQ(join->HostAlias, "My Orders");
        EXPECT_EQ(other->RightAlias, "C");
        EXPECT_EQ(*parser.OrderBy,
                  QStringList({"\"My Orders\".TOTAL", "\"My Orders\".QTY", "C.NAME", "O",
                               "\"My Orders\".X"}))
            << resolved;
        EXPECT_EQ(orders->Alias, "My Orders");
    }
}

TEST(QBModel, JoinsResolveAndFindTheirTables)
{
    TQBSelectParser parser;
    TQBTableDef* c = addTable(parser.Tables, "CUSTOMER", "C");
    TQBTableDef* o = addTable(parser.Tables, "ORDERS", "O");
    TQBJoinDef* join = parser.Joins->Add();
    EXPECT_EQ(join->Flags[0], 1);
    EXPECT_EQ(join->Operator, "=");
    // The alias is in lower case on purpose: ResolveAll must find table C under the parser's
    // case-insensitive comparison.
    join->LeftAlias = "c";
    join->LeftField = "ID";
    join->RightAlias = "O";
    join->RightField = "CUSTOMER_ID";
    join->HostAlias = "O";
    parser.Joins->ResolveAll();
    EXPECT_EQ(join->LeftTable, c);
    EXPECT_EQ(join->RightTable, o);
    EXPECT_EQ(join->HostTable, o);
    // The argument order is left alias, left field, right field, right alias. The fields stand
    // together in the middle, so two swapped strings compile without complaint and just find
    // nothing.
    EXPECT_EQ(parser.Joins->Find("C", "id", "CUSTOMER_ID", "o"), join);
    EXPECT_EQ(parser.Joins->Find("C", "ID", "X", "O"), nullptr);
    EXPECT_EQ(parser.Joins->IndexOfTable("O"), 0);
    EXPECT_EQ(parser.Joins->IndexOfTable("X"), -1);

    // Left and right still have their tables, yet a host alias that matches no table is enough to
    // make ResolveTables throw. ADD_FAILURE throws nothing itself, so it reports a call that
    // returned normally.
    join->HostAlias = "GONE";
    try {
        join->ResolveTables();
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Cannot bind JOIN expression");
    }
    // The join is found through its right alias O, although its host alias no longer matches a
    // table.
    parser.Joins->DeleteJoinsOfTable("O");
    EXPECT_EQ(parser.Joins->Count(), 0);
}

TEST(QBModel, MatchOperator)
{
    TQBSelectParser parser;
    // The parser's operator list gets extra spellings here, so that the rows below can check that
    // a word is also matched against the alternatives.
    parser.Operators->FindOperatorByCaption("<>")->Alternatives << "!=" << "^=";
    const struct {
        QString word;
        QString caption; // empty: none
        bool partial;
    } cases[] = {
        {"=", "=", false},
        {"<", "<", false},
        {"NOT", "NOT LIKE", true},
        {"not l", "NOT LIKE", true},
        {"NOT IN", "NOT IN", false},
        {"IS", "IS NULL", true},
        {"IS NOT", "IS NOT NULL", true},
        {"between", "BETWEEN", false},
        {"!=", "<>", false},
        {"!", "<>", true},
        {"^", "<>", true},
        {"X", "", false},
    };
    // An exact match beats a partial one: "<" gives "<" and not "<>". A word that merely begins a
    // caption reports partial, so "NOT" gives NOT LIKE with partial set, which lets a reader go on
    // collecting words.
    for (const auto& c : cases) {
        // Starts with the opposite of the expected value, so a MatchOperator that left the flag
        // unwritten would fail in each row, including the one that finds nothing.
        bool partial = !c.partial;
        const TQBOperator* op = parser.Operators->MatchOperator(c.word, &partial);
        EXPECT_EQ(op ? op->Caption : QString(), c.caption) << c.word.toStdString();
        EXPECT_EQ(partial, c.partial) << c.word.toStdString();
    }
    const TQBOperator* between = parser.Operators->FindOperatorByName("not between");
    ASSERT_NE(between, nullptr);
    // Count is the number of operands and Relate the word between them. NOT BETWEEN has two joined
    // by AND, and IS NULL below has none.
    EXPECT_EQ(between->Count, 2);
    EXPECT_EQ(between->Relate, "AND");
    const TQBOperator* in = parser.Operators->FindOperatorByCaption("in");
    EXPECT_TRUE(in->CommaList);
    EXPECT_EQ(in->Prefix + in->Postfix, "()");
    EXPECT_EQ(parser.Operators->FindOperatorByCaption("IS NULL")->Count, 0);

    TQBOperators copy;
    copy.Assign(*parser.Operators);
    ASSERT_EQ(copy.Count(), parser.Operators->Count());
    EXPECT_EQ(copy.FindOperatorByCaption("<>")->Alternatives, QStringList({"!=", "^="}));
}

TEST(QBModel, AssignLeavesNumberReversedAndHostAlone)
{
    TQBSelectParser parser;
    TQBTableDef* t = addTable(parser.Tables, "T", "T");
    TQBFieldDef* target = addColumn(t, "A");
    TQBFieldDef* source = addColumn(t, "B", qikFunction);
    source->Alias = "BB";
    source->ParamType = qptInput;
    source->DataType = 3;
    source->Value = 7;
    source->ValueText = "7";
    source->OuterMark = true;
    source->Arguments->Add()->Text = "X";
    // The target takes over text, kind, alias, parameter data and arguments but keeps its own
    // Number. Copying it would give two columns of the same list number 1 and leave 0 unused.
    target->Assign(*source);
    EXPECT_EQ(target->Number, 0);
    EXPECT_EQ(target->Text, "B");
    EXPECT_EQ(target->Kind, qikFunction);
    EXPECT_EQ(target->Alias, "BB");
    EXPECT_EQ(target->ParamType, qptInput);
    EXPECT_EQ(target->DataType, 3);
    EXPECT_EQ(target->Value, QVariant(7));
    EXPECT_EQ(target->ValueText, "7");
    EXPECT_TRUE(target->OuterMark);
    ASSERT_EQ(target->Arguments->Count(), 1);
    EXPECT_EQ(target->Arguments->Items(0)->Text, "X");

    TQBJoinDef* from = parser.Joins->Add();
    from->JoinKind = 2;
    from->LeftAlias = "A";
    from->RightAlias = "B";
    from->LeftField = "X";
    from->RightField = "Y";
    from->Operator = ">";
    from->Flags[2] = 5;
    from->LeftIsExpression = true;
    from->HostAlias = "B";
    from->Verbatim = true;
    from->Reversed = true;
    from->LeftTail = "+1";
    TQBJoinDef* to = parser.Joins->Add();
    // Kind, aliases, fields, operator, flags and the expression mark are copied. HostAlias,
    // Verbatim, Reversed and LeftTail stay at their defaults in the target, so code that needs
    // them in a copy must set them itself.
    to->Assign(*from);
    EXPECT_EQ(to->JoinKind, 2);
    EXPECT_EQ(to->LeftAlias + to->RightAlias + to->LeftField + to->RightField + to->Operator,
              "ABXY>");
    EXPECT_EQ(to->Flags[2], 5);
    EXPECT_TRUE(to->LeftIsExpression);
    EXPECT_EQ(to->HostAlias, "");
    EXPECT_FALSE(to->Verbatim);
    EXPECT_FALSE(to->Reversed);
    EXPECT_EQ(to->LeftTail, "");
}

// Texts and directions are kept as two parallel lists, where 1 is written as DESC and 0 without a
// word. Each operation that changes one list has to change the other.
TEST(QBModel, OrderByDirections)
{
    TQBOrderByItems list(nullptr);
    list.Add("A");
    list.AddWithDirection("B", 1);
    list.Add("C");
    EXPECT_EQ(list.Direction(1), 1);
    EXPECT_EQ(list.Direction(2), 0);
    // An index past the end gives 0 instead of failing.
    EXPECT_EQ(list.Direction(9), 0);
    // The direction has to go together with its entry. B moves to index 0 and must still be 1; if
    // the text alone were removed, B would take the 0 of A.
    list.Delete(0);
    EXPECT_EQ(list.Direction(0), 1);
    TQBOrderByItems copy(nullptr);
    copy.Assign(list);
    EXPECT_EQ(copy, QStringList({"B", "C"}));
    EXPECT_EQ(copy.Directions, QList<int>({1, 0}));
    EXPECT_EQ(copy.GetClauseText(), "ORDER BY\r\n  B DESC,\r\n  C\r\n");
    copy.Clear();
    EXPECT_TRUE(copy.Directions.isEmpty());
}

TEST(QBModel, ScriptFormatCallsBackOnRealChanges)
{
    TQBScriptFormat format;
    int changes = 0;
    format.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &format);
        ++changes;
    };
    // A new format already has this value, so the call changes nothing and raises no callback. Of
    // the five calls three are real changes, because the second qfmLowerCase is a repeat.
    format.SetKeywordsFormat(qfmAsIs);
    format.SetKeywordsFormat(qfmLowerCase);
    format.SetKeywordsFormat(qfmLowerCase);
    format.SetFunctionsFormat(qfmFirstUpper);
    format.SetAlwaysBracketConditions(true);
    EXPECT_EQ(changes, 3);
    TQBScriptFormat other;
    int otherChanges = 0;
    other.OnChange = [&](QObject*) { ++otherChanges; };
    // The callback runs once for each setting that differs, not once for the whole Assign, so
    // three changed settings give three calls.
    other.Assign(&format);
    EXPECT_EQ(otherChanges, 3);
    EXPECT_EQ(other.GetKeywordsFormat(), qfmLowerCase);
    EXPECT_EQ(other.GetFunctionsFormat(), qfmFirstUpper);
    EXPECT_TRUE(other.GetAlwaysBracketConditions());

    // First-upper mode raises the first character of the text and a letter after an underscore,
    // but not a letter after a space: MY_FUNC gives My_Func, while LEFT OUTER JOIN gives Left
    // outer join. In " AND " the first character is the space, so the word ends up in lower case.
    const struct {
        QString text;
        TQBFormatMode mode;
        QString expected;
    } cases[] = {
        {"LEFT OUTER JOIN", qfmFirstUpper, "Left outer join"},
        {"COUNT", qfmFirstUpper, "Count"},
        {"MY_FUNC", qfmFirstUpper, "My_Func"},
        {" AND ", qfmFirstUpper, " and "},
        {"", qfmFirstUpper, ""},
        {"Order", qfmUpperCase, "ORDER"},
        {"Order", qfmLowerCase, "order"},
        {"Order", qfmAsIs, "Order"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.text, c.mode), c.expected) << c.text.toStdString();
    // A line break and the indent after it become one space, and the break at the end disappears.
    EXPECT_EQ(FlattenSQL("SELECT\r\n  A,\r\n  B\r\nFROM\r\n  T\r\n"), "SELECT A, B FROM T");
}

TEST(QBModel, ItemAndConditionTexts)
{
    TQBSelectParser parser;
    TQBTableDef* c = addTable(parser.Tables, "CUSTOMER", "C");
    TQBTableDef* spaced = addTable(parser.Tables, "MY TABLE", "");
    // A column is qualified by the alias of its table, or by the table name if the alias is empty.
    // Parts with a space are quoted but "*" is not, a quote inside a string is doubled, a
    // parameter gets a colon, and a function without arguments still gets its brackets.
    const struct {
        TQBTableDef* table;
        QString text;
        uint8_t kind;
        QString expected;
    } items[] = {
        {c, "NAME", qikColumn, "C.NAME"},
        {c, "*", qikColumn, "C.*"},
        {c, "My Col", qikColumn, "C.\"My Col\""},
        {spaced, "X", qikColumn, "\"MY TABLE\".X"},
        {c, "O'Brien", qikString, "'O''Brien'"},
        {c, "P", qikParameter, ":P"},
        {c, "12.5", qikConstant, "12.5"},
        {c, "CURRENT_DATE", qikFunction, "CURRENT_DATE()"},
    };
    for (const auto& i : items)
        EXPECT_EQ(addColumn(i.table, i.text, i.kind)->GetText(), i.expected)
            << i.text.toStdString();
    TQBFieldDef* call = addColumn(c, "COALESCE", qikFunction);
    // The argument has no table of its own, so it is qualified through the table of the column
    // that holds it: X becomes C.X.
    TQBFunctionDef* argument = call->Arguments->Add();
    argument->Text = "X";
    argument->Kind = qikColumn;
    TQBFunctionDef* zero = call->Arguments->Add();
    zero->Text = "0";
    zero->Kind = qikNumber;
    EXPECT_EQ(call->GetText(), "COALESCE(C.X, 0)");
    call->Alias = "CX";
    EXPECT_EQ(call->GetText(), "COALESCE(C.X, 0) AS CX");
    // The function format changes the function name and the keyword format changes AS. Names from
    // the database, here C.X and CX, keep their case.
    parser.ScriptFormat->SetFunctionsFormat(qfmLowerCase);
    parser.ScriptFormat->SetKeywordsFormat(qfmLowerCase);
    EXPECT_EQ(call->GetText(), "coalesce(C.X, 0) as CX");
    // The conditions below expect their keywords as stored, so both formats must be set back
    // before them.
    parser.ScriptFormat->SetFunctionsFormat(qfmAsIs);
    parser.ScriptFormat->SetKeywordsFormat(qfmAsIs);

    // The operator decides how operands are joined: IN sets brackets and commas without spaces,
    // BETWEEN puts AND between its two. A qualified left side is quoted part by part, so just My
    // Col gains quotes. CONTAINING is written with its caption but without the operand.
    const struct {
        QString left;
        QString op;
        QStringList operands;
        QString expected;
    } conditions[] = {
        {"O.TOTAL", ">", {"100"}, "O.TOTAL > 100"},
        {"A.ID", "IN", {"1", "2", "3"}, "A.ID IN (1,2,3)"},
        {"A.X", "BETWEEN", {"1", "5"}, "A.X BETWEEN 1 AND 5"},
        {"A.X", "IS NULL", {}, "A.X IS NULL"},
        {"\"My T\".My Col", "=", {"1"}, "\"My T\".\"My Col\" = 1"},
        {"A.X", "CONTAINING", {"1"}, "A.X CONTAINING"},
    };
    for (const auto& k : conditions)
        EXPECT_EQ(addCondition(parser.Where, k.left, qikColumn, k.op, k.operands)->GetText(),
                  k.expected)
            << k.left.toStdString();
}

TEST(QBModel, ConditionGroups)
{
    TQBSelectParser parser;
    // GroupKind 0 joins with AND and 1 with OR, while 4 and 2 are their negated forms. NOT takes
    // brackets once the group has two members, since without them it would apply to the first
    // condition alone.
    const struct {
        uint8_t kind;
        int members;
        bool nested;
        QString expected;
    } cases[] = {
        {0, 2, false, "A = 1 AND \r\n  B = 2\r\n"},
        {1, 2, false, "A = 1 OR \r\n  B = 2\r\n"},
        {4, 1, false, "NOT A = 1\r\n"},
        {4, 2, false, "NOT (A = 1 AND \r\n  B = 2)\r\n"},
        {2, 2, false, "NOT (A = 1 OR \r\n  B = 2)\r\n"},
        // An OR group inside an AND group is bracketed.
        {1, 2, true, "(A = 1 OR \r\n  B = 2) AND \r\n  C = 3\r\n"},
        {0, 2, true, "A = 1 AND \r\n  B = 2 AND \r\n  C = 3\r\n"},
    };
    for (const auto& c : cases) {
        // The rows share one parser, and a row that is not nested sets its kind on Where itself.
        // Without this reset, the nested rows would join their group and C = 3 with the kind of an
        // earlier row.
        parser.Where->Clear();
        parser.Where->GroupKind = 0;
        TQBCriterions* group = parser.Where;
        if (c.nested)
            group = parser.Where->Add()->SubCriteria;
        group->GroupKind = c.kind;
        addCondition(group, "A", qikColumn, "=", {"1"});
        if (c.members > 1)
            addCondition(group, "B", qikColumn, "=", {"2"});
        if (c.nested)
            addCondition(parser.Where, "C", qikColumn, "=", {"3"});
        EXPECT_EQ(parser.Where->GetText(), c.expected) << int(c.kind) << c.nested;
    }
    // Uses the conditions left by the last row of the loop, an AND group inside an AND group. A
    // row added at the end of the table changes what this and the next check see.
    EXPECT_EQ(parser.Where->GetClauseText(),
              "WHERE\r\n  A = 1 AND \r\n  B = 2 AND \r\n  C = 3\r\n");
    // With this setting each single condition gets brackets, and so does the nested group, which
    // went without them above because AND inside AND needs none.
    parser.ScriptFormat->SetAlwaysBracketConditions(true);
    EXPECT_EQ(parser.Where->GetText(), "((A = 1) AND \r\n  (B = 2)) AND \r\n  (C = 3)\r\n");
    parser.Where->Clear();
    EXPECT_EQ(parser.Where->GetClauseText(), "");
}

TEST(QBModel, ReleasedOrFreedSubqueryIsWrittenAsAbsent)
{
    TQBSelectParser parser;
    TQBTableDef* t = addTable(parser.Tables, "T", "T");
    // The column and the condition get a plain pointer through get(), while ownership stays with
    // this unique_ptr. The test can thus destroy the subquery while the model still refers to it.
    auto sub = std::make_unique<FixedTextParser>("SELECT\r\n  X\r\nFROM\r\n  S\r\n");
    TQBFieldDef* column = addColumn(t, "(sub)", qikExpression);
    column->IsSubQuery = true;
    column->SubQuery = sub.get();
    TQBCriterion* exists = parser.Where->Add();
    // EXISTS has no left side and no operator. Its text comes from the function name of the
    // operand list, followed by the subquery in brackets.
    exists->OperatorCaption.clear();
    exists->Operands->FunctionName = "EXISTS";
    exists->Operands->IsSubQuery = true;
    exists->Operands->SubQuery = sub.get();
    EXPECT_EQ(column->GetText(), "(SELECT X FROM S)");
    EXPECT_EQ(exists->GetText(), "EXISTS(SELECT X FROM S)");
    EXPECT_EQ(exists->Operands->GetSubQueryText(), "(SELECT X FROM S)");

    // The object still exists but is marked as given up. The column falls back to its own text,
    // the condition becomes empty, and GetText itself clears IsSubQuery, so reading the text
    // changes the model here.
    sub->Released = true;
    EXPECT_EQ(column->GetText(), "(sub)");
    EXPECT_FALSE(column->IsSubQuery);
    EXPECT_EQ(exists->GetText(), "");
    EXPECT_FALSE(exists->Operands->IsSubQuery);

    // A freed subquery is never read.
    column->IsSubQuery = true;
    parser.Values->IsSubQuery = true;
    parser.Values->SubQuery = sub.get();
    sub.reset();
    EXPECT_EQ(column->GetText(), "(sub)");
    EXPECT_FALSE(column->IsSubQuery);
    parser.StatementKind = qskInsert;
    // VALUES has no text to fall back on, so an absent subquery is written as NULL.
    EXPECT_EQ(parser.Values->GetClauseText(), "VALUES(\r\n  NULL)\r\n");
    EXPECT_FALSE(parser.Values->IsSubQuery);
}

// Removing a table deletes what refers to it as a whole qualifier, and nothing that only
// ends with its alias or holds it inside a string.
TEST(QBModel, RemovingATableDeletesWhatRefersToIt)
{
    // Each row names the removed alias and what must be left of one fixed model, so a new column
    // or condition in the loop has to be added to all rows.
    const struct {
        QString alias;
        bool caseSensitive;
        QStringList columnsLeft;
        QStringList orderByLeft;
        QStringList whereLeft;
        QStringList havingLeft;
    } cases[] = {
        {"C",
         false,
         {"O.TOTAL", "PO.TOTAL", "COALESCE(PO.X, 0)", "'O.K.'", "CX.ID"},
         {"NAME", "O.TOTAL"},
         {"O.TOTAL > 100", "PO.TOTAL > 1", "X.NAME = 'O.K.'", "COALESCE(PO.X, 0) = 0"},
         {}},
        {"O",
         false,
         {"C.NAME AS CNAME", "PO.TOTAL", "COALESCE(PO.X, 0)", "'O.K.'", "c.ID",
          "COALESCE(C.X, 0)", "CX.ID"},
         {"C.NAME", "NAME"},
         {"C.ID = 1", "PO.TOTAL > 1", "X.NAME = 'O.K.'", "COALESCE(PO.X, 0) = 0"},
         {"COUNT(C.ID) > 1"}},
        // With names compared case-sensitively c.ID is no column of C.
        {"C",
         true,
         {"O.TOTAL", "PO.TOTAL", "COALESCE(PO.X, 0)", "'O.K.'", "c.ID", "CX.ID"},
         {"NAME", "O.TOTAL"},
         {"O.TOTAL > 100", "PO.TOTAL > 1", "X.NAME = 'O.K.'", "COALESCE(PO.X, 0) = 0"},
         {}},
    };
    for (const auto& c : cases) {
        TQBSelectParser parser;
        parser.SetNamesCaseSensitive(c.caseSensitive);
        TQBTableDef* customer = addTable(parser.Tables, "CUSTOMER", "C");
        TQBTableDef* orders = addTable(parser.Tables, "ORDERS", "O");
        TQBTableDef* holder = addTable(parser.Tables, "", "");
        // The texts are near misses on purpose. PO.TOTAL ends in O.TOTAL, CX.ID begins with C, and
        // O.K. is a string that looks like a qualified name, so a plain substring search would
        // delete too much.
        addColumn(orders, "TOTAL");
        addColumn(holder, "PO.TOTAL", qikExpression);
        addColumn(holder, "COALESCE(PO.X, 0)", qikExpression);
        addColumn(holder, "O.K.", qikString);
        addColumn(holder, "c.ID", qikExpression);
        addColumn(holder, "COALESCE(C.X, 0)", qikExpression);
        addColumn(holder, "CX.ID", qikExpression);
        // The sort entry NAME survives the removal of this column, because it has no qualifier and
        // does not match the alias CNAME. The entry C.NAME goes.
        addColumn(customer, "NAME")->Alias = "CNAME";
        for (const char* entry : {"C.NAME", "NAME", "O.TOTAL"})
            parser.OrderBy->Add(QString::fromLatin1(entry));
        addCondition(parser.Where, "C.ID", qikColumn, "=", {"1"});
        addCondition(parser.Where, "O.TOTAL", qikColumn, ">", {"100"});
        addCondition(parser.Where, "PO.TOTAL", qikColumn, ">", {"1"});
        addCondition(parser.Where, "X.NAME", qikColumn, "=", {"O.K."}, qikString);
        addCondition(parser.Where, "COALESCE(PO.X, 0)", qikExpression, "=", {"0"});
        addCondition(parser.Having, "COUNT(C.ID)", qikExpression, ">", {"1"});
        TQBJoinDef* join = parser.Joins->Add();
        join->LeftAlias = "C";
        join->RightAlias = "O";
        TQBTableDef* removed = c.alias == "C" ? customer : orders;
        // The joins of a table are deleted before the table itself, the same order as in the
        // random test. The alias passed here is the one the joins store.
        parser.Joins->DeleteJoinsOfTable(c.alias);
        parser.Tables->Delete(removed->Index());

        // Gathers the columns of the remaining tables in table order, since removing one table
        // also deletes columns from the others. The numbers must close up after those deletions as
        // well, which is checked at the end.
        QStringList columns;
        for (int t = 0; t < parser.Tables->Count(); ++t)
            columns << columnTexts(parser.Tables->Items(t));
        EXPECT_EQ(columns, c.columnsLeft) << c.alias.toStdString() << c.caseSensitive;
        EXPECT_EQ(*parser.OrderBy, c.orderByLeft) << c.alias.toStdString() << c.caseSensitive;
        EXPECT_EQ(whereTexts(parser.Where), c.whereLeft) << c.alias.toStdString();
        EXPECT_EQ(whereTexts(parser.Having), c.havingLeft) << c.alias.toStdString();
        EXPECT_EQ(parser.Joins->Count(), 0);
        EXPECT_TRUE(numbersArePermutation(parser.Tables));
    }
}

// Deleting a column removes the first ORDER BY entry that matches its alias, compared here without
// regard to case. "tot" goes, and the later "TOT" stays, so one deletion takes one entry.
TEST(QBModel, RemovingAColumnDeletesItsOrderByEntry)
{
    TQBSelectParser parser;
    TQBTableDef* t = addTable(parser.Tables, "T", "T");
    addColumn(t, "A")->Alias = "TOT";
    addColumn(t, "B");
    parser.OrderBy->Add("X");
    parser.OrderBy->Add("tot");
    parser.OrderBy->Add("TOT");
    t->Fields->Delete(0);
    EXPECT_EQ(*parser.OrderBy, QStringList({"X", "TOT"}));
    EXPECT_EQ(t->Fields->Items(0)->Number, 0);
}

TEST(QBModel, WholeQualifierMatch)
{
    // The key must be a complete name directly before the dot. In O_1.X and A$O.X it is part of a
    // longer name, and text inside string literals or a longer quoted name is skipped. A doubled
    // quote does not end a literal: after 'It''s O.K.' the scan goes on and finds O.X. A quoted
    // alias is passed with its quotes.
    const struct {
        QString text;
        QString key;
        bool expected;
    } cases[] = {
        {"O.TOTAL", "O", true},         {"PO.TOTAL", "O", false},
        {"COALESCE(O.X, 0)", "O", true}, {"COALESCE(PO.X, 0)", "O", false},
        {"'O.K.'", "O", false},         {"A = 'It''s O.K.' OR O.X = 1", "O", true},
        {"\"PO\".X", "O", false},       {"\"My O\".X", "O", false},
        {"\"My O\".X", "\"My O\"", true}, {"o.x", "O", true},
        {"A$O.X", "O", false},          {"O_1.X", "O", false},
        {"1+O.X", "O", true},           {"", "O", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsQualifier(c.text, c.key, false), c.expected) << c.text.toStdString();
    EXPECT_FALSE(ContainsQualifier("o.x", "O", true));
}

TEST(QBModel, OperandListAndCaseGroups)
{
    TQBSelectParser parser;
    TQBTableDef* t = addTable(parser.Tables, "T", "T");
    TQBFieldDef* column = addColumn(t, "", qikExpression);
    column->IsCase = true;
    column->Alias = "SIZE_CLASS";
    // Conditions and results belong together by index, so one must be added to each list in the
    // same order. A condition group without members stands for ELSE.
    TQBCriterions* when = column->CaseConditions->Add();
    addCondition(when, "T.QTY", qikColumn, ">", {"10"});
    TQBFunctionDef* big = column->CaseResults->Add();
    big->Text = "big";
    big->Kind = qikString;
    column->CaseConditions->Add(); // ELSE
    TQBFunctionDef* small = column->CaseResults->Add();
    small->Text = "small";
    small->Kind = qikString;
    EXPECT_EQ(column->GetText(), "CASE \r\n"
                                 "    WHEN T.QTY > 10\r\n"
                                 "      THEN 'big'\r\n"
                                 "    ELSE  'small'\r\n"
                                 "  END AS SIZE_CLASS");
    // GROUP BY takes the expression: an alias there is no SQL the server reads.
    EXPECT_EQ(column->ExpressionText(), "CASE WHEN T.QTY > 10 THEN 'big' ELSE 'small' END");

    TQBSelectParser copyParser;
    TQBTableDef* copyTable = addTable(copyParser.Tables, "T", "T");
    TQBFieldDef* copy = copyTable->Fields->Add();
    // The copy is in another parser, and its condition groups must point to that one. If they kept
    // the old pointer, they would depend on a parser that may be gone before the copy.
    copy->Assign(*column);
    EXPECT_EQ(copy->GetText(), column->GetText());
    EXPECT_EQ(copy->CaseConditions->Items(0)->Parser, &copyParser);
}

} // namespace

namespace {

// A subquery whose text cannot be written.
class FailingParser : public TQBSelectParser {
public:
    // Stands for a model that is complete but has no valid SQL form, so any code that asks for its
    // text must be ready for an exception.
    QString GetSQL() override
    {
        throw Exception(QStringLiteral("Cannot build right JOIN expression for this query"));
    }
};

TEST(QBModel, RemovingATableSurvivesASubqueryThatCannotBeWritten)
{
    TQBSelectParser parser;
    // Declared after the parser and therefore destroyed before it, so the column and the condition
    // still refer to this object when it goes away.
    FailingParser sub;
    addTable(parser.Tables, "A", "A");
    TQBTableDef* b = addTable(parser.Tables, "B", "B");
    TQBFieldDef* column = addColumn(b, "(sub)", qikExpression);
    column->IsSubQuery = true;
    column->SubQuery = &sub;
    addColumn(b, "X");
    TQBCriterion* condition = parser.Where->Add();
    condition->LeftOperand->Text = "B.X";
    condition->LeftOperand->Kind = qikColumn;
    condition->OperatorCaption = "IN";
    condition->Operands->IsSubQuery = true;
    condition->Operands->SubQuery = &sub;
    // Looking for references to A can ask for the text of the subquery, which throws. The removal
    // has to finish all the same and keep both users of it, since neither names A in its own text;
    // an exception that got out would fail the test.
    parser.Tables->Delete(0);
    EXPECT_EQ(b->Fields->Count(), 2);
    EXPECT_EQ(parser.Where->Count(), 1);
}

} // namespace
