#pragma once

#include "foundation/util/Exception.h"
#include "metamodel/core/EditorLinkCache.h"
#include "metamodel/servers/ServerKind.h"

#include "servers/SQLEditorAids.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace harlock {

class TBaseServer;
class TDataSet;
class TEditorQuickCode;
class TExplorerObject;
class TManagerDatabase;
class TMetaDatabase;
class TMetaItem;
class TMetaObject;
class TMetaRepository;

// A node of an explorer tree as the server object sees it; the tree list of
// the control layer implements it. A node owns its payload and its children.
class IExplorerNode {
public:
    virtual ~IExplorerNode() = default;
    virtual IExplorerNode* AddChild(const QString& text, int32_t imageIndex) = 0;
    virtual QString GetText() const = 0;
    virtual int32_t GetImageIndex() const = 0;
    virtual TExplorerObject* GetPayload() const = 0;
    virtual void SetPayload(std::unique_ptr<TExplorerObject> payload) = 0;
    virtual int32_t GetChildCount() const = 0;
    virtual IExplorerNode* GetChild(int32_t index) const = 0;
    // Shows an expand button on a node whose children are filled later.
    virtual void SetHasChildren(bool value) = 0;
    virtual void DeleteChildren() = 0;
};

// The windows the server object needs from the shell and the explorer; each
// may be unset and is then skipped (questions answer "yes").
struct TServerUIHooks {
    // The error box: caption and expandable details (may be empty).
    std::function<void(const QString& caption, const QString& details)> ErrorMessage;
    std::function<bool(const QString& text)> ConfirmOkCancel;
    std::function<bool(const QString& text)> AskYesNo;
    // A Yes/No question whose default button is No.
    std::function<bool(const QString& text)> AskYesNoDefaultNo;
    // A warning with an OK button and a check box; checked in and out.
    std::function<void(const QString& text, const QString& checkText, bool& checked)>
        WarningWithCheck;
    // The explorer's disconnect and unregister of a database.
    std::function<void(TManagerDatabase* database)> DisconnectDatabase;
    std::function<void(TManagerDatabase* database, bool ask)> UnregisterDatabase;
    // While set, the explorer's unregistering leaves saving the registrations to the caller.
    std::function<void(bool batch)> SetBatchUnregister;
    // A masked input box (the pass phrase of an SSH key file).
    std::function<QString(const QString& prompt)> AskPassphrase;
};
TServerUIHooks& ServerUIHooks();

// The payload of an explorer tree node: what the node stands for.
class TExplorerObject {
public:
    TExplorerObject() = default;
    virtual ~TExplorerObject() = default;

    // The payload constructors; each builds the payload class that the server
    // object names.
    static std::unique_ptr<TExplorerObject> CreateForNode(TMetaDatabase* database, int32_t kind,
                                                          const QString& name,
                                                          const QString& parentName = {},
                                                          const QString& ownerName = {},
                                                          const QString& parentOwnerName = {},
                                                          const QString& suffix = {},
                                                          int32_t parentKind = -1);
    static std::unique_ptr<TExplorerObject> Create(QObject* object);
    static std::unique_ptr<TExplorerObject> CreateNamed(TMetaDatabase* database,
                                                        const QString& caption, int32_t kind);
    static std::unique_ptr<TExplorerObject> CreateCopy(const TExplorerObject* other);
    static std::unique_ptr<TExplorerObject> CreateFavorite(TMetaDatabase* database,
                                                           const QString& name,
                                                           const QString& folder, int32_t id);
    static std::unique_ptr<TExplorerObject> CreateHost(const QString& hostName,
                                                       const QString& port, int32_t tunnelKind);
    static std::unique_ptr<TExplorerObject> CreateScript(TMetaDatabase* database, int32_t kind,
                                                         const QString& caption,
                                                         const QString& fileName);

    // Fill steps of the two main constructors, overridden by the flavour.
    virtual void InitForNode(TMetaDatabase* database, int32_t kind, const QString& name,
                             const QString& parentName, const QString& ownerName,
                             const QString& parentOwnerName, const QString& suffix,
                             int32_t parentKind);
    virtual void InitFromObject(QObject* object);

