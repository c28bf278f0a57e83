/*
 * Writes an export as an OpenDocument text document: header lines, one table, footer lines, then
 * the styles they name. Rows pass through a one-row buffer: captions or a record are stored first
 * and written when the next record arrives, or as the last row once the data ends. That delay is
 * what lets the bottom row take cell styles of its own. Styles are produced after the table,
 * because which border variants are needed depends on the final row count. The open-element flags
 * and the pending flag let an interrupted run still close its elements and write the row it held.
 */
#include "exportkit/Halvane4ODT.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Columns.h"
#include "exportkit/Halvane4Messages.h"

namespace harlock {

namespace {

// Cell style numbers shared by cellStyleName, CellStyleOf and the loop in WriteStyleBlock; strips
// take every number from 3 upwards, so new fixed styles must go below them.
constexpr int kCaptionCell = 1;
constexpr int kDataCell = 2;
constexpr int kFirstStripCell = 3;

// Name prefixes for cells of the last row and of the last column. WriteCellStyle looks for them
// inside the style name to choose borders, so no base name may contain either word.
const char kLayer[] = "Layer";
const char kEnder[] = "Ender";

QString cellStyleName(int k)
{
    switch (k) {
    case kCaptionCell:
        return QStringLiteral("CaptionCellRow");
    case kDataCell:
        return QStringLiteral("DataCellStyle");
    default:
        // Strip names count from 1: number 3 gives StripCellStyle1, number 4 StripCellStyle2.
        return QStringLiteral("StripCellStyle%1").arg(k - kFirstStripCell + 1);
    }
}

} // namespace

// Copies the look of the table; the table name and the list of used fonts stay as they were.
void THalvaneODTOptions::Assign(const THalvaneODTOptions& source)
{
    if (&source == this)
        return;
    HeaderStyle = source.HeaderStyle;
    FooterStyle = source.FooterStyle;
    CaptionRowStyle = source.CaptionRowStyle;
    DataStyle = source.DataStyle;
    Border.Assign(source.Border);
    StripStylesList.Assign(source.StripStylesList);
    StripStyle = source.StripStyle;
}

THalvane4ODT::THalvane4ODT(QObject* owner)
    : THalvane4AdvancedText(owner), FPackage(std::make_unique<TBaseODFFile>())
{
    FODTOptions.TableName = LoadMessage(sHVM_DefaultTableName);
}

THalvane4ODT::~THalvane4ODT() = default;

void THalvane4ODT::Execute()
{
    // A run that ended before EndExport leaves no part open and no folder behind.
    RunRequiring([this] { return FODTOptions.TableName; },
                 QStringLiteral("Table name is not defined"),
                 [this] {
                     // The flags are cleared along with the package, so none of them claims an
                     // open element in a part that has been dropped.
                     FTableOpen = FHeaderRowsOpen = FRowOpen = false;
                     FPackage->Reset();
                 });
}

void THalvane4ODT::BeginExport()
{
    THalvane4AdvancedText::BeginExport();
    TBaseODFFile& p = *FPackage;
    FRowCounter = 0;
    FTableOpen = FHeaderRowsOpen = FRowOpen = FPending = false;
    FRowBuffer = QStringList();
    // One empty text per export column. WriteCaptionRow fills the buffer by its size, so the size
    // must be right before the first row.
    for (int i = 0; i < ExportRow().Count(); ++i)
        FRowBuffer << QString();
    p.BeginTablePart(TBaseODFFile::dkText, FileName());
    for (const QString& line : Header())
        p.WriteNode(TBaseODFFile::ndParagraph, TBaseODFFile::ODFParagraphText(line), {"text:style-name"},
                    {ODFParagraphStyleName(kODFHeaderStyle)});
    QString name = FODTOptions.TableName;
    p.WriteNode(TBaseODFFile::ndTable, {}, {"table:name"}, {TBaseODFFile::EscapeODFText(name)});
    // Set once the table element is written; WriteDataRow, AfterExportData and EndExport do their
    // table work only while it is true.
    FTableOpen = true;
    // Each column names DefaultColumnStyle, which StyleParts defines when the document is
    // finished.
    for (int i = 0; i < ExportRow().Count(); ++i)
        p.WriteNode(TBaseODFFile::ndTableColumn, {}, {"table:style-name"}, {"DefaultColumnStyle"});
}

void THalvane4ODT::WriteCaptionRow()
{
    // Captions are only buffered here. The first record, or the end of the data, decides whether
    // they go out as an ordinary or as the last row.
    for (int i = 0; i < FRowBuffer.size(); ++i)
        FRowBuffer[i] = TBaseODFFile::ODFParagraphText(GetColCaption(i));
    FPending = true;
}

void THalvane4ODT::WriteDataRow()
{
    if (!FTableOpen)
        return;
    // The new texts go to a separate list because the buffer still holds the previous row; if
    // reading a cell fails, that row is still pending and EndExport can write it.
    QStringList texts;
    for (int i = 0; i < ExportRow().Count(); ++i) {
        const THalvaneCol& cell = *ExportRow().Items(i);
        // A binary BLOB as Base64 of its bytes, as in ODS and DOCX: a paragraph holds
        // no NUL and no byte that is no character.
        const bool bytes = i < Columns().Count() && Columns().Items(i).ColType == ectUnknown &&
                           cell.Data.typeId() == QMetaType::QByteArray;
        texts << TBaseODFFile::ODFParagraphText(
            bytes ? QString::fromLatin1(Base64EncodeString(cell.Data.toByteArray()))
                  : GetCellText(cell));
    }
    // The counter is 0 only at the first record, when the buffer holds captions rather than data.
    FlushRow(FRowCounter > 0 ? fmData : fmCaption);
    FRowBuffer = texts;
    FPending = true;
    // Raised after the flush, so during FlushRow the counter is the 1-based number of the buffered
    // data row, which the row strips rely on.
    ++FRowCounter;
}

void THalvane4ODT::AfterExportData()
{
    // With no record read, the caption row is itself the bottom row of the table.
    if (FTableOpen)
        FlushRow(FRowCounter > 0 ? fmLastData : fmLastCaption);
}

// Writes the buffered texts as string cells with one paragraph apiece. The callbacks supply style
// names by column index; cellStyle is also told whether the cell is the last in its row.
void THalvane4ODT::WriteBufferCells(const std::function<QString(int)>& paragraphStyle,
                                    const std::function<QString(int, bool)>& cellStyle)
{
    // The cells go to the part in one piece: an interrupted row leaves no cell open.
    const int n = int(FRowBuffer.size());
    if (!FPackage->PartWriter())
        return;
    halvanezip::TQXMLWriter& row = *FPackage->PartWriter();
    for (int i = 0; i < n; ++i) {
        const QString cell = cellStyle(i, i == n - 1);
        const QString paragraph = paragraphStyle(i);
        TBaseODFFile::AppendNode(row, TBaseODFFile::ndTableCell, {}, {"table:style-name", "office:value-type"},
                                 {cell, "string"});
        TBaseODFFile::AppendNode(row, TBaseODFFile::ndParagraph, FRowBuffer[i], {"text:style-name"}, {paragraph});
        TBaseODFFile::AppendNode(row, TBaseODFFile::ndClose + TBaseODFFile::ndTableCell);
    }
    row.Done();
}

// Writes the buffered row; the mode tells captions from data and whether it is the last row. The
// row's cell style names must match those WriteStyleBlock and WriteEdgeCellStyles define later.
void THalvane4ODT::FlushRow(int mode)
{
    // Cleared before anything is written, so a row that fails halfway is not written a second time
    // by EndExport.
    FPending = false;
    TBaseODFFile& p = *FPackage;
    const bool edge = Edge();
    const bool last = mode == fmLastCaption || mode == fmLastData;
    // With edges on, the last cell of the last data row becomes LayerEnderDataCellStyle, and other
    // cells of that row LayerDataCellStyle. Layer always comes before Ender, as in
    // WriteEdgeCellStyles.
    auto prefixed = [&](const QString& name, bool lastEntry) {
        if (!edge)
            return name;
        QString prefix;
        if (last)
            prefix += QLatin1String(kLayer);
        if (lastEntry)
            prefix += QLatin1String(kEnder);
        return prefix + name;
    };
    if (mode == fmCaption || mode == fmLastCaption) {
        // With captions off the buffered captions are dropped before any element is opened.
        if (!AllowCaptions())
            return;
        p.WriteNode(TBaseODFFile::ndTableHeaderRows);
        FHeaderRowsOpen = true;
        p.WriteNode(TBaseODFFile::ndTableRow);
        FRowOpen = true;
        const QString paragraph = ODFParagraphStyleName(kODFCaptionStyle);
        const QString cell = cellStyleName(kCaptionCell);
        WriteBufferCells([&](int) { return paragraph; },
                         [&](int, bool lastEntry) { return prefixed(cell, lastEntry); });
        p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableRow);
        FRowOpen = false;
        p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableHeaderRows);
        FHeaderRowsOpen = false;
        return;
    }
    const int n = FODTOptions.StripStylesList.Count();
    // An empty strip list counts as no strips, which also keeps the remainders below from dividing
    // by zero.
    const TODFStripStyleType strip = n == 0 ? TODFEnums::sstNone : FODTOptions.StripStyle;
    p.WriteNode(TBaseODFFile::ndTableRow);
    FRowOpen = true;
    if (strip == TODFEnums::sstNone) {
        const QString paragraph = ODFParagraphStyleName(kODFDataStyle);
        const QString cell = cellStyleName(kDataCell);
        WriteBufferCells([&](int) { return paragraph; },
                         [&](int, bool lastEntry) { return prefixed(cell, lastEntry); });
    } else if (strip == TODFEnums::sstRow) {
        // Strips repeat by row, counted from 1: with 3 strips, row 3 takes strip 3 and row 4 takes
        // strip 1.
        const int k = FRowCounter % n == 0 ? n : FRowCounter % n;
        const QString paragraph = ODFParagraphStyleName(kODFFirstStrip + k - 1);
        const QString cell = cellStyleName(kFirstStripCell + k - 1);
        WriteBufferCells([&](int) { return paragraph; },
                         [&](int, bool lastEntry) { return prefixed(cell, lastEntry); });
    } else {
        // The same cycle by column, from a 0-based index: with 2 strips, columns 0, 1 and 2 take
        // strips 1, 2 and 1.
        auto stripOf = [n](int i) { return (i + 1) % n == 0 ? n : (i + 1) % n; };
        WriteBufferCells([&](int i) { return ODFParagraphStyleName(kODFFirstStrip + stripOf(i) - 1); },
                         [&](int i, bool lastEntry) {
                             return prefixed(cellStyleName(kFirstStripCell + stripOf(i) - 1), lastEntry);
                         });
    }
    p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableRow);
    FRowOpen = false;
}

