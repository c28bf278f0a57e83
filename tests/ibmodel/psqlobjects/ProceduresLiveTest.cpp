// Procedures and functions against the live server: read, written, run in a fresh
// database, read and written again; created, altered, emptied, dropped; deactivated
// and activated.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Both databases get these objects, because the routines need them to compile. EMP is never
// filled, so P_SEL has no rows to return and P_EXE updates none.
const char* const Schema[] = {
    "create domain D_MONEY numeric(12,2) default 0",
    "create table EMP (ID integer not null, NAME varchar(40) collate UNICODE_CI, SALARY D_MONEY)",
};

// The order counts: P_USER calls P_EXE and must follow it, and a comment can be set only on an
// object that already exists. The parameter kinds in P_SEL are mixed on purpose, since the round
// trip compares their texts.
const char* const Routines[] = {
    "create procedure P_SEL (A integer, C type of D_MONEY, D type of column EMP.NAME, E D_MONEY,\n"
    "  F timestamp, G boolean, H blob sub_type text, I decimal(18,4), J double precision,\n"
    "  K bigint not null, N varchar(10) character set win1251 collate pxw_cyrl,\n"
    "  L char(3) = 'it''s', M smallint = 7)\n"
    "returns (R_ID integer, R_NAME varchar(40), R_DATE date, R_TIME time, R_FLOAT float)\n"
    "as\n"
    "declare variable X integer = 0;\n"
    "declare variable Y type of column EMP.NAME;\n"
    "declare C1 cursor for (select ID from EMP);\n"
    "begin\n"
    "  for select ID, NAME from EMP into :R_ID, :R_NAME do\n"
    "  begin\n"
    "    X = X + 1;\n"
    "    suspend;\n"
    "  end\n"
    "end",
    "create procedure P_EXE (X integer) as begin update EMP set SALARY = SALARY + :X; end",
    "create procedure P_NONE as begin exit; end",
    "create procedure P_USER as begin execute procedure P_EXE(1); end",
    "create function F_DOUBLE (X integer, Y type of column EMP.ID = 1) returns D_MONEY as\n"
    "begin return X * 2 * Y; end",
    "create function F_TXT returns varchar(5) as begin return 'a'; end",
    "comment on procedure P_SEL is 'selects\nlines'",
    "comment on procedure parameter P_SEL.A is 'the A'",
    "comment on procedure parameter P_SEL.R_ID is 'the id'",
    "comment on function F_TXT is 'text'",
};

// Both lists are built on the database pointer, so db is declared first and is destroyed last.
struct Model {
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    std::unique_ptr<TIFProcedures> procedures;
    std::unique_ptr<TIFFunctions> functions;

    // A failed connection ends only this function and leaves both lists null, so a test must check
    // HasFatalFailure() before it uses them.
    void Open(const QString& path)
    {
        const FbTestEnv& env = FbTestEnv::get();
        db->SetAlias("Procs");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        procedures = std::make_unique<TIFProcedures>(db.get());
        functions = std::make_unique<TIFFunctions>(db.get());
        // This is the full load, with sources and parameters. The names-only load is tested on a
        // separate list.
        procedures->Refresh();
        functions->Refresh();
    }
    ~Model()
    {
        // The lists are released while the connection is still open.
        procedures.reset();
        functions.reset();
        if (db->GetConnected())
            db->Disconnect();
    }
    // The definition scripts with comments, every routine in name order.
    QStringList Scripts()
    {
        QStringList texts;
        // The option is added to the database object and stays on after the call, so definition
        // texts taken later from this model are written under it too.
        db->SetDefinitionOptions(db->DefinitionOptions() | odoShowDescriptions);
        // Procedures come before functions, so with the names sorted the indexes are P_EXE 0,
        // P_NONE 1, P_SEL 2, P_USER 3, and then the functions.
        for (TIFProceduresBase* list :
             std::initializer_list<TIFProceduresBase*>{procedures.get(), functions.get()})
            for (int32_t i = 0; i < list->Count(); ++i) {
                QString text;
                list->IFItem(i)->GetDefinitionText(text);
                texts.append(text);
            }
        return texts;
    }
};

