/*
 * Supplies designer tests with float objects that count the calls made on them, a window that
 * stores requests instead of showing anything, and helpers that put ready-made objects on a page.
 * A test sets plain public fields, drives the model, then reads the counters and lists. A box
 * turns its size fields into bounds in CalcObjRect, and its painting, hit test and region all
 * start from GetObjRect. A link registers with both of its ends and has to leave them before it is
 * destroyed. The helpers take OnBeforeChange off an object while they set it up and show it last.
 */
#pragma once
// Small float objects and a recording window for the designer's tests and gallery pages.

#include "designer/core/vDBDConnector.h"

#include <QPainter>

#include <vector>

namespace harlock::testing {

// A filled rectangle of a settable size; counts what the lock protocol calls.
class TTestBox : public TvDBDFloatObject {
public:
    TTestBox(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
        : TvDBDFloatObject(page, parent)
    {
    }

    // Both fields change inside one BeginUpdate/EndUpdate pair, with Changed() called before the
    // pair closes. A test that assigns W or H directly skips Changed() and has to announce the
    // change itself.
    void SetSize(int32_t w, int32_t h)
    {
        BeginUpdate();
        W = w;
        H = h;
        Changed();
        EndUpdate();
    }
    void CalcObjRect() override
    {
        ++CalcCount;
        // The bounds begin at 0,0 and hold no position; AddBox gives the place on the page through
        // MoveTo.
        FObjRectL = TvDBDRect(0, 0, W, H);
    }
    void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) override
    {
        ++DoChangedCount;
        LastFlags = flags;
        // The test decides through the field what the box tells its caller; the default is false.
        parentChanged = ReportParentChanged;
    }
    void Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
               const TvDBDScalingSystem& scaling) override
    {
        ++PaintCount;
        ApplyLook(canvas, lpPen | lpBrush, scaling);
        const TvDBDRect r = scaling.LtoDRect(GetObjRect());
        // QPainter draws a one-pixel outline one pixel beyond the rectangle's width and height.
        // For r 100 wide, the 99 passed here makes the outline cover exactly 100.
        canvas.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
        if (!Text().isEmpty()) {
            ApplyLook(canvas, lpFont, scaling);
            // Negative amounts shrink the rectangle: 4 logical units off the left and right, 2 off
            // the top and bottom, scaled to device units first.
            canvas.drawText(r.Inflate(-scaling.LtoD(4), -scaling.LtoD(2)).ToQRect(),
                            Qt::AlignLeft | Qt::AlignTop, Text());
        }
    }
    bool IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling) override
    {
        return region.intersects(scaling.LtoDRect(GetObjRect()).ToQRect());
    }
    QRegion GetRegion(const TvDBDScalingSystem& scaling) override
    {
        return QRegion(scaling.LtoDRect(GetObjRect()).ToQRect());
    }
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj) override
    {
        // Cleared before the bounds check, so a miss returns hkNone with a null object, not with
        // whatever the caller had there.
        obj = nullptr;
        if (!GetObjRect().Contains(pointL))
            return hkNone;
        obj = this;
        return HitKind;
    }
    void GetKey(QString& s) const override { s = Key; }
    void SaveState(TvDBDUndoRecord& state) override
    {
        TvDBDFloatObject::SaveState(state);
        state.Key = Key;
    }
    void ObjectNotify(TvDBDFloatObject* sender, int32_t code) override
    {
        // Sender and code are kept in order of arrival, so a test can check the sequence as well
        // as the number.
        Notified.push_back({sender, code});
    }
    void DblClick(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers, const QPoint& pointL, const QPoint& point,
                  int32_t hitKind) override
    {
        ++DblClicks;
    }

    int32_t W = 0;
    int32_t H = 0;
    int32_t HitKind = hkBody;
    QString Key;
    bool ReportParentChanged = false;
    int CalcCount = 0;
    int DoChangedCount = 0;
    int DblClicks = 0;
    int PaintCount = 0;
    TvDBDChangeFlags LastFlags = 0;
    std::vector<std::pair<TvDBDFloatObject*, int32_t>> Notified;
};