void THalvane4ODT::EndExport()
{
    if (FTableOpen) {
        TBaseODFFile& p = *FPackage;
        // Closes inner before outer: a caption row lies inside the header rows element.
        if (FRowOpen)
            p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableRow);
        if (FHeaderRowsOpen)
            p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTableHeaderRows);
        // Reset before the pending row is flushed, since FlushRow opens a row of its own and
        // tracks it with the same flags.
        FRowOpen = FHeaderRowsOpen = false;
        // A run that failed after a row was read still writes that row, as the last.
        if (FPending)
            FlushRow(FRowCounter > 0 ? fmLastData : fmLastCaption);
        // From here the counter includes the caption row. It must change after the last flush,
        // which needs the data row number, and before EndTablePart, whose styles are worked out
        // from the total.
        if (AllowCaptions())
            ++FRowCounter;
        p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndTable);
        FTableOpen = false;
        for (const QString& line : Footer())
            p.WriteNode(TBaseODFFile::ndParagraph, TBaseODFFile::ODFParagraphText(line), {"text:style-name"},
                        {ODFParagraphStyleName(kODFFooterStyle)});
        p.EndTablePart(StyleParts());
    }
    THalvane4AdvancedText::EndExport();
}

// The counterpart of cellStyleName: both must map a number to the same style. Numbers from 3 index
// the strip list, so the caller keeps k below 3 plus its count.
const TODTCellParagraphStyle& THalvane4ODT::CellStyleOf(int k) const
{
    switch (k) {
    case kCaptionCell:
        return FODTOptions.CaptionRowStyle;
    case kDataCell:
        return FODTOptions.DataStyle;
    default:
        return FODTOptions.StripStylesList.Items(k - kFirstStripCell);
    }
}

