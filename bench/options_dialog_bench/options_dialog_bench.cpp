// Environment options dialog figures: the ms from the creator call to the first painted
// page, next to a main form's first paint in the same run, and Apply with ten open windows.
// Usage: options_dialog_bench [repetitions=10]
#include "bench/common/BenchTiming.h"
#include "tests/support/FakeServerKind.h"
#include "tests/widgets/helpers/MainFormFixture.h"

#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "settings/SettingsRoutines.h"
#include "settingsdialogs/IBOptionsF.h"
#include "shell/BaseF.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Paints widgets into a pixmap in memory, so a page counts as painted once render returns and no
// real display is needed. The run goes from a main form's first paint, through repeated openings
// by the registered creator, to Apply on a dialog created directly. The creator call blocks in the
// dialog's modal loop, so a timer callback running inside that loop does the painting and closes
// the dialog. The creator has to be installed before the openings, and the settings created before
// that.
void Render(QWidget* widget)
{
    QPixmap canvas(widget->size());
    QPainter painter(&canvas);
    widget->render(&painter);
}

// The creator call until its modal dialog has painted its first page; then it is closed.
double OpenThroughCreator()
{
    const TFormCreator* creator = FindFormCreator(creators::kShowOptionsDialog);
    // A missing or empty creator gives -1 in place of a time.
    if (!creator || !*creator)
        return -1;
    QObject owner;
    owner.setProperty("Page", -1);
    QElapsedTimer t;
    double painted = -1;
    std::function<void()> poll;
    // The callback queues itself again until a visible modal dialog exists. It holds references to
    // the locals here, which stay alive because the creator returns only after the dialog is
    // closed.
    poll = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(0, poll);
            return;
        }
        Render(dialog);
        // Taken before done, so closing the dialog is not part of the figure.
        painted = bench::ms(t);
        dialog->done(2);
    };
    // Queued ahead of the creator call, as nothing after that call runs while the dialog is open.
    QTimer::singleShot(0, poll);
    t.start();
    (*creator)(&owner);
    return painted;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Set before the settings are created, so that they are kept in the temporary directory, which
    // goes away with the run.
    qputenv("HARLOCK_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    SetSettingsRegistryBranch(QStringLiteral("\\Software\\Tolv\\OptionsBench"));
    test::TFakeServerKindScope scope;
    InitControlLayer();
    CreateAppSettings()->Save();
    InstallOptionsDialog();

    // A main form first, as widgets_bench measures it: the bound for a form's first paint.
    double formFirst = 0;
    {
        QElapsedTimer t;
        t.start();
        MainFormFixture f = BuildMainForm();
        f.Form->show();
        QCoreApplication::processEvents();
        Render(f.Form);
        formFirst = bench::ms(t);
        delete f.Form;
    }

    std::vector<double> open;
    double first = 0;
    // The first opening is kept apart because it carries the one-time costs. With 10 repetitions
    // there are 11 openings, and the median is of the last 10.
    for (int i = 0; i <= reps; ++i)
        (i == 0 ? first : open.emplace_back()) = OpenThroughCreator();

    std::vector<std::unique_ptr<TBaseForm>> windows;
    for (int i = 0; i < 10; ++i) {
        windows.emplace_back(CreateForm<TBaseForm>());
        windows.back()->resize(400, 300);
        windows.back()->show();
    }
    std::unique_ptr<TfmIBOptions> dialog(CreateForm<TfmIBOptions>());
    dialog->LoadControls();
    dialog->show();
    QCoreApplication::processEvents();
    std::vector<double> apply;
    for (int i = 0; i < reps; ++i) {
        // The box is flipped before each Apply so that there is a changed option to apply, and the
        // clock starts only after the flip.
        QCheckBox* box = dialog->findChild<QCheckBox*>(QStringLiteral("chSuccess"));
        if (box)
            box->setChecked(!box->isChecked());
        QElapsedTimer t;
        t.start();
        if (!dialog->ApplyClick()) {
            std::fprintf(stderr, "Apply refused\n");
            return 1;
        }
        apply.push_back(bench::ms(t));
    }
    std::printf("main form first paint in this run: %.1f ms (the form bound, goal <= 300)\n", formFirst);
    std::printf("options dialog, creator call to first painted page, first: %.1f ms (goal <= 300)\n", first);
    std::printf("options dialog, creator call to first painted page: %.1f ms median of %d (goal <= 300)\n",
                bench::median(open), reps);
    std::printf("options dialog Apply with 10 open windows: %.1f ms median of %d (goal <= 100)\n",
                bench::median(apply), reps);
    // The dialog and the windows are destroyed before the settings are freed.
    dialog.reset();
    windows.clear();
    FreeAppSettings();
    return 0;
}
