/*
 * Holds the trigger items and their collections: loading from the catalog, tracking edits, and
 * writing the SQL that creates or alters them. A collection supplies the refresh query, and
 * because a trigger returns one row per message, it folds later rows into the item made from the
 * first. On an item, firing changes rebuild the header text and mark the source changed, and that
 * mark later decides between a full ALTER and a short activity statement. Generated SQL goes both
 * into a script string and, as single statements, to the controller. Table and database triggers
 * differ mainly in their header and DDL builders.
 */
#include "ibmodel/IBTriggers.h"

#include "foundation/util/NewValue.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "metamodel/core/ItemValues.h"
#include "platform/fib/FibQuery.h"

namespace harlock {

namespace {

// Columns of the trigger refresh query.
enum : int {
    // These positions must match the select list in TriggerRefreshQuery; a column inserted there
    // shifts the ones after it.
    colName = 0,
    colInactive = 2,
    colType = 3,
    colSource = 4,
    colSequence = 5,
    colSystem = 6,
    colDescription = 7,
    colName2 = 8,
    colMessage = 9,
    colMessageNumber = 10,
};

TpFIBDatabase* Connection(TIFMetaItem* item)
{
    TIFDatabase* db = item->GetIFDatabase();
    return db ? db->GetFIBDatabase() : nullptr;
}

bool IsSystemRow(TFIBQuery& query)
{
    // A positive flag is enough; otherwise a reserved name also marks the row as system. The name
    // is trimmed because catalog names can come blank-padded.
    if (query.Fields(colSystem).AsInteger() > 0)
        return true;
    return !query.Fields(colName2).IsNull() &&
           IsSystemObjectName(query.Fields(colName2).AsString().trimmed());
}

// The module's variables as the builders read them.
const IPsqlParameterList* VariablesOf(TIFContextMetaItem* item)
{
    return item->GetVariables();
}

} // namespace

// ---- TIFContextTrigger

TIFContextTrigger::TIFContextTrigger(TCollection* collection) : TIFContextMetaItem(collection)
{
    // Lets the message list ask whether its trigger is inside an update, without knowing the
    // trigger's type.
    FMessages.OwnerUpdating = [this] { return IsUpdating(); };
}

void TIFContextTrigger::RebuildFiring()
{
    // The header text is derived from the firing fields, so it is rebuilt after they change.
    // Marking the source changed then makes GetAlterSQL write the whole definition instead of only
    // the activity.
    RebuildHeader();
    SetSourceChanged(true);
}

void TIFContextTrigger::SetBefore(bool value)
{
    if (TakeNewValue(FBefore, value))
        RebuildFiring();
}

void TIFContextTrigger::SetPosition(int32_t value)
{
    if (TakeNewValue(FPosition, value))
        RebuildFiring();
}

void TIFContextTrigger::SetEvents(TTriggerEvents value)
{
    if (TakeNewValue(FEvents, value))
        RebuildFiring();
}

void TIFContextTrigger::SetMessages(const TIFTriggerMessages& value)
{
    // Assigning the list to itself or an equal text is skipped, so it leaves no change behind.
    if (&value == &FMessages || value.Text() == FMessages.Text())
        return;
    FMessages.Assign(value);
}

void TIFContextTrigger::SetMessageTexts(const QStringList& texts)
{
    if (texts == FMessages.Texts())
        return;
    // Edited line by line, so that the list records what changed and keeps the numbers.
    int32_t i = 0;
    // Overlapping lines are replaced in place, then extra ones added or surplus ones deleted.
    // Going from two messages to three makes two Put calls and one Add.
    for (; i < texts.size() && i < FMessages.Count(); ++i)
        FMessages.Put(i, texts[i]);
    for (; i < texts.size(); ++i)
        FMessages.Add(texts[i]);
    // Deleting from the end leaves the positions of the kept messages alone.
    while (FMessages.Count() > texts.size())
        FMessages.Delete(FMessages.Count() - 1);
}

bool TIFContextTrigger::IsModified() const
{
    // Messages keep their own change record, so a trigger can be modified without any entry in its
    // modify list.
    return TIFContextMetaItem::IsModified() || FMessages.HasChanges();
}

void TIFContextTrigger::ClearModifications(bool keep)
{
    TIFContextMetaItem::ClearModifications(keep);
    // Both records have to be cleared together, or IsModified would go on returning true because
    // of the messages.
    FMessages.ClearChanges(keep);
}

bool TIFContextTrigger::GetSystem() const
{
    // A reserved name counts as system even when the stored flag was not set.
    return TIFContextMetaItem::GetSystem() || IsSystemObjectName(GetName());
}

void TIFContextTrigger::LoadFrom(TMetaObject* source)
{
    // The firing and messages are copied only from another trigger; any other source goes straight
    // to the base class.
    if (auto* trigger = qobject_cast<TIFContextTrigger*>(source)) {
        LoadValue(*this, &TIFContextTrigger::SetEvents, FEvents, trigger->FEvents);
        LoadValue(*this, &TIFContextTrigger::SetPosition, FPosition, trigger->FPosition);
        LoadValue(*this, &TIFContextTrigger::SetBefore, FBefore, trigger->FBefore);
        // The destructor puts the list's AssignMode back to 0 on leaving the block, even if Assign
        // throws.
        struct TModeReset {
            TIFTriggerMessages& M;
            ~TModeReset() { M.AssignMode = 0; }
        } reset{FMessages};
        FMessages.AssignMode = AssignMode();
        FMessages.Assign(trigger->FMessages);
    }
    TIFContextMetaItem::LoadFrom(source);
}

void TIFContextTrigger::Invalidate()
{
    TIFContextMetaItem::Invalidate();
    // The earlier value is saved and put back, rather than plain false, so a caller that already
    // had the list suppressed keeps it so.
    const bool suppressed = FMessages.Suppressed;
    FMessages.Suppressed = true;
    FMessages.Clear();
    FMessages.Suppressed = suppressed;
    FEvents = 0;
    FPosition = 0;
    FBefore = false;
}

void TIFContextTrigger::GetDropSQLFor(const QByteArray& name, QString& text)
{
    // An empty name means the trigger's current name.
    text =
        TriggerDropStatement(GetIFDatabase(), QString::fromUtf8(name.isEmpty() ? GetName() : name));
}

void TIFContextTrigger::Emit(QString& script, int kind, const QString& sql, bool blankLine)
{
    // The separator goes only into the script, and only when something precedes it; the controller
    // receives the bare statement.
    if (!script.isEmpty())
        script += blankLine ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
    script += sql;
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, kind, {}, {}, sql);
}

