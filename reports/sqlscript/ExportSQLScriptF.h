#pragma once

// The Export as SQL Script wizard: the rows of a table, a query or a data grid as INSERT
// statements for a destination server, optionally after a CREATE TABLE statement, into a
// file or a new SQL Script window, with its settings in ".smt" templates. The run is the
// worker of ExportSQLScriptRun.h.

#include "reports/ScriptCompressionBox.h"
#include "reports/sqlscript/ExportSQLScriptRun.h"
#include "reports/sqlscript/SQLScriptTemplate.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace harlock {

class TBlobFileWithArrayFrame;
class TDataSet;
class TEditFrame;
class TExtraDualList;
class TField;
class TGridView;
class TIFMetaData;
class TProgressFrame;
class TScriptDestinationFrame;

class TfmBaseExportSQLScriptWizard : public TfmThreadedWizard {
    Q_OBJECT
public:
    explicit TfmBaseExportSQLScriptWizard(QWidget* parent = nullptr);
    ~TfmBaseExportSQLScriptWizard() override;

    void AfterConstruction() override;
    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    QString GetTemplatesKey() const override;
    int GetImageIndex() const override { return 176; }
    QString GetWindowText() const override;
    bool CanGoNext() const override;
    void SetDatabase(TMetaDatabase* database) override;
    void StartProcess() override;
    void ProcessFinished() override;
    void UpdateButtons() override;

    // The choices of the destination list: the dialect code.
    uint8_t Dialect() const;
    void SetDestination(int index);

    virtual void DestinationChanged();
    virtual QString GetDestTableName(const QString& fullName) const;
    virtual bool IsFieldExportable(const QString& tableName, TField* field) const;
    virtual int DefaultDestination() const = 0;
    virtual QString BuildSourceSQL(bool stripLimit) const = 0;
    // The dataset the field list comes from (owned by the caller).
    virtual TDataSet* CreateCursor(TMetaDatabase* database, const QString& sql);
    virtual void SetSourceTableName(const QString& name) { SourceTableName = name; }
    // Makes the source's fields known (a query is prepared, not fetched).
    virtual void OpenSource(TDataSet* dataSet, int32_t limit);
    virtual void PrepareMetaData(TIFMetaData& extractor) { Q_UNUSED(extractor); }
    virtual bool WantsWideStrings() const { return false; }
    // Opens the written script (the "OpenSQLScriptWindow" opener by default).
    virtual void OpenScript(const QString& fileName, TCharsetType charset, bool untitled);
    virtual bool CanOpenScripts() const;
    // The source table's explorer path.
    virtual QString SourcePath() const;

    QString DestFullName() const;
    // The run's settings, taken from the controls on the main thread.
    TSQLScriptRunChoices TakeRunChoices() const;
    TSQLScriptTemplate TakeTemplate() const;
    void ApplyTemplate(const TSQLScriptTemplate& data);

    // The source, as the caller gave it.
    QString SourceTableName;
    QString SourceSQL;
    bool UseSQLAsIs = false;
    int32_t RecordLimit = 0;
    int64_t KnownRecordCount = 0;
    QPointer<TGridView> VisualSource;
    QPointer<TDataSet> SourceDataSet;
    // What the field list shows and, with UseCopiedData, what the worker exports.
    std::unique_ptr<TDataSet> SourceData;
    bool UseCopiedData = false;
    // The query the field list was read from (the worker runs the same).
    QString OpenedSQL;
    QStringList SelectedFields;
    QString ScriptFileName;
    QString DefaultBlobCaption;
    bool Initializing = true;
    QString OutputFileName;

    QGroupBox* rgDestination = nullptr;
    QButtonGroup* bgDestination = nullptr;
    QCheckBox* chCreateTable = nullptr;
    QCheckBox* chExportSelected = nullptr;

