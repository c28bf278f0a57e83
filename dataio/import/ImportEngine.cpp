/*
 * Collects the settings of a data import, loads them from templates and drives a reader component
 * with them. The settings live partly in the engine's own fields, partly in its format, option and
 * field-format objects, and partly in the text and DBF readers themselves. Execute picks the
 * reader through GetImportComponent, binds its events to the engine's hooks, passes on the
 * settings and starts it; row results and failures come back through those hooks to the caller's
 * events. Field formats are matched to the destination by name, so SyncFieldFormats has to list
 * the fields before a template of the older layout can fill them in.
 */
#include "dataio/import/ImportEngine.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"
#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/storing/IniFiles.h"
#include "importkit/readers/Sorrel3ASCII.h"
#include "importkit/readers/Sorrel3Access.h"
#include "importkit/readers/Sorrel3BaseDocumentFile.h"
#include "importkit/readers/Sorrel3DBF.h"
#include "importkit/readers/Sorrel3Docx.h"
#include "importkit/readers/Sorrel3HTML.h"
#include "importkit/readers/Sorrel3ODS.h"
#include "importkit/readers/Sorrel3ODT.h"
#include "importkit/readers/Sorrel3XML.h"
#include "importkit/readers/Sorrel3XMLDoc.h"
#include "importkit/xls/Sorrel3XLS.h"
#include "importkit/xlsx/Sorrel3Xlsx.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

#include <QFile>
#include <QLocale>
#include <QUuid>
#include <QXmlStreamReader>

#include <iterator>

namespace harlock {

namespace {

// Its presence in a template is what makes DoLoadFromIni choose the older layout.
const QString kFirstStep = QStringLiteral("FIRST_STEP");
// Section names are this prefix plus the field name, and the name is cut off by the prefix's
// length: "DATA_FORMATS_PRICE" gives "PRICE".
const QString kDataFormatsPrefix = QStringLiteral("DATA_FORMATS_");
const QString kReplacementsPrefix = QStringLiteral("REPLACEMENTS_");

// The ident=value lines of a section, in file order.
QStringList SectionLines(TQIniFile& ini, const QString& section)
{
    QStringList lines;
    ini.ReadWideSectionValues(section, lines);
    return lines;
}

// The part before the first "=" of each line; a line without "=" counts as an ident as a whole, so
// "Yes" and "Yes=1" both give "Yes".
QStringList SectionIdents(TQIniFile& ini, const QString& section)
{
    QStringList idents;
    for (const QString& line : SectionLines(ini, section)) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        idents << (at < 0 ? line : line.left(at));
    }
    return idents;
}

QString ReadText(TQIniFile& ini, const QString& section, const char* ident, const QString& fallback)
{
    return ini.ReadWideString(section, QLatin1String(ident), fallback);
}

int ReadNumber(TQIniFile& ini, const QString& section, const char* ident, int fallback)
{
    return ini.ReadInt(section, QLatin1String(ident), fallback);
}

bool ReadFlag(TQIniFile& ini, const QString& section, const char* ident, bool fallback)
{
    return ini.ReadBool(section, QLatin1String(ident), fallback);
}

// A missing ident reads as empty text, which LegacyCharFromText answers with current.
QChar ReadChar(TQIniFile& ini, const QString& section, const char* ident, QChar current)
{
    return LegacyCharFromText(ReadText(ini, section, ident, QString()), current);
}

// Guards the cast of a stored number to an enum. The count is the last enumerator plus one, and
// callers read with -1 as the fallback, so a missing ident lands outside the range and keeps
// current, as does a number past the end.
template <typename E> E OrdinalOr(int value, int count, E current)
{
    return value >= 0 && value < count ? E(value) : current;
}

// The list separator of the locale: ";" where the decimal separator is ",".
QChar LocaleListSeparator()
{
    const QString decimal = QLocale().decimalPoint();
    return decimal == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
}

// A null field counts as hidden, so callers need no check of their own.
bool IsVisibleField(const TField* field)
{
    return field && field->Visible();
}

} // namespace

TImportType LegacyImportType(int code)
{
    // By the older layout's code; any other code is Access.
    static constexpr TImportType kByCode[] = {itXLS,  itDBF, itXML,  itTXT,  itCSV, itMDB,
                                              itHTML, itXML, itXlsx, itDocx, itODS, itODT};
    // The remainder folds codes of 128 and up onto the table: 130 becomes 2, which is itXML. A
    // negative code keeps a negative remainder, hence the lower bound. The table is ordered by the
    // stored codes and not by TImportType (code 1 is itDBF, while itMDB has the ordinal 1), so a
    // code can't be cast directly.
    const int index = code % 128;
    return index >= 0 && index < int(std::size(kByCode)) ? kByCode[index] : itMDB;
}

// Accepts a single character or a text that starts with "#", such as "#9", and leaves the
// conversion to CharFromDisplay. Empty text and longer words such as "TAB" return current.
QChar LegacyCharFromText(const QString& text, QChar current)
{
    if (text.size() != 1 && !text.startsWith(QLatin1Char('#')))
        return current;
    return CharFromDisplay(text);
}

QString CharToLegacyText(QChar ch)
{
    return CharToDisplay(ch);
}

// ---------------------------------------------------------------------------------------