void TIFContextTrigger::GetAlterSQL(QString& text)
{
    text.clear();
    TIFDatabase* db = GetIFDatabase();
    const QString name = QString::fromUtf8(GetName());
    if (ModifyList().HasKind(mkAltered)) {
        // If the activity is the only modification, a short ALTER TRIGGER is enough. Changed
        // source or a second entry in the modify list calls for the full definition.
        if (SourceChanged() || ModifyList().Count() > 1) {
            // While this scope lasts, GetCreateSQL sees odoProcAlter, records the statement as an
            // alteration and leaves the messages out; they are handled below.
            TDefinitionOptionScope alter(db, odoProcAlter, true);
            GetDefinitionText(text);
        } else {
            Emit(text, sAlteringTrigger, TriggerActivityStatement(db, name, GetInactive()), false);
        }
    }
    // Stands outside the mkAltered test, so an edit of messages alone yields just these
    // statements. The first two are set off by a blank line, later ones by a line break.
    if (FMessages.HasChanges()) {
        const QStringList statements = TriggerMessagesRewriteSQL(name, FMessages);
        for (int i = 0; i < statements.size(); ++i)
            Emit(text, sSettingTriggerMsg, statements[i], i < 2);
    }
}

void TIFContextTrigger::TextChanged(int index)
{
    (void)index;
    // Text set during an update, such as a batch of assignments, is not recorded as a
    // modification.
    if (!IsUpdating())
        AddModification(mkAltered);
}

void TIFContextTrigger::SetInactive(bool value)
{
    if (value == GetInactive())
        return;
    // Rebuilding the header must not make an activity switch look like a source edit. With the
    // flag false before, it is false again afterwards and GetAlterSQL can use the short statement;
    // an earlier true is kept too.
    const bool sourceChanged = SourceChanged();
    SetInactiveDirect(value);
    RebuildHeader();
    SetSourceChanged(sourceChanged);
}

void TIFContextTrigger::BeforeLoad()
{
    TIFContextMetaItem::BeforeLoad();
    // Without this reset a reload would treat its first row as a further message row and keep the
    // old firing and source.
    FFiringRead = false;
}

