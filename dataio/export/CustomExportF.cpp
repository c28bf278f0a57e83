#include "dataio/export/CustomExportF.h"
#include "dataio/export/ExportASCIIPage.h"
#include "dataio/export/ExportMDBPage.h"
#include "dataio/export/ExportPDFPage.h"

#include "dataio/export/ExportSQLPage.h"

#include "dataio/export/ExportProgressFm.h"
#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXMLPage.h"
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
#include "platform/db/FIBDataSet.h"
#include "shell/wizards/dnWInfoPanel.h"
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

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption)
{
    return Named(parent, name, new QCheckBox(caption));
}

QLineEdit* NewEdit(QWidget* parent, const char* name)
{
    return Named(parent, name, new QLineEdit);
}

QSpinBox* NewSpin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = Named(parent, name, new QSpinBox);
    spin->setRange(minimum, maximum);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

QWidget* NewPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    return page;
}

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
    FEngine->Assign(wizard->GetEngine());
    FOpenSourceValue = wizard->OpenSourceValue;
    FEngine->OnBeginExport = [this](THalvane4*) {
        FBalancer->Reset();
        Post(epBeginExport);
    };
    FEngine->OnExportedRecord = [this](THalvane4* sender, int recNo) { ExportedRecord(sender, recNo); };
    FEngine->OnSkippedRecord = [this](THalvane4* sender, int) {
        Post(epSkippedRecord);
        WaitWhilePaused();
        if (Terminated())
            sender->Abort();
    };
    FEngine->OnStopExport = [this](THalvane4*, bool& canContinue) {
        canContinue = !Terminated();
        if (!canContinue)
            FStopPosted = true;
        Post(epStopped);
    };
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
        TdxMemData* copy = nullptr;
        if (source && source->Active() && MakeExportDataSet(source, false, true, false, false, copy) && copy) {
            copy->setObjectName(source->objectName());
            FSourceCopy.reset(copy);
        } else {
            FSourceCopy.reset(new TdxMemData);
            FSourceCopy->setObjectName(source ? source->objectName() : QStringLiteral("DataSet"));
        }
    } else {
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
    requestInterruption();
    wait();
}

void TExportDataThread::Post(int32_t code, intptr_t value, const QString& text)
{
    TExportProgressFrame::PostExportProgress(FFrame, code, value, text,
                                             [this] { return isInterruptionRequested() || !WizardAlive(); });
}

void TExportDataThread::ExportedRecord(THalvane4* sender, int recNo)
{
    if (FBalancer->Step(recNo + 1)) {
        Post(epExportedRecords, FBalancer->GetCount());
        FBalancer->ResetCount();
    }
    WaitWhilePaused();
    if (Terminated())
        sender->Abort();
}

void TExportDataThread::CancelRun()
{
    requestInterruption();
    if (TIFDatabase* database = FOwnDatabase.load())
        if (TpFIBDatabase* fib = database->GetFIBDatabase())
            fib->CancelOperation();
    FEngine->Abort();
}

void TExportDataThread::OpenSource(TDataSet* dataSet, int value)
{
    Q_UNUSED(value);
    if (const TBaseServer* server = GetBaseServer())
        server->OpenDataSet(dataSet);
    else
        dataSet->Open();
}

void TExportDataThread::RunOwnSource()
{
    auto* database = qobject_cast<TIFDatabase*>(DatabaseCopy.get());
    if (!database)
        throw Exception(LocalizeString(QStringLiteral("sNoExportSource"), QStringLiteral("There is no database to export from.")));
    database->RaiseConnectErrors = true;
    if (!database->GetConnected() && !database->Connect())
        throw Exception(LocalizeString(QStringLiteral("sNoExportConnection"), QStringLiteral("Cannot connect to the database.")));
    FOwnDatabase.store(database);
    // A Stop the server leaves unanswered for the cancel bound (a silent network: the
    // read-ahead fetch, a rollback) ends the attachment, so the run ends too.
    const TFIBCancelWatch bound(database->GetFIBDatabase(), [this] { return isInterruptionRequested(); },
                                std::chrono::milliseconds(10), std::chrono::milliseconds(CancelBoundMs));
    struct TForget {
        std::atomic<TIFDatabase*>& Slot;
        ~TForget() { Slot.store(nullptr); }
    } forget{FOwnDatabase};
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
    if (TFIBTransaction* transaction = database->GetInternalTransaction(); transaction && !transaction->InTransaction())
        transaction->StartTransaction();
    if (Terminated()) {
        FStopPosted = true;
        Post(epStopped);
        return;
    }
    OpenSource(source.get(), FOpenSourceValue);
    FEngine->DataSet = source.get();
    FEngine->Execute();
    FEngine->DataSet = nullptr;
    source->Close();
    source.reset();
    if (TFIBTransaction* transaction = database->GetInternalTransaction(); transaction && transaction->InTransaction())
        transaction->Rollback();
}

