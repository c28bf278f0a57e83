// The to-do list window and its entry dialog over a temporary registry store.

#include "shell/ToDoF.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaGenerics.h"
#include "platform/Registry.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/FakeServerKind.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// Opens the window on the first of two stored registrations, so that a write under the wrong key
// would show up under the second. Dialog and confirmation are answered by callbacks.
class ToDoWindow : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        // Comes first because it supplies the key under which the repository is stored.
        kinds = std::make_unique<TFakeServerKindScope>();
        repository = std::make_unique<TIFRepository>();
        repository->SetRegistryKey(kinds->Kind.GetRepositoryKey());
        repository->InstallPropertyHooks();
        for (const char* alias : {"First", "Second"}) {
            TIFDatabase* db = repository->AddIFDatabase();
            db->SetAlias(alias);
            db->SetLogin("ANN");
        }
        // Saved before the window opens, so that both registrations have their keys, Item0 and
        // Item1, for the entries to go under.
        ASSERT_TRUE(repository->Save());
        window.reset(CreateForm<TfmToDo>());
        // Reads the member at each question, so a test can change the answer midway.
        window->OnConfirm = [this](const QString&) { return confirm; };
        window->SetDatabase(First());
    }
    void TearDown() override
    {
        // The runner is global and may hold references to a test's local variables, so it must not
        // outlive the test. The window goes next, ahead of the databases it shows.
        ToDoItemRunner = nullptr;
        window.reset();
        repository.reset();
        kinds.reset();
        TempRegistryTest::TearDown();
    }
    // Goes by position, not by name: after a reordering this is a different database.
    TIFDatabase* First() const { return repository->GetDatabases()->GetItem(0); }
    TToDoItems* Items() const { return First()->GetToDoItems(); }
    // One string for each visible row, as action|priority|user|category.
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < window->tlActions->Count(); ++i) {
            TcxTreeListNode* n = window->tlActions->Items(i);
            rows << QStringList{n->Texts(0), n->Texts(1), n->Texts(2), n->Texts(3)}.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The actions stored under a registration, in order.
    QStringList Stored(int index) const
    {
        TRegistry reg;
        QStringList actions;
        const QString key = kinds->Kind.GetRepositoryKey() + QStringLiteral("\\Databases\\Item%1\\ToDoItems").arg(index);
        // Counts up from Item0 until a key can't be opened; false means it is not created. Without
        // entries the result is empty, and a gap in the numbers would end the list.
        for (int i = 0; reg.OpenKey(key + QStringLiteral("\\Item%1").arg(i), false); ++i)
            actions << reg.ReadWideString(QStringLiteral("Action"));
        return actions;
    }
    void Answer(const QString& action, int priority, bool accept, const QString& user = {})
    {
        // Captures copies, because the runner is called after Answer has returned.
        ToDoItemRunner = [=](TfmToDoItem* d) {
            d->frmText->setPlainText(action);
            d->edPriority->setValue(priority);
            d->cbCategory->setCurrentText(QStringLiteral("work"));
            // Without a user given, the name the dialog came with stays.
            if (!user.isEmpty())
                d->edUserName->setText(user);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        };
    }
    std::unique_ptr<TFakeServerKindScope> kinds;
    std::unique_ptr<TIFRepository> repository;
    std::unique_ptr<TfmToDo> window;
    bool confirm = true;
};

} // namespace

