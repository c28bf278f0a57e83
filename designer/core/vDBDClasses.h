#pragma once

#include "designer/core/vDBDScaling.h"
#include "foundation/util/Classes.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/util/UpdateGuard.h"
#include "settings/DesignerAttrs.h"
#include "settings/OptionsGroup.h"
#include "shell/dialogs/BasePrintOptionsF.h"

#include <QFont>
#include <QHash>
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPicture>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <QVariant>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <vector>

class QAction;
class QCloseEvent;
class QPaintDevice;
class QMenu;
class QPainter;
class QWidget;

namespace harlock {

class TBarPopupMenu;
class TvDBDComplexFloatObject;
class TvDBDCustomModel;
class TvDBDCustomModelOptions;
class TvDBDCustomModelPage;
class TvDBDFloatObject;
class TvDBDFloatObjectAdder;
class TvDBDPageViewPort;
class TvDBDSelectableObject;

// ---------------------------------------------------------------------------
// Input and drawing values of the designer.

// What a hit test found under a point; the canvas shows a matching cursor.
enum TvDBDHitKind : int32_t {
    hkNone = 0,
    hkBody = 1,
    hkHandle = 2,
    hkUpArrow = 3,
    hkSizeHorz = 4,   // left-right drag
    hkSizeVert = 5,   // up-down drag
    hkSizeRising = 6, // corner drag along the rising diagonal
    hkSizeFalling = 7 // corner drag along the falling diagonal
};

// Change flags collected while an object is locked.
enum TvDBDChangeFlag : uint8_t {
    cfMoved = 1,
    cfLook = 2,
    cfContent = 4,
    cfChanged = 8,
    cfOptions = 16
};
using TvDBDChangeFlags = uint8_t;

// Object notification codes.
enum TvDBDNotifyCode : int32_t { ncDestroyed = 1, ncChanged = 2 };

// Drawing layers.
enum TvDBDLayer : int32_t { lyBack = -1, lyNormal = 0, lyFront = 1 };

// The parts ApplyLook loads.
enum TvDBDLookPart : uint32_t { lpFont = 2, lpPen = 4, lpBrush = 8 };

// Pens and brushes are Qt's, for style and width; their colours stay TColor (system colours and
// "none" are kept as such) in the objects that hold them.

// The fonts of the designer: sizes are points at 96 dpi, so that what is measured and drawn
// does not depend on the screen.
QFont vDBDFontToQFont(const TFont& font, int32_t pointSize);
QFont vDBDFontToQFont(const QByteArray& name, TFont::TFontStyles style, int32_t pointSize);
// The device that measures text: a 96-dpi image, the same on every screen.
QPaintDevice* vDBDMeasureDevice();

// ---------------------------------------------------------------------------
// The canvas windows, as the model, the pages and the objects see them.

class IvDBDWindow {
public:
    virtual ~IvDBDWindow() = default;
    virtual TvDBDCustomModelPage* WindowPage() const = 0;
    // The scaling of the view port shown, or nullptr.
    virtual const TvDBDScalingSystem* WindowScaling() const = 0;
    virtual void InvalidateRegion(const QRegion& region) = 0;
    virtual void InvalidateWindow() = 0;
    // While true the whole view is repainted anyway: objects need not invalidate their parts.
    virtual bool RepaintsWholeView() const { return false; }
    virtual void ObjectRemoved(TvDBDFloatObject* obj) = 0;
    virtual void UpdateScrollBars() = 0;
    virtual void SetPage(TvDBDCustomModelPage* page) = 0;
    // The model is going: forget it.
    virtual void DetachModel() = 0;
    virtual QString ComponentName() const = 0;
    virtual int32_t GetDefZoom() const = 0;
    virtual TvDBDRect GetVisibleRectL() const = 0;
    // The view port's origin changed from outside: follow it.
    virtual void RefreshView() = 0;
    virtual TvDBDFloatObject* GetCapturedObject() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual bool IsIdle() const = 0;
    virtual void BeginMoveSelection() = 0;
    virtual void HideHint() = 0;
    virtual QPoint ClientToScreen(const QPoint& point) const = 0;
};

// ---------------------------------------------------------------------------
// Lists.

// An ordered list with constant-time membership.
template <typename T> class TvDBDHashedList {
public:
    explicit TvDBDHashedList(size_t capacity = 0)
    {
        if (capacity)
            FIndex.reserve(capacity);
    }
    int Count() const { return int(FItems.size()); }
    T* operator[](int i) const { return FItems[size_t(i)]; }
    bool Contains(const T* item) const { return FIndex.count(const_cast<T*>(item)) != 0; }
    // Searched from the end: the items are unique, and the ones removed most are the last
    // added (a page or box frees its objects from the last one).
    int IndexOf(const T* item) const
    {
        if (!Contains(item))
            return -1;
        for (size_t i = FItems.size(); i-- > 0;)
            if (FItems[i] == item)
                return int(i);
        return -1;
    }
    void Add(T* item) { Insert(Count(), item); }
    void Insert(int index, T* item)
    {
        FItems.insert(FItems.begin() + index, item);
        FIndex.insert(item);
    }
    bool Remove(T* item)
    {
        const int i = IndexOf(item);
        if (i < 0)
            return false;
        FItems.erase(FItems.begin() + i);
        FIndex.erase(item);
        return true;
    }
    void Move(int from, int to)
    {
        T* item = FItems[size_t(from)];
        FItems.erase(FItems.begin() + from);
        FItems.insert(FItems.begin() + to, item);
    }
    void Clear()
    {
        FItems.clear();
        FIndex.clear();
    }
    const std::vector<T*>& Items() const { return FItems; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<T*> FItems;
    std::unordered_set<T*> FIndex;
};

using TvDBDObjectList = TvDBDHashedList<TvDBDFloatObject>;

struct TvDBDFloatObjectClass;
// Makes the adder through which a click creates an object of the class.
using TvDBDAdderClass = std::function<std::unique_ptr<TvDBDFloatObjectAdder>(
    TvDBDCustomModel* model, const TvDBDFloatObjectClass& objectClass)>;

// How code names a float-object class: its meta-object, a factory (the object is finished) and
// the class's adder.
struct TvDBDFloatObjectClass {
    const QMetaObject* MetaObject = nullptr;
    std::function<TvDBDFloatObject*(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)>
        Create;
    TvDBDAdderClass AdderClass;
    explicit operator bool() const { return MetaObject && Create; }
    // The class's adder for the model; nullptr when the class has none.
    std::unique_ptr<TvDBDFloatObjectAdder> NewAdder(TvDBDCustomModel* model) const;
};

// ---------------------------------------------------------------------------
// The undo record.

// A snapshot of one float object. Descendants keep what they add in Extra, by name.
struct TvDBDUndoRecord {
    TvDBDFloatObject* Object = nullptr;
    QString ClassName;
    QString Key;
    int32_t BaseX = 0;
    int32_t BaseY = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    TColor BrushColor = 0;
    TColor FontColor = 0;
    TColor PenColor = 0;
    int32_t FontSize = 0;
    QByteArray FontName;
    uint8_t FontStyle = 0;
    bool Visible = false;
    QVariantHash Extra;
};

// ---------------------------------------------------------------------------
// Look cache.

// An object's font at one zoom.
struct TvDBDLookFont {
    QByteArray Name;
    int32_t Size = 8;
    TFont::TFontStyles Style;
    TColor Color = clWindowText;
};

class TvDBDLookCashItem {
public:
    TvDBDScalingSystem Scaling; // only Zoom is used
    TvDBDLookFont Font;
    QPen Pen;
    // The painter's font of this look, made when first applied.
    QFont QtFont;
    bool HasQtFont = false;
};

// Zoom-scaled fonts and pens of one object, most recently used first, at most 5.
class TvDBDLookCash {
public:
    static constexpr int MaxItems = 5;
    explicit TvDBDLookCash(TvDBDFloatObject* owner);
    void Apply(QPainter& canvas, uint32_t parts, const TvDBDScalingSystem& scaling);
    void Clear();
    void RefreshBrush();
    int Count() const { return int(FItems.size()); }
    const TvDBDLookCashItem& Item(int i) const { return *FItems[size_t(i)]; }
    // The brush's style; none where the owner's brush colour is none.
    const QBrush& Brush() const { return FBrush; }

private:
    TvDBDFloatObject* FOwner;
    QBrush FBrush;
    std::vector<std::unique_ptr<TvDBDLookCashItem>> FItems;
};

// ---------------------------------------------------------------------------
// Float objects.

// Everything drawn on a designer page. Create through New<T>(...), which finishes the object;
// free through Free(), which repaints its area first.
class TvDBDFloatObject : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int FontCharset READ GetFontCharset WRITE SetFontCharset)
    Q_PROPERTY(int FontColor READ GetFontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ GetFontHeight WRITE SetFontHeight)
    Q_PROPERTY(QByteArray FontName READ GetFontName WRITE SetFontName)
    Q_PROPERTY(int FontPitch READ GetFontPitch WRITE SetFontPitch)
    Q_PROPERTY(int FontSize READ GetFontSize WRITE SetFontSize STORED false)
    Q_PROPERTY(int FontStyle READ GetFontStyleBits WRITE SetFontStyleBits)
    Q_PROPERTY(int PenColor READ GetPenColor WRITE SetPenColor)
    Q_PROPERTY(int PenMode READ GetPenModeValue WRITE SetPenModeValue)
    Q_PROPERTY(Qt::PenStyle PenStyle READ GetPenStyle WRITE SetPenStyle)
    Q_PROPERTY(int PenWidth READ GetPenWidth WRITE SetPenWidth)
    Q_PROPERTY(int BrushColor READ GetBrushColor WRITE SetBrushColor)
    Q_PROPERTY(Qt::BrushStyle BrushStyle READ GetBrushStyle WRITE SetBrushStyle)

public:
    TvDBDFloatObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    ~TvDBDFloatObject() override;

