/*
 * Writes an exported table as an xlsx package: style table, shared strings, one worksheet and the
 * fixed parts around them. THalvane4Xlsx turns headers, captions, cells and footers into text plus
 * a cell format number, and TXlsxFileMaker puts them into part files in a temporary folder.
 * BeginExport must number the styles before the first cell is written, and EndExport joins the
 * pieces and packs them. The sheet is kept as head, rows and tail because its range and column
 * widths are known only at the end. The style table is rebuilt from scratch several times, so
 * numbers already written into cells must come out the same each time.
 */
#include "exportkit/Halvane4Xlsx.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4XLSFile.h"
#include "exportkit/Halvane4XLSFormat.h"
#include "exportkit/Halvane4ZipMcpt.h"
#include "foundation/util/ZipFile.h"
#include "foundation/charsets/Charsets.h"
#include "platform/db/DBTypes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRect>

#include <charconv>
#include <cmath>

namespace harlock {

using halvanezip::TQXMLWriter;

namespace {

const QString kXlsxSection = QStringLiteral("XLSX");
constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Number format ids below 164 are reserved for the built-in formats of the spreadsheet format, so
// the export's own formats start here.
constexpr int kFirstCustomNumFmt = 164;
// Must equal the count of TFixedXf values and of the items BuildStyles adds before the column
// styles; DataCellXf uses it as an offset into the style list.
constexpr int kFixedXfCount = 5;
constexpr TColor kWhite = 0xFFFFFF;
constexpr int kIndexedBlack = 64;
constexpr int kMeasurePadding = 5;
constexpr int kPreviewMargin = 5;
// Columns whose letters are kept for the run.
constexpr int kLetterColumns = 256;

// The values are written into the cells as format numbers, so their order must be the order in
// which BuildStyles adds the five fixed styles.
enum TFixedXf : int { xfDefault, xfHeader, xfFooter, xfCaption, xfData };

// Cells of these types are stored as shared strings. ectUnknown belongs here because
// GetCellValueText turns its bytes into Base64 text.
bool isTextType(THalvaneColType t)
{
    return t == ectString || t == ectBoolean || t == ectUnknown;
}

// The types whose column format AddColumnStyle converts from the export's separators to the
// standard number notation.
bool isNumberType(THalvaneColType t)
{
    return t == ectInteger || t == ectBigint || t == ectFloat || t == ectCurrency || t == ectNumeric;
}

QString boolText(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

// The colour counts only while the background is in use, so styles that differ just in an unused
// colour share one fill.
QString fillKey(const TXlsxCellStyle& s)
{
    return s.UseBackground ? QLatin1String("S") + ColorToHexRGB(s.BackgroundColor) : QStringLiteral("none");
}

// A style without a border gives "none", the key BuildStyles seeds as border 0, whatever style and
// colour it still holds.
QString borderKeyOf(const TXlsxCellStyle& s)
{
    return s.UseBorder ? BorderKey(s.Border) : QStringLiteral("none");
}

// Every attribute of a style, for custom styles that repeat an existing one.
QString styleKey(const TXlsxCellStyle& s)
{
    // Compares contents and leaves out the assigned ids: a style copied from the table and then
    // edited in an event still carries the ids of its source.
    return FontKey(s.Font) + QLatin1Char('#') + fillKey(s) + QLatin1Char('#') + borderKeyOf(s) + QLatin1Char('#') +
           s.NumericFormat + QLatin1Char('#') + QString::number(int(s.Alignment)) + QLatin1Char('|') +
           QString::number(int(s.VerticalAligment)) + QLatin1Char('|') + boolText(s.WrapText);
}

// The position of key in keys ignoring case, or -1.
int keyIndex(const QStringList& keys, const QString& key)
{
    // Linear search that returns the first match. Ignoring case lets two font names that differ
    // only in case share one table entry.
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (keys[i].compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Gives the number behind a date, decimal or plain variant; a value that does not convert counts
// as 0 and raises no error.
double valueAsDouble(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<TSQLTimeStamp>())
        return value.value<TSQLTimeStamp>().ToDouble();
    if (value.userType() == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>().ToString().toDouble(); // rounded once, from the digits
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? v : 0;
}

// The shortest text that reads back as the same double (17 significant digits at most).
QString GeneralNumber(double v)
{
    return ShortestNumberText(v);
}

// The dimension as BeginSheet writes it first, and the room kept after it for the
// longest range ("A1:XFD1048576").
const char* const kDimensionFirst = "ref=\"A1\"";
// "A1:XFD1048576" has 13 characters and the "A1" already written has 2, which leaves 11 to
// reserve.
constexpr int kDimensionRoom = 11;

// Integers a double holds exactly.
constexpr qlonglong kExactDoubleInteger = qlonglong(1) << 53;

// A cell text as shared-string content: entities, no control characters but tab, line
// feed and carriage return, and the carriage return as a reference, since XML readers
// turn a literal CR LF into LF.
QString SharedStringText(const QString& text)
{
    QString escaped = EscapeXMLText(text, true);
    // Done after the escaping, because the ampersand of the reference would otherwise be escaped
    // itself and show up as text in the cell.
    if (escaped.contains(QLatin1Char('\r')))
        escaped.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    return escaped;
}

// An empty string counts as null here too. GetCellValueText relies on this to give empty text
// values the Null string.
bool isNullData(const QVariant& data)
{
    return !data.isValid() || data.isNull() || (data.typeId() == QMetaType::QString && data.toString().isEmpty());
}

// One shared instance supplies the defaults for resets, for missing template keys and for
// measuring digits.
const TMSFont& defaultFont()
{
    static const TMSFont font;
    return font;
}

} // namespace

// ---------------------------------------------------------------- styles

QFont TMSFont::ToQFont() const
{
    QFont f(Name);
    // Qt accepts only point sizes above zero, so 0 or a negative size becomes 1.
    f.setPointSize(Size > 0 ? Size : 1);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    return f;
}

void TMSFont::SaveToIni(TQIniFile& ini, const QString& section) const
{
    ini.WriteFontKeys(section, Name, Size, Color, Bold, Italic, Underline);
}

// A missing key takes the default font's value, or false for the three flags, and not the value
// the font had before the call.
void TMSFont::LoadFromIni(TQIniFile& ini, const QString& section)
{
    const TMSFont& d = defaultFont();
    Name = ini.ReadWideString(section, QStringLiteral("FontName"), d.Name);
    Size = ini.ReadInt(section, QStringLiteral("FontSize"), d.Size);
    Color = ini.ReadInt(section, QStringLiteral("FontColor"), d.Color);
    Bold = ini.ReadBool(section, QStringLiteral("FontBold"), false);
    Italic = ini.ReadBool(section, QStringLiteral("FontItalic"), false);
    Underline = ini.ReadBool(section, QStringLiteral("FontUnderline"), false);
}

// Returns the style to its defaults but keeps the column it belongs to. The ids become -1, meaning
// not numbered yet, until BuildStyles assigns them.
void TXlsxCellStyle::SetDefault()
{
    const QString column = ColumnName;
    Font = defaultFont();
    BackgroundColor = kWhite;
    UseBackground = false;
    Alignment = TMSEnums::caLeft;
    VerticalAligment = TMSEnums::cvaBottom;
    WrapText = false;
    UseBorder = false;
    Border.SetDefault();
    NumericFormat.clear();
    XfIndex = NumFmtId = FontId = FillId = BorderId = -1;
    ColumnName = column;
}

// Enums are stored as their ordinals, so reordering an enum changes the meaning of saved
// templates. The ids from BuildStyles are left out, since they hold only for the table of one run.
void TXlsxCellStyle::SaveToIni(TQIniFile& ini, const QString& section) const
{
    Font.SaveToIni(ini, section);
    ini.WriteBool(section, QStringLiteral("UseBackground"), UseBackground);
    ini.WriteInt(section, QStringLiteral("BackgroundColor"), BackgroundColor);
    ini.WriteInt(section, QStringLiteral("HorAlignment"), int(Alignment));
    ini.WriteInt(section, QStringLiteral("VertAlignment"), int(VerticalAligment));
    ini.WriteBool(section, QStringLiteral("UseBorder"), UseBorder);
    ini.WriteInt(section, QStringLiteral("BorderStyle"), int(Border.Style));
    ini.WriteInt(section, QStringLiteral("BorderColor"), Border.Color);
    ini.WriteWideString(section, QStringLiteral("NumericFormat"), NumericFormat);
}

void TXlsxCellStyle::LoadFromIni(TQIniFile& ini, const QString& section)
{
    Font.LoadFromIni(ini, section);
    UseBackground = ini.ReadBool(section, QStringLiteral("UseBackground"), false);
    BackgroundColor = ini.ReadInt(section, QStringLiteral("BackgroundColor"), 0);
    const int h = ini.ReadInt(section, QStringLiteral("HorAlignment"), 0);
    // A template may hold any integer, so an ordinal outside the enum falls back to a fixed value
    // before the cast. The vertical alignment and the border style below are checked the same way.
    Alignment = h >= TMSEnums::caLeft && h <= TMSEnums::caJustify ? TMSCellAlignment(h) : TMSEnums::caLeft;
    const int v = ini.ReadInt(section, QStringLiteral("VertAlignment"), 0);
    VerticalAligment =
        v >= TMSEnums::cvaTop && v <= TMSEnums::cvaBottom ? TMSCellVerticalAligment(v) : TMSEnums::cvaBottom;
    UseBorder = ini.ReadBool(section, QStringLiteral("UseBorder"), false);
    const int b = ini.ReadInt(section, QStringLiteral("BorderStyle"), 0);
    Border.Style = b >= TMSEnums::xbsThin && b <= TMSEnums::xbsMediumDashDotDot ? TXlsxBorderStyle(b)
                                                                                 : TMSEnums::xbsThin;
    Border.Color = ini.ReadInt(section, QStringLiteral("BorderColor"), 0);
    NumericFormat = ini.ReadWideString(section, QStringLiteral("NumericFormat"), QString());
}

// The match is case-sensitive and the first item wins. With row strips a column has one item per
// strip, so this finds the one of the first strip. A column without its own style gives -1.
int TXlsxStyleList::FindXfByColumnName(const QString& name) const
{
    for (const TXlsxStyleItem& item : FItems)
        if (item.Options.ColumnName == name)
            return item.Options.XfIndex;
    return -1;
}

// Items that came out equal share a number, and the first of them is returned. The pointer leads
// into the list, so it must not be kept across BuildStyles, which clears and refills that list.
const TXlsxStyleItem* TXlsxStyleList::FindItemByXf(int xfIndex) const
{
    for (const TXlsxStyleItem& item : FItems)
        if (item.Options.XfIndex == xfIndex)
            return &item;
    return nullptr;
}

int TXlsxStyleList::FindSameStyle(const TXlsxCellStyle& style) const
{
    // Built once, as it stays the same for the whole search. The test below also passes over
    // styles still at -1, which have no number to hand out.
    const QString key = styleKey(style);
    // Cell format 0 is never given to a cell.
    for (const TXlsxStyleItem& item : FItems)
        if (item.Options.XfIndex > 0 && styleKey(item.Options) == key)
            return item.Options.XfIndex;
    return -1;
}

void THalvane4XlsxOptions::Assign(const THalvane4XlsxOptions& source)
{
    AssignOfficeStyles(*this, source);
}

// Identifies an entry of the font table: fonts with equal keys are written once. The charset is
// masked to one byte just as WriteStyles writes it, and each flag that is set adds a suffix, so a
// bold italic font ends in "|b|i".
QString FontKey(const TMSFont& font)
{
    QString key = font.Name + QLatin1Char('|') + QString::number(font.Size) + QLatin1Char('|') +
                  QString::number(font.Charset & 0xFF) + QLatin1Char('|') + ColorToHexRGB(font.Color);
    if (font.Bold)
        key += QLatin1String("|b");
    if (font.Italic)
        key += QLatin1String("|i");
    if (font.Underline)
        key += QLatin1String("|u");
    return key;
}

QString BorderKey(const TXlsxBorder& border)
{
    return QString::number(int(border.Style)) + QLatin1Char('|') + ColorToHexRGB(border.Color);
}

// Built from the ids and not from the contents, so the font, fill, border and number format ids
// must have been assigned first. BuildStyles therefore makes these keys in a second pass.
QString XfKey(const TXlsxCellStyle& style, bool withIndex)
{
    QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                      .arg(style.NumFmtId)
                      .arg(style.FontId)
                      .arg(style.FillId)
                      .arg(style.BorderId)
                      .arg(int(style.Alignment))
                      .arg(int(style.VerticalAligment))
                      .arg(boolText(style.WrapText));
    if (withIndex)
        key += QLatin1Char('=') + QString::number(style.XfIndex);
    return key;
}

// With the index the key reads like "0.00=164"; BuildStyles compares the part before the "=" to
// find a format again.
QString NumFmtKey(const TXlsxCellStyle& style, bool withIndex)
{
    return withIndex ? style.NumericFormat + QLatin1Char('=') + QString::number(style.NumFmtId) : style.NumericFormat;
}

// Base 26 without a zero digit, hence the minus one in both steps. For 28, 27 % 26 is 1 and gives
// "B", then 27 / 26 leaves 1, which gives "A": the result is "AB". Zero or less gives an empty
// text.
QString ColumnLetters(int number)
{
    constexpr int kLetters = 26;
    QString s;
    while (number > 0) {
        const int r = (number - 1) % kLetters;
        s.prepend(QChar(u'A' + r));
        number = (number - 1) / kLetters;
    }
    return s;
}

void ResetXlsxStyle(TXlsxCellStyle* style, bool reset)
{
    if (style && reset)
        style->SetDefault();
}

// Draws sample text in the style's font, colours and alignment inside the box. Without a style
// nothing is drawn, and the painter gets its former state back.
void DrawXlsxStylePreview(QPainter& painter, const QRect& box, const TXlsxCellStyle* style)
{
    if (!style)
        return;
    const QRect all(0, 0, box.width(), box.height());
    const TColor fill = style->UseBackground ? style->BackgroundColor : kWhite;
    // A TColor keeps red in its lowest byte, so 0x0000FF is pure red; reading it as RGB would swap
    // red and blue.
    auto toColor = [](TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    painter.save();
    // From here on the coordinates are relative to the box, which is why the rectangle above
    // starts at 0, 0.
    painter.translate(box.topLeft());
    painter.fillRect(all, toColor(fill));
    painter.setFont(style->Font.ToQFont());
    painter.setPen(toColor(style->Font.Color));
    const QString text = QStringLiteral("Aa Zz");
    const QFontMetrics fm = painter.fontMetrics();
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    int x = kPreviewMargin;
    switch (style->Alignment) {
    case TMSEnums::caRight:
        x = all.width() - w - kPreviewMargin;
        break;
    case TMSEnums::caCenter:
        x = (all.width() - w) / 2;
        break;
    case TMSEnums::caJustify:
        x = 0;
        break;
    default:
        break;
    }
    // Bottom is the starting assumption; top and middle replace it below.
    int y = all.height() - h - kPreviewMargin;
    if (style->VerticalAligment == TMSEnums::cvaTop)
        y = kPreviewMargin;
    else if (style->VerticalAligment == TMSEnums::cvaMiddle)
        y = (all.height() - h) / 2;
    // drawText takes the baseline, while y is the top of the text, so the ascent is added.
    painter.drawText(x, y + fm.ascent(), text);
    painter.restore();
}

// ---------------------------------------------------------------- file maker

TXlsxFileMaker::TXlsxFileMaker(const QString& targetFileName, THalvaneFormats* formats,
                               const THalvane4XlsxOptions* options)
    : TPackageFolderMaker(targetFileName, {"/xl", "/xl/_rels", "/xl/theme", "/xl/worksheets",
                                           "/docProps", "/_rels"}),
      FFormats(formats), FOptions(options)
{
    // Working files inside the package folder. They are not parts of the package, so EndSheet
    // deletes them before the folder is packed.
    FSharedStringsFileName = FTempDir + QStringLiteral("/xl/sharedStrings.tmp");
    FSheetHeadName = FTempDir + QStringLiteral("/xl/worksheets/sheet1.head");
    FSheetRowsName = FTempDir + QStringLiteral("/xl/worksheets/sheet1.rows");
    FSheetTailName = FTempDir + QStringLiteral("/xl/worksheets/sheet1.tail");
}

// A run that ended early may still have part files open; they are closed before the base class is
// destroyed.
TXlsxFileMaker::~TXlsxFileMaker()
{
    CloseStreams();
}

// Each writer holds a plain pointer to its stream, so the writers go before the streams. Calling
// this twice does no harm, as the pointers are then already empty.
void TXlsxFileMaker::CloseStreams()
{
    FSheetWriter.reset();
    FSheetStream.reset();
    FSheetRows.reset();
    FSharedStringsWriter.reset();
    FSharedStringsStream.reset();
}

// An empty name is ignored and the name set before stays.
void TXlsxFileMaker::SetSheetName(const QString& name)
{
    if (!name.isEmpty())
        FSheetName = name;
}

// Writes the parts that do not depend on the rows. It also numbers the styles, because BeginExport
// looks up the columns' formats right after this call.
void TXlsxFileMaker::WriteStaticParts(const THalvaneColumns& columns)
{
    // Escaped once for both places that name the sheet, app.xml and workbook.xml, so the two
    // agree.
    const QString sheetName = EscapeXMLText(FSheetName, true);
    WritePackageRelationships("xl/workbook.xml");
    WritePart(QStringLiteral("/docProps/app.xml"), [&](TQXMLWriter& w) {
        w.OpenElementWithAttributes("Properties", {"xmlns", "xmlns:vt"},
                                    {msxml::kExtendedProperties, msxml::kVariantTypes});
        w.WriteTextElement("Application", "Microsoft Excel");
        w.WriteTextElement("DocSecurity", "0");
        w.WriteTextElement("ScaleCrop", "false");
        w.OpenElement("HeadingPairs");
        w.OpenElementWithAttributes("vt:vector", {"size", "baseType"}, {"2", "variant"});
        w.OpenElement("vt:variant");
        w.WriteTextElement("vt:lpstr", "Worksheets");
        w.CloseElement(true);
        w.OpenElement("vt:variant");
        w.WriteTextElement("vt:i4", "1");
        w.CloseElement(true);
        w.CloseElement(true);
        w.CloseElement(true);
        w.OpenElement("TitlesOfParts");
        w.OpenElementWithAttributes("vt:vector", {"size", "baseType"}, {"1", "lpstr"});
        w.WriteTextElement("vt:lpstr", sheetName);
        w.CloseElement(true);
        w.CloseElement(true);
        w.WriteTextElement("Company", QString());
        w.WriteTextElement("LinksUpToDate", "false");
        w.WriteTextElement("SharedDoc", "false");
        w.WriteTextElement("HyperlinksChanged", "false");
        w.WriteTextElement("AppVersion", "12.0000");
        w.CloseElement(true);
    });
    WritePart(QStringLiteral("/docProps/core.xml"), [](TQXMLWriter& w) {
        w.OpenElementWithAttributes(
            "cp:coreProperties", {"xmlns:cp", "xmlns:dc", "xmlns:dcterms", "xmlns:dcmitype", "xmlns:xsi"},
            {msxml::kCoreProperties, msxml::kDublinCore, msxml::kDcTerms, msxml::kDcmiType, msxml::kSchemaInstance});
        w.WriteTextElement("dc:creator", "User");
        w.WriteTextElement("cp:lastModifiedBy", "User");
        // The two times are constants, so the document properties do not tell when the export ran.
        w.WriteElement("dcterms:created", {"xsi:type"}, {"dcterms:W3CDTF"}, "2006-10-02T04:59:59Z");
        w.WriteElement("dcterms:modified", {"xsi:type"}, {"dcterms:W3CDTF"}, "2006-10-02T05:00:35Z");
        w.CloseElement(true);
    });
    WritePart(QStringLiteral("/xl/_rels/workbook.xml.rels"), [](TQXMLWriter& w) {
        const QString rel = QString::fromLatin1(msxml::kRelationships);
        w.OpenElementWithAttributes("Relationships", {"xmlns"}, {msxml::kPackageRelationships});
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"}, {"rId3", rel + "/styles", "styles.xml"});
        // The id rId1 is what the sheet element in workbook.xml refers to; changing one without
        // the other leaves the workbook without its sheet.
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"},
                            {"rId1", rel + "/worksheet", "worksheets/sheet1.xml"});
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"},
                            {"rId4", rel + "/sharedStrings", "sharedStrings.xml"});
        w.CloseElement(true);
    });
    // Only numbers the styles. The styles part itself is written in EndSheet, since events may add
    // custom styles while rows are written.
    BuildStyles(columns);
    WritePart(QStringLiteral("/xl/workbook.xml"), [&](TQXMLWriter& w) {
        w.OpenElementWithAttributes("workbook", {"xmlns", "xmlns:r"}, {kMain, msxml::kRelationships});
        w.WriteEmptyElement("fileVersion", {"lastEdited", "lowestEdited", "rupBuild"}, {"4", "4", "4017"});
        w.WriteEmptyElement("workbookPr", {"defaultThemeVersion"}, {"123820"});
        w.OpenElement("bookViews");
        w.WriteEmptyElement("workbookView", {"xWindow", "yWindow", "windowWidth", "windowHeight"},
                            {"120", "105", "14175", "7365"});
        w.CloseElement(true);
        w.OpenElement("sheets");
        w.WriteEmptyElement("sheet", {"name", "sheetId", "r:id"}, {sheetName, "1", "rId1"});
        w.CloseElement(true);
        w.WriteEmptyElement("calcPr", {"calcId"}, {"122211"});
        w.WriteEmptyElement("webPublishing", {"codePage"}, {"1251"});
        w.CloseElement(true);
    });
    // Readers learn each part's type from this list. The two defaults go by extension, so a part
    // with a type of its own needs an Override whose name matches the file's path in the package.
    WritePart(QStringLiteral("/[Content_Types].xml"), [](TQXMLWriter& w) {
        const QString sml = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
        w.OpenElementWithAttributes("Types", {"xmlns"}, {msxml::kContentTypes});
        auto over = [&](const QString& part, const QString& type) {
            w.WriteEmptyElement("Override", {"PartName", "ContentType"}, {part, type});
        };
        over("/xl/styles.xml", sml + "styles+xml");
        w.WriteEmptyElement("Default", {"Extension", "ContentType"}, {"rels", msxml::kCtRelationships});
        w.WriteEmptyElement("Default", {"Extension", "ContentType"}, {"xml", msxml::kCtXml});
        over("/xl/workbook.xml", sml + "sheet.main+xml");
        over("/docProps/app.xml", msxml::kCtExtendedProperties);
        over("/xl/worksheets/sheet1.xml", sml + "worksheet+xml");
        over("/xl/sharedStrings.xml", sml + "sharedStrings+xml");
        over("/docProps/core.xml", msxml::kCtCoreProperties);
        w.CloseElement(true);
    });
}

// Adds one item for a column: the look of the base style with the number format of the column,
// which replaces the base's own. The base must not come from StyleItems itself, as the item is
// added before the base is copied.
void TXlsxFileMaker::AddColumnStyle(const THalvaneColumn& column, const TXlsxCellStyle& base)
{
    TXlsxCellStyle& s = StyleItems.Add().Options;
    s = base;
    if (isNumberType(column.ColType))
        s.NumericFormat = ToStandardNumber(column.Format, FFormats->DecimalSeparator(), FFormats->ThousandSeparator());
    else if (column.ColType == ectDate || column.ColType == ectTime || column.ColType == ectDateTime)
        // The export's minutes ("nn") in the spreadsheet's codes.
        s.NumericFormat = XlsNumberFormatText(FFormats->ResolvedDatePattern(column.Format));
    else
        s.NumericFormat = column.Format;
    // The key by which FindXfByColumnName finds this item.
    s.ColumnName = column.Name;
}

// Rebuilds the whole style table: the five fixed styles, then the column styles, then the custom
// ones. Ids are given in order of first appearance, so a custom style added at the end never
// changes an earlier number. Cells already written depend on that, and so does the column lookup
// kept since BeginExport.
void TXlsxFileMaker::BuildStyles(const THalvaneColumns& columns)
{
    StyleItems.Clear();
    TXlsxCellStyle zero;
    zero.SetDefault();
    // Item 0 is the workbook's default format and must come first; the next four follow TFixedXf.
    StyleItems.Add().Options = zero;
    StyleItems.Add().Options = FOptions->HeaderStyle;
    StyleItems.Add().Options = FOptions->FooterStyle;
    StyleItems.Add().Options = FOptions->CaptionRowStyle;
    StyleItems.Add().Options = FOptions->DataStyle;
    const TXlsxStyleList& strips = FOptions->StripStylesList;
    const int n = strips.Count();
    if (n == 0 || FOptions->StripStyleType == TMSEnums::ssNone) {
        // Without strips a text column needs no item of its own, because DataCellXf gives its
        // cells the plain data format.
        for (int c = 0; c < columns.Count(); ++c)
            if (!isTextType(columns.Items(c).ColType))
                AddColumnStyle(columns.Items(c), FOptions->DataStyle);
    } else if (FOptions->StripStyleType == TMSEnums::ssColumn) {
        // The strips repeat across the columns: with two strips, columns 0, 1, 2 and 3 take strips
        // 0, 1, 0 and 1. Text columns get an item here too, since their look differs from the data
        // style.
        for (int c = 0; c < columns.Count(); ++c)
            AddColumnStyle(columns.Items(c), strips.Items(c % n).Options);
    } else {
        // One block of columns per strip, in the layout DataCellXf calculates with. With three
        // columns, strip 1 and column 2 stand at 5 + 1 * 3 + 2 = 10. Leaving a column out would
        // shift the items after it.
        for (int s = 0; s < n; ++s)
            for (int c = 0; c < columns.Count(); ++c)
                AddColumnStyle(columns.Items(c), strips.Items(s).Options);
    }
    for (int i = 0; i < CustomStyles.Count(); ++i)
        StyleItems.Add().Options = CustomStyles.Items(i).Options;
    // The copied styles may still carry numbers from an earlier build, so all ids are cleared
    // before numbering.
    for (int i = 0; i < StyleItems.Count(); ++i) {
        TXlsxCellStyle& s = StyleItems.Items(i).Options;
        s.XfIndex = s.NumFmtId = s.FontId = s.FillId = s.BorderId = -1;
    }

    QStringList fonts, fills, borders, numFmts, xfs;
    // Fills 0 and 1 are the required "none" and "gray125"; every style without a
    // background takes fill 0.
    StyleItems.FillCount = 2;
    StyleItems.BorderCount = 1;
    // Seeds border 0, so a style without a border finds this key and never adds an entry.
    borders << QStringLiteral("none");
    for (int i = 0; i < StyleItems.Count(); ++i) {
        TXlsxCellStyle& s = StyleItems.Items(i).Options;
        // Equal fonts share one id, and the id is the font's position in the list. Borders work
        // the same way below.
        const QString fk = FontKey(s.Font);
        int p = keyIndex(fonts, fk);
        if (p < 0) {
            p = int(fonts.size());
            fonts << fk;
        }
        s.FontId = p;
        if (!s.UseBackground) {
            s.FillId = 0;
        } else {
            const QString key = fillKey(s);
            p = keyIndex(fills, key);
            if (p < 0) {
                p = int(fills.size());
                fills << key;
            }
            // The list holds only the solid fills, so its first entry becomes fill 2, after the
            // two required ones.
            s.FillId = p + 2;
        }
        const QString bk = borderKeyOf(s);
        p = keyIndex(borders, bk);
        if (p < 0) {
            p = int(borders.size());
            borders << bk;
        }
        s.BorderId = p;
        // No format means id 0, the built-in General format, which needs no entry in the table.
        if (s.NumericFormat.isEmpty()) {
            s.NumFmtId = 0;
        } else {
            p = -1;
            for (qsizetype k = 0; k < numFmts.size(); ++k)
                if (numFmts[k].section(QLatin1Char('='), 0, 0) == s.NumericFormat) {
                    p = int(k);
                    break;
                }
            // The first distinct format gets 164, the second 165. The id must be set before
            // NumFmtKey is called, because the key stored in the list contains it.
            s.NumFmtId = p >= 0 ? kFirstCustomNumFmt + p : kFirstCustomNumFmt + int(numFmts.size());
            if (p < 0)
                numFmts << NumFmtKey(s, true);
        }
    }
    StyleItems.FontCount = int(fonts.size());
    StyleItems.FillCount = 2 + int(fills.size());
    StyleItems.BorderCount = int(borders.size());
    StyleItems.NumFmtCount = int(numFmts.size());
    // A second pass, since the key of a cell format is made of the ids assigned in the first.
    for (int i = 0; i < StyleItems.Count(); ++i) {
        TXlsxCellStyle& s = StyleItems.Items(i).Options;
        // The fixed styles keep their own positions even when two of them are equal, because the
        // rows refer to them by the TFixedXf values.
        if (i < kFixedXfCount) {
            s.XfIndex = i;
            xfs << XfKey(s, false);
            continue;
        }
        // Any other style that equals an earlier one, fixed ones included, reuses its number.
        // Otherwise it takes the next free position, which is 5 for the first new one.
        const int p = keyIndex(xfs, XfKey(s, false));
        if (p >= 0) {
            s.XfIndex = p;
        } else {
            s.XfIndex = int(xfs.size());
            xfs << XfKey(s, false);
        }
    }
    StyleItems.XfCount = int(xfs.size());
    // The custom styles carry the numbers of this table.
    const int firstCustom = StyleItems.Count() - CustomStyles.Count();
    for (int i = 0; i < CustomStyles.Count(); ++i)
        CustomStyles.Items(i).Options.XfIndex = StyleItems.Items(firstCustom + i).Options.XfIndex;
}

// Numbers the styles a last time, now with all custom ones, and writes the table. Readers take a
// font's, fill's, border's or cell format's id from its position, so each list must come out in id
// order. Ids rise with first appearance, so writing an item only when its id exceeds the last one
// written does this: font ids 0, 1, 0, 2, 1 give entries for 1 and 2 after the constant entry 0.
void TXlsxFileMaker::WriteStyles(const THalvaneColumns& columns)
{
    BuildStyles(columns);
    WritePart(QStringLiteral("/xl/styles.xml"), [&](TQXMLWriter& w) {
        const TXlsxStyleList& items = StyleItems;
        w.OpenElementWithAttributes("styleSheet", {"xmlns"}, {kMain});
        if (items.NumFmtCount > 0) {
            w.OpenElementWithAttributes("numFmts", {"count"}, {QString::number(items.NumFmtCount)});
            // Starts just below the first custom id, which also passes over the items with id 0.
            int last = kFirstCustomNumFmt - 1;
            for (int i = 0; i < items.Count(); ++i) {
                const TXlsxCellStyle& s = items.Items(i).Options;
                if (s.NumFmtId > last) {
                    last = s.NumFmtId;
                    w.WriteEmptyElement("numFmt", {"numFmtId", "formatCode"},
                                        {QString::number(s.NumFmtId), EscapeXMLText(s.NumericFormat, true)});
                }
            }
            w.CloseElement(true);
        }
        w.OpenElementWithAttributes("fonts", {"count"}, {QString::number(items.FontCount)});
        // Font 0 is written from constants, and the loop starts with last at 0 so that it is not
        // written again.
        w.OpenElement("font");
        w.WriteEmptyElement("sz", {"val"}, {"11"});
        w.WriteEmptyElement("color", {"theme"}, {"1"});
        w.WriteEmptyElement("name", {"val"}, {"Calibri"});
        w.WriteEmptyElement("family", {"val"}, {"2"});
        w.WriteEmptyElement("charset", {"val"}, {"1"});
        w.WriteEmptyElement("scheme", {"val"}, {"minor"});
        w.CloseElement(true);
        int last = 0;
        for (int i = 1; i < items.Count(); ++i) {
            const TXlsxCellStyle& s = items.Items(i).Options;
            if (s.FontId <= last)
                continue;
            last = s.FontId;
            w.OpenElement("font");
            if (s.Font.Bold)
                w.WriteEmptyElement("b", {}, {});
            if (s.Font.Italic)
                w.WriteEmptyElement("i", {}, {});
            if (s.Font.Underline)
                w.WriteEmptyElement("u", {}, {});
            w.WriteEmptyElement("sz", {"val"}, {QString::number(s.Font.Size)});
            w.WriteEmptyElement("color", {"rgb"}, {ColorToHexRGB(s.Font.Color)});
            w.WriteEmptyElement("name", {"val"}, {EscapeXMLText(s.Font.Name, true)});
            w.WriteEmptyElement("charset", {"val"}, {QString::number(s.Font.Charset & 0xFF)});
            w.WriteEmptyElement("family", {"val"}, {"2"});
            w.CloseElement(true);
        }
        w.CloseElement(true);
        w.OpenElementWithAttributes("fills", {"count"}, {QString::number(items.FillCount)});
        // Readers expect these two fills at positions 0 and 1 whatever the file uses; the export's
        // own fills follow from 2.
        for (const char* pattern : {"none", "gray125"}) {
            w.OpenElement("fill");
            w.WriteEmptyElement("patternFill", {"patternType"}, {pattern});
            w.CloseElement(true);
        }
        last = 1;
        for (int i = 1; i < items.Count(); ++i) {
            const TXlsxCellStyle& s = items.Items(i).Options;
            if (s.FillId <= last)
                continue;
            last = s.FillId;
            w.OpenElement("fill");
            w.OpenElementWithAttributes("patternFill", {"patternType"}, {"solid"});
            // A solid pattern is painted in its foreground colour, so the cell's background goes
            // here.
            w.WriteEmptyElement("fgColor", {"rgb"}, {ColorToHexRGB(s.BackgroundColor)});
            w.CloseElement(true);
            w.CloseElement(true);
        }
        w.CloseElement(true);
        w.OpenElementWithAttributes("borders", {"count"}, {QString::number(items.BorderCount)});
        // Border 0 has empty sides and serves the styles without a border.
        w.OpenElement("border");
        for (const char* side : {"left", "right", "top", "bottom", "diagonal"})
            w.WriteEmptyElement(side, {}, {});
        w.CloseElement(true);
        last = 0;
        for (int i = 1; i < items.Count(); ++i) {
            const TXlsxCellStyle& s = items.Items(i).Options;
            if (s.BorderId <= last)
                continue;
            last = s.BorderId;
            w.OpenElement("border");
            // A style holds a single line type and colour, which all four sides take.
            for (const char* side : {"left", "right", "top", "bottom"}) {
                w.OpenElementWithAttributes(side, {"style"}, {XlsxBorderStyleName(s.Border.Style)});
                // Colour 0 goes out as a palette index, every other colour as its own value.
                if (s.Border.Color == 0)
                    w.WriteEmptyElement("color", {"indexed"}, {QString::number(kIndexedBlack)});
                else
                    w.WriteEmptyElement("color", {"rgb"}, {ColorToHexRGB(s.Border.Color)});
                w.CloseElement(true);
            }
            w.WriteEmptyElement("diagonal", {}, {});
            w.CloseElement(true);
        }
        w.CloseElement(true);
        // The one base format. Each cell format below names it with xfId 0, and so does the Normal
        // style.
        w.OpenElementWithAttributes("cellStyleXfs", {"count"}, {"1"});
        w.WriteEmptyElement("xf", {"numFmtId", "fontId", "fillId", "borderId"}, {"0", "0", "0", "0"});
        w.CloseElement(true);
        w.OpenElementWithAttributes("cellXfs", {"count"}, {QString::number(items.XfCount)});
        // Cell format 0, for item 0; the loop below therefore begins at item 1.
        w.WriteEmptyElement("xf", {"numFmtId", "fontId", "fillId", "borderId", "xfId"}, {"0", "0", "0", "0", "0"});
        auto writeXf = [&](const TXlsxCellStyle& s) {
            QStringList names{"numFmtId", "fontId", "fillId", "borderId", "xfId"};
            QStringList values{QString::number(s.NumFmtId), QString::number(s.FontId), QString::number(s.FillId),
                               QString::number(s.BorderId), "0"};
            if (s.NumFmtId > 0) {
                names << "applyNumberFormat";
                values << "1";
            }
            names << "applyFont" << "applyFill" << "applyBorder";
            values << "1" << "1" << "1";
            // Left and bottom are treated as the defaults, so an alignment is written only when
            // the style departs from them or wraps its text.
            const bool aligned =
                s.Alignment != TMSEnums::caLeft || s.VerticalAligment != TMSEnums::cvaBottom || s.WrapText;
            if (aligned) {
                names << "applyAlignment";
                values << "1";
            }
            w.OpenElementWithAttributes("xf", names, values);
            if (aligned) {
                QStringList an, av;
                if (s.Alignment != TMSEnums::caLeft) {
                    an << "horizontal";
                    av << CellAlignmentName(s.Alignment);
                }
                if (s.VerticalAligment != TMSEnums::cvaBottom) {
                    an << "vertical";
                    av << VerticalAlignmentName(s.VerticalAligment);
                }
                if (s.WrapText) {
                    an << "wrapText";
                    av << "1";
                }
                w.OpenElementWithAttributes("alignment", an, av);
                w.CloseElement(false);
            }
            w.CloseElement(false);
        };
        // The fixed formats are all written, duplicates included; after them only numbers above 4
        // are new. This keeps the entries equal in number to XfCount and each at its own position.
        last = xfData;
        for (int i = 1; i < items.Count(); ++i) {
            const TXlsxCellStyle& s = items.Items(i).Options;
            if (i < kFixedXfCount) {
                writeXf(s);
            } else if (s.XfIndex > last) {
                last = s.XfIndex;
                writeXf(s);
            }
        }
        w.CloseElement(true);
        w.OpenElementWithAttributes("cellStyles", {"count"}, {"1"});
        w.WriteEmptyElement("cellStyle", {"name", "xfId", "builtinId"}, {"Normal", "0", "0"});
        w.CloseElement(true);
        w.WriteEmptyElement("dxfs", {"count"}, {"0"});
        w.WriteEmptyElement("tableStyles", {"count", "defaultTableStyle", "defaultPivotStyle"},
                            {"0", "TableStyleMedium9", "PivotStyleLight16"});
        w.WriteEmptyElement("colors", {}, {});
        w.CloseElement(true);
    });
}

// Opens the streams for the rows and writes the head of the sheet. Strings and rows go to part
// files of their own, because the string count, the range and the widths that precede them in the
// finished parts are not known yet.
void TXlsxFileMaker::BeginSheet(bool splitForColumns)
{
    FSplitForColumns = splitForColumns;
    FColsXml.clear();
    FSharedStringsStream = TBaseArchiveClass::CreateDeflatedPartFile(FSharedStringsFileName);
    FSharedStringsWriter = std::make_unique<TQXMLWriter>(FSharedStringsStream.get(), TQXMLWriter::Buffered);
    // The head is a plain file, not a deflated one, since EndSheet reads it back and changes bytes
    // in it.
    FSheetStream = TBaseArchiveClass::CreatePartFile(FSheetHeadName);
    FSheetWriter = std::make_unique<TQXMLWriter>(FSheetStream.get(), TQXMLWriter::Buffered);
    TQXMLWriter& w = *FSheetWriter;
    w.WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QStringLiteral("yes"));
    w.OpenElementWithAttributes("worksheet", {"xmlns", "xmlns:r"}, {kMain, msxml::kRelationships});
    // The range is known at the end: room is left for the longest one, which EndSheet
    // writes in place (streaming readers size the sheet by it).
    w.OpenElementWithAttributes("dimension", {"ref"}, {"A1"});
    FDimensionPos = w.Pos() - qint64(qstrlen(kDimensionFirst));
    // The start tag is still open here, so the blanks fall inside it, where XML allows them
    // between an attribute and the end of the tag.
    w.WriteRaw(QString(kDimensionRoom, QLatin1Char(' ')));
    w.CloseElement(true);
    FLastRow = FLastColumn = 0;
    w.OpenElement("sheetViews");
    w.OpenElementWithAttributes("sheetView", {"rightToLeft", "tabSelected", "workbookViewId"},
                                {RightToLeft ? "1" : "0", "1", "0"});
    w.WriteEmptyElement("selection", {}, {});
    w.CloseElement(true);
    w.CloseElement(true);
    // The column widths have to stand between this element and sheetData, so the position after it
    // is kept as the place where EndSheet inserts them.
    w.WriteEmptyElement("sheetFormatPr", {"defaultRowHeight"}, {"15"});
    // The start tag of sheetFormatPr is complete: the header ends here.
    FSheetHeaderLength = w.Pos();
    FLetters.clear();
    // Saves working out the letters again for each cell; WriteCell computes them for columns
    // beyond these.
    for (int i = 1; i <= kLetterColumns; ++i)
        FLetters.push_back(ColumnLetters(i).toLatin1());
    // The start tag is left open. Its closing bracket comes from the first row or, if there is
    // none, from WriteCols or the closing of the element.
    w.OpenElement("sheetData");
    // The head ends in sheetData's start tag; the rows follow in the deflated part.
    FSheetRows = TBaseArchiveClass::CreateDeflatedPartFile(FSheetRowsName);
    // The writer moves to the rows' stream before the head's stream is destroyed.
    w.SetStream(FSheetRows.get());
    FSheetStream.reset();
}

// Adds one cell to the row buffer. Column 0 starts the row and column columnCount - 1 ends it, so
// the cells of a row must come in order; with a count of 1 a single call does both. The text must
// already be in the form the file needs, with "." as the decimal separator and dates as serial
// numbers.
void TXlsxFileMaker::WriteCell(int colIndex, int rowNumber, int xfIndex, THalvaneColType colType,
                               const QString& text, int columnCount)
{
    // The row is built as the writer would write it, and goes to the sheet in one write
    // when it is complete.
    QByteArray& b = FRow;
    // The largest row and column seen become the sheet's range in WriteDimension.
    FLastRow = std::max(FLastRow, rowNumber);
    FLastColumn = std::max(FLastColumn, colIndex + 1);
    if (colIndex == 0) {
        b.clear();
        CompleteOpenStartTag(*FSheetWriter, b);
        b += "<row r=\"";
        b += QByteArray::number(rowNumber);
        b += "\" spans=\"1:";
        b += QByteArray::number(columnCount);
        b += "\">";
        FRowOpen = true;
    }
    b += "<c r=\"";
    if (colIndex < int(FLetters.size()))
        b += FLetters[size_t(colIndex)];
    else
        b += ColumnLetters(colIndex + 1).toLatin1();
    b += QByteArray::number(rowNumber);
    b += '"';
    // A negative number leaves the attribute out, and the cell then takes format 0.
    if (xfIndex >= 0) {
        b += " s=\"";
        b += QByteArray::number(xfIndex);
        b += '"';
    }
    // The word "null" is stored as a string even in a non-text column, because a numeric cell
    // cannot hold it.
    if (!isTextType(colType) && text != QLatin1String("null")) {
        b += '>';
    } else {
        b += " t=\"s\">";
        if (!text.isEmpty()) {
            // Base64 text has no characters that need escaping, so it skips that step; other text
            // is escaped here, before it is stored.
            const int index = colType == ectUnknown ? AddSharedString(text, colType)
                                                    : AddSharedString(SharedStringText(text), colType);
            b += "<v>";
            b += QByteArray::number(index);
            b += "</v>\r\n</c>";
            if (colIndex == columnCount - 1)
                FlushRow(true);
            return;
        }
    }
    if (text.isEmpty()) {
        b += "<v/>\r\n</c>";
    } else {
        b += "<v>";
        b += text.toUtf8();
        b += "</v>\r\n</c>";
    }
    if (colIndex == columnCount - 1)
        FlushRow(true);
}

// The bracket goes into the row buffer and not through the writer, and the flag is cleared so that
// the writer does not add a second one.
void TXlsxFileMaker::CompleteOpenStartTag(TQXMLWriter& w, QByteArray& b)
{
    // The start tag of sheetData is still open before the first row.
    if (w.Stack().StartTagOpen) {
        b += '>';
        w.Stack().StartTagOpen = false;
    }
}

// Hands the buffered row to the sheet in one piece. With no row open it does nothing, so
// CloseOpenRow can be called at any time.
void TXlsxFileMaker::FlushRow(bool close)
{
    if (!FRowOpen)
        return;
    if (close)
        FRow += "</row>\r\n";
    FSheetWriter->AppendBytes(FRow);
    FSheetWriter->Done();
    FRow.clear();
    FRowOpen = false;
}

int TXlsxFileMaker::AddSharedString(const QString& text, THalvaneColType)
{
    // As the writer writes "si" holding "t" with xml:space, in one write.
    TQXMLWriter& b = *FSharedStringsWriter;
    // The text is expected in escaped form. Each call appends an entry, even for a text stored
    // before, so the table grows with the number of text cells.
    if (text.isEmpty()) {
        b.AppendBytes("<si><t xml:space=\"preserve\"/>\r\n</si>\r\n");
    } else {
        b.AppendBytes("<si><t xml:space=\"preserve\">");
        b.AppendText(text);
        b.AppendBytes("</t>\r\n</si>\r\n");
    }
    FSharedStringsWriter->Done();
    // The zero-based position of the new entry, which the cell stores in place of its text.
    // WriteSharedStrings takes this last index plus one as the count.
    return ++FSharedStringIndex;
}

// Ends a row that was left unfinished, so that footers or the tail do not land inside it. Before
// BeginSheet there is no writer and nothing happens.
void TXlsxFileMaker::CloseOpenRow()
{
    if (!FSheetWriter)
        return;
    FlushRow(true);
    // worksheet and sheetData stay open until EndSheet.
    while (FSheetWriter->Stack().Count() > 2)
        FSheetWriter->CloseElement(true);
}

// Builds the width list in memory for EndSheet to insert. It belongs after the last measured line
// and before EndSheet; without automatic widths the list stays empty.
void TXlsxFileMaker::WriteCols(const THalvaneColumns& columns)
{
    if (!FSplitForColumns || !FSheetWriter)
        return;
    // A sheet without rows still has the start tag of sheetData open.
    if (FSheetWriter->Stack().StartTagOpen) {
        FSheetWriter->WriteRaw(QStringLiteral(">"));
        FSheetWriter->Stack().StartTagOpen = false;
    }
    // The widths go after the head's sheetFormatPr when the sheet is joined.
    FColsXml.clear();
    QBuffer buffer(&FColsXml);
    buffer.open(QIODevice::WriteOnly);
    TQXMLWriter cols(&buffer);
    cols.OpenElement("cols");
    for (int i = 0; i < columns.Count(); ++i) {
        const QString n = QString::number(i + 1);
        // Each entry covers a single column, so min and max are the same one-based number.
        cols.WriteEmptyElement("col", {"min", "max", "width"}, {n, n, QString::number(columns.Items(i).Width)});
    }
    cols.CloseElement(true);
}

namespace {

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EHalvaneError(QStringLiteral("Cannot open file \"%1\"").arg(path));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got when reading fails, so the error state has to be asked for, or a
    // shortened piece would end up in the sheet.
    if (file.error() != QFileDevice::NoError)
        throw EHalvaneError(QStringLiteral("Error reading file \"%1\"").arg(path));
    return bytes;
}

} // namespace

// Completes the sheet and writes the parts that had to wait for the last row. The three pieces are
// finished and closed first, then joined in the order head, widths, rest of the head, rows, tail.
void TXlsxFileMaker::EndSheet(const THalvaneColumns& columns)
{
    WriteStyles(columns);
    WriteSharedStrings();
    TQXMLWriter& w = *FSheetWriter;
    // Must come before the stream changes, or the end of the last row would go to the tail.
    CloseOpenRow();
    // The tail: sheetData's end and the page settings.
    FSheetStream = TBaseArchiveClass::CreatePartFile(FSheetTailName);
    // The writer leaves the rows' stream before that part is finished. Its element stack goes
    // along, so the two elements opened in the head can be closed in the tail.
    w.SetStream(FSheetStream.get());
    TBaseArchiveClass::FinishDeflatedPart(*FSheetRows, false);
    w.CloseElement(true);
    w.WriteEmptyElement("printOptions", {}, {});
    w.WriteEmptyElement("pageMargins", {"left", "right", "top", "bottom", "header", "footer"},
                        {"0.7", "0.7", "0.75", "0.75", "0.3", "0.3"});
    w.WriteEmptyElement("headerFooter", {}, {});
    w.CloseElement(true);
    w.Flush();
    // The pieces are read back below, so their files must be flushed and closed by now. This also
    // destroys the writer that w refers to; w must not be used after it.
    CloseStreams();
    QFile::remove(FSharedStringsFileName);
    // The sheet: the head with its dimension and the widths, the rows, the tail.
    QByteArray head = readWhole(FSheetHeadName);
    // The replacement keeps the head's length, so the insertion point recorded in BeginSheet is
    // still right.
    WriteDimension(head);
    const QByteArray tail = readWhole(FSheetTailName);
    auto sheet = TBaseArchiveClass::CreateDeflatedPartFile(FTempDir + QStringLiteral("/xl/worksheets/sheet1.xml"));
    // The widths go in at this position. If there are none, the two halves of the head simply
    // follow each other again.
    const qsizetype split = qsizetype(std::min<qint64>(FSheetHeaderLength, head.size()));
    for (const QByteArray& piece : {head.left(split), FColsXml, head.mid(split)})
        if (sheet->write(piece) != piece.size())
            throw EHalvaneError(WriteErrorText(sheet.get()));
    TBaseArchiveClass::SpliceDeflatedPart(*sheet, FSheetRowsName);
    if (sheet->write(tail) != tail.size())
        throw EHalvaneError(WriteErrorText(sheet.get()));
    TBaseArchiveClass::FinishDeflatedPart(*sheet);
    for (const QString& name : {FSheetHeadName, FSheetRowsName, FSheetTailName})
        QFile::remove(name);
}

// Overwrites the first range and its reserved blanks with the real range, padded to the same 19
// bytes. With last row 12 and last column 3 the attribute is ref="A1:C12", 12 characters followed
// by 7 blanks.
void TXlsxFileMaker::WriteDimension(QByteArray& head) const
{
    if (FDimensionPos < 0)
        return;
    QString range = QStringLiteral("A1");
    // An empty sheet or a single cell keeps the plain "A1".
    if (FLastRow > 0 && FLastColumn > 0 && (FLastRow > 1 || FLastColumn > 1))
        range += QLatin1Char(':') + ColumnLetters(FLastColumn) + QString::number(FLastRow);
    QByteArray attribute = "ref=\"" + range.toLatin1() + '"';
    const qsizetype room = qsizetype(qstrlen(kDimensionFirst)) + kDimensionRoom;
    // If the text does not fit the reserved room, the head stays as it was written, with "A1".
    if (attribute.size() > room || FDimensionPos + room > head.size())
        return;
    attribute += QByteArray(room - attribute.size(), ' ');
    head.replace(qsizetype(FDimensionPos), room, attribute);
}

// The start tag of the table carries the count, which is known only now. The entries were
// therefore collected in a file of their own and are placed here between a new start tag and the
// end tag.
void TXlsxFileMaker::WriteSharedStrings()
{
    FSharedStringsWriter->Flush();
    TBaseArchiveClass::FinishDeflatedPart(*FSharedStringsStream, false);
    FSharedStringsWriter.reset();
    FSharedStringsStream.reset();
    // The strings written so far between the table's start and end tags.
    auto part = TBaseArchiveClass::CreateDeflatedPartFile(FTempDir + QStringLiteral("/xl/sharedStrings.xml"));
    TQXMLWriter w(part.get(), TQXMLWriter::Buffered);
    w.WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QStringLiteral("yes"));
    // Entries are never merged, so the total and the unique count are the same number.
    const QString count = QString::number(FSharedStringIndex + 1);
    w.OpenElementWithAttributes("sst", {"xmlns", "count", "uniqueCount"}, {kMain, count, count});
    // The entries reach the part past the writer, so the start tag is completed by hand and
    // flushed first; otherwise the entries would come before it.
    w.WriteRaw(QStringLiteral(">"));
    w.Stack().StartTagOpen = false;
    w.Flush();
    TBaseArchiveClass::SpliceDeflatedPart(*part, FSharedStringsFileName);
    w.CloseElement(true);
    w.Flush();
    TBaseArchiveClass::FinishDeflatedPart(*part);
}