TImportFormats::TImportFormats(QObject* parent) : TOptionsPersistent(parent)
{
    const TFormatSettings current = FormatSettings();
    DecimalSeparator = current.DecimalSeparator;
    // Derived from the decimal separator and not taken from the program's settings, so the two
    // start out different: decimal "," gives ".", any other decimal gives ",". NormalizeNumber
    // relies on that difference, since it tests for the thousand separator first.
    ThousandSeparator =
        current.DecimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    ShortDateFormat = current.ShortDateFormat;
    LongDateFormat = current.LongDateFormat;
    DateSeparator = current.DateSeparator;
    ShortTimeFormat = current.ShortTimeFormat;
    LongTimeFormat = current.LongTimeFormat;
    TimeSeparator = current.TimeSeparator;
}

// ---------------------------------------------------------------------------------------

TImportReplacements::TImportReplacements(QObject* owner)
    : TCollection(ItemClassOf<TImportReplacementItem>(), owner)
{
}

TImportFieldFormatItem::TImportFieldFormatItem(TCollection* collection)
    : TCollectionItem(collection), FReplacements(new TImportReplacements(this))
{
}

// The collection is the source of the replacements: those in Format are dropped from the copy and
// rebuilt from the items, in their order. Edits to the collection therefore reach a run without
// Format being updated.
TSorrelFieldFormat TImportFieldFormatItem::ToFormat() const
{
    TSorrelFieldFormat format = Format;
    format.Replacements.Clear();
    for (int i = 0; i < FReplacements->Count(); ++i) {
        auto* item = static_cast<TImportReplacementItem*>(FReplacements->GetItem(i));
        TSorrelReplacement& r = format.Replacements.Add();
        r.TextToFind = item->TextToFind;
        r.ReplaceWith = item->ReplaceWith;
        r.IgnoreCase = item->IgnoreCase;
    }
    return format;
}

// Reverse of ToFormat: the plain values go to Format and the replacements to the collection, whose
// earlier items are discarded. The loop reads from the argument after Format's own replacements
// are cleared, so the argument has to be a separate object and not this item's Format.
void TImportFieldFormatItem::FromFormat(const TSorrelFieldFormat& format)
{
    Format = format;
    Format.Replacements.Clear();
    FReplacements->Clear();
    for (int i = 0; i < format.Replacements.Count(); ++i) {
        auto* item = static_cast<TImportReplacementItem*>(FReplacements->Add());
        item->TextToFind = format.Replacements.Items(i).TextToFind;
        item->ReplaceWith = format.Replacements.Items(i).ReplaceWith;
        item->IgnoreCase = format.Replacements.Items(i).IgnoreCase;
    }
}

// Copies through a separate value made by ToFormat, so the source's replacements are gathered
// before this item's collection is cleared. The field name is part of Format and is copied along.
// Sources of another class go to the base class.
void TImportFieldFormatItem::Assign(TPersistent* source)
{
    if (auto* from = qobject_cast<TImportFieldFormatItem*>(source)) {
        FromFormat(from->ToFormat());
        return;
    }
    TCollectionItem::Assign(source);
}

TImportFieldFormats::TImportFieldFormats(QObject* owner)
    : TCollection(ItemClassOf<TImportFieldFormatItem>(), owner)
{
}

// The cast relies on the item class handed to TCollection in the constructor.
TImportFieldFormatItem* TImportFieldFormats::Item(int index) const
{
    return static_cast<TImportFieldFormatItem*>(GetItem(index));
}

// Makes no check for duplicates; a caller that wants one item per field asks IndexByName first, as
// SyncFieldFormats does.
TImportFieldFormatItem* TImportFieldFormats::AddItem(const QString& fieldName)
{
    auto* item = static_cast<TImportFieldFormatItem*>(Add());
    item->SetFieldName(fieldName);
    return item;
}

// Linear scan, so with two items of the same name the first one wins.
int TImportFieldFormats::IndexByName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TSorrelFieldFormats TImportFieldFormats::ToFormats() const
{
    TSorrelFieldFormats formats;
    for (int i = 0; i < Count(); ++i)
        formats.Add() = Item(i)->ToFormat();
    return formats;
}

// ---------------------------------------------------------------------------------------

TImportEngine::TImportEngine(QObject* parent)
    : TUniStoringPersistent(parent), FFormats(new TImportFormats(this)),
      FOptions(new TImportOptions(this)), FFieldFormats(new TImportFieldFormats(this)),
      FASCII(std::make_unique<TSorrel3ASCII>()), FDBF(std::make_unique<TSorrel3DBF>()),
      FXLS(std::make_unique<TSorrel3XLS>()), FHTML(std::make_unique<TSorrel3HTML>()),
      FXlsx(std::make_unique<TSorrel3Xlsx>()), FDocx(std::make_unique<TSorrel3Docx>()),
      FODS(std::make_unique<TSorrel3ODS>()), FODT(std::make_unique<TSorrel3ODT>()),
      FXML(std::make_unique<TSorrel3XML>()), FXMLDoc(std::make_unique<TSorrel3XMLDoc>()),
      FAccess(std::make_unique<TADO_Sorrel3Access>()),
      FHTMLFile(std::make_unique<sorrel::THTMLFile>()),
      FXMLDocFile(std::make_unique<sorrel::TXMLDocFile>())
{
    IniStorage().Owner = this;
    // The Access password stays in memory: it is never written into a template.
    SetIniPropertyHandler([](QObject*, const QByteArray& name, bool& accept) {
        // Compared with the published property's name: if AccessPassword is renamed in the class,
        // this text has to change with it, or the password is no longer held back.
        if (name == "AccessPassword")
            accept = false;
    });
}

