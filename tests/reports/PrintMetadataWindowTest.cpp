/*
 * Exercises the choice of database objects and their report categories for printing, from the
 * static rules through the options dialog to the chooser window and its background job. Seven
 * category bits run through it: the rules give each kind its bits, the window stores them as flags
 * per chosen object, and the check boxes show and edit those flags. The first groups of tests use
 * a fake database that only answers version questions, while the last group creates a scratch
 * database and prepares reports from it. Replaceable global hooks stand in for the dialog, the
 * preview and the explorer, so tests that set them must also clear them.
 */
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/BaseReportToolF.h"
#include "reports/IBFRModule.h"
#include "reports/IBPrintMetadataF.h"
#include "reports/IBPrintParamsF.h"
#include "reports/PrintCreators.h"
#include "reports/PrintMetadataRun.h"
#include "reports/ReportLayout.h"
#include "shell/BaseMainF.h"
#include "shell/GlobalDm.h"
#include "shell/frames/ObjectKindImages.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/WaitingFm.h"
#include "sqleditor/EditFm.h"
#include "tests/reports/ScratchDatabase.h"
#include "tests/shell/helpers/WhenModal.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/core/Actions.h"
#include "widgets/print/PrintPreview.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::IscTestDb;
using harlock::test::WhenModal;

namespace {

// A database that answers the server checks without a server.
class TFakeVersionDatabase : public TIFDatabase {
public:
    // Read by IsFirebird3Capable at each call; the other version answers are fixed, so this one
    // flag switches the fake between the two servers the tests tell apart.
    bool Firebird3 = false;
    bool IsFirebird21Capable() override { return true; }
    bool IsFirebird25Capable() override { return true; }
    bool IsFirebird3Capable() override { return Firebird3; }
    bool IsInterBase8OrLater() override { return false; }
};

// Builds a fake that passes for Firebird 3 or, with false, for a 2.5 server. The caller owns it
// and must keep it alive while a window uses it.
std::unique_ptr<TFakeVersionDatabase> FakeDatabase(bool firebird3)
{
    auto db = std::make_unique<TFakeVersionDatabase>();
    db->InitMetaObject(nullptr);
    db->SetAlias(firebird3 ? "Fb3" : "Fb25");
    db->Firebird3 = firebird3;
    return db;
}

QString MessageText(QWidget* box)
{
    // The text of every label in the box is joined without a separator, so comparing it with the
    // exact message also shows that no other label carries text. A label with only a picture adds
    // an empty string.
    QString text;
    for (QLabel* label : box->findChildren<QLabel*>())
        text += label->text();
    return text;
}

void CloseWithOk(QWidget* box)
{
    // The ampersand that marks a keyboard shortcut is removed before comparing, so a button
    // captioned "&OK" matches as well as "OK".
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
            // Leaves right after the click, since the click may close the box and the remaining
            // buttons are of no interest.
            button->click();
            return;
        }
    // With no OK button the dialog is rejected, so that its modal loop ends and the test can go
    // on. The box must be a QDialog for this cast to hold.
    static_cast<QDialog*>(box)->reject();
}

