/*
 * Adds a start page to the base import wizard, where the user picks the source file, its type and
 * the CSV characters, and prepares the table or query that receives the data. Execute runs
 * Prepare, which opens the destination for its fields, hands it to the engine through
 * UseDestination, and only then shows the window. Edits on the start page go straight into the
 * engine and set SourceChanged, which makes the next step forward read the source again.
 * EngineToControls works the other way, with EngineLoading set so that filling the controls does
 * not count as an edit. The start page's controls must exist before a type is chosen, since
 * choosing one checks a radio button and enables the CSV boxes.
 */
#include "dataio/import/DataImportF.h"

#include "importkit/readers/Sorrel3Access.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DataSet.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibTransaction.h"
#include "servers/BaseServer.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/TripleListFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/core/Controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Gives tab and space a visible word, which DelimiterFromText turns back: character 9 is shown as
// TAB, and TAB is read as character 9.
QString DelimiterText(QChar ch)
{
    if (ch == QChar(9))
        return QStringLiteral("TAB");
    if (ch == QLatin1Char(' '))
        return QStringLiteral("SPACE");
    return CharToLegacyText(ch);
}

} // namespace

// CreateBeginPage has to run before ImportTypeChanged, which uses the radio buttons, the CSV
// controls and the file name box.
TfmDataImport::TfmDataImport(QWidget* parent) : TfmCustomImport(parent)
{
    setObjectName(QStringLiteral("fmDataImport"));
    CreateBeginPage();
    ImportTypeChanged(itCSV);
    InitHelpContext();
}

TfmDataImport::~TfmDataImport() = default;

void TfmDataImport::CreateBeginPage()
{
    auto* layout = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    laWelcome->hide();
    laWill->hide();
    auto* body = new QWidget(tsBegin);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(Loc("sSourceFileName", "&Source file name"), body);
    edFileName = new QLineEdit(body);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    fileLabel->setBuddy(edFileName);
    buFileName = new QToolButton(body);
    buFileName->setObjectName(QStringLiteral("buFileName"));
    buFileName->setText(QStringLiteral("..."));
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(buFileName);
    bodyLayout->addLayout(fileRow);

    gbImportType = new QGroupBox(Loc("sImportTypeCaption", " Import Type "), body);
    gbImportType->setObjectName(QStringLiteral("gbImportType"));
    rgImportType = new QButtonGroup(gbImportType);
    rgImportType->setObjectName(QStringLiteral("rgImportType"));
    auto* grid = new QGridLayout(gbImportType);
    const QStringList items = {
        "MS Excel 97-2003", "MS Access", "DBF",     "XML Datapacket",   "TXT",     "CSV", "HTML",
        "XML Generic",      "MS Excel",  "MS Word", "ODF Spreadsheets", "ODF Text"};
    // Three columns, filled down each column.
    const int rows = (int(items.size()) + 2) / 3;
    // The index serves as both the button's id and the TImportType, so the captions must keep the
    // order of the enum. Twelve captions give (12 + 2) / 3 = 4 rows, and index 5, CSV, lands in
    // row 1 of column 1.
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], gbImportType);
        radio->setEnabled(TypeAvailable(TImportType(i)));
        rgImportType->addButton(radio, i);
        grid->addWidget(radio, i % rows, i / rows);
    }
    bodyLayout->addWidget(gbImportType);

    gbCSVFormat = new QGroupBox(Loc("sCSVFormatParameters", " CSV format parameters "), body);
    auto* csv = new QHBoxLayout(gbCSVFormat);
    laDelimiter = new QLabel(Loc("sDelimiter", "Delimiter"), gbCSVFormat);
    cbDelimiter = new QComboBox(gbCSVFormat);
    cbDelimiter->setObjectName(QStringLiteral("cbDelimiter"));
    cbDelimiter->setEditable(true);
    cbDelimiter->addItems(
        {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("TAB"), QStringLiteral("SPACE")});
    laQuote = new QLabel(Loc("sQuote", "Quote"), gbCSVFormat);
    cbQuote = new QComboBox(gbCSVFormat);
    cbQuote->setObjectName(QStringLiteral("cbQuote"));
    cbQuote->setEditable(true);
    cbQuote->addItems({QStringLiteral("\""), QStringLiteral("'")});
    laDelimiter->setBuddy(cbDelimiter);
    laQuote->setBuddy(cbQuote);
    csv->addWidget(laDelimiter);
    csv->addWidget(cbDelimiter);
    csv->addWidget(laQuote);
    csv->addWidget(cbQuote);
    csv->addStretch();
    bodyLayout->addWidget(gbCSVFormat);
    bodyLayout->addStretch();
    if (layout)
        layout->insertWidget(layout->count() - 1, body, 1);
    else
        tsBegin->layout()->addWidget(body);

    // Code that shows the engine's own file name blocks this signal; BrowseFile relies on it to
    // store the chosen name.
    connect(edFileName, &QLineEdit::textChanged, this, [this](const QString& text) {
        Engine()->FileName = text;
        SourceChanged = true;
    });
    connect(buFileName, &QToolButton::clicked, this, [this] { BrowseFile(); });
    // idClicked reports clicks and not setChecked, so checking a button from code does not start a
    // type change.
    connect(rgImportType, &QButtonGroup::idClicked, this,
            [this](int id) { ImportTypeChanged(id); });
    // Typed text arrives through editingFinished and a choice from the list through activated, so
    // both lead to the same handler.
    connect(cbDelimiter->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { DelimiterLeft(); });
    connect(cbDelimiter, &QComboBox::activated, this, [this] { DelimiterLeft(); });
    connect(cbQuote->lineEdit(), &QLineEdit::editingFinished, this, [this] { QuoteLeft(); });
    connect(cbQuote, &QComboBox::activated, this, [this] { QuoteLeft(); });
}

