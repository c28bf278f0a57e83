/*
 * Exports the rows as one table of an ODF spreadsheet. BeginExport opens the table part, declares
 * the columns and chooses a data style per column; the caption and data rows then stream into that
 * part, and EndExport adds the footer, closes the table and hands the style writers to the
 * package. Cells refer to styles by name long before these are written, so StyleName and
 * TypedCellStyle must give the same names that WriteStyleOf and WriteDataStyles define at the end.
 * The open flags record which elements still need closing, and FRowCounter drives the striping of
 * the rows.
 */
#include "exportkit/Halvane4ODS.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Columns.h"
#include "exportkit/Halvane4Messages.h"
#include "platform/db/DBTypes.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>

namespace harlock {

namespace {

// The four fixed styles are numbered up to zero, and the configurable ones follow from
// kODFHeaderStyle on. StyleParts loops over the whole range, so the values must stay consecutive,
// with kDefaultCell last: one of its loops starts there to leave out the table, row and column
// styles.
constexpr int kTableStyle = -3;
constexpr int kRowStyle = -2;
constexpr int kColumnStyle = -1;
constexpr int kDefaultCell = 0;
// Characters a data cell's XML takes, about.

// The lines of a text, split at CR LF, LF and CR.
QStringList splitLines(const QString& text)
{
    // The result is never empty: a text without a break gives one line, and a break at the end
    // gives an empty last line, so "a\r\nb\n" becomes "a", "b" and "".
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add
        // an empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

bool isEmptyData(const QVariant& data)
{
    // An empty text is not empty data; WriteDataRow relies on this to tell a NULL from an empty
    // string.
    return !data.isValid() || data.isNull();
}

// The date and time a value holds (no time zone is involved); false when it holds none.
bool momentOf(const QVariant& data, QDate& date, QTime& time)
{
    if (data.userType() == qMetaTypeId<TSQLTimeStamp>()) {
        const TSQLTimeStamp stamp = data.value<TSQLTimeStamp>();
        date = stamp.ToDate();
        time = stamp.ToTime();
        return date.isValid() && time.isValid();
    }
    switch (data.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime moment = data.toDateTime();
        date = moment.date();
        time = moment.time();
        return moment.isValid();
    }
    case QMetaType::QDate:
        date = data.toDate();
        time = QTime(0, 0);
        return date.isValid();
    case QMetaType::QTime:
        // A time alone gets day zero of Delphi's TDateTime, so that the pair makes a complete
        // moment. For a time column CellValue writes the time part only, and this day does not
        // show.
        date = QDate(1899, 12, 30);
        time = data.toTime();
        return time.isValid();
    case QMetaType::QString: {
        TSQLTimeStamp stamp;
        if (!TSQLTimeStamp::TryParse(data.toString(), stamp))
            return false;
        date = stamp.ToDate();
        time = stamp.ToTime();
        return date.isValid() && time.isValid();
    }
    default:
        return false;
    }
}

// The moment a value holds with the server's 1/10000 s.
bool stampOf(const QVariant& data, TSQLTimeStamp& stamp)
{
    // A stamp is taken over as it is, which keeps its ticks. Other kinds pass through QDate and
    // QTime, whose finest unit is the millisecond.
    if (data.userType() == qMetaTypeId<TSQLTimeStamp>()) {
        stamp = data.value<TSQLTimeStamp>();
        return stamp.ToDate().isValid();
    }
    QDate date;
    QTime time;
    if (!momentOf(data, date, time))
        return false;
    stamp = TSQLTimeStamp::FromDateTime(QDateTime(date, time));
    return true;
}

// "hh:mm:ss" and the ticks of the second as a fraction without trailing zeros; the
// fields at their places in the pattern ("%02d:%02d:%02d" or "PT%02dH%02dM%02d").
QString ticksTime(uint32_t ticks, const char* pattern, const char* end)
{
    const uint32_t seconds = ticks / TSQLTimeStamp::TicksPerSecond;
    uint32_t fraction = ticks % TSQLTimeStamp::TicksPerSecond;
    char buffer[40];
    int n = std::snprintf(buffer, sizeof buffer, pattern, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    if (fraction != 0) {
        // With 10000 ticks to the second the fraction has four digits, and each trailing zero
        // dropped shortens the width by one. 2500 ticks become 25 at width 2, giving ".25"; 50
        // ticks become 5 at width 3, giving ".005". Without the width the leading zeros would be
        // lost and 50 ticks would read as half a second.
        int digits = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        n += std::snprintf(buffer + n, sizeof buffer - size_t(n), ".%0*u", digits, fraction);
    }
    n += std::snprintf(buffer + n, sizeof buffer - size_t(n), "%s", end);
    return QString::fromLatin1(buffer, n);
}

QString isoDate(const QDate& d)
{
    // The direct path below serves four-digit years, whose ten characters fit the buffer; other
    // years are left to Qt.
    if (d.year() < 0 || d.year() > 9999)
        return d.toString(Qt::ISODate);
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return QString::fromLatin1(buffer, n);
}

// Whether a spreadsheet's double gives the number back: a BIGINT within 2^53, a
// decimal at its scale. Other numbers are string cells of their digits.
bool exactAsDouble(const QVariant& data, THalvaneColType colType, const QString& digits)
{
    if (data.userType() == qMetaTypeId<TDecimal>()) {
        const TDecimal d = data.value<TDecimal>();
        // Goes to double and back at the decimal's scale and compares the texts. 0.10 returns as
        // 0.10 and passes; 12345678901234567.89 returns as 12345678901234568.00 and fails.
        return QString::number(digits.toDouble(), 'f', d.Scale()) == digits;
    }
    if (colType == ectInteger || colType == ectBigint) {
        // Above 2^53 a double can no longer hold every integer: 9007199254740993 would turn into
        // 9007199254740992, so it is refused here and CellValue makes it a string cell.
        constexpr qlonglong limit = qlonglong(1) << 53;
        const qlonglong v = data.toLongLong();
        return v >= -limit && v <= limit;
    }
    return true;
}

// A number in the form xsd:double reads: "." as the point, no grouping.
bool plainNumber(const QVariant& data, THalvaneColType colType, QString& out)
{
    if (data.userType() == qMetaTypeId<TDecimal>()) {
        const TDecimal d = data.value<TDecimal>();
        if (!d.IsValid())
            return false;
        // The decimal's own text is used because a detour through double could already round it,
        // and exactAsDouble needs the unrounded digits to compare with.
        out = d.ToString();
        return true;
    }
    bool ok = false;
    if (colType == ectInteger || colType == ectBigint) {
        const qlonglong v = data.toLongLong(&ok);
        if (ok) {
            out = QString::number(v);
            return true;
        }
    }
    // An integer column also gets here when its value does not convert to a 64-bit integer.
    // Infinity and NaN are refused, and CellValue then falls back to the text as shown.
    const double v = data.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    // The shortest digits that read back as the same double, so 0.1 stays 0.1 and does not grow to
    // seventeen digits.
    out = QString::number(v, 'g', QLocale::FloatingPointShortest);
    return true;
}

} // namespace

void THalvaneODSOptions::Assign(const THalvaneODSOptions& source)
{
    if (&source == this)
        return;
    HeaderStyle = source.HeaderStyle;
    FooterStyle = source.FooterStyle;
    CaptionRowStyle = source.CaptionRowStyle;
    StripStylesList.Assign(source.StripStylesList);
    DataStyle = source.DataStyle;
    StripStyle = source.StripStyle;
}

THalvane4ODS::THalvane4ODS(QObject* owner)
    : THalvane4AdvancedText(owner), FPackage(std::make_unique<TBaseODFFile>())
{
    // The default name is loaded once, at construction, and a message hook can translate it. A
    // hook installed later does not change the name of a component that already exists.
    FODSOptions.SheetName = LoadMessage(sHVM_DefaultSheetName);
}

THalvane4ODS::~THalvane4ODS() = default;

void THalvane4ODS::Execute()
{
    // A run that ended before EndExport leaves no part open and no folder behind.
    RunRequiring([this] { return FODSOptions.SheetName; },
                 QStringLiteral("Sheet name is not defined"),
                 [this] {
                     // The flags describe elements of the package's open part, so they are cleared
                     // together with it; a flag left set would make a later close write an end tag
                     // for an element that no longer exists.
                     FTableOpen = FRowOpen = FCellOpen = false;
                     FPackage->Reset();
                 });
}

void THalvane4ODS::BeginExport()
{
    THalvane4AdvancedText::BeginExport();
    TBaseODFFile& p = *FPackage;
    FRowCounter = 0;
    FTableOpen = FRowOpen = FCellOpen = false;
    p.BeginTablePart(TBaseODFFile::dkSpreadsheet, FileName());
    // EscapeODFText changes its argument in place, so a copy is escaped and the name in the
    // options stays as the user set it.
    QString name = FODSOptions.SheetName;
    p.WriteNode(TBaseODFFile::ndTable, {}, {"table:name", "table:style-name"},
                {TBaseODFFile::EscapeODFText(name), StyleName(kTableStyle)});
    // Set only once the table element is written. The row writers and EndExport test this flag, so
    // a run that fails earlier writes no rows and no closing tags.
    FTableOpen = true;
    for (int i = 0; i < ExportRow().Count(); ++i)
        p.WriteNode(TBaseODFFile::ndTableColumn, {}, {"table:style-name"}, {StyleName(kColumnStyle)});
    // Must come before the first data row: TypedCellStyle reads the style names and the cache that
    // are filled here.
    PrepareDataStyles();
    WriteLinesRow(Header(), StyleName(kODFHeaderStyle));
}

void THalvane4ODS::PrepareDataStyles()
{
    FColumnDataStyles.clear();
    FDataStyleXml.clear();
    FTypedStyles.clear();
    // Type and format of each column seen so far. Columns beyond Columns().Count() come last and
    // add no key, so an index into this list is also an index into FColumnDataStyles.
    QStringList keys;
    const THalvaneFormats& formats = *Columns().Formats();
    for (int i = 0; i < ExportRow().Count(); ++i) {
        QString name;
        if (i < Columns().Count()) {
            const THalvaneColumn& column = Columns().Items(i);
            const QString format = ColumnFormatOrDefault(column, formats);
            const QString key = QString::number(int(column.ColType)) + QLatin1Char('|') + format;
            const qsizetype known = keys.indexOf(key);
            if (known >= 0) {
                // Columns of the same type and format share one data style: formats A, B, A give
                // the names N1, N2, N1. A column whose format gave no XML left an empty name, and
                // that is reused in the same way.
                name = FColumnDataStyles.value(int(known));
            } else {
                // Numbered by the styles actually kept, so a candidate without XML leaves no gap
                // and the next column tries the same number again.
                const QString candidate = QStringLiteral("N%1").arg(FDataStyleXml.size() + 1);
                const QString xml = ODFDataStyle(candidate, column.ColType, format, formats.DateSeparator(),
                                                 formats.TimeSeparator());
                if (!xml.isEmpty()) {
                    FDataStyleXml << xml;
                    name = candidate;
                }
            }
            keys << key;
        }
        FColumnDataStyles << name;
    }
    // Starts with empty names, so nothing cached in an earlier run can be returned.
    FTypedCache.assign(size_t(FColumnDataStyles.size()), {});
}

QString THalvane4ODS::TypedCellStyle(const QString& base, int column)
{
    // Without a data style the cell keeps its plain style, which also covers columns that have no
    // column settings.
    if (column < 0 || column >= FColumnDataStyles.size() || FColumnDataStyles[column].isEmpty())
        return base;
    // The last name per column, so that a row reuses the texts of the row before.
    TTypedStyle& cached = FTypedCache[size_t(column)];
    // Hits while a column keeps its base style from row to row. With strips by row the base
    // changes between rows, and the lookup below runs again.
    if (cached.Base == base && !cached.Name.isEmpty())
        return cached.Name;
    const QString& data = FColumnDataStyles[column];
    const QPair<QString, QString> pair(base, data);
    // Each combination is recorded once, because WriteDataStyles defines one style per entry and a
    // name must not be defined twice.
    if (!FTypedStyles.contains(pair))
        FTypedStyles << pair;
    cached.Base = base;
    // WriteDataStyles builds the name from the same two parts; both places must change together,
    // or cells would refer to styles that are not defined.
    cached.Name = base + QLatin1Char('-') + data;
    return cached.Name;
}

void THalvane4ODS::WriteDataStyles()
{
    TBaseODFFile& p = *FPackage;
    // The data styles go first, then the cell styles that refer to them. The list of pairs is
    // complete only after the last data row, which is why this runs from EndExport.
    for (const QString& xml : FDataStyleXml)
        p.PartWriter()->WriteRaw(xml);
    for (const auto& [base, data] : FTypedStyles) {
        p.WriteNode(TBaseODFFile::ndStyle, {},
                    {"style:name", "style:family", "style:parent-style-name", "style:data-style-name"},
                    {base + QLatin1Char('-') + data, "table-cell", base, data});
        p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndStyle);
    }
}

void THalvane4ODS::AppendParagraphs(halvanezip::TQXMLWriter& out, const QString& text)
{
    // Most cells have one line, and this path spares them the list of lines. ODFParagraphText
    // prepares the text in both paths.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        TBaseODFFile::AppendNode(out, TBaseODFFile::ndParagraph, TBaseODFFile::ODFParagraphText(text));
        return;
    }
    for (const QString& line : splitLines(text))
        TBaseODFFile::AppendNode(out, TBaseODFFile::ndParagraph, TBaseODFFile::ODFParagraphText(line));
}

