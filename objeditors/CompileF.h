#pragma once

// The compile dialog: shows a compile run (TIFCompileRun, which executes the sequence
// statement by statement in a transaction of its own) with each statement's result and the
// server's message, lets the user leave statements out, edit them, roll back and run again,
// cancel a long statement, copy the log, and ends with Commit or Rollback. Executed
// statements go to the database's metadata log.

#include "foundation/util/Exception.h"
#include "objeditors/IFCompileRun.h"
#include "shell/dialogs/BaseCompileF.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace harlock {

class IConnectionInterface;
class TBaseStatement;
class TEditFrame;
class TFIBTransaction;
class TIFCompileBlobSequence;
class TIFCompileSequence;
class TIFCompileStatement;
class TIFDatabase;
class TcxTreeList;
class TcxTreeListNode;
class TpFIBDatabase;

// The owner of a compiled sequence has no connection interface.
class EIntfCastError : public Exception {
public:
    using Exception::Exception;
};

class TfmCompile;
// Called with the dialog and the failed statement after each failure.
using TCompileErrorEvent = std::function<void(TfmCompile* dialog, TIFCompileStatement* statement)>;

class TfmCompile : public TfmBaseCompile {
    Q_OBJECT
public:
    explicit TfmCompile(QWidget* parent = nullptr);
    ~TfmCompile() override;

    // Results shown in the Result column.
    static QString SuccessfulText();
    static QString ErrorResultText();

    void SetDatabase(TIFDatabase* database);
    // The attachment the dialog's transaction and queries run on.
    void SetConnection(TpFIBDatabase* connection);
    void AssignSequence(TIFCompileSequence* sequence);
    void SetVCCommentVisible(bool value);
    QString GetVCComment() const;
    void StartTransaction();
    // Runs every statement before the window shows; commits when all succeeded, else
    // shows the window on the failure. The result: committed.
    bool RunSilently();
    // The interactive run: every statement is tried, also after a failure.
    void RunInteractive();
    // The caption of a statement's operation.
    static QString GetOperationCaption(const TBaseStatement* statement, int* imageIndex = nullptr);
    bool WriteMetaLog();
    void SetEditorText(const QString& text);
    // The log text the copy button puts on the clipboard.
    QString BuildLogText() const;

    // The commands.
    void buCopyClick();
    void aCommitExecute();
    void aRepeatExecute();
    // Asks the server to stop the running statement.
    void CancelRunning();
    void UpdateActions();
    // Raises again what ended the dialog other than a statement's server error.
    void RaisePending();

    bool Success() const { return FSuccess; }
    bool CanCommit() const { return FCanCommit; }
    bool IsRunning() const { return FRun->IsRunning(); }
    bool IsSilent() const { return FSilent; }
    void SetSilent(bool value) { FSilent = value; }
    // True when the last run was cancelled by the user.
    bool WasCancelled() const { return FRun->WasCancelled(); }
    // The run the dialog shows.
    TIFCompileRun* Run() const { return FRun.get(); }
    TIFCompileBlobSequence* Sequence() const { return FRun->Sequence(); }
    TIFCompileBlobSequence* Executed() const { return FRun->Executed(); }
    TFIBTransaction* Transaction() const { return FRun->Transaction(); }
    TIFCompileStatement* NodeStatement(TcxTreeListNode* node) const;
    // Lists a statement of the dialog's sequence with a result as a run would (a view of a
    // recorded run); FocusNode shows a node's statement and error.
    TcxTreeListNode* ListStatement(TIFCompileStatement* statement, const QString& result);
    void FocusNode(TcxTreeListNode* node);
    void SetNodeChecked(TcxTreeListNode* node, bool checked);

    TcxTreeList* tlLogs = nullptr;
    TEditFrame* frmEdit = nullptr;
    QPlainTextEdit* mmError = nullptr;
    QTabWidget* Pages = nullptr;
    QWidget* tsStatement = nullptr;
    QWidget* tsError = nullptr;
    QGroupBox* gbVCComment = nullptr;
    QPlainTextEdit* edVCComment = nullptr;
    QGroupBox* gbSequence = nullptr;
    QGroupBox* gbStatement = nullptr;
    QPushButton* buCopy = nullptr;
    QPushButton* buCommit = nullptr;
    QPushButton* buRollback = nullptr;
    QPushButton* buRepeat = nullptr;

