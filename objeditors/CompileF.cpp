/*
 * Runs a sequence of database statements in one transaction behind a dialog that lists them with a
 * tick and a result, then commits or rolls back. ExecuteCompileSequence is the entry: it copies
 * the sequence, binds the dialog to the connection, starts the transaction and runs either through
 * exec or silently. The run object held by the dialog executes the statements, and its started and
 * finished signals fill the list, where row i stands for statement i. Edits, ticks and results
 * feed FCanCommit, from which UpdateActions derives the Commit button. Exceptions caught by
 * Guarded are kept until the modal loop has ended and are then rethrown by RaisePending.
 */
#include "objeditors/CompileF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBCaptions.h"
#include "ibmodel/IBConnection.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/Clock.h"
#include "platform/PasswordMask.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The interactive run starts once the window is visible.
const QEvent::Type StartRunEvent = QEvent::Type(QEvent::User + 0);

constexpr int CheckColumn = 0;
constexpr int OperationColumn = 1;
constexpr int ResultColumn = 2;
// Item data role, on column 0, under which a row keeps the address of its statement.
constexpr int StatementRole = Qt::UserRole + 1;

// Existing pairs are first reduced to a bare line feed, since expanding directly would turn CR LF
// into CR CR LF. For example, "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc". A lone CR is
// left as it is.
QString WithCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// A database object hands out its interface; another owner must implement the interface itself.
// The result is null for a null owner or one that does neither, so the caller has to test it.
IConnectionInterface* ConnectionOf(QObject* owner)
{
    if (auto* database = qobject_cast<TIFDatabase*>(owner))
        return database->GetConnectionInterface();
    return dynamic_cast<IConnectionInterface*>(owner);
}

} // namespace

// ---- hooks

TCompileErrorEvent& TfmCompile::StatementErrorHook()
{
    // The hook is one static shared by all dialogs and returned by reference, so assigning to the
    // result installs a handler. It starts empty and is tested before it is called.
    static TCompileErrorEvent hook;
    return hook;
}

std::function<void(TfmCompile*)>& TfmCompile::RunFinishedHook()
{
    static std::function<void(TfmCompile*)> hook;
    return hook;
}

std::function<void(const QString&, const QString&)>& TfmCompile::ErrorBoxHook()
{
    // Unlike the other hooks this one starts with a working default, so it is called without a
    // test; a replacement must not be empty.
    static std::function<void(const QString&, const QString&)> hook =
        [](const QString& caption, const QString& details) { ErrorMessage(caption, details); };
    return hook;
}

int& TfmCompile::WaitDelayMs()
{
    // Read again for each piece of server work, so a changed value applies from the next one on.
    static int delay = 300;
    return delay;
}

QString TfmCompile::SuccessfulText()
{
    return Loc("sSuccessful", "Successful");
}

// The result cell doubles as the row's state: RunSilently and tlLogsCheckedPropertiesChange
// compare it with this text. Write failures through this function only, or those comparisons stop
// matching.
QString TfmCompile::ErrorResultText()
{
    return Loc("sError", "Error") + QLatin1Char('!');
}

// ---- the window

