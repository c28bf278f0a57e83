// Procedures and functions without a server: framing, whole-statement bodies,
// call texts, result-set flags and comment statements.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Builds a database object with no parent and sets its version and capability flags by hand, so
// nothing here connects. One fb3 argument drives both OF COLUMN flags, and parameter defaults are
// on for every server made this way.
std::unique_ptr<TIFDatabase> Server(double version, bool fb21, bool fb3)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetServerIdentity(skFirebird, version);
    db->SetIsParamCollationSupported(fb21);
    db->SetIsParamOfColumnSupported(fb3);
    db->SetIsArgOfColumnSupported(fb3);
    db->SetIsParamDefaultSupported(true);
    return db;
}

// The database is declared first because both collections are constructed from its raw pointer.
// Members are destroyed in reverse order, so the collections also go before the database does.
struct Procs {
    std::unique_ptr<TIFDatabase> db = Server(3.0, true, true);
    std::unique_ptr<TIFProcedures> procedures = std::make_unique<TIFProcedures>(db.get());
    std::unique_ptr<TIFFunctions> functions = std::make_unique<TIFFunctions>(db.get());

    // Fills only the declare part, a bare AS, and the body. The header stays unset, so a test that
    // adds parameters and wants them in the statement has to get the header rebuilt.
    TIFProcedure* Make(const char* name, QStringList body)
    {
        TIFProcedure* p = procedures->Add();
        p->SetName(name);
        p->SetText(TIFExecutiveMetaItem::tiDeclare, {"AS"});
        p->SetText(TIFExecutiveMetaItem::tiBody, body);
        return p;
    }
    // Returns the new parameter so that a caller can chain a value onto it, as the call text test
    // does.
    TIFParameter* Add(TIFParameters* list, const char* name, TIFFieldType type)
    {
        TIFParameter* p = list->Add();
        p->SetName(name);
        p->GetDataType()->SetDataType(type);
        return p;
    }
};

} // namespace

TEST(Procedures, CreationIsFramedForScriptsAndBareForTheSequence)
{
    Procs s;
    TIFProcedure* p = s.Make("P", {"BEGIN", "  SUSPEND;", "END"});
    s.Add(p->GetOutputParameters(), "R", ibftInteger);
    // Turns the output list into header text. The RETURNS( block in both expected statements comes
    // from here.
    p->RebuildHeader();
    QString text;
    p->GetCreateSQL(text);
    EXPECT_EQ(text.toStdString(),
              "SET TERM ^ ;\r\n\r\nCREATE PROCEDURE P\r\nRETURNS(\r\n  R INTEGER)\r\nAS\r\nBEGIN\r\n"
              "  SUSPEND;\r\nEND^\r\n\r\nSET TERM ; ^");
    // The same GetCreateSQL call that filled the text also put one statement in the compile
    // sequence. That one has no SET TERM lines and ends in ; where the script form ends in ^.
    ASSERT_EQ(p->GetCompileSequence()->Count(), 1);
    EXPECT_EQ(p->GetCompileSequence()->GetStatement(0)->GetSQLText().toStdString(),
              "CREATE PROCEDURE P\r\nRETURNS(\r\n  R INTEGER)\r\nAS\r\nBEGIN\r\n  SUSPEND;\r\nEND;");
    EXPECT_EQ(p->GetCompileSequence()->GetStatement(0)->GetKind(), TIFProcedure::sCreatingProc);
    // Another terminator, and no framing at all.
    s.db->SetTerminator("!!");
    p->GetCreateSQL(text);
    EXPECT_TRUE(text.startsWith("SET TERM !! ;\r\n\r\n"));
    EXPECT_TRUE(text.endsWith("END!!\r\n\r\nSET TERM ; !!"));
    // The option is OR-ed in so the others stay as they were. The terminator is still !! at this
    // point, yet the text ends in END; because no SET TERM has switched it.
    s.db->SetDefinitionOptions(s.db->DefinitionOptions() | odoDisableSetTerm);
    p->GetCreateSQL(text);
    EXPECT_TRUE(text.startsWith("CREATE PROCEDURE P"));
    EXPECT_TRUE(text.endsWith("END;"));
    // Under odoProcAlter: ALTER with its own operation code.
    s.db->SetDefinitionOptions(s.db->DefinitionOptions() | odoProcAlter);
    // The earlier calls recorded creating statements. Without this, statement 0 could still be one
    // of those and not the ALTER checked below.
    p->GetCompileSequence()->Clear();
    p->GetCreateSQL(text);
    EXPECT_TRUE(text.startsWith("ALTER PROCEDURE P"));
    EXPECT_EQ(p->GetCompileSequence()->GetStatement(0)->GetKind(), TIFProcedure::sAlteringProc);
}