void THalvane4ODT::WriteCellStyle(const QString& name, const TODTCellParagraphStyle& style)
{
    TBaseODFFile& p = *FPackage;
    static const char* const verticals[] = {"top", "middle", "bottom"};
    // Without edges all four sides stay none. With them, a cell draws its top and left, and the
    // neighbour below or to the right supplies the line between; only the Layer and Ender variants
    // add the outer bottom and right.
    QString top = QStringLiteral("none"), bottom = top, right = top;
    if (Edge()) {
        const TODFBorder& b = FODTOptions.Border;
        const QString e = BorderWidthToODF(b.BorderWidth()) + QStringLiteral(" solid ") + ColorToODF(b.BorderColor);
        top = e;
        if (name.contains(QLatin1String(kLayer)))
            bottom = e;
        if (name.contains(QLatin1String(kEnder)))
            right = e;
    }
    p.WriteNode(TBaseODFFile::ndStyle, {}, {"style:name", "style:family"}, {name, "table-cell"});
    QStringList names{"fo:padding", "fo:border-top", "fo:border-left", "style:vertical-align", "fo:border-bottom",
                      "fo:border-right"};
    // The left border reuses the top value. The vertical alignment is an index into the array
    // above, so the enum's order must match it.
    QStringList values{"0.035cm", top, top, verticals[style.VerticalAligment], bottom, right};
    if (style.AllowBackground) {
        names << "fo:background-color";
        values << ColorToODF(style.BackgroundColor);
    }
    p.WriteNode(TBaseODFFile::ndTableCellProperties, {}, names, values);
    p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndStyle);
}

