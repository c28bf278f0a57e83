/*
 * Turns the tables of a text document's content.xml into flat grids and hands one, chosen by name,
 * to the table importer. Data goes from the libxml2 tree through FindTables and LayTable into a
 * TLayout, which collects texts by row and column, and from there into a sheet's grid and cell
 * list. Laying is recursive: tables inside a cell are laid in layouts of their own and then copied
 * in at that cell. The layouts of a document share one budget of cells. A layout has to be
 * finished before its cells are read, since that step sorts them and makes places unique.
 */
#include "importkit/readers/Sorrel3ODT.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/XmlCheck.h"
#include "importkit/base/Sorrel3Consts.h"
#include "importkit/base/Sorrel3Utils.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace harlock {

namespace sorrel {

using namespace odf;

namespace {

// The node type is tested first, so text and comment nodes drop out early. An element bound to no
// namespace is no match.
bool Is(const xmlNode* node, const char* ns, const char* local)
{
    return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), local) == 0;
}

QString Attribute(const xmlNode* node, const char* ns, const char* local)
{
    // xmlGetNsProp returns a copy that the caller must free, so the text is converted before
    // xmlFree. A missing attribute gives a null QString.
    xmlChar* value = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(local),
                                  reinterpret_cast<const xmlChar*>(ns));
    if (!value)
        return QString();
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

qint64 CountOf(const xmlNode* node, const char* local)
{
    bool ok = false;
    const qint64 n = Attribute(node, kTableNs, local).trimmed().toLongLong(&ok);
    // A missing, unreadable, zero or negative count means one: "3" gives 3, "0" and "x" give 1.
    // The cap keeps the later product of repeat and height well inside 64 bits.
    return ok && n > 0 ? std::min(n, kMaxCount) : 1;
}

// The text of a paragraph: spaces, tabs and line breaks as their elements say, spans
// and links in place, notes and comments left out.
void ParagraphText(const xmlNode* parent, QString& text)
{
    for (const xmlNode* node = parent->children; node; node = node->next) {
        // Checked before each node, so a text node is added whole and the limit stops what follows
        // it. It also keeps the room left positive for the space element below.
        if (text.size() >= kMaxCellText)
            return;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            text += QString::fromUtf8(reinterpret_cast<const char*>(node->content));
        } else if (node->type != XML_ELEMENT_NODE) {
            continue;
        } else if (Is(node, kTextNs, "s")) {
            bool ok = false;
            const qint64 n = Attribute(node, kTextNs, "c").trimmed().toLongLong(&ok);
            const qint64 count = ok && n > 0 ? n : 1;
            // The count is cut to the room left: with 10 characters of room, a count of 5000 adds
            // 10 spaces.
            text += QString(qsizetype(std::min<qint64>(count, kMaxCellText - text.size())),
                            QLatin1Char(' '));
        } else if (Is(node, kTextNs, "tab")) {
            text += QLatin1Char('\t');
        } else if (Is(node, kTextNs, "line-break")) {
            text += QLatin1Char('\n');
        } else if (!Is(node, kTextNs, "note") && !Is(node, kOfficeNs, "annotation") &&
                   !Is(node, kTableNs, "table")) {
            ParagraphText(node, text);
        }
    }
}

// A table being laid out: its cells by (row, col), its extent, and the budget of cells
// the document has left. Cells are kept in the order they come; Finish orders them by place
// and joins the texts that one place got with CR LF, in that order.
struct TLayout {
    struct TEntry {
        std::pair<int, int> Place;
        QString Text;
    };
    std::vector<TEntry> Cells;
    int Rows = 0;
    int Cols = 0;
    bool Complex = false;
    // Not owned. Whoever creates the layout sets it before the first Put, and nested layouts point
    // to the same number.
    qint64* Budget = nullptr;
    QString Name;
    bool Ordered = true; // each entry's place lies after the one before