TEST(Procedures, AWholeStatementBodyIsUsedAsWritten)
{
    Procs s;
    // The body brings its own heading, so neither a generated CREATE line nor the AS that Make put
    // in the declare part may appear in the result.
    TIFProcedure* p = s.Make("P", {"create procedure P as", "begin", "  exit;", "end"});
    QString text;
    s.db->SetDefinitionOptions(s.db->DefinitionOptions() | odoDisableSetTerm);
    p->GetCreateSQL(text);
    EXPECT_EQ(text.toStdString(), "create procedure P as\r\nbegin\r\n  exit;\r\nend;");
    // Only the leading words change: "create procedure P as" becomes "ALTER PROCEDURE P as", and
    // the lower case text after the name is kept. SET TERM stays disabled from the step before.
    s.db->SetDefinitionOptions(s.db->DefinitionOptions() | odoProcAlter);
    p->GetCreateSQL(text);
    EXPECT_EQ(text.toStdString(), "ALTER PROCEDURE P as\r\nbegin\r\n  exit;\r\nend;");
}

TEST(Procedures, CallTextsResultSetsAndSuspending)
{
    Procs s;
    TIFProcedure* p = s.Make("P", {"BEGIN", "END"});
    // With no input parameters the call is the bare name, without empty parentheses.
    EXPECT_EQ(p->GetCallText(), "P");
    EXPECT_FALSE(p->GetHasResultset());
    s.Add(p->GetInputParameters(), "A", ibftInteger)->SetValue(5);
    TIFParameter* b = s.Add(p->GetInputParameters(), "B", ibftVarchar);
    b->SetValue(QString("it's"));
    // C is given no value, so it appears in the call as NULL and still keeps its place in the
    // argument list.
    s.Add(p->GetInputParameters(), "C", ibftDate);
    // Arguments follow list order and are written by type: 5 stays bare, it's is quoted with its
    // apostrophe doubled, and the unset date gives NULL.
    EXPECT_EQ(p->GetCallText(), "P(5, 'it''s', NULL)");
    // Output parameters make a result set even when the stored flag says none.
    s.Add(p->GetOutputParameters(), "R", ibftInteger);
    EXPECT_TRUE(p->GetHasResultset());
    p->SetHasSuspendingDirect(true);
    EXPECT_TRUE(p->GetHasSuspending());
    TIFFunction* f = s.functions->Add();
    EXPECT_TRUE(f->IsFunction());
    // The function has no body and nobody set the flag, so a function counts as suspending by its
    // kind, where a procedure needs the flag.
    EXPECT_TRUE(f->GetHasSuspending());
}

