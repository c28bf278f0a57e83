#pragma once

// The trigger editors: TfmTriggerObject holds what every trigger has (position, active flag, firing moment,
// variables, the Messages and Operations tabs, the split of a trigger text), TfmViewTrigger
// edits a trigger of a table or view (relation, BEFORE or AFTER, INSERT / UPDATE / DELETE),
// TfmDBTriggerView a database trigger (connection and transaction events) or a DDL trigger
// (BEFORE or AFTER chosen DDL statements, or any DDL statement).

#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBPsqlObjects.h"
#include "objeditors/DBObjectWithErrorF.h"

#include <QPointer>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace harlock {

class TIFParameters;
struct TParsedTrigger;
class TOperationsFrame;
class TcxCheckGroup;
class TcxImageComboBox;
class TcxRadioGroup;
class TcxTreeList;
class TcxTreeListColumn;

// The DDL items of a DDL trigger's grid: the item's tag (1-12, 16-47) and its event number
// (the tag up to 12, the tag minus 3 above); the event's bit is the number plus 8.
struct TDDLEventItem {
    int Tag;
    const char* Caption;
};
const QList<TDDLEventItem>& DDLEventItems();
int DDLItemEventBit(int tag);
// The event set of the checked items: bit 8 alone when every item is checked.
TTriggerEvents DDLEventsFromItems(const QList<bool>& checked);
// Whether an item shows checked for the set: bit 8 (any DDL statement) checks every item.
bool DDLItemChecked(TTriggerEvents events, int tag);

// The proposed name and position of a new trigger of the relation: the relation's trigger
// name template for the six single-event kinds ("[OwnerName]" replaced at every occurrence,
// in any case), upper-cased for a capitalizing database and unique across the database's
// triggers and database triggers; the position one more than the highest of the relation's
// triggers firing at the same moment with a shared event (0 without). The relation must be
// loaded (its triggers read). isView tells which body template the relation takes.
int ProposeTriggerNameAndPosition(TIFDatabase* database, const QString& relation, bool before,
                                  QString& name, TTriggerEvents events, bool* isView = nullptr);
// "CREATE TRIGGER name FOR relation" with the firing clause and the relation kind's body.
QString BuildNewTriggerText(TIFDatabase* database, const QString& name, const QString& relation,
                            int position, bool before, TTriggerEvents events, bool isView);
// The description statement of a trigger: COMMENT ON on Firebird 2.1 and later, else the
// update of RDB$TRIGGERS (with the relation when given); the names are taken as stored, a
// quoted one dequoted.
QString BuildTriggerDescriptionStatement(TIFDatabase* database, const QString& name,
                                         const QString& relation, const QString& description);

class TfmTriggerObject : public TfmDBObjectWithError {
    Q_OBJECT
public:
    explicit TfmTriggerObject(QWidget* parent = nullptr);
    ~TfmTriggerObject() override;

    // Parses a whole trigger text with the kind's parser and checks.
    virtual bool ParseTriggerText(TParsedTrigger& parsed, QString& name, TPrecompilerError& error) = 0;
    // Stores the event set and shows it in the event controls.
    virtual void SetEventSet(TTriggerEvents events) = 0;
    TTriggerEvents EventSet() const { return FEvents; }
    // The kind's firing clause lines for the current controls.
    virtual void FormatHeader(QStringList& header) const = 0;
    // Whether the firing moment chosen is Before.
    bool CurrentBefore() const;

    TIFParameters* Variables() const { return FVariables; }
    QStringList& Declarations() { return FDeclarations; }
    // The Messages list, filled for an existing trigger on first need.
    void LoadMessages();
    // Fills the Messages list, one line a node.
    void ShowMessages(const QStringList& texts);
    bool MessagesLoaded() const { return FMessagesLoaded; }
    void RefreshOperations();
    TOperationsFrame* OperationsFrame() const { return FOperations; }

    void InitHelpContext() override;
    bool IsObjectTabActive() const override;
    void SetDatabase(TMetaDatabase* database) override;
    bool ValidateHeader(QString& fieldCaption, bool focus) override;
    void ClearDeclarations() override;
    void BuildDeclarations() override;
    void UpdateEditorIdentifiers() override;
    void StartDebugger(const QString& text) override;
    bool SplitSourceText(QString& name, QString& description, TPrecompilerError& error) override;
    QString GetBodyCaption() const override;
    int GetParameterFrameKind() const override;
    int GetHeaderLineCount() const override;
    void CreateParameterCollections() override;
    std::shared_ptr<TPsqlParseJob> CreateParseJob() override;
    void ApplyParseJob(TPsqlParseJob* job) override;
    QString GetParameterGroupCaption() const override;
    void ApplyToMetaItem(TMetaObject* object) override;
    void LoadFromObject(TMetaObject* object) override;
    void BeginLoad() override;
    void EndLoad() override;
    void RefreshObjectTab() override;
    void AfterObjectSaved(const QString& oldName) override;
    TIFParameters* GetParameterList(int index) override;
    void FillExplorerNodes(int32_t kind, TcxTreeList* tree) override;
    uint32_t GetExplorerObjectTypes() const override;

