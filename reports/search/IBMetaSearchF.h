#pragma once

// The Search in Metadata window: a worker walks a private copy of the database for the
// objects whose definition holds the request; they are listed by kind, the focused one's
// DDL shows read-only with its occurrences under it, and Next Search Match steps through
// them. One window at a time; the request is the program's last find request.

#include "foundation/util/CommonClasses.h"
#include "shell/BaseDBDependF.h"

#include <QTimer>

#include <memory>

class QLabel;
class QProgressBar;

namespace harlock {

class TBaseDDLFrame;
class TBarManager;
class TIBSearchMetadataThread;
class TMetaSearchEvent;
class TcxTreeList;
class TcxTreeListComboBox;
class TcxTreeListNode;

class TfmIBMetaSearch : public TfmBaseDBDependTool {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 54;
    // Tree levels: the database, the kinds, the objects, their occurrences.
    enum : int { lvRoot, lvGroup, lvObject, lvMatch };
    // The image of an occurrence row.
    static constexpr int MatchImage = 9;

    explicit TfmIBMetaSearch(QWidget* parent = nullptr);
    ~TfmIBMetaSearch() override;

    int32_t GetObjectKind() const override { return WindowKind; }
    TBarManager* GetToolbars() const override { return FBars; }
    void InitHelpContext() override { HelpContext = 919013; }
    QString GetWindowText() const override;
    void UpdateCaption() override;
    bool CanChangeDatabase() const override;
    bool CanCompile() const override { return false; }
    bool HasSQLHelp() const override { return false; }
    // A new database (or a changed request, or after a stop) starts the search.
    void SetDatabase(TMetaDatabase* database) override;

    // The request is taken; RequestUnchanged tells whether it equals the one held.
    void SetRequest(const TSearchInfo& request);
    const TSearchInfo& Request() const { return FRequest; }
    bool RequestUnchanged() const { return FRequestUnchanged; }

    void StartSearch();
    void StopSearch(bool wait);
    bool Searching() const { return FThread && !FFinished; }
    bool Finished() const { return FFinished; }
    bool Interrupted() const { return FInterrupted; }
    bool FoundAny() const { return FFoundAny; }
    QString PercentText() const { return FPercentText; }
    QString StatusText() const;
    // The text the DDL pane's waiting panel shows last (not found, interrupted).
    QString FinalMessage() const { return FFinalMessage; }
    // The search's serial number: events of another are dropped.
    int Serial() const { return FSerial; }

    // Shows an object or occurrence node: its DDL, its occurrences, the occurrence selected.
    void ShowResultNode(TcxTreeListNode* node);
    void GoToNextMatch();
    // The object the DDL pane shows (its node), none before the first.
    TcxTreeListNode* ShownNode() const { return FShownNode; }
    // Asks the explorer to open the node's object (object and occurrence nodes).
    void OpenNodeObject(TcxTreeListNode* node);
    // The node at the same place of the other result tree (tlResults or the drop-down's).
    TcxTreeListNode* TwinOf(TcxTreeListNode* node) const;

    TcxTreeList* tlResults = nullptr;
    // The toolbar's drop-down of the results: its tree is a copy of tlResults, and the node
    // chosen in one is the focused one of the other.
    TcxTreeListComboBox* tlcResults = nullptr;
    TBaseDDLFrame* frmDDL = nullptr;
    QLabel* paScriptHeader = nullptr;
    QLabel* laStatus = nullptr;
    QProgressBar* pbProgress = nullptr;
    TAction* aSearch = nullptr;
    TAction* aNextMatch = nullptr;
    TNavBarGroup* ngExplorer = nullptr;
    QTimer Timer;

    // How an object is opened by name (the explorer's look-up when not set).
    std::function<void(TMetaDatabase* database, const QString& name)> OnOpenObject;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void SearchEvent(const TMetaSearchEvent& event);
    void ObjectFound(const QString& path, int32_t group);
    void BuildResultRoot();
    void SearchFinished();
    void UpdateSearchActions(bool busy);
    void ListMatches(TcxTreeListNode* objectNode, const QString& text);
    void SelectMatch(TcxTreeListNode* matchNode);
    void ResultNodeFocused(TcxTreeListNode* node);
    void SetStatus(const QString& text);
    // Copies a node just added to tlResults into the drop-down's tree.
    TcxTreeListNode* AddTwin(TcxTreeListNode* node);
    void ChooseTwinOf(TcxTreeListNode* node);
    void TwinChosen();

    TBarManager* FBars = nullptr;
    TSearchInfo FRequest;
    bool FRequestUnchanged = false;
    std::unique_ptr<TIBSearchMetadataThread> FThread;
    int FSerial = 0;
    TcxTreeListNode* FRootNode = nullptr;
    TcxTreeListNode* FShownNode = nullptr;
    bool FFoundAny = false;
    bool FFinished = false;
    bool FInterrupted = false;
    bool FListingMatches = false;
    // Set while one result tree follows the other.
    bool FSyncingTwin = false;
    QString FPercentText = QStringLiteral("0");
    QString FFinalMessage;
    // The error the worker's end message carried.
    QString FEndError;
};

using TfmBaseMetaSearch = TfmIBMetaSearch;

// Opens (or brings to the front) the window with the program's last find request on the
// database of the metadata search options; nothing without a database.
TfmIBMetaSearch* ShowMetaSearch();
// The main window's command: with a text it searches at once; without, the find dialog
// asks first. True when a search was asked for.
bool SearchInMetadata(const QString& text);
// The explorer's command on an object: its name on its database.
bool SearchObjectInMetadata(TMetaDatabase* database, const QString& name);
TfmIBMetaSearch* CurrentMetaSearch();

// Installs the "CreateMetaSearch" creator for the three request shapes its callers send.
void InstallMetaSearchCreator();
void RemoveMetaSearchCreator();

} // namespace harlock
