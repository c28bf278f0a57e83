// The report designer over a document: insertions, drops, snapped moves and resizes and
// property edits reach the saved XML; undo and redo give the document back byte for
// byte; copy and paste; page settings.
#include "reports/designer/frxDesigner.h"
#include "reports/engine/frxDocument.h"
#include "reports/engine/frxEngine.h"
#include "widgets/vgrid/VerticalGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;

namespace {

// The fixture report. The data page stands before the report page and the master band before the
// title, which is not the order the designer shows them in, so tests can tell sorting from
// document order. Q1 is the name that DataSet refers to, while its UserName Q is the one that
// appears in memo expressions. The line break inside FieldAliases.Text is written as character
// references because an XML reader turns a raw break in an attribute into a space.
const char* const TwoBands = R"(<TfrxReport>
<TfrxDataPage Name="Data">
  <TfrxFIBQuery Name="Q1" UserName="Q" Tag="5" SQL.Text="select 1 from RDB$DATABASE" FieldAliases.Text="ID=ID&#13;&#10;NAME=NAME"/>
</TfrxDataPage>
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
  <TfrxMasterData Name="MasterData1" Height="40" DataSet="Q1">
    <TfrxMemoView Name="Memo1" Left="8" Top="4" Width="100" Height="20" Text="first"/>
  </TfrxMasterData>
  <TfrxReportTitle Name="ReportTitle1" Height="30">
    <TfrxMemoView Name="Title" Left="0" Top="0" Width="300" Height="24" Text="Title"/>
    <TfrxChartView Name="Chart1" Left="320" Width="80" Height="24"/>
  </TfrxReportTitle>
</TfrxReportPage></TfrxReport>)";

// A loaded report with a visible designer over it, built anew for each test or table row so that
// edits and undo history do not carry over. The report is declared first and is therefore
// destroyed last: the designer is given a bare pointer to it and must not outlive it.
struct TDesignerFixture {
    TfrxReport report;
    TfrxDesigner designer;
    TDesignerFixture()
    {
        report.LoadFromBytes(TwoBands);
        designer.SetReport(&report);
        designer.resize(1000, 700);
        designer.show();
    }
    // Looks the object up by name at the moment of the call and gives null when it is gone, which
    // the deletion and cut checks rely on.
    TfrxComponent* Find(const char* name) { return report.FindObject(QString::fromLatin1(name)); }
    // Turns an offset inside an object into canvas widget coordinates for QTest's mouse calls. The
    // default of 2 by 2 lands just inside the top left corner. An object's own Left and Top would
    // not do, as they count from its band.
    QPoint At(const TfrxComponent& o, double dx = 2, double dy = 2)
    {
        const QRectF r = designer.Canvas()->ObjectRect(o);
        return QPointF(r.left() + dx, r.top() + dy).toPoint();
    }
};

TEST(ReportDesigner, BandsStackByKindUnderTheirCaptions)
{
    TDesignerFixture f;
    // The title goes first whatever its place in the document.
    EXPECT_EQ(f.Find("ReportTitle1")->Top(), TfrxDesignerCanvas::CaptionHeight);
    // With C for the caption height, the title's body starts at C and is 30 high, then comes the
    // master band's own caption, so its body starts at C + 30 + C.
    EXPECT_EQ(f.Find("MasterData1")->Top(), 2 * TfrxDesignerCanvas::CaptionHeight + 30);
    // The summary is inserted before the page header although it belongs at the bottom, so a
    // layout that merely followed insertion order would fail the positions below.
    TfrxComponent* summary = f.designer.InsertBand(QStringLiteral("TfrxReportSummary"));
    TfrxComponent* header = f.designer.InsertBand(QStringLiteral("TfrxPageHeader"));
    ASSERT_TRUE(summary && header);
    EXPECT_EQ(header->Name(), QStringLiteral("PageHeader1"));
    EXPECT_EQ(header->Top(), 2 * TfrxDesignerCanvas::CaptionHeight + 30);
    // The new header pushes the master band down by one caption and its height of 20. The summary
    // then adds the master band's 40 and a fourth caption: 4C + 90.
    EXPECT_EQ(f.Find("MasterData1")->Top(), 3 * TfrxDesignerCanvas::CaptionHeight + 30 + 20);
    EXPECT_EQ(summary->Top(), 4 * TfrxDesignerCanvas::CaptionHeight + 30 + 20 + 40);
    // Page tabs: the report page, then the data page.
    EXPECT_EQ(f.designer.PageTabs()->count(), 2);
    EXPECT_EQ(f.designer.PageTabs()->tabText(1), QStringLiteral("Data"));
    // The index counts tabs, not pages in the document: 1 is the data page here, although the XML
    // has it first. Bands have no place on a data page, so InsertBand answers null there instead
    // of adding one.
    f.designer.SetPageIndex(1);
    EXPECT_TRUE(f.designer.IsDataPageShown());
    EXPECT_EQ(f.designer.InsertBand(QStringLiteral("TfrxHeader")), nullptr);
}