void THalvane4ODS::WriteParagraphs(const QString& text)
{
    // One paragraph per line, as spreadsheet readers join a cell's paragraphs with line breaks.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        FPackage->WriteNode(TBaseODFFile::ndParagraph, TBaseODFFile::ODFParagraphText(text));
        return;
    }
    const QStringList lines = splitLines(text);
    for (const QString& line : lines)
        FPackage->WriteNode(TBaseODFFile::ndParagraph, TBaseODFFile::ODFParagraphText(line));
}

void THalvane4ODS::WriteLinesRow(const QStringList& lines, const QString& styleName)
{
    // No lines means no row at all, not an empty one. Otherwise all lines share a single cell in
    // the first column, with a paragraph for each.
    if (lines.isEmpty())
        return;
    TBaseODFFile& p = *FPackage;
    p.WriteNode(TBaseODFFile::ndTableRow, {}, {"table:style-name"}, {StyleName(kRowStyle)});
    p.WriteNode(TBaseODFFile::ndTableCell, {}, {"table:style-name", "office:value-type"}, {styleName, "string"});
    for (const QString& line : lines)
        WriteParagraphs(line);
    p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableCell);
    p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableRow);
}

void THalvane4ODS::WriteCaptionRow()
{
    if (!FTableOpen)
        return;
    TBaseODFFile& p = *FPackage;
    QStringList captions;
    // All captions are fetched before the row element is written, so a failure in GetColCaption
    // does not leave a row half open.
    for (int i = 0; i < ExportRow().Count(); ++i)
        captions << GetColCaption(i);
    p.WriteNode(TBaseODFFile::ndTableRow, {}, {"table:style-name"}, {StyleName(kRowStyle)});
    // While this is set, CloseOpenElements knows that a row still needs its end tag.
    FRowOpen = true;
    for (const QString& caption : captions) {
        p.WriteNode(TBaseODFFile::ndTableCell, {}, {"table:style-name", "office:value-type"},
                    {StyleName(kODFCaptionStyle), "string"});
        WriteParagraphs(caption);
        p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableCell);
    }
    p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableRow);
    FRowOpen = false;
}

