#include "objeditors/BaseDBObjectF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseMainF.h"
#include "shell/dialogs/dnDialogs.h"
#include "dataview/editors/MemoEditFm.h"
#include "sqleditor/BaseDDLFm.h"

#include <QApplication>
#include <QCollator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

QString Loc(const char* id, const char* text)
{
    return LocalizeMessage(QString::fromLatin1(id), QString::fromUtf8(text));
}

int ToQuestionAnswer(int result)
{
    switch (result) {
    case mrYes:
        return QMessageBox::Yes;
    case mrNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Cancel;
    }
}

bool* SaveObjectSetting()
{
    TIBAppSettings* settings = GetAppSettings();
    TBaseConfirmations* confirmations = settings ? settings->GetConfirmations() : nullptr;
    return confirmations ? &confirmations->SaveObject : nullptr;
}

} // namespace

QString NormalizeDescriptionLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return result;
}

QString ProposedDescriptionFileName(const QString& objectName, const QString& word)
{
    return QString(objectName).replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1Char('_') +
           word.toLower();
}

QString ProposedDDLFileName(const QString& objectName, const QString& word)
{
    const QString name = QString(objectName).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString suffix = QLatin1Char('_') + word;
    if (name.size() + suffix.size() > 199)
        return name.left(198 - suffix.size()) + QLatin1Char(' ') + suffix;
    return name + suffix;
}

int OwnerInsertIndex(const QStringList& owners, const QString& owner, bool caseSensitive)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (int i = 0; i < owners.size(); ++i) {
        const int order = caseSensitive ? QString::compare(owners[i], owner, Qt::CaseSensitive)
                                        : collator.compare(owners[i], owner);
        if (order > 0)
            return i;
    }
    return int(owners.size());
}

TObjectEditorDialogs& ObjectEditorDialogs()
{
    static TObjectEditorDialogs dialogs = [] {
        TObjectEditorDialogs d;
        d.YesNoCancel = [](const QString& text) { return ToQuestionAnswer(ConfirmYesNoCancel(text)); };
        d.YesNo = [](const QString& text) { return ConfirmMessage(text); };
        d.YesNoCancelWithCheck = [](const QString& text, const QString& checkText, bool& checked) {
            return ToQuestionAnswer(ShowMessageDialogWithCheck(text, mtConfirmation, TMsgDlgButtons(11), 0,
                                                               checkText, checked));
        };
        d.Error = [](const QString& text) { ErrorMessage(text); };
        return d;
    }();
    return dialogs;
}

TObjectEditorExplorerHooks& ObjectEditorExplorerHooks()
{
    static TObjectEditorExplorerHooks hooks;
    return hooks;
}

// ---- the dependent-object window

TfmBaseDBDependObject::TfmBaseDBDependObject(QWidget* parent) : TfmBaseDBDepend(parent) {}

bool TfmBaseDBDependObject::ObjectExists(const QString& name)
{
    return !name.isEmpty();
}

void TfmBaseDBDependObject::SetDescriptionSaved(bool value)
{
    if (FDescriptionSaved == value)
        return;
    FDescriptionSaved = value;
    UpdateModifiedState();
}

void TfmBaseDBDependObject::SetDatabase(TMetaDatabase* database)
{
    if (!FNoSaveQuestion && GetDatabase() && database && !SameDatabase(GetDatabase(), database) &&
        !QuerySaveChanges(false))
        throw EQuietException(QStringLiteral("Database change cancelled"));
    TfmBaseDBDepend::SetDatabase(database);
}

bool TfmBaseDBDependObject::IsModified() const
{
    return TfmBaseDBDepend::IsModified() || !FDescriptionSaved;
}

QString TfmBaseDBDependObject::ObjectChangedQuestion() const
{
    return LocalizeFormat(QStringLiteral("sObjectChangedFmt"),
                          QStringLiteral("%s '%s' has been changed. Do you wish to save it right now?"),
                          {GetKindCaption(), GetObjectName()});
}

bool TfmBaseDBDependObject::QuerySaveChanges(bool reload)
{
    if (!IsExistingObject())
        return true;
    if (GetModifiedState()) {
        switch (ObjectEditorDialogs().YesNoCancel(ObjectChangedQuestion())) {
        case QMessageBox::Yes:
            Compile();
            return true;
        case QMessageBox::No:
            if (reload && ObjectExists(GetObjectName()))
                RefreshObject();
            return true;
        default:
            return false;
        }
    }
    if (reload && ObjectExists(GetObjectName()))
        RefreshObject();
    return true;
}

