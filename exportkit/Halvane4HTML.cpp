/*
 * Writes an export as HTML: one page, or a set of numbered page files with an optional index page
 * and navigation bars. BeginExport builds the style sheet lines in FStyle, the first row starts a
 * page, and each row is sent as one string through the writer. The writer has no target of its
 * own: text goes to FCurrent, which is either the main stream FBase or the page file open at the
 * moment. While pages are written, FPages notes the byte offsets around their content. EndExport
 * needs those offsets to put the navigation into the finished files, so it must come after the
 * last page has been closed.
 */
#include "exportkit/Halvane4HTML.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4Messages.h"
#include "foundation/charsets/Charsets.h"
#include "foundation/util/XmlEscape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace harlock {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// As a table border colour, white stands for no coloured border; see FWrapper in BeginExport.
constexpr TColor kWhite = 0xFFFFFF;
constexpr int kPageDigits = 2;

// The colours of a template as the page shows them (#rrggbb).
struct RHTMLTemplate {
    uint32_t Background, Text, Link, VLink, ALink, HeaderBg, HeaderText, RowsBg, OddBg, RowText;
};

// Indexed directly by the THTMLTemplate value, so the rows must stay in the order of that enum.
// htCustom has no row, and SetHTMLTemplate returns before it would look one up.
const RHTMLTemplate kTemplates[] = {
    {0xffffff, 0x000000, 0xff0000, 0x800080, 0x0000ff, 0x000000, 0xffffff, 0xffffff, 0xf3f3f3, 0x000000}, // BW
    {0x333399, 0xffffff, 0x69ef7d, 0xff00ff, 0x00ff00, 0xff0000, 0xffffff, 0x007aec, 0x006bce, 0xffffff}, // Classic
    {0x339966, 0xffffff, 0x0066cc, 0x923fc1, 0x0000ff, 0xcc0033, 0xffffff, 0xffffff, 0xfaf100, 0x000000}, // ColorFul
    {0xffffff, 0x000000, 0xff0000, 0x800080, 0x0000ff, 0x808080, 0xffffff, 0xffffff, 0xeeeeee, 0x000000}, // Gray
    {0xffffff, 0x000000, 0xff0000, 0x800080, 0x0000ff, 0xcec6b5, 0x000000, 0xdee7de, 0xfffbf0, 0x000000}, // MS_Money
    {0x317676, 0xffffff, 0xffe760, 0xcccc39, 0xffff00, 0x3a9393, 0xffffff, 0x276262, 0x367800, 0xffe760}, // Murky
    {0xffffff, 0x5f605f, 0xff0000, 0x800080, 0x0000ff, 0xcfc890, 0x000000, 0xffffff, 0xffffcf, 0x5f605f}, // Olive
    {0xffffff, 0x000000, 0xff0000, 0x800080, 0x0000ff, 0x068fe6, 0xffffff, 0xffffff, 0xfffcd9, 0x000000}, // Plain
    {0xffffff, 0x004080, 0xff0000, 0x800080, 0x0000ff, 0x336699, 0xffffff, 0xffffff, 0xffffcf, 0x000000}, // Simple
};

