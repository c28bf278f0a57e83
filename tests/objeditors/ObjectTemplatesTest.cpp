/*
 * Drives the object templates dialog through its own controls and compares what they show with the
 * live application settings, and in one test with a second copy loaded from the store. Every test
 * runs on newly created settings and a new dialog, with message boxes answered by a hook instead
 * of a user. Tests reach pages and most fields by object name, so renaming a widget in the form
 * breaks them at run time, not at compile time. A test that expects a question sets the answer
 * first, triggers the action, then reads the recorded text.
 */
#include "objeditors/ObjectTemplatesF.h"

#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "tests/support/Eventually.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Holds the global settings, the dialog and the box hook for one test. The settings are created
// before the dialog because its controls must already show them, and they are freed after it.
class ObjectTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are global, so a test that left them behind is caught here, before its
        // values can colour this one.
        ASSERT_EQ(GetAppSettings(), nullptr);
        CreateAppSettings();
        // Every warning is answered as the test says and recorded.
        MessageFormShowHook = [this](QWidget* form) {
            // A box without this label still adds an empty string, so the size of Boxes stays
            // equal to the number of boxes shown.
            auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel"));
            Boxes << (label ? label->text() : QString());
            // Copied now because the click happens later, when the test may already have changed
            // Answer.
            const QString button = Answer;
            // The zero timer moves the click out of the hook to the next turn of the event loop.
            // Passing the form as context drops the call if the form is destroyed first.
            QTimer::singleShot(0, form, [form, button] {
                // Captions are compared without their mnemonic mark, so a button "&Yes" matches
                // the answer "Yes".
                for (QPushButton* b : form->findChildren<QPushButton*>())
                    if (b->text().remove(QLatin1Char('&')) == button) {
                        b->click();
                        return;
                    }
                // With no matching button the box is closed, so a wrong answer text does not leave
                // the test waiting for a user.
                form->close();
            });
        };
        Dialog.reset(CreateForm<TfmObjectTemplates>());
    }
    void TearDown() override
    {
        Dialog.reset();
        // The hook captures this fixture and must not outlive it.
        MessageFormShowHook = nullptr;
        FreeAppSettings();
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with whatever page was
    // active.
    void Show(const char* page)
    {
        auto* sheet = Dialog->findChild<TTabSheet*>(QString::fromLatin1(page));
        ASSERT_NE(sheet, nullptr) << page;
        Dialog->SelectPage(sheet);
        ASSERT_EQ(Dialog->pcPages->ActivePage(), sheet);
    }
    template <class T>
    T* Control(const char* name)
    {
        // EXPECT is used because ASSERT macros need a function returning void; a missing name is
        // reported and null is returned.
        auto* control = Dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QStringList MenuCaptions(TObjTemplatesFrame* frame)
    {
        frame->RebuildTagMenu();
        QStringList captions;
        for (QAction* action : frame->TagMenu()->actions())
            captions << action->text();
        return captions;
    }

    std::unique_ptr<TfmObjectTemplates> Dialog;
    QStringList Boxes;
    // Must equal a button caption without its ampersand.
    QString Answer = QStringLiteral("Yes");
};

// The pages and their tree: parents open a level, the last child of a branch closes it.
TEST_F(ObjectTemplates, TheCategoryTreeNestsThePagesByTheirTags)
{
    QStringList top;
    for (int i = 0; i < Dialog->tlCategories->Count(); ++i)
        top << Dialog->tlCategories->Items(i)->Texts(0);
    EXPECT_EQ(top, (QStringList{"Domains", "Tables", "Views", "Procedures", "DB triggers",
                                "External Functions", "SQL Functions", "Exceptions", "Generators",
                                "BLOB Filters", "Users", "Embedded Users", "Roles", "Collations",
                                "Reports", "Favorite Queries", "Favorite Objects", "Find Option"}));
    // A null node yields an empty list, which then fails the comparison.
    auto children = [](TcxTreeListNode* node) {
        QStringList texts;
        for (int i = 0; node && i < node->Count(); ++i)
            texts << node->Items(i)->Texts(0);
        return texts;
    };
    // The indexes follow the top-level order checked above: 1 is Tables, 2 Views, 3 Procedures, 4
    // DB triggers.
    TcxTreeListNode* tables = Dialog->tlCategories->Items(1);
    EXPECT_EQ(children(tables), (QStringList{"Subobjects", "Autoincrement"}));
    EXPECT_EQ(children(tables->Items(0)), QStringList{"Triggers"});
    // Fourth level: Tables, Subobjects, Triggers, Body.
    EXPECT_EQ(children(tables->Items(0)->Items(0)), QStringList{"Body"});
    EXPECT_EQ(children(tables->Items(1)), (QStringList{"Trigger", "Procedure"}));
    TcxTreeListNode* views = Dialog->tlCategories->Items(2);
    EXPECT_EQ(children(views), (QStringList{"Subobjects", "UID Views"}));
    EXPECT_EQ(children(views->Items(1)), (QStringList{"Update Trigger", "Insert Trigger", "Delete Trigger"}));
    EXPECT_EQ(children(Dialog->tlCategories->Items(3)), (QStringList{"Body", "Subobjects", "SUID Procedures"}));
    EXPECT_EQ(children(Dialog->tlCategories->Items(4)), QStringList{"Body"});
    EXPECT_EQ(Dialog->windowTitle(), "Object Templates");
    EXPECT_EQ(Dialog->GetStorageSection(0), "ObjectTemplates");
}

// The controls show the settings' templates; OK and Apply write them back, Cancel drops
// only what was not applied, and the registry store keeps what was applied.
// Enter in a template edit never closes the dialog: OK stays a plain button on every page.
TEST_F(ObjectTemplates, OkIsNeverTheDefaultButton)
{
    for (const char* page : {"tsTables", "tsTableSubobj", "tsReports"}) {
        Show(page);
        EXPECT_FALSE(Dialog->frmOkCancel->buOK->isDefault()) << page;
        // Qt makes an autoDefault button the default once it gets focus, so isDefault alone would
        // not prove the rule.
        EXPECT_FALSE(Dialog->frmOkCancel->buOK->autoDefault()) << page;
    }
}

TEST_F(ObjectTemplates, ApplyAndOkWriteTheSettingsAndCancelKeepsWhatWasApplied)
{
    TTemplates* settings = GetAppSettings()->GetObjTemplates();
    EXPECT_EQ(Dialog->fmTables->GetTemplate(), QString::fromUtf8(settings->GetTables()->GetName()));
    EXPECT_EQ(Control<QLineEdit>("edGenerators")->text(), "NEW_GENERATOR");
    EXPECT_EQ(Control<TEditFrame>("smmView")->GetText(), settings->Views.Body);

    // One edit for each kind of control: a template frame, a plain line edit and a multi-line
    // editor.
    Dialog->fmTables->SetTemplate(QStringLiteral("T_[num_for_dup]"));
    Control<QLineEdit>("edAIGenerator")->setText(QStringLiteral("G_[FieldName]"));
    Control<TEditFrame>("smmSelectBody")->SetText(QStringLiteral("-- select [Name]"));
    Dialog->buApply->click();
    // Read while the dialog is still open, so it is Apply that wrote the values, not closing.
    EXPECT_EQ(settings->GetTables()->GetName(), "T_[num_for_dup]");
    EXPECT_EQ(settings->GetTableTemplates()->SubItemsEx()->AutoInc.GenName, "G_[FieldName]");
    EXPECT_EQ(settings->Procedures.SUIDTemplates.SelectBody, "-- select [Name]");

    Control<QLineEdit>("edRoles")->setText(QStringLiteral("R_NOT_APPLIED"));
    Dialog->reject();
    EXPECT_EQ(settings->Roles.GetName(), "NEW_ROLE");
    EXPECT_EQ(settings->GetTables()->GetName(), "T_[num_for_dup]");
    // A separate settings object loaded from the store shows that the values were saved and not
    // just changed in memory.
    std::unique_ptr<TIBAppSettings> stored(NewAppSettings());
    stored->Load();
    EXPECT_EQ(stored->GetObjTemplates()->GetTables()->GetName(), "T_[num_for_dup]");
    EXPECT_EQ(stored->GetObjTemplates()->Procedures.SUIDTemplates.SelectBody, "-- select [Name]");
    EXPECT_EQ(stored->GetObjTemplates()->Roles.GetName(), "NEW_ROLE");

    // OK applies, however the dialog was run.
    Dialog.reset(CreateForm<TfmObjectTemplates>());
    // Control searches the current Dialog, so this is the field of the new window, not of the
    // rejected one.
    Control<QLineEdit>("edRoles")->setText(QStringLiteral("R_[num_for_dup]"));
    Dialog->accept();
    EXPECT_EQ(settings->Roles.GetName(), "R_[num_for_dup]");
}

// Insert Tag offers the frame's tags in their order and replaces the selection.
TEST_F(ObjectTemplates, InsertTagOffersTheFramesTagsAndReplacesTheSelection)
{
    EXPECT_EQ(MenuCaptions(Dialog->fmTables), QStringList{"Serial Number (for duplicates)   [num_for_dup]"});
    const QStringList owned{"Owner Name   [OwnerName]", "Serial Number (for duplicates)   [num_for_dup]"};
    EXPECT_EQ(MenuCaptions(Dialog->fmTableField), owned);
    EXPECT_EQ(MenuCaptions(Dialog->fmNewIndex), owned);

    TObjTemplatesFrame* index = Dialog->fmNewIndex;
    index->SetTemplate(QStringLiteral("IDX_TABLE_1"));
    // Selects five characters from index 4, "TABLE" in "IDX_TABLE_1"; the tag takes their place
    // and "_1" stays.
    index->edObjTemplate->setSelection(4, 5);
    index->TagMenu()->actions().at(0)->trigger();
    EXPECT_EQ(index->GetTemplate(), "IDX_[OwnerName]_1");
    // Moving the cursor to the end, position 17, clears any selection, so the second tag is added
    // without replacing text.
    index->edObjTemplate->setCursorPosition(int(index->GetTemplate().size()));
    index->TagMenu()->actions().at(1)->trigger();
    EXPECT_EQ(index->GetTemplate(), "IDX_[OwnerName]_1[num_for_dup]");
    // The tag keeps its brackets, while the caption text before it and the trailing space are
    // dropped.
    EXPECT_EQ(TObjTemplatesFrame::TagOfCaption(QStringLiteral("Trigger Type   [trig_type] ")), "[trig_type]");
}

// Reset Current resets the page's group only and keeps the unsaved edits of other pages;
// the body pages are reset with their parents.
TEST_F(ObjectTemplates, ResetCurrentResetsThePagesGroupAndKeepsOtherEdits)
{
    Dialog->fmReports->SetTemplate(QStringLiteral("MY_REPORT"));
    Control<QLineEdit>("edRoles")->setText(QStringLiteral("MY_ROLE"));
    Control<QLineEdit>("edViews")->setText(QStringLiteral("MY_VIEW"));
    Show("tsReports");
    Dialog->ResetCurrentCategory();
    // Fatal because the next line reads the first element.
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0], "Object templates in 'Reports' category will be set to default values. Proceed anyway?");
    EXPECT_EQ(Dialog->fmReports->GetTemplate(), "New_Report[num_for_dup]");
    EXPECT_EQ(Control<QLineEdit>("edRoles")->text(), "MY_ROLE");
    EXPECT_EQ(Control<QLineEdit>("edViews")->text(), "MY_VIEW");

    // No leaves everything as it was.
    Answer = QStringLiteral("No");
    Show("tsViews");
    Dialog->ResetCurrentCategory();
    EXPECT_EQ(Control<QLineEdit>("edViews")->text(), "MY_VIEW");
    Answer = QStringLiteral("Yes");
    // Views is still the active page, so only the answer differs from the refused attempt.
    Dialog->ResetCurrentCategory();
    EXPECT_EQ(Control<QLineEdit>("edViews")->text(), "NEW_VIEW");

    // The pages the codes leave out reset the group they show.
    Control<QLineEdit>("edCollationName")->setText(QStringLiteral("MY_COLL"));
    Show("tsCollations");
    Dialog->ResetCurrentCategory();
    EXPECT_EQ(Control<QLineEdit>("edCollationName")->text(), "NEW_COLLATION");

    // The false rows are the body pages, which go with their parent's group, and the Find Option
    // page.
    const struct {
        const char* Page;
        bool CanReset;
    } cases[] = {
        {"tsTables", true}, {"tsTriggers", true}, {"tsTriggerText", false}, {"tsAutoIncTrigger", false},
        {"tsAutoIncProc", false}, {"tsViewTriggerBody", false}, {"tsUTrigger", false}, {"tsITrigger", false},
        {"tsDTrigger", false}, {"tsProcText", false}, {"tsSelect", false}, {"tsDelete", false},
        {"tsDBTriggerBody", false}, {"tsFunctions", true}, {"tsFindOption", false}, {"tsUsers", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        Show(c.Page);
        EXPECT_EQ(Dialog->CanResetCurrent(), c.CanReset);
    }

    // Reset All after its warning; Cancel afterwards leaves the settings untouched.
    Control<QLineEdit>("edUsers")->setText(QStringLiteral("MY_USER"));
    Dialog->ResetAllCategories();
    EXPECT_EQ(Boxes.last(), "Object templates will be set to default values. Proceed anyway?");
    EXPECT_EQ(Control<QLineEdit>("edUsers")->text(), "NEW_USER");
    EXPECT_EQ(Dialog->fmReports->GetTemplate(), "New_Report[num_for_dup]");
    // Written behind the dialog's back with a value that differs from the "NEW_USER" in the field.
    // Had Cancel written the controls back, "KEPT" would be gone; with the default left in place
    // the two cases would look the same.
    GetAppSettings()->GetObjTemplates()->Users.SetName("KEPT");
    Dialog->reject();
    EXPECT_EQ(GetAppSettings()->GetObjTemplates()->Users.GetName(), "KEPT");
}

} // namespace
