/*
 * Builds the boxes of a diagram page from a header, a body, a shadow and a resize frame, with one
 * child object for each row of the body. The rows are reached through a list adapter that keeps
 * their Index in step with their position and closes its edits with a change of the box. A change
 * arrives in DoChanged: a row rebuilds its caption and marks its parent as changed, while a box
 * lays itself out in Realign and tells the host model. SelBackColor and SelTextColor hold the
 * colours a part goes back to when it is deselected, apart from the colours drawn at the moment.
 * Dragging a handle alters only SizeBox, which Realign reads as the wanted size once the button is
 * released.
 */
#include "designer/diagram/vDBDItems.h"

#include <QPainter>

#include <algorithm>

namespace harlock {

namespace {

// Null when the object stands on no page, so callers test the result before reading colours or
// fonts from it.
TvDBDObjectAttr* PageLook(const TvDBDFloatObject* obj, TvDBDObjectType type)
{
    return obj->Page() ? obj->Page()->Options()->ObjectAttr(type) : nullptr;
}

} // namespace

// Also null when the model is of another class than TvDBDHostModel; callers then skip the host's
// notices.
TvDBDHostModel* vDBDHostModel(const TvDBDFloatObject* obj)
{
    return obj ? qobject_cast<TvDBDHostModel*>(obj->Model()) : nullptr;
}

TvDBDModelOptions* vDBDPageOptions(const TvDBDFloatObject* obj)
{
    return obj && obj->Page() ? qobject_cast<TvDBDModelOptions*>(obj->Page()->Options()) : nullptr;
}

// Returns a list of its own, so a caller can alter the page while walking it. Objects of the page
// that are not item boxes are left out, and a null page gives an empty list.
std::vector<TvDBDCustomItemsList*> vDBDPageItems(TvDBDCustomModelPage* page)
{
    std::vector<TvDBDCustomItemsList*> list;
    if (page)
        for (TvDBDFloatObject* obj : page->ObjectList())
            if (auto* item = qobject_cast<TvDBDCustomItemsList*>(obj))
                list.push_back(item);
    return list;
}

// Looks the name up in the page's name index instead of scanning the whole page. A null itemClass
// accepts a box of whatever class.
TvDBDCustomItemsList* vDBDPageItemNamed(TvDBDCustomModelPage* page, const QString& name,
                                        const QMetaObject* itemClass)
{
    const std::vector<TvDBDFloatObject*>* named = page ? page->ObjectsNamed(name) : nullptr;
    if (!named)
        return nullptr;
    TvDBDCustomItemsList* found = nullptr;
    int foundAt = -1;
    for (TvDBDFloatObject* obj : *named) {
        auto* item = qobject_cast<TvDBDCustomItemsList*>(obj);
        // An entry of the name index counts only while the page's object list holds it too.
        if (!item || (itemClass && !itemClass->cast(item)) || !page->ObjectList().Contains(item))
            continue;
        // With a single entry there is no order to settle, so the search for its position is
        // spared.
        if (named->size() == 1)
            return item;
        // Several boxes of one name: the page's order decides, as a scan of the page does.
        const int at = page->ObjectList().IndexOf(item);
        // With two boxes of the name at positions 7 and 3, the first one seen sets foundAt to 7
        // and the second replaces it, since 3 is lower.
        if (!found || at < foundAt) {
            found = item;
            foundAt = at;
        }
    }
    return found;
}

// Names-only mode reaches every box of the page directly, without a change notice of the options.
void TvDBDModelOptions::SetShowOnlyNames(bool value)
{
    if (FShowOnlyNames == value)
        return;
    // Stored before the page is asked for, so options without a page still keep the value.
    FShowOnlyNames = value;
    if (!Page())
        return;
    for (TvDBDCustomItemsList* item : vDBDPageItems(Page())) {
        // The box's own setter returns early when it already has this value, so the look and the
        // layout are applied again after it in either case.
        item->SetShowOnlyNames(value);
        item->ApplyOptions(false);
        item->Realign();
    }
    if (auto* model = qobject_cast<TvDBDHostModel*>(Page()->Model()))
        model->DoChange();
    Page()->InvalidateWindows();
}

// Hands the base the maker of TvDBDModelOptions, the class vDBDPageOptions casts a page's options
// to.
TvDBDHostModel::TvDBDHostModel(QObject* owner) : TvDBDCustomModel(owner, &TvDBDModelOptions::Make)
{
}

// ---------------------------------------------------------------------------
// TvDBDCustomItem

TvDBDCustomItem::TvDBDCustomItem(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDSelectableObject(page, parent)
{
    // Reads the field look directly: a virtual GetObjectAttr called from a constructor would not
    // reach an override in a derived row class. UpdateLook in AfterConstruction takes the look of
    // the finished class.
    if (TvDBDObjectAttr* look = PageLook(this, vdbdField)) {
        SelBackColor = look->GetBackgroundColor();
        SelTextColor = look->GetFont()->Color;
    }
}

TvDBDCustomItemsList* TvDBDCustomItem::Owner() const
{
    return qobject_cast<TvDBDCustomItemsList*>(Parent());
}

void TvDBDCustomItem::AfterConstruction()
{
    UpdateLook();
    TvDBDSelectableObject::AfterConstruction();
}

// None of these four setters builds the drawn text; that is left to UpdateCaption, which DoChanged
// calls.
void TvDBDCustomItem::SetAttrName(const QString& value)
{
    StoreChange(FAttrName, value);
}
void TvDBDCustomItem::SetDataType(const QString& value)
{
    StoreChange(FDataType, value);
}
void TvDBDCustomItem::SetDomain(const QString& value)
{
    StoreChange(FDomain, value);
}
void TvDBDCustomItem::SetInfoText(const QString& value)
{
    StoreChange(FInfoText, value);
}

TvDBDObjectAttr* TvDBDCustomItem::GetObjectAttr() const
{
    return PageLook(this, vdbdField);
}

// The domain takes precedence over the data type. A row "id" of type "integer" reads "id:
// integer"; once it has the domain "TKey" it reads "id: TKey". The info text follows after a
// space, only if the page's options ask for it and it is not empty.
void TvDBDCustomItem::UpdateCaption()
{
    QString text = FAttrName;
    if (!FDomain.isEmpty())
        text += QStringLiteral(": ") + FDomain;
    else if (!FDataType.isEmpty())
        text += QStringLiteral(": ") + FDataType;
    const TvDBDModelOptions* options = vDBDPageOptions(this);
    const QString info = GetInfoText();
    if (options && options->GetShowAttrInfo() && !info.isEmpty())
        text += QLatin1Char(' ') + info;
    SetText(text);
}

// Takes the row's colours and font from the page's looks. The handler is set aside meanwhile, so a
// look that follows the options is not announced as an edit of the row. It is cleared explicitly
// because a moved-from handler need not be empty.
void TvDBDCustomItem::UpdateLook()
{
    const auto saved = std::move(OnBeforeChange);
    OnBeforeChange = nullptr;
    const TvDBDObjectAttr* own = GetObjectAttr();
    // Only the two colours depend on the selection; font name and size come from the row's own
    // look either way.
    const TvDBDObjectAttr* pair = Selected() ? PageLook(this, vdbdSelected) : own;
    if (own && pair) {
        BeginUpdate();
        SetBrushColor(pair->GetBackgroundColor());
        SetFontColor(pair->GetFont()->Color);
        SetFontName(own->GetFont()->Name);
        SetFontSize(own->GetFont()->Size);
        EndUpdate();
    }
    OnBeforeChange = saved;
}

void TvDBDCustomItem::SetBrushColor(TColor value)
{
    // The notice goes out before anything is stored, so its handler still finds the old colour,
    // and setting the same colour again sends none.
    if (value != GetBrushColor() && OnBeforeChange)
        OnBeforeChange(this);
    // Makes the new colour the one SetSelected(false) returns to. Code that means to change only
    // the drawn colour has to call the base setter instead.
    SelBackColor = value;
    TvDBDSelectableObject::SetBrushColor(value);
}

void TvDBDCustomItem::SetFontColor(TColor value)
{
    if (value != GetFontColor() && OnBeforeChange)
        OnBeforeChange(this);
    SelTextColor = value;
    TvDBDSelectableObject::SetFontColor(value);
}

// Selecting is not an edit, so undo is off while the colours change. The former value is put back
// rather than false, which keeps undo off for a caller that had already disabled it.
void TvDBDCustomItem::SetSelected(bool value)
{
    TvDBDCustomModel* model = Model();
    const bool undo = model ? model->UndoDisabled : false;
    if (model)
        model->UndoDisabled = true;
    BeginUpdate();
    // Held here and written back at the end, so the pair leaves this method as it came in whatever
    // the base calls do to it.
    const TColor back = SelBackColor, text = SelTextColor;
    TvDBDSelectableObject::SetSelected(value);
    const TvDBDObjectAttr* sel = PageLook(this, vdbdSelected);
    if (value && sel) {
        // The base setters are named on purpose: the row's own ones would store the selection
        // colour as the plain one and call OnBeforeChange.
        TvDBDSelectableObject::SetBrushColor(sel->GetBackgroundColor());
        TvDBDSelectableObject::SetFontColor(sel->GetFont()->Color);
    } else {
        TvDBDSelectableObject::SetBrushColor(back);
        TvDBDSelectableObject::SetFontColor(text);
    }
    SelBackColor = back;
    SelTextColor = text;
    EndUpdate();
    if (model)
        model->UndoDisabled = undo;
}

// Moves a row from one look to another but keeps what was set by hand: a property follows only if
// it still equals the old look. When the font size goes from 8 to 10, a row at 8 becomes 10 and a
// row set to 12 stays at 12.
void TvDBDCustomItem::RemapLook(const TvDBDObjectAttr* oldLook, const TvDBDObjectAttr* newLook)
{
    if (!oldLook || !newLook || oldLook == newLook)
        return;
    BeginUpdate();
    const TFont* of = oldLook->GetFont();
    const TFont* nf = newLook->GetFont();
    if (GetFontName() == of->Name)
        SetFontName(nf->Name);
    // Compares the stored colour, not the drawn one, which on a selected row is the selection's
    // and would never match the old look.
    if (SelTextColor == of->Color) {
        SetFontColor(nf->Color);
    }
    if (SelBackColor == oldLook->GetBackgroundColor())
        SetBrushColor(newLook->GetBackgroundColor());
    if (GetPenColor() == oldLook->GetPenColor())
        SetPenColor(newLook->GetPenColor());
    if (GetFontSize() == of->Size)
        SetFontSize(nf->Size);
    if (GetFontStyle() == of->Style)
        SetFontStyle(nf->Style);
    // The setters above have drawn the plain colours, so a selected row needs its selection
    // colours laid on again.
    if (Selected())
        SetSelected(true), UpdateLook();
    EndUpdate();
}

// The look is fetched before and after the refresh because the refresh can make another look
// apply. The two are compared by address, so values altered within the same look object are not
// remapped here.
void TvDBDCustomItem::RefreshLook()
{
    const TvDBDObjectAttr* old = GetObjectAttr();
    RefreshFromModel();
    const TvDBDObjectAttr* now = GetObjectAttr();
    if (old != now)
        RemapLook(old, now);
}

void TvDBDCustomItem::DoChanged(TvDBDChangeFlags flags, bool& parentChanged)
{
    TvDBDSelectableObject::DoChanged(flags, parentChanged);
    if (flags & cfOptions)
        UpdateLook();
    // A row's text decides the width and height of its box, so each change of a row counts as a
    // change of the parent too.
    parentChanged = true;
    // The caption is derived from the fields. Rebuilding it with the handler in place would
    // announce a second edit for the one that led here.
    const auto saved = std::move(OnBeforeChange);
    OnBeforeChange = nullptr;
    UpdateCaption();
    OnBeforeChange = saved;
    if (TvDBDHostModel* model = vDBDHostModel(this))
        model->DoChange(this);
}

// Replaces the drawn colours with the stored pair, so a snapshot taken while the row is selected
// does not record the selection's colours as its own.
void TvDBDCustomItem::SaveState(TvDBDUndoRecord& state)
{
    TvDBDSelectableObject::SaveState(state);
    state.BrushColor = SelBackColor;
    state.FontColor = SelTextColor;
}

void TvDBDCustomItem::BeforePopup()
{
    if (TvDBDHostModel* model = vDBDHostModel(this))
        model->PopupObject = this;
}

// ---------------------------------------------------------------------------
// TvKtCustomItemsStrings

void TvKtCustomItemsStrings::BeginUpdate()
{
    FOwner->BeginUpdate();
}

void TvKtCustomItemsStrings::EndUpdate()
{
    // Changed is called before the update closes, so it belongs to the same update. Inside a
    // caller's own update, several list edits share one layout of the box.
    FOwner->Changed();
    FOwner->EndUpdate();
}

// Both ends are included and clamped to the rows there are. After the last row is detached, to is
// -1 and the loop does not run.
void TvKtCustomItemsStrings::Renumber(int from, int to)
{
    for (int i = std::max(from, 0); i <= to && i < Count(); ++i)
        FRows[size_t(i)]->Index = i;
}

int TvKtCustomItemsStrings::Add(const QString& text)
{
    Insert(Count(), text);
    return Count() - 1;
}

// The index must lie between 0 and Count(); it is not checked. The later rows get their new
// numbers before the text is set, so whatever the text change sets off finds each Index right.
void TvKtCustomItemsStrings::Insert(int index, const QString& text)
{
    BeginUpdate();
    TvDBDCustomItem* row = FOwner->CreateItem();
    FRows.insert(FRows.begin() + index, row);
    Renumber(index, Count() - 1);
    row->SetText(text);
    EndUpdate();
}

void TvKtCustomItemsStrings::Delete(int index)
{
    BeginUpdate();
    // The row is not erased from FRows here. Freeing it makes it leave its parent, and the box's
    // RemoveChild then calls Detach, which erases and renumbers.
    FRows[size_t(index)]->Free();
    EndUpdate();
}

// Called for each child that leaves the box, so the header, body and other parts come through here
// as well; they are not found and nothing changes.
void TvKtCustomItemsStrings::Detach(const TvDBDFloatObject* row)
{
    const auto it = std::find_if(FRows.begin(), FRows.end(),
                                 [row](const TvDBDCustomItem* r) { return r == row; });
    if (it == FRows.end())
        return;
    const int index = int(it - FRows.begin());
    FRows.erase(it);
    Renumber(index, Count() - 1);
}

void TvKtCustomItemsStrings::Exchange(int a, int b)
{
    BeginUpdate();
    // Only the two swapped rows change place, so their Index values are all there is to repair.
    // Equal positions leave the list as it was.
    std::swap(FRows[size_t(a)], FRows[size_t(b)]);
    FRows[size_t(a)]->Index = a;
    FRows[size_t(b)]->Index = b;
    EndUpdate();
}

// The target is the position after the row has been taken out. With rows A B C D, Move(0, 2) first
// leaves B C D and then gives B C A D; only positions 0 to 2 need new numbers.
void TvKtCustomItemsStrings::Move(int from, int to)
{
    BeginUpdate();
    TvDBDCustomItem* row = FRows[size_t(from)];
    FRows.erase(FRows.begin() + from);
    FRows.insert(FRows.begin() + to, row);
    Renumber(std::min(from, to), std::max(from, to));
    EndUpdate();
}

void TvKtCustomItemsStrings::Clear()
{
    BeginUpdate();
    // The loop ends because each freed row detaches itself from FRows. Going from the back leaves
    // no later rows to renumber.
    while (!FRows.empty())
        FRows.back()->Free();
    EndUpdate();
}

void TvKtCustomItemsStrings::SetText(int index, const QString& text)
{
    BeginUpdate();
    FRows[size_t(index)]->SetText(text);
    EndUpdate();
}

// Compares the whole shown text, which may carry a domain or type after the name. To look a row up
// by attribute name, use FindAttribute. Returns the first match, or -1.
int TvKtCustomItemsStrings::IndexOf(const QString& text) const
{
    for (int i = 0; i < Count(); ++i)
        if (FRows[size_t(i)]->Text() == text)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// TvDBDNamedFrame

TvDBDNamedFrame::TvDBDNamedFrame(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDComplexFloatObject(page, parent)
{
    // The parts are children of the box but no hit targets and not movable by themselves, so the
    // mouse deals with the box as a whole.
    Header = New<TvDBDSelectableObject>(page, this);
    Header->BeginUpdate();
    Header->SetBorderWidth(1);
    Header->HitTarget = false;
    Header->Movable = false;
    Header->SetVisible(true);
    Header->SetPenWidth(0);
    Header->EndUpdate();

    Body = New<TvDBDSelectableObject>(page, this);
    Body->BeginUpdate();
    Body->HitTarget = false;
    Body->Movable = false;
    Body->SetVisible(true);
    Body->EndUpdate();

    Shadow = New<TvDBDRectObject>(page, this);
    Shadow->BeginUpdate();
    Shadow->HitTarget = false;
    Shadow->Movable = false;
    Shadow->SetPenWidth(0);
    Shadow->SetVisible(true);
    Shadow->SetBrushColor(clGrayText);
    Shadow->SetBrushStyle(Qt::SolidPattern);
    Shadow->EndUpdate();

    // Not made visible here: SetSelected decides when the frame shows. Its border width is the
    // measure Realign uses to set the other parts inside it.
    ResizeFrame = New<TvDBDResizeRectObject>(page, this);
    ResizeFrame->BeginUpdate();
    ResizeFrame->HitTarget = false;
    ResizeFrame->Movable = false;
    ResizeFrame->SetPenStyle(Qt::SolidLine);
    ResizeFrame->SetPenWidth(1);
    ResizeFrame->SetBrushStyle(Qt::SolidPattern);
    ResizeFrame->SetBrushColor(clWindow);
    ResizeFrame->SetBorderWidth(vDBDItemBorder);
    ResizeFrame->EndUpdate();

    if (const TvDBDModelOptions* options = vDBDPageOptions(this))
        FShowOnlyNames = options->GetShowOnlyNames();
}

// Only changes the place in the child order. The qualified calls bypass the RemoveChild override
// of TvDBDCustomItemsList, which would treat the child as leaving the box and drop a row from its
// list.
void TvDBDNamedFrame::ChildToEnd(TvDBDFloatObject* obj)
{
    TvDBDComplexFloatObject::RemoveChild(obj);
    TvDBDComplexFloatObject::AddChild(obj);
}

void TvDBDNamedFrame::SetSelected(bool value)
{
    TvDBDCustomModel* model = Model();
    const bool undo = model ? model->UndoDisabled : false;
    if (model)
        model->UndoDisabled = true;
    BeginUpdate();
    TvDBDComplexFloatObject::SetSelected(value);
    const TvDBDObjectAttr* sel = PageLook(this, vdbdSelected);
    Header->BeginUpdate();
    Body->BeginUpdate();
    if (value && sel) {
        // The TvDBDRectObject setters change only what is drawn; SelBackColor and SelTextColor
        // stay, and the branch below draws from them on deselecting.
        Header->TvDBDRectObject::SetBrushColor(sel->GetBackgroundColor());
        Header->TvDBDRectObject::SetFontColor(sel->GetFont()->Color);
        Body->TvDBDRectObject::SetFontColor(sel->GetFont()->Color);
        // The body keeps its own background when selected and takes only the selection's text
        // colour, so the header alone stands out.
        Body->TvDBDRectObject::SetBrushColor(Body->SelBackColor);
    } else {
        Header->TvDBDRectObject::SetBrushColor(Header->SelBackColor);
        Header->TvDBDRectObject::SetFontColor(Header->SelTextColor);
        Body->TvDBDRectObject::SetBrushColor(Body->SelBackColor);
        Body->TvDBDRectObject::SetFontColor(Body->SelTextColor);
    }
    Body->EndUpdate();
    Header->EndUpdate();
    // A box showing only its name cannot be resized, so it gets no frame even when selected.
    ResizeFrame->SetVisible(value && !FShowOnlyNames);
    EndUpdate();
    if (model)
        model->UndoDisabled = undo;
}

// The flag is of no use at this level. Colours follow the selection, while the header's font name
// and size come from the box's own look; without either look nothing is touched.
void TvDBDNamedFrame::ApplyOptions(bool)
{
    const TvDBDObjectAttr* own = GetObjectAttr();
    const TvDBDObjectAttr* pair = Selected() ? PageLook(this, vdbdSelected) : own;
    if (!own || !pair)
        return;
    Header->BeginUpdate();
    Body->BeginUpdate();
    for (TvDBDSelectableObject* part : {Header, Body}) {
        part->TvDBDRectObject::SetBrushColor(pair->GetBackgroundColor());
        part->TvDBDRectObject::SetFontColor(pair->GetFont()->Color);
    }
    Header->SetFontName(own->GetFont()->Name);
    Header->SetFontSize(own->GetFont()->Size);
    Body->EndUpdate();
    Header->EndUpdate();
}

// Header and body start half a border inside the frame. With a border of 8 and a header 20 high,
// the header stands at (4, 4) and the body at (4, 24), or at (4, 4) if the header is hidden.
void TvDBDNamedFrame::Realign()
{
    const int32_t b = ResizeFrame->BorderWidth();
    ResizeFrame->SetBasePointL(QPoint(0, 0));
    Header->SetBasePointL(QPoint(b / 2, b / 2));
    Body->SetBasePointL(Header->Visible() ? QPoint(b / 2, b / 2 + Header->RectL().Height())
                                          : QPoint(b / 2, b / 2));
}

// ---------------------------------------------------------------------------
// TvDBDCustomItemsList

TvDBDCustomItemsList::TvDBDCustomItemsList(TvDBDCustomModelPage* page,
                                           TvDBDComplexFloatObject* parent)
    : TvDBDNamedFrame(page, parent), FItems(std::make_unique<TvKtCustomItemsStrings>(this))
{
    // In a constructor this virtual call resolves to this class's version, not to that of a
    // derived box, so AfterConstruction sets the pair again.
    if (const TvDBDObjectAttr* look = GetObjectAttr())
        for (TvDBDSelectableObject* part : {Header, Body}) {
            part->SelBackColor = look->GetBackgroundColor();
            part->SelTextColor = look->GetFont()->Color;
        }
}

TvDBDCustomItemsList::~TvDBDCustomItemsList()
{
    // The page's name index has to forget the box while FName still tells under which name it is
    // filed.
    if (Page())
        Page()->ObjectRenamed(this, FName, QString());
    BeginUpdate();
    // The rows must go while FItems and this class's RemoveChild still work: each deleted row
    // detaches itself, which is what brings Count() down to zero.
    while (FItems->Count() > 0)
        delete FItems->Item(FItems->Count() - 1);
    FMetadata.reset();
}

void TvDBDCustomItemsList::AfterConstruction()
{
    // The frame parts took the default look of a plain rectangle: give them the item's.
    if (const TvDBDObjectAttr* look = GetObjectAttr()) {
        for (TvDBDSelectableObject* part : {Header, Body}) {
            part->SelBackColor = look->GetBackgroundColor();
            part->SelTextColor = look->GetFont()->Color;
            part->SetPenColor(look->GetPenColor());
        }
        Header->SetFontStyle(look->GetFont()->Style);
    }
    // Comes after the parts have their colours, and the layout follows it because the font decides
    // the sizes.
    ApplyOptions(true);
    Realign();
    TvDBDNamedFrame::AfterConstruction();
}

// The box owns the metadata and reuses the one object, so a reference from an earlier call shows
// the new contents after the next one. RefreshAttributes drops the object when the host supplies
// no metadata.
TvDBDEntityMetadata& TvDBDCustomItemsList::NewMetadata()
{
    if (!FMetadata)
        FMetadata = std::make_unique<TvDBDEntityMetadata>();
    else
        FMetadata->Clear();
    return *FMetadata;
}

// The page is told first, while FName still holds the old name. A caption set earlier is replaced
// by the name.
void TvDBDCustomItemsList::SetName(const QString& name)
{
    if (Page())
        Page()->ObjectRenamed(this, FName, name);
    FName = name;
    SetCaption(name);
}

void TvDBDCustomItemsList::SetCaption(const QString& text)
{
    BeginUpdate();
    // An empty caption falls back to the name, so the header is blank only when both are empty.
    Header->SetText(!text.isEmpty() || FName.isEmpty() ? text : FName);
    Changed();
    EndUpdate();
}

// A row of the wanted kind wins; otherwise the last row of that name is returned. With "id"
// present as kinds 1 and 2 in that order, asking for kind 3 gives the row of kind 2. Null means
// that no row has the name.
TvDBDCustomItem* TvDBDCustomItemsList::FindAttribute(const QString& name, int32_t kind) const
{
    TvDBDCustomItem* last = nullptr;
    for (TvDBDCustomItem* row : FItems->Rows())
        if (row->AttrName() == name) {
            last = row;
            if (row->Kind == kind)
                return row;
        }
    return last;
}

TvDBDCustomItem* TvDBDCustomItemsList::FindAttributeExact(const QString& name, int32_t kind) const
{
    for (TvDBDCustomItem* row : FItems->Rows())
        if (row->AttrName() == name && row->Kind == kind)
            return row;
    return nullptr;
}

TvDBDCustomItem* TvDBDCustomItemsList::NewRow()
{
    return new TvDBDCustomItem(Page(), this);
}

TvDBDCustomItem* TvDBDCustomItemsList::CreateItem()
{
    TvDBDCustomItem* row = NewRow();
    // Has to follow the constructor: only a finished row answers virtual calls such as
    // GetObjectAttr with its own class's version.
    row->FinishCreation();
    row->BeginUpdate();
    if (const TvDBDObjectAttr* look = row->GetObjectAttr()) {
        row->SetFontName(look->GetFont()->Name);
        row->SetFontSize(look->GetFont()->Size);
        row->SetFontStyle(look->GetFont()->Style);
    }
    row->SetBorderWidth(0);
    // Unlike the frame parts, a row can be hit by the mouse, but it is not dragged out of its
    // place in the box.
    row->HitTarget = true;
    row->Movable = false;
    row->SetPenWidth(0);
    row->SetVisible(!FShowOnlyNames);
    row->EndUpdate();
    return row;
}

// Lists the rows only; ShowAt saves and restyles them along with the box. Whatever the list held
// before is dropped.
void TvDBDCustomItemsList::CollectSubObjects(std::vector<TvDBDFloatObject*>& list)
{
    list.clear();
    for (TvDBDCustomItem* row : FItems->Rows())
        list.push_back(row);
}

void TvDBDCustomItemsList::RemoveChild(TvDBDFloatObject* obj)
{
    TvDBDNamedFrame::RemoveChild(obj);
    // A row being deleted is no longer of its class: find it by address.
    if (FItems)
        FItems->Detach(obj);
}

void TvDBDCustomItemsList::BeforePopup()
{
    if (TvDBDHostModel* model = HostModel())
        model->PopupObject = this;
}

// Brings the rows in line with the host's attribute list while keeping row objects whose attribute
// is still there, along with what was set on them. Rows are matched by name and kind together.
// Without a host model, or a source for the list, the rows stay as they are.
void TvDBDCustomItemsList::RefreshAttributes()
{
    TvDBDHostModel* model = HostModel();
    if (!model)
        return;
    TvDBDNameList list;
    if (model->GetEntityMetadata) {
        TvDBDEntityMetadata& m = NewMetadata();
        model->GetEntityMetadata(this, FName, m);
        SetCaption(m.Caption);
        for (const auto& column : m.Columns)
            list.Add(column->Name, int32_t(column->Kind));
    } else {
        FMetadata.reset();
        const TvDBDModelEvents::TObjNamesEvent event = GetAttributeListEvent();
        if (!event)
            return;
        event(model, FName, list);
    }
    auto inList = [&list](const TvDBDCustomItem* row) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.Names[i] == row->AttrName() && list.Kind(i) == row->Kind)
                return true;
        return false;
    };
    // Joins the many row edits below into one update, so the box is not laid out after each of
    // them.
    TUpdateGuard lock(this);
    // First there are made to be enough rows. New ones have no name yet, so the renaming step
    // below can claim them.
    while (FItems->Count() < list.Count()) {
        const int i = FItems->Add(QString());
        TvDBDCustomItem* row = FItems->Item(i);
        row->ApplyObjectAttr(row->GetObjectAttr());
        row->SetSelected(Selected());
    }
    // Frees only rows whose attribute is gone, and stops as soon as the counts agree. Going
    // backwards keeps the positions still to be visited valid after a row is freed.
    for (int i = FItems->Count() - 1; i >= 0 && FItems->Count() > list.Count(); --i)
        if (!inList(FItems->Item(i)))
            FItems->Item(i)->Free();
    // A missing attribute takes over the first row that is not in the list. With rows A, B, C and
    // the list A, C, D nothing is added or freed, and B becomes D, giving A, D, C.
    for (int e = 0; e < list.Count(); ++e) {
        if (FindAttributeExact(list.Names[e], list.Kind(e)))
            continue;
        for (TvDBDCustomItem* row : FItems->Rows())
            if (!inList(row)) {
                row->SetAttrName(list.Names[e]);
                row->Kind = list.Kind(e);
                break;
            }
    }
    // Puts the rows in the list's order by swapping; A, D, C from above becomes A, C, D with one
    // exchange. The smaller count is the limit because doubled rows are all in the list and so are
    // not freed, which can leave more rows than entries.
    for (int i = 0; i < std::min(FItems->Count(), list.Count()); ++i) {
        TvDBDCustomItem* match = FindAttributeExact(list.Names[i], list.Kind(i));
        if (match && match->Index != i)
            FItems->Exchange(i, match->Index);
    }
    for (TvDBDCustomItem* row : FItems->Rows())
        row->RefreshLook();
    Changed();
}

void TvDBDCustomItemsList::Realign()
{
    TvDBDNamedFrame::Realign();
    const int32_t b = ResizeFrame->BorderWidth();
    // A Right above zero marks a size box in use. Its corner then decides where the box stands,
    // which is how dragging the left or top edge moves it.
    if (SizeBox.Right > 0 && GetBasePoint() != QPoint(SizeBox.Left, SizeBox.Top))
        MoveTo(QPoint(SizeBox.Left, SizeBox.Top));
    int32_t wantW = 0, wantH = 0;
    // The size box encloses the frame, so the border comes off: with a border of 8, a size box of
    // 208 by 108 asks for 200 by 100. One no wider than the minimum is ignored, its height
    // included.
    if (SizeBox.Width() > vDBDItemMinWidth) {
        wantW = SizeBox.Width() - b;
        wantH = SizeBox.Height() - b;
    }
    if (Body->Visible()) {
        std::vector<TvDBDCustomItem*> rows = FItems->Rows();
        // Sorts a copy, so the order on screen can differ from the order and Index of the rows in
        // the list.
        SortRows(rows);
        const int32_t bodyY = Body->BasePointL().y();
        int32_t y = bodyY + 4, x = 4, maxW = 10;
        BeforeRows(rows, x, y);
        // Each row is sized to its text and then widened to the widest, in one change: a row
        // laid out as it stood changes nothing.
        std::vector<TvDBDRectObject::TAutoSize> sizes(rows.size());
        for (int i = 0; i < int(rows.size()); ++i) {
            TvDBDCustomItem* row = rows[size_t(i)];
            row->BeginUpdate();
            row->SetBasePointL(QPoint(x, y));
            sizes[size_t(i)] = row->AutoSizeOf();
            y += sizes[size_t(i)].Height;
            AfterRow(rows, i, y, x);
            maxW = std::max(maxW, sizes[size_t(i)].Width);
        }
        AfterRows(rows, x, y);
        maxW = std::max(maxW, vDBDItemMinWidth);
        // Adds 4 below the last row and 1 more. With the body at 24 and two rows of 16, y runs
        // from 28 to 60, and the height becomes 60 + 4 - 24 + 1 = 41.
        int32_t bodyH = y + 4 - bodyY + 1;
        maxW = std::max(maxW, wantW);
        // The wanted height covers header and body together, so the header's part is taken off. It
        // can only enlarge the body, never cut it below what the rows need.
        if (bodyH < wantH - Header->RectL().Height())
            bodyH = wantH - Header->RectL().Height();
        bodyH = std::max(bodyH, vDBDItemMinBodyHeight);
        Body->BeginUpdate();
        Body->SetWidthL(maxW);
        Body->SetHeightL(bodyH);
        Body->EndUpdate();
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->ApplyAutoSize(sizes[i], maxW - 5);
        for (TvDBDCustomItem* row : FItems->Rows()) {
            row->BeginUpdate();
            // A row shows only if it ends above the lower edge of the body; one that would cross
            // the edge is hidden whole.
            row->SetVisible(row->BasePointL().y() + row->RectL().Height() < bodyY + bodyH);
            row->EndUpdate();
        }
        for (TvDBDCustomItem* row : rows)
            row->EndUpdate();
        // Paint walks the children from the end of the list, so the end is the bottom. The body,
        // then the frame and then the shadow are moved there, leaving the rows in front.
        ChildToEnd(Body);
    }
    ChildToEnd(ResizeFrame);
    if (Children().Contains(Shadow))
        ChildToEnd(Shadow);
    Header->DoAutoSize();
    // Without a wanted size a long header widens the body: a body of 150 under a header of 180
    // grows to 180. With one, the body keeps its width and the header is fitted to it below, even
    // if that is narrower than its text.
    if (wantW < 1 && Body->RectL().Width() < Header->RectL().Width())
        Body->SetWidthL(Header->RectL().Width());
    if (Body->Visible())
        Header->SetWidthL(Body->RectL().Width());
    ResizeFrame->BeginUpdate();
    if (Body->Visible()) {
        ResizeFrame->SetWidthL(Body->RectL().Width() + b);
        ResizeFrame->SetHeightL(Body->RectL().Height() + Header->RectL().Height() + b);
    } else {
        ResizeFrame->SetWidthL(Header->RectL().Width() + b);
        ResizeFrame->SetHeightL(Header->RectL().Height() + b);
    }
    ResizeFrame->EndUpdate();
    Shadow->BeginUpdate();
    Shadow->SetHeightL(Body->RectL().Height());
    Shadow->SetWidthL(Body->RectL().Width());
    // Has the size of the body but lies 4 to the right and 4 below it, so only a strip shows at
    // the right and bottom edges.
    Shadow->SetBasePointL(QPoint(b / 2 + 4, Body->BasePointL().y() + 4));
    Shadow->EndUpdate();
    if (Body->Visible())
        PlaceSeparators();
    // Must come last, since the parts have their final places and sizes only now.
    CalcObjRect();
}

void TvDBDCustomItemsList::ApplyOptions(bool full)
{
    TvDBDNamedFrame::ApplyOptions(full);
    BeginUpdate();
    // With the body hidden the header stands alone, so it gets an outline of its own.
    Header->SetPenWidth(FShowOnlyNames ? 1 : 0);
    // Walks a copy, so the loop does not depend on the child list staying unchanged while
    // visibility is switched.
    for (TvDBDFloatObject* child : std::vector<TvDBDFloatObject*>(Children().Items()))
        if (child != Header && child != ResizeFrame)
            child->SetVisible(!FShowOnlyNames);
    // All rows are opened before the second loop closes them, so no row ends its update before
    // every row has been told.
    for (TvDBDCustomItem* row : FItems->Rows()) {
        row->BeginUpdate();
        if (full)
            row->OptionsChanged();
        else
            row->LookChanged();
    }
    for (TvDBDCustomItem* row : FItems->Rows())
        row->EndUpdate();
    Realign();
    EndUpdate();
}

void TvDBDCustomItemsList::SetShowOnlyNames(bool value)
{
    if (value == FShowOnlyNames)
        return;
    FShowOnlyNames = value;
    BeginUpdate();
    ApplyOptions(false);
    const bool selected = Selected();
    // Switching the selection off and on makes SetSelected decide anew whether the resize frame
    // shows, as that depends on FShowOnlyNames.
    SetSelected(false);
    SetSelected(selected);
    EndUpdate();
}

// Does nothing for a box already visible; it is not even moved. Otherwise looks, visibility and
// position are grouped into a single undo step, unless undo is disabled.
void TvDBDCustomItemsList::ShowAt(const QPoint& pointL)
{
    if (Visible())
        return;
    TvDBDCustomModel* model = Model();
    const bool group = model && !model->UndoDisabled;
    if (group)
        model->SetUndoGrouping(true);
    BeginUpdate();
    std::vector<TvDBDFloatObject*> subs;
    CollectSubObjects(subs);
    // The snapshots of the box and its rows are taken before the changes below, so undo finds them
    // as they were. A locked parent gets no snapshots from here.
    if (model && (!Parent() || !Parent()->IsLocked())) {
        model->PushUndo(this, false);
        for (TvDBDFloatObject* obj : subs)
            model->PushUndo(obj, false);
    }
    ApplyObjectAttr(GetObjectAttr());
    for (TvDBDFloatObject* obj : subs)
        obj->ApplyObjectAttr(obj->GetObjectAttr());
    SetVisible(true);
    MoveTo(pointL);
    EndUpdate();
    if (group)
        model->SetUndoGrouping(false);
}

void TvDBDCustomItemsList::DoChanged(TvDBDChangeFlags flags, bool& parentChanged)
{
    TvDBDNamedFrame::DoChanged(flags, parentChanged);
    // Carries the size box along with a moved box; otherwise Realign would pull the box back. With
    // a size box at (100, 50) and the box now at (130, 50), it shifts by (30, 0) and keeps its
    // size.
    if ((flags & cfMoved) && SizeBox.Right > 0) {
        const QPoint p = GetBasePoint();
        SizeBox = SizeBox.Offset(p.x() - SizeBox.Left, p.y() - SizeBox.Top);
    }
    if (flags & cfOptions) {
        // The mode is set directly because ApplyOptions follows at once, and it must be up to date
        // before children are shown or hidden.
        if (const TvDBDModelOptions* options = ItemOptions())
            FShowOnlyNames = options->GetShowOnlyNames();
        ApplyOptions(false);
    }
    // A box only moved keeps its layout, unless its size box calls it back to its place.
    const bool movedOnly =
        MovedOnly() && (SizeBox.Right <= 0 || GetBasePoint() == QPoint(SizeBox.Left, SizeBox.Top));
    if ((flags & (cfOptions | cfChanged)) && !movedOnly)
        Realign();
    if (TvDBDHostModel* model = HostModel())
        model->DoChange(this);
}

void TvDBDCustomItemsList::SetBrushColor(TColor value)
{
    BeginUpdate();
    // Sent before the box or its parts change, so a handler that saves the state still gets the
    // old colours.
    if (value != GetBrushColor() && OnBeforeChange)
        OnBeforeChange(this);
    TvDBDNamedFrame::SetBrushColor(value);
    for (TvDBDSelectableObject* part : {Header, Body}) {
        // Sets both the colour to return to and the one drawn; with only the second, the next
        // deselect would bring the old colour back.
        part->SelBackColor = value;
        part->TvDBDRectObject::SetBrushColor(value);
    }
    EndUpdate();
}

void TvDBDCustomItemsList::SetFontColor(TColor value)
{
    BeginUpdate();
    if (value != GetFontColor() && OnBeforeChange)
        OnBeforeChange(this);
    TvDBDNamedFrame::SetFontColor(value);
    for (TvDBDSelectableObject* part : {Header, Body}) {
        part->SelTextColor = value;
        part->TvDBDRectObject::SetFontColor(value);
    }
    EndUpdate();
}

// The header's stored pair stands for the whole box, so a selected box does not save the
// selection's colours. RestoreState reads the ShowOnlyNames entry back under the same key.
void TvDBDCustomItemsList::SaveState(TvDBDUndoRecord& state)
{
    TvDBDNamedFrame::SaveState(state);
    state.BrushColor = Header->SelBackColor;
    state.FontColor = Header->SelTextColor;
    state.Key = FName;
    state.Extra.insert(QStringLiteral("ShowOnlyNames"), FShowOnlyNames);
}

void TvDBDCustomItemsList::RestoreState(const TvDBDUndoRecord& state)
{
    // The item is laid out here only when the end of the update (at once, or at the end of
    // the caller's update) does not see to it: a change does, with the size box already set,
    // but for a move alone at the item's size, which keeps its layout.
    bool realigns = false;
    try {
        TUpdateGuard lock(this);
        // A snapshot of another size lays the item out anew; one of its size, only moved,
        // leaves the layout as it stands.
        const TvDBDRect before = ObjRectL();
        TvDBDNamedFrame::RestoreState(state);
        SetShowOnlyNames(state.Extra.value(QStringLiteral("ShowOnlyNames")).toBool());
        // Right and Bottom of the record serve as width and height here: a base of (100, 50) with
        // 200 and 80 gives a size box from (100, 50) to (300, 130).
        SizeBox = TvDBDRect(state.BaseX, state.BaseY, state.BaseX + state.Right,
                            state.BaseY + state.Bottom);
        if (state.Right != before.Right || state.Bottom != before.Bottom)
            Changed();
        // Read while the guard still holds the update open, for the flags describe the changes
        // gathered so far.
        realigns = (ChangeFlags() & (cfOptions | cfChanged)) != 0;
    } catch (...) {
        // A failed restore may leave some parts changed, so the box is laid out before the error
        // goes on to the caller.
        Realign();
        throw;
    }
    if (!realigns)
        Realign();
}

// Paints from the bottom up: shadow, header, body, the other children, and the resize frame over
// them all.
void TvDBDCustomItemsList::Paint(QPainter& canvas, const QRegion& region, QImage* bitmap,
                                 bool onScreen, const TvDBDScalingSystem& scaling)
{
    if (Shadow->Visible() && Children().Contains(Shadow))
        Shadow->Paint(canvas, region, bitmap, onScreen, scaling);
    if (Header->Visible())
        Header->Paint(canvas, region, bitmap, onScreen, scaling);
    if (Body->Visible() && Children().Contains(Body)) {
        Body->Paint(canvas, region, bitmap, onScreen, scaling);
        const bool clipped = canvas.hasClipping();
        const QRegion oldClip = canvas.clipRegion();
        // Keeps the rows within the inside of the body and the header, so long text does not run
        // over the border.
        const QRegion clip =
            (Body->GetInnerRegion(scaling).united(Header->GetRegion(scaling))).intersected(region);
        canvas.setClipRegion(clip);
        const auto& children = Children().Items();
        // Goes from the end to the front, so the first child ends up on top. Frame parts are
        // skipped, as this method paints them itself.
        for (int i = int(children.size()) - 1; i >= 0; --i) {
            TvDBDFloatObject* child = children[size_t(i)];
            if (!IsFramePart(child) && child->Visible() && child->IntersectsRegion(clip, scaling))
                child->Paint(canvas, clip, bitmap, onScreen, scaling);
        }
        // Puts the painter back as it was. If it had no clip, clipping is switched off rather than
        // set to the old region, which would then be no real limit to restore.
        if (clipped)
            canvas.setClipRegion(oldClip);
        else
            canvas.setClipping(false);
    }
    if (ResizeFrame->Visible())
        ResizeFrame->Paint(canvas, region, bitmap, onScreen, scaling);
}

void TvDBDCustomItemsList::Invalidate()
{
    // A model that repaints as a whole needs no areas marked by its boxes.
    if (TvDBDCustomModel* model = Model(); model && model->RepaintsWhole())
        return;
    for (TvDBDFloatObject* part :
         {static_cast<TvDBDFloatObject*>(Shadow), static_cast<TvDBDFloatObject*>(Body),
          static_cast<TvDBDFloatObject*>(ResizeFrame), static_cast<TvDBDFloatObject*>(Header)})
        part->Invalidate();
}

bool TvDBDCustomItemsList::IntersectsRegion(const QRegion& region,
                                            const TvDBDScalingSystem& scaling)
{
    // The frame counts with its full rectangle, and only while it shows; a hidden body is left out
    // likewise.
    return (Body->Visible() && Body->IntersectsRegion(region, scaling)) ||
           Header->IntersectsRegion(region, scaling) ||
           (ResizeFrame->Visible() &&
            region.intersects(scaling.LtoDRect(ResizeFrame->GetObjRect()).ToQRect()));
}

int32_t TvDBDCustomItemsList::HitTest(IvDBDWindow* window, const QPoint& pointL,
                                      TvDBDFloatObject*& obj)
{
    obj = nullptr;
    if (ResizeFrame->Visible()) {
        TvDBDFloatObject* hit = nullptr;
        int handle = -1;
        const int32_t kind = ResizeFrame->HitTest(window, pointL, hit, handle);
        // A handle wins over a row beneath it. The hit is reported for the box, not the frame, so
        // the mouse events that follow reach the resizing code here. A miss goes on to the
        // children, without frame and shadow.
        if (handle >= 0 && kind != hkNone) {
            obj = this;
            return kind;
        }
    }
    return HitTestChildren(window, pointL, obj, {ResizeFrame, Shadow});
}

void TvDBDCustomItemsList::MouseDown(IvDBDWindow* window, Qt::MouseButton button,
                                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                     const QPoint& pointL, const QPoint& point, int32_t hitKind)
{
    // Relies on the size kinds being numbered without a gap from hkSizeHorz to hkSizeFalling.
    if (hitKind >= hkSizeHorz && hitKind <= hkSizeFalling && ResizeFrame->Visible()) {
        // Keeps the base class from dragging the box while an edge is being pulled; MouseUp allows
        // moving again. The resize starts from the frame as it now stands.
        Movable = false;
        SizeBox = ResizeFrame->GetRect();
        ResizeHandle = ResizeFrame->HitHandle(pointL);
    }
    TvDBDNamedFrame::MouseDown(window, button, buttons, modifiers, pointL, point, hitKind);
}

void TvDBDCustomItemsList::MouseMove(IvDBDWindow* window, Qt::MouseButtons buttons,
                                     Qt::KeyboardModifiers modifiers, const QPoint& pointL,
                                     const QPoint& point, int32_t hitKind)
{
    // A negative handle means no resize is under way. Without a writable window and the left
    // button held, the move is treated as an ordinary one.
    if (ResizeHandle < 0 || !window || window->IsReadOnly() || !(buttons & Qt::LeftButton)) {
        TvDBDNamedFrame::MouseMove(window, buttons, modifiers, pointL, point, hitKind);
        return;
    }
    QPoint p = pointL;
    if (Page()) {
        if (Page()->Options()->GetSnapToGrid())
            Page()->SnapPoint(pointL, p);
        // A point outside the model is ignored, so the size box keeps the last position that was
        // inside.
        if (!Page()->Options()->ModelRect().Contains(p))
            return;
    }
    // Only the edges that belong to the handle follow the mouse. With a size box from (100, 50) to
    // (300, 130) and the right handle pulled to (340, 90), Right becomes 340 and the rest stays.
    // The box itself is not laid out until the button is released.
    TvDBDRect r = SizeBox;
    switch (ResizeHandle) {
    case rhTopLeft:
        r.Left = p.x(), r.Top = p.y();
        break;
    case rhTop:
        r.Top = p.y();
        break;
    case rhTopRight:
        r.Top = p.y(), r.Right = p.x();
        break;
    case rhRight:
        r.Right = p.x();
        break;
    case rhBottomRight:
        r.Right = p.x(), r.Bottom = p.y();
        break;
    case rhBottom:
        r.Bottom = p.y();
        break;
    case rhBottomLeft:
        r.Bottom = p.y(), r.Left = p.x();
        break;
    case rhLeft:
        r.Left = p.x();
        break;
    default:
        break;
    }
    SizeBox = r;
    window->InvalidateWindow();
}

void TvDBDCustomItemsList::MouseUp(IvDBDWindow* window, Qt::MouseButton button,
                                   Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                   const QPoint& pointL, const QPoint& point, int32_t hitKind)
{
    Movable = true;
    if (ResizeHandle >= 0) {
        ResizeHandle = -1;
        // Called before the new layout, while the parts still have the size and place they had
        // when the drag began.
        if (OnBeforeChange)
            OnBeforeChange(this);
        if (window)
            window->InvalidateWindow();
        if (Page() && !Selected())
            Page()->Select(this);
        BeginUpdate();
        Changed();
        EndUpdate();
        // Applies the dragged size box: its corner moves the box, and its size counts as far as
        // the minimum width and the rows allow.
        Realign();
    }
    TvDBDNamedFrame::MouseUp(window, button, buttons, modifiers, pointL, point, hitKind);
}

} // namespace harlock
