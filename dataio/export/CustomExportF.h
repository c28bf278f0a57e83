#pragma once

// The export wizard: owns the engine that mirrors its controls, offers the pages common to
// every format (value formats, header and footer, the option page of the format, record
// range and result options, the run page) and runs the export in a worker thread on a copy
// of the engine. The data-export wizards derive from it: they fill the first page, add the
// field page and supply the source.

#include "dataio/export/ExportEngine.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QPointer>

#include <cstdint>
#include <functional>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace harlock {

class TBaseDataExportOptions;
class TDataSet;
class TExportProgressFrame;
class TExportASCIIPage;
class TExportDocxPage;
class TExportHTMLPage;
class TExportMDBPage;
class TExportODSPage;
class TExportODTPage;
class TExportPDFPage;
class TExportRTFPage;
class TExportSQLPage;
class TExportStylePage;
class TExportXMLPage;
class TExportXLSPage;
class TExportXlsxPage;
class TfmCustomExport;
class TIFDatabase;
class TProgressBalancer;

class TExportDataThread : public TWizardThread {
    Q_OBJECT
public:
    // Made on the main thread: copies the wizard's engine and, for a source of its own,
    // the wizard's database (its login lent in memory).
    TExportDataThread(TfmCustomExport* wizard, TExportProgressFrame* frame);
    ~TExportDataThread() override;

    // Stops the run from the main thread: cancels the statement running on the worker's
    // own attachment and asks the component to stop at its next record.
    void CancelRun();
    TExportEngine* Engine() const { return FEngine.get(); }
    bool OwnSource() const { return !FSourceCopy; }

protected:
    void run() override;
    // Opens the worker's own source.
    virtual void OpenSource(TDataSet* dataSet, int value);

private:
    void Post(int32_t code, intptr_t value = 0, const QString& text = {});
    void ExportedRecord(THalvane4* sender, int recNo);
    void RunOwnSource();

    QPointer<TExportProgressFrame> FFrame;
    std::unique_ptr<TExportEngine> FEngine;
    std::unique_ptr<TProgressBalancer> FBalancer;
    std::unique_ptr<TDataSet> FSourceCopy; // a copy of the wizard's rows
    std::unique_ptr<TDataSet> FOwnSource;  // the query on the worker's own connection
    QString FSQL;
    int FOpenSourceValue = 0;
    std::atomic<TIFDatabase*> FOwnDatabase{nullptr};
    bool FStopPosted = false;
};

// The short reason of a failed export for its status line: "connection lost" when the
// server went away, else the first line of the message.
QString ExportFailureReason(const std::exception& error, const QString& message);
// Opens an export's source data set through the server kind's own open, or directly.
void OpenExportSource(TDataSet* dataSet);

class TfmCustomExport : public TfmThreadedWizard {
    Q_OBJECT
public:
    explicit TfmCustomExport(QWidget* parent = nullptr);
    ~TfmCustomExport() override;

    TExportEngine* GetEngine() const { return FEngine.get(); }

    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    // The template of the engine in fileName; false when it could not be written.
    bool StoreTemplate(const QString& fileName);
    // True when the template was read (the controls then show it).
    bool RestoreTemplate(const QString& fileName);

    // ExportType := index below 13, else index + 1 (the format choice has no SQL entry).
    virtual void SetExportTypeIndex(int index);
    virtual void UpdateExportTypePages();
    virtual void LoadControlsFromEngine(bool formatsFromEngine);
    // The SQL text of a source that the worker opens on its own connection.
    virtual void GetSourceSQL(QString& sql) = 0;
    // A data set over the SQL on the worker's database.
    virtual TDataSet* GetSourceQuery(TIFDatabase* database, const QString& sql);
    virtual TExportDataThread* CreateExportThread();
    TWizardThread* CreateThread() override;
    void BeforeStop() override;
    int GetImageIndex() const override { return 51; }
    QString GetWindowText() const override;
    bool UsesRunOnNextButton() const override { return false; }

    // Sets the enabled state of the control and of every control below it.
    int PageIndexOf(QWidget* page) const;

    // The source belongs to the wizard (the worker gets a copy of its rows) instead of a
    // query the worker opens on its own connection.
    bool SourceBelongsToWizard = false;
    int OpenSourceValue = 0;
    // The program's default value formats; none leaves the engine's.
    TBaseDataExportOptions* DataExportSettings = nullptr;