TEST(PrintMetadataRules, CategoriesAndDefaultFlagsPerKind)
{
    // Bits: fields 0, indices 1, description 2, DDL 3, foreign keys 4, checks 5, triggers 6.
    struct Case {
        int Kind;
        // Read from the left, with the first character for bit 0, so the order is the reverse of a
        // written binary number.
        const char* Applies; // per bit 0..6
        uint16_t Defaults;
    };
    // The defaults equal the sum of the applicable bits: a view's "1011001" has bits 0, 2, 3 and
    // 6, which gives 1 + 4 + 8 + 64 = 77.
    const Case cases[] = {
        {nkTable, "1111111", 127},      {nkView, "1011001", 77},      {nkProcedure, "1011000", 13},
        {nkFunction, "1011000", 13},    {nkRole, "0001000", 8},       {nkGenerator, "0001000", 8},
        {nkJournal, "0001000", 8},      {nkDomain, "0011000", 12},    {nkTrigger, "0011000", 12},
        {nkException, "0011000", 12},   {nkIndex, "0011000", 12},     {nkUDF, "0011000", 12},
    };
    for (const Case& c : cases) {
        QString applies;
        for (int bit = 0; bit <= 6; ++bit)
            applies += TdmIBFastRep::CategoryApplies(bit, c.Kind) ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(applies.toStdString(), c.Applies) << c.Kind;
        EXPECT_EQ(TdmIBFastRep::DefaultFlags(c.Kind), c.Defaults) << c.Kind;
    }
    // A bit outside 0 to 6 counts as applicable, even for a role, which has DDL alone among the
    // seven categories.
    EXPECT_TRUE(TdmIBFastRep::CategoryApplies(9, nkRole));
}

