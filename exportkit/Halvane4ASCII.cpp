/*
 * Exports rows as fixed-width text, CSV, DIF or SYLK, with FExportType choosing the branch at each
 * stage of the run. BeginExport writes what precedes the rows, GetColCaption and FormatCellValue
 * turn a caption or value into a finished fragment with its padding, separator or record syntax,
 * FinishRow closes the joined row, and EndExport writes the trailer. Text leaves through
 * TQASCIIWriter, which fixes the encoding for DIF and SYLK when it is created, so the type has to
 * be set before the run. The Base64 coders at the end are independent of the export and work on
 * streams or byte arrays.
 */
#include "exportkit/Halvane4ASCII.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"
#include "foundation/charsets/Charsets.h"

#include <QBuffer>
#include <QIODevice>

namespace harlock {

namespace {

const QString kASCII = QStringLiteral("ASCII");
const QString kAlign = QStringLiteral("ALIGN");
const QString kWidth = QStringLiteral("WIDTH");
const QString kCRLF = QStringLiteral("\r\n");
const QString kDifBot = QStringLiteral("-1,0\r\nBOT\r\n");
constexpr int kTitleRuleLength = 80;

// Wraps text in quotes for DIF and doubles the quotes inside: 5" pipe becomes "5"" pipe".
QString dq(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// The number pair and string lines of a DIF header item.
void WriteDifValue(THalvaneWriter& w, qint64 value, const QString& text = {})
{
    w.WriteLn(QStringLiteral("0,") + QString::number(value));
    w.WriteLn(dq(text));
}

// A DIF header item: its topic, then its number and string.
void WriteDifItem(THalvaneWriter& w, const QString& topic, qint64 value, const QString& text = {})
{
    w.WriteLn(topic);
    WriteDifValue(w, value, text);
}

// SYLK ends a field at ";": one inside a value is written twice. A record ends at a
// line break: one inside a value is SYLK's line-feed escape (ESC, blank, ":"), which
// readers take back as a line break within the cell.
QString sylkText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char(';'), QStringLiteral(";;"));
    // The pair "\r\n" has to be replaced before the single characters, or one Windows line break
    // would become two escapes. The value a;b, a line break, then c gives a;;b, one escape, then
    // c.
    if (out.contains(QLatin1Char('\n')) || out.contains(QLatin1Char('\r'))) {
        static const QString kSylkLineFeed = QStringLiteral("\x1B :");
        out.replace(QStringLiteral("\r\n"), kSylkLineFeed);
        out.replace(QLatin1Char('\r'), kSylkLineFeed);
        out.replace(QLatin1Char('\n'), kSylkLineFeed);
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Reads back a list kept under the keys line0, line1 and so on. Without the section the current
// list stays. The number of lines in the section bounds the index, so a key numbered at or beyond
// that count is not read, and empty values are dropped.
QStringList readLineSection(TQIniFile& ini, const QString& section, const QStringList& current)
{
    QStringList lines;
    ini.ReadWideSectionValues(section, lines);
    if (lines.isEmpty())
        return current;
    QStringList values;
    for (int i = 0; i < lines.size(); ++i) {
        const QString value = ini.ReadWideString(section, QStringLiteral("line%1").arg(i), QString());
        if (!value.isEmpty())
            values << value;
    }
    // An older form keeps the "name=value" lines themselves.
    return values.isEmpty() ? lines : values;
}

} // namespace

THalvane4ASCII::THalvane4ASCII(QObject* owner) : THalvane4FormatText(owner)
{
    // The starting delimiter comes from GetListSeparator; a template's Comma entry replaces it in
    // LoadTemplate.
    FCSVComma = GetListSeparator();
}

void THalvane4ASCII::SetExportType(THalvaneASCIIType value)
{
    // Delimited text, DIF and SYLK are data files; fixed-width text is a document.
    Formats()->SetExactValues(value != etTXT);
    // The exact-values flag is set before this test, so it is brought in line with the type even
    // when the type does not change. The automatic width below is switched on only by a real
    // change to fixed-width text, so setting etTXT again keeps a width choice made in between.
    if (value == FExportType)
        return;
    FExportType = value;
    if (value == etTXT)
        SetAutoCalcColWidth(true);
}

void THalvane4ASCII::Abort()
{
    THalvane4FormatText::Abort();
}

std::unique_ptr<THalvaneWriter> THalvane4ASCII::CreateWriter(QIODevice* stream)
{
    return std::make_unique<TQASCIIWriter>(this, stream);
}

// Within this class the event comes from the DIF counting pass in BeginExport, so a handler runs
// before the first data row is written.
void THalvane4ASCII::DoFetchedRecord(int recNo)
{
    if (OnFetchedRecord)
        OnFetchedRecord(this, recNo);
}

void THalvane4ASCII::BeginExport()
{
    THalvane4FormatText::BeginExport();
    // Measured widths matter only to fixed-width text. This changes the setting itself, which
    // ColumnSettings and SaveTemplate read, not a copy for the run.
    SetAutoCalcColWidth(AutoCalcColWidth() && FExportType == etTXT);
    THalvaneWriter* w = GetWriter();
    switch (FExportType) {
    case etTXT:
        w->WriteSignature();
        if (!Title().isEmpty()) {
            w->WriteLn(Title());
            w->CharLine(QLatin1Char('-'), kTitleRuleLength);
            w->EmptyLine();
        }
        for (const QString& line : Header())
            w->WriteLn(line);
        break;
    case etCSV:
        w->WriteSignature();
        for (const QString& line : Header())
            w->WriteLn(line);
        break;
    case etDIF: {
        // The DIF and SYLK branches write no signature: their files begin directly with the TABLE
        // topic or the ID record.
        FTupleCount = 0;
        WriteDifItem(*w, QStringLiteral("TABLE"), 1, Title());
        WriteDifItem(*w, QStringLiteral("VECTORS"), Columns().Count());
        w->WriteLn(QStringLiteral("TUPLES"));
        // The count of tuples comes first: one pass over the rows the run will write.
        QVariant position = GetSourcePosition();
        try {
            // The pass starts from the first row, passes over the skipped ones and then sets the
            // counter to zero, so skipped rows stay out of the count. With 10 rows, 3 of them
            // skipped, and no limit, it arrives at 7; with a limit of 5 it stops at 5.
            GoToFirstRow();
            SkipRows();
            FRecordCounter = 0;
            while (!EndOfSource()) {
                // An ExportRecCount of 0 means no limit.
                if (ExportRecCount() != 0 && FRecordCounter >= ExportRecCount())
                    break;
                // The abort flag alone does not end the pass; CanContinue has to refuse as well.
                if (Aborted() && !CanContinue()) {
                    FreeSourcePosition(position);
                    return;
                }
                // The loop has no increment of its own: both the limit test and the final count
                // rely on FRecordCounter advancing as NextRow moves the source.
                NextRow();
                DoFetchedRecord(FRecordCounter);
            }
            FTupleCount = FRecordCounter;
            GotoSourcePosition(position);
        } catch (...) {
            // The saved position is released before the exception goes on. The release for the
            // normal path stands after the try block, so an exception thrown by it cannot lead
            // here and release the position twice.
            FreeSourcePosition(position);
            throw;
        }
        FreeSourcePosition(position);
        WriteDifValue(*w, FTupleCount);
        WriteDifItem(*w, QStringLiteral("DATA"), 0);
        break;
    }
    case etSYLK:
        w->WriteLn(QStringLiteral("ID;PVASCIIEXPORT"));
        break;
    }
}

void THalvane4ASCII::EndExport()
{
    THalvaneWriter* w = GetWriter();
    // The trailer is skipped when there is no writer, but the base's EndExport still runs.
    if (w) {
        switch (FExportType) {
        case etTXT:
        case etCSV:
            for (const QString& line : Footer())
                w->WriteLn(line);
            break;
        case etDIF:
            w->WriteLn(QStringLiteral("-1,0"));
            w->WriteLn(QStringLiteral("EOD"));
            break;
        case etSYLK:
            w->WriteLn(QStringLiteral("E"));
            break;
        }
    }
    THalvane4FormatText::EndExport();
}

QString THalvane4ASCII::AlignText(const QString& text, const THalvaneColumn& column, int width) const
{
    switch (column.Align) {
    case ecaCenter:
        return THalvaneWriter::PadCenter(text, QLatin1Char(' '), width);
    case ecaRight:
        return THalvaneWriter::PadLeft(text, QLatin1Char(' '), width);
    // Any alignment other than centre or right is treated as left, with the blanks on the right.
    default:
        return THalvaneWriter::PadRight(text, QLatin1Char(' '), width);
    }
}

QString THalvane4ASCII::Spacing(int index) const
{
    // The gap goes between columns, not after the last: with three columns and a spacing of 2,
    // indexes 0 and 1 get two blanks and index 2 gets none. A zero or negative spacing gives none
    // at all.
    if (FTXTSpacing > 0 && index < Columns().Count() - 1)
        return QString(FTXTSpacing, QLatin1Char(' '));
    return QString();
}

// Needs a quote character that is not null, which GetColCaption checks before calling. Quotes
// inside are doubled, so with " as the quote, a"b becomes "a""b".
QString THalvane4ASCII::Quoted(const QString& text) const
{
    QString out;
    out.reserve(text.size() + 2);
    out += FCSVQuote;
    if (text.contains(FCSVQuote))
        out += QString(text).replace(FCSVQuote, QString(2, FCSVQuote));
    else
        out += text;
    out += FCSVQuote;
    return out;
}

QString THalvane4ASCII::GetColCaption(int index)
{
    const QString caption = THalvane4FormatText::GetColCaption(index);
    const THalvaneColumn& column = Columns().Items(index);
    switch (FExportType) {
    case etTXT: {
        // Without trimming, the width is the caption's own length, which leaves nothing to pad, so
        // a caption may then differ in width from the data below it.
        const int width = FTrimCaptionsToDataLength ? column.Width : int(caption.size());
        return AlignText(caption, column, width) + Spacing(index);
    }
    case etCSV: {
        const QString text =
            FCSVQuoteCaptions && !FCSVQuote.isNull() ? Quoted(caption) : caption;
        // The separator follows the last caption too; FinishRow takes that one off.
        return text + FCSVComma;
    }
    case etDIF:
        // The first column also opens the tuple with the BOT marker. The pair 1,0 announces a
        // string, which stands on the line after it.
        return (index == 0 ? kDifBot : QString()) + QStringLiteral("1,0\r\n") + dq(caption) + kCRLF;
    case etSYLK:
        // SYLK columns count from 1, so index 0 becomes X1. Captions take row Y1, and
        // FormatCellValue moves the data down one row to match.
        return QStringLiteral("C;X%1;Y1;K").arg(index + 1) + sylkText(caption) + kCRLF;
    }
    return caption;
}

// Relies on a CSV row ending with its one-character separator: a,b, becomes a,b and a line break.
// DIF and SYLK rows pass through unchanged because their fragments already end their own lines.
QString THalvane4ASCII::FinishRow(QString row) const
{
    // CSV drops the separator after the last cell; TXT and CSV end their lines here.
    if (FExportType == etCSV && !row.isEmpty())
        row.chop(1);
    if (FExportType == etTXT || FExportType == etCSV)
        row += kCRLF;
    return row;
}

QString THalvane4ASCII::GetCaptionRow()
{
    return FinishRow(THalvane4FormatText::GetCaptionRow());
}

void THalvane4ASCII::WriteCaptionRow()
{
    const QString row = GetCaptionRow();
    // The row carries its own line end, so it goes out through DoWrite; WriteLn would add a second
    // one.
    if (!row.isEmpty())
        GetWriter()->DoWrite(row);
}

QString THalvane4ASCII::GetCellText(const THalvaneCol& col)
{
    // A DIF number stands bare after "0,", so numeric columns take it from the raw data rather
    // than from the formatted text. If HvPlainNumber gives nothing, the cell falls back to the
    // base's text. The index is checked before Items is called.
    if (FExportType == etDIF && col.ColumnIndex >= 0 && col.ColumnIndex < Columns().Count()) {
        const THalvaneColumn& column = Columns().Items(col.ColumnIndex);
        const QString plain = column.IsNumeric ? HvPlainNumber(col.Data) : QString();
        if (!plain.isEmpty())
            return FormatCellValue(plain, column);
    }
    return THalvane4FormatText::GetCellText(col);
}

QString THalvane4ASCII::FormatCellValue(const QString& text, const THalvaneColumn& column)
{
    const QString value = THalvane4FormatText::FormatCellValue(text, column);
    const int index = column.Index;
    switch (FExportType) {
    case etTXT: {
        // Padding is skipped when the value already has the column's width.
        const QString aligned =
            column.Width != value.size() ? AlignText(value, column, column.Width) : value;
        return aligned + Spacing(index);
    }
    case etCSV: {
        QString cell;
        // Three extra characters: two quotes and the separator. Quotes doubled inside the value
        // can still make the string grow.
        cell.reserve(value.size() + 3);
        AppendCSVCell(cell, value, column);
        return cell;
    }
    case etDIF: {
        // The BOT marker belongs to column 0, so a DIF tuple is opened by its first cell and not
        // by a separate row step.
        const QString start = index == 0 ? kDifBot : QString();
        // Dates and times have no DIF number form: readers reject them as values. NULL
        // (the Null string) is a string in every column: an empty number is an error cell.
        const bool null = index >= 0 && Columns().IsNull(index);
        // A boolean is a DIF number only as TRUE or FALSE (LibreOffice reads both as
        // booleans); other texts for it are strings, not error cells.
        const bool logical = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                             value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
        if (null || column.ColType == ectString || column.ColType == ectDate ||
            (column.ColType == ectBoolean && !logical) || column.ColType == ectTime ||
            column.ColType == ectDateTime || column.ColType == ectUnknown)
            return start + QStringLiteral("1,0\r\n") + dq(value) + kCRLF;
        // The number form has the value on the first line and the indicator V on the second: 42
        // gives 0,42 and then V.
        return start + QStringLiteral("0,") + value + QStringLiteral("\r\nV\r\n");
    }
    case etSYLK: {
        // Rows count from 1, and an allowed caption row moves the data down by one. With the
        // counter at 0, the cell goes to Y2 with captions and to Y1 without them.
        const int row = RecordCounter() + 1 + (AllowCaptions() ? 1 : 0);
        return QStringLiteral("C;X%1;Y%2;K").arg(index + 1).arg(row) + sylkText(value) + kCRLF;
    }
    }
    return value;
}

void THalvane4ASCII::AppendCSVCell(QString& out, const QString& value,
                                   const THalvaneColumn& column) const
{
    // A value that holds the delimiter, the quote or a line break is quoted whatever
    // its kind: else a number "1,234.50" would split into two fields.
    bool special = false, hasQuote = false;
    // The scan goes on after a delimiter or line break, because a later quote still decides
    // whether doubling is needed. A quote settles both flags, so the loop can stop there. A null
    // delimiter or quote character means none is set and matches nothing.
    for (const QChar ch : value) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') ||
            (ch == FCSVComma && !FCSVComma.isNull())) {
            special = true;
        } else if (ch == FCSVQuote && !FCSVQuote.isNull()) {
            special = hasQuote = true;
            break;
        }
    }
    // NULL stays unquoted, so that it differs from an empty (quoted) text.
    const int index = column.Index;
    const bool null = index >= 0 && Columns().IsNull(index);
    // Without a quote character nothing is quoted. NULL escapes only the quoting of strings: a
    // Null text that holds the delimiter is still quoted. With a comma and ", the value a,"b is
    // written as "a,""b" and then the separator.
    const bool quote = !FCSVQuote.isNull() &&
                       (special || (!null && FCSVQuoteStrings &&
                                    (column.ColType == ectString || column.ColType == ectUnknown)));
    if (quote) {
        out += FCSVQuote;
        if (hasQuote)
            out += QString(value).replace(FCSVQuote, QString(2, FCSVQuote));
        else
            out += value;
        out += FCSVQuote;
    } else {
        out += value;
    }
    out += FCSVComma;
}