TfmCompile::TfmCompile(QWidget* parent) : TfmBaseCompile(parent)
{
    setObjectName(QStringLiteral("fmCompile"));
    setWindowTitle(Loc("sCompile", "Compile"));
    // CustomizeWindowHint with only the title requested leaves the window without a close button,
    // so the user leaves through the dialog's own actions.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setMinimumSize(493, 533);
    resize(640, 600);
    FRun = std::make_unique<TIFCompileRun>();
    // The data-access layer may name the window before a message; the run strips its name.
    FRun->setObjectName(objectName());
    // The server work waits behind the waiting frame over the statement pane, with Cancel;
    // a server that does not answer the cancel within its bound loses the attachment.
    FRun->ServerWork = [this](const std::function<void()>& work,
                              const std::function<void()>& cancel) {
        // A guarded pointer is captured because the last callback may come late: if the connection
        // object has been destroyed by then, the pointer is null and nothing is dropped.
        const QPointer<TpFIBDatabase> connection = FRun->Connection();
        return RunServerWork(work, cancel, WaitPlace(), WaitDelayMs(), {}, [connection] {
            if (connection)
                connection->DropConnection();
        });
    };
    connect(FRun.get(), &TIFCompileRun::statementStarted, this, &TfmCompile::RunStatementStarted);
    connect(FRun.get(), &TIFCompileRun::statementFinished, this, &TfmCompile::RunStatementFinished);

    auto* layout = new QVBoxLayout(this);
    FSplitter = Named("spBottom", new QSplitter(Qt::Vertical, this));
    FSplitter->setChildrenCollapsible(false);
    layout->addWidget(FSplitter, 1);

    gbVCComment =
        Named("gbVCComment",
              new QGroupBox(Loc("sVCComment", " Comment for Version Control "), FSplitter));
    edVCComment = Named("edVCComment", new QPlainTextEdit(gbVCComment));
    (new QVBoxLayout(gbVCComment))->addWidget(edVCComment);
    gbVCComment->hide();

    gbSequence =
        Named("gbSequence",
              new QGroupBox(Loc("sStatementSequence",
                                " Statement sequence. You can uncheck unnecessary statements: "),
                            FSplitter));
    tlLogs = new TcxTreeList(gbSequence, QStringLiteral("tlLogs"));
    tlLogs->setRootIsDecorated(false);
    tlLogs->setAllColumnsShowFocus(true);
    tlLogs->setUniformRowHeights(true);
    // Rows must stay in sequence order, because a row's index is used as the statement's index.
    tlLogs->setSortingEnabled(false);
    tlLogs->SetEditing(true);
    TcxTreeListColumn* checked = tlLogs->CreateColumn(QString(), QStringLiteral("tlLogsChecked"));
    checked->Properties.Kind = ekCheckBox;
    checked->Properties.ImmediatePost = true;
    checked->SetWidth(36);
    TcxTreeListColumn* operation =
        tlLogs->CreateColumn(Loc("sOperation", "Operation"), QStringLiteral("tlLogsOperation"));
    operation->Properties.ReadOnly = true;
    operation->SetWidth(341);
    TcxTreeListColumn* result =
        tlLogs->CreateColumn(Loc("sResult", "Result"), QStringLiteral("tlLogsResult"));
    result->Properties.ReadOnly = true;
    result->SetWidth(94);
    (new QVBoxLayout(gbSequence))->addWidget(tlLogs);
    // While the flag is set, code is moving the focus itself and refreshes the editor afterwards,
    // if at all.
    tlLogs->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        if (!FFocusEventDetached)
            tlLogsFocusedNodeChanged();
    };
    tlLogs->OnEditing = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn* column,
                               bool& allow) {
        // Only the tick can be changed by hand, and not during a run, so the ticks cannot drift
        // from what is being executed.
        allow = !IsRunning() && column->ItemIndex() == CheckColumn;
    };
    tlLogs->OnEdited = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn* column,
                              const QString&, const QString&) {
        if (column->ItemIndex() == CheckColumn)
            tlLogsCheckedPropertiesChange();
    };
    tlLogs->installEventFilter(this);

    gbStatement =
        Named("gbStatement",
              new QGroupBox(Loc("sSelectedStatement",
                                " Selected statement. You can change it before compiling: "),
                            FSplitter));
    Pages = Named("Pages", new QTabWidget(gbStatement));
    tsStatement = new QWidget;
    tsStatement->setObjectName(QStringLiteral("tsStatement"));
    frmEdit = Named("frmEdit", new TEditFrame(tsStatement));
    auto* statementLayout = Unpadded(new QVBoxLayout(tsStatement));
    statementLayout->addWidget(frmEdit);
    tsError = new QWidget;
    tsError->setObjectName(QStringLiteral("tsError"));
    mmError = Named("mmError", new QPlainTextEdit(tsError));
    mmError->setReadOnly(true);
    auto* errorLayout = Unpadded(new QVBoxLayout(tsError));
    errorLayout->addWidget(mmError);
    Pages->addTab(tsStatement, Loc("sStatement", "Statement"));
    Pages->addTab(tsError, Loc("sErrorTab", "Error"));
    // The error page, index 1, appears only for a focused statement that has an error text. The
    // tab bar is hidden with it, as a single page needs no tabs.
    Pages->setTabVisible(1, false);
    Pages->tabBar()->hide();
    // Connected after both pages have been added, so adding them does not call the handler.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesPageChanging(); });
    (new QVBoxLayout(gbStatement))->addWidget(Pages);
    frmEdit->OnChange = [this](TBaseEditFrame*) { EditFmChanged(); };
    frmEdit->smmEdit()->installEventFilter(this);
    FSplitter->setStretchFactor(1, 1);
    // The first pane is the comment box, hidden at this point, hence its zero height.
    FSplitter->setSizes({0, 300, 260});

    auto* buttons = new QHBoxLayout;
    buCopy =
        Named("buCopy", new QPushButton(Loc("sCopyInfo", "C&opy information to clipboard"), this));
    buCommit = Named("buCommit", new QPushButton(Loc("sCommitBtn", "&Commit"), this));
    buRollback = Named("buRollback", new QPushButton(Loc("sRollbackBtn", "&Rollback"), this));
    buRepeat =
        Named("buRepeat", new QPushButton(Loc("sRepeatBtn", "Rollback and Re&compile"), this));
    buttons->addWidget(buCopy);
    buttons->addStretch(1);
    buttons->addWidget(buCommit);
    buttons->addWidget(buRollback);
    buttons->addWidget(buRepeat);
    layout->addLayout(buttons);
    connect(buCopy, &QPushButton::clicked, this, [this] { buCopyClick(); });
    // The button actions go through Guarded because an exception must not travel up through Qt's
    // event loop.
    connect(buCommit, &QPushButton::clicked, this, [this] { Guarded([this] { aCommitExecute(); }); });
    connect(buRollback, &QPushButton::clicked, this, [this] { Guarded([this] { done(Rejected); }); });
    connect(buRepeat, &QPushButton::clicked, this, [this] { Guarded([this] { aRepeatExecute(); }); });
    // The list is still empty here, so this disables both Commit and the re-run.
    UpdateActions();
}

