// The model, its options, the object adder and the undo history.
#include "designer/core/vDBDClasses.h"

#include <QHash>
#include <QSet>
#include <QUndoCommand>

#include <chrono>

namespace harlock {

namespace {

// The static is made at the first call, so a layout function can be set even during static
// initialisation. It stays empty until then, and UpdatePrintPageCount checks for that.
TvDBDPrintLayoutFunc& PrintLayoutFunc()
{
    static TvDBDPrintLayoutFunc func;
    return func;
}

// The class name without its namespace, as undo records keep it.
QString vDBDShortClassName(const QObject* obj)
{
    const QString name = QString::fromLatin1(obj->metaObject()->className());
    const int at = name.lastIndexOf(QLatin1String("::"));
    return at >= 0 ? name.mid(at + 2) : name;
}

// A steady clock, so setting the system time cannot upset the differences taken from it.
int64_t TickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Walks up the meta-object chain, so subclasses match too. The name must carry its namespace, as
// className() does.
bool InheritsFromClassName(const QObject* obj, const char* name)
{
    for (const QMetaObject* m = obj->metaObject(); m; m = m->superClass())
        if (qstrcmp(m->className(), name) == 0)
            return true;
    return false;
}

// A grid step: 0 to 200 points.
int CheckedGridSize(int value, const char* name)
{
    if (value < 0)
        throw EvDBDOptionsError(QString::fromLatin1(name) + QStringLiteral(" must be >=0"));
    if (value > 200)
        throw EvDBDOptionsError(QString::fromLatin1(name) + QStringLiteral(" must be <=200"));
    return value;
}

} // namespace

void SetvDBDPrintLayoutFunc(TvDBDPrintLayoutFunc func)
{
    PrintLayoutFunc() = std::move(func);
}

// ---------------------------------------------------------------------------
// TvDBDCustomModelOptions

TvDBDCustomModelOptions::TvDBDCustomModelOptions(TvDBDCustomModel* model,
                                                 TvDBDCustomModelPage* page)
    : FModel(page ? page->Model() : model), FPage(page)
{
    // The attributes must exist before SetDefaults fills them. A page's options then start as a
    // copy of the model's; the model's own options have no page and keep the defaults.
    CreateAttrs();
    SetDefaults(false);
    if (FPage && FModel && FModel->Options())
        Assign(FModel->Options());
}

TvDBDCustomModelOptions::~TvDBDCustomModelOptions() = default;

void TvDBDCustomModelOptions::CreateAttrs()
{
    for (auto& attr : FObjectAttrs)
        attr = std::make_unique<TvDBDObjectAttr>();
}

// With keepGrid the grid, the page bounds and the print page counts stay as they are; the
// attributes, the selection flag and the model rectangle are reset either way.
void TvDBDCustomModelOptions::SetDefaults(bool keepGrid)
{
    FHideSelection = false;
    for (int i = 0; i < vdbdObjectTypeCount; ++i) {
        const auto type = TvDBDObjectType(i);
        TvDBDObjectAttr* attr = FObjectAttrs[size_t(i)].get();
        // Unhooked first, so that filling in the defaults does not repaint the page through a
        // handler set earlier.
        attr->OnChange = nullptr;
        SetDefaultObjectAttr(attr, type);
        if (type != vdbdSelected)
            attr->OnChange = [this](QObject*) { PageRepaint(); };
    }
    if (!keepGrid) {
        FDrawGrid = true;
        FSnapToGrid = true;
        FGridXSize = 10;
        FGridYSize = 10;
        FDrawPageBounds = true;
        // A zero count makes the next UpdatePrintPageCount do a layout whatever the time limit
        // says.
        PrintPagesX = 0;
        PrintPagesY = 0;
    }
    FModelRect = TvDBDRect(0, 0, 10000, 10000);
}

// A source of another type goes to the base class. Attributes are copied by content, so both sides
// keep their own attribute objects; the cached print page counts are not taken over.
void TvDBDCustomModelOptions::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TvDBDCustomModelOptions*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FHideSelection = other->FHideSelection;
    FBringFocusedToFront = other->FBringFocusedToFront;
    FDrawGrid = other->FDrawGrid;
    FSnapToGrid = other->FSnapToGrid;
    FGridXSize = other->FGridXSize;
    FGridYSize = other->FGridYSize;
    FDrawPageBounds = other->FDrawPageBounds;
    for (size_t i = 0; i < FObjectAttrs.size(); ++i)
        FObjectAttrs[i]->Assign(other->FObjectAttrs[i].get());
    FModelRect = other->FModelRect;
}

