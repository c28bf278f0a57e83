/*
 * Turns the tables of a WordprocessingML document into rows of cell text and hands them out by row
 * and column. The document part is parsed into an XML tree; ReadNested walks it, ReadTable builds
 * the rows of each table it meets, and AddRuns gathers the text of each paragraph. One TReadState
 * goes along the whole walk and carries the picture relationships, the picture cache and the list
 * of tables being filled. Pictures travel as Base64 in the cell text and become bytes again only
 * when a value is converted for a binary field. The reader class must open its source before it is
 * asked for cells, because opening loads the file and chooses the table.
 */
#include "importkit/readers/Sorrel3Docx.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/XmlCheck.h"
#include "importkit/base/Sorrel3Utils.h"


#include <libxml/tree.h>

#include <cstring>
#include <map>

namespace harlock {

namespace sorrel {

namespace {

// WordprocessingML and its drawing namespace, transitional and strict.
const char* const kWordNs[] = {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                               "http://purl.oclc.org/ooxml/wordprocessingml/main"};
const char* const kDrawingNs[] = {
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
    "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"};
const char* const kDrawingMainNs[] = {"http://schemas.openxmlformats.org/drawingml/2006/main",
                                      "http://purl.oclc.org/ooxml/drawingml/main"};
const char* const kRelationNs[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};
const char* const kPackageRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const QString kDocumentPart = QStringLiteral("word/document.xml");
const QString kDocumentRels = QStringLiteral("word/_rels/document.xml.rels");
const QString kMediaFolder = QStringLiteral("word/media/");
// This is 1,048,576 characters, tested before each child node against the text of the current
// paragraph. A run that starts below the limit is still taken whole, so a text can end somewhat
// above it.
constexpr qsizetype kMaxCellText = qsizetype(1) << 20;

// Compares the namespace address and not the prefix, since a document may bind any prefix to it. A
// node without a namespace matches nothing.
bool InNs(const xmlNode* node, const char* const (&uris)[2])
{
    if (!node->ns || !node->ns->href)
        return false;
    const char* href = reinterpret_cast<const char*>(node->ns->href);
    return std::strcmp(href, uris[0]) == 0 || std::strcmp(href, uris[1]) == 0;
}

bool IsW(const xmlNode* node, const char* local)
{
    return node->type == XML_ELEMENT_NODE && InNs(node, kWordNs) &&
           std::strcmp(reinterpret_cast<const char*>(node->name), local) == 0;
}

bool IsWp(const xmlNode* node, const char* local)
{
    return node->type == XML_ELEMENT_NODE && InNs(node, kDrawingNs) &&
           std::strcmp(reinterpret_cast<const char*>(node->name), local) == 0;
}

// Looks at direct children only and returns the first match, so an element deeper down, such as
// one in a nested table, is not picked up by mistake.
const xmlNode* ChildW(const xmlNode* parent, const char* local)
{
    for (const xmlNode* node = parent->children; node; node = node->next)
        if (IsW(node, local))
            return node;
    return nullptr;
}

// The "w:val" attribute (either namespace); null when absent.
QString WVal(const xmlNode* node)
{
    for (const char* ns : kWordNs) {
        xmlChar* value = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("val"),
                                      reinterpret_cast<const xmlChar*>(ns));
        if (value) {
            QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
            xmlFree(value);
            // An attribute that is present but empty must not come back as null: ReadTable takes
            // null to mean that the attribute is absent, which for vMerge has a meaning of its
            // own.
            return text.isNull() ? QLatin1String("") : text;
        }
    }
    return QString();
}

QString NodeText(const xmlNode* parent)
{
    QString text;
    for (const xmlNode* node = parent->children; node; node = node->next)
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            text += QString::fromUtf8(reinterpret_cast<const char*>(node->content));
    return text;
}

// The docPr name of a picture drawn in the run (inline or anchored); null when none.
QString PictureName(const xmlNode* run)
{
    const xmlNode* drawing = ChildW(run, "drawing");
    if (!drawing)
        return QString();
    for (const xmlNode* frame = drawing->children; frame; frame = frame->next) {
        if (!IsWp(frame, "inline") && !IsWp(frame, "anchor"))
            continue;
        for (const xmlNode* node = frame->children; node; node = node->next)
            if (IsWp(node, "docPr")) {
                xmlChar* name = xmlGetProp(node, reinterpret_cast<const xmlChar*>("name"));
                if (!name)
                    return QString();
                QString text = QString::fromUtf8(reinterpret_cast<const char*>(name));
                xmlFree(name);
                return text;
            }
    }
    return QString();
}

// The relationship id of the first picture blip drawn in the run; null when none.
QString BlipId(const xmlNode* parent)
{
    // Searches depth first, because the blip lies several levels below the drawing element.
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (InNs(node, kDrawingMainNs) &&
            std::strcmp(reinterpret_cast<const char*>(node->name), "blip") == 0) {
            for (const char* ns : kRelationNs) {
                xmlChar* id = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("embed"),
                                           reinterpret_cast<const xmlChar*>(ns));
                if (id) {
                    QString text = QString::fromUtf8(reinterpret_cast<const char*>(id));
                    xmlFree(id);
                    return text;
                }
            }
            // A blip without an embed id ends the search among its siblings. The caller one level
            // up sees only a null and goes on with its next child.
            return QString();
        }
        const QString inner = BlipId(node);
        if (!inner.isNull())
            return inner;
    }
    return QString();
}

