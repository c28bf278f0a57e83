/*
 * Builds the table and view boxes of a diagram and the column rows inside them. A box keeps lists
 * of the relations attached to it, sorts key rows to the top when the options ask for it, and
 * draws one separator line between key and other rows through hooks that run before, between and
 * after the rows. A row takes its flags from the owner's metadata, or from host events when the
 * metadata has no such column, and derives its look and icon from those flags. Tables and views
 * differ mainly in the host events they read and in how their frame is drawn.
 */
#include "designer/diagram/vDBDTables.h"

#include "designer/core/vDBDConnector.h"

#include <algorithm>

namespace harlock {

namespace {

TvDBDObjectAttr* Look(const TvDBDFloatObject* obj, TvDBDObjectType type)
{
    // Gives null for an object that is on no page, so callers have to test the result before using
    // it.
    return obj->Page() ? obj->Page()->Options()->ObjectAttr(type) : nullptr;
}

bool IsKeyRow(const TvDBDCustomItem* row)
{
    // A row of another class counts as a non-key row.
    auto* r = qobject_cast<const TvDBDBaseTableAttribute*>(row);
    return r && r->PrimaryKey;
}

// Copies each look value in which the flag's look differs from the plain field's.
void MergeLook(TvDBDObjectAttr& target, const TvDBDObjectAttr& field, const TvDBDObjectAttr& flag)
{
    const TFont* ff = field.GetFont();
    const TFont* lf = flag.GetFont();
    TFont* tf = target.GetFont();
    // Each value is compared with the plain field's, not with what the target holds by now. A flag
    // that keeps the field's value therefore leaves an earlier flag's change standing.
    if (flag.GetBackgroundColor() != field.GetBackgroundColor())
        target.SetBackgroundColor(flag.GetBackgroundColor());
    if (flag.GetPenColor() != field.GetPenColor())
        target.SetPenColor(flag.GetPenColor());
    if (lf->Name != ff->Name)
        tf->Name = lf->Name;
    if (lf->Size != ff->Size)
        tf->Size = lf->Size;
    if (lf->Color != ff->Color)
        tf->Color = lf->Color;
    if (lf->Style != ff->Style)
        tf->Style = lf->Style;
}

} // namespace

// ---------------------------------------------------------------------------
// TvDBDBaseTable

TvDBDBaseTable::TvDBDBaseTable(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDCustomItemsList(page, parent)
{
}

TvDBDBaseTable::~TvDBDBaseTable() = default;

void TvDBDBaseTable::BeforeDestruction()
{
    TvDBDCustomItemsList::BeforeDestruction();
    // The relations go with the item; each leaves the lists as it goes.
    while (!AllRelations.empty())
        AllRelations.back()->Free();
    // Virtual relations are never put in AllRelations, so they need their own loop. Both loops
    // read back() afresh each time and end only because a freed relation takes itself off the
    // list.
    while (!VirtualRelations.empty())
        VirtualRelations.back()->Free();
}

namespace {

void Erase(std::vector<TvDBDFloatObject*>& list, const TvDBDFloatObject* obj)
{
    list.erase(std::remove(list.begin(), list.end(), obj), list.end());
}

bool IsVirtualRelation(const TvDBDFloatObject* c)
{
    // The test goes by the run-time class name, namespace included. Renaming the class or moving
    // it to another namespace must change this string too, as the compiler will not notice a
    // mismatch.
    return c->inherits("harlock::TvDBDVirtualRelation");
}

} // namespace

// The out end belongs to the box that holds the foreign key. There is no duplicate check here, so
// a relation from a box to itself is listed once in AllRelations when its out end is attached
// before its in end.
void TvDBDBaseTable::AddOutConnector(TvDBDFloatObject* c)
{
    TvDBDCustomItemsList::AddOutConnector(c);
    if (IsVirtualRelation(c)) {
        VirtualRelations.push_back(c);
        return;
    }
    AllRelations.push_back(c);
    ForeignKeyRelations.push_back(c);
}

void TvDBDBaseTable::AddInConnector(TvDBDFloatObject* c)
{
    TvDBDCustomItemsList::AddInConnector(c);
    if (IsVirtualRelation(c)) {
        // A relation whose two ends are on this same box is already listed from its out end.
        if (std::find(VirtualRelations.begin(), VirtualRelations.end(), c) == VirtualRelations.end())
            VirtualRelations.push_back(c);
        return;
    }
    if (std::find(AllRelations.begin(), AllRelations.end(), c) == AllRelations.end())
        AllRelations.push_back(c);
    ReferencingRelations.push_back(c);
}

void TvDBDBaseTable::RemoveOutConnector(TvDBDFloatObject* c)
{
    TvDBDCustomItemsList::RemoveOutConnector(c);
    Erase(ForeignKeyRelations, c);
    // A foreign key from the box to itself still has its in end here after the out end has gone.
    // It stays in the shared list until RemoveInConnector takes the other end away.
    if (std::find(ReferencingRelations.begin(), ReferencingRelations.end(), c) ==
        ReferencingRelations.end()) {
        Erase(AllRelations, c);
        Erase(VirtualRelations, c);
    }
}

void TvDBDBaseTable::RemoveInConnector(TvDBDFloatObject* c)
{
    TvDBDCustomItemsList::RemoveInConnector(c);
    Erase(ReferencingRelations, c);
    if (std::find(ForeignKeyRelations.begin(), ForeignKeyRelations.end(), c) ==
        ForeignKeyRelations.end()) {
        Erase(AllRelations, c);
        Erase(VirtualRelations, c);
    }
}

void TvDBDBaseTable::CollectSubObjects(std::vector<TvDBDFloatObject*>& list)
{
    TvDBDCustomItemsList::CollectSubObjects(list);
    list.insert(list.end(), AllRelations.begin(), AllRelations.end());
}

void TvDBDBaseTable::SetVisible(bool value)
{
    TvDBDCustomItemsList::SetVisible(value);
    // Walks a copy, so a change to AllRelations during the calls cannot invalidate the loop. A
    // relation shows only while both of its ends are attached and visible, so showing this box
    // does not bring back a line to a hidden one.
    for (TvDBDFloatObject* obj : std::vector<TvDBDFloatObject*>(AllRelations)) {
        auto* c = static_cast<TvDBDConnector*>(obj);
        c->SetVisible(c->Source() && c->Dest() && c->Source()->Visible() && c->Dest()->Visible());
    }
}

void TvDBDBaseTable::Created()
{
    TvDBDCustomItemsList::Created();
    // Made after the inherited step and before any layout. The layout hooks do nothing while this
    // pointer is null.
    KeySeparator = NewSeparator();
    if (const TvDBDModelOptions* options = ItemOptions())
        Header->SetPicture(options->Graphic(HeaderPicture()));
}

void TvDBDBaseTable::SetDependent(bool value)
{
    StoreChange(FDependent, value);
}

bool TvDBDBaseTable::HasKeySeparator() const
{
    // Without options there is no separator, and SortRows then leaves the row order alone.
    const TvDBDModelOptions* options = ItemOptions();
    return options && options->GetDrawPKFirst();
}

void TvDBDBaseTable::SortRows(std::vector<TvDBDCustomItem*>& rows)
{
    // The partition is stable, so each group keeps its own order: rows a, b (key), c, d (key)
    // become b, d, a, c. The separator hooks rely on the key rows standing together at the front.
    if (HasKeySeparator())
        std::stable_partition(rows.begin(), rows.end(), IsKeyRow);
}

TvDBDPolyLineFloatObject* TvDBDBaseTable::NewSeparator()
{
    auto* line = New<TvDBDPolyLineFloatObject>(Page(), this);
    line->BeginUpdate();
    line->HitTarget = false;
    line->Movable = false;
    line->SetVisible(true);
    line->EndUpdate();
    return line;
}

void TvDBDBaseTable::PlaceLine(TvDBDPolyLineFloatObject* line, int32_t y)
{
    line->BeginUpdate();
    // A new line has no points; the first call adds the two that SetPointL needs, and later calls
    // only move them.
    while (line->PointCount() < 2)
        line->AddPointL(QPoint());
    // Only X is shifted by the body's base point, because the caller passes Y ready for use.
    const TvDBDRect body = Body->RectL().Offset(Body->BasePointL().x(), 0);
    line->SetPointL(0, QPoint(body.Left, y));
    line->SetPointL(1, QPoint(body.Right, y));
    line->EndUpdate();
}

void TvDBDBaseTable::BeforeRows(std::vector<TvDBDCustomItem*>& rows, int32_t&, int32_t& y)
{
    if (!HasKeySeparator() || !KeySeparator)
        return;
    // With no key row in front, an empty key area is kept above the rows. If y comes in as 30, the
    // line lies at 46 and the first row starts at 50. An empty box is handled here too, which is
    // why AfterRows skips it.
    if (rows.empty() || !IsKeyRow(rows.front())) {
        y += 16;
        PlaceLine(KeySeparator, y);
        y += 4;
    }
}

void TvDBDBaseTable::AfterRow(std::vector<TvDBDCustomItem*>& rows, int i, int32_t& y, int32_t&)
{
    if (!HasKeySeparator() || !KeySeparator)
        return;
    // After sorting there is at most one step from key to non-key row, so the line is placed at
    // most once here. Of the three hooks exactly one places it: this one for mixed rows,
    // BeforeRows when no row is a key, AfterRows when all are.
    if (i + 1 < int(rows.size()) && IsKeyRow(rows[size_t(i)]) && !IsKeyRow(rows[size_t(i) + 1])) {
        PlaceLine(KeySeparator, y);
        y += 1;
    }
}

void TvDBDBaseTable::AfterRows(std::vector<TvDBDCustomItem*>& rows, int32_t&, int32_t& y)
{
    if (!HasKeySeparator() || !KeySeparator)
        return;
    if (!rows.empty() && IsKeyRow(rows.back())) {
        PlaceLine(KeySeparator, y);
        // Leaves an empty area below the line for the missing non-key rows, the counterpart of the
        // gap in BeforeRows.
        y += 16;
    }
}

void TvDBDBaseTable::PlaceSeparators()
{
    if (!KeySeparator)
        return;
    const bool visible = HasKeySeparator() && !FShowOnlyNames;
    KeySeparator->SetVisible(visible);
    // Keeps the height found by the last layout and only fits the ends to the body's present
    // width. Before the first layout the line has no points, so there is no height to read.
    if (visible && KeySeparator->PointCount() >= 2)
        PlaceLine(KeySeparator, KeySeparator->PointL(0).y());
}

void TvDBDBaseTable::ApplyOptions(bool full)
{
    const TvDBDModelOptions* options = ItemOptions();
    // A null picture takes the icon away when the option is off or there are no options.
    Header->SetPicture(options && options->GetShowEntIcons() ? options->Graphic(HeaderPicture())
                                                             : nullptr);
    TvDBDCustomItemsList::ApplyOptions(full);
}

void TvDBDBaseTable::SetSelected(bool value)
{
    BeginUpdate();
    TvDBDCustomItemsList::SetSelected(value);
    // Row selection is cleared whether the box is being selected or deselected.
    for (TvDBDCustomItem* row : Items().Rows())
        row->SetSelected(false);
    EndUpdate();
}

// Sets the foreign key flag on the rows named in the list and clears it on all others, so an empty
// list clears every row. Names match regardless of case, and rows whose flag already fits are left
// untouched.
void TvDBDBaseTable::SetForeignKeyColumns(const QStringList& names)
{
    BeginUpdate();
    for (TvDBDCustomItem* item : Items().Rows()) {
        auto* row = qobject_cast<TvDBDBaseTableAttribute*>(item);
        if (!row)
            continue;
        const bool value = names.contains(row->AttrName(), Qt::CaseInsensitive);
        if (value == row->ForeignKey)
            continue;
        const TvDBDObjectAttr* old = row->GetObjectAttr();
        TvDBDObjectAttr saved;
        // The old look has to be copied before the flag changes. For a row with several flags
        // GetObjectAttr returns its one combined object, which the next call overwrites, so old
        // and new would otherwise be the same object.
        if (old)
            saved.Assign(const_cast<TvDBDObjectAttr*>(old));
        row->BeginUpdate();
        row->ForeignKey = value;
        row->RemapLook(&saved, row->GetObjectAttr());
        row->Changed();
        row->EndUpdate();
    }
    EndUpdate();
}

// ---------------------------------------------------------------------------
// Rows

TvDBDBaseTableAttribute::TvDBDBaseTableAttribute(TvDBDCustomModelPage* page,
                                                 TvDBDComplexFloatObject* parent)
    : TvDBDCustomItem(page, parent)
{
}

TvDBDBaseTableAttribute::~TvDBDBaseTableAttribute() = default;

void TvDBDBaseTableAttribute::SetFlags(const TvDBDColumnParams& p)
{
    BeginUpdate();
    PrimaryKey = p.PrimaryKey;
    ForeignKey = p.ForeignKey;
    NotNull = p.NotNull;
    IsAutoInc = p.IsAutoInc;
    Unique = p.Unique;
    SetDataType(p.DataType);
    SetDomain(p.Domain);
    // Reported once, after all values are in, so the row is never announced with half of its flags
    // updated.
    Changed();
    EndUpdate();
}

// Returns the plain field look for no flag, the flag's own look for one, and a merged look for two
// or more. The merged object belongs to the row and is rewritten by the next call, so copy it if
// it must outlast that. The result is null when the row is on no page.
TvDBDObjectAttr* TvDBDBaseTableAttribute::GetObjectAttr() const
{
    struct Flag {
        bool set;
        TvDBDObjectType look;
    };
    // In the order in which a combined look takes them: later flags win.
    const Flag flags[] = {{NotNull, vdbdNotNull},
                          {IsAutoInc, vdbdAutoinc},
                          {ForeignKey, vdbdForeignKey},
                          {Unique, vdbdUniqueField},
                          {PrimaryKey, vdbdPrimaryKey}};
    const int count = int(std::count_if(std::begin(flags), std::end(flags),
                                        [](const Flag& f) { return f.set; }));
    TvDBDObjectAttr* field = Look(this, vdbdField);
    if (count == 0 || !field)
        return field;
    if (count == 1)
        for (const Flag& f : flags)
            if (f.set)
                return Look(this, f.look);
    auto& combined = const_cast<std::unique_ptr<TvDBDObjectAttr>&>(FCombined);
    if (!combined)
        combined = std::make_unique<TvDBDObjectAttr>();
    combined->Assign(field);
    // Suppose the plain field is black at size 8, the not-null look is red at size 8 and the
    // primary key look is black at size 10. A row with both flags comes out red at size 10, since
    // each flag brings in only what it changes. Where two flags change the same value, the later
    // one in the table wins.
    for (const Flag& f : flags)
        if (f.set)
            MergeLook(*combined, *field, *Look(this, f.look));
    return combined.get();
}

const QImage* TvDBDBaseTableAttribute::FlagPicture() const
{
    const TvDBDModelOptions* options = vDBDPageOptions(this);
    if (!options || !options->GetShowAttrIcons())
        return nullptr;
    TvDBDOptionPicture which = opFieldIcon;
    // The order of the tests sets the priority: a key that is also unique shows the key icon, and
    // the paired icons must be tested before the single ones. Not-null and auto-increment have no
    // icon of their own.
    if (PrimaryKey && ForeignKey)
        which = opFieldPFKIcon;
    else if (PrimaryKey)
        which = opFieldPKIcon;
    else if (Unique && ForeignKey)
        which = opFieldUFKIcon;
    else if (ForeignKey)
        which = opFieldFKIcon;
    else if (Unique)
        which = opFieldUniqueIcon;
    return options->Graphic(which);
}

void TvDBDBaseTableAttribute::UpdateCaption()
{
    TvDBDCustomItem::UpdateCaption();
    SetPicture(FlagPicture());
}

void TvDBDBaseTableAttribute::UpdateLook()
{
    TvDBDCustomItem::UpdateLook();
    if (const TvDBDObjectAttr* look = GetObjectAttr()) {
        // The handler is taken off while the look is applied, so these setters do not report
        // themselves as changes through it, and is put back afterwards. It is cleared explicitly
        // because a moved-from object need not be empty.
        const auto saved = std::move(OnBeforeChange);
        OnBeforeChange = nullptr;
        SetFontStyle(look->GetFont()->Style);
        SetPenColor(look->GetPenColor());
        OnBeforeChange = saved;
    }
    SetPicture(FlagPicture());
}

void TvDBDBaseTableAttribute::RefreshLook()
{
    const bool flags[] = {PrimaryKey, ForeignKey, NotNull, IsAutoInc, Unique};
    // A copy again, since reading the model may change the flags and with them the shared combined
    // look.
    TvDBDObjectAttr old;
    if (const TvDBDObjectAttr* look = GetObjectAttr())
        old.Assign(const_cast<TvDBDObjectAttr*>(look));
    RefreshFromModel();
    const bool now[] = {PrimaryKey, ForeignKey, NotNull, IsAutoInc, Unique};
    // The look is remapped only when one of the five flags has changed; a new data type or domain
    // alone does not touch it.
    if (!std::equal(std::begin(flags), std::end(flags), std::begin(now)))
        RemapLook(&old, GetObjectAttr());
}

void TvDBDBaseTableAttribute::GetHint(QString& text)
{
    QStringList lines{AttrName()};
    if (!Domain().isEmpty())
        lines << QStringLiteral("Domain: ") + Domain();
    if (!DataType().isEmpty())
        lines << QStringLiteral("Type: ") + DataType();
    if (PrimaryKey)
        lines << QStringLiteral("Primary key");
    if (NotNull)
        lines << QStringLiteral("Not Null");
    if (Unique)
        lines << QStringLiteral("Unique");
    text = lines.join(QLatin1Char('\r'));
}

// Fills the row from the owner's metadata. False means that there is no metadata or no such
// column, and that nothing was changed, so the caller can go on to ask the host.
bool TvDBDBaseTableAttribute::RefreshFromMetadata()
{
    const TvDBDCustomItemsList* owner = Owner();
    const TvDBDEntityMetadata* m = owner ? owner->Metadata() : nullptr;
    const TvDBDColumnEntry* column = m ? m->FindColumn(AttrName(), TvDBDParamType(Kind)) : nullptr;
    if (!column)
        return false;
    BeginUpdate();
    PrimaryKey = m->IsInPrimaryKey(AttrName());
    NotNull = column->NotNull;
    IsAutoInc = column->IsAutoInc;
    Unique = m->IsInUniqueKey(AttrName());
    ForeignKey = m->IsInForeignKey(AttrName());
    SetDataType(column->DataType);
    SetDomain(column->Domain);
    QString info = m->OptionalMark(*column);
    const QString marks = m->KeyMarks(AttrName());
    // Joins the optional mark, the key marks and the suffix with single spaces, skipping empty
    // parts: no mark, key marks "A" and suffix "B" give "A B".
    for (const QString& part : {marks, column->Suffix})
        if (!part.isEmpty())
            info += (info.isEmpty() ? QString() : QStringLiteral(" ")) + part;
    SetInfoText(info);
    Changed();
    EndUpdate();
    return true;
}

void TvDBDTableAttribute::RefreshFromModel()
{
    if (RefreshFromMetadata())
        return;
    TvDBDHostModel* model = vDBDHostModel(this);
    // The host event may be unassigned; the row then keeps the values it has.
    if (!model || !model->GetTableColumnParams || !Owner())
        return;
    TvDBDColumnParams p;
    model->GetTableColumnParams(model, Owner()->Name(), AttrName(), p);
    SetFlags(p);
    Kind = 0;
}

void TvDBDViewAttribute::RefreshFromModel()
{
    if (RefreshFromMetadata())
        return;
    TvDBDHostModel* model = vDBDHostModel(this);
    if (!model || !Owner())
        return;
    TvDBDColumnParams p;
    // The Oracle event fills the whole parameter record. The other one returns only type and
    // domain, so the flags passed on to SetFlags are the record's defaults.
    if (model->Server == dmsOracle) {
        if (!model->GetViewColumnParamsEx)
            return;
        model->GetViewColumnParamsEx(model, Owner()->Name(), AttrName(), p);
    } else {
        if (!model->GetViewColumnParams)
            return;
        model->GetViewColumnParams(model, Owner()->Name(), AttrName(), p.DataType, p.Domain);
    }
    SetFlags(p);
    Kind = 0;
}

// ---------------------------------------------------------------------------
// Tables and views

TvDBDTable::TvDBDTable(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDBaseTable(page, parent)
{
}

TvDBDModelEvents::TObjNamesEvent TvDBDTable::GetAttributeListEvent() const
{
    const TvDBDHostModel* model = HostModel();
    // Without a host model an empty event is returned, so callers must test it before calling.
    return model ? model->GetTableColsList : TvDBDModelEvents::TObjNamesEvent();
}

TvDBDObjectAttr* TvDBDTable::GetObjectAttr() const
{
    return Look(this, vdbdTable);
}

void TvDBDTable::DoChanged(TvDBDChangeFlags flags, bool& parentChanged)
{
    // A dependent table has rounded corners and others have square ones. The shadow gets the same
    // radius as the body so that the outlines match, and both are set before the inherited
    // handling runs.
    const int32_t round = Dependent() ? 8 : 0;
    Body->SetRoundWidth(round);
    Body->SetRoundHeight(round);
    Shadow->SetRoundWidth(round);
    Shadow->SetRoundHeight(round);
    TvDBDBaseTable::DoChanged(flags, parentChanged);
}

TvDBDView::TvDBDView(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDBaseTable(page, parent)
{
}

void TvDBDView::Created()
{
    // Has to come first, because it creates the KeySeparator that is styled below.
    TvDBDBaseTable::Created();
    Body->SetPenStyle(Qt::DotLine);
    KeySeparator->SetPenStyle(Qt::DotLine);
    for (TvDBDRectObject* part : {static_cast<TvDBDRectObject*>(Body), Shadow}) {
        part->SetRoundWidth(10);
        part->SetRoundHeight(10);
    }
}

TvDBDModelEvents::TObjNamesEvent TvDBDTable::GetRelationNamesEvent() const
{
    const TvDBDHostModel* model = HostModel();
    return model ? model->GetRelationNames : TvDBDModelEvents::TObjNamesEvent();
}

TvDBDModelEvents::TObjNamesEvent TvDBDView::GetRelationNamesEvent() const
{
    const TvDBDHostModel* model = HostModel();
    // Views have their own host events for relation names and columns, so a view must not fall
    // back on the table's.
    return model ? model->GetViewRelationNames : TvDBDModelEvents::TObjNamesEvent();
}

TvDBDModelEvents::TObjNamesEvent TvDBDView::GetAttributeListEvent() const
{
    const TvDBDHostModel* model = HostModel();
    return model ? model->GetViewFieldsList : TvDBDModelEvents::TObjNamesEvent();
}

TvDBDObjectAttr* TvDBDView::GetObjectAttr() const
{
    return Look(this, vdbdView);
}

} // namespace harlock