    virtual void SetDatabase(TManagerDatabase* database) { Database = database; }
    virtual QString GetPath() const;
    virtual QString GetFullPath() const;
    virtual void SetName(const QString& text);
    virtual QString GetCaption() const;
    virtual QString GetOwnerName() const { return OwnerName; }
    virtual TManagerDatabase* AsManagerDatabase(QObject* object) const;
    virtual void SetOwnerNameIfEmpty(const QString& owner);
    virtual void Assign(const TExplorerObject* other);
    virtual TMetaObject* FindMetaObject();
    virtual QString GetDisplayText() const;

    QString GetOwnerCaption() const;
    void GetQualifiedNames(QString& objectName, QString& parentName) const;
    QString GetQualifiedParentName() const;
    uint8_t GetParentKindCode() const { return uint8_t(ParentKind & 0xFF); }
    QString GetHostOrParentName() const;
    QString GetCaptionSuffix() const { return CaptionSuffix; }
    void AssignName(const QString& name) { Name = name; }

    int32_t Kind = 0;
    QString OwnerName;
    QString Name;
    QString ParentName;
    int32_t ParentKind = -1;
    QString CaptionSuffix;
    uint8_t ConnectionState = 0;
    QString SourceText;
    QString ExtraText;
    QObject* LinkedObject = nullptr;
    int32_t ItemType = -1;
    QString ErrorText;
    int32_t ErrorPosition = 0;
    int32_t ErrorLine = 0;
    QObject* ItemsRef = nullptr;
    int32_t ItemsIndex = 0;
    int32_t Mark = -1;
    int32_t VersionState = 0;
    QString DrawText;
    TManagerDatabase* Database = nullptr;
};

// The base server-kind object: the server-neutral answers.
class TBaseServer : public IServerKind {
public:
    TBaseServer();
    ~TBaseServer() override;

    // Product texts from the product constants.
    QString GetProductRegistryName() const override;
    QString GetProductFolderName() const override;
    QString GetHelpFileName() const override;
    QString GetProductName() const override { return QStringLiteral("Dunmere"); }
    QString GetProductFullTitle() const override;
    QString GetEditionSuffix() const { return QStringLiteral(", Linux edition"); }
    QString GetSSHKey() const { return GetRegistryRoot() + QStringLiteral("\\SSH"); }

    // Payloads.
    virtual std::unique_ptr<TExplorerObject> NewExplorerObject() const;
    // Opens a data set of a worker's own connection (a plain open).
    virtual void OpenDataSet(TDataSet* dataSet) const;

    // Captions of kinds and actions.
    enum TObjectAction : int32_t {
        oaNew = 0,
        oaEdit,
        oaDrop,
        oaRename,
        oaProperties,
        oaRemove,
        oaGrants,
        oaDuplicate,
    };
    QString GetKindCaption(int32_t kind) const override;
    QString GetKindPluralCaption(int32_t kind) const override;
    virtual QString GetActionCaption(int32_t action, int32_t kind, const QString& objectName,
                                     const QString& caption = {}) const;

    // Caption parts.
    virtual QString BuildCaption(int32_t kind, int32_t parentKind, const QString& name,
                                 const QString& suffix, const QString& parentName,
                                 const QString& ownerName, const QString& parentOwnerName) const;
    struct TCaptionParts {
        QString Name, Suffix, ParentName, OwnerName, ParentOwnerName;
        int32_t ParentKind = -1;
    };
    virtual TCaptionParts SplitCaptionParts(TMetaDatabase* database, int32_t kind,
                                            const QString& caption, bool keepWhole) const;
    virtual TCaptionParts SplitCaption(TMetaDatabase* database, int32_t kind,
                                       const QString& caption, bool keepWhole) const;
    QString ExtractNameFromCaption(TMetaDatabase* database, int32_t kind, const QString& caption,
                                   bool withSuffix) const;
    QString ExtractOwnerFromCaption(TMetaDatabase* database, int32_t kind,
                                    const QString& caption) const;
    virtual bool IsQualifiedKind(TMetaDatabase* database, int32_t kind, bool flag) const
    {
        return false;
    }
    bool HasQualifiedTables(TMetaDatabase* database) const
    {
        return IsQualifiedKind(database, 2, false);
    }
    virtual bool HasCaptionSuffix(int32_t kind) const { return false; }