    // Creates an object and finishes it (look, bounds, the end of the construction lock).
    template <typename T, typename... Args> static T* New(Args&&... args)
    {
        T* obj = new T(std::forward<Args>(args)...);
        obj->FinishCreation();
        return obj;
    }
    template <typename T> static TvDBDFloatObjectClass ClassOf()
    {
        return {&T::staticMetaObject,
                [](TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent) {
                    return static_cast<TvDBDFloatObject*>(New<T>(page, parent));
                },
                T::GetAdderClass()};
    }
    // The adder of the class: a class with its own adder declares its own GetAdderClass.
    static TvDBDAdderClass GetAdderClass();
    // Repaints the old area, then deletes the object.
    void Free();

    // The lock pair of every change.
    void BeginUpdate();
    void EndUpdate();
    bool IsLocked() const;
    int32_t UpdateCount() const { return FUpdateCount; }

    void Changed()
    {
        FChangeFlags |= cfChanged;
        FMovedOnly = false;
    }
    void LookChanged()
    {
        FChangeFlags |= cfLook;
        FMovedOnly = false;
    }
    void MarkMoved() { FChangeFlags |= cfMoved; }
    void OptionsChanged()
    {
        FChangeFlags |= cfOptions;
        FMovedOnly = false;
    }
    virtual void ContentChanged()
    {
        FChangeFlags |= cfContent;
        FMovedOnly = false;
    }
    TvDBDChangeFlags ChangeFlags() const { return FChangeFlags; }
    // Whether the update's changes so far are moves to other places (MoveTo) and nothing else.
    bool MovedOnly() const { return FMovedOnly; }

    // Geometry.
    QPoint BasePointL() const { return FBasePointL; }
    void GetBasePoint(QPoint& p) const;
    QPoint GetBasePoint() const;
    void MoveTo(const QPoint& p);
    void SetBasePointL(const QPoint& p);
    TvDBDRect ObjRectL() const { return FObjRectL; }
    void GetObjRect(TvDBDRect& r) const;
    TvDBDRect GetObjRect() const;
    void GetTextRect(TvDBDRect& r) const;
    void GetPictureRect(TvDBDRect& r) const;
    int32_t WidthL() const { return FObjRectL.Width(); }
    int32_t HeightL() const { return FObjRectL.Height(); }
    void PointToLocal(const QPoint& p, QPoint& q) const;
    void RectToLocal(const TvDBDRect& r, TvDBDRect& q) const;
    void RectToAbsolute(const TvDBDRect& r, TvDBDRect& q) const;

