/*
 * Keeps and draws the lines that join a child table (the source) to the parent table it references
 * (the dest). A table's RefreshRelations collects relation names from the host model, frees
 * relations that are no longer listed and lets each remaining one load its ends and columns. A
 * content change then derives optionality, kind and cardinality from the rows at both ends, after
 * which a notation controller places its symbols. Point 0 of the line is the child end and the
 * last point is the parent end. Two-click adders start new relations, and virtual relations keep
 * their own kind whatever the columns say.
 */
#include "designer/diagram/vDBDRelations.h"

#include <algorithm>

namespace harlock {

namespace {

constexpr TColor kLabelColor = 0x808080;
// EndPoints has its own literal distances of 10 and 5, so a new radius here also needs new
// distances there, or the circles no longer meet the tip of the crow's foot.
constexpr int32_t kSymbolRadius = 5;

TvDBDBaseTable* AsTable(TvDBDFloatObject* obj)
{
    return qobject_cast<TvDBDBaseTable*>(obj);
}

// The names of the item's rows flagged as primary key.
QStringList KeyNames(TvDBDBaseTable* item)
{
    QStringList names;
    for (TvDBDCustomItem* row : item->Items().Rows())
        if (auto* r = qobject_cast<TvDBDBaseTableAttribute*>(row); r && r->PrimaryKey)
            names << r->AttrName();
    return names;
}

// Compares as sets: (a, b) equals (b, a), while (a) does not equal (a, b). Equal sizes plus
// containment is enough as long as a list does not repeat a name. Two empty lists are equal.
bool SameKey(const QStringList& keys, const QStringList& names)
{
    if (keys.size() != names.size())
        return false;
    return std::all_of(names.begin(), names.end(),
                       [&keys](const QString& n) { return keys.contains(n); });
}

TvDBDBaseTableAttribute* ColumnRow(TvDBDBaseTable* item, const QString& name)
{
    return qobject_cast<TvDBDBaseTableAttribute*>(item->FindAttribute(name, 0));
}

} // namespace

// Shifts p by d along one axis in the direction of n, assuming the segment is horizontal or
// vertical. From (10, 40) towards (10, 100) with d = 5 the result is (10, 45). It does not stop at
// n when the segment is shorter than d, and when both points coincide it moves down.
QPoint vDBDMoveTowards(const QPoint& p, const QPoint& n, int32_t d)
{
    if (n.x() == p.x())
        return QPoint(p.x(), n.y() < p.y() ? p.y() - d : p.y() + d);
    return QPoint(n.x() < p.x() ? p.x() - d : p.x() + d, p.y());
}

// ---------------------------------------------------------------------------
// Notation controllers

template <typename T> T* TvDBDRelationStyleController::NewPart()
{
    // Each symbol becomes a child of the relation, takes no hits and cannot be moved by itself.
    // The handler is cleared first so that setting the part up is not reported as a change.
    T* part = TvDBDFloatObject::New<T>(Relation->Page(), Relation);
    part->OnBeforeChange = nullptr;
    part->BeginUpdate();
    part->HitTarget = false;
    part->Movable = false;
    part->EndUpdate();
    return part;
}

void TvDBDRelationStyleController::ApplyLineStyle()
{
    static constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DashDotLine,
                                              Qt::DotLine};
    // The relation type is the index, so the order of the styles has to follow the rk values. A
    // type beyond the table leaves the pen as it was.
    if (Relation->RelationType() < std::size(styles) && Relation->Line())
        Relation->Line()->SetPenStyle(styles[Relation->RelationType()]);
}

TvDBDRelationStyleIDEF1X::TvDBDRelationStyleIDEF1X(TvDBDBaseRelation* relation)
    : TvDBDRelationStyleController(relation)
{
    CardinalityLabel = NewPart<TvDBDRectObject>();
    CardinalityLabel->BeginUpdate();
    if (const TvDBDObjectAttr* look = relation->GetObjectAttr()) {
        CardinalityLabel->SetFontName(look->GetFont()->Name);
        // Integer arithmetic rounds down: a font of size 10 gives a label of size 7.
        CardinalityLabel->SetFontSize(look->GetFont()->Size * 3 / 4);
    }
    CardinalityLabel->SetFontColor(clBlack);
    CardinalityLabel->SetFontStyle({});
    CardinalityLabel->SetPenWidth(0);
    CardinalityLabel->SetBrushStyle(Qt::NoBrush);
    CardinalityLabel->SetBorderWidth(0);
    CardinalityLabel->SetAutoSize(true);
    CardinalityLabel->EndUpdate();
    ChildDot = NewPart<TvDBDEllipseObject>();
    ChildDot->SetRadiusX(kSymbolRadius);
    ChildDot->SetRadiusY(kSymbolRadius);
    ParentDiamond = NewPart<TvDBDPolygonObject>();
}

// The controller can be replaced while its relation lives on, so it has to free its symbols
// itself; otherwise those of the old notation would stay on the diagram as children of the
// relation.
TvDBDRelationStyleIDEF1X::~TvDBDRelationStyleIDEF1X()
{
    for (TvDBDFloatObject* part : {static_cast<TvDBDFloatObject*>(ChildDot),
                                   static_cast<TvDBDFloatObject*>(ParentDiamond),
                                   static_cast<TvDBDFloatObject*>(CardinalityLabel)})
        part->Free();
}