void THalvane4ODS::CellValue(const THalvaneCol& cell, THalvaneColType colType, QString& type,
                             QString& attribute, QString& value) const
{
    // The column type proposes the value type and the data then confirms it. Whatever does not fit
    // its column ends up as a string cell, so the type returned may differ from the one proposed
    // here.
    type = TBaseODFFile::ODFValueType(colType);
    attribute = QStringLiteral("office:value");
    value.clear();
    bool typed = false;
    if (!isEmptyData(cell.Data)) {
        if (type == QLatin1String("float")) {
            typed = plainNumber(cell.Data, colType, value);
            // The value stays the full digits and only the type changes: 9007199254740993 is
            // written as text instead of a rounded number. WriteDataRow notices the changed type
            // and shows the digits too.
            if (typed && !exactAsDouble(cell.Data, colType, value))
                type = QStringLiteral("string");
        } else if (type == QLatin1String("date") || type == QLatin1String("time")) {
            TSQLTimeStamp stamp;
            typed = stampOf(cell.Data, stamp);
            if (typed && colType == ectDate) {
                attribute = QStringLiteral("office:date-value");
                value = isoDate(stamp.ToDate());
            } else if (typed && colType == ectDateTime) {
                attribute = QStringLiteral("office:date-value");
                value = isoDate(stamp.ToDate()) + ticksTime(stamp.Time, "T%02d:%02d:%02d", "");
            } else if (typed) {
                attribute = QStringLiteral("office:time-value");
                // A time is written as a duration: 09:05:07 and 2500 ticks give PT09H05M07.25S.
                value = ticksTime(stamp.Time, "PT%02dH%02dM%02d", "S");
            }
        } else if (colType == ectUnknown && cell.Data.typeId() == QMetaType::QByteArray) {
            // A binary BLOB: Base64 of its bytes.
            typed = true;
            type = QStringLiteral("string");
            value = QString::fromLatin1(Base64EncodeString(cell.Data.toByteArray()));
        } else {
            typed = true;
            type = QStringLiteral("string");
            value = cell.Value;
        }
    }
    if (!typed) {
        // A NULL or a value that is not of its column's kind: the text as shown.
        type = QStringLiteral("string");
        attribute = QStringLiteral("office:value");
        value = cell.Value;
    }
    // Escapes in place, after every branch has set its value, so callers get text that is ready to
    // stand in an attribute.
    TBaseODFFile::EscapeODFText(value);
}