void TExportDataThread::run()
{
    // The component saves its file only when the run ends complete (THalvane4Text).
    bool saved = false;
    QString reason;
    try {
        if (FSourceCopy) {
            FEngine->DataSet = FSourceCopy.get();
            FEngine->Execute();
        } else {
            RunOwnSource();
        }
        saved = !FStopPosted && !FEngine->LastRunAborted();
        if (!saved && !FStopPosted) {
            // Stopped after the last record: the file was dropped all the same.
            FStopPosted = true;
            Post(epStopped);
        }
    } catch (const std::exception& error) {
        if (Terminated()) {
            // A statement cancelled by Stop ends as an interruption, not a failure.
            if (!FStopPosted)
                Post(epStopped);
            FStopPosted = true;
        } else {
            if (auto* wizard = static_cast<TfmThreadedWizard*>(Wizard); wizard && WizardAlive())
                wizard->RunFailed = true;
            const QString message = dynamic_cast<const Exception*>(&error)
                                        ? static_cast<const Exception&>(error).Message()
                                        : QString::fromUtf8(error.what());
            reason = ExportFailureReason(error, message);
            Post(epFailed, 0,
                 LocalizeString(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s")).replace(QStringLiteral("%s"), message));
        }
    }
    FEngine->DataSet = nullptr;
    Post(epRunOver, saved ? 0 : 1, reason);
    try {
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
    CreateCorePages();
    CreateHTMLPage();
    CreateRTFPage();
    CreateXLSPage();
    CreateXlsxPage();
    CreateDocxPage();
    CreateODFPages();
    ExportProgressFrame = new TExportProgressFrame(tsFinish);
    if (auto* layout = qobject_cast<QVBoxLayout*>(tsFinish->layout()))
        layout->insertWidget(layout->indexOf(laReady) + 1, ExportProgressFrame, 1);
    else
        tsFinish->layout()->addWidget(ExportProgressFrame);
    SetPageComment(PageIndexOf(tsFinish), QStringLiteral("Run the export"));
    FEngine->SQLOptions()->TableName = QStringLiteral("EXPORT_TABLE");
    ConnectHandlers();
    SetExportTypeIndex(0);
    LoadControlsFromEngine(false);
}

TfmCustomExport::~TfmCustomExport()
{
    if (Thread) {
        disconnect(Thread, nullptr, this, nullptr);
        Thread->WizardGone();
        if (!ThreadFreesItself) {
            delete Thread.data();
            Thread = nullptr;
        }
    }
}

QString TfmCustomExport::GetWindowText() const
{
    QString text = LocalizeString(QStringLiteral("sExportDataWizard"), QStringLiteral("Export Data Wizard"));
    if (Database)
        text += QStringLiteral(" - [") + QString::fromUtf8(Database->GetAlias()) + QLatin1Char(']');
    return text;
}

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
    struct TEditRow {
        QLineEdit** Edit;
        const char* Name;
        const char* Caption;
        QLabel** Label;
    };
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
    for (auto [sheet, name] : {std::pair{&tsXLS, "tsXLS"}, {&tsMDB, "tsMDB"}, {&tsRTF, "tsRTF"}, {&tsHTML, "tsHTML"},
                               {&tsPDF, "tsPDF"}, {&tsASCII, "tsASCII"}, {&tsXML, "tsXML"}, {&tsSQL, "tsSQL"},
                               {&tsXlsx, "tsXlsx"}, {&tsDocx, "tsDocx"}, {&tsODS, "tsODS"}, {&tsODT, "tsODT"}}) {
        if (sheet == &tsPDF) {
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
        } else {
            *sheet = NewPage(name);
        }
        pcExportTypeOptions->addWidget(*sheet);
    }
    options->addWidget(pcExportTypeOptions);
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

namespace {

// Calls back when the watched widget is clicked, or the pointer enters or leaves it.
class TPointerFilter : public QObject {
public:
    TPointerFilter(QObject* parent, std::function<void()> click, std::function<void(bool)> hover = {})
        : QObject(parent), FClick(std::move(click)), FHover(std::move(hover))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && FClick) {
                FClick();
                return true;
            }
            break;
        case QEvent::Enter:
            if (FHover)
                FHover(true);
            break;
        case QEvent::Leave:
            if (FHover)
                FHover(false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FClick;
    std::function<void(bool)> FHover;
};

void Paint(QWidget* widget, QPalette::ColorRole role, TColor color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(role, ColorToQColor(color));
    widget->setPalette(palette);
}

} // namespace

void TfmCustomExport::CreateHTMLPage()
{
    auto* layout = new QVBoxLayout(tsHTML);
    pcHTMLOptions = Named(tsHTML, "pcHTMLOptions", new QTabWidget);
    layout->addWidget(pcHTMLOptions);

    // Preview.
    auto* preview = NewPage("tsHTMLPreview");
    auto* pv = new QVBoxLayout(preview);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Template"), preview));
    cbTemplate = Named(preview, "cbTemplate", new QComboBox);
    cbTemplate->addItems({QStringLiteral("Custom"), QStringLiteral("Black&White"), QStringLiteral("Classic"),
                          QStringLiteral("ColorFul"), QStringLiteral("Gray"), QStringLiteral("MS_Money"),
                          QStringLiteral("Murky"), QStringLiteral("Olive"), QStringLiteral("Plain"),
                          QStringLiteral("Simple")});
    top->addWidget(cbTemplate, 1);
    buLoadHTMLTemplate = Named(preview, "buLoadHTMLTemplate", new QPushButton(QStringLiteral("&Load template...")));
    buSaveHTMLTemplate = Named(preview, "buSaveHTMLTemplate", new QPushButton(QStringLiteral("&Save template... ")));
    top->addWidget(buLoadHTMLTemplate);
    top->addWidget(buSaveHTMLTemplate);
    pv->addLayout(top);
    paHTMLBackgroundColor = Named(preview, "paHTMLBackgroundColor", new QFrame);
    paHTMLBackgroundColor->setAutoFillBackground(true);
    paHTMLBackgroundColor->setFrameShape(QFrame::StyledPanel);
    paHTMLBackgroundColor->setToolTip(QStringLiteral("Click to select background color"));
    auto* bg = new QVBoxLayout(paHTMLBackgroundColor);
    auto label = [](QWidget* parent, const char* name, const QString& text, const QString& hint) {
        auto* l = Named(parent, name, new QLabel(text));
        l->setToolTip(hint);
        return l;
    };
    bg->addWidget(label(paHTMLBackgroundColor, "laHTMLTextFontColor", QStringLiteral("Default text"),
                        QStringLiteral("Click to select default font color")));
    auto* links = new QHBoxLayout;
    for (auto [name, text, hint] :
         {std::tuple{"laHTMLLinkColor", "Non-visited link", "Click to select non-visited link color"},
          std::tuple{"laHTMLVLinkColor", "Visited link", "Click to select visited link color"},
          std::tuple{"laHTMLALinkColor", "Active link", "Click to select active link color"}}) {
        QLabel* l = label(paHTMLBackgroundColor, name, QLatin1String(text), QLatin1String(hint));
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        links->addWidget(l);
    }
    links->addStretch();
    bg->addLayout(links);
    auto* table = new QGridLayout;
    table->setSpacing(1);
    const char* rows[5][3] = {{"Num", "Name", "Age"},
                              {" 1", " John", " 34"},
                              {" 2", " Marcella", " 27"},
                              {" 3", " Alex", " 25"},
                              {" 4", " Julia", " 48"}};
    int tableLabel = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            QString panelName;
            QString panelHint;
            QString labelName;
            QString labelHint;
            if (r == 0) {
                panelName = QStringLiteral("paHTMLHeadersRowBgColor_%1").arg(c + 1);
                panelHint = QStringLiteral("Click to select header row color");
                labelName = QStringLiteral("laHTMLHeadersRowFontColor_%1").arg(c + 1);
                labelHint = QStringLiteral("Click to select header font color");
            } else {
                const bool odd = r % 2 == 0;
                const int n = (r <= 2 ? 0 : 3) + c + 1;
                panelName = (odd ? QStringLiteral("paHTMLOddRowBgColor_%1") : QStringLiteral("paHTMLTableBgColor_%1"))
                                .arg(n);
                panelHint = odd ? QStringLiteral("Click to select even row color")
                                : QStringLiteral("Click to select odd row color");
                labelName = QStringLiteral("laHTMLTableFontColor_%1").arg(++tableLabel);
                labelHint = QStringLiteral("Click to select table font color");
            }
            auto* cell = new QFrame(paHTMLBackgroundColor);
            cell->setObjectName(panelName);
            cell->setToolTip(panelHint);
            cell->setAutoFillBackground(true);
            cell->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            auto* cl = new QHBoxLayout(cell);
            cl->setContentsMargins(4, 2, 4, 2);
            auto* text = new QLabel(QLatin1String(rows[r][c]), cell);
            text->setObjectName(labelName);
            text->setToolTip(labelHint);
            cl->addWidget(text);
            table->addWidget(cell, r, c);
        }
    bg->addLayout(table);
    bg->addStretch();
    pv->addWidget(paHTMLBackgroundColor, 1);
    pcHTMLOptions->addTab(preview, QStringLiteral("&Preview"));

    // Basic.
    auto* basic = NewPage("tsHTMLBasic");
    auto* b = new QVBoxLayout(basic);
    auto* title = new QFormLayout;
    edHTMLTitle = NewEdit(basic, "edHTMLTitle");
    title->addRow(QStringLiteral("Title"), edHTMLTitle);
    b->addLayout(title);
    auto* gbCSS = Named(basic, "gbHTMLCSS", new QGroupBox(QStringLiteral(" Cascade style sheet options ")));
    auto* css = new QGridLayout(gbCSS);
    raInternal = Named(gbCSS, "raInternal", new QRadioButton(QStringLiteral("Internal")));
    raExternal = Named(gbCSS, "raExternal", new QRadioButton(QStringLiteral("External")));
    raInternal->setChecked(true);
    laHTMLCSSFileName = Named(gbCSS, "laHTMLCSSFileName", new QLabel(QStringLiteral("CSS file name")));
    edHTMLCSSFileName = NewEdit(gbCSS, "edHTMLCSSFileName");
    auto* buCSS = Named(gbCSS, "buHTMLCSSFileName", new QPushButton(QStringLiteral("...")));
    chHTMLOverwriteCSSFile = NewCheck(gbCSS, "chHTMLOverwriteCSSFile", QStringLiteral("Overwrite CSS file if it exists"));
    css->addWidget(raInternal, 0, 0);
    css->addWidget(raExternal, 0, 1);
    css->addWidget(laHTMLCSSFileName, 1, 0);
    css->addWidget(edHTMLCSSFileName, 1, 1);
    css->addWidget(buCSS, 1, 2);
    css->addWidget(chHTMLOverwriteCSSFile, 2, 0, 1, 3);
    for (QWidget* w : std::initializer_list<QWidget*>{laHTMLCSSFileName, edHTMLCSSFileName, chHTMLOverwriteCSSFile})
        w->setEnabled(false);
    b->addWidget(gbCSS);
    chHTMLBoolAsCheckBox = NewCheck(basic, "chHTMLBoolAsCheckBox", QStringLiteral("Export boolean fields as HTML check boxes"));
    b->addWidget(chHTMLBoolAsCheckBox);
    b->addStretch();
    pcHTMLOptions->addTab(basic, QStringLiteral("&Basic"));
    connect(buCSS, &QPushButton::clicked, this, [this] {
        const QString name = GetSaveFileName(QStringLiteral("Browse"), edHTMLCSSFileName->text(),
                                             QStringLiteral("Style sheets files (*.css);;All Files (*)"));
        if (!name.isEmpty())
            edHTMLCSSFileName->setText(name);
    });

    // Multi-file.
    auto* multi = NewPage("tshMultiFileExport");
    auto* mv = new QVBoxLayout(multi);
    auto* gbMulti = Named(multi, "gbHTMLMultiFile", new QGroupBox(QStringLiteral(" Multi-file export ")));
    auto* mf = new QGridLayout(gbMulti);
    chHTMLUseMultifile = NewCheck(gbMulti, "chHTMLUseMultifile", QStringLiteral("Use multi-file export"));
    laHTMLFileRecCount = Named(gbMulti, "laHTMLFileRecCount", new QLabel(QStringLiteral("Record(s) in a single file")));
    edHTMLMaxRecords = NewSpin(gbMulti, "edHTMLMaxRecords", -1000000, INT_MAX);
    chHTMLGenerateIndex = NewCheck(gbMulti, "chHTMLGenerateIndex", QStringLiteral("Generate index"));
    laPrefix = Named(gbMulti, "laPrefix", new QLabel(QStringLiteral("Prefix")));
    edHTMLIndexLinkTemplate = NewEdit(gbMulti, "edHTMLIndexLinkTemplate");
    edHTMLIndexLinkTemplate->setText(QStringLiteral("Page_"));
    mf->addWidget(chHTMLUseMultifile, 0, 0, 1, 2);
    mf->addWidget(laHTMLFileRecCount, 1, 0);
    mf->addWidget(edHTMLMaxRecords, 1, 1);
    mf->addWidget(chHTMLGenerateIndex, 2, 0, 1, 2);
    mf->addWidget(laPrefix, 3, 0);
    mf->addWidget(edHTMLIndexLinkTemplate, 3, 1);
    mv->addWidget(gbMulti);
    auto* gbNav = Named(multi, "gbHTMLNavigation", new QGroupBox(QStringLiteral(" Navigation ")));
    auto* nav = new QGridLayout(gbNav);
    chHTMLNavigationOnTop = NewCheck(gbNav, "chHTMLNavigationOnTop", QStringLiteral("On top"));
    chHTMLNavigationOnBottom = NewCheck(gbNav, "chHTMLNavigationOnBottom", QStringLiteral("On bottom"));
    chHTMLNavigationOnTop->setChecked(true);
    chHTMLNavigationOnBottom->setChecked(true);
    nav->addWidget(chHTMLNavigationOnTop, 0, 0);
    nav->addWidget(chHTMLNavigationOnBottom, 0, 1);
    struct TLink {
        QLabel** Label;
        QLineEdit** Edit;
        const char* LabelName;
        const char* EditName;
        const char* Text;
        const char* Value;
    };
    const TLink linkRows[] = {
        {&laHTMLIndexLinkTitle, &edHTMLIndexLinkTitle, "laHTMLIndexLinkTitle", "edHTMLIndexLinkTitle", "Index link", "Index"},
        {&laHTMLFirstLinkTitle, &edHTMLFirstLinkTitle, "laHTMLFirstLinkTitle", "edHTMLFirstLinkTitle", "First link", "First"},
        {&laHTMLPriorLinkTitle, &edHTMLPriorLinkTitle, "laHTMLPriorLinkTitle", "edHTMLPriorLinkTitle", "Prior link", "Prior"},
        {&laHTMLNextLinkTitle, &edHTMLNextLinkTitle, "laHTMLNextLinkTitle", "edHTMLNextLinkTitle", "Next link", "Next"},
        {&laHTMLLastLinkTitle, &edHTMLLastLinkTitle, "laHTMLLastLinkTitle", "edHTMLLastLinkTitle", "Last link", "Last"},
    };
    int row = 1;
    for (const TLink& l : linkRows) {
        *l.Label = Named(gbNav, l.LabelName, new QLabel(QLatin1String(l.Text)));
        *l.Edit = NewEdit(gbNav, l.EditName);
        (*l.Edit)->setText(QLatin1String(l.Value));
        nav->addWidget(*l.Label, row, 0);
        nav->addWidget(*l.Edit, row, 1);
        ++row;
    }
    mv->addWidget(gbNav);
    mv->addStretch();
    pcHTMLOptions->addTab(multi, QStringLiteral("Multi-file"));

    // Advanced.
    auto* advanced = NewPage("tsHTMLAdvanced");
    auto* av = new QVBoxLayout(advanced);
    auto* gbBody = Named(advanced, "gbHTMLBodyOptions", new QGroupBox(QStringLiteral(" Body options ")));
    auto* body = new QFormLayout(gbBody);
    edHTMLOptionsAdvancedAttributes = Named(gbBody, "edHTMLOptionsAdvancedAttributes", new QPlainTextEdit);
    edHTMLOptionsAdvancedAttributes->setMaximumHeight(60);
    cbHTMLTextFontName = Named(gbBody, "cbHTMLTextFontName", new QFontComboBox);
    auto browse = [this](QWidget* parent, const char* name, QLineEdit*& edit) {
        auto* row = new QHBoxLayout;
        edit = NewEdit(parent, name);
        auto* button = new QPushButton(QStringLiteral("..."), parent);
        row->addWidget(edit);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, &edit] {
            const QString file =
                GetOpenFileName(QString(), QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp);;All Files (*)"));
            if (!file.isEmpty())
                edit->setText(file);
        });
        return row;
    };
    body->addRow(QStringLiteral("Advanced attributes"), edHTMLOptionsAdvancedAttributes);
    body->addRow(QStringLiteral("Default font"), cbHTMLTextFontName);
    body->addRow(QStringLiteral("Background"), browse(gbBody, "edHTMLBackgroundFileName", edHTMLBackgroundFileName));
    av->addWidget(gbBody);
    auto* gbTable = Named(advanced, "gbHTMLTableOptions", new QGroupBox(QStringLiteral(" Table Options ")));
    auto* t = new QFormLayout(gbTable);
    edHTMLCellPadding = NewSpin(gbTable, "edHTMLCellPadding", 0, 100);
    edHTMLCellSpacing = NewSpin(gbTable, "edHTMLCellSpacing", 0, 100);
    edHTMLBorder = NewSpin(gbTable, "edHTMLBorder", 0, 100);
    edHTMLTableAdvancedAttributes = Named(gbTable, "edHTMLTableAdvancedAttributes", new QPlainTextEdit);
    edHTMLTableAdvancedAttributes->setMaximumHeight(60);
    t->addRow(QStringLiteral("Cell padding"), edHTMLCellPadding);
    t->addRow(QStringLiteral("Cell spacing"), edHTMLCellSpacing);
    t->addRow(QStringLiteral("Border"), edHTMLBorder);
    t->addRow(QStringLiteral("Advanced attributes"), edHTMLTableAdvancedAttributes);
    t->addRow(QStringLiteral("Background"),
              browse(gbTable, "edHTMLTableBackgroundFileName", edHTMLTableBackgroundFileName));
    av->addWidget(gbTable);
    av->addStretch();
    pcHTMLOptions->addTab(advanced, QStringLiteral("&Advanced"));
    UpdateHTMLMultiFileControls();
}

