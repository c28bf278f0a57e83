#pragma once

#include "foundation/util/ServerTypes.h"
#include "ibmodel/IBGlobal.h"
#include "servers/BaseServer.h"

#include <QSet>

#include <memory>

namespace harlock {

class TIFDatabase;
class TIFDatabases;
class TIFHost;
class TIFHosts;
class TIFRepository;
class TMetaItemsCollection;
class TRefreshableMetaCollection;
class ISQLEditFrame;
class TIBParser;
class TScriptRepository;

// The explorer payload of InterBase/Firebird nodes.
class TIFExplorerObject : public TExplorerObject {
public:
    void InitForNode(TMetaDatabase* database, int32_t kind, const QString& name,
                     const QString& parentName, const QString& ownerName,
                     const QString& parentOwnerName, const QString& suffix,
                     int32_t parentKind) override;
    void InitFromObject(QObject* object) override;
    TManagerDatabase* AsManagerDatabase(QObject* object) const override;
    void Assign(const TExplorerObject* other) override;

    bool SystemObject = false;
    bool Active = true;
};

// The InterBase/Firebird server kind.
class TIFServer : public TBaseServer {
public:
    TIFServer();
    ~TIFServer() override;

    std::unique_ptr<TExplorerObject> NewExplorerObject() const override;

    // Captions and kind tests.
    QString GetKindCaption(int32_t kind) const override;
    QString GetKindPluralCaption(int32_t kind) const override;
    QString GetActionCaption(int32_t action, int32_t kind, const QString& objectName,
                             const QString& caption = {}) const override;
    QString BuildCaption(int32_t kind, int32_t parentKind, const QString& name,
                         const QString& suffix, const QString& parentName,
                         const QString& ownerName, const QString& parentOwnerName) const override;
    TCaptionParts SplitCaption(TMetaDatabase* database, int32_t kind, const QString& caption,
                               bool keepWhole) const override;
    bool IsServerObjectKind(int32_t kind) const override;
    bool IsFolderNodeKind(int32_t kind) const override;
    bool IsDetailKind(int32_t kind) const override;
    bool IsSubObjectKind(int32_t kind) const override;
    bool IsTableOrTriggerKind(int32_t kind) const override;
    bool IsKindShownInTree(int32_t kind, bool current) const override;
    bool HasDetails(int32_t kind) const override;
    bool CanEditWithOthers(int32_t kind) const;
    bool SupportsGrants(TMetaDatabase* database, int32_t kind) const override;
    bool IsTopLevelKind(int32_t kind) const override;
    bool CanExportKindData(int32_t kind) const override;
    bool IsUserKind(int32_t kind) const override { return kind == nkUser; }
    bool IsKindRenamable(TMetaDatabase* database, int32_t group) const;
    QSet<int32_t> GetEditableKinds(int32_t mode) const override;
    // Workspace, relation, table, selected item, field and comment.
    uint32_t GetDesignerElementKinds() const override
    {
        return (1u << 0) | (1u << 1) | (1u << 2) | (1u << 6) | (1u << 7) | (1u << 13);
    }
    bool HasSQLHelp(int32_t kind) const override { return false; }
    int32_t GetDependencyMode(int32_t group) const;
    bool IsServiceObjectName(const QString& name) const override;
    int32_t GetClassKind(const QMetaObject* cls) const override;
    int32_t GetClassNodeKind(const QMetaObject* cls) const { return GetClassKind(cls); }
    int32_t GetItemNodeKind(TMetaObject* object) const override;

    // Folders under a database.
    int32_t GetNodeKindCountOf(TMetaDatabase* database) const override;
    int32_t GetNodeKindOf(TMetaDatabase* database, int32_t index) const override;
    int32_t GetNodeKindCount() const override { return GetNodeKindCountOf(nullptr); }
    int32_t GetNodeKind(int32_t index) const override { return GetNodeKindOf(nullptr, index); }

    // Product and texts.
    QString GetDefaultPort() const override { return QStringLiteral("3050"); }
    QString GetDefaultService() const override { return QStringLiteral("gds_db"); }
    QString GetProperTerms() const override;
    QString GetWelcomeText(bool caption) const override;
    QString GetCommitText() const { return QStringLiteral("COMMIT WORK;"); }
    QString GetRollbackText() const { return QStringLiteral("ROLLBACK WORK;"); }
    QString GetUpdateArchiveName() const { return QStringLiteral("harlock_exe.zip"); }
    QString GetReportDatabaseName() const;
    QString GetReportQueryName() const;
    QString MakeNameFromTemplate(const QString& templateText, const QString& name) const override;
    int32_t MapHostProtocol(int32_t protocol) const;
    bool IsProject(TMetaDatabase* database) const override;
    bool CanSearchMetadata() const override { return true; }
    bool HasServerOptionFinders() const override { return true; }
    bool HasServerOptionsForm() const override { return false; }
    bool HasDatabasePropertiesFinders() const override { return true; }
    bool OnlyConnectedDatabases() const override { return true; }
    bool SupportsPlugins() const override { return true; }
    // The code pages a script file can be written in, and the database's own.
    void FillCharSetNames(QStringList& list) const override;
    bool HasDatabaseDefaultCharset() const override { return true; }