    // Text and picture.
    QString Text() const { return FText; }
    void SetText(const QString& value);
    // Qt's alignment and text flags of the object's text.
    int TextFlags = Qt::AlignLeft | Qt::AlignTop;
    TvDBDRect TextRectL() const { return FTextRectL; }
    void SetTextRectL(const TvDBDRect& r);
    TvDBDRect PictureRectL() const { return FPictureRectL; }
    void SetPictureRectL(const TvDBDRect& r);
    const QImage* Picture() const { return FPicture; }
    void SetPicture(const QImage* picture);

    // Looks.
    void ApplyLook(QPainter& canvas, uint32_t parts, const TvDBDScalingSystem& scaling);
    void ApplyLook(QPainter& canvas, uint32_t parts);
    void ApplyObjectAttr(const TvDBDObjectAttr* attr);
    TvDBDLookCash& LookCash() { return *FLookCash; }
    const TFont& Font() const { return FFont; }
    // Style and width; the colours are GetPenColor and GetBrushColor.
    const QPen& Pen() const { return FPen; }
    const QBrush& Brush() const { return FBrush; }

    int GetFontCharset() const { return FFontCharset; }
    void SetFontCharset(int value);
    TColor GetFontColor() const { return FFont.Color; }
    virtual void SetFontColor(TColor value);
    int GetFontHeight() const;
    void SetFontHeight(int value);
    QByteArray GetFontName() const { return FFont.Name; }
    virtual void SetFontName(const QByteArray& value);
    int GetFontPitch() const { return FFontPitch; }
    void SetFontPitch(int value);
    int GetFontSize() const { return FFont.Size; }
    virtual void SetFontSize(int value);
    TFont::TFontStyles GetFontStyle() const { return FFont.Style; }
    virtual void SetFontStyle(TFont::TFontStyles value);
    TColor GetPenColor() const { return FPenColor; }
    virtual void SetPenColor(TColor value);
    QPainter::CompositionMode GetPenMode() const { return FPenMode; }
    void SetPenMode(QPainter::CompositionMode value);
    Qt::PenStyle GetPenStyle() const { return FPen.style(); }
    void SetPenStyle(Qt::PenStyle value);
    int GetPenWidth() const { return FPen.width(); }
    void SetPenWidth(int value);
    TColor GetBrushColor() const { return FBrushColor; }
    virtual void SetBrushColor(TColor value);
    Qt::BrushStyle GetBrushStyle() const { return FBrush.style(); }
    void SetBrushStyle(Qt::BrushStyle value);

    // Structure and state.
    TvDBDCustomModelPage* Page() const { return FPage; }
    TvDBDCustomModel* Model() const;
    TvDBDComplexFloatObject* Parent() const { return FParent; }
    QString GUID;
    bool HitTarget = true;
    bool Movable = true;
    bool CanCapture = true;
    bool ShowDragFrame = true;
    int32_t Layer = lyNormal;
    bool Selected() const { return FSelected; }
    bool Visible() const { return FVisible; }
    TBarPopupMenu* PopupMenu = nullptr;
    QPoint DownPointL;
    QPoint DownPoint;
    // Called before a change that undo must be able to revert.
    std::function<void(TvDBDFloatObject* sender)> OnBeforeChange;
    std::vector<TvDBDFloatObject*> Listeners;
    const std::vector<TvDBDFloatObject*>& Connectors() const { return FConnectors; }
    const std::vector<TvDBDFloatObject*>& OutConnectors() const { return FOutConnectors; }
    const std::vector<TvDBDFloatObject*>& InConnectors() const { return FInConnectors; }

    void NotifyListeners(int32_t code);
    // Installs EditorClosed as the editor window's close handling.
    void HookEditorClose(QWidget* form);
    QWidget* HookedForm() const { return FHookedForm; }
    void ScrollIntoView();
    QAction* AddPopupItem(const QString& caption, bool isDefault, std::function<void()> onClick);
    void FinishCreation();

    // Virtual operations.
    void Assign(TPersistent* source) override;
    virtual void SetVisible(bool value);
    virtual void CaptureMouse() {}
    virtual TvDBDFloatObject* ReleaseMouse() { return this; }
    virtual void CalcObjRect() { FObjRectL = TvDBDRect(); }
    virtual void GetHint(QString& text);
    virtual void SetWidthL(int32_t) {}
    virtual void SetHeightL(int32_t) {}
    virtual void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) {}
    virtual void GetTextExtent(QSize& size);
    virtual void GetPictureSize(QSize& size);
    virtual void AddOutConnector(TvDBDFloatObject* c);
    virtual void RemoveOutConnector(TvDBDFloatObject* c);
    virtual void AddInConnector(TvDBDFloatObject* c);
    virtual void RemoveInConnector(TvDBDFloatObject* c);
    virtual void GetOutConnectors(std::vector<TvDBDFloatObject*>& list);
    virtual void GetInConnectors(std::vector<TvDBDFloatObject*>& list);
    virtual void SetSelected(bool value);
    virtual void BeforePopup() {}
    // The hooked editor window closes: its own close handling runs with undo suppressed.
    virtual void EditorClosed(QWidget* sender, QCloseEvent* event);
    virtual void ObjectNotify(TvDBDFloatObject* sender, int32_t code) {}
    // Connector hooks: an end object changed (mark that end for re-anchoring) or is being freed
    // (detach from it).
    virtual void ConnectedObjectChanged(TvDBDFloatObject* end) {}
    virtual void ConnectedObjectFreed(TvDBDFloatObject* end) {}
    virtual void RestoreState(const TvDBDUndoRecord& state);
    virtual void SaveState(TvDBDUndoRecord& state);
    virtual TColor GetBackColor() const { return GetBrushColor(); }
    virtual TColor GetTextColor() const { return GetFontColor(); }
    virtual void GetKey(QString& s) const { s.clear(); }
    virtual void SetBackColor(TColor c) { SetBrushColor(c); }
    virtual void SetTextColor(TColor c) { SetFontColor(c); }
    virtual void Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
                       const TvDBDScalingSystem& scaling) = 0;
    virtual void Invalidate();
    virtual bool IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling) = 0;
    // The object's area in device pixels; empty when it has none.
    virtual QRegion GetRegion(const TvDBDScalingSystem& scaling) = 0;
    virtual int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj);
    virtual void DblClick(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                          Qt::KeyboardModifiers modifiers, const QPoint& pointL,
                          const QPoint& point, int32_t hitKind)
    {
    }
    virtual void MouseLeave(IvDBDWindow* window, const QPoint& pointL, int32_t hitKind) {}
    virtual void MouseDown(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers, const QPoint& pointL,
                           const QPoint& point, int32_t hitKind);
    virtual void MouseMove(IvDBDWindow* window, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers, const QPoint& pointL,
                           const QPoint& point, int32_t hitKind);
    virtual void MouseUp(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                         Qt::KeyboardModifiers modifiers, const QPoint& pointL, const QPoint& point,
                         int32_t hitKind);
    virtual TvDBDObjectAttr* GetObjectAttr() const;
    virtual TvDBDObjectType GetObjectType() const { return vdbdWorkspace; }

