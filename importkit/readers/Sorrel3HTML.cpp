/*
 * Turns an HTML page into tables of plain cell texts and hands one of them to the import row by
 * row. The page's bytes are brought to a known encoding, parsed by libxml2 into a tree and
 * searched for tables; the texts are copied out, so the tree is freed before loading ends. Cell
 * text and nested tables call each other: a table inside a cell becomes part of that cell's text
 * and is also listed as a table of its own. The reader keeps a bare pointer into the loaded
 * tables, so they must stay unchanged from OpenSource to CloseSource.
 */
#include "importkit/readers/Sorrel3HTML.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/SysErrors.h"
#include "foundation/util/XmlCheck.h"
#include "importkit/base/Sorrel3Utils.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <libxml/HTMLparser.h>

#include <climits>
#include <cstring>

namespace harlock {

namespace sorrel {

namespace {

// With NOIMPLIED the parser adds no html or body element of its own, so a page that is only a
// fragment may have its table directly under the document node, where FindTables starts.
constexpr int kHtmlOptions = HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                             HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED;
// Tested before each node, not within one: the node that crosses the limit is still taken whole,
// so a text can end somewhat longer.
constexpr qsizetype kMaxCellText = qsizetype(1) << 20;
const QChar kNoBreakSpace(0x00A0);
const QChar kCyrillicVe(0x0412);

bool NameIs(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && node->name &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool NameIn(const xmlNode* node, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (NameIs(node, name))
            return true;
    return false;
}

bool Skipped(const xmlNode* node)
{
    return NameIn(node, {"script", "style", "noscript", "template", "head", "title"});
}

bool Block(const xmlNode* node)
{
    return NameIn(node, {"p",       "div",    "li",       "ul",      "ol",         "dl",
                         "dt",      "dd",     "h1",       "h2",      "h3",         "h4",
                         "h5",      "h6",     "tr",       "pre",     "blockquote", "section",
                         "article", "header", "footer",   "nav",     "aside",      "address",
                         "hr",      "form",   "fieldset", "caption", "figure",     "figcaption",
                         "main",    "center"});
}

// The rendered text of an element: white space collapsed (but inside <pre>, whose text is
// taken as it is, its CR LF and LF included), a line feed at <br> and at the ends of
// blocks, as the ODT and DOCX readers join paragraphs; nothing of scripts and styles.
class TInnerText {
public:
    QString Out;

    void Walk(const xmlNode* parent)
    {
        for (const xmlNode* node = parent->children; node; node = node->next) {
            if (Out.size() >= kMaxCellText)
                return;
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                const QString text =
                    QString::fromUtf8(reinterpret_cast<const char*>(node->content));
                if (FPre > 0)
                    Emit(text);
                else
                    Text(text);
                continue;
            }
            if (node->type != XML_ELEMENT_NODE || Skipped(node))
                continue;
            if (NameIs(node, "br")) {
                // Written at once instead of through FBreak, so two br in a row give two line
                // feeds, while a block end just before a br adds none of its own.
                Out += QLatin1Char('\n');
                FSpace = false;
                FBreak = false;
                continue;
            }
            if (NameIs(node, "table")) {
                // Set on both sides, so the nested table's text starts on a new line and whatever
                // follows it does too.
                FBreak = true;
                NestedTable(node);
                FBreak = true;
                continue;
            }
            const bool block = Block(node);
            const bool pre = NameIs(node, "pre");
            if (block)
                FBreak = true;
            // A counter, not a flag: the end of an inner pre must not switch collapsing on again
            // while an outer one is still open.
            FPre += pre ? 1 : 0;
            Walk(node);
            FPre -= pre ? 1 : 0;
            if (block)
                FBreak = true;
        }
    }

    // A table inside the text: cells parted by tab, rows by LF.
    void NestedTable(const xmlNode* table);

private:
    // Separators stay pending until a piece follows, so blanks at the start and end of a cell
    // vanish. A break wins over a space: "<p>a </p> <p>b</p>" sets both before b and gives a, one
    // line feed, b.
    void Emit(const QString& piece)
    {
        if (!Out.isEmpty() && !Out.endsWith(QLatin1Char('\n'))) {
            if (FBreak)
                Out += QLatin1Char('\n');
            else if (FSpace)
                Out += QLatin1Char(' ');
        }
        FBreak = false;
        FSpace = false;
        Out += piece;
    }

    // The pending space outlives the call, because a word boundary may lie between two nodes.
    // "ab<b>cd</b>" has no space and joins to "abcd"; "ab <b>cd</b>" gives "ab cd".
    void Text(const QString& text)
    {
        QString word;
        for (const QChar c : text) {
            // A no-break space is no white space here.
            if (c == kNoBreakSpace || !c.isSpace()) {
                word += c;
                continue;
            }
            if (!word.isEmpty()) {
                Emit(word);
                word.clear();
            }
            FSpace = true;
        }
        if (!word.isEmpty())
            Emit(word);
    }

    bool FSpace = false;
    bool FBreak = false;
    int FPre = 0;
};

// Descends only into row groups, never into rows or cells, so the rows of a nested table are not
// mistaken for rows of this one.
void ForRows(const xmlNode* table, const std::function<void(const xmlNode*)>& onRow)
{
    for (const xmlNode* node = table->children; node; node = node->next) {
        if (NameIs(node, "tr"))
            onRow(node);
        else if (NameIn(node, {"thead", "tbody", "tfoot"}))
            ForRows(node, onRow);
    }
}

void ForCells(const xmlNode* row, const std::function<void(const xmlNode*)>& onCell)
{
    for (const xmlNode* node = row->children; node; node = node->next)
        if (NameIn(node, {"td", "th"}))
            onCell(node);
}

QString CellText(const xmlNode* cell)
{
    TInnerText text;
    text.Walk(cell);
    // A break at the end shows nothing.
    while (text.Out.endsWith(QLatin1Char('\n')))
        text.Out.chop(1);
    return text.Out;
}

// Cells a, b and c, d give "a", tab, "b", line feed, "c", tab, "d". Separators are kept for empty
// cells too, so a row of two empty cells still yields a tab; only a wholly empty result is
// dropped.
void TInnerText::NestedTable(const xmlNode* table)
{
    QStringList rows;
    ForRows(table, [&](const xmlNode* row) {
        QStringList cells;
        ForCells(row, [&](const xmlNode* cell) { cells << CellText(cell); });
        rows << cells.join(QLatin1Char('\t'));
    });
    const QString text = rows.join(QLatin1Char('\n'));
    if (!text.isEmpty())
        Emit(text);
}

void FindTables(const xmlNode* parent, std::vector<THTMLTable>& tables)
{
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || Skipped(node))
            continue;
        if (NameIs(node, "table")) {
            tables.emplace_back();
            // An index and not a reference: the recursive search below appends to the same vector,
            // which may move its elements. The slot is taken first so that the outer table
            // precedes its nested ones.
            const size_t index = tables.size() - 1;
            std::vector<THTMLRow> rows;
            ForRows(node, [&](const xmlNode* tr) {
                THTMLRow& row = rows.emplace_back();
                ForCells(tr,
                         [&](const xmlNode* td) { row.Cells.push_back(THTMLCell{CellText(td)}); });
            });
            // Nested tables follow their outer one.
            FindTables(node, tables);
            tables[index].Rows = std::move(rows);
            continue;
        }
        FindTables(node, tables);
    }
}

bool DeclaresEncoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
        bytes.startsWith("\xFE\xFF"))
        return true;
    static const QRegularExpression meta(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?[A-Za-z0-9_:.-]+"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the ASCII pattern can be tried before the
    // encoding is known. A declaration beyond the first 8192 bytes counts as none.
    return meta.match(QString::fromLatin1(bytes.left(8192))).hasMatch();
}

} // namespace