// The run is ended explicitly in the body, while the other members and the widgets that its
// callbacks use still exist.
TfmCompile::~TfmCompile()
{
    // The run rolls back what is left uncommitted.
    FRun.reset();
}

void TfmCompile::FormCreate()
{
    TfmBaseCompile::FormCreate();
}

void TfmCompile::SetDatabase(TIFDatabase* database)
{
    FDatabase = database;
    FRun->SetDatabase(database);
    // The plain binding: the completion names are not read here, since reading them
    // reloads the model's collections in the middle of the change being applied.
    static_cast<TBaseEditFrame*>(frmEdit)->SetDatabase(database);
}

void TfmCompile::SetConnection(TpFIBDatabase* connection)
{
    FRun->SetConnection(connection);
}

void TfmCompile::AssignSequence(TIFCompileSequence* sequence)
{
    FRun->SetSequence(sequence);
}

void TfmCompile::SetVCCommentVisible(bool value)
{
    gbVCComment->setVisible(value);
}

QString TfmCompile::GetVCComment() const
{
    return edVCComment->toPlainText();
}

QWidget* TfmCompile::WaitPlace()
{
    // Over the statement pane: the list above keeps showing the run.
    return isVisible() ? static_cast<QWidget*>(gbStatement) : nullptr;
}

void TfmCompile::StartTransaction()
{
    FRun->StartTransaction();
}

void TfmCompile::RollbackTransaction()
{
    FRun->Rollback();
}

// ---- statements

void TfmCompile::ShowProgress(TcxTreeListNode* node)
{
    // A long run repaints the list a few times a second, not at every statement.
    if (!isVisible())
        return;
    // Example: with rows arriving at 0, 40, 90 and 120 ms, the first is painted and starts the
    // clock, the next two only switch updates off, and the fourth switches them on, applies the
    // waiting focus, scrolls and repaints. The last rows of a run may fall into the quiet
    // interval, so EndProgress has to follow a visible run.
    if (FProgressClock.isValid() && FProgressClock.elapsed() < 100) {
        tlLogs->setUpdatesEnabled(false);
        return;
    }
    tlLogs->setUpdatesEnabled(true);
    ApplyPendingFocus();
    tlLogs->scrollToItem(node);
    tlLogs->viewport()->repaint();
    FProgressClock.start();
}

// Invalidating the clock lets the next run paint its first row at once; updates are switched on
// again because the throttle may have left them off.
void TfmCompile::EndProgress()
{
    FProgressClock.invalidate();
    tlLogs->setUpdatesEnabled(true);
}

// The row holds a bare address without ownership, so the statement must outlive the row. A null
// node gives null, which lets callers pass the focused node untested.
TIFCompileStatement* TfmCompile::NodeStatement(TcxTreeListNode* node) const
{
    if (!node)
        return nullptr;
    return reinterpret_cast<TIFCompileStatement*>(node->data(0, StatementRole).value<quintptr>());
}

// The handler is called directly so that FCanCommit and the buttons follow a tick set from code.
void TfmCompile::SetNodeChecked(TcxTreeListNode* node, bool checked)
{
    node->SetValues(CheckColumn, checked);
    tlLogsCheckedPropertiesChange();
}

TcxTreeListNode* TfmCompile::AddStatementNode(TIFCompileStatement* statement, bool checked)
{
    // Rows are appended, so callers have to add statements in sequence order to keep row and
    // statement indexes equal.
    TcxTreeListNode* node = tlLogs->Add();
    node->SetValues(CheckColumn, checked);
    node->setData(0, StatementRole, QVariant::fromValue(quintptr(statement)));
    node->SetTexts(OperationColumn, GetOperationCaption(statement));
    // Focused when the list is next repainted: a focus change lays the whole list out.
    FPendingFocus = node;
    ShowProgress(node);
    return node;
}

void TfmCompile::ApplyPendingFocus()
{
    TcxTreeListNode* node = FPendingFocus;
    // Cleared before use, so a waiting focus is applied once.
    FPendingFocus = nullptr;
    if (!node)
        return;
    // The previous flag is restored rather than cleared, so a caller that had already detached the
    // handler stays detached. Without the flag, each painted row would reload the editor during a
    // run.
    const bool detached = FFocusEventDetached;
    FFocusEventDetached = true;
    tlLogs->SetFocusedNode(node);
    node->SetSelected(true);
    FFocusEventDetached = detached;
}

