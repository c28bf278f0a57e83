// Child windows in both styles, the windows bar, the switcher and a database-bound window.

#include "Gallery.h"

#include "metamodel/core/MetaDatabases.h"
#include "platform/Messages.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/WaitingFm.h"
#include "widgets/core/Actions.h"
#include "shell/SelectWndF.h"
#include "widgets/core/ChildHost.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace harlock::gallery {
namespace {

// Builds filled windows for the gallery: a main window whose children sit in an MDI area or float
// free, a switcher with three made-up entries, and a window bound to a database that is only
// marked as connected. Open creates a child, gives it a text editor, shows it through the host and
// registers it with the manager. The window bar buttons arrive at the main window as messages, and
// its event handler puts them on the toolbar or takes them off. The database pages set the hook
// that lists the databases before they open their window.
class TGalleryChild : public TfmBaseChild {
public:
    using TfmBaseChild::TfmBaseChild;
    TBarManager* GetToolbars() const override { return nullptr; }
    bool AutoRestoreLayout() const override { return false; }
};

class TGalleryDBWindow : public TfmBaseDBDependTool {
public:
    using TfmBaseDBDependTool::TfmBaseDBDependTool;
    TBarManager* GetToolbars() const override { return nullptr; }
    bool AutoRestoreLayout() const override { return false; }
};

// A main window with its windows bar: the buttons the manager announces are put on it.
class TGalleryMain : public QWidget {
public:
    explicit TGalleryMain(bool mdi)
    {
        resize(760, 480);
        setWindowTitle(mdi ? QStringLiteral("Child windows (MDI)") : QStringLiteral("Child windows (free)"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Bar = new QToolBar(this);
        Bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(Bar);
        // Stays null in the free style, where a label fills its place in the layout. The host is
        // given the pointer in both cases.
        QMdiArea* area = nullptr;
        if (mdi) {
            area = new QMdiArea(this);
            layout->addWidget(area, 1);
        } else {
            layout->addWidget(new QLabel(QStringLiteral("Child windows float above the main window"), this), 1);
        }
        Host = new TChildHost(this, area);
        // The manager takes the host, so the host is made first. The toolbar must exist by now
        // too, because event uses Bar without a test when a button message comes.
        Manager = new TWindowsManager(this, Host);
    }
    bool event(QEvent* e) override
    {
        // For other Qt events the cast gives null, and the test after the semicolon passes them on
        // to QWidget.
        if (auto* m = dynamic_cast<TMessageEvent*>(e); m && m->Msg == WM_WINDOWSBARBUTTON) {
            // WParam carries the action's pointer as an integer; an LParam of 1 adds it and any
            // other value removes it. A QToolBar does not take ownership of such an action, so
            // removing it does not delete it.
            auto* button = reinterpret_cast<QAction*>(m->WParam);
            if (m->LParam == 1)
                Bar->addAction(button);
            else
                Bar->removeAction(button);
            return true;
        }
        return QWidget::event(e);
    }
    template <typename T>
    T* Open(const QString& caption, const QRect& bounds)
    {
        auto* w = CreateForm<T>();
        w->SetCaption(caption);
        auto* edit = new QPlainTextEdit(w->ClientPanel());
        edit->setPlainText(QStringLiteral("select * from rdb$database"));
        auto* l = new QVBoxLayout(w->ClientPanel());
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(edit);
        Host->ShowChild(w);
        Manager->AddWindow(w);
        // Only an MDI child is placed by bounds; in the free style the rectangles from MakeMain
        // have no effect.
        if (Host->IsMDI())
            w->SetFrameBounds(bounds);
        return w;
    }

    QToolBar* Bar = nullptr;
    TChildHost* Host = nullptr;
    TWindowsManager* Manager = nullptr;
};

QWidget* MakeMain(bool mdi)
{
    auto* main = new TGalleryMain(mdi);
    // Each child starts 50 pixels further right and down than the one before, so the captions of
    // the lower windows stay in view.
    main->Open<TGalleryChild>(QStringLiteral("SQL Editor - EMPLOYEE"), QRect(10, 10, 380, 250));
    main->Open<TGalleryChild>(QStringLiteral("Table CUSTOMER with a caption longer than the bar"), QRect(60, 60, 380, 250));
    main->Open<TGalleryChild>(QStringLiteral("Script"), QRect(110, 110, 380, 250));
    return main;
}

HARLOCK_GALLERY_PAGE("ChildWindows", "mdi", [] { return MakeMain(true); });
HARLOCK_GALLERY_PAGE("ChildWindows", "free-main", [] { return MakeMain(false); });

HARLOCK_GALLERY_PAGE("WindowSwitcher", "three-windows", [] {
    // The actions belong to a static object, so they outlive this function and the switcher can go
    // on using them.
    static QObject owner;
    QList<QAction*> bar;
    for (const char* c : {"SQL Editor - EMPLOYEE", "Table CUSTOMER", "Script"})
        bar.append(new QAction(QString::fromLatin1(c), &owner));
    auto* w = new TfmSelectWnd;
    w->Prepare(2, bar, false);
    return w;
});

HARLOCK_GALLERY_PAGE("DBDependWindow", "database-combo", [] {
    auto* main = new TGalleryMain(true);
    // Static, because the window and the hook below keep using these objects after the function
    // has returned. A static also needs no capture in the hook's lambda.
    static TManagerDatabase employee, sales;
    employee.SetAlias("EMPLOYEE");
    sales.SetAlias("SALES");
    employee.SetConnected(true);
    ChildWindowHooks().RegisteredDatabases = [] { return QList<TMetaDatabase*>{&employee, &sales}; };
    auto* w = main->Open<TGalleryDBWindow>(QStringLiteral("SQL Editor - EMPLOYEE"), QRect(10, 10, 500, 300));
    w->SetSkipConnectCheck(true);
    w->SetDatabase(&employee);
    // The combo must have its entries before one of them can be selected.
    w->FillDatabaseCombo();
    w->SelectDatabaseInCombo(&employee);
    w->ObjectActions()->UpdateActions();
    return main;
});

// The look of a connect from the window: the waiting frame with Cancel over its client area.
HARLOCK_GALLERY_PAGE("DBDependWindow", "connecting", [] {
    auto* main = new TGalleryMain(true);
    // Not the same object as the employee of the database-combo page, so nothing set on one shows
    // in the other.
    static TManagerDatabase employee;
    employee.SetAlias("EMPLOYEE");
    employee.SetConnected(true);
    // Both database pages assign this hook and the later one wins, so each sets its own list
    // before it opens a window.
    ChildWindowHooks().RegisteredDatabases = [] { return QList<TMetaDatabase*>{&employee}; };
    auto* w = main->Open<TGalleryDBWindow>(QStringLiteral("SQL Editor - EMPLOYEE"), QRect(10, 10, 500, 300));
    w->SetSkipConnectCheck(true);
    w->SetDatabase(&employee);
    w->ObjectActions()->UpdateActions();
    // As a child of the client panel the frame is destroyed with the window. It is made after the
    // editor that Open put there, so it lies above it.
    auto* frame = new TWaitingFrame(w->ClientPanel());
    frame->SetCancelVisible(true);
    frame->ShowWaiting();
    return main;
});

} // namespace
} // namespace harlock::gallery
