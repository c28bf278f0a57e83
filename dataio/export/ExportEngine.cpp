/*
 * Runs an export: it holds the settings shared by the formats, owns one component for each family
 * of formats, and on Execute copies the settings into the component chosen by the export type and
 * starts it. Some options live in the engine and others in the components, so Assign, Execute and
 * the loading methods each have to know where an option is kept. Templates come in two layouts,
 * and DoLoadFromIni picks the reader by the sections it finds. FRunning is set just while a
 * component works, which is how Abort finds it. The functions at the end turn stored colour text
 * and message numbers into values.
 */
#include "dataio/export/ExportEngine.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4DBF.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4LaTeX.h"
#include "exportkit/Halvane4PDF.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4SQL.h"
#include "exportkit/Halvane4Text.h"
#include "exportkit/Halvane4XLS.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4Messages.h"
#include "foundation/locale/LanguageSource.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace harlock {

namespace {

struct TFormatInfo {
    const char* Extension;
    const char* Filter;
    const char* Name;
};

// Indexed by the ordinal of TAllowedExport, so the rows must keep the order of that enumeration. A
// missing row would still compile and leave null pointers at the end. Each filter is a caption and
// its patterns, parted by "|".
const std::array<TFormatInfo, kAllowedExportCount> kFormats = {{
    {"xls", "Microsoft Excel 97-2003 files (*.xls)|*.xls", "MS Excel"},
    {"mdb", "Microsoft Access files (*.mdb)|*.mdb", "MS Access"},
    {"doc", "Microsoft Word 97-2003 files (*.doc)|*.doc", "MS Word (RTF)"},
    {"rtf", "RTF files (*.rtf)|*.rtf", "MS Word (RTF)"},
    {"html", "HTML files (*.html, *.htm)|*.html;*.htm", "HTML"},
    {"pdf", "PDF files (*.pdf)|*.pdf", "PDF"},
    {"txt", "Text files (*.txt)|*.txt", "TXT"},
    {"csv", "CSV files (*.csv)|*.csv", "CSV"},
    {"dif", "DIF files (*.dif)|*.dif", "DIF"},
    {"slk", "SYLK files (*.slk)|*.slk", "SYLK"},
    {"tex", "LaTeX files (*.tex)|*.tex", "LaTeX"},
    {"xml", "XML files (*.xml)|*.xml", "XML"},
    {"dbf", "DBF files (*.dbf)|*.dbf", "DBF"},
    {"sql", "SQL files (*.sql)|*.sql", "SQL"},
    {"xlsx", "Microsoft Excel files (*.xlsx)|*.xlsx", "MS Excel 2007"},
    {"docx", "Microsoft Word files (*.docx)|*.docx", "MS Word 2007"},
    {"ods", "OpenDocument Format Spreadsheets files (*.ods)|*.ods", "OpenDocument Spreadsheet"},
    {"odt", "OpenDocument Format text files(*.odt)|*.odt", "OpenDocument Format text"},
}};

// Guards the index into kFormats and also numbers read from a template before they are cast to the
// enumeration.
bool ValidType(int ordinal)
{
    return ordinal >= 0 && ordinal < kAllowedExportCount;
}

// The lines of a text kept in one key.
QStringList LinesOf(const QString& text)
{
    // The pair is tried before its single characters, so "a\r\nb" gives two lines, not three. The
    // test for empty text is needed because split would return one empty line.
    return text.isEmpty() ? QStringList() : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
}

// The fallback is for a missing key only. A key that is there but empty is converted as it stands,
// so a template can store that no character is wanted.
QChar LegacyChar(TQIniFile& ini, const QString& section, const QString& ident, QChar fallback)
{
    if (!ini.ValueExists(section.toLatin1(), ident.toLatin1()))
        return fallback;
    return CharFromDisplay(ini.ReadWideString(section, ident, QString()));
}

} // namespace

QString ExportFileExtension(TAllowedExport type)
{
    return ValidType(type) ? QString::fromLatin1(kFormats[size_t(type)].Extension) : QString();
}

QString ExportFileFilter(TAllowedExport type)
{
    return ValidType(type) ? QString::fromLatin1(kFormats[size_t(type)].Filter) : QString();
}

// Empty for the types this function has no objection to; Execute adds the text to its error when
// there is one.
QString ExportUnavailableReason(TAllowedExport type)
{
    if (type == aeMDB)
        return LocalizeString(QStringLiteral("sAccessNotAvailable"),
                              QStringLiteral("Export to MS Access needs the Microsoft Access database engine, "
                                             "which this program does not have on this platform."));
    return QString();
}

QString ExportTypeName(TAllowedExport type)
{
    return ValidType(type) ? QString::fromLatin1(kFormats[size_t(type)].Name) : QString();
}

// ---------------------------------------------------------------------------------------

TExportFormats::TExportFormats(QObject* parent) : TOptionsPersistent(parent)
{
    // The separators are copied once, here; defaults that change later do not reach an existing
    // object.
    const THalvaneFormatDefaults d = THalvaneFormatDefaults::Current();
    // The six masks start empty: each format's own default, the display masks in
    // documents and the exact values in data files.
    BooleanTrue = QStringLiteral("true");
    BooleanFalse = QStringLiteral("false");
    DecimalSeparator = d.DecimalSeparator;
    ThousandSeparator = d.ThousandSeparator;
    DateSeparator = d.DateSeparator;
    TimeSeparator = d.TimeSeparator;
}

// Keeps no values of its own: each getter and setter below goes straight to the component, which
// must therefore outlive this object. Creating it overwrites the component's settings with the
// defaults. LoadLegacyTemplate repeats these defaults for missing keys, so change them in both
// places.
TASCIIOptions::TASCIIOptions(TExportEngine* engine, THalvane4ASCII* component)
    : TOptionsPersistent(engine), FComponent(component)
{
    FComponent->SetAutoCalcColWidth(true);
    FComponent->SetTXTSpacing(1);
    FComponent->SetCSVQuoteStrings(true);
    FComponent->SetCSVQuoteCaptions(true);
    FComponent->SetCSVQuote(QLatin1Char('"'));
    FComponent->SetCSVComma(GetListSeparator());
}

