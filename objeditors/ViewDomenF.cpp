/*
 * Puts together the domain window and moves a domain between its controls and a TIFDomain. The
 * type and array controls come from a helper editor, the default value from a frame and the CHECK
 * text from an embedded SQL editor; loading and applying pass the same domain through these parts
 * in turn. Edits in the parts arrive at ControlChanged through callbacks that BeginLoad takes off
 * and EndLoad puts back, so that filling the controls does not look like an edit. The navigation
 * bar's object group is refilled from two prepared item lists as the Object and Check tabs change
 * places. The functions at the end open such windows and register the openers.
 */
#include "objeditors/ViewDomenF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProject.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/SmallObjectEditors.h"
#include "servers/BaseServer.h"
#include "servers/DBToolWindows.h"
#include "shell/PageHelp.h"
#include "shell/dialogs/BaseCompileF.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "subeditors/DefaultValueFm.h"
#include "subeditors/DomainTypeFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

TfmDomainView::TfmDomainView(QWidget* parent) : TfmDBObject(parent)
{
    setObjectName(QStringLiteral("fmDomainView"));
    setWindowTitle(Loc("sDomainCaption", "Domain"));
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sDomainTab", "Do&main"));
    edName->setMaxLength(63);
    auto* layout = qobject_cast<QVBoxLayout*>(tsObject->layout());

    FType = new TDomainTypeEditor(this);
    FType->WindowRules = true;
    QGroupBox* type = FType->CreateTypeGroup(tsObject);
    gbAdvanced = Named("gbAdvanced", new QGroupBox(Loc("sAdvancedGroup", " Advanced "), tsObject));
    auto* advanced = new QVBoxLayout(gbAdvanced);
    chNotNull =
        new TcxCheckBox(gbAdvanced, QStringLiteral("chNotNull"), Loc("sNotNullBox", "N&ot Null"));
    chUseDefault = new TcxCheckBox(gbAdvanced, QStringLiteral("chUseDefault"),
                                   Loc("sUseDefaultValue", "Use default value"));
    // Checked before EndLoad connects the handlers, so this start value does not run
    // chUseDefaultPropertiesChange.
    chUseDefault->setChecked(true);
    frmDomainDefault = Named("frmDomainDefault", CreateForm<TDefaultValueFrame>(gbAdvanced));
    frmDomainDefault->gbDefault->setTitle(QString());
    advanced->addWidget(chNotNull);
    advanced->addWidget(chUseDefault);
    advanced->addWidget(frmDomainDefault);
    QGroupBox* array = FType->CreateArrayGroup(tsObject);
    // Index 0 stays with what the base class laid out first. The array group alone has a stretch
    // factor and so takes the spare height.
    layout->insertWidget(1, type);
    layout->insertWidget(2, gbAdvanced);
    layout->insertWidget(3, array, 1);

    FType->SetDefaultFrame(frmDomainDefault);
    // Asked at the moment of use instead of being stored, because a new domain turns into an
    // existing one while the window stays open.
    FType->IsExisting = [this] { return IsExistingObject(); };
    FType->OnChanged = [this] { ControlChanged(); };
    FType->OnDimensionRefused = [](const QString& text) { ShowSubEditorWarning(text); };

    tsCheck = new QWidget;
    tsCheck->setObjectName(QStringLiteral("tsCheck"));
    auto* checkBox = Unpadded(new QVBoxLayout(tsCheck));
    frmCheck = Named("frmCheck", CreateForm<TEditFrame>(tsCheck));
    checkBox->addWidget(frmCheck);
    Pages->insertTab(Pages->indexOf(tsObject) + 1, tsCheck, Loc("sCheckTab", "Chec&k"));
    BuildArrayCommands(array);
    // Has to come last: it sets callbacks on frmCheck, frmDomainDefault and FType, which must
    // exist by then, and it makes the first connections of the two check boxes.
    EndLoad();
}

