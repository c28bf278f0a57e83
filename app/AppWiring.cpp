#include "app/AppWiring.h"

#include "app/FoundOptionRunner.h"
#include "dataview/sqleditor/IBSQLEditorF.h"
#include "dataio/export/ExportEngine.h"
#include "dataio/SelectCodePageF.h"
#include "dataio/export/IBDataExportF.h"
#include "dataio/import/IBDataImportF.h"
#include "dataview/grid/BaseDataFm.h"
#include "foundation/util/Exception.h"
#include "widgets/grid/Grid.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4Text.h"
#include "importkit/base/Sorrel3.h"
#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/plugins/PluginHost.h"
#include "ibmodel/IBEntityController.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/monitor/TolvFIBMonitor.h"
#include "metamodel/servers/CreatorNames.h"
#include "objeditors/BaseDBObjectF.h"
#include "objeditors/CompileF.h"
#include "objeditors/CreateProcFromTableF.h"
#include "objeditors/CreateViewFromTableF.h"
#include "objeditors/IBDuplicateWizardF.h"
#include "objeditors/NewObjectF.h"
#include "objeditors/NewTableF.h"
#include "objeditors/NewViewModalF.h"
#include "objeditors/ObjectTemplatesF.h"
#include "objeditors/PackageViewF.h"
#include "objeditors/ProcViewF.h"
#include "objeditors/SmallObjectEditors.h"
#include "objeditors/TableViewF.h"
#include "objeditors/TriggerViewF.h"
#include "objeditors/TruncateTableF.h"
#include "objeditors/UDFViewF.h"
#include "objeditors/ViewCollationF.h"
#include "objeditors/ViewDomenF.h"
#include "objeditors/ViewViewF.h"
#include "designer/window/VDBDF.h"
#include "platform/Quit.h"
#include "platform/RuntimeDir.h"
#include "platform/Thread.h"
#include "platform/fib/FibDatabase.h"
#include "querybuilder/IBSQLBuilderF.h"
#include "reports/ExtractMetadataF.h"
#include "reports/IBCreateReportF.h"
#include "reports/IBHTMLReportWizardF.h"
#include "reports/IBEditReportF.h"
#include "reports/IBViewReportF.h"
#include "reports/PrintCreators.h"
#include "reports/search/IBMetaSearchF.h"
#include "reports/sqlscript/ExportSQLScriptF.h"
#include "script/IBSQLScriptF.h"
#include "script/debug/BaseDebugF.h"
#include "servers/BaseServer.h"
#include "servers/IBOptionsExportF.h"
#include "servers/IBSelectObjectFm.h"
#include "servers/LostConnectF.h"
#include "servers/RegistrationCreators.h"
#include "servers/ServerStartup.h"
#include "services/ServiceCreators.h"
#include "settings/IBOptions.h"
#include "settingsdialogs/BaseEditorOptionsF.h"
#include "settingsdialogs/ExternalToolsF.h"
#include "settingsdialogs/FindOptionF.h"
#include "settingsdialogs/IBOptionsF.h"
#include "settingsdialogs/IBRegDBOptionsF.h"
#include "settingsdialogs/KeyTemplateF.h"
#include "settingsdialogs/LocalF.h"
#include "settingsdialogs/SelectLangF.h"
#include "settingsdialogs/VisualOptsF.h"
#include "shell/BaseMainF.h"
#include "shell/Main.h"
#include "shell/SplashFm.h"
#include "shell/ToDoF.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/VuriRideru.h"
#include "sqleditor/BaseInsertF.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/EditorLook.h"
#include "subeditors/AddColumnF.h"
#include "subeditors/ConstrF.h"
#include "subeditors/DependencyFm.h"
#include "subeditors/IBDepTreeF.h"
#include "subeditors/IBReorderColumnsF.h"
#include "subeditors/IBSelObjectF.h"
#include "subeditors/IndexF.h"
#include "subeditors/PermitionsFm.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <thread>

