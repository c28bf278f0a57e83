// compile_bench DB N: N statements (CREATE DOMAIN, CREATE GENERATOR, SET GENERATOR in
// turn) through the installed compile executor, silent and interactive (Commit pressed
// here), beside "isql-fb -i" of the same statements (AUTODDL off, one COMMIT); prints the
// seconds of each, the ratios to isql and the time per statement.
#include "bench/common/BenchDb.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/CompileF.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace harlock;

namespace {

// Three statements in a row share one name through i / 3: for prefix P, i = 3, 4, 5 give domain
// DP_1, generator GP_1 and SET GENERATOR GP_1 TO 5. The SET needs the generator made just before
// it, so the list must run in order. An n that is no multiple of 3 just ends inside a group.
QStringList Statements(const QString& prefix, int n)
{
    QStringList sqls;
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("%1_%2").arg(prefix).arg(i / 3);
        switch (i % 3) {
        case 0:
            sqls << QStringLiteral("CREATE DOMAIN D%1 AS INTEGER").arg(name);
            break;
        case 1:
            sqls << QStringLiteral("CREATE GENERATOR G%1").arg(name);
            break;
        default:
            sqls << QStringLiteral("SET GENERATOR G%1 TO %2").arg(name).arg(i);
            break;
        }
    }
    return sqls;
}

// Answers the seconds of the executor call alone; the sequence is built before the timer starts.
// The prefix of the statements must be new to the database, since the objects they create are
// committed.
double RunHook(TIFDatabase* db, const QStringList& sqls, bool interactive)
{
    TIFCompileSequence sequence(nullptr);
    for (const QString& sql : sqls) {
        auto* statement = static_cast<TIFCompileStatement*>(sequence.Add());
        statement->Kind = 35;
        statement->SetSQLText(sql);
    }
    // Set before the run, so an interactive one needs nobody at the dialog and no waiting for a
    // person enters the time.
    TfmCompile::RunFinishedHook() = [](TfmCompile* dialog) { dialog->buCommit->click(); };
    QElapsedTimer timer;
    timer.start();
    // A run that did not commit has no comparable time, so it ends the bench instead of giving a
    // figure.
    if (!CompileExecutorHook()(nullptr, &sequence, db, interactive, 0, 0, false))
        throw std::runtime_error("the compile run did not commit");
    return double(timer.nsecsElapsed()) / 1e9;
}

// The time covers the start of the isql-fb process and its connection as well as the statements.
// No login is passed: isql-fb takes it from ISC_USER and ISC_PASSWORD, which main also uses for
// the model.
double RunIsql(const QString& dbName, const QStringList& sqls)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("ddl.sql"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the script");
    // With AUTODDL on, isql would commit after each DDL statement; off, all of them share the one
    // COMMIT at the end.
    f.write("SET AUTODDL OFF;\n");
    for (const QString& sql : sqls)
        f.write((sql + QStringLiteral(";\n")).toUtf8());
    f.write("COMMIT;\n");
    // Closing writes out what is still buffered, so isql-fb finds the whole script.
    f.close();
    QProcess isql;
    isql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script, dbName});
    // Waits without a time limit; a program that cannot be started makes the wait return false and
    // ends here too.
    if (!isql.waitForFinished(-1) || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb failed");
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is made, so it must be set first. A platform
    // chosen by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: compile_bench DB N   (DB as host:path)\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const int n = std::atoi(argv[2]);
    try {
        {
            // Makes sure the database exists before the model connects to it, and closes this
            // connection again.
            TpFIBDatabase create;
            bench::openOrCreate(create, dbName);
            create.Close();
        }
        const qsizetype colon = dbName.indexOf(QLatin1Char(':'));
        std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
        // A host needs at least two characters: localhost:/tmp/b.fdb splits at 9, while in
        // C:\b.fdb the colon is at 1 and the whole text stays a local path.
        if (colon > 1) {
            db->SetHost(dbName.left(colon).toUtf8());
            db->SetName(dbName.mid(colon + 1).toUtf8());
        } else {
            db->SetName(dbName.toUtf8());
        }
        db->SetLogin(qgetenv("ISC_USER"));
        db->SetPassword(qgetenv("ISC_PASSWORD"));
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        if (!db->Connect())
            throw std::runtime_error("cannot connect");
        InstallCompileDialog();
        // Keeps the names apart from those of earlier runs, which stay in the database; the number
        // comes round again after 100000 seconds, about 28 hours. The letters I, S and Q part the
        // three runs within one start.
        const QString run = QString::number(QDateTime::currentSecsSinceEpoch() % 100000);
        // "interactive-first" as a third argument swaps the two runs.
        const bool swap = argc > 3 && qstrcmp(argv[3], "interactive-first") == 0;
        double silent = 0, interactive = 0;
        if (swap)
            interactive = RunHook(db.get(), Statements("I" + run, n), true);
        silent = RunHook(db.get(), Statements("S" + run, n), false);
        if (!swap)
            interactive = RunHook(db.get(), Statements("I" + run, n), true);
        // The model is detached first, so isql-fb works without its connection beside it.
        db->Disconnect();
        const double isql = RunIsql(dbName, Statements("Q" + run, n));
        std::printf("statements: %d\n", n);
        std::printf("silent s: %.3f\n", silent);
        std::printf("interactive s: %.3f\n", interactive);
        std::printf("isql-fb s: %.3f\n", isql);
        // Above 1 means slower than isql-fb, whose time includes its process start.
        std::printf("silent / isql: %.3f\n", silent / isql);
        std::printf("interactive / isql: %.3f\n", interactive / isql);
        // For example, 1.5 s over 3000 statements prints 0.5000.
        std::printf("silent ms per statement: %.4f\n", silent * 1000 / n);
        std::printf("interactive ms per statement: %.4f\n", interactive * 1000 / n);
        RemoveCompileDialog();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