    // Kind tests.
    bool IsTableOrTriggerKind(int32_t kind) const override { return kind == nkTable; }
    bool IsSubObjectKind(int32_t kind) const override = 0;
    virtual bool IsServerObjectKind(int32_t kind) const = 0;
    virtual bool IsFolderNodeKind(int32_t kind) const = 0;
    virtual bool IsDetailKind(int32_t kind) const = 0;
    virtual bool IsKindShownInTree(int32_t kind, bool current) const = 0;
    bool IsDatabaseObjectKind(int32_t kind) const { return IsServerObjectKind(kind); }
    bool IsGroupKind(int32_t kind) const;
    bool IsObjectOrGroupKind(int32_t kind) const
    {
        return IsServerObjectKind(kind) || IsGroupKind(kind);
    }
    bool IsContainerKind(int32_t kind) const
    {
        return IsFolderNodeKind(kind) || IsDetailKind(kind) || kind == nkUserFolder;
    }
    bool IsFolderOrGroupKind(int32_t kind) const override { return IsContainerKind(kind); }
    bool IsSameKind(int32_t a, int32_t b) const override { return uint16_t(a) == uint16_t(b); }
    static bool IsReportKind(int32_t kind) { return kind >= nkReportAny && kind <= nkFileReport; }
    virtual bool SupportsGrants(TMetaDatabase* database, int32_t kind) const
    {
        return kind == nkTable;
    }
    virtual bool IsTopLevelKind(int32_t kind) const { return kind == nkTable; }
    virtual bool CanExportKindData(int32_t kind) const { return kind == nkTable; }
    virtual bool IsUserKind(int32_t kind) const { return false; }
    virtual bool HasDetails(int32_t kind) const;
    int32_t GetHostNodeKind(int32_t tunnelKind) const;
    virtual int32_t GetClassKind(const QMetaObject* cls) const;
    int32_t GetItemNodeKind(TMetaObject* object) const override;
    static bool IsContextVariable(const QString& word);

    // Node kinds under a database.
    virtual int32_t GetNodeKindCountOf(TMetaDatabase* database) const = 0;
    virtual int32_t GetNodeKindOf(TMetaDatabase* database, int32_t index) const = 0;
    void ListNodeKinds(TMetaDatabase* database, QList<int32_t>& list, bool all) const override;
    void ListNodeKindsEx(TMetaDatabase* database, QList<int32_t>& list, bool ignoreDatabase,
                         bool withExtras) const;
    QList<int32_t> GetExtraFolderKinds(TMetaDatabase* database) const;
    int32_t GetExtraFolderCount(TMetaDatabase* database) const;
    // Raises EListError for an index out of range.
    int32_t GetExtraFolderKind(TMetaDatabase* database, int32_t index) const;

    // Registry keys beyond the seam's.
    QString GetCommonNavBarsKey() const { return GetFormsKey() + QStringLiteral("\\CommonNavBars"); }
    QString GetPrintDataKey() const { return GetToolsKey() + QStringLiteral("\\PrintData"); }
    QString GetPluginsKey() const { return GetRegistryRoot() + QStringLiteral("\\Plugins"); }
    QString GetExportDataKey() const
    {
        return GetRegistryRoot() + QStringLiteral("\\Preferences\\ExportData");
    }
    QString GetImportDataKey() const
    {
        return GetRegistryRoot() + QStringLiteral("\\Preferences\\ImportData");
    }
    virtual QString GetSQLEditorQueriesKey(TMetaDatabase* database, bool global) const;
    virtual QString GetQueriesKey(TMetaDatabase* database, bool global) const;
    QString GetQueries3Key(TMetaDatabase* database, bool global) const;
    QString GetOldFavoritesKey() const { return GetRegistryRoot() + QStringLiteral("\\Favorites"); }
    QString GetFavoritesKey() const { return GetRegistryRoot() + QStringLiteral("\\Favorites2"); }

    // Quoting.
    virtual QChar GetOpenQuoteChar() const = 0;
    virtual QChar GetCloseQuoteChar() const = 0;
    QChar GetOpeningQuote() const override { return GetOpenQuoteChar(); }
    QChar GetClosingQuote() const override { return GetCloseQuoteChar(); }
    // The partner of a quote character; empty for any other text.
    QString GetClosingQuoteOf(const QString& quote) const;
    QString UnquoteName(const QString& name) const override;

    // Stored properties: whether the property of the object is written.
    virtual bool FilterStoredProperty(QObject* object, const QByteArray& propertyName) const;