// Decides which radio buttons are enabled when the page is built. CanGoNext and LoadTemplate ask
// again, because the answer for Access depends on a program on disk.
bool TfmDataImport::TypeAvailable(TImportType type)
{
    switch (type) {
    case itXLS:
    case itDBF:
    case itTXT:
    case itCSV:
    case itHTML:
    case itXlsx:
    case itDocx:
    case itODS:
    case itODT:
    case itXML:
    case itXMLDoc:
        return true;
    case itMDB:
        // Access files are read by the reader program beside the application.
        return QFileInfo(sorrel::TMdbReaderRun::Program()).isExecutable();
    }
    return false;
}

// Two semicolons separate the filters in Qt's file dialog, so translations must keep them.
QString TfmDataImport::FileFilter(TImportType type)
{
    switch (type) {
    case itXLS:
        return Loc("sXLSFilter", "Microsoft Excel 97-2003 files (*.xls);;All files (*)");
    case itMDB:
        return Loc("sMDBFilter", "Microsoft Access files (*.mdb);;All files (*)");
    case itDBF:
        return Loc("sDBFFilter", "DBF files (*.dbf);;All files (*)");
    case itXML:
    case itXMLDoc:
        return Loc("sXMLFilter", "XML files (*.xml);;All files (*)");
    case itTXT:
        return Loc("sTXTFilter", "Text files (*.txt);;All files (*)");
    case itCSV:
        return Loc("sCSVFilter", "CSV files (*.csv);;All files (*)");
    case itHTML:
        return Loc("sHTMLFilter", "HTML files (*.htm *.html);;All files (*)");
    case itXlsx:
        return Loc("sXlsxFilter", "Microsoft  Excel files (*.xlsx);;All files (*)");
    case itDocx:
        return Loc("sDocxFilter", "Microsoft Word files (*.docx);;All files (*)");
    case itODS:
        return Loc("sODSFilter", "OpenDocument Spreadsheet files(*.ods);;All files (*)");
    case itODT:
        return Loc("sODTFilter", "OpenDocument Text files(*.odt);;All files (*)");
    }
    return {};
}

// The table is indexed by the enum value without a range check, so a new type needs its entry at
// the same position. The dot is included because ImportTypeChanged appends the text to a bare base
// name.
QString TfmDataImport::DefaultExtension(TImportType type)
{
    static const char* const extensions[] = {".xls", ".mdb", ".dbf",  ".xml",  ".txt", ".csv",
                                             ".htm", ".xml", ".xlsx", ".docx", ".ods", ".odt"};
    return QLatin1String(extensions[int(type)]);
}