bool TASCIIOptions::TXTAutoCalcColWidth() const { return FComponent->AutoCalcColWidth(); }
void TASCIIOptions::SetTXTAutoCalcColWidth(bool value) { FComponent->SetAutoCalcColWidth(value); }
int TASCIIOptions::TXTSpacing() const { return FComponent->TXTSpacing(); }
void TASCIIOptions::SetTXTSpacing(int value) { FComponent->SetTXTSpacing(value); }
bool TASCIIOptions::CSVQuoteStrings() const { return FComponent->CSVQuoteStrings(); }
void TASCIIOptions::SetCSVQuoteStrings(bool value) { FComponent->SetCSVQuoteStrings(value); }
bool TASCIIOptions::CSVQuoteCaptions() const { return FComponent->CSVQuoteCaptions(); }
void TASCIIOptions::SetCSVQuoteCaptions(bool value) { FComponent->SetCSVQuoteCaptions(value); }
QChar TASCIIOptions::CSVQuote() const { return FComponent->CSVQuote(); }
void TASCIIOptions::SetCSVQuote(QChar value) { FComponent->SetCSVQuote(value); }
QChar TASCIIOptions::CSVComma() const { return FComponent->CSVComma(); }
void TASCIIOptions::SetCSVComma(QChar value) { FComponent->SetCSVComma(value); }

// ---------------------------------------------------------------------------------------

void TComponentItems::Sync()
{
    // Compares the numbers of items and entries, not their content. With 2 items and 3 entries the
    // items are dropped and 3 are added; with equal numbers the existing items stay.
    if (Count() == EntryCount())
        return;
    // The flag covers the whole rebuild, so a Clear() that comes in meanwhile leaves the entries
    // alone. The qualified call below passes over the override for the same reason: the entries
    // are the source here.
    FSyncing = true;
    TCollection::Clear();
    for (int i = 0; i < EntryCount(); ++i)
        Add();
    FSyncing = false;
}

// Outside a rebuild, clearing the items means that the user's entries go too.
void TComponentItems::Clear()
{
    TCollection::Clear();
    if (!FSyncing)
        ClearEntries();
}

// The page header, page footer and sheet title are kept in the engine, the rest in the component.
// The result is a copy with both merged; changing it changes nothing until SetXLSOptions is
// called.
TXLSOptions TExportEngine::XLSOptions() const
{
    TXLSOptions options = FXLS->Options();
    options.PageHeader = XLSPageHeader;
    options.PageFooter = XLSPageFooter;
    options.SetSheetTitle(XLSSheetTitle);
    return options;
}

// The counterpart of XLSOptions: the three texts go to the engine's own fields, from which Execute
// writes them into the component again. Setting only the component would lose them at the next
// run.
void TExportEngine::SetXLSOptions(const TXLSOptions& value)
{
    XLSPageHeader = value.PageHeader;
    XLSPageFooter = value.PageFooter;
    XLSSheetTitle = value.StoredSheetTitle();
    FXLS->Options() = value;
}

// ---------------------------------------------------------------------------------------

TExportEngine::TExportEngine(QObject* parent) : TUniStoringPersistent(parent)
{
    FOptions = new TExportOptions(this);
    FFormats = new TExportFormats(this);
    FXLS = std::make_unique<THalvane4XLS>();
    FASCII = std::make_unique<THalvane4ASCII>();
    FSQL = std::make_unique<THalvane4SQL>();
    FDBF = std::make_unique<THalvane4DBF>();
    FLaTeX = std::make_unique<THalvane4LaTeX>();
    FXML = std::make_unique<THalvane4XML>();
    FPDF = std::make_unique<THalvane4PDF>();
    FHTML = std::make_unique<THalvane4HTML>();
    FRTF = std::make_unique<THalvane4RTF>();
    FXlsx = std::make_unique<THalvane4Xlsx>();
    FXlsx->SetSheetName(QStringLiteral("Export"));
    FDocx = std::make_unique<THalvane4Docx>();
    FODS = std::make_unique<THalvane4ODS>();
    FODT = std::make_unique<THalvane4ODT>();
    FMDBOptions = new TMDBOptions(this);
    // The link template "Page_", the Arial font, padding 4, spacing 1 and border 1 are also the
    // fallbacks in LoadLegacyHtml; keep the two in step.
    THalvane4HTMLOptions& html = FHTML->Options();
    html.Navigation.IndexLinkTemplate = QStringLiteral("Page_");
    html.Title = QStringLiteral("Export Data");
    html.CSSFileName = QStringLiteral("Export.css");
    html.HTMLOptions.TextFont.setFamily(QStringLiteral("Arial"));
    html.TableOptions.CellPadding = 4;
    html.TableOptions.CellSpacing = 1;
    html.TableOptions.Border = 1;
    // FASCII must exist by now, since the wrapper stores its pointer and writes the defaults into
    // it at once.
    FASCIIOptions = new TASCIIOptions(this, FASCII.get());
    // Pictures of Access documents become bitmaps unless the user says otherwise.
    FXMLOptions.XMLMSAccessConvertImages = true;
    FSQLOptions = new TSQLOptions(this);
    // "&P" and "&N" are the page number and the page count in an Excel header or footer, so a
    // translation has to keep them.
    XLSSheetTitle = LocalizeString(QStringLiteral("sXLSSheetTitle"), QStringLiteral("Export"));
    XLSPageFooter = LocalizeString(QStringLiteral("sXLSPageFooter"), QStringLiteral("Page &P of &N"));
}

TExportEngine::~TExportEngine()
{
    // The option objects go before the components, as FASCIIOptions holds a pointer to FASCII.
    // Deleting a QObject child takes it off its parent's list, so the base class does not delete
    // it a second time.
    delete FSQLOptions;
    delete FASCIIOptions;
    delete FMDBOptions;
    FASCII.reset();
    FSQL.reset();
    FDBF.reset();
    FLaTeX.reset();
    FXML.reset();
    FXLS.reset();
    FPDF.reset();
    FHTML.reset();
    FRTF.reset();
    delete FFormats;
    delete FOptions;
}

void TExportEngine::SetExportType(TAllowedExport value)
{
    // A value outside the formats is ignored and the current type stays.
    if (ValidType(value))
        FExportType = value;
}

bool TExportEngine::HasDataFormats() const
{
    switch (FExportType) {
    case aeMDB:
    case aeXML:
    case aeDBF:
    case aeXlsx:
    case aeDocx:
    case aeODS:
    case aeODT:
        return false;
    // A type added to the enumeration answers true unless it is listed above.
    default:
        return true;
    }
}