TEST(PrintMetadataRules, PrintingOptionsDialogKindRule)
{
    // Boxes in the order fields, indices, description, DDL, foreign keys, checks, triggers:
    // enabled and checked ('1') or disabled and unchecked ('0').
    struct Case {
        int Kind;
        const char* Boxes;
    };
    // The dialog is stricter than CategoryApplies about fields: views and procedures have that bit
    // in the rules, yet their fields box is off here.
    const Case cases[] = {
        {nkTable, "1111111"}, {nkView, "0011001"}, {nkRole, "0001000"}, {nkGenerator, "0001000"},
        {nkProcedure, "0011000"}, {nkDomain, "0011000"},
    };
    for (const Case& c : cases) {
        TfmIbPrintParams dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Printing options"));
        EXPECT_TRUE(dialog.buPrint->isDefault());
        EXPECT_TRUE(dialog.buDesign->isHidden());
        // Cleared before the kind is set, so the loop below can show that SetObjectType leaves the
        // user's DDL choice alone instead of ticking the box again.
        dialog.chDDL->setChecked(false);
        dialog.SetObjectType(c.Kind);
        QString boxes;
        for (int bit : {0, 1, 2, 3, 4, 5, 6}) {
            QCheckBox* box = dialog.CategoryBox(bit);
            if (bit == 3) {
                // DDL stays enabled and keeps its state.
                EXPECT_TRUE(box->isEnabled());
                EXPECT_FALSE(box->isChecked());
                boxes += QLatin1Char('1');
                continue;
            }
            // Once a kind is set, the other boxes are either enabled and ticked or disabled and
            // clear; a mixed state would make the one-character code below ambiguous.
            EXPECT_EQ(box->isEnabled(), box->isChecked()) << c.Kind << " bit " << bit;
            boxes += box->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        EXPECT_EQ(boxes.toStdString(), c.Boxes) << c.Kind;
        EXPECT_EQ(dialog.CollectFlags() & pfDDL, 0);
        dialog.chDDL->setChecked(true);
        // Turns the box string into flags to compare with the dialog's. For a view, "0011001"
        // gives 4 + 8 + 64 = 76, one less than the rule's default of 77 because fields are left
        // out.
        uint16_t expected = 0;
        for (int bit = 0; bit <= 6; ++bit)
            if (c.Boxes[bit] == '1')
                expected |= uint16_t(1u << bit);
        EXPECT_EQ(dialog.CollectFlags(), expected) << c.Kind;
    }
}

// Runs the window against the fake database. A test calls Open first, as both pointers are empty
// until then.
struct PrintMetadataWindow : ::testing::Test {
    std::unique_ptr<TFakeVersionDatabase> db;
    std::unique_ptr<TfmIBPrintMetadata> window;

    void Open(bool firebird3)
    {
        db = FakeDatabase(firebird3);
        window.reset(CreateForm<TfmIBPrintMetadata>());
        // The fake has no server to connect to.
        window->SetSkipConnectCheck(true);
        window->SetDatabase(db.get());
    }
    void TearDown() override
    {
        // The window goes before the database because it was handed only a raw pointer to it.
        window.reset();
        db.reset();
    }
    // Makes the given rows of the chosen list the whole selection; an empty list leaves nothing
    // selected. Rows count from 0 and must exist.
    void Select(std::initializer_list<int> rows)
    {
        window->tlPrint->ClearSelection();
        for (int row : rows)
            window->tlPrint->Items(row)->SetSelected(true);
    }
    // Per box: 'X' checked, '=' grayed, 'o' unchecked while enabled; '.' disabled and unchecked.
    QString Boxes()
    {
        QString out;
        for (int bit = 0; bit <= 6; ++bit) {
            QCheckBox* box = window->CategoryBox(bit);
            // The state is read apart from whether the box is enabled, because a disabled box can
            // still carry a tick. Such a box, ticked or grayed, becomes '?', which sets it apart
            // from the plain '.'.
            const Qt::CheckState state = box->checkState();
            if (!box->isEnabled())
                out += state == Qt::Unchecked ? QLatin1Char('.') : QLatin1Char('?');
            else
                out += state == Qt::Checked ? QLatin1Char('X') : state == Qt::PartiallyChecked ? QLatin1Char('=') : QLatin1Char('o');
        }
        return out;
    }
};

TEST_F(PrintMetadataWindow, KindsThatExistPerServer)
{
    struct Case {
        int Kind;
        bool Fb25, Fb3;
    };
    // Functions and packages are the kinds that need the newer server. Journals and embedded users
    // are refused on both, although the window has them in its list of offered kinds.
    const Case cases[] = {
        {nkTable, true, true},      {nkView, true, true},        {nkProcedure, true, true},
        {nkDBTrigger, true, true},  {nkCollation, true, true},   {nkFunction, false, true},
        {nkPackage, false, true},   {nkJournal, false, false},   {nkEmbeddedUser, false, false},
        {nkDomain, true, true},     {nkTrigger, true, true},
    };
    for (bool firebird3 : {false, true}) {
        Open(firebird3);
        for (const Case& c : cases)
            EXPECT_EQ(window->KindExists(c.Kind), firebird3 ? c.Fb3 : c.Fb25) << c.Kind << " fb3 " << firebird3;
    }
}

TEST_F(PrintMetadataWindow, AKindTheServerLacksIsNotAllowed)
{
    Open(false);
    for (int kind : {nkFunction, nkPackage}) {
        QString message;
        // The handler is set up before ShowObjects, whose message box must be answered before the
        // test can continue. If no box appeared, message would stay empty and the comparison below
        // would fail.
        WhenModal([&](QWidget* box) {
            message = MessageText(box);
            CloseWithOk(box);
        });
        window->ShowObjects(kind);
        EXPECT_EQ(message, QStringLiteral("Not allowed object type!")) << kind;
        // A refused kind leaves the list of available objects empty.
        EXPECT_EQ(window->tlAvailable->Count(), 0);
    }
}

TEST_F(PrintMetadataWindow, TheButtonsAndNavigationFollowTheKindOrder)
{
    Open(true);
    // The comparison is order-sensitive and does not depend on the server: kinds that KindExists
    // refuses are in the list too.
    const QList<int> expected = {nkDomain,    nkTable,     nkView,       nkProcedure, nkUDF,       nkFunction,
                                 nkDBTrigger, nkTrigger,   nkException,  nkGenerator, nkRole,      nkEmbeddedUser,
                                 nkBlobFilter, nkCollation, nkPackage,   nkJournal};
    EXPECT_EQ(TfmIBPrintMetadata::OfferedKinds(), expected);
    ASSERT_NE(window->KindAction(nkUDF), nullptr);
    EXPECT_EQ(window->KindAction(nkUDF)->toolTip(), QStringLiteral("Show User-defined functions"));
    // Nothing has been chosen yet, so there is nothing to preview.
    EXPECT_FALSE(window->aPreview->isEnabled());
}

TEST_F(PrintMetadataWindow, CategoryBoxesFollowTheSelectionAndClicksApplyWhereTheyFit)
{
    Open(true);
    window->AddPrintObject(QStringLiteral("T1"), nkTable);
    window->AddPrintObject(QStringLiteral("V1"), nkView);
    window->AddPrintObject(QStringLiteral("G1"), nkGenerator);
    window->AddPrintObject(QStringLiteral("T1"), nkTable); // once only
    // Four calls, three objects: the second T1 of the same kind is dropped. The rows used below
    // are therefore 0 for the table, 1 for the view and 2 for the generator.
    ASSERT_EQ(window->PrintObjects().size(), 3);
    EXPECT_TRUE(window->aPreview->isEnabled());
    // Order: fields, indices, description, DDL, foreign keys, checks, triggers.
    struct Case {
        std::initializer_list<int> Rows;
        const char* Boxes;
    };
    // A box is ticked when the objects agree on the bit and grayed when only some have it. For
    // rows 0 and 1, flags 127 and 77 share bits 0, 2, 3 and 6, while bits 1, 4 and 5 belong to the
    // table alone, hence "X=XX==X". A box is disabled when the category fits none of the selected
    // objects.
    const Case cases[] = {
        {{}, "===X==="}, // no selection: what every chosen object prints
        {{0}, "XXXXXXX"},
        {{1}, "X.XX..X"},
        {{0, 1}, "X=XX==X"}, // a table with all bits and a view: foreign keys grayed, enabled
        {{0, 1, 2}, "===X==="},
        {{2}, "...X..."},
    };
    for (const Case& c : cases) {
        Select(c.Rows);
        EXPECT_EQ(Boxes().toStdString(), c.Boxes);
    }

    // A box that every selected object shows clears its bit on all of them.
    Select({0, 1});
    // DDL is set on both rows, so the click takes 8 from each: 127 becomes 119 and 77 becomes 69.
    // The generator is not selected and keeps its bit.
    window->CategoryBox(3)->click();
    EXPECT_EQ(window->PrintObjects()[0].Flags, 127 & ~pfDDL);
    EXPECT_EQ(window->PrintObjects()[1].Flags, 77 & ~pfDDL);
    EXPECT_EQ(Boxes().toStdString(), "X=Xo==X");
    // A grayed box sets its bit where the category applies.
    Select({1, 2});
    // The view lost DDL above and the generator still has it, so the box is grayed and the click
    // sets it on both.
    window->CategoryBox(3)->click();
    EXPECT_EQ(window->PrintObjects()[1].Flags, 77);
    EXPECT_EQ(window->PrintObjects()[2].Flags, pfDDL);
    // The box is grayed because only the view has the bit. The click sets it there again without
    // effect and must not give the generator a category it lacks.
    window->CategoryBox(6)->click(); // triggers: the view has them, the generator cannot
    EXPECT_EQ(window->PrintObjects()[2].Flags, pfDDL);
    EXPECT_EQ(window->PrintObjects()[1].Flags, 77);
    // An unchecked box sets.
    Select({1});
    // Ticked for the view alone, so the first click clears the bit and the second, on the now
    // empty box, sets it again.
    window->CategoryBox(0)->click();
    EXPECT_EQ(window->PrintObjects()[1].Flags & pfFields, 0);
    window->CategoryBox(0)->click();
    EXPECT_EQ(window->PrintObjects()[1].Flags & pfFields, pfFields);
}

TEST_F(PrintMetadataWindow, WithoutASelectionTheBoxesShowAndChangeWhatPrints)
{
    Open(true);
    // Nothing chosen: a table's categories, greyed ('?': disabled and ticked).
    EXPECT_EQ(Boxes().toStdString(), "???????");
    window->AddPrintObject(QStringLiteral("T1"), nkTable);
    window->AddPrintObject(QStringLiteral("T2"), nkTable);
    // Drops the selection so that the boxes speak for both tables and the click below has no rows
    // to limit it.
    window->tlPrint->ClearSelection();
    EXPECT_EQ(Boxes().toStdString(), "XXXXXXX");
    // A click without a selection changes every chosen object.
    window->CategoryBox(2)->click();
    EXPECT_EQ(window->PrintObjects()[0].Flags, 127 & ~pfDescription);
    EXPECT_EQ(window->PrintObjects()[1].Flags, 127 & ~pfDescription);
    // The box is empty and not grayed, since the bit is gone from both tables: 127 less 4 leaves
    // 123 on each.
    EXPECT_EQ(Boxes().toStdString(), "XXoXXXX");
}

TEST_F(PrintMetadataWindow, MovingObjectsBackAndForth)
{
    Open(true);
    window->AddPrintObject(QStringLiteral("T1"), nkTable);
    window->AddPrintObject(QStringLiteral("P1"), nkProcedure);
    EXPECT_EQ(window->PrintObjects()[1].Flags, 13);
    Select({0});
    // With false only the selected rows leave, so P1 moves up to index 0; with true, below, the
    // whole list is emptied whatever is selected.
    window->RemoveSelected(false);
    ASSERT_EQ(window->PrintObjects().size(), 1);
    EXPECT_EQ(window->PrintObjects()[0].Name, QStringLiteral("P1"));
    window->RemoveSelected(true);
    EXPECT_TRUE(window->PrintObjects().isEmpty());
    EXPECT_FALSE(window->aPrint->isEnabled());
}

TEST(PrintMetadataCreator, AnEditorsRequestOpensThePrintingOptionsOfItsObject)
{
    InstallPrintCreators();
    // The creators and the runner are global, so they are undone on every way out of the test;
    // otherwise later tests would meet a runner that refers to this test's locals.
    const auto remove = qScopeGuard([] {
        RemovePrintCreators();
        PrintOptionsDialogRunner = nullptr;
    });
    std::unique_ptr<TFakeVersionDatabase> db = FakeDatabase(true);
    struct Case {
        int Group;
        int Kind;
    };
    // The editors' object groups: generators, tables, views, procedures.
    for (const Case& c : {Case{38, nkGenerator}, Case{1, nkTable}, Case{30, nkView}, Case{8, nkProcedure}}) {
        QString name;
        // No kind has this value, so it marks that the dialog has not been reached yet, and the
        // wait below ends when the runner replaces it.
        int kind = -1;
        bool descriptionEnabled = true;
        // Takes the place of showing the dialog and notes what it was set up with. It captures
        // this pass's variables by reference, which is why it is assigned anew for each case.
        PrintOptionsDialogRunner = [&](TfmIbPrintParams* dialog) {
            name = dialog->ObjectName();
            kind = dialog->ObjectType();
            descriptionEnabled = dialog->chDescription->isEnabled();
        };
        TObjectRequest request;
        request.Database = db.get();
        request.Name = QStringLiteral("OBJ");
        // The request carries the editor's group number, not a node kind; the dialog must end up
        // with the translated kind, for example 38 as nkGenerator.
        request.Kind = c.Group;
        RunCreator(creators::kPrintMetadata, request);
        EXPECT_EVENTUALLY(kind != -1, 60000);
        EXPECT_EQ(name, QStringLiteral("OBJ"));
        EXPECT_EQ(kind, c.Kind) << c.Group;
        // Shows that the kind rule has also been applied to the boxes: a generator has no
        // description category, the other three do.
        EXPECT_EQ(descriptionEnabled, c.Kind != nkGenerator);
    }
    // The SQL text frames print through the editor report.
    EXPECT_TRUE(bool(EditFrameHooks().PrintText));
}

// ---- with the server

const char* const LiveSchema[] = {
    "create table T_A (ID integer)",
    "create table T_B (ID integer)",
    "comment on table T_B is 'two\nlines'",
    "create view V_A (ID) as select ID from T_A",
    "create generator G_A",
};

struct PrintMetadataLive : ::testing::Test {
    harlock::test::TScratchDatabase scratch;
    // Bound to a member of scratch, so scratch has to stay declared before it.
    IscTestDb& admin = scratch.Admin;
    // Not owned: it points at the database that scratch holds and is set only once SetUp has
    // created it.
    TIFDatabase* db = nullptr;
    std::unique_ptr<TfmIBPrintMetadata> window;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(scratch.Create(QStringLiteral("printwin"), "PrintWin", LiveSchema));
        db = scratch.Db.get();
        window.reset(CreateForm<TfmIBPrintMetadata>());
        window->SetDatabase(db);
    }
    void TearDown() override
    {
        window.reset();
        // The runner is global and the tests assign lambdas that refer to their own locals, so it
        // must not outlive them.
        ReportPreviewRunner = nullptr;
    }
    // One string per row, the name and the description joined by a bar. An object without a
    // description ends in the bar, as in "T_A|".
    QStringList Available()
    {
        QStringList names;
        for (int i = 0; i < window->tlAvailable->Count(); ++i)
            names << window->tlAvailable->Items(i)->Texts(0) + QLatin1Char('|') + window->tlAvailable->Items(i)->Texts(1);
        return names;
    }
};

