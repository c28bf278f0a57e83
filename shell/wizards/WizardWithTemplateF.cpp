/*
 * Adds a Templates button with a load, save and reopen menu to the left button panel of a wizard.
 * A confirmed dialog leads to LoadTemplateFile or SaveTemplateFile, which call the virtual
 * LoadTemplate or SaveTemplate and then put the file at the head of the recent list.
 * RecentTemplates holds that list, stored under GetTemplatesKey; with an empty key it is neither
 * loaded nor stored. Opening the menu reloads the list, and opening its sub-menu builds the
 * entries from it.
 */
#include "shell/wizards/WizardWithTemplateF.h"

#include "foundation/util/TolvCommonFunx.h"
#include "widgets/core/Controls.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace harlock {

namespace {
constexpr int kMaxRecentTemplates = 14;
}

TfmWizardWithTemplate::TfmWizardWithTemplate(QWidget* parent) : TfmWizard(parent)
{
    setObjectName(QStringLiteral("fmWizardWithTemplate"));
    setWindowTitle(QStringLiteral("Wizard"));
    setSizeGripEnabled(true);
    bTemplates = Named("bTemplates", new QToolButton(paButtonsLeft));
    bTemplates->setText(QStringLiteral("&Templates"));
    bTemplates->setPopupMode(QToolButton::MenuButtonPopup);
    bTemplates->setMinimumHeight(25);
    paButtonsLeft->layout()->addWidget(bTemplates);

    pmTemplates = Named("pmTemplates", new QMenu(this));
    aLoadTemplate = pmTemplates->addAction(QIcon::fromTheme(QStringLiteral("document-open")),
                                           QStringLiteral("&Load Template"));
    aLoadTemplate->setObjectName(QStringLiteral("aLoadTemplate"));
    aSaveTemplate = pmTemplates->addAction(QIcon::fromTheme(QStringLiteral("document-save")),
                                           QStringLiteral("&Save Template"));
    aSaveTemplate->setObjectName(QStringLiteral("aSaveTemplate"));
    pmTemplates->addSeparator();
    pmTemplateList = Named("pmTemplateList", new QMenu(QStringLiteral("Reopen Template"), this));
    aReopenTemplate = pmTemplates->addMenu(pmTemplateList);
    aReopenTemplate->setObjectName(QStringLiteral("aReopenTemplate"));
    bTemplates->setMenu(pmTemplates);
    // In MenuButtonPopup mode the arrow alone opens the menu, so a click on the button's face is
    // wired to open it too.
    connect(bTemplates, &QToolButton::clicked, bTemplates, &QToolButton::showMenu);
    connect(pmTemplates, &QMenu::aboutToShow, this, [this] { ReloadRecentList(); });
    connect(pmTemplateList, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    connect(aLoadTemplate, &QAction::triggered, this, [this] {
        QString fileName;
        if (ExecuteLoadTemplateDialog(fileName))
            LoadTemplateFile(fileName);
    });
    connect(aSaveTemplate, &QAction::triggered, this, [this] {
        QString fileName;
        if (ExecuteSaveTemplateDialog(fileName))
            SaveTemplateFile(fileName);
    });
}

TfmWizardWithTemplate::~TfmWizardWithTemplate() = default;

void TfmWizardWithTemplate::AfterConstruction()
{
    // GetTemplatesKey is virtual and would give this class's empty key if called from the
    // constructor, so the work that depends on it waits until here. The guard lets a second call
    // do nothing.
    if (IsConstructed())
        return;
    TfmWizard::AfterConstruction();
    aReopenTemplate->setVisible(!GetTemplatesKey().isEmpty());
    ReloadRecentList();
}

void TfmWizardWithTemplate::SaveTemplate(const QString& fileName)
{
    if (QFile::exists(fileName))
        QFile::remove(fileName);
}

bool TfmWizardWithTemplate::ExecuteSaveTemplateDialog(QString& fileName)
{
    // An incoming fileName chooses the starting folder; cancelling leaves it unchanged.
    QFileDialog dialog(this, QString(), QFileInfo(fileName).path(), TemplateFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(TemplateExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

bool TfmWizardWithTemplate::ExecuteLoadTemplateDialog(QString& fileName)
{
    QFileDialog dialog(this, QString(), QString(), TemplateFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(TemplateExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

void TfmWizardWithTemplate::LoadTemplateFile(const QString& fileName)
{
    LoadTemplate(fileName);
    if (!GetTemplatesKey().isEmpty())
        AddToRecentList(fileName);
}

void TfmWizardWithTemplate::SaveTemplateFile(const QString& fileName)
{
    SaveTemplate(fileName);
    if (!GetTemplatesKey().isEmpty())
        AddToRecentList(fileName);
    // With no visible main form the wizard closes here with result 1, the value CancelClick uses
    // for a finished wizard.
    if (!GetMainForm() || !GetMainForm()->isVisible())
        done(1);
}

void TfmWizardWithTemplate::ReloadRecentList()
{
    const QString key = GetTemplatesKey();
    if (key.isEmpty())
        return;
    RecentTemplates.clear();
    LoadHistoryFromRegistry(RecentTemplates, key);
}

void TfmWizardWithTemplate::AddToRecentList(const QString& fileName)
{
    const QString fullName = QFileInfo(fileName).absoluteFilePath();
    // Reading the stored list again keeps entries written since the last load. Removing the name
    // before prepending moves a known file to the front: adding c to a, b, c gives c, a, b.
    ReloadRecentList();
    RecentTemplates.removeAll(fullName);
    RecentTemplates.prepend(fullName);
    SaveHistoryToRegistry(RecentTemplates, QString(), GetTemplatesKey(), QString(), kMaxRecentTemplates);
}

void TfmWizardWithTemplate::FillRecentMenu()
{
    pmTemplateList->clear();
    if (GetTemplatesKey().isEmpty())
        return;
    for (int i = 0; i < RecentTemplates.size(); ++i) {
        if (!QFileInfo::exists(RecentTemplates.at(i)))
            continue;
        QAction* item = pmTemplateList->addAction(RecentTemplates.at(i));
        // i is the position in RecentTemplates, not in the menu: if the file of entry 0 is gone,
        // the first item shown carries 1.
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { ReopenTemplate(i); });
    }
}

void TfmWizardWithTemplate::ReopenTemplate(int index)
{
    // Calls LoadTemplate directly, because LoadTemplateFile would move the entry to the front. The
    // range test covers a list that has become shorter since the menu was filled.
    if (index >= 0 && index < RecentTemplates.size())
        LoadTemplate(RecentTemplates.at(index));
}

void TfmWizardWithTemplate::UpdateButtons()
{
    TfmWizard::UpdateButtons();
    const bool hasKey = !GetTemplatesKey().isEmpty();
    aReopenTemplate->setEnabled(hasKey && aLoadTemplate->isEnabled() && !RecentTemplates.isEmpty());
    // Saving is offered where the wizard could run: Run must be enabled and, if it shares the Next
    // button, Next must carry that role now. This reads button state, so it comes after the base
    // update.
    aSaveTemplate->setEnabled(RunButton()->isEnabled() && (RunButton() != buNext || NextCarriesRun()));
}

} // namespace harlock