QString TfmCustomExport::GetSaveFileName(const QString& title, const QString& proposed, const QString& filter)
{
    return QFileDialog::getSaveFileName(this, title, proposed, filter);
}

QString TfmCustomExport::GetOpenFileName(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(this, title, QString(), filter);
}

void TfmCustomExport::ConnectColorButton(QPushButton* button, std::function<TColor*()> target,
                                         std::function<void()> repaint)
{
    connect(button, &QPushButton::clicked, this,
            [this, target = std::move(target), repaint = std::move(repaint)] {
                TColor* color = target();
                if (Quiet() || !color)
                    return;
                TColor value = *color;
                if (SelectColor(value))
                    *color = value;
                repaint();
            });
}

void TfmCustomExport::AskStyleFileNames(TExportStylePage* page)
{
    const QString filter = page->Config().FileFilter;
    const QString extension = QLatin1Char('.') + page->Config().FileExtension;
    page->AskOpenName = [this, filter] {
        return GetOpenFileName(QStringLiteral("Load styles"), filter);
    };
    page->AskSaveName = [this, filter, extension] {
        QString name = GetSaveFileName(QStringLiteral("Save styles"), QString(), filter);
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += extension;
        return name;
    };
}

void TfmCustomExport::UpdateHTMLPreview()
{
    THalvane4HTML* html = FEngine->HTMLComponent();
    const THTMLOptions& o = html->HTMLOptions();
    const TTableOptions& t = html->TableOptions();
    auto child = [this](const QString& name) { return paHTMLBackgroundColor->findChild<QWidget*>(name); };
    Paint(paHTMLBackgroundColor, QPalette::Window, o.BackgroundColor);
    Paint(child(QStringLiteral("laHTMLTextFontColor")), QPalette::WindowText, o.TextColor);
    Paint(child(QStringLiteral("laHTMLLinkColor")), QPalette::WindowText, o.LinkColor);
    Paint(child(QStringLiteral("laHTMLVLinkColor")), QPalette::WindowText, o.VLinkColor);
    Paint(child(QStringLiteral("laHTMLALinkColor")), QPalette::WindowText, o.ALinkColor);
    for (int i = 1; i <= 3; ++i) {
        Paint(child(QStringLiteral("laHTMLHeadersRowFontColor_%1").arg(i)), QPalette::WindowText, t.HeadersRowFontColor);
        Paint(child(QStringLiteral("paHTMLHeadersRowBgColor_%1").arg(i)), QPalette::Window, t.HeadersRowBgColor);
    }
    for (int i = 1; i <= 12; ++i)
        Paint(child(QStringLiteral("laHTMLTableFontColor_%1").arg(i)), QPalette::WindowText, t.TableFontColor);
    for (int i = 1; i <= 6; ++i) {
        Paint(child(QStringLiteral("paHTMLTableBgColor_%1").arg(i)), QPalette::Window, t.TableBgColor);
        Paint(child(QStringLiteral("paHTMLOddRowBgColor_%1").arg(i)), QPalette::Window, t.OddRowBgColor);
    }
}