// Gives every dimension action two controls, a navigation bar item and a tool button, and stores
// both in lists. UpdateNavBarGroup later shows or hides them from these lists, so a control left
// out of its list would not follow the tabs.
void TfmDomainView::BuildArrayCommands(QGroupBox* array)
{
    auto* tools = Named("paDimensionTools", new QWidget(array));
    auto* toolsLayout = Unpadded(new QHBoxLayout(tools));
    for (QAction* action : {FType->aAddDimension, FType->aInsDimension, FType->aDelDimension,
                            FType->aUpDimension, FType->aDownDimension}) {
        // Drops the first letter of the action's name to form the control names: an action named
        // aAddDimension would give nbiAddDimension and buAddDimension.
        const QString name = action->objectName().mid(1);
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + name, action->text());
        item->SetAction(action);
        FDimensionItems.append(item);
        auto* button = new QToolButton(tools);
        button->setObjectName(QStringLiteral("bu") + name);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolsLayout->addWidget(button);
        FDimensionButtons.append(button);
    }
    toolsLayout->addStretch(1);
    if (auto* box = qobject_cast<QBoxLayout*>(array->layout()))
        box->insertWidget(0, tools);

    const struct {
        const char* Name;
        const char* Caption;
        const char* Action;
    } checkCommands[] = {{"nbiSaveCheckToFile", "Save to file", "sqlSaveToFile"},
                         {"nbiLoadCheckFromFile", "Load from file", "sqlLoadFromFile"}};
    for (const auto& command : checkCommands) {
        TNavBarItem* item = NavBar()->AddItem(QString::fromLatin1(command.Name),
                                              Loc(command.Name, command.Caption));
        // Copied into a string that the click handler captures by value, since checkCommands is
        // gone once this method returns. The action is looked up at the click, and a click without
        // a match does nothing.
        const QString actionName = QString::fromLatin1(command.Action);
        item->OnClick = [this, actionName](TNavBarItem*) {
            if (TAction* action = frmCheck->FindFrameAction(actionName))
                action->trigger();
        };
        FCheckItems.append(item);
    }
    // The group's links belong to the tab in front, so a change in the dimension actions refreshes
    // the bar only while that is the Object tab.
    FType->OnActionsUpdated = [this] {
        if (Pages->currentWidget() == tsObject)
            UpdateNavBarGroup();
    };
}

QString TfmDomainView::GetTabCaption(QWidget* tab) const
{
    if (tab == tsCheck)
        return Loc("sRefresh", "Refresh") + QLatin1Char(' ') + GetKindCaption();
    return TfmDBObject::GetTabCaption(tab);
}

// The Object and Check tabs fill the group from their own lists without the base class; on other
// tabs the base fills it. The tool buttons are switched before that choice, so they are hidden on
// other tabs too.
void TfmDomainView::UpdateNavBarGroup()
{
    const bool objectTab = Pages->currentWidget() == tsObject;
    const bool checkTab = Pages->currentWidget() == tsCheck;
    for (QToolButton* button : FDimensionButtons)
        button->setVisible(objectTab);
    if (!objectTab && !checkTab) {
        TfmDBObject::UpdateNavBarGroup();
        return;
    }
    // Works on a copy of the links, because RemoveLink changes the group while the loop runs.
    // Without the removal, the Array and Check items would pile up at each change of tab.
    const auto links = ngObject->Links();
    for (TNavBarItem* item : links)
        ngObject->RemoveLink(item);
    ngObject->SetCaption(objectTab ? Loc("sArray", "Array") : Loc("sCheck", "Check"));
    for (TNavBarItem* item : objectTab ? FDimensionItems : FCheckItems)
        ngObject->AddLink(item);
    UpdateNavBarGroupItems(ngObject, false);
}

TfmDomainView::~TfmDomainView()
{
    // Done here because the child widgets still exist at this point; the base destructors delete
    // them afterwards.
    if (FType)
        FType->Detach();
}

const TEditedKind* TfmDomainView::EditedKind() const
{
    static const TEditedKind kind{ogDomains, ifobDomain, "sDomainCaption",
                                  "Domain",  nkDomain,   "domains"};
    return &kind;
}