    // Core pages.
    QWidget* tsFormats = nullptr;
    QWidget* tsHeaderFooter = nullptr;
    QWidget* tsExportTypeOptions = nullptr;
    QWidget* tsOptions = nullptr;
    QLineEdit* edIntegerFormat = nullptr;
    QLineEdit* edFloatFormat = nullptr;
    QLineEdit* edDateFormat = nullptr;
    QLineEdit* edTimeFormat = nullptr;
    QLineEdit* edDateTimeFormat = nullptr;
    QLineEdit* edCurrencyFormat = nullptr;
    QLabel* laBoolTrue = nullptr;
    QLineEdit* edBooleanTrue = nullptr;
    QLabel* laBoolFalse = nullptr;
    QLineEdit* edBooleanFalse = nullptr;
    QLineEdit* edNullString = nullptr;
    QLineEdit* edDecimalSeparator = nullptr;
    QLineEdit* edThousandSeparator = nullptr;
    QLineEdit* edDateSeparator = nullptr;
    QLineEdit* edTimeSeparator = nullptr;
    QPlainTextEdit* memHeader = nullptr;
    QPlainTextEdit* memFooter = nullptr;
    QStackedWidget* pcExportTypeOptions = nullptr;
    QWidget* tsXLS = nullptr;
    QWidget* tsMDB = nullptr;
    QWidget* tsRTF = nullptr;
    QWidget* tsHTML = nullptr;
    QWidget* tsPDF = nullptr;
    QWidget* tsASCII = nullptr;
    QWidget* tsXML = nullptr;
    QWidget* tsSQL = nullptr;
    QWidget* tsXlsx = nullptr;
    QWidget* tsDocx = nullptr;
    QWidget* tsODS = nullptr;
    QWidget* tsODT = nullptr;
    QCheckBox* chExportEmpty = nullptr;
    QRadioButton* raExportAll = nullptr;
    QRadioButton* raExportOnly = nullptr;
    QSpinBox* edExportRecCount = nullptr;
    QLabel* laExportRecCount = nullptr;
    QSpinBox* edSkipRecCount = nullptr;
    QCheckBox* chShowFile = nullptr;
    QCheckBox* chPrintFile = nullptr;
    TExportProgressFrame* ExportProgressFrame = nullptr;

    // Text, CSV, XML, SQL and Access pages.
    TExportASCIIPage* ASCIIPage = nullptr;
    TExportXMLPage* XMLPage = nullptr;
    TExportSQLPage* SQLPage = nullptr;
    TExportMDBPage* MDBPage = nullptr;

    TExportPDFPage* PDFPage = nullptr;

    TExportHTMLPage* HTMLPage = nullptr;

    TExportXLSPage* XLSPage = nullptr;

    TExportRTFPage* RTFPage = nullptr;

    // XLSX page.
    TExportXlsxPage* XlsxPage = nullptr;

    TExportDocxPage* DocxPage = nullptr;

    TExportODSPage* ODSPage = nullptr;
    TExportODTPage* ODTPage = nullptr;

    // The file dialogs of the page; an empty name is a cancelled dialog.
    virtual QString GetSaveFileName(const QString& title, const QString& proposed, const QString& filter);
    virtual QString GetOpenFileName(const QString& title, const QString& filter);

    // "0.00" for inches, "0" for millimetres and dots.
    // The colour dialog seeded with color; true with another colour chosen.
    virtual bool SelectColor(TColor& color);

protected:
    void aReadyExecute() override;
    void PageChanged() override;
    // Handlers ignore their events while the controls are filled or the texts reload.
    bool Quiet() const;

private:
    void CreateCorePages();
    // The load and save dialogs of a style page's files; a saved name without a suffix
    // takes the page's extension.
    void AskStyleFileNames(TExportStylePage* page);
    void CreateXLSPage();
    void ConnectHandlers();
    void raExportAllClick();

    std::unique_ptr<TExportEngine> FEngine;
    bool FFilling = false;
};

// "#" and a decimal code give that character; one character itself; else character 0.
QChar SeparatorFromText(const QString& text);

} // namespace harlock
