/*
 * Draws stored procedures and functions as table-like boxes whose rows are parameters, with a
 * direction icon on each parameter and an extra line that closes the parameter rows. A row takes
 * its data from the owner's metadata or, failing that, from the host model's event. The box places
 * the line through hooks that run before, between and after the base class's rows. A function
 * reuses all of this with its own pen style and look.
 */
#include "designer/diagram/vDBDProcs.h"

namespace harlock {

namespace {

constexpr int32_t vDBDParamRowKind = 1;

bool IsParamRow(const TvDBDCustomItem* row)
{
    return row->Kind == vDBDParamRowKind;
}

// Null when the object is on no page, so callers have to test the result.
TvDBDObjectAttr* Look(const TvDBDFloatObject* obj, TvDBDObjectType type)
{
    return obj->Page() ? obj->Page()->Options()->ObjectAttr(type) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Parameter rows

TvDBDObjectAttr* TvDBDStoredProcAttribute::GetObjectAttr() const
{
    return Look(this, qobject_cast<const TvDBDStoredFunc*>(Parent()) ? vdbdFunction
                                                                       : vdbdProcedure);
}

void TvDBDStoredProcAttribute::ApplyParamPicture()
{
    const TvDBDModelOptions* options = vDBDPageOptions(this);
    if (!options || !options->GetShowAttrIcons()) {
        SetPicture(nullptr);
        return;
    }
    if (!IsParamRow(this))
        return;
    static constexpr TvDBDOptionPicture pictures[] = {opParamInIcon, opParamOutIcon,
                                                      opParamInOutIcon, opReturnIcon};
    // ParamType is the index, so the array has to follow the order of the enum; a value above
    // ptReturn gets the ptIn icon.
    SetPicture(options->Graphic(pictures[ParamType <= ptReturn ? ParamType : ptIn]));
}

void TvDBDStoredProcAttribute::UpdateCaption()
{
    TvDBDBaseTableAttribute::UpdateCaption();
    // The handler is set aside while bold is stripped from the font, so this automatic restyling
    // is not announced as a change, and it is put back straight after.
    const auto saved = std::move(OnBeforeChange);
    OnBeforeChange = nullptr;
    SetFontStyle(GetFontStyle() & ~TFont::TFontStyles(TFont::fsBold));
    OnBeforeChange = saved;
    ApplyParamPicture();
}

void TvDBDStoredProcAttribute::UpdateLook()
{
    TvDBDBaseTableAttribute::UpdateLook();
    ApplyParamPicture();
}

void TvDBDStoredProcAttribute::GetHint(QString& text)
{
    if (!IsParamRow(this)) {
        TvDBDBaseTableAttribute::GetHint(text);
        return;
    }
    text = AttrName();
    if (!DataType().isEmpty())
        text += QStringLiteral("\rType: ") + DataType();
    switch (ParamType) {
    case ptIn: text += QStringLiteral("\rIn"); break;
    case ptOut: text += QStringLiteral("\rOut"); break;
    case ptInOut: text += QStringLiteral("\rInout"); break;
    case ptReturn: break;
    }
}

void TvDBDStoredProcAttribute::RefreshFromModel()
{
    const TvDBDCustomItemsList* owner = Owner();
    if (owner && owner->Metadata()) {
        const TvDBDColumnEntry* column =
            owner->Metadata()->FindColumn(AttrName(), TvDBDParamType(Kind));
        if (column && RefreshFromMetadata()) {
            Kind = int32_t(column->Kind);
            ParamType = column->Kind;
            return;
        }
    }
    // Reached when the metadata has no matching column or the row could not refresh from it.
    TvDBDHostModel* model = vDBDHostModel(this);
    if (!model || !model->GetProcParamParams || !owner)
        return;
    BeginUpdate();
    // The event starts from the row's present values, so whatever it leaves alone is written back
    // unchanged.
    TvDBDParamType type = ParamType;
    QString dataType = DataType(), domain = Domain();
    model->GetProcParamParams(model, owner->Name(), AttrName(), type, dataType, domain);
    ParamType = type;
    SetDataType(dataType);
    SetDomain(domain);
    Kind = vDBDParamRowKind;
    Changed();
    EndUpdate();
}

// ---------------------------------------------------------------------------
// Procedures and functions

TvDBDStoredProc::TvDBDStoredProc(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDBaseTable(page, parent)
{
}

void TvDBDStoredProc::Created()
{
    TvDBDBaseTable::Created();
    // Must exist before SetPens, which uses all three lines without a null test.
    ParamSeparator = NewSeparator();
    for (TvDBDRectObject* part : {static_cast<TvDBDRectObject*>(Body), Shadow}) {
        part->SetRoundWidth(10);
        part->SetRoundHeight(10);
    }
    SetPens(Qt::DashDotLine);
}

void TvDBDStoredProc::SetPens(Qt::PenStyle style)
{
    Body->SetPenStyle(style);
    KeySeparator->SetPenStyle(style);
    ParamSeparator->SetPenStyle(style);
}

TvDBDModelEvents::TObjNamesEvent TvDBDStoredProc::GetAttributeListEvent() const
{
    const TvDBDHostModel* model = HostModel();
    return model ? model->GetProcParamsList : TvDBDModelEvents::TObjNamesEvent();
}

TvDBDObjectAttr* TvDBDStoredProc::GetObjectAttr() const
{
    return Look(this, vdbdProcedure);
}

// With parameters listed first, exactly one of BeforeRows, AfterRow and AfterRows places the line.
// This one serves a box without parameters: from y = 20 the line lands at 22 and the rows start at
// 26.
void TvDBDStoredProc::BeforeRows(std::vector<TvDBDCustomItem*>& rows, int32_t& x, int32_t& y)
{
    TvDBDBaseTable::BeforeRows(rows, x, y);
    if (ParamSeparator && (rows.empty() || !IsParamRow(rows.front()))) {
        y += 2;
        PlaceLine(ParamSeparator, y);
        y += 4;
    }
}

void TvDBDStoredProc::AfterRow(std::vector<TvDBDCustomItem*>& rows, int i, int32_t& y,
                               int32_t& x)
{
    TvDBDBaseTable::AfterRow(rows, i, y, x);
    // The boundary case: row i is the last parameter and another kind of row follows.
    if (ParamSeparator && i + 1 < int(rows.size()) && IsParamRow(rows[size_t(i)]) &&
        !IsParamRow(rows[size_t(i) + 1])) {
        PlaceLine(ParamSeparator, y);
        y += 1;
    }
}

void TvDBDStoredProc::AfterRows(std::vector<TvDBDCustomItem*>& rows, int32_t& x, int32_t& y)
{
    TvDBDBaseTable::AfterRows(rows, x, y);
    // The list ends with a parameter, so no later row could have triggered AfterRow.
    if (ParamSeparator && !rows.empty() && IsParamRow(rows.back())) {
        PlaceLine(ParamSeparator, y);
        y += 2;
    }
}

void TvDBDStoredProc::PlaceSeparators()
{
    TvDBDBaseTable::PlaceSeparators();
    if (!ParamSeparator)
        return;
    ParamSeparator->SetVisible(!FShowOnlyNames);
    // Fewer than two points means the line has not been laid out yet and has no height to keep.
    if (!FShowOnlyNames && ParamSeparator->PointCount() >= 2)
        PlaceLine(ParamSeparator, ParamSeparator->PointL(0).y());
}

void TvDBDStoredFunc::Created()
{
    TvDBDStoredProc::Created();
    // Has to follow the inherited Created, which sets the procedure's pen style on the same lines.
    SetPens(Qt::DashDotDotLine);
}

TvDBDObjectAttr* TvDBDStoredFunc::GetObjectAttr() const
{
    return Look(this, vdbdFunction);
}

} // namespace harlock
