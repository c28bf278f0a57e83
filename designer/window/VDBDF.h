#pragma once
// The designer window on a Firebird database: the diagram model on a canvas with page tabs and
// an error pane, its diagram files, and the model's host questions answered from the database's
// object model. Metadata is read in a worker while the window waits; the model and the boxes
// are only touched on the GUI thread.

#include "shell/BaseDBDependF.h"
#include "designer/core/vDBDClasses.h"

#include <QByteArray>
#include <QHash>
#include <QPoint>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QColorDialog;
class QComboBox;
class QLineEdit;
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
class TIFDatabase;
class TIFProcedures;
class TIFProject;
class TMetaObject;
class TvDBDModel;
class TvDBDesignWindow;
class TvDBDCustomModelPage;

class TfmVDBD : public TfmBaseDBDependTool {
    Q_OBJECT
public:
    explicit TfmVDBD(QWidget* parent = nullptr);
    ~TfmVDBD() override;

    TvDBDModel* Model() const { return dm; }
    TvDBDesignWindow* Canvas() const { return Main; }
    QTabBar* PageTabs() const { return tcPages; }
    QListWidget* ErrorList() const { return tlErrors; }
    TIFDatabase* IFDatabase() const;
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
    // The window's change history: drops recorded for undo and redo, bound to the database
    // (or the one an older diagram file brought along).
    TIFProject* ChangeHistory() const { return FHistory.get(); }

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
    // Extracts the definitions of the diagram's tables in a worker into a new owner-only
    // file and opens it as a new SQL script; false when nothing was extracted.
    bool ExtractMetadata();
    // Where the extracted script goes; the SQL Script window when not set.
    std::function<void(const QString& fileName)> OnScriptExtracted;

    // ---- Changes made elsewhere ----
    void ObjectChanged(const QString& objectName, const QString& subObjectName, int32_t objectKind,
                       int32_t subObjectKind, QObject* sender, const QString& newName) override;
    // A rename done in the explorer: the boxes of the object (or the rows of a column) follow.
    void ObjectRenamed(const TExplorerObject* oldObject, const TExplorerObject* newObject);

    // ---- Database objects ----
    // Reads every table, view and procedure into a page (a new one when the current page holds objects),
    // arranges and fits it. The number of boxes added; -1 when the user cancelled.
    int ReverseEngineer();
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

