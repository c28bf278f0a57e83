/*
 * Carries out the life, look, geometry and input of the objects on a model page, single ones and
 * ones made of children. A change runs between BeginUpdate, which repaints the old place, and the
 * outermost EndUpdate, which works out the new bounds, tells listeners, connectors and parent, and
 * repaints the new place. Positions are kept relative to the parent and summed up the parent chain
 * when an absolute one is needed. Colour, font and visibility setters call OnBeforeChange first,
 * so that the model can record the state for undo. Painting takes fonts and pens from a small
 * cache by zoom, which the setters must empty or refresh.
 */
#include "designer/core/vDBDClasses.h"

#include "widgets/bars/BarManager.h"
#include "widgets/core/Controls.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace harlock {

namespace {

QString NewGUIDText()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Takes out the first match only. A connector with both ends on one object is listed twice in
// FConnectors, and each removal then drops one of the two entries. An object not in the list is no
// error.
void RemoveFrom(std::vector<TvDBDFloatObject*>& list, TvDBDFloatObject* obj)
{
    auto it = std::find(list.begin(), list.end(), obj);
    if (it != list.end())
        list.erase(it);
}

// Cuts the namespace off: for "harlock::TvDBDFloatObject" the last "::" is at 7, so the text from
// 9 on is returned. A name without "::" comes back whole.
QString ShortClassName(const QObject* obj)
{
    QString name = QString::fromLatin1(obj->metaObject()->className());
    const int at = name.lastIndexOf(QLatin1String("::"));
    return at >= 0 ? name.mid(at + 2) : name;
}

} // namespace

QFont vDBDFontToQFont(const TFont& font, int32_t pointSize)
{
    return vDBDFontToQFont(font.Name, font.Style, pointSize);
}

// Size 9 gives 9 * 96 / 72 = 12 pixels. The lower bound of 1 matters at small zooms, because Qt
// refuses a pixel size of zero or less.
QFont vDBDFontToQFont(const QByteArray& name, TFont::TFontStyles style, int32_t pointSize)
{
    // Points at 96 dpi, as pixels: independent of the device's resolution.
    const int pixels = std::max(1, vDBDRound(double(pointSize) * 96.0 / 72.0));
    const int styleBits =
        style.toInt() & (TFont::fsBold | TFont::fsItalic | TFont::fsUnderline | TFont::fsStrikeOut);
    // Every object of a page asks for the same few fonts at each zoom: one shared QFont a look
    // resolves its font engine once instead of once an object.
    struct TKey {
        QByteArray Name;
        int Pixels;
        int Style;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        size_t operator()(const TKey& k) const noexcept
        {
            return qHash(k.Name) ^ (size_t(k.Pixels) << 8) ^ size_t(k.Style);
        }
    };
    // One cache a thread, so no lock is needed. It is emptied whole at 256 fonts rather than
    // trimmed, which keeps it bounded while many zooms are passed through; fonts already handed
    // out stay valid, as QFont shares its data by count.
    thread_local std::unordered_map<TKey, QFont, THash> fonts;
    TKey key{name, pixels, styleBits};
    if (auto found = fonts.find(key); found != fonts.end())
        return found->second;
    QFont f(QString::fromUtf8(name));
    f.setPixelSize(pixels);
    f.setBold(style.testFlag(TFont::fsBold));
    f.setItalic(style.testFlag(TFont::fsItalic));
    f.setUnderline(style.testFlag(TFont::fsUnderline));
    f.setStrikeOut(style.testFlag(TFont::fsStrikeOut));
    if (fonts.size() >= 256)
        fonts.clear();
    fonts.emplace(std::move(key), f);
    return f;
}

