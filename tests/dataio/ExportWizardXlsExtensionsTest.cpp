// The extensions tab of the XLS page: numbering of added items after a delete, the focus
// after add and delete, the delete button on the root, and the numeric edits clamped to
// their fields.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportXLSPage.h"

#include "exportkit/Halvane4XLS.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// The roots: Hyperlinks, Notes, Cells, Merged Cells.
constexpr int kHyperlinksRoot = 0, kNotesRoot = 1, kCellsRoot = 2, kMergedRoot = 3;

// The tests of this fixture work on merged ranges: they press the page's widgets, then read the
// result twice, from the tree and from the engine's list. Both sides are compared because a
// caption can be right while the wrong entry behind it was changed.
class ExportWizardXlsExtensions : public ::testing::Test {
public:
    void SetUp() override
    {
        // A fresh wizard for each test, so numbering starts at 1 and the lists start empty. The
        // export type is chosen before the page is used, and the root is looked up after that and
        // focused, so a test can call Add() straight away and get its first range.
        wizard = std::make_unique<test::TTestExportWizard>();
        wizard->SetExportTypeIndex(aeXLS);
        wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tshXLSExtensions);
        root = wizard->XLSPage->tlXLSExtensions->Items(kMergedRoot);
        Focus(root);
    }
    // Returns a reference into the wizard's own engine, so a read after a click or an edit shows
    // what the page has stored at that moment, with nothing to refresh in between.
    TxlsMergedCellList& Merged() const { return wizard->GetEngine()->XLSComponent()->MergedCells(); }
    // Reads the children of the root in tree order. It does not look at the engine's list, so the
    // order and content of that list need their own check through Merged().
    QStringList Captions() const
    {
        QStringList out;
        for (int i = 0; i < root->Count(); ++i)
            out << root->Items(i)->Texts(0);
        return out;
    }
    // Add and Delete go through the tool buttons. QAbstractButton::click() does nothing on a
    // disabled button, so these helpers obey the page's enabling rules just as a user's click
    // would.
    void Add() { wizard->XLSPage->tbtAddXLSExtension->click(); }
    void Delete() { wizard->XLSPage->tbtDelXLSExtension->click(); }
    void Focus(TcxTreeListNode* node) { wizard->XLSPage->tlXLSExtensions->SetFocusedNode(node); }
    TcxTreeListNode* Focused() const { return wizard->XLSPage->tlXLSExtensions->FocusedNode(); }

    std::unique_ptr<test::TTestExportWizard> wizard;
    // A plain pointer to a node of the wizard's tree, not owned here. It stays usable because no
    // test of this fixture refills this wizard's tree; after a refill it would have to be looked
    // up again.
    TcxTreeListNode* root = nullptr;
};

TEST_F(ExportWizardXlsExtensions, NumbersAfterDeleteAndTheFocusFollowTheRules)
{
    ASSERT_EQ(root->Texts(0), QStringLiteral("Merged Cells"));
    EXPECT_EQ(Focused(), root);
    EXPECT_FALSE(wizard->XLSPage->tbtDelXLSExtension->isEnabled());
    // The root is focused again on each pass, because an add on the root moves the focus to the
    // new item. Without that the second and third adds would be made beside an item, which leaves
    // the focus where it was, and the check that the third item is focused would fail.
    for (int i = 0; i < 3; ++i) {
        Focus(root);
        Add();
    }
    EXPECT_EQ(Merged().Count(), 3);
    EXPECT_EQ(Captions(), QStringList({QStringLiteral("Merged Cells 1"), QStringLiteral("Merged Cells 2"),
                                       QStringLiteral("Merged Cells 3")}));
    // Added on the root, the new item is focused and Delete is offered.
    EXPECT_EQ(Focused(), root->Items(2));
    EXPECT_TRUE(wizard->XLSPage->tbtDelXLSExtension->isEnabled());

    Focus(root->Items(1));
    // Marks the third range before the second is deleted. When the list has shrunk to two, the 7
    // must turn up at index 1; that proves the entry matching the focused node was removed, which
    // the count alone would not show.
    Merged().Items(2).FirstCol = 7;
    Delete();
    EXPECT_EQ(Captions(), QStringList({QStringLiteral("Merged Cells 1"), QStringLiteral("Merged Cells 3")}));
    ASSERT_EQ(Merged().Count(), 2);
    EXPECT_EQ(Merged().Items(1).FirstCol, 7);
    // Deleting index 1 of three lets the former third item move up, and the focus goes to the item
    // now standing at that same index.
    EXPECT_EQ(Focused(), root->Items(1));

    // Added beside an item: the focus stays; the free number is taken.
    Add();
    // With 1 and 3 in use the new item gets 2 and is appended at the end. A number made from the
    // count would be 2 + 1 = 3 here and would give two items the same caption. Tree order and
    // number order therefore differ from now on.
    EXPECT_EQ(Captions(), QStringList({QStringLiteral("Merged Cells 1"), QStringLiteral("Merged Cells 3"),
                                       QStringLiteral("Merged Cells 2")}));
    EXPECT_EQ(Focused(), root->Items(1));
    EXPECT_EQ(Merged().Count(), 3);

    // Deleting the last focuses the previous one, the last one left the root.
    Focus(root->Items(2));
    Delete();
    // The three deletes walk down the list: index 2 of three goes and index 1 is focused, index 1
    // of two goes and index 0 is focused, then index 0 goes and the root is left.
    EXPECT_EQ(Focused(), root->Items(1));
    Delete();
    Delete();
    EXPECT_EQ(Focused(), root);
    EXPECT_EQ(Merged().Count(), 0);
    EXPECT_FALSE(wizard->XLSPage->tbtDelXLSExtension->isEnabled());
    // With the root focused the button is disabled, so this click must change nothing. The four
    // roots counted next show that the root itself was not removed.
    Delete();
    EXPECT_EQ(wizard->XLSPage->tlXLSExtensions->Count(), 4);
}

