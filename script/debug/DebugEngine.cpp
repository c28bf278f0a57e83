/*
 * Runs a PSQL procedure or trigger statement by statement from the client: the parsed statements
 * are walked here, while the server evaluates the SQL built from them inside one debug
 * transaction. Variables live in the activations of FStack; their values are written into the SQL
 * as constants, or bound as parameters of an EXECUTE BLOCK or temporary procedure when a BLOB is
 * involved. A step goes through PrepareStep, DoStep and Deliver; StartStep and StartRun put DoStep
 * on a worker thread and come back to the engine's thread for Deliver. SetConnection or
 * SetDatabase has to come before Start, because the transaction and FQuery are created there.
 * Errors, from the server or simulated, pass through HandleError, which looks for a WHEN handler
 * up the stack before the debugging is ended.
 */
#include "script/debug/DebugEngine.h"

#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "platform/Clock.h"
#include "platform/fib/FibCancelWatch.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "shell/CommonFunx.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <functional>

namespace harlock {

namespace {

// Used in both directions: FailureOf recognises a server-side user exception by this number, and
// UserException stamps it on the exceptions it simulates. GdsCodeOf lists the same number as
// EXCEPT.
constexpr int IscExcept = 335544517;

// The items of a comma list outside brackets and quotes.
int TopLevelItemCount(const QString& list)
{
    // Counting starts at one because n commas separate n + 1 items: "a, f(b, c), 'x,y'" has two
    // commas at depth 0 and gives 3. An empty list would also give 1, so ArgumentValues returns
    // before asking.
    int count = 1;
    int depth = 0;
    QChar quote;
    for (const QChar c : list) {
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it and the next character opens it again, so
            // 'it''s' needs no case of its own.
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            ++count;
        }
    }
    return count;
}

QString InvalidExpressionText(const QString& expression)
{
    return QStringLiteral("Eval expression '%1' is invalid. It should be a SQL assignment operation.")
        .arg(expression);
}

// Symbolic GDSCODE names of the client's error list that handlers name most.
int GdsCodeOf(const QString& name)
{
    // Built once, on the first call, with upper-case keys; the lookup raises the name to upper
    // case to match.
    static const QHash<QString, int> codes = {
        {QStringLiteral("ARITH_EXCEPT"), 335544321},
        {QStringLiteral("CONVERT_ERROR"), 335544334},
        {QStringLiteral("DEADLOCK"), 335544336},
        {QStringLiteral("INTEG_FAIL"), 335544342},
        {QStringLiteral("LOCK_CONFLICT"), 335544345},
        {QStringLiteral("NOT_VALID"), 335544347},
        {QStringLiteral("NO_DUP"), 335544349},
        {QStringLiteral("UPDATE_CONFLICT"), 335544451},
        {QStringLiteral("FOREIGN_KEY"), 335544466},
        {QStringLiteral("EXCEPT"), 335544517},
        {QStringLiteral("PRIMARY_KEY_REF"), 335544530},
        {QStringLiteral("CHECK_CONSTRAINT"), 335544558},
        {QStringLiteral("UNIQUE_KEY_VIOLATION"), 335544665},
        {QStringLiteral("EXCEPTION_INTEGER_DIVIDE_BY_ZERO"), 335544778},
        {QStringLiteral("EXCEPTION_INTEGER_OVERFLOW"), 335544779},
        {QStringLiteral("CANCELLED"), 335544794},
        {QStringLiteral("STRING_TRUNCATION"), 335544914},
    };
    bool ok = false;
    // A handler may carry the number itself instead of a name; it is then taken as it stands.
    const int number = name.toInt(&ok);
    if (ok)
        return number;
    // Zero means the name is not known. HandleError tests for it, so that an unknown name does not
    // match a failure whose own number is 0.
    return codes.value(name.toUpper(), 0);
}

QString FirstWord(const QString& text)
{
    // The underscore belongs to the word, so that a call such as select_max(1) gives SELECT_MAX
    // and is not taken for a SELECT. Text that starts with a digit, quote or bracket gives an
    // empty string.
    static const QRegularExpression word(QStringLiteral("^\\s*([A-Za-z_]+)"));
    const QRegularExpressionMatch m = word.match(text);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

// Index of the word at bracket depth 0 outside quotes, -1 when none.
int FindTopLevelWord(const QString& text, const QString& word, int from = 0)
{
    int depth = 0;
    QChar quote;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            // Inside quotes nothing counts, neither brackets nor a matching word.
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && text.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
                   (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_') ||
                                text[i - 1] == QLatin1Char('$'))) &&
                   (i + word.size() >= text.size() ||
                    !(text[i + word.size()].isLetterOrNumber() ||
                      text[i + word.size()] == QLatin1Char('_') ||
                      text[i + word.size()] == QLatin1Char('$')))) {
            // Reached when the characters on both sides cannot belong to an identifier. Digits,
            // the underscore and the dollar sign count as such, so FROM is found neither in
            // FROM_DATE nor in RDB$FROM.
            return i;
        }
    }
    return -1;
}

// The text inside the first bracket pair from the position, quotes respected; false when
// there is none.
bool BracketContents(const QString& text, int from, QString& contents)
{
    // The position of the outermost opening bracket; it stays -1 until one is met, which is how
    // leading text is told from text inside the brackets.
    int open = -1, depth = 0;
    QChar quote;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            // The depth is tested before it is raised, so only the outermost bracket is remembered
            // and nested ones stay part of the contents: "(a, (b))" gives "a, (b)".
            if (depth++ == 0)
                open = i;
        } else if (c == QLatin1Char(')') && depth > 0 && --depth == 0) {
            contents = text.mid(open + 1, i - open - 1).trimmed();
            return true;
        } else if (depth == 0 && !c.isSpace() && open < 0 && c != QLatin1Char('(')) {
            return false; // something else comes first
        }
    }
    // The text ended before the bracket was closed; contents is left as the caller passed it.
    return false;
}

// Turns a variable name into one that can stand after a colon: "My Var" becomes MY_VAR.
// SubstituteVariables writes these names, BuildBlockText declares them and BindParameters looks
// them up, so the three must go through this same function.
QString ParamName(const QString& variable)
{
    QString name = variable.toUpper();
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            c = QLatin1Char('_');
    return name;
}

// Carries a complete failure record through a throw, so that an exception simulated by
// UserException reaches HandleError with its codes and name, as a server error does by way of
// FailureOf.
struct TErrorOf : public Exception {
    explicit TErrorOf(const TDebugFailure& f) : Exception(f.Message), Failure(f) {}
    TDebugFailure Failure;
};

} // namespace

// --- failures --------------------------------------------------------------------------------

QString TDebugFailure::ErrorCodeText() const
{
    // A failure that did not come with a server error number, such as a procedure that cannot be
    // loaded, has 0 here and gives an empty text.
    return IBErrorNumber ? QString::number(IBErrorNumber) : QString();
}

QString TDebugFailure::Details() const
{
    if (!IBErrorNumber)
        return QString();
    return QStringLiteral("%1\r\nSQL Code: %2\r\nIB Error Number: %3")
        .arg(Message)
        .arg(SqlCode)
        .arg(IBErrorNumber);
}

// --- model -----------------------------------------------------------------------------------

namespace {

// The item of the kind, the names read again once when it is not known yet.
TIFMetaItem* FindRefreshed(TIFDatabase* database, int kind, const QString& name)
{
    if (!database)
        return nullptr;
    // A lambda because the same search runs twice: before the names are refreshed and once more
    // after.
    auto find = [&]() -> TIFMetaItem* {
        if (kind == ifobProcedure)
            return database->FindProcedure(name.toUtf8(), true);
        if (kind == ifobDomain)
            return database->FindDomain(name.toUtf8(), true);
        TRefreshableMetaCollection* collection = database->GetObjectCollection(kind);
        for (int32_t i = 0; collection && i < collection->Count(); ++i) {
            // Names are compared with case, and entries the collection returns as null are passed
            // over.
            TMetaNamedItem* entry = collection->GetItem(i);
            if (!entry || QString::fromUtf8(entry->GetName()) != name)
                continue;
            // Trigger lists hold light entries that stand for the object.
            auto* light = qobject_cast<TIFListItem*>(entry);
            return qobject_cast<TIFMetaItem*>(light ? light->GetObject() : entry);
        }
        return nullptr;
    };
    TIFMetaItem* item = find();
    // Reading the names needs a connection. Without one the first answer stands, which keeps a
    // lookup on a disconnected database from failing for that reason.
    if (!item && database->GetConnected())
        if (TRefreshableMetaCollection* collection = database->GetObjectCollection(kind)) {
            collection->RefreshNames();
            item = find();
        }
    return item;
}

} // namespace

QString TIFDebugModel::ProcedureSource(const QString& name)
{
    return ObjectSource(dokProcedure, name);
}

// Gives the CREATE text of the object, or an empty string for an unknown kind or an object that is
// not found. LoadProcedure turns the empty string into its "Can't load" exception.
QString TIFDebugModel::ObjectSource(int32_t kind, const QString& name)
{
    const int modelKind = kind == dokTrigger           ? int(ifobTrigger)
                          : kind == dokDatabaseTrigger ? int(ifobDBTrigger)
                          : kind == dokProcedure       ? int(ifobProcedure)
                                                       : -1;
    TIFMetaItem* item = modelKind < 0 ? nullptr : FindRefreshed(FDatabase, modelKind, name);
    if (!item)
        return QString();
    // The definition options belong to the database object and are shared with its other users.
    // They are pushed, set to plain for this one text, and popped on the normal path and on the
    // exception path, so the pushes and pops stay paired.
    FDatabase->PushDefinitionOptions();
    FDatabase->SetPlainDefinitionOptions();
    QString text;
    try {
        item->GetCreateSQL(text);
    } catch (...) {
        FDatabase->PopDefinitionOptions();
        throw;
    }
    FDatabase->PopDefinitionOptions();
    return text;
}

namespace {

// Fills the type fields of a variable from the model's description; name, kind and value are not
// touched. The domain and the column lookups both end here, so a variable gets the same type by
// either way.
void TypeFromData(TIFDatabase* db, TIFFieldData* data, TVarInfo& v)
{
    v.FieldType = DataTypeToFieldTypeCode(data->DataType(), db->GetSQLDialect(), data->Precision(),
                                          db->GetServerKind() != skInterBase);
    // This code is folded into rftBoolean so that the switch in FieldToValue reads the value with
    // AsBoolean.
    if (v.FieldType == 23)
        v.FieldType = rftBoolean;
    // A positive character length wins over the size, because FieldToValue cuts and pads text by
    // this number and counts characters there.
    v.Size = data->CharacterLen() > 0 ? data->CharacterLen() : data->Size();
    v.Precision = data->Precision();
    // Scales are kept as zero or negative whatever sign the model uses: 2 and -2 both become -2.
    v.Scale = -std::abs(data->Scale());
    v.CharacterSet = data->CharacterSet();
    v.SubType = data->SubType();
}

} // namespace