QString TvDBDCustomModelOptions::ObjectTypeName(TvDBDObjectType type)
{
    // Indexed by the enum value, so the order must follow TvDBDObjectType. Values outside the
    // range give a null string.
    static const char* const names[vdbdObjectTypeCount] = {
        "Page",          "Relation",     "Table",       "View",       "Function",
        "Procedure",     "Selected",     "Field",       "PrimaryKey", "ForeignKey",
        "AutoIncrement", "NotNullField", "UniqueField", "Comment"};
    if (type < vdbdWorkspace || type >= vdbdObjectTypeCount)
        return QString();
    return QString::fromLatin1(names[type]);
}

// The model's own options have no page, so a change to them repaints nothing here.
void TvDBDCustomModelOptions::PageRepaint()
{
    if (FPage)
        FPage->OptionsChanged();
}

void TvDBDCustomModelOptions::SetDrawGrid(bool value)
{
    SetAndRepaint(FDrawGrid, value);
}

void TvDBDCustomModelOptions::SetDrawPageBounds(bool value)
{
    SetAndRepaint(FDrawPageBounds, value);
}

void TvDBDCustomModelOptions::SetGridXSize(int value)
{
    // The check throws before the field is touched, so a refused value leaves the old step in
    // place.
    SetAndRepaint(FGridXSize, CheckedGridSize(value, "GridXSize"));
}

void TvDBDCustomModelOptions::SetGridYSize(int value)
{
    SetAndRepaint(FGridYSize, CheckedGridSize(value, "GridYSize"));
}

// Lays out the printed pages again and returns true only when a page count changed. Unless forced,
// positive counts are reused for 1000 ms: after a layout at tick 5000 a call at 6000 returns at
// once, while one at 6001 lays out again. Zero counts are never reused.
bool TvDBDCustomModelOptions::UpdatePrintPageCount(bool force, bool quiet)
{
    const int64_t now = TickCount();
    if (!force && PrintPagesX > 0 && PrintPagesY > 0 && now - PrintPagesTick <= 1000)
        return false;
    const int32_t oldX = PrintPagesX, oldY = PrintPagesY;
    PrintPagesTick = now;
    PrintPagesX = PrintPagesY = 0;
    PrintStepX = PrintStepY = 0;
    const TvDBDPrintLayoutFunc& layout = PrintLayoutFunc();
    if (layout && FPage) {
        try {
            const TvDBDPrintLayout result = layout(FPage, *FPage->PrintOptions(), quiet);
            PrintPagesX = result.PagesX;
            PrintPagesY = result.PagesY;
            PrintStepX = result.StepX;
            PrintStepY = result.StepY;
        } catch (const EvDBDPrinterError&) {
            // A printer error just means no page count, even when quiet is false. Other exceptions
            // reach the caller unless quiet, with the counts already back at zero.
            PrintPagesX = PrintPagesY = PrintStepX = PrintStepY = 0;
        } catch (...) {
            PrintPagesX = PrintPagesY = PrintStepX = PrintStepY = 0;
            if (!quiet)
                throw;
        }
    }
    return PrintPagesX != oldX || PrintPagesY != oldY;
}

// ---------------------------------------------------------------------------
// TvDBDFloatObjectAdder

