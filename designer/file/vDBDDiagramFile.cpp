/*
 * Turns a diagram model into XML text and back, and splits the project form of a file into its
 * history and diagram bytes. Saving walks the pages and their visible objects in page order and
 * writes elements and attributes through one small writer. Loading has two stages: the parsed
 * document is first converted into plain file structures, where a malformed value throws, and only
 * then is the model cleared and rebuilt from them. Boxes are placed first, relations are attached
 * to them by name, and last the objects are moved into document order. Looks are stored relative
 * to the default look of their kind, so saving and loading must use the same default for the same
 * part.
 */
#include "designer/file/vDBDDiagramFile.h"

#include "designer/diagram/vDBDModel.h"
#include "foundation/util/StringHelpers.h"
#include "foundation/util/XmlCheck.h"
#include "foundation/util/XmlEscape.h"

#include <libxml/tree.h>

#include <QRegularExpression>

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace harlock {

namespace {

// Positions and sizes beyond this are taken as this: no drawing arithmetic may overflow.
constexpr int32_t vDBDFileCoordLimit = 1000000;
// Zoom limits in the file's own units, applied alike to the print zoom and to the zoom of each
// view port.
constexpr int32_t vDBDFileZoomMin = 1;
constexpr int32_t vDBDFileZoomMax = 10000;
// Grid steps above this are cut to it; zero and negative steps become the default step below
// instead.
constexpr int32_t vDBDFileGridMax = 200;
constexpr int32_t vDBDFileDefaultGrid = 10;
// A stored font size outside 1 to this limit is not applied; the object or style falls back to the
// size it would otherwise have.
constexpr int32_t vDBDFileFontSizeMax = 1638;
// Two braces, 32 hexadecimal digits and four hyphens.
constexpr int vDBDGuidLength = 38;
// The first two Attribute elements of a box are the looks of its header and its body, not rows.
// WriteFrameLooks and ReadItem must agree on this number and on that order.
constexpr int vDBDFrameAttributes = 2;

// Used for positions, route points, view port origins and area corners, which may be negative.
// Widths and heights are clamped from 0 upward where they are read.
int32_t ClampCoord(int32_t v)
{
    return std::clamp(v, -vDBDFileCoordLimit, vDBDFileCoordLimit);
}

// ---------------------------------------------------------------------------
// Text encodings

// An attribute value through the one XML escaper: the markup characters and line breaks
// as references, characters XML cannot carry left out.
void AppendEscaped(QByteArray& out, const QString& value)
{
    out += XmlEscaped(value, TXmlEscape::Attribute).toUtf8();
}

// Fifteen significant digits with a point as the decimal separator in every locale, so 0.5 is
// written as "0.5", the form that ParseRatioText reads directly.
QString FloatText(double v)
{
    return QString::number(v, 'g', 15);
}

// Joins names with commas and quotes only the items that need it, so the names id and order_id
// become id,order_id. ParseList is the inverse.
QString ListText(const QStringList& items)
{
    QStringList parts;
    // Empty items stay bare.
    for (const QString& item : items)
        parts << (NeedsCommaQuotes(item) ? QuotedText(item, QLatin1Char('"')) : item);
    return parts.join(QLatin1Char(','));
}

// Splits what ListText joined. Empty text is an empty list, while "a,,b" gives three items with an
// empty one in the middle.
QStringList ParseList(const QString& text)
{
    QStringList items;
    if (text.isEmpty())
        return items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        QString item;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            // Inside the quotes a comma belongs to the item. Whatever stands between the closing
            // quote and the next comma is added to the same item rather than dropped.
            item = ReadQuoted(text, i);
            while (i < n && text.at(i) != QLatin1Char(','))
                item += text.at(i++);
        } else {
            while (i < n && text.at(i) != QLatin1Char(','))
                item += text.at(i++);
        }
        items << item;
        if (i >= n)
            break;
        ++i; // the comma
        // A comma at the very end still announces one more item: "a," gives "a" and an empty item.
        // Without this step the loop would end one item short.
        if (i >= n) {
            items << QString();
            break;
        }
    }
    return items;
}

// Accepts only the braced form with upper-case digits. Other spellings count as no identifier at
// all.
bool IsGuidText(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    // The length is tested as well because the dollar sign in the pattern also matches before a
    // final line break, which would let a text of 39 characters through.
    return text.size() == vDBDGuidLength && form.match(text).hasMatch();
}

// ---------------------------------------------------------------------------
// Writing

class TWriter {
public:
    QByteArray Out;