void THTMLFile::Clear()
{
    FTables.clear();
    FLoaded = false;
}

void THTMLFile::Load()
{
    CheckSourceFileName(FileName);
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("File %1 not found").arg(FileName));
    LoadFromBytes(file.readAll());
}

void THTMLFile::LoadFromBytes(const QByteArray& bytes)
{
    // Set before the checks below, so an empty page counts as loaded, with no tables.
    FTables.clear();
    FLoaded = true;
    if (bytes.isEmpty() || bytes.size() > INT_MAX)
        return;
    InstallRefusingXmlLoader();
    QByteArray page = bytes;
    const char* encoding = nullptr;
    int options = kHtmlOptions;
    // Three bytes hold a mark but no meta element, so only the mark can decide here.
    QStringDecoder marked = QStringDecoder::decoderForHtml(bytes.left(3));
    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                     bytes.startsWith("\xFE\xFF");
    if (bom && marked.isValid()) {
        // The mark's encoding, whatever the page declares.
        page = QString(marked.decode(bytes)).toUtf8();
        encoding = "UTF-8";
        // The bytes are UTF-8 by now; without this option a charset in the page could make the
        // parser decode them a second time.
        options |= HTML_PARSE_IGNORE_ENC;
    } else if (!DeclaresEncoding(bytes)) {
        // No mark and no declaration: UTF-8 when the bytes are, else the ANSI page.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(bytes);
        page = utf8.hasError() ? SorrelAnsiText(bytes).toUtf8() : decoded.toUtf8();
        encoding = "UTF-8";
        options |= HTML_PARSE_IGNORE_ENC;
    }
    // When the page only declares its charset, encoding is still null and the parser finds the
    // declaration itself.
    htmlDocPtr doc = htmlReadMemory(page.constData(), int(page.size()), nullptr, encoding, options);
    if (!doc)
        return;
    try {
        // The cast works because libxml2's document and node structures begin with the same
        // fields, children among them.
        FindTables(reinterpret_cast<const xmlNode*>(doc), FTables);
    } catch (...) {
        xmlFreeDoc(doc);
        throw;
    }
    xmlFreeDoc(doc);
}

} // namespace sorrel