// #rrggbb as a colour with red in the low byte.
TColor fromRGB(uint32_t rgb)
{
    // Swaps the outer two bytes and keeps green in place: 0x006bce becomes 0xce6b00. HTMLColor
    // swaps them back for the page.
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

QString escapeMarkup(const QString& text)
{
    return XmlEscaped(text, TXmlEscape::Text);
}

QString fileNameOnly(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Pads to at least two digits: 7 gives "07", 12 gives "12", and 100 stays "100".
QString twoDigits(int n)
{
    return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
}

// A short write counts as a failure too, so a full disk ends the export with an exception and not
// with a truncated page.
void writeAll(QIODevice* device, const QByteArray& bytes)
{
    if (device->write(bytes) != bytes.size())
        throw EHalvaneError(DeviceErrorText(device));
}

} // namespace

THTMLOptions::THTMLOptions() : TextFont(QStringLiteral("Arial"), 12) {}

void THTMLOptions::SetStoredTextFont(const THalvaneFont& value)
{
    TextFont = value.Font;
    TextColor = value.Color;
    TextCharset = value.Charset;
    TextPitch = value.AskedPitch;
}

void TQHTMLWriter::Write(const QString& text)
{
    // The target is looked up again on each call. That is how one writer serves all pages:
    // OpenPageFile and WriteIndexFile only have to move FCurrent.
    auto* html = static_cast<THalvane4HTML*>(Owner());
    // Without a current stream the text is dropped and no error is raised.
    if (!html || !html->CurrentStream())
        return;
    WriteEncoded(html->CurrentStream(), text, html->Encoding());
}

QString TQHTMLWriter::AlignToStr(THalvaneColAlign align) const
{
    return AlignText(align, "Left", "Center", "Right");
}

THalvane4HTML::THalvane4HTML(QObject* owner) : THalvane4FormatText(owner)
{
    SetHeader({QStringLiteral("<br>")});
    SetFooter({QStringLiteral("<br>")});
    SetHTMLTemplate(htClassic);
}

THalvane4HTML::~THalvane4HTML() = default;

// Choosing a template copies its colours into the options, where they can be changed one by one
// afterwards. Choosing the template that is already set does nothing, so such changes survive.
void THalvane4HTML::SetHTMLTemplate(THTMLTemplate value)
{
    if (value == FOptions.HTMLTemplate || value < htBW || value > htCustom)
        return;
    FOptions.HTMLTemplate = value;
    // Custom only records the choice; the colours stay as the previous template or the user left
    // them.
    if (value == htCustom)
        return;
    const RHTMLTemplate& t = kTemplates[value];
    FOptions.HTMLOptions.BackgroundColor = fromRGB(t.Background);
    FOptions.HTMLOptions.TextColor = fromRGB(t.Text);
    FOptions.HTMLOptions.LinkColor = fromRGB(t.Link);
    FOptions.HTMLOptions.VLinkColor = fromRGB(t.VLink);
    FOptions.HTMLOptions.ALinkColor = fromRGB(t.ALink);
    FOptions.TableOptions.HeadersRowBgColor = fromRGB(t.HeaderBg);
    FOptions.TableOptions.HeadersRowFontColor = fromRGB(t.HeaderText);
    FOptions.TableOptions.TableBgColor = fromRGB(t.RowsBg);
    FOptions.TableOptions.OddRowBgColor = fromRGB(t.OddBg);
    FOptions.TableOptions.TableFontColor = fromRGB(t.RowText);
    // Only the family goes back to Arial; the point size and the other font attributes are kept.
    FOptions.HTMLOptions.TextFont.setFamily(QStringLiteral("Arial"));
}

QString THalvane4HTML::HTMLColor(TColor color)
{
    // TColor has red in the low byte and HTML wants it first, so the outer bytes change places.
    // The result is padded with zeros to six digits: 0xFF0000 gives "#0000ff".
    const auto c = uint32_t(color);
    const uint32_t swapped = ((c & 0xFF) << 16) | (c & 0xFF00FF00) | ((c >> 16) & 0xFF);
    return QStringLiteral("#%1").arg(swapped, 6, 16, QLatin1Char('0'));
}

QString THalvane4HTML::CharsetName(THalvaneEncoding encoding)
{
    static const THalvaneCharsetNames names{QStringLiteral("utf-8"),
                                            QStringLiteral("utf-16"),
                                            QStringLiteral("utf-32"),
                                            QStringLiteral("x-mac-ce"),
                                            QStringLiteral("macintosh"),
                                            WindowsCodePageName,
                                            IbmCodePageName};
    return HalvaneCharsetName(encoding, names);
}

// Both pointers start at the export's own stream. FBase stays there for the index page, while
// FCurrent moves from page file to page file. Neither owns the stream.
std::unique_ptr<THalvaneWriter> THalvane4HTML::CreateWriter(QIODevice* stream)
{
    FBase = stream;
    FCurrent = stream;
    return std::make_unique<TQHTMLWriter>(this, stream);
}

QString THalvane4HTML::EscapeText(const QString& text)
{
    // Most work is saved for texts that need no change: they are returned as they are. One blank,
    // control character, surrogate or noncharacter is enough to take the slow path. The markup
    // characters count only with FInterpretTags; without it a text holding them can pass through
    // unchanged.
    bool plain = true;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u' ' || u < 0x20 || ch.isSurrogate() || u >= 0xFFFE ||
            (FInterpretTags && (u == u'&' || u == u'<' || u == u'>' || u == u'"'))) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    // Blanks as no-break spaces, line breaks as <br> (with InterpretTags), the rest
    // through the XML escaper: the bytes of a binary BLOB that a page cannot hold are
    // left out, so that the page stays well-formed.
    QString out;
    out.reserve(text.size() + 16);
    // Start of the stretch not yet copied. Ordinary characters only extend it; flush passes it on
    // as a whole, and each replacement moves it past the replaced character.
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end <= runStart)
            return;
        const QStringView run = QStringView(text).mid(runStart, end - runStart);
        if (FInterpretTags)
            AppendXmlEscaped(out, run, TXmlEscape::Text);
        else
            AppendXmlChars(out, run);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char(' ')) {
            flush(i);
            // Each blank is replaced separately, so runs of blanks keep their width, which a
            // browser would otherwise collapse: "a  b" becomes "a&#160;&#160;b".
            out += QStringLiteral("&#160;");
            runStart = i + 1;
        } else if (FInterpretTags && (ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))) {
            flush(i);
            out += QStringLiteral("<br>");
            // A CR LF pair is one line break: "a\r\nb" gives "a<br>b". A lone CR or a lone LF
            // gives one break as well.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            runStart = i + 1;
        }
    }
    // The text after the last replacement is still pending here.
    flush(text.size());
    return out;
}