// Gives text measuring a fixed resolution of 96 dots an inch: 96 / 0.0254 is about 3779.5, set as
// 3780 dots a metre. Sizes measured on it do not depend on the screen the view is on. The image is
// made at the first call and lives to the end of the program.
QPaintDevice* vDBDMeasureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = vDBDRound(96.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// ---------------------------------------------------------------------------
// TvDBDLookCash

TvDBDLookCash::TvDBDLookCash(TvDBDFloatObject* owner) : FOwner(owner)
{
    RefreshBrush();
}

void TvDBDLookCash::Clear()
{
    FItems.clear();
}

// Copies the owner's brush afresh, so a style blanked for clNone comes back once the owner has a
// colour again. The cached items hold no brush, which is why brush setters call this and not
// Clear.
void TvDBDLookCash::RefreshBrush()
{
    FBrush = FOwner->Brush();
    if (FOwner->GetBrushColor() == clNone)
        FBrush.setStyle(Qt::NoBrush);
}

// Sets the painter up with the parts asked for. Items are found by zoom alone, the origin playing
// no part, and the one found moves to the front, so the order of FItems is the order of last use.
// Font and pen style and width are copied when an item is made: a setter that changes them must
// call Clear, or the old look goes on being drawn.
void TvDBDLookCash::Apply(QPainter& canvas, uint32_t parts, const TvDBDScalingSystem& scaling)
{
    auto found = std::find_if(FItems.begin(), FItems.end(),
                              [&](const auto& item) { return item->Scaling.Zoom == scaling.Zoom; });
    if (found != FItems.end()) {
        std::rotate(FItems.begin(), found, found + 1);
    } else {
        // A full cache reuses its least recently used item.
        if (int(FItems.size()) >= MaxItems) {
            FItems.resize(size_t(MaxItems));
            std::rotate(FItems.begin(), FItems.end() - 1, FItems.end());
            *FItems.front() = TvDBDLookCashItem();
        } else {
            FItems.insert(FItems.begin(), std::make_unique<TvDBDLookCashItem>());
        }
        TvDBDLookCashItem& item = *FItems.front();
        item.Scaling.Zoom = scaling.Zoom;
        const TFont& font = FOwner->Font();
        item.Font = {font.Name, scaling.LtoD(font.Size), font.Style, font.Color};
        item.Pen = FOwner->Pen();
        // A width of 0 means no line here, whereas Qt would draw a pen of width 0 as a line one
        // pixel wide.
        if (FOwner->GetPenColor() == clNone || item.Pen.width() == 0)
            item.Pen.setStyle(Qt::NoPen);
    }
    TvDBDLookCashItem& item = *FItems.front();
    if (parts & lpFont) {
        // The QFont is made only when text is first drawn at this zoom; an item used for lines
        // alone never pays for it.
        if (!item.HasQtFont) {
            item.QtFont = vDBDFontToQFont(FOwner->GetFontName(), FOwner->GetFontStyle(),
                                          scaling.LtoD(FOwner->GetFontSize()));
            item.HasQtFont = true;
        }
        // Setting a font re-resolves it: rows of one look in a row skip that.
        struct TLastFont {
            const QPaintDevice* Device = nullptr;
            QFont Set, Resolved;
        };
        thread_local TLastFont last;
        // Setting the font is skipped only if all three hold: the same device, the same shared
        // font data, and a painter whose font is still the one resolved last time. The third test
        // catches a new painter on the same device, or a font set elsewhere in between.
        if (last.Device != canvas.device() || !last.Set.isCopyOf(item.QtFont) ||
            !(canvas.font() == last.Resolved)) {
            canvas.setFont(item.QtFont);
            last = {canvas.device(), item.QtFont, canvas.font()};
        }
        // The painter draws text with its pen: the font part leaves the text colour there.
        if (FOwner->GetFontColor() != clNone)
            canvas.setPen(ColorToQColor(FOwner->GetFontColor()));
    }
    if (parts & lpBrush) {
        const Qt::BrushStyle style = FBrush.style();
        const QBrush brush = style == Qt::NoBrush || FOwner->GetBrushColor() == clNone
                                 ? QBrush(Qt::NoBrush)
                                 : QBrush(ColorToQColor(FOwner->GetBrushColor()), style);
        if (!(canvas.brush() == brush))
            canvas.setBrush(brush);
    }
    // Comes after the font part, which leaves the text colour in the pen: a call asking for both
    // ends with the line's pen. Text and lines in different colours therefore need separate calls.
    if (parts & lpPen) {
        const Qt::PenStyle style = item.Pen.style();
        // In opaque mode Qt fills the gaps of a dashed line with the background colour;
        // transparent mode leaves them open.
        if (style != Qt::SolidLine)
            canvas.setBackgroundMode(Qt::TransparentMode);
        if (style == Qt::NoPen || FOwner->GetPenColor() == clNone) {
            canvas.setPen(Qt::NoPen);
        } else {
            QPen pen(ColorToQColor(FOwner->GetPenColor()));
            pen.setStyle(style);
            pen.setWidth(item.Pen.width());
            canvas.setPen(pen);
        }
    }
}

// ---------------------------------------------------------------------------
// TvDBDFloatObject

TvDBDFloatObject::TvDBDFloatObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : GUID(NewGUIDText()), FPage(page)
{
    // The object enters the page and its parent before its look cache exists and before
    // OnBeforeChange is set. Whatever runs during registering and inserting must not draw it, and
    // is not recorded for undo through this object.
    if (FPage)
        FPage->RegisterObject(this);
    if (parent) {
        FParent = parent;
        parent->InsertChild(this);
    } else if (FPage) {
        FPage->AddTopObject(this);
    }
    FLookCash = std::make_unique<TvDBDLookCash>(this);
    // The lambda holds a bare pointer to the model, so the model has to outlive any change made to
    // the object.
    if (TvDBDCustomModel* model = Model())
        OnBeforeChange = [model](TvDBDFloatObject* sender) { model->RecordUndo(sender); };
}

TvDBDFloatObject::~TvDBDFloatObject()
{
    // Listeners hear of the end while the links to parent, page and connectors still stand. The
    // parts of derived classes are already gone by now, so a listener may use only what this base
    // class holds.
    NotifyListeners(ncDestroyed);
    if (FHookedForm)
        FHookedForm->removeEventFilter(this);
    FHookedForm = nullptr;
    if (FParent) {
        FParent->RemoveChild(this);
        FParent = nullptr;
    } else if (FPage) {
        FPage->RemoveTopObject(this);
    }
    if (FPage)
        FPage->UnregisterObject(this);
    // ConnectedObjectFreed may take connectors off the list itself, even several at once. The loop
    // therefore goes from the end, checks the index against the present size, and the removal
    // after the call does nothing if the connector has already left. That removal only compares
    // the pointer.
    for (int i = int(FOutConnectors.size()) - 1; i >= 0; --i) {
        if (i >= int(FOutConnectors.size()))
            continue;
        TvDBDFloatObject* c = FOutConnectors[size_t(i)];
        c->ConnectedObjectFreed(this);
        RemoveOutConnector(c);
    }
    for (int i = int(FInConnectors.size()) - 1; i >= 0; --i) {
        if (i >= int(FInConnectors.size()))
            continue;
        TvDBDFloatObject* c = FInConnectors[size_t(i)];
        c->ConnectedObjectFreed(this);
        RemoveInConnector(c);
    }
}

void TvDBDFloatObject::Free()
{
    // A second call while the object is going, such as from a listener or the parent, returns at
    // once, so the object is deleted once.
    if (FFreeing)
        return;
    FFreeing = true;
    BeforeDestruction();
    // Leave the parent while the object is whole: the parent repaints and recomputes its bounds.
    if (FParent && !FParent->FFreeing) {
        TvDBDComplexFloatObject* parent = FParent;
        parent->ExtractChild(this);
        FParent = nullptr;
    }
    delete this;
}

// The second half of creation, for the caller to run once the constructors are through, since a
// constructor cannot reach the overrides of a derived class. It takes the look from the page's
// attributes, then lets Created set the object up, then computes the bounds, and only then ends
// the update.
void TvDBDFloatObject::FinishCreation()
{
    if (TvDBDObjectAttr* attr = GetObjectAttr()) {
        const auto saved = std::move(OnBeforeChange);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
        // The starting look is thus not recorded as a change.
        OnBeforeChange = nullptr;
        FFont.Name = attr->GetFont()->Name;
        FFont.Size = attr->GetFont()->Size;
        FFont.Style = attr->GetFont()->Style;
        FFont.Color = attr->GetFont()->Color;
        FPenColor = attr->GetPenColor();
        FBrushColor = attr->GetBackgroundColor();
        FLookCash->Clear();
        FLookCash->RefreshBrush();
        OnBeforeChange = saved;
    }
    Created();
    CalcObjRect();
    AfterConstruction();
}

void TvDBDFloatObject::AfterConstruction()
{
    EndUpdate();
}

// The count raised here is not lowered again. Updates nested in the destruction therefore never
// end at a count of 1, and no change pass runs on an object that is going.
void TvDBDFloatObject::BeforeDestruction()
{
    BeginUpdate();
}

TvDBDCustomModel* TvDBDFloatObject::Model() const
{
    return FPage ? FPage->Model() : nullptr;
}

bool TvDBDFloatObject::IsLocked() const
{
    return FUpdateCount > 0 || (FPage && FPage->IsUpdating());
}

// Repaints the place the object has now, before the change moves or hides it. Nested calls, and
// calls while the page is updating, only count.
void TvDBDFloatObject::BeginUpdate()
{
    if (!IsLocked() && FVisible)
        Invalidate();
    if (FUpdateCount >= 0)
        ++FUpdateCount;
}

// Only the outermost call with changes noted, on a page whose model is not being destroyed, runs
// the change pass; other calls just lower the count. During the pass the count stays at 1, so an
// update begun inside goes to 2 and back and does not start the pass again.
void TvDBDFloatObject::EndUpdate()
{
    if (FUpdateCount == 1 && FChangeFlags != 0 && FPage && FPage->Model() &&
        !FPage->Model()->IsDestroying()) {
        // What this update brings about reaches the host as one change, once it is over.
        TvDBDCustomModel* model = FPage->Model();
        // The group is closed by a destructor so that an early return or an exception cannot leave
        // it open. Only an object without a parent opens one, and it closes after the repaint and
        // the page's new content bounds.
        struct TGroup {
            TvDBDCustomModel* Model;
            bool Open;
            ~TGroup()
            {
                if (Open)
                    Model->EndChangeGroup();
            }
        } group{model, !FParent};
        if (group.Open)
            model->BeginChangeGroup();
        bool parentChanged = false;
        DoChanged(FChangeFlags, parentChanged);
        CalcObjRect();
        NotifyListeners(ncChanged);
        // A new zoom or origin of a view leaves every place on the page as it was: the
        // connectors need not follow their ends (they have their own turn in the pass).
        const bool viewOnly = FChangeFlags == cfContent && model->InViewPass();
        const size_t count = viewOnly ? 0 : FConnectors.size();
        // The size is read again each turn, as a connector that follows its end may join or leave
        // the list. Each one gets its own update, which repaints its old line and its new one.
        for (size_t i = 0; i < count && i < FConnectors.size(); ++i) {
            TvDBDFloatObject* c = FConnectors[i];
            c->BeginUpdate();
            c->ConnectedObjectChanged(this);
            c->Changed();
            c->EndUpdate();
        }
        // The parent gets a full change pass only if DoChanged asked for it, but its bounds are
        // always computed again, since they may be made from those of its children.
        if (FParent) {
            if (parentChanged) {
                FParent->BeginUpdate();
                FParent->Changed();
                FParent->EndUpdate();
            }
            FParent->CalcObjRect();
        }
        // Cleared after the work, so flags set on this object by the pass itself are dropped and
        // do not bring about another.
        FChangeFlags = 0;
        FMovedOnly = false;
        if (FVisible)
            Invalidate();
        FPage->UpdateContentRect();
        if (FUpdateCount > 0)
            --FUpdateCount;
        return;
    }
    if (FUpdateCount > 0)
        --FUpdateCount;
}

// While the parent is in an update of its own, a child's look change is not recorded singly.
void TvDBDFloatObject::SnapshotLook()
{
    if (OnBeforeChange && (!FParent || FParent->FUpdateCount == 0))
        OnBeforeChange(this);
}

// --- geometry

void TvDBDFloatObject::GetBasePoint(QPoint& p) const
{
    // Each object stores its place relative to its parent. A child at (10, 5) in a parent at (100,
    // 50), itself on the page, gives (110, 55).
    p = FBasePointL;
    for (const TvDBDFloatObject* o = FParent; o; o = o->FParent)
        p += o->FBasePointL;
}

QPoint TvDBDFloatObject::GetBasePoint() const
{
    QPoint p;
    GetBasePoint(p);
    return p;
}

// Takes an absolute point and stores it relative to the parent. The page's extent is widened first
// if the object would reach more than 2 units past its right or bottom edge, with 200 units to
// spare. With Right at 2000, a box 150 wide moved to x 1900 ends at 2050; 2000 is below 2048, so
// Right becomes 2250. Left and top edges are not moved.
void TvDBDFloatObject::MoveTo(const QPoint& p)
{
    QPoint q = p;
    if (FParent)
        q -= FParent->GetBasePoint();
    if (q == FBasePointL)
        return;
    BeginUpdate();
    if (FPage) {
        TvDBDCustomModelOptions* options = FPage->Options();
        TvDBDRect extent = options->ModelRect();
        const TvDBDRect old = extent;
        if (extent.Right < p.x() + WidthL() - 2)
            extent.Right = p.x() + WidthL() + 200;
        if (extent.Bottom < p.y() + HeightL() - 2)
            extent.Bottom = p.y() + HeightL() + 200;
        if (!(extent == old))
            options->SetModelRect(extent);
    }
    // Must be read before Changed, which would blur what was noted earlier. It is true if nothing
    // but a move was noted so far, or if an earlier move in the same update already marked it.
    const bool movedOnly = (FChangeFlags & ~cfMoved) == 0 || FMovedOnly;
    FBasePointL = q;
    Changed();
    FMovedOnly = movedOnly;
    EndUpdate();
}

void TvDBDFloatObject::SetBasePointL(const QPoint& p)
{
    StoreChange(FBasePointL, p);
}

void TvDBDFloatObject::GetObjRect(TvDBDRect& r) const
{
    RectToAbsolute(FObjRectL, r);
}

TvDBDRect TvDBDFloatObject::GetObjRect() const
{
    TvDBDRect r;
    GetObjRect(r);
    return r;
}

void TvDBDFloatObject::GetTextRect(TvDBDRect& r) const
{
    RectToAbsolute(FTextRectL, r);
}

void TvDBDFloatObject::GetPictureRect(TvDBDRect& r) const
{
    RectToAbsolute(FPictureRectL, r);
}

void TvDBDFloatObject::PointToLocal(const QPoint& p, QPoint& q) const
{
    q = p - GetBasePoint();
}

void TvDBDFloatObject::RectToLocal(const TvDBDRect& r, TvDBDRect& q) const
{
    const QPoint b = GetBasePoint();
    q = r.Offset(-b.x(), -b.y());
}

void TvDBDFloatObject::RectToAbsolute(const TvDBDRect& r, TvDBDRect& q) const
{
    const QPoint b = GetBasePoint();
    q = r.Offset(b.x(), b.y());
}

// --- text and picture

void TvDBDFloatObject::SetText(const QString& value)
{
    StoreChange(FText, value);
}

void TvDBDFloatObject::SetTextRectL(const TvDBDRect& r)
{
    StoreChange(FTextRectL, r);
}

void TvDBDFloatObject::SetPictureRectL(const TvDBDRect& r)
{
    StoreChange(FPictureRectL, r);
}

void TvDBDFloatObject::SetPicture(const QImage* picture)
{
    // Compares and keeps the pointer, not the pixels: the image must live as long as the object
    // shows it, and new pixels in the same image are not noticed here.
    if (picture == FPicture)
        return;
    BeginUpdate();
    FPicture = picture;
    Changed();
    CalcObjRect();
    EndUpdate();
}

// Gives the size of the text in unscaled units: the widest line by the sum of the line heights,
// each rounded up so that nothing is cut. Empty text gives 0 by 0, without even a line's height.
void TvDBDFloatObject::GetTextExtent(QSize& size)
{
    size = QSize(0, 0);
    if (FText.isEmpty())
        return;
    // The boxes of a page measure the same few names and types in the same few fonts, again
    // at each change: a measured text is kept by font and text.
    struct TKey {
        QByteArray Name;
        int32_t Size;
        uint32_t Style;
        QString Text;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        size_t operator()(const TKey& k) const noexcept
        {
            return qHash(k.Text) ^ (qHash(k.Name) << 1) ^ (size_t(k.Size) << 8) ^ size_t(k.Style);
        }
    };
    thread_local std::unordered_map<TKey, QSize, THash> measured;
    TKey key{FFont.Name, FFont.Size, FFont.Style.toInt(), FText};
    if (auto found = measured.find(key); found != measured.end()) {
        size = found->second;
        return;
    }
    if (measured.size() >= 65536)
        measured.clear();
    // Measured one size larger than the font's own, which leaves a little room around the text.
    // The key holds the plain size; the two always differ by one, so it still tells the results
    // apart.
    const QFont font = vDBDFontToQFont(FFont, FFont.Size + 1);
    const QFontMetricsF metrics(font, vDBDMeasureDevice());
    QString text = FText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int width = 0, height = 0;
    // The split keeps empty parts, so "ab" followed by a line break counts as two lines and is two
    // lines high.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        width = std::max(width, int(std::ceil(metrics.horizontalAdvance(line))));
        height += int(std::ceil(metrics.height()));
    }
    size = QSize(width, height);
    measured.emplace(std::move(key), size);
}

