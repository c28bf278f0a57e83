// psql_editor_bench DB LINES [make]: the procedure editor on a selectable procedure of
// LINES body lines ("make" creates BENCH_PSQL_<LINES> when missing). Times opening it
// through EditProcedure (in the visual editor; a first window opened and closed before),
// the switch to the text editor and back, and one background re-parse (from its start to
// its result applied) while arrow keys are posted every 20 ms; beside the bare
// ParseProcedureSource and BuildProcedureDDL on the same text in the same run. Prints the
// milliseconds, the ratio of each step to (bare + 30 ms) and the longest stall of the
// event loop during the re-parse.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchTiming.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedureParsing.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "objeditors/DBObjectWithErrorF.h"
#include "objeditors/ProcViewF.h"
#include "platform/fib/FibSQLMonitor.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace harlock;

namespace {

// Takes one procedure editor window through its steps and sets each time against the bare parse
// and build of the same generated text. ProcedureText is the common source: MakeProcedure stores
// it in the database for the editor to open, and Bare generates it again for the direct calls.
// main sets gDbName before MakeProcedure or Connect reads it, and restarts one timer for each
// step, so the order of the steps is part of the measurement. A step that fails throws, and the
// catch in main turns that into exit code 1.
QString gDbName;

// The statements prepared and the attachments made while counting is on (any thread).
struct TServerCalls : TFIBSQLMonitorHook {
    // Static, because main hands over only a factory and has no pointer to the hook object it
    // makes; atomic, because the hook may be called from several threads.
    static inline std::atomic<bool> Counting{false};
    static inline std::atomic<int> Prepares{0};
    static inline std::atomic<int> Connects{0};
    void SQLPrepare(TFIBQuery&) override
    {
        if (Counting)
            ++Prepares;
    }
    void DBConnect(TpFIBDatabase&) override
    {
        if (Counting)
            ++Connects;
    }
    bool IsFlagWanted(int) const override { return false; }
};

QString ProcedureName(int lines)
{
    return QStringLiteral("BENCH_PSQL_%1").arg(lines);
}

// The argument counts only the lines made by the loop. Six lines before them and two after
// complete the text, so lines = 4 gives 12 lines.
QString ProcedureText(int lines)
{
    QStringList body;
    body << QStringLiteral("CREATE PROCEDURE %1 (A INTEGER, B VARCHAR(20))").arg(ProcedureName(lines))
         << QStringLiteral("RETURNS (R INTEGER, S VARCHAR(40))") << QStringLiteral("AS")
         << QStringLiteral("DECLARE VARIABLE V INTEGER = 0;") << QStringLiteral("DECLARE VARIABLE W VARCHAR(40);")
         << QStringLiteral("BEGIN");
    for (int i = 0; i < lines; ++i) {
        // Four kinds of statement take turns, so the parser meets assignments, IF, CASE and
        // function calls in equal shares. arg replaces every %1 in its string: i = 5 gives IF (V >
        // 5) THEN W = :B || '5'.
        switch (i % 4) {
        case 0:
            body << QStringLiteral("  V = V + :A * %1;").arg(i);
            break;
        case 1:
            body << QStringLiteral("  IF (V > %1) THEN W = :B || '%1'; ELSE W = 'none';").arg(i);
            break;
        case 2:
            body << QStringLiteral("  R = CASE WHEN V > %1 THEN CHAR_LENGTH(W) ELSE MOD(V, %1 + 7) END;").arg(i);
            break;
        default:
            body << QStringLiteral("  S = COALESCE(W, '') || '-%1';").arg(i);
            break;
        }
    }
    body << QStringLiteral("  SUSPEND;") << QStringLiteral("END");
    return body.join(QLatin1Char('\n'));
}

// An existing procedure is left as it is. After a change to ProcedureText the stored one has to be
// dropped first, or the editor and Bare work on different texts.
void MakeProcedure(int lines)
{
    TpFIBDatabase fib;
    bench::openOrCreate(fib, gDbName);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&fib);
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&fib);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select count(*) from rdb$procedures where rdb$procedure_name = :n"));
    q.ParamByName(QStringLiteral("n")).SetAsString(ProcedureName(lines));
    q.ExecQuery();
    // count(*) gives one row even when nothing matches, so the field can be read without a test
    // for an empty result. The name is in capitals, as the server stores unquoted names.
    const bool exists = q.Fields(0).AsInteger() > 0;
    // The query is closed and the transaction committed before executeStatements gets the same
    // transaction for the CREATE.
    q.Close();
    tr.Commit();
    if (!exists)
        bench::executeStatements(fib, tr, {ProcedureText(lines)});
    fib.Close();
}