QString TIFContextTrigger::GetDescriptionSQL(bool asParameter)
{
    // RelationName() is empty for a database trigger, which makes the statement look the row up by
    // trigger name alone.
    return TriggerCommentStatement(GetIFDatabase(), QString::fromUtf8(GetName()), RelationName(),
                                   GetCommentText(), asParameter);
}

void TIFContextTrigger::GetCreateSQL(QString& text)
{
    text.clear();
    TIFDatabase* db = GetIFDatabase();
    if (!db)
        return;
    const QString statement = BuildDDL();
    // The framed form is for the script text; the controller gets the unframed statement with a
    // semicolon, ready to run singly.
    const QString framed = FramePsqlStatement(db, statement, true);
    const bool alter = db->HasDefinitionOption(odoProcAlter);
    const int kind = alter ? sAlteringTrigger : sCreatingTrigger;
    text = framed;
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, kind, {}, {}, statement + QLatin1Char(';'));
    // Message inserts belong to a creation only, and only when the option asks for them.
    if (alter || !db->HasDefinitionOption(odoShowTriggerMessages) || FMessages.Count() == 0)
        return;
    const QStringList inserts = TriggerMessageInserts(QString::fromUtf8(GetName()), FMessages);
    for (int i = 0; i < inserts.size(); ++i)
        Emit(text, sSettingTriggerMsg, inserts[i], i == 0);
}

TIFMetaItem* TIFContextTrigger::LoadFromQuery(TFIBQuery& query, int mode)
{
    // The firing is read from the first row of a load; the further rows of the same
    // trigger only carry its messages (whatever their numbers are).
    if (!FFiringRead) {
        FFiringRead = true;
        SetSystemDirect(IsSystemRow(query));
        SetInactiveDirect(query.Fields(colInactive).AsInteger() == 1);
        SetSourceChanged(false);
        const TTriggerFiring firing =
            TriggerFiringFromType(query.Fields(colType).AsInt64(), IsDatabaseTrigger());
        FBefore = firing.Before;
        FEvents = firing.Events;
        QString source = ReadBlobWideText(query.Fields(colSource), Connection(this));
        if (TIFParameters* variables = GetVariables())
            variables->Clear();
        TIFDatabase* db = GetIFDatabase();
        QStringList declarations;
        // The split returns the declarations and leaves the rest in source, so it has to run
        // before the body is filled from source below.
        SetLinesText(declarations, SplitSourceAtAs(source, db));
        *TextList(tiDeclare) = declarations;
        if (!IsDatabaseTrigger())
            RemoveDbKeyColumn(source, true);
        SetLinesText(*TextList(tiBody), source);
        FPosition = query.Fields(colSequence).AsInteger();
        SetCommentDirect(
            UnescapeScriptString(ReadBlobWideText(query.Fields(colDescription), Connection(this))));
    }
    // Runs for the first row as well, since that row already carries the first message.
    AppendLoadedMessage(query);
    return TIFContextMetaItem::LoadFromQuery(query, mode);
}

void TIFContextTrigger::AppendLoadedMessage(TFIBQuery& query)
{
    // A null number is what the left join gives for a trigger without messages, so there is
    // nothing to add.
    if (query.Fields(colMessageNumber).IsNull())
        return;
    const bool suppressed = FMessages.Suppressed;
    FMessages.Suppressed = true;
    FMessages.AddStored(query.Fields(colMessageNumber).AsInteger(),
                        query.Fields(colMessage).AsString());
    FMessages.Suppressed = suppressed;
}

// ---- TIFTrigger

QString TIFTrigger::RelationName() const
{
    // The owning relation's name takes precedence; FRelationName counts only when the collection
    // has no named owner.
    if (auto* triggers = qobject_cast<TIFTriggers*>(GetCollection()))
        if (!triggers->OwnerName().isEmpty())
            return QString::fromUtf8(triggers->OwnerName());
    return FRelationName;
}

bool TIFTrigger::GetSystem() const
{
    if (TIFContextTrigger::GetSystem())
        return true;
    // The server stores the triggers behind CHECK constraints with source that begins with CHECK.
    // Trimming and ignoring case let a body such as "  check (qty > 0)" match.
    const QString body = LinesText(GetBody()).trimmed();
    return body.left(5).compare(QLatin1String("CHECK"), Qt::CaseInsensitive) == 0;
}

