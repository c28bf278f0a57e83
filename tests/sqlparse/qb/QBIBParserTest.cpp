/*
 * Checks the InterBase and Firebird dialect of the query builder without a server. The scanner
 * tests turn text into tokens and quoted names, while the parser tests fill a model by hand and
 * compare the SQL it writes. The scanner's Dialect setting drives much of this: it decides whether
 * double quotes mark a name or a string, and the parser's answer on case-sensitive names follows
 * it. Expected SQL is compared to the character, line ends included.
 */
#include "sqlparse/qb/QBIBParser.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Writes each token as its text, a slash and one letter per kind bit. Kinds can combine, as in
// SINGULAR/KF, and a token with none of these bits, such as a comma, ends in a bare slash. The
// offsets are reset because callers reuse one scanner for several texts.
QString dump(TQBIBScanner& scanner, const QString& text)
{
    scanner.LineOffset = 0;
    scanner.ColumnOffset = 0;
    scanner.SetText(text);
    QStringList tokens;
    // SetText already leaves the scanner on the first token, so the token is recorded before
    // moving on.
    while (!(scanner.Kind & qtkEnd)) {
        QString kind;
        if (scanner.Kind & qtkIdentifier)
            kind += "I";
        if (scanner.Kind & qtkString)
            kind += "S";
        if (scanner.Kind & qtkKeyword)
            kind += "K";
        if (scanner.Kind & qtkFunction)
            kind += "F";
        if (scanner.Kind & qtkBoolean)
            kind += "B";
        tokens << scanner.Token + u'/' + kind;
        // The text handed back here is not used; the next round reads the scanner's own Token.
        QString next;
        scanner.NextToken(next);
    }
    return tokens.join(u' ');
}

TEST(QBIBDialect, ScannerByDialect)
{
    TQBIBScanner scanner;
    // Unquoted names are folded to upper case, quoted names lose their quotes but keep their case,
    // and keywords keep the spelling of the text.
    EXPECT_EQ(dump(scanner, "select \"Name\", a$b, 'x' from emp"),
              "select/K Name/I ,/ A$B/I ,/ x/S from/K EMP/I");
    EXPECT_EQ(dump(scanner, "SELECT CAST(X AS INTEGER), TRUE, SINGULAR"),
              "SELECT/K CAST/F (/ X/I AS/K INTEGER/K )/ ,/ TRUE/B ,/ SINGULAR/KF");
    // A quoted name with a dot in it keeps its quotes, which tells it apart from a qualified name.
    EXPECT_EQ(dump(scanner, "\"a.b\""), "\"a.b\"/I");
    // The same text as above now yields a string for "Name", because dialect 1 has no quoted
    // names.
    scanner.Dialect = qibDialect1;
    EXPECT_EQ(dump(scanner, "select \"Name\" from emp"), "select/K Name/S from/K EMP/I");
}

TEST(QBIBDialect, QuotingByDialect)
{
    TQBIBScanner scanner;
    // Quotes are needed for lower case, reserved words, a leading digit or underscore, and
    // characters such as a dash or blank. Text already in quotes needs none, yet its written form
    // can differ: "X" is reduced to X, while "x" keeps its quotes because a bare x would be folded
    // to X.
    const struct {
        QString text;
        bool needs;
        QString part;
    } dialect3[] = {
        {"NAME", false, "NAME"},        {"Name", true, "\"Name\""},
        {"A$B", false, "A$B"},          {"select", true, "\"select\""},
        {"CAST", true, "\"CAST\""},     {"\"x\"", false, "\"x\""},
        {"\"X\"", false, "X"},
        {"1A", true, "\"1A\""},         {"A-B", true, "\"A-B\""},
        {"MY COL", true, "\"MY COL\""}, {"_X", true, "\"_X\""},
    };
    for (const auto& c : dialect3) {
        EXPECT_EQ(scanner.NeedsQuotes(c.text), c.needs) << c.text.toStdString();
        EXPECT_EQ(scanner.QuotedNamePart(c.text), c.part) << c.text.toStdString();
    }
    // The name is split at the dot and each part judged alone, so T stays bare.
    EXPECT_EQ(scanner.QuotedQualifiedName("T.My Col"), "T.\"My Col\"");
    EXPECT_EQ(scanner.UnquotedIdentifier("\"Name\""), "Name");
    EXPECT_EQ(scanner.UnquotedIdentifier("name"), "NAME");
    EXPECT_TRUE(scanner.GetQuoteIdentifiers());

    scanner.Dialect = qibDialect1;
    EXPECT_FALSE(scanner.GetQuoteIdentifiers());
    // With quoting unavailable the name is made legal instead: folded to upper case, with the
    // blank turned into an underscore.
    EXPECT_EQ(scanner.QuotedNamePart("my col"), "MY_COL");
    EXPECT_EQ(scanner.QuotedQualifiedName("t.my col"), "T.MY_COL");
}

