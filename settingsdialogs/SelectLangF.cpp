/*
 * Shows the available languages, stores the chosen one in the settings and switches the global
 * language source to it. Row 0 stands for no localization, so list rows are one higher than
 * language indexes, and -1 is the index of the built-in texts; Fill and ChosenLanguage convert
 * between the two. SelectLanguage runs the dialog modally, while the registered creator hands it
 * out and applies the choice when it is accepted.
 */
#include "settingsdialogs/SelectLangF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "shell/BaseF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

TfmSelectLanguage::TfmSelectLanguage(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmSelectLanguage"));
    setWindowTitle(Loc("sSelectLanguage", "Select Language"));
    auto* outer = new QVBoxLayout(this);
    lbLangs = Named("lbLangs", new QListWidget(this));
    outer->addWidget(lbLangs, 1);
    frmOkCancel = Named("frmOkCancel", CreateForm<TOkCancelFrame>(this));
    outer->addWidget(frmOkCancel);
    connect(lbLangs, &QListWidget::itemDoubleClicked, this, [this] { done(QDialog::Accepted); });
    resize(300, 260);
}

void TfmSelectLanguage::InitHelpContext()
{
    // The base goes first so that the help context set below is the one that stays.
    TfmDialog::InitHelpContext();
    HelpContext = 11220;
}

void TfmSelectLanguage::Fill(TAppLocalization* localization)
{
    lbLangs->setUpdatesEnabled(false);
    lbLangs->clear();
    lbLangs->addItem(Loc("sDefault", "Default") + QStringLiteral(" - ") +
                     Loc("sNoLocalApplied", "no localization (English)"));
    // Without localization settings the list has just the default row.
    TAppLanguages* languages = localization ? localization->GetLanguages() : nullptr;
    const int count = languages ? languages->Count() : 0;
    for (int i = 0; i < count; ++i)
        lbLangs->addItem(QString::fromUtf8(languages->GetItem(i)->Name));
    const int active = localization ? localization->ActiveLanguage : -1;
    // Language 2 is on row 3, and -1 on row 0. An index outside the list, such as one saved when
    // there were more languages, also falls back to row 0.
    lbLangs->setCurrentRow(active >= -1 && active < count ? active + 1 : 0);
    lbLangs->setUpdatesEnabled(true);
}

int TfmSelectLanguage::ChosenLanguage() const
{
    // With no current row, -1 is raised to 0, which gives -1: no localization.
    return qMax(lbLangs->currentRow(), 0) - 1;
}

// Returns false, changing nothing, for missing settings or an index outside -1 to Count() - 1.
bool ApplyLanguageChoice(TAppLocalization* localization, int index)
{
    if (!localization)
        return false;
    TAppLanguages* languages = localization->GetLanguages();
    if (index < -1 || index >= languages->Count())
        return false;
    // Stored before the source is touched, so the choice is kept and the result is true even when
    // the language file cannot be read.
    localization->ActiveLanguage = index;
    if (TQCustomLanguageSource* source = GlobalLanguageSource()) {
        QStringList entries;
        for (int i = 0; i < languages->Count(); ++i)
            entries << QString::fromUtf8(languages->GetItem(i)->Name) + QLatin1Char('=') +
                           QString::fromUtf8(languages->GetItem(i)->FileName);
        // A language file that cannot be read leaves the built-in texts.
        try {
            // The list has to be current before the index is set, because the index counts within
            // it. Both steps are skipped when nothing differs, which spares a needless reload.
            if (source->Languages() != entries)
                source->SetLanguages(entries);
            if (source->ActiveLanguage() != index)
                source->SetActiveLanguage(index);
        } catch (const std::exception& error) {
            ErrorMessage(QString::fromUtf8(error.what()));
        }
    }
    return true;
}

bool SelectLanguage()
{
    TIBAppSettings* settings = GetAppSettings();
    if (!settings)
        return false;
    std::unique_ptr<TfmSelectLanguage> dialog(CreateForm<TfmSelectLanguage>());
    dialog->Fill(settings->GetLocalization());
    if (dialog->exec() != QDialog::Accepted)
        return false;
    return ApplyLanguageChoice(settings->GetLocalization(), dialog->ChosenLanguage());
}

void InstallSelectLanguageDialog()
{
    RegisterFormCreator(creators::kSelectLanguage, [](TOwnerRequest& request) -> QObject* {
        TIBAppSettings* settings = GetAppSettings();
        if (!settings)
            return nullptr;
        auto* dialog = CreateForm<TfmSelectLanguage>(qobject_cast<QWidget*>(request.Owner));
        dialog->Fill(settings->GetLocalization());
        // The creator returns before the user has answered, so the choice is applied from the
        // accepted signal. The settings are fetched again then instead of keeping a pointer that
        // may have gone stale.
        QObject::connect(dialog, &QDialog::accepted, dialog, [dialog] {
            if (TIBAppSettings* current = GetAppSettings())
                ApplyLanguageChoice(current->GetLocalization(), dialog->ChosenLanguage());
        });
        return dialog;
    });
}

void RemoveSelectLanguageDialog()
{
    UnregisterFormCreator(creators::kSelectLanguage);
}

} // namespace harlock
