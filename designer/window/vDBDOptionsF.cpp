#include "designer/window/vDBDOptionsF.h"

#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDModelOptions.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/DelphiFormat.h"
#include "settings/IBOptions.h"
#include "settings/ToolGroupOptions.h"
#include "settingsdialogs/VDBDOptionsFm.h"
#include "shell/TolvBaseF.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

constexpr int kClientWidth = 497;
constexpr int kClientHeight = 443;
constexpr int kBottomPanelHeight = 41;
constexpr int kHelpContext = 912904;

// The application's designer defaults; nullptr without settings.
TBaseVDDOptions* DesignerDefaults()
{
    TIBAppSettings* settings = GetAppSettings();
    return settings ? settings->GetVDD() : nullptr;
}

} // namespace

std::function<int(TfmVDBDVisualOptions* dialog)> PageOptionsRunner;

std::function<bool(const QString& text)>& TfmVDBDVisualOptions::ConfirmHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

TfmVDBDVisualOptions::TfmVDBDVisualOptions(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmVDBDVisualOptions"));
    HelpContext = kHelpContext;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("paClient"));
    auto* clientBox = new QVBoxLayout(client);
    clientBox->setContentsMargins(8, 8, 8, 4);
    frmOptions = new TVDBDOptionsFrame(client);
    frmOptions->setObjectName(QStringLiteral("frmOptions"));
    // The frame's looks are those of objects added from now on.
    for (QGroupBox* group : frmOptions->findChildren<QGroupBox*>())
        if (group->title() == Loc("sStyleColor", " Style && Color "))
            group->setTitle(Loc("sStyleColorNewObjects", " Style && color (For newly added objects only!) "));
    clientBox->addWidget(frmOptions, 1);
    chApplyToObjects = new QCheckBox(Loc("sApplyToAllObjectsOnPage", "Apply to all existent objects on the page"), client);
    chApplyToObjects->setObjectName(QStringLiteral("chApplyToObjects"));
    clientBox->addWidget(chApplyToObjects);
    outer->addWidget(client, 1);
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("paBottom"));
    bottom->setFixedHeight(kBottomPanelHeight);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(8, 6, 8, 8);
    buResetToDefaults = new QPushButton(Loc("sResetToDefaults", "Reset to Defaults"), bottom);
    buResetToDefaults->setObjectName(QStringLiteral("buResetToDefaults"));
    buOK = new QPushButton(Loc("sOK", "OK"), bottom);
    buOK->setObjectName(QStringLiteral("buOK"));
    buOK->setDefault(true);
    buCancel = new QPushButton(Loc("sCancel", "Cancel"), bottom);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    buttons->addWidget(buResetToDefaults);
    buttons->addStretch(1);
    buttons->addWidget(buOK);
    buttons->addWidget(buCancel);
    outer->addWidget(bottom);
    connect(buResetToDefaults, &QPushButton::clicked, this, [this] { ResetToDefaults(); });
    connect(buOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(buCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The attribute information switch is not a page's: the dialog gets shorter by its row.
    int shorter = frmOptions->HideAttrInfoOption();
    // Opening the last diagram is the application's choice, not a page's.
    shorter -= frmOptions->chOpenLastFile->sizeHint().height();
    frmOptions->chOpenLastFile->hide();
    resize(kClientWidth, kClientHeight + shorter);
}

TfmVDBDVisualOptions::~TfmVDBDVisualOptions() = default;

QString TfmVDBDVisualOptions::GetStorageSection(int) const { return QStringLiteral("VDBDOptions"); }

void TfmVDBDVisualOptions::SetModel(TvDBDModel* model)
{
    if (model == FModel)
        return;
    FModel = model;
    TvDBDCustomModelPage* page = model ? model->CurrentPage() : nullptr;
    FPageOptions = page ? qobject_cast<TvDBDModelOptions*>(page->Options()) : nullptr;
    QString name = page ? page->Name() : QString();
    name.remove(QLatin1Char('&'));
    setWindowTitle(FormatString(Loc("sOptionsForPageFmt", "Diagram Options for Page '%s'"), {name}));
    LoadFrame();
}

void TfmVDBDVisualOptions::LoadFrame()
{
    FWorking = std::make_unique<TBaseVDDOptions>();
    if (TBaseVDDOptions* defaults = DesignerDefaults())
        FWorking->Assign(defaults);
    // What the page carries overrides the defaults.
    if (FPageOptions)
        FWorking->Assign(FPageOptions);
    frmOptions->LoadOptions(FWorking.get());
}

void TfmVDBDVisualOptions::ResetToDefaults()
{
    const QString text = Loc("sResetVDBDPageOptions", "Page options will be set to default values as in Environment "
                                                      "Options | Visual Database Designer. Continue?");
    const bool ok = ConfirmHook() ? ConfirmHook()(text)
                                  : QMessageBox::question(this, windowTitle(), text,
                                                          QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    if (!ok)
        return;
    FWorking = std::make_unique<TBaseVDDOptions>();
    if (TBaseVDDOptions* defaults = DesignerDefaults())
        FWorking->Assign(defaults);
    frmOptions->LoadOptions(FWorking.get());
}

void TfmVDBDVisualOptions::done(int result)
{
    if (result == QDialog::Accepted && FPageOptions && FWorking) {
        frmOptions->SaveOptions(FWorking.get());
        FPageOptions->Assign(FWorking.get());
        if (auto* page = qobject_cast<TvDBDModelPage*>(FModel ? FModel->CurrentPage() : nullptr))
            page->ReapplyStyles(chApplyToObjects->isChecked(), false);
    }
    TfmDialog::done(result);
}

bool ShowPageOptions(TvDBDModel* model)
{
    if (!model || !model->CurrentPage())
        return false;
    std::unique_ptr<TfmVDBDVisualOptions> dialog(CreateForm<TfmVDBDVisualOptions>(GetMainForm()));
    dialog->SetModel(model);
    const int result = PageOptionsRunner ? PageOptionsRunner(dialog.get()) : dialog->exec();
    return result == QDialog::Accepted;
}

} // namespace harlock
