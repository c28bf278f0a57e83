#pragma once
// The designer window of any database: the diagram model on a canvas with a navigator, page
// tabs, an error pane and the object list; its diagram files, the placing of objects, changes
// made elsewhere, and the editing, picture and print commands. The window of a server kind
// answers the model's host questions and reads the objects the boxes show.

#include "shell/BaseDBDependF.h"
#include "designer/core/vDBDClasses.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QListWidget;
class QSplitter;
class QTabBar;

namespace harlock {

class TAction;
class TcxTreeList;
class TcxTreeListNode;
class TvDBDCustomItemsList;
class TvDBDFloatObject;
class TObjectListController;
class TDragTarget;
class TExplorerObject;
class TBarManager;
class TBarSubItem;
class TMetaObject;
class TvDBDModel;
class TvDBDesignWindow;
class TvDBDCommentEditor;
class TvDBDCustomModelPage;

class TfmBaseVDBD : public TfmBaseDBDependTool {
    Q_OBJECT
public:
    explicit TfmBaseVDBD(QWidget* parent = nullptr);
    ~TfmBaseVDBD() override;

    TvDBDModel* Model() const { return dm; }
    TvDBDesignWindow* Canvas() const { return Main; }
    QTabBar* PageTabs() const { return tcPages; }
    QListWidget* ErrorList() const { return tlErrors; }
    // The boxes of tables, views and procedures on the current page, and the page's name.
    int CurrentPageBoxCount() const;
    QString CurrentPageName() const;
    TBarManager* GetToolbars() const override { return FBars; }

    // A new database starts a new diagram, or its last one when the designer settings say so.
    void SetDatabase(TMetaDatabase* database) override;
    QString GetToolRegistryKey() const override;
    // The diagram file last kept for the database ("DiagramName"); empty when none.
    QString StoredDiagramName() const;
    bool IsModified() const override { return HasUnsavedChanges(); }
    // The object kinds the window lists and places (2 table, 28 view, 26 procedure).
    virtual QList<int32_t> GetObjectKinds() const;

    // ---- Diagram files ----
    QString FileName() const { return FFileName; }
    QByteArray GetDiagramText() const;
    bool HasUnsavedChanges() const { return GetDiagramText() != FSavedText; }
    // Asks before unsaved changes are lost; false when the user cancelled.
    bool CheckSaved();
    void NewDiagram();
    // Loads a diagram file; false (with the error shown) when it can't be read.
    bool OpenDiagram(const QString& fileName);
    bool SaveDiagram();
    bool SaveDiagramAs();
    // What Save As offers: the file name, or for an untitled diagram "Diagram" and the smallest
    // number without a ".ddg" file of that name in the current folder.
    QString ProposedFileName() const;
    void ExecuteOpen();

    // ---- Pages ----
    // The name itself for a number below 1, else the name, " - " and the number, the number
    // counting on while another page has that name.
    QString UniquePageName(const QString& name, int number) const;
    TvDBDCustomModelPage* AddPage();
    // The page goes; a new empty page stands in for the last one.
    void DeletePage(TvDBDCustomModelPage* page);
    void DeleteAllPages();

    // ---- Keyboard and search ----
    // What the Delete key does on the canvas: the selected boxes and comments (a selected row
    // counting as its box) leave the diagram, hidden while undo records, so that undo brings
    // them back, else freed. The number of boxes taken.
    int DeleteSelection();
    // Incremental search: the box under the status line and its text colour.
    void SetIncSearch(bool on);
    bool IncSearchOn() const;
    QLineEdit* IncSearchBox() const { return teIncSearch; }

    // ---- Extract Metadata ----
    // The names of the table boxes of every page, sorted, without repeats.
    QStringList DiagramTableNames() const;
    // The definitions of the diagram's tables as a new SQL script; false when nothing was
    // extracted (here: never, the server kind's window extracts).
    virtual bool ExtractMetadata() { return false; }

    // ---- Changes made elsewhere ----
    void ObjectChanged(const QString& objectName, const QString& subObjectName, int32_t objectKind,
                       int32_t subObjectKind, QObject* sender, const QString& newName) override;
    // A rename done in the explorer: the boxes of the object (or the rows of a column) follow.
    void ObjectRenamed(const TExplorerObject* oldObject, const TExplorerObject* newObject);