    // Registrations.
    virtual void AfterRepositoryLoaded(TMetaRepository* repository) const;
    virtual void LoadedHook() const {}
    virtual void FillNewDatabaseDefaults(TManagerDatabase* database) const;
    void MakeDefaultDirectories(TMetaDatabase* database) const override;
    void ClearDirectories(TManagerDatabase* database) const;
    // The per-user data root with a trailing "/".
    QString GetUserDataRoot() const;
    // Lines of the definition of the object behind the payload.
    virtual void FillObjectDefinition(QStringList& lines, TExplorerObject* payload,
                                      bool refresh) const;
    // Asks, for a slow database, whether to turn off refreshing on connect (No the default);
    // answers whether to keep it, true without a question hook.
    bool AskDisableRefreshOnConnect(TManagerDatabase* database) const;
    void ShowConnectError(const std::exception& error, const QString& details) const;
    void ShowHostConnectError(const std::exception& error, const QString& details) const
    {
        ShowConnectError(error, details);
    }

    // Explorer nodes.
    IExplorerNode* AddObjectNode(IExplorerNode* parent, const QString& caption,
                                 TMetaDatabase* database, int32_t kind) const;
    virtual void ExpandExplorerNode(IExplorerNode* node, TMetaObject* object) const = 0;
    // The columns of a table (or view) of the database, or nullptr.
    TMetaItemsCollection* GetTableFields(TMetaDatabase* database, const QString& tableName) const;
    // The non-system objects of the node kinds, kind by kind.
    void CollectObjects(TMetaDatabase* database, const QList<int32_t>& kinds,
                        QList<QObject*>& list) const;

    // Lookups.
    virtual TMetaObject* FindMetaObject(TExplorerObject* payload, TMetaDatabase* database) const = 0;
    virtual TMetaObject* FindItemByPath(int32_t group, TMetaDatabase* database,
                                        const QString& name, const QString& parentName,
                                        const QString& ownerName,
                                        const QString& parentOwnerName) const;
    virtual TMetaObject* FindItemByNameEx(int32_t group, TMetaDatabase* database,
                                          const QString& caption) const;
    TMetaItem* FindItemByName(int32_t itemKind, TMetaDatabase* database,
                              const QString& name) const override;
    QString BuildExplorerFullPath(TMetaDatabase* database, const QString& name,
                                  int32_t nodeKind) const override;

    // ---- editor services (BaseEditorServices.cpp)
    // Whether the word names an object of the database: cached answers, the
    // uncached test one caller at a time. Safe from the editors' parser threads.
    bool IsLinkTarget(TMetaDatabase* database, const QString& token) const override;
    bool CheckLinkTarget(TMetaDatabase* database, const QString& word) const;
    virtual void GetLinkKinds(QSet<int32_t>& kinds) const { kinds = GetEditableKinds(0); }
    virtual bool IsOtherLinkTarget(TMetaDatabase* database, const QString& word) const
    {
        return false;
    }
    // The repository's handler of refreshed collections: drops the cached
    // link answers of the collection's database.
    void CollectionRefreshed(QObject* collection, bool refreshed) const;
    // Adds the visible names of the collection to an analyser's word list.
    void FillAnalyzerWords(QStringList& words, TMetaItemsCollection* collection,
                           TMetaDatabase* database) const;
    void RememberCollectionCount(TMetaItemsCollection* collection, TMetaDatabase* database) const;
    int32_t RememberedCollectionCount(const QString& className, TMetaDatabase* database) const;
    virtual void GetObjectPrefix(TMetaDatabase* database, QString& prefix) const { prefix.clear(); }
    virtual void AddObjectPrefix(QStringList* list, TMetaDatabase* database) const;
    virtual void FillObjectCompletion(ISQLEditFrame* editor, int32_t kind, QStringList* list,
                                      QStringList* images, bool clear) const;
    void FillCompletionList(const QList<TCompletionItem>& items, QStringList* list,
                            QStringList* images) const;
    void FillKeywordCompletion(const QStringList& words, QStringList* list,
                               QStringList* images) const;
    virtual bool HandlesCompletionGroup(int32_t group) const { return false; }
    virtual void FillExtraCompletion(ISQLEditFrame* editor, QStringList* list,
                                     QStringList* images) const
    {
    }
    // The variables of the PSQL block at the caret (object: their node kind).
    virtual TSQLRuleRange CollectBlockVariables(ISQLNamedRules* rules,
                                                QList<TCompletionItem>& list, bool flag) const
    {
        return {};
    }
    // Puts the server kind's entries at the head of the editor's lists.
    void UpdateEditorCompletion(const TEditorCompletionContext& context, QStringList& display,
                                QStringList& insert) const;
    QString QuoteForEditor(int32_t kind, const QString& name) const override;
    virtual void QuoteForEditorIn(TMetaDatabase* database, const QString& word, int32_t kind,
                                  QString& result) const;
    virtual QString QuoteObjectName(const QString& name, TMetaDatabase* database) const
    {
        return name;
    }
    // The first line at or after start that is not blank or a leading comment.
    virtual int32_t SkipLeadingComments(const QStringList& lines, int32_t start) const;
    virtual void GetStatementTerminator(QString& text) const { text = QStringLiteral(";"); }
    void AppendTerminator(const QString& text, QString& result) const;
    bool IsSelectStatement(TMetaDatabase* database, const QString& text) const override;
    virtual bool CanCorrectWordAt(ISQLNamedRules* rules, int64_t position) const;
    virtual bool IsAliasAt(ISQLNamedRules* rules, int64_t position) const
    {
        return rules != nullptr;
    }