QString TfmCompile::GetOperationCaption(const TBaseStatement* statement, int* imageIndex)
{
    const auto* compile = dynamic_cast<const TIFCompileStatement*>(statement);
    // Set before the type test, so a caller asking for the index gets it even when the caption
    // comes back empty.
    if (imageIndex)
        *imageIndex = 18;
    if (!compile)
        return {};
    QString caption = GetScriptOperationCaption(compile->GetKind());
    // Every placeholder is replaced by the argument text: a caption "Alter %s" with the argument
    // "T1" gives "Alter T1". Captions without a placeholder are returned unchanged.
    if (caption.contains(QLatin1String("%s")))
        caption.replace(QLatin1String("%s"), compile->GetArgumentText());
    return caption;
}

TcxTreeListNode* TfmCompile::ListStatement(TIFCompileStatement* statement, const QString& result)
{
    TcxTreeListNode* node = AddStatementNode(statement, true);
    node->SetTexts(ResultColumn, result);
    return node;
}

void TfmCompile::RunStatementStarted(int64_t index)
{
    // In a first run the list grows as statements start: with two rows present, index 2 adds the
    // third. In a re-run the rows already exist, and a statement that has none stays unlisted.
    if (index < tlLogs->Count())
        ShowProgress(tlLogs->Items(int(index)));
    else if (!FRerun)
        AddStatementNode(Sequence()->GetStatement(index), true);
}

void TfmCompile::RunStatementFinished(int64_t index, TIFCompileRun::TStatementOutcome outcome,
                                      const QString& errorText, int32_t errorLine,
                                      int32_t errorColumn)
{
    // The error text is the statement's already.
    Q_UNUSED(errorText);
    TIFCompileStatement* statement = Sequence()->GetStatement(index);
    TcxTreeListNode* node = index < tlLogs->Count() ? tlLogs->Items(int(index)) : nullptr;
    if (outcome == TIFCompileRun::soNotRun) {
        // A first run lists what a Cancel left out, unticked and unrun; a re-run clears
        // the results of what it left out.
        if (!node) {
            if (!FRerun && FRun->WasCancelled())
                AddStatementNode(statement, false);
            return;
        }
        // The tick is brought into line with what the run used. The empty result set below marks
        // the row as not run, which blocks the commit if the user ticks it again.
        if (!FRun->State(index).Ticked)
            node->SetValues(CheckColumn, false);
        node->SetTexts(ResultColumn, QString());
        return;
    }
    if (!node)
        return;
    if (outcome == TIFCompileRun::soFailed) {
        ShowStatementError(statement, errorLine, errorColumn);
        node->SetTexts(ResultColumn, ErrorResultText());
    } else {
        node->SetTexts(ResultColumn, SuccessfulText());
    }
}

void TfmCompile::ShowStatementError(TIFCompileStatement* statement, int32_t errorLine,
                                    int32_t errorColumn)
{
    SetEditorText(statement->GetSQLText());
    if (errorLine >= 0)
        frmEdit->smmEdit()->SetCaretPos(QPoint(qMax(errorColumn, 0), errorLine));
    // The position is read back from the editor, so what is stored is where the caret really
    // stands; x is the column and y the line.
    const QPoint caret = frmEdit->smmEdit()->CaretPos();
    statement->SetErrorPosition(caret.x());
    statement->SetErrorLine(caret.y());
    if (OnError)
        OnError(this, statement);
    if (StatementErrorHook())
        StatementErrorHook()(this, statement);
}

void TfmCompile::CancelRunning()
{
    FRun->Cancel();
}

// Searches from the end, so with failures at 1 and 4 the result is 4; -1 means that no statement
// failed.
int64_t TfmCompile::LastFailed() const
{
    for (int64_t i = FRun->Count() - 1; i >= 0; --i)
        if (FRun->State(i).Failed)
            return i;
    return -1;
}

void TfmCompile::FocusNode(TcxTreeListNode* node)
{
    // A focus still waiting from the run is dropped, otherwise the next repaint would move the
    // focus away from this node.
    FPendingFocus = nullptr;
    FFocusEventDetached = true;
    if (node) {
        tlLogs->SetFocusedNode(node);
        node->SetSelected(true);
        tlLogs->scrollToItem(node);
    }
    FFocusEventDetached = false;
    // Called once by hand, since the focused node may be unchanged while its error text is new.
    // This also refreshes the pages when the node is null.
    tlLogsFocusedNodeChanged();
}

void TfmCompile::RunInteractive()
{
    FRerun = false;
    FSuccess = FRun->Execute(TIFCompileRun::rmTryAll);
    // Updates must be on again before the focus is moved, or the final rows and results would stay
    // undrawn.
    EndProgress();
    const int64_t failed = LastFailed();
    FCanCommit = FSuccess;
    UpdateActions();
    FocusNode(failed >= 0 ? tlLogs->Items(int(failed)) : tlLogs->Items(0));
    (FSuccess ? buCommit : buRollback)->setFocus();
    if (RunFinishedHook())
        RunFinishedHook()(this);
}

