#pragma once

#include "ddl/ExtractMetaData.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBJournals.h"
#include "ibmodel/IBMetaItems.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace harlock {

class TFIBQuery;
class TFIBXSQLVAR;
class TIBGrants;
class TIFDatabase;
class TIFMetaItem;
class TIFMetaItemsCollection;
class TIFTable;
class TIFTables;

// One object as the extractor writes it, under the definition options in effect.
struct TIFExtractedObject {
    QString Name;
    QString CreateText;
    QString DropText;
    // Statement kind codes of the create and drop statements.
    int CreateCode = 175;
    int DropCode = 175;
    // The model object, for OnBeforeObject (may be none).
    QObject* Item = nullptr;
    // Create statements that wait until the data is loaded (a computed column's NOT NULL:
    // the server checks it on every insert), with their statement kind code.
    QString AfterDataText;
    int AfterDataCode = 175;
};

// What the extractor knows of one object kind: the names of its user objects
// and, for one name, the object's texts. Each kind of the model is one source;
// kinds without a source are left out of the script.
class TIFExtractKindSource {
public:
    virtual ~TIFExtractKindSource() = default;
    virtual TIFDBObject Kind() const = 0;
    // The names of all user objects of the kind (refreshed when outdated).
    virtual QStringList ObjectNames() = 0;
    // Finds the object (refreshed when outdated) and fills its texts; false when
    // the database has no such object. Server errors propagate.
    virtual bool GetObject(const QString& name, TIFExtractedObject& object) = 0;
    // Forgets what was read (the objects are read again on their next use).
    virtual void Reset() {}
};

// What a source asks of the extractor that owns it.
class TIFExtractContext {
public:
    virtual ~TIFExtractContext() = default;
    virtual TIFDatabase* GetExtractDatabase() const = 0;
    // The source of a kind (made on first use), nullptr without one.
    virtual TIFExtractKindSource* Source(TIFDBObject kind) = 0;
    // Rows of a query on the extraction's connection.
    virtual void RunQuery(const QString& sql, const std::function<void(TFIBQuery&)>& row) = 0;
};

// The source of a kind over the model's own objects (nullptr for kinds without one).
std::unique_ptr<TIFExtractKindSource> CreateDefaultExtractSource(TIFExtractContext& extractor,
                                                                 TIFDBObject kind);

// The tables with their columns, indices and constraints: the database's own
// collection, read in bulk once per extraction; without one each table is read
// whole on first use.
class TIFTableExtractSource : public TIFExtractKindSource {
public:
    explicit TIFTableExtractSource(TIFDatabase* database) : FDatabase(database) {}
    ~TIFTableExtractSource() override;
    TIFDBObject Kind() const override { return ifobTable; }
    QStringList ObjectNames() override;
    bool GetObject(const QString& name, TIFExtractedObject& object) override;
    void Reset() override;
    // The table read from the database, or nullptr when there is none.
    TIFTable* Table(const QString& name);

private:
    TIFTables* Collection();
    TIFDatabase* FDatabase;
    bool FRefreshed = false;
    QHash<QString, std::shared_ptr<TIFTable>> FTables;
};

// Parts of tables written apart from them: computed columns (TABLE.FIELD),
// checks and expression indices (by name, with their table).
class TIFTablePartExtractSource : public TIFExtractKindSource {
public:
    TIFTablePartExtractSource(TIFExtractContext& extractor, TIFDBObject kind)
        : FExtractor(extractor), FKind(kind)
    {
    }
    TIFDBObject Kind() const override { return FKind; }
    QStringList ObjectNames() override { return {}; }
    bool GetObject(const QString& name, TIFExtractedObject& object) override;
    void SetOwner(const QString& name, const QString& table) { FOwners.insert(name, table); }

protected:
    TIFExtractContext& FExtractor;
    TIFDBObject FKind;
    QHash<QString, QString> FOwners;
};

class TIFCheckExtractSource : public TIFTablePartExtractSource {
public:
    explicit TIFCheckExtractSource(TIFExtractContext& extractor)
        : TIFTablePartExtractSource(extractor, ifobCheck)
    {
    }
};