void TIFTrigger::BuildHeader(QStringList& lines)
{
    FormatTriggerTypeClause(GetInactive(), GetBefore(), GetEvents(), lines, GetPosition());
}

QString TIFTrigger::BuildDDL()
{
    QStringList header = GetHeader();
    QStringList declarations = GetDeclare();
    // The builder takes an active flag, hence the negation, and here it comes before the Before
    // flag.
    return BuildTriggerDDL(GetIFDatabase(), QString::fromUtf8(GetName()), RelationName(),
                           &declarations, &header, false, VariablesOf(this), GetPosition(),
                           !GetInactive(), GetBefore(), GetEvents(), nullptr, GetCommentText(),
                           LinesText(GetBody()));
}

// ---- TIFDBTrigger

void TIFDBTrigger::BuildHeader(QStringList& lines)
{
    FormatTriggerTypeClauseEx(GetInactive(), GetBefore(), GetEvents(), lines, GetPosition());
}

QString TIFDBTrigger::BuildDDL()
{
    QStringList header = GetHeader();
    QStringList declarations = GetDeclare();
    // In this call Before precedes the active flag, the reverse of BuildTriggerDDL. Both are bool,
    // so swapping them would compile without complaint.
    return BuildDBTriggerDDL(GetIFDatabase(), QString::fromUtf8(GetName()), LinesText(GetBody()),
                             &declarations, &header, false, VariablesOf(this), GetPosition(),
                             GetBefore(), !GetInactive(), GetEvents(), nullptr, GetCommentText());
}

// ---- collections

TIFContextTriggers::TIFContextTriggers(QObject* owner, TMetaNamedItemClass itemClass)
    : TIFMetaItemsCollection(owner, std::move(itemClass))
{
}

TEntityController* TIFContextTriggers::Controller() const
{
    if (TEntityController* c = GetCollectionController())
        return c;
    TIFDatabase* db = GetIFDatabase();
    return db ? db->GetEntityController() : nullptr;
}

void TIFContextTriggers::Clear()
{
    TIFMetaItemsCollection::Clear();
    // The item it pointed to has just been removed from the collection.
    FPrevious = nullptr;
}

void TIFContextTriggers::DoRefresh()
{
    // Forgetting the last item keeps the first row of a new refresh from being taken as a
    // continuation of the previous one.
    FPrevious = nullptr;
    if (TEntityController* c = Controller())
        c->RefreshCollection(this, 0);
}

void TIFContextTriggers::DoRefreshNames()
{
    FPrevious = nullptr;
    if (TEntityController* c = Controller())
        c->RefreshCollection(this, 1);
}

TIFMetaItem* TIFContextTriggers::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    // The last item may have been removed since the previous row, so its membership is checked
    // before its name is read.
    if (FPrevious && IndexOfObject(FPrevious) < 0)
        FPrevious = nullptr;
    // Works on adjacent rows: T1 with message 1 creates an item, T1 with message 2 joins it, and
    // T2 with a null number creates the next.
    if (FPrevious && !query.Fields(colMessageNumber).IsNull() &&
        query.Fields(colName).AsString().trimmed().toUtf8() == FPrevious->GetName()) {
        // A names-only refresh skips the message but still returns the existing item, so no
        // duplicate trigger appears.
        if (!NamesOnlyRefresh() && mode == 0)
            FPrevious->AppendLoadedMessage(query);
        return FPrevious;
    }
    TEntityController* c = Controller();
    TIFMetaItem* item = c ? c->CreateItemFromQuery(this, query, mode) : nullptr;
    auto* trigger = qobject_cast<TIFContextTrigger*>(item);
    // Becomes null when no trigger was created, so the next row starts afresh.
    FPrevious = trigger;
    if (trigger) {
        trigger->SetSystem(IsSystemRow(query));
        trigger->SetInactive(query.Fields(colInactive).AsInteger() == 1);
    }
    return item;
}

TIFTriggers::TIFTriggers(QObject* owner, TIFDatabase* database)
    : TIFContextTriggers(owner, MetaItemClassOf<TIFTrigger>())
{
    // A database already reached through the owner is kept; the argument only fills the gap.
    if (database && !GetDatabase())
        SetDatabase(database);
}

QByteArray TIFTriggers::OwnerName() const
{
    auto* item = qobject_cast<TMetaItem*>(GetOwner());
    return item ? item->GetName() : QByteArray();
}

