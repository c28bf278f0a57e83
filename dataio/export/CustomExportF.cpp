/*
 * Collects export settings in a wizard window and writes the exported file on a worker thread. The
 * wizard holds an engine with the settings: its controls write to that engine through handlers
 * that stay silent while Quiet() is true, and LoadControlsFromEngine carries the values back to
 * the controls. A run gets its own engine, set up from the wizard's, and reads either a copy of
 * the wizard's rows or a query on its own database copy. The worker reports to the progress frame
 * by posting coded messages. A stop goes from BeforeStop to CancelRun, which raises the
 * interruption flag, cancels the running statement and aborts the engine.
 */
#include "dataio/export/CustomExportF.h"
#include "dataio/export/ExportASCIIPage.h"
#include "dataio/export/ExportDocxPage.h"
#include "dataio/export/ExportHTMLPage.h"
#include "dataio/export/ExportMDBPage.h"
#include "dataio/export/ExportODFPages.h"
#include "dataio/export/ExportPDFPage.h"

#include "dataio/export/ExportSQLPage.h"

#include "dataio/export/ExportProgressFm.h"
#include "dataio/export/ExportRTFPage.h"
#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXLSPage.h"
#include "dataio/export/ExportXMLPage.h"
#include "dataio/export/ExportXlsxPage.h"
#include "dataio/export/ExportXlsDrawing.h"
#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Common.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "platform/db/FibCursor.h"
#include "platform/db/MemData.h"
#include "platform/fib/FibCancelWatch.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibTransaction.h"
#include "servers/BaseServer.h"
#include "settings/ToolGroupOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/dnDialogs.h"
#include "platform/db/FIBDataSet.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "dataio/export/ExportPageControls.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace harlock {

namespace {

using exportpages::NewCheck;
using exportpages::NewEdit;
using exportpages::NewSpin;
using exportpages::NewPage;

} // namespace

QChar SeparatorFromText(const QString& text)
{
    return CharFromDisplay(text);
}

// ---------------------------------------------------------------------------------------
// The worker

TExportDataThread::TExportDataThread(TfmCustomExport* wizard, TExportProgressFrame* frame)
    : TWizardThread(wizard, nullptr), FFrame(frame), FEngine(std::make_unique<TExportEngine>()),
      FBalancer(std::make_unique<TProgressBalancer>())
{
    // The run works on its own engine, set up from the wizard's at this moment. Settings that have
    // not reached the wizard's engine by now are missing from the run, which is why aReadyExecute
    // stores the XLS formats first.
    FEngine->Assign(wizard->GetEngine());
    FOpenSourceValue = wizard->OpenSourceValue;
    // run() calls Execute on the worker, so these callbacks do not touch widgets. They report
    // through Post instead.
    FEngine->OnBeginExport = [this](THalvane4*) {
        FBalancer->Reset();
        Post(epBeginExport);
    };
    FEngine->OnExportedRecord = [this](THalvane4* sender, int recNo) { ExportedRecord(sender, recNo); };
    // Skipped records are posted one by one, while exported ones are batched by the balancer. The
    // pause comes before the Terminated check, so a Stop given while the run is paused is noticed
    // as soon as the wait ends.
    FEngine->OnSkippedRecord = [this](THalvane4* sender, int) {
        Post(epSkippedRecord);
        WaitWhilePaused();
        if (Terminated())
            sender->Abort();
    };
    // FStopPosted remembers that a stop was already reported. run() reads it so that it neither
    // posts epStopped a second time nor counts the file as saved.
    FEngine->OnStopExport = [this](THalvane4*, bool& canContinue) {
        canContinue = !Terminated();
        if (!canContinue)
            FStopPosted = true;
        Post(epStopped);
    };
    // Records counted since the last batch are still unreported when the export ends. They are
    // posted before epEndExport, so the frame has the full count when it learns of the end.
    FEngine->OnEndExport = [this](THalvane4*) {
        if (FBalancer->GetCount() > 0) {
            Post(epExportedRecords, FBalancer->GetCount());
            FBalancer->ResetCount();
        }
        Post(epEndExport);
    };
    if (wizard->SourceBelongsToWizard) {
        // The worker never reads the wizard's data set: it gets a copy of the rows.
        TDataSet* source = wizard->GetEngine()->DataSet;
        // Stays null when the source is missing or closed, or when no copy could be made. The else
        // branch then supplies an empty data set, so FSourceCopy is set either way and run() takes
        // the in-memory path without a database.
        TdxMemData* copy = nullptr;
        if (source && source->Active() && MakeExportDataSet(source, false, true, false, false, copy) && copy) {
            copy->setObjectName(source->objectName());
            FSourceCopy.reset(copy);
        } else {
            FSourceCopy.reset(new TdxMemData);
            FSourceCopy->setObjectName(source ? source->objectName() : QStringLiteral("DataSet"));
        }
    } else {
        // CopyDatabase has to come first, because the cast below looks at DatabaseCopy. If that is
        // not a TIFDatabase, FOwnSource stays empty and RunOwnSource ends with the "no database"
        // exception.
        CopyDatabase(wizard->GetDatabase());
        wizard->GetSourceSQL(FSQL);
        // Made here, on the main thread, so that the worker never calls into the wizard;
        // nothing reaches the server before the worker connects and opens it.
        if (auto* database = qobject_cast<TIFDatabase*>(DatabaseCopy.get()))
            FOwnSource.reset(wizard->GetSourceQuery(database, FSQL));
    }
}

TExportDataThread::~TExportDataThread()
{
    // The worker uses the engine, the row copy and the query held by this object, so the
    // destructor asks it to stop and then blocks until run() has returned. Without the wait those
    // members would be destroyed under a running thread.
    requestInterruption();
    wait();
}

// Single way out for progress messages. Besides the message it passes a predicate that turns true
// once an interruption was requested or the wizard is gone.
void TExportDataThread::Post(int32_t code, intptr_t value, const QString& text)
{
    TExportProgressFrame::PostExportProgress(FFrame, code, value, text,
                                             [this] { return isInterruptionRequested() || !WizardAlive(); });
}

void TExportDataThread::ExportedRecord(THalvane4* sender, int recNo)
{
    // recNo counts from zero, so recNo + 1 is the number of records done: the first call passes 1.
    // When Step returns true, the count gathered so far is posted and then reset, so the next
    // message carries a new batch and not a running total.
    if (FBalancer->Step(recNo + 1)) {
        Post(epExportedRecords, FBalancer->GetCount());
        FBalancer->ResetCount();
    }
    // Same order as for skipped records: wait out the pause, then look for a stop. Abort is called
    // on the engine that sent the event, from within its own callback.
    WaitWhilePaused();
    if (Terminated())
        sender->Abort();
}