// Several types share a component: TXT, CSV, DIF and SYLK use FASCII, DOC and RTF use FRTF. aeMDB
// has none and gives null, which Execute reports as an error. The engine keeps ownership of the
// result.
THalvane4* TExportEngine::GetExportComponent() const
{
    switch (FExportType) {
    case aeXLS:
        return FXLS.get();
    case aeTXT:
    case aeCSV:
    case aeDIF:
    case aeSYLK:
        return FASCII.get();
    case aeSQL:
        return FSQL.get();
    case aeDBF:
        return FDBF.get();
    case aeTEX:
        return FLaTeX.get();
    case aeXML:
        return FXML.get();
    case aePDF:
        return FPDF.get();
    case aeHTML:
        return FHTML.get();
    case aeDOC:
    case aeRTF:
        return FRTF.get();
    case aeXlsx:
        return FXlsx.get();
    case aeDocx:
        return FDocx.get();
    case aeODS:
        return FODS.get();
    case aeODT:
        return FODT.get();
    default:
        return nullptr;
    }
}

QStringList ReplaceQueryText(const QStringList& lines, const QString& queryText)
{
    QStringList result;
    result.reserve(lines.size());
    // Each line is taken as a copy, so the caller's header and footer keep the placeholder for the
    // next run. Inserted text is not searched again, and a query of several lines stays within one
    // list entry.
    for (QString line : lines)
        result << line.replace(QStringLiteral("{query_text}"), queryText, Qt::CaseInsensitive);
    return result;
}

