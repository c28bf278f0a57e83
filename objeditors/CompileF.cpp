#include "objeditors/CompileF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/util/StringHelpers.h"
#include "ddl/IBCompressedBlobFile.h"
#include "ibmodel/IBCaptions.h"
#include "ibmodel/IBConnection.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBSourceUtils.h"
#include "objeditors/DataRowShape.h"
#include "platform/PasswordMask.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFErrors.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/script/IFCompileStatements.h"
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
constexpr int StatementRole = Qt::UserRole + 1;
// The server's answer to a cancelled call (isc_cancelled).
constexpr int CancelledErrorCode = 335544794;

QString Loc(const char* id, const char* text)
{
    return LocalizeMessage(QString::fromLatin1(id), QString::fromUtf8(text));
}

// The text the server runs: no leading white space, no trailing terminator.
QString PreparedStatementText(const QString& text)
{
    QString sql = text.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

bool AutograntsOn()
{
    TIBAppSettings* settings = GetAppSettings();
    TIBToolOptions* tools = settings ? settings->GetToolOptions() : nullptr;
    return tools && tools->GetObjEditors()->StoredProc.Autogrants;
}

// The window kind of the object a statement creates or alters, for its autogrants.
int AutoGrantGroup(int kind)
{
    switch (kind) {
    case 50:
        return 30;
    case 58:
    case 60:
        return 8;
    case 68:
    case 71:
        return 39;
    default:
        return -1;
    }
}

QString WithCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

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
    static std::function<void(const QString&, const QString&)> hook =
        [](const QString& caption, const QString& details) { ErrorMessage(caption, details); };
    return hook;
}

int& TfmCompile::WaitDelayMs()
{
    static int delay = 300;
    return delay;
}

QString TfmCompile::SuccessfulText()
{
    return Loc("sSuccessful", "Successful");
}

QString TfmCompile::ErrorResultText()
{
    return Loc("sError", "Error") + QLatin1Char('!');
}

// ---- the window

