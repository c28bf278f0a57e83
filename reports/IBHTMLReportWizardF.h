#pragma once

// The InterBase/Firebird HTML Report wizard: the object types of the chosen database and
// its worker.

#include "reports/BaseHTMLReportWizardF.h"

class QPushButton;

namespace harlock {

class TfmIBHTMLReportWizard : public TfmBaseHTMLReportWizard {
    Q_OBJECT
public:
    explicit TfmIBHTMLReportWizard(QWidget* parent = nullptr);
    ~TfmIBHTMLReportWizard() override;

    void SetDatabase(TMetaDatabase* database) override;
    TWizardThread* CreateReportThread(const THTMLReportSettings& settings) override;
    QList<TMetaDatabase*> ConnectedDatabases() const override;

    // The object types offered for a database, in their order, with their object kinds.
    static QList<QPair<int, THTMLReportObjectType>> OfferedTypes(TMetaDatabase* database);

    QPushButton* bCheckAll = nullptr;
    QPushButton* bUncheckAll = nullptr;
};

// Shows a new wizard (it frees itself when closed); it starts on the current database.
TfmIBHTMLReportWizard* ShowHTMLReportWizard(TMetaDatabase* database, QObject* source = nullptr);

// The creator "CreateHTMLReportWizard" of the main window's and the explorer's commands.
void InstallHTMLReportCreator();
void RemoveHTMLReportCreator();

} // namespace harlock
