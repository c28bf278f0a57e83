#pragma once

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMetaItems.h"
#include "metamodel/core/MetaObjects.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TFIBCancelWatch;

class TIBGrants;
class TIFAutoincrement;
class TIFDatabase;
class TIFTable;
class TIFTriggers;

enum TIFTempTableType : int { tttNonTemp = 0, tttExternal, tttDelete, tttPreserve };

// The definition of a procedure that feeds an autoincrement column, its
// statements into the sequence; unset, the database's procedure writes it.
using TAutoincProcedureHook = std::function<QString(
    TIFDatabase* database, const QByteArray& procedure, TIFCompileSequence* sequence)>;
TAutoincProcedureHook& AutoincProcedureDefinitionHook();

// A purge run stopped by its caller.
class EPurgeCancelled : public EQuietException {
public:
    using EQuietException::EQuietException;
};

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
    // The file of an external table (a new table's; read tables take theirs from the server).
    void SetExternalFile(const QString& file) { FExternalFile = file; }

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

    // ---- alteration, purge, autoincrement and privileges (IBTableAlter.cpp)
    static constexpr int sAlteringTable = 25;
    static constexpr int sExecutingStatement = 35;
    static constexpr int sDeletingData = 175;
    static constexpr int sAlteringTrigger = 71;
    static constexpr uint8_t mkPendingStatement = 5;
    // Purge options.
    enum : uint8_t { poDeactivateTriggers = 1, poRecomputeStatistics = 2, poChangeDeleteRule = 4 };

    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    // Whether a change of the temporary type is written with CASCADE (InterBase).
    bool Cascade() const { return FCascade; }
    void SetCascade(bool value) { FCascade = value; }
    // New sub-objects of an existing table, marked new (at the end, or at a
    // position of the collection).
    TIFField* NewField(const QByteArray& name, int position = -1);
    TIFIndex* NewIndex(const QByteArray& name);
    TIFConstraint* NewConstraint(TIFConstraintType type, const QByteArray& name);
    // A statement of the table that waits for the next alteration.
    void AddPendingStatement(int kindCode, const QString& objectName, const QString& sql);
    // Drops a column, index or constraint of the table: its drop statement joins
    // the table's pending statements and the object is freed.
    void DropSubObject(TMetaObject* object);

    // The statements for the table's pending changes (the whole definition for a
    // new table, the drop for a dropped one, else the alteration and the comment),
    // also queued into the compile sequence.
    QString GetChangesSQL();
    QString GetAlterSQL();
    // The alteration with the comment change, for the entity controller.
    void GetAlterSQL(QString& text) override;
    // The statements of the last definition (GetCreateSQL): the description sequence.
    TIFCompileSequence* GetExtraSequence() const { return GetDescriptionSequence(); }

    // A column with its position before the computed columns were placed.
    struct TColumnPlace {
        QByteArray Name;
        int FormerIndex = 0;
    };
    // Places every computed column after the columns its expression names, in
    // the collection and in Pos (keepUnchangedComputed leaves unmodified
    // computed columns where they are); the list holds every column.
    void OrderColumnsByDependencies(QList<TColumnPlace>& list, bool keepUnchangedComputed);
    // The POSITION statements that move the placed columns back; the columns get
    // their former places again.
    void AddPositionStatements(QString& text, TIFCompileSequence* sequence,
                               const QList<TColumnPlace>& list);
    // The keys dropped and re-created around a type change of the column: the
    // table's primary and foreign keys over it and, when there is one, the other
    // tables' foreign keys that reference the column.
    QList<TIFField::TDependentKey> CollectDependentKeys(TIFField* column);

    // Purge: the options the purge service sets, the statements that empty the
    // table (built only, nothing runs) and the statements that put triggers and
    // delete rules back after a failed or cancelled run.
    uint8_t PurgeOptions() const { return FPurgeOptions; }
    TIFRIAction PurgeDeleteRule() const { return FPurgeRule; }
    void SetPurgeOptions(uint8_t options, TIFRIAction deleteRule)
    {
        FPurgeOptions = options;
        FPurgeRule = deleteRule;
    }
    void BuildPurgeSequence();
    // Runs the purge sequence statement by statement, each committed on its own;
    // when a statement fails or the run is cancelled before the rows are gone,
    // the triggers and delete rules changed so far are put back and the error
    // propagates (EPurgeCancelled for a cancel). The watch, armed while the changes and
    // the deletion run, can cancel them on the server; it is never armed while they are
    // put back.
    void RunPurgeSequence(const std::function<bool()>& cancelled = {}, TFIBCancelWatch* watch = nullptr);

    // Fills the autoincrement description of a column: the first trigger of the
    // table that assigns GEN_ID of an existing generator to it, and the first
    // procedure that calls GEN_ID on that generator (read from the server).
    void FindAutoincrement(TIFField* column, TIFAutoincrement& description);
    // The names of the columns such a trigger feeds, found for all columns at once.
    QSet<QByteArray> FindAutoincrementColumns();
    // The table's GRANT statements from the grant list, queued into the sequence.
    QString GetGrantsSQL(TIBGrants* grants, TIFCompileSequence* sequence);
    // The definition carries the table's privileges: the GRANT statements from
    // the database's grants (refreshed first with odoRefreshGrants) join the text
    // and the description sequence.
    bool SupportsGrants() override { return true; }
    void GetGrantsSQL(QString& text) override;

    // As an item of the database's tables: loaded from a row of the tables
    // query, its columns, indices and constraints by the collection's bulk
    // refresh (or the table's reload).
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
    void AfterLoad(TIFMetaItem* source) override;
    TMetaItemsCollection* GetSubCollection(const QMetaObject* itemClass) const override;
    void GetCreateSQL(QString& text) override { text = GetCreateSQL(); }
    void GetDropSQLFor(const QByteArray& name, QString& text) override { text = GetDropSQL(name); }
    uint32_t GetNamesRefreshInterval() const override { return NeverStaleInterval; }
    // A copy takes the columns, indices, constraints and triggers with it.
    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    // What the table depends on and what depends on it.
    TIFDependencies* Dependencies() const { return FDependencies.get(); }
    // The table's trigger objects, loaded with the table.
    TIFTriggers* GetTriggerCollection() const { return FTriggerCollection; }

private:
    void WireColumn(TIFField* field);
    // Calls add with the table's primary key and each of its foreign keys that holds the column.
    void ForOwnKeysOver(const QString& column,
                        const std::function<void(TIFConstraint*)>& add) const;
    void LoadRow(TFIBQuery& query, TIFDatabase* database, bool relationTypes);
    QString ColumnChanges(TIFField* field);
    void AlterSubObjects(QString& text, TObjectDefinitionOptions options);
    void Queue(QString& text, TIFCompileSequence* sequence, int kindCode, const QString& objectName,
               QString sql, bool blankLine = false);
    QString PositionStatement(const QByteArray& column, int index) const;

    struct TPurgeStep;
    std::vector<std::shared_ptr<TPurgeStep>> FPurgeSteps;
    uint8_t FPurgeOptions = 0;
    TIFRIAction FPurgeRule = ibriNone;
    bool FCascade = false;

    std::unique_ptr<TIFFields> FFields;
    std::unique_ptr<TIFIndices> FIndices;
    std::unique_ptr<TIFConstraints> FConstraints;
    std::unique_ptr<TIFDependencies> FDependencies;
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