void TfmCustomExport::SetHTMLTemplateCustom()
{
    const bool filling = FFilling;
    FFilling = true;
    cbTemplate->setCurrentIndex(0);
    FFilling = filling;
    FEngine->HTMLComponent()->SetHTMLTemplate(THalvane4HTML::htCustom);
    UpdateHTMLPreview();
}

void TfmCustomExport::UpdateHTMLMultiFileControls()
{
    const bool m = chHTMLUseMultifile->isChecked();
    const bool g = chHTMLGenerateIndex->isChecked();
    const bool n = m && (chHTMLNavigationOnTop->isChecked() || chHTMLNavigationOnBottom->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{laHTMLFileRecCount, edHTMLMaxRecords, chHTMLGenerateIndex,
                                                      chHTMLNavigationOnTop, chHTMLNavigationOnBottom})
        w->setEnabled(m);
    edHTMLIndexLinkTemplate->setEnabled(m && g);
    laPrefix->setEnabled(m && g);
    laHTMLIndexLinkTitle->setEnabled(n && g);
    edHTMLIndexLinkTitle->setEnabled(n && g);
    for (QWidget* w : std::initializer_list<QWidget*>{laHTMLFirstLinkTitle, edHTMLFirstLinkTitle, laHTMLPriorLinkTitle,
                                                      edHTMLPriorLinkTitle, laHTMLNextLinkTitle, edHTMLNextLinkTitle,
                                                      laHTMLLastLinkTitle, edHTMLLastLinkTitle})
        w->setEnabled(n);
}