namespace harlock {

namespace {

void InstallProgramIcon()
{
    QIcon programIcon;
    for (int size : {16, 32, 48, 64}) {
        const QString file = FindThemeIcon(QStringLiteral("server-database"), size);
        if (!file.isEmpty())
            programIcon.addFile(file, QSize(size, size));
    }
    if (!programIcon.isNull())
        QApplication::setWindowIcon(programIcon);
}

void InstallServerUIHooks()
{
    TServerUIHooks& ui = ServerUIHooks();
    ui.ErrorMessage = [](const QString& caption, const QString& details) {
        ErrorMessage(caption, details);
    };
    ui.ConfirmOkCancel = [](const QString& text) { return ConfirmOkCancel(text); };
    ui.AskYesNo = [](const QString& text) { return ConfirmMessage(text); };
    ui.AskYesNoDefaultNo = [](const QString& text) { return ConfirmMessageDefaultNo(text); };
    ui.WarningWithCheck = [](const QString& text, const QString& checkText, bool& checked) {
        ShowButtonsDialogWithCheck(text, mtWarning, {QStringLiteral("OK")}, checkText, checked);
    };
    ui.AskPassphrase = [](const QString& prompt) {
        QString value;
        return InputQueryText(QCoreApplication::applicationName(), prompt, value, QLatin1Char('*'))
                   ? value
                   : QString();
    };
}

void InstallExplorerUIHooks()
{
    TServerUIHooks& ui = ServerUIHooks();
    ui.DisconnectDatabase = [](TManagerDatabase* database) {
        if (auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow()))
            explorer->DisconnectDatabase(database);
    };
    ui.UnregisterDatabase = [](TManagerDatabase* database, bool ask) {
        if (auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow()))
            explorer->UnregisterDatabase(database, ask);
    };
    ui.SetBatchUnregister = [](bool batch) {
        if (auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow()))
            explorer->SetBatchUnregister(batch);
    };
}

// The explorer follows what the object editors saved.
void InstallObjectEditorExplorerHooks()
{
    auto explorer = [] { return dynamic_cast<TfmDBExplorer*>(GetExplorerWindow()); };
    TObjectEditorExplorerHooks& hooks = ObjectEditorExplorerHooks();
    // The hook calls the explorer's member of that name while an explorer is open.
    auto forward = [explorer](auto member) {
        return [explorer, member](const QString& name, int32_t kind, TMetaDatabase* database) {
            if (TfmDBExplorer* window = explorer())
                (window->*member)(name, kind, database);
        };
    };
    hooks.AddObjectNode = forward(&TfmDBExplorer::AddObjectNode);
    hooks.RemoveObjectNode = forward(&TfmDBExplorer::RemoveObjectNode);
    hooks.RefreshObjectNode = forward(&TfmDBExplorer::RefreshObjectNode);
    hooks.SyncSelection = forward(&TfmDBExplorer::SyncSelection);
    hooks.NotifyObjectChanged = [explorer](const QString& name, int32_t kind, const QString& oldName,
                                           TMetaDatabase* database, QObject* sender) {
        if (TfmDBExplorer* window = explorer())
            window->NotifyObjectChanged(name, kind, -1, {}, sender, database, oldName);
    };
}

// The export components open a result file with the desktop's handler, print it with
// the spooler (an argument list, no shell) and put text on the clipboard.
void InstallExportHooks()
{
    SetHalvaneShellHook([](const QString& verb, const QString& fileName) {
        if (verb == QLatin1String("open"))
            QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
        else if (verb == QLatin1String("print"))
            QProcess::startDetached(QStringLiteral("lp"), {QStringLiteral("--"), fileName});
    });
    SetHalvaneClipboardHook([](const QString& text) {
        if (text.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(text);
    });
    // The pack's messages in the program's language, for every run (no engine needed).
    THalvaneLocale::Instance().SetOnGetMessage([](int id, QString& text) { LocalizeExportMessage(id, text); });
}

// The export wizard answers the explorer's table command, the lists' and the query plan's
// export, the SQL editor's export of a query and the grids' Export Data.
void InstallDataExportCreators()
{
    RegisterFormCreator(creators::kCreateDataExportWizard,
                        [](TDataToolRequest& request) -> QObject* { return OpenDataExportWizard(request); });
    RegisterFormCreator(creators::kExportQueryData,
                        [](TObjectRequest& request) -> QObject* { return OpenQueryDataExport(request); });
    SetDataTransferHandler(dtExportData, [](TBaseDataFrame& frame, const TDataTransferRequest& r) {
        TDataExportRequest request;
        request.Database = frame.Database();
        request.TableName = r.TableName;
        request.SQLText = r.Sql;
        // A small result: the grid's loaded rows, copied into memory.
        if (r.GridSource && r.SourceView)
            request.Source = r.SourceView->DataSet();
        if (r.Params)
            for (int i = 0; i < r.Params->Count(); ++i)
                request.Params.append({r.Params->Items(i).Name, r.Params->Items(i).Value});
        request.RecordCount = r.TotalCount;
        request.FileStem = r.FileStem;
        try {
            ShowDataExportWizard(request);
        } catch (const std::exception& error) {
            const auto* own = dynamic_cast<const Exception*>(&error);
            ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()));
        }
    });
}