TEST_F(ExportWizardXlsExtensions, NumericEditsAreClampedToTheirFieldAndShowWhatIsStored)
{
    Add();
    // Pointers to members tie an edit to the field it writes, so one loop serves the four edits.
    // The stored number and the shown text are kept apart because the page must also correct what
    // the user sees, not just what it keeps.
    struct Case {
        QLineEdit* TExportXLSPage::*Edit;
        int TxlsMergedCells::*Field;
        QString Typed;
        int Stored;
        QString Shown;
    };
    // The field runs from 0 to 65535. 70000 and -5 are cut to the nearer end, text that is no
    // number gives 0, and blanks around 40 are ignored. 99999999999 does not fit a 32-bit int, yet
    // must still end at 65535 and not at 0 as a failed conversion. The cases share one item and
    // run in order, so FirstRow is left at 65535 for the check at the end of the test.
    const Case cases[] = {
        {&TExportXLSPage::edXLSMergedCellsFirstCol, &TxlsMergedCells::FirstCol, QStringLiteral("12"), 12, QStringLiteral("12")},
        {&TExportXLSPage::edXLSMergedCellsFirstRow, &TxlsMergedCells::FirstRow, QStringLiteral("70000"), 65535, QStringLiteral("65535")},
        {&TExportXLSPage::edXLSMergedCellsLastCol, &TxlsMergedCells::LastCol, QStringLiteral("text"), 0, QStringLiteral("0")},
        {&TExportXLSPage::edXLSMergedCellsLastRow, &TxlsMergedCells::LastRow, QStringLiteral("-5"), 0, QStringLiteral("0")},
        {&TExportXLSPage::edXLSMergedCellsLastRow, &TxlsMergedCells::LastRow, QStringLiteral("99999999999"), 65535, QStringLiteral("65535")},
        {&TExportXLSPage::edXLSMergedCellsLastCol, &TxlsMergedCells::LastCol, QStringLiteral(" 40 "), 40, QStringLiteral("40")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        QLineEdit* edit = (*wizard->XLSPage).*c.Edit;
        edit->setText(c.Typed);
        // QLineEdit sends editingFinished when the user leaves the field or presses Enter, not on
        // setText(), so the test has to send it itself to take the edit through to its end.
        emit edit->editingFinished();
        EXPECT_EQ(Merged().Items(0).*c.Field, c.Stored);
        EXPECT_EQ(edit->text(), c.Shown);
    }
    // The editors follow the focused item and are off on the root.
    Focus(root);
    EXPECT_FALSE(wizard->XLSPage->edXLSMergedCellsFirstCol->isEnabled());
    Focus(root->Items(0));
    EXPECT_TRUE(wizard->XLSPage->edXLSMergedCellsFirstCol->isEnabled());
    // The value comes back from the item: the root was focused in between, and the clamped 65535
    // is shown, not the 70000 that was typed.
    EXPECT_EQ(wizard->XLSPage->edXLSMergedCellsFirstRow->text(), QStringLiteral("65535"));
}

TEST_F(ExportWizardXlsExtensions, RangesGoIntoTemplatesAndTheTreeIsRebuilt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Item i is added on the root and then filled directly in the engine, past the editors. The
    // first range becomes {1, 2, 3, 4} and the second {2, 2, 4, 4}, so the two differ in FirstCol
    // and LastCol and a swap on loading would be noticed.
    for (int i = 0; i < 2; ++i) {
        Focus(root);
        Add();
        TxlsMergedCells& m = Merged().Items(i);
        m = {1 + i, 2, 3 + i, 4};
    }
    const QString file = dir.filePath(QStringLiteral("t.exp"));
    ASSERT_TRUE(wizard->StoreTemplate(file));
    // The template is loaded into a second wizard, so whatever is found there came out of the file
    // and is not left over from the edits above.
    test::TTestExportWizard other;
    other.SetExportTypeIndex(aeXLS);
    ASSERT_TRUE(other.RestoreTemplate(file));
    const TxlsMergedCellList& loaded = other.GetEngine()->XLSComponent()->MergedCells();
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Items(1).FirstCol, 2);
    EXPECT_EQ(loaded.Items(1).LastCol, 4);
    // Looked up after RestoreTemplate(), because loading fills the tree anew and the nodes must be
    // those of the finished tree.
    TcxTreeListNode* otherRoot = other.XLSPage->tlXLSExtensions->Items(kMergedRoot);
    ASSERT_EQ(otherRoot->Count(), 2);
    EXPECT_EQ(otherRoot->Items(1)->Texts(0), QStringLiteral("Merged Cells 2"));
    EXPECT_EQ(other.XLSPage->tlXLSExtensions->FocusedNode(), otherRoot->Items(0));
    // Loading focuses the first range, and the editors must have followed: its LastCol is 3 + 0 =
    // 3, while the second range would show 4.
    EXPECT_EQ(other.XLSPage->edXLSMergedCellsLastCol->text(), QStringLiteral("3"));
}

// A wizard that keeps the refusals of the target's open button instead of showing them.
class TRefusalWizard : public test::TTestExportWizard {
public:
    TRefusalWizard()
    {
        // Set in the constructor, so the page's own way of reporting is replaced before a test can
        // press the button. The texts are collected per wizard, and a test that presses more than
        // once has to clear them itself.
        XLSPage->ShowXLSHyperlinkRefusal = [this](const QString& text) { Refusals << text; };
    }
    QStringList Refusals;
};

// Stands in for the desktop when a target is opened. It needs Q_OBJECT because QDesktopServices
// reaches the handler through the meta-object; as the class is declared in a .cpp, the moc output
// is included at the end of the file, and that include has to stay.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // Called by name: the string "Open" given to setUrlHandler() must match this slot, and its one
    // parameter must be a QUrl. A rename here is not noticed by the compiler.
    void Open(const QUrl& url) { Opened << url; }
};

// The fixture for the links, notes and cells. Unlike the one above it sets no focus of its own, so
// a test can check which node the page picks by itself after the type is chosen.
class ExportWizardXlsExtensionItems : public ::testing::Test {
public:
    void SetUp() override
    {
        wizard = std::make_unique<TRefusalWizard>();
        wizard->SetExportTypeIndex(aeXLS);
        wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tshXLSExtensions);
    }
    THalvane4XLS* Xls() const { return wizard->GetEngine()->XLSComponent(); }
    // Looks the root up on each call instead of keeping a pointer, so the helpers built on it stay
    // right after FillXLSExtensions() has rebuilt the tree.
    TcxTreeListNode* Root(int index) const { return wizard->XLSPage->tlXLSExtensions->Items(index); }
    QStringList Captions(int rootIndex) const
    {
        QStringList out;
        for (int i = 0; i < Root(rootIndex)->Count(); ++i)
            out << Root(rootIndex)->Items(i)->Texts(0);
        return out;
    }
    void Focus(TcxTreeListNode* node) { wizard->XLSPage->tlXLSExtensions->SetFocusedNode(node); }
    TcxTreeListNode* Focused() const { return wizard->XLSPage->tlXLSExtensions->FocusedNode(); }
    // Focuses the root before the click, so the new item also takes the focus and the edits that
    // follow go to it. Pressing the button beside an item would leave the editors on the old one.
    void AddOn(int rootIndex)
    {
        Focus(Root(rootIndex));
        wizard->XLSPage->tbtAddXLSExtension->click();
    }
    // Sends both signals a user's input would cause: setText() gives textChanged, and
    // editingFinished is sent by hand. The column and row of a cell are typed this way; other
    // edits in these tests use setText() alone and are expected to be stored at once.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->editingFinished();
    }

    std::unique_ptr<TRefusalWizard> wizard;
};

TEST_F(ExportWizardXlsExtensionItems, RootsPagesAndTheFirstItemFocusedAfterLoading)
{
    struct TRoot {
        int Index;
        QString Caption;
        QWidget* TExportXLSPage::*Page;
        QString AddHint;
    };
    // Each root has its own page in pcXLSExtensions and its own hint on the shared Add button. The
    // page is held as a member pointer, so the loop can compare it with the current widget of this
    // wizard.
    const TRoot roots[] = {
        {kHyperlinksRoot, QStringLiteral("Hyperlinks"), &TExportXLSPage::tshXLSHyperlinks, QStringLiteral("Add hyperlink")},
        {kNotesRoot, QStringLiteral("Notes"), &TExportXLSPage::tshXLSNotes, QStringLiteral("Add note")},
        {kCellsRoot, QStringLiteral("Cells"), &TExportXLSPage::tshXLSCells, QStringLiteral("Add cell")},
        {kMergedRoot, QStringLiteral("Merged Cells"), &TExportXLSPage::tshXLSMergedCells, QStringLiteral("Add merged cells")},
    };
    ASSERT_EQ(wizard->XLSPage->tlXLSExtensions->Count(), 4);
    // With no items at all the focus falls on the first root, and nothing can be deleted.
    EXPECT_EQ(Focused(), Root(kHyperlinksRoot));
    for (const TRoot& r : roots) {
        SCOPED_TRACE(r.Caption.toStdString());
        Focus(Root(r.Index));
        EXPECT_EQ(Root(r.Index)->Texts(0), r.Caption);
        EXPECT_EQ(wizard->XLSPage->pcXLSExtensions->currentWidget(), (*wizard->XLSPage).*r.Page);
        EXPECT_EQ(wizard->XLSPage->tbtAddXLSExtension->toolTip(), r.AddHint);
        EXPECT_FALSE(wizard->XLSPage->tbtDelXLSExtension->isEnabled());
    }

    // A note and no hyperlink: the note; then a hyperlink too: the hyperlink, under its title.
    Xls()->AddNote().Lines = {QStringLiteral("n")};
    Xls()->Cells().Add();
    // The note and the cell were put straight into the engine, past the page, so the tree does not
    // know them until it is filled again.
    wizard->XLSPage->FillXLSExtensions();
    // The focus goes to the first item in root order, not to the first root: Hyperlinks is empty
    // and is passed over, and the note is found before the cell.
    EXPECT_EQ(Focused(), Root(kNotesRoot)->Items(0));
    EXPECT_EQ(Captions(kNotesRoot), QStringList{QStringLiteral("Note_1")});
    EXPECT_EQ(Captions(kCellsRoot), QStringList{QStringLiteral("Cell(Col: 0 Row: 0)")});
    Xls()->AddHyperlink().Title = QStringLiteral("Home");
    wizard->XLSPage->FillXLSExtensions();
    EXPECT_EQ(Focused(), Root(kHyperlinksRoot)->Items(0));
    // A link that has a title is listed under it, while the note, which has lines but no title,
    // got the numbered caption Note_1.
    EXPECT_EQ(Captions(kHyperlinksRoot), QStringList{QStringLiteral("Home")});
    EXPECT_TRUE(wizard->XLSPage->tbtDelXLSExtension->isEnabled());
    EXPECT_EQ(wizard->XLSPage->tbtDelXLSExtension->toolTip(), QStringLiteral("Delete hyperlink"));
}

