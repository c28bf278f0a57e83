// table_editor_bench DB COLS [make]: the table editor opened through EditTable on a table of
// COLS columns, 10 indices, 20 triggers, a primary key and 5 foreign keys ("make" creates
// it when missing), from the call to the painted Fields tab, then each tab switch to its
// painted tab; beside the model's bare refresh of the same table with its columns,
// indices, constraints and triggers in the same run, each on a fresh connection. Prints
// the milliseconds and whether the Fields tab is within 1.5 times the bare refresh plus
// 150 ms.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchTiming.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/RefreshableCollection.h"
#include "objeditors/TableViewF.h"
#include "subeditors/FieldsFm.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace harlock;

namespace {

// main sets both names before it calls a helper. The table name carries the column count, so each
// width has a table of its own.
QString gDbName;
QString gTable;

// Each call makes a separate connected database object, so one measurement does not start with
// metadata loaded by another. The caller owns it and disconnects it.
std::unique_ptr<TIFDatabase> Connect()
{
    return bench::connectedRegistration(gDbName);
}

// Creates the test schema, or leaves it alone when a table of that name exists; just the name is
// looked up, not the columns. It needs at least 22 columns, because the last foreign key uses C21.
void Make(int columns)
{
    TpFIBDatabase fib;
    bench::openOrCreate(fib, gDbName);
    TFIBTransaction check;
    check.SetDefaultDatabase(&fib);
    check.StartTransaction();
    const bool exists = bench::tableExists(fib, check, gTable);
    // TE_REF is shared by the tables of every width, so it may exist already when the wide table
    // does not.
    const bool referenced = bench::tableExists(fib, check, QStringLiteral("TE_REF"));
    check.Commit();
    if (exists) {
        fib.Close();
        return;
    }
    QStringList statements;
    // It goes first in the list because the foreign keys below refer to it.
    if (!referenced)
        statements << QStringLiteral("CREATE TABLE TE_REF (ID INTEGER NOT NULL PRIMARY KEY)");
    QString create = QStringLiteral("CREATE TABLE %1 (C0 INTEGER NOT NULL PRIMARY KEY").arg(gTable);
    // Every fourth column is text: C4, C8, C12 and so on. The rest are integers.
    for (int i = 1; i < columns; ++i)
        create += i % 4 == 0 ? QStringLiteral(", C%1 VARCHAR(20)").arg(i) : QStringLiteral(", C%1 INTEGER").arg(i);
    statements << create + QLatin1Char(')');
    // The keys land on C5, C9, C13, C17 and C21. None is a multiple of 4, so each is an INTEGER
    // like the TE_REF.ID it refers to.
    for (int i = 1; i <= 5; ++i)
        statements << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT FK_%1_%2 FOREIGN KEY (C%3) REFERENCES TE_REF (ID)")
                          .arg(gTable)
                          .arg(i)
                          .arg(i * 4 + 1);
    // These cover C6 to C15. The server adds its own indices for the primary key and the five
    // foreign keys, so the table ends up with 16.
    for (int i = 0; i < 10; ++i)
        statements << QStringLiteral("CREATE INDEX IX_%1_%2 ON %1 (C%3)").arg(gTable).arg(i).arg(6 + i);
    // The remainders by 2 and by 3 run through all six pairs of phase and event: 0 is BEFORE
    // INSERT, 1 AFTER UPDATE, 2 BEFORE DELETE, 3 AFTER INSERT, 4 BEFORE UPDATE, 5 AFTER DELETE.
    for (int i = 0; i < 20; ++i)
        statements << QStringLiteral("CREATE TRIGGER TR_%1_%2 FOR %1 %3 %4 AS BEGIN END")
                          .arg(gTable)
                          .arg(i)
                          .arg(i % 2 ? QStringLiteral("AFTER") : QStringLiteral("BEFORE"))
                          .arg(i % 3 == 0 ? QStringLiteral("INSERT") : i % 3 == 1 ? QStringLiteral("UPDATE")
                                                                                  : QStringLiteral("DELETE"));
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&fib);
    bench::executeStatements(fib, tr, statements);
    fib.Close();
}