    // ---- Database objects ----
    // Reads every object of the window's kinds into a page (a new one when the current page
    // holds objects), arranges and fits it. The number of boxes added; -1 when the user cancelled.
    // The read runs in a worker and the boxes are placed in slices of the GUI thread's time,
    // while the window waits with a progress line and Cancel, which ends the run within two
    // seconds and leaves the diagram as it was. The model paints once, at the end.
    int ReverseEngineer();
    bool ReverseEngineering() const { return FReversing; }
    // What Cancel of the progress line does.
    void CancelReverseEngineering();
    QWidget* ProgressLine() const { return paProgress; }
    QProgressBar* ProgressBar() const { return pbProgress; }
    QPushButton* ProgressCancelButton() const { return btProgressCancel; }
    // Each step of the progress line: its text, position and maximum (0 while unknown).
    std::function<void(const QString& text, int position, int maximum)> OnProgress;
    // Places the named tables in one row from Point (model co-ordinates); existing boxes move.
    int PlaceTables(const QStringList& names, QPoint point);
    // Places the named objects of the kinds (2 table, 28 view, 26 procedure) in one row.
    int PlaceObjects(const QList<QPair<int32_t, QString>>& objects, QPoint point);

    // A double click of an object node: the object's box on the current page at the first
    // free place of the visible area (or its top-left corner), selected and scrolled to.
    TvDBDCustomItemsList* PlaceNode(TcxTreeListNode* node);
    // Where PlaceNode puts a box: ignored is the box that stands for the object already.
    QPoint FreePlace(TvDBDCustomModelPage* page, const TvDBDFloatObject* ignored) const;

    // Drags of object nodes onto the canvas: from the object list, or from another tree list
    // (the explorer) when the nodes stand for objects of the window's database.
    bool CanvasDragOver(QObject* source) const;
    int CanvasDrop(QObject* source, const QPoint& clientPos);
    TcxTreeList* ObjectList() const { return tlObjects; }
    TObjectListController* ObjectListController() const { return FObjectList; }
    TvDBDCommentEditor* CommentEditor() const { return FCommentEditor; }

    // ---- Undo and refresh ----
    // One step back or forward (here: of the diagram's own undo), then the current page re-read.
    virtual void UndoChange();
    virtual void RedoChange();
    // The current page re-read from the database.
    virtual void RefreshDiagram();
    TAction* UndoAction() const { return aUndo; }
    TAction* RedoAction() const { return aRedo; }
    TAction* RefreshAction() const { return aRefresh; }
    // Undo and Redo enabled as the window can step.
    virtual void UpdateChangeActions();

    // ---- Editing commands on the current page ----
    enum TVDBDAlignCommand {
        acAlignLeftEdges,
        acAlignRightEdges,
        acAlignTops,
        acAlignBottoms,
        acAlignHorzCenters,
        acAlignVertCenters,
        acHorzSpaceEqually,
        acVertSpaceEqually
    };
    // Moves the selected boxes (at least two, three for spacing) in one undo group; false when
    // there were too few.
    bool AlignSelection(TVDBDAlignCommand command);
    void SelectAllObjects();
    void SelectAllHeaders();
    void SelectAllFields();
    // Every field of the last selected object's box.
    void SelectFields();
    // Font and colours of every selected object, one undo group each.
    void SetSelectionFontName(const QString& name);
    // A text that is no integer is ignored.
    void SetSelectionFontSize(const QString& text);
    // Off for all when the first selected object has the style, else on for all.
    void ToggleSelectionStyle(TFont::TFontStyle style);
    enum TVDBDColorTarget { ctFontColor, ctPenColor, ctBrushColor };
    void SetSelectionColor(TVDBDColorTarget target, TColor color);
    // Opens the shared colour dialog under the colour button of the target; true on OK.
    bool PickSelectionColor(TVDBDColorTarget target);
    QPoint ColorDialogPosition(TVDBDColorTarget target) const;
    // The shared colour dialog of all designer windows, placed under the target's button.
    QColorDialog* PrepareColorDialog(TVDBDColorTarget target);
    // Asks for more than one object; false when nothing was reset.
    bool ResetSelectionStyle();
    void SetHideSubitems(TvDBDCustomItemsList* box, bool on);
    // The style controls follow the selection.
    void UpdateStyleControls();
    QComboBox* FontNameBox() const { return cbFontName; }
    QComboBox* FontSizeBox() const { return cbFontSize; }
    TAction* StyleAction(TFont::TFontStyle style) const;