// Returns false when there is no database, no such domain or no data type for it, and then leaves
// v unchanged. The column variant below keeps the same rule.
bool TIFDebugModel::TypeFromDomain(const QString& domain, TVarInfo& v)
{
    auto* item = FDatabase
                     ? qobject_cast<TIFDataMetaItem*>(FindRefreshed(FDatabase, ifobDomain, domain))
                     : nullptr;
    if (!item || !item->GetDataType())
        return false;
    TypeFromData(FDatabase, item->GetDataType(), v);
    return true;
}

bool TIFDebugModel::TypeFromColumn(const QString& table, const QString& column, TVarInfo& v)
{
    TIFField* field =
        FDatabase ? FDatabase->FindTableField(table.toUtf8(), column.toUtf8(), true) : nullptr;
    if (!field || !field->FieldType())
        return false;
    TypeFromData(FDatabase, field->FieldType(), v);
    return true;
}

// --- engine ----------------------------------------------------------------------------------

TDebugEngine::TDebugEngine(QObject* parent) : QObject(parent) {}

// The worker uses this object, its queries and its transaction, so it has to be over before any of
// them is destroyed. After that the stack goes before the rollback, since the activations hold
// cursors opened in that transaction.
TDebugEngine::~TDebugEngine()
{
    if (FWorker) {
        // Without the cancel the wait would last as long as the running statement does.
        CancelStatement();
        FWorker->wait();
    }
    FStack.Clear();
    if (FTransaction && FTransaction->Active())
        try {
            // An exception must not leave a destructor, as that would end the program; a rollback
            // that fails is therefore dropped.
            FTransaction->Rollback();
        } catch (const std::exception&) {
        }
}

// Prepares the engine for a connection. The order matters: NewQuery hands the transaction's
// pointer to the query, so the transaction has to exist before FQuery is made.
void TDebugEngine::SetConnection(TpFIBDatabase* database, const QStringList& params, int dialect,
                                 bool firebird3)
{
    FDatabase = database;
    FTransaction = std::make_unique<TFIBTransaction>();
    FTransaction->SetDefaultDatabase(database);
    FTransaction->SetTRParams(params);
    FQuery = NewQuery();
    // The dialect is kept twice: the stack uses it for matching names and parsing, Format for
    // writing constants and type texts. The two have to agree.
    FStack.Dialect = dialect;
    Format.Dialect = dialect;
    Format.Firebird3 = firebird3;
}

void TDebugEngine::SetDatabase(TIFDatabase* database)
{
    // The engine owns this model and the stack holds a plain pointer to it, so the pointer is set
    // again whenever the model is replaced.
    FOwnModel = std::make_unique<TIFDebugModel>(database);
    FStack.Model = FOwnModel.get();
    FStack.Firebird = database->GetServerKind() != skInterBase;
    // The version counts for the Firebird 3 flag only together with the server kind, because an
    // InterBase version of 3.0 or more says nothing about Firebird features.
    SetConnection(database->GetFIBDatabase(), database->MetaTransactProps(),
                  database->GetSQLDialect(),
                  database->GetServerKind() != skInterBase && database->GetServerVersion() >= 3.0);
}

// Queries made here share the one debug transaction, so cursors, temporary procedures and plain
// statements see each other's uncommitted changes.
std::unique_ptr<TFIBQuery> TDebugEngine::NewQuery()
{
    auto query = std::make_unique<TFIBQuery>();
    query->SetDatabase(FDatabase);
    query->SetTransaction(FTransaction.get());
    // The first row is already current when ExecQuery returns. The callers rely on it: they test
    // Eof and read Fields(0) without calling Next first.
    query->SetGoToFirstRecordOnExecute(true);
    return query;
}

// The transaction is started by the first statement that needs it, not by Start, and an active one
// is left as it is.
void TDebugEngine::EnsureTransaction()
{
    if (!FTransaction->Active())
        FTransaction->StartTransaction();
}

bool TDebugEngine::InDebugTransaction() const
{
    return FTransaction && FTransaction->Active();
}

void TDebugEngine::CommitRetaining()
{
    // With no active transaction there is nothing to commit. The retaining form keeps the
    // transaction's context, so open cursors can be read on.
    if (InDebugTransaction())
        FTransaction->CommitRetaining();
}

// Begins a new session on the given source. The text is loaded before anything is cleared, so a
// source that makes LoadContext throw leaves the earlier session as it was. The loaded object is
// used after Clear, which therefore has to leave loaded contexts alone and drop just the
// activations.
void TDebugEngine::Start(const QString& name, const QString& source, int32_t kind,
                         const QVariantMap& inputs, TTriggerEvents events)
{
    TIFObjectSaveContext* object = FStack.LoadContext(name, source, kind);
    FStack.Clear();
    FResults.clear();
    FResultColumns.clear();
    FFailure = {};
    FEvents = kind == dokTrigger ? events : 0;
    TActivation* a = FStack.Push(object);
    // The result columns follow the order of the output variables; Suspend writes the cells of its
    // rows in the same order.
    for (TVarInfo& v : a->Variables)
        if (v.Kind == TVarInfo::vkOutput)
            FResultColumns << v.Name;
    // Names that match no input are passed over, since the result of SetInput is not looked at.
    for (auto it = inputs.begin(); it != inputs.end(); ++it)
        SetInput(it.key(), it.value());
    // The first DoStep fills the context variables, as this can run SQL. Until then inputs may
    // still be changed with SetInput, and those left null take their defaults at that moment.
    a->ContextVariablesPending = true;
}

void TDebugEngine::ApplyTriggerEvents(TActivation* a)
{
    // With no event chosen, the values given by InitContextVariables stay, which means INSERTING
    // is true and the other two are false.
    if (!FEvents || a->Object->Kind != dokTrigger)
        return;
    // The position in this list is the number given to TriggerEventBit, so the order must follow
    // the bits. With just the bit for index 1 set, UPDATING becomes true and the other two false.
    const char* const names[] = {"INSERTING", "UPDATING", "DELETING"};
    for (int e = 0; e < 3; ++e)
        if (TVarInfo* v = a->FindVariable(QString::fromLatin1(names[e])))
            v->Value = (FEvents & TriggerEventBit(e)) != 0;
    FRefresh = true;
}

void TDebugEngine::SetTriggerEvents(TTriggerEvents events)
{
    // Events can be changed while the trigger is alone on the stack; once it has called a
    // procedure the request is ignored.
    TActivation* a = FStack.Count() == 1 ? FStack.Top() : nullptr;
    if (!a || a->Object->Kind != dokTrigger)
        return;
    FEvents = events;
    // While the context variables are pending, InitContextVariables will set its start values and
    // then apply FEvents itself. Values written now would be overwritten by it.
    if (!a->ContextVariablesPending)
        ApplyTriggerEvents(a);
    Deliver();
}

// Sets an input of the activation on top and tells whether the name was found. In dialect 1 "id"
// finds ID; in dialect 3 it does not.
bool TDebugEngine::SetInput(const QString& name, const QVariant& value)
{
    TActivation* a = FStack.Top();
    if (!a)
        return false;
    // Names match exactly in dialect 3, without regard to case before.
    for (TVarInfo& v : a->Variables)
        if (v.Kind == TVarInfo::vkInput && (v.Name == name || (FStack.Dialect < 3 &&
                                               v.Name.compare(name, Qt::CaseInsensitive) == 0))) {
            v.Value = value;
            return true;
        }
    return false;
}

// Returns the parsed procedure, reading its source from the model the first time. A missing model
// and a missing procedure end alike, in the exception, so callers need not test for null.
TIFObjectSaveContext* TDebugEngine::LoadProcedure(const QString& name)
{
    if (TIFObjectSaveContext* cached = FStack.FindByName(name))
        return cached;
    const QString source = FStack.Model ? FStack.Model->ProcedureSource(name) : QString();
    if (source.trimmed().isEmpty())
        throw Exception(QStringLiteral("Can't load procedure ") + name);
    return FStack.LoadContext(name, source, dokProcedure);
}

