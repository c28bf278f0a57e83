// The main window: MDI with the desktop panel and with child windows, the free-style strip,
// the Windows menu open and the quit question.

#include "Gallery.h"

#include "metamodel/servers/ServerKind.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/Main.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ChildHost.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace harlock::gallery {
namespace {

// Shows the main window in its MDI and free-style forms, and the quit question by itself. MakeMain
// first has PrepareMain set up the registry file, server kind and settings that all pages share,
// then creates the window and fills it with child windows. Where a page has a second function, it
// arranges those children or opens the menu on the window the first one returned. This server kind
// supplies names only and creates no repository or database.
class TGalleryServerKind : public IServerKind {
public:
    QString GetProductRegistryName() const override { return QStringLiteral("GalleryMain"); }
    QString GetProductFolderName() const override { return QStringLiteral("Dunmere"); }
    QString GetHelpFileName() const override { return QStringLiteral("Harlock"); }
    QString GetProductName() const override { return QStringLiteral("Dunmere"); }
    QString GetProductFullTitle() const override { return QStringLiteral("Dunmere for InterBase and Firebird"); }
    TMetaRepository* CreateRepository(QObject*) const override { return nullptr; }
    TMetaDatabase* CreateDatabase() const override { return nullptr; }
};

class TGalleryChild : public TfmBaseChild {
public:
    using TfmBaseChild::TfmBaseChild;
    TBarManager* GetToolbars() const override { return nullptr; }
    bool AutoRestoreLayout() const override { return false; }
};

// The store, settings and server kind the main window reads, once for the gallery.
void PrepareMain(bool mdi)
{
    // These are static because the environment variable and the installed pointers go on referring
    // to them after the call returns.
    static TGalleryFolder store;
    static TGalleryServerKind kind;
    static IClassFactory factory;
    // A registry file already chosen from outside is kept.
    if (qEnvironmentVariableIsEmpty("HARLOCK_REGISTRY_FILE"))
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(store.filePath(QStringLiteral("registry.sqlite"))));
    // Another page may have installed its server kind first; that one then stays, together with
    // its factory.
    if (!GetServerKind()) {
        SetServerKind(&kind);
        SetClassFactory(&factory);
    }
    if (!GetAppSettings())
        CreateAppSettings();
    // Set on each call, not just when the settings are created, so a page doesn't inherit the
    // style of the one before: "free-strip" needs false after the MDI pages' true.
    GetAppSettings()->GetWindows()->MDIStyle = mdi;
    GetAppSettings()->GetWindows()->MDIChildState = TBaseWindows::wsNormal;
}

TfmMain* MakeMain(bool mdi, const QStringList& children)
{
    PrepareMain(mdi);
    auto* main = CreateForm<TfmMain>();
    main->CommandLine.clear();
    // Closing the window must not delete it, as the caller still holds the pointer.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->resize(1000, mdi ? 640 : 90);
    main->move(0, 0);
    for (const QString& caption : children) {
        auto* w = CreateForm<TGalleryChild>();
        w->SetCaption(caption);
        // The panel is the parent of both editor and layout, so they go with the child window.
        auto* edit = new QPlainTextEdit(w->ClientPanel());
        edit->setPlainText(QStringLiteral("select * from rdb$relations"));
        auto* layout = new QVBoxLayout(w->ClientPanel());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(edit);
        main->ChildHost()->ShowChild(w);
        main->Manager()->AddWindow(w);
    }
    return main;
}

} // namespace

HARLOCK_GALLERY_PAGE("MainWindow", "mdi-desktop-panel", [] { return MakeMain(true, {}); });

HARLOCK_GALLERY_PAGE(
    "MainWindow", "mdi-children",
    [] { return MakeMain(true, {QStringLiteral("SQL Editor - Employee"), QStringLiteral("Table CUSTOMER")}); },
    [](QWidget* window) { static_cast<TfmMain*>(window)->Manager()->Cascade(); });

HARLOCK_GALLERY_PAGE("MainWindow", "free-strip", [] { return MakeMain(false, {}); });

HARLOCK_GALLERY_PAGE(
    "MainWindow", "windows-menu",
    [] {
        return MakeMain(true, {QStringLiteral("SQL Editor"), QStringLiteral("Table COUNTRY"),
                               QStringLiteral("Procedure SHIP_ORDER")});
    },
    [](QWidget* window) {
        auto* main = static_cast<TfmMain*>(window);
        main->Manager()->TileHorizontal();
        // The menu is rebuilt after the three children are tiled and before it opens, so that it
        // lists them.
        main->RebuildWindowsMenu();
        QMenu* menu = main->WindowsMenu()->Menu();
        main->WindowsMenu()->Rebuild();
        // popup returns at once, where exec would block until the menu closed. It takes screen
        // coordinates, hence the mapping.
        menu->popup(main->mapToGlobal(QPoint(330, 24)));
    });

HARLOCK_GALLERY_PAGE("MainWindow", "quit-question", [] {
    return CreateMessageDialog(QStringLiteral("Are you sure you wish to quit Dunmere?"), mtConfirmation,
                               MsgButton(mbOK) | MsgButton(mbCancel), QStringLiteral("Quit without confirmation"));
});

} // namespace harlock::gallery