    QLabel* laPos = nullptr;
    QSpinBox* edPos = nullptr;
    QCheckBox* chActive = nullptr;
    QGroupBox* gbEvent = nullptr;
    QWidget* paTrigger = nullptr;
    QWidget* tsMessages = nullptr;
    TcxTreeList* tlMessages = nullptr;
    TcxTreeListColumn* tlMessagesMessage = nullptr;
    QWidget* tsOperations = nullptr;
    QWidget* paOperations = nullptr;
    TAction* aCompile = nullptr;
    TcxRadioGroup* rgType = nullptr;

protected:
    // Shows the Messages tab for an existing system trigger.
    void UpdateMessagesTab(TMetaObject* object);
    virtual bool IsSystemTrigger(TMetaObject* object) const;
    // What a background parse checks the relation against (table triggers).
    virtual void PrepareParseJob(QString& relation, QStringList& relations) const {}
    // The parsed moment (and, for a table trigger, relation) shown after a parse.
    virtual void ShowParsedFiring(const TParsedTrigger& parsed);
    // Shows a parsed trigger's events, state, position and firing in the controls.
    void ShowParsedTrigger(const TParsedTrigger& parsed);
    void StoreEvents(TTriggerEvents events) { FEvents = events; }
    // The Messages list's lines for a definition text, or none when the database's options
    // leave messages out of it.
    std::optional<QStringList> DefinitionMessages(const TIFDatabase* db) const;

    // Above zero while code sets the controls: their change handlers do nothing.
    int FEventLock = 0;

private:
    void FreeVariables();

    QPointer<TIFParameters> FVariables;
    QStringList FDeclarations;
    TTriggerEvents FEvents = 0;
    bool FMessagesLoaded = false;
    TOperationsFrame* FOperations = nullptr;
};

class TfmViewTrigger : public TfmTriggerObject {
    Q_OBJECT
public:
    explicit TfmViewTrigger(QWidget* parent = nullptr);

    // The relation a new trigger starts for, or the one of the opened trigger.
    QString RelationName() const { return FRelation; }
    void SetRelationName(const QString& name) { FRelation = name; }
    // Whether the relation list holds the name.
    bool IsListedRelation(const QString& name) const;
    void chInsertPropertiesChange(QCheckBox* box);
    void cbTablePropertiesEditValueChanged();

    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    void InitHelpContext() override;
    void ShowSQLHelp() override;
    TRefreshableMetaCollection* GetKindCollection() const override;
    uint32_t GetRelatedObjectTypes() const override;
    void SetDatabase(TMetaDatabase* database) override;
    void LoadObjectState() override;
    bool Compile() override;
    bool ParseTriggerText(TParsedTrigger& parsed, QString& name, TPrecompilerError& error) override;
    void SetEventSet(TTriggerEvents events) override;
    void FormatHeader(QStringList& header) const override;
    bool ValidateHeader(QString& fieldCaption, bool focus) override;
    void LoadFromObject(TMetaObject* object) override;
    void GetNewObjectDefaults(TIFDatabase* database, const QString& source, QString& name,
                              QString& text) override;
    QString BuildDefinitionText() const override;
    void AfterObjectSaved(const QString& oldName) override;
    void ObjectActionsUpdate() override;
    // The registered relation's triggers (the object selector's list).
    TMetaItemsCollection* GetObjectCollection() override;

    QLabel* laTable = nullptr;
    TcxImageComboBox* tlcTable = nullptr;
    QCheckBox* chInsert = nullptr;
    QCheckBox* chUpdate = nullptr;
    QCheckBox* chDelete = nullptr;

protected:
    bool FindObjectInDatabase(const QString& name) override;
    bool IsSystemTrigger(TMetaObject* object) const override;
    void PrepareParseJob(QString& relation, QStringList& relations) const override;
    void ShowParsedFiring(const TParsedTrigger& parsed) override;

private:
    void FillRelations();
    void SelectRelation(const QString& name);
    // The project's copy of the relation with its triggers read.
    void LoadProjectRelation();
    void ShowEvents();

    QString FRelation;
    bool FRelationIsView = false;
};

class TfmDBTriggerView : public TfmTriggerObject {
    Q_OBJECT
public:
    explicit TfmDBTriggerView(QWidget* parent = nullptr);

    void chConnectPropertiesChange(QCheckBox* box);
    void gbDDLEventPropertiesChange();
    void rgTriggerTypePropertiesChange();
    // Shows the group of the chosen trigger type.
    void ArrangeEventControls();
    bool IsDDLTrigger() const;

    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    void InitHelpContext() override;
    void ShowSQLHelp() override;
    bool ParseTriggerText(TParsedTrigger& parsed, QString& name, TPrecompilerError& error) override;
    void SetEventSet(TTriggerEvents events) override;
    void FormatHeader(QStringList& header) const override;
    bool ValidateHeader(QString& fieldCaption, bool focus) override;
    void GetNewObjectDefaults(TIFDatabase* database, const QString& source, QString& name,
                              QString& text) override;
    QString BuildDefinitionText() const override;
    void ObjectActionsUpdate() override;

    QList<QCheckBox*> EventBoxes() const;
    QCheckBox* chConnect = nullptr;
    QCheckBox* chDisconnect = nullptr;
    QCheckBox* chTransactionStart = nullptr;
    QCheckBox* chTransactionCommit = nullptr;
    QCheckBox* chTransactionRollback = nullptr;
    TcxCheckGroup* gbDDLEvent = nullptr;
    TcxRadioGroup* rgTriggerType = nullptr;
};

TfmDBObject* EditTrigger(const QString& name, TMetaDatabase* database, const QString& relation = {});
// A new trigger of the relation, or of the database's first table (else first view).
TfmDBObject* NewTrigger(const QString& relation, TMetaDatabase* database);
TfmDBObject* NewTriggerForTable(bool before, TTriggerEvents events, const QString& relation,
                                TMetaDatabase* database);
TfmDBObject* EditDBTrigger(const QString& name, TMetaDatabase* database);
TfmDBObject* NewDBTrigger(TMetaDatabase* database);

// The explorer's and the triggers tab's openers of triggers.
void InstallTriggerEditors();
void RemoveTriggerEditors();

} // namespace harlock
