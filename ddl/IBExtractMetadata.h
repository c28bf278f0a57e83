#pragma once

#include "ddl/ExtractMetaData.h"
#include "ddl/IBExtractSources.h"
#include "ddl/Topological_Sort.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBScriptStatements.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <set>

class QIODevice;

namespace harlock {

class TFIBQuery;
class TIFCompileSequence;
class TIFDatabase;
class TIFMetaData;

// Phases of an extraction: the drop statements, then the definitions.
enum TIFExtractPhase : int { epDrop = 0, epCreate = 1 };

// Makes the sources of the kinds the model has. A later model that holds its
// own per-kind collections replaces this by a factory over them.
using TIFExtractSourceFactory =
    std::function<std::unique_ptr<TIFExtractKindSource>(TIFMetaData& extractor, TIFDBObject kind)>;
TIFExtractSourceFactory& ExtractSourceFactory();

// The statements of a script text, split at their terminators (SET TERM frames
// understood, strings and comments skipped); each statement without its
// terminator and without the comments in front of it. SET TERM statements
// themselves are left out.
QStringList SplitScriptStatements(const QString& text);

// The InterBase/Firebird metadata extractor: a whole database, or a selection
// with what it depends on, as one ordered script (definitions, drops, data,
// checks, foreign keys, privileges) with BLOB values in a BLOB file.
class TIFMetaData : public TMetaData, public TIFExtractContext {
public:
    TIFMetaData();
    ~TIFMetaData() override;

    // Create lists of the kinds (Tables is that of ifobTable).
    QStringList Domains, Generators, Exceptions, UDFs, BlobFilters, Views, Procedures, Triggers,
        Roles, DBTriggers, EmbeddedUsers, Collations, Functions, Packages;

    bool ArraysToFile = false;
    std::unique_ptr<TIFCompileSequence> CompileSequence;
    bool AddCreateDatabase = false;
    bool UseDropObjects = false;
    bool IncludeDescriptions = true;
    bool SetGenerators = true;
    bool AddConnect = false;
    bool WithDependencies = false;
    bool ExtractAll = false;
    // The password in CREATE DATABASE and CONNECT; off unless the user asks.
    bool IncludePassword = false;
    bool AddClientLibrary = false;
    bool AddTunneling = false;
    bool IncludeTriggerMessages = true;
    bool AddToScript = true;
    bool AddToSequence = true;
    bool AddJournal = false;
    bool AddSetAutoDDL = false;
    bool AutoDDLOn = false;
    QStringList ColumnPositions;
    QStringList DataTableOrder;

    void SetDatabase(TIFDatabase* database);
    TIFDatabase* GetExtractDatabase() const override;
    bool GetIncludePrivileges() const { return IncludePrivileges; }
    void SetIncludePrivileges(bool value) { IncludePrivileges = value; }

    // Fills the create list of every kind that has a source with all user
    // objects, and DataTables with every table (withData).
    void SelectAllObjects(bool withData);

    // The create list of a kind (nullptr for kinds outside the extract set).
    QStringList* CreateList(TIFDBObject kind);
    static bool InExtractSet(TIFDBObject kind);
    static bool InGrantSet(TIFDBObject kind);
    static QString DefinitionHeader(TIFDBObject kind);
    static QString DropHeader(TIFDBObject kind);

    // The source of a kind (made on first use), nullptr without one.
    TIFExtractKindSource* Source(TIFDBObject kind) override;
    // Rows of a query on the extraction's connection.
    void RunQuery(const QString& sql, const std::function<void(TFIBQuery&)>& row) override;

    void GetDatabaseVersion(int64_t& version) override;
    bool GetQuoteReserved() override;
    int GetSQLDialect() override;
    bool IsReservedName(const QString& name) override;
    QString GetBlobText(const TDataScriptField& field) override;
    QString DecodeText(const QByteArray& raw) override;
    void CheckDatabase() override;
    void ExtractMetadata(QIODevice* stream) override;

protected:
    void ReopenLimitedQuery(TExtractDataSource* dataSet, const QString& sourceName,
                            const QStringList& fields, int64_t recordNo) override;
    void AppendStatement(const QString& tableName, const QString& blockText,
                         const QString& statement, bool blankLine, QString& result) override;
    std::unique_ptr<TBaseCompressedBlobFile> CreateBlobFile(const QString& name) override;
    void GetCreateTableText(TExtractDataSource* dataSet, const QStringList& columns,
                            const QString& newName, const QString& tableName,
                            QString& text) override;
    void GetInsertText(const QString& tableName, const QString& columns, const QString& values,
                       QString& text) override;
    QList<TExtractColumn*> SelectColumns(TExtractDataSource* dataSet,
                                         const QStringList& fields) override;
    QString ColumnValue(TExtractColumn* column, bool& usesBlobFile) override;
    bool PrologueForEveryBlock() const override { return true; }
    int64_t BlockTextLimit() const override { return 10000000; }
    bool UsesPlainWriterRules() const override { return false; }
    void BlobPrologueWritten(const QString& statement) override;

private:
    struct TKindLists {
        // Working lists of one extraction, sorted.
        std::set<QString> Create, Drop, Grant;
    };