TImportEngine::~TImportEngine() = default;

// The count is held by the text reader and not by the engine. TXT and CSV share that reader, and
// both TXTSkipLines and CSVSkipLines are published over this one value, so the last one set
// applies to both types.
int TImportEngine::TXTSkipLines() const
{
    return FASCII->SkipFirstRows();
}

void TImportEngine::SetTXTSkipLines(int value)
{
    FASCII->SetSkipFirstRows(value);
}

// Held by the DBF reader itself, as is the charset, which is why GetImportComponent has nothing to
// pass on for itDBF.
bool TImportEngine::DBFSkipDeleted() const
{
    return FDBF->SkipDeleted();
}

void TImportEngine::SetDBFSkipDeleted(bool value)
{
    FDBF->SetSkipDeleted(value);
}

TDBFCharSet TImportEngine::DBFCharset() const
{
    return FDBF->CharSet();
}

void TImportEngine::SetDBFCharset(TDBFCharSet value)
{
    FDBF->SetCharSet(value);
}

// Not a published property, so it isn't among the stored properties; Assign carries it over
// explicitly.
TSlCharsetType TImportEngine::Encoding() const
{
    return FASCII->Encoding();
}

void TImportEngine::SetEncoding(TSlCharsetType value)
{
    FASCII->SetEncoding(value);
}

void TImportEngine::SetDatabase(TMetaDatabase* database)
{
    if (Database != database)
        Database = database;
}

void TImportEngine::Assign(TPersistent* source)
{
    // A source that is not an engine is left to the base class, and nothing below runs for it.
    auto* from = qobject_cast<TImportEngine*>(source);
    if (!from) {
        TUniStoringPersistent::Assign(source);
        return;
    }
    FImportType = from->FImportType;
    FileName = from->FileName;
    Delimiter = from->Delimiter;
    ImportModeType = from->ImportModeType;
    Quote = from->Quote;
    Map = from->Map;
    XLSSkipCols = from->XLSSkipCols;
    XLSSkipRows = from->XLSSkipRows;
    AccessSourceType = from->AccessSourceType;
    AccessTableName = from->AccessTableName;
    AccessPassword = from->AccessPassword;
    AccessSQL = from->AccessSQL;
    // These values live in the source's readers, so they are copied through the accessors. The one
    // call covers CSVSkipLines too, since both names share the value.
    SetTXTSkipLines(from->TXTSkipLines());
    SetDBFSkipDeleted(from->DBFSkipDeleted());
    SetDBFCharset(from->DBFCharset());
    HTMLSkipLines = from->HTMLSkipLines;
    HTMLTableNumber = from->HTMLTableNumber;
    XMLDocSkipLines = from->XMLDocSkipLines;
    XMLDocXPath = from->XMLDocXPath;
    XMLDocDataLocation = from->XMLDocDataLocation;
    XlsxSkipLines = from->XlsxSkipLines;
    ErrorValuesAsNull = from->ErrorValuesAsNull;
    XlsxSheetName = from->XlsxSheetName;
    DocxSkipLines = from->DocxSkipLines;
    DocxTableNumber = from->DocxTableNumber;
    ODSSkipLines = from->ODSSkipLines;
    ODSSheetName = from->ODSSheetName;
    ODTSkipLines = from->ODTSkipLines;
    ODTSheetName = from->ODTSheetName;
    // The contents are copied and the objects stay, so pointers handed out by Formats(),
    // FieldFormats() and Options() remain valid after an Assign.
    FFormats->Assign(from->FFormats);
    FFieldFormats->Assign(from->FFieldFormats);
    FOptions->Assign(from->FOptions);
    TableName = from->TableName;
    // Carried over so that the copy reads an Access export as such without calling
    // GetXMLFieldNames again.
    XMLDocumentType = from->XMLDocumentType;
    SetEncoding(from->Encoding());
}