// The part of the package's media folder named name + "." + an extension; nullptr when
// none. Only part names are compared: nothing outside the package is reached.
const TPackageEntry* MediaPart(const TPackage& package, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // The dot belongs to the prefix so that one name cannot match a longer one: "image1" looks for
    // "word/media/image1.", which "word/media/image10.png" does not start with.
    const QString prefix = kMediaFolder + name + QLatin1Char('.');
    for (const TPackageEntry& entry : package.Entries()) {
        if (entry.Directory || !entry.Name.startsWith(prefix))
            continue;
        // For "word/media/image1.png" the rest is "png". An empty rest or one with a slash is
        // passed over, so a part in a deeper folder does not match.
        const QString rest = entry.Name.mid(prefix.size());
        if (!rest.isEmpty() && !rest.contains(QLatin1Char('/')))
            return &entry;
    }
    return nullptr;
}

// What one walk over a document shares. Functions take it as const, so the picture cache and its
// byte count are mutable. Without a Package the walk reads text only and leaves pictures out.
struct TReadState {
    const TPackage* Package = nullptr;
    std::map<QString, QString> Pictures; // relationship id -> part inside the package
    bool NeedFillMerge = false;
    std::vector<TDocxTable>* Tables = nullptr;
    // The Base64 text of each media part read so far: every cell that shows a part
    // shares its one copy. PictureBytes counts the parts' bytes against the bound.
    mutable std::map<const TPackageEntry*, QString> PictureTexts;
    mutable quint64 PictureBytes = 0;
};

// The Base64 text of a media part, read once per document; the parts together may hold
// at most TDocxFile::kMaxPictureBytes.
QString PictureText(const TPackageEntry& media, const TReadState& state)
{
    // The key is the address of the package entry, so the package's entry list must stay unchanged
    // for as long as the walk runs.
    const auto known = state.PictureTexts.find(&media);
    if (known != state.PictureTexts.end())
        return known->second;
    // PictureBytes grows only after this test has passed, so it never exceeds the limit and the
    // unsigned subtraction cannot wrap. Adding a huge Size to the count instead could overflow and
    // slip under the limit.
    if (media.Size > TDocxFile::kMaxPictureBytes - state.PictureBytes)
        throw EDocumentFileError(
            QStringLiteral("The file %1 holds more than %2 MB of pictures")
                .arg(state.Package->FileName())
                .arg(TDocxFile::kMaxPictureBytes >> 20));
    state.PictureBytes += media.Size;
    QString text = QString::fromLatin1(Base64Encode(state.Package->Open(media)->ReadAll()));
    state.PictureTexts.emplace(&media, text);
    return text;
}

void AddRuns(const xmlNode* parent, QString& text, TDocxCol& col, const TReadState& state);

