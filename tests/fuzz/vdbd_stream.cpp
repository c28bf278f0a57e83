// The older diagram stream: any bytes after the opening byte 2 load or give the load error and
// leave the diagram as it was.
#include "designer/diagram/vDBDModel.h"
#include "tests/designer/FakeHost.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QApplication>

#include <cstdlib>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    TvDBDModel model;
    testing::TFakeHost host;
    host.Install(model);
    host.InstallLists(model);
    model.SetCurrentPage(model.NewPage());
    model.AddTable(model.CurrentPage(), QStringLiteral("ORDERS"), {10, 10});
    const QByteArray before = model.SaveToBytes();
    try {
        model.LoadLegacyStream(fuzz::Bytes(data, size), QStringLiteral("fuzz.vdd"));
    } catch (const EvDBDDiagramError&) {
        if (model.SaveToBytes() != before)
            abort();
        return 0;
    }
    model.SaveToBytes();
    return 0;
}