    // An empty text raises the extent but stores no entry, so Rows and Cols can reach past the
    // last stored cell. LayRow also calls this with a place at the limit just to raise the
    // refusal.
    void Put(qint64 row, qint64 col, const QString& text)
    {
        if (row >= TODTWorkbook::kMaxRows || col >= TODTWorkbook::kMaxCols || --*Budget < 0)
            throw Exception(
                QStringLiteral("The table %1 is larger than a document table can be").arg(Name));
        Rows = std::max(Rows, int(row) + 1);
        Cols = std::max(Cols, int(col) + 1);
        if (text.isEmpty())
            return;
        const std::pair<int, int> place{int(row), int(col)};
        // An equal place clears the flag as well as a smaller one, so that Finish also runs when
        // there are duplicates to join.
        if (!Cells.empty() && !(Cells.back().Place < place))
            Ordered = false;
        Cells.push_back({place, text});
    }

    void Finish()
    {
        if (Ordered)
            return;
        // The sort has to be stable: entries of one place keep their order of arrival, which puts
        // a cell's own text before that of a table nested in it.
        std::stable_sort(Cells.begin(), Cells.end(),
                         [](const TEntry& a, const TEntry& b) { return a.Place < b.Place; });
        size_t kept = 0;
        // Compacts in place. For places (0,0), (0,0), (0,1) the second text is appended to the
        // first, and the third entry moves from index 2 to index 1. The test against i avoids
        // moving an entry onto itself.
        for (size_t i = 0; i < Cells.size(); ++i) {
            if (kept > 0 && Cells[kept - 1].Place == Cells[i].Place)
                Cells[kept - 1].Text += QLatin1Char('\n') + Cells[i].Text;
            else if (kept++ != i)
                Cells[kept - 1] = std::move(Cells[i]);
        }
        Cells.resize(kept);
        Ordered = true;
    }
};

void LayTable(const xmlNode* table, TLayout& out);

// The paragraphs of a cell (CR LF between them) and the tables nested in it.
void CellContent(const xmlNode* parent, QString& text, int& paragraphs,
                 std::vector<const xmlNode*>& nested)
{
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || Is(node, kOfficeNs, "annotation"))
            continue;
        if (Is(node, kTableNs, "table")) {
            // The table is noted but not entered; tables inside it are found when its own cells
            // are laid.
            nested.push_back(node);
        } else if (Is(node, kTextNs, "p") || Is(node, kTextNs, "h")) {
            // The counter is shared through the recursion, so paragraphs inside lists or sections
            // are separated too. An empty first paragraph still counts.
            if (paragraphs++ > 0)
                text += QLatin1Char('\n');
            ParagraphText(node, text);
        } else {
            CellContent(node, text, paragraphs, nested);
        }
    }
}

struct TRowState {
    int Current = -1; // the last row laid out
};