protected:
    // Runs in FinishCreation after the object took its type's look and before its bounds are
    // computed: where a class sets up what depends on its virtual operations.
    virtual void Created() {}
    // The after-construction step: ends the construction lock.
    virtual void AfterConstruction();
    // Before deletion: locks, so that the old area is repainted.
    virtual void BeforeDestruction();
    // The setters of the looks that take an undo snapshot: only for a real change, and not for a
    // child changed while its parent is locked (the parent's snapshot covers it).
    void SnapshotLook();
    // Stores a value that differs from the field's within one update and marks the change
    // through changed; a look setter takes its undo snapshot first.
    template <typename T>
    void StoreChange(T& field, const std::type_identity_t<T>& value,
                     void (TvDBDFloatObject::*changed)() = &TvDBDFloatObject::Changed,
                     bool snapshotLook = false)
    {
        if (field == value)
            return;
        if (snapshotLook)
            SnapshotLook();
        BeginUpdate();
        field = value;
        (this->*changed)();
        EndUpdate();
    }
    void SetVisibleField(bool value) { FVisible = value; }
    void SetObjRectL(const TvDBDRect& r) { FObjRectL = r; }
    void SetParentField(TvDBDComplexFloatObject* parent) { FParent = parent; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    TvDBDRect FObjRectL;

private:
    friend class TvDBDComplexFloatObject;
    friend class TvDBDLookCash;

    std::unique_ptr<TvDBDLookCash> FLookCash;
    TvDBDCustomModelPage* FPage;
    TvDBDComplexFloatObject* FParent = nullptr;
    QPoint FBasePointL;
    TvDBDChangeFlags FChangeFlags = 0;
    bool FMovedOnly = false;
    bool FSelected = false;
    QString FText;
    TvDBDRect FTextRectL;
    const QImage* FPicture = nullptr;
    TvDBDRect FPictureRectL;
    std::vector<TvDBDFloatObject*> FConnectors;
    std::vector<TvDBDFloatObject*> FOutConnectors;
    std::vector<TvDBDFloatObject*> FInConnectors;
    bool FVisible = false;
    QPointer<QWidget> FHookedForm;
    int32_t FUpdateCount = 1;
    QBrush FBrush = QBrush(Qt::SolidPattern);
    TColor FBrushColor = clWhite;
    TFont FFont;
    QPen FPen;
    TColor FPenColor = clBlack;
    QPainter::CompositionMode FPenMode = QPainter::CompositionMode_SourceOver;
    int FFontCharset = 1;
    int FFontPitch = 0;
    bool FFreeing = false;

    int GetFontStyleBits() const { return int(FFont.Style.toInt()); }
    void SetFontStyleBits(int value) { SetFontStyle(TFont::TFontStyles::fromInt(value)); }
    int GetPenModeValue() const { return int(FPenMode); }
    void SetPenModeValue(int value) { SetPenMode(QPainter::CompositionMode(value)); }
    void FontMetricsChanged();
};

// A float object made of child float objects; index 0 is the front-most child.
class TvDBDComplexFloatObject : public TvDBDFloatObject {
    Q_OBJECT
public:
    TvDBDComplexFloatObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    ~TvDBDComplexFloatObject() override;

    int ChildCount() const { return FChildren.Count(); }
    TvDBDFloatObject* Child(int i) const { return FChildren[i]; }
    const TvDBDObjectList& Children() const { return FChildren; }
    void SelectChildren(bool value);
    // Add or remove a child under this object's lock.
    void InsertChild(TvDBDFloatObject* obj);
    void ExtractChild(TvDBDFloatObject* obj);
    TvDBDSelectableObject* CaptionChild = nullptr;

    void CalcObjRect() override;
    void GetOutConnectors(std::vector<TvDBDFloatObject*>& list) override;
    void GetInConnectors(std::vector<TvDBDFloatObject*>& list) override;
    void SetSelected(bool value) override;
    void Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
               const TvDBDScalingSystem& scaling) override;
    void Invalidate() override;
    bool IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling) override;
    QRegion GetRegion(const TvDBDScalingSystem& scaling) override;
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj) override;
    virtual void AddChild(TvDBDFloatObject* obj);
    virtual void RemoveChild(TvDBDFloatObject* obj);

protected:
    // The hit of the first visible child, passedOver left out: that child, the object it
    // hit, or this one where the child is no hit target.
    int32_t HitTestChildren(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj,
                            std::initializer_list<const TvDBDFloatObject*> passedOver = {});

private:
    TvDBDObjectList FChildren;
};

// ---------------------------------------------------------------------------
// Options.

class EvDBDOptionsError : public Exception {
public:
    using Exception::Exception;
};

// The numbers of printer pages a page spans and the part of the page one printer page shows.
struct TvDBDPrintLayout {
    int32_t PagesX = 0;
    int32_t PagesY = 0;
    int32_t StepX = 0; // logical units
    int32_t StepY = 0;
};
// A failure of the printer itself; the page-bounds computation swallows it.
class EvDBDPrinterError : public Exception {
public:
    using Exception::Exception;
};
// Lays a page out for printing; installed by the printing layer. Raises on failure.
using TvDBDPrintLayoutFunc = std::function<TvDBDPrintLayout(
    TvDBDCustomModelPage* page, const TPrintOptions& options, bool quiet)>;