    TCompileErrorEvent OnError;
    // Called on the shown dialog once a run has ended (tests and the bench press its
    // buttons from here).
    static std::function<void(TfmCompile* dialog)>& RunFinishedHook();
    // Called with every failed statement of any dialog (the editor that compiles hears of
    // the failure's position through it).
    static TCompileErrorEvent& StatementErrorHook();
    // The error box (a test replaces it): caption and details.
    static std::function<void(const QString& caption, const QString& details)>& ErrorBoxHook();
    // How long a statement runs before the waiting frame shows.
    static int& WaitDelayMs();

    void done(int result) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void InitHelpContext() override { HelpContext = 14; }
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TcxTreeListNode* AddStatementNode(TIFCompileStatement* statement, bool checked);
    // The run's signals.
    void RunStatementStarted(int64_t index);
    void RunStatementFinished(int64_t index, TIFCompileRun::TStatementOutcome outcome,
                              const QString& errorText, int32_t errorLine, int32_t errorColumn);
    // A failed statement in the editor with the caret at the error (the caret's place is
    // stored as the statement's error place); the error callbacks hear of it.
    void ShowStatementError(TIFCompileStatement* statement, int32_t errorLine, int32_t errorColumn);
    // The index of the last statement that failed in the run, -1 when none did.
    int64_t LastFailed() const;
    void tlLogsFocusedNodeChanged();
    void tlLogsCheckedPropertiesChange();
    void EditFmChanged();
    void EditFmEditMExit();
    void PagesPageChanging();
    bool CommitTransaction();
    void RollbackTransaction();
    QWidget* WaitPlace();
    void Guarded(const std::function<void()>& action);
    void ShowProgress(TcxTreeListNode* node);
    // The last statement's node focused now when a run left it pending.
    void ApplyPendingFocus();
    void EndProgress();

    std::unique_ptr<TIFCompileRun> FRun;
    QPointer<TIFDatabase> FDatabase;
    QSplitter* FSplitter = nullptr;
    bool FSilent = false;
    bool FSuccess = false;
    bool FCanCommit = false;
    // The first run lists every statement; a re-run shows its results on the listed ones.
    bool FRerun = false;
    bool FSettingText = false;
    // The editor text differs from its statement's; a statement was edited since the run.
    bool FEditorDirty = false;
    bool FEdited = false;
    bool FFocusEventDetached = false;
    TcxTreeListNode* FPendingFocus = nullptr;
    std::exception_ptr FPendingException;
    QElapsedTimer FProgressClock;
};

// The entry: runs the caller's sequence (left unchanged) on the owner, a database or a
// host answering IConnectionInterface. showDialog opens the window before the run (every
// statement is tried); otherwise the statements run silently and the window opens only
// on a failure. True when the statements were committed or the sequence was empty.
// Raises EIntfCastError for an owner without connection interface and EConnectionLost
// when the dialog ended on a lost connection.
bool ExecuteCompileSequence(QObject* sender, TIFCompileSequence* sequence, QObject* owner,
                            bool showDialog, const TCompileErrorEvent& onError = {});

// Installs the entry as the model's compile executor; Remove clears it.
void InstallCompileDialog();
void RemoveCompileDialog();

// The metadata log text of one executed statement: the dated header and the SQL text,
// passwords masked.
QString MetaLogEntry(const QString& when, const QString& caption, const QString& sql);
// Appends the entries to the log file: a new file gets mode 0600 and, for Unicode, the
// FF FE mark; Unicode text is UTF-16LE, otherwise the system code page. False when the
// file cannot be opened or written.
bool AppendMetaLog(const QString& fileName, bool unicode, const QStringList& entries);
// The check-in text of a run: the trimmed statement texts, each ended by ";", separated by
// an empty line; ":VALUE" of a description statement replaced by its quoted text where the
// server takes no parameter for it; passwords masked.
QString BuildCheckInText(TIFCompileSequence* sequence, bool replaceValueParameters);

} // namespace harlock