// Runs what a script produced: the compile and description statements.
void RunSequence(IscTestDb& server, TIFCompileSequence* sequence)
{
    // The assertion stops at the first statement that fails and leaves only this function. A test
    // that goes on to rely on the result has to check HasFatalFailure() itself.
    for (int64_t i = 0; i < sequence->Count(); ++i) {
        QString sql = sequence->GetStatement(i)->GetSQLText().trimmed();
        // The semicolon ends a statement in a script and is not part of what is sent to the
        // server, so "END;" goes out as "END". At most one is removed.
        if (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        ASSERT_TRUE(server.exec(sql)) << sql.toStdString() << "\n" << server.error().toStdString();
    }
}

// SetUp creates the schema but no routines. Tests that need them call Fill, while the others start
// with empty lists.
struct ProceduresLive : ::testing::Test {
    IscTestDb first, second;
    QString firstPath, secondPath;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        firstPath = env.newDatabasePath("procs1");
        secondPath = env.newDatabasePath("procs2");
        ASSERT_TRUE(first.create(env.remote(firstPath))) << first.error().toStdString();
        ASSERT_TRUE(second.create(env.remote(secondPath))) << second.error().toStdString();
        for (const char* sql : Schema) {
            ASSERT_TRUE(first.exec(sql)) << first.error().toStdString();
            ASSERT_TRUE(second.exec(sql)) << second.error().toStdString();
        }
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, so each database is dropped only if it was
        // opened.
        if (first.handle())
            first.drop();
        if (second.handle())
            second.drop();
    }
    // A failure here ends only Fill. The test notices it at its next HasFatalFailure() check,
    // which covers everything since the test began.
    void Fill()
    {
        for (const char* sql : Routines)
            ASSERT_TRUE(first.exec(sql)) << sql << "\n" << first.error().toStdString();
    }
    // Returns the first column of a result that has exactly one row. No row and several rows both
    // give an empty string, so an expected value of "" says little by itself, but a query that
    // fails is reported separately.
    QString One(IscTestDb& server, const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(server.query(sql, &rows)) << server.error().toStdString();
        return rows.size() == 1 ? rows[0][0] : QString();
    }
};

} // namespace

TEST_F(ProceduresLive, ReadWriteRunReadWriteGivesEqualTexts)
{
    Fill();
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(m.procedures->Count(), 4);
    ASSERT_EQ(m.functions->Count(), 2);
    TIFProcedure* sel = m.procedures->FindByName("P_SEL");
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->GetErroneous(), ekGood) << sel->PrecompilerError().ErrorText.toStdString();
    // The count includes K, L, M and N, which are declared out of alphabetical order; the list
    // follows the declaration.
    EXPECT_EQ(sel->GetInputParameters()->Count(), 13);
    EXPECT_EQ(sel->GetOutputParameters()->Count(), 5);
    EXPECT_TRUE(sel->GetHasResultset());
    EXPECT_TRUE(sel->GetHasSuspending());
    // The cursor C1 counts as a variable beside X and Y.
    EXPECT_EQ(sel->GetVariables()->Count(), 3);
    // Descriptions are read with Windows line breaks.
    EXPECT_EQ(sel->GetCommentText(), "selects\r\nlines");
    TIFProcedure* exe = m.procedures->FindByName("P_EXE");
    ASSERT_TRUE(exe);
    // P_EXE has no RETURNS and no SUSPEND, so both flags are false.
    EXPECT_FALSE(exe->GetHasResultset());
    EXPECT_FALSE(exe->GetHasSuspending());
    TIFFunction* doubled = m.functions->FindByName("F_DOUBLE");
    ASSERT_TRUE(doubled);
    EXPECT_TRUE(doubled->IsFunction());
    // A function reports suspending although its body has no SUSPEND, unlike a procedure such as
    // P_EXE.
    EXPECT_TRUE(doubled->GetHasSuspending());
    ASSERT_EQ(doubled->GetOutputParameters()->Count(), 1);
    // The source gives the result no name, so the model supplies this one.
    EXPECT_EQ(doubled->GetOutputParameters()->GetItem(0)->GetName(), "RESULT");
    // Reading must leave no change marks, or untouched procedures would appear as edited.
    for (int32_t i = 0; i < m.procedures->Count(); ++i)
        EXPECT_FALSE(m.procedures->GetItem(i)->IsModified()) << i;

    // These texts are the reference for the second half of the test and are taken before anything
    // is run elsewhere.
    const QStringList texts = m.Scripts();
    // Index 2 is P_SEL, the third procedure by name.
    EXPECT_TRUE(texts[2].startsWith("SET TERM ^ ;\r\n\r\nCREATE PROCEDURE P_SEL(")) << texts[2].toStdString();
    EXPECT_TRUE(texts[2].contains("COMMENT ON PROCEDURE PARAMETER P_SEL.A IS 'the A';"));
    // Run in the second database in dependency order: P_EXE before P_USER.
    for (TIFProceduresBase* list :
         std::initializer_list<TIFProceduresBase*>{m.functions.get(), m.procedures.get()})
        for (int32_t i = 0; i < list->Count(); ++i) {
            TIFMetaItem* item = list->IFItem(i);
            QString text;
            // Scripts() has already made this item write its definition once. Clearing the
            // sequence ensures that only the statements of the next call are run.
            item->GetCompileSequence()->Clear();
            item->GetDefinitionText(text);
            RunSequence(second, item->GetCompileSequence());
            // Descriptions go last because COMMENT ON needs the procedure or function to exist.
            RunSequence(second, item->GetDescriptionSequence());
            if (HasFatalFailure())
                return;
        }
    Model again;
    again.Open(secondPath);
    if (HasFatalFailure())
        return;
    const QStringList texts2 = again.Scripts();
    // Equal sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(texts2.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts2[i].toStdString(), texts[i].toStdString());
}