// The import wizard answers the explorer's table command and the grids' Import Data (a
// table, or the table a statement reads).
void InstallDataImportCreators()
{
    RegisterFormCreator(creators::kCreateDataImportWizard,
                        [](TObjectRequest& request) -> QObject* { return OpenDataImportWizard(request); });
    SetDataTransferHandler(dtImportData, [](TBaseDataFrame& frame, const TDataTransferRequest& r) {
        try {
            ShowDataImportWizard(frame.Database(), r.TableName, r.TableName.isEmpty() ? r.Sql : QString());
        } catch (const std::exception& error) {
            const auto* own = dynamic_cast<const Exception*>(&error);
            ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()));
        }
    });
}

// The grids' Export as SQL Script: a small result's loaded rows are copied, otherwise its
// table or query is read again.
void InstallExportSQLScriptHandler()
{
    SetDataTransferHandler(dtExportScript, [](TBaseDataFrame& frame, const TDataTransferRequest& r) {
        try {
            ShowExportSQLScriptWizard(r.TableName, r.Sql, frame.Database(), r.GridSource && r.SourceView,
                                      r.SourceView, false, 0, std::max(r.TotalCount, 0));
        } catch (const std::exception& error) {
            const auto* own = dynamic_cast<const Exception*>(&error);
            ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()));
        }
    });
}

// Scripts opened or run from a file are decoded in the code page chosen in the dialog.
void InstallScriptCodePageChoice()
{
    EditFrameHooks().SelectCodePage = [](QIODevice* stream, TMetaDatabase* database, bool acceptUnicode,
                                         TCharsetType& charset) {
        return SelectScriptCodePage(stream, database, charset, acceptUnicode);
    };
}

// An import's error log opens with the desktop's handler, on the main thread (imports run
// on workers); the component never hands over a file marked executable.
void InstallImportHooks()
{
    TSorrel3::SetShowLogHook([](const QString& fileName) {
        QMetaObject::invokeMethod(
            qApp, [fileName] { QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); },
            Qt::QueuedConnection);
    });
}

// A window's Print opens the metadata print dialog once its creator is installed.
void InstallPrintHook()
{
    DBDependWindowHooks().Print = [](TfmBaseDBDepend* window) {
        TObjectRequest request = DatabaseRequest(window, window->GetDatabase());
        request.Name = window->GetObjectName();
        request.Kind = window->GetObjectKind();
        RunCreator(creators::kPrintMetadata, request);
    };
}

void DropAttachments()
{
    TpFIBDatabase::CancelAllOperations(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TfmBaseMain* ProgramMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<TfmBaseMain*>(widget))
            return main;
    return nullptr;
}

// Answers the open dialogs with their Cancel, then closes the main window as the
// end of the session does; before the main window is there, it waits for it.
void QuitWithoutUserStep(int attempt)
{
    bool rejected = false;
    for (int i = 0; i < 20; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            break;
        dialog->reject();
        rejected = true;
    }
    // A rejected dialog's loop ends when this step has returned to it, and what opened it
    // (the user's own quit, asking) goes on then: the quit comes after that, not within it.
    if (rejected || QApplication::activeModalWidget() || !ProgramMainWindow()) {
        if (attempt < 100)
            QTimer::singleShot(20, qApp, [attempt] { QuitWithoutUserStep(attempt + 1); });
        else
            QCoreApplication::quit();
        return;
    }
    ProgramMainWindow()->QuitWithoutUser();
}

} // namespace

TProgramQuit::TProgramQuit() : FSignals(std::make_unique<TQuitSignals>()), FContext(std::make_unique<QObject>())
{
    FSignals->OnSignal = [](int signal) {
        if (QuittingWithoutUser())
            return;
        qInfo("Signal %d: the program quits; open transactions are rolled back", signal);
        SetQuittingWithoutUser(true);
        StartQuitBound(BoundMs, DropAttachments);
        // Out of the signal's notification, so that the dialogs' loops can end first.
        QTimer::singleShot(0, qApp, [] { QuitWithoutUserStep(0); });
    };
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, FContext.get(), [] {
        // The quit is decided: nothing shows any more and nothing keeps running.
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->hide();
        TpFIBDatabase::CancelAllOperations(false);
        StartQuitBound(BoundMs, DropAttachments);
    });
}