void TvDBDRelationStyleIDEF1X::Apply()
{
    TvDBDBaseRelation* r = Relation;
    if (r->PointCount() < 2)
        return;
    // Z stands for zero or one, P for one or more, and a plain number for an exact count. Any
    // other cardinality leaves the text empty, which hides the label.
    QString text;
    switch (r->ChildCardinalityType()) {
    case ccZeroOrOne: text = QStringLiteral("Z"); break;
    case ccOneOrMore: text = QStringLiteral("P"); break;
    case ccExactly: text = QString::number(r->ChildCardinality()); break;
    default: break;
    }
    CardinalityLabel->BeginUpdate();
    CardinalityLabel->SetText(text);
    CardinalityLabel->SetVisible(!text.isEmpty());
    CardinalityLabel->EndUpdate();
    // Read after the text is set, because the label sizes itself to its text and the position
    // below depends on that size.
    const int32_t w = CardinalityLabel->GetObjRect().Width();
    const int32_t h = CardinalityLabel->GetObjRect().Height();
    const QPoint p0 = r->AbsPoint(0), p1 = r->AbsPoint(1);
    // One radius in from the child end, so the edge of the dot touches the end point instead of
    // covering it.
    const QPoint c = vDBDMoveTowards(p0, p1, kSymbolRadius);
    QPoint at;
    // The label sits beside the dot on the side the line leaves by. For a line going left from
    // (100, 50) the dot's centre is (95, 50); a label 10 wide and 12 high goes to (76, 33), so it
    // ends at x = 86, clear of the dot's edge at 90.
    if (p1.x() == p0.x())
        at = p1.y() < p0.y() ? QPoint(c.x() + 5, c.y() - h - 5) : QPoint(c.x() + 5, c.y() + 5);
    else
        at = p1.x() < p0.x() ? QPoint(c.x() - w - 9, c.y() - h - 5)
                             : QPoint(c.x() + 5, c.y() - h - 5);
    CardinalityLabel->MoveTo(at);
    ChildDot->BeginUpdate();
    // White marks an optional child end, black a mandatory one.
    ChildDot->SetBrushColor(r->PartChild() ? 0xFFFFFF : 0x000000);
    ChildDot->SetCenter(c);
    ChildDot->SetVisible(true);
    ChildDot->EndUpdate();
    const int n = r->PointCount();
    // The parent end is handled by reading the line backwards, from its last point towards the one
    // before.
    const QPoint d = vDBDMoveTowards(r->AbsPoint(n - 1), r->AbsPoint(n - 2), kSymbolRadius);
    ParentDiamond->BeginUpdate();
    if (r->PartParent()) {
        // The polygon keeps its points relative to its base point, so the base is taken off each
        // absolute corner. Around d = (95, 50) the corners are (95, 45), (90, 50), (95, 55) and
        // (100, 50).
        const QPoint base = ParentDiamond->GetBasePoint();
        ParentDiamond->SetPoints({QPoint(d.x(), d.y() - 5) - base, QPoint(d.x() - 5, d.y()) - base,
                                  QPoint(d.x(), d.y() + 5) - base, QPoint(d.x() + 5, d.y()) - base});
        ParentDiamond->SetVisible(true);
    } else {
        ParentDiamond->SetVisible(false);
    }
    ParentDiamond->EndUpdate();
    ApplyLineStyle();
}

TvDBDRelationStyleIE::TvDBDRelationStyleIE(TvDBDBaseRelation* relation)
    : TvDBDRelationStyleController(relation)
{
    CrowsFoot = NewPart<TvDBDPolyLineFloatObject>();
    ParentBar = NewPart<TvDBDPolyLineFloatObject>();
    ChildBar = NewPart<TvDBDPolyLineFloatObject>();
    ParentCircle = NewPart<TvDBDEllipseObject>();
    ChildCircle = NewPart<TvDBDEllipseObject>();
    for (TvDBDEllipseObject* circle : {ParentCircle, ChildCircle}) {
        circle->SetRadiusX(kSymbolRadius);
        circle->SetRadiusY(kSymbolRadius);
        circle->SetBrushColor(0xFFFFFF);
    }
}

TvDBDRelationStyleIE::~TvDBDRelationStyleIE()
{
    for (TvDBDFloatObject* part :
         {static_cast<TvDBDFloatObject*>(CrowsFoot), static_cast<TvDBDFloatObject*>(ParentBar),
          static_cast<TvDBDFloatObject*>(ChildBar), static_cast<TvDBDFloatObject*>(ParentCircle),
          static_cast<TvDBDFloatObject*>(ChildCircle)})
        part->Free();
}

