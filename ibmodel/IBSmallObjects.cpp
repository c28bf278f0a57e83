/*
 * Implements roles, generators and exceptions as metadata items, together with the collections
 * that load them. A collection's GetRefreshQuery fixes the column order of the select, and the
 * item's LoadFromQuery reads those columns mostly by position, so the two must change together.
 * Setters record a modification unless the item is settling; GetAlterSQL writes nothing without
 * one. The SQL builders put each statement into both the script text and one of the item's
 * sequences. Roles differ from the others in that one role spans several rows, which TIFRoles
 * gathers through FPrevious.
 */
#include "ibmodel/IBSmallObjects.h"

#include "ibmodel/IBConnection.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "metamodel/core/ItemValues.h"
#include "platform/fib/FibQuery.h"
#include "sqlparse/script/IFCompileStatements.h"

namespace harlock {

namespace {

QString Quoted(TIFMetaItem* item, const QString& name)
{
    return QuoteName(item->GetIFDatabase(), name);
}

// An explicit name takes the place of the item's own, which lets the drop statements address an
// object by a name other than its current one.
QString OwnName(TIFMetaItem* item, const QByteArray& name = {})
{
    return Quoted(item, QString::fromUtf8(name.isEmpty() ? item->GetName() : name));
}

// Appends a statement to the script text: a line break before it when the
// script is not empty, two when a blank line is asked for.
void AppendStatement(QString& script, const QString& sql, bool blankLine)
{
    if (!script.isEmpty())
        script += blankLine ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
    script += sql;
}

// The statement in the script and in the object's compile sequence.
void AddCompiled(TIFMetaItem* item, QString& script, const QString& sql, int kind,
                 bool blankLine = false)
{
    AppendStatement(script, sql, blankLine);
    // Without a controller the statement still reaches the script; only the compile sequence goes
    // without it.
    if (TEntityController* c = item->GetItemController())
        c->AddStatement(item, kind, {}, {}, sql);
}

// The statement in the script and in the object's description sequence.
void AddDescribed(TIFMetaItem* item, QString& script, const QString& sql, int kind,
                  bool blankLine)
{
    AppendStatement(script, sql, blankLine);
    // The statement is built for the description sequence and then handed over to it by move, so
    // it must not be touched after AddItem.
    auto statement = std::make_unique<TIFCompileBlobStatement>(item->GetDescriptionSequence());
    statement->Kind = uint8_t(kind);
    statement->SetSQLText(sql);
    statement->SetArgumentText(QString::fromUtf8(item->GetName()));
    item->GetDescriptionSequence()->AddItem(std::move(statement));
}

// True while values are being loaded or assigned and not edited. Setters then store the value
// without recording a change, since otherwise a freshly loaded object would look altered.
bool IsSettling(TMetaObject* item, uint8_t assignMode)
{
    return item->IsUpdating() || assignMode != amNone;
}

// The description column, when the refresh query selected it.
QString ReadDescription(TIFMetaItem* item, TFIBQuery& query, int column)
{
    // Refresh queries leave the description out for servers that lack it. A generator query with
    // only name and system flag has 2 fields, so asking for column 2 answers an empty text instead
    // of reading past the end.
    if (column >= query.FieldCount())
        return {};
    TIFDatabase* db = item->GetIFDatabase();
    return UnescapeScriptString(
        ReadBlobWideText(query.Fields(column), db ? db->GetFIBDatabase() : nullptr));
}

} // namespace

// Compares only the whole part of the structure version, so 10.1 does not pass while 11.0 and
// later do. Without a database the answer is false, which keeps description columns out of the
// queries.
bool IsFirebirdWithODS11(TIFDatabase* database)
{
    return database && database->GetServerKind() == skFirebird &&
           int(database->OnDiskStructureVersion()) > 10;
}

bool IsUnicodeCharSetName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    return upper == QLatin1String("UNICODE_FSS") || upper == QLatin1String("UTF8") ||
           upper == QLatin1String("UNICODE_BE") || upper == QLatin1String("UNICODE_LE");
}

// ---- TIFRole

