// The diagram file reader into a diagram on the fake host: any bytes load or give the load
// error and leave the diagram as it was; a loaded diagram saves, and what it saves loads and
// saves the same text.
#include "designer/diagram/vDBDModel.h"
#include "tests/designer/FakeHost.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QApplication>

#include <cstdlib>

using namespace harlock;

namespace {

struct TDiagram {
    TvDBDModel Model;
    testing::TFakeHost Host;
    TDiagram()
    {
        Host.Install(Model);
        Host.InstallLists(Model);
        Model.SetCurrentPage(Model.NewPage());
        Model.AddTable(Model.CurrentPage(), QStringLiteral("ORDERS"), {10, 10});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    const QByteArray bytes = fuzz::Bytes(data, size);
    // The legacy stream has its own harness.
    if (!bytes.isEmpty() && bytes.at(0) == 2)
        return 0;
    TDiagram diagram;
    const QByteArray before = diagram.Model.SaveToBytes();
    try {
        diagram.Model.LoadFromBytes(bytes, QStringLiteral("fuzz.ddg"));
    } catch (const EvDBDDiagramError&) {
        if (diagram.Model.SaveToBytes() != before)
            abort();
        return 0;
    }
    const QByteArray saved = diagram.Model.SaveToBytes();
    TDiagram again;
    again.Model.LoadFromBytes(saved, QStringLiteral("saved.ddg"));
    if (again.Model.SaveToBytes() != saved)
        abort();
    for (int i = 0; i < diagram.Model.PageCount(); ++i)
        diagram.Model.Page(i)->Arrange({});
    return 0;
}