// Times the model alone, with no widgets. The clock starts once the connection is up and is read
// before the disconnect, so neither is counted.
double Bare()
{
    auto db = Connect();
    QElapsedTimer timer;
    timer.start();
    auto* tables = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobTable));
    tables->RefreshNames();
    // The lookup comes after the names are read. A table that was never made ends as an exception
    // that main reports.
    TIFTable* table = db->FindTable(gTable.toUtf8(), false);
    if (!table)
        throw std::runtime_error("no such table");
    table->Refresh();
    const double ms = bench::ms(timer);
    db->Disconnect();
    return ms;
}

// Times are in milliseconds. Tabs keeps the order in which the tabs were visited, and Rows is the
// number of columns listed.
struct TFigures {
    double Fields = 0;
    QList<QPair<QString, double>> Tabs;
    int Rows = 0;
};

TFigures Editor()
{
    auto db = Connect();
    TFigures figures;
    QElapsedTimer timer;
    timer.start();
    auto* editor = qobject_cast<TfmTableView*>(EditTable(gTable, db.get()));
    // qobject_cast yields null both for a null result and for a form of another class, so one test
    // covers both.
    if (!editor || !editor->FieldsFrame())
        throw std::runtime_error("the editor did not open");
    editor->Pages->setCurrentWidget(editor->tsObject);
    // repaint draws at once, where update would only queue the painting, so the figure includes
    // the drawn list.
    editor->FieldsFrame()->tlObjects->viewport()->repaint();
    figures.Fields = bench::ms(timer);
    figures.Rows = editor->FieldsFrame()->tlObjects->Count();
    // The round ends on tsObject, so the last figure is a return to a tab that has been painted
    // before.
    for (QWidget* tab : {editor->tsIndices, editor->tsTriggers, editor->tsDDL, editor->tsObject}) {
        // Events left over from the previous step run before the clock restarts and are not
        // charged to the next tab.
        QCoreApplication::processEvents();
        timer.restart();
        editor->Pages->setCurrentWidget(tab);
        tab->repaint();
        // Tab captions may hold a mnemonic mark, so "&Indices" is reported as "Indices".
        figures.Tabs << qMakePair(editor->Pages->tabText(editor->Pages->indexOf(tab)).remove(QLatin1Char('&')),
                                  bench::ms(timer));
    }
    // The editor was opened on this database, so it goes before the connection does.
    delete editor;
    db->Disconnect();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is built, so this must come first.
    // A platform set by the user is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath(QStringLiteral("registry.sqlite"))));
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: table_editor_bench DB COLS [make]   (DB as host:path)\n");
        return 2;
    }
    gDbName = QString::fromLocal8Bit(argv[1]);
    const int columns = std::atoi(argv[2]);
    gTable = QStringLiteral("TE_%1").arg(columns);
    try {
        if (argc > 3 && qstrcmp(argv[3], "make") == 0)
            Make(columns);
        // A first bare read warms the server's caches for both figures.
        Bare();
        // The editor runs between two bare reads. The first one's time is dropped, and the second
        // is the yardstick.
        const TFigures editor = Editor();
        const double bare = Bare();
        std::printf("table %s: %d columns listed\n", qPrintable(gTable), editor.Rows);
        std::printf("bare refresh of the table and its sub-collections ms: %.1f\n", bare);
        std::printf("EditTable to the painted Fields tab ms: %.1f\n", editor.Fields);
        for (const auto& [tab, ms] : editor.Tabs)
            std::printf("switch to %s ms: %.1f\n", qPrintable(tab), ms);
        // A bare refresh of 200 ms allows 1.5 * 200 + 150 = 450 ms. A missed goal is printed but
        // does not change the exit code.
        std::printf("goal (Fields within 1.5 x bare + 150 ms): %s\n",
                    editor.Fields <= 1.5 * bare + 150 ? "met" : "missed");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "table_editor_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