// Gathers the row's cells as places relative to its first grid row, then writes them once per
// repeat. With start 4, a height of 3 from a nested table and a repeat of 2, the copies begin at
// rows 4 and 7, Current becomes 9 and the next row starts at 10.
void LayRow(const xmlNode* rowNode, TLayout& out, TRowState& state)
{
    // Rows reached by a nested table are passed.
    const qint64 start = std::max<qint64>(state.Current + 1, out.Rows);
    const qint64 repeat = CountOf(rowNode, "number-rows-repeated");
    qint64 height = 1;
    // One pass lays the first copy; a repeat lays the same cells again below.
    struct TPlaced {
        qint64 Row, Col;
        QString Text;
    };
    std::vector<TPlaced> placed;
    qint64 col = 0;
    for (const xmlNode* cell = rowNode->children; cell; cell = cell->next) {
        const bool covered = Is(cell, kTableNs, "covered-table-cell");
        if (!covered && !Is(cell, kTableNs, "table-cell"))
            continue;
        const qint64 times = CountOf(cell, "number-columns-repeated");
        if (covered) {
            // Covered cells give no text but take up their columns, so the cells after a span stay
            // in their own columns.
            col += times;
            continue;
        }
        QString text;
        int paragraphs = 0;
        std::vector<const xmlNode*> nested;
        CellContent(cell, text, paragraphs, nested);
        // The empty paragraph a writer keeps after a nested table is no text.
        if (!nested.empty())
            while (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
        TLayout inner;
        inner.Budget = out.Budget;
        inner.Name = out.Name;
        for (const xmlNode* table : nested) {
            // Nested tables of one cell follow each other downwards.
            TLayout one;
            one.Budget = out.Budget;
            one.Name = out.Name;
            LayTable(table, one);
            one.Finish();
            // A further table of the same cell starts below the rows taken so far: after one of 2
            // rows it begins at row 2. The extents are raised separately below, because empty rows
            // and columns leave no entry in Cells.
            const int at = inner.Rows;
            for (const auto& [place, value] : one.Cells)
                inner.Put(at + place.first, place.second, value);
            inner.Rows = std::max(inner.Rows, at + one.Rows);
            inner.Cols = std::max(inner.Cols, one.Cols);
        }
        inner.Finish();
        if (!nested.empty())
            out.Complex = true;
        // A cell without nested tables takes one column. A nested table three columns wide makes
        // it three wide and moves the rest of this row to the right.
        const qint64 width = std::max(1, inner.Cols);
        height = std::max<qint64>(height, std::max(1, inner.Rows));
        for (qint64 t = 0; t < times; ++t, col += width) {
            // Ends a large repeat count at the column limit, before places for the remaining
            // copies pile up in memory.
            if (col >= TODTWorkbook::kMaxCols)
                out.Put(0, col, QString()); // refuses
            placed.push_back({0, col, text});
            for (const auto& [place, value] : inner.Cells)
                placed.push_back({place.first, col + place.second, value});
            // Stores no text but counts the last column, so the width holds even where a nested
            // table ends in empty columns.
            placed.push_back({0, col + width - 1, QString()});
        }
    }
    // Tested before the copies are written: a repeat of 1048577 from row 0 is refused at once and
    // not after a million rounds.
    if (start + repeat * height > TODTWorkbook::kMaxRows)
        out.Put(TODTWorkbook::kMaxRows, 0, QString()); // refuses
    for (qint64 r = 0; r < repeat; ++r)
        for (const TPlaced& p : placed)
            out.Put(start + r * height + p.Row, p.Col, p.Text);
    state.Current = int(start + repeat * height - 1);
    // A row without cells still takes up its height.
    out.Rows = std::max(out.Rows, state.Current + 1);
}

// Groups and header rows are flattened. The shared state carries the row position across them, so
// numbering goes on without a gap.
void LayRows(const xmlNode* parent, TLayout& out, TRowState& state)
{
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (Is(node, kTableNs, "table-row"))
            LayRow(node, out, state);
        else if (Is(node, kTableNs, "table-row-group") || Is(node, kTableNs, "table-header-rows") ||
                 Is(node, kTableNs, "table-rows"))
            LayRows(node, out, state);
    }
}

void LayTable(const xmlNode* table, TLayout& out)
{
    TRowState state;
    LayRows(table, out, state);
}

// Every table that is not inside a cell, in document order.
void FindTables(const xmlNode* parent, std::vector<const xmlNode*>& tables)
{
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (Is(node, kTableNs, "table"))
            tables.push_back(node);
        else
            FindTables(node, tables);
    }
}

} // namespace

TODTSpreadSheet::TODTSpreadSheet() : FGrid(std::make_unique<TTolvWideStringGrid>()) {}

// Takes the column first and searches linearly. Cells without text have no entry, so nullptr can
// also mean an empty cell inside the table.
const TODTCell* TODTSpreadSheet::FindCell(int col, int row) const
{
    for (const TODTCell& cell : Cells)
        if (cell.ColNo == col && cell.RowNo == row)
            return &cell;
    return nullptr;
}

void TODTWorkbook::ReadContent(const TPackage& package)
{
    ReadContent(package.Open(QStringLiteral("content.xml"))->ReadAll(), package.FileName());
}