    // Quoting and names.
    QChar GetOpenQuoteChar() const override { return QLatin1Char('"'); }
    QChar GetCloseQuoteChar() const override { return QLatin1Char('"'); }
    QString NormalizeNameForVersion(const QString& name, TMetaDatabase* database) const override;
    QString AdjustNameCase(const QString& name, TMetaDatabase* currentDatabase) const;

    // Repository and databases.
    TMetaRepository* CreateRepository(QObject* owner) const override;
    TMetaDatabase* CreateDatabase() const override;
    void SetupRepository(TMetaRepository* repository) const override;
    void SetupRepositoryCopy(TMetaRepository* repository) const override;
    void AfterRepositoryLoad(TMetaRepository* repository) const override
    {
        AfterRepositoryLoaded(repository);
    }
    void AfterRepositoryLoaded(TMetaRepository* repository) const override;
    bool FilterStoredProperty(QObject* object, const QByteArray& propertyName) const override;
    int32_t GetServerVersionKind(TMetaDatabase* database) const override;
    static TServerTypes::TServerType ServerTypeOf(int32_t serverKind, double version);
    int32_t GetSQLDialect(TMetaDatabase* database) const override;
    // Drops the database on the server; unregisterMode 0 keeps the registration.
    void DropDatabase(TManagerDatabase* database, bool ask, int32_t unregisterMode) const;
    // The window-making operations are creators: "CreateExplorerWindow", "OpenNewTable".
    QObject* CreateExplorerWindow(QObject* parent) const override;
    void NewTableCommand(TMetaDatabase* database) const override;
    bool HasNewTableCommand() const override;
    bool ShowOptionsDialog(int32_t kind) const override;
    bool HasOptionsDialog() const override;
    void ShowDatabaseError(const std::exception& error, TMetaDatabase* database) const override;
    void ShowDatabaseError(const std::exception& error, const QString& windowName) const override;
    void FillObjectDefinition(QStringList& lines, TExplorerObject* payload,
                              bool refresh) const override;
    // The common handling of an error of a metadata operation.
    void HandleMetaError(const std::exception& error, QObject* object, bool free,
                         bool raise) const;
    QString GetConnectErrorText(int32_t code) const;

    // Collections and lookups.
    TMetaItemsCollection* GetCollection(int32_t group, TMetaDatabase* database,
                                        bool refresh) const override;
    TRefreshableMetaCollection* GetAnyCollection(int32_t group, TMetaDatabase* database,
                                                 bool refresh) const;
    TMetaItemsCollection* GetSubItems(TMetaItem* item, int32_t group) const override;
    TRefreshableMetaCollection* GetSubObjectCollection(TMetaObject* item, int32_t kind) const;
    TMetaItemsCollection* GetReportsCollection(TMetaDatabase* database,
                                               const QString& tableName) const;
    // The report table whose rows are the database's stored reports.
    QString GetReportsTableName() const { return QStringLiteral("WYB$REPORTS"); }
    TMetaObject* FindMetaObject(TExplorerObject* payload, TMetaDatabase* database) const override;
    TMetaObject* FindItemByPath(int32_t group, TMetaDatabase* database, const QString& name,
                                const QString& parentName, const QString& ownerName,
                                const QString& parentOwnerName) const override;
    TMetaObject* FindItemByNameEx(int32_t group, TMetaDatabase* database,
                                  const QString& caption) const override;
    QObject* GetNodeOwnerObject(TExplorerObject* payload) const;
    bool IsItemVisible(TMetaItem* item) const override;
    bool IsEntryVisible(QObject* item) const;
    void ExpandExplorerNode(IExplorerNode* node, TMetaObject* object) const override;
    bool CanModifyNode(IExplorerNode* node) const;
    bool CanCreateInNode(IExplorerNode* node) const;
    bool CanDeleteNode(IExplorerNode* node) const;

    // ---- statement templates and Quick Code (IFStatementTemplates.cpp)
    // The name as the database writes it in SQL.
    QString QuoteObjectName(const QString& name, TMetaDatabase* database) const override;
    void GetObjectDDL(TExplorerObject* payload, TMetaDatabase* database, uint8_t mode,
                      QString& text) const;
    // The text of a statement mode (0 name, 1 SELECT ... 15 EXECUTE BLOCK) for
    // the object behind the payload; alias qualifies columns, prefix starts
    // parameter names.
    void GetObjectDDLEx(TExplorerObject* payload, TMetaDatabase* database, uint8_t mode,
                        const QString& alias, const QString& prefix, QString& text) const;
    // The same for an explorer object handed over as a node's data (an IExplorerNode).
    bool GetObjectDDLEx(QObject* explorerObject, TMetaDatabase* database, QString& text,
                        const QString& variablePrefix, const QString& alias,
                        int32_t statementType) const override;
    void FillQuickCodeCategories(QStringList& list) const override;
    bool IsActionAvailable(int32_t commandId) const override;
    QString GetSampleProcedureText() const override;
    // The statement after the rewriting of the data-access layer; server
    // errors pass to the caller.
    void PrepareStatementText(const QString& text, TMetaDatabase* database,
                              QString& result) const;
    // Bit 0 debuggable, bit 1 a procedure can be made of it, bit 2 a view.
    uint32_t GetStatementFlags(const QString& text, TMetaDatabase* database) const;
    // A command the SQL edit frame does not handle itself.
    void ExecuteExtraCommand(ISQLEditFrame* frame, int32_t command) const;

