/*
 * Reads the sheets of an OpenDocument spreadsheet from content.xml as a forward stream of rows.
 * The stream is placed on a sheet by NextSheet; NextRow then gives its rows with content, repeats
 * and merged cells worked out, while CountRest takes only the extent. A second, event-based
 * counter finds the row count without building nodes and leaves doubtful documents to the stream.
 * The import makes two passes over one open package: a count in OpenSource, then a new stream from
 * StartImport that ReadRow moves forward only. Element depths drive both parsers, so a change to
 * which elements are walked, skipped or repeated belongs in both.
 */
#include "importkit/readers/Sorrel3ODS.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/XmlCheck.h"
#include "importkit/base/Sorrel3Utils.h"
#include "importkit/xlsx/XlsxDom.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace harlock {

namespace sorrel {

using namespace odf;

namespace {

const QString kContentPart = QStringLiteral("content.xml");

// A count attribute: 1 when absent or not a positive number.
qint64 CountOf(const QString& text)
{
    // Repeats and spans come from the document and are added up later, hence the cap. "3" gives 3;
    // "0", "-2", "abc" and a number too large for 64 bits all give 1.
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n > 0 ? std::min(n, kMaxCount) : 1;
}

// Columns First to Last (0-based, inclusive) that one span's text covers.
struct TSpanCols {
    int First = 0;
    int Last = 0;
    // Not owned: it points to a string in the caller's list, which must not grow or shrink until
    // the merge is done.
    const QString* Text = nullptr;
};

// The cells (in column order) with the spans' text over the columns they cover, merged by
// column in one pass: a covered column takes the span's text in place of its own, a column
// two spans cover the first span's. spans come in order of First.
std::vector<TODSCellValue> MergeSpans(const std::vector<TODSCellValue>& cells,
                                      const std::vector<TSpanCols>& spans)
{
    if (spans.empty())
        return cells;
    std::vector<TODSCellValue> merged;
    merged.reserve(cells.size());
    // Index of the next cell not yet copied or replaced; it only moves forward, which is why both
    // inputs have to be in column order.
    size_t own = 0;
    qint64 next = 0; // the first column no span has taken
    for (const TSpanCols& span : spans) {
        // Cells in columns 0, 2 and 5 with a span over 1 to 3: column 0 is copied, 1 takes the
        // span's text, 2 takes it and its own cell is passed over, 3 takes it, and 5 is appended
        // after the loop.
        for (qint64 c = std::max<qint64>(span.First, next); c <= span.Last; ++c) {
            while (own < cells.size() && cells[own].Col < c)
                merged.push_back(cells[own++]);
            if (own < cells.size() && cells[own].Col == c)
                ++own;
            merged.push_back(TODSCellValue{int(c), *span.Text});
        }
        // Spans over 1 to 4 and 3 to 6: the second starts at 5. The maximum matters when a later
        // span ends sooner: after 1 to 4, a span over 2 to 3 must not move next back to 4.
        next = std::max<qint64>(next, qint64(span.Last) + 1);
    }
    merged.insert(merged.end(), cells.begin() + qsizetype(own), cells.end());
    return merged;
}

// office:date-value ("1933-10-18", "2026-01-02T10:20:30.5"); false when it is none.
bool IsoDateValue(const QString& text, TDateTime& value)
{
    // Not anchored at the end, so what follows the matched part, such as a zone letter, is
    // ignored.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?)?"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    TDateTime day = 0;
    if (!TryEncodeDateValue(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                            day))
        return false;
    double seconds = 0;
    // The last captured group is 3 for a bare date and 6 or 7 with a time. Group 7 holds the point
    // and its digits, so ".5" is read as "0.5" and a missing fraction as "0".
    if (m.lastCapturedIndex() >= 6) {
        seconds = m.captured(4).toInt() * 3600.0 + m.captured(5).toInt() * 60.0 +
                  m.captured(6).toInt() +
                  QStringView(QStringLiteral("0") + m.captured(7)).toDouble();
        // A time of 24:00:00 or more would run into the next day; the value is refused and the
        // caller falls back to the shown text.
        if (seconds >= 86400.0)
            return false;
    }
    // 06:00 is 21600 seconds, a fraction of 0.25: on day 2 it gives 2.25, on day -2 it gives
    // -2.25.
    const double fraction = seconds / 86400.0;
    // Before day 0 the fraction counts away from it, as the date-time doubles have it.
    value = day < 0 ? day - fraction : day + fraction;
    return true;
}

// office:time-value, a duration ("PT10H20M30.5S", "PT36H00M00S"), in days.
bool IsoDurationValue(const QString& text, TDateTime& value)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(-)?P(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d+)?)S)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    // Parts that are absent convert to 0. "PT36H00M00S" gives 129600 seconds, so 1.5 days: a
    // duration may pass one day, unlike the time of a date.
    const double seconds = m.captured(2).toDouble() * 86400.0 + m.captured(3).toDouble() * 3600.0 +
                           m.captured(4).toDouble() * 60.0 + m.captured(5).toDouble();
    value = (m.captured(1).isEmpty() ? 1.0 : -1.0) * seconds / 86400.0;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TODSSpreadSheet::TODSSpreadSheet() : FGrid(std::make_unique<TTolvWideStringGrid>()) {}

// ---------------------------------------------------------------------------------------------
// TODSContentStream

