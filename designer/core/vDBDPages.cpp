// Pages, view ports and the entity metadata.
#include "designer/core/vDBDClasses.h"

#include "widgets/core/Controls.h"

#include <QPainter>
#include <QScopeGuard>
#include <QUuid>

namespace harlock {

namespace {

// Page bounds: 2 opaque pixels, 6 clear ones.
constexpr int DashPeriod = 8;
constexpr int DashOn = 2;
// Device pixels around an object's bounds that still count when culling before the region test.
constexpr int CullMargin = 4;

// For v of zero or more this is the largest multiple of g not above v: 37 with g 10 gives 30. g
// must not be zero; PaintLayers calls it only after checking that its steps are positive.
int32_t AlignDown(int32_t v, int32_t g)
{
    return v - v % g;
}

} // namespace

QString vDBDDefaultPageName()
{
    return QStringLiteral("New page");
}

// ---------------------------------------------------------------------------
// TvDBDPageViewPort

TvDBDPageViewPort::TvDBDPageViewPort(TvDBDCustomModelPage* page, IvDBDWindow* window)
    : Scaling(window ? window->GetDefZoom() : 100, 0, 0), Page(page), Window(window),
      Name(window ? window->ComponentName() : QString())
{
}

// No window is given here. While Window is null, GetViewPort binds the port to a window whose
// ComponentName equals name, and that window takes over this zoom and origin.
TvDBDPageViewPort::TvDBDPageViewPort(TvDBDCustomModelPage* page, const QString& name, int32_t zoom,
                                     int32_t originX, int32_t originY)
    : Scaling(zoom, originX, originY), Page(page), Name(name)
{
}

void TvDBDPageViewPort::UpdateScrollBars()
{
    // A port outlives its window's interest in it: ReleaseViewPorts and the page's destructor set
    // Window to null.
    if (Window)
        Window->UpdateScrollBars();
}

// ---------------------------------------------------------------------------
// TvDBDCustomModelPage

TvDBDCustomModelPage::TvDBDCustomModelPage(TvDBDCustomModel* model, int index)
    : GUID(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()), FModel(model)
{
    // The options object is made by the class the model names, so a model can bring its own kind
    // of page options.
    FOptions.reset(model->GetOptionsClass()(model, this));
    FPrintOptions = std::make_unique<TPrintOptions>();
    FPrintOptions->Assign(model->PrintOptions());
    UpdateContentRect();
    FName = vDBDDefaultPageName();
    // Registered last, so that the model receives a page whose options, print options and name are
    // already set.
    model->RegisterPage(this, index);
}

TvDBDCustomModelPage::~TvDBDCustomModelPage()
{
    // The objects go first, while the page's lists and its registration in the model are still
    // there for UnregisterObject and RemoveTopObject to work on.
    Clear();
    FModel->UnregisterPage(this);
    // A canvas told to show this page directly lets go of it too.
    for (int i = FModel->WindowCount() - 1; i >= 0; --i)
        if (FModel->Window(i)->WindowPage() == this)
            FModel->Window(i)->SetPage(nullptr);
    for (auto& port : FViewPorts)
        port->Window = nullptr;
}

void TvDBDCustomModelPage::SetName(const QString& value)
{
    if (value == FName)
        return;
    // Stored before the callback, so a handler that reads the name gets the new one. Setting the
    // same name again calls nothing.
    FName = value;
    if (FModel->OnPageNameChanged)
        FModel->OnPageNameChanged(this);
}

void TvDBDCustomModelPage::Clear()
{
    TUpdateGuard lock(this);
    // From the last object: each leaves the lists at their end, so a page of thousands of
    // boxes is freed in linear time; the history forgets them in one pass.
    FModel->BeginFreeingMany();
    // Locals are destroyed in reverse order, so EndFreeingMany runs before the update guard above
    // lets go of the page.
    const auto freed = qScopeGuard([this] { FModel->EndFreeingMany(); });
    // The loop relies on Free taking the object out of FObjects. The count is read again on each
    // pass, because freeing one object may take others out as well.
    while (FObjects.Count() > 0)
        FObjects[FObjects.Count() - 1]->Free();
}

// --- objects

void TvDBDCustomModelPage::RegisterObject(TvDBDFloatObject* obj)
{
    // FAllObjects holds the registered objects, while FObjects holds only those given to
    // AddTopObject. A second registration is ignored, so the model is not told twice.
    if (FAllObjects.Contains(obj))
        return;
    FAllObjects.Add(obj);
    FModel->AddObject(obj);
}

// Drops the pointers to obj from the full list, the selection, the focus and the hot object, since
// they would dangle once it is freed. FObjects and FNamed are not touched here; RemoveTopObject
// and ObjectRenamed look after those.
void TvDBDCustomModelPage::UnregisterObject(TvDBDFloatObject* obj)
{
    FAllObjects.Remove(obj);
    FSelection.Remove(obj);
    if (FFocusedObject == obj)
        FFocusedObject = nullptr;
    if (HotObject == obj)
        HotObject = nullptr;
    // Windows showing this page may hold pointers to the object too, so they are told before the
    // model is.
    for (int i = 0; i < FModel->WindowCount(); ++i)
        if (FModel->Window(i)->WindowPage() == this)
            FModel->Window(i)->ObjectRemoved(obj);
    FModel->RemoveObject(obj);
}

const std::vector<TvDBDFloatObject*>* TvDBDCustomModelPage::ObjectsNamed(const QString& name) const
{
    // The result points into FNamed, so use it before the next ObjectRenamed call, which may move
    // or erase the list. A name that nobody bears gives null rather than an empty list, because
    // ObjectRenamed erases a list when its last object leaves.
    const auto it = FNamed.constFind(name);
    return it == FNamed.cend() ? nullptr : &*it;
}

// Keeps the name index in step. An empty name is not indexed: going from empty to "A" only adds,
// going from "A" to empty only removes, which is also the way to take an object out of the index.
void TvDBDCustomModelPage::ObjectRenamed(TvDBDFloatObject* obj, const QString& oldName,
                                         const QString& newName)
{
    if (oldName == newName)
        return;
    if (!oldName.isEmpty())
        if (auto it = FNamed.find(oldName); it != FNamed.end()) {
            std::erase(*it, obj);
            if (it->empty())
                FNamed.erase(it);
        }
    if (!newName.isEmpty())
        FNamed[newName].push_back(obj);
}

void TvDBDCustomModelPage::AddTopObject(TvDBDFloatObject* obj)
{
    if (FObjects.Contains(obj))
        return;
    FObjects.Add(obj);
    FModel->AddTopObject(obj);
}

void TvDBDCustomModelPage::RemoveTopObject(TvDBDFloatObject* obj)
{
    // The model hears of the removal only if the object really was in the list.
    if (FObjects.Remove(obj))
        FModel->RemoveTopObject(obj);
}

void TvDBDCustomModelPage::AddToSelection(TvDBDFloatObject* obj)
{
    // Changes the list alone; the object's own selected flag is left as it is. Select sets both.
    if (!FSelection.Contains(obj))
        FSelection.Add(obj);
}

void TvDBDCustomModelPage::RemoveFromSelection(TvDBDFloatObject* obj)
{
    FSelection.Remove(obj);
}

int TvDBDCustomModelPage::Select(TvDBDFloatObject* obj)
{
    const int index = FSelection.IndexOf(obj);
    if (index >= 0)
        return index;
    // Listed before SetSelected runs, so that an AddToSelection call made from there finds the
    // object present and adds no duplicate.
    FSelection.Add(obj);
    obj->SetSelected(true);
    // Looked up again, since SetSelected may have changed the list; the result is -1 if the object
    // is no longer in it.
    return FSelection.IndexOf(obj);
}

void TvDBDCustomModelPage::SelectAll()
{
    // The host hears of the new selection once, and the windows repaint once.
    const TvDBDCustomModel::TChangeGroupGuard group(FModel);
    const TvDBDCustomModel::TWholeRepaintGuard repaint(FModel);
    // The scan goes on after the object selected last: what its selection changed before it
    // is looked at again only when the list changed meanwhile.
    for (int from = 0;;) {
        // First phase: complex objects are selected one at a time, and the list is searched again
        // after each, because SetSelected may add, remove or reorder objects. No iterator is kept
        // across that call.
        TvDBDFloatObject* next = nullptr;
        const int count = FObjects.Count();
        for (int i = from; i < count; ++i)
            if (TvDBDFloatObject* obj = FObjects[i];
                !obj->Selected() && qobject_cast<TvDBDComplexFloatObject*>(obj)) {
                next = obj;
                // The next scan starts at this same index; the object there is selected by then
                // and is skipped.
                from = i;
                break;
            }
        if (!next && from > 0) {
            from = 0; // once more from the start: nothing left behind
            continue;
        }
        if (!next)
            break;
        next->SetSelected(true);
        if (!next->Selected())
            break; // an object that refuses selection would loop
        // A different count, or another object at this index, means the list changed, so the
        // remembered position is worthless and the scan restarts at 0.
        if (FObjects.Count() != count || from >= FObjects.Count() || FObjects[from] != next)
            from = 0;
    }
    // Second phase: the remaining objects, those of other classes included, and also complex ones
    // not reached when the loop above stopped early. It walks a copy, as SetSelected may alter
    // FObjects.
    const std::vector<TvDBDFloatObject*> objects = FObjects.Items();
    for (TvDBDFloatObject* obj : objects)
        obj->SetSelected(true);
}

void TvDBDCustomModelPage::ClearSelection()
{
    const TvDBDCustomModel::TChangeGroupGuard group(FModel);
    const TvDBDCustomModel::TWholeRepaintGuard repaint(FModel);
    // The search restarts from the front after each object, because SetSelected(false) may change
    // FSelection and would invalidate a running iteration.
    for (;;) {
        TvDBDFloatObject* next = nullptr;
        for (TvDBDFloatObject* obj : FSelection)
            if (qobject_cast<TvDBDComplexFloatObject*>(obj)) {
                next = obj;
                break;
            }
        if (!next)
            break;
        next->SetSelected(false);
        if (FSelection.Contains(next))
            FSelection.Remove(next); // not left behind by a class that keeps its flag
    }
    // What is left are objects of other classes. Removing the object explicitly makes the list
    // shrink on each pass, even if SetSelected did not take it out, so the loop ends.
    while (FSelection.Count() > 0) {
        TvDBDFloatObject* obj = FSelection[FSelection.Count() - 1];
        obj->SetSelected(false);
        FSelection.Remove(obj);
    }
}

void TvDBDCustomModelPage::SelectInRect(const TvDBDRect& rectL)
{
    const TvDBDCustomModel::TChangeGroupGuard group(FModel);
    const TvDBDCustomModel::TWholeRepaintGuard repaint(FModel);
    // A copy, because SetSelected may change FObjects during the loop. Objects selected earlier
    // stay selected: the rectangle only adds.
    const std::vector<TvDBDFloatObject*> objects = FObjects.Items();
    for (TvDBDFloatObject* obj : objects) {
        if (obj->Selected() || !obj->Visible())
            continue;
        const TvDBDRect r = obj->GetObjRect();
        // Both corners must be inside, so touching is not enough. With a rectangle from 0,0 to
        // 100,100, an object from 50,50 to 120,80 is left out because its right edge is at 120.
        if (rectL.Contains(r.TopLeft()) && rectL.Contains(r.BottomRight()))
            obj->SetSelected(true);
    }
}

void TvDBDCustomModelPage::GetSelectedMovables(std::vector<TvDBDFloatObject*>& list) const
{
    list.clear();
    // Keeps the result free of duplicates: two selected children of one movable parent put that
    // parent in the list once.
    std::unordered_set<const TvDBDFloatObject*> listed;
    for (TvDBDFloatObject* obj : FSelection) {
        TvDBDFloatObject* movable = obj;
        // A selected object that cannot move by itself stands for its nearest movable ancestor. If
        // there is none, movable ends as null and the object is skipped.
        while (movable && !movable->Movable)
            movable = movable->Parent();
        if (movable && movable->Visible() && listed.insert(movable).second)
            list.push_back(movable);
    }
    std::vector<TvDBDFloatObject*> outs, ins;
    for (TvDBDFloatObject* obj : list) {
        obj->GetOutConnectors(outs);
        obj->GetInConnectors(ins);
    }
    // A connector both of whose ends move, moves with them.
    const std::unordered_set<const TvDBDFloatObject*> incoming(ins.begin(), ins.end());
    // Example: with A and B in the list, a connector from A to B is among the outgoing ones of A
    // and the incoming ones of B, so it is added. One from A to an unlisted D is missing from
    // incoming and stays out.
    for (TvDBDFloatObject* c : outs)
        if (incoming.count(c) && listed.insert(c).second)
            list.push_back(c);
}

void TvDBDCustomModelPage::MoveObject(TvDBDFloatObject* obj, int index)
{
    const int from = FObjects.IndexOf(obj);
    // Unknown objects and positions outside 0 to Count - 1 are ignored, as is a move to the same
    // place, which would only cost a repaint.
    if (from < 0 || index < 0 || index >= FObjects.Count() || from == index)
        return;
    // The order is the stacking order within a layer: index 0 is painted last and hit first.
    FObjects.Move(from, index);
    InvalidateWindows();
}

void TvDBDCustomModelPage::SetFocusedObject(TvDBDFloatObject* obj)
{
    if (obj == FFocusedObject)
        return;
    FFocusedObject = obj;
    if (!obj || !FOptions->GetBringFocusedToFront())
        return;
    // FObjects holds top objects, so for a nested object it is the outermost ancestor that is
    // brought forward.
    TvDBDFloatObject* top = obj;
    while (top->Parent())
        top = top->Parent();
    const int index = FObjects.IndexOf(top);
    // This excludes both -1, when the ancestor is not in the list, and 0, when it is already in
    // front.
    if (index > 0)
        FObjects.Move(index, 0);
}

int32_t TvDBDCustomModelPage::HitTest(IvDBDWindow* window, const QPoint& pointL,
                                      TvDBDFloatObject*& obj)
{
    // Cleared first, so a miss returns hkNone together with a null obj.
    obj = nullptr;
    // The reverse of the order in PaintLayers: front layer first, then index 0 upwards. The object
    // seen on top is therefore the one that is hit; keep the two loops in step.
    for (int32_t layer : {int32_t(lyFront), int32_t(lyNormal), int32_t(lyBack)})
        for (TvDBDFloatObject* o : FObjects) {
            if (!o->Visible() || o->Layer != layer)
                continue;
            TvDBDFloatObject* hit = nullptr;
            const int32_t kind = o->HitTest(window, pointL, hit);
            if (kind != hkNone) {
                // hit is what the object itself reported, which can be something inside it rather
                // than o.
                obj = hit;
                return kind;
            }
        }
    return hkNone;
}

TvDBDFloatObject* TvDBDCustomModelPage::FindByPrefix(const QString& text, bool caseSensitive) const
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Only top objects are searched, and the first match in list order wins, so of several in one
    // layer it is the one nearest the front.
    for (TvDBDFloatObject* obj : FObjects)
        if (obj->Text().startsWith(text, cs))
            return obj;
    return nullptr;
}