// A background file that does not exist counts as none. The style sheet and the table tag both
// depend on this answer: with an image, the row classes get no background colour, which would
// cover it.
bool THalvane4HTML::HasTableBackground() const
{
    return !FOptions.TableOptions.BackgroundFileName.isEmpty() &&
           QFileInfo::exists(FOptions.TableOptions.BackgroundFileName);
}

// A set flag in DefaultOptions means that the browser's own font name or size applies, so the line
// is left out.
void THalvane4HTML::AddFontLines(const QString& indent)
{
    if (!(FOptions.HTMLOptions.DefaultOptions & doFontName))
        FStyle << indent + QStringLiteral("font-family: %1;")
                               .arg(FOptions.HTMLOptions.TextFont.family());
    if (!(FOptions.HTMLOptions.DefaultOptions & doFontSize))
        FStyle << indent + QStringLiteral("font-size: %1pt;")
                               .arg(FOptions.HTMLOptions.TextFont.pointSize());
}

void THalvane4HTML::BeginExport()
{
    THalvane4FormatText::BeginExport();
    // The object can run more than once, so pages, style lines and flags of an earlier run are
    // cleared first.
    FPages.clear();
    FStyle.clear();
    FPageOpen = false;
    FStyleWritten = false;
    // A border colour other than white is drawn by an outer table of class TrBC, whose background
    // shows around the data table. StartPage and WritePageEnd both test this flag, so it is
    // settled once per run to keep their tags paired.
    FWrapper = FOptions.TableOptions.BorderColor != kWhite;
    const QString indent12(12, QLatin1Char(' '));
    const bool background = HasTableBackground();
    FStyle << QStringLiteral("  BODY { background: %1; color: %2;")
                  .arg(HTMLColor(FOptions.HTMLOptions.BackgroundColor),
                       HTMLColor(FOptions.HTMLOptions.TextColor));
    AddFontLines(QString(9, QLatin1Char(' ')));
    if (!FOptions.HTMLOptions.BackgroundFileName.isEmpty())
        FStyle << QStringLiteral("background-image: url(%1)")
                      .arg(FOptions.HTMLOptions.BackgroundFileName);
    FStyle << QStringLiteral("  }");
    FStyle
        << QStringLiteral("  A:link { color: %1 }").arg(HTMLColor(FOptions.HTMLOptions.LinkColor));
    FStyle << QStringLiteral("  A:visited { color: %1 }")
                  .arg(HTMLColor(FOptions.HTMLOptions.VLinkColor));
    FStyle << QStringLiteral("  A:active { color: %1 }")
                  .arg(HTMLColor(FOptions.HTMLOptions.ALinkColor));
    // Adds one class rule to the sheet. The closing brace is a line of its own, so any number of
    // declarations can stand before it.
    auto block = [&](const QString& head, TColor bg, TColor fg, const QString& extra) {
        FStyle << head;
        if (!background)
            FStyle << indent12 + QStringLiteral("background-color: %1;").arg(HTMLColor(bg));
        FStyle << indent12 + QStringLiteral("color: %1;").arg(HTMLColor(fg));
        if (!extra.isEmpty())
            FStyle << indent12 + extra;
        AddFontLines(indent12);
        FStyle << QStringLiteral("  }");
    };
    if (AllowCaptions())
        block(QStringLiteral("  .ThRows { "), FOptions.TableOptions.HeadersRowBgColor,
              FOptions.TableOptions.HeadersRowFontColor,
              QStringLiteral("font-weight: bold; text-align: center;"));
    block(QStringLiteral("  .TrRows {"), FOptions.TableOptions.TableBgColor,
          FOptions.TableOptions.TableFontColor, QString());
    // Odd and even rows differ in background only; both take the table's font colour.
    block(QStringLiteral("  .TrOdd  {"), FOptions.TableOptions.OddRowBgColor,
          FOptions.TableOptions.TableFontColor, QString());
    if (FWrapper)
        FStyle << QStringLiteral("  .TrBC { background-color: %1 }")
                      .arg(HTMLColor(FOptions.TableOptions.BorderColor));
}