// The runs of a paragraph (also inside hyperlinks, smart tags and fields), joined directly.
void AddRuns(const xmlNode* parent, QString& text, TDocxCol& col, const TReadState& state)
{
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || text.size() >= kMaxCellText)
            continue;
        if (!IsW(node, "r")) {
            // Only these wrappers are entered. Any other element is skipped with all it holds, for
            // example "del", which keeps text removed under change tracking.
            if (IsW(node, "hyperlink") || IsW(node, "smartTag") || IsW(node, "fldSimple") ||
                IsW(node, "ins"))
                AddRuns(node, text, col, state);
            continue;
        }
        // Set by a "t" element even when that is empty, but not by tabs or breaks: a run with a
        // tab and a drawing is still searched for its picture, a run with a "t" is not.
        bool hasText = false;
        for (const xmlNode* part = node->children; part; part = part->next) {
            if (IsW(part, "t")) {
                text += NodeText(part);
                hasText = true;
            } else if (IsW(part, "tab")) {
                text += QLatin1Char('\t');
            } else if (IsW(part, "br") || IsW(part, "cr")) {
                text += QLatin1Char('\n');
            }
        }
        if (hasText || !state.Package)
            continue;
        // The picture's part by its relationship, else by its name in the media folder.
        const TPackageEntry* media = nullptr;
        if (const xmlNode* drawing = ChildW(node, "drawing")) {
            const auto rel = state.Pictures.find(BlipId(drawing));
            if (rel != state.Pictures.end())
                media = state.Package->Find(rel->second);
        }
        if (!media)
            media = MediaPart(*state.Package, PictureName(node));
        if (media && !media->Directory) {
            // Assigned, not appended: whatever the paragraph gathered before the picture is
            // dropped. IsPicture then tells ReadTable that this paragraph holds Base64 and not
            // words.
            text = PictureText(*media, state);
            col.IsPicture = true;
        }
    }
}

// Declared ahead because ReadTable and ReadNested call each other, as a cell can hold further
// tables.
void ReadTable(const xmlNode* table, const TReadState& state);

// Tables nested anywhere below node, in document order.
void ReadNested(const xmlNode* node, const TReadState& state)
{
    // On meeting a table the walk does not go below it itself; ReadTable searches the cells. That
    // way each nested table is read once.
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (IsW(child, "tbl"))
            ReadTable(child, state);
        else if (child->type == XML_ELEMENT_NODE)
            ReadNested(child, state);
    }
}