class TIFExpressionIndexExtractSource : public TIFTablePartExtractSource {
public:
    explicit TIFExpressionIndexExtractSource(TIFExtractContext& extractor)
        : TIFTablePartExtractSource(extractor, ifobExpressionIndex)
    {
    }
};

// A kind read through one collection of the object model: the collection is
// refreshed when outdated, its user objects give the names, each item its
// definition and drop texts.
class TIFCollectionExtractSource : public TIFExtractKindSource {
public:
    // owned: the source made the collection and frees it; otherwise it is the
    // database's own.
    TIFCollectionExtractSource(TIFDBObject kind, TIFMetaItemsCollection* collection,
                               bool owned = true);
    ~TIFCollectionExtractSource() override;
    TIFDBObject Kind() const override { return FKind; }
    QStringList ObjectNames() override;
    bool GetObject(const QString& name, TIFExtractedObject& object) override;
    void Reset() override;
    TIFMetaItemsCollection* Collection() const { return FCollection; }

protected:
    void EnsureRefreshed();
    TIFDBObject FKind;
    QPointer<TIFMetaItemsCollection> FCollection;
    bool FOwned = true;
    bool FRefreshed = false;
};

// The triggers of tables and views, read per relation.
class TIFTriggerExtractSource : public TIFExtractKindSource {
public:
    explicit TIFTriggerExtractSource(TIFExtractContext& extractor) : FExtractor(extractor) {}
    TIFDBObject Kind() const override { return ifobTrigger; }
    QStringList ObjectNames() override;
    bool GetObject(const QString& name, TIFExtractedObject& object) override;
    void Reset() override;

private:
    void ReadOwners();
    TIFMetaItemsCollection* RelationTriggers(const QString& relation);

    TIFExtractContext& FExtractor;
    bool FOwnersRead = false;
    QStringList FNames;
    QHash<QString, QString> FOwners;
    QHash<QString, QPointer<TIFMetaItemsCollection>> FCollections;
};

// The privileges of the database (no objects of their own).
class TIFGrantsExtractSource : public TIFExtractKindSource {
public:
    explicit TIFGrantsExtractSource(TIFDatabase* database);
    ~TIFGrantsExtractSource() override;
    TIFDBObject Kind() const override { return ifobGrant; }
    QStringList ObjectNames() override { return {}; }
    bool GetObject(const QString&, TIFExtractedObject&) override { return false; }
    void Reset() override { FRefreshed = false; }
    // Refreshed on first use in an extraction.
    TIBGrants* Grants();

private:
    QPointer<TIBGrants> FGrants;
    bool FRefreshed = false;
};

// The journal of an InterBase 8 database, when a reader of its settings is set.
class TIFJournalExtractSource : public TIFExtractKindSource {
public:
    explicit TIFJournalExtractSource(TIFDatabase* database) : FDatabase(database) {}
    TIFDBObject Kind() const override { return ifobJournal; }
    QStringList ObjectNames() override { return {}; }
    bool GetObject(const QString&, TIFExtractedObject&) override { return false; }
    // The CREATE JOURNAL statement, empty when the database has no journal.
    QString CreateStatement();
    std::function<std::optional<TIBJournalSettings>(TIFDatabase*)> ReadSettings;

private:
    TIFDatabase* FDatabase;
};

// The rows of a select on the extraction's connection and transaction, as the
// data writer reads them.
class TFIBQueryExtractSource : public TExtractDataSource {
public:
    TFIBQueryExtractSource(TIFDatabase* database, const QString& sql);
    ~TFIBQueryExtractSource() override;

    bool Active() const override;
    void Open() override;
    void Close() override;
    void First() override;
    bool Eof() const override;
    void Next() override;
    bool IsEmpty() const override { return FEmpty; }
    int FieldCount() const override { return int(FColumns.size()); }
    TExtractColumn* Field(int index) override;

    // The data-set field type of a result column.
    static TFieldType FieldTypeOf(const TFIBXSQLVAR& var);

private:
    class TColumn;
    std::unique_ptr<TFIBQuery> FQuery;
    std::vector<std::unique_ptr<TColumn>> FColumns;
    bool FEmpty = true;
};

} // namespace harlock
