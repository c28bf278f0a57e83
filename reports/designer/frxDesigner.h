#pragma once

// The report designer: the pages of a report document on tabs (the report pages and the
// data page), the bands of a page stacked by kind, its objects selected, moved and
// resized with the mouse or the arrow keys on a snapping grid, an inspector of the
// selection's properties and a tree of the report's datasets, fields and variables.
// Every change takes a snapshot of the document first, so undo and redo give back the
// document exactly; cut, copy and paste carry objects as report XML.

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabBar;
class QTreeWidget;

namespace harlock {

class TcxVerticalGrid;
class TfrxComponent;
class TfrxDesigner;
class TfrxDesignerCanvas;
class TfrxReport;

// The band classes in the order they stack on a page.
const QStringList& frxBandClasses();
bool frxIsBand(const QString& className);
// The caption of a band class ("Master Data" for TfrxMasterData).
QString frxBandCaption(const QString& className);

// One paper size of the page settings: its name, its size code and its size in mm.
struct TfrxPaperSize {
    QString Name;
    int Code = 0;
    double Width = 0, Height = 0;
};
const std::vector<TfrxPaperSize>& frxPaperSizes();
// The custom size code.
inline constexpr int frxCustomPaper = 256;

// What the page settings edit, in mm.
struct TfrxPageSettings {
    int PaperSize = 9;
    double PaperWidth = 210, PaperHeight = 297;
    bool Landscape = false;
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;
    int Columns = 0;
    double ColumnGap = 0;
    bool PrintOnPreviousPage = false;

    void Read(const TfrxComponent& page);
    void Apply(TfrxComponent& page) const;
};

// The report options.
struct TfrxReportOptions {
    bool DoublePass = false;
    QString Name;
    QString Description;
};

// The dialogs of the designer; tests answer them (the built-in dialog when unset).
struct TfrxDesignerDialogs {
    std::function<bool(TfrxPageSettings& settings)> PageSettings;
    std::function<bool(TfrxReportOptions& options)> ReportOptions;
};
TfrxDesignerDialogs& frxDesignerDialogs();

class TfrxDesigner : public QWidget {
    Q_OBJECT
public:
    explicit TfrxDesigner(QWidget* parent = nullptr);
    ~TfrxDesigner() override;

    // The document designed (not owned); undo, redo and the selection start afresh.
    void SetReport(TfrxReport* report);
    TfrxReport* Report() const { return FReport; }
    // The document was replaced from outside (loaded, cleared): shown anew.
    void ReportReloaded();

    bool Modified() const { return FModified; }
    void SetModified(bool value);

    // ---- pages: the report pages, then the data page when the document has one
    int PageCount() const;
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int index);
    TfrxComponent* CurrentPage() const;
    bool IsDataPageShown() const;

    // ---- selection
    const QList<TfrxComponent*>& Selection() const { return FSelection; }
    void Select(const QList<TfrxComponent*>& objects);
    void SelectAll();
    // The band new objects go to: the selected band, the band of the selection, the band
    // last clicked, else the page's first band.
    TfrxComponent* TargetBand() const;
    void SetInsertPoint(TfrxComponent* band, QPointF position);

    // ---- commands (each one undoable)
    TfrxComponent* InsertBand(const QString& className);
    // A view of the class in the target band at the insert point; nullptr without a band.
    TfrxComponent* InsertObject(const QString& className);
    // A memo "[dataset."field"]" (or "[variable]" for an empty dataset) at a point of a band.
    TfrxComponent* DropField(const QString& dataSet, const QString& field, TfrxComponent* band, QPointF position);
    // Moves (or with resize sizes) the selected objects by a distance; snapped to the grid
    // when asked and the grid snaps.
    void MoveSelection(double dx, double dy, bool snap = true);
    // An arrow key on the canvas: moves the selection a grid step (Ctrl: one pixel, not
    // snapped; Shift: resizes); false for other keys.
    bool ArrowKey(int key, Qt::KeyboardModifiers modifiers);

    void ResizeSelection(double dw, double dh, bool snap = true);
    // Sets one property of an object (empty value: removed).
    void SetObjectProp(TfrxComponent* object, const QString& name, const QString& value);
    void DeleteSelection();
    void NewPage();
    void DeletePage();
    bool EditPageSettings();
    bool EditReportOptions();

    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    void Undo();
    void Redo();

    // The selected objects as report XML; nothing selected gives empty bytes.
    QByteArray SelectionXML() const;
    // Objects of report XML pasted into the target band (names made unique); false when
    // the XML is not a report's or holds no object that a band can take.
    bool PasteXML(const QByteArray& xml);
    void CopySelection();
    void CutSelection();
    bool Paste();