QString THalvane4ASCII::GetDataRow()
{
    if (FExportType != etCSV)
        return FinishRow(THalvane4FormatText::GetDataRow());
    // The cells go straight into the row, with no string of their own: as GetCellText
    // and FormatCellValue give them.
    QString row;
    // Reserves the size remembered from earlier rows, so a row of similar length is built without
    // repeated reallocation.
    row.reserve(FCSVRowHint);
    // This loop repeats for CSV the steps that otherwise run through GetCellText, so a change to
    // how a cell gets its text has to be made here as well.
    const THalvaneRow& cells = ExportRow();
    for (int i = 0; i < cells.Count(); ++i) {
        const THalvaneCol& col = *cells.Items(i);
        const QString escaped = EscapeText(col.Value);
        if (col.ColumnIndex < 0 || col.ColumnIndex >= Columns().Count()) {
            row += escaped;
            continue;
        }
        const THalvaneColumn& column = Columns().Items(col.ColumnIndex);
        // The base's FormatCellValue is named explicitly: this class's override would already add
        // quotes and a separator, and AppendCSVCell would then add them again.
        AppendCSVCell(row, THalvane4FormatText::FormatCellValue(escaped, column), column);
    }
    // Room for the line end and a little more than the last row.
    FCSVRowHint = std::max(FCSVRowHint, int(row.size()) + 8);
    // Moving the row hands its buffer to FinishRow, so the line end is added without copying the
    // text.
    return FinishRow(std::move(row));
}

