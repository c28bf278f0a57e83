// The program's find and replace dialogs in a temporary store: recent texts, the origin
// from the editor options, and the hand-over of a metadata search.
#include "sqleditor/FindTextF.h"
#include "sqleditor/ReplaceTextF.h"

#include "foundation/util/CommonClasses.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBMeta.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/FakeServerKind.h"
#include "widgets/editors/Editors.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The fixture holds one instance and registers its address, so a test can flip CanSearch between
// dialogs without installing a kind again.
class TSearchKind : public test::TFakeServerKind {
public:
    bool CanSearch = true;
    bool CanSearchMetadata() const override { return CanSearch; }
};

// A find dialog that needs neither registered databases nor a user: the list comes from the test,
// and messages are collected for later comparison.
class TTestFindText : public TfmFindText {
public:
    TTestFindText(const TEditorProperties* editor, QList<TMetaDatabase*> databases)
        : TfmFindText(nullptr, editor), Databases(std::move(databases))
    {
        // Loading belongs here and not in the base constructor: while the base is being built,
        // virtual calls do not reach this class and Databases does not exist yet. From this point
        // ListDatabases returns the test's list.
        LoadSearchOptions();
    }
    QList<TMetaDatabase*> Databases;
    QStringList Messages;

protected:
    QList<TMetaDatabase*> ListDatabases() const override { return Databases; }
    // Recording the text lets Confirm return at once, with no message box waiting for a click.
    void ShowInformation(const QString& message) override { Messages << message; }
};

class SearchDialogsTest : public test::TempRegistryTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and its tear-down last, so the server kind is installed and
        // removed while the temporary store is in place.
        TempRegistryTest::SetUp();
        Installer = std::make_unique<TServerKindInstaller>(&Kind, &Factory);
        Editor.SetDefaults();
        // These accessors return references to state that outlives a single test. Without the
        // three resets, a search text or metadata request from one test would show up in the next
        // one's dialogs.
        FindInfo() = TSearchInfo();
        ReplaceInfo() = TSearchInfo();
        MetaSearchOptions() = TMetaSearchOptions();
        for (const char* alias : {"first", "second"}) {
            TIFDatabase* database = Repository.AddIFDatabase();
            database->SetAlias(alias);
            Databases << database;
        }
    }
    void TearDown() override
    {
        // The hooks can hold lambdas that captured a test's locals by reference. Those locals are
        // gone once the test body ends, so the hooks must be cleared before another dialog runs.
        SetSearchDialogPreparer(nullptr);
        SetMetadataSearchOpener(nullptr);
        Installer.reset();
        TempRegistryTest::TearDown();
    }
    QStringList History(const char* suffix) const { return LoadSearchHistory(QString::fromLatin1(suffix)); }
    static QStringList Items(QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
    // Assigns the whole option set, so it also clears every other additional option.
    void SetFromCursor(bool on)
    {
        Editor.General.AdditionalOptions = on ? TEditorGeneral::TSynMemoExOptions(TEditorGeneral::smeoFindTextAtCursor)
                                              : TEditorGeneral::TSynMemoExOptions();
    }

    // Kind and Factory stand before Installer because members are destroyed in reverse order: the
    // installer, which was given their addresses, goes first.
    TSearchKind Kind;
    test::TFakeClassFactory Factory;
    std::unique_ptr<TServerKindInstaller> Installer;
    TEditorProperties Editor;
    TIFRepository Repository;
    QList<TMetaDatabase*> Databases;
};

// Fifteen saves overfill the list by one. After text1 to text15 it runs from text15 down to text2,
// which is fourteen entries.
TEST_F(SearchDialogsTest, RecentTextsKeepFourteenNewestFirstWithoutRepeats)
{
    for (int i = 1; i <= 15; ++i)
        SaveSearchHistory(QStringLiteral("\\FindText"), QStringLiteral("text%1").arg(i));
    QStringList list = History("\\FindText");
    // An assertion that ends the test, since first() and last() must not be called on an empty
    // list.
    ASSERT_EQ(list.size(), SearchHistoryCount);
    EXPECT_EQ(list.first(), "text15");
    EXPECT_EQ(list.last(), "text2"); // the first text dropped out
    // text9 is already in the middle of the list, so saving it again moves it to the front and
    // drops nothing.
    SaveSearchHistory(QStringLiteral("\\FindText"), QStringLiteral("text9"));
    list = History("\\FindText");
    EXPECT_EQ(list.size(), SearchHistoryCount);
    EXPECT_EQ(list.first(), "text9");
    EXPECT_EQ(list.count("text9"), 1);
    // The key is the server kind's MRU key with the list's suffix.
    EXPECT_EQ(SearchHistoryKey(QStringLiteral("\\FindMeta")), Kind.GetMRUKey() + "\\FindMeta");
    EXPECT_TRUE(History("\\FindMeta").isEmpty());
}