TEST_F(ToDoWindow, AddEditMoveAndDeleteWriteUnderTheDatabase)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("To-Do Items - [First]"));
    EXPECT_FALSE(window->aEditItem->isEnabled());
    EXPECT_FALSE(window->aDeleteAll->isEnabled());

    // A new entry takes the login as its user; a multi-line action shows on one line.
    QString seenUser;
    // Sets no category, hence the empty last column in the row expected below.
    ToDoItemRunner = [&](TfmToDoItem* d) {
        seenUser = d->edUserName->text();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("New To-Do Item"));
        d->frmText->setPlainText(QStringLiteral("Check\nthe index\nagain"));
        d->edPriority->setValue(3);
        return int(QDialog::Accepted);
    };
    window->aAddItem->Execute();
    EXPECT_EQ(seenUser, QStringLiteral("ANN"));
    Answer(QStringLiteral("Second task"), 7, true, QStringLiteral("BOB"));
    window->aAddItem->Execute();
    EXPECT_EQ(Rows(), QStringList({"Check the index again|3|ANN|", "Second task|7|BOB|work"}));
    // Only the row shows spaces; the entry and the store keep the line breaks.
    EXPECT_EQ(Items()->GetItem(0)->Action, QStringLiteral("Check\nthe index\nagain"));
    EXPECT_EQ(Stored(0), QStringList({"Check\nthe index\nagain", "Second task"}));
    EXPECT_TRUE(Stored(1).isEmpty());

    // A cancelled new entry leaves no trace.
    Answer(QStringLiteral("Never"), 1, false);
    window->aAddItem->Execute();
    EXPECT_EQ(Items()->Count(), 2);
    EXPECT_EQ(Rows().size(), 2);
    EXPECT_EQ(Stored(0).size(), 2);

    // Edit the focused row; move it up.
    ASSERT_EQ(window->tlActions->FocusedNode(), window->tlActions->Items(1));
    Answer(QStringLiteral("Second, edited"), 9, true);
    window->aEditItem->Execute();
    window->aMoveUp->Execute();
    EXPECT_EQ(Stored(0), QStringList({"Second, edited", "Check\nthe index\nagain"}));
    EXPECT_EQ(Rows().first(), QStringLiteral("Second, edited|9|BOB|work"));
    EXPECT_FALSE(window->aMoveUp->isEnabled());

    // Deleting the last row focuses the new last row; the only row leaves none.
    window->tlActions->SetFocusedNode(window->tlActions->Items(1));
    // A refused confirmation must leave the entry where it is.
    confirm = false;
    window->aDeleteItem->Execute();
    EXPECT_EQ(Items()->Count(), 2);
    confirm = true;
    window->aDeleteItem->Execute();
    EXPECT_EQ(window->tlActions->FocusedNode(), window->tlActions->Items(0));
    window->aDeleteItem->Execute();
    EXPECT_EQ(window->tlActions->FocusedNode(), nullptr);
    EXPECT_TRUE(Stored(0).isEmpty());
    EXPECT_FALSE(window->aDeleteAll->isEnabled());
}

TEST_F(ToDoWindow, ReorderedRegistrationsWriteNothingUnderAnotherKey)
{
    Answer(QStringLiteral("Mine"), 1, true);
    window->aAddItem->Execute();
    ASSERT_EQ(Stored(0), QStringList({"Mine"}));
    // The list now names First as the second registration, whose key holds Second.
    repository->GetDatabases()->GetItem(1)->SetIndex(0);
    // First() now yields the other database, while the window still shows the one it was given,
    // called mine below.
    ASSERT_EQ(First()->GetAlias(), QByteArray("Second"));
    TIFDatabase* mine = repository->GetDatabases()->GetItem(1);
    ASSERT_EQ(mine->GetAlias(), QByteArray("First"));
    Answer(QStringLiteral("Mine too"), 2, true);
    window->aAddItem->Execute();
    // The new entry is kept in memory although it can't be written: one from before and one now
    // make 2.
    EXPECT_EQ(mine->GetToDoItems()->Count(), 2);
    // The key at the new position still holds Second, so writing is refused instead of mixing the
    // two lists.
    EXPECT_FALSE(window->WriteList());
    EXPECT_TRUE(Stored(1).isEmpty());
    EXPECT_EQ(Stored(0), QStringList({"Mine"}));
}

TEST_F(ToDoWindow, EditingAnEntryOutsideTheListFails)
{
    // No runner is set, so these calls have to fail before a dialog opens.
    EXPECT_FALSE(EditToDoItem(First(), 0, false));
    EXPECT_FALSE(EditToDoItem(nullptr, 0, false));
    Items()->Add();
    // With one entry the only valid index is 0, so 1 is just past the end.
    EXPECT_FALSE(EditToDoItem(First(), 1, false));
}