// The two words are accepted in upper or lower case, so "tab" gives character 9. Other text goes
// to LegacyCharFromText together with the character now in use.
QChar TfmDataImport::DelimiterFromText(const QString& text, QChar current)
{
    if (text.compare(QStringLiteral("TAB"), Qt::CaseInsensitive) == 0)
        return QChar(9);
    if (text.compare(QStringLiteral("SPACE"), Qt::CaseInsensitive) == 0)
        return QLatin1Char(' ');
    return LegacyCharFromText(text, current);
}

// Does nothing while EngineToControls fills the boxes, since the engine's own value would come
// back as an edit.
void TfmDataImport::DelimiterLeft()
{
    if (EngineLoading)
        return;
    Engine()->Delimiter = DelimiterFromText(cbDelimiter->currentText(), Engine()->Delimiter);
    SourceChanged = true;
}

void TfmDataImport::QuoteLeft()
{
    if (EngineLoading)
        return;
    Engine()->Quote = LegacyCharFromText(cbQuote->currentText(), Engine()->Quote);
    SourceChanged = true;
}

// Starts in the folder of the present file, or in FileDialogFolder when no name is entered. A
// cancelled dialog returns an empty name and changes nothing.
void TfmDataImport::BrowseFile()
{
    const TImportType type = Engine()->ImportType();
    QString folder = edFileName->text().isEmpty() ? FileDialogFolder
                                                  : QFileInfo(edFileName->text()).absolutePath();
    const QString name = QFileDialog::getOpenFileName(this, {}, folder, FileFilter(type));
    if (!name.isEmpty())
        edFileName->setText(name);
}

// Works in two ways. Outside loading it also adapts the formats, renames the file and clears the
// field map, then calls EngineToControls, which calls back with EngineLoading set. That second
// pass only updates the page, which ends the recursion. An index outside the enum is ignored.
void TfmDataImport::ImportTypeChanged(int index)
{
    if (index < 0 || index >= kImportTypeCount)
        return;
    const auto type = TImportType(index);
    Engine()->SetImportType(type);
    if (QAbstractButton* radio = rgImportType->button(index)) {
        const QSignalBlocker block(rgImportType);
        radio->setChecked(true);
    }
    SourceChanged = true;
    FieldsChanged = true;
    const bool csv = type == itCSV;
    for (QWidget* w : std::initializer_list<QWidget*>{laDelimiter, cbDelimiter, laQuote, cbQuote})
        w->setEnabled(csv);
    ShowOptionPages(type);
    // While the engine is being shown, its file name, map and formats are the ones to keep, for
    // example those of a template just loaded.
    if (!EngineLoading) {
        FollowTypeFormats(type);
        const QString fileName = Engine()->FileName;
        if (!fileName.trimmed().isEmpty()) {
            // Only the last extension is replaced: for CSV, "/data/a.b.txt" becomes
            // "/data/a.b.csv". A name without a folder gets "./" in front, because path() returns
            // "." for it.
            const QFileInfo info(fileName);
            const QString renamed =
                info.path() + QLatin1Char('/') + info.completeBaseName() + DefaultExtension(type);
            // With the signal blocked the text handler does not run, so the engine gets the new
            // name explicitly below.
            const QSignalBlocker block(edFileName);
            edFileName->setText(
                QDir::toNativeSeparators(renamed).replace(QLatin1Char('\\'), QLatin1Char('/')));
            Engine()->FileName = edFileName->text();
        }
        // This happens even if the type stays the same, so a call from UseDestination also starts
        // with an empty map.
        Engine()->Map.clear();
        EngineToControls();
    }
}

