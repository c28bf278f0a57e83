// Gallery pages of the domain window, the modal domain editor, the data type frame and the
// default value frames over an offline database that holds an array domain and a view.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBViews.h"
#include "dataview/editors/MemoEditFm.h"
#include "objeditors/ViewDomenF.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "subeditors/DatatypeEditFm.h"
#include "subeditors/DefaultValueFm.h"
#include "subeditors/DomainTypeFm.h"
#include "subeditors/ModalViewDomainF.h"
#include "subeditors/ParamDefValueFm.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace harlock;

namespace {

// Builds an in-memory Firebird database with two domains and a view, and shows it through the
// domain window, the modal domain editor, the data type frame and the default value frame. Each
// builder makes its top widget first and passes it as owner, so the database is freed together
// with the page. The stored names D_GRID, D_NAME and PHONE_LIST.PHONE_EXT are looked up again by
// the builders, so they must be changed in both places. For the text popup a second step,
// ShowPopup, acts on the finished widget.
TIFDatabase* DomainsDatabase(QObject* owner)
{
    auto* db = CreateMetaObject<TIFDatabase>(nullptr);
    db->setParent(owner);
    db->SetAlias("Employee");
    // There is no server to ask, so the identity and the supported features are stated by hand.
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetIsArgOfColumnSupported(true);
    db->SetIsParamCollationSupported(true);
    db->SetIsParamDefaultSupported(true);
    auto* domains = qobject_cast<TIFDomains*>(db->GetObjectCollection(ifobDomain));
    TIFDomain* grid = domains->Add();
    // The flag brackets the setters, so the values go in as if they were being read from a
    // database and not edited.
    grid->SetStateFlag(mstRefreshing, true);
    grid->SetName("D_GRID");
    grid->GetDataType()->SetDataType(ibftInteger);
    // Two dimensions: a bare 10 means 1 to 10, and 0:4 has five elements, so the array holds 10 *
    // 5 = 50 values.
    grid->GetDataType()->SetDimensions(QStringLiteral("[10,0:4]"));
    grid->SetNotNull(true);
    grid->SetCheckSource(QStringLiteral("VALUE >= 0"));
    grid->SetStateFlag(mstRefreshing, false);
    TIFDomain* name = domains->Add();
    name->SetStateFlag(mstRefreshing, true);
    name->SetName("D_NAME");
    name->GetDataType()->SetDataType(ibftVarchar);
    name->GetDataType()->SetCharacterLen(40);
    name->SetStateFlag(mstRefreshing, false);
    auto* views = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobView));
    auto* view = qobject_cast<TIFView*>(views->Add());
    view->SetName("PHONE_LIST");
    TIFField* column = view->GetFields()->Add();
    column->SetStateFlag(mstRefreshing, true);
    column->SetName("PHONE_EXT");
    column->FieldType()->SetDataType(ibftVarchar);
    column->FieldType()->SetCharacterLen(4);
    column->SetStateFlag(mstRefreshing, false);
    domains->ClearModifications(false);
    // Marking the collections as refreshed makes them count as already loaded, so the items added
    // above stand for the full content.
    domains->SetRefreshed(true);
    views->SetRefreshed(true);
    db->ClearModifications(false);
    return db;
}

// With array set, the stored D_GRID is opened; otherwise a new NUMERIC domain is filled in through
// the controls, as a user would do it. checkTab only chooses the tab in front.
QWidget* DomainWindow(bool array, bool checkTab)
{
    auto* editor = new TfmDomainView;
    // Created with plain new, so AfterConstruction is called by hand before the editor is used.
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    editor->resize(720, 560);
    TIFDatabase* db = DomainsDatabase(editor);
    if (array) {
        editor->OpenObject(QStringLiteral("D_GRID"), db);
        // Offline the editor's project reads nothing: the page loads the stored domain.
        auto* domains = qobject_cast<TIFDomains*>(db->GetObjectCollection(ifobDomain));
        // With the change handlers locked, filling the controls is not taken for editing by the
        // user.
        editor->LockChangeHandlers();
        editor->LoadFromObject(domains->FindByName("D_GRID"));
        editor->UnlockChangeHandlers();
    } else {
        editor->NewObject(QStringLiteral("NEW_DOMAIN"), db);
        TDomainTypeEditor* type = editor->TypeEditor();
        // The row is found by its type value, so the order of the list does not matter. The type
        // is chosen first, then the size and scale that belong to it.
        type->cbType->setCurrentIndex(type->cbType->findData(int(ibftNumeric)));
        type->edSize->setValue(18);
        type->edScale->setValue(4);
        // 14 digits before the point and 4 after it make 18, exactly what NUMERIC(18, 4) chosen
        // above can hold.
        editor->frmDomainDefault->edDefNumeric->setText(QStringLiteral("12345678901234.5678"));
        // Triggers the same action as the user would, once per dimension, so the new domain
        // becomes a two-dimensional array.
        for (int i = 0; i < 2; ++i)
            type->aAddDimension->trigger();
    }
    if (checkTab)
        editor->Pages->setCurrentWidget(editor->tsCheck);
    return editor;
}

// Unlike DomainWindow, the existing case needs no explicit load: the form prepares itself from the
// name and the database.
QWidget* ModalDomain(bool existing)
{
    auto* form = CreateForm<TfmModalDomainView>();
    TIFDatabase* db = DomainsDatabase(form);
    if (existing) {
        form->PrepareEditObject(QStringLiteral("D_GRID"), db);
    } else {
        form->PrepareNewObject(QStringLiteral("NEW_DOMAIN"), db);
        TDomainTypeEditor* type = form->TypeEditor();
        type->cbType->setCurrentIndex(type->cbType->findData(int(ibftVarchar)));
        type->edSize->setValue(60);
        // The text is entered as a user types it. As an SQL literal the apostrophe has to be
        // doubled: 'O''Brien'.
        form->frmDomainDefault->edDefText->setText(QStringLiteral("O'Brien"));
    }
    form->resize(640, 560);
    return form;
}

