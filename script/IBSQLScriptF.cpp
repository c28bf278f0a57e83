/*
 * Supplies the script window for InterBase and Firebird and hooks it into the application. The
 * window adds an AutoDDL flag to the base script window: the settings, the toggle action and
 * SetAdvOptions change FAdvOptions, ShowAutoDDLState mirrors it on screen, and PrepareRequest
 * copies it into a run's request. Around a CREATE DATABASE, BeforeStatement prepares the host's
 * security database and AfterStatement gives it back, with FPreparedHost as the state they share.
 * The free functions at the end register window creators and fill the hooks through which the main
 * window, the explorer and script runs reach this code.
 */
#include "script/IBSQLScriptF.h"

#include "script/BaseAfterExecScriptF.h"
#include "script/ShowSQLF.h"
#include "explorer/ExplorerScripts.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "metamodel/core/MetaRepository.h"
#include "servers/BaseServer.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFErrors.h"
#include "settings/IBOptions.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/BaseCompileF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Actions.h"
#include "widgets/core/StatusBar.h"
#include "widgets/navbar/NavBar.h"

#include <QColor>
#include <QFileInfo>

namespace harlock {

namespace {

constexpr int kAutoDDLPanel = 7;

// Null when the application settings do not exist, so callers must test the result.
TIBSQLScriptOptions* IBScriptOptions()
{
    TIBAppSettings* settings = GetAppSettings();
    return settings ? settings->GetSQLScriptOptions() : nullptr;
}

} // namespace

TfmIBSQLScript::TfmIBSQLScript(QWidget* parent) : TfmBaseSQLScript(parent)
{
    aAutoDDL = AddWindowAction("aAutoDDL", QStringLiteral("Toggle AutoDDL"), {}, [this] { ToggleAutoDDL(); });
    aAutoDDL->SetHint(QStringLiteral("Toggle AutoDDL"));
    aSQLHelp = AddWindowAction("aSQLHelp", QStringLiteral("Show SQL Help"), {}, [] { ShowSqlHelpTopic(14); });
    aExecuteUnderCursor->SetCaption(QStringLiteral("Execute under cursor"));
    TNavBarItem* autoDDL = NavBar()->AddItem(QStringLiteral("nbiAutoDDL"), QStringLiteral("AutoDDL"));
    SetNavBarItemAction(autoDDL, aAutoDDL);
    // Existing links are taken out and put back after the AutoDDL item, which places that item
    // first in the group. The loops walk a copied list, because RemoveLink changes the group
    // meanwhile.
    const QList<TNavBarItem*> links = ngGeneral->Links();
    for (TNavBarItem* it : links)
        ngGeneral->RemoveLink(it);
    ngGeneral->AddLink(autoDDL);
    for (TNavBarItem* it : links)
        ngGeneral->AddLink(it);
}

// A window closed while a CREATE DATABASE is still prepared must not leave the host in that state.
TfmIBSQLScript::~TfmIBSQLScript()
{
    ReleasePreparedHost();
}

// May be called repeatedly: with no host held it does nothing. FPreparedHost is a QPointer, so a
// host object deleted in the meantime reads as null and is not touched.
void TfmIBSQLScript::ReleasePreparedHost()
{
    if (FPreparedHost)
        ReleaseHostSecurityDatabase(FPreparedHost);
    FPreparedHost = nullptr;
}

void TfmIBSQLScript::BeforeStatement(TBaseStatement* statement, TScriptDatabase* database)
{
    TfmBaseSQLScript::BeforeStatement(statement, database);
    if (!statement || statement->GetKind() != skCreateDatabase)
        return;
    // One host is held at a time, so one left by an earlier CREATE DATABASE is given back before
    // another is prepared.
    ReleasePreparedHost();
    TIFDatabase* registered = database ? FindRegisteredDatabase(database->Alias()) : nullptr;
    // A script database whose alias has no registration borrows the one the window works on. If
    // that is missing or of another class, the cast gives null and no host is prepared.
    if (!registered)
        registered = qobject_cast<TIFDatabase*>(GetDatabase());
    if (TIFHost* host = registered ? FindDatabaseHost(registered) : nullptr) {
        PrepareHostSecurityDatabase(host);
        FPreparedHost = host;
    }
}

void TfmIBSQLScript::AfterStatement(TBaseStatement* statement, TScriptDatabase* database)
{
    TfmBaseSQLScript::AfterStatement(statement, database);
    if (statement && statement->GetKind() == skCreateDatabase)
        ReleasePreparedHost();
}

void TfmIBSQLScript::BeforeRun()
{
    // A host a failed run left prepared gets its own security database back.
    ReleasePreparedHost();
    TfmBaseSQLScript::BeforeRun();
}

void TfmIBSQLScript::FormCreate()
{
    TfmBaseSQLScript::FormCreate();
    ReadAdvOptions();
}

void TfmIBSQLScript::ReadAdvOptions()
{
    if (TIBSQLScriptOptions* options = IBScriptOptions())
        FAdvOptions = TIBScriptOptions(int(options->AdvBatchOptions));
    ShowAutoDDLState();
}

void TfmIBSQLScript::RestoreLayout()
{
    TfmBaseSQLScript::RestoreLayout();
    ReadAdvOptions();
}

void TfmIBSQLScript::SetAdvOptions(TIBScriptOptions options)
{
    FAdvOptions = options;
    ShowAutoDDLState();
}

// XOR flips the one flag and leaves the others alone. The choice is not written to the settings,
// so the next ReadAdvOptions replaces it with the stored one.
void TfmIBSQLScript::ToggleAutoDDL()
{
    FAdvOptions ^= ibsoAutoDDL;
    ShowAutoDDLState();
}

// Must follow each change of FAdvOptions. The caption names what a click will do and the panel
// names the present state: with AutoDDL on they read Disable AutoDDL and AutoDDL On.
void TfmIBSQLScript::ShowAutoDDLState()
{
    const bool on = AutoDDL();
    aAutoDDL->SetCaption(on ? Msg("sDisableAutoDDL", "Disable AutoDDL") : Msg("sEnableAutoDDL", "Enable AutoDDL"));
    stScript->SetPanelText(kAutoDDLPanel, on ? Msg("sAutoDDLOn", "AutoDDL On") : Msg("sAutoDDLOff", "AutoDDL Off"));
    stScript->setProperty("AutoDDLColor", on ? QColor(Qt::darkGreen) : QColor(Qt::red));
    if (QWidget* panel = stScript->PanelControl(kAutoDDLPanel))
        panel->setStyleSheet(on ? QStringLiteral("color: green") : QStringLiteral("color: red"));
}

void TfmIBSQLScript::PrepareRequest(TScriptRunRequest& request)
{
    request.AdvOptions = FAdvOptions;
}

void TfmIBSQLScript::GetStatementCaption(TBaseStatement* statement, QString& text)
{
    text = ScriptStatementCaption(statement);
}

void TfmIBSQLScript::AddMessage(int64_t number, const QString& text, bool isError, bool addToList,
                                int image, const QString& sqlText, int64_t position)
{
    TfmBaseSQLScript::AddMessage(number, StripMessagePrefix(text, objectName()), isError, addToList,
                                 image, sqlText, position);
}

void TfmIBSQLScript::UpdateActions()
{
    TfmBaseSQLScript::UpdateActions();
    // The pointer is null until the constructor body has created the action. The switch is locked
    // during a run, which already has its copy of the flags.
    if (aAutoDDL)
        aAutoDDL->setEnabled(!IsRunning());
}

std::unique_ptr<TParserThread> TfmIBSQLScript::CreateParserThread()
{
    return std::make_unique<TIBParserThread>(this);
}

std::unique_ptr<TBatchThread> TfmIBSQLScript::CreateBatchThread()
{
    return std::make_unique<TIBBatchThread>(this);
}

std::unique_ptr<TFillTreeThread> TfmIBSQLScript::CreateTreeThread()
{
    return std::make_unique<TIBFillTreeThread>(this, ParserThread());
}

void TfmIBSQLScript::GetNewDatabaseAlias(const TScriptRunSettings& database, QString& alias)
{
    // completeBaseName drops the last extension alone: /data/sales.v2.fdb on host srv gives the
    // alias sales.v2 (srv), and without a host sales.v2.
    const QString base = QFileInfo(database.FileName).completeBaseName();
    alias = database.Host.isEmpty() ? base : base + QStringLiteral(" (") + database.Host + u')';
}

void TfmIBSQLScript::EndTransactions(const QStringList& names, bool errorOccurred, bool rollbackOnError,
                                     bool autoCommitOpened, bool& commit)
{
    if (names.isEmpty())
        return;
    // The order of the tests is the rule: an error outranks auto-commit, so a failed run with
    // rollbackOnError rolls back even when autoCommitOpened is set. The user is asked after a run
    // without errors and without auto-commit.
    if (errorOccurred) {
        commit = !rollbackOnError;
        return;
    }
    if (autoCommitOpened) {
        commit = true;
        return;
    }
    const int answer = Ask(Msg("sUncommitedTransaction",
                               "There is uncommited transaction. Do you want to commit or rollback it?"),
                           {Msg("sRollback", "Rollback"), Msg("sCommit", "Commit")});
    // The answer is the position of the button in the list above, 0 for Rollback and 1 for Commit.
    // A result other than 1 means rollback, so nothing is committed without an explicit choice.
    commit = answer == 1;
}

// ---- registration

namespace {

// A database a script created or connected becomes a registration without its password
// unless the script's registration stored passwords.
void RegisterScriptDatabase(const TScriptRunSettings& settings)
{
    TdmGlobal* global = dmGlobal();
    TMetaRepository* repository = global ? global->Repository() : nullptr;
    if (!repository)
        return;
    auto* database = qobject_cast<TIFDatabase*>(repository->AddDatabase());
    if (!database)
        return;
    database->SetAlias(settings.Alias.toUtf8());
    database->SetHost(settings.Host.toUtf8());
    if (settings.Port > 0)
        database->SetPort(QByteArray::number(settings.Port));
    database->SetName(settings.FileName.toUtf8());
    database->SetLogin(settings.Values.Login.toUtf8());
    database->SetStorePasswords(settings.StorePasswords);
    if (settings.StorePasswords)
        database->SetPassword(settings.Values.Password.toUtf8());
    if (!settings.Values.CharSet.isEmpty())
        database->SetCharSet(settings.Values.CharSet.toUtf8());
    database->ClearModifications(false);
    global->SaveRepository();
    if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->RebuildDatabaseNode(database, false);
}

TfmBaseSQLScript* OpenFromMainWindow(const QString& fileName, bool newWindow)
{
    return OpenSQLScriptWindow(fileName, 0, false, false, newWindow, false, nullptr);
}

} // namespace

void InstallSQLScriptWindows()
{
    RegisterFormCreator(creators::kCreateSQLScript,
                        [](QObject*) -> QObject* { return CreateForm<TfmIBSQLScript>(); });
    RegisterFormCreator(creators::kOpenSQLScriptWindow, [](TScriptFileRequest& request) -> QObject* {
        OpenSQLScriptWindow(request.FileName, request.Charset, false, request.Untitled, false,
                            request.MatchDatabase, request.Database);
        return nullptr;
    });
    MainWindowHooks().OpenSQLScript = [](const QString& fileName, bool newWindow) -> QWidget* {
        return OpenFromMainWindow(fileName, newWindow);
    };
    MainWindowHooks().RecentScripts = [] { return TfmBaseSQLScript::ReadRecentFiles(); };
    // The explorer deletes a script only when its windows closed.
    ExplorerScriptHooks().CloseScriptWindows = [](const QString& path) { return CloseSQLScriptWindows(path); };
    TScriptWindowHooks& hooks = ScriptWindowHooks();
    // A connected database is disconnected before its registration goes. Either hook may be unset,
    // and then its step is skipped.
    hooks.UnregisterDatabase = [](TIFDatabase* database) {
        if (ServerUIHooks().DisconnectDatabase && database->GetConnected())
            ServerUIHooks().DisconnectDatabase(database);
        if (ServerUIHooks().UnregisterDatabase)
            ServerUIHooks().UnregisterDatabase(database, false);
    };
    hooks.RegisterDatabase = [](const TScriptRunSettings& settings) { RegisterScriptDatabase(settings); };
    hooks.SelectDatabasesToRegister = [](QStringList& aliases) { ShowRegisterDatabasesDialog(aliases); };
    hooks.ShowScriptError = [](const QString& sql, const QString& message, TMetaDatabase* database,
                               int64_t position) { ShowScriptErrorSQL(sql, message, database, position); };
}

// Each creator and hook set by InstallSQLScriptWindows must be cleared here, or callers could
// still reach its lambdas.
void RemoveSQLScriptWindows()
{
    UnregisterFormCreator(creators::kCreateSQLScript);
    UnregisterFormCreator(creators::kOpenSQLScriptWindow);
    MainWindowHooks().OpenSQLScript = nullptr;
    MainWindowHooks().RecentScripts = nullptr;
    ExplorerScriptHooks().CloseScriptWindows = nullptr;
    ScriptWindowHooks() = {};
}

} // namespace harlock