    // Leaves the start tag unfinished so that attributes can follow. The tag pointer is kept until
    // Close, so it must stay valid that long; the callers pass literals.
    void Open(const char* tag)
    {
        Indent();
        Out += '<';
        Out += tag;
        FOpenTags.push_back(tag);
        FHasChildren.push_back(false);
        FInTag = true;
    }
    void Attr(const char* name, const QString& value)
    {
        Out += ' ';
        Out += name;
        Out += "=\"";
        AppendEscaped(Out, value);
        Out += '"';
    }
    void Int(const char* name, int64_t value) { Attr(name, QString::number(value)); }
    void Bool(const char* name, bool value)
    {
        Attr(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void Name(const char* name, const QString& value) { Attr(name, EncodeNameText(value)); }
    void Float(const char* name, double value) { Attr(name, FloatText(value)); }
    // A child begins: the parent's start tag closes.
    void Child()
    {
        if (FInTag) {
            Out += ">\n";
            FInTag = false;
        }
        if (!FHasChildren.empty())
            FHasChildren.back() = true;
    }
    // Ends the innermost open element. Without children it becomes a self-closing tag; otherwise
    // an end tag is written at the depth of its start tag.
    void Close()
    {
        const char* tag = FOpenTags.back();
        const bool children = FHasChildren.back();
        // Popped before Indent runs, since the indentation is the number of tags still open. Open
        // likewise indents before it pushes, which lines the two tags up.
        FOpenTags.pop_back();
        FHasChildren.pop_back();
        if (!children) {
            Out += "/>\n";
        } else {
            Indent();
            Out += "</";
            Out += tag;
            Out += ">\n";
        }
        // The parent's start tag was closed when this element began, so no start tag is open now,
        // also after a self-closed element.
        FInTag = false;
    }
    // The way to start any element below the root: it first closes the parent's start tag and then
    // opens the new one.
    void Begin(const char* tag)
    {
        Child();
        Open(tag);
    }

private:
    void Indent()
    {
        for (size_t i = 0; i < FOpenTags.size(); ++i)
            Out += "  ";
    }
    std::vector<const char*> FOpenTags;
    std::vector<bool> FHasChildren;
    // True while the newest element's start tag still lacks its closing bracket.
    bool FInTag = false;
};

// Writes the six attributes that TElement::Look reads. That reader discards the look as a whole
// when one of them is missing, so they belong together.
void WriteLook(TWriter& w, const TvDBDLookData& look)
{
    w.Int("FontColor", look.FontColor);
    w.Int("FontSize", look.FontSize);
    w.Attr("FontStyle", look.FontStyle);
    w.Attr("FontName", look.FontName);
    w.Int("PenColor", look.PenColor);
    w.Int("BrushColor", look.BrushColor);
}

// The look an object is compared with: its own kind's attributes when it has any, otherwise those
// of the box that owns it. ApplyItem uses the same choice for the body when loading.
const TvDBDObjectAttr* DefaultLook(const TvDBDFloatObject* obj, const TvDBDFloatObject* owner)
{
    if (const TvDBDObjectAttr* attr = obj ? obj->GetObjectAttr() : nullptr)
        return attr;
    return owner ? owner->GetObjectAttr() : nullptr;
}

void WriteObjectLook(TWriter& w, const TvDBDFloatObject* obj, const TvDBDFloatObject* owner)
{
    WriteLook(w, vDBDBuildLookData(obj, DefaultLook(obj, owner)));
}

// Header first, then body, and before any row, because the reader tells them apart by position
// alone.
void WriteFrameLooks(TWriter& w, const TvDBDCustomItemsList* item)
{
    w.Begin("Attribute");
    // The header is measured against the look of the box itself, as ApplyItem does on loading. A
    // different default on either side would resolve the stored default markers to other colours.
    WriteLook(w, vDBDBuildLookData(item->Header, item->GetObjectAttr()));
    w.Close();
    w.Begin("Attribute");
    WriteObjectLook(w, item->Body, item);
    w.Close();
}

// Relations pass false for the size, since their extent follows from their points.
void WritePlace(TWriter& w, const TvDBDFloatObject* obj, bool size)
{
    const QPoint p = obj->GetBasePoint();
    w.Int("PointLX", p.x());
    w.Int("PointLY", p.y());
    if (size) {
        w.Int("WidthL", obj->WidthL());
        w.Int("HeightL", obj->HeightL());
    }
}

// Writes the table, its frame looks and its rows. On loading, a row element only supplies an
// identifier, a name and a look; the type and the flags are written but the columns come from the
// model.
void WriteTable(TWriter& w, const TvDBDTable* table)
{
    w.Begin("Table");
    w.Name("Name", table->Name());
    w.Attr("GUID", table->GUID);
    WritePlace(w, table, true);
    w.Bool("HideSubItems", table->ShowOnlyNames());
    WriteObjectLook(w, table, nullptr);
    WriteFrameLooks(w, table);
    for (const TvDBDCustomItem* row : table->Items().Rows()) {
        const auto* column = qobject_cast<const TvDBDBaseTableAttribute*>(row);
        w.Begin("Attribute");
        w.Attr("GUID", row->GUID);
        w.Name("Name", row->AttrName());
        w.Attr("DataType", row->DataType());
        // A row that is not a table attribute has no flags, and they are then written as false.
        w.Bool("NotNull", column && column->NotNull);
        w.Bool("PrimaryKey", column && column->PrimaryKey);
        w.Bool("Unique", column && column->Unique);
        WriteObjectLook(w, row, table);
        w.Close();
    }
    w.Close();
}

void WriteView(TWriter& w, const TvDBDView* view)
{
    w.Begin("View");
    w.Attr("GUID", view->GUID);
    w.Name("Name", view->Name());
    WritePlace(w, view, true);
    w.Attr("BodySQL", QString());
    WriteObjectLook(w, view, nullptr);
    WriteFrameLooks(w, view);
    for (const TvDBDCustomItem* row : view->Items().Rows()) {
        w.Begin("Attribute");
        w.Attr("GUID", row->GUID);
        w.Name("Name", row->AttrName());
        w.Attr("DataType", row->DataType());
        WriteObjectLook(w, row, view);
        w.Close();
    }
    w.Close();
}

// Writes procedures and functions alike; the element name is what tells the loader which of the
// two to place.
void WriteProc(TWriter& w, const TvDBDStoredProc* proc)
{
    const bool function = qobject_cast<const TvDBDStoredFunc*>(proc) != nullptr;
    w.Begin(function ? "StoredFunc" : "StoredProc");
    w.Attr("GUID", proc->GUID);
    w.Name("Name", proc->Name());
    WritePlace(w, proc, true);
    w.Attr("BodySQL", QString());
    if (function) {
        // The function's result type is the data type of its row marked ptReturn. If several rows
        // were so marked, the last would count; with none the attribute stays empty.
        QString result;
        for (const TvDBDCustomItem* row : proc->Items().Rows())
            if (const auto* p = qobject_cast<const TvDBDStoredProcAttribute*>(row);
                p && p->ParamType == ptReturn)
                result = p->DataType();
        w.Attr("ReturnDataType", result);
    }
    WriteObjectLook(w, proc, nullptr);
    WriteFrameLooks(w, proc);
    for (const TvDBDCustomItem* row : proc->Items().Rows()) {
        const auto* param = qobject_cast<const TvDBDStoredProcAttribute*>(row);
        w.Begin("Attribute");
        w.Attr("GUID", row->GUID);
        w.Name("Name", row->AttrName());
        w.Attr("DataType", row->DataType());
        // The row's kind takes part in finding the row again on loading, next to its name.
        w.Int("AttrType", row->Kind);
        w.Int("ParamType", param ? int(param->ParamType) : 0);
        WriteObjectLook(w, row, proc);
        w.Close();
    }
    w.Close();
}

void WriteComment(TWriter& w, const TvDBDComment* comment)
{
    w.Begin("Comment");
    w.Attr("GUID", comment->GUID);
    WritePlace(w, comment, true);
    w.Attr("Comments", comment->Text());
    WriteObjectLook(w, comment, nullptr);
    WriteFrameLooks(w, comment);
    w.Close();
}

// The name at a relation's end. An end that is missing or is no box gives an empty name, and the
// loader then usually finds no box for it.
QString ItemName(const TvDBDFloatObject* obj)
{
    const auto* item = qobject_cast<const TvDBDCustomItemsList*>(obj);
    return item ? item->Name() : QString();
}

// Writes each point in route order; the Point elements carry no index, so their order in the file
// is the order of the line.
void WritePoints(TWriter& w, const TvDBDConnector* c)
{
    for (int i = 0; i < c->PointCount(); ++i) {
        w.Begin("Point");
        const QPoint p = c->PointL(i);
        w.Int("PointLX", p.x());
        w.Int("PointLY", p.y());
        w.Close();
    }
}

// The source end goes out as PKTable and the destination end as FKTable. ApplyRelation looks both
// up again by name when the page is loaded.
void WriteRelation(TWriter& w, const TvDBDRelation* r)
{
    w.Begin("Relation");
    w.Attr("GUID", r->GUID);
    w.Name("Name", r->Name());
    w.Name("DisplayName", r->DisplayName());
    WritePlace(w, r, false);
    w.Attr("PKTable", ItemName(r->Source()));
    w.Attr("FKTable", ItemName(r->Dest()));
    w.Int("BeginSide", r->SideFrom);
    w.Float("BeginRatio", r->RatioFrom);
    w.Int("EndSide", r->SideTo);
    w.Float("EndRatio", r->RatioTo);
    w.Int("RelationType", r->RelationType());
    w.Int("PartParent", r->PartParent() ? 1 : 0);
    w.Int("PartChild", r->PartChild() ? 1 : 0);
    w.Int("ChildCardinalityType", r->ChildCardinalityType());
    w.Int("ChildCardinality", r->ChildCardinality());
    // Written beside the points so that the loader can notice a shortage and route the line
    // afresh.
    w.Int("PointsCount", r->PointCount());
    // Column pairs are matched by position. When one list is longer its surplus names are not
    // written: three names against two give two links.
    const qsizetype pairs = std::min(r->FieldNames.size(), r->RefFieldNames.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        w.Begin("RelationLink");
        w.Attr("ParentAttribute", r->FieldNames.at(i));
        w.Attr("ChildAttribute", r->RefFieldNames.at(i));
        w.Close();
    }
    WritePoints(w, r);
    w.Close();
}

// Unlike a database relation, its column names are kept as two comma lists rather than as links,
// so the lists may differ in length.
void WriteVirtualRelation(TWriter& w, const TvDBDVirtualRelation* r)
{
    w.Begin("VirtualRelation");
    w.Attr("GUID", r->GUID);
    w.Attr("RelName", r->Name());
    WritePlace(w, r, false);
    w.Attr("PKTable", ItemName(r->Source()));
    w.Attr("RefTableName", ItemName(r->Dest()));
    w.Attr("RefFieldNames", ListText(r->RefFieldNames));
    w.Attr("RefDatabaseName", r->RefDatabaseName);
    w.Attr("FieldNames", ListText(r->FieldNames));
    w.Int("BeginSide", r->SideFrom);
    w.Float("BeginRatio", r->RatioFrom);
    w.Int("EndSide", r->SideTo);
    w.Float("EndRatio", r->RatioTo);
    w.Int("PointsCount", r->PointCount());
    WritePoints(w, r);
    w.Close();
}

void WriteOptions(TWriter& w, const TvDBDModel& model, const TvDBDCustomModelPage* page)
{
    // Null when the page carries options of another class; the settings of the diagram are then
    // written with fixed values.
    const auto* o = qobject_cast<const TvDBDModelOptions*>(page->Options());
    const TPrintOptions& p = *page->PrintOptions();
    w.Begin("Options");
    w.Int("Notation", o ? int(o->GetNotation()) : 0);
    w.Bool("ShowEntIcons", o && o->GetShowEntIcons());
    w.Bool("ShowAttrIcons", o && o->GetShowAttrIcons());
    w.Bool("BringFocusedToFront", page->Options()->GetBringFocusedToFront());
    w.Bool("DrawPKFirst", o && o->GetDrawPKFirst());
    w.Bool("ShowOnlyNames", o && o->GetShowOnlyNames());
    w.Bool("DrawFKNames", o && o->GetDrawFKNames());
    // The one switch here that falls back to true, the same value ReadOptions takes when the
    // attribute is absent.
    w.Bool("ShowAttrInfo", !o || o->GetShowAttrInfo());
    w.Int("PrnLeftMargin", p.LeftMargin);
    w.Int("PrnRightMargin", p.RightMargin);
    w.Int("PrnTopMargin", p.TopMargin);
    w.Int("PrnBottomMargin", p.BottomMargin);
    w.Int("PrnPrintZoom", p.Zoom);
    w.Int("PrnPagesHorz", p.PagesHorizontally);
    w.Int("PrnPagesVert", p.PagesVertically);
    w.Int("PrnTopColAlign", int32_t(p.HeaderAlignment));
    w.Int("PrnBotColAlign", int32_t(p.FooterAlignment));
    w.Int("PrnPageFrom", p.PageFrom);
    w.Int("PrnPageTo", p.PageTo);
    w.Attr("PrnTopColText", p.HeaderText);
    w.Attr("PrnBotColText", p.FooterText);
    w.Bool("PrnPrintSelected", p.SelectionOnly);
    w.Bool("PrnPrintAllPages", p.AllPages);
    w.Bool("PrnPageArrange", p.Arrange);
    w.Bool("PrnShowBounds", p.ShowBounds);
    w.Bool("PrnSkipEmptyPages", p.SkipEmptyPages);
    // Goes by the order of the enumeration and not by the order of StyledObjectTypes, so the
    // sequence of Style elements does not depend on how that list was filled.
    for (int t = 0; t < vdbdObjectTypeCount; ++t) {
        const auto type = TvDBDObjectType(t);
        if (std::find(model.StyledObjectTypes.begin(), model.StyledObjectTypes.end(), type) ==
            model.StyledObjectTypes.end())
            continue;
        const TvDBDObjectAttr* attr = page->Options()->ObjectAttr(type);
        if (!attr)
            continue;
        w.Begin("Style");
        w.Attr("Object", TvDBDCustomModelOptions::ObjectTypeName(type));
        w.Begin("Colors");
        w.Int("Color", attr->GetBackgroundColor());
        w.Int("TextColor", attr->GetFont()->Color);
        w.Close();
        // ReadOptions insists on both a Colors and a Font element in each style that it uses, so
        // they are written as a pair.
        w.Begin("Font");
        w.Name("Name", QString::fromUtf8(attr->GetFont()->Name));
        w.Int("Size", attr->GetFont()->Size);
        w.Close();
        w.Close();
    }
    // The loader requires the Grid and Area elements, so they are written for each page whatever
    // their values.
    w.Begin("Grid");
    w.Bool("DrawGrid", page->Options()->GetDrawGrid());
    w.Bool("SnapToGrid", page->Options()->GetSnapToGrid());
    w.Int("GridXSize", page->Options()->GetGridXSize());
    w.Int("GridYSize", page->Options()->GetGridYSize());
    w.Close();
    const TvDBDRect area = page->Options()->ModelRect();
    w.Begin("Area");
    w.Int("MinX", area.Left);
    w.Int("MinY", area.Top);
    w.Int("MaxX", area.Right);
    w.Int("MaxY", area.Bottom);
    w.Close();
    w.Close();
}

// Writes a page in the order options, view ports, objects. Objects follow the page's object list,
// and their order in the file is what the loader restores.
void WritePage(TWriter& w, const TvDBDModel& model, const TvDBDCustomModelPage* page)
{
    w.Begin("ModelPage");
    w.Attr("GUID", page->GUID);
    w.Name("Name", page->Name());
    WriteOptions(w, model, page);
    if (page->ViewPortCount() > 0) {
        w.Begin("ViewPorts");
        for (int i = 0; i < page->ViewPortCount(); ++i) {
            const TvDBDPageViewPort* port = page->ViewPorts(i);
            w.Begin("ViewPort");
            w.Int("Zoom", port->Zoom());
            w.Int("XOrg", port->OriginX());
            w.Int("YOrg", port->OriginY());
            w.Name("Name", port->Name);
            w.Close();
        }
        w.Close();
    }
    bool metadata = false;
    // Hidden objects are left out of the file, and so are objects of a class that none of the
    // casts below recognises.
    for (const TvDBDFloatObject* obj : page->ObjectList()) {
        if (!obj->Visible())
            continue;
        // PageMetadata is begun at the first object that is really written, so a page with nothing
        // to show has no such element. The reader takes its absence as a page without objects.
        auto open = [&] {
            if (!metadata) {
                w.Begin("PageMetadata");
                metadata = true;
            }
        };
        if (const auto* table = qobject_cast<const TvDBDTable*>(obj)) {
            open();
            WriteTable(w, table);
        } else if (const auto* relation = qobject_cast<const TvDBDRelation*>(obj)) {
            open();
            WriteRelation(w, relation);
        } else if (const auto* proc = qobject_cast<const TvDBDStoredProc*>(obj)) {
            open();
            WriteProc(w, proc);
        } else if (const auto* view = qobject_cast<const TvDBDView*>(obj)) {
            open();
            WriteView(w, view);
        } else if (const auto* comment = qobject_cast<const TvDBDComment*>(obj)) {
            open();
            WriteComment(w, comment);
        } else if (const auto* vr = qobject_cast<const TvDBDVirtualRelation*>(obj)) {
            open();
            WriteVirtualRelation(w, vr);
        }
    }
    // Closes the element only if the lambda above opened it; otherwise this would close ModelPage
    // too early.
    if (metadata)
        w.Close();
    w.Close();
}

// ---------------------------------------------------------------------------
// Reading: the whole document is converted before the model is touched.

using TNode = xmlNode*;

// A read-only view of one XML element with typed access to its attributes. It holds a bare pointer
// into the parsed document and must not be used after that document is freed; the file structures
// therefore take copies.
class TElement {
public:
    explicit TElement(TNode node) : FNode(node) {}
    bool Has(const char* name) const { return !Raw(name).isNull(); }
    // Null when absent.
    QString Raw(const char* name) const
    {
        for (xmlAttr* a = FNode->properties; a; a = a->next)
            if (xmlStrcmp(a->name, BAD_CAST name) == 0) {
                QString value = QStringLiteral("");
                // Only text nodes are joined, so an entity reference left unexpanded in the value
                // adds nothing.
                for (xmlNode* c = a->children; c; c = c->next)
                    if (c->type == XML_TEXT_NODE && c->content)
                        value += QString::fromUtf8(reinterpret_cast<const char*>(c->content));
                return value;
            }
        return {};
    }
    QString Text(const char* name) const
    {
        const QString v = Raw(name);
        return v.isNull() ? QString() : v;
    }
    // Undoes EncodeNameText; to be used for the attributes that were written with TWriter::Name.
    QString Name(const char* name) const { return DecodeNameText(Text(name)); }
    // False both for an absent attribute and for one with an empty value.
    bool Filled(const char* name) const { return !Raw(name).isEmpty(); }
    // The attribute is required. Spaces around the number are accepted; other text, or a number
    // that does not fit 32 bits, throws with the element and its line.
    int32_t Int(const char* name) const
    {
        const QString v = Raw(name);
        if (v.isEmpty())
            Fail(name, "is missing");
        bool ok = false;
        const int32_t n = v.trimmed().toInt(&ok);
        if (!ok)
            Fail(name, "is not a whole number");
        return n;
    }
    // The fallback covers only an absent or empty attribute. Text that is present but is no number
    // still throws.
    int32_t Int(const char* name, int32_t otherwise) const
    {
        return Filled(name) ? Int(name) : otherwise;
    }
    // Accepts true and false in any letter case and refuses everything else, 1 and 0 included.
    bool Bool(const char* name) const
    {
        const QString v = Raw(name).trimmed();
        if (v.isEmpty())
            Fail(name, "is missing");
        if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        Fail(name, "is neither true nor false");
    }
    bool Bool(const char* name, bool otherwise) const
    {
        return Filled(name) ? Bool(name) : otherwise;
    }
    // A position along a side, as a fraction from 0 to 1. The text "0,25" gives 0.25 and "1.7" is
    // cut to 1; the fallback serves an absent or empty attribute.
    double Ratio(const char* name, double otherwise) const
    {
        const double v = Filled(name) ? ParseRatioText(Raw(name)) : otherwise;
        // The test for a finite number comes first because clamping would let a NaN pass
        // unchanged.
        return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : otherwise;
    }
    // Direct children only, in document order; elements nested deeper are not searched.
    std::vector<TElement> Children(const char* tag) const
    {
        std::vector<TElement> list;
        for (xmlNode* c = FNode->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST tag) == 0)
                list.emplace_back(c);
        return list;
    }
    // The first child of the tag; Fails when a needed child is absent.
    std::optional<TElement> Child(const char* tag) const
    {
        for (xmlNode* c = FNode->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST tag) == 0)
                return TElement(c);
        return std::nullopt;
    }
    // For children the format cannot do without: the error names the missing element, its parent
    // and the parent's line.
    TElement Need(const char* tag) const
    {
        const auto c = Child(tag);
        if (!c)
            throw EvDBDDiagramError(QStringLiteral("Element %1 of %2 (line %3) is missing")
                                        .arg(QLatin1String(tag), ElementName())
                                        .arg(FNode->line));
        return *c;
    }
    TNode Node() const { return FNode; }
    QString ElementName() const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(FNode->name));
    }
    // Reads the look leniently. A missing or unreadable part does not throw but clears Complete,
    // and vDBDApplyLookData then leaves the object as it is instead of applying half a look.
    TvDBDLookData Look() const
    {
        TvDBDLookData d;
        d.Complete = true;
        auto text = [&](const char* name, QString& field, int limit) {
            const QString v = Raw(name);
            // Blanks are not empty: a font name of spaces means the default font and a style of
            // three spaces means no style, and both keep the look complete.
            if (v.isEmpty())
                d.Complete = false;
            else
                field = v.left(limit);
        };
        auto number = [&](const char* name, int32_t& field) {
            const QString v = Raw(name);
            bool ok = false;
            const int32_t n = v.trimmed().toInt(&ok);
            if (v.isEmpty() || !ok)
                d.Complete = false;
            else
                field = n;
        };
        number("FontColor", d.FontColor);
        number("FontSize", d.FontSize);
        text("FontStyle", d.FontStyle, 3);
        text("FontName", d.FontName, vDBDFontNameLength);
        number("PenColor", d.PenColor);
        number("BrushColor", d.BrushColor);
        return d;
    }
    // An identifier of the wrong form is given back as empty, and the Apply functions then leave
    // the object the one it got when it was made.
    QString Guid() const
    {
        const QString g = Text("GUID");
        return IsGuidText(g) ? g : QString();
    }

