#pragma once

#include "ibmodel/IBMeta.h"
#include "metamodel/project/MetaProject.h"

#include <QPointer>

namespace harlock {

// A database of the InterBase/Firebird model changed offline: it holds its own
// copies of a source database's objects, answers connection questions from
// the source, records drops as script items with an undo history, and applies
// its changes to the source through the compile-sequence runner.
class TIFProject : public TIFDatabase {
    Q_OBJECT
    Q_PROPERTY(harlock::TIFProjectScriptItems* ScriptList READ ScriptList CONSTANT)
public:
    explicit TIFProject(TCollection* collection = nullptr);
    ~TIFProject() override;

    TIFProjectScriptItems* ScriptList() const { return FProject.ScriptList(); }
    TMetaProject& Project() { return FProject; }

    TIFDatabase* Source() const { return FSource.data(); }
    bool SourceConnected() const { return FSourceConnected; }
    // Binds the project to a source (its connection state taken now).
    void Assign(TPersistent* source) override;

    // Binds to the source and loads the kinds named so far by names only.
    void AssignObjects(TIFDatabase* source);
    // Clear, then from a connected source the kinds (0: domains, tables,
    // views, procedures, triggers, roles and grants) by names only.
    void LoadFromDatabase(uint32_t kinds);
    static constexpr uint32_t DefaultNameKinds =
        (1u << 0) | (1u << 1) | (1u << 2) | (1u << 11) | (1u << 14) | (1u << 26) | (1u << 27);

    bool IsModified() const override;
    // project: one modification "project" of kind altered stands for the
    // project's changes; otherwise inherited and the script items emptied.
    // Nothing while loading or committing.
    void ClearModifications(bool project) override;
    // Keeps only the sub-object drops.
    void AfterChange() override;
    void RevertChanges() override;
    void Commit() override;
    void ApplyCompileSequence();
    void Clear();
    // The designer's project stream: byte-order mark, then the project's XML.
    void LoadFromStream(QIODevice& stream);

    bool GetConnected() const override { return FSourceConnected; }
    QByteArray GetLogin() const override;
    QByteArray GetPassword() const override;
    bool DoConnect() override;
    bool DoDisconnect() override;
    QByteArray GetAlias() const override;
    void SetAlias(const QByteArray& value) override;
    bool IsCapitalizingNames() const override;

    uint32_t ChangedKinds() const { return FProject.ChangedKinds(); }
    void SetChangedKinds(uint32_t kinds) { FProject.SetChangedKinds(kinds); }
    void ClearChangedKinds() { FProject.ClearChangedKinds(); }
    uint32_t FullKinds = 0;
    uint32_t NameKinds = 0;
    bool Loading = false;

    // Freshness limits of the loading modes.
    virtual uint32_t ShortFreshnessLimit() const { return 120000; }
    virtual uint32_t LongFreshnessLimit() const { return 1800000; }

private:
    TMetaProject FProject;
    QPointer<TIFDatabase> FSource;
    bool FSourceConnected = false;
};

} // namespace harlock