bool TfmBaseDBDependObject::LoadObject(const QString& name, TMetaDatabase* database)
{
    SetSaveState(true);
    FPendingName = name;
    SetDatabase(database);
    SetObjectName(name);
    if (GetObjectName().isEmpty())
        return false;
    SetModifiedState(false);
    SetDescriptionSaved(true);
    return true;
}

bool TfmBaseDBDependObject::OpenObject(const QString& name, TMetaDatabase* database)
{
    FLoadingObject = true;
    bool result = false;
    try {
        result = LoadObject(name, database);
    } catch (...) {
        FLoadingObject = false;
        throw;
    }
    FLoadingObject = false;
    return result;
}

void TfmBaseDBDependObject::NewObject(const QString&, TMetaDatabase* database)
{
    SetDatabase(database);
    SetSaveState(false);
    SetDescriptionSaved(true);
    TfmBaseDBDepend::SetObjectName(QString());
    InitFormStyle();
    SetModifiedState(false);
}

void TfmBaseDBDependObject::SetObjectName(const QString& name)
{
    if (name == GetObjectName())
        return;
    FPendingName = name;
    FSwitchingObject = true;
    const auto done = [this] {
        FPendingName.clear();
        FSwitchingObject = false;
    };
    if (ObjectExists(name)) {
        const bool hadName = !GetObjectName().isEmpty();
        if (hadName)
            SaveLayout();
        TfmBaseDBDepend::SetObjectName(name);
        if (hadName)
            RestoreLayout();
        SetModifiedState(false);
        done();
        RefreshObject();
        UpdateCaption();
        return;
    }
    done();
    // An existing object that vanished: the window goes.
    if (IsExistingObject() && name.isEmpty()) {
        FClosePosted = true;
        QApplication::beep();
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void TfmBaseDBDependObject::UpdateCaption()
{
    if (!GetDatabase() || (IsExistingObject() && GetObjectName().isEmpty())) {
        TfmBaseDBDepend::UpdateCaption();
        return;
    }
    QString caption;
    const QString kind = GetKindCaption();
    if (!kind.isEmpty())
        caption = IsExistingObject() ? kind + QStringLiteral(" - [%1]").arg(GetCaptionName())
                                     : Loc("sNew", "New") + QLatin1Char(' ') + kind;
    caption += QStringLiteral(" - [%1]").arg(QString::fromUtf8(GetDatabase()->GetAlias()));
    setWindowTitle(caption);
    TfmBaseDBDepend::UpdateCaption();
}

QString TfmBaseDBDependObject::GetWindowText() const
{
    if (IsExistingObject())
        return GetObjectName();
    return Loc("sNew", "New") + QLatin1Char(' ') + GetKindCaption();
}

void TfmBaseDBDependObject::ObjectChanged(const QString& objectName, const QString& subObjectName,
                                          int32_t objectKind, int32_t subObjectKind, QObject* sender,
                                          const QString& newName)
{
    TfmBaseDBDepend::ObjectChanged(objectName, subObjectName, objectKind, subObjectKind, sender,
                                   newName);
    if (sender == this || !ObjectExists(GetObjectName()))
        return;
    if (objectKind == GetObjectKind() && objectName == GetObjectName())
        DatabaseActivated();
}

bool TfmBaseDBDependObject::FormCloseQuery()
{
    if (FClosePosted)
        return true;
    bool* saveObject = SaveObjectSetting();
    if ((saveObject && !*saveObject) || !IsModified() || GetKindCaption().isEmpty() || !GetDatabase())
        return true;
    if (FDropClosing) {
        const QString text = LocalizeFormat(
            QStringLiteral("sCloseDropObject"),
            QStringLiteral("The object '%s' is being modified! Drop the object nevertheless?"),
            {GetObjectName()});
        if (ObjectEditorDialogs().YesNo(text))
            return true;
        FDropClosing = false;
        return false;
    }
    const QString text =
        IsExistingObject()
            ? GetKindCaption() + QStringLiteral(" [%1] - [%2] %3. %4")
                                     .arg(GetObjectName(), QString::fromUtf8(GetDatabase()->GetAlias()),
                                          Loc("sHasBeenChanged", "has been changed"),
                                          Loc("sSaveChanges", "Save changes?"))
            : Loc("sSaveChanges", "Save changes?");
    bool dontAsk = false;
    const int answer = ObjectEditorDialogs().YesNoCancelWithCheck(
        text, Loc("sDontAskAgain", "Don't ask again"), dontAsk);
    if (saveObject)
        *saveObject = !dontAsk;
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No)
        return true;
    bool canClose = true;
    if (GetModifiedState())
        canClose = Compile();
    if (canClose && !IsDescriptionSaved())
        canClose = SaveDescription(false);
    return canClose;
}

// ---- the object editor window

TfmBaseDBObject::TfmBaseDBObject(QWidget* parent) : TfmBaseDBDependObject(parent)
{
    auto* layout = new QVBoxLayout(ClientPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    Pages = new QTabWidget(ClientPanel());
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages);

    tsObject = new QWidget;
    tsObject->setObjectName(QStringLiteral("tsObject"));
    auto* objectLayout = new QVBoxLayout(tsObject);
    auto* name = new QWidget(tsObject);
    name->setObjectName(QStringLiteral("paName"));
    auto* nameLayout = new QHBoxLayout(name);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Loc("sNameLabel", "&Name"), name);
    label->setObjectName(QStringLiteral("laName"));
    edName = new QLineEdit(name);
    edName->setObjectName(QStringLiteral("edName"));
    label->setBuddy(edName);
    nameLayout->addWidget(label);
    nameLayout->addWidget(edName, 1);
    objectLayout->addWidget(name);
    objectLayout->addStretch(1);

    tsDependencies = new QWidget;
    tsDependencies->setObjectName(QStringLiteral("tsDependencies"));
    tsDescription = new QWidget;
    tsDescription->setObjectName(QStringLiteral("tsDescription"));
    mmDesc = new TMemoEditFrame(tsDescription);
    mmDesc->setObjectName(QStringLiteral("mmDesc"));
    auto* descLayout = new QVBoxLayout(tsDescription);
    descLayout->setContentsMargins(0, 0, 0, 0);
    descLayout->addWidget(mmDesc);
    tsDDL = new QWidget;
    tsDDL->setObjectName(QStringLiteral("tsDDL"));
    auto* ddlLayout = new QVBoxLayout(tsDDL);
    ddlLayout->setContentsMargins(0, 0, 0, 0);

    Pages->addTab(tsObject, Loc("sObjectTab", "&Object"));
    Pages->addTab(tsDependencies, Loc("sDependenciesTab", "De&pendencies"));
    Pages->addTab(tsDescription, Loc("sDescriptionTab", "&Description"));
    Pages->addTab(tsDDL, Loc("sDDLTab", "DD&L"));
    // The dependencies frame comes with its creator; until then the tab stays hidden.
    Pages->setTabVisible(1, SupportsDependencies());
    Pages->setCurrentIndex(0);
    connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });
    mmDesc->OnChange = [this](TMemoEditFrame*) {
        if (!FLoadingDescription)
            SetDescriptionSaved(false);
    };
}

