// Gallery pages of the program's SQL text frames: the frame with its context menu, the find
// dialog on its metadata page, the replace dialog, the DDL frame waiting and filled, and the
// insert-statement dialog.
#include "tests/gallery/Gallery.h"

#include "foundation/util/CommonClasses.h"
#include "metamodel/servers/ServerKind.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/BaseInsertF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/ExplorerObjectHooks.h"
#include "sqleditor/FindTextF.h"
#include "sqleditor/ReplaceTextF.h"
#include "sqleditor/control/SQLUniMemo.h"

#include <QMenu>
#include <QTreeWidget>

using namespace harlock;

namespace {

const char* const sampleText = "select o.ID, o.CREATED, c.NAME\n"
                               "from ORDERS o\n"
                               "join CUSTOMER c on c.ID = o.CUSTOMER_ID\n"
                               "where o.CREATED > current_date - 7;\n";

TEditorProperties* pageSettings()
{
    // Built once and never freed, because windows receive the bare pointer and may use it as long
    // as they live.
    static TEditorProperties* settings = [] {
        auto* s = new TEditorProperties;
        s->SetDefaults();
        s->General.ShowLineNumbers = true;
        return s;
    }();
    return settings;
}

// A server kind that searches metadata and writes statements from the object's name.
class TPageKind : public IServerKind {
public:
    QString GetProductRegistryName() const override { return QStringLiteral("GalleryTextFrames"); }
    QString GetProductFolderName() const override { return QStringLiteral("Gallery"); }
    QString GetHelpFileName() const override { return QStringLiteral("Gallery"); }
    QString GetProductName() const override { return QStringLiteral("Gallery"); }
    // Neither a repository nor a database stands behind this kind, so callers get null for both.
    TMetaRepository* CreateRepository(QObject*) const override { return nullptr; }
    TMetaDatabase* CreateDatabase() const override { return nullptr; }
    bool CanSearchMetadata() const override { return true; }
    // Ignores the database and answers from the object's name. For ORDERS with an empty alias and
    // istSelect the text is "select o.ID, o.CREATED", then "from ORDERS o" on the next line; for
    // other types it is the bare name.
    bool GetObjectDDLEx(QObject* object, TMetaDatabase*, QString& text, const QString&, const QString& alias,
                        int32_t type) const override
    {
        const QString name = object->objectName();
        const QString a = alias.isEmpty() ? QStringLiteral("o") : alias;
        text = type == istSelect ? QStringLiteral("select %1.ID, %1.CREATED\nfrom %2 %1").arg(a, name) : name;
        return true;
    }
};

// Makes a page's window under the page kind, which stays installed while the window lives.
template <typename Make>
QWidget* withKind(Make make)
{
    // Static, so that it outlives every installer pointing at it.
    static TPageKind kind;
    // Installed before make() runs, so the window's constructor already finds the kind. It lives
    // on the heap because the window outlasts this call.
    auto* installer = new TServerKindInstaller(&kind, GetClassFactory());
    QWidget* window = make();
    // Qt emits destroyed from the QObject destructor, after the window's own destructor body has
    // run, so the kind is still in place during that teardown.
    QObject::connect(window, &QObject::destroyed, [installer] { delete installer; });
    return window;
}

// Overwrites the shared hooks and does not restore them. The functions capture nothing, so
// installing them again for another page changes nothing.
void installObjectHooks()
{
    TExplorerObjectHooks& hooks = ExplorerObjectHooks();
    hooks.Describe = [](QObject* object, TExplorerObjectInfo& info) {
        info.Kind = 2;
        info.Name = object->objectName();
        return true;
    };
    hooks.AllowedActions = [](QObject*) {
        // A bit mask with one bit for each allowed action, at the position of its enum value.
        return (1u << istName) | (1u << istSelect) | (1u << istInsert) | (1u << istUpdate) | (1u << istCreate);
    };
    hooks.WriteDDL = [](QObject* object, bool) {
        // A single arg() call replaces every %1, so ORDERS gives the table name twice and the
        // constraint name PK_ORDERS.
        return QStringLiteral("CREATE TABLE %1 (\n    ID       INTEGER NOT NULL,\n    CREATED  TIMESTAMP,\n"
                              "    CUSTOMER_ID INTEGER\n);\n\nALTER TABLE %1 ADD CONSTRAINT PK_%1 PRIMARY KEY (ID);\n")
            .arg(object->objectName());
    };
}

QWidget* frameWithMenu()
{
    auto* frame = CreateForm<TEditFrame>(nullptr);
    frame->SetEditorProperties(pageSettings());
    frame->resize(640, 360);
    frame->SetText(QString::fromLatin1(sampleText));
    frame->smmEdit()->SetBookmark(2, 1);
    return frame;
}

// Runs on the window that frameWithMenu made, which the unchecked cast relies on. popup() returns
// at once, whereas exec() would hold the gallery until the menu closed.
void openMenu(QWidget* window)
{
    auto* frame = static_cast<TEditFrame*>(window);
    frame->smmEdit()->SetCaretPos(QPoint(8, 1));
    frame->EditorMenu()->popup(frame->mapToGlobal(QPoint(120, 40)));
}

QWidget* findOnMetadata()
{
    // Set before the dialog is constructed, since neither record is passed to it. Both stay set
    // after the page closes.
    FindInfo().FindText = QStringLiteral("CUSTOMER_ID");
    MetaSearchOptions().InMetadata = true;
    return withKind([] { return new TfmFindText(nullptr, pageSettings()); });
}

QWidget* replaceDialog()
{
    ReplaceInfo().FindText = QStringLiteral("ORDERS");
    ReplaceInfo().ReplaceText = QStringLiteral("SALES_ORDERS");
    return new TfmReplaceText;
}

// The name is all that the hooks and the page kind read from this object, so a plain QObject will
// do.
QObject* sampleObject()
{
    static QObject* object = [] {
        auto* o = new QObject;
        o->setObjectName(QStringLiteral("ORDERS"));
        return o;
    }();
    return object;
}

// The hooks must be in place before LoadObjectDDL asks for the text. In the waiting case the panel
// is raised after the load, over a frame that already has its object.
QWidget* ddlFrame(bool waiting)
{
    installObjectHooks();
    auto* frame = CreateForm<TBaseDDLFrame>(nullptr);
    frame->resize(560, 300);
    frame->LoadObjectDDL(sampleObject(), false);
    if (waiting) {
        frame->SetCancelVisible(true);
        frame->ShowWaiting(QStringLiteral("Reading dependencies..."));
    }
    return frame;
}

// Needs both sources: the hooks to describe the object and the page kind to write its statement.
// The object is set before the type is chosen.
QWidget* insertDialog()
{
    installObjectHooks();
    return withKind([] {
        auto* dialog = CreateForm<TfmBaseInsert>(nullptr);
        dialog->SetExplorerObject(sampleObject());
        dialog->SetFocusedType(istSelect);
        return dialog;
    });
}

} // namespace

HARLOCK_GALLERY_PAGE("TextEditFrame", "context-menu", frameWithMenu, openMenu);
HARLOCK_GALLERY_PAGE("FindTextFlavour", "metadata-page", findOnMetadata);
HARLOCK_GALLERY_PAGE("ReplaceTextFlavour", "recent-texts", replaceDialog);
HARLOCK_GALLERY_PAGE("DDLFrame", "filled", [] { return ddlFrame(false); });
HARLOCK_GALLERY_PAGE("DDLFrame", "waiting", [] { return ddlFrame(true); });
HARLOCK_GALLERY_PAGE("InsertStatement", "select", insertDialog);