std::unique_ptr<TIFDatabase> Connect()
{
    return bench::connectedRegistration(gDbName);
}

// Milliseconds of the two direct calls; their sum plus 30 is the divisor of the ratios main
// prints.
struct TBare {
    double Parse = 0, Build = 0;
};

// The parse of the whole text and the text build the editor's steps stand on.
TBare Bare(TIFDatabase* db, int lines)
{
    TBare bare;
    std::unique_ptr<TIFParameters> inputs(TIFParameters::Create<TIFInputParameter>(db));
    std::unique_ptr<TIFParameters> outputs(TIFParameters::Create<TIFOutputParameter>(db));
    std::unique_ptr<TIFParameters> variables(TIFParameters::Create<TIFContextVariable>(db));
    QStringList header, declarations;
    // The whole text goes in as the body, and it is generated and split before the timer starts.
    // The build below joins this same list as the parse leaves it.
    QStringList body = ProcedureText(lines).split(QLatin1Char('\n'));
    TPrecompilerError error{QString(), -1, -1};
    QString definition, name;
    QElapsedTimer timer;
    timer.start();
    if (!ParseProcedureSource(db, false, header, error, definition, name, variables.get(), outputs.get(),
                              inputs.get(), body, declarations))
        throw std::runtime_error("the bare parse failed: " + error.ErrorText.toStdString());
    bare.Parse = bench::ms(timer);
    timer.restart();
    // The join of the body lines is an argument of the call, so its time counts as part of Build.
    const QString text = BuildProcedureDDL(db, false, name, &declarations, &header, true, QString(),
                                           body.join(QStringLiteral("\r\n")), variables.get(), outputs.get(),
                                           inputs.get());
    bare.Build = bench::ms(timer);
    if (text.isEmpty())
        throw std::runtime_error("the bare build gave no text");
    return bare;
}