// ---------------------------------------------------------------- component

THalvane4Xlsx::THalvane4Xlsx(QObject* owner) : THalvane4FormatText(owner) {}

THalvane4Xlsx::~THalvane4Xlsx() = default;

void THalvane4Xlsx::Execute()
{
    // A run that ended before EndExport leaves no folder behind.
    RunRequiring([this] { return FileName(); }, LoadMessage(sHVM_FileNotPresent),
                 [this] { FFileMaker.reset(); });
}

void THalvane4Xlsx::SaveTemplate(TQIniFile& iniFile)
{
    THalvane4FormatText::SaveTemplate(iniFile);
    iniFile.WriteBool(kXlsxSection, QStringLiteral("AutoTruncateValue"), FAutoTruncateValue);
    iniFile.WriteBool(kXlsxSection, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth());
    iniFile.WriteBool(kXlsxSection, QStringLiteral("RightToLeft"), FRightToLeft);
}

// Missing keys leave the present settings as they are, so an older or partial template changes
// only what it names.
void THalvane4Xlsx::LoadTemplate(TQIniFile& iniFile)
{
    THalvane4FormatText::LoadTemplate(iniFile);
    FAutoTruncateValue = iniFile.ReadBool(kXlsxSection, QStringLiteral("AutoTruncateValue"), FAutoTruncateValue);
    SetAutoCalcColWidth(iniFile.ReadBool(kXlsxSection, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth()));
    FRightToLeft = iniFile.ReadBool(kXlsxSection, QStringLiteral("RightToLeft"), FRightToLeft);
}