// Checks the type, the data set and the folder first and throws EHalvaneError before any setting
// is touched. It then copies the settings into the component, the general masks ahead of the
// format's own exceptions, and runs it within this call. What the run changes for itself is put
// back by the two guard objects near the end, also when the component throws.
void TExportEngine::Execute()
{
    THalvane4* component = GetExportComponent();
    if (!component) {
        QString message = LocalizeString(QStringLiteral("sExportNotAvailable"), QStringLiteral("Export to %s is not available"))
                              .replace(QStringLiteral("%s"), ExportTypeName(FExportType));
        // The reason follows as a second sentence: for aeMDB the text begins "Export to MS Access
        // is not available. " and goes on with the reason.
        if (const QString reason = ExportUnavailableReason(FExportType); !reason.isEmpty())
            message += QStringLiteral(". ") + reason;
        throw EHalvaneError(message);
    }
    if (!DataSet || !DataSet->Active())
        throw EHalvaneError(FormatMessage(sHVM_ExportSourceNotActive,
                                          DataSet ? DataSet->objectName() : QStringLiteral("DataSet")));
    // A bare name such as "out.csv" has no folder to check or create. For "a/b/out.csv" the folder
    // is "a/b", and mkpath creates the missing parents as well.
    const QString folder = FileName.contains(QLatin1Char('/')) ? QFileInfo(FileName).path() : QString();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
        // The folder is looked up again with a new QFileInfo, so the result of mkpath itself need
        // not be trusted and an older answer is not reused.
        if (!QFileInfo(folder).isDir())
            throw EHalvaneError(FormatMessage(sHVM_DirNotFound, folder));
    }

    // Choosing etTXT after another type switches the column widths on: the user's choice holds.
    const bool autoCalc = FASCIIOptions->TXTAutoCalcColWidth();
    switch (FExportType) {
    case aeTXT:
        FASCII->SetExportType(THalvane4ASCII::etTXT);
        break;
    case aeCSV:
        FASCII->SetExportType(THalvane4ASCII::etCSV);
        break;
    case aeDIF:
        FASCII->SetExportType(THalvane4ASCII::etDIF);
        break;
    case aeSYLK:
        FASCII->SetExportType(THalvane4ASCII::etSYLK);
        break;
    default:
        break;
    }
    FASCII->SetAutoCalcColWidth(autoCalc);
    // The XML and SQL options are held by the engine, so they are handed over here, before the
    // run; a change made to them later does not reach the running component.
    if (FExportType == aeXML)
        FXML->SetOptions(FXMLOptions);
    if (FExportType == aeSQL) {
        // The script is one for Firebird's isql: its binary, line-break and double
        // literals are the ones the server reads back unchanged.
        FSQL->SetCustomScriptType(THalvane4SQL::qstIB);
        FSQL->SetTableName(FSQLOptions->TableName);
        FSQL->SetCommitRecCount(FSQLOptions->CommitRecCount);
        FSQL->SetCommitAfterScript(FSQLOptions->CommitAfterScript);
        FSQL->SetCommitStatement(FSQLOptions->CommitStatement);
        FSQL->SetCreateTable(FSQLOptions->CreateTable);
        FSQL->SetStatementTerm(FSQLOptions->StatementTerm);
    }

    component->OnBeginExport = OnBeginExport;
    component->OnEndExport = OnEndExport;
    component->OnSkippedRecord = OnSkippedRecord;
    component->OnExportedRecord = OnExportedRecord;
    component->OnStopExport = OnStopExport;

    component->SetGoToFirstRecord(true);
    component->SetExportEmpty(FOptions->ExportEmpty);
    component->SetSkipRecCount(FOptions->SkipRecCount);
    // The number counts only in the mode that asks for it. Otherwise 0 is passed, so a number left
    // over from an earlier choice is not applied.
    component->SetExportRecCount(FOptions->ExportMode == exmNumber ? FOptions->ExportRecCount : 0);
    if (auto* text = qobject_cast<THalvane4Text*>(component)) {
        text->SetShowFile(FOptions->ShowFile);
        text->SetPrintFile(FOptions->PrintFile);
        text->SetFileName(FileName);
    }
    component->SetOnlyVisibleFields(true);
    component->SetExportedFields(ExportedFields);
    component->SetCaptions(FieldCaptions);
    // Widths and alignments go to these components whatever the type is, which does no harm as
    // only the chosen one runs.
    FASCII->SetColumnsWidth(FieldWidths);
    FASCII->SetColumnsAlign(FieldAligns);
    FXLS->SetColumnsWidth(FieldWidths);
    // Brings the texts kept in the engine together with the component's options, as XLSOptions
    // does for a reader.
    if (FExportType == aeXLS) {
        TXLSOptions& xls = FXLS->Options();
        xls.PageHeader = XLSPageHeader;
        xls.PageFooter = XLSPageFooter;
        xls.SetSheetTitle(XLSSheetTitle);
        FXLS->SetStripType(THalvane4XLS::TxlsStripType(int(XLSStripType)));
        FXLS->SetAutoCalcColWidth(XLSAutoCalcColWidth);
    }
    FPDF->SetColumnsWidth(FieldWidths);
    FPDF->SetColumnsAlign(FieldAligns);
    FRTF->SetColumnsWidth(FieldWidths);
    FRTF->SetColumnsAlign(FieldAligns);
    FHTML->SetColumnsAlign(FieldAligns);

    THalvaneFormats* formats = component->Formats();
    // Separators first: a new thousand separator rewrites the number masks.
    formats->SetDecimalSeparator(FFormats->DecimalSeparator);
    formats->SetThousandSeparator(FFormats->ThousandSeparator);
    formats->SetDateSeparator(FFormats->DateSeparator);
    formats->SetTimeSeparator(FFormats->TimeSeparator);
    // An empty mask is the format's default: only the masks a user set are set.
    formats->RestoreDefaultFormats();
    for (const auto& [mask, set] :
         {std::pair{FFormats->IntegerFormat, &THalvaneFormats::SetIntegerFormat},
          {FFormats->FloatFormat, &THalvaneFormats::SetFloatFormat},
          {FFormats->DateFormat, &THalvaneFormats::SetDateFormat},
          {FFormats->TimeFormat, &THalvaneFormats::SetTimeFormat},
          {FFormats->DateTimeFormat, &THalvaneFormats::SetDateTimeFormat},
          {FFormats->CurrencyFormat, &THalvaneFormats::SetCurrencyFormat}})
        if (!mask.isEmpty())
            (formats->*set)(mask);
    formats->SetBooleanTrue(FFormats->BooleanTrue);
    formats->SetBooleanFalse(FFormats->BooleanFalse);
    formats->SetNULLString(FFormats->NullString);
    // A table takes its numbers, dates and logical values in its own forms.
    if (component == FDBF.get()) {
        // Comes after the user's masks on purpose, so these forms replace them.
        const THalvaneFormatDefaults d = THalvaneFormatDefaults::Current();
        formats->SetIntegerFormat(QStringLiteral("0"));
        formats->SetFloatFormat(QStringLiteral("0.#"));
        formats->SetDateFormat(d.ShortDateFormat);
        // With times exported as text, the time and date-time masks set above stay in force;
        // otherwise the short system forms replace them.
        if (!FDBF->ExportTimeAsStr()) {
            formats->SetTimeFormat(d.ShortTimeFormat);
            formats->SetDateTimeFormat(d.ShortDateFormat + QLatin1Char(' ') + d.ShortTimeFormat);
        }
        // Currency takes the number mask set a few lines above, "0.#", so no currency sign gets
        // into a numeric field.
        formats->SetCurrencyFormat(formats->FloatFormat());
        formats->SetBooleanTrue(QStringLiteral("TRUE"));
        formats->SetBooleanFalse(QStringLiteral("FALSE"));
    }
    // A script with an empty NULL text would write "VALUES(1,)".
    if (FExportType == aeSQL && FFormats->NullString.trimmed().isEmpty())
        formats->SetNULLString(QStringLiteral("null"));

    // Only components of this class are given a header and a footer. Without a query text the
    // placeholder stays in the lines as it was typed.
    if (qobject_cast<THalvane4AdvancedText*>(component)) {
        component->SetHeader(HasQueryText ? ReplaceQueryText(Header, QueryText) : Header);
        component->SetFooter(HasQueryText ? ReplaceQueryText(Footer, QueryText) : Footer);
    }
    component->SetAllowCaptions(FOptions->AllowCaptions);
    component->SetExportSource(esDataSet);
    component->SetDataSet(DataSet);

    // The component turns the width pass off for the formats without columns of a width;
    // the setting is the user's and outlives the run.
    struct TRunning {
        std::atomic<THalvane4*>& Slot;
        THalvane4ASCII* Text;
        bool AutoCalc;
        ~TRunning()
        {
            // Runs on a normal return and on an exception alike, so FRunning does not stay set
            // after the run and a late Abort() finds nothing to stop.
            Slot.store(nullptr);
            Text->SetAutoCalcColWidth(AutoCalc);
        }
    } running{FRunning, FASCII.get(), autoCalc};
    // One file unless the user chose page files; the page size is the user's and
    // comes back after the run, also after a failed one.
    struct TPageSize {
        THalvane4HTML* Html;
        int MaxRecords;
        ~TPageSize() { Html->SetMaxRecords(MaxRecords); }
    } pageSize{FHTML.get(), FHTML->MaxRecords()};
    // The guard above has already noted the user's page size. Were this line to come first, the
    // guard would note 0 and put that back.
    if (!FHTML->Options().UseMultiFile)
        FHTML->SetMaxRecords(0);
    // Set as late as this, so an Abort() during the preparation finds null and has no effect.
    FRunning.store(component);
    FLastRunAborted = false;
    component->Execute();
    // A stop that came after the file was saved does not unsave it.
    auto* text = qobject_cast<THalvane4Text*>(component);
    // For a component that writes a file, the run counts as aborted when no file was saved; for
    // the others the component's own flag decides. When Execute() throws, this line is not reached
    // and the value stays false.
    FLastRunAborted = text ? !text->LastRunSaved() : component->Aborted();
}

void TExportEngine::Abort()
{
    // The atomic pointer is read once, so the test and the call use the same component even if the
    // run ends in between. The components live as long as the engine, so the pointer stays valid.
    if (THalvane4* component = FRunning.load())
        component->Abort();
}