// --- locking

void TvDBDCustomModelPage::EndUpdate()
{
    // An unmatched call is ignored, so the counter cannot drop below zero and upset a later lock.
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    // Only the outermost end does the work: with two nested locks the first call goes from 2 to 1
    // and does nothing more. While the model is being destroyed, windows and change notices are
    // left alone.
    if (FUpdateCount == 0 && !FModel->IsDestroying()) {
        UpdateContentRect();
        InvalidateWindows();
        FModel->FlushChange();
    }
}

bool TvDBDCustomModelPage::IsUpdating() const
{
    return FUpdateCount > 0 || FModel->IsUpdating();
}

void TvDBDCustomModelPage::UpdateContentRect()
{
    // Every change of every object ends here: the union over the page is taken once, when read.
    FContentDirty = true;
}

TvDBDRect TvDBDCustomModelPage::ContentRectL() const
{
    // During an update the previous rectangle is returned and the dirty flag stays set, so the
    // first read after the update takes the union anew.
    if (FContentDirty && !IsUpdating()) {
        TvDBDRect r;
        for (TvDBDFloatObject* obj : FObjects)
            r = r.United(obj->GetObjRect());
        FContentRectL = r;
        FContentDirty = false;
    }
    return FContentRectL;
}

void TvDBDCustomModelPage::InvalidateWindows()
{
    if (FModel->CurrentPage() != this)
        return;
    for (int i = 0; i < FModel->WindowCount(); ++i)
        if (FModel->Window(i)->WindowPage() == this)
            FModel->Window(i)->InvalidateWindow();
}