namespace {

// The points of one end: the bar D..E across the line at B, the circle's centre C, and the prongs
// A and F at the end point.
struct TEndPoints {
    QPoint A, B, C, D, E, F;
};

// Takes the end point p0 and its neighbour p1. For p0 = (100, 50) and p1 = (40, 50), B is (90,
// 50), C is (85, 50), the prongs are (100, 45) and (100, 55), and the bar runs from (90, 45) to
// (90, 55). A circle of radius 5 at C reaches from 80 to 90 and so touches B. On a segment shorter
// than 10, B passes p1 and C steps back towards it.
TEndPoints EndPoints(const QPoint& p0, const QPoint& p1)
{
    TEndPoints e;
    e.B = vDBDMoveTowards(p0, p1, 10);
    e.C = vDBDMoveTowards(e.B, p1, 5);
    if (p1.x() == p0.x()) {
        e.A = QPoint(p0.x() - 5, p0.y());
        e.F = QPoint(p0.x() + 5, p0.y());
        e.D = QPoint(e.B.x() - 5, e.B.y());
        e.E = QPoint(e.B.x() + 5, e.B.y());
    } else {
        e.A = QPoint(p0.x(), p0.y() - 5);
        e.F = QPoint(p0.x(), p0.y() + 5);
        e.D = QPoint(e.B.x(), e.B.y() - 5);
        e.E = QPoint(e.B.x(), e.B.y() + 5);
    }
    return e;
}

// The line stores its points relative to its base point, so callers can work in absolute
// coordinates and leave the conversion to this function.
void SetAbsPoints(TvDBDPolyLineFloatObject* line, std::initializer_list<QPoint> points)
{
    const QPoint base = line->GetBasePoint();
    TvDBDPoints local;
    for (const QPoint& p : points)
        local.push_back(p - base);
    line->SetPoints(local);
}

// Shows the circle at C when optional, else the bar across the line.
void ShowEnd(bool optional, const TEndPoints& e, TvDBDEllipseObject* circle,
             TvDBDPolyLineFloatObject* bar)
{
    circle->BeginUpdate();
    bar->BeginUpdate();
    if (optional) {
        bar->SetVisible(false);
        circle->SetCenter(e.C);
        circle->SetVisible(true);
    } else {
        circle->SetVisible(false);
        SetAbsPoints(bar, {e.D, e.E});
        bar->SetVisible(true);
    }
    bar->EndUpdate();
    circle->EndUpdate();
}

} // namespace

void TvDBDRelationStyleIE::Apply()
{
    TvDBDBaseRelation* r = Relation;
    const int n = r->PointCount();
    if (n < 2)
        return;
    const TEndPoints child = EndPoints(r->AbsPoint(0), r->AbsPoint(1));
    CrowsFoot->BeginUpdate();
    // One stroke from prong to tip to prong: the V opens at the child table and its tip lies on
    // the line at B. A one-to-one relation hides it.
    SetAbsPoints(CrowsFoot, {child.A, child.B, child.F});
    CrowsFoot->SetVisible(!r->OneToOne());
    CrowsFoot->EndUpdate();
    ShowEnd(r->PartChild(), child, ChildCircle, ChildBar);
    // The arguments run from the last point inwards, so the same geometry serves the parent end.
    // No crow's foot is drawn here; the parent end shows a circle or a bar.
    const TEndPoints parent = EndPoints(r->AbsPoint(n - 1), r->AbsPoint(n - 2));
    ShowEnd(r->PartParent(), parent, ParentCircle, ParentBar);
    ApplyLineStyle();
}

// ---------------------------------------------------------------------------
// TvDBDBaseRelation

