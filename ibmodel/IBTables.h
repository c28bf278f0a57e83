#pragma once

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMetaItems.h"
#include "metamodel/core/MetaObjects.h"

#include <QString>

#include <memory>

namespace harlock {

class TIFDatabase;
class TIFTriggers;

enum TIFTempTableType : int { tttNonTemp = 0, tttExternal, tttDelete, tttPreserve };

// A table with its columns, indices and constraints: read from the system
// tables, its complete definition and its drop.
class TIFTable : public TIFMetaItem {
    Q_OBJECT
    Q_PROPERTY(int TemporaryType READ TemporaryTypeValue)
public:
    static constexpr int sCreatingTable = 23;
    static constexpr uint8_t mkTemporaryType = 10;
    static constexpr uint8_t mkTableComment = 12;

    explicit TIFTable(TCollection* collection = nullptr);
    ~TIFTable() override;

    TIFTempTableType TemporaryType() const { return FTemporaryType; }
    int TemporaryTypeValue() const { return FTemporaryType; }
    void SetTemporaryType(TIFTempTableType value);
    static QString TemporaryTypeText(TIFTempTableType type);
    QString ExternalFile() const { return FExternalFile; }

    TIFFields* GetFields() const { return FFields.get(); }
    TIFIndices* GetIndices() const { return FIndices.get(); }
    TIFConstraints* GetConstraints() const { return FConstraints.get(); }
    TIFField* FindField(const QByteArray& name) const { return FFields->FindByName(name); }
    TIFPrimary* GetPrimaryKey() const;
    void SetComment(const QString& text) override;

    // Reads the table and its columns, indices and constraints.
    void LoadFromDatabase(TIFDatabase* database, const QByteArray& name);
    // CREATE TABLE, the constraints, the indices not behind constraints and,
    // with odoShowDescriptions, the comments of the table and its columns.
    QString GetCreateSQL();
    QString GetDropSQL(const QByteArray& name = {});
    QString GetCommentStatement(bool asParameter);

    TIFDatabase* GetIFDatabase() const;
    void SetStandaloneDatabase(TIFDatabase* database) { FStandaloneDatabase = database; }

    // As an item of the database's tables: loaded from a row of the tables
    // query, its columns, indices and constraints by the collection's bulk
    // refresh (or the table's reload).
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
    void AfterLoad(TIFMetaItem* source) override;
    TMetaItemsCollection* GetSubCollection(const QMetaObject* itemClass) const override;
    void GetCreateSQL(QString& text) override { text = GetCreateSQL(); }
    void GetDropSQLFor(const QByteArray& name, QString& text) override { text = GetDropSQL(name); }
    uint32_t GetNamesRefreshInterval() const override { return NeverStaleInterval; }
    // The table's trigger objects, loaded with the table.
    TIFTriggers* GetTriggerCollection() const { return FTriggerCollection; }

private:
    void WireColumn(TIFField* field);
    void LoadRow(TFIBQuery& query, TIFDatabase* database, bool relationTypes);

    std::unique_ptr<TIFFields> FFields;
    std::unique_ptr<TIFIndices> FIndices;
    std::unique_ptr<TIFConstraints> FConstraints;
    TIFTriggers* FTriggerCollection = nullptr; // attached; freed by the table
    TIFDatabase* FStandaloneDatabase = nullptr;
    TIFTempTableType FTemporaryType = tttNonTemp;
    QString FExternalFile;
    // Whether the server offered relation types when the table was read (the
    // definition may be written after the connection has gone).
    bool FRelationTypes = true;
};

// The tables of a database in name order, system tables included. A full
// refresh loads the columns, constraints and indices of all tables with one
// query per kind.
class TIFTables : public TIFTypedItemsCollection<TIFTable> {
    Q_OBJECT
public:
    explicit TIFTables(QObject* owner);
    uint32_t GetSubObjectKinds() const override;
    uint32_t GetRefreshInterval() const override { return 20000; }
    uint32_t GetNamesRefreshInterval() const override { return NeverStaleInterval; }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    // The names of the tables, system tables only with sooTables.
    void FillTableNames(QStringList& names);
    // Whether the server offered relation types when the query was made.
    bool RelationTypes() const { return FRelationTypes; }

private:
    bool FRelationTypes = false;
};

} // namespace harlock