// Passes the current settings to the reader at the moment of the call, so a setting changed
// afterwards needs another call before it counts. The engine owns the readers and reuses them from
// run to run: the returned pointer is not the caller's to delete, and whatever one run set stays
// until it is set again.
TSorrel3* TImportEngine::GetImportComponent()
{
    switch (FImportType) {
    case itTXT:
        // TXT shares its reader with CSV. Without this reset, a TXT import after a CSV one would
        // still work with the CSV delimiter and quote.
        FASCII->SetComma(QChar());
        FASCII->SetQuote(QChar());
        return FASCII.get();
    case itCSV:
        FASCII->SetComma(Delimiter);
        FASCII->SetQuote(Quote);
        return FASCII.get();
    case itDBF:
        return FDBF.get();
    case itXLS:
        FXLS->SetSkipFirstCols(XLSSkipCols);
        FXLS->SetSkipFirstRows(XLSSkipRows);
        FXLS->SetErrorsAsNull(ErrorValuesAsNull);
        return FXLS.get();
    case itHTML:
        FHTML->SetSkipFirstRows(HTMLSkipLines);
        FHTML->SetTableNumber(HTMLTableNumber);
        return FHTML.get();
    case itXlsx:
        FXlsx->SetSkipFirstRows(XlsxSkipLines);
        FXlsx->SetErrorsAsNull(ErrorValuesAsNull);
        FXlsx->SetSheetName(XlsxSheetName);
        return FXlsx.get();
    case itDocx:
        FDocx->SetSkipFirstRows(DocxSkipLines);
        FDocx->SetTableNumber(DocxTableNumber);
        return FDocx.get();
    case itODS:
        FODS->SetSkipFirstRows(ODSSkipLines);
        FODS->SetErrorsAsNull(ErrorValuesAsNull);
        FODS->SetSheetName(ODSSheetName);
        return FODS.get();
    case itODT:
        FODT->SetSkipFirstRows(ODTSkipLines);
        FODT->SetSheetName(ODTSheetName);
        return FODT.get();
    case itXML:
        // The kind is a data packet by default and changes when GetXMLFieldNames finds an Access
        // export. It is not a published property, so for such an export the field names have to be
        // read, or the kind set, before the run.
        FXML->SetDocumentType(XMLDocumentType);
        // A data packet is read element by element; an Access export needs its schema first.
        FXML->SetWriteOnFly(XMLDocumentType == sorrel::TReaderEnums::xtDataPacket2);
        return FXML.get();
    case itXMLDoc:
        FXMLDoc->SetSkipFirstRows(XMLDocSkipLines);
        FXMLDoc->SetXPath(XMLDocXPath);
        // The engine's enum and the reader's are separate types converted by ordinal, so their
        // enumerators have to stay in the same order. PrepareAccess does the same with the source
        // type.
        FXMLDoc->SetDataLocation(sorrel::TXMLDataLocation(int(XMLDocDataLocation)));
        return FXMLDoc.get();
    case itMDB:
        PrepareAccess();
        return FAccess.get();
    default:
        return nullptr;
    }
}

// For ODT, the text after "=" is trimmed and put in upper case, so "PRICE= b" is looked up as "B",
// and the number found replaces it behind the "=". A line for which no positive column comes back
// passes unchanged. Map itself keeps the letters.
QStringList TImportEngine::ComponentMap() const
{
    if (FImportType != itODT)
        return Map;
    QStringList map;
    for (const QString& line : Map) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        const int column = sorrel::ColumnLettersToIndex(value.toUpper());
        map << (column > 0 ? line.left(eq + 1) + QString::number(column) : line);
    }
    return map;
}

void TImportEngine::Execute()
{
    // Fetched first because this call also passes on the type's own settings. The return below
    // comes before the error counter is reset, so after a call that did nothing RunErrors() still
    // tells of the run before.
    TSorrel3* component = GetImportComponent();
    if (!component || !Destination || !Destination->Active())
        return;
    // In the batch and single-command modes the component reads and converts the rows but does not
    // write them to the destination.
    const bool sqlMode = ImportModeType != imtUniversal;
    // The handlers go through the virtual hooks, so a subclass can step in without binding
    // anything itself. They are bound anew for each run and capture this engine.
    component->OnBeforeImport = [this](TSorrel3& c) { DoBeforeImport(c); };
    component->OnAfterImport = [this](TSorrel3& c) { DoAfterImport(c); };
    // With no row written by the component there is no row action to report, and counts go out
    // through ReportRecords instead. The explicit null is needed because the component may still
    // hold the handler of an earlier universal run.
    if (sqlMode)
        component->OnImportRecord = nullptr;
    else
        component->OnImportRecord = [this](TSorrel3& c) { HandleImportRecord(c); };
    component->OnImportError = [this](TSorrel3& c) { DoImportError(c); };
    component->OnNeedCommit = [this](TSorrel3& c) { DoNeedCommit(c); };
    component->OnImportRowComplete = [this](TSorrel3& c, TSorrelRow& row) {
        DoImportRowComplete(c, row);
    };
    // These five-minute...
    component->OnImportErrorAdv = OnImportErrorAdv;
    component->OnImportCancel = OnImportCancel;
    component->OnBeforePost = OnBeforePost;
    component->OnAfterPost = OnAfterPost;

    component->SetMap(ComponentMap());
    component->SetSkipDestinationWrite(sqlMode);
    // A run that stops at its first error writes row by row, so nothing after it is stored.
    component->SetRowByRow(FOptions->StopOnError && !FOptions->RollbackOnError);

    TSorrelFormats& formats = component->Formats();
    formats.SetShortDateFormat(FFormats->ShortDateFormat);
    formats.SetLongDateFormat(FFormats->LongDateFormat);
    formats.SetShortTimeFormat(FFormats->ShortTimeFormat);
    formats.SetLongTimeFormat(FFormats->LongTimeFormat);
    formats.SetDecimalSeparator(FFormats->DecimalSeparator);
    formats.SetThousandSeparator(FFormats->ThousandSeparator);
    formats.SetDateSeparator(FFormats->DateSeparator);
    formats.SetTimeSeparator(FFormats->TimeSeparator);
    formats.SetBooleanTrue(FFormats->BooleanTrue);
    formats.SetBooleanFalse(FFormats->BooleanFalse);
    formats.SetNullValues(FFormats->NullValues);

    // A snapshot built from the collection, so changes to FieldFormats after this point don't
    // reach the run.
    component->SetFieldFormats(FFieldFormats->ToFormats());
    component->SetImportMode(FOptions->ImportMode);
    component->SetAddType(FOptions->AddType);
    component->SetKeyColumns(FOptions->KeyColumns);

    // A batch insert takes CommitRecCount as its block size whatever CommitType says. Otherwise
    // the type decides, here with a count of 100: ctCommitWhenDone gives true and 0,
    // ctCommitEachBlock gives false and 100, and ctCommitManually gives false and 0.
    if (ImportModeType == imtBatchInsert) {
        component->SetCommitAfterDone(false);
        component->SetCommitRecCount(FOptions->CommitRecCount);
    } else {
        component->SetCommitAfterDone(FOptions->CommitType == ctCommitWhenDone);
        component->SetCommitRecCount(
            FOptions->CommitType == ctCommitEachBlock ? FOptions->CommitRecCount : 0);
    }
    // Zero stands for no limit; ImportRecCount counts only while ImportAllRecords is off.
    component->SetImportRecCount(FOptions->ImportAllRecords ? 0 : FOptions->ImportRecCount);
    // The component's own log stays off; failures reach the caller through the error events.
    component->SetErrorLog(false);
    component->SetShowErrorLog(false);
    component->SetImportDestination(qidDataSet);
    component->SetFileName(FileName);
    component->SetDataSet(Destination);

    // Reset here and not after the run, so that RunErrors() and RunToRollBack() can be asked once
    // Execute has returned.
    FRunErrors = 0;
    FRunning = component;
    // Clears FRunning through its reference when the scope is left, also when the component
    // throws. Otherwise RunningComponent, ReportError and ReportBlockError would go on using a
    // component whose run is over.
    struct TRunEnd {
        TSorrel3*& Running;
        ~TRunEnd() { Running = nullptr; }
    } end{FRunning};
    component->Execute();
}