// Called from BeforeStop, while the worker may be anywhere in run(). It uses three means because
// the worker may be between records, inside a server call or inside the engine.
void TExportDataThread::CancelRun()
{
    // The flag goes up before the statement is cancelled. The cancelled statement fails with an
    // exception on the worker, and run() has to find the stop request by then to report an
    // interruption and not a failure.
    requestInterruption();
    // The slot is atomic because the worker fills and clears it while this method reads it. It is
    // null for a run on copied rows, before the connection is made and after RunOwnSource has
    // returned. In those cases the flag and the engine's Abort do the work.
    if (TIFDatabase* database = FOwnDatabase.load())
        if (TpFIBDatabase* fib = database->GetFIBDatabase())
            fib->CancelOperation();
    FEngine->Abort();
}

// When there is a base server, the opening is left to it; otherwise the data set is opened
// directly.
void OpenExportSource(TDataSet* dataSet)
{
    if (const TBaseServer* server = GetBaseServer())
        server->OpenDataSet(dataSet);
    else
        dataSet->Open();
}

// value is the wizard's OpenSourceValue, kept by the constructor. It has no influence on the
// opening here.
void TExportDataThread::OpenSource(TDataSet* dataSet, int value)
{
    Q_UNUSED(value);
    OpenExportSource(dataSet);
}

// Runs the export over the thread's own connection, on the worker thread. Its failures leave as
// exceptions for run() to report. The local guards undo their steps in reverse order on each way
// out: the sync is released first, then the data set is destroyed, then the database slot is
// cleared, and last the watch ends.
void TExportDataThread::RunOwnSource()
{
    auto* database = qobject_cast<TIFDatabase*>(DatabaseCopy.get());
    if (!database)
        throw Exception(LocalizeString(QStringLiteral("sNoExportSource"), QStringLiteral("There is no database to export from.")));
    database->RaiseConnectErrors = true;
    // A Connect that returns false is turned into an exception, so a failed connection takes the
    // same path through run() as an error thrown later.
    if (!database->GetConnected() && !database->Connect())
        throw Exception(LocalizeString(QStringLiteral("sNoExportConnection"), QStringLiteral("Cannot connect to the database.")));
    // From here on CancelRun can reach the connection. The pointer is published after the
    // connection is made, so a cancel is not sent to a database that is still connecting.
    FOwnDatabase.store(database);
    // A Stop the server leaves unanswered for the cancel bound (a silent network: the
    // read-ahead fetch, a rollback) ends the attachment, so the run ends too.
    const TFIBCancelWatch bound(database->GetFIBDatabase(), [this] { return isInterruptionRequested(); },
                                std::chrono::milliseconds(10), std::chrono::milliseconds(CancelBoundMs));
    // Clears the slot on return and on exception alike. run() disconnects the database after this
    // method has ended, and by then CancelRun finds null.
    struct TForget {
        std::atomic<TIFDatabase*>& Slot;
        ~TForget() { Slot.store(nullptr); }
    } forget{FOwnDatabase};
    // Moved into a local so that the data set is destroyed here, on the worker and before run()
    // disconnects its database. The member is empty afterwards, so the prepared query serves one
    // run.
    std::unique_ptr<TDataSet> source = std::move(FOwnSource);
    if (!source)
        throw Exception(LocalizeString(QStringLiteral("sNoExportSource"), QStringLiteral("There is no database to export from.")));
    // Forward only: a million rows stay in flat memory; the next rows are fetched
    // while the current ones are written.
    source->SetUnidirectional(true);
    if (auto* fib = qobject_cast<TpFIBDataSet*>(source.get()))
        fib->SelectQuery()->SetReadAhead(true);
    else if (auto* cursor = qobject_cast<TFibCursor*>(source.get()))
        cursor->SetReadAhead(true);
    // The result tells whether the sync was obtained, and the guard below gives it back only in
    // that case. Being a guard, it also covers exceptions from opening the source or from Execute.
    const bool synced = database->AcquireSync();
    struct TRelease {
        TIFDatabase* Database;
        bool Synced;
        ~TRelease()
        {
            if (Synced)
                Database->ReleaseSync();
        }
    } release{database, synced};
    // A transaction that is already running is used as it is; one that exists but is idle is
    // started before the source is opened.
    if (TFIBTransaction* transaction = database->GetInternalTransaction(); transaction && !transaction->InTransaction())
        transaction->StartTransaction();
    // A Stop may have come while the connection was being made. Nothing has been opened yet, so
    // the stop is reported and the method returns. FStopPosted keeps run() from reporting it again
    // and from treating the run as saved.
    if (Terminated()) {
        FStopPosted = true;
        Post(epStopped);
        return;
    }
    OpenSource(source.get(), FOpenSourceValue);
    // The engine borrows the data set; this method owns it. The pointer is therefore taken back
    // after Execute, before the data set is closed and destroyed.
    FEngine->DataSet = source.get();
    FEngine->Execute();
    FEngine->DataSet = nullptr;
    source->Close();
    source.reset();
    // The transaction ends after the source is closed, by a rollback, so nothing the query did in
    // it is kept. An exception skips these lines, and run() then disconnects the database.
    if (TFIBTransaction* transaction = database->GetInternalTransaction(); transaction && transaction->InTransaction())
        transaction->Rollback();
}