void THalvane4ODT::WriteParagraphStyle(const QString& name, const TODTParagraphStyle& style)
{
    TBaseODFFile& p = *FPackage;
    p.WriteNode(TBaseODFFile::ndStyle, {}, {"style:family", "style:parent-style-name", "style:name"},
                {"paragraph", "Standard", name});
    QStringList names;
    QStringList values;
    AddODFFontProperties(style.Font, names, values);
    // Highlight colours the text through the text properties, while the background further down
    // belongs to the paragraph properties; both can be set at once.
    if (style.AllowHighlight) {
        names << "fo:background-color";
        values << ColorToODF(style.HighlightColor);
    }
    p.WriteNode(TBaseODFFile::ndTextProperties, {}, names, values);
    static const char* const aligns[] = {"start", "end", "center", "justify"};
    names = QStringList{"fo:text-align"};
    values = QStringList{aligns[style.Alignment]};
    if (style.AllowBackground) {
        names << "fo:background-color";
        values << ColorToODF(style.BackgroundColor);
    }
    p.WriteNode(TBaseODFFile::ndParagraphProperties, {}, names, values);
    p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndStyle);
}

// Defines the prefixed variants that FlushRow may have named, following its strip rules. The
// counter already includes the caption row here, so d is the number of data rows.
void THalvane4ODT::WriteEdgeCellStyles()
{
    const bool captions = AllowCaptions();
    const int t = FRowCounter;
    const int d = captions ? t - 1 : t;
    const int n = FODTOptions.StripStylesList.Count();
    const TODFStripStyleType strip = n == 0 ? TODFEnums::sstNone : FODTOptions.StripStyle;
    const QString layer = QLatin1String(kLayer), ender = QLatin1String(kEnder);
    auto write = [this](const QString& prefix, int k) { WriteCellStyle(prefix + cellStyleName(k), CellStyleOf(k)); };
    // The caption row is the whole table, so it carries the bottom border and needs no plain Ender
    // variant.
    if (t == 1 && captions) {
        write(layer, kCaptionCell);
        write(layer + ender, kCaptionCell);
    }
    if (d < 1)
        return;
    auto writeCaptionEnder = [&] {
        if (captions)
            write(ender, kCaptionCell);
    };
    if (strip == TODFEnums::sstNone) {
        writeCaptionEnder();
        write(layer, kDataCell);
        write(layer + ender, kDataCell);
        write(ender, kDataCell);
        return;
    }
    const int count = strip == TODFEnums::sstRow ? d : int(FRowBuffer.size());
    // r is the strip of the last row or column and q the number of full cycles. With 5 rows and 3
    // strips, r is 2 and q is 1: Ender goes to strips 1 to 3, Layer and LayerEnder to strip 2.
    const int r = count % n == 0 ? n : count % n;
    const int q = count / n;
    if (strip == TODFEnums::sstRow) {
        // Before a full cycle, the last row's strip is left out, as its last cell uses LayerEnder
        // instead: 2 rows with 3 strips need Ender for strip 1 alone.
        for (int j = 1; j <= (q > 0 ? n : r - 1); ++j)
            write(ender, kFirstStripCell + j - 1);
        write(layer, kFirstStripCell + r - 1);
    } else {
        // Here the last row runs through all the columns, so each strip in use needs Layer, while
        // the last column has the single strip r for Ender and LayerEnder.
        for (int j = 1; j <= (q > 0 ? n : r); ++j)
            write(layer, kFirstStripCell + j - 1);
        write(ender, kFirstStripCell + r - 1);
    }
    write(layer + ender, kFirstStripCell + r - 1);
    writeCaptionEnder();
}

