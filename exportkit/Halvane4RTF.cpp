/*
 * Writes a table as an RTF document: page setup, header lines, one row definition, caption and
 * data rows, footer lines. Styles become control words in StyleCodes, which gets font and colour
 * codes from the writer and caches the result until the next BeginExport. BeginExport opens the
 * outermost group and sets the cell edges for the rows that follow; EndExport closes that group,
 * so the document is complete only after both. Style handlers get a copy, so their changes leave
 * the options alone. The remaining code keeps styles in ini files and draws a sample of one.
 */
#include "exportkit/Halvane4RTF.h"

#include "exportkit/Halvane4Columns.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"

#include <QColor>
#include <QPainter>

namespace harlock {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
constexpr int kCellStart = 36;
constexpr int kTwipsPerPixelChar = 15;
constexpr int kCellPadding = 10;

} // namespace

// ---------------------------------------------------------------- styles

void TrtfStyle::SetDefault()
{
    Font = QFont(QStringLiteral("Arial"), 10);
    FontColor = 0;
    BackgroundColor = 0xFFFFFF;
    HighlightColor = 0xFFFFFF;
    AllowHighlight = true;
    AllowBackground = true;
    Alignment = talLeft;
    FontCharset = 1;
    FontPitch = THalvaneFont::fpDefault;
}

void TrtfStyle::SetStoredFont(const THalvaneFont& value)
{
    Font = value.Font;
    FontColor = value.Color;
    FontCharset = value.Charset;
    FontPitch = value.AskedPitch;
}

// The character set and pitch are not written, so LoadFromIni leaves them at the defaults.
void TrtfStyle::SaveToIni(TQIniFile& ini, const QString& section) const
{
    ini.WriteFontKeys(section, Font.family(), Font.pointSize(), FontColor, Font.bold(),
                      Font.italic(), Font.underline());
    ini.WriteBool(section, QStringLiteral("FontStrikeOut"), Font.strikeOut());
    ini.WriteInt(section, QStringLiteral("BackgroundColor"), BackgroundColor);
    ini.WriteInt(section, QStringLiteral("HighlightColor"), HighlightColor);
    ini.WriteBool(section, QStringLiteral("AllowHighlight"), AllowHighlight);
    ini.WriteBool(section, QStringLiteral("AllowBackground"), AllowBackground);
    ini.WriteInt(section, QStringLiteral("Alignment"), Alignment);
}

void TrtfStyle::LoadFromIni(TQIniFile& ini, const QString& section)
{
    // A missing key falls back to these defaults and not to what the style held before; a caption
    // style without a FontBold key comes back not bold.
    SetDefault();
    Font.setFamily(ini.ReadWideString(section, QStringLiteral("FontName"), Font.family()));
    // QFont reports -1 as point size when the size was set in pixels, and setPointSize refuses
    // zero and less, hence the lower limit.
    Font.setPointSize(std::max(1, ini.ReadInt(section, QStringLiteral("FontSize"), Font.pointSize())));
    FontColor = ini.ReadInt(section, QStringLiteral("FontColor"), FontColor);
    Font.setBold(ini.ReadBool(section, QStringLiteral("FontBold"), Font.bold()));
    Font.setItalic(ini.ReadBool(section, QStringLiteral("FontItalic"), Font.italic()));
    Font.setUnderline(ini.ReadBool(section, QStringLiteral("FontUnderline"), Font.underline()));
    Font.setStrikeOut(ini.ReadBool(section, QStringLiteral("FontStrikeOut"), Font.strikeOut()));
    BackgroundColor = ini.ReadInt(section, QStringLiteral("BackgroundColor"), BackgroundColor);
    HighlightColor = ini.ReadInt(section, QStringLiteral("HighlightColor"), HighlightColor);
    AllowHighlight = ini.ReadBool(section, QStringLiteral("AllowHighlight"), AllowHighlight);
    AllowBackground = ini.ReadBool(section, QStringLiteral("AllowBackground"), AllowBackground);
    // A number outside talLeft to talFill is ignored and leaves talLeft, so the switch in
    // ComputeStyleCodes gets a value it has a case for.
    const int alignment = ini.ReadInt(section, QStringLiteral("Alignment"), Alignment);
    if (alignment >= talLeft && alignment <= talFill)
        Alignment = TrtfTextAlignment(alignment);
}