TvDBDFloatObjectAdder::TvDBDFloatObjectAdder(TvDBDCustomModel* model,
                                             TvDBDFloatObjectClass objectClass)
    : Model(model), ObjectClass(std::move(objectClass))
{
}

TvDBDFloatObject* TvDBDFloatObjectAdder::CreateObject()
{
    if (!ObjectClass.Create || !Model->CurrentPage())
        return nullptr;
    return ObjectClass.Create(Model->CurrentPage(), nullptr);
}

void TvDBDFloatObjectAdder::SetupObject(TvDBDFloatObject* obj)
{
    obj->MoveTo(ClickPointL);
    obj->SetVisible(true);
}

void TvDBDFloatObjectAdder::MouseDown(IvDBDWindow* window, Qt::MouseButton button,
                                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                      const QPoint& pointL, const QPoint& point, int32_t hitKind)
{
    // Compares the whole button set, so a left click with another button or a modifier key held is
    // ignored.
    if (buttons != Qt::LeftButton || modifiers != Qt::NoModifier)
        return;
    ClickPointL = pointL;
    Execute();
}

// One adder makes one object: creation and setup share an undo group, so their records merge into
// a single step, and the adder is dropped afterwards. A failure closes the group and drops the
// adder as well before it is passed on.
TvDBDFloatObject* TvDBDFloatObjectAdder::Execute()
{
    // The model may free this adder at the end: nothing of it is touched afterwards.
    TvDBDCustomModel* model = Model;
    TvDBDFloatObject* obj = nullptr;
    model->SetUndoGrouping(true);
    try {
        obj = CreateObject();
        if (obj) {
            // The lock ends before the grouping does, so records made when it is released still
            // join the same step.
            TUpdateGuard lock(obj);
            SetupObject(obj);
        }
    } catch (...) {
        model->SetUndoGrouping(false);
        model->SetAdder(nullptr);
        throw;
    }
    model->SetUndoGrouping(false);
    model->SetAdder(nullptr);
    return obj;
}

// ---------------------------------------------------------------------------
// TvDBDCustomModel

TvDBDCustomModel::TvDBDCustomModel(QObject* owner, OptionsFactory optionsClass) : TComponent(owner)
{
    FOptionsClass = optionsClass ? std::move(optionsClass)
                                 : [](TvDBDCustomModel* model, TvDBDCustomModelPage* page) {
                                       return new TvDBDCustomModelOptions(model, page);
                                   };
    // The null page marks these as the model's own options, from which page options are copied.
    FOptions.reset(FOptionsClass(this, nullptr));
    FPrintOptions = std::make_unique<TPrintOptions>();
    PageClass = [](TvDBDCustomModel* model, int index) {
        return new TvDBDCustomModelPage(model, index);
    };
}

TvDBDCustomModel::~TvDBDCustomModel()
{
    // Set first: from here on change reports and the page events stay silent while the model is
    // taken apart.
    FDestroying = true;
    // Emptied before the pages go, so that ForgetFreed has no records to search for the objects
    // freed with them.
    FUndoStack->clear();
    while (!FWindows.empty()) {
        IvDBDWindow* window = FWindows.back();
        window->DetachModel();
        // Makes sure the list shrinks in each round, whether or not DetachModel has removed the
        // window already.
        RemoveWindow(window);
    }
    FAdder.reset();
    ClearPages();
}

void TvDBDCustomModel::BeginUpdate()
{
    ++FUpdateCount;
}

// Updates nest, and only the end that brings the count to 0 sends the events held back meanwhile.
// Both page events then fire whether or not anything changed, and FlushChange comes last because
// it needs the count at 0.
void TvDBDCustomModel::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount == 0 && !FDestroying) {
        InvalidateWindows();
        PagesSetChanged();
        CurrentChanged();
        FlushChange();
    }
}

