// A project answers from its source and keeps its own modification rules.
#include "ibmodel/IBProject.h"

#include "foundation/util/StringHelpers.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

template <class T> std::unique_ptr<T> Make()
{
    return std::unique_ptr<T>(CreateMetaObject<T>(nullptr));
}

} // namespace

TEST(IFProject, AnswersFromTheSourceOrStaysOffline)
{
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
    project->Assign(source.get());
    EXPECT_EQ(project->Source(), source.get());
    EXPECT_EQ(project->GetAlias(), "employee");
    project->SetAlias("ignored");
    EXPECT_EQ(source->GetAlias(), "employee");
    EXPECT_EQ(project->GetLogin(), source->GetLogin());
    EXPECT_FALSE(project->SourceConnected());
    EXPECT_EQ(project->IsCapitalizingNames(), source->IsCapitalizingNames());

    // A project bound to another project takes its changed kinds.
    auto second = Make<TIFProject>();
    project->SetChangedKinds(1u << 2);
    second->Assign(project.get());
    EXPECT_EQ(second->ChangedKinds(), 1u << 2);
    EXPECT_EQ(second->GetAlias(), "employee");

    // The source may go first.
    source.reset();
    EXPECT_EQ(project->Source(), nullptr);
    EXPECT_FALSE(project->DoConnect());
}

TEST(IFProject, ModificationRules)
{
    auto project = Make<TIFProject>();
    project->ClearModifications(false);
    EXPECT_FALSE(project->IsModified());

    project->ScriptList()->AddItem()->Name = "T";
    EXPECT_TRUE(project->IsModified()); // a pending drop

    project->ClearModifications(true);
    ASSERT_EQ(project->ModifyList().Count(), 1);
    EXPECT_EQ(project->ModifyList().Item(0)->Kind, mkAltered);
    EXPECT_EQ(project->ModifyList().Item(0)->Text, "project");
    EXPECT_EQ(project->ScriptList()->Count(), 1);

    project->ModifyList().AddModification(mkSubDropped, "F");
    project->ModifyList().AddModification(mkComment, "");
    project->AfterChange();
    ASSERT_EQ(project->ModifyList().Count(), 1);
    EXPECT_EQ(project->ModifyList().Item(0)->Kind, mkSubDropped);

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
    auto source = Make<TIFDatabase>();
    auto project = Make<TIFProject>();
    project->Assign(source.get());
    TIFProjectScriptItem* item = project->ScriptList()->AddItem();
    item->DropStatement = "DROP TABLE T";
    TMetaDatabase* seenSource = nullptr;
    QStringList seen;
    TMetaProject::CompileSequenceRunner() = [&](TMetaProject*, const QStringList& statements,
                                                TMetaDatabase* target) {
        seen = statements;
        seenSource = target;
        return false;
    };
    EXPECT_THROW(project->Commit(), ETransactionRollback);
    TMetaProject::CompileSequenceRunner() = nullptr;
    EXPECT_EQ(seen, QStringList({"DROP TABLE T"}));
    EXPECT_EQ(seenSource, source.get());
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
    stream.setData(QByteArray("\xff\xfe", 2));
    project->LoadFromStream(stream);
    EXPECT_EQ(project->ScriptList()->Count(), 1);
}
