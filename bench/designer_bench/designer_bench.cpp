// designer_bench --export [TABLES]: a diagram page of TABLES tables (default 500) of ten
// columns each, saved as a JPEG and as an SVG picture at 100 %, each beside a plain QPainter
// render of the same boxes and texts into a QImage of the same size, in the same run. Prints
// the times and the goal: each export within 2x of the plain render.
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDModelOptions.h"
#include "designer/diagram/vDBDTables.h"
#include "designer/window/VDBDF.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

using namespace harlock;

namespace {

constexpr int kColumns = 10;
constexpr int kPerRow = 25;
constexpr int kRepeats = 3;

QString TableName(int i) { return QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')); }

// The plain render: the boxes' frames, captions and rows drawn straight with QPainter.
double PlainRender(TvDBDCustomModelPage* page, const QSize& size)
{
    QElapsedTimer timer;
    timer.start();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const TvDBDRect content = page->ContentRectL();
    const QPoint origin(content.Left - 20, content.Top - 20);
    for (TvDBDCustomItemsList* box : vDBDPageItems(page)) {
        const TvDBDRect r = box->GetObjRect();
        const QRect rect(QPoint(r.Left, r.Top) - origin, QPoint(r.Right, r.Bottom) - origin);
        painter.setPen(Qt::black);
        painter.setBrush(QColor(255, 255, 204));
        painter.drawRect(rect);
        painter.drawText(rect.adjusted(4, 2, -4, 0), Qt::AlignTop | Qt::AlignLeft, box->Name());
        const int step = rect.height() / (kColumns + 1);
        for (int c = 0; c < kColumns; ++c)
            painter.drawText(rect.adjusted(4, step * (c + 1), -4, 0), Qt::AlignTop | Qt::AlignLeft,
                             QStringLiteral("COLUMN_%1: INTEGER").arg(c));
    }
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2 || std::strcmp(argv[1], "--export") != 0) {
        std::fprintf(stderr, "usage: designer_bench --export [TABLES]\n");
        return 2;
    }
    const int tables = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    TvDBDModel model;
    model.GetTablesList = [tables](QObject*, QStringList& s) {
        for (int i = 0; i < tables; ++i)
            s << TableName(i);
    };
    model.GetTableColsList = [](QObject*, const QString&, TvDBDNameList& s) {
        for (int c = 0; c < kColumns; ++c)
            s.Add(QStringLiteral("COLUMN_%1").arg(c));
    };
    model.GetTableColumnParams = [](QObject*, const QString&, const QString& field, TvDBDColumnParams& p) {
        p.DataType = QStringLiteral("INTEGER");
        p.PrimaryKey = field == QLatin1String("COLUMN_0");
        p.NotNull = p.PrimaryKey;
    };
    TvDBDCustomModelPage* page = model.NewPage();
    model.SetCurrentPage(page);
    page->Options()->SetSnapToGrid(false);
    model.BeginUpdate();
    for (int i = 0; i < tables; ++i)
        model.AddTable(page, TableName(i), QPoint(20 + (i % kPerRow) * 220, 20 + (i / kPerRow) * 260));
    model.EndUpdate();
    const TvDBDRect content = page->ContentRectL();
    std::printf("page: %d tables of %d columns, %d x %d units\n", tables, kColumns, content.Width(), content.Height());
    QTemporaryDir dir;
    struct TKind {
        const char* Name;
        int Filter;
        const char* File;
        int Extra;
    };
    bool allMet = true;
    for (const TKind& kind : {TKind{"JPEG", 2, "page.jpg", 42}, TKind{"SVG", 4, "page.svg", 1}}) {
        double exported = 1e300, plain = 1e300;
        for (int r = 0; r < kRepeats; ++r) {
            QElapsedTimer timer;
            timer.start();
            QString error;
            if (!vDBDSavePagePicture(page, dir.filePath(QString::fromLatin1(kind.File)), kind.Filter, &error)) {
                std::fprintf(stderr, "%s export failed: %s\n", kind.Name, qPrintable(error));
                return 1;
            }
            exported = std::min(exported, double(timer.nsecsElapsed()) / 1e6);
            plain = std::min(plain, PlainRender(page, QSize(content.Width() + kind.Extra, content.Height() + kind.Extra)));
        }
        const double ratio = plain > 0 ? exported / plain : 0;
        const bool met = ratio <= 2.0;
        allMet = allMet && met;
        std::printf("%s export: %.1f ms (best of %d)\n", kind.Name, exported, kRepeats);
        std::printf("%s plain render: %.1f ms\n", kind.Name, plain);
        std::printf("%s ratio %.2f (goal <= 2.0): %s\n", kind.Name, ratio, met ? "met" : "missed");
    }
    return allMet ? 0 : 1;
}