// A complex object of boxes; counts its bound computations.
class TTestGroup : public TvDBDComplexFloatObject {
public:
    TTestGroup(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
        : TvDBDComplexFloatObject(page, parent)
    {
    }
    void CalcObjRect() override
    {
        ++CalcCount;
        TvDBDComplexFloatObject::CalcObjRect();
    }
    // Leaves parentChanged as the caller set it; the group has no switch for it as TTestBox has.
    void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) override { ++DoChangedCount; }
    int CalcCount = 0;
    int DoChangedCount = 0;
};

// A line between two objects: an out-connector of its source, an in-connector of its destination.
class TTestLink : public TvDBDFloatObject {
public:
    TTestLink(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
        : TvDBDFloatObject(page, parent)
    {
    }
    // The ends hold a pointer to this link, so it has to be taken out of their lists before it
    // goes.
    ~TTestLink() override { Detach(); }
    // Both ends must be non-null. Call Detach before connecting again: the old ends are
    // overwritten here without being told.
    void Connect(TvDBDFloatObject* source, TvDBDFloatObject* destination)
    {
        Source = source;
        Destination = destination;
        source->AddOutConnector(this);
        destination->AddInConnector(this);
    }
    // Either end may be null already, after ConnectedObjectFreed or an earlier Detach, so a
    // repeated call does nothing.
    void Detach()
    {
        if (Source)
            Source->RemoveOutConnector(this);
        if (Destination)
            Destination->RemoveInConnector(this);
        Source = Destination = nullptr;
    }
    void ConnectedObjectChanged(TvDBDFloatObject* end) override { ++EndChanges; }
    void ConnectedObjectFreed(TvDBDFloatObject* end) override
    {
        // Forgets the freed end so that a later Detach does not call it. The two tests are
        // independent, so a link from an object to itself loses both pointers.
        if (end == Source)
            Source = nullptr;
        if (end == Destination)
            Destination = nullptr;
    }
    void Paint(QPainter&, const QRegion&, QImage*, bool, const TvDBDScalingSystem&) override {}
    // Together with the empty Paint and the empty region, this keeps links from adding to what a
    // test sees painted or invalidated.
    bool IntersectsRegion(const QRegion&, const TvDBDScalingSystem&) override { return false; }
    QRegion GetRegion(const TvDBDScalingSystem&) override { return QRegion(); }

    TvDBDFloatObject* Source = nullptr;
    TvDBDFloatObject* Destination = nullptr;
    int EndChanges = 0;
};

// A window that records what the model and the objects ask of it.
class TRecordingWindow : public IvDBDWindow {
public:
    explicit TRecordingWindow(QString name = QStringLiteral("Recorder")) : Name(std::move(name)) {}
    TvDBDCustomModelPage* WindowPage() const override { return Page; }
    const TvDBDScalingSystem* WindowScaling() const override
    {
        // Points into the view port itself, so it is null while no page is set.
        return Port ? &Port->Scaling : nullptr;
    }
    void InvalidateRegion(const QRegion& region) override
    {
        Invalidated += region;
        ++InvalidateCount;
    }
    void InvalidateWindow() override { ++WholeInvalidations; }
    // Keep these pointers for comparison; the object may be gone by the time a test reads the
    // list.
    void ObjectRemoved(TvDBDFloatObject* obj) override { Removed.push_back(obj); }
    void UpdateScrollBars() override { ++ScrollBarUpdates; }
    void SetPage(TvDBDCustomModelPage* page) override
    {
        Page = page;
        // The port belongs to this pairing of page and window, so it is fetched again on each
        // change. A null page clears it, and is recorded in PagesShown too.
        Port = page ? page->GetViewPort(this) : nullptr;
        PagesShown.push_back(page);
    }
    // Unlike SetPage(nullptr), this leaves no entry in PagesShown.
    void DetachModel() override { Page = nullptr, Port = nullptr; }
    QString ComponentName() const override { return Name; }
    int32_t GetDefZoom() const override { return DefZoom; }
    TvDBDRect GetVisibleRectL() const override { return Visible; }
    void RefreshView() override { ++Refreshes; }
    TvDBDFloatObject* GetCapturedObject() const override { return Captured; }
    bool IsReadOnly() const override { return ReadOnly; }
    bool IsIdle() const override { return Idle; }
    void BeginMoveSelection() override { ++MoveStarts; }
    void HideHint() override { ++HintHides; }
    QPoint ClientToScreen(const QPoint& point) const override { return point; }