void SetvDBDPrintLayoutFunc(TvDBDPrintLayoutFunc func);

class TvDBDCustomModelOptions : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(bool HideSelection READ GetHideSelection WRITE SetHideSelection)
    Q_PROPERTY(bool DrawGrid READ GetDrawGrid WRITE SetDrawGrid)
    Q_PROPERTY(bool SnapToGrid READ GetSnapToGrid WRITE SetSnapToGrid)
    Q_PROPERTY(int GridXSize READ GetGridXSize WRITE SetGridXSize)
    Q_PROPERTY(int GridYSize READ GetGridYSize WRITE SetGridYSize)
    Q_PROPERTY(bool DrawPageBounds READ GetDrawPageBounds WRITE SetDrawPageBounds)
    Q_PROPERTY(bool BringFocusedToFront READ GetBringFocusedToFront WRITE SetBringFocusedToFront)

public:
    // The model's own options (page nullptr) or a page's copy of the model's.
    TvDBDCustomModelOptions(TvDBDCustomModel* model, TvDBDCustomModelPage* page);
    ~TvDBDCustomModelOptions() override;
    void Assign(TPersistent* source) override;
    virtual void CreateAttrs();
    virtual void SetDefaults(bool keepGrid);
    virtual int32_t Query() const { return 0; }

    TvDBDCustomModel* Model() const { return FModel; }
    TvDBDCustomModelPage* Page() const { return FPage; }
    TvDBDObjectAttr* ObjectAttr(TvDBDObjectType type) const
    {
        return FObjectAttrs[size_t(type)].get();
    }
    static QString ObjectTypeName(TvDBDObjectType type);
    TvDBDRect ModelRect() const { return FModelRect; }
    void SetModelRect(const TvDBDRect& r) { FModelRect = r; }
    bool UpdatePrintPageCount(bool force, bool quiet);

    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value) { FHideSelection = value; }
    bool GetDrawGrid() const { return FDrawGrid; }
    void SetDrawGrid(bool value);
    bool GetSnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool value) { FSnapToGrid = value; }
    int GetGridXSize() const { return FGridXSize; }
    void SetGridXSize(int value);
    int GetGridYSize() const { return FGridYSize; }
    void SetGridYSize(int value);
    bool GetDrawPageBounds() const { return FDrawPageBounds; }
    void SetDrawPageBounds(bool value);
    bool GetBringFocusedToFront() const { return FBringFocusedToFront; }
    void SetBringFocusedToFront(bool value) { FBringFocusedToFront = value; }

    int32_t PrintPagesX = 0;
    int32_t PrintPagesY = 0;
    // The printed page size in logical units, from the last layout (0 when unknown).
    int32_t PrintStepX = 0;
    int32_t PrintStepY = 0;
    int64_t PrintPagesTick = 0;

protected:
    void PageRepaint();
    // Stores a value that differs from the field's and repaints the page.
    template <typename T> void SetAndRepaint(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        PageRepaint();
    }

private:
    TvDBDCustomModel* FModel;
    TvDBDCustomModelPage* FPage;
    bool FHideSelection = false;
    bool FDrawGrid = true;
    bool FSnapToGrid = true;
    int FGridXSize = 10;
    int FGridYSize = 10;
    bool FDrawPageBounds = true;
    TvDBDRect FModelRect{0, 0, 10000, 10000};
    bool FBringFocusedToFront = false;
    std::array<std::unique_ptr<TvDBDObjectAttr>, vdbdObjectTypeCount> FObjectAttrs;
};

// ---------------------------------------------------------------------------
// Object adder.

// Creates a float object where the canvas is clicked.
class TvDBDFloatObjectAdder {
public:
    TvDBDFloatObjectAdder(TvDBDCustomModel* model, TvDBDFloatObjectClass objectClass);
    virtual ~TvDBDFloatObjectAdder() = default;
    virtual TvDBDFloatObject* CreateObject();
    virtual void SetupObject(TvDBDFloatObject* obj);
    virtual void MouseDown(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers, const QPoint& pointL,
                           const QPoint& point, int32_t hitKind);
    // One undo group: creates and sets up the object, then drops the adder (this object).
    TvDBDFloatObject* Execute();

    TvDBDCustomModel* Model;
    TvDBDFloatObjectClass ObjectClass;
    QPoint ClickPointL;
};

// ---------------------------------------------------------------------------
// Model.

class TvDBDCustomModel : public TComponent {
    Q_OBJECT
    Q_PROPERTY(harlock::TPrintOptions* PrintOptions READ PrintOptions WRITE SetPrintOptions)
public:
    using OptionsFactory = std::function<TvDBDCustomModelOptions*(TvDBDCustomModel* model,
                                                                  TvDBDCustomModelPage* page)>;
    using PageFactory = std::function<TvDBDCustomModelPage*(TvDBDCustomModel* model, int index)>;
    using TvDBDModelPageEvent = std::function<void(TvDBDCustomModelPage* page)>;

    explicit TvDBDCustomModel(QObject* owner = nullptr, OptionsFactory optionsClass = {});
    ~TvDBDCustomModel() override;

    TvDBDCustomModelOptions* Options() const { return FOptions.get(); }
    // The options class of the model and of its pages.
    const OptionsFactory& GetOptionsClass() const { return FOptionsClass; }
    TPrintOptions* PrintOptions() const { return FPrintOptions.get(); }
    void SetPrintOptions(const TPrintOptions* value)
    {
        FPrintOptions->Assign(const_cast<TPrintOptions*>(value));
    }
    bool IsDestroying() const { return FDestroying; }

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // A change of the diagram for the host (ChangeReported): at once, or, while the model or
    // the page is inside an update, once when the outermost update ends. A view's pass over
    // a page's objects for a new zoom or origin changes nothing of the diagram: what its
    // objects report in it is dropped.
    void ReportChange(const TvDBDCustomModelPage* page);
    // The changes one object's update brings about (its parts, its connectors) make one report.
    void BeginChangeGroup() { ++FChangeGroups; }
    void EndChangeGroup();
    // The changes made while it lives (a step replayed, every box re-read) make one report.
    class TChangeGroupGuard {
    public:
        explicit TChangeGroupGuard(TvDBDCustomModel* model) : FModel(model)
        {
            FModel->BeginChangeGroup();
        }
        ~TChangeGroupGuard() { FModel->EndChangeGroup(); }
        TChangeGroupGuard(const TChangeGroupGuard&) = delete;
        TChangeGroupGuard& operator=(const TChangeGroupGuard&) = delete;