void THalvane4ASCII::WriteDataRow()
{
    GetWriter()->DoWrite(GetDataRow());
}

void THalvane4ASCII::SaveTemplate(TQIniFile& ini)
{
    THalvane4FormatText::SaveTemplate(ini);
    // The type, like the encoding below, is stored as its enumeration number. Reordering either
    // enumeration would change the meaning of saved templates.
    ini.WriteInt(kASCII, QStringLiteral("ExportType"), int(FExportType));
    // The delimiter and quote are stored in display form; LoadTemplate reverses it with
    // CharFromDisplay, so the two conversions must stay a matching pair.
    ini.WriteWideString(kASCII, QStringLiteral("Comma"), CharToDisplay(FCSVComma));
    ini.WriteWideString(kASCII, QStringLiteral("Quote"), CharToDisplay(FCSVQuote));
    ini.WriteBool(kASCII, QStringLiteral("QuoteStrings"), FCSVQuoteStrings);
    ini.WriteBool(kASCII, QStringLiteral("QuoteCaptions"), FCSVQuoteCaptions);
    ini.WriteInt(kASCII, QStringLiteral("Spacing"), FTXTSpacing);
    ini.WriteInt(kASCII, QStringLiteral("Encoding"), int(Encoding()));
    ini.WriteBool(kASCII, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth());
    ini.WriteBool(kASCII, QStringLiteral("TrimCaptionsToDataLength"), FTrimCaptionsToDataLength);
    WriteTemplateLines(ini, kAlign, ColumnsAlign());
    WriteTemplateLines(ini, kWidth, ColumnsWidth());
}