// A successful run commits without showing the window. A failed one opens the dialog with the
// failure focused, and the result is then what the user's actions left in FSuccess, so a corrected
// re-run followed by Commit still returns true. Showing the window does not start a second run,
// because FormShow checks FSilent.
bool TfmCompile::RunSilently()
{
    FRerun = false;
    if (FRun->Execute(TIFCompileRun::rmStopAtFailure)) {
        if (!FRun->Commit()) {
            // The commit error is read from the state of the last statement, which is where the
            // run records it.
            ErrorBoxHook()(Loc("sChangesRolledBack", "Changes will be rolled back..."),
                           FRun->State(FRun->Count() - 1).ErrorText);
            RollbackTransaction();
            return FSuccess = false;
        }
        // Logged after the commit has succeeded, so statements that were rolled back do not reach
        // the log.
        WriteMetaLog();
        return FSuccess = true;
    }
    FCanCommit = false;
    FSuccess = false;
    UpdateActions();
    TcxTreeListNode* failedNode = nullptr;
    // Later matches overwrite earlier ones, so the last failed row gets the focus.
    for (int i = 0; i < tlLogs->Count(); ++i)
        if (tlLogs->Items(i)->Texts(ResultColumn) == ErrorResultText())
            failedNode = tlLogs->Items(i);
    FocusNode(failedNode);
    buRollback->setFocus();
    exec();
    // The nested event loop has ended, so an exception kept by Guarded can now reach the caller.
    RaisePending();
    return FSuccess;
}

void TfmCompile::FormShow()
{
    TfmBaseCompile::FormShow();
    // Posted rather than run in place, so the show handling finishes first. A silent dialog, or
    // one without a connection, starts no run and only notifies the hook.
    if (!FSilent && FRun->Connection())
        QCoreApplication::postEvent(this, new QEvent(StartRunEvent));
    else if (RunFinishedHook())
        QMetaObject::invokeMethod(this, [this] { RunFinishedHook()(this); }, Qt::QueuedConnection);
}

bool TfmCompile::event(QEvent* event)
{
    if (event->type() == StartRunEvent) {
        // Draws the window at once, before the run occupies the thread.
        repaint();
        Guarded([this] { RunInteractive(); });
        return true;
    }
    return TfmBaseCompile::event(event);
}

void TfmCompile::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        // What is not a server error of a statement ends the dialog and reaches the caller.
        FPendingException = std::current_exception();
        FSuccess = false;
        // The base version is called on purpose: the override ignores the request while a run is
        // active and would also try a rollback. What is uncommitted is rolled back when the run
        // object is destroyed.
        TfmBaseCompile::done(Rejected);
    }
}

void TfmCompile::RaisePending()
{
    // The stored exception is taken out before it is thrown, so a second call does nothing.
    if (std::exception_ptr pending = std::exchange(FPendingException, nullptr))
        std::rethrow_exception(pending);
}

// ---- commit, rollback, re-run

bool TfmCompile::CommitTransaction()
{
    if (!FRun->Commit()) {
        // The commit's error is shown on the last statement.
        const int64_t last = FRun->Count() - 1;
        if (TIFCompileStatement* statement = Sequence()->GetStatement(last)) {
            const TIFCompileRun::TStatementState state = FRun->State(last);
            ShowStatementError(statement, state.ErrorLine, state.ErrorColumn);
        }
        FSuccess = false;
        FCanCommit = false;
        if (TcxTreeListNode* node = tlLogs->Items(tlLogs->Count() - 1)) {
            node->SetTexts(ResultColumn, ErrorResultText());
            FocusNode(node);
        }
        UpdateActions();
        return false;
    }
    // Without a database object, when the owner is just a connection, there is no log to write.
    if (FDatabase)
        WriteMetaLog();
    return true;
}

void TfmCompile::aCommitExecute()
{
    // The pending edit is stored and the buttons are recomputed first, so the test below sees the
    // current state. An edit has already cleared FCanCommit, so changed statements must be re-run
    // before they can be committed.
    EditFmEditMExit();
    UpdateActions();
    if (!buCommit->isEnabled())
        return;
    done(Accepted);
}

// Decides whether the dialog may close. During a run the request is ignored, and with Accepted a
// failed commit keeps the window open so the error can be seen and the run repeated. Any other
// result rolls back and closes.
void TfmCompile::done(int result)
{
    if (IsRunning())
        return;
    if (result == Accepted) {
        if (!CommitTransaction())
            return;
        FSuccess = true;
    } else {
        // On a lost attachment a rollback request could only fail, so it is skipped.
        if (TpFIBDatabase* connection = FRun->Connection(); connection && !connection->Connected())
            FSuccess = false;
        else {
            try {
                RollbackTransaction();
            } catch (const EFIBError& e) {
                // A server error during the rollback is shown but does not stop the dialog from
                // closing; other exceptions pass on to the caller.
                ErrorBoxHook()(e.Message(), {});
            }
        }
        FSuccess = false;
    }
    TfmBaseCompile::done(result);
}