void ReadTable(const xmlNode* table, const TReadState& state)
{
    // The table takes its number before the tables nested in its cells.
    const size_t index = state.Tables->size();
    // The empty entry reserves the number: an outer table gets 0 and the one in its cell gets 1.
    // Rows are collected in a local vector and stored by index at the end, because nested tables
    // add to the same list and may move its elements, which would break a reference kept to this
    // one.
    state.Tables->emplace_back();
    std::vector<TDocxRow> rows;
    for (const xmlNode* tr = table->children; tr; tr = tr->next) {
        if (!IsW(tr, "tr"))
            continue;
        TDocxRow& row = rows.emplace_back();
        for (const xmlNode* tc = tr->children; tc; tc = tc->next) {
            if (!IsW(tc, "tc"))
                continue;
            // Columns made by spans count too, so this test also guarantees that at least one
            // column is free when the span is limited below.
            if (int(row.Cols.size()) >= TDocxFile::kMaxCols)
                break;
            TDocxCol col;
            QString text;
            for (const xmlNode* p = tc->children; p; p = p->next) {
                if (!IsW(p, "p"))
                    continue;
                QString paragraph;
                // The flag is cleared before AddRuns so that it shows whether this very paragraph
                // brought a picture, and is restored afterwards if it did not. Paragraphs "A", a
                // picture and "B" leave only the picture; a second picture would replace the
                // first.
                const bool picture = col.IsPicture;
                col.IsPicture = false;
                AddRuns(p, paragraph, col, state);
                if (col.IsPicture) {
                    // A picture stands for the whole cell.
                    text = paragraph;
                    continue;
                }
                col.IsPicture = picture;
                // Paragraphs with text are parted by CR.
                if (paragraph.isEmpty() || picture)
                    continue;
                // Empty paragraphs never get here, so "A", an empty one and "B" give "A", CR, "B"
                // with a single separator.
                if (!text.isEmpty())
                    text += QLatin1Char('\r');
                text += paragraph;
            }
            col.Text = text;
            int span = 1;
            if (const xmlNode* pr = ChildW(tc, "tcPr")) {
                const xmlNode* merge = ChildW(pr, "vMerge");
                if (state.NeedFillMerge && merge) {
                    // A vMerge without a value means the same as "continue". Any other value, such
                    // as "restart", begins a new merged area, and the cell keeps its own text.
                    const QString val = WVal(merge);
                    if (val.isNull() || val == QLatin1String("continue")) {
                        // A continuation takes the cell above; in a first row there is none.
                        const size_t at = row.Cols.size();
                        // The cell above is found by column position, which works because spans
                        // have already been spread over their columns. It may itself be a filled
                        // copy, so a value in row 1 passes through row 2 to row 3.
                        const TDocxRow* above = rows.size() >= 2 ? &rows[rows.size() - 2] : nullptr;
                        col = above && at < above->Cols.size() ? above->Cols[at] : TDocxCol();
                    }
                }
                if (const xmlNode* grid = ChildW(pr, "gridSpan")) {
                    bool ok = false;
                    // A missing or non-numeric value leaves ok false and the span at 1.
                    const int k = WVal(grid).toInt(&ok);
                    if (ok && k > 1)
                        span = std::min(k, TDocxFile::kMaxCols - int(row.Cols.size()));
                }
            }
            row.Cols.push_back(col);
            // The cell itself is already in, so a span of 3 adds two more columns. They are added
            // even when they stay empty, since otherwise the cells to the right would move to
            // lower column numbers.
            for (int i = 1; i < span; ++i)
                row.Cols.push_back(state.NeedFillMerge ? col : TDocxCol());
        }
        // Runs after the row's cells are complete, so nested tables are numbered row by row. It
        // visits all cells, also those beyond the column limit. Text of a nested table does not
        // enter the outer cell, which takes only its direct paragraphs.
        for (const xmlNode* tc = tr->children; tc; tc = tc->next)
            if (IsW(tc, "tc"))
                ReadNested(tc, state);
    }
    (*state.Tables)[index].Rows = std::move(rows);
}

} // namespace