void THalvane4ASCII::LoadTemplate(TQIniFile& ini)
{
    THalvane4FormatText::LoadTemplate(ini);
    // Each read takes the current setting as its default, so a missing key changes nothing. A
    // number outside etTXT to etSYLK is ignored.
    const int type = ini.ReadInt(kASCII, QStringLiteral("ExportType"), int(FExportType));
    if (type >= etTXT && type <= etSYLK)
        SetExportType(THalvaneASCIIType(type));
    FCSVComma = CharFromDisplay(
        ini.ReadWideString(kASCII, QStringLiteral("Comma"), CharToDisplay(FCSVComma)));
    FCSVQuote = CharFromDisplay(
        ini.ReadWideString(kASCII, QStringLiteral("Quote"), CharToDisplay(FCSVQuote)));
    FCSVQuoteStrings = ini.ReadBool(kASCII, QStringLiteral("QuoteStrings"), FCSVQuoteStrings);
    FCSVQuoteCaptions = ini.ReadBool(kASCII, QStringLiteral("QuoteCaptions"), FCSVQuoteCaptions);
    FTXTSpacing = ini.ReadInt(kASCII, QStringLiteral("Spacing"), FTXTSpacing);
    const int encoding = ini.ReadInt(kASCII, QStringLiteral("Encoding"), int(Encoding()));
    if (encoding >= enANSI && encoding <= enUTF32)
        SetEncoding(THalvaneEncoding(encoding));
    // Has to come after SetExportType, which turns automatic width on when the type changes to
    // fixed-width text; in this order the stored value wins.
    SetAutoCalcColWidth(ini.ReadBool(kASCII, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth()));
    FTrimCaptionsToDataLength = ini.ReadBool(kASCII, QStringLiteral("TrimCaptionsToDataLength"),
                                             FTrimCaptionsToDataLength);
    SetColumnsAlign(readLineSection(ini, kAlign, ColumnsAlign()));
    SetColumnsWidth(readLineSection(ini, kWidth, ColumnsWidth()));
}

