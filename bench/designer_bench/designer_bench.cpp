// designer_bench --export [TABLES]: a diagram page of TABLES tables (default 500) of ten
// columns each, saved as a JPEG and as an SVG picture at 100 %, each beside a plain QPainter
// render of the same boxes and texts into a QImage of the same size, in the same run. Prints
// the times and the goal: each export within 2x of the plain render.
//
// designer_bench --reverse-engineer [--strict] [--runs R] [--create N] DB [[--create M] DB2 ...]:
// Reverse Engineer of the designer window (offscreen, on the database's registration) on
// each database, beside `isql -x` of the same database in the same run, each the median of R
// runs (default 3). --create gives a database without tables N tables DT_<i> of six columns,
// each with a primary key and a foreign key to an earlier table, and a view per ten tables.
// Prints per database the time, the ratio to isql -x (goal <= 3 for the first database),
// the per-table time, the window's longest GUI-thread stall (goal <= 100 ms) and the
// process's memory growth; with a second database, the per-table time against the first
// (goal <= 1.15 at four times the tables); and memory per box (goal: 5,000 tables under
// 1 GB). With --strict a missed goal exits 1; --shot FILE keeps a picture of the window after
// its first run (and FILE-progress of its progress line half-way). The login comes from ISC_USER
// and ISC_PASSWORD.
//
// designer_bench --edit [--spread] [--create N] DB [[--create M] DB2 ...]: after a Reverse Engineer
// of each database in the window, every box selected and dragged with the mouse on the canvas (the
// drag's start, its steps and the drop), then Undo and Redo of that move through the window's
// commands, each the median of three. Prints the time of each (each is one turn of the GUI
// thread, so its time is its stall; goal <= 100 ms for the first database) beside the boxes, and
// the drop's, Undo's and Redo's handlers without the paint they leave; with a second database, the
// per-box time of each step against the first (goal <= 1.15). --create makes the schema of
// --reverse-engineer, whose foreign keys all refer to one table (a star); with --spread each
// table refers to the one at half its number (a tree), in databases of their own, and the boxes
// are dragged at 20 % zoom at every size. The zoom each was dragged at is printed.
#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDModelOptions.h"
#include "designer/diagram/vDBDRelations.h"
#include "designer/diagram/vDBDTables.h"
#include "designer/window/VDBDF.h"

#include "bench/common/BenchDb.h"
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchTiming.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

using namespace harlock;
using namespace harlock::bench;

namespace {

constexpr int kColumns = 10;
constexpr int kPerRow = 25;
constexpr int kRepeats = 3;
constexpr int kSettleMs = 300;
constexpr int32_t kSpreadZoom = 20;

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

// ---- Reverse Engineer ----

// The table the foreign key FK_DT_<i> references, empty without that key.
QString ReferencedTable(TpFIBDatabase& db, TFIBTransaction& tr, int i)
{
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(
        QStringLiteral("select trim(p.rdb$relation_name) from rdb$ref_constraints r join "
                       "rdb$relation_constraints p on p.rdb$constraint_name = r.rdb$const_name_uq "
                       "where r.rdb$constraint_name = :c"));
    q.ParamByName(QStringLiteral("c")).SetAsString(QStringLiteral("FK_DT_%1").arg(i));
    q.ExecQuery();
    const QString table = q.Eof() ? QString() : q.Fields(0).AsString();
    q.Close();
    return table;
}

// N tables DT_<i> (ID, UP, NAME, AMOUNT, STAMP, NOTE) with a primary key and a foreign key
// to an earlier table, and a view DV_<k> on every tenth table, made by the server a thousand
// at a time when the database has no DT_<N - 1>. The keys make a star (every table refers to
// DT_0), or with spread a binary tree (DT_<i> refers to DT_<i / 2>).
void CreateReverseSchema(const QString& connection, int count, bool spread = false)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool done = tableExists(db, tr, QStringLiteral("DT_%1").arg(count - 1));
    const bool any = tableExists(db, tr, QStringLiteral("DT_0"));
    // DT_2 tells the two schemas apart.
    const QString second = count > 2 ? ReferencedTable(db, tr, 2) : QString();
    tr.Commit();
    if (done && count > 2 && second != QLatin1String(spread ? "DT_1" : "DT_0"))
        throw std::runtime_error(
            spread ? "the database holds the star schema: --spread needs a database of its own"
                   : "the database holds the --spread schema");
    if (done)
        return;
    if (any)
        throw std::runtime_error("the database holds another number of DT_ tables");
    const QString parent =
        spread ? QStringLiteral("(i / 2)")
               : QStringLiteral("(case when i = 0 then 0 else mod(i * 7919, i) end)");
    for (int first = 0; first < count; first += 1000) {
        const int last = std::min(count, first + 1000);
        executeStatements(
            db, tr,
            {QStringLiteral("execute block as declare i integer = %1; begin while (i < %2) do begin"
                            " execute statement 'create table DT_' || i || ' (ID integer not null, UP integer,"
                            " NAME varchar(40), AMOUNT numeric(15, 2), STAMP timestamp, NOTE blob sub_type 1,"
                            " constraint PK_DT_' || i || ' primary key (ID))'; i = i + 1; end end")
                 .arg(first)
                 .arg(last)});
    }
    for (int first = 0; first < count; first += 500) {
        const int last = std::min(count, first + 500);
        executeStatements(
            db, tr,
            {QStringLiteral(
                 "execute block as declare i integer = %1; begin while (i < %2) do begin"
                 " execute statement 'alter table DT_' || i || ' add constraint FK_DT_' || i ||"
                 " ' foreign key (UP) references DT_' || %3 || ' (ID)'; i = i + 1; end end")
                 .arg(first)
                 .arg(last)
                 .arg(parent)});
    }
    executeStatements(db, tr,
                      {QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin"
                                      " execute statement 'create view DV_' || i || ' (ID, NAME) as select ID, NAME"
                                      " from DT_' || i; i = i + 10; end end")
                           .arg(count)});
    std::fprintf(stderr, "created %d tables in %s\n", count, qPrintable(connection));
}