private:
    // Does not return, which is why Bool may end with a call to it and no value.
    [[noreturn]] void Fail(const char* name, const char* what) const
    {
        throw EvDBDDiagramError(QStringLiteral("Attribute %1 of %2 (line %3) %4")
                                    .arg(QLatin1String(name), ElementName())
                                    .arg(FNode->line)
                                    .arg(QLatin1String(what)));
    }
    TNode FNode;
};

// One row of a box as far as the file can restore it. The name and the kind find the row in the
// model; the identifier and the look are then put on it.
struct TFileRow {
    QString Guid;
    QString Name;
    // Stays 0 for tables and views; filled in from the file for functions and procedures.
    int32_t AttrType = 0;
    TvDBDLookData Look;
};

enum TFileItemKind : uint8_t { fkTable, fkFunction, fkProcedure, fkView };

// A box of any of the four kinds, as read.
struct TFileItem {
    // The position among the element children of PageMetadata, counted from 0 over all tags
    // together.
    int Order = 0;
    TFileItemKind Kind = fkTable;
    QString Guid;
    QString Name;
    QPoint Pos;
    // Read for tables only; it stays 0 for the other kinds, which are placed by position without a
    // size.
    int32_t WidthL = 0;
    int32_t HeightL = 0;
    bool HideSubItems = false;
    TvDBDLookData Look;
    // False when the file held fewer than two Attribute elements. The caption and body looks are
    // then unset and Rows is empty.
    bool HasFrame = false;
    TvDBDLookData CaptionLook, BodyLook;
    std::vector<TFileRow> Rows;
};