TEST(QBIBDialect, ParserAnswers)
{
    TQBIBSelectParser parser;
    EXPECT_TRUE(parser.GetNamesCaseSensitive());
    parser.IBScanner()->Dialect = qibDialect1;
    EXPECT_FALSE(parser.GetNamesCaseSensitive());
    EXPECT_FALSE(parser.GetEmptyArgumentBrackets());
    EXPECT_FALSE(parser.GetEmptyProcedureBrackets());
    for (const char* caption : {"CONTAINING", "STARTING WITH", "NOT STARTING WITH", "IS NULL"})
        EXPECT_NE(parser.Operators->FindOperatorByCaption(QString::fromLatin1(caption)), nullptr)
            << caption;
    bool partial = false;
    // "STARTING" is only the beginning of an operator, so the operator is found and the flag set.
    // The flag is still true when the next call begins, which shows that a full match clears it.
    EXPECT_EQ(parser.Operators->MatchOperator("STARTING", &partial)->Caption, "STARTING WITH");
    EXPECT_TRUE(partial);
    EXPECT_EQ(parser.Operators->MatchOperator("NOT STARTING WITH", &partial)->Caption,
              "NOT STARTING WITH");
    EXPECT_FALSE(partial);
}

// The alias equals the name, so the fields of table T are written as T.A in the expected texts.
TQBTableDef* addTable(TQBSelectParser& parser, const QString& name)
{
    TQBTableDef* table = parser.Tables->Add();
    table->Name = name;
    table->Alias = name;
    return table;
}

TEST(QBIBDialect, FirstSkipRowsAndPlan)
{
    // Zero means that a number is not set and its keyword is left out. The server kind decides
    // which row limit is written: the Firebird rows get FIRST and SKIP but lose ROWS, the
    // InterBase rows the reverse, and qssDontCare allows both. A limit the server does not know is
    // dropped without an error.
    const struct {
        uint8_t server;
        int first;
        int skip;
        bool distinct;
        int rows;
        int to;
        int by;
        bool percent;
        bool ties;
        QString plan;
        QString text;
    } cases[] = {
        {qssDontCare, 10, 20, true, 0, 0, 0, false, false, "",
         "SELECT FIRST 10 SKIP 20 DISTINCT \r\n  T.A\r\nFROM\r\n  T\r\n"},
        {qssFireBird, 0, 5, false, 0, 0, 0, false, false, "",
         "SELECT SKIP 5 \r\n  T.A\r\nFROM\r\n  T\r\n"},
        {qssInterBase, 10, 0, false, 0, 0, 0, false, false, "",
         "SELECT \r\n  T.A\r\nFROM\r\n  T\r\n"},
        {qssDontCare, 0, 0, false, 1, 10, 0, false, false, "",
         "SELECT \r\n  T.A\r\nFROM\r\n  T\r\nROWS 1 TO 10"},
        {qssInterBase, 0, 0, false, 5, 0, 2, true, true, "",
         "SELECT \r\n  T.A\r\nFROM\r\n  T\r\nROWS 5 BY 2 PERCENT WITH TIES"},
        {qssFireBird, 0, 0, false, 1, 10, 0, false, false, "",
         "SELECT \r\n  T.A\r\nFROM\r\n  T\r\n"},
        {qssDontCare, 0, 0, false, 0, 0, 0, false, false, "NATURAL",
         "SELECT \r\n  T.A\r\nFROM\r\n  T\r\nPLAN\r\n  (T NATURAL)\r\nORDER BY\r\n  T.A\r\n"},
    };
    for (const auto& c : cases) {
        // A new parser for each row keeps options and tables of one case out of the next.
        TQBIBSelectParser parser;
        TQBTableDef* t = addTable(parser, "T");
        TQBFieldDef* a = t->Fields->Add();
        a->Text = "A";
        a->Kind = qikColumn;
        parser.SQLServer = c.server;
        parser.FBOptions.First = c.first;
        parser.FBOptions.Skip = c.skip;
        parser.Distinct = c.distinct;
        parser.IBOptions.Rows = c.rows;
        parser.IBOptions.To = c.to;
        parser.IBOptions.By = c.by;
        parser.IBOptions.Percent = c.percent;
        parser.IBOptions.WithTies = c.ties;
        // The sort order is added only here, to pin the place of the plan: after the tables and
        // before ORDER BY.
        if (!c.plan.isEmpty()) {
            parser.IBOptions.PlanTable = "T";
            parser.IBOptions.PlanMethod = c.plan;
            parser.OrderBy->Add("T.A");
        }
        EXPECT_EQ(parser.GetSQL(), c.text) << c.text.toStdString();
    }
    TQBIBSelectParser parser;
    parser.StatementKind = qskDelete;
    addTable(parser, "T");
    parser.IBOptions.Rows = 3;
    EXPECT_EQ(parser.GetSQL(), "DELETE\r\nFROM\r\n  T\r\nROWS 3");
    // Only the keywords change case; the table name stays as entered. The text is built anew from
    // the same model on each call.
    parser.ScriptFormat->SetKeywordsFormat(qfmLowerCase);
    EXPECT_EQ(parser.GetSQL(), "delete\r\nfrom\r\n  T\r\nrows 3");
    parser.IBOptions.Clear();
    parser.FBOptions.Clear();
    EXPECT_EQ(parser.IBOptions.Rows + parser.FBOptions.First, 0);
}

