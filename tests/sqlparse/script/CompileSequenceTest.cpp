// Compile statements and sequences.
#include "tests/sqlparse/script/QtPrint.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "sqlparse/script/ScriptDatabase.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Checks the statements a script is compiled into and the sequences that hold them. Add picks the
// statement class from the sequence's owner, and CreateStatementForKind picks it from the kind,
// with a fallback factory for kinds that have no class of their own. The two owners here differ in
// the kind they report, and only the parser one serves texts by index. The remaining tests cover
// copying between sequences, lookups, and the parameter lists of database and transaction
// statements.
struct ParserOwner : ICompileSequenceOwner {
    TOwnerKind SequenceOwnerKind() const override { return okScriptParser; }
    bool ReadStatementText(int64_t index, QString& text) override
    {
        text = QStringLiteral("text of %1").arg(index);
        return true;
    }
};

// Only its kind matters: ReadStatementText is left to the base, unlike in ParserOwner.
struct ItemOwner : ICompileSequenceOwner {
    TOwnerKind SequenceOwnerKind() const override { return okMetadataItem; }
};

TEST(CompileSequence, StatementClassFollowsTheOwner)
{
    ParserOwner parser;
    ItemOwner item;
    TIFCompileSequence forParser(&parser), forItem(&item), forNone(nullptr);
    TIFCompileBlobSequence blobs(&parser);
    auto isBlob = [](TBaseStatement* s) { return dynamic_cast<TIFCompileBlobStatement*>(s); };
    // A parser owner or no owner gives plain statements, and a metadata item gives blob
    // statements. TIFCompileBlobSequence gives blob statements even for a parser owner.
    EXPECT_FALSE(isBlob(forParser.Add()));
    EXPECT_FALSE(isBlob(forNone.Add()));
    EXPECT_TRUE(isBlob(forItem.Add()));
    EXPECT_TRUE(isBlob(blobs.Add()));

    // Parser statements read their text back through the parser.
    forParser.Add();
    // The Add in the class check above took index 0, so this statement has index 1, and its text
    // shows that the index reaches the owner.
    EXPECT_EQ(forParser.GetItem(1)->GetSQLText(), QStringLiteral("text of 1"));
}

TEST(CompileSequence, NewStatementAndAssign)
{
    TIFCompileSequence sequence(nullptr);
    auto* s = static_cast<TIFCompileStatement*>(sequence.Add());
    EXPECT_EQ(s->Kind, skUnknown);
    EXPECT_TRUE(s->IsUnknown());
    EXPECT_FALSE(s->HasErrorLocation());
    s->SetErrorLine(0);
    EXPECT_FALSE(s->HasErrorLocation());
    s->Kind = 23;
    s->SetArgumentText("T1");
    s->SetErrorPosition(12);
    s->SetErrorLine(3);
    s->SetErrorCode(335544351);
    s->SetSQLText("CREATE TABLE T1 (A INT)");
    s->StartPosition = 5;
    // The end is exclusive: the text has 23 characters, and 5 + 23 = 28.
    s->EndPosition = 28;

    TIFCompileSequence copy(nullptr);
    int changes = 0;
    copy.OnChange = [&](TBaseCompileSequence*) { ++changes; };
    copy.Assign(sequence);
    // Assign reports one change for the whole copy, not one for each statement.
    EXPECT_EQ(changes, 1);
    auto* c = copy.GetStatement(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Kind, 23);
    EXPECT_EQ(c->GetArgumentText(), QStringLiteral("T1"));
    EXPECT_EQ(c->ErrorPosition(), 12);
    EXPECT_EQ(c->ErrorLine(), 3);
    EXPECT_EQ(c->ErrorCode(), 335544351);
    EXPECT_EQ(c->GetSQLText(), s->GetSQLText());
    EXPECT_EQ(c->GetHeadText(), s->GetSQLText());
    EXPECT_EQ(c->EndPosition, 28);

    EXPECT_EQ(copy.FindFirstError(), -1);
    // Appends a second statement of kind 23 with the same positions, so the lookups below also
    // show that the first match wins.
    copy.AddStatement(s);
    EXPECT_EQ(changes, 2);
    copy.GetItem(1)->ErrorText = "boom";
    EXPECT_EQ(copy.FindFirstError(), 1);
    EXPECT_EQ(copy.FindKind(23), c);
    EXPECT_EQ(copy.FindKind(24), nullptr);

    TStatementPosition at;
    copy.FindStatementAt(27, at);
    EXPECT_EQ(at.Index, 0);
    // Position 27 is the last character of the statement; 28 is its exclusive end and finds
    // nothing.
    copy.FindStatementAt(28, at);
    EXPECT_EQ(at.Index, -1);
}