TProgramQuit::~TProgramQuit() = default;

void TProgramQuit::AwaitWorkers(int exitCode)
{
    if (WaitForWorkers(BoundMs))
        return;
    // A call the cancel did not reach (a connect to a silent server, say).
    TpFIBDatabase::CancelAllOperations(true);
    if (WaitForWorkers(300))
        return;
    std::fprintf(stderr, "%d workers still run at the end of the program: it ends without them\n",
                 RunningWorkers());
    std::fflush(stderr);
    RemoveProgramTempDir();
    ::_exit(exitCode);
}

TProgramWiring::TProgramWiring()
{
    // Process initialization, in dependency order: the control layer, then the model's
    // hooks, the server object, the class factory and the settings of the product's branch.
    InitControlLayer();
    // Trace records of every running copy reach the SQL monitors, with their program.
    InstallTolvMonitorHook();
    InstallProgramIcon();
    // The editor's own styles are the defaults of the highlighting settings made next.
    InstallEditorStyleDefaults();
    FServerKind = std::make_unique<TServerKindStartup>();

    // Then each library's hooks and creators, library by library from the lowest layer up
    // (tools/check-includes.py prints the layers).

    // ---- exportkit/ and importkit/
    InstallExportHooks();
    InstallImportHooks();
    InstallDataExportCreators();
    InstallDataImportCreators();
    InstallExportSQLScriptHandler();
    InstallScriptCodePageChoice();

    // ---- shell/
    // Tool-window bases and pickers: the class factory's object selection frame and the
    // to-do list of a database (database window 5).
    InstallSelectObjectsFrameCreator();
    InstallToDoWindow();
    MainWindowHooks().OpenNews = [](bool fetchFirst) { ShowNewsWindow(fetchFirst); };
    MainWindowHooks().SetCompileConfirmation = [](bool confirm) { SuccessCompileSetting() = confirm; };
    RegisterFormCreator(creators::kCreateSplash,
                        [](QObject*) -> QObject* { return new TfmSplash; });

    // ---- servers/
    InstallServerUIHooks();
    InstallRegistrationCreators();
    // A lost connection whose restore failed asks whether to disconnect or wait on.
    InstallLostConnectionHandler();
    InstallOptionsExportCreator();

    // ---- sqleditor/
    InstallTextFrameHooks();

    // ---- explorer/
    InstallExplorerUIHooks();
    InstallExplorerCreators();
    InstallPluginHost();
    // The explorer answers the text frames: objects dragged in, their texts, locating.
    InstallExplorerTextHooks();
    // The favourite queries: the store over the explorer's trees, the SQL editor's
    // favourites and Add to Favorites, the favourite editor.
    InstallExplorerFavorites();

    // ---- dataview/
    InstallProgramSQLEditor();

    // ---- settingsdialogs/
    // The environment options dialog and the forms' global shortcuts.
    InstallOptionsDialog();
    InstallEditorOptionsDialog();
    InstallKeyTemplatesDialog();
    // Ctrl+Shift+L: the window's texts in the active language file.
    InstallFormLocalizationEditor();
    // The option search (window, dialog pages) and the dialogs it opens at a found option.
    InstallFindOption();
    InstallFoundOptionRunner();
    // The visual options and the appearance every form takes.
    InstallVisualOptions();
    // Database Registration Info; the main window's quick save follows its settings.
    InstallDatabaseRegistrationInfo();
    QuickSaveOptionsOf = QuickSaveFromRegistration;
    InstallExternalToolsDialog();
    InstallSelectLanguageDialog();

    // ---- subeditors/
    // The modal editors of sub-objects the explorer opens.
    InstallIndexEditorCreators();
    InstallConstraintEditorCreators();
    InstallReorderColumns();
    InstallSelectDBObject();
    InstallColumnEditorCreators();
    InstallDependencyFrameCreator();
    // The Dependency Tree window of the editors, the explorer and the main window.
    InstallDependencyTreeCreator();
    // The Permissions tab of the object editors.
    InstallPermissionsFrameCreator();

    // ---- objeditors/
    // Every metadata change runs through the compile dialog, shown as the settings say.
    InstallCompileDialog();
    // The object editors under the explorer's opener names.
    InstallSmallObjectEditors();
    InstallDomainEditors();
    InstallProcedureEditors();
    InstallPackageEditors();
    InstallCollationEditors();
    InstallUDFEditors();
    InstallTriggerEditors();
    InstallViewEditors();
    InstallTableEditor();
    InstallObjectTemplates();
    InstallViewFromTable();
    InstallProcFromTable();
    InstallDuplicateWizard();
    // The Purge Table dialog of the table editor and the explorer.
    InstallTruncateTable();
    InstallNewObjectDialog();
    InstallNewViewDialog();
    InstallNewTableEditors();
    InstallObjectEditorExplorerHooks();

    // ---- script/
    // The SQL Script windows: the class factory's creator, the explorer's opener and
    // the main window's script commands.
    InstallSQLScriptWindows();
    // The PSQL debugger: its window and opener, and its dialogs.
    InstallDebugWindows();

    // ---- querybuilder/
    // The query builder window (New Query Builder, the SQL editor's visual builder) and the
    // modal query builder of the editors.
    InstallQueryBuilderCreators();

    // ---- designer/
    // The Visual Database Designer window (with the page layout of diagram printing).
    InstallDesignerCreators();

    // ---- services/
    // The backup and restore wizards under every name their commands use.
    InstallServiceWizardCreators();
    // The SQL monitor, the database monitor and the event monitor.
    InstallMonitorCreators();

    // ---- reports/
    // The Extract Database wizard of the main window's and the explorer's commands.
    InstallExtractMetadataCreator();
    InstallExportSQLScriptCreator();
    InstallPrintHook();
    // Metadata printing: the Print Metadata window, the printing options, the editor report.
    InstallPrintCreators();
    InstallReportViewWindows();
    // The report editor, reached from the stored-report window's Edit.
    InstallReportEditWindows();
    // Search in Metadata: the main window's, the explorer's and the find dialog's requests.
    InstallMetaSearchCreator();
    // The HTML Report wizard of the main window's and the explorer's commands.
    InstallHTMLReportCreator();
    // The Create Report wizard of the explorer's "New" on report folders.
    InstallCreateReportCreator();

    // A disabled command can be traced to its missing creator.
    CheckCreatorSlots();
}