// Works in two passes: the first lists the visible fields and adds an item for those that have
// none, the second deletes items without a visible field. Items that match keep their settings.
// Without a Destination both lists stay as they were.
void TImportEngine::SyncFieldFormats()
{
    if (!Destination)
        return;
    DestinationFields.clear();
    for (const TField* field : Destination->Fields()) {
        if (!IsVisibleField(field))
            continue;
        DestinationFields << field->FieldName();
        if (FFieldFormats->IndexByName(field->FieldName()) < 0)
            FFieldFormats->AddItem(field->FieldName());
    }
    // Runs from the end because a deletion moves the later items down: going upwards, deleting
    // item 1 would put the old item 2 in its place and the loop would skip it. The comparison
    // ignores case, as IndexByName does, so an item accepted in the first pass is not deleted
    // here.
    for (int i = FFieldFormats->Count() - 1; i >= 0; --i) {
        const QString name = FFieldFormats->Item(i)->FieldName();
        if (name.isEmpty() || !DestinationFields.contains(name, Qt::CaseInsensitive))
            FFieldFormats->Delete(i);
    }
}

void TImportEngine::GetDBFFieldNames(QStringList* list)
{
    if (!list)
        return;
    // A reader of its own opened on the file, independent of the import component. The names are
    // added behind what the list already holds.
    TDBFRead reader(FileName);
    for (int i = 0; i < reader.FieldCount(); ++i)
        *list << reader.FieldName(i);
}

// Shared by the run and the two name queries, so the wizard's lists come from the same file, table
// or query and password as the import.
void TImportEngine::PrepareAccess()
{
    FAccess->SetFileName(FileName);
    FAccess->SetSourceType(sorrel::TSorrelAccessSourceType(int(AccessSourceType)));
    FAccess->SetTableName(AccessTableName);
    FAccess->SetSQL(AccessSQL);
    FAccess->SetPassword(AccessPassword);
}

void TImportEngine::GetAccessTableNames(QStringList* list)
{
    if (!list)
        return;
    PrepareAccess();
    FAccess->GetTableNames(*list);
}

void TImportEngine::GetAccessFieldNames(QStringList* list)
{
    if (!list)
        return;
    PrepareAccess();
    // GetFieldInfo fills all four outputs; the types and sizes are dropped, as the names are all
    // that is wanted.
    QStringList typeNames;
    QList<int> sizes;
    QList<TFieldType> types;
    FAccess->GetFieldInfo(*list, typeNames, sizes, types);
}

void TImportEngine::GetXMLFieldNames(QStringList* list)
{
    if (!list)
        return;
    // Set before the file is read, so a failed read or a file without fields leaves the data
    // packet kind and not the result of an earlier file.
    XMLDocumentType = sorrel::TReaderEnums::xtDataPacket2;
    // The list is added to and not cleared, so success is judged by growth: a list that came in
    // with 2 names and still has 2 means that nothing was found.
    const qsizetype before = list->size();
    ReadPacketFieldNames(list);
    if (list->size() > before)
        return;
    // No field definitions of a data packet: an Access export names its fields in its schema.
    sorrel::TXMLFile xml;
    xml.FileName = FileName;
    // A file that can't be loaded or is of another kind ends here without an exception and adds
    // nothing. The first pass is stricter: it throws when the file can't be opened or its XML is
    // broken.
    if (!xml.LoadDetect(true) || xml.DocumentType != sorrel::TReaderEnums::xtAccess)
        return;
    if (sorrel::TXMLTagList* fields = xml.Fields())
        for (int i = 0; i < fields->Count(); ++i) {
            const sorrel::TXMLTag& field = fields->Items(i);
            *list << (field.HasValue(QStringLiteral("attrname"))
                          ? field.Value(QStringLiteral("attrname"))
                          : field.Value(QStringLiteral("FieldName")));
        }
    // The kind changes only once names were found, since it decides how GetImportComponent sets up
    // the XML reader.
    if (list->size() > before)
        XMLDocumentType = sorrel::TReaderEnums::xtAccess;
}

