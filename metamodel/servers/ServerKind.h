#pragma once

#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <typeinfo>

class QObject;

namespace harlock {

class TMetaDatabase;
class TMetaHost;
class TMetaItem;
class TMetaItemsCollection;
class TMetaObject;
class TMetaRepository;
class THost;

// Where the control of one option lives in an option dialog; -1 stands for
// the whole control.
struct TFoundOption {
    QString ControlName;
    int32_t PageIndex = -1;
    QString FrameName;
    int32_t NestedPageIndex = -1;
    QString NestedPageControlName;
    int32_t ItemIndex = -1;
};

// The server-kind object: what generic code asks of the server kind. The
// base answers are those of a server kind without any special behaviour;
// the program's kind derives from it and start-up installs it.
class IServerKind {
public:
    virtual ~IServerKind() = default;

    // Registry keys (below HKEY_CURRENT_USER) and product texts.
    virtual QString GetProductRegistryName() const = 0;
    virtual QString GetRegistryRoot() const;
    virtual QString GetFormsKey() const;
    virtual QString GetDBFormsKey() const;
    virtual QString GetToolsKey() const;
    virtual QString GetCommonBarsKey() const;
    // The tool sub-key of a window kind ("SQLEditor", "Tables", ...); empty when unknown.
    virtual QString GetToolSubKey(int32_t kind) const;
    virtual QString GetToolKey(int32_t kind) const;
    virtual QString GetMRUKey() const;
    virtual QString GetRepositoryKey() const;
    virtual QString GetProjectsKey() const;
    virtual QString GetKeyMappingKey() const;
    virtual QString GetProductFolderName() const = 0;
    virtual QString GetHelpFileName() const = 0;
    virtual QString GetProductName() const = 0;
    virtual QString GetProductFullTitle() const;
    virtual QString GetDefaultPort() const;
    virtual QString GetDefaultService() const;
    virtual QString GetHelpDownloadPage() const;
    virtual QString GetHomePage() const;
    virtual QString GetBugReportPage() const;
    // The product's web address shown in generated documents (the home page here).
    virtual QString GetProductWebAddress() const;
    virtual QString GetOnlineDocumentationPage() const;
    virtual QString GetFaqPage() const;
    virtual QString GetNewsAddress() const;
    // Comma-separated terms whose capitalization is kept.
    virtual QString GetProperTerms() const;
    virtual QString GetWelcomeText(bool caption) const;

    // Kinds, captions and objects.
    virtual QString GetKindCaption(int32_t kind) const;
    virtual QString GetKindPluralCaption(int32_t kind) const;
    virtual int32_t GetCategoryKind(int32_t hostKind) const { return hostKind; }
    virtual bool IsSameKind(int32_t a, int32_t b) const { return a == b; }
    virtual int32_t GetNodeKindCount() const { return 0; }
    virtual int32_t GetNodeKind(int32_t index) const { return -1; }
    // The explorer node kinds of a database (all kinds when it is not connected).
    virtual void ListNodeKinds(TMetaDatabase* database, QList<int32_t>& list, bool all) const;
    virtual int32_t GetItemNodeKind(TMetaObject* object) const { return -1; }
    virtual TMetaItemsCollection* GetCollection(int32_t kind, TMetaDatabase* database,
                                                bool flag) const
    {
        return nullptr;
    }
    virtual TMetaItemsCollection* GetSubItems(TMetaItem* item, int32_t kind) const
    {
        return nullptr;
    }
    virtual TMetaItem* FindItemByName(int32_t itemKind, TMetaDatabase* database,
                                      const QString& name) const
    {
        return nullptr;
    }
    virtual QString BuildExplorerFullPath(TMetaDatabase* database, const QString& name,
                                          int32_t nodeKind) const;
    // Non-system items are shown; system items as the options say.
    virtual bool IsItemVisible(TMetaItem* item) const;
    virtual bool SupportsSchemas() const { return false; }
    virtual QString GetDefaultSchemaName() const { return {}; }
    virtual bool IsNameOfNodeKind(TMetaDatabase* database, const QString& name,
                                  int32_t nodeKind) const
    {
        return false;
    }
    // The object kind codes that have a quick-code attribute.
    virtual QSet<int32_t> GetEditableKinds(int32_t mode) const { return {}; }
    // The kinds searched by identifier links.
    virtual QSet<int32_t> GetDataKinds() const { return {}; }
    // The designer element kinds as a set value.
    virtual uint32_t GetDesignerElementKinds() const { return 0; }
    virtual bool IsTableOrTriggerKind(int32_t kind) const { return false; }
    virtual bool IsServiceObjectName(const QString& name) const { return false; }
    virtual bool IsSubObjectKind(int32_t kind) const { return false; }
    virtual bool IsFolderOrGroupKind(int32_t kind) const { return false; }
    virtual bool IsDraggableKind(int32_t kind) const { return false; }
    virtual bool IsProject(TMetaDatabase* database) const { return false; }
    virtual bool HasSQLHelp(int32_t kind) const { return false; }
    virtual bool CanSearchMetadata() const { return false; }
    virtual bool SupportsPlugins() const { return false; }