TODSContentStream::TODSContentStream(const TPackage& package, bool notExpandMergedValue)
    : FReader(std::make_unique<TXlsxXmlReader>(package.Open(kContentPart), package.FileName())),
      FNotExpand(notExpandMergedValue)
{
}

TODSContentStream::TODSContentStream(const QByteArray& content, bool notExpandMergedValue)
    : FReader(std::make_unique<TXlsxXmlReader>(content, kContentPart, QStringLiteral("content"))),
      FNotExpand(notExpandMergedValue)
{
}

TODSContentStream::~TODSContentStream() = default;

void TODSContentStream::TooLarge() const
{
    throw Exception(
        QStringLiteral("The sheet %1 is larger than a spreadsheet can be").arg(FSheetName));
}

bool TODSContentStream::NextSheet(QString& name)
{
    // Depth of a sheet that was left before its end, so that its remaining elements, tables inside
    // its cells among them, are not taken for sheets. It is negative when there is nothing left to
    // pass over: -1 before the first sheet or after a finished one, -2 after a sheet written as an
    // empty element.
    const int inside = FSheetDepth;
    FSheetDepth = -1;
    // Repeats and merged texts left from the previous sheet would otherwise appear in the first
    // rows of the next one.
    FRemain = 0;
    FFills.clear();
    FRowCells.clear();
    while (FReader->NextElement()) {
        // The rest of a sheet left before its end is passed over.
        if (inside >= 0 && FReader->Depth() > inside)
            continue;
        if (!FReader->Is(kTableNs, "table"))
            continue;
        // A sub-table is part of a cell's layout and no sheet; its subtree is skipped so that
        // tables within it are not found either.
        if (FReader->AttributeNs(kTableNs, "is-sub-table") == QLatin1String("true")) {
            FReader->Skip();
            continue;
        }
        FSheetName = FReader->AttributeNs(kTableNs, "name");
        if (FSheetName.isNull())
            FSheetName = QLatin1String("");
        name = FSheetName;
        FSheetDepth = FReader->Depth();
        FNextRow = 0;
        if (FReader->IsEmptyElement())
            FSheetDepth = -2; // a sheet without rows; the next call goes on from here
        return true;
    }
    return false;
}

QString TODSContentStream::DateText(TDateTime value, bool timeOnly) const
{
    // Only compared with zero, to tell a bare date from one with a time. Taking the floor makes
    // this work for negative values, and rounding lets noise of under half a millisecond above a
    // whole day pass as midnight.
    const double ms = std::round((value - std::floor(value)) * 86400000.0);
    const QString date =
        FormatDateTimeWithFraction(Formats.ShortDateFormat, 0, false, value, Formats);
    const QString clock =
        FormatDateTimeWithFraction(Formats.LongTimeFormat, 0, false, value, Formats);
    const QString text = timeOnly ? clock : ms == 0 ? date : date + QLatin1Char(' ') + clock;
    // The page's formats are used where they give the value back; else the serial number.
    return DateTextOrSerial(text, value, Formats);
}

// The typed attribute is preferred to the shown text, which may be rounded by the cell's format: a
// value of "3.14159" shown as "3.14" gives "3.14159". When the attribute is missing or malformed,
// the shown text is used.
QString TODSContentStream::TypedText(const QString& type, const QString& number,
                                     const QString& date, const QString& time,
                                     const QString& boolean, const QString& shown) const
{
    if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
        type == QLatin1String("currency")) {
        if (number.isEmpty())
            return shown;
        QString text = number.trimmed();
        // The file writes a point whatever the locale. With a comma in Formats "3.14159" becomes
        // "3,14159", the form that belongs to the same settings.
        if (Formats.DecimalSeparator != QLatin1Char('.'))
            text.replace(QLatin1Char('.'), Formats.DecimalSeparator);
        return text;
    }
    TDateTime value = 0;
    if (type == QLatin1String("date") && IsoDateValue(date, value))
        return DateText(value, false);
    if (type == QLatin1String("time") && IsoDurationValue(time, value))
        return DateText(value, true);
    if (type == QLatin1String("boolean") && !boolean.isEmpty())
        return boolean.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                   ? TrueText
                   : FalseText;
    return shown;
}

// Expects the reader on the cell element and moves it through the cell's content, so the caller
// must have read every attribute of the cell before.
QString TODSContentStream::CellText(int cellDepth)
{
    QString text;
    if (FReader->IsEmptyElement())
        return text;
    int paragraphs = 0;
    // Depth of the open paragraph, -1 outside of one. Text outside paragraphs is only layout of
    // the markup and is dropped.
    int paraDepth = -1;
    TXlsxXmlReader::TNodeKind kind;
    while (FReader->NextNodeWithin(cellDepth, kind)) {
        if (kind == TXlsxXmlReader::nkEnd) {
            // The end of an inner element, such as a span, lies deeper and must leave the
            // paragraph open.
            if (FReader->Depth() == paraDepth)
                paraDepth = -1;
            continue;
        }
        if (kind == TXlsxXmlReader::nkText) {
            if (paraDepth >= 0 && text.size() < kMaxCellText)
                text += FReader->Value();
            continue;
        }
        // A cell comment and an embedded table have paragraphs of their own, which would otherwise
        // run into the cell's text.
        if (FReader->Is(kOfficeNs, "annotation") || FReader->Is(kTableNs, "table")) {
            FReader->Skip();
            continue;
        }
        // Other elements outside a paragraph are walked into, not skipped, so paragraphs wrapped
        // in them are still found.
        if (paraDepth < 0) {
            if (FReader->Is(kTextNs, "p") || FReader->Is(kTextNs, "h")) {
                // Paragraphs are counted, not judged by the text so far: an empty first paragraph
                // followed by "b" gives a line feed and "b".
                if (paragraphs++ > 0)
                    text += QLatin1Char('\n');
                // A paragraph written as an empty element holds no text and is never marked open.
                if (!FReader->IsEmptyElement())
                    paraDepth = FReader->Depth();
            }
            continue;
        }
        if (FReader->Is(kTextNs, "s")) {
            // The count comes from the document, so it is cut to the room left: 1000 blanks with
            // room for 20 give 20. The inner maximum covers a text already past the limit, where
            // the room would be negative.
            const qint64 n = CountOf(FReader->AttributeNs(kTextNs, "c"));
            text += QString(
                qsizetype(std::min<qint64>(n, std::max<qsizetype>(0, kMaxCellText - text.size()))),
                QLatin1Char(' '));
            FReader->Skip();
        } else if (FReader->Is(kTextNs, "tab")) {
            text += QLatin1Char('\t');
            FReader->Skip();
        } else if (FReader->Is(kTextNs, "line-break")) {
            text += QLatin1Char('\n');
            FReader->Skip();
        } else if (FReader->Is(kTextNs, "note")) {
            FReader->Skip();
        }
    }
    return text;
}