// Procedure arguments: the dialect writes dates the server reads in every locale; the base
// dialect uses the user's formats.
TEST(QBIBDialect, DatesWhateverTheLocale)
{
    // The default locale belongs to the whole process and is put back further down. Use only
    // EXPECT checks in between: a failing ASSERT would leave the test at once, with German still
    // set for the tests that follow.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The type decides the form, not the value alone: the string 2026-01-02 10:00:00 is cut to its
    // date under type 9, to its time under type 10, and kept whole under type 11. Real date values
    // are written month first with slashes, where the German format has the day first.
    const struct {
        uint8_t type;
        QVariant value;
        QString text;
    } cases[] = {
        {9, QDate(2026, 12, 24), "'12/24/2026'"},
        {10, QTime(10, 30, 5), "'10:30:05'"},
        {11, QDateTime(QDate(2026, 1, 2), QTime(7, 8, 9)), "'01/02/2026 07:08:09'"},
        {36, QDateTime(QDate(2026, 1, 2), QTime(7, 8, 9)), "'01/02/2026 07:08:09'"},
        {11, QString("2026-01-02 10:00:00"), "'2026-01-02 10:00:00'"},
        {9, QString("2026-01-02 10:00:00"), "'2026-01-02'"},
        {10, QString("2026-01-02 10:00:00"), "'10:00:00'"},
        {3, 7, "7"},
        {5, true, "TRUE"},
    };
    for (const auto& c : cases) {
        TQBIBSelectParser parser;
        TQBTableDef* p = addTable(parser, "P");
        p->TableKind = 1;
        TQBFieldDef* argument = p->Fields->Add();
        argument->Text = "D";
        argument->ParamType = qptInput;
        argument->DataType = c.type;
        argument->Value = c.value;
        EXPECT_EQ(p->GetText(), "P(" + c.text + ")") << int(c.type);
    }
    TQBSelectParser base;
    TQBTableDef* p = base.Tables->Add();
    p->Name = "P";
    p->TableKind = 1;
    TQBFieldDef* argument = p->Fields->Add();
    argument->ParamType = qptInput;
    argument->DataType = 9;
    argument->Value = QDate(2026, 12, 24);
    // The expected text comes from the locale itself, so no particular short format is assumed. It
    // must be built before the saved locale is put back.
    EXPECT_EQ(p->GetText(), "P('" + QLocale().toString(QDate(2026, 12, 24), QLocale::ShortFormat) + "')");
    QLocale::setDefault(saved);

    // No brackets for a procedure without values or a call without arguments.
    TQBIBSelectParser parser;
    TQBTableDef* bare = addTable(parser, "NO_ARGS");
    bare->TableKind = 1;
    EXPECT_EQ(bare->GetText(), "NO_ARGS");
    TQBFieldDef* call = addTable(parser, "T")->Fields->Add();
    call->Text = "CURRENT_DATE";
    call->Kind = qikFunction;
    EXPECT_EQ(call->GetText(), "CURRENT_DATE");
}

TEST(QBIBDialect, ContainingAndStartingWithConditions)
{
    // One parser serves both rows. Its condition list grows, but the text is asked of the single
    // new criterion, so earlier ones do not show up.
    TQBIBSelectParser parser;
    const struct {
        QString op;
        QString text;
    } cases[] = {
        {"CONTAINING", "A.X CONTAINING 'x'"},
        {"NOT STARTING WITH", "A.X NOT STARTING WITH 'x'"},
    };
    for (const auto& c : cases) {
        TQBCriterion* criterion = parser.Where->Add();
        criterion->LeftOperand->Text = "A.X";
        criterion->LeftOperand->Kind = qikColumn;
        criterion->OperatorCaption = c.op;
        TQBFunctionDef* operand = criterion->Operands->Add();
        operand->Text = "x";
        operand->Kind = qikString;
        EXPECT_EQ(criterion->GetText(), c.text);
    }
}

} // namespace