// Streams the file and collects the names of the FIELD elements up to the first ROWDATA. A FIELD
// with neither attribute throws, and the names added before it stay in the list. Element names are
// compared without regard to case, attribute names exactly.
void TImportEngine::ReadPacketFieldNames(QStringList* list)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Error reading XML file"));
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The field definitions come before the rows: the rows are not read.
        if (xml.name().compare(QLatin1String("ROWDATA"), Qt::CaseInsensitive) == 0)
            return;
        if (xml.name().compare(QLatin1String("FIELD"), Qt::CaseInsensitive) != 0)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.hasAttribute(QLatin1String("attrname")))
            *list << attributes.value(QLatin1String("attrname")).toString();
        else if (attributes.hasAttribute(QLatin1String("FieldName")))
            *list << attributes.value(QLatin1String("FieldName")).toString();
        else
            throw Exception(QStringLiteral("Error reading XML file"));
    }
    // The loop also ends on a parse error, because atEnd() is then true, so the two endings have
    // to be told apart here. An early return at ROWDATA doesn't get this far.
    if (xml.hasError())
        throw Exception(QStringLiteral("Error reading XML file"));
}

// Walks from the end so that a removal doesn't shift characters still to be visited. With thousand
// "." and decimal ",", "1.234,5" becomes "1234.5". The thousand test has to come first: with
// thousand "," and decimal ".", the comma in "1,234.5" is removed and not turned into a point.
// With a blank as thousand separator and decimal ".", "1,5" becomes "1.5".
void TImportEngine::NormalizeNumber(QString& text) const
{
    const QChar thousand = FFormats->ThousandSeparator;
    const QChar decimal = FFormats->DecimalSeparator;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == thousand)
            text.remove(i, 1);
        else if (decimal == QLatin1Char('.') ? c == QLatin1Char(',') : c == decimal)
            text[i] = QLatin1Char('.');
    }
}

QString TImportEngine::GenerateTempTableName()
{
    const QUuid id = QUuid::createUuid();
    // Two is a minimum width: the 32-bit data1 gives 2 to 8 hex digits, so 5 is written "05". The
    // 8 bytes of data4 add 16 more, which makes names of 20 to 26 characters, all of them letters
    // A to F, digits or the leading "T_".
    QString name = QStringLiteral("T_") +
                   QStringLiteral("%1").arg(id.data1, 2, 16, QLatin1Char('0')).toUpper();
    for (uchar b : id.data4)
        name += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return name;
}

// --- templates

void TImportEngine::DoLoadFromIni()
{
    // Both layouts are read from the same file object; the section test decides which reader gets
    // it.
    TQIniFile ini(IniStorage().FileName);
    if (ini.SectionExists(kFirstStep.toLatin1()))
        LoadLegacyTemplate(ini);
    else
        IniStorage().LoadFrom(ini);
}