TRTFOptions::TRTFOptions()
{
    CaptionStyle.Font.setBold(true);
    CaptionStyle.Alignment = talCenter;
}

// ---------------------------------------------------------------- component

THalvane4RTF::THalvane4RTF(QObject* owner) : THalvane4FormatText(owner) {}

std::unique_ptr<THalvaneWriter> THalvane4RTF::CreateWriter(QIODevice* stream)
{
    return std::make_unique<TQRTFWriter>(this, stream);
}

// Doubles each backslash, since a single one would start an RTF control word: a\b becomes a\\b.
QString THalvane4RTF::EscapeText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

// Searches the cache from front to back and returns a copy, so callers may change the codes they
// get.
THalvane4RTF::TCodes THalvane4RTF::StyleCodes(const TrtfStyle& style)
{
    for (const auto& [known, codes] : FCodeCache)
        if (known == style)
            return codes;
    TCodes codes = ComputeStyleCodes(style);
    // A system colour matches no entry: it takes a new one at every use.
    constexpr uint32_t kSystemColor = 0xFF000000u;
    // The three colours are ORed, so one with a non-zero top byte is enough to keep the style out
    // of the cache.
    if ((uint32_t(style.FontColor) | uint32_t(style.BackgroundColor) | uint32_t(style.HighlightColor)) & kSystemColor)
        return codes;
    constexpr size_t kCachedStyles = 16;
    // The oldest entry goes, however often it was used; the limit bounds the search made for each
    // cell.
    if (FCodeCache.size() >= kCachedStyles)
        FCodeCache.erase(FCodeCache.begin());
    FCodeCache.emplace_back(style, codes);
    return codes;
}

THalvane4RTF::TCodes THalvane4RTF::ComputeStyleCodes(const TrtfStyle& style)
{
    TCodes codes;
    switch (style.Alignment) {
    case talLeft:
        codes.Alignment = QStringLiteral("\\ql");
        break;
    case talRight:
        codes.Alignment = QStringLiteral("\\qr");
        break;
    case talCenter:
        codes.Alignment = QStringLiteral("\\qc");
        break;
    case talFill:
        codes.Alignment = QStringLiteral("\\qj");
        break;
    }
    TQRTFWriter* w = Writer();
    codes.Font = w->FontCode(style.Font, false);
    codes.Color = w->ColorCode(style.FontColor, TQRTFWriter::ckText);
    if (style.Font.bold())
        codes.FontStyle += QStringLiteral("\\b");
    if (style.Font.italic())
        codes.FontStyle += QStringLiteral("\\i");
    if (style.Font.underline())
        codes.FontStyle += QStringLiteral("\\ul");
    if (style.Font.strikeOut())
        codes.FontStyle += QStringLiteral("\\strike");
    // A disallowed background or highlight stays empty and adds nothing to the output.
    if (style.AllowBackground)
        codes.Background = w->ColorCode(style.BackgroundColor, TQRTFWriter::ckBackground);
    if (style.AllowHighlight)
        codes.Highlight = w->ColorCode(style.HighlightColor, TQRTFWriter::ckHighlight);
    // The space ends the last control word and is not printed; without it \b followed by the text
    // old would read as \bold. Background and highlight stay out, because callers put them in
    // other places.
    codes.RunText = codes.Font + codes.Color + codes.FontStyle;
    if (!codes.RunText.isEmpty())
        codes.RunText += QLatin1Char(' ');
    return codes;
}

void THalvane4RTF::WriteBlock(const QStringList& lines, const TrtfStyle& style)
{
    // Comes before the test for empty lines, so the style is resolved and may enter the cache even
    // if no text follows.
    const TCodes codes = StyleCodes(style);
    if (lines.isEmpty())
        return;
    TQRTFWriter* w = Writer();
    // The outer group limits alignment and background to this block, the inner one limits font and
    // highlight to a line. \par stays inside the outer group, as the paragraph takes the alignment
    // in force there.
    w->WriteLn(QLatin1Char('{') + codes.Alignment + codes.Background +
               (codes.Background.isEmpty() ? QString() : QStringLiteral(" ")));
    for (const QString& line : lines) {
        w->Write(QLatin1Char('{') + codes.Highlight + codes.Run());
        w->Write(RTFEncodeText(EscapeText(line)));
        w->WriteLn(QStringLiteral("}"));
        w->WriteLn(QStringLiteral("\\par"));
    }
    w->WriteLn(QStringLiteral("}"));
}