void TvDBDFloatObject::GetPictureSize(QSize& size)
{
    size = FPicture ? FPicture->size() : QSize(0, 0);
}

// --- looks

void TvDBDFloatObject::ApplyLook(QPainter& canvas, uint32_t parts,
                                 const TvDBDScalingSystem& scaling)
{
    FLookCash->Apply(canvas, parts, scaling);
}

void TvDBDFloatObject::ApplyLook(QPainter& canvas, uint32_t parts)
{
    ApplyLook(canvas, parts, TvDBDScalingSystem());
}

void TvDBDFloatObject::ApplyObjectAttr(const TvDBDObjectAttr* attr)
{
    if (!attr)
        return;
    // The setters below would each call the hook; with it taken away, applying a whole look
    // records nothing, and a caller that wants it undone must take the snapshot first. The hook is
    // put back on an exception too.
    auto saved = std::move(OnBeforeChange);
    OnBeforeChange = nullptr;
    try {
        SetFontColor(attr->GetFont()->Color);
        SetFontStyle(attr->GetFont()->Style);
        SetFontName(attr->GetFont()->Name);
        SetFontSize(attr->GetFont()->Size);
        SetBrushColor(attr->GetBackgroundColor());
        SetPenColor(attr->GetPenColor());
    } catch (...) {
        OnBeforeChange = std::move(saved);
        throw;
    }
    OnBeforeChange = std::move(saved);
}

