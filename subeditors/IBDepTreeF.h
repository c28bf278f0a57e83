#pragma once

// The Dependency Tree window: every dependency of a database read once by a worker on a
// private connection, drawn as a diagram around a chosen root with its dependents on one
// side and what it depends on on the other. Any shown object can become the root (no server
// call), with back and forward history; the diagram is saved as a picture or printed.

#include "shell/BaseDBDependF.h"
#include "subeditors/DepTreeHistory.h"
#include "subeditors/DependencyWorker.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;

namespace harlock {

class TBarButton;
class TBarManager;
class TBarPopupMenu;
class TDepItem;
class TImgObjDepTreeView;
class TNavBarGroup;
class TNavBarItem;
class TPrintOptions;
class TWaitingFrame;

// One dependency of the whole database: Dependent depends on DependedOn (explorer paths
// with node kinds).
struct TDepTreeLink {
    QString Dependent;
    int32_t DependentKind = 0;
    QString DependedOn;
    int32_t DependedOnKind = 0;
};

// Reads the dependency rows of the database on a copy with its own connection and turns
// them into explorer paths and node kinds; the links are read after `finished`.
class TIFDepTreeThread : public TDependencyWorker {
    Q_OBJECT
public:
    TIFDepTreeThread(TMetaDatabase* database, bool withDomains, bool subObjects,
                     std::unique_ptr<TDependencyCopy> copy = {});

    const QList<TDepTreeLink>& Links() const { return FLinks; }

protected:
    void run() override;

private:
    QString FAlias;
    bool FWithDomains;
    bool FSubObjects;
    QList<TDepTreeLink> FLinks;
};

// The base's name; this class stands for it.
using TDepTreeThread = TIFDepTreeThread;

class TfmIBDepTree : public TfmBaseDBDepend {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 46;

    explicit TfmIBDepTree(QWidget* parent = nullptr);
    ~TfmIBDepTree() override;

    int32_t GetObjectKind() const override { return WindowKind; }
    TBarManager* GetToolbars() const override { return FBars; }
    void InitHelpContext() override { HelpContext = 9110; }
    QString GetWindowText() const override;
    void SetDatabase(TMetaDatabase* database) override;
    void UpdateCaption() override;
    void Refresh() override { Reload(); }
    void Print() override;
    bool IsRefreshing() const override { return IsLoading(); }
    bool CanCompile() const override { return false; }
    bool HasSQLHelp() const override { return false; }

    // Loads every dependency of the database (ignored while a load runs).
    void Reload();
    // The links of a finished load go into the diagram and the window's object becomes the
    // root.
    void ShowLinks(const QList<TDepTreeLink>& links);
    // Stops a running load; its thread is freed when it has ended.
    void StopLoading();
    // A load asked for while the copy is being attached counts as running.
    bool IsLoading() const { return FThread != nullptr || FLoadAfterOpen; }
    // Attaches a private copy for the first load while the window shows nothing and none is
    // parked (a window opened without an object, before the user picks one).
    void PrepareCopy();
    bool IsPreparingCopy() const { return FOpener != nullptr; }
    bool LoadFinished() const { return FFinished; }
    // The object the window is for (a root after the next load).
    void SetObject(const QString& name, int32_t nodeKind);
    int32_t ObjectNodeKind() const { return FNodeKind; }
    // Makes the item of that name and kind the root; loads first after an interrupted
    // load or while there is no root. False (no root then) when there is no such item.
    bool SelectRootByName(const QString& name, int32_t nodeKind);
    // A click on an item: the shown root goes to the back history.
    void ItemChosen(TDepItem* item);
    // Entry n of the back or forward history becomes the root.
    void GoBack(int n = 0);
    void GoForward(int n = 0);
    const TDepTreeHistory& History() const { return FHistory; }
    // 0 both sides, 1 the root's dependents, 2 what the root depends on; stored.
    void SetViewStyle(int style);
    void NextViewStyle();
    void ToggleSubObjects();
    void ToggleDomains();
    // Writes the diagram as the filter's kind of picture (1 bmp … 5 all files).
    bool SavePicture(const QString& fileName, int filterIndex, QString* error = nullptr);
    // The object selection dialog; the chosen object becomes the root.
    void SelectObject();
    // Opens the editor of a shown item.
    void OpenItemEditor(TDepItem* item);