double IsqlExtract(const QString& connection)
{
    QProcess isql;
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), connection});
    isql.closeWriteChannel();
    if (!isql.waitForFinished(600000) || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb -x failed: " + isql.readAllStandardError().toStdString());
    return ms(timer) / 1000;
}

// The process's resident memory (VmRSS) in MB.
double ResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

struct TReverseRun {
    double Seconds = 0;
    double Stall = 0;
    QString StallWhere; // the progress text the longest stall ended in
    double MemoryMb = 0;
    int Boxes = 0;
};

// A designer window on the database, shown, answering its questions itself.
QPointer<TfmVDBD> OpenDesigner(TIFDatabase* database)
{
    QPointer<TfmVDBD> window = CreateForm<TfmVDBD>();
    window->SetSkipConnectCheck(true);
    window->SetDatabase(database);
    window->OnInformation = [](const QString&) {};
    window->OnShowError = [](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); };
    window->OnAskSaveChanges = [](const QString&) { return int(mrNo); };
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// One Reverse Engineer in a new window on the database: from the command to the count of
// boxes, the event loop watched meanwhile; the memory the window holds at the end.
TReverseRun ReverseEngineer(TIFDatabase* database, const QString& shot)
{
    QPointer<TfmVDBD> window = OpenDesigner(database);
    // The picture of the progress line, once half the boxes are placed.
    bool progressShot = shot.isEmpty();
    QString phase = QStringLiteral("the command's start");
    window->OnProgress = [&](const QString& text, int position, int maximum) {
        phase = text;
        if (!progressShot && maximum > 0 && position * 2 >= maximum && window->ReverseEngineering()) {
            progressShot = true;
            QString name = shot;
            window->grab().save(name.insert(name.lastIndexOf(QLatin1Char('.')), QLatin1String("-progress")));
        }
    };
    const double before = ResidentMb();
    TStallMeter meter;
    meter.Where = [&phase] { return phase; };
    TReverseRun run;
    QElapsedTimer timer;
    timer.start();
    meter.Start();
    run.Boxes = window->ReverseEngineer();
    meter.Mark();
    run.Seconds = ms(timer) / 1000;
    phase = QStringLiteral("the paint after the command");
    // What was painted and fitted after the command returned belongs to it too, also a paint
    // the window leaves to a later turn of the event loop.
    {
        QEventLoop settle;
        QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
        settle.exec();
    }
    run.Stall = meter.Stop();
    run.StallWhere = meter.LongestWhere();
    run.MemoryMb = ResidentMb() - before;
    if (!shot.isEmpty())
        window->grab().save(shot);
    window->close();
    delete window.data();
    QCoreApplication::processEvents();
    return run;
}