TfmCompile::TfmCompile(QWidget* parent) : TfmBaseCompile(parent)
{
    setObjectName(QStringLiteral("fmCompile"));
    setWindowTitle(Loc("sCompile", "Compile"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setMinimumSize(493, 533);
    resize(640, 600);
    FSequence = std::make_unique<TIFCompileBlobSequence>(nullptr);
    FExecuted = std::make_unique<TIFCompileBlobSequence>(nullptr);
    FTransaction = std::make_unique<TFIBTransaction>();
    FTransaction->SetName(QStringLiteral("FTransaction"));
    FTransaction->SetTimeoutAction(0);

    auto* layout = new QVBoxLayout(this);
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("spBottom"));
    FSplitter->setChildrenCollapsible(false);
    layout->addWidget(FSplitter, 1);

    gbVCComment = new QGroupBox(Loc("sVCComment", " Comment for Version Control "), FSplitter);
    gbVCComment->setObjectName(QStringLiteral("gbVCComment"));
    edVCComment = new QPlainTextEdit(gbVCComment);
    edVCComment->setObjectName(QStringLiteral("edVCComment"));
    (new QVBoxLayout(gbVCComment))->addWidget(edVCComment);
    gbVCComment->hide();

    gbSequence = new QGroupBox(
        Loc("sStatementSequence", " Statement sequence. You can uncheck unnecessary statements: "),
        FSplitter);
    gbSequence->setObjectName(QStringLiteral("gbSequence"));
    tlLogs = new TcxTreeList(gbSequence, QStringLiteral("tlLogs"));
    tlLogs->setRootIsDecorated(false);
    tlLogs->setAllColumnsShowFocus(true);
    tlLogs->setUniformRowHeights(true);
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
    tlLogs->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        if (!FFocusEventDetached)
            tlLogsFocusedNodeChanged();
    };
    tlLogs->OnEditing = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn* column,
                               bool& allow) { allow = !FRunning && column->ItemIndex() == CheckColumn; };
    tlLogs->OnEdited = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn* column,
                              const QString&, const QString&) {
        if (column->ItemIndex() == CheckColumn)
            tlLogsCheckedPropertiesChange();
    };
    tlLogs->installEventFilter(this);

    gbStatement = new QGroupBox(
        Loc("sSelectedStatement", " Selected statement. You can change it before compiling: "),
        FSplitter);
    gbStatement->setObjectName(QStringLiteral("gbStatement"));
    Pages = new QTabWidget(gbStatement);
    Pages->setObjectName(QStringLiteral("Pages"));
    tsStatement = new QWidget;
    tsStatement->setObjectName(QStringLiteral("tsStatement"));
    frmEdit = new TEditFrame(tsStatement);
    frmEdit->setObjectName(QStringLiteral("frmEdit"));
    auto* statementLayout = new QVBoxLayout(tsStatement);
    statementLayout->setContentsMargins(0, 0, 0, 0);
    statementLayout->addWidget(frmEdit);
    tsError = new QWidget;
    tsError->setObjectName(QStringLiteral("tsError"));
    mmError = new QPlainTextEdit(tsError);
    mmError->setObjectName(QStringLiteral("mmError"));
    mmError->setReadOnly(true);
    auto* errorLayout = new QVBoxLayout(tsError);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->addWidget(mmError);
    Pages->addTab(tsStatement, Loc("sStatement", "Statement"));
    Pages->addTab(tsError, Loc("sErrorTab", "Error"));
    Pages->setTabVisible(1, false);
    Pages->tabBar()->hide();
    connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesPageChanging(); });
    (new QVBoxLayout(gbStatement))->addWidget(Pages);
    frmEdit->OnChange = [this](TBaseEditFrame*) { EditFmChanged(); };
    frmEdit->smmEdit()->installEventFilter(this);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({0, 300, 260});

    auto* buttons = new QHBoxLayout;
    buCopy = new QPushButton(Loc("sCopyInfo", "C&opy information to clipboard"), this);
    buCopy->setObjectName(QStringLiteral("buCopy"));
    buCommit = new QPushButton(Loc("sCommitBtn", "&Commit"), this);
    buCommit->setObjectName(QStringLiteral("buCommit"));
    buRollback = new QPushButton(Loc("sRollbackBtn", "&Rollback"), this);
    buRollback->setObjectName(QStringLiteral("buRollback"));
    buRepeat = new QPushButton(Loc("sRepeatBtn", "Rollback and Re&compile"), this);
    buRepeat->setObjectName(QStringLiteral("buRepeat"));
    buttons->addWidget(buCopy);
    buttons->addStretch(1);
    buttons->addWidget(buCommit);
    buttons->addWidget(buRollback);
    buttons->addWidget(buRepeat);
    layout->addLayout(buttons);
    connect(buCopy, &QPushButton::clicked, this, [this] { buCopyClick(); });
    connect(buCommit, &QPushButton::clicked, this, [this] { Guarded([this] { aCommitExecute(); }); });
    connect(buRollback, &QPushButton::clicked, this, [this] { Guarded([this] { done(Rejected); }); });
    connect(buRepeat, &QPushButton::clicked, this, [this] { Guarded([this] { aRepeatExecute(); }); });
    UpdateActions();
}

TfmCompile::~TfmCompile()
{
    SetBlobFileName(QString());
    if (FQuery)
        FQuery->Close();
    FQuery.reset();
    if (FTransaction && FTransaction->Active()) {
        try {
            FTransaction->Rollback();
        } catch (const std::exception&) {
        }
    }
}

void TfmCompile::FormCreate()
{
    TfmBaseCompile::FormCreate();
}

void TfmCompile::SetDatabase(TIFDatabase* database)
{
    FDatabase = database;
    FSequence = std::make_unique<TIFCompileBlobSequence>(nullptr);
    FExecuted = std::make_unique<TIFCompileBlobSequence>(nullptr);
    // The plain binding: the completion names are not read here, since reading them
    // reloads the model's collections in the middle of the change being applied.
    static_cast<TBaseEditFrame*>(frmEdit)->SetDatabase(database);
    if (database)
        FTransaction->SetTRParams(database->MetaTransactProps());
}