// Overwrites the engine's settings in place. Depending on the setting, a missing entry falls back
// to a fixed default or keeps the current value. Formats and replacements are applied only to
// fields that FieldFormats already lists, so SyncFieldFormats or an equivalent has to come first.
void TImportEngine::LoadLegacyTemplate(TCustomIniFile& file)
{
    // The helpers need a TQIniFile. One that is passed in is used directly; the text of a
    // TMemIniFile is copied into a temporary one; any other kind leaves that temporary without
    // text, so the fallbacks apply. The temporary has to live until the end of the method, because
    // ini refers to it.
    auto* found = dynamic_cast<TQIniFile*>(&file);
    std::unique_ptr<TQIniFile> copy;
    if (!found) {
        auto* mem = dynamic_cast<TMemIniFile*>(&file);
        copy = std::make_unique<TQIniFile>(QString());
        if (mem)
            copy->SetText(mem->Text());
        found = copy.get();
    }
    TQIniFile& ini = *found;
    FileName = ReadText(ini, kFirstStep, "FileName", QString());
    // A missing entry reads as code 0, which is itXLS.
    FImportType = LegacyImportType(ReadNumber(ini, kFirstStep, "ImportType", 0));
    // Called from the branches that have a map section of their own; the types that fall to the
    // default branch leave Map as it was.
    auto readMap = [&](const char* section) { Map = SectionLines(ini, QLatin1String(section)); };
    switch (FImportType) {
    case itXLS: {
        readMap("XLS_MAP");
        const QString options = QStringLiteral("XLS_OPTIONS");
        XLSSkipCols = ReadNumber(ini, options, "SkipCols", 0);
        XLSSkipRows = ReadNumber(ini, options, "SkipRows", 0);
        break;
    }
    case itMDB: {
        const QString options = QStringLiteral("ACCESS_OPTIONS");
        AccessSourceType = ReadNumber(ini, options, "SourceType", 0) == 1 ? isSQL : isTable;
        if (AccessSourceType == isSQL) {
            // Each entry holds one line of the query behind its first "=", so in "1=WHERE ID=5"
            // the later "=" survives and the line is "WHERE ID=5". An entry without "=" becomes an
            // empty line.
            AccessSQL.clear();
            const QString sql = QStringLiteral("ACCESS_SQL");
            for (const QString& line : SectionLines(ini, sql)) {
                const qsizetype at = line.indexOf(QLatin1Char('='));
                AccessSQL << (at < 0 ? QString() : line.mid(at + 1));
            }
        } else {
            AccessTableName = ReadText(ini, options, "TableName", QString());
        }
        readMap("ACCESS_MAP");
        break;
    }
    case itDBF:
        SetDBFSkipDeleted(
            ReadFlag(ini, QStringLiteral("DBF_OPTIONS"), "SkipDeleted", DBFSkipDeleted()));
        readMap("DBF_MAP");
        break;
    case itTXT:
        readMap("TXT_MAP");
        SetTXTSkipLines(ReadNumber(ini, QStringLiteral("ASCII_OPTIONS"), "SkipLines", 0));
        break;
    case itCSV: {
        const QString options = QStringLiteral("CSV_OPTIONS");
        // The fallback is the locale's list separator and not the engine's current Delimiter, so
        // the result for a template without this entry depends on the locale and not on earlier
        // settings.
        Delimiter = ReadChar(ini, options, "Delimiter", LocaleListSeparator());
        Quote = ReadChar(ini, options, "Quote", QLatin1Char('"'));
        SetTXTSkipLines(ReadNumber(ini, options, "SkipLines", 0));
        readMap("CSV_MAP");
        break;
    }
    default:
        break;
    }

    const QString base = QStringLiteral("BASE_FORMATS");
    // Here a missing entry keeps the value the engine already has, at first that of the program's
    // settings.
    FFormats->DecimalSeparator =
        ReadChar(ini, base, "DecimalSeparator", FFormats->DecimalSeparator);
    FFormats->ThousandSeparator =
        ReadChar(ini, base, "ThousandSeparator", FFormats->ThousandSeparator);
    FFormats->DateSeparator = ReadChar(ini, base, "DateSeparator", FFormats->DateSeparator);
    FFormats->TimeSeparator = ReadChar(ini, base, "TimeSeparator", FFormats->TimeSeparator);
    FFormats->ShortDateFormat = ReadText(ini, base, "ShortDateFormat", FFormats->ShortDateFormat);
    FFormats->LongDateFormat = ReadText(ini, base, "LongDateFormat", FFormats->LongDateFormat);
    FFormats->ShortTimeFormat = ReadText(ini, base, "ShortTimeFormat", FFormats->ShortTimeFormat);
    FFormats->LongTimeFormat = ReadText(ini, base, "LongTimeFormat", FFormats->LongTimeFormat);
    // Takes the first entry of the section alone: "Yes" followed by "1" gives a list with just
    // "Yes". An empty or absent section leaves the target's list as it is.
    auto firstEntry = [&](const char* section, QStringList& target) {
        const QStringList idents = SectionIdents(ini, QLatin1String(section));
        if (!idents.isEmpty())
            target = QStringList{idents.first()};
    };
    firstEntry("BOOLEAN_TRUE", FFormats->BooleanTrue);
    firstEntry("BOOLEAN_FALSE", FFormats->BooleanFalse);
    firstEntry("NULL_VALUES", FFormats->NullValues);

    const QByteArrayList sections = ini.ReadSections();
    for (const QByteArray& raw : sections) {
        const QString section = QString::fromLatin1(raw);
        if (section.contains(kDataFormatsPrefix)) {
            const QString field = section.mid(kDataFormatsPrefix.size());
            const int index = FFieldFormats->IndexByName(field);
            if (index < 0)
                continue;
            TImportFieldFormatItem* item = FFieldFormats->Item(index);
            TSorrelFieldFormat& f = item->Format;
            // Read as text because the value has 64 bits and ReadNumber returns an int, too small
            // for 5000000000. Text that isn't a number keeps the current value.
            const QString value = ReadText(ini, section, "GeneratorValue", QString());
            bool ok = false;
            const qint64 generator = value.trimmed().toLongLong(&ok);
            if (ok)
                f.GeneratorValue = generator;
            f.GeneratorStep = ReadNumber(ini, section, "GeneratorStep", f.GeneratorStep);
            f.ConstantValue = ReadText(ini, section, "ConstantValue", f.ConstantValue);
            f.NullValue = ReadText(ini, section, "NullValue", f.NullValue);
            f.DefaultValue = ReadText(ini, section, "DefaultValue", f.DefaultValue);
            f.LeftQuote = ReadText(ini, section, "LeftQuote", f.LeftQuote);
            f.RightQuote = ReadText(ini, section, "RightQuote", f.RightQuote);
            f.QuoteAction =
                OrdinalOr(ReadNumber(ini, section, "QuoteAction", -1), qaRemove + 1, f.QuoteAction);
            f.CharCase = OrdinalOr(ReadNumber(ini, section, "CharCase", -1), iccUpperFirstWord + 1,
                                   f.CharCase);
            f.CharSet = OrdinalOr(ReadNumber(ini, section, "CharSet", -1), icsOem + 1, f.CharSet);
        } else if (section.startsWith(kReplacementsPrefix)) {
            // Strips the running number. "REPLACEMENTS_PRICE_12" has 21 characters and end stops
            // at 19; less the separator and the 13 characters of the prefix, 5 remain: "PRICE". A
            // field name that itself ends in a digit is kept whole, as the separator stops the
            // loop: "REPLACEMENTS_COL2_1" gives "COL2".
            qsizetype end = section.size();
            while (end > 0 && section.at(end - 1).isDigit())
                --end;
            // The field name lies between the prefix and the character before the digits.
            const qsizetype length = end - 1 - kReplacementsPrefix.size();
            // Names without room for a field end here: for "REPLACEMENTS_7" the length comes out
            // as -1.
            if (length <= 0)
                continue;
            const QString field = section.mid(kReplacementsPrefix.size(), length);
            const int index = FFieldFormats->IndexByName(field);
            if (index < 0)
                continue;
            // Added behind the replacements the item already has, in the order of the sections.
            auto* r = static_cast<TImportReplacementItem*>(
                FFieldFormats->Item(index)->Replacements()->Add());
            r->TextToFind = ReadText(ini, section, "TextToFind", QString());
            r->ReplaceWith = ReadText(ini, section, "ReplaceWith", QString());
            r->IgnoreCase = ReadFlag(ini, section, "IgnoreCase", false);
        }
    }

    const QString last = QStringLiteral("LAST_STEP");
    // These entries fall back to fixed values, so a template without them resets the options; the
    // mode and the add type below keep their current values instead.
    FOptions->CommitRecCount = ReadNumber(ini, last, "CommitRecCount", 100);
    FOptions->ImportRecCount = ReadNumber(ini, last, "ImportRecCount", 1);
    FOptions->EnableSQLLog = ReadFlag(ini, last, "EnableSQLLog", false);
    FOptions->SQLLogFileName =
        ReadText(ini, last, "SQLLogFileName", QStringLiteral("importlog.sql"));
    FOptions->ImportMode = OrdinalOr(ReadNumber(ini, last, "ImportMode", -1), qimDeleteOrInsert + 1,
                                     FOptions->ImportMode);
    FOptions->AddType =
        OrdinalOr(ReadNumber(ini, last, "AddType", -1), qatInsert + 1, FOptions->AddType);
    const QStringList keys = SectionIdents(ini, QStringLiteral("KeyColumns"));
    // Tells an absent section from an empty one: absent keeps the current key columns, empty
    // clears them.
    if (ini.SectionExists("KeyColumns"))
        FOptions->KeyColumns = keys;
    // Set whatever the engine held before, so that the CommitRecCount read above takes effect as
    // the block size in Execute.
    FOptions->CommitType = ctCommitEachBlock;
}