// DBF uses T and F for booleans and has no null texts, so the user's texts are put aside on
// entering DBF and brought back on leaving it. If BooleanTrue was "Yes", it becomes "T" for DBF
// and "Yes" again for CSV.
void TfmDataImport::FollowTypeFormats(TImportType type)
{
    TImportFormats* formats = Engine()->Formats();
    const std::array<QStringList, 3> dbf = {QStringList{QStringLiteral("T")},
                                            QStringList{QStringLiteral("F")}, QStringList()};
    const std::array<QStringList, 3> current = {formats->BooleanTrue, formats->BooleanFalse,
                                                formats->NullValues};
    std::array<QStringList, 3> next = current;
    if (type == itDBF) {
        // A repeated call for DBF must keep the first copy, or the DBF texts would replace the
        // user's own.
        if (!FFormatsBeforeDBF)
            FFormatsBeforeDBF = current;
        next = dbf;
    } else if (FFormatsBeforeDBF) {
        // The old texts return only if the three lists still hold the DBF values. Had the user
        // entered "Y" meanwhile, all three lists would stay as they are.
        if (current == dbf)
            next = *FFormatsBeforeDBF;
        // Dropped in either case, so the next change to DBF saves the texts in use at that time.
        FFormatsBeforeDBF.reset();
    }
    formats->BooleanTrue = next[0];
    formats->BooleanFalse = next[1];
    formats->NullValues = next[2];
}

void TfmDataImport::EngineToControls()
{
    TfmCustomImport::EngineToControls();
    // Until CreateBeginPage has made the controls there is nothing more to fill.
    if (!edFileName)
        return;
    EngineLoading = true;
    // The guard clears the flag on an exception too; left set, it would make later edits of the
    // delimiter and quote go unnoticed.
    const auto done = qScopeGuard([this] { EngineLoading = false; });
    TImportEngine* engine = Engine();
    // With EngineLoading set this updates the radio button, the CSV boxes and the option pages,
    // and leaves the engine's map and file name alone.
    ImportTypeChanged(int(engine->ImportType()));
    cbDelimiter->setCurrentText(DelimiterText(engine->Delimiter));
    cbQuote->setCurrentText(CharToLegacyText(engine->Quote));
    {
        const QSignalBlocker block(edFileName);
        edFileName->setText(engine->FileName);
    }
}

// The controls are refreshed through EngineToControls and not by a type change of their own, so
// the map and file name of the template survive.
void TfmDataImport::LoadTemplate(const QString& fileName)
{
    RestoreTemplate(fileName);
    // The saved texts belong to the formats before the template and must not replace the
    // template's when the user leaves DBF.
    FFormatsBeforeDBF.reset();
    // A type without a reader in the program falls back to CSV.
    if (!TypeAvailable(Engine()->ImportType()))
        Engine()->SetImportType(itCSV);
    EngineToControls();
    SourceChanged = true;
}

void TfmDataImport::SaveTemplate(const QString& fileName)
{
    TfmCustomImport::SaveTemplate(fileName);
}

void TfmDataImport::InitHelpContext()
{
    HelpContext = 8200;
    // The pages for Xlsx, Docx, ODS and ODT share one help context.
    const std::pair<int, int> contexts[] = {
        {ipBegin, 8210},         {ipMDBSource, 8220},      {ipXLSOptions, 8231},
        {ipMDBOptions, 8232},    {ipDBFOptions, 8233},     {ipXMLOptions, 8234},
        {ipTXTOptions, 8235},    {ipCSVOptions, 8236},     {ipHTMLOptions, 8237},
        {ipXMLDocOptions, 8238}, {ipXlsxOptions, 8239},    {ipDocxOptions, 8239},
        {ipODSOptions, 8239},    {ipODTOptions, 8239},     {ipFormats, 8240},
        {ipDataFormats, 8250},   {ipImportAdvanced, 8260}, {ipOptions, 8280},
        {ipFinish, 8290},
    };
    for (const auto& [page, context] : contexts)
        SetPageHelpContext(page, context);
}

// The base class can refuse first; the rules here only narrow its answer further.
bool TfmDataImport::CanGoNext() const
{
    if (!TfmCustomImport::CanGoNext())
        return false;
    const int page = ActivePageIndex();
    const TImportType type = Engine()->ImportType();
    if (page == ipBegin)
        return !edFileName->text().trimmed().isEmpty() && TypeAvailable(type);
    // The table page counts only for Access, and only once a source is chosen there.
    if (page == ipMDBSource)
        return type == itMDB && AccessSourcePage->SourceChosen();
    // Relies on the order of the page constants: a page added between these two would also demand
    // a mapped field.
    if (page >= ipXLSOptions && page <= ipODTOptions)
        return HasMappedField(type);
    return page != ipFinish;
}