QString TfmBaseDBObject::DescriptionText() const
{
    return mmDesc->GetText();
}

void TfmBaseDBObject::SetDescriptionText(const QString& text)
{
    mmDesc->SetText(text);
}

bool TfmBaseDBObject::IsObjectTabActive() const
{
    return Pages->currentWidget() == tsObject;
}

bool TfmBaseDBObject::SupportsDependencies() const
{
    return HasCreator(creators::kCreateDependencyFrame);
}

void TfmBaseDBObject::PagesChange()
{
    DatabaseActivated();
}

void TfmBaseDBObject::SetModifiedState(bool modified)
{
    if (FSuppressModified)
        return;
    TfmBaseDBDependObject::SetModifiedState(modified);
}

void TfmBaseDBObject::RefreshObjectTab()
{
    if (GetModifiedState())
        return;
    FSuppressModified = true;
    try {
        LoadObjectState();
    } catch (...) {
        FSuppressModified = false;
        throw;
    }
    FSuppressModified = false;
}

void TfmBaseDBObject::RefreshDescription()
{
    if (!IsExistingObject() || !IsDescriptionSaved())
        return;
    FLoadingDescription = true;
    mmDesc->BeginUpdate();
    try {
        mmDesc->SetText(NormalizeDescriptionLineBreaks(GetStoredDescription()));
    } catch (const std::exception&) {
    }
    mmDesc->SetModified(false);
    mmDesc->EndUpdate();
    FLoadingDescription = false;
}

void TfmBaseDBObject::RefreshDDL()
{
    if (!FDDLFrame) {
        FDDLFrame = new TBaseDDLFrame(tsDDL);
        FDDLFrame->setObjectName(QStringLiteral("frDDL"));
        tsDDL->layout()->addWidget(FDDLFrame);
    }
    FDDLFrame->SetDatabase(GetDatabase());
    FDDLFrame->SetText(GetDDLText());
}

void TfmBaseDBObject::DatabaseActivated()
{
    if (!GetDatabase())
        return;
    QWidget* page = Pages->currentWidget();
    if (page == tsObject)
        RefreshObjectTab();
    else if (page == tsDescription) {
        if (IsDescriptionSaved()) {
            RefreshDescription();
            SetDescriptionSaved(true);
        }
    } else if (page == tsDDL)
        RefreshDDL();
}