QString THalvane4ODS::DataStyleName(int column) const
{
    const int n = FODSOptions.StripStylesList.Count();
    // Without strips every data cell takes the one data style, whatever its row or column.
    if (n == 0 || FODSOptions.StripStyle == TODFEnums::sstNone)
        return StyleName(kODFDataStyle);
    // Both counts run from 1, as FRowCounter is raised before the cells are styled. With three
    // strips, row 1 gives 1, row 3 gives 0, which becomes 3, and row 4 gives 1 again; the last
    // line then turns 1 to 3 into the strip styles in order.
    int k = FODSOptions.StripStyle == TODFEnums::sstColumn ? (column + 1) % n : FRowCounter % n;
    if (k == 0)
        k = n;
    return StyleName(kODFFirstStrip + k - 1);
}

void THalvane4ODS::WriteDataRow()
{
    if (!FTableOpen)
        return;
    TBaseODFFile& p = *FPackage;
    // Raised before any style is chosen, since DataStyleName expects the first row to be number 1.
    ++FRowCounter;
    struct TCell {
        // Shown is the text of the paragraphs and Value the escaped attribute that a reader
        // calculates with. They differ for a formatted number, where 1234.5 may be shown as
        // 1,234.50.
        QString Shown, Type, Attribute, Value, Style;
        bool Empty = false;
    };
    std::vector<TCell> cells(size_t(ExportRow().Count()));
    for (int i = 0; i < ExportRow().Count(); ++i) {
        const THalvaneCol& cell = *ExportRow().Items(i);
        const THalvaneColType colType = i < Columns().Count() ? Columns().Items(i).ColType : ectString;
        TCell& c = cells[size_t(i)];
        // A binary BLOB as Base64 of its bytes, as in XLSX: a cell holds text only.
        const bool bytes = colType == ectUnknown && cell.Data.typeId() == QMetaType::QByteArray;
        const QString shown = bytes
                                  ? QString::fromLatin1(Base64EncodeString(cell.Data.toByteArray()))
                                  : GetCellText(cell);
        c.Shown = shown;
        CellValue(cell, colType, c.Type, c.Attribute, c.Value);
        if (bytes) {
            QString copy = shown;
            c.Value = TBaseODFFile::EscapeODFText(copy);
        }
        if (isEmptyData(cell.Data)) {
            QString copy = shown;
            c.Value = TBaseODFFile::EscapeODFText(copy);
        } else if (c.Type == QLatin1String("string") && Columns().Items(i).ColType == ectUnknown) {
            c.Shown = QString::fromLatin1(Base64EncodeString(cell.Data.toByteArray()));
        } else if (c.Type == QLatin1String("string") && TBaseODFFile::ODFValueType(colType) == QLatin1String("float")) {
            // Digits a double cannot hold are shown as they are.
            c.Shown = cell.Data.userType() == qMetaTypeId<TDecimal>() ? cell.Data.value<TDecimal>().ToString()
                                                                       : QString::number(cell.Data.toLongLong());
        }
        // A NULL for which GetCellText gives a text is not empty: it is written as a string cell
        // with that text.
        c.Empty = isEmptyData(cell.Data) && shown.isEmpty();
        c.Style = DataStyleName(i);
        // String cells keep the plain style, including numbers written as text because a double
        // cannot hold them; a number or date format would have no value to work on.
        if (c.Type != QLatin1String("string"))
            c.Style = TypedCellStyle(c.Style, i);
    }
    // The row goes to the part in one piece: an interrupted row leaves nothing open.
    static const QString rowStyle = StyleName(kRowStyle);
    if (!p.PartWriter())
        return;
    halvanezip::TQXMLWriter& row = *p.PartWriter();
    TBaseODFFile::AppendNode(row, TBaseODFFile::ndTableRow, {}, {"table:style-name"}, {rowStyle});
    for (const TCell& c : cells) {
        if (c.Empty) {
            // NULL: a cell without a value, unlike an empty text.
            TBaseODFFile::AppendNode(row, TBaseODFFile::ndTableCell, {}, {"table:style-name"}, {c.Style});
        } else {
            TBaseODFFile::AppendNode(row, TBaseODFFile::ndTableCell, {},
                                     {"office:value-type", c.Attribute, "table:style-name"},
                                     {c.Type, c.Value, c.Style});
            AppendParagraphs(row, c.Shown);
        }
        TBaseODFFile::AppendNode(row, TBaseODFFile::ndClose + TBaseODFFile::ndTableCell);
    }
    TBaseODFFile::AppendNode(row, TBaseODFFile::ndClose + TBaseODFFile::ndTableRow);
    row.Done();
}