void TvDBDCustomModelPage::OptionsChanged()
{
    // A copy, so that an object reacting to the options may change FObjects without breaking the
    // loop.
    const std::vector<TvDBDFloatObject*> objects = FObjects.Items();
    for (TvDBDFloatObject* obj : objects) {
        TUpdateGuard lock(obj);
        obj->OptionsChanged();
    }
    InvalidateWindows();
}

// --- painting

int TvDBDCustomModelPage::Paint(QPainter& canvas, const TvDBDScalingSystem& scaling, bool buffered,
                                const std::vector<TvDBDFloatObject*>* list)
{
    // Without a clip the whole device counts as the region to repaint. An empty clip returns 0
    // before anything is drawn.
    QRegion region = canvas.hasClipping()
                         ? canvas.clipRegion()
                         : QRegion(0, 0, canvas.device()->width(), canvas.device()->height());
    if (region.isEmpty())
        return 0;
    int drawn = 0;
    PaintLayers(canvas, region, scaling, buffered, list ? *list : FObjects.Items(), drawn);
    return drawn;
}

void TvDBDCustomModelPage::PaintLayers(QPainter& canvas, const QRegion& region,
                                       const TvDBDScalingSystem& scaling, bool buffered,
                                       const std::vector<TvDBDFloatObject*>& list, int& drawn)
{
    // region is in device pixels and decides what gets painted; the canvas may be clipped more
    // tightly, as DrawToBitmapBands does. With buffered false, grid and page bounds are left out,
    // which is how the picture methods call it. drawn is added to, not reset.
    const QRect box = region.boundingRect();
    const TvDBDRect boxL = scaling.DtoLRect(TvDBDRect::FromQRect(box));
    const TvDBDRect pageL = FOptions->ModelRect();
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.setRenderHint(QPainter::Antialiasing, false);

    // Background.
    const QColor back = ColorToQColor(FOptions->ObjectAttr(vdbdWorkspace)->GetBackgroundColor());
    // Filled rectangle by rectangle, since the bounding box of a region in several pieces would
    // cover pixels that are not being repainted.
    for (const QRect& r : region)
        canvas.fillRect(r, back);

    // Grid dots, pixel by pixel; a grid size of 0 draws none.
    const int32_t gx = FOptions->GetGridXSize(), gy = FOptions->GetGridYSize();
    // Dots whose spacing shrinks to 4 pixels or fewer are not drawn; they would merge into a grey
    // surface and grow very numerous.
    if (buffered && FOptions->GetDrawGrid() && gx > 0 && gy > 0 && scaling.LtoD(gx) > 4 &&
        scaling.LtoD(gy) > 4) {
        std::vector<QPoint> dots;
        // Starting on a multiple of the grid size, not at the edge of the box, keeps the dots in
        // the same places whichever part is repainted.
        for (int32_t y = AlignDown(boxL.Top, gy); y <= boxL.Bottom && y <= pageL.Bottom; y += gy)
            for (int32_t x = AlignDown(boxL.Left, gx); x <= boxL.Right && x <= pageL.Right;
                 x += gx) {
                const QPoint p = scaling.LtoDPoint(QPoint(x, y));
                if (region.contains(p))
                    dots.push_back(p);
            }
        // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the painter's
        // transformation.
        canvas.setPen(QPen(Qt::black, 0));
        canvas.drawPoints(dots.data(), int(dots.size()));
    }

    // Page bounds: dashed lines every printed page, phased on the page so that partial repaints
    // match.
    const int32_t stepX = FOptions->PrintStepX, stepY = FOptions->PrintStepY;
    // Both steps must be at least 100 logical units; a smaller one switches off the bounds in both
    // directions.
    if (buffered && FOptions->GetDrawPageBounds() && stepX >= 100 && stepY >= 100) {
        std::vector<QPoint> dashes;
        // x1 and y1 are one past the last pixel, for half-open loops; QRect::right() would give
        // the last pixel itself.
        const int x0 = box.left(), x1 = box.left() + box.width();
        const int y0 = box.top(), y1 = box.top() + box.height();
        for (int32_t yL = AlignDown(boxL.Top, stepY); yL <= boxL.Bottom && yL <= pageL.Bottom;
             yL += stepY) {
            const int y = scaling.LtoD(yL) - scaling.OriginY;
            // The first line can lie before the box, because its position was rounded to a
            // multiple of the step.
            if (y < y0 || y >= y1)
                continue;
            // Adding OriginX ties the dashes to the page instead of the window. With OriginX 3, x
            // 5 gives 8 % 8 = 0 and is drawn, x 7 gives 2 and is not. The second remainder handles
            // negative sums: -20 % 8 is -4, plus 8 gives 4.
            for (int x = x0; x < x1; ++x)
                if (((x + scaling.OriginX) % DashPeriod + DashPeriod) % DashPeriod < DashOn)
                    dashes.emplace_back(x, y);
        }
        for (int32_t xL = AlignDown(boxL.Left, stepX); xL <= boxL.Right && xL <= pageL.Right;
             xL += stepX) {
            const int x = scaling.LtoD(xL) - scaling.OriginX;
            if (x < x0 || x >= x1)
                continue;
            for (int y = y0; y < y1; ++y)
                if (((y + scaling.OriginY) % DashPeriod + DashPeriod) % DashPeriod < DashOn)
                    dashes.emplace_back(x, y);
        }
        canvas.setPen(QPen(Qt::black, 0));
        canvas.drawPoints(dashes.data(), int(dashes.size()));
    }

    // Objects by layers; index 0 last, so it ends on top. Bounds are compared before the region.
    const TvDBDRect boxD = TvDBDRect::FromQRect(box);
    for (int32_t layer : {int32_t(lyBack), int32_t(lyNormal), int32_t(lyFront)})
        for (int i = int(list.size()) - 1; i >= 0; --i) {
            TvDBDFloatObject* obj = list[size_t(i)];
            if (obj->Layer != layer || !obj->Visible())
                continue;
            // A cheap rectangle test that spares distant objects the finer IntersectsRegion call.
            if (!scaling.LtoDRect(obj->GetObjRect())
                     .Inflate(CullMargin, CullMargin)
                     .Intersects(boxD))
                continue;
            if (!obj->IntersectsRegion(region, scaling))
                continue;
            // Saved and restored around each object, so that a pen, brush or clip set by one does
            // not reach the next.
            canvas.save();
            obj->Paint(canvas, region, nullptr, buffered, scaling);
            canvas.restore();
            ++drawn;
        }
}