// An auto-width memo (the wizard's group header) shows as wide as its text, as the page
// prints it, and is picked where its text goes past its Width.
TEST(ReportDesigner, AutoWidthMemoShowsAsWideAsItsText)
{
    TDesignerFixture f;
    TfrxComponent* title = f.Find("Title");
    // These properties are set on the component directly, past the designer, so no undo step is
    // involved; the canvas is told to repaint by hand. The width of 96 is deliberately too small
    // for the text that follows.
    title->SetPropBool(QStringLiteral("AutoWidth"), true);
    title->SetPropFloat(QStringLiteral("Width"), 96);
    title->SetProp(QStringLiteral("Text"), QStringLiteral("A group header wider than its box"));
    f.designer.Canvas()->update();
    // The band is detached from Q1 before the report is prepared, since the fixture sets up no
    // database connection to run the query on.
    f.Find("MasterData1")->SetProp(QStringLiteral("DataSet"), {});
    TfrxEngine engine(f.report);
    ASSERT_TRUE(engine.Prepare());
    double printed = 0;
    // The printed memo is recognised by its text. If no prepared object carries it, printed stays
    // 0 and the comparison with the width shown, already required to exceed 150, fails.
    for (const TfrxPreparedObject& o : engine.PreviewPages().Pages.at(0).Objects)
        if (o.Text == title->Prop(QStringLiteral("Text")))
            printed = o.Rect.width();
    const QRectF shown = f.designer.Canvas()->ObjectRect(*title);
    EXPECT_GT(shown.width(), 150);
    EXPECT_DOUBLE_EQ(shown.width(), printed);
    // Four pixels short of the shown right edge is beyond 146, well past the stored Width of 96,
    // so the click hits only if picking uses the widened rectangle.
    QTest::mouseClick(f.designer.Canvas(), Qt::LeftButton, {}, f.At(*title, shown.width() - 4, 4));
    ASSERT_EQ(f.designer.Selection().size(), 1);
    EXPECT_EQ(f.designer.Selection().first(), title);
}

