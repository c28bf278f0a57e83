// object_editor_bench DB N [make]: the generator editor opened through EditGenerator on a
// database of N generators ("make" creates the missing ones), from the call to the shown
// window with its object selector filled, beside the generators' bare name refresh plus a
// plain QComboBox filled with the N names in the same run; every figure on a fresh
// connection. Prints the seconds and the ratio to (bare + 0.1 s).
#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/RefreshableCollection.h"
#include "objeditors/SmallObjectEditors.h"
#include "shell/controls/cxTreeListComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace harlock;

namespace {

QString gDbName;

std::unique_ptr<TIFDatabase> Connect()
{
    return bench::connectedRegistration(gDbName);
}

void MakeGenerators(int count)
{
    TpFIBDatabase fib;
    bench::openOrCreate(fib, gDbName);
    const long have = bench::countRows(fib, QStringLiteral("rdb$generators where rdb$generator_name starting with 'BG_'"));
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&fib);
    QStringList batch;
    for (int i = int(have); i < count; ++i) {
        batch << QStringLiteral("CREATE SEQUENCE BG_%1").arg(i, 6, 10, QLatin1Char('0'));
        if (batch.size() == 500 || i + 1 == count) {
            bench::executeStatements(fib, tr, batch);
            batch.clear();
        }
    }
    fib.Close();
}

double Bare(int* listed)
{
    auto db = Connect();
    QElapsedTimer timer;
    timer.start();
    auto* names = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobGenerator));
    names->RefreshNames();
    QComboBox combo;
    QStringList list;
    list.reserve(names->Count());
    for (int32_t i = 0; i < names->Count(); ++i)
        list << QString::fromUtf8(names->GetItem(i)->GetName());
    combo.addItems(list);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    *listed = combo.count();
    db->Disconnect();
    return seconds;
}

double Editor(int* listed)
{
    auto db = Connect();
    QElapsedTimer timer;
    timer.start();
    TfmDBObject* editor = EditGenerator(QStringLiteral("BG_000000"), db.get());
    if (!editor || !editor->isVisible())
        throw std::runtime_error("the editor did not open");
    QApplication::processEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    *listed = editor->tlcObject->Tree()->Count();
    if (editor->tlcObject->Text() != QLatin1String("BG_000000"))
        std::fprintf(stderr, "the selector shows %s\n", qPrintable(editor->tlcObject->Text()));
    delete editor;
    db->Disconnect();
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The editor's layout goes to a registry of its own.
    QTemporaryDir home;
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath(QStringLiteral("registry.sqlite"))));
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: object_editor_bench DB N [make]   (DB as host:path)\n");
        return 2;
    }
    gDbName = QString::fromLocal8Bit(argv[1]);
    const int n = std::atoi(argv[2]);
    try {
        if (argc > 3 && qstrcmp(argv[3], "make") == 0)
            MakeGenerators(n);
        int bareListed = 0, editorListed = 0;
        // A first bare read warms the server's caches for both figures.
        Bare(&bareListed);
        const double editor = Editor(&editorListed);
        const double bare = Bare(&bareListed);
        std::printf("generators: %d (listed: bare %d, selector %d)\n", n, bareListed, editorListed);
        std::printf("bare names + QComboBox s: %.3f\n", bare);
        std::printf("EditGenerator to shown, selector filled s: %.3f\n", editor);
        std::printf("editor / (bare + 0.1 s): %.2f\n", editor / (bare + 0.1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "object_editor_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