TEST_F(SearchDialogsTest, OriginFollowsTheEditorOption)
{
    struct Case {
        bool FromCursor;
        int Origin;
    } cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        SetFromCursor(c.FromCursor);
        // -1 matches neither expected origin, so a preparer that never ran, or saw another dialog
        // type, fails the comparisons below.
        int findOrigin = -1;
        int replaceOrigin = -1;
        // One preparer serves both calls; the casts decide which origin is recorded.
        SetSearchDialogPreparer([&](QDialog* dialog) {
            if (auto* find = qobject_cast<TfmFindText*>(dialog))
                findOrigin = find->rgOrigin->ItemIndex();
            if (auto* replace = qobject_cast<TfmReplaceText*>(dialog)) {
                replaceOrigin = replace->rgOrigin->ItemIndex();
                EXPECT_EQ(ActiveReplaceDialog(), replace);
            }
            // The zero timer fires from the dialog's own event loop and closes it without a user.
            // Result 2 makes both Show functions return false.
            QTimer::singleShot(0, dialog, [dialog] { dialog->done(2); });
        });
        EXPECT_FALSE(ShowFindDialog(nullptr, &Editor));
        EXPECT_FALSE(ShowReplaceDialog(nullptr, QStringLiteral("abc"), true, &Editor));
        EXPECT_EQ(findOrigin, c.Origin) << c.FromCursor;
        EXPECT_EQ(replaceOrigin, c.Origin) << c.FromCursor;
        EXPECT_EQ(ReplaceInfo().SelectedOnly, 1);
        EXPECT_EQ(ActiveReplaceDialog(), nullptr);
    }
}

TEST_F(SearchDialogsTest, NextStoresTheTextsInTheirRecentLists)
{
    SaveSearchHistory(QStringLiteral("\\FindText"), QStringLiteral("older"));
    {
        TTestFindText dialog(&Editor, Databases);
        EXPECT_EQ(Items(dialog.cbFind), QStringList{"older"});
        dialog.cbFind->setEditText(QStringLiteral("newer"));
        dialog.Confirm(1);
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_EQ(FindInfo().FindText, "newer");
    }
    EXPECT_EQ(History("\\FindText"), (QStringList{"newer", "older"}));
    EXPECT_TRUE(History("\\FindMeta").isEmpty());

    TfmReplaceText replace;
    EXPECT_EQ(Items(replace.cbFind), (QStringList{"newer", "older"}));
    // The replace dialog shares the find list. Confirming "older" swaps the two entries, while the
    // replacement text goes to a list of its own.
    replace.cbFind->setEditText(QStringLiteral("older"));
    replace.cbReplace->setEditText(QStringLiteral("by"));
    replace.Confirm(1);
    EXPECT_EQ(History("\\FindText"), (QStringList{"older", "newer"}));
    EXPECT_EQ(History("\\ReplaceText"), QStringList{"by"});
}

TEST_F(SearchDialogsTest, MetadataPageOnlyWhenTheServerKindSearches)
{
    for (bool can : {true, false}) {
        // Must be set before the dialog is built, because its constructor already loads the
        // options.
        Kind.CanSearch = can;
        TTestFindText dialog(&Editor, Databases);
        EXPECT_EQ(dialog.pcPages->isTabVisible(dialog.pcPages->indexOf(dialog.tsFindInMetadata)), can);
        EXPECT_FALSE(dialog.MetadataPageActive());
        EXPECT_EQ(dialog.icbDatabases->count(), can ? 2 : 0);
    }
}

