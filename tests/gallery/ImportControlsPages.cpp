// The import pack's controls: the fixed-width text viewer with arrows and a selection,
// scrolled; the grid with fixed lines, a range and its editor open; the wide-string grid
// with right-to-left scripts.
#include "dataio/controls/Sorrel3Grid.h"
#include "dataio/controls/Sorrel3TXTViewer.h"
#include "importkit/base/Sorrel3WideStringGrid.h"
#include "tests/gallery/Gallery.h"

#include <QScrollBar>

using namespace harlock;

namespace {

// Builds twelve lines whose fields start at fixed columns: the number at 0, the name at 4, the
// date at 18 and the amount at 30. The numbers from 11 to 22 and the days from 10 to 21 always
// have two digits, so nothing shifts.
QStringList ViewerLines()
{
    QStringList lines;
    const char* names[] = {"Ann Lee", "Bo Ivers", "Cy Dahl", "Di Moreau", "Ed Strand"};
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("%1  %2%3  2026-12-%4  %5.00  remark for line %1")
                     .arg(i + 11)
                     .arg(QLatin1String(names[i % 5]))
                     .arg(QString(12 - int(qstrlen(names[i % 5])), u' '))
                     .arg(i + 10)
                     .arg((i + 1) * 125, 6);
    return lines;
}

class TGalleryGrid : public TTolvDrawGrid {
public:
    TGalleryGrid()
    {
        SetColCount(8);
        SetRowCount(14);
        SetFixedCols(1);
        SetFixedRows(1);
        SetColWidths(0, 36);
        // The grid stores no texts; they are worked out from the position while drawing. Column 1
        // is headed A and column 7 G, the first column shows the row number, the corner stays
        // empty, and column 2 in row 3 shows 203.
        OnDrawCell = [](TTolvWideStringCanvas& canvas, int col, int row, const QRect& rect,
                        TGridDrawState) {
            QString text;
            if (row == 0 && col > 0)
                text = QString(QChar(u'A' + col - 1));
            else if (col == 0 && row > 0)
                text = QString::number(row);
            else if (col > 0 && row > 0)
                text = QString::number(col * 100 + row);
            canvas.SetBrush(Qt::NoBrush);
            canvas.WideTextRect(rect, rect.left() + 2, rect.top() + 4, text);
        };
        // The same formula as in the drawing, so the open editor shows the number its cell had.
        OnGetEditText = [](int col, int row, QString& value) {
            value = QString::number(col * 100 + row);
        };
    }
};

} // namespace

HARLOCK_GALLERY_PAGE("ImportControls", "text-viewer", [] {
    auto* viewer = new TSorrel3TXTViewer;
    viewer->resize(420, 240);
    viewer->SetLines(ViewerLines());
    // The separators are character positions matching the lines: 4 is where the name starts, and
    // 16 is just past its padding.
    for (int c : {0, 4, 16, 28})
        viewer->AddSeparator(c);
    return viewer;
}, [](QWidget* w) {
    auto* viewer = static_cast<TSorrel3TXTViewer*>(w);
    viewer->horizontalScrollBar()->setValue(2);
    // The span between two of the separators, which is the padded name field.
    viewer->SelectSpan(4, 16);
});

HARLOCK_GALLERY_PAGE("ImportControls", "grid", [] {
    auto* grid = new TGalleryGrid;
    grid->resize(460, 260);
    grid->SetOptions(DefaultGridOptions | goEditing | goColSizing | goRowSizing);
    return grid;
}, [](QWidget* w) {
    auto* grid = static_cast<TGalleryGrid*>(w);
    grid->setFocus();
    // The range runs from cell 2, 2 to cell 4, 5. SetOptions replaces the whole set, so the
    // defaults are named again in every call: range selection is on for the second FocusCell, then
    // gives way to editing with the editor kept open.
    grid->FocusCell(2, 2, true);
    grid->SetOptions(DefaultGridOptions | goRangeSelect);
    grid->FocusCell(4, 5, false);
    grid->SetOptions(DefaultGridOptions | goEditing | goAlwaysShowEditor);
});

HARLOCK_GALLERY_PAGE("ImportControls", "wide-string-grid", [] {
    // The grid keeps working on this store after the function has returned, so the store has to be
    // static.
    static TTolvWideStringGrid store;
    store.SetColCount(4);
    store.SetRowCount(8);
    const QString rows[][3] = {
        {QStringLiteral("Язык"), QStringLiteral("Город"), QStringLiteral("Население")},
        {QStringLiteral("Русский"), QStringLiteral("Москва"), QStringLiteral("13 010 112")},
        {QStringLiteral("עברית"), QStringLiteral("ירושלים"), QStringLiteral("971 800")},
        {QStringLiteral("العربية"), QStringLiteral("القاهرة"), QStringLiteral("10 100 166")},
        {QStringLiteral("Ελληνικά"), QStringLiteral("Αθήνα"), QStringLiteral("643 452")},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            store.SetCells(c + 1, r, rows[r][c]);
    auto* grid = new TTolvWideStringDrawGrid(&store);
    grid->resize(420, 220);
    grid->SetColWidths(0, 24);
    grid->SetColWidths(3, 110);
    return grid;
});