TEST_F(ProceduresLive, CreateAlterEmptyAndDropRunOnTheServer)
{
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    // A new procedure made in the model.
    TIFProcedure* p = m.procedures->Add();
    p->SetName("P_NEW");
    // A list made outside any procedure has no owner, so it is told the class of its items
    // directly.
    TIFParameters inputs(nullptr, MetaItemClassOf<TIFInputParameter>());
    TIFParameter* a = inputs.Add();
    a->SetName("A");
    a->GetDataType()->SetDataType(ibftVarchar);
    // Length is held in two properties, and both are set to make VARCHAR(10).
    a->GetDataType()->SetSize(10);
    a->GetDataType()->SetCharacterLen(10);
    // The value is given as plain text. Quoting happens when the script is written, so it's
    // becomes 'it''s' there.
    a->SetDefaultValue("it's");
    // The number selects the list: 1 for the inputs and 2 for the outputs.
    p->SetParameters(1, &inputs);
    TIFParameters outputs(nullptr, MetaItemClassOf<TIFOutputParameter>());
    TIFParameter* r = outputs.Add();
    r->SetName("R");
    r->GetDataType()->SetDataType(ibftVarchar);
    r->GetDataType()->SetSize(10);
    r->GetDataType()->SetCharacterLen(10);
    p->SetParameters(2, &outputs);
    p->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS"});
    p->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  R = A;", "  SUSPEND;", "END"});
    ASSERT_TRUE(p->IsNew());
    QString text;
    // The procedure is new, so its changes are written as a CREATE statement with all of its text.
    p->GetChangesText(text);
    EXPECT_TRUE(text.startsWith("SET TERM ^ ;\r\n\r\nCREATE PROCEDURE P_NEW(\r\n  A VARCHAR(10) DEFAULT 'it''s')"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("END^\r\n\r\nSET TERM ; ^")) << text.toStdString();
    ASSERT_GE(p->GetCompileSequence()->Count(), 1);
    EXPECT_EQ(p->GetCompileSequence()->GetStatement(0)->GetKind(), TIFProcedure::sCreatingProc);
    // The script ends the body with "^", but the same statement in the sequence ends with a
    // semicolon, which RunSequence removes.
    EXPECT_TRUE(p->GetCompileSequence()->GetStatement(0)->GetSQLText().endsWith("END;"));
    // The sequence is run and not the text, because the SET TERM lines in the text are commands
    // for a script tool and not SQL for the server.
    RunSequence(first, p->GetCompileSequence());
    if (HasFatalFailure())
        return;
    // The call passes no argument, so the answer is the default of A copied to R. It shows that
    // the apostrophe survived quoting.
    EXPECT_EQ(One(first, "select R from P_NEW"), "it's");
    // The server now holds what the model holds. Clearing the marks and reloading makes the next
    // script an ALTER that contains only later edits.
    p->ClearModifications(false);

    // Altering the body and a parameter comment: ALTER PROCEDURE then the comment.
    p->Refresh();
    p->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  R = A || '!';", "  SUSPEND;", "END"});
    p->GetInputParameters()->GetItem(0)->SetComment("input");
    p->GetChangesText(text);
    EXPECT_TRUE(text.contains("ALTER PROCEDURE P_NEW(")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("COMMENT ON PROCEDURE PARAMETER P_NEW.A IS 'input';"))
        << text.toStdString();
    // One ALTER for the body and one COMMENT for the parameter, in that order.
    ASSERT_EQ(p->GetCompileSequence()->Count(), 2);
    EXPECT_EQ(p->GetCompileSequence()->GetStatement(0)->GetKind(), TIFProcedure::sAlteringProc);
    RunSequence(first, p->GetCompileSequence());
    if (HasFatalFailure())
        return;
    // The default it's with '!' appended shows that the new body is in force and that the
    // parameter kept its default through the ALTER.
    EXPECT_EQ(One(first, "select R from P_NEW"), "it's!");
    EXPECT_EQ(One(first, "select rdb$description from rdb$procedure_parameters where "
                         "rdb$procedure_name = 'P_NEW' and rdb$parameter_name = 'A'"),
              "input");
    p->ClearModifications(false);
    p->Refresh();
    // Only a parameter comment changed: only its statement.
    p->GetOutputParameters()->GetItem(0)->SetComment("out");
    p->GetChangesText(text);
    EXPECT_EQ(text.toStdString(), "COMMENT ON PROCEDURE PARAMETER P_NEW.R IS 'out';");

    // The empty-body form keeps the parameters and runs.
    m.db->SetDefinitionOptions(m.db->DefinitionOptions() | odoProcAlter);
    p->GetDropSQLFor({}, text);
    m.db->SetDefinitionOptions(m.db->DefinitionOptions() & ~TObjectDefinitionOptions(odoProcAlter));
    EXPECT_TRUE(text.contains("ALTER PROCEDURE P_NEW(")) << text.toStdString();
    EXPECT_TRUE(text.contains("AS\r\n\r\nBEGIN\r\n  SUSPEND;\r\nEND^")) << text.toStdString();
    // Cuts the statement out of the script: the first section drops everything up to the SET TERM
    // line, and the second stops at the first "^" that ends a line. What remains runs from ALTER
    // PROCEDURE to END.
    const QString bare = text.section("SET TERM ^ ;\r\n\r\n", 1).section("^\r\n", 0, 0);
    ASSERT_TRUE(first.exec(bare)) << bare.toStdString() << first.error().toStdString();
    // The body is a single SUSPEND, so a call gives exactly one row. Passing 'x' proves that the
    // input parameter is still there.
    EXPECT_EQ(One(first, "select count(*) from P_NEW('x')"), "1");

    // Dropped.
    p->GetDropSQLFor({}, text);
    EXPECT_EQ(text, "DROP PROCEDURE P_NEW;");
    // GetDropSQLFor only writes the text, so the statement is run here by hand before the list is
    // refreshed.
    ASSERT_TRUE(first.exec("DROP PROCEDURE P_NEW"));
    m.procedures->Refresh();
    EXPECT_FALSE(m.procedures->FindByName("P_NEW"));
}

TEST_F(ProceduresLive, FunctionsAlterEmptyAndDrop)
{
    Fill();
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    TIFFunction* f = m.functions->FindByName("F_DOUBLE");
    ASSERT_TRUE(f);
    // Only the body is edited. The factor changes from 2 to 3 so that the result tells the old
    // function from the new one.
    f->SetText(TIFExecutiveMetaItem::tiBody, {"BEGIN", "  RETURN X * 3 * Y;", "END"});
    QString text;
    f->GetChangesText(text);
    EXPECT_TRUE(text.contains("ALTER FUNCTION F_DOUBLE(")) << text.toStdString();
    ASSERT_GE(f->GetCompileSequence()->Count(), 1);
    EXPECT_EQ(f->GetCompileSequence()->GetStatement(0)->GetKind(), TIFProcedure::sAlteringFunc);
    RunSequence(first, f->GetCompileSequence());
    if (HasFatalFailure())
        return;
    // X is 2 and Y takes its default 1, so 2 * 3 * 1 = 6. The two decimals come from D_MONEY, the
    // declared result type.
    EXPECT_EQ(One(first, "select F_DOUBLE(2) from rdb$database"), "6.00");
    // Without the SET TERM lines the script is one statement ended by a semicolon, so removing the
    // last character is enough to run it.
    m.db->SetDefinitionOptions(m.db->DefinitionOptions() | odoProcAlter | odoDisableSetTerm);
    f->GetDropSQLFor({}, text);
    m.db->SetDefinitionOptions(m.db->DefinitionOptions() &
                               ~TObjectDefinitionOptions(odoProcAlter | odoDisableSetTerm));
    ASSERT_TRUE(text.endsWith(";")) << text.toStdString();
    text.chop(1);
    ASSERT_TRUE(first.exec(text)) << text.toStdString() << first.error().toStdString();
    // The emptied function can still be called but no longer gives 6.00. One() would report a
    // query that failed, so the empty text here comes from a successful call.
    EXPECT_EQ(One(first, "select F_DOUBLE(2) from rdb$database"), "");
    f->GetDropSQLFor({}, text);
    EXPECT_EQ(text, "DROP FUNCTION F_DOUBLE;");
    // One function is found by name, an external one too; the list has only PSQL ones.
    m.functions->Refresh();
    // The DROP text above was compared but not run, so F_DOUBLE is still on the server beside
    // F_TXT.
    EXPECT_EQ(m.functions->Count(), 2);
}

TEST_F(ProceduresLive, DeactivatedAndActivatedWithDependents)
{
    Fill();
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    TIFProcedure* exe = m.procedures->FindByName("P_EXE");
    ASSERT_TRUE(exe);
    // A copy of the original body, to compare with after the procedure has been switched off and
    // on again.
    const QStringList body = exe->GetBody();
    // Deactivation works on the model alone: it replaces the body with a stub that exits and adds
    // a marked block to the comment. Nothing reaches the server until the changes are scripted and
    // run.
    exe->SetInactive(true);
    EXPECT_TRUE(exe->GetInactive());
    EXPECT_TRUE(exe->GetCommentText().startsWith("\r\nWYB>>>\r\nWarning! This procedure has been "
                                                 "deactivated."));
    EXPECT_TRUE(exe->GetBody().join("\n").contains("EXIT;"));
    QString text;
    exe->GetChangesText(text);
    RunSequence(first, exe->GetCompileSequence());
    if (HasFatalFailure())
        return;
    // The stub is now the stored state, so the later activation is scripted as a change against
    // it.
    exe->ClearModifications(false);
    // P_USER, which calls it, still runs.
    ASSERT_TRUE(first.exec("execute procedure P_USER"));
    // Reads the source from the system table, to show that the stub was really stored and not just
    // held in the model.
    EXPECT_TRUE(One(first, "select rdb$procedure_source from rdb$procedures where "
                           "rdb$procedure_name = 'P_EXE'")
                    .contains("EXIT"));
    exe->SetInactive(false);
    EXPECT_FALSE(exe->GetInactive());
    // The restored body must equal the original line for line, before the server is involved
    // again.
    EXPECT_EQ(exe->GetBody(), body);
    // P_EXE had no comment at first. After the marked block is taken out, the line break written
    // in front of it remains.
    EXPECT_EQ(exe->GetCommentText(), "\r\n");
    exe->GetChangesText(text);
    RunSequence(first, exe->GetCompileSequence());
    if (HasFatalFailure())
        return;
    exe->ClearModifications(false);
    m.procedures->Refresh();
    // The item is looked up again after the refresh, so the check does not depend on the old
    // pointer still being valid.
    exe = m.procedures->FindByName("P_EXE");
    ASSERT_TRUE(exe);
    EXPECT_EQ(exe->GetBody(), body);
}

TEST_F(ProceduresLive, FailedActivationKeepsTheStubAndSaysWhy)
{
    Fill();
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    TIFProcedure* exe = m.procedures->FindByName("P_EXE");
    ASSERT_TRUE(exe);
    exe->SetInactive(true);
    // The stub is saved because a failed activation must leave exactly this body in place.
    const QStringList stub = exe->GetBody();
    // The user cut the end of the block out of the description.
    exe->SetComment(exe->GetCommentText().section("<<<WYB", 0, 0));
    try {
        exe->SetInactive(false);
        // Reached only if no exception was thrown. FAIL() then ends the test at once.
        FAIL() << "activation without the block succeeded";
    } catch (const EProcedureActivation& e) {
        // The message has to name the procedure, so that the user can tell which one could not be
        // activated.
        EXPECT_TRUE(e.Message().contains("P_EXE")) << e.Message().toStdString();
    }
    // The procedure must still be inactive with its stub, not left half restored.
    EXPECT_TRUE(exe->GetInactive());
    EXPECT_EQ(exe->GetBody(), stub);
}

TEST_F(ProceduresLive, AlteredParametersKeepTheirComments)
{
    Fill();
    // The comment is set before the model opens, so it is read from the server like any stored
    // one.
    ASSERT_TRUE(first.exec("comment on procedure parameter P_EXE.X is 'amount'"));
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    TIFProcedure* exe = m.procedures->FindByName("P_EXE");
    ASSERT_TRUE(exe);
    TIFParameters list(nullptr, MetaItemClassOf<TIFInputParameter>());
    // The edit is made on a separate copy, as an editor would do it, and handed back with
    // SetParameters. The copied item for X brings its comment along.
    list.AssignItems(exe->GetInputParameters());
    ASSERT_EQ(list.Count(), 1);
    // X changes from INTEGER to BIGINT under the same name, which is what lets its comment follow
    // it.
    list.GetItem(0)->GetDataType()->SetDataType(ibftInt64);
    TIFParameter* y = list.Add();
    y->SetName("Y");
    y->GetDataType()->SetDataType(ibftVarchar);
    y->GetDataType()->SetSize(5);
    y->GetDataType()->SetCharacterLen(5);
    // The default allows calls that give only X, such as the one in P_USER and the one made
    // further down.
    y->SetDefaultValue("a");
    exe->SetParameters(1, &list);
    EXPECT_TRUE(exe->IsModified());
    QString text;
    exe->GetChangesText(text);
    EXPECT_TRUE(exe->ParametersChanged());
    // The comment appears twice in the script: as a remark above X inside the header, and as a
    // COMMENT statement at the end, which is the one that stores it.
    EXPECT_TRUE(text.contains("ALTER PROCEDURE P_EXE(\r\n  /* amount */\r\n  X BIGINT,\r\n  Y "
                              "VARCHAR(5) DEFAULT 'a')"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("COMMENT ON PROCEDURE PARAMETER P_EXE.X IS 'amount';"))
        << text.toStdString();
    RunSequence(first, exe->GetCompileSequence());
    if (HasFatalFailure())
        return;
    // The server holds the new parameters, the second one with its default.
    ASSERT_TRUE(first.exec("execute procedure P_EXE(1)")) << first.error().toStdString();
    m.procedures->Refresh();
    exe = m.procedures->FindByName("P_EXE");
    ASSERT_TRUE(exe);
    ASSERT_EQ(exe->GetInputParameters()->Count(), 2);
    // Everything is read back from the server: the new type, the kept comment, and the default
    // without its quotes.
    EXPECT_EQ(exe->GetInputParameters()->GetItem(0)->GetDataType()->DataType(), ibftInt64);
    EXPECT_EQ(exe->GetInputParameters()->GetItem(0)->GetCommentText(), "amount");
    EXPECT_EQ(exe->GetInputParameters()->GetItem(1)->GetDefaultValue(), "a");
}

TEST_F(ProceduresLive, NamesRefreshReadsTheResultSetFlag)
{
    Fill();
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    // A second list on the same connection, since the one in the model has already been fully
    // loaded by Open.
    TIFProcedures names(m.db.get());
    names.RefreshNames();
    ASSERT_EQ(names.Count(), 4);
    TIFProcedure* sel = names.FindByName("P_SEL");
    TIFProcedure* exe = names.FindByName("P_EXE");
    ASSERT_TRUE(sel && exe);
    // The result set flag is available after a names refresh, so a list can tell the two kinds of
    // procedure apart without loading their sources.
    EXPECT_TRUE(sel->GetHasResultset());
    EXPECT_FALSE(exe->GetHasResultset());
    EXPECT_FALSE(sel->GetSystem());
    // Nothing but the names was read: the source waits for a full load.
    EXPECT_EQ(sel->GetErroneous(), ekUnknown);
    // A full load of this one item fills in its parameters and variables and checks its source.
    sel->Refresh();
    EXPECT_EQ(sel->GetInputParameters()->Count(), 13);
    EXPECT_EQ(sel->GetErroneous(), ekGood);
    EXPECT_EQ(sel->GetVariables()->Count(), 3);
}

TEST_F(ProceduresLive, QuotedNamesSurviveTheRoundTrip)
{
    // Names with lower case or spaces exist only in quoted form, so losing a pair of quotes
    // anywhere would name a different object. The first two entries are what the procedure depends
    // on, and the second database gets just those.
    const char* const quoted[] = {
        "create domain \"My Domain\" varchar(8)",
        "create table \"Tab\" (\"Col\" integer)",
        "create procedure \"MyProc\" (\"aB\" type of \"My Domain\", \"c d\" type of column "
        "\"Tab\".\"Col\" = 3)\nreturns (\"Out\" integer)\nas\n"
        "declare variable \"v\" type of \"My Domain\";\n"
        "begin \"Out\" = :\"c d\"; suspend; end",
        "comment on procedure parameter \"MyProc\".\"aB\" is 'quoted'",
    };
    for (const char* sql : quoted)
        ASSERT_TRUE(first.exec(sql)) << sql << "\n" << first.error().toStdString();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(second.exec(quoted[i])) << second.error().toStdString();
    Model m;
    m.Open(firstPath);
    if (HasFatalFailure())
        return;
    // The lookup takes the bare name in its exact case, without quotes.
    TIFProcedure* p = m.procedures->FindByName("MyProc");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetErroneous(), ekGood) << p->PrecompilerError().ErrorText.toStdString();
    ASSERT_EQ(p->GetVariables()->Count(), 1);
    const QStringList texts = m.Scripts();
    // Fill was not called, so MyProc is the only routine and its script is the only text.
    ASSERT_EQ(texts.size(), 1);
    // The domain, table, column and parameter names must each carry their quotes, and the comment
    // on "aB" is shown above it.
    EXPECT_TRUE(texts[0].contains("CREATE PROCEDURE \"MyProc\"(\r\n  /* quoted */\r\n  \"aB\" TYPE "
                                  "OF \"My Domain\",\r\n  \"c d\" TYPE OF COLUMN \"Tab\".\"Col\" = 3)"))
        << texts[0].toStdString();
    // Leaves out the statements collected while Scripts() ran, so that the procedure is created
    // once.
    p->GetCompileSequence()->Clear();
    QString text;
    p->GetDefinitionText(text);
    RunSequence(second, p->GetCompileSequence());
    RunSequence(second, p->GetDescriptionSequence());
    if (HasFatalFailure())
        return;
    Model again;
    again.Open(secondPath);
    if (HasFatalFailure())
        return;
    // Equal scripts from both databases show that case, spaces and quotes came through writing,
    // running and reading unchanged.
    EXPECT_EQ(again.Scripts(), texts);
    // Declarations rebuilt from the analysed variables name the domain as written.
    p->RebuildDeclarations();
    EXPECT_EQ(p->GetDeclare().join("|").toStdString(),
              "AS|DECLARE VARIABLE \"v\" TYPE OF \"My Domain\";");
}