void TIFTriggers::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                  TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    // Whatever the base class prepared is dropped, so each early return below leaves an empty
    // query.
    request.SQL.clear();
    request.Params.clear();
    auto* owner = qobject_cast<TMetaItem*>(GetOwner());
    if (!owner)
        return;
    // The view class is recognised by its qualified name as a string, so renaming that class or
    // its namespace requires a change here too.
    const TTriggerOwnerKind kind =
        owner->inherits("harlock::TIFView") ? tokViewOwner : tokTableOwner;
    auto* ownerCollection = qobject_cast<TMetaCollection*>(owner->GetCollection());
    // When the owner's whole collection is refreshing, one query reads the triggers of all owners
    // of that kind. It needs neither a relation name nor parameters.
    const bool bulk = ownerCollection && ownerCollection->IsRefreshing();
    const QByteArray relation = !ownerName.isEmpty() ? ownerName : owner->GetName();
    if (!bulk && relation.isEmpty())
        return;
    request.SQL = TriggerRefreshQuery(kind, bulk, !name.isEmpty());
    if (bulk)
        return;
    // The order matters: the relation fills P0 and the trigger name P1.
    request.Params = {QString::fromUtf8(relation)};
    if (!name.isEmpty())
        request.Params.append(QString::fromUtf8(name));
}

namespace {

void JoinScript(QString& script, const QString& part)
{
    // Skipping empty parts avoids stray blank lines between definitions.
    if (part.isEmpty())
        return;
    if (!script.isEmpty())
        script += QStringLiteral("\r\n\r\n");
    script += part;
}

void MoveStatements(TIFMetaItem* item, TIFCompileSequence* sequence)
{
    TIFCompileSequence* own = item->GetCompileSequence();
    // Appending is skipped without a target, or when the target is the trigger's own list. The own
    // list ends empty in any case, so its statements are not delivered again later.
    if (sequence && sequence != own && own->Count() > 0)
        sequence->AddStatements(*own);
    own->Clear();
}

} // namespace

QString TIFTriggers::GetDefinitionSQL(TIFCompileSequence* sequence)
{
    QString script;
    for (int32_t i = 0; i < Count(); ++i) {
        TIFTrigger* trigger = GetItem(i);
        if (trigger->GetSystem())
            continue;
        // Statements left from an earlier generation would otherwise be moved along with the new
        // ones.
        trigger->GetCompileSequence()->Clear();
        QString part;
        trigger->GetDefinitionText(part);
        JoinScript(script, part);
        MoveStatements(trigger, sequence);
    }
    return script;
}

QString TIFTriggers::GetChangesSQL(TIFCompileSequence* sequence)
{
    QString script;
    for (int32_t i = 0; i < Count(); ++i) {
        TIFTrigger* trigger = GetItem(i);
        // Goes by the modified state alone, which includes message changes; system triggers are
        // not filtered out here as they are in GetDefinitionSQL.
        if (!trigger->IsModified())
            continue;
        QString part;
        trigger->GetChangesText(part);
        JoinScript(script, part);
        MoveStatements(trigger, sequence);
    }
    return script;
}

QStringList TIFTriggers::ActiveUserTriggers() const
{
    QStringList names;
    for (int32_t i = 0; i < Count(); ++i) {
        TIFTrigger* trigger = GetItem(i);
        if (!trigger->GetSystem() && !trigger->GetInactive())
            names.append(QString::fromUtf8(trigger->GetName()));
    }
    return names;
}

TIFDBTriggers::TIFDBTriggers(QObject* owner)
    : TIFContextTriggers(owner, MetaItemClassOf<TIFDBTrigger>())
{
}

void TIFDBTriggers::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                    TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    request.Params.clear();
    request.SQL.clear();
    // Database triggers exist from Firebird 2.1 on.
    TIFDatabase* db = GetIFDatabase();
    // Only a connected server known to be older gets no query; an offline database still receives
    // the SQL text.
    if (db && !db->IsOffline() && !db->IsFirebird21Capable())
        return;
    // For database triggers the allOwners argument has no effect, and the trigger name, if given,
    // is bound as P0.
    request.SQL = TriggerRefreshQuery(tokDatabaseOwner, true, !name.isEmpty());
    if (!name.isEmpty())
        request.Params = {QString::fromUtf8(name)};
}

} // namespace harlock