void TfmCustomExport::ShowHTMLPage()
{
    THalvane4HTML* html = FEngine->HTMLComponent();
    const THalvane4HTML::THTMLTemplate t = html->HTMLTemplate();
    cbTemplate->setCurrentIndex(t == THalvane4HTML::htCustom ? 0 : int(t) + 1);
    UpdateHTMLPreview();
    edHTMLTitle->setText(html->Title());
    raExternal->setChecked(html->UsingCSS() == THalvane4HTML::usExternal);
    raInternal->setChecked(html->UsingCSS() != THalvane4HTML::usExternal);
    const bool external = raExternal->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{laHTMLCSSFileName, edHTMLCSSFileName, chHTMLOverwriteCSSFile})
        w->setEnabled(external);
    edHTMLCSSFileName->setText(html->CSSFileName());
    chHTMLOverwriteCSSFile->setChecked(html->OverwriteCSSFile());
    chHTMLBoolAsCheckBox->setChecked(html->BoolAsCheckBox());
    chHTMLUseMultifile->setChecked(FEngine->HTMLOptions()->UseMultiFile);
    edHTMLMaxRecords->setValue(html->MaxRecords());
    chHTMLGenerateIndex->setChecked(html->GenerateIndex());
    const THalvaneHTMLNavigation& n = html->Navigation();
    edHTMLIndexLinkTemplate->setText(n.IndexLinkTemplate);
    chHTMLNavigationOnTop->setChecked(n.OnTop);
    chHTMLNavigationOnBottom->setChecked(n.OnBottom);
    edHTMLIndexLinkTitle->setText(n.IndexLinkTitle);
    edHTMLFirstLinkTitle->setText(n.FirstLinkTitle);
    edHTMLPriorLinkTitle->setText(n.PriorLinkTitle);
    edHTMLNextLinkTitle->setText(n.NextLinkTitle);
    edHTMLLastLinkTitle->setText(n.LastLinkTitle);
    edHTMLOptionsAdvancedAttributes->setPlainText(html->HTMLOptions().AdvancedAttributes.join(QLatin1Char('\n')));
    cbHTMLTextFontName->setCurrentText(html->HTMLOptions().TextFont.family());
    edHTMLBackgroundFileName->setText(html->HTMLOptions().BackgroundFileName);
    edHTMLCellPadding->setValue(html->TableOptions().CellPadding);
    edHTMLCellSpacing->setValue(html->TableOptions().CellSpacing);
    edHTMLBorder->setValue(html->TableOptions().Border);
    edHTMLTableAdvancedAttributes->setPlainText(html->TableOptions().AdvancedAttributes.join(QLatin1Char('\n')));
    edHTMLTableBackgroundFileName->setText(html->TableOptions().BackgroundFileName);
    UpdateHTMLMultiFileControls();
}