// Copies the settings field by field, so a new setting has to be added here to reach a copy.
// DataSet and the event handlers are not copied: whoever runs the copy sets them before Execute. A
// source of another class is left to the base class.
void TExportEngine::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TExportEngine*>(source);
    if (!other) {
        TUniStoringPersistent::Assign(source);
        return;
    }
    FileName = other->FileName;
    FExportType = other->FExportType;
    QueryText = other->QueryText;
    HasQueryText = other->HasQueryText;
    FOptions->Assign(other->FOptions);
    FFormats->Assign(other->FFormats);
    Header = other->Header;
    Footer = other->Footer;
    FMDBOptions->Assign(other->FMDBOptions);
    FRTF->SetOptions(other->FRTF->Options());
    FHTML->SetOptions(other->FHTML->Options());
    FPDF->SetOptions(other->FPDF->Options());
    FXMLOptions = other->FXMLOptions;
    FASCIIOptions->Assign(other->FASCIIOptions);
    FSQLOptions->Assign(other->FSQLOptions);
    ExportedFields = other->ExportedFields;
    FDBF->SetExportTimeAsStr(other->FDBF->ExportTimeAsStr());
    // The run's copy takes what the pages edit, or it would not reach the file.
    FieldCaptions = other->FieldCaptions;
    FieldWidths = other->FieldWidths;
    FieldAligns = other->FieldAligns;
    XLSStripType = other->XLSStripType;
    XLSAutoCalcColWidth = other->XLSAutoCalcColWidth;
    XLSPageBackground = other->XLSPageBackground;
    XLSPageHeader = other->XLSPageHeader;
    XLSPageFooter = other->XLSPageFooter;
    XLSSheetTitle = other->XLSSheetTitle;
    // The workbook's formats and sheet settings the style pages edit.
    FXLS->Options() = other->FXLS->Options();
    FXLS->FieldFormats() = other->FXLS->FieldFormats();
    FXLS->StripStyles() = other->FXLS->StripStyles();
    FXLS->MergedCells() = other->FXLS->MergedCells();
    FXLS->Hyperlinks() = other->FXLS->Hyperlinks();
    FXLS->Notes() = other->FXLS->Notes();
    FXLS->Charts() = other->FXLS->Charts();
    FXLS->Cells() = other->FXLS->Cells();
    FXLS->SetAutoAddSheet(other->FXLS->AutoAddSheet());
    FXLS->SetSplitByRows(other->FXLS->SplitByRows());
    FXlsx->XlsxOptions() = other->FXlsx->XlsxOptions();
    FDocx->DocxOptions() = other->FDocx->DocxOptions();
    FODS->ODSOptions() = other->FODS->ODSOptions();
    FODT->ODTOptions() = other->FODT->ODTOptions();
}

// Keeps a stored template to the options of its own format. With aeRTF "RTFOptions" is stored and
// "PDFOptions" is not, while a name outside the table, such as "FileName", is stored for each
// type.
bool TExportEngine::StoresProperty(const QByteArray& name) const
{
    // The options of the formats, each stored with its export types; all else always.
    struct TStoredWith {
        const char* Name;
        TAllowedExport Type, OtherType;
    };
    // A group used by one type names it twice, so the test below needs no special case.
    static constexpr TStoredWith kStoredWith[] = {
        {"XLSOptions", aeXLS, aeXLS},    {"XLSHyperlinks", aeXLS, aeXLS},
        {"XLSNotes", aeXLS, aeXLS},      {"XLSCharts", aeXLS, aeXLS},
        {"RTFOptions", aeDOC, aeRTF},    {"MDBOptions", aeMDB, aeMDB},
        {"HTMLOptions", aeHTML, aeHTML}, {"PDFOptions", aePDF, aePDF},
        {"XlsxOptions", aeXlsx, aeXlsx}, {"DocxOptions", aeDocx, aeDocx},
        {"ODSOptions", aeODS, aeODS},    {"ODTOptions", aeODT, aeODT},
        {"ASCIIOptions", aeTXT, aeCSV},  {"SQLOptions", aeSQL, aeSQL}};
    for (const TStoredWith& s : kStoredWith)
        if (name == s.Name)
            return FExportType == s.Type || FExportType == s.OtherType;
    return true;
}

void TExportEngine::DoLoadFromIni()
{
    TQIniFile ini(IniStorage().FileName);
    // A GENERAL section with values marks the older layout, which is read key by key; other files
    // go through the property storage.
    if (IniSectionHasValues(ini, QStringLiteral("GENERAL")))
        LoadLegacyTemplate(ini);
    else
        IniStorage().LoadFrom(ini);
}