int ReverseMain(const QStringList& args)
{
    bool strict = false;
    int runs = 3;
    QString shot;
    QList<QPair<QString, int>> databases;
    int create = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--strict"))
            strict = true;
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--shot") && i + 1 < args.size())
            shot = args[++i];
        else if (args[i] == QLatin1String("--create") && i + 1 < args.size())
            create = std::max(1, args[++i].toInt());
        else {
            databases.append({args[i], create});
            create = 0;
        }
    }
    if (databases.isEmpty()) {
        std::fprintf(stderr, "usage: designer_bench --reverse-engineer [--strict] [--runs R] [--create N] DB ...\n");
        return 2;
    }
    bool met = true;
    try {
        TBenchProgram program;
        double firstPerTable = 0;
        int firstTables = 0;
        for (const auto& [connection, count] : databases) {
            if (count > 0)
                CreateReverseSchema(connection, count);
            std::unique_ptr<TIFDatabase> database = connectedRegistration(connection);
            std::vector<double> times, isqls, memory;
            double stall = 0;
            int boxes = 0;
            for (int r = 0; r < runs; ++r) {
                const TReverseRun run = ReverseEngineer(database.get(), r == 0 ? shot : QString());
                times.push_back(run.Seconds);
                memory.push_back(run.MemoryMb);
                stall = std::max(stall, run.Stall);
                boxes = run.Boxes;
                isqls.push_back(IsqlExtract(connection));
                std::printf("%s run %d: reverse engineer %.3f s (%d boxes), isql -x %.3f s, stall "
                            "%.1f ms (in %s), "
                            "memory +%.1f MB\n",
                            qPrintable(connection), r + 1, run.Seconds, run.Boxes, isqls.back(),
                            run.Stall, qPrintable(run.StallWhere), run.MemoryMb);
            }
            const double time = median(times), isql = median(isqls);
            const double ratio = isql > 0 ? time / isql : 0;
            const double perTable = boxes > 0 ? time * 1000 / boxes : 0;
            // The first run takes the memory; later ones reuse what the process kept.
            const double mb = *std::max_element(memory.begin(), memory.end());
            std::printf("%d boxes: reverse engineer %.3f s, isql -x %.3f s, ratio %.2f%s, %.3f ms per box, "
                        "longest GUI-thread stall %.1f ms (goal <= 100 ms), memory %.1f MB (%.1f KB per box)\n",
                        boxes, time, isql, ratio, firstTables == 0 ? " (goal <= 3)" : "", perTable, stall, mb,
                        boxes > 0 ? mb * 1024 / boxes : 0);
            met = met && stall <= 100;
            if (firstTables == 0) {
                met = met && ratio <= 3;
                firstTables = boxes;
                firstPerTable = perTable;
            } else if (firstPerTable > 0) {
                const double growth = perTable / firstPerTable;
                const double scale = double(boxes) / firstTables;
                std::printf("per-box time at %d boxes against %d (%.1fx the boxes): %.2f (goal <= 1.15)\n", boxes,
                            firstTables, scale, growth);
                met = met && growth <= 1.15;
            }
            // Memory in proportion to the boxes: 5,000 of them under 1 GB.
            const double at5000 = boxes > 0 ? mb / boxes * 5000 : 0;
            std::printf("memory for 5,000 boxes at this rate: %.0f MB (goal < 1024 MB)\n", at5000);
            met = met && at5000 < 1024;
            database->Disconnect();
        }
        std::printf("goals %s\n", met ? "met" : "missed");
        FreeAppSettings();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "designer_bench: %s\n", error.what());
        return 1;
    }
    return met || !strict ? 0 : 1;
}

// ---- Editing a reverse-engineered page ----

struct TEditRun {
    int Boxes = 0;
    int Zoom = 0; // of the canvas while dragging
    int BoxesInView = 0;
    int RelationsInView = 0;
    double Grab = 0; // the drag's start: every box's snapshot for undo
    double Step = 0; // a step of the drag: the frames follow the mouse
    double Drop = 0; // the release: every box moved
    double Undo = 0;
    double Redo = 0;
    // The handlers alone, without the paints they leave.
    double DropWork = 0;
    double UndoWork = 0;
    double RedoWork = 0;
};