void THalvane4ODS::CloseOpenElements()
{
    TBaseODFFile& p = *FPackage;
    // The cell goes before the row because it is nested inside it; the other order would give XML
    // that is not well formed.
    if (FCellOpen)
        p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableCell);
    if (FRowOpen)
        p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableRow);
    FCellOpen = FRowOpen = false;
}

void THalvane4ODS::EndExport()
{
    if (FTableOpen) {
        TBaseODFFile& p = *FPackage;
        // Anything a stopped run left open is closed first, since the footer is a row of its own
        // and must stand directly in the table.
        CloseOpenElements();
        WriteLinesRow(Footer(), StyleName(kODFFooterStyle));
        p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTable);
        // Cleared before the package finishes the part, so a second call does not write the footer
        // and the end tag again and only reaches the base class.
        FTableOpen = false;
        p.EndTablePart(StyleParts());
    }
    THalvane4AdvancedText::EndExport();
}

const TODSCellParagraphStyle& THalvane4ODS::StyleOf(int k) const
{
    switch (k) {
    case kODFHeaderStyle:
        return FODSOptions.HeaderStyle;
    case kODFFooterStyle:
        return FODSOptions.FooterStyle;
    case kODFCaptionStyle:
        return FODSOptions.CaptionRowStyle;
    case kODFDataStyle:
        return FODSOptions.DataStyle;
    default:
        // Every other number is taken as a strip, so callers must pass a value from
        // kODFHeaderStyle up to the last strip. The fixed styles at or below zero have no entry
        // here.
        return FODSOptions.StripStylesList.Items(k - kODFFirstStrip);
    }
}