// With HoldChanges on, a change inside a group, a model update or an update of its page is only
// noted, so three changes in one group end as one report. Changes made during a view pass are
// dropped, not held.
void TvDBDCustomModel::ReportChange(const TvDBDCustomModelPage* page)
{
    if (FDestroying || FViewPasses > 0)
        return;
    if (HoldChanges && (FChangeGroups > 0 || IsUpdating() || (page && page->UpdateCount() > 0))) {
        FChangePending = true;
        return;
    }
    ChangeReported();
}

void TvDBDCustomModel::EndChangeGroup()
{
    if (FChangeGroups > 0)
        --FChangeGroups;
    FlushChange();
}

void TvDBDCustomModel::EndViewPass()
{
    if (FViewPasses > 0)
        --FViewPasses;
}

// Each hold that ends may call this; it reports only when no group, view pass, model update or
// page update is left.
void TvDBDCustomModel::FlushChange()
{
    if (!FChangePending || FDestroying || FViewPasses > 0 || FChangeGroups > 0 || IsUpdating())
        return;
    for (const TvDBDCustomModelPage* page : FPages)
        if (page->UpdateCount() > 0)
            return;
    // Cleared before the report, so that a flush from within ChangeReported does not report the
    // same change again.
    FChangePending = false;
    ChangeReported();
}

// Null and duplicates are ignored, so RemoveWindow has only one entry to erase. The model does not
// own its windows: its destructor detaches them without deleting them.
void TvDBDCustomModel::AddWindow(IvDBDWindow* w)
{
    if (w && std::find(FWindows.begin(), FWindows.end(), w) == FWindows.end())
        FWindows.push_back(w);
}

void TvDBDCustomModel::RemoveWindow(IvDBDWindow* w)
{
    auto it = std::find(FWindows.begin(), FWindows.end(), w);
    if (it != FWindows.end())
        FWindows.erase(it);
}

void TvDBDCustomModel::InvalidateWindows()
{
    for (IvDBDWindow* w : FWindows)
        w->InvalidateWindow();
}

int TvDBDCustomModel::IndexOfPage(const TvDBDCustomModelPage* page) const
{
    auto it = std::find(FPages.begin(), FPages.end(), page);
    return it == FPages.end() ? -1 : int(it - FPages.begin());
}

TvDBDCustomModelPage* TvDBDCustomModel::NewPage()
{
    return PageClass(this, -1);
}

// An index outside the list means the end: with three pages, -1 and 7 both become 3. The return
// value is the position used, and the event fires once the page is in the list.
int TvDBDCustomModel::RegisterPage(TvDBDCustomModelPage* page, int index)
{
    if (index < 0 || index > int(FPages.size()))
        index = int(FPages.size());
    FPages.insert(FPages.begin() + index, page);
    if (OnPageAfterRegister)
        OnPageAfterRegister(page);
    PagesSetChanged();
    return index;
}

// When the current page goes, its right neighbour takes over, or the left one at the end: of A, B,
// C, removing B shows C and removing C shows B. The switch and the event come before the page
// leaves the list.
void TvDBDCustomModel::UnregisterPage(TvDBDCustomModelPage* page)
{
    const int index = IndexOfPage(page);
    if (page == FCurrentPage) {
        TvDBDCustomModelPage* next = nullptr;
        if (index >= 0) {
            if (index + 1 < int(FPages.size()))
                next = FPages[size_t(index) + 1];
            else if (index > 0)
                next = FPages[size_t(index) - 1];
        } else if (!FPages.empty()) {
            // The page is no longer listed, as when DeletePage or ClearPages took it out before
            // deleting it, so it has no neighbours to choose from.
            next = FPages.front();
        }
        SetCurrentPage(next);
    }
    if (OnPageBeforeUnregister)
        OnPageBeforeUnregister(page);
    if (index >= 0)
        FPages.erase(FPages.begin() + index);
    PagesSetChanged();
}