    private:
        TvDBDCustomModel* FModel;
    };
    void BeginViewPass() { ++FViewPasses; }
    void EndViewPass();
    bool InViewPass() const { return FViewPasses > 0; }
    bool ChangePending() const { return FChangePending; }
    // Off: every change is reported at once, inside updates too (a diagram file read in the
    // designer window, whose routes were saved as the view followed each step).
    bool HoldChanges = true;
    // Reports a held change once no update is open any more.
    void FlushChange();

    int WindowCount() const { return int(FWindows.size()); }
    IvDBDWindow* Window(int i) const { return FWindows[size_t(i)]; }
    void AddWindow(IvDBDWindow* w);
    void RemoveWindow(IvDBDWindow* w);
    void InvalidateWindows();
    // While it lives, a change of many objects (a step replayed, boxes dropped or re-read)
    // repaints every window whole once at its end instead of each object its own parts.
    class TWholeRepaintGuard {
    public:
        explicit TWholeRepaintGuard(TvDBDCustomModel* model) : FModel(model)
        {
            ++FModel->FWholeRepaints;
        }
        ~TWholeRepaintGuard()
        {
            if (--FModel->FWholeRepaints == 0 && !FModel->FDestroying)
                FModel->InvalidateWindows();
        }
        TWholeRepaintGuard(const TWholeRepaintGuard&) = delete;
        TWholeRepaintGuard& operator=(const TWholeRepaintGuard&) = delete;

    private:
        TvDBDCustomModel* FModel;
    };
    bool RepaintsWhole() const { return FWholeRepaints > 0; }

    int TopObjectCount() const { return FTopObjects.Count(); }
    TvDBDFloatObject* TopObject(int i) const { return FTopObjects[i]; }
    const TvDBDObjectList& AllObjects() const { return FAllObjects; }
    void AddObject(TvDBDFloatObject* obj) { FAllObjects.Add(obj); }
    void RemoveObject(TvDBDFloatObject* obj);
    // Between the two, freed objects leave the history in one pass at the end instead of a
    // pass each (freeing a page of thousands of boxes).
    void BeginFreeingMany() { ++FFreeingMany; }
    void EndFreeingMany();
    void AddTopObject(TvDBDFloatObject* obj) { FTopObjects.Add(obj); }
    void RemoveTopObject(TvDBDFloatObject* obj) { FTopObjects.Remove(obj); }

    int PageCount() const { return int(FPages.size()); }
    TvDBDCustomModelPage* Page(int i) const { return FPages[size_t(i)]; }
    int IndexOfPage(const TvDBDCustomModelPage* page) const;
    TvDBDCustomModelPage* NewPage();
    int RegisterPage(TvDBDCustomModelPage* page, int index);
    void UnregisterPage(TvDBDCustomModelPage* page);
    void DeletePage(TvDBDCustomModelPage* page);
    void MovePage(int from, int to);
    void ClearPages();
    TvDBDCustomModelPage* CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(TvDBDCustomModelPage* page);
    // The pages' names, each with its page.
    void FillTabs(QStringList& tabs, std::vector<TvDBDCustomModelPage*>& objects) const;
    PageFactory PageClass;

    TvDBDFloatObjectAdder* Adder() const { return FAdder.get(); }
    void SetAdder(std::unique_ptr<TvDBDFloatObjectAdder> adder);
    std::function<void(QObject* sender)> ObjAdderDestroyed;
    std::function<void(QObject* sender)> ObjAdderChanged;

    bool LocateObject(const QString& text, bool caseSensitive);
    // Prints every page, each with its own print options, into one print document.
    void PrintAllPages();

    // Undo: one step of the stack per record, or per group of records.
    void RecordUndo(TvDBDFloatObject* obj);
    void PushUndo(TvDBDFloatObject* obj, bool hidden);
    void PushUndoHidden(TvDBDFloatObject* obj) { PushUndo(obj, true); }
    void SetUndoGrouping(bool value);
    bool UndoGrouping() const { return FUndoGrouping; }
    int Undo();
    int Redo();
    // The objects the last Undo or Redo made visible again.
    int ReplayShownCount() const { return FReplayShown; }
    bool CanUndo() const { return FUndoStack->canUndo(); }
    bool CanRedo() const { return FUndoStack->canRedo(); }
    // Drops the steps from the N-th on.
    void ClearUndoFrom(int n);
    int UndoCount() const { return FUndoStack->count(); }
    int UndoPos() const { return FUndoStack->index() - 1; }
    // Record R of step I.
    const TvDBDUndoRecord& UndoEntry(int i, int r = 0) const;
    int UndoEntryCount(int i) const;
    bool UndoDisabled = false;
    int32_t UndoGroupCounter = 0;
    // Set while history is being replayed.
    bool IsReplaying() const { return FReplaying; }

    std::function<void(TvDBDCustomModelPage* page)> OnPageNameChanged;
    TvDBDModelPageEvent OnPageAfterRegister;
    TvDBDModelPageEvent OnPageBeforeUnregister;
    TvDBDModelPageEvent OnPageCurrentChanged;
    std::function<void(TvDBDCustomModel* sender)> OnUndoChanged;
    std::function<void(QObject* sender)> OnPagesSetChanged;

