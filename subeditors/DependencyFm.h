#pragma once

// The Dependencies tab of the object editors: what depends on the edited object (left tree)
// and what it depends on (right tree), grouped by category with sub-objects under their
// owners. A worker thread reads the database's dependency rows on a private connection and
// hands the pairs over when it ends; the GUI thread never waits for it.

#include "ibmodel/IBAllDependencies.h"
#include "subeditors/DependencyWorker.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TBaseDDLFrame;
class TIFDatabase;
class TTitlePanel;
class TWaitingFrame;

// One pair of the result lists: the anchor and its partner with their names
// ("OWNER.SUB" for a sub-object) and node kinds. A left-tree pair shows the partner (a
// dependent); a right-tree pair shows the anchor (depended on) with the partner under it.
struct TDependencyPair {
    QString Anchor;
    int32_t AnchorKind = 0;
    QString Partner;
    int32_t PartnerKind = 0;
    bool Right = false;
    bool operator==(const TDependencyPair& other) const = default;
};

// The pairs of one object (name and model object type) picked from the whole database's
// lists: its dependents for the left tree (modes 0 and 1), what it and its fields, foreign
// keys and checks depend on for the right tree (modes 0 and 2). Self references are left out.
QList<TDependencyPair> CollectDependencyPairs(const QList<TIFDependencyEntry>& dependents,
                                              const QList<TIFDependencyEntry>& dependedOn,
                                              const TIFDependencyEntry& object, int mode);

class TIFDependencies;
// The same pairs from the object's own dependency list (full resolving): the columns a
// dependence uses stand for it where sub-objects are shown; domains only when asked.
QList<TDependencyPair> DependencyPairsOf(const TIFDependencies& dependencies, const TIFDependencyEntry& object,
                                         int mode, bool withDomains, bool subObjects);

// Reads every dependency row of the database on a copy with its own connection and picks
// the pairs of the analysed object. Progress and status texts are posted to the thread object's own
// signals (received on the GUI thread); the results are read after `finished`.
class TIBDependencyThread : public TDependencyWorker {
    Q_OBJECT
public:
    // Simple resolving reads every dependency row of the database; full resolving the
    // object's own dependency list (editorKind finds the object).
    TIBDependencyThread(TIFDatabase* database, const QString& name, int32_t objectType, int mode,
                        bool withDomains, bool subObjects, bool simple = true, int32_t editorKind = -1);

    // Valid once the thread has finished.
    const QList<TDependencyPair>& Pairs() const { return FPairs; }
    // The views among the dependents (their fields go under a view, not a table).
    const QSet<QString>& Views() const { return FViews; }

protected:
    void run() override;

private:
    void ResolveFully(TIFDatabase* database);

    QString FName;
    int32_t FObjectType;
    int FMode;
    bool FWithDomains;
    bool FSubObjects;
    bool FSimple;
    int32_t FEditorKind;
    QList<TDependencyPair> FPairs;
    QSet<QString> FViews;
};

// The base's name; this class stands for it.
using TDependencyThread = TIBDependencyThread;

class TDependencyFrame : public QWidget {
    Q_OBJECT
public:
    // Mode 0 both trees, 1 only the left tree, 2 only the right tree.
    explicit TDependencyFrame(QWidget* parent = nullptr, int mode = 0);
    ~TDependencyFrame() override;

    void SetMode(int mode);
    int Mode() const { return FMode; }
    // Shows the dependencies of the named object of the editor kind (an object group).
    // A disconnected database starts no thread.
    void ShowDependencies(const QString& name, int32_t editorKind, int reserved, TIFDatabase* database);
    // Stops a running analysis; the thread is freed when it has ended.
    void StopLoading();
    bool IsLoading() const { return FThread != nullptr; }
    bool ReloadPending() const { return FReloadPending; }
    void SetReloadPending(bool value) { FReloadPending = value; }
    QString StatusText() const;
    // The no-dependencies text while the waiting panel shows it, else empty.
    QString WaitingMessage() const;

    // Called after every completed, failed or stopped run (tests, the owner's caption).
    std::function<void(TDependencyFrame* sender)> OnLoaded;

    QTreeWidget* tlOnObj = nullptr;
    QTreeWidget* tlObjOn = nullptr;
    QWidget* paLeft = nullptr;
    QWidget* paRight = nullptr;
    QWidget* paDDL = nullptr;
    QSplitter* VSplitter = nullptr;
    QSplitter* HSplitter = nullptr;
    TTitlePanel* frmOnObjCapt = nullptr;
    TTitlePanel* frmObjOnCapt = nullptr;
    TTitlePanel* frmDDLCapt = nullptr;
    TBaseDDLFrame* frmDDL = nullptr;
    TWaitingFrame* frmWaiting = nullptr;
    QWidget* sbStatusBar = nullptr;
    QLabel* laStatus = nullptr;
    QProgressBar* pbProgress = nullptr;

    // The captions from the top-level node down to the focused one, per tree.
    static QStringList FocusPath(QTreeWidget* tree);
    static void RestoreFocusPath(QTreeWidget* tree, const QStringList& path);

    // Fills the trees with the pairs of an analysis (the thread's results).
    void LoadResults(const QList<TDependencyPair>& pairs);
    // Pre-creates one category per object kind (the empty-categories setting).
    void FillCategories(TIFDatabase* database, bool subObjects);
    // Double-click and Enter: opens the node's object in its editor (a sub-object's owner,
    // with the item selected); a category row expands or collapses.
    void OpenNode(QTreeWidgetItem* item);

    // A definition is being read for the DDL pane.
    bool IsReadingDDL() const { return FDDLWorker != nullptr; }

    // After the DDL pane has received a definition (tests, the walk).
    std::function<void(TDependencyFrame* sender)> OnDDLShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadTerminated(TIBDependencyThread* thread);
    void FinishLoading();
    void ShowNoDependencies();
    void SetStatus(const QString& text);
    void ReleaseThread();
    QTreeWidgetItem* CategoryNode(QTreeWidget* tree, int32_t nodeKind);
    QTreeWidgetItem* AddObjectNode(QTreeWidget* tree, QTreeWidgetItem* parent, bool asIs,
                                   const QString& name, int32_t nodeKind);
    QTreeWidgetItem* PlaceNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& caption,
                               const QString& fullName, int32_t nodeKind);
    void FocusChanged(QTreeWidget* tree);
    // Reads the wanted object's definition in a worker; the newest request wins.
    void ReadDDL();

    // The object whose definition the DDL pane shows: its node kind, name and, for a
    // sub-object, its owner.
    struct TDDLRequest {
        int32_t Kind = -1;
        QString Name;
        QString Owner;
        int32_t OwnerKind = -1;
        bool operator==(const TDDLRequest& other) const = default;
    };
    TDDLRequest FDDLWanted;
    QThread* FDDLWorker = nullptr;

    int FMode = 0;
    QString FName;
    int32_t FEditorKind = -1;
    QPointer<TIFDatabase> FDatabase;
    TIBDependencyThread* FThread = nullptr;
    bool FInterrupted = false;
    bool FReloadPending = true;
    QStringList FLeftPath;
    QStringList FRightPath;
    QSet<QString> FViews;
    QString FNoDependencies;
};

// The base's name; this class stands for it.
using TBaseDependencyFrame = TDependencyFrame;

// Installs the "CreateDependencyFrame" creator.
void InstallDependencyFrameCreator();

} // namespace harlock