    // ---- grid
    double GridSize() const { return FGridSize; }
    void SetGridSize(double value);
    bool SnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool value) { FSnapToGrid = value; }
    bool ShowGrid() const { return FShowGrid; }
    double Snap(double value) const;

    // Restacks the bands of a page by kind, each under its caption strip.
    static void StackBands(TfrxComponent& page);
    // A name of the base unused in the document ("Memo1", "Memo2", ...).
    QString UniqueName(const QString& base) const;

    // Around a change made from outside the commands: a snapshot first, then shown.
    void BeginChange();
    void EndChange();
    // A mouse drag: one snapshot when it starts, dropped when nothing changed. Objects
    // dragged onto another band of the page belong to that band when it ends.
    void BeginDrag();
    void EndDrag();

    // ---- parts
    TfrxDesignerCanvas* Canvas() const { return FCanvas; }
    TcxVerticalGrid* Inspector() const { return FInspector; }
    QTreeWidget* DataTree() const { return FDataTree; }
    QTabBar* PageTabs() const { return FTabs; }
    void RefreshInspector();
    void RefreshDataTree();

    // The menus: File (its commands call the hooks below), Edit, Report and View.
    QMenu* miFile = nullptr;
    QMenu* miEdit = nullptr;
    QMenu* miReport = nullptr;
    QMenu* miView = nullptr;
    QList<QMenu*> Menus() const { return {miFile, miEdit, miReport, miView}; }
    QAction* aNew = nullptr;
    QAction* aOpen = nullptr;
    QAction* aSave = nullptr;
    QAction* aSaveAs = nullptr;
    QAction* aPreview = nullptr;
    QAction* aClose = nullptr;
    QAction* aUndo = nullptr;
    QAction* aRedo = nullptr;
    QAction* aCut = nullptr;
    QAction* aCopy = nullptr;
    QAction* aPaste = nullptr;
    QAction* aDelete = nullptr;
    QAction* aSelectAll = nullptr;
    QAction* aInsertMemo = nullptr;
    QAction* aInsertRich = nullptr;
    QAction* aInsertLine = nullptr;
    QAction* aInsertPicture = nullptr;
    QAction* aNewPage = nullptr;
    QAction* aDeletePage = nullptr;
    QAction* aPageSettings = nullptr;
    QAction* aReportOptions = nullptr;
    QAction* aShowGrid = nullptr;
    QAction* aSnapToGrid = nullptr;
    QAction* aShowInspector = nullptr;
    QAction* aShowDataTree = nullptr;
    // The band insertion commands, one per band class.
    QList<QAction*> BandActions;

    std::function<void()> OnNew, OnOpen, OnSave, OnSaveAs, OnPreview, OnClose;

signals:
    // After every change of the document.
    void Changed();
    void ModifiedChanged(bool modified);
    void SelectionChanged();

private:
    void CreateActions();
    void UpdateActions();
    void RebuildTabs();
    void Snapshot();
    void MoveDraggedIntoBands();
    void Restore(const QByteArray& xml);
    void Changes();
    QStringList SelectionNames() const;
    void SelectNames(const QStringList& names);
    void InspectorEdited(const QString& prop, const QVariant& value);

    TfrxReport* FReport = nullptr;
    bool FModified = false;
    int FPageIndex = 0;
    QList<TfrxComponent*> FSelection;
    TfrxComponent* FInsertBand = nullptr;
    QPointF FInsertPoint;
    std::vector<QByteArray> FUndo, FRedo;
    QByteArray FDragStart;
    bool FDragging = false;
    double FGridSize = 4;
    bool FSnapToGrid = true, FShowGrid = true;
    bool FRefreshingInspector = false;

    QTabBar* FTabs = nullptr;
    QScrollArea* FScroll = nullptr;
    TfrxDesignerCanvas* FCanvas = nullptr;
    QSplitter* FSplitter = nullptr;
    TcxVerticalGrid* FInspector = nullptr;
    QTreeWidget* FDataTree = nullptr;
};


// The drawing surface of the designer: one page with its margins, the grid, the bands
// under their caption strips and their objects; objects of kinds the designer does not
// draw show as named frames. Mouse: a click selects (Shift adds or removes), a drag moves
// the selection, the handles of one selected object resize it; fields dropped from the
// data tree become memos.
class TfrxDesignerCanvas : public QWidget {
    Q_OBJECT
public:
    // The height of a band's caption strip and the space around the page, in pixels.
    static constexpr double CaptionHeight = 18;
    static constexpr int PageOffset = 16;
    // The mime type of a field dragged from the data tree ("dataset\nfield").
    static const char* const FieldMimeType;

    explicit TfrxDesignerCanvas(TfrxDesigner* designer);

    // Sizes the surface to the page.
    void UpdateSize();
    // The page's content origin (the top-left margin corner) in widget coordinates.
    QPointF ContentOrigin() const;
    // A band's and an object's rectangle in widget coordinates.
    QRectF BandRect(const TfrxComponent& band) const;
    QRectF ObjectRect(const TfrxComponent& object) const;
    // The band at a widget point (caption strip excluded), or nullptr.
    TfrxComponent* BandAt(QPointF point) const;
    // The band whose caption strip holds a widget point, or nullptr.
    TfrxComponent* CaptionAt(QPointF point) const;
    // The topmost object at a widget point, or nullptr.
    TfrxComponent* ObjectAt(QPointF point) const;
    // A widget point as a position inside a band.
    QPointF ToBand(const TfrxComponent& band, QPointF point) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum TDragMode { dmNone, dmMove, dmResize, dmBandResize };
    void PaintObject(QPainter& painter, const TfrxComponent& object, const QRectF& rect);
    // The resize handle of the one selected object under a point.
    bool OnHandle(QPointF point) const;

    TfrxDesigner* FDesigner;
    TDragMode FMode = dmNone;
    QPointF FPressPoint;
    QPointF FApplied;
    bool FStarted = false;
    TfrxComponent* FBand = nullptr;
    // Fonts by name, height and style; the grid's tile.
    // By font name, height and style; filled while painting and measuring.
    mutable QHash<QString, QFont> FFonts;
    const QFont& MemoFont(const TfrxComponent& memo) const;
    QPixmap FGridTile;
};

} // namespace harlock
