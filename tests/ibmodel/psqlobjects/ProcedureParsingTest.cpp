// Edited procedure sources checked without the server: the collections follow the
// declarations, the texts are rewritten, and faults are placed where the server
// places them.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedureParsing.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// No connection is made. The server identity and the support flags that would otherwise describe a
// live server are set by hand, so the parser can be tested offline against Firebird 3 rules.
std::unique_ptr<TIFDatabase> Firebird3()
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetIsParamCollationSupported(true);
    db->SetIsParamOfColumnSupported(true);
    db->SetIsArgOfColumnSupported(true);
    db->SetIsParamDefaultSupported(true);
    return db;
}

QStringList Names(TIFParameters* list)
{
    QStringList names;
    for (int32_t i = 0; i < list->Count(); ++i)
        names.append(QString::fromUtf8(list->GetItem(i)->GetName()));
    return names;
}

// The database member must stay ahead of procedures, whose initializer takes db.get(). The other
// members are the texts and results that one parse reads and rewrites.
struct Edited {
    std::unique_ptr<TIFDatabase> db = Firebird3();
    TIFProcedures procedures{db.get()};
    TIFProcedure* p = nullptr;
    QStringList header, declarations, body;
    TPrecompilerError error;
    QString definition, name = "P";

    Edited()
    {
        p = procedures.Add();
        p->SetName("P");
    }
    // The flag false asks for a procedure, and the function test passes true. Repeated calls work
    // on the same three collections, so a second Parse shows how existing parameters are matched
    // to edited text.
    bool Parse()
    {
        return ParseProcedureSource(db.get(), false, header, error, definition, name,
                                    p->GetVariables(), p->GetOutputParameters(),
                                    p->GetInputParameters(), body, declarations);
    }
};

} // namespace

TEST(ProcedureParsing, CollectionsFollowTheDeclarationOrder)
{
    Edited e;
    e.header = {"(A INTEGER, B VARCHAR(5))", "RETURNS (R INTEGER)"};
    e.declarations = {"AS", "DECLARE VARIABLE X INTEGER;"};
    e.body = {"BEGIN", "  R = A;", "  SUSPEND;", "END"};
    ASSERT_TRUE(e.Parse()) << e.error.ErrorText.toStdString();
    EXPECT_EQ(Names(e.p->GetInputParameters()), QStringList({"A", "B"}));
    EXPECT_EQ(Names(e.p->GetOutputParameters()), QStringList({"R"}));
    EXPECT_EQ(Names(e.p->GetVariables()), QStringList({"X"}));
    // The address is kept to prove later that the same object survives the second parse.
    TIFParameter* a = e.p->GetInputParameters()->GetItem(0);
    // Clearing the marks left by the first parse makes the IsModified() check below answer for the
    // second parse alone.
    e.p->ClearModifications(false);

    // A new input before the existing one, B no longer declared.
    e.header = {"(N BIGINT, A INTEGER)", "RETURNS (R INTEGER)"};
    ASSERT_TRUE(e.Parse()) << e.error.ErrorText.toStdString();
    // The list [A, B] has become [N, A]: N was inserted in front, A moved from index 0 to 1 and B
    // was removed.
    EXPECT_EQ(Names(e.p->GetInputParameters()), QStringList({"N", "A"}));
    EXPECT_EQ(e.p->GetInputParameters()->GetItem(1), a); // kept, moved
    EXPECT_EQ(e.p->GetInputParameters()->GetItem(0)->GetDataType()->DataType(), ibftInt64);
    EXPECT_TRUE(e.p->IsModified());
    // The header is rewritten in place with one parameter per line. The "|" marks the line breaks,
    // so the two typed lines have become five.
    EXPECT_EQ(e.header.join("|").toStdString(), "(|  N BIGINT,|  A INTEGER)|RETURNS(|  R INTEGER)");
    EXPECT_EQ(e.declarations, QStringList({"AS", "DECLARE VARIABLE X INTEGER;"}));
    EXPECT_EQ(e.body.first(), "BEGIN");
    // The definition, unlike the header, keeps the parameter list on one line as it was typed.
    EXPECT_TRUE(e.definition.startsWith("CREATE PROCEDURE P(N BIGINT, A INTEGER)"));
    // The header now written from the collections gives the same procedure.
    e.p->SetText(TIFExecutiveMetaItem::tiHeader, e.header);
    e.p->SetText(TIFExecutiveMetaItem::tiDeclare, e.declarations);
    e.p->SetText(TIFExecutiveMetaItem::tiBody, e.body);
    // Without this option the script would begin with a SET TERM line and not with CREATE
    // PROCEDURE.
    e.db->SetDefinitionOptions(e.db->DefinitionOptions() | odoDisableSetTerm);
    QString text;
    e.p->GetCreateSQL(text);
    EXPECT_TRUE(text.startsWith("CREATE PROCEDURE P(\r\n  N BIGINT,\r\n  A INTEGER)\r\nRETURNS(")) << text.toStdString();
}

TEST(ProcedureParsing, AFaultChangesNothingButTheError)
{
    Edited e;
    e.header = {"(A INTEGER)"};
    e.declarations = {"AS"};
    // EXIT lacks its semicolon. The fault lies in the body, after a header that is correct by
    // itself.
    e.body = {"BEGIN", "  EXIT", "END"};
    // Parse may rewrite the header, so a copy is needed for comparison.
    const QStringList header = e.header;
    EXPECT_FALSE(e.Parse());
    EXPECT_FALSE(e.error.ErrorText.isEmpty());
    EXPECT_EQ(e.header, header);
    // Although A was declared correctly, it must not reach the collection when a later part fails.
    EXPECT_EQ(e.p->GetInputParameters()->Count(), 0);
    EXPECT_TRUE(e.definition.isEmpty());
    // No database: nothing is checked.
    EXPECT_FALSE(ParseProcedureSource(nullptr, false, e.header, e.error, e.definition, e.name,
                                      nullptr, nullptr, nullptr, e.body, e.declarations));
}

