/*
 * Models the stored procedures and PSQL functions of a database: it loads their source from the
 * system tables, splits it into declarations and body, and writes the statements that create,
 * alter, drop and describe them. The refresh queries of the collections feed LoadFromQuery by
 * column position, and a full refresh puts off source analysis until its own loading is done.
 * DefinitionStatement builds the bare text, which GetCreateSQL frames for the script and queues
 * for execution. The definition options on the database are shared state that decides which form
 * is written, so methods switch them on for a scope. Functions reuse the procedure code through
 * FIsFunction.
 */
#include "ibmodel/IBProcedures.h"

#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibQuery.h"

#include <QRegularExpression>

namespace harlock {

namespace {

QStringList Lines(const QString& text)
{
    QStringList lines;
    SetLinesText(lines, text);
    return lines;
}

// A description statement queued into a sequence (kind 149, the comment as its BLOB text).
void QueueDescription(TIFCompileSequence* sequence, const QString& sql, const QString& objectName,
                      const QString& comment)
{
    // GetSubCommentsSQL passes its sequence on unchecked; without one the statement is not queued,
    // while the caller's script text still contains it.
    if (!sequence)
        return;
    auto statement = std::make_unique<TIFCompileBlobStatement>(sequence);
    statement->Kind = uint8_t(TIFProcedure::sSetDescription);
    statement->SetSQLText(sql);
    statement->SetArgumentText(objectName);
    statement->BlobTexts.append(comment);
    sequence->AddItem(std::move(statement));
}

// Matches a whole word at the start, ignoring case: the next character must not be one that could
// continue an SQL identifier. For the word AS, "as" and "AS DECLARE" match, while "ASSET" and
// "AS_X" do not. Leading blanks are not skipped, so callers trim first.
bool StartsWithWord(const QString& text, const QString& word)
{
    if (!text.startsWith(word, Qt::CaseInsensitive))
        return false;
    // The size test has to come first: when the text is exactly the word there is no following
    // character to index.
    return text.size() == word.size() || !(text[word.size()].isLetterOrNumber() ||
                                           text[word.size()] == QLatin1Char('_') ||
                                           text[word.size()] == QLatin1Char('$'));
}

const char* const InactiveWarning =
    "Warning! This procedure has been deactivated.\r\nPlease never move out this text block in "
    "order to be able to activate the procedure in future.";
const char* const DeactivatedText = "This procedure has been deactivated.\r\nThe procedure body "
                                    "has been moved to the procedure description.";

} // namespace

// ---- TIFProcedure

TIFProcedure::TIFProcedure(TCollection* collection)
    : TIFContextMetaItem(collection),
      FInputs(TIFParameters::Create<TIFInputParameter>(this)),
      FOutputs(TIFParameters::Create<TIFOutputParameter>(this))
{
}

TIFProcedure::~TIFProcedure()
{
    // The parameter lists go while their owner is still whole.
    delete FInputs;
    delete FOutputs;
}

// Output parameters prove a result set even while the stored flag is false, so the flag decides
// the answer only when the output list is empty, for instance before the parameters have been
// read.
bool TIFProcedure::GetHasResultset() const
{
    return FHasResultset || FOutputs->Count() > 0;
}

QString TIFProcedure::GetCallText()
{
    const QString name = QuoteName(GetIFDatabase(), QString::fromUtf8(GetName()));
    if (FInputs->Count() == 0)
        return name;
    return QStringLiteral("%1(%2)").arg(name, FInputs->GetValuesText());
}

// The parameter lists keep their own change records, so both are asked here. ClearModifications
// must reset the same two lists, or a saved procedure would go on reporting itself as modified.
bool TIFProcedure::IsModified() const
{
    return TIFContextMetaItem::IsModified() || FInputs->IsParametersModified() ||
           FOutputs->IsParametersModified();
}

void TIFProcedure::ClearModifications(bool keep)
{
    TIFContextMetaItem::ClearModifications(keep);
    // With keep set, the records of the parameters and the dirty flags of their lists stay as they
    // are.
    if (keep)
        return;
    for (TIFParameters* list : {FInputs, FOutputs}) {
        for (int32_t i = 0; i < list->Count(); ++i)
            list->GetItem(i)->ClearModifications(false);
        list->ResetDirty();
    }
}

// The parameter lists are copied under this object's assign mode, which is lent to them for the
// copy and then taken back. The base class runs last and does its part for a source of another
// class too.
void TIFProcedure::LoadFrom(TMetaObject* source)
{
    if (auto* procedure = qobject_cast<TIFProcedure*>(source)) {
        const uint8_t mode = AssignMode();
        const uint8_t inputsMode = FInputs->AssignMode();
        const uint8_t outputsMode = FOutputs->AssignMode();
        // Runs on the normal path and in the catch block, because a mode left behind after a
        // failed copy would change how later assignments to the lists behave.
        auto restore = [&] {
            FInputs->SetAssignMode(inputsMode);
            FOutputs->SetAssignMode(outputsMode);
        };
        // For amReloaded the lists keep their own modes; other modes are passed down to them.
        if (mode != amReloaded) {
            FInputs->SetAssignMode(mode);
            FOutputs->SetAssignMode(mode);
        }
        try {
            FInputs->AssignItems(procedure->FInputs);
            FOutputs->AssignItems(procedure->FOutputs);
        } catch (...) {
            restore();
            throw;
        }
        restore();
        FIsFunction = procedure->FIsFunction;
    }
    TIFContextMetaItem::LoadFrom(source);
}

// Drops what was loaded, so until the next load GetHasResultset answers false: the stored flag is
// reset and the output list is empty.
void TIFProcedure::Invalidate()
{
    TIFContextMetaItem::Invalidate();
    FInputs->Clear();
    FOutputs->Clear();
    FHasResultset = false;
    SetHasSuspendingDirect(false);
}

QString TIFProcedure::GetDescriptionSQL(bool asParameter)
{
    TIFDatabase* db = GetIFDatabase();
    const QString name = QString::fromUtf8(GetName());
    return CommentStatement(
        db,
        (FIsFunction ? QStringLiteral("FUNCTION ") : QStringLiteral("PROCEDURE ")) +
            QuoteName(db, name),
        GetCommentText(), asParameter,
        QStringLiteral("UPDATE RDB$PROCEDURES SET\r\nRDB$DESCRIPTION = %1\r\nWHERE "
                       "RDB$PROCEDURE_NAME = %2;"),
        SqlStringLiteral(name));
}

// Builds an altering definition with an empty body, which stands in for a drop when odoProcAlter
// is set. The option scopes must stay alive until BuildProcedureDDL has returned, since the
// options on the database steer what it writes.
QString TIFProcedure::EmptyBodyStatement()
{
    TIFDatabase* db = GetIFDatabase();
    QStringList header = GetHeader();
    const QString name = QString::fromUtf8(GetName());
    if (FIsFunction) {
        // A function must return: its empty body returns NULL.
        TDefinitionOptionScope alter(db, odoProcAlter, true);
        // The function's own declarations and variables are left out: the fixed body uses none, so
        // a bare AS and a null variables list are enough.
        QStringList declarations{QStringLiteral("AS")};
        return BuildProcedureDDL(db, true, name, &declarations, &header, true, GetCommentText(),
                                 QStringLiteral("BEGIN\r\n  RETURN NULL;\r\nEND"), nullptr, FOutputs,
                                 FInputs);
    }
    // The current body and variables are still handed over; the option set around the call is what
    // asks for the empty form.
    TDefinitionOptionScope empty(db, odoProcEmptyBody, true);
    QStringList declarations = GetDeclare();
    return BuildProcedureDDL(db, false, name, &declarations, &header, true, GetCommentText(),
                             LinesText(GetBody()), GetVariables(), FOutputs, FInputs);
}

void TIFProcedure::GetDropSQLFor(const QByteArray& name, QString& text)
{
    TIFDatabase* db = GetIFDatabase();
    // In altering mode no DROP is written: the object is redefined with an empty body, so other
    // objects that refer to it can still find it.
    if (db && db->HasDefinitionOption(odoProcAlter)) {
        text = EmptyBodyStatement();
        return;
    }
    text = QStringLiteral("DROP PROCEDURE %1;")
               .arg(QuoteName(db, QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

// Tells whether a list differs in a way that needs a new definition: its own dirty flag, or a
// parameter that is new, altered, renamed or of a changed type. A parameter with nothing but a
// changed comment does not count, so GetAlterSQL can then write the description without redefining
// the procedure.
bool TIFProcedure::ListChanged(TIFParameters* list)
{
    if (list->IsDirty())
        return true;
    for (int32_t i = 0; i < list->Count(); ++i) {
        TIFParameter* p = list->GetItem(i);
        if (p->IsNew() || p->ModifyList().HasKind(mkAltered) || p->GetDataType()->IsModified() ||
            p->IsRenamed())
            return true;
    }
    return false;
}

// Works in two passes: first the new definition, if the procedure or its parameters changed, then
// the parameter descriptions that are pending. The first pass edits the parameters' change records
// to steer the second, so their order matters. The text stays empty when neither pass finds work.
void TIFProcedure::GetAlterSQL(QString& text)
{
    text.clear();
    TIFDatabase* db = GetIFDatabase();
    FParametersChanged = ListChanged(FInputs) || ListChanged(FOutputs);
    if (ModifyList().HasKind(mkAltered) || FParametersChanged) {
        // While this scope lives, GetCreateSQL sees odoProcAlter and picks the altering statement
        // kinds, 60 for a procedure or 106 for a function.
        TDefinitionOptionScope alter(db, odoProcAlter, true);
        if (GetItemController())
            GetDefinitionText(text);
        else
            GetCreateSQL(text);
        // Altering a procedure drops its parameter descriptions: they are written again.
        for (TIFParameters* list : {FInputs, FOutputs})
            for (int32_t i = 0; i < list->Count(); ++i) {
                TIFParameter* p = list->GetItem(i);
                if (p->GetCommentText().isEmpty())
                    continue;
                // The record is reduced to a single comment change, which makes the pass below
                // write this description again even though the user did not touch it.
                p->ClearModifications(false);
                p->AddModification(mkComment);
            }
    }
    // The comparer gets the description written out in the queued statement; otherwise the
    // statement takes the comment as a parameter, and its text travels beside it in AddStatement.
    const bool asParameter = !(db && db->ForDBComparer);
    for (TIFParameters* list : {FInputs, FOutputs})
        for (int32_t i = 0; i < list->Count(); ++i) {
            TIFParameter* p = list->GetItem(i);
            if (!p->HasPendingComment())
                continue;
            // The script text has to stand alone, so here the comment is written into the
            // statement whatever asParameter says.
            const QString statement = p->GetDescriptionSQL(false);
            if (statement.isEmpty())
                continue;
            if (!text.isEmpty())
                text += QStringLiteral("\r\n");
            text += statement;
            if (TEntityController* c = GetItemController())
                c->AddStatement(this, sSetDescription, p->GetCommentText(),
                                QString::fromUtf8(GetName()), p->GetDescriptionSQL(asParameter));
        }
}

TMetaItemsCollection* TIFProcedure::GetSubCollection(const QMetaObject* itemClass) const
{
    // QMetaObject::inherits is also true for the class itself, so both the parameter classes and
    // their descendants find their list. Other classes get null.
    if (itemClass && itemClass->inherits(&TIFInputParameter::staticMetaObject))
        return FInputs;
    if (itemClass && itemClass->inherits(&TIFOutputParameter::staticMetaObject))
        return FOutputs;
    return nullptr;
}

// Returns the definition without terminator or framing. Normally it is assembled from header,
// declarations and body, but a body that is itself a complete statement is returned nearly as it
// stands.
QString TIFProcedure::DefinitionStatement()
{
    TIFDatabase* db = GetIFDatabase();
    const QStringList body = GetBody();
    // The body is taken for a whole statement when there are no parameters or variables and its
    // first line is neither blank nor starts with BEGIN. A first line "CREATE PROCEDURE P"
    // qualifies; "begin" or an empty line goes to the builder.
    const bool noItems =
        FInputs->Count() == 0 && FOutputs->Count() == 0 && GetVariables()->Count() == 0;
    const QString first = body.isEmpty() ? QString() : body.first().trimmed();
    if (noItems && !first.isEmpty() && !StartsWithWord(first, QStringLiteral("BEGIN"))) {
        // The body holds a whole statement of its own.
        QString text = body.join(QStringLiteral("\r\n"));
        if (db && db->HasDefinitionOption(odoProcAlter)) {
            // Just the first match is rewritten, whatever its case or spacing: "create  procedure
            // P" becomes "ALTER PROCEDURE P". "CREATE OR ALTER PROCEDURE" does not match and stays
            // as it is.
            static const QRegularExpression create(QStringLiteral("(?i)CREATE\\s+PROCEDURE"));
            const QRegularExpressionMatch m = create.match(text);
            if (m.hasMatch())
                text.replace(m.capturedStart(), m.capturedLength(),
                             QStringLiteral("ALTER PROCEDURE"));
        }
        return text;
    }
    QStringList declarations = GetDeclare();
    QStringList header = GetHeader();
    return BuildProcedureDDL(db, FIsFunction, QString::fromUtf8(GetName()), &declarations, &header,
                             false, GetCommentText(), body.join(QStringLiteral("\r\n")),
                             GetVariables(), FOutputs, FInputs);
}

QString TIFProcedure::PlainDefinitionText()
{
    // The plain options hold for the lifetime of this object, so it must be declared before the
    // text is built.
    TPlainDefinitionOptions plain(GetIFDatabase());
    return DefinitionStatement();
}

// Produces two versions of one definition: the framed text for a script goes to the caller, and
// the bare statement with a closing semicolon goes to the controller's queue. Without a controller
// nothing is queued.
void TIFProcedure::GetCreateSQL(QString& text)
{
    TIFDatabase* db = GetIFDatabase();
    const QString bare = DefinitionStatement();
    text = FramePsqlStatement(db, bare, true);
    const bool alter = db && db->HasDefinitionOption(odoProcAlter);
    // The kind follows both the object and the altering option: a new function gives 104, an
    // altered one 106, a new procedure 58, an altered one 60.
    const int kind = FIsFunction ? (alter ? sAlteringFunc : sCreatingFunc)
                                 : (alter ? sAlteringProc : sCreatingProc);
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, kind, {}, QString::fromUtf8(GetName()), bare + QLatin1Char(';'));
}

// Appends the descriptions of the commented parameters, whether or not they are pending, and
// queues each one. This differs from GetAlterSQL, which goes by the pending flag.
void TIFProcedure::GetSubCommentsSQL(QString& text)
{
    TIFDatabase* db = GetIFDatabase();
    const bool asParameter = !(db && db->ForDBComparer);
    for (TIFParameters* list : {FInputs, FOutputs}) {
        // Set again for the outputs, so a blank line precedes the first description of each list
        // and a plain line break the later ones.
        bool first = true;
        for (int32_t i = 0; i < list->Count(); ++i) {
            TIFParameter* p = list->GetItem(i);
            const QString comment = p->GetCommentText();
            if (comment.isEmpty())
                continue;
            text += (first ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n")) +
                    p->GetDescriptionSQL(false);
            first = false;
            QueueDescription(GetDescriptionSequence(), p->GetDescriptionSQL(asParameter),
                             QString::fromUtf8(GetName()), comment);
        }
    }
}

// Reads the columns by position: 1 description, 2 source, 3 system flag, 4 output count. Both
// GetRefreshQuery methods must keep that order; the functions' query supplies a constant 1 in the
// last place.
TIFMetaItem* TIFProcedure::LoadFromQuery(TFIBQuery& query, int mode)
{
    TIFDatabase* db = GetIFDatabase();
    const TpFIBDatabase* connection = db ? db->GetFIBDatabase() : nullptr;
    SetSystemDirect(!query.Fields(3).IsNull() && query.Fields(3).AsInteger() > 0);
    FHasResultset = !query.Fields(4).IsNull() && query.Fields(4).AsInteger() > 0;
    QString source = ReadBlobWideText(query.Fields(2), connection);
    RemoveDbKeyColumn(source, true);
    // The split returns the declarations and leaves the body in source, which is why source is
    // used as the body further down. Empty declarations become "AS", and "DECLARE X INTEGER;"
    // becomes "AS" on a line of its own followed by that text.
    QString declarations = SplitSourceAtAs(source, db).trimmed();
    // The declarations part always starts with its own line "AS".
    if (!StartsWithWord(declarations, QStringLiteral("AS")))
        declarations = declarations.isEmpty() ? QStringLiteral("AS")
                                              : QStringLiteral("AS\r\n") + declarations;
    // The refreshing state marks the texts set below as loaded rather than edited. The former
    // value is put back instead of false, so that a refresh already running around this call is
    // not ended early.
    const bool wasRefreshing = State() & mstRefreshing;
    SetStateFlag(mstRefreshing, true);
    SetText(tiDeclare, Lines(declarations));
    SetText(tiBody, Lines(source.trimmed()));
    SetCommentDirect(UnescapeScriptString(ReadBlobWideText(query.Fields(1), connection)));
    SetStateFlag(mstRefreshing, wasRefreshing);
    // The source is analysed after the parameters are read (AfterLoad, or the
    // collection's refresh).
    return TIFContextMetaItem::LoadFromQuery(query, mode);
}

// Under odoProcEmptyBody comments are refused here, and grants in SupportsGrants, so a stub
// definition goes out without either.
bool TIFProcedure::CanComment()
{
    TIFDatabase* db = GetIFDatabase();
    return TIFContextMetaItem::CanComment() && !(db && db->HasDefinitionOption(odoProcEmptyBody));
}

bool TIFProcedure::SupportsGrants()
{
    TIFDatabase* db = GetIFDatabase();
    return TIFContextMetaItem::SupportsGrants() &&
           !(db && db->HasDefinitionOption(odoProcEmptyBody));
}

void TIFProcedure::BuildHeader(QStringList& lines)
{
    BuildParameterClauses(FInputs, FOutputs, lines, FIsFunction);
}

void TIFProcedure::AssignTexts(TIFExecutiveMetaItem* source)
{
    // The source's computed answer is taken, so a source with output parameters passes on true
    // even if its stored flag is false. When assigning as a change, the flag of this object is
    // kept.
    if (auto* procedure = qobject_cast<TIFProcedure*>(source))
        if (!AssigningAsChange())
            FHasResultset = procedure->GetHasResultset();
    TIFContextMetaItem::AssignTexts(source);
}

// A SUSPEND in the body counts only if there is also a result set to return rows through;
// TIFFunction overrides this rule.
bool TIFProcedure::GetHasSuspending() const
{
    return TIFContextMetaItem::GetHasSuspending() && GetHasResultset();
}

// Index 1 means inputs, 2 outputs, and other values the variables. SetParameters uses the same
// numbering.
TIFParameters* TIFProcedure::GetParameters(int index) const
{
    return index == 1 ? FInputs : index == 2 ? FOutputs : GetVariables();
}

// Switches between the real body and a stub, with the description as the store for the real one.
// Both directions must agree on the markers: the text written on deactivation is what the pattern
// on activation looks for.
void TIFProcedure::SetInactive(bool value)
{
    if (value == GetInactive())
        return;
    // Reloading would discard pending edits: only an unchanged object reloads.
    if (!IsModified())
        RefreshIfOutdated();
    // Read after the possible reload above, since that can bring in a newer description.
    QString comment = GetCommentText();
    if (value) {
        const QString warning =
            CommonLocalizeMessage(QStringLiteral("idsInactiveWarning"), QLatin1String(InactiveWarning));
        // The description gains "WYB>>>", the warning, then ">>>", the body and "<<<WYB". The
        // placeholder is filled before the body is appended, so a "%1" inside the body is left
        // alone.
        comment += QStringLiteral("\r\nWYB>>>\r\n%1\r\n>>>").arg(warning) +
                   GetBody().join(QStringLiteral("\r\n")) + QStringLiteral("<<<WYB");
        SetComment(comment);
        const QString note =
            CommonLocalizeMessage(QStringLiteral("idsDeactivated"), QLatin1String(DeactivatedText));
        // The stub must compile on the server, so the note is wrapped in a comment and EXIT is the
        // one statement.
        SetText(tiBody, Lines(QStringLiteral("BEGIN\r\n  ") + BlockComment(note) +
                              QStringLiteral("\r\n  EXIT;\r\nEND")));
        SetInactiveDirect(true);
        return;
    }
    // The s option lets the dot cross line breaks, which a body of several lines needs. Group 1 is
    // the text between the inner ">>>" and "<<<WYB".
    static const QRegularExpression block(QStringLiteral("(?is)WYB>{3}.*>{3}(.*)?<{3}WYB"));
    const QRegularExpressionMatch m = block.match(comment);
    if (!m.hasMatch())
        // The procedure keeps its stub body and stays inactive.
        throw EProcedureActivation(CommonLocalizeFormat(
            QStringLiteral("idsCantActivate"),
            QStringLiteral("Procedure %s cannot be activated: its description no longer holds "
                           "the block with the deactivated body."),
            {QString::fromUtf8(GetName())}));
    // An empty saved body is replaced by a minimal one with SUSPEND. Nothing has been changed
    // before this point, so the exception above leaves body and description as they were.
    const QString body = m.captured(1);
    SetText(tiBody, Lines(body.isEmpty() ? QStringLiteral("\r\nBEGIN\r\n  SUSPEND;\r\nEND") : body));
    comment.remove(m.capturedStart(), m.capturedLength());
    SetComment(comment);
    SetInactiveDirect(false);
}

// Copies the items of the given list and never takes over the list itself. The header is rebuilt
// afterwards because its text is made from these parameters.
void TIFProcedure::SetParameters(int index, TIFParameters* list)
{
    if (index != 1 && index != 2) {
        TIFContextMetaItem::SetParameters(index, list);
        return;
    }
    TIFParameters* target = index == 1 ? FInputs : FOutputs;
    // A null list, the list itself or equal items change nothing, so they must not mark the
    // procedure as altered.
    if (!list || list == target || target->HasSameItems(list))
        return;
    target->AssignItems(list);
    RebuildHeader();
    // Inside an update bracket the change is left unrecorded here.
    if (!IsUpdating())
        AddModification(mkAltered);
}

// True while the owning collection runs DoRefresh. An item outside such a collection is never
// deferred.
bool TIFProcedure::AnalysisDeferred() const
{
    auto* collection = qobject_cast<TIFProceduresBase*>(GetCollection());
    return collection && collection->PendingAnalysis();
}

// ---- TIFFunction

TIFFunction::TIFFunction(TCollection* collection) : TIFProcedure(collection)
{
    // This flag makes the inherited methods write FUNCTION statements and use the function kind
    // codes.
    SetIsFunction(true);
}

void TIFFunction::GetDropSQLFor(const QByteArray& name, QString& text)
{
    TIFDatabase* db = GetIFDatabase();
    // The inherited version handles this case, and through FIsFunction its stub body returns NULL.
    if (db && db->HasDefinitionOption(odoProcAlter)) {
        TIFProcedure::GetDropSQLFor(name, text);
        return;
    }
    text = QStringLiteral("DROP FUNCTION %1;")
               .arg(QuoteName(db, QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

TIFMetaItem* TIFFunction::LoadFromQuery(TFIBQuery& query, int mode)
{
    TIFMetaItem* item = TIFProcedure::LoadFromQuery(query, mode);
    SetIsFunction(true);
    return item;
}

// ---- collections

TIFProceduresBase::TIFProceduresBase(QObject* owner, TMetaNamedItemClass itemClass)
    : TIFMetaItemsCollection(owner, std::move(itemClass))
{
    RegisterObjectClass(&TIFInputParameter::staticMetaObject);
    RegisterObjectClass(&TIFOutputParameter::staticMetaObject);
    RegisterObjectClass(&TIFContextVariable::staticMetaObject);
}

void TIFProceduresBase::DoRefresh()
{
    // Items ask for this flag through AnalysisDeferred. It must be reset on failure as well, or
    // later single loads would go on waiting for an analysis that nobody starts.
    FPendingAnalysis = true;
    try {
        TIFMetaItemsCollection::DoRefresh();
        AnalyzePending();
    } catch (...) {
        FPendingAnalysis = false;
        throw;
    }
    FPendingAnalysis = false;
}

// Analyses the items whose state is still ekUnknown, so a second call does not repeat finished
// work. Items without a body are passed over.
void TIFProceduresBase::AnalyzePending()
{
    for (int32_t i = 0; i < Count(); ++i) {
        auto* item = qobject_cast<TIFProcedure*>(GetItem(i));
        if (!item || item->GetErroneous() != ekUnknown || item->GetBody().isEmpty())
            continue;
        item->Analyze();
        // Analysis fills the variables from the source; resetting the flag keeps that from looking
        // like an edit by the user.
        item->GetVariables()->ResetDirty();
    }
}

TIFMetaItem* TIFProceduresBase::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    TIFMetaItem* item = TIFMetaItemsCollection::CreateItemFromQuery(query, mode);
    // For mode 1 the system and result set flags are set here, from the same columns 3 and 4 that
    // LoadFromQuery reads.
    if (item && mode == 1) {
        item->SetSystem(!query.Fields(3).IsNull() && query.Fields(3).AsInteger() > 0);
        if (auto* procedure = qobject_cast<TIFProcedure*>(item))
            procedure->SetHasResultset(!query.Fields(4).IsNull() && query.Fields(4).AsInteger() > 0);
    }
    return item;
}

TIFProcedures::TIFProcedures(QObject* owner)
    : TIFProceduresBase(owner, MetaItemClassOf<TIFProcedure>())
{
    RegisterObjectClass(&TIFProcedure::staticMetaObject);
}

void TIFProcedures::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                    TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    TIFDatabase* db = GetIFDatabase();
    // Packages, and with them the RDB$PACKAGE_NAME column, exist from Firebird 3 on. Naming the
    // column on an older server would make the query fail, and leaving out the filter on a newer
    // one would list packaged procedures as standalone.
    const bool fb3 = db && db->IsFirebird3Capable();
    request.SQL = QStringLiteral("select pr.rdb$procedure_name, pr.rdb$description, "
                                 "pr.rdb$procedure_source, pr.rdb$system_flag, "
                                 "pr.rdb$procedure_outputs from rdb$procedures pr");
    request.Params.clear();
    // An empty name asks for the whole list, which needs no parameter; otherwise one row is
    // selected through P0.
    if (name.isEmpty()) {
        if (fb3)
            request.SQL += QStringLiteral(" where pr.RDB$PACKAGE_NAME is null");
        request.SQL += QStringLiteral(" order by pr.rdb$procedure_name");
        return;
    }
    request.SQL += fb3 ? QStringLiteral(" where pr.RDB$PACKAGE_NAME is null and "
                                        "pr.rdb$procedure_name = :P0 ")
                       : QStringLiteral(" where pr.rdb$procedure_name = :P0 ");
    request.Params = {QString::fromUtf8(name)};
}

TIFFunctions::TIFFunctions(QObject* owner)
    : TIFProceduresBase(owner, MetaItemClassOf<TIFFunction>())
{
    RegisterObjectClass(&TIFFunction::staticMetaObject);
}

void TIFFunctions::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                   TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    // The package filter needs no version test here, as PSQL functions and packages both arrived
    // with Firebird 3. The constant fifth column makes LoadFromQuery set the result set flag for
    // every function.
    request.SQL = QStringLiteral("select f.rdb$function_name, f.rdb$description, "
                                 "f.rdb$function_source, f.rdb$system_flag, 1 as function_outputs "
                                 "from rdb$functions f where f.RDB$PACKAGE_NAME is null");
    request.Params.clear();
    if (name.isEmpty()) {
        // The list leaves out functions with an entry point, which are external ones without PSQL
        // source.
        request.SQL += QStringLiteral(" and (f.rdb$entrypoint = '' or f.rdb$entrypoint is null) "
                                      "order by f.rdb$function_name");
        return;
    }
    request.SQL += QStringLiteral(" and f.rdb$function_name = :P0 ");
    request.Params = {QString::fromUtf8(name)};
}

} // namespace harlock
