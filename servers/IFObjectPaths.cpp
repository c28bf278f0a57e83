/*
 * Turns object names into the captions the explorer shows and back into model objects, and
 * prepares names, combos and scratch copies for editors. The path routines ask GetIFServer for the
 * installed server, map the object type to a caption kind, and look the object up only when its
 * relation is not already known. CheckNewObjectName searches several collections before it changes
 * the caller's name. CloneDatabase and FreeClonedDatabase form a pair that shares the map in
 * ClonedRepositories, so a copy from the first should be released through the second.
 */
#include "servers/IFObjectPaths.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/RefreshableCollection.h"
#include "servers/IFServer.h"

#include <QComboBox>
#include <QHash>

#include <memory>

namespace harlock {

namespace {

// The node kind of the caption of a sub-object type (fields, constraints, indices and
// triggers, which the database also lists apart from their tables); nkNone for any other.
int32_t CaptionKind(int32_t type)
{
    // Computed fields share the field caption, because ObjectTypeToNodeKind maps both types to the
    // same kind. Object types left to the default get no table part in their path.
    switch (type) {
    case ifobField:
    case ifobComputedField:
    case ifobPrimary:
    case ifobForeign:
    case ifobUnique:
    case ifobCheck:
    case ifobIndex:
    case ifobTrigger:
        return ObjectTypeToNodeKind(TIFDBObject(type));
    default:
        return nkNone;
    }
}

// The sub-object of a type in the database's light list of that type (a light entry or a
// full object).
TMetaNamedItem* FindSubObject(TIFDatabase* db, int32_t type, const QString& name)
{
    TIFServer* server = GetIFServer();
    const int32_t kind = CaptionKind(type);
    if (kind == nkNone)
        return nullptr;
    TRefreshableMetaCollection* list =
        server ? server->GetAnyCollection(TBaseServer::ObjectKindGroup(kind), db, false) : nullptr;
    // GetAnyCollection answers nullptr for groups such as ogFields and ogIndices, and there may be
    // no server at all; the database's own collection of the type is then searched.
    if (!list)
        list = db->GetObjectCollection(type);
    if (!list)
        return nullptr;
    auto find = [&] { return qobject_cast<TMetaNamedItem*>(list->FindByName(name.toUtf8(), -1)); };
    TMetaNamedItem* found = find();
    // An object created since the names were last read is not in the list yet, so one re-read and
    // a second search follow a miss. A second miss answers nullptr.
    if (!found) {
        list->RefreshNames();
        found = find();
    }
    return found;
}

// Taken by an item other than the one that is named (which keeps its own name).
bool NameTaken(const QList<TRefreshableMetaCollection*>& collections, const QString& name,
               const QObject* own)
{
    // With a null own, each hit counts as taken. A null collection in the list is skipped.
    for (TRefreshableMetaCollection* collection : collections)
        if (const QObject* found = collection ? collection->FindByName(name.toUtf8(), -1) : nullptr;
            found && found != own)
            return true;
    return false;
}

QString MakeUnique(const QList<TRefreshableMetaCollection*>& collections, const QString& name,
                   const QObject* own)
{
    if (!NameTaken(collections, name, own))
        return name;
    // The number is added to the original name, not to the last candidate: with ID and ID1 taken,
    // the result is ID2.
    for (int i = 1;; ++i) {
        const QString candidate = name + QString::number(i);
        if (!NameTaken(collections, candidate, own))
            return candidate;
    }
}

} // namespace

TIFServer* GetIFServer()
{
    // A server of another kind fails the cast, so callers must be ready for nullptr.
    return dynamic_cast<TIFServer*>(GetBaseServer());
}

void GetObjectExplorerPath(TMetaDatabase* database, const QString& name, int32_t objectType,
                           QString& path)
{
    TIFServer* server = GetIFServer();
    const int32_t kind = ObjectTypeToNodeKind(TIFDBObject(objectType));
    // A dotted sub-object name already holds its relation, so the path is built from the text and
    // no list is searched.
    if (server && server->IsSubObjectKind(kind) && name.contains(QLatin1Char('.'))) {
        path = BuildExplorerPath(database, name, kind);
        return;
    }
    auto* db = qobject_cast<TIFDatabase*>(database);
    const int32_t captionKind = CaptionKind(objectType);
    if (db && server && captionKind >= 0) {
        if (TMetaNamedItem* found = FindSubObject(db, objectType, name)) {
            // Reading the table through the Qt property works for a light entry and for a full
            // object alike; an item without that property gives an empty table name.
            const QString table = QString::fromUtf8(found->property("TableName").toByteArray());
            path = server->BuildCaption(captionKind, nkTable, QString::fromUtf8(found->GetName()),
                                        {}, table, {}, {});
            return;
        }
    }
    path = name;
}

QString GetObjectExplorerPath(TMetaDatabase* database, const QString& name, int32_t objectType,
                              const QString& relation)
{
    TIFServer* server = GetIFServer();
    const int32_t captionKind = CaptionKind(objectType);
    if (server && captionKind >= 0 && !relation.isEmpty() && !name.contains(QLatin1Char('.')))
        return server->BuildCaption(captionKind, nkTable, name, {}, relation, {}, {});
    QString path;
    GetObjectExplorerPath(database, name, objectType, path);
    return path;
}

namespace {

// The constraint kinds: the node kind of the explorer's constraint nodes, the object group
// of the constraint collections, the constraint type and the model kind.
struct TConstraintKind {
    TNodeKind Kind;
    TObjectGroup Group;
    TIFConstraintType Type;
    TIFDBObject ModelKind;
};
// Both conversions below search these rows, so a new constraint kind needs one row here.
constexpr TConstraintKind kConstraintKinds[] = {
    {nkPrimaryKey, ogPrimaryKeys, ibctPrimary, ifobPrimary},
    {nkForeignKey, ogForeignKeys, ibctForeign, ifobForeign},
    {nkCheck, ogChecks, ibctCheck, ifobCheck},
    {nkUnique, ogUniqueKeys, ibctUnique, ifobUnique},
};

} // namespace

int32_t ConstraintKindToType(int32_t group)
{
    for (const TConstraintKind& row : kConstraintKinds)
        if (row.Group == group)
            return row.Type;
    return ibctUnknown;
}

int32_t ConstraintTypeOfNode(int32_t kind)
{
    for (const TConstraintKind& row : kConstraintKinds)
        if (row.Kind == kind)
            return row.Type;
    return ibctUnknown;
}

std::function<bool(const QString& text)>& NewObjectNameQuestion()
{
    // The function is handed out by reference, so assigning to the result installs the question
    // for later calls.
    static std::function<bool(const QString&)> question;
    return question;
}

bool CheckNewObjectName(QString& name, int32_t objectType, TMetaItemsCollection* collection,
                        TMetaObject* object, bool upperCase)
{
    if (name.isEmpty())
        return false;
    // Without a collection, or with one of another database class, the name is accepted as it is:
    // neither uniqueness nor letter case is looked at.
    auto* db = collection ? qobject_cast<TIFDatabase*>(collection->GetDatabase()) : nullptr;
    if (!db)
        return true;
    // The database's light list of the kind too: constraint, index and trigger names are
    // unique across the tables.
    QList<TRefreshableMetaCollection*> collections{collection};
    std::unique_ptr<TRefreshableMetaCollection> temporary;
    if ((objectType >= 5 && objectType <= 9) || objectType == 14) {
        TRefreshableMetaCollection* slot = nullptr;
        db->CreateObjectCollection(slot, objectType, true);
        // CreateObjectCollection returns the new list through slot; the unique_ptr takes it over,
        // so it is freed on each way out.
        temporary.reset(slot);
        if (temporary) {
            temporary->RefreshNames();
            collections << temporary.get();
        }
        if (objectType == 14)
            if (TRefreshableMetaCollection* ddl = db->GetObjectCollection(ifobDBTrigger)) {
                ddl->CheckRefreshNames();
                collections << ddl;
            }
    }
    const QString unique = MakeUnique(collections, name, object);
    // From here on collections still holds the pointer of the freed list, so it must not be
    // searched again.
    temporary.reset();
    // An object that has no name yet gets the generated one without a question. A named object, or
    // none at all, leads to the question.
    if (unique != name && (!object || !object->GetName().isEmpty())) {
        TBaseServer* server = GetBaseServer();
        QString text = Loc("sParamNameExists",
                           "%s named %s already exists.\r\nGenerate the unique name automatically?");
        const int32_t kind = ObjectTypeToNodeKind(TIFDBObject(objectType));
        // Each pass replaces the first remaining %s, so the kind caption fills the first place and
        // the name the second, as in "Index named IX1 already exists."
        for (const QString& part : {server ? server->GetKindCaption(kind) : QString(), name})
            if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
                text.replace(at, 2, part);
        const auto& ask = NewObjectNameQuestion();
        if (ask && !ask(text))
            return false;
    }
    name = unique;
    if (upperCase && db->IsCapitalizingNames())
        name = name.toUpper();
    return true;
}

void FillCollationCombo(TMetaDatabase* database, QComboBox* combo, int32_t charsetId)
{
    if (!combo)
        return;
    // Clearing and filling would otherwise send the combo's change signals to its listeners.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(Loc("sUndefined", "not defined"), -1);
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (auto* collations =
            db ? qobject_cast<TIFCollations*>(db->GetObjectCollection(ifobCollation)) : nullptr)
        for (int32_t i = 0; i < collations->Count(); ++i) {
            TIFCollation* collation = collations->GetItem(i);
            if (collation && collation->GetCharsetID() == charsetId)
                combo->addItem(QString::fromUtf8(collation->GetName()), collation->CollationID());
        }
    // A visible, enabled combo starts on "not defined"; a hidden or disabled one has no current
    // entry.
    combo->setCurrentIndex(combo->isVisible() && combo->isEnabled() ? 0 : -1);
}

TIFRepository* CreateRepositoryForHost(TMetaDatabase* database)
{
    // The repository has no parent, so the caller owns it. It stays without a host when the
    // database has no registered one.
    auto* repository = new TIFRepository();
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (TIFHost* host = db ? db->GetRegisteredHost() : nullptr)
        repository->AddHost()->Assign(host);
    return repository;
}

namespace {

QHash<TIFDatabase*, TIFRepository*>& ClonedRepositories()
{
    // Filled by CloneDatabase and emptied by FreeClonedDatabase; the key is the copy, the value
    // the repository that owns it.
    static QHash<TIFDatabase*, TIFRepository*> repositories;
    return repositories;
}

} // namespace

TIFDatabase* CloneDatabase(TMetaDatabase* database)
{
    TIFRepository* repository = CreateRepositoryForHost(database);
    TIFDatabase* copy = repository->AddIFDatabase();
    ClonedRepositories().insert(copy, repository);
    if (database)
        copy->AssignSettings(database);
    return copy;
}

void FreeClonedDatabase(TIFDatabase*& database)
{
    if (!database)
        return;
    // The scratch repository CloneDatabase made for the copy (its list of databases is not
    // a child of the repository, so the parents do not lead there).
    TIFRepository* repository = ClonedRepositories().take(database);
    // Reached with a null repository when the map does not know the copy; the parents are then
    // searched for one.
    for (QObject* o = database->parent(); o && !repository; o = o->parent())
        repository = qobject_cast<TIFRepository*>(o);
    TIFDatabase* copy = database;
    // The caller's variable is cleared before the delete, so it holds no stale pointer while
    // destructors run.
    database = nullptr;
    // The repository owns its databases; a copy outside one goes alone.
    if (repository)
        delete repository;
    else
        delete copy;
}

} // namespace harlock