    // The last logical pointer position of a canvas, for the host.
    QPoint LastPointL;

protected:
    // A change reported (ReportChange) reaches the host.
    virtual void ChangeReported() {}

private:
    void PagesSetChanged();
    void CurrentChanged();
    friend class TvDBDUndoCommand;
    // Replays one step's records: backwards for undo, forwards for redo.
    void ReplayStep(std::vector<TvDBDUndoRecord>& records, bool backwards);
    void SwapState(TvDBDFloatObject* obj, TvDBDUndoRecord& entry);
    TvDBDFloatObject* FindKeyed(const TvDBDUndoRecord& entry) const;
    TvDBDFloatObject* EntryObject(const TvDBDUndoRecord& entry) const;

    OptionsFactory FOptionsClass;
    std::unique_ptr<TvDBDCustomModelOptions> FOptions;
    std::unique_ptr<TPrintOptions> FPrintOptions;
    int32_t FUpdateCount = 0;
    int32_t FWholeRepaints = 0;
    int32_t FViewPasses = 0;
    int32_t FChangeGroups = 0;
    bool FChangePending = false;
    std::vector<IvDBDWindow*> FWindows;
    std::unique_ptr<TvDBDFloatObjectAdder> FAdder;
    std::vector<TvDBDCustomModelPage*> FPages;
    TvDBDCustomModelPage* FCurrentPage = nullptr;
    bool FUndoGrouping = false;
    bool FReplaying = false;
    bool FDestroying = false;
    TvDBDObjectList FAllObjects;
    TvDBDObjectList FTopObjects;
    int32_t FFreeingMany = 0;
    std::unordered_set<TvDBDFloatObject*> FFreedPending;
    void ForgetFreed(const std::unordered_set<TvDBDFloatObject*>& freed);
    // Replays one step of the undo stack (undo or redo) as one change group and gives the
    // records it applied; OnUndoChanged follows when it applied one, or always where told.
    int ReplayStep(void (QUndoStack::*step)(), bool notifyAlways);
    std::unique_ptr<QUndoStack> FUndoStack = std::make_unique<QUndoStack>();
    // While the stack is rebuilt its steps neither merge nor replay.
    bool FRebuildingUndo = false;
    // What the last replayed step applied, and what it threw.
    int FReplayCount = 0;
    int FReplayShown = 0;
    std::exception_ptr FReplayError;
};

// ---------------------------------------------------------------------------
// Pages and view ports.

// One canvas's zoom and scroll origin on one page.
class TvDBDPageViewPort {
public:
    TvDBDPageViewPort(TvDBDCustomModelPage* page, IvDBDWindow* window);
    TvDBDPageViewPort(TvDBDCustomModelPage* page, const QString& name, int32_t zoom,
                      int32_t originX, int32_t originY);
    void ClientToLogical(const QPoint& p, QPoint& q) const { q = Scaling.DtoLPoint(p); }
    void LogicalToClient(const QPoint& p, QPoint& q) const { q = Scaling.LtoDPoint(p); }
    void LogicalRectToClient(const TvDBDRect& r, TvDBDRect& q) const { q = Scaling.LtoDRect(r); }
    int32_t OriginX() const { return Scaling.OriginX; }
    int32_t OriginY() const { return Scaling.OriginY; }
    int32_t Zoom() const { return Scaling.Zoom; }
    void UpdateScrollBars();

    TvDBDScalingSystem Scaling;
    TvDBDCustomModelPage* Page;
    IvDBDWindow* Window = nullptr;
    QString Name;
};

class TvDBDCustomModelPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(harlock::TvDBDCustomModelOptions* Options READ Options)
    Q_PROPERTY(harlock::TPrintOptions* PrintOptions READ PrintOptions WRITE SetPrintOptions)