// Reads the source on the way forward, before the base class changes the page, so a failed read
// leaves the wizard where it is.
void TfmDataImport::SetCurrentPage(int index)
{
    try {
        const bool access = Engine()->ImportType() == itMDB;
        // Going back reads nothing, and neither does going forward with an unchanged source.
        // Access takes two steps: leaving the start page loads the list of tables, and leaving the
        // table page loads the data.
        if (index > CurrentPage && SourceChanged) {
            if (CurrentPage == ipBegin && access)
                LoadAccessTables();
            else if (CurrentPage == ipBegin || (CurrentPage == ipMDBSource && access)) {
                LoadSource();
                FillFieldLists();
                ApplyMapToControls();
            }
        }
        TfmCustomImport::SetCurrentPage(index);
    } catch (const EAbort&) {
        // An EAbort goes on to the caller without a message.
        throw;
    } catch (const std::exception& error) {
        // Exception carries its text as a QString; for other standard exceptions what() is read as
        // UTF-8.
        const auto* own = dynamic_cast<const Exception*>(&error);
        ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()));
        // The message has been shown, so the caller gets an EAbort, which stops the page change
        // without a second message.
        throw EAbort();
    }
}

void TfmDataImport::aNextExecute()
{
    // An Access source asks for its password; none is asked for a missing file.
    if (CurrentPage == ipBegin && Engine()->ImportType() == itMDB &&
        QFileInfo::exists(Engine()->FileName)) {
        QString password;
        const QString caption = QFileInfo(Engine()->FileName).fileName();
        // A PasswordHook, when set, answers in place of the dialog.
        const bool ok =
            PasswordHook
                ? PasswordHook(caption, password)
                : InputQueryText(caption,
                                 Loc("sAccessPassword", "Enter the password or ignore it"),
                                 password, QLatin1Char('*'));
        // Cancelling does not stop the step: the wizard goes on with an empty password, which also
        // replaces one entered earlier.
        Engine()->AccessPassword = ok ? password : QString();
    }
    TfmCustomImport::aNextExecute();
}

void TfmDataImport::PageChanged()
{
    TfmCustomImport::PageChanged();
}

QString TfmDataImport::GetTableSelectSQL(const QString& tableName) const
{
    auto* database = qobject_cast<TIFDatabase*>(GetDatabase());
    return QStringLiteral("SELECT * FROM %1")
        .arg(QuoteName(static_cast<const IIBNameRules*>(database), tableName));
}

// The caller owns the result. It is null when the wizard's database is not a TIFDatabase, and
// Prepare turns that into an exception.
TDataSet* TfmDataImport::CreateDestinationDataSet(const QString& sql)
{
    auto* database = qobject_cast<TIFDatabase*>(GetDatabase());
    return database ? database->CreateDataSet(sql) : nullptr;
}

// With own set, the wizard takes the data set and destroys the one it held before; otherwise the
// caller must keep it alive while the engine uses it. An empty tableName stands for a query.
void TfmDataImport::UseDestination(TDataSet* dataSet, bool own, const QString& tableName)
{
    if (own)
        FDestinationDataSet.reset(dataSet);
    TImportEngine* engine = Engine();
    engine->Destination = dataSet;
    engine->TableName = tableName;
    engine->SetDatabase(GetDatabase());
    DestinationTable = tableName;
    // Comes after the destination is assigned, because the field formats follow the fields of that
    // data set.
    engine->SyncFieldFormats();
    FieldsChanged = true;
    ImportTypeChanged(int(engine->ImportType()));
    EngineToControls();
    // A query destination imports in universal mode.
    AdvancedPage->gbImportModeType->setEnabled(!tableName.isEmpty());
}

