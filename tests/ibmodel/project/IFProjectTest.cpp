// A project answers from its source and keeps its own modification rules.
#include "ibmodel/IBProject.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"

#include "foundation/util/StringHelpers.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/fib/FibServices.h"

#include <QBuffer>
#include <QMetaProperty>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// The null argument leaves the unique_ptr as the owner each test relies on. Locals are destroyed
// in reverse order of declaration, so where a test makes the source before the project, the
// project is destroyed first.
template <class T> std::unique_ptr<T> Make()
{
    return std::unique_ptr<T>(CreateMetaObject<T>(nullptr));
}

} // namespace

TEST(IFProject, AnswersFromTheSourceOrStaysOffline)
{
    // With no source, the project keeps the alias it is given, reports empty credentials, and
    // DoConnect answers false instead of raising.
    auto project = Make<TIFProject>();
    project->SetAlias("offline");
    EXPECT_EQ(project->GetAlias(), "offline");
    EXPECT_FALSE(project->GetConnected());
    EXPECT_TRUE(project->GetLogin().isEmpty());
    EXPECT_TRUE(project->GetPassword().isEmpty());
    EXPECT_FALSE(project->DoConnect());
    EXPECT_TRUE(project->IsCapitalizingNames());

    auto source = Make<TIFDatabase>();
    source->SetAlias("employee");
    source->SetLogin("SYSDBA");
    // Assign takes a raw pointer and the unique_ptr keeps ownership. From here the alias, the
    // login and the capitalizing rule are answered by the source, so the earlier "offline" no
    // longer shows.
    project->Assign(source.get());
    EXPECT_EQ(project->Source(), source.get());
    EXPECT_EQ(project->GetAlias(), "employee");
    // Writing the alias of a bound project must not reach through to the source, since other users
    // of that database would see it renamed.
    project->SetAlias("ignored");
    EXPECT_EQ(source->GetAlias(), "employee");
    EXPECT_EQ(project->GetLogin(), source->GetLogin());
    EXPECT_FALSE(project->SourceConnected());
    EXPECT_EQ(project->IsCapitalizingNames(), source->IsCapitalizingNames());

    // A project bound to another project takes its changed kinds.
    auto second = Make<TIFProject>();
    // The mask is 4, a single bit. It must arrive in the second project through Assign, while the
    // alias is answered along the chain from second to project to source.
    project->SetChangedKinds(1u << 2);
    second->Assign(project.get());
    EXPECT_EQ(second->ChangedKinds(), 1u << 2);
    EXPECT_EQ(second->GetAlias(), "employee");

    // The source may go first.
    source.reset();
    // The project must notice that its source was destroyed and read null, not a dangling pointer.
    // DoConnect then fails in the same quiet way as for a project that never had a source.
    EXPECT_EQ(project->Source(), nullptr);
    EXPECT_FALSE(project->DoConnect());
}

TEST(IFProject, ModificationRules)
{
    auto project = Make<TIFProject>();
    project->ClearModifications(false);
    EXPECT_FALSE(project->IsModified());

    // A script item with nothing but a name is enough to make the project modified, although it
    // carries no drop statement.
    project->ScriptList()->AddItem()->Name = "T";
    EXPECT_TRUE(project->IsModified()); // a pending drop

    // With true, the call does not wipe everything: it leaves exactly one mkAltered entry with the
    // text "project" and keeps the script item. With false, as used further down, both lists end
    // up empty.
    project->ClearModifications(true);
    ASSERT_EQ(project->ModifyList().Count(), 1);
    EXPECT_EQ(project->ModifyList().Item(0)->Kind, mkAltered);
    EXPECT_EQ(project->ModifyList().Item(0)->Text, "project");
    EXPECT_EQ(project->ScriptList()->Count(), 1);

    // The list now grows from one entry to four. AfterChange removes mkAltered, mkComment and
    // mkReadyStatement, so only the mkSubDropped entry may survive.
    project->ModifyList().AddModification(mkSubDropped, "F");
    project->ModifyList().AddModification(mkComment, "");
    // A statement queued as it is ran with the change; only drops wait for the copies.
    project->ModifyList().AddModification(TIFDatabase::mkReadyStatement, "DROP JOURNAL");
    project->AfterChange();
    ASSERT_EQ(project->ModifyList().Count(), 1);
    EXPECT_EQ(project->ModifyList().Item(0)->Kind, mkSubDropped);

    // The Loading flag turns ClearModifications into a no-op, so the pending item survives the
    // first call. The same call empties both lists once the flag is off.
    project->Loading = true;
    project->ClearModifications(false); // nothing while loading
    EXPECT_EQ(project->ScriptList()->Count(), 1);
    project->Loading = false;
    project->ClearModifications(false);
    EXPECT_EQ(project->ScriptList()->Count(), 0);
    EXPECT_EQ(project->ModifyList().Count(), 0);
    EXPECT_FALSE(project->IsModified());
}