void THalvane4RTF::BeginExport()
{
    THalvane4FormatText::BeginExport();
    // Cached codes refer to fonts and colours of the previous export, whose tables are replaced
    // below.
    FCodeCache.clear();
    TQRTFWriter* w = Writer();
    w->Write(QStringLiteral("{"));
    w->WriteRTFHeader();
    w->FontTable().clear();
    w->ColorTable().clear();
    TRTFFontTableItem caption;
    caption.Index = 0;
    caption.Face = FOptions.CaptionStyle.Font.family();
    TRTFFontTableItem data;
    data.Index = 1;
    data.Face = FOptions.DataStyle.Font.family();
    w->FontTable() = {caption, data};
    w->WriteFontTable();
    w->ColorTable() = {TRTFColorTableItem{}};
    w->WriteColorTable();
    w->FontCode(FOptions.DataStyle.Font, true);
    // A4 in twips, 1440 to the inch: 210 mm give 11906 and 297 mm give 16838. Landscape swaps the
    // two.
    if (FOptions.PageOrientation == poLandscape) {
        w->WriteLn(QStringLiteral("\\landscape"));
        w->WriteLn(QStringLiteral("\\paperw16838"));
        w->WriteLn(QStringLiteral("\\paperh11906"));
    } else {
        w->WriteLn(QStringLiteral("\\paperw11906"));
        w->WriteLn(QStringLiteral("\\paperh16838"));
    }
    TrtfStyle header = FOptions.HeaderStyle;
    if (OnGetHeaderStyle)
        OnGetHeaderStyle(this, header);
    WriteBlock(Header(), header);

    w->WriteLn(QStringLiteral("\\par"));
    // This row definition stays in force until another \trowd, so the rows need only their cells
    // and \row. Each cell needs its \cellx here, and \trleft36 has to agree with kCellStart.
    w->WriteLn(QStringLiteral("\\trowd\\trql\\trgaph0\\trleft36"));
    const int x = DisplayTextWidth(QStringLiteral("X"), FOptions.CaptionStyle.Font);
    int edge = kCellStart;
    for (int i = 0; i < Columns().Count(); ++i) {
        w->WriteLn(QStringLiteral("\\clbrdrl\\brdrth \\clbrdrr\\brdrth \\clbrdrt\\brdrth \\clbrdrb\\brdrth"));
        // \cellx takes the position of the right edge, not a width, so the edges add up. With x =
        // 8 and two columns of width 10, each adds 8 * 10 * 15 + 10 = 1210, giving 1246 and 2456.
        edge += x * Columns().Items(i).Width * kTwipsPerPixelChar + kCellPadding;
        w->WriteLn(QStringLiteral("\\cellx%1").arg(edge));
    }
}

void THalvane4RTF::BeforeExportData()
{
    THalvane4FormatText::BeforeExportData();
    Writer()->FontCode(FOptions.DataStyle.Font, true);
}

void THalvane4RTF::WriteCaptionRow()
{
    Writer()->FontCode(FOptions.CaptionStyle.Font, true);
    Writer()->WriteLn(GetCaptionRow() + QStringLiteral("\\row"));
}

void THalvane4RTF::WriteDataRow()
{
    Writer()->WriteLn(GetDataRow() + QStringLiteral("\\row"));
}

QString THalvane4RTF::GetColCaption(int index)
{
    const QString caption = THalvane4FormatText::GetColCaption(index);
    const THalvaneColumn& column = Columns().Items(index);
    THalvaneColAlign align = FOptions.CaptionStyle.Alignment == talRight    ? ecaRight
                             : FOptions.CaptionStyle.Alignment == talCenter ? ecaCenter
                                                                            : ecaLeft;
    QString given;
    // An entry for the column name overrides the style by its first letter, in either case: center
    // and right work as spelled, other text means left. A blank entry counts as none.
    if (FindNameValue(FOptions.CaptionAligns, column.Name, given) && !given.trimmed().isEmpty()) {
        const QChar first = given.trimmed().at(0).toUpper();
        align = first == QLatin1Char('C') ? ecaCenter : first == QLatin1Char('R') ? ecaRight : ecaLeft;
    }
    TrtfStyle style = FOptions.CaptionStyle;
    if (OnGetCaptionStyle)
        OnGetCaptionStyle(this, index, style);
    TCodes codes = StyleCodes(style);
    // Replaces the style's alignment, so a handler that changes style.Alignment has no effect on
    // the cell.
    codes.Alignment = GetWriter()->AlignToStr(align);
    return QStringLiteral("\\pard\\intbl\\li30\\ri30") + codes.Background + codes.Alignment + QLatin1Char('{') +
           codes.Highlight + codes.Run() + RTFEncodeText(caption) + QStringLiteral("}\\cell");
}