// A new font can change the size of the text, so this notes a full change, where the colour
// setters note a change of look only.
void TvDBDFloatObject::FontMetricsChanged()
{
    FLookCash->Clear();
    Changed();
}

void TvDBDFloatObject::SetFontCharset(int value)
{
    StoreChange(FFontCharset, value, &TvDBDFloatObject::FontMetricsChanged);
}

void TvDBDFloatObject::SetFontColor(TColor value)
{
    if (value == FFont.Color)
        return;
    SnapshotLook();
    BeginUpdate();
    FFont.Color = value;
    FLookCash->Clear();
    LookChanged();
    EndUpdate();
}

// A negative height in pixels at 96 dpi: size 9 gives -12.
int TvDBDFloatObject::GetFontHeight() const
{
    return -vDBDRound(double(FFont.Size) * 96.0 / 72.0);
}

void TvDBDFloatObject::SetFontHeight(int value)
{
    if (value == GetFontHeight())
        return;
    SnapshotLook();
    BeginUpdate();
    // The sign is dropped, so -12 and 12 both give size 9. Rounding keeps a round trip stable:
    // size 10 reads as -13, and 13 * 72 / 96 = 9.75 goes back to 10.
    FFont.Size = vDBDRound(double(std::abs(value)) * 72.0 / 96.0);
    FontMetricsChanged();
    EndUpdate();
}