// A picture of the part at the zoom: 20 pixels of margin before it; w and h take its size.
static TvDBDScalingSystem PictureScaling(const TvDBDRect& r, int32_t zoom, int& w, int& h)
{
    TvDBDScalingSystem scaling(zoom, 0, 0);
    // Subtracting this origin puts the left edge of r at pixel 20: LtoD(Left) - (LtoD(Left) - 20).
    scaling.OriginX = scaling.LtoD(r.Left) - 20;
    scaling.OriginY = scaling.LtoD(r.Top) - 20;
    // w and h measure the part alone, without the margin; the callers add what they need.
    w = scaling.LtoD(r.Width());
    h = scaling.LtoD(r.Height());
    return scaling;
}

int TvDBDCustomModelPage::DrawToMetafile(QPicture& metafile, int32_t zoom,
                                         const std::vector<TvDBDFloatObject*>* list,
                                         const TvDBDRect& rectL)
{
    QSize size;
    int drawn = 0;
    {
        // The block ends the painter before the bounding rectangle is set on the picture it was
        // recording into.
        QPainter canvas(&metafile);
        drawn = DrawToMetafile(canvas, zoom, list, rectL, &size);
    }
    metafile.setBoundingRect(QRect(QPoint(0, 0), size));
    return drawn;
}

