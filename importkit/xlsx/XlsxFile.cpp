/*
 * Turns the parts of an XLSX package into sheets, rows and cell texts. ReadWorkbook comes first:
 * it follows the relationships to the shared strings, the styles and the sheet list, and looks up
 * the part of each kept sheet. A sheet stream then pulls rows from that part, and CellValue makes
 * text of the stored values by means of the strings, styles, date system and format settings in
 * the workbook. Merges and extents found on the way are written into the sheet object.
 * LoadFromFolder runs the whole path and fills a grid per sheet.
 */
#include "importkit/xlsx/XlsxFile.h"

#include "importkit/base/Sorrel3Utils.h"
#include "importkit/xls/XlsBiff.h"
#include "importkit/xlsx/XlsxDom.h"

#include <QRegularExpression>

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace harlock::sorrel {

namespace {

// Where a package without relationships keeps its parts.
const QString kWorkbookPart = QStringLiteral("xl/workbook.xml");
const QString kSharedStringsPart = QStringLiteral("sharedStrings.xml");
const QString kStylesPart = QStringLiteral("styles.xml");
const QString kPackageRels = QStringLiteral("_rels/.rels");
// The relationship namespaces of the transitional and the strict form.
const char* const kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kStrictRelationshipsNs =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";

// The grid of an XLSX sheet ends at cell XFD1048576; NextRow does not deliver cells beyond it.
constexpr int kLastRow = 1048576;
constexpr int kLastCol = 16384;
constexpr int kFirstCustomFormat = 164;
// Serial 0 of the 1904 date system is 1 January 1904, which is day 1462 when counted from 30
// December 1899.
constexpr double kDays1904 = 1462;
constexpr double kPhantomLeapDay = 60;

enum TValueKind { vkNone, vkDate, vkTime, vkDateTime, vkPercent, vkElapsed };

// The relationships part of a part: "xl/workbook.xml" has "xl/_rels/workbook.xml.rels".
QString RelsPartOf(const QString& part)
{
    // Without a folder lastIndexOf gives -1, so left(0) is empty and mid(0) is the whole name:
    // "a.xml" gives "_rels/a.xml.rels".
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

// The type of a relationship by the last step of its type URI ("worksheet", "styles").
bool TypeIs(const QString& type, const char* last)
{
    // Comparing the last step alone lets the transitional and the strict URI of a type both match,
    // though their beginnings differ.
    const qsizetype slash = type.lastIndexOf(QLatin1Char('/'));
    return QStringView(type).mid(slash + 1) == QLatin1String(last);
}

// The number of a relationship id from its fourth character on ("rId12" gives 12); -1
// when that is no integer.
int RelationNumber(const QString& id)
{
    // Ids are free text, so this number serves only as a second way to match a sheet with its
    // relationship. "R1" has nothing after the third character and gives -1.
    bool ok = false;
    const int n = id.mid(3).toInt(&ok);
    return ok ? n : -1;
}

// The kind of a number format code by Excel's rule: a date or time when it holds date or
// time codes (y, m, d, h, s, AM/PM, A/P) outside quoted texts, escaped characters and
// brackets; a bracket of h, m or s alone ("[h]", "[mm]") is an elapsed time. An "m" next
// to an "h" before it or an "s" after it is minutes. Only the first section counts.
TValueKind DateKind(const QString& code)
{
    // First the date and time letters are collected without the literals, then each run of m is
    // settled by its neighbours. "yyyy-mm-dd hh:mm" gives "yyyymmddhhmm": the first mm stands
    // between y and d and means months, the second follows h and means minutes, so the kind is
    // vkDateTime.
    const QString lower = code.toLower();
    QString letters; // the code letters outside literals, with ':' between time parts
    bool elapsed = false;
    bool ampm = false;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower.at(i);
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const qsizetype close = lower.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote makes the rest of the code literal: i at the size ends the loop.
            i = close < 0 ? lower.size() : close;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = lower.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = lower.mid(i + 1, close < 0 ? -1 : close - i - 1);
            // Other brackets, such as the colour "[Red]", fail this pattern and are skipped whole,
            // so the d in it is not taken for a day.
            static const QRegularExpression units(QStringLiteral("^(h+|m+|s+)$"));
            if (units.match(inside).hasMatch()) {
                elapsed = true;
                letters += inside.at(0);
            }
            i = close < 0 ? lower.size() : close;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The character after any of these three is no code letter, so "\d" and "_d" are no
            // days.
            ++i;
        } else if (lower.mid(i, 5) == QLatin1String("am/pm")) {
            // The whole marker is stepped over, since its m would otherwise count as a month or as
            // minutes.
            ampm = true;
            i += 4;
        } else if (lower.mid(i, 3) == QLatin1String("a/p")) {
            ampm = true;
            i += 2;
        } else if (c == QLatin1Char('y') || c == QLatin1Char('m') || c == QLatin1Char('d') ||
                   c == QLatin1Char('h') || c == QLatin1Char('s')) {
            letters += c;
        } else if (c == QLatin1Char('g') && lower.mid(i, 7) == QLatin1String("general")) {
            i += 6;
        }
    }
    bool date = false, time = ampm || elapsed;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        const QChar c = letters.at(i);
        if (c == QLatin1Char('y') || c == QLatin1Char('d')) {
            date = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        } else if (c == QLatin1Char('m')) {
            // Widens to the whole run of m to see the letters on both sides. Separators were not
            // collected, so in "h:mm" the h is a direct neighbour; "mm:ss" means minutes by the s
            // behind it. The loop then goes on after the run, so it is judged once.
            qsizetype before = i, after = i;
            while (before > 0 && letters.at(before - 1) == QLatin1Char('m'))
                --before;
            while (after + 1 < letters.size() && letters.at(after + 1) == QLatin1Char('m'))
                ++after;
            const bool minutes =
                (before > 0 && letters.at(before - 1) == QLatin1Char('h')) ||
                (after + 1 < letters.size() && letters.at(after + 1) == QLatin1Char('s'));
            (minutes ? time : date) = true;
            i = after;
        }
    }
    // Elapsed wins over the other findings: "[h]:mm:ss" shows a duration such as 30:00:00, which
    // no time of day can express.
    if (elapsed)
        return vkElapsed;
    if (date && time)
        return vkDateTime;
    if (date)
        return vkDate;
    if (time)
        return vkTime;
    // A percent sign counts outside literals only: "0.00%" is vkPercent, "0\%" is vkNone.
    QString plain = lower;
    static const QRegularExpression literals(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]"));
    plain.remove(literals);
    return plain.contains(QLatin1Char('%')) ? vkPercent : vkNone;
}

