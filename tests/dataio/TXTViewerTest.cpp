/*
 * Checks the text viewer with column separators: loading files, placing and removing arrows,
 * selecting the run between two arrows, dragging and scrolling. Tests send mouse events to the
 * viewport at points computed from the viewer's own geometry, then compare separators, selection
 * and the callback log in Events. Columns are character indexes into the line, while arrow
 * positions are pixels that shift with the horizontal scroll.
 */
#include "dataio/controls/Sorrel3TXTViewer.h"

#include "foundation/util/Exception.h"
#include "importkit/readers/Sorrel3Charsets.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// Shows a viewer of fixed size and turns its callbacks into short strings, so a test can compare
// both which callbacks came and in what order.
class TXTViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        viewer = std::make_unique<TSorrel3TXTViewer>();
        viewer->resize(400, 200);
        viewer->show();
        viewer->OnSelectionChanged = [this] { Events << QStringLiteral("selection"); };
        viewer->OnSeparatorRemoved = [this](int c) { Events << QStringLiteral("delete %1").arg(c); };
        viewer->OnSeparatorMoved = [this](int a, int b) {
            Events << QStringLiteral("move %1 %2").arg(a).arg(b);
        };
        viewer->OnSeparatorDropped = [this](int c) { Events << QStringLiteral("join %1").arg(c); };
    }
    // The file is closed when f goes out of scope, so the bytes are on disk before the returned
    // path is used.
    QString WriteFile(const char* name, const QByteArray& bytes)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QWidget* Area() const { return viewer->viewport(); }
    // A point inside the text at a column boundary plus a fraction of a character.
    QPoint At(double column) const
    {
        // The fraction is of a character width: 6.5 is the middle of column 6, away from the
        // arrows at its edges. The 4 pixels downwards put the point inside the first line.
        return QPoint(viewer->ColumnX(0) + int(column * viewer->CharWidth()), viewer->LineY(0) + 4);
    }

    QTemporaryDir Dir;
    std::unique_ptr<TSorrel3TXTViewer> viewer;
    QStringList Events;
};