// An explorer whose selected node is of one kind.
struct TSelectingExplorer : IExplorerWindow {
    TMetaDatabase* Database = nullptr;
    // The tests put either a node kind or the image index of a kind's folder here, as the window
    // accepts both.
    int32_t Kind = -1;
    TMetaDatabase* SelectedDatabase() const override { return Database; }
    int32_t SelectedNodeKind() const override { return Kind; }
    TMetaDatabase* FirstConnectedDatabase() const override { return Database; }
    void PostRepositoryMessage(int, QObject*) override {}
};

TEST_F(PrintMetadataLive, TheWindowOpensOnTheKindOfTheExplorersSelectedNode)
{
    // Opened without an explorer: tables.
    EXPECT_EQ(window->ShownKind(), nkTable);
    EXPECT_EQ(window->laAvailable->text(), QStringLiteral("Available: Tables (2)"));
    // T_B's comment was stored with a line break, which the list shows as a space to keep the row
    // on one line.
    EXPECT_EQ(Available(), (QStringList{QStringLiteral("T_A|"), QStringLiteral("T_B|two lines")}));
    TSelectingExplorer explorer;
    explorer.Database = db;
    SetExplorerWindow(&explorer);
    // The explorer is a local of this test, so the global pointer to it is withdrawn before it
    // goes out of scope.
    const auto unset = qScopeGuard([] { SetExplorerWindow(nullptr); });
    struct Case {
        int32_t Selected;
        int Shown;
        const char* First;
    };
    const int viewsFolder = GetObjectImageIndex(nkView);
    // Covers an object node, a folder node and a kind the window does not offer: nkIndex is
    // missing from the offered kinds, so the window falls back to tables.
    for (const Case& c : {Case{nkView, nkView, "V_A|"}, Case{viewsFolder, nkView, "V_A|"},
                          Case{nkGenerator, nkGenerator, "G_A|"}, Case{nkIndex, nkTable, "T_A|"}}) {
        SCOPED_TRACE(c.Selected);
        explorer.Kind = c.Selected;
        // Each case needs a new window, because the explorer's selection decides the kind as the
        // window opens.
        window.reset(CreateForm<TfmIBPrintMetadata>());
        window->SetDatabase(db);
        EXPECT_EQ(window->ShownKind(), c.Shown);
        // Stops the test here if the list is empty, since taking the first entry of an empty list
        // is not allowed.
        ASSERT_GE(window->tlAvailable->Count(), 1);
        EXPECT_EQ(Available().first(), QLatin1String(c.First));
        EXPECT_TRUE(window->laAvailable->text().endsWith(QStringLiteral(" (%1)").arg(window->tlAvailable->Count())));
    }
}