    // The object group of a node kind (-1 for none) and the node kind of a group.
    static int32_t ObjectKindGroup(int32_t kind);
    static int32_t ObjectGroupKind(int32_t group);
    // A registry key name from an alias: "#" doubled, "\\" written as "#5C".
    static QString EscapeKeyName(const QString& name);

private:
    mutable TEditorLinkCache FLinkCache;
    mutable std::mutex FLinkLock;
    mutable std::mutex FCountsLock;
    mutable QHash<QString, int32_t> FCollectionCounts;
    mutable TMetaDatabase* FCountsDatabase = nullptr;
};

// "\i" + the number + "\t\", then "\S" + the place (from 1) + "\" of the
// quick-code attribute tagged with the number when there is one.
QString GetCompletionImagePrefix(int32_t number);
// The database and repository the editor aids work with: the hooks' answers
// when set (the SQL editor's own), else the global data module's current
// database and repository.
TMetaDatabase* EditorCurrentDatabase();
TMetaRepository* EditorRepository();
// The editor's quick-code settings (Preferences.Editor2.QuickCode); none
// without application settings.
TEditorQuickCode* EditorQuickCodeSettings();
std::function<TMetaDatabase*()>& EditorDatabaseHook();
std::function<TMetaRepository*()>& EditorRepositoryHook();
// Rebuilds the hyperlink marks of the SQL edit frames of a database; set by
// the SQL editor.
std::function<void(TMetaDatabase* database)>& EditorLinksChangedHook();

// The one server object as the base class; nullptr when the installed kind
// is of another class.
TBaseServer* GetBaseServer();

// Naming routines.
QString SplitCaptionSuffix(QString& text);
// The position and length of the separator of a sub-object caption ("NAME on TABLE"): the
// last localized one, else the first " on "; false without either.
bool FindCaptionSeparator(const QString& caption, int32_t& position, int32_t& length);
QString AddTrailingBackslash(const QString& path);
QString JoinRegistryPath(const QString& first, const QString& second);
QString UnquoteQualifiedName(const QString& name);
QString FormatHostName(const QString& host, const QString& port, int32_t tunnelKind);
QString ExtractHostName(const QString& text);
QString ExtractHostPort(const QString& text);
int32_t GetHostTunnelKind(const QString& text);
QString GetDatabaseDisplayName(TManagerDatabase* database);
QString BuildExplorerPath(TMetaDatabase* database, const QString& name, int32_t kind);
QString BuildExplorerName(TMetaDatabase* database, const QString& caption, int32_t kind);
QString GetObjectKindCaption(int32_t group);
QString GetObjectKindPluralCaption(int32_t group);
// Asks before dropping one or several objects of a kind (unless the
// confirmation option is off); true to go on. Without a question hook the answer is No.
bool ConfirmDropObjects(int32_t kind, bool several, const QString& name);
// Raised by entry-field checks.
class EInvalidInputError : public Exception {
public:
    using Exception::Exception;
};
[[noreturn]] void RaiseInvalidFieldInput(const QString& fieldCaption);
// The name, " on " and the host text of a database.
QString MakeDatabaseAlias(TManagerDatabase* database);

} // namespace harlock