bool TfmBaseDBObject::ObjectExists(const QString& name)
{
    if (!TfmBaseDBDependObject::ObjectExists(name))
        return false;
    if (!IsExistingObject() || FindObjectInDatabase(name))
        return true;
    ObjectEditorDialogs().Error(LocalizeFormat(
        QStringLiteral("sEditingObjectNotFoundFmt"),
        QStringLiteral("%s '%s' not found in current database.\r\nProbably it has been deleted or "
                       "renamed from outside."),
        {GetKindCaption(), name}));
    return false;
}

bool TfmBaseDBObject::SaveDescription(bool silent)
{
    if (!IsExistingObject()) {
        ObjectEditorDialogs().Error(
            Loc("sNeedSaveObject", "You have to save the editing object at first."));
        return false;
    }
    if (!ApplyDescription(DescriptionText()))
        return false;
    SetDescriptionSaved(true);
    if (!silent && ObjectEditorExplorerHooks().NotifyObjectChanged)
        ObjectEditorExplorerHooks().NotifyObjectChanged(GetObjectName(), GetObjectKind(), QString(),
                                                        nullptr, this);
    return true;
}

bool TfmBaseDBObject::QuerySaveChanges(bool reload)
{
    if (!IsExistingObject())
        return true;
    if (GetModifiedState()) {
        const int answer = ObjectEditorDialogs().YesNoCancel(ObjectChangedQuestion());
        if (answer == QMessageBox::Yes) {
            Compile();
            return true;
        }
        if (answer != QMessageBox::No)
            return false;
        if (!ObjectExists(GetObjectName()))
            return true;
        if (IsObjectTabActive()) {
            if (!ObjectEditorDialogs().YesNo(Loc("sDiscardChangesS", "Discard changes?")))
                return false;
            SetModifiedState(false);
        } else if (Pages->currentWidget() == tsDescription && !IsDescriptionSaved()) {
            if (!ObjectEditorDialogs().YesNo(Loc("sDiscardDescChanges",
                                                 "The description has been changed. Discard changes?")))
                return false;
            SetDescriptionSaved(true);
        }
        if (reload)
            RefreshObject();
        return true;
    }
    if (Pages->currentWidget() == tsDescription && !IsDescriptionSaved()) {
        if (!ObjectEditorDialogs().YesNo(
                Loc("sDiscardDescChanges", "The description has been changed. Discard changes?")))
            return false;
        SetDescriptionSaved(true);
    }
    if (reload && ObjectExists(GetObjectName()))
        RefreshObject();
    return true;
}

void TfmBaseDBObject::NewObject(const QString& name, TMetaDatabase* database)
{
    edName->setText(name);
    TfmBaseDBDependObject::NewObject(name, database);
}

void TfmBaseDBObject::AfterObjectSaved(const QString& oldName)
{
    SetSaveState(true);
    SetDescriptionSaved(true);
    if (GetModifiedState())
        SetModifiedState(false);
    UpdateCaption();
    if (ObjectEditorExplorerHooks().NotifyObjectChanged)
        ObjectEditorExplorerHooks().NotifyObjectChanged(GetObjectName(), GetObjectKind(), oldName,
                                                        GetDatabase(), this);
}

void TfmBaseDBObject::AfterCompile(const QString& oldName, bool tellExplorer)
{
    const TObjectEditorExplorerHooks& explorer = ObjectEditorExplorerHooks();
    const bool renamed = IsExistingObject() && !oldName.isEmpty() && oldName != GetObjectName();
    if (tellExplorer) {
        if (renamed) {
            if (explorer.RemoveObjectNode)
                explorer.RemoveObjectNode(oldName, GetObjectKind(), GetDatabase());
            if (explorer.AddObjectNode)
                explorer.AddObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
        } else if (IsExistingObject()) {
            if (explorer.RefreshObjectNode)
                explorer.RefreshObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
        } else if (explorer.AddObjectNode) {
            explorer.AddObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
        }
    }
    AfterObjectSaved(renamed ? oldName : QString());
}

QString TfmBaseDBObject::DescriptionFileName() const
{
    return ProposedDescriptionFileName(GetObjectName(), Loc("sDescription", "Description"));
}

QString TfmBaseDBObject::DDLFileName() const
{
    return ProposedDDLFileName(GetObjectName(), Loc("sDDL", "DDL"));
}

bool TfmBaseDBObject::SaveDescriptionToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = NormalizeDescriptionLineBreaks(DescriptionText()).toUtf8();
    return file.write(bytes) == bytes.size();
}

bool TfmBaseDBObject::SaveDDLToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = GetDDLText().toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace harlock