// Fills FRowCells with the cells of one row element, in column order. Spans to the right are
// merged in before returning; spans downward go to FFills, from which NextRow serves the later
// rows.
void TODSContentStream::ReadCells(int rowDepth)
{
    FRowCells.clear();
    if (FReader->IsEmptyElement())
        return;
    // Advances by the repeat count of empty and covered cells too, since the position of a cell is
    // given only by what stands before it.
    qint64 col = 0;
    // The texts of the spans of this row, kept while the row is read.
    std::vector<QString> spanTexts;
    // First and last column to the right of a spanning cell; its own column is left out because
    // the cell itself is already in FRowCells.
    std::vector<std::pair<qint64, qint64>> spanRanges;
    while (FReader->NextElementWithin(rowDepth)) {
        if (FReader->Depth() != rowDepth + 1) {
            FReader->Skip();
            continue;
        }
        const bool covered = FReader->Is(kTableNs, "covered-table-cell");
        if (!covered && !FReader->Is(kTableNs, "table-cell")) {
            FReader->Skip();
            continue;
        }
        QString repeatText, spanRowsText, spanColsText;
        FReader->AttributesNs(kTableNs, "number-columns-repeated", repeatText, "number-rows-spanned",
                              spanRowsText, "number-columns-spanned", spanColsText);
        const qint64 repeat = CountOf(repeatText);
        if (covered) {
            // What a span covers shows no content of its own.
            FReader->Skip();
            // A cell spanning three columns is followed by a covered cell repeated twice: the
            // column goes from 0 to 1, then to 3, where the next cell belongs.
            col += repeat;
            continue;
        }
        const qint64 spanRows = CountOf(spanRowsText);
        const qint64 spanCols = CountOf(spanColsText);
        QString valueType, number, date, time, boolean;
        FReader->AttributesNs(kOfficeNs, "value-type", valueType, "value", number, "date-value",
                              date);
        QString none;
        FReader->AttributesNs(kOfficeNs, "time-value", time, "boolean-value", boolean, nullptr,
                              none);
        // Moves the reader past the cell, so it has to come after the attribute reads above.
        const QString shown = CellText(rowDepth + 1);
        const QString text = TypedText(valueType, number, date, time, boolean, shown);
        // A string cell with no text is an empty text (the export writes one so); a cell
        // without a type is empty.
        if (text.isEmpty() && valueType == QLatin1String("string") && col + repeat <= kMaxCols)
            for (qint64 i = 0; i < repeat; ++i)
                FRowCells.push_back(TODSCellValue{int(col + i), QString(), true});
        // The size limit is checked only for cells with text. An empty cell repeated up to or
        // beyond the sheet's edge is a usual row tail and merely advances the column.
        if (!text.isEmpty()) {
            if (col + repeat > kMaxCols)
                TooLarge();
            for (qint64 i = 0; i < repeat; ++i)
                FRowCells.push_back(TODSCellValue{int(col + i), text});
            if (!FNotExpand && (spanRows > 1 || spanCols > 1)) {
                if (col + spanCols > kMaxCols || FNextRow + spanRows > kMaxRows)
                    TooLarge();
                // A cell in row 4, column 2, spanning three columns and two rows: columns 3 to 4
                // are filled in this row, and a fill for row 5, columns 2 to 4, is left for later.
                // FNextRow is still this row's number, as the row has not been handed out.
                if (spanCols > 1) {
                    spanTexts.push_back(text);
                    spanRanges.emplace_back(col + 1, col + spanCols - 1);
                }
                if (spanRows > 1)
                    FFills.push_back(TFill{FNextRow + 1, FNextRow + spanRows - 1, int(col),
                                           int(col + spanCols - 1), text});
            }
        }
        col += repeat;
    }
    // Empty texts alone are no content: the row counts as empty.
    if (std::all_of(FRowCells.begin(), FRowCells.end(),
                    [](const TODSCellValue& c) { return c.EmptyText; }))
        FRowCells.clear();
    if (spanTexts.empty())
        return;
    // The pointers are taken only now, when spanTexts no longer grows; taken in the loop, they
    // could dangle after a reallocation. The spans are already in column order, as MergeSpans
    // needs them.
    std::vector<TSpanCols> spans;
    for (size_t i = 0; i < spanTexts.size(); ++i)
        spans.push_back(TSpanCols{int(spanRanges[i].first), int(spanRanges[i].second), &spanTexts[i]});
    FRowCells = MergeSpans(FRowCells, spans);
}