uint32_t TfmDomainView::GetRelatedObjectTypes() const
{
    // One bit stands for one object kind, so ifobCollation has to be below 32.
    return TfmDBObject::GetRelatedObjectTypes() | (1u << ifobCollation);
}

void TfmDomainView::SetDatabase(TMetaDatabase* database)
{
    // A null database, or the one already set, leaves the controls as they are.
    if (!database || database == GetDatabase())
        return;
    // The base goes first: Project() and GetTargetDatabase() are read right after it. The type
    // editor works on the project if there is one and otherwise on the target, which it also gets
    // separately.
    TfmDBObject::SetDatabase(database);
    LockChangeHandlers();
    FType->SetDatabase(Project() ? static_cast<TIFDatabase*>(Project()) : GetTargetDatabase(),
                       GetTargetDatabase());
    frmCheck->SetDatabase(GetTargetDatabase());
    frmDomainDefault->SetDatabase(GetTargetDatabase());
    UnlockChangeHandlers();
}

void TfmDomainView::NewObject(const QString& name, TMetaDatabase* database)
{
    TfmDBObject::NewObject(name, database);
    // Choosing the first type sets off the type editor's change callback, so it happens under the
    // lock and does not count as the user's edit.
    LockChangeHandlers();
    FType->SelectFirstType();
    FType->UpdateArrayActions();
    UnlockChangeHandlers();
}

void TfmDomainView::InitHelpContext()
{
    TfmDBObject::InitHelpContext();
    HelpContext = 5391;
    SetPageHelpContexts({{tsObject, 5393}, {tsCheck, 5394}});
}

void TfmDomainView::ShowSQLHelp()
{
    ShowSqlHelpTopic(3);
}

bool TfmDomainView::IsObjectTabActive() const
{
    return TfmDBObject::IsObjectTabActive() || Pages->currentWidget() == tsCheck;
}

// Sets the frame's state before ControlChanged, so that whoever reacts to the change finds the
// frame already matching the box. The editors are rebuilt only on switching on.
void TfmDomainView::chUseDefaultPropertiesChange()
{
    frmDomainDefault->SetFrameEnabled(chUseDefault->isChecked());
    if (chUseDefault->isChecked())
        frmDomainDefault->RebuildEditors();
    ControlChanged();
}

// Stops at the first failure, in the order base checks, size, default value: with both a bad size
// and a bad default the size is reported. With focus false only the caption is set and the window
// stays as it was.
bool TfmDomainView::ValidateInput(QString& fieldCaption, bool focus)
{
    if (!TfmDBObject::ValidateInput(fieldCaption, focus))
        return false;
    QWidget* failed = nullptr;
    if (FType->SizeInvalid()) {
        fieldCaption = FType->laSize->text();
        failed = FType->edSize;
    } else if (chUseDefault->isChecked() && frmDomainDefault->FrameEnabled() &&
               !frmDomainDefault->CheckValue()) {
        fieldCaption = Loc("sDefValue", "Default Value");
        failed = frmDomainDefault->ActiveEditor();
    }
    if (!failed)
        return true;
    if (focus) {
        Pages->setCurrentWidget(tsObject);
        // A disabled control cannot take the keyboard focus; then just the tab is changed.
        if (failed->isEnabled())
            failed->setFocus();
    }
    return false;
}

bool TfmDomainView::Compile()
{
    // Ends an open cell first, so that a dimension still being typed is part of what the base
    // compiles.
    FType->EndCellEditing();
    return TfmDBObject::Compile();
}

void TfmDomainView::ApplyToMetaItem(TMetaObject* object)
{
    auto* domain = qobject_cast<TIFDomain*>(object);
    if (!domain)
        return;
    FType->ApplyTo(domain);
    domain->SetNotNull(chNotNull->isChecked());
    // An unchecked box writes an empty default, and LoadFromObject reads an empty default as an
    // unchecked box, so the state survives saving and loading.
    if (chUseDefault->isChecked())
        frmDomainDefault->ApplyTo(domain);
    else
        domain->SetDefaultValue(QString());
    // Trimming turns a text of blanks and line ends into an empty condition.
    domain->SetCheckSource(frmCheck->GetText().trimmed());
}