struct TFileComment {
    int Order = 0;
    QString Guid;
    QPoint Pos;
    int32_t WidthL = 0;
    int32_t HeightL = 0;
    QString Text;
    TvDBDLookData Look;
};

// What database relations and virtual relations have in common, so that ReadPoints and ApplyRoute
// serve both.
struct TFileRoute {
    int Order = 0;
    QString Guid;
    QPoint Pos;
    // Names of the boxes at the two ends, not pointers; they are resolved once the boxes exist.
    QString Source, Dest;
    int32_t BeginSide = 0, EndSide = 0;
    double BeginRatio = 0.5, EndRatio = 0.5;
    // The number the file declares. Points may hold fewer but no more, and a shortage makes the
    // Apply functions route the line anew.
    int32_t PointsCount = 0;
    std::vector<QPoint> Points;
};

struct TFileRelation : TFileRoute {
    QString Name;
    // Column names in pairs, the source's column first and the destination's second.
    std::vector<std::pair<QString, QString>> Links;
    int32_t RelationType = 0, PartParent = 0, PartChild = 0, ChildCardinalityType = 0,
            ChildCardinality = -1;
};

struct TFileVirtualRelation : TFileRoute {
    QString RelName;
    QString RefDatabaseName;
    QStringList FieldNames, RefFieldNames;
};

// One look to put on the page's options. Colors and Font say which parts to apply, and
// OnlyBackground keeps the text colour as it is.
struct TFileStyle {
    TvDBDObjectType Type = vdbdWorkspace;
    bool Colors = true, Font = true, OnlyBackground = false;
    TColor Color = 0, TextColor = 0;
    QString FontName;
    int32_t FontSize = 0;
};

struct TFilePage {
    QString Guid;
    QString Name;
    int32_t Notation = 0;
    bool ShowEntIcons = true, ShowAttrIcons = true, BringFocusedToFront = false, DrawPKFirst = true,
         ShowOnlyNames = false, DrawFKNames = false, ShowAttrInfo = true;
    // Set when the file carried print settings; otherwise the new page keeps those it was made
    // with.
    bool HasPrint = false;
    // Held by a shared pointer, so copies of a page structure refer to the same print options
    // object.
    std::shared_ptr<TPrintOptions> Print = std::make_shared<TPrintOptions>();
    std::vector<TFileStyle> Styles;
    // Set when the styles use the older names, one for all boxes and one for all rows. It also
    // makes ApplyPage finish with the default look.
    bool OlderLayout = false;
    bool DrawGrid = true, SnapToGrid = true;
    int32_t GridXSize = vDBDFileDefaultGrid, GridYSize = vDBDFileDefaultGrid;
    TvDBDRect Area;
    struct TPort {
        QString Name;
        int32_t Zoom, X, Y;
    };
    std::vector<TPort> Ports;
    std::vector<TFileItem> Items; // tables, functions, procedures, views, in reading order
    std::vector<TFileRelation> Relations;
    std::vector<TFileComment> Comments;
    std::vector<TFileVirtualRelation> VirtualRelations;
};

struct TFileDiagram {
    int32_t ActivePage = 0;
    std::vector<TFilePage> Pages;
};

// Both coordinates are required and must be numbers; values out of range are pulled in rather than
// refused.
QPoint ReadPos(const TElement& e)
{
    return QPoint(ClampCoord(e.Int("PointLX")), ClampCoord(e.Int("PointLY")));
}

// Takes no more points than declared. With PointsCount 4 and six Point elements the last two are
// ignored; with three elements the route stays one short and is made afresh later.
void ReadPoints(const TElement& e, TFileRoute& route)
{
    for (const TElement& p : e.Children("Point")) {
        if (int(route.Points.size()) >= route.PointsCount)
            break;
        route.Points.push_back(ReadPos(p));
    }
}

// A side number outside the enumeration's range is taken as the left side, so that later code gets
// a valid one.
int32_t Side(int32_t v)
{
    return v >= sdLeft && v <= sdBottom ? v : sdLeft;
}

TFileItem ReadItem(const TElement& e, TFileItemKind kind)
{
    TFileItem item;
    item.Kind = kind;
    item.Guid = e.Guid();
    item.Pos = ReadPos(e);
    item.Name = e.Name("Name");
    // Only a table keeps its size and its collapsed state from the file.
    if (kind == fkTable) {
        item.WidthL = std::clamp(e.Int("WidthL"), 0, vDBDFileCoordLimit);
        item.HeightL = std::clamp(e.Int("HeightL"), 0, vDBDFileCoordLimit);
        item.HideSubItems = e.Bool("HideSubItems", false);
    }
    item.Look = e.Look();
    const std::vector<TElement> attrs = e.Children("Attribute");
    // Fewer than the two frame elements: the frame keeps its looks and no row is read.
    if (attrs.size() >= size_t(vDBDFrameAttributes)) {
        item.HasFrame = true;
        item.CaptionLook = attrs[0].Look();
        item.BodyLook = attrs[1].Look();
        // Rows begin behind the two frame elements: five Attribute elements give a header, a body
        // and three rows.
        for (size_t i = vDBDFrameAttributes; i < attrs.size(); ++i) {
            TFileRow row;
            row.Guid = attrs[i].Guid();
            row.Name = attrs[i].Name("Name");
            row.AttrType =
                kind == fkFunction || kind == fkProcedure ? attrs[i].Int("AttrType", 0) : 0;
            row.Look = attrs[i].Look();
            item.Rows.push_back(std::move(row));
        }
    }
    return item;
}