TEST_F(PrintMetadataLive, ShowAllAndChosenObjectsStayOutOfTheAvailableList)
{
    window->ShowObjects(nkTable);
    EXPECT_EQ(Available(), (QStringList{QStringLiteral("T_A|"), QStringLiteral("T_B|two lines")}));
    // Row 1 is T_B, as the comparison just above has established.
    window->tlAvailable->Items(1)->SetSelected(true);
    window->AddSelected(false);
    ASSERT_EQ(window->PrintObjects().size(), 1);
    EXPECT_EQ(window->PrintObjects()[0].Flags, 127);
    // Filling the list again must not bring T_B back while it is among the chosen objects.
    window->ShowObjects(nkTable);
    EXPECT_EQ(Available(), QStringList{QStringLiteral("T_A|")});
    window->ShowObjects(TfmIBPrintMetadata::ShowAllKinds);
    const QStringList all = Available();
    EXPECT_TRUE(all.contains(QStringLiteral("T_A|")));
    EXPECT_TRUE(all.contains(QStringLiteral("V_A|")));
    EXPECT_TRUE(all.contains(QStringLiteral("G_A|")));
    EXPECT_FALSE(all.contains(QStringLiteral("T_B|two lines")));
    window->AddSelected(true);
    EXPECT_EQ(window->tlAvailable->Count(), 0);
    // At least the two tables, the view and the generator; a lower bound leaves room for other
    // objects that the full list may contain.
    EXPECT_GE(window->PrintObjects().size(), 4);

    // The composite preview, prepared in the worker.
    int pages = 0;
    ReportPreviewRunner = [&](TfmBaseReportTool* preview) { pages = preview->Preview()->PageCount(); };
    window->StartReport(true);
    ASSERT_NE(window->Job(), nullptr);
    // Waits for both the end of the job and a preview with pages, as the worker's finish alone
    // does not show that the preview was handed over.
    ASSERT_EVENTUALLY(!window->Job()->Running() && pages > 0, 60000);
    EXPECT_TRUE(window->Job()->Completed());
    EXPECT_TRUE(window->Job()->Errors().isEmpty()) << window->Job()->Errors().join('\n').toStdString();
}

