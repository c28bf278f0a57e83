#pragma once

// The state the walk's steps share: the program as `main` starts it, the scratch copy of
// the employee database with a second attachment for checks, the step being walked and
// its screenshots; and the helpers that drive the program as a user does.

#include "tests/support/IscTestDb.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

#include <functional>
#include <memory>
#include <ostream>

class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace harlock {
class TStartUp;
class TfmDBExplorer;
class TfmMain;
} // namespace harlock

namespace harlock::walk {

class TRoad {
public:
    TRoad();
    ~TRoad();

    // ---- The step ----
    // Where the pictures go (<build>/walk), and the step's file stem ("07-run-a-select").
    QString ShotDir;
    QString StepStem;
    // The step whose failure broke the road (later steps skip), empty while it holds.
    QString BrokenAt;
    // The main window and each visible modal window, as NN-step.png and NN-step-name.png.
    void Shot();
    // NN-step-<objectName or class>[-suffix].png.
    void ShotWindow(QWidget* window, const QString& suffix = {});
    static void SettleForShot(QWidget* window);

    // ---- The program ----
    std::unique_ptr<TStartUp> StartUp;
    TfmMain* Main() const;
    TfmDBExplorer* Explorer() const;
    // The news windows that opened by themselves, with the step they came in; each is
    // closed again as a user would, so that it takes no keys from the steps.
    QStringList NewsWindowsSeen;
    // The Register Database wizard's first proposal was a new host.
    bool ProposedNewHost = false;
    // The server's alias file, which the walk never writes.
    QString LiveAliasesFile;

    // ---- The database ----
    // The scratch copy of the employee database: its path on the server and "host:path".
    QString EmployeePath;
    QString EmployeeConnection() const;
    // Builds it from the example script with isql; the error text, empty on success.
    QString BuildEmployee();
    void DropEmployee();
    // The second attachment that checks what the server holds.
    test::IscTestDb Admin;
    // The first column of the first row of a query on a fresh transaction of the second
    // attachment; "<error: ...>" when it fails.
    QString ServerValue(const QString& sql);
    // Whether another attachment has a statement under way whose text holds `fragment`.
    bool ServerRuns(const QString& fragment);
    // The attachments other than the checking one: id, remote process, state, time and the
    // running statement's start, a line each; and whether deferred deletions are held.
    QString OtherAttachments();

private:
    std::unique_ptr<QObject> FNewsWatch;
};

TRoad& Road();

// Watches for modal windows nobody answers: one that stays up longer than the bound while
// no answer is armed fails the step, with the windows on screen, and is closed so that the
// walk goes on.
class TStrayModalWatch {
public:
    explicit TStrayModalWatch(int boundMs = 15000);
    ~TStrayModalWatch();

private:
    struct TState;
    std::unique_ptr<TState> F;
};
void SetRoad(TRoad* road);

// Runs events until the condition holds; after ms a failure that names what was awaited and
// lists the windows on screen. The condition's last answer.
bool WaitFor(const std::function<bool()>& condition, int ms, const QString& what);

// Makes the window the active one, as a click on it would (keyboard shortcuts go there).
bool Activate(QWidget* window);

// Opens the menu bar's menu and clicks the item, by their captions without '&' and "...".
// Fails (false) when a menu or item is missing or disabled. The click returns when what
// it opened modally has been closed (see TModalAnswer).
bool ClickMenu(QWidget* window, const QStringList& path);

// ---- The windows a step opens ----
// Widgets are numbered in the order they are first shown, from the first mark on. A step
// marks before the command that opens a window and takes the window shown after the mark:
// never one an earlier step left open or closed (a closed one may wait for its deletion).
uint64_t ShownMark();
// 0 for a widget not shown since the first mark.
uint64_t ShownOrder(const QWidget* widget);
// A form whose close was accepted.
bool IsClosingForm(const QWidget* widget);
// The newest visible form of the class first shown after the mark and not closing.
template <typename T>
T* FormShownAfter(uint64_t mark)
{
    T* newest = nullptr;
    uint64_t newestOrder = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* form = qobject_cast<T*>(w);
        if (!form || !form->isVisible() || IsClosingForm(form))
            continue;
        const uint64_t order = ShownOrder(form);
        if (order > mark && order > newestOrder) {
            newest = form;
            newestOrder = order;
        }
    }
    return newest;
}
// The SQL Script window a command that opens one lands in: the first open one (the
// program's pick), or the one it makes.
QWidget* PickedScriptWindow();

// The explorer node whose first column reads caption, below parent (anywhere when null).
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& caption, QTreeWidgetItem* parent = nullptr);
QStringList ChildCaptions(QTreeWidgetItem* node);

} // namespace harlock::walk