// Reads the page settings into the structure without touching the model; the model is consulted
// only for which object types have a style.
void ReadOptions(const TElement& o, const TvDBDModel& model, TFilePage& page)
{
    // Any number other than that of mnIE gives mnIDEF1x.
    page.Notation = o.Int("Notation") == mnIE ? mnIE : mnIDEF1x;
    page.ShowEntIcons = o.Bool("ShowEntIcons");
    page.ShowAttrIcons = o.Bool("ShowAttrIcons");
    page.BringFocusedToFront = o.Bool("BringFocusedToFront");
    page.DrawPKFirst = o.Bool("DrawPKFirst");
    page.ShowOnlyNames = o.Bool("ShowOnlyNames", false);
    page.DrawFKNames = o.Bool("DrawFKNames", false);
    page.ShowAttrInfo = o.Bool("ShowAttrInfo", true);
    // The left margin stands for the whole print group. When it is filled in, the other print
    // numbers and switches are required too; when it is not, none of them is read.
    if (o.Filled("PrnLeftMargin")) {
        TPrintOptions& p = *page.Print;
        page.HasPrint = true;
        p.LeftMargin = o.Int("PrnLeftMargin");
        p.RightMargin = o.Int("PrnRightMargin");
        p.TopMargin = o.Int("PrnTopMargin");
        p.BottomMargin = o.Int("PrnBottomMargin");
        // The limits apply to the zoom alone; margins, page counts and page ranges are taken as
        // they stand.
        p.Zoom = std::clamp(o.Int("PrnPrintZoom"), vDBDFileZoomMin, vDBDFileZoomMax);
        p.PagesHorizontally = o.Int("PrnPagesHorz");
        p.PagesVertically = o.Int("PrnPagesVert");
        p.HeaderAlignment = uint32_t(o.Int("PrnTopColAlign"));
        p.FooterAlignment = uint32_t(o.Int("PrnBotColAlign"));
        p.PageFrom = o.Int("PrnPageFrom");
        p.PageTo = o.Int("PrnPageTo");
        p.HeaderText = o.Text("PrnTopColText");
        p.FooterText = o.Text("PrnBotColText");
        p.SelectionOnly = o.Bool("PrnPrintSelected");
        p.AllPages = o.Bool("PrnPrintAllPages");
        p.Arrange = o.Bool("PrnPageArrange");
        p.ShowBounds = o.Bool("PrnShowBounds");
        p.SkipEmptyPages = o.Bool("PrnSkipEmptyPages");
    }
    const std::vector<TElement> styles = o.Children("Style");
    // The first style of the name wins, and letter case does not matter.
    auto find = [&styles](const QString& name) -> std::optional<TElement> {
        for (const TElement& s : styles)
            if (s.Text("Object").compare(name, Qt::CaseInsensitive) == 0)
                return s;
        return std::nullopt;
    };
    auto style = [](const TElement& s, TvDBDObjectType type, bool colors, bool font) {
        TFileStyle st;
        st.Type = type;
        st.Colors = colors;
        st.Font = font;
        // Both child elements must be there even if only one of them is used, so an older row
        // style, of which only the font counts, still needs Colors.
        const TElement c = s.Need("Colors");
        const TElement f = s.Need("Font");
        if (colors) {
            st.Color = c.Int("Color");
            st.TextColor = c.Int("TextColor");
        }
        if (font) {
            st.FontName = f.Name("Name").left(vDBDFontNameLength);
            st.FontSize = f.Int("Size");
        }
        return st;
    };
    // A style named EntitySelected marks the older layout. Its few broad styles are spread over
    // the finer object types below.
    page.OlderLayout = find(QStringLiteral("EntitySelected")).has_value();
    if (page.OlderLayout) {
        if (const auto s = find(QStringLiteral("Page")))
            page.Styles.push_back(style(*s, vdbdWorkspace, true, true));
        // One style for all boxes becomes four equal ones, for tables, views, functions and
        // procedures.
        if (const auto s = find(QStringLiteral("Entity")))
            for (TvDBDObjectType t : {vdbdTable, vdbdView, vdbdFunction, vdbdProcedure})
                page.Styles.push_back(style(*s, t, true, true));
        // Only the background of the selection is taken over, so no Font element is asked for
        // here.
        if (const auto s = find(QStringLiteral("EntitySelected"))) {
            TFileStyle st;
            st.Type = vdbdSelected;
            st.Font = false;
            st.OnlyBackground = true;
            st.Color = s->Need("Colors").Int("Color");
            page.Styles.push_back(st);
        }
        // The one row style gives its font to the six field types; their colours are not touched.
        if (const auto s = find(QStringLiteral("Attr")))
            for (TvDBDObjectType t : {vdbdField, vdbdAutoinc, vdbdNotNull, vdbdUniqueField,
                                      vdbdPrimaryKey, vdbdForeignKey})
                page.Styles.push_back(style(*s, t, false, true));
    } else {
        for (int t = 0; t < vdbdObjectTypeCount; ++t) {
            const auto type = TvDBDObjectType(t);
            if (std::find(model.StyledObjectTypes.begin(), model.StyledObjectTypes.end(), type) ==
                model.StyledObjectTypes.end())
                continue;
            // A styled type without an element in the file keeps the look the new page starts
            // with.
            if (const auto s = find(TvDBDCustomModelOptions::ObjectTypeName(type)))
                page.Styles.push_back(style(*s, type, true, true));
        }
    }
    const TElement grid = o.Need("Grid");
    page.DrawGrid = grid.Bool("DrawGrid");
    page.SnapToGrid = grid.Bool("SnapToGrid");
    // Gives a step from 1 to the maximum: 0 becomes 10, 500 becomes 200 and 25 stays. A zero step
    // must not get through, as the grid is laid out by it.
    auto gridSize = [](int32_t v) {
        return v <= 0 ? vDBDFileDefaultGrid : std::min(v, vDBDFileGridMax);
    };
    page.GridXSize = gridSize(grid.Int("GridXSize"));
    page.GridYSize = gridSize(grid.Int("GridYSize"));
    const TElement area = o.Need("Area");
    page.Area = TvDBDRect(ClampCoord(area.Int("MinX")), ClampCoord(area.Int("MinY")),
                          ClampCoord(area.Int("MaxX")), ClampCoord(area.Int("MaxY")));
}

// Reads one page completely. Options are required; ViewPorts and PageMetadata may be missing.
TFilePage ReadPage(const TElement& e, const TvDBDModel& model)
{
    TFilePage page;
    page.Guid = e.Guid();
    page.Name = e.Name("Name");
    ReadOptions(e.Need("Options"), model, page);
    if (const auto ports = e.Child("ViewPorts"))
        for (const TElement& v : ports->Children("ViewPort"))
            page.Ports.push_back({v.Name("Name"),
                                  std::clamp(v.Int("Zoom"), vDBDFileZoomMin, vDBDFileZoomMax),
                                  ClampCoord(v.Int("XOrg")), ClampCoord(v.Int("YOrg"))});
    const auto meta = e.Child("PageMetadata");
    if (!meta)
        return page;
    // The document order of the items, which the page's object order follows.
    std::unordered_map<TNode, int> order;
    // Only elements are numbered, so line breaks and blanks between them do not count. A table, a
    // relation and another table get 0, 1 and 2.
    for (xmlNode* c = meta->Node()->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            order.emplace(c, int(order.size()));
    // The elements asked for are children of PageMetadata and so are present in the map; the
    // lookup adds nothing to it.
    auto at = [&order](const TElement& element) { return order[element.Node()]; };
    const std::pair<const char*, TFileItemKind> kinds[] = {{"Table", fkTable},
                                                           {"StoredFunc", fkFunction},
                                                           {"StoredProc", fkProcedure},
                                                           {"View", fkView}};
    for (const auto& [tag, kind] : kinds)
        for (const TElement& t : meta->Children(tag)) {
            page.Items.push_back(ReadItem(t, kind));
            page.Items.back().Order = at(t);
        }
    for (const TElement& r : meta->Children("Relation")) {
        TFileRelation rel;
        rel.Order = at(r);
        rel.PointsCount = r.Int("PointsCount");
        // A relation that declares no points is passed over before its other attributes are read,
        // so nothing else missing in it can refuse the file. Its number stays unused, which leaves
        // a gap in the order.
        if (rel.PointsCount <= 0)
            continue;
        rel.Guid = r.Guid();
        rel.Name = r.Name("Name");
        rel.Pos = ReadPos(r);
        rel.Source = r.Text("PKTable");
        rel.Dest = r.Text("FKTable");
        rel.BeginSide = Side(r.Int("BeginSide"));
        rel.BeginRatio = r.Ratio("BeginRatio", 0);
        rel.EndSide = Side(r.Int("EndSide"));
        rel.EndRatio = r.Ratio("EndRatio", 0);
        rel.RelationType = r.Int("RelationType");
        rel.PartParent = r.Int("PartParent");
        rel.PartChild = r.Int("PartChild");
        // Optional, with 0 when absent, although the attributes around it are required.
        rel.ChildCardinalityType = r.Int("ChildCardinalityType", 0);
        rel.ChildCardinality = r.Int("ChildCardinality");
        for (const TElement& l : r.Children("RelationLink"))
            rel.Links.emplace_back(l.Text("ParentAttribute"), l.Text("ChildAttribute"));
        ReadPoints(r, rel);
        page.Relations.push_back(std::move(rel));
    }
    for (const TElement& c : meta->Children("Comment")) {
        TFileComment comment;
        comment.Order = at(c);
        comment.Guid = c.Guid();
        comment.Pos = ReadPos(c);
        comment.WidthL = std::clamp(c.Int("WidthL"), 0, vDBDFileCoordLimit);
        comment.HeightL = std::clamp(c.Int("HeightL"), 0, vDBDFileCoordLimit);
        comment.Text = c.Text("Comments");
        comment.Look = c.Look();
        page.Comments.push_back(std::move(comment));
    }
    for (const TElement& v : meta->Children("VirtualRelation")) {
        TFileVirtualRelation rel;
        rel.Order = at(v);
        rel.PointsCount = v.Int("PointsCount");
        if (rel.PointsCount <= 0)
            continue;
        rel.Guid = v.Guid();
        rel.Pos = ReadPos(v);
        rel.RelName = v.Text("RelName");
        rel.Source = v.Text("PKTable");
        rel.Dest = v.Text("RefTableName");
        rel.RefDatabaseName = v.Text("RefDatabaseName");
        rel.FieldNames = ParseList(v.Text("FieldNames"));
        rel.RefFieldNames = ParseList(v.Text("RefFieldNames"));
        // Sides and ratios are optional for virtual relations, with side 0 and the middle of the
        // side as fallbacks. For database relations both sides are required.
        rel.BeginSide = Side(v.Int("BeginSide", 0));
        rel.BeginRatio = v.Ratio("BeginRatio", 0.5);
        rel.EndSide = Side(v.Int("EndSide", 0));
        rel.EndRatio = v.Ratio("EndRatio", 0.5);
        ReadPoints(v, rel);
        page.VirtualRelations.push_back(std::move(rel));
    }
    return page;
}

// Runs while the parsed document is alive and returns only copied values, so the result may
// outlive the document.
TFileDiagram ReadDiagram(xmlDoc* doc, const TvDBDModel& model)
{
    // A declaration is refused outright, which also means that a diagram cannot define entities of
    // its own.
    if (doc->intSubset || doc->extSubset)
        throw EvDBDDiagramError(QStringLiteral("A diagram file has no document type declaration"));
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root || xmlStrcmp(root->name, BAD_CAST "VDBDModel") != 0)
        throw EvDBDDiagramError(QStringLiteral("The root element is not VDBDModel"));
    const TElement e(root);
    TFileDiagram diagram;
    // An index into the pages as they stand in the file, not checked here; the loader falls back
    // to the first page if none matches.
    diagram.ActivePage = e.Int("ActivePage", 0);
    for (const TElement& p : e.Children("ModelPage"))
        diagram.Pages.push_back(ReadPage(p, model));
    return diagram;
}