void TfmCustomExport::ConnectHTMLHandlers()
{
    auto html = [this] { return FEngine->HTMLComponent(); };
    connect(cbTemplate, &QComboBox::currentIndexChanged, this, [this, html](int index) {
        if (Quiet())
            return;
        if (index == 0) {
            html()->SetHTMLTemplate(THalvane4HTML::htCustom);
            return;
        }
        if (index > 0)
            html()->SetHTMLTemplate(THalvane4HTML::THTMLTemplate(index - 1));
        UpdateHTMLPreview();
    });
    connect(buSaveHTMLTemplate, &QPushButton::clicked, this, [this, html] {
        const QString file = GetSaveFileName(QStringLiteral("Save as HTML template"), QStringLiteral("custom.htf"),
                                             QStringLiteral("HTML template file (*.htf)"));
        if (!file.isEmpty())
            html()->SaveStyleToFile(file);
    });
    connect(buLoadHTMLTemplate, &QPushButton::clicked, this, [this, html] {
        const QString file =
            GetOpenFileName(QStringLiteral("Load HTML template"), QStringLiteral("HTML template file (*.htf)"));
        if (file.isEmpty())
            return;
        html()->LoadStyleFromFile(file);
        SetHTMLTemplateCustom();
    });
    // Every preview part: a click chooses its colour, the pointer raises its group.
    auto colorClick = [this](QWidget* widget, std::function<TColor&()> color, std::function<void(bool)> hover = {}) {
        if (!widget)
            return;
        widget->installEventFilter(new TPointerFilter(
            widget,
            [this, color] {
                TColor value = color();
                if (SelectColor(value)) {
                    color() = value;
                    SetHTMLTemplateCustom();
                }
            },
            std::move(hover)));
    };
    auto child = [this](const QString& name) { return paHTMLBackgroundColor->findChild<QWidget*>(name); };
    auto page = [html]() -> THTMLOptions& { return html()->HTMLOptions(); };
    auto table = [html]() -> TTableOptions& { return html()->TableOptions(); };
    colorClick(paHTMLBackgroundColor, [page]() -> TColor& { return page().BackgroundColor; });
    colorClick(child(QStringLiteral("laHTMLTextFontColor")), [page]() -> TColor& { return page().TextColor; });
    colorClick(child(QStringLiteral("laHTMLLinkColor")), [page]() -> TColor& { return page().LinkColor; });
    colorClick(child(QStringLiteral("laHTMLVLinkColor")), [page]() -> TColor& { return page().VLinkColor; });
    colorClick(child(QStringLiteral("laHTMLALinkColor")), [page]() -> TColor& { return page().ALinkColor; });
    auto group = [this, child](const QString& pattern, int count) {
        return [child, pattern, count](bool raised) {
            for (int i = 1; i <= count; ++i)
                if (auto* frame = qobject_cast<QFrame*>(child(pattern.arg(i))))
                    frame->setFrameShadow(raised ? QFrame::Raised : QFrame::Sunken);
        };
    };
    const QString headers = QStringLiteral("paHTMLHeadersRowBgColor_%1");
    const QString rows = QStringLiteral("paHTMLTableBgColor_%1");
    const QString odd = QStringLiteral("paHTMLOddRowBgColor_%1");
    for (int i = 1; i <= 3; ++i) {
        colorClick(child(QStringLiteral("laHTMLHeadersRowFontColor_%1").arg(i)),
                   [table]() -> TColor& { return table().HeadersRowFontColor; });
        colorClick(child(headers.arg(i)), [table]() -> TColor& { return table().HeadersRowBgColor; },
                   group(headers, 3));
    }
    for (int i = 1; i <= 12; ++i)
        colorClick(child(QStringLiteral("laHTMLTableFontColor_%1").arg(i)),
                   [table]() -> TColor& { return table().TableFontColor; });
    for (int i = 1; i <= 6; ++i) {
        colorClick(child(rows.arg(i)), [table]() -> TColor& { return table().TableBgColor; }, group(rows, 6));
        colorClick(child(odd.arg(i)), [table]() -> TColor& { return table().OddRowBgColor; }, group(odd, 6));
    }

    connect(edHTMLTitle, &QLineEdit::textChanged, this, [this, html](const QString& text) {
        if (!Quiet())
            html()->SetTitle(text);
    });
    connect(raExternal, &QRadioButton::toggled, this, [this, html](bool external) {
        for (QWidget* w : std::initializer_list<QWidget*>{laHTMLCSSFileName, edHTMLCSSFileName, chHTMLOverwriteCSSFile})
            w->setEnabled(external);
        if (!Quiet())
            html()->SetUsingCSS(external ? THalvane4HTML::usExternal : THalvane4HTML::usInternal);
    });
    connect(edHTMLCSSFileName, &QLineEdit::textChanged, this, [this, html](const QString& text) {
        if (!Quiet())
            html()->SetCSSFileName(text);
    });
    connect(chHTMLOverwriteCSSFile, &QCheckBox::toggled, this, [this, html](bool on) {
        if (!Quiet())
            html()->SetOverwriteCSSFile(on);
    });
    connect(chHTMLBoolAsCheckBox, &QCheckBox::toggled, this, [this, html](bool on) {
        if (!Quiet())
            html()->SetBoolAsCheckBox(on);
    });
    connect(chHTMLUseMultifile, &QCheckBox::toggled, this, [this](bool on) {
        if (!Quiet())
            FEngine->HTMLOptions()->UseMultiFile = on;
        UpdateHTMLMultiFileControls();
    });
    connect(edHTMLMaxRecords, &QSpinBox::valueChanged, this, [this, html](int value) {
        if (!Quiet())
            html()->SetMaxRecords(value);
    });
    connect(chHTMLGenerateIndex, &QCheckBox::toggled, this, [this, html](bool on) {
        if (!Quiet())
            html()->SetGenerateIndex(on);
        UpdateHTMLMultiFileControls();
    });
    auto navText = [this, html](QLineEdit* edit, QString THalvaneHTMLNavigation::*member) {
        connect(edit, &QLineEdit::textChanged, this, [this, html, member](const QString& text) {
            if (!Quiet())
                html()->Navigation().*member = text;
        });
    };
    navText(edHTMLIndexLinkTemplate, &THalvaneHTMLNavigation::IndexLinkTemplate);
    navText(edHTMLIndexLinkTitle, &THalvaneHTMLNavigation::IndexLinkTitle);
    navText(edHTMLFirstLinkTitle, &THalvaneHTMLNavigation::FirstLinkTitle);
    navText(edHTMLPriorLinkTitle, &THalvaneHTMLNavigation::PriorLinkTitle);
    navText(edHTMLNextLinkTitle, &THalvaneHTMLNavigation::NextLinkTitle);
    navText(edHTMLLastLinkTitle, &THalvaneHTMLNavigation::LastLinkTitle);
    connect(chHTMLNavigationOnTop, &QCheckBox::toggled, this, [this, html](bool on) {
        if (!Quiet())
            html()->Navigation().OnTop = on;
        UpdateHTMLMultiFileControls();
    });
    connect(chHTMLNavigationOnBottom, &QCheckBox::toggled, this, [this, html](bool on) {
        if (!Quiet())
            html()->Navigation().OnBottom = on;
        UpdateHTMLMultiFileControls();
    });
    auto lines = [](const QString& text) { return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')); };
    connect(edHTMLOptionsAdvancedAttributes, &QPlainTextEdit::textChanged, this, [this, html, lines] {
        if (!Quiet())
            html()->HTMLOptions().AdvancedAttributes = lines(edHTMLOptionsAdvancedAttributes->toPlainText());
    });
    connect(cbHTMLTextFontName, &QComboBox::currentTextChanged, this, [this, html](const QString& name) {
        if (!Quiet() && !name.isEmpty())
            html()->HTMLOptions().TextFont.setFamily(name);
    });
    connect(edHTMLBackgroundFileName, &QLineEdit::textChanged, this, [this, html](const QString& text) {
        if (!Quiet())
            html()->HTMLOptions().BackgroundFileName = text;
    });
    connect(edHTMLCellPadding, &QSpinBox::valueChanged, this, [this, html](int v) {
        if (!Quiet())
            html()->TableOptions().CellPadding = v;
    });
    connect(edHTMLCellSpacing, &QSpinBox::valueChanged, this, [this, html](int v) {
        if (!Quiet())
            html()->TableOptions().CellSpacing = v;
    });
    connect(edHTMLBorder, &QSpinBox::valueChanged, this, [this, html](int v) {
        if (!Quiet())
            html()->TableOptions().Border = v;
    });
    connect(edHTMLTableAdvancedAttributes, &QPlainTextEdit::textChanged, this, [this, html, lines] {
        if (!Quiet())
            html()->TableOptions().AdvancedAttributes = lines(edHTMLTableAdvancedAttributes->toPlainText());
    });
    connect(edHTMLTableBackgroundFileName, &QLineEdit::textChanged, this, [this, html](const QString& text) {
        if (!Quiet())
            html()->TableOptions().BackgroundFileName = text;
    });
}

bool TfmCustomExport::Quiet() const
{
    return FFilling || IsReloading() || !FEngine;
}

void TfmCustomExport::ConnectHandlers()
{
    ConnectHTMLHandlers();
    PDFPage->Bind([this]() -> TPDFOptions& { return FEngine->PDFComponent()->Options(); }, [this] { return Quiet(); },
                  [this](TColor& color) { return SelectColor(color); });
    TExportEngine* e = FEngine.get();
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
    auto settings = [this] { return DataExportSettings && DataExportSettings->AutoSaveFormat ? DataExportSettings : nullptr; };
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
            const QChar ch = SeparatorFromText(value);
            f->*se.Member = ch;
            if (TBaseDataExportOptions* s = settings())
                (s->*se.Setter)(ch);
        });
    }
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
    for (QRadioButton* r : {raExportAll, raExportOnly})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                raExportAllClick();
        });

    ASCIIPage->Bind(e->ASCIIOptions(), [this] { return Quiet(); });

    XMLPage->Bind(&e->XMLOptionsEx()->Options, [this] { return Quiet(); });
    SQLPage->Bind(e->SQLOptions(), [this] { return Quiet(); });

    MDBPage->Bind(e->MDBOptions(), [this] { return Quiet(); });
}