TvDBDBaseRelation::TvDBDBaseRelation(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDConnector(page, parent)
{
}

TvDBDBaseRelation::~TvDBDBaseRelation()
{
    // Frees the symbols while the relation's other members still exist, as their removal involves
    // the relation that is their parent.
    FController.reset();
}

void TvDBDBaseRelation::Created()
{
    TvDBDConnector::Created();
    NameLabel = New<TvDBDRectObject>(Page(), this);
    NameLabel->OnBeforeChange = nullptr;
    NameLabel->BeginUpdate();
    if (const TvDBDObjectAttr* look = GetObjectAttr()) {
        NameLabel->SetFontName(look->GetFont()->Name);
        NameLabel->SetFontSize(look->GetFont()->Size);
    }
    NameLabel->SetFontColor(kLabelColor);
    NameLabel->SetFontStyle(TFont::fsItalic);
    NameLabel->SetPenWidth(0);
    NameLabel->SetBrushStyle(Qt::NoBrush);
    NameLabel->SetBorderWidth(0);
    NameLabel->HitTarget = false;
    NameLabel->Movable = false;
    NameLabel->SetAutoSize(true);
    NameLabel->EndUpdate();
    // Last among the children: painted before the line and the symbols.
    TvDBDComplexFloatObject::RemoveChild(NameLabel);
    TvDBDComplexFloatObject::AddChild(NameLabel);
    ChooseController();
}

TvDBDObjectAttr* TvDBDBaseRelation::GetObjectAttr() const
{
    return Page() ? Page()->Options()->ObjectAttr(vdbdRelation) : nullptr;
}

// Rebuilds the controller when the notation differs from the current one, so repeated calls cost
// little. Without page options, or with a notation that is neither IDEF1X nor IE, there is no
// controller, and users of FController have to test it.
void TvDBDBaseRelation::ChooseController()
{
    const TvDBDModelOptions* options = vDBDPageOptions(this);
    if (!options) {
        FController.reset();
        return;
    }
    const TvdModelNotation notation = options->GetNotation();
    if (FController && FController->Notation() == notation)
        return;
    // Dropping the old controller first removes its symbols before the new constructor adds
    // others; assigning directly would have both sets on the relation for a moment.
    FController.reset();
    if (notation == mnIDEF1x)
        FController = std::make_unique<TvDBDRelationStyleIDEF1X>(this);
    else if (notation == mnIE)
        FController = std::make_unique<TvDBDRelationStyleIE>(this);
}

// The generated setters ignore an unchanged value and otherwise report the change inside one
// update. ComputeFacts writes the same fields, so where the ends are tables a value set here lasts
// until the facts are next computed.
#define HARLOCK_RELATION_SETTER(Name, Type, Field)                                                 \
    void TvDBDBaseRelation::Set##Name(Type value)                                                  \
    {                                                                                              \
        if (Field == value)                                                                        \
            return;                                                                                \
        BeginUpdate();                                                                             \
        Field = value;                                                                             \
        Changed();                                                                                 \
        EndUpdate();                                                                               \
    }
HARLOCK_RELATION_SETTER(RelationType, uint8_t, FRelationType)
HARLOCK_RELATION_SETTER(PartParent, bool, FPartParent)
HARLOCK_RELATION_SETTER(PartChild, bool, FPartChild)
HARLOCK_RELATION_SETTER(ChildCardinalityType, uint8_t, FChildCardinalityType)
HARLOCK_RELATION_SETTER(ChildCardinality, int32_t, FChildCardinality)
#undef HARLOCK_RELATION_SETTER

void TvDBDBaseRelation::SetName(const QString& value)
{
    // An unchanged name returns before the display name is touched, so setting the same name again
    // during a refresh does not wipe out a caption loaded earlier.
    if (value == FName)
        return;
    FName = value;
    SetDisplayName(value);
}

void TvDBDBaseRelation::SetDisplayName(const QString& value)
{
    // NameLabel is used without a test here, so this can be called once Created has run, not
    // before.
    FDisplayName = value;
    NameLabel->SetText(value);
    if (NameLabel->Visible())
        PlaceNameLabel();
}

// The two lists run in parallel: entry i of one belongs to entry i of the other. A repeated pair
// is dropped, while the same field with a different referenced field is kept.
void TvDBDBaseRelation::AddColumnPair(const QString& field, const QString& refField)
{
    for (int i = 0; i < FieldNames.size() && i < RefFieldNames.size(); ++i)
        if (FieldNames[i] == field && RefFieldNames[i] == refField)
            return;
    FieldNames << field;
    RefFieldNames << refField;
}

// Surplus names in the longer list are ignored: (a, b, c) with (x, y) gives a-x and b-y. The
// arguments must not be this relation's own lists, because those are cleared before the arguments
// are read.
void TvDBDBaseRelation::SetColumnPairs(const QStringList& fields, const QStringList& refFields)
{
    FieldNames.clear();
    RefFieldNames.clear();
    const qsizetype n = std::min(fields.size(), refFields.size());
    for (qsizetype i = 0; i < n; ++i)
        AddColumnPair(fields[i], refFields[i]);
}

void TvDBDBaseRelation::PlaceNameLabel()
{
    const int n = PointCount();
    if (!NameLabel || n < 2)
        return;
    // Looks for the segment with the greatest horizontal extent; the first wins a tie. If the
    // whole line is vertical, the extent stays 0 and the first segment is used.
    int best = 0;
    int32_t extent = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const int32_t e = std::abs(AbsPoint(i + 1).x() - AbsPoint(i).x());
        if (e > extent) {
            extent = e;
            best = i;
        }
    }
    const QPoint a = AbsPoint(best), b = AbsPoint(best + 1);
    // Centres the label on the segment and puts it 4 below. With a label 20 wide, the segment
    // (100, 50) to (40, 50) gives (60, 54). The vertical segment (100, 50) to (100, 90) gives (90,
    // 74), as half its length is added below.
    const int32_t x = std::min(a.x(), b.x()) + extent / 2 - NameLabel->GetObjRect().Width() / 2;
    int32_t y = std::min(a.y(), b.y()) + 4;
    if (a.x() == b.x())
        y += std::abs(b.y() - a.y()) / 2;
    NameLabel->MoveTo(QPoint(x, y));
}