    // Zoom: the box's text ("Fit model" fits the page), the buttons, the navigator.
    QComboBox* ZoomBox() const { return cbZoom; }
    void ZoomBoxChanged(const QString& text);
    void FitModel();
    TvDBDesignWindow* Navigator() const { return FNavigator; }
    // A click on the navigator: the main canvas centres the point.
    void NavigatorClicked(const QPoint& clientPos);

    // The create tools ("bbSelect", "bbCreateTable", ...): the model's adder and the canvas's
    // create mode; Select drops the adder.
    void SelectCreateTool(const QString& name);
    // Set when a create tool replaced another's adder.
    bool AdderReplaced = false;
    TBarManager* Bars() const { return FBars; }

    // The grid and style toggles of the current page, by name ("bbDrawGrid", ...).
    TAction* ToggleAction(const QString& name) const;
    void UpdateToggles();

    // Captions of the popup commands for the object under the mouse.
    void UpdatePopupCaptions(TvDBDFloatObject* object);
    TAction* PopupAction(const QString& name) const;
    // The page popup's sub-menus ("bsiZoom", "bsiCreate", "bsiGrid", "bsiStyle").
    TBarSubItem* PageSubMenu(const QString& name) const;

    // ---- Pictures and printing ----
    // The save dialog's filters, in order: 1 bitmap, 2 JPEG, 3 GIF, 4 SVG, 5 all files.
    static QString PictureFilter();
    static QString PictureExtension(int filterIndex);
    // Draws the current page at 100 % and writes it through a temporary file in the target
    // folder; false (with the error shown) when nothing was written.
    bool SavePicture(const QString& fileName, int filterIndex);
    // Save as Picture: the dialog, the replace question, the write.
    bool ExecuteSavePicture();
    bool PrintSetup();
    bool PrintCurrentPage();
    bool PrintAll();
    void PrintPreview();
    // The page options dialog of the current page; true on OK.
    bool ShowPageOptions();

    // What the window asks the user; tests answer instead.
    std::function<QString(const QString& current)> OnAskOpenFile;
    std::function<QString(const QString& current)> OnAskSaveFile;
    // mrYes, mrNo or mrCancel.
    std::function<int(const QString& text)> OnAskSaveChanges;
    // The picture's file name and filter index (1 ... 5); empty when cancelled.
    std::function<QString(int& filterIndex)> OnAskPictureFile;
    // Yes to replacing an existing file.
    std::function<bool(const QString& text)> OnAskReplace;
    // More than one object's style reset: OK.
    std::function<bool(const QString& text)> OnConfirmResetStyle;
    // Yes to dropping a virtual relation.
    std::function<bool(const QString& text)> OnConfirmDropVirtualRelation;
    std::function<void(const QString& text)> OnInformation;
    std::function<void(const QString& text)> OnShowError;

protected:
    bool FormCloseQuery() override;
    void Print() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateCaption() override;

    // The window was bound to another database, before its diagram starts.
    virtual void DatabaseChanged() {}
    // Makes sure the collections the boxes read are loaded; false when the user cancelled.
    virtual bool RefreshAllTables() { return true; }
    // The read before reverse engineering places its boxes, while the progress line shows;
    // false when the user cancelled (ReverseCancelled) or it failed (the error shown).
    virtual bool ReadForReverseEngineering() { return RefreshAllTables(); }
    bool ReverseCancelled() const { return FReverseCancelled; }
    void ShowProgress(const QString& text, int position, int maximum);
    // The GUI thread's events, handled for at most waitMs (0: those pending) while the window
    // waits; false once the user cancelled.
    bool KeepAnswering(int waitMs = 0);
    // A batch of boxes placed at once: the host may keep what it looks up for all of them.
    virtual void BulkPlacement(bool starting) {}
    // Every box of the current page re-read from the database as one batch.
    void RefreshBoxes();
    // After a step of the diagram's own undo: the page re-read when the step brought boxes back.
    void RefreshReplayed();
    // Runs an arrangement's computation in a worker while the window keeps answering.
    void RunArrangement(const std::function<void()>& compute, const std::function<void()>& stop);
    // Whether the database lists the object of the kind: 1 yes, 0 no, -1 when it can't tell.
    virtual int ObjectListed(int32_t kind, const QString& name) const;
    // The object list offers the object; here user objects only.
    virtual void FilterObject(TMetaObject* object, bool& accept);
    // A file's bytes before the diagram is read: diagram gets the diagram part; false (with
    // the error shown) refuses the file. After the read, whether it was taken.
    virtual bool BeforeLoadDiagram(const QByteArray& bytes, const QString& fileName, QByteArray& diagram);
    virtual void AfterLoadDiagram(bool loaded) {}
    // The page re-read (the collections first when reread), the object list refilled.
    void RefreshPage(bool reread);