void TvDBDFloatObject::SetFontName(const QByteArray& value)
{
    StoreChange(FFont.Name, value, &TvDBDFloatObject::FontMetricsChanged, true);
}

void TvDBDFloatObject::SetFontPitch(int value)
{
    StoreChange(FFontPitch, value, &TvDBDFloatObject::FontMetricsChanged);
}

void TvDBDFloatObject::SetFontSize(int value)
{
    StoreChange(FFont.Size, value, &TvDBDFloatObject::FontMetricsChanged, true);
}

void TvDBDFloatObject::SetFontStyle(TFont::TFontStyles value)
{
    StoreChange(FFont.Style, value, &TvDBDFloatObject::FontMetricsChanged, true);
}

void TvDBDFloatObject::SetPenColor(TColor value)
{
    if (value == FPenColor)
        return;
    SnapshotLook();
    BeginUpdate();
    FPenColor = value;
    FLookCash->Clear();
    LookChanged();
    EndUpdate();
}

void TvDBDFloatObject::SetPenMode(QPainter::CompositionMode value)
{
    if (value == FPenMode)
        return;
    BeginUpdate();
    FPenMode = value;
    FLookCash->Clear();
    LookChanged();
    EndUpdate();
}

void TvDBDFloatObject::SetPenStyle(Qt::PenStyle value)
{
    if (value == FPen.style())
        return;
    BeginUpdate();
    FPen.setStyle(value);
    FLookCash->Clear();
    LookChanged();
    EndUpdate();
}

void TvDBDFloatObject::SetPenWidth(int value)
{
    // Negative widths become 0, which the look cache draws as no line at all.
    value = std::max(0, value);
    if (value == FPen.width())
        return;
    BeginUpdate();
    FPen.setWidth(value);
    FLookCash->Clear();
    LookChanged();
    EndUpdate();
}

void TvDBDFloatObject::SetBrushColor(TColor value)
{
    if (value == FBrushColor)
        return;
    SnapshotLook();
    BeginUpdate();
    FBrushColor = value;
    FLookCash->RefreshBrush();
    LookChanged();
    EndUpdate();
}

void TvDBDFloatObject::SetBrushStyle(Qt::BrushStyle value)
{
    if (value == FBrush.style())
        return;
    BeginUpdate();
    FBrush.setStyle(value);
    FLookCash->RefreshBrush();
    LookChanged();
    EndUpdate();
}

// A font as source changes the font alone; another object also gives its pen, brush and text. Any
// other source is left to the base class, and the look cache then stays as it is.
void TvDBDFloatObject::Assign(TPersistent* source)
{
    if (auto* font = qobject_cast<TFont*>(source)) {
        FFont.Assign(font);
    } else if (auto* other = qobject_cast<TvDBDFloatObject*>(source)) {
        FFont.Assign(&other->FFont);
        FPen = other->FPen;
        FBrush = other->FBrush;
        FText = other->FText;
    } else {
        TPersistent::Assign(source);
        return;
    }
    FLookCash->Clear();
    FLookCash->RefreshBrush();
}

// --- state

void TvDBDFloatObject::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    if (OnBeforeChange)
        OnBeforeChange(this);
    // When hiding, this call does the repaint that clears the old place, because EndUpdate
    // repaints visible objects only. When showing, it is the other way round, so FVisible must
    // change between the two.
    BeginUpdate();
    FVisible = value;
    LookChanged();
    EndUpdate();
}

void TvDBDFloatObject::SetSelected(bool value)
{
    if (value == FSelected)
        return;
    BeginUpdate();
    // Set before the page's list is touched, so that a call back into SetSelected with the same
    // value returns at once. The flag and the page's selection must change together.
    FSelected = value;
    if (FPage) {
        if (value)
            FPage->AddToSelection(this);
        else
            FPage->RemoveFromSelection(this);
    }
    Changed();
    EndUpdate();
}