// ---------------------------------------------------------------- writer

TQASCIIWriter::TQASCIIWriter(THalvane4* owner, QIODevice* stream) : THalvaneWriter(owner, stream)
{
    // The type cannot change during the run the writer lives for.
    if (const auto* ascii = qobject_cast<const THalvane4ASCII*>(owner)) {
        // For DIF and SYLK the writer's own code page takes the place of the component's encoding
        // setting. For the other types, or an owner of another class, FCodePage is left alone
        // here.
        if (ascii->ExportType() == THalvane4ASCII::etDIF)
            FCodePage = enOEM;
        else if (ascii->ExportType() == THalvane4ASCII::etSYLK)
            FCodePage = enANSI;
    }
}

void TQASCIIWriter::Write(const QString& text)
{
    if (text.isEmpty())
        return;
    if (FCodePage)
        WriteBytes(EncodeBytes(text, *FCodePage));
    else
        THalvaneWriter::Write(text);
}

// ---------------------------------------------------------------- Base64

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A multiple of 3, so a full block encodes to whole groups and leaves no "=" in the middle of the
// output.
constexpr int kBase64Block = 510;
// A multiple of 4, so a line break falls between groups: a line holds 19 groups, or 57 source
// bytes.
constexpr int kBase64Line = 76;

// Gives -1 for "=" as well, so callers test for the fill character separately.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Expects alphabet characters or "=", which DecodeBase64Stream ensures; a -1 from base64Value
// would spoil the combined bits. A group with a misplaced fill adds nothing to out.
void decodeQuad(const char* q, int count, QByteArray& out)
{
    // "=" only fills the end of a group.
    if (count < 2 || q[0] == '=' || q[1] == '=')
        return;
    int v[4] = {0, 0, 0, 0};
    int pads = 0;
    for (int i = 0; i < 4; ++i) {
        // Missing characters count as fills, so a last group without its "=" still decodes. The
        // count is tested first because the array may still hold characters of the previous group.
        if (i >= count || q[i] == '=') {
            ++pads;
            continue;
        }
        if (pads > 0)
            return; // a character after a fill
        v[i] = base64Value(q[i]);
    }
    // Four 6-bit values make 24 bits, and each fill removes one byte from the end. For "QQ==" the
    // values 16 and 16 give the single byte 65, the letter A.
    const uint32_t bits = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
    out.append(char((bits >> 16) & 0xFF));
    if (pads < 2)
        out.append(char((bits >> 8) & 0xFF));
    if (pads < 1)
        out.append(char(bits & 0xFF));
}