void TfmCustomExport::raExportAllClick()
{
    const bool only = raExportOnly->isChecked();
    edExportRecCount->setEnabled(only);
    laExportRecCount->setEnabled(only);
    if (!Quiet())
        FEngine->Options()->ExportMode = only ? exmNumber : exmAll;
}

void TfmCustomExport::EnableWithChildren(QWidget* control, bool enabled)
{
    if (!control)
        return;
    control->setEnabled(enabled);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setEnabled(enabled);
}

void TfmCustomExport::SetExportTypeIndex(int index)
{
    const int ordinal = index < TExportEnums::aeSQL ? index : index + 1;
    FEngine->SetExportType(TAllowedExport(ordinal));
    UpdateExportTypePages();
}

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
    case aeDOC:
    case aeRTF:
        sheet = tsRTF;
        RTFStylePage->pcStyles->setCurrentIndex(0);
        break;
    case aeHTML:
        sheet = tsHTML;
        break;
    case aePDF:
        sheet = tsPDF;
        break;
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
        XlsxStylePage->pcStyles->setCurrentIndex(0);
        break;
    case aeDocx:
        sheet = tsDocx;
        DocxStylePage->pcStyles->setCurrentIndex(0);
        break;
    case aeODS:
        sheet = tsODS;
        ODSStylePage->pcStyles->setCurrentIndex(0);
        break;
    case aeODT:
        sheet = tsODT;
        ODTStylePage->pcStyles->setCurrentIndex(0);
        break;
    default:
        break;
    }
    SetTabVisible(PageIndexOf(tsExportTypeOptions), sheet != nullptr);
    SetTabVisible(PageIndexOf(tsFormats), FEngine->HasDataFormats());
    const bool headerFooter = type != aeMDB && type != aeDIF && type != aeSYLK && type != aeXML && type != aeDBF;
    SetTabVisible(PageIndexOf(tsHeaderFooter), headerFooter);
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