void TIFRole::SetRoleOwner(const QByteArray& value)
{
    SetAltered(*this, FRoleOwner, value, !IsSettling(this, AssignMode()));
}

void TIFRole::SetRoleMembers(const QStringList& value)
{
    // The lists are compared as joined text, so order counts: A, B against B, A is a change.
    // GetAlterSQL looks only at membership, so a mere reordering marks the role altered but
    // produces no statement.
    if (value.join(QLatin1Char('\n')) == FRoleMembers.join(QLatin1Char('\n')))
        return;
    FRoleMembers = value;
    if (!IsSettling(this, AssignMode()))
        AddModification(mkAltered);
}

void TIFRole::ClearModifications(bool keep)
{
    TIFMetaItem::ClearModifications(keep);
    // With keep, the role ends up with at least one modification even if the base class left none,
    // so GetAlterSQL still compares the member lists.
    if (keep && !IsModified())
        AddModification(mkAltered);
}

bool TIFRole::GetSystem() const
{
    // A role counts as a system object by its flag or by its name alone.
    return TIFMetaItem::GetSystem() || IsSystemObjectName(GetName());
}

void TIFRole::LoadFrom(TMetaObject* source)
{
    // The wanted members go through the setter, while the loaded members and grant details are
    // copied directly. The difference between wanted and loaded therefore comes along, and
    // GetAlterSQL on the copy finds the same grants and revokes.
    if (auto* role = qobject_cast<TIFRole*>(source)) {
        LoadValue(*this, &TIFRole::SetRoleOwner, FRoleOwner, role->FRoleOwner);
        LoadValue(*this, &TIFRole::SetRoleMembers, FRoleMembers, role->FRoleMembers);
        FLoadedMembers = role->FLoadedMembers;
        FMemberGrants = role->FMemberGrants;
    }
    TIFMetaItem::LoadFrom(source);
}

void TIFRole::Invalidate()
{
    TIFMetaItem::Invalidate();
    // Forgetting the last row name makes LoadFromQuery treat the next row as the first of this
    // role and read the owner again.
    FLastLoadedRowName.clear();
    FRoleMembers.clear();
    FLoadedMembers.clear();
    FMemberGrants.clear();
}

void TIFRole::AppendMemberRow(TFIBQuery& query)
{
    // The left join gives a role without members one row with a NULL user; it contributes no
    // member.
    if (query.Fields(2).IsNull())
        return;
    const QString name = query.Fields(2).AsString().trimmed();
    FRoleMembers.append(name);
    // The grant option and the grantor close the row.
    FMemberGrants.insert(name, {query.Fields(query.FieldCount() - 2).AsInteger() != 0,
                                query.Fields(query.FieldCount() - 1).AsString().trimmed()});
}

// Rebuilds one membership grant with its details. Member U of role R with the admin option,
// granted by G who is not the owner, gives GRANT R TO U WITH ADMIN OPTION GRANTED BY G. A grant
// made by the role's owner needs no GRANTED BY clause.
QString TIFRole::MemberGrantText(const QString& member)
{
    const TMemberGrant grant = FMemberGrants.value(member);
    QString text = QStringLiteral("GRANT %1 TO %2").arg(OwnName(this), Quoted(this, member));
    if (grant.AdminOption)
        text += QStringLiteral(" WITH ADMIN OPTION");
    if (!grant.Grantor.isEmpty() && grant.Grantor != QString::fromUtf8(FRoleOwner))
        text += QStringLiteral(" GRANTED BY ") + Quoted(this, grant.Grantor);
    return text + QLatin1Char(';');
}

QString TIFRole::GetDescriptionSQL(bool asParameter)
{
    return NamedDescriptionSQL(asParameter, QStringLiteral("ROLE"), OwnName(this),
                               QStringLiteral("RDB$ROLES"), QStringLiteral("RDB$ROLE_NAME"));
}

void TIFRole::GetDropSQLFor(const QByteArray& name, QString& text)
{
    text = QStringLiteral("DROP ROLE %1;").arg(OwnName(this, name));
}