// The same lookup for callers that can do without the procedure: a load or parse error becomes
// null instead of an exception.
TIFObjectSaveContext* TDebugEngine::LoadForDisplay(const QString& name)
{
    try {
        return LoadProcedure(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TDebugEngine::StartProcedure(const QString& name, const QVariantMap& inputs)
{
    TIFObjectSaveContext* object = LoadProcedure(name);
    Start(name, object->SourceText, dokProcedure, inputs);
}

// A callee whose statements have run out is not the end, because its caller still has to go on.
// The end is reached when the bottom activation has no current statement or the stack is empty.
bool TDebugEngine::Finished() const
{
    return !FStack.Top() || (!FStack.HasCaller() && !FStack.Top()->Current);
}

TStatement* TDebugEngine::CurrentStatement() const
{
    return FStack.Top() ? FStack.Top()->Current : nullptr;
}

// Gives 0 when there is no current statement. StartPos counts from 1, so the line breaks before it
// are counted and one is added: in "a\nb" the b has position 3, the two characters before it hold
// one break, and the line is 2.
int TDebugEngine::CurrentLine() const
{
    TActivation* a = FStack.Top();
    if (!a || !a->Current || !a->Object->ParserContext)
        return 0;
    const QString& text = a->Object->ParserContext->Text();
    return int(text.left(std::max(0, a->Current->StartPos - 1)).count(QLatin1Char('\n'))) + 1;
}

TVarInfo* TDebugEngine::Variable(const QString& name) const
{
    return FStack.Top() ? FStack.Top()->FindVariable(name) : nullptr;
}

// An unknown name and a variable that is null both give a null QVariant; Variable tells the two
// apart.
QVariant TDebugEngine::Value(const QString& name) const
{
    TVarInfo* v = Variable(name);
    return v ? v->Value : QVariant();
}

// The activations go first, so that their cursors are gone when the transaction is rolled back.
// Loaded data changes of the session are undone with it.
void TDebugEngine::Reset()
{
    FStack.Clear();
    Rollback();
    FResults.clear();
    FFailure = {};
}

void TDebugEngine::Rollback()
{
    if (InDebugTransaction())
        FTransaction->Rollback();
}

// --- stepping --------------------------------------------------------------------------------

void TDebugEngine::PrepareStep(TStepMode mode)
{
    // Cleared at the start so that a message left from an earlier step is not reported for this
    // one.
    FPrepareFailure.clear();
    // Model reads stay on the main thread: a procedure the step traces into is loaded here.
    TActivation* a = FStack.Top();
    TStatement* s = a ? a->Current : nullptr;
    // Only a call that the step would trace into needs its procedure. NeedsPreparation repeats
    // these conditions and has to be changed together with them.
    if (!s || s->Kind != TStatement::skExecProc || mode == smStepOver || s->ObjectNames.isEmpty())
        return;
    if (mode != smTraceInto && !TraceEmbedded)
        return;
    try {
        // The returned pointer is not needed: ProcedureCall finds the loaded procedure through
        // FStack.FindByName.
        LoadProcedure(s->ObjectNames.first());
    } catch (const std::exception& e) {
        FPrepareFailure = QString::fromUtf8(e.what()); // the step reports it
    }
}

// The blocking form of a step: statement and host calls both run on the calling thread. StartStep
// does the same work without blocking.
bool TDebugEngine::Step(TStepMode mode)
{
    PrepareStep(mode);
    const bool ok = DoStep(mode);
    Deliver();
    return ok;
}

void TDebugEngine::StartStep(TStepMode mode)
{
    PrepareStep(mode);
    // Shared by two lambdas that live at different times: the worker writes it and the finishing
    // call reads it, when StartStep has long returned.
    auto ok = std::make_shared<bool>(false);
    StartWorker([this, mode, ok] { *ok = DoStep(mode); }, [this, ok] { emit StepFinished(*ok); });
}

// Runs work on a new thread and finished back on the engine's thread. Nothing here catches an
// exception from work, so work has to deal with its own, as DoStep and the guarded calls in
// StartEvaluation do. One worker at a time is assumed, since the flags and FWorker are single.
void TDebugEngine::StartWorker(std::function<void()> work, std::function<void()> finished)
{
    FStepping = true;
    // Reset before the watch is made, because the watch polls this flag and would act at once on a
    // cancel meant for an earlier step.
    FCancelRequested = false;
    // A cancel the server leaves unanswered for the bound while a second connection finds
    // it silent too (a silent network) ends the attachment, so the worker's call returns.
    auto bound = std::make_shared<TFIBCancelWatch>(
        FDatabase, [this] { return FCancelRequested.load(); }, std::chrono::milliseconds(10),
        std::chrono::milliseconds(CancelBoundMs), true);
    QThread* worker = QThread::create([this, bound = std::move(bound), work = std::move(work),
                                       finished = std::move(finished)]() mutable {
        work();
        // The watch ends before completion is announced, so it cannot act on the connection once
        // the work is done.
        bound.reset();
        // The queued call moves the rest to the thread this object lives in, so the host and the
        // receivers of the signals are not called from the worker.
        QMetaObject::invokeMethod(
            this,
            [this, finished] {
                // Dropped before finished is called, so that a receiver of the signal may start
                // the next step straight away.
                FStepping = false;
                Deliver();
                finished();
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself after it has finished; nobody else has to free it.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    FWorker = worker;
    worker->start();
}

// Tells a run on the worker that the next call would be traced into a procedure not loaded yet.
// The run stops there, and the next StartRun loads it through PrepareStep on the calling thread.
bool TDebugEngine::NeedsPreparation(const TStatement* s, TStepMode mode) const
{
    if (s->Kind != TStatement::skExecProc || mode == smStepOver || s->ObjectNames.isEmpty())
        return false;
    if (mode != smTraceInto && !TraceEmbedded)
        return false;
    return FStack.FindByName(s->ObjectNames.first()) == nullptr;
}

// Makes many steps on one worker and reports once. The first step is made without looking at the
// limits, so a run that begins on a stop statement gets off it. After that it ends on a failure, a
// stop request, the end of the code, a used-up time slice or one of the tests in the loop.
void TDebugEngine::StartRun(TStepMode mode, TRunLimits limits)
{
    PrepareStep(mode);
    FStopRequested = false;
    auto ok = std::make_shared<bool>(false);
    StartWorker(
        [this, mode, limits = std::move(limits), ok] {
            QElapsedTimer slice;
            slice.start();
            *ok = DoStep(mode);
            while (*ok && !FStopRequested.load() && !Finished() && slice.elapsed() < limits.SliceMs) {
                // Ends the run once the stack is shallower than asked: with ReturnDepth 2 it goes
                // on at depth 2 or more and stops when the callee has returned and the depth is 1.
                // Zero switches the test off.
                if (limits.ReturnDepth > 0 && FStack.Count() < limits.ReturnDepth)
                    break;
                const TStatement* next = FStack.Top() ? FStack.Top()->Current : nullptr;
                // Tested before the statement is executed, so the run halts in front of a stop
                // statement, with that statement current.
                if (!next || limits.Stops.contains(next) || NeedsPreparation(next, mode))
                    break;
                *ok = DoStep(mode);
            }
        },
        [this, ok] { emit StepFinished(*ok); });
}

// Checks a breakpoint on the worker: first the condition, then, if it holds, the expression.
// Errors travel in the result record, as an exception cannot cross to the other thread.
void TDebugEngine::StartEvaluation(const QString& condition, const QString& expression)
{
    auto result = std::make_shared<TBreakpointEvaluation>();
    StartWorker(
        [this, condition, expression, result] {
            // Runs one part and turns its exception into a failure record; the other part keeps
            // its own record.
            auto guarded = [](TBreakpointEvaluation::TFailure& failure, const std::function<void()>& run) {
                try {
                    run();
                    return true;
                } catch (const EBPException& e) {
                    // The second flag separates a text that is not valid as a condition or
                    // assignment from an error met while it was carried out.
                    failure = {true, true, e.Message(), e.Error.ErrorText};
                } catch (const std::exception& e) {
                    failure = {true, false, QString::fromUtf8(e.what()), {}};
                }
                return false;
            };
            // An empty condition holds. If evaluating a condition throws, Holds stays false and
            // the expression is not run.
            result->Holds = condition.trimmed().isEmpty();
            if (!result->Holds)
                guarded(result->Condition, [&] { result->Holds = EvaluateCondition(condition); });
            if (result->Holds && !expression.trimmed().isEmpty())
                guarded(result->Expression, [&] {
                    TStatement* s = nullptr;
                    TPrecompilerError error;
                    std::unique_ptr<TIbSqlParserCtx> parsed = EmbedInSource(expression, s, error);
                    if (!parsed || !s || !IsWanted(s, false))
                        throw EBPException(InvalidExpressionText(expression), error);
                    try {
                        // The variable really changes, as with EvaluateExpression. Temporary
                        // procedures made for the statement are dropped on both paths.
                        AssignValue(s, TargetOf(s, 0));
                    } catch (...) {
                        DropPending();
                        throw;
                    }
                    DropPending();
                });
        },
        [this, result] { emit EvaluationFinished(*result); });
}

// Meant to be called while the worker is busy, which is why the flags and FRunning are read as
// atomics. The flag starts the bounded wait of the watch in StartWorker; the call below asks the
// server to stop the statement. With nothing in FRunning there is no handle to cancel.
void TDebugEngine::CancelStatement()
{
    if (FStepping)
        FCancelRequested = true;
    if (TFIBQuery* q = FRunning.load())
        if (FDatabase)
            FDatabase->CancelStatement(*q->Handle(), true);
}

// Returns the number of steps made, the failed one included. The limit keeps an endless loop in
// the debugged code from holding the caller for good.
int TDebugEngine::RunToEnd(int limit, TStepMode mode)
{
    int steps = 0;
    while (!Finished() && steps < limit) {
        ++steps;
        if (!Step(mode))
            break;
    }
    return steps;
}

// Steps until an enabled breakpoint whose condition holds. The test comes after the step, so a
// breakpoint on the statement the run starts from does not stop it at once.
int TDebugEngine::RunToBreakpoint(int limit)
{
    int steps = 0;
    while (!Finished() && steps < limit) {
        ++steps;
        if (!Step(smRun))
            break;
        TActivation* a = FStack.Top();
        TIFObjectSaveContext::TBreakpoint* b =
            a && a->Current ? a->Object->BreakpointAt(a->Current) : nullptr;
        if (!b || !b->Enabled)
            continue;
        if (!b->Condition.trimmed().isEmpty() && !EvaluateCondition(b->Condition))
            continue;
        // Evaluated once the condition holds and before the run stops, so its assignment is
        // visible at the stop.
        if (!b->Expression.trimmed().isEmpty())
            EvaluateExpression(b->Expression);
        break;
    }
    return steps;
}

// Parses a condition or assignment as if it stood in the current object, so that the object's
// parameters and variables are known to it. The statement returned points into the parser context
// returned, so the caller must keep that context alive while it uses the statement.
std::unique_ptr<TIbSqlParserCtx> TDebugEngine::EmbedInSource(const QString& text,
                                                             TStatement*& statement,
                                                             TPrecompilerError& error) const
{
    statement = nullptr;
    TActivation* a = FStack.Top();
    if (!a)
        throw EEmptyContext();
    const QString& source = a->Object->SourceText;
    const int begin = FindTopLevelWord(source, QStringLiteral("BEGIN"));
    // The source is cut right after its first outer BEGIN (five characters) and the text becomes
    // the one statement of the body: "... AS BEGIN" and "X = 1" give "... AS BEGIN\nX = 1;\nEND;".
    // Without a BEGIN the text is parsed alone.
    const QString embedded = begin < 0 ? text
                                       : source.left(begin + 5) + QStringLiteral("\n") + text +
                                             QStringLiteral(";\nEND;");
    TAnalyzeOptions options;
    options.Firebird = FStack.Firebird;
    options.Dialect = FStack.Dialect;
    std::unique_ptr<TIbSqlParserCtx> parsed = CreateAndAnalyze(embedded, -1, options);
    if (!parsed || !parsed->ErrorText.isEmpty()) {
        // Handed out so that the caller can show the parser's message; a parse that gave no
        // context at all yields an empty error.
        error = parsed ? parsed->GetPrecompilerError() : TPrecompilerError{};
        return nullptr;
    }
    TStatement* root = parsed->Body;
    // Declarations may come before the body in the list, so the first block is looked for and its
    // first statement taken.
    while (root && root->Kind != TStatement::skBlock)
        root = root->Next;
    statement = root ? root->FirstChild : parsed->Body;
    return parsed;
}

// Decides whether the parsed text has the form asked for: an IF for a condition, an assignment
// with a target for an expression. Anything else that parses, such as a bare call, is refused.
bool TDebugEngine::IsWanted(const TStatement* s, bool condition)
{
    return condition ? s->Kind == TStatement::skIf
                     : s->Kind == TStatement::skSql && !s->OutputVars.isEmpty();
}

QString TDebugEngine::ConditionSql(const TStatement* s)
{
    // COUNT turns the condition into a number any server version can return: RDB$DATABASE has one
    // row, so a true condition gives 1, and a false or null one gives 0.
    return QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE (%1)").arg(s->SqlText);
}

// The cast makes the server convert the value as an assignment to the target would, with the same
// rounding and the same overflow or conversion errors. An INTEGER target and "? * 2" give "SELECT
// CAST(? * 2 AS INTEGER) FROM RDB$DATABASE". BLOB targets and types without a text are selected
// uncast.
QString TDebugEngine::AssignmentSql(const TStatement* s, const TVarInfo* target) const
{
    QString text = s->SqlText;
    if (target && target->FieldType != rftBlob) {
        const QString type = GetVariableTypeText(*target, Format.Dialect);
        if (!type.isEmpty())
            text = QStringLiteral("CAST(%1 AS %2)").arg(text, type);
    }
    return QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(text);
}

bool TDebugEngine::ConditionHolds(TStatement* s)
{
    QString sql;
    const bool constants = SubstituteVariables(s, ConditionSql(s), sql);
    TFIBQuery& q = Run(s, sql, constants);
    // The value is read before Close, because the query returned by Run is the shared FQuery,
    // which the next statement reuses.
    const bool truth = !q.Eof() && q.Fields(0).AsInt64() > 0;
    q.Close();
    return truth;
}

// Evaluates the right-hand side on the server and stores it. Without a target the SQL still runs,
// so its errors and side effects are kept. The current statement is not moved; Assignment does
// that, while the breakpoint evaluation must not.
void TDebugEngine::AssignValue(TStatement* s, TVarInfo* target)
{
    QString sql;
    const bool constants = SubstituteVariables(s, AssignmentSql(s, target), sql);
    TFIBQuery& q = Run(s, sql, constants);
    if (target)
        target->Value = q.Eof() ? QVariant() : FieldToValue(q.Fields(0), *target);
    q.Close();
    FRefresh = true;
}

bool TDebugEngine::EvaluateCondition(const QString& condition)
{
    TStatement* s = nullptr;
    TPrecompilerError error;
    // Wrapped in an IF so that the parser collects the condition and its variables in the same way
    // as for an IF of the source. The EXIT is not executed, since only the condition is evaluated.
    std::unique_ptr<TIbSqlParserCtx> parsed =
        EmbedInSource(QStringLiteral("IF (%1) THEN EXIT").arg(condition), s, error);
    if (!parsed || !s || !IsWanted(s, true))
        throw EBPException(QStringLiteral("Breakpoint condition '%1' is invalid. It should be a "
                                          "boolean SQL expression.")
                               .arg(condition),
                           error);
    try {
        const bool truth = ConditionHolds(s);
        DropPending();
        return truth;
    } catch (const EFIBError&) {
        DropPending();
        return true; // a failing condition stops the run, where the user sees it
    }
}

// Carries out an assignment typed by the user on the variables of the current activation.
// StartEvaluation does the same on the worker but leaves Deliver to StartWorker, which calls it on
// the engine's thread.
void TDebugEngine::EvaluateExpression(const QString& expression)
{
    TStatement* s = nullptr;
    TPrecompilerError error;
    std::unique_ptr<TIbSqlParserCtx> parsed = EmbedInSource(expression, s, error);
    if (!parsed || !s || !IsWanted(s, false))
        throw EBPException(InvalidExpressionText(expression), error);
    AssignValue(s, TargetOf(s, 0));
    DropPending();
    Deliver();
}

bool TDebugEngine::ValidateCondition(const QString& condition)
{
    return Validate(condition, true);
}

bool TDebugEngine::ValidateExpression(const QString& expression)
{
    return Validate(expression, false);
}

// Checks a text by parsing it and letting the server prepare the SQL; nothing is executed and no
// variable changes. An empty text counts as valid, as it does for the breakpoint itself.
bool TDebugEngine::Validate(const QString& text, bool condition)
{
    if (text.trimmed().isEmpty())
        return true;
    // A debug transaction started for the check ends with it.
    struct TEnd {
        TDebugEngine* Engine;
        bool Started;
        ~TEnd()
        {
            // Runs on each return path. A transaction that was active before the check is left
            // alone, since it holds the work of the debug session; the prepared statement is freed
            // before the rollback.
            if (Started && Engine->InDebugTransaction())
                try {
                    Engine->FQuery->FreeHandle();
                    Engine->FTransaction->Rollback();
                } catch (const std::exception&) {
                }
        }
    } end{this, !InDebugTransaction()};
    try {
        TStatement* s = nullptr;
        TPrecompilerError error;
        std::unique_ptr<TIbSqlParserCtx> parsed = EmbedInSource(
            condition ? QStringLiteral("IF (%1) THEN EXIT").arg(text) : text, s, error);
        if (!parsed || !s || !IsWanted(s, condition))
            return false;
        QString sql;
        // With a BLOB variable in the text the SQL holds parameters instead of constants and
        // cannot be prepared as a plain statement, so the answer is false.
        if (!SubstituteVariables(s, condition ? ConditionSql(s) : AssignmentSql(s, TargetOf(s, 0)),
                                 sql))
            return false;
        EnsureTransaction();
        FQuery->Close();
        FQuery->SetSQLText(sql);
        // Preparing makes the server resolve names and types without running the statement.
        FQuery->Prepare();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Hands what a step has queued to the host: notices, messages, the last statement, then the
// refresh. DoStep only fills the queues, as it may run on the worker; this runs afterwards on the
// engine's thread.
void TDebugEngine::Deliver()
{
    if (!FHost) {
        // With no host the queues are emptied, or they would grow with each step.
        FMessages.clear();
        FNotices.clear();
        return;
    }
    // Each queue is taken out before the host is called, so a host call that leads back into
    // Deliver does not report the same entries twice.
    for (const QString& notice : std::exchange(FNotices, {}))
        FHost->ExceptionNotice(notice);
    for (const TMessage& m : std::exchange(FMessages, {}))
        FHost->DebugMessage(m.Kind, m.Caption, m.Text, m.Position);
    if (std::exchange(FLastStatementChanged, false))
        FHost->LastStatementChanged(FLastStatement);
    if (std::exchange(FRefresh, false))
        FHost->RefreshValues();
}

// Executes the current statement and leaves the stack on the next one. True means the debugging
// can go on, also when a handler took an error; false means it had already ended or ended now with
// FFailure filled.
bool TDebugEngine::DoStep(TStepMode mode)
{
    FFailure = {};
    TActivation* a = FStack.Top();
    if (!a || Finished())
        return false;
    try {
        // Done inside the outer try, so a default value the server rejects is reported as a
        // failure of the step.
        if (a->ContextVariablesPending)
            InitContextVariables(a);
        if (TStatement* s = a->Current) {
            try {
                ExecuteStatement(s, mode);
                // The statement has read its results by now, so temporary procedures it used can
                // go. The error paths do the same before a handler is looked for.
                DropPending();
            } catch (const EFIBError& e) {
                DropPending();
                // On success HandleError has already moved the current statement into the handler.
                // Otherwise the error is thrown on to the outer catch, which ends the session.
                if (!HandleError(FailureOf(e)))
                    throw;
            } catch (const TErrorOf& e) {
                DropPending();
                if (!HandleError(e.Failure))
                    throw;
            }
        }
        // Finished callees hand back their outputs.
        while (FStack.HasCaller() && !FStack.Top()->Current) {
            // A loop, because the return of one callee can leave its caller finished as well.
            FStack.Pop();
            FRefresh = true;
        }
        return true;
    } catch (const EFIBError& e) {
        FFailure = FailureOf(e);
    } catch (const TErrorOf& e) {
        FFailure = e.Failure;
    } catch (const std::exception& e) {
        // Exceptions of the engine itself have no codes and are not offered to the handlers of the
        // debugged code.
        FFailure.Failed = true;
        FFailure.Message = QString::fromUtf8(e.what());
    }
    // Read while the stack is still whole, so that the failure names the object and position where
    // it happened and not those of the outermost caller.
    if (TStatement* failed = CurrentStatement()) {
        FFailure.Context = FStack.Top()->Object->Name;
        FFailure.Position = failed->StartPos;
    }
    FMessages.append({IDebugHost::mkError, QStringLiteral("Error"), FFailure.Message,
                      CurrentStatement() ? CurrentStatement()->StartPos : 0});
    // An error no handler takes ends the debugging.
    while (FStack.Count() > 1)
        FStack.Discard();
    // The bottom activation stays, so its variables can still be looked at; with no current
    // statement Finished is true.
    if (FStack.Top())
        FStack.Top()->Current = nullptr;
    return false;
}

// Gathers the fields that HandleError compares. The exception name has no field of its own in the
// error and is cut out of the message.
TDebugFailure TDebugEngine::FailureOf(const EFIBError& e) const
{
    TDebugFailure f;
    f.Failed = true;
    f.Message = e.Message();
    f.SqlCode = e.SQLCode();
    f.IBErrorNumber = e.IBErrorCode();
    f.SqlState = e.SQLState();
    if (f.IBErrorNumber == IscExcept) {
        // A user exception raised on the server: its name follows the "exception N" line.
        const QStringList lines = f.Message.split(QLatin1Char('\n'));
        // For the lines "exception 5", "MY_ERROR" and "some text" the name is MY_ERROR. The loop
        // stops one line early because the name needs a line after the match.
        for (int i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].trimmed().startsWith(QLatin1String("exception "))) {
                f.ExceptionName = lines[i + 1].trimmed();
                break;
            }
    }
    return f;
}

// Looks for a WHEN clause that takes the failure and moves execution into it; false leaves the
// stack as it was. It relies on the current statement still being the one that failed, and on each
// caller still standing on its call.
bool TDebugEngine::HandleError(const TDebugFailure& failure)
{
    // The handlers of the statement's blocks, then those of each caller around its call.
    for (int level = 0; level < FStack.Count(); ++level) {
        TActivation* a = FStack.At(level);
        // Walks outward through the enclosing statements; only blocks carry handlers, so an inner
        // block is asked before an outer one.
        for (TStatement* p = a->Current; p; p = p->Parent) {
            if (p->Kind != TStatement::skBlock)
                continue;
            for (TWhenDo* h = p->Handlers; h; h = h->Next) {
                // One WHEN may name several conditions, and one match is enough. Conditions it
                // does not name are empty or 0 and are skipped, so they cannot match a failure
                // whose own field is empty.
                bool match = h->Any;
                if (!h->ExceptionName.isEmpty())
                    match = match || h->ExceptionName == failure.ExceptionName;
                if (h->SqlCode != 0)
                    match = match || h->SqlCode == failure.SqlCode;
                if (!h->SqlState.isEmpty())
                    match =
                        match || QString(h->SqlState).remove(QLatin1Char('\'')) == failure.SqlState;
                if (!h->GdsCode.isEmpty()) {
                    const int code = GdsCodeOf(h->GdsCode);
                    match = match || (code != 0 && code == failure.IBErrorNumber);
                }
                if (!match)
                    continue;
                // The activations above the handler are left by the error, so they are discarded
                // and not popped: their outputs do not reach the caller.
                for (int i = 0; i < level; ++i)
                    FStack.Discard();
                // The loops the error leaves lose their cursors; those around the handler
                // and declared cursors stay open.
                for (auto it = a->Cursors.begin(); it != a->Cursors.end();) {
                    // A statement without a parent that is not a FOR SELECT is a declared cursor
                    // and stays. For a loop cursor the walk from the handler's block outward
                    // decides: if it meets the loop, the handler is inside it and the loop goes
                    // on.
                    bool around = !it->first->Parent && it->first->Kind != TStatement::skForSelect;
                    for (const TStatement* q = p; q && !around; q = q->Parent)
                        around = q == it->first;
                    // erase returns the next position, so the iterator stays valid while entries
                    // are removed.
                    it = around ? std::next(it) : a->Cursors.erase(it);
                }
                // The two variables are there when the activation has them in its list; otherwise
                // there is nowhere to store the code.
                if (TVarInfo* v = a->FindVariable(QStringLiteral("SQLCODE")))
                    v->Value = qlonglong(failure.SqlCode);
                if (TVarInfo* v = a->FindVariable(QStringLiteral("GDSCODE")))
                    v->Value = qlonglong(failure.IBErrorNumber);
                // Kept for an EXCEPTION statement without a name, with which a handler raises the
                // same failure again.
                FHandled = failure;
                // A handler body that is a block is entered through NextStatement, a single
                // statement becomes current itself, and a handler without a body leaves the block
                // that owned it.
                if (h->Statement)
                    a->Current = h->Statement->Kind == TStatement::skBlock
                                     ? NextStatement(h->Statement, sdStep)
                                     : h->Statement;
                else
                    a->Current = NextStatement(p, sdLeave);
                // The user is told about the error even though it was handled; the position is
                // that of the statement to run next.
                FMessages.append({IDebugHost::mkError, QStringLiteral("Error"), failure.Message,
                                  a->Current ? a->Current->StartPos : 0});
                return true;
            }
        }
    }
    return false;
}

// Sends the statement to the method for its kind. The methods advance the stack as their last act,
// so when one throws, the failed statement is still current and HandleError can search from it. A
// null current statement ends the activation.
void TDebugEngine::ExecuteStatement(TStatement* s, TStepMode mode)
{
    switch (s->Kind) {
    case 0:
    case TStatement::skExit:
        FStack.Top()->Current = nullptr;
        break;
    case TStatement::skSql: {
        // One kind covers three things, told apart by the first word and the targets: a data
        // statement, an assignment, and a call made for its effect. A data word is tested first,
        // so "UPDATE ... RETURNING" with targets is not taken for an assignment.
        const QString word = FirstWord(s->SqlText);
        if (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") ||
            word == QLatin1String("DELETE") || word == QLatin1String("MERGE") ||
            word == QLatin1String("SELECT") || word == QLatin1String("WITH"))
            DataStatement(s);
        else if (!s->OutputVars.isEmpty())
            Assignment(s, TargetOf(s, 0));
        else
            EffectCall(s);
        break;
    }
    case TStatement::skBlock:
    case TStatement::skLeave:
        FStack.Advance();
        break;
    case TStatement::skOther:
    case TStatement::skOtherExpr:
    case TStatement::skOtherSql:
        DataStatement(s);
        break;
    // The body is entered like a nested block; its statements run in the debug transaction like
    // the others.
    case TStatement::skAutonomous:
        FStack.Advance(sdEnter);
        break;
    case TStatement::skException:
        UserException(s);
        break;
    case TStatement::skExecProc:
        ProcedureCall(s, mode);
        break;
    case TStatement::skForSelect:
    case TStatement::skForExecStmt:
        CursorLoop(s);
        break;
    // The event is shown as a message and not posted to the server. The values are written without
    // casts, since the text is for reading.
    case TStatement::skOneArg: {
        QString text;
        SubstituteVariables(s, s->SqlText, text, false);
        FMessages.append({IDebugHost::mkEvent, QStringLiteral("Event"),
                          QStringLiteral("Event posted: %1").arg(text.trimmed()), s->StartPos});
        FStack.Advance();
        break;
    }
    case TStatement::skIf:
    case TStatement::skWhile:
        Condition(s);
        break;
    case TStatement::skSelectInto:
        SingletonSelect(s);
        break;
    case TStatement::skSuspend:
        Suspend(s);
        break;
    case TStatement::skExecStmt:
        DynamicStatement(s);
        break;
    case TStatement::skOpen:
        OpenCursor(s);
        break;
    case TStatement::skClose:
        CloseCursor(s);
        break;
    case TStatement::skFetch:
        FetchCursor(s);
        break;
    case TStatement::skReturn:
        // RESULT takes the value, a Results row shows it, and the function ends.
        AssignValue(s, TargetOf(s, 0));
        // Adds the result row but does not advance for this kind; the line below ends the
        // function.
        Suspend(s);
        FStack.Top()->Current = nullptr;
        break;
    default:
        FStack.Top()->Current = nullptr;
        break;
    }
}

// --- building and running SQL ----------------------------------------------------------------

TVarInfo* TDebugEngine::TargetOf(TStatement* s, int index) const
{
    // Null covers an index past the targets, an empty stack and an unknown name. Callers skip a
    // null target.
    if (index >= s->OutputVars.size() || !FStack.Top())
        return nullptr;
    return FStack.Top()->FindVariable(s->OutputVars[index]->Name);
}

// Replaces the question marks of a statement, in order, by its input variables. True means the
// result is complete SQL with constants; false means it holds named parameters, and Run has to
// wrap it and bind them. The cast flag is handed to ValueToConstant.
bool TDebugEngine::SubstituteVariables(TStatement* s, const QString& text, QString& result,
                                       bool cast, TActivation* a) const
{
    if (!a)
        a = FStack.Top();
    // Settled for the whole statement before any text is written, because one BLOB makes every
    // input a parameter: with a BLOB among A and B, "? || ?" becomes ":A || :B".
    bool constants = true;
    for (TCtxVariable* ref : s->InputVars)
        if (TVarInfo* v = a ? a->FindVariable(ref->Name) : nullptr; v && v->FieldType == rftBlob)
            constants = false;
    result.clear();
    int next = 0;
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A question mark inside a literal or quoted name is text and must not use up a variable,
        // or the later ones would shift.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            result += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            result += c;
            continue;
        }
        // Question marks beyond the list of variables are copied as they are.
        if (c != QLatin1Char('?') || next >= s->InputVars.size()) {
            result += c;
            continue;
        }
        // A variable used twice stands twice in the list, so the counter moves at each
        // placeholder.
        const QString name = s->InputVars[next++]->Name;
        TVarInfo* v = a ? a->FindVariable(name) : nullptr;
        if (!constants)
            result += QLatin1Char(':') + ParamName(name);
        else if (v)
            result += ValueToConstant(*v, cast, Format);
        else
            result += QStringLiteral("Null");
    }
    return constants;
}

QString TDebugEngine::LastStatementText(const QString& sql, const QString& plan, int64_t ms)
{
    // Plan and timing are put into SQL comments behind the statement.
    return QStringLiteral("/* Statement:------------------------------------------- */\n%1\n\n"
                          "/* Plan:------------------------------------------------\n%2 */\n\n"
                          "/* Other information:-------------------------------------------\n"
                          "Execution time: %3 */")
        .arg(sql.trimmed(), plan.trimmed(), FormatDuration(ms));
}

QString TDebugEngine::MakeTemporaryName()
{
    QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    guid.remove(QLatin1Char('-')).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    // The prefix has 4 characters and the GUID without dashes and braces 32, so 36 are cut to 31,
    // the identifier limit of older servers; 27 hex digits remain to keep the names apart.
    return (QStringLiteral("WYB$") + guid).left(31);
}

// Runs one statement in the debug transaction and records text, plan and time for display, on
// success and on failure. With bind given, the parameters are filled from that statement's
// variables. The first row is current afterwards, and closing the query is left to the caller.
void TDebugEngine::Exec(TFIBQuery& query, const QString& sql, TStatement* bind)
{
    EnsureTransaction();
    // The shared query may still be open from an earlier statement.
    if (query.Open())
        query.Close();
    if (SqlLog && !bind)
        SqlLog->append(sql);
    query.SetSQLText(sql);
    QElapsedTimer timer;
    timer.start();
    try {
        // Prepared first, so that a cancel finds the statement's handle.
        query.Prepare();
        // The parameters are known to the query after Prepare, so binding comes between it and the
        // execution.
        if (bind)
            BindParameters(bind, query);
        // Set just around the execution, so that CancelStatement finds a query while the server is
        // working on it. The catch below clears it as well, or a later cancel would reach for a
        // statement that is over.
        FRunning = &query;
        query.ExecQuery();
    } catch (...) {
        FRunning = nullptr;
        FLastStatement = LastStatementText(sql, QString(), ShownElapsed(timer));
        FLastStatementChanged = true;
        throw;
    }
    FRunning = nullptr;
    // Measured before the plan is read, so that request does not add to the time shown; preparing
    // and binding are included.
    const int64_t ms = ShownElapsed(timer);
    QString plan;
    // The statement has succeeded, so a plan the server cannot give must not turn it into a
    // failure.
    try {
        plan = query.Plan();
    } catch (const std::exception&) {
    }
    FLastStatement = LastStatementText(sql, plan, ms);
    FLastStatementChanged = true;
}

// Wraps a statement with named parameters into PSQL, because a BLOB cannot be written as a
// constant. The result is an EXECUTE BLOCK, or a CREATE PROCEDURE with the given name; values go
// in as inputs and come back as a row of outputs.
QString TDebugEngine::BuildBlockText(TStatement* s, const QString& sql, bool procedure,
                                     const QString& procedureName, QStringList* outputNames) const
{
    TActivation* a = FStack.Top();
    TPsqlParameterList inputs(1), outputs(2);
    QStringList seen;
    for (TCtxVariable* ref : s->InputVars) {
        TVarInfo* v = a ? a->FindVariable(ref->Name) : nullptr;
        const QString name = ParamName(ref->Name);
        // An input used several times is declared once; the body may refer to it as often as it
        // likes.
        if (!v || seen.contains(name))
            continue;
        seen << name;
        inputs.Add({name, GetVariableTypeText(*v, Format.Dialect), {}, {}, {}});
    }
    QStringList outs;
    auto addOutput = [&](const QString& type) {
        // Outputs get generated names, so they cannot clash with the names of the inputs. Their
        // order is that of the targets, by which CopyResultToTargets reads them.
        const QString name = MakeTemporaryName();
        outs << QLatin1Char(':') + name;
        outputs.Add({name, type, {}, {}, {}});
        if (outputNames)
            *outputNames << name;
    };
    // A condition has no targets of its own; its COUNT comes back in one INTEGER.
    if (s->Kind == TStatement::skIf || s->Kind == TStatement::skWhile) {
        addOutput(QStringLiteral("INTEGER"));
    } else {
        for (int i = 0; i < s->OutputVars.size(); ++i)
            if (TVarInfo* v = TargetOf(s, i))
                addOutput(GetVariableTypeText(*v, Format.Dialect));
    }
    const QString list = outs.join(QStringLiteral(",\r\n"));
    QString body;
    switch (s->Kind) {
    case TStatement::skSql:
    case TStatement::skSelectInto:
    case TStatement::skExecStmt:
    case TStatement::skReturn:
    case TStatement::skIf:
    case TStatement::skWhile:
        // SUSPEND sends the outputs as a row, so it is needed just when there are outputs. For a
        // condition on a BLOB variable the body reads "SELECT COUNT(*) ... INTO :name; SUSPEND;".
        if (outs.isEmpty())
            body = QStringLiteral("BEGIN\r\n  %1;\r\nEND").arg(sql);
        else
            body =
                QStringLiteral("BEGIN\r\n  %1\r\n  INTO %2;\r\n  SUSPEND;\r\nEND").arg(sql, list);
        break;
    case TStatement::skExecProc:
        if (outs.isEmpty())
            body = QStringLiteral("BEGIN\r\n  %1;\r\nEND").arg(sql);
        else
            body = QStringLiteral("BEGIN\r\n  %1 RETURNING_VALUES %2;\r\n  SUSPEND;\r\nEND")
                       .arg(sql, list);
        break;
    case TStatement::skForSelect:
    case TStatement::skForExecStmt:
        // One row goes out for each row of the loop, so the client can fetch them one at a time as
        // the loop is stepped. Both places are filled by one arg call, so a %2 within the SQL, as
        // in a LIKE pattern, is not mistaken for the target list.
        body = QStringLiteral("BEGIN\r\n  FOR\r\n    %1\r\n  INTO %2\r\n  DO\r\n    BEGIN\r\n"
                              "      SUSPEND;\r\n    END\r\nEND")
                   .arg(sql, list);
        break;
    default:
        body = QStringLiteral("BEGIN\r\n  %1;\r\nEND").arg(sql);
    }
    if (!procedure)
        return BuildExecuteBlockDDL(nullptr, &inputs, &outputs, false, body, nullptr);
    QStringList header;
    BuildParameterClauses(&inputs, &outputs, header, false);
    return QStringLiteral("CREATE PROCEDURE %1").arg(procedureName) + LinesText(header) +
           QStringLiteral("AS\r\n") + body;
}

void TDebugEngine::BindParameters(TStatement* s, TFIBQuery& query) const
{
    TActivation* a = FStack.Top();
    for (TCtxVariable* ref : s->InputVars) {
        TVarInfo* v = a ? a->FindVariable(ref->Name) : nullptr;
        // Inputs without a matching parameter are skipped.
        TFIBXSQLVAR* p = v ? query.FindParam(ParamName(ref->Name)) : nullptr;
        if (!p)
            continue;
        // Null is set explicitly, so that no value from an earlier binding can remain.
        if (v->Value.isNull() || !v->Value.isValid())
            p->Clear();
        else if (v->FieldType == rftBlob && v->SubType == 1)
            p->SetAsString(v->Value.toString());
        else if (v->FieldType == rftBlob)
            p->SetAsBlob(v->Value.toByteArray());
        else
            p->SetValue(v->Value);
    }
}

// Executes SQL made by SubstituteVariables and returns the open query, which the caller reads and
// closes. Constant SQL runs as it is; SQL with parameters runs as an EXECUTE BLOCK, or through a
// temporary procedure when ForceTemporaryProcedure is set. Without a query of the caller's own,
// FQuery is used and its earlier result is lost.
TFIBQuery& TDebugEngine::Run(TStatement* s, const QString& sql, bool allConstant, TFIBQuery* query)
{
    TFIBQuery& q = query ? *query : *FQuery;
    if (allConstant) {
        Exec(q, sql);
        return q;
    }
    EnsureTransaction();
    if (!ForceTemporaryProcedure) {
        Exec(q, BuildBlockText(s, sql, false, QString()), s);
        return q;
    }
    // A temporary procedure, dropped again whatever happens.
    const QString name = MakeTemporaryName();
    QStringList outs;
    const QString ddl = BuildBlockText(s, sql, true, name, &outs);
    std::unique_ptr<TFIBQuery> side = NewQuery();
    // The colons in the procedure's body mark PSQL variables; with parameter checking on they
    // would be taken for parameters of the client.
    side->SetParamCheck(false);
    side->SetSQLText(ddl);
    side->ExecQuery();
    QStringList args;
    QStringList seen;
    // Arguments are matched by position, so they follow InputVars with repeats left out, in the
    // way BuildBlockText declares them.
    for (TCtxVariable* ref : s->InputVars) {
        const QString p = ParamName(ref->Name);
        if (!seen.contains(p)) {
            seen << p;
            args << QLatin1Char(':') + p;
        }
    }
    const QString argList =
        args.isEmpty() ? QString() : QStringLiteral("(%1)").arg(args.join(QStringLiteral(", ")));
    // A procedure with outputs suspends a row and is selected from; one without is executed.
    const QString call = outs.isEmpty()
                             ? QStringLiteral("EXECUTE PROCEDURE %1%2").arg(name, argList)
                             : QStringLiteral("SELECT * FROM %1%2").arg(name, argList);
    // The query's handle still refers to the procedure and is freed first, as the server may
    // refuse to drop an object in use.
    auto drop = [&] {
        if (q.Open())
            q.Close();
        q.FreeHandle();
        DropTemporary(name);
    };
    try {
        Exec(q, call, s);
    } catch (...) {
        // A failure to drop is swallowed so that the statement's own error is the one that reaches
        // the handlers.
        try {
            drop();
        } catch (const std::exception&) {
        }
        throw;
    }
    // Dropped once the statement has read its results.
    FPendingDrops << name;
    return q;
}

void TDebugEngine::DropTemporary(const QString& name)
{
    std::unique_ptr<TFIBQuery> side = NewQuery();
    side->SetParamCheck(false);
    side->SetSQLText(QStringLiteral("DROP PROCEDURE %1").arg(name));
    side->ExecQuery();
}

// Called by DoStep and the breakpoint evaluation after a statement, when its results have been
// read. The list is emptied before the work, so a name whose drop throws is not tried again at the
// next step.
void TDebugEngine::DropPending()
{
    for (const QString& name : std::exchange(FPendingDrops, {})) {
        FQuery->Close();
        FQuery->FreeHandle();
        DropTemporary(name);
    }
}

void TDebugEngine::CopyResultToTargets(TStatement* s, TFIBQuery& query)
{
    // Targets are filled by position. Without a row, or for a target beyond the last column, the
    // value becomes null.
    const bool row = !query.Eof() && query.FieldCount() > 0;
    for (int i = 0; i < s->OutputVars.size(); ++i) {
        TVarInfo* v = TargetOf(s, i);
        if (!v)
            continue;
        if (!row || i >= query.FieldCount())
            v->Value = QVariant();
        else
            v->Value = FieldToValue(query.Fields(i), *v);
    }
}

// Converts a column by the declared type of the variable and not by the column's own type, so the
// value has the form a variable of that type shows.
QVariant TDebugEngine::FieldToValue(const TFIBXSQLVAR& f, const TVarInfo& v) const
{
    if (f.IsNull())
        return QVariant();
    switch (v.FieldType) {
    // A dialect 1 DATE carries a time as well, so it is cut to the date from dialect 2 on.
    case rftDate:
        if (Format.Dialect >= 2)
            return f.Value().toDate();
        return f.Value().toDateTime();
    case rftTime:
        return f.Value().toTime();
    case rftTimestamp:
        return f.Value().toDateTime();
    // CHAR has a fixed length: "AB" in a CHAR(4) becomes "AB" with two spaces, and longer text is
    // cut.
    case rftChar: {
        QString text = f.AsString();
        if (v.Size > 0)
            text = text.left(v.Size).leftJustified(v.Size, QLatin1Char(' '));
        return text;
    }
    // VARCHAR is cut to its size and loses trailing spaces, so "AB" followed by spaces gives "AB".
    case rftVarchar: {
        QString text = f.AsString();
        if (v.Size > 0)
            text = text.left(v.Size);
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    }
    case rftBoolean:
        return f.AsBoolean();
    case rftSmallint:
    case rftInteger:
    case rftBigint:
        // Whole numbers become integers. A scaled value such as 12.30 is kept as decimal text, as
        // going through a double could change its last digits.
        if (v.Scale == 0 && !f.IsScaled())
            return qlonglong(f.AsInt64());
        return f.AsString();
    case rftFloat:
    case rftDouble:
        return f.AsDouble();
    case rftBlob:
        // Subtype 1 is text; other subtypes are kept as bytes. BindParameters makes the same
        // distinction on the way back.
        if (v.SubType == 1)
            return f.AsBlobText();
        return f.AsBlob();
    default:
        return f.Value();
    }
}

// Lets the server evaluate a text such as a declared default, cast to the variable's type. It uses
// a query of its own, so a result in FQuery is not disturbed. Blank text gives null, and an
// invalid one throws.
QVariant TDebugEngine::TextToValue(const QString& text, const TVarInfo& v)
{
    if (text.trimmed().isEmpty())
        return QVariant();
    std::unique_ptr<TFIBQuery> q = NewQuery();
    const QString type = GetVariableTypeText(v, Format.Dialect);
    Exec(*q, type.isEmpty() || v.FieldType == rftBlob
                 ? QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(text)
                 : QStringLiteral("SELECT CAST(%1 AS %2) FROM RDB$DATABASE").arg(text, type));
    QVariant value;
    if (!q->Eof())
        value = FieldToValue(q->Fields(0), v);
    q->Close();
    return value;
}

void TDebugEngine::SetRowCount(int64_t count)
{
    // Activations without a ROW_COUNT variable are left alone.
    if (TActivation* a = FStack.Top())
        if (TVarInfo* v = a->FindVariable(QStringLiteral("ROW_COUNT")))
            v->Value = qlonglong(count);
}

// Gives the context variables of an activation their start values. It runs once: for the outermost
// object at the first step, for a callee right after its arguments are passed.
void TDebugEngine::InitContextVariables(TActivation* a)
{
    a->ContextVariablesPending = false;
    QStringList server;
    QList<TVarInfo*> targets;
    for (TVarInfo& v : a->Variables) {
        // The row key variable is skipped because CursorLoop fills it.
        if (!v.IsContextVariable || v.Kind != TVarInfo::vkVariable || v.Name == DbKeyVariable)
            continue;
        const QString name = v.Name.toUpper();
        if (name == QLatin1String("GDSCODE") || name == QLatin1String("SQLCODE") ||
            name == QLatin1String("ROW_COUNT"))
            v.Value = qlonglong(0);
        else if (name == QLatin1String("UPDATING") || name == QLatin1String("DELETING"))
            v.Value = false;
        else if (name == QLatin1String("INSERTING"))
            v.Value = true;
        else {
            // What is not known on the client is collected and read from the server with one
            // SELECT. The targets are pointers into the variable list, which must not grow until
            // they have been filled below.
            server << name;
            targets << &v;
        }
    }
    // Inputs left null at the start take their declared defaults.
    if (FStack.Count() == 1 && a->Object->Kind != dokTrigger)
        for (TVarInfo& v : a->Variables)
            if (v.Kind == TVarInfo::vkInput && v.Value.isNull() && !v.Default.isEmpty())
                v.Value = TextToValue(v.Default, v);
    // Comes after the start values above, so that the chosen events replace them.
    if (FStack.Count() == 1)
        ApplyTriggerEvents(a);
    if (server.isEmpty())
        return;
    Exec(*FQuery,
         QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(server.join(QStringLiteral(", "))));
    for (int i = 0; i < targets.size(); ++i)
        targets[i]->Value =
            FQuery->Eof() ? QVariant() : FieldToValue(FQuery->Fields(i), *targets[i]);
    FQuery->Close();
}

// --- statements ------------------------------------------------------------------------------

void TDebugEngine::Assignment(TStatement* s, TVarInfo* target)
{
    AssignValue(s, target);
    FStack.Advance();
}

// A true condition enters the body, a false or null one goes on behind it.
void TDebugEngine::Condition(TStatement* s)
{
    FStack.Advance(ConditionHolds(s) ? sdEnter : sdStep);
}

void TDebugEngine::SingletonSelect(TStatement* s)
{
    QString sql;
    const bool constants = SubstituteVariables(s, s->SqlText, sql);
    TFIBQuery& q = Run(s, sql, constants);
    // Remembered before Close, since Eof is asked for the row count and for the copy.
    const bool row = !q.Eof();
    SetRowCount(row ? 1 : 0);
    // With no row the targets keep their old values and ROW_COUNT is 0, as SELECT INTO does on the
    // server.
    if (row)
        CopyResultToTargets(s, q);
    q.Close();
    FRefresh = true;
    FStack.Advance();
}

// Runs INSERT, UPDATE, DELETE and the like as written, with values filled in. A WHERE CURRENT OF
// clause is replaced first: the cursor is a separate query of the client, so the server does not
// know its name within this statement.
void TDebugEngine::DataStatement(TStatement* s)
{
    TActivation* a = FStack.Top();
    QString text = s->SqlText;
    static const QRegularExpression current(
        QStringLiteral("\\bWHERE\\s+CURRENT\\s+OF\\s+(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = current.match(text);
    if (m.hasMatch()) {
        QString cursorName = m.captured(1);
        // A quoted name is stripped of its quotes and keeps its case; a plain one is raised to
        // upper case, as the server does.
        if (cursorName.startsWith(QLatin1Char('"')))
            cursorName = cursorName.mid(1, cursorName.size() - 2);
        else
            cursorName = cursorName.toUpper();
        const TCtxVariable* cursor = a->Object->ParserContext->Variables.FindCursor(cursorName);
        QByteArray key;
        // Asked with count first, because the index operator would add an empty entry for a cursor
        // that is not open.
        if (cursor && a->Cursors.count(cursor->CursorStatement))
            key = a->Cursors[cursor->CursorStatement]->property("dbkey").toByteArray();
        // No key means the cursor is unknown, not open, or has not delivered a row yet.
        if (key.isEmpty())
            throw Exception(
                QStringLiteral("Cursor %1 is not positioned on a row.").arg(cursorName));
        // The row is addressed by the key stored when it was read; key bytes 00 1F would be
        // written x'001F'. No question mark is added, so the placeholders still line up with the
        // input variables.
        text.replace(m.capturedStart(), m.capturedLength(),
                     QStringLiteral("WHERE RDB$DB_KEY = x'%1'")
                         .arg(QString::fromLatin1(key.toHex().toUpper())));
    }
    QString sql;
    const bool constants = SubstituteVariables(s, text, sql);
    TFIBQuery& q = Run(s, sql, constants);
    // Targets belong to a RETURNING clause.
    if (!s->OutputVars.isEmpty()) {
        CopyResultToTargets(s, q);
        FRefresh = true;
    }
    // Read before Close, while the query still has its statement's result.
    SetRowCount(q.RowsAffected());
    q.Close();
    FStack.Advance();
}

// A call without a target is put into a SELECT, so that the server evaluates it; the value is not
// used.
void TDebugEngine::EffectCall(TStatement* s)
{
    QString sql;
    const bool constants =
        SubstituteVariables(s, QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(s->SqlText), sql);
    TFIBQuery& q = Run(s, sql, constants);
    q.Close();
    FStack.Advance();
}

// Raises the exception on the client, so nothing is sent to the server: the throw leads through
// DoStep to HandleError like a server error. Message and notice are queued first, so the user sees
// the exception also when a handler takes it.
void TDebugEngine::UserException(TStatement* s)
{
    QString text;
    SubstituteVariables(s, s->SqlText, text, false);
    const QString shown =
        QStringLiteral("EXCEPTION %1").arg(text.isEmpty() ? s->Name : text).trimmed();
    FLastStatement = LastStatementText(shown, QString(), 0);
    FLastStatementChanged = true;
    FNotices << QStringLiteral("Exception: ") + shown;
    FMessages.append({IDebugHost::mkException, QStringLiteral("Exception"),
                      QStringLiteral("Exception ") + shown, s->StartPos});
    // Without a name the statement raises again the failure the last handler took; if no handler
    // has run, there is nothing to repeat and a failure with the general codes is thrown.
    if (s->Name.isEmpty()) {
        if (!FHandled.Failed) {
            TDebugFailure f;
            f.Failed = true;
            f.Message = QStringLiteral("Exception re-raised outside a handler");
            f.SqlCode = -836;
            f.IBErrorNumber = IscExcept;
            f.SqlState = QStringLiteral("HY000");
            throw TErrorOf(f);
        }
        throw TErrorOf(FHandled);
    }
    TDebugFailure f;
    f.Failed = true;
    // The name serves WHEN EXCEPTION; the codes below serve handlers that name SQLCODE, GDSCODE or
    // SQLSTATE.
    f.ExceptionName = s->Name;
    f.Message = QStringLiteral("exception %1\n%2").arg(s->Name, text.trimmed());
    f.SqlCode = -836;
    f.IBErrorNumber = IscExcept;
    f.SqlState = QStringLiteral("HY000");
    throw TErrorOf(f);
}

QVariantList TDebugEngine::ArgumentValues(TStatement* s, const QString& call, bool constants,
                                          TIFObjectSaveContext* callee)
{
    // The argument list, written with the caller's values, is evaluated as one select list;
    // BLOB values go as parameters of an EXECUTE BLOCK that selects it.
    int from = QStringLiteral("EXECUTE PROCEDURE ").size();
    // Steps over the procedure name, so that BracketContents finds the bracket as the first thing
    // after it.
    while (from < call.size() && !call[from].isSpace() && call[from] != QLatin1Char('('))
        ++from;
    // Taken from the callee's templates, as its activation does not exist yet.
    QList<const TVarInfo*> inputs;
    for (const TVarInfo& v : callee->Templates)
        if (v.Kind == TVarInfo::vkInput)
            inputs << &v;
    QString args;
    // An empty list gives no values; PassArguments then turns to the declared defaults.
    if (!BracketContents(call, from, args) || args.trimmed().isEmpty())
        return {};
    const QString select = QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(args);
    if (constants) {
        Exec(*FQuery, select);
    } else {
        TActivation* caller = FStack.Top();
        TPsqlParameterList ins(1), outs(2);
        QStringList seen;
        for (TCtxVariable* ref : s->InputVars) {
            TVarInfo* v = caller ? caller->FindVariable(ref->Name) : nullptr;
            const QString name = ParamName(ref->Name);
            if (!v || seen.contains(name))
                continue;
            seen << name;
            ins.Add({name, GetVariableTypeText(*v, Format.Dialect), {}, {}, {}});
        }
        QStringList targets;
        // INTO needs as many targets as the list has items, while a call may leave out inputs that
        // have defaults. With three inputs and the arguments "5, f(1, 2)" the count is 2.
        const int count = std::min<int>(int(inputs.size()), TopLevelItemCount(args));
        for (int i = 0; i < count; ++i) {
            const QString name = MakeTemporaryName();
            outs.Add({name, GetVariableTypeText(*inputs[i], Format.Dialect), {}, {}, {}});
            targets << QLatin1Char(':') + name;
        }
        const QString body = QStringLiteral("BEGIN\r\n  %1\r\n  INTO %2;\r\n  SUSPEND;\r\nEND")
                                 .arg(select, targets.join(QStringLiteral(", ")));
        EnsureTransaction();
        Exec(*FQuery, BuildExecuteBlockDDL(nullptr, &ins, &outs, false, body, nullptr), s);
    }
    QVariantList values;
    // Each value is converted by the type of the input it is meant for, and inputs beyond the
    // columns are left to PassArguments.
    for (int i = 0; i < inputs.size() && i < FQuery->FieldCount(); ++i)
        values << (FQuery->Eof() ? QVariant() : FieldToValue(FQuery->Fields(i), *inputs[i]));
    FQuery->Close();
    return values;
}

void TDebugEngine::PassArguments(const QVariantList& values, TActivation* callee)
{
    int i = 0;
    for (TVarInfo& v : callee->Variables)
        if (v.Kind == TVarInfo::vkInput) {
            if (i < values.size())
                v.Value = values[i];
            // Counts inputs even past the last value, so positions stay right and the remaining
            // inputs get their defaults.
            ++i;
            if (v.Value.isNull() && !v.Default.isEmpty())
                v.Value = TextToValue(v.Default, v);
        }
}

// Either steps into the procedure by pushing its activation, or has the server run the call as a
// whole. Calls of the RDB$GET_CONTEXT and RDB$SET_CONTEXT functions, package routines and calls
// without a known name are not traced.
void TDebugEngine::ProcedureCall(TStatement* s, TStepMode mode)
{
    const QString upper = s->SqlText.toUpper();
    const bool context = upper.contains(QLatin1String("RDB$GET_CONTEXT")) ||
                         upper.contains(QLatin1String("RDB$SET_CONTEXT"));
    const QString name = s->ObjectNames.value(0);
    // A package routine (PKG.PROC) runs on the server.
    const int after = QStringLiteral("EXECUTE PROCEDURE ").size();
    int end = after;
    while (end < s->SqlText.size() && !s->SqlText[end].isSpace() &&
           s->SqlText[end] != QLatin1Char('(') && s->SqlText[end] != QLatin1Char('.'))
        ++end;
    // The scan stopped at the end of the first name, so a dot there, also after spaces, marks a
    // package: "PKG.PROC" leaves ".PROC".
    const bool package = s->SqlText.mid(end).trimmed().startsWith(QLatin1Char('.'));
    const bool trace = mode != smStepOver && (mode == smTraceInto || TraceEmbedded) && !context &&
                       !package && !name.isEmpty();
    if (trace) {
        TActivation* caller = FStack.Top();
        // Loaded before the step by PrepareStep: the model is not read here.
        TIFObjectSaveContext* object = FStack.FindByName(name);
        // An error met by PrepareStep is reported here, as part of the step, with its own message.
        if (!object)
            throw Exception(FPrepareFailure.isEmpty()
                                ? QStringLiteral("Can't load procedure ") + name
                                : FPrepareFailure);
        QString substituted;
        // Written with casts, so that each argument reaches the select list with its variable's
        // type.
        const bool constants = SubstituteVariables(s, s->SqlText, substituted, true, caller);
        // Evaluated while the caller is on top, so that its variables bind.
        const QVariantList values = ArgumentValues(s, substituted, constants, object);
        TActivation* callee = FStack.Push(object);
        PassArguments(values, callee);
        InitContextVariables(callee);
        FRefresh = true;
        // The caller is not advanced: it stays on the call while the callee runs, so that
        // HandleError can search the blocks around the call.
        return;
    }
    QString sql;
    const bool constants = SubstituteVariables(s, s->SqlText, sql, false);
    if (context) {
        // The 18 characters of "EXECUTE PROCEDURE " are cut off, because these are functions and
        // have to be selected: "SELECT RDB$SET_CONTEXT(...) FROM RDB$DATABASE".
        TFIBQuery& q =
            Run(s, QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(sql.mid(after)), constants);
        // The function's value goes to a RETURNING_VALUES target.
        CopyResultToTargets(s, q);
        q.Close();
    } else {
        TFIBQuery& q = Run(s, sql, constants);
        CopyResultToTargets(s, q);
        q.Close();
    }
    FRefresh = true;
    FStack.Advance();
}

// Recognised by pointer, so two cursors with the same text are still told apart.
bool TDebugEngine::IsCursorStatement(const TStatement* s) const
{
    const TCtxVariables& vars = FStack.Top()->Object->ParserContext->Variables;
    for (int i = 0; i < vars.Count(); ++i)
        if (vars.Item(i)->CursorStatement == s)
            return true;
    return false;
}

QString TDebugEngine::CursorSelect(TStatement* s, const QString& sql) const
{
    // A named cursor also reads each row's key, for WHERE CURRENT OF.
    if (!IsCursorStatement(s))
        return sql;
    // Only a FROM outside brackets counts, so one in a subselect or in EXTRACT(YEAR FROM D) is
    // passed over. "SELECT ID FROM T" becomes "SELECT ID, RDB$DB_KEY FROM T"; the key is last, so
    // the positions of the targets do not change.
    const int from = FindTopLevelWord(sql, QStringLiteral("FROM"));
    if (from < 0)
        return sql;
    return sql.left(from).trimmed() + QStringLiteral(", RDB$DB_KEY ") + sql.mid(from);
}

// Executed once for each pass of the loop. The cursor is opened at the first pass and kept in the
// activation under its statement; it stands one row ahead of the body. With two rows, passes one
// and two copy a row and enter the body, and pass three finds Eof, removes the cursor and goes on
// behind the loop.
void TDebugEngine::CursorLoop(TStatement* s)
{
    TActivation* a = FStack.Top();
    auto found = a->Cursors.find(s);
    if (found == a->Cursors.end()) {
        // A query of its own, because the statements of the body reuse FQuery while the loop is
        // open.
        std::unique_ptr<TFIBQuery> cursor = NewQuery();
        QString select;
        bool constants = true;
        if (s->Kind == TStatement::skForExecStmt) {
            QString expr;
            constants = SubstituteVariables(
                s, QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(s->SqlText), expr);
            // The first query evaluates the expression that yields the statement's text; the text
            // itself is then opened as the cursor.
            TFIBQuery& q = Run(s, expr, true);
            select = q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
            q.Close();
            constants = true;
        } else {
            constants = SubstituteVariables(s, s->SqlText, select);
            select = CursorSelect(s, select);
        }
        if (constants)
            Exec(*cursor, select);
        else
            Run(s, select, false, cursor.get());
        cursor->setProperty("rows", 0);
        found = a->Cursors.emplace(s, std::move(cursor)).first;
    }
    TFIBQuery& cursor = *found->second;
    // When the loop ends without a single row the targets become null; after at least one row they
    // keep the last values.
    if (cursor.Eof()) {
        if (cursor.property("rows").toInt() == 0)
            for (int i = 0; i < s->OutputVars.size(); ++i)
                if (TVarInfo* v = TargetOf(s, i))
                    v->Value = QVariant();
        // Removed so that the loop opens anew if execution comes to it again. The reference above
        // is not valid after this.
        a->Cursors.erase(found);
        FRefresh = true;
        FStack.Advance(sdStep);
        return;
    }
    const int rows = cursor.property("rows").toInt() + 1;
    cursor.setProperty("rows", rows);
    SetRowCount(rows);
    CopyResultToTargets(s, cursor);
    // The column beyond the targets is the row key added by CursorSelect. It is kept on the query
    // for DataStatement and shown in hex as a variable.
    if (IsCursorStatement(s) && cursor.FieldCount() > s->OutputVars.size()) {
        const QByteArray key = cursor.Fields(cursor.FieldCount() - 1).AsString().toLatin1();
        cursor.setProperty("dbkey", key);
        a->EnsureVariable(DbKeyVariable, rftChar, 8).Value = QString::fromLatin1(key.toHex());
    }
    FRunning = &cursor;
    try {
        // Moves on after the row was copied, so that Eof at the next pass tells whether a row is
        // left. The fetch can take long and is made known to CancelStatement through FRunning.
        cursor.Next();
    } catch (...) {
        FRunning = nullptr;
        throw;
    }
    FRunning = nullptr;
    FRefresh = true;
    FStack.Advance(sdEnter);
}

void TDebugEngine::Suspend(TStatement* s)
{
    TActivation* a = FStack.Top();
    // Text values pass through the server, which pads or cuts them to the type.
    QStringList texts;
    // Runs parallel to texts: column i of the answer belongs to entry i here.
    QList<TVarInfo*> textVars;
    for (TVarInfo& v : a->Variables)
        if (v.Kind == TVarInfo::vkOutput && (v.FieldType == rftChar || v.FieldType == rftVarchar) &&
            !v.Value.isNull()) {
            texts << ValueToConstant(v, true, Format);
            textVars << &v;
        }
    if (!texts.isEmpty()) {
        Exec(*FQuery,
             QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(texts.join(QStringLiteral(", "))));
        for (int i = 0; i < textVars.size(); ++i)
            textVars[i]->Value =
                FQuery->Eof() ? QVariant() : FieldToValue(FQuery->Fields(i), *textVars[i]);
        FQuery->Close();
    }
    // Rows are recorded for the outermost object only; a callee's outputs go back to its caller
    // instead.
    if (!FStack.HasCaller() && !FResultColumns.isEmpty()) {
        QStringList row;
        // The first cell is the row number, counted from 1, so a row has one cell more than there
        // are result columns.
        row << QString::number(FResults.size() + 1);
        for (const TVarInfo& v : a->Variables)
            if (v.Kind == TVarInfo::vkOutput)
                row << FormatVariableValue(v, Format);
        FResults << row;
    }
    // A RETURN is ended by ExecuteStatement, which clears the current statement itself.
    if (s->Kind != TStatement::skReturn)
        FStack.Advance();
}

// Works in two queries: the first evaluates the expression to get the statement's text, the second
// runs that text. The text must be complete SQL, as it gets no parameters.
void TDebugEngine::DynamicStatement(TStatement* s)
{
    QString expr;
    SubstituteVariables(s, QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(s->SqlText), expr);
    TFIBQuery& q = Run(s, expr, true);
    const QString statement = q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
    q.Close();
    std::unique_ptr<TFIBQuery> dynamic = NewQuery();
    dynamic->SetParamCheck(false);
    Exec(*dynamic, statement);
    const bool row = dynamic->FieldCount() > 0 && !dynamic->Eof();
    // Read before Close. A returned row counts as one; otherwise the number of changed rows is
    // taken.
    SetRowCount(row ? 1 : dynamic->RowsAffected());
    if (row)
        CopyResultToTargets(s, *dynamic);
    dynamic->Close();
    FRefresh = true;
    FStack.Advance();
}

void TDebugEngine::OpenCursor(TStatement* s)
{
    TActivation* a = FStack.Top();
    TStatement* declaration = s->FirstChild;
    // The cursor is stored under its declaration, which OPEN, FETCH and CLOSE share as their first
    // child. Opening one that is already open changes nothing.
    if (declaration && !a->Cursors.count(declaration)) {
        std::unique_ptr<TFIBQuery> cursor = NewQuery();
        QString select;
        SubstituteVariables(declaration, declaration->SqlText, select);
        Exec(*cursor, CursorSelect(declaration, select));
        // Tells FetchCursor that the first row is current but not yet delivered.
        cursor->setProperty("fetched", false);
        a->Cursors.emplace(declaration, std::move(cursor));
    }
    FStack.Advance();
}

// Delivers one row per call: the first FETCH takes the row the opened cursor stands on, later ones
// call Next before reading. Past the end ROW_COUNT becomes 0 and the targets keep their values.
// Fetching from a cursor that is not open just goes on to the next statement.
void TDebugEngine::FetchCursor(TStatement* s)
{
    TActivation* a = FStack.Top();
    auto found = s->FirstChild ? a->Cursors.find(s->FirstChild) : a->Cursors.end();
    if (found != a->Cursors.end()) {
        TFIBQuery& cursor = *found->second;
        // The open cursor stands on its first row; each FETCH takes the current one.
        if (cursor.property("fetched").toBool() && !cursor.Eof())
            cursor.Next();
        cursor.setProperty("fetched", true);
        if (cursor.Eof()) {
            SetRowCount(0);
        } else {
            SetRowCount(1);
            CopyResultToTargets(s, cursor);
            // The last column is the row key, stored for a later WHERE CURRENT OF.
            if (cursor.FieldCount() > s->OutputVars.size())
                cursor.setProperty("dbkey",
                                   cursor.Fields(cursor.FieldCount() - 1).AsString().toLatin1());
        }
        FRefresh = true;
    }
    FStack.Advance();
}

void TDebugEngine::CloseCursor(TStatement* s)
{
    TActivation* a = FStack.Top();
    auto found = s->FirstChild ? a->Cursors.find(s->FirstChild) : a->Cursors.end();
    if (found == a->Cursors.end())
        throw Exception(QStringLiteral("Attempt to close unopened cursor."));
    if (found->second->Open())
        found->second->Close();
    // Forgetting the query lets OpenCursor run the select again, with the variables' values of
    // that time.
    a->Cursors.erase(found);
    FStack.Advance();
}

} // namespace harlock
