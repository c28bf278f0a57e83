/*
 * Holds a database view in memory, checks its select against the server and turns edits into DDL.
 * A view is loaded from its RDB$RELATIONS row; its columns and triggers sit in attached
 * collections, and AfterLoad waits for the columns before it validates. GetAlterSQL alters the
 * view or drops and recreates it, and queues the statements beside the script text. The free
 * functions at the end parse edited source and bring columns, header and body back in line. Both
 * parts rely on PrepareSelect and on a column's origin, the relation and field it shows, by which
 * columns are recognised after an edit.
 */
#include "ibmodel/IBViews.h"

#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "sqlparse/grammar/SqlGrammar.h"

#include <QRegularExpression>

namespace harlock {

namespace {

// Field positions in the select list built by TIFViews::GetRefreshQuery, where position 0 is the
// relation name. LoadFromQuery reads by these numbers, so a change to that list has to be matched
// here.
enum : int { colSystem = 1, colDescription = 2, colSource = 3 };

// Statement kind under which GetAlterSQL and GetSubCommentsSQL both queue the comments of columns.
const int sDescribing = 149;

bool Has(TIFDatabase* db, TObjectDefinitionOption option)
{
    // Without a database an option counts as switched off.
    return db && db->HasDefinitionOption(option);
}

} // namespace

namespace {

// One result column of a prepared select.
struct TSelectColumn {
    QString Origin, Name, Relation, Field;
    // These stay as the server reports them: Scale is negative for decimals and Length is in
    // bytes. DescribeColumns converts both when it fills a field type.
    int Type = 0, Scale = 0, SubType = 0, Length = 0, Charset = 0;
    bool Nullable = true;
};

// Prepares the select (a trailing WITH CHECK OPTION cut off) on the database's
// internal transaction and describes its result. A server error fills the error with
// its message and, when found, its line and column.
bool PrepareSelect(TIFDatabase* database, const QString& select, TPrecompilerError& error,
                   QList<TSelectColumn>* columns)
{
    // The error is reset first, so a false result with an empty error means there was no
    // connection, not that the server refused the select.
    error = NoPrecompilerError();
    if (!database || !database->GetConnected())
        return false;
    // The shorter alternative also catches a clause that is not fully typed yet. Everything from
    // the first match onwards is cut.
    static const QRegularExpression checkOption(
        QStringLiteral("(?i)(WITH\\s+CHECK\\s+OPTION|WITH\\s+CHECK)"));
    QString text = select;
    const QRegularExpressionMatch match = checkOption.match(text);
    if (match.hasMatch())
        text.truncate(match.capturedStart());
    bool ok = true;
    WithInternalQuery(database, [&](TFIBQuery& query) {
        try {
            // With rewriting and parameter checking off, the statement goes out as written, so the
            // position in a server error fits the lines of text that are split below.
            query.SetRewriteSQL(false);
            query.SetParamCheck(false);
            query.SetSQLText(text);
            // The statement is only prepared, never executed: this is enough for the server to
            // check it and describe its columns, and no rows are read.
            query.Prepare();
            // A null column list turns the call into a plain check, since the loop then ends at
            // once.
            for (int i = 0; columns && i < query.FieldCount(); ++i) {
                const TFIBXSQLVAR& f = query.Fields(i);
                TSelectColumn r;
                r.Relation = f.RelationName().trimmed();
                r.Field = f.SQLName().trimmed();
                r.Name = f.Alias().trimmed();
                if (r.Name.isEmpty())
                    r.Name = r.Field;
                // A plain column gets an origin such as EMPLOYEE.NAME. An expression has no
                // relation, so its alias stands in, and two results with the same alias then share
                // one origin.
                r.Origin = r.Relation.isEmpty() ? r.Name
                                                : r.Relation + QLatin1Char('.') +
                                                      (r.Field.isEmpty() ? r.Name : r.Field);
                r.Type = f.SQLType();
                r.Scale = f.SQLScale();
                r.SubType = f.SQLSubType();
                r.Length = f.SQLLen();
                r.Charset = f.CharsetID();
                r.Nullable = f.Nullable();
                columns->append(r);
            }
            query.FreeHandle();
        } catch (const EFIBError& e) {
            ok = false;
            error.ErrorText = e.Message();
            int column = -1, line = -1;
            // The full server text carries the position; the SQL message alone does not.
            if (LocateErrorPosition(nullptr, e.Message(), text.split(QLatin1Char('\n')), column,
                                    line, 1)) {
                // The server counts columns from 1, the precompiler's place from 0.
                int serverLine = 0, serverColumn = 0;
                // The call gets its own copy of the message, so ErrorText keeps the server's
                // wording. UpdateViewFromSource later moves the place inside ErrorText itself.
                QString message = e.Message();
                if (MoveServerErrorPlace(message, {}, {}, serverLine, serverColumn))
                    column = serverColumn - 1;
                // Set only when a position was found; otherwise the error keeps the place that
                // NoPrecompilerError gave it.
                error.Line = line;
                error.Column = column;
            }
        }
    });
    return ok;
}

} // namespace

// The database a select is described on: a project's connected source, else the database.
TIFDatabase* DescribingDatabase(TIFDatabase* database)
{
    // A project has no server of its own. Null tells callers that nothing can be described, and
    // they must allow for it.
    if (auto* project = qobject_cast<TIFProject*>(database))
        return project->SourceConnected() ? project->Source() : nullptr;
    return database;
}

bool DescribeViewColumns(TIFDatabase* database, const QString& select, TPrecompilerError& error)
{
    // Only the verdict and the error matter here, so no column list is passed.
    return PrepareSelect(DescribingDatabase(database), select, error, nullptr);
}

// ---- TIFView

TIFView::TIFView(TCollection* collection)
    : TIFExecutiveMetaItem(collection), FFields(std::make_unique<TIFFields>(this)),
      FTriggers(new TIFTriggers(this))
{
    // Owned and attached, so that the columns follow the view's database and load
    // with all views' columns in one query.
    AddAttached(FFields.get());
    AddAttached(FTriggers);
}

TIFView::~TIFView() = default;

QStringList TIFView::ColumnNames() const
{
    QStringList names;
    for (int32_t i = 0; i < FFields->Count(); ++i)
        names.append(QString::fromUtf8(FFields->GetItem(i)->GetName()));
    return names;
}

QString TIFView::GetFieldCommaList() const
{
    return ColumnNames().join(QLatin1Char(','));
}

void TIFView::SetFieldCommaList(const QString& list)
{
    // The comparison is exact text, and GetFieldCommaList joins without blanks: for columns A and
    // B, "A,B" is no change while "A, B" is one. Lists that arrive during an update or an
    // assignment are not edits and are dropped.
    if (list == GetFieldCommaList() || IsUpdating() || AssignMode() != amNone)
        return;
    // The columns themselves stay as they are. The recorded mkFieldList makes GetAlterSQL redefine
    // the view.
    ModifyList().AddModification(mkFieldList, list);
}

void TIFView::SetFields(TIFFields* fields)
{
    if (!fields || fields == FFields.get())
        return;
    // Lists are compared by position on name, type text and comment. An equal list leaves the
    // present column objects and their modification state untouched.
    bool same = fields->Count() == FFields->Count();
    for (int32_t i = 0; same && i < fields->Count(); ++i) {
        TIFField* a = fields->GetItem(i);
        TIFField* b = FFields->GetItem(i);
        same = a->GetName() == b->GetName() && a->GetTypeText() == b->GetTypeText() &&
               a->GetCommentText() == b->GetCommentText();
    }
    if (same)
        return;
    FFields->Assign(fields);
    // The header spells out the column names, so it has to be rebuilt once they are replaced.
    RebuildHeader();
}

void TIFView::SetTriggers(TIFTriggers* triggers)
{
    // The items are copied into the view's own collection, and the caller's collection is not
    // kept. Assigning the collection to itself is skipped.
    if (triggers && triggers != FTriggers)
        FTriggers->AssignItems(triggers);
}

bool TIFView::IsModified() const
{
    // An edit to a column or a trigger counts as an edit of the view, even when the view's own
    // list is empty.
    return TIFExecutiveMetaItem::IsModified() || FFields->IsModified() || FTriggers->IsModified();
}

void TIFView::ClearModifications(bool keep)
{
    TIFExecutiveMetaItem::ClearModifications(keep);
    // With keep set, the columns and triggers hold on to their modifications too.
    if (!keep) {
        FTriggers->ClearModifications(false);
        FFields->ClearModifications(false);
    }
}

void TIFView::LoadFrom(TMetaObject* source)
{
    if (auto* view = qobject_cast<TIFView*>(source)) {
        const uint8_t mode = AssignMode();
        // The triggers take part in the view's assign mode while they are copied, except for a
        // reload, which is not passed on to them.
        if (mode != amReloaded)
            FTriggers->SetAssignMode(mode);
        // The destructor puts the triggers back to amNone at the end of this block, also when the
        // copying throws. Without it they would stay in assign mode.
        struct TReset {
            TIFTriggers* T;
            ~TReset() { T->SetAssignMode(amNone); }
        } reset{FTriggers};
        FTriggers->AssignItems(view->FTriggers);
        FFields->Assign(view->FFields.get());
    }
    TIFExecutiveMetaItem::LoadFrom(source);
}

void TIFView::Invalidate()
{
    // FColumnsPending is not touched here; only LoadFromQuery sets it.
    TIFExecutiveMetaItem::Invalidate();
    FFields->Clear();
    FTriggers->Clear();
}

QString TIFView::GetDescriptionSQL(bool asParameter)
{
    TIFDatabase* db = GetIFDatabase();
    const QString name = QString::fromUtf8(GetName());
    // The name goes in twice in different forms: quoted as an identifier in the first statement,
    // escaped as a string literal in the UPDATE. Tables share RDB$RELATIONS, so the condition on
    // RDB$VIEW_SOURCE restricts the update to views.
    return CommentStatement(
        db, QStringLiteral("VIEW ") + QuoteName(db, name), GetCommentText(), asParameter,
        QStringLiteral("UPDATE RDB$RELATIONS SET\r\nRDB$DESCRIPTION = %1\r\nWHERE "
                       "(RDB$RELATION_NAME = '%2') AND NOT (RDB$VIEW_SOURCE IS NULL);"),
        EscapeSqlString(name));
}

bool TIFView::HasPendingComment() const
{
    // A redefinition carries the comment in its own text, so the comment is pending by itself only
    // when none is due. FColumnsChanged is set by GetAlterSQL, so the answer reflects the last run
    // of that method.
    return ModifyList().HasKind(mkComment) && !ModifyList().HasKind(mkAltered) &&
           !ModifyList().HasKind(mkFieldList) && !FColumnsChanged;
}

void TIFView::GetDropSQLFor(const QByteArray& name, QString& text)
{
    // An empty name means the view's present name.
    text =
        QStringLiteral("DROP VIEW %1;")
            .arg(QuoteName(GetIFDatabase(), QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

void TIFView::Emit(QString& script, int kind, const QString& sql, const QString& objectName)
{
    // The same statement goes two ways: into the script for display, with a line break before it
    // unless it is the first, and to the entity controller, if there is one, for execution.
    if (!script.isEmpty())
        script += QStringLiteral("\r\n");
    script += sql;
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, kind, {}, objectName, sql);
}

void TIFView::MoveStatements(TIFCompileSequence* from)
{
    // The test against the view's own sequence matters: adding a sequence to itself and then
    // clearing it would lose its statements.
    if (from && from != GetCompileSequence() && from->Count() > 0) {
        GetCompileSequence()->AddStatements(*from);
        from->Clear();
    }
}

bool TIFView::ColumnsChangedScan()
{
    for (int32_t i = 0; i < FFields->Count(); ++i) {
        TIFField* field = FFields->GetItem(i);
        // A changed column comment is left out on purpose, because it does not need a new view
        // definition. The last loop of GetAlterSQL deals with it.
        if (field->IsNew() || field->ModifyList().HasKind(mkAltered) ||
            field->ModifyList().HasKind(mkRenamed))
            return true;
    }
    return false;
}

void TIFView::GetAlterSQL(QString& text)
{
    text.clear();
    // Reset on each run, and scanned below only when the view's own edits do not already force a
    // redefinition. It therefore stays false when both the view and its columns changed.
    FColumnsChanged = false;
    TIFDatabase* db = GetIFDatabase();
    const bool redefine = ModifyList().HasKind(mkAltered) || ModifyList().HasKind(mkFieldList) ||
                          TIFExecutiveMetaItem::IsRenamed();
    if (!redefine)
        FColumnsChanged = ColumnsChangedScan();
    if (redefine || FColumnsChanged) {
        // The full definition written below contains the columns, so their separate edits are done
        // with and must not be emitted a second time.
        for (int32_t i = 0; i < FFields->Count(); ++i)
            FFields->GetItem(i)->ClearModifications(false);
        // Firebird 2.5 and later can alter a view in place. Older servers need DROP VIEW followed
        // by a new CREATE, which is also why the grants are restored further down.
        const bool alterView = db && db->IsFirebird25Capable();
        if (!alterView) {
            QString drop;
            GetDropSQLFor({}, drop);
            Emit(text, sDroppingView, drop);
        }
        QString definition;
        {
            // The option holds only while the definition is built. GetCreateSQL reads it to queue
            // the statement as altering or creating.
            TDefinitionOptionScope alter(db, odoProcAlter, alterView);
            GetDefinitionText(definition);
        }
        // The definition's description statements run with it.
        MoveStatements(GetDescriptionSequence());
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += definition;
        if (!alterView && db) {
            // The privileges others held on the view are granted again.
            TIBGrants grants(db);
            // The script has not run yet, so the privileges are still on the server to be read.
            // Dropping the view would take them away.
            grants.Refresh();
            const int kind = ObjectTypeToGrantObjectKind(ifobView);
            QList<QPair<QString, int>> grantees;
            const QString name = QString::fromUtf8(GetName());
            grants.GetObjectGrantees(name, kind, grantees);
            for (const auto& grantee : grantees) {
                // SYSDBA has full access without any grant, so nothing is written for it.
                if (grantee.second == 1 &&
                    grantee.first.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
                    continue;
                TIBGrant* grant = grants.FindGrant(grantee.first.toUtf8(), grantee.second);
                if (!grant)
                    continue;
                // GetPermissionsSQL also receives the compile sequence, while its returned text is
                // added to the script here. An empty result adds no blank line.
                const QString sql = grant->GetPermissionsSQL(GetCompileSequence(), name, kind);
                if (!sql.isEmpty())
                    text += QStringLiteral("\r\n") + sql;
            }
        }
        return;
    }
    // Only comments of columns changed.
    for (int32_t i = 0; i < FFields->Count(); ++i) {
        TIFField* field = FFields->GetItem(i);
        if (!field->ModifyList().HasKind(TIFField::mkFieldComment))
            continue;
        // Two forms of one statement: this one is queued with the comment text handed over beside
        // it, the other is shown in the script. With ForDBComparer set, both are the same.
        const QString sql = field->GetCommentStatement(!(db && db->ForDBComparer));
        const QString shown = field->GetCommentStatement(false);
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += shown;
        if (TEntityController* c = GetItemController())
            c->AddStatement(this, sDescribing, field->GetCommentText(),
                            QString::fromUtf8(field->GetName()), sql);
    }
}

TMetaItemsCollection* TIFView::GetSubCollection(const QMetaObject* itemClass) const
{
    if (!itemClass)
        return nullptr;
    // The test uses inherits, so classes derived from the trigger or field class reach the same
    // collections.
    if (itemClass->inherits(&TIFTrigger::staticMetaObject))
        return FTriggers;
    if (itemClass->inherits(&TIFField::staticMetaObject))
        return FFields.get();
    return TIFExecutiveMetaItem::GetSubCollection(itemClass);
}

void TIFView::AfterLoad(TIFMetaItem* source)
{
    // A view filled from another object skips the steps below: no header rebuild and no check on
    // the server.
    if (source) {
        TIFExecutiveMetaItem::AfterLoad(source);
        return;
    }
    RebuildHeader();
    // Loaded from its row: the columns follow, and the check waits for them.
    if (FColumnsPending) {
        // The first call after a row load ends here, because the columns are not there yet and the
        // origins would have nowhere to go. The call that finds them refreshed clears the flag and
        // goes on to the check.
        if (!FFields->IsRefreshed())
            return;
        FColumnsPending = false;
    }
    // Checked when loaded on its own, or in a full refresh when the database asks for it.
    auto* views = qobject_cast<TMetaCollection*>(GetCollection());
    TIFDatabase* db = GetIFDatabase();
    const bool detect = db && db->property("DetectErroneousObjects").toBool();
    // Each check is a round trip to the server. In a bulk refresh it is made only when
    // DetectErroneousObjects asks for it, and never while just names are being read.
    if (views && (!views->IsRefreshing() || (detect && !views->IsRefreshingNames())))
        Validate();
}

bool TIFView::Validate()
{
    TPrecompilerError error = NoPrecompilerError();
    TIFDatabase* db = DescribingDatabase(GetIFDatabase());
    // Without a connection the last known state is returned, so a view that was never checked
    // counts as good.
    if (!db || !db->GetConnected())
        return GetErroneous() != ekBad;
    QList<TSelectColumn> result;
    const bool ok = PrepareSelect(db, LinesText(GetBody()), error, &result);
    SetErroneous(ok ? ekGood : ekBad);
    SetPrecompilerError(error);
    // Each column's origin: the relation and field it shows, by position.
    for (int i = 0; i < result.size() && i < FFields->Count(); ++i)
        FFields->GetItem(i)->SetOrigin(result[i].Origin);
    return ok;
}

QStringList TIFView::ColumnOrigins() const
{
    QStringList origins;
    for (int32_t i = 0; i < FFields->Count(); ++i)
        origins.append(FFields->GetItem(i)->Origin());
    return origins;
}

void TIFView::BuildHeader(QStringList& lines)
{
    lines.clear();
    BuildViewHeader(QString::fromUtf8(GetName()), GetIFDatabase(), ColumnNames(), lines);
}

void TIFView::GetCreateSQL(QString& text)
{
    text.clear();
    TIFDatabase* db = GetIFDatabase();
    text = BuildViewDDL(db, QString::fromUtf8(GetName()), LinesText(GetBody()), ColumnNames(),
                        GetCommentText());
    // Queued before the triggers are appended to text, so this statement holds the view alone. The
    // triggers follow as statements of their own and come after the view they belong to.
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, Has(db, odoProcAlter) ? sAlteringView : sCreatingView, {}, {}, text);
    if (Has(db, odoSkipTriggers) || Has(db, odoViewWithoutSubobjs))
        return;
    // Under odoProcAlter (an ALTER VIEW) the triggers are altered as well.
    TDefinitionOptionScope noGrants(db, odoShowPrivileges, false);
    bool first = true;
    for (int32_t i = 0; i < FTriggers->Count(); ++i) {
        TIFTrigger* trigger = FTriggers->GetItem(i);
        if (trigger->GetSystem())
            continue;
        // Clearing first keeps statements left from an earlier run from being moved along and
        // executed twice.
        trigger->GetCompileSequence()->Clear();
        QString ddl;
        trigger->GetDefinitionText(ddl);
        if (ddl.isEmpty())
            continue;
        text += first ? QStringLiteral("\r\n") : QStringLiteral("\r\n\r\n");
        text += ddl;
        first = false;
        // The trigger's statements join the view's sequence, so that one run compiles both, in
        // order.
        MoveStatements(trigger->GetCompileSequence());
    }
}

void TIFView::GetSubCommentsSQL(QString& text)
{
    TIFDatabase* db = GetIFDatabase();
    bool first = true;
    for (int32_t i = 0; i < FFields->Count(); ++i) {
        TIFField* field = FFields->GetItem(i);
        if (field->GetCommentText().isEmpty())
            continue;
        const QString shown = field->GetCommentStatement(false);
        if (shown.isEmpty())
            continue;
        // One line break comes before the first statement and an empty line between later ones.
        // The text is appended to, not cleared.
        text += first ? QStringLiteral("\r\n") : QStringLiteral("\r\n\r\n");
        text += shown;
        first = false;
        // The statement waits in the description sequence, which takes ownership of it. During a
        // redefinition GetAlterSQL moves that sequence behind the view's own statements.
        auto statement = std::make_unique<TIFCompileBlobStatement>(GetDescriptionSequence());
        statement->Kind = uint8_t(sDescribing);
        statement->SetSQLText(field->GetCommentStatement(!(db && db->ForDBComparer)));
        statement->SetArgumentText(QString::fromUtf8(field->GetName()));
        statement->BlobTexts.append(field->GetCommentText());
        GetDescriptionSequence()->AddItem(std::move(statement));
    }
}

TIFMetaItem* TIFView::LoadFromQuery(TFIBQuery& query, int mode)
{
    TIFDatabase* db = GetIFDatabase();
    TpFIBDatabase* connection = db ? db->GetFIBDatabase() : nullptr;
    SetSystemDirect(query.Fields(colSystem).AsInteger() > 0);
    QStringList body;
    SetLinesText(body, ReadBlobWideText(query.Fields(colSource), connection));
    // The body is cleaned of the db key column here just as UpdateViewFromSource does after an
    // edit, so loaded and edited bodies have the same form.
    RemoveDbKeyColumnFromLines(body, true);
    *TextList(tiBody) = body;
    SetCommentDirect(
        UnescapeScriptString(ReadBlobWideText(query.Fields(colDescription), connection)));
    // The entity controller loads the columns and triggers after the rows.
    FColumnsPending = mode == 0 && GetIFCollection() != nullptr;
    return TIFExecutiveMetaItem::LoadFromQuery(query, mode);
}

QString TIFView::GetStubDDL(bool alter)
{
    // The stub keeps the view's name, column names and types but reads none of its relations.
    // Columns of type INTEGER and DATE give SELECT CAST(NULL AS INTEGER), CAST(NULL AS DATE) FROM
    // rdb$database.
    QStringList casts;
    for (int32_t i = 0; i < FFields->Count(); ++i)
        casts.append(QStringLiteral("CAST(%1 AS %2)")
                         .arg(QStringLiteral("NULL"),
                              FFields->GetItem(i)->FieldType()->GetTypeDefinition()));
    const QString select =
        QStringLiteral("SELECT %1 FROM %2")
            .arg(casts.join(QStringLiteral(", ")), QStringLiteral("rdb$database"));
    QString text = BuildViewDDL(GetIFDatabase(), QString::fromUtf8(GetName()), select,
                                ColumnNames(), GetCommentText());
    if (alter) {
        // Only the first CREATE, six characters long, is replaced.
        const qsizetype at = text.indexOf(QLatin1String("CREATE"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.replace(at, 6, QStringLiteral("ALTER"));
    }
    return text;
}

// ---- TIFViews

TIFViews::TIFViews(QObject* owner) : TIFTypedItemsCollection(owner)
{
    RegisterObjectClass(&TIFTrigger::staticMetaObject);
}

void TIFViews::GetNames(QStringList& list)
{
    list.clear();
    // Names are loaded on demand, so this has to come before the items are counted.
    CheckRefreshNames();
    for (int32_t i = 0; i < Count(); ++i)
        list.append(QString::fromUtf8(GetItem(i)->GetName()));
}

void TIFViews::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                               TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    // The inherited request is only a starting point: its parameters and SQL are both replaced.
    // Stale parameters would clash with :P0, which the name filter binds.
    request.Params.clear();
    // The order of the fields is fixed by the col constants at the top. Tables have a null
    // rdb$view_source and are left out.
    request.SQL = QStringLiteral("select r.rdb$relation_name, r.rdb$system_flag, "
                                 "r.rdb$description, r.rdb$view_source from rdb$relations r "
                                 "where not (r.rdb$view_source is null) ");
    request.SQL +=
        NameFilterOrOrder(request, name, QStringLiteral("and (r.rdb$relation_name = :P0)"),
                          QStringLiteral(" order by r.rdb$relation_name"));
}

TIFMetaItem* TIFViews::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    return CreateItemWithSystemFlag(query, mode, colSystem);
}

uint32_t TIFViews::GetSubObjectKinds() const
{
    // A bit mask with one bit per object kind, set at the kind's own number.
    return (1u << ifobField) | (1u << ifobTrigger);
}

} // namespace harlock

namespace harlock {

namespace {

// Bytes a character of a server character set may take (the common Firebird sets).
int BytesPerCharacter(int charsetId)
{
    switch (charsetId) {
    case 3: // UNICODE_FSS
        return 3;
    case 4: // UTF8
        return 4;
    case 5:  // SJIS_0208
    case 6:  // EUCJ_0208
    case 44: // KSC_5601
    case 56: // BIG_5
    case 57: // GB_2312
        return 2;
    default:
        return 1;
    }
}

void CopyColumn(TIFField* target, TIFField* source)
{
    // Name, comment, origin and position are not copied; each caller sets them as it needs.
    target->SetFieldType(source->FieldType());
    // A copied type is a starting state, not an edit by the user, so its change marks are removed.
    target->FieldType()->ClearChanges(false);
    target->SetDomain(source->Domain());
    target->SetCollateID(source->CollateID());
    target->SetCollate(source->Collate());
    target->SetDefaultSource(source->DefaultSource());
    target->SetNotNull(source->NotNull());
}

// The column a relation's field is, from the database's tables and views.
TIFField* SourceColumn(TIFDatabase* database, QHash<QString, std::shared_ptr<TIFFields>>& cache,
                       const QString& relation, const QString& field)
{
    // Each relation is read from the database once per cache, however many result columns come
    // from it. The returned column belongs to the cache, so its values must be copied before the
    // cache goes.
    std::shared_ptr<TIFFields>& columns = cache[relation];
    if (!columns) {
        columns = std::make_shared<TIFFields>(nullptr);
        columns->LoadFromDatabase(database, relation.toUtf8());
    }
    return columns->FindByName(field.toUtf8());
}

} // namespace

namespace {

// A column's place in a described select: no edit of its position.
void PlaceColumn(TIFField* column, int position)
{
    const bool refreshing = column->State() & mstRefreshing;
    column->SetStateFlag(mstRefreshing, true);
    column->SetPos(position);
    // The earlier state is put back instead of a plain false, so a column that was already
    // refreshing stays so.
    column->SetStateFlag(mstRefreshing, refreshing);
}

// Describes the select and brings the columns in line; resultCount receives the number
// of result columns (-1 on failure).
bool DescribeColumns(TIFDatabase* database, TIFFields& columns, const QString& select,
                     TPrecompilerError& error, bool refill, int& resultCount)
{
    resultCount = -1;
    TIFDatabase* target = DescribingDatabase(database);
    QList<TSelectColumn> results;
    if (!target) {
        error = NoPrecompilerError();
        return false;
    }
    // Up to here the columns are untouched, so a failed description leaves the list as it was.
    if (!PrepareSelect(target, select, error, &results))
        return false;
    resultCount = int(results.size());
    // Without refill only the origins are renewed, place by place. The list may then differ in
    // length from the select, which the caller sees from resultCount.
    if (!refill) {
        for (int i = 0; i < results.size() && i < columns.Count(); ++i)
            columns.GetItem(i)->SetOrigin(results[i].Origin);
        return true;
    }

    QHash<QString, std::shared_ptr<TIFFields>> cache;
    const TIFTypeServer server = TIFTypeServer::Of(target);
    for (int i = 0; i < results.size(); ++i) {
        const TSelectColumn& r = results[i];
        int found = -1;
        // The search starts at i because earlier places are already settled, so no column is used
        // twice. With columns A, B, C and results B, A: B is found at 1 and moved to 0, then A is
        // found at 1, and C is left over at the end.
        for (int k = i; k < columns.Count() && found < 0; ++k)
            if (columns.GetItem(k)->Origin() == r.Origin)
                found = k;
        // Columns without an origin, such as those just made from declared names, are recognised
        // by name instead.
        for (int k = i; k < columns.Count() && found < 0; ++k)
            if (columns.GetItem(k)->Origin().isEmpty() &&
                columns.GetItem(k)->GetName() == r.Name.toUtf8())
                found = k;
        TIFField* column = nullptr;
        if (found >= 0) {
            column = columns.GetItem(found);
            // A recognised column is only moved. Its name, type and comment survive the new
            // description.
            column->SetIndex(i);
        } else {
            column = static_cast<TIFField*>(columns.InsertAt(i));
            column->SetName(r.Name.toUtf8());
            column->SetStandaloneDatabase(database);
            TIFField* source = r.Relation.isEmpty() || r.Field.isEmpty()
                                   ? nullptr
                                   : SourceColumn(target, cache, r.Relation, r.Field);
            if (source) {
                // The relation's own column is preferred because it also gives domain, collation
                // and default, which a described select does not carry.
                CopyColumn(column, source);
            } else {
                TIFFieldData& type = *column->FieldType();
                int precision = 0;
                const TIFFieldType kind =
                    XSQLVarToDataType(r.Type, r.Scale, r.SubType, server.Dialect, server.ServerKind,
                                      precision, server.ServerVersion);
                type.SetDataType(kind);
                // The server gives the scale as a negative power of ten: NUMERIC(10,2) arrives as
                // -2 and is stored as 2.
                type.SetScale(-r.Scale);
                type.SetSubType(r.SubType);
                type.SetPrecision(precision);
                if (kind == ibftChar || kind == ibftVarchar) {
                    // The size sets the character length too; the length in characters
                    // comes after it.
                    type.SetCharacterSetID(r.Charset);
                    type.SetSize(r.Length);
                    // The server's length is in bytes: 80 in UTF8, at up to 4 bytes a character,
                    // gives 20 characters.
                    type.SetCharacterLen(r.Length / BytesPerCharacter(r.Charset));
                } else if (kind == ibftBlob) {
                    type.SetSegmentSize(uint(r.Length));
                } else {
                    type.SetSize(r.Length);
                }
                type.ClearChanges(false);
                column->SetNotNull(!r.Nullable);
            }
        }
        column->SetOrigin(r.Origin);
        PlaceColumn(column, i);
    }
    // Matched and new columns fill the first places in order, so whatever lies beyond them is no
    // longer in the select.
    while (columns.Count() > results.size())
        columns.DeleteItem(columns.Count() - 1, false);
    return true;
}

// A copy of a column list: names, types, comments and origins.
void CopyColumns(TIFFields& target, const TIFFields& source, TIFDatabase* database)
{
    // The target is emptied before the source is read, so the two must be different lists.
    target.Clear();
    for (int32_t i = 0; i < source.Count(); ++i) {
        TIFField* from = source.GetItem(i);
        TIFField* column = target.Add();
        column->SetName(from->GetName());
        column->SetStandaloneDatabase(database);
        CopyColumn(column, from);
        column->SetComment(from->GetCommentText());
        column->SetOrigin(from->Origin());
        PlaceColumn(column, i);
    }
}

// The columns become the declared names; a column of the same name keeps its type.
void ColumnsFromNames(TIFFields& columns, const QStringList& names, TIFDatabase* database)
{
    // The old columns are kept aside because the list is cleared before their types can be looked
    // up. A name without an old column gets a new one with no type set here.
    TIFFields copy(nullptr);
    CopyColumns(copy, columns, database);
    columns.Clear();
    for (int i = 0; i < names.size(); ++i) {
        TIFField* column = columns.Add();
        column->SetName(names[i].toUtf8());
        column->SetStandaloneDatabase(database);
        if (TIFField* old = copy.FindByName(names[i].toUtf8())) {
            CopyColumn(column, old);
            column->SetComment(old->GetCommentText());
            column->SetOrigin(old->Origin());
        }
        PlaceColumn(column, i);
    }
}

QString ColumnCountError()
{
    return CommonLocalizeMessage(
        QStringLiteral("idsColDontMatch"),
        QStringLiteral("Precompiler Error. Number of columns does not match select list."));
}

} // namespace

bool DescribeViewColumns(TIFDatabase* database, TIFFields& columns, const QString& select,
                         TPrecompilerError& error, bool refill)
{
    // This form has no use for the count; UpdateViewFromSource calls DescribeColumns directly
    // because it has to compare it.
    int count = -1;
    return DescribeColumns(database, columns, select, error, refill, count);
}

bool UpdateViewFromSource(TIFDatabase* database, QString& viewName, QStringList& header,
                          TPrecompilerError& error, bool& hasStar, QStringList& body,
                          QString& leadingComment, TIFFields& columns, QStringList& dependencies)
{
    // Columns, header, body and dependencies change only on success. The view name, star flag and
    // leading comment may already be set when a later step fails.
    error = NoPrecompilerError();
    QString text = LinesText(body);
    const QString userText = text;
    leadingComment = ExtractLeadingComment(text);
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    // The body holds the whole statement, or the header gives its head.
    QStringList head;
    if (!text.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)) {
        head = header;
        if (LinesText(head).trimmed().isEmpty())
            head = {QStringLiteral("CREATE VIEW %1 AS").arg(QuoteName(database, viewName))};
    }
    // Counted before the analysis. It is 0 when the body holds the whole statement, so error lines
    // are then not shifted by a head the user did not type separately.
    const int headLines = int(head.size());
    QStringList select;
    SetLinesText(select, text);
    QStringList declared, tables;
    QString parsedName;
    if (!AnalyzeViewDefinition(database, parsedName, head, error, hasStar, declared, tables,
                               select))
        return false;
    if (!parsedName.isEmpty())
        viewName = parsedName;
    // Names written without quotes are stored in upper case.
    const QString headText = LinesText(head);
    QStringList names;
    // Declared names id and "Name" become ID and Name. Under dialect 1 names stay as written, and
    // a missing database is treated as dialect 3.
    for (const QString& name : declared)
        names.append(headText.contains(QLatin1Char('"') + name + QLatin1Char('"')) ||
                             !(database ? database->IsDialect3() : true)
                         ? name
                         : name.toUpper());
    QString selectText = LinesText(select).trimmed();
    auto* project = qobject_cast<TIFProject*>(database);
    const bool offline = project && !project->SourceConnected();

    // A server error's place in the select moves to the user's text: its message names the
    // line and column there, the place counts the head's lines first as the parser does.
    auto describeFailed = [&]() {
        int line = 0, column = 0;
        if (MoveServerErrorPlace(error.ErrorText, selectText, userText, line, column)) {
            error.Line = headLines + line;
            error.Column = column - 1;
        }
        return false;
    };
    // The columns are worked on in a copy and taken over on success.
    TIFFields result(nullptr);
    CopyColumns(result, columns, database);
    auto describeWithRefill = [&]() -> bool {
        int count = -1;
        if (!DescribeColumns(database, result, selectText, error, true, count))
            return false;
        // A view without a column list accepts any number of results. With a list the sizes must
        // agree, which also makes the indexed loop below valid.
        if (!names.isEmpty() && names.size() != result.Count()) {
            error.ErrorText = ColumnCountError();
            error.Line = 0;
            error.Column = 0;
            return false;
        }
        for (int i = 0; i < names.size(); ++i)
            result.GetItem(i)->SetName(names[i].toUtf8());
        return true;
    };
    // A first description into a fresh list; when it gives as many columns as the view
    // holds and a held column's position is not its place, the select list is put in the
    // columns' order before the columns are described again.
    auto describeTwice = [&]() -> bool {
        TIFFields fresh(nullptr);
        int count = -1;
        if (!DescribeColumns(database, fresh, selectText, error, true, count))
            return false;
        // The positions are read from the caller's columns, because CopyColumns has already set
        // those in result to their places. Held positions 1 and 0 at places 0 and 1 count as
        // moved.
        if (fresh.Count() == columns.Count()) {
            QList<int> positions;
            bool moved = false;
            for (int32_t i = 0; i < columns.Count(); ++i) {
                positions.append(columns.GetItem(i)->Pos());
                moved = moved || positions.last() != i;
            }
            if (moved)
                selectText = ReorderViewSelectList(selectText, positions);
        }
        // If the select was reordered, this description sees the new text, and the same text later
        // becomes the body.
        return describeWithRefill();
    };
    // The lists are compared in order, so the same relations named in another order also count as
    // a change.
    if (tables != dependencies) {
        // Other relations: the columns are rebuilt from the select.
        if (offline)
            ColumnsFromNames(result, names, database);
        else if (!describeTwice())
            return describeFailed();
    } else if (!names.isEmpty() && names.size() == result.Count()) {
        // The same relations and as many names as columns: the columns keep their types and
        // take the declared names by place.
        QStringList oldOrigins;
        // Saved first, because the description below overwrites the origins in result.
        for (int32_t i = 0; i < result.Count(); ++i)
            oldOrigins.append(result.GetItem(i)->Origin());
        // Starting from the present count lets the offline case, which describes nothing, pass the
        // comparison below.
        int count = result.Count();
        if (!offline && !DescribeColumns(database, result, selectText, error, false, count))
            return describeFailed();
        if (count != result.Count()) {
            // The select gives another number of columns than the names declared.
            error.ErrorText = ColumnCountError();
            error.Line = 0;
            error.Column = 0;
            return false;
        }
        for (int32_t i = 0; i < result.Count(); ++i) {
            TIFField* column = result.GetItem(i);
            // A column takes its declared name only when its new origin was already among the old
            // ones, or when offline, where no origin could be renewed.
            if (offline || oldOrigins.contains(column->Origin()))
                column->SetName(names[i].toUtf8());
        }
    } else if (offline) {
        ColumnsFromNames(result, names, database);
    } else if (!describeWithRefill()) {
        return describeFailed();
    }
    // Every failure has returned by now, so the caller's lists can be replaced. The stored tables
    // are what the next call compares with.
    CopyColumns(columns, result, database);
    dependencies = tables;

    QStringList columnNames;
    for (int32_t i = 0; i < columns.Count(); ++i)
        columnNames.append(QString::fromUtf8(columns.GetItem(i)->GetName()));
    BuildViewHeader(viewName, database, columnNames, header);
    // The body is now the select alone: the head, the leading comment and closing semicolons are
    // gone from it, and the head lives in the header built above.
    SetLinesText(body, selectText);
    RemoveDbKeyColumnFromLines(body, true);
    return true;
}

} // namespace harlock

namespace harlock {

bool CheckViewDependencies(TIFView* view, QList<TParsedReference>& names, TPrecompilerError& error)
{
    names.clear();
    error = NoPrecompilerError();
    if (!view)
        return false;
    TIFDatabase* db = view->GetIFDatabase();
    // Header and body are copies, so the analysis cannot alter the view. An empty header is
    // replaced by a minimal one, as the parser needs a head.
    QStringList head = view->GetHeader();
    if (LinesText(head).trimmed().isEmpty())
        head = {QStringLiteral("CREATE VIEW %1 AS")
                    .arg(QuoteName(db, QString::fromUtf8(view->GetName())))};
    QStringList body = view->GetBody(), columns, tables;
    QString name;
    bool star = false;
    if (!AnalyzeViewDefinition(view, name, head, error, star, columns, tables, body))
        return false;
    const bool procedures = db && db->IsFirebird25Capable();
    TIFDependencies* known = view->Dependencies();
    for (const QString& table : tables) {
        bool recorded = false;
        // Without a dependency list no table counts as recorded, and each one goes on to the
        // lookup.
        for (int i = 0; known && i < known->Count() && !recorded; ++i)
            recorded = known->GetItem(i)->OtherName() == table;
        if (recorded)
            continue;
        bool listed = false;
        // A table that the select names twice is listed once.
        for (const TParsedReference& r : names)
            listed = listed || r.Name == table;
        if (listed)
            continue;
        const int kind = ServerObjectKind(db, table);
        // Names the server does not know as a table or view are left out. Procedures are accepted
        // only from Firebird 2.5 on.
        if (kind == ifobTable || kind == ifobView || (procedures && kind == ifobProcedure))
            names.append({table, kind});
    }
    return false;
}

} // namespace harlock