// ---------------------------------------------------------------------------
// Applying the file to the model

void ApplyStyle(TvDBDCustomModelOptions* options, const TFileStyle& s)
{
    TvDBDObjectAttr* attr = options->ObjectAttr(s.Type);
    if (!attr)
        return;
    if (s.Colors) {
        attr->SetBackgroundColor(s.Color);
        if (!s.OnlyBackground)
            attr->GetFont()->Color = s.TextColor;
    }
    if (s.Font) {
        attr->GetFont()->Name = s.FontName.toUtf8();
        // A size out of range leaves the current one in place; the font name has already been set
        // by then.
        if (s.FontSize > 0 && s.FontSize <= vDBDFileFontSizeMax)
            attr->GetFont()->Size = s.FontSize;
    }
    // The font is changed directly in its fields, so listeners are told once here, after the
    // colours and the font are both in place.
    if (attr->OnChange)
        attr->OnChange(nullptr);
}

// Resets the background and font colours of a frame part to the default look, then applies
// the stored look.
void ApplyPartLook(TvDBDFloatObject* part, const TvDBDObjectAttr* attr, const TvDBDLookData& look)
{
    if (!part || !attr)
        return;
    // The reset comes first because an incomplete look is ignored by the next call; the part then
    // shows the defaults instead of colours left from its making.
    part->SetBrushColor(attr->GetBackgroundColor());
    part->SetFontColor(attr->GetFont()->Color);
    vDBDApplyLookData(part, attr, look);
}

// Has the model make the box. Only tables pass on a size from the file.
TvDBDCustomItemsList* PlaceFileItem(TvDBDModel& model, TvDBDCustomModelPage* page,
                                    const TFileItem& f)
{
    switch (f.Kind) {
    case fkTable:
        return model.AddTable(page, f.Name, f.Pos, f.WidthL + 4, f.HeightL + 4);
    case fkFunction:
        return model.AddFunction(page, f.Name, f.Pos);
    case fkProcedure:
        return model.AddProcedure(page, f.Name, f.Pos);
    case fkView:
        return model.AddView(page, f.Name, f.Pos);
    }
    return nullptr;
}

// Places one box and puts the stored identifier and looks on it. Null means the model gave no box,
// and the file's item is then left out.
TvDBDFloatObject* ApplyItem(TvDBDModel& model, TvDBDCustomModelPage* page, const TFileItem& f)
{
    TvDBDCustomItemsList* item = PlaceFileItem(model, page, f);
    if (!item)
        return nullptr;
    if (!f.Guid.isEmpty())
        item->GUID = f.Guid;
    if (f.Kind == fkTable)
        item->SetShowOnlyNames(f.HideSubItems);
    vDBDApplyLookData(item, item->GetObjectAttr(), f.Look);
    if (f.HasFrame) {
        ApplyPartLook(item->Header, item->GetObjectAttr(), f.CaptionLook);
        // The same default that WriteFrameLooks measured the body against.
        ApplyPartLook(item->Body, DefaultLook(item->Body, item), f.BodyLook);
    }
    for (const TFileRow& r : f.Rows) {
        // Rows are looked up and not created. A column that is in the file but not in the box is
        // passed over, and a column that is only in the box keeps its default look.
        TvDBDCustomItem* row = item->FindAttribute(r.Name, r.AttrType);
        if (!row)
            continue;
        if (!r.Guid.isEmpty())
            row->GUID = r.Guid;
        ApplyPartLook(row, row->GetObjectAttr(), r.Look);
    }
    return item;
}

// The page's boxes and relations by name, made once the boxes stand on the page.
struct TPageIndex {
    explicit TPageIndex(TvDBDCustomModelPage* page)
    {
        // A snapshot of the page as it is now: boxes and relations added later are not found, so
        // it has to be built after RefreshRelations has run.
        for (TvDBDFloatObject* obj : page->ObjectList()) {
            if (auto* item = qobject_cast<TvDBDBaseTable*>(obj))
                Items.emplace(item->Name(), item);
            else if (auto* r = qobject_cast<TvDBDRelation*>(obj))
                Relations[r->Name()].push_back(r);
        }
    }
    // The first box of the name in page order.
    TvDBDCustomItemsList* Item(const QString& name) const
    {
        const auto it = Items.find(name);
        return it == Items.end() ? nullptr : it->second;
    }
    std::unordered_map<QString, TvDBDCustomItemsList*> Items;
    // A name can belong to several relations, so each is kept, in page order.
    std::unordered_map<QString, std::vector<TvDBDRelation*>> Relations;
};

// Gives a connector its ends and its stored course. Both ends must be non-null, since their
// rectangles are read below.
void ApplyRoute(TvDBDConnector* c, const TFileRoute& f, TvDBDFloatObject* source,
                TvDBDFloatObject* dest)
{
    c->MoveTo(f.Pos);
    c->SetSource(source);
    c->SetDest(dest);
    // Points the connector already has would otherwise stay in front of those from the file.
    c->ClearPoints();
    for (const QPoint& p : f.Points)
        c->AddPointL(p);
    c->SideFrom = f.BeginSide;
    c->SideTo = f.EndSide;
    c->RatioFrom = f.BeginRatio;
    c->RatioTo = f.EndRatio;
    // The ends' present rectangles are recorded and the changed marks cleared last, so attaching
    // the ends above cannot leave the stored course marked as out of step with its boxes.
    c->SourceRectL = source->GetObjRect();
    c->DestRectL = dest->GetObjRect();
    c->SourceChanged = false;
    c->DestChanged = false;
}

// Does not create a relation: it finds the one that the page already holds after RefreshRelations
// and dresses it with what the file says. Null leaves that relation as the refresh made it.
TvDBDFloatObject* ApplyRelation(TvDBDModel& model, const TPageIndex& index, const TFileRelation& f)
{
    TvDBDCustomItemsList* source = index.Item(f.Source);
    TvDBDCustomItemsList* dest = index.Item(f.Dest);
    if (!source || !dest)
        return nullptr;
    // One column name that either box does not have is enough to give up on the stored relation as
    // a whole.
    for (const auto& [parent, child] : f.Links)
        if (!source->FindAttribute(parent, 0) || !dest->FindAttribute(child, 0))
            return nullptr;
    // Prefers a relation of the name that already starts at the stored source, the last such one
    // if there are several. With two named FK1, from A and from B, a file naming B picks the
    // second; if neither starts at the source, the first is taken.
    TvDBDRelation* found = nullptr;
    TvDBDRelation* firstNamed = nullptr;
    if (const auto named = index.Relations.find(f.Name); named != index.Relations.end())
        for (TvDBDRelation* r : named->second) {
            if (!firstNamed)
                firstNamed = r;
            if (r->Source() == source)
                found = r;
        }
    if (!found)
        found = firstNamed;
    if (!found) {
        // The page has no relation of this name; the model is told and loading goes on with the
        // next one.
        model.DoError(-1, f.Name);
        return nullptr;
    }
    if (!f.Guid.isEmpty())
        found->GUID = f.Guid;
    {
        // The block ends the update before the relation is returned, so its changes are taken in
        // together.
        TUpdateGuard lock(found);
        found->SetName(f.Name);
        // The pairs are rebuilt from the file, so those from the refresh must go first or they
        // would be there twice.
        found->FieldNames.clear();
        found->RefFieldNames.clear();
        for (const auto& [parent, child] : f.Links)
            found->AddColumnPair(parent, child);
        ApplyRoute(found, f, source, dest);
        // Short of points: a fresh route.
        if (int(f.Points.size()) < f.PointsCount)
            found->Route();
        // Clamped before the cast to eight bits, which would otherwise wrap: 256 would turn into
        // 0.
        found->SetRelationType(uint8_t(std::clamp(f.RelationType, 0, int32_t(rkVirtual))));
        found->SetPartParent(f.PartParent != 0);
        found->SetPartChild(f.PartChild != 0);
        found->SetChildCardinalityType(
            uint8_t(std::clamp(f.ChildCardinalityType, 0, int32_t(ccExactly))));
        found->SetChildCardinality(f.ChildCardinality);
        found->SetVisible(true);
    }
    return found;
}

