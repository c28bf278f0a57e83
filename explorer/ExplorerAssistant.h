#pragma once

// The SQL assistant below the explorer tree: a two-column list of the focused node's
// details (an object's fields, keys, indices, triggers, parameters, a generator's value,
// an exception's text; a database's folders), its description or error in a memo, or its
// DDL in the DDL frame. Which of them an object shows is chosen per kind by the options.

#include "explorer/ExplorerRules.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

class QAction;
class QMenu;
class QTextBrowser;

namespace harlock {

class TAssistantReader;
class TcxTreeList;
class TcxTreeListNode;
class TfmDBExplorer;
class TMetaObject;
class TIFHost;
class TIFUser;

enum TAssistantMode { amClear, amList, amDDL, amDescription, amError, amUserInfo };

// The detail settings of the options (TableDetails, ViewDetails, ...), as numbers.
struct TAssistantSettings {
    int Table = 0;
    int View = 0;
    int Procedure = 0;
    int UDF = 0;
    int Exception = 0;
    int Generator = 0;
    int Obj = 0;
    bool ShowErrors = false;
    // The explorer options' values (the defaults without settings).
    static TAssistantSettings FromOptions();
};

// The display of a node of kind and class; connected: its database is a connected
// InterBase/Firebird database; erroneous: its object is marked erroneous.
TAssistantMode ChooseAssistantMode(int32_t kind, int32_t nodeClass, bool connected, bool erroneous,
                                   const TAssistantSettings& settings);
// A host's user by name (nullptr when the host lists none of that name), and its three rows:
// first, middle and last name.
TIFUser* FindHostUser(TIFHost* host, const QString& name);
QList<TAssistantRow> UserInfoRows(TIFUser* user);
// The list's column captions for an object kind (empty: no list of its own).
QStringList AssistantColumns(int32_t kind, const TAssistantSettings& settings);
// The list rows of an object as the model holds it: first column, second column, row kind.
QList<TAssistantRow> ObjectDetailRows(TMetaObject* object, int32_t kind, const TAssistantSettings& settings);

class TExplorerAssistant : public QObject {
    Q_OBJECT
public:
    TExplorerAssistant(TfmDBExplorer* explorer, QWidget* pane, QTextBrowser* memo);
    ~TExplorerAssistant() override;

    TcxTreeList* List() const;
    TAssistantMode Mode() const { return FMode; }
    // Shows an object node's list, description or error; false when the caller shows the
    // node (the DDL frame, or the text of any other node).
    bool Show(TcxTreeListNode* node);
    // Empties and hides the list and the memo.
    void HideAll();
    // The list with these columns and rows, the memo hidden.
    void ShowList(const QStringList& columns, const QList<TAssistantRow>& rows);

    // The detail commands: one radio group per kind ("tables", "views", "procedures", "udfs",
    // "exceptions", "generators", "objects"), each action's value its data, and Show Error.
    QList<QAction*> DetailActions(const QString& group) const;
    QAction* aShowObjError = nullptr;
    // The detail choices: a sub-menu per group, then Show Error.
    QMenu* DetailsMenu() const { return FMenu; }
    // Opens the pop-up menu of the list and the memo (the explorer's assistant menu, which
    // holds the detail choices) at the point; the menu opened.
    QMenu* PopupMenu(const QPoint& globalPos);
    // Stores the chosen value of a group's action and shows the assistant again.
    void ChooseDetail(QAction* action);
    // Reads objects again on private copies of their databases.
    TAssistantReader* Reader() const { return FReader; }

private:
    void ShowMemo(const QString& text);
    // Reads the object in the explorer's worker, then shows the node again.
    void ReadThenShow(TcxTreeListNode* node, TMetaObject* object);

    void BuildDetailActions();

    TfmDBExplorer* FExplorer;
    QMenu* FMenu = nullptr;
    QList<std::pair<QString, QAction*>> FDetails;
    QPointer<TcxTreeList> FList; // a child of the pane, which may go first
    QTextBrowser* FMemo;
    TAssistantMode FMode = amClear;
    // The path of the object read last: it shows without a second read.
    QString FReadPath;
    TAssistantReader* FReader = nullptr;
};

} // namespace harlock