// Deletes only a page that is in this model's list; any other pointer is left alone.
void TvDBDCustomModel::DeletePage(TvDBDCustomModelPage* page)
{
    const int index = IndexOfPage(page);
    if (index < 0)
        return;
    FPages.erase(FPages.begin() + index);
    delete page;
}

// The target is the position the page has afterwards: moving 0 to 2 in A, B, C, D gives B, C, A,
// D. The current page is held by pointer and so does not change.
void TvDBDCustomModel::MovePage(int from, int to)
{
    if (from < 0 || from >= int(FPages.size()) || to < 0 || to >= int(FPages.size()) || from == to)
        return;
    TvDBDCustomModelPage* page = FPages[size_t(from)];
    FPages.erase(FPages.begin() + from);
    FPages.insert(FPages.begin() + to, page);
    PagesSetChanged();
}

void TvDBDCustomModel::ClearPages()
{
    // The list is read afresh in each round and the page leaves it before its destructor runs, so
    // the destructor may call back into the model.
    while (!FPages.empty()) {
        TvDBDCustomModelPage* page = FPages.front();
        FPages.erase(FPages.begin());
        delete page;
    }
}

// Null is allowed and leaves the model without a current page. The old page is deactivated while
// it is still current, and the new one is activated once the field is set, so code called from
// either sees the matching page.
void TvDBDCustomModel::SetCurrentPage(TvDBDCustomModelPage* page)
{
    if (page == FCurrentPage)
        return;
    if (FCurrentPage)
        FCurrentPage->Deactivated();
    FCurrentPage = page;
    if (page)
        page->Activated();
    // A copy, because SetPage may lead to windows being added or removed.
    const std::vector<IvDBDWindow*> windows = FWindows;
    for (IvDBDWindow* w : windows)
        w->SetPage(page);
    CurrentChanged();
}

void TvDBDCustomModel::FillTabs(QStringList& tabs,
                                std::vector<TvDBDCustomModelPage*>& objects) const
{
    tabs.clear();
    objects.clear();
    for (TvDBDCustomModelPage* page : FPages) {
        tabs.append(page->Name());
        objects.push_back(page);
    }
}

// Nothing is lost by staying silent during an update: EndUpdate calls this and CurrentChanged at
// its end.
void TvDBDCustomModel::PagesSetChanged()
{
    if (FDestroying || IsUpdating())
        return;
    if (OnPagesSetChanged)
        OnPagesSetChanged(this);
}

void TvDBDCustomModel::CurrentChanged()
{
    if (FDestroying || IsUpdating())
        return;
    if (OnPageCurrentChanged)
        OnPageCurrentChanged(FCurrentPage);
}

// The model owns the adder, and null ends the adding. ObjAdderChanged fires at every call, even
// when null replaces null; ObjAdderDestroyed fires only if there was an adder, and after it is
// gone.
void TvDBDCustomModel::SetAdder(std::unique_ptr<TvDBDFloatObjectAdder> adder)
{
    if (FAdder) {
        // Freed after the field is cleared: the adder may be the caller.
        std::unique_ptr<TvDBDFloatObjectAdder> old = std::move(FAdder);
        old.reset();
        if (ObjAdderDestroyed)
            ObjAdderDestroyed(this);
    }
    FAdder = std::move(adder);
    if (ObjAdderChanged)
        ObjAdderChanged(this);
}

// Selects one match on each page and drops all earlier selections. The current page stays if it
// has a match; otherwise the last page with one is shown. With matches on pages 1 and 3, page 1
// stays current, but page 2 gives way to page 3.
bool TvDBDCustomModel::LocateObject(const QString& text, bool caseSensitive)
{
    TvDBDCustomModelPage* found = nullptr;
    for (TvDBDCustomModelPage* page : std::vector<TvDBDCustomModelPage*>(FPages)) {
        page->ClearSelection();
        if (TvDBDFloatObject* obj = page->FindByPrefix(text, caseSensitive)) {
            obj->SetSelected(true);
            obj->ScrollIntoView();
            found = page;
        }
    }
    if (found && FCurrentPage && FCurrentPage->SelectedCount() == 0)
        SetCurrentPage(found);
    return found != nullptr;
}