void TfmCompile::aRepeatExecute()
{
    // Must come first: the re-run reads the SQL from the statements, not from the editor.
    EditFmEditMExit();
    FCanCommit = true;
    // Earlier edits become part of this run, so they no longer block the commit.
    FEdited = false;
    // The run takes the ticks of the list; what is not listed stays out.
    for (int64_t i = 0; i < FRun->Count(); ++i) {
        // With five statements and three rows, statements 3 and 4 have no node and are set to
        // unticked.
        TcxTreeListNode* node = i < tlLogs->Count() ? tlLogs->Items(int(i)) : nullptr;
        FRun->SetTicked(i, node && NodeStatement(node) && node->Values(CheckColumn).toBool());
    }
    // The earlier attempt is undone and a new transaction opened, so the statements do not run on
    // top of their own previous effects.
    RollbackTransaction();
    StartTransaction();
    // Set before Execute, because the signal handlers read it to decide whether rows may be added.
    FRerun = true;
    FSuccess = FRun->Execute(TIFCompileRun::rmTryAll);
    const int64_t failed = LastFailed();
    if (!FSuccess)
        FCanCommit = false;
    EndProgress();
    UpdateActions();
    ApplyPendingFocus();
    FocusNode(failed >= 0 ? tlLogs->Items(int(failed)) : tlLogs->FocusedNode());
    if (RunFinishedHook())
        RunFinishedHook()(this);
}

// ---- focus, editing, check boxes

void TfmCompile::SetEditorText(const QString& text)
{
    // While this is set EditFmChanged ignores the change, so loading a statement does not count as
    // an edit by the user.
    FSettingText = true;
    frmEdit->SetText(text);
    frmEdit->SetModified(false);
    FSettingText = false;
    // The loaded text replaces whatever was in the editor, so an edit has to be stored by
    // EditFmEditMExit before this is called.
    FEditorDirty = false;
}

void TfmCompile::tlLogsFocusedNodeChanged()
{
    TIFCompileStatement* statement = NodeStatement(tlLogs->FocusedNode());
    if (!statement)
        return;
    SetEditorText(statement->GetSQLText());
    const bool error = !statement->ErrorText.trimmed().isEmpty();
    Pages->setTabVisible(1, error);
    Pages->tabBar()->setVisible(error);
    if (error) {
        mmError->setPlainText(statement->ErrorText);
        // Unknown positions are negative and are raised to 0, the start of the text.
        frmEdit->smmEdit()->SetCaretPos(
            QPoint(qMax(statement->ErrorPosition(), 0), qMax(statement->ErrorLine(), 0)));
        // If this changes the page, currentChanged calls PagesPageChanging, which marks the error
        // line; the text and the visible tab must therefore be in place already.
        Pages->setCurrentWidget(tsError);
    } else {
        Pages->setCurrentWidget(tsStatement);
    }
}

void TfmCompile::PagesPageChanging()
{
    TIFCompileStatement* statement = NodeStatement(tlLogs->FocusedNode());
    if (statement && Pages->isTabVisible(1) && statement->ErrorLine() >= 0)
        frmEdit->smmEdit()->ShowErrorLine(statement->ErrorLine(), statement->ErrorPosition());
}

void TfmCompile::EditFmChanged()
{
    if (FSettingText)
        return;
    FEditorDirty = true;
    FEdited = true;
    FCanCommit = false;
    UpdateActions();
}

// Stores the edited text in the focused statement. It runs when the editor loses focus, and commit
// and re-run call it directly so as not to depend on the focus having moved. The dirty flag makes
// repeated calls harmless.
void TfmCompile::EditFmEditMExit()
{
    if (!FEditorDirty)
        return;
    FEditorDirty = false;
    if (TIFCompileStatement* statement = NodeStatement(tlLogs->FocusedNode()))
        statement->SetSQLText(frmEdit->GetText());
}

bool TfmCompile::eventFilter(QObject* watched, QEvent* event)
{
    const bool in = event->type() == QEvent::FocusIn;
    const bool out = event->type() == QEvent::FocusOut;
    if (in || out) {
        QGroupBox* box = watched == tlLogs ? gbSequence : watched == frmEdit->smmEdit() ? gbStatement : nullptr;
        if (box) {
            QFont font = box->font();
            font.setBold(in);
            box->setFont(font);
            // Child widgets inherit the font of the box, so a bold caption would make its contents
            // bold too. Setting the direct children back is enough, as deeper ones inherit from
            // them.
            for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                QFont plain = child->font();
                plain.setBold(false);
                child->setFont(plain);
            }
        }
        if (out && watched == frmEdit->smmEdit())
            EditFmEditMExit();
    }
    return TfmBaseCompile::eventFilter(watched, event);
}

