#pragma once

#include "ibmodel/IBMeta.h"
#include "metamodel/project/MetaProject.h"

#include <QPointer>

namespace harlock {

// A database of the InterBase/Firebird model changed offline: it holds its own
// copies of a source database's objects, answers connection and server
// questions from the source, records drops as script items with an undo
// history, and applies its changes to the source through the compile-sequence
// runner (the compile executor hook the application installs).
class TIFProject : public TIFDatabase {
    Q_OBJECT
    Q_PROPERTY(harlock::TRefreshableMetaCollection* Tables READ TablesCollection CONSTANT)
    Q_PROPERTY(harlock::TRefreshableMetaCollection* Views READ ViewsCollection CONSTANT)
    Q_PROPERTY(harlock::TRefreshableMetaCollection* Procedures READ ProceduresCollection CONSTANT)
    Q_PROPERTY(harlock::TRefreshableMetaCollection* ConstraintList READ ConstraintList CONSTANT)
    Q_PROPERTY(harlock::TIFProjectScriptItems* ScriptList READ ScriptList CONSTANT)
public:
    explicit TIFProject(TCollection* collection = nullptr);
    ~TIFProject() override;
    void InitMetaObject(TCollection* collection) override;

    TRefreshableMetaCollection* TablesCollection() const { return GetObjectCollection(ifobTable); }
    TRefreshableMetaCollection* ViewsCollection() const { return GetObjectCollection(ifobView); }
    TRefreshableMetaCollection* ProceduresCollection() const
    {
        return GetObjectCollection(ifobProcedure);
    }
    TRefreshableMetaCollection* ConstraintList() const { return GetObjectCollection(ifobPrimary); }
    TIFProjectScriptItems* ScriptList() const { return FProject.ScriptList(); }
    TMetaProject& Project() { return FProject; }

    TIFDatabase* Source() const { return FSource.data(); }
    bool SourceConnected() const { return FSourceConnected; }
    // Binds the project to a source (its connection state taken after the
    // kinds named so far are loaded).
    void Assign(TPersistent* source) override;
    // Binds to the source and loads the kinds named so far by names only.
    void AssignObjects(TIFDatabase* source) override;
    using TIFDatabase::AssignObjects;
    // Clear, then from a connected source the kinds (0: domains, tables,
    // views, procedures, triggers, roles and grants) by names only.
    void LoadFromDatabase(uint32_t kinds);
    static constexpr uint32_t DefaultNameKinds =
        (1u << 0) | (1u << 1) | (1u << 2) | (1u << 11) | (1u << 14) | (1u << 26) | (1u << 27);
    // Loads the kinds (bit k: TIFDBObject k) from the source: fully the first
    // set, by names only the second. Mode 1 and 2 keep project collections
    // loaded within 120,000 and 1,800,000 ms; a source collection loaded within
    // 1,800,000 ms is copied, others are read through the source's connection; mode
    // TMetaProject::LoadFromServer reads every kind through the connection.
    // The failures of single kinds are raised together at the end.
    void LoadObjects(uint32_t fullKinds, uint32_t nameKinds, int mode);

    bool IsModified() const override;
    // project: one modification "project" of kind altered stands for the
    // project's changes; otherwise inherited and the script items emptied.
    // Nothing while loading or committing.
    void ClearModifications(bool project) override;
    // Keeps only the sub-object drops.
    void AfterChange() override;
    void RevertChanges() override;
    void Commit() override;
    // The script items' drop statements and the objects' changes, with the
    // waiting statements, go to the runner with the source as target. A
    // refusing runner raises ETransactionRollback; the compile sequence is
    // emptied in every case. Without a runner or a source nothing runs and
    // ECommitNotPossible is raised; the changes stay pending.
    void ApplyCompileSequence();
    void Clear();
    // The designer's project stream: byte-order mark, then the project's XML; withHistory
    // makes the recorded drops undoable.
    void LoadFromStream(QIODevice& stream, bool withHistory = false);