void TIFRole::GetAlterSQL(QString& text)
{
    text.clear();
    if (!ModifyList().HasKind(mkAltered))
        return;
    const QString role = OwnName(this);
    // Compares the wanted list with the list as loaded. With A and B loaded and B and C wanted, C
    // is granted first and A revoked afterwards; B appears in neither statement.
    for (const QString& member : FRoleMembers)
        if (!FLoadedMembers.contains(member))
            AddCompiled(this, text,
                        QStringLiteral("GRANT %1 TO %2;").arg(role, Quoted(this, member)),
                        skAddUserToRole);
    for (const QString& member : FLoadedMembers)
        if (!FRoleMembers.contains(member))
            AddCompiled(this, text,
                        QStringLiteral("REVOKE %1 FROM %2;").arg(role, Quoted(this, member)),
                        skRemoveUserFromRole);
}

bool TIFRole::IsCommentSupported() const
{
    // Matches the condition under which the refresh query selects the description, so comments are
    // offered only where they can also be read.
    return TIFMetaItem::IsCommentSupported() && IsFirebirdWithODS11(GetIFDatabase());
}

void TIFRole::BeforeLoad()
{
    TIFMetaItem::BeforeLoad();
    // Rows append to the member list, so a reload without this clearing would list each member
    // twice. FLoadedMembers is left alone here, as AfterLoad replaces it.
    FLastLoadedRowName.clear();
    FRoleMembers.clear();
    FMemberGrants.clear();
}

void TIFRole::AfterLoad(TIFMetaItem* source)
{
    TIFMetaItem::AfterLoad(source);
    // Taken after all rows are in; this snapshot is what later edits are measured against.
    FLoadedMembers = FRoleMembers;
}

void TIFRole::GetCreateSQL(QString& text)
{
    text.clear();
    const QString role = OwnName(this);
    // The role has to exist before it can be granted, so CREATE ROLE comes first in both the
    // script and the compile sequence.
    AddCompiled(this, text, QStringLiteral("CREATE ROLE %1;").arg(role), skCreateRole);
    for (const QString& member : FRoleMembers)
        AddCompiled(this, text, MemberGrantText(member), skAddUserToRole);
}

void TIFRole::GetGrantsSQL(QString& text)
{
    // Unlike GetCreateSQL, this does not clear the text: the grants follow whatever the script
    // already holds. They go to the description sequence and not to the compile sequence.
    for (const QString& member : FRoleMembers)
        AddDescribed(this, text, MemberGrantText(member), skGrantPrivileges, true);
}

TIFMetaItem* TIFRole::LoadFromQuery(TFIBQuery& query, int)
{
    // Called once per row of a role. Owner and description repeat on each row and are taken from
    // the first only, while each row may add a member.
    if (FLastLoadedRowName != GetName()) {
        FRoleOwner = query.Fields(1).AsString().trimmed().toUtf8();
        FLastLoadedRowName = GetName();
        SetCommentDirect(ReadDescription(this, query, 3));
    }
    AppendMemberRow(query);
    return this;
}

// ---- TIFGenerator

void TIFGenerator::SetGenValue(int64_t value)
{
    SetAltered(*this, FGenValue, value, !IsSettling(this, AssignMode()));
}

void TIFGenerator::LoadFrom(TMetaObject* source)
{
    if (auto* gen = qobject_cast<TIFGenerator*>(source)) {
        // Only the value passes through the setter, as it is what GetAlterSQL can change; start
        // and increment are used by the create statement alone and are copied as they are.
        LoadValue(*this, &TIFGenerator::SetGenValue, FGenValue, gen->FGenValue);
        FInitialValue = gen->FInitialValue;
        FIncrement = gen->FIncrement;
    }
    TIFRelatedItem::LoadFrom(source);
}

void TIFGenerator::Invalidate()
{
    TIFRelatedItem::Invalidate();
    FGenValue = 0;
}

QString TIFGenerator::GetDescriptionSQL(bool asParameter)
{
    return NamedDescriptionSQL(asParameter, QStringLiteral("GENERATOR"), OwnName(this),
                               QStringLiteral("RDB$GENERATORS"),
                               QStringLiteral("RDB$GENERATOR_NAME"));
}