// Runs several rounds so that events posted while an earlier round is handled, such as layout and
// paint requests, are handled too. It does not wait for work in other threads; the re-parse
// therefore has its own loop in main.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which chooses its platform plugin when constructed. A
    // platform already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    // The file lies in a directory that QTemporaryDir removes when main returns, so nothing in it
    // carries over to the next run.
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath(QStringLiteral("registry.sqlite"))));
    QApplication app(argc, argv);
    // Tested after the QApplication is made, since that takes Qt's own options out of argc and
    // argv.
    if (argc < 3) {
        std::fprintf(stderr, "usage: psql_editor_bench DB LINES [make]   (DB as host:path)\n");
        return 2;
    }
    gDbName = QString::fromLocal8Bit(argv[1]);
    const int lines = std::atoi(argv[2]);
    try {
        if (argc > 3 && qstrcmp(argv[3], "make") == 0)
            MakeProcedure(lines);
        auto db = Connect();

        // A first window pays what every later one shares (lexer, key maps, images).
        QElapsedTimer timer;
        timer.start();
        // Deleting a null pointer does nothing, so a procedure that cannot be opened passes here
        // and is reported at the second open.
        delete EditProcedure(ProcedureName(lines), db.get());
        Settle();
        const double firstOpen = bench::ms(timer);
        // Installed after the first window is gone, and Counting is on only around the second
        // open, so the printed counts belong to that open alone.
        SetMonitorHookFactory([] { return std::make_unique<TServerCalls>(); });
        ResetMonitorHook();
        TServerCalls::Counting = true;
        timer.restart();
        // qobject_cast gives null both for a null result and for a window of another class, so one
        // test covers both.
        auto* editor = qobject_cast<TfmDBObjectWithError*>(EditProcedure(ProcedureName(lines), db.get()));
        if (!editor || !editor->isVisible())
            throw std::runtime_error("the editor did not open (is the procedure there? add \"make\")");
        if (!editor->IsVisualEditor())
            throw std::runtime_error("the editor opened in text mode (the option of the visual editor is off)");
        Settle();
        const double open = bench::ms(timer);
        TServerCalls::Counting = false;

        timer.restart();
        if (!editor->ShowTextEditor())
            throw std::runtime_error("the text editor was refused");
        Settle();
        const double toText = bench::ms(timer);

        timer.restart();
        if (!editor->ShowVisualEditor())
            throw std::runtime_error("the visual editor was refused");
        Settle();
        const double toVisual = bench::ms(timer);

        // A change in the body, then the pause's parse at once; arrow keys (no text change)
        // keep the event loop busy meanwhile.
        TSQLUniMemo* memo = editor->frmEdit->smmEdit();
        // With the caret at the end, the space lands behind the last character: the text changes,
        // but the statements to parse stay the same.
        memo->SetSelStart(memo->TextLength());
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(memo, &space);
        Settle();
        // Read after Settle, so that a parse applied by then is not taken for the one started
        // below.
        const int applied = editor->BackgroundParsesApplied();
        QTimer keys;
        keys.setInterval(20);
        // Left and right take turns, so the caret moves one place back and forth and does not
        // wander through the text. Left comes first because the caret stands at the end.
        bool left = true;
        QObject::connect(&keys, &QTimer::timeout, memo, [memo, &left] {
            QKeyEvent* key = new QKeyEvent(QEvent::KeyPress, left ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
            left = !left;
            // postEvent takes ownership of the event, so it must come from the heap; the space
            // above could live on the stack because sendEvent returns after delivery.
            QApplication::postEvent(memo, key);
        });
        bench::TStallMeter stalls;
        timer.restart();
        stalls.Start();
        keys.start();
        editor->RefreshTimer();
        // Ends when the count changes or after 60 s; the same comparison after the loop tells the
        // two apart.
        while (editor->BackgroundParsesApplied() == applied && timer.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double reparse = bench::ms(timer);
        keys.stop();
        const double stall = stalls.Stop();
        if (editor->BackgroundParsesApplied() == applied)
            throw std::runtime_error("the background parse was not applied within 60 s");

        const TBare bare = Bare(db.get(), lines);
        // The fixed 30 ms keeps the ratios from exploding for small procedures. With a parse of 12
        // ms and a build of 8 ms the base is 50, and a step of 75 ms prints as 1.50.
        const double base = bare.Parse + bare.Build + 30;
        std::printf("procedure: %s, %d body lines\n", qPrintable(ProcedureName(lines)), lines);
        std::printf("bare ParseProcedureSource ms: %.1f\n", bare.Parse);
        std::printf("bare BuildProcedureDDL ms: %.1f\n", bare.Build);
        std::printf("first EditProcedure to shown ms: %.1f\n", firstOpen);
        std::printf("EditProcedure to shown ms: %.1f (%.2f of bare + 30 ms; %d statements prepared, %d "
                    "attachments)\n",
                    open, open / base, TServerCalls::Prepares.load(), TServerCalls::Connects.load());
        std::printf("to text editor ms: %.1f (%.2f)\n", toText, toText / base);
        std::printf("back to visual editor ms: %.1f (%.2f)\n", toVisual, toVisual / base);
        std::printf("background re-parse ms: %.1f (%.2f)\n", reparse, reparse / base);
        std::printf("longest stall during the re-parse ms: %.1f\n", stall);
        // The typed space has left a change that is not to be saved, so the modified state is
        // cleared before the window is deleted.
        editor->SetModifiedState(false);
        delete editor;
        // Parse jobs may still be running once the editor is gone. Events are handled until their
        // count is zero, and only then is the database disconnected.
        while (TfmDBObjectWithError::RunningParseJobs() > 0)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        db->Disconnect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "psql_editor_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