int TvDBDCustomModelPage::DrawToMetafile(QPainter& canvas, int32_t zoom,
                                         const std::vector<TvDBDFloatObject*>* list,
                                         const TvDBDRect& rectL, QSize* size)
{
    int w = 0, h = 0;
    // An empty rectL stands for the whole content of the page.
    const TvDBDScalingSystem scaling = PictureScaling(rectL.IsEmpty() ? ContentRectL() : rectL, zoom, w, h);
    if (size)
        *size = QSize(w + 1, h + 1);
    int drawn = 0;
    const QRegion region(0, 0, w + 1, h + 1);
    canvas.setClipRegion(region);
    PaintLayers(canvas, region, scaling, false, list ? *list : FObjects.Items(), drawn);
    return drawn;
}

// The size DrawToMetafile draws at the zoom.
QSize TvDBDCustomModelPage::MetafileSize(int32_t zoom, const TvDBDRect& rectL) const
{
    // Repeats the sums of PictureScaling and the added pixel of DrawToMetafile, so change them
    // together: a part 300 pixels wide reports 301.
    const TvDBDRect r = rectL.IsEmpty() ? ContentRectL() : rectL;
    const TvDBDScalingSystem scaling(zoom, 0, 0);
    return QSize(scaling.LtoD(r.Width()) + 1, scaling.LtoD(r.Height()) + 1);
}