TEST(IFProject, CommitGoesThroughTheRunnerWithTheSource)
{
    // The source is declared before the project so that it outlives it.
    auto source = Make<TIFDatabase>();
    auto project = Make<TIFProject>();
    project->Assign(source.get());
    // The value 7 is only a marker: it must come out as the fifth argument of the runner, which
    // shows that the project's option is passed on.
    project->CompileOption1 = 7;
    TIFProjectScriptItem* item = project->ScriptList()->AddItem();
    item->ObjectType = pokTable;
    item->Name = "T";
    item->DropStatement = "DROP TABLE T;";
    // The statement is built for the deferred sequence and then moved into it, so the sequence
    // owns it and the local pointer is null afterwards.
    auto waiting = std::make_unique<TIFCompileStatement>(project->DeferredSequence());
    waiting->SetSQLText("DROP TABLE W;");
    project->DeferredSequence()->AddItem(std::move(waiting));

    QObject* seenTarget = nullptr;
    QStringList seen;
    bool answer = false;
    int32_t option = 0;
    // The hook is shared state that outlasts this test, and the lambda refers to locals, so it has
    // to be replaced before the test returns. It copies the SQL texts because Commit empties the
    // sequence after the run. The variable answer decides whether the run counts as accepted.
    CompileExecutorHook() = [&](QObject* object, TIFCompileSequence* sequence, QObject* target,
                                bool showDialog, int32_t a, int32_t, bool) {
        EXPECT_EQ(object, project.get());
        EXPECT_TRUE(showDialog);
        option = a;
        seen.clear();
        for (int64_t i = 0; i < sequence->Count(); ++i)
            seen << sequence->GetStatement(i)->GetSQLText();
        seenTarget = target;
        return answer;
    };
    // A try block is used instead of EXPECT_THROW because the message has to be inspected. Without
    // ADD_FAILURE, a Commit that does not raise would pass unnoticed.
    try {
        project->Commit();
        ADD_FAILURE() << "a refused apply must raise";
    } catch (const ETransactionRollback& e) {
        EXPECT_TRUE(e.Message().isEmpty()); // quiet: no message of its own
    }
    // The order matters: drops from the script list come first, and deferred statements follow
    // them.
    EXPECT_EQ(seen, QStringList({"DROP TABLE T;", "DROP TABLE W;"}));
    EXPECT_EQ(seenTarget, source.get());
    EXPECT_EQ(option, 7);
    // Emptied in every case; a refused apply keeps the drops pending.
    EXPECT_EQ(project->CompileSequence()->Count(), 0);
    // The two kinds of pending work differ after a refusal. The deferred statement is gone for
    // good, while the script item stays and supplies the drop again on the next Commit.
    EXPECT_EQ(project->DeferredSequence()->Count(), 0);
    EXPECT_EQ(project->ScriptList()->Count(), 1);

    // An accepted apply leaves nothing to apply twice.
    answer = true;
    // The sequence is built anew from the script list, so only the drop of T is seen this time.
    // The deferred drop of W was discarded with the refused run.
    project->Commit();
    EXPECT_EQ(seen, QStringList({"DROP TABLE T;"}));
    EXPECT_EQ(project->ScriptList()->Count(), 0);
    EXPECT_EQ(project->CompileSequence()->Count(), 0);
    EXPECT_FALSE(project->IsModified());
    // Clearing the record first makes the check meaningful: if the next Commit handed over any
    // statement, it would show up here.
    seen.clear();
    project->Commit();
    EXPECT_TRUE(seen.isEmpty());

    // Without a runner nothing runs and that is no success: the drop stays pending.
    CompileExecutorHook() = nullptr;
    // A missing runner raises ECommitNotPossible, not the quiet ETransactionRollback of a refusal,
    // so callers can tell the two apart.
    project->ScriptList()->AddItem()->DropStatement = "DROP TABLE X;";
    EXPECT_THROW(project->Commit(), ECommitNotPossible);
    EXPECT_EQ(project->CompileSequence()->Count(), 0);
    EXPECT_EQ(project->ScriptList()->Count(), 1);
    EXPECT_TRUE(project->IsModified());
}