// Each edit reaches the document, marks it modified, and undo then redo give back the
// bytes before and after exactly.
TEST(ReportDesigner, EditsReachTheDocumentAndUndoRedoRestoreItExactly)
{
    // Each row pairs an edit, made through the designer as a user would make it, with a check of
    // the resulting properties. The loop after the table adds what holds for all rows alike:
    // modified state, reload, undo and redo. A new row must therefore change the saved bytes.
    struct {
        const char* Case;
        std::function<void(TDesignerFixture&)> Edit;
        // An ASSERT inside Edit or Check leaves only that lambda, not the test, so the loop still
        // goes on to the common checks after a failed one.
        std::function<void(TDesignerFixture&)> Check;
    } const cases[] = {
        {"memo inserted where the band was clicked, snapped",
         [](TDesignerFixture& f) {
             TfrxComponent* band = f.Find("MasterData1");
             const QRectF r = f.designer.Canvas()->BandRect(*band);
             // The click selects the band and also sets the place for the next insertion. The
             // point (201, 13) within the band is off the grid of 4 and should snap to (200, 12).
             // It is clear of Memo1, which ends at 108.
             QTest::mouseClick(f.designer.Canvas(), Qt::LeftButton, {}, QPointF(r.left() + 201, r.top() + 13).toPoint());
             f.designer.aInsertMemo->trigger();
         },
         [](TDesignerFixture& f) {
             TfrxComponent* memo = f.Find("Memo2");
             ASSERT_NE(memo, nullptr);
             // The name Memo2 follows from Memo1 being taken: new objects get the class's base
             // name and a free number.
             EXPECT_EQ(memo->Parent, f.Find("MasterData1"));
             EXPECT_EQ(memo->Prop("Left"), QStringLiteral("200"));
             EXPECT_EQ(memo->Prop("Top"), QStringLiteral("12"));
             EXPECT_EQ(f.designer.Selection(), QList<TfrxComponent*>{memo});
         }},
        {"band inserted",
         [](TDesignerFixture& f) {
             // BandActions runs parallel to frxBandClasses(), so the class's index there picks the
             // action to trigger.
             f.designer.BandActions.at(frxBandClasses().indexOf("TfrxPageFooter"))->trigger();
         },
         [](TDesignerFixture& f) {
             TfrxComponent* band = f.Find("PageFooter1");
             ASSERT_NE(band, nullptr);
             EXPECT_EQ(band->Parent, f.Find("Page1"));
             EXPECT_EQ(band->Prop("Height"), QStringLiteral("20"));
         }},
        {"field dropped on a band",
         [](TDesignerFixture& f) {
             // The point is relative to the band. Snapping goes to the nearest grid line and not
             // always down: 121 becomes 120, but 3 becomes 4.
             f.designer.DropField(QStringLiteral("Q"), QStringLiteral("NAME"), f.Find("MasterData1"), QPointF(121, 3));
         },
         [](TDesignerFixture& f) {
             TfrxComponent* memo = f.Find("Memo2");
             ASSERT_NE(memo, nullptr);
             EXPECT_EQ(memo->Prop("Text"), QStringLiteral("[Q.\"NAME\"]"));
             EXPECT_EQ(memo->Prop("Left"), QStringLiteral("120"));
             EXPECT_EQ(memo->Prop("Top"), QStringLiteral("4"));
         }},
        {"field dragged from the data tree onto a band",
         [](TDesignerFixture& f) {
             // MatchRecursive without another flag still compares whole texts, so exactly one item
             // named ID is expected, below the query's node.
             const QList<QTreeWidgetItem*> items = f.designer.DataTree()->findItems(QStringLiteral("ID"), Qt::MatchRecursive);
             ASSERT_EQ(items.size(), 1);
             // The events below only point to the mime data and do not own it, so it has to live
             // until both have been handled. sendEvent delivers at once, which makes a local
             // variable enough.
             QMimeData mime;
             // The payload is the string the tree keeps under UserRole: the query's user name, a
             // line break and the field name, here Q and ID. The drop has to turn it into the
             // expression [Q."ID"].
             mime.setData(QString::fromLatin1(TfrxDesignerCanvas::FieldMimeType),
                          items.first()->data(0, Qt::UserRole).toString().toUtf8());
             const QRectF r = f.designer.Canvas()->BandRect(*f.Find("MasterData1"));
             const QPointF at(r.left() + 161, r.top() + 9);
             // The enter event comes first, as in a real drag, where Qt delivers the drop only to
             // a widget that accepted the drag before.
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
             QApplication::sendEvent(f.designer.Canvas(), &enter);
             EXPECT_TRUE(enter.isAccepted());
             QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
             QApplication::sendEvent(f.designer.Canvas(), &drop);
             EXPECT_TRUE(drop.isAccepted());
         },
         [](TDesignerFixture& f) {
             TfrxComponent* memo = f.Find("Memo2");
             ASSERT_NE(memo, nullptr);
             EXPECT_EQ(memo->Parent, f.Find("MasterData1"));
             EXPECT_EQ(memo->Prop("Text"), QStringLiteral("[Q.\"ID\"]"));
             EXPECT_EQ(memo->Prop("Left"), QStringLiteral("160"));
             EXPECT_EQ(memo->Prop("Top"), QStringLiteral("8"));
         }},
        {"arrow keys move a grid step, Ctrl one pixel",
         [](TDesignerFixture& f) {
             QTest::mouseClick(f.designer.Canvas(), Qt::LeftButton, {}, f.At(*f.Find("Memo1")));
             QTest::keyClick(f.designer.Canvas(), Qt::Key_Right);
             QTest::keyClick(f.designer.Canvas(), Qt::Key_Right);
             QTest::keyClick(f.designer.Canvas(), Qt::Key_Down, Qt::ControlModifier);
         },
         [](TDesignerFixture& f) {
             // Two plain steps of 4 take Left from 8 to 16. The step with Ctrl takes Top from 4 to
             // 5, off the grid, so keyboard moves by one pixel must not be snapped afterwards.
             EXPECT_EQ(f.Find("Memo1")->Prop("Left"), QStringLiteral("16"));
             EXPECT_EQ(f.Find("Memo1")->Prop("Top"), QStringLiteral("5"));
         }},
        {"mouse drag moves the selection on the grid",
         [](TDesignerFixture& f) {
             QWidget* c = f.designer.Canvas();
             const QPoint start = f.At(*f.Find("Memo1"), 10, 5);
             // Pressing at (10, 5) inside the memo keeps the grab point away from the corner,
             // where a press would start a resize instead.
             QTest::mousePress(c, Qt::LeftButton, {}, start);
             QTest::mouseMove(c, start + QPoint(7, 1));
             QTest::mouseMove(c, start + QPoint(21, 9));
             QTest::mouseRelease(c, Qt::LeftButton, {}, start + QPoint(21, 9));
         },
         [](TDesignerFixture& f) {
             // The whole travel of (21, 9) counts: 8 + 21 = 29 snaps to 28 and 4 + 9 = 13 snaps to
             // 12.
             EXPECT_EQ(f.Find("Memo1")->Prop("Left"), QStringLiteral("28"));
             EXPECT_EQ(f.Find("Memo1")->Prop("Top"), QStringLiteral("12"));
         }},
        {"a memo dragged up onto the title belongs to the title, at the same place on the page",
         [](TDesignerFixture& f) {
             QWidget* c = f.designer.Canvas();
             TfrxComponent* memo = f.Find("Memo1");
             const QPoint start = f.At(*memo, 10, 5);
             const double title = f.Find("ReportTitle1")->Top();
             // The distance from the memo's place on the page, its band's top plus its own, to 8
             // pixels below the title's top. With a caption height of C that is (2C + 30 + 4) - (C
             // + 8) = C + 26.
             const int up = int(f.Find("MasterData1")->Top() + memo->Top() - (title + 8));
             QTest::mousePress(c, Qt::LeftButton, {}, start);
             QTest::mouseMove(c, start - QPoint(0, up / 2));
             QTest::mouseMove(c, start - QPoint(0, up));
             QTest::mouseRelease(c, Qt::LeftButton, {}, start - QPoint(0, up));
         },
         [](TDesignerFixture& f) {
             TfrxComponent* memo = f.Find("Memo1");
             TfrxComponent* title = f.Find("ReportTitle1");
             EXPECT_EQ(memo->Parent, title);
             // A memo that changes bands is appended to the new band's list, after Title and
             // Chart1, and leaves the old list: ownership moves, and the object stays the same
             // one.
             EXPECT_EQ(title->Objects.back().get(), memo);
             EXPECT_TRUE(f.Find("MasterData1")->Objects.empty());
             // The check accepts a range because the memo's old and new Top are counted from
             // different bands, and snapping may shift it slightly from the 8 aimed at. What must
             // hold is that Top now counts from the title: within its 30 pixels and a multiple of
             // 4.
             EXPECT_GE(memo->Top(), 0);
             EXPECT_LT(memo->Top(), title->Height());
             EXPECT_EQ(int(memo->Top()) % 4, 0) << "on the grid";
         }},
        {"a memo whose top is dragged onto the title's caption goes to the title's top",
         [](TDesignerFixture& f) {
             QWidget* c = f.designer.Canvas();
             TfrxComponent* memo = f.Find("Memo1");
             const QPoint start = f.At(*memo, 10, 5);
             const double title = f.Find("ReportTitle1")->Top();
             // This time the target is 8 pixels above the title's body, inside its caption strip.
             // The strip counts as part of its band, so the memo changes parent, but a Top of -8
             // is not kept: it is raised to 0.
             const int up = int(f.Find("MasterData1")->Top() + memo->Top() - (title - 8));
             QTest::mousePress(c, Qt::LeftButton, {}, start);
             QTest::mouseMove(c, start - QPoint(0, up / 2));
             QTest::mouseMove(c, start - QPoint(0, up));
             QTest::mouseRelease(c, Qt::LeftButton, {}, start - QPoint(0, up));
         },
         [](TDesignerFixture& f) {
             EXPECT_EQ(f.Find("Memo1")->Parent, f.Find("ReportTitle1"));
             EXPECT_EQ(f.Find("Memo1")->Top(), 0);
         }},
        {"a memo dragged past the last band stays in its band",
         [](TDesignerFixture& f) {
             QWidget* c = f.designer.Canvas();
             const QPoint start = f.At(*f.Find("Memo1"), 10, 5);
             QTest::mousePress(c, Qt::LeftButton, {}, start);
             QTest::mouseMove(c, start + QPoint(0, 30));
             // A travel of 60 puts the memo's top at 64, below the band's 40 and with no further
             // band underneath to take it.
             QTest::mouseMove(c, start + QPoint(0, 60));
             QTest::mouseRelease(c, Qt::LeftButton, {}, start + QPoint(0, 60));
         },
         [](TDesignerFixture& f) {
             EXPECT_EQ(f.Find("Memo1")->Parent, f.Find("MasterData1"));
             // With no new parent to be found the memo keeps its band, and its Top is not cut back
             // to the band's height.
             EXPECT_EQ(f.Find("Memo1")->Prop("Top"), QStringLiteral("64"));
         }},
        {"the corner handle resizes on the grid",
         [](TDesignerFixture& f) {
             QWidget* c = f.designer.Canvas();
             TfrxComponent* memo = f.Find("Memo1");
             // The memo is selected by a click first, so that the press on its corner meets the
             // handle of a selected object.
             QTest::mouseClick(c, Qt::LeftButton, {}, f.At(*memo));
             const QPoint corner = f.At(*memo, memo->Width(), memo->Height());
             QTest::mousePress(c, Qt::LeftButton, {}, corner);
             QTest::mouseMove(c, corner + QPoint(13, 6));
             QTest::mouseRelease(c, Qt::LeftButton, {}, corner + QPoint(13, 6));
         },
         [](TDesignerFixture& f) {
             // The width of 100 + 13 = 113 goes to 112. The height of 20 + 6 = 26 lies halfway
             // between 24 and 28 and goes up to 28. The top left corner stays where it was.
             EXPECT_EQ(f.Find("Memo1")->Prop("Width"), QStringLiteral("112"));
             EXPECT_EQ(f.Find("Memo1")->Prop("Height"), QStringLiteral("28"));
             EXPECT_EQ(f.Find("Memo1")->Prop("Left"), QStringLiteral("8"));
         }},
        {"a property edited in the inspector",
         [](TDesignerFixture& f) {
             f.designer.Select({f.Find("Memo1")});
             TcxVerticalGridRow* row = f.designer.Inspector()->RowByName(QStringLiteral("Text"));
             ASSERT_NE(row, nullptr);
             EXPECT_EQ(row->Value().toString(), QStringLiteral("first"));
             // Column 1 is the row's value cell, and writing its EditRole is what a cell editor
             // does on commit. The events are then processed so that any queued part of the update
             // is done before the check.
             row->setData(1, Qt::EditRole, QStringLiteral("[Q.\"ID\"] changed"));
             QCoreApplication::processEvents();
         },
         [](TDesignerFixture& f) {
             EXPECT_EQ(f.Find("Memo1")->Prop("Text"), QStringLiteral("[Q.\"ID\"] changed"));
         }},
        {"a memo's display format set in the inspector",
         [](TDesignerFixture& f) {
             f.designer.Select({f.Find("Memo1")});
             TcxVerticalGridRow* kind =
                 f.designer.Inspector()->RowByName(QStringLiteral("DisplayFormat.Kind"));
             TcxVerticalGridRow* format =
                 f.designer.Inspector()->RowByName(QStringLiteral("DisplayFormat.FormatStr"));
             ASSERT_NE(kind, nullptr);
             ASSERT_NE(format, nullptr);
             kind->setData(1, Qt::EditRole, QStringLiteral("fkNumeric"));
             QCoreApplication::processEvents();
             // The row is fetched anew after the first edit, so nothing here depends on the
             // earlier pointer having outlived a refresh of the inspector.
             f.designer.Inspector()
                 ->RowByName(QStringLiteral("DisplayFormat.FormatStr"))
                 ->setData(1, Qt::EditRole, QStringLiteral("%2.2f"));
             QCoreApplication::processEvents();
         },
         [](TDesignerFixture& f) {
             EXPECT_EQ(f.Find("Memo1")->Prop("DisplayFormat.Kind"), QStringLiteral("fkNumeric"));
             EXPECT_EQ(f.Find("Memo1")->Prop("DisplayFormat.FormatStr"), QStringLiteral("%2.2f"));
         }},
        {"a list row chosen in its editor, which answers the line's index",
         [](TDesignerFixture& f) {
             f.designer.Select({f.Find("Memo1")});
             for (const char* prop : {"DisplayFormat.Kind", "HAlign"}) {
                 TcxVerticalGridRow* row = f.designer.Inspector()->RowByName(QLatin1String(prop));
                 ASSERT_NE(row, nullptr) << prop;
                 // An editor over a list may hand back the position of the chosen line in place of
                 // its text. The row has to translate it: 2 is fkNumeric in one list and haRight
                 // in the other, and the document must receive the name, not the number.
                 row->setData(1, Qt::EditRole, 2);
                 QCoreApplication::processEvents();
             }
         },
         [](TDesignerFixture& f) {
             EXPECT_EQ(f.Find("Memo1")->Prop("DisplayFormat.Kind"), QStringLiteral("fkNumeric"));
             EXPECT_EQ(f.Find("Memo1")->Prop("HAlign"), QStringLiteral("haRight"));
         }},
        {"a memo's zeros hidden in the inspector",
         [](TDesignerFixture& f) {
             f.designer.Select({f.Find("Memo1")});
             TcxVerticalGridRow* row =
                 f.designer.Inspector()->RowByName(QStringLiteral("HideZeros"));
             ASSERT_NE(row, nullptr);
             // The fixture's memo has no HideZeros property at all, and the inspector shows that
             // as false. Once set, the value is stored as True with a capital letter.
             EXPECT_FALSE(row->Value().toBool());
             row->setData(1, Qt::EditRole, true);
             QCoreApplication::processEvents();
         },
         [](TDesignerFixture& f) {
             EXPECT_EQ(f.Find("Memo1")->Prop("HideZeros"), QStringLiteral("True"));
         }},
        {"objects deleted",
         [](TDesignerFixture& f) {
             // The two objects lie in different bands, so one delete command has to reach into
             // both. Chart1 must survive, although it shares a band with the deleted Title.
             f.designer.Select({f.Find("Memo1"), f.Find("Title")});
             f.designer.aDelete->trigger();
         },
         [](TDesignerFixture& f) {
             EXPECT_EQ(f.Find("Memo1"), nullptr);
             EXPECT_EQ(f.Find("Title"), nullptr);
             EXPECT_NE(f.Find("Chart1"), nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TDesignerFixture f;
        // The reference for undo is the report as saved after loading, not the source text, which
        // may be laid out differently from what SaveToBytes writes.
        const QByteArray before = f.report.SaveToBytes();
        QSignalSpy modified(&f.designer, &TfrxDesigner::ModifiedChanged);
        c.Edit(f);
        c.Check(f);
        const QByteArray after = f.report.SaveToBytes();
        // Fatal on purpose: had the edit changed nothing, the undo and redo comparisons below
        // would prove nothing.
        ASSERT_NE(after, before);
        EXPECT_TRUE(f.designer.Modified());
        // The signal tells of the change from unmodified to modified, not of single edits: rows
        // that make several steps, such as the three arrow keys, still count one.
        EXPECT_EQ(modified.count(), 1);
        // The saved XML reads back to the same document.
        TfrxReport reread;
        reread.LoadFromBytes(after);
        EXPECT_EQ(reread.SaveToBytes(), after);
        // Keys make a step each; a drag or a command one.
        ASSERT_TRUE(f.designer.CanUndo());
        // The number of steps differs from row to row, so the history is run to its end in both
        // directions instead of being counted.
        while (f.designer.CanUndo())
            f.designer.aUndo->trigger();
        EXPECT_EQ(f.report.SaveToBytes(), before);
        // Redo must arrive at the same bytes as the edit itself, including names given to new
        // objects and their place in the band.
        while (f.designer.CanRedo())
            f.designer.aRedo->trigger();
        EXPECT_EQ(f.report.SaveToBytes(), after);
        EXPECT_FALSE(f.designer.CanRedo());
    }
}

TEST(ReportDesigner, AClickThatMovesNothingLeavesNoUndoStep)
{
    TDesignerFixture f;
    // Press and release at one point pass through the same mouse handling as a drag, so this
    // guards against recording a move of zero length.
    QTest::mouseClick(f.designer.Canvas(), Qt::LeftButton, {}, f.At(*f.Find("Memo1")));
    EXPECT_EQ(f.designer.Selection(), QList<TfrxComponent*>{f.Find("Memo1")});
    EXPECT_FALSE(f.designer.CanUndo());
    EXPECT_FALSE(f.designer.Modified());
    // Shift adds to the selection and removes from it.
    QTest::mouseClick(f.designer.Canvas(), Qt::LeftButton, Qt::ShiftModifier, f.At(*f.Find("Title")));
    EXPECT_EQ(f.designer.Selection().size(), 2);
    QTest::mouseClick(f.designer.Canvas(), Qt::LeftButton, Qt::ShiftModifier, f.At(*f.Find("Memo1")));
    EXPECT_EQ(f.designer.Selection(), QList<TfrxComponent*>{f.Find("Title")});
}

// A click on a band's caption strip selects the band as a click on its body does: the
// inspector shows the band, and a memo inserted then goes to the band's top.
TEST(ReportDesigner, AClickOnABandsCaptionSelectsTheBand)
{
    struct {
        const char* Case;
        double Dy; // from the band's top; negative inside the caption strip
    } const cases[] = {
        {"caption strip", -TfrxDesignerCanvas::CaptionHeight / 2},
        {"caption strip's top, past the grip of the band above",
         -TfrxDesignerCanvas::CaptionHeight + 4},
        {"band body", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TDesignerFixture f;
        TfrxComponent* band = f.Find("MasterData1");
        const QRectF r = f.designer.Canvas()->BandRect(*band);
        QTest::mouseClick(f.designer.Canvas(), Qt::LeftButton, {},
                          QPointF(r.left() + 241, r.top() + c.Dy).toPoint());
        EXPECT_EQ(f.designer.Selection(), QList<TfrxComponent*>{band});
        // The target band is where the next insertion goes. It has to follow a caption click too,
        // or the memo inserted below would land elsewhere.
        EXPECT_EQ(f.designer.TargetBand(), band);
        TcxVerticalGridRow* name = f.designer.Inspector()->RowByName(QStringLiteral("Name"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->Value().toString(), QStringLiteral("MasterData1"));
        EXPECT_NE(f.designer.Inspector()->RowByName(QStringLiteral("DataSet")), nullptr);
        EXPECT_FALSE(f.designer.CanUndo());
        f.designer.aInsertMemo->trigger();
        TfrxComponent* memo = f.Find("Memo2");
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Parent, band);
        // A click in the caption lies above the body and would give a negative Top if it were
        // taken as it is.
        EXPECT_GE(memo->PropFloat(QStringLiteral("Top"), 0), 0);
    }
    // The strip of the band below another is that band's, not the one above.
    TDesignerFixture f;
    const QRectF title = f.designer.Canvas()->BandRect(*f.Find("ReportTitle1"));
    // Nine pixels below the title's body is already the master band's caption, as the strips lie
    // between the bodies.
    QTest::mouseClick(f.designer.Canvas(), Qt::LeftButton, {},
                      QPointF(title.left() + 241, title.bottom() + 9).toPoint());
    EXPECT_EQ(f.designer.Selection(), QList<TfrxComponent*>{f.Find("MasterData1")});
}

TEST(ReportDesigner, CopyAndPasteCarryObjectsAsReportXML)
{
    TDesignerFixture f;
    // The selection spans two bands, and both objects are to land in the one band selected when
    // pasting.
    f.designer.Select({f.Find("Memo1"), f.Find("Chart1")});
    f.designer.aCopy->trigger();
    const QString clip = QApplication::clipboard()->text();
    EXPECT_TRUE(clip.contains(QLatin1String("<TfrxReport>")));
    EXPECT_TRUE(clip.contains(QLatin1String("Name=\"Memo1\"")));
    // Pasted into the selected band under new names; the unknown object is kept as it was.
    f.designer.Select({f.Find("ReportTitle1")});
    ASSERT_TRUE(f.designer.Paste());
    TfrxComponent* title = f.Find("ReportTitle1");
    // Two objects of its own and two pasted ones, added at the end in the order Memo1, Chart1.
    // Both old names are still in use, so the copies become Memo2 and Chart2.
    ASSERT_EQ(title->Objects.size(), 4u);
    EXPECT_EQ(title->Objects[2]->Name(), QStringLiteral("Memo2"));
    EXPECT_EQ(title->Objects[2]->Prop("Text"), QStringLiteral("first"));
    EXPECT_EQ(title->Objects[3]->ClassName, QStringLiteral("TfrxChartView"));
    EXPECT_EQ(title->Objects[3]->Name(), QStringLiteral("Chart2"));
    EXPECT_EQ(f.designer.Selection().size(), 2);
    // Cut takes the objects out; what is pasted back is the same.
    f.designer.Select({f.Find("Memo1")});
    f.designer.aCut->trigger();
    EXPECT_EQ(f.Find("Memo1"), nullptr);
    f.designer.Select({f.Find("MasterData1")});
    ASSERT_TRUE(f.designer.Paste());
    // The cut freed the name Memo1, so this time the pasted memo keeps it; renaming happens only
    // on a clash.
    EXPECT_NE(f.Find("Memo1"), nullptr);

    // What is not a report's objects is refused and changes nothing.
    struct {
        const char* Case;
        const char* Xml;
    } const refused[] = {
        {"not XML", "Memo1"},
        {"another root", "<Other><TfrxMemoView Name=\"X\"/></Other>"},
        {"an entity declaration",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><TfrxReport><TfrxMemoView Name=\"X\" Text=\"&e;\"/></TfrxReport>"},
        {"no object a band takes", "<TfrxReport><TfrxReportPage Name=\"P\"/></TfrxReport>"},
    };
    // PasteXML is called directly, without the clipboard. The bytes are taken anew for each row,
    // as the report already carries the edits made above.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.Case);
        const QByteArray before = f.report.SaveToBytes();
        EXPECT_FALSE(f.designer.PasteXML(r.Xml));
        EXPECT_EQ(f.report.SaveToBytes(), before);
    }
}

TEST(ReportDesigner, PageSettingsTakeThePaperListAndMargins)
{
    struct {
        const char* Case;
        std::function<void(TfrxPageSettings&)> Change;
        const char* Width;
        const char* Height;
        // An empty orientation means that the page has no such property or an empty one, which is
        // how portrait is expected to be stored.
        const char* Orientation;
        const char* Left;
    } const cases[] = {
        {"Letter", [](TfrxPageSettings& s) { s.PaperSize = 1; }, "215.9", "279.4", "", "10"},
        {"A5 landscape",
         [](TfrxPageSettings& s) {
             s.PaperSize = 11;
             // The list gives A5 upright, 148 by 210, so landscape has to swap the two sides
             // before they are stored.
             s.Landscape = true;
             s.LeftMargin = 5;
         },
         "210", "148", "poLandscape", "5"},
        {"custom size",
         [](TfrxPageSettings& s) {
             s.PaperSize = frxCustomPaper;
             s.PaperWidth = 100;
             s.PaperHeight = 150;
             s.LeftMargin = 0;
         },
         "100", "150", "", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TDesignerFixture f;
        // The hook takes the place of the modal dialog. It belongs to state shared by all
        // designers and captures the current row by reference, so each pass has to install its own
        // before triggering the action.
        frxDesignerDialogs().PageSettings = [&](TfrxPageSettings& s) {
            // The fixture's page states only its dimensions, yet the dialog must open with a paper
            // number that matches 210 by 297.
            EXPECT_EQ(s.PaperSize, 9);
            EXPECT_EQ(s.PaperWidth, 210);
            c.Change(s);
            return true;
        };
        f.designer.aPageSettings->trigger();
        TfrxComponent* page = f.Find("Page1");
        EXPECT_EQ(page->Prop("PaperWidth"), QString::fromLatin1(c.Width));
        EXPECT_EQ(page->Prop("PaperHeight"), QString::fromLatin1(c.Height));
        EXPECT_EQ(page->Prop("Orientation"), QString::fromLatin1(c.Orientation));
        EXPECT_EQ(page->Prop("LeftMargin"), QString::fromLatin1(c.Left));
        EXPECT_TRUE(f.designer.Modified());
    }
    // A cancelled dialog changes nothing.
    TDesignerFixture f;
    // The settings are altered before the refusal, which shows that the dialog works on a copy and
    // that only an answer of true carries it to the page.
    frxDesignerDialogs().PageSettings = [](TfrxPageSettings& s) {
        s.PaperSize = 1;
        return false;
    };
    f.designer.aPageSettings->trigger();
    EXPECT_FALSE(f.designer.Modified());
    EXPECT_FALSE(f.designer.CanUndo());
    // The hook is cleared because it would otherwise stay in force for the tests that run after
    // this one.
    frxDesignerDialogs().PageSettings = nullptr;
}

// The report options dialog itself: OK takes the typed name and the two-pass box, Cancel
// changes nothing.
TEST(ReportDesigner, TheReportOptionsDialogAppliesOnOkOnly)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        TDesignerFixture f;
        // With a hook installed the real dialog would not be what is tested, so its absence is
        // made a precondition.
        ASSERT_FALSE(frxDesignerDialogs().ReportOptions);
        bool answered = false;
        // Polls the event loop of the modal dialog until it shows; the count bounds a hang.
        std::function<void(int)> answer = [&](int left) {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QStringLiteral("frxReportOptionsDialog")) {
                if (left > 0)
                    QTimer::singleShot(0, [&answer, left] { answer(left - 1); });
                return;
            }
            QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
            if (edits.size() != 2) {
                // The dialog is closed before leaving, since its modal loop would otherwise wait
                // for an answer that never comes. The flag answered stays false.
                ADD_FAILURE() << "the name and description fields";
                dialog->reject();
                return;
            }
            // Both answers type the same text and tick the same box, so in the Cancel pass there
            // really is something to discard.
            edits[0]->setText(QStringLiteral("Orders"));
            dialog->findChild<QCheckBox*>()->setChecked(true);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            answered = true;
        };
        // The timer has to be set before the dialog opens: EditReportOptions blocks until it is
        // closed, and the callback runs in the dialog's own event loop. Capturing answer by
        // reference works because it lives until the end of this pass.
        QTimer::singleShot(0, [&answer] { answer(100000); });
        EXPECT_EQ(f.designer.EditReportOptions(), ok);
        EXPECT_TRUE(answered);
        EXPECT_EQ(f.report.Root().Prop(QStringLiteral("ReportOptions.Name")),
                  ok ? QStringLiteral("Orders") : QString());
        EXPECT_EQ(f.report.DoublePass(), ok);
        EXPECT_EQ(f.designer.Modified(), ok);
    }
}

TEST(ReportDesigner, TheDataTreeOffersTheQueryFieldsAndVariables)
{
    TDesignerFixture f;
    // The fields come from the query's FieldAliases, so the tree fills without the query being
    // run. Their parent node carries the user name Q and not the component's name Q1.
    const QList<QTreeWidgetItem*> fields = f.designer.DataTree()->findItems(QStringLiteral("NAME"), Qt::MatchRecursive);
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields.first()->data(0, Qt::UserRole).toString(), QStringLiteral("Q\nNAME"));
    EXPECT_EQ(fields.first()->parent()->text(0), QStringLiteral("Q"));
    // A variable makes a memo of its name.
    TfrxComponent* memo = f.designer.DropField({}, QStringLiteral("Page#"), f.Find("ReportTitle1"), QPointF(0, 0));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Prop("Text"), QStringLiteral("[Page#]"));
}

} // namespace