    // Drops an object of the project: a script item with a history step, then
    // the object leaves its collection.
    void DropObject(TMetaObject* object) { FProject.DropObject(object); }
    // Drops the keys of the table that name a column it no longer has; each key's drop
    // goes into the script before that column's, which the server refuses while the key
    // stands.
    void DropKeysOfDroppedColumns(TIFTable* table);
    TIFProjectScriptItem* AddScriptItem(TMetaObject* object, bool withHistory)
    {
        return FProject.AddScriptItem(object, withHistory);
    }
    void AddHistory(TMetaObject* object, bool drop) { FProject.AddHistory(object, drop); }
    void ClearHistory() { FProject.ClearHistory(); }
    bool CanUndo() const { return FProject.CanUndo(); }
    bool CanRedo() const { return FProject.CanRedo(); }
    void Undo() { FProject.Undo(); }
    void Redo() { FProject.Redo(); }

    // The source's answers; none, empty, false or 0 without a source.
    bool GetConnected() const override { return FSourceConnected; }
    QByteArray GetLogin() const override;
    QByteArray GetPassword() const override;
    bool DoConnect() override;
    bool DoDisconnect() override;
    void OpenQuery(const QString& sql) override;
    QByteArray GetAlias() const override;
    void SetAlias(const QByteArray& value) override;
    QByteArray GetHost() const override;
    IConnectionController* GetConnectionController() const override;
    IConnectionInterface* GetConnectionInterface() const override;
    // Without a source: true.
    bool IsCapitalizingNames() const override;
    // Without a source: the project's own settings.
    bool CapitalizeNames() const override;
    bool QuoteReserved() const override;
    QStringList GetCharsets() const override;
    int GetSQLDialect() const override;
    QString GetServerVersionString() override;
    int GetServerKind() override;
    double GetServerVersion() override;
    TServerPlatform GetServerPlatform() override;
    bool HasSystemObjectOption(int option) const override;
    int GetFieldTypeSize(TIFFieldType type) const override;
    bool GetIsParamCollationSupported() const override;
    bool GetIsParamOfColumnSupported() const override;
    bool GetIsParamDefaultSupported() const override;
    bool GetIsArgOfColumnSupported() const override;
    bool IsFirebird1OrLater() override;
    bool IsFirebird15OrLater() override;
    bool IsFirebird2OrLater() override;
    bool IsFirebird21Capable() override;
    bool IsFirebird25Capable() override;
    bool IsFirebird3Capable() override;
    bool IsInterBase7OrLater() override;
    bool IsInterBase75OrLater() override;
    bool IsInterBase8OrLater() override;
    bool IsInterBase81OrLater() override;
    bool IsInterBase9OrLater() override;
    bool IsInterBase10OrLater() override;
    bool IsInterBase11OrLater() override;
    bool SupportsDialects() const override;
    bool IsLocalConnection() const override;
    bool HasRelationTypes() override;
    bool SupportsEUA() override;
    double OnDiskStructureVersion() override;
    // Set on the project and on the source.
    void SetDefinitionOptions(TObjectDefinitionOptions value) override;
    void SetTerminator(const QString& value) override;

    uint32_t ChangedKinds() const { return FProject.ChangedKinds(); }
    void SetChangedKinds(uint32_t kinds) { FProject.SetChangedKinds(kinds); }
    void ClearChangedKinds() { FProject.ClearChangedKinds(); }
    uint32_t FullKinds = 0;
    uint32_t NameKinds = 0;
    bool Loading = false;

    // The two option values handed to the runner.
    int32_t CompileOption1 = 0;
    int32_t CompileOption2 = 0;
    // The application's close-after-success setting of the compile dialog.
    static bool& CloseAfterSuccessSetting();

    // Freshness limits of the loading modes.
    virtual uint32_t ShortFreshnessLimit() const { return 120000; }
    virtual uint32_t LongFreshnessLimit() const { return 1800000; }

private:
    void BindSource(TIFDatabase* source);
    void TakeSourceFlags(TIFDatabase* source);
    TMetaCollection* CollectionFor(int kind, const QString& parentName, int parentKind) const;
    void GenerateChanges();

    TMetaProject FProject;
    QPointer<TIFDatabase> FSource;
    bool FSourceConnected = false;
};

} // namespace harlock