TEST_F(PrintMetadataLive, CancelStopsThePreparationOfManyTables)
{
    // Makes MANY_000 to MANY_399, enough work for the job to be still running when it is
    // cancelled. The padding to three digits must match the names built in the loop below.
    ASSERT_TRUE(admin.exec(QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 400) do begin "
        "execute statement 'create table MANY_' || lpad(i, 3, '0') || ' (ID integer not null primary key, "
        "NAME varchar(20), NOTE varchar(40))'; i = i + 1; end end")));
    for (int i = 0; i < 400; ++i)
        window->AddPrintObject(QStringLiteral("MANY_%1").arg(i, 3, 10, QLatin1Char('0')), nkTable);
    bool shown = false;
    ReportPreviewRunner = [&](TfmBaseReportTool*) { shown = true; };
    window->StartReport(true);
    ASSERT_TRUE(window->Job()->Running());
    EXPECT_TRUE(window->WaitingFrame()->IsShowing());
    window->CancelReport();
    // Cancelling is a request that the worker follows in its own time, so the outcome is checked
    // only after the job has stopped.
    ASSERT_EVENTUALLY(!window->Job()->Running(), 60000);
    EXPECT_TRUE(window->Job()->WasCancelled());
    EXPECT_FALSE(window->Job()->Completed());
    // A cancelled job leaves no report behind, and the preview runner is not called with a partial
    // one.
    EXPECT_EQ(window->Job()->Report(), nullptr);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(window->WaitingFrame()->IsShowing());
}

} // namespace