namespace {

// The lines have the form name=width and names match in any case: "Price=20" covers a column named
// PRICE. Such a column keeps its given width and is not measured.
bool namedInWidths(const QStringList& widths, const QString& name)
{
    for (const QString& line : widths)
        if (line.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Prepares the run and writes everything up to the header lines. The order matters: the folders
// come first, then the numbering of the styles, then the column lookup, then the sheet whose cells
// use those numbers.
void THalvane4Xlsx::BeginExport()
{
    THalvane4FormatText::BeginExport();
    FRowNumber = 0;
    FStripRowIndex = 0;
    // Measured widths only ever grow, so the columns to be measured start at 0; a width from
    // before would otherwise act as a minimum.
    if (AutoCalcColWidth())
        for (int i = 0; i < Columns().Count(); ++i)
            if (!namedInWidths(ColumnsWidth(), Columns().Items(i).Name))
                Columns().Items(i).Width = 0;
    // Widths are counted in digits of the default font. At least 1, because MeasureColumn divides
    // by it.
    FDigitWidth = std::max(1, DisplayTextWidth(QStringLiteral("0"), defaultFont().ToQFont()));
    FReady = false;
    // The file maker keeps pointers to the formats and options and reads them until EndSheet, so
    // both must stay alive through the run.
    FFileMaker = std::make_unique<TXlsxFileMaker>(FileName(), Formats(), &FXlsxOptions);
    FFileMaker->SetSheetName(XlsSheetTitle(FXlsxOptions.SheetName, 1, {}));
    FFileMaker->RightToLeft = FRightToLeft;
    FFileMaker->CreateFolders();
    // Without its folders the run writes nothing: FReady stays false, and the caption and data row
    // methods return at once.
    if (!FFileMaker->FoldersExist())
        return;
    FFileMaker->WriteStaticParts(Columns());
    // Later builds keep these numbers: custom styles only come after them.
    FColumnXf.clear();
    // One entry per column, in column order. A text column without strips has no style of its own
    // and gets -1, which DataCellXf does not use for it.
    for (int i = 0; i < Columns().Count(); ++i)
        FColumnXf.push_back(FFileMaker->StyleItems.FindXfByColumnName(Columns().Items(i).Name));
    FReady = true;
    FFileMaker->BeginSheet(AutoCalcColWidth());
    WriteHeaderLines();
}

// Moves to the next sheet row, counted from 1. Each row writer calls it before its first cell; at
// the limit it throws with the number unchanged and no part of the row written.
void THalvane4Xlsx::NextRowNumber()
{
    if (FRowNumber >= TXlsxFileMaker::kMaxRows)
        throw EHalvaneError(LoadMessage(sHVM_XlsxTooManyRows));
    ++FRowNumber;
}

// Each line becomes a row with a single cell in the first column. The column count of 1 lets
// WriteCell open and finish the row in one call.
void THalvane4Xlsx::WriteLines(const QStringList& lines, int xfIndex)
{
    for (const QString& line : lines) {
        NextRowNumber();
        FFileMaker->WriteCell(0, FRowNumber, xfIndex, ectString, line, 1);
        if (AutoCalcColWidth())
            MeasureColumn(line, xfIndex, 0);
    }
}

void THalvane4Xlsx::WriteHeaderLines()
{
    WriteLines(Header(), xfHeader);
}

void THalvane4Xlsx::WriteFooterLines()
{
    WriteLines(Footer(), xfFooter);
}

// Captions are text cells whatever the type of their column, and they count towards the column's
// measured width.
void THalvane4Xlsx::WriteCaptionRow()
{
    if (!FFileMaker || !FReady)
        return;
    NextRowNumber();
    const int n = Columns().Count();
    for (int i = 0; i < n; ++i) {
        const QString caption = GetColCaption(i);
        FFileMaker->WriteCell(i, FRowNumber, xfCaption, ectString, caption, n);
        if (AutoCalcColWidth())
            MeasureColumn(caption, xfCaption, i);
    }
}

// Returns the cell's text as the file stores it. cellType may be null; if given, it is changed
// only when the value has to be a text cell although its column is of another type.
QString THalvane4Xlsx::GetCellValueText(const THalvaneCol& cell, THalvaneColType* cellType)
{
    const THalvaneColumn& column = Columns().Items(cell.ColumnIndex >= 0 ? cell.ColumnIndex : 0);
    QString text;
    // NULL is the Null string in every column (the cell's text is already that string).
    const bool null = !cell.Data.isValid() || cell.Data.isNull();
    if (null ||
        ((cell.Value.isEmpty() || cell.Value == QLatin1String("null")) && isNullData(cell.Data))) {
        // With an empty Null string the type stays as it is, and the cell is written empty in the
        // column's own format.
        text = Formats()->NULLString();
        // The Null string is a text cell in every column.
        if (cellType && !text.isEmpty())
            *cellType = ectString;
    } else {
        switch (column.ColType) {
        case ectInteger: {
            bool ok = false;
            const int v = cell.Data.toInt(&ok);
            text = QString::number(ok ? v : 0);
            break;
        }
        case ectBigint: {
            bool ok = false;
            const qlonglong v = cell.Data.toLongLong(&ok);
            text = QString::number(ok ? v : 0);
            // Beyond 2^53 a double skips integers: 9007199254740993 would be read as
            // 9007199254740992. Such values are kept as text, while 2^53 itself is still a number.
            if (ok && cellType && (v > kExactDoubleInteger || v < -kExactDoubleInteger))
                *cellType = ectString;
            break;
        }
        case ectCurrency:
        case ectNumeric:
            if (cell.Data.userType() == qMetaTypeId<TDecimal>()) {
                // A decimal the double does not give back at its scale is written as its digits.
                const TDecimal decimal = cell.Data.value<TDecimal>();
                const QString digits = decimal.ToString();
                const double v = digits.toDouble();
                // Prints the double at the decimal's own scale and compares the digits.
                // 12345678901234567.89 comes back as 12345678901234568.00, so it is written as
                // text to keep its digits.
                if (QString::number(v, 'f', decimal.Scale()) != digits) {
                    text = digits;
                    if (cellType)
                        *cellType = ectString;
                    break;
                }
                text = GeneralNumber(v);
                break;
            }
            [[fallthrough]];
        case ectFloat:
            // The file's numbers always use ".", whatever the run's separator.
            text = GeneralNumber(valueAsDouble(cell.Data));
            break;
        case ectTime: {
            const double v = valueAsDouble(cell.Data);
            // Only the part of the day counts. floor also brings negative values into the range
            // from 0 up to 1: 2.75 and -0.25 both give 0.75.
            text = GeneralNumber(ExcelTimeSerial(v - std::floor(v)));
            break;
        }
        case ectDate:
        case ectDateTime: {
            const TSQLTimeStamp stamp = CellStamp(cell.Data, valueAsDouble(cell.Data));
            double serial = 0;
            if (ExcelDateSerial(stamp.Date, stamp.Time, TSQLTimeStamp::TicksPerDay, serial)) {
                text = GeneralNumber(serial);
            } else {
                // Outside the 1900 date system: the ISO text.
                text = ExcelOutOfRangeText(stamp, column.ColType == ectDate);
                if (cellType)
                    *cellType = ectString;
            }
            break;
        }
        case ectUnknown: {
            // A binary BLOB's own bytes; a text read as one, in the system's code page.
            const QByteArray bytes = cell.Data.typeId() == QMetaType::QByteArray
                                         ? cell.Data.toByteArray()
                                         : WideToCodePage(cell.Value, GetSystemCodePage());
            text = QString::fromLatin1(Base64EncodeString(bytes));
            break;
        }
        default:
            text = cell.Value;
        }
    }
    // Checked last, so the limit also covers the Null string and Base64 text. A longer text is cut
    // only when the option allows it; otherwise the run stops.
    if (text.size() > TXlsxFileMaker::kMaxCellText) {
        if (!FAutoTruncateValue)
            throw EHalvaneError(QStringLiteral("String too large!"));
        text.truncate(TXlsxFileMaker::kMaxCellText);
    }
    return text;
}

// Finds the format number for a data cell: from the row strip, from the column's style or from the
// plain data style, in that order. An event handler may then replace it, and a style not seen
// before is added to the table on the spot.
int THalvane4Xlsx::DataCellXf(int position, const THalvaneColumn& column)
{
    TXlsxStyleList& items = FFileMaker->StyleItems;
    const TXlsxStyleList& strips = FXlsxOptions.StripStylesList;
    int xf = xfData;
    if (items.Count() > kFixedXfCount) {
        if (strips.Count() > 0 && FXlsxOptions.StripStyleType == TMSEnums::ssRow) {
            // The counterpart of the blocks laid out in BuildStyles. With two strips and three
            // columns, data row 3 and position 2 give (3 % 2) * 3 + 2 + 5 = 10. The row must have
            // as many cells as there are columns.
            const int item =
                (FStripRowIndex % strips.Count()) * ExportRow().Count() + position + kFixedXfCount;
            xf = item < items.Count() ? items.Items(item).Options.XfIndex : xfData;
        } else if ((strips.Count() > 0 && FXlsxOptions.StripStyleType == TMSEnums::ssColumn) ||
                   !isTextType(column.ColType)) {
            // Uses the numbers collected in BeginExport and searches by name only for a position
            // outside them.
            xf = position < int(FColumnXf.size()) ? FColumnXf[size_t(position)] : items.FindXfByColumnName(column.Name);
        }
    }
    if (!OnGetDataParams)
        return xf;
    // The handler works on a copy, so its changes do not reach the table or other cells unless it
    // sets UseStyle.
    TXlsxCellStyle style;
    if (const TXlsxStyleItem* item = items.FindItemByXf(xf))
        style = item->Options;
    halvanexlsx::TGetDataParamsEvent event;
    event.Sender = this;
    // Both positions count from 1. The row is the sheet's row, so header and caption lines are
    // included.
    event.Col = position + 1;
    event.Row = FRowNumber;
    event.Style = &style;
    OnGetDataParams(event);
    if (!event.UseStyle)
        return xf;
    style.XfIndex = -1;
    // The table is searched first, then the custom styles. Reuse matters because each new style
    // costs a full rebuild and one more entry in the file.
    xf = items.FindSameStyle(style);
    if (xf < 0)
        xf = FFileMaker->CustomStyles.FindSameStyle(style);
    if (xf >= 0)
        return xf;
    FFileMaker->CustomStyles.Add().Options = style;
    // The number comes from the table as it will be written.
    FFileMaker->BuildStyles(Columns());
    return FFileMaker->CustomStyles.Items(FFileMaker->CustomStyles.Count() - 1).Options.XfIndex;
}

// Writes one row from the current export row. Value and format are worked out separately, so a
// value turned into text still keeps the look of its column.
void THalvane4Xlsx::WriteDataRow()
{
    if (!FFileMaker || !FReady)
        return;
    NextRowNumber();
    const int n = ExportRow().Count();
    for (int i = 0; i < n; ++i) {
        const THalvaneCol& cell = *ExportRow().Items(i);
        const THalvaneColumn& column = Columns().Items(i);
        // A copy, as GetCellValueText may turn it into a text type for this cell alone.
        THalvaneColType type = column.ColType;
        const QString text = GetCellValueText(cell, &type);
        const int xf = DataCellXf(i, column);
        FFileMaker->WriteCell(i, FRowNumber, xf, type, text, n);
        // Measures the cell's display text and not the stored one: a date goes into the file as a
        // serial number, whose length says nothing about what is shown.
        if (AutoCalcColWidth())
            MeasureColumn(cell.Value, xf, i);
    }
    // Counts data rows only, so header and caption lines do not shift the strips.
    ++FStripRowIndex;
}

// Widens a column to fit a text in the font of the given format. Columns with a width of their own
// are left alone, and so is an index without a column, as for header lines of an export with no
// columns.
void THalvane4Xlsx::MeasureColumn(const QString& text, int xfIndex, int colIndex)
{
    if (colIndex < 0 || colIndex >= Columns().Count())
        return;
    THalvaneColumn& column = Columns().Items(colIndex);
    if (namedInWidths(ColumnsWidth(), column.Name))
        return;
    const TXlsxStyleItem* item = FFileMaker->StyleItems.FindItemByXf(xfIndex);
    const QFont font = (item ? item->Options.Font : defaultFont()).ToQFont();
    const int w = DisplayTextWidth(text, font);
    // Rounds up to whole digits: a text of 50 pixels with a digit width of 7 gives (50 + 5 + 6) /
    // 7 = 8.
    const int n = (w + kMeasurePadding + FDigitWidth - 1) / FDigitWidth;
    if (n > column.Width)
        column.Width = n;
}

// Adds the footers, completes the sheet and packs it. A run that never became ready only drops the
// file maker. The base class is told in both cases.
void THalvane4Xlsx::EndExport()
{
    if (FFileMaker && FReady) {
        // Cleared first, so that rows arriving late, or a second call after a failure below, do
        // not write to a sheet being closed.
        FReady = false;
        FFileMaker->CloseOpenRow();
        QString overflow;
        // Only the footer lines are guarded, because the row limit can be reached there after all
        // data is already in the sheet.
        try {
            WriteFooterLines();
        } catch (const EHalvaneError& e) {
            // The package is finished without the lines that do not fit; the run fails.
            FFileMaker->CloseOpenRow();
            overflow = e.Message();
        }
        // Comes after the footers, which are measured as well and can still widen the first
        // column.
        if (AutoCalcColWidth())
            FFileMaker->WriteCols(Columns());
        FFileMaker->EndSheet(Columns());
        FFileMaker->Pack();
        FFileMaker.reset();
        THalvane4FormatText::EndExport();
        // Raised only after the package is packed and the base class has finished, so the file
        // exists although the run reports the error.
        if (!overflow.isEmpty())
            throw EHalvaneError(overflow);
        return;
    }
    FFileMaker.reset();
    THalvane4FormatText::EndExport();
}

THalvaneColumnSettings THalvane4Xlsx::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4FormatText::ColumnSettings();
    AddWidthSettings(s);
    s.AutoCalcColWidth = AutoCalcColWidth();
    return s;
}

} // namespace harlock
