/*
 * Puts boxes for a host's tables, views, procedures and functions on diagram pages and keeps them
 * in step with the host through event callbacks. Placing a box checks the name against the host's
 * lists, may ask about a missing name, then reads rows and relations and applies look and menus.
 * The create tools and the New methods both end in the same placing code once the host reports an
 * object as created. Edit and drop commands call the host first and refresh or remove boxes
 * afterwards, depending on what it answers. Name checks share a cache that is filled only while
 * lists are held.
 */
#include "designer/diagram/vDBDModel.h"

#include "designer/diagram/vDBDArrange.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/bars/BarManager.h"

namespace harlock {

namespace {

// A null obj is skipped, so callers can pass the result of a failed cast directly. The first
// occurrence keeps its place in the order.
template <typename T> void AddOnce(std::vector<TvDBDFloatObject*>& list, T* obj)
{
    if (obj && std::find(list.begin(), list.end(), obj) == list.end())
        list.push_back(obj);
}

// Ignores case, unlike Lists, which compares names exactly. The two can disagree on a name that
// differs only in case.
bool ContainsInsensitive(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

// ---------------------------------------------------------------------------
// Page

TvDBDModelPage::TvDBDModelPage(TvDBDCustomModel* model, int index)
    : TvDBDCustomModelPage(model, index)
{
    // The menu is taken once, at construction, so PagePopupMenu has to be set on the model before
    // the page is made for this line to pick it up.
    if (auto* m = qobject_cast<TvDBDModel*>(model))
        PopupMenu = m->PagePopupMenu;
}

TvDBDModel* TvDBDModelPage::DiagramModel() const
{
    return qobject_cast<TvDBDModel*>(Model());
}

TvDBDFloatObject* TvDBDModelPage::FindByPrefix(const QString& text, bool caseSensitive) const
{
    // Every name starts with the empty string, so without this test an empty search would return
    // the first box.
    if (text.isEmpty())
        return nullptr;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Looks at the page's object list in order and returns the first match. Objects that are not
    // item lists are passed over.
    for (TvDBDFloatObject* obj : ObjectList())
        if (auto* item = qobject_cast<TvDBDCustomItemsList*>(obj))
            if (item->Name().startsWith(text, cs))
                return item;
    return nullptr;
}

// The objects moved between two breaths of an arrangement.
constexpr int kArrangeBreath = 50;

// Lays out the given objects, or the whole page when list is empty. The layout is computed first,
// through runner if there is one, and applied to the page only afterwards; breathe is called now
// and then while the page is being changed.
void TvDBDModelPage::Arrange(const std::vector<TvDBDFloatObject*>& list, const TArrangeRunner& runner,
                             const std::function<void()>& breathe)
{
    const bool all = list.empty();
    const std::vector<TvDBDFloatObject*> given = all ? ObjectList().Items() : list;
    TvDBDObjectList objects;
    // Connectors are left out because they are routed from their ends at the close of the method.
    // Duplicates in the caller's list are dropped here too.
    for (TvDBDFloatObject* obj : given)
        if (!qobject_cast<TvDBDConnector*>(obj) && !objects.Contains(obj))
            objects.Add(obj);
    TvKtArrange arranger(objects.Items(), AllObjects().Items());
    TvDBDRect extent;
    if (runner) {
        // The runner receives two functions, one that does the work and one that stops it. It must
        // not return before Compute has ended, since both refer to locals of this method.
        runner([&arranger, &extent] { arranger.Compute(extent); }, [&arranger] { arranger.Stop(); });
        // A stopped run leaves before the selection is cleared and before Apply, so no
        // half-finished layout reaches the page.
        if (arranger.Stopped())
            return;
    } else {
        arranger.Compute(extent);
    }
    // One change for the whole arrangement, the selection included.
    TUpdateGuard lock(this);
    ClearSelection();
    int count = 0;
    // One counter runs through selecting, applying and routing. With 30 objects, selecting uses 30
    // calls, so breathe first runs on the 20th call after that. It runs while the update guard is
    // held.
    auto pace = [&] {
        if (breathe && ++count % kArrangeBreath == 0)
            breathe();
    };
    for (TvDBDFloatObject* obj : objects) {
        Select(obj);
        pace();
    }
    arranger.Apply(pace);
    // Works on a copy of the list, so the loop does not depend on the page's own list staying
    // unchanged while connectors are routed.
    const std::vector<TvDBDFloatObject*> everything = AllObjects().Items();
    // After a full arrangement every connector is routed again. After a partial one, only those
    // with at least one end among the arranged objects are, including links to boxes that stayed
    // put.
    for (TvDBDFloatObject* obj : everything)
        if (auto* c = qobject_cast<TvDBDConnector*>(obj);
            c && (all || objects.Contains(c->Source()) || objects.Contains(c->Dest()))) {
            c->Route();
            pace();
        }
}

void TvDBDModelPage::MouseUpEmpty(IvDBDWindow* window, Qt::MouseButton button,
                                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                  const QPoint& pointL, const QPoint& point, int32_t hitKind)
{
    // Done for any button and before the menu opens, so that menu commands find this page as the
    // model's popup object.
    BecomePopupObject();
    if (button == Qt::RightButton && window) {
        window->HideHint();
        if (PopupMenu)
            PopupMenu->Popup(window->ClientToScreen(point));
    }
}

// Returns the model so that callers can go on with it, or nullptr when the page belongs to another
// kind of model, in which case nothing is recorded.
TvDBDModel* TvDBDModelPage::BecomePopupObject()
{
    TvDBDModel* model = DiagramModel();
    if (model)
        model->PopupObject = this;
    return model;
}

void TvDBDModelPage::ApplyDefaultLook(bool selectedOnly)
{
    // The list is copied before any look is changed. With selectedOnly, a row selected by itself
    // is in this list and gets its look without its box being touched.
    const std::vector<TvDBDFloatObject*> objects =
        selectedOnly ? SelectionList().Items() : ObjectList().Items();
    auto apply = [](TvDBDFloatObject* obj) {
        // Objects without a style of their own keep their present look.
        const TvDBDObjectAttr* attr = obj->GetObjectAttr();
        if (!attr)
            return;
        // The update pair joins the six setters below into one change.
        obj->BeginUpdate();
        obj->SetBrushColor(attr->GetBackgroundColor());
        obj->SetFontColor(attr->GetFont()->Color);
        obj->SetFontStyle(attr->GetFont()->Style);
        obj->SetFontName(attr->GetFont()->Name);
        obj->SetFontSize(attr->GetFont()->Size);
        obj->SetPenColor(attr->GetPenColor());
        obj->EndUpdate();
    };
    for (TvDBDFloatObject* obj : objects) {
        apply(obj);
        // Rows belong to their box and are reached through it. Each row uses its own style, which
        // may differ from that of the box.
        if (auto* item = qobject_cast<TvDBDCustomItemsList*>(obj))
            for (TvDBDCustomItem* row : item->Items().Rows())
                apply(row);
    }
}

void TvDBDModelPage::ReapplyStyles(bool applyDefaults, bool selectedOnly)
{
    // Defaults go first, so that the selected colours set below end up on top of them.
    if (applyDefaults)
        ApplyDefaultLook(selectedOnly);
    const TvDBDObjectAttr* selected = Options()->ObjectAttr(vdbdSelected);
    for (TvDBDFloatObject* obj : SelectionList().Items()) {
        // Switching the selection off and on makes the object run its selection code again. The
        // colours are set after that, so the page's style for selected objects has the last word.
        obj->SetSelected(false);
        obj->SetSelected(true);
        if (selected) {
            obj->SetBackColor(selected->GetBackgroundColor());
            obj->SetTextColor(selected->GetFont()->Color);
        }
    }
    InvalidateWindows();
}

// ---------------------------------------------------------------------------
// Model

TvDBDModel::TvDBDModel(QObject* owner) : TvDBDHostModel(owner)
{
    // The base model makes pages through this factory, which is how its pages come to be of the
    // class defined above.
    PageClass = [](TvDBDCustomModel* model, int index) -> TvDBDCustomModelPage* {
        return new TvDBDModelPage(model, index);
    };
    StyledObjectTypes = {vdbdWorkspace, vdbdRelation, vdbdTable,
                         vdbdSelected,  vdbdField,    vdbdComment};
}

// Menus are given to the box and to the rows it has at this moment, so call it after the rows have
// been read. The first matching class wins: the function test comes before the procedure test, so
// an object that is both gets the function menu.
void TvDBDModel::TakePopupMenus(TvDBDCustomItemsList* item) const
{
    if (qobject_cast<TvDBDTable*>(item))
        item->PopupMenu = TablePopupMenu;
    else if (qobject_cast<TvDBDView*>(item))
        item->PopupMenu = ViewPopupMenu;
    else if (qobject_cast<TvDBDStoredFunc*>(item))
        item->PopupMenu = FuncPopupMenu;
    else if (qobject_cast<TvDBDStoredProc*>(item))
        item->PopupMenu = ProcsPopupMenu;
    for (TvDBDCustomItem* row : item->Items().Rows())
        row->PopupMenu = FieldPopupMenu;
}

TvDBDCustomItemsList* TvDBDModel::FindItem(TvDBDCustomModelPage* page, const QString& name,
                                           const QMetaObject* itemClass) const
{
    return vDBDPageItemNamed(page, name, itemClass);
}

TvDBDTable* TvDBDModel::FindTable(TvDBDCustomModelPage* page, const QString& name) const
{
    // The cast needs no check: FindItem returns only boxes of the class passed or one derived from
    // it, and nullptr stays nullptr. The three finders below rely on the same rule.
    return static_cast<TvDBDTable*>(FindItem(page, name, &TvDBDTable::staticMetaObject));
}
TvDBDView* TvDBDModel::FindView(TvDBDCustomModelPage* page, const QString& name) const
{
    return static_cast<TvDBDView*>(FindItem(page, name, &TvDBDView::staticMetaObject));
}
TvDBDStoredProc* TvDBDModel::FindProcedure(TvDBDCustomModelPage* page, const QString& name) const
{
    return static_cast<TvDBDStoredProc*>(FindItem(page, name, &TvDBDStoredProc::staticMetaObject));
}
TvDBDStoredFunc* TvDBDModel::FindFunction(TvDBDCustomModelPage* page, const QString& name) const
{
    return static_cast<TvDBDStoredFunc*>(FindItem(page, name, &TvDBDStoredFunc::staticMetaObject));
}

// An unassigned event gives the same empty list as a host that has no objects. Callers that must
// tell the two apart have to test the event itself.
QStringList TvDBDModel::FetchList(const TNamesEvent& event) const
{
    QStringList names;
    if (event)
        event(const_cast<TvDBDModel*>(this), names);
    return names;
}

// Tells whether the host lists name, comparing case exactly. The cache key is the address of
// event, so callers must pass the model's own member; a copy would have another address and miss
// the cache.
bool TvDBDModel::Lists(const TNamesEvent& event, const QString& name) const
{
    if (!event)
        return false;
    // Without a hold the host is asked on every call, so its answer is current but may be slow to
    // get when many boxes are placed.
    if (!FHoldLists)
        return FetchList(event).contains(name, Qt::CaseSensitive);
    auto it = FHeldLists.find(&event);
    // While lists are held, each list is fetched on first use and then served from a set. Changes
    // on the host's side are not seen until the cache is cleared.
    if (it == FHeldLists.end()) {
        const QStringList names = FetchList(event);
        it = FHeldLists.emplace(&event, QSet<QString>(names.cbegin(), names.cend())).first;
    }
    return it->second.contains(name);
}

// Clears in both directions: a new hold starts with fresh lists, and ending one leaves no old
// names behind.
void TvDBDModel::HoldLists(bool hold)
{
    FHoldLists = hold;
    FHeldLists.clear();
}

bool TvDBDModel::TableExists(const QString& name) const
{
    return Lists(GetTablesList, name);
}
bool TvDBDModel::ViewExists(const QString& name) const
{
    return Lists(GetViewsList, name);
}
bool TvDBDModel::ProcedureExists(const QString& name) const
{
    return Lists(GetProcsList, name);
}
bool TvDBDModel::FunctionExists(const QString& name) const
{
    return Lists(GetFuncsList, name);
}

// Returns the box for name, refreshed. An existing box is used again; a new one is made only if
// the host lists the name. The result is nullptr when there is no page or no such object. With
// relations set, links are read as well.
template <typename T>
T* TvDBDModel::PlaceItem(TvDBDCustomModelPage* page, const QString& name, const QPoint& pos,
                         int32_t width, int32_t height,
                         bool (TvDBDModel::*exists)(const QString&) const, T* existing,
                         bool relations)
{
    if (!page)
        return nullptr;
    T* result = existing;
    bool asked = false;
    if (!result) {
        QString actual = name;
        // Only a name that is neither on the page nor listed leads to the question. The handler
        // gets the local copy, and the check below is made on that copy, so a changed name is the
        // one that counts.
        if (OnAskObjRenamed && !(this->*exists)(actual)) {
            asked = OnAskObjRenamed(this, actual, &T::staticMetaObject);
            // The host may have made the object while it answered.
            FHeldLists.clear();
        }
        // Asked again even after a positive answer: the box is made only when the host really
        // lists the object.
        if ((this->*exists)(actual)) {
            result = TvDBDFloatObject::New<T>(page, nullptr);
            result->BeginUpdate();
            result->SetName(actual);
            result->MoveTo(pos);
            result->SetVisible(true);
            // A negative size means the caller has none, and SizeBox stays as it was. Otherwise
            // pos (100, 50) with 200 by 80 gives the box 100, 50, 300, 130.
            if (width >= 0 && height >= 0)
                result->SizeBox = TvDBDRect(pos.x(), pos.y(), pos.x() + width, pos.y() + height);
            result->EndUpdate();
        }
    }
    if (!result) {
        // If the handler answered true, the user has already dealt with the missing name, and no
        // error is raised on top. The result is still nullptr.
        if (!asked)
            DoError(-1, name);
        return nullptr;
    }
    result->RefreshAttributes();
    if (relations) {
        result->RefreshRelations();
        // Tables and views already on the page read their relations again, because they may have
        // links to the box just placed. DeferRelations skips this, which otherwise costs a pass
        // over the page for each box added.
        if (!DeferRelations)
            for (TvDBDCustomItemsList* item : vDBDPageItems(page))
                if (auto* holder = qobject_cast<TvDBDBaseTable*>(item);
                    holder &&
                    (qobject_cast<TvDBDTable*>(holder) || qobject_cast<TvDBDView*>(holder)))
                    holder->RefreshRelations(existing);
    }
    // Covers a box hidden earlier, for example by HideSelectedObjects. It comes back at pos with
    // its old size box cleared; a visible box is not moved.
    if (!result->Visible()) {
        result->BeginUpdate();
        result->SizeBox = TvDBDRect();
        result->MoveTo(pos);
        result->SetVisible(true);
        result->EndUpdate();
    }
    // Only a new box gets the default look and menus, so placing an existing one again keeps the
    // colours the user gave it.
    if (!existing) {
        TvDBDFloatObject* obj = result;
        obj->ApplyObjectAttr(obj->GetObjectAttr());
        TakePopupMenus(result);
    }
    return result;
}

TvDBDTable* TvDBDModel::AddTable(TvDBDCustomModelPage* page, const QString& name, const QPoint& pos,
                                 int32_t width, int32_t height)
{
    return PlaceItem<TvDBDTable>(page, name, pos, width, height, &TvDBDModel::TableExists,
                                 FindTable(page, name), true);
}
TvDBDView* TvDBDModel::AddView(TvDBDCustomModelPage* page, const QString& name, const QPoint& pos,
                               int32_t width, int32_t height)
{
    return PlaceItem<TvDBDView>(page, name, pos, width, height, &TvDBDModel::ViewExists,
                                FindView(page, name), true);
}
TvDBDStoredProc* TvDBDModel::AddProcedure(TvDBDCustomModelPage* page, const QString& name,
                                          const QPoint& pos, int32_t width, int32_t height)
{
    return PlaceItem<TvDBDStoredProc>(page, name, pos, width, height, &TvDBDModel::ProcedureExists,
                                      FindProcedure(page, name), false);
}
TvDBDStoredFunc* TvDBDModel::AddFunction(TvDBDCustomModelPage* page, const QString& name,
                                         const QPoint& pos, int32_t width, int32_t height)
{
    return PlaceItem<TvDBDStoredFunc>(page, name, pos, width, height, &TvDBDModel::FunctionExists,
                                      FindFunction(page, name), false);
}

// Lets the host create an object and then places its box with add. Nothing is placed when the
// event is unassigned or leaves created false.
template <typename T>
T* TvDBDModel::NewThrough(const TCreateEvent& event, TvDBDCustomModelPage* page, const QPoint& pos,
                          T* (TvDBDModel::*add)(TvDBDCustomModelPage*, const QString&,
                                                const QPoint&, int32_t, int32_t))
{
    if (!event)
        return nullptr;
    bool created = false;
    QString name;
    event(this, created, name);
    if (!created)
        return nullptr;
    // The size -1, -1 means none is given. The adder checks the name as usual, so the host must
    // already list the new object when its event returns.
    T* item = (this->*add)(page, name, pos, -1, -1);
    // The new box becomes the only selection.
    if (item && CurrentPage()) {
        CurrentPage()->ClearSelection();
        CurrentPage()->Select(item);
    }
    return item;
}

namespace {

// The create tools' adders: the click asks the host through the model's NewTable and its
// twins, which place the new object's box.
class TvDBDHostObjectAdder : public TvDBDFloatObjectAdder {
public:
    using TNew =
        std::function<TvDBDFloatObject*(TvDBDModel*, TvDBDCustomModelPage*, const QPoint&)>;
    TvDBDHostObjectAdder(TvDBDCustomModel* model, TvDBDFloatObjectClass objectClass, TNew make,
                         bool placed)
        : TvDBDFloatObjectAdder(model, std::move(objectClass)), FNew(std::move(make)),
          FPlaced(placed)
    {
    }
    // Yields nullptr when the model is of another class, no page is current, or the host creates
    // nothing.
    TvDBDFloatObject* CreateObject() override
    {
        auto* model = dynamic_cast<TvDBDModel*>(Model);
        return model && model->CurrentPage() ? FNew(model, model->CurrentPage(), ClickPointL)
                                             : nullptr;
    }
    void SetupObject(TvDBDFloatObject* obj) override
    {
        // Tables and views stand where the host put them.
        if (!FPlaced)
            TvDBDFloatObjectAdder::SetupObject(obj);
    }

private:
    TNew FNew;
    bool FPlaced;
};

// Make and placed are captured by value, because the returned factory outlives this call. Each
// adder gets its own copy of make.
TvDBDAdderClass HostAdder(TvDBDHostObjectAdder::TNew make, bool placed)
{
    return [make, placed](TvDBDCustomModel* model, const TvDBDFloatObjectClass& objectClass) {
        return std::make_unique<TvDBDHostObjectAdder>(model, objectClass, make, placed);
    };
}

} // namespace

// Passing true keeps the base setup from running on the box the host's answer has placed. Views do
// the same; procedures and functions pass false and go through that setup.
TvDBDAdderClass TvDBDTable::GetAdderClass()
{
    return HostAdder(
        [](TvDBDModel* m, TvDBDCustomModelPage* p, const QPoint& at) { return m->NewTable(p, at); },
        true);
}
TvDBDAdderClass TvDBDView::GetAdderClass()
{
    return HostAdder(
        [](TvDBDModel* m, TvDBDCustomModelPage* p, const QPoint& at) { return m->NewView(p, at); },
        true);
}
TvDBDAdderClass TvDBDStoredProc::GetAdderClass()
{
    return HostAdder([](TvDBDModel* m, TvDBDCustomModelPage* p,
                        const QPoint& at) { return m->NewProcedure(p, at); },
                     false);
}
TvDBDAdderClass TvDBDStoredFunc::GetAdderClass()
{
    return HostAdder([](TvDBDModel* m, TvDBDCustomModelPage* p,
                        const QPoint& at) { return m->NewFunction(p, at); },
                     false);
}

TvDBDTable* TvDBDModel::NewTable(TvDBDCustomModelPage* page, const QPoint& pos)
{
    return NewThrough<TvDBDTable>(CreateTable, page, pos, &TvDBDModel::AddTable);
}
TvDBDView* TvDBDModel::NewView(TvDBDCustomModelPage* page, const QPoint& pos)
{
    return NewThrough<TvDBDView>(CreateView, page, pos, &TvDBDModel::AddView);
}
TvDBDStoredProc* TvDBDModel::NewProcedure(TvDBDCustomModelPage* page, const QPoint& pos)
{
    return NewThrough<TvDBDStoredProc>(CreateProc, page, pos, &TvDBDModel::AddProcedure);
}
TvDBDStoredFunc* TvDBDModel::NewFunction(TvDBDCustomModelPage* page, const QPoint& pos)
{
    return NewThrough<TvDBDStoredFunc>(CreateFunc, page, pos, &TvDBDModel::AddFunction);
}

// The common path of the edit commands. The flag starts as false, so a handler that leaves it
// alone causes no refresh.
void TvDBDModel::EditThrough(const TEditEvent& event, TvDBDCustomItemsList* item)
{
    if (!event || !item)
        return;
    bool refresh = false;
    event(this, item->Name(), refresh);
    if (refresh)
        item->RefreshAll();
}

void TvDBDModel::DoEditTable(TvDBDCustomItemsList* item)
{
    EditThrough(EditTable, item);
}
void TvDBDModel::DoEditView(TvDBDCustomItemsList* item)
{
    EditThrough(EditView, item);
}
void TvDBDModel::DoEditProc(TvDBDCustomItemsList* item)
{
    EditThrough(EditProc, item);
}
void TvDBDModel::DoEditFunc(TvDBDCustomItemsList* item)
{
    EditThrough(EditFunc, item);
}

void TvDBDModel::DoAddTableColumn(TvDBDCustomItemsList* table)
{
    if (!AddTableColumn || !table)
        return;
    bool refresh = false;
    AddTableColumn(this, table->Name(), refresh);
    if (!refresh)
        return;
    // The names are noted before the refresh, since the new column can only be found by
    // comparison. With id and name known, a refresh that yields id, name and price selects price.
    QStringList known;
    for (const TvDBDCustomItem* row : table->Items().Rows())
        known << row->AttrName();
    if (CurrentPage())
        CurrentPage()->ClearSelection();
    table->RefreshAttributes();
    for (TvDBDCustomItem* row : table->Items().Rows())
        if (!known.contains(row->AttrName()))
            row->SetSelected(true);
}

// The row needs an owner because the host identifies a column by table name and column name
// together. Only this row's look is refreshed, not the whole table.
void TvDBDModel::DoEditTableColumn(TvDBDCustomItem* row)
{
    if (!EditTableColumn || !row || !row->Owner())
        return;
    bool refresh = false;
    EditTableColumn(this, row->Owner()->Name(), row->AttrName(), refresh);
    if (refresh)
        row->RefreshLook();
}

void TvDBDModel::DoDropTableColumns()
{
    if (!DropTableColumns || !CurrentPage())
        return;
    std::vector<TvDBDFloatObject*> rows;
    // Takes the selected table rows only; boxes and view rows in the selection are ignored.
    for (TvDBDFloatObject* obj : CurrentPage()->SelectionList())
        if (qobject_cast<TvDBDTableAttribute*>(obj))
            rows.push_back(obj);
    bool refresh = false;
    DropTableColumns(this, rows, refresh);
}

// Drops on the host first, then removes the boxes whose objects the host no longer lists. Boxes
// are never freed just because they were selected, so an object the host failed to drop keeps its
// box.
void TvDBDModel::DropSelectedObjects()
{
    TvDBDCustomModelPage* page = CurrentPage();
    if (!page)
        return;
    const QString text =
        Loc("sSureDropSelectedObjs", "Are you sure you want to drop selected objects?");
    // Without a ConfirmDrop handler nothing is dropped: a missing question counts as a refusal.
    if (!ConfirmDrop || !ConfirmDrop(text))
        return;
    // A selected row stands for its whole table or view. AddOnce keeps a table selected together
    // with three of its rows from being listed four times.
    std::vector<TvDBDFloatObject*> tables, views, procs, funcs;
    for (TvDBDFloatObject* obj : page->SelectionList()) {
        if (auto* table = qobject_cast<TvDBDTable*>(obj))
            AddOnce(tables, table);
        else if (auto* view = qobject_cast<TvDBDView*>(obj))
            AddOnce(views, view);
        else if (auto* func = qobject_cast<TvDBDStoredFunc*>(obj))
            funcs.push_back(func);
        else if (auto* proc = qobject_cast<TvDBDStoredProc*>(obj))
            procs.push_back(proc);
        else if (auto* row = qobject_cast<TvDBDTableAttribute*>(obj))
            AddOnce(tables, qobject_cast<TvDBDTable*>(row->Owner()));
        else if (auto* field = qobject_cast<TvDBDViewAttribute*>(obj))
            AddOnce(views, qobject_cast<TvDBDView*>(field->Owner()));
    }
    bool any = false;
    // Each kind is raised once with its full list, and not at all when the list is empty. A single
    // handler asking for a refresh is enough to start the clean-up below.
    auto raise = [this, &any](const TObjectsEvent& event,
                              const std::vector<TvDBDFloatObject*>& list) {
        if (!event || list.empty())
            return;
        bool refresh = false;
        event(this, list, refresh);
        any = any || refresh;
    };
    raise(DropTables, tables);
    raise(DropViews, views);
    raise(DropProcs, procs);
    raise(DropFuncs, funcs);
    if (!any)
        return;
    // A kind the host does not list is left alone: an unassigned list is no answer.
    const QStringList tableNames = FetchList(GetTablesList);
    const QStringList viewNames = FetchList(GetViewsList);
    const QStringList funcNames = FetchList(GetFuncsList);
    const QStringList procNames = FetchList(GetProcsList);
    auto gone = [](const TNamesEvent& event, const QStringList& names, const QString& name) {
        return event && !ContainsInsensitive(names, name);
    };
    // All pages are searched, since a dropped object may have boxes on pages other than the
    // current one.
    for (int p = 0; p < PageCount(); ++p) {
        TvDBDCustomModelPage* each = Page(p);
        for (int i = each->ObjectCount() - 1; i >= 0; --i) {
            // Freeing a box can take further objects off the page with it. If freeing the one at
            // index 9 of 10 leaves 7, the next index would be 8 and is brought down to 6.
            i = std::min(i, each->ObjectCount() - 1);
            if (i < 0)
                break;
            TvDBDFloatObject* obj = each->Objects(i);
            bool drop = false;
            if (auto* table = qobject_cast<TvDBDTable*>(obj))
                drop = gone(GetTablesList, tableNames, table->Name());
            else if (auto* view = qobject_cast<TvDBDView*>(obj))
                drop = gone(GetViewsList, viewNames, view->Name());
            else if (auto* func = qobject_cast<TvDBDStoredFunc*>(obj))
                drop = gone(GetFuncsList, funcNames, func->Name());
            else if (auto* proc = qobject_cast<TvDBDStoredProc*>(obj))
                drop = gone(GetProcsList, procNames, proc->Name());
            if (drop)
                obj->Free();
        }
    }
}

bool TvDBDModel::DoCreateRelation(TvDBDBaseTable* first, TvDBDBaseTable* second)
{
    // Both ends must be tables here; a view fails the cast and the method returns false.
    // DoCreateRelationEx accepts views as well.
    auto* pk = qobject_cast<TvDBDTable*>(first);
    auto* fk = qobject_cast<TvDBDTable*>(second);
    if (!CreateRelation || !pk || !fk)
        return false;
    // A suggested name, such as ORDERS_ITEMS for the tables ORDERS and ITEMS.
    QString name = pk->Name() + QLatin1Char('_') + fk->Name();
    bool created = false;
    CreateRelation(this, created, name, pk, fk);
    if (created)
        pk->RefreshRelations();
    return created;
}

bool TvDBDModel::DoCreateRelationEx(TvDBDBaseTable* first, TvDBDBaseTable* second)
{
    if (!CreateRelationEx || !first || !second)
        return false;
    // Formed as in DoCreateRelation, with the first object's name in front.
    QString name = first->Name() + QLatin1Char('_') + second->Name();
    bool created = false;
    CreateRelationEx(this, created, name, first, second);
    if (created)
        first->RefreshRelations();
    return created;
}

void TvDBDModel::DoEditRelation(TvDBDBaseRelation* relation)
{
    // The source end of a relation is the box that holds it, so that is the one refreshed. A null
    // relation gives a null holder and ends the call below.
    auto* holder = relation ? qobject_cast<TvDBDBaseTable*>(relation->Source()) : nullptr;
    if (!EditRelation || !holder)
        return;
    bool refresh = false;
    EditRelation(this, relation->Name(), holder->Name(), refresh);
    if (refresh)
        holder->RefreshRelations();
}

void TvDBDModel::DoDropRelation(TvDBDBaseRelation* relation)
{
    auto* holder = relation ? qobject_cast<TvDBDBaseTable*>(relation->Source()) : nullptr;
    if (!DropRelation || !holder)
        return;
    // Preset to true when either end is a view, so a refresh follows unless the handler turns it
    // off. For two tables the handler has to ask for it.
    bool refresh = qobject_cast<TvDBDView*>(relation->Source()) != nullptr ||
                   qobject_cast<TvDBDView*>(relation->Dest()) != nullptr;
    DropRelation(this, relation->Name(), holder->Name(), refresh);
    holder->SetDependent(false);
    if (refresh)
        holder->RefreshAll();
}

// Reads the rows of every box on the current page again, and the relations of its tables and
// views. Undo is off meanwhile and is put back to its former state on both ways out, including an
// exception.
void TvDBDModel::RefreshObjects()
{
    const bool kept = UndoDisabled;
    UndoDisabled = true;
    const TChangeGroupGuard group(this);
    const TWholeRepaintGuard repaint(this);
    try {
        int count = TopObjectCount();
        for (int i = 0; i < TopObjectCount(); ++i) {
            TvDBDFloatObject* obj = TopObject(i);
            auto* item = qobject_cast<TvDBDCustomItemsList*>(obj);
            if (!item || obj->Page() != CurrentPage())
                continue;
            // A refresh can add or remove top-level objects, which makes the index unreliable. On
            // a changed count the scan starts over: i becomes -1 and the loop's increment takes it
            // to 0. The scan ends once a full pass leaves the count alone.
            auto restart = [this, &count, &i] {
                if (TopObjectCount() == count)
                    return false;
                count = TopObjectCount();
                i = -1;
                return true;
            };
            item->RefreshAttributes();
            if (restart())
                continue;
            if (auto* table = qobject_cast<TvDBDTable*>(item)) {
                table->RefreshRelations();
                if (restart())
                    continue;
            }
            if (auto* view = qobject_cast<TvDBDView*>(item)) {
                view->RefreshRelations();
                // No continue is needed here, as nothing follows in the loop body.
                restart();
            }
        }
    } catch (...) {
        UndoDisabled = kept;
        throw;
    }
    UndoDisabled = kept;
}

void TvDBDModel::HideSelectedObjects()
{
    TvDBDCustomModelPage* page = CurrentPage();
    if (!page)
        return;
    int i = 0;
    while (i < page->SelectedCount()) {
        TvDBDFloatObject* obj = page->Selection(i);
        TvDBDCustomItemsList* item = qobject_cast<TvDBDCustomItemsList*>(obj);
        // A selected row hides the box it belongs to.
        if (!item)
            if (auto* row = qobject_cast<TvDBDCustomItem*>(obj))
                item = row->Owner();
        if (!item) {
            ++i;
            continue;
        }
        // With undo off the box is freed, and i stays because the selection is expected to close
        // the gap. With undo on it is only made invisible, so it still exists to be shown again,
        // and i moves on.
        if (UndoDisabled) {
            item->Free();
        } else {
            item->SetVisible(false);
            ++i;
        }
    }
}

// Makes a box for a name the caller vouches for. Unlike PlaceItem it neither asks the host's lists
// nor looks for an existing box, so a second call with the same name makes a second box.
template <typename T>
T* TvDBDModel::PlaceListed(TvDBDCustomModelPage* page, const QString& name,
                           const QStringList* names)
{
    // A null names skips the check, while an empty list rejects every name. Case is ignored.
    if (!page || (names && !ContainsInsensitive(*names, name))) {
        DoError(-1, name);
        return nullptr;
    }
    T* item = TvDBDFloatObject::New<T>(page, nullptr);
    item->BeginUpdate();
    item->SetName(name);
    item->SetVisible(true);
    item->EndUpdate();
    item->RefreshAttributes();
    item->RefreshRelations();
    // The refresh above may have left the box hidden; it is shown in any case.
    if (!item->Visible())
        item->SetVisible(true);
    TvDBDFloatObject* obj = item;
    obj->ApplyObjectAttr(obj->GetObjectAttr());
    // Comes after RefreshAttributes, so that the rows just read get their menus too.
    TakePopupMenus(item);
    return item;
}

TvDBDTable* TvDBDModel::AddNewTable(TvDBDCustomModelPage* page, const QString& name,
                                    const QStringList* names)
{
    return PlaceListed<TvDBDTable>(page, name, names);
}
TvDBDView* TvDBDModel::AddNewView(TvDBDCustomModelPage* page, const QString& name,
                                  const QStringList* names)
{
    return PlaceListed<TvDBDView>(page, name, names);
}
TvDBDStoredProc* TvDBDModel::AddNewProcedure(TvDBDCustomModelPage* page, const QString& name,
                                             const QStringList* names)
{
    return PlaceListed<TvDBDStoredProc>(page, name, names);
}
TvDBDStoredFunc* TvDBDModel::AddNewFunction(TvDBDCustomModelPage* page, const QString& name,
                                            const QStringList* names)
{
    return PlaceListed<TvDBDStoredFunc>(page, name, names);
}

TvDBDRelation* TvDBDModel::AddRelationByName(TvDBDCustomModelPage* page, const QString& relName,
                                             const QString& tableName)
{
    // Relation data can come from the metadata event alone, or from the names and parameters
    // events together. One of that pair is not enough.
    if (!GetEntityMetadata && (!GetRelationNames || !GetRelationParams))
        return nullptr;
    TvDBDTable* holder = FindTable(page, tableName);
    if (!holder)
        return nullptr;
    // Placing the tables may have read the relation already: it is not made twice.
    if (auto* held = qobject_cast<TvDBDRelation*>(holder->FindRelation(relName)))
        return held;
    auto* relation = TvDBDFloatObject::New<TvDBDRelation>(page, nullptr);
    relation->BeginUpdate();
    // Source and name are set before LoadParams, which has only the relation itself to tell it
    // what to load.
    relation->SetSource(holder);
    relation->SetName(relName);
    // The pointer returned by LoadParams is the one to go on with; the steps below use loaded and
    // no longer relation.
    TvDBDRelation* loaded = relation->LoadParams(nullptr);
    if (!loaded) {
        DoError(-1, relName);
        return nullptr;
    }
    loaded->EndUpdate();
    loaded->ApplyObjectAttr(loaded->GetObjectAttr());
    if (!loaded->Visible())
        loaded->SetVisible(true);
    return loaded;
}

} // namespace harlock