QString THalvane4ODS::StyleName(int k) const
{
    // The one source of style names, used both where cells refer to a style and where it is
    // defined.
    switch (k) {
    case kTableStyle:
        return QStringLiteral("DefaultTableStyle");
    case kRowStyle:
        return QStringLiteral("DefaultRowStyle");
    case kColumnStyle:
        return QStringLiteral("DefaultColumnStyle");
    case kDefaultCell:
        return QStringLiteral("DefaultCell");
    default:
        return ODFParagraphStyleName(k);
    }
}

void THalvane4ODS::WriteCellStyle(const TODSCellParagraphStyle& style, const QString& name, const TODFBorder& border)
{
    TBaseODFFile& p = *FPackage;
    p.WriteNode(TBaseODFFile::ndStyle, {}, {"style:name", "style:family", "style:parent-style-name"},
                {name, "table-cell", "Default"});
    QStringList names;
    QStringList values;
    AddODFFontProperties(style.Font, names, values);
    p.WriteNode(TBaseODFFile::ndTextProperties, {}, names, values);
    // Indexed by the enum's value, as is the array of vertical positions below, so the order of
    // the texts must match the order of the enums.
    static const char* const aligns[] = {"start", "end", "center", "justify"};
    p.WriteNode(TBaseODFFile::ndParagraphProperties, {}, {"fo:text-align"}, {aligns[style.Alignment]});
    static const char* const verticals[] = {"top", "middle", "bottom"};
    // The border is a parameter of its own because a strip passes its effective border, which need
    // not be the one stored in the style.
    const QString edge = border.BorderStyle == TODFEnums::bsODFSolid
                             ? BorderWidthToODF(border.BorderWidth()) + QStringLiteral(" solid ") +
                                   ColorToODF(border.BorderColor)
                             : QStringLiteral("none");
    names = QStringList{"style:text-align-source", "style:repeat-content", "fo:border", "style:vertical-align"};
    values = QStringList{"fix", "false", edge, verticals[style.VerticalAligment]};
    // The attribute is left out altogether when no background is allowed. Names and values are
    // parallel lists and must grow together.
    if (style.AllowBackground) {
        names << "fo:background-color";
        values << ColorToODF(style.BackgroundColor);
    }
    p.WriteNode(TBaseODFFile::ndTableCellProperties, {}, names, values);
    p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndStyle);
}