int TvDBDCustomModelPage::DrawToBitmap(QImage& bitmap, int32_t zoom,
                                       const std::vector<TvDBDFloatObject*>* list,
                                       const TvDBDRect& rectL)
{
    int w = 0, h = 0;
    const TvDBDScalingSystem scaling = PictureScaling(rectL.IsEmpty() ? ContentRectL() : rectL, zoom, w, h);
    // 20 pixels of margin before the part and 22 after it: a part 100 pixels wide gives an image
    // of 142. A new QImage is uninitialised, so the region below must span the whole image for the
    // background to fill it.
    bitmap = QImage(w + 42, h + 42, QImage::Format_RGB32);
    int drawn = 0;
    QPainter canvas(&bitmap);
    const QRegion region(0, 0, bitmap.width(), bitmap.height());
    canvas.setClipRegion(region);
    PaintLayers(canvas, region, scaling, false, list ? *list : FObjects.Items(), drawn);
    return drawn;
}

void TvDBDCustomModelPage::DrawToBitmapBands(QImage& bitmap, int32_t zoom, const TvDBDRect& rectL,
                                             int bandHeight,
                                             const std::function<void(int rows)>& bandDone)
{
    int w = 0, h = 0;
    const TvDBDScalingSystem scaling = PictureScaling(rectL.IsEmpty() ? ContentRectL() : rectL, zoom, w, h);
    bitmap = QImage(w + 42, h + 42, QImage::Format_RGB32);
    // QImage is null when its memory cannot be had or its size is invalid; bandDone is then not
    // called.
    if (bitmap.isNull())
        return;
    // A height of zero or less would keep the loop below from advancing.
    bandHeight = std::max(1, bandHeight);
    const std::vector<TvDBDFloatObject*> objects = FObjects.Items();
    QPainter canvas(&bitmap);
    // Each band is clipped to its own rows and paints, in the one pass's order, every object
    // near it (some draw a little past their bounds): the bands together are the whole picture.
    constexpr int kPickMargin = 32;
    for (int top = 0; top < bitmap.height(); top += bandHeight) {
        // The last band may be shorter: 250 rows in bands of 100 give 100, 100 and 50, and
        // bandDone receives 100, 200 and 250.
        const int rows = std::min(bandHeight, bitmap.height() - top);
        const QRect band(0, top, bitmap.width(), rows);
        canvas.save();
        canvas.setClipRect(band);
        int drawn = 0;
        // The region reaches 32 rows beyond the band on both sides so that neighbouring objects
        // are picked up, while the clip set above confines the pixels to the band.
        PaintLayers(canvas, QRegion(band.adjusted(0, -kPickMargin, 0, kPickMargin)), scaling, false,
                    objects, drawn);
        canvas.restore();
        if (bandDone)
            bandDone(top + rows);
    }
}

