/*
 * Gives metadata objects and their collections a shared base that hands refresh, scripts, commit
 * and rollback to the entity controller of the owning database. An object takes its controller in
 * InitMetaObject and a collection takes its own in the constructor; where there is no TIFDatabase
 * the pointer stays null, and the delegating methods skip the controller. In the other direction,
 * a refresh fills a collection through its face: the face supplies the query and connection, turns
 * rows into items and finishes each loaded item. The TIFCollectionFace and TIFTablePart code gives
 * the same services to columns, indices and constraints, which reach the database through their
 * owner or a standalone setting.
 */
#include "ibmodel/IBMetaItems.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibQuery.h"

namespace harlock {

// ---- TIFMetaItem

TIFMetaItem::TIFMetaItem(TCollection* collection) : TMetaItem(collection)
{
    FCompileSequence = std::make_unique<TIFCompileSequence>(nullptr);
    FDescriptionSequence = std::make_unique<TIFCompileSequence>(nullptr);
}

TIFMetaItem::~TIFMetaItem()
{
    // The drop record is made while the sequences still exist.
    BeforeDestruction();
}

void TIFMetaItem::InitMetaObject(TCollection* collection)
{
    TMetaItem::InitMetaObject(collection);
    // Reset first, so an object initialised again without a TIFDatabase does not keep the
    // controller of an earlier one.
    FController = nullptr;
    if (TIFDatabase* db = GetIFDatabase())
        FController = db->GetEntityController();
}

TIFDatabase* TIFMetaItem::GetIFDatabase() const
{
    // Null both for no database and for a database of another class, so callers have to test the
    // result.
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

TIFMetaItemsCollection* TIFMetaItem::GetIFCollection() const
{
    return qobject_cast<TIFMetaItemsCollection*>(GetCollection());
}

void TIFMetaItem::GetDefinitionText(QString& text)
{
    // Cleared before the test, so that without a controller the caller gets an empty text and not
    // its old content.
    text.clear();
    if (FController)
        FController->GetDefinitionScript(this, text);
}

void TIFMetaItem::GetChangesText(QString& text)
{
    text.clear();
    if (FController)
        FController->GetChangesScript(this, text);
}

void TIFMetaItem::DoRefresh()
{
    if (FController)
        FController->RefreshItem(this);
}

void TIFMetaItem::Commit()
{
    if (FController)
        FController->CommitItem(this);
    // Keeps the base commit from running on an object that the controller's commit has destroyed;
    // no member may be used between the two.
    SkipIfDestroyed(this);
    TMetaItem::Commit();
}

void TIFMetaItem::Rollback()
{
    // Wholly the controller's work: unlike Commit, it does not go on to the base method.
    if (FController)
        FController->RollbackItem(this);
}

void TIFMetaItem::SetComment(const QString& text)
{
    // An unchanged text returns here, so it never records a modification.
    if (text == GetCommentText())
        return;
    TMetaItem::SetComment(text);
    // The text is stored in either case, but the change is recorded only when comments are
    // supported, which by default is false during an update.
    if (IsCommentSupported())
        AddModification(mkComment);
}

void TIFMetaItem::Invalidate()
{
    // The attached sequence is left alone: the object holds only a plain pointer to it and does
    // not own it.
    TMetaItem::Invalidate();
    FCompileSequence->Clear();
    FDescriptionSequence->Clear();
}

void TIFMetaItem::GetCommentStatement(bool asParameter, QString& text)
{
    text = DescriptionValue(GetCommentText(), asParameter);
}

QString TIFMetaItem::NamedDescriptionSQL(bool asParameter, const QString& kind,
                                         const QString& quotedName, const QString& table,
                                         const QString& nameColumn)
{
    // The COMMENT ON form takes the quoted name, while the UPDATE compares the stored name as
    // data, so that one goes in as a string literal: O'NEIL fills %4 as 'O''NEIL'. %1 is the
    // comment value, %2 the table and %3 the name column.
    return CommentStatement(
        GetIFDatabase(), kind + QLatin1Char(' ') + quotedName, GetCommentText(), asParameter,
        QStringLiteral("UPDATE %2 SET\r\nRDB$DESCRIPTION = %1\r\nWHERE %3 = %4;"), table,
        nameColumn, SqlStringLiteral(QString::fromUtf8(GetName())));
}

QString TIFMetaItem::GetDescriptionSQL(bool)
{
    return {};
}

void TIFMetaItem::GetRefreshRequest(TRefreshRequest& request)
{
    // Asks for this one object by name, with no owner filter. Outside a TIFMetaItemsCollection the
    // request stays as the caller passed it.
    if (TIFMetaItemsCollection* c = GetIFCollection())
        c->GetRefreshQuery(GetName(), QByteArray(), request);
}

bool TIFMetaItem::IsSameDefinition(TIFMetaItem* other)
{
    // Without a controller the answer is false, so two objects that cannot be compared count as
    // different.
    return FController && FController->IsSameDefinition(this, other);
}

// ---- TIFMetaItemsCollection

TIFMetaItemsCollection::TIFMetaItemsCollection(QObject* owner, TMetaNamedItemClass itemClass)
    : TMetaItemsCollection(owner, false, std::move(itemClass))
{
    if (TIFDatabase* db = GetIFDatabase()) {
        // The database's own collections come before any other of its objects' collections,
        // as when they were made at load: a refresh routes its rows by what exists first.
        db->PrepareCollections();
        // Taken once: nothing replaces the collection's controller later.
        FController = db->GetEntityController();
    }
}

TIFDatabase* TIFMetaItemsCollection::GetIFDatabase() const
{
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

TIFMetaItem* TIFMetaItemsCollection::IFItem(int32_t index) const
{
    return qobject_cast<TIFMetaItem*>(GetItem(index));
}

void TIFMetaItemsCollection::DoRefresh()
{
    if (FController)
        FController->RefreshCollection(this, 0);
}

void TIFMetaItemsCollection::DoRefreshNames()
{
    // The full refresh goes through the virtual DoRefresh, so a derived class's own version runs;
    // otherwise mode 1 asks for names only.
    if (FullRefreshOnly())
        DoRefresh();
    else if (FController)
        FController->RefreshCollection(this, 1);
}

void TIFMetaItemsCollection::AssignItems(TCollection* source)
{
    auto* items = qobject_cast<TMetaItemsCollection*>(source);
    // The controller has the first try. The base copy runs when there is no controller, when the
    // source is not a metadata collection, or when the controller returns false.
    if (FController && items && FController->AssignItems(this, items))
        return;
    TMetaItemsCollection::AssignItems(source);
}

void TIFMetaItemsCollection::Clear()
{
    TMetaItemsCollection::Clear();
    // The running position must restart with the emptied list, or it would point past its end.
    FPosition = 0;
}

void TIFMetaItemsCollection::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                             TRefreshRequest& request)
{
    // Owner name first, object name second: a derived class that adds the SQL has to keep to this
    // order. The base leaves the SQL empty.
    request.Params = {QString::fromUtf8(ownerName), QString::fromUtf8(name)};
    request.SQL.clear();
}

TIFMetaItem* TIFMetaItemsCollection::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    return FController ? FController->CreateItemFromQuery(this, query, mode) : nullptr;
}

TIFMetaItem* TIFMetaItemsCollection::CreateItemWithSystemFlag(TFIBQuery& query, int mode,
                                                              int systemColumn)
{
    // The qualified call bypasses virtual dispatch, so an override of CreateItemFromQuery can use
    // this helper without calling itself.
    TIFMetaItem* item = TIFMetaItemsCollection::CreateItemFromQuery(query, mode);
    // A rejected row gives no item, and its system column is then not read. Otherwise 1 sets the
    // flag, and 0 or a negative value clears it.
    if (item)
        item->SetSystem(query.Fields(systemColumn).AsInteger() > 0);
    return item;
}

bool TIFMetaItemsCollection::HaveSameDefinitions(TIFMetaItemsCollection* other)
{
    return FController && FController->HaveSameDefinitions(this, other);
}

void TIFMetaItemsCollection::GetChangesText(QString& text)
{
    text.clear();
    if (FController)
        FController->GetCollectionScript(this, text);
}

IConnectionInterface* TIFMetaItemsCollection::GetRefreshConnection()
{
    TIFDatabase* db = GetIFDatabase();
    return db ? db->GetConnectionInterface() : nullptr;
}

void TIFMetaItemsCollection::FinishRefreshedItem(void* item, int)
{
    // The cast is unchecked: the caller must pass a TIFMetaItem.
    auto* object = static_cast<TIFMetaItem*>(item);
    object->AfterLoad(nullptr);
    // Comes after AfterLoad, so that changes recorded while loading are dropped too and the object
    // starts unmodified.
    object->ClearModifications(false);
    // After a names refresh the definition has not been read, so the object must not count as
    // refreshed.
    if (!FNamesOnly)
        object->SetRefreshed(true);
}

void TIFMetaItemsCollection::NotifyItemLoaded(void* item)
{
    auto* object = static_cast<TIFMetaItem*>(item);
    FNotifications.ItemLoaded(object, object->GetName());
}

IMetaCollectionInterface* CollectionFace(TCollection* collection)
{
    // The interface is not a QObject, so qobject_cast cannot find it; dynamic_cast crosses from
    // one base to the other and gives null for a null collection.
    return dynamic_cast<IMetaCollectionInterface*>(collection);
}

// ---- TIFCollectionFace

TIFDatabase* TIFCollectionFace::FaceDatabase() const
{
    if (auto* db = qobject_cast<TIFDatabase*>(FFaceCollection->GetDatabase()))
        return db;
    // The collection itself knows no TIFDatabase, so the object that owns it is asked.
    TMetaObject* owner = FaceOwner();
    auto* item = qobject_cast<TMetaItem*>(owner);
    return item ? qobject_cast<TIFDatabase*>(item->GetDatabase()) : nullptr;
}

TMetaObject* TIFCollectionFace::FaceOwner() const
{
    return qobject_cast<TMetaObject*>(FFaceCollection->Owner());
}

bool TIFCollectionFace::OwnersRefreshing() const
{
    // Climbs from the collection to its owner and on to the owner's collection; a missing link
    // gives false.
    TMetaObject* owner = FaceOwner();
    TMetaCollection* owners = owner ? owner->GetCollection() : nullptr;
    return owners && owners->IsRefreshing();
}

void TIFCollectionFace::RefreshThroughOwner(uint32_t kinds)
{
    auto* owner = qobject_cast<TIFMetaItem*>(FaceOwner());
    TIFMetaItemsCollection* owners = owner ? owner->GetIFCollection() : nullptr;
    TEntityController* controller = owner ? owner->GetItemController() : nullptr;
    // A new owner has nothing on the server to reload, and without a collection or controller
    // there is nobody to run the query.
    if (!owners || !controller || owner->IsNew())
        return;
    controller->RefreshSubCollections(owners, owner->GetName(), kinds, false);
}

IConnectionInterface* TIFCollectionFace::GetRefreshConnection()
{
    TIFDatabase* db = FaceDatabase();
    return db ? db->GetConnectionInterface() : nullptr;
}

void TIFCollectionFace::FinishRefreshedItem(void* item, int)
{
    // Unlike the TIFMetaItemsCollection version, this has no AfterLoad step and marks the item
    // refreshed without a names-only test.
    auto* object = static_cast<TMetaObject*>(item);
    object->ClearModifications(false);
    object->SetRefreshed(true);
}

void TIFCollectionFace::RecordServerError(const EFIBError& error)
{
    // The error is kept on the database; without one it is dropped.
    if (TIFDatabase* db = FaceDatabase())
        db->SetLastError(error);
}

void TIFMetaItemsCollection::RecordServerError(const EFIBError& error)
{
    if (TIFDatabase* db = GetIFDatabase())
        db->SetLastError(error);
}

TIFTablePart::TIFTablePart()
    : FCompileSequence(std::make_unique<TIFCompileSequence>(nullptr)),
      FExtraSequence(std::make_unique<TIFCompileSequence>(nullptr))
{
}

// Protected and not virtual, so outside code cannot delete a column or index through a
// TIFTablePart pointer.
TIFTablePart::~TIFTablePart() = default;

TIFDatabase* TIFTablePart::IFDatabaseOf(const TMetaItem& self) const
{
    // The collection's database wins even when a standalone one has been set.
    if (auto* database = qobject_cast<TIFDatabase*>(self.GetDatabase()))
        return database;
    return FStandaloneDatabase;
}

QByteArray TIFTablePart::OwnerNameOf(const TMetaItem& self) const
{
    // An existing owner decides, even if its name is empty; the standalone name serves only a part
    // with no owner.
    if (TMetaObject* owner = self.GetOwnerObject())
        return owner->GetName();
    return FStandaloneOwnerName;
}

} // namespace harlock
