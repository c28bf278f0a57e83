/*
 * Exports rows as a WordprocessingML package: one table in word/document.xml, with fixed parts and
 * pictures beside it in a folder tree that is packed at the end. THalvane4Docx drives the run, and
 * TDocxFileMaker, created in BeginExport and dropped in EndExport, holds the open streams. Header
 * lines, captions, data rows and footer lines all become rows of the same table, so they must
 * arrive in reading order. FReady, set once the document is open, gates the row methods and the
 * closing steps. Blob fields travel as a TDocxPictureRecord in a cell's Data from GetColumnData to
 * WriteCell, which writes a picture or Base64 text.
 */
#include "exportkit/Halvane4Docx.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4ZipMcpt.h"
#include "foundation/util/ZipFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRect>
#include <QtEndian>

namespace harlock {

using halvanezip::TQXMLWriter;

namespace {

constexpr char kWordMain[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kDrawingMain[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr char kDrawingPicture[] = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr char kWordDrawing[] = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr char kMarkupCompatibility[] = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr char kOfficeCore[] = "http://schemas.microsoft.com/office/2004/7/core";
constexpr char kMath[] = "http://schemas.openxmlformats.org/officeDocument/2006/math";
constexpr char kSchemaLibrary[] = "http://schemas.openxmlformats.org/schemaLibrary/2006/main";
constexpr char kVml[] = "urn:schemas-microsoft-com:vml";
constexpr char kOffice[] = "urn:schemas-microsoft-com:office:office";
constexpr char kWord10[] = "urn:schemas-microsoft-com:office:word";
constexpr char kWml[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
constexpr char kRsid[] = "003E55F7";
constexpr char kSectRsid[] = "00584319";
constexpr TColor kWhite = 0xFFFFFF;
// In points. It has to agree with the w:sz of 22 half-points in styles.xml, because
// WriteRunProperties leaves the size out when a font has this value.
constexpr int kDefaultSize = 11;
constexpr int kPreviewMargin = 5;
// Largest width or height in pixels that DocxPictureInfo accepts. A blob beyond it is reported as
// gtNone, and its cell then holds Base64 text instead of a picture.
constexpr int kMaxPictureSide = 65535;
constexpr int kPixelsPerInch = 96;
// The picture kinds a run remembers, one bit each.
constexpr int kPictureKindBits = 16;

// Builds a relationship type by appending the short name to the common base, so rel("image") gives
// the base followed by "/image".
QString rel(const char* type)
{
    return QString::fromLatin1(msxml::kRelationships) + QLatin1Char('/') + QLatin1String(type);
}

// One shared instance, built on first use. It is returned by const reference, so callers copy it
// into their own style.
const TMSFont& defaultFont()
{
    static const TMSFont font;
    return font;
}

// Does no bounds check: the caller must know that at + sizeof(T) bytes exist. The header length
// tests in DocxPictureInfo cover each offset it reads. The value need not be aligned, as
// qFromLittleEndian reads from a plain byte pointer.
template <typename T>
T readLE(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<T>(b.constData() + at);
}

// Rejects zero and negative sides too, which a metafile with a reversed or empty box would give.
bool sizeFits(int w, int h)
{
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide;
}

// Header or footer lines, a single-cell row each, in the table whose grid is written first.
void WriteLineRows(TDocxFileMaker& maker, int& rowNumber, const QStringList& lines,
                   const TDocxCellStyle* style)
{
    // The grid has to precede the first row. It is written here even when there are no lines, so
    // the header call in BeginExport already puts it in place for an export without header lines.
    if (!maker.GridWritten())
        maker.WriteTableGrid(true);
    for (const QString& line : lines) {
        // Counts header, footer and data rows in one sequence; the caption row is not counted.
        ++rowNumber;
        maker.WriteSingleCellRow(line, style);
    }
}

} // namespace

// ---------------------------------------------------------------- pictures

int DocxPictureInfo(const QByteArray& bytes, int& width, int& height)
{
    // Both sizes stay zero on each path that returns gtNone, so a caller can't pick up a
    // half-computed size.
    width = height = 0;
    // QBuffer wants a non-const QByteArray. The copy shares its data with the argument, so this
    // costs no second block of picture bytes.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    int kind = gtNone;
    const auto graphic = LoadGraphicDetectType(&buffer, kind);
    // Bytes that can't be loaded as a graphic are not an error here: the caller gets gtNone and
    // treats them as plain data.
    if (!graphic)
        return gtNone;
    int w = 0, h = 0;
    // Metafiles and PCX take their size from the file header, the other kinds from the decoded
    // image. Each header case checks the length before it reads.
    switch (kind) {
    case gtWMF: {
        // Only a placeable metafile says its size: the box at 6, the units per inch at 14.
        constexpr quint32 kPlaceable = 0x9AC6CDD7u;
        constexpr qsizetype kHeader = 22;
        if (bytes.size() < kHeader || readLE<quint32>(bytes, 0) != kPlaceable)
            return gtNone;
        // The divisor of both size formulas below, so zero has to be turned away first.
        const int inch = readLE<quint16>(bytes, 14);
        if (inch <= 0)
            return gtNone;
        // Right minus left, in metafile units, scaled to pixels. A box from 0 to 2880 at 1440
        // units per inch gives 2880 * 96 / 1440 = 192 pixels. The 16-bit coordinates keep the
        // product well inside an int.
        w = (int(readLE<qint16>(bytes, 10)) - readLE<qint16>(bytes, 6)) * kPixelsPerInch / inch;
        h = (int(readLE<qint16>(bytes, 12)) - readLE<qint16>(bytes, 8)) * kPixelsPerInch / inch;
        break;
    }
    case gtEMF: {
        // The bounds in device units at 8: left, top, right, bottom, inclusive.
        constexpr qsizetype kHeader = 24;
        if (bytes.size() < kHeader)
            return gtNone;
        // Taken in 64 bits because two 32-bit coordinates can lie further apart than an int can
        // hold.
        const qint64 l = readLE<qint32>(bytes, 8), t = readLE<qint32>(bytes, 12);
        const qint64 r = readLE<qint32>(bytes, 16), b = readLE<qint32>(bytes, 20);
        if (r - l + 1 > kMaxPictureSide || b - t + 1 > kMaxPictureSide)
            return gtNone;
        // The bounds are inclusive, hence the added one: left 0 and right 99 make 100 pixels.
        w = int(r - l + 1);
        h = int(b - t + 1);
        break;
    }
    case gtPCX: {
        constexpr qsizetype kHeader = 12;
        if (bytes.size() < kHeader)
            return gtNone;
        // The PCX window is stored as first and last pixel, both inclusive, so 0 and 639 give a
        // width of 640.
        w = int(readLE<quint16>(bytes, 8)) - readLE<quint16>(bytes, 4) + 1;
        h = int(readLE<quint16>(bytes, 10)) - readLE<quint16>(bytes, 6) + 1;
        break;
    }
    default:
        w = graphic->Image.width();
        h = graphic->Image.height();
    }
    // Shared last gate for the kinds above. The out parameters are set only after it has passed.
    if (!sizeFits(w, h))
        return gtNone;
    width = w;
    height = h;
    return kind;
}

// ---------------------------------------------------------------- styles

void TDocxCellStyle::SetDefault()
{
    Font = defaultFont();
    UseBackground = false;
    BackgroundColor = kWhite;
    UseHighlight = false;
    HighlightColor = TMSEnums::hcNone;
    Alignment = TMSEnums::caLeft;
}

// StrikeOut is written here under its own key, next to what Font.SaveToIni stores in the same
// section. LoadFromIni reads it back the same way, so the key names of the two methods must stay
// in step.
void TDocxCellStyle::SaveToIni(TQIniFile& ini, const QString& section) const
{
    Font.SaveToIni(ini, section);
    ini.WriteBool(section, QStringLiteral("FontStrikeOut"), Font.StrikeOut);
    ini.WriteBool(section, QStringLiteral("UseBackground"), UseBackground);
    ini.WriteInt(section, QStringLiteral("BackgroundColor"), BackgroundColor);
    ini.WriteInt(section, QStringLiteral("HorAlignment"), int(Alignment));
    ini.WriteBool(section, QStringLiteral("UseHighlight"), UseHighlight);
    ini.WriteInt(section, QStringLiteral("HighlightColor"), int(HighlightColor));
}

// Enum values are range-checked before the cast, so a number outside the enum falls back to caLeft
// or hcNone. A missing highlight key keeps the value the style already has, while the other keys
// read here fall back to fixed defaults.
void TDocxCellStyle::LoadFromIni(TQIniFile& ini, const QString& section)
{
    Font.LoadFromIni(ini, section);
    Font.StrikeOut = ini.ReadBool(section, QStringLiteral("FontStrikeOut"), false);
    const int h = ini.ReadInt(section, QStringLiteral("HorAlignment"), 0);
    Alignment = h >= TMSEnums::caLeft && h <= TMSEnums::caJustify ? TMSCellAlignment(h) : TMSEnums::caLeft;
    UseBackground = ini.ReadBool(section, QStringLiteral("UseBackground"), false);
    BackgroundColor = ini.ReadInt(section, QStringLiteral("BackgroundColor"), 0);
    UseHighlight = ini.ReadBool(section, QStringLiteral("UseHighlight"), UseHighlight);
    const int c = ini.ReadInt(section, QStringLiteral("HighlightColor"), int(HighlightColor));
    HighlightColor = c >= TMSEnums::hcNone && c <= TMSEnums::hcBlack ? TMSHighlightColor(c) : TMSEnums::hcNone;
}

// Border is copied only when the source uses one. Otherwise the target keeps its own border
// settings, with UseBorder now false.
void THalvane4DocxOptions::Assign(const THalvane4DocxOptions& source)
{
    AssignOfficeStyles(*this, source);
    PageOrientation = source.PageOrientation;
    UseBorder = source.UseBorder;
    if (source.UseBorder)
        Border = source.Border;
}

// Does nothing for a null style or when reset is false, so callers can pass both through without
// testing. UseHighlight and HighlightColor keep their values, unlike in SetDefault.
void ResetDocxStyle(TDocxCellStyle* style, bool reset)
{
    if (!style || !reset)
        return;
    style->Font = defaultFont();
    style->BackgroundColor = kWhite;
    style->UseBackground = false;
    style->Alignment = TMSEnums::caLeft;
}

// Draws a sample text in the style's font, colors and alignment. A null style leaves the painter
// untouched, and the save and restore pair keeps the font, pen and translation from leaking to the
// caller.
void DrawDocxStylePreview(QPainter& painter, const QRect& box, const TDocxCellStyle* style)
{
    if (!style)
        return;
    // TColor keeps red in the lowest byte and blue in the third, so 0x0000FF is red and 0xFF0000
    // is blue. QColor takes the three channels separately.
    auto toColor = [](TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    const QRect all(0, 0, box.width(), box.height());
    painter.save();
    painter.translate(box.topLeft());
    painter.fillRect(all, toColor(style->UseBackground ? style->BackgroundColor : kWhite));
    painter.setFont(style->Font.ToQFont());
    painter.setPen(toColor(style->Font.Color));
    const QString text = QStringLiteral("Aa Zz");
    const QFontMetrics fm = painter.fontMetrics();
    const int w = fm.horizontalAdvance(text);
    // Left and justified text start at the margin. In a box 100 wide with a text 40 wide, right
    // alignment starts at 100 - 40 - 5 = 55 and centering at 30.
    int x = kPreviewMargin;
    if (style->Alignment == TMSEnums::caRight)
        x = all.width() - w - kPreviewMargin;
    else if (style->Alignment == TMSEnums::caCenter)
        x = (all.width() - w) / 2;
    // drawText places the baseline, so passing the ascent puts the top of the font at the top edge
    // of the box.
    painter.drawText(x, fm.ascent(), text);
    painter.restore();
}

// ---------------------------------------------------------------- file maker

TDocxFileMaker::TDocxFileMaker(THalvane4Docx* owner, const QString& targetFileName)
    : TPackageFolderMaker(targetFileName, {"/_rels", "/docProps", "/word", "/word/_rels",
                                           "/word/theme", "/word/media"}),
      FOwner(owner)
{
}

TDocxFileMaker::~TDocxFileMaker()
{
    // Runs before the base class destructor, so no part file is still held open by this object
    // when the base part is torn down.
    CloseStreams();
}

// Each writer was given a raw pointer to its stream, so the writer goes first and the stream after
// it. Writers that were already finished are null by now, and resetting them again has no effect.
void TDocxFileMaker::CloseStreams()
{
    FDocumentWriter.reset();
    FDocumentStream.reset();
    FRelsWriter.reset();
    FRelsStream.reset();
    FContentTypesWriter.reset();
    FContentTypesStream.reset();
}

// Writes the parts whose content doesn't depend on the exported rows. Two files are begun here and
// left open: the document relationships, to which WriteImageFile adds an entry per picture, and
// the content types, whose picture entries are known only after the last row. FinishContentTypes
// closes both.
void TDocxFileMaker::WriteStaticParts()
{
    WritePackageRelationships("word/document.xml");
    WritePart(QStringLiteral("/docProps/app.xml"), [](TQXMLWriter& w) {
        w.OpenElementWithAttributes("Properties", {"xmlns", "xmlns:vt"},
                                    {msxml::kExtendedProperties, msxml::kVariantTypes});
        // Fixed figures, not counted from the exported rows.
        const char* const texts[][2] = {
            {"Template", "Normal.dotm"}, {"TotalTime", "1"},   {"Pages", "1"},
            {"Words", "0"},              {"Characters", "0"},  {"Application", "Microsoft Office Word"},
            {"DocSecurity", "0"},        {"Lines", "1"},       {"Paragraphs", "1"},
            {"ScaleCrop", "false"},      {"Company", ""},      {"LinksUpToDate", "false"},
            {"CharactersWithSpaces", "0"}, {"SharedDoc", "false"}, {"HyperlinksChanged", "false"},
            {"AppVersion", "12.0000"}};
        for (const auto& t : texts)
            w.WriteTextElement(t[0], t[1]);
        w.CloseElement(true);
    });
    WritePart(QStringLiteral("/docProps/core.xml"), [](TQXMLWriter& w) {
        w.OpenElementWithAttributes(
            "cp:coreProperties", {"xmlns:cp", "xmlns:dc", "xmlns:dcterms", "xmlns:dcmitype", "xmlns:xsi"},
            {msxml::kCoreProperties, msxml::kDublinCore, msxml::kDcTerms, msxml::kDcmiType, msxml::kSchemaInstance});
        w.WriteTextElement("dc:title", QString());
        w.WriteTextElement("dc:subject", QString());
        w.WriteTextElement("dc:creator", "User");
        w.WriteTextElement("cp:keywords", QString());
        w.WriteTextElement("dc:description", QString());
        w.WriteTextElement("cp:lastModifiedBy", "User");
        w.WriteTextElement("cp:revision", "1");
        // Both times are constants, so core.xml has the same content in each run.
        w.WriteElement("dcterms:created", {"xsi:type"}, {"dcterms:W3CDTF"}, "2006-10-09T09:46:00Z");
        w.WriteElement("dcterms:modified", {"xsi:type"}, {"dcterms:W3CDTF"}, "2006-10-09T09:47:00Z");
        w.CloseElement(true);
    });
    FRelsStream = TBaseArchiveClass::CreatePartFile(FTempDir + QStringLiteral("/word/_rels/document.xml.rels"));
    FRelsWriter = std::make_unique<TQXMLWriter>(FRelsStream.get(), TQXMLWriter::Buffered);
    {
        TQXMLWriter& w = *FRelsWriter;
        w.WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QStringLiteral("yes"));
        w.OpenElementWithAttributes("Relationships", {"xmlns"}, {msxml::kPackageRelationships});
        // These four entries take rId2 to rId5. WriteCell numbers pictures from rId6 on, so a
        // further fixed entry here means changing the offset there, or two relationships would
        // share an id.
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"}, {"rId3", rel("webSettings"), "webSettings.xml"});
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"}, {"rId2", rel("settings"), "settings.xml"});
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"}, {"rId4", rel("fontTable"), "fontTable.xml"});
        w.WriteEmptyElement("Relationship", {"Id", "Type", "Target"}, {"rId5", rel("styles"), "styles.xml"});
    }
    WritePart(QStringLiteral("/word/fontTable.xml"), [](TQXMLWriter& w) {
        w.OpenElementWithAttributes("w:fonts", {"xmlns:r", "xmlns:w"}, {msxml::kRelationships, kWordMain});
        // One row per font: name, panose, charset, family and pitch, then the six signature values
        // in the order of the w:sig attributes below.
        const char* const fonts[][11] = {
            {"Calibri", "020F0502020204030204", "CC", "swiss", "variable", "A00002EF", "4000207B", "00000000",
             "00000000", "0000009F", "00000000"},
            {"Times New Roman", "02020603050405020304", "CC", "roman", "variable", "20002A87", "80000000",
             "00000008", "00000000", "000001FF", "00000000"},
            {"Cambria", "02040503050406030204", "CC", "roman", "variable", "A00002EF", "4000004B", "00000000",
             "00000000", "0000009F", "00000000"}};
        for (const auto& f : fonts) {
            w.OpenElementWithAttributes("w:font", {"w:name"}, {f[0]});
            w.WriteEmptyElement("w:panose1", {"w:val"}, {f[1]});
            w.WriteEmptyElement("w:charset", {"w:val"}, {f[2]});
            w.WriteEmptyElement("w:family", {"w:val"}, {f[3]});
            w.WriteEmptyElement("w:pitch", {"w:val"}, {f[4]});
            w.WriteEmptyElement("w:sig", {"w:usb0", "w:usb1", "w:usb2", "w:usb3", "w:csb0", "w:csb1"},
                                {f[5], f[6], f[7], f[8], f[9], f[10]});
            w.CloseElement(true);
        }
        w.CloseElement(true);
    });
    WritePart(QStringLiteral("/word/settings.xml"), [](TQXMLWriter& w) {
        w.OpenElementWithAttributes("w:settings", {"xmlns:o", "xmlns:r", "xmlns:m", "xmlns:v", "xmlns:w10", "xmlns:w", "xmlns:sl"},
                                    {kOffice, msxml::kRelationships, kMath, kVml, kWord10, kWordMain, kSchemaLibrary});
        w.WriteEmptyElement("w:defaultTabStop", {"w:val"}, {"708"});
        w.WriteEmptyElement("w:characterSpacingControl", {"w:val"}, {"dontCompress"});
        w.WriteEmptyElement("w:compat", {}, {});
        w.OpenElement("w:rsids");
        w.WriteEmptyElement("w:rsidRoot", {"w:val"}, {"0072099D"});
        w.WriteEmptyElement("w:rsid", {"w:val"}, {"0072099D"});
        w.WriteEmptyElement("w:rsid", {"w:val"}, {"00E86975"});
        w.CloseElement(true);
        w.WriteEmptyElement("w:themeFontLang", {"w:val"}, {"ru-RU"});
        w.WriteEmptyElement("w:clrSchemeMapping",
                            {"w:bg1", "w:t1", "w:bg2", "w:t2", "w:accent1", "w:accent2", "w:accent3", "w:accent4",
                             "w:accent5", "w:accent6", "w:hyperlink", "w:followedHyperlink"},
                            {"light1", "dark1", "light2", "dark2", "accent1", "accent2", "accent3", "accent4",
                             "accent5", "accent6", "hyperlink", "followedHyperlink"});
        w.OpenElement("w:shapeDefaults");
        w.WriteEmptyElement("o:shapedefaults", {"v:ext", "spidmax"}, {"edit", "2050"});
        w.OpenElementWithAttributes("o:shapelayout", {"v:ext"}, {"edit"});
        w.WriteEmptyElement("o:idmap", {"v:ext", "data"}, {"edit", "1"});
        w.CloseElement(true);
        w.CloseElement(true);
        w.CloseElement(true);
    });
    WritePart(QStringLiteral("/word/webSettings.xml"), [](TQXMLWriter& w) {
        w.OpenElementWithAttributes("w:webSettings", {"xmlns:r", "xmlns:w"}, {msxml::kRelationships, kWordMain});
        w.WriteEmptyElement("w:optimizeForBrowser", {}, {});
        w.WriteEmptyElement("w:allowPNG", {}, {});
        w.CloseElement(true);
    });
    // The table style the table names, and the defaults its runs leave out (Calibri 11).
    WritePart(QStringLiteral("/word/styles.xml"), [](TQXMLWriter& w) {
        w.OpenElementWithAttributes("w:styles", {"xmlns:w"}, {kWordMain});
        w.OpenElement("w:docDefaults");
        w.OpenElement("w:rPrDefault");
        w.OpenElement("w:rPr");
        // WriteRunProperties omits the font name when it is Calibri and the size when it is 11,
        // and relies on these defaults to supply them. Changing either here without changing it
        // there would alter the look of cells that use the default font.
        w.WriteEmptyElement("w:rFonts", {"w:ascii", "w:hAnsi", "w:cs"}, {"Calibri", "Calibri", "Calibri"});
        // Half-points: 22 stands for 11 points.
        w.WriteEmptyElement("w:sz", {"w:val"}, {"22"});
        w.WriteEmptyElement("w:szCs", {"w:val"}, {"22"});
        w.WriteEmptyElement("w:lang", {"w:val"}, {"en-US"});
        w.CloseElement(true);
        w.CloseElement(true);
        w.CloseElement(true);
        w.OpenElementWithAttributes("w:style", {"w:type", "w:default", "w:styleId"}, {"paragraph", "1", "Normal"});
        w.WriteEmptyElement("w:name", {"w:val"}, {"Normal"});
        w.CloseElement(true);
        w.OpenElementWithAttributes("w:style", {"w:type", "w:default", "w:styleId"}, {"table", "1", "TableNormal"});
        w.WriteEmptyElement("w:name", {"w:val"}, {"Normal Table"});
        w.OpenElement("w:tblPr");
        // The type dxa means twentieths of a point, so the side margins of 108 below are 5.4
        // points.
        w.WriteEmptyElement("w:tblInd", {"w:w", "w:type"}, {"0", "dxa"});
        w.OpenElement("w:tblCellMar");
        w.WriteEmptyElement("w:top", {"w:w", "w:type"}, {"0", "dxa"});
        w.WriteEmptyElement("w:left", {"w:w", "w:type"}, {"108", "dxa"});
        w.WriteEmptyElement("w:bottom", {"w:w", "w:type"}, {"0", "dxa"});
        w.WriteEmptyElement("w:right", {"w:w", "w:type"}, {"108", "dxa"});
        w.CloseElement(true);
        w.CloseElement(true);
        w.CloseElement(true);
        // BeginDocument names this style by its id, TableGrid, in w:tblStyle.
        w.OpenElementWithAttributes("w:style", {"w:type", "w:styleId"}, {"table", "TableGrid"});
        w.WriteEmptyElement("w:name", {"w:val"}, {"Table Grid"});
        w.WriteEmptyElement("w:basedOn", {"w:val"}, {"TableNormal"});
        w.OpenElement("w:pPr");
        // No space after a paragraph and a line height of 240, which in the auto rule is single
        // spacing, so rows stay compact.
        w.WriteEmptyElement("w:spacing", {"w:after", "w:line", "w:lineRule"}, {"0", "240", "auto"});
        w.CloseElement(true);
        w.CloseElement(true);
        w.CloseElement(true);
    });
    // Only the root element is opened now. The entries follow in FinishContentTypes, once
    // FPictureKinds tells which picture extensions occurred.
    FContentTypesStream = TBaseArchiveClass::CreatePartFile(FTempDir + QStringLiteral("/[Content_Types].xml"));
    FContentTypesWriter = std::make_unique<TQXMLWriter>(FContentTypesStream.get(), TQXMLWriter::Buffered);
    FContentTypesWriter->WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QStringLiteral("yes"));
    FContentTypesWriter->OpenElementWithAttributes("Types", {"xmlns"}, {msxml::kContentTypes});
}

// Opens the document and leaves w:document, w:body and w:tbl on the writer's stack. The rows go
// inside these three, and CloseOpenRow counts on exactly this depth.
void TDocxFileMaker::BeginDocument()
{
    FImageCount = 0;
    FPictureKinds = 0;
    // This part is compressed while it is written, unlike the small ones, so EndDocument has to
    // end it with FinishDeflatedPart before the stream is released.
    FDocumentStream = TBaseArchiveClass::CreateDeflatedPartFile(FTempDir + QStringLiteral("/word/document.xml"));
    FDocumentWriter = std::make_unique<TQXMLWriter>(FDocumentStream.get(), TQXMLWriter::Buffered);
    TQXMLWriter& w = *FDocumentWriter;
    w.WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QStringLiteral("yes"));
    w.OpenElementWithAttributes(
        "w:document", {"xmlns:ve", "xmlns:o", "xmlns:o12", "xmlns:r", "xmlns:m", "xmlns:v", "xmlns:wp", "xmlns:w10", "xmlns:w"},
        {kMarkupCompatibility, kOffice, kOfficeCore, msxml::kRelationships, kMath, kVml, kWordDrawing, kWord10, kWordMain});
    w.OpenElement("w:body");
    w.OpenElement("w:tbl");
    w.OpenElement("w:tblPr");
    w.WriteEmptyElement("w:tblStyle", {"w:val"}, {"TableGrid"});
    w.WriteEmptyElement("w:tblW", {"w:w", "w:type"}, {"0", "auto"});
    w.WriteEmptyElement("w:tblLook", {"w:val"}, {"04A0"});
    w.CloseElement(true);
}

// Belongs after w:tblPr and before the first w:tr, and must be written once. The method doesn't
// test for a second call itself: callers ask GridWritten first.
void TDocxFileMaker::WriteTableGrid(bool write)
{
    if (!write || !FDocumentWriter)
        return;
    TQXMLWriter& w = *FDocumentWriter;
    w.OpenElement("w:tblGrid");
    for (int i = 0; i < GridColumnCount; ++i)
        w.WriteEmptyElement("w:gridCol", {"w:w"}, {QString::number(kColumnWidth)});
    // A table without columns still has a grid element.
    w.CloseElement(true);
    FGridWritten = true;
}

// Leaves w:tr open. Each call needs a matching EndRow, which closes whatever element is innermost,
// so the cells in between must be closed by then.
void TDocxFileMaker::BeginRow()
{
    FDocumentWriter->OpenElementWithAttributes("w:tr", {"w:rsidR", "w:rsidTr"}, {kRsid, kRsid});
}

void TDocxFileMaker::EndRow()
{
    FDocumentWriter->CloseElement(true);
}

void TDocxFileMaker::WriteSingleCellRow(const QString& text, const TDocxCellStyle* style)
{
    BeginRow();
    // The one cell spans the grid, so that readers that walk the grid find every row whole.
    FSpan = std::max(1, GridColumnCount);
    WriteTextCell(text, style, nullptr);
    // Back to 1, since OpenCell reads FSpan for the cells of caption and data rows as well.
    FSpan = 1;
    EndRow();
}

void TDocxFileMaker::WriteCaptionRowCells(const THalvaneColumns& columns, const TDocxBorder* border,
                                          const TDocxCellStyle* style)
{
    BeginRow();
    for (int i = 0; i < columns.Count(); ++i)
        WriteTextCell(columns.Items(i).Caption, style, border);
    EndRow();
}

void TDocxFileMaker::WriteDataRowCells(const THalvaneRow& row, const TDocxBorder* border, const TDocxCellStyle* style)
{
    BeginRow();
    for (int i = 0; i < row.Count(); ++i)
        WriteCell(*row.Items(i), style, border);
    EndRow();
}

// Brings the writer back to table level from wherever it stands. After complete rows there is
// nothing to close; after a run that stopped inside a cell it closes the run, paragraph, cell and
// row, so the footer rows and the end of the table still nest correctly.
void TDocxFileMaker::CloseOpenRow()
{
    if (!FDocumentWriter)
        return;
    // w:document, w:body and w:tbl stay open until EndDocument.
    while (FDocumentWriter->Stack().Count() > 3)
        FDocumentWriter->CloseElement(true);
}

// The type held in Data decides the path: a TDocxPictureRecord from GetColumnData becomes a
// picture, or Base64 text if its kind is gtNone, and other cells go through the owner's CellText.
void TDocxFileMaker::WriteCell(const THalvaneCol& cell, const TDocxCellStyle* style, const TDocxBorder* border)
{
    if (cell.Data.userType() == qMetaTypeId<TDocxPictureRecord>()) {
        const TDocxPictureRecord record = cell.Data.value<TDocxPictureRecord>();
        if (record.Kind == gtNone) {
            // Base64 consists of letters, digits, plus, slash and equals signs, none of which
            // needs escaping in XML, so this path skips EscapeXMLText.
            const QByteArray text = Base64EncodeString(record.Bytes);
            OpenCell(style, border);
            TQXMLWriter& w = *FDocumentWriter;
            w.OpenElementWithAttributes("w:r", {"w:rsidR"}, {kRsid});
            WriteRunProperties(style);
            w.WriteTextElement("w:t", QString::fromLatin1(text));
            CloseCell();
            return;
        }
        // Raised before use, so the first picture is image1 with rId6, the first id after the
        // fixed ones from WriteStaticParts. The same number also serves as the drawing id.
        ++FImageCount;
        const QString relId = QStringLiteral("rId%1").arg(FImageCount + 5);
        const QString name = QStringLiteral("image%1").arg(FImageCount);
        WriteImageFile(name, relId, record.Bytes, record.Kind);
        // The record holds pixels, while DrawingML measures in EMU, hence the factor on both
        // sides.
        WritePictureCell(name, relId, border, style, qint64(record.Width) * kEmuPerPixel,
                         qint64(record.Height) * kEmuPerPixel, FImageCount);
        return;
    }
    WriteTextCell(FOwner->CellText(cell), style, border);
}

// Writes the cell and paragraph properties and leaves w:tc and w:p open for the caller's run.
// CloseCell must follow before the next cell begins, because FCellDepth remembers a single cell.
void TDocxFileMaker::OpenCell(const TDocxCellStyle* style, const TDocxBorder* border)
{
    TQXMLWriter& w = *FDocumentWriter;
    // Taken before w:tc is opened. In a normal row the stack holds document, body, table and row,
    // so the value is 4 and w:tc becomes level 5.
    FCellDepth = w.Stack().Count();
    w.OpenElement("w:tc");
    w.OpenElement("w:tcPr");
    // The width text is rebuilt only when the span differs from the last one used, which spares a
    // number conversion for each cell of a plain row.
    if (FSpan != FWidthSpan) {
        FWidthSpan = FSpan;
        FWidthText = QByteArray::number(kColumnWidth * FSpan);
    }
    // The schema fixes the order inside w:tcPr: width, span, borders, shading. Word may refuse a
    // document whose properties are out of order.
    w.WriteEmptyElement("w:tcW", {"w:w", "w:type"}, {FWidthText, "dxa"});
    if (FSpan > 1)
        w.WriteEmptyElement("w:gridSpan", {"w:val"}, {QString::number(FSpan)});
    WriteCellBorders(border);
    WriteShading(style);
    w.CloseElement(true);
    w.OpenElement("w:p");
    w.OpenElement("w:pPr");
    // In w:pPr the alignment has to come before w:rPr.
    WriteParagraphAlignment(style);
    w.OpenElement("w:rPr");
    w.WriteEmptyElement("w:lang", {"w:val"}, {"en-US"});
    w.CloseElement(false);
    w.CloseElement(false);
}

// Closes by depth rather than by name, so callers may leave their inner elements open:
// WriteTextCell leaves w:r, WritePictureCell a whole drawing. The argument is true for just the
// last one, w:tc itself.
void TDocxFileMaker::CloseCell()
{
    while (FDocumentWriter->Stack().Count() > FCellDepth)
        FDocumentWriter->CloseElement(FDocumentWriter->Stack().Count() == FCellDepth + 1);
}

// A null style gives default text and a null border gives no borders. The cell gets its paragraph
// and run even for empty text, as Word requires a paragraph in each cell.
void TDocxFileMaker::WriteTextCell(const QString& text, const TDocxCellStyle* style, const TDocxBorder* border)
{
    OpenCell(style, border);
    TQXMLWriter& w = *FDocumentWriter;
    w.OpenElementWithAttributes("w:r", {"w:rsidR"}, {kRsid});
    WriteRunProperties(style);
    const QString escaped = EscapeXMLText(text, true);
    if (escaped.isEmpty())
        w.WriteTextElement("w:t", QString());
    else
        w.WriteElement("w:t", {"xml:space"}, {"preserve"}, escaped);
    CloseCell();
}

// Null means no w:tcBorders element at all, which leaves the edges to the table style. The width
// of 4 is in eighths of a point, so lines are half a point thick.
void TDocxFileMaker::WriteCellBorders(const TDocxBorder* border)
{
    if (!border)
        return;
    TQXMLWriter& w = *FDocumentWriter;
    w.OpenElement("w:tcBorders");
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"})
        w.WriteEmptyElement(side, {"w:val", "w:sz", "w:space", "w:color"},
                            {DocxBorderStyleName(border->Style), "4", "0", ColorToHexRGB(border->Color)});
    w.CloseElement(true);
}

// A white background is treated like none, so no w:shd is written for it.
void TDocxFileMaker::WriteShading(const TDocxCellStyle* style)
{
    if (!style || !style->UseBackground || style->BackgroundColor == kWhite)
        return;
    FDocumentWriter->WriteEmptyElement("w:shd", {"w:val", "w:color", "w:fill"},
                                       {"clear", "auto", ColorToHexRGB(style->BackgroundColor)});
}

// Left is what a paragraph gets without w:jc, so it and unknown values write nothing. Justified
// text is called "both" in WordprocessingML.
void TDocxFileMaker::WriteParagraphAlignment(const TDocxCellStyle* style)
{
    if (!style)
        return;
    const char* value = nullptr;
    switch (style->Alignment) {
    case TMSEnums::caRight:
        value = "right";
        break;
    case TMSEnums::caCenter:
        value = "center";
        break;
    case TMSEnums::caJustify:
        value = "both";
        break;
    default:
        return;
    }
    FDocumentWriter->WriteEmptyElement("w:jc", {"w:val"}, {value});
}

// Writes only what differs from the defaults in styles.xml: Calibri, 11 points, black, no effects.
// The language is written in each case, also for a null style.
void TDocxFileMaker::WriteRunProperties(const TDocxCellStyle* style)
{
    TQXMLWriter& w = *FDocumentWriter;
    w.OpenElement("w:rPr");
    if (style) {
        // In the order the schema gives the run properties.
        const TMSFont& f = style->Font;
        if (f.Name != QLatin1String("Calibri")) {
            // The name goes into attribute values, so characters such as an ampersand or a quote
            // have to be escaped.
            const QString name = EscapeXMLText(f.Name, true);
            w.WriteEmptyElement("w:rFonts", {"w:ascii", "w:hAnsi", "w:cs"}, {name, name, name});
        }
        if (f.Bold)
            w.WriteEmptyElement("w:b", {}, {});
        if (f.Italic)
            w.WriteEmptyElement("w:i", {}, {});
        if (f.StrikeOut)
            w.WriteEmptyElement("w:strike", {}, {});
        if (f.Color != 0)
            w.WriteEmptyElement("w:color", {"w:val"}, {ColorToHexRGB(f.Color)});
        if (f.Size != kDefaultSize) {
            // The format counts half-points, so a size of 14 is written as 28.
            const QString half = QString::number(f.Size * 2);
            w.WriteEmptyElement("w:sz", {"w:val"}, {half});
            w.WriteEmptyElement("w:szCs", {"w:val"}, {half});
        }
        if (style->UseHighlight && style->HighlightColor != TMSEnums::hcNone)
            w.WriteEmptyElement("w:highlight", {"w:val"}, {HighlightColorName(style->HighlightColor)});
        if (f.Underline)
            w.WriteEmptyElement("w:u", {"w:val"}, {"single"});
    }
    w.WriteEmptyElement("w:lang", {"w:val"}, {"en-US"});
    w.CloseElement(false);
}

// Stores the picture under word/media and ties it to relId, which the drawing in the cell refers
// to. Once FinishContentTypes has released the relationships writer, calls do nothing.
void TDocxFileMaker::WriteImageFile(const QString& name, const QString& relId, const QByteArray& bytes, int kind)
{
    if (!FRelsWriter)
        return;
    // Notes the kind for the content types. The range test keeps the shift within the bits that
    // FPictureKinds uses.
    if (kind >= gtBitmap && kind < kPictureKindBits)
        FPictureKinds |= 1u << kind;
    const QString ext = GraphicTypeExt(kind);
    const QString fileName = ext.isEmpty() ? name : name + QLatin1Char('.') + ext;
    // The target is relative to the word folder, for example media/image1 plus the extension,
    // although the file itself is created below FTempDir.
    FRelsWriter->WriteEmptyElement("Relationship", {"Id", "Type", "Target"},
                                   {relId, rel("image"), QStringLiteral("media/") + fileName});
    auto file = TBaseArchiveClass::CreatePartFile(FTempDir + QStringLiteral("/word/media/") + fileName);
    // A short write, as on a full disk, ends the export with an exception rather than packing a
    // truncated picture.
    if (file->write(bytes) != bytes.size())
        throw EHalvaneError(WriteErrorText(file.get()));
}

// Builds an inline drawing. The size appears twice, in wp:extent for the layout and in a:ext for
// the shape, and both must agree or the picture is laid out with the wrong room.
void TDocxFileMaker::WritePictureCell(const QString& name, const QString& relId, const TDocxBorder* border,
                                      const TDocxCellStyle* style, qint64 cx, qint64 cy, int number)
{
    OpenCell(style, border);
    TQXMLWriter& w = *FDocumentWriter;
    const QString sx = QString::number(cx), sy = QString::number(cy), id = QString::number(number);
    w.OpenElementWithAttributes("w:r", {"w:rsidR"}, {kRsid});
    w.OpenElement("w:rPr");
    w.WriteEmptyElement("w:noProof", {}, {});
    w.CloseElement(false);
    w.OpenElementWithAttributes("w:drawing", {"xmlns:w"}, {kWordMain});
    w.OpenElementWithAttributes("wp:inline", {"xmlns:wp"}, {kWordDrawing});
    w.WriteEmptyElement("wp:extent", {"cx", "cy"}, {sx, sy});
    w.WriteEmptyElement("wp:docPr", {"id", "name"}, {id, name});
    w.OpenElementWithAttributes("a:graphic", {"xmlns:a"}, {kDrawingMain});
    w.OpenElementWithAttributes("a:graphicData", {"uri"}, {kDrawingPicture});
    w.OpenElementWithAttributes("pic:pic", {"xmlns:pic"}, {kDrawingPicture});
    w.OpenElement("pic:nvPicPr");
    w.WriteEmptyElement("pic:cNvPr", {"id", "name"}, {id, name});
    w.OpenElement("pic:cNvPicPr");
    w.WriteEmptyElement("a:picLocks", {"noChangeAspect"}, {"1"});
    w.CloseElement(false);
    w.CloseElement(false);
    w.OpenElement("pic:blipFill");
    // The link to the picture file: this id must match the one WriteImageFile put into the
    // relationships.
    w.WriteEmptyElement("a:blip", {"r:embed", "xmlns:r"}, {relId, msxml::kRelationships});
    w.OpenElement("a:stretch");
    w.WriteEmptyElement("a:fillRect", {}, {});
    w.CloseElement(false);
    w.CloseElement(false);
    w.OpenElement("pic:spPr");
    w.OpenElement("a:xfrm");
    w.WriteEmptyElement("a:off", {"x", "y"}, {"0", "0"});
    w.WriteEmptyElement("a:ext", {"cx", "cy"}, {sx, sy});
    w.CloseElement(false);
    w.WriteEmptyElement("a:prstGeom", {"prst"}, {"rect"});
    // Nine elements are still open here, from pic:spPr out to w:tc, and CloseCell closes them all
    // by depth.
    CloseCell();
}

// Finishes the table, adds the page setup and completes the compressed part. After a first call
// the writer is null, so a second one returns at once.
void TDocxFileMaker::EndDocument(bool landscape)
{
    if (!FDocumentWriter)
        return;
    TQXMLWriter& w = *FDocumentWriter;
    CloseOpenRow();
    // Reached when no row was written. The table must have a grid even then.
    if (!FGridWritten)
        WriteTableGrid(true);
    w.CloseElement(true);
    // Word needs a paragraph between a table and the end of the body. The section properties must
    // then be the last child of w:body.
    w.WriteEmptyElement("w:p", {}, {});
    w.OpenElementWithAttributes("w:sectPr", {"w:rsidR", "w:rsidSect"}, {kSectRsid, kSectRsid});
    if (landscape) {
        // A4 in twentieths of a point: 16838 by 11906 is 297 by 210 mm. For landscape the margins
        // turn with the sheet, so the wide left margin of 1701 used in portrait, about 30 mm,
        // becomes the top one.
        w.WriteEmptyElement("w:pgSz", {"w:w", "w:h", "w:orient"}, {"16838", "11906", "landscape"});
        w.WriteEmptyElement("w:pgMar", {"w:top", "w:right", "w:bottom", "w:left", "w:header", "w:footer", "w:gutter"},
                            {"1701", "1134", "850", "1134", "708", "708", "0"});
    } else {
        w.WriteEmptyElement("w:pgSz", {"w:w", "w:h"}, {"11906", "16838"});
        w.WriteEmptyElement("w:pgMar", {"w:top", "w:right", "w:bottom", "w:left", "w:header", "w:footer", "w:gutter"},
                            {"1134", "850", "1134", "1701", "708", "708", "0"});
    }
    w.WriteEmptyElement("w:cols", {"w:space"}, {"708"});
    w.WriteEmptyElement("w:docGrid", {"w:linePitch"}, {"360"});
    // Closes w:sectPr, w:body and w:document in turn.
    w.CloseElement(true);
    w.CloseElement(true);
    w.CloseElement(true);
    // The writer buffers, so its text has to reach the stream before the compressed data is ended.
    // The writer is then released before the stream it points to.
    w.Flush();
    TBaseArchiveClass::FinishDeflatedPart(*FDocumentStream);
    FDocumentWriter.reset();
    FDocumentStream.reset();
}

// Completes the two files that WriteStaticParts left open. It has to run after the last picture
// and before Pack, as later pictures would have neither a relationship nor a content type.
void TDocxFileMaker::FinishContentTypes()
{
    if (FRelsWriter) {
        FRelsWriter->CloseElement(true);
        FRelsWriter->Flush();
        FRelsWriter.reset();
        FRelsStream.reset();
    }
    if (!FContentTypesWriter)
        return;
    TQXMLWriter& w = *FContentTypesWriter;
    // Adds one entry per picture kind that occurred, not per picture: ten pictures of one kind set
    // the same bit and give one Default element.
    for (int kind = gtBitmap; kind <= gtNone; ++kind) {
        const QString ext = GraphicTypeExt(kind);
        if ((FPictureKinds & (1u << kind)) && !ext.isEmpty())
            w.WriteEmptyElement("Default", {"Extension", "ContentType"}, {ext, QStringLiteral("image/") + ext});
    }
    w.WriteEmptyElement("Default", {"Extension", "ContentType"}, {"rels", msxml::kCtRelationships});
    // Default for each part ending in xml. The Override entries below give the parts of this
    // document their specific types.
    w.WriteEmptyElement("Default", {"Extension", "ContentType"}, {"xml", msxml::kCtXml});
    const QString wml = QString::fromLatin1(kWml);
    const QString parts[][2] = {
        {"/word/document.xml", wml + "document.main+xml"},
        {"/docProps/app.xml", msxml::kCtExtendedProperties},
        {"/word/settings.xml", wml + "settings+xml"},
        {"/word/fontTable.xml", wml + "fontTable+xml"},
        {"/word/webSettings.xml", wml + "webSettings+xml"},
        {"/word/styles.xml", wml + "styles+xml"},
        {"/docProps/core.xml", msxml::kCtCoreProperties},
    };
    for (const auto& p : parts)
        w.WriteEmptyElement("Override", {"PartName", "ContentType"}, {p[0], p[1]});
    w.CloseElement(true);
    w.Flush();
    FContentTypesWriter.reset();
    FContentTypesStream.reset();
}

// ---------------------------------------------------------------- component

THalvane4Docx::THalvane4Docx(QObject* owner) : THalvane4AdvancedText(owner) {}

THalvane4Docx::~THalvane4Docx() = default;

void THalvane4Docx::Execute()
{
    // A run that ended before EndExport leaves no folder behind.
    RunRequiring([this] { return FileName(); }, LoadMessage(sHVM_FileNotPresent),
                 [this] { FFileMaker.reset(); });
}

// Sets up a fresh maker for the run. The order matters: the folders must exist before parts are
// created in them, and the static parts open the relationships file that pictures need.
void THalvane4Docx::BeginExport()
{
    THalvane4AdvancedText::BeginExport();
    FRowNumber = 0;
    FStripRowIndex = 0;
    FReady = false;
    FFileMaker = std::make_unique<TDocxFileMaker>(this, FileName());
    // Read before the document is begun, as both the grid and the span of single-cell rows depend
    // on it.
    FFileMaker->GridColumnCount = ExportRow().Count();
    FFileMaker->CreateFolders();
    // FReady is still false here, so the caption and data row methods return at once and EndExport
    // just drops the maker.
    if (!FFileMaker->FoldersExist())
        return;
    FFileMaker->WriteStaticParts();
    FFileMaker->BeginDocument();
    FReady = true;
    WriteHeaderLines();
}

void THalvane4Docx::WriteHeaderLines()
{
    WriteLineRows(*FFileMaker, FRowNumber, Header(), &FDocxOptions.HeaderStyle);
}

void THalvane4Docx::WriteFooterLines()
{
    WriteLineRows(*FFileMaker, FRowNumber, Footer(), &FDocxOptions.FooterStyle);
}

// Uses one cell per column, without a span, and has no effect on FRowNumber or the strip counter,
// so striping starts with the first data row.
void THalvane4Docx::WriteCaptionRow()
{
    if (!FFileMaker || !FReady)
        return;
    if (!FFileMaker->GridWritten())
        FFileMaker->WriteTableGrid(true);
    FFileMaker->WriteCaptionRowCells(Columns(), RowBorder(), &FDocxOptions.CaptionRowStyle);
}

// Picks the style in one of three ways: the plain data style, one strip style for the whole row,
// or one per column. The last way writes the cells here, as WriteDataRowCells takes a single style
// for the row.
void THalvane4Docx::WriteDataRow()
{
    if (!FFileMaker || !FReady)
        return;
    if (!FFileMaker->GridWritten())
        FFileMaker->WriteTableGrid(true);
    ++FRowNumber;
    const TDocxStripStyleList& strips = FDocxOptions.StripStylesList;
    const int n = int(strips.size());
    if (n == 0 || FDocxOptions.StripStyleType == TMSEnums::ssNone) {
        FFileMaker->WriteDataRowCells(ExportRow(), RowBorder(), &FDocxOptions.DataStyle);
    } else if (FDocxOptions.StripStyleType == TMSEnums::ssRow) {
        // The strip styles repeat down the table: with two of them, rows 0, 1, 2 and 3 use styles
        // 0, 1, 0 and 1. The n == 0 test above keeps the modulo from dividing by zero.
        FFileMaker->WriteDataRowCells(ExportRow(), RowBorder(), &strips[size_t(FStripRowIndex % n)].Options);
    } else {
        FFileMaker->BeginRow();
        // Here the column decides: with three strip styles, column 4 uses style 4 % 3 = 1 in each
        // row.
        for (int i = 0; i < ExportRow().Count(); ++i)
            FFileMaker->WriteCell(*ExportRow().Items(i), &strips[size_t(i % n)].Options, RowBorder());
        FFileMaker->EndRow();
    }
    ++FStripRowIndex;
}

// Takes over non-null blob fields of a data set or grid when the column type is ectUnknown, and
// leaves the rest to the base class. The index test guards the access to the export row.
void THalvane4Docx::GetColumnData(int colIndex)
{
    const THalvaneColumn& column = Columns().Items(colIndex);
    TField* field = column.Field;
    if (column.ColType == ectUnknown && (ExportSource() == esDataSet || ExportSource() == esDBGrid) && field &&
        field->IsBlob() && !field->IsNull() && colIndex < ExportRow().Count()) {
        TDocxPictureRecord record;
        record.Bytes = field->AsBytes();
        // Sets the kind and both sizes. With gtNone the bytes still matter, because WriteCell
        // writes them as Base64 text.
        record.Kind = DocxPictureInfo(record.Bytes, record.Width, record.Height);
        THalvaneCol* cell = ExportRow().Items(colIndex);
        // The content now sits in Data, where WriteCell looks for the record, so a text value from
        // an earlier row must not linger.
        cell->Value.clear();
        cell->Data = QVariant::fromValue(record);
        return;
    }
    THalvane4AdvancedText::GetColumnData(colIndex);
}

// Closes in a strict order: a row left open, the footer rows, the document, the relationships and
// content types, then Pack, which needs the parts complete on disk.
void THalvane4Docx::EndExport()
{
    if (FFileMaker && FReady) {
        FReady = false;
        FFileMaker->CloseOpenRow();
        WriteFooterLines();
        FFileMaker->EndDocument(FDocxOptions.PageOrientation == poLandscape);
        FFileMaker->FinishContentTypes();
        FFileMaker->Pack();
    }
    // Done for a run that never became ready as well, so no maker outlives the export.
    FFileMaker.reset();
    THalvane4AdvancedText::EndExport();
}

THalvaneColumnSettings THalvane4Docx::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4AdvancedText::ColumnSettings();
    AddCaptionSettings(s);
    return s;
}

} // namespace harlock