// Three added on the root, the second deleted, one added again: the free number is reused
// and the collection follows the tree.
TEST_F(ExportWizardXlsExtensionItems, AddAndDeleteNumberEachKind)
{
    // The three lists have different types, so the count is reached through a function instead of
    // a common member pointer.
    struct TCase {
        int Root;
        QString Prefix;
        std::function<int(THalvane4XLS*)> Count;
    };
    const TCase cases[] = {
        {kHyperlinksRoot, QStringLiteral("Hyperlink_"), [](THalvane4XLS* x) { return x->Hyperlinks().Count(); }},
        {kNotesRoot, QStringLiteral("Note_"), [](THalvane4XLS* x) { return x->Notes().Count(); }},
        {kMergedRoot, QStringLiteral("Merged Cells "), [](THalvane4XLS* x) { return x->MergedCells().Count(); }},
    };
    // The captions go from 1, 2, 3 to 1, 3 after the delete and to 1, 3, 2 after the add. Here the
    // add is made on the root, so the freed number is reused there as well as beside an item.
    // Numbers are counted per kind: each pass starts at 1 again although the earlier kinds already
    // hold items.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Prefix.toStdString());
        for (int i = 0; i < 3; ++i)
            AddOn(c.Root);
        EXPECT_EQ(Focused(), Root(c.Root)->Items(2));
        Focus(Root(c.Root)->Items(1));
        wizard->XLSPage->tbtDelXLSExtension->click();
        EXPECT_EQ(c.Count(Xls()), 2);
        AddOn(c.Root);
        EXPECT_EQ(Captions(c.Root), QStringList({c.Prefix + QStringLiteral("1"), c.Prefix + QStringLiteral("3"),
                                                 c.Prefix + QStringLiteral("2")}));
        EXPECT_EQ(c.Count(Xls()), 3);
    }
    // A hyperlink's title is its caption; the other kinds stayed apart.
    EXPECT_EQ(Xls()->Hyperlinks().Items(1).Title, QStringLiteral("Hyperlink_3"));
    // The loop has left three links, three notes and three merged ranges behind, yet no cell may
    // have appeared among them.
    EXPECT_EQ(Xls()->Cells().Count(), 0);

    // Cells are captioned by their place; deleting the last one focuses the root.
    AddOn(kCellsRoot);
    EXPECT_EQ(Captions(kCellsRoot), QStringList{QStringLiteral("Cell(Col: 0 Row: 0)")});
    wizard->XLSPage->tbtDelXLSExtension->click();
    // With the one cell gone the focus stays within its kind and goes to the Cells root, although
    // the other roots still have items.
    EXPECT_EQ(Focused(), Root(kCellsRoot));
    EXPECT_EQ(Xls()->Cells().Count(), 0);
}

