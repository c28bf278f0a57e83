/*
 * Edits a database package as two texts, header and body, each in its own editor frame on its own
 * tab. A new package takes both texts from the templates, an existing one from its TIFPackage, and
 * ApplyToMetaItem writes them back to that object. Edits reach ControlChanged through the frames'
 * OnChange, which BeginLoad takes off and EndLoad puts back. The free functions at the end open
 * the window and register the openers.
 */
#include "objeditors/PackageViewF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPackages.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/SmallObjectEditors.h"
#include "servers/BaseServer.h"
#include "servers/DBToolWindows.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Null when there are no application templates, so callers must test the result.
TPackageTemplates* PackageTemplates()
{
    TTemplates* templates = AppObjectTemplates();
    return templates ? templates->GetPackages() : nullptr;
}

} // namespace

TfmPackageView::TfmPackageView(QWidget* parent) : TfmDBObject(parent)
{
    setObjectName(QStringLiteral("fmPackageView"));
    setWindowTitle(Loc("sPackageCaption", "Package"));
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sPackageHeaderTab", "Header"));
    if (laName)
        laName->setText(Loc("sPackageName", "Package name"));
    // The header editor takes the room under the name row.
    auto* objectLayout = qobject_cast<QVBoxLayout*>(tsObject->layout());
    // Runs from the last item down because takeAt shifts the indexes of the items after it. The
    // spacers go so that the header editor, added with stretch 1, gets the free height.
    for (int i = objectLayout->count() - 1; i >= 0; --i)
        if (objectLayout->itemAt(i)->spacerItem())
            delete objectLayout->takeAt(i);
    frmHeader = Named("frmHeader", CreateForm<TEditFrame>(tsObject));
    objectLayout->addWidget(frmHeader, 1);

    tsBody = new QWidget;
    tsBody->setObjectName(QStringLiteral("tsBody"));
    auto* bodyLayout = Unpadded(new QVBoxLayout(tsBody));
    paBody = Named("paBody", new QWidget(tsBody));
    auto* paLayout = Unpadded(new QVBoxLayout(paBody));
    frmBody = Named("frmBody", CreateForm<TEditFrame>(paBody));
    paLayout->addWidget(frmBody);
    bodyLayout->addWidget(paBody);
    Pages->insertTab(Pages->indexOf(tsObject) + 1, tsBody, Loc("sPackageBodyTab", "Body"));

    aSaveToFile = ObjectActions()->Add(QStringLiteral("aSaveBodyToFile"), Loc("nbiSaveToFile", "Save to file"));
    aLoadFromFile =
        ObjectActions()->Add(QStringLiteral("aLoadBodyFromFile"), Loc("nbiLoadFromFile", "Load from file"));
    // Both commands act on the body only; the header text has no file command here.
    aSaveToFile->OnExecute = [this](TAction*) { SaveBodyToFile(); };
    aLoadFromFile->OnExecute = [this](TAction*) { LoadBodyFromFile(); };
    nbiSaveToFile = NavBar()->AddItem(QStringLiteral("nbiSaveToFile"), Loc("nbiSaveToFile", "Save to file"));
    nbiLoadFromFile = NavBar()->AddItem(QStringLiteral("nbiLoadFromFile"), Loc("nbiLoadFromFile", "Load from file"));
    SetNavBarItemAction(nbiSaveToFile, aSaveToFile);
    SetNavBarItemAction(nbiLoadFromFile, aLoadFromFile);
    DatabaseGroup()->AddLink(nbiSaveToFile);
    DatabaseGroup()->AddLink(nbiLoadFromFile);
    for (QWidget* page : {static_cast<QWidget*>(this), tsObject, tsBody})
        page->setProperty("HelpContext", 5843);
    // Comes last because it sets OnChange on both frames, which must exist by then.
    AttachEditors(true);
}

const TEditedKind* TfmPackageView::EditedKind() const
{
    // Static because callers get a pointer to it, which has to outlive the call.
    static const TEditedKind kind{ogPackages, ifobPackage, "sPackageCaption",
                                  "Package",  nkPackage,   "packages"};
    return &kind;
}

