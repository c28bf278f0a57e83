// Gallery pages of the plug-in list dialog: the common tools in a submenu tree, and the
// options page of a selected tool.
#include "Gallery.h"

#include "explorer/plugins/PluginManager.h"
#include "explorer/plugins/PluginsF.h"

#include <QTabWidget>
#include <QTreeWidget>

using namespace harlock;

namespace {

// A manager with registrations made in memory: no library is loaded.
TIBPluginManager* SampleManager(QObject* owner)
{
    auto* manager = new TIBPluginManager(owner);
    // The second value of each row ends up in MenuPath and the third in PathTo, so the first text
    // is the place in the menu and the other the library file.
    struct Sample {
        const char* name;
        const char* path;
        const char* menuPath;
        bool active;
    } samples[] = {
        {"Test Data Generator", "Tools\\Data", "/opt/dunmere/plugins/tessary.so", true},
        {"Table Statistics", "Tools", "/opt/dunmere/plugins/tablestats.so", true},
        {"Blob Viewer", "Tools\\Data", "/home/user/plugins/blobview.so", false},
        {"Quick Report", "", "/home/user/plugins/quickreport.so", true},
    };
    for (const Sample& s : samples) {
        TIBPluginRegistration* r = manager->Items()->Add();
        r->PluginName = s.name;
        r->PathTo = s.menuPath;
        r->MenuPath = s.path;
        r->IsCommonTool = true;
        r->Active = s.active;
        r->HasOptions = true;
        r->PlaceOnToolbar = true;
        r->UnloadAfterExecute = true;
        // The ampersand marks the first letter as the menu access key: "Blob Viewer" becomes
        // "&Blob Viewer".
        r->MenuCaption = QByteArray("&") + s.name;
        r->OptionsMenuCaption = QByteArray(s.name) + " Options...";
        r->MenuShortCut = 0x4000 | 'G';
        r->Description = QStringLiteral("Fills the tables of a database with generated rows.");
        r->PluginObjectEditors = TIBPluginRegistration::oeNone | TIBPluginRegistration::oeTable;
        // Called last, when the registration already has the menu path that decides its place in
        // the tree.
        manager->AddToMenuTree(r);
    }
    return manager;
}

// The dialog needs its manager at construction, and the manager needs an owner before the dialog
// exists. A plain holder object fills the gap and is then handed to the dialog, so it lasts as
// long as the dialog does.
TfmPlugins* SampleDialog()
{
    auto* holder = new QObject;
    auto* dialog = new TfmPlugins(SampleManager(holder));
    holder->setParent(dialog);
    return dialog;
}

} // namespace

HARLOCK_GALLERY_PAGE("PluginList", "tools", [] { return SampleDialog(); }, [](QWidget* w) {
    auto* dialog = static_cast<TfmPlugins*>(w);
    // Goes down three levels and takes the first child each time. The sample menu paths must keep
    // the tree that deep, or the chain meets a null node.
    dialog->tvPlugins->setCurrentItem(dialog->RootNode->child(0)->child(0)->child(0));
});

HARLOCK_GALLERY_PAGE("PluginList", "options", [] { return SampleDialog(); }, [](QWidget* w) {
    auto* dialog = static_cast<TfmPlugins*>(w);
    // The tool is selected before the page is turned, so that the second page has a plug-in whose
    // options it can show.
    dialog->tvPlugins->setCurrentItem(dialog->RootNode->child(0)->child(0)->child(0));
    dialog->pcMain->setCurrentIndex(1);
});