void THalvane4HTML::WriteStyleFile()
{
    // Each page start calls this, but only the first call of a run writes the sheet. BeginExport
    // resets the flag.
    if (FStyleWritten)
        return;
    FStyleWritten = true;
    // A relative name is the page's link: the sheet goes beside the page, not into the
    // working folder.
    const bool beside = QFileInfo(FOptions.CSSFileName).isRelative() && !FileName().isEmpty();
    // With the page "out/a.html" and the sheet name "a.css" the sheet goes to "out/a.css". An
    // absolute sheet name is used as it stands.
    const QString path =
        beside ? QFileInfo(FileName()).dir().filePath(FOptions.CSSFileName) : FOptions.CSSFileName;
    // A sheet beside the page is staged with it; the one kept is the one beside the target.
    const QString kept = beside ? QFileInfo(TargetFileName()).dir().filePath(FOptions.CSSFileName)
                                : FOptions.CSSFileName;
    // An existing sheet, perhaps edited by hand, is kept unless overwriting was asked for. The
    // pages link to it either way.
    if (QFileInfo::exists(kept) && !FOptions.OverwriteCSSFile)
        return;
    QFile css(path);
    if (!css.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), css.errorString()));
    // In the page's encoding, so that the sheet reads like the page.
    const bool wide = Encoding() == enUTF16 || Encoding() == enUTF32;
    // UTF-16 and UTF-32 output starts with a signature, which EncodeBytes is not relied on to add;
    // it is written separately here as for the pages.
    if (wide)
        writeAll(&css, THalvaneWriter::Signature(Encoding()));
    writeAll(&css, THalvaneWriter::EncodeBytes(FStyle.join(kCRLF) + kCRLF, Encoding()));
}

// Common to the data pages and the index page. The charset named here comes from the same
// Encoding() the writer encodes with, so the two agree. HEAD is left open for the style part.
void THalvane4HTML::WriteHeadOpening()
{
    THalvaneWriter* w = GetWriter();
    w->WriteLn(QStringLiteral("<!DOCTYPE html>"));
    w->WriteLn(QStringLiteral("<HTML>"));
    w->WriteLn(QStringLiteral("<HEAD>"));
    w->WriteLn(QStringLiteral("<META http-equiv=\"content-type\" content=\"text/html; charset=%1\">")
                   .arg(CharsetName(Encoding())));
    w->WriteLn(QStringLiteral(" <Title>%1</Title>").arg(escapeMarkup(Title())));
}

void THalvane4HTML::WriteInlineStyle()
{
    THalvaneWriter* w = GetWriter();
    w->WriteLn(QStringLiteral("<Style type=\"text/css\">"));
    for (const QString& line : FStyle)
        w->WriteLn(line);
    w->WriteLn(QStringLiteral("</STYLE>"));
}

void THalvane4HTML::WritePageStart(const QString& pageFileName)
{
    THalvaneWriter* w = GetWriter();
    WriteHeadOpening();
    // An external sheet needs a file to lie beside. An export to a plain stream has none, so its
    // style goes into the page whatever UsingCSS says.
    if (FOptions.UsingCSS == usInternal || !FWritingFile) {
        WriteInlineStyle();
    } else {
        // The name made from the first page ("report.html" gives "report.css") is stored in the
        // options, so later pages and the index link to the same sheet.
        if (FOptions.CSSFileName.isEmpty())
            FOptions.CSSFileName =
                QFileInfo(pageFileName).completeBaseName() + QStringLiteral(".css");
        w->WriteLn(QStringLiteral(" <link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">")
                       .arg(FOptions.CSSFileName));
        WriteStyleFile();
    }
    w->WriteLn(QStringLiteral("</HEAD>"));
    w->WriteLn(QStringLiteral("<BODY>"));
    // The byte offset right after the BODY tag and before the header lines: the place for the top
    // navigation. It must be taken before the header is written.
    if (PageFiles() && !FPages.empty())
        FPages.back().HeaderPos = FCurrent->pos();
    for (const QString& line : Header())
        w->WriteLn(line);
}

QString THalvane4HTML::PageFileName(int page) const
{
    return NumberedFileName(FileName(), page, kPageDigits);
}

void THalvane4HTML::OpenPageFile()
{
    // The previous page must be finished while FCurrent still points to its file; after the switch
    // its closing tags would land in the new page.
    if (FPageOpen)
        WritePageEnd();
    // Pages count from 1, and page n is kept at FPages[n - 1].
    const int page = int(FPages.size()) + 1;
    const QString name = PageFileName(page);
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(name), file->errorString()));
    if (FPageFile)
        FPageFile->close();
    FPageFile = std::move(file);
    FCurrent = FPageFile.get();
    // An offset of -1 means that the place was not reached yet; InsertNavigation skips such
    // places.
    FPages.push_back({name, -1, -1});
    // Each page file is a document of its own and needs its own signature. It goes before any
    // text, so the offsets taken later include it.
    if (Encoding() == enUTF16 || Encoding() == enUTF32)
        writeAll(FCurrent, THalvaneWriter::Signature(Encoding()));
}