    // ---- Changes of the database ----
    // Drops of boxes, fields and foreign keys run through the compile dialog; the boxes of
    // objects that are gone leave the diagram.
    void DropObjectsFromDatabase(const std::vector<TvDBDFloatObject*>& l, int32_t nodeKind, bool& refresh);
    void DropTableColumns(const std::vector<TvDBDFloatObject*>& l, bool& refresh);
    void DropRelation(const QString& relName, const QString& pkTable, bool& refresh);
    // Closes the window that shows the object after its own close question; false when it refused.
    bool CloseObjectWindow(const QString& name, int32_t nodeKind, TMetaDatabase* database);
    // A drop in the change history, or a box's object with unapplied modifications.
    bool HasPendingChanges() const;
    // Applies the pending changes of the window's database.
    void CompileChanges();
    // One step of the change history, then the current page re-read.
    void UndoChange();
    void RedoChange();
    // The change history emptied and the boxes of objects the database lacks freed.
    void DiscardChanges();
    // Pending changes applied or discarded first, as the user answers, then the page re-read.
    void RefreshDiagram();
    // What the change history calls for an object that leaves or comes back.
    void ObjectRemoved(TMetaObject* object);
    void ObjectRestored(TMetaObject* object);
    TAction* UndoAction() const { return aUndo; }
    TAction* RedoAction() const { return aRedo; }
    TAction* RefreshAction() const { return aRefresh; }
    // The object-action update: Compile visible exactly with pending changes, Undo and Redo
    // enabled as the history allows.
    void UpdateChangeActions();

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
    // Refresh with pending changes: mrYes, mrNo or mrCancel.
    std::function<int(const QString& text)> OnAskPendingChanges;
    // Yes to dropping the selected fields.
    std::function<bool(const QString& text)> OnConfirmDropFields;
    // Yes to dropping a virtual relation.
    std::function<bool(const QString& text)> OnConfirmDropVirtualRelation;
    // A virtual relation's name, asked from the given one; false when cancelled.
    std::function<bool(QString& name)> OnAskVirtualRelationName;
    std::function<void(const QString& text)> OnInformation;
    std::function<void(const QString& text)> OnShowError;
    // The private copy a read runs on: reading true before its worker starts, false once the
    // worker has ended and before the copy goes.
    std::function<void(TIFDatabase* copy, bool reading)> OnPrivateCopy;

protected:
    bool FormCloseQuery() override;
    // Compile applies the pending changes; it needs the compile dialog.
    bool CanCompile() const override;
    bool Compile() override;
    void Print() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateCaption() override;

private:
    void BindHostEvents();
    // The mouse cursor's place on the current page, snapped when the page snaps.
    QPoint CursorPointL() const;

public:
    // A new table, view or procedure (node kind) through its dialog, its box at the mouse
    // cursor; name: the proposal, then the created object's name. False when none was made.
    bool CreateObject(int32_t kind, QString& name);
    // The dialog for the kind is there (and a database to make it in).
    bool CanCreateObject(int32_t kind) const;

private:
    // The name the user gives a virtual relation; the given one when cancelled.
    QString AskVirtualRelationName(const QString& name);
    void StoreDiagramName();
    void RefreshObjectList();
    void SyncTabs();
    void TakeSavedText();
    void AddError(const QString& text);
    // Reads the collections of the kinds in a worker on a private attachment and merges them
    // into the window's database; false when cancelled.
    bool ReadCollections(const QList<int>& kinds);
    bool ReadCollectionsInPlace(const QList<int>& kinds);
    static std::shared_ptr<TIFDatabase> CopyForReading(TIFDatabase* database);
    static void ReadParameters(TIFProcedures* procedures, const std::atomic<bool>* stop);
    static void MergeObjects(TIFDatabase* database, TIFDatabase* source, uint32_t kinds);
    TvDBDCustomModelPage* PrepareTargetPage(bool newPage);
    TvDBDCustomItemsList* FindBox(TvDBDCustomModelPage* page, int32_t kind, const QString& name) const;
    // A new change history bound to the window's database, its callbacks set.
    void BindHistory(std::unique_ptr<TIFProject> history);
    // The object of the kind (TIFDBObject) and name: the database's, or one the change
    // history brought back.
    TMetaObject* FindModelObject(int32_t kind, const QString& name) const;
    void ShowErrorText(const QString& text);
    // A box's position, type code and name kept while its object is out of the diagram.
    struct TStoredVDBDObj {
        QPoint Position;
        int32_t Kind = 0;
        QString Name;
    };
    std::vector<TStoredVDBDObj> FStoredObjects;
    void CreateCommands();
    // The selected boxes (a field not counting), in selection order.
    std::vector<TvDBDCustomItemsList*> SelectedBoxes() const;
    // Runs the change on every selected object in one undo group.
    void ForSelection(const std::function<void(TvDBDFloatObject*)>& change);
    QComboBox* cbZoom = nullptr;
    QComboBox* cbFontName = nullptr;
    QComboBox* cbFontSize = nullptr;
    QWidget* paColours = nullptr;
    QToolButton* FColorButtons[3] = {nullptr, nullptr, nullptr};
    TColor FSwatches[3] = {0, 0, 0};
    TvDBDesignWindow* FNavigator = nullptr;
    bool FUpdatingStyle = false;
    QHash<QString, TAction*> FCommands;
    // The object's box at the point: found, shown or added; nullptr when the database lacks it.
    TvDBDCustomItemsList* PlaceOne(TvDBDCustomModelPage* page, int32_t kind, const QString& name, QPoint point);
    // The (kind, name) pairs of the dragged nodes that the window places.
    QList<QPair<int32_t, QString>> DraggedObjects(QObject* source) const;

    TBarManager* FBars = nullptr;
    TvDBDModel* dm = nullptr;
    TvDBDesignWindow* Main = nullptr;
    QTabBar* tcPages = nullptr;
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
    std::unique_ptr<TIFProject> FHistory;
    bool FSyncingTabs = false;
};

// Draws the page at 100 % and writes it as a picture of the filter's kind (1 bitmap, 2 JPEG,
// 3 GIF, 4 SVG) through a temporary file in the target folder that replaces the target only
// when whole; false with the reason in error.
bool vDBDSavePagePicture(TvDBDCustomModelPage* page, const QString& fileName, int filterIndex, QString* error);

// Registers the window as the designer creator of the class factory and the database windows,
// and installs the page layout of diagram printing.
void InstallDesignerCreators();
void RemoveDesignerCreators();

} // namespace harlock