// A report whose texts hold characters XML 1.0 cannot carry (a vertical tab from a word
// processor, NUL, U+FFFF) saves to a file that loads again; line breaks and tabs come
// back as written, the others are left out.
TEST(ReportDocument, TextsWithControlCharactersSaveAndLoadAgain)
{
    // Back is what a reload should give: equal to Text where XML can carry all of it, shorter
    // where characters have to be left out.
    struct {
        const char* Case;
        QString Text;
        QString Back;
    } const cases[] = {
        {"vertical tab", QStringLiteral("line\x0Bnext"), QStringLiteral("linenext")},
        {"breaks and tabs", QStringLiteral("a\tb\r\nc\nd\re"), QStringLiteral("a\tb\r\nc\nd\re")},
        {"NUL and U+FFFF", QStringLiteral("x") + QChar(0) + QChar(0xFFFF) + QStringLiteral("y"),
         QStringLiteral("xy")},
        {"markup and emoji", QStringLiteral("<b>&amp;\"😀'"), QStringLiteral("<b>&amp;\"😀'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TfrxReport report;
        report.LoadFromBytes(TwoBands);
        TfrxComponent* memo = report.FindObject(QStringLiteral("Memo1"));
        ASSERT_NE(memo, nullptr);
        memo->SetProp(QStringLiteral("Text"), c.Text);
        // Hint is not in the fixture's XML, so the same text is also tried in a property that is
        // added after loading.
        memo->SetProp(QStringLiteral("Hint"), c.Text);
        const QByteArray saved = report.SaveToBytes();
        TfrxReport reread;
        ASSERT_NO_THROW(reread.LoadFromBytes(saved)) << saved.toStdString();
        TfrxComponent* back = reread.FindObject(QStringLiteral("Memo1"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Prop(QStringLiteral("Text")), c.Back);
        EXPECT_EQ(back->Prop(QStringLiteral("Hint")), c.Back);
        // The unsuitable characters are gone after the first save, so a second one must give the
        // same bytes.
        EXPECT_EQ(reread.SaveToBytes(), saved);
    }
}