void TfmCustomExport::LoadControlsFromEngine(bool formatsFromEngine)
{
    TExportEngine* e = FEngine.get();
    {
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
        raExportOnly->setChecked(only);
        raExportAll->setChecked(!only);
        edExportRecCount->setEnabled(only);
        laExportRecCount->setEnabled(only);

        const TExportFormats* f = e->Formats();
        const TBaseDataExportOptions* s = formatsFromEngine ? nullptr : DataExportSettings;
        auto pick = [s](const QString& engine, const QByteArray& setting) {
            return s ? QString::fromUtf8(setting) : engine;
        };
        edIntegerFormat->setText(pick(f->IntegerFormat, s ? s->IntegerFormat : QByteArray()));
        edFloatFormat->setText(pick(f->FloatFormat, s ? s->FloatFormat : QByteArray()));
        edDateFormat->setText(pick(f->DateFormat, s ? s->DateFormat : QByteArray()));
        edTimeFormat->setText(pick(f->TimeFormat, s ? s->TimeFormat : QByteArray()));
        edDateTimeFormat->setText(pick(f->DateTimeFormat, s ? s->DateTimeFormat : QByteArray()));
        edCurrencyFormat->setText(pick(f->CurrencyFormat, s ? s->CurrencyFormat : QByteArray()));
        edBooleanTrue->setText(pick(f->BooleanTrue, s ? s->BooleanTrue : QByteArray()));
        edBooleanFalse->setText(pick(f->BooleanFalse, s ? s->BooleanFalse : QByteArray()));
        edNullString->setText(pick(f->NullString, s ? s->NullString : QByteArray()));

        memHeader->setPlainText(e->Header.join(QLatin1Char('\n')));
        memFooter->setPlainText(e->Footer.join(QLatin1Char('\n')));

        PDFPage->LoadFromOptions();
        ShowHTMLPage();

        MDBPage->LoadFrom(*e->MDBOptions());
        ShowXLSAdvanced();
        FillRTFPage();
        FillXlsxPage();
        FillDocxPage();
        FillODSPage();
        FillODTPage();

        ASCIIPage->LoadFrom(*e->ASCIIOptions());

        XMLPage->LoadFrom(e->XMLOptionsEx()->Options);

        SQLPage->LoadFrom(*e->SQLOptions());
    }
    // The format texts the edits show are the engine's from now on.
    TExportFormats* f = e->Formats();
    f->IntegerFormat = edIntegerFormat->text();
    f->FloatFormat = edFloatFormat->text();
    f->DateFormat = edDateFormat->text();
    f->TimeFormat = edTimeFormat->text();
    f->DateTimeFormat = edDateTimeFormat->text();
    f->CurrencyFormat = edCurrencyFormat->text();
    f->BooleanTrue = edBooleanTrue->text();
    f->BooleanFalse = edBooleanFalse->text();
    f->NullString = edNullString->text();
    FillXLSOptionFormats();
    FillXLSStyles();
    FillXLSExtensions();
    ASCIIPage->UpdateQuoteEnabled();
    UpdateExportTypePages();
}

void TfmCustomExport::LoadTemplate(const QString& fileName)
{
    RestoreTemplate(fileName);
}

bool TfmCustomExport::RestoreTemplate(const QString& fileName)
{
    FEngine->SetIniFileName(fileName);
    FEngine->SetIniSection(TExportEngine::kTemplateSection);
    // The strip styles are the template's, also when it has none.
    FEngine->XLSComponent()->StripStyles().Clear();
    FEngine->RTFComponent()->Options().StripStyles.clear();
    if (!FEngine->LoadFromIni())
        return false;
    LoadControlsFromEngine(true);
    return true;
}

void TfmCustomExport::SaveTemplate(const QString& fileName)
{
    TfmThreadedWizard::SaveTemplate(fileName);
    StoreTemplate(fileName);
}

bool TfmCustomExport::StoreTemplate(const QString& fileName)
{
    StoreXLSOptionFormats();
    TExportEngine* engine = FEngine.get();
    engine->SetIniFileName(fileName);
    engine->SetIniSection(TExportEngine::kTemplateSection);
    engine->SetIniPropertyHandler([engine](QObject*, const QByteArray& property, bool& accept) {
        accept = engine->StoresProperty(property);
    });
    return engine->SaveToIni();
}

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
    if (auto* thread = qobject_cast<TExportDataThread*>(Thread.data()))
        thread->CancelRun();
}

void TfmCustomExport::aReadyExecute()
{
    StoreXLSOptionFormats();
    TfmThreadedWizard::aReadyExecute();
}

void TfmCustomExport::PageChanged()
{
    TfmThreadedWizard::PageChanged();
    if (ActivePage() != tsExportTypeOptions)
        return;
    // The list of the shown option sheet takes the keyboard, and its editors show its node.
    QWidget* sheet = pcExportTypeOptions->currentWidget();
    TcxTreeList* list = nullptr;
    if (sheet == tsXLS)
        list = GetActiveXLSFormatList();
    else if (sheet == tsRTF && RTFStylePage)
        list = RTFStylePage->ActiveList();
    else if (sheet == tsXlsx && XlsxStylePage)
        list = XlsxStylePage->ActiveList();
    else if (sheet == tsDocx && DocxStylePage)
        list = DocxStylePage->ActiveList();
    else if (sheet == tsODS && ODSStylePage)
        list = ODSStylePage->ActiveList();
    else if (sheet == tsODT && ODTStylePage)
        list = ODTStylePage->ActiveList();
    else if (sheet == tsPDF)
        list = PDFPage->tlPDFFonts;
    if (!list || !list->isVisible() || !list->isEnabled())
        return;
    list->setFocus(Qt::OtherFocusReason);
    if (sheet == tsXLS)
        lstXLSFieldsChangeNode();
    else if (sheet == tsRTF)
        RTFStylePage->ShowFocused();
    else if (sheet == tsXlsx)
        XlsxStylePage->ShowFocused();
    else if (sheet == tsDocx)
        DocxStylePage->ShowFocused();
    else if (sheet == tsODS)
        ODSStylePage->ShowFocused();
    else if (sheet == tsODT)
        ODTStylePage->ShowFocused();
    else if (list->OnFocusedNodeChanged && list->FocusedNode())
        list->OnFocusedNodeChanged(list, nullptr, list->FocusedNode());
}

} // namespace harlock