// Reads the source block by block; code turns each block into what goes to dest.
template <class F> void CodeBlocks(QIODevice* source, QIODevice* dest, F code)
{
    // The callback gets an emptied buffer for each block, so whatever must last from one block to
    // the next has to live in its captures.
    QByteArray out;
    while (true) {
        const QByteArray block = source->read(kBase64Block);
        if (block.isEmpty())
            break;
        out.clear();
        code(block, out);
        dest->write(out);
    }
}

} // namespace

void EncodeBase64Stream(QIODevice* source, QIODevice* dest)
{
    if (!source || !dest)
        return;
    // Counts characters over the whole stream, not per block, so lines keep their length across
    // block borders. Exactly 57 bytes give 76 characters and a line break after them.
    qint64 column = 0;
    CodeBlocks(source, dest, [&column](const QByteArray& block, QByteArray& out) {
        for (qsizetype i = 0; i < block.size(); i += 3) {
            const qsizetype n = std::min<qsizetype>(3, block.size() - i);
            // The cast to an unsigned byte keeps values above 127 from spreading their sign into
            // the neighbouring bits.
            const uint32_t b0 = uint8_t(block[i]);
            const uint32_t b1 = n > 1 ? uint8_t(block[i + 1]) : 0;
            const uint32_t b2 = n > 2 ? uint8_t(block[i + 2]) : 0;
            const uint32_t bits = b0 << 16 | b1 << 8 | b2;
            // Missing bytes count as zero and their characters become "=": the single byte 65
            // gives "QQ==".
            const char group[4] = {kBase64Alphabet[(bits >> 18) & 63], kBase64Alphabet[(bits >> 12) & 63],
                                   n > 1 ? kBase64Alphabet[(bits >> 6) & 63] : '=',
                                   n > 2 ? kBase64Alphabet[bits & 63] : '='};
            for (char c : group) {
                out.append(c);
                if (++column % kBase64Line == 0)
                    out.append("\r\n");
            }
        }
    });
}