// A host for a frame: the frame and the parameter it shows live with it.
QWidget* DatatypeFrame(int basedOn)
{
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("DatatypeFrameHost"));
    host->resize(560, 460);
    auto* box = new QVBoxLayout(host);
    TIFDatabase* db = DomainsDatabase(host);
    auto* frame = CreateForm<TDatatypeEditFrame>(host);
    box->addWidget(frame);
    frame->SetDatabase(db);
    auto* variable = new TIFContextVariable;
    variable->setParent(host);
    variable->GetDataType()->SetDataType(ibftTimeStamp);
    variable->SetDefaultTextDirect(QStringLiteral("CURRENT_TIMESTAMP(2)"));
    // 0 keeps the plain timestamp type, 1 bases the parameter on a domain, and 2 on a view column
    // written as relation.column.
    if (basedOn == 1) {
        variable->SetAncestor(QStringLiteral("D_NAME"));
        variable->SetInheritanceMode(ifimDirectDomain);
    } else if (basedOn == 2) {
        variable->SetAncestor(QStringLiteral("PHONE_LIST.PHONE_EXT"));
        variable->SetInheritanceMode(ifimColumnImitation);
    }
    // Shown last, when the variable has its type, default and ancestor.
    frame->ShowItem(variable);
    return host;
}

// The state selects the type, the default text and whether a popup is wanted. A state other than
// the three used below would get a timestamp type with the plain text default.
QWidget* DefaultFrame(const char* state)
{
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("DefaultFrameHost"));
    host->resize(460, 160);
    auto* box = new QVBoxLayout(host);
    TIFDatabase* db = DomainsDatabase(host);
    auto* type = new TIFFieldData(host);
    type->setParent(host);
    auto* variable = new TIFContextVariable;
    variable->setParent(host);
    const QString which = QString::fromLatin1(state);
    type->SetDataType(which == "text-popup"   ? ibftVarchar
                      : which == "expression" ? ibftInteger
                                              : ibftTimeStamp);
    // Set for all three states, though the length only matters to the VARCHAR of text-popup.
    type->SetCharacterLen(80);
    variable->GetDataType()->Assign(type);
    auto* frame = CreateForm<TParamDefValueFrame>(host);
    box->addWidget(frame);
    // The frame asks for its data type through this callback, so it is set before LoadFrom. It
    // captures a pointer to type, which belongs to the host as the frame does. A null data is
    // accepted and ignored.
    frame->OnGetDataType = [type](TDefaultValueFrame*, TIFFieldData* data) {
        if (data)
            data->Assign(type);
        return 0;
    };
    frame->SetDatabase(db);
    if (which == "context") {
        variable->SetDefaultTextDirect(QStringLiteral("CURRENT_TIMESTAMP(2)"));
    } else if (which == "expression") {
        variable->SetDefaultTextDirect(QStringLiteral("EXTRACT(YEAR FROM CURRENT_DATE) * 100"));
    } else {
        variable->SetDefaultTextDirect(QStringLiteral("first line"));
    }
    frame->LoadFrom(variable);
    // The popup is not opened while the host is still being built; this property tells ShowPopup
    // to do it later.
    if (which == "text-popup")
        frame->setProperty("GalleryPopup", true);
    return host;
}

// Finds the frame by its base class and does nothing unless DefaultFrame left its mark.
void ShowPopup(QWidget* host)
{
    if (auto* frame = host->findChild<TDefaultValueFrame*>())
        if (frame->property("GalleryPopup").toBool()) {
            frame->ShowTextPopup();
            // Replaces the single line loaded earlier, so the popup shows text that needs more
            // than one line.
            frame->frmDefText->SetText(QStringLiteral("first line\nsecond line"));
        }
}

} // namespace

HARLOCK_GALLERY_PAGE("DomainEditor", "new-with-array", [] { return DomainWindow(false, false); });
HARLOCK_GALLERY_PAGE("DomainEditor", "array-domain", [] { return DomainWindow(true, false); });
// D_GRID is used here because it has a check, VALUE >= 0, to fill the tab with.
HARLOCK_GALLERY_PAGE("DomainEditor", "check-tab", [] { return DomainWindow(true, true); });
HARLOCK_GALLERY_PAGE("ModalDomainEditor", "new", [] { return ModalDomain(false); });
HARLOCK_GALLERY_PAGE("ModalDomainEditor", "existing-array", [] { return ModalDomain(true); });
HARLOCK_GALLERY_PAGE("DatatypeFrame", "data-type", [] { return DatatypeFrame(0); });
HARLOCK_GALLERY_PAGE("DatatypeFrame", "domain", [] { return DatatypeFrame(1); });
HARLOCK_GALLERY_PAGE("DatatypeFrame", "column", [] { return DatatypeFrame(2); });
HARLOCK_GALLERY_PAGE("DefaultValueFrame", "context", [] { return DefaultFrame("context"); });
HARLOCK_GALLERY_PAGE("DefaultValueFrame", "expression", [] { return DefaultFrame("expression"); });
HARLOCK_GALLERY_PAGE(
    "DefaultValueFrame", "text-popup", [] { return DefaultFrame("text-popup"); }, ShowPopup);