    // Repository, databases and windows.
    virtual TMetaRepository* CreateRepository(QObject* owner) const = 0;
    // Installs the kind's storing hooks; the repository becomes the one the kind answers for.
    virtual void SetupRepository(TMetaRepository* repository) const {}
    // The same hooks for a repository read beside the program's own (a reload of the
    // registrations); the kind goes on answering for the program's repository.
    virtual void SetupRepositoryCopy(TMetaRepository* repository) const
    {
        SetupRepository(repository);
    }
    virtual void AfterRepositoryLoad(TMetaRepository* repository) const {}
    virtual TMetaDatabase* CreateDatabase() const = 0;
    virtual void MakeDefaultDirectories(TMetaDatabase* database) const {}
    virtual int32_t GetServerVersionKind(TMetaDatabase* database) const { return 0; }
    virtual int32_t GetSQLDialect(TMetaDatabase* database) const { return 0; }
    virtual int32_t GetServerPlatform(TMetaDatabase* database) const { return 0; }
    // Reopens the windows of a database that were open when it was last closed.
    virtual void RestoreDesktop(TMetaDatabase* database) const {}
    virtual void ShowDatabaseError(const std::exception& error, TMetaDatabase* database) const {}
    virtual void ShowDatabaseError(const std::exception& error, const QString& windowName) const {}
    virtual QObject* CreateExplorerWindow(QObject* parent) const { return nullptr; }
    virtual void CurrentDatabaseHook(TMetaDatabase* database) const {}
    virtual void NewTableCommand(TMetaDatabase* database) const {}
    // Whether NewTableCommand has a window to open.
    virtual bool HasNewTableCommand() const { return false; }
    virtual bool ShowOptionsDialog(int32_t kind) const { return false; }
    // Whether ShowOptionsDialog has a dialog to show.
    virtual bool HasOptionsDialog() const { return false; }
    virtual bool HasServerOptionFinders() const { return false; }
    virtual bool HasServerOptionsForm() const { return false; }
    virtual bool HasDatabasePropertiesFinders() const { return false; }
    virtual bool OnlyConnectedDatabases() const { return false; }