void TvDBDFloatObject::GetHint(QString& text)
{
    // What the user reads: the object's own text, nothing of its class or co-ordinates.
    text = FText.trimmed();
}

// The base point is saved as absolute, as MoveTo expects it on restoring, while Right and Bottom
// are taken from the rectangle relative to the object.
void TvDBDFloatObject::SaveState(TvDBDUndoRecord& state)
{
    state.Object = this;
    state.ClassName = ShortClassName(this);
    state.Key.clear();
    const QPoint b = GetBasePoint();
    state.BaseX = b.x();
    state.BaseY = b.y();
    state.Right = FObjRectL.Right;
    state.Bottom = FObjRectL.Bottom;
    state.BrushColor = FBrushColor;
    state.FontColor = FFont.Color;
    state.PenColor = FPenColor;
    state.FontSize = FFont.Size;
    state.FontName = FFont.Name;
    state.FontStyle = uint8_t(FFont.Style.toInt());
    state.Visible = FVisible;
}

void TvDBDFloatObject::RestoreState(const TvDBDUndoRecord& state)
{
    // Taken away so that putting an old state back is not itself recorded as a change.
    auto saved = std::move(OnBeforeChange);
    OnBeforeChange = nullptr;
    try {
        SetBrushColor(state.BrushColor);
        SetFontColor(state.FontColor);
        SetPenColor(state.PenColor);
        SetFontSize(state.FontSize);
        SetFontName(state.FontName);
        SetFontStyle(TFont::TFontStyles::fromInt(state.FontStyle));
        MoveTo(QPoint(state.BaseX, state.BaseY));
        // Written after MoveTo, whose change pass calls CalcObjRect and could replace the restored
        // size.
        FObjRectL.Right = state.Right;
        FObjRectL.Bottom = state.Bottom;
        SetVisible(state.Visible);
    } catch (...) {
        OnBeforeChange = std::move(saved);
        throw;
    }
    OnBeforeChange = std::move(saved);
}

// --- connectors

void TvDBDFloatObject::AddOutConnector(TvDBDFloatObject* c)
{
    // Every connector stands in two lists: FConnectors, which the change pass walks, and the one
    // for its direction. The two must be filled and emptied together.
    FConnectors.push_back(c);
    FOutConnectors.push_back(c);
}

void TvDBDFloatObject::RemoveOutConnector(TvDBDFloatObject* c)
{
    RemoveFrom(FConnectors, c);
    RemoveFrom(FOutConnectors, c);
}

void TvDBDFloatObject::AddInConnector(TvDBDFloatObject* c)
{
    FConnectors.push_back(c);
    FInConnectors.push_back(c);
}

void TvDBDFloatObject::RemoveInConnector(TvDBDFloatObject* c)
{
    RemoveFrom(FConnectors, c);
    RemoveFrom(FInConnectors, c);
}

void TvDBDFloatObject::GetOutConnectors(std::vector<TvDBDFloatObject*>& list)
{
    // Adds to the caller's list without clearing it, which lets a parent gather its own connectors
    // and those of its children in one list.
    list.insert(list.end(), FOutConnectors.begin(), FOutConnectors.end());
}

void TvDBDFloatObject::GetInConnectors(std::vector<TvDBDFloatObject*>& list)
{
    list.insert(list.end(), FInConnectors.begin(), FInConnectors.end());
}

// --- notification, hooks

void TvDBDFloatObject::NotifyListeners(int32_t code)
{
    // Walks a copy, so a listener may join or leave during the round. One that leaves is still
    // called in this round, so it must stay alive until the round ends.
    const std::vector<TvDBDFloatObject*> listeners = Listeners;
    for (TvDBDFloatObject* listener : listeners)
        listener->ObjectNotify(this, code);
}

// Watches one form at a time: a new one replaces the last, and null just stops watching.
void TvDBDFloatObject::HookEditorClose(QWidget* form)
{
    if (FHookedForm)
        FHookedForm->removeEventFilter(this);
    FHookedForm = form;
    if (form)
        form->installEventFilter(this);
}

bool TvDBDFloatObject::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FHookedForm && event->type() == QEvent::Close) {
        EditorClosed(FHookedForm, static_cast<QCloseEvent*>(event));
        // EditorClosed has already handed the event to the form, so it is stopped here; passing it
        // on would close the form a second time.
        return true;
    }
    return TPersistent::eventFilter(watched, event);
}

// Runs the form's close handling with undo recording switched off, then puts back the earlier
// setting rather than false, so that an outer caller's suppression survives.
void TvDBDFloatObject::EditorClosed(QWidget* sender, QCloseEvent* event)
{
    TvDBDCustomModel* model = Model();
    const bool suppressed = model ? model->UndoDisabled : false;
    if (model)
        model->UndoDisabled = true;
    // The close may delete the form, and a QPointer turns null when that happens. The event is
    // later sent through QObject, where event() is public; in QWidget it is protected.
    QPointer<QWidget> form = FHookedForm;
    if (form)
        form->removeEventFilter(this);
    FHookedForm = nullptr;
    // The form's own close handling, once.
    if (form)
        static_cast<QObject*>(form.data())->event(event);
    if (model)
        model->UndoDisabled = suppressed;
}

// Returns a factory, not an adder: NewAdder calls it with the model and the class to create. A
// class without a factory gives null there.
TvDBDAdderClass TvDBDFloatObject::GetAdderClass()
{
    return [](TvDBDCustomModel* model, const TvDBDFloatObjectClass& objectClass) {
        return std::make_unique<TvDBDFloatObjectAdder>(model, objectClass);
    };
}