void TvDBDBaseRelation::GetHint(QString& text)
{
    text = FDisplayName;
    // An end that is missing or is not a list of items is simply left out of the hint.
    if (auto* dest = qobject_cast<TvDBDCustomItemsList*>(Dest()))
        text += QStringLiteral("\rParent: ") + dest->Name() + QLatin1Char('(') +
                RefFieldNames.join(QLatin1Char(',')) + QLatin1Char(')');
    if (auto* source = qobject_cast<TvDBDCustomItemsList*>(Source()))
        text += QStringLiteral("\rChild: ") + source->Name() + QLatin1Char('(') +
                FieldNames.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Derives the relation's facts from the rows and key data at its ends. It assigns the fields
// directly, since the setters would report a further change from within DoChanged. Example:
// lines(order_id, line_no), both key columns, refers to orders(id) through order_id. The parent
// key matches, but the child key has two columns, so it is not one-to-one; the one foreign key
// column is part of the child's key, so the relation is identifying and lines becomes dependent.
void TvDBDBaseRelation::ComputeFacts()
{
    if (TvDBDBaseTable* dest = AsTable(Dest())) {
        FOneToOne = SameKey(KeyNames(dest), RefFieldNames);
        bool allNotNull = true;
        for (const QString& name : RefFieldNames) {
            TvDBDBaseTableAttribute* row = ColumnRow(dest, name);
            // A column without a row counts as nullable, which makes the parent end optional.
            if (!row || !row->NotNull) {
                allNotNull = false;
                break;
            }
        }
        FPartParent = !allNotNull;
    }
    if (TvDBDBaseTable* source = AsTable(Source())) {
        // One-to-one needs the columns to be the whole primary key at both ends, so the child can
        // withdraw what the parent's key allowed but cannot grant it.
        if (FOneToOne)
            FOneToOne = SameKey(KeyNames(source), FieldNames);
        bool allNotNull = true, allKey = true;
        for (const QString& name : FieldNames) {
            TvDBDBaseTableAttribute* row = ColumnRow(source, name);
            allNotNull = allNotNull && row && row->NotNull;
            allKey = allKey && row && row->PrimaryKey;
            // Neither flag can become true again, so the remaining columns would change nothing.
            if (!allNotNull && !allKey)
                break;
        }
        FPartChild = !allNotNull;
        if (allKey) {
            FRelationType = rkIdentifying;
            source->SetDependent(true);
        } else {
            FRelationType = rkNonIdentifying;
            // The child stays dependent if another of its foreign keys is identifying. The loop
            // relies on the type each of those relations last computed.
            bool dependent = false;
            for (TvDBDFloatObject* obj : source->ForeignKeyRelations)
                if (auto* rel = qobject_cast<TvDBDBaseRelation*>(obj); rel && rel != this &&
                                                                         rel->RelationType() ==
                                                                             rkIdentifying)
                    dependent = true;
            source->SetDependent(dependent);
        }
        // Starts from no cardinality. If the foreign key columns form a key of the child, a parent
        // row can have at most one child row, hence zero or one.
        FChildCardinalityType = ccNone;
        FChildCardinality = -1;
        if (const TvDBDEntityMetadata* m = source->Metadata())
            if (m->FindKeyByColumns(FieldNames))
                FChildCardinalityType = ccZeroOrOne;
    }
}

void TvDBDBaseRelation::DoChanged(TvDBDChangeFlags flags, bool& parentChanged)
{
    const TvDBDModelOptions* options = vDBDPageOptions(this);
    NameLabel->SetVisible(options && options->GetDrawFKNames());
    // A pass of a view's new zoom or origin changes neither end: the facts stand as the ends'
    // last change left them.
    if (flags != cfContent || !Model() || !Model()->InViewPass())
        ComputeFacts();
    // The controller and the facts have to be settled before Apply below, which draws from both.
    if (flags & cfOptions)
        ChooseController();
    TvDBDConnector::DoChanged(flags, parentChanged);
    if (FController)
        FController->Apply();
    if (TvDBDHostModel* model = vDBDHostModel(this))
        model->DoChange(this);
    // Comes last, when the line has been through the connector's own handling, because the label's
    // position is worked out from the line's points.
    if (NameLabel->Visible())
        PlaceNameLabel();
}

// A new route moves points but alters no column, so the symbols and label are placed again without
// recomputing the facts. Both are tested for null, so this may run before Created has made them.
void TvDBDBaseRelation::RouteChanged()
{
    TvDBDConnector::RouteChanged();
    if (FController)
        FController->Apply();
    if (NameLabel && NameLabel->Visible())
        PlaceNameLabel();
}

// Applies one setting to the relation, its name label and its line within a single update. The
// handler is called before the first setter and only when the value differs, but the setters run
// in any case, which brings the label and line back in step. For the relation itself the callbacks
// name TvDBDConnector's setter, so they do not re-enter the setter that called SetLook.
template <typename F> void TvDBDBaseRelation::SetLook(bool differs, F apply)
{
    BeginUpdate();
    if (differs && OnBeforeChange)
        OnBeforeChange(this);
    apply(static_cast<TvDBDFloatObject*>(this));
    apply(static_cast<TvDBDFloatObject*>(NameLabel));
    if (Line())
        apply(static_cast<TvDBDFloatObject*>(Line()));
    EndUpdate();
}

void TvDBDBaseRelation::SetBrushColor(TColor value)
{
    SetLook(value != GetBrushColor(),
            [value, this](TvDBDFloatObject* o) {
                o == this ? TvDBDConnector::SetBrushColor(value) : o->SetBrushColor(value);
            });
}
// The name label keeps its own grey italics: the font colour and style stay the relation's.
void TvDBDBaseRelation::SetFontColor(TColor value)
{
    SetLook(value != GetFontColor(), [value, this](TvDBDFloatObject* o) {
        if (o == this)
            TvDBDConnector::SetFontColor(value);
        else if (o != NameLabel)
            o->SetFontColor(value);
    });
}
void TvDBDBaseRelation::SetFontName(const QByteArray& value)
{
    SetLook(value != GetFontName(), [&value, this](TvDBDFloatObject* o) {
        o == this ? TvDBDConnector::SetFontName(value) : o->SetFontName(value);
    });
}
void TvDBDBaseRelation::SetFontSize(int value)
{
    SetLook(value != GetFontSize(), [value, this](TvDBDFloatObject* o) {
        o == this ? TvDBDConnector::SetFontSize(value) : o->SetFontSize(value);
    });
}
void TvDBDBaseRelation::SetFontStyle(TFont::TFontStyles value)
{
    SetLook(value != GetFontStyle(), [value, this](TvDBDFloatObject* o) {
        if (o == this)
            TvDBDConnector::SetFontStyle(value);
        else if (o != NameLabel)
            o->SetFontStyle(value);
    });
}
void TvDBDBaseRelation::SetPenColor(TColor value)
{
    SetLook(value != GetPenColor(), [value, this](TvDBDFloatObject* o) {
        o == this ? TvDBDConnector::SetPenColor(value) : o->SetPenColor(value);
    });
}

// ---------------------------------------------------------------------------
// Database and virtual relations

TvDBDRelation::TvDBDRelation(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDBaseRelation(page, parent)
{
}

// Returns this, or null once the relation has freed itself because its key or its parent table was
// not found. Callers must go on with the returned pointer, not the one they called through.
// Without a source, a host model or a way to ask, the relation is returned with its ends and
// columns unchanged.
TvDBDRelation* TvDBDRelation::LoadParams(TvDBDFloatObject* target)
{
    TvDBDBaseTable* source = AsTable(Source());
    if (!source)
        return this;
    // Cleared up front; ComputeFacts sets it again if an identifying relation remains.
    source->SetDependent(false);
    TvDBDHostModel* model = vDBDHostModel(this);
    if (!model)
        return this;
    // Metadata takes precedence over the events. Without it, dmsOracle uses GetRelationParamsEx
    // and dmsOther uses GetRelationParams.
    const bool useMetadata = source->Metadata() != nullptr;
    const bool asks = useMetadata || (model->Server == dmsOther && model->GetRelationParams) ||
                      (model->Server == dmsOracle && model->GetRelationParamsEx);
    if (!asks)
        return this;
    TvDBDRelationParams p;
    bool isView = qobject_cast<TvDBDView*>(source) != nullptr;
    if (useMetadata) {
        if (const TvDBDKeyEntry* key = source->Metadata()->FindForeignKey(Name())) {
            p.Found = true;
            p.Fields = key->Columns;
            p.RefFields = key->RefColumns;
            p.FKTable = key->RefItem;
            p.RelDisplayName = key->Caption.isEmpty() ? key->Name : key->Caption;
        }
    } else if (model->Server == dmsOracle) {
        // Goes in as a suggestion and is read back after the call, because the answer decides
        // whether the parent is looked up among views or tables.
        p.ObjectType = isView ? otView : otTable;
        model->GetRelationParamsEx(model, Name(), source->Name(), p);
        isView = p.ObjectType != otTable;
    } else {
        model->GetRelationParams(model, Name(), source->Name(), p);
    }
    if (!p.Found) {
        Free();
        return nullptr;
    }
    SetDisplayName(p.RelDisplayName);
    auto* dest = static_cast<TvDBDBaseTable*>(vDBDPageItemNamed(
        Page(), p.FKTable, isView ? &TvDBDView::staticMetaObject : &TvDBDTable::staticMetaObject));
    // The parent is not on this page, so there is nothing to draw a line to.
    if (!dest) {
        Free();
        return nullptr;
    }
    // A refresh limited to one target leaves a relation that touches neither end at that target as
    // it was.
    if (!target || target == dest || target == source) {
        BeginUpdate();
        SetSource(source);
        SetDest(dest);
        SetColumnPairs(p.Fields, p.RefFields);
        // Must follow SetColumnPairs, since it passes on FieldNames as that call has just rebuilt
        // it.
        source->SetForeignKeyColumns(FieldNames);
        SetVisible(true);
        Changed();
        EndUpdate();
    }
    return this;
}

void TvDBDRelation::DblClick(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers modifiers, const QPoint& pointL,
                             const QPoint& point, int32_t hitKind)
{
    TvDBDBaseRelation::DblClick(window, button, buttons, modifiers, pointL, point, hitKind);
    TvDBDHostModel* model = vDBDHostModel(this);
    auto* holder = AsTable(Source());
    if (!model || !model->EditRelation || !holder)
        return;
    bool refresh = false;
    model->EditRelation(model, Name(), holder->Name(), refresh);
    // The refresh can free this very relation if the host no longer lists it, so nothing of it may
    // be used afterwards.
    if (refresh)
        holder->RefreshRelations();
}

void TvDBDRelation::BeforePopup()
{
    // The diagram's menu for foreign keys, as the model holds it now.
    if (TvDBDHostModel* model = vDBDHostModel(this)) {
        model->PopupObject = this;
        PopupMenu = model->RelationPopupMenu;
    }
}

void TvDBDVirtualRelation::DblClick(IvDBDWindow* window, Qt::MouseButton button,
                                    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                    const QPoint& pointL, const QPoint& point, int32_t hitKind)
{
    TvDBDBaseRelation::DblClick(window, button, buttons, modifiers, pointL, point, hitKind);
    vDBDEditVirtualRelation(vDBDHostModel(this), this);
}

void TvDBDVirtualRelation::BeforePopup()
{
    if (TvDBDHostModel* model = vDBDHostModel(this)) {
        model->PopupObject = this;
        PopupMenu = model->VirtualRelationPopupMenu;
    }
}

TvDBDVirtualRelation::TvDBDVirtualRelation(TvDBDCustomModelPage* page,
                                           TvDBDComplexFloatObject* parent)
    : TvDBDBaseRelation(page, parent)
{
    // Assigned as a field because the setter would report a change, and DoChanged uses the name
    // label that Created makes later.
    FRelationType = rkVirtual;
}

void TvDBDVirtualRelation::GetHint(QString& text)
{
    TvDBDBaseRelation::GetHint(text);
    text = QStringLiteral("Virtual relation:\r") + text;
}

void TvDBDVirtualRelation::DoChanged(TvDBDChangeFlags flags, bool& parentChanged)
{
    TvDBDBaseRelation::DoChanged(flags, parentChanged);
    // The inherited pass has just classified the relation as identifying or not from its columns.
    // The virtual type is restored and the controller applied again, so that the line gets the pen
    // style of a virtual relation.
    FRelationType = rkVirtual;
    if (StyleController())
        StyleController()->Apply();
}

void TvDBDVirtualRelation::Drop()
{
    // The undo entry is pushed while the relation is still visible. Dropping hides the object and
    // does not free it.
    if (TvDBDCustomModel* model = Model())
        model->PushUndo(this, false);
    SetVisible(false);
}

namespace {

// The selected rows' names, each its text up to the first ":".
QStringList SelectedColumns(TvDBDBaseTable* item)
{
    QStringList names;
    for (TvDBDCustomItem* row : item->Items().Rows())
        if (row->Selected()) {
            const QString text = row->Text();
            // A row reading "id: int" yields "id". A text without a colon yields an empty name
            // that still takes its place in the list.
            const qsizetype colon = text.indexOf(QLatin1Char(':'));
            names << (colon < 0 ? QString() : text.left(colon));
        }
    return names;
}

QStringList CommaList(const QString& text)
{
    QStringList names;
    // Empty parts are skipped before trimming: "a,,b" gives a and b, whereas "a, ,b" keeps an
    // empty name in the middle.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << part.trimmed();
    return names;
}

} // namespace

TvDBDVirtualRelation* vDBDCreateVirtualRelation(TvDBDHostModel* model, TvDBDBaseTable* holder,
                                                TvDBDBaseTable* referenced)
{
    // The holder is the child end and the referenced table the parent end.
    if (!model || !model->CreateVirtualRelation || !holder || !referenced ||
        !model->CurrentPage())
        return nullptr;
    // The suggestions put to the host: for orders and customers the name is vr_orders_customers,
    // and the columns are the rows selected in each table. A refusal by the host ends the function
    // before any object is made.
    QString relName = QStringLiteral("vr_") + holder->Name() + QLatin1Char('_') + referenced->Name();
    QString fields = SelectedColumns(holder).join(QStringLiteral(", "));
    QString refDatabase;
    QString refTable = referenced->Name();
    QString refFields = SelectedColumns(referenced).join(QStringLiteral(", "));
    if (!model->CreateVirtualRelation(model, relName, holder->Name(), fields, refDatabase, refTable,
                                      refFields))
        return nullptr;
    auto* relation = TvDBDFloatObject::New<TvDBDVirtualRelation>(model->CurrentPage(), nullptr);
    relation->BeginUpdate();
    relation->SetSource(holder);
    relation->SetDest(referenced);
    relation->SetName(relName);
    relation->PKTable = holder->Name();
    relation->RefDatabaseName = refDatabase;
    relation->RefTableName = refTable;
    // The lists are assigned as the host left them, without the duplicate check and length
    // matching of SetColumnPairs.
    relation->FieldNames = CommaList(fields);
    relation->RefFieldNames = CommaList(refFields);
    relation->Changed();
    relation->EndUpdate();
    model->PushUndoHidden(relation);
    return relation;
}

void vDBDEditVirtualRelation(TvDBDHostModel* model, TvDBDVirtualRelation* relation)
{
    if (!model || !model->EditVirtualRelation || !relation)
        return;
    bool refresh = false;
    // The host works on copies, so unless it asks for a refresh the relation keeps its old name,
    // columns and reference.
    QString relName = relation->Name();
    QString fields = relation->FieldNames.join(QLatin1Char(','));
    QString refDatabase = relation->RefDatabaseName;
    QString refTable = relation->RefTableName;
    QString refFields = relation->RefFieldNames.join(QLatin1Char(','));
    model->EditVirtualRelation(model, relName, relation->PKTable, fields, refDatabase, refTable,
                               refFields, refresh);
    if (!refresh)
        return;
    relation->BeginUpdate();
    relation->SetName(relName);
    relation->FieldNames = CommaList(fields);
    relation->RefDatabaseName = refDatabase;
    relation->RefTableName = refTable;
    relation->RefFieldNames = CommaList(refFields);
    relation->Changed();
    relation->EndUpdate();
}

// ---------------------------------------------------------------------------
// Holders refreshing their relations

void TvDBDBaseTable::RefreshRelations(TvDBDFloatObject* target)
{
    // Brings this item's relations in line with the host in three steps: collect the names, free
    // relations that are not among them, then find or create one for each name and load it.
    TvDBDHostModel* model = HostModel();
    if (!model)
        return;
    QStringList names;
    if (model->GetEntityMetadata) {
        TvDBDEntityMetadata& m = NewMetadata();
        model->GetEntityMetadata(this, Name(), m);
        SetCaption(m.Caption);
        for (const auto& key : m.ForeignKeys)
            names << key->Name;
    } else {
        // Old metadata has to go, because LoadParams would prefer it to the events.
        FreeMetadata();
        const TvDBDModelEvents::TObjNamesEvent event = GetRelationNamesEvent();
        if (!event)
            return;
        TvDBDNameList list;
        event(model, Name(), list);
        names = list.Names;
    }
    // Freeing a relation can shrink this list, so it is walked from the end and the index is
    // checked against the current size each time.
    for (int i = int(ForeignKeyRelations.size()) - 1; i >= 0; --i) {
        if (i >= int(ForeignKeyRelations.size()))
            continue;
        auto* rel = qobject_cast<TvDBDBaseRelation*>(ForeignKeyRelations[size_t(i)]);
        if (rel && !names.contains(rel->Name(), Qt::CaseInsensitive))
            rel->Free();
    }
    for (const QString& name : names) {
        auto* relation = qobject_cast<TvDBDRelation*>(FindRelation(name));
        if (!relation) {
            relation = TvDBDFloatObject::New<TvDBDRelation>(Page(), nullptr);
            // Applied to new relations alone, so a refresh keeps the look of those already on the
            // diagram.
            relation->ApplyObjectAttr(relation->GetObjectAttr());
        }
        relation->BeginUpdate();
        // Name and source come before LoadParams, which looks the key up by both.
        relation->SetName(name);
        relation->SetSource(this);
        TvDBDRelation* loaded = relation->LoadParams(target);
        if (!loaded)
            continue; // freed inside its own update
        // Overrides the visibility set while loading: such an item shows the relation only when it
        // and the parent are both visible.
        if (ShowsRelationsOnlyWithBothEnds())
            loaded->SetVisible(Visible() && loaded->Dest() && loaded->Dest()->Visible());
        else
            loaded->SetVisible(true);
        loaded->EndUpdate();
    }
}

void TvDBDStoredProc::RefreshRelations(TvDBDFloatObject* target)
{
    const TvDBDHostModel* model = HostModel();
    if (model && model->GetEntityMetadata)
        TvDBDBaseTable::RefreshRelations(target);
}

TvDBDFloatObject* TvDBDBaseTable::FindRelation(const QString& name) const
{
    // The source test passes over relations in which this item is the parent, so a relation of the
    // same name held by another child is not returned. The name has to match in case as well.
    for (TvDBDFloatObject* obj : AllRelations)
        if (auto* rel = qobject_cast<TvDBDBaseRelation*>(obj);
            rel && rel->Source() == this && rel->Name() == name)
            return rel;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Adders

TvDBDBaseRelationAdder::TvDBDBaseRelationAdder(TvDBDCustomModel* model,
                                               TvDBDFloatObjectClass objectClass)
    : TvDBDFloatObjectAdder(model, std::move(objectClass))
{
    if (TvDBDHostModel* host = HostModel())
        host->DoHint(QStringLiteral("Creating relation: Select parent table (Step 1 of 2)"));
}

TvDBDBaseRelationAdder::~TvDBDBaseRelationAdder()
{
    // A model that is being destroyed must not be asked to show a hint.
    if (TvDBDHostModel* host = HostModel(); host && !host->IsDestroying())
        host->DoHint(QString());
}

void TvDBDBaseRelationAdder::MouseDown(IvDBDWindow* window, Qt::MouseButton button,
                                       Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                       const QPoint& pointL, const QPoint& point, int32_t hitKind)
{
    // Accepts the left button alone, with no modifier key held.
    if (buttons != Qt::LeftButton || modifiers != Qt::NoModifier || !Model->CurrentPage())
        return;
    TvDBDHostModel* host = HostModel();
    TvDBDFloatObject* hot = Model->CurrentPage()->HotObject;
    auto* row = qobject_cast<TvDBDCustomItem*>(hot);
    // A click on a row counts as a click on the table that owns it.
    TvDBDFloatObject* item = row ? row->Owner() : hot;
    const bool tableEnd = qobject_cast<TvDBDTable*>(item) != nullptr;
    const bool viewEnd = qobject_cast<TvDBDView*>(item) != nullptr;
    const bool oracle = host && host->Server == dmsOracle;
    // Views may serve as ends with dmsOracle only. A refused click leaves First alone, so the user
    // can go on from the same step.
    if (!(tableEnd || (oracle && viewEnd))) {
        if (host)
            host->DoMessage(QStringLiteral("Relation must begin and end at tables!"));
        return;
    }
    auto* end = static_cast<TvDBDBaseTable*>(item);
    // Selecting the row matters beyond its display: vDBDCreateVirtualRelation offers the selected
    // rows as the columns of the relation.
    if (row)
        row->SetSelected(true);
    else
        Model->CurrentPage()->Select(end);
    // The first accepted click is the parent, the second the child. The same table may be clicked
    // twice, which makes it refer to itself.
    if (!First) {
        First = end;
        if (host)
            host->DoHint(QStringLiteral("Creating relation: Select child table (Step 2 of 2)"));
        return;
    }
    Second = end;
    ClickPointL = pointL;
    Execute();
}

// Asks the host to create the relation and never returns an object itself. Once the host reports
// success, refreshing the child brings the relation onto the diagram like any other.
TvDBDFloatObject* TvDBDRelationAdder::CreateObject()
{
    TvDBDHostModel* host = HostModel();
    if (!host || !First || !Second)
        return nullptr;
    bool created = false;
    // Child name first: orders referring to customers suggests orders_customers.
    QString name = Second->Name() + QLatin1Char('_') + First->Name();
    const bool tables = qobject_cast<TvDBDTable*>(First) && qobject_cast<TvDBDTable*>(Second);
    // CreateRelation serves two tables on dmsOther; any other combination, such as one with a
    // view, goes to CreateRelationEx.
    const auto& event = tables && host->Server == dmsOther ? host->CreateRelation
                                                           : host->CreateRelationEx;
    if (!event)
        return nullptr;
    TvDBDBaseTable* holder = Second;
    event(host, created, name, holder, First);
    if (created)
        holder->RefreshRelations();
    return nullptr;
}

TvDBDFloatObject* TvDBDVirtualRelationAdder::CreateObject()
{
    // The second click is the child and therefore the holder, so the order is reversed here.
    return vDBDCreateVirtualRelation(HostModel(), Second, First);
}

std::unique_ptr<TvDBDFloatObjectAdder> vDBDNewRelationAdder(TvDBDCustomModel* model)
{
    return std::make_unique<TvDBDRelationAdder>(model, TvDBDFloatObject::ClassOf<TvDBDRelation>());
}

std::unique_ptr<TvDBDFloatObjectAdder> vDBDNewVirtualRelationAdder(TvDBDCustomModel* model)
{
    return std::make_unique<TvDBDVirtualRelationAdder>(
        model, TvDBDFloatObject::ClassOf<TvDBDVirtualRelation>());
}

} // namespace harlock