    void RefreshChecks();
    void RefreshComputedFields();
    void RefreshExpressionIndices();
    void RefreshCollationOrder();
    // The names of a kind in the order they are written.
    std::vector<QString> OrderedNames(TIFDBObject kind, const std::set<QString>& names);
    void CollectTableChecks(std::set<QString>& target, const QStringList& tables);
    void CollectSelection(TDepObjectList& list);
    void ApplySortResult(const TDepObjectList& reached, const TDepObjectList& dependents);
    void WriteDefinitionsByKind(QIODevice* stream);
    void WriteDefinitionsByDependencies(QIODevice* stream);
    void WriteChain(const TDepChain& chain, TIFExtractPhase phase, QIODevice* stream);
    void WriteChainList(const TDepObjectList& list, int mode, TIFExtractPhase phase,
                        QIODevice* stream);
    bool ShouldWriteObject(const QString& name, TIFDBObject kind, int mode, TIFExtractPhase phase);
    void WriteObject(const QString& name, TIFDBObject kind, int mode, TIFExtractPhase phase,
                     QIODevice* stream);
    void ApplyModeOptions(TIFDBObject kind, int mode);
    void RestoreModeOptions(TIFDBObject kind, int mode);
    void WriteColumnPositions(QIODevice* stream);
    void WriteDefaultCollations(QIODevice* stream);
    // The comments of the tables' indices.
    void WriteIndexComments(const QStringList& tables, QIODevice* stream);
    // COMMENT ON DATABASE and the comments of the packages' routines.
    // The comments of the database and of routines (those of packages, and stand-alone
    // procedures and functions) with their parameters, for the objects extracted.
    void WriteOwnComments(const QSet<QString>& packages, const QSet<QString>& procedures,
                          const QSet<QString>& functions, QIODevice* stream);
    void WriteAutoDDL(bool atEnd, QIODevice* stream);
    void WriteJournal(TIFExtractPhase phase, QIODevice* stream);
    void ReportProgressTotal();
    void CopyCreateListsToGrants();
    void WriteGrants(TIFDBObject kind, QIODevice* stream);
    // Every privilege of the database, with GRANTED BY where another than the
    // object's owner granted it.
    void WriteAllPrivileges(QIODevice* stream);
    void OrderDataTables();
    void WriteTableData(QIODevice* stream);
    void WriteStatementText(const QString& text, int kind, const QString& objectName,
                            QIODevice* stream);
    // The statements of one definition into the compile sequence and the script.
    void WriteDefinitionText(const QString& name, int code, bool drop, const QString& header,
                             const QString& text, QIODevice* stream);
    QString GetTargetTableName(const QString& name) const;
    std::set<QString>& WorkList(TIFDBObject kind, TIFExtractPhase phase);
    void PushOptions();
    void PopOptions();

    std::array<TKindLists, 32> FLists;
    std::set<QString> FCreateKeys, FDropKeys;
    // The objects the script defines (KeyOf keys).
    std::set<QString> FWrittenKeys;
    std::map<TIFDBObject, std::unique_ptr<TIFExtractKindSource>> FSources;
    std::vector<uint32_t> FOptionStack;
    bool FByDependencies = false;
    // Computed columns ("table.column") and collations in dependency order.
    std::vector<QString> FComputedOrder, FCollationOrder;
    // While definitions are written, triggers and expression indices are held
    // here to be written after the data.
    bool FHoldingForData = false;
    TDepObjectList FHeldForData;
    // Statements of objects already written that wait for the data.
    struct THeldStatements {
        QString Name;
        QString Header;
        QString Text;
        int Code;
    };
    std::vector<THeldStatements> FHeldStatements;
};

} // namespace harlock