// For U+0412 U+00A0 U+00A0 "5" the pair moves at to 2, the single space to 3, and "5" is left. A
// U+0412 not followed by a no-break space is a real letter and stops the loop.
QString StripLeadingNoBreakSpaces(const QString& text)
{
    qsizetype at = 0;
    for (;;) {
        if (at < text.size() && text[at] == sorrel::kNoBreakSpace)
            ++at;
        else if (at + 1 < text.size() && text[at] == sorrel::kCyrillicVe &&
                 text[at + 1] == sorrel::kNoBreakSpace)
            at += 2;
        else
            break;
    }
    return at == 0 ? text : text.mid(at);
}

// ---------------------------------------------------------------------------------------------
// TSorrel3HTML

using namespace sorrel;

namespace {

const QByteArray kHtmlSection = QByteArrayLiteral("HTML_OPTIONS");

} // namespace

TSorrel3HTML::TSorrel3HTML(QObject* owner) : TSorrel3NumberedTableReader(owner) {}

TSorrel3HTML::~TSorrel3HTML() = default;

int TSorrel3HTML::OpenSource()
{
    THTMLFile* file = FAttached;
    if (!file) {
        FOwn = std::make_unique<THTMLFile>();
        FOwn->FileName = FileName();
        FOwn->Load();
        file = FOwn.get();
    }
    // Points into the file's own vector; clearing or reloading the file while the source is open
    // would leave it dangling.
    FTable = ChosenTable(file->Tables());
    if (!FTable) {
        SetTotalRecCount(0);
        return -1;
    }
    return int(FTable->Rows.size());
}

void TSorrel3HTML::CloseSource()
{
    FTable = nullptr;
    FOwn.reset();
}

QString TSorrel3HTML::CellText(const TSorrelMapLine& line, int row)
{
    const THTMLRow& cells = FTable->Rows[size_t(row)];
    // A row shorter than the mapped column reads as empty. A negative column becomes a huge
    // unsigned value and ends the same way.
    const size_t col = size_t(line.Column);
    // A no-break space shows as a blank (the export writes blanks so): it is one.
    QString text =
        StripLeadingNoBreakSpaces(col < cells.Cells.size() ? cells.Cells[col].Text : QString());
    // Only after the stripping: done earlier, leading no-break spaces would turn into blanks and
    // stay.
    text.replace(sorrel::kNoBreakSpace, QLatin1Char(' '));
    return text;
}

void TSorrel3HTML::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3NumberedTableReader::SaveConfiguration(ini);
    ini.WriteInteger(kHtmlSection, "SkipLines", SkipFirstRows());
}

void TSorrel3HTML::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3NumberedTableReader::LoadConfiguration(ini);
    // The present value is the default, so a configuration without the key leaves it alone.
    SetSkipFirstRows(ini.ReadInteger(kHtmlSection, "SkipLines", SkipFirstRows()));
}

} // namespace harlock