// A point of the canvas's view where a press takes a box itself (not one of its rows).
bool FindBoxPoint(TfmVDBD* window, QPoint& point)
{
    TvDBDesignWindow* canvas = window->Canvas();
    TvDBDCustomModelPage* page = window->Model()->CurrentPage();
    const TvDBDScalingSystem* scaling = canvas->WindowScaling();
    if (!page || !scaling)
        return false;
    const QRect view = canvas->viewport()->rect().adjusted(20, 20, -120, -120);
    for (TvDBDCustomItemsList* box : vDBDPageItems(page)) {
        const TvDBDRect r = box->GetObjRect();
        // In the caption, away from the resize handles of a selected box; the press hits
        // where the view's pixel lies.
        for (int down = 4; down <= 24; down += 4) {
            const QPoint p = scaling->LtoDPoint(QPoint(r.Left + r.Width() / 3, r.Top + down));
            TvDBDFloatObject* hit = nullptr;
            if (view.contains(p) && page->HitTest(canvas, scaling->DtoLPoint(p), hit) == hkBody &&
                hit == box) {
                point = p;
                return true;
            }
        }
    }
    return false;
}

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// The event loop run for kSettleMs: what a turn left to later turns (a view painted in bands)
// is done before the next is timed.
void Settle()
{
    QEventLoop settle;
    QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
    settle.exec();
}

// One turn of the GUI thread and the paints it leaves, timed; the work alone in *handler.
template <typename F> double Turn(F&& work, std::vector<double>* handler = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    work();
    if (handler)
        handler->push_back(ms(timer));
    QCoreApplication::processEvents();
    return ms(timer);
}

// After a Reverse Engineer of the database: every box selected and dragged with the mouse on
// the canvas, then Undo and Redo of the move, each the median of kRepeats; at the zoom given
// (0: the one the window fitted the page to), closer where no box in view takes a press.
TEditRun EditBoxes(TIFDatabase* database, int32_t zoom)
{
    QPointer<TfmVDBD> window = OpenDesigner(database);
    TEditRun run;
    run.Boxes = window->ReverseEngineer();
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    if (run.Boxes <= 0 || !page)
        throw std::runtime_error("nothing reverse-engineered");
    // The settled window first: its paint after the command is not the edit's.
    Settle();
    QWidget* view = window->Canvas()->viewport();
    std::vector<double> grabs, steps, drops, undos, redos, dropWork, undoWork, redoWork;
    for (int r = 0; r < kRepeats; ++r) {
        page->SelectAll();
        QCoreApplication::processEvents();
        QPoint from;
        // Boxes too small on the screen to take a press in their caption: closer, as a user
        // would zoom in to drag.
        auto zoomTo = [&](int32_t value) {
            window->Canvas()->SetZoom(value);
            // The first box near the view's top left corner.
            const TvDBDRect first = vDBDPageItems(page).front()->GetObjRect();
            const TvDBDScalingSystem scaling = *window->Canvas()->WindowScaling();
            window->Canvas()->SetOriginX(std::max(0, scaling.LtoD(first.Left) - 40));
            window->Canvas()->SetOriginY(std::max(0, scaling.LtoD(first.Top) - 40));
            QCoreApplication::processEvents();
        };
        if (r == 0 && zoom > 0)
            zoomTo(zoom);
        while (!FindBoxPoint(window, from) && window->Canvas()->Zoom() < 100)
            zoomTo(std::min(int32_t(100), window->Canvas()->Zoom() * 2));
        if (!FindBoxPoint(window, from))
            throw std::runtime_error("no box in view to drag");
        run.Zoom = window->Canvas()->Zoom();
        // What the view shows: what its paint after a drop, an undo or a redo draws.
        run.BoxesInView = run.RelationsInView = 0;
        const TvDBDRect visible = window->Canvas()->GetVisibleRectL();
        for (TvDBDFloatObject* obj : page->ObjectList())
            if (obj->Visible() && obj->GetObjRect().Intersects(visible)) {
                if (qobject_cast<TvDBDCustomItemsList*>(obj))
                    ++run.BoxesInView;
                else if (qobject_cast<TvDBDBaseRelation*>(obj))
                    ++run.RelationsInView;
            }
        const int selected = page->SelectedCount();
        TvDBDFloatObject* probe = vDBDPageItems(page).front();
        const QPoint before = probe->GetBasePoint();
        SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        if (page->SelectedCount() != selected)
            throw std::runtime_error("the press changed the selection");
        // Past the drag threshold: the move begins. The page's edge stops the boxes: the drags
        // go back and forth.
        const int way = r % 2 == 0 ? 1 : -1;
        QPoint at = from + QPoint(8, 8) * way;
        grabs.push_back(
            Turn([&] { SendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }));
        if (window->Canvas()->Mode() != wmMoving)
            throw std::runtime_error("the drag did not start a move");
        for (int s = 0; s < 5; ++s) {
            at += QPoint(3, 2) * way;
            steps.push_back(Turn(
                [&] { SendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }));
        }
        drops.push_back(Turn(
            [&] { SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); },
            &dropWork));
        Settle();
        if (probe->GetBasePoint() == before)
            throw std::runtime_error("the drop moved nothing");
        if (!model->CanUndo())
            throw std::runtime_error("the move recorded nothing");
        undos.push_back(Turn([&] { window->UndoAction()->trigger(); }, &undoWork));
        Settle();
        if (probe->GetBasePoint() != before)
            throw std::runtime_error("undo left the box where it was dropped");
        redos.push_back(Turn([&] { window->RedoAction()->trigger(); }, &redoWork));
        Settle();
    }
    run.Grab = median(grabs);
    run.Step = median(steps);
    run.Drop = median(drops);
    run.Undo = median(undos);
    run.Redo = median(redos);
    run.DropWork = median(dropWork);
    run.UndoWork = median(undoWork);
    run.RedoWork = median(redoWork);
    window->close();
    delete window.data();
    QCoreApplication::processEvents();
    return run;
}

