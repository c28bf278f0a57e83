#pragma once

// The Create Report wizard: a data report of a connected database built without the
// designer (bands from a fixed list, each data band's SQL in the visual query builder, a
// frame style, the page options) or imported from a ".fr3" file, then saved into the
// database's report repository or as a report file.

#include "metamodel/core/MetaDatabases.h"
#include "reports/CreateReportBands.h"
#include "shell/wizards/WizardF.h"

#include <QPointer>

#include <functional>
#include <memory>

class QActionGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace harlock {

class TAction;
class TImageList;
class TMetaDatabase;
class TcxTreeList;
class TcxTreeListNode;

// The wizard's questions and boxes; tests answer them.
struct TCreateReportDialogs {
    // Yes/No: true for Yes.
    std::function<bool(const QString& text)> Confirm;
    std::function<void(const QString& text)> Error;
    std::function<void(const QString& text)> Info;
    // The report file to import (empty: cancelled), starting in a folder.
    std::function<QString(const QString& folder)> OpenReportFile;
    // The group editor: condition in and out, the master dataset and its fields.
    std::function<bool(QString& condition, const QString& dataSet, const QStringList& fields)>
        EditCondition;
};
TCreateReportDialogs& CreateReportDialogs();

class TfmBaseCreateReport : public TfmWizard, public TCreateReportData {
    Q_OBJECT
public:
    explicit TfmBaseCreateReport(QWidget* parent = nullptr);
    ~TfmBaseCreateReport() override;

    void InitHelpContext() override;
    void UpdateButtons() override;

    // Selects the database, makes the name unique without asking, starts an empty report
    // and shows the wizard modally; true when it ended with Run.
    bool Execute(TMetaDatabase* database, const QString& nameTemplate, int storageKind);
    // What Execute shows the wizard with (exec when not set); a test may drive it.
    static std::function<int(TfmBaseCreateReport* wizard)> ExecHook;
    // What Execute does before it shows the wizard; false without a database to offer.
    bool Prepare(TMetaDatabase* database, const QString& nameTemplate, int storageKind);
    // The band kind of a node of either list.
    static int KindOf(const TcxTreeListNode* node);
    // The menu picture a report band shows beside it: configured or not.
    static int StateImageOf(const TcxTreeListNode* node);
    void SelectDatabase(TMetaDatabase* database);

    int StorageKind() const;
    QString ReportName() const;
    bool OpenReport() const;

    TMetaDatabase* Database() const { return FDatabase; }
    TCreateReportBands& Bands() { return *FBands; }
    bool ImportedReport = false;
    bool RepositoryCreated = false;
    bool SuppressDatabaseChange = false;

    // --- the flavour's part, in slot order
    virtual void CreateRepository();
    virtual bool RepositoryExists() = 0;
    // The databases the list offers, the report folder of the chosen one, and whether
    // the query builder can be opened.
    virtual QList<TMetaDatabase*> ConnectedDatabases() const = 0;
    virtual QString ReportFolder() const = 0;
    virtual bool CanEditQuerySQL() const { return true; }

    // Actions of the bands page and the style page.
    void aMoveToReportExecute();
    void aMoveAllToReportExecute();
    void aMoveToAvailableExecute();
    void aMoveAllToAvailableExecute();
    void aEditExecute();
    void aStyleExecute(TAction* action);
    void UpdateActions();
    // The kinds of the selected (or, with none, the focused) bands of a list.
    QList<int> SelectedKinds(TcxTreeList* list) const;
    // Refills both trees from the band lists.
    void RefreshBandLists();

    QComboBox* icbDatabases = nullptr;
    QGroupBox* rgCreateType = nullptr;
    QRadioButton* rbNewReport = nullptr;
    QRadioButton* rbImportReport = nullptr;
    QGroupBox* gbSaveOpt = nullptr;
    QLineEdit* edReportName = nullptr;
    QRadioButton* rbSaveDB = nullptr;
    QRadioButton* rbSaveFile = nullptr;

    QWidget* tsBands = nullptr;
    TcxTreeList* tlBands = nullptr;
    TcxTreeList* tlReports = nullptr;
    QToolButton* bSelect = nullptr;
    QToolButton* bSelectAll = nullptr;
    QToolButton* bRemove = nullptr;
    QToolButton* bRemoveAll = nullptr;
    QToolButton* bEdit = nullptr;
    TAction* aMoveToReport = nullptr;
    TAction* aMoveAllToReport = nullptr;
    TAction* aMoveToAvailable = nullptr;
    TAction* aMoveAllToAvailable = nullptr;
    TAction* aEdit = nullptr;
    QMenu* pmBands1 = nullptr;
    QMenu* pmReports1 = nullptr;

    QWidget* tsReportDesign = nullptr;
    QList<TAction*> StyleActions; // aSimple .. aStrip, by tag
    QList<QToolButton*> StyleButtons;

    QCheckBox* chOpenReport = nullptr;
    QTabWidget* pcPageOpt = nullptr;
    QWidget* tsPaper = nullptr;
    QWidget* tsMargins = nullptr;
    QWidget* tsOther = nullptr;
    QComboBox* cbSize = nullptr;
    QLineEdit* edWidth = nullptr;
    QLineEdit* edHeight = nullptr;
    QLabel* laWidth = nullptr;
    QLabel* laHeight = nullptr;
    QRadioButton* rbPortrait = nullptr;
    QRadioButton* rbLandscape = nullptr;
    QLabel* imPortrait = nullptr;
    QLabel* imLandscape = nullptr;
    QLineEdit* edLeft = nullptr;
    QLineEdit* edTop = nullptr;
    QLineEdit* edRight = nullptr;
    QLineEdit* edBottom = nullptr;
    QList<QLabel*> MarginLabels;
    QCheckBox* chStretch = nullptr;
    QCheckBox* chPrint = nullptr;
    QCheckBox* chPass = nullptr;
    QCheckBox* chNumbering = nullptr;
    QSpinBox* seNumber = nullptr;
    QLineEdit* edGap = nullptr;

protected:
    void aNextExecute() override;
    void aBackExecute() override;
    void aReadyExecute() override;
    void PageChanged() override;
    // Run closes through the save; a failed save keeps the wizard open.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    void FillDatabases();
    void CreateTypeChanged();
    void SaveTargetChanged();
    void InitPageOptions();
    void ShowPageOptions(const TReportPageOptions& options);
    TReportPageOptions PageOptions() const;
    void PageOptionChanged(QObject* sender);
    void PassChanged();
    bool ImportReport();
    // Saves the report; false keeps the wizard open.
    bool FormCloseQuery();
    void FormClose();
    QString MakeUniqueName(const QString& name, int kind, bool ask) const;
    void FillTree(TcxTreeList* tree, const QList<TBandEntry>& entries, bool reportList);

    std::unique_ptr<TCreateReportBands> FBands;
    QPointer<TMetaDatabase> FDatabase;
    QList<TMetaDatabase*> FDatabases;
    TImageList* FBandImages = nullptr;
    TImageList* FReportImages = nullptr;
    TImageList* FMenuImages = nullptr;
    QActionGroup* FStyleGroup = nullptr;
    bool FFillingOptions = false;
    bool FClosed = false;
};

} // namespace harlock