TProgramWiring::~TProgramWiring()
{
    RemoveOptionsDialog();
    RemoveEditorOptionsDialog();
    RemoveKeyTemplatesDialog();
    RemoveVisualOptions();
    RemoveFoundOptionRunner();
    RemoveFindOption();
    RemoveDatabaseRegistrationInfo();
    RemoveTruncateTable();
    RemoveToDoWindow();
    RemoveSelectObjectsFrameCreator();
    RemoveColumnEditorCreators();
    RemovePermissionsFrameCreator();
    RemoveConstraintEditorCreators();
    RemoveIndexEditorCreators();
    ObjectEditorExplorerHooks() = {};
    DBDependWindowHooks().Print = nullptr;
    RemovePackageEditors();
    RemoveCollationEditors();
    RemoveProcedureEditors();
    RemoveTriggerEditors();
    RemoveNewTableEditors();
    RemoveDomainEditors();
    RemoveSmallObjectEditors();
    RemoveCompileDialog();
    RemoveExtractMetadataCreator();
    RemoveExportSQLScriptCreator();
    RemoveSQLScriptWindows();
    RemoveQueryBuilderCreators();
    RemoveDesignerCreators();
    RemoveProgramSQLEditor();
    RemoveRegistrationCreators();
    RemoveOptionsExportCreator();
    RemoveServiceWizardCreators();
    RemoveMonitorCreators();
    RemovePrintCreators();
    RemoveReportViewWindows();
    RemoveMetaSearchCreator();
    RemoveHTMLReportCreator();
    RemoveCreateReportCreator();
    RemoveExplorerFavorites();
    RemoveExplorerTextHooks();
    RemoveLostConnectionHandler();
    ServerUIHooks() = {};
    // Then the server kind, in its own reverse order.
    FServerKind.reset();
    RemoveEditorStyleDefaults();
    // The trace hook's threads end with it.
    ShutdownMonitorHook();
}

TStartUpOptions ProgramStartUpOptions(const QStringList& parameters)
{
    TStartUpOptions options;
    options.Parameters = parameters;
    options.CreateMainWindow = []() -> QWidget* { return CreateForm<TfmMain>(); };
    return options;
}

} // namespace harlock