void THalvane4ODT::WriteStyleBlock()
{
    const int n = FODTOptions.StripStylesList.Count();
    // Covers captions, data and n strips: with 2 strips, k runs from 1 to 4.
    for (int k = kCaptionCell; k <= kDataCell + n; ++k)
        WriteCellStyle(cellStyleName(k), CellStyleOf(k));
    if (Edge() && FRowCounter > 0)
        WriteEdgeCellStyles();
    WriteParagraphStyle(ODFParagraphStyleName(kODFHeaderStyle), FODTOptions.HeaderStyle);
    WriteParagraphStyle(ODFParagraphStyleName(kODFFooterStyle), FODTOptions.FooterStyle);
    WriteParagraphStyle(ODFParagraphStyleName(kODFCaptionStyle), FODTOptions.CaptionRowStyle);
    WriteParagraphStyle(ODFParagraphStyleName(kODFDataStyle), FODTOptions.DataStyle);
    for (int i = 0; i < n; ++i)
        WriteParagraphStyle(ODFParagraphStyleName(kODFFirstStrip + i), FODTOptions.StripStylesList.Items(i));
}

// Hands EndTablePart the callbacks that write fonts and styles. They capture this and read the
// options and row counter when called, not when built here.
TBaseODFFile::TStyleParts THalvane4ODT::StyleParts()
{
    TBaseODFFile::TStyleParts parts;
    parts.Body = TBaseODFFile::ndText;
    // The parent every paragraph style names.
    parts.ParentName = QStringLiteral("Standard");
    parts.ParentFamily = QStringLiteral("paragraph");
    parts.FontFaces = [this] {
        QStringList& used = FODTOptions.UsedFonts;
        // Emptied for each font-face list; the same list is then passed along for every style's
        // font.
        used.clear();
        const std::initializer_list<const TODTParagraphStyle*> bases = {
            &FODTOptions.HeaderStyle, &FODTOptions.FooterStyle, &FODTOptions.CaptionRowStyle,
            &FODTOptions.DataStyle};
        for (const TODTParagraphStyle* style : bases)
            FPackage->WriteFontFace(style->Font.Name, used);
        for (int i = 0; i < FODTOptions.StripStylesList.Count(); ++i)
            FPackage->WriteFontFace(FODTOptions.StripStylesList.Items(i).Font.Name, used);
    };
    parts.AutomaticStyles = [this] {
        TBaseODFFile& p = *FPackage;
        // The style every table column names.
        p.WriteNode(TBaseODFFile::ndStyle, {}, {"style:name", "style:family"},
                    {"DefaultColumnStyle", "table-column"});
        p.WriteNode(TBaseODFFile::ndTableColumnProperties);
        p.WriteNode(TBaseODFFile::ndClose + TBaseODFFile::ndStyle);
        WriteStyleBlock();
    };
    // The common styles get the same block as the automatic ones, so a change to WriteStyleBlock
    // shows up in both.
    parts.Styles = [this] { WriteStyleBlock(); };
    return parts;
}

THalvaneColumnSettings THalvane4ODT::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4AdvancedText::ColumnSettings();
    AddCaptionSettings(s);
    return s;
}

} // namespace harlock