// A code from the file decides before the built-in ids do. Id 0, the General format, is the
// exception: it gives vkNone whatever code it carries.
TValueKind KindOf(const TXlsxStyle& style)
{
    const int id = style.NumFmtId;
    if (!style.FormatCode.isEmpty() && id != 0)
        return DateKind(style.FormatCode);
    // The built-in formats without a code in the file.
    if (id == 9 || id == 10)
        return vkPercent;
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return vkDate;
    if ((id >= 18 && id <= 21) || id == 45 || id == 47)
        return vkTime;
    if (id == 46)
        return vkElapsed;
    if (id == 22)
        return vkDateTime;
    return vkNone;
}

// The plain form most cells hold: an optional minus, digits, an optional point with
// digits and an optional exponent. Read without a locale; false for anything else.
bool PlainNumber(const QString& text, double& value)
{
    // Bounds the stack buffer below. Longer texts are not lost: StoredNumber tries them again by
    // its second way.
    constexpr qsizetype kLongest = 40;
    const qsizetype n = text.size();
    if (n == 0 || n > kLongest)
        return false;
    char buffer[kLongest];
    const QChar* d = text.constData();
    qsizetype i = 0;
    // Moves i past a run of digits and tells whether there was one, so "1.", ".5" and "1e" are all
    // refused.
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && d[i].unicode() >= u'0' && d[i].unicode() <= u'9')
            ++i;
        return i > from;
    };
    if (d[i] == u'-')
        ++i;
    if (!digits())
        return false;
    if (i < n && d[i] == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (d[i] == u'e' || d[i] == u'E')) {
        ++i;
        if (i < n && (d[i] == u'-' || d[i] == u'+'))
            ++i;
        if (!digits())
            return false;
    }
    // Anything left over, such as a blank or a unit, makes it no plain number. What passes is pure
    // ASCII, so the narrowing below loses nothing.
    if (i != n)
        return false;
    for (qsizetype k = 0; k < n; ++k)
        buffer[k] = char(d[k].unicode());
    // from_chars takes the end as a pointer, so the buffer needs no terminating null. A number too
    // large for a double, such as "1e999", comes back with an error code and is refused.
    const std::from_chars_result r = std::from_chars(buffer, buffer + n, value);
    return r.ec == std::errc() && r.ptr == buffer + n && std::isfinite(value);
}

