#pragma once

// A wizard whose settings load from and save to template files, with a list of recently
// used templates in the registry.

#include "shell/wizards/WizardF.h"

#include <QStringList>

class QAction;
class QMenu;
class QToolButton;

namespace harlock {

class TfmWizardWithTemplate : public TfmWizard {
    Q_OBJECT
public:
    explicit TfmWizardWithTemplate(QWidget* parent = nullptr);
    ~TfmWizardWithTemplate() override;

    void AfterConstruction() override;

    virtual void LoadTemplate(const QString& fileName) { Q_UNUSED(fileName); }
    // Deletes an existing file of that name; each wizard then writes its own.
    virtual void SaveTemplate(const QString& fileName);
    // The registry key of the recent list; empty switches the list off.
    virtual QString GetTemplatesKey() const { return {}; }
    virtual bool ExecuteSaveTemplateDialog(QString& fileName);
    virtual bool ExecuteLoadTemplateDialog(QString& fileName);

    // What follows a confirmed load or save dialog.
    void LoadTemplateFile(const QString& fileName);
    void SaveTemplateFile(const QString& fileName);
    // The file of a recent entry (the list order does not change).
    void ReopenTemplate(int index);
    void AddToRecentList(const QString& fileName);
    void ReloadRecentList();
    // Fills the recent sub-menu from the entries whose file exists.
    void FillRecentMenu();

    QStringList RecentTemplates;
    QString TemplateExtension = QStringLiteral("mt");
    QString TemplateFilter = QStringLiteral("Templates (*.mt);;All Files (*)");

    QToolButton* bTemplates = nullptr;
    QMenu* pmTemplates = nullptr;
    QMenu* pmTemplateList = nullptr;
    QAction* aLoadTemplate = nullptr;
    QAction* aSaveTemplate = nullptr;
    QAction* aReopenTemplate = nullptr;

protected:
    void UpdateButtons() override;
};

} // namespace harlock