void THalvane4ODS::WriteStyleOf(int k)
{
    TBaseODFFile& p = *FPackage;
    const QString name = StyleName(k);
    switch (k) {
    case kTableStyle:
        p.WriteNode(TBaseODFFile::ndStyle, {}, {"style:name", "style:family"}, {name, "table"});
        p.WriteNode(TBaseODFFile::ndTableProperties, {}, {"table:display", "style:writing-mode"}, {"true", "lr-tb"});
        break;
    case kRowStyle:
        p.WriteNode(TBaseODFFile::ndStyle, {}, {"style:name", "style:family"}, {name, "table-row"});
        p.WriteNode(TBaseODFFile::ndTableRowProperties);
        break;
    case kColumnStyle:
        p.WriteNode(TBaseODFFile::ndStyle, {}, {"style:name", "style:family"}, {name, "table-column"});
        p.WriteNode(TBaseODFFile::ndTableColumnProperties);
        break;
    case kDefaultCell:
        p.WriteNode(TBaseODFFile::ndStyle, {}, {"style:name", "style:family", "style:parent-style-name"},
                    {name, "table-cell", "Default"});
        p.WriteNode(TBaseODFFile::ndTextProperties, {}, {"style:font-name", "fo:font-size", "fo:color"},
                    {"Arial", "10pt", "#000000"});
        p.WriteNode(TBaseODFFile::ndParagraphProperties, {}, {"fo:text-align"}, {"start"});
        p.WriteNode(TBaseODFFile::ndTableCellProperties, {},
                    {"fo:background-color", "style:text-align-source", "style:repeat-content", "style:vertical-align"},
                    {"#FFFFFF", "fix", "false", "bottom"});
        break;
    default:
        if (k >= kODFFirstStrip) {
            const auto& strip = FODSOptions.StripStylesList.Items(k - kODFFirstStrip);
            // A strip resolves its border through GetEffectiveBorder, while header, footer,
            // caption and data styles use their own Border directly.
            WriteCellStyle(strip, name, strip.GetEffectiveBorder());
        } else {
            WriteCellStyle(StyleOf(k), name, StyleOf(k).Border);
        }
        // Returns past the closing tag below, because WriteCellStyle has already closed its style
        // element; a break here would close it twice.
        return;
    }
    p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndStyle);
}