// --- hooks

void TImportEngine::DoBeforeImport(TSorrel3& component)
{
    if (OnBeforeImport)
        OnBeforeImport(*this, &component);
}

// Does nothing at this level; Execute binds it so that a subclass can take over the completed
// rows.
void TImportEngine::DoImportRowComplete(TSorrel3& component, TSorrelRow& row)
{
    Q_UNUSED(component);
    Q_UNUSED(row);
}

void TImportEngine::DoNeedCommit(TSorrel3& component)
{
    if (OnNeedCommit)
        OnNeedCommit(component);
}

void TImportEngine::DoAfterImport(TSorrel3& component)
{
    if (OnAfterImport)
        OnAfterImport(*this, &component);
}

// The failure is counted before the caller's event, so a handler that asks RunErrors() or
// RunToRollBack() already sees it. The stop is requested first as well, and does not depend on a
// handler being set.
void TImportEngine::DoImportError(TSorrel3& component)
{
    ++FRunErrors;
    if (FOptions->StopOnError || FOptions->RollbackOnError)
        component.StopAtError();
    if (OnImportError)
        OnImportError(component);
}

// Reports several rows in one event: a block of 100 inserts is kind 1 with count 100.
void TImportEngine::ReportRecords(uint8_t kind, int count)
{
    if (OnImportRecord)
        OnImportRecord(*this, TImportRecord{kind, count});
}

// Goes through the running component and leaves FRunErrors alone; that counter is raised in
// DoImportError, which is bound to the component's error event. Outside a run FRunning is null and
// the text is dropped.
void TImportEngine::ReportError(const QString& text)
{
    if (FRunning)
        FRunning->RowFailed(text);
}

void TImportEngine::ReportBlockError(const QString& text)
{
    if (FRunning)
        FRunning->ReportFailure(text);
}

void TImportEngine::HandleImportRecord(TSorrel3& component)
{
    // Lets the component's row action be passed on as the record kind by a plain cast; a change to
    // either enum then fails at compile time.
    static_assert(int(TSorrel3::raInserted) == irkInserted && int(TSorrel3::raEdited) == irkUpdated &&
                  int(TSorrel3::raDeleted) == irkDeleted);
    if (OnImportRecord)
        OnImportRecord(*this, TImportRecord{uint8_t(component.LastRowAction()), 1});
    // Raised after the record event, and also when no OnImportRecord handler is set.
    if (OnProcessedRows)
        OnProcessedRows(*this);
}

} // namespace harlock