void TfmDomainView::LoadFromObject(TMetaObject* object)
{
    if (auto* domain = qobject_cast<TIFDomain*>(object)) {
        FType->LoadFrom(domain);
        frmDomainDefault->LoadFrom(domain);
        chUseDefault->setChecked(!domain->GetDefaultValue().isEmpty());
        // Both conditions must hold: a frame that is disabled after LoadFrom stays disabled even
        // when the domain has a default value.
        frmDomainDefault->SetFrameEnabled(chUseDefault->isChecked() &&
                                          frmDomainDefault->FrameEnabled());
        chNotNull->setChecked(domain->GetNotNull());
        frmCheck->SetText(domain->GetCheckSource());
        // The text came from the model, so it must not stand as an edit.
        frmCheck->SetModified(false);
        TIFDatabase* target = GetTargetDatabase();
        if (FType->tlArray->Count() > 0 && target && target->IsInterBase8OrLater())
            edName->setEnabled(false);
        // Comes after LoadFrom, so that the controls are filled before they are locked.
        if (IsExistingObject())
            FType->LockExisting();
    }
    // Runs for an object of another type too; only the domain part above is skipped.
    TfmDBObject::LoadFromObject(object);
}

// The disconnect names no signal, so it drops all connections from the two boxes to this window,
// not just those made in EndLoad.
void TfmDomainView::BeginLoad()
{
    FType->BeginLoad();
    frmDomainDefault->OnChange = nullptr;
    frmCheck->OnChange = nullptr;
    for (QObject* box : {static_cast<QObject*>(chNotNull), static_cast<QObject*>(chUseDefault)})
        disconnect(box, nullptr, this, nullptr);
}

void TfmDomainView::EndLoad()
{
    // Disconnecting first lets EndLoad run without a BeginLoad before it, as the constructor does,
    // and run twice without a toggle being handled twice.
    for (QObject* box : {static_cast<QObject*>(chNotNull), static_cast<QObject*>(chUseDefault)})
        disconnect(box, nullptr, this, nullptr);
    connect(chNotNull, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    connect(chUseDefault, &QCheckBox::toggled, this, [this] { chUseDefaultPropertiesChange(); });
    frmCheck->OnChange = [this](TBaseEditFrame*) { ControlChanged(); };
    frmDomainDefault->OnChange = [this](QObject*) { ControlChanged(); };
    FType->EndLoad();
}

QStringList TfmDomainView::GetValueLines() const
{
    // An empty text gives one empty line, not an empty list. SetValueLines joins with the same
    // character, so the lines survive a round trip.
    return frmCheck->GetText().split(QLatin1Char('\n'));
}

void TfmDomainView::SetValueLines(const QStringList& lines)
{
    frmCheck->SetText(lines.join(QLatin1Char('\n')));
}

// ---- openers

TfmDBObject* EditDomain(const QString& name, TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    // A system domain opens only where the database shows system domains.
    if (!db || (IsSystemObjectName(name) && !db->HasSystemObjectOption(0)))
        return nullptr;
    return EditObjectWindow(
        TfmDomainView::staticMetaObject,
        [] { return static_cast<TfmDBObject*>(CreateForm<TfmDomainView>()); }, ogDomains,
        ifobDomain, name, database);
}

TfmDBObject* NewDomain(TMetaDatabase* database)
{
    return NewObjectWindow([] { return static_cast<TfmDBObject*>(CreateForm<TfmDomainView>()); },
                           ogDomains, ifobDomain, "NEW_DOMAIN", database);
}

void InstallDomainEditors()
{
    InstallObjectOpeners(creators::kEditDomain, creators::kNewDomain, ogDomains, EditDomain,
                         NewDomain);
}

void RemoveDomainEditors()
{
    // The keys must be the same two that InstallDomainEditors registers.
    RemoveObjectOpeners(creators::kEditDomain, creators::kNewDomain);
}

} // namespace harlock