void THalvane4HTML::StartPage()
{
    // Without page files the whole export is one page in the current stream, and the signature
    // goes there.
    if (PageFiles())
        OpenPageFile();
    else if (Encoding() == enUTF16 || Encoding() == enUTF32)
        writeAll(FCurrent, THalvaneWriter::Signature(Encoding()));
    WritePageStart(PageFiles() ? FPages.back().FileName : FileName());
    FPageOpen = true;
    THalvaneWriter* w = GetWriter();
    // The form holds the whole table: a form inside a table is not markup.
    if (FOptions.BoolAsCheckBox)
        w->WriteLn(QStringLiteral("<Form>"));
    if (FWrapper) {
        w->WriteLn(QStringLiteral("<Table cellspacing=0 cellpadding=0 class=\"TrBC\">"));
        w->WriteLn(QStringLiteral("<tr><td>"));
    }
    if (HasTableBackground())
        w->WriteLn(
            QStringLiteral(
                "<Table Border=\"%1\" Cellpadding=\"%2\" Cellspacing=\"%3\" Background=\"%4\">")
                .arg(FOptions.TableOptions.Border)
                .arg(FOptions.TableOptions.CellPadding)
                .arg(FOptions.TableOptions.CellSpacing)
                .arg(FOptions.TableOptions.BackgroundFileName));
    else
        w->WriteLn(QStringLiteral("<Table Border=\"%1\" Cellpadding=\"%2\" Cellspacing=\"%3\">")
                       .arg(FOptions.TableOptions.Border)
                       .arg(FOptions.TableOptions.CellPadding)
                       .arg(FOptions.TableOptions.CellSpacing));
    // The captions belong to the page start, so each page of a split export repeats them.
    if (AllowCaptions()) {
        w->WriteLn(QStringLiteral("  <tr>"));
        for (int i = 0; i < Columns().Count(); ++i)
            w->WriteLn(QStringLiteral("    <td class=\"ThRows\">%1</td>").arg(GetColCaption(i)));
        w->WriteLn(QStringLiteral("  </tr>"));
    }
}

// Closes what StartPage opened, in reverse order: data table, wrapper table, form. The conditions
// must match those in StartPage, or the tags no longer pair up.
void THalvane4HTML::WritePageEnd()
{
    THalvaneWriter* w = GetWriter();
    w->WriteLn(QStringLiteral("</Table>"));
    if (FWrapper) {
        w->WriteLn(QStringLiteral("</td></tr>"));
        w->WriteLn(QStringLiteral("</Table>"));
    }
    if (FOptions.BoolAsCheckBox)
        w->WriteLn(QStringLiteral("</Form>"));
    for (const QString& line : Footer())
        w->WriteLn(line);
    // The byte offset after the footer lines and before the closing BODY tag: the place for the
    // bottom navigation.
    if (PageFiles() && !FPages.empty())
        FPages.back().FooterPos = FCurrent->pos();
    w->WriteLn(QStringLiteral("</BODY>"));
    w->WriteLn(QStringLiteral("</HTML>"));
    // Keeps AfterExportData, EndExport and OpenPageFile from closing the same page a second time.
    FPageOpen = false;
}

void THalvane4HTML::BeforeExportData()
{
    THalvane4FormatText::BeforeExportData();
    // No row will start the page: it holds the captions only.
    if (IsSourceEmpty())
        StartPage();
}

void THalvane4HTML::WriteDataRow()
{
    // With page files and MaxRecords 100, records 0, 100 and 200 each start a page. PageFiles()
    // stands before the modulo, so a single-page export never reaches it.
    if (RecordCounter() == 0 || (PageFiles() && RecordCounter() % FOptions.MaxRecords == 0) ||
        !FPageOpen)
        StartPage();
    THalvaneWriter* w = GetWriter();
    // The striping starts afresh on each page: with MaxRecords 3, record 3 is the first of its
    // page and gets TrOdd. A MaxRecords of 0 means no limit and must not be used as a divisor.
    const int inPage =
        FOptions.MaxRecords > 0 ? RecordCounter() % FOptions.MaxRecords : RecordCounter();
    const QString cls = (inPage + 1) % 2 == 1 ? QStringLiteral("TrOdd") : QStringLiteral("TrRows");
    QString row = QStringLiteral("  <tr>\r\n");
    for (int i = 0; i < ExportRow().Count(); ++i) {
        row += QStringLiteral("    <td class=\"");
        row += cls;
        // The td tag is left open on purpose: the text from FormatCellValue begins with the
        // remaining attributes and closes the tag itself, as in " align=Left>value".
        row += QLatin1Char('"');
        row += GetCellText(*ExportRow().Items(i));
        row += QStringLiteral("</td>\r\n");
    }
    row += QStringLiteral("  </tr>\r\n");
    w->Write(row);
}

