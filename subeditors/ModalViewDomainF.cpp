/*
 * Edits one domain in a modal window, with type, dimensions, default and Not Null on the first
 * page and the check condition on a page of its own. LoadFromObject and ApplyToObject are mirror
 * images between the controls and a TIFDomain, with FType doing the type part of both.
 * DisableChangeEvents and EnableChangeEvents bracket phases in which setting a control must not
 * count as an edit. The two openers at the end configure a fresh form before running it and hand
 * the final name back to the caller.
 */
#include "subeditors/ModalViewDomainF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProject.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/PageHelp.h"
#include "sqleditor/EditFm.h"
#include "subeditors/DefaultValueFm.h"
#include "subeditors/DomainTypeFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

TMetaItemsCollection* DomainsOf(TIFDatabase* database)
{
    return database ? qobject_cast<TMetaItemsCollection*>(database->GetObjectCollection(ifobDomain))
                    : nullptr;
}

} // namespace

TfmModalDomainView::TfmModalDomainView(QWidget* parent) : TfmIBModalEditor(parent)
{
    setObjectName(QStringLiteral("fmModalDomainView"));
    setWindowTitle(Loc("sDomainCaption", "Domain"));
}

TfmModalDomainView::~TfmModalDomainView()
{
    // FType holds callbacks that capture this form, so it is detached while the form's members are
    // still intact. It is null when CreateEditorControls has not run.
    if (FType)
        FType->Detach();
}

void TfmModalDomainView::InitHelpContext()
{
    TfmIBModalEditor::InitHelpContext();
    HelpContext = 5390;
    SetPageHelpContexts({{tsObject, 5393}, {tsCheck, 5394}});
}

void TfmModalDomainView::CreateEditorControls()
{
    tsObject->SetCaption(Loc("sDataTypePage", "Data type"));
    auto* box = qobject_cast<QVBoxLayout*>(tsObject->layout());
    FType = new TDomainTypeEditor(this);
    QGroupBox* type = FType->CreateTypeGroup(tsObject);
    gbAdvanced = Named("gbAdvanced", new QGroupBox(Loc("sAdvancedGroup", " Advanced "), tsObject));
    auto* advanced = new QVBoxLayout(gbAdvanced);
    chNotNull =
        new TcxCheckBox(gbAdvanced, QStringLiteral("chNotNull"), Loc("sNotNullBox", "N&ot Null"));
    frmDomainDefault = Named("frmDomainDefault", CreateForm<TDefaultValueFrame>(gbAdvanced));
    advanced->addWidget(chNotNull);
    advanced->addWidget(frmDomainDefault);
    QGroupBox* array = FType->CreateArrayGroup(tsObject);
    // If the page has no vertical box layout, the groups are still created but not arranged.
    // Otherwise the array group takes the spare height through its stretch of 1.
    if (box) {
        box->addWidget(type);
        box->addWidget(gbAdvanced);
        box->addWidget(array, 1);
    }
    FType->SetDefaultFrame(frmDomainDefault);
    FType->IsExisting = [this] { return EditingExisting(); };
    FType->OnChanged = [this] { ObjectChanged(); };
    FType->OnDimensionRefused = [](const QString& text) { ShowSubEditorInformation(text); };

    // Between the data type (1000) and the description (2000).
    tsCheck = AddPage(QStringLiteral("tsCheck"), Loc("sCheckPage", "Check"), 1500);
    auto* checkBox = Unpadded(new QVBoxLayout(tsCheck));
    frmCheck = Named("frmCheck", CreateForm<TEditFrame>(tsCheck));
    checkBox->addWidget(frmCheck);
    // Has to come last: it registers help for tsCheck, which exists only once AddPage has run.
    InitHelpContext();
}

TMetaItemsCollection* TfmModalDomainView::GetCollection()
{
    // A collection set by the opener takes precedence over the database's own domains, so a caller
    // can edit a domain held elsewhere.
    return FCollection ? FCollection : DomainsOf(Database());
}

const TEditedKind* TfmModalDomainView::EditedKind() const
{
    // Static, so the returned pointer stays valid after the call.
    static const TEditedKind kind{ogDomains, ifobDomain, "sDomainCaption", "Domain"};
    return &kind;
}

uint32_t TfmModalDomainView::GetRefreshKinds() const
{
    // One bit per object kind: a kind numbered 3 would set the value 8. Domains and collations are
    // both requested, but only in standalone use.
    return IsStandalone() ? (1u << ifobDomain) | (1u << ifobCollation) : 0;
}