std::unique_ptr<TvDBDFloatObjectAdder>
TvDBDFloatObjectClass::NewAdder(TvDBDCustomModel* model) const
{
    return AdderClass ? AdderClass(model, *this) : nullptr;
}

QAction* TvDBDFloatObject::AddPopupItem(const QString& caption, bool isDefault,
                                        std::function<void()> onClick)
{
    if (!PopupMenu)
        return nullptr;
    // The menu is the action's parent and deletes it. The action is also the context of the
    // connection below, so the callback goes when the action does.
    auto* action = new QAction(caption, PopupMenu);
    if (isDefault) {
        QFont f = action->font();
        f.setBold(true);
        action->setFont(f);
        action->setProperty("Default", true);
    }
    if (onClick)
        QObject::connect(action, &QAction::triggered, action, [onClick] { onClick(); });
    return action;
}

// Moves the views only if the object is out of sight, judged by the window of port 1, or by that
// of the current page if port 1 has none. Without any window the object counts as out of sight.
void TvDBDFloatObject::ScrollIntoView()
{
    if (!FPage)
        return;
    TUpdateGuard lock(FPage);
    bool inView = false;
    if (FPage->ViewPortCount() > 1) {
        IvDBDWindow* window = FPage->ViewPorts(1)->Window;
        TvDBDCustomModel* model = Model();
        if (!window && model && model->CurrentPage() && model->CurrentPage()->ViewPortCount() > 1)
            window = model->CurrentPage()->ViewPorts(1)->Window;
        if (window) {
            // Shrinking by 8 units on each side makes an object that merely shows a sliver at the
            // edge count as hidden. Any overlap with the rest is enough to leave the views alone.
            const TvDBDRect visible = window->GetVisibleRectL().Inflate(-8, -8);
            inView = GetObjRect().Intersects(visible);
        }
    }
    if (!inView) {
        const QPoint b = GetBasePoint();
        for (int i = 0; i < FPage->ViewPortCount(); ++i) {
            TvDBDPageViewPort* port = FPage->ViewPorts(i);
            // Puts the object 50 units in from the top-left corner of every port, with or without
            // a window. Near the page's edge the origin stops at 0: a base point at x 30 gives
            // -20, which is raised to 0.
            port->Scaling.OriginX = std::max(0, port->Scaling.LtoD(b.x() - 50));
            port->Scaling.OriginY = std::max(0, port->Scaling.LtoD(b.y() - 50));
            if (port->Window)
                port->Window->RefreshView();
        }
    }
}

// --- painting and input

void TvDBDFloatObject::Invalidate()
{
    // The region is worked out for each window on its own, as windows on one page can have
    // different zooms and origins. Windows that show another page or are due to be repainted whole
    // are passed over, which saves building it.
    TvDBDCustomModel* model = Model();
    if (!model || model->RepaintsWhole())
        return;
    for (int i = 0; i < model->WindowCount(); ++i) {
        IvDBDWindow* window = model->Window(i);
        const TvDBDScalingSystem* scaling = window->WindowScaling();
        if (window->WindowPage() != FPage || !scaling || window->RepaintsWholeView())
            continue;
        const QRegion region = GetRegion(*scaling);
        if (!region.isEmpty())
            window->InvalidateRegion(region);
    }
}

int32_t TvDBDFloatObject::HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj)
{
    obj = nullptr;
    return hkNone;
}

void TvDBDFloatObject::MouseDown(IvDBDWindow* window, Qt::MouseButton button,
                                 Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                 const QPoint& pointL, const QPoint& point, int32_t hitKind)
{
    DownPointL = pointL;
    DownPoint = point;
}

void TvDBDFloatObject::MouseMove(IvDBDWindow* window, Qt::MouseButtons buttons,
                                 Qt::KeyboardModifiers modifiers, const QPoint& pointL,
                                 const QPoint& point, int32_t hitKind)
{
    // A drag starts only past 4 pixels along either axis, so a slightly shaky click does not move
    // anything: from (100, 100), x 104 is still a click and x 105 a drag. The idle test keeps
    // later moves from starting it again.
    if (window && window->GetCapturedObject() == this && FSelected && !window->IsReadOnly() &&
        (buttons & Qt::LeftButton) && window->IsIdle() &&
        (std::abs(point.x() - DownPoint.x()) > 4 || std::abs(point.y() - DownPoint.y()) > 4))
        window->BeginMoveSelection();
}

void TvDBDFloatObject::MouseUp(IvDBDWindow* window, Qt::MouseButton button,
                               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                               const QPoint& pointL, const QPoint& point, int32_t hitKind)
{
    if (button != Qt::RightButton)
        return;
    // Comes before the menu is tested and shown, so that BeforePopup can still fill or create it.
    BeforePopup();
    if (window)
        window->HideHint();
    if (PopupMenu && window)
        PopupMenu->Popup(window->ClientToScreen(point));
}

TvDBDObjectAttr* TvDBDFloatObject::GetObjectAttr() const
{
    return FPage ? FPage->Options()->ObjectAttr(vdbdWorkspace) : nullptr;
}

// ---------------------------------------------------------------------------
// TvDBDComplexFloatObject

TvDBDComplexFloatObject::TvDBDComplexFloatObject(TvDBDCustomModelPage* page,
                                                 TvDBDComplexFloatObject* parent)
    : TvDBDFloatObject(page, parent)
{
}

TvDBDComplexFloatObject::~TvDBDComplexFloatObject()
{
    // Children go while this object is still whole enough to let them leave through RemoveChild.
    // Marking each as freeing makes a Free called on it meanwhile return at once.
    FFreeing = true;
    while (FChildren.Count() > 0) {
        TvDBDFloatObject* child = FChildren[FChildren.Count() - 1];
        child->FFreeing = true;
        child->BeforeDestruction();
        delete child; // leaves FChildren through RemoveChild
    }
}