void TfmCompile::tlLogsCheckedPropertiesChange()
{
    // Commit stays possible only while the ticked statements are exactly those that ran
    // successfully, unedited.
    FCanCommit = !FEdited;
    for (int i = 0; i < tlLogs->Count(); ++i) {
        TcxTreeListNode* node = tlLogs->Items(i);
        const QString result = node->Texts(ResultColumn);
        const bool checked = node->Values(CheckColumn).toBool();
        // Three cases block the commit: a successful row now unticked, a row that did not run now
        // ticked, and a failed row whether ticked or not. As the flag is recomputed from scratch,
        // ticking a successful row again makes the commit possible once more.
        if ((result == SuccessfulText() && !checked) || (result.isEmpty() && checked) ||
            result == ErrorResultText())
            FCanCommit = false;
    }
    UpdateActions();
}

void TfmCompile::UpdateActions()
{
    bool anyChecked = false;
    for (int i = 0; i < tlLogs->Count() && !anyChecked; ++i)
        anyChecked = tlLogs->Items(i)->Values(CheckColumn).toBool();
    // The re-run does not depend on FCanCommit, since it is the way forward after a failure or an
    // edit. With nothing ticked both buttons are off.
    buCommit->setEnabled(anyChecked && FCanCommit && !IsRunning());
    buRepeat->setEnabled(anyChecked && !IsRunning());
}

// ---- copy and log

QString TfmCompile::BuildLogText() const
{
    QString text;
    for (int i = 0; i < tlLogs->Count(); ++i) {
        TIFCompileStatement* statement = NodeStatement(tlLogs->Items(i));
        if (!statement)
            continue;
        // The separator goes before each block except the first, so the text has no trailing blank
        // lines.
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += QStringLiteral("---------- STATEMENT ----------\r\n\r\n") + statement->GetSQLText();
        if (!statement->ErrorText.isEmpty())
            text += QStringLiteral("\r\n\r\n---------- ERROR MESSAGE ----------\r\n\r\n") +
                    statement->ErrorText;
    }
    return text;
}

void TfmCompile::buCopyClick()
{
    QGuiApplication::clipboard()->setText(BuildLogText());
}

// Having no log configured counts as success; false means that writing failed, which has already
// been reported. The commit is done by then, so a log failure does not undo it.
bool TfmCompile::WriteMetaLog()
{
    if (!FDatabase || !FDatabase->GetMetaLog() || FDatabase->GetMetaLogFile().isEmpty())
        return true;
    // Taken once, so all entries of one run carry the same time.
    const QString when = QLocale::system().toString(CurrentDateTime(), QLocale::ShortFormat);
    QStringList entries;
    // Goes through the executed statements rather than the whole sequence, so unticked ones are
    // not logged.
    for (int64_t i = 0; i < Executed()->Count(); ++i) {
        TIFCompileStatement* statement = Executed()->GetStatement(i);
        entries.append(MetaLogEntry(when, GetOperationCaption(statement), statement->GetSQLText()));
    }
    const QString file = QString::fromUtf8(FDatabase->GetMetaLogFile());
    if (AppendMetaLog(file, FDatabase->MetaLogIsUnicode, entries))
        return true;
    ErrorBoxHook()(LocalizeFormat(QStringLiteral("sUnableToCreateOpenLogFile"),
                                  QStringLiteral("Unable to create/open log file: %s!"), {file}),
                   {});
    return false;
}

QString MetaLogEntry(const QString& when, const QString& caption, const QString& sql)
{
    return QStringLiteral("\r\n\r\n\r\n/*------ ") + when + QStringLiteral(": ") + caption +
           QStringLiteral(" --------*/\r\n\r\n") + WithCrLf(MaskPasswords(sql));
}

bool AppendMetaLog(const QString& fileName, bool unicode, const QStringList& entries)
{
    QFile file(fileName);
    // Must be asked before opening, because opening creates the file.
    const bool existed = file.exists();
    // A new file is created readable and writable by its owner only. NewOnly makes the open fail
    // if the file has appeared since the test above.
    bool opened = existed ? file.open(QIODevice::ReadWrite)
                          : file.open(QIODevice::ReadWrite | QIODevice::NewOnly,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!opened)
        return false;
    // ReadWrite starts at the beginning of the file, so without this the old entries would be
    // overwritten.
    if (!file.seek(file.size()))
        return false;
    QByteArray bytes;
    // The two-byte mark for little-endian UTF-16 belongs only at the very start, so it is written
    // just when the file is created.
    if (!existed && unicode)
        bytes.append("\xFF\xFE", 2);
    for (const QString& entry : entries) {
        if (unicode) {
            for (QChar c : entry) {
                // The low byte goes first whatever the machine's byte order: U+0416 is written as
                // 16 04.
                const char16_t u = c.unicode();
                bytes.append(char(u & 0xFF));
                bytes.append(char(u >> 8));
            }
        } else {
            bytes.append(WideToAnsi(entry));
        }
    }
    // All entries go out in a single write; a short write or a failed flush is reported as false.
    return file.write(bytes) == bytes.size() && file.flush();
}