void TIFGenerator::GetDropSQLFor(const QByteArray& name, QString& text)
{
    TIFDatabase* db = GetIFDatabase();
    // Before Firebird 1.5 there is no DROP GENERATOR, so the row is deleted from the system table.
    // The name is compared as data there, hence a string literal and not a quoted identifier. A
    // generator without a database also takes this form.
    if (db && db->IsFirebird15OrLater())
        text = QStringLiteral("DROP GENERATOR %1;").arg(OwnName(this, name));
    else
        text = QStringLiteral("DELETE FROM RDB$GENERATORS\r\nWHERE RDB$GENERATOR_NAME = %1;")
                   .arg(SqlStringLiteral(QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

void TIFGenerator::GetAlterSQL(QString& text)
{
    text.clear();
    if (!ModifyList().HasKind(mkAltered))
        return;
    AddCompiled(this, text,
                QStringLiteral("SET GENERATOR %1 TO %2;").arg(OwnName(this)).arg(FGenValue),
                skAlterGenerator);
}

bool TIFGenerator::IsCommentSupported() const
{
    return TIFRelatedItem::IsCommentSupported() && IsFirebirdWithODS11(GetIFDatabase());
}

void TIFGenerator::GetCreateSQL(QString& text)
{
    text.clear();
    TIFDatabase* db = GetIFDatabase();
    // A start or a step of its own needs the sequence form.
    const bool sequence = (FInitialValue != 0 || FIncrement != 1) && db && db->IsFirebird3Capable();
    // With start 10 and increment 5 on a capable server this writes CREATE SEQUENCE ... START WITH
    // 10 INCREMENT BY 5. With start 0 and increment 1, or on older servers, the plain CREATE
    // GENERATOR is written.
    if (sequence)
        AddCompiled(this, text,
                    QStringLiteral("CREATE SEQUENCE %1 START WITH %2 INCREMENT BY %3;")
                        .arg(OwnName(this))
                        .arg(FInitialValue)
                        .arg(FIncrement),
                    skCreateGenerator);
    else
        AddCompiled(this, text, QStringLiteral("CREATE GENERATOR %1;").arg(OwnName(this)),
                    skCreateGenerator);
    // The value is written only when the option asks for it and it differs from the starting
    // point: the start value in the sequence form, 0 in the plain one. A sequence with start 10
    // and value 10 gets no SET GENERATOR, while value 25 does.
    if (db && db->DefinitionOptions().testFlag(odoSetGenerators) &&
        FGenValue != (sequence ? FInitialValue : 0))
        AddCompiled(this, text,
                    QStringLiteral("SET GENERATOR %1 TO %2;").arg(OwnName(this)).arg(FGenValue),
                    skAlterGenerator);
}

TIFMetaItem* TIFGenerator::LoadFromQuery(TFIBQuery& query, int)
{
    SetSystemDirect(query.Fields(1).AsInteger() > 0);
    // Defaults come first, because the columns may be absent or NULL. They equal the values for
    // which GetCreateSQL chooses the plain form.
    FInitialValue = 0;
    FIncrement = 1;
    // These columns are looked up by name, since their position depends on whether the description
    // was selected ahead of them.
    for (int i = 2; i < query.FieldCount(); ++i) {
        const QString column = query.Fields(i).Name();
        if (column == QLatin1String("RDB$INITIAL_VALUE") && !query.Fields(i).IsNull())
            FInitialValue = query.Fields(i).AsInt64();
        else if (column == QLatin1String("RDB$GENERATOR_INCREMENT") && !query.Fields(i).IsNull())
            FIncrement = query.Fields(i).AsInteger();
    }
    TIFDatabase* db = GetIFDatabase();
    FGenValue = 0;
    // The server's own generators are not read: nothing writes their values.
    if (db && !GetSystem()) {
        // The value is read on the query's own connection: generators are
        // outside transactions.
        TpFIBDatabase* connection = query.Database() ? query.Database() : db->GetFIBDatabase();
        TFIBTransaction* transaction =
            query.Transaction() ? query.Transaction() : db->GetInternalTransaction();
        if (connection && connection->Connected() && transaction) {
            TFIBQuery value;
            value.SetDatabase(connection);
            value.SetTransaction(transaction);
            // A step of 0 returns the current value without advancing the generator, and
            // rdb$database is a table of one row, so the function runs once.
            value.SetSQLText(QStringLiteral("select gen_id(%1, 0) from rdb$database")
                                 .arg(OwnName(this)));
            value.SetGoToFirstRecordOnExecute(true);
            value.ExecQuery();
            // Stored directly and not through SetGenValue, so reading the value never marks the
            // generator as altered. It stays 0 for system generators or when no connection is
            // open.
            FGenValue = value.Eof() ? 0 : value.Fields(0).AsInt64();
            value.Close();
        }
    }
    if (db)
        SetCommentDirect(ReadDescription(this, query, 2));
    return this;
}

// ---- TIFException

void TIFException::SetExceptMessage(const QString& value)
{
    SetAltered(*this, FExceptMessage, value, !IsSettling(this, AssignMode()));
}

void TIFException::LoadFrom(TMetaObject* source)
{
    if (auto* e = qobject_cast<TIFException*>(source)) {
        LoadValue(*this, &TIFException::SetExceptMessage, FExceptMessage, e->FExceptMessage);
    }
    TIFRelatedItem::LoadFrom(source);
}

void TIFException::Invalidate()
{
    TIFRelatedItem::Invalidate();
    FExceptMessage.clear();
}

QString TIFException::GetDescriptionSQL(bool asParameter)
{
    return NamedDescriptionSQL(asParameter, QStringLiteral("EXCEPTION"), OwnName(this),
                               QStringLiteral("RDB$EXCEPTIONS"),
                               QStringLiteral("RDB$EXCEPTION_NAME"));
}

void TIFException::GetDropSQLFor(const QByteArray& name, QString& text)
{
    text = QStringLiteral("DROP EXCEPTION %1;").arg(OwnName(this, name));
}

void TIFException::GetAlterSQL(QString& text)
{
    text.clear();
    if (!ModifyList().HasKind(mkAltered))
        return;
    AddCompiled(this, text,
                QStringLiteral("ALTER EXCEPTION %1 %2;")
                    .arg(OwnName(this), SqlStringLiteral(FExceptMessage)),
                skAlterException, true);
}

void TIFException::GetCreateSQL(QString& text)
{
    text.clear();
    AddCompiled(this, text,
                QStringLiteral("CREATE EXCEPTION %1 %2;")
                    .arg(OwnName(this), SqlStringLiteral(FExceptMessage)),
                skCreateException);
}

TIFMetaItem* TIFException::LoadFromQuery(TFIBQuery& query, int)
{
    // The message as stored: a leading blank is part of it.
    const QString fallback = query.Fields(1).AsString();
    // The name goes in as a string literal because the statement is passed as finished text,
    // without parameters. The text from the refresh row is handed along as the fallback.
    FExceptMessage = QueryTextOnSecondConnection(
        GetIFDatabase(),
        QStringLiteral("select e.rdb$message  from rdb$exceptions e where "
                       "e.rdb$exception_name = %1;")
            .arg(SqlStringLiteral(QString::fromUtf8(GetName()))),
        fallback);
    SetSystemDirect(query.Fields(3).AsInteger() > 0);
    SetCommentDirect(ReadDescription(this, query, 2));
    return this;
}

// ---- collections

void TIFRoles::DoRefresh()
{
    // FPrevious is valid only within one refresh; clearing it before and after keeps a role from
    // an earlier run from receiving rows.
    FPrevious = nullptr;
    TIFMetaItemsCollection::DoRefresh();
    // CreateItemFromQuery closes a role when the next one begins, so the last role of the result
    // has to be closed here.
    if (FPrevious)
        FPrevious->TakeLoadedMembers();
    FPrevious = nullptr;
}

void TIFRoles::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                               TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    QString sql = QStringLiteral("select r.rdb$role_name, r.rdb$owner_name, up.rdb$user");
    if (IsFirebirdWithODS11(GetIFDatabase()))
        sql += QStringLiteral(", r.rdb$description");
    sql += QStringLiteral(", up.rdb$grant_option, up.rdb$grantor");
    // The privilege test belongs to the join condition; in a WHERE clause it would drop the roles
    // that have no members.
    sql += QStringLiteral(" from rdb$roles r left join rdb$user_privileges up on "
                          "((r.rdb$role_name = up.rdb$relation_name) and "
                          "(up.rdb$privilege = 'M')) ");
    request.Params.clear();
    if (!name.isEmpty()) {
        sql += QStringLiteral("where r.rdb$role_name =:P0 ");
        request.Params = {QString::fromUtf8(name)};
    }
    // Sorting by role name is required and not just for display: CreateItemFromQuery recognises
    // further rows of a role only when they directly follow each other.
    sql += QStringLiteral("order by r.rdb$role_name, up.rdb$user");
    request.SQL = sql;
}

// Folds the rows into roles. For (R1, A), (R1, B), (R2, C) the first row creates R1 through the
// base class, the second only appends B, and the third closes R1 before R2 is made. Members are
// appended in mode 0 only; other modes just answer the role already at hand.
TIFMetaItem* TIFRoles::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    const QByteArray name = query.Fields(0).AsString().trimmed().toUtf8();
    if (FPrevious && FPrevious->GetName() == name && IndexOfObject(FPrevious) >= 0) {
        if (mode == 0)
            FPrevious->AppendMemberRow(query);
        return FPrevious;
    }
    if (mode == 0 && FPrevious && IndexOfObject(FPrevious) >= 0)
        FPrevious->TakeLoadedMembers();
    TIFMetaItem* item = TIFMetaItemsCollection::CreateItemFromQuery(query, mode);
    FPrevious = qobject_cast<TIFRole*>(item);
    return item;
}

void TIFGenerators::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                    TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    QString sql = QStringLiteral("select g.rdb$generator_name, g.rdb$system_flag");
    if (IsFirebirdWithODS11(GetIFDatabase()))
        sql += QStringLiteral(", g.rdb$description");
    // Appended after the description, so name, system flag and description keep positions 0, 1 and
    // 2 whenever they are selected.
    if (TIFDatabase* db = GetIFDatabase(); db && db->IsFirebird3Capable())
        sql += QStringLiteral(", g.rdb$initial_value, g.rdb$generator_increment");
    sql += QStringLiteral(" from rdb$generators g");
    request.Params.clear();
    sql += NameFilterOrOrder(request, name, QStringLiteral(" where g.rdb$generator_name = :P0"),
                             QStringLiteral(" order by g.rdb$generator_name"));
    request.SQL = sql;
}

