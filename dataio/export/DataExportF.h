#pragma once

// The program's export wizard: its source is a table or a query of a database, a data set
// (copied into memory) or a list control (its rows copied into memory). It proposes a file
// name, asks what to do with an existing file and lists the source's fields.

#include "dataio/export/CustomExportF.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class QButtonGroup;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace harlock {

class TDataSet;
class TMetaDatabase;

// Named query parameter values handed over by the caller.
using TExportQueryParams = QList<QPair<QString, QVariant>>;

class TfmDataExport;

class TDataExportThread : public TExportDataThread {
    Q_OBJECT
public:
    TDataExportThread(TfmDataExport* wizard, TExportProgressFrame* frame);

protected:
    // Prepares the worker's statement and binds the caller's parameters before opening.
    void OpenSource(TDataSet* dataSet, int value) override;

private:
    TExportQueryParams FParams;
};

class TfmDataExport : public TfmCustomExport {
    Q_OBJECT
public:
    explicit TfmDataExport(QWidget* parent = nullptr);
    ~TfmDataExport() override;

    // Opens or copies the source, fills the field lists and proposes the file name.
    void SetupSource();
    // The SELECT text of the source; stripLimit drops a LIMIT clause and a trailing ";".
    virtual void GetSelectSQL(bool stripLimit, QString& sql) = 0;
    virtual TDataSet* CreateSourceDataSet(TMetaDatabase* database, const QString& sql);
    virtual bool WantsWideText() const { return false; }
    void OpenSourceDataSet(TDataSet* dataSet, int recordLimit);

    // Double quotes and square brackets removed, every "." made "_".
    static QString CleanFileStem(const QString& stem);
    // Both field lists from the engine's data set: selected when allSelected is set or the
    // field is named in the engine's ExportedFields.
    void FillFieldList(bool allSelected);
    // The Excel field list: the fields the workbook writes (every visible field but BLOBs
    // when none is chosen), each with its entry in the workbook's field formats, added
    // with the field's display width when missing.
    void FillXLSFieldList();
    // Its field names, in list order.
    QStringList XLSFieldList;
    // The field name of a display label, the display label of a field name; the text itself
    // when no field matches.
    QString FieldNameOfLabel(const QString& label) const;
    QString LabelOfFieldName(const QString& name) const;
    // Index of the format choice: sets the engine's type, the file extension and the radio.
    void SetExportFormat(int index);
    int ExportFormatIndex() const;
    // Also the engine's; the header and footer buttons show exactly when it is set.
    void SetIsQueryResult(bool value);

    void SetExportTypeIndex(int index) override { SetExportFormat(index); }
    void LoadControlsFromEngine(bool formatsFromEngine) override;
    void LoadTemplate(const QString& fileName) override;
    void GetSourceSQL(QString& sql) override;
    TDataSet* GetSourceQuery(TIFDatabase* database, const QString& sql) override;
    TExportDataThread* CreateExportThread() override;
    bool CanGoNext() const override;
    void UpdateExportTypePages() override;
    // The help contexts of the form and its pages; the options page takes its format's.
    void InitHelpContext() override;

    // The moment a unique name's timestamp shows (the clock unless a test sets it).
    std::function<QDateTime()> Now = [] { return CurrentDateTime(); };

    bool OverwriteConfirmed = false;
    int RecordCount = 0;
    int RecordLimit = 0;
    QString FileStem;
    TExportQueryParams Params;
    QString SQLText;
    QString TableName;
    bool IsQueryResult = false;
    bool OpenAsIs = false;
    bool ExportAllNodes = false;
    bool SourceIsMemoryCopy = false;
    QPointer<QObject> SourceControl;
    QPointer<TDataSet> SourceDataSet;

    // First page and fields page.
    QButtonGroup* rgExportType = nullptr;
    QLineEdit* edFileName = nullptr;
    QToolButton* buFileName = nullptr;
    QWidget* tsFields = nullptr;
    QListWidget* lbAvailable = nullptr;
    QListWidget* lbSelected = nullptr;
    QPushButton* buAddAll = nullptr;
    QPushButton* buAddSelected = nullptr;
    QPushButton* buRemoveSelected = nullptr;
    QPushButton* buRemoveAll = nullptr;
    QCheckBox* chAllowCaptions = nullptr;
    QToolButton* buAddToHeader = nullptr;
    QToolButton* buAddToFooter = nullptr;
    QMenu* pmQuery = nullptr;
    QAction* aQueryText = nullptr;
    QAction* aQueryTemplate = nullptr;

    // The answers of the existing-file question, from 101 on as the dialog gives them.
    enum TExistingFileAnswer { efOverwrite = 101, efMakeUnique = 102, efCancel = 103 };

protected:
    void aNextExecute() override;
    void aReadyExecute() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateBeginPage();
    void CreateFieldsPage();
    void CreateHeaderFooterButtons();
    bool OpenFromDatabase();
    bool CopySourceDataSet();
    bool CopyControl(bool failOnFieldMismatch);
    void TakeDataSet(TDataSet* dataSet, bool memoryCopy);
    void FreeDataSet();
    void ProposeFileName();
    void ApplyFileExtension();
    void SetFileName(const QString& fileName);
    void MoveFields(bool toSelected, bool all);
    void AddQueryText(bool asTemplate);
    int AskExistingFile(const QString& fileName, bool* addTimestamp);
    QString FormatIndexKey() const;

    std::unique_ptr<TDataSet> FOwnedDataSet;
    QPlainTextEdit* FMarkedMemo = nullptr;
    bool FSettingName = false;
};

} // namespace harlock