// --- undo

// One undo step: the records of one change, or of one group. Each record holds the state to go
// back to; a replay swaps it with the object's state, so the same step serves undo and redo.
class TvDBDUndoCommand : public QUndoCommand {
public:
    TvDBDUndoCommand(TvDBDCustomModel* model, TvDBDUndoRecord record, int32_t group)
        : FModel(model), FGroup(group)
    {
        Records.push_back(std::move(record));
    }
    // Qt tries to merge only steps with equal ids other than -1. All grouped steps share the id 1,
    // so mergeWith must still compare the group numbers.
    int id() const override { return FGroup != 0 ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        auto* next = static_cast<const TvDBDUndoCommand*>(other);
        if (FModel->FRebuildingUndo || next->FGroup != FGroup)
            return false;
        // Appended in the order the changes were made, which ReplayStep relies on.
        Records.insert(Records.end(), next->Records.begin(), next->Records.end());
        return true;
    }
    void undo() override
    {
        if (!FModel->FRebuildingUndo)
            FModel->ReplayStep(Records, true);
    }
    void redo() override
    {
        // The push itself changes nothing: the change is made already.
        if (FPushed && !FModel->FRebuildingUndo)
            FModel->ReplayStep(Records, false);
        // Set during a rebuild too: the push of a copy is its first redo, and later ones must
        // replay.
        FPushed = true;
    }
    TvDBDUndoCommand* Clone() const
    {
        auto* copy = new TvDBDUndoCommand(FModel, {}, FGroup);
        // Replaces the empty record the constructor put in. The copy's FPushed starts false,
        // because it is going to be pushed itself.
        copy->Records = Records;
        return copy;
    }

    std::vector<TvDBDUndoRecord> Records;

private:
    TvDBDCustomModel* FModel;
    int32_t FGroup;
    bool FPushed = false;
};

// To be called before the change, since the record takes the object's state as it is now. A child
// whose parent has no OnBeforeChange is not recorded, nor are resize rectangles and connectors.
void TvDBDCustomModel::RecordUndo(TvDBDFloatObject* obj)
{
    // A step being replayed records nothing: its own changes are the step.
    if (UndoDisabled || FReplaying || !obj)
        return;
    if (obj->Parent() && !obj->Parent()->OnBeforeChange)
        return;
    if (InheritsFromClassName(obj, "harlock::TvDBDResizeRectObject") ||
        InheritsFromClassName(obj, "harlock::TvDBDConnector"))
        return;
    PushUndo(obj, false);
}

void TvDBDCustomModel::PushUndo(TvDBDFloatObject* obj, bool hidden)
{
    TvDBDUndoRecord record;
    obj->SaveState(record);
    // Undoing such a record hides the object instead of bringing back its present visibility.
    if (hidden)
        record.Visible = false;
    // The stack drops the redo tail and merges a record into the open group's step.
    FUndoStack->push(
        new TvDBDUndoCommand(this, std::move(record), FUndoGrouping ? UndoGroupCounter : 0));
    if (!UndoDisabled && OnUndoChanged)
        OnUndoChanged(this);
}

// Each newly opened group gets its own number, so two groups in a row stay two steps. Opening an
// open group keeps its number, and a single false closes it however often it was opened.
void TvDBDCustomModel::SetUndoGrouping(bool value)
{
    if (value && !FUndoGrouping)
        ++UndoGroupCounter;
    FUndoGrouping = value;
}

// Both indexes must be in range. The cast holds because this model pushes only TvDBDUndoCommand
// objects.
const TvDBDUndoRecord& TvDBDCustomModel::UndoEntry(int i, int r) const
{
    return static_cast<const TvDBDUndoCommand*>(FUndoStack->command(i))->Records[size_t(r)];
}