public:
    TvDBDCustomModelPage(TvDBDCustomModel* model, int index);
    ~TvDBDCustomModelPage() override;

    TvDBDCustomModel* Model() const { return FModel; }
    QString Name() const { return FName; }
    void SetName(const QString& value);
    QString GUID;
    TvDBDCustomModelOptions* Options() const { return FOptions.get(); }
    TPrintOptions* PrintOptions() const { return FPrintOptions.get(); }
    void SetPrintOptions(const TPrintOptions* value)
    {
        FPrintOptions->Assign(const_cast<TPrintOptions*>(value));
    }
    // Computed when read after a change (not while the page is in an update).
    TvDBDRect ContentRectL() const;
    IvDBDWindow* LastWindow = nullptr;

    // Virtual operations.
    virtual void Activated() {}
    virtual void Deactivated() {}
    virtual void MouseDownEmpty(IvDBDWindow* window, Qt::MouseButton button,
                                Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                const QPoint& pointL, const QPoint& point, int32_t hitKind)
    {
    }
    virtual void MouseUpEmpty(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers, const QPoint& pointL,
                              const QPoint& point, int32_t hitKind)
    {
    }
    virtual TvDBDFloatObject* FindByPrefix(const QString& text, bool caseSensitive) const;
    // The objects of the list (all when empty) laid out anew. A runner, when given, runs the
    // arrangement's computation (which touches no object), say in a worker, and returns once it
    // has ended; calling stop ends it early, and nothing moves then.
    using TArrangeRunner = std::function<void(const std::function<void()>& compute,
                                              const std::function<void()>& stop)>;
    // Breathe, when given, runs after every few objects moved (the page is inside its update).
    virtual void Arrange(const std::vector<TvDBDFloatObject*>& list,
                         const TArrangeRunner& runner = {},
                         const std::function<void()>& breathe = {})
    {
    }

    // Objects.
    int ObjectCount() const { return FObjects.Count(); }
    TvDBDFloatObject* Objects(int i) const { return FObjects[i]; }
    const TvDBDObjectList& ObjectList() const { return FObjects; }
    const TvDBDObjectList& AllObjects() const { return FAllObjects; }
    int SelectedCount() const { return FSelection.Count(); }
    TvDBDFloatObject* Selection(int i) const { return FSelection[i]; }
    const TvDBDObjectList& SelectionList() const { return FSelection; }
    TvDBDFloatObject* HotObject = nullptr;
    TvDBDFloatObject* FocusedObject() const { return FFocusedObject; }
    void RegisterObject(TvDBDFloatObject* obj);
    void UnregisterObject(TvDBDFloatObject* obj);
    void AddTopObject(TvDBDFloatObject* obj);
    void RemoveTopObject(TvDBDFloatObject* obj);
    // Moves a top-level object to the index in the page's object order.
    void MoveObject(TvDBDFloatObject* obj, int index);
    // Objects by the name their kind keeps (boxes tell their renames), in no order; null
    // when none has the name.
    const std::vector<TvDBDFloatObject*>* ObjectsNamed(const QString& name) const;
    void ObjectRenamed(TvDBDFloatObject* obj, const QString& oldName, const QString& newName);
    void AddToSelection(TvDBDFloatObject* obj);
    void RemoveFromSelection(TvDBDFloatObject* obj);
    int Select(TvDBDFloatObject* obj);
    void SelectAll();
    void ClearSelection();
    void SelectInRect(const TvDBDRect& rectL);
    void GetSelectedMovables(std::vector<TvDBDFloatObject*>& list) const;
    void SetFocusedObject(TvDBDFloatObject* obj);
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj);
    // Frees every top-level object.
    void Clear();

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool IsUpdating() const;
    int32_t UpdateCount() const { return FUpdateCount; }
    void UpdateContentRect();
    void InvalidateWindows();
    void OptionsChanged();

    // Painting. The list is the objects to draw (nullptr: all top-level objects).
    int Paint(QPainter& canvas, const TvDBDScalingSystem& scaling, bool buffered,
              const std::vector<TvDBDFloatObject*>* list);
    int DrawToMetafile(QPicture& metafile, int32_t zoom, const std::vector<TvDBDFloatObject*>* list,
                       const TvDBDRect& rectL);
    // The same drawing into an open painter on any device (an SVG generator, say); size takes
    // the drawing's size.
    int DrawToMetafile(QPainter& canvas, int32_t zoom, const std::vector<TvDBDFloatObject*>* list,
                       const TvDBDRect& rectL, QSize* size = nullptr);
    QSize MetafileSize(int32_t zoom, const TvDBDRect& rectL) const;
    int DrawToBitmap(QImage& bitmap, int32_t zoom, const std::vector<TvDBDFloatObject*>* list,
                     const TvDBDRect& rectL);
    // The same picture painted in bands of bandHeight rows from the top; after each band
    // bandDone gets the count of rows that are final.
    void DrawToBitmapBands(QImage& bitmap, int32_t zoom, const TvDBDRect& rectL, int bandHeight,
                           const std::function<void(int rows)>& bandDone);
    // Prints the page over printer sheets with the options (nullptr: its own print options).
    void Print(const TPrintOptions* options);

    int32_t SnapX(int32_t x) const;
    int32_t SnapY(int32_t y) const;
    void SnapPoint(const QPoint& p, QPoint& q) const;
    void SnapPointX(const QPoint& p, QPoint& q) const;
    void SnapPointY(const QPoint& p, QPoint& q) const;

    TvDBDPageViewPort* GetViewPort(IvDBDWindow* window);
    int ViewPortCount() const { return int(FViewPorts.size()); }
    TvDBDPageViewPort* ViewPorts(int i) const { return FViewPorts[size_t(i)].get(); }
    // Adds a view port read from a diagram (no window bound).
    TvDBDPageViewPort* AddViewPort(const QString& name, int32_t zoom, int32_t originX,
                                   int32_t originY);
    // A window that goes unbinds its view ports (they keep its zoom and origin by name).
    void ReleaseViewPorts(IvDBDWindow* window);

private:
    void PaintLayers(QPainter& canvas, const QRegion& region, const TvDBDScalingSystem& scaling,
                     bool buffered, const std::vector<TvDBDFloatObject*>& list, int& drawn);

    TvDBDCustomModel* FModel;
    QString FName;
    std::unique_ptr<TvDBDCustomModelOptions> FOptions;
    std::unique_ptr<TPrintOptions> FPrintOptions;
    mutable TvDBDRect FContentRectL;
    mutable bool FContentDirty = false;
    int32_t FUpdateCount = 0;
    std::vector<std::unique_ptr<TvDBDPageViewPort>> FViewPorts;
    TvDBDObjectList FAllObjects;
    TvDBDObjectList FObjects;
    TvDBDObjectList FSelection;
    TvDBDFloatObject* FFocusedObject = nullptr;
    QHash<QString, std::vector<TvDBDFloatObject*>> FNamed;
};

// The default name of a new page.
QString vDBDDefaultPageName();

// ---------------------------------------------------------------------------
// Entity metadata a host hands over in one call.

enum TvDBDParamType : uint8_t { ptIn, ptOut, ptInOut, ptReturn };

struct TvDBDColumnEntry {
    QString Name;
    QString Domain;
    bool NotNull = false;
    QString DataType;
    bool IsAutoInc = false;
    TvDBDParamType Kind = ptIn;
    QString Suffix;
};

struct TvDBDKeyEntry {
    QString Name;
    QStringList Columns;
    // Foreign keys only.
    QString Caption;
    QString RefItem;
    QStringList RefColumns;
};

class TvDBDEntityMetadata {
public:
    void Clear();
    int ColumnCount() const { return int(Columns.size()); }
    TvDBDColumnEntry* FindColumn(const QString& name, TvDBDParamType kind) const;
    int UniqueKeyCount() const { return int(UniqueKeys.size()); }
    int ForeignKeyCount() const { return int(ForeignKeys.size()); }
    TvDBDKeyEntry* FindForeignKey(const QString& name) const;
    TvDBDKeyEntry* FindKeyByColumns(const QStringList& names) const;
    bool IsInPrimaryKey(const QString& column) const;
    bool IsInUniqueKey(const QString& column) const;
    bool IsInForeignKey(const QString& column) const;
    QString KeyMarks(const QString& column) const;
    QString OptionalMark(const TvDBDColumnEntry& column) const;

    std::vector<std::unique_ptr<TvDBDColumnEntry>> Columns;
    std::unique_ptr<TvDBDKeyEntry> PrimaryKey;
    std::vector<std::unique_ptr<TvDBDKeyEntry>> UniqueKeys;
    std::vector<std::unique_ptr<TvDBDKeyEntry>> ForeignKeys;
    std::vector<std::unique_ptr<TvDBDKeyEntry>> Indices;
    QString Caption;
    bool MarkOptional = false;
};

} // namespace harlock