// Joins the statements into one script, separated by an empty line and each closed with a
// semicolon: "A" and "B;" give "A;\r\n\r\nB;". The trimming matters, as trailing blanks would hide
// an existing semicolon. Passwords are masked over the finished text.
QString BuildCheckInText(TIFCompileSequence* sequence, bool replaceValueParameters)
{
    QString text;
    for (int64_t i = 0; i < sequence->Count(); ++i) {
        TIFCompileStatement* statement = sequence->GetStatement(i);
        QString sql = statement->GetSQLText().trimmed();
        // A description statement may carry its text as a blob parameter, which a plain script
        // cannot pass. On request :VALUE is replaced by the first blob as an escaped, quoted
        // literal; without a blob the statement stays as it is.
        if (replaceValueParameters && statement->GetKind() == sSettingDescFor)
            if (const auto* blob = dynamic_cast<const TIFCompileBlobStatement*>(statement);
                blob && !blob->BlobTexts.isEmpty())
                sql.replace(QLatin1String(":VALUE"),
                            QLatin1Char('\'') + EscapeWideScriptLiteral(blob->BlobTexts.first()) +
                                QLatin1Char('\''));
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += sql;
        if (!text.endsWith(QLatin1Char(';')))
            text += QLatin1Char(';');
    }
    return MaskPasswords(text);
}

// ---- the entry

bool ExecuteCompileSequence(QObject* sender, TIFCompileSequence* sequence, QObject* owner,
                            bool showDialog, const TCompileErrorEvent& onError)
{
    Q_UNUSED(sender);
    // Nothing to run counts as success, and no connection is opened for it.
    if (!sequence || sequence->Count() == 0)
        return true;
    // The statements are copied first: what runs below (binding the editor to the
    // database, a connection use) may reload the model objects that own the sequence.
    TIFCompileBlobSequence statements(nullptr);
    statements.Assign(*sequence);
    IConnectionInterface* connection = ConnectionOf(owner);
    if (!connection)
        throw EIntfCastError(QStringLiteral("Unable to get IConnectionInterface interface"));
    connection->Connect();
    // Balances Connect on every exit, exceptions included. Being declared before the dialog, it
    // runs after the dialog has gone, so the final rollback still has its connection.
    const auto release = qScopeGuard([connection] { connection->Disconnect(); });

    auto dialog = std::make_unique<TfmCompile>();
    dialog->AfterConstruction();
    auto* database = qobject_cast<TIFDatabase*>(owner);
    // Stays null when the owner is not a database object, hence the tests further down.
    std::unique_ptr<TVCCompile> vc;
    if (database) {
        dialog->SetDatabase(database);
        vc.reset(CreateVersionControlHook(database, database->GetInternalTransaction(), dialog.get()));
        vc->BeginCompile();
        dialog->SetVCCommentVisible(vc->IsActive());
    }
    dialog->SetConnection(connection->GetDatabase());
    dialog->OnError = onError;
    dialog->AssignSequence(&statements);
    // Both kinds of run expect an open transaction and do not start one themselves.
    dialog->StartTransaction();
    int result = QDialog::Rejected;
    bool success = false;
    if (showDialog) {
        dialog->SetSilent(false);
        result = dialog->exec();
        dialog->RaisePending();
        success = dialog->Success() && result == QDialog::Accepted;
    } else {
        dialog->SetSilent(true);
        success = dialog->RunSilently();
        result = dialog->result();
    }
    // Reached only after the commit, so version control does not receive statements that were
    // rolled back.
    if (success && vc && vc->IsActive()) {
        const QString text =
            BuildCheckInText(dialog->Sequence(), database && !database->IsFirebird3Capable());
        if (!text.isEmpty()) {
            vc->StatementsSent = 1;
            vc->CommitStatements(text, dialog->GetVCComment());
        }
    }
    // Read while the dialog is alive, since the transaction is reached through it.
    const bool lost = dialog->Transaction()->DefaultDatabase() &&
                      !dialog->Transaction()->DefaultDatabase()->Connected();
    // The dialog goes before EndCompile, so its run and anything uncommitted are finished by then.
    dialog.reset();
    if (success && vc)
        vc->EndCompile();
    vc.reset();
    // Raised only for work that did not succeed; if the attachment drops after a successful
    // commit, the result is still true.
    if (lost && !success)
        throw EConnectionLost();
    return success;
}

void InstallCompileDialog()
{
    // The hook's two numbers and its last flag are ignored here, and no error handler is passed
    // on, so failures are reported through the dialog and the shared hook.
    CompileExecutorHook() = [](QObject* object, TIFCompileSequence* sequence, QObject* owner,
                               bool showDialog, int32_t, int32_t, bool) {
        return ExecuteCompileSequence(object, sequence, owner, showDialog);
    };
}

void RemoveCompileDialog()
{
    CompileExecutorHook() = nullptr;
}

} // namespace harlock