void TfmPackageView::SetDatabase(TMetaDatabase* database)
{
    // Compared before the base call, which takes over the new database and would make the two
    // equal.
    const bool changed = database != GetDatabase();
    TfmDBObject::SetDatabase(database);
    if (!changed)
        return;
    // The frames keep their former database when there is no target database.
    if (TIFDatabase* target = GetTargetDatabase()) {
        frmHeader->SetDatabase(target);
        frmBody->SetDatabase(target);
    }
}

void TfmPackageView::NewObject(const QString& name, TMetaDatabase* database)
{
    // The template texts are a starting point and not an edit by the user, so the change handlers
    // are locked while they go in. Without templates both editors are left as they are.
    LockChangeHandlers();
    if (TPackageTemplates* templates = PackageTemplates()) {
        frmHeader->SetText(templates->Header);
        frmBody->SetText(templates->Body);
    }
    UnlockChangeHandlers();
    TfmDBObject::NewObject(name, database);
}

void TfmPackageView::LoadFromObject(TMetaObject* object)
{
    if (auto* package = qobject_cast<TIFPackage*>(object)) {
        frmHeader->SetText(package->GetHeader());
        frmBody->SetText(package->GetBody());
        // The name of a package that already exists cannot be typed over.
        edName->setEnabled(false);
    }
    TfmDBObject::LoadFromObject(object);
}

// An object that is not a TIFPackage is left untouched.
void TfmPackageView::ApplyToMetaItem(TMetaObject* object)
{
    if (auto* package = qobject_cast<TIFPackage*>(object)) {
        package->SetHeader(frmHeader->GetText());
        package->SetBody(frmBody->GetText());
    }
}

// From here until EndLoad, text put into the two editors does not reach ControlChanged through
// OnChange. Each BeginLoad needs its EndLoad, or later typing would go unnoticed.
void TfmPackageView::BeginLoad()
{
    TfmDBObject::BeginLoad();
    AttachEditors(false);
}

void TfmPackageView::EndLoad()
{
    TfmDBObject::EndLoad();
    AttachEditors(true);
}

void TfmPackageView::AttachEditors(bool attach)
{
    for (TEditFrame* frame : {frmHeader, frmBody}) {
        if (attach)
            frame->OnChange = [this](TBaseEditFrame*) { ControlChanged(); };
        else
            frame->OnChange = nullptr;
    }
}

void TfmPackageView::SaveBodyToFile()
{
    QString file;
    frmBody->SaveToFile(file, true);
}

void TfmPackageView::LoadBodyFromFile()
{
    // Starts empty, and ControlChanged runs only when the frame reports that a file was loaded, so
    // a load that did not happen marks nothing.
    QString file;
    if (frmBody->LoadFromFile(file, true))
        ControlChanged();
}

TfmDBObject* EditPackage(const QString& name, TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return nullptr;
    // The system-object options have no entry for packages: the first one stands for them.
    if (!db->HasSystemObjectOption(0)) {
        // System packages are looked up only while the option is off. The names are read first if
        // they have not been and the database is connected, since a package not yet listed could
        // not be recognised as a system one. A name that is not found goes on to EditWindowOf.
        auto* items = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobPackage));
        if (items && !items->IsNamesRefreshed() && db->GetConnected())
            RunModelWork(db, [items] { items->RefreshNames(); }, {}, nullptr, 300);
        auto* item = items ? qobject_cast<TMetaObject*>(items->FindByName(name.toUtf8(), -1)) : nullptr;
        if (item && item->GetSystem())
            return nullptr;
    }
    return EditWindowOf<TfmPackageView>(ogPackages, ifobPackage, name, database);
}

TfmDBObject* NewPackage(TMetaDatabase* database)
{
    return NewObjectWindow(MakeEditorWindow<TfmPackageView>, ogPackages, ifobPackage, "NEW_PACKAGE", database);
}

void InstallPackageEditors()
{
    InstallObjectOpeners(creators::kEditPackage, creators::kNewPackage, ogPackages, EditPackage,
                         NewPackage);
}

void RemovePackageEditors()
{
    RemoveObjectOpeners(creators::kEditPackage, creators::kNewPackage);
}

} // namespace harlock