int EditMain(const QStringList& args)
{
    QList<QPair<QString, int>> databases;
    int create = 0;
    bool spread = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--spread")) {
            spread = true;
        } else if (args[i] == QLatin1String("--create") && i + 1 < args.size()) {
            create = std::max(1, args[++i].toInt());
        } else {
            databases.append({args[i], create});
            create = 0;
        }
    }
    if (databases.isEmpty()) {
        std::fprintf(
            stderr,
            "usage: designer_bench --edit [--spread] [--create N] DB [[--create M] DB2 ...]\n");
        return 2;
    }
    bool met = true;
    try {
        TBenchProgram program;
        TEditRun first;
        for (const auto& [connection, count] : databases) {
            if (count > 0)
                CreateReverseSchema(connection, count, spread);
            std::unique_ptr<TIFDatabase> database = connectedRegistration(connection);
            // The tree's arrangement is sparse: both sizes are dragged at one zoom.
            const TEditRun run = EditBoxes(database.get(), spread ? kSpreadZoom : 0);
            std::printf("%d boxes at %d%% zoom: drag start %.1f ms, drag step %.1f ms, drop %.1f "
                        "ms, undo %.1f "
                        "ms, redo %.1f ms%s\n",
                        run.Boxes, run.Zoom, run.Grab, run.Step, run.Drop, run.Undo, run.Redo,
                        first.Boxes == 0 ? " (goal <= 100 ms each)" : "");
            std::printf("%d boxes: handlers without their paints: drop %.1f ms, undo %.1f ms, redo "
                        "%.1f ms; "
                        "in view %d boxes and %d relations\n",
                        run.Boxes, run.DropWork, run.UndoWork, run.RedoWork, run.BoxesInView,
                        run.RelationsInView);
            if (first.Boxes == 0) {
                // The stall goal holds at the first size; a larger one keeps its per-box time.
                met = met && run.Grab <= 100 && run.Step <= 100 && run.Drop <= 100 &&
                      run.Undo <= 100 && run.Redo <= 100;
                first = run;
            } else {
                // The per-box time of each step against the first database's.
                const double scale = double(run.Boxes) / first.Boxes;
                auto growth = [&](double now, double then) {
                    return then > 0 ? now / then / scale : 0;
                };
                const double g[] = {growth(run.Grab, first.Grab), growth(run.Step, first.Step),
                                    growth(run.Drop, first.Drop), growth(run.Undo, first.Undo),
                                    growth(run.Redo, first.Redo)};
                std::printf("per-box time at %d boxes against %d (%.1fx the boxes): drag start "
                            "%.2f, drag step %.2f, "
                            "drop %.2f, undo %.2f, redo %.2f (goal <= 1.15 each)\n",
                            run.Boxes, first.Boxes, scale, g[0], g[1], g[2], g[3], g[4]);
                for (double x : g)
                    met = met && x <= 1.15;
            }
            database->Disconnect();
        }
        std::printf("goals %s\n", met ? "met" : "missed");
        FreeAppSettings();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "designer_bench: %s\n", error.what());
        return 1;
    }
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--reverse-engineer") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return ReverseMain(args);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--edit") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return EditMain(args);
    }
    if (argc < 2 || std::strcmp(argv[1], "--export") != 0) {
        std::fprintf(stderr,
                     "usage: designer_bench --export [TABLES] | --reverse-engineer [--strict] "
                     "[--runs R] [--create N] DB ... | --edit [--spread] [--create N] DB ...\n");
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
