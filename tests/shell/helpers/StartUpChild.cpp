// A second program for the single-instance and broadcast tests.
//   startup_child --name BASE [parameters...]   starts; prints STARTED, OPEN <path>, ACTIVATE
//   startup_child --name BASE --register ALIAS  registers a database and saves (broadcast)
#include "shell/GlobalDm.h"
#include "shell/StartUp.h"
#include "settings/IBOptions.h"
#include "tests/shell/helpers/StartUpFixture.h"

#include <QApplication>

#include <cstdio>

using namespace harlock;

namespace {
void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // Stdout is normally block-buffered when it goes to a pipe, so without the flush a waiting
    // parent would not see the line while exec() is still running.
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin in the constructor. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2 || args.at(0) != QStringLiteral("--name"))
        return 3;
    SetProgramBaseName(args.at(1));
    args = args.mid(2);
    test::TStartUpKindScope kind;
    CreateAppSettings();
    int result = 0;
    // Needs exactly two arguments; --register without an alias falls through and is handed to
    // TStartUp as a parameter.
    if (args.size() == 2 && args.at(0) == QStringLiteral("--register")) {
        GetAppSettings()->Load();
        TdmGlobal global;
        auto* repository = static_cast<TIFRepository*>(global.Repository());
        TIFDatabase* db = repository->AddIFDatabase();
        db->SetAlias(args.at(1).toUtf8());
        db->SetName(("/db/" + args.at(1) + ".fdb").toUtf8());
        // The exit code carries the outcome of the save: 0 for success, 4 for failure.
        result = global.SaveRepository() ? 0 : 4;
        Say(QStringLiteral("SAVED"));
    } else {
        // Set before Start(), so that files opened while starting are reported too.
        OpenScriptHook() = [](const QString& fileName) { Say(QStringLiteral("OPEN ") + fileName); };
        TStartUpOptions options;
        options.Parameters = args;
        TStartUp startUp(options);
        // When Start() returns false the program ends at once with code 0 and without printing
        // STARTED.
        if (startUp.Start()) {
            startUp.Instance()->OnActivate = [] { Say(QStringLiteral("ACTIVATE")); };
            Say(QStringLiteral("STARTED"));
            result = QApplication::exec();
        }
    }
    FreeAppSettings();
    return result;
}