TEST_F(TXTViewer, LoadsTheFirstLinesWithTabsExpandedAndKeepsTheDetectedCodePage)
{
    QByteArray text("\xEF\xBB\xBF", 3);
    text += "a\tb\r\n\xD0\x96\xE2\x82\xAC\tz\r\n";
    for (int i = 0; i < 248; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(viewer->CodePage(), -1);
    viewer->LoadFromFile(WriteFile("t.txt", text));
    ASSERT_EQ(viewer->Lines().size(), TSorrel3TXTViewer::DefaultMaxLines);
    // Tabs run to the next multiple of 8 columns: "a" takes one, so seven spaces follow.
    EXPECT_EQ(viewer->Lines()[0], QStringLiteral("a       b"));
    // Columns count characters, not bytes: the two characters take five bytes in the file but two
    // columns, which leaves six spaces.
    EXPECT_EQ(viewer->Lines()[1], QStringLiteral("Ж€      z"));
    EXPECT_EQ(viewer->Encoding(), TSlCharsetEnums::ctUtf8);
    EXPECT_EQ(viewer->CodePage(), CodePageOf(TSlCharsetEnums::ctUtf8));
    EXPECT_EQ(viewer->verticalScrollBar()->maximum(), 99);
    EXPECT_EQ(viewer->CharWidth(), QFontMetrics(viewer->font()).horizontalAdvance(u'A'));

    // The kept code page reads the next file: no signature there, still UTF-8.
    viewer->LoadFromFile(WriteFile("u.txt", "\xD0\x96\r\n"));
    EXPECT_EQ(viewer->Lines(), QStringList{QStringLiteral("Ж")});
}

TEST_F(TXTViewer, AMissingNameOrFileGivesItsMessage)
{
    const QString missing = Dir.filePath(QStringLiteral("none.txt"));
    const struct {
        QString Name;
        QString Message;
    } cases[] = {
        {QString(), QStringLiteral("File name is not specified")},
        {missing, QStringLiteral("File %1 does not exist").arg(missing)},
    };
    for (const auto& c : cases) {
        try {
            viewer->LoadFromFile(c.Name);
            // Reached when the load didn't throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.Name.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST_F(TXTViewer, DoubleClicksAddSnappedArrowsAndRemoveThem)
{
    viewer->SetLines({QStringLiteral("0123456789abcdefghij")});
    const int cw = viewer->CharWidth();
    // The hit zone of an arrow is 3 pixels to either side; a wider character keeps it from
    // reaching the neighbouring column.
    ASSERT_GT(cw, 6);
    // With a character width of 8 the first click falls 3 pixels right of column 3 and the second
    // 3 pixels left of column 7. The second would give 6 if the position were cut down instead of
    // rounded.
    const struct {
        QPoint Point;
        std::vector<int> Separators;
        QStringList Events;
    } steps[] = {
        // Snapped to the nearer boundary.
        {At(3) + QPoint(cw / 2 - 1, 0), {3}, {}},
        {At(7) - QPoint(cw / 2 - 1, 0), {3, 7}, {}},
        // Left of the first text column: nothing.
        {QPoint(viewer->ColumnX(0) - cw + 1, 20), {3, 7}, {}},
        // On an arrow (within 3 pixels): it goes.
        {At(3) + QPoint(2, 0), {7}, {QStringLiteral("delete 3")}},
    };
    for (const auto& s : steps) {
        // Each row lists just its own callbacks; the empty lists show that adding an arrow reports
        // nothing.
        Events.clear();
        QTest::mouseDClick(Area(), Qt::LeftButton, {}, s.Point);
        EXPECT_EQ(viewer->Separators(), s.Separators) << s.Point.x();
        EXPECT_EQ(Events, s.Events) << s.Point.x();
    }
    for (int i = 0; i < viewer->Arrows().Count(); ++i)
        EXPECT_EQ(viewer->Arrows().Items(i)->Position % cw, 0);
}

// Arrows at 0, 4 and 12 bound the runs 0 to 4 and 4 to 12. Text after the last arrow belongs to no
// run, so a click there drops the selection.
TEST_F(TXTViewer, APressBetweenArrowsSelectsTheRunThatTheTextImportReads)
{
    const QString line = QStringLiteral("11  Ann Lee   x");
    viewer->SetLines({line});
    for (int c : {0, 4, 12})
        viewer->AddArrow(c);
    // The rows build on each other: the third click turns off what the second one selected.
    const struct {
        double Column;
        int Start, Size;
    } steps[] = {
        {6.5, 4, 8},
        {1.5, 0, 4},
        {2.5, -1, -1}, // again inside the selected run: off
        {13.5, -1, -1}, // right of the last arrow: nothing
    };
    for (const auto& s : steps) {
        QTest::mouseClick(Area(), Qt::LeftButton, {}, At(s.Column));
        EXPECT_EQ(viewer->SelStart(), s.Start) << s.Column;
        EXPECT_EQ(viewer->SelWidth(), s.Size) << s.Column;
    }
    // The selection is off after the last row, so this click turns it on again. The run from 4
    // with size 8 is "Ann Lee" and one space, which trimming removes.
    QTest::mouseClick(Area(), Qt::LeftButton, {}, At(6.5));
    EXPECT_EQ(line.mid(viewer->SelStart(), viewer->SelWidth()).trimmed(), QStringLiteral("Ann Lee"));

    // A selection set from its start and size.
    viewer->SetSelection(0, 4);
    int start = 0;
    int size = 0;
    viewer->GetSelection(start, size);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(size, 4);
    // A span must end on an arrow as well as start on one: there is none at column 5, so the
    // selection becomes empty, shown as -1.
    viewer->SetSelection(0, 5);
    EXPECT_EQ(viewer->SelStart(), -1);
}

TEST_F(TXTViewer, DraggingMovesAnArrowAndDroppingItOnAnotherJoinsThem)
{
    viewer->SetLines({QStringLiteral("0123456789abcdefghij")});
    for (int c : {2, 6, 10})
        viewer->AddArrow(c);
    // Takes the two end columns, unlike SetSelection, which takes a start and a size.
    viewer->SelectSpan(2, 6);
    QTest::mousePress(Area(), Qt::LeftButton, {}, At(6));
    QTest::mouseMove(Area(), At(8));
    // The log wasn't cleared after SelectSpan, so this exact list also shows that a selection made
    // from code raises no callback.
    EXPECT_EQ(Events, (QStringList{QStringLiteral("move 6 8"), QStringLiteral("selection")}));
    // The selected run follows its dragged edge: it now goes from 2 to 8.
    EXPECT_EQ(viewer->SelWidth(), 6);
    Events.clear();
    QTest::mouseMove(Area(), At(10));
    // The join is reported during the move, before the button is released, and comes after the
    // move and selection callbacks.
    EXPECT_EQ(Events, (QStringList{QStringLiteral("move 8 10"), QStringLiteral("selection"),
                                   QStringLiteral("join 10")}));
    EXPECT_EQ(viewer->SelStart(), -1);
    // The dragged arrow is already gone here; the release must not bring it back or move the
    // remaining one.
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, At(10));
    EXPECT_EQ(viewer->Separators(), (std::vector<int>{2, 10}));
    EXPECT_EQ(viewer->Arrows().Count(), 2);

    // A plain move keeps the arrow.
    QTest::mousePress(Area(), Qt::LeftButton, {}, At(2));
    // Two pixels past the boundary still snap to column 4.
    QTest::mouseMove(Area(), At(4) + QPoint(2, 0));
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, At(4) + QPoint(2, 0));
    EXPECT_EQ(viewer->Separators(), (std::vector<int>{4, 10}));
}

TEST_F(TXTViewer, ScrollingKeepsTheArrowsOnTheirColumns)
{
    viewer->SetLines({QString(200, u'x')});
    for (int c : {3, 8})
        viewer->AddArrow(c);
    // Start 3 and size 5 end at 8, so both edges lie on arrows.
    viewer->SetSelection(3, 5);
    ASSERT_GT(viewer->horizontalScrollBar()->maximum(), 2);
    const int before = viewer->Arrows().Items(0)->Position;
    viewer->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One step scrolls by one column, so the arrow's pixel position drops by one character width
    // while its column stays 3.
    EXPECT_EQ(viewer->Arrows().Items(0)->Position, before - viewer->CharWidth());
    EXPECT_EQ(viewer->SelStart(), 3);
    EXPECT_EQ(viewer->SelWidth(), 5);
    EXPECT_EQ(viewer->TopRuler()->Phase(), 1);
    viewer->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The single step gave 1 and the page step adds 10.
    EXPECT_EQ(viewer->horizontalScrollBar()->value(), 11);
    EXPECT_EQ(viewer->Separators(), (std::vector<int>{3, 8}));
    // A double-click on the scrolled grid lands on the column under the mouse.
    QTest::mouseDClick(Area(), Qt::LeftButton, {}, QPoint(viewer->ColumnX(20), viewer->LineY(0) + 4));
    // The grid is scrolled by 11 columns here, so the click must add that offset to reach column
    // 20.
    EXPECT_EQ(viewer->Separators(), (std::vector<int>{3, 8, 20}));
    viewer->horizontalScrollBar()->setValue(0);
    EXPECT_EQ(viewer->Arrows().Items(2)->Position, viewer->ColumnX(20));
    // Unscrolled, one character width of margin lies left of column 0, which makes column 20 start
    // at 21 widths.
    EXPECT_EQ(viewer->ColumnX(20), 21 * viewer->CharWidth());
}

} // namespace
} // namespace harlock