TEST_F(ExportWizardXlsExtensionItems, HyperlinkEditsReachTheItem)
{
    // Two links, so that the second, focused after its add, takes the edits and the first can show
    // afterwards that nothing leaked into it.
    AddOn(kHyperlinksRoot);
    AddOn(kHyperlinksRoot);
    struct TCase {
        QLineEdit* TExportXLSPage::*Edit;
        int TxlsHyperlink::*Field;
        QString Typed;
        int Stored;
        QString Shown;
    };
    const TCase cases[] = {
        {&TExportXLSPage::edXLSHyperlinkRow, &TxlsHyperlink::Row, QStringLiteral("12"), 12, QStringLiteral("12")},
        {&TExportXLSPage::edXLSHyperlinkRow, &TxlsHyperlink::Row, QStringLiteral("70000"), 65535, QStringLiteral("65535")},
        {&TExportXLSPage::edXLSHyperlinkCol, &TxlsHyperlink::Col, QStringLiteral("x"), 0, QStringLiteral("0")},
        {&TExportXLSPage::edXLSHyperlinkCol, &TxlsHyperlink::Col, QStringLiteral("3"), 3, QStringLiteral("3")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        QLineEdit* edit = (*wizard->XLSPage).*c.Edit;
        // There is no editingFinished here: the page must store and correct the value during
        // setText() itself. When the call returns, 70000 has already become 65535 in both the item
        // and the edit.
        edit->setText(c.Typed);
        EXPECT_EQ(Xls()->Hyperlinks().Items(1).*c.Field, c.Stored);
        EXPECT_EQ(edit->text(), c.Shown);
    }
    wizard->XLSPage->edXLSHyperlinkTitle->setText(QStringLiteral("Prices"));
    wizard->XLSPage->edXLSHyperlinkTarget->setText(QStringLiteral("https://example.test/prices"));
    wizard->XLSPage->edXLSHyperlinkScreenTip->setText(QStringLiteral("Price list"));
    // The second button of the group must give hlsLocalFile. The first link keeps hlsURL, so the
    // click changed the focused link and not a setting shared by both.
    wizard->XLSPage->rgXLSHyperlinkStyle->ItemButton(1)->click();
    const TxlsHyperlink& h = Xls()->Hyperlinks().Items(1);
    EXPECT_EQ(h.ScreenTip, QStringLiteral("Price list"));
    EXPECT_EQ(h.Title, QStringLiteral("Prices"));
    // The caption in the tree follows the title while it is being edited, without a refill.
    EXPECT_EQ(Root(kHyperlinksRoot)->Items(1)->Texts(0), QStringLiteral("Prices"));
    EXPECT_EQ(h.Target, QStringLiteral("https://example.test/prices"));
    EXPECT_EQ(h.Style, TxlsExtrasEnums::hlsLocalFile);
    // The first one is untouched and shows its own values; the root disables the page.
    Focus(Root(kHyperlinksRoot)->Items(0));
    EXPECT_EQ(wizard->XLSPage->edXLSHyperlinkTitle->text(), QStringLiteral("Hyperlink_1"));
    EXPECT_EQ(wizard->XLSPage->edXLSHyperlinkRow->text(), QStringLiteral("0"));
    // The first link was given no screen tip, so the edit must be emptied on the change of focus;
    // text left from the second link would show up here.
    EXPECT_EQ(wizard->XLSPage->edXLSHyperlinkScreenTip->text(), QString());
    EXPECT_EQ(Xls()->Hyperlinks().Items(0).Style, TxlsExtrasEnums::hlsURL);
    Focus(Root(kHyperlinksRoot));
    EXPECT_FALSE(wizard->XLSPage->edXLSHyperlinkTitle->isEnabled());
}

TEST_F(ExportWizardXlsExtensionItems, TargetButtonOpensOnlySafeTargets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An absolute path in the temporary directory. The file is written in a block of its own, so
    // it is closed before its permissions are changed, and the execute permission set there makes
    // it a program and not a mere document.
    const QString program = dir.filePath(QStringLiteral("tool"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TUrlRecorder recorder;
    // Handlers for the three schemes make sure that a target which is opened ends in the recorder
    // and starts no browser or program on the machine running the test. For the refused ones they
    // also let the test see that no opening was tried.
    for (const char* scheme : {"https", "javascript", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "Open");
    struct TCase {
        QString Target;
        bool Opens;
    };
    const TCase cases[] = {
        {QStringLiteral("https://example.test/"), true},
        {QStringLiteral("javascript:alert(1)"), false},
        {program, false},
    };
    AddOn(kHyperlinksRoot);
    // Both lists are emptied on each pass, so the counts belong to one target. A target must do
    // exactly one of two things: open once without a message, or give one message and open
    // nothing.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target.toStdString());
        recorder.Opened.clear();
        wizard->Refusals.clear();
        wizard->XLSPage->edXLSHyperlinkTarget->setText(c.Target);
        // Button(0) is the action inside the edit. It is triggered after setText(), so it works on
        // the text just entered.
        wizard->XLSPage->edXLSHyperlinkTarget->Button(0)->trigger();
        EXPECT_EQ(recorder.Opened.size(), c.Opens ? 1 : 0);
        // An ASSERT, because the next check reads the first refusal and must not index an empty
        // list.
        ASSERT_EQ(wizard->Refusals.size(), c.Opens ? 0 : 1);
        if (!c.Opens) {
            EXPECT_EQ(wizard->Refusals[0], QStringLiteral("The target %1 is not opened from here").arg(c.Target));
        }
    }
    // URL handlers belong to the whole process while the recorder is local to this test, so they
    // are taken out before it goes away; later tests then find the normal handling again.
    for (const char* scheme : {"https", "javascript", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

TEST_F(ExportWizardXlsExtensionItems, NoteEditsReachTheItem)
{
    AddOn(kNotesRoot);
    // A new note takes the default note format: bold, in its font even where that is not
    // installed.
    EXPECT_TRUE(wizard->XLSPage->btnXLSNoteFontBold->isChecked());
    // The box must show the name held by the item even when the font is missing from the system,
    // as a list of installed fonts alone would leave it blank or on another face.
    EXPECT_EQ(wizard->XLSPage->cbXLSNoteFont->currentText(),
              Xls()->Notes().Items(0).Format.Font.Name);
    EXPECT_FALSE(wizard->XLSPage->cbXLSNoteFont->currentText().isEmpty());
    wizard->XLSPage->cbXLSNoteFont->setEditText(QStringLiteral("No Such Face"));
    EXPECT_EQ(Xls()->Notes().Items(0).Format.Font.Name, QStringLiteral("No Such Face"));
    wizard->XLSPage->edXLSNoteRow->setText(QStringLiteral("4"));
    wizard->XLSPage->edXLSNoteCol->setText(QStringLiteral("99999"));
    // The editor's plain text is split at the line break into the note's list of lines, "first"
    // and "second". The way back is checked further down, where the same text must appear again.
    wizard->XLSPage->mmXLSNoteLines->setPlainText(QStringLiteral("first\nsecond"));
    wizard->XLSPage->trXLSNoteTransparency->setValue(30);
    // Bold starts switched on in a new note, so this click switches it off; with italic added the
    // style must be exactly xfsItalic, with no bold bit left over.
    wizard->XLSPage->btnXLSNoteFontBold->click();
    wizard->XLSPage->btnXLSNoteFontItalic->click();
    wizard->XLSPage->btnXLSNoteUnderlineDouble->click();
    wizard->XLSPage->btnXLSNoteUnderlineSingleAccounting->click();
    wizard->XLSPage->btnXLSNoteHorizontalRight->click();
    wizard->XLSPage->rgXLSNoteOrientation->ItemButton(3)->click();
    // "big" is no font size. The text must not be stored as 0; the size expected afterwards is 8.
    wizard->XLSPage->cbXLSNoteFontSize->setEditText(QStringLiteral("big"));
    // A reference into the engine's list, read until the second note is added. After that the
    // items are fetched again by index.
    const TxlsNote& n = Xls()->Notes().Items(0);
    EXPECT_EQ(n.Row, 4);
    EXPECT_EQ(n.Col, 65535);
    EXPECT_EQ(wizard->XLSPage->edXLSNoteCol->text(), QStringLiteral("65535"));
    EXPECT_EQ(n.Lines, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(n.Format.Transparency, 30);
    EXPECT_EQ(wizard->XLSPage->laXLSNoteTransparency->text(), QStringLiteral("Transparency - 30%"));
    EXPECT_EQ(n.Format.Font.Style, xfsItalic);
    // One underline button down at a time.
    EXPECT_EQ(n.Format.Font.Underline, fulSingleAccounting);
    EXPECT_FALSE(wizard->XLSPage->btnXLSNoteUnderlineDouble->isChecked());
    EXPECT_EQ(n.Format.Alignment.Horizontal, halRight);
    EXPECT_EQ(n.Format.Orientation, xlrClockWise);
    EXPECT_EQ(n.Format.Font.Size, 8);
    // A second click on the alignment button that is down releases it, and the note falls back to
    // halGeneral. An alignment can thus be switched off without choosing another.
    wizard->XLSPage->btnXLSNoteHorizontalRight->click();
    EXPECT_EQ(n.Format.Alignment.Horizontal, halGeneral);

    // The gradient choices only with a gradient fill.
    EXPECT_TRUE(wizard->XLSPage->rbXLSNoteFillSolid->isChecked());
    // The array of radio buttons is indexed by the gradient enumerator, so its order has to follow
    // that enum.
    EXPECT_FALSE(wizard->XLSPage->rbXLSNoteGradient[ngrVertical]->isEnabled());
    wizard->XLSPage->rbXLSNoteFillGradient->click();
    EXPECT_TRUE(wizard->XLSPage->rbXLSNoteGradient[ngrVertical]->isEnabled());
    wizard->XLSPage->rbXLSNoteGradient[ngrFromCenter]->click();
    EXPECT_EQ(n.Format.FillType, nftGradient);
    EXPECT_EQ(n.Format.Gradient, ngrFromCenter);

    // Shown again from the item.
    AddOn(kNotesRoot);
    // The slider stood at 30 from the first note. Showing the new one must set it to 0 without
    // writing to either item; the value 30 read back below and the 0 stored in the second note
    // cover both directions.
    EXPECT_EQ(wizard->XLSPage->trXLSNoteTransparency->value(), 0);
    Focus(Root(kNotesRoot)->Items(0));
    EXPECT_EQ(wizard->XLSPage->trXLSNoteTransparency->value(), 30);
    EXPECT_EQ(wizard->XLSPage->mmXLSNoteLines->toPlainText(), QStringLiteral("first\nsecond"));
    EXPECT_TRUE(wizard->XLSPage->rbXLSNoteGradient[ngrFromCenter]->isChecked());
    EXPECT_TRUE(wizard->XLSPage->btnXLSNoteUnderlineSingleAccounting->isChecked());
    EXPECT_EQ(Xls()->Notes().Items(1).Format.Transparency, 0);
}

TEST_F(ExportWizardXlsExtensionItems, CellEditsCaptionTypeRulesAndItsFormatTabs)
{
    AddOn(kCellsRoot);
    Type(wizard->XLSPage->edXLSCellCol, QStringLiteral("3"));
    Type(wizard->XLSPage->edXLSCellRow, QStringLiteral("70000"));
    // The reference stays good for the whole test, since no other cell is added or deleted. The
    // row typed as 70000 is held at 65535, and the caption is built from the stored place, not
    // from the typed text.
    const TxlsCell& c = Xls()->Cells().Items(0);
    EXPECT_EQ(c.Col, 3);
    EXPECT_EQ(c.Row, 65535);
    EXPECT_EQ(Root(kCellsRoot)->Items(0)->Texts(0), QStringLiteral("Cell(Col: 3 Row: 65535)"));

    // The type of a cell decides which format edit can be used: the date format for ctDateTime,
    // the numeric one for ctNumeric, and neither for booleans and strings.
    struct TType {
        TxlsExtrasEnums::TxlsCellType Type;
        bool DateTime, Numeric;
    };
    const TType types[] = {
        {TxlsExtrasEnums::ctBoolean, false, false},
        {TxlsExtrasEnums::ctDateTime, true, false},
        {TxlsExtrasEnums::ctNumeric, false, true},
        {TxlsExtrasEnums::ctString, false, false},
    };
    for (const TType& t : types) {
        SCOPED_TRACE(int(t.Type));
        // The enumerator is used directly as the index in the box, so the entries of the box must
        // stand in the order of the enum.
        wizard->XLSPage->cbXLSCellType->setCurrentIndex(int(t.Type));
        EXPECT_EQ(c.CellType, t.Type);
        EXPECT_EQ(wizard->XLSPage->edXLSCellDateTimeFormat->isEnabled(), t.DateTime);
        EXPECT_EQ(wizard->XLSPage->laXLSCellDateTimeFormat->isEnabled(), t.DateTime);
        EXPECT_EQ(wizard->XLSPage->edXLSCellNumericFormat->isEnabled(), t.Numeric);
    }
    wizard->XLSPage->cbXLSCellType->setCurrentIndex(TxlsExtrasEnums::ctNumeric);
    wizard->XLSPage->edXLSCellValue->setText(QStringLiteral("abc"));
    // In a numeric cell, text that is no number reads as 0. The valid 2.5 after it must still get
    // through, so a bad entry does not block the edit.
    EXPECT_EQ(c.Value().toDouble(), 0);
    wizard->XLSPage->edXLSCellValue->setText(QStringLiteral("2.5"));
    EXPECT_EQ(c.NumericValue, 2.5);

    // The Font, Borders and Fill tabs edit the cell's format on its page.
    EXPECT_GE(wizard->XLSPage->pcXLSCells->indexOf(wizard->XLSPage->tsXLSFont), 0);
    EXPECT_GE(wizard->XLSPage->pcXLSCells->indexOf(wizard->XLSPage->tsXLSFill), 0);
    // indexOf() gives -1 for a page the tab widget does not hold. The Font tab is one widget moved
    // between two tab widgets, not a copy in each, so it has to be missing here while it is on the
    // cell page.
    EXPECT_LT(wizard->XLSPage->pcXLSDataFormat->indexOf(wizard->XLSPage->tsXLSFont), 0);
    wizard->XLSPage->sbuFontItalic->click();
    EXPECT_TRUE(c.Format.Font.Style & xfsItalic);
    // Back on the data format tab they are there again and edit the list's formats.
    wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tsXLSDataFormat);
    // Index 0 and not just any place: on its return the Font tab must come back in front of its
    // neighbours, where it was before the move.
    EXPECT_EQ(wizard->XLSPage->pcXLSDataFormat->indexOf(wizard->XLSPage->tsXLSFont), 0);
    EXPECT_LT(wizard->XLSPage->pcXLSCells->indexOf(wizard->XLSPage->tsXLSFont), 0);
    EXPECT_TRUE(wizard->XLSPage->sbuFontItalic->isEnabled());
    // A root of the cells: the page and the moved tabs are off.
    wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tshXLSExtensions);
    Focus(Root(kCellsRoot));
    // On the root the tabs have moved to the cell page again, but there is no cell behind them, so
    // their controls must be off. Otherwise a click on italic would have no cell to go to.
    EXPECT_GE(wizard->XLSPage->pcXLSCells->indexOf(wizard->XLSPage->tsXLSFont), 0);
    EXPECT_FALSE(wizard->XLSPage->sbuFontItalic->isEnabled());
    EXPECT_FALSE(wizard->XLSPage->edXLSCellCol->isEnabled());
}

// The option format of links reaches every listed hyperlink.
TEST_F(ExportWizardXlsExtensionItems, HyperlinkOptionFormatReachesTheLinks)
{
    // Two links exist before the format is changed, so the test shows that a change in the options
    // reaches items already in the list and not just the one that has the focus.
    AddOn(kHyperlinksRoot);
    AddOn(kHyperlinksRoot);
    wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tsXLSDataFormat);
    wizard->XLSPage->pcXLSFormats->setCurrentWidget(wizard->XLSPage->tshXLSOptions);
    // The fifth entry of the options list is the format for links. Selecting it points the shared
    // font buttons at that format, so the click on bold changes the option and not a single link.
    wizard->XLSPage->lstXLSOptions->SetFocusedNode(wizard->XLSPage->lstXLSOptions->Items(4));
    wizard->XLSPage->sbuFontBold->click();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Xls()->Hyperlinks().Items(i).Format.Font.Style & xfsBold) << i;
}

// Links, notes and cells go into templates and come back into the tree. Off while the
// engine's templates and copies carry only the merged ranges of these items.
TEST_F(ExportWizardXlsExtensionItems, LinksAndNotesGoIntoTemplates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AddOn(kHyperlinksRoot);
    wizard->XLSPage->edXLSHyperlinkRow->setText(QStringLiteral("7"));
    wizard->XLSPage->edXLSHyperlinkCol->setText(QStringLiteral("2"));
    wizard->XLSPage->edXLSHyperlinkTarget->setText(QStringLiteral("https://example.test/"));
    AddOn(kNotesRoot);
    wizard->XLSPage->edXLSNoteRow->setText(QStringLiteral("3"));
    wizard->XLSPage->edXLSNoteCol->setText(QStringLiteral("4"));
    wizard->XLSPage->mmXLSNoteLines->setPlainText(QStringLiteral("a\nb"));
    wizard->XLSPage->trXLSNoteTransparency->setValue(40);
    AddOn(kCellsRoot);
    Type(wizard->XLSPage->edXLSCellCol, QStringLiteral("6"));
    Type(wizard->XLSPage->edXLSCellRow, QStringLiteral("9"));
    wizard->XLSPage->edXLSCellValue->setText(QStringLiteral("fixed"));
    const QString file = dir.filePath(QStringLiteral("t.exp"));
    ASSERT_TRUE(wizard->StoreTemplate(file));

    test::TTestExportWizard other;
    other.SetExportTypeIndex(aeXLS);
    ASSERT_TRUE(other.RestoreTemplate(file));
    const THalvane4XLS* loaded = other.GetEngine()->XLSComponent();
    ASSERT_EQ(loaded->Hyperlinks().Count(), 1);
    EXPECT_EQ(loaded->Hyperlinks().Items(0).Row, 7);
    EXPECT_EQ(loaded->Hyperlinks().Items(0).Target, QStringLiteral("https://example.test/"));
    EXPECT_EQ(loaded->Hyperlinks().Items(0).Title, QStringLiteral("Hyperlink_1"));
    ASSERT_EQ(loaded->Notes().Count(), 1);
    EXPECT_EQ(loaded->Notes().Items(0).Text(), QStringLiteral("a\nb"));
    EXPECT_EQ(loaded->Notes().Items(0).Format.Transparency, 40);
    EXPECT_EQ(other.XLSPage->tlXLSExtensions->FocusedNode(), other.XLSPage->tlXLSExtensions->Items(kHyperlinksRoot)->Items(0));
}

// Extra cells are not stored in templates yet: the engine has no cell group.
TEST_F(ExportWizardXlsExtensionItems, CellsGoIntoTemplates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AddOn(kCellsRoot);
    Type(wizard->XLSPage->edXLSCellCol, QStringLiteral("6"));
    Type(wizard->XLSPage->edXLSCellRow, QStringLiteral("9"));
    wizard->XLSPage->edXLSCellValue->setText(QStringLiteral("fixed"));
    const QString file = dir.filePath(QStringLiteral("t.exp"));
    ASSERT_TRUE(wizard->StoreTemplate(file));
    test::TTestExportWizard other;
    other.SetExportTypeIndex(aeXLS);
    ASSERT_TRUE(other.RestoreTemplate(file));
    const THalvane4XLS* loaded = other.GetEngine()->XLSComponent();
    ASSERT_EQ(loaded->Cells().Count(), 1);
    EXPECT_EQ(loaded->Cells().Items(0).StringValue, QStringLiteral("fixed"));
    EXPECT_EQ(other.XLSPage->tlXLSExtensions->Items(kCellsRoot)->Items(0)->Texts(0), QStringLiteral("Cell(Col: 6 Row: 9)"));
}

// A wizard that knows its columns: the tree gets the Charts root; colours are answered.
class TChartWizard : public test::TTestExportWizard {
public:
    TChartWizard()
    {
        // Set before the type is chosen and the tree is filled, since the flag decides whether the
        // Charts root is put in. The colour callback ignores its arguments and returns Answer, so
        // no dialog waits for a user. It reads the member when it is called, so a test may change
        // the answer in between.
        XLSPage->OffersCharts = true;
        XLSPage->SelectXLSColorIndex = [this](uint8_t, const std::function<void()>&) { return Answer; };
    }
    uint8_t Answer = clrRed;
};

// With charts: Hyperlinks, Notes, Charts, Cells, Merged Cells.
constexpr int kChartsRoot = 2;

// The fixture for charts. The Charts root stands at index 2 and pushes Cells and Merged Cells one
// place down, so kCellsRoot and kMergedRoot, meant for a tree without charts, do not fit here.
class ExportWizardXlsCharts : public ::testing::Test {
public:
    void SetUp() override
    {
        wizard = std::make_unique<TChartWizard>();
        wizard->SetExportTypeIndex(aeXLS);
        wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tshXLSExtensions);
        // The columns come in an unsorted order on purpose, as one test checks the sorting in the
        // boxes. After them the tree is filled again, so it starts from the state with charts and
        // columns known.
        wizard->XLSPage->FillXLSChartColumns({QStringLiteral("QTY"), QStringLiteral("NAME"), QStringLiteral("PRICE")});
        wizard->XLSPage->FillXLSExtensions();
    }
    THalvane4XLS* Xls() const { return wizard->GetEngine()->XLSComponent(); }
    // Fetched from the tree on each call, so it gives the present Charts root even after a test
    // has refilled the tree.
    TcxTreeListNode* Charts() const { return wizard->XLSPage->tlXLSExtensions->Items(kChartsRoot); }
    static QStringList Captions(TcxTreeListNode* parent)
    {
        QStringList out;
        for (int i = 0; i < parent->Count(); ++i)
            out << parent->Items(i)->Texts(0);
        return out;
    }
    void Focus(TcxTreeListNode* node) { wizard->XLSPage->tlXLSExtensions->SetFocusedNode(node); }
    TcxTreeListNode* Focused() const { return wizard->XLSPage->tlXLSExtensions->FocusedNode(); }
    void Add() { wizard->XLSPage->tbtAddXLSExtension->click(); }
    void Delete() { wizard->XLSPage->tbtDelXLSExtension->click(); }
    // A chart added on the root, with two series added on its group; the chart is focused.
    TcxTreeListNode* ChartWithTwoSeries()
    {
        // An add on the root focuses the new chart, which is how its node is obtained. The chart
        // comes with one child, the group that holds its series.
        Focus(Charts());
        Add();
        TcxTreeListNode* chart = Focused();
        Focus(chart->Items(0));
        Add();
        // The first series has taken the focus, so the group is focused again to make the second
        // add happen under the same conditions. The last call puts the focus back on the chart,
        // where its own editors are on.
        Focus(chart->Items(0));
        Add();
        Focus(chart);
        return chart;
    }

    std::unique_ptr<TChartWizard> wizard;
};

TEST_F(ExportWizardXlsCharts, ChartsAndSeriesAreAddedNumberedAndDeletedWithTheFocusRules)
{
    QStringList roots;
    for (int i = 0; i < wizard->XLSPage->tlXLSExtensions->Count(); ++i)
        roots << wizard->XLSPage->tlXLSExtensions->Items(i)->Texts(0);
    EXPECT_EQ(roots, QStringList({QStringLiteral("Hyperlinks"), QStringLiteral("Notes"), QStringLiteral("Charts"),
                                  QStringLiteral("Cells"), QStringLiteral("Merged Cells")}));
    Focus(Charts());
    EXPECT_EQ(wizard->XLSPage->pcXLSExtensions->currentWidget(), wizard->XLSPage->tshXLSCharts);
    EXPECT_EQ(wizard->XLSPage->tbtAddXLSExtension->toolTip(), QStringLiteral("Add chart"));
    EXPECT_FALSE(wizard->XLSPage->tbtDelXLSExtension->isEnabled());
    EXPECT_FALSE(wizard->XLSPage->edXLSChartTitle->isEnabled());

    for (int i = 0; i < 3; ++i) {
        Focus(Charts());
        Add();
    }
    EXPECT_EQ(Focused(), Charts()->Items(2));
    Focus(Charts()->Items(1));
    Delete();
    // The same rules as for the flat kinds hold on this level: the chart that moved up to index 1
    // is focused, and the add beside it leaves it so.
    EXPECT_EQ(Focused(), Charts()->Items(1));
    Add(); // beside a chart: the focus stays
    EXPECT_EQ(Focused(), Charts()->Items(1));
    EXPECT_EQ(Captions(Charts()), QStringList({QStringLiteral("Chart_1"), QStringLiteral("Chart_3"), QStringLiteral("Chart_2")}));
    ASSERT_EQ(Xls()->Charts().Count(), 3);
    // A new chart is given its numbered caption as title too, and the engine's list keeps the
    // order of the tree: 1, 3, 2.
    EXPECT_EQ(Xls()->Charts().Items(1).Title, QStringLiteral("Chart_3"));
    EXPECT_EQ(Xls()->Charts().Items(2).Title, QStringLiteral("Chart_2"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Captions(Charts()->Items(i)), QStringList{QStringLiteral("Series")});

    // Series of the second chart: on the group, beside a series, after a delete.
    TcxTreeListNode* group = Charts()->Items(1)->Items(0);
    // The group is a level of its own and plays the part of a root: an add on it focuses the new
    // series, an add beside a series does not. Numbers start at 1 within the chart.
    for (int i = 0; i < 3; ++i) {
        Focus(group);
        Add();
    }
    EXPECT_EQ(Focused(), group->Items(2));
    EXPECT_EQ(wizard->XLSPage->pcXLSExtensions->currentWidget(), wizard->XLSPage->tshXLSSeries);
    EXPECT_EQ(wizard->XLSPage->tbtDelXLSExtension->toolTip(), QStringLiteral("Delete series"));
    Focus(group->Items(1));
    Delete();
    EXPECT_EQ(Focused(), group->Items(1));
    Add();
    EXPECT_EQ(Focused(), group->Items(1));
    EXPECT_EQ(Captions(group), QStringList({QStringLiteral("Series_1"), QStringLiteral("Series_3"), QStringLiteral("Series_2")}));
    // Refers to the series inside the second chart, so it may be read as long as that chart
    // exists. The last read comes before the deletes of the charts below.
    const TxlsChartSeriesList& series = Xls()->Charts().Items(1).Series;
    ASSERT_EQ(series.Count(), 3);
    EXPECT_EQ(series.Items(1).Title, QStringLiteral("Series_3"));
    EXPECT_EQ(Xls()->Charts().Items(0).Series.Count(), 0);
    // From index 1 of three the focus stays at 1, then goes to 0, and after the third delete to
    // the group. The group remains even when it is empty, so series can be added again.
    Delete();
    Delete();
    Delete();
    EXPECT_EQ(Focused(), group);
    EXPECT_EQ(series.Count(), 0);

    // The last chart goes to the previous one, the last one left to the root.
    Focus(Charts()->Items(2));
    // The focus goes from chart 2 to chart 1, then to chart 0 and at last to the root. The charts
    // deleted here still have their groups; the delete takes the chart with what hangs below it.
    Delete();
    EXPECT_EQ(Focused(), Charts()->Items(1));
    Delete();
    Delete();
    EXPECT_EQ(Focused(), Charts());
    EXPECT_EQ(Xls()->Charts().Count(), 0);
    EXPECT_FALSE(wizard->XLSPage->tbtDelXLSExtension->isEnabled());
}

TEST_F(ExportWizardXlsCharts, DeletingTheSeriesGroupDeletesTheSeries)
{
    TcxTreeListNode* chart = ChartWithTwoSeries();
    ASSERT_EQ(Xls()->Charts().Items(0).Series.Count(), 2);
    Focus(chart->Items(0));
    // The group is not an item with fields, yet Delete is offered on it, unlike on the roots at
    // the top. It stands for the series of the chart taken together.
    EXPECT_TRUE(wizard->XLSPage->tbtDelXLSExtension->isEnabled());
    EXPECT_FALSE(wizard->XLSPage->edXLSSeriesTitle->isEnabled()); // the group has no series of its own
    Delete();
    EXPECT_EQ(Xls()->Charts().Items(0).Series.Count(), 0);
    // The group node goes together with its series, so the chart has no child left, while the
    // chart itself stays and takes the focus.
    EXPECT_EQ(chart->Count(), 0);
    EXPECT_EQ(Focused(), chart);
    EXPECT_EQ(Xls()->Charts().Count(), 1);
}

// Each choice enables its own controls and disables the other's; nothing is on for the root.
TEST_F(ExportWizardXlsCharts, ColumnAgainstCustomAndAutoAgainstCustom)
{
    TcxTreeListNode* chart = ChartWithTwoSeries();
    // One row is one choice: the node to focus, the button to press, one control that must be on
    // afterwards and one that must be off. Stored reads the engine's value as an int, because the
    // choices belong to different enums.
    struct TCase {
        const char* Name;
        TcxTreeListNode* Node;
        QRadioButton* Choice;
        QWidget* On;
        QWidget* Off;
        std::function<int()> Stored;
        int Expected;
    };
    TfmCustomExport& w = *wizard;
    const TxlsChart& c = Xls()->Charts().Items(0);
    // Custom comes before column, and custom before auto, within each pair, so the later case has
    // to undo the earlier one and cannot pass on the starting state. Some choices appear twice in
    // order to check further controls under the same rule. The series rows use the second series,
    // which leaves the first as a witness.
    const TCase cases[] = {
        {"category custom", chart, w.XLSPage->rbXLSChartCategoryLabelCustom, w.XLSPage->edXLSChartCategoryLabelsRow2, w.XLSPage->cbXLSChartCategoryLabelColumn,
         [&] { return int(c.CategoryLabelsType); }, TxlsChartEnums::rtCustom},
        {"category column", chart, w.XLSPage->rbXLSChartCategoryLabelColumn, w.XLSPage->cbXLSChartCategoryLabelColumn, w.XLSPage->edXLSChartCategoryLabelsCol1,
         [&] { return int(c.CategoryLabelsType); }, TxlsChartEnums::rtColumn},
        {"position custom", chart, w.XLSPage->rbXLSChartCustomPosition, w.XLSPage->edXLSChartPositionY2, w.XLSPage->edXLSChartLeft,
         [&] { return int(c.Position.PositionType); }, TxlsChartEnums::cptCustom},
        {"position custom, placement", chart, w.XLSPage->rbXLSChartCustomPosition, w.XLSPage->edXLSChartPositionX1, w.XLSPage->rgXLSChartPlacement,
         [&] { return int(c.Position.PositionType); }, TxlsChartEnums::cptCustom},
        {"position auto", chart, w.XLSPage->rbXLSChartAutoPosition, w.XLSPage->rgXLSChartPlacement, w.XLSPage->edXLSChartPositionX1,
         [&] { return int(c.Position.PositionType); }, TxlsChartEnums::cptAuto},
        {"position auto, sizes", chart, w.XLSPage->rbXLSChartAutoPosition, w.XLSPage->edXLSChartWidth, w.XLSPage->edXLSChartPositionY1,
         [&] { return int(c.Position.PositionType); }, TxlsChartEnums::cptAuto},
        {"series custom", chart->Items(0)->Items(1), w.XLSPage->rbXLSSeriesCustom, w.XLSPage->edXLSSeriesDataRangeCol2, w.XLSPage->cbXLSSeriesColumn,
         [&] { return int(c.Series.Items(1).DataRangeType); }, TxlsChartEnums::rtCustom},
        {"series column", chart->Items(0)->Items(1), w.XLSPage->rbXLSSeriesColumn, w.XLSPage->cbXLSSeriesColumn, w.XLSPage->edXLSSeriesDataRangeRow1,
         [&] { return int(c.Series.Items(1).DataRangeType); }, TxlsChartEnums::rtColumn},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        Focus(t.Node);
        t.Choice->click();
        EXPECT_EQ(t.Stored(), t.Expected);
        EXPECT_TRUE(t.On->isEnabled());
        EXPECT_FALSE(t.Off->isEnabled());
        // Shown again from the item, the rule holds.
        Focus(Charts());
        // The focus has been on the Charts root, where the controls are off, so coming back makes
        // the page set them again from the item. This catches rules applied on a click but not on
        // loading.
        Focus(t.Node);
        EXPECT_TRUE(t.Choice->isChecked());
        EXPECT_TRUE(t.On->isEnabled());
        EXPECT_FALSE(t.Off->isEnabled());
    }
    EXPECT_EQ(c.Series.Items(0).DataRangeType, TxlsChartEnums::rtColumn); // the other series kept its own
    Focus(Charts());
    // The controls are of different classes, so the list is given the type QWidget* explicitly;
    // the compiler could not deduce a common one from them.
    for (QWidget* control : std::initializer_list<QWidget*>{w.XLSPage->cbXLSChartCategoryLabelColumn, w.XLSPage->edXLSChartCategoryLabelsCol1,
                                                            w.XLSPage->rgXLSChartPlacement, w.XLSPage->edXLSChartLeft, w.XLSPage->edXLSChartPositionX1})
        EXPECT_FALSE(control->isEnabled());
}

TEST_F(ExportWizardXlsCharts, NumericEditsAreClampedToTheirByteWordOrIntegerField)
{
    TcxTreeListNode* chart = ChartWithTwoSeries();
    // Each field is read through a function that returns int, since the fields lie at different
    // depths, some in the chart and some in its second series. OnSeries says which node must be
    // focused for the edit to have a target.
    struct TCase {
        QLineEdit* TExportXLSPage::*Edit;
        bool OnSeries;
        std::function<int(const TxlsChart&)> Field;
        QString Typed;
        int Stored;
    };
    // The upper end depends on the field: the columns X1 and Col2 stop at 255, so 300 and 256 both
    // give 255, while the rows Y1 and Row2 stop at 65535. Left is a signed integer and keeps -5,
    // where a column turns -1 into 0. A width of 99999999999 ends at 2147483647, the largest
    // 32-bit int.
    const TCase cases[] = {
        {&TExportXLSPage::edXLSChartPositionX1, false, [](const TxlsChart& c) { return c.Position.CustomPosition.X1; }, QStringLiteral("300"), 255},
        {&TExportXLSPage::edXLSChartPositionX2, false, [](const TxlsChart& c) { return c.Position.CustomPosition.X2; }, QStringLiteral("12"), 12},
        {&TExportXLSPage::edXLSChartPositionY1, false, [](const TxlsChart& c) { return c.Position.CustomPosition.Y1; }, QStringLiteral("70000"), 65535},
        {&TExportXLSPage::edXLSChartPositionY2, false, [](const TxlsChart& c) { return c.Position.CustomPosition.Y2; }, QStringLiteral("text"), 0},
        {&TExportXLSPage::edXLSChartLeft, false, [](const TxlsChart& c) { return c.Position.AutoPosition.Left; }, QStringLiteral("-5"), -5},
        {&TExportXLSPage::edXLSChartWidth, false, [](const TxlsChart& c) { return c.Position.AutoPosition.Width; }, QStringLiteral("99999999999"), 2147483647},
        {&TExportXLSPage::edXLSChartCategoryLabelsCol1, false, [](const TxlsChart& c) { return c.CategoryLabels.Col1; }, QStringLiteral("-1"), 0},
        {&TExportXLSPage::edXLSChartCategoryLabelsRow2, false, [](const TxlsChart& c) { return c.CategoryLabels.Row2; }, QStringLiteral("65536"), 65535},
        {&TExportXLSPage::edXLSSeriesDataRangeCol2, true, [](const TxlsChart& c) { return c.Series.Items(1).DataRange.Col2; }, QStringLiteral("256"), 255},
        {&TExportXLSPage::edXLSSeriesDataRangeRow1, true, [](const TxlsChart& c) { return c.Series.Items(1).DataRange.Row1; }, QStringLiteral(" 9 "), 9},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Typed.toStdString());
        Focus(t.OnSeries ? chart->Items(0)->Items(1) : chart);
        QLineEdit* edit = (*wizard->XLSPage).*t.Edit;
        edit->setText(t.Typed);
        EXPECT_EQ(t.Field(Xls()->Charts().Items(0)), t.Stored);
        // The edit must show the stored number in its plain form, so " 9 " comes back as "9"
        // without its blanks.
        EXPECT_EQ(edit->text(), QString::number(t.Stored));
    }
    // The second series was given 255 in this field, and the first must still have its 0.
    EXPECT_EQ(Xls()->Charts().Items(0).Series.Items(0).DataRange.Col2, 0);
}

TEST_F(ExportWizardXlsCharts, ChartAndSeriesEditsReachTheItemsAndComeBack)
{
    TcxTreeListNode* chart = ChartWithTwoSeries();
    TfmCustomExport& w = *wizard;
    // The columns were handed over as QTY, NAME, PRICE, so a position in the box is not a position
    // in that list. The choices below are therefore made by findText() and not by a fixed index.
    EXPECT_EQ(w.XLSPage->cbXLSChartCategoryLabelColumn->itemText(0), QStringLiteral("NAME")); // sorted
    w.XLSPage->edXLSChartTitle->setText(QStringLiteral("Stock"));
    // The boxes and button groups of a chart use the enumerator as index, so their entries have to
    // follow the order of the enums.
    w.XLSPage->cbXLSChartStyle->setCurrentIndex(TxlsChartEnums::xcsPie3d);
    w.XLSPage->rgXLSChartLegendPosition->ItemButton(TxlsChartEnums::clpTop)->click();
    w.XLSPage->rgXLSChartPlacement->ItemButton(TxlsChartEnums::cpRight)->click();
    w.XLSPage->chXLSChartShowLegend->setChecked(false);
    w.XLSPage->chXLSChartAutoColor->setChecked(false);
    w.XLSPage->cbXLSChartCategoryLabelColumn->setCurrentIndex(w.XLSPage->cbXLSChartCategoryLabelColumn->findText(QStringLiteral("QTY")));
    TcxTreeListNode* second = chart->Items(0)->Items(1);
    Focus(second);
    w.XLSPage->edXLSSeriesTitle->setText(QStringLiteral("Prices"));
    w.XLSPage->cbXLSSeriesColumn->setCurrentIndex(w.XLSPage->cbXLSSeriesColumn->findText(QStringLiteral("PRICE")));
    // The click asks SelectXLSColorIndex, which the wizard of this fixture answers with clrRed,
    // and the answer must land in the focused series.
    w.XLSPage->btnXLSSeriesColor->click();

    const TxlsChart& c = Xls()->Charts().Items(0);
    EXPECT_EQ(c.Title, QStringLiteral("Stock"));
    // Unlike a link, a chart keeps its caption while its title is edited. The new title appears in
    // the tree after the next fill, as the end of the test shows.
    EXPECT_EQ(chart->Texts(0), QStringLiteral("Chart_1")); // the caption stays
    EXPECT_EQ(c.Style, TxlsChartEnums::xcsPie3d);
    EXPECT_EQ(c.LegendPlacement, TxlsChartEnums::clpTop);
    EXPECT_EQ(c.Position.AutoPosition.Placement, TxlsChartEnums::cpRight);
    EXPECT_FALSE(c.ShowLegend);
    EXPECT_FALSE(c.AutoColor);
    EXPECT_EQ(c.CategoryLabelsColumn, QStringLiteral("QTY"));
    EXPECT_EQ(c.Series.Items(1).Title, QStringLiteral("Prices"));
    EXPECT_EQ(c.Series.Items(1).DataColumn, QStringLiteral("PRICE"));
    EXPECT_EQ(c.Series.Items(1).Color, clrRed);
    EXPECT_EQ(c.Series.Items(0).Title, QStringLiteral("Series_1"));
    EXPECT_TRUE(c.Series.Items(0).DataColumn.isEmpty());

    // The other series and the chart show their own values again.
    Focus(chart->Items(0)->Items(0));
    EXPECT_EQ(w.XLSPage->edXLSSeriesTitle->text(), QStringLiteral("Series_1"));
    // No column was chosen for this series, so the box must go to -1, the empty choice, and not
    // keep PRICE from the series shown before.
    EXPECT_EQ(w.XLSPage->cbXLSSeriesColumn->currentIndex(), -1);
    Focus(chart);
    EXPECT_EQ(w.XLSPage->edXLSChartTitle->text(), QStringLiteral("Stock"));
    EXPECT_EQ(w.XLSPage->cbXLSChartStyle->currentIndex(), int(TxlsChartEnums::xcsPie3d));
    EXPECT_EQ(w.XLSPage->cbXLSChartCategoryLabelColumn->currentText(), QStringLiteral("QTY"));
    EXPECT_FALSE(w.XLSPage->chXLSChartShowLegend->isChecked());

    // Loaded again: the tree shows the titles, the series keep theirs.
    wizard->XLSPage->FillXLSExtensions();
    // The refill builds the tree anew, so the node pointers taken earlier in the test are not used
    // from here on; the nodes are reached through Charts() again.
    ASSERT_EQ(Charts()->Count(), 1);
    EXPECT_EQ(Charts()->Items(0)->Texts(0), QStringLiteral("Stock"));
    // The chart now carries "Stock" and its second series "Prices", so on loading the captions are
    // made from the titles. The unedited series shows Series_1, since that was stored as its title
    // when it was added.
    EXPECT_EQ(Captions(Charts()->Items(0)->Items(0)), QStringList({QStringLiteral("Series_1"), QStringLiteral("Prices")}));
    EXPECT_TRUE(Charts()->Expanded());
}

} // namespace
} // namespace harlock

#include "ExportWizardXlsExtensionsTest.moc"