int TvDBDCustomModel::UndoEntryCount(int i) const
{
    return int(static_cast<const TvDBDUndoCommand*>(FUndoStack->command(i))->Records.size());
}

TvDBDFloatObject* TvDBDCustomModel::FindKeyed(const TvDBDUndoRecord& entry) const
{
    for (TvDBDFloatObject* obj : FTopObjects) {
        if (vDBDShortClassName(obj) != entry.ClassName)
            continue;
        QString objKey;
        obj->GetKey(objKey);
        if (objKey == entry.Key)
            return obj;
    }
    return nullptr;
}

// A record without a key is tied to one object and finds nothing once ForgetFreed has cleared it.
// A keyed record also finds an object made later with the same class and key.
TvDBDFloatObject* TvDBDCustomModel::EntryObject(const TvDBDUndoRecord& entry) const
{
    return entry.Key.isEmpty() ? entry.Object : FindKeyed(entry);
}

void TvDBDCustomModel::RemoveObject(TvDBDFloatObject* obj)
{
    FAllObjects.Remove(obj);
    // While many objects are freed they are only collected, so the history is searched once and
    // not once per object. Until the outermost EndFreeingMany, records may still point at freed
    // objects, so no undo or redo may run before it.
    if (FFreeingMany > 0) {
        FFreedPending.insert(obj);
        return;
    }
    ForgetFreed({obj});
}

// Records of a freed object stay in the history without it: undo skips them.
void TvDBDCustomModel::ForgetFreed(const std::unordered_set<TvDBDFloatObject*>& freed)
{
    if (freed.empty())
        return;
    for (int i = 0; i < FUndoStack->count(); ++i)
        for (TvDBDUndoRecord& entry :
             const_cast<TvDBDUndoCommand*>(
                 static_cast<const TvDBDUndoCommand*>(FUndoStack->command(i)))
                 ->Records)
            if (entry.Object && freed.count(entry.Object))
                entry.Object = nullptr;
}

void TvDBDCustomModel::EndFreeingMany()
{
    if (FFreeingMany == 0 || --FFreeingMany > 0)
        return;
    const std::unordered_set<TvDBDFloatObject*> freed = std::move(FFreedPending);
    // A set that was moved from has no specified content, so it is emptied explicitly for the next
    // round.
    FFreedPending.clear();
    ForgetFreed(freed);
}

// If the record holds x = 10 and the object stands at 50, the object returns to 10 and the record
// then holds 50 for the opposite direction. The snapshot must be taken before the restore. Objects
// that turn visible are counted apart.
void TvDBDCustomModel::SwapState(TvDBDFloatObject* obj, TvDBDUndoRecord& entry)
{
    TUpdateGuard lock(obj);
    TvDBDUndoRecord snapshot;
    obj->SaveState(snapshot);
    obj->RestoreState(entry);
    if (!snapshot.Visible && obj->Visible())
        ++FReplayShown;
    entry = std::move(snapshot);
}