QString THalvane4RTF::FormatCellValue(const QString& text, const THalvaneColumn& column)
{
    const QString value = THalvane4FormatText::FormatCellValue(text, column);
    // Keeps a negative index out of the strip lookup below.
    const int col = std::max(0, column.Index);
    TrtfStyle style = FOptions.DataStyle;
    const int strips = int(FOptions.StripStyles.size());
    // A strip style replaces the data style as a whole. With three strips by row, a RecordCounter
    // of 4 takes strip 4 % 3 = 1.
    if (FOptions.StripType != stNone && strips > 0)
        style = FOptions.StripStyles[size_t((FOptions.StripType == stCol ? col : RecordCounter()) % strips)];
    // The handler runs after the strip choice and so has the last word; its record number includes
    // the skipped ones.
    if (OnGetDataStyle)
        OnGetDataStyle(this, SkipRecCount() + RecordCounter(), col, style);
    const TCodes codes = StyleCodes(style);
    static const QString kCellStart = QStringLiteral("\\pard\\intbl\\li30\\ri30");
    static const QString kCellEnd = QStringLiteral("}\\cell");
    QString out;
    // Only an estimate that leaves room for encoded characters; the string still grows if it is
    // exceeded.
    out.reserve(kCellStart.size() + codes.Background.size() + codes.Highlight.size() + codes.Run().size() +
                value.size() * 8 + 16);
    out += kCellStart;
    out += codes.Background;
    out += codes.Highlight;
    // Alignment comes from the column; the one in the style is not used for data cells.
    out += GetWriter()->AlignToStr(column.Align);
    out += QLatin1Char('{');
    out += codes.Run();
    RTFAppendEncoded(out, value);
    out += kCellEnd;
    return out;
}

void THalvane4RTF::EndExport()
{
    // Without a writer only the base class's end runs. With one, the closing brace is written
    // before the base class ends the export.
    if (TQRTFWriter* w = Writer()) {
        // Clears paragraph settings such as \intbl, or the footer would still count as table text.
        w->WriteLn(QStringLiteral("\\pard"));
        TrtfStyle footer = FOptions.FooterStyle;
        if (OnGetFooterStyle)
            OnGetFooterStyle(this, footer);
        if (!Footer().isEmpty())
            w->WriteLn(QStringLiteral("\\par"));
        WriteBlock(Footer(), footer);
        w->Write(QStringLiteral("}"));
    }
    THalvane4FormatText::EndExport();
}

namespace {

// Red is in the lowest byte, so 0x0000FF becomes pure red. The top byte is ignored.
QColor previewColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

void DrawRtfStyleSample(QPainter& painter, const QRect& box, const TrtfStyle& style)
{
    painter.save();
    const TColor background = style.AllowBackground ? style.BackgroundColor : TColor(0xFFFFFF);
    painter.fillRect(box, previewColor(background));
    painter.setFont(style.Font);
    const QString text = QStringLiteral("Aa Zz");
    // A highlight equal to the background would not show. The intersection keeps the fill inside
    // the box when the text is larger.
    if (style.AllowHighlight && style.HighlightColor != style.BackgroundColor) {
        const QRect extent = painter.fontMetrics().boundingRect(box, Qt::AlignCenter, text).intersected(box);
        painter.fillRect(extent, previewColor(style.HighlightColor));
    }
    painter.setPen(previewColor(style.FontColor));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

// Resets the whole style, then applies the same bold and centring as the TRTFOptions constructor;
// a change to one belongs in both.
void SetCaptionStyleDefaults(TrtfStyle& style)
{
    style.SetDefault();
    style.Font.setBold(true);
    style.Alignment = talCenter;
}

THalvaneColumnSettings THalvane4RTF::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4FormatText::ColumnSettings();
    // BeginExport computes the cell edges from the column widths, and FormatCellValue reads the
    // column alignment.
    AddWidthSettings(s);
    AddAlignSettings(s);
    return s;
}

} // namespace harlock