void TfmCompile::SetConnection(TpFIBDatabase* connection)
{
    FConnection = connection;
    FTransaction->SetDefaultDatabase(connection);
    FQuery = std::make_unique<TFIBQuery>();
    FQuery->SetName(QStringLiteral("FQuery"));
    FQuery->SetDatabase(connection);
    FQuery->SetTransaction(FTransaction.get());
    FQuery->SetParamCheck(true);
    FQuery->SetGoToFirstRecordOnExecute(false);
}

void TfmCompile::AssignSequence(TIFCompileSequence* sequence)
{
    FSequence->Assign(*sequence);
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
    if (FTransaction->Active())
        return;
    RunServerWork([this] { FTransaction->StartTransaction(); }, {}, WaitPlace(), WaitDelayMs());
}

void TfmCompile::RollbackTransaction()
{
    if (!FTransaction->Active())
        return;
    if (FQuery)
        FQuery->Close();
    RunServerWork([this] { FTransaction->Rollback(); }, {}, WaitPlace(), WaitDelayMs());
}

// ---- statements

void TfmCompile::ShowProgress(TcxTreeListNode* node)
{
    // A long run repaints the list a few times a second, not at every statement.
    if (!isVisible())
        return;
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

void TfmCompile::EndProgress()
{
    FProgressClock.invalidate();
    tlLogs->setUpdatesEnabled(true);
}

TIFCompileStatement* TfmCompile::NodeStatement(TcxTreeListNode* node) const
{
    if (!node)
        return nullptr;
    return reinterpret_cast<TIFCompileStatement*>(node->data(0, StatementRole).value<quintptr>());
}

void TfmCompile::SetNodeChecked(TcxTreeListNode* node, bool checked)
{
    node->SetValues(CheckColumn, checked);
    tlLogsCheckedPropertiesChange();
}

TcxTreeListNode* TfmCompile::AddStatementNode(TIFCompileStatement* statement, bool checked)
{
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
    FPendingFocus = nullptr;
    if (!node)
        return;
    const bool detached = FFocusEventDetached;
    FFocusEventDetached = true;
    tlLogs->SetFocusedNode(node);
    node->SetSelected(true);
    FFocusEventDetached = detached;
}

QString TfmCompile::GetOperationCaption(const TBaseStatement* statement, int* imageIndex)
{
    const auto* compile = dynamic_cast<const TIFCompileStatement*>(statement);
    if (imageIndex)
        *imageIndex = 18;
    if (!compile)
        return {};
    QString caption = GetScriptOperationCaption(compile->GetKind());
    if (caption.contains(QLatin1String("%s")))
        caption.replace(QLatin1String("%s"), compile->GetArgumentText());
    return caption;
}

namespace {

// Nests the elements of an array value by its bounds, one list level per dimension.
QVariant NestArray(const TBlobFileArray& value, size_t dimension, qsizetype& at)
{
    QVariantList level;
    if (dimension >= value.Bounds.size())
        return value.Elements.value(at++);
    const auto [low, high] = value.Bounds[dimension];
    for (int32_t i = low; i <= high; ++i)
        level << NestArray(value, dimension + 1, at);
    return level;
}

// A query parameter as the BLOB file fills it, under its own name or the reference's.
class TQueryBlobParam : public TIFBlobParam {
public:
    explicit TQueryBlobParam(TFIBXSQLVAR& var, QString name = {}) : FVar(var), FName(std::move(name)) {}
    QString Name() const override { return FName.isEmpty() ? FVar.Name() : FName; }
    void SetDataType(int32_t) override {}
    void SetNumber(int32_t) override {}
    void SetAsWideString(const QString& value) override { FVar.SetAsString(value); }
    void SetAsBytes(const QByteArray& value) override { FVar.SetAsBlob(value); }
    void SetAsArray(const TBlobFileArray& value) override
    {
        if (value.Bounds.empty()) {
            FVar.Clear();
            return;
        }
        qsizetype at = 0;
        FVar.SetAsArray(NestArray(value, 0, at));
    }

private:
    TFIBXSQLVAR& FVar;
    QString FName;
};

// Binds a data row's values to its prepared shape as its literals would give them; false
// when a value would reach the column otherwise than its literal does.
bool BindDataRow(TFIBQuery& query, const QList<TRowLiteral>& values, TIFCompressedBlobFile* blobFile)
{
    for (int i = 0; i < int(values.size()); ++i) {
        TFIBXSQLVAR& param = query.Params(i);
        const TRowLiteral& value = values[i];
        const int type = param.SQLType();
        param.Clear();
        switch (value.Kind) {
        case TRowLiteral::NullValue:
            break;
        case TRowLiteral::Parameter: {
            TQueryBlobParam blobParam(param, value.Text);
            QString reference;
            if (!blobFile || !blobFile->ReadParamValue(&blobParam, reference))
                return false;
            break;
        }
        case TRowLiteral::ExactNumber:
            if (type == SQL_BLOB || type == SQL_ARRAY)
                return false;
            param.SetAsExactLiteral(value.Unscaled, value.Scale);
            break;
        case TRowLiteral::ApproximateNumber:
            // Both the literal and a text reach a floating column through the same conversion.
            if (type != SQL_DOUBLE && type != SQL_FLOAT && type != SQL_D_FLOAT)
                return false;
            if (!param.SetAsTextLiteral(value.Text))
                return false;
            break;
        case TRowLiteral::QuotedText:
            if (type == SQL_BLOB || type == SQL_ARRAY || !param.SetAsTextLiteral(value.Text))
                return false;
            break;
        }
    }
    return true;
}

} // namespace

void TfmCompile::SetBlobFileName(const QString& name)
{
    if (name.compare(FBlobFileName, Qt::CaseInsensitive) == 0 && (FBlobFile || name.isEmpty()))
        return;
    FBlobFile.reset();
    FBlobFileName = name;
    if (!name.isEmpty())
        FBlobFile = std::make_unique<TIFCompressedBlobFile>(name, 0, false, 0, false);
}

void TfmCompile::ExecuteStatement(TIFCompileStatement* statement)
{
    const int kind = statement->GetKind();
    if (kind == skSetBlobFile) {
        SetBlobFileName(statement->GetArgumentText().trimmed());
        return;
    }
    FCancelRequested = false;
    FRunningHandle = 0;
    FRunning = true;
    const auto running = qScopeGuard([this] { FRunning = false; });
    if (kind == sInsertingBlobData) {
        TIFDatabase* database = FDatabase;
        TFIBTransaction* transaction = FTransaction.get();
        const QString sql = statement->GetSQLText();
        RunServerWork([&] { ExecuteCopyBlobDataStatement(database, sql, false, transaction); }, {},
                      WaitPlace(), WaitDelayMs());
        return;
    }
    RunServerWork([this, statement] { ExecuteOnServer(statement); }, [this] { CancelRunning(); },
                  WaitPlace(), WaitDelayMs());
}

void TfmCompile::ExecuteOnServer(TIFCompileStatement* statement)
{
    const QString sql = PreparedStatementText(statement->GetSQLText());
    QStringList values;
    if (const auto* blob = dynamic_cast<const TIFCompileBlobStatement*>(statement))
        values = blob->BlobTexts;
    TFIBQuery* query = FQuery.get();
    TIFCompressedBlobFile* blobFile = FBlobFile.get();
    query->Close();
    query->SetSQLText(sql);
    query->Prepare();
    const int count = query->ParamCount();
    for (int i = 0; i < count; ++i) {
        // A reference into the open BLOB file, else the statement's own value.
        if (blobFile) {
            TQueryBlobParam param(query->Params(i));
            QString reference;
            if (blobFile->ReadParamValue(&param, reference))
                continue;
        }
        if (i >= values.size())
            break;
        query->Params(i).SetAsString(values[i]);
    }
    ExecutePublished(*query);
}

int64_t TfmCompile::ExecuteDataRows(int64_t from, int64_t to, std::exception_ptr& failure)
{
    FCancelRequested = false;
    FRunningHandle = 0;
    FRunning = true;
    const auto running = qScopeGuard([this] { FRunning = false; });
    int64_t done = from;
    RunServerWork(
        [&] {
            // Rows of one shape share one prepared statement, kept for this run.
            TFIBQuery rows;
            rows.SetDatabase(FConnection);
            rows.SetTransaction(FTransaction.get());
            rows.SetParamCheck(true);
            rows.SetGoToFirstRecordOnExecute(false);
            const auto free = qScopeGuard([&] { rows.FreeHandle(); });
            QString prepared;
            for (; done < to && !FCancelRequested; ++done) {
                try {
                    TIFCompileStatement* statement = FSequence->GetStatement(done);
                    if (!ExecuteDataRow(statement, rows, prepared))
                        ExecuteOnServer(statement);
                } catch (...) {
                    failure = std::current_exception();
                    return;
                }
            }
        },
        [this] { CancelRunning(); }, WaitPlace(), WaitDelayMs());
    return done;
}

bool TfmCompile::ExecuteDataRow(TIFCompileStatement* statement, TFIBQuery& rows, QString& prepared)
{
    // Dialect 1 reads a decimal literal as a double.
    if (FConnection->SQLDialect() != 3)
        return false;
    QString shape;
    QList<TRowLiteral> values;
    if (!SplitDataRow(PreparedStatementText(statement->GetSQLText()), shape, values))
        return false;
    if (shape != prepared) {
        prepared.clear();
        rows.SetSQLText(shape);
        rows.Prepare();
        prepared = shape;
    }
    if (rows.ParamCount() != values.size() || !BindDataRow(rows, values, FBlobFile.get()))
        return false;
    ExecutePublished(rows);
    return true;
}

void TfmCompile::ExecutePublished(TFIBQuery& query)
{
    TpFIBDatabase* connection = FConnection;
    const isc_stmt_handle handle = *query.Handle();
    FRunningHandle = handle;
    const auto unpublish = qScopeGuard([&] {
        FRunningHandle = 0;
        connection->WithdrawCancel(handle);
    });
    if (FCancelRequested)
        connection->CancelStatement(handle, true);
    query.ExecQuery();
    query.Close();
}

void TfmCompile::CancelRunning()
{
    FCancelRequested = true;
    FCancelled = true;
    if (const uint32_t handle = FRunningHandle; handle && FConnection)
        FConnection->CancelStatement(handle, true);
}

QString TfmCompile::ErrorTextOf(const EFIBError& error) const
{
    QString message = error.IBMessage();
    if (message.isEmpty())
        message = error.Message();
    message = StripMessagePrefix(message, objectName()) + QStringLiteral("\r\n");
    return LocalizeFormat(QStringLiteral("idsIBError"),
                          QStringLiteral("%sSQL Code: %d\r\nIB Error Number: %d"),
                          {message, error.SQLCode(), error.IBErrorCode()});
}

void TfmCompile::PlaceCaretAtError(TIFCompileStatement* statement, const std::exception& error)
{
    SetEditorText(statement->GetSQLText());
    int column = -1, line = -1;
    const QStringList lines = statement->GetSQLText().split(QLatin1Char('\n'));
    if (LocateErrorPosition(&error, statement->ErrorText, lines, column, line, 0) && line >= 0)
        frmEdit->smmEdit()->SetCaretPos(QPoint(qMax(column, 0), line));
    const QPoint caret = frmEdit->smmEdit()->CaretPos();
    statement->SetErrorPosition(caret.x());
    statement->SetErrorLine(caret.y());
}

void TfmCompile::HandleStatementError(TIFCompileStatement* statement, const EFIBError& error)
{
    statement->ErrorText = ErrorTextOf(error);
    PlaceCaretAtError(statement, error);
    statement->SetErrorCode(error.SQLCode());
    if (OnError)
        OnError(this, statement);
    if (StatementErrorHook())
        StatementErrorHook()(this, statement);
}

bool TfmCompile::IsCancelError(const EFIBError& error) const
{
    return error.IBErrorCode() == CancelledErrorCode;
}

void TfmCompile::AddAutoGrants(TIFCompileStatement* statement)
{
    const int group = AutoGrantGroup(statement->GetKind());
    if (group < 0 || !FDatabase || !AutograntsOn())
        return;
    auto* sequence = dynamic_cast<TIFCompileSequence*>(statement->Collection());
    if (!sequence)
        return;
    BuildAutoGrantsFromText(FDatabase, sequence, statement->GetArgumentText(), group,
                            statement->GetSQLText());
}

bool TfmCompile::ExecuteAndLogStatement(TIFCompileStatement* statement)
{
    if (!statement)
        return false;
    TcxTreeListNode* node = AddStatementNode(statement, true);
    try {
        ExecuteStatement(statement);
    } catch (const EFIBError& e) {
        HandleStatementError(statement, e);
        node->SetTexts(ResultColumn, ErrorResultText());
        return false;
    }
    statement->ErrorText.clear();
    node->SetTexts(ResultColumn, SuccessfulText());
    AddAutoGrants(statement);
    return true;
}

TcxTreeListNode* TfmCompile::ListStatement(TIFCompileStatement* statement, const QString& result)
{
    TcxTreeListNode* node = AddStatementNode(statement, true);
    node->SetTexts(ResultColumn, result);
    return node;
}

void TfmCompile::ListRemaining(int64_t from)
{
    for (int64_t i = from; i < FSequence->Count(); ++i)
        AddStatementNode(FSequence->GetStatement(i), false);
}

void TfmCompile::FocusNode(TcxTreeListNode* node)
{
    FPendingFocus = nullptr;
    FFocusEventDetached = true;
    if (node) {
        tlLogs->SetFocusedNode(node);
        node->SetSelected(true);
        tlLogs->scrollToItem(node);
    }
    FFocusEventDetached = false;
    tlLogsFocusedNodeChanged();
}

void TfmCompile::RunInteractive()
{
    FCancelled = false;
    FSuccess = true;
    FExecuted->Clear();
    int64_t failed = -1;
    for (int64_t i = 0; i < FSequence->Count(); ++i) {
        TIFCompileStatement* statement = FSequence->GetStatement(i);
        if (ExecuteAndLogStatement(statement))
            FExecuted->AddStatement(statement);
        else
            failed = i;
        if (FCancelRequested) {
            ListRemaining(i + 1);
            break;
        }
    }
    EndProgress();
    FSuccess = failed < 0 && !FCancelled;
    FCanCommit = FSuccess;
    UpdateActions();
    FocusNode(failed >= 0 ? tlLogs->Items(int(failed)) : tlLogs->Items(0));
    (FSuccess ? buCommit : buRollback)->setFocus();
    if (RunFinishedHook())
        RunFinishedHook()(this);
}

bool TfmCompile::RunSilently()
{
    FCancelled = false;
    FExecuted->Clear();
    bool all = true;
    for (int64_t i = 0; i < FSequence->Count(); ++i) {
        TIFCompileStatement* statement = FSequence->GetStatement(i);
        // Rows of a data copy run in one worker call: one hand-over instead of one per row.
        int64_t rowsEnd = i;
        while (rowsEnd < FSequence->Count() && FSequence->GetStatement(rowsEnd)->GetKind() == sInsertingData)
            ++rowsEnd;
        if (rowsEnd - i > 1) {
            std::exception_ptr failure;
            const int64_t done = ExecuteDataRows(i, rowsEnd, failure);
            for (; i < done; ++i) {
                TIFCompileStatement* row = FSequence->GetStatement(i);
                row->ErrorText.clear();
                ListStatement(row, SuccessfulText());
                FExecuted->AddStatement(row);
            }
            if (done == rowsEnd && !failure) {
                --i;
                continue;
            }
            statement = FSequence->GetStatement(done);
            TcxTreeListNode* node = AddStatementNode(statement, true);
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const EFIBError& e) {
                    HandleStatementError(statement, e);
                    node->SetTexts(ResultColumn, ErrorResultText());
                }
            }
            all = false;
            if (FCancelRequested)
                ListRemaining(done + 1);
            break;
        }
        if (!ExecuteAndLogStatement(statement)) {
            all = false;
            if (FCancelRequested)
                ListRemaining(i + 1);
            break;
        }
        FExecuted->AddStatement(statement);
    }
    if (all) {
        try {
            if (FQuery)
                FQuery->Close();
            RunServerWork([this] { FTransaction->Commit(); }, {}, nullptr, WaitDelayMs());
        } catch (const EFIBError& e) {
            const QString text = ErrorTextOf(e);
            if (TIFCompileStatement* last = FSequence->GetStatement(FSequence->Count() - 1))
                last->ErrorText = text;
            ErrorBoxHook()(Loc("sChangesRolledBack", "Changes will be rolled back..."), text);
            RollbackTransaction();
            return FSuccess = false;
        }
        WriteMetaLog();
        return FSuccess = true;
    }
    FCanCommit = false;
    FSuccess = false;
    UpdateActions();
    TcxTreeListNode* failedNode = nullptr;
    for (int i = 0; i < tlLogs->Count(); ++i)
        if (tlLogs->Items(i)->Texts(ResultColumn) == ErrorResultText())
            failedNode = tlLogs->Items(i);
    FocusNode(failedNode);
    buRollback->setFocus();
    exec();
    RaisePending();
    return FSuccess;
}