    // Clears the invalidation records alone; the other counters and lists keep running through a
    // test.
    void Reset()
    {
        Invalidated = QRegion();
        InvalidateCount = WholeInvalidations = 0;
    }

    QString Name;
    TvDBDCustomModelPage* Page = nullptr;
    TvDBDPageViewPort* Port = nullptr;
    int32_t DefZoom = 100;
    TvDBDRect Visible;
    TvDBDFloatObject* Captured = nullptr;
    bool ReadOnly = false;
    bool Idle = true;
    QRegion Invalidated;
    int InvalidateCount = 0;
    int WholeInvalidations = 0;
    int ScrollBarUpdates = 0;
    int Refreshes = 0;
    int MoveStarts = 0;
    int HintHides = 0;
    std::vector<TvDBDFloatObject*> Removed;
    std::vector<TvDBDCustomModelPage*> PagesShown;
};

// A visible box of the given bounds on a page.
inline TTestBox* AddBox(TvDBDCustomModelPage* page, int32_t x, int32_t y, int32_t w, int32_t h,
                        const QString& text = QString(), TvDBDComplexFloatObject* parent = nullptr)
{
    auto* box = TvDBDFloatObject::New<TTestBox>(page, parent);
    // With the handler off, the set-up steps are not reported as changes; it is put back before
    // the box is returned.
    const auto saved = box->OnBeforeChange;
    box->OnBeforeChange = nullptr;
    box->SetSize(w, h);
    box->SetText(text);
    box->MoveTo(QPoint(x, y));
    box->SetVisible(true);
    box->OnBeforeChange = saved;
    return box;
}

// A captioned rectangle of the diagram sample.
inline TvDBDRectObject* AddRect(TvDBDCustomModelPage* page, const TvDBDRect& r, const QString& text,
                                TColor back)
{
    auto* rect = TvDBDFloatObject::New<TvDBDRectObject>(page, nullptr);
    // Stays off after the return, unlike in AddBox.
    rect->OnBeforeChange = nullptr;
    rect->SetFontName("DejaVu Sans");
    rect->SetFontSize(9);
    rect->SetFontColor(clBlack);
    rect->SetPenColor(clBlack);
    rect->SetBrushColor(back);
    // Size and place are given separately: 20,20,140,70 becomes 0,0,120,50 here, a text area of
    // 4,4,116,46, and then a move to 20,20.
    rect->SetRectL(TvDBDRect(0, 0, r.Width(), r.Height()));
    rect->SetTextRectL(TvDBDRect(4, 4, r.Width() - 4, r.Height() - 4));
    rect->TextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    rect->SetText(text);
    rect->MoveTo(r.TopLeft());
    rect->SetVisible(true);
    return rect;
}

inline TvDBDConnector* AddConnector(TvDBDCustomModelPage* page, TvDBDFloatObject* source,
                                    TvDBDFloatObject* dest, Qt::PenStyle style = Qt::SolidLine)
{
    auto* c = TvDBDFloatObject::New<TvDBDConnector>(page, nullptr);
    c->OnBeforeChange = nullptr;
    // Both ends are set while the connector is still hidden, so it is first shown with its ends
    // known.
    c->SetSource(source);
    c->SetDest(dest);
    c->Line()->SetPenColor(0x804000);
    c->Line()->SetPenStyle(style);
    c->SetVisible(true);
    return c;
}

// Three boxes and two connectors: a Z across and a Z down.
inline void AddDiagramSample(TvDBDCustomModelPage* page)
{
    // ORDERS begins 80 to the right of CUSTOMER and 40 lower; PRODUCT begins 90 below it and 20
    // further right. These offsets make both lines bend; boxes exactly in line would not show
    // that.
    TvDBDRectObject* customer =
        AddRect(page, {20, 20, 140, 70}, QStringLiteral("CUSTOMER"), 0xE0F0FF);
    TvDBDRectObject* orders =
        AddRect(page, {220, 60, 340, 120}, QStringLiteral("ORDERS of a customer"), 0xE0FFE0);
    TvDBDRectObject* product =
        AddRect(page, {40, 160, 160, 200}, QStringLiteral("PRODUCT"), 0xFFE8E0);
    AddConnector(page, customer, orders);
    AddConnector(page, customer, product, Qt::DashLine);
}

} // namespace harlock::testing