    // Editor support; highlighters are passed as their objects.
    virtual void SetupHighlighter(QObject* highlighter, TMetaRepository* repository) const {}
    virtual void SetupLexer(QObject* highlighter, TMetaDatabase* database) const {}
    virtual void SetupLexerRules(QObject* highlighter, TMetaDatabase* database) const {}
    virtual void AdjustParserRange(QObject* highlighter) const {}
    virtual QString GetSampleProcedureText() const { return {}; }
    // Bit i set: highlighting element i is used.
    virtual uint32_t GetEditorColorElements() const { return 0xFFFFFFFFu; }
    virtual int32_t GetCommentStyleCount() const { return 0; }
    virtual bool GetCommentStyle(int32_t index, QString& opening, QString& closing,
                                 bool& flag) const
    {
        return false;
    }
    virtual void FillQuickCodeCategories(QStringList& list) const {}
    virtual bool IsActionAvailable(int32_t commandId) const { return true; }
    virtual bool CanEditText() const { return true; }
    virtual bool ExecuteEditorCommand(int32_t commandId, const QString& text) const
    {
        return false;
    }
    virtual void FillCharSetNames(QStringList& list) const {}
    virtual bool HasDatabaseDefaultCharset() const { return false; }
    virtual QChar GetOpeningQuote() const { return QLatin1Char('"'); }
    virtual QChar GetClosingQuote() const { return QLatin1Char('"'); }
    virtual bool IsQuoteChar(QChar c) const { return c == GetOpeningQuote(); }
    virtual bool IsClosingQuote(QChar c) const { return c == GetClosingQuote(); }
    virtual QString UnquoteName(const QString& name) const;
    virtual QString NormalizeNameForVersion(const QString& name, TMetaDatabase* database) const
    {
        return name;
    }
    virtual QString QuoteForEditor(int32_t kind, const QString& name) const { return name; }
    virtual bool IsLinkTarget(TMetaDatabase* database, const QString& token) const
    {
        return false;
    }
    virtual bool IsSelectStatement(TMetaDatabase* database, const QString& text) const;
    virtual bool GetObjectDDLEx(QObject* explorerObject, TMetaDatabase* database, QString& text,
                                const QString& variablePrefix, const QString& alias,
                                int32_t statementType) const
    {
        return false;
    }
    virtual void ApplyControlStyle(QObject* component, TMetaDatabase* database, bool flag) const {}

    // Two flags read by the global shortcuts.
    virtual bool RestrictsShortcuts() const { return false; }
    virtual bool RestrictsShortcutsMore() const { return false; }
    // The default column name of a new table from the field-name template.
    virtual QString MakeNameFromTemplate(const QString& templateText, const QString& name) const;
};

// The class factory: the forms and frames generic code opens without
// linking the libraries that build them. Every operation returns a new
// object, or nullptr while no creator for it is installed.
class IClassFactory {
public:
    virtual ~IClassFactory() = default;