void TfmCompile::FormShow()
{
    TfmBaseCompile::FormShow();
    if (!FSilent && FConnection)
        QCoreApplication::postEvent(this, new QEvent(StartRunEvent));
    else if (RunFinishedHook())
        QMetaObject::invokeMethod(this, [this] { RunFinishedHook()(this); }, Qt::QueuedConnection);
}

bool TfmCompile::event(QEvent* event)
{
    if (event->type() == StartRunEvent) {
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
        FRunning = false;
        FSuccess = false;
        TfmBaseCompile::done(Rejected);
    }
}

void TfmCompile::RaisePending()
{
    if (std::exception_ptr pending = std::exchange(FPendingException, nullptr))
        std::rethrow_exception(pending);
}

// ---- commit, rollback, re-run

bool TfmCompile::CommitTransaction(bool fromDialog)
{
    try {
        if (FQuery)
            FQuery->Close();
        RunServerWork([this] { FTransaction->Commit(); }, {}, WaitPlace(), WaitDelayMs());
    } catch (const EFIBError& e) {
        const int64_t last = FSequence->Count() - 1;
        if (TIFCompileStatement* statement = FSequence->GetStatement(last)) {
            statement->ErrorText = ErrorTextOf(e);
            PlaceCaretAtError(statement, e);
            statement->SetErrorCode(e.SQLCode());
            if (OnError)
                OnError(this, statement);
            if (StatementErrorHook())
                StatementErrorHook()(this, statement);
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
    if (FDatabase)
        WriteMetaLog();
    return true;
}

void TfmCompile::aCommitExecute()
{
    EditFmEditMExit();
    UpdateActions();
    if (!buCommit->isEnabled())
        return;
    done(Accepted);
}

void TfmCompile::done(int result)
{
    if (FRunning)
        return;
    if (result == Accepted) {
        if (!CommitTransaction(true))
            return;
        FSuccess = true;
    } else {
        if (FConnection && !FConnection->Connected())
            FSuccess = false;
        else {
            try {
                RollbackTransaction();
            } catch (const EFIBError& e) {
                ErrorBoxHook()(e.Message(), {});
            }
        }
        FSuccess = false;
    }
    TfmBaseCompile::done(result);
}

void TfmCompile::aRepeatExecute()
{
    EditFmEditMExit();
    FCanCommit = true;
    FSuccess = true;
    FCancelled = false;
    FEdited = false;
    FExecuted->Clear();
    RollbackTransaction();
    StartTransaction();
    int failed = -1;
    bool stopped = false;
    for (int i = 0; i < tlLogs->Count(); ++i) {
        TcxTreeListNode* node = tlLogs->Items(i);
        TIFCompileStatement* statement = NodeStatement(node);
        if (stopped || !node->Values(CheckColumn).toBool() || !statement) {
            if (stopped)
                node->SetValues(CheckColumn, false);
            node->SetTexts(ResultColumn, QString());
            continue;
        }
        ShowProgress(node);
        try {
            ExecuteStatement(statement);
            node->SetTexts(ResultColumn, SuccessfulText());
            statement->ErrorText.clear();
            statement->SetErrorPosition(-1);
            statement->SetErrorLine(-1);
            statement->SetErrorCode(0);
            FExecuted->AddStatement(statement);
        } catch (const EFIBError& e) {
            HandleStatementError(statement, e);
            node->SetTexts(ResultColumn, ErrorResultText());
            FSuccess = false;
            FCanCommit = false;
            failed = i;
        }
        if (FCancelRequested) {
            FSuccess = false;
            FCanCommit = false;
            stopped = true;
        }
    }
    EndProgress();
    UpdateActions();
    ApplyPendingFocus();
    FocusNode(failed >= 0 ? tlLogs->Items(failed) : tlLogs->FocusedNode());
    if (RunFinishedHook())
        RunFinishedHook()(this);
}

// ---- focus, editing, check boxes

void TfmCompile::SetEditorText(const QString& text)
{
    FSettingText = true;
    frmEdit->SetText(text);
    frmEdit->SetModified(false);
    FSettingText = false;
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
        frmEdit->smmEdit()->SetCaretPos(
            QPoint(qMax(statement->ErrorPosition(), 0), qMax(statement->ErrorLine(), 0)));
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
    buCommit->setEnabled(anyChecked && FCanCommit && !FRunning);
    buRepeat->setEnabled(anyChecked && !FRunning);
}

// ---- copy and log

QString TfmCompile::BuildLogText() const
{
    QString text;
    for (int i = 0; i < tlLogs->Count(); ++i) {
        TIFCompileStatement* statement = NodeStatement(tlLogs->Items(i));
        if (!statement)
            continue;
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

bool TfmCompile::WriteMetaLog()
{
    if (!FDatabase || !FDatabase->GetMetaLog() || FDatabase->GetMetaLogFile().isEmpty())
        return true;
    const QString when = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    QStringList entries;
    for (int64_t i = 0; i < FExecuted->Count(); ++i) {
        TIFCompileStatement* statement = FExecuted->GetStatement(i);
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
    const bool existed = file.exists();
    bool opened = existed ? file.open(QIODevice::ReadWrite)
                          : file.open(QIODevice::ReadWrite | QIODevice::NewOnly,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!opened)
        return false;
    if (!file.seek(file.size()))
        return false;
    QByteArray bytes;
    if (!existed && unicode)
        bytes.append("\xFF\xFE", 2);
    for (const QString& entry : entries) {
        if (unicode) {
            for (QChar c : entry) {
                const char16_t u = c.unicode();
                bytes.append(char(u & 0xFF));
                bytes.append(char(u >> 8));
            }
        } else {
            bytes.append(WideToAnsi(entry));
        }
    }
    return file.write(bytes) == bytes.size() && file.flush();
}

QString BuildCheckInText(TIFCompileSequence* sequence, bool replaceValueParameters)
{
    QString text;
    for (int64_t i = 0; i < sequence->Count(); ++i) {
        TIFCompileStatement* statement = sequence->GetStatement(i);
        QString sql = statement->GetSQLText().trimmed();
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
    const auto release = qScopeGuard([connection] { connection->Disconnect(); });

    auto dialog = std::make_unique<TfmCompile>();
    dialog->AfterConstruction();
    auto* database = qobject_cast<TIFDatabase*>(owner);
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
    if (success && vc && vc->IsActive()) {
        const QString text =
            BuildCheckInText(dialog->Sequence(), database && !database->IsFirebird3Capable());
        if (!text.isEmpty()) {
            vc->StatementsSent = 1;
            vc->CommitStatements(text, dialog->GetVCComment());
        }
    }
    const bool lost = dialog->Transaction()->DefaultDatabase() &&
                      !dialog->Transaction()->DefaultDatabase()->Connected();
    dialog.reset();
    if (success && vc)
        vc->EndCompile();
    vc.reset();
    if (lost && !success)
        throw EConnectionLost();
    return success;
}

void InstallCompileDialog()
{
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