// Goes over the sections twice. Field and option formats are read into objects that exist already,
// so file order does not matter; the strip styles are a list, so they are collected and sorted
// first.
void TExportEngine::LoadLegacyXlsFormats(TQIniFile& ini)
{
    const QString fieldPrefix = QStringLiteral("XLS_FIELD_");
    const QString optionPrefix = QStringLiteral("XLS_OPTION_");
    const QString stylePrefix = QStringLiteral("XLS_STYLE_");
    TXLSOptions& options = FXLS->Options();
    const std::pair<const char*, TxlsFormat*> optionFormats[] = {
        {"HEADER", &options.HeaderFormat},       {"CAPTION", &options.CaptionsFormat},
        {"AGGREGATE", &options.AggregateFormat}, {"FOOTER", &options.FooterFormat},
        {"HYPERLINK", &options.HyperlinkFormat}};
    QStringList sections;
    for (const QByteArray& name : ini.ReadSections())
        sections << QString::fromLocal8Bit(name);
    for (const QString& section : sections) {
        if (section.startsWith(fieldPrefix, Qt::CaseInsensitive)) {
            // Only a field that has a format already.
            const int i = FXLS->FieldFormats().IndexOfField(section.mid(fieldPrefix.size()));
            if (i >= 0)
                FXLS->FieldFormats().Items(i).LoadFromIni(ini, section);
        } else if (section.startsWith(optionPrefix, Qt::CaseInsensitive)) {
            // What follows the prefix picks the format: "XLS_OPTION_FOOTER" leaves "FOOTER". A
            // name outside the table is passed over.
            const QString which = section.mid(optionPrefix.size());
            for (const auto& [name, format] : optionFormats)
                if (which.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    format->LoadFromIni(ini, section);
        }
    }
    QStringList styles;
    for (const QString& section : sections)
        if (section.startsWith(stylePrefix, Qt::CaseInsensitive))
            styles << section;
    // The strips are added in this order, which compares text and ignores case: "XLS_STYLE_10"
    // comes before "XLS_STYLE_2".
    std::sort(styles.begin(), styles.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Emptied even when the template has no strip sections, so that strips of an earlier template
    // do not remain.
    FXLS->StripStyles().Clear();
    for (const QString& section : styles)
        FXLS->StripStyles().Add().LoadFromIni(ini, section);
}

// Reads the general keys, the masks and the field, header and footer lines for each type, then
// only the sections of the type just read. The options of the other formats keep what they had.
void TExportEngine::LoadLegacyTemplate(TQIniFile& ini)
{
    const QString general = QStringLiteral("GENERAL");
    FileName = ini.ReadWideString(general, QStringLiteral("FileName"), QString());
    // A missing key reads as 0, which is the first format.
    const int ordinal = ini.ReadInt(general, QStringLiteral("ExportType"), 0);
    // A number outside the formats keeps the current one.
    if (ValidType(ordinal))
        FExportType = TAllowedExport(ordinal);
    FOptions->ShowFile = ini.ReadBool(general, QStringLiteral("ShowFile"), false);
    FOptions->PrintFile = ini.ReadBool(general, QStringLiteral("PrintFile"), false);
    FOptions->ExportEmpty = ini.ReadBool(general, QStringLiteral("ExportEmpty"), true);
    FOptions->ExportRecCount = ini.ReadInt(general, QStringLiteral("ExportRecCount"), 0);
    FOptions->SkipRecCount = ini.ReadInt(general, QStringLiteral("SkipRecCount"), 0);
    FOptions->AllowCaptions = ini.ReadBool(general, QStringLiteral("AllowCaptions"), true);

    TExportFormats& f = *FFormats;
    const THalvaneTemplateFormats read = ReadTemplateFormats(
        ini, {f.IntegerFormat, f.FloatFormat, f.DateFormat, f.TimeFormat, f.DateTimeFormat,
              f.CurrencyFormat, f.BooleanTrue, f.BooleanFalse, f.NullString});
    f.IntegerFormat = read.Integer;
    f.FloatFormat = read.Float;
    f.DateFormat = read.Date;
    f.TimeFormat = read.Time;
    f.DateTimeFormat = read.DateTime;
    f.CurrencyFormat = read.Currency;
    f.BooleanTrue = read.BooleanTrue;
    f.BooleanFalse = read.BooleanFalse;
    f.NullString = read.NullString;

    ExportedFields = ReadTemplateLines(ini, QStringLiteral("FIELDS"));
    Header = ReadTemplateLines(ini, QStringLiteral("HEADER"));
    Footer = ReadTemplateLines(ini, QStringLiteral("FOOTER"));

    switch (FExportType) {
    case aeXLS: {
        const QString xls = QStringLiteral("XLS");
        XLSPageHeader = ini.ReadWideString(xls, QStringLiteral("PageHeader"), QString());
        XLSPageFooter = ini.ReadWideString(xls, QStringLiteral("PageFooter"), QStringLiteral("Page &P of &N"));
        XLSSheetTitle = ini.ReadWideString(xls, QStringLiteral("SheetTitle"), QStringLiteral("Export"));
        // A missing or unknown number keeps the current strip type, because only values from
        // ssNone to ssRow are taken.
        const int strip = ini.ReadInt(xls, QStringLiteral("StripType"), -1);
        if (strip >= TExportEnums::ssNone && strip <= TExportEnums::ssRow)
            XLSStripType = TxlsStripType(strip);
        XLSAutoCalcColWidth = ini.ReadBool(xls, QStringLiteral("AutoCalcColWidth"), true);
        LoadLegacyXlsFormats(ini);
        break;
    }
    case aeMDB: {
        const QString access = QStringLiteral("ACCESS");
        FMDBOptions->TableName = ini.ReadWideString(access, QStringLiteral("TableName"),
                                                    QStringLiteral("EXPORT_TABLE"));
        FMDBOptions->AutoCreateTable = ini.ReadBool(access, QStringLiteral("CreateTable"), true);
        break;
    }
    case aeTXT: {
        const QString txt = QStringLiteral("TXT");
        FASCIIOptions->SetTXTAutoCalcColWidth(ini.ReadBool(txt, QStringLiteral("AutoCalcColWidth"), true));
        FASCIIOptions->SetTXTSpacing(ini.ReadInt(txt, QStringLiteral("Spacing"), 1));
        break;
    }
    case aeCSV: {
        const QString csv = QStringLiteral("CSV");
        FASCIIOptions->SetCSVQuoteStrings(ini.ReadBool(csv, QStringLiteral("QuoteStrings"), true));
        FASCIIOptions->SetCSVQuoteCaptions(ini.ReadBool(csv, QStringLiteral("QuoteCaptions"), true));
        FASCIIOptions->SetCSVQuote(LegacyChar(ini, csv, QStringLiteral("Quote"), QLatin1Char('"')));
        FASCIIOptions->SetCSVComma(LegacyChar(ini, csv, QStringLiteral("Comma"), GetListSeparator()));
        break;
    }
    case aeDOC:
    case aeRTF:
        LoadLegacyRtf(ini);
        break;
    case aeHTML:
        LoadLegacyHtml(ini);
        break;
    case aePDF:
        LoadLegacyPdf(ini);
        break;
    case aeXML: {
        const QString xml = QStringLiteral("XML");
        TXMLOptions& o = FXMLOptions;
        o.StandAlone = ini.ReadBool(xml, QStringLiteral("Standalone"), true);
        o.Encoding = ini.ReadWideString(xml, QStringLiteral("Encoding"), QString());
        // Any number other than xtAccess, also one that no document type has, becomes
        // xtDatapacket2.
        const int document = ini.ReadInt(xml, QStringLiteral("DocumentType"), 0);
        o.DocumentType = document == TExportEnums::xtAccess ? TExportEnums::xtAccess
                                                            : TExportEnums::xtDatapacket2;
        o.ExportXSDSchema = ini.ReadBool(xml, QStringLiteral("ExportXSDSchema"), false);
        break;
    }
    default:
        break;
    }
}

void TExportEngine::LoadLegacyRtf(TQIniFile& ini)
{
    TRTFOptions& o = FRTF->Options();
    o.HeaderStyle.LoadFromIni(ini, QStringLiteral("RTF_STYLE_HEADER"));
    o.CaptionStyle.LoadFromIni(ini, QStringLiteral("RTF_STYLE_CAPTION"));
    o.DataStyle.LoadFromIni(ini, QStringLiteral("RTF_STYLE_DATA"));
    o.FooterStyle.LoadFromIni(ini, QStringLiteral("RTF_STYLE_FOOTER"));
    // The list is emptied first, as the loop below only appends. The strips keep the order in
    // which ReadSections returns them.
    o.StripStyles.clear();
    const QString stripPrefix = QStringLiteral("RTF_STRIP_STYLE_");
    for (const QByteArray& name : ini.ReadSections()) {
        const QString section = QString::fromLocal8Bit(name);
        if (section.startsWith(stripPrefix, Qt::CaseInsensitive))
            o.StripStyles.emplace_back().LoadFromIni(ini, section);
    }
    const QString rtf = QStringLiteral("RTF");
    // The current value serves as the fallback, so a missing key changes nothing, and a number
    // that is neither orientation is dropped below.
    const int orientation = ini.ReadInt(rtf, QStringLiteral("PageOrientation"), o.PageOrientation);
    if (orientation == poPortrait || orientation == poLandscape)
        o.PageOrientation = THalvanePageOrientation(orientation);
    const int strip = ini.ReadInt(rtf, QStringLiteral("StripType"), o.StripType);
    if (strip >= stNone && strip <= stRow)
        o.StripType = TrtfStripType(strip);
}

void TExportEngine::LoadLegacyHtml(TQIniFile& ini)
{
    const QString html = QStringLiteral("HTML");
    auto text = [&](const char* key, const QString& fallback) {
        return ini.ReadWideString(html, QLatin1String(key), fallback);
    };
    auto number = [&](const char* key, int fallback) { return ini.ReadInt(html, QLatin1String(key), fallback); };
    auto flag = [&](const char* key, bool fallback) { return ini.ReadBool(html, QLatin1String(key), fallback); };
    // The default takes effect twice: as the text when the key is missing, and as the colour when
    // the stored text cannot be read. A FontColor of "oops" so gives "$00FFFFFF", the same as no
    // FontColor at all.
    auto color = [&](const char* key, const char* fallback) {
        const QString value = text(key, QLatin1String(fallback));
        return ColorFromText(value, ColorFromText(QLatin1String(fallback), 0));
    };
    THalvane4HTML& c = *FHTML;
    c.SetTitle(text("Title", c.Title()));
    // Only the number of usExternal selects a separate style file; any other number means internal
    // styles.
    c.SetUsingCSS(number("CSS", 0) == THalvane4HTML::usExternal ? THalvane4HTML::usExternal
                                                                 : THalvane4HTML::usInternal);
    c.SetCSSFileName(text("CSSFile", QString()));
    c.SetOverwriteCSSFile(flag("OverwriteCSSFile", true));
    // One key decides both settings: 500 means page files of 500 records, while 0, a missing key
    // or -5 means a single file. Execute tests UseMultiFile, so the two must agree.
    const int pageRows = std::max(0, number("FileRecCount", 0));
    c.Options().UseMultiFile = pageRows > 0;
    c.SetMaxRecords(pageRows);
    c.SetGenerateIndex(flag("GenerateIndex", true));
    THalvaneHTMLNavigation& n = c.Navigation();
    n.IndexLinkTemplate = text("IndexLinkTemplate", QStringLiteral("Page_"));
    n.OnTop = flag("NavigationOnTop", true);
    n.OnBottom = flag("NavigationOnBottom", true);
    n.IndexLinkTitle = text("IndexLinkTitle", QStringLiteral("Index"));
    n.FirstLinkTitle = text("FirstLinkTitle", QStringLiteral("First"));
    n.PriorLinkTitle = text("PriorLinkTitle", QStringLiteral("Prior"));
    n.NextLinkTitle = text("NextLinkTitle", QStringLiteral("Next"));
    n.LastLinkTitle = text("LastLinkTitle", QStringLiteral("Last"));
    THTMLOptions& page = c.HTMLOptions();
    page.TextFont.setFamily(text("FontName", QStringLiteral("Arial")));
    page.BackgroundFileName = text("BackgroundFile", QString());
    page.AdvancedAttributes = LinesOf(text("BodyAdvanced", QString()));
    TTableOptions& table = c.TableOptions();
    table.CellPadding = number("CellPadding", 4);
    table.CellSpacing = number("CellSpacing", 1);
    table.Border = number("BorderWidth", 1);
    table.BackgroundFileName = text("TableBackground", QString());
    table.AdvancedAttributes = LinesOf(text("TableAdvanced", QString()));
    page.TextColor = color("FontColor", "$00FFFFFF");
    // The bytes stand for blue, green and red: "$00993333" is blue 99, green 33 and red 33 in
    // hexadecimal, a dark blue.
    page.BackgroundColor = color("BackgroundColor", "$00993333");
    table.HeadersRowBgColor = color("HeadBackgroundColor", "$000000FF");
    table.HeadersRowFontColor = color("HeadFontColor", "$00FFFFFF");
    table.TableBgColor = color("EvenRowBackgroundColor", "$00FFFFFF");
    table.TableFontColor = color("DataFontColor", "clBlack");
    table.OddRowBgColor = color("OddRowBackgroundColor", "$00F3F3F3");
    page.LinkColor = color("LinkColor", "clRed");
    page.VLinkColor = color("VLinkColor", "clPurple");
    page.ALinkColor = color("ALinkColor", "clBlue");
    c.SetHTMLTemplate(THalvane4HTML::htCustom);
}

// Format and units are read before the sizes, because the conversion of each size depends on the
// page's units and the width and height are read for a user-defined format only.
void TExportEngine::LoadLegacyPdf(TQIniFile& ini)
{
    const QString pdf = QStringLiteral("PDF");
    TPDFOptions& o = FPDF->Options();
    auto real = [&](const char* key, double fallback) {
        double value = fallback;
        const QString t = ini.ReadWideString(pdf, QLatin1String(key), QString()).trimmed();
        bool ok = false;
        // A comma is taken as the decimal point: "2,5" gives 2.5. "1.234,5" becomes "1.234.5",
        // which is no number and gives the fallback. Qt also reads "inf" and "nan" as numbers,
        // hence the test for a finite value.
        const double read = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok && std::isfinite(read))
            value = read;
        return value;
    };
    o.ColSpacing = real("ColSpacing", 3.0);
    o.RowSpacing = real("RowSpacing", 1.0);
    o.GridLineWidth = ini.ReadInt(pdf, QStringLiteral("GridLineWidth"), 1);
    THalvanePDFPageOptions& page = o.PageOptions;
    const int format = ini.ReadInt(pdf, QStringLiteral("PageFormat"), page.Format());
    // valueToKey returns null for a number the enumeration lacks, so the page keeps its format.
    // The units below are checked in the same way.
    if (QMetaEnum::fromType<THalvanePageFormat>().valueToKey(format))
        page.SetFormat(THalvanePageFormat(format));
    const int units = ini.ReadInt(pdf, QStringLiteral("PageUnits"), page.Units());
    if (QMetaEnum::fromType<THalvaneUnits>().valueToKey(units))
        page.SetUnits(THalvaneUnits(units));
    const int orientation = ini.ReadInt(pdf, QStringLiteral("PageOrientation"), page.Orientation());
    if (orientation == poPortrait || orientation == poLandscape)
        page.SetOrientation(THalvanePageOrientation(orientation));
    // The sizes are stored in points whatever the page's units; converted exactly, so
    // that the page keeps the points read.
    auto points = [&](const char* key, double current, const std::function<void(double)>& set) {
        // The fallback is the current size turned into points, so a missing key goes through the
        // same conversion back. 72 points are set as 1 inch, 25.4 millimetres or 72 dots.
        const int read = ini.ReadInt(pdf, QLatin1String(key), UnitsToDots(page.Units(), current));
        switch (page.Units()) {
        case unInch:
            set(read / 72.0);
            break;
        case unMillimeter:
            set(read / 72.0 * 25.4);
            break;
        case unDot:
            set(read);
            break;
        }
    };
    // With a standard format the stored width and height are not read; the margins below are read
    // for each format.
    if (page.Format() == pfUser) {
        points("PageWidth", page.Width(), [&](double v) { page.SetWidth(v); });
        points("PageHeight", page.Height(), [&](double v) { page.SetHeight(v); });
    }
    points("PageMarginLeft", page.MarginLeft(), [&](double v) { page.SetMarginLeft(v); });
    points("PageMarginRight", page.MarginRight(), [&](double v) { page.SetMarginRight(v); });
    points("PageMarginTop", page.MarginTop(), [&](double v) { page.SetMarginTop(v); });
    points("PageMarginBottom", page.MarginBottom(), [&](double v) { page.SetMarginBottom(v); });
    const std::pair<const char*, TPDFFont*> fonts[] = {{"PDF_OPTION_HEADER", &o.HeaderFont},
                                                       {"PDF_OPTION_CAPTION", &o.CaptionFont},
                                                       {"PDF_OPTION_DATA", &o.DataFont},
                                                       {"PDF_OPTION_FOOTER", &o.FooterFont}};
    for (const auto& [name, font] : fonts) {
        const QString section = QLatin1String(name);
        const int base = ini.ReadInt(section, QStringLiteral("FontName"), poTimesRoman);
        // A number outside the range of fonts becomes Times Roman, the same as a missing key; the
        // encoding is treated alike, with WinAnsi as its default.
        font->BaseFont = base >= poHelvetica && base <= poZapfDingbats ? harlock::TPDFFontName(base) : poTimesRoman;
        const int encoding = ini.ReadInt(section, QStringLiteral("FontEncoding"), poWinAnsiEncoding);
        font->FontEncoding = encoding >= poStandardEncoding && encoding <= poPDFDocEncoding
                                 ? harlock::TPDFFontEncoding(encoding)
                                 : poWinAnsiEncoding;
        // A stored 0 or negative size is raised to 1; a missing one is 10.
        font->FontSize = std::max(1, ini.ReadInt(section, QStringLiteral("FontSize"), 10));
        font->FontColor = ColorFromText(ini.ReadWideString(section, QStringLiteral("FontColor"),
                                                           QStringLiteral("clBlack")),
                                        0);
    }
}

// Tries the names, then "$" with hexadecimal digits, then a decimal number. Red is the lowest
// byte, so "clRed", "$0000FF" and "255" all give 0x0000FF. Text that fits none of the three gives
// the fallback.
TColor ColorFromText(const QString& text, TColor fallback)
{
    static const std::pair<const char*, TColor> names[] = {
        {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},   {"clOlive", 0x008080},
        {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},    {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},   {"clWhite", 0xFFFFFF},
    };
    const QString t = text.trimmed();
    for (const auto& [name, value] : names)
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    bool ok = false;
    if (t.startsWith(QLatin1Char('$'))) {
        const uint value = t.mid(1).toUInt(&ok, 16);
        // A lone "$" or digits that are not hexadecimal give the fallback, without a further try
        // as a decimal number.
        return ok && t.size() > 1 ? TColor(value) : fallback;
    }
    const int value = t.toInt(&ok);
    return ok ? value : fallback;
}

// Gives the text for a message number of the export components, in the program's language where a
// translation exists. The "%s" places are still unfilled in the defaults, so a translation must
// keep as many, in the same order: the sheet error has two, the sheet and then the error.
void LocalizeExportMessage(int id, QString& text)
{
    struct TEntry {
        int Id;
        const char* Name;
        const char* Default;
    };
    static const TEntry entries[] = {
        {sHVM_ExportSourceNotAssigned, "sHVM_ExportSourceNotAssigned", "Export source (%s) is not assigned"},
        {sHVM_DefineSheetError, "sHVM_DefineSheetError", "Sheet %s is defined with error: %s"},
        {sHVM_ExportSourceNotActive, "sHVM_ExportSourceNotActive", "Export source (%s) is closed"},
        {sHVM_ExportSourceEmpty, "sHVM_ExportSourceEmpty", "Export source (%s) is empty"},
        {sHVM_AllowedExportsEmpty, "sHVM_AllowedExportsEmpty", "Property Allowed cannot be empty"},
        {sHVM_StopExportCaption, "sHVM_StopExportCaption", "Are you sure?"},
        {sHVM_StopExportConfirm, "sHVM_StopExportConfirm", "Do you want to abort export?"},
        {sHVM_NewFormatValue, "sHVM_NewFormatValue", "New format value"},
        {sHVM_EnterValue, "sHVM_EnterValue", "Enter Value:"},
        {sHVM_FileNotPresent, "sHVM_FileNotPresent", "Result file name does not exist"},
        {sHVM_ExportAccessOleError, "sHVM_ExportAccessOleError",
         "You need to install and register the MS Access application"},
        {sHVM_DirNotFound, "sHVM_DirNotFound", "Directory '%s' not found and cannot be created"},
    };
    // Cleared first, so an id outside the table leaves an empty text instead of whatever the
    // caller passed in.
    text.clear();
    for (const TEntry& e : entries)
        if (e.Id == id) {
            text = LocalizeString(QString::fromLatin1(e.Name), QString::fromLatin1(e.Default));
            return;
        }
}

} // namespace harlock