// Returns more than the value: the rest of the cell's opening tag, its ">" and then the content.
// WriteDataRow relies on this form.
QString THalvane4HTML::FormatCellValue(const QString& text, const THalvaneColumn& column)
{
    QString value = THalvane4FormatText::FormatCellValue(text, column);
    THalvaneColAlign align = column.Align;
    if (column.ColType == ectBoolean && FOptions.BoolAsCheckBox) {
        // The texts are compared without regard to case. A value that matches neither, such as a
        // NULL text, stays text and gets no check box.
        if (value.compare(Formats()->BooleanFalse(), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("<Input type=\"checkbox\"/>");
        else if (value.compare(Formats()->BooleanTrue(), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("<Input type=\"checkbox\" checked=\"\"/>");
    }
    const TColor defaultBackground = RecordCounter() % 2 == 0 ? FOptions.TableOptions.OddRowBgColor
                                                              : FOptions.TableOptions.TableBgColor;
    TColor background = defaultBackground;
    const QFont& base = FOptions.HTMLOptions.TextFont;
    QFont font(base);
    // A column index below zero is reported to the event handlers as column 0.
    const int col = std::max(0, column.Index);
    // The handler may change the value, alignment, font and background. The defaults are kept
    // aside so that only real differences are written below.
    DoGetCellParams(RecordCounter(), col, value, align, &font, background);
    TColor color = FOptions.HTMLOptions.TextColor;
    if (OnGetCellFontColor)
        OnGetCellFontColor(this, RecordCounter(), col, value, color);

    QString attributes = QStringLiteral(" align=");
    attributes += GetWriter()->AlignToStr(align);
    QString style;
    // Inline styles carry only what departs from the defaults, so ordinary cells stay short and
    // take their look from the row class.
    if (background != defaultBackground)
        style += QStringLiteral("background-color: %1; ").arg(HTMLColor(background));
    // Only the event changes the font.
    const bool fontChanged = OnGetCellParams && !(font == base);
    if (fontChanged && font.family().compare(base.family(), Qt::CaseInsensitive) != 0)
        style += QStringLiteral("font-family: %1; ").arg(font.family());
    if (fontChanged && font.pointSize() != base.pointSize())
        style += QStringLiteral("font-size: %1pt; ").arg(font.pointSize());
    if (color != FOptions.HTMLOptions.TextColor)
        style += QStringLiteral("color: %1; ").arg(HTMLColor(color));
    // One difference writes all three properties, with explicit normal values for the others. A
    // font made bold gives "font-weight: bold; font-style: normal; text-decoration: none".
    if (fontChanged &&
        (font.bold() != base.bold() || font.italic() != base.italic() || font.underline() != base.underline())) {
        style += QStringLiteral("font-weight: %1; ").arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"));
        style += QStringLiteral("font-style: %1; ").arg(font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
        style += QStringLiteral("text-decoration: %1; ")
                     .arg(font.underline() ? QStringLiteral("underline") : QStringLiteral("none"));
    }
    if (!style.isEmpty()) {
        // Each declaration ends in "; ", so the last two characters are surplus.
        style.chop(2);
        attributes += QStringLiteral(" style=\"");
        attributes += style;
        attributes += QLatin1Char('"');
    }
    attributes += QLatin1Char('>');
    attributes += value;
    return attributes;
}

void THalvane4HTML::AfterExportData()
{
    if (FPageOpen)
        WritePageEnd();
    THalvane4FormatText::AfterExportData();
}

// Builds the navigation bar for one page, counted from 1. It needs the final number of pages,
// which is why it is made after the export and not while the pages are written.
QStringList THalvane4HTML::BuildNavigation(int page, bool top) const
{
    const int count = int(FPages.size());
    auto link = [](const QString& address, const QString& text) {
        return QStringLiteral("    <td><a href=\"%1\">%2</a></td>").arg(address, text);
    };
    // Links use the bare file name, so they work as long as the pages stay together in one folder.
    auto pageName = [&](int n) { return fileNameOnly(FPages[size_t(n - 1)].FileName); };
    QStringList lines;
    if (!top)
        lines << QStringLiteral("<br>");
    lines << QStringLiteral("<Table Border=\"0\" Cellpadding=\"4\" Cellspacing=\"1\">") << QStringLiteral("  <tr>");
    if (FOptions.GenerateIndex)
        lines << link(fileNameOnly(FileName()), FOptions.Navigation.IndexLinkTitle);
    lines << link(pageName(1), FOptions.Navigation.FirstLinkTitle);
    // Prior and next wrap around: of 5 pages, page 1 has page 5 as its prior page, and page 5 has
    // page 1 as its next.
    lines << link(pageName(page == 1 ? count : page - 1), FOptions.Navigation.PriorLinkTitle);
    // The current page appears in bold without a link; the other numbers are links.
    for (int m = 1; m <= count; ++m)
        lines << (m == page ? QStringLiteral("    <td><b>%1</b></td>").arg(twoDigits(m)) : link(pageName(m), twoDigits(m)));
    lines << link(pageName(page == count ? 1 : page + 1), FOptions.Navigation.NextLinkTitle);
    lines << link(pageName(count), FOptions.Navigation.LastLinkTitle);
    lines << QStringLiteral("  </tr>") << QStringLiteral("</Table>");
    if (top)
        lines << QStringLiteral("<br>");
    return lines;
}

void THalvane4HTML::WriteIndexFile()
{
    THalvaneWriter* w = GetWriter();
    // The data pages went to their own files, so the main stream is free for the index. Moving
    // FCurrent back is enough to send the writer's text there.
    FCurrent = FBase;
    if (Encoding() == enUTF16 || Encoding() == enUTF32)
        writeAll(FCurrent, THalvaneWriter::Signature(Encoding()));
    WriteHeadOpening();
    if (FOptions.UsingCSS == usExternal) {
        w->WriteLn(QStringLiteral(" <link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">")
                       .arg(FOptions.CSSFileName));
    } else {
        WriteInlineStyle();
    }
    w->WriteLn(QStringLiteral("</HEAD>"));
    w->WriteLn(QStringLiteral("<BODY>"));
    w->WriteLn(QStringLiteral("<UL>"));
    for (int n = 1; n <= int(FPages.size()); ++n) {
        const QString name = fileNameOnly(FPages[size_t(n - 1)].FileName);
        w->WriteLn(QStringLiteral("<LI>"));
        // The link text is the template followed by the page number: "Page " gives "Page 03" for
        // the third page. With an empty template it is the file name.
        w->WriteLn(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(name, FOptions.Navigation.IndexLinkTemplate.isEmpty()
                                      ? name
                                      : FOptions.Navigation.IndexLinkTemplate + twoDigits(n)));
    }
    w->WriteLn(QStringLiteral("</UL>"));
    w->WriteLn(QStringLiteral("</BODY>"));
    w->WriteLn(QStringLiteral("</HTML>"));
}

// Adds the navigation bars to page files that are already complete, at the offsets noted in
// FPages. Each file is read whole into memory and rewritten from the first insertion on.
void THalvane4HTML::InsertNavigation()
{
    // The last page is still open. Closing it writes out its buffered bytes, without which the
    // file reopened by name below could be incomplete.
    if (FPageFile) {
        FPageFile->close();
        FPageFile.reset();
    }
    FCurrent = FBase;
    for (int n = 1; n <= int(FPages.size()); ++n) {
        const TPage& page = FPages[size_t(n - 1)];
        QFile file(page.FileName);
        if (!file.open(QIODevice::ReadWrite))
            throw EHalvaneError(QStringLiteral("Cannot open file \"%1\". %2")
                                    .arg(QDir::toNativeSeparators(page.FileName), file.errorString()));
        // The offsets count bytes, so the bar has to be encoded like the page before it can be
        // inserted.
        auto encoded = [&](const QStringList& lines) {
            return THalvaneWriter::EncodeBytes(lines.join(kCRLF) + kCRLF, Encoding());
        };
        const QByteArray top =
            FOptions.Navigation.OnTop ? encoded(BuildNavigation(n, true)) : QByteArray();
        const QByteArray bottom =
            FOptions.Navigation.OnBottom ? encoded(BuildNavigation(n, false)) : QByteArray();
        QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EHalvaneError(DeviceErrorText(&file));
        // The bottom goes in first because inserting moves everything behind it. With offsets 200
        // and 900, a top bar of 50 bytes inserted first would shift the footer place to 950.
        if (!bottom.isEmpty() && page.FooterPos >= 0)
            content.insert(page.FooterPos, bottom);
        if (!top.isEmpty() && page.HeaderPos >= 0)
            content.insert(page.HeaderPos, top);
        // Bytes before the first insertion are unchanged and need no rewriting. The content can
        // only have grown, so the new tail covers the old one and the file needs no truncation.
        const qint64 from = !top.isEmpty() && page.HeaderPos >= 0 ? page.HeaderPos
                                                                  : (page.FooterPos >= 0 ? page.FooterPos : content.size());
        if (!file.seek(from))
            throw EHalvaneError(DeviceErrorText(&file));
        writeAll(&file, content.mid(from));
        file.close();
    }
}

void THalvane4HTML::EndExport()
{
    // Closes a page that AfterExportData has not closed already.
    if (FPageOpen && GetWriter())
        WritePageEnd();
    if (FOptions.MaxRecords > 0 && FWritingFile && GetWriter()) {
        if (FOptions.GenerateIndex)
            WriteIndexFile();
        // A single page has nowhere to navigate to, so it gets no bar.
        if ((FOptions.Navigation.OnTop || FOptions.Navigation.OnBottom) && FPages.size() > 1)
            InsertNavigation();
    }
    if (FPageFile) {
        FPageFile->close();
        FPageFile.reset();
    }
    // FCurrent may still point to the page file just destroyed; it goes back to the main stream
    // before the base class ends the export.
    FCurrent = FBase;
    THalvane4FormatText::EndExport();
}

void THalvane4HTML::Execute()
{
    RunStamped(
        [this] {
            QFile file(FileName());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw EHalvaneError(
                    QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(FileName()), file.errorString()));
            // Marks a run that has a file name to work with, which an external sheet, the index
            // and the navigation all require.
            FWritingFile = true;
            ExportToStream(&file);
            // QFile buffers its writes, so an error may show up only now. Flushing before the
            // close lets it be reported.
            if (!file.flush())
                throw EHalvaneError(DeviceErrorText(&file));
            file.close();
        },
        [this] {
            // The main file was local to the first function and no longer exists, so no pointer to
            // it may remain.
            FWritingFile = false;
            FPageFile.reset();
            FBase = FCurrent = nullptr;
        });
}

QString THalvane4HTML::GetShowFileName()
{
    const QString shown = THalvane4FormatText::GetShowFileName();
    // Without an index the records are in the numbered pages and not in the main file, so the
    // first page is shown. If it does not exist, the main name is returned.
    if (FOptions.MaxRecords > 0 && !FOptions.GenerateIndex) {
        const QString first = NumberedFileName(shown, 1, kPageDigits);
        if (QFileInfo::exists(first))
            return first;
    }
    return shown;
}

QString THalvane4HTML::GetPrintFileName()
{
    return GetShowFileName();
}

// A missing file leaves the style as it is. Loading changes colours and font but not the recorded
// template choice.
void THalvane4HTML::LoadStyleFromFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    TQIniFile ini(fileName);
    const QString h = QStringLiteral("HTML options");
    const QString t = QStringLiteral("Table options");
    // The present value serves as the default, so a key absent from the file keeps its setting.
    const auto read = [&ini](const QString& section, const char* key, TColor& value) {
        value = ini.ReadInt(section, QLatin1String(key), value);
    };
    THTMLOptions& page = FOptions.HTMLOptions;
    TTableOptions& table = FOptions.TableOptions;
    read(h, "Background-color", page.BackgroundColor);
    read(h, "Font-color", page.TextColor);
    page.TextFont.setFamily(
        ini.ReadWideString(h, QStringLiteral("Font-family"), page.TextFont.family()));
    // Qt accepts only point sizes above zero, so a stored 0 or -1 becomes 1.
    page.TextFont.setPointSize(
        std::max(1, ini.ReadInt(h, QStringLiteral("Font-size"), page.TextFont.pointSize())));
    read(h, "LinkColor", page.LinkColor);
    read(h, "VLinkColor", page.VLinkColor);
    read(h, "ALinkColor", page.ALinkColor);
    read(t, "Header-bgcolor", table.HeadersRowBgColor);
    read(t, "Header-color", table.HeadersRowFontColor);
    read(t, "Table-color", table.TableFontColor);
    read(t, "Even_row-bgcolor", table.TableBgColor);
    read(t, "Odd_row-bgcolor", table.OddRowBgColor);
    read(t, "Border-color", table.BorderColor);
}

// Section and key names must match those in LoadStyleFromFile, where an unknown key is simply
// passed over. Colours are stored as TColor numbers, with red in the low byte. Border width, cell
// spacing and background images are not part of a saved style.
void THalvane4HTML::SaveStyleToFile(const QString& fileName)
{
    TQIniFile ini(fileName);
    const QString h = QStringLiteral("HTML options");
    const QString t = QStringLiteral("Table options");
    ini.WriteInt(h, QStringLiteral("Background-color"), FOptions.HTMLOptions.BackgroundColor);
    ini.WriteInt(h, QStringLiteral("Font-color"), FOptions.HTMLOptions.TextColor);
    ini.WriteWideString(h, QStringLiteral("Font-family"), FOptions.HTMLOptions.TextFont.family());
    ini.WriteInt(h, QStringLiteral("Font-size"), FOptions.HTMLOptions.TextFont.pointSize());
    ini.WriteInt(h, QStringLiteral("LinkColor"), FOptions.HTMLOptions.LinkColor);
    ini.WriteInt(h, QStringLiteral("VLinkColor"), FOptions.HTMLOptions.VLinkColor);
    ini.WriteInt(h, QStringLiteral("ALinkColor"), FOptions.HTMLOptions.ALinkColor);
    ini.WriteInt(t, QStringLiteral("Header-bgcolor"), FOptions.TableOptions.HeadersRowBgColor);
    ini.WriteInt(t, QStringLiteral("Header-color"), FOptions.TableOptions.HeadersRowFontColor);
    ini.WriteInt(t, QStringLiteral("Table-color"), FOptions.TableOptions.TableFontColor);
    ini.WriteInt(t, QStringLiteral("Even_row-bgcolor"), FOptions.TableOptions.TableBgColor);
    ini.WriteInt(t, QStringLiteral("Odd_row-bgcolor"), FOptions.TableOptions.OddRowBgColor);
    ini.WriteInt(t, QStringLiteral("Border-color"), FOptions.TableOptions.BorderColor);
    ini.UpdateFile();
}

THalvaneColumnSettings THalvane4HTML::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4FormatText::ColumnSettings();
    AddAlignSettings(s);
    return s;
}

} // namespace harlock