// Loads the next row element of the sheet into FRowCells and its repeat count into FRemain without
// handing out anything; false means that the sheet has ended.
bool TODSContentStream::ReadRowElement()
{
    while (FReader->NextElementWithin(FSheetDepth)) {
        if (FReader->Is(kTableNs, "table-row")) {
            const int depth = FReader->Depth();
            const qint64 repeat = CountOf(FReader->AttributeNs(kTableNs, "number-rows-repeated"));
            ReadCells(depth);
            // Only rows with content can make a sheet too large; an empty row repeated down to the
            // last line and past it is harmless and only counted.
            if (!FRowCells.empty() && FNextRow + repeat > kMaxRows)
                TooLarge();
            FRemain = repeat;
            return true;
        }
        // Row groups are walked into; columns, shapes, forms and the like passed over.
        if (FReader->Is(kTableNs, "table-row-group") ||
            FReader->Is(kTableNs, "table-header-rows") || FReader->Is(kTableNs, "table-rows"))
            continue;
        FReader->Skip();
    }
    return false;
}

// Gives the next row that has cells, with its 0-based number; rows without cells are passed over,
// so the numbers ascend but may have gaps. On true, cells is not empty, which callers rely on.
bool TODSContentStream::NextRow(int& row, std::vector<TODSCellValue>& cells)
{
    if (FSheetDepth < 0)
        return false;
    for (;;) {
        // One repeat is served per round: a row element repeated three times at row 7 gives rows
        // 7, 8 and 9 with the same cells before the next element is read.
        if (FRemain > 0) {
            const qint64 at = FNextRow++;
            --FRemain;
            std::erase_if(FFills, [at](const TFill& fill) { return fill.LastRow < at; });
            std::vector<TSpanCols> spans;
            // A fill starts one row below its cell, so the row that made it does not apply it to
            // itself.
            for (const TFill& fill : FFills)
                if (fill.FirstRow <= at)
                    spans.push_back(TSpanCols{fill.FirstCol, fill.LastCol, &fill.Text});
            // MergeSpans needs the order by first column. A stable sort keeps the older of two
            // fills with the same first column in front, and the merge lets that one win.
            std::stable_sort(spans.begin(), spans.end(),
                             [](const TSpanCols& a, const TSpanCols& b) { return a.First < b.First; });
            cells = MergeSpans(FRowCells, spans);
            if (!cells.empty()) {
                row = int(at);
                return true;
            }
            // Empty repeats are counted, never expanded.
            if (FFills.empty()) {
                // An empty row repeated 1000 times from row 5: the first round has moved FNextRow
                // to 6 and left 999, so it goes to 1005 at once. While a fill is kept this
                // shortcut is closed, since the fill may still give such rows cells.
                FNextRow += FRemain;
                FRemain = 0;
            }
            continue;
        }
        if (!ReadRowElement()) {
            FSheetDepth = -1;
            FFills.clear();
            return false;
        }
    }
}