TEST(Procedures, CommentAndDropStatementsByServer)
{
    struct {
        double version;
        bool fb21;
        const char* comment;
    } cases[] = {
        {3.0, true, "COMMENT ON PROCEDURE P IS 'it''s';"},
        {2.0, false,
         "UPDATE RDB$PROCEDURES SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE RDB$PROCEDURE_NAME = "
         "'P';"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TIFDatabase> db = Server(c.version, c.fb21, false);
        TIFProcedures procedures(db.get());
        TIFProcedure* p = procedures.Add();
        p->SetName("P");
        p->SetComment("it's");
        // Passing false puts the comment text into the statement as a literal.
        EXPECT_EQ(p->GetDescriptionSQL(false).toStdString(), c.comment);
    }
    Procs s;
    TIFFunction* f = s.functions->Add();
    f->SetName("F");
    f->SetComment("x");
    EXPECT_EQ(f->GetDescriptionSQL(false), "COMMENT ON FUNCTION F IS 'x';");
    QString text;
    // An empty name means the object's own name, F. A given name replaces it in the statement, as
    // OLD does below.
    f->GetDropSQLFor({}, text);
    EXPECT_EQ(text, "DROP FUNCTION F;");
    f->GetDropSQLFor("OLD", text);
    EXPECT_EQ(text, "DROP FUNCTION OLD;");
    TIFProcedure* p = s.Make("P", {"BEGIN", "END"});
    p->GetDropSQLFor({}, text);
    EXPECT_EQ(text, "DROP PROCEDURE P;");
    // Comments and grants are not part of an empty-body form.
    s.db->SetDefinitionOptions(s.db->DefinitionOptions() | odoProcEmptyBody);
    EXPECT_FALSE(p->CanComment());
    EXPECT_FALSE(p->SupportsGrants());
}

TEST(Procedures, ParameterListsFindTheirSubCollectionsAndRecordChanges)
{
    Procs s;
    TIFProcedure* p = s.Make("P", {"BEGIN", "END"});
    // Sub-collections are looked up by the class of the items they hold. A procedure holds no
    // procedures, so its own class gives nullptr.
    EXPECT_EQ(p->GetSubCollection(&TIFInputParameter::staticMetaObject), p->GetInputParameters());
    EXPECT_EQ(p->GetSubCollection(&TIFOutputParameter::staticMetaObject), p->GetOutputParameters());
    EXPECT_EQ(p->GetSubCollection(&TIFProcedure::staticMetaObject), nullptr);
    // Index 0 is the variables list. Index 1, used with SetParameters below, is the input list.
    EXPECT_EQ(p->GetParameters(0), p->GetVariables());
    p->ClearModifications(false);
    EXPECT_FALSE(p->IsModified());
    // The list has no owner, so Add needs the item class given here to know what to create.
    TIFParameters list(nullptr, MetaItemClassOf<TIFInputParameter>());
    TIFParameter* a = list.Add();
    a->SetName("A");
    a->GetDataType()->SetDataType(ibftInteger);
    p->SetParameters(1, &list);
    EXPECT_TRUE(p->ModifyList().HasKind(mkAltered));
    // SetParameters rebuilt the header by itself. It has two lines, "(" and "  A INTEGER)", joined
    // with | for the comparison.
    EXPECT_EQ(p->GetHeader().join("|").toStdString(), "(|  A INTEGER)");
    p->ClearModifications(false);
    // The same items again change nothing.
    p->SetParameters(1, &list);
    EXPECT_FALSE(p->IsModified());
    TIFProcedures copies(s.db.get());
    TIFProcedure* copy = copies.Add();
    // The copy lives in another collection, and its input list must arrive with its item, not just
    // with the header text.
    copy->Assign(p);
    ASSERT_EQ(copy->GetInputParameters()->Count(), 1);
    EXPECT_EQ(copy->GetInputParameters()->GetItem(0)->GetName(), "A");
}

// A list that differs from the procedure's in a name, a type or its length replaces it.
TEST(Procedures, ParameterListsThatDifferReplaceTheHeld)
{
    using TChange = void (*)(TIFParameters&);
    // Each row makes one change to a list that starts as A INTEGER, and gives the header expected
    // once the changed list is handed over again.
    const struct {
        const char* change;
        TChange apply;
        const char* header;
    } cases[] = {
        {"name", [](TIFParameters& l) { l.GetItem(0)->SetName("B"); }, "(|  B INTEGER)"},
        {"type", [](TIFParameters& l) { l.GetItem(0)->GetDataType()->SetDataType(ibftInt64); },
         "(|  A BIGINT)"},
        {"length",
         [](TIFParameters& l) {
             TIFParameter* b = l.Add();
             b->SetName("B");
             b->GetDataType()->SetDataType(ibftInteger);
         },
         "(|  A INTEGER,|  B INTEGER)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Procs s;
        TIFProcedure* p = s.Make("P", {"BEGIN", "END"});
        TIFParameters list(nullptr, MetaItemClassOf<TIFInputParameter>());
        TIFParameter* a = list.Add();
        a->SetName("A");
        a->GetDataType()->SetDataType(ibftInteger);
        p->SetParameters(1, &list);
        // Clears the mark left by the first SetParameters, so mkAltered below can only come from
        // the second call.
        p->ClearModifications(false);
        // Changes the caller's list in place. The procedure must hold items of its own, or both
        // sides would change together and the comparison would find no difference.
        c.apply(list);
        p->SetParameters(1, &list);
        EXPECT_TRUE(p->ModifyList().HasKind(mkAltered));
        EXPECT_EQ(p->GetHeader().join("|").toStdString(), c.header);
    }
}

TEST(Procedures, RefreshQueriesLeavePackagedRoutinesOut)
{
    Procs s;
    TRefreshRequest request;
    // Empty names ask for the whole list, so the package filter is the only condition. With a
    // name, a :P0 condition is added after it.
    s.procedures->GetRefreshQuery({}, {}, request);
    EXPECT_TRUE(request.SQL.endsWith(" where pr.RDB$PACKAGE_NAME is null order by pr.rdb$procedure_name"));
    s.procedures->GetRefreshQuery("P", {}, request);
    EXPECT_TRUE(request.SQL.contains("pr.RDB$PACKAGE_NAME is null and pr.rdb$procedure_name = :P0"));
    s.functions->GetRefreshQuery({}, {}, request);
    // The full function list takes only rows whose entry point is empty or null. A query for one
    // named function drops that test.
    EXPECT_TRUE(request.SQL.contains("(f.rdb$entrypoint = '' or f.rdb$entrypoint is null)"));
    s.functions->GetRefreshQuery("F", {}, request);
    EXPECT_FALSE(request.SQL.contains("entrypoint ="));
    // On the 2.5 server the query must not mention the package column at all, not even to filter
    // on it.
    std::unique_ptr<TIFDatabase> old = Server(2.5, true, false);
    TIFProcedures procedures(old.get());
    procedures.GetRefreshQuery({}, {}, request);
    EXPECT_FALSE(request.SQL.contains("PACKAGE"));
}