void TvDBDComplexFloatObject::InsertChild(TvDBDFloatObject* obj)
{
    BeginUpdate();
    AddChild(obj);
    Changed();
    EndUpdate();
}

// Takes the child out but leaves its FParent set; the caller clears it, as Free does.
void TvDBDComplexFloatObject::ExtractChild(TvDBDFloatObject* obj)
{
    BeginUpdate();
    RemoveChild(obj);
    Changed();
    EndUpdate();
}

void TvDBDComplexFloatObject::AddChild(TvDBDFloatObject* obj)
{
    // Adding a child twice keeps one entry. The parent link is set either way.
    if (!FChildren.Contains(obj))
        FChildren.Add(obj);
    obj->FParent = this;
}

void TvDBDComplexFloatObject::RemoveChild(TvDBDFloatObject* obj)
{
    FChildren.Remove(obj);
}

void TvDBDComplexFloatObject::SelectChildren(bool value)
{
    for (int i = 0; i < FChildren.Count(); ++i)
        FChildren[i]->SetSelected(value);
}

// The bounds are the union of the visible children, gathered in absolute units and then made
// relative. With the base at (100, 100), children at (110, 120)-(150, 140) and (130, 100)-(200,
// 130) unite to (110, 100)-(200, 140), stored as (10, 0)-(100, 40). With no visible child the
// bounds are empty.
void TvDBDComplexFloatObject::CalcObjRect()
{
    TvDBDRect r;
    for (TvDBDFloatObject* child : FChildren)
        if (child->Visible())
            r = r.United(child->GetObjRect());
    if (r.IsEmpty()) {
        FObjRectL = TvDBDRect();
        return;
    }
    RectToLocal(r, FObjRectL);
}

void TvDBDComplexFloatObject::GetOutConnectors(std::vector<TvDBDFloatObject*>& list)
{
    TvDBDFloatObject::GetOutConnectors(list);
    for (TvDBDFloatObject* child : FChildren)
        child->GetOutConnectors(list);
}

void TvDBDComplexFloatObject::GetInConnectors(std::vector<TvDBDFloatObject*>& list)
{
    TvDBDFloatObject::GetInConnectors(list);
    for (TvDBDFloatObject* child : FChildren)
        child->GetInConnectors(list);
}

void TvDBDComplexFloatObject::SetSelected(bool value)
{
    TvDBDFloatObject::SetSelected(value);
}

void TvDBDComplexFloatObject::Paint(QPainter& canvas, const QRegion& region, QImage* bitmap,
                                    bool onScreen, const TvDBDScalingSystem& scaling)
{
    const TvDBDRect bounds = TvDBDRect::FromQRect(region.boundingRect());
    // Three passes from back to front. Within a layer the children are drawn from last to first,
    // so the first one ends on top, in line with HitTestChildren, which asks the first one first.
    // A child on any other layer is not drawn.
    for (int32_t layer : {int32_t(lyBack), int32_t(lyNormal), int32_t(lyFront)})
        for (int i = FChildren.Count() - 1; i >= 0; --i) {
            TvDBDFloatObject* child = FChildren[i];
            if (!child->Visible() || child->Layer != layer)
                continue;
            // A cheap test on rectangles before the exact one on regions. The extra unit on each
            // side keeps children whose edge falls just outside through rounding.
            if (!scaling.LtoDRect(child->GetObjRect()).Inflate(1, 1).Intersects(bounds))
                continue;
            if (child->IntersectsRegion(region, scaling))
                child->Paint(canvas, region, bitmap, onScreen, scaling);
        }
}

void TvDBDComplexFloatObject::Invalidate()
{
    if (TvDBDCustomModel* model = Model(); model && model->RepaintsWhole())
        return;
    for (TvDBDFloatObject* child : FChildren)
        if (child->Visible())
            child->Invalidate();
}

bool TvDBDComplexFloatObject::IntersectsRegion(const QRegion& region,
                                               const TvDBDScalingSystem& scaling)
{
    for (int i = FChildren.Count() - 1; i >= 0; --i) {
        TvDBDFloatObject* child = FChildren[i];
        if (child->Visible() && child->IntersectsRegion(region, scaling))
            return true;
    }
    return false;
}

QRegion TvDBDComplexFloatObject::GetRegion(const TvDBDScalingSystem& scaling)
{
    QRegion region;
    for (TvDBDFloatObject* child : FChildren)
        if (child->Visible())
            region += child->GetRegion(scaling);
    return region;
}

int32_t TvDBDComplexFloatObject::HitTest(IvDBDWindow* window, const QPoint& pointL,
                                         TvDBDFloatObject*& obj)
{
    obj = nullptr;
    return HitTestChildren(window, pointL, obj);
}

// The first visible child that reports a hit wins, and its kind is returned. If that child is a
// hit target, obj is the object found inside it or the child itself; if not, this object stands in
// for it. Without a hit obj is left as it was, so HitTest clears it first.
int32_t TvDBDComplexFloatObject::HitTestChildren(IvDBDWindow* window, const QPoint& pointL,
                                                 TvDBDFloatObject*& obj,
                                                 std::initializer_list<const TvDBDFloatObject*> passedOver)
{
    for (TvDBDFloatObject* child : FChildren) {
        if (!child->Visible() || std::find(passedOver.begin(), passedOver.end(), child) != passedOver.end())
            continue;
        TvDBDFloatObject* hit = nullptr;
        const int32_t kind = child->HitTest(window, pointL, hit);
        if (kind != hkNone) {
            obj = child->HitTarget ? (hit ? hit : child) : this;
            return kind;
        }
    }
    return hkNone;
}

} // namespace harlock