TEST(ProcedureParsing, BodyVariablesOfAModuleText)
{
    std::unique_ptr<TIFDatabase> db = Firebird3();
    // The template argument decides the class of the items that the parser adds to this list.
    std::unique_ptr<TIFParameters> variables(TIFParameters::Create<TIFContextVariable>(db.get()));
    TPrecompilerError error;
    bool suspend = false;
    ASSERT_TRUE(ParseBodyVariables(variables.get(),
                                   "EXECUTE BLOCK RETURNS (R INTEGER) AS\nDECLARE X INTEGER = 1;\n"
                                   "DECLARE C CURSOR FOR (SELECT 1 FROM RDB$DATABASE);\n"
                                   "BEGIN R = X; SUSPEND; END",
                                   error, suspend))
        << error.ErrorText.toStdString();
    EXPECT_TRUE(suspend);
    // The output parameter R is not among the variables, but the cursor C is listed like one.
    EXPECT_EQ(Names(variables.get()), QStringList({"X", "C"}));
    EXPECT_TRUE(variables->GetItem(1)->IsCursor());
    // A missing list gives false.
    EXPECT_FALSE(ParseBodyVariables(nullptr, "x", error, suspend));
}

TEST(ProcedureParsing, FaultPositionsMatchTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb server;
    ASSERT_TRUE(server.create(env.remote(env.newDatabasePath("procparse"))));
    static const QRegularExpression serverPos(QStringLiteral("line (\\d+), column (\\d+)"));
    struct {
        // The faults are, in order: no semicolon after SUSPEND, none after the EXIT under IF, a
        // trailing comma in the parameter list, and the undeclared name Y.
        QStringList header, declarations, body;
    } cases[] = {
        {{"(A INTEGER)", "RETURNS (R INTEGER)"}, {"AS", "DECLARE VARIABLE X INTEGER;"},
         {"BEGIN", "  R = A;", "  SUSPEND", "END"}},
        {{"(A INTEGER)"}, {"AS"}, {"BEGIN", "  IF (A = 1) THEN", "    EXIT", "END"}},
        {{"(A INTEGER,)"}, {"AS"}, {"BEGIN", "  EXIT;", "END"}},
        {{"(A INTEGER)", "RETURNS (R INTEGER)"}, {"AS"}, {"BEGIN", "  R = Y;", "  SUSPEND;", "END"}},
    };
    int compared = 0;
    for (auto& c : cases) {
        Edited e;
        e.header = c.header;
        e.declarations = c.declarations;
        e.body = c.body;
        ASSERT_FALSE(e.Parse()) << c.body.join("\n").toStdString();
        // The statement is joined from the untouched case data, in the order header, declarations,
        // body, so that the server counts lines and columns over the same source.
        const QString text = "CREATE PROCEDURE P" + LinesText(c.header) + LinesText(c.declarations) +
                             LinesText(c.body);
        ASSERT_FALSE(server.exec(text)) << text.toStdString();
        const QRegularExpressionMatch m = serverPos.match(server.error());
        // Some server messages may carry no position, and such a case is skipped. The count at the
        // end demands at least three comparisons out of four, so the test cannot pass by skipping
        // everything.
        if (!m.hasMatch())
            continue;
        ++compared;
        EXPECT_EQ(e.error.Line, m.captured(1).toInt()) << text.toStdString() << server.error().toStdString();
        // The parser counts columns from zero and the server from one, so column 4 here has to
        // match column 5 there.
        EXPECT_EQ(e.error.Column + 1, m.captured(2).toInt()) << text.toStdString() << server.error().toStdString();
    }
    EXPECT_GE(compared, 3);
    server.drop();
}

TEST(ProcedureParsing, AFunctionKeepsItsSingleResult)
{
    std::unique_ptr<TIFDatabase> db = Firebird3();
    TIFFunctions functions(db.get());
    TIFFunction* f = functions.Add();
    f->SetName("F");
    QStringList header{"(X INTEGER)", "RETURNS VARCHAR(5)"}, declarations{"AS"},
        body{"BEGIN", "  RETURN 'a';", "END"};
    TPrecompilerError error;
    QString definition, name = "F";
    ASSERT_TRUE(ParseProcedureSource(db.get(), true, header, error, definition, name,
                                     f->GetVariables(), f->GetOutputParameters(),
                                     f->GetInputParameters(), body, declarations))
        << error.ErrorText.toStdString();
    EXPECT_TRUE(definition.startsWith("CREATE FUNCTION F(X INTEGER)"));
    EXPECT_EQ(Names(f->GetInputParameters()), QStringList({"X"}));
    // The result of a function has no name in the source, yet it is held as the only item of the
    // output collection.
    ASSERT_EQ(f->GetOutputParameters()->Count(), 1);
    EXPECT_EQ(f->GetOutputParameters()->GetItem(0)->GetDataType()->DataType(), ibftVarchar);
    // The parameters are split over lines as for a procedure, but the result type stays on the
    // RETURNS line without parentheses.
    EXPECT_EQ(header.join("|").toStdString(), "(|  X INTEGER)|RETURNS VARCHAR(5)");
}