TBaseODFFile::TStyleParts THalvane4ODS::StyleParts()
{
    // Counts on the strips being numbered directly after the data style: with two strips the last
    // number is kODFDataStyle + 2, which StyleOf maps to index 1.
    const int last = kODFDataStyle + FODSOptions.StripStylesList.Count();
    TBaseODFFile::TStyleParts parts;
    parts.Body = TBaseODFFile::ndSpreadsheet;
    // The parent every cell style names.
    parts.ParentName = QStringLiteral("Default");
    parts.ParentFamily = QStringLiteral("table-cell");
    // The three writers run when the package calls them, after this method has returned. They copy
    // the last number but read the options through the component, which must still exist and keep
    // its strips until then.
    parts.FontFaces = [this, last] {
        QStringList& used = FODSOptions.UsedFonts;
        // The list lives in the options and outlasts a run, so fonts of an earlier export are
        // dropped first.
        used.clear();
        // The default cell's font is declared too: every style:font-name names a face.
        FPackage->WriteFontFace(QStringLiteral("Arial"), used);
        for (int k = kODFHeaderStyle; k <= last; ++k)
            FPackage->WriteFontFace(StyleOf(k).Font.Name, used);
    };
    parts.AutomaticStyles = [this, last] {
        for (int k = kTableStyle; k <= last; ++k)
            WriteStyleOf(k);
        WriteDataStyles();
    };
    // Starts at the default cell, so the table, row and column styles appear among the automatic
    // styles only. The cell styles and the data styles are written in both places.
    parts.Styles = [this, last] {
        for (int k = kDefaultCell; k <= last; ++k)
            WriteStyleOf(k);
        WriteDataStyles();
    };
    return parts;
}

THalvaneColumnSettings THalvane4ODS::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4AdvancedText::ColumnSettings();
    AddCaptionSettings(s);
    return s;
}

} // namespace harlock
