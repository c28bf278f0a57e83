/*
 * Writes a report as linked HTML pages in one folder, together with their style sheet and button
 * images. Execute prepares the folder, lets WriteReport produce the pages and then opens the index
 * page if asked to. Each page goes through WritePage, which writes the frame and hands a
 * THTMLWriter to a callback for the body. ObjectFiles ties an object's kind and name to one file
 * name, so that pages and the links to them agree. A cancel is the Aborted flag plus
 * HTMLReportException, which Execute treats as a quiet end, while other exceptions reach the
 * caller.
 */
#include "reports/HTMLReport.h"

#include "reports/HTMLSyntExport.h"
#include "foundation/charsets/EncoderStream.h"
#include "shell/HTMLReportCSS.h"
#include "sqleditor/control/SQLUniSyn.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QUrl>

#include <cstdlib>

namespace harlock {

namespace {

const QString Delimiter = QStringLiteral("/");

// Prefixes the kind's number, so objects of different kinds may share a name: kind 2 with ORDERS
// gives 2:ORDERS. The number holds no colon, so two different pairs cannot give the same key.
QString NameKey(THTMLReportObjectType kind, const QString& name)
{
    return QString::number(int(kind)) + QLatin1Char(':') + name;
}

// A placeholder picture for an image the caller left empty, so that every page's image exists.
QImage ImageOrPlaceholder(const QImage& image)
{
    if (!image.isNull())
        return image;
    QImage blank(16, 16, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
}

} // namespace

QString HTMLReportObjectTypeName(THTMLReportObjectType kind)
{
    // A value outside the enumeration has no key and gives an empty string.
    return QString::fromLatin1(
        QMetaEnum::fromType<THTMLReportObjectType>().valueToKey(int(kind)));
}

bool HTMLReportObjectTypeFromName(const QString& name, THTMLReportObjectType& kind)
{
    bool ok = false;
    const int value =
        QMetaEnum::fromType<THTMLReportObjectType>().keyToValue(name.toLatin1().constData(), &ok);
    // An unknown name leaves the caller's kind as it was.
    if (ok)
        kind = THTMLReportObjectType(value);
    return ok;
}

// ---- THTMLReportObjectFiles

int THTMLReportObjectFiles::Find(THTMLReportObjectType kind, const QString& name) const
{
    // Gives -1 for an unregistered name. Unlike file names, object names are matched with their
    // case.
    return FByName.value(NameKey(kind, name), -1);
}

bool THTMLReportObjectFiles::FileNameTaken(THTMLReportObjectType kind,
                                           const QString& fileName) const
{
    // Case is folded because some file systems treat Orders.html and ORDERS.html as one file, and
    // the second page would overwrite the first.
    return FByFileName.contains(NameKey(kind, fileName.toCaseFolded()));
}

void THTMLReportObjectFiles::Add(const THTMLReportObjectFile& item)
{
    // Read before the push, so that it is the new item's position.
    const int index = Count();
    FItems.push_back(item);
    // The first of equal names is the one found.
    if (!FByName.contains(NameKey(item.Kind, item.Name)))
        FByName.insert(NameKey(item.Kind, item.Name), index);
    FByFileName.insert(NameKey(item.Kind, item.FileName.toCaseFolded()), index);
}

// ---- THTMLWriter

void THTMLWriter::WriteText(const QString& markup)
{
    // UTF-8 matches the charset WritePage declares in the META tag. The result of the write is not
    // looked at here; WritePage asks the file for errors once the page is complete.
    Stream->write(markup.toUtf8());
}

void THTMLWriter::WriteNarrowText(const QByteArray& markup)
{
    WriteText(DecodeText(markup, ctAscii));
}

void THTMLWriter::WriteLine(const QString& markup)
{
    WriteText(markup + QLatin1String("\r\n"));
}

void THTMLWriter::BeginTable(const QString& width)
{
    // The width goes into the tag without quotes, so it has to be a single value without spaces,
    // such as 100%.
    if (width.isEmpty())
        WriteLine(QStringLiteral("<TABLE CLASS=\"dtArg\" CELLSPACING=\"0\">"));
    else
        WriteLine(QStringLiteral("<TABLE CLASS=\"dtArg\" CELLSPACING=\"0\" WIDTH=%1>").arg(width));
}

void THTMLWriter::WriteHeaderCell(const QString& width, const QString& caption)
{
    if (width.isEmpty())
        WriteLine(QStringLiteral("<TH><P CLASS=\"Base2\"><B>%1</B></P></TH>").arg(EscapeHTML(caption)));
    else
        WriteLine(QStringLiteral("<TH WIDTH=\"%1\"><P CLASS=\"Base2\"><B>%2</B></P></TH>")
                      .arg(width, EscapeHTML(caption)));
}

void THTMLWriter::EndTable()
{
    WriteLine(QStringLiteral("</TABLE>"));
}

void THTMLWriter::BeginRow()
{
    WriteLine(QStringLiteral("<TR>"));
}

void THTMLWriter::EndRow()
{
    WriteLine(QStringLiteral("</TR>"));
}

// Takes finished HTML, so plain text has to be escaped first, as WriteTextCell does. The other
// cell methods end up here, which gives their cells the same paragraph class and alignment
// handling.
void THTMLWriter::WriteCellMarkup(const QString& markup, const QString& align)
{
    QString out = align.isEmpty() ? QStringLiteral("<TD>")
                                  : QStringLiteral("<TD ALIGN=\"%1\">").arg(EscapeHTML(align));
    out += QLatin1String("<P CLASS=\"Base2\">");
    // Empty content and a lone NUL character both become a non-breaking space, so the cell is
    // never left without content.
    out += markup.isEmpty() || markup == QString(QChar(0)) ? QStringLiteral("&nbsp;") : markup;
    out += QLatin1String("</P></TD>\r\n");
    WriteText(out);
}

void THTMLWriter::WriteTextCell(const QString& text, const QString& align)
{
    // The NUL test has to see the raw text, before escaping can change it.
    WriteCellMarkup(text == QString(QChar(0)) ? QString() : EscapeHTML(text), align);
}

void THTMLWriter::WriteCommentCell(const QString& comment)
{
    WriteCellMarkup(CommentToHTML(comment), {});
}

// The prefix leads from the page's folder back to the report folder, where Prepare puts
// Images/Yes.bmp. An unchecked cell gets the blank filler of WriteCellMarkup.
void THTMLWriter::WriteCheckCell(bool checked, const QString& prefix)
{
    const QString image = checked ? QStringLiteral("<IMG SRC=\"%1\" BORDER=\"0\">")
                                        .arg(MakeHref(prefix + QLatin1String("Images/Yes.bmp")))
                                  : QString();
    WriteCellMarkup(image, QStringLiteral("middle"));
}

void THTMLWriter::WriteLinkCell(const QString& page, const QString& text)
{
    // The page name is encoded in the same way as WritePage encodes the file name, so the link
    // meets the file. An empty page gives plain text instead of a link.
    WriteHrefCell(page.isEmpty() ? QString() : MakePathPart(page), text);
}

void THTMLWriter::WriteFolderLinkCell(const QString& folder, const QString& page,
                                      const QString& text)
{
    // Folder Tables and page A.html give Tables/A.html. Only the page goes through MakePathPart;
    // the folder may hold slashes of its own.
    QString target = folder;
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    WriteHrefCell(page.isEmpty() ? QString() : target + MakePathPart(page), text);
}

void THTMLWriter::WriteHrefCell(const QString& href, const QString& text)
{
    if (href.isEmpty()) {
        WriteTextCell(text);
        return;
    }
    WriteCellMarkup(LinkMarkup(href, EscapeText(text)), {});
}

QString THTMLWriter::LinkMarkup(const QString& href, const QString& markup)
{
    // Passing both values to one arg call fills them in a single pass. With chained calls, an
    // encoded character such as %2F in the address would be read as the second place marker.
    return QStringLiteral("<A HREF=\"%1\">%2</A>").arg(MakeHref(href), markup);
}

void THTMLWriter::WriteLink(const QString& href, const QString& markup)
{
    WriteText(LinkMarkup(href, markup));
}

void THTMLWriter::BeginParagraph(const QString& cls)
{
    WriteText(QStringLiteral("<P CLASS=\"%1\">").arg(EscapeHTML(cls)));
}

void THTMLWriter::EndParagraph()
{
    WriteText(QStringLiteral("</P>"));
}

void THTMLWriter::WriteSpace()
{
    WriteText(QStringLiteral("&nbsp;"));
}

void THTMLWriter::WriteNewLine()
{
    WriteText(QStringLiteral("\r\n"));
}

void THTMLWriter::WriteImage(const QString& src)
{
    WriteText(QStringLiteral("<IMG SRC=\"%1\" BORDER=\"0\">").arg(MakeHref(src)));
}

void THTMLWriter::WriteHeading(const QString& text)
{
    WriteText(QStringLiteral("<P CLASS=\"Header1\">%1</P>\r\n").arg(EscapeHTML(text)));
}

void THTMLWriter::WriteEmptyParagraph()
{
    WriteText(QStringLiteral("<P CLASS=\"Base\">&nbsp;</P>\r\n"));
}

void THTMLWriter::WriteBaseParagraph(const QString& text)
{
    WriteText(QStringLiteral("<P CLASS=\"Base\">%1</P>").arg(EscapeHTML(text)));
}

void THTMLWriter::WriteSectionEntry(int count, const QString& path, const QString& caption)
{
    BeginParagraph(QStringLiteral("Base"));
    // An empty section gets its caption without a link but still shows its count, as in (0).
    if (count <= 0)
        WriteText(EscapeHTML(caption));
    else
        WriteLink(path + QLatin1String("/Index.html"), EscapeHTML(caption));
    WriteText(QStringLiteral("\r\n&nbsp;(%1)</P>").arg(count));
}

// ---- THTMLReport

THTMLReport::THTMLReport() = default;
THTMLReport::~THTMLReport() = default;

void THTMLReport::SetSyntaxAnalyzer(TSQLUniSyn* analyzer)
{
    FSyntaxAnalyzer = analyzer;
    // The own analyzer was built from the previous one; dropping it makes HighlightDDL build a new
    // one on its next call.
    FOwnAnalyzer.reset();
}

QString THTMLReport::GetFolder() const
{
    // Adds the final slash that the callers rely on when they append file names. An empty folder
    // stays empty, which is how Prepare notices that none was set.
    QString folder = QDir::fromNativeSeparators(Folder);
    if (!folder.isEmpty() && !folder.endsWith(Delimiter))
        folder += Delimiter;
    return folder;
}

void THTMLReport::Execute()
{
    // Stands outside the try block: when the preparation fails, no event handler runs and Finish
    // is not called.
    Prepare();
    FFailed = false;
    try {
        if (OnBeforeExecute)
            OnBeforeExecute(this);
        try {
            WriteReport();
        } catch (const HTMLReportException&) {
            // A cancel ends the pages only. OnAfterExecute still runs, and the flag keeps Finish
            // from opening an incomplete report.
            Aborted = true;
        }
        if (OnAfterExecute)
            OnAfterExecute(this);
    } catch (...) {
        // Set before Finish, which would otherwise open the index page of a failed report. The
        // exception then goes on to the caller.
        FFailed = true;
        Finish();
        throw;
    }
    Finish();
}

void THTMLReport::Prepare()
{
    Aborted = false;
    // Stores the normalised folder, so the paths below can be built by simply appending names.
    // Without a folder the report goes beside the program.
    Folder = GetFolder();
    if (Folder.isEmpty())
        Folder = QCoreApplication::applicationDirPath() + Delimiter;
    if (!QDir().mkpath(Folder))
        throw Exception(QStringLiteral("Cannot create the folder %1").arg(Folder));
    QFile css(Folder + QLatin1String("HTMLReport.css"));
    if (!css.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(css.fileName(), css.errorString()));
    const QStringList sheet = StyleSheet.isEmpty() ? HTMLReportStyleSheet() : StyleSheet;
    css.write(sheet.join(QLatin1String("\r\n")).toUtf8());
    css.close();
    const QString images = Folder + QLatin1String("Images") + Delimiter;
    if (!QDir().mkpath(images))
        throw Exception(QStringLiteral("Cannot create the folder %1").arg(images));
    // The file names are fixed because pages link to them: WritePage uses the three Go pictures,
    // and WriteCheckCell uses Yes.bmp. Pointers avoid copying the images into the list.
    const std::pair<const QImage*, const char*> pictures[] = {
        {&GoPrevImage, "GoPrev.bmp"}, {&GoIndexImage, "GoIndex.bmp"}, {&GoNextImage, "GoNext.bmp"},
        {&YesImage, "Yes.bmp"},       {&PKImage, "PK.bmp"},           {&FKImage, "FK.bmp"}};
    for (const auto& [image, name] : pictures) {
        const QString file = images + QLatin1String(name);
        if (!ImageOrPlaceholder(*image).save(file, "BMP"))
            throw Exception(QStringLiteral("Cannot write %1").arg(file));
    }
}

void THTMLReport::Finish()
{
    if (OpenReport && !Aborted && !FFailed)
        OpenIndexPage();
}

void THTMLReport::OpenIndexPage()
{
    const QString page = GetFolder() + QLatin1String("Index.html");
    // A handler replaces the desktop's browser altogether; it is given the full path of the index
    // page.
    if (OnOpenPage)
        OnOpenPage(page);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

void THTMLReport::DoProgress(const QString& name)
{
    if (OnProgress)
        OnProgress(this, name, Aborted);
    // Tested after the handler has run, so a cancel made there stops the report at this object and
    // not at the next one.
    if (Aborted)
        throw HTMLReportException();
}

// The addresses of the three buttons and the style sheet are relative to the page being written,
// as is imagesPrefix, which leads to the pictures. The body callback may be empty, which leaves
// just the frame; arg is passed on to it untouched.
void THTMLReport::WritePage(const QString& fileName, const QString& title,
                            const QString& styleSheet, const QString& heading, const QString& prev,
                            const QString& index, const QString& next, const QString& imagesPrefix,
                            const TBodyWriter& body, int arg)
{
    // Checked before the file is opened, so a cancelled report neither creates nor truncates
    // another page.
    if (Aborted)
        throw HTMLReportException();
    const QString path = QDir::fromNativeSeparators(fileName);
    // For Out/Tables/A.html the last slash is at 10, so cut is 11 and the parts are Out/Tables/
    // and A.html. Without a slash the search gives -1 and cut is 0, which makes the whole path the
    // file name.
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString file = path.left(cut) + MakePathPart(path.mid(cut));
    QFile stream(file);
    if (!stream.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(file, stream.errorString()));
    THTMLWriter w(&stream);
    const QString images = ToURLPath(imagesPrefix);
    auto button = [&](const char* indent, const QString& target, const char* alt,
                      const char* image) {
        w.WriteLine(QStringLiteral("%1<A HREF=\"%2\"><IMG ALT=\"%3\" SRC=\"%4\" BORDER=\"0\"></A>")
                        .arg(QLatin1String(indent), MakeHref(target), QLatin1String(alt),
                             MakeHref(images + QLatin1String(image))));
    };
    auto buttons = [&](const char* indent) {
        button(indent, prev, "Previous topic", "GoPrev.bmp");
        button(indent, index, "Chapter index", "GoIndex.bmp");
        button(indent, next, "Next topic", "GoNext.bmp");
    };
    w.WriteLine(QStringLiteral("<HTML>"));
    w.WriteLine(QStringLiteral("<HEAD>"));
    w.WriteLine(QStringLiteral("<TITLE>%1</TITLE>").arg(EscapeHTML(title)));
    w.WriteLine(QStringLiteral("<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>"));
    w.WriteLine(QStringLiteral("<LINK HREF=\"%1\" type=text/css rel=STYLESHEET>").arg(MakeHref(styleSheet)));
    w.WriteLine(QStringLiteral("</HEAD>"));
    w.WriteLine(QStringLiteral("<BODY>"));
    w.WriteLine(QStringLiteral("<DIV ID=\"nsbanner\">"));
    w.WriteLine(QStringLiteral("  <DIV ID=\"bannerrow1\">"));
    w.WriteLine(QStringLiteral("    <TABLE CLASS=\"bannerparthead\" CELLSPACING=0>"));
    w.WriteLine(QStringLiteral("      <TR ID=\"hdr\" VALIGN=\"middle\">"));
    w.WriteLine(QStringLiteral("        <TD CLASS=\"runninghead\"><pre>%1</pre></TD>").arg(EscapeHTML(Header)));
    w.WriteLine(QStringLiteral("                <TD ALIGN=\"left\" WIDTH=\"54px\" NOWRAP>"));
    buttons("          ");
    w.WriteLine(QStringLiteral("        </TD>"));
    w.WriteLine(QStringLiteral("      </TR>"));
    w.WriteLine(QStringLiteral("    </TABLE>"));
    w.WriteLine(QStringLiteral("  </DIV>"));
    w.WriteLine(QStringLiteral("  <DIV ID=\"TitleRow\">"));
    w.WriteLine(QStringLiteral("    <P CLASS=\"dtH1\">%1</P>").arg(EscapeHTML(heading)));
    w.WriteLine(QStringLiteral("  </DIV>"));
    w.WriteLine(QStringLiteral("</DIV>"));
    w.WriteLine(QStringLiteral("<P CLASS=\"Base\">&nbsp;</P>"));
    if (body)
        body(w, arg);
    w.WriteLine(QStringLiteral("<DIV CLASS=\"footer\"><BR><HR></DIV>"));
    w.WriteLine(QStringLiteral("    <TABLE CLASS=\"bannerparthead\" CELLSPACING=0>"));
    w.WriteLine(QStringLiteral("    <TR VALIGN=\"middle\">"));
    w.WriteLine(QStringLiteral("    <TD CLASS=\"runninghead\"><pre>%1</pre></TD>").arg(Footer));
    w.WriteLine(QStringLiteral("      <TD ALIGN=\"left\" WIDTH=\"54px\" NOWRAP>"));
    buttons("        ");
    w.WriteLine(QStringLiteral("      </TD>"));
    w.WriteLine(QStringLiteral("    </TR>"));
    w.WriteLine(QStringLiteral("  </TABLE>"));
    w.WriteText(QStringLiteral("<P CLASS=\"Base\">&nbsp;</P>"));
    w.WriteLine(QStringLiteral("</BODY>"));
    w.WriteLine(QStringLiteral("</HTML>"));
    // Writes are buffered and unchecked until here, so a full disk, for example, is reported at
    // this point.
    if (!stream.flush() || stream.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(file, stream.errorString()));
}

// Gives the name without its extension and registers it on the first request, so later requests
// for the same object return the same name. Names are unique within a kind only, so pages of
// different kinds need separate folders.
QString THTMLReport::GetObjectFileName(THTMLReportObjectType kind, const QString& name)
{
    const int found = ObjectFiles.Find(kind, name);
    if (found >= 0)
        return ObjectFiles.Item(found).FileName;
    // The page's file name as WritePage makes it, so that names that differ only in
    // characters MakePathPart drops still get pages of their own.
    QString base = MakePathPart(MakeFileName(name));
    // No hidden files, and never "." or "..".
    for (qsizetype i = 0; i < base.size() && base[i] == QLatin1Char('.'); ++i)
        base[i] = QLatin1Char('_');
    // A name of which nothing is left still needs a file.
    if (base.isEmpty())
        base = QStringLiteral("_");
    QString fileName = base;
    // For the base A_B the tries are A_B, A_B1, A_B2 and so on. As the test ignores case, the base
    // ORDERS becomes ORDERS1 when Orders is taken.
    for (int counter = 1; ObjectFiles.FileNameTaken(kind, fileName); ++counter)
        fileName = base + QString::number(counter);
    ObjectFiles.Add({name, kind, fileName});
    return fileName;
}

QString THTMLReport::GetObjectPage(THTMLReportObjectType kind, const QString& name) const
{
    // Only looks the object up and never registers it. An unknown one gives an empty string, which
    // the link cells turn into plain text, so an object has to be registered before links to it
    // are written.
    const int found = ObjectFiles.Find(kind, name);
    return found < 0 ? QString() : ObjectFiles.Item(found).FileName + QLatin1String(".html");
}

void THTMLReport::WriteDDL(THTMLWriter& writer, const QString& text)
{
    // A block that may hold the highlighter's STYLE and a blockquote (a paragraph may not),
    // and no BASEFONT, which has no end tag and which browsers ignore: the font size stays
    // relative to the normal one, as browsers showed it.
    writer.WriteText(QStringLiteral("<DIV CLASS=\"Base\">\r\n"));
    // The sign is always written, because a bare number would be an absolute size: -2 gives "-2",
    // 2 gives "+2" and 0 gives "+0".
    writer.WriteLine(QStringLiteral("<blockquote><code><font face=\"Courier New\" size=\"%1%2\">")
                         .arg(DDLFontSize < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                         .arg(std::abs(DDLFontSize)));
    writer.WriteText(HighlightDDL(text));
    writer.WriteLine(QStringLiteral("</font></code></blockquote>"));
    writer.WriteText(QStringLiteral("</DIV>\r\n"));
}

// The exporter returns a complete HTML document, which cannot be placed inside a page. This cuts
// out the style block and the body, and turns the body element into a span that keeps its
// attributes.
QString THTMLReport::HighlightDDL(const QString& text)
{
    // Made once and used again for later texts, until SetSyntaxAnalyzer drops it.
    if (!FOwnAnalyzer)
        FOwnAnalyzer = CreateExportAnalyzer(FSyntaxAnalyzer);
    const QString document = THTMLSyntExport(FOwnAnalyzer.get()).Export(text);
    const qsizetype styleStart = document.indexOf(QLatin1String("<STYLE"));
    const qsizetype styleEnd = document.indexOf(QLatin1String("</STYLE>"));
    QString style = styleStart >= 0 && styleEnd >= styleStart
                        ? document.mid(styleStart, styleEnd + 8 - styleStart)
                        : QString();
    // Blanks each font declaration up to its semicolon, or to the end if there is none. Otherwise
    // the style's own font would win over the face and size WriteDDL sets around the text. The
    // search may restart from the beginning because a blanked declaration is no longer found.
    for (qsizetype at = style.indexOf(QLatin1String("font: ")); at >= 0;
         at = style.indexOf(QLatin1String("font: "))) {
        const qsizetype semicolon = style.indexOf(QLatin1Char(';'), at);
        const qsizetype end = semicolon < 0 ? style.size() : semicolon + 1;
        style.replace(at, end - at, QString(end - at, QLatin1Char(' ')));
    }
    const qsizetype bodyStart = document.indexOf(QLatin1String("<body"));
    const qsizetype bodyEnd = document.indexOf(QLatin1String("</body>"), bodyStart);
    QString body = bodyStart >= 0 && bodyEnd >= 0 ? document.mid(bodyStart, bodyEnd + 7 - bodyStart)
                                                  : QString();
    if (!body.isEmpty()) {
        // Both words have four letters, so the length stays the same. The opening name starts at
        // 1, after the bracket; the closing one starts five characters before the end, as four
        // letters and a bracket follow from there.
        body.replace(1, 4, QLatin1String("span"));
        body.replace(body.size() - 5, 4, QLatin1String("span"));
    }
    return style + body;
}

} // namespace harlock