TEST_F(SearchDialogsTest, NextOnTheMetadataPageHandsTheSearchOver)
{
    SaveSearchHistory(QStringLiteral("\\FindMeta"), QStringLiteral("RDB$"));
    TMetaDatabase* opened = nullptr;
    QString searched;
    SetMetadataSearchOpener([&](TMetaDatabase* database, const TSearchInfo& info) {
        opened = database;
        searched = info.FindText;
    });
    // The request has to be in place before the dialog is constructed. The second database is used
    // so that a fallback to the first entry would be noticed.
    MetaSearchOptions().Database = Databases.at(1);
    MetaSearchOptions().InMetadata = true;
    SetSearchDialogPreparer([](QDialog* dialog) {
        auto* find = static_cast<TfmFindText*>(dialog);
        EXPECT_TRUE(find->MetadataPageActive());
        // There is a single find box that moves between the pages, so its parent tells which page
        // owns it.
        EXPECT_EQ(find->cbFind->parentWidget(), find->tsFindInMetadata);
        EXPECT_EQ(find->cbFind->itemText(0), "RDB$");
        EXPECT_FALSE(find->buAll->isVisibleTo(find));
        EXPECT_EQ(find->SelectedDatabase(), MetaSearchOptions().Database);
        find->cbFind->setEditText(QStringLiteral("EMPLOYEE"));
        QTimer::singleShot(0, find, [find] { find->Confirm(1); });
    });
    TTestFindText dialog(&Editor, Databases);
    EXPECT_EQ(RunFindDialog(dialog), TfmFindText::MetadataResult);
    EXPECT_EQ(opened, Databases.at(1));
    EXPECT_EQ(searched, "EMPLOYEE");
    EXPECT_TRUE(MetaSearchOptions().InMetadata);
    EXPECT_EQ(History("\\FindMeta"), (QStringList{"EMPLOYEE", "RDB$"}));
    EXPECT_TRUE(History("\\FindText").isEmpty());
}

TEST_F(SearchDialogsTest, MetadataSearchWithoutADatabaseAsksForOne)
{
    TTestFindText dialog(&Editor, Databases);
    // Shown without a modal loop, so Confirm returns here and isVisible() can prove that the
    // refused search left the dialog open.
    dialog.show();
    dialog.SetMetadataPageActive(true);
    dialog.icbDatabases->setCurrentIndex(-1);
    dialog.cbFind->setEditText(QStringLiteral("x"));
    dialog.Confirm(1);
    EXPECT_EQ(dialog.Messages, QStringList{"Please select a database"});
    EXPECT_TRUE(dialog.isVisible());
    // Back on the text page the controls return and Next is a text search again.
    dialog.SetMetadataPageActive(false);
    EXPECT_EQ(dialog.cbFind->parentWidget(), dialog.tsSimpleText);
    dialog.Confirm(1);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_FALSE(MetaSearchOptions().InMetadata);
}

TEST_F(SearchDialogsTest, FindObjectModes)
{
    {
        TTestFindText dialog(&Editor, Databases);
        dialog.SetFindObjectMode(true);
        EXPECT_TRUE(dialog.MetadataPageActive());
        EXPECT_FALSE(dialog.pcPages->tabBar()->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.laTextToSearch->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.windowTitle(), "Search in Metadata");
        EXPECT_EQ(dialog.HelpContext(), TfmFindText::MetadataHelpContext);
        // The dialog's HelpContext() hides the base form's field of the same name; the cast
        // reaches the field.
        EXPECT_EQ(static_cast<TTolvBaseForm&>(dialog).HelpContext, TfmFindText::MetadataHelpContext);
    }
    {
        // The help contexts the Help buttons show.
        TTestFindText find(&Editor, Databases);
        find.AfterConstruction();
        EXPECT_EQ(static_cast<TTolvBaseForm&>(find).HelpContext, 16);
        TfmReplaceText replace;
        replace.AfterConstruction();
        EXPECT_EQ(replace.HelpContext, 17);
    }
    {
        // A request left in metadata mode opens the dialog on its metadata page before the
        // mode is set: the page still shows one text label, and its mnemonic reaches the box.
        MetaSearchOptions().Database = Databases.at(0);
        MetaSearchOptions().InMetadata = true;
        TTestFindText dialog(&Editor, Databases);
        dialog.SetFindObjectMode(true);
        QStringList labels;
        // findChildren also returns hidden labels, hence the visibility filter. Sorting makes the
        // order independent of creation order, and "&" sorts before "D".
        for (QLabel* label : dialog.tsFindInMetadata->findChildren<QLabel*>())
            if (label->isVisibleTo(&dialog))
                labels << label->text();
        labels.sort();
        EXPECT_EQ(labels, (QStringList{"&Text to search", "Database"}));
        EXPECT_EQ(dialog.laTextToSearch->buddy(), dialog.cbFind);
        // Clears the request so that the dialog below starts from default options.
        MetaSearchOptions() = TMetaSearchOptions();
    }
    TTestFindText dialog(&Editor, Databases);
    // The argument picks the page, not whether the mode is on: with false, FindObjectMode() is
    // still true, but the text page is active and the title differs.
    dialog.SetFindObjectMode(false);
    EXPECT_TRUE(dialog.FindObjectMode());
    EXPECT_FALSE(dialog.MetadataPageActive());
    EXPECT_EQ(dialog.windowTitle(), "Find Object");
    EXPECT_TRUE(dialog.buAll->isVisibleTo(&dialog));
}

} // namespace