TEST(IFProject, ApplyWithoutASourceFailsAndKeepsTheChanges)
{
    // This runner would accept, because ++runs is at least 1 whenever it is called. The failure
    // can therefore come only from the missing source, and a count of 0 shows that the runner was
    // not reached.
    auto project = Make<TIFProject>();
    int runs = 0;
    CompileExecutorHook() = [&](QObject*, TIFCompileSequence*, QObject*, bool, int32_t, int32_t,
                                bool) { return ++runs > 0; };
    project->ScriptList()->AddItem()->DropStatement = "DROP TABLE X;";
    EXPECT_THROW(project->ApplyCompileSequence(), ECommitNotPossible);
    // The hook is reset before the checks because the lambda refers to the local counter and later
    // tests share the same hook.
    CompileExecutorHook() = nullptr;
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(project->ScriptList()->Count(), 1);
}

TEST(IFProject, UnknownClassesHaveNoKindAndAShortStreamKeepsTheScriptItems)
{
    auto project = Make<TIFProject>();
    auto database = Make<TIFDatabase>();
    TMetaItem plain;
    // Classes without an object kind (the object kinds come with their classes).
    EXPECT_EQ(project->Project().ObjectKind(database.get()), -1);
    EXPECT_EQ(project->Project().ObjectKind(&plain), -1);

    project->ScriptList()->AddItem()->Name = "T";
    QBuffer stream;
    // The length is passed explicitly, so the stream holds exactly two bytes. Loading from it must
    // neither raise nor clear the item added just before.
    stream.setData(QByteArray("\xff\xfe", 2));
    project->LoadFromStream(stream);
    EXPECT_EQ(project->ScriptList()->Count(), 1);
}

TEST(IFProject, WithoutASourceServerQuestionsAnswerNothing)
{
    auto project = Make<TIFProject>();
    EXPECT_TRUE(project->IsOffline());
    EXPECT_FALSE(project->IsNew()); // nothing of a project is created on a server
    // The list is evaluated completely before the first check, so a failure here does not tell
    // which question answered true.
    for (bool answer :
         {project->IsFirebird1OrLater(), project->IsFirebird15OrLater(),
          project->IsFirebird2OrLater(), project->IsFirebird21Capable(),
          project->IsFirebird25Capable(), project->IsFirebird3Capable(),
          project->IsInterBase7OrLater(), project->IsInterBase75OrLater(),
          project->IsInterBase8OrLater(), project->IsInterBase81OrLater(),
          project->IsInterBase9OrLater(), project->IsInterBase10OrLater(),
          project->IsInterBase11OrLater(), project->SupportsDialects(),
          project->IsLocalConnection(), project->HasRelationTypes(), project->SupportsEUA()})
        EXPECT_FALSE(answer);
    EXPECT_TRUE(project->GetServerVersionString().isEmpty());
    EXPECT_EQ(project->OnDiskStructureVersion(), 0.0);
    EXPECT_TRUE(project->GetHost().isEmpty());
    EXPECT_EQ(project->GetConnectionInterface(), nullptr);
    EXPECT_EQ(project->GetConnectionController(), nullptr);
    EXPECT_TRUE(project->IsCapitalizingNames());
    // Settings of its own stay its own.
    project->SetCapitalizeNames(false);
    // CapitalizeNames reads the project's own setting, which can be changed without a source. The
    // field size is likewise answered locally, as 4 for ibftInteger.
    EXPECT_FALSE(project->CapitalizeNames());
    EXPECT_EQ(project->GetFieldTypeSize(ibftInteger), 4);

    // The published collections, in order.
    QStringList names;
    // Starting at propertyOffset skips inherited properties, so only those declared by the
    // project's own class are compared. Adding, renaming or reordering one of them breaks this
    // check.
    const QMetaObject* meta = project->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    EXPECT_EQ(names,
              QStringList({"Tables", "Views", "Procedures", "ConstraintList", "ScriptList"}));
    EXPECT_EQ(project->TablesCollection(), project->GetTables());
    EXPECT_NE(project->ViewsCollection(), nullptr);
    EXPECT_NE(project->ProceduresCollection(), nullptr);
    EXPECT_NE(project->ConstraintList(), nullptr);

    // Loading needs a source.
    EXPECT_NO_THROW(project->LoadObjects(~0u, 0, 0));
    EXPECT_EQ(project->GetTables()->Count(), 0);
}