void DecodeBase64Stream(QIODevice* source, QIODevice* dest)
{
    if (!source || !dest)
        return;
    // The partial group is kept outside the callback because blocks need not end on a group. In
    // text coded above, a first block of 510 bytes holds six full lines and 42 more characters,
    // 498 in all, so 2 carry over to the next block.
    char quad[4];
    int count = 0;
    CodeBlocks(source, dest, [&quad, &count](const QByteArray& block, QByteArray& out) {
        for (char c : block) {
            // Line breaks and other characters outside the alphabet are skipped and do not count
            // towards a group.
            if (c != '=' && base64Value(c) < 0)
                continue;
            quad[count++] = c;
            if (count == 4) {
                decodeQuad(quad, 4, out);
                count = 0;
            }
        }
    });
    if (count > 0) {
        QByteArray out;
        decodeQuad(quad, count, out);
        dest->write(out);
    }
}

namespace {

// What a stream coder writes for the bytes of data.
QByteArray CodeBytes(const QByteArray& data, void (*code)(QIODevice*, QIODevice*))
{
    // QBuffer needs a non-const array, hence this local one. Both arrays are declared before their
    // buffers, so they outlive them.
    QByteArray in = data;
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer dest(&result);
    dest.open(QIODevice::WriteOnly);
    code(&source, &dest);
    return result;
}

} // namespace

// The result has the stream coder's line breaks, so data of 57 bytes or more does not come back as
// a single line.
QByteArray Base64EncodeString(const QByteArray& data)
{
    return CodeBytes(data, EncodeBase64Stream);
}

QByteArray Base64DecodeString(const QByteArray& text)
{
    return CodeBytes(text, DecodeBase64Stream);
}

// Adds widths, alignments and the automatic-width choice to the base's settings; the padding in
// AlignText depends on the column widths and alignments.
THalvaneColumnSettings THalvane4ASCII::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4FormatText::ColumnSettings();
    AddWidthSettings(s);
    AddAlignSettings(s);
    s.AutoCalcColWidth = AutoCalcColWidth();
    return s;
}

} // namespace harlock