    virtual QObject* CreateOptionsDialog(QObject* owner) const;
    virtual QObject* CreateEditorOptions(QObject* owner) const;
    virtual QObject* CreateObjectTemplates(QObject* owner) const;
    virtual QObject* CreateRegHostOptions(QObject* owner) const;
    virtual QObject* CreateServerOptionsForm(QObject* owner) const;
    virtual QObject* CreateRegDBOptions(QObject* owner) const;
    virtual QObject* CreateDatabaseProperties(QObject* owner) const;
    virtual QObject* CreateOptionsExportWizard(QObject* owner) const;
    virtual QObject* CreateSplash(QObject* owner) const;
    virtual QObject* CreateDDLFrame(QObject* owner) const;
    virtual QObject* CreateSelectObjectsFrame(QObject* owner) const;
    virtual QObject* CreateMetaSearch(QObject* owner) const;
    virtual QObject* CreateComparison(QObject* owner) const;
    // Runs a category dialog on the page of the found option; the name is a
    // host name or a database alias where the dialog needs one.
    virtual bool ExecuteWithFoundOption(QObject* dialog, const TFoundOption& option,
                                        const QString& name = QString()) const;
    virtual bool ShowHostLogin(THost* host) const;
    // A window of a database-bound kind: 1 print metadata, 2 query builder,
    // 3 SQL editor, 4 SQL script, 5 to-do list, 6 visual designer.
    virtual QObject* CreateDatabaseWindow(int32_t kind, QObject* owner) const;
};

// The one server-kind object and class factory; nullptr until start-up
// installs them. The installer keeps ownership.
IServerKind* GetServerKind();
void SetServerKind(IServerKind* serverKind);
// The name template with every "[OwnerName]", in any case, replaced by the owner's name.
QString ReplaceOwnerName(const QString& templateText, const QString& ownerName);
IClassFactory* GetClassFactory();
void SetClassFactory(IClassFactory* factory);

// Creators installed by the libraries that build the forms, under the name of
// the factory operation ("CreateOptionsDialog", ...) or of a window kind
// ("DatabaseWindow3"). A missing creator means the command is disabled.
using TFormCreator = std::function<QObject*(QObject* owner)>;
using TFoundOptionRunner =
    std::function<bool(QObject* dialog, const TFoundOption& option, const QString& name)>;
using THostLoginRunner = std::function<bool(THost* host)>;

// Installs (or, with an empty creator, removes) the creator of a slot of CreatorNames.h
// that takes the owner alone; a typed slot's name stops the program.
void RegisterFormCreator(const QString& name, TFormCreator creator);
// Removes the creator of any slot.
void UnregisterFormCreator(const QString& name);
// nullptr when none is installed; a typed slot's name stops the program.
const TFormCreator* FindFormCreator(const QString& name);
// Whether a creator is installed under the slot, typed or not.
bool HasFormCreator(const QString& name);
// The request type a slot is declared with; nullptr for a slot that takes the owner alone.
const std::type_info* CreatorRequestType(const QString& name);

// A typed slot's creator, stored under the slot's name without its request type.
using TErasedCreator = std::function<QObject*(TOwnerRequest& request)>;
void RegisterErasedCreator(const QString& name, const std::type_info& request,
                           TErasedCreator creator);
// nullptr when none is installed; a request type other than the slot's stops the program.
const TErasedCreator* FindErasedCreator(const QString& name, const std::type_info& request);

// Installs (or, with an empty creator, removes) the creator of a typed slot.
template <class TRequest>
void RegisterFormCreator(const TCreatorSlot<TRequest>& slot,
                         std::type_identity_t<std::function<QObject*(TRequest&)>> creator)
{
    TErasedCreator erased;
    if (creator)
        erased = [creator = std::move(creator)](TOwnerRequest& request) {
            return creator(static_cast<TRequest&>(request));
        };
    RegisterErasedCreator(slot.Name, typeid(TRequest), std::move(erased));
}

// Calls the creator a slot is looked up by name with (the explorer's openers by kind);
// the slot must be declared with TRequest. False when none is installed; made: what the
// creator returned.
template <class TRequest>
bool CallCreator(const QString& name, TRequest& request, QObject** made = nullptr)
{
    const TErasedCreator* creator = FindErasedCreator(name, typeid(TRequest));
    if (!creator || !*creator)
        return false;
    QObject* object = (*creator)(request);
    if (made)
        *made = object;
    return true;
}

template <class TRequest>
bool CallCreator(const TCreatorSlot<TRequest>& slot, std::type_identity_t<TRequest>& request,
                 QObject** made = nullptr)
{
    return CallCreator<TRequest>(slot.Name, request, made);
}

// What the creator of a factory operation's slot makes for the owner: a slot that takes the
// owner alone, or an owner, object or registration request with the owner; nullptr without
// a creator.
QObject* CreateFromSlot(const QString& name, QObject* owner);
// A typed slot is never installed or looked up as one that takes the owner alone.
template <class TRequest>
void RegisterFormCreator(const TCreatorSlot<TRequest>& slot, TFormCreator creator) = delete;
template <class TRequest>
const TFormCreator* FindFormCreator(const TCreatorSlot<TRequest>& slot) = delete;
// A name that is no slot of CreatorNames.h (nor a database window's) is a programming
// error: registering or looking it up stops the program with its name.
bool IsCreatorSlot(const QString& name);
// At start-up, after every library installed its creators: stops the program when a slot
// was installed twice, and writes one debug line that lists the slots nobody installed.
// Answers those slots.
QStringList CheckCreatorSlots();
// The kinds of database windows a factory creates (CreateDatabaseWindow).
enum TDatabaseWindowKind : int32_t {
    dwkPrintMetadata = 1,
    dwkSQLBuilder = 2,
    dwkSQLEditor = 3,
    dwkSQLScript = 4,
    dwkToDo = 5,
    dwkDesigner = 6,
};
QString DatabaseWindowCreatorName(int32_t kind);
void SetFoundOptionRunner(TFoundOptionRunner runner);
void SetHostLoginRunner(THostLoginRunner runner);

// Installs a server kind and a factory for the life of the object, restoring
// the previous ones afterwards (tests, start-up).
class TServerKindInstaller {
public:
    TServerKindInstaller(IServerKind* serverKind, IClassFactory* factory);
    ~TServerKindInstaller();
    TServerKindInstaller(const TServerKindInstaller&) = delete;
    TServerKindInstaller& operator=(const TServerKindInstaller&) = delete;

private:
    IServerKind* FPreviousKind;
    IClassFactory* FPreviousFactory;
};

} // namespace harlock