// Opens the destination to learn its fields, passes it to the wizard and closes it again. Until
// UseDestination takes over, the local pointer owns the data set, so an exception on the way frees
// it.
void TfmDataImport::Prepare(TMetaDatabase* database, const QString& tableName,
                            const QString& sqlText)
{
    // The database must be set first, because GetTableSelectSQL takes the quoting rules from it.
    SetDatabase(database);
    SourceSQL = tableName.isEmpty() ? sqlText : GetTableSelectSQL(tableName);
    std::unique_ptr<TDataSet> dataSet(CreateDestinationDataSet(GetSourceSQL()));
    if (!dataSet)
        throw Exception(Loc("sNoImportDestination", "The destination cannot be opened."));
    // A quick open and close show nothing; a slow one waits behind the waiting frame, whose
    // Cancel ends it (the wizard is then not set up).
    auto* ib = qobject_cast<TIFDatabase*>(database);
    const auto cancelled = [] {
        return EImportPrepareCancelled(
            Loc("sImportPrepareCancelled", "Opening the destination of the import was cancelled"));
    };
    // Used for both the first attempt and the retry. A false result means the user cancelled and
    // becomes an exception, so the steps after it do not run.
    auto open = [this, ib, &cancelled](TDataSet* d) {
        if (!RunCancellableModelWork(
                ib,
                [d] {
                    if (const TBaseServer* server = GetBaseServer())
                        server->OpenDataSet(d);
                    else
                        d->Open();
                },
                nullptr, PrepareWaitDelayMs))
            throw cancelled();
    };
    auto* fib = qobject_cast<TpFIBDataSet*>(dataSet.get());
    // Noted before opening, which may start the transaction. Only one that was idle here is
    // committed at the end; one already active is left to its owner.
    const bool wasActive = fib && fib->Transaction() && fib->Transaction()->Active();
    try {
        open(dataSet.get());
    } catch (const EImportPrepareCancelled&) {
        // A cancel must not reach the handler below, which would open the query a second time.
        throw;
    } catch (const std::exception&) {
        // The retry is only for a query that was opened with a suffix: it may work without it. For
        // a table, or with no suffix, the same statement would just fail again, so the error goes
        // on.
        if (!tableName.isEmpty() || GetSQLSuffix().isEmpty())
            throw;
        dataSet.reset(CreateDestinationDataSet(SourceSQL));
        // The first data set is destroyed by the reset above, so the pointer has to be taken again
        // from the new one.
        fib = qobject_cast<TpFIBDataSet*>(dataSet.get());
        open(dataSet.get());
    }
    if (auto* managed = qobject_cast<TManagerDatabase*>(database)) {
        // The last folder used wins over the configured one. The application settings below are
        // asked only if no folder is known yet, with the export folder as the last choice.
        for (const QByteArray& folder : {managed->ImportLastDir, managed->ImportDir})
            if (!folder.isEmpty()) {
                FileDialogFolder = QString::fromUtf8(folder);
                break;
            }
    }
    if (FileDialogFolder.isEmpty())
        if (TIBAppSettings* settings = GetAppSettings())
            FileDialogFolder = QString::fromUtf8(
                settings->ImportDir.isEmpty() ? settings->ExportDir : settings->ImportDir);
    // Ownership passes to FDestinationDataSet here, so the local pointer is empty from now on.
    UseDestination(dataSet.release(), true, tableName);
    // Only the fields were wanted: while the wizard waits, nothing of it holds the table in
    // use on the user's attachment (neither a prepared statement nor a transaction). The
    // worker makes the server calls; the dataset and its fields are objects of this thread
    // and are destroyed here, closed and without a statement handle.
    if (fib) {
        TFIBTransaction* transaction = fib->Transaction();
        // Moves the data set out of the wizard and clears the engine's pointer, so that neither
        // refers to it once it is destroyed below.
        std::unique_ptr<TDataSet> done = std::move(FDestinationDataSet);
        Engine()->Destination = nullptr;
        const bool closed = RunCancellableModelWork(
            ib,
            [fib, transaction, wasActive] {
                fib->Close();
                // Closing ends the cursor but can leave the statement prepared, so its handle is
                // freed as well, before the commit.
                fib->SelectQuery()->FreeHandle();
                if (!wasActive && transaction && transaction->Active())
                    transaction->Commit();
            },
            nullptr, PrepareWaitDelayMs);
        // Destroyed before the cancel is reported, so both outcomes leave the wizard without the
        // data set.
        done.reset();
        if (!closed)
            throw cancelled();
    }
}

// If Prepare throws, the window is not shown. The call returns without waiting for the wizard to
// finish, and raise and activateWindow bring forward a window that is already open.
void TfmDataImport::Execute(TMetaDatabase* database, const QString& tableName,
                            const QString& sqlText)
{
    Prepare(database, tableName, sqlText);
    show();
    raise();
    activateWindow();
}

} // namespace harlock