    QString StatusText() const;
    // The no-dependencies text while the waiting panel shows it, else empty.
    QString WaitingMessage() const { return FNoDependencies; }
    TPrintOptions* PrintOptions() const { return FPrintOptions; }
    // Beeps and shows "There are no dependencies for …" over an empty diagram.
    void ShowNoDependencies(const QString& name, int32_t nodeKind);
    // The sub-object and domain switches follow the settings.
    void UpdateOptionActions();
    // Rebuilds a history drop-down (back or forward), at most the setting's count of entries.
    void FillHistoryMenu(bool back);

    // After every completed, failed or stopped load (tests, the walk).
    std::function<void(TfmIBDepTree* sender)> OnLoaded;
    // The save dialog: the file name (empty: cancelled) and the chosen filter (from 1).
    std::function<QString(const QString& filter, int& filterIndex)> AskPictureFile;

    TImgObjDepTreeView* dtvDep = nullptr;
    TWaitingFrame* frmWaiting = nullptr;
    QLabel* laStatus = nullptr;
    QProgressBar* pbProgress = nullptr;
    QComboBox* icbStyle = nullptr;
    TBarPopupMenu* pmPrevHistory = nullptr;
    TBarPopupMenu* pmNextHistory = nullptr;
    QMenu* pmItem = nullptr;
    QMenu* pmArea = nullptr;
    TNavBarGroup* ngObject = nullptr;
    TNavBarGroup* ngLayout = nullptr;
    TNavBarItem* nbiShowSubObj = nullptr;
    TNavBarItem* nbiShowDomains = nullptr;
    TAction* aBoth = nullptr;
    TAction* aDependent = nullptr;
    TAction* aDependOn = nullptr;
    TAction* aStyle = nullptr;
    TAction* aPrevObj = nullptr;
    TAction* aNextObj = nullptr;
    TAction* aShowSubObj = nullptr;
    TAction* aShowDomains = nullptr;
    TAction* aRefresh = nullptr;
    TAction* aSetAsRoot = nullptr;
    TAction* aOpenEditor = nullptr;
    TAction* aSaveAsImage = nullptr;
    TAction* aPrintSetup = nullptr;
    TAction* aSelObj = nullptr;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void ObjectActionsUpdate() override;

private:
    void BuildActions();
    void LoadTerminated(TIFDepTreeThread* thread);
    void StartLoad(std::unique_ptr<TDependencyCopy> copy);
    void CopyOpened(TDependencyCopyOpener* opener);
    void StopOpener();
    void SelectCurrentObject();
    void SetStatus(const QString& text);
    void ApplyViewStyle(int style);
    std::optional<TDepTreeHistoryEntry> ShownRoot() const;
    void SaveAsPicture();

    TBarManager* FBars = nullptr;
    TPrintOptions* FPrintOptions = nullptr;
    TIFDepTreeThread* FThread = nullptr;
    TDependencyCopyOpener* FOpener = nullptr;
    bool FLoadAfterOpen = false;
    TDepTreeHistory FHistory;
    TDepItem* FContextItem = nullptr;
    int32_t FNodeKind = 0;
    bool FFinished = false;
    bool FInterrupted = false;
    QString FNoDependencies;
    QString FProgressText = QStringLiteral("0");
};

// The base's name; this class stands for it.
using TfmBaseDepTree = TfmIBDepTree;

// Opens the window for the database (reusing one open for it) with the object as root.
// A sub-object kind switches sub-objects on for good.
TfmIBDepTree* ShowDependencyTree(TMetaDatabase* database, const QString& name, int32_t nodeKind);

// Installs the "CreateDependencyTree" creator, which the object editors, the explorer and
// the main window open the window through.
void InstallDependencyTreeCreator();

} // namespace harlock
