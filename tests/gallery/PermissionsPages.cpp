// Gallery pages of the Permissions tab over an offline database: a procedure's grantees
// and the objects it holds privileges on, and a table with the column panel of a grantee.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "subeditors/GrantsFm.h"
#include "subeditors/PermitionsFm.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>
#include <QMenu>
#include <QVBoxLayout>

using namespace harlock;

namespace {

// Fills one shared offline database with a table, a view, a procedure and grants between them,
// then shows the permissions frame for one of these objects inside a bare editor widget. The
// editor offers no menu of its own and carries a pointer to the frame as a property. Settle reads
// that property once the window is built, moves to JOHN's row and waits until the frame's timers
// have run out.
class TGalleryEditor : public QWidget, public IEditorPermissionsInterface {
public:
    QMenu* GetPermissionsMenu() override { return nullptr; }
};

// Sets the name with the refreshing flag up, so that naming a sample object passes for loading it.
// The object must already be in its collection or list.
void Named(TMetaObject* object, const char* name)
{
    object->SetStateFlag(mstRefreshing, true);
    object->SetName(name);
    object->SetStateFlag(mstRefreshing, false);
}

// EMPLOYEE and its view, procedure P and the grants: JOHN and role MANAGER on EMPLOYEE,
// P on EMPLOYEE and the view, JOHN executing P.
TIFDatabase* GrantsDatabase()
{
    // Made once and shared by all three pages, which show different sides of the same grants.
    static TIFDatabase* db = [] {
        TIFDatabase* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Grants");
        made->SetOffline(true);
        made->SetServerIdentity(skFirebird, 3.0);
        TIFTable* table = made->GetTables()->Add();
        Named(table, "EMPLOYEE");
        for (const char* name : {"EMP_NO", "LAST_NAME", "SALARY"}) {
            TIFField* field = table->GetFields()->Add();
            // A field needs its database and the name of its table set explicitly here, before it
            // is named.
            field->SetStandaloneDatabase(made);
            field->SetStandaloneOwnerName("EMPLOYEE");
            Named(field, name);
        }
        table->SetRefreshed(true);
        // The view and the procedure are added only if the database has a collection for them. The
        // grants below refer to them by name and do not use these objects.
        if (auto* views = qobject_cast<TMetaCollection*>(made->GetObjectCollection(ifobView)))
            Named(qobject_cast<TMetaObject*>(views->Add()), "PHONE_LIST");
        if (auto* procedures = qobject_cast<TMetaCollection*>(made->GetObjectCollection(ifobProcedure)))
            Named(qobject_cast<TMetaObject*>(procedures->Add()), "ADD_EMP");
        auto* grants = qobject_cast<TIBGrants*>(made->GetObjectCollection(ifobGrant));
        // Looks up the grantee first and then adds one privilege to it, so repeated calls collect
        // under one item: JOHN ends with three privileges, two on EMPLOYEE and one on ADD_EMP. The
        // type numbers must match the names: 1 goes with the users, 2 with the role and 3 with the
        // procedure as grantee.
        auto grant = [&](const char* grantee, int granteeType, const char* object, int privilege,
                         int objectType, uint8_t state, const char* column = "") {
            TIBGrant* item = grants->FindOrAddGrant(grantee, granteeType);
            item->AddPrivilegeFromRow(QString::fromLatin1(object), QString::fromLatin1(column), state,
                                      privilege, objectType);
        };
        grant("JOHN", 1, "EMPLOYEE", prvSelect, 1, 1);
        // The one privilege given on a single column, SALARY; it gives the column panel something
        // to show for JOHN.
        grant("JOHN", 1, "EMPLOYEE", prvUpdate, 1, 1, "SALARY");
        grant("MANAGER", 2, "EMPLOYEE", prvSelect, 1, 2);
        grant("MANAGER", 2, "EMPLOYEE", prvInsert, 1, 1);
        grant("ADD_EMP", 3, "EMPLOYEE", prvInsert, 1, 1);
        grant("ADD_EMP", 3, "PHONE_LIST", prvSelect, 1, 1);
        // Here ADD_EMP is the object, with object type 2, while in the two calls above it is the
        // grantee. That is why the procedure has content on both of its tabs.
        grant("JOHN", 1, "ADD_EMP", prvExecute, 2, 1);
        grant("SYSDBA", 1, "ADD_EMP", prvExecute, 2, 2);
        made->ClearModifications(false);
        return made;
    }();
    return db;
}

// Builds the window from outside in: the editor, a page in its layout, then the frame on that
// page. The frame gets its object only after it exists, and the tab is switched last.
QWidget* PermissionsOf(const char* caption, int kind, int tab)
{
    auto* editor = new TGalleryEditor;
    editor->resize(640, 400);
    auto* page = new QWidget(editor);
    auto* box = new QVBoxLayout(editor);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(page);
    TPermitionsFrame* frame = nullptr;
    CreatePermissionsFrame(frame, editor, page, nullptr);
    SetPermissionsObject(frame, GrantsDatabase(), QString::fromLatin1(caption), kind);
    if (tab != frame->tcTabs->TabIndex())
        frame->tcTabs->setCurrentIndex(tab);
    // The settle step receives a plain widget, so the frame travels with it as a QObject pointer
    // under this name. Settle must use the same name and type.
    editor->setProperty("GalleryFrame", QVariant::fromValue<QObject*>(frame));
    return editor;
}

// The column panel follows the focused row after its timer.
void Settle(QWidget* widget)
{
    auto* frame = qobject_cast<TPermitionsFrame*>(widget->property("GalleryFrame").value<QObject*>());
    TcxTreeList* grid = frame->frmGrants->tlGrants;
    // Makes column 2 of the row that reads JOHN current. If no row has that name, the loop changes
    // nothing and the focus stays where it was.
    for (int i = 0; i < grid->Count(); ++i)
        if (grid->Items(i)->Texts(0) == QLatin1String("JOHN"))
            grid->setCurrentItem(grid->Items(i), 2);
    TGrantsFrame* grants = frame->frmGrants;
    // Waits for both timers, since a picture taken while one is active could show the panel of the
    // previously focused row.
    gallery::WaitFor([grants] { return !grants->ColTimer->isActive() && !grants->ActionTimer->isActive(); },
                     "the column panel to follow the focused row");
}

} // namespace

HARLOCK_GALLERY_PAGE("Permissions", "procedure-privileges-for",
                     [] { return PermissionsOf("ADD_EMP", nkProcedure, TPermitionsFrame::TabFor); }, Settle);
HARLOCK_GALLERY_PAGE("Permissions", "procedure-privileges-on",
                     [] { return PermissionsOf("ADD_EMP", nkProcedure, TPermitionsFrame::TabOn); }, Settle);
HARLOCK_GALLERY_PAGE("Permissions", "table-with-column-panel",
                     [] { return PermissionsOf("EMPLOYEE", nkTable, TPermitionsFrame::TabFor); }, Settle);