TMetaObject* TfmModalDomainView::NewScratchObject()
{
    return new TIFDomain;
}

void TfmModalDomainView::SetDatabase(TIFDatabase* database)
{
    TfmIBModalEditor::SetDatabase(database);
    // With a null database only the base is told; the type editor and the two frames keep what
    // they were given before.
    if (!database)
        return;
    FType->SetDatabase(Database(), GetSourceDatabase());
    frmCheck->SetDatabase(GetSourceDatabase());
    frmDomainDefault->SetDatabase(GetSourceDatabase());
}

void TfmModalDomainView::PrepareEditing()
{
    frmCheck->OnChange = [this](TBaseEditFrame*) { ObjectChanged(); };
    // A new domain has no stored type to load, so one is selected before the base prepares the
    // editor. An existing domain keeps the type that LoadFrom reads.
    if (!EditingExisting())
        FType->SelectFirstType();
    TfmIBModalEditor::PrepareEditing();
}

void TfmModalDomainView::DisableChangeEvents()
{
    TfmIBModalEditor::DisableChangeEvents();
    FType->BeginLoad();
    frmDomainDefault->OnChange = nullptr;
    frmCheck->BeginUpdate();
    // Removes each connection from the check box to this form, whichever signal it was made for.
    disconnect(chNotNull, nullptr, this, nullptr);
}

void TfmModalDomainView::EnableChangeEvents()
{
    // Disconnecting first makes a repeated call harmless: without it, two calls in a row would
    // connect twice and one click would run ObjectChanged twice. The steps then undo
    // DisableChangeEvents in reverse, with the base last.
    disconnect(chNotNull, nullptr, this, nullptr);
    connect(chNotNull, &QCheckBox::toggled, this, [this] { ObjectChanged(); });
    frmCheck->EndUpdate();
    frmDomainDefault->OnChange = [this](QObject*) { ObjectChanged(); };
    FType->EndLoad();
    TfmIBModalEditor::EnableChangeEvents();
}

void TfmModalDomainView::LoadFromObject(TMetaObject* item)
{
    auto* domain = qobject_cast<TIFDomain*>(item);
    if (!domain)
        return;
    FType->LoadFrom(domain);
    frmDomainDefault->LoadFrom(domain);
    chNotNull->setChecked(domain->GetNotNull());
    frmCheck->SetText(domain->GetCheckSource());
    // The text was just loaded and not typed, so the modified mark is cleared.
    frmCheck->SetModified(false);
    TIFDatabase* source = GetSourceDatabase();
    // The dimensions are counted after LoadFrom, so the test concerns the domain being loaded.
    // With at least one dimension on InterBase 8 or later the name can no longer be edited;
    // nothing in this method enables the field again.
    if (FType->tlArray->Count() > 0 && source && source->IsInterBase8OrLater())
        edName->setEnabled(false);
}

void TfmModalDomainView::AfterObjectLoaded()
{
    if (EditingExisting())
        FType->LockExisting();
}

bool TfmModalDomainView::ValidateName(QString& message, bool focus)
{
    if (!TfmIBModalEditor::ValidateName(message, focus))
        return false;
    // The first failure decides and the rest is not tested: with a bad size and a bad default,
    // only the size is reported. The default is checked only while its frame is enabled. The
    // message becomes the caption of the failing entry, and EntryValid receives the page and
    // control to go to.
    QWidget* failed = nullptr;
    if (FType->SizeInvalid()) {
        message = FType->laSize->text();
        failed = FType->edSize;
    } else if (frmDomainDefault->FrameEnabled() && !frmDomainDefault->CheckValue()) {
        message = Loc("sDefValue", "Default Value");
        failed = frmDomainDefault->ActiveEditor();
    }
    return EntryValid(failed != nullptr, focus, tsObject, failed);
}

void TfmModalDomainView::CheckName()
{
    TfmIBModalEditor::CheckName();
    FType->EndCellEditing();
}

void TfmModalDomainView::ApplyToObject(TMetaObject* item)
{
    auto* domain = qobject_cast<TIFDomain*>(item);
    if (!domain)
        return;
    FType->ApplyTo(domain);
    domain->SetNotNull(chNotNull->isChecked());
    frmDomainDefault->ApplyTo(domain);
    // Trimming turns a check made only of blanks or line breaks into an empty source.
    domain->SetCheckSource(frmCheck->GetText().trimmed());
}