TIFMetaItem* TIFGenerators::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    // Column 1 holds the system flag in the generator select, with or without the optional columns
    // behind it.
    return CreateItemWithSystemFlag(query, mode, 1);
}

bool TIFExceptions::UsesSecondConnection() const
{
    // Firebird 2.5 and later keep messages in UNICODE_FSS: the main connection
    // reads them right.
    TIFDatabase* db = GetIFDatabase();
    // Without a database the answer is false, and the message is then read with the ordinary
    // select.
    return db && !db->IsFirebird25Capable() &&
           IsUnicodeCharSetName(QString::fromUtf8(db->GetCharSet()));
}

void TIFExceptions::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                    TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    // Both forms select four columns, with a constant standing in where the message is read
    // elsewhere. Description and system flag therefore stay at 2 and 3, and LoadFromQuery needs no
    // case of its own.
    QString sql = UsesSecondConnection()
                      ? QStringLiteral("select e.rdb$exception_name, '', e.rdb$description, "
                                       "e.rdb$system_flag from rdb$exceptions e ")
                      : QStringLiteral("select e.rdb$exception_name, e.rdb$message, "
                                       "e.rdb$description, e.rdb$system_flag from "
                                       "rdb$exceptions e ");
    request.Params.clear();
    sql += NameFilterOrOrder(request, name, QStringLiteral(" where e.rdb$exception_name = :P0"),
                             QStringLiteral(" order by e.rdb$exception_name"));
    request.SQL = sql;
}

TIFMetaItem* TIFExceptions::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    return CreateItemWithSystemFlag(query, mode, 3);
}

} // namespace harlock
