#pragma once

// The Extract Database wizard: a registered database's structure and data as one script, to
// a file (plain, or compressed and split into volumes) or into the SQL Script window, with
// the choices kept in templates. The run is the worker of ExtractMetadataRun.h.

#include "reports/ExtractMetadataRun.h"
#include "reports/ScriptCompressionBox.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace harlock {

class TBaseSelectObjectsFrame;
class TBlobFileWithArrayFrame;
class TIFDatabase;
class TMetaDatabase;
class TProgressFrame;
class TScriptDestinationFrame;

class TfmExtractMetadata : public TfmThreadedWizard, public TScriptCompressionBox {
    Q_OBJECT
public:
    explicit TfmExtractMetadata(QWidget* parent = nullptr);
    ~TfmExtractMetadata() override;

    void AfterConstruction() override;

    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    QString GetTemplatesKey() const override;
    int GetImageIndex() const override { return 100; }
    QString GetWindowText() const override;
    int GetDefaultHeight() const override { return 490; }
    bool CanGoNext() const override;
    TWizardThread* CreateThread() override;
    void ProcessStarted() override;
    void ProcessFinished() override;
    void UpdateButtons() override;
    void SetDatabase(TMetaDatabase* database) override;

    // The databases the source list offers (the registered InterBase/Firebird ones).
    virtual QList<TMetaDatabase*> RegisteredDatabases() const;
    // Connects a registered database the user chose (the explorer's connect).
    virtual bool ConnectSourceDatabase(TMetaDatabase* database);
    // Connects the working database (in a worker, behind the waiting frame).
    virtual bool ConnectWorkingDatabase(TIFDatabase* database, QString& error);
    // Opens the produced script (the "OpenSQLScriptWindow" opener by default).
    virtual void OpenScript(const QString& fileName, TCharsetType charset, bool temporary);
    // Whether a Script window can be opened at all.
    virtual bool CanOpenScripts() const;

    void FillSourceDatabases();
    TMetaDatabase* ChosenDatabase() const;
    // Chooses an entry (nullptr: none) as the user would.
    void ChooseSourceDatabase(TMetaDatabase* database);
    // Gives the working database the chosen database's connection; false with the error
    // shown when it cannot connect.
    bool BindSourceDatabase();
    static bool SameConnectionSettings(TMetaDatabase* a, TMetaDatabase* b);
    TIFDatabase* WorkingDatabase() const { return FWorking.get(); }

    // The choices of the controls: as they count for a run (a disabled box counts as
    // cleared), or as the controls show them (templates).
    TExtractRunChoices TakeChoices(bool counted = true) const;
    void ApplyChoices(const TExtractRunChoices& choices);
    // The rules of the options page for the choices before it.
    void ApplyOptionRules();
    // The object kinds of the bound database, journals included.
    QList<TIFDBObject> DatabaseKinds() const;
    bool Journals() const { return FJournals; }

    // What the last run produced.
    QString OutputFileName;
    int32_t RunErrors = 0;
    QString TemplateFileName;

    // Pages and controls.
    QComboBox* cbSourceDB = nullptr;
    QCheckBox* cbExtractAll = nullptr;

    QWidget* tsFile = nullptr;
    QLabel* Label1 = nullptr;
    TScriptDestinationFrame* frmScriptDest = nullptr;

    QWidget* tsTarget = nullptr;
    QRadioButton* raBoth = nullptr;
    QRadioButton* raStructure = nullptr;
    QRadioButton* raData = nullptr;

    QWidget* tsMetaObjects = nullptr;
    QRadioButton* rbAllMeta = nullptr;
    QRadioButton* rbSelMeta = nullptr;
    QWidget* paStructure = nullptr;
    QComboBox* cbObjects = nullptr;
    TBaseSelectObjectsFrame* frmMetaObjects = nullptr;

    QWidget* tsBlob = nullptr;
    TBlobFileWithArrayFrame* frmBlob = nullptr;

    QWidget* tsDataObjects = nullptr;
    QRadioButton* rbSelData = nullptr;
    QRadioButton* rbAllData = nullptr;
    QRadioButton* rbDataSame = nullptr;
    TBaseSelectObjectsFrame* frmDataObjects = nullptr;

    QWidget* tsOptions = nullptr;
    QGroupBox* gbGeneralOptions = nullptr;
    QCheckBox* chAddCreate = nullptr;
    QCheckBox* chAddConnect = nullptr;
    QCheckBox* chAddPass = nullptr;
    QCheckBox* chAddClient = nullptr;
    QCheckBox* chAddTunneling = nullptr;
    QWidget* paJournal = nullptr;
    QCheckBox* chAddJournal = nullptr;
    QCheckBox* chUseDropObjects = nullptr;
    QCheckBox* cbAddSetAutoDDL = nullptr;
    QRadioButton* rbSetAutoDDLOn = nullptr;
    QRadioButton* rbSetAutoDDLOff = nullptr;
    QCheckBox* chSetGens = nullptr;
    QCheckBox* chIncDesc = nullptr;
    QCheckBox* chIncTrigMsg = nullptr;
    QCheckBox* chIncPrivs = nullptr;
    QCheckBox* cbWithDependencies = nullptr;
    QGroupBox* gbDataOptions = nullptr;
    QSpinBox* edRecsInBlock = nullptr;
    QCheckBox* chInsertCommit = nullptr;
    QCheckBox* cbAbortOnError = nullptr;

    TProgressFrame* ProgressFrame = nullptr;
    QCheckBox* cbLoadToEditor = nullptr;
    // The BLOB and array columns a run with data leaves out, named before Run.
    QLabel* laLeftOut = nullptr;

protected:
    void aNextExecute() override;
    void PageChanged() override;
    void FormShow() override;

private:
    void BuildPages();
    void ShowPagesFor();
    void SourceDatabaseChanged(int index);
    void FillObjectKinds();
    void ObjectKindChanged();
    void ScriptDestinationChanged();
    void CompressScriptChanged(bool manual);
    void UpdateStructureControls();
    void UpdateAutoDDLControls();
    void UpdateDataControls();
    void AddCreateChanged();
    void DefaultFileNames();
    void ShowLeftOutColumns();

    std::unique_ptr<TIFDatabase> FWorking;
    QList<TMetaDatabase*> FDatabases;
    bool FSourceChangedByUser = false;
    bool FJournals = false;
    bool FFilling = false;
};

// Brings up the wizard for a database (the application's current one when nullptr); it
// frees itself when closed. nullptr without any InterBase/Firebird database to offer.
TfmExtractMetadata* ShowExtractMetadataWizard(TMetaDatabase* database = nullptr);

// The creator "ExtractMetadataWizard" of the main window's and the explorer's commands.
void InstallExtractMetadataCreator();
void RemoveExtractMetadataCreator();

} // namespace harlock