void TfmModalDomainView::AfterApply(const QString& oldCaption)
{
    // Inside a project the lowest flag bit is added and the others are kept: 4 becomes 5, and 5
    // stays 5. This happens before the base continues, so the base already sees the flag.
    if (!IsStandalone() && qobject_cast<TIFProject*>(Database()))
        SetProjectFlags(GetProjectFlags() | 1u);
    TfmIBModalEditor::AfterApply(oldCaption);
}

void TfmModalDomainView::RefreshActivePage()
{
    if (pcPages->ActivePage() == tsCheck) {
        // The check page is reloaded only while nothing has been changed, because LoadObject would
        // overwrite the user's unsaved input.
        if (!IsModified())
            LoadObject();
        return;
    }
    TfmIBModalEditor::RefreshActivePage();
}

void TfmModalDomainView::NotifyExplorer()
{
    if (FUpdateExplorer)
        TfmIBModalEditor::NotifyExplorer();
}

// ---------------------------------------------------------------------------------------
// Openers

namespace {

bool IsHiddenSystemDomain(TMetaObject* domain, TIFDatabase* database)
{
    // Needs a non-null database, which the caller has tested. A null domain counts as not hidden,
    // so the caller tests for that separately.
    return domain && IsSystemObjectName(domain->GetName()) && !database->HasSystemObjectOption(0);
}

} // namespace

// False covers missing input, an unknown or hidden domain and a cancelled dialog alike. The name
// is both input and output, and it changes only when the dialog reports a change.
bool EditDomainModal(QString& name, TIFDatabase* database, TMetaItemsCollection* collection,
                     bool updateExplorer)
{
    if (!database || name.isEmpty())
        return false;
    TMetaItemsCollection* domains = collection ? collection : DomainsOf(database);
    if (!domains)
        return false;
    // The lookup below needs the names, so they are fetched once if a connection is open. A
    // collection passed in by the caller is used as it stands.
    if (!collection && !domains->IsNamesRefreshed() && database->GetConnected())
        RunServerWork([domains] { domains->RefreshNames(); });
    auto* domain = qobject_cast<TMetaObject*>(domains->FindByName(name.toUtf8(), -1));
    if (!domain || IsHiddenSystemDomain(domain, database))
        return false;
    std::unique_ptr<TfmModalDomainView> form(CreateForm<TfmModalDomainView>(GetMainForm()));
    // These settings come before EditObject, since the form consults them while it works:
    // GetCollection reads the collection, and GetRefreshKinds the standalone state.
    form->SetStandalone(!qobject_cast<TIFProject*>(database));
    form->SetUpdateExplorer(updateExplorer);
    form->SetCollection(collection);
    const bool changed = form->EditObject(name, database);
    if (changed)
        name = form->edName->text();
    return changed;
}

bool NewDomainModal(TIFDatabase* database, QString& name, bool updateExplorer)
{
    // Cleared at once, so a caller that gets false finds an empty name and not an old one.
    name.clear();
    if (!database)
        return false;
    std::unique_ptr<TfmModalDomainView> form(CreateForm<TfmModalDomainView>(GetMainForm()));
    form->SetStandalone(!qobject_cast<TIFProject*>(database));
    form->SetUpdateExplorer(updateExplorer);
    TIBAppSettings* settings = GetAppSettings();
    QString proposal =
        settings ? QString::fromUtf8(settings->GetObjectNameTemplate(ogDomains)) : QString();
    if (proposal.isEmpty())
        proposal = QStringLiteral("NEW_DOMAIN");
    if (database->IsCapitalizingNames())
        proposal = proposal.toUpper();
    if (TMetaItemsCollection* domains = DomainsOf(database)) {
        if (!domains->IsNamesRefreshed() && database->GetConnected())
            RunServerWork([domains] { domains->RefreshNames(); });
        // Made unique only after capitalising, so the name is compared in its final spelling. With
        // no template and capitals on, the start is NEW_DOMAIN, and it is adjusted if that is
        // taken.
        proposal = MakeUniqueItemName(domains, proposal);
    }
    if (!form->NewObject(proposal, database))
        return false;
    // Read back from the form, because the user may have replaced the proposal.
    name = form->ObjectCaption();
    return true;
}

} // namespace harlock