// Thread body. Success, a stop and a failure reported by a std::exception all end in epRunOver, so
// the receiver can treat that message as the end of the run. The more specific epStopped or
// epFailed is posted before it.
void TExportDataThread::run()
{
    // The component saves its file only when the run ends complete (THalvane4Text).
    bool saved = false;
    // Filled only on a failure. After a success or a stop it stays empty in epRunOver.
    QString reason;
    try {
        if (FSourceCopy) {
            FEngine->DataSet = FSourceCopy.get();
            FEngine->Execute();
        } else {
            RunOwnSource();
        }
        // Execute returning normally does not prove that a file exists. A stop reported by the
        // callbacks or an abort noted by the engine both mean that the file was not saved.
        saved = !FStopPosted && !FEngine->LastRunAborted();
        if (!saved && !FStopPosted) {
            // Stopped after the last record: the file was dropped all the same.
            FStopPosted = true;
            Post(epStopped);
        }
    } catch (const std::exception& error) {
        // Whatever is thrown after a stop request counts as a consequence of the stop: no error
        // text is posted and RunFailed stays untouched.
        if (Terminated()) {
            // A statement cancelled by Stop ends as an interruption, not a failure.
            if (!FStopPosted)
                Post(epStopped);
            FStopPosted = true;
        } else {
            // The wizard can be closed while the worker is still running, so it is checked to be
            // alive before its flag is set.
            if (auto* wizard = static_cast<TfmThreadedWizard*>(Wizard); wizard && WizardAlive())
                wizard->RunFailed = true;
            // The application's own exception type supplies its text through Message(); other
            // exceptions give the bytes of what(), read as UTF-8. The full text goes into
            // epFailed, while the shortened reason travels with epRunOver.
            const QString message = dynamic_cast<const Exception*>(&error)
                                        ? static_cast<const Exception&>(error).Message()
                                        : QString::fromUtf8(error.what());
            reason = ExportFailureReason(error, message);
            Post(epFailed, 0,
                 LocalizeString(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s")).replace(QStringLiteral("%s"), message));
        }
    }
    // Drops the borrowed data set on the paths that skipped it: the run on copied rows and a run
    // ended by an exception.
    FEngine->DataSet = nullptr;
    // The value is 0 when the file was saved and 1 when it was not, for a stop and a failure
    // alike.
    Post(epRunOver, saved ? 0 : 1, reason);
    try {
        // The connection is closed on the worker that opened it, after the result was posted, so a
        // slow disconnect does not hold back the result. A run on copied rows has no database copy
        // to close.
        if (DatabaseCopy && DatabaseCopy->GetConnected())
            DatabaseCopy->Disconnect();
    } catch (const std::exception&) {
        // A connection that is gone has nothing left to close.
    }
}

QString ExportFailureReason(const std::exception& error, const QString& message)
{
    if (IsConnectionLostError(error))
        return LocalizeString(QStringLiteral("sConnectionLost"), QStringLiteral("connection lost"));
    QString text = StripFIBMessagePrefix(message).trimmed();
    const qsizetype eol = text.indexOf(QLatin1Char('\n'));
    if (eol >= 0)
        text = text.left(eol).trimmed();
    // Removes a single dot, so a text ending in "..." keeps two of them.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// ---------------------------------------------------------------------------------------
// The wizard

TfmCustomExport::TfmCustomExport(QWidget* parent) : TfmThreadedWizard(parent), FEngine(std::make_unique<TExportEngine>())
{
    setObjectName(QStringLiteral("fmCustomExport"));
    setMinimumSize(598, 433);
    wipWizard->SetCaption(QStringLiteral("Data Wizard - Export Data"));
    TemplateExtension = QStringLiteral("exp");
    TemplateFilter = QStringLiteral("Export Templates (*.exp);;All Files (*)");
    laReady->setText(QStringLiteral("Click \"Run\" to start export."));
    // Must come before the Bind calls, ConnectHandlers and CreateXLSPage, since it creates the
    // pages they use.
    CreateCorePages();
    RTFPage->Bind([this] { return Quiet(); }, [this](TColor& color) { return SelectColor(color); });
    RTFPage->StylePage->Confirm = [](const QString& text) { return ConfirmMessage(text); };
    AskStyleFileNames(RTFPage->StylePage);
    CreateXLSPage();
    XlsxPage->Bind([this] { return Quiet(); }, [this](TColor& color) { return SelectColor(color); });
    AskStyleFileNames(XlsxPage->StylePage);
    DocxPage->Bind([this] { return Quiet(); },
                   [this](TColor& color) { return SelectColor(color); });
    AskStyleFileNames(DocxPage->StylePage);
    ODSPage->Bind([this] { return Quiet(); }, [this](TColor& color) { return SelectColor(color); });
    AskStyleFileNames(ODSPage->StylePage);
    ODTPage->Bind([this] { return Quiet(); }, [this](TColor& color) { return SelectColor(color); });
    AskStyleFileNames(ODTPage->StylePage);
    ExportProgressFrame = new TExportProgressFrame(tsFinish);
    AddBelowReady(ExportProgressFrame);
    SetPageComment(PageIndexOf(tsFinish), QStringLiteral("Run the export"));
    // Set before the controls are first filled, so the SQL page starts with this table name.
    FEngine->SQLOptions()->TableName = QStringLiteral("EXPORT_TABLE");
    ConnectHandlers();
    // The handlers are connected by now, but the first fill does not write back through them
    // because Quiet() is true during it. Passing false lets the user's saved export settings, when
    // there are some, override the engine's format texts.
    SetExportTypeIndex(0);
    LoadControlsFromEngine(false);
}

TfmCustomExport::~TfmCustomExport()
{
    // The worker is released first, while the engine and the other members still exist.
    ReleaseThread();
}

QString TfmCustomExport::GetWindowText() const
{
    QString text = LocalizeString(QStringLiteral("sExportDataWizard"), QStringLiteral("Export Data Wizard"));
    if (Database)
        text += QStringLiteral(" - [") + QString::fromUtf8(Database->GetAlias()) + QLatin1Char(']');
    return text;
}

// Finds the step number by looking through the pages, so callers do not depend on the order of
// insertion. Returns -1 for a widget that is not a page.
int TfmCustomExport::PageIndexOf(QWidget* page) const
{
    for (int i = 0; i < PageCount(); ++i)
        if (Page(i) == page)
            return i;
    return -1;
}

void TfmCustomExport::CreateCorePages()
{
    // Value formats.
    tsFormats = NewPage("tsFormats");
    auto* formatsLayout = new QVBoxLayout(tsFormats);
    auto* gbFormats = Named(tsFormats, "gbFormats", new QGroupBox(QStringLiteral(" Data formats ")));
    auto* grid = new QGridLayout(gbFormats);
    // Edit and Label point at the members to fill, so one table row both creates a control and
    // stores it. Label is given only for the two boolean captions, which UpdateExportTypePages
    // disables together with their edits.
    struct TEditRow {
        QLineEdit** Edit;
        const char* Name;
        const char* Caption;
        QLabel** Label;
    };
    // The order matters: rows 0 to 5 receive the mask hint below, while row 6, Boolean True, and
    // those after it do not. A row added before Currency format would push that one out of the
    // hinted range.
    const TEditRow left[] = {
        {&edIntegerFormat, "edIntegerFormat", "Integer format", nullptr},
        {&edFloatFormat, "edFloatFormat", "Float format", nullptr},
        {&edDateFormat, "edDateFormat", "Date format", nullptr},
        {&edTimeFormat, "edTimeFormat", "Time format", nullptr},
        {&edDateTimeFormat, "edDateTimeFormat", "DateTime format", nullptr},
        {&edCurrencyFormat, "edCurrencyFormat", "Currency format", nullptr},
        {&edBooleanTrue, "edBooleanTrue", "Boolean True", &laBoolTrue},
        {&edBooleanFalse, "edBooleanFalse", "Boolean False", &laBoolFalse},
        {&edNullString, "edNullString", "Null string", nullptr},
    };
    const TEditRow right[] = {
        {&edDecimalSeparator, "edDecimalSeparator", "Decimal Separator", nullptr},
        {&edThousandSeparator, "edThousandSeparator", "Thousand Separator", nullptr},
        {&edDateSeparator, "edDateSeparator", "Date Separator", nullptr},
        {&edTimeSeparator, "edTimeSeparator", "Time Separator", nullptr},
    };
    int row = 0;
    for (const TEditRow& r : left) {
        auto* label = new QLabel(QString::fromLatin1(r.Caption), gbFormats);
        if (r.Label)
            *r.Label = label;
        *r.Edit = NewEdit(gbFormats, r.Name);
        // The six value masks: empty is each format's own default.
        if (row < 6) {
            (*r.Edit)->setPlaceholderText(QStringLiteral("Default of the format"));
            (*r.Edit)->setToolTip(QStringLiteral("Empty: the exact value in data files (CSV, XML, SQL, DIF, SYLK), "
                                                 "the display mask in documents"));
        }
        grid->addWidget(label, row, 0);
        grid->addWidget(*r.Edit, row, 1);
        ++row;
    }
    // Counts from zero again, because the separators share the grid with the left table and stand
    // beside it in columns 2 and 3.
    row = 0;
    for (const TEditRow& r : right) {
        auto* label = new QLabel(QString::fromLatin1(r.Caption), gbFormats);
        *r.Edit = NewEdit(gbFormats, r.Name);
        (*r.Edit)->setMaximumWidth(60);
        grid->addWidget(label, row, 2);
        grid->addWidget(*r.Edit, row, 3);
        ++row;
    }
    formatsLayout->addWidget(gbFormats);
    formatsLayout->addStretch();
    InsertPage(tsFormats, QStringLiteral("Set data formats"));

    // Header and footer.
    tsHeaderFooter = NewPage("tsHeaderFooter");
    auto* hf = new QVBoxLayout(tsHeaderFooter);
    hf->addWidget(new QLabel(QStringLiteral("Header text"), tsHeaderFooter));
    memHeader = Named(tsHeaderFooter, "memHeader", new QPlainTextEdit);
    memHeader->setLineWrapMode(QPlainTextEdit::NoWrap);
    hf->addWidget(memHeader);
    hf->addWidget(new QLabel(QStringLiteral("Footer text"), tsHeaderFooter));
    memFooter = Named(tsHeaderFooter, "memFooter", new QPlainTextEdit);
    memFooter->setLineWrapMode(QPlainTextEdit::NoWrap);
    hf->addWidget(memFooter);
    InsertPage(tsHeaderFooter, QStringLiteral("Set header and footer"));

    // The format's options: one sheet per format family.
    tsExportTypeOptions = NewPage("tsExportTypeOptions");
    auto* options = new QVBoxLayout(tsExportTypeOptions);
    pcExportTypeOptions = Named(tsExportTypeOptions, "pcExportTypeOptions", new QStackedWidget);
    // Pairs the address of a sheet member with its object name. The branches compare addresses to
    // decide which page class to create. The sheets are later shown by pointer, so their order in
    // the stack carries no meaning.
    for (auto [sheet, name] : {std::pair{&tsXLS, "tsXLS"}, {&tsMDB, "tsMDB"}, {&tsRTF, "tsRTF"}, {&tsHTML, "tsHTML"},
                               {&tsPDF, "tsPDF"}, {&tsASCII, "tsASCII"}, {&tsXML, "tsXML"}, {&tsSQL, "tsSQL"},
                               {&tsXlsx, "tsXlsx"}, {&tsDocx, "tsDocx"}, {&tsODS, "tsODS"}, {&tsODT, "tsODT"}}) {
        if (sheet == &tsODS) {
            // The page receives a function and not the component itself, so the component is
            // looked up in the engine at the time of use.
            ODSPage = new TExportODSPage([this] { return FEngine->ODSComponent(); });
            ODSPage->setObjectName(QLatin1String(name));
            tsODS = ODSPage;
        } else if (sheet == &tsODT) {
            ODTPage = new TExportODTPage([this] { return FEngine->ODTComponent(); });
            ODTPage->setObjectName(QLatin1String(name));
            tsODT = ODTPage;
        } else if (sheet == &tsDocx) {
            // The written return type is needed: without the reference the lambda would return a
            // copy of the options, and changes made by the page would be lost. The RTF and PDF
            // pages get theirs in the same way.
            DocxPage = new TExportDocxPage([this]() -> THalvane4DocxOptions& {
                return FEngine->DocxComponent()->DocxOptions();
            });
            DocxPage->setObjectName(QLatin1String(name));
            tsDocx = DocxPage;
        } else if (sheet == &tsXlsx) {
            XlsxPage = new TExportXlsxPage([this] { return FEngine->XlsxComponent(); });
            XlsxPage->setObjectName(QLatin1String(name));
            tsXlsx = XlsxPage;
        } else if (sheet == &tsRTF) {
            RTFPage = new TExportRTFPage([this]() -> TRTFOptions& { return FEngine->RTFComponent()->Options(); });
            RTFPage->setObjectName(QLatin1String(name));
            tsRTF = RTFPage;
        } else if (sheet == &tsHTML) {
            HTMLPage = new TExportHTMLPage;
            HTMLPage->setObjectName(QLatin1String(name));
            tsHTML = HTMLPage;
        } else if (sheet == &tsPDF) {
            PDFPage = new TExportPDFPage;
            PDFPage->setObjectName(QLatin1String(name));
            tsPDF = PDFPage;
        } else if (sheet == &tsMDB) {
            MDBPage = new TExportMDBPage;
            MDBPage->setObjectName(QLatin1String(name));
            tsMDB = MDBPage;
        } else if (sheet == &tsXML) {
            XMLPage = new TExportXMLPage;
            XMLPage->setObjectName(QLatin1String(name));
            tsXML = XMLPage;
        } else if (sheet == &tsASCII) {
            ASCIIPage = new TExportASCIIPage;
            ASCIIPage->setObjectName(QLatin1String(name));
            tsASCII = ASCIIPage;
        } else if (sheet == &tsSQL) {
            SQLPage = new TExportSQLPage;
            SQLPage->setObjectName(QLatin1String(name));
            tsSQL = SQLPage;
        } else if (sheet == &tsXLS) {
            // Its controls are made after the other pages' (see CreateXLSPage).
            XLSPage = new TExportXLSPage([this] { return FEngine.get(); }, nullptr, false);
            XLSPage->setObjectName(QLatin1String(name));
            tsXLS = XLSPage;
        }
        // sheet points at the member, and the branch above has just assigned it, so this reads the
        // new page. Adding the widget before that assignment would pass the old pointer.
        pcExportTypeOptions->addWidget(*sheet);
    }
    options->addWidget(pcExportTypeOptions);
    // Inserted without a caption, because the text names the chosen format. UpdateExportTypePages
    // sets it whenever the type has a sheet.
    InsertPage(tsExportTypeOptions);

    // Record range and result options.
    tsOptions = NewPage("tsOptions");
    auto* o = new QVBoxLayout(tsOptions);
    auto* gbConstraints = Named(tsOptions, "gbConstraints", new QGroupBox(QStringLiteral(" Constraints ")));
    auto* c = new QGridLayout(gbConstraints);
    chExportEmpty = NewCheck(gbConstraints, "chExportEmpty", QStringLiteral("Export empty tables"));
    raExportAll = Named(gbConstraints, "raExportAll", new QRadioButton(QStringLiteral("Export all records")));
    raExportOnly = Named(gbConstraints, "raExportOnly", new QRadioButton(QStringLiteral("Export only")));
    raExportAll->setChecked(true);
    edExportRecCount = NewSpin(gbConstraints, "edExportRecCount", 0, INT_MAX);
    // "Export all records" is the starting choice, so the count is locked until raExportAllClick
    // or LoadControlsFromEngine finds "Export only" chosen.
    edExportRecCount->setEnabled(false);
    laExportRecCount = Named(gbConstraints, "laExportRecCount", new QLabel(QStringLiteral("record(s)")));
    edSkipRecCount = NewSpin(gbConstraints, "edSkipRecCount", 0, INT_MAX);
    c->addWidget(chExportEmpty, 0, 0, 1, 3);
    c->addWidget(raExportAll, 1, 0, 1, 3);
    c->addWidget(raExportOnly, 2, 0);
    c->addWidget(edExportRecCount, 2, 1);
    c->addWidget(laExportRecCount, 2, 2);
    c->addWidget(new QLabel(QStringLiteral("Skip"), gbConstraints), 3, 0);
    c->addWidget(edSkipRecCount, 3, 1);
    c->addWidget(new QLabel(QStringLiteral("record(s)"), gbConstraints), 3, 2);
    c->setColumnStretch(3, 1);
    o->addWidget(gbConstraints);
    chShowFile = NewCheck(tsOptions, "chShowFile", QStringLiteral("Open files after export"));
    chPrintFile = NewCheck(tsOptions, "chPrintFile", QStringLiteral("Print files after export"));
    o->addWidget(chShowFile);
    o->addWidget(chPrintFile);
    o->addStretch();
    InsertPage(tsOptions, QStringLiteral("Set export options"));
}

// Returns true only when the user picked a different colour, so callers can take the result as
// "changed". Cancelling gives an invalid QColor, and picking the same colour again is also no
// change; in both cases color keeps its value.
bool TfmCustomExport::SelectColor(TColor& color)
{
    const QColor chosen = QColorDialog::getColor(ColorToQColor(color), this);
    if (!chosen.isValid())
        return false;
    const TColor value = QColorToColor(chosen);
    if (value == color)
        return false;
    color = value;
    return true;
}

// The result is an empty string when the user cancels the dialog.
QString TfmCustomExport::GetSaveFileName(const QString& title, const QString& proposed, const QString& filter)
{
    return QFileDialog::getSaveFileName(this, title, proposed, filter);
}

QString TfmCustomExport::GetOpenFileName(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(this, title, QString(), filter);
}

void TfmCustomExport::AskStyleFileNames(TExportStylePage* page)
{
    // Filter and extension are taken as copies, since the two callbacks below run long after this
    // method has returned.
    const QString filter = page->Config().FileFilter;
    const QString extension = QLatin1Char('.') + page->Config().FileExtension;
    page->AskOpenName = [this, filter] {
        return GetOpenFileName(QStringLiteral("Load styles"), filter);
    };
    page->AskSaveName = [this, filter, extension] {
        QString name = GetSaveFileName(QStringLiteral("Save styles"), QString(), filter);
        // The extension is added only when the typed name has none: with extension "abc", "mine"
        // becomes "mine.abc", while "mine.v2" already has a suffix and stays as it is. A cancelled
        // dialog stays empty and does not turn into a bare extension.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += extension;
        return name;
    };
}

void TfmCustomExport::CreateXLSPage()
{
    // Made inside the window after the other pages, the XLS controls follow theirs in the
    // tab order, and the sheet's size follows what they show once filled.
    XLSPage->MakeControls();
    // Narrower than Quiet(): the page learns of a reload, but not that LoadControlsFromEngine is
    // filling the controls.
    XLSPage->Reloading = [this] { return IsReloading(); };
    XLSPage->OptionsShown = [this] { return ActivePage() == tsExportTypeOptions; };
    XLSPage->Ask = {[this](TColor& color) { return SelectColor(color); },
                    [this](const QString& title, const QString& proposed, const QString& filter) {
                        return GetSaveFileName(title, proposed, filter);
                    },
                    [this](const QString& title, const QString& filter) { return GetOpenFileName(title, filter); }};
}

// Tells the handlers that a change of a control did not come from the user and must not be written
// to the engine. FFilling covers LoadControlsFromEngine, which would otherwise trigger writes
// while it is still reading.
bool TfmCustomExport::Quiet() const
{
    return FFilling || IsReloading() || !FEngine;
}

void TfmCustomExport::ConnectHandlers()
{
    HTMLPage->Bind([this] { return FEngine->HTMLComponent(); }, [this] { return Quiet(); },
                   {[this](TColor& color) { return SelectColor(color); },
                    [this](const QString& title, const QString& proposed, const QString& filter) {
                        return GetSaveFileName(title, proposed, filter);
                    },
                    [this](const QString& title, const QString& filter) { return GetOpenFileName(title, filter); }});
    PDFPage->Bind([this]() -> TPDFOptions& { return FEngine->PDFComponent()->Options(); }, [this] { return Quiet(); },
                  [this](TColor& color) { return SelectColor(color); });
    // The handlers below keep this raw pointer and the ones obtained from it, such as the formats
    // and the SQL options. FEngine therefore has to stay the same object for the life of the
    // wizard; loading a template refills it and does not replace it.
    TExportEngine* e = FEngine.get();
    // The three helpers connect a control and put the Quiet() test in front of the given action,
    // so the actions themselves need no such check.
    auto text = [this](QLineEdit* edit, auto apply) {
        connect(edit, &QLineEdit::textChanged, this, [this, apply](const QString& value) {
            if (!Quiet())
                apply(value);
        });
    };
    auto check = [this](QCheckBox* box, auto apply) {
        connect(box, &QCheckBox::toggled, this, [this, apply](bool value) {
            if (!Quiet())
                apply(value);
        });
    };
    auto spin = [this](QSpinBox* box, auto apply) {
        connect(box, &QSpinBox::valueChanged, this, [this, apply](int value) {
            if (!Quiet())
                apply(value);
        });
    };
    TExportFormats* f = e->Formats();
    // Evaluated at each change and not once, so switching AutoSaveFormat takes effect with the
    // next keystroke. A null result means that the change goes to the engine alone.
    auto settings = [this] { return DataExportSettings && DataExportSettings->AutoSaveFormat ? DataExportSettings : nullptr; };
    // Ties an edit to two fields through member pointers: the text in the engine's formats and its
    // UTF-8 counterpart in the saved settings.
    struct TFormatEdit {
        QLineEdit* Edit;
        QString TExportFormats::*Member;
        QByteArray TBaseDataExportOptions::*Setting;
    };
    for (const TFormatEdit& fe : {TFormatEdit{edIntegerFormat, &TExportFormats::IntegerFormat, &TBaseDataExportOptions::IntegerFormat},
                                  {edFloatFormat, &TExportFormats::FloatFormat, &TBaseDataExportOptions::FloatFormat},
                                  {edDateFormat, &TExportFormats::DateFormat, &TBaseDataExportOptions::DateFormat},
                                  {edTimeFormat, &TExportFormats::TimeFormat, &TBaseDataExportOptions::TimeFormat},
                                  {edDateTimeFormat, &TExportFormats::DateTimeFormat, &TBaseDataExportOptions::DateTimeFormat},
                                  {edCurrencyFormat, &TExportFormats::CurrencyFormat, &TBaseDataExportOptions::CurrencyFormat},
                                  {edBooleanTrue, &TExportFormats::BooleanTrue, &TBaseDataExportOptions::BooleanTrue},
                                  {edBooleanFalse, &TExportFormats::BooleanFalse, &TBaseDataExportOptions::BooleanFalse},
                                  {edNullString, &TExportFormats::NullString, &TBaseDataExportOptions::NullString}}) {
        // fe is captured by value because the list it comes from is gone once the loop ends, while
        // the handler lives as long as the wizard.
        text(fe.Edit, [f, fe, settings](const QString& value) {
            f->*fe.Member = value;
            if (TBaseDataExportOptions* s = settings())
                s->*fe.Setting = value.toUtf8();
        });
    }
    struct TSeparatorEdit {
        QLineEdit* Edit;
        QChar TExportFormats::*Member;
        void (TBaseDataExportOptions::*Setter)(QChar);
    };
    for (const TSeparatorEdit& se :
         {TSeparatorEdit{edDecimalSeparator, &TExportFormats::DecimalSeparator, &TBaseDataExportOptions::SetDecimalSeparator},
          {edThousandSeparator, &TExportFormats::ThousandSeparator, &TBaseDataExportOptions::SetThousandSeparator},
          {edDateSeparator, &TExportFormats::DateSeparator, &TBaseDataExportOptions::SetDateSeparator},
          {edTimeSeparator, &TExportFormats::TimeSeparator, &TBaseDataExportOptions::SetTimeSeparator}}) {
        text(se.Edit, [f, se, settings](const QString& value) {
            // The text is converted once, so the engine and the saved settings receive the same
            // character.
            const QChar ch = SeparatorFromText(value);
            f->*se.Member = ch;
            if (TBaseDataExportOptions* s = settings())
                (s->*se.Setter)(ch);
        });
    }
    // The engine keeps the header as a list of lines. Empty lines are kept: "A\n" gives "A" and an
    // empty line, and a cleared edit gives a list holding one empty string, not an empty list.
    connect(memHeader, &QPlainTextEdit::textChanged, this, [this, e] {
        if (!Quiet())
            e->Header = memHeader->toPlainText().split(QLatin1Char('\n'));
    });
    connect(memFooter, &QPlainTextEdit::textChanged, this, [this, e] {
        if (!Quiet())
            e->Footer = memFooter->toPlainText().split(QLatin1Char('\n'));
    });
    check(chShowFile, [e](bool v) { e->Options()->ShowFile = v; });
    check(chPrintFile, [e](bool v) { e->Options()->PrintFile = v; });
    check(chExportEmpty, [e](bool v) { e->Options()->ExportEmpty = v; });
    spin(edSkipRecCount, [e](int v) { e->Options()->SkipRecCount = v; });
    spin(edExportRecCount, [e](int v) { e->Options()->ExportRecCount = v; });
    // A switch makes both buttons emit toggled, one with false and one with true. Reacting to true
    // alone runs the handler once per switch.
    for (QRadioButton* r : {raExportAll, raExportOnly})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                raExportAllClick();
        });

    ASCIIPage->Bind(e->ASCIIOptions(), [this] { return Quiet(); });

    XMLPage->Bind(&e->XMLOptions(), [this] { return Quiet(); });
    SQLPage->Bind(e->SQLOptions(), [this] { return Quiet(); });

    MDBPage->Bind(e->MDBOptions(), [this] { return Quiet(); });
}

void TfmCustomExport::raExportAllClick()
{
    // The enabling is done even while Quiet() is true, so the count field follows the buttons
    // during a fill too. Only the write to the engine is held back.
    const bool only = raExportOnly->isChecked();
    edExportRecCount->setEnabled(only);
    laExportRecCount->setEnabled(only);
    if (!Quiet())
        FEngine->Options()->ExportMode = only ? exmNumber : exmAll;
}

void TfmCustomExport::SetExportTypeIndex(int index)
{
    // The index has no place for TExportEnums::aeSQL, so that ordinal is stepped over. If it were
    // 7, index 6 would give 6 and index 7 would give 8, and no index would give 7.
    const int ordinal = index < TExportEnums::aeSQL ? index : index + 1;
    FEngine->SetExportType(TAllowedExport(ordinal));
    UpdateExportTypePages();
}

// Fits the wizard's steps to the engine's current type. It has to run after each change of the
// type, and runs again at the end of LoadControlsFromEngine, since a template can bring another
// type.
void TfmCustomExport::UpdateExportTypePages()
{
    const TAllowedExport type = FEngine->ExportType();
    QWidget* sheet = nullptr;
    switch (type) {
    case aeXLS:
        sheet = tsXLS;
        break;
    case aeMDB:
        sheet = tsMDB;
        break;
    // Both types share the RTF sheet. Here and for the other sheets with a style page, the page is
    // put back on its first tab on each call.
    case aeDOC:
    case aeRTF:
        sheet = tsRTF;
        RTFPage->StylePage->pcStyles->setCurrentIndex(0);
        break;
    case aeHTML:
        sheet = tsHTML;
        break;
    case aePDF:
        sheet = tsPDF;
        break;
    // Both text types share one sheet, and ShowFormat tells it which of the two to present.
    case aeTXT:
    case aeCSV:
        sheet = tsASCII;
        ASCIIPage->ShowFormat(type == aeCSV);
        break;
    case aeXML:
        sheet = tsXML;
        break;
    case aeSQL:
        sheet = tsSQL;
        break;
    case aeXlsx:
        sheet = tsXlsx;
        XlsxPage->StylePage->pcStyles->setCurrentIndex(0);
        break;
    case aeDocx:
        sheet = tsDocx;
        DocxPage->StylePage->pcStyles->setCurrentIndex(0);
        break;
    case aeODS:
        sheet = tsODS;
        ODSPage->StylePage->pcStyles->setCurrentIndex(0);
        break;
    case aeODT:
        sheet = tsODT;
        ODTPage->StylePage->pcStyles->setCurrentIndex(0);
        break;
    // Types without a case, such as aeDIF, aeSYLK and aeDBF, leave sheet null, and the options
    // step is then hidden.
    default:
        break;
    }
    SetTabVisible(PageIndexOf(tsExportTypeOptions), sheet != nullptr);
    SetTabVisible(PageIndexOf(tsFormats), FEngine->HasDataFormats());
    // A new type gets the header and footer step unless it is added to this list of exceptions.
    const bool headerFooter = type != aeMDB && type != aeDIF && type != aeSYLK && type != aeXML && type != aeDBF;
    SetTabVisible(PageIndexOf(tsHeaderFooter), headerFooter);
    // The texts of the hidden step are left alone when there is no sheet. Otherwise the caption
    // takes the type's name: for the name "CSV" it reads "Customize CSV export options."
    if (sheet) {
        pcExportTypeOptions->setCurrentWidget(sheet);
        SetPageComment(PageIndexOf(tsExportTypeOptions),
                       LocalizeString(QStringLiteral("sExportTypeOptions"), QStringLiteral("Customize %s export options."))
                           .replace(QStringLiteral("%s"), ExportTypeName(type)));
    }
    const bool booleans = type != aeXLS;
    for (QWidget* w : std::initializer_list<QWidget*>{laBoolTrue, edBooleanTrue, laBoolFalse, edBooleanFalse})
        w->setEnabled(booleans);
}

// Fills the controls from the engine. With false, the nine format texts come from
// DataExportSettings when it exists; with true they are the engine's own, as needed after a
// template was loaded. Everything else comes from the engine in both cases.
void TfmCustomExport::LoadControlsFromEngine(bool formatsFromEngine)
{
    TExportEngine* e = FEngine.get();
    {
        // Silences the handlers for this block. The guard resets the flag at the closing brace,
        // also when something in between throws; a flag left on would make the wizard ignore all
        // later edits.
        FFilling = true;
        struct TDone {
            bool& Flag;
            ~TDone() { Flag = false; }
        } done{FFilling};
        chShowFile->setChecked(e->Options()->ShowFile);
        chPrintFile->setChecked(e->Options()->PrintFile);
        chExportEmpty->setChecked(e->Options()->ExportEmpty);
        edSkipRecCount->setValue(e->Options()->SkipRecCount);
        edExportRecCount->setValue(e->Options()->ExportRecCount);
        const bool only = e->Options()->ExportMode == exmNumber;
        // Both calls are needed. The checked button of an exclusive pair cannot be unchecked
        // directly, so going back to "all" works by checking raExportAll, which releases the other
        // one.
        raExportOnly->setChecked(only);
        raExportAll->setChecked(!only);
        // Set here as well, because a button whose state did not change emits no signal and so
        // would not update the count field.
        edExportRecCount->setEnabled(only);
        laExportRecCount->setEnabled(only);

        const TExportFormats* f = e->Formats();
        const TBaseDataExportOptions* s = formatsFromEngine ? nullptr : DataExportSettings;
        auto pick = [s](const QString& engine, const QByteArray& setting) {
            return s ? QString::fromUtf8(setting) : engine;
        };
        // The arguments are evaluated before pick is called, so the test of s has to be made at
        // the call too. Without it a null settings pointer would be read.
        edIntegerFormat->setText(pick(f->IntegerFormat, s ? s->IntegerFormat : QByteArray()));
        edFloatFormat->setText(pick(f->FloatFormat, s ? s->FloatFormat : QByteArray()));
        edDateFormat->setText(pick(f->DateFormat, s ? s->DateFormat : QByteArray()));
        edTimeFormat->setText(pick(f->TimeFormat, s ? s->TimeFormat : QByteArray()));
        edDateTimeFormat->setText(pick(f->DateTimeFormat, s ? s->DateTimeFormat : QByteArray()));
        edCurrencyFormat->setText(pick(f->CurrencyFormat, s ? s->CurrencyFormat : QByteArray()));
        edBooleanTrue->setText(pick(f->BooleanTrue, s ? s->BooleanTrue : QByteArray()));
        edBooleanFalse->setText(pick(f->BooleanFalse, s ? s->BooleanFalse : QByteArray()));
        edNullString->setText(pick(f->NullString, s ? s->NullString : QByteArray()));

        // Reverse of the split in the text handlers, so the same lines come back.
        memHeader->setPlainText(e->Header.join(QLatin1Char('\n')));
        memFooter->setPlainText(e->Footer.join(QLatin1Char('\n')));

        PDFPage->LoadFromOptions();
        HTMLPage->LoadFromComponent();

        MDBPage->LoadFrom(*e->MDBOptions());
        XLSPage->ShowXLSAdvanced();
        RTFPage->LoadFromOptions();
        XlsxPage->LoadFromComponent();
        DocxPage->LoadFromOptions();
        ODSPage->LoadFromComponent();
        ODTPage->LoadFromComponent();

        ASCIIPage->LoadFrom(*e->ASCIIOptions());

        XMLPage->LoadFrom(e->XMLOptions());

        SQLPage->LoadFrom(*e->SQLOptions());
    }
    // The format texts the edits show are the engine's from now on.
    TExportFormats* f = e->Formats();
    // The handlers were silent during the fill, so a text taken from the settings is so far only
    // on screen. If the settings hold "0" and the engine an empty mask, the edit shows "0", and
    // this copy makes the export use it.
    f->IntegerFormat = edIntegerFormat->text();
    f->FloatFormat = edFloatFormat->text();
    f->DateFormat = edDateFormat->text();
    f->TimeFormat = edTimeFormat->text();
    f->DateTimeFormat = edDateTimeFormat->text();
    f->CurrencyFormat = edCurrencyFormat->text();
    f->BooleanTrue = edBooleanTrue->text();
    f->BooleanFalse = edBooleanFalse->text();
    f->NullString = edNullString->text();
    // Placed after the copy above, so that the XLS page reads an engine that already has the final
    // format texts.
    XLSPage->LoadFromEngine();
    ASCIIPage->UpdateQuoteEnabled();
    UpdateExportTypePages();
}

void TfmCustomExport::LoadTemplate(const QString& fileName)
{
    RestoreTemplate(fileName);
}

// Reads a template into the engine and then shows it. Returns false when the engine could not load
// the file, in which case the controls are not refilled.
bool TfmCustomExport::RestoreTemplate(const QString& fileName)
{
    // File and section must be set first, since LoadFromIni takes no arguments and works with what
    // the engine was told here.
    FEngine->SetIniFileName(fileName);
    FEngine->SetIniSection(TExportEngine::kTemplateSection);
    // The strip styles are the template's, also when it has none.
    FEngine->XLSComponent()->StripStyles().Clear();
    FEngine->RTFComponent()->Options().StripStyles.clear();
    if (!FEngine->LoadFromIni())
        return false;
    // True, because the template's formats have to win over the user's saved settings.
    LoadControlsFromEngine(true);
    return true;
}

void TfmCustomExport::SaveTemplate(const QString& fileName)
{
    // The base class works on the file first, and StoreTemplate then writes the engine's settings
    // under the same file name.
    TfmThreadedWizard::SaveTemplate(fileName);
    StoreTemplate(fileName);
}

bool TfmCustomExport::StoreTemplate(const QString& fileName)
{
    // The XLS page hands over its option formats before the engine is written, just as before a
    // run; otherwise the template could miss its latest edits.
    XLSPage->StoreXLSOptionFormats();
    TExportEngine* engine = FEngine.get();
    engine->SetIniFileName(fileName);
    engine->SetIniSection(TExportEngine::kTemplateSection);
    // Asked for a property, the handler lets the engine decide whether it belongs in a template.
    // It captures the engine by plain pointer, which holds because the engine itself keeps the
    // handler.
    engine->SetIniPropertyHandler([engine](QObject*, const QByteArray& property, bool& accept) {
        accept = engine->StoresProperty(property);
    });
    return engine->SaveToIni();
}

// Creates the query without opening it. The caller becomes its owner, as the thread's constructor
// does through FOwnSource, and a null database gives null.
TDataSet* TfmCustomExport::GetSourceQuery(TIFDatabase* database, const QString& sql)
{
    return database ? database->CreateDataSet(sql) : nullptr;
}

TExportDataThread* TfmCustomExport::CreateExportThread()
{
    return new TExportDataThread(this, ExportProgressFrame);
}

TWizardThread* TfmCustomExport::CreateThread()
{
    return CreateExportThread();
}

void TfmCustomExport::BeforeStop()
{
    // The cast gives null when there is no thread or when it is of another class, so a stop
    // without a running export does nothing here.
    if (auto* thread = qobject_cast<TExportDataThread*>(Thread.data()))
        thread->CancelRun();
}

void TfmCustomExport::aReadyExecute()
{
    // Has to precede the base call that starts the run, because the thread takes its copy of the
    // engine's settings when it is constructed.
    XLSPage->StoreXLSOptionFormats();
    TfmThreadedWizard::aReadyExecute();
}

void TfmCustomExport::PageChanged()
{
    TfmThreadedWizard::PageChanged();
    if (ActivePage() != tsExportTypeOptions)
        return;
    // The list of the shown option sheet takes the keyboard, and its editors show its node.
    QWidget* sheet = pcExportTypeOptions->currentWidget();
    // Stays null for sheets without such a list: HTML, MDB, ASCII, XML and SQL. The method then
    // leaves the focus where the base class put it.
    TcxTreeList* list = nullptr;
    if (sheet == tsXLS)
        list = XLSPage->GetActiveXLSFormatList();
    else if (sheet == tsRTF)
        list = RTFPage->StylePage->ActiveList();
    else if (sheet == tsXlsx)
        list = XlsxPage->StylePage->ActiveList();
    else if (sheet == tsDocx)
        list = DocxPage->StylePage->ActiveList();
    else if (sheet == tsODS)
        list = ODSPage->StylePage->ActiveList();
    else if (sheet == tsODT)
        list = ODTPage->StylePage->ActiveList();
    else if (sheet == tsPDF)
        list = PDFPage->tlPDFFonts;
    // A list that is hidden, for instance on a style tab not in front, or disabled cannot usefully
    // take the keyboard, so its editors are not refreshed either.
    if (!list || !list->isVisible() || !list->isEnabled())
        return;
    list->setFocus(Qt::OtherFocusReason);
    // Moving the focus does not change the list's current node, so no change event can be counted
    // on to fill the editors. They are refreshed explicitly. The last branch serves the PDF fonts,
    // by calling the list's own handler with no previous node.
    if (sheet == tsXLS)
        XLSPage->lstXLSFieldsChangeNode();
    else if (sheet == tsRTF)
        RTFPage->StylePage->ShowFocused();
    else if (sheet == tsXlsx)
        XlsxPage->StylePage->ShowFocused();
    else if (sheet == tsDocx)
        DocxPage->StylePage->ShowFocused();
    else if (sheet == tsODS)
        ODSPage->StylePage->ShowFocused();
    else if (sheet == tsODT)
        ODTPage->StylePage->ShowFocused();
    else if (list->OnFocusedNodeChanged && list->FocusedNode())
        list->OnFocusedNodeChanged(list, nullptr, list->FocusedNode());
}

} // namespace harlock