    void StoreDiagramName();
    void RefreshObjectList();
    void SyncTabs();
    void TakeSavedText();
    void AddError(const QString& text);
    void ShowErrorText(const QString& text);
    TvDBDCustomModelPage* PrepareTargetPage(bool newPage);
    TvDBDCustomItemsList* FindBox(TvDBDCustomModelPage* page, int32_t kind, const QString& name) const;
    void CreateCommands();
    void CreateObjectCommands();
    void CreateStyleControls();
    void CreateNavigator();
    void CreateToolCommands();
    void CreateToolBars();
    void CreatePopupMenus();
    // A command of the window's action list, kept under its name.
    TAction* AddCommand(const QString& name, const QString& caption, std::function<void()> run);
    TAction* Command(const char* name) const;
    // The selected boxes (a field not counting), in selection order.
    std::vector<TvDBDCustomItemsList*> SelectedBoxes() const;
    // Runs the change on every selected object in one undo group.
    void ForSelection(const std::function<void(TvDBDFloatObject*)>& change);
    // The object's box at the point: found, shown or added; nullptr when the database lacks it.
    TvDBDCustomItemsList* PlaceOne(TvDBDCustomModelPage* page, int32_t kind, const QString& name, QPoint point);
    // The (kind, name) pairs of the dragged nodes that the window places.
    QList<QPair<int32_t, QString>> DraggedObjects(QObject* source) const;

    QComboBox* cbZoom = nullptr;
    QComboBox* cbFontName = nullptr;
    QComboBox* cbFontSize = nullptr;
    QWidget* paColours = nullptr;
    QToolButton* FColorButtons[3] = {nullptr, nullptr, nullptr};
    TColor FSwatches[3] = {0, 0, 0};
    TvDBDesignWindow* FNavigator = nullptr;
    // The navigator's fit to a changed page waits for a later turn.
    bool FNavigatorFitDue = false;
    // The in-place editor of the diagram's comments.
    TvDBDCommentEditor* FCommentEditor = nullptr;
    bool FUpdatingStyle = false;
    QHash<QString, TAction*> FCommands;
    QList<TBarSubItem*> FPageSubMenus;
    TBarManager* FBars = nullptr;
    TvDBDModel* dm = nullptr;
    TvDBDesignWindow* Main = nullptr;
    QTabBar* tcPages = nullptr;
    QWidget* paProgress = nullptr;
    QLabel* lbProgress = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btProgressCancel = nullptr;
    bool FReversing = false;
    bool FReverseCancelled = false;
    // The window's controls but the progress line, off while it waits.
    void SetWaiting(bool waiting);
    QList<QPointer<QWidget>> FDisabledWhileWaiting;
    QListWidget* tlErrors = nullptr;
    QSplitter* spErrors = nullptr;
    TcxTreeList* tlObjects = nullptr;
    TObjectListController* FObjectList = nullptr;
    TDragTarget* FDragTarget = nullptr;
    TAction *aNew = nullptr, *aOpen = nullptr, *aSave = nullptr, *aSaveAs = nullptr,
            *aReverseEngineer = nullptr, *aNewPage = nullptr, *aDeletePage = nullptr, *aDeleteAll = nullptr,
            *bbIncSearch = nullptr, *aExtract = nullptr, *aUndo = nullptr, *aRedo = nullptr, *aRefresh = nullptr;
    QLineEdit* teIncSearch = nullptr;
    QString FFileName;
    QByteArray FSavedText;
    bool FSyncingTabs = false;
};

// Draws the page at 100 % and writes it as a picture of the filter's kind (1 bitmap, 2 JPEG,
// 3 GIF, 4 SVG) through a temporary file in the target folder that replaces the target only
// when whole; false with the reason in error.
bool vDBDSavePagePicture(TvDBDCustomModelPage* page, const QString& fileName, int filterIndex, QString* error);

} // namespace harlock