TEST(CompileSequence, DatabaseParameters)
{
    TIFCompileSequence sequence(nullptr);
    // No fallback is needed, since skConnect has a class of its own.
    auto statement = CreateStatementForKind(skConnect, &sequence, nullptr);
    auto* db = dynamic_cast<TIFDatabaseStatement*>(statement.get());
    ASSERT_NE(db, nullptr);
    db->SetParameter(28, "SYSDBA");
    EXPECT_EQ(db->Parameters, QStringList{"user_name=SYSDBA"});
    // A second value for the same number replaces the entry in place instead of adding another.
    db->SetParameter(28, "ADM");
    EXPECT_EQ(db->Parameters, QStringList{"user_name=ADM"});
    EXPECT_EQ(db->GetParameter(28), QStringLiteral("ADM"));
    db->Parameters << "isc_dpb_lc_ctype=UTF8";
    // The lookup matches the name without its isc_dpb_ prefix. The entry comes after user_name, so
    // its index is 1.
    EXPECT_EQ(db->FindParameter("lc_ctype"), 1);
    EXPECT_EQ(db->GetParameter(48), QStringLiteral("UTF8"));
    // An empty value removes the entry.
    db->SetParameter(28, "");
    EXPECT_EQ(db->Parameters, QStringList{"isc_dpb_lc_ctype=UTF8"});
    EXPECT_EQ(db->GetParameter(0), QString());
    EXPECT_EQ(db->GetParameter(86), QString());

    db->SetSSHHost("gate");
    // Setting a host also switches the connection type, and the last setter called decides it.
    EXPECT_EQ(db->ConnectionType, TIFDatabaseStatement::dbctSSH);
    db->SetHTTPTunnel("http://proxy");
    EXPECT_EQ(db->ConnectionType, TIFDatabaseStatement::dbctHTTP);

    auto create = CreateStatementForKind(skCreateDatabase, &sequence, nullptr);
    auto* c = static_cast<TIFDatabaseStatement*>(create.get());
    // A CREATE DATABASE statement keeps its clauses as text. GetParameter finds the clause for a
    // number and returns its value without quotes, so USER 'adm' gives adm.
    c->Parameters << "USER 'adm'"
                  << "PASSWORD 'secret'"
                  << "DEFAULT CHARACTER SET WIN1252";
    EXPECT_EQ(c->GetParameter(28), QStringLiteral("adm"));
    EXPECT_EQ(c->GetParameter(29), QStringLiteral("secret"));
    EXPECT_EQ(c->GetParameter(48), QStringLiteral("WIN1252"));
    EXPECT_EQ(c->GetParameter(60), QString());
    EXPECT_EQ(c->GetParameter(4), QString());
}

TEST(CompileSequence, ClassesByKind)
{
    TIFCompileSequence sequence(nullptr);
    // Builds the plain statement for kinds such as 23 and 172; the factory still has to set Kind
    // on it.
    auto fallback = [&] { return std::make_unique<TIFCompileStatement>(&sequence); };
    struct {
        int kind;
        const char* cls;
    } cases[] = {{0, "db"},    {10, "db"},    {66, "dml"},  {153, "dml"},  {169, "dml"},
                 {5, "desc"},  {123, "desc"}, {168, "cur"}, {171, "cur"},  {134, "user"},
                 {161, "exp"}, {165, "tr"},   {173, "tr"},  {23, "plain"}, {172, "plain"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto s = CreateStatementForKind(c.kind, &sequence, fallback);
        EXPECT_EQ(s->Kind, c.kind);
        const std::string cls = c.cls;
        // All seven casts are checked for each kind, so a statement that matched a second class
        // would fail as well.
        EXPECT_EQ(bool(dynamic_cast<TIFDatabaseStatement*>(s.get())), cls == "db");
        EXPECT_EQ(bool(dynamic_cast<TIFDMLStatement*>(s.get())), cls == "dml");
        EXPECT_EQ(bool(dynamic_cast<TIFDescribeStatement*>(s.get())), cls == "desc");
        EXPECT_EQ(bool(dynamic_cast<TIFCursorStatement*>(s.get())), cls == "cur");
        EXPECT_EQ(bool(dynamic_cast<TIFUserStatement*>(s.get())), cls == "user");
        EXPECT_EQ(bool(dynamic_cast<TIFExpBlockStatement*>(s.get())), cls == "exp");
        EXPECT_EQ(bool(dynamic_cast<TIFTransactionStatement*>(s.get())), cls == "tr");
    }
    auto tr = CreateStatementForKind(165, &sequence, fallback);
    auto* t = static_cast<TIFTransactionStatement*>(tr.get());
    // These are the defaults that the options of a parsed SET TRANSACTION replace.
    EXPECT_EQ(t->Parameters,
              (QStringList{"write", "isc_tpb_nowait", "read_committed", "rec_version"}));
    EXPECT_FALSE(t->Retain);
    EXPECT_TRUE(t->AutoDDL);

    auto dml = CreateStatementForKind(150, &sequence, fallback);
    auto* d = static_cast<TIFDMLStatement*>(dml.get());
    d->SetTransactionName("");
    d->SetTransactionStart(0);
    // An empty name with start 0 counts as no clause; a name alone is enough to make one.
    EXPECT_FALSE(d->HasTransactionClause());
    d->SetTransactionName("TR1");
    EXPECT_TRUE(d->HasTransactionClause());
    EXPECT_TRUE(d->IsExecuteStatement() == false);
}

} // namespace