// Loading the users of a host that is not connected lends this thread's reads the host's
// login or, where it has none, the database's; the host itself is left as it is (neither
// connected nor given the login, prompt unchanged), and nothing stays lent after a load
// that raises.
TEST(IFProject, TheLentHostLoginIsGivenBackAfterALoadThatRaises)
{
    TIFRepository repository;
    TIFHost* host = repository.AddHost();
    // A port nobody listens on: the host's connect fails at once.
    host->SetName("127.0.0.1");
    host->SetPort("1");
    host->LoginPrompt = true;
    TIFDatabase* source = repository.AddIFDatabase();
    source->SetHost("127.0.0.1");
    source->SetPort("1");
    source->SetLogin("SYSDBA");
    source->SetPassword("lent-secret");
    // The database finds its host through the matching name and port. Everything below depends on
    // that link, hence the assertion that stops the test.
    ASSERT_EQ(source->GetRegisteredHost(), host);

    auto project = Make<TIFProject>();
    project->Assign(source);
    TMetaItemsCollection collection(nullptr, false, MetaItemClassOf<TMetaItem>());
    // Each requested kind is given the same local collection, so the load gets as far as the
    // refresh hook without a server.
    project->Project().LoadHooks.ProjectCollection = [&](int) { return &collection; };
    QStringList during;
    // The hook records three strings per call: the lent login, the host's own login and password,
    // and the prompt flag. It then raises, so that giving back the login is tested while the
    // exception unwinds.
    project->Project().LoadHooks.RefreshFromSource = [&](TRefreshableMetaCollection*, int, bool) {
        const TIFHostLentLogin* lent = TIFHostLentLogin::For(host);
        during << (lent ? lent->Login + " " + lent->Password : QString("none"))
               << host->GetLogin() + "/" + host->GetPassword()
               << (host->LoginPrompt ? "prompt" : "no prompt");
        throw Exception(QStringLiteral("load failed"));
    };
    EXPECT_THROW(project->LoadObjects(1u << ifobUser, 0, 0), Exception);
    // The middle entry "/" means that the host's own login and password were both still empty
    // while the database's login was lent.
    EXPECT_EQ(during, QStringList({"SYSDBA lent-secret", "/", "prompt"}));
    EXPECT_EQ(TIFHostLentLogin::For(host), nullptr);
    EXPECT_FALSE(host->GetConnected());
    // The pointer is asserted first because the next line dereferences it. Empty parameters show
    // that the lent login was not written into the service either.
    ASSERT_NE(host->SecurityService(), nullptr);
    EXPECT_TRUE(host->SecurityService()->Params().isEmpty());

    // A host with its own login lends that one.
    host->SetLogin("OWNER");
    host->SetPassword("own");
    // Without clearing, the list would hold six entries after the second load and the comparison
    // below would fail.
    during.clear();
    EXPECT_THROW(project->LoadObjects(1u << ifobUser, 0, 0), Exception);
    EXPECT_EQ(during, QStringList({"OWNER own", "OWNER/own", "prompt"}));
    EXPECT_EQ(TIFHostLentLogin::For(host), nullptr);
    EXPECT_EQ(host->GetLogin(), QString("OWNER"));
    EXPECT_EQ(host->GetPassword(), QString("own"));
}