void TvDBDCustomModel::ReplayStep(std::vector<TvDBDUndoRecord>& records, bool backwards)
{
    // Called inside the stack's undo and redo: what a record throws is kept for the caller,
    // so that it never crosses Qt's frames.
    if (FReplayError)
        return;
    try {
        // Keyed records find their objects in one index of the top objects by class and key,
        // made at the first of them. A key that several objects share, a step that changes a
        // key, an object gone or one the index lacks leave the search to FindKeyed, so each
        // record finds what it found before.
        std::unique_ptr<QHash<QString, TvDBDFloatObject*>> index;
        QSet<QString> shared;
        auto indexKey = [](const QString& className, const QString& key) {
            // The separator keeps class and key apart, so that AB with C and A with BC do not
            // collide.
            return className + QLatin1Char('\n') + key;
        };
        auto find = [&](const TvDBDUndoRecord& entry) -> TvDBDFloatObject* {
            if (entry.Key.isEmpty())
                return entry.Object;
            if (!index) {
                index = std::make_unique<QHash<QString, TvDBDFloatObject*>>();
                shared.clear();
                for (TvDBDFloatObject* obj : FTopObjects) {
                    QString objKey;
                    obj->GetKey(objKey);
                    const QString k = indexKey(vDBDShortClassName(obj), objKey);
                    if (index->contains(k))
                        shared.insert(k);
                    else
                        index->insert(k, obj);
                }
            }
            const QString k = indexKey(entry.ClassName, entry.Key);
            TvDBDFloatObject* obj = shared.contains(k) ? nullptr : index->value(k);
            // An earlier record of the step may have taken an object off the list since the index
            // was made, so the pointer is checked against the list before use.
            return obj && FTopObjects.Contains(obj) ? obj : FindKeyed(entry);
        };
        const int n = int(records.size());
        for (int k = 0; k < n; ++k) {
            // Undo runs newest first. An object that went from A to B to C has the records A and
            // B: undo restores B, then A, and leaves the records as B and C, which redo applies in
            // forward order.
            TvDBDUndoRecord& entry = records[size_t(backwards ? n - 1 - k : k)];
            if (TvDBDFloatObject* obj = find(entry)) {
                QString before, after;
                obj->GetKey(before);
                SwapState(obj, entry);
                obj->GetKey(after);
                // The index is filed under the old key, so it is dropped and made again at the
                // next keyed record.
                if (after != before)
                    index.reset();
                ++FReplayCount;
            }
        }
    } catch (...) {
        FReplayError = std::current_exception();
    }
}

int TvDBDCustomModel::Undo()
{
    return CanUndo() ? ReplayStep(&QUndoStack::undo, false) : 0;
}

// Unlike Undo, this sends OnUndoChanged even when no record found its object. Both return the
// number of objects restored.
int TvDBDCustomModel::Redo()
{
    return CanRedo() ? ReplayStep(&QUndoStack::redo, true) : 0;
}

int TvDBDCustomModel::ReplayStep(void (QUndoStack::*step)(), bool notifyAlways)
{
    const bool replaying = FReplaying;
    FReplaying = true;
    FReplayCount = 0;
    FReplayShown = 0;
    {
        // The guards end with this block, while FReplaying is still set, so changes made as they
        // are released are not recorded either.
        const TChangeGroupGuard group(this);
        const TWholeRepaintGuard repaint(this);
        (FUndoStack.get()->*step)();
    }
    FReplaying = replaying;
    // The exchange empties the field; a leftover error would make the next replay return without
    // doing anything.
    if (FReplayError)
        std::rethrow_exception(std::exchange(FReplayError, nullptr));
    if ((notifyAlways || FReplayCount > 0) && OnUndoChanged)
        OnUndoChanged(this);
    return FReplayCount;
}

// Keeps the first n steps; a negative n counts as 0, and an n beyond the history changes nothing.
void TvDBDCustomModel::ClearUndoFrom(int n)
{
    n = std::max(n, 0);
    if (n >= FUndoStack->count())
        return;
    // A stack drops steps only at a push: the first N steps go to a new one, as they stand.
    auto kept = std::make_unique<QUndoStack>();
    // With n = 3, a position of 4 becomes 3, while a position of 2 stays and leaves one step to
    // redo.
    const int index = std::min(FUndoStack->index(), n);
    // During the rebuild the copies neither merge nor touch objects when push and setIndex call
    // their redo and undo, so n steps stay n steps.
    FRebuildingUndo = true;
    for (int i = 0; i < n; ++i)
        kept->push(static_cast<const TvDBDUndoCommand*>(FUndoStack->command(i))->Clone());
    kept->setIndex(index);
    FRebuildingUndo = false;
    // Frees the old stack with its commands, so pointers to either must not be kept across this
    // call.
    FUndoStack = std::move(kept);
}

} // namespace harlock