// Replaces any tables read before. The relationships must be collected before the document is
// walked, because AddRuns looks pictures up in them. A null package is allowed and gives tables
// without pictures.
void TDocxFile::ReadDocument(const QByteArray& document, const TPackage* package,
                             const QString& fileName)
{
    FTables.clear();
    TReadState state;
    state.Package = package;
    state.NeedFillMerge = FNeedFillMerge;
    // Internal relationships only: an external target is never fetched.
    if (package && package->Find(kDocumentRels)) {
        const QByteArray rels = package->Open(kDocumentRels)->ReadAll();
        ParseXmlDocument(rels, [&](xmlDoc* doc) {
            const xmlNode* root = xmlDocGetRootElement(doc);
            for (const xmlNode* node = root ? root->children : nullptr; node; node = node->next) {
                if (node->type != XML_ELEMENT_NODE || !node->ns ||
                    std::strcmp(reinterpret_cast<const char*>(node->ns->href), kPackageRelsNs) != 0)
                    continue;
                auto prop = [node](const char* name) {
                    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
                    QString text =
                        v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
                    xmlFree(v);
                    return text;
                };
                if (prop("TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                    continue;
                const QString part = TPackage::ResolveTarget(kDocumentPart, prop("Target"));
                // Targets that resolve to no part name are left out. If an Id occurs twice,
                // emplace keeps the first.
                if (!part.isEmpty())
                    state.Pictures.emplace(prop("Id"), part);
            }
        });
    }
    state.Tables = &FTables;
    QString error;
    // A libxml2 document starts with the same fields as a node, so the cast lets the walk begin
    // above the root element and treat the root as an ordinary child.
    const bool ok = ParseXmlDocument(
        document, [&](xmlDoc* doc) { ReadNested(reinterpret_cast<const xmlNode*>(doc), state); },
        &error, true);
    if (!ok)
        throw EDocumentFileError(
            QStringLiteral("The part %1 of the file %2 is not well-formed XML: %3")
                .arg(kDocumentPart, fileName, error));
}

// A package without a document part is not an error: it leaves the list of tables empty.
void TDocxFile::LoadFromFolder(const TPackage& package)
{
    FTables.clear();
    if (!package.Find(kDocumentPart))
        return;
    ReadDocument(package.Open(kDocumentPart)->ReadAll(), &package, package.FileName());
}

} // namespace sorrel

// ---------------------------------------------------------------------------------------------
// TSorrel3Docx

using namespace sorrel;

namespace {

const QByteArray kDocxOptions = QByteArrayLiteral("DOCX_OPTIONS");

} // namespace

TSorrel3Docx::TSorrel3Docx(QObject* owner) : TSorrel3NumberedTableReader(owner) {}

TSorrel3Docx::~TSorrel3Docx() = default;

// The merge setting must be handed over before Load, as it is applied while the tables are being
// read. Returns the number of rows, or -1 when no table could be chosen.
int TSorrel3Docx::OpenSource()
{
    CheckSourceFile();
    FFile = std::make_unique<TDocxFile>();
    FFile->SetFileName(FileName());
    FFile->SetNeedFillMerge(FNeedFillMerge);
    FFile->Load();
    FTable = ChosenTable(FFile->Tables());
    return FTable ? int(FTable->Rows.size()) : -1;
}

void TSorrel3Docx::CloseSource()
{
    // FTable was chosen from the tables of FFile, so it is cleared before the file object goes.
    FTable = nullptr;
    FFile.reset();
}

// The row must lie within the chosen table; it is not checked here. Rows can differ in length, so
// a column past the end gives a null string, as does a negative one, which turns into a huge
// number in the cast.
QString TSorrel3Docx::CellText(const TSorrelMapLine& line, int row)
{
    const TDocxRow& cells = FTable->Rows[size_t(row)];
    const size_t col = size_t(line.Column);
    return col < cells.Cols.size() ? cells.Cols[col].Text : QString();
}

// For these field types the cell text is taken as Base64 and the value is the decoded bytes; the
// other types follow the base class.
QVariant TSorrel3Docx::StrToStringValue(const QString& text, TFieldType type)
{
    if (type == ftBlob || type == ftOraBlob || type == ftOraClob)
        return Base64Decode(text.toLatin1());
    return TSorrel3NumberedTableReader::StrToStringValue(text, type);
}

QVariant TSorrel3Docx::StrToBlobValue(const QString& text, bool binary)
{
    // Pictures and other bytes come as Base64.
    if (binary)
        return Base64Decode(text.toLatin1());
    return TSorrel3NumberedTableReader::StrToBlobValue(text, binary);
}

void TSorrel3Docx::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3NumberedTableReader::SaveConfiguration(ini);
    ini.WriteInteger(kDocxOptions, "SkipRows", SkipFirstRows());
    ini.WriteInteger(kDocxOptions, "TableNumber", TableNumber());
    ini.WriteInteger(kDocxOptions, "NeedFillMerge", FNeedFillMerge ? 1 : 0);
}

void TSorrel3Docx::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3NumberedTableReader::LoadConfiguration(ini);
    // Each current value serves as the default, so a key that the configuration lacks leaves its
    // setting as it was.
    SetSkipFirstRows(ini.ReadInteger(kDocxOptions, "SkipRows", SkipFirstRows()));
    SetTableNumber(ini.ReadInteger(kDocxOptions, "TableNumber", TableNumber()));
    // Stored as 1 or 0, though any nonzero number reads as true. The setting reaches the file
    // object at the next OpenSource; tables already loaded keep their cells.
    FNeedFillMerge = ini.ReadInteger(kDocxOptions, "NeedFillMerge", FNeedFillMerge ? 1 : 0) != 0;
}

} // namespace harlock