// A number as stored ("." decimal point, optional exponent).
bool StoredNumber(const QString& text, double& value)
{
    if (PlainNumber(text, value))
        return true;
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

QString WithSeparator(const QString& number, QChar separator)
{
    QString out = number;
    if (separator != QLatin1Char('.'))
        out.replace(QLatin1Char('.'), separator);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void TXlsxStyleList::SetFormatCode(int id, const QString& code)
{
    // Several cell formats can share one number format, so the search goes on after a hit. Styles
    // added later do not get the code, so this has to run after they are all in the list.
    for (TXlsxStyle& style : FItems)
        if (style.NumFmtId == id)
            style.FormatCode = code;
}

// "B2:D4" gives the first cell B2 with column 2 and row 2, and the last column 4 and row 4.
// Setting the same range again returns early and keeps the numbers already parsed.
void TXlsxMerge::SetRange(const QString& range)
{
    if (range == Range)
        return;
    Range = range;
    const qsizetype colon = range.indexOf(QLatin1Char(':'));
    FirstCell = colon < 0 ? QString() : range.left(colon);
    FirstCol = ColumnFromCellRef(FirstCell);
    FirstRow = RowFromCellRef(FirstCell);
    const QString last = colon < 0 ? range : range.mid(colon + 1);
    LastCol = ColumnFromCellRef(last);
    LastRow = RowFromCellRef(last);
}

TXlsxWorkSheet::TXlsxWorkSheet() : FGrid(std::make_unique<TTolvWideStringGrid>()) {}

// Every sheet is a heap object of its own, so the returned reference stays good when more sheets
// are added.
TXlsxWorkSheet& TXlsxWorkSheetList::Add()
{
    return *FItems.emplace_back(std::make_unique<TXlsxWorkSheet>());
}

TXlsxWorkSheet& TXlsxWorkSheetList::FirstSheet()
{
    if (FItems.empty())
        throw Exception(QStringLiteral("Sheets Count must be > 0!"));
    return *FItems.front();
}

// An empty name means the first sheet and raises when the workbook has none; an unknown name gives
// nullptr. When several names fold to the same text, the first sheet wins.
TXlsxWorkSheet* TXlsxWorkSheetList::SheetByName(const QString& name)
{
    if (name.isEmpty())
        return &FirstSheet();
    // Only the letters a to z are folded: "sales" finds "Sales", but "é" and "É" stay different.
    const auto fold = [](const QString& text) {
        QString out = text;
        for (QChar& c : out)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 32);
        return out;
    };
    const QString wanted = fold(name);
    for (const auto& sheet : FItems)
        if (fold(sheet->Name) == wanted)
            return sheet.get();
    return nullptr;
}

// The id is the number ReadWorkbook takes from the relationship id ("rId3" gives 3), not the
// sheetId attribute of the workbook part.
TXlsxWorkSheet* TXlsxWorkSheetList::SheetByID(int id)
{
    for (const auto& sheet : FItems)
        if (sheet->SheetID == id)
            return sheet.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TXlsxWorkbook

QString TXlsxWorkbook::DecodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    // One pass from the left: "_x005F_" is the escaped "_", so what follows it stays text.
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // An escape has seven characters, so its closing "_" lies at i + 6. "_x000D_" becomes a
        // carriage return, while "_x005F_x000D_" becomes the literal text "_x000D_".
        if (text.at(i) == QLatin1Char('_') && i + 6 < n &&
            (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) &&
            text.at(i + 6) == QLatin1Char('_')) {
            bool ok = true;
            for (qsizetype k = i + 2; k < i + 6; ++k)
                ok = ok && isxdigit(text.at(k).unicode()) && text.at(k).unicode() < 128;
            const uint code = ok ? text.mid(i + 2, 4).toUInt(&ok, 16) : 0;
            if (ok) {
                // An escape gives one UTF-16 unit. A character that needs a surrogate pair takes
                // two escapes, whose units join up in the output.
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// Cells name a string by its position, so an si without text has to add an entry too; leaving it
// out would shift the strings behind it.
void TXlsxWorkbook::ReadSharedStrings(TXlsxXmlReader& reader)
{
    while (reader.NextElement()) {
        if (reader.Name() == "si" && reader.Depth() == 1)
            FSharedStrings << DecodeEscapes(reader.ElementText());
    }
}

// cellXfs gives the styles in the order that a cell's s attribute counts from 0, numFmts the codes
// for their format ids. The codes are held back until the end because numFmts stands before
// cellXfs in the part, when there is no style yet to take them.
void TXlsxWorkbook::ReadStyles(TXlsxXmlReader& reader)
{
    std::vector<std::pair<int, QString>> formats;
    while (reader.NextElement()) {
        if (reader.Depth() != 1)
            continue;
        const QByteArray name = reader.Name();
        if (name == "cellXfs") {
            const int depth = reader.Depth();
            while (reader.NextElementWithin(depth)) {
                // Only direct children are cell formats. Nested elements such as alignment would
                // add false entries and shift the indexes that cells use.
                if (reader.Depth() != depth + 1)
                    continue;
                TXlsxStyle& style = Styles.Add();
                const QString id = reader.Attribute("numFmtId");
                if (!id.isNull())
                    style.NumFmtId = id.toInt();
            }
        } else if (name == "numFmts") {
            const int depth = reader.Depth();
            while (reader.NextElementWithin(depth)) {
                const QString id = reader.Attribute("numFmtId");
                const QString code = reader.Attribute("formatCode");
                if (!id.isNull() && !code.isNull())
                    formats.emplace_back(id.toInt(), code);
            }
        }
    }
    for (const auto& [id, code] : formats)
        Styles.SetFormatCode(id, code);
}

namespace {

struct TRelation {
    QString Id;
    QString Type;
    QString Part; // the target resolved in the package; empty for an external one
    bool External = false;
};

// The relationships of a part as written, their targets resolved against the part's folder
// (a rooted "/xl/..." from the package's root).
std::vector<TRelation> ReadRelations(const TPackage& package, const QString& part)
{
    // An empty part name asks for the package's own relationships. Without a relationships part
    // the list stays empty, and PartOfType then gives its fallback.
    std::vector<TRelation> relations;
    const QString rels = part.isEmpty() ? kPackageRels : RelsPartOf(part);
    if (!package.Find(rels))
        return relations;
    TXlsxXmlReader reader(package.Open(rels), package.FileName());
    while (reader.NextElement()) {
        if (reader.Name() != "Relationship")
            continue;
        TRelation r{reader.Attribute("Id"), reader.Attribute("Type"), QString(),
                    reader.Attribute("TargetMode")
                            .compare(QLatin1String("External"), Qt::CaseInsensitive) == 0};
        const QString target = reader.Attribute("Target");
        if (r.Id.isNull() || target.isNull())
            continue;
        // The package's own relationships resolve from its root; a target that leaves the
        // package resolves to nothing, which no part is.
        if (!r.External)
            r.Part =
                TPackage::ResolveTarget(part.isEmpty() ? QStringLiteral("[root]") : part, target);
        relations.push_back(r);
    }
    return relations;
}

// The part of the first internal relationship of a type; fallback when none.
QString PartOfType(const std::vector<TRelation>& relations, const char* type,
                   const QString& fallback)
{
    // External targets and those that resolve to nothing are passed over, so a later match or the
    // fallback takes their place.
    for (const TRelation& r : relations)
        if (!r.External && !r.Part.isEmpty() && TypeIs(r.Type, type))
            return r.Part;
    return fallback;
}

} // namespace

void TXlsxWorkbook::ReadWorkbook(const TPackage& package)
{
    // Starts from nothing, so a workbook object can be loaded again. LoadHiddenSheet has to be set
    // before the call, as it decides below which sheets enter the list.
    Sheets.Clear();
    Styles.Clear();
    FSharedStrings.clear();
    Date1904 = false;
    // The workbook by the package's officeDocument relationship, its parts by the
    // workbook's relationships, as written; the usual names where a package has none.
    const QString workbook =
        PartOfType(ReadRelations(package, QString()), "officeDocument", kWorkbookPart);
    const std::vector<TRelation> relations = ReadRelations(package, workbook);
    const QString folder = workbook.left(workbook.lastIndexOf(QLatin1Char('/')) + 1);
    // The fallback names lie beside the workbook part: "xl/workbook.xml" has the folder "xl/" and
    // so "xl/sharedStrings.xml".
    const QString sharedStrings =
        PartOfType(relations, "sharedStrings", folder + kSharedStringsPart);
    const QString styles = PartOfType(relations, "styles", folder + kStylesPart);
    if (package.Find(sharedStrings)) {
        TXlsxXmlReader reader(package.Open(sharedStrings), package.FileName());
        ReadSharedStrings(reader);
    }
    if (package.Find(styles)) {
        TXlsxXmlReader reader(package.Open(styles), package.FileName());
        ReadStyles(reader);
    }
    // Without a workbook part the sheet list stays empty, and nothing is raised here.
    if (!package.Find(workbook))
        return;
    {
        TXlsxXmlReader reader(package.Open(workbook), package.FileName());
        while (reader.NextElement()) {
            const QByteArray name = reader.Name();
            if (name == "workbookPr") {
                const QString v = reader.Attribute("date1904");
                Date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (name == "sheet") {
                const QString sheetName = reader.Attribute("name");
                if (sheetName.isNull())
                    continue;
                const QString state = reader.Attribute("state");
                // "veryHidden" matches none of these and stays out even with LoadHiddenSheet.
                // Sheets left out take no place in the list, so an index into Sheets can differ
                // from the position in the workbook.
                const bool read = state.isEmpty() || state == QLatin1String("visible") ||
                                  (state == QLatin1String("hidden") && LoadHiddenSheet);
                if (!read)
                    continue;
                // The relationship id by its namespace, whatever prefix the file gives it.
                QString relation = reader.AttributeNs(kRelationshipsNs, "id");
                if (relation.isNull())
                    relation = reader.AttributeNs(kStrictRelationshipsNs, "id");
                if (relation.isNull())
                    relation = reader.Attribute("r:id");
                TXlsxWorkSheet& sheet = Sheets.Add();
                sheet.Name = sheetName;
                sheet.RelationId = relation;
                sheet.SheetID = RelationNumber(relation);
            }
        }
    }
    // Finds the part by the exact relationship id, or failing that by its number among the
    // worksheet relationships, so "RID2" still finds "rId2". A sheet with neither keeps an empty
    // PartName, and opening a stream on it raises.
    for (int i = 0; i < Sheets.Count(); ++i) {
        TXlsxWorkSheet& sheet = Sheets.Items(i);
        const TRelation* found = nullptr;
        for (const TRelation& r : relations)
            if (r.Id == sheet.RelationId) {
                found = &r;
                break;
            }
        if (!found && sheet.SheetID >= 0)
            for (const TRelation& r : relations)
                if (TypeIs(r.Type, "worksheet") && RelationNumber(r.Id) == sheet.SheetID) {
                    found = &r;
                    break;
                }
        if (!found)
            continue;
        if (found->External || found->Part.isEmpty())
            throw EDocumentFileError(
                QStringLiteral("The file %1 is not a safe office document: the sheet \"%2\" points outside the package")
                    .arg(package.FileName(), sheet.Name));
        sheet.PartName = found->Part;
    }
}

// A null result means that the style has no say, because its kind is plain or the value is no
// number. CellValue then goes on with the unformatted value.
QString TXlsxWorkbook::FormatByStyle(const TXlsxStyle& style, const QString& v) const
{
    const TValueKind kind = KindOf(style);
    if (kind == vkNone || v.isNull())
        return QString();
    double n = 0;
    if (!StoredNumber(v, n))
        return QString();
    if (kind == vkElapsed)
        return ElapsedTimeText(n, Formats.TimeSeparator, Formats.DecimalSeparator);
    if (kind == vkPercent) {
        // Rounded to four places first and then shown with two: 0.12346 becomes 0.1235 and, with a
        // point as separator, "12.35%". The decimals in the format code have no influence.
        const double rounded = std::round(n * 10000.0) / 10000.0;
        return WithSeparator(QString::number(rounded * 100.0, 'f', 2), Formats.DecimalSeparator) +
               QLatin1Char('%');
    }
    // Excel's 1900 system counts a 29 February 1900 (serial 60): serials before it are one
    // day behind the calendar's, and that day itself goes as its text, which no date takes.
    if (!Date1904 && std::floor(n) == kPhantomLeapDay)
        return QStringLiteral("1900-02-29");
    // In the 1900 system serial 1 becomes 2, which is 1 January 1900 counted from 30 December
    // 1899, and 59 becomes 60, 28 February; 61 stays and is 1 March. Values below 1 are times of
    // day and must not gain a day. In the 1904 system serial 0 becomes 1462.
    const TDateTime value = Date1904 ? n + kDays1904 : (n >= 1 && n < kPhantomLeapDay ? n + 1 : n);
    const auto date = [&] {
        return FormatDateTimeWithFraction(Formats.ShortDateFormat, 0, false, value, Formats);
    };
    const auto time = [&] {
        return FormatDateTimeWithFraction(Formats.LongTimeFormat, 0, false, value, Formats);
    };
    // A time the formats would cut to whole seconds goes as the serial number.
    const auto exact = [&](const QString& text) {
        // The text is parsed back and the times of day are compared, at 86400000 milliseconds to
        // the day: a difference of half a millisecond or more rejects the text. Whole days are
        // left out, so a text without a date can pass too.
        TDateTime back = 0;
        if (TryTextToDateTime(text, Formats, back) &&
            std::abs((back - std::floor(back)) - (value - std::floor(value))) * 86400000.0 < 0.5)
            return text;
        return FloatToText(value, Formats.DecimalSeparator);
    };
    switch (kind) {
    // A date format gives the day alone, even when the value holds a time of day.
    case vkDate:
        return date();
    case vkTime:
        return exact(time());
    default: {
        // Midnight gives the date alone; a time in the day's last half second is no midnight.
        const double millis = std::round((value - std::floor(value)) * 86400000.0);
        return millis == 0 ? date() : exact(date() + QLatin1Char(' ') + time());
    }
    }
}

namespace {

enum TCellType { ctNumber, ctShared, ctString, ctInline, ctBoolean, ctError, ctOther };

// A cell without t is a number. Types not listed, such as "d" for ISO dates, give ctOther;
// CellValue hands their text on as stored when no number format takes it.
TCellType CellTypeOf(const QString& t)
{
    const auto is = [&t](const char16_t* name) { return QStringView(t) == QStringView(name); };
    if (t.isEmpty())
        return ctNumber;
    switch (t.at(0).unicode()) {
    case u's':
        return t.size() == 1 ? ctShared : is(u"str") ? ctString : ctOther;
    case u'n':
        return t.size() == 1 ? ctNumber : ctOther;
    case u'b':
        return t.size() == 1 ? ctBoolean : ctOther;
    case u'e':
        return t.size() == 1 ? ctError : ctOther;
    case u'i':
        return is(u"inlineStr") ? ctInline : ctOther;
    default:
        return ctOther;
    }
}

} // namespace

// Tries the cell type, then the number format of the style, then the plain value; the first to set
// a result wins. For "45000" with a date style the type sets nothing and the style gives a date;
// without s it goes out as a plain number.
QString TXlsxWorkbook::CellValue(const QString& t, const QString& s, const QString& v, const QString& inlineText) const
{
    const bool hasV = !v.isEmpty();
    const TCellType type = CellTypeOf(t);
    std::optional<QString> result;
    if (type == ctShared && hasV) {
        // A bad index still sets a result, an empty text, which stops the steps below from showing
        // the index as the cell's value: "7" with five shared strings gives "", not "7".
        double index = 0;
        const int i = StoredNumber(v, index) ? int(std::lround(index)) : -1;
        result = (i >= 0 && i < FSharedStrings.size()) ? FSharedStrings.at(i) : QString();
    } else if (type == ctString && hasV) {
        result = v;
    } else if (type == ctInline) {
        if (!inlineText.isEmpty())
            result = DecodeEscapes(inlineText);
    } else if (type == ctBoolean && hasV) {
        result = v.trimmed().toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    }
    if (!result && !s.isEmpty() && hasV && type != ctError && type != ctInline) {
        // Reached only with an s attribute: a cell without one gets no style, not even style 0.
        // Errors are kept out, so a code such as "#N/A" goes out as stored.
        const int index = s.toInt();
        if (index >= 0 && index < Styles.Count()) {
            const QString formatted = FormatByStyle(Styles.Items(index), v);
            if (!formatted.isNull())
                result = formatted;
        }
    }
    if (!result && hasV) {
        double n = 0;
        // Numbers are converted to get the decimal separator of the settings; for other types v
        // goes out unchanged.
        const bool number = type == ctNumber && StoredNumber(v, n);
        result = number ? FloatToText(n, Formats.DecimalSeparator) : v;
    }
    return result.value_or(QString());
}

// Goes through the sheet part with a reader of its own, so the stream's pass over the cells starts
// afresh afterwards. Cells are skipped without being decoded, but the whole part is still parsed,
// which doubles the parsing for a sheet with NeedFillMerge.
void TXlsxWorkbook::ReadMerges(const TPackage& package, TXlsxWorkSheet& sheet) const
{
    sheet.Merges.clear();
    TXlsxXmlReader reader(package.Open(sheet.PartName), package.FileName());
    while (reader.NextElement()) {
        if (reader.Depth() != 1)
            continue;
        if (reader.Name() == "mergeCells") {
            const int depth = reader.Depth();
            while (reader.NextElementWithin(depth))
                if (reader.Name() == "mergeCell") {
                    TXlsxMerge merge;
                    merge.SetRange(reader.Attribute("ref"));
                    sheet.Merges.push_back(merge);
                }
        } else {
            reader.Skip();
        }
    }
}

void TXlsxWorkbook::StreamSheet(const TPackage& package, TXlsxWorkSheet& sheet,
                                const std::function<bool(int, std::vector<TXlsxCellValue>&)>& onRow) const
{
    TXlsxSheetStream stream(*this, package, sheet);
    // One vector serves all rows. NextRow empties it first, so onRow may move cells out of it but
    // must not hold on to it.
    std::vector<TXlsxCellValue> cells;
    int row = 0;
    // When onRow gives false, the extent in sheet covers only the rows read so far, and elements
    // behind the cells are not reached.
    while (stream.NextRow(row, cells))
        if (!onRow(row, cells))
            return;
}

// ---------------------------------------------------------------------------------------------
// TXlsxSheetStream

TXlsxSheetStream::TXlsxSheetStream(const TXlsxWorkbook& book, const TPackage& package, TXlsxWorkSheet& sheet)
    : FBook(book), FSheet(sheet)
{
    if (sheet.PartName.isEmpty())
        throw EDocumentFileError(
            QStringLiteral("The file %1 has no part for the sheet \"%2\"").arg(package.FileName(), sheet.Name));
    sheet.Merges.clear();
    // Merges follow the cells in the part: a first pass reads them.
    if (book.NeedFillMerge)
        book.ReadMerges(package, sheet);
    // Indexes into Merges, sorted by first row so that MergesOf can take them up in one sweep.
    // Without NeedFillMerge the list is still empty here, and merges that NextRow adds later do
    // not enter this index.
    FByFirstRow.resize(sheet.Merges.size());
    for (size_t i = 0; i < FByFirstRow.size(); ++i)
        FByFirstRow[i] = i;
    std::sort(FByFirstRow.begin(), FByFirstRow.end(),
              [&](size_t a, size_t b) { return sheet.Merges[a].FirstRow < sheet.Merges[b].FirstRow; });
    FReader = std::make_unique<TXlsxXmlReader>(package.Open(sheet.PartName), package.FileName());
}

TXlsxSheetStream::~TXlsxSheetStream() = default;

// The merges whose rows cover row, by their order in the part.
const std::vector<size_t>& TXlsxSheetStream::MergesOf(int row)
{
    // Going back to an earlier row restarts the sweep, because merges already dropped may cover
    // that row. While rows ascend, a merge is taken up once and dropped once.
    if (row < FActiveRow) {
        FNextMerge = 0;
        FActive.clear();
    }
    FActiveRow = row;
    // With merges over rows 2-4 and 3-3, row 2 takes up the first, row 3 has both and row 4 drops
    // the second.
    while (FNextMerge < FByFirstRow.size() && FSheet.Merges[FByFirstRow[FNextMerge]].FirstRow <= row)
        FActive.push_back(FByFirstRow[FNextMerge++]);
    std::erase_if(FActive, [&](size_t m) { return FSheet.Merges[m].LastRow < row; });
    // Restores the order of the part, on which the fill in NextRow depends: where merges overlap,
    // the later one wins. The next call changes the returned list, so it must not be kept.
    std::sort(FActive.begin(), FActive.end());
    return FActive;
}

// Has two states: with FDataDepth below 0 it goes through the children of the root, otherwise
// through the rows of the sheetData at that depth. After the last row it reads on to the end of
// the part, so without NeedFillMerge the merges are complete only once false has come back.
bool TXlsxSheetStream::NextRow(int& rowNumber, std::vector<TXlsxCellValue>& cells)
{
    cells.clear();
    TXlsxXmlReader& reader = *FReader;
    while (!FEnded) {
        if (FDataDepth < 0) {
            if (!reader.NextElement()) {
                FEnded = true;
                break;
            }
            if (reader.Depth() != 1)
                continue;
            const QByteArray name = reader.Name();
            if (name == "dimension") {
                // "A1:D40" gives "D40" and so 40 rows; a single "A1" has no colon and is taken
                // whole. A ref without a usable row gives -1.
                const int rows = RowFromCellRef(reader.Attribute("ref").section(QLatin1Char(':'), -1));
                FSheet.DimensionRows = rows > 0 ? rows : -1;
            } else if (name == "mergeCells" && !FBook.NeedFillMerge) {
                // With NeedFillMerge the constructor has read the merges already, and reading them
                // here too would list them twice.
                const int depth = reader.Depth();
                while (reader.NextElementWithin(depth))
                    if (reader.Name() == "mergeCell") {
                        TXlsxMerge merge;
                        merge.SetRange(reader.Attribute("ref"));
                        FSheet.Merges.push_back(merge);
                    }
            } else if (name == "sheetData" && !reader.IsEmptyElement()) {
                // An empty sheetData does not come here: it has no rows, and no end node would
                // close this state.
                FDataDepth = reader.Depth();
            } else {
                reader.Skip();
            }
            continue;
        }
        if (!reader.NextElementWithin(FDataDepth)) {
            // The rows are used up: back to the children of the root for what follows them.
            FDataDepth = -1;
            continue;
        }
        if (!reader.NameIs("row") || reader.Depth() != FDataDepth + 1) {
            reader.Skip();
            continue;
        }
        // A row without r follows the previous one.
        const int given = reader.Attribute("r").toInt();
        // After row 5 a row without r is row 6.
        const int row = given > 0 ? given : FPreviousRow + 1;
        int previousCol = 0;
        const int rowDepth = reader.Depth();
        while (reader.NextElementWithin(rowDepth)) {
            if (!reader.NameIs("c") || reader.Depth() != rowDepth + 1) {
                reader.Skip();
                continue;
            }
            QString ref, t, s;
            reader.Attributes("r", ref, "t", t, "s", s);
            int col = ColumnFromCellRef(ref);
            int cellRow = RowFromCellRef(ref);
            // A cell without a usable r follows the previous cell.
            if (col <= 0 || cellRow <= 0) {
                // After C3 a cell without a usable reference is D3.
                col = previousCol + 1;
                cellRow = row;
            }
            if (col <= kLastCol && cellRow <= kLastRow) {
                // Counted before the filter below, so the extent also covers cells that Wanted
                // refuses.
                FSheet.ColCount = std::max(FSheet.ColCount, col);
                FSheet.RowCount = std::max(FSheet.RowCount, cellRow);
            }
            // Asked before the value is read, so a refused cell costs no decoding. The first cell
            // of a merge is delivered like the others, so a caller can receive a cell that Wanted
            // refused.
            if (Wanted && !Wanted(cellRow, col)) {
                // The first cell of a merged area stays: its value fills the others.
                bool first = false;
                for (size_t m : MergesOf(cellRow))
                    first = first || (FSheet.Merges[m].FirstRow == cellRow && FSheet.Merges[m].FirstCol == col);
                if (!first) {
                    reader.Skip();
                    // Kept up for refused cells as well; otherwise a following cell without a
                    // reference would land in the wrong column.
                    previousCol = col;
                    continue;
                }
            }
            QString v;
            QString inlineText;
            const int cellDepth = reader.Depth();
            // Only the stored value and the inline text are taken; a formula (f) is passed over.
            while (reader.NextElementWithin(cellDepth)) {
                if (reader.Depth() != cellDepth + 1)
                    reader.Skip();
                else if (reader.NameIs("v"))
                    v = reader.ElementText();
                else if (reader.NameIs("is"))
                    inlineText = reader.ElementText();
                else
                    reader.Skip();
            }
            previousCol = col;
            // Tested after the children are read, so the reader has passed the cell's content and
            // the row goes on with the next cell.
            if (col > kLastCol || cellRow > kLastRow)
                continue;
            TXlsxCellValue cell{cellRow, col, FBook.CellValue(t, s, v, inlineText)};
            // The first cell hands its value to the merge before the others ask for it, which
            // relies on the part listing cells from the top left. With A1:B2 merged and "x" in A1,
            // the cells B1, A2 and B2 get "x" when filling is on.
            for (size_t m : MergesOf(cellRow)) {
                TXlsxMerge& merge = FSheet.Merges[m];
                if (merge.FirstRow == cellRow && merge.FirstCol == col)
                    merge.Value = cell.Value;
            }
            if (FBook.NeedFillMerge) {
                for (size_t m : MergesOf(cellRow)) {
                    const TXlsxMerge& merge = FSheet.Merges[m];
                    // MergesOf has settled the rows, so only the columns are compared. The fill
                    // changes cells present in the part and creates none for gaps.
                    if (merge.FirstCol <= col && col <= merge.LastCol && !(merge.FirstRow == cellRow && merge.FirstCol == col))
                        cell.Value = merge.Value;
                }
            }
            cells.push_back(std::move(cell));
        }
        FPreviousRow = row;
        // This is the number of the row element; a cell whose reference names another row keeps
        // that one in its Row. A row without cells is delivered too, with an empty list.
        rowNumber = row;
        return true;
    }
    return false;
}

int TXlsxWorkbook::LastRow(const TPackage& package, TXlsxWorkSheet& sheet, const std::function<bool()>& goOn) const
{
    if (sheet.PartName.isEmpty())
        return 0;
    {
        TXlsxXmlReader reader(package.Open(sheet.PartName), package.FileName());
        while (reader.NextElement()) {
            if (reader.Depth() != 1)
                continue;
            if (reader.Name() == "dimension") {
                const int rows = RowFromCellRef(reader.Attribute("ref").section(QLatin1Char(':'), -1));
                // The dimension is taken as written, which spares reading the cells; it is not
                // checked against them.
                if (rows > 0)
                    return rows;
                break;
            }
            if (reader.Name() == "sheetData")
                break;
            reader.Skip();
        }
    }
    // No dimension: a counting pass.
    int last = 0;
    // A workbook without strings and styles will do, since only cell positions count here. The
    // pass still clears the merges of sheet and updates its extent.
    TXlsxWorkbook plain;
    plain.Date1904 = Date1904;
    plain.StreamSheet(package, sheet, [&](int, std::vector<TXlsxCellValue>& cells) {
        for (const TXlsxCellValue& cell : cells)
            last = std::max(last, cell.Row);
        // A false from goOn breaks off the count, and the result is then the last row met so far.
        return !goOn || goOn();
    });
    return last;
}

// ---------------------------------------------------------------------------------------------
// TXlsxFile

TXlsxFile::TXlsxFile()
{
    FWorkbook.Formats = FormatSettings();
}

TXlsxFile::~TXlsxFile() = default;

void TXlsxFile::LoadFromFolder(const TPackage& package)
{
    FWorkbook.ReadWorkbook(package);
    for (int i = 0; i < FWorkbook.Sheets.Count(); ++i) {
        TXlsxWorkSheet& sheet = FWorkbook.Sheets.Items(i);
        // StreamSheet would raise for a sheet without a part and end the whole load; here its grid
        // is left as it is.
        if (sheet.PartName.isEmpty())
            continue;
        TTolvWideStringGrid& grid = sheet.Grid();
        FWorkbook.StreamSheet(package, sheet, [&](int, std::vector<TXlsxCellValue>& cells) {
            // Cells count from 1 and the grid from 0, so B3 goes to column 1, row 2. A limit of 0
            // or less means no limit.
            for (const TXlsxCellValue& cell : cells)
                if ((FGridCols <= 0 || cell.Col <= FGridCols) && (FGridRows <= 0 || cell.Row <= FGridRows))
                    grid.SetCells(cell.Col - 1, cell.Row - 1, cell.Value);
            return true;
        });
        const int cols = FGridCols > 0 ? std::min(sheet.ColCount, FGridCols) : sheet.ColCount;
        const int rows = FGridRows > 0 ? std::min(sheet.RowCount, FGridRows) : sheet.RowCount;
        // An empty sheet still gets one column and one row. With 30 columns found and a limit of
        // 10, the grid gets 10.
        grid.SetColCount(std::max(1, cols));
        grid.SetRowCount(std::max(1, rows));
    }
}

} // namespace harlock::sorrel