// --- snapping

int32_t TvDBDCustomModelPage::SnapX(int32_t x) const
{
    // A grid size of zero or less leaves the value alone and also protects the remainder below
    // from dividing by zero.
    const int32_t g = FOptions->GetGridXSize();
    if (!FOptions->GetSnapToGrid() || g <= 0)
        return x;
    const int32_t r = x % g;
    if (r == 0)
        return x;
    // Goes to the nearest grid line, with a tie going to the lower one: on a grid of 10, 14 and 15
    // become 10 and 16 becomes 20.
    return x - r + (g / 2 < r ? g : 0);
}

int32_t TvDBDCustomModelPage::SnapY(int32_t y) const
{
    // The vertical grid has its own size, so one axis can snap while the other does not.
    const int32_t g = FOptions->GetGridYSize();
    if (!FOptions->GetSnapToGrid() || g <= 0)
        return y;
    const int32_t r = y % g;
    if (r == 0)
        return y;
    return y - r + (g / 2 < r ? g : 0);
}

void TvDBDCustomModelPage::SnapPoint(const QPoint& p, QPoint& q) const
{
    // The new point is complete before it is assigned, so p and q may be the same variable; this
    // holds for the two variants below as well.
    q = QPoint(SnapX(p.x()), SnapY(p.y()));
}

void TvDBDCustomModelPage::SnapPointX(const QPoint& p, QPoint& q) const
{
    q = QPoint(SnapX(p.x()), p.y());
}

void TvDBDCustomModelPage::SnapPointY(const QPoint& p, QPoint& q) const
{
    q = QPoint(p.x(), SnapY(p.y()));
}

// --- view ports

TvDBDPageViewPort* TvDBDCustomModelPage::GetViewPort(IvDBDWindow* window)
{
    // The window's own port comes first; looking by name first could give it a second one. window
    // must not be null, since unbound ports carry a null Window and its name is read below.
    for (auto& port : FViewPorts)
        if (port->Window == window)
            return port.get();
    const QString name = window->ComponentName();
    for (auto& port : FViewPorts)
        if (!port->Window && port->Name == name) {
            // Only the window is set, so the zoom and origin kept in the port carry over.
            port->Window = window;
            return port.get();
        }
    // The ports are held by unique_ptr, so the pointers returned stay valid when the vector grows.
    FViewPorts.push_back(std::make_unique<TvDBDPageViewPort>(this, window));
    return FViewPorts.back().get();
}

TvDBDPageViewPort* TvDBDCustomModelPage::AddViewPort(const QString& name, int32_t zoom,
                                                     int32_t originX, int32_t originY)
{
    // Names are not checked for duplicates; GetViewPort takes the first unbound port of that name.
    FViewPorts.push_back(std::make_unique<TvDBDPageViewPort>(this, name, zoom, originX, originY));
    return FViewPorts.back().get();
}