void TODTWorkbook::ReadContent(const QByteArray& content, const QString& fileName)
{
    // Destroys the sheets of an earlier read, so pointers to them end here.
    Sheets.Clear();
    QString error;
    const bool ok = ParseXmlDocument(
        content,
        [this](xmlDoc* doc) {
            std::vector<const xmlNode*> tables;
            // An xmlDoc begins with the same fields as an xmlNode, type and children among them,
            // so the walk can start from the document itself.
            FindTables(reinterpret_cast<const xmlNode*>(doc), tables);
            // One budget for the whole document. A text from a nested table is charged in each
            // layout it passes through, not just in the final one.
            qint64 budget = kMaxCells;
            for (const xmlNode* table : tables) {
                TLayout layout;
                layout.Budget = &budget;
                layout.Name = Attribute(table, kTableNs, "name");
                LayTable(table, layout);
                layout.Finish();
                TODTSpreadSheet& sheet = Sheets.Add();
                sheet.Name = layout.Name;
                sheet.RowCount = layout.Rows;
                sheet.ColCount = layout.Cols;
                sheet.IsComplex = layout.Complex;
                sheet.Grid().SetRowCount(layout.Rows);
                sheet.Grid().SetColCount(layout.Cols);
                sheet.Cells.reserve(layout.Cells.size());
                for (auto& [place, text] : layout.Cells) {
                    // Places are (row, column), while the grid takes the column first. The grid
                    // must get its text before the move below empties it.
                    sheet.Grid().SetCells(place.second, place.first, text);
                    sheet.Cells.push_back(TODTCell{place.first, place.second, std::move(text)});
                }
            }
        },
        &error, true);
    if (!ok)
        throw EDocumentFileError(
            QStringLiteral("The part content.xml of the file %1 is not well-formed XML: %2")
                .arg(fileName, error));
    if (Sheets.Count() == 0)
        throw Exception(QStringLiteral("No tables were found"));
}

void TODTFile::LoadFromFolder(const TPackage& package)
{
    FWorkbook.ReadContent(package);
}

} // namespace sorrel

// ---------------------------------------------------------------------------------------------
// TSorrel3ODT

using namespace sorrel;

namespace {

const QByteArray kOdtOptions = QByteArrayLiteral("ODT_OPTIONS");

} // namespace

TSorrel3ODT::TSorrel3ODT(QObject* owner) : TSorrel3TableReader(owner) {}

TSorrel3ODT::~TSorrel3ODT() = default;

// Returns the number of rows, or -1 when no table has the chosen name. FSheet points into the
// workbook owned by FFile and is valid until CloseSource.
int TSorrel3ODT::OpenSource()
{
    CheckSourceFile();
    FFile = std::make_unique<TODTFile>();
    FFile->SetFileName(FileName());
    FFile->Load();
    FSheet = FFile->Workbook().Sheets.SheetByName(FSheetName);
    return FSheet ? FSheet->RowCount : -1;
}

void TSorrel3ODT::CloseSource()
{
    FSheet = nullptr;
    FFile.reset();
}

void TSorrel3ODT::StartImport()
{
    // Relies on FSheet from OpenSource; without a sheet the check is passed over. It stands before
    // the base call, so a refused table does not start the import.
    if (FSheet && FSheet->IsComplex && !FUseComplexTables)
        throw ESorrelError(QStringLiteral("Trying to convert complex tables"));
    TSorrel3TableReader::StartImport();
}

QString TSorrel3ODT::CellText(const TSorrelMapLine& line, int row)
{
    return line.Column >= 0 ? FSheet->Grid().Cells(line.Column, row) : QString();
}

void TSorrel3ODT::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3TableReader::SaveConfiguration(ini);
    // LoadConfiguration uses the same section and key names; a change to one list has to be made
    // in both.
    SaveSheetChoice(ini, kOdtOptions, FSheetName,
                    {{"UseHeader", &FUseHeader}, {"ComplexTable", &FUseComplexTables}});
}

void TSorrel3ODT::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3TableReader::LoadConfiguration(ini);
    LoadSheetChoice(ini, kOdtOptions, FSheetName,
                    {{"UseHeader", &FUseHeader}, {"ComplexTable", &FUseComplexTables}});
}

} // namespace harlock