// Comments exist only in the file, so the object is made here and not looked up.
TvDBDFloatObject* ApplyComment(TvDBDCustomModelPage* page, const TFileComment& f)
{
    auto* comment = TvDBDFloatObject::New<TvDBDComment>(page, nullptr);
    if (!f.Guid.isEmpty()) {
        comment->GUID = f.Guid;
        // A comment goes by its identifier as its name.
        comment->SetName(f.Guid);
    }
    comment->BeginUpdate();
    comment->MoveTo(f.Pos);
    comment->SetVisible(true);
    comment->SetText(f.Text);
    // The position and the size are each limited to 1000000, so the far corner stays within
    // 2000000 and cannot overflow.
    comment->SizeBox = TvDBDRect(f.Pos.x(), f.Pos.y(), f.Pos.x() + f.WidthL, f.Pos.y() + f.HeightL);
    vDBDApplyLookData(comment, comment->GetObjectAttr(), f.Look);
    comment->Changed();
    comment->EndUpdate();
    return comment;
}

// Virtual relations, like comments, are created from the file, but only when both boxes stand on
// the page.
TvDBDFloatObject* ApplyVirtualRelation(TvDBDCustomModelPage* page, const TPageIndex& index,
                                       const TFileVirtualRelation& f)
{
    TvDBDCustomItemsList* source = index.Item(f.Source);
    TvDBDCustomItemsList* dest = index.Item(f.Dest);
    if (!source || !dest)
        return nullptr;
    auto* r = TvDBDFloatObject::New<TvDBDVirtualRelation>(page, nullptr);
    // The file stores no look for them, so the default look is applied.
    r->ApplyObjectAttr(r->GetObjectAttr());
    if (!f.Guid.isEmpty())
        r->GUID = f.Guid;
    r->BeginUpdate();
    r->SetName(f.RelName);
    ApplyRoute(r, f, source, dest);
    if (int(f.Points.size()) < f.PointsCount)
        r->Route();
    // The names of the ends are kept as text beside the attached boxes, just as the file gave
    // them.
    r->PKTable = f.Source;
    r->RefTableName = f.Dest;
    r->RefDatabaseName = f.RefDatabaseName;
    r->FieldNames = f.FieldNames;
    r->RefFieldNames = f.RefFieldNames;
    r->SetVisible(true);
    r->Changed();
    r->EndUpdate();
    return r;
}

// Builds one page in a fixed order: settings, view ports, boxes, relations of the model, then what
// the file says about relations and comments, and last the object order.
void ApplyPage(TvDBDModel& model, const TFilePage& f)
{
    TvDBDCustomModelPage* page = model.NewPage();
    if (!f.Guid.isEmpty())
        page->GUID = f.Guid;
    page->SetName(f.Name);
    TvDBDCustomModelOptions* options = page->Options();
    if (auto* o = qobject_cast<TvDBDModelOptions*>(options)) {
        o->SetNotation(TvdModelNotation(f.Notation));
        o->SetShowEntIcons(f.ShowEntIcons);
        o->SetShowAttrIcons(f.ShowAttrIcons);
        o->SetDrawPKFirst(f.DrawPKFirst);
        o->SetShowOnlyNames(f.ShowOnlyNames);
        o->SetDrawFKNames(f.DrawFKNames);
        o->SetShowAttrInfo(f.ShowAttrInfo);
    }
    options->SetBringFocusedToFront(f.BringFocusedToFront);
    // Styles go in before any box is placed, because ApplyItem resolves the default markers of the
    // stored looks at once.
    for (const TFileStyle& s : f.Styles)
        ApplyStyle(options, s);
    options->SetDrawGrid(f.DrawGrid);
    options->SetSnapToGrid(f.SnapToGrid);
    options->SetGridXSize(f.GridXSize);
    options->SetGridYSize(f.GridYSize);
    options->SetModelRect(f.Area);
    // Without print settings in the file the page's own are used. The next call runs for each
    // page, so the page loaded last hands its settings to the model last.
    if (f.HasPrint)
        page->SetPrintOptions(f.Print.get());
    model.SetPrintOptions(page->PrintOptions());

    // The earlier values are remembered rather than assumed, as the caller may have set these
    // switches itself.
    const bool undoDisabled = model.UndoDisabled;
    model.UndoDisabled = true;
    model.ClearUndoFrom(0);
    const bool deferred = model.DeferRelations;
    // Relations are held back while boxes are placed: a box could otherwise ask for a relation
    // whose other end is not on the page yet.
    model.DeferRelations = true;
    model.HoldLists(true);
    try {
        for (const auto& port : f.Ports)
            page->AddViewPort(port.Name, port.Zoom, port.X, port.Y);
        std::vector<std::pair<int, TvDBDFloatObject*>> placed;
        // Collects what was really placed with its document number; objects that could not be
        // placed are left out.
        auto keep = [&placed](int order, TvDBDFloatObject* obj) {
            if (obj)
                placed.emplace_back(order, obj);
        };
        for (const TFileItem& item : f.Items)
            keep(item.Order, ApplyItem(model, page, item));
        // Both switches must be released before the refresh below, which has to read the relations
        // that were held back.
        model.HoldLists(false);
        model.DeferRelations = deferred;
        // Each holder reads its relations once, now that every item stands on the page.
        for (TvDBDCustomItemsList* item : vDBDPageItems(page))
            if (qobject_cast<TvDBDTable*>(item) || qobject_cast<TvDBDView*>(item))
                static_cast<TvDBDBaseTable*>(item)->RefreshRelations();
        // Built after the refresh, since ApplyRelation can only find relations that are already on
        // the page.
        const TPageIndex names(page);
        for (const TFileRelation& r : f.Relations)
            keep(r.Order, ApplyRelation(model, names, r));
        for (const TFileComment& c : f.Comments)
            keep(c.Order, ApplyComment(page, c));
        for (const TFileVirtualRelation& v : f.VirtualRelations)
            keep(v.Order, ApplyVirtualRelation(page, names, v));
        // The page holds its objects in the order of the document, so that the next save
        // writes the same text.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Two Relation elements can resolve to the same object, which must be moved and counted
        // only once.
        std::unordered_set<TvDBDFloatObject*> moved;
        // Counts placed objects, not document numbers, so gaps close: the numbers 0, 3 and 5
        // become the places 0, 1 and 2.
        int index = 0;
        for (const auto& [order, obj] : placed)
            if (moved.insert(obj).second)
                page->MoveObject(obj, index++);
        if (f.OlderLayout)
            if (auto* modelPage = qobject_cast<TvDBDModelPage*>(page))
                modelPage->ApplyDefaultLook(false);
    } catch (...) {
        // A failure anywhere above must not leave the model with its lists held or its relations
        // deferred; the exception then goes on to the caller.
        model.HoldLists(false);
        model.DeferRelations = deferred;
        model.UndoDisabled = undoDisabled;
        throw;
    }
    model.UndoDisabled = undoDisabled;
}

} // namespace

// ---------------------------------------------------------------------------

TvDBDLookData vDBDBuildLookData(const TvDBDFloatObject* obj, const TvDBDObjectAttr* attr)
{
    TvDBDLookData d;
    d.Complete = true;
    // Blanks stand for the default font. They are needed because an empty attribute would make the
    // look incomplete when it is read back.
    d.FontName = QString(vDBDFontNameLength, QLatin1Char(' '));
    // A missing part still gives a complete look, with the structure's initial values.
    if (!obj)
        return d;
    const TFont* font = attr ? attr->GetFont() : nullptr;
    if (!font || obj->GetFontName() != font->Name)
        d.FontName = QString::fromUtf8(obj->GetFontName()).left(vDBDFontNameLength);
    d.FontColor =
        font && obj->GetFontColor() == font->Color ? vDBDDefaultLookColor : obj->GetFontColor();
    d.BrushColor = attr && obj->GetBrushColor() == attr->GetBackgroundColor()
                       ? vDBDDefaultLookColor
                       : obj->GetBrushColor();
    d.PenColor = attr && obj->GetPenColor() == attr->GetPenColor() ? vDBDDefaultLookColor
                                                                   : obj->GetPenColor();
    // Size 0 is the marker for the default size: with a default of 8, an object at 8 stores 0 and
    // one at 10 stores 10.
    d.FontSize = font && obj->GetFontSize() == font->Size ? 0 : obj->GetFontSize();
    if (font && obj->GetFontStyle() == font->Style) {
        d.FontStyle = QString::fromLatin1(vDBDDefaultFontStyle);
    } else {
        const TFont::TFontStyles s = obj->GetFontStyle();
        // Three places for bold, italic and underline, each a star or a blank. Bold with underline
        // is "* *" and plain text is three blanks.
        d.FontStyle = QStringLiteral("   ");
        if (s & TFont::fsBold)
            d.FontStyle[0] = QLatin1Char('*');
        if (s & TFont::fsItalic)
            d.FontStyle[1] = QLatin1Char('*');
        if (s & TFont::fsUnderline)
            d.FontStyle[2] = QLatin1Char('*');
    }
    return d;
}