void TvDBDCustomModelPage::ReleaseViewPorts(IvDBDWindow* window)
{
    if (LastWindow == window)
        LastWindow = nullptr;
    // The port is kept, only unbound, so a later window of the same name gets its zoom and origin
    // back.
    for (auto& port : FViewPorts)
        if (port->Window == window)
            port->Window = nullptr;
}

// ---------------------------------------------------------------------------
// TvDBDEntityMetadata

void TvDBDEntityMetadata::Clear()
{
    // The entries are owned here, so pointers obtained from the Find methods dangle after this.
    Columns.clear();
    PrimaryKey.reset();
    UniqueKeys.clear();
    ForeignKeys.clear();
    Indices.clear();
}

TvDBDColumnEntry* TvDBDEntityMetadata::FindColumn(const QString& name, TvDBDParamType kind) const
{
    // Name and kind must both agree, so a column of the same name but another kind is passed over.
    // The comparison is case-sensitive.
    for (const auto& c : Columns)
        if (c->Name == name && c->Kind == kind)
            return c.get();
    return nullptr;
}

TvDBDKeyEntry* TvDBDEntityMetadata::FindForeignKey(const QString& name) const
{
    for (const auto& k : ForeignKeys)
        if (k->Name == name)
            return k.get();
    return nullptr;
}

TvDBDKeyEntry* TvDBDEntityMetadata::FindKeyByColumns(const QStringList& names) const
{
    auto matches = [&](const TvDBDKeyEntry& key) {
        // With equal counts, finding a separate partner for each name is enough; no check in the
        // other direction is needed.
        if (key.Columns.size() != names.size())
            return false;
        // The order of columns does not matter, but repeats do: the names A, A do not match a key
        // on A, B, because the first A uses up the only slot that fits.
        std::vector<bool> used(size_t(key.Columns.size()), false);
        for (const QString& name : names) {
            bool found = false;
            for (qsizetype i = 0; i < key.Columns.size(); ++i)
                if (!used[size_t(i)] && key.Columns[i] == name) {
                    used[size_t(i)] = found = true;
                    break;
                }
            if (!found)
                return false;
        }
        return true;
    };
    // The primary key is preferred when a unique key has the same columns.
    if (PrimaryKey && matches(*PrimaryKey))
        return PrimaryKey.get();
    for (const auto& k : UniqueKeys)
        if (matches(*k))
            return k.get();
    return nullptr;
}

bool TvDBDEntityMetadata::IsInPrimaryKey(const QString& column) const
{
    return PrimaryKey && PrimaryKey->Columns.contains(column);
}

bool TvDBDEntityMetadata::IsInUniqueKey(const QString& column) const
{
    for (const auto& k : UniqueKeys)
        if (k->Columns.contains(column))
            return true;
    return false;
}

bool TvDBDEntityMetadata::IsInForeignKey(const QString& column) const
{
    for (const auto& k : ForeignKeys)
        if (k->Columns.contains(column))
            return true;
    return false;
}

// Builds the marks shown for a column, foreign keys first, then unique keys, then indices. The
// primary key adds none here; IsInPrimaryKey answers for it.
QString TvDBDEntityMetadata::KeyMarks(const QString& column) const
{
    QString marks;
    auto add = [&](const std::vector<std::unique_ptr<TvDBDKeyEntry>>& keys, const QString& label) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const QStringList& cols = keys[k]->Columns;
            for (qsizetype c = 0; c < cols.size(); ++c) {
                if (cols[c] != column)
                    continue;
                marks += QLatin1Char('(') + label;
                // Numbers appear only where they tell something apart. The second column of the
                // second of two foreign keys gives (FK2.2); the column of a sole one-column key
                // gives plain (FK). The key number is its place in the list, so reordering the
                // keys changes the marks.
                if (keys.size() > 1)
                    marks += QString::number(k + 1);
                if (cols.size() > 1)
                    marks += QLatin1Char('.') + QString::number(c + 1);
                marks += QLatin1Char(')');
            }
        }
    };
    add(ForeignKeys, QStringLiteral("FK"));
    add(UniqueKeys, QStringLiteral("AK"));
    add(Indices, QStringLiteral("IE"));
    return marks;
}

QString TvDBDEntityMetadata::OptionalMark(const TvDBDColumnEntry& column) const
{
    // Three conditions must hold together: marking is switched on, the column is of kind ptIn, and
    // it accepts nulls. Otherwise the result is an empty string, which can be appended as it is.
    return MarkOptional && column.Kind == ptIn && !column.NotNull ? QStringLiteral("(O)")
                                                                  : QString();
}

} // namespace harlock