    QWidget* tsDest = nullptr;
    QLabel* laTableName = nullptr;
    QLineEdit* edTableName = nullptr;
    QLabel* laSchemaName = nullptr;
    QLineEdit* edSchemaName = nullptr;
    TScriptDestinationFrame* frmScriptDest = nullptr;

    QWidget* tsBlob = nullptr;
    TBlobFileWithArrayFrame* frmBlob = nullptr;

    QWidget* tsFields = nullptr;
    TExtraDualList* dlFieldsList = nullptr;

    QWidget* tsEditTable = nullptr;
    TEditFrame* frmEditTable = nullptr;

    QWidget* tsOptions = nullptr;
    QCheckBox* chReplaceNonPrint = nullptr;
    QGroupBox* gbDataOptions = nullptr;
    QSpinBox* edRecsInBlock = nullptr;
    QCheckBox* chInsertCommit = nullptr;
    QCheckBox* chQuoteIdentifiers = nullptr;
    QCheckBox* chMultiInsert = nullptr;

    QCheckBox* chLoadScript = nullptr;
    TProgressFrame* ProgressFrame = nullptr;

protected:
    void aNextExecute() override;
    void PageChanged() override;
    void FormShow() override;
    // The flavour's Dest keys, written after and read before the base keys.
    virtual void SaveDestKeys(TSQLScriptTemplate& data) const { Q_UNUSED(data); }
    virtual void LoadDestKeys(const TSQLScriptTemplate& data) { Q_UNUSED(data); }
    virtual bool TemplateHasCompression() const { return false; }
    virtual void FillCompressionChoices(TSQLScriptRunChoices& choices) const { Q_UNUSED(choices); }

    // False (with the error shown) when the source cannot be read.
    bool PrepareSource();
    void BuildQuerySource();
    bool LeaveDestinationPage();
    bool LeaveFieldsPage();
    void DestinationIndexChanged();
    void ApplyBlobChoice(TBlobChoice choice);
    void SetExportLastDir(const QString& folder);
    QString InitialFolder() const;

private:
    void BuildPages();
};

// The InterBase/Firebird flavour: its source query and cursor, the column rules of its
// tables and the script's compression.
class TfmIBExportSQLScriptWizard : public TfmBaseExportSQLScriptWizard, public TScriptCompressionBox {
    Q_OBJECT
public:
    explicit TfmIBExportSQLScriptWizard(QWidget* parent = nullptr);

    int DefaultDestination() const override { return 1; }
    QString BuildSourceSQL(bool stripLimit) const override;
    TDataSet* CreateCursor(TMetaDatabase* database, const QString& sql) override;
    bool IsFieldExportable(const QString& tableName, TField* field) const override;
    bool WantsWideStrings() const override { return true; }
    void DestinationChanged() override;
    TWizardThread* CreateThread() override;
    void BeforeStop() override;
    // Closing while the export runs stops a long server call too.
    void TerminateThread(bool wait) override;

    // Applies the compression box: the file name's ".SQL" and ".ZSQL" and the level controls.
    void CompressScriptChanged();

protected:
    void SaveDestKeys(TSQLScriptTemplate& data) const override;
    void LoadDestKeys(const TSQLScriptTemplate& data) override;
    bool TemplateHasCompression() const override { return true; }
    void FillCompressionChoices(TSQLScriptRunChoices& choices) const override;
};

// Brings the wizard up for a table (tableName) or a query (sql); with copyRows the rows of
// source (a grid view) are exported, otherwise a dataset source gives the field list. It
// frees itself when closed.
TfmBaseExportSQLScriptWizard* ShowExportSQLScriptWizard(const QString& tableName, const QString& sql,
                                                        TMetaDatabase* database, bool copyRows, QObject* source,
                                                        bool useSQLAsIs, int32_t recordLimit,
                                                        int64_t knownRecordCount);

// The creator "CreateExportSQLScriptWizard" of the explorer's table command.
void InstallExportSQLScriptCreator();
void RemoveExportSQLScriptCreator();

} // namespace harlock
