#pragma once

// The InterBase/Firebird Duplicate Object Wizard: the sub-objects that travel with a table
// or view (ticked and renamed in a details tree), the definition written by the target's
// model, privileges, and for a table the data copied with its triggers switched off and
// its generators set to the source's values.

#include "objeditors/DuplicateWizardF.h"

#include <QList>
#include <QStringList>

#include <memory>

class QCheckBox;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TIFCompileSequence;

// The groups of the details tree; the constraint groups are the constraint types.
enum TDuplicateDetailGroup : int {
    ddgNone = 0,
    ddgPrimary = 1,
    ddgForeign = 2,
    ddgCheck = 3,
    ddgUnique = 4,
    ddgIndices = 5,
    ddgAutoincs = 6,
    ddgGenerators = 7,
    ddgAutoTriggers = 8,
    ddgAutoProcedures = 9,
    ddgTriggers = 10,
};

// One sub-object the copy takes along.
struct TDuplicateDetail {
    int Group = ddgNone;
    QString Name;
    // Image kind: an inactive trigger and an expression index have their own.
    int32_t NodeKind = -1;
    // The source object's DDL, the hint of its node.
    QString Definition;
};

// A generator that feeds a column of the source table, with its current value.
struct TDuplicateGenerator {
    QString Name;
    int64_t Value = 0;
};

// The new name of a sub-object: "_new" appended in the same database unless the name
// holds "_NEW" already, upper-cased where the target capitalizes names.
QString DefaultDetailName(const QString& name, bool sameDatabase, bool capitalize);

class TfmIBDuplicateWizard : public TfmDuplicateWizard {
    Q_OBJECT
public:
    explicit TfmIBDuplicateWizard(QWidget* parent = nullptr);
    ~TfmIBDuplicateWizard() override;

    // Column indices of tlDetails.
    static constexpr int SelectedColumn = 0;
    static constexpr int NameColumn = 1;
    static constexpr int OrgNameColumn = 2;
    static constexpr int GroupColumn = 3;

    void AfterSuccess() override;

    // The statements Run executes: the definition and the data copy.
    TIFCompileSequence* DefinitionSequence() const { return FDefinition.get(); }
    TIFCompileSequence* DataSequence() const { return FData.get(); }
    // The top-level group node of a group (nullptr when the tree has none).
    TcxTreeListNode* GroupNode(int group) const;
    // The node of a sub-object by its source name.
    TcxTreeListNode* DetailNode(const QString& sourceName) const;
    // Ticks or unticks a node as a click does: its children follow, its groups recount.
    void SetNodeTick(TcxTreeListNode* node, bool ticked);
    void SetNodeName(TcxTreeListNode* node, const QString& name);
    bool TriggersOfTable() const { return FHasTriggers; }

    QCheckBox* chDeactivateTriggers = nullptr;
    QWidget* paPrivileges = nullptr;
    QCheckBox* chCopyPrivs = nullptr;
    QWidget* tsObjectDetails = nullptr;
    TcxTreeList* tlDetails = nullptr;

protected:
    void GetDefinitionText(QString& text) override;
    bool AcceptSourceObject() override;
    void TargetDatabaseChanged() override;
    QWidget* DetailsPage() const override { return tsObjectDetails; }
    void aReadyExecute() override;

private:
    void CollectDetails();
    void FillDetails();
    void UpdateGroupTicks();
    void DetailEdited(TcxTreeListNode* node, int column);
    void UpdateTableOptions();
    // The ticked new name of a sub-object; empty when unticked or missing.
    QString DetailNewName(const QString& sourceName, int group) const;
    bool DetailTicked(const QString& sourceName, int group) const;
    // The body with the generator names of GEN_ID replaced by their new names.
    QString RewriteGenerators(const QString& body) const;
    QString QuotedTarget(const QString& name) const;
    void BuildGrantStatements(QString& text, const QStringList& copiedTriggers);
    bool RunSequence(TIFCompileSequence* sequence, bool showDialog);
    bool CopyData(bool& dataFailed);
    // The extractor's statements for the source table's rows under the new name, its
    // script and BLOB file in the folder; false when cancelled.
    bool ExtractTableData(const QString& folder);

    QList<TDuplicateDetail> FDetails;
    QList<TDuplicateGenerator> FGenerators;
    QStringList FAutoTriggers;
    QStringList FAutoProcedures;
    std::unique_ptr<TIFCompileSequence> FDefinition;
    std::unique_ptr<TIFCompileSequence> FData;
    bool FFillingDetails = false;
    bool FHasTriggers = false;
    bool FGeneratorsCopied = false;
    bool FProceduresCopied = false;
    bool FHasPrivileges = false;
};

// Installs the wizard's creators: the main window's dialog and the explorer's and the
// sub-object tabs' entry points.
void InstallDuplicateWizard();

// The entry points: true when an object was created.
bool DuplicateObject(TIFDatabase* source, int32_t kind, const QString& name, const QString& ownerName = {});
bool DuplicateObjectTo(TIFDatabase* source, TIFDatabase* target, int32_t kind, const QString& name,
                       const QString& ownerName = {});
bool DuplicateObjectInDatabase(TIFDatabase* database);

} // namespace harlock