// The inverse of vDBDBuildLookData: each marker is replaced by the value from attr, or by the
// object's present value when there is no attr. An incomplete look changes nothing.
void vDBDApplyLookData(TvDBDFloatObject* obj, const TvDBDObjectAttr* attr,
                       const TvDBDLookData& look)
{
    if (!obj || !look.Complete)
        return;
    const TFont* font = attr ? attr->GetFont() : nullptr;
    obj->BeginUpdate();
    // Trimming turns the row of blanks that marks the default font into an empty name.
    const QString name = look.FontName.trimmed();
    if (!name.isEmpty())
        obj->SetFontName(name.toUtf8());
    else if (font)
        obj->SetFontName(font->Name);
    auto colour = [](int32_t stored, TColor otherwise) {
        return stored == vDBDDefaultLookColor ? otherwise : stored;
    };
    obj->SetFontColor(colour(look.FontColor, font ? font->Color : obj->GetFontColor()));
    obj->SetBrushColor(
        colour(look.BrushColor, attr ? attr->GetBackgroundColor() : obj->GetBrushColor()));
    obj->SetPenColor(colour(look.PenColor, attr ? attr->GetPenColor() : obj->GetPenColor()));
    // Zero and sizes out of range are treated alike and take the default font's size, if there is
    // one.
    if (look.FontSize > 0 && look.FontSize <= vDBDFileFontSizeMax)
        obj->SetFontSize(look.FontSize);
    else if (font)
        obj->SetFontSize(font->Size);
    if (look.FontStyle == QLatin1String(vDBDDefaultFontStyle)) {
        if (font)
            obj->SetFontStyle(font->Style);
    } else {
        TFont::TFontStyles s;
        auto at = [&look](int i) {
            // The length is checked first, so a shorter text is allowed: a single star means bold
            // and nothing else.
            return look.FontStyle.size() > i && look.FontStyle[i] == QLatin1Char('*');
        };
        if (at(0))
            s |= TFont::fsBold;
        if (at(1))
            s |= TFont::fsItalic;
        if (at(2))
            s |= TFont::fsUnderline;
        obj->SetFontStyle(s);
    }
    obj->EndUpdate();
}

// Leaves ordinary names readable and writes the others as # with four hexadecimal digits per
// UTF-16 unit, so "#a" becomes "#00230061".
QString EncodeNameText(const QString& text)
{
    // Also characters an XML file cannot carry, so that every name reads back as it was.
    bool encode = text.startsWith(QLatin1Char('#'));
    for (QChar c : text)
        if (c.unicode() < 32 || c.isSurrogate() || c.unicode() >= 0xFFFE)
            encode = true;
    if (!encode)
        return text;
    QString out = QStringLiteral("#");
    for (QChar c : text)
        out += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

// Text that does not have the exact encoded form is returned unchanged, so a name such as "#12"
// survives from a file that holds it unencoded.
QString DecodeNameText(const QString& text)
{
    // The shortest encoded text is # and one group of four digits, and the rest must divide into
    // such groups.
    if (text.size() < 5 || text.at(0) != QLatin1Char('#') || (text.size() - 1) % 4 != 0)
        return text;
    QString out;
    for (qsizetype i = 1; i < text.size(); i += 4) {
        bool ok = false;
        const uint code = text.mid(i, 4).toUInt(&ok, 16);
        // The number conversion alone is too generous, since it also accepts forms such as "0x1F",
        // so each character must be a hexadecimal digit. Characters beyond ASCII are replaced by
        // x, which fails the test and keeps isxdigit within its range.
        for (qsizetype k = i; k < i + 4; ++k)
            if (!isxdigit(text.at(k).unicode() < 128 ? text.at(k).toLatin1() : 'x'))
                ok = false;
        // One bad group makes the whole text a plain name; nothing half decoded is returned.
        if (!ok)
            return text;
        out += QChar(char16_t(code));
    }
    return out;
}

// Reads a ratio with a point or with another decimal separator, so files written under other
// number formats load too. Unreadable text gives 0.
double ParseRatioText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    if (text.contains(QLatin1Char('.'))) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        return ok ? v : 0;
    }
    QString whole, fraction;
    bool after = false;
    // Without a point, the first character that is no digit is taken as the separator: "0,5" gives
    // "0" and "5" and so 0.5, and "1" alone gives 1.0.
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            (after ? fraction : whole) += c;
        else
            after = true;
    }
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    if (fraction.isEmpty())
        fraction = QStringLiteral("0");
    bool ok = false;
    const double v = (whole + QLatin1Char('.') + fraction).toDouble(&ok);
    return ok ? v : 0;
}

// Returns the whole document as bytes and leaves the model unchanged.
QByteArray vDBDSaveDiagramFile(const TvDBDModel& model)
{
    TWriter w;
    w.Out = "<?xml version=\"1.0\"?>\n";
    w.Open("VDBDModel");
    const int active = model.IndexOfPage(model.CurrentPage());
    // Left out when there is no current page; the reader then takes page 0.
    if (active >= 0)
        w.Int("ActivePage", active);
    w.Int("Version", vDBDDiagramFileVersion);
    for (int i = 0; i < model.PageCount(); ++i)
        WritePage(w, model, model.Page(i));
    w.Close();
    return w.Out;
}

// Replaces the model's pages with those of the file. Everything that can be wrong in the text is
// found before ClearPages, so a refused file leaves the model as it was.
void vDBDLoadDiagramFile(TvDBDModel& model, const QByteArray& bytes, const QString& fileName)
{
    const QString file = fileName.isEmpty() ? QStringLiteral("the diagram") : fileName;
    // Puts the file's name in front of each reason, for the reader's own errors and the parser's
    // alike.
    auto refuse = [&file](const QString& why) {
        return EvDBDDiagramError(QStringLiteral("Cannot open %1: %2").arg(file, why));
    };
    TFileDiagram diagram;
    QString error;
    bool parsed = false;
    try {
        // The conversion runs inside the callback because the elements point into the parsed
        // document.
        parsed = ParseXmlDocument(
            bytes, [&](xmlDoc* doc) { diagram = ReadDiagram(doc, model); }, &error);
    } catch (const EvDBDDiagramError& e) {
        throw refuse(e.Message());
    }
    if (!parsed)
        throw refuse(error);

    {
        TUpdateGuard lock(&model);
        model.ClearPages();
        for (size_t i = 0; i < diagram.Pages.size(); ++i) {
            ApplyPage(model, diagram.Pages[i]);
            // Relies on the pages having been cleared and on ApplyPage adding exactly one page, so
            // that the file's index is also the model's.
            if (int32_t(i) == diagram.ActivePage)
                model.SetCurrentPage(model.Page(int(i)));
        }
        // For an ActivePage outside the pages of the file. A file without pages leaves the model
        // with none.
        if (!model.CurrentPage() && model.PageCount() > 0)
            model.SetCurrentPage(model.Page(0));
    }
    // Done after the guard is released, when the updates of the objects have gone through.
    for (int i = 0; i < model.PageCount(); ++i)
        model.Page(i)->UpdateContentRect();
}

// Splits the project form: seven letters of mark, a length of four bytes, the history of that
// length, and the diagram as the rest. Returns false, with both outputs untouched, when the mark
// is absent.
bool vDBDReadProjectForm(const QByteArray& bytes, const QString& fileName, QByteArray& history,
                         QByteArray& diagram)
{
    static const QByteArray mark = QByteArrayLiteral("PROJECT");
    if (!bytes.startsWith(mark))
        return false;
    constexpr qsizetype lengthSize = 4;
    // Seven and four make 11: with a length of 5 the history is bytes 11 to 15 and the diagram
    // starts at byte 16.
    const qsizetype start = mark.size() + lengthSize;
    // The length is checked against what the file holds before anything is taken from it.
    if (bytes.size() < start)
        throw EvDBDDiagramError(QStringLiteral("Error reading diagram file \"%1\": the project header is cut short")
                                    .arg(fileName));
    // Read as unsigned bytes, so that a byte of 0x80 or more is not extended with its sign when
    // the number is put together.
    const auto* raw = reinterpret_cast<const uchar*>(bytes.constData() + mark.size());
    // The lowest byte comes first, whatever the machine's own order; each byte is widened before
    // its shift so that the top one cannot overflow an int.
    const uint32_t length = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
    // Compared in 64 bits, so a length above the range of a signed 32-bit number stays large and
    // is refused.
    if (uint64_t(length) > uint64_t(bytes.size() - start))
        throw EvDBDDiagramError(
            QStringLiteral("Error reading diagram file \"%1\": the change history is longer than the file")
                .arg(fileName));
    history = bytes.mid(start, qsizetype(length));
    // Empty when the history reaches exactly to the end of the file; this function does not treat
    // that as an error.
    diagram = bytes.mid(start + qsizetype(length));
    return true;
}

} // namespace harlock