// Consumes the rest of the sheet. rows and cols are only ever raised, so a caller can pass the
// extent of the rows it has already read.
void TODSContentStream::CountRest(int& rows, int& cols, const std::function<bool()>& goOn)
{
    if (FSheetDepth < 0)
        return;
    for (;;) {
        // Repeats are counted at once, never handed out.
        if (FRemain > 0 && !FRowCells.empty()) {
            rows = int(std::max<qint64>(rows, FNextRow + FRemain));
            // Searches back past cells that hold an empty text, which do not widen the sheet.
            // There is a cell to find, because ReadCells clears a row made of empty texts alone.
            const auto last = std::find_if(FRowCells.rbegin(), FRowCells.rend(),
                                           [](const TODSCellValue& c) { return !c.EmptyText; });
            cols = std::max(cols, last->Col + 1);
        }
        FNextRow += FRemain;
        FRemain = 0;
        // Merged cells can reach below and to the right of the row that holds them. Each fill
        // needs to be counted only once, so the list is emptied after this loop.
        for (const TFill& fill : FFills) {
            rows = int(std::max<qint64>(rows, fill.LastRow + 1));
            cols = std::max(cols, fill.LastCol + 1);
        }
        FFills.clear();
        // goOn is asked once per row element, not per repeated row. On a stop the counts so far
        // remain in rows and cols.
        if ((goOn && !goOn()) || !ReadRowElement()) {
            FSheetDepth = -1;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The quick count: the rows and columns of one sheet as the stream counts them (spans not
// expanded), from the events of a parse that builds no nodes. It answers only for a
// document read to its end without a parser message; whatever else it meets (a DTD, an
// entity, a long run of text, content beyond the largest sheet, a sheet element that may
// have been written empty) leaves the answer to the stream.

namespace {

// Same parser options as the stream's reader.
constexpr int kQuickOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
// A run of text longer than this leaves the count to the stream, whose reader keeps the
// text and has its own limit for it.
constexpr qint64 kMaxQuickTextRun = qint64(1) << 20;

// An element without a namespace has a null uri and so matches nothing, even if its local name
// fits.
bool IsNs(const xmlChar* uri, const xmlChar* local, const char* wantUri, const char* wantLocal)
{
    return uri && local && std::strcmp(reinterpret_cast<const char*>(local), wantLocal) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(uri), wantUri) == 0;
}

// The value of the table attribute local among SAX2's attributes (five pointers each:
// local name, prefix, namespace, value, value end); isNull() when absent.
QString TableAttribute(int count, const xmlChar** attributes, const char* local)
{
    for (int i = 0; i < count; ++i) {
        const xmlChar** a = attributes + 5 * i;
        if (IsNs(a[2], a[0], kTableNs, local)) {
            // The value is not zero-terminated: it points into the parser's buffer and ends where
            // the fifth pointer says.
            const char* from = reinterpret_cast<const char*>(a[3]);
            const QString value =
                QString::fromUtf8(from, qsizetype(reinterpret_cast<const char*>(a[4]) - from));
            // An attribute that is present but empty must not come back null, since null stands
            // for an absent one.
            return value.isNull() ? QLatin1String("") : value;
        }
    }
    return QString();
}

// A state machine over parser events: mSearch until the wanted sheet starts, then mSheet, mRow and
// mCell as elements open and back as they close, and mDone after the sheet. SkipDepth lies across
// all modes and silences a subtree.
struct TQuickCount {
    enum TMode { mSearch, mSheet, mRow, mCell, mDone };

    std::function<int(char*, int)> Read;
    QString Wanted; // folded
    const std::function<bool()>* GoOn = nullptr;
    xmlParserCtxtPtr Context = nullptr;

    TMode Mode = mSearch;
    int Depth = 0;             // depth of the next element start
    int SkipDepth = -1;        // inside a subtree passed over: its depth
    int Inside = -1;           // while searching: elements below this depth are passed over
    qint64 EventsAtSheet = -1; // events when the last sheet passed over started
    qint64 Events = 0;
    // Length of the text since the last element start or end; the parser may deliver one run in
    // several pieces.
    qint64 TextRun = 0;
    bool Found = false;
    // Declined hands the count to the stream; Stopped means that the caller's goOn said no, and
    // the rows so far are the answer.
    bool Declined = false;
    bool Stopped = false;

    int SheetDepth = -1;
    int RowDepth = -1;
    qint64 RowRepeat = 1;
    qint64 NextRow = 0;
    qint64 Col = 0;
    qint64 LastCol = -1; // the last column of the row with content
    int CellDepth = -1;
    qint64 CellRepeat = 1;
    int ParaDepth = -1;
    int Paragraphs = 0;
    bool HasText = false;
    qint64 Rows = 0;
    qint64 Cols = 0;

    void Decline()
    {
        Declined = true;
        xmlStopParser(Context);
    }

    void Start(const xmlChar* local, const xmlChar* uri, int attributeCount,
               const xmlChar** attributes)
    {
        // Counted before any return, also in skipped subtrees, because End lowers it for each end;
        // otherwise the depths would no longer pair up.
        const int d = Depth++;
        ++Events;
        TextRun = 0;
        if (SkipDepth >= 0 || Declined || Stopped)
            return;
        switch (Mode) {
        case mSearch: {
            // Inside the sheet passed over last, so a table nested in one of its cells is not
            // compared with the wanted name.
            if (Inside >= 0 && d > Inside)
                return;
            if (!IsNs(uri, local, kTableNs, "table"))
                return;
            if (TableAttribute(attributeCount, attributes, "is-sub-table") ==
                QLatin1String("true")) {
                SkipDepth = d;
                return;
            }
            if (FoldAscii(TableAttribute(attributeCount, attributes, "name")) == Wanted) {
                Found = true;
                Mode = mSheet;
                SheetDepth = d;
            } else {
                Inside = d;
                // Taken after this start was counted. If the count is the same at the sheet's end,
                // nothing stood between the two.
                EventsAtSheet = Events;
            }
            return;
        }
        case mSheet:
            if (IsNs(uri, local, kTableNs, "table-row")) {
                // Asked once per row element, as the stream does, so a cancel takes effect during
                // a long sheet.
                if (GoOn && *GoOn && !(*GoOn)()) {
                    Stopped = true;
                    xmlStopParser(Context);
                    return;
                }
                RowDepth = d;
                RowRepeat =
                    CountOf(TableAttribute(attributeCount, attributes, "number-rows-repeated"));
                Col = 0;
                LastCol = -1;
                Mode = mRow;
            } else if (!IsNs(uri, local, kTableNs, "table-row-group") &&
                       !IsNs(uri, local, kTableNs, "table-header-rows") &&
                       !IsNs(uri, local, kTableNs, "table-rows")) {
                // Row groups are left unskipped and the mode stays mSheet, so rows inside them are
                // found at whatever depth they have.
                SkipDepth = d;
            }
            return;
        case mRow:
            if (d != RowDepth + 1) {
                SkipDepth = d;
            } else if (IsNs(uri, local, kTableNs, "covered-table-cell")) {
                Col +=
                    CountOf(TableAttribute(attributeCount, attributes, "number-columns-repeated"));
                SkipDepth = d;
            } else if (IsNs(uri, local, kTableNs, "table-cell")) {
                CellRepeat =
                    CountOf(TableAttribute(attributeCount, attributes, "number-columns-repeated"));
                CellDepth = d;
                ParaDepth = -1;
                Paragraphs = 0;
                HasText = false;
                Mode = mCell;
            } else {
                SkipDepth = d;
            }
            return;
        case mCell:
            if (IsNs(uri, local, kOfficeNs, "annotation") || IsNs(uri, local, kTableNs, "table")) {
                SkipDepth = d;
            } else if (ParaDepth < 0) {
                if (IsNs(uri, local, kTextNs, "p") || IsNs(uri, local, kTextNs, "h")) {
                    // A second paragraph brings a line feed, so the cell has text even when both
                    // paragraphs are empty.
                    if (Paragraphs++ > 0)
                        HasText = true;
                    ParaDepth = d;
                }
            } else if (IsNs(uri, local, kTextNs, "s") || IsNs(uri, local, kTextNs, "tab") ||
                       IsNs(uri, local, kTextNs, "line-break")) {
                // Each of these stands for at least one character, so the cell has text without
                // any character event.
                HasText = true;
                SkipDepth = d;
            } else if (IsNs(uri, local, kTextNs, "note")) {
                SkipDepth = d;
            }
            return;
        case mDone:
            // The count is made; the rest is read only to know the document whole.
            if (IsNs(uri, local, kTableNs, "table-row") && GoOn && *GoOn && !(*GoOn)()) {
                Stopped = true;
                xmlStopParser(Context);
            }
            return;
        }
    }

    void End()
    {
        // The value its start had: a start at depth 3 leaves Depth at 4, and its end brings it
        // back to 3.
        const int d = --Depth;
        TextRun = 0;
        if (Declined || Stopped)
            return;
        if (SkipDepth >= 0) {
            // Only the element that began the skipping ends it; the ends of its descendants lie
            // deeper.
            if (d == SkipDepth)
                SkipDepth = -1;
            return;
        }
        switch (Mode) {
        case mSearch:
            // An element without children may have been written empty, which the stream
            // takes otherwise.
            if (d == Inside && Events == EventsAtSheet)
                Decline();
            return;
        case mSheet:
            if (d == SheetDepth)
                Mode = mDone;
            return;
        case mRow:
            if (d != RowDepth)
                return;
            if (LastCol >= 0) {
                // Declining lets the stream meet the same row and raise its own error with the
                // sheet's name.
                if (NextRow + RowRepeat > TODSContentStream::kMaxRows) {
                    Decline();
                    return;
                }
                // A row with content repeated three times at row 10 covers rows 10 to 12 and makes
                // Rows 13. Rows without content advance NextRow only, so an empty tail does not
                // count.
                Rows = std::max(Rows, NextRow + RowRepeat);
                Cols = std::max(Cols, LastCol + 1);
            }
            NextRow += RowRepeat;
            Mode = mSheet;
            return;
        case mCell:
            if (d == ParaDepth) {
                ParaDepth = -1;
            } else if (d == CellDepth) {
                if (HasText) {
                    if (Col + CellRepeat > TODSContentStream::kMaxCols) {
                        Decline();
                        return;
                    }
                    // A cell with text in column 4, repeated twice, makes 5 the last column; later
                    // cells without text leave it there.
                    LastCol = Col + CellRepeat - 1;
                }
                Col += CellRepeat;
                Mode = mRow;
            }
            return;
        case mDone:
            return;
        }
    }

    void Text(int length)
    {
        ++Events;
        // Summed in every mode and in skipped subtrees as well, since the stream's reader would
        // have to cope with such a run wherever it stands.
        TextRun += length;
        if (TextRun > kMaxQuickTextRun) {
            Decline();
            return;
        }
        if (Mode == mCell && SkipDepth < 0 && ParaDepth >= 0 && length > 0)
            HasText = true;
    }
};

TQuickCount& QuickOf(void* context)
{
    return *static_cast<TQuickCount*>(context);
}

void QuickStart(void* context, const xmlChar* local, const xmlChar*, const xmlChar* uri, int,
                const xmlChar**, int attributeCount, int, const xmlChar** attributes)
{
    QuickOf(context).Start(local, uri, attributeCount, attributes);
}

void QuickEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    QuickOf(context).End();
}

void QuickText(void* context, const xmlChar*, int length)
{
    QuickOf(context).Text(length);
}

void QuickDtd(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    // A DTD can declare entities and default attributes, which this counter does not follow.
    QuickOf(context).Decline();
}

void QuickReference(void* context, const xmlChar*)
{
    QuickOf(context).Decline();
}

xmlEntityPtr QuickEntity(void*, const xmlChar* name)
{
    // Knows only the entities built into XML, such as amp and lt; any other name gets null.
    return xmlGetPredefinedEntity(name);
}

void QuickMessage(void* context, xmlErrorPtr)
{
    // A mere warning is enough: a count is given only for a document the parser had nothing to say
    // about.
    QuickOf(context).Decline();
}

int QuickRead(void* context, char* buffer, int length)
{
    TQuickCount& q = QuickOf(context);
    // An exception must not unwind through the C parser's frames; it becomes a refusal to count,
    // and -1 tells the parser that reading failed.
    try {
        return q.Read(buffer, length);
    } catch (const std::exception&) {
        q.Declined = true;
        return -1;
    }
}

int QuickClose(void*)
{
    // Nothing to close: what is read belongs to the caller and outlives the parse.
    return 0;
}

// The rows of the sheet named as the stream counts them; nullopt when the stream is to
// count them.
std::optional<int> QuickCountRows(const std::function<int(char*, int)>& read,
                                  const QString& sheetName, const std::function<bool()>& goOn)
{
    InstallRefusingXmlLoader();
    TQuickCount q;
    q.Read = read;
    q.Wanted = FoldAscii(sheetName);
    q.GoOn = &goOn;
    xmlSAXHandler sax;
    // Handlers left null drop their events. With no handler that builds nodes, memory does not
    // grow with the document.
    std::memset(&sax, 0, sizeof sax);
    // libxml2 calls the namespace-aware element handlers only when this mark is set.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = QuickStart;
    sax.endElementNs = QuickEnd;
    sax.characters = QuickText;
    sax.ignorableWhitespace = QuickText;
    sax.cdataBlock = QuickText;
    sax.internalSubset = QuickDtd;
    sax.externalSubset = QuickDtd;
    sax.reference = QuickReference;
    sax.getEntity = QuickEntity;
    sax.serror = QuickMessage;
    q.Context = xmlCreateIOParserCtxt(&sax, &q, QuickRead, QuickClose, &q, XML_CHAR_ENCODING_NONE);
    if (!q.Context)
        return std::nullopt;
    xmlCtxtUseOptions(q.Context, kQuickOptions);
    const int rc = xmlParseDocument(q.Context);
    // Read before the context is freed on the next line.
    const bool clean = rc == 0 && q.Context->wellFormed && q.Context->nsWellFormed;
    xmlFreeParserCtxt(q.Context);
    // Comes before the checks for a whole document, which a parse cut short on purpose cannot
    // pass.
    if (q.Stopped && !q.Declined)
        return int(q.Rows);
    if (q.Declined || !clean || q.Depth != 0)
        return std::nullopt;
    // The whole document was read, so a sheet not found is a firm answer, -1, and not a reason to
    // ask the stream.
    return q.Found ? int(q.Rows) : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TODSWorkbook and TODSFile

void TODSWorkbook::ReadContent(const TPackage& package, int rowLimit)
{
    Sheets.Clear();
    TODSContentStream stream(package, NotExpandMergedValue);
    stream.Formats = Formats;
    QString name;
    std::vector<TODSCellValue> cells;
    int row = 0;
    while (stream.NextSheet(name)) {
        TODSSpreadSheet& sheet = Sheets.Add();
        sheet.Name = name;
        TTolvWideStringGrid& grid = sheet.Grid();
        while ((rowLimit < 0 || sheet.RowCount < rowLimit) && stream.NextRow(row, cells)) {
            sheet.RowCount = row + 1;
            // NextRow returns true only with at least one cell, in column order, so back() exists
            // and is the rightmost.
            sheet.ColCount = std::max(sheet.ColCount, cells.back().Col + 1);
            // The limit can be jumped over by a gap: with a limit of 10 and rows 3 and 15, row 15
            // raises RowCount to 16 but its cells are not kept.
            if (rowLimit >= 0 && row >= rowLimit)
                break;
            for (TODSCellValue& cell : cells) {
                // The grid takes the value first, because the next line moves it out of the cell.
                grid.SetCells(cell.Col, row, cell.Value);
                sheet.Cells.push_back(TODSCell{row, cell.Col, std::move(cell.Value)});
            }
        }
        // Past the kept rows only the extent is taken.
        stream.CountRest(sheet.RowCount, sheet.ColCount);
        grid.SetColCount(sheet.ColCount);
        // RowCount tells the sheet's full extent, the grid only the kept part: 500 rows under a
        // limit of 10 give 500 and 10.
        grid.SetRowCount(rowLimit >= 0 ? std::min(sheet.RowCount, rowLimit) : sheet.RowCount);
    }
    if (Sheets.Count() == 0)
        throw Exception(QStringLiteral("No spreadsheets were found"));
}

namespace {

// -1 when no sheet has the name, 0 when it exists without content. Of several sheets whose folded
// names are equal, the first is counted.
int StreamCountRows(TODSContentStream& stream, const QString& sheetName,
                    const std::function<bool()>& goOn)
{
    const QString wanted = FoldAscii(sheetName);
    QString name;
    while (stream.NextSheet(name)) {
        if (FoldAscii(name) != wanted)
            continue;
        int rows = 0;
        int cols = 0;
        stream.CountRest(rows, cols, goOn);
        return rows;
    }
    return -1;
}

} // namespace

int TODSWorkbook::CountRows(const TPackage& package, const QString& sheetName,
                            const std::function<bool()>& goOn)
{
    {
        // The block closes this part before the stream below opens the same part again from its
        // beginning.
        const std::unique_ptr<TPackagePart> part = package.Open(kContentPart);
        const std::optional<int> quick = QuickCountRows(
            [&part](char* buffer, int length) { return int(part->Read(buffer, length)); },
            sheetName, goOn);
        // Tests whether there is an answer, not its value: 0 and -1 are returned as well.
        if (quick)
            return *quick;
    }
    // Spans are not expanded here, matching the quick count, so the result does not depend on
    // which of the two gave it.
    TODSContentStream stream(package, true);
    return StreamCountRows(stream, sheetName, goOn);
}

std::optional<int> TODSWorkbook::CountContentRows(const QByteArray& content,
                                                  const QString& sheetName, bool quick,
                                                  const std::function<bool()>& goOn)
{
    // Unlike CountRows, this does not fall back: a quick count that declines reaches the caller as
    // nullopt.
    if (quick) {
        qsizetype at = 0;
        return QuickCountRows(
            [&content, &at](char* buffer, int length) {
                // At the end of the content n is 0, which the parser takes as the end of input.
                const qsizetype n = std::min<qsizetype>(length, content.size() - at);
                std::memcpy(buffer, content.constData() + at, size_t(n));
                at += n;
                return int(n);
            },
            sheetName, goOn);
    }
    TODSContentStream stream(content, true);
    return StreamCountRows(stream, sheetName, goOn);
}

void TODSFile::LoadFromFolder(const TPackage& package)
{
    FWorkbook.ReadContent(package, FRowLimit);
}

} // namespace sorrel

// ---------------------------------------------------------------------------------------------
// TSorrel3ODS

using namespace sorrel;

namespace {

const QByteArray kOdsOptions = QByteArrayLiteral("ODS_OPTIONS");

} // namespace

TSorrel3ODS::TSorrel3ODS(QObject* owner) : TSorrel3TableReader(owner) {}

TSorrel3ODS::~TSorrel3ODS() = default;

int TSorrel3ODS::MapColumn(const TSorrelMapLine& line)
{
    // The source counts columns from 1 and the cells from 0, so "A" gives 0. Without a source the
    // column is -1, which CellAt answers with no cell.
    return line.HasSource ? ColumnLettersToIndex(line.Source) - 1 : -1;
}

void TSorrel3ODS::CloseSource()
{
    // The stream reads from the package and so goes first.
    FStream.reset();
    FPackage.reset();
    FStreamCells.clear();
}

int TSorrel3ODS::OpenSource()
{
    CheckSourceFile();
    // Kept open after the count, because StartImport reads the same package a second time.
    FPackage = std::make_unique<TPackage>(FileName());
    // The counting pass refuses an oversized sheet before any row is written.
    const int rows = TODSWorkbook::CountRows(*FPackage, FSheetName, [this] { return !Canceled(); });
    // The count stops early on a cancel and may be too small by then, so the run ends before it is
    // used.
    if (Canceled())
        StopRun();
    return rows;
}

void TSorrel3ODS::StartImport()
{
    TSorrel3TableReader::StartImport();
    // Before the first row, so that ReadRow(0) fetches something.
    FStreamRow = -1;
    FStreamCells.clear();
    // Stays true unless the sheet is found below; ReadRow then never touches a stream that is
    // absent or stands on no sheet.
    FStreamEnded = true;
    if (SourceRows() <= 0 || !FPackage)
        return;
    FStream = std::make_unique<TODSContentStream>(*FPackage, FNotExpandMergedValue);
    const TSorrelFormatSettings& formats = Formats().InForce();
    FStream->Formats = formats.Format;
    FStream->TrueText = formats.BooleanTrue.value(0, QStringLiteral("True"));
    FStream->FalseText = formats.BooleanFalse.value(0, QStringLiteral("False"));
    // The stream is left standing on the sheet that matches, ready for its first row; sheets
    // before it are passed over.
    const QString wanted = FoldAscii(FSheetName);
    QString name;
    while (FStream->NextSheet(name)) {
        if (FoldAscii(name) == wanted) {
            FStreamEnded = false;
            return;
        }
    }
}

// Rows must be asked for in ascending order, as the stream cannot go back. If it holds rows 0 and
// 4, a call for row 1 reads on to 4; rows 1 to 3 are then reported without cells, and row 4 is
// served without another read.
bool TSorrel3ODS::ReadRow(int row)
{
    while (!FStreamEnded && FStreamRow < row) {
        // Cancel is honoured between the rows of the stream.
        if (Canceled() && !ConfirmCancel()) {
            StopRun();
            break;
        }
        if (!FStream->NextRow(FStreamRow, FStreamCells)) {
            FStreamEnded = true;
            FStreamCells.clear();
        }
    }
    // False for a row the stream has no cells for, also after a stop or the end of the sheet;
    // CellAt then finds nothing.
    FRowHere = FStreamRow == row;
    return true;
}

// Binary search, which relies on the column order that MergeSpans keeps. The pointer is good only
// until ReadRow fetches the next row.
const sorrel::TODSCellValue* TSorrel3ODS::CellAt(const TSorrelMapLine& line) const
{
    if (!FRowHere || line.Column < 0)
        return nullptr;
    const auto at = std::lower_bound(FStreamCells.begin(), FStreamCells.end(), line.Column,
                                     [](const TODSCellValue& cell, int c) { return cell.Col < c; });
    return at != FStreamCells.end() && at->Col == line.Column ? &*at : nullptr;
}

QString TSorrel3ODS::CellText(const TSorrelMapLine& line, int row)
{
    // The row is the one ReadRow was last called with, so the number is not needed here.
    Q_UNUSED(row);
    const TODSCellValue* cell = CellAt(line);
    return cell ? cell->Value : QString();
}

// Tells a cell that holds an empty string from one that is absent; CellText gives an empty text
// for both.
bool TSorrel3ODS::CellIsEmptyText(const TSorrelMapLine& line, int row)
{
    Q_UNUSED(row);
    const TODSCellValue* cell = CellAt(line);
    return cell && cell->EmptyText;
}

void TSorrel3ODS::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3TableReader::SaveConfiguration(ini);
    SaveSheetChoice(ini, kOdsOptions, FSheetName,
                    {{"NotExpandMergedValue", &FNotExpandMergedValue}});
}

void TSorrel3ODS::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3TableReader::LoadConfiguration(ini);
    LoadSheetChoice(ini, kOdsOptions, FSheetName,
                    {{"NotExpandMergedValue", &FNotExpandMergedValue}});
}

} // namespace harlock
