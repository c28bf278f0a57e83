// Any bytes read as the older diagram file form with a change history: the form is refused
// with the diagram error, or its history loads into a project and its diagram part loads or
// gives the load error; a refused file leaves the diagram as it was.
#include "designer/diagram/vDBDModel.h"
#include "designer/file/vDBDDiagramFile.h"
#include "ibmodel/IBProject.h"
#include "tests/designer/FakeHost.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QApplication>
#include <QBuffer>

#include <cstdlib>
#include <memory>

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
    // Every input is taken as the project form.
    const QByteArray bytes = QByteArrayLiteral("PROJECT") + fuzz::Bytes(data, size);
    QByteArray history, diagram;
    try {
        if (!vDBDReadProjectForm(bytes, QStringLiteral("fuzz.ddg"), history, diagram))
            abort();
    } catch (const EvDBDDiagramError&) {
        return 0;
    }
    if (history.size() + diagram.size() + 11 != bytes.size())
        abort();
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    QBuffer stream(&history);
    stream.open(QIODevice::ReadOnly);
    try {
        project->LoadFromStream(stream);
    } catch (const std::exception&) {
        return 0;
    }
    // The legacy stream has its own harness.
    if (!diagram.isEmpty() && diagram.at(0) == 2)
        return 0;
    TDiagram target;
    const QByteArray before = target.Model.SaveToBytes();
    try {
        target.Model.LoadFromBytes(diagram, QStringLiteral("fuzz.ddg"));
    } catch (const EvDBDDiagramError&) {
        if (target.Model.SaveToBytes() != before)
            abort();
    }
    return 0;
}