    // ---- SQL editor completion and parsing aids (IFCompletionAids.cpp)
    // Fills the rule word lists of the global syntax parser from the repository.
    void SetupSQLParser(ISQLRuleTokens* parser, TMetaRepository* repository) const;
    void FillAnalyzerObjectNames(QStringList& words, TMetaDatabase* database) const;
    uint32_t GetEditorColorElements() const override { return 0xEFFFFFu; }
    void FillNamedCompletion(ISQLEditFrame* editor, const QString& name, int32_t kind,
                             QStringList* list, QStringList* images, bool clear) const;
    void FillObjectCompletion(ISQLEditFrame* editor, int32_t kind, QStringList* list,
                              QStringList* images, bool clear) const override;
    bool FillProcedureCompletion(ISQLEditFrame* frame, int32_t tokenIndex,
                                 const QString& packageName, QStringList* list,
                                 QStringList* images) const;
    // 203 for a table or view, 123 for a procedure, else -1.
    int32_t GetObjectKindByName(const QString& name, TMetaDatabase* database) const;
    // The hint lines of a built-in function or a routine of the current database.
    bool GetParamCompletionText(QStringList* list, const QString& routineName) const;
    // The aliases of the statement at the caret and, parallel, their tables.
    TSQLRuleRange ParseTableAliases(ISQLNamedRules* rules, QStringList& aliases,
                                    QStringList* tables) const;
    TSQLRuleRange CollectBlockVariables(ISQLNamedRules* rules, QList<TCompletionItem>& list,
                                        bool flag) const override;
    bool IsAliasAt(ISQLNamedRules* rules, int64_t position) const override;
    void QuoteForEditorIn(TMetaDatabase* database, const QString& word, int32_t kind,
                          QString& result) const override;

    // ---- per-database window state (DBToolWindows.cpp)
    QString GetToolSubKey(int32_t kind) const override;
    void RestoreDesktop(TMetaDatabase* database) const override;

    // The registered hosts, databases and repository that SetupRepository set.
    static TIFHosts* RegisteredHosts();
    static TIFDatabases* RegisteredDatabases();
    static TIFRepository* Repository();
    // The application is going down: no more ping threads start.
    static void SetShuttingDown(bool value);

    // ---- scripts (ServerScripts.cpp)
    // The TStatementAction of a statement kind.
    static int32_t ClassifyConnectStatement(int32_t statementKind);
    // A script parser with the SET TERM and client directives on.
    static std::unique_ptr<TIBParser> CreateScriptParser();
    // An empty repository of hosts and databases for a script's parse.
    static std::unique_ptr<TScriptRepository> CreateRepository();
    // The statement explorer's group of a statement kind (0-21), and its image.
    static int32_t StatementKindGroup(int32_t statementKind);
    static int32_t StatementKindImage(int32_t statementKind);
    // The localized caption of a statement group.
    static QString StatementGroupCaption(int32_t group);
    static constexpr int32_t StatementGroupCount = 22;

private:
    TIFHost* FindPayloadHost(TExplorerObject* payload, bool retryService) const;
    // The owner rule of editing and creating at a node (system owners, view columns).
    bool OwnerAllowsChange(TExplorerObject* payload) const;
    void FillFolder(IExplorerNode* folder, TRefreshableMetaCollection* collection,
                    int32_t kind) const;
    void AddItemNode(IExplorerNode* folder, QObject* item, int32_t kind) const;
};

// The columns of the table or view of that name in the editors' current
// database, else the outputs of the procedure; nullptr when none.
TMetaItemsCollection* GetNamedSubItems(const QString& name);
// The global SQL syntax parser's rule lists; set by the SQL editor.
std::function<ISQLRuleTokens*()>& GlobalRuleTokensHook();

// Conversions between node kinds, model kinds, object groups and statement kinds.
int32_t ObjectTypeToNodeKind(TIFDBObject type);
// Raise the internal error for a value outside the tables.
TIFDBObject ImageIndexToIFDBObj(int32_t kind);
TIFDBObject KtOTypeToIFDBObj(int32_t group);
int32_t NodeKindToDDLObject(int32_t kind);
void ListHostNodeKinds(TIFHost* host, QList<int32_t>& list);
int32_t StatementKindToGroup(int32_t statementKind);
int32_t StatementGroupToNodeKind(int32_t group);
int32_t StatementKindToNodeKind(int32_t statementKind);
int32_t StatementKindToObjectGroup(int32_t statementKind);
bool IsErroneousPayload(const TIFExplorerObject* payload);
TMetaItemsCollection* GetHostCollection(int32_t group, TIFHost* host);

} // namespace harlock
