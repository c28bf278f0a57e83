// The road a new user walks through the program, as `main` starts it, against the live
// server: each test is one step, in order; a step that the later ones stand on breaks the
// road when it fails, and the later steps then skip, naming it.
#include "tests/walk/ModalAnswer.h"

#include <QProcess>
#include "tests/walk/Road.h"

#include "app/AppWiring.h"
#include "dataview/editors/MemoEditFm.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/locale/FormLocalizer.h"
#include "dataview/editors/BlobFm.h"
#include "dataview/grid/BaseDataFm.h"
#include "dataview/sqleditor/IBSQLEditorF.h"
#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerDragDrop.h"
#include "explorer/ExplorerAssistant.h"
#include "explorer/ExplorerTabs.h"
#include "explorer/FavoriteEditorF.h"
#include "explorer/plugins/PluginManager.h"
#include "foundation/util/TolvCommonFunx.h"
#include "explorer/plugins/PluginsF.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/CompileF.h"
#include "objeditors/SmallObjectEditors.h"
#include "objeditors/TableViewF.h"
#include "objeditors/TruncOptionsFm.h"
#include "objeditors/TruncateTableF.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBTables.h"
#include "subeditors/FieldsFm.h"
#include "subeditors/AddColumnF.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "designer/canvas/vDBDesignWindow.h"
#include "objeditors/NewTableF.h"
#include "tests/support/NewTableTyping.h"
#include "tests/support/SofficeConvert.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "subeditors/ForeignFm.h"
#include "subeditors/ConstraintsFm.h"
#include "subeditors/ConstrF.h"
#include "objeditors/ViewDomenF.h"
#include "platform/Quit.h"
#include "script/IBSQLScriptF.h"
#include "script/debug/BaseDebugF.h"
#include "sqleditor/execution/BaseInputParamsFm.h"
#include "servers/AliasesFile.h"
#include "servers/BaseDBManagerF.h"
#include "servers/DBPlacementFm.h"
#include "servers/DatabaseCreateF.h"
#include "servers/DatabasePropertiesF.h"
#include "servers/IBConnectFm.h"
#include "servers/IBRegDBWizardF.h"
#include "servers/IBRegHostWizardF.h"
#include "servers/IFServer.h"
#include "servers/IBUserEditF.h"
#include "servers/LostConnectF.h"
#include "servers/UserManagerF.h"
#include "ibmodel/IBReports.h"
#include "reports/BaseCreateReportF.h"
#include "reports/BaseEditReportF.h"
#include "reports/BaseReportToolDm.h"
#include "reports/BaseReportToolF.h"
#include "reports/BaseReportViewerF.h"
#include "reports/BaseViewReportF.h"
#include "reports/IBViewReportF.h"
#include "reports/designer/frxDesigner.h"
#include "reports/engine/frxDocument.h"
#include "reports/engine/frxExpression.h"
#include "reports/ExtractMetadataF.h"
#include "reports/IBHTMLReportWizardF.h"
#include "reports/sqlscript/ExportSQLScriptF.h"
#include "reports/IBPrintMetadataF.h"
#include "reports/search/IBMetaSearchF.h"
#include "reports/ReportLayout.h"
#include "shell/dialogs/BlobFileWithArrayFm.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "services/AlertEventsF.h"
#include "services/DBInfoF.h"
#include "querybuilder/BaseModalSQLBuilderF.h"
#include "querybuilder/BaseSQLBuilderF.h"
#include "querybuilder/IBQueryBuilderFm.h"
#include "designer/window/VDBDF.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDTables.h"
#include "widgets/core/Controls.h"
#include "settings/ToolGroupOptions.h"
#include "querybuilder/QBFloatTable.h"
#include "querybuilder/QBObjectTree.h"
#include "querybuilder/QBWindow.h"
#include "querybuilder/SQLBuilderProcParamF.h"
#include "services/DatabaseBackupF.h"
#include "services/DatabaseRestoreF.h"
#include "services/GrantManagerF.h"
#include "services/RoleManagerF.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "tests/ddl/extract/ExtractLiveSupport.h"
#include "services/DatabaseStatisticsF.h"
#include "services/DatabaseValidationF.h"
#include "services/IBSQLMonF.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/controls/dnDualList.h"
#include "platform/Registry.h"
#include "servers/BaseFavorites.h"
#include "servers/AliasKeys.h"
#include "settings/GridOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "settings/IBOptions.h"
#include "settingsdialogs/BaseEditorOptionsF.h"
#include "servers/SQLEditorAids.h"
#include "widgets/core/Controls.h"
#include "settingsdialogs/OptionsControls.h"
#include "settingsdialogs/StyleEditFm.h"
#include "settingsdialogs/KeyTemplateF.h"
#include "settingsdialogs/KeyMappingFm.h"
#include "settingsdialogs/IBRegDBOptionsF.h"
#include "settingsdialogs/AppearFm.h"
#include "settingsdialogs/LocalF.h"
#include "settingsdialogs/VisualOptsF.h"
#include "settings/AppearOptions.h"
#include "shell/dialogs/AssociateColumnsF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/BaseChildWithNavBarF.h"
#include "dataio/SelectCodePageF.h"
#include "dataio/export/DataExportF.h"
#include "dataio/export/ExportHTMLPage.h"
#include "dataio/export/ExportPDFPage.h"
#include "dataio/export/ExportXLSColorEditorF.h"
#include "dataio/export/ExportXLSPage.h"
#include "dataio/export/ExportProgressFm.h"
#include "dataio/export/ExportXlsxPage.h"
#include "dataio/controls/Sorrel3TXTViewer.h"
#include "dataio/import/DataImportF.h"
#include "dataio/import/ImportProgressFm.h"
#include "shell/dialogs/TripleListFm.h"
#include "tests/dataio/ImportOfficeFiles.h"
#include "tests/dataio/ImportRangesBook.h"
#include "widgets/navbar/NavBar.h"
#include "shell/GlobalDm.h"
#include "widgets/core/ClipboardCache.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/Main.h"
#include "shell/SplashFm.h"
#include "shell/ToDoF.h"
#include "shell/StartUp.h"
#include "objeditors/CreateProcFromTableF.h"
#include "objeditors/CreateViewFromTableF.h"
#include "objeditors/IBDuplicateWizardF.h"
#include "objeditors/NewObjectF.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "objeditors/NewTableF.h"
#include "ibmodel/IBEntityController.h"
#include "objeditors/ObjectTemplatesF.h"
#include "settingsdialogs/ExternalToolsF.h"
#include "settingsdialogs/IBOptionsF.h"
#include "settings/Templates.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "objeditors/ProcViewF.h"
#include "objeditors/TriggerViewF.h"
#include "settingsdialogs/FindOptionF.h"
#include "settingsdialogs/FindOptionFm.h"
#include "objeditors/UDFViewF.h"
#include "objeditors/ViewViewF.h"
#include "objeditors/ViewCollationF.h"
#include "dataview/results/ResultsFm.h"
#include "dataview/run/IBDataFm.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "sqleditor/EditFm.h"
#include "subeditors/DefaultValueFm.h"
#include "subeditors/IBReorderColumnsF.h"
#include "subeditors/DependencyFm.h"
#include "subeditors/IBDepTreeF.h"
#include "subeditors/ImgObjDepTreeView.h"
#include "subeditors/GrantsFm.h"
#include "subeditors/IBSelObjectF.h"
#include "subeditors/PermitionsFm.h"
#include "subeditors/DomainTypeFm.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TcpProxy.h"
#include "widgets/grid/GridNavigator.h"
#include "platform/fib/FibServerCallGuard.h"
#include "widgets/core/Actions.h"
#include "widgets/core/StatusBar.h"
#include "widgets/editors/Editors.h"
#include "widgets/grid/Grid.h"
#include "widgets/pages/PageControl.h"
#include "widgets/print/PrintPreview.h"
#include "widgets/bars/BarManager.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QApplication>
#include <QColorDialog>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTreeWidgetItemIterator>
#include <QBuffer>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMap>
#include <QPrintDialog>
#include <QClipboard>
#include <QFileInfo>
#include <QProcess>
#include <QStyle>
#include <QImage>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QMessageBox>
#include <QTimer>
#include <QTableView>
#include <QProcess>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <signal.h>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::walk;

namespace {

// Answers the compile dialog as a user does: Commit once the run has ended (waiting in the
// answer would stand on the run's own event loop and keep it from returning).
std::function<void(QWidget*)> CommitOnceTheRunEnds(const QString& shot)
{
    return [shot](QWidget* w) {
        auto* compile = static_cast<TfmCompile*>(w);
        auto* poll = new QTimer(compile);
        QObject::connect(poll, &QTimer::timeout, compile, [compile, poll, shot] {
            if (!compile->buCommit->isEnabled())
                return;
            poll->stop();
            Road().ShotWindow(compile, shot);
            compile->buCommit->click();
        });
        poll->start(50);
    };
}

// "S07_RunASelect" -> "07-run-a-select".
QString StepStem(const char* testName)
{
    QString name = QString::fromLatin1(testName);
    name.remove(QStringLiteral("DISABLED_"));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^S(\\d+[a-z]?)_(.*)$")).match(name);
    if (!m.hasMatch())
        return name;
    QString words;
    for (QChar c : m.captured(2)) {
        if (c.isUpper() && !words.isEmpty())
            words += QLatin1Char('-');
        words += c.toLower();
    }
    return m.captured(1) + QLatin1Char('-') + words;
}

void Type(QWidget* edit, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->clear();
    QTest::keyClicks(edit, text);
}

TIFRepository* Repository()
{
    return dmGlobal() ? qobject_cast<TIFRepository*>(dmGlobal()->Repository()) : nullptr;
}

TIFDatabase* EmployeeRegistration()
{
    TIFRepository* repository = Repository();
    for (int i = 0; repository && i < repository->GetDatabases()->Count(); ++i) {
        auto* db = qobject_cast<TIFDatabase*>(repository->GetDatabases()->GetItem(i));
        if (db && QString::fromUtf8(db->GetName()) == Road().EmployeePath)
            return db;
    }
    return nullptr;
}

// Opens the context menu of target at a point and clicks its enabled item of that
// objectName (in a sub-menu when the menu holds it there); false (with a failure) when the
// menu or the item is missing or disabled.
bool ChooseFromContextMenu(QWidget* target, const QPoint& at, const QString& actionName, const QString& what)
{
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QCoreApplication::sendEvent(target, &menuEvent);
    QMenu* popup = nullptr;
    if (!WaitFor([&] { return (popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 60000,
                 what))
        return false;
    // The item, or the sub-menu that holds it (opened first).
    for (QAction* a : popup->actions()) {
        QMenu* sub = a->menu();
        // A sub-menu filled as it opens is filled first.
        if (sub && a->isVisible() && a->objectName() != actionName && sub->isEmpty())
            emit sub->aboutToShow();
        if (sub && a->isVisible() && a->objectName() != actionName)
            for (QAction* inner : sub->actions())
                if (inner->objectName() == actionName) {
                    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
                    if (!WaitFor([sub] { return sub->isVisible(); }, 60000, what + QStringLiteral(", sub-menu")))
                        return false;
                    popup = sub;
                    break;
                }
        if (popup == sub)
            break;
    }
    for (QAction* a : popup->actions())
        if (a->objectName() == actionName) {
            // A command that waits for a background read lights up in the open menu when the
            // read ends; a user waits for that.
            if (!WaitFor([a] { return a->isEnabled(); }, 60000, actionName + QStringLiteral(" enabled in ") + what)) {
                ADD_FAILURE() << actionName.toStdString() << " is disabled in " << what.toStdString();
                return false;
            }
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
            return true;
        }
    QStringList offered;
    for (QAction* a : popup->actions())
        if (!a->isSeparator())
            offered << a->objectName() + (a->menu() ? QStringLiteral("[...]") : QString());
    ADD_FAILURE() << "no " << actionName.toStdString() << " in " << what.toStdString() << ": "
                  << offered.join(u' ').toStdString();
    return false;
}

// The open SQL editor of the walk.
TfmIBSQLEditor* SQLEditor()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* editor = qobject_cast<TfmIBSQLEditor*>(w); editor && editor->isVisible())
            return editor;
    return nullptr;
}

// The grid's visible table of the editor's results.
QTableView* ResultsTable(TfmIBSQLEditor* editor)
{
    TBaseDataFrame* frame = editor ? editor->DataFrame() : nullptr;
    TGridView* view = frame ? frame->RootView() : nullptr;
    return view ? qobject_cast<QTableView*>(view->ItemView()) : nullptr;
}

int ColumnOf(QTableView* table, const QString& header)
{
    for (int c = 0; c < table->model()->columnCount(); ++c)
        if (table->model()->headerData(c, Qt::Horizontal).toString() == header)
            return c;
    return -1;
}

// The texts a column shows, top to bottom.
QStringList ColumnTexts(QTableView* table, const QString& header)
{
    const int c = ColumnOf(table, header);
    QStringList texts;
    for (int r = 0; c >= 0 && r < table->model()->rowCount(); ++r)
        texts << table->model()->index(r, c).data().toString();
    return texts;
}

QStringList ServerColumn(const QString& sql)
{
    QList<QStringList> rows;
    if (!Road().Admin.query(sql, &rows))
        ADD_FAILURE() << sql.toStdString() << ": " << Road().Admin.error().toStdString();
    QStringList values;
    for (const QStringList& row : rows)
        values << row.value(0).trimmed();
    return values;
}

// The question about the open transaction: Commit, Rollback and Cancel.
TWindowMatch TransactionQuestion()
{
    return [](QWidget* w) {
        QStringList captions;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            captions << b->text().remove(QLatin1Char('&'));
        return captions.contains(QStringLiteral("Commit")) && captions.contains(QStringLiteral("Rollback")) &&
               captions.contains(QStringLiteral("Cancel"));
    };
}

class Walk : public ::testing::Test {
protected:
    void SetUp() override
    {
        Road().StepStem = StepStem(::testing::UnitTest::GetInstance()->current_test_info()->name());
        FStepMark = ShownMark();
        HARLOCK_REQUIRE_FB_SERVER();
        if (!Road().BrokenAt.isEmpty())
            GTEST_SKIP() << "the road broke at " << Road().BrokenAt.toStdString();
    }
    void TearDown() override
    {
        Road().Shot();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the step left a modal window open:\n" << DescribeTopLevels().toStdString();
            for (int round = 0; round < 10 && (modal = QApplication::activeModalWidget()); ++round) {
                modal->close();
                QCoreApplication::processEvents();
            }
        }
        if (FBuildsRoad && HasFailure())
            Road().BrokenAt = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The later steps stand on this one.
    void BuildsRoad() { FBuildsRoad = true; }
    // Windows this step makes are shown after the mark (0: a window the program reuses,
    // the newest open one).
    uint64_t FStepMark = 0;

    TfmMain* Main() const { return Road().Main(); }
    TfmDBExplorer* Explorer() const { return Road().Explorer(); }
    QTreeWidget* Tree() const { return Explorer() ? Explorer()->MainTree() : nullptr; }
    // Tools > New Query Builder on the walk's database (clicked in the explorer first).
    void OpenQueryBuilder(QPointer<TfmBaseSQLBuilder>& window)
    {
        TIFDatabase* db = EmployeeRegistration();
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->GetConnected());
        TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
        ASSERT_NE(node, nullptr);
        Activate(Tree());
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
        ASSERT_TRUE(WaitFor([this] {
            TAction* open = Main()->Action(QStringLiteral("aNewQueryBuilder"));
            return open && open->isEnabled();
        }, 60000, QStringLiteral("New Query Builder to be enabled")));
        ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("New Query Builder")}));
        ASSERT_TRUE(WaitFor([&] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* b = qobject_cast<TfmBaseSQLBuilder*>(w); b && b->isVisible())
                    window = b;
            return !window.isNull();
        }, 60000, QStringLiteral("the query builder window")));
        EXPECT_EQ(window->GetDatabase(), db);
    }
    // A click on the database's Reports folder in the explorer, which enables New there.
    void ClickReportsFolder(TIFDatabase* db)
    {
        Activate(Tree());
        TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
        ASSERT_NE(dbNode, nullptr);
        QTreeWidgetItem* reports = FindNode(Tree(), QStringLiteral("Reports"), dbNode);
        ASSERT_NE(reports, nullptr);
        Tree()->setCurrentItem(reports);
        Tree()->scrollToItem(reports);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                          Tree()->visualItemRect(reports).center());
        ASSERT_TRUE(WaitFor([&] { return Explorer()->aNewObject->isEnabled(); }, 60000,
                            QStringLiteral("New on the Reports folder")));
    }
    // A double click on an object of the query builder's object tree.
    void DoubleClickObject(TfmBaseSQLBuilder* window, const QString& name)
    {
        ASSERT_TRUE(WaitFor([&] { return window->tlObjects->FindNodeByText(name, 0) != nullptr; }, 60000,
                            name + QStringLiteral(" in the object tree")));
        TcxTreeListNode* node = window->tlObjects->FindNodeByText(name, 0);
        window->tlObjects->scrollToItem(node);
        const QPoint at = window->tlObjects->visualItemRect(node).center();
        QTest::mouseClick(window->tlObjects->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(window->tlObjects->viewport(), Qt::LeftButton, {}, at);
    }

    // COUNTRY added to the query builder's diagram by a double click in the object tree, its
    // COUNTRY and CURRENCY ticked.
    void AddCountryWithTwoFields(TfmBaseSQLBuilder* window)
    {
        DoubleClickObject(window, QStringLiteral("COUNTRY"));
        TCustomQueryBuilder* query = window->Frame->Builder()->ActiveQuery();
        ASSERT_TRUE(WaitFor(
            [&] { return query->WorkArea()->FindBox(QStringLiteral("COUNTRY")) != nullptr; }, 60000,
            QStringLiteral("the COUNTRY box")));
        auto* box = static_cast<TQBTable*>(query->WorkArea()->FindBox(QStringLiteral("COUNTRY")));
        for (const char* field : {"COUNTRY", "CURRENCY"}) {
            TQBListItem* row = box->FindItem(QString::fromLatin1(field));
            ASSERT_NE(row, nullptr) << field;
            const QPoint check = query->WorkArea()->ToViewport(box->RowCheckRect(row)).center();
            QTest::mouseClick(query->WorkArea()->viewport(), Qt::LeftButton, {}, check);
            ASSERT_TRUE(WaitFor([&] { return row->Defined(); }, 60000,
                                QStringLiteral("the tick of %1").arg(QLatin1String(field))));
        }
    }

    // A double click on the database's node. On a loaded machine the program may find the
    // connection slow and ask; a user keeps the refresh.
    void ConnectByDoubleClick(TIFDatabase* db, TcxTreeListNode* node)
    {
        TModalAnswer slow(QStringLiteral("the slow-connection question"),
                          ByText(QStringLiteral("Object refreshing may take a long time")), Press(QStringLiteral("No")));
        slow.SetOptional();
        Tree()->scrollToItem(node);
        // Selected first: while the explorer still reads for the database in the background it
        // takes no connect (the Connect command shows it disabled), as a user sees.
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
        ASSERT_TRUE(WaitFor([this] { return Explorer()->aConnectToDb->isEnabled(); }, 60000,
                            QStringLiteral("Connect to be enabled")));
        QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
        ASSERT_TRUE(WaitFor([db] { return db->GetConnected(); }, 60000, QStringLiteral("the database to connect")));
        EXPECT_TRUE(slow.Wait());
    }
    // The employee database connected again (an earlier step disconnects it) and chosen in
    // the explorer, as the Tools menu's database tools need it.
    TIFDatabase* ConnectedEmployeeForATool()
    {
        TIFDatabase* db = EmployeeRegistration();
        TcxTreeListNode* node = db ? Explorer()->Tree().FindDatabaseNode(db) : nullptr;
        if (!node)
            return db;
        if (!db->GetConnected())
            ConnectByDoubleClick(db, node);
        Activate(Tree());
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
        WaitFor([db] { return db->GetConnected() && dmGlobal()->GetCurrentDatabase() == db; }, 60000,
                QStringLiteral("the employee database to be connected and current"));
        return db;
    }

    // The table as the explorer's Locate command finds it (after the steps before, a click at a
    // computed place can land on another node while the tree is still filling), focused, and one
    // action of its pop-up menu chosen as a user does.
    void ChooseFromTablesMenu(TIFDatabase* db, const QString& table, const QString& action)
    {
        Explorer()->LocateObject(table, db);
        ASSERT_TRUE(WaitFor([&] { return Tree()->currentItem() && Tree()->currentItem()->text(0) == table; }, 60000,
                            table + QStringLiteral(" focused in the explorer")));
        Activate(Tree());
        Tree()->scrollToItem(Tree()->currentItem());
        ASSERT_TRUE(ChooseFromContextMenu(Tree()->viewport(), Tree()->visualItemRect(Tree()->currentItem()).center(),
                                          action, QStringLiteral("the table's pop-up menu")));
    }

    // The table's pop-up menu › Data Manipulation › Export Data as SQL Script; the wizard,
    // or nullptr with a failure.
    TfmIBExportSQLScriptWizard* OpenSqlScriptWizard(const QString& table)
    {
        TIFDatabase* db = EmployeeRegistration();
        if (!db) {
            ADD_FAILURE() << "no employee registration";
            return nullptr;
        }
        if (!db->GetConnected() && !Explorer()->ConnectDatabase(db, true)) {
            ADD_FAILURE() << "no connection";
            return nullptr;
        }
        ChooseFromTablesMenu(db, table, QStringLiteral("aExportAsInsert"));
        if (HasFatalFailure())
            return nullptr;
        TfmIBExportSQLScriptWizard* wizard = nullptr;
        WaitFor([&] { return (wizard = FormShownAfter<TfmIBExportSQLScriptWizard>(FStepMark)) != nullptr; }, 60000,
                QStringLiteral("the Export as SQL Script wizard"));
        return wizard;
    }

    // A check box or radio button clicked on its indicator once its page is laid out.
    static void ClickIndicator(QAbstractButton* box)
    {
        if (!WaitFor([box] { return box->isVisible() && box->isEnabled(); }, 60000, box->objectName()))
            return;
        QCoreApplication::processEvents();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    // Opens a folder of the walk's database as on the keyboard (a click, then Right) and the
    // object in it by a double click; the editor of class T that shows it, or nullptr with a
    // failure naming what was awaited.
    template <typename T>
    T* OpenFromFolder(const QString& folderCaption, const QString& name, TIFDatabase* database = nullptr)
    {
        TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(database ? database : EmployeeRegistration());
        QTreeWidgetItem* folder = dbNode ? FindNode(Tree(), folderCaption, dbNode) : nullptr;
        if (!folder) {
            ADD_FAILURE() << "no folder " << folderCaption.toStdString() << "; folders: "
                          << (dbNode ? ChildCaptions(dbNode).join(QStringLiteral(", ")).toStdString() : "none");
            return nullptr;
        }
        Tree()->scrollToItem(folder);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(folder).center());
        QTest::keyClick(Tree()->viewport(), Qt::Key_Right);
        QTreeWidgetItem* node = nullptr;
        if (!WaitFor([&] { return (node = FindNode(Tree(), name, folder)) != nullptr; }, 60000,
                     QStringLiteral("the %1 node").arg(name)))
            return nullptr;
        Tree()->scrollToItem(node);
        QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
        T* editor = nullptr;
        WaitFor([&] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* e = qobject_cast<T*>(w); e && e->isVisible() && e->GetObjectName() == name)
                    editor = e;
            return editor != nullptr;
        }, 60000, QStringLiteral("the editor of %1").arg(name));
        return editor;
    }

    // Types the statement into the editor in place of its text, as a user does.
    // Connects the walk's database with a double click on its node unless it is connected.
    void ConnectEmployee()
    {
        TIFDatabase* db = EmployeeRegistration();
        ASSERT_NE(db, nullptr);
        if (db->GetConnected())
            return;
        TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
        ASSERT_NE(node, nullptr);
        ConnectByDoubleClick(db, node);
    }
    void TypeStatement(TfmIBSQLEditor* editor, const QString& sql)
    {
        // The Edit page first, with a click on its tab.
        QTabBar* tabs = editor->Pages->VetoTabBar();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Edit"))
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        WaitFor([&] { return editor->Pages->ActivePage() == editor->tsEdit; }, 60000, QStringLiteral("the Edit page"));
        QWidget* memo = editor->frmEdit->smmEdit();
        QTest::mouseClick(memo, Qt::LeftButton);
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClicks(memo, sql);
        EXPECT_EQ(editor->frmEdit->GetText(), sql);
    }
    // Runs the editor's text with F9 and waits until the run is over.
    void RunWithF9(TfmIBSQLEditor* editor)
    {
        QWidget* memo = editor->frmEdit->smmEdit();
        Activate(memo);
        // Emptied first, so that the run's own message tells that it has ended.
        editor->mmMessage->setPlainText(QString());
        QTest::keyClick(memo, Qt::Key_F9);
        WaitFor([&] {
            return !editor->Executing() && !(editor->DataFrame() && editor->DataFrame()->IsBusy()) &&
                   !editor->mmMessage->toPlainText().isEmpty();
        }, 60000, QStringLiteral("the run to end with a message"));
    }

    // Opens the SQL editor with F12 when it is not open.
    TfmIBSQLEditor* OpenSQLEditor()
    {
        if (!SQLEditor()) {
            // The main window's action update enables the command once a database is
            // connected; F12 does nothing before.
            WaitFor([this] {
                TAction* show = Main()->Action(QStringLiteral("aSQLEditor"));
                return show && show->isEnabled();
            }, 60000, QStringLiteral("Show SQL Editor to be enabled"));
            Activate(Main());
            QTest::keyClick(Main(), Qt::Key_F12);
            WaitFor([] { return SQLEditor() != nullptr; }, 60000, QStringLiteral("the SQL editor"));
        }
        return SQLEditor();
    }
    // Opens an SQL Script window with Ctrl+Shift+S and types the text into its editor;
    // nullptr when the window did not come.
    TfmIBSQLScript* OpenScriptWindowWith(const QString& text)
    {
        Activate(Main());
        QTest::keyClick(Main(), Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier);
        TfmIBSQLScript* script = nullptr;
        if (!WaitFor([&] { return (script = qobject_cast<TfmIBSQLScript*>(PickedScriptWindow())) != nullptr; }, 60000,
                     QStringLiteral("the SQL Script window")))
            return nullptr;
        QWidget* memo = script->frmEdit->smmEdit();
        QTest::mouseClick(memo, Qt::LeftButton);
        QTest::keyClicks(memo, text);
        return script;
    }
    // Closes a script window, answering No to the save question.
    void CloseScriptWindowUnsaved(TfmIBSQLScript* script)
    {
        TModalAnswer save(QStringLiteral("the save question"), ByText(QStringLiteral("Save changes?")),
                          Press(QStringLiteral("No")));
        QPointer<TfmIBSQLScript> closing(script);
        CloseWindow(script);
        EXPECT_TRUE(save.Wait());
        EXPECT_TRUE(WaitFor([&] { return !closing; }, 60000, QStringLiteral("the script window to close")));
    }
    // The main window's New Object on the employee database: the chooser's kind picked, steps
    // run on the chooser first.
    void ChooseNewObject(const QString& kind, const std::function<void(TfmIBNewObject*)>& steps = {})
    {
        Activate(Main());
        TAction* command = Main()->Action(QStringLiteral("aNewObject"));
        ASSERT_NE(command, nullptr);
        Explorer()->SelectNode(Explorer()->Tree().FindDatabaseNode(EmployeeRegistration()));
        Main()->UpdateActions();
        ASSERT_TRUE(command->isEnabled()) << "New Object is offered but cannot run";
        TModalAnswer chooser(QStringLiteral("the new object chooser"), ByObjectName(QStringLiteral("fmIBNewObject")),
                             [kind, steps](QWidget* window) {
                                 auto* form = qobject_cast<TfmIBNewObject*>(window);
                                 ASSERT_NE(form, nullptr);
                                 QList<QListWidgetItem*> found = form->lvNew->findItems(kind, Qt::MatchExactly);
                                 ASSERT_EQ(found.size(), 1);
                                 form->lvNew->setCurrentItem(found.first());
                                 if (steps)
                                     steps(form);
                                 QTest::keyClick(form->lvNew, Qt::Key_Return);
                             });
        command->trigger();
        EXPECT_TRUE(chooser.Wait());
    }
    // Closes the editor's window as its close button does.
    // Clicks the table's node in the employee database's Tables folder.
    void ClickTableNode(const QString& table, QTreeWidgetItem*& node)
    {
        node = nullptr;
        TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
        ASSERT_NE(dbNode, nullptr);
        QTreeWidgetItem* tables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
        ASSERT_NE(tables, nullptr);
        tables->setExpanded(true);
        ASSERT_TRUE(WaitFor([&] { return (node = FindNode(Tree(), table, tables)) != nullptr; }, 60000,
                            QStringLiteral("the %1 node").arg(table)));
        Activate(Tree());
        Tree()->scrollToItem(node);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    }
    // Closes an SQL editor the step opened; a transaction it may hold is rolled back.
    static void CloseRollingBack(QWidget* editor)
    {
        TModalAnswer question(QStringLiteral("the question about the open transaction"), TransactionQuestion(),
                              Press(QStringLiteral("Rollback")));
        question.SetOptional();
        CloseWindow(editor);
        EXPECT_TRUE(question.Wait());
    }
    static void CloseWindow(QWidget* window)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            sub->close();
        else
            window->close();
    }
    // An UPDATE run in the editor, the editor closed, the question answered; kept: the
    // server holds the new value afterwards, else the old one.
    void UpdateThenClose(const QString& phone, const QString& answer, bool kept)
    {
        const QString sql = QStringLiteral("select phone_ext from employee where emp_no = 2");
        const QString before = Road().ServerValue(sql);
        TfmIBSQLEditor* editor = OpenSQLEditor();
        ASSERT_NE(editor, nullptr);
        TypeStatement(editor, QStringLiteral("update employee set phone_ext = '%1' where emp_no = 2").arg(phone));
        RunWithF9(editor);
        EXPECT_TRUE(editor->mmMessage->toPlainText().contains(QStringLiteral("affected")))
            << editor->mmMessage->toPlainText().toStdString();
        EXPECT_EQ(Road().ServerValue(sql), before) << "changed before the question";
        TModalAnswer question(QStringLiteral("the question about the open transaction"), TransactionQuestion(),
                              Press(answer), 5000);
        QPointer<TfmIBSQLEditor> closing(editor);
        CloseWindow(editor);
        EXPECT_TRUE(question.Wait());
        EXPECT_TRUE(WaitFor([&] { return closing.isNull() || !closing->isVisible(); }, 60000,
                            QStringLiteral("the editor to close")));
        EXPECT_EQ(Road().ServerValue(sql), kept ? phone : before);
    }

    // Runs the select in the editor (opened when needed) and waits for its rows in the grid.
    // The wizard a link of the editor's Data Management group opens, clicked once it is enabled.
    template <typename TWizard>
    void OpenFromDataLink(TfmIBSQLEditor* editor, const QString& link, const QString& what, QPointer<TWizard>& wizard)
    {
        QToolButton* button = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            for (QToolButton* b : editor->window()->findChildren<QToolButton*>())
                if (b->isVisible() && b->isEnabled() &&
                    b->text().remove(QLatin1Char('&')).compare(link, Qt::CaseInsensitive) == 0)
                    button = b;
            return button != nullptr;
        }, 60000, QStringLiteral("an enabled %1 link").arg(link)));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<TWizard*>(w); found && found->isVisible())
                    wizard = found;
            return !wizard.isNull();
        }, 60000, what));
    }

    // Export data from the editor's result, the format picked by its radio button, into
    // file through every page of the wizard to "Export finished successfully!".
    // options, when given, sets the format's option page as a user would.
    void ExportResultThroughTheWizard(TfmIBSQLEditor* editor, QTableView* table, int formatIndex,
                                      const QString& formatCaption, const QString& file,
                                      const std::function<void(TfmDataExport*)>& options = {})
    {
        const QString extension = QFileInfo(file).suffix();
        Road().ShotWindow(editor->window(), QStringLiteral("result-to-export-") + extension);
        QPointer<TfmDataExport> wizard;
        ASSERT_NO_FATAL_FAILURE(OpenFromDataLink(editor, QStringLiteral("Export data"), QStringLiteral("the export wizard"), wizard));
        auto closeWizard = qScopeGuard([&] {
            if (wizard)
                wizard->close();
        });
        EXPECT_TRUE(wizard->SourceIsMemoryCopy) << "the grid's loaded rows are the source";

        QAbstractButton* radio = wizard->rgExportType->button(formatIndex);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->text(), formatCaption);
        // On its round mark, which answers a click (the row's empty right part does not).
        const QPoint mark(radio->height() / 2, radio->height() / 2);
        QTest::mouseClick(radio, Qt::LeftButton, {}, mark);
        ASSERT_TRUE(radio->isChecked());
        EXPECT_TRUE(wizard->edFileName->text().endsWith(QStringLiteral("Query_Result.") + extension))
            << wizard->edFileName->text().toStdString();
        Type(wizard->edFileName, file);
        ASSERT_EQ(wizard->edFileName->text(), file);
        Road().ShotWindow(wizard, QStringLiteral("export-format-") + extension);
        // Next through the pages, then Run on the last one.
        for (int i = 0; i < 10 && wizard->ActivePage() != wizard->tsFinish; ++i) {
            ASSERT_TRUE(wizard->buNext->isEnabled()) << "Next on page " << wizard->ActivePageIndex();
            if (wizard->ActivePage() == wizard->tsFields) {
                EXPECT_EQ(wizard->lbSelected->count(), table->model()->columnCount());
            }
            if (wizard->ActivePage() == wizard->tsExportTypeOptions && options) {
                options(wizard);
                Road().ShotWindow(wizard, QStringLiteral("export-options-") + extension);
            }
            QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        }
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        QPushButton* run = wizard->RunButton();
        ASSERT_NE(run, nullptr);
        QTest::mouseClick(run, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] {
            return wizard->ExportProgressFrame->StatusText() == QLatin1String("Export finished successfully!") &&
                   !wizard->IsProcessing();
        }, 60000, QStringLiteral("\"Export finished successfully!\"")))
            << wizard->ExportProgressFrame->StatusText().toStdString();
        Road().ShotWindow(wizard, QStringLiteral("export-finished-") + extension);
    }

    // The explorer's EMPLOYEE › Data Manipulation › "Export Data...": the wizard on the table,
    // the format of that radio button with its defaults, the file name typed, Next up to the
    // last page, Run, until "Export finished successfully!".
    void ExportEmployeeWithTheDefaults(int radioIndex, const char* caption, const QString& file, const QString& shot)
    {
        TIFDatabase* db = EmployeeRegistration();
        ASSERT_NE(db, nullptr);
        if (!db->GetConnected()) {
            ASSERT_TRUE(Explorer()->ConnectDatabase(db, true));
        }
        ChooseFromTablesMenu(db, QStringLiteral("EMPLOYEE"), QStringLiteral("aExportData"));
        ASSERT_FALSE(HasFatalFailure());
        QPointer<TfmDataExport> wizard;
        ASSERT_TRUE(WaitFor([&] { return (wizard = FormShownAfter<TfmDataExport>(FStepMark)) != nullptr && wizard->isVisible(); },
                            10000, QStringLiteral("the Export Data wizard")));
        auto closeWizard = qScopeGuard([&] {
            if (wizard)
                wizard->close();
        });
        QAbstractButton* radio = wizard->rgExportType->button(radioIndex);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->text(), QLatin1String(caption));
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->height() / 2, radio->height() / 2));
        ASSERT_TRUE(radio->isChecked());
        Type(wizard->edFileName, file);
        Road().ShotWindow(wizard, shot + QStringLiteral("-format"));
        for (int i = 0; i < 10 && wizard->ActivePage() != wizard->tsFinish; ++i) {
            ASSERT_TRUE(wizard->buNext->isEnabled()) << "Next on page " << wizard->ActivePageIndex();
            QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        }
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] {
            return wizard->ExportProgressFrame->StatusText() == QLatin1String("Export finished successfully!") &&
                   !wizard->IsProcessing();
        }, 60000, QStringLiteral("\"Export finished successfully!\"")))
            << wizard->ExportProgressFrame->StatusText().toStdString();
        Road().ShotWindow(wizard, shot + QStringLiteral("-finished"));
    }

    // The lines Debian's own python3 prints running script over file; none is a failure.
    void PythonLines(const QString& script, const QString& file, QStringList& lines)
    {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
    }

    void RunSelect(const QString& sql, int rows, TfmIBSQLEditor*& editor, QTableView*& table)
    {
        editor = OpenSQLEditor();
        ASSERT_NE(editor, nullptr);
        TypeStatement(editor, sql);
        RunWithF9(editor);
        table = ResultsTable(editor);
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(WaitFor([&] { return table->model()->rowCount() == rows; }, 60000,
                            QStringLiteral("%1 rows in the grid").arg(rows)));
    }
    // Edits the column's cell of the row in the grid as a user does (click, F2, type, Enter,
    // Ctrl+Enter to post, Commit) and reads the value back from the server.
    void EditCell(int id, const QString& column, const QString& typed,
                  const QString& serverExpression, const QString& expected,
                  bool ontoTheCell = false)
    {
        TfmIBSQLEditor* editor = nullptr;
        QTableView* table = nullptr;
        ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_values where id = %1").arg(id), 1, editor, table));
        TypeIntoCellAndCommit(editor, table, 0, column, typed, ontoTheCell);
        const QString sql = QStringLiteral("select %1 from walk_values where id = %2").arg(serverExpression).arg(id);
        (void)QTest::qWaitFor([&] { return !editor->DataFrame()->IsBusy() && Road().ServerValue(sql) == expected; }, 10000);
        EXPECT_EQ(Road().ServerValue(sql), expected);
    }
    // Types into the column's cell of the grid's row (click, F2, select all, type, Enter; or,
    // ontoTheCell, click and type: the first key opens the editor), posts it with Ctrl+Enter
    // and commits with the Commit command, confirming.
    void TypeIntoCellAndCommit(TfmIBSQLEditor* editor, QTableView* table, int row,
                               const QString& column, const QString& typed,
                               bool ontoTheCell = false)
    {
        const int c = ColumnOf(table, column);
        ASSERT_GE(c, 0);
        const QModelIndex cell = table->model()->index(row, c);
        table->scrollTo(cell);
        Activate(table);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
        if (ontoTheCell)
            QTest::keyClicks(table, typed.left(1));
        else
            QTest::keyClick(table, Qt::Key_F2);
        QWidget* cellEditor = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            cellEditor = QApplication::focusWidget();
            return cellEditor && cellEditor != table && table->isAncestorOf(cellEditor);
        }, 60000, QStringLiteral("the cell editor of %1").arg(column)));
        if (ontoTheCell) {
            QTest::keyClicks(cellEditor, typed.mid(1));
        } else {
            QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(cellEditor, typed);
        }
        Road().ShotWindow(editor->window(), QStringLiteral("typed"));
        QTest::keyClick(cellEditor, Qt::Key_Return);
        QTest::keyClick(table, Qt::Key_Return, Qt::ControlModifier);
        TModalAnswer confirm(QStringLiteral("the commit confirmation"), ByText(QStringLiteral("Commit transaction?")),
                             Press(QStringLiteral("OK")));
        editor->aCommit->trigger();
        EXPECT_TRUE(confirm.Wait());
        EXPECT_TRUE(WaitFor([&] { return !editor->DataFrame()->IsBusy(); }, 60000, QStringLiteral("the grid after the commit")));
    }

    // The visible tool button of the window that shows the text.
    static QToolButton* ToolButton(QWidget* window, const QString& text)
    {
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text)
                return b;
        return nullptr;
    }

private:
    bool FBuildsRoad = false;
};

TEST_F(Walk, S00_BuildTheEmployeeDatabase)
{
    BuildsRoad();
    const QString error = Road().BuildEmployee();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(Road().Admin.attach(Road().EmployeeConnection())) << Road().Admin.error().toStdString();
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from employee")).trimmed(), QStringLiteral("42"));
    // One row for each cell the grid steps edit.
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table walk_values (id integer not null primary key, "
                                                 "note varchar(40), created timestamp, born date, amount numeric(18,4))")))
        << Road().Admin.error().toStdString();
    // A table without a primary or unique key.
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table walk_nokey (note varchar(20))"))) << Road().Admin.error().toStdString();
    for (const char* note : {"first", "second"})
        ASSERT_TRUE(Road().Admin.exec(QStringLiteral("insert into walk_nokey values ('%1')").arg(QLatin1String(note))))
            << Road().Admin.error().toStdString();
    for (int id = 1; id <= 4; ++id)
        ASSERT_TRUE(Road().Admin.exec(QStringLiteral("insert into walk_values values (%1, 'first', "
                                                     "'2020-01-01 00:00:01', '1990-05-06', 12.5)")
                                          .arg(id)))
            << Road().Admin.error().toStdString();
    // A text and a picture for the Blob View page.
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table walk_blobs (id integer not null primary key, "
                                                 "txt blob sub_type text character set utf8, bin blob sub_type binary)")))
        << Road().Admin.error().toStdString();
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("insert into walk_blobs (id, txt) values (1, 'walk text')")))
        << Road().Admin.error().toStdString();
    // An array for its popup editor.
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table walk_arrays (id integer not null primary key, "
                                                 "arr integer [1:3])")))
        << Road().Admin.error().toStdString();
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("insert into walk_arrays (id) values (1)")))
        << Road().Admin.error().toStdString();
    // Doubles whose shortest texts the server's literal reading gets wrong or refuses: the
    // smallest normal and subnormal values, and the one it makes of the literal -1.5e-300.
    ASSERT_TRUE(Road().Admin.exec(
        QStringLiteral("create table walk_doubles (id integer not null primary key, "
                       "dp double precision)")))
        << Road().Admin.error().toStdString();
    for (const char* value :
         {"power(2e0, -1022)", "power(2e0, -1074)", "-1.5e-300", "1e308", "0.1"})
        ASSERT_TRUE(Road().Admin.exec(
            QStringLiteral(
                "insert into walk_doubles select coalesce(max(id), 0) + 1, %1 from walk_doubles")
                .arg(QLatin1String(value))))
            << Road().Admin.error().toStdString();
}

TEST_F(Walk, S01_FirstStart)
{
    BuildsRoad();
    TModalAnswer welcome(QStringLiteral("the first-run window fmEnvPrefs"), ByObjectName(QStringLiteral("fmEnvPrefs")),
                         Press(QStringLiteral("OK")));
    Road().StartUp = std::make_unique<TStartUp>(ProgramStartUpOptions({}));
    try {
        ASSERT_TRUE(Road().StartUp->Start()) << "a running copy took over";
    } catch (const std::exception& e) {
        FAIL() << "the start-up failed: " << e.what();
    }
    EXPECT_TRUE(welcome.Wait());
    ASSERT_NE(Main(), nullptr);
    ASSERT_TRUE(WaitFor([this] { return Main()->isVisible() && Explorer() && Explorer()->isVisible() && !SplashWindow(); },
                        20000, QStringLiteral("the main window with its explorer, the splash gone")));
}

TEST_F(Walk, S02_RegisterTheLocalHost)
{
    BuildsRoad();
    const test::FbTestEnv& env = test::FbTestEnv::get();
    QString serverString;
    TModalAnswer wizard(
        QStringLiteral("the Register Host wizard"), ByObjectName(QStringLiteral("fmIBRegHostWizard")), [&](QWidget* w) {
            auto* wizard = qobject_cast<TfmIBRegHostWizard*>(w);
            ASSERT_NE(wizard, nullptr);
            TIFConnectFrame* frame = wizard->frmConnect;
            frame->cbProtocol->setCurrentIndex(frame->cbProtocol->findText(QStringLiteral("TCP/IP")));
            Type(frame->cbHost->lineEdit(), env.host);
            Type(frame->edLogin, env.user);
            Type(frame->edPassword, env.password);
            Road().ShotWindow(w, QStringLiteral("connection"));
            PressButton(w, QStringLiteral("Next"));
            // Next identifies the server.
            WaitFor([&] { return !frame->Identifying() && !frame->ServerString.isEmpty(); }, 60000,
                    QStringLiteral("the server to be identified"));
            serverString = frame->ServerString;
            for (int page = 0; page < 5 && wizard->ActivePage() != wizard->tsFinish; ++page)
                PressButton(w, QStringLiteral("Next"));
            ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
            Road().ShotWindow(w, QStringLiteral("finish"));
            PressButton(w, QStringLiteral("Finish"));
        });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Register Host")}));
    ASSERT_TRUE(wizard.Wait());
    EXPECT_FALSE(serverString.isEmpty());
    TIFRepository* repository = Repository();
    ASSERT_NE(repository, nullptr);
    ASSERT_EQ(repository->GetIFHosts()->Count(), 1);
    TIFHost* host = repository->GetIFHosts()->GetItem(0);
    EXPECT_EQ(host->GetName(), env.host.toUtf8());
    // The server's alias file is the system's: the walk must leave it alone.
    Road().LiveAliasesFile = FindAliasesFile(host->GetRoot());
}

// A registered host shows in the explorer before any database is registered under it.
TEST_F(Walk, S03_TheHostShowsInTheExplorer)
{
    const QString host = test::FbTestEnv::get().host;
    EXPECT_TRUE(WaitFor([&] { return FindNode(Tree(), host) != nullptr; }, 60000,
                        QStringLiteral("the host %1 in the explorer").arg(host)));
}

TEST_F(Walk, S04_RegisterTheEmployeeDatabase)
{
    BuildsRoad();
    const test::FbTestEnv& env = test::FbTestEnv::get();
    TModalAnswer wizard(
        QStringLiteral("the Register Database wizard"), ByObjectName(QStringLiteral("fmIBRegDBWizard")), [&](QWidget* w) {
            auto* wizard = qobject_cast<TfmIBRegDBWizard*>(w);
            ASSERT_NE(wizard, nullptr);
            ASSERT_EQ(wizard->ActivePage(), wizard->tsHost);
            // The registered host, chosen as a user chooses it.
            TDBPlacementFrame* placement = wizard->frmDBPlacement;
            Road().ProposedNewHost = placement->rbNewHost->isChecked();
            QTest::mouseClick(placement->rbExistingHost, Qt::LeftButton);
            const int index = placement->cbHostName->findText(env.host, Qt::MatchStartsWith);
            ASSERT_GE(index, 0) << "the host list has no " << env.host.toStdString();
            placement->cbHostName->setCurrentIndex(index);
            Road().ShotWindow(w, QStringLiteral("host"));
            for (int page = 0; page < 5 && wizard->ActivePage() != wizard->tsFinish; ++page)
                PressButton(w, QStringLiteral("Next"));
            ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
            QTest::keyClicks(wizard->cbDBName->lineEdit(), Road().EmployeePath);
            // The server's alias file is the system's configuration: the walk adds no alias.
            wizard->chAliasEdit->setChecked(false);
            Road().ShotWindow(w, QStringLiteral("finish"));
            PressButton(w, QStringLiteral("Finish"));
        });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Register Database")}));
    ASSERT_TRUE(wizard.Wait());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr) << "the repository has no database " << Road().EmployeePath.toStdString();
    ASSERT_TRUE(WaitFor([&] { return Explorer()->Tree().FindDatabaseNode(db) != nullptr; }, 60000,
                        QStringLiteral("the database in the explorer")));
}

// The database wizard offers the registered host instead of a new one.
TEST_F(Walk, S05_TheDatabaseWizardProposedTheRegisteredHost)
{
    EXPECT_FALSE(Road().ProposedNewHost);
}

// Registering the database wrote nothing into the server's alias file (a test never writes
// the system's configuration).
TEST_F(Walk, S05a_TheServersAliasFileIsLeftAlone)
{
    if (Road().LiveAliasesFile.isEmpty())
        GTEST_SKIP() << "the server's root has no alias file";
    QFile live(Road().LiveAliasesFile);
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(live.readAll()).contains(Road().EmployeePath)) << Road().LiveAliasesFile.toStdString();
}

TEST_F(Walk, S06_Connect)
{
    BuildsRoad();
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    ConnectByDoubleClick(db, node);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(dmGlobal()->GetCurrentDatabase(), db);
    ASSERT_TRUE(WaitFor([&] { return FindNode(Tree(), QStringLiteral("Tables"), node) != nullptr; }, 60000,
                        QStringLiteral("the database's folders")));
}

TEST_F(Walk, S07_ExpandFolders)
{
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    ASSERT_NE(dbNode, nullptr);
    struct Folder {
        const char* caption;
        const char* serverList;
    };
    const Folder folders[] = {
        {"Tables", "select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                   "and rdb$view_blr is null order by 1"},
        {"Views", "select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                  "and rdb$view_blr is not null order by 1"},
        {"Procedures", "select trim(rdb$procedure_name) from rdb$procedures order by 1"},
        {"Triggers", "select trim(rdb$trigger_name) || ' on ' || trim(rdb$relation_name) from rdb$triggers "
                     "where coalesce(rdb$system_flag, 0) = 0 and rdb$relation_name is not null order by 1"},
    };
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.caption);
        QTreeWidgetItem* folder = FindNode(Tree(), QString::fromLatin1(f.caption), dbNode);
        ASSERT_NE(folder, nullptr) << "folders: " << ChildCaptions(dbNode).join(QStringLiteral(", ")).toStdString();
        // Selected with a click, opened with the Right key as on the keyboard.
        Tree()->scrollToItem(folder);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(folder).center());
        QTest::keyClick(Tree()->viewport(), Qt::Key_Right);
        QList<QStringList> rows;
        ASSERT_TRUE(Road().Admin.query(QString::fromLatin1(f.serverList), &rows)) << Road().Admin.error().toStdString();
        QStringList expected;
        for (const QStringList& row : rows)
            expected << row.value(0).trimmed();
        EXPECT_TRUE(WaitFor([&] { return folder->isExpanded() && ChildCaptions(folder).size() == expected.size(); }, 60000,
                            QStringLiteral("folder %1 to open with %2 nodes").arg(QString::fromLatin1(f.caption)).arg(expected.size())));
        QStringList shown = ChildCaptions(folder);
        shown.sort();
        EXPECT_EQ(shown, expected);
    }
}

// From the Indices folder of a table the explorer's New Object opens the index editor
// with the proposed name and the table's columns; OK creates the index through the compile
// dialog and the folder shows it.
TEST_F(Walk, S07b_NewIndexFromTheExplorer)
{
    BuildsRoad();
    TIFDatabase* db = EmployeeRegistration();
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(dbNode, nullptr);
    // The option that shows a table's sub-objects in the tree (no options dialog yet), then
    // the folder read again as its Refresh does.
    GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = true;
    Explorer()->RefreshKindFolder(ogTables, db, true, true);
    QTreeWidgetItem* tables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
    ASSERT_NE(tables, nullptr);
    tables->setExpanded(true);
    QTreeWidgetItem* country = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (country = FindNode(Tree(), QStringLiteral("COUNTRY"), tables)) != nullptr; },
                        10000, QStringLiteral("the COUNTRY node")));
    // Opened as on the keyboard: a click, then the Right key.
    Activate(Tree());
    Tree()->scrollToItem(country);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(country).center());
    QTest::keyClick(Tree()->viewport(), Qt::Key_Right);
    QTreeWidgetItem* indices = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (indices = FindNode(Tree(), QStringLiteral("Indices"), country)) != nullptr; },
                        10000, QStringLiteral("the Indices folder of COUNTRY")))
        << ChildCaptions(country).join(QStringLiteral(", ")).toStdString();
    const QString before =
        Road().ServerValue(QStringLiteral("select count(*) from rdb$indices where rdb$relation_name = 'COUNTRY'"));
    Activate(Tree());
    Tree()->scrollToItem(indices);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(indices).center());
    TModalAnswer editor(QStringLiteral("the index editor"), ByObjectName(QStringLiteral("fmIndex")),
                        [](QWidget* window) {
                            auto* name = window->findChild<QLineEdit*>(QStringLiteral("edName"));
                            auto* list = window->findChild<TExtraDualList*>(QStringLiteral("dlFieldsList"));
                            if (!name || !list)
                                return;
                            EXPECT_EQ(name->text(), QStringLiteral("IDX_COUNTRY"));
                            EXPECT_TRUE(list->IncludeItem(QStringLiteral("CURRENCY")));
                            Road().ShotWindow(window, QStringLiteral("index-editor"));
                            PressButton(window, QStringLiteral("OK"));
                        });
    // OK runs CREATE INDEX through the compile dialog: Commit once the run has ended.
    TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                         CommitOnceTheRunEnds(QStringLiteral("index-compile")));
    // The dialog shows before the run only when the settings ask for it.
    compile.SetOptional();
    Explorer()->aNewObject->trigger();
    EXPECT_TRUE(editor.Wait());
    EXPECT_TRUE(compile.Wait());
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from rdb$indices where rdb$relation_name = 'COUNTRY'")),
              QString::number(before.toInt() + 1));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select trim(s.rdb$field_name) from rdb$index_segments s "
                                                "where s.rdb$index_name = 'IDX_COUNTRY'")),
              QStringLiteral("CURRENCY"));
    // The explorer shows the new index in the folder.
    EXPECT_TRUE(WaitFor([&] { return FindNode(Tree(), QStringLiteral("IDX_COUNTRY on COUNTRY"), indices) != nullptr; }, 60000,
                        QStringLiteral("the IDX_COUNTRY node")))
        << ChildCaptions(indices).join(QStringLiteral(", ")).toStdString();
    GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = false;
    Road().Shot();
}

// From the Fields folder of a table the explorer's New Object opens the column editor with
// the proposed name; a VARCHAR column with NOT NULL off and a default reaches the server
// through the compile dialog.
TEST_F(Walk, S07c_NewColumnFromTheExplorer)
{
    TIFDatabase* db = EmployeeRegistration();
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(dbNode, nullptr);
    GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = true;
    Explorer()->RefreshKindFolder(ogTables, db, true, true);
    QTreeWidgetItem* country = nullptr;
    ClickTableNode(QStringLiteral("COUNTRY"), country);
    if (HasFatalFailure())
        return;
    QTest::keyClick(Tree()->viewport(), Qt::Key_Right);
    QTreeWidgetItem* fields = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (fields = FindNode(Tree(), QStringLiteral("Fields"), country)) != nullptr; },
                        10000, QStringLiteral("the Fields folder of COUNTRY")))
        << ChildCaptions(country).join(QStringLiteral(", ")).toStdString();
    Activate(Tree());
    Tree()->scrollToItem(fields);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(fields).center());
    QString proposed;
    TModalAnswer editor(QStringLiteral("the column editor"), ByObjectName(QStringLiteral("fmAddColumn")),
                        [&proposed](QWidget* window) {
                            auto* name = window->findChild<QLineEdit*>(QStringLiteral("edName"));
                            auto* type = window->findChild<QComboBox*>(QStringLiteral("cbType"));
                            auto* length = window->findChild<QSpinBox*>(QStringLiteral("edLen"));
                            if (!name || !type || !length)
                                return;
                            proposed = name->text();
                            Type(name, QStringLiteral("NOTE"));
                            type->setCurrentIndex(type->findText(QStringLiteral("VARCHAR")));
                            length->setValue(30);
                            Road().ShotWindow(window, QStringLiteral("column-editor"));
                            PressButton(window, QStringLiteral("OK"));
                        });
    TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                         CommitOnceTheRunEnds(QStringLiteral("column-compile")));
    compile.SetOptional();
    Explorer()->aNewObject->trigger();
    EXPECT_TRUE(editor.Wait());
    EXPECT_TRUE(compile.Wait());
    EXPECT_EQ(proposed, QStringLiteral("COUNTRY_FLD"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select f.rdb$field_type || ':' || f.rdb$character_length from "
                                                "rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                                                "rf.rdb$field_source where rf.rdb$relation_name = 'COUNTRY' and "
                                                "rf.rdb$field_name = 'NOTE'")),
              QStringLiteral("37:30"));
    EXPECT_TRUE(WaitFor([&] { return FindNode(Tree(), QStringLiteral("NOTE"), fields) ||
                                     FindNode(Tree(), QStringLiteral("NOTE on COUNTRY"), fields); }, 60000,
                        QStringLiteral("the NOTE node")))
        << ChildCaptions(fields).join(QStringLiteral(", ")).toStdString();
    GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = false;
    Road().Shot();
}

// From the Checks folder of a table the explorer's New Object opens the constraint editor
// on its own: the condition typed, OK creates the check through the compile dialog and the
// folder shows it.
TEST_F(Walk, S07d_NewCheckConstraintFromTheExplorer)
{
    TIFDatabase* db = EmployeeRegistration();
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(dbNode, nullptr);
    GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = true;
    Explorer()->RefreshKindFolder(ogTables, db, true, true);
    QTreeWidgetItem* country = nullptr;
    ClickTableNode(QStringLiteral("COUNTRY"), country);
    if (HasFatalFailure())
        return;
    QTest::keyClick(Tree()->viewport(), Qt::Key_Right);
    QTreeWidgetItem* checks = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (checks = FindNode(Tree(), QStringLiteral("Checks"), country)) != nullptr; },
                        10000, QStringLiteral("the Checks folder of COUNTRY")))
        << ChildCaptions(country).join(QStringLiteral(", ")).toStdString();
    Activate(Tree());
    Tree()->scrollToItem(checks);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(checks).center());
    QString proposed;
    TModalAnswer editor(QStringLiteral("the constraint editor"), ByObjectName(QStringLiteral("fmConstraint")),
                        [&proposed](QWidget* window) {
                            auto* name = window->findChild<QLineEdit*>(QStringLiteral("edName"));
                            auto* condition = window->findChild<TBaseEditFrame*>(QStringLiteral("frmSource"));
                            if (!name || !condition)
                                return;
                            proposed = name->text();
                            condition->SetText(QStringLiteral("CURRENCY <> ''"));
                            Road().ShotWindow(window, QStringLiteral("constraint-editor"));
                            PressButton(window, QStringLiteral("OK"));
                        });
    TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                         CommitOnceTheRunEnds(QStringLiteral("constraint-compile")));
    compile.SetOptional();
    Explorer()->aNewObject->trigger();
    EXPECT_TRUE(editor.Wait());
    EXPECT_TRUE(compile.Wait());
    EXPECT_EQ(proposed, QStringLiteral("CHK_COUNTRY"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select trim(rdb$relation_name) || ':' || trim(rdb$constraint_type) "
                                                "from rdb$relation_constraints where rdb$constraint_name = "
                                                "'CHK_COUNTRY'")),
              QStringLiteral("COUNTRY:CHECK"));
    EXPECT_TRUE(WaitFor([&] { return FindNode(Tree(), QStringLiteral("CHK_COUNTRY"), checks) ||
                                     FindNode(Tree(), QStringLiteral("CHK_COUNTRY on COUNTRY"), checks); },
                        10000, QStringLiteral("the CHK_COUNTRY node")))
        << ChildCaptions(checks).join(QStringLiteral(", ")).toStdString();
    GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = false;
    Road().Shot();
}

TEST_F(Walk, S08_OpenTheSqlEditorWithF12)
{
    BuildsRoad();
    // F12 does nothing until the action update has enabled the command after the connect.
    ASSERT_TRUE(WaitFor([this] {
        TAction* show = Main()->Action(QStringLiteral("aSQLEditor"));
        return show && show->isEnabled();
    }, 60000, QStringLiteral("Show SQL Editor to be enabled")));
    Activate(Main());
    QTest::keyClick(Main(), Qt::Key_F12);
    ASSERT_TRUE(WaitFor([] { return SQLEditor() != nullptr; }, 60000, QStringLiteral("the SQL editor")));
    EXPECT_EQ(SQLEditor()->GetDatabase(), EmployeeRegistration());
    // The keyboard is the editor's at once: what is typed right after F12 lands in its text.
    TfmIBSQLEditor* editor = SQLEditor();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == editor->frmEdit->smmEdit(); }, 60000,
                        QStringLiteral("the editor's text to have the keyboard focus")))
        << [] {
               QString chain;
               for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
                   chain += QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName() + QLatin1Char(' ');
               return chain.isEmpty() ? std::string("no focus") : chain.toStdString();
           }();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("select"));
    EXPECT_EQ(editor->frmEdit->GetText(), QStringLiteral("select"));
}

TEST_F(Walk, S09_RunASelect)
{
    BuildsRoad();
    TfmIBSQLEditor* editor = SQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select emp_no, first_name, last_name, salary from employee order by emp_no"));
    RunWithF9(editor);
    EXPECT_FALSE(editor->RunFailed()) << editor->mmMessage->toPlainText().toStdString();
    QTableView* table = ResultsTable(editor);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(WaitFor([&] { return table->model()->rowCount() == 42; }, 60000, QStringLiteral("42 rows in the grid")));
    EXPECT_EQ(ColumnTexts(table, QStringLiteral("EMP_NO")), ServerColumn(QStringLiteral("select emp_no from employee order by emp_no")));
    EXPECT_EQ(ColumnTexts(table, QStringLiteral("LAST_NAME")),
              ServerColumn(QStringLiteral("select last_name from employee order by emp_no")));
}

TEST_F(Walk, S10_SortByAHeaderClick)
{
    TfmIBSQLEditor* editor = SQLEditor();
    QTableView* table = ResultsTable(editor);
    ASSERT_NE(table, nullptr);
    const int column = ColumnOf(table, QStringLiteral("SALARY"));
    ASSERT_GE(column, 0);
    table->scrollTo(table->model()->index(0, column));
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    const QStringList expected = ServerColumn(QStringLiteral("select salary from employee order by salary"));
    auto numbers = [](const QStringList& texts) {
        QList<double> values;
        for (QString t : texts)
            values << t.remove(QLatin1Char(',')).remove(QLatin1Char(' ')).toDouble();
        return values;
    };
    EXPECT_TRUE(WaitFor([&] { return numbers(ColumnTexts(table, QStringLiteral("SALARY"))) == numbers(expected); }, 60000,
                        QStringLiteral("the grid sorted by salary")))
        << ColumnTexts(table, QStringLiteral("SALARY")).join(QLatin1Char(' ')).toStdString();
}

TEST_F(Walk, S11_AnErrorStatementShowsAClearError)
{
    TfmIBSQLEditor* editor = SQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select no_such_column from employee"));
    RunWithF9(editor);
    const QString message = editor->mmMessage->toPlainText();
    EXPECT_TRUE(message.contains(QStringLiteral("Column unknown")) && message.contains(QStringLiteral("NO_SUCH_COLUMN")))
        << message.toStdString();
}

// A statement typed at the end of a long script runs with F9 as in a short text.
TEST_F(Walk, S11a_AStatementTypedAtTheEndOfALongScriptRuns)
{
    TfmIBSQLEditor* editor = SQLEditor();
    ASSERT_NE(editor, nullptr);
    QString comments;
    comments.reserve(740 * 1024);
    for (int i = 0; comments.size() < 720 * 1024; ++i)
        comments += QStringLiteral("-- walk comment line %1 of a long script, typed at its end\n").arg(i, 6, 10, QLatin1Char('0'));
    TypeStatement(editor, QString());
    QApplication::clipboard()->setText(comments);
    QWidget* memo = editor->frmEdit->smmEdit();
    Activate(memo);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor->frmEdit->GetText().size(), comments.size());
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    const QString statement = QStringLiteral("select count(*) from employee");
    QTest::keyClicks(memo, statement);
    ASSERT_TRUE(editor->frmEdit->GetText().endsWith(statement)) << editor->frmEdit->GetText().right(80).toStdString();
    RunWithF9(editor);
    EXPECT_FALSE(editor->RunFailed()) << editor->mmMessage->toPlainText().toStdString();
    QTableView* table = ResultsTable(editor);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(WaitFor([&] {
        return table->model()->rowCount() == 1 &&
               table->model()->index(0, 0).data().toString() == Road().ServerValue(QStringLiteral("select count(*) from employee"));
    }, 60000, QStringLiteral("the count in the grid")));
}

TEST_F(Walk, S12_AnUpdateThenCloseAsksAndRollsBack)
{
    UpdateThenClose(QStringLiteral("253"), QStringLiteral("Rollback"), false);
}

TEST_F(Walk, S13_AnUpdateThenCloseAsksAndCommits)
{
    UpdateThenClose(QStringLiteral("254"), QStringLiteral("Commit"), true);
}

// A pasted script of 100,000 INSERTs runs statement by statement; Cancel Execution stops it
// part way, the rows it ran stay in the open transaction, and closing the editor with
// Rollback leaves the table as it was.
TEST_F(Walk, S13a_ALongScriptStopsAtCancel)
{
    const QString countSql = QStringLiteral("select count(*) from country");
    const QString before = Road().ServerValue(countSql);
    constexpr int count = 100000;
    QString script;
    script.reserve(count * 64);
    for (int i = 0; i < count; ++i)
        script += QStringLiteral("insert into country (country, currency) values ('W%1', 'Walk');\n").arg(i, 6, 10, QLatin1Char('0'));
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    QPointer<TfmIBSQLEditor> closing(editor);
    [&] {
        TypeStatement(editor, QString());
        QApplication::clipboard()->setText(script);
        QWidget* memo = editor->frmEdit->smmEdit();
        Activate(memo);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(editor->frmEdit->GetText(), script);
        editor->mmMessage->setPlainText(QString());
        QTest::keyClick(memo, Qt::Key_F9);
        QToolButton* cancel = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            cancel = ToolButton(editor, QStringLiteral("Cancel Execution"));
            return cancel && cancel->isEnabled() && editor->mmMessage->toPlainText().contains(QStringLiteral("Query OK"));
        }, 60000, QStringLiteral("the script to run its first statements")));
        Road().Shot();
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !editor->Executing() && !(editor->DataFrame() && editor->DataFrame()->IsBusy()); },
                            10000, QStringLiteral("the cancelled script to stop")));
        const QString messages = editor->mmMessage->toPlainText();
        EXPECT_TRUE(editor->RunFailed());
        EXPECT_TRUE(messages.contains(QStringLiteral("canceled by user request"))) << messages.right(2000).toStdString();
        const qsizetype ran = messages.count(QStringLiteral("Query OK"));
        EXPECT_GT(ran, 0);
        EXPECT_LT(ran, count) << "the whole script ran";
        EXPECT_EQ(Road().ServerValue(countSql), before) << "committed before the question";
    }();
    // Closed with Rollback also when the run above failed, so that later steps find no
    // open transaction.
    if (closing) {
        TModalAnswer question(QStringLiteral("the question about the open transaction"), TransactionQuestion(),
                              Press(QStringLiteral("Rollback")), 5000);
        // Too long for the query store: the close asks whether to save it to a file instead.
        TModalAnswer tooLarge(QStringLiteral("the question about the query too large to store"),
                              ByText(QStringLiteral("Save it to file?")), Press(QStringLiteral("No")), 5000);
        CloseWindow(closing);
        EXPECT_TRUE(question.Wait());
        EXPECT_TRUE(tooLarge.Wait());
        EXPECT_TRUE(tooLarge.Text().contains(QStringLiteral("from tab '1'"))) << tooLarge.Text().toStdString();
    }
    EXPECT_TRUE(WaitFor([&] { return closing.isNull() || !closing->isVisible(); }, 60000,
                        QStringLiteral("the editor to close")));
    EXPECT_EQ(Road().ServerValue(countSql), before);
}

TEST_F(Walk, S14_AGridEditOfAVarchar)
{
    EditCell(1, QStringLiteral("NOTE"), QStringLiteral("walked"), QStringLiteral("note"), QStringLiteral("walked"));
}

TEST_F(Walk, S15_AGridEditOfATimestamp)
{
    EditCell(2, QStringLiteral("CREATED"), QStringLiteral("2024-01-02 03:04:05"), QStringLiteral("cast(created as varchar(30))"),
             QStringLiteral("2024-01-02 03:04:05.0000"));
}

TEST_F(Walk, S16_AGridEditOfADate)
{
    EditCell(3, QStringLiteral("BORN"), QStringLiteral("2024-01-02"), QStringLiteral("cast(born as varchar(30))"),
             QStringLiteral("2024-01-02"));
}

// Copy All Records (Ctrl+Shift+C) of one result and Paste Records (Ctrl+Shift+V) into the
// empty result of a table with the same columns; the pairing dialog pairs them by name, and
// the pasted rows, committed, are the server's.
TEST_F(Walk, S16a_CopyAndPasteRecordsBetweenGrids)
{
    for (const char* sql : {"create table walk_copy1 (id integer not null primary key, name varchar(20), amount numeric(9, 2))",
                            "create table walk_copy2 (id integer not null primary key, name varchar(20), amount numeric(9, 2))",
                            "insert into walk_copy1 values (1, 'one', 1.5)",
                            "insert into walk_copy1 values (2, null, 2000.25)",
                            "insert into walk_copy1 values (3, 'three', null)"})
        ASSERT_TRUE(Road().Admin.exec(QString::fromLatin1(sql))) << Road().Admin.error().toStdString();
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_copy1 order by id"), 3, editor, table));
    Activate(table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([] { return QApplication::clipboard()->text().contains(QStringLiteral("three")); }, 60000,
                        QStringLiteral("the records on the clipboard")));

    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_copy2 order by id"), 0, editor, table));
    Activate(table);
    TModalAnswer pairing(QStringLiteral("the column pairing"), ByObjectName(QStringLiteral("fmAssociateColumns")),
                         [](QWidget* window) {
                             Road().ShotWindow(window, QStringLiteral("pairing"));
                             PressButton(window, QStringLiteral("OK"));
                         });
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(pairing.Wait());
    ASSERT_TRUE(WaitFor([&] { return table->model()->rowCount() == 3; }, 60000, QStringLiteral("three pasted rows")));
    Road().ShotWindow(editor->window(), QStringLiteral("pasted"));
    QTest::keyClick(table, Qt::Key_Return, Qt::ControlModifier);
    TModalAnswer confirm(QStringLiteral("the commit confirmation"), ByText(QStringLiteral("Commit transaction?")),
                         Press(QStringLiteral("OK")));
    editor->aCommit->trigger();
    EXPECT_TRUE(confirm.Wait());
    const QString rows = QStringLiteral("select id || ':' || coalesce(name, '-') || ':' || coalesce(amount, '-') from %1 order by id");
    (void)QTest::qWaitFor([&] { return !editor->DataFrame()->IsBusy() && ServerColumn(rows.arg(QStringLiteral("walk_copy2"))).size() == 3; },
                          10000);
    EXPECT_EQ(ServerColumn(rows.arg(QStringLiteral("walk_copy2"))), ServerColumn(rows.arg(QStringLiteral("walk_copy1"))));
}

// Header-less clipboard rows: the pairing dialog links its columns to ID and NAME, and the
// committed rows hold the values there.
TEST_F(Walk, S16a2_PasteHeaderlessRecordsThroughThePairing)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral(
        "create table walk_paste (id integer not null primary key, name varchar(20), amount numeric(9, 2))")))
        << Road().Admin.error().toStdString();
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_paste order by id"), 0, editor, table));
    Activate(table);
    QApplication::clipboard()->setText(QStringLiteral("20\tfirst\r\n21\tsecond\r\n"));
    ASSERT_TRUE(WaitFor([] { return TClipboardCache::Instance()->Text().startsWith(QStringLiteral("20")); }, 60000,
                        QStringLiteral("the rows on the clipboard")));
    QStringList offered;
    TModalAnswer pairing(QStringLiteral("the column pairing"), ByObjectName(QStringLiteral("fmAssociateColumns")),
                         [&offered](QWidget* window) {
                             auto* dialog = qobject_cast<TfmAssociateColumns*>(window);
                             if (!dialog)
                                 return;
                             for (int i = 0; i < dialog->tlDSFields->Count(); ++i)
                                 offered << dialog->tlDSFields->Items(i)->Texts(0);
                             for (int i = 0; i < 2; ++i) {
                                 dialog->tlClipFields->SetFocusedNode(dialog->tlClipFields->Items(i));
                                 dialog->tlDSFields->SetFocusedNode(dialog->tlDSFields->Items(i));
                                 dialog->buAdd->click();
                             }
                             Road().ShotWindow(window, QStringLiteral("header-less pairing"));
                             PressButton(window, QStringLiteral("OK"));
                         });
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pairing.Wait());
    EXPECT_EQ(offered, (QStringList{"ID", "NAME", "AMOUNT"}));
    ASSERT_TRUE(WaitFor([&] { return table->model()->rowCount() == 2; }, 60000, QStringLiteral("two pasted rows")));
    TModalAnswer confirm(QStringLiteral("the commit confirmation"), ByText(QStringLiteral("Commit transaction?")),
                         Press(QStringLiteral("OK")));
    editor->aCommit->trigger();
    EXPECT_TRUE(confirm.Wait());
    const QString rows = QStringLiteral(
        "select id || ':' || coalesce(name, '-') || ':' || coalesce(amount, '-') from walk_paste order by id");
    (void)QTest::qWaitFor([&] { return !editor->DataFrame()->IsBusy() && ServerColumn(rows).size() == 2; }, 10000);
    EXPECT_EQ(ServerColumn(rows), (QStringList{"20:first:-", "21:second:-"}));
}

// Three rows selected with a click and a Shift+click, Set to NULL (Ctrl+Shift+0) on their
// NAME and Commit: the server holds three NULLs there.
TEST_F(Walk, S16b_SetThreeSelectedRowsToNull)
{
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_copy2 order by id"), 3, editor, table));
    const int c = ColumnOf(table, QStringLiteral("NAME"));
    ASSERT_GE(c, 0);
    Activate(table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, c)).center());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      table->visualRect(table->model()->index(2, c)).center());
    TBaseDataFrame* frame = editor->DataFrame();
    ASSERT_EQ(frame->FocusedView()->SelectedRecordCount(), 3);
    // As a user reads the menu: the commands follow the new selection first.
    ASSERT_TRUE(WaitFor([&] { return frame->aSetToNull->isEnabled(); }, 60000, QStringLiteral("Set to NULL to be enabled")));
    QTest::keyClick(table, Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(WaitFor([&] { return ColumnTexts(table, QStringLiteral("NAME")).join(QString()).isEmpty(); }, 60000,
                        QStringLiteral("the three names to be NULL")))
        << ColumnTexts(table, QStringLiteral("NAME")).join(QLatin1Char('|')).toStdString();
    Road().ShotWindow(editor->window(), QStringLiteral("set-null"));
    TModalAnswer confirm(QStringLiteral("the commit confirmation"), ByText(QStringLiteral("Commit transaction?")),
                         Press(QStringLiteral("OK")));
    editor->aCommit->trigger();
    EXPECT_TRUE(confirm.Wait());
    const QString sql = QStringLiteral("select count(*) from walk_copy2 where name is null");
    (void)QTest::qWaitFor([&] { return !frame->IsBusy() && Road().ServerValue(sql) == QLatin1String("3"); }, 10000);
    EXPECT_EQ(Road().ServerValue(sql), QStringLiteral("3"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from walk_copy2")), QStringLiteral("3"));
}

// The Print Data page of a result shows its preview; Print... there, printed to a PDF file,
// writes the columns' headers and the rows.
TEST_F(Walk, S16c_PrintAGridToAPdf)
{
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select emp_no, first_name, last_name from employee order by emp_no"), 42,
                                      editor, table));
    TBaseDataFrame* frame = editor->DataFrame();
    QTabBar* tabs = frame->Pages()->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Print Data"))
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    ASSERT_TRUE(WaitFor([&] { return frame->PrintPreview() && frame->PrintPreview()->PageCount() > 0; }, 60000,
                        QStringLiteral("the print preview")));
    Road().ShotWindow(editor->window(), QStringLiteral("print-preview"));
    // The results have no bar manager: the page's own toolbar.
    QToolButton* print = ToolButton(frame->Pages()->currentWidget(), QStringLiteral("Print"));
    ASSERT_NE(print, nullptr) << "no Print command on the print page";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("employees.pdf"));
    TModalAnswer dialog(QStringLiteral("the print dialog"), [](QWidget* w) { return qobject_cast<QPrintDialog*>(w) != nullptr; },
                        [&](QWidget* window) {
                            if (auto* printers = window->findChild<QComboBox*>(QStringLiteral("printers")))
                                for (int i = 0; i < printers->count(); ++i)
                                    if (printers->itemText(i).contains(QStringLiteral("PDF")))
                                        printers->setCurrentIndex(i);
                            auto* file = window->findChild<QLineEdit*>(QStringLiteral("filename"));
                            ASSERT_NE(file, nullptr) << "no file name in the print dialog";
                            file->setText(pdf);
                            PressButton(window, QStringLiteral("Print"));
                        });
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(dialog.Wait());
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString output = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& expected : {QStringLiteral("EMP_NO"), QStringLiteral("LAST_NAME"),
                                    ServerColumn(QStringLiteral("select last_name from employee order by emp_no")).value(0),
                                    ServerColumn(QStringLiteral("select last_name from employee order by emp_no desc")).value(0)})
        EXPECT_TRUE(output.contains(expected)) << expected.toStdString() << " not in\n" << output.toStdString();
    frame->SetActivePage(TBaseDataFrame::fpGrid);
}

// Options > Environment Options: a NULL text and a float format typed on the Color & Formats
// page reach the open SQL editor's result at Apply; the old values are put back with OK.
TEST_F(Walk, S16d_AppliedNullTextAndFloatFormatReachTheOpenResult)
{
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(
        QStringLiteral("select id, name, cast(amount as double precision) as amount from walk_copy1 order by id"), 3, editor,
        table));
    TGridView* view = editor->DataFrame()->RootView();
    ASSERT_NE(view, nullptr);
    const int amount = ColumnOf(table, QStringLiteral("AMOUNT"));
    ASSERT_GE(amount, 0);
    const auto amountText = [&] { return table->model()->index(0, amount).data().toString(); };
    const auto setOptions = [this](const QString& nullText, const QString& floatFormat, const std::function<void(QWidget*)>& applied,
                                   const QString& shot) {
        Activate(Main());
        TModalAnswer dialog(QStringLiteral("the environment options dialog"), ByObjectName(QStringLiteral("fmIBOptions")),
                            [&](QWidget* window) {
                                auto* form = qobject_cast<TfmIBOptions*>(window);
                                ASSERT_NE(form, nullptr);
                                QTreeWidgetItem* node = FindNode(form->tlCategories, QStringLiteral("Color & Formats"));
                                if (!node)
                                    node = FindNode(form->tlCategories, QStringLiteral("Color && Formats"));
                                ASSERT_NE(node, nullptr);
                                form->tlCategories->scrollToItem(node);
                                QTest::mouseClick(form->tlCategories->viewport(), Qt::LeftButton, {},
                                                  form->tlCategories->visualItemRect(node).center());
                                ASSERT_TRUE(form->edNullText->isVisible()) << "the Color & Formats page is not shown";
                                for (QWidget* edit : {static_cast<QWidget*>(form->edNullText), static_cast<QWidget*>(form->cbFltMask->lineEdit())}) {
                                    QTest::mouseClick(edit, Qt::LeftButton);
                                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                                    QTest::keyClick(edit, Qt::Key_Delete);
                                    QTest::keyClicks(edit, edit == form->edNullText ? nullText : floatFormat);
                                }
                                if (!shot.isEmpty())
                                    Road().ShotWindow(form, shot);
                                PressButton(form, QStringLiteral("Apply"));
                                if (applied)
                                    applied(form);
                                PressButton(form, QStringLiteral("OK"));
                            });
        ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Options"), QStringLiteral("Environment Options")}));
        ASSERT_TRUE(dialog.Wait());
    };
    TBaseGridOptions* grid = GetAppSettings()->GetGrid();
    const QString oldNull = QString::fromUtf8(grid->NullText), oldFloat = QString::fromUtf8(grid->GetFloatFormatText());
    ASSERT_NE(amountText(), QStringLiteral("1.500"));
    setOptions(QStringLiteral("(none)"), QStringLiteral("0.000"), [&](QWidget*) {
        EXPECT_EQ(view->Options().NullText, QStringLiteral("(none)"));
        EXPECT_EQ(amountText(), QStringLiteral("1.500"));
        Road().ShotWindow(editor->window(), QStringLiteral("applied-formats"));
    }, QStringLiteral("color-formats"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(QString::fromUtf8(grid->NullText), QStringLiteral("(none)"));
    // Put back for the steps that follow.
    setOptions(oldNull, oldFloat, {}, {});
    EXPECT_EQ(view->Options().NullText, oldNull);
    EXPECT_NE(amountText(), QStringLiteral("1.500"));
}

TEST_F(Walk, S17_AGridEditOfANumeric)
{
    EditCell(4, QStringLiteral("AMOUNT"), QStringLiteral("1234.5678"), QStringLiteral("cast(amount as varchar(30))"),
             QStringLiteral("1234.5678"));
}

// A number typed straight onto its cell (no F2) replaces the value: the key that opens the
// editor, a minus here, was added to the shown 12.5000 before, and the refused text stored 0.
TEST_F(Walk, S17n_ANumberTypedOntoItsCellReplacesTheValue)
{
    EditCell(3, QStringLiteral("AMOUNT"), QStringLiteral("-0.0001"),
             QStringLiteral("cast(amount as varchar(30))"), QStringLiteral("-0.0001"), true);
}

// After a committed grid edit the grid stays on the edited row: no re-run back to row 1.
TEST_F(Walk, S17a_ACommittedGridEditKeepsTheRow)
{
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select emp_no, phone_ext from employee order by emp_no"), 42,
                                      editor, table));
    const int row = 40;
    const QString empNo = table->model()->index(row, ColumnOf(table, QStringLiteral("EMP_NO"))).data().toString();
    TypeIntoCellAndCommit(editor, table, row, QStringLiteral("PHONE_EXT"), QStringLiteral("417"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select phone_ext from employee where emp_no = %1").arg(empNo)),
              QStringLiteral("417"));
    EXPECT_EQ(ResultsTable(editor), table);
    EXPECT_EQ(table->model()->rowCount(), 42);
    EXPECT_EQ(table->currentIndex().row(), row);
}

// A table without a key is edited like any other (through its rows' DB_KEY, not shown).
TEST_F(Walk, S17b_AGridEditOfATableWithoutAKey)
{
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_nokey"), 2, editor, table));
    EXPECT_EQ(table->model()->columnCount(), 1);
    const QString old = table->model()->index(1, 0).data().toString();
    TypeIntoCellAndCommit(editor, table, 1, QStringLiteral("NOTE"), QStringLiteral("walked"));
    EXPECT_EQ(ServerColumn(QStringLiteral("select note from walk_nokey order by note")),
              (QStringList{old == QLatin1String("first") ? QStringLiteral("second") : QStringLiteral("first"),
                           QStringLiteral("walked")}));
}

// A decimal typed into a NULL NUMERIC(18,4) cell, then Up: leaving the row posts the
// record (no Ctrl+Enter), and after Commit the server holds every digit typed.
TEST_F(Walk, S17b2_MovingOffAnEditedRowPostsItExactly)
{
    ASSERT_TRUE(
        Road().Admin.exec(QStringLiteral("update walk_values set amount = null where id = 2")))
        << Road().Admin.error().toStdString();
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(
        QStringLiteral("select id, amount from walk_values where id in (1, 2) order by id"), 2,
        editor, table));
    TGridView* view = editor->DataFrame()->RootView();
    ASSERT_NE(view, nullptr);
    TDataSet* ds = view->DataSet();
    ASSERT_NE(ds, nullptr);
    const QModelIndex cell = table->model()->index(1, ColumnOf(table, QStringLiteral("AMOUNT")));
    Activate(table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    QTest::keyClick(table, Qt::Key_F2);
    QWidget* cellEditor = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            cellEditor = QApplication::focusWidget();
            return cellEditor && cellEditor != table && table->isAncestorOf(cellEditor);
        },
        60000, QStringLiteral("the cell editor of AMOUNT")));
    QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cellEditor, QStringLiteral("-12345678901234.5678"));
    QTest::keyClick(cellEditor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return ds->State() == dsEdit; }, 60000,
                        QStringLiteral("the record in edit")));
    Road().ShotWindow(editor->window(), QStringLiteral("edited-not-posted"));
    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_EQ(ds->State(), dsBrowse) << "leaving the row posts it";
    EXPECT_EQ(table->currentIndex().row(), 0);
    TModalAnswer confirm(QStringLiteral("the commit confirmation"),
                         ByText(QStringLiteral("Commit transaction?")),
                         Press(QStringLiteral("OK")));
    editor->aCommit->trigger();
    EXPECT_TRUE(confirm.Wait());
    EXPECT_TRUE(WaitFor([&] { return !editor->DataFrame()->IsBusy(); }, 60000,
                        QStringLiteral("the grid after the commit")));
    EXPECT_EQ(Road().ServerValue(QStringLiteral(
                  "select cast(amount as varchar(30)) from walk_values where id = 2")),
              QStringLiteral("-12345678901234.5678"));
}

// Ctrl+B on a text BLOB cell opens the Blob View page on its text; the text typed there
// is posted from the grid and committed.
TEST_F(Walk, S17c_TheBlobPageEditsATextBlob)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select * from walk_blobs"));
    RunWithF9(editor);
    QTableView* table = ResultsTable(editor);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(WaitFor([&] { return table->model()->rowCount() == 1; }, 60000, QStringLiteral("the row in the grid")));
    const int c = ColumnOf(table, QStringLiteral("TXT"));
    ASSERT_GE(c, 0);
    const QModelIndex cell = table->model()->index(0, c);
    Activate(table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    TBaseDataFrame* frame = editor->DataFrame();
    frame->UpdateActions();
    ASSERT_TRUE(frame->aEditBlob->isEnabled());
    frame->aEditBlob->trigger();
    TBlobFrame* blob = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        blob = frame->BlobFrame();
        return blob && blob->isVisible() && blob->ActivePage() == TBlobFrame::tsText;
    }, 60000, QStringLiteral("the Blob View page on the text")));
    TMemoEditFrame* memo = blob->frmBlobMemo();
    EXPECT_EQ(memo->GetText(), QStringLiteral("walk text"));
    Activate(memo->Memo());
    memo->Memo()->SetCaretPos(QPoint(9, 0));
    QTest::keyClicks(memo->Memo(), QStringLiteral(" edited"));
    Road().ShotWindow(editor->window(), QStringLiteral("blob-typed"));
    frame->SetActivePage(TBaseDataFrame::fpGrid);
    Activate(table);
    QTest::keyClick(table, Qt::Key_Return, Qt::ControlModifier);
    TModalAnswer confirm(QStringLiteral("the commit confirmation"), ByText(QStringLiteral("Commit transaction?")),
                         Press(QStringLiteral("OK")));
    editor->aCommit->trigger();
    EXPECT_TRUE(confirm.Wait());
    const QString sql = QStringLiteral("select txt from walk_blobs where id = 1");
    const QString expected = QStringLiteral("walk text edited");
    (void)QTest::qWaitFor([&] { return !frame->IsBusy() && Road().ServerValue(sql) == expected; }, 10000);
    EXPECT_EQ(Road().ServerValue(sql), expected);
}

// F2 on an array cell opens its popup; the element typed there is accepted with OK,
// posted, committed and read back from the server.
TEST_F(Walk, S17e_AnArrayCellIsEditedInItsPopup)
{
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_arrays"), 1, editor, table));
    const int c = ColumnOf(table, QStringLiteral("ARR"));
    ASSERT_GE(c, 0);
    const QModelIndex cell = table->model()->index(0, c);
    Activate(table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    QTest::keyClick(table, Qt::Key_F2);
    TBaseDataFrame* frame = editor->DataFrame();
    TcxArrayPopupEdit* popup = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        popup = frame->ArrayPopup();
        return popup && popup->isVisible();
    }, 60000, QStringLiteral("the array popup")));
    TcxArrayPopupGrid* grid = popup->Grid();
    TcxVerticalGridRow* val = grid->RowByName(QStringLiteral("Val"));
    ASSERT_NE(val, nullptr);
    const QModelIndex valueCell = grid->model()->index(grid->indexOfTopLevelItem(val), 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(valueCell).center());
    QWidget* valueEditor = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        valueEditor = QApplication::focusWidget();
        return valueEditor && grid->isAncestorOf(valueEditor);
    }, 60000, QStringLiteral("the element's editor")));
    QTest::keyClick(valueEditor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(valueEditor, QStringLiteral("42"));
    QTest::keyClick(valueEditor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return popup->OkButton()->isEnabled(); }, 60000, QStringLiteral("OK to be enabled")));
    Road().ShotWindow(popup, QStringLiteral("array-popup"));
    QTest::mouseClick(popup->OkButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !popup->isVisible(); }, 60000, QStringLiteral("the popup to close")));
    TModalAnswer confirm(QStringLiteral("the commit confirmation"), ByText(QStringLiteral("Commit transaction?")),
                         Press(QStringLiteral("OK")));
    editor->aCommit->trigger();
    EXPECT_TRUE(confirm.Wait());
    const QString sql = QStringLiteral("select arr[1] from walk_arrays where id = 1");
    (void)QTest::qWaitFor([&] { return !frame->IsBusy() && Road().ServerValue(sql) == QLatin1String("42"); }, 10000);
    EXPECT_EQ(Road().ServerValue(sql), QStringLiteral("42"));
}

// The picture of a binary BLOB and the XML of a text BLOB on their pages; the picture saved
// to a file and loaded from it into another row, committed and read back equal.
TEST_F(Walk, S17d_TheBlobPageShowsAPictureAndXmlAndMovesFiles)
{
    QImage image(40, 24, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x70, 0xb0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?><order id=\"4711\"><item>chair</item></order>");
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("update walk_blobs set bin = x'%1', txt = '%2' where id = 1")
                                      .arg(QString::fromLatin1(png.toHex()), xml)))
        << Road().Admin.error().toStdString();
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("insert into walk_blobs (id) values (2)"))) << Road().Admin.error().toStdString();

    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select * from walk_blobs order by id"));
    RunWithF9(editor);
    QTableView* table = ResultsTable(editor);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(WaitFor([&] { return table->model()->rowCount() == 2; }, 60000, QStringLiteral("two rows in the grid")));
    TBaseDataFrame* frame = editor->DataFrame();
    auto openBlob = [&](int row, const QString& column) {
        frame->SetActivePage(TBaseDataFrame::fpGrid);
        const QModelIndex cell = table->model()->index(row, ColumnOf(table, column));
        Activate(table);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
        frame->UpdateActions();
        frame->aEditBlob->trigger();
        return frame->BlobFrame();
    };
    TBlobFrame* blob = openBlob(0, QStringLiteral("BIN"));
    ASSERT_NE(blob, nullptr);
    ASSERT_EQ(blob->ColumnName(), QStringLiteral("BIN"));
    blob->pcBlob()->setCurrentIndex(TBlobFrame::tsImage);
    EXPECT_EQ(blob->ImageKind(), int(bikPNG));
    EXPECT_FALSE(blob->BlobImage()->pixmap().isNull());
    Road().ShotWindow(editor->window(), QStringLiteral("blob-image"));

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.png"));
    blob->OnFileDialog = [&](bool save, const QString&) { return save ? saved : QString(); };
    blob->ActionListUpdate();
    ASSERT_TRUE(blob->aSaveFile->isEnabled());
    blob->aSaveFile->trigger();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png);
    file.close();

    // The XML of the text BLOB as a tree.
    auto* columns = blob->OwnBar() ? blob->OwnBar()->findChild<QComboBox*>(QStringLiteral("cbColumn")) : nullptr;
    ASSERT_NE(columns, nullptr);
    EXPECT_TRUE(columns->isVisible()); // the results pane has no bar manager: the frame's own bar
    columns->setCurrentText(QStringLiteral("TXT"));
    blob->pcBlob()->setCurrentIndex(TBlobFrame::tsXml);
    QTreeWidgetItem* root = blob->frmXmlEditor()->RootItem();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(TXmlEditorFm::colParamName), QStringLiteral("order"));
    EXPECT_EQ(blob->frmXmlEditor()->SaveToBytes(false), xml.toUtf8());
    Road().ShotWindow(editor->window(), QStringLiteral("blob-xml"));

    // Loaded from the file into the second row, posted and committed.
    blob = openBlob(1, QStringLiteral("BIN"));
    ASSERT_NE(blob, nullptr);
    ASSERT_EQ(blob->ColumnName(), QStringLiteral("BIN"));
    blob->pcBlob()->setCurrentIndex(TBlobFrame::tsHex);
    blob->OnFileDialog = [&](bool save, const QString&) { return save ? QString() : saved; };
    blob->ActionListUpdate();
    ASSERT_TRUE(blob->aOpenFile->isEnabled());
    blob->aOpenFile->trigger();
    EXPECT_EQ(blob->frmHexEditor()->HexEditor()->Data(), png);
    frame->SetActivePage(TBaseDataFrame::fpGrid);
    Activate(table);
    QTest::keyClick(table, Qt::Key_Return, Qt::ControlModifier);
    TModalAnswer confirm(QStringLiteral("the commit confirmation"), ByText(QStringLiteral("Commit transaction?")),
                         Press(QStringLiteral("OK")));
    editor->aCommit->trigger();
    EXPECT_TRUE(confirm.Wait());
    const QString sql = QStringLiteral("select octet_length(bin) || ':' || hash(bin) from walk_blobs where id = %1");
    (void)QTest::qWaitFor([&] { return !frame->IsBusy() && Road().ServerValue(sql.arg(2)) == Road().ServerValue(sql.arg(1)); },
                          10000);
    EXPECT_EQ(Road().ServerValue(sql.arg(2)), Road().ServerValue(sql.arg(1)));
    EXPECT_TRUE(Road().ServerValue(sql.arg(2)).startsWith(QString::number(png.size()) + QLatin1Char(':')));
}

TEST_F(Walk, S18_CompletionAfterADotAtTheEnd)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select * from employee e where e."));
    // The editor's panels show their whole texts (the character set's was cut).
    TStatusBar* bar = editor->stEditor;
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i + 1 < bar->PanelCount(); ++i) {
        const QString text = bar->PanelText(i);
        EXPECT_EQ(bar->fontMetrics().elidedText(text, Qt::ElideRight, bar->PanelRect(i).width() - 8), text);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->PanelText(5) == QLatin1String("Unicode (UCS-2)"); }, 2000))
        << bar->PanelText(5).toStdString();
    ASSERT_TRUE(WaitFor([&] { return editor->frmEdit->CompletionListShowing(); }, 60000,
                        QStringLiteral("the completion list after \"e.\"")));
    auto* list = qobject_cast<TCompletionListPopup*>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr) << "the completion list is no popup list";
    const QStringList items = list->Items();
    Road().ShotWindow(list, QStringLiteral("list"));
    EXPECT_TRUE(items.filter(QStringLiteral("EMP_NO")).size() == 1 && items.filter(QStringLiteral("LAST_NAME")).size() == 1)
        << items.join(QStringLiteral(", ")).toStdString();
    // Keys go to the open list, as on the keyboard.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !editor->frmEdit->CompletionListShowing(); }, 60000,
                        QStringLiteral("Escape to close the list")));
}

// Ctrl+Space after the start of a name lists the tables and other names that begin so;
// typing on while the list is open goes into the text and narrows the list; Return takes
// the first name.
TEST_F(Walk, S18_2_CtrlSpaceAfterTheStartOfAName)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select * from emp"));
    TSQLUniMemo* memo = editor->frmEdit->smmEdit();
    Activate(memo);
    editor->frmEdit->CloseCompletionList();
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return editor->frmEdit->CompletionListShowing(); }, 60000,
                        QStringLiteral("the completion list after Ctrl+Space")));
    auto* list = qobject_cast<TCompletionListPopup*>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr) << "the completion list is no popup list";
    const auto items = [&] { return list->Items(); };
    EXPECT_TRUE(items().contains(QStringLiteral("table EMPLOYEE")) && items().contains(QStringLiteral("table EMPLOYEE_PROJECT")))
        << items().join(QStringLiteral(", ")).toStdString();
    Road().ShotWindow(list, QStringLiteral("list"));
    QTest::keyClicks(list, QStringLiteral("loyee_"));
    ASSERT_TRUE(editor->frmEdit->CompletionListShowing());
    // The same list, filtered in place.
    EXPECT_EQ(QApplication::activePopupWidget(), list);
    EXPECT_EQ(items(), QStringList{QStringLiteral("table EMPLOYEE_PROJECT")});
    EXPECT_EQ(list->CurrentRow(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return editor->frmEdit->GetText() == QLatin1String("select * from EMPLOYEE_PROJECT"); }, 60000,
                        QStringLiteral("the chosen name in the text")))
        << editor->frmEdit->GetText().toStdString();
    // After a blank every name, keyword and function is offered: the list keeps the size of
    // the settings and scrolls, the first name current.
    QTest::keyClick(memo, Qt::Key_Space);
    editor->frmEdit->CloseCompletionList();
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return editor->frmEdit->CompletionListShowing(); }, 60000,
                        QStringLiteral("the completion list after a blank")));
    ASSERT_EQ(QApplication::activePopupWidget(), list);
    EXPECT_GT(list->Count(), 100);
    const TEditorQuickCode& quickCode = GetAppSettings()->GetEditor()->QuickCode;
    EXPECT_EQ(list->width(), quickCode.Width);
    EXPECT_LE(list->height(), quickCode.Height);
    EXPECT_EQ(list->CurrentRow(), 0);
    Road().ShotWindow(list, QStringLiteral("all"));
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->CurrentRow(), list->Count() - 1);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(editor->frmEdit->CompletionListShowing());
    EXPECT_EQ(editor->frmEdit->GetText(), QStringLiteral("select * from EMPLOYEE_PROJECT "));
}

// F9 pressed while the list for the last typed word is still due shows the results, and the
// list does not open over them afterwards.
TEST_F(Walk, S18_3_F9RightAfterTypingLeavesNoListOverTheResults)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select emp_no, last_name from employee order by emp_no"));
    const bool due =
        editor->frmEdit->CompletionDelayActive() || editor->frmEdit->CompletionListShowing();
    EXPECT_TRUE(due) << "typing a word starts the completion";
    RunWithF9(editor);
    EXPECT_FALSE(editor->RunFailed()) << editor->mmMessage->toPlainText().toStdString();
    QTableView* table = ResultsTable(editor);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(WaitFor(
        [&] {
            return table->model()->rowCount() == 42 && !editor->frmEdit->CompletionDelayActive();
        },
        60000, QStringLiteral("the rows, and the completion delay over")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->frmEdit->CompletionListShowing());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    Road().Shot();
}

TEST_F(Walk, S18a_FormatAStatementWithCtrlShiftF)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    const QString typed =
        QStringLiteral("select a.x, b.y from t a join u b on a.id=b.id where a.x>1 and b.y<2 order by 1");
    TypeStatement(editor, typed);
    TSQLUniMemo* memo = editor->frmEdit->smmEdit();
    Activate(memo);
    QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // The stored settings' defaults: no clause element on a line of its own.
    EXPECT_EQ(editor->frmEdit->GetText(),
              QStringLiteral("select a.x,\n       b.y\nfrom t a\n     join u b on a.id = b.id\n"
                             "where a.x > 1 and\n      b.y < 2\norder by 1"));
    Road().ShotWindow(editor, QStringLiteral("formatted"));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->frmEdit->GetText(), typed);

    // A long script from a file formats behind the waiting panel; Cancel leaves it as it was.
    QTemporaryDir folder;
    QString fileName = folder.filePath(QStringLiteral("long.sql"));
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int n = 0; n < 10000; ++n)
            file.write(QStringLiteral("select a, b from t where x = %1\n and y = 2;\n").arg(n).toUtf8());
    }
    ASSERT_TRUE(editor->frmEdit->LoadFromFile(fileName, false, {}, ctUtf8));
    ASSERT_TRUE(WaitFor([&] { return !editor->frmEdit->IsLoading(); }, 60000, QStringLiteral("the script to load")));
    const QString loaded = editor->frmEdit->GetText();
    ASSERT_EQ(loaded.count(u'\n'), 20000);
    Activate(memo);
    QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(memo->FormatRunning());
    ASSERT_TRUE(editor->frmEdit->frmWaiting()->IsShowing());
    Road().ShotWindow(editor, QStringLiteral("long-run"));
    editor->frmEdit->frmWaiting()->CancelButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !memo->FormatRunning(); }, 60000, QStringLiteral("the run to stop")));
    EXPECT_FALSE(editor->frmEdit->frmWaiting()->IsShowing());
    EXPECT_EQ(editor->frmEdit->GetText(), loaded);
}

TEST_F(Walk, S19_CancelALongQuery)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    // A count over a cross join the server takes minutes for.
    TypeStatement(editor, QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d"));
    Activate(editor->frmEdit->smmEdit());
    QTest::keyClick(editor->frmEdit->smmEdit(), Qt::Key_F9);
    ASSERT_TRUE(WaitFor([&] { return editor->DataFrame() && editor->DataFrame()->IsRunning(); }, 60000,
                        QStringLiteral("the query to run")));
    QToolButton* cancel = ToolButton(editor, QStringLiteral("Cancel Execution"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(WaitFor([&] { return cancel->isEnabled(); }, 60000, QStringLiteral("Cancel Execution to be enabled")));
    Road().Shot();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Far above what a cancel takes; a query left running takes minutes.
    ASSERT_TRUE(WaitFor([&] { return !editor->Executing() && !editor->DataFrame()->IsBusy(); }, 60000,
                        QStringLiteral("the cancelled query to stop")));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(editor->mmMessage->toPlainText().contains(QStringLiteral("canceled by user request")))
        << editor->mmMessage->toPlainText().toStdString();
}

// The generator editor's Dependencies tab: the trigger that takes its values is listed
// among the objects that depend on it, worked out in the background; clicked, it shows its
// definition in the DDL pane.
TEST_F(Walk, S19a_GeneratorDependencies)
{
    TfmViewGenerator* editor = OpenFromFolder<TfmViewGenerator>(QStringLiteral("Generators"), QStringLiteral("EMP_NO_GEN"));
    ASSERT_NE(editor, nullptr);
    const int tab = editor->Pages->indexOf(editor->tsDependencies);
    ASSERT_TRUE(editor->Pages->isTabVisible(tab));
    QTabBar* bar = editor->Pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    ASSERT_TRUE(WaitFor([&] {
        TDependencyFrame* frame = editor->DependencyFrame();
        return frame && !frame->IsLoading() &&
               !frame->tlOnObj->findItems(QStringLiteral("SET_EMP_NO"), Qt::MatchRecursive | Qt::MatchExactly).isEmpty();
    }, 60000, QStringLiteral("the trigger among the generator's dependents")));
    EXPECT_FALSE(editor->DependencyFrame()->paRight->isVisible());

    // A click on the trigger shows its definition in the DDL pane, read in the background.
    TDependencyFrame* frame = editor->DependencyFrame();
    QTreeWidgetItem* trigger =
        frame->tlOnObj->findItems(QStringLiteral("SET_EMP_NO"), Qt::MatchRecursive | Qt::MatchExactly).value(0);
    ASSERT_NE(trigger, nullptr);
    frame->tlOnObj->scrollToItem(trigger);
    QTest::mouseClick(frame->tlOnObj->viewport(), Qt::LeftButton, {},
                      frame->tlOnObj->visualItemRect(trigger).center());
    ASSERT_TRUE(WaitFor([&] {
        return !frame->IsReadingDDL() &&
               frame->frmDDL->GetText().contains(QStringLiteral("EMP_NO_GEN"), Qt::CaseInsensitive);
    }, 60000, QStringLiteral("the trigger's definition in the DDL pane")));
    EXPECT_TRUE(frame->frmDDL->GetText().contains(QStringLiteral("TRIGGER SET_EMP_NO"), Qt::CaseInsensitive))
        << frame->frmDDL->GetText().toStdString();
    Road().ShotWindow(editor->window(), QStringLiteral("dependencies"));
    CloseWindow(editor);
}

// A generator opened from the explorer, its value changed, compiled with Ctrl+F9 through the
// compile dialog (Commit pressed when it shows), read back from the server and shown again.
TEST_F(Walk, S19b_EditAGeneratorAndCompile)
{
    TfmViewGenerator* editor = OpenFromFolder<TfmViewGenerator>(QStringLiteral("Generators"), QStringLiteral("CUST_NO_GEN"));
    ASSERT_NE(editor, nullptr);
    // The value as the database was built. (Reading it here would keep the generator in use
    // by the checking attachment, and the value change would wait for it.)
    EXPECT_EQ(editor->edGenValue->text(), QStringLiteral("1015"));
    const QString value = QStringLiteral("select gen_id(cust_no_gen, 0) from rdb$database");
    Road().ShotWindow(editor->window(), QStringLiteral("opened"));

    // Typed as a user does: the old value selected and replaced.
    QTest::mouseClick(editor->edGenValue, Qt::LeftButton);
    QTest::keyClick(editor->edGenValue, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->edGenValue, QStringLiteral("9000000000"));
    EXPECT_TRUE(editor->IsModified());
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    // The dialog shows before the run only when the settings ask for it.
    dialog.SetOptional();
    QTest::keyClick(editor->edGenValue, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(value).trimmed() == QLatin1String("9000000000"); }, 60000,
                        QStringLiteral("the new value on the server")));
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(editor->edGenValue->text(), QStringLiteral("9000000000"));
    Road().ShotWindow(editor->window(), QStringLiteral("compiled"));
    // Saved: closing asks nothing (a failed step's unsaved value is dropped).
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// The generator editor's Permissions tab: a procedure picked with Add Grantee Object gets
// USAGE, and the editor's compile grants it on the server.
TEST_F(Walk, S19b2_GrantAGeneratorsUsage)
{
    TfmViewGenerator* editor = OpenFromFolder<TfmViewGenerator>(QStringLiteral("Generators"), QStringLiteral("EMP_NO_GEN"));
    ASSERT_NE(editor, nullptr);
    const int tab = editor->Pages->indexOf(editor->tsPermissions);
    ASSERT_TRUE(editor->Pages->isTabVisible(tab)) << "no Permissions tab";
    QTabBar* bar = editor->Pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    ASSERT_TRUE(WaitFor([&] { return editor->PermissionsFrame() != nullptr; }, 60000,
                        QStringLiteral("the Permissions frame")));
    TPermitionsFrame* frame = editor->PermissionsFrame();
    // The select-object dialog: the Procedures button pressed, ADD_EMP_PROJ chosen.
    TModalAnswer choose(QStringLiteral("the grantee choice"), ByObjectName(QStringLiteral("fmIBSelDBObject")),
                        [](QWidget* window) {
                            auto* dialog = qobject_cast<TfmIBSelDBObject*>(window);
                            QAction* procedures = dialog ? dialog->FindKindButton(ogProcedures) : nullptr;
                            if (!procedures)
                                return;
                            procedures->trigger();
                            dialog->SelectInitial(QStringLiteral("ADD_EMP_PROJ"), nkProcedure);
                            Road().ShotWindow(window, QStringLiteral("grantee"));
                            PressButton(window, QStringLiteral("OK"));
                        });
    frame->aAddObject->trigger();
    EXPECT_TRUE(choose.Wait());
    TGrantsFrame* grid = frame->frmGrants;
    TcxTreeListNode* procedure = nullptr;
    for (int i = 0; i < grid->tlGrants->Count(); ++i)
        if (grid->tlGrants->Items(i)->Texts(0) == QLatin1String("ADD_EMP_PROJ"))
            procedure = grid->tlGrants->Items(i);
    ASSERT_NE(procedure, nullptr) << "the new grantee is not listed";
    grid->tlGrants->setCurrentItem(procedure, grid->tlcGrantsUsage->ItemIndex());
    grid->ActionTimerTimer();
    ASSERT_TRUE(grid->aGrant->isEnabled());
    grid->aGrant->trigger();
    EXPECT_TRUE(editor->IsModified());
    Road().ShotWindow(editor->window(), QStringLiteral("permissions"));
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("grant-compile")));
    dialog.SetOptional();
    Activate(grid->tlGrants);
    QTest::keyClick(grid->tlGrants, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from rdb$user_privileges where rdb$user = 'ADD_EMP_PROJ' "
                                                "and rdb$relation_name = 'EMP_NO_GEN' and rdb$privilege = 'G'")),
              QStringLiteral("1"));
    EXPECT_FALSE(editor->IsModified());
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// The generator editor switched to another generator through its object selector: the user
// drops the selector down and clicks the other generator; the window shows that one.
TEST_F(Walk, S19c_SwitchTheGeneratorThroughTheSelector)
{
    TfmViewGenerator* editor = OpenFromFolder<TfmViewGenerator>(QStringLiteral("Generators"), QStringLiteral("CUST_NO_GEN"));
    ASSERT_NE(editor, nullptr);
    TcxTreeListComboBox* selector = editor->tlcObject;
    ASSERT_TRUE(selector->isVisible() && selector->isEnabled());
    EXPECT_EQ(selector->Text(), QStringLiteral("CUST_NO_GEN"));
    QTest::mouseClick(selector, Qt::LeftButton);
    if (!selector->PopupVisible())
        selector->showPopup();
    ASSERT_TRUE(WaitFor([&] { return selector->PopupVisible(); }, 60000, QStringLiteral("the selector's list")));
    TcxTreeList* list = selector->Tree();
    TcxTreeListNode* other = list->FindNodeByText(QStringLiteral("EMP_NO_GEN"), 0);
    ASSERT_NE(other, nullptr);
    other->MakeVisible();
    Road().ShotWindow(selector->PopupWindow(), QStringLiteral("selector"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(other).center());
    ASSERT_TRUE(WaitFor([&] { return editor->GetObjectName() == QStringLiteral("EMP_NO_GEN"); }, 60000,
                        QStringLiteral("the editor on EMP_NO_GEN")));
    EXPECT_EQ(selector->Text(), QStringLiteral("EMP_NO_GEN"));
    EXPECT_TRUE(editor->windowTitle().startsWith(QStringLiteral("Generator - [EMP_NO_GEN]"))) << editor->windowTitle().toStdString();
    EXPECT_FALSE(editor->edGenValue->text().isEmpty());
    EXPECT_FALSE(editor->IsModified());
    Road().ShotWindow(editor->window(), QStringLiteral("switched"));
    CloseWindow(editor);
}

// The DDL tab's "Open DDL in SQL Editor" link: the SQL editor shows the generator's DDL in
// a tab of its own.
TEST_F(Walk, S19c2_OpenTheDDLInTheSqlEditor)
{
    TfmViewGenerator* editor = OpenFromFolder<TfmViewGenerator>(QStringLiteral("Generators"), QStringLiteral("CUST_NO_GEN"));
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->Pages->tabBar(), Qt::LeftButton, {},
                      editor->Pages->tabBar()->tabRect(editor->Pages->indexOf(editor->tsDDL)).center());
    ASSERT_EQ(editor->Pages->currentWidget(), editor->tsDDL);
    QToolButton* link = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            link = nullptr;
            for (QToolButton* b : editor->findChildren<QToolButton*>(QStringLiteral("nbiOpenDDLinSQLEditorLink")))
                if (b->isVisible())
                    link = b;
            return link != nullptr;
        },
        5000, QStringLiteral("the Open DDL in SQL Editor link")));
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_TRUE(WaitFor(
        [] {
            TfmIBSQLEditor* sql = SQLEditor();
            return sql && sql->frmEdit->GetText().contains(QStringLiteral("CUST_NO_GEN"));
        },
        10000, QStringLiteral("the DDL in the SQL editor")));
    EXPECT_EQ(SQLEditor()->GetDatabase(), EmployeeRegistration());
    Road().ShotWindow(SQLEditor()->window(), QStringLiteral("ddl-in-sql-editor"));
    CloseWindow(editor);
}

TEST_F(Walk, S19d_EditADomainsDefaultAndCompile)
{
    TfmDomainView* editor = OpenFromFolder<TfmDomainView>(QStringLiteral("Domains"), QStringLiteral("BUDGET"));
    ASSERT_NE(editor, nullptr);
    // As the database was built: DECIMAL(12,2) DEFAULT 50000 with its CHECK.
    ASSERT_TRUE(WaitFor([&] { return editor->chUseDefault->isChecked(); }, 60000, QStringLiteral("the loaded domain")));
    EXPECT_EQ(editor->TypeEditor()->cbType->currentText(), QStringLiteral("DECIMAL"));
    EXPECT_EQ(editor->frmDomainDefault->GetDefaultText(), QStringLiteral("50000"));
    Road().ShotWindow(editor->window(), QStringLiteral("opened"));

    // The default typed as a user does: the old value selected and replaced.
    QLineEdit* value = editor->frmDomainDefault->edDefNumeric;
    QTest::mouseClick(value, Qt::LeftButton);
    QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(value, QStringLiteral("60000") + QLocale().decimalPoint() + QStringLiteral("5"));
    EXPECT_TRUE(editor->IsModified());
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    dialog.SetOptional();
    QTest::keyClick(value, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    const QString stored =
        QStringLiteral("select trim(rdb$default_source) from rdb$fields where rdb$field_name = 'BUDGET'");
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(stored).trimmed() == QLatin1String("DEFAULT 60000.5"); },
                        10000, QStringLiteral("the new default on the server")));
    EXPECT_TRUE(WaitFor([&] { return !editor->IsModified(); }, 60000, QStringLiteral("the saved window")));
    EXPECT_EQ(editor->frmDomainDefault->GetDefaultText(), QStringLiteral("60000.5"));
    Road().ShotWindow(editor->window(), QStringLiteral("compiled"));
    // The explorer's assistant shows the focused domain as compiled.
    EXPECT_TRUE(WaitFor([&] {
        TBaseDDLFrame* frame = Explorer()->AssistantFrame();
        return frame && frame->GetText().contains(QStringLiteral("DEFAULT 60000.5"));
    }, 60000, QStringLiteral("the compiled default in the explorer's assistant")));
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// A new domain keeps the first type offered (SMALLINT) and takes a default typed into its
// value editor, which it lacked until another type was chosen.
TEST_F(Walk, S19d2_ANewDomainOfTheFirstTypeWithADefault)
{
    ChooseNewObject(QStringLiteral("Domain"));
    if (HasFatalFailure())
        return;
    TfmDomainView* editor = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (editor = FormShownAfter<TfmDomainView>(FStepMark)) != nullptr &&
                   editor->isVisible();
        },
        10000, QStringLiteral("the new domain's editor")));
    EXPECT_EQ(editor->TypeEditor()->cbType->currentText(), QStringLiteral("SMALLINT"));
    Activate(editor->window());
    QTest::mouseClick(editor->edName, Qt::LeftButton);
    QTest::keyClick(editor->edName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->edName, QStringLiteral("WALK_SMALL"));
    QLineEdit* value = editor->frmDomainDefault->edDefNumeric;
    ASSERT_TRUE(value->isVisible()) << "no editor for the default";
    QTest::mouseClick(value, Qt::LeftButton);
    QTest::keyClicks(value, QStringLiteral("-7"));
    Road().ShotWindow(editor->window(), QStringLiteral("typed"));
    TModalAnswer dialog(QStringLiteral("the compile dialog"),
                        ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    dialog.SetOptional();
    QTest::keyClick(value, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    const QString stored =
        QStringLiteral("select rdb$field_type || ' ' || trim(rdb$default_source) from rdb$fields "
                       "where rdb$field_name = 'WALK_SMALL'");
    EXPECT_TRUE(WaitFor(
        [&] { return Road().ServerValue(stored).trimmed() == QLatin1String("7 DEFAULT -7"); },
        10000, QStringLiteral("the new domain on the server")))
        << Road().ServerValue(stored).toStdString();
    EXPECT_TRUE(
        WaitFor([&] { return !editor->IsModified(); }, 60000, QStringLiteral("the saved window")));
    CloseWindow(editor);
}

// A stored procedure opened from the explorer: its body in the visual editor under the
// parameters, a line typed into it, compiled with Ctrl+F9, and read back from the server.
TEST_F(Walk, S19e_EditAProcedureAndCompile)
{
    TfmProcView* editor = OpenFromFolder<TfmProcView>(QStringLiteral("Procedures"), QStringLiteral("GET_EMP_PROJ"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return editor->frmEdit->GetText().contains(QStringLiteral("SUSPEND")); }, 60000,
                        QStringLiteral("the loaded body")));
    EXPECT_TRUE(editor->IsVisualEditor());
    ASSERT_NE(editor->Inputs(), nullptr);
    EXPECT_EQ(editor->Inputs()->Count(), 1);
    Road().ShotWindow(editor->window(), QStringLiteral("opened"));

    // A comment typed at the start of the body's second line, as a user types it.
    TSQLUniMemo* memo = editor->frmEdit->smmEdit();
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    memo->SetCaretPos(QPoint(0, 1));
    QTest::keyClicks(memo, QStringLiteral("/* walked */ "));
    EXPECT_TRUE(editor->IsModified());
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    dialog.SetOptional();
    QTest::keyClick(memo, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    const QString source = QStringLiteral(
        "select rdb$procedure_source from rdb$procedures where rdb$procedure_name = 'GET_EMP_PROJ'");
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(source).contains(QStringLiteral("/* walked */")); }, 60000,
                        QStringLiteral("the new body on the server")));
    EXPECT_TRUE(WaitFor([&] { return !editor->IsModified(); }, 60000, QStringLiteral("the saved window")));
    // Read back: the window shows the body as the server has it.
    EXPECT_TRUE(editor->frmEdit->GetText().contains(QStringLiteral("/* walked */")));
    EXPECT_EQ(editor->Inputs()->Count(), 1);
    Road().ShotWindow(editor->window(), QStringLiteral("compiled"));
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// Options > Object Templates: a template changed on its page, found through the category
// tree as a user finds it, is in the settings after OK.
TEST_F(Walk, S19g_ChangeAnObjectTemplate)
{
    Activate(Main());
    TModalAnswer dialog(QStringLiteral("the object templates dialog"), ByObjectName(QStringLiteral("fmObjectTemplates")),
                        [](QWidget* window) {
                            auto* form = qobject_cast<TfmObjectTemplates*>(window);
                            ASSERT_NE(form, nullptr);
                            QTreeWidgetItem* node = FindNode(form->tlCategories, QStringLiteral("Roles"));
                            ASSERT_NE(node, nullptr);
                            // Scrolled to, as a user scrolls the tree.
                            form->tlCategories->scrollToItem(node);
                            QWidget* viewport = form->tlCategories->viewport();
                            QTest::mouseClick(viewport, Qt::LeftButton, {},
                                              form->tlCategories->visualItemRect(node).center());
                            auto* edit = form->findChild<QLineEdit*>(QStringLiteral("edRoles"));
                            ASSERT_NE(edit, nullptr);
                            ASSERT_TRUE(edit->isVisible()) << "the Roles page is not shown";
                            QTest::mouseClick(edit, Qt::LeftButton);
                            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                            QTest::keyClicks(edit, QStringLiteral("R_[num_for_dup]"));
                            Road().ShotWindow(form, QStringLiteral("roles"));
                            PressButton(form, QStringLiteral("OK"));
                        });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Options"), QStringLiteral("Object Templates")}));
    ASSERT_TRUE(dialog.Wait());
    EXPECT_EQ(GetAppSettings()->GetObjTemplates()->Roles.GetName(), QByteArray("R_[num_for_dup]"));
}

// Reorder Fields from the table's tasks menu: COUNTRY's last column moved to the top with
// the Up button, compiled at once; the server lists it first.
TEST_F(Walk, S19h_ReorderATablesColumns)
{
    QTreeWidgetItem* country = nullptr;
    ClickTableNode(QStringLiteral("COUNTRY"), country);
    if (HasFatalFailure())
        return;
    const QString order = QStringLiteral(
        "select list(trim(rdb$field_name), ',') from (select rdb$field_name from rdb$relation_fields "
        "where rdb$relation_name = 'COUNTRY' order by rdb$field_position)");
    const QStringList before = Road().ServerValue(order).trimmed().split(QLatin1Char(','));
    ASSERT_GE(before.size(), 2);
    QMenu tasks;
    Explorer()->FillTasksMenu(&tasks);
    QAction* reorder = tasks.findChild<QAction*>(QStringLiteral("aReorderFields"));
    ASSERT_NE(reorder, nullptr);
    ASSERT_TRUE(reorder->isEnabled()) << "Reorder Fields is offered but cannot run";
    TModalAnswer dialog(QStringLiteral("the column order dialog"), ByObjectName(QStringLiteral("fmIFReorder")),
                        [](QWidget* window) {
                            auto* form = qobject_cast<TfmIFReorder*>(window);
                            ASSERT_NE(form, nullptr);
                            TcxTreeListNode* last = form->tlColumns->Items(form->tlColumns->Count() - 1);
                            QTest::mouseClick(form->tlColumns->viewport(), Qt::LeftButton, {},
                                              form->tlColumns->visualItemRect(last).center());
                            for (int i = 1; i < form->tlColumns->Count(); ++i)
                                QTest::mouseClick(form->buUp, Qt::LeftButton);
                            Road().ShotWindow(form, QStringLiteral("moved"));
                            PressButton(form, QStringLiteral("OK"));
                        });
    TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                         CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    compile.SetOptional();
    reorder->trigger();
    EXPECT_TRUE(dialog.Wait());
    EXPECT_TRUE(compile.Wait());
    QStringList expected = before;
    expected.prepend(expected.takeLast());
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(order).trimmed() == expected.join(QLatin1Char(',')); }, 60000,
                        QStringLiteral("the new column order on the server")))
        << Road().ServerValue(order).toStdString();
}

// From COUNTRY's tasks menu: a view with its BEFORE INSERT trigger, then its four
// procedures, each through the compile dialog, read back from the server.
TEST_F(Walk, S19i_ViewAndProceduresFromATable)
{
    QTreeWidgetItem* country = nullptr;
    ClickTableNode(QStringLiteral("COUNTRY"), country);
    if (HasFatalFailure())
        return;
    auto run = [&](const char* action, const QString& dialogName, const std::function<void(QWidget*)>& steps) {
        QMenu tasks;
        Explorer()->FillTasksMenu(&tasks);
        QAction* command = tasks.findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(command, nullptr) << action;
        ASSERT_TRUE(command->isEnabled()) << action << " is offered but cannot run";
        TModalAnswer dialog(dialogName, ByObjectName(dialogName), steps);
        TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                             CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
        compile.SetOptional();
        command->trigger();
        EXPECT_TRUE(dialog.Wait());
        EXPECT_TRUE(compile.Wait());
    };
    run("aCreateView", QStringLiteral("fmViewFromTable"), [](QWidget* window) {
        auto* form = qobject_cast<TfmViewFromTable*>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->edViewName->text(), QStringLiteral("COUNTRY_VIEW"));
        form->chBeforeInsert->setChecked(true);
        Road().ShotWindow(form, QStringLiteral("view-options"));
        form->SelectPage(form->tsInsert);
        Road().ShotWindow(form, QStringLiteral("before-insert"));
        PressButton(form, QStringLiteral("OK"));
    });
    EXPECT_TRUE(WaitFor([&] {
        return Road().ServerValue(QStringLiteral("select count(*) from rdb$triggers where "
                                                 "rdb$relation_name = 'COUNTRY_VIEW'")).trimmed() == QStringLiteral("1");
    }, 60000, QStringLiteral("COUNTRY_VIEW and its trigger on the server")));
    run("aCreateSIUDProcs", QStringLiteral("fmProcFromTable"), [](QWidget* window) {
        auto* form = qobject_cast<TfmProcFromTable*>(window);
        ASSERT_NE(form, nullptr);
        form->SelectPage(form->tsUpdate);
        Road().ShotWindow(form, QStringLiteral("procedures-update"));
        PressButton(form, QStringLiteral("OK"));
    });
    EXPECT_TRUE(WaitFor([&] {
        return Road().ServerValue(QStringLiteral("select count(*) from rdb$procedures where rdb$procedure_name "
                                                 "in ('COUNTRY_S', 'COUNTRY_I', 'COUNTRY_U', 'COUNTRY_D')"))
                   .trimmed() == QStringLiteral("4");
    }, 60000, QStringLiteral("the four COUNTRY procedures on the server")));
}

// A table's Dependencies tab: a double-click on the foreign key of a dependent table opens
// that table's editor with the key selected on its Constraints tab, and Enter on a category
// row collapses it.
TEST_F(Walk, S19i2_AKeyOpenedFromTheDependenciesTabShowsSelected)
{
    TfmTableView* editor = OpenFromFolder<TfmTableView>(QStringLiteral("Tables"), QStringLiteral("COUNTRY"));
    ASSERT_NE(editor, nullptr);
    // The editor goes whatever fails: later steps look for the first table editor.
    const auto close = qScopeGuard([&] { CloseWindow(editor); });
    const int tab = editor->Pages->indexOf(editor->tsDependencies);
    ASSERT_TRUE(editor->Pages->isTabVisible(tab));
    QTabBar* bar = editor->Pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    // CUSTOMER's foreign key to COUNTRY.
    QTreeWidgetItem* key = nullptr;
    const auto findKey = [&] {
        TDependencyFrame* frame = editor->DependencyFrame();
        if (!frame || frame->IsLoading())
            return false;
        for (QTreeWidgetItem* item :
             frame->tlOnObj->findItems(QStringLiteral("CUSTOMER"), Qt::MatchRecursive | Qt::MatchExactly))
            if (item->childCount() > 0)
                key = item->child(0);
        return key != nullptr;
    };
    const auto dump = [&] {
        QStringList lines;
        TDependencyFrame* frame = editor->DependencyFrame();
        if (!frame)
            return std::string("no frame");
        for (QTreeWidgetItemIterator it(frame->tlOnObj); *it; ++it)
            lines << QString((*it)->parent() ? ((*it)->parent()->parent() ? "    " : "  ") : "") + (*it)->text(0);
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    ASSERT_TRUE(WaitFor(findKey, 20000, QStringLiteral("CUSTOMER's foreign key among COUNTRY's dependents"))) << dump();
    const QString keyName = key->text(0);
    TDependencyFrame* frame = editor->DependencyFrame();
    Road().ShotWindow(editor->window(), QStringLiteral("table-dependencies"));
    frame->tlOnObj->scrollToItem(key);
    const QPoint at = frame->tlOnObj->visualItemRect(key).center();
    QTest::mouseClick(frame->tlOnObj->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(frame->tlOnObj->viewport(), Qt::LeftButton, {}, at);
    TfmTableView* customer = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* e = qobject_cast<TfmTableView*>(w); e && e->isVisible() && e->GetObjectName() == "CUSTOMER")
                customer = e;
        return customer && customer->ConstraintsFrame() &&
               customer->pcSubitems->currentWidget() == customer->tsConstraints &&
               customer->ConstraintsFrame()->GetFocusedName() == keyName;
    }, 60000, QStringLiteral("CUSTOMER's editor with %1 selected").arg(keyName)));
    EXPECT_EQ(customer->Pages->currentWidget(), customer->tsObject);
    Road().ShotWindow(customer->window(), QStringLiteral("opened-from-dependencies"));
    CloseWindow(customer);

    // Enter on a category row folds it.
    QTreeWidgetItem* category = key->parent() ? key->parent()->parent() : nullptr;
    ASSERT_NE(category, nullptr);
    ASSERT_TRUE(category->isExpanded());
    Activate(editor->window());
    frame->tlOnObj->setFocus();
    frame->tlOnObj->setCurrentItem(category);
    QTest::keyClick(frame->tlOnObj, Qt::Key_Return);
    EXPECT_FALSE(category->isExpanded());
}

// The main window's New Object: the chooser lists the database's kinds, Generator opens
// the generator editor for a new generator.
TEST_F(Walk, S19j_NewObjectChooserOpensTheKindsEditor)
{
    ChooseNewObject(QStringLiteral("Generator"), [](TfmIBNewObject* form) {
        EXPECT_EQ(form->cbDatabase->currentText(), QString::fromUtf8(EmployeeRegistration()->GetAlias()));
        Road().ShotWindow(form, QStringLiteral("generator"));
    });
    if (HasFatalFailure())
        return;
    TfmViewGenerator* editor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (editor = FormShownAfter<TfmViewGenerator>(FStepMark)) != nullptr && editor->isVisible(); },
                        10000, QStringLiteral("the new generator's editor")));
    Road().ShotWindow(editor->window(), QStringLiteral("new-generator"));
    TModalAnswer save(QStringLiteral("the save question"), ByObjectName(QStringLiteral("TMessageForm")), Press(QStringLiteral("No")));
    save.SetOptional();
    CloseWindow(editor);
    EXPECT_TRUE(save.Wait());
}

// A scratch table opened from the explorer with a double click: on the Fields tab Enter
// opens the column editor on NAME (VARCHAR length 60) and Insert adds an INTEGER column;
// Ctrl+F9 compiles both through the compile dialog and the server holds them.
TEST_F(Walk, S19k_OpenATableAndChangeAColumn)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral(
        "CREATE TABLE WALK_TABLE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))")))
        << Road().Admin.error().toStdString();
    // The explorer reads the new table's name again.
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    ASSERT_NE(dbNode, nullptr);
    QTreeWidgetItem* tables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
    ASSERT_NE(tables, nullptr);
    Tree()->scrollToItem(tables);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(tables).center());
    QTest::keyClick(Tree()->viewport(), Qt::Key_F5);
    TfmTableView* editor = OpenFromFolder<TfmTableView>(QStringLiteral("Tables"), QStringLiteral("WALK_TABLE"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return editor->FieldsFrame() && editor->FieldsFrame()->tlObjects->Count() == 2; },
                        10000, QStringLiteral("the two columns of WALK_TABLE")));
    Road().ShotWindow(editor->window(), QStringLiteral("opened"));
    TFieldsFrame* fields = editor->FieldsFrame();
    Activate(editor->window());
    fields->tlObjects->setFocus();
    fields->SelectItemByName(QStringLiteral("NAME"));
    {
        // The grid's menu offers the column commands.
        emit fields->tlObjects->customContextMenuRequested(
            fields->tlObjects->visualItemRect(fields->tlObjects->FocusedNode()).center());
        QStringList offered;
        for (QAction* item : fields->PopupMenu()->actions())
            if (!item->isSeparator() && item->isVisible() && item->isEnabled())
                offered << item->text().remove(QLatin1Char('&'));
        Road().ShotWindow(fields->PopupMenu(), QStringLiteral("fields-menu"));
        fields->PopupMenu()->hide();
        for (TAction* action :
             {fields->aNew, fields->aEdit, fields->aDrop, fields->aDuplicate, fields->aReorder})
            EXPECT_TRUE(offered.contains(action->text().remove(QLatin1Char('&'))))
                << action->objectName().toStdString() << " missing from "
                << offered.join(", ").toStdString();
    }
    TModalAnswer change(QStringLiteral("the column editor on NAME"),
                        ByObjectName(QStringLiteral("fmAddColumn")), [](QWidget* window) {
                            auto* length = window->findChild<QSpinBox*>(QStringLiteral("edLen"));
                            if (!length)
                                return;
                            length->setValue(60);
                            PressButton(window, QStringLiteral("OK"));
                        });
    QTest::keyClick(fields->tlObjects, Qt::Key_Return);
    EXPECT_TRUE(change.Wait());
    TModalAnswer add(QStringLiteral("the column editor for a new column"),
                     ByObjectName(QStringLiteral("fmAddColumn")), [](QWidget* window) {
                         auto* name = window->findChild<QLineEdit*>(QStringLiteral("edName"));
                         auto* type = window->findChild<QComboBox*>(QStringLiteral("cbType"));
                         if (!name || !type)
                             return;
                         Type(name, QStringLiteral("AMOUNT"));
                         type->setCurrentIndex(type->findText(QStringLiteral("INTEGER")));
                         Road().ShotWindow(window, QStringLiteral("add-new-field"));
                         PressButton(window, QStringLiteral("OK"));
                     });
    QTest::keyClick(fields->tlObjects, Qt::Key_Insert);
    EXPECT_TRUE(add.Wait());
    EXPECT_EQ(fields->tlObjects->Count(), 3);
    EXPECT_TRUE(editor->IsModified());
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    dialog.SetOptional();
    QTest::keyClick(fields->tlObjects, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    EXPECT_EQ(Road()
                  .ServerValue(QStringLiteral(
                      "select f.rdb$field_type || ':' || rf.rdb$field_position from "
                      "rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                      "rf.rdb$field_source where rf.rdb$relation_name = 'WALK_TABLE' "
                      "and rf.rdb$field_name = 'AMOUNT'"))
                  .trimmed(),
              QStringLiteral("8:2"));
    const QString length = QStringLiteral(
        "select f.rdb$character_length from rdb$relation_fields rf join rdb$fields f on "
        "f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = 'WALK_TABLE' and "
        "rf.rdb$field_name = 'NAME'");
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(length).trimmed() == QLatin1String("60"); }, 60000,
                        QStringLiteral("VARCHAR(60) on the server")))
        << Road().ServerValue(length).toStdString();
    EXPECT_FALSE(editor->IsModified());
    Road().ShotWindow(editor->window(), QStringLiteral("compiled"));
    // The explorer's assistant shows the focused table as compiled, in its DDL once the
    // user chose Show DDL for tables.
    for (QAction* choice : Explorer()->AssistantView()->DetailActions(QStringLiteral("tables")))
        if (choice->objectName() == QLatin1String("aShowTableDDL"))
            choice->trigger();
    EXPECT_TRUE(WaitFor([&] {
        TBaseDDLFrame* frame = Explorer()->AssistantFrame();
        return frame && frame->GetText().contains(QStringLiteral("VARCHAR(60)")) &&
               !frame->GetText().contains(QStringLiteral("VARCHAR(20)"));
    }, 60000, QStringLiteral("the compiled column in the explorer's assistant")))
        << (Explorer()->AssistantFrame() ? Explorer()->AssistantFrame()->GetText().toStdString() : std::string());
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// The chooser's Table opens the New Table window: a key column and an autoincrement column
// created with their generator and trigger in one compile run.
TEST_F(Walk, S19l_CreateANewTableInTheGrid)
{
    ChooseNewObject(QStringLiteral("Table"));
    if (HasFatalFailure())
        return;
    TfmIBNewTable* window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FormShownAfter<TfmIBNewTable>(FStepMark)) != nullptr && window->isVisible(); },
                        10000, QStringLiteral("the New Table window")));
    auto* frame = qobject_cast<TfrmIBCreateTable*>(window->Frame());
    ASSERT_NE(frame, nullptr);
    frame->SetTableName(QStringLiteral("WALK_GRID_TABLE"));
    frame->pcTableInfo->SetActivePage(frame->tsFields);
    TcxTreeList* grid = frame->tlField;
    auto addRow = [&](const QString& name, const QString& type) {
        TcxTreeListNode* row = grid->Items(grid->Count() - 1);
        grid->setFocus();
        grid->setCurrentItem(row, frame->tlFieldName->ItemIndex());
        QTest::keyClicks(grid, name);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        EXPECT_NE(editor, nullptr) << "no editor for the typed name";
        if (editor) {
            editor->setText(name);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        row->SetTexts(frame->tlFieldType->ItemIndex(), type);
        frame->RowData(row)->Field->FieldType()->SetDataType(ibftUnknown);
        frame->ReadRowIntoField(row);
        return row;
    };
    TcxTreeListNode* id = addRow(QStringLiteral("ID"), QStringLiteral("INTEGER"));
    addRow(QStringLiteral("MADE_ON"), QStringLiteral("DATE"));
    const QRect key = grid->visualItemRect(id);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(grid->header()->sectionPosition(frame->tlFieldPrimary->ItemIndex()) + 10, key.center().y()));
    EXPECT_EQ(frame->KeyPosition(id), 0);
    // The column editor's autoincrement choices for ID.
    TExtendedFieldInfo& info = frame->RowData(id)->Info;
    info.Autoincrement = true;
    info.GeneratorName = QStringLiteral("WALK_GRID_GEN");
    info.TriggerName = QStringLiteral("WALK_GRID_BI");
    info.TriggerTableName = QStringLiteral("WALK_GRID_TABLE");
    info.StartValue = 10;
    info.TriggerText = QStringLiteral("CREATE TRIGGER WALK_GRID_BI FOR WALK_GRID_TABLE ACTIVE BEFORE INSERT POSITION 0 AS\r\n"
                                      "BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(WALK_GRID_GEN, 1); END");
    Road().ShotWindow(window, QStringLiteral("new-table"));
    TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                         CommitOnceTheRunEnds(QStringLiteral("new-table-compile")));
    compile.SetOptional();
    window->CompileAction()->trigger();
    EXPECT_TRUE(compile.Wait());
    EXPECT_TRUE(WaitFor([&] {
        return Road().ServerValue(QStringLiteral("select count(*) from rdb$relation_constraints where rdb$relation_name = "
                                                 "'WALK_GRID_TABLE' and rdb$constraint_type = 'PRIMARY KEY'")).trimmed() ==
               QStringLiteral("1");
    }, 60000, QStringLiteral("WALK_GRID_TABLE with its key on the server")));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = 'WALK_GRID_BI' "
                                                "and rdb$relation_name = 'WALK_GRID_TABLE'")).trimmed(),
              QStringLiteral("1"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from rdb$generators where rdb$generator_name = "
                                                "'WALK_GRID_GEN'")).trimmed(),
              QStringLiteral("1"));
    // The window closes itself once the table is made, and the table's editor opens in its place.
    ASSERT_TRUE(WaitFor([&] { return FormShownAfter<TfmIBNewTable>(FStepMark) == nullptr; }, 60000,
                        QStringLiteral("the New Table window to close")));
    TfmTableView* table = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (table = FormShownAfter<TfmTableView>(FStepMark)) != nullptr; }, 60000,
                        QStringLiteral("the new table's editor")));
    EXPECT_EQ(table->GetObjectName(), QStringLiteral("WALK_GRID_TABLE"));
    QPointer<TfmTableView> closing(table);
    CloseWindow(table);
    EXPECT_TRUE(WaitFor([&] { return !closing; }, 60000, QStringLiteral("the table editor to close")));
}

// The chooser's Table again, its columns typed into the grid: CUST_NO and NAME, each
// typed into the empty last row, Return or Tab to its Data Type cell, where a key opens the column
// editor (INTEGER, VARCHAR(20)); compiled, the window gives way to the table's editor, whose
// Constraints tab takes a foreign key to CUSTOMER, compiled with Ctrl+F9.
TEST_F(Walk, S19l2_ANewTableWithTypedColumnsAndAForeignKey)
{
    ChooseNewObject(QStringLiteral("Table"));
    if (HasFatalFailure())
        return;
    TfmIBNewTable* window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (window = FormShownAfter<TfmIBNewTable>(FStepMark)) != nullptr && window->isVisible();
        },
        10000, QStringLiteral("the New Table window")));
    auto* frame = qobject_cast<TfrmIBCreateTable*>(window->Frame());
    ASSERT_NE(frame, nullptr);
    frame->SetTableName(QStringLiteral("WALK_FK_TABLE"));
    frame->pcTableInfo->SetActivePage(frame->tsFields);
    TcxTreeList* grid = frame->tlField;
    Activate(window->window());
    // The type is typed on the Data Type cell: the column editor opens with it chosen and
    // the column's name as typed.
    auto typeRow = [&](const QString& name, const QString& type, int length, Qt::Key next) {
        ASSERT_NO_FATAL_FAILURE(test::TypeNewTableRow(frame, name, next));
        QString shownType, shownName;
        TModalAnswer column(QStringLiteral("the column editor from the Data Type cell"),
                            ByObjectName(QStringLiteral("fmAddColumn")),
                            [&shownType, &shownName, length](QWidget* window) {
                                auto* types =
                                    window->findChild<QComboBox*>(QStringLiteral("cbType"));
                                auto* size = window->findChild<QSpinBox*>(QStringLiteral("edLen"));
                                auto* named =
                                    window->findChild<QLineEdit*>(QStringLiteral("edName"));
                                if (!types || !size || !named)
                                    return;
                                shownType = types->currentText();
                                shownName = named->text();
                                if (length > 0)
                                    size->setValue(length);
                                PressButton(window, QStringLiteral("OK"));
                            });
        QTest::keyClicks(grid, type);
        EXPECT_TRUE(column.Wait());
        EXPECT_EQ(shownType, type);
        EXPECT_EQ(shownName, name);
    };
    // Return after the first name, Tab after the second: both go on to the Data Type cell.
    typeRow(QStringLiteral("CUST_NO"), QStringLiteral("INTEGER"), 0, Qt::Key_Return);
    if (HasFatalFailure())
        return;
    typeRow(QStringLiteral("NAME"), QStringLiteral("VARCHAR"), 20, Qt::Key_Tab);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(grid->Items(0)->Texts(frame->tlFieldType->ItemIndex()), QStringLiteral("INTEGER"));
    EXPECT_EQ(grid->Items(1)->Texts(frame->tlFieldType->ItemIndex()),
              QStringLiteral("VARCHAR(20)"));
    Road().ShotWindow(window, QStringLiteral("new-table-typed"));
    TModalAnswer compile(QStringLiteral("the compile dialog"),
                         ByObjectName(QStringLiteral("fmCompile")),
                         CommitOnceTheRunEnds(QStringLiteral("new-table-compile")));
    compile.SetOptional();
    window->CompileAction()->trigger();
    EXPECT_TRUE(compile.Wait());
    const QString columns = QStringLiteral(
        "select list(trim(rf.rdb$field_name) || ':' || f.rdb$field_type || ':' || "
        "coalesce(f.rdb$character_length, 0), "
        "' ') from (select * from rdb$relation_fields where rdb$relation_name = 'WALK_FK_TABLE' "
        "order by rdb$field_position) rf join rdb$fields f on f.rdb$field_name = "
        "rf.rdb$field_source");
    EXPECT_TRUE(WaitFor(
        [&] {
            return Road().ServerValue(columns).trimmed() == QLatin1String("CUST_NO:8:0 NAME:37:20");
        },
        10000, QStringLiteral("WALK_FK_TABLE on the server")))
        << Road().ServerValue(columns).toStdString();
    TfmTableView* table = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            table = FormShownAfter<TfmTableView>(FStepMark);
            return table && table->GetObjectName() == QLatin1String("WALK_FK_TABLE");
        },
        10000, QStringLiteral("the new table's editor")));

    // Constraints, Foreign Keys, Insert: the constraint editor on CUSTOMER.
    table->Pages->setCurrentWidget(table->tsObject);
    table->pcSubitems->setCurrentWidget(table->tsConstraints);
    TConstraintFrame* constraints = table->ConstraintsFrame();
    ASSERT_NE(constraints, nullptr);
    constraints->pcObjects->setCurrentIndex(TConstraintFrame::piForeign);
    Activate(table->window());
    constraints->tlForeigns->setFocus();
    TModalAnswer key(QStringLiteral("the constraint editor"),
                     ByObjectName(QStringLiteral("fmConstraint")), [](QWidget* window) {
                         auto* form = qobject_cast<TfmConstraint*>(window);
                         auto* foreign =
                             form ? qobject_cast<TForeignFrame*>(form->KindFrame()) : nullptr;
                         if (!foreign)
                             return;
                         TcxTreeList* tables = foreign->tlcTables->Tree();
                         for (int i = 0; i < tables->Count(); ++i)
                             if (tables->Items(i)->Texts(0) == QLatin1String("CUSTOMER"))
                                 foreign->tlcTables->SelectNode(tables->Items(i));
                         foreign->frmFields->dlFieldsList->IncludeItem(QStringLiteral("CUST_NO"));
                         Road().ShotWindow(window, QStringLiteral("foreign-key"));
                         PressButton(window, QStringLiteral("OK"));
                     });
    QTest::keyClick(constraints->tlForeigns, Qt::Key_Insert);
    EXPECT_TRUE(key.Wait());
    EXPECT_EQ(constraints->tlForeigns->Count(), 1);
    TModalAnswer again(QStringLiteral("the compile dialog"),
                       ByObjectName(QStringLiteral("fmCompile")),
                       CommitOnceTheRunEnds(QStringLiteral("foreign-key-compile")));
    again.SetOptional();
    QTest::keyClick(constraints->tlForeigns, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(again.Wait());
    const QString reference = QStringLiteral(
        "select trim(s.rdb$field_name) || '>' || trim(p.rdb$relation_name) from "
        "rdb$relation_constraints r "
        "join rdb$index_segments s on s.rdb$index_name = r.rdb$index_name "
        "join rdb$ref_constraints c on c.rdb$constraint_name = r.rdb$constraint_name "
        "join rdb$relation_constraints p on p.rdb$constraint_name = c.rdb$const_name_uq "
        "where r.rdb$relation_name = 'WALK_FK_TABLE' and r.rdb$constraint_type = 'FOREIGN KEY'");
    EXPECT_TRUE(WaitFor(
        [&] {
            return Road().ServerValue(reference).trimmed() == QLatin1String("CUST_NO>CUSTOMER");
        },
        10000, QStringLiteral("the foreign key on the server")))
        << Road().ServerValue(reference).toStdString();
    Road().ShotWindow(table->window(), QStringLiteral("foreign-key-compiled"));
    QPointer<TfmTableView> closing(table);
    TModalAnswer unsaved(QStringLiteral("the save question"),
                         ByText(QStringLiteral("has been changed")), Press(QStringLiteral("No")),
                         3000);
    unsaved.SetOptional();
    CloseWindow(table);
    EXPECT_TRUE(
        WaitFor([&] { return !closing; }, 60000, QStringLiteral("the table editor to close")));
}

// From the Triggers folder of a scratch table the explorer's New Object opens the trigger
// editor on a BEFORE INSERT trigger named from its template; Ctrl+F9 compiles it through the
// compile dialog and the server holds it on the table.
TEST_F(Walk, S19m_NewTriggerOnATable)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table WALK_TRIG (ID integer, V integer)")))
        << Road().Admin.error().toStdString();
    TIFDatabase* db = EmployeeRegistration();
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(dbNode, nullptr);
    GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = true;
    const auto restore = qScopeGuard([] { GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = false; });
    Explorer()->RefreshKindFolder(ogTables, db, true, true);
    QTreeWidgetItem* tables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
    ASSERT_NE(tables, nullptr);
    tables->setExpanded(true);
    QTreeWidgetItem* table = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (table = FindNode(Tree(), QStringLiteral("WALK_TRIG"), tables)) != nullptr; },
                        10000, QStringLiteral("the WALK_TRIG node")));
    Activate(Tree());
    Tree()->scrollToItem(table);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(table).center());
    QTest::keyClick(Tree()->viewport(), Qt::Key_Right);
    QTreeWidgetItem* triggers = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (triggers = FindNode(Tree(), QStringLiteral("Triggers"), table)) != nullptr; },
                        10000, QStringLiteral("the Triggers folder of WALK_TRIG")))
        << ChildCaptions(table).join(QStringLiteral(", ")).toStdString();
    Tree()->scrollToItem(triggers);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(triggers).center());
    // Off while the explorer reads the clicked node in the background; a user waits for it.
    ASSERT_TRUE(WaitFor([this] { return Explorer()->aNewObject->isEnabled(); }, 60000,
                        QStringLiteral("aNewObject to be enabled")));
    Explorer()->aNewObject->trigger();
    TfmViewTrigger* editor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (editor = FormShownAfter<TfmViewTrigger>(FStepMark)) != nullptr && editor->isVisible(); },
                        10000, QStringLiteral("the new trigger's editor")));
    EXPECT_EQ(editor->edName->text(), QStringLiteral("WALK_TRIG_BI"));
    EXPECT_EQ(editor->tlcTable->currentText(), QStringLiteral("WALK_TRIG"));
    EXPECT_TRUE(editor->chInsert->isChecked());
    EXPECT_EQ(editor->rgType->ItemIndex(), 0);
    EXPECT_TRUE(editor->IsVisualEditor()) << editor->ErrorText().toStdString();
    Road().ShotWindow(editor->window(), QStringLiteral("new-trigger"));

    // A line typed into the body, as a user types it, then Ctrl+F9.
    TSQLUniMemo* memo = editor->frmEdit->smmEdit();
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    memo->SetCaretPos(QPoint(0, 1));
    QTest::keyClicks(memo, QStringLiteral("NEW.V = 1; "));
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    dialog.SetOptional();
    QTest::keyClick(memo, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    const QString stored = QStringLiteral("select trim(rdb$relation_name) || ':' || rdb$trigger_type from rdb$triggers "
                                          "where rdb$trigger_name = 'WALK_TRIG_BI'");
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(stored).trimmed() == QLatin1String("WALK_TRIG:1"); }, 60000,
                        QStringLiteral("the new trigger on the server")))
        << Road().ServerValue(stored).toStdString();
    EXPECT_TRUE(Road()
                    .ServerValue(QStringLiteral("select rdb$trigger_source from rdb$triggers where "
                                                "rdb$trigger_name = 'WALK_TRIG_BI'"))
                    .contains(QStringLiteral("NEW.V = 1;")));
    EXPECT_TRUE(WaitFor([&] { return !editor->IsModified(); }, 60000, QStringLiteral("the saved window")));
    EXPECT_FALSE(editor->tlcTable->isEnabled());
    Road().ShotWindow(editor->window(), QStringLiteral("compiled"));
    // The table's Triggers folder in the explorer shows the new trigger.
    EXPECT_TRUE(WaitFor([&] {
        QTreeWidgetItem* folderOfTables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
        QTreeWidgetItem* node = folderOfTables ? FindNode(Tree(), QStringLiteral("WALK_TRIG"), folderOfTables) : nullptr;
        QTreeWidgetItem* folder = node ? FindNode(Tree(), QStringLiteral("Triggers"), node) : nullptr;
        return folder && FindNode(Tree(), QStringLiteral("WALK_TRIG_BI"), folder);
    }, 60000, QStringLiteral("WALK_TRIG_BI in the Triggers folder of WALK_TRIG")));
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// The view made from COUNTRY opened from the Views folder: its body changed, run on
// Results under the view's column names, then compiled.
TEST_F(Walk, S19n_EditAViewAndRunIt)
{
    TfmViewView* editor = OpenFromFolder<TfmViewView>(QStringLiteral("Views"), QStringLiteral("COUNTRY_VIEW"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return editor->frmEdit->GetText().contains(QStringLiteral("COUNTRY"), Qt::CaseInsensitive); },
                        10000, QStringLiteral("the loaded select")));
    EXPECT_TRUE(editor->IsVisualEditor());
    const QStringList columns = editor->FieldNames();
    ASSERT_FALSE(columns.isEmpty());
    Road().ShotWindow(editor->window(), QStringLiteral("opened"));

    // A condition typed at the end of the select, as a user types it.
    TSQLUniMemo* memo = editor->frmEdit->smmEdit();
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("where 1 = 1 /* walked */"));
    EXPECT_TRUE(editor->IsModified());
    const int results = editor->Pages->indexOf(editor->tsResults);
    ASSERT_TRUE(editor->Pages->isTabVisible(results));
    QTabBar* bar = editor->Pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(results).center());
    ASSERT_TRUE(WaitFor([&] {
        TResultsFrame* pane = editor->ExistingResultsPane();
        TIBDataFrame* grid = pane ? pane->Grid() : nullptr;
        return grid && grid->qData() && grid->qData()->Active() && !pane->IsResultsBusy();
    }, 60000, QStringLiteral("the changed view's rows")));
    TpFIBDataSet* data = editor->ExistingResultsPane()->Grid()->qData();
    QStringList shown;
    for (int i = 0; i < data->FieldCount(); ++i)
        shown << data->Field(i)->FieldName();
    EXPECT_EQ(shown, columns) << editor->LastResultsSQL().toStdString();
    EXPECT_EQ(editor->LastResultsRelation(), QStringLiteral("COUNTRY"));
    Road().ShotWindow(editor->window(), QStringLiteral("results"));

    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    dialog.SetOptional();
    ASSERT_TRUE(editor->Compile());
    EXPECT_TRUE(dialog.Wait());
    const QString source = QStringLiteral(
        "select rdb$view_source from rdb$relations where rdb$relation_name = 'COUNTRY_VIEW'");
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(source).contains(QStringLiteral("/* walked */")); }, 60000,
                        QStringLiteral("the new select on the server")));
    EXPECT_TRUE(WaitFor([&] { return !editor->IsModified(); }, 60000, QStringLiteral("the saved window")));
    Road().ShotWindow(editor->window(), QStringLiteral("compiled"));
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// A table's Data tab: Ins starts a record, the ID and the name are typed with Tab between,
// and the grid's Refresh data, clicked with the name's editor still open, asks before the
// typed record would go: Yes posts it with the name, and closing the window commits it.
TEST_F(Walk, S19n2_ARecordTypedInTheDataTabSurvivesRefresh)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral(
        "create table WALK_TYPED (ID integer not null primary key, NAME varchar(20))")))
        << Road().Admin.error().toStdString();
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("insert into WALK_TYPED values (1, 'first')")))
        << Road().Admin.error().toStdString();
    Explorer()->RefreshKindFolder(ogTables, EmployeeRegistration(), true, true);
    TfmTableView* editor =
        OpenFromFolder<TfmTableView>(QStringLiteral("Tables"), QStringLiteral("WALK_TYPED"));
    ASSERT_NE(editor, nullptr);
    QPointer<TfmTableView> closing(editor);
    const auto close = qScopeGuard([&] {
        if (closing)
            CloseWindow(closing);
    });
    const int tab = editor->Pages->indexOf(editor->tsResults);
    QTabBar* bar = editor->Pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    TIBDataFrame* grid = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            TResultsFrame* pane = editor->ResultsPane();
            grid = pane ? pane->Grid() : nullptr;
            return grid && grid->qData() && grid->qData()->Active() && !pane->IsResultsBusy() &&
                   grid->RootView();
        },
        60000, QStringLiteral("the table's rows")));
    auto* table = qobject_cast<QTableView*>(grid->RootView()->ItemView());
    ASSERT_NE(table, nullptr);
    Activate(table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 0)).center());
    QTest::keyClick(table, Qt::Key_Insert);
    ASSERT_EQ(grid->qData()->State(), dsInsert);
    // Typed as the new record's row opens its editor, cell by cell.
    const auto newItemEditor = [&] {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w->objectName() == QLatin1String("NewItemEditor"))
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(newItemEditor, 60000, QStringLiteral("the new record's ID editor")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(WaitFor(newItemEditor, 60000, QStringLiteral("the new record's NAME editor")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    Road().ShotWindow(editor->window(), QStringLiteral("typed-not-posted"));
    ASSERT_EQ(grid->qData()->State(), dsInsert) << "Tab moves along the record being typed";
    TModalAnswer post(QStringLiteral("the post question"),
                      ByText(QStringLiteral("The current record is changed.")),
                      Press(QStringLiteral("Yes")));
    TGridNavigator* navigator = nullptr;
    for (TGridNavigator* n : editor->findChildren<TGridNavigator*>())
        if (n->isVisible())
            navigator = n;
    ASSERT_NE(navigator, nullptr) << "the Data tab's navigation bar";
    QTest::mouseClick(navigator->Button(nbRefresh), Qt::LeftButton);
    EXPECT_TRUE(post.Wait());
    ASSERT_TRUE(WaitFor(
        [&] {
            TResultsFrame* pane = editor->ResultsPane();
            grid = pane ? pane->Grid() : nullptr;
            return grid && grid->qData() && grid->qData()->Active() && !pane->IsResultsBusy();
        },
        60000, QStringLiteral("the rows read again")));
    EXPECT_TRUE(grid->qData()->Locate(QStringLiteral("ID"), 7))
        << "the posted record among the rows read again";
    Road().ShotWindow(editor->window(), QStringLiteral("refreshed"));
    TModalAnswer commit(QStringLiteral("the transaction question"),
                        ByText(QStringLiteral("uncommited transaction")),
                        Press(QStringLiteral("Commit")));
    commit.SetOptional();
    CloseWindow(editor);
    commit.Wait();
    EXPECT_TRUE(WaitFor(
        [&] {
            return Road().ServerValue(QStringLiteral("select name from WALK_TYPED where id = 7")) ==
                   QStringLiteral("typed");
        },
        60000, QStringLiteral("the typed record on the server")));
}

// A master table's Data tab in Load Visible Rows with a detail level: the + of a row shows
// that row's detail rows across the table, focused; a click on another row folds it, as its
// detail now reads the other row's rows; the + of a third row shows that row's own.
TEST_F(Walk, S19n3_AnExpandedMasterRowShowsItsOwnDetailRows)
{
    for (const char* sql :
         {"create table WALK_M (ID integer not null primary key, NAME varchar(20))",
          "create table WALK_D (ID integer not null primary key, M_ID integer references WALK_M "
          "(ID), INFO varchar(30))",
          "insert into WALK_M values (1, 'one')", "insert into WALK_M values (2, 'two')",
          "insert into WALK_M values (3, 'three')", "insert into WALK_D values (1, 1, 'one-a')",
          "insert into WALK_D values (2, 1, 'one-b')",
          "insert into WALK_D values (3, 3, 'three-a')"})
        ASSERT_TRUE(Road().Admin.exec(QString::fromLatin1(sql)))
            << Road().Admin.error().toStdString();
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    const bool loadAll = db->LoadAllRowsMode;
    db->LoadAllRowsMode = false;
    const auto restore = qScopeGuard([&] { db->LoadAllRowsMode = loadAll; });
    Explorer()->RefreshKindFolder(ogTables, db, true, true);
    TfmTableView* editor =
        OpenFromFolder<TfmTableView>(QStringLiteral("Tables"), QStringLiteral("WALK_M"));
    ASSERT_NE(editor, nullptr);
    QPointer<TfmTableView> closing(editor);
    const auto close = qScopeGuard([&] {
        if (closing)
            CloseWindow(closing);
    });
    QTabBar* bar = editor->Pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(editor->Pages->indexOf(editor->tsResults)).center());
    TIBDataFrame* grid = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            TResultsFrame* pane = editor->ResultsPane();
            grid = pane ? pane->Grid() : nullptr;
            return grid && grid->qData() && grid->qData()->Active() && !pane->IsResultsBusy() &&
                   grid->RootView() && grid->RootView()->RecordCount() == 3;
        },
        60000, QStringLiteral("the master's rows")));
    // The level as the Create Grid Level Wizard hands it back: WALK_D by its M_ID.
    grid->OnAddLevelDialog = [](TAddLevelResult& level) {
        level.Caption = QStringLiteral("WALK_D");
        level.TableName = QStringLiteral("WALK_D");
        level.MasterFields = QStringLiteral("ID");
        level.DetailFields = QStringLiteral("M_ID");
        level.Sql = QStringLiteral("select * from WALK_D order by M_ID, ID");
        level.SqlPar = QStringLiteral("select * from WALK_D where M_ID = :ID order by ID");
        return true;
    };
    grid->aAddLevel->trigger();
    auto* master = qobject_cast<TGridTableView*>(grid->RootView());
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(WaitFor([&] { return master->HasGridModeDetails() && !grid->IsRunning(); }, 60000,
                        QStringLiteral("the detail level")));
    TGridView* detail = master->Level()->Item(0)->View();
    QTableView* table = master->Table();
    const auto shownDetail = [&] {
        QStringList rows;
        TDataSet* ds = detail->DataSet();
        for (int r = 0; ds && r < detail->RecordCount(); ++r) {
            TDataSet::TReadScope scope(*ds, r);
            rows << ds->FieldByName(QStringLiteral("M_ID"))->AsString() + QLatin1Char(':') +
                        ds->FieldByName(QStringLiteral("INFO"))->AsString();
        }
        return rows.join(QLatin1Char(','));
    };
    const auto serverDetail = [&](int id) {
        return Road()
            .ServerValue(
                QStringLiteral("select list(M_ID || ':' || INFO, ',') from (select M_ID, INFO from "
                               "WALK_D where M_ID = %1 order by ID)")
                    .arg(id))
            .trimmed();
    };
    const auto clickPlus = [&](int record) {
        QHeaderView* header = table->verticalHeader();
        const int row = master->RowOfRecord(record);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->width() / 2, header->sectionViewportPosition(row) +
                                                          header->sectionSize(row) / 2));
    };
    Activate(table);
    clickPlus(0);
    ASSERT_TRUE(WaitFor(
        [&] {
            return master->ExpandedMasterRecord() == 0 && !grid->IsRunning() &&
                   shownDetail() == serverDetail(1);
        },
        60000, QStringLiteral("the first row's detail rows")))
        << shownDetail().toStdString();
    EXPECT_EQ(master->FocusedRecordIndex(), 0);
    ASSERT_NE(master->DetailHost(), nullptr);
    EXPECT_EQ(master->DetailHost()->geometry().right(), table->viewport()->width() - 1)
        << "the detail across the table";
    Road().ShotWindow(editor->window(), QStringLiteral("first-row-expanded"));
    // A click on the second row: its detail is not shown under the first.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(master->RowOfRecord(1), 1)).center());
    ASSERT_TRUE(WaitFor([&] { return master->ExpandedMasterRecord() == -1; }, 60000,
                        QStringLiteral("the first row to fold")));
    EXPECT_EQ(master->FocusedRecordIndex(), 1);
    clickPlus(2);
    ASSERT_TRUE(WaitFor(
        [&] {
            return master->ExpandedMasterRecord() == 2 && !grid->IsRunning() &&
                   shownDetail() == serverDetail(3);
        },
        60000, QStringLiteral("the third row's detail rows")))
        << shownDetail().toStdString();
    EXPECT_EQ(master->FocusedRecordIndex(), 2);
    Road().ShotWindow(editor->window(), QStringLiteral("third-row-expanded"));
}

// From the Collations folder the explorer's New Object opens the collation editor; a
// case-insensitive UNICODE collation of UTF8 with a German locale and numeric sort is
// compiled through the compile dialog and the server holds it with its attributes.
TEST_F(Walk, S19o_NewCollation)
{
    TIFDatabase* db = EmployeeRegistration();
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(dbNode, nullptr);
    QTreeWidgetItem* folder = FindNode(Tree(), QStringLiteral("Collations"), dbNode);
    ASSERT_NE(folder, nullptr) << ChildCaptions(dbNode).join(QStringLiteral(", ")).toStdString();
    Activate(Tree());
    Tree()->scrollToItem(folder);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(folder).center());
    // The command waits while the explorer reads the database in the background, as a user does.
    ASSERT_TRUE(WaitFor(
        [&] {
            Explorer()->UpdateActions();
            return Explorer()->aNewObject->isEnabled();
        },
        5000, QStringLiteral("New Object to be enabled")));
    Explorer()->aNewObject->trigger();
    TfmViewCollation* editor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (editor = FormShownAfter<TfmViewCollation>(FStepMark)) != nullptr && editor->isVisible(); },
                        10000, QStringLiteral("the new collation's editor")));
    EXPECT_EQ(editor->chCompressions->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(editor->edName, Qt::LeftButton);
    editor->edName->selectAll();
    QTest::keyClicks(editor->edName, QStringLiteral("WALK_DE_CI"));
    editor->cbCharset->setCurrentIndex(editor->cbCharset->findText(QStringLiteral("UTF8")));
    ASSERT_GT(editor->cbCollate->currentIndex(), 0) << "the first collation of UTF8 as base";
    editor->cbCollate->setCurrentIndex(editor->cbCollate->findText(QStringLiteral("UNICODE")));
    QTest::mouseClick(editor->chCase, Qt::LeftButton, {}, QPoint(8, editor->chCase->height() / 2));
    QTest::mouseClick(editor->chUseSpecial, Qt::LeftButton, {}, QPoint(8, editor->chUseSpecial->height() / 2));
    ASSERT_TRUE(editor->edLocale->isEnabled());
    QTest::mouseClick(editor->edLocale, Qt::LeftButton);
    QTest::keyClicks(editor->edLocale, QStringLiteral("de_DE"));
    editor->chNumericSort->setCheckState(Qt::Checked);
    EXPECT_TRUE(editor->IsModified());
    Road().ShotWindow(editor->window(), QStringLiteral("new-collation"));
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    dialog.SetOptional();
    QTest::keyClick(editor->edLocale, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    const QString stored = QStringLiteral("select rdb$collation_attributes || ':' || rdb$specific_attributes from "
                                          "rdb$collations where rdb$collation_name = 'WALK_DE_CI'");
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(stored).contains(QStringLiteral("LOCALE=de_DE")); }, 60000,
                        QStringLiteral("the new collation on the server")))
        << Road().ServerValue(stored).toStdString();
    EXPECT_TRUE(Road().ServerValue(stored).startsWith(QStringLiteral("2:"))) << Road().ServerValue(stored).toStdString();
    EXPECT_TRUE(Road().ServerValue(stored).contains(QStringLiteral("NUMERIC-SORT=1")));
    EXPECT_TRUE(WaitFor([&] { return !editor->IsModified(); }, 60000, QStringLiteral("the saved window")));
    EXPECT_EQ(editor->edLocale->text(), QStringLiteral("de_DE"));
    Road().ShotWindow(editor->window(), QStringLiteral("compiled"));
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// A new external function from the New Object chooser: one argument appended and typed in
// its popup, an INTEGER result by value, compiled; the server holds the declaration.
TEST_F(Walk, S19p_DeclareAnExternalFunction)
{
    ChooseNewObject(QStringLiteral("External Function"));
    if (HasFatalFailure())
        return;
    TfmViewUDF* editor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (editor = FormShownAfter<TfmViewUDF>(FStepMark)) != nullptr && editor->isVisible(); },
                        10000, QStringLiteral("the new external function's editor")));
    editor->edName->selectAll();
    QTest::keyClicks(editor->edName, QStringLiteral("WALK_UDF"));
    QTest::keyClicks(editor->edEntry, QStringLiteral("walk_entry"));
    QTest::keyClicks(editor->LibraryBox(), QStringLiteral("walk_lib"));
    auto* append = editor->findChild<QToolButton*>(QStringLiteral("buAppend"));
    ASSERT_NE(append, nullptr);
    QTest::mouseClick(append, Qt::LeftButton);
    ASSERT_EQ(editor->tlInput->Count(), 1);
    editor->ShowTypePopup();
    ASSERT_TRUE(WaitFor([&] { return editor->IsTypePopupShown(); }, 60000, QStringLiteral("the argument popup")));
    editor->cbInput->setCurrentIndex(editor->cbInput->findText(QStringLiteral("DOUBLE PRECISION")));
    Road().ShotWindow(editor->window(), QStringLiteral("argument-popup"));
    QTest::mouseClick(editor->buOK, Qt::LeftButton);
    EXPECT_FALSE(editor->IsTypePopupShown());
    editor->cbOutput->setCurrentIndex(editor->cbOutput->findText(QStringLiteral("INTEGER")));
    EXPECT_TRUE(editor->GetDDLText().contains(QStringLiteral("RETURNS INTEGER BY VALUE")))
        << editor->GetDDLText().toStdString();

    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    dialog.SetOptional();
    ASSERT_TRUE(editor->Compile());
    EXPECT_TRUE(dialog.Wait());
    const QString stored = QStringLiteral(
        "select trim(rdb$entrypoint) || ':' || trim(rdb$module_name) from rdb$functions "
        "where rdb$function_name = 'WALK_UDF'");
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(stored).trimmed() == QLatin1String("walk_entry:walk_lib"); },
                        10000, QStringLiteral("the declaration on the server")))
        << Road().ServerValue(stored).toStdString();
    EXPECT_TRUE(WaitFor([&] { return !editor->IsModified(); }, 60000, QStringLiteral("the saved window")));
    EXPECT_FALSE(editor->IsSignatureEditable()) << "Firebird 3 keeps the signature of a declared function";
    Road().ShotWindow(editor->window(), QStringLiteral("compiled"));
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// The debugger from a procedure editor: Debug pressed on SHOW_LANGS, two steps with F8,
// the loop variable on the Parameters and Variables page, the window closed.
TEST_F(Walk, S19q_DebugAProcedure)
{
    TfmProcView* editor = OpenFromFolder<TfmProcView>(QStringLiteral("Procedures"), QStringLiteral("SHOW_LANGS"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return editor->frmEdit->GetText().contains(QStringLiteral("SUSPEND")); }, 60000,
                        QStringLiteral("the loaded body")));
    TSQLUniMemo* memo = editor->frmEdit->smmEdit();
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    QTest::keyClick(memo, Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
    TfmDebug* debug = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (debug = FormShownAfter<TfmDebug>(0)) != nullptr && debug->isVisible(); },
                        10000, QStringLiteral("the debugger window")));
    EXPECT_TRUE(debug->windowTitle().startsWith(QStringLiteral("Stored Procedure Debug - [SHOW_LANGS]")))
        << debug->windowTitle().toStdString();
    Activate(debug);
    TSQLUniMemo* source = debug->SourceFrame()->smmEdit();
    QTest::mouseClick(source->viewport(), Qt::LeftButton);
    for (int step = 0; step < 2; ++step) {
        const int line = debug->ExecutionLine();
        ASSERT_TRUE(WaitFor([&] { return debug->aStepOver->isEnabled(); }, 60000, QStringLiteral("Step Over")));
        QTest::keyClick(source, Qt::Key_F8);
        ASSERT_TRUE(WaitFor([&] { return debug->State() == TfmBaseDebug::dsReady && debug->ExecutionLine() != line; },
                            10000, QStringLiteral("the step's end")))
            << "step " << step << " state " << int(debug->State()) << " line " << line << " now "
            << debug->ExecutionLine();
    }
    QString value;
    for (int i = 0; i < debug->tlParams->Count(); ++i)
        if (debug->tlParams->Items(i)->Texts(0) == QLatin1String("I"))
            value = debug->tlParams->Items(i)->Texts(1);
    EXPECT_EQ(value, QStringLiteral("1"))
        << debug->SourceFrame()->GetText().split(QLatin1Char('\n')).value(debug->ExecutionLine()).toStdString();
    EXPECT_GE(debug->ExecutionLine(), 0);
    // One turn of the event loop later (the bar rebuilds on a zero timer), the navigation
    // bar's Debug group offers the stepping commands the toolbar offers.
    const auto linkShows = [&](const QString& text) {
        for (QToolButton* b : debug->NavBar()->findChildren<QToolButton*>())
            if (b->text().compare(text, Qt::CaseInsensitive) == 0 && b->isVisibleTo(debug))
                return true;
        return false;
    };
    QCoreApplication::processEvents();
    for (const QString& text : {QStringLiteral("Step Over"), QStringLiteral("Run"), QStringLiteral("Trace Into")})
        EXPECT_TRUE(linkShows(text)) << text.toStdString();
    Road().ShotWindow(debug->window(), QStringLiteral("stepped"));
    // The input values in their dialog, which OK closes.
    TModalAnswer inputs(QStringLiteral("the input parameters dialog"),
                        [](QWidget* w) { return w->windowTitle().startsWith(QStringLiteral("Input Parameters")); },
                        Press(QStringLiteral("OK")));
    QTest::keyClick(source, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(inputs.Wait());
    EXPECT_EQ(debug->State(), TfmBaseDebug::dsReady);
    QPointer<TfmDebug> closed(debug);
    CloseWindow(debug);
    EXPECT_TRUE(WaitFor([&] { return !closed || !closed->isVisible(); }, 60000, QStringLiteral("the closed debugger")));
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_FALSE(unsaved.Wait() && unsaved.Answered());
}

// A procedure that inserts a row is debugged with its inputs typed into the Input
// Parameters dialog, stepped past its INSERT and committed with the navigation bar's
// Commit Retaining: the server holds the row before the debugger closes.
TEST_F(Walk, S19q2_StepPastAnInsertAndCommitRetaining)
{
    const QString emp = Road().ServerValue(
        QStringLiteral("select first 1 e.emp_no from employee e where not exists (select 1 from "
                       "employee_project p "
                       "where p.emp_no = e.emp_no and p.proj_id = 'VBASE') order by e.emp_no"));
    ASSERT_FALSE(emp.isEmpty() || emp.startsWith(QLatin1Char('<'))) << emp.toStdString();
    const QString stored =
        QStringLiteral(
            "select count(*) from employee_project where emp_no = %1 and proj_id = 'VBASE'")
            .arg(emp);
    TfmProcView* editor =
        OpenFromFolder<TfmProcView>(QStringLiteral("Procedures"), QStringLiteral("ADD_EMP_PROJ"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitFor(
        [&] {
            return editor->frmEdit->GetText().contains(QStringLiteral("INSERT"),
                                                       Qt::CaseInsensitive);
        },
        60000, QStringLiteral("the loaded body")));
    QTest::mouseClick(editor->frmEdit->smmEdit()->viewport(), Qt::LeftButton);
    QTest::keyClick(editor->frmEdit->smmEdit(), Qt::Key_F9,
                    Qt::ShiftModifier | Qt::ControlModifier);
    TfmDebug* debug = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (debug = FormShownAfter<TfmDebug>(0)) != nullptr && debug->isVisible(); },
        10000, QStringLiteral("the debugger window")));
    Activate(debug);
    TSQLUniMemo* source = debug->SourceFrame()->smmEdit();
    QTest::mouseClick(source->viewport(), Qt::LeftButton);
    // The inputs: each row's Null box cleared, then its value typed.
    const QStringList values = {emp, QStringLiteral("VBASE")};
    TModalAnswer inputs(
        QStringLiteral("the input parameters dialog"),
        [](QWidget* w) { return w->windowTitle().startsWith(QStringLiteral("Input Parameters")); },
        [&](QWidget* w) {
            auto* frame = w->findChild<TBaseInputParamsFrame*>();
            if (!frame || frame->RowCount() != values.size()) {
                ADD_FAILURE() << "no rows for " << values.size() << " inputs";
                return;
            }
            for (int32_t i = 0; i < frame->RowCount(); ++i) {
                if (frame->NullBox(i) && frame->NullBox(i)->isChecked())
                    QTest::mouseClick(frame->NullBox(i), Qt::LeftButton, {},
                                      QPoint(6, frame->NullBox(i)->height() / 2));
                QWidget* field = frame->Editor(i);
                QTest::mouseClick(field, Qt::LeftButton);
                QTest::keyClicks(field, values[i]);
            }
            PressButton(w, QStringLiteral("OK"));
        });
    QTest::keyClick(source, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_TRUE(inputs.Wait());
    // Step Over until the INSERT has run.
    const auto insertLine = [&] {
        const QStringList lines = debug->SourceFrame()->GetText().split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(QStringLiteral("INSERT"), Qt::CaseInsensitive))
                return i;
        return -1;
    };
    const int insert = insertLine();
    ASSERT_GE(insert, 0);
    for (int step = 0; step < 6 && debug->ExecutionLine() <= insert; ++step) {
        const int line = debug->ExecutionLine();
        ASSERT_TRUE(WaitFor([&] { return debug->aStepOver->isEnabled(); }, 60000,
                            QStringLiteral("Step Over")));
        QTest::keyClick(source, Qt::Key_F8);
        ASSERT_TRUE(WaitFor(
            [&] {
                return debug->State() != TfmBaseDebug::dsBusy && debug->ExecutionLine() != line;
            },
            10000, QStringLiteral("the step's end")));
        ASSERT_NE(debug->State(), TfmBaseDebug::dsError)
            << debug->mmMessages->toPlainText().toStdString();
    }
    ASSERT_GT(debug->ExecutionLine(), insert);
    EXPECT_EQ(Road().ServerValue(stored), QStringLiteral("0"))
        << "nothing is committed before the user says so";
    // Commit Retaining from the navigation bar, one turn after the bar was rebuilt.
    QCoreApplication::processEvents();
    QToolButton* commit = nullptr;
    for (QToolButton* b : debug->NavBar()->findChildren<QToolButton*>())
        if (b->text().compare(QStringLiteral("Commit Retaining"), Qt::CaseInsensitive) == 0 &&
            b->isVisibleTo(debug))
            commit = b;
    ASSERT_NE(commit, nullptr) << "no Commit Retaining link";
    QTest::mouseClick(commit, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(stored) == QLatin1String("1"); }, 10000,
                        QStringLiteral("the committed row")));
    Road().ShotWindow(debug->window(), QStringLiteral("committed"));
    QPointer<TfmDebug> closed(debug);
    CloseWindow(debug);
    EXPECT_TRUE(WaitFor([&] { return !closed || !closed->isVisible(); }, 60000,
                        QStringLiteral("the closed debugger")));
    CloseWindow(editor);
    EXPECT_EQ(Road().ServerValue(stored), QStringLiteral("1"));
    EXPECT_TRUE(Road().Admin.exec(
        QStringLiteral("delete from employee_project where emp_no = %1 and proj_id = 'VBASE'")
            .arg(emp)));
}

// An SQL Script window from the main window: a three-statement script whose second
// statement fails, its message and summary; then a long script cancelled.
TEST_F(Walk, S19e_RunAScriptInTheSqlScriptWindow)
{
    TfmIBSQLScript* script =
        OpenScriptWindowWith(QStringLiteral("CREATE TABLE WALK_SCRIPT_T1 (A INTEGER);\rINSERT INTO WALK_NO_SUCH VALUES (1);\r"
                                            "CREATE TABLE WALK_SCRIPT_T2 (A INTEGER);\r"));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetDatabase(), EmployeeRegistration());
    QWidget* memo = script->frmEdit->smmEdit();
    ASSERT_TRUE(script->frmEdit->GetText().contains(QStringLiteral("WALK_NO_SUCH")));
    Activate(memo);
    QTest::keyClick(memo, Qt::Key_F9);
    ASSERT_TRUE(WaitFor([&] { return script->IsRunning(); }, 60000, QStringLiteral("the script to run")));
    ASSERT_TRUE(WaitFor([&] { return !script->IsRunning(); }, 60000, QStringLiteral("the script run to end")));
    ASSERT_EQ(script->tlMessages->Count(), 1);
    EXPECT_EQ(script->tlMessages->Items(0)->Texts(0), QStringLiteral("2"));
    EXPECT_TRUE(script->MessageTexts().value(0).contains(QStringLiteral("WALK_NO_SUCH")))
        << script->MessageTexts().value(0).toStdString();
    EXPECT_EQ(script->SummaryText(), QStringLiteral("Done with errors"));
    EXPECT_TRUE(script->stScript->PanelText(6).startsWith(QStringLiteral("Done with errors! ")));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name "
                                                "starting with 'WALK_SCRIPT_'")),
              QStringLiteral("1"));
    Road().Shot();

    // A long loop, cancelled with the toolbar button and its question.
    script->frmEdit->SetText(QStringLiteral(
        "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 2000000000) DO I = I + 1; END^\n"));
    // Back into the text, as the user does after reading the messages.
    Activate(memo);
    QTest::mouseClick(memo, Qt::LeftButton);
    QTest::keyClick(memo, Qt::Key_F9);
    ASSERT_TRUE(WaitFor([&] { return script->IsRunning(); }, 60000, QStringLiteral("the long script to run")));
    QToolButton* cancel = ToolButton(script, QStringLiteral("Cancel Execution"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(WaitFor([&] { return cancel->isEnabled(); }, 60000, QStringLiteral("Cancel Execution to be enabled")));
    ASSERT_TRUE(WaitFor([&] { return Road().ServerRuns(QStringLiteral("I < 2000000000")); }, 60000,
                        QStringLiteral("the loop to run on the server")));
    Road().Shot();
    TModalAnswer question(QStringLiteral("the cancel question"), ByText(QStringLiteral("Cancel execution?")),
                          Press(QStringLiteral("OK")));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(question.Wait());
    ASSERT_TRUE(WaitFor([&] { return !script->IsRunning(); }, 60000, QStringLiteral("the cancelled script to stop")));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(script->SummaryText(), QStringLiteral("Done with errors"));
    EXPECT_TRUE(script->MessageTexts().join(u'\n').contains(QStringLiteral("The execution has been terminated.")))
        << script->MessageTexts().join(u'\n').toStdString();

    // Closed without saving the script.
    CloseScriptWindowUnsaved(script);
}

// A script with a savepoint rolled back to and a DROP the server refuses at its AutoDDL
// commit: the rows of the savepoint's rollback, one message for the DROP, the table kept.
TEST_F(Walk, S19e2_ASavepointAndARefusedDropInTheSqlScriptWindow)
{
    TfmIBSQLScript* script = OpenScriptWindowWith(
        QStringLiteral("CREATE TABLE WALK_SAVEPOINT_T (A INTEGER);\r"
                       "CREATE VIEW WALK_SAVEPOINT_V AS SELECT A FROM WALK_SAVEPOINT_T;\r"
                       "COMMIT;\rINSERT INTO WALK_SAVEPOINT_T VALUES (1);\rSAVEPOINT P1;\r"
                       "INSERT INTO WALK_SAVEPOINT_T VALUES (2);\rROLLBACK TO SAVEPOINT P1;\r"
                       "RELEASE SAVEPOINT P1 ONLY;\rCOMMIT;\rDROP TABLE WALK_SAVEPOINT_T;\r"));
    ASSERT_NE(script, nullptr);
    QWidget* memo = script->frmEdit->smmEdit();
    ASSERT_TRUE(script->frmEdit->GetText().contains(QStringLiteral("DROP TABLE WALK_SAVEPOINT_T")));
    Activate(memo);
    QTest::keyClick(memo, Qt::Key_F9);
    ASSERT_TRUE(WaitFor([&] { return script->IsRunning(); }, 60000, QStringLiteral("the script to run")));
    ASSERT_TRUE(WaitFor([&] { return !script->IsRunning(); }, 60000, QStringLiteral("the script run to end")));
    ASSERT_EQ(script->tlMessages->Count(), 1) << script->MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(script->tlMessages->Items(0)->Texts(0), QStringLiteral("10"));
    EXPECT_TRUE(script->MessageTexts().value(0).contains(QStringLiteral("WALK_SAVEPOINT_T")))
        << script->MessageTexts().value(0).toStdString();
    // Read through the walk's own attachment.
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from WALK_SAVEPOINT_T")), QStringLiteral("1"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name "
                                                "starting with 'WALK_SAVEPOINT_'")),
              QStringLiteral("2"));
    Road().ShotWindow(script, QStringLiteral("messages"));
    Road().Admin.exec(QStringLiteral("drop view WALK_SAVEPOINT_V"));
    Road().Admin.exec(QStringLiteral("drop table WALK_SAVEPOINT_T"));
    CloseScriptWindowUnsaved(script);
}

// Options > Environment Options: on the category's page the check box is ticked or not, the
// page photographed (when shot is given) and the button pressed.
void SetEnvironmentOption(const QString& category, QCheckBox* TfmIBOptions::*check, bool tick,
                          const QString& button, const QString& shot)
{
    TModalAnswer dialog(QStringLiteral("the environment options dialog"), ByObjectName(QStringLiteral("fmIBOptions")),
                        [&](QWidget* window) {
                            auto* form = qobject_cast<TfmIBOptions*>(window);
                            ASSERT_NE(form, nullptr);
                            QTreeWidgetItem* node = FindNode(form->tlCategories, category);
                            ASSERT_NE(node, nullptr);
                            form->tlCategories->scrollToItem(node);
                            QTest::mouseClick(form->tlCategories->viewport(), Qt::LeftButton, {},
                                              form->tlCategories->visualItemRect(node).center());
                            QCheckBox* box = form->*check;
                            ASSERT_TRUE(box->isVisible()) << "the " << category.toStdString() << " page is not shown";
                            if (box->isChecked() != tick)
                                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                            EXPECT_EQ(box->isChecked(), tick);
                            if (!shot.isEmpty())
                                Road().ShotWindow(form, shot);
                            PressButton(form, button);
                        });
    Activate(Road().Main());
    ASSERT_TRUE(ClickMenu(Road().Main(), {QStringLiteral("Options"), QStringLiteral("Environment Options")}));
    ASSERT_TRUE(dialog.Wait());
}

// Options > Environment Options > SQL Script: "Abort script on error" ticked or not, OK.
void SetAbortScriptOnError(bool on)
{
    SetEnvironmentOption(QStringLiteral("SQL Script"), &TfmIBOptions::chAbortOnError, on, QStringLiteral("OK"),
                         on ? QString() : QStringLiteral("sql-script"));
}

// The SQL Script window of the main window (Ctrl+Shift+S).
TfmIBSQLScript* OpenScriptWindow()
{
    Activate(Road().Main());
    QTest::keyClick(Road().Main(), Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier);
    TfmIBSQLScript* script = nullptr;
    WaitFor([&] { return (script = qobject_cast<TfmIBSQLScript*>(PickedScriptWindow())) != nullptr; }, 60000,
            QStringLiteral("the SQL Script window"));
    return script;
}

// A file of count INSERTs of ascending numbers into the table, with a COMMIT at the end only.
QString WriteInsertScript(const QString& name, const QString& table, int count)
{
    const QString path = QDir(QDir::tempPath()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray text;
    text.reserve(count * 40);
    for (int i = 1; i <= count; ++i)
        text += "INSERT INTO " + table.toLatin1() + " VALUES (" + QByteArray::number(i) + ");\n";
    text += "COMMIT;\n";
    file.write(text);
    return path;
}

// Execute Script from File with the toolbar button: the file chosen in the open dialog, its
// encoding left to the detection (no code page dialog follows), no results file.
void ExecuteFileFromToolbar(TfmIBSQLScript* script, const QString& path)
{
    TModalAnswer open(QStringLiteral("the open dialog"), ByObjectName(QStringLiteral("OpenDialog")), [&](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        auto* charset = dialog->findChild<QComboBox*>(QStringLiteral("cbCharset"));
        ASSERT_NE(charset, nullptr);
        EXPECT_EQ(charset->currentText(), QStringLiteral("- Autodetect character set -"));
        name->setText(path);
        PressButton(dialog, QStringLiteral("Open"));
    });
    TModalAnswer results(QStringLiteral("the results file question"), ByText(QStringLiteral("Save results to text file?")),
                         Press(QStringLiteral("No")));
    results.SetOptional();
    QToolButton* button = nullptr;
    for (QToolButton* b : script->findChildren<QToolButton*>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Execute Script from File")))
            button = b;
    ASSERT_NE(button, nullptr) << "no Execute Script from File button";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(open.Wait());
    results.Wait();
}

// "Abort script on error" unticked in the options: an INSERT into a table that is not there
// among ten others is listed, the others and the COMMIT run; a second attachment reads the ten.
TEST_F(Walk, S19e2_AScriptGoesOnAfterAnErrorWhenToldNotToAbort)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table WALK_GO_ON (A integer)"))) << Road().Admin.error().toStdString();
    SetAbortScriptOnError(false);
    ASSERT_FALSE(HasFatalFailure());
    TfmIBSQLScript* script = OpenScriptWindow();
    ASSERT_NE(script, nullptr);
    QString text;
    for (int i = 1; i <= 11; ++i)
        text += i == 6 ? QStringLiteral("INSERT INTO WALK_NOT_THERE VALUES (6);\r")
                       : QStringLiteral("INSERT INTO WALK_GO_ON VALUES (%1);\r").arg(i);
    text += QStringLiteral("COMMIT;\r");
    script->frmEdit->SetText(QString());
    QWidget* memo = script->frmEdit->smmEdit();
    QTest::mouseClick(memo, Qt::LeftButton);
    QTest::keyClicks(memo, text);
    // The errors were skipped: the end-of-run box says so.
    TModalAnswer done(QStringLiteral("the end-of-run box"), ByText(QStringLiteral("Done with errors")),
                      Press(QStringLiteral("OK")));
    Activate(memo);
    QTest::keyClick(memo, Qt::Key_F9);
    EXPECT_TRUE(done.Wait());
    ASSERT_TRUE(WaitFor([&] { return !script->IsRunning(); }, 60000, QStringLiteral("the script run to end")));
    ASSERT_EQ(script->tlMessages->Count(), 1) << script->MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(script->tlMessages->Items(0)->Texts(0), QStringLiteral("6"));
    EXPECT_TRUE(script->MessageTexts().value(0).contains(QStringLiteral("WALK_NOT_THERE")))
        << script->MessageTexts().value(0).toStdString();
    EXPECT_EQ(script->SummaryText(), QStringLiteral("Done with errors"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from WALK_GO_ON")), QStringLiteral("10"));
    const QString log = script->frmRes->GetText();
    EXPECT_EQ(log.count(QStringLiteral("WALK_NOT_THERE VALUES")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("INSERT INTO WALK_GO_ON VALUES (11)"))) << log.toStdString();
    Road().ShotWindow(script, QStringLiteral("script"));
    TModalAnswer save(QStringLiteral("the save question"), ByText(QStringLiteral("Save changes?")),
                      Press(QStringLiteral("No")));
    QPointer<TfmIBSQLScript> closing(script);
    CloseWindow(script);
    EXPECT_TRUE(save.Wait());
    EXPECT_TRUE(WaitFor([&] { return !closing; }, 60000, QStringLiteral("the script window to close")));
    // Put back for the steps that follow.
    SetAbortScriptOnError(true);
}

// Execute Script from File on a long file of INSERTs, Cancel Execution in the middle: the run
// waits while the question is open, and OK ends it with its transaction rolled back
// ("Rollback current transaction on abort" is on): a second attachment reads no row.
TEST_F(Walk, S19e3_ACancelledFileRunCommitsNothing)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table WALK_CANCELLED (A integer)")))
        << Road().Admin.error().toStdString();
    const QString path = WriteInsertScript(QStringLiteral("walk-cancelled.sql"), QStringLiteral("WALK_CANCELLED"), 100000);
    ASSERT_FALSE(path.isEmpty());
    const auto remove = qScopeGuard([&] { QFile::remove(path); });
    TfmIBSQLScript* script = OpenScriptWindow();
    ASSERT_NE(script, nullptr);
    ExecuteFileFromToolbar(script, path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor([&] { return !script->IsRunning() || (script->BatchThread() && script->BatchThread()->Executed() >= 20000); },
                        60000, QStringLiteral("a fifth of the file to run")));
    ASSERT_TRUE(script->IsRunning()) << "the run ended before the cancel";
    QToolButton* cancel = ToolButton(script, QStringLiteral("Cancel Execution"));
    ASSERT_NE(cancel, nullptr);
    int64_t asked = -1;
    int64_t answered = -1;
    TModalAnswer question(QStringLiteral("the cancel question"),
                          ByText(QStringLiteral("Cancel execution?")), [&](QWidget* box) {
                              // What was under way when the question came ends and the run
                              // holds before its next statement; then the user takes a while
                              // to answer.
                              WaitFor([&] { return script->BatchThread()->Held(); }, 60000,
                                      QStringLiteral("the run to hold"));
                              asked = script->BatchThread()->Executed();
                              Road().ShotWindow(box, QStringLiteral("cancel"));
                              QTest::qWait(500);
                              answered = script->BatchThread()->Executed();
                              PressButton(box, QStringLiteral("OK"));
                          });
    TModalAnswer done(QStringLiteral("the end-of-run box"), ByText(QStringLiteral("Interrupted by user!")),
                      Press(QStringLiteral("OK")));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(question.Wait());
    EXPECT_TRUE(done.Wait());
    ASSERT_TRUE(WaitFor([&] { return !script->IsRunning(); }, 60000, QStringLiteral("the cancelled run to stop")));
    EXPECT_EQ(answered, asked) << "the run went on while the question was open";
    EXPECT_GT(asked, 0);
    EXPECT_EQ(script->SummaryText(), QStringLiteral("Interrupted by user!"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from WALK_CANCELLED")), QStringLiteral("0"));
    Road().ShotWindow(script, QStringLiteral("script"));
    QPointer<TfmIBSQLScript> closing(script);
    CloseWindow(script);
    EXPECT_TRUE(WaitFor([&] { return !closing; }, 60000, QStringLiteral("the script window to close")));
}

TEST_F(Walk, S19f_CreateADatabaseFromAScriptWithTheLoginAsked)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("walk-script-created"));
    // No PASSWORD: the run asks the login.
    TfmIBSQLScript* script = OpenScriptWindowWith(
        QStringLiteral("CREATE DATABASE '%1:%2' USER '%3';\rCREATE TABLE WALK_CREATED (A INTEGER);\r")
            .arg(env.host, path, env.user));
    ASSERT_NE(script, nullptr);
    QWidget* memo = script->frmEdit->smmEdit();
    TModalAnswer login(QStringLiteral("the login of the new database"), ByObjectName(QStringLiteral("fmLoginDialog")),
                       [&](QWidget* dialog) {
                           Road().ShotWindow(dialog, QStringLiteral("login"));
                           auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("edPassword"));
                           ASSERT_NE(password, nullptr);
                           Type(password, env.password);
                           PressButton(dialog, QStringLiteral("OK"));
                       });
    // The new database is offered for registration; Cancel registers nothing.
    TModalAnswer offer(QStringLiteral("the offer to register the new database"),
                       ByObjectName(QStringLiteral("fmBaseAfterExecScript")), [&](QWidget* dialog) {
                           Road().ShotWindow(dialog, QStringLiteral("register"));
                           PressButton(dialog, QStringLiteral("Cancel"));
                       });
    // The end-of-run box, when the settings ask for it.
    TModalAnswer done(QStringLiteral("the end-of-run box"), ByText(QStringLiteral("Done")), Press(QStringLiteral("OK")));
    done.SetOptional();
    Activate(memo);
    QTest::keyClick(memo, Qt::Key_F9);
    EXPECT_TRUE(login.Wait());
    EXPECT_TRUE(offer.Wait());
    done.Wait();
    ASSERT_TRUE(WaitFor([&] { return !script->IsRunning(); }, 60000, QStringLiteral("the script run to end")));
    EXPECT_TRUE(script->MessageTexts().isEmpty()) << script->MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(script->SummaryText(), QStringLiteral("Done"));
    test::IscTestDb created;
    ASSERT_TRUE(created.attach(env.remote(path)));
    QList<QStringList> rows;
    ASSERT_TRUE(created.query(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'WALK_CREATED'"),
                              &rows));
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("1")}}));
    created.drop();
    CloseScriptWindowUnsaved(script);
}

// Tools > SQL Monitor shows, as it runs, the statement the SQL editor executes.
TEST_F(Walk, S19r_TheSqlMonitorShowsTheEditorsStatement)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("SQL Monitor")}));
    ASSERT_TRUE(WaitFor([] { return CurrentSQLMonitor() && CurrentSQLMonitor()->isVisible(); }, 60000,
                        QStringLiteral("the SQL monitor")));
    QPointer<TfmIBSQLMonitor> monitor = CurrentSQLMonitor();
    const QString sql = QStringLiteral("select count(*) from employee where salary > 50000");
    TypeStatement(editor, sql);
    RunWithF9(editor);
    EXPECT_FALSE(editor->RunFailed()) << editor->mmMessage->toPlainText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return monitor && monitor->Text().contains(sql); }, 60000,
                        QStringLiteral("the statement in the SQL monitor")));
    const QString text = monitor->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("-- Operation: Execute"))) << text.toStdString();
    // The records come through the channel of every running copy, with the program's name.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(text.contains(QStringLiteral("-- Application: ") + program)) << text.toStdString();
    Road().Shot();
    monitor->close();
    EXPECT_TRUE(WaitFor([&] { return monitor.isNull(); }, 60000, QStringLiteral("the SQL monitor to close")));
}

// Tools > Database Monitor on the connected database lists the program's own attachment on
// its Users page; the monitor only reads.
TEST_F(Walk, S19s_TheDatabaseMonitorShowsItsOwnAttachment)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->GetConnected());
    const dbinfo::TMonitorRows own =
        dbinfo::ReadRows(*db->GetFIBDatabase(), QStringLiteral("select current_connection from rdb$database"));
    ASSERT_EQ(own.Rows.size(), 1);
    const QString id = own.Rows[0][0].toString();
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    Activate(Tree());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor([this] {
        TAction* show = Main()->Action(QStringLiteral("aDBInfo"));
        return show && show->isEnabled();
    }, 60000, QStringLiteral("Database Monitor to be enabled")));
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Database Monitor")}));
    QPointer<TfmDBInfo> window;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* m = qobject_cast<TfmDBInfo*>(w); m && m->isVisible())
                window = m;
        return !window.isNull();
    }, 60000, QStringLiteral("the database monitor")));
    EXPECT_EQ(window->GetDatabase(), db);
    QTabBar* tabs = window->pcMain->tabBar();
    int users = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QLatin1String("Users"))
            users = i;
    ASSERT_GE(users, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(users).center());
    ASSERT_TRUE(WaitFor([&] {
        const dbinfo::TMonitorRows& rows = window->Models[dbinfo::pgUsers]->Rows();
        for (int r = 0; r < rows.Rows.size(); ++r)
            if (rows.Value(r, QStringLiteral("MON$ATTACHMENT_ID")).toString() == id)
                return true;
        return false;
    }, 60000, QStringLiteral("the program's attachment on the Users page")));
    Road().Shot();
    window->close();
    EXPECT_TRUE(WaitFor([&] { return window.isNull(); }, 60000, QStringLiteral("the database monitor to close")));
}

// The explorer's Dependencies command on COUNTRY opens the Dependency Tree with the table
// as root and the view and procedures made from it among its dependents; a click on the
// view makes it the root, Previous Object goes back to the table.
TEST_F(Walk, S19t_TheDependencyTreeShowsATablesDependents)
{
    QTreeWidgetItem* country = nullptr;
    ClickTableNode(QStringLiteral("COUNTRY"), country);
    if (HasFatalFailure())
        return;
    QMenu tasks;
    Explorer()->FillTasksMenu(&tasks);
    QAction* command = tasks.findChild<QAction*>(QStringLiteral("aDependencies"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QPointer<TfmIBDepTree> window;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* tree = qobject_cast<TfmIBDepTree*>(w); tree && tree->isVisible())
                window = tree;
        return window && window->LoadFinished() && window->dtvDep->RootItem();
    }, 60000, QStringLiteral("the dependency tree of COUNTRY")));
    EXPECT_EQ(window->dtvDep->RootItem()->Caption, QStringLiteral("COUNTRY"));
    QStringList dependents;
    for (const TDepItem* item : window->dtvDep->RootItem()->Dependents())
        dependents << item->Caption;
    for (const char* name : {"COUNTRY_VIEW", "COUNTRY_I"})
        EXPECT_TRUE(dependents.contains(QString::fromLatin1(name))) << name << " in " << dependents.join(' ').toStdString();
    Road().ShotWindow(window, QStringLiteral("country"));
    // A click on the view's box in the diagram.
    const TDepTreeLayout& layout = window->dtvDep->Layout();
    QPoint at(-1, -1);
    for (const TDepNode& node : layout.Nodes())
        if (node.Item && node.Item->Caption == QLatin1String("COUNTRY_VIEW"))
            at = node.Rect.center() - window->dtvDep->ScrollPosition();
    ASSERT_TRUE(window->dtvDep->viewport()->rect().contains(at)) << "the view's box is in sight";
    QTest::mouseClick(window->dtvDep->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitFor([&] { return window->dtvDep->RootItem()->Caption == QLatin1String("COUNTRY_VIEW"); }, 60000,
                        QStringLiteral("the view as root")));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("COUNTRY_VIEW"))) << window->windowTitle().toStdString();
    ASSERT_TRUE(window->aPrevObj->isEnabled());
    window->aPrevObj->trigger();
    EXPECT_EQ(window->dtvDep->RootItem()->Caption, QStringLiteral("COUNTRY"));
    Road().Shot();
    window->close();
    EXPECT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); }, 60000,
                        QStringLiteral("the dependency tree to close")));
}

// The Tables folder becomes a tab of its own through the tree's pop-up menu; Ctrl+Alt+0
// shows the open windows grouped by database.
TEST_F(Walk, S19u_MakeATabOfTheTablesFolderAndListTheWindows)
{
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    ASSERT_NE(dbNode, nullptr);
    QTreeWidgetItem* tables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
    ASSERT_NE(tables, nullptr);
    Activate(Tree());
    Tree()->scrollToItem(tables);
    const QPoint at = Tree()->visualItemRect(tables).center();
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    TModalAnswer name(QStringLiteral("the name of the new tab"), ByText(QStringLiteral("Enter new tab name")),
                      [](QWidget* w) {
                          auto* edit = w->findChild<QLineEdit*>();
                          ASSERT_NE(edit, nullptr);
                          edit->selectAll();
                          QTest::keyClicks(edit, QStringLiteral("Employee tables"));
                          PressButton(w, QStringLiteral("OK"));
                      });
    ASSERT_TRUE(ChooseFromContextMenu(Tree()->viewport(), at, QStringLiteral("aNewTab"),
                                      QStringLiteral("the folder's pop-up menu")));
    EXPECT_TRUE(name.Wait());
    TExplorerTabs* tabs = Explorer()->Tabs();
    ASSERT_EQ(tabs->Tabs().size(), 1);
    TTabItem* tab = tabs->Tabs()[0];
    EXPECT_EQ(tab->Name(), QStringLiteral("Employee tables"));
    EXPECT_EQ(tabs->NavBar()->ActiveGroup(), tab->Group());
    QStringList shown;
    for (int i = 0; i < tab->TreeList()->Count(); ++i)
        shown << tab->TreeList()->Items(i)->Texts(0);
    EXPECT_TRUE(shown.contains(QStringLiteral("COUNTRY")) && shown.contains(QStringLiteral("EMPLOYEE")))
        << shown.join(' ').toStdString();
    Road().Shot();

    const bool editorWasOpen = SQLEditor() != nullptr;
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    // The command is enabled once the main window's action update has seen the window.
    ASSERT_TRUE(WaitFor([this] {
        TAction* list = Main()->Action(QStringLiteral("aWindowList"));
        return list && list->isEnabled();
    }, 60000, QStringLiteral("Window List to be enabled")));
    Activate(Main());
    QTest::keyClick(Main(), Qt::Key_0, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return tabs->NavBar()->ActiveGroup() == tabs->WindowListGroup(); }, 60000,
                        QStringLiteral("the Window List group")));
    TcxTreeList* windows = tabs->WindowList()->TreeList();
    const QString alias = QString::fromUtf8(EmployeeRegistration()->GetAlias());
    QTreeWidgetItem* group = FindNode(windows, alias);
    ASSERT_NE(group, nullptr) << "no group of " << alias.toStdString();
    ASSERT_GE(group->childCount(), 1);
    EXPECT_EQ(static_cast<TcxTreeListNode*>(group->child(0))->Texts(0),
              WindowsManager()->GetWindowCaption(editor, false));
    EXPECT_NE(FindNode(windows, QStringLiteral("Background Processes")), nullptr);
    Road().Shot();
    // Back to the databases: the steps after this one work in the main tree.
    tabs->NavBar()->Flush();
    QToolButton* databases = nullptr;
    for (QToolButton* b : tabs->NavBar()->PaneButtons())
        if (b->text() == tabs->DatabasesGroup()->Caption())
            databases = b;
    ASSERT_NE(databases, nullptr);
    QTest::mouseClick(databases, Qt::LeftButton);
    EXPECT_EQ(tabs->NavBar()->ActiveGroup(), tabs->DatabasesGroup());
    EXPECT_TRUE(Tree()->isVisible());
    if (!editorWasOpen)
        CloseRollingBack(editor);
}

// A table's pop-up menu sends its CREATE TABLE text to the database's SQL editor (a tab of
// its own when the editor holds text already).
TEST_F(Walk, S19u2_ScriptATableToANewSqlEditor)
{
    QTreeWidgetItem* node = nullptr;
    ClickTableNode(QStringLiteral("COUNTRY"), node);
    ASSERT_NE(node, nullptr);
    const bool editorWasOpen = SQLEditor() != nullptr;
    const QPoint at = Tree()->visualItemRect(node).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(Tree()->viewport(), &menuEvent);
    QMenu* popup = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                        5000, QStringLiteral("the table's pop-up menu")));
    QAction* scripts = nullptr;
    for (QAction* a : popup->actions())
        if (a->objectName() == QLatin1String("bsiScriptToNewSQLEditor"))
            scripts = a;
    ASSERT_TRUE(scripts && scripts->isVisible() && scripts->menu());
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(scripts).center());
    QMenu* sub = scripts->menu();
    ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }, 60000, QStringLiteral("the Script to New SQL Editor menu")));
    QAction* create = nullptr;
    for (QAction* a : sub->actions())
        if (a->data().toInt() == 8)
            create = a;
    ASSERT_TRUE(create && create->isVisible() && create->isEnabled());
    Road().Shot();
    QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(create).center());
    ASSERT_TRUE(WaitFor(
        [] {
            TfmIBSQLEditor* sql = SQLEditor();
            // With its columns, which the folder's read of names had not read.
            return sql && sql->frmEdit->GetText().contains(QStringLiteral("CREATE TABLE COUNTRY")) &&
                   sql->frmEdit->GetText().contains(QStringLiteral("CURRENCY"));
        },
        10000, QStringLiteral("the CREATE TABLE text in the SQL editor")));
    TfmIBSQLEditor* editor = SQLEditor();
    EXPECT_EQ(editor->GetDatabase(), EmployeeRegistration());
    Road().ShotWindow(editor->window(), QStringLiteral("script-to-sql-editor"));
    if (!editorWasOpen)
        CloseRollingBack(editor);
}

// New Script in the database's Local Scripts folder: the proposed name answered, the empty
// file appears in the registration's script folder and under the folder node, and opens in the
// SQL script window.
TEST_F(Walk, S19u3_CreateAScriptInLocalScripts)
{
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    ASSERT_NE(dbNode, nullptr);
    TcxTreeListNode* scripts = Explorer()->Tree().FindChildNode(dbNode, nkLocalScriptsFolder, {});
    ASSERT_NE(scripts, nullptr) << "no Local Scripts folder";
    const QString folder = NodePayload(scripts)->Name;
    ASSERT_FALSE(folder.isEmpty());
    const QString path = QDir(folder).filePath(QStringLiteral("walk_script.sql"));
    QFile::remove(path);
    Activate(Tree());
    Tree()->scrollToItem(scripts);
    const QPoint at = Tree()->visualItemRect(scripts).center();
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    TModalAnswer name(QStringLiteral("the new script's name"), ByText(QStringLiteral("Enter the script's new name")),
                      [](QWidget* w) {
                          auto* edit = w->findChild<QLineEdit*>();
                          ASSERT_NE(edit, nullptr);
                          EXPECT_TRUE(edit->text().startsWith(QStringLiteral("Script")));
                          edit->selectAll();
                          QTest::keyClicks(edit, QStringLiteral("walk_script"));
                          PressButton(w, QStringLiteral("OK"));
                      });
    ASSERT_TRUE(ChooseFromContextMenu(Tree()->viewport(), at, QStringLiteral("aCreateScript"),
                                      QStringLiteral("the scripts folder's pop-up menu")));
    EXPECT_TRUE(name.Wait());
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(path).isFile(); }, 60000, QStringLiteral("the script file on disk")));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_NE(FindNode(Tree(), QStringLiteral("walk_script.sql"), scripts), nullptr);
    TfmIBSQLScript* script = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            script = qobject_cast<TfmIBSQLScript*>(PickedScriptWindow());
            return script && QFileInfo(script->FileName()).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
        },
        60000, QStringLiteral("the SQL Script window with the new script")));
    Road().Shot();
    CloseWindow(script);
}

// Typing into the search panel focuses the first node whose caption holds the text: a table.
TEST_F(Walk, S19u4_TheSearchPanelFindsATable)
{
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    ASSERT_NE(dbNode, nullptr);
    Explorer()->SelectNode(dbNode);
    Explorer()->SearchPanel()->setVisible(true);
    QLineEdit* edit = Explorer()->SearchEdit();
    Activate(edit);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("SALARY_HIST"));
    TcxTreeList* tree = Explorer()->MainTree();
    ASSERT_TRUE(WaitFor([&] { return tree->FocusedNode() && tree->FocusedNode()->Texts(0) == QStringLiteral("SALARY_HISTORY"); },
                        5000, QStringLiteral("the SALARY_HISTORY table to be focused")))
        << (tree->FocusedNode() ? tree->FocusedNode()->Texts(0).toStdString() : std::string("no focused node"));
    EXPECT_EQ(NodeKind(tree->FocusedNode()), 2);
    Road().Shot();
    edit->clear();
}

// A domain renamed in place in the explorer (F2, the new name typed, Enter) is renamed on the
// server through the compile dialog, and its open editor follows the new name. Then the SQL
// editor's Add to Favorite Queries keeps the editor's text as a favourite in the database.
TEST_F(Walk, S19v_RenameADomainInPlaceAndAddAFavoriteQuery)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("CREATE DOMAIN WALK_OLD_NAME AS INTEGER")))
        << Road().Admin.error().toStdString();
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    ASSERT_NE(dbNode, nullptr);
    QTreeWidgetItem* domains = FindNode(Tree(), QStringLiteral("Domains"), dbNode);
    ASSERT_NE(domains, nullptr);
    Tree()->scrollToItem(domains);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(domains).center());
    QTest::keyClick(Tree()->viewport(), Qt::Key_F5);
    TfmDomainView* editor = OpenFromFolder<TfmDomainView>(QStringLiteral("Domains"), QStringLiteral("WALK_OLD_NAME"));
    ASSERT_NE(editor, nullptr);

    // Renaming in place is the explorer option a user switches on.
    GetAppSettings()->GetDBExplorerOptions()->RenameInPlace = true;
    QTreeWidgetItem* node = FindNode(Tree(), QStringLiteral("WALK_OLD_NAME"), domains);
    ASSERT_NE(node, nullptr);
    Activate(Explorer()->window());
    Tree()->scrollToItem(node);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    QTest::keyClick(Tree(), Qt::Key_F2);
    QLineEdit* field = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (field = Tree()->findChild<QLineEdit*>()) && field->isVisible(); }, 60000,
                        QStringLiteral("the in-place editor")));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("WALK_NEW_NAME"));
    Road().ShotWindow(Explorer()->window(), QStringLiteral("editing"));
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("compile-dialog")));
    dialog.SetOptional();
    QTest::keyClick(field, Qt::Key_Return);
    // The tree takes the typed name once its editor has closed; the rename runs then.
    const QString renamed =
        QStringLiteral("select count(*) from rdb$fields where rdb$field_name = 'WALK_NEW_NAME'");
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(renamed).trimmed() == QLatin1String("1"); }, 60000,
                        QStringLiteral("WALK_NEW_NAME on the server")))
        << Road().ServerValue(renamed).toStdString();
    EXPECT_TRUE(dialog.Wait());
    EXPECT_EQ(Road().ServerValue(QStringLiteral(
                  "select count(*) from rdb$fields where rdb$field_name = 'WALK_OLD_NAME'")).trimmed(),
              QStringLiteral("0"));
    EXPECT_TRUE(WaitFor([&] { return node->text(0) == QLatin1String("WALK_NEW_NAME"); }, 60000,
                        QStringLiteral("the node's new caption")));
    EXPECT_TRUE(WaitFor([&] { return editor->GetObjectName() == QLatin1String("WALK_NEW_NAME"); }, 60000,
                        QStringLiteral("the open editor to follow")))
        << editor->GetObjectName().toStdString();
    Road().ShotWindow(editor->window(), QStringLiteral("renamed"));
    GetAppSettings()->GetDBExplorerOptions()->RenameInPlace = false;
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    unsaved.Wait();

    // Add to Favorite Queries: the favourite editor asks for the name and the storage.
    TfmIBSQLEditor* sql = OpenSQLEditor();
    ASSERT_NE(sql, nullptr);
    TypeStatement(sql, QStringLiteral("select count(*) from employee"));
    TModalAnswer favorite(QStringLiteral("the favourite editor"), ByObjectName(QStringLiteral("fmFavoriteEditor")),
                          [](QWidget* window) {
                              auto* form = qobject_cast<TfmFavoriteEditor*>(window);
                              ASSERT_NE(form, nullptr);
                              form->edName->setText(QStringLiteral("Walk favourite"));
                              form->cbStorage->setCurrentIndex(form->cbStorage->findText(QStringLiteral("Database")));
                              Road().ShotWindow(form, QStringLiteral("favorite-editor"));
                              form->frmOkCancel->buOK->click();
                          });
    ASSERT_TRUE(sql->aAddToFavorites->isEnabled());
    sql->aAddToFavorites->trigger();
    EXPECT_TRUE(favorite.Wait());
    const QString stored = QStringLiteral("select fav_name || ' ' || fav_source from tolv_favorites_storage");
    EXPECT_TRUE(WaitFor([&] {
        return Road().ServerValue(stored) ==
               QStringLiteral("Walk favourite ") + TBaseFavorites::EncodeHexText(QStringLiteral("select count(*) from employee"));
    }, 60000, QStringLiteral("the favourite's row")))
        << Road().ServerValue(stored).toStdString();
    // The editor's query is the favourite now; the next steps write into a query of their own.
    ASSERT_GE(sql->ActiveTab(), 0);
    EXPECT_TRUE(sql->Queries()->Items(sql->ActiveTab())->IsFavorite());
    Road().Shot();
    sql->aNewQuery->trigger();
    EXPECT_FALSE(sql->Queries()->Items(sql->ActiveTab())->IsFavorite());
}

// The favourite the editor added shows under Favorite Queries; a double click opens it in a
// linked tab that follows a rename of the favourite; Edit Favorite Query moves it to the
// registry and back into TOLV_FAVORITES_STORAGE.
TEST_F(Walk, S19v2_AFavoriteQueryOpensALinkedTabAndMovesBetweenStores)
{
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    ASSERT_NE(dbNode, nullptr);
    QTreeWidgetItem* folder = FindNode(Tree(), QStringLiteral("Favorite Queries"), dbNode);
    ASSERT_NE(folder, nullptr);
    Tree()->scrollToItem(folder);
    folder->setExpanded(true);
    QTreeWidgetItem* node = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (node = FindNode(Tree(), QStringLiteral("Walk favourite"), folder)) != nullptr; },
                        5000, QStringLiteral("the favourite under Favorite Queries")));
    Tree()->scrollToItem(node);
    const QPoint at = Tree()->visualItemRect(node).center();
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    TfmIBSQLEditor* sql = nullptr;
    auto activeQuery = [&]() -> TEditorQuery* {
        sql = SQLEditor();
        return sql && sql->ActiveTab() >= 0 ? sql->Queries()->Items(sql->ActiveTab()) : nullptr;
    };
    ASSERT_TRUE(WaitFor([&] {
        TEditorQuery* query = activeQuery();
        return query && query->IsFavorite() && query->Name == QLatin1String("Walk favourite");
    }, 60000, QStringLiteral("a tab linked to the favourite")));
    // The tab the editor linked when it added the favourite is the one shown, not a second one.
    int linked = 0;
    for (int i = 0; i < sql->Queries()->Count(); ++i)
        linked += sql->Queries()->Items(i)->IsFavorite() && sql->Queries()->Items(i)->Name == QLatin1String("Walk favourite");
    EXPECT_EQ(linked, 1);
    Road().ShotWindow(sql->window(), QStringLiteral("linked-tab"));

    // Rename Object... on the favourite: the linked tab takes the new name.
    Activate(Explorer()->window());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    // Off while the explorer reads the clicked node in the background; a user waits for it.
    ASSERT_TRUE(WaitFor([this] { return Explorer()->aRenameObject->isEnabled(); }, 60000,
                        QStringLiteral("Rename Object to be enabled")));
    Explorer()->AskObjectName = [](const QString&, QString& name) {
        name = QStringLiteral("Walk favourite renamed");
        return true;
    };
    Explorer()->aRenameObject->trigger();
    Explorer()->AskObjectName = nullptr;
    EXPECT_EQ(node->text(0), QStringLiteral("Walk favourite renamed"));
    EXPECT_TRUE(WaitFor([&] {
        for (int i = 0; sql && i < sql->Queries()->Count(); ++i)
            if (sql->Queries()->Items(i)->IsFavorite() &&
                sql->Queries()->Items(i)->Name == QLatin1String("Walk favourite renamed"))
                return true;
        return false;
    }, 60000, QStringLiteral("the linked tab to follow the rename")));
    const QString rows = QStringLiteral("select count(*) from tolv_favorites_storage where fav_name = 'Walk favourite renamed'");
    EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(rows).trimmed() == QLatin1String("1"); }, 60000,
                        QStringLiteral("the row under the new name")));

    // Edit Favorite Query: Registry takes the row away, Database ("Local to database") puts it back.
    for (const char* storage : {"Registry", "Database"}) {
        TModalAnswer editor(QStringLiteral("the favourite editor"), ByObjectName(QStringLiteral("fmFavoriteEditor")),
                            [storage](QWidget* window) {
                                auto* form = qobject_cast<TfmFavoriteEditor*>(window);
                                ASSERT_NE(form, nullptr);
                                form->cbStorage->setCurrentIndex(form->cbStorage->findText(QString::fromLatin1(storage)));
                                Road().ShotWindow(form, QStringLiteral("storage-") + QString::fromLatin1(storage).toLower());
                                form->frmOkCancel->buOK->click();
                            });
        Activate(Explorer()->window());
        QTreeWidgetItem* current = FindNode(Tree(), QStringLiteral("Walk favourite renamed"), folder);
        ASSERT_NE(current, nullptr);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(current).center());
        // Off while the explorer reads the clicked node in the background; a user waits for it.
        ASSERT_TRUE(WaitFor([this] { return Explorer()->aEditFavorite->isEnabled(); }, 60000,
                            QStringLiteral("aEditFavorite to be enabled")));
        Explorer()->aEditFavorite->trigger();
        EXPECT_TRUE(editor.Wait());
        const bool inDatabase = QLatin1String(storage) == QLatin1String("Database");
        EXPECT_TRUE(WaitFor([&] { return Road().ServerValue(rows).trimmed() == (inDatabase ? "1" : "0"); }, 60000,
                            QStringLiteral("the favourite's row after ") + QString::fromLatin1(storage)))
            << Road().ServerValue(rows).toStdString();
        EXPECT_EQ(NodeKind(static_cast<TcxTreeListNode*>(current)), inDatabase ? nkStoredFavoriteQuery : nkFavoriteQuery);
    }
    Road().Shot();
    // The next steps write into a query of their own.
    sql->aNewQuery->trigger();
}

// Tools | New Query Builder on the employee database: a double click on COUNTRY in the
// object tree adds its box, two fields are ticked, Execute shows the rows on the Result
// page and the outcome in the message panel.
TEST_F(Walk, S19w_BuildAndRunAQueryInTheQueryBuilder)
{
    QPointer<TfmBaseSQLBuilder> window;
    OpenQueryBuilder(window);
    ASSERT_FALSE(window.isNull());
    ASSERT_NO_FATAL_FAILURE(AddCountryWithTwoFields(window));
    EXPECT_TRUE(window->Frame->GetSQLText().contains(QStringLiteral("CURRENCY")))
        << window->Frame->GetSQLText().toStdString();
    Road().ShotWindow(window, QStringLiteral("diagram"));
    window->Frame->OnAskTransaction = [](const QString&) { return 1; };
    ASSERT_TRUE(WaitFor([&] { return window->aExecuteQuery->isEnabled(); }, 60000, QStringLiteral("Execute Query")));
    window->aExecuteQuery->trigger();
    ASSERT_TRUE(WaitFor([&] { return !window->Frame->IsRunning() && window->MessageVisible(); }, 60000,
                        QStringLiteral("the run's outcome")));
    EXPECT_FALSE(window->MessageIsError()) << window->MessageText().toStdString();
    EXPECT_EQ(window->Frame->Pages->ActivePage(), window->Frame->tsResult);
    ASSERT_NE(window->Frame->ResultGrid(), nullptr);
    EXPECT_TRUE(window->Frame->ResultGrid()->HasData());
    EXPECT_TRUE(WaitFor([&] { return window->Frame->ResultGrid()->FetchedCount() > 0; }, 60000,
                        QStringLiteral("the countries' rows")));
    Road().ShotWindow(window, QStringLiteral("result"));
    CloseWindow(window);
    EXPECT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); }, 60000,
                        QStringLiteral("the query builder to close")));
}

// A statement with a parameter typed on the query builder's Edit page: Execute asks its value
// in the Input Parameters dialog (Null cleared, the value typed), prepares the statement for
// the result grid behind the waiting frame and shows the one matching row.
TEST_F(Walk, S19w2_RunAStatementWithAParameterInTheQueryBuilder)
{
    QPointer<TfmBaseSQLBuilder> window;
    OpenQueryBuilder(window);
    ASSERT_FALSE(window.isNull());
    window->Frame->SetActivePageKind(0);
    TSQLUniMemo* memo = window->Frame->frmEdit->smmEdit();
    ASSERT_TRUE(WaitFor([&] { return memo->isVisible(); }, 60000, QStringLiteral("the Edit page")));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    QTest::keyClicks(memo, QStringLiteral("SELECT COUNTRY, CURRENCY FROM COUNTRY WHERE COUNTRY = :C"));
    TModalAnswer inputs(
        QStringLiteral("the input parameters dialog"),
        [](QWidget* w) { return w->windowTitle().startsWith(QStringLiteral("Input Parameters")); },
        [](QWidget* w) {
            auto* frame = w->findChild<TBaseInputParamsFrame*>();
            if (!frame || frame->RowCount() != 1) {
                ADD_FAILURE() << "no row for the one parameter";
                return;
            }
            if (frame->NullBox(0) && frame->NullBox(0)->isChecked())
                QTest::mouseClick(frame->NullBox(0), Qt::LeftButton, {}, QPoint(6, frame->NullBox(0)->height() / 2));
            QTest::mouseClick(frame->Editor(0), Qt::LeftButton);
            QTest::keyClicks(frame->Editor(0), QStringLiteral("Japan"));
            PressButton(w, QStringLiteral("OK"));
        });
    window->Frame->OnAskTransaction = [](const QString&) { return 1; };
    ASSERT_TRUE(WaitFor([&] { return window->aExecuteQuery->isEnabled(); }, 60000, QStringLiteral("Execute Query")));
    window->aExecuteQuery->trigger();
    ASSERT_TRUE(inputs.Wait());
    ASSERT_TRUE(WaitFor([&] { return !window->Frame->IsRunning() && window->MessageVisible(); }, 60000,
                        QStringLiteral("the run's outcome")));
    EXPECT_FALSE(window->MessageIsError()) << window->MessageText().toStdString();
    ASSERT_NE(window->Frame->ResultGrid(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return window->Frame->ResultGrid()->FetchedCount() > 0; }, 60000,
                        QStringLiteral("Japan's row")));
    EXPECT_EQ(window->Frame->ResultGrid()->FetchedCount(), 1);
    Road().ShotWindow(window, QStringLiteral("parameter-result"));
    CloseWindow(window);
    EXPECT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); }, 60000,
                        QStringLiteral("the query builder to close")));
}

// Create View in the query builder: the diagram's statement (COUNTRY's two ticked fields) is
// prepared behind the waiting frame and the view editor opens on a new view of its columns;
// compiled, the view is on the server.
TEST_F(Walk, S19w3_CreateAViewFromTheQueryBuildersStatement)
{
    QPointer<TfmBaseSQLBuilder> window;
    OpenQueryBuilder(window);
    ASSERT_FALSE(window.isNull());
    ASSERT_NO_FATAL_FAILURE(AddCountryWithTwoFields(window));
    ASSERT_TRUE(WaitFor(
        [&] {
            window->UpdateActions();
            return window->aCreateView->isEnabled();
        },
        60000, QStringLiteral("Create View")));
    const QString views = QStringLiteral(
        "select count(*) from rdb$relations where rdb$view_source containing 'COUNTRY.CURRENCY'");
    const int viewsBefore = Road().ServerValue(views).trimmed().toInt();
    QList<TfmViewView*> before;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* e = qobject_cast<TfmViewView*>(w))
            before << e;
    window->aCreateView->trigger();
    QPointer<TfmViewView> editor;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* e = qobject_cast<TfmViewView*>(w);
                    e && e->isVisible() && !before.contains(e))
                    editor = e;
            return !editor.isNull();
        },
        60000, QStringLiteral("the new view's editor")));
    const QString text = editor->frmEdit->GetText();
    EXPECT_TRUE(text.contains(QStringLiteral("CURRENCY")) &&
                text.contains(QStringLiteral("COUNTRY")))
        << text.toStdString();
    Road().ShotWindow(editor->window(), QStringLiteral("view-from-query"));
    TModalAnswer dialog(QStringLiteral("the compile dialog"),
                        ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("view-from-query-compile")));
    dialog.SetOptional();
    ASSERT_TRUE(editor->Compile());
    EXPECT_TRUE(dialog.Wait());
    EXPECT_TRUE(
        WaitFor([&] { return Road().ServerValue(views).trimmed().toInt() == viewsBefore + 1; },
                60000, QStringLiteral("the new view on the server")))
        << Road().ServerValue(views).toStdString();
    TModalAnswer unsaved(QStringLiteral("the save question"),
                         ByText(QStringLiteral("has been changed")), Press(QStringLiteral("No")),
                         3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    unsaved.Wait();
    CloseWindow(window);
    EXPECT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); }, 60000,
                        QStringLiteral("the query builder to close")));
}

// A selectable procedure from the object tree: a double click on its input parameter opens
// the value dialog, and the value goes into the procedure's argument list; Explain fills the
// Plan page, whose list offers its columns in its menu.
TEST_F(Walk, S19x_GiveAProcedureParameterAValueAndExplain)
{
    QPointer<TfmBaseSQLBuilder> window;
    OpenQueryBuilder(window);
    ASSERT_FALSE(window.isNull());
    DoubleClickObject(window, QStringLiteral("SHOW_LANGS"));
    TCustomQueryBuilder* query = window->Frame->Builder()->ActiveQuery();
    ASSERT_TRUE(WaitFor([&] { return query->WorkArea()->FindBox(QStringLiteral("SHOW_LANGS")) != nullptr; }, 60000,
                        QStringLiteral("the SHOW_LANGS box")));
    auto* box = static_cast<TQBTable*>(query->WorkArea()->FindBox(QStringLiteral("SHOW_LANGS")));
    TQBListItem* code = box->FindItem(QStringLiteral("CODE"));
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(code->RowKind, qrkParameter);
    TModalAnswer dialog(QStringLiteral("the parameter value dialog"), ByObjectName(QStringLiteral("fmSQLBuilderProcParam")),
                        [](QWidget* w) {
                            auto* d = static_cast<TfmSQLBuilderProcParam*>(w);
                            auto* edit = qobject_cast<QLineEdit*>(d->Editor());
                            if (!edit && d->Editor())
                                edit = d->Editor()->findChild<QLineEdit*>();
                            if (edit)
                                QTest::keyClicks(edit, QStringLiteral("SRep"));
                            PressButton(w, QStringLiteral("OK"));
                        });
    // On the row's name, beside its check square.
    const QPoint at = query->WorkArea()->ToViewport(box->RowCheckRect(code)).center() + QPoint(40, 0);
    QTest::mouseClick(query->WorkArea()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(query->WorkArea()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(dialog.Wait());
    EXPECT_TRUE(WaitFor([&] { return window->Frame->Builder()->GetSQL().contains(QStringLiteral("'SRep'")); }, 60000,
                        QStringLiteral("the value in the argument list")))
        << window->Frame->Builder()->GetSQL().toStdString();
    Road().ShotWindow(window, QStringLiteral("procedure"));
    ASSERT_TRUE(WaitFor([&] { return window->aExplainQuery->isEnabled(); }, 60000, QStringLiteral("Explain Query")));
    window->aExplainQuery->trigger();
    ASSERT_TRUE(WaitFor([&] { return window->Frame->tsPlan->TabVisible() || window->MessageIsError(); }, 60000,
                        QStringLiteral("the plan")));
    EXPECT_FALSE(window->MessageIsError()) << window->MessageText().toStdString();
    EXPECT_GT(window->Frame->tlPlan->Count(), 0);
    EXPECT_EQ(window->bsiVisiblePlanColumns->ItemLinks().Count(), window->Frame->tlPlan->ColumnCount());
    Road().ShotWindow(window, QStringLiteral("plan"));
    CloseWindow(window);
    EXPECT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); }, 60000,
                        QStringLiteral("the query builder to close")));
}

// Tools > Visual Database Designer on the employee copy: Reverse Engineer puts a box on the
// page for every user table, view and procedure; the diagram is saved, and with the designer
// setting to open the last diagram the window opened again shows it.
TEST_F(Walk, S19y_ReverseEngineerTheDatabaseIntoADiagramAndReopenIt)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->GetConnected());
    auto open = [&](QPointer<TfmVDBD>& window) {
        TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
        ASSERT_NE(node, nullptr);
        Activate(Tree());
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
        ASSERT_TRUE(WaitFor([this] {
            TAction* a = Main()->Action(QStringLiteral("aVisualDD"));
            return a && a->isEnabled();
        }, 60000, QStringLiteral("Visual Database Designer to be enabled")));
        ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Visual Database Designer")}));
        ASSERT_TRUE(WaitFor([&] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* d = qobject_cast<TfmVDBD*>(w); d && d->isVisible())
                    window = d;
            return !window.isNull();
        }, 60000, QStringLiteral("the designer window")));
        EXPECT_EQ(window->GetDatabase(), db);
    };
    QPointer<TfmVDBD> window;
    open(window);
    ASSERT_FALSE(window.isNull());

    // The user's tables, views and procedures; the program's own service tables (made by earlier
    // steps) stay out of a diagram.
    QList<QStringList> relations;
    ASSERT_TRUE(Road().Admin.query(
        QStringLiteral("select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0"),
        &relations))
        << Road().Admin.error().toStdString();
    int userRelations = 0;
    for (const QStringList& row : relations)
        if (!GetServerKind()->IsServiceObjectName(row.value(0)))
            ++userRelations;
    const int expected =
        userRelations +
        Road().ServerValue(QStringLiteral("select count(*) from rdb$procedures where coalesce(rdb$system_flag, 0) = 0 "
                                          "and rdb$package_name is null"))
            .toInt();
    ASSERT_GT(expected, 0);
    {
        TModalAnswer added(QStringLiteral("the count of added objects"),
                           [](QWidget* w) {
                               auto* box = qobject_cast<QMessageBox*>(w);
                               return box && box->text().contains(QStringLiteral("object(s) added"));
                           },
                           [](QWidget* w) { PressButton(w, QStringLiteral("OK")); });
        TAction* reverse = window->ObjectActions()->Find(QStringLiteral("aReverseEngineer"));
        ASSERT_NE(reverse, nullptr);
        QTimer::singleShot(0, reverse, [reverse] { reverse->trigger(); });
        ASSERT_TRUE(added.Wait());
    }
    EXPECT_EQ(window->CurrentPageBoxCount(), expected);
    EXPECT_EQ(window->CurrentPageName(), QString::fromUtf8(db->GetAlias()));
    // The new boxes are painted in bands after the message: the picture waits for them.
    ASSERT_TRUE(WaitFor([&] { return window->Canvas()->viewport()->updatesEnabled(); }, 60000,
                        QStringLiteral("the diagram's paint")));
    // The user sees boxes where the view stands, not empty space.
    {
        TvDBDesignWindow* canvas = window->Canvas();
        TvDBDCustomModelPage* page = window->Model()->CurrentPage();
        int inView = 0;
        for (int i = 0; page && i < page->ObjectCount(); ++i)
            if (qobject_cast<TvDBDCustomItemsList*>(page->Objects(i)) &&
                page->Objects(i)->GetObjRect().Intersects(canvas->GetVisibleRectL()))
                ++inView;
        EXPECT_GT(inView, 0);
    }
    Road().ShotWindow(window, QStringLiteral("diagram"));
    // The window bar names the designer; the object list reaches down the navigation bar.
    if (TWindowsManager* manager = WindowsManager()) {
        QAction* button = manager->Button(manager->IndexOf(window));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), TWindowsManager::ShortenCaption(window->windowTitle()));
        EXPECT_FALSE(button->text().isEmpty());
    }
    TcxTreeList* objects = window->ObjectList();
    // It offers the user's objects only.
    EXPECT_EQ(objects->FindNodeByText(QStringLiteral("RDB$RELATIONS"), 0), nullptr);
    EXPECT_EQ(objects->FindNodeByText(QStringLiteral("MON$ATTACHMENTS"), 0), nullptr);
    EXPECT_NE(objects->FindNodeByText(QStringLiteral("EMPLOYEE"), 0), nullptr);
    if (objects->isVisible()) {
        EXPECT_GE(objects->mapTo(window->NavBar(), QPoint(0, objects->height())).y(), window->NavBar()->height() - 12)
            << "the object list stops short of the bar's bottom";
    }
    // Incremental search: Ctrl+F, a table's name typed, the box found.
    Activate(window);
    QWidget* canvas = window->findChild<QWidget*>(QStringLiteral("Main"));
    ASSERT_NE(canvas, nullptr);
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return window->IncSearchBox()->isVisible(); }, 60000, QStringLiteral("the search box")));
    QTest::keyClicks(window->IncSearchBox(), QStringLiteral("EMPLOYEE_PROJ"));
    EXPECT_NE(window->IncSearchBox()->palette().color(QPalette::Text), QColor(Qt::red));
    Road().ShotWindow(window, QStringLiteral("search"));
    QTest::keyClick(window->IncSearchBox(), Qt::Key_Escape);
    EXPECT_FALSE(window->IncSearchBox()->isVisible());
    // Extract Metadata opens the diagram's tables as a new script.
    {
        TAction* extract = window->ObjectActions()->Find(QStringLiteral("aExtract"));
        ASSERT_NE(extract, nullptr);
        extract->trigger();
        TfmIBSQLScript* script = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (script = qobject_cast<TfmIBSQLScript*>(PickedScriptWindow())) != nullptr; }, 60000,
                            QStringLiteral("the extracted script")));
        ASSERT_TRUE(WaitFor([&] { return script->frmEdit->smmEdit()->text().contains(QStringLiteral("CREATE TABLE")); },
                            10000, QStringLiteral("the tables in the script")));
        EXPECT_TRUE(script->frmEdit->smmEdit()->text().contains(QStringLiteral("EMPLOYEE_PROJ")));
        Road().ShotWindow(script, QStringLiteral("extracted"));
        TModalAnswer save(QStringLiteral("the save question"), ByText(QStringLiteral("Save changes?")),
                          Press(QStringLiteral("No")));
        save.SetOptional();
        QPointer<TfmIBSQLScript> closing(script);
        CloseWindow(script);
        save.Wait();
        EXPECT_TRUE(WaitFor([&] { return !closing; }, 60000, QStringLiteral("the script window to close")));
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("employee.ddg"));
    window->OnAskSaveFile = [&](const QString&) { return file; };
    window->ObjectActions()->Find(QStringLiteral("aSave"))->trigger();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(window->HasUnsavedChanges());
    CloseWindow(window);
    ASSERT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); }, 60000,
                        QStringLiteral("the designer to close")));

    GetAppSettings()->GetVDD()->OpenLastFile = true;
    QPointer<TfmVDBD> again;
    open(again);
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->FileName(), file);
    EXPECT_EQ(again->CurrentPageBoxCount(), expected);
    EXPECT_FALSE(again->HasUnsavedChanges());
    Road().ShotWindow(again, QStringLiteral("reopened"));
    GetAppSettings()->GetVDD()->OpenLastFile = false;
    CloseWindow(again);
    EXPECT_TRUE(WaitFor([&] { return again.isNull() || !again->isVisible(); }, 60000,
                        QStringLiteral("the designer to close")));
}

// The designer changes the employee copy: a scratch table's box is dropped through the compile
// dialog (Commit) and Undo brings the box back; a box takes a brush colour from the shared
// colour dialog; the page is saved as SVG; Print Preview opens and closes; Page Options with OK.
TEST_F(Walk, S19z_DropABoxThroughTheCompileDialogAndSaveThePageAsSVG)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->GetConnected());
    const QString scratch = QStringLiteral("WALK_DIAGRAM_SCRATCH");
    const QString exists =
        QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'").arg(scratch);
    db->ExecuteSQL(QStringLiteral("create table %1 (ID integer, NOTE varchar(10))").arg(scratch));
    ASSERT_EQ(Road().ServerValue(exists), QStringLiteral("1"));
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    Activate(Tree());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor([this] {
        TAction* a = Main()->Action(QStringLiteral("aVisualDD"));
        return a && a->isEnabled();
    }, 60000, QStringLiteral("Visual Database Designer to be enabled")));
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Visual Database Designer")}));
    QPointer<TfmVDBD> window;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<TfmVDBD*>(w); d && d->isVisible())
                window = d;
        return !window.isNull();
    }, 60000, QStringLiteral("the designer window")));
    ASSERT_EQ(window->PlaceTables({scratch, QStringLiteral("COUNTRY")}, QPoint(40, 40)), 2);
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    ASSERT_NE(model->FindTable(page, scratch), nullptr);
    const QPoint at = model->FindTable(page, scratch)->GetBasePoint();

    // The drop: the designer's question, then the compile dialog, answered with Commit.
    page->ClearSelection();
    page->Select(model->FindTable(page, scratch));
    {
        TModalAnswer sure(QStringLiteral("the drop question"),
                          ByText(QStringLiteral("Are you sure you want to drop selected objects?")),
                          Press(QStringLiteral("Yes")));
        TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                             CommitOnceTheRunEnds(QStringLiteral("designer-drop-compile")));
        compile.SetOptional();
        QTimer::singleShot(0, model, [model] { model->DropSelectedObjects(); });
        EXPECT_TRUE(sure.Wait());
        EXPECT_TRUE(compile.Wait());
    }
    ASSERT_TRUE(WaitFor([&] { return model->FindTable(page, scratch) == nullptr; }, 60000,
                        QStringLiteral("the dropped box to go")));
    EXPECT_EQ(Road().ServerValue(exists), QStringLiteral("0"));
    window->UndoChange();
    ASSERT_NE(model->FindTable(page, scratch), nullptr);
    EXPECT_EQ(model->FindTable(page, scratch)->GetBasePoint(), at);
    Road().ShotWindow(window, QStringLiteral("designer-undone-drop"));

    // The brush colour from the shared colour dialog.
    TvDBDTable* country = model->FindTable(page, QStringLiteral("COUNTRY"));
    ASSERT_NE(country, nullptr);
    page->ClearSelection();
    page->Select(country);
    window->UpdateStyleControls();
    const QColor picked(0x33, 0x99, 0xCC);
    {
        TModalAnswer colours(QStringLiteral("the colour dialog"), ByObjectName(QStringLiteral("dlgColors")),
                             [picked](QWidget* w) {
                                 auto* dialog = qobject_cast<QColorDialog*>(w);
                                 ASSERT_NE(dialog, nullptr);
                                 dialog->setCurrentColor(picked);
                                 Road().ShotWindow(dialog, QStringLiteral("designer-colour-dialog"));
                                 dialog->accept();
                             });
        QTimer::singleShot(0, window, [window] { window->PickSelectionColor(TfmVDBD::ctBrushColor); });
        EXPECT_TRUE(colours.Wait());
    }
    EXPECT_EQ(country->GetBrushColor(), QColorToColor(picked));

    // The page as SVG, read by xmllint.
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("page.svg"));
    ASSERT_TRUE(window->SavePicture(svg, 4));
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), svg}), 0);
    // Save as Picture on the bar, JPEG chosen in the file dialog, read back by netpbm.
    {
        const QString jpeg = dir.filePath(QStringLiteral("page.jpg"));
        QToolButton* save = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (save = ToolButton(window, QStringLiteral("Save as Picture"))) != nullptr; },
                            10000, QStringLiteral("the Save as Picture button")));
        TModalAnswer ask(QStringLiteral("the picture file dialog"),
                         [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                         [&](QWidget* w) {
                             auto* dialog = qobject_cast<QFileDialog*>(w);
                             const QStringList filters = dialog->nameFilters();
                             ASSERT_GE(filters.size(), 2);
                             dialog->selectNameFilter(filters[1]);
                             // Typed into the name field, as a user does (selectFile leaves a
                             // focused field as it is).
                             auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                             ASSERT_NE(name, nullptr);
                             name->setText(jpeg);
                             Road().ShotWindow(dialog, QStringLiteral("designer-picture-dialog"));
                             PressButton(dialog, QStringLiteral("Save"));
                         });
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(ask.Wait());
        ASSERT_TRUE(WaitFor([&] { return QFileInfo(jpeg).size() > 0; }, 60000, QStringLiteral("the JPEG picture")));
        QProcess netpbm;
        netpbm.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("jpegtopnm '%1' 2>/dev/null | pnmfile").arg(jpeg)});
        ASSERT_TRUE(netpbm.waitForFinished(60000));
        const QString read = QString::fromUtf8(netpbm.readAllStandardOutput());
        EXPECT_TRUE(read.contains(QStringLiteral("PPM raw"))) << read.toStdString();
    }

    // Print Preview opens and closes.
    {
        TModalAnswer preview(QStringLiteral("the print preview"), ByObjectName(QStringLiteral("fPrintPreview")),
                             [](QWidget* w) {
                                 Road().ShotWindow(w, QStringLiteral("designer-preview"));
                                 w->close();
                             });
        QTimer::singleShot(0, window, [window] { window->PrintPreview(); });
        EXPECT_TRUE(preview.Wait());
    }
    // Page Options with OK.
    {
        TModalAnswer options(QStringLiteral("the page options"), ByObjectName(QStringLiteral("fmVDBDVisualOptions")),
                             [](QWidget* w) {
                                 Road().ShotWindow(w, QStringLiteral("designer-page-options"));
                                 PressButton(w, QStringLiteral("OK"));
                             });
        QTimer::singleShot(0, window, [window] { window->ShowPageOptions(); });
        EXPECT_TRUE(options.Wait());
    }
    window->OnAskSaveChanges = [](const QString&) { return int(mrNo); };
    CloseWindow(window);
    EXPECT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); }, 60000,
                        QStringLiteral("the designer to close")));
    // The scratch table is gone from the employee copy whatever happened above.
    if (Road().ServerValue(exists) != QStringLiteral("0"))
        db->ExecuteSQL(QStringLiteral("drop table %1").arg(scratch));
}

// A table drawn by hand in the designer: the Create Table tool clicked on the canvas opens
// the New Table dialog, three columns of three types are typed (the key, a NOT NULL amount,
// a country), OK compiles them; the Create Relation tool from COUNTRY to the new box makes
// the foreign key through its dialog. isql-fb finds the table, its types, the key and the
// foreign key as drawn. A box dragged on the canvas goes back with Ctrl+Z and again with
// Shift+Ctrl+Z; the page printed through Print setup's printer choice (a PDF file) holds
// both boxes, also after a print that found no printer.
TEST_F(Walk, S19z2_DrawATableAndItsForeignKeyThenPrintThePage)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->GetConnected());
    const QString table = QStringLiteral("WALK_ORDERS");
    const auto cleanup = qScopeGuard([&] {
        SharedPrinter().setOutputFileName(QString());
        if (Road().ServerValue(
                QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'")
                    .arg(table)) != QLatin1String("1"))
            return;
        // The explorer follows the compiled table: the database node takes the focus, and the
        // explorer has read it, before the table goes behind its back.
        if (TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db)) {
            Activate(Tree());
            Tree()->scrollToItem(dbNode);
            QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                              Tree()->visualItemRect(dbNode).center());
            EXPECT_EQ(Explorer()->MainTree()->FocusedNode(), dbNode);
            QToolButton* disconnect = ToolButton(Explorer(), QStringLiteral("Disconnect"));
            if (disconnect)
                WaitFor([disconnect] { return disconnect->isEnabled(); }, 60000,
                        QStringLiteral("the explorer to read the database node"));
        }
        db->ExecuteSQL(QStringLiteral("drop table %1").arg(table));
    });
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    Activate(Tree());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                      Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor(
        [this] {
            TAction* a = Main()->Action(QStringLiteral("aVisualDD"));
            return a && a->isEnabled();
        },
        60000, QStringLiteral("Visual Database Designer to be enabled")));
    ASSERT_TRUE(
        ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Visual Database Designer")}));
    QPointer<TfmVDBD> window;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* d = qobject_cast<TfmVDBD*>(w); d && d->isVisible())
                    window = d;
            return !window.isNull();
        },
        60000, QStringLiteral("the designer window")));
    window->OnAskSaveChanges = [](const QString&) { return int(mrNo); };
    const auto close = qScopeGuard([&] {
        if (window)
            CloseWindow(window);
    });
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    ASSERT_NE(page, nullptr);
    Activate(window);
    // COUNTRY from the object list, with a double click.
    TcxTreeList* objects = window->ObjectList();
    TcxTreeListNode* country = objects->FindNodeByText(QStringLiteral("COUNTRY"), 0);
    ASSERT_NE(country, nullptr);
    objects->scrollToItem(country);
    const QPoint at = objects->visualItemRect(country).center();
    QTest::mouseClick(objects->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(objects->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(
        WaitFor([&] { return model->FindTable(page, QStringLiteral("COUNTRY")) != nullptr; }, 60000,
                QStringLiteral("the COUNTRY box")));

    TvDBDesignWindow* canvas = window->Canvas();
    QWidget* viewport = canvas->viewport();
    const auto mouse = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                           Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &e);
    };
    // The pointer goes where the click is: the designer places a new box under it.
    const auto click = [&](const QPoint& at) {
        EXPECT_TRUE(viewport->rect().contains(at)) << at.x() << "," << at.y();
        QCursor::setPos(viewport->mapToGlobal(at));
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    };
    // The client point of a box's header.
    const auto header = [&](TvDBDTable* box) {
        const TvDBDRect r = box->GetObjRect();
        QPoint client;
        canvas->ViewPort()->LogicalToClient(QPoint((r.Left + r.Right) / 2, r.Top + 4), client);
        return client;
    };

    // The new table: the tool, a click on free canvas, the New Table dialog.
    const auto typeRow = [](TfrmBaseCreateTable* frame, const QString& name, const QString& type,
                            int length, int scale, bool notNull, bool key) {
        ASSERT_NO_FATAL_FAILURE(test::TypeNewTableRow(frame, name));
        TModalAnswer column(QStringLiteral("the column editor of %1").arg(name),
                            ByObjectName(QStringLiteral("fmAddColumn")), [=](QWidget* w) {
                                auto* form = qobject_cast<TfmAddColumn*>(w);
                                ASSERT_NE(form, nullptr);
                                form->cbType->setCurrentIndex(form->cbType->findText(type));
                                if (length > 0)
                                    form->edLen->setValue(length);
                                if (scale > 0)
                                    form->edScale->setValue(scale);
                                if (key)
                                    form->chPrimKey->setChecked(true);
                                else if (notNull)
                                    form->chNotNull->setChecked(true);
                                PressButton(w, QStringLiteral("OK"));
                            });
        QTest::keyClicks(frame->tlField, type.left(1));
        EXPECT_TRUE(column.Wait());
    };
    {
        TModalAnswer newTable(
            QStringLiteral("the New Table dialog"),
            ByObjectName(QStringLiteral("fmIBNewTableModal")),
            [&](QWidget* w) {
                auto* dialog = qobject_cast<TfmBaseNewTableModal*>(w);
                ASSERT_NE(dialog, nullptr);
                TfrmBaseCreateTable* frame = dialog->Frame();
                frame->SetTableName(table);
                frame->pcTableInfo->SetActivePage(frame->tsFields);
                typeRow(frame, QStringLiteral("ORDER_ID"), QStringLiteral("INTEGER"), 0, 0, true,
                        true);
                typeRow(frame, QStringLiteral("AMOUNT"), QStringLiteral("NUMERIC"), 12, 2, true,
                        false);
                typeRow(frame, QStringLiteral("COUNTRY"), QStringLiteral("VARCHAR"), 15, 0, false,
                        false);
                Road().ShotWindow(w, QStringLiteral("designer-new-table"));
                TModalAnswer compile(
                    QStringLiteral("the compile dialog of the table"),
                    ByObjectName(QStringLiteral("fmCompile")),
                    CommitOnceTheRunEnds(QStringLiteral("designer-new-table-compile")));
                compile.SetOptional();
                PressButton(w, QStringLiteral("OK"));
                compile.Wait();
            },
            60000);
        QToolButton* tool = ToolButton(window, QStringLiteral("Create Table"));
        ASSERT_NE(tool, nullptr);
        QTest::mouseClick(tool, Qt::LeftButton);
        const QPoint free(viewport->width() / 2, viewport->height() / 2);
        QTimer::singleShot(0, viewport, [&, free] { click(free); });
        EXPECT_TRUE(newTable.Wait());
    }
    TvDBDTable* box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = model->FindTable(page, table)) != nullptr; }, 60000,
                        QStringLiteral("the %1 box").arg(table)));

    // Both boxes in sight, then the relation from the parent to the child.
    QToolButton* fit = ToolButton(window, QStringLiteral("Fit Model"));
    ASSERT_NE(fit, nullptr);
    QTest::mouseClick(fit, Qt::LeftButton);
    {
        TModalAnswer key(
            QStringLiteral("the foreign key dialog"), ByObjectName(QStringLiteral("fmConstraint")),
            [&](QWidget* w) {
                Road().ShotWindow(w, QStringLiteral("designer-foreign-key"));
                TModalAnswer compile(
                    QStringLiteral("the compile dialog of the key"),
                    ByObjectName(QStringLiteral("fmCompile")),
                    CommitOnceTheRunEnds(QStringLiteral("designer-foreign-key-compile")));
                compile.SetOptional();
                PressButton(w, QStringLiteral("OK"));
                compile.Wait();
            },
            60000);
        QToolButton* tool = ToolButton(window, QStringLiteral("Create Relation"));
        ASSERT_NE(tool, nullptr);
        QTest::mouseClick(tool, Qt::LeftButton);
        click(header(model->FindTable(page, QStringLiteral("COUNTRY"))));
        const QPoint child = header(box);
        QTimer::singleShot(0, viewport, [&, child] { click(child); });
        EXPECT_TRUE(key.Wait());
    }
    QTest::mouseClick(ToolButton(window, QStringLiteral("Select")), Qt::LeftButton);
    Road().ShotWindow(window, QStringLiteral("designer-drawn-table"));

    // The server's word through isql-fb.
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), Road().EmployeeConnection()});
    isql.write(QStringLiteral("show table %1;\n").arg(table).toUtf8());
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    const QString shown = QString::fromUtf8(isql.readAllStandardOutput()).simplified();
    for (const char* line : {"ORDER_ID INTEGER Not Null", "AMOUNT NUMERIC(12, 2) Not Null",
                             "COUNTRY VARCHAR(15) Nullable", "Primary key (ORDER_ID)",
                             "Foreign key (COUNTRY) References COUNTRY (COUNTRY)"})
        EXPECT_TRUE(shown.contains(QLatin1String(line))) << line << "\n" << shown.toStdString();

    // A drag, undone and redone with the keys.
    box = model->FindTable(page, table);
    ASSERT_NE(box, nullptr);
    page->ClearSelection();
    const QPoint before = box->GetBasePoint();
    const QPoint from = header(box);
    const QPoint to = from + QPoint(40, 30);
    mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        mouse(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const QPoint after = box->GetBasePoint();
    ASSERT_NE(after, before) << "the drag did not move the box";
    Activate(window);
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(model->FindTable(page, table), nullptr);
    EXPECT_EQ(model->FindTable(page, table)->GetBasePoint(), before);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(model->FindTable(page, table), nullptr);
    EXPECT_EQ(model->FindTable(page, table)->GetBasePoint(), after);

    // Print Current Page: without a printer it says so; the printer chosen in Print setup
    // (a PDF file) then takes the page.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("diagram.pdf"));
    QToolButton* print = ToolButton(window, QStringLiteral("Print Current Page"));
    ASSERT_NE(print, nullptr);
    if (QPrinterInfo::availablePrinterNames().isEmpty() &&
        SharedPrinter().outputFileName().isEmpty()) {
        TModalAnswer setup(QStringLiteral("the print setup"),
                           ByObjectName(QStringLiteral("fmBasePrintOptions")),
                           Press(QStringLiteral("Print...")));
        TModalAnswer failure(QStringLiteral("the printer's failure"),
                             ByObjectName(QStringLiteral("PrintFailureBox")),
                             Press(QStringLiteral("OK")));
        QTimer::singleShot(0, print, [print] { print->click(); });
        EXPECT_TRUE(setup.Wait());
        EXPECT_TRUE(failure.Wait());
        EXPECT_TRUE(failure.Text().contains(QStringLiteral("no printer is installed")))
            << failure.Text().toStdString();
    }
    {
        TModalAnswer setup(
            QStringLiteral("the print setup"), ByObjectName(QStringLiteral("fmBasePrintOptions")),
            [&](QWidget* w) {
                TModalAnswer choose(
                    QStringLiteral("the printer dialog"),
                    [](QWidget* d) { return qobject_cast<QPrintDialog*>(d) != nullptr; },
                    [&](QWidget* d) {
                        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
                        auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"));
                        ASSERT_NE(printers, nullptr);
                        ASSERT_NE(name, nullptr);
                        const int file =
                            printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
                        ASSERT_GE(file, 0);
                        printers->setCurrentIndex(file);
                        name->setText(pdf);
                        Road().ShotWindow(d, QStringLiteral("designer-printer-dialog"));
                        qobject_cast<QDialog*>(d)->accept();
                    });
                PressButton(w, QStringLiteral("Choose printer"));
                EXPECT_TRUE(choose.Wait());
                Road().ShotWindow(w, QStringLiteral("designer-print-setup"));
                PressButton(w, QStringLiteral("Print..."));
            });
        TModalAnswer failure(QStringLiteral("a printer's failure"),
                             ByObjectName(QStringLiteral("PrintFailureBox")),
                             Press(QStringLiteral("OK")), 3000);
        failure.SetOptional();
        QTimer::singleShot(0, print, [print] { print->click(); });
        EXPECT_TRUE(setup.Wait());
        failure.Wait();
        EXPECT_FALSE(failure.Answered()) << failure.Text().toStdString();
    }
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(table)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("COUNTRY"))) << printed.toStdString();
}

TEST_F(Walk, S20_DisconnectWithAPendingChangeAsks)
{
    const QString sql = QStringLiteral("select phone_ext from employee where emp_no = 4");
    const QString before = Road().ServerValue(sql);
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("update employee set phone_ext = '999' where emp_no = 4"));
    RunWithF9(editor);
    TIFDatabase* db = EmployeeRegistration();
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    Activate(Tree());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    QToolButton* disconnect = ToolButton(Explorer(), QStringLiteral("Disconnect"));
    ASSERT_NE(disconnect, nullptr);
    // A user clicks it once it is enabled: it is not while the explorer still reads the last
    // focused object in the background.
    ASSERT_TRUE(WaitFor([disconnect] { return disconnect->isEnabled(); }, 60000, QStringLiteral("Disconnect to be enabled")));
    TModalAnswer question(QStringLiteral("the question about the open transaction"), TransactionQuestion(),
                          Press(QStringLiteral("Rollback")), 5000);
    QTest::mouseClick(disconnect, Qt::LeftButton);
    EXPECT_TRUE(question.Wait());
    EXPECT_TRUE(WaitFor([db] { return !db->GetConnected(); }, 60000, QStringLiteral("the database to disconnect")));
    EXPECT_EQ(Road().ServerValue(sql), before);
}

// Without a news address no news window opens by itself.
TEST_F(Walk, S21_NoNewsWindowOpenedByItself)
{
    EXPECT_TRUE(Road().NewsWindowsSeen.isEmpty()) << "it opened in " << Road().NewsWindowsSeen.join(QStringLiteral(", ")).toStdString();
}

// The visible top-level window of type W, waited for up to ten seconds (null when none shows).
template <class W>
QPointer<W> ShownWindow(const QString& what)
{
    QPointer<W> window;
    WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
                window = found;
        return !window.isNull();
    }, 60000, what);
    return window;
}

// The Services menu's Backup Database opens the backup wizard on the walk's database; a
// full backup through the services API writes the file and the log tells of success.
TEST_F(Walk, S21b_BackupADatabase)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Services"), QStringLiteral("Backup Database")}));
    QPointer<TfmDatabaseBackup> wizard = ShownWindow<TfmDatabaseBackup>(QStringLiteral("the backup wizard to open"));
    ASSERT_FALSE(wizard.isNull());
    if (wizard->GetDatabase() != db) {
        ASSERT_TRUE(wizard->SelectDatabaseByCaption(QString::fromUtf8(db->GetAlias())));
    }
    ASSERT_EQ(wizard->GetDatabase(), db);
    EXPECT_TRUE(wizard->rbUseService->isChecked());
    const QString file = QFileInfo(Road().EmployeePath).absolutePath() + QStringLiteral("/walk-backup.fbk");
    QFile::remove(file);
    wizard->Next();
    QTest::keyClicks(wizard->edFileName, QStringLiteral("x"));
    wizard->edFileName->setText(file);
    if (wizard->edPassword->text().isEmpty())
        wizard->edPassword->setText(test::FbTestEnv::get().password);
    wizard->Next();
    while (wizard->ActivePageIndex() < wizard->PageCount() - 1)
        wizard->Next();
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return wizard && wizard->ThreadFinished; }, 60000, QStringLiteral("the backup to end")));
    ASSERT_TRUE(WaitFor([&] { return wizard->ProgressFrame->Completed; }, 60000, QStringLiteral("the log to end")));
    const QString log = wizard->ProgressFrame->LogLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(wizard->LastRunSucceeded) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Backup complete"))) << log.toStdString();
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Process completed successfully!"));
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
    wizard->close();
    EXPECT_TRUE(WaitFor([&] { return wizard.isNull(); }, 60000, QStringLiteral("the wizard to go")));
    // The restore step takes it back.
}

// Runs a task of the employee database's Tasks menu in the explorer and returns the free
// window of type W that it opens.
template <class W>
QPointer<W> OpenDatabaseTask(const QString& action, const QString& what)
{
    TIFDatabase* db = EmployeeRegistration();
    QPointer<W> window;
    if (!db)
        return window;
    TfmDBExplorer* explorer = Road().Explorer();
    explorer->SelectNode(explorer->Tree().FindDatabaseNode(db));
    QMenu menu;
    explorer->FillTasksMenu(&menu);
    QAction* task = menu.findChild<QAction*>(action);
    EXPECT_NE(task, nullptr) << action.toStdString() << " is not in the Tasks menu";
    if (!task)
        return window;
    EXPECT_TRUE(task->isEnabled());
    task->trigger();
    return ShownWindow<W>(what);
}

// Goes through the wizard's pages to Run and waits for the end; the log.
QString RunServiceWizard(TfmIBServiceWizard* wizard, const QString& what)
{
    while (wizard->ActivePageIndex() < wizard->PageCount() - 1)
        wizard->Next();
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    QPointer<TfmIBServiceWizard> guard(wizard);
    EXPECT_TRUE(WaitFor([&] { return guard && guard->ThreadFinished; }, 120000, what));
    EXPECT_TRUE(WaitFor([&] { return guard && guard->ProgressFrame->Completed; }, 60000, QStringLiteral("the log to end")));
    return guard ? guard->ProgressFrame->LogLines().join(QLatin1Char('\n')) : QString();
}

// The Services menu's Restore Database takes the backup of the step before into a new file on
// the registered host, its options left as they start: the new database keeps the backup's
// page size, as a second attachment reads it.
TEST_F(Walk, S21b1_RestoreKeepsTheBackupsPageSize)
{
    const QString folder = QFileInfo(Road().EmployeePath).absolutePath();
    const QString backup = folder + QStringLiteral("/walk-backup.fbk");
    const QString target = folder + QStringLiteral("/walk-restored-pages.fdb");
    struct TRemove {
        QString File;
        ~TRemove() { QFile::remove(File); }
    } removeBackup{backup};
    ASSERT_TRUE(QFileInfo(backup).size() > 0) << "the backup step left no backup";
    const QString pageSize = Road().ServerValue(QStringLiteral("select mon$page_size from mon$database")).trimmed();
    ASSERT_FALSE(pageSize.isEmpty());
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Services"), QStringLiteral("Restore Database")}));
    QPointer<TfmDatabaseRestore> wizard = ShownWindow<TfmDatabaseRestore>(QStringLiteral("the restore wizard to open"));
    ASSERT_FALSE(wizard.isNull());
    // The wizard goes however the step ends.
    const auto closeWizard = qScopeGuard([&] {
        if (wizard)
            wizard->close();
    });
    wizard->Next();
    ASSERT_EQ(wizard->ActivePageIndex(), 1);
    ASSERT_TRUE(wizard->rbHostExists->isChecked());
    QTest::keyClicks(wizard->edSourceName, backup);
    QTest::keyClicks(wizard->edFileName, target);
    for (int page = 0; page < 8 && wizard->ActivePage() != wizard->tsOption; ++page)
        wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsOption);
    EXPECT_TRUE(wizard->cbPageSize->currentText().isEmpty()) << wizard->cbPageSize->currentText().toStdString();
    Road().ShotWindow(wizard, QStringLiteral("restore-options"));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
    // The walk's explorer keeps its registrations.
    wizard->chRegister->setChecked(false);
    const QString log = RunServiceWizard(wizard, QStringLiteral("the restore to end"));
    EXPECT_TRUE(wizard && wizard->LastRunSucceeded) << log.toStdString();
    if (wizard)
        wizard->close();
    EXPECT_TRUE(WaitFor([&] { return wizard.isNull(); }, 60000, QStringLiteral("the wizard to go")));
    test::IscTestDb restored;
    ASSERT_TRUE(restored.attach(test::FbTestEnv::get().remote(target))) << restored.error().toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(restored.query(QStringLiteral("select mon$page_size from mon$database"), &rows));
    EXPECT_EQ(rows.value(0).value(0), pageSize);
    ASSERT_TRUE(restored.query(QStringLiteral("select count(*) from employee"), &rows));
    EXPECT_EQ(rows.value(0).value(0), Road().ServerValue(QStringLiteral("select count(*) from employee")).trimmed());
    restored.drop();
}

// The explorer's Tasks menu validates the walk's database: the database is shut down before
// (its explorer connection closed on the wizard's question) and brought online after, the
// structure checked through the validation service, and the explorer connected again.
TEST_F(Walk, S21b2_ValidateADatabaseFromTheExplorer)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    if (!db->GetConnected()) {
        ASSERT_TRUE(Explorer()->ConnectDatabase(db, true));
    }
    ASSERT_TRUE(db->GetConnected());
    QPointer<TfmDatabaseValidationService> wizard =
        OpenDatabaseTask<TfmDatabaseValidationService>(QStringLiteral("aDBValidation"), QStringLiteral("the validation wizard"));
    ASSERT_FALSE(wizard.isNull());
    ASSERT_EQ(wizard->GetDatabase(), db);
    EXPECT_TRUE(wizard->rbUseService->isChecked());
    wizard->Next();
    wizard->chShutdownBefore->setChecked(true);
    wizard->chBringOnlineAfter->setChecked(true);
    {
        TModalAnswer question(QStringLiteral("the disconnect question"), ByText(QStringLiteral("need to close connection")),
                              Press(QStringLiteral("Yes")));
        wizard->Next();
        EXPECT_TRUE(question.Wait());
    }
    EXPECT_FALSE(db->GetConnected());
    ASSERT_EQ(wizard->ActivePageIndex(), 2);
    EXPECT_TRUE(wizard->paShutdown->isVisible());
    wizard->chCheckDB->setChecked(true);
    Road().ShotWindow(wizard, QStringLiteral("validation-options"));
    // The walk's own attachment would not survive the forced shutdown.
    Road().Admin.detach();
    const QString log = RunServiceWizard(wizard, QStringLiteral("the validation to end"));
    EXPECT_TRUE(Road().Admin.attach(Road().EmployeeConnection())) << Road().Admin.error().toStdString();
    ASSERT_FALSE(wizard.isNull());
    EXPECT_TRUE(wizard->LastRunSucceeded) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Validate complete"))) << log.toStdString();
    EXPECT_TRUE(WaitFor([&] { return db->GetConnected(); }, 60000, QStringLiteral("the explorer to connect again")));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select mon$shutdown_mode from mon$database")), QStringLiteral("0"));
    wizard->close();
    EXPECT_TRUE(WaitFor([&] { return wizard.isNull(); }, 60000, QStringLiteral("the wizard to go")));
}

// Validating the structure without a shutdown: leaving the options, the wizard offers to
// close the program's own connection (the server validates only without other attachments),
// the validation runs and the explorer connects again after it.
TEST_F(Walk, S21b2b_AValidationClosesTheProgramsOwnConnectionFirst)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    if (!db->GetConnected()) {
        ASSERT_TRUE(Explorer()->ConnectDatabase(db, true));
    }
    QPointer<TfmDatabaseValidationService> wizard =
        OpenDatabaseTask<TfmDatabaseValidationService>(QStringLiteral("aDBValidation"), QStringLiteral("the validation wizard"));
    ASSERT_FALSE(wizard.isNull());
    wizard->Next();
    ASSERT_FALSE(wizard->chShutdownBefore->isChecked());
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsOption);
    ASSERT_TRUE(wizard->chValidateDB->isChecked());
    EXPECT_TRUE(db->GetConnected());
    {
        TModalAnswer question(QStringLiteral("the disconnect question"), ByText(QStringLiteral("need to close connection")),
                              Press(QStringLiteral("Yes")));
        wizard->Next();
        EXPECT_TRUE(question.Wait());
    }
    EXPECT_FALSE(db->GetConnected());
    Road().Admin.detach();
    const QString log = RunServiceWizard(wizard, QStringLiteral("the validation to end"));
    EXPECT_TRUE(Road().Admin.attach(Road().EmployeeConnection())) << Road().Admin.error().toStdString();
    ASSERT_FALSE(wizard.isNull());
    EXPECT_TRUE(wizard->LastRunSucceeded) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("secondary"), Qt::CaseInsensitive)) << log.toStdString();
    EXPECT_TRUE(WaitFor([&] { return db->GetConnected(); }, 60000, QStringLiteral("the explorer to connect again")));
    wizard->close();
    EXPECT_TRUE(WaitFor([&] { return wizard.isNull(); }, 60000, QStringLiteral("the wizard to go")));
}

// The Tasks menu's statistics of the walk's database: every statistic, in a fixed-pitch log
// that names the database's tables.
TEST_F(Walk, S21b3_CollectStatisticsFromTheExplorer)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    QPointer<TfmDatabaseStatisticsService> wizard =
        OpenDatabaseTask<TfmDatabaseStatisticsService>(QStringLiteral("aDBStatistics"), QStringLiteral("the statistics wizard"));
    ASSERT_FALSE(wizard.isNull());
    ASSERT_EQ(wizard->GetDatabase(), db);
    wizard->Next();
    wizard->Next();
    EXPECT_EQ(wizard->OptionIndex(), 0);
    // Firebird has no log pages.
    EXPECT_FALSE(wizard->FOptions->button(TfmDatabaseStatisticsService::kLogPagesItem)->isEnabled());
    const QString log = RunServiceWizard(wizard, QStringLiteral("the statistics to end"));
    ASSERT_FALSE(wizard.isNull());
    EXPECT_TRUE(wizard->LastRunSucceeded) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("COUNTRY ("))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Statistic collecting complete"))) << log.toStdString();
    EXPECT_TRUE(wizard->ProgressFrame->smmLog->font().fixedPitch());
    Road().ShotWindow(wizard, QStringLiteral("statistics-run"));
    wizard->close();
    EXPECT_TRUE(WaitFor([&] { return wizard.isNull(); }, 60000, QStringLiteral("the wizard to go")));
}

// The Services menu's restore onto a new host: the host page offers the connection and the
// tunnel page follows it, but typing the registered local host again is refused with a
// pointer back to the existing host, and the wizard stays where it is.
TEST_F(Walk, S21b4_RestoreOntoANewHostRefusesARegisteredOne)
{
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Services"), QStringLiteral("Restore Database")}));
    QPointer<TfmDatabaseRestore> wizard = ShownWindow<TfmDatabaseRestore>(QStringLiteral("the restore wizard to open"));
    ASSERT_FALSE(wizard.isNull());
    wizard->Next();
    ASSERT_EQ(wizard->ActivePageIndex(), 1);
    QTest::mouseClick(wizard->rbHostNew, Qt::LeftButton);
    ASSERT_TRUE(wizard->rbHostNew->isChecked());
    wizard->edSourceName->setText(QFileInfo(Road().EmployeePath).absolutePath() + QStringLiteral("/walk.fbk"));
    wizard->edFileName->setText(QFileInfo(Road().EmployeePath).absolutePath() + QStringLiteral("/walk-restored.fdb"));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsHost);
    wizard->frmConnect->SetHostName(test::FbTestEnv::get().host);
    wizard->frmConnect->SetPort(QString());
    Road().ShotWindow(wizard, QStringLiteral("restore-new-host"));
    {
        TModalAnswer warning(QStringLiteral("the existing host warning"), ByText(QStringLiteral("already exists")),
                             Press(QStringLiteral("OK")));
        wizard->Next();
        EXPECT_TRUE(warning.Wait());
    }
    EXPECT_EQ(wizard->ActivePage(), wizard->tsHost);
    wizard->frmConnect->SetHostName(QStringLiteral("restore-target.invalid"));
    wizard->Next();
    EXPECT_EQ(wizard->ActivePage(), wizard->tsTunneling);
    wizard->close();
    EXPECT_TRUE(WaitFor([&] { return wizard.isNull(); }, 60000, QStringLiteral("the wizard to go")));
}

// The grant manager from the Tools menu: the user picks roles as grantees, clicks a role,
// grants SELECT on COUNTRY with Space on its cell and saves with Ctrl+F9.
TEST_F(Walk, S21c_GrantSelectToARoleInTheGrantManager)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create role WALK_READER"))) << Road().Admin.error().toStdString();
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Grant Manager")}));
    QPointer<TfmGrantManager> window;
    ASSERT_TRUE(WaitFor([&] {
        window = TfmGrantManager::Instance();
        return window && window->isVisible();
    }, 60000, QStringLiteral("the grant manager to open")));
    if (window->GetSourceDatabase() != db)
        window->SetDatabase(db);
    ASSERT_EQ(window->GetSourceDatabase(), db);
    const int roles = window->cbGranteeType->findData(int(nkRole));
    ASSERT_GE(roles, 0);
    window->cbGranteeType->setCurrentIndex(roles);
    TcxTreeListNode* role = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (int i = 0; i < window->tlGrantees->Count(); ++i)
            if (window->tlGrantees->Items(i)->Texts(0) == QLatin1String("WALK_READER"))
                role = window->tlGrantees->Items(i);
        return role != nullptr;
    }, 60000, QStringLiteral("the new role in the grantee list")));
    window->tlGrantees->scrollToItem(role);
    QTest::mouseClick(window->tlGrantees->viewport(), Qt::LeftButton, {},
                      window->tlGrantees->visualItemRect(role).center());
    EXPECT_EQ(window->GranteeName(), QStringLiteral("WALK_READER"));
    TGrantsFrame* grid = window->frGrants;
    TcxTreeListNode* country = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        country = nullptr;
        for (int i = 0; i < grid->tlGrants->Count(); ++i)
            if (grid->tlGrants->Items(i)->Texts(0) == QLatin1String("COUNTRY"))
                country = grid->tlGrants->Items(i);
        return country != nullptr && !window->RefreshPending();
    }, 60000, QStringLiteral("COUNTRY in the object grid")));
    const int select = grid->tlcGrantsSelect->ItemIndex();
    grid->tlGrants->scrollToItem(country);
    const QRect cell = grid->tlGrants->visualRect(grid->tlGrants->indexFromItem(country, select));
    QTest::mouseClick(grid->tlGrants->viewport(), Qt::LeftButton, {}, cell.center());
    Activate(grid->tlGrants);
    QTest::keyClick(grid->tlGrants, Qt::Key_Space);
    EXPECT_EQ(country->Values(select).toInt(), TGrantsFrame::ImageGranted);
    EXPECT_TRUE(window->IsModified());
    Road().ShotWindow(window, QStringLiteral("grant-manager"));
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("grant-manager-compile")));
    dialog.SetOptional();
    QTest::keyClick(grid->tlGrants, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    EXPECT_TRUE(WaitFor([&] { return !window->IsModified(); }, 60000, QStringLiteral("the save to end")));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from rdb$user_privileges where rdb$user = 'WALK_READER' "
                                                "and rdb$relation_name = 'COUNTRY' and rdb$privilege = 'S'")),
              QStringLiteral("1"));
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !window || !window->isVisible(); }, 60000, QStringLiteral("the window to close")));
}

// The role manager from the Tools menu: the user adds a role in lower case through the input
// box, sees it listed in upper case and saves with Ctrl+F9.
TEST_F(Walk, S21d_AddARoleInTheRoleManager)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Role Manager")}));
    QPointer<TfmRoleManager> window;
    ASSERT_TRUE(WaitFor([&] {
        window = TfmRoleManager::Instance();
        return window && window->isVisible();
    }, 60000, QStringLiteral("the role manager to open")));
    if (window->GetSourceDatabase() != db)
        window->SetDatabase(db);
    ASSERT_EQ(window->GetSourceDatabase(), db);
    TModalAnswer name(QStringLiteral("the role name"), ByText(QStringLiteral("New role name")), [](QWidget* box) {
        auto* edit = box->findChild<QLineEdit*>(QStringLiteral("Edit"));
        if (!edit)
            return;
        QTest::keyClicks(edit, QStringLiteral("walk_clerk"));
        Road().ShotWindow(box, QStringLiteral("role-name"));
        PressButton(box, QStringLiteral("OK"));
    });
    window->aAddRole->trigger();
    EXPECT_TRUE(name.Wait());
    ASSERT_NE(window->CurrentRole(), nullptr);
    EXPECT_EQ(window->CurrentRole()->GetName(), QByteArray("WALK_CLERK"));
    EXPECT_TRUE(window->IsModified());
    Road().ShotWindow(window, QStringLiteral("role-manager"));
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        CommitOnceTheRunEnds(QStringLiteral("role-manager-compile")));
    dialog.SetOptional();
    Activate(window->tlList);
    QTest::keyClick(window->tlList, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(dialog.Wait());
    EXPECT_TRUE(WaitFor([&] { return !window->IsModified(); }, 60000, QStringLiteral("the save to end")));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from rdb$roles where rdb$role_name = 'WALK_CLERK'")),
              QStringLiteral("1"));
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !window || !window->isVisible(); }, 60000, QStringLiteral("the window to close")));
}

// The monitors and editors of the Tools menu: each window's button on the Windows bar shows
// its title, and no navigation item offers a Compile that has nothing to compile.
TEST_F(Walk, S21d2_ToolWindowsShowOnTheWindowsBarWithoutADeadCompile)
{
    ASSERT_NE(ConnectedEmployeeForATool(), nullptr);
    TWindowsManager* manager = WindowsManager();
    ASSERT_NE(manager, nullptr);
    for (const QString& command : {QStringLiteral("Event Monitor"), QStringLiteral("Server Messages Editor"),
                                   QStringLiteral("Table Altering Monitor"), QStringLiteral("Database Monitor")}) {
        SCOPED_TRACE(command.toStdString());
        const QList<TfmBaseChild*> before = manager->GetWindowsCopy();
        ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), command}));
        QPointer<TfmBaseChild> window;
        ASSERT_TRUE(WaitFor([&] {
            for (TfmBaseChild* w : manager->GetWindowsCopy())
                if (!before.contains(w) && w->isVisible())
                    window = w;
            return !window.isNull();
        }, 60000, QStringLiteral("the window of %1").arg(command)));
        QApplication::processEvents();
        QAction* button = manager->Button(manager->IndexOf(window));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), TWindowsManager::ShortenCaption(window->windowTitle()));
        EXPECT_FALSE(button->text().isEmpty());
        if (auto* withBar = qobject_cast<TfmBaseChildWithNavBar*>(window.data())) {
            for (TNavBarItem* item : withBar->NavBar()->Items()) {
                if (item->objectName() == QLatin1String("nbiCompile")) {
                    EXPECT_FALSE(item->Visible()) << "a Compile that compiles nothing";
                }
            }
        }
        Road().ShotWindow(window, command.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
        CloseWindow(window);
        EXPECT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); }, 60000,
                            QStringLiteral("the window to close")));
    }
}

// Registration Info > Events: an event added and registered there is posted from a second
// attachment and shows in Tools > Event Monitor with its count.
TEST_F(Walk, S21d3_AnEventPostedFromAnotherAttachmentShowsInTheEventMonitor)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    const QStringList oldEvents = db->GetEvents();
    const bool oldRegistered = db->EventsRegistered();
    const auto restore = qScopeGuard([db, oldEvents, oldRegistered] {
        db->SetEvents(oldEvents);
        db->SetEventsRegistered(oldRegistered);
        dmGlobal()->SaveRepository();
    });
    TModalAnswer dialog(QStringLiteral("the registration info dialog"), ByObjectName(QStringLiteral("fmIBRegDBOptions")),
                        [&](QWidget* w) {
                            auto* options = static_cast<TfmIBRegDBOptions*>(w);
                            options->SelectPage(options->tsEvents);
                            QTest::mouseClick(options->buAddEvent, Qt::LeftButton);
                            QLineEdit* editor = nullptr;
                            WaitFor([&] { return (editor = options->lvEvents->findChild<QLineEdit*>()) && editor->isVisible(); },
                                    5000, QStringLiteral("the event name editor"));
                            if (editor) {
                                Road().ShotWindow(w, QStringLiteral("new-event"));
                                QTest::keyClicks(editor, QStringLiteral("walk_event"));
                                QTest::keyClick(editor, Qt::Key_Return);
                            }
                            if (!options->chEventsRegistered->isChecked())
                                QTest::mouseClick(options->chEventsRegistered, Qt::LeftButton);
                            PressButton(w, QStringLiteral("OK"));
                        });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Database Registration Info")}));
    ASSERT_TRUE(dialog.Wait());
    ASSERT_TRUE(db->GetEvents().contains(QStringLiteral("walk_event")));
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Event Monitor")}));
    QPointer<TfmAlerts> monitor = CurrentEventAlerter();
    ASSERT_FALSE(monitor.isNull());
    monitor->ClearEvents();
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("execute block as begin post_event 'walk_event'; post_event 'walk_event'; end")))
        << Road().Admin.error().toStdString();
    ASSERT_TRUE(WaitFor([&] { return monitor && monitor->lvEvents->topLevelItemCount() > 0; }, 60000,
                        QStringLiteral("the posted event in the monitor")));
    const QTreeWidgetItem* row = monitor->lvEvents->topLevelItem(0);
    EXPECT_EQ(row->text(0), QLatin1Char('[') + QString::fromUtf8(db->GetAlias()) + QLatin1Char(']'));
    EXPECT_EQ(row->text(2), QStringLiteral("walk_event"));
    EXPECT_EQ(row->text(3), QStringLiteral("2"));
    EXPECT_FALSE(row->text(1).isEmpty());
    Road().ShotWindow(monitor, QStringLiteral("event-monitor"));
    CloseWindow(monitor);
}

// Options > Environment Options: "Confirm successful compilation" cleared on the
// Confirmations page and OK reach the compile runs at once; a change cancelled is dropped.
TEST_F(Walk, S21e_EnvironmentOptionsTakeEffectOnOk)
{
    auto run = [](bool tick, const QString& button, const QString& shot) {
        SetEnvironmentOption(QStringLiteral("Confirmations"), &TfmIBOptions::chSuccess, tick, button, shot);
    };
    ASSERT_TRUE(GetAppSettings()->GetConfirmations()->SuccessCompile);
    run(false, QStringLiteral("OK"), QStringLiteral("confirmations"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(GetAppSettings()->GetConfirmations()->SuccessCompile);
    EXPECT_FALSE(SuccessCompileSetting()) << "the compile runs still ask";
    run(true, QStringLiteral("Cancel"), {});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(GetAppSettings()->GetConfirmations()->SuccessCompile);
    EXPECT_FALSE(SuccessCompileSetting());
    // Put back for the steps that follow.
    run(true, QStringLiteral("OK"), {});
    EXPECT_TRUE(GetAppSettings()->GetConfirmations()->SuccessCompile);
    EXPECT_TRUE(SuccessCompileSetting());
}

// Options > Find Option: a word lists the environment option whose caption holds it, and a
// double click opens Environment Options on its page with that control pointed at.
TEST_F(Walk, S21l_FindOptionJumpsToAnEnvironmentOption)
{
    Activate(Main());
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Options"), QStringLiteral("Find Option")}));
    QPointer<TfmFindOption> window;
    ASSERT_TRUE(WaitFor([&] {
        window = TfmFindOption::Instance();
        return window && window->isVisible();
    }, 60000, QStringLiteral("the Find Option window to open")));
    TFindOptionFrame* frame = window->frmFindOption;
    Activate(frame->edOption);
    QTest::keyClicks(frame->edOption, QStringLiteral("splash"));
    ASSERT_TRUE(WaitFor([&] { return frame->tlAvailableOptions->Count() > 0; }, 60000,
                        QStringLiteral("the search to list the options")));
    TcxTreeListNode* row = frame->tlAvailableOptions->Items(0);
    EXPECT_EQ(row->Texts(0), QStringLiteral("Show splash screen at startup"));
    EXPECT_EQ(row->Texts(1), QStringLiteral("Environment option"));
    EXPECT_EQ(row->Texts(2), QStringLiteral("Preferences"));
    EXPECT_TRUE(window->aFind->isEnabled());
    Road().ShotWindow(window, QStringLiteral("find-option"));
    Road().ShotWindow(Main(), QStringLiteral("find-option-in-the-main-window"));
    TModalAnswer dialog(QStringLiteral("the environment options dialog"), ByObjectName(QStringLiteral("fmIBOptions")),
                        [this](QWidget* shown) {
                            auto* form = qobject_cast<TfmIBOptions*>(shown);
                            ASSERT_NE(form, nullptr);
                            EXPECT_EQ(form->pcPages->ActivePage(), form->tsPreferences);
                            EXPECT_EQ(form->PendingControl.data(), form->chSplash);
                            Road().ShotWindow(form, QStringLiteral("find-option-jump"));
                            PressButton(form, QStringLiteral("Cancel"));
                        });
    QTest::mouseDClick(frame->tlAvailableOptions->viewport(), Qt::LeftButton, {},
                       frame->tlAvailableOptions->visualItemRect(row).center());
    EXPECT_TRUE(dialog.Wait());
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !window; }, 60000, QStringLiteral("the window to close")));
}

// Options > External Tools adds a tool running a small script; it shows in the External
// Tools menu and, clicked, gets its quoted parameter as one argument.
TEST_F(Walk, S21j_AnExternalToolRunsFromTheToolsMenu)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString script = folder.filePath(QStringLiteral("walk tool.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$2\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString output = folder.filePath(QStringLiteral("ran $(x).txt"));
    TModalAnswer list(QStringLiteral("the external tools dialog"), ByObjectName(QStringLiteral("fmExternalTools")),
                      [](QWidget* window) {
                          auto* form = qobject_cast<TfmExternalTools*>(window);
                          ASSERT_NE(form, nullptr);
                          QTest::mouseClick(form->buAdd, Qt::LeftButton);
                          EXPECT_EQ(form->Tools().size(), 1);
                          Road().ShotWindow(form, QStringLiteral("external-tools"));
                          PressButton(form, QStringLiteral("OK"));
                      });
    TModalAnswer tool(QStringLiteral("the new tool dialog"), ByObjectName(QStringLiteral("fmAddExtTool")),
                      [&](QWidget* window) {
                          auto* form = qobject_cast<TfmAddExtTool*>(window);
                          ASSERT_NE(form, nullptr);
                          QTest::keyClicks(form->edTitle, QStringLiteral("Walk Tool"));
                          form->edProgram->setText(script);
                          form->edParams->setText(QStringLiteral("\"a b;c\" \"%1\"").arg(output));
                          Road().ShotWindow(form, QStringLiteral("external-tool-new"));
                          PressButton(form, QStringLiteral("OK"));
                      });
    // The command and the submenu read alike without "&" and "...": the command is the one
    // without a menu, the submenu the one with.
    const auto plain = [](QString text) {
        text.remove(QLatin1Char('&'));
        if (text.endsWith(QStringLiteral("...")))
            text.chop(3);
        return text.section(QLatin1Char('\t'), 0, 0);
    };
    const auto optionsItem = [this, plain](bool submenu) -> QAction* {
        for (QMenuBar* bar : Main()->findChildren<QMenuBar*>())
            for (QAction* top : bar->actions())
                if (bar->isVisible() && top->menu() && plain(top->text()) == QStringLiteral("Options"))
                    for (QAction* a : top->menu()->actions())
                        if (plain(a->text()) == QStringLiteral("External Tools") && (a->menu() != nullptr) == submenu)
                            return a;
        return nullptr;
    };
    QAction* command = optionsItem(false);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    ASSERT_TRUE(tool.Wait());
    ASSERT_TRUE(list.Wait());
    QAction* submenu = optionsItem(true);
    ASSERT_NE(submenu, nullptr);
    EXPECT_TRUE(submenu->isEnabled());
    // The menu fills itself as it opens.
    emit submenu->menu()->aboutToShow();
    QAction* item = nullptr;
    for (QAction* a : submenu->menu()->actions())
        if (plain(a->text()) == QStringLiteral("Walk Tool"))
            item = a;
    ASSERT_NE(item, nullptr) << "the tool is not in the External Tools menu";
    item->trigger();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(output); }, 60000, QStringLiteral("the tool's output file")));
    QFile result(output);
    ASSERT_TRUE(WaitFor([&] { return result.size() > 0; }, 60000, QStringLiteral("the tool's output")));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()), QStringLiteral("a b;c"));
    // The tool goes again, for the steps that follow.
    GetAppSettings()->GetExtTools()->Items.Clear();
    Main()->ApplySettings();
}

// The table editor's Purge Table: a scratch table with a trigger emptied after the warning,
// the trigger active again afterwards.
// Options > Editor Options: a new editor font size reaches the open SQL editor on OK.
TEST_F(Walk, S21k_EditorOptionsReachTheOpenSqlEditor)
{
    Activate(Main());
    if (!SQLEditor()) {
        QTest::keyClick(Main(), Qt::Key_F12);
        ASSERT_TRUE(WaitFor([] { return SQLEditor() != nullptr; }, 60000, QStringLiteral("the SQL editor")));
    }
    TSQLUniMemo* memo = SQLEditor()->frmEdit->smmEdit();
    const int before = memo->font().pointSize();
    auto run = [this](int size, const QString& shot) {
        Activate(Main());
        TModalAnswer dialog(QStringLiteral("the editor options dialog"),
                            ByObjectName(QStringLiteral("fmBaseEditorOptions")), [size, shot](QWidget* window) {
                                auto* form = qobject_cast<TfmBaseEditorOptions*>(window);
                                ASSERT_NE(form, nullptr);
                                QTreeWidgetItem* node = FindNode(form->tlCategories, QStringLiteral("Display"));
                                ASSERT_NE(node, nullptr);
                                QTest::mouseClick(form->tlCategories->viewport(), Qt::LeftButton, {},
                                                  form->tlCategories->visualItemRect(node).center());
                                ASSERT_TRUE(form->buEditorFont->isVisible()) << "the Display page is not shown";
                                // The font dialog answers with the size.
                                form->FontChooser = [size](TFont& font, bool, int) {
                                    font.Size = size;
                                    return true;
                                };
                                QTest::mouseClick(form->buEditorFont, Qt::LeftButton);
                                if (!shot.isEmpty())
                                    Road().ShotWindow(form, shot);
                                PressButton(form, QStringLiteral("OK"));
                            });
        ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Options"), QStringLiteral("Editor Options")}));
        ASSERT_TRUE(dialog.Wait());
    };
    const int wanted = before == 15 ? 16 : 15;
    run(wanted, QStringLiteral("display"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(WaitFor([&] { return memo->font().pointSize() == wanted; }, 60000,
                        QStringLiteral("the editor in the new font size")));
    EXPECT_EQ(GetAppSettings()->GetEditor()->Display.EditorFont.Size, wanted);
    Road().ShotWindow(SQLEditor()->window(), QStringLiteral("editor-follows"));
    // Put back for the steps that follow.
    run(before > 0 ? before : 10, {});
    ASSERT_FALSE(HasFatalFailure());

    // The keyword colour on the Highlight page reaches the open editor's keyword style.
    const TColor keywordColor = 0x00A03010;
    TModalAnswer colours(QStringLiteral("the editor options dialog"), ByObjectName(QStringLiteral("fmBaseEditorOptions")),
                         [keywordColor](QWidget* window) {
                             auto* form = qobject_cast<TfmBaseEditorOptions*>(window);
                             ASSERT_NE(form, nullptr);
                             QTreeWidgetItem* node = FindNode(form->tlCategories, QStringLiteral("Highlight"));
                             ASSERT_NE(node, nullptr);
                             QTest::mouseClick(form->tlCategories->viewport(), Qt::LeftButton, {},
                                               form->tlCategories->visualItemRect(node).center());
                             const QList<QListWidgetItem*> found =
                                 form->lbElements->findItems(QStringLiteral("SQL keyword"), Qt::MatchExactly);
                             ASSERT_EQ(found.size(), 1) << "no SQL keyword element";
                             QTest::mouseClick(form->lbElements->viewport(), Qt::LeftButton, {},
                                               form->lbElements->visualItemRect(found.front()).center());
                             TStyleEditFrame* style = form->frHighlightStyle;
                             // A style of its own, with its own foreground.
                             if (style->cbStyle->currentIndex() == 0)
                                 style->cbStyle->setCurrentIndex(2);
                             if (style->chDefForeground->isChecked())
                                 QTest::mouseClick(style->chDefForeground, Qt::LeftButton);
                             ASSERT_TRUE(style->cbForeground->isEnabled());
                             style->cbForeground->ColorChooser = [keywordColor](TColor& color) {
                                 color = keywordColor;
                                 return true;
                             };
                             QTest::mouseClick(style->cbForeground, Qt::LeftButton);
                             Road().ShotWindow(form, QStringLiteral("keyword-colour"));
                             PressButton(form, QStringLiteral("OK"));
                         });
    Activate(Main());
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Options"), QStringLiteral("Editor Options")}));
    ASSERT_TRUE(colours.Wait());
    const auto keywordShown = [memo] {
        const int style = memo->SQLStyle(ssSQLKeyword);
        return style >= 0 && style < memo->StyleCount() ? memo->Style(style).Color : QColor();
    };
    EXPECT_TRUE(WaitFor([&] { return keywordShown() == ColorToQColor(keywordColor); }, 60000,
                        QStringLiteral("the editor's keywords in the new colour")))
        << keywordShown().name().toStdString();
    EXPECT_EQ(GetAppSettings()->GetEditor()->Colors.GetKeyAttri()->Font.Color, keywordColor);
}

// The text of the editor after a key press in it.
QString TextAfterKey(TfmIBSQLEditor* editor, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    TSQLUniMemo* memo = editor->frmEdit->smmEdit();
    Activate(memo);
    QTest::keyClick(memo, key, modifiers);
    QCoreApplication::processEvents();
    return editor->frmEdit->GetText();
}

// A key bound on the Key Mapping page works in the open editor; a keyboard template added
// in its dialog expands there with the template key; the editor's own menu opens the
// editor options.
TEST_F(Walk, S21m_ABoundKeyAndANewTemplateWorkInTheEditor)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TModalAnswer keys(QStringLiteral("the editor options dialog"), ByObjectName(QStringLiteral("fmBaseEditorOptions")),
                      [](QWidget* window) {
                          auto* form = qobject_cast<TfmBaseEditorOptions*>(window);
                          ASSERT_NE(form, nullptr);
                          QTreeWidgetItem* node = FindNode(form->tlCategories, QStringLiteral("Key Mapping"));
                          ASSERT_NE(node, nullptr);
                          QTest::mouseClick(form->tlCategories->viewport(), Qt::LeftButton, {},
                                            form->tlCategories->visualItemRect(node).center());
                          TKeyMappingFrame* page = form->frKeyMapping;
                          ASSERT_TRUE(page->FocusCommand(ecToggleComment)) << "no Comment command";
                          QTest::mouseClick(page->edKey, Qt::LeftButton);
                          QTest::keyClick(page->edKey, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
                          ASSERT_TRUE(page->buNew->isEnabled()) << page->edKey->text().toStdString();
                          QTest::mouseClick(page->buNew, Qt::LeftButton);
                          Road().ShotWindow(form, QStringLiteral("key-bound"));
                          PressButton(form, QStringLiteral("OK"));
                      });
    Activate(Main());
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Options"), QStringLiteral("Editor Options")}));
    ASSERT_TRUE(keys.Wait());
    const QString statement = QStringLiteral("select 1 from rdb$database");
    TypeStatement(editor, statement);
    const QString commented = TextAfterKey(editor, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_NE(commented, statement) << "Ctrl+Alt+K changed nothing";
    EXPECT_TRUE(commented.contains(QStringLiteral("--")) || commented.contains(QStringLiteral("/*")))
        << commented.toStdString();
    EXPECT_EQ(TextAfterKey(editor, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier), statement);

    // Options > Keyboard Templates: a new template "sf".
    TModalAnswer templates(
        QStringLiteral("the keyboard templates dialog"), ByObjectName(QStringLiteral("fmKeyTemplate")),
        [](QWidget* window) {
            auto* form = qobject_cast<TfmKeyTemplate*>(window);
            ASSERT_NE(form, nullptr);
            TModalAnswer name(QStringLiteral("the template name"), ByText(QStringLiteral("Shortcut Name")),
                              [](QWidget* box) {
                                  auto* edit = box->findChild<QLineEdit*>();
                                  ASSERT_NE(edit, nullptr);
                                  edit->selectAll();
                                  QTest::keyClicks(edit, QStringLiteral("sf"));
                                  PressButton(box, QStringLiteral("OK"));
                              });
            QTest::mouseClick(form->buAdd, Qt::LeftButton);
            ASSERT_TRUE(name.Wait());
            ASSERT_NE(form->tlTemplates->currentItem(), nullptr);
            ASSERT_EQ(form->tlTemplates->currentItem()->text(1), QStringLiteral("SF"));
            QTest::mouseClick(form->smmValue->viewport(), Qt::LeftButton);
            QTest::keyClicks(form->smmValue, QStringLiteral("SELECT * FROM "));
            Road().ShotWindow(form, QStringLiteral("template-added"));
            PressButton(form, QStringLiteral("OK"));
        });
    Activate(Main());
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Options"), QStringLiteral("Keyboard Templates")}));
    ASSERT_TRUE(templates.Wait());
    TypeStatement(editor, QStringLiteral("sf"));
    TSQLUniMemo* memo = editor->frmEdit->smmEdit();
    Activate(memo);
    QTest::keyClick(memo, Qt::Key_J, Qt::ControlModifier);
    QMenu* popup = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                        5000, QStringLiteral("the template list")));
    ASSERT_EQ(popup->actions().size(), 1);
    EXPECT_TRUE(popup->actions().front()->text().startsWith(QStringLiteral("SF"))) << popup->actions().front()->text().toStdString();
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions().front()).center());
    EXPECT_TRUE(WaitFor([&] { return editor->frmEdit->GetText() == QStringLiteral("SELECT * FROM "); }, 60000,
                        QStringLiteral("the template to expand")))
        << editor->frmEdit->GetText().toStdString();
    EXPECT_EQ(memo->CaretOffset(), 14);
    Road().ShotWindow(editor->window(), QStringLiteral("template-expanded"));

    // The editor's context menu: Properties opens the same dialog.
    TModalAnswer fromEditor(QStringLiteral("the editor options dialog from the editor's menu"),
                            ByObjectName(QStringLiteral("fmBaseEditorOptions")), Press(QStringLiteral("Cancel")));
    ASSERT_TRUE(ChooseFromContextMenu(memo->viewport(), memo->viewport()->rect().center(),
                                      QStringLiteral("sqlExternalProperties"), QStringLiteral("the editor's menu")));
    EXPECT_TRUE(fromEditor.Wait());
}

// Options > Visual Options: a scheme of the user's own with another tab style restyles the
// open SQL editor's page controls at once; the former scheme is picked again afterwards.
TEST_F(Walk, S21n_AVisualSchemeRestylesTheOpenWindows)
{
    Activate(Main());
    if (!SQLEditor()) {
        QTest::keyClick(Main(), Qt::Key_F12);
        ASSERT_TRUE(WaitFor([] { return SQLEditor() != nullptr; }, 60000, QStringLiteral("the SQL editor")));
    }
    const QList<TPageControl*> pages = SQLEditor()->findChildren<TPageControl*>();
    ASSERT_FALSE(pages.isEmpty()) << "the SQL editor has no page control";
    TAppearanceOptions* appearance = GetAppSettings()->GetAppearance();
    ASSERT_NE(appearance->GetActiveScheme(), nullptr);
    const QString former = appearance->GetActiveScheme()->SchemeName;
    auto run = [this](const std::function<void(TAppearFrame*)>& change, const QString& shot) {
        Activate(Main());
        TModalAnswer dialog(QStringLiteral("the visual options dialog"), ByObjectName(QStringLiteral("fmVisualOpts")),
                            [this, change, shot](QWidget* window) {
                                auto* form = qobject_cast<TfmVisualOpts*>(window);
                                ASSERT_NE(form, nullptr);
                                change(form->frmAppear);
                                if (!shot.isEmpty())
                                    Road().ShotWindow(form, shot);
                                PressButton(form, QStringLiteral("OK"));
                            });
        ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Options"), QStringLiteral("Visual Options")}));
        ASSERT_TRUE(dialog.Wait());
    };
    bool documentMode = false;
    run(
        [&documentMode](TAppearFrame* frame) {
            QTreeWidgetItem* node = FindNode(frame->tlCategories, QStringLiteral("Page Controls"));
            ASSERT_NE(node, nullptr);
            QTest::mouseClick(frame->tlCategories->viewport(), Qt::LeftButton, {},
                              frame->tlCategories->visualItemRect(node).center());
            ASSERT_TRUE(frame->cbTabStyle->isVisible()) << "the Page Controls page is not shown";
            // The other tab style than the scheme's: the look becomes custom.
            const int style = frame->cbTabStyle->currentIndex() == 1 ? 0 : 1;
            documentMode = style == 1;
            frame->cbTabStyle->setCurrentIndex(style);
            EXPECT_EQ(frame->cbScheme->currentIndex(), -1);
            frame->AskSchemeName = [](QString& name) {
                name = QStringLiteral("Walk scheme");
                return true;
            };
            QTest::mouseClick(frame->buSave, Qt::LeftButton);
            EXPECT_EQ(frame->cbScheme->currentText(), QStringLiteral("Walk scheme"));
        },
        QStringLiteral("visual-options"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(appearance->GetActiveScheme(), nullptr);
    EXPECT_EQ(appearance->GetActiveScheme()->SchemeName, QStringLiteral("Walk scheme"));
    EXPECT_TRUE(WaitFor([&] {
        return std::any_of(pages.begin(), pages.end(),
                           [&](TPageControl* p) { return p->documentMode() == documentMode; });
    }, 60000, QStringLiteral("the SQL editor's pages in the new tab style")));
    Road().ShotWindow(Main(), QStringLiteral("visual-options-follow"));
    // Put back for the steps that follow.
    run([former](TAppearFrame* frame) { frame->cbScheme->setCurrentIndex(frame->cbScheme->findText(former)); }, {});
    ASSERT_NE(appearance->GetActiveScheme(), nullptr);
    EXPECT_EQ(appearance->GetActiveScheme()->SchemeName, former);
}

TEST_F(Walk, S21f_TruncateATableFromItsEditor)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    for (const char* sql :
         {"CREATE TABLE WALK_PURGE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
          "CREATE TABLE WALK_PURGE_LOG (ID INTEGER)",
          "CREATE TRIGGER WALK_PURGE_BD FOR WALK_PURGE BEFORE DELETE AS BEGIN "
          "INSERT INTO WALK_PURGE_LOG VALUES (OLD.ID); END",
          "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 25) DO BEGIN "
          "INSERT INTO WALK_PURGE VALUES (:I, 'row ' || :I); I = I + 1; END END"})
        ASSERT_TRUE(Road().Admin.exec(QString::fromLatin1(sql))) << Road().Admin.error().toStdString();
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    ASSERT_NE(dbNode, nullptr);
    QTreeWidgetItem* tables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
    ASSERT_NE(tables, nullptr);
    Tree()->scrollToItem(tables);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(tables).center());
    QTest::keyClick(Tree()->viewport(), Qt::Key_F5);
    TfmTableView* editor = OpenFromFolder<TfmTableView>(QStringLiteral("Tables"), QStringLiteral("WALK_PURGE"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return editor->aPurge->isEnabled(); }, 60000, QStringLiteral("the Purge Table tool")));
    TModalAnswer dialog(QStringLiteral("the Purge Table dialog"), ByObjectName(QStringLiteral("fmTruncateTable")),
                        [](QWidget* window) {
                            auto* purge = qobject_cast<TfmTruncateTable*>(window);
                            ASSERT_NE(purge, nullptr);
                            EXPECT_TRUE(purge->laWarning->text().contains(QStringLiteral("WALK_PURGE table")));
                            EXPECT_TRUE(purge->frmOptions->DeactivateTriggers());
                            Road().ShotWindow(purge, QStringLiteral("purge-table"));
                            PressButton(purge, QStringLiteral("OK"));
                        },
                        60000);
    Activate(editor->window());
    editor->aPurge->trigger();
    EXPECT_TRUE(dialog.Wait());
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from WALK_PURGE")), QStringLiteral("0"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from WALK_PURGE_LOG")), QStringLiteral("0"))
        << "the trigger fired during the purge";
    EXPECT_EQ(Road().ServerValue(QStringLiteral(
                  "select coalesce(rdb$trigger_inactive, 0) from rdb$triggers where rdb$trigger_name = 'WALK_PURGE_BD'")),
              QStringLiteral("0"));
    CloseWindow(editor);
}

// The explorer's Duplicate Object on a scratch table: the wizard proposes WALK_DUP_NEW and
// its key under a new name, copies the rows with the definition, and the explorer shows the
// copy with its editor open.
TEST_F(Walk, S21g_DuplicateATableFromTheExplorer)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table WALK_DUP (ID integer not null constraint PK_WALK_DUP "
                                                 "primary key, NAME varchar(20))")))
        << Road().Admin.error().toStdString();
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("insert into WALK_DUP values (1, 'one')")))
        << Road().Admin.error().toStdString();
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    Explorer()->RefreshKindFolder(ogTables, db, true, true);
    QTreeWidgetItem* table = nullptr;
    ClickTableNode(QStringLiteral("WALK_DUP"), table);
    if (HasFatalFailure())
        return;
    // Off while the explorer reads the clicked node in the background; a user waits for it.
    ASSERT_TRUE(WaitFor([this] { return Explorer()->aDuplicateObject->isEnabled(); }, 60000,
                        QStringLiteral("aDuplicateObject to be enabled")));
    TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                         CommitOnceTheRunEnds(QStringLiteral("duplicate-compile")));
    compile.SetOptional();
    TModalAnswer wizard(QStringLiteral("the duplicate wizard"), ByObjectName(QStringLiteral("fmIBDuplicateWizard")),
                        [](QWidget* window) {
                            auto* form = qobject_cast<TfmIBDuplicateWizard*>(window);
                            ASSERT_NE(form, nullptr);
                            EXPECT_EQ(form->ActivePage(), form->tsNewObjectParam);
                            EXPECT_EQ(form->edName->text(), QStringLiteral("WALK_DUP_NEW"));
                            form->chCopyData->setChecked(true);
                            Road().ShotWindow(form, QStringLiteral("duplicate-new-name"));
                            form->Next();
                            ASSERT_EQ(form->ActivePage(), form->tsObjectDetails);
                            Road().ShotWindow(form, QStringLiteral("duplicate-details"));
                            TcxTreeListNode* key = form->DetailNode(QStringLiteral("PK_WALK_DUP"));
                            ASSERT_NE(key, nullptr);
                            EXPECT_EQ(key->Values(TfmIBDuplicateWizard::NameColumn).toString(),
                                      QStringLiteral("PK_WALK_DUP_NEW"));
                            form->Next();
                            ASSERT_EQ(form->ActivePage(), form->tsFinish);
                            Road().ShotWindow(form, QStringLiteral("duplicate-definition"));
                            QTest::mouseClick(form->RunButton(), Qt::LeftButton);
                        });
    Explorer()->aDuplicateObject->trigger();
    EXPECT_TRUE(wizard.Wait());
    EXPECT_TRUE(compile.Wait());
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from WALK_DUP_NEW")).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from rdb$relation_constraints where "
                                                "rdb$constraint_name = 'PK_WALK_DUP_NEW'")).trimmed(),
              QStringLiteral("1"));
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(dbNode, nullptr);
    QTreeWidgetItem* tables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(WaitFor([&] { return FindNode(Tree(), QStringLiteral("WALK_DUP_NEW"), tables) != nullptr; }, 60000,
                        QStringLiteral("the copy in the explorer")));
    TfmTableView* editor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (editor = FormShownAfter<TfmTableView>(FStepMark)) != nullptr; }, 60000,
                        QStringLiteral("the copy's editor")));
    EXPECT_EQ(editor->GetObjectName(), QStringLiteral("WALK_DUP_NEW"));
    QPointer<TfmTableView> closing(editor);
    CloseWindow(editor);
    EXPECT_TRUE(WaitFor([&] { return !closing; }, 60000, QStringLiteral("the table editor to close")));
}

// Two tables selected in the explorer and dropped: one question, one compile dialog that
// lists both DROP statements; after Commit the server has neither.
TEST_F(Walk, S21g2_DropTwoTablesThroughTheCompileDialog)
{
    // Created through an attachment of its own that goes: an attachment that created a table
    // keeps it in use for others' DROP.
    {
        test::IscTestDb setup;
        ASSERT_TRUE(setup.attach(test::FbTestEnv::get().remote(Road().EmployeePath))) << setup.error().toStdString();
        for (const char* table : {"WALK_DROP_A", "WALK_DROP_B"})
            ASSERT_TRUE(setup.exec(QStringLiteral("create table %1 (ID integer)").arg(QLatin1String(table))))
                << setup.error().toStdString();
        setup.detach();
    }
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    Explorer()->RefreshKindFolder(ogTables, db, true, true);
    QTreeWidgetItem* first = nullptr;
    ClickTableNode(QStringLiteral("WALK_DROP_A"), first);
    if (HasFatalFailure())
        return;
    QTreeWidgetItem* second = FindNode(Tree(), QStringLiteral("WALK_DROP_B"), first->parent());
    ASSERT_NE(second, nullptr);
    Tree()->scrollToItem(second);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::ControlModifier, Tree()->visualItemRect(second).center());
    ASSERT_TRUE(first->isSelected() && second->isSelected());
    Road().ShotWindow(Explorer()->window(), QStringLiteral("two-tables"));
    const bool showDialog = SuccessCompileSetting();
    SuccessCompileSetting() = true;
    QStringList listed;
    TModalAnswer question(QStringLiteral("the drop question"), ByText(QStringLiteral("Are you sure to drop")),
                          Press(QStringLiteral("Yes")));
    question.SetOptional();
    TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                         [&listed](QWidget* w) {
                             auto* dialog = static_cast<TfmCompile*>(w);
                             for (int64_t i = 0; i < dialog->Sequence()->Count(); ++i)
                                 listed << dialog->Sequence()->GetItem(i)->GetSQLText().trimmed();
                             CommitOnceTheRunEnds(QStringLiteral("drop-compile"))(w);
                         });
    // Off while the explorer reads the clicked node in the background; a user waits for it.
    ASSERT_TRUE(WaitFor([this] { return Explorer()->aDropObject->isEnabled(); }, 60000,
                        QStringLiteral("aDropObject to be enabled")));
    Explorer()->aDropObject->trigger();
    question.Wait();
    EXPECT_TRUE(compile.Wait());
    SuccessCompileSetting() = showDialog;
    EXPECT_EQ(listed, (QStringList{QStringLiteral("DROP TABLE WALK_DROP_A;"), QStringLiteral("DROP TABLE WALK_DROP_B;")}));
    EXPECT_TRUE(WaitFor([&] {
        return Road().ServerValue(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name "
                                                 "starting with 'WALK_DROP_'")).trimmed() == QLatin1String("0");
    }, 60000, QStringLiteral("the tables gone on the server")));
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(dbNode, nullptr);
    QTreeWidgetItem* tables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(FindNode(Tree(), QStringLiteral("WALK_DROP_A"), tables), nullptr);
    EXPECT_EQ(FindNode(Tree(), QStringLiteral("WALK_DROP_B"), tables), nullptr);
    Road().Shot();
}

// Database > Drop Database on a registered scratch database: the question first, then the
// file is gone and the registration with it.
TEST_F(Walk, S21g3_DropADatabaseFromTheDatabaseMenu)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("walk-dropped"));
    {
        test::IscTestDb created;
        ASSERT_TRUE(created.create(env.remote(path))) << created.error().toStdString();
        created.detach();
    }
    TIFRepository* repository = Repository();
    ASSERT_NE(repository, nullptr);
    TIFDatabase* db = repository->AddIFDatabase();
    db->SetAlias("walk_dropped");
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    Explorer()->RebuildTree();
    ASSERT_TRUE(Explorer()->ConnectDatabase(db, false, true));
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    Activate(Tree());
    Tree()->scrollToItem(node);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor([this] {
        TAction* drop = Main()->Action(QStringLiteral("aDropDB"));
        return drop && drop->isEnabled();
    }, 60000, QStringLiteral("Drop Database to be enabled")));
    TModalAnswer question(QStringLiteral("the drop question"),
                          ByText(QStringLiteral("Are you sure you want to drop the database \"walk_dropped\"?")),
                          [](QWidget* box) {
                              Road().ShotWindow(box, QStringLiteral("drop-database-question"));
                              PressButton(box, QStringLiteral("OK"));
                          });
    TModalAnswer unregister(QStringLiteral("the unregister question"), ByText(QStringLiteral("Unregister database 'walk_dropped'?")),
                            Press(QStringLiteral("Yes")));
    unregister.SetOptional();
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Drop Database")}));
    EXPECT_TRUE(question.Wait());
    unregister.Wait();
    test::IscTestDb probe;
    EXPECT_TRUE(WaitFor([&] { return !probe.attach(env.remote(path)); }, 60000, QStringLiteral("the file gone")));
    EXPECT_TRUE(WaitFor([&] {
        for (int i = 0; i < repository->GetDatabases()->Count(); ++i)
            if (repository->GetDatabases()->GetItem(i)->GetAlias() == "walk_dropped")
                return false;
        return true;
    }, 60000, QStringLiteral("the registration gone")));
    Road().Shot();
}

// The rows of every table and the non-null values of every BLOB column of a database.
QStringList RowAndBlobCounts(test::IscTestDb& db)
{
    QStringList counts;
    QList<QStringList> tables, columns, rows;
    db.query(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                            "and rdb$view_blr is null and rdb$relation_type = 0 order by 1"),
             &tables);
    for (const QStringList& table : tables) {
        db.query(QStringLiteral("select count(*) from \"%1\"").arg(table[0]), &rows);
        counts << table[0] + QStringLiteral(": ") + rows.value(0).value(0);
    }
    db.query(QStringLiteral("select trim(rf.rdb$relation_name), trim(rf.rdb$field_name) from rdb$relation_fields rf "
                            "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source join rdb$relations r on "
                            "r.rdb$relation_name = rf.rdb$relation_name where f.rdb$field_type = 261 and "
                            "f.rdb$computed_source is null and coalesce(r.rdb$system_flag, 0) = 0 and "
                            "r.rdb$view_blr is null and r.rdb$relation_type = 0 order by 1, 2"),
             &columns);
    for (const QStringList& column : columns) {
        db.query(QStringLiteral("select count(\"%2\") from \"%1\"").arg(column[0], column[1]), &rows);
        counts << column[0] + QLatin1Char('.') + column[1] + QStringLiteral(": ") + rows.value(0).value(0);
    }
    return counts;
}

// The explorer's Tasks menu extracts the walk's database (character set NONE, registered with
// NONE), structure and data with its BLOBs as strings, into a script file in the database's
// own character set; the finish page names the array fields it leaves out. isql-fb runs the
// script into a fresh database, which then holds every row and every BLOB value.
TEST_F(Walk, S21h_ExtractADatabaseToAFile)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    if (!db->GetConnected()) {
        ASSERT_TRUE(Explorer()->ConnectDatabase(db, true));
    }
    QPointer<TfmExtractMetadata> wizard =
        OpenDatabaseTask<TfmExtractMetadata>(QStringLiteral("aExtractDB"), QStringLiteral("the Extract Database wizard"));
    ASSERT_FALSE(wizard.isNull());
    ASSERT_EQ(wizard->ChosenDatabase(), db);
    QTest::mouseClick(wizard->cbExtractAll, Qt::LeftButton);
    ASSERT_TRUE(wizard->cbExtractAll->isChecked());
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsFile) << "the database was not bound";
    const QString file = QFileInfo(Road().EmployeePath).absolutePath() + QStringLiteral("/walk-extract.sql");
    QFile::remove(file);
    wizard->frmScriptDest->edFileName->clear();
    QTest::keyClicks(wizard->frmScriptDest->edFileName, file);
    QComboBox* charset = wizard->frmScriptDest->cbFileCharset;
    charset->setCurrentIndex(charset->findText(QStringLiteral("Database default")));
    ASSERT_EQ(charset->currentText(), QStringLiteral("Database default"));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsBlob);
    QTest::mouseClick(wizard->frmBlob->rbBlobStrings, Qt::LeftButton);
    ASSERT_TRUE(wizard->frmBlob->rbBlobStrings->isChecked());
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsOptions);
    // The copy is made in a database of its own.
    QTest::mouseClick(wizard->chAddCreate, Qt::LeftButton);
    ASSERT_FALSE(wizard->chAddCreate->isChecked());
    Road().ShotWindow(wizard, QStringLiteral("extract-options"));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
    EXPECT_TRUE(wizard->laLeftOut->isVisible());
    EXPECT_TRUE(wizard->laLeftOut->text().contains(QStringLiteral("JOB.LANGUAGE_REQ"))) << wizard->laLeftOut->text().toStdString();
    EXPECT_FALSE(wizard->laLeftOut->text().contains(QStringLiteral("JOB.JOB_REQUIREMENT"))) << wizard->laLeftOut->text().toStdString();
    Road().ShotWindow(wizard, QStringLiteral("extract-summary"));
    ASSERT_TRUE(wizard->cbLoadToEditor->isChecked());
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return wizard && wizard->ThreadFinished; }, 120000, QStringLiteral("the extraction to end")));
    ASSERT_TRUE(WaitFor([&] { return wizard->ProgressFrame->Completed; }, 60000, QStringLiteral("the log to end")));
    const QString log = wizard->ProgressFrame->LogLines().join(QLatin1Char('\n'));
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Process completed successfully!")) << log.toStdString();
    QFile script(file);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray text = script.readAll();
    script.close();
    EXPECT_TRUE(text.contains("CREATE TABLE COUNTRY")) << text.left(1000).toStdString();
    EXPECT_FALSE(text.contains('\0')) << "16-bit text";
    EXPECT_TRUE(text.trimmed().endsWith("COMMIT WORK;")) << text.right(300).toStdString();
    Road().ShotWindow(wizard, QStringLiteral("extract-finished"));
    wizard->close();
    EXPECT_TRUE(WaitFor([&] { return wizard.isNull(); }, 60000, QStringLiteral("the wizard to go")));
    // "Load script to Script Editor": the SQL Script window reads the script as written.
    QPointer<TfmIBSQLScript> loaded;
    ASSERT_TRUE(WaitFor([&] { return (loaded = qobject_cast<TfmIBSQLScript*>(PickedScriptWindow())) != nullptr; }, 60000,
                        QStringLiteral("the SQL Script window with the script")));
    const QString shown = loaded->frmEdit->GetText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/* "))) << shown.left(200).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("CREATE TABLE COUNTRY"))) << shown.left(1000).toStdString();
    EXPECT_TRUE(shown.trimmed().endsWith(QStringLiteral("COMMIT WORK;"))) << shown.right(300).toStdString();
    Road().ShotWindow(loaded, QStringLiteral("extract-script"));
    {
        TModalAnswer save(QStringLiteral("the save question"), ByText(QStringLiteral("Save changes?")),
                          Press(QStringLiteral("No")));
        save.SetOptional();
        CloseWindow(loaded);
        save.Wait();
    }
    EXPECT_TRUE(WaitFor([&] { return loaded.isNull(); }, 60000, QStringLiteral("the SQL Script window to go")));

    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString copyPath = env.newDatabasePath(QStringLiteral("walk-extract-copy"));
    test::IscTestDb copy;
    ASSERT_TRUE(copy.create(env.remote(copyPath), QStringLiteral("NONE"))) << copy.error().toStdString();
    copy.detach();
    QString isql;
    EXPECT_TRUE(test::RunIsqlWith({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), file, env.remote(copyPath)},
                                  &isql))
        << isql.toStdString();
    test::IscTestDb source;
    ASSERT_TRUE(source.attach(Road().EmployeeConnection()));
    QStringList expected = RowAndBlobCounts(source);
    source.detach();
    // The program's own service tables are no objects of the database to extract.
    expected.removeIf([](const QString& line) {
        IServerKind* kind = GetServerKind();
        return kind && kind->IsServiceObjectName(line.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('.'), 0, 0));
    });
    ASSERT_TRUE(copy.attach(env.remote(copyPath)));
    EXPECT_TRUE(expected.contains(QStringLiteral("JOB.JOB_REQUIREMENT: 29"))) << expected.join('\n').toStdString();
    EXPECT_EQ(RowAndBlobCounts(copy).join('\n').toStdString(), expected.join('\n').toStdString());
    copy.drop();
    QFile::remove(file);
}

// The explorer's COUNTRY › Data Manipulation › "Export Data as SQL Script...": the wizard
// writes the table's rows as a Firebird script file with its CREATE TABLE; the log ends
// successfully, and isql-fb loads the file into a fresh database with the same rows.
TEST_F(Walk, S21h2_ExportATableAsAnSqlScript)
{
    QPointer<TfmIBExportSQLScriptWizard> wizard = OpenSqlScriptWizard(QStringLiteral("COUNTRY"));
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->SourceTableName, QStringLiteral("COUNTRY"));
    EXPECT_EQ(wizard->Dialect(), 1) << "InterBase/Firebird first";
    ClickIndicator(wizard->chCreateTable);
    ASSERT_TRUE(wizard->chCreateTable->isChecked());
    Road().ShotWindow(wizard, QStringLiteral("sqlscript-destination-server"));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsDest);
    EXPECT_EQ(wizard->edTableName->text(), QStringLiteral("COUNTRY"));
    EXPECT_FALSE(wizard->edSchemaName->isVisible());
    const QString file = QFileInfo(Road().EmployeePath).absolutePath() + QStringLiteral("/walk-country.sql");
    QFile::remove(file);
    ClickIndicator(wizard->frmScriptDest->rbFile);
    ASSERT_TRUE(wizard->frmScriptDest->rbFile->isChecked());
    wizard->frmScriptDest->edFileName->clear();
    QTest::keyClicks(wizard->frmScriptDest->edFileName, file);
    QComboBox* charset = wizard->frmScriptDest->cbFileCharset;
    charset->setCurrentIndex(charset->findText(QStringLiteral("Database default")));
    Road().ShotWindow(wizard, QStringLiteral("sqlscript-destination"));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsBlob);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsFields);
    // Every column of the table, as many as the server holds (earlier steps add some).
    {
        test::IscTestDb columns;
        ASSERT_TRUE(columns.attach(Road().EmployeeConnection()));
        QList<QStringList> count;
        columns.query(QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'COUNTRY'"),
                      &count);
        columns.detach();
        ASSERT_EQ(count.size(), 1);
        EXPECT_EQ(wizard->dlFieldsList->SelectedList()->Count(), count[0].value(0).toInt());
    }
    Road().ShotWindow(wizard, QStringLiteral("sqlscript-fields"));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsEditTable);
    EXPECT_TRUE(wizard->frmEditTable->GetText().startsWith(QStringLiteral("CREATE TABLE COUNTRY")))
        << wizard->frmEditTable->GetText().toStdString();
    Road().ShotWindow(wizard, QStringLiteral("sqlscript-edit-table"));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsOptions);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
    ClickIndicator(wizard->chLoadScript);
    ASSERT_FALSE(wizard->chLoadScript->isChecked());
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return wizard && wizard->ThreadFinished; }, 60000, QStringLiteral("the export to end")));
    ASSERT_TRUE(WaitFor([&] { return wizard->ProgressFrame->Completed; }, 60000, QStringLiteral("the log to end")));
    const QString log = wizard->ProgressFrame->LogLines().join(QLatin1Char('\n'));
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Process completed successfully!")) << log.toStdString();
    Road().ShotWindow(wizard, QStringLiteral("sqlscript-finished"));
    wizard->close();
    EXPECT_TRUE(WaitFor([&] { return wizard.isNull(); }, 60000, QStringLiteral("the wizard to go")));

    QFile script(file);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray text = script.readAll();
    script.close();
    test::IscTestDb source;
    ASSERT_TRUE(source.attach(Road().EmployeeConnection()));
    QList<QStringList> rows;
    source.query(QStringLiteral("select country, currency from country order by 1"), &rows);
    source.detach();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(text.startsWith("CREATE TABLE COUNTRY")) << text.left(300).toStdString();
    EXPECT_EQ(text.count("INSERT INTO COUNTRY"), rows.size()) << text.left(1500).toStdString();
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString copyPath = env.newDatabasePath(QStringLiteral("walk-sqlscript-copy"));
    test::IscTestDb copy;
    ASSERT_TRUE(copy.create(env.remote(copyPath), QStringLiteral("NONE"))) << copy.error().toStdString();
    copy.detach();
    QString isql;
    EXPECT_TRUE(test::RunIsqlWith({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), file, env.remote(copyPath)},
                                  &isql))
        << isql.toStdString();
    ASSERT_TRUE(copy.attach(env.remote(copyPath)));
    QList<QStringList> copied;
    copy.query(QStringLiteral("select country, currency from country order by 1"), &copied);
    EXPECT_EQ(copied, rows);
    copy.drop();
    QFile::remove(file);
}

// The Export as SQL Script wizard on a table of doubles the server's own literal reading
// gets wrong or refuses: isql loads the script into a copy holding the very same doubles.
TEST_F(Walk, S21h2a_AnSqlScriptOfEdgeDoublesLoadsBackInIsql)
{
    QPointer<TfmIBExportSQLScriptWizard> wizard = OpenSqlScriptWizard(QStringLiteral("WALK_DOUBLES"));
    ASSERT_TRUE(wizard);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsDest);
    const QString file =
        QFileInfo(Road().EmployeePath).absolutePath() + QStringLiteral("/walk-doubles.sql");
    QFile::remove(file);
    ClickIndicator(wizard->frmScriptDest->rbFile);
    ASSERT_TRUE(wizard->frmScriptDest->rbFile->isChecked());
    wizard->frmScriptDest->edFileName->clear();
    QTest::keyClicks(wizard->frmScriptDest->edFileName, file);
    while (wizard->ActivePage() != wizard->tsFinish) {
        QWidget* page = wizard->ActivePage();
        wizard->Next();
        ASSERT_NE(wizard->ActivePage(), page) << "the wizard stays on a page";
    }
    ClickIndicator(wizard->chLoadScript);
    ASSERT_FALSE(wizard->chLoadScript->isChecked());
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return wizard && wizard->ThreadFinished; }, 60000,
                        QStringLiteral("the export to end")));
    ASSERT_TRUE(WaitFor([&] { return wizard->ProgressFrame->Completed; }, 60000,
                        QStringLiteral("the log to end")));
    EXPECT_EQ(wizard->ProgressFrame->StatusText(),
              QStringLiteral("Process completed successfully!"))
        << wizard->ProgressFrame->LogLines().join(QLatin1Char('\n')).toStdString();
    wizard->close();
    EXPECT_TRUE(
        WaitFor([&] { return wizard.isNull(); }, 60000, QStringLiteral("the wizard to go")));

    const QString select = QStringLiteral("select id, dp from walk_doubles order by id");
    test::IscTestDb source;
    ASSERT_TRUE(source.attach(Road().EmployeeConnection()));
    QList<QStringList> rows;
    source.query(select, &rows);
    source.detach();
    ASSERT_EQ(rows.size(), 5);
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString copyPath = env.newDatabasePath(QStringLiteral("walk-doubles-copy"));
    test::IscTestDb copy;
    ASSERT_TRUE(copy.create(env.remote(copyPath), QStringLiteral("NONE")))
        << copy.error().toStdString();
    ASSERT_TRUE(copy.exec(QStringLiteral(
        "create table walk_doubles (id integer not null primary key, dp double precision)")))
        << copy.error().toStdString();
    copy.detach();
    QString isql;
    EXPECT_TRUE(test::RunIsqlWith({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"),
                                   file, env.remote(copyPath)},
                                  &isql))
        << isql.toStdString();
    ASSERT_TRUE(copy.attach(env.remote(copyPath)));
    QList<QStringList> copied;
    copy.query(select, &copied);
    // The doubles as 17 significant digits: equal texts are equal doubles.
    EXPECT_EQ(copied, rows);
    copy.drop();
    QFile::remove(file);
}

// CSV with the wizard's defaults: Debian's python3 csv module reads every value as the
// server holds it (no grouping in numbers, the decimals' scale, ISO timestamps).
TEST_F(Walk, S21h2b_ExportATableToCsvWithTheDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("employee.csv"));
    ASSERT_NO_FATAL_FAILURE(ExportEmployeeWithTheDefaults(7, "CSV file", file, QStringLiteral("table-export")));

    QStringList read;
    ASSERT_NO_FATAL_FAILURE(PythonLines(QStringLiteral("import csv, sys\nfor row in csv.reader(open(sys.argv[1], newline='', "
                                                       "encoding='utf-8-sig')): print('|'.join(row))"),
                                        file, read));
    const QStringList header = read.takeFirst().split(QLatin1Char('|'));
    ASSERT_TRUE(header.contains(QStringLiteral("SALARY"))) << header.join(',').toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(Road().Admin.query(QStringLiteral("select %1 from EMPLOYEE").arg(header.join(QLatin1Char(','))), &rows))
        << Road().Admin.error().toStdString();
    QStringList server;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << cell.trimmed();
        server << cells.join(QLatin1Char('|'));
    }
    QStringList got;
    for (const QString& line : read) {
        QStringList cells;
        for (const QString& cell : line.split(QLatin1Char('|')))
            cells << cell.trimmed();
        got << cells.join(QLatin1Char('|'));
    }
    std::sort(got.begin(), got.end());
    std::sort(server.begin(), server.end());
    EXPECT_EQ(got, server);
}

// "MS Excel" (XLSX) with the wizard's defaults: openpyxl in read-only mode reads the caption
// row and every value as the server holds it (numbers as numbers, timestamps as dates).
TEST_F(Walk, S21h2c_ExportATableToXlsxWithTheDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("employee.xlsx"));
    ASSERT_NO_FATAL_FAILURE(ExportEmployeeWithTheDefaults(13, "MS Excel", file, QStringLiteral("table-export-xlsx")));
    QStringList read;
    ASSERT_NO_FATAL_FAILURE(PythonLines(
        QStringLiteral("import sys, datetime, openpyxl\n"
                       "def text(v):\n"
                       "    if v is None: return ''\n"
                       "    if isinstance(v, datetime.datetime): return v.strftime('%Y-%m-%d %H:%M:%S.') + '%04d' % (v.microsecond // 100)\n"
                       "    if isinstance(v, datetime.date): return v.isoformat()\n"
                       "    return repr(v) if isinstance(v, float) else str(v)\n"
                       "for row in openpyxl.load_workbook(sys.argv[1], read_only=True).active.iter_rows(values_only=True):\n"
                       "    print('|'.join(text(v) for v in row))\n"),
        file, read));
    const QStringList header = read.takeFirst().split(QLatin1Char('|'));
    ASSERT_TRUE(header.contains(QStringLiteral("SALARY")) && header.contains(QStringLiteral("HIRE_DATE")))
        << header.join(',').toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(Road().Admin.query(QStringLiteral("select %1 from EMPLOYEE").arg(header.join(QLatin1Char(','))), &rows))
        << Road().Admin.error().toStdString();
    // A number compares as a double, a text as it is but its CHAR blanks.
    const auto same = [](const QString& got, const QString& server) {
        bool a = false, b = false;
        const double x = got.toDouble(&a), y = server.trimmed().toDouble(&b);
        return (a && b) ? x == y : got == server.trimmed();
    };
    ASSERT_EQ(read.size(), rows.size()) << read.join(QLatin1Char('\n')).left(2000).toStdString();
    QStringList unmatched;
    for (const QStringList& row : rows) {
        bool found = false;
        for (const QString& line : read) {
            const QStringList cells = line.split(QLatin1Char('|'));
            bool equal = cells.size() == row.size();
            for (int c = 0; equal && c < row.size(); ++c)
                equal = same(cells[c], row[c]);
            if (equal) {
                found = true;
                break;
            }
        }
        if (!found)
            unmatched << row.join(QLatin1Char('|'));
    }
    EXPECT_TRUE(unmatched.isEmpty()) << "the server's rows not in the file:\n"
                                     << unmatched.join(QLatin1Char('\n')).left(1500).toStdString()
                                     << "\nthe file's rows:\n" << read.join(QLatin1Char('\n')).left(1500).toStdString();
}

// PDF with the wizard's defaults: pdftotext finds every caption and every name of the table
// on the pages, none dropped. Read in the order the file draws them, the lines of a cell
// follow each other: a value that breaks inside its cell compares without the breaks.
TEST_F(Walk, S21h2d_ExportATableToPdfWithTheDefaults)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils (tools/packages-test.txt)";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("employee.pdf"));
    ASSERT_NO_FATAL_FAILURE(ExportEmployeeWithTheDefaults(5, "PDF", file, QStringLiteral("table-export-pdf")));
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-raw"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    ASSERT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput()).remove(blanks);
    QList<QStringList> columns;
    ASSERT_TRUE(Road().Admin.query(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields "
                                                  "where rdb$relation_name = 'EMPLOYEE'"),
                                   &columns))
        << Road().Admin.error().toStdString();
    ASSERT_FALSE(columns.isEmpty());
    for (const QStringList& column : columns)
        EXPECT_TRUE(shown.contains(column.value(0).trimmed())) << column.value(0).toStdString();
    QList<QStringList> names;
    ASSERT_TRUE(Road().Admin.query(QStringLiteral("select emp_no, first_name, last_name from EMPLOYEE"), &names))
        << Road().Admin.error().toStdString();
    for (const QStringList& row : names)
        for (const QString& cell : row)
            EXPECT_TRUE(shown.contains(QString(cell).remove(blanks))) << cell.toStdString();
}

// The SQL editor's result grid › "Export as SQL Script...": the grid's loaded rows go to the
// script-editor destination, and an SQL Script window opens holding their INSERTs.
TEST_F(Walk, S21h3_ExportAResultGridToTheScriptEditor)
{
    TfmIBSQLEditor* editor = SQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select country, currency from country order by country"));
    RunWithF9(editor);
    ASSERT_FALSE(editor->RunFailed()) << editor->mmMessage->toPlainText().toStdString();
    QTableView* table = ResultsTable(editor);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(WaitFor([&] { return table->model()->rowCount() > 0; }, 60000, QStringLiteral("the rows in the grid")));
    const int rows = table->model()->rowCount();
    const QPoint at = table->visualRect(table->model()->index(0, 0)).center();
    ASSERT_TRUE(ChooseFromContextMenu(table->viewport(), at, QStringLiteral("aExportAsInsert"),
                                      QStringLiteral("the result grid's pop-up menu")));
    QPointer<TfmIBExportSQLScriptWizard> wizard;
    ASSERT_TRUE(WaitFor([&] { return (wizard = FormShownAfter<TfmIBExportSQLScriptWizard>(FStepMark)) != nullptr; }, 60000,
                        QStringLiteral("the Export as SQL Script wizard")));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsDest);
    EXPECT_TRUE(wizard->UseCopiedData) << "a small result is exported from the grid's rows";
    EXPECT_TRUE(wizard->frmScriptDest->IsScript());
    Road().ShotWindow(wizard, QStringLiteral("sqlscript-grid-destination"));
    while (wizard->ActivePage() != wizard->tsFinish) {
        QWidget* before = wizard->ActivePage();
        wizard->Next();
        ASSERT_NE(wizard->ActivePage(), before);
    }
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return wizard && wizard->ThreadFinished; }, 60000, QStringLiteral("the export to end")));
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Process completed successfully!"))
        << wizard->ProgressFrame->LogLines().join(QLatin1Char('\n')).toStdString();
    QPointer<TfmIBSQLScript> loaded;
    ASSERT_TRUE(WaitFor([&] { return (loaded = qobject_cast<TfmIBSQLScript*>(PickedScriptWindow())) != nullptr; }, 60000,
                        QStringLiteral("the SQL Script window with the script")));
    // The file loads in the background.
    ASSERT_TRUE(WaitFor([&] { return loaded->frmEdit->GetText().count(QStringLiteral("INSERT INTO")) == rows; }, 60000,
                        QStringLiteral("the script's INSERTs in the window")))
        << loaded->frmEdit->GetText().left(1000).toStdString();
    EXPECT_TRUE(loaded->frmEdit->GetText().contains(QStringLiteral("'USA'")));
    // An unnamed script: the window names no file of its own.
    EXPECT_TRUE(loaded->Untitled());
    EXPECT_TRUE(loaded->GetFileName().isEmpty()) << loaded->GetFileName().toStdString();
    Road().ShotWindow(loaded, QStringLiteral("sqlscript-grid-script"));
    wizard->close();
    {
        TModalAnswer save(QStringLiteral("the save question"), ByText(QStringLiteral("Save changes?")),
                          Press(QStringLiteral("No")));
        save.SetOptional();
        CloseWindow(loaded);
        save.Wait();
    }
    EXPECT_TRUE(WaitFor([&] { return loaded.isNull(); }, 60000, QStringLiteral("the SQL Script window to go")));
}

// Tools > Print Metadata: the user lists the tables, chooses COUNTRY, previews the report
// (prepared in the background) and keeps it as a PDF that shows the table's fields.
TEST_F(Walk, S21i_PrintMetadataToAPdf)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Print Metadata")}));
    QPointer<TfmIBPrintMetadata> window;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TfmIBPrintMetadata*>(widget); found && found->isVisible())
                window = found;
        return !window.isNull();
    }, 60000, QStringLiteral("the Print Metadata window to open")));
    ASSERT_EQ(window->GetDatabase(), db);
    window->KindAction(nkTable)->trigger();
    TcxTreeListNode* country = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        country = window->tlAvailable->FindNodeByText(QStringLiteral("COUNTRY"), 0);
        return country != nullptr;
    }, 60000, QStringLiteral("COUNTRY among the available tables")));
    window->tlAvailable->scrollToItem(country);
    QTest::mouseDClick(window->tlAvailable->viewport(), Qt::LeftButton, {},
                       window->tlAvailable->visualItemRect(country).center());
    ASSERT_EQ(window->PrintObjects().size(), 1);
    EXPECT_EQ(window->PrintObjects()[0].Flags, 127);
    Road().ShotWindow(window, QStringLiteral("print-metadata"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("country.pdf"));
    TModalAnswer preview(QStringLiteral("the report preview"), ByObjectName(QStringLiteral("fmBaseReportTool")),
                         [&](QWidget* w) {
                             auto* tool = qobject_cast<TfmBaseReportTool*>(w);
                             ASSERT_NE(tool, nullptr);
                             Road().ShotWindow(tool, QStringLiteral("print-metadata-preview"));
                             EXPECT_GT(tool->Report()->WritePdf(pdf), 0);
                             PressButton(tool, QStringLiteral("Close"));
                         }, 60000);
    window->aPreview->trigger();
    EXPECT_TRUE(preview.Wait());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString output = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("Table COUNTRY"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("CURRENCY"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Page 1")));
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !window || !window->isVisible(); }, 60000, QStringLiteral("the window to close")));
}

// Tools > Report Designer: a page with a memo made through the designer's commands and
// saved into the report folder of the walk's registration; the explorer's Reports folder
// lists it, it opens prepared in the stored-report window and prints its text to a PDF.
TEST_F(Walk, S21i0_DesignAReportAndOpenItFromTheReportsFolder)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray savedDir = db->ReportDir;
    db->ReportDir = folder.path().toUtf8();
    const auto restore = qScopeGuard([db, savedDir] {
        db->ReportDir = savedDir;
        ReportToolDialogs() = {};
        ViewReportDialogs().Print = nullptr;
        ViewReportDialogs().Error = nullptr;
    });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Report Designer")}));
    QPointer<TdmBaseReportTool> designer;
    ASSERT_TRUE(WaitFor([&] {
        designer = FormShownAfter<TdmBaseReportTool>(0);
        return designer && designer->isVisible();
    }, 60000, QStringLiteral("the Report Designer window to open")));
    TfrxDesigner* surface = designer->Designer();
    surface->BandActions.at(frxBandClasses().indexOf(QStringLiteral("TfrxReportTitle")))->trigger();
    surface->aInsertMemo->trigger();
    ASSERT_EQ(surface->Selection().size(), 1);
    TfrxComponent* memo = surface->Selection().first();
    surface->SetObjectProp(memo, QStringLiteral("Text"), QStringLiteral("Walk report"));
    surface->SetObjectProp(memo, QStringLiteral("Width"), QStringLiteral("300"));
    EXPECT_TRUE(designer->IsModified());
    Road().ShotWindow(designer, QStringLiteral("report-designer"));
    const QString file = folder.filePath(QStringLiteral("Walk.fr3"));
    ReportToolDialogs().SaveFile = [&](const QString&, const QString&) { return file; };
    surface->aSave->trigger();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(designer->IsModified());
    designer->close();
    ASSERT_TRUE(WaitFor([&] { return !designer || !designer->isVisible(); }, 60000, QStringLiteral("the designer to close")));

    QStringList errors;
    ViewReportDialogs().Error = [&](const QString& text, const QString& details) { errors << text + " | " + details; };
    // The new file shows after the explorer's Refresh on the Reports folder; the report opens
    // with Enter on its node, as on the keyboard.
    Activate(Tree());
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(dbNode, nullptr);
    QTreeWidgetItem* reports = FindNode(Tree(), QStringLiteral("Reports"), dbNode);
    ASSERT_NE(reports, nullptr);
    Tree()->setCurrentItem(reports);
    Tree()->scrollToItem(reports);
    Explorer()->aRefresh->trigger();
    QTreeWidgetItem* node = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        Tree()->expandItem(reports);
        node = FindNode(Tree(), QStringLiteral("Walk"), reports);
        return node != nullptr;
    }, 60000, QStringLiteral("the Reports folder to list the new file")))
        << ChildCaptions(reports).join(QStringLiteral(", ")).toStdString();
    Tree()->setCurrentItem(node);
    Tree()->scrollToItem(node);
    QTest::keyClick(Tree()->viewport(), Qt::Key_Return);
    TfmBaseViewReport* window = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = qobject_cast<TfmBaseViewReport*>(w); v && v->isVisible() && v->GetObjectName() == QLatin1String("Walk"))
                window = v;
        return window != nullptr;
    }, 60000, QStringLiteral("the stored-report window of Walk")));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->ViewState() == TfmBaseViewReport::vsShown; }, 60000,
                        QStringLiteral("the report to be prepared")))
        << errors.join(" / ").toStdString();
    EXPECT_EQ(window->GetReportKind(), 32);
    Road().ShotWindow(window, QStringLiteral("stored-report"));
    const QString pdf = folder.filePath(QStringLiteral("walk.pdf"));
    ViewReportDialogs().Print = [&](TfrxPreparedReport& document) {
        QPrinter printer(QPrinter::HighResolution);
        document.SetupPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintDocument(document, printer);
    };
    window->PrintObject();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Walk report")));
    window->close();
}

// Tools > HTML Report on the walk's database: the style sheet shows in its preview, the
// report goes into a folder of the walk's own without being opened, and the tables' index
// lists COUNTRY.
TEST_F(Walk, S21i1_HTMLReportFromTheToolsMenu)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("HTML Report")}));
    QPointer<TfmIBHTMLReportWizard> wizard;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TfmIBHTMLReportWizard*>(widget); found && found->isVisible())
                wizard = found;
        return !wizard.isNull();
    }, 60000, QStringLiteral("the HTML Report wizard to open")));
    ASSERT_EQ(wizard->GetDatabase(), db);
    // The wizard goes whatever the step's end.
    const auto closeWizard = qScopeGuard([&] {
        if (wizard)
            wizard->close();
    });
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("employee-report/"));
    wizard->edPath->clear();
    QTest::keyClicks(wizard->edPath, folder);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsOptions);
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsCSS);
    wizard->cbCSSTemplate->setCurrentIndex(2);
    ASSERT_TRUE(WaitFor([&] { return !wizard->tiChangeTemplate->isActive(); }, 60000,
                        QStringLiteral("the style sheet to be rendered")));
    Road().ShotWindow(wizard, QStringLiteral("html-report-style-sheet"));
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsHeaders);
    // On the box itself: the row is wider than its caption.
    QTest::mouseClick(wizard->chShowReport, Qt::LeftButton, {}, QPoint(8, wizard->chShowReport->height() / 2));
    ASSERT_FALSE(wizard->chShowReport->isChecked());
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return wizard && wizard->ThreadFinished; }, 120000, QStringLiteral("the report to end")));
    ASSERT_TRUE(WaitFor([&] { return wizard->ProgressFrame->Completed; }, 60000, QStringLiteral("the log to end")));
    const QString log = wizard->ProgressFrame->LogLines().join(QLatin1Char('\n'));
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Process completed successfully!")) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Generating report for 'COUNTRY'..."))) << log.toStdString();
    Road().ShotWindow(wizard, QStringLiteral("html-report-finished"));
    QFile index(folder + QStringLiteral("Index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly)) << index.fileName().toStdString();
    EXPECT_TRUE(index.readAll().contains("Tables"));
    // The tables' own index names every table.
    QString tables;
    QDirIterator it(folder, {QStringLiteral("Index.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile page(it.next());
        if (page.open(QIODevice::ReadOnly))
            tables += QString::fromUtf8(page.readAll());
    }
    EXPECT_TRUE(tables.contains(QStringLiteral("COUNTRY")));
    // Every page of the report reads as well-formed HTML to xmllint.
    QStringList pages;
    QDirIterator all(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (all.hasNext())
        pages << all.next();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--html"), QStringLiteral("--noout")} + pages);
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_GT(pages.size(), 20);
    EXPECT_EQ(lint.readAllStandardError().left(2000).toStdString(), "");
    wizard->close();
    EXPECT_TRUE(WaitFor([&] { return wizard.isNull() || !wizard->isVisible(); }, 60000, QStringLiteral("the wizard to go")));
}

// The explorer's Search in Metadata on COUNTRY: the window lists COUNTRY among the tables and
// CUSTOMER by its COUNTRY column; Next Search Match selects an occurrence in the DDL pane; a
// double click on a hit opens its editor.
TEST_F(Walk, S21i2_SearchInMetadataFromTheExplorer)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    // The table as the explorer's Locate command finds it (a name's link in an editor).
    Explorer()->LocateObject(QStringLiteral("COUNTRY"), db);
    ASSERT_TRUE(WaitFor([&] {
        return Tree()->currentItem() && Tree()->currentItem()->text(0) == QLatin1String("COUNTRY");
    }, 60000, QStringLiteral("COUNTRY focused in the explorer")))
        << (Tree()->currentItem() ? Tree()->currentItem()->text(0).toStdString() : std::string("none"));
    Activate(Tree());
    Tree()->scrollToItem(Tree()->currentItem());
    const QPoint at = Tree()->visualItemRect(Tree()->currentItem()).center();
    // The pop-up's Tasks sub-menu, opened as the user points at it.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(Tree()->viewport(), &menuEvent);
    QMenu* popup = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                        5000, QStringLiteral("the table's pop-up menu")));
    QAction* searchMenu = nullptr;
    for (QAction* a : popup->actions())
        if (a->objectName() == QLatin1String("bsiTasks"))
            searchMenu = a;
    ASSERT_TRUE(searchMenu && searchMenu->menu());
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(searchMenu).center());
    QMenu* sub = searchMenu->menu();
    ASSERT_TRUE(WaitFor([sub] { return sub->isVisible(); }, 60000, QStringLiteral("the Tasks sub-menu")));
    QAction* search = nullptr;
    QStringList offered;
    for (QAction* a : sub->actions()) {
        offered << a->objectName();
        if (a->objectName() == QLatin1String("aSearch"))
            search = a;
    }
    ASSERT_NE(search, nullptr) << offered.join(u' ').toStdString();
    ASSERT_TRUE(search->isEnabled());
    QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(search).center());
    QPointer<TfmIBMetaSearch> window;
    ASSERT_TRUE(WaitFor([&] {
        window = CurrentMetaSearch();
        return window && window->isVisible() && window->Finished();
    }, 60000, QStringLiteral("the search window to end its search")));
    const auto close = qScopeGuard([&] {
        if (window)
            CloseWindow(window);
    });
    EXPECT_EQ(window->Request().FindText, QStringLiteral("COUNTRY"));
    EXPECT_EQ(window->GetDatabase(), db);
    ASSERT_EQ(window->tlResults->Count(), 1);
    TcxTreeListNode* tables = nullptr;
    for (int i = 0; i < window->tlResults->Items(0)->Count(); ++i)
        if (window->tlResults->Items(0)->Items(i)->Texts(0).startsWith(QLatin1String("Tables (")))
            tables = window->tlResults->Items(0)->Items(i);
    ASSERT_NE(tables, nullptr);
    QStringList found;
    for (int i = 0; i < tables->Count(); ++i)
        found << tables->Items(i)->Texts(0);
    EXPECT_TRUE(found.contains(QStringLiteral("COUNTRY"))) << found.join(u' ').toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("CUSTOMER"))) << found.join(u' ').toStdString();
    Road().ShotWindow(window, QStringLiteral("hits"));

    // F3 steps to an occurrence, selected in the DDL pane.
    Activate(window->window());
    window->tlResults->setFocus();
    window->aNextMatch->trigger();
    TcxTreeListNode* focused = window->tlResults->FocusedNode();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->Level(), TfmIBMetaSearch::lvMatch);
    EXPECT_EQ(window->frmDDL->frmEdit()->smmEdit()->SelText().toUpper(), QStringLiteral("COUNTRY"));
    Road().ShotWindow(window, QStringLiteral("occurrence"));

    // A double click on CUSTOMER opens its editor.
    TcxTreeListNode* customer = nullptr;
    for (int i = 0; i < tables->Count(); ++i)
        if (tables->Items(i)->Texts(0) == QLatin1String("CUSTOMER"))
            customer = tables->Items(i);
    ASSERT_NE(customer, nullptr);
    window->tlResults->scrollToItem(customer);
    const QPoint hit = window->tlResults->visualItemRect(customer).center();
    QTest::mouseClick(window->tlResults->viewport(), Qt::LeftButton, {}, hit);
    QTest::mouseDClick(window->tlResults->viewport(), Qt::LeftButton, {}, hit);
    TfmTableView* editor = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* e = qobject_cast<TfmTableView*>(w); e && e->isVisible() && e->GetObjectName() == "CUSTOMER")
                editor = e;
        return editor != nullptr;
    }, 60000, QStringLiteral("CUSTOMER's editor")));
    if (editor)
        CloseWindow(editor);
}

// With a language file chosen, Ctrl+Shift+L on the SQL editor edits its section; after Save
// the editor shows the new caption at once. The language is taken back afterwards.
TEST_F(Walk, S21m_TheLocalizationEditorRetranslatesTheSqlEditor)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    // The window's own Localize command: its caption comes from the language file only.
    QAction* localizeCommand = editor->aLocalize();
    const QString before = localizeCommand->text();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("walk.lng"));
    {
        QFile lng(file);
        ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
        lng.write("[General Settings]\r\nLanguageName=\"Walk\"\r\n");
    }
    TAppLocalization* localization = GetAppSettings()->GetLocalization();
    TQCustomLanguageSource* source = dmGlobal()->LangSource();
    TAppLanguage* language = localization->Languages.Add();
    language->Name = "Walk";
    language->FileName = file.toUtf8();
    localization->ActiveLanguage = 0;
    FillLanguageSource(source, localization, 0);
    const auto takeBack = [localization, source] {
        localization->ActiveLanguage = -1;
        localization->Languages.Clear();
        source->SetActiveLanguage(-1);
        source->SetLanguages({});
    };
    auto restore = qScopeGuard(takeBack);
    const QString key = TQFormLocalizer::GetPropertyPath(localizeCommand, editor, QStringLiteral("Caption"));
    QString section;
    TModalAnswer localize(QStringLiteral("the localization editor"), ByObjectName(QStringLiteral("fmFormLocalize")),
                          [&section, &key](QWidget* window) {
                              auto* dialog = qobject_cast<TfmFormLocalize*>(window);
                              ASSERT_NE(dialog, nullptr);
                              section = dialog->CurrentSection();
                              dialog->frmMemo->SetText(key + QStringLiteral("=Walk Localize"));
                              dialog->frmMemo->SetModified(true);
                              Road().ShotWindow(window, QStringLiteral("edited"));
                              dialog->aSave->trigger();
                              dialog->reject();
                          });
    // The key pressed in the SQL text reaches the window: the text claims only the keys it maps.
    QWidget* text = editor->frmEdit->smmEdit();
    ASSERT_NE(text, nullptr);
    Activate(editor);
    text->setFocus(Qt::OtherFocusReason);
    // As the idle update does: the command follows the chosen language.
    editor->BaseActions()->UpdateActions();
    QTest::keyClick(text, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(localize.Wait());
    EXPECT_EQ(section, editor->GetLocalizationSection());
    EXPECT_TRUE(WaitFor([&] { return localizeCommand->text() == QStringLiteral("Walk Localize"); }, 60000,
                        QStringLiteral("the new caption in the editor")));
    {
        QFile lng(file);
        ASSERT_TRUE(lng.open(QIODevice::ReadOnly));
        EXPECT_TRUE(lng.readAll().contains(key.toUtf8() + "=\"Walk Localize\""));
    }
    Road().ShotWindow(editor->window(), QStringLiteral("retranslated"));
    restore.dismiss();
    takeBack();
    EXPECT_EQ(localizeCommand->text(), before) << "the built-in texts are back";
}

// The SQL editor's result of a select, exported with Export Data to a CSV file through the
// wizard's pages: Debian's python3 csv module reads the rows the server holds.
TEST_F(Walk, S21o_ExportASelectsResultToCsv)
{
    const QString sql = QStringLiteral("select * from country");
    const int count = Road().ServerValue(QStringLiteral("select count(*) from country")).toInt();
    ASSERT_GT(count, 0);
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(sql, count, editor, table));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("country.csv"));
    ASSERT_NO_FATAL_FAILURE(ExportResultThroughTheWizard(editor, table, 7, QStringLiteral("CSV file"), file));

    QStringList read;
    ASSERT_NO_FATAL_FAILURE(PythonLines(QStringLiteral("import csv, sys\nfor row in csv.reader(open(sys.argv[1], newline='', "
                                                       "encoding='utf-8-sig')): print('|'.join(row))"),
                                        file, read));
    // The columns the grid shows (earlier steps added one), then the rows.
    QStringList headers;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        headers << table->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(read.takeFirst(), headers.join(QLatin1Char('|')));
    QList<QStringList> rows;
    ASSERT_TRUE(Road().Admin.query(sql, &rows));
    QStringList server;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << cell.trimmed();
        server << cells.join(QLatin1Char('|'));
    }
    std::sort(read.begin(), read.end());
    std::sort(server.begin(), server.end());
    EXPECT_EQ(read, server);
}

// The same result as a PDF document and an Excel 97-2003 workbook: poppler reads the
// countries and currencies in the document's text, Debian's xlrd the workbook's cells.
TEST_F(Walk, S21o2_ExportASelectsResultToPdfAndXls)
{
    const QString sql = QStringLiteral("select country, currency from country order by country");
    QList<QStringList> rows;
    ASSERT_TRUE(Road().Admin.query(sql, &rows));
    ASSERT_FALSE(rows.isEmpty());
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(sql, int(rows.size()), editor, table));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("country.pdf"));
    ASSERT_NO_FATAL_FAILURE(ExportResultThroughTheWizard(editor, table, 5, QStringLiteral("PDF"), pdf));
    const QString xls = dir.filePath(QStringLiteral("country.xls"));
    ASSERT_NO_FATAL_FAILURE(ExportResultThroughTheWizard(editor, table, 0, QStringLiteral("MS Excel 97-2003"), xls));

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    ASSERT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
    const QString document = QString::fromUtf8(text.readAllStandardOutput());
    for (const QStringList& row : rows)
        for (const QString& cell : row)
            EXPECT_TRUE(document.contains(cell.trimmed())) << cell.toStdString();

    QStringList read;
    ASSERT_NO_FATAL_FAILURE(PythonLines(QStringLiteral("import sys, xlrd\nsheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                       "for r in range(sheet.nrows): "
                                                       "print('|'.join(str(v).strip() for v in sheet.row_values(r)))"),
                                        xls, read));
    // The caption row, then the rows in the grid's order.
    EXPECT_EQ(read.takeFirst().toUpper(), QStringLiteral("COUNTRY|CURRENCY"));
    QStringList server;
    for (const QStringList& row : rows)
        server << row.value(0).trimmed() + QLatin1Char('|') + row.value(1).trimmed();
    EXPECT_EQ(read, server);
}

// The result as a landscape A4 PDF (poppler gives the page size) and as HTML split into
// pages that link to each other.
TEST_F(Walk, S21o3_ExportToLandscapePdfAndPagedHtml)
{
    const QString sql = QStringLiteral("select country, currency from country order by country");
    QList<QStringList> rows;
    ASSERT_TRUE(Road().Admin.query(sql, &rows));
    ASSERT_GT(rows.size(), 2);
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(sql, int(rows.size()), editor, table));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("country.pdf"));
    ASSERT_NO_FATAL_FAILURE(ExportResultThroughTheWizard(editor, table, 5, QStringLiteral("PDF"), pdf,
                                                         [](TfmDataExport* w) {
        TExportPDFPage* page = w->PDFPage;
        page->cbPDFPageFormat->setCurrentIndex(page->cbPDFPageFormat->findText(QStringLiteral("A4")));
        page->cbPDFPageOrientation->setCurrentIndex(page->cbPDFPageOrientation->findText(QStringLiteral("Landscape")));
    }));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    const QString described = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(described);
    ASSERT_TRUE(size.hasMatch()) << described.toStdString();
    // A4 across, in whole points.
    EXPECT_EQ(size.captured(1).toDouble(), 842);
    EXPECT_EQ(size.captured(2).toDouble(), 595);

    const QString html = dir.filePath(QStringLiteral("country.html"));
    const int perPage = int(rows.size() + 1) / 2;
    ASSERT_NO_FATAL_FAILURE(ExportResultThroughTheWizard(editor, table, 4, QStringLiteral("HTML"), html,
                                                         [perPage](TfmDataExport* w) {
        w->HTMLPage->chHTMLUseMultifile->setChecked(true);
        w->HTMLPage->edHTMLMaxRecords->setValue(perPage);
        w->HTMLPage->chHTMLNavigationOnBottom->setChecked(true);
    }));
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("*.htm*")}, QDir::Files, QDir::Name);
    EXPECT_GE(pages.size(), 2) << pages.join(QLatin1Char(' ')).toStdString();
    int linked = 0;
    for (const QString& name : pages) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for (const QString& other : pages)
            if (other != name && text.contains(("href=\"" + other).toUtf8()))
                ++linked;
    }
    EXPECT_GE(linked, 2) << "the pages link to each other";
}

// The result as an XLSX workbook whose sheet is named "Countries" on its page, and as an
// OpenDocument text: LibreOffice reads both, with the sheet's name and every country.
TEST_F(Walk, S21o4_ExportToANamedXlsxSheetAndToOdt)
{
    if (!testsupport::TSofficeConvert::Available())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString sql = QStringLiteral("select country, currency from country order by country");
    QList<QStringList> rows;
    ASSERT_TRUE(Road().Admin.query(sql, &rows));
    ASSERT_FALSE(rows.isEmpty());
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(sql, int(rows.size()), editor, table));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("countries.xlsx"));
    ASSERT_NO_FATAL_FAILURE(ExportResultThroughTheWizard(editor, table, 13, QStringLiteral("MS Excel"), xlsx,
                                                         [](TfmDataExport* w) {
        ASSERT_TRUE(w->XlsxPage->edXlsxSheetName->isVisible());
        w->XlsxPage->edXlsxSheetName->selectAll();
        Type(w->XlsxPage->edXlsxSheetName, QStringLiteral("Countries"));
    }));
    const QString odt = dir.filePath(QStringLiteral("currencies.odt"));
    ASSERT_NO_FATAL_FAILURE(ExportResultThroughTheWizard(editor, table, 16, QStringLiteral("ODF Text"), odt));

    std::vector<testsupport::TSofficeJob> sheets{{xlsx, {}, {}}};
    std::vector<testsupport::TSofficeJob> texts{{odt, {}, {}}};
    QString error;
    ASSERT_TRUE(testsupport::TSofficeConvert::Convert(sheets, QStringLiteral("fods"), dir.filePath(QStringLiteral("flat")), error))
        << error.toStdString();
    ASSERT_TRUE(testsupport::TSofficeConvert::Convert(texts, QStringLiteral("fodt"), dir.filePath(QStringLiteral("flat")), error))
        << error.toStdString();
    for (const testsupport::TSofficeJob& job : {sheets[0], texts[0]}) {
        QFile file(job.Output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << job.Input.toStdString();
        const QString flat = QString::fromUtf8(file.readAll());
        if (job.Input == xlsx) {
            EXPECT_TRUE(flat.contains(QStringLiteral("table:name=\"Countries\""))) << "the sheet's name";
        }
        for (const QStringList& row : rows)
            EXPECT_TRUE(flat.contains(row.value(0).trimmed().toHtmlEscaped())) << row.value(0).toStdString();
    }
}

// A result of integers, texts and booleans as a Word document (DOCX) with the wizard's
// defaults, read by python-docx: the integers through the document's number mask, the texts
// whole (XML's special characters, a line break), NULL as an empty cell.
TEST_F(Walk, S21o4b_ExportAResultToDocxReadByPythonDocx)
{
    ASSERT_TRUE(
        Road().Admin.exec(QStringLiteral("create table walk_docx (id integer not null primary key, "
                                         "t varchar(40), b boolean)")))
        << Road().Admin.error().toStdString();
    for (const char* values : {"1, 'a <b> & \"c\"', true", "2, null, false",
                               "1234567, 'x' || ascii_char(13) || ascii_char(10) || 'y', null"})
        ASSERT_TRUE(Road().Admin.exec(
            QStringLiteral("insert into walk_docx values (%1)").arg(QLatin1String(values))))
            << Road().Admin.error().toStdString();
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        RunSelect(QStringLiteral("select * from walk_docx order by id"), 3, editor, table));
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("kinds.docx"));
    ASSERT_NO_FATAL_FAILURE(
        ExportResultThroughTheWizard(editor, table, 14, QStringLiteral("MS Word"), docx));
    QStringList read;
    ASSERT_NO_FATAL_FAILURE(PythonLines(
        QStringLiteral("import docx, sys\nfor r in docx.Document(sys.argv[1]).tables[0].rows: "
                       "print(repr([c.text for c in r.cells]))"),
        docx, read));
    EXPECT_EQ(read, QStringList({QStringLiteral("['ID', 'T', 'B']"),
                                 QStringLiteral("['1', 'a <b> & \"c\"', 'true']"),
                                 QStringLiteral("['2', '', 'false']"),
                                 QStringLiteral("['1,234,567', 'x\\ny', '']")}));
}

// A cp1251 script opened in the SQL editor with the manual choice of its character set:
// the code-page dialog shows, cp1251 is picked there, and the text reads as written.
// The result as XLS with a strip style, a hyperlink below the rows, a note on a cell and a
// chart with one series, made on the wizard's Data format and Extensions tabs; Debian's xlrd
// reads the link and the note, LibreOffice's flat document holds the strip's fill and the chart.
TEST_F(Walk, S21o5_ExportToXlsWithAStripALinkANoteAndAChart)
{
    if (!testsupport::TSofficeConvert::Available())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString sql =
        QStringLiteral("select country, currency, char_length(country) as name_length from country order by country");
    QList<QStringList> rows;
    ASSERT_TRUE(Road().Admin.query(sql, &rows));
    ASSERT_FALSE(rows.isEmpty());
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(sql, int(rows.size()), editor, table));
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("linked.xls"));
    const int linkRow = int(rows.size()) + 4;
    auto clickTab = [](QTabWidget* pages, QWidget* page) {
        QTabBar* tabs = pages->tabBar();
        const int at = pages->indexOf(page);
        ASSERT_GE(at, 0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(at).center());
        ASSERT_EQ(pages->currentWidget(), page);
    };
    ASSERT_NO_FATAL_FAILURE(ExportResultThroughTheWizard(
        editor, table, 0, QStringLiteral("MS Excel 97-2003"), xls, [&](TfmDataExport* wizard) {
            // Data format ▸ the strip styles: two styles, the first filled, by rows.
            ASSERT_NO_FATAL_FAILURE(clickTab(wizard->XLSPage->pcXLSFormats, wizard->XLSPage->tshXLSStyles));
            QTest::mouseClick(wizard->XLSPage->tbtAddXLSStyle, Qt::LeftButton);
            QTest::mouseClick(wizard->XLSPage->tbtAddXLSStyle, Qt::LeftButton);
            {
                // Background Color opens the palette: the yellow swatch, then OK.
                TModalAnswer palette(QStringLiteral("the palette"),
                                     [](QWidget* w) { return qobject_cast<TfmExportXLSColorEditor*>(w) != nullptr; },
                                     [](QWidget* w) {
                                         auto* editor = qobject_cast<TfmExportXLSColorEditor*>(w);
                                         QTest::mouseClick(editor->pbColors, Qt::LeftButton, {},
                                                           TXlsPaletteBox::CellRect(clrYellow).center());
                                         Road().ShotWindow(editor, QStringLiteral("export-xls-palette"));
                                         QTest::mouseClick(editor->bOk, Qt::LeftButton);
                                     });
                QTest::mouseClick(wizard->XLSPage->sbuFillBackground, Qt::LeftButton);
                EXPECT_TRUE(palette.Wait());
            }
            QTest::mouseClick(wizard->XLSPage->rgXLSStripStyle->ItemButton(2), Qt::LeftButton);
            Road().ShotWindow(wizard, QStringLiteral("export-xls-strips"));
            ASSERT_NO_FATAL_FAILURE(clickTab(wizard->XLSPage->pcXLS, wizard->XLSPage->tshXLSExtensions));
            auto addOn = [&](const QString& caption) {
                TcxTreeList* tree = wizard->XLSPage->tlXLSExtensions;
                TcxTreeListNode* root = nullptr;
                for (int i = 0; i < tree->Count() && !root; ++i)
                    if (tree->Items(i)->Texts(0) == caption)
                        root = tree->Items(i);
                ASSERT_NE(root, nullptr) << caption.toStdString();
                tree->SetFocusedNode(root);
                QTest::mouseClick(wizard->XLSPage->tbtAddXLSExtension, Qt::LeftButton);
            };
            ASSERT_NO_FATAL_FAILURE(addOn(QStringLiteral("Hyperlinks")));
            Type(wizard->XLSPage->edXLSHyperlinkRow, QString::number(linkRow));
            Type(wizard->XLSPage->edXLSHyperlinkCol, QStringLiteral("1"));
            Type(wizard->XLSPage->edXLSHyperlinkTitle, QStringLiteral("Country codes"));
            Type(wizard->XLSPage->edXLSHyperlinkTarget, QStringLiteral("https://example.org/countries"));
            Road().ShotWindow(wizard, QStringLiteral("export-xls-hyperlink"));
            ASSERT_NO_FATAL_FAILURE(addOn(QStringLiteral("Notes")));
            Type(wizard->XLSPage->edXLSNoteRow, QStringLiteral("2"));
            Type(wizard->XLSPage->edXLSNoteCol, QStringLiteral("2"));
            QTest::mouseClick(wizard->XLSPage->mmXLSNoteLines->viewport(), Qt::LeftButton);
            QTest::keyClicks(wizard->XLSPage->mmXLSNoteLines, QStringLiteral("Checked by the walk"));
            Road().ShotWindow(wizard, QStringLiteral("export-xls-note"));
            // A chart over the name lengths by country, with its one series.
            ASSERT_NO_FATAL_FAILURE(addOn(QStringLiteral("Charts")));
            Type(wizard->XLSPage->edXLSChartTitle, QStringLiteral("Name lengths"));
            const int category = wizard->XLSPage->cbXLSChartCategoryLabelColumn->findText(QStringLiteral("COUNTRY"));
            ASSERT_GE(category, 0);
            wizard->XLSPage->cbXLSChartCategoryLabelColumn->setCurrentIndex(category);
            TcxTreeListNode* chart = wizard->XLSPage->tlXLSExtensions->FocusedNode();
            ASSERT_NE(chart, nullptr);
            ASSERT_GT(chart->Count(), 0) << "the chart's series group";
            wizard->XLSPage->tlXLSExtensions->SetFocusedNode(chart->Items(0));
            QTest::mouseClick(wizard->XLSPage->tbtAddXLSExtension, Qt::LeftButton);
            Type(wizard->XLSPage->edXLSSeriesTitle, QStringLiteral("Letters"));
            const int column = wizard->XLSPage->cbXLSSeriesColumn->findText(QStringLiteral("NAME_LENGTH"));
            ASSERT_GE(column, 0);
            wizard->XLSPage->cbXLSSeriesColumn->setCurrentIndex(column);
            Road().ShotWindow(wizard, QStringLiteral("export-xls-series"));
        }));
    QStringList read;
    ASSERT_NO_FATAL_FAILURE(PythonLines(
        QStringLiteral("import sys, xlrd\n"
                       "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                       "for h in s.hyperlink_list: print('link', h.frowx, h.fcolx, (h.url_or_path or '').rstrip('\\x00'), "
                       "h.desc.rstrip('\\x00'))\n"
                       "for (r, c), n in sorted(s.cell_note_map.items()): print('note', r, c, n.text)\n"),
        xls, read));
    EXPECT_EQ(read, (QStringList{QStringLiteral("link %1 0 https://example.org/countries Country codes").arg(linkRow - 1),
                                 QStringLiteral("note 1 1 Checked by the walk")}));
    std::vector<testsupport::TSofficeJob> sheets{{xls, {}, {}}};
    QString error;
    ASSERT_TRUE(testsupport::TSofficeConvert::Convert(sheets, QStringLiteral("fods"), dir.filePath(QStringLiteral("flat")), error))
        << error.toStdString();
    QFile flat(sheets[0].Output);
    ASSERT_TRUE(flat.open(QIODevice::ReadOnly));
    const QString document = QString::fromUtf8(flat.readAll());
    EXPECT_TRUE(document.contains(QStringLiteral("fo:background-color=\"#ffff00\""))) << "the strip's fill";
    EXPECT_TRUE(document.contains(QStringLiteral("<chart:chart "))) << "the chart";
    EXPECT_TRUE(document.contains(QStringLiteral("Name lengths"))) << "the chart's title";
    EXPECT_TRUE(document.contains(QStringLiteral("Letters"))) << "the series' name";
}

TEST_F(Walk, S21p_OpenACp1251ScriptChoosingItsCodePage)
{
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cyrillic.sql"));
    const QString text = QStringLiteral("-- Отчёт по заказам\nselect 'Привет' from rdb$database;\n");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The text in code page 1251.
        out.write("-- \xCE\xF2\xF7\xB8\xF2 \xEF\xEE \xE7\xE0\xEA\xE0\xE7\xE0\xEC\n"
                  "select '\xCF\xF0\xE8\xE2\xE5\xF2' from rdb$database;\n");
    }
    // On the Edit page, with its text cleared.
    TypeStatement(editor, QString());
    QToolButton* load = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (load = ToolButton(editor->window(), QStringLiteral("Load from File"))) != nullptr; },
                        10000, QStringLiteral("the Load from File button")));
    TModalAnswer open(QStringLiteral("the open dialog"), [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                      [&](QWidget* window) {
                          auto* dialog = qobject_cast<QFileDialog*>(window);
                          auto* charset = dialog->findChild<QComboBox*>(QStringLiteral("cbCharset"));
                          ASSERT_NE(charset, nullptr);
                          charset->setCurrentText(QStringLiteral("- Select character set manually -"));
                          auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                          ASSERT_NE(name, nullptr);
                          name->setText(file);
                          PressButton(dialog, QStringLiteral("Open"));
                      });
    bool databaseDefault = false;
    TModalAnswer codePage(QStringLiteral("the code-page dialog"),
                          [](QWidget* w) { return qobject_cast<TfmSelectCodePage*>(w) != nullptr; },
                          [&](QWidget* window) {
                              auto* dialog = qobject_cast<TfmSelectCodePage*>(window);
                              databaseDefault = dialog->rbDatabase->isEnabled();
                              QTest::mouseClick(dialog->rbOther, Qt::LeftButton);
                              const QList<QListWidgetItem*> items =
                                  dialog->lbEncodings->findItems(GetCharsetTypeCaption(ctCp1251), Qt::MatchFixedString);
                              ASSERT_FALSE(items.isEmpty());
                              dialog->lbEncodings->setCurrentItem(items.front());
                              Road().ShotWindow(dialog, QStringLiteral("code-page"));
                              ASSERT_TRUE(dialog->buOK->isEnabled());
                              QTest::mouseClick(dialog->buOK, Qt::LeftButton);
                          });
    QTest::mouseClick(load, Qt::LeftButton);
    EXPECT_TRUE(open.Wait());
    EXPECT_TRUE(codePage.Wait());
    EXPECT_TRUE(databaseDefault) << "the editor's database gives a default";
    ASSERT_TRUE(WaitFor([&] { return !editor->frmEdit->IsLoading(); }, 60000, QStringLiteral("the script to load")));
    EXPECT_EQ(editor->frmEdit->GetText(), text);
    Road().ShotWindow(editor->window(), QStringLiteral("decoded"));
}

// A scratch table's grid in the SQL editor, Import Data: a CSV file the step writes, read
// on the CSV page, Auto Fill, a replacement on the Data formats page, Run; the server holds
// the file's rows, the replacement applied.
TEST_F(Walk, S21q_ImportACsvIntoAScratchTable)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral(
        "create table walk_import (id integer not null primary key, name varchar(20), city varchar(20))")))
        << Road().Admin.error().toStdString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("people.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1;Ann Lee;St. Ives\r\n2;\"Bo; Jr.\";Oslo\r\n3;Cy Dahl;St. Moritz\r\n");
    }
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_import"), 0, editor, table));
    QPointer<TfmDataImport> wizard;
    ASSERT_NO_FATAL_FAILURE(OpenFromDataLink(editor, QStringLiteral("Import data"), QStringLiteral("the import wizard"), wizard));
    auto closeWizard = qScopeGuard([&] {
        if (wizard)
            wizard->close();
    });
    // Next as a user presses it: once the button is enabled.
    auto next = [&] {
        EXPECT_TRUE(WaitFor([&] { return wizard->buNext->isEnabled(); }, 60000,
                            QStringLiteral("Next enabled on page %1").arg(wizard->ActivePageIndex())));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    };
    EXPECT_EQ(wizard->DestinationTable.toUpper(), QStringLiteral("WALK_IMPORT"));
    QAbstractButton* csv = wizard->rgImportType->button(itCSV);
    ASSERT_NE(csv, nullptr);
    EXPECT_EQ(csv->text(), QStringLiteral("CSV"));
    QTest::mouseClick(csv, Qt::LeftButton);
    Type(wizard->edFileName, file);
    Road().ShotWindow(wizard, QStringLiteral("import-source"));
    next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipCSVOptions));
    ASSERT_EQ(wizard->CSVPage->CSVModel->rowCount(), 4) << "the caption row and three records";
    QTest::mouseClick(wizard->CSVPage->buCSVAutoFill, Qt::LeftButton);
    Road().ShotWindow(wizard, QStringLiteral("import-csv-auto-fill"));
    next();
    next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipDataFormats));
    // CITY's replacement, through the replacement dialog.
    TcxTreeList* fields = wizard->DataFormatsPage->tlFieldFormats;
    for (int i = 0; i < fields->Count(); ++i)
        if (fields->Items(i)->Texts(0) == QLatin1String("CITY"))
            fields->SetFocusedNode(fields->Items(i));
    TModalAnswer replacement(QStringLiteral("the replacement dialog"), ByObjectName(QStringLiteral("fmImportReplacement")),
                             [](QWidget* dialog) {
                                 Type(dialog->findChild<QLineEdit*>(QStringLiteral("edTextToFind")), QStringLiteral("St."));
                                 Type(dialog->findChild<QLineEdit*>(QStringLiteral("edReplaceWith")), QStringLiteral("Saint"));
                                 Road().ShotWindow(dialog);
                                 ASSERT_TRUE(PressButton(dialog, QStringLiteral("OK")));
                             });
    QTest::mouseClick(wizard->DataFormatsPage->buAddReplacement, Qt::LeftButton);
    EXPECT_TRUE(replacement.Wait());
    EXPECT_EQ(wizard->DataFormatsPage->tlReplacements->Count(), 1);
    Road().ShotWindow(wizard, QStringLiteral("import-replacement"));
    for (int i = 0; i < 5 && wizard->ActivePageIndex() != int(ipFinish); ++i)
        next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipFinish));
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        return wizard->ImportProgressFrame->StatusText() == QLatin1String("Import finished successfully!") &&
               !wizard->IsProcessing();
    }, 60000, QStringLiteral("\"Import finished successfully!\"")))
        << wizard->ImportProgressFrame->StatusText().toStdString();
    Road().ShotWindow(wizard, QStringLiteral("import-finished"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from walk_import")), QStringLiteral("3"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select list(city, '|') from (select city from walk_import order by id)")),
              QStringLiteral("Saint Ives|Oslo|Saint Moritz"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select name from walk_import where id = 2")), QStringLiteral("Bo; Jr."));
}

// A table of awkward values exported from its result grid to CSV with the defaults, read by
// Debian's python3 csv module, and imported back through the wizard into an empty copy:
// the server finds every value of the copy equal to its source (NULL and empty text apart,
// 1/10000 s, CR LF and quotes inside texts, a double's last digit).
TEST_F(Walk, S21q1_ExportACsvAndImportItBack)
{
    const QString columns = QStringLiteral(
        "(id integer not null primary key, n numeric(18,4), d double precision, ts timestamp, "
        "t varchar(40) character set utf8)");
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table walk_kinds ") + columns))
        << Road().Admin.error().toStdString();
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table walk_kinds_back ") + columns))
        << Road().Admin.error().toStdString();
    for (const char* values : {"1, -99999999999999.9999, 0.1, '1850-06-15 08:09:10.1234', 'a, "
                               "\"b\"' || ascii_char(13) || ascii_char(10) || 'c'",
                               "2, 0.0001, -1.7976931348623157e308, '9999-12-31 23:59:59.9999', ''",
                               "3, null, null, null, null",
                               "4, 12.5, 2.5e-300, '2199-12-31 00:00:00.0001', 'Grüße; 日本'"})
        ASSERT_TRUE(Road().Admin.exec(
            QStringLiteral("insert into walk_kinds values (%1)").arg(QLatin1String(values))))
            << Road().Admin.error().toStdString();
    const QString sql = QStringLiteral("select * from walk_kinds order by id");
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(sql, 4, editor, table));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kinds.csv"));
    ASSERT_NO_FATAL_FAILURE(
        ExportResultThroughTheWizard(editor, table, 7, QStringLiteral("CSV file"), file));
    QStringList read;
    ASSERT_NO_FATAL_FAILURE(PythonLines(
        QStringLiteral("import csv, sys\nfor row in csv.reader(open(sys.argv[1], newline='', "
                       "encoding='utf-8-sig')): print(repr(row))"),
        file, read));
    ASSERT_EQ(read.size(), 5) << read.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        read[1],
        QStringLiteral(
            "['1', '-99999999999999.9999', '0.1', '1850-06-15 08:09:10.1234', 'a, \"b\"\\r\\nc']"));
    EXPECT_EQ(read[2],
              QStringLiteral(
                  "['2', '0.0001', '-1.7976931348623157e+308', '9999-12-31 23:59:59.9999', '']"));
    EXPECT_EQ(read[3], QStringLiteral("['3', '', '', '', '']"));

    ASSERT_NO_FATAL_FAILURE(
        RunSelect(QStringLiteral("select * from walk_kinds_back"), 0, editor, table));
    QPointer<TfmDataImport> wizard;
    ASSERT_NO_FATAL_FAILURE(OpenFromDataLink(editor, QStringLiteral("Import data"),
                                             QStringLiteral("the import wizard"), wizard));
    auto closeWizard = qScopeGuard([&] {
        if (wizard)
            wizard->close();
    });
    auto next = [&] {
        EXPECT_TRUE(
            WaitFor([&] { return wizard->buNext->isEnabled(); }, 60000,
                    QStringLiteral("Next enabled on page %1").arg(wizard->ActivePageIndex())));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    };
    EXPECT_EQ(wizard->DestinationTable.toUpper(), QStringLiteral("WALK_KINDS_BACK"));
    QTest::mouseClick(wizard->rgImportType->button(itCSV), Qt::LeftButton);
    Type(wizard->edFileName, file);
    wizard->cbDelimiter->lineEdit()->clear();
    QTest::keyClicks(wizard->cbDelimiter->lineEdit(), QStringLiteral(","));
    QTest::keyClick(wizard->cbDelimiter->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(wizard->GetImportEngine()->Delimiter, QLatin1Char(','));
    next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipCSVOptions));
    QStringList preview;
    for (int r = 0; r < wizard->CSVPage->CSVModel->rowCount(); ++r)
        preview << wizard->CSVPage->CSVModel->index(r, 0).data().toString() + QLatin1Char('|') +
                       wizard->CSVPage->CSVModel->index(r, 4).data().toString();
    ASSERT_EQ(wizard->CSVPage->CSVModel->rowCount(), 6)
        << "the column titles, the caption row and four records:\n"
        << preview.join(QLatin1Char('\n')).toStdString();
    wizard->CSVPage->edCSVSkip->clear();
    QTest::keyClicks(wizard->CSVPage->edCSVSkip, QStringLiteral("1"));
    QTest::mouseClick(wizard->CSVPage->buCSVAutoFill, Qt::LeftButton);
    Road().ShotWindow(wizard, QStringLiteral("import-back-csv"));
    for (int i = 0; i < 6 && wizard->ActivePageIndex() != int(ipFinish); ++i)
        next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipFinish));
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor(
        [&] {
            return wizard->ImportProgressFrame->StatusText() ==
                       QLatin1String("Import finished successfully!") &&
                   !wizard->IsProcessing();
        },
        60000, QStringLiteral("\"Import finished successfully!\"")))
        << wizard->ImportProgressFrame->StatusText().toStdString();
    EXPECT_EQ(
        Road().ServerValue(QStringLiteral("select count(*) from walk_kinds a join walk_kinds_back "
                                          "b on a.id = b.id where a.n is not distinct "
                                          "from b.n and a.d is not distinct from b.d and a.ts is "
                                          "not distinct from b.ts and a.t is not "
                                          "distinct from b.t")),
        QStringLiteral("4"));
}

// The same table from a fixed-width text: two columns placed in the text viewer by
// double-clicks, each field given its span by a click between the separators.
TEST_F(Walk, S21r_ImportAFixedWidthTextPlacedInTheViewer)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("delete from walk_import"))) << Road().Admin.error().toStdString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("people.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("11  Ann Lee   \r\n12  Bo Ivers  \r\n13  Cy Dahl   \r\n");
    }
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_import"), 0, editor, table));
    QPointer<TfmDataImport> wizard;
    ASSERT_NO_FATAL_FAILURE(OpenFromDataLink(editor, QStringLiteral("Import data"), QStringLiteral("the import wizard"), wizard));
    auto closeWizard = qScopeGuard([&] {
        if (wizard)
            wizard->close();
    });
    auto next = [&] {
        EXPECT_TRUE(WaitFor([&] { return wizard->buNext->isEnabled(); }, 60000,
                            QStringLiteral("Next enabled on page %1").arg(wizard->ActivePageIndex())));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    };
    QAbstractButton* txt = wizard->rgImportType->button(itTXT);
    ASSERT_TRUE(WaitFor([&] { return txt->isVisible() && txt->width() > 0; }, 60000, QStringLiteral("the TXT choice")));
    QTest::mouseClick(txt, Qt::LeftButton, {}, QPoint(8, txt->height() / 2));
    ASSERT_EQ(wizard->rgImportType->checkedId(), int(itTXT));
    Type(wizard->edFileName, file);
    next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipTXTOptions));
    TSorrel3TXTViewer* viewer = wizard->TXTPage->TXTViewer;
    ASSERT_EQ(viewer->Lines().size(), 3);
    QWidget* area = viewer->viewport();
    const int cw = viewer->CharWidth();
    auto at = [&](double column) {
        return QPoint(viewer->ColumnX(0) + int(column * cw), viewer->LineY(0) + 4);
    };
    for (int p : {0, 2, 4, 12})
        QTest::mouseDClick(area, Qt::LeftButton, {}, at(p));
    EXPECT_EQ(viewer->Separators(), (std::vector<int>{0, 2, 4, 12}));
    TcxTreeList* fields = wizard->TXTPage->tlTXTFields;
    auto place = [&](const QString& field, double column) {
        for (int i = 0; i < fields->Count(); ++i)
            if (fields->Items(i)->Texts(0) == field)
                fields->SetFocusedNode(fields->Items(i));
        QTest::mouseClick(area, Qt::LeftButton, {}, at(column));
    };
    place(QStringLiteral("ID"), 1);
    place(QStringLiteral("NAME"), 8);
    Road().ShotWindow(wizard, QStringLiteral("import-txt-viewer"));
    for (int i = 0; i < 6 && wizard->ActivePageIndex() != int(ipFinish); ++i)
        next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipFinish));
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        return wizard->ImportProgressFrame->StatusText() == QLatin1String("Import finished successfully!") &&
               !wizard->IsProcessing();
    }, 60000, QStringLiteral("\"Import finished successfully!\"")))
        << wizard->ImportProgressFrame->StatusText().toStdString();
    Road().ShotWindow(wizard, QStringLiteral("import-txt-finished"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select list(id || ':' || trim(name), '|') from (select id, name from walk_import order by id)")),
              QStringLiteral("11:Ann Lee|12:Bo Ivers|13:Cy Dahl"));
}

// The same table from a two-sheet Excel 97-2003 workbook LibreOffice wrote: on the ranges
// page ID and NAME take their columns by clicks on the column letters, below the header row
// that Row(s) skips; CITY gets the second sheet's first column through the range dialog.
TEST_F(Walk, S21s_ImportAWorkbookThroughItsRangesPage)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("delete from walk_import"))) << Road().Admin.error().toStdString();
    const test::TRangesBook& book = test::RangesBook();
    ASSERT_TRUE(book.Error.isEmpty()) << book.Error.toStdString();
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_import"), 0, editor, table));
    QPointer<TfmDataImport> wizard;
    ASSERT_NO_FATAL_FAILURE(OpenFromDataLink(editor, QStringLiteral("Import data"), QStringLiteral("the import wizard"), wizard));
    auto closeWizard = qScopeGuard([&] {
        if (wizard)
            wizard->close();
    });
    auto next = [&] {
        EXPECT_TRUE(WaitFor([&] { return wizard->buNext->isEnabled(); }, 60000,
                            QStringLiteral("Next enabled on page %1").arg(wizard->ActivePageIndex())));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    };
    QAbstractButton* xls = wizard->rgImportType->button(itXLS);
    ASSERT_TRUE(WaitFor([&] { return xls->isVisible() && xls->width() > 0; }, 60000, QStringLiteral("the XLS choice")));
    EXPECT_EQ(xls->text(), QStringLiteral("MS Excel 97-2003"));
    QTest::mouseClick(xls, Qt::LeftButton, {}, QPoint(8, xls->height() / 2));
    ASSERT_EQ(wizard->rgImportType->checkedId(), int(itXLS));
    Type(wizard->edFileName, book.File);
    next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipXLSOptions));
    ASSERT_EQ(wizard->XLSPage->pcXLSFile->count(), 2);
    TcxTreeList* fields = wizard->XLSPage->tlXLSFields;
    auto focusField = [&](const QString& name) {
        for (int i = 0; i < fields->Count(); ++i)
            if (fields->Items(i)->Texts(0).compare(name, Qt::CaseInsensitive) == 0)
                fields->SetFocusedNode(fields->Items(i));
    };
    QTableView* grid = wizard->XLSPage->ActiveGrid();
    ASSERT_NE(grid, nullptr);
    auto clickLetters = [&](int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, column)).center());
    };
    wizard->XLSPage->edXLSSkipRows->selectAll();
    QTest::keyClicks(wizard->XLSPage->edXLSSkipRows, QStringLiteral("1"));
    EXPECT_EQ(wizard->Engine()->XLSSkipRows, 1);
    focusField(QStringLiteral("ID"));
    clickLetters(2);
    focusField(QStringLiteral("NAME"));
    clickLetters(1);
    EXPECT_EQ(wizard->XLSPage->tlXLSRanges->Count(), 1);
    focusField(QStringLiteral("CITY"));
    TModalAnswer range(QStringLiteral("the range dialog"), ByObjectName(QStringLiteral("fmImportXLSRangeEdit")),
                       [](QWidget* dialog) {
                           dialog->findChild<QRadioButton*>(QStringLiteral("rbCustomSheet"))->click();
                           dialog->findChild<QRadioButton*>(QStringLiteral("rbSheetName"))->click();
                           dialog->findChild<QComboBox*>(QStringLiteral("cbSheetName"))->setCurrentText(QStringLiteral("Sheet2"));
                           Road().ShotWindow(dialog);
                           ASSERT_TRUE(PressButton(dialog, QStringLiteral("OK")));
                       });
    QToolButton* add = nullptr;
    for (QToolButton* button : wizard->tsXLSOptions->findChildren<QToolButton*>())
        if (button->defaultAction() == wizard->XLSPage->aAddRange)
            add = button;
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(range.Wait());
    ASSERT_EQ(wizard->XLSPage->tlXLSRanges->Count(), 1);
    EXPECT_EQ(wizard->XLSPage->tlXLSRanges->Items(0)->Texts(0), QStringLiteral("[Sheet2]A-COLFINISH;"));
    Road().ShotWindow(wizard, QStringLiteral("import-xls-ranges"));
    for (int i = 0; i < 6 && wizard->ActivePageIndex() != int(ipFinish); ++i)
        next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipFinish));
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        return wizard->ImportProgressFrame->StatusText() == QLatin1String("Import finished successfully!") &&
               !wizard->IsProcessing();
    }, 60000, QStringLiteral("\"Import finished successfully!\"")))
        << wizard->ImportProgressFrame->StatusText().toStdString();
    Road().ShotWindow(wizard, QStringLiteral("import-xls-finished"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from walk_import")), QStringLiteral("3"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select list(id || ':' || trim(name) || ':' || coalesce(nullif(city, ''), '-'), '|') "
                                                "from (select id, name, city from walk_import order by id)")),
              QStringLiteral("3:Ann:Rome|5:Bob:-|7:Cid:-"));
}

// The same table from an XLSX workbook LibreOffice wrote: on its sheet page the header row
// is skipped and ID and NAME take their columns by clicks in the first sheet's grid; the
// second sheet's tab makes the engine take that sheet, the first tab gives it back.
TEST_F(Walk, S21t_ImportAnXlsxWorkbookThroughItsSheetPage)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("delete from walk_import"))) << Road().Admin.error().toStdString();
    const test::TOfficeFiles& files = test::OfficeFiles();
    ASSERT_TRUE(files.Error.isEmpty()) << files.Error.toStdString();
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_import"), 0, editor, table));
    QPointer<TfmDataImport> wizard;
    ASSERT_NO_FATAL_FAILURE(OpenFromDataLink(editor, QStringLiteral("Import data"), QStringLiteral("the import wizard"), wizard));
    auto closeWizard = qScopeGuard([&] {
        if (wizard)
            wizard->close();
    });
    auto next = [&] {
        EXPECT_TRUE(WaitFor([&] { return wizard->buNext->isEnabled(); }, 60000,
                            QStringLiteral("Next enabled on page %1").arg(wizard->ActivePageIndex())));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    };
    QAbstractButton* xlsx = wizard->rgImportType->button(itXlsx);
    ASSERT_TRUE(WaitFor([&] { return xlsx->isVisible() && xlsx->width() > 0; }, 60000, QStringLiteral("the XLSX choice")));
    EXPECT_EQ(xlsx->text(), QStringLiteral("MS Excel"));
    QTest::mouseClick(xlsx, Qt::LeftButton, {}, QPoint(8, xlsx->height() / 2));
    ASSERT_EQ(wizard->rgImportType->checkedId(), int(itXlsx));
    Type(wizard->edFileName, files.Xlsx);
    next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipXlsxOptions));
    TImportTabsPage* page = wizard->XlsxPage;
    ASSERT_EQ(page->TabCaptions(), (QStringList{"Goods", "Towns", "Long"}));
    TcxTreeList* fields = page->Fields;
    auto focusField = [&](const QString& name) {
        for (int i = 0; i < fields->Count(); ++i)
            if (fields->Items(i)->Texts(0).compare(name, Qt::CaseInsensitive) == 0)
                fields->SetFocusedNode(fields->Items(i));
    };
    auto clickCell = [&](int row, int column) {
        QTableView* grid = page->ActiveGrid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
    };
    wizard->XlsxPage->Skip->selectAll();
    QTest::keyClicks(wizard->XlsxPage->Skip, QStringLiteral("1"));
    EXPECT_EQ(wizard->Engine()->XlsxSkipLines, 1);
    focusField(QStringLiteral("ID"));
    clickCell(1, 0);
    focusField(QStringLiteral("NAME"));
    clickCell(2, 1);
    EXPECT_EQ(wizard->XlsxPage->ColLetters->text(), QStringLiteral("B"));
    Road().ShotWindow(wizard, QStringLiteral("import-xlsx-sheet"));
    // The second tab: the engine takes its sheet and NAME keeps its column there.
    QTabBar* tabs = page->Tabs->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(wizard->Engine()->XlsxSheetName, QStringLiteral("Towns"));
    EXPECT_EQ(wizard->XlsxPage->ColLetters->text(), QStringLiteral("B"));
    Road().ShotWindow(wizard, QStringLiteral("import-xlsx-second-sheet"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(wizard->Engine()->XlsxSheetName, QStringLiteral("Goods"));
    for (int i = 0; i < 6 && wizard->ActivePageIndex() != int(ipFinish); ++i)
        next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipFinish));
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        return wizard->ImportProgressFrame->StatusText() == QLatin1String("Import finished successfully!") &&
               !wizard->IsProcessing();
    }, 60000, QStringLiteral("\"Import finished successfully!\"")))
        << wizard->ImportProgressFrame->StatusText().toStdString();
    Road().ShotWindow(wizard, QStringLiteral("import-xlsx-finished"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from walk_import")), QStringLiteral("3"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select list(id || ':' || trim(name), '|') "
                                                "from (select id, name from walk_import order by id)")),
              QStringLiteral("1:Вода|2:Milk|3:Tea"));
}

// The same table from a hand-written XML data packet: its fields offered in the map lists,
// Auto Fill pairs them with the table's columns by their order.
TEST_F(Walk, S21u_ImportAnXmlDataPacketThroughItsMapLists)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("delete from walk_import"))) << Road().Admin.error().toStdString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("people.xml"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>"
                "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"20\"/>"
                "<FIELD attrname=\"CITY\" fieldtype=\"string\" WIDTH=\"20\"/>"
                "</FIELDS><PARAMS/></METADATA>\r\n<ROWDATA>"
                "<ROW ID=\"4\" NAME=\"Dee &amp; Co\" CITY=\"Bergen\"/>\r\n"
                "<ROW ID=\"5\" NAME=\"Eve\"/>\r\n"
                "<ROW ID=\"6\" NAME=\"Fay\" CITY=\"Turku\"/>\r\n"
                "</ROWDATA></DATAPACKET>\r\n");
    }
    TfmIBSQLEditor* editor = nullptr;
    QTableView* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunSelect(QStringLiteral("select * from walk_import"), 0, editor, table));
    QPointer<TfmDataImport> wizard;
    ASSERT_NO_FATAL_FAILURE(OpenFromDataLink(editor, QStringLiteral("Import data"), QStringLiteral("the import wizard"), wizard));
    auto closeWizard = qScopeGuard([&] {
        if (wizard)
            wizard->close();
    });
    auto next = [&] {
        EXPECT_TRUE(WaitFor([&] { return wizard->buNext->isEnabled(); }, 60000,
                            QStringLiteral("Next enabled on page %1").arg(wizard->ActivePageIndex())));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    };
    QAbstractButton* xml = wizard->rgImportType->button(itXML);
    ASSERT_TRUE(WaitFor([&] { return xml->isVisible() && xml->width() > 0; }, 60000, QStringLiteral("the XML choice")));
    EXPECT_EQ(xml->text(), QStringLiteral("XML Datapacket"));
    ASSERT_TRUE(xml->isEnabled());
    QTest::mouseClick(xml, Qt::LeftButton, {}, QPoint(8, xml->height() / 2));
    ASSERT_EQ(wizard->rgImportType->checkedId(), int(itXML));
    Type(wizard->edFileName, file);
    next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipXMLOptions));
    TfrTripleList* lists = wizard->XMLPage->Lists;
    ASSERT_EQ(lists->tlSource->Count(), 3);
    EXPECT_FALSE(wizard->buNext->isEnabled()) << "nothing mapped yet";
    QTest::mouseClick(lists->buAutoFill, Qt::LeftButton);
    ASSERT_EQ(lists->tlMap->Count(), 3);
    Road().ShotWindow(wizard, QStringLiteral("import-xml-map"));
    for (int i = 0; i < 6 && wizard->ActivePageIndex() != int(ipFinish); ++i)
        next();
    ASSERT_EQ(wizard->ActivePageIndex(), int(ipFinish));
    QTest::mouseClick(wizard->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        return wizard->ImportProgressFrame->StatusText() == QLatin1String("Import finished successfully!") &&
               !wizard->IsProcessing();
    }, 60000, QStringLiteral("\"Import finished successfully!\"")))
        << wizard->ImportProgressFrame->StatusText().toStdString();
    Road().ShotWindow(wizard, QStringLiteral("import-xml-finished"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from walk_import")), QStringLiteral("3"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select list(id || ':' || trim(name) || ':' || coalesce(nullif(city, ''), '-'), '|') "
                                                "from (select id, name, city from walk_import order by id)")),
              QStringLiteral("4:Dee & Co:Bergen|5:Eve:-|6:Fay:Turku"));
    // The editor's grid shows the rows once its statement runs again.
    wizard->close();
    RunWithF9(editor);
    table = ResultsTable(editor);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(WaitFor([&] { return table->model()->rowCount() == 3; }, 60000,
                        QStringLiteral("the three imported rows in the grid")));
    Road().ShotWindow(editor->window(), QStringLiteral("import-xml-rows"));
}

// The visible stored-report window of a report, once its report is prepared; null (with the
// failure said) when it does not come.
TfmBaseViewReport* PreparedReportWindow(const QString& name)
{
    TfmBaseViewReport* window = nullptr;
    if (!WaitFor([&] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* v = qobject_cast<TfmBaseViewReport*>(w); v && v->isVisible() && v->GetObjectName() == name)
                    window = v;
            return window != nullptr;
        }, 60000, QStringLiteral("the stored-report window of ") + name))
        return nullptr;
    if (!WaitFor([&] { return window->ViewState() == TfmBaseViewReport::vsShown; }, 60000,
                 QStringLiteral("the report to be prepared")))
        return nullptr;
    return window;
}

// The report of window printed from its preview into the PDF file pdf.
void PrintReportToPdf(TfmBaseViewReport* window, const QString& pdf)
{
    ViewReportDialogs().Print = [pdf](TfrxPreparedReport& document) {
        QPrinter printer(QPrinter::HighResolution);
        document.SetupPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintDocument(document, printer);
    };
    window->PrintObject();
}

// The explorer's New on the Reports folder opens the Create Report wizard: Master data gets
// its query in the modal query builder, the report is saved into the repository the wizard
// offers to create, and the stored-report window opens on it with the rows; its PDF shows
// "USA". The scratch copy of the database keeps the repository.
TEST_F(Walk, S21v_CreateAReportWithTheWizardFromTheReportsFolder)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    const auto restore = qScopeGuard([] {
        ViewReportDialogs().Print = nullptr;
        ViewReportDialogs().Error = nullptr;
    });
    QStringList errors;
    ViewReportDialogs().Error = [&](const QString& text, const QString& details) { errors << text + " | " + details; };
    ClickReportsFolder(db);
    if (HasFatalFailure())
        return;

    TModalAnswer builder(QStringLiteral("the modal query builder"), ByObjectName(QStringLiteral("fmModalSQLBuilder")),
                         [](QWidget* window) {
                             auto* dialog = qobject_cast<TfmBaseModalSQLBuilder*>(window);
                             if (!dialog)
                                 return;
                             dialog->Frame->SetSQLText(QStringLiteral("select * from COUNTRY"));
                             PressButton(window, QStringLiteral("OK"));
                         });
    TModalAnswer repository(QStringLiteral("the repository question"),
                            ByText(QStringLiteral("There is no report repository in database")),
                            Press(QStringLiteral("Yes")));
    // The new row is stored through the compile dialog when the settings show it.
    TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                         CommitOnceTheRunEnds(QStringLiteral("report-compile")));
    compile.SetOptional();
    TModalAnswer wizard(QStringLiteral("the Create Report wizard"), ByObjectName(QStringLiteral("fmIBCreateReport")),
                        [&](QWidget* window) {
                            auto* w = qobject_cast<TfmBaseCreateReport*>(window);
                            if (!w)
                                return;
                            EXPECT_EQ(w->Database(), db);
                            EXPECT_TRUE(w->rbSaveDB->isChecked());
                            w->buNext->click();
                            if (w->ActivePage() != w->tsBands) {
                                ADD_FAILURE() << "the bands page did not come";
                                return;
                            }
                            for (int i = 0; i < w->tlBands->Count(); ++i)
                                if (w->KindOf(w->tlBands->Items(i)) == bkMasterData) {
                                    w->tlBands->SetFocusedNode(w->tlBands->Items(i));
                                    w->tlBands->Items(i)->SetSelected(true);
                                }
                            w->bSelect->click();
                            if (w->tlReports->Count() != 1) {
                                ADD_FAILURE() << "Master data was not added";
                                return;
                            }
                            w->tlReports->SetFocusedNode(w->tlReports->Items(0));
                            w->UpdateActions();
                            EXPECT_TRUE(w->bEdit->isEnabled());
                            w->bEdit->click();
                            EXPECT_EQ(w->StateImageOf(w->tlReports->Items(0)), 21);
                            Road().ShotWindow(window, QStringLiteral("create-report-bands"));
                            w->buNext->click();
                            w->buNext->click();
                            EXPECT_EQ(w->ActivePage(), w->tsFinish);
                            w->RunButton()->click();
                        });
    Explorer()->aNewObject->trigger();
    EXPECT_TRUE(wizard.Wait());
    EXPECT_TRUE(compile.Wait());
    EXPECT_TRUE(repository.Answered());
    EXPECT_TRUE(builder.Answered());
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from WYB$REPORTS where repname = 'New_Report'")),
              QStringLiteral("1"));

    TfmBaseViewReport* window = PreparedReportWindow(QStringLiteral("New_Report"));
    ASSERT_TRUE(window) << errors.join(" / ").toStdString();
    Road().ShotWindow(window, QStringLiteral("create-report-result"));
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("wizard.pdf"));
    PrintReportToPdf(window, pdf);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("USA")));
    window->close();
}

// A wizard report on the employees grouped by department, with a title and page numbers,
// printed from its preview to a PDF: pdftotext reads the rows in the order isql-fb gives for
// the same query, the title on the first page and "Page 1 of n" under it.
TEST_F(Walk, S21v2_AGroupedWizardReportPrintsItsRowsInTheQuerysOrder)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    const auto restore = qScopeGuard([] {
        ViewReportDialogs().Print = nullptr;
        ViewReportDialogs().Error = nullptr;
    });
    QStringList errors;
    ViewReportDialogs().Error = [&](const QString& text, const QString& details) { errors << text + " | " + details; };
    const QString sql = QStringLiteral("select d.department, e.last_name, e.first_name from employee e "
                                       "join department d on d.dept_no = e.dept_no order by d.department, e.last_name");
    ClickReportsFolder(db);
    if (HasFatalFailure())
        return;

    TModalAnswer builder(QStringLiteral("the modal query builder"), ByObjectName(QStringLiteral("fmModalSQLBuilder")),
                         [&](QWidget* window) {
                             if (auto* dialog = qobject_cast<TfmBaseModalSQLBuilder*>(window))
                                 dialog->Frame->SetSQLText(sql);
                             PressButton(window, QStringLiteral("OK"));
                         });
    TModalAnswer group(QStringLiteral("the group condition"), ByText(QStringLiteral("Condition")), [](QWidget* window) {
        auto* combo = window->findChild<QComboBox*>();
        if (!combo) {
            ADD_FAILURE() << "no condition list";
            return;
        }
        const int at = combo->findText(QStringLiteral("\"DEPARTMENT\""), Qt::MatchContains);
        EXPECT_GE(at, 0);
        combo->setCurrentIndex(at);
        PressButton(window, QStringLiteral("OK"));
    });
    TModalAnswer compile(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                         CommitOnceTheRunEnds(QStringLiteral("grouped-report-compile")));
    compile.SetOptional();
    TModalAnswer wizard(QStringLiteral("the Create Report wizard"), ByObjectName(QStringLiteral("fmIBCreateReport")),
                        [&](QWidget* window) {
                            auto* w = qobject_cast<TfmBaseCreateReport*>(window);
                            if (!w)
                                return;
                            w->edReportName->selectAll();
                            QTest::keyClicks(w->edReportName, QStringLiteral("Staff by department"));
                            w->buNext->click();
                            if (w->ActivePage() != w->tsBands) {
                                ADD_FAILURE() << "the bands page did not come";
                                return;
                            }
                            const auto add = [&](int kind) {
                                w->tlBands->ClearSelection();
                                for (int i = 0; i < w->tlBands->Count(); ++i)
                                    if (w->KindOf(w->tlBands->Items(i)) == kind) {
                                        w->tlBands->SetFocusedNode(w->tlBands->Items(i));
                                        w->tlBands->Items(i)->SetSelected(true);
                                    }
                                w->UpdateActions();
                                w->bSelect->click();
                            };
                            const auto edit = [&](int kind) {
                                for (int i = 0; i < w->tlReports->Count(); ++i)
                                    if (w->KindOf(w->tlReports->Items(i)) == kind)
                                        w->tlReports->SetFocusedNode(w->tlReports->Items(i));
                                w->UpdateActions();
                                EXPECT_TRUE(w->bEdit->isEnabled()) << kind;
                                w->bEdit->click();
                            };
                            for (int kind : {int(bkReportTitle), int(bkPageFooter), int(bkMasterData)})
                                add(kind);
                            edit(bkMasterData);
                            add(bkGroupHeader);
                            edit(bkGroupHeader);
                            EXPECT_EQ(w->tlReports->Count(), 4);
                            Road().ShotWindow(window, QStringLiteral("grouped-report-bands"));
                            w->buNext->click();
                            w->buNext->click();
                            EXPECT_EQ(w->ActivePage(), w->tsFinish);
                            w->RunButton()->click();
                        });
    Explorer()->aNewObject->trigger();
    EXPECT_TRUE(wizard.Wait());
    EXPECT_TRUE(builder.Answered());
    EXPECT_TRUE(group.Answered());
    compile.Wait();

    TfmBaseViewReport* window = PreparedReportWindow(QStringLiteral("Staff by department"));
    ASSERT_TRUE(window) << errors.join(" / ").toStdString();
    Road().ShotWindow(window, QStringLiteral("grouped-report-preview"));
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("grouped.pdf"));
    PrintReportToPdf(window, pdf);
    window->close();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList pages = printed.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 1) << printed.toStdString();
    EXPECT_TRUE(pages.first().contains(QStringLiteral("Staff by department"))) << pages.first().toStdString();
    EXPECT_TRUE(pages.first().contains(QStringLiteral("Page 1 of %1").arg(pages.size()))) << pages.first().toStdString();

    // The same query through isql-fb: one line per row.
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), Road().EmployeeConnection()});
    isql.write("set heading off;\nselect trim(e.last_name) || ' ' || trim(e.first_name) from employee e "
               "join department d on d.dept_no = e.dept_no order by d.department, e.last_name;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    QStringList expected;
    for (const QString& line : QString::fromUtf8(isql.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            expected << line.trimmed();
    ASSERT_EQ(expected.size(), 42) << expected.join(u'|').toStdString();
    // Each row's names on its line of the PDF, the rows in isql's order.
    QStringList rows;
    for (const QString& line : printed.split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        for (const QString& row : expected)
            if (simple.endsWith(QLatin1Char(' ') + row)) {
                rows << row;
                break;
            }
    }
    EXPECT_EQ(rows, expected) << printed.toStdString();
}

// A wizard report saved as a file is opened in the Report Designer (File > Open): the title
// memo takes a new text and a page footer band with "Page [Page#] of [TotalPages#]" comes
// in; File > Preview pages through the report and saves it as PDF, where pdftotext reads
// every row of the query in isql-fb's order, the new title and the footer; the report is
// saved, opened again, and keeps both changes.
TEST_F(Walk, S21v3_EditAWizardReportInTheReportDesignerAndPreviewItsPages)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray savedDir = db->ReportDir;
    db->ReportDir = folder.path().toUtf8();
    const auto restore = qScopeGuard([db, savedDir] {
        db->ReportDir = savedDir;
        ViewReportDialogs().Error = nullptr;
    });
    QStringList errors;
    ViewReportDialogs().Error = [&](const QString& text, const QString& details) {
        errors << text + " | " + details;
    };
    const QString rows = QStringLiteral(
        "trim(c.country) || ' ' || trim(e.last_name) from country c cross join employee e "
        "order by c.country, e.last_name, e.emp_no");
    const QString sql =
        QStringLiteral("select c.country, e.last_name from country c cross join employee e "
                       "order by c.country, e.last_name, e.emp_no");
    const QString file = folder.filePath(QStringLiteral("Walk countries.fr3"));

    // The wizard: a title and the master data, saved to a file.
    ClickReportsFolder(db);
    if (HasFatalFailure())
        return;
    {
        TModalAnswer builder(QStringLiteral("the modal query builder"),
                             ByObjectName(QStringLiteral("fmModalSQLBuilder")),
                             [&](QWidget* window) {
                                 if (auto* dialog = qobject_cast<TfmBaseModalSQLBuilder*>(window))
                                     dialog->Frame->SetSQLText(sql);
                                 PressButton(window, QStringLiteral("OK"));
                             });
        TModalAnswer saved(QStringLiteral("where the report was saved"),
                           ByText(QStringLiteral("has been saved to the file")),
                           Press(QStringLiteral("OK")));
        TModalAnswer wizard(QStringLiteral("the Create Report wizard"),
                            ByObjectName(QStringLiteral("fmIBCreateReport")), [&](QWidget* window) {
                                auto* w = qobject_cast<TfmBaseCreateReport*>(window);
                                ASSERT_NE(w, nullptr);
                                w->edReportName->selectAll();
                                QTest::keyClicks(w->edReportName, QStringLiteral("Walk countries"));
                                w->rbSaveFile->click();
                                w->chOpenReport->setChecked(false);
                                w->buNext->click();
                                ASSERT_EQ(w->ActivePage(), w->tsBands);
                                for (int kind : {int(bkReportTitle), int(bkMasterData)}) {
                                    w->tlBands->ClearSelection();
                                    for (int i = 0; i < w->tlBands->Count(); ++i)
                                        if (w->KindOf(w->tlBands->Items(i)) == kind) {
                                            w->tlBands->SetFocusedNode(w->tlBands->Items(i));
                                            w->tlBands->Items(i)->SetSelected(true);
                                        }
                                    w->UpdateActions();
                                    w->bSelect->click();
                                }
                                for (int i = 0; i < w->tlReports->Count(); ++i)
                                    if (w->KindOf(w->tlReports->Items(i)) == bkMasterData)
                                        w->tlReports->SetFocusedNode(w->tlReports->Items(i));
                                w->UpdateActions();
                                w->bEdit->click();
                                w->buNext->click();
                                w->buNext->click();
                                EXPECT_EQ(w->ActivePage(), w->tsFinish);
                                w->RunButton()->click();
                            });
        Explorer()->aNewObject->trigger();
        EXPECT_TRUE(wizard.Wait());
        EXPECT_TRUE(builder.Answered());
        EXPECT_TRUE(saved.Wait());
    }
    ASSERT_TRUE(QFile::exists(file)) << QDir(folder.path()).entryList().join(u',').toStdString();

    // File > Open in the Report Designer, through its file dialog.
    const auto openInDesigner = [&](QPointer<TdmBaseReportTool>& designer) {
        ASSERT_TRUE(
            ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Report Designer")}));
        ASSERT_TRUE(WaitFor(
            [&] {
                designer = FormShownAfter<TdmBaseReportTool>(0);
                return designer && designer->isVisible();
            },
            60000, QStringLiteral("the Report Designer window")));
        TModalAnswer open(
            QStringLiteral("the Open Report dialog"),
            [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
            [&](QWidget* w) {
                auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(file);
                PressButton(w, QStringLiteral("Open"));
            });
        QAction* action = designer->Designer()->aOpen;
        QTimer::singleShot(0, action, [action] { action->trigger(); });
        EXPECT_TRUE(open.Wait());
        ASSERT_TRUE(WaitFor([&] { return designer->windowTitle().contains(file); }, 60000,
                            QStringLiteral("the report in the designer")))
            << designer->windowTitle().toStdString();
    };
    QPointer<TdmBaseReportTool> designer;
    openInDesigner(designer);
    if (HasFatalFailure())
        return;
    TfrxDesigner* surface = designer->Designer();
    TfrxReport* report = surface->Report();
    ASSERT_NE(report, nullptr);
    const std::vector<TfrxComponent*> titles =
        report->Root().FindObjects(QStringLiteral("TfrxReportTitle"));
    ASSERT_EQ(titles.size(), 1u);
    const std::vector<TfrxComponent*> titleMemos =
        titles.front()->FindObjects(QStringLiteral("TfrxMemoView"));
    ASSERT_FALSE(titleMemos.empty());
    surface->SetObjectProp(titleMemos.front(), QStringLiteral("Text"),
                           QStringLiteral("Countries and their staff"));
    surface->BandActions.at(frxBandClasses().indexOf(QStringLiteral("TfrxPageFooter")))->trigger();
    surface->aInsertMemo->trigger();
    ASSERT_EQ(surface->Selection().size(), 1);
    TfrxComponent* footer = surface->Selection().first();
    surface->SetObjectProp(footer, QStringLiteral("Text"),
                           QStringLiteral("Page [Page#] of [TotalPages#]"));
    surface->SetObjectProp(footer, QStringLiteral("Width"), QStringLiteral("240"));
    EXPECT_TRUE(designer->IsModified());
    Road().ShotWindow(designer, QStringLiteral("report-designer-edited"));

    // File > Preview: the pages, paged through, saved as PDF.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("countries.pdf"));
    int pages = 0;
    {
        TModalAnswer preview(
            QStringLiteral("the report preview"),
            ByObjectName(QStringLiteral("fmBaseReportViewer")),
            [&](QWidget* w) {
                auto* viewer = qobject_cast<TfmBaseReportViewer*>(w);
                ASSERT_NE(viewer, nullptr);
                auto* poll = new QTimer(viewer);
                QObject::connect(poll, &QTimer::timeout, viewer, [&, viewer, poll] {
                    if (viewer->Preparing())
                        return;
                    poll->stop();
                    TPrintPreview* view = viewer->Preview();
                    pages = view->PageCount();
                    const QList<QToolButton*> nav = view->findChildren<QToolButton*>();
                    if (pages > 1 && nav.size() >= 4) {
                        QTest::mouseClick(nav[2], Qt::LeftButton);
                        EXPECT_EQ(view->PageNumber(), 2);
                        Road().ShotWindow(viewer, QStringLiteral("report-designer-preview-page-2"));
                        QTest::mouseClick(nav[3], Qt::LeftButton);
                        EXPECT_EQ(view->PageNumber(), pages);
                        QTest::mouseClick(nav[0], Qt::LeftButton);
                        EXPECT_EQ(view->PageNumber(), 1);
                    }
                    TModalAnswer save(
                        QStringLiteral("the PDF file dialog"),
                        [](QWidget* d) { return qobject_cast<QFileDialog*>(d) != nullptr; },
                        [&](QWidget* d) {
                            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            ASSERT_NE(name, nullptr);
                            name->setText(pdf);
                            PressButton(d, QStringLiteral("Save"));
                        });
                    PressButton(viewer, QStringLiteral("Save as PDF..."));
                    EXPECT_TRUE(save.Wait());
                    PressButton(viewer, QStringLiteral("Close"));
                });
                poll->start(50);
            },
            60000);
        QAction* action = surface->aPreview;
        QTimer::singleShot(0, action, [action] { action->trigger(); });
        EXPECT_TRUE(preview.Wait());
    }
    EXPECT_GT(pages, 1) << errors.join(u'/').toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList sheets = printed.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(sheets.size(), pages) << printed.left(2000).toStdString();
    EXPECT_TRUE(sheets.first().contains(QStringLiteral("Countries and their staff")))
        << sheets.first().toStdString();
    for (int i = 0; i < sheets.size(); ++i)
        EXPECT_TRUE(
            sheets[i].simplified().contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages)))
            << sheets[i].toStdString();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), Road().EmployeeConnection()});
    isql.write(QStringLiteral("set heading off;\nselect %1;\n").arg(rows).toUtf8());
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    QStringList expected;
    for (const QString& line :
         QString::fromUtf8(isql.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            expected << line.simplified();
    ASSERT_EQ(expected.size(), Road()
                                   .ServerValue(QStringLiteral(
                                       "select count(*) from country c cross join employee e"))
                                   .toInt());
    QStringList read;
    for (const QString& line : printed.split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        if (expected.contains(simple))
            read << simple;
    }
    EXPECT_EQ(read, expected);

    // Saved, opened again: both changes are there.
    surface->aSave->trigger();
    EXPECT_FALSE(designer->IsModified());
    designer->close();
    ASSERT_TRUE(
        WaitFor([&] { return designer.isNull(); }, 60000, QStringLiteral("the designer to go")));
    QPointer<TdmBaseReportTool> again;
    openInDesigner(again);
    if (HasFatalFailure())
        return;
    TfrxReport* reopened = again->Designer()->Report();
    const std::vector<TfrxComponent*> footers =
        reopened->Root().FindObjects(QStringLiteral("TfrxPageFooter"));
    ASSERT_EQ(footers.size(), 1u);
    const std::vector<TfrxComponent*> footerMemos =
        footers.front()->FindObjects(QStringLiteral("TfrxMemoView"));
    ASSERT_EQ(footerMemos.size(), 1u);
    EXPECT_EQ(footerMemos.front()->Prop(QStringLiteral("Text")),
              QStringLiteral("Page [Page#] of [TotalPages#]"));
    const std::vector<TfrxComponent*> reopenedTitles =
        reopened->Root().FindObjects(QStringLiteral("TfrxReportTitle"));
    ASSERT_EQ(reopenedTitles.size(), 1u);
    const std::vector<TfrxComponent*> reopenedMemos =
        reopenedTitles.front()->FindObjects(QStringLiteral("TfrxMemoView"));
    ASSERT_FALSE(reopenedMemos.empty());
    EXPECT_EQ(reopenedMemos.front()->Prop(QStringLiteral("Text")),
              QStringLiteral("Countries and their staff"));
    Road().ShotWindow(again, QStringLiteral("report-designer-reopened"));
    // Gone, not only hidden: its menus leave the main menu bar with it.
    again->close();
    EXPECT_TRUE(
        WaitFor([&] { return again.isNull(); }, 60000, QStringLiteral("the designer to go")));
}

// A grouped wizard report gets its sums in the Report Designer: File > Open starts in the
// database's report folder; a click on the group footer's caption strip selects the band,
// Insert Text puts a memo there whose text the inspector takes, with SUM and COUNT of the
// group, and the group header gets the same total, printed ahead of its rows; Page Settings turns
// the page to landscape with a wider left margin; the preview's PDF is a landscape sheet whose
// group totals are isql-fb's; undo and redo take the memo away and back, and the saved report
// opened again keeps it and the page.
TEST_F(Walk, S21v4_AGroupFooterSumsItsGroupInTheReportDesigner)
{
    TIFDatabase* db = ConnectedEmployeeForATool();
    ASSERT_NE(db, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray savedDir = db->ReportDir;
    const QByteArray savedAppDir = GetAppSettings()->ReportDir;
    db->ReportDir = folder.path().toUtf8();
    GetAppSettings()->ReportDir.clear();
    const auto restore = qScopeGuard([db, savedDir, savedAppDir] {
        db->ReportDir = savedDir;
        GetAppSettings()->ReportDir = savedAppDir;
        ViewReportDialogs().Error = nullptr;
    });
    QStringList errors;
    ViewReportDialogs().Error = [&](const QString& text, const QString& details) {
        errors << text + " | " + details;
    };
    const QString sql = QStringLiteral(
        "select d.department, e.last_name, e.salary from employee e "
        "join department d on d.dept_no = e.dept_no order by d.department, e.last_name");
    const QString name = QStringLiteral("Salaries by department");

    // The wizard: title, master data, group header on the department and its footer.
    ClickReportsFolder(db);
    if (HasFatalFailure())
        return;
    {
        TModalAnswer builder(QStringLiteral("the modal query builder"),
                             ByObjectName(QStringLiteral("fmModalSQLBuilder")),
                             [&](QWidget* window) {
                                 if (auto* dialog = qobject_cast<TfmBaseModalSQLBuilder*>(window))
                                     dialog->Frame->SetSQLText(sql);
                                 PressButton(window, QStringLiteral("OK"));
                             });
        TModalAnswer group(QStringLiteral("the group condition"),
                           ByText(QStringLiteral("Condition")), [](QWidget* window) {
                               auto* combo = window->findChild<QComboBox*>();
                               if (!combo) {
                                   ADD_FAILURE() << "no condition list";
                                   return;
                               }
                               const int at = combo->findText(QStringLiteral("\"DEPARTMENT\""),
                                                              Qt::MatchContains);
                               EXPECT_GE(at, 0);
                               combo->setCurrentIndex(at);
                               PressButton(window, QStringLiteral("OK"));
                           });
        TModalAnswer saved(QStringLiteral("where the report was saved"),
                           ByText(QStringLiteral("has been saved to the file")),
                           Press(QStringLiteral("OK")));
        TModalAnswer wizard(QStringLiteral("the Create Report wizard"),
                            ByObjectName(QStringLiteral("fmIBCreateReport")), [&](QWidget* window) {
                                auto* w = qobject_cast<TfmBaseCreateReport*>(window);
                                ASSERT_NE(w, nullptr);
                                w->edReportName->selectAll();
                                QTest::keyClicks(w->edReportName, name);
                                w->rbSaveFile->click();
                                w->chOpenReport->setChecked(false);
                                w->buNext->click();
                                ASSERT_EQ(w->ActivePage(), w->tsBands);
                                const auto add = [&](int kind) {
                                    w->tlBands->ClearSelection();
                                    for (int i = 0; i < w->tlBands->Count(); ++i)
                                        if (w->KindOf(w->tlBands->Items(i)) == kind) {
                                            w->tlBands->SetFocusedNode(w->tlBands->Items(i));
                                            w->tlBands->Items(i)->SetSelected(true);
                                        }
                                    w->UpdateActions();
                                    w->bSelect->click();
                                };
                                const auto edit = [&](int kind) {
                                    for (int i = 0; i < w->tlReports->Count(); ++i)
                                        if (w->KindOf(w->tlReports->Items(i)) == kind)
                                            w->tlReports->SetFocusedNode(w->tlReports->Items(i));
                                    w->UpdateActions();
                                    EXPECT_TRUE(w->bEdit->isEnabled()) << kind;
                                    w->bEdit->click();
                                };
                                add(bkReportTitle);
                                add(bkMasterData);
                                edit(bkMasterData);
                                add(bkGroupHeader);
                                edit(bkGroupHeader);
                                add(bkGroupFooter);
                                EXPECT_EQ(w->tlReports->Count(), 4);
                                w->buNext->click();
                                w->buNext->click();
                                EXPECT_EQ(w->ActivePage(), w->tsFinish);
                                w->RunButton()->click();
                            });
        Explorer()->aNewObject->trigger();
        EXPECT_TRUE(wizard.Wait());
        EXPECT_TRUE(builder.Answered());
        EXPECT_TRUE(group.Answered());
        EXPECT_TRUE(saved.Wait());
    }
    const QString file = folder.filePath(name + QStringLiteral(".fr3"));
    ASSERT_TRUE(QFile::exists(file)) << QDir(folder.path()).entryList().join(u',').toStdString();

    // Tools > Report Designer, File > Open: the dialog is in the report folder, so the bare
    // file name is enough.
    const auto openInDesigner = [&](QPointer<TdmBaseReportTool>& designer) {
        ASSERT_TRUE(
            ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Report Designer")}));
        ASSERT_TRUE(WaitFor(
            [&] {
                designer = FormShownAfter<TdmBaseReportTool>(0);
                return designer && designer->isVisible();
            },
            60000, QStringLiteral("the Report Designer window")));
        QString startedIn;
        TModalAnswer open(
            QStringLiteral("the Open Report dialog"),
            [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
            [&](QWidget* w) {
                startedIn = qobject_cast<QFileDialog*>(w)->directory().absolutePath();
                auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(edit, nullptr);
                edit->setText(name + QStringLiteral(".fr3"));
                PressButton(w, QStringLiteral("Open"));
            });
        QAction* action = designer->Designer()->aOpen;
        QTimer::singleShot(0, action, [action] { action->trigger(); });
        EXPECT_TRUE(open.Wait());
        EXPECT_EQ(startedIn, QDir(folder.path()).absolutePath());
        ASSERT_TRUE(WaitFor([&] { return designer->windowTitle().contains(file); }, 60000,
                            QStringLiteral("the report in the designer")))
            << designer->windowTitle().toStdString();
    };
    QPointer<TdmBaseReportTool> designer;
    openInDesigner(designer);
    if (HasFatalFailure())
        return;
    TfrxDesigner* surface = designer->Designer();
    TfrxReport* report = surface->Report();
    ASSERT_NE(report, nullptr);
    const std::vector<TfrxComponent*> footers =
        report->Root().FindObjects(QStringLiteral("TfrxGroupFooter"));
    const std::vector<TfrxComponent*> masters =
        report->Root().FindObjects(QStringLiteral("TfrxMasterData"));
    const std::vector<TfrxComponent*> queries =
        report->Root().FindObjects(QStringLiteral("TfrxFIBQuery"));
    ASSERT_EQ(footers.size(), 1u);
    ASSERT_EQ(masters.size(), 1u);
    ASSERT_EQ(queries.size(), 1u);
    const QString query =
        queries.front()->Prop(QStringLiteral("UserName"), queries.front()->Name());
    const QRectF strip = surface->Canvas()->BandRect(*footers.front());
    QTest::mouseClick(
        surface->Canvas(), Qt::LeftButton, {},
        QPointF(strip.left() + 200, strip.top() - TfrxDesignerCanvas::CaptionHeight / 2).toPoint());
    ASSERT_EQ(surface->Selection(), QList<TfrxComponent*>{footers.front()});
    TcxVerticalGridRow* nameRow = surface->Inspector()->RowByName(QStringLiteral("Name"));
    ASSERT_NE(nameRow, nullptr);
    EXPECT_EQ(nameRow->Value().toString(), footers.front()->Name());
    ASSERT_TRUE(ClickMenu(designer, {QStringLiteral("Report"), QStringLiteral("Insert Text")}));
    ASSERT_EQ(surface->Selection().size(), 1);
    TfrxComponent* memo = surface->Selection().first();
    EXPECT_EQ(memo->Parent, footers.front());
    const QString total =
        QStringLiteral("[%1.\"DEPARTMENT\"] total [SUM(<%1.\"SALARY\">,%2)] of [COUNT(%2)]")
            .arg(query, masters.front()->Name());
    TcxVerticalGridRow* textRow = surface->Inspector()->RowByName(QStringLiteral("Text"));
    ASSERT_NE(textRow, nullptr);
    textRow->setData(1, Qt::EditRole, total);
    QCoreApplication::processEvents();
    ASSERT_EQ(report->FindObject(memo->Name())->Prop(QStringLiteral("Text")), total);
    memo = report->FindObject(memo->Name());
    surface->SetObjectProp(memo, QStringLiteral("Width"), QStringLiteral("500"));
    const QString memoName = memo->Name();

    // The group header shows the same total ahead of the group's rows.
    const std::vector<TfrxComponent*> headers =
        report->Root().FindObjects(QStringLiteral("TfrxGroupHeader"));
    ASSERT_EQ(headers.size(), 1u);
    const QRectF headerStrip = surface->Canvas()->BandRect(*headers.front());
    QTest::mouseClick(
        surface->Canvas(), Qt::LeftButton, {},
        QPointF(headerStrip.left() + 300, headerStrip.top() - TfrxDesignerCanvas::CaptionHeight / 2)
            .toPoint());
    ASSERT_EQ(surface->Selection(), QList<TfrxComponent*>{headers.front()});
    ASSERT_TRUE(ClickMenu(designer, {QStringLiteral("Report"), QStringLiteral("Insert Text")}));
    ASSERT_EQ(surface->Selection().size(), 1);
    TfrxComponent* ahead = surface->Selection().first();
    EXPECT_EQ(ahead->Parent, headers.front());
    const QString aheadText = QStringLiteral("ahead [SUM(<%1.\"SALARY\">,%2)] of [COUNT(%2)]")
                                  .arg(query, masters.front()->Name());
    textRow = surface->Inspector()->RowByName(QStringLiteral("Text"));
    ASSERT_NE(textRow, nullptr);
    textRow->setData(1, Qt::EditRole, aheadText);
    QCoreApplication::processEvents();
    ahead = report->FindObject(ahead->Name());
    ASSERT_NE(ahead, nullptr);
    ASSERT_EQ(ahead->Prop(QStringLiteral("Text")), aheadText);
    surface->SetObjectProp(ahead, QStringLiteral("Width"), QStringLiteral("400"));
    memo = report->FindObject(memoName);

    // Edit > Page Settings: landscape, 20 mm on the left.
    {
        TModalAnswer settings(
            QStringLiteral("the page settings"),
            ByObjectName(QStringLiteral("frxPageSettingsDialog")), [](QWidget* w) {
                for (auto* radio : w->findChildren<QRadioButton*>())
                    if (radio->text() == QLatin1String("Landscape"))
                        radio->click();
                auto* left = w->findChild<QDoubleSpinBox*>(QStringLiteral("edLeft"));
                ASSERT_NE(left, nullptr);
                left->setValue(20);
                PressButton(w, QStringLiteral("OK"));
            });
        QAction* action = surface->aPageSettings;
        QTimer::singleShot(0, action, [action] { action->trigger(); });
        EXPECT_TRUE(settings.Wait());
    }
    TfrxComponent* page = report->Pages().front();
    EXPECT_EQ(page->Prop(QStringLiteral("Orientation")), QStringLiteral("poLandscape"));
    EXPECT_EQ(page->PropFloat(QStringLiteral("LeftMargin"), 0), 20);
    Road().ShotWindow(designer, QStringLiteral("report-designer-group-sum"));

    // File > Preview, Save as PDF.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("salaries.pdf"));
    {
        TModalAnswer preview(
            QStringLiteral("the report preview"),
            ByObjectName(QStringLiteral("fmBaseReportViewer")),
            [&](QWidget* w) {
                auto* viewer = qobject_cast<TfmBaseReportViewer*>(w);
                ASSERT_NE(viewer, nullptr);
                auto* poll = new QTimer(viewer);
                QObject::connect(poll, &QTimer::timeout, viewer, [&, viewer, poll] {
                    if (viewer->Preparing())
                        return;
                    poll->stop();
                    TModalAnswer save(
                        QStringLiteral("the PDF file dialog"),
                        [](QWidget* d) { return qobject_cast<QFileDialog*>(d) != nullptr; },
                        [&](QWidget* d) {
                            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            ASSERT_NE(edit, nullptr);
                            edit->setText(pdf);
                            PressButton(d, QStringLiteral("Save"));
                        });
                    PressButton(viewer, QStringLiteral("Save as PDF..."));
                    EXPECT_TRUE(save.Wait());
                    PressButton(viewer, QStringLiteral("Close"));
                });
                poll->start(50);
            },
            60000);
        QAction* action = surface->aPreview;
        QTimer::singleShot(0, action, [action] { action->trigger(); });
        EXPECT_TRUE(preview.Wait());
    }
    ASSERT_TRUE(QFile::exists(pdf)) << errors.join(u'/').toStdString();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString pdfInfo = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral(R"re(Page size:\s+([\d.]+) x ([\d.]+) pts)re"))
            .match(pdfInfo);
    ASSERT_TRUE(size.hasMatch()) << pdfInfo.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << pdfInfo.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    QStringList printed, headed;
    static const QRegularExpression aheadOf(QStringLiteral("ahead (\\S+) of (\\d+)"));
    for (const QString& line :
         QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String(" total ")))
            printed << line.simplified();
        if (const QRegularExpressionMatch m = aheadOf.match(line); m.hasMatch())
            headed << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    }
    // The totals of each department as the server sums them, with the salary's scale.
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), Road().EmployeeConnection()});
    isql.write("set heading off;\nselect trim(d.department) || '|' || sum(e.salary) || '|' || "
               "count(*) from employee e "
               "join department d on d.dept_no = e.dept_no group by d.department order by "
               "d.department;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    QStringList expected, expectedAhead;
    for (const QString& line :
         QString::fromUtf8(isql.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.trimmed().split(QLatin1Char('|'));
        if (parts.size() == 3) {
            expected << QStringLiteral("%1 total %2 of %3")
                            .arg(parts[0], parts[1].trimmed(), parts[2])
                            .simplified();
            expectedAhead << parts[1].trimmed() + QLatin1Char(' ') + parts[2].trimmed();
        }
    }
    ASSERT_GT(expected.size(), 5);
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(headed, expectedAhead);

    // Undo takes the memo's text back, redo gives it again.
    const QByteArray edited = report->SaveToBytes();
    ASSERT_TRUE(Activate(designer));
    surface->Canvas()->setFocus();
    int undone = 0;
    while (report->FindObject(memoName) && undone < 20) {
        QTest::keyClick(surface->Canvas(), Qt::Key_Z, Qt::ControlModifier);
        ++undone;
    }
    EXPECT_EQ(report->FindObject(memoName), nullptr);
    for (int i = 0; i < undone; ++i)
        QTest::keyClick(surface->Canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(report->SaveToBytes(), edited);

    // Saved, opened again: the memo and the page are kept.
    QTest::keyClick(surface->Canvas(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(designer->IsModified());
    designer->close();
    ASSERT_TRUE(
        WaitFor([&] { return designer.isNull(); }, 60000, QStringLiteral("the designer to go")));
    QPointer<TdmBaseReportTool> again;
    GetAppSettings()->ReportDir.clear();
    openInDesigner(again);
    if (HasFatalFailure())
        return;
    TfrxReport* reopened = again->Designer()->Report();
    const TfrxComponent* kept = reopened->FindObject(memoName);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Prop(QStringLiteral("Text")), total);
    EXPECT_EQ(reopened->Pages().front()->Prop(QStringLiteral("Orientation")),
              QStringLiteral("poLandscape"));
    again->close();
    EXPECT_TRUE(
        WaitFor([&] { return again.isNull(); }, 60000, QStringLiteral("the designer to go")));
}

// The quit comes while a count the server takes minutes for runs: the program ends at once
// all the same, its worker stopped through the server.
TEST_F(Walk, S22_Quit)
{
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d"));
    Activate(editor->frmEdit->smmEdit());
    QTest::keyClick(editor->frmEdit->smmEdit(), Qt::Key_F9);
    ASSERT_TRUE(WaitFor([&] { return editor->DataFrame() && editor->DataFrame()->IsRunning(); }, 60000,
                        QStringLiteral("the count to run")));
    TModalAnswer stop(QStringLiteral("the question whether to cancel the count"),
                      ByText(QStringLiteral("Cancel execution?")), Press(QStringLiteral("Yes")));
    stop.SetOptional();
    TModalAnswer sure(QStringLiteral("the quit question"), ByText(QStringLiteral("Are you sure you wish to quit")),
                      Press(QStringLiteral("OK")));
    QPointer<TfmMain> main(Main());
    // A transaction the editor may still hold is ended by the program's own questions.
    TModalAnswer question(QStringLiteral("the question about the open transaction"), TransactionQuestion(),
                          Press(QStringLiteral("Rollback")));
    question.SetOptional();
    // A grid's pending change asks with Commit and Rollback only, and again until one is
    // chosen: left unanswered it would hold the quit for ever.
    TModalAnswer pending(QStringLiteral("the question about a grid's pending change"),
                         ByText(QStringLiteral("There is uncommited transaction")), Press(QStringLiteral("Rollback")));
    pending.SetOptional();
    QElapsedTimer quitting;
    quitting.start();
    ASSERT_TRUE(ClickMenu(main, {QStringLiteral("Database"), QStringLiteral("Exit")}));
    EXPECT_TRUE(sure.Wait());
    EXPECT_TRUE(question.Wait());
    EXPECT_TRUE(pending.Wait());
    ASSERT_TRUE(WaitFor([&] { return main.isNull() || !main->isVisible(); }, 60000, QStringLiteral("the main window to close")));
    EXPECT_TRUE(stop.Wait());
    // What main does once the event loop has ended: the workers end before what they use.
    EXPECT_TRUE(WaitForWorkers(10000)) << RunningWorkers() << " workers still run";
    std::printf("the quit ended its workers %lld ms after Exit was chosen\n", static_cast<long long>(quitting.elapsed()));
    EXPECT_LT(quitting.elapsed(), 2000) << "the quit took its workers too long";
    Road().StartUp.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList left;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            left << w->objectName();
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
    // The program's attachments are gone; only the checking one is left.
    const QString others = QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0 "
                                          "and mon$attachment_id <> current_connection");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Road().ServerValue(others).trimmed() == QLatin1String("0"); }, 10000))
        << Road().ServerValue(others).toStdString() << " attachments left:\n" << Road().OtherAttachments().toStdString();
}

// The program starts again over the store the walk has filled; no first-run window.
void RestartProgram()
{
    Road().StartUp = std::make_unique<TStartUp>(ProgramStartUpOptions({}));
    ASSERT_TRUE(Road().StartUp->Start()) << "a running copy took over";
    ASSERT_TRUE(WaitFor([] { return Road().Main() && Road().Main()->isVisible() && Road().Explorer() &&
                                    Road().Explorer()->isVisible() && !SplashWindow(); },
                        20000, QStringLiteral("the main window with its explorer, the splash gone")));
}

// Quits through Database > Exit, answering the quit question.
void QuitProgram()
{
    TModalAnswer sure(QStringLiteral("the quit question"), ByText(QStringLiteral("Are you sure you wish to quit")),
                      Press(QStringLiteral("OK")));
    sure.SetOptional();
    QPointer<TfmMain> main(Road().Main());
    ASSERT_TRUE(ClickMenu(main, {QStringLiteral("Database"), QStringLiteral("Exit")}));
    EXPECT_TRUE(sure.Wait());
    ASSERT_TRUE(WaitFor([&] { return main.isNull() || !main->isVisible(); }, 60000, QStringLiteral("the main window to close")));
    EXPECT_TRUE(WaitForWorkers(10000));
    Road().StartUp.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Quits and starts the program again, as a user does; the walk's registration found again.
TIFDatabase* QuitAndRestart()
{
    QuitProgram();
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    RestartProgram();
    return ::testing::Test::HasFatalFailure() ? nullptr : EmployeeRegistration();
}

// View > To-Do List for the database selected in the explorer.
TfmToDo* OpenToDoList(QTreeWidget* tree)
{
    TcxTreeListNode* node = Road().Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    if (!node) {
        ADD_FAILURE() << "no node of the walk's database";
        return nullptr;
    }
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    if (!ClickMenu(Road().Main(), {QStringLiteral("View"), QStringLiteral("To-Do List")})) {
        ADD_FAILURE() << "View > To-Do List is missing or disabled";
        return nullptr;
    }
    TfmToDo* window = nullptr;
    WaitFor([&] { return (window = FormShownAfter<TfmToDo>(0)) && window->isVisible(); }, 60000,
            QStringLiteral("the to-do window"));
    return window;
}

QStringList ToDoRows(TfmToDo* window)
{
    QStringList rows;
    for (int i = 0; i < window->tlActions->Count(); ++i)
        rows << window->tlActions->Items(i)->Texts(0);
    return rows;
}

// Two entries added in the dialog, the second moved up; the list survives a restart under
// the walk's database only.
TEST_F(Walk, S23a_ToDoList)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TfmToDo* window = OpenToDoList(Tree());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("To-Do Items - [%1]").arg(QString::fromUtf8(EmployeeRegistration()->GetAlias())));
    for (const char* text : {"Check the salary history", "Grant the reports role"}) {
        const QString action = QString::fromLatin1(text);
        TModalAnswer entry(QStringLiteral("the new to-do entry"), ByObjectName(QStringLiteral("fmToDoItem")),
                           [action](QWidget* w) {
                               auto* dialog = static_cast<TfmToDoItem*>(w);
                               QTest::mouseClick(dialog->frmText->viewport(), Qt::LeftButton);
                               QTest::keyClicks(dialog->frmText, action);
                               PressButton(dialog, QStringLiteral("OK"));
                           });
        Activate(window->tlActions);
        QTest::mouseClick(window->tlActions->viewport(), Qt::LeftButton);
        QTest::keyClick(window->tlActions, Qt::Key_Insert);
        EXPECT_TRUE(entry.Wait());
    }
    EXPECT_EQ(ToDoRows(window), QStringList({"Check the salary history", "Grant the reports role"}));
    Activate(window->tlActions);
    QTest::keyClick(window->tlActions, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ToDoRows(window), QStringList({"Grant the reports role", "Check the salary history"}));
    Road().Shot();
    QuitProgram();
}

TEST_F(Walk, S23b_ToDoListAfterARestart)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->GetToDoItems()->Count(), 2);
    EXPECT_EQ(db->GetToDoItems()->GetItem(0)->Action, QStringLiteral("Grant the reports role"));
    // No other registration took them.
    TIFRepository* repository = Repository();
    for (int i = 0; repository && i < repository->GetDatabases()->Count(); ++i) {
        TIFDatabase* other = repository->GetDatabases()->GetItem(i);
        EXPECT_TRUE(other == db || other->GetToDoItems()->Count() == 0) << other->GetAlias().toStdString();
    }
    TfmToDo* window = OpenToDoList(Tree());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ToDoRows(window), QStringList({"Grant the reports role", "Check the salary history"}));
    Road().Shot();
    QuitProgram();
}

// The tab made before the quit is back; its folder loads with a double click, which
// connects the database.
TEST_F(Walk, S23c_TheTabIsBackAfterARestart)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TExplorerTabs* tabs = Explorer()->Tabs();
    ASSERT_EQ(tabs->Tabs().size(), 1);
    TTabItem* tab = tabs->Tabs()[0];
    EXPECT_EQ(tab->Name(), QStringLiteral("Employee tables"));
    tabs->NavBar()->Flush();
    QToolButton* button = nullptr;
    for (QToolButton* b : tabs->NavBar()->PaneButtons())
        if (b->text() == tab->Name())
            button = b;
    ASSERT_NE(button, nullptr) << "the tab's group button";
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(tabs->NavBar()->ActiveGroup(), tab->Group());
    TcxTreeList* tree = tab->TreeList();
    ASSERT_TRUE(WaitFor([&] { return tree->isVisible() && tree->Count() > 0; }, 60000, QStringLiteral("the tab's tree")));
    if (!EmployeeRegistration()->GetConnected()) {
        EXPECT_EQ(tree->Items(0)->Texts(0), QStringLiteral("Double click here to load objects"));
        Road().Shot();
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->Items(0)).center());
    }
    ASSERT_TRUE(WaitFor([&] { return FindNode(tree, QStringLiteral("EMPLOYEE")) != nullptr; }, 60000,
                        QStringLiteral("the tables in the tab")));
    Road().Shot();
    QuitProgram();
}

// The key bound on the Key Mapping page still works after a restart.
TEST_F(Walk, S23d_TheBoundKeyWorksAfterARestart)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    const QString statement = QStringLiteral("select 2 from rdb$database");
    TypeStatement(editor, statement);
    const QString commented = TextAfterKey(editor, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_NE(commented, statement) << "Ctrl+Alt+K changed nothing after the restart";
    EXPECT_EQ(TextAfterKey(editor, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier), statement);
    QuitProgram();
}

// The walk's plug-in: a common tool that stays loaded after its runs.
QString FixturePlugin() { return QStringLiteral(HARLOCK_PLUGIN_FIXTURE_DIR "/plugin_fixture_keep.so"); }

QString PluginOutput() { return Road().ShotDir + QStringLiteral("/plugin-output.txt"); }

// Options > Plugins Options... answered by act on the dialog, which ends with OK.
void RunPluginsDialog(const std::function<void(TfmPlugins*)>& act)
{
    TModalAnswer answer(QStringLiteral("the plug-in list dialog"), ByObjectName(QStringLiteral("fmPlugins")),
                        [act](QWidget* w) {
                            auto* dialog = static_cast<TfmPlugins*>(w);
                            act(dialog);
                            Road().ShotWindow(dialog);
                            PressButton(dialog, QStringLiteral("OK"));
                        });
    ASSERT_TRUE(ClickMenu(Road().Main(), {QStringLiteral("Options"), QStringLiteral("Plugins Options")}));
    EXPECT_TRUE(answer.Wait());
}

// The user adds the plug-in under Tools > Data and runs it from the Plugins menu with the
// database connected: it writes what the host routines answered.
TEST_F(Walk, S24a_AddAPluginAndRunItFromThePluginsMenu)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    if (!db->GetConnected()) {
        ConnectByDoubleClick(db, Explorer()->Tree().FindDatabaseNode(db));
        ASSERT_FALSE(HasFatalFailure());
    }
    // The open dialog answers with the fixture, as a user picks the file.
    PluginDialogs().OpenFiles = [](QWidget*, const QString&, const QString&) { return QStringList{FixturePlugin()}; };
    RunPluginsDialog([](TfmPlugins* dialog) {
        dialog->tvPlugins->setCurrentItem(dialog->RootNode);
        dialog->aAddMenu->trigger();
        dialog->tvPlugins->currentItem()->setText(0, QStringLiteral("Tools"));
        dialog->aAddMenu->trigger();
        dialog->tvPlugins->currentItem()->setText(0, QStringLiteral("Data"));
        dialog->aAdd->trigger();
    });
    ASSERT_EQ(PluginManager()->Count(), 1);
    EXPECT_EQ(PluginManager()->Item(0)->MenuPath, QByteArray("Tools\\Data"));
    QFile::remove(PluginOutput());
    qputenv("HARLOCK_PLUGIN_FIXTURE_OUT", PluginOutput().toLocal8Bit());
    qputenv("HARLOCK_PLUGIN_FIXTURE_SQL", "select dept_no from department where dept_no in ('000', '100') order by 1");
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Plugins"), QStringLiteral("Tools"), QStringLiteral("Data"),
                                   QStringLiteral("Fixture Run")}));
    QFile out(PluginOutput());
    ASSERT_TRUE(WaitFor([&] { return out.exists(); }, 60000, QStringLiteral("the plug-in's output")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray text = out.readAll();
    const int count = Repository()->GetDatabases()->Count();
    EXPECT_EQ(text, "databases " + QByteArray::number(count) + "\nconnected " + db->GetAlias() + "\nrow 000\nrow 100\n");
    qunsetenv("HARLOCK_PLUGIN_FIXTURE_OUT");
    qunsetenv("HARLOCK_PLUGIN_FIXTURE_SQL");
    Road().Shot();
    QuitProgram();
}

// After a restart the entry is still there; removed, it goes at the next start.
TEST_F(Walk, S24b_ThePluginSurvivesARestartAndIsRemovedOnTheNextOne)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(PluginManager()->Count(), 1);
    EXPECT_TRUE(PluginManager()->Item(0)->Active);
    auto* plugins = qobject_cast<TBarSubItem*>(Main()->Item(QStringLiteral("bbPlugins")));
    ASSERT_NE(plugins, nullptr);
    EXPECT_TRUE(plugins->Enabled());
    TModalAnswer confirm(QStringLiteral("the removal question"), ByText(QStringLiteral("Remove plugin")),
                         Press(QStringLiteral("Yes")));
    TModalAnswer later(QStringLiteral("the removal at the next start"),
                       ByText(QStringLiteral("It will be removed after Dunmere restart")), Press(QStringLiteral("OK")));
    RunPluginsDialog([](TfmPlugins* dialog) {
        QTreeWidgetItem* tool = dialog->RootNode->child(0)->child(0)->child(0);
        dialog->tvPlugins->setCurrentItem(tool);
        dialog->aRemove->trigger();
    });
    EXPECT_TRUE(confirm.Wait());
    EXPECT_TRUE(later.Wait());
    ASSERT_EQ(PluginManager()->Count(), 1);
    EXPECT_TRUE(PluginManager()->Item(0)->DeleteOnRestart);
    QuitProgram();
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PluginManager()->Count(), 0);
    plugins = qobject_cast<TBarSubItem*>(Main()->Item(QStringLiteral("bbPlugins")));
    ASSERT_NE(plugins, nullptr);
    EXPECT_FALSE(plugins->Enabled());
    Road().Shot();
    QuitProgram();
}

// The user adds the test-data generator at the top of the Plugins menu and fills a scratch
// table of the employee copy with 100 rows from Plugins > Data Generator.
// Plugins > Data Generator on WALK_TESTDATA: every column ticked, rows rows, Generate, then
// the progress window's and the generator's Close; adjust sets the form up further.
bool GenerateTestData(QWidget* main, int rows,
                      const std::function<void(QWidget*, QTreeWidget*)>& adjust = {})
{
    TModalAnswer generator(
        QStringLiteral("the test data generator"), ByObjectName(QStringLiteral("PluginForm")),
        [rows, adjust](QWidget* form) {
            auto* tables = form->findChild<QComboBox*>(QStringLiteral("cbTables"));
            ASSERT_NE(tables, nullptr);
            // The user's tables come before the server's own.
            EXPECT_FALSE(tables->itemText(0).contains(QLatin1Char('$')))
                << tables->itemText(0).toStdString();
            tables->setCurrentIndex(tables->findText(QStringLiteral("WALK_TESTDATA")));
            auto* fields = form->findChild<QTreeWidget*>(QStringLiteral("lvFields"));
            ASSERT_NE(fields, nullptr);
            ASSERT_EQ(fields->topLevelItemCount(), 4);
            for (int i = 0; i < fields->topLevelItemCount(); ++i)
                fields->topLevelItem(i)->setCheckState(0, Qt::Checked);
            if (adjust)
                adjust(form, fields);
            form->findChild<QSpinBox*>(QStringLiteral("seRecords"))->setValue(rows);
            Road().ShotWindow(form);
            ASSERT_TRUE(PressButton(form, QStringLiteral("Generate")));
            QWidget* progress = form->findChild<QWidget*>(QStringLiteral("fmProgressDlg"));
            ASSERT_NE(progress, nullptr);
            EXPECT_TRUE(WindowText(progress).contains(QStringLiteral("Done")))
                << WindowText(progress).toStdString();
            Road().ShotWindow(progress);
            PressButton(progress, QStringLiteral("Close"));
            PressButton(form, QStringLiteral("Close"));
        });
    if (!ClickMenu(main, {QStringLiteral("Plugins"), QStringLiteral("Data Generator")}))
        return false;
    return generator.Wait();
}

TEST_F(Walk, S24c_TheDataGeneratorFillsATable)
{
    ASSERT_TRUE(
        Road().Admin.exec(QStringLiteral("create table walk_testdata (id integer, name "
                                         "varchar(20), born date, score double precision)")))
        << Road().Admin.error().toStdString();
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    if (!db->GetConnected()) {
        ConnectByDoubleClick(db, Explorer()->Tree().FindDatabaseNode(db));
        ASSERT_FALSE(HasFatalFailure());
    }
    PluginDialogs().OpenFiles = [](QWidget*, const QString&, const QString&) {
        return QStringList{QStringLiteral(HARLOCK_TESSARY)};
    };
    RunPluginsDialog([](TfmPlugins* dialog) {
        dialog->tvPlugins->setCurrentItem(dialog->RootNode);
        dialog->aAdd->trigger();
    });
    ASSERT_EQ(PluginManager()->Count(), 1);
    EXPECT_EQ(PluginManager()->Item(0)->PluginName, QByteArray("Data Generator"));

    EXPECT_TRUE(GenerateTestData(Main(), 100, [](QWidget* form, QTreeWidget* fields) {
        // ID from 1 to 5: both bounds are drawn.
        fields->setCurrentItem(fields->topLevelItem(0));
        form->findChild<QSpinBox*>(QStringLiteral("seMinInt"))->setValue(1);
        form->findChild<QSpinBox*>(QStringLiteral("seMaxInt"))->setValue(5);
        fields->setCurrentItem(fields->topLevelItem(1));
    }));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from walk_testdata")), QStringLiteral("100"));
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select min(id) || '..' || max(id) from walk_testdata")),
              QStringLiteral("1..5"));
    Road().Shot();
    QuitProgram();
}

// The generator again, twice in one run of the program: its module is loaded and unloaded for
// each run, and each run adds its rows.
TEST_F(Walk, S24d_TheDataGeneratorRunsAgainInTheSameSession)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    if (!db->GetConnected()) {
        ConnectByDoubleClick(db, Explorer()->Tree().FindDatabaseNode(db));
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(PluginManager()->Count(), 1) << "registered by the step before";
    const int before =
        Road().ServerValue(QStringLiteral("select count(*) from walk_testdata")).toInt();
    for (int run = 1; run <= 2; ++run) {
        EXPECT_TRUE(GenerateTestData(Main(), 30)) << run;
        EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from walk_testdata")).toInt(),
                  before + 30 * run)
            << run;
    }
    Road().Shot();
    QuitProgram();
}

// The registered host with Show Hosts on: not connected after a start, its Users folder once
// connected, and the user manager adding a user with a role and deleting it again.
TIFHost* WalkHost()
{
    TIFRepository* repository = Repository();
    return repository && repository->GetIFHosts()->Count() > 0 ? repository->GetIFHosts()->GetItem(0) : nullptr;
}

TEST_F(Walk, S25a_ShowHostsShowsTheHostNotConnected)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    if (!Explorer()->aShowHosts->isChecked())
        Explorer()->aShowHosts->trigger();
    EXPECT_TRUE(Explorer()->aShowHosts->isChecked());
    TIFHost* host = WalkHost();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Explorer()->FindHostNode(host) != nullptr; }, 60000,
                        QStringLiteral("the host's node")));
    EXPECT_EQ(NodeKind(Explorer()->FindHostNode(host)), nkHostDisconnected);
    Road().Shot();
}

TEST_F(Walk, S25b_ConnectToHostShowsTheUsersFolder)
{
    TIFHost* host = WalkHost();
    ASSERT_NE(host, nullptr);
    TcxTreeListNode* node = Explorer()->FindHostNode(host);
    ASSERT_NE(node, nullptr);
    Tree()->scrollToItem(node);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor([this] { return Explorer()->aConnectToDb->isEnabled(); }, 60000,
                        QStringLiteral("Connect to Host to be enabled")));
    EXPECT_EQ(Explorer()->aConnectToDb->text(), QStringLiteral("Connect to Host"));
    Explorer()->aConnectToDb->trigger();
    ASSERT_TRUE(WaitFor([&] { return Explorer()->FindHostFolderNode(host) != nullptr; }, 60000,
                        QStringLiteral("the host's Users folder")));
    EXPECT_TRUE(host->GetConnected());
    EXPECT_EQ(NodeKind(Explorer()->FindHostNode(host)), nkHost);
    TcxTreeListNode* users = Explorer()->FindHostFolderNode(host);
    EXPECT_NE(FindNode(Tree(), test::FbTestEnv::get().user.toUpper(), users), nullptr)
        << ChildCaptions(users).join(QStringLiteral(", ")).toStdString();
    Road().Shot();
}

// Another copy of the program registers a database in the same store: the open explorer
// shows it, and the connected host stays connected with its Users folder.
TEST_F(Walk, S25b2_AnotherCopysRegistrationReachesTheOpenExplorer)
{
    TIFHost* host = WalkHost();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->GetConnected());
    {
        TIFRepository other;
        other.SetRegistryKey(Repository()->GetRegistryKey());
        other.InstallPropertyHooks();
        other.Load();
        TIFDatabase* db = other.AddIFDatabase();
        db->SetAlias("WALK_OTHER_COPY");
        db->SetHost(host->GetName());
        db->SetName("/walk/other-copy.fdb");
        ASSERT_TRUE(other.Save());
    }
    // What the other copy's save sends to every running copy.
    ASSERT_TRUE(TOpenScriptServer::SendToRunningCopy(
        {QStringLiteral("reload")}, 1000, QFileInfo(dmGlobal()->BroadcastSocketPath()).completeBaseName()));
    TIFDatabase* added = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        added = Repository()->GetDatabases()->FindByAlias("WALK_OTHER_COPY");
        return added && Explorer()->Tree().FindDatabaseNode(added) != nullptr;
    }, 60000, QStringLiteral("the other copy's registration in the tree")));
    const auto unregister = qScopeGuard([&] {
        delete Repository()->GetDatabases()->FindByAlias("WALK_OTHER_COPY");
        dmGlobal()->SaveRepository();
        Explorer()->RebuildTree();
    });
    EXPECT_EQ(WalkHost(), host);
    EXPECT_TRUE(host->GetConnected());
    EXPECT_EQ(NodeKind(Explorer()->FindHostNode(host)), nkHost);
    EXPECT_NE(Explorer()->FindHostFolderNode(host), nullptr);
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(added);
    Tree()->scrollToItem(node);
    EXPECT_FALSE(Tree()->visualItemRect(node).isEmpty());
    Road().Shot();
    // The main window's picture may still show the tree's earlier paint; the tree's own is current.
    Road().ShotWindow(Tree(), QStringLiteral("tree"));
}

TEST_F(Walk, S25c_TheUserManagerAddsAUserWithARoleAndDeletesIt)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create role walk_role"))) << Road().Admin.error().toStdString();
    if (!db->GetConnected()) {
        TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
        ASSERT_NE(node, nullptr);
        ConnectByDoubleClick(db, node);
        ASSERT_FALSE(HasFatalFailure());
    }
    const QString name = QStringLiteral("H61W%1_USER").arg(QCoreApplication::applicationPid());
    const auto dropLeft = qScopeGuard([&] {
        if (Road().ServerValue(QStringLiteral("select count(*) from sec$users where sec$user_name = '%1'").arg(name))
                .trimmed() != QLatin1String("0"))
            Road().Admin.exec(QStringLiteral("drop user %1").arg(name));
    });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("User Manager")}));
    TfmUserManager* manager = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        manager = FindUserManager();
        return manager && manager->isVisible() && manager->GetRegisteredHost() == WalkHost() &&
               manager->tlList->Count() > 0;
    }, 60000, QStringLiteral("the user manager listing the host's users")));
    Road().ShotWindow(manager, QStringLiteral("users"));

    TModalAnswer editor(QStringLiteral("the user editor"), ByObjectName(QStringLiteral("fmUserEdit")), [&](QWidget* w) {
        auto* dialog = static_cast<TfmUserEdit*>(w);
        // The proposed name is selected when the dialog shows, but a focus change on the way
        // (the window system's activation) can drop the selection: the user selects it first.
        QTest::keyClick(dialog->edName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->edName, name.toLower());
        EXPECT_EQ(dialog->edName->text(), name);
        QTest::keyClicks(dialog->edPassword, QStringLiteral("walk1"));
        QTest::keyClicks(dialog->edPasswordConfirm, QStringLiteral("walk1"));
        QTest::keyClicks(dialog->edFirstName, QStringLiteral("Walk"));
        const int index = dialog->cbDatabase->findText(QString::fromUtf8(db->GetAlias()));
        ASSERT_GE(index, 0);
        dialog->SelectPage(dialog->tsRoles);
        dialog->ChooseDatabase(index);
        const QList<QListWidgetItem*> roles = dialog->lbAvailable->findItems(QStringLiteral("WALK_ROLE"), Qt::MatchExactly);
        ASSERT_EQ(roles.size(), 1);
        roles.first()->setSelected(true);
        QTest::mouseClick(dialog->buAdd, Qt::LeftButton);
        EXPECT_EQ(dialog->lbSelected->count(), 1);
        Road().ShotWindow(w, QStringLiteral("roles"));
        PressButton(w, QStringLiteral("OK"));
    });
    manager->aAdd->Execute();
    ASSERT_TRUE(editor.Wait());
    const QString inUsers = QStringLiteral("select count(*) from sec$users where sec$user_name = '%1'").arg(name);
    const QString inRole = QStringLiteral("select count(*) from rdb$user_privileges where rdb$relation_name = "
                                          "'WALK_ROLE' and rdb$user = '%1'").arg(name);
    EXPECT_EQ(Road().ServerValue(inUsers).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(Road().ServerValue(inRole).trimmed(), QStringLiteral("1"));
    ASSERT_NE(manager->tlList->FocusedNode(), nullptr);
    EXPECT_EQ(manager->tlList->FocusedNode()->Texts(0), name);

    TModalAnswer sure(QStringLiteral("the delete question"), ByText(QStringLiteral("Are you sure that you want to delete user")),
                      Press(QStringLiteral("Yes")));
    manager->aDelete->Execute();
    ASSERT_TRUE(sure.Wait());
    EXPECT_EQ(Road().ServerValue(inUsers).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(Road().ServerValue(inRole).trimmed(), QStringLiteral("0"));
    QuitProgram();
}

// The user manager's list menu: its pop-up offers the list commands, its Columns menu
// hides a column, and after a restart the column is still hidden.
TEST_F(Walk, S25c2_AHiddenUserManagerColumnStaysHiddenAfterARestart)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    const auto open = [] {
        TfmUserManager* manager = nullptr;
        // The window takes the host it showed last; the list's columns need no connection.
        TModalAnswer connect(QStringLiteral("the connect question"), ByText(QStringLiteral("is not active")),
                             Press(QStringLiteral("No")));
        connect.SetOptional();
        EXPECT_TRUE(ClickMenu(Road().Main(), {QStringLiteral("Tools"), QStringLiteral("User Manager")}));
        WaitFor([&] { return (manager = FindUserManager()) && manager->isVisible() && !manager->StartHostPending(); },
                20000, QStringLiteral("the user manager"));
        connect.Wait();
        return manager;
    };
    TfmUserManager* manager = open();
    ASSERT_NE(manager, nullptr);
    TcxTreeList* list = manager->tlList;
    ASSERT_GT(list->ColumnCount(), 1);
    const QString caption = list->Columns(1)->Caption();
    ASSERT_TRUE(list->Columns(1)->Visible());
    // The list's pop-up menu, as a right click opens it.
    QMenu* popup = manager->pmList->Build();
    ASSERT_NE(popup, nullptr);
    QMenu* columns = nullptr;
    QStringList offered;
    for (QAction* action : popup->actions()) {
        if (action->isSeparator())
            continue;
        offered << action->text().remove(QLatin1Char('&'));
        if (action->menu())
            columns = action->menu();
    }
    EXPECT_EQ(offered, QStringList({"Add User...", "Edit User...", "Delete User", "Columns", "Export List..."}));
    ASSERT_NE(columns, nullptr);
    emit columns->aboutToShow();
    QAction* hide = nullptr;
    for (QAction* action : columns->actions())
        if (action->text().remove(QLatin1Char('&')) == caption)
            hide = action;
    ASSERT_NE(hide, nullptr) << caption.toStdString();
    hide->trigger();
    EXPECT_FALSE(list->Columns(1)->Visible());
    Road().ShotWindow(manager, QStringLiteral("column-hidden"));
    CloseWindow(manager);
    QuitProgram();
    ASSERT_FALSE(HasFatalFailure());

    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    manager = open();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->tlList->Columns(1)->Visible());
    // Shown again, for the steps after this one.
    manager->tlList->Columns(1)->SetVisible(true);
    CloseWindow(manager);
    QuitProgram();
}

// A host set to connect at start-up is connected by the start, its node connected.
TEST_F(Walk, S25d_AnAutoConnectHostConnectsAtStartUp)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(WalkHost(), nullptr);
    WalkHost()->AutoConnect = true;
    ASSERT_TRUE(dmGlobal()->SaveRepository());
    QuitProgram();
    ASSERT_FALSE(HasFatalFailure());
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFHost* host = WalkHost();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(WaitFor([&] { return host->GetConnected(); }, 60000, QStringLiteral("the host to connect at start-up")));
    if (!Explorer()->aShowHosts->isChecked())
        Explorer()->aShowHosts->trigger();
    EXPECT_TRUE(WaitFor([&] { return NodeKind(Explorer()->FindHostNode(host)) == nkHost; }, 60000,
                        QStringLiteral("the host's node to show it connected")));
    host->AutoConnect = false;
    EXPECT_TRUE(dmGlobal()->SaveRepository());
    QuitProgram();
}

// The walk's own scratch database, shut down from outside while connected with an SQL editor
// open: the next Refresh finds the connection lost and asks; Disconnect leaves the node
// disconnected and closes the editor.
TEST_F(Walk, S25e_ALostConnectionAsksAndDisconnects)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("walk-lost"));
    test::IscTestDb scratch;
    ASSERT_TRUE(scratch.create(env.remote(path))) << scratch.error().toStdString();
    ASSERT_TRUE(scratch.exec(QStringLiteral("create table WALK_LOST (ID integer)"))) << scratch.error().toStdString();
    scratch.detach();
    auto gfix = [&](const QStringList& arguments) {
        QProcess run;
        run.start(QStringLiteral("gfix"), QStringList(arguments) << env.remote(path));
        return run.waitForFinished(30000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    };
    bool shut = false;
    TIFRepository* repository = Repository();
    ASSERT_NE(repository, nullptr);
    // The program quits after the registration is taken back (guards end in reverse order).
    const auto quit = qScopeGuard([] { QuitProgram(); });
    TIFDatabase* db = repository->AddIFDatabase();
    db->SetAlias("WALK_LOST");
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    const auto cleanup = qScopeGuard([&] {
        if (shut)
            gfix({QStringLiteral("-online")});
        if (db->GetConnected())
            db->Disconnect();
        delete db;
        dmGlobal()->SaveRepository();
        if (scratch.attach(env.remote(path)))
            scratch.drop();
    });
    Explorer()->RebuildTree();
    TcxTreeListNode* node = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (node = Explorer()->Tree().FindDatabaseNode(db)) != nullptr; }, 60000,
                        QStringLiteral("the scratch database's node")));
    ConnectByDoubleClick(db, node);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(db->GetConnected());
    QPointer<TfmIBSQLEditor> editor(OpenSQLEditor());
    ASSERT_TRUE(editor);

    ASSERT_TRUE(gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")}));
    shut = true;
    TModalAnswer lost(QStringLiteral("the Connection Lost dialog"), ByObjectName(QStringLiteral("fmLostConnect")),
                      [&](QWidget* w) {
                          auto* dialog = static_cast<TfmLostConnect*>(w);
                          EXPECT_TRUE(dialog->laMessage->text().contains(QStringLiteral("WALK_LOST")))
                              << dialog->laMessage->text().toStdString();
                          Road().ShotWindow(w, QStringLiteral("asks"));
                          dialog->rbDisconnect->setChecked(true);
                          QTest::mouseClick(dialog->buClose, Qt::LeftButton);
                      });
    node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    Tree()->scrollToItem(node);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    Explorer()->aRefresh->trigger();
    ASSERT_TRUE(lost.Wait());
    EXPECT_TRUE(WaitFor([&] { return !db->GetConnected(); }, 60000, QStringLiteral("the database to disconnect")));
    EXPECT_TRUE(WaitFor([&] { return !editor || !editor->isVisible(); }, 60000,
                        QStringLiteral("the SQL editor to close")));
    EXPECT_NE(Explorer()->Tree().FindDatabaseNode(db), nullptr);
    Road().Shot();
    EXPECT_TRUE(gfix({QStringLiteral("-online")}));
    shut = false;
}

// Database > Create Database makes a UTF8 database on the registered host; it stands
// registered in the explorer and connects from there.
TEST_F(Walk, S26a_CreateADatabaseFromTheDatabaseMenu)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("walk-wizard-created"));
    TIFHost* host = WalkHost();
    ASSERT_NE(host, nullptr);
    TModalAnswer wizard(QStringLiteral("the create-database wizard"), ByObjectName(QStringLiteral("fmDatabaseCreate")),
                        [&](QWidget* w) {
                            auto* create = static_cast<TfmDatabaseCreate*>(w);
                            create->SelectHost(host);
                            Road().ShotWindow(w, QStringLiteral("begin"));
                            QTest::mouseClick(create->buNext, Qt::LeftButton);
                            ASSERT_EQ(create->ActivePage(), create->tsDatabase);
                            create->feDBName->setEditText(path);
                            create->cbPageSize->setCurrentText(QStringLiteral("8192"));
                            create->cbCharSet->setCurrentText(QStringLiteral("UTF8"));
                            Road().ShotWindow(w, QStringLiteral("database"));
                            QTest::mouseClick(create->buNext, Qt::LeftButton);
                            ASSERT_EQ(create->ActivePage(), create->tsFinish);
                            Road().ShotWindow(w, QStringLiteral("finish"));
                            QTest::mouseClick(create->RunButton(), Qt::LeftButton);
                        });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Create Database")}));
    ASSERT_TRUE(wizard.Wait());
    TIFDatabase* created = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        TIFRepository* repository = Repository();
        for (int i = 0; repository && i < repository->GetDatabases()->Count(); ++i)
            if (auto* db = qobject_cast<TIFDatabase*>(repository->GetDatabases()->GetItem(i));
                db && QString::fromUtf8(db->GetName()) == path)
                created = db;
        return created && Explorer()->Tree().FindDatabaseNode(created) != nullptr;
    }, 60000, QStringLiteral("the new database registered in the explorer")));
    ConnectByDoubleClick(created, Explorer()->Tree().FindDatabaseNode(created));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(created->GetConnected());
    Road().Shot();
    created->Disconnect();
    test::IscTestDb check;
    ASSERT_TRUE(check.attach(env.remote(path))) << check.error().toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(check.query(QStringLiteral("select mon$page_size, (select trim(rdb$character_set_name) from "
                                           "rdb$database) from mon$database"),
                            &rows));
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("8192"), QStringLiteral("UTF8")}}));
    check.drop();
    delete created;
    EXPECT_TRUE(dmGlobal()->SaveRepository());
    QuitProgram();
}

// The scratch database of the properties and registration-manager steps.
QString PropertiesDatabasePath()
{
    static const QString path = test::FbTestEnv::get().newDatabasePath(QStringLiteral("walk-properties"));
    return path;
}

TIFDatabase* PropertiesRegistration()
{
    TIFRepository* repository = Repository();
    for (int i = 0; repository && i < repository->GetDatabases()->Count(); ++i)
        if (auto* db = qobject_cast<TIFDatabase*>(repository->GetDatabases()->GetItem(i));
            db && QString::fromUtf8(db->GetName()) == PropertiesDatabasePath())
            return db;
    return nullptr;
}

// The header values fbstat -h prints for the database, by their captions.
QMap<QString, QString> HeaderValues(const QString& connection)
{
    QProcess gstat;
    gstat.start(QStringLiteral("fbstat"), {QStringLiteral("-h"), connection});
    QMap<QString, QString> values;
    if (!gstat.waitForFinished(30000))
        return values;
    for (const QString& line : QString::fromLocal8Bit(gstat.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.trimmed().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (parts.size() >= 2) {
            QString caption = parts.first().trimmed();
            if (caption.endsWith(QLatin1Char(':')))
                caption.chop(1);
            values.insert(caption, parts.last().trimmed());
        }
    }
    return values;
}

// Services > Database Properties shows the database's page size and ODS; the sweep interval
// and page buffers set there are what the database header holds.
TEST_F(Walk, S26b_DatabasePropertiesShowTheOdsAndChangeTheSweepInterval)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    const test::FbTestEnv& env = test::FbTestEnv::get();
    TIFHost* host = WalkHost();
    ASSERT_NE(host, nullptr);
    // A database registered on the walk's host.
    test::IscTestDb server;
    ASSERT_TRUE(server.create(env.remote(PropertiesDatabasePath()))) << server.error().toStdString();
    server.detach();
    TIFDatabase* db = Repository()->AddIFDatabase();
    db->SetAlias(QByteArrayLiteral("WALK-PROPERTIES"));
    db->SetName(PropertiesDatabasePath().toUtf8());
    db->SetHost(host->GetName());
    db->SetPort(host->GetPort());
    db->SetProtocol(host->GetProtocol());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    ASSERT_TRUE(dmGlobal()->SaveRepository());
    Explorer()->RebuildTree();
    TcxTreeListNode* node = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (node = Explorer()->Tree().FindDatabaseNode(db)) != nullptr; }, 60000,
                        QStringLiteral("the database's node")));
    ConnectByDoubleClick(db, node);
    ASSERT_FALSE(HasFatalFailure());
    node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor([db] { return dmGlobal()->GetCurrentDatabase() == db; }, 60000,
                        QStringLiteral("the database to be current")));
    WaitFor([node] { return node->Count() > 0; }, 60000, QStringLiteral("the database's folders"));
    const int folders = node->Count();

    TModalAnswer properties(QStringLiteral("the database properties"), ByObjectName(QStringLiteral("fmDatabaseProperties")),
                            [&](QWidget* w) {
                                auto* dialog = static_cast<TfmDatabaseProperties*>(w);
                                EXPECT_EQ(dialog->InfoText(QStringLiteral("Page size")), QStringLiteral("8192"));
                                EXPECT_TRUE(dialog->InfoText(QStringLiteral("ODS version")).startsWith(QStringLiteral("12.")))
                                    << dialog->InfoText(QStringLiteral("ODS version")).toStdString();
                                Road().ShotWindow(w, QStringLiteral("info"));
                                dialog->SelectPage(dialog->tsGeneral);
                                dialog->edSweepInterval->selectAll();
                                QTest::keyClicks(dialog->edSweepInterval, QStringLiteral("5000"));
                                dialog->sePages->selectAll();
                                QTest::keyClicks(dialog->sePages, QStringLiteral("3000"));
                                Road().ShotWindow(w, QStringLiteral("general"));
                                PressButton(w, QStringLiteral("OK"));
                            });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Services"), QStringLiteral("Database Properties")}));
    ASSERT_TRUE(properties.Wait());
    EXPECT_TRUE(db->GetConnected());
    const QMap<QString, QString> header = HeaderValues(env.remote(PropertiesDatabasePath()));
    EXPECT_EQ(header.value(QStringLiteral("Sweep interval")), QStringLiteral("5000"));
    EXPECT_EQ(header.value(QStringLiteral("Page buffers")), QStringLiteral("3000"));
    EXPECT_EQ(header.value(QStringLiteral("Page size")), QStringLiteral("8192"));
    // Reconnected for the new buffers, the node shows the database's folders and disconnects.
    node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(WaitFor([node, folders] { return node->Count() == folders; }, 60000,
                        QStringLiteral("the database's folders again")))
        << folders << " folders before, " << node->Count() << " after";
    EXPECT_TRUE(Explorer()->aDisconnectFromDB->isEnabled());
    Road().Shot();
}

// Two databases connected, the employee the last one connected and the other selected in
// the explorer: Database Registration Info, Print Metadata, the HTML Report Wizard and the data
// generator each open on the selected one; Print Metadata's chooser moves it to the other.
TEST_F(Walk, S26b2_ToolWindowsOpenOnTheDatabaseSelectedInTheExplorer)
{
    TIFDatabase* second = PropertiesRegistration();
    TIFDatabase* employee = EmployeeRegistration();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(employee, nullptr);
    ASSERT_TRUE(second->GetConnected());
    if (employee->GetConnected())
        employee->Disconnect();
    ConnectByDoubleClick(employee, Explorer()->Tree().FindDatabaseNode(employee));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(dmGlobal()->GetCurrentDatabase(), employee) << "the last connected is the current one";
    if (PluginManager()->Count() == 0) {
        PluginDialogs().OpenFiles = [](QWidget*, const QString&, const QString&) {
            return QStringList{QStringLiteral(HARLOCK_TESSARY)};
        };
        RunPluginsDialog([](TfmPlugins* dialog) {
            dialog->tvPlugins->setCurrentItem(dialog->RootNode);
            dialog->aAdd->trigger();
        });
        ASSERT_EQ(PluginManager()->Count(), 1);
    }
    const QString secondText = QStringLiteral("%1 [%2]").arg(QString::fromUtf8(second->GetAlias()),
                                                              QString::fromUtf8(second->GetName()));
    const auto selectSecond = [&] {
        TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(second);
        ASSERT_NE(node, nullptr);
        Activate(Tree());
        Tree()->scrollToItem(node);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
        ASSERT_TRUE(WaitFor([&] { return Explorer()->SelectedDatabase() == second; }, 60000,
                            QStringLiteral("the second database selected")));
    };
    const auto shown = [](auto* type) {
        using T = std::remove_pointer_t<decltype(type)>;
        T* found = nullptr;
        WaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
                    found = window;
            return found != nullptr;
        }, 60000, QStringLiteral("the window to open"));
        return found;
    };
    const struct {
        const char* what;
        // Answers the text of the database the window opened on, and closes it.
        std::function<QString()> opened;
    } cases[] = {
        {"Database Registration Info",
         [&] {
             QString alias;
             TModalAnswer dialog(QStringLiteral("the registration info dialog"), ByObjectName(QStringLiteral("fmIBRegDBOptions")),
                                 [&](QWidget* w) {
                                     auto* options = static_cast<TfmIBRegDBOptions*>(w);
                                     alias = QStringLiteral("%1 [%2]").arg(options->edAlias->text(),
                                                                           options->cbDBName->currentText());
                                     PressButton(w, QStringLiteral("Cancel"));
                                 });
             ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Database Registration Info")});
             EXPECT_TRUE(dialog.Wait());
             return alias;
         }},
        {"Print Metadata",
         [&] {
             ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("Print Metadata")});
             QPointer<TfmIBPrintMetadata> window = shown(static_cast<TfmIBPrintMetadata*>(nullptr));
             if (!window)
                 return QString();
             const QString text = window->cbDatabase->currentText();
             EXPECT_EQ(window->GetDatabase(), second);
             // The chooser offers both and moves the window to the one chosen.
             const int other = window->cbDatabase->findText(QString::fromUtf8(employee->GetAlias()), Qt::MatchStartsWith);
             EXPECT_GE(other, 0);
             Road().ShotWindow(window, QStringLiteral("print-metadata-chooser"));
             window->cbDatabase->setCurrentIndex(other);
             emit window->cbDatabase->activated(other);
             EXPECT_EQ(window->GetDatabase(), employee);
             window->close();
             WaitFor([&] { return !window || !window->isVisible(); }, 60000, QStringLiteral("the window to close"));
             return text;
         }},
        {"HTML Report Wizard",
         [&] {
             ClickMenu(Main(), {QStringLiteral("Tools"), QStringLiteral("HTML Report")});
             QPointer<TfmIBHTMLReportWizard> wizard = shown(static_cast<TfmIBHTMLReportWizard*>(nullptr));
             if (!wizard)
                 return QString();
             EXPECT_EQ(wizard->GetDatabase(), second);
             const QString text = wizard->cbSourceDB->currentText();
             wizard->close();
             WaitFor([&] { return !wizard || !wizard->isVisible(); }, 60000, QStringLiteral("the wizard to go"));
             return text;
         }},
        {"Data Generator",
         [&] {
             QString text;
             TModalAnswer generator(QStringLiteral("the test data generator"), ByObjectName(QStringLiteral("PluginForm")),
                                    [&](QWidget* form) {
                                        auto* databases = form->findChild<QComboBox*>(QStringLiteral("cbDatabases"));
                                        if (databases)
                                            text = databases->currentText();
                                        PressButton(form, QStringLiteral("Close"));
                                    });
             ClickMenu(Main(), {QStringLiteral("Plugins"), QStringLiteral("Data Generator")});
             EXPECT_TRUE(generator.Wait());
             return text;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selectSecond();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(c.opened(), secondText);
    }
    Road().Shot();
}

// The explorer's Database Registration Manager unregisters the database; after a restart it
// is gone.
TEST_F(Walk, S26c_TheRegistrationManagerUnregistersADatabase)
{
    TIFDatabase* db = PropertiesRegistration();
    ASSERT_NE(db, nullptr);
    const auto dropDatabase = qScopeGuard([] {
        test::IscTestDb server;
        if (server.attach(test::FbTestEnv::get().remote(PropertiesDatabasePath())))
            server.drop();
    });
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    Tree()->scrollToItem(node);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor([this] { return Explorer()->aRegisterDBManager->isEnabled(); }, 60000,
                        QStringLiteral("the Database Registration Manager command")));
    Explorer()->aRegisterDBManager->trigger();
    TfmBaseDBManager* manager = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* widget : QApplication::allWidgets())
            if ((manager = qobject_cast<TfmBaseDBManager*>(widget)) && manager->isVisible())
                return manager->tlList->Count() > 0;
        manager = nullptr;
        return false;
    }, 60000, QStringLiteral("the registration manager listing the host's databases")));
    TcxTreeListNode* row = nullptr;
    for (int i = 0; i < manager->tlList->Count(); ++i)
        if (manager->tlList->Items(i)->Texts(0) == PropertiesDatabasePath())
            row = manager->tlList->Items(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Texts(1), QStringLiteral("WALK-PROPERTIES"));
    // The user clears its Register box.
    QRect box = manager->tlList->visualItemRect(row);
    box.setLeft(manager->tlList->header()->sectionPosition(2));
    box.setWidth(manager->tlList->header()->sectionSize(2));
    QTest::mouseClick(manager->tlList->viewport(), Qt::LeftButton, {},
                      QPoint(box.left() + manager->tlList->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 4,
                             box.center().y()));
    if (row->checkState(2) == Qt::Checked)
        row->setCheckState(2, Qt::Unchecked);
    ASSERT_TRUE(WaitFor([&] { return manager->aApplyChange->isEnabled(); }, 60000,
                        QStringLiteral("Apply Changes to be enabled")));
    Road().ShotWindow(manager, QStringLiteral("pending"));
    manager->aApplyChange->Execute();
    EXPECT_EQ(PropertiesRegistration(), nullptr);
    EXPECT_NE(EmployeeRegistration(), nullptr);
    manager->close();
    QuitProgram();
    ASSERT_FALSE(HasFatalFailure());
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PropertiesRegistration(), nullptr);
    EXPECT_NE(EmployeeRegistration(), nullptr);
    QuitProgram();
}

// A host registered while the registration manager is open is offered by its host box at
// once; unregistered from the explorer, it leaves the box again.
TEST_F(Walk, S26c2_TheOpenRegistrationManagerOffersAHostRegisteredMeanwhile)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString second = QStringLiteral("127.0.0.1");
    ASSERT_NE(env.host, second) << "the step needs a second name for the server";
    const auto secondHost = [&]() -> TIFHost* {
        TIFHosts* registered = TIFServer::RegisteredHosts();
        for (int32_t i = 0; registered && i < registered->Count(); ++i)
            if (QString::fromUtf8(registered->GetItem(i)->GetName()) == second)
                return registered->GetItem(i);
        return nullptr;
    };
    const auto unregister = qScopeGuard([&] {
        if (TIFHost* host = secondHost())
            Explorer()->UnregisterHostDatabases(second, QString::fromUtf8(host->GetPort()), int32_t(dbctDirect), false);
    });
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    Tree()->scrollToItem(node);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor([this] { return Explorer()->aRegisterDBManager->isEnabled(); }, 60000,
                        QStringLiteral("the Database Registration Manager command")));
    Explorer()->aRegisterDBManager->trigger();
    TfmBaseDBManager* manager = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* widget : QApplication::allWidgets())
            if ((manager = qobject_cast<TfmBaseDBManager*>(widget)) && manager->isVisible())
                return true;
        manager = nullptr;
        return false;
    }, 60000, QStringLiteral("the registration manager")));
    QComboBox* hosts = manager->cbServers;
    ASSERT_LT(hosts->findText(second), 0);

    TModalAnswer wizard(
        QStringLiteral("the Register Host wizard"), ByObjectName(QStringLiteral("fmIBRegHostWizard")), [&](QWidget* w) {
            auto* wizard = qobject_cast<TfmIBRegHostWizard*>(w);
            ASSERT_NE(wizard, nullptr);
            TIFConnectFrame* frame = wizard->frmConnect;
            frame->cbProtocol->setCurrentIndex(frame->cbProtocol->findText(QStringLiteral("TCP/IP")));
            Type(frame->cbHost->lineEdit(), second);
            Type(frame->edLogin, env.user);
            Type(frame->edPassword, env.password);
            PressButton(w, QStringLiteral("Next"));
            WaitFor([&] { return !frame->Identifying() && !frame->ServerString.isEmpty(); }, 60000,
                    QStringLiteral("the server to be identified"));
            for (int page = 0; page < 5 && wizard->ActivePage() != wizard->tsFinish; ++page)
                PressButton(w, QStringLiteral("Next"));
            ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
            PressButton(w, QStringLiteral("Finish"));
        });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Register Host")}));
    ASSERT_TRUE(wizard.Wait());
    EXPECT_TRUE(WaitFor([&] { return hosts->findText(second) >= 2; }, 60000,
                        QStringLiteral("the registration manager to offer %1").arg(second)));
    EXPECT_EQ(hosts->itemText(1), TfmBaseDBManager::NewHostEntryText()) << "the window's own entry stays second";
    Road().ShotWindow(manager, QStringLiteral("second-host"));
    EXPECT_GE(hosts->findText(env.host), 1) << "the first host stays offered";

    // Unregistered through the explorer's host node, the host leaves the box.
    if (!Explorer()->aShowHosts->isChecked())
        Explorer()->aShowHosts->trigger();
    TIFHost* host = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (host = secondHost()) && Explorer()->FindHostNode(host); }, 60000,
                        QStringLiteral("the new host's node")));
    TcxTreeListNode* hostNode = Explorer()->FindHostNode(host);
    Tree()->scrollToItem(hostNode);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(hostNode).center());
    ASSERT_TRUE(WaitFor([this] { return Explorer()->aUnregisterHost->isEnabled(); }, 60000,
                        QStringLiteral("Unregister Host to be enabled")));
    TModalAnswer sure(QStringLiteral("the unregister question"), ByText(QStringLiteral("Are you sure you want to unregister host")),
                      Press(QStringLiteral("Yes")));
    Explorer()->aUnregisterHost->trigger();
    ASSERT_TRUE(sure.Wait());
    EXPECT_TRUE(WaitFor([&] { return hosts->findText(second) < 0; }, 60000,
                        QStringLiteral("the registration manager to drop %1").arg(second)));
    manager->close();
    QuitProgram();
}

// Database > Database Registration Info edits the walk's database: Test Connection answers,
// Get Default fills the charset, a new explorer alias reaches the tree and the store.
TEST_F(Walk, S26d_TheRegistrationInfoDialogRenamesTheDatabasesAlias)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    const QByteArray oldAlias = db->GetAlias();
    const QString newAlias = QStringLiteral("Walk renamed employee");
    const auto restore = qScopeGuard([db, oldAlias] {
        if (EmployeeRegistration() == db && db->GetAlias() != oldAlias) {
            db->SetAlias(oldAlias);
            dmGlobal()->SaveRepository();
        }
    });
    // What Get Default must find: the database's own default character set.
    QString defaultCharset;
    {
        test::IscTestDb server;
        ASSERT_TRUE(server.attach(test::FbTestEnv::get().remote(Road().EmployeePath))) << server.error().toStdString();
        QList<QStringList> rows;
        ASSERT_TRUE(server.query(QStringLiteral("select rdb$character_set_name from rdb$database"), &rows));
        ASSERT_EQ(rows.size(), 1);
        defaultCharset = rows.first().value(0).trimmed();
        if (defaultCharset.isEmpty())
            defaultCharset = QStringLiteral("NONE");
    }
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    Tree()->scrollToItem(node);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor([db] { return dmGlobal()->GetCurrentDatabase() == db; }, 60000,
                        QStringLiteral("the database to be current")));
    TModalAnswer dialog(
        QStringLiteral("the registration info dialog"), ByObjectName(QStringLiteral("fmIBRegDBOptions")),
        [&](QWidget* w) {
            auto* options = static_cast<TfmIBRegDBOptions*>(w);
            EXPECT_EQ(options->cbDBName->currentText(), Road().EmployeePath);
            WaitFor([options] { return options->cbDBCharset->count() > 10; }, 60000,
                    QStringLiteral("the server's character sets"));
            {
                TModalAnswer connected(QStringLiteral("the Connected! box"), ByText(QStringLiteral("Connected!")),
                                       [](QWidget* box) { PressButton(box, QStringLiteral("OK")); });
                QTest::mouseClick(options->buTestConnect, Qt::LeftButton);
                EXPECT_TRUE(connected.Wait());
            }
            options->cbDBCharset->setCurrentIndex(0);
            QTest::mouseClick(options->buDefCharSet, Qt::LeftButton);
            EXPECT_EQ(options->cbDBCharset->currentText(), defaultCharset);
            options->edAlias->selectAll();
            QTest::keyClicks(options->edAlias, newAlias);
            Road().ShotWindow(w, QStringLiteral("connection"));
            PressButton(w, QStringLiteral("OK"));
        });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Database Registration Info")}));
    ASSERT_TRUE(dialog.Wait());
    EXPECT_EQ(QString::fromUtf8(db->GetAlias()), newAlias);
    EXPECT_TRUE(WaitFor(
        [&] {
            TcxTreeListNode* renamed = Explorer()->Tree().FindDatabaseNode(db);
            return renamed && renamed->Texts(0) == newAlias;
        },
        10000, QStringLiteral("the tree to show the new alias")));
    Road().Shot();
    db = QuitAndRestart();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(QString::fromUtf8(db->GetAlias()), newAlias);
    db->SetAlias(oldAlias);
    EXPECT_TRUE(dmGlobal()->SaveRepository());
    QuitProgram();
}

// The program starts over its store read ahead on a worker, as main() reads a large one: the
// settings load takes that pass, and the walk's registration is there, connects and shows its
// folders.
TEST_F(Walk, S26d2_AStartOverAStoreReadAheadConnectsTheRegistration)
{
    const TRegistryReadAhead readAhead(RegistryFileName());
    ASSERT_TRUE(readAhead.Started());
    readAhead.Wait();
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(readAhead.Taken());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(WaitFor([&] { return FindNode(Tree(), QStringLiteral("Tables"), node) != nullptr; },
                        60000, QStringLiteral("the database's folders")));
    Road().Shot();
    QuitProgram();
}

// A registration renamed to an alias holding "#" in Registration Info while its SQL editor is
// open: the tree's node follows, and after a restart the SQL editor opens again on the next
// connect, its window keys named by the encoded new alias.
TEST_F(Walk, S26e_AnAliasWithAHashKeepsItsWindowsForTheNextConnect)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    const QByteArray oldAlias = db->GetAlias();
    const QString newAlias = QStringLiteral("a#b");
    const auto restore = qScopeGuard([oldAlias] {
        TIFDatabase* current = EmployeeRegistration();
        if (current && current->GetAlias() != oldAlias) {
            MoveAliasKeys(QString::fromUtf8(current->GetAlias()), QString::fromUtf8(oldAlias));
            current->SetAlias(oldAlias);
            dmGlobal()->SaveRepository();
        }
    });
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(OpenSQLEditor(), nullptr);
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    TModalAnswer dialog(QStringLiteral("the registration info dialog"), ByObjectName(QStringLiteral("fmIBRegDBOptions")),
                        [&](QWidget* w) {
                            auto* options = static_cast<TfmIBRegDBOptions*>(w);
                            options->edAlias->selectAll();
                            QTest::keyClicks(options->edAlias, newAlias);
                            PressButton(w, QStringLiteral("OK"));
                        });
    Explorer()->SelectNode(node);
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Database Registration Info")}));
    ASSERT_TRUE(dialog.Wait());
    ASSERT_EQ(QString::fromUtf8(db->GetAlias()), newAlias);
    // The node itself follows, with its folders: the tree is not rebuilt.
    EXPECT_EQ(Explorer()->Tree().FindDatabaseNode(db), node);
    EXPECT_EQ(node->Texts(0), newAlias);
    EXPECT_NE(FindNode(Tree(), QStringLiteral("Tables"), node), nullptr);
    ASSERT_NE(SQLEditor(), nullptr);
    EXPECT_EQ(SQLEditor()->GetDatabase(), db);
    Road().Shot();

    db = QuitAndRestart();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(QString::fromUtf8(db->GetAlias()), newAlias);
    EXPECT_EQ(SQLEditor(), nullptr);
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    TfmIBSQLEditor* editor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (editor = SQLEditor()) != nullptr; }, 60000,
                        QStringLiteral("the SQL editor to open again")));
    EXPECT_EQ(editor->GetDatabase(), db);
    EXPECT_TRUE(WaitFor([&] { return editor->isVisible(); }, 60000, QStringLiteral("the reopened SQL editor to show")));
    QCoreApplication::processEvents();
    Road().Shot();
    CloseWindow(editor);
}

// A table dropped onto a user folder of the Favorite Objects leaves a copy there, kept in the
// registry below the encoded alias, and the copy comes back after a reconnect.
TEST_F(Walk, S26f_ATableDroppedOntoAFavoriteFolder)
{
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(dbNode, nullptr);
    TcxTreeListNode* favorites = Explorer()->Tree().FindChildNode(dbNode, nkFavoriteObjects, {});
    ASSERT_NE(favorites, nullptr) << "no Favorite Objects folder";
    Activate(Tree());
    Tree()->scrollToItem(favorites);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(favorites).center());
    TModalAnswer name(QStringLiteral("the new folder's name"), ByText(QStringLiteral("New folder name")),
                      [](QWidget* w) {
                          auto* edit = w->findChild<QLineEdit*>();
                          ASSERT_NE(edit, nullptr);
                          edit->selectAll();
                          QTest::keyClicks(edit, QStringLiteral("Walk folder"));
                          PressButton(w, QStringLiteral("OK"));
                      });
    // Off while the explorer reads the clicked node in the background; a user waits for it.
    ASSERT_TRUE(WaitFor([this] { return Explorer()->aNewRootFolder->isEnabled(); }, 60000,
                        QStringLiteral("aNewRootFolder to be enabled")));
    Explorer()->aNewRootFolder->trigger();
    ASSERT_TRUE(name.Wait());
    TcxTreeListNode* folder = static_cast<TcxTreeListNode*>(FindNode(Tree(), QStringLiteral("Walk folder"), favorites));
    ASSERT_NE(folder, nullptr);
    QTreeWidgetItem* tables = FindNode(Tree(), QStringLiteral("Tables"), dbNode);
    ASSERT_NE(tables, nullptr);
    Tree()->scrollToItem(tables);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(tables).center());
    QTest::keyClick(Tree()->viewport(), Qt::Key_Right);
    QTreeWidgetItem* country = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (country = FindNode(Tree(), QStringLiteral("COUNTRY"), tables)) != nullptr; }, 60000,
                        QStringLiteral("the COUNTRY table")));
    // What the tree's drop runs once the pointer is released over the folder.
    TExplorerDragDrop& drop = Explorer()->DragDrop();
    auto* table = static_cast<TcxTreeListNode*>(country);
    ASSERT_TRUE(drop.MainTreeDragOver(Explorer()->MainTree(), TDragSourceKind::Tree, table, folder, true));
    ASSERT_TRUE(drop.DropNodes(Explorer()->MainTree(), {table}, folder));
    EXPECT_NE(FindNode(Tree(), QStringLiteral("COUNTRY"), folder), nullptr);
    EXPECT_NE(FindNode(Tree(), QStringLiteral("COUNTRY"), tables), nullptr);
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKeyReadOnly(FavoriteObjectsKey(db) + QStringLiteral("\\Walk folder")));
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("COUNTRY")), nkTable);
    }
    Road().Shot();

    ASSERT_TRUE(Explorer()->DisconnectDatabase(db));
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    dbNode = Explorer()->Tree().FindDatabaseNode(db);
    favorites = dbNode ? Explorer()->Tree().FindChildNode(dbNode, nkFavoriteObjects, {}) : nullptr;
    ASSERT_NE(favorites, nullptr);
    QTreeWidgetItem* again = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (again = FindNode(Tree(), QStringLiteral("Walk folder"), favorites)) != nullptr; },
                        10000, QStringLiteral("the favourite folder after the reconnect")));
    EXPECT_NE(FindNode(Tree(), QStringLiteral("COUNTRY"), again), nullptr);
    // The folder goes again.
    delete again;
    StoreFavoriteObjects(db);
}

// The user closes the main window while a double click's connect waits for a server that
// stopped answering (a proxy that keeps the socket open and forwards nothing): the connect's
// wait is cancelled, the quit asks as usual and the windows are gone within two seconds.
// The attach still waiting in the client is the one worker left; it ends with its socket.
TEST_F(Walk, S27a_AQuitWhileAConnectWaitsForAStoppedServerEndsAtOnce)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    proxy.SetForwarding(false);
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QByteArray alias = "WALK_SILENT";
    {
        TIFRepository* repository = Repository();
        ASSERT_NE(repository, nullptr);
        TIFDatabase* db = repository->AddIFDatabase();
        db->SetAlias(alias);
        db->SetHost("127.0.0.1");
        db->SetPort(QByteArray::number(proxy.Port()));
        // Never reached: the proxy forwards nothing.
        db->SetName(env.newDatabasePath(QStringLiteral("walk-silent")).toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        ASSERT_TRUE(dmGlobal()->SaveRepository());
        Explorer()->RebuildTree();
        TcxTreeListNode* node = nullptr;
        ASSERT_TRUE(
            WaitFor([&] { return (node = Explorer()->Tree().FindDatabaseNode(db)) != nullptr; },
                    5000, QStringLiteral("the silent database's node")));
        Tree()->scrollToItem(node);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                          Tree()->visualItemRect(node).center());
        ASSERT_TRUE(WaitFor([this] { return Explorer()->aConnectToDb->isEnabled(); }, 60000,
                            QStringLiteral("Connect to be enabled")));
        TModalAnswer sure(QStringLiteral("the quit question"),
                          ByText(QStringLiteral("Are you sure you wish to quit")),
                          Press(QStringLiteral("OK")));
        sure.SetOptional();
        QPointer<TfmMain> main(Main());
        QElapsedTimer quitting;
        // The double click returns once its connect has ended; the close comes meanwhile,
        // as the window manager's close button would send it.
        // Till the close, the window's thread makes no server call (the walk arms the check).
        auto silent = std::make_unique<TFIBSilentServerScope>();
        TFIBServerCallGuard::TakeCalls();
        // The close comes once the connect has reached the silent server.
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, main, [&] {
            if (proxy.Accepted() < 1)
                return;
            closer.stop();
            silent.reset();
            const QList<TFIBServerCallGuard::TCall> calls = TFIBServerCallGuard::TakeCalls();
            EXPECT_TRUE(calls.isEmpty()) << TFIBServerCallGuard::Describe(calls).toStdString();
            EXPECT_EQ(proxy.Accepted(), 1) << "the connect reached the proxy";
            EXPECT_FALSE(db->GetConnected());
            Road().Shot();
            quitting.start();
            main->close();
        });
        closer.start();
        QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {},
                           Tree()->visualItemRect(node).center());
        ASSERT_TRUE(
            WaitFor([&] { return quitting.isValid() && (main.isNull() || !main->isVisible()); },
                    10000, QStringLiteral("the main window to close")));
        EXPECT_TRUE(sure.Wait());
        std::printf("the windows went %lld ms after the close\n",
                    static_cast<long long>(quitting.elapsed()));
        EXPECT_LT(quitting.elapsed(), 2000) << "the quit waited for the silent server";
    }
    // What main does after its bound: the connection dropped, the attach ends with it.
    EXPECT_LE(RunningWorkers(), 1) << "only the attach waits for the silent server";
    proxy.DropConnections();
    EXPECT_TRUE(WaitForWorkers(10000)) << RunningWorkers() << " workers still run";
    Road().StartUp.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The registration goes again.
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFDatabase* db = nullptr;
    TIFRepository* repository = Repository();
    for (int32_t i = 0; repository && i < repository->GetDatabases()->Count(); ++i)
        if (auto* item = qobject_cast<TIFDatabase*>(repository->GetDatabases()->GetItem(i));
            item && item->GetAlias() == alias)
            db = item;
    ASSERT_NE(db, nullptr) << "the registration was kept through the quit";
    EXPECT_FALSE(db->GetConnected());
    delete db;
    EXPECT_TRUE(dmGlobal()->SaveRepository());
    QuitProgram();
}

// The connection drops between a generator's compile and the user's Commit (a proxy between
// the program and the server closes its sockets): the compile dialog says that the connection
// was lost and that the change was not applied, and the server keeps the old value.
TEST_F(Walk, S27f_ADropBeforeACompilesCommitSaysTheChangeWasNotApplied)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("walk-drop"));
    test::IscTestDb scratch;
    ASSERT_TRUE(scratch.create(env.remote(path))) << scratch.error().toStdString();
    ASSERT_TRUE(scratch.exec(QStringLiteral("create generator WALK_DROP_GEN"))) << scratch.error().toStdString();
    ASSERT_TRUE(scratch.exec(QStringLiteral("set generator WALK_DROP_GEN to 7"))) << scratch.error().toStdString();
    scratch.detach();
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFRepository* repository = Repository();
    ASSERT_NE(repository, nullptr);
    const auto quit = qScopeGuard([] { QuitProgram(); });
    TIFDatabase* db = repository->AddIFDatabase();
    db->SetAlias("WALK_DROP");
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    const bool savedShow = SuccessCompileSetting();
    const auto cleanup = qScopeGuard([&] {
        SuccessCompileSetting() = savedShow;
        if (db->GetConnected())
            db->Disconnect();
        delete db;
        dmGlobal()->SaveRepository();
        if (scratch.attach(env.remote(path)))
            scratch.drop();
    });
    Explorer()->RebuildTree();
    TcxTreeListNode* node = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (node = Explorer()->Tree().FindDatabaseNode(db)) != nullptr; }, 60000,
                        QStringLiteral("the scratch database's node")));
    ConnectByDoubleClick(db, node);
    ASSERT_FALSE(HasFatalFailure());
    TfmViewGenerator* editor =
        OpenFromFolder<TfmViewGenerator>(QStringLiteral("Generators"), QStringLiteral("WALK_DROP_GEN"), db);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->edGenValue, Qt::LeftButton);
    QTest::keyClick(editor->edGenValue, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->edGenValue, QStringLiteral("42"));
    ASSERT_TRUE(editor->IsModified());
    // The dialog shows, as the user's setting asks; the network drops once its run is done.
    SuccessCompileSetting() = true;
    QString said;
    TModalAnswer dialog(QStringLiteral("the compile dialog"), ByObjectName(QStringLiteral("fmCompile")),
                        [&](QWidget* w) {
                            auto* compile = static_cast<TfmCompile*>(w);
                            auto* poll = new QTimer(compile);
                            QObject::connect(poll, &QTimer::timeout, compile, [&, compile, poll] {
                                if (!compile->buCommit->isEnabled())
                                    return;
                                poll->stop();
                                proxy.DropConnections();
                                QElapsedTimer closing;
                                closing.start();
                                while (proxy.Open() > 0 && closing.elapsed() < 5000)
                                    QThread::msleep(5);
                                compile->buCommit->click();
                                if (TIFCompileStatement* statement =
                                        compile->NodeStatement(compile->tlLogs->FocusedNode()))
                                    said = statement->ErrorText;
                                Road().ShotWindow(compile, QStringLiteral("lost"));
                                compile->buRollback->click();
                            });
                            poll->start(50);
                        });
    QTest::keyClick(editor->edGenValue, Qt::Key_F9, Qt::ControlModifier);
    ASSERT_TRUE(dialog.Wait());
    EXPECT_TRUE(said.startsWith(QStringLiteral("The connection to the server was lost: the change was not applied.")))
        << said.toStdString();
    ASSERT_TRUE(scratch.attach(env.remote(path))) << scratch.error().toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(scratch.query(QStringLiteral("select gen_id(WALK_DROP_GEN, 0) from rdb$database"), &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).trimmed(), QStringLiteral("7"));
    scratch.detach();
    TModalAnswer unsaved(QStringLiteral("the save question"), ByText(QStringLiteral("has been changed")),
                         Press(QStringLiteral("No")), 3000);
    unsaved.SetOptional();
    CloseWindow(editor);
    EXPECT_TRUE(unsaved.Wait());
}

// The server stops answering while Last reads a large result to its end (a proxy between
// the program and the server forwards nothing, its sockets open): the waiting panel shows
// with Cancel, the window keeps answering and makes no server call, Cancel gives control
// back within two seconds, and the rows read before stay in the grid.
TEST_F(Walk, S27g_AStopDuringAFetchAllAndCancel)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("walk-fetch-stop"));
    test::IscTestDb scratch;
    ASSERT_TRUE(scratch.create(env.remote(path))) << scratch.error().toStdString();
    ASSERT_TRUE(scratch.exec(QStringLiteral("create table BIG (N integer)"))) << scratch.error().toStdString();
    ASSERT_TRUE(scratch.exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 200000) do "
                                            "begin insert into BIG values (:i); i = i + 1; end end")))
        << scratch.error().toStdString();
    scratch.detach();
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    TIFRepository* repository = Repository();
    ASSERT_NE(repository, nullptr);
    TModalAnswer question(QStringLiteral("the question about the open transaction"), TransactionQuestion(),
                          Press(QStringLiteral("Rollback")));
    question.SetOptional();
    const auto quit = qScopeGuard([] { QuitProgram(); });
    TIFDatabase* db = repository->AddIFDatabase();
    db->SetAlias("WALK_FETCH_STOP");
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    const auto cleanup = qScopeGuard([&] {
        proxy.SetForwarding(true);
        if (TfmIBSQLEditor* editor = SQLEditor())
            CloseWindow(editor);
        if (db->GetConnected())
            db->Disconnect();
        delete db;
        dmGlobal()->SaveRepository();
        if (scratch.attach(env.remote(path)))
            scratch.drop();
    });
    Explorer()->RebuildTree();
    TcxTreeListNode* node = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (node = Explorer()->Tree().FindDatabaseNode(db)) != nullptr; }, 60000,
                        QStringLiteral("the scratch database's node")));
    ConnectByDoubleClick(db, node);
    ASSERT_FALSE(HasFatalFailure());
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetDatabase(), db);
    TypeStatement(editor, QStringLiteral("select N from BIG order by N"));
    RunWithF9(editor);
    auto* frame = qobject_cast<TIBDataFrame*>(editor->DataFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->qData()->Active());
    ASSERT_FALSE(frame->qData()->AllFetched()) << "the whole result came with the first page";
    const int32_t before = frame->RootView()->RecordCount();
    ASSERT_GT(before, 0);
    QToolButton* last = frame->Navigator()->Button(nbLast);
    ASSERT_TRUE(last && last->isVisible() && last->isEnabled());
    proxy.SetForwarding(false);
    // Should the click block the window's thread, the network comes back after 15 s, so the
    // step fails instead of hanging.
    std::atomic<bool> ended{false};
    std::thread rescue([&] {
        for (int i = 0; i < 300 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.SetForwarding(true);
    });
    const auto rescued = qScopeGuard([&] {
        ended = true;
        rescue.join();
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    TFIBServerCallGuard::TakeCalls();
    {
        const TFIBSilentServerScope silent;
        QTest::mouseClick(last, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return frame->frmWaiting->IsShowing(); }, 60000, QStringLiteral("the waiting panel")));
        // The loop goes on serving its timers while the server is silent.
        const int before = ticks;
        EXPECT_TRUE(WaitFor([&] { return ticks >= before + 8; }, 60000,
                            QStringLiteral("eight timer ticks")))
            << "the event loop stood still";
        Road().ShotWindow(editor, QStringLiteral("fetching"));
        QPushButton* cancel = frame->frmWaiting->CancelButton();
        ASSERT_TRUE(cancel && cancel->isVisible() && cancel->isEnabled());
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return !frame->frmWaiting->IsShowing() && !frame->IsBusy(); }, 2000,
                            QStringLiteral("control back after Cancel")));
        std::printf("control back %lld ms after Cancel\n", static_cast<long long>(clock.elapsed()));
        const QList<TFIBServerCallGuard::TCall> calls = TFIBServerCallGuard::TakeCalls();
        EXPECT_TRUE(calls.isEmpty()) << TFIBServerCallGuard::Describe(calls).toStdString();
    }
    ticker.stop();
    EXPECT_FALSE(frame->qData()->AllFetched()) << "the cancelled read was taken for complete";
    EXPECT_GE(frame->RootView()->RecordCount(), before) << "the rows read before went";
    Road().ShotWindow(editor, QStringLiteral("cancelled"));
}

// The quit comes while a detail level of the editor's result loads (a block the server runs
// for minutes; in Load All Rows a level's rows are read in the worker): the program ends at
// once all the same, the level's run stopped through the server.
TEST_F(Walk, S27b_AQuitWhileADetailLevelLoadsEndsAtOnce)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    // The registration's Load All Rows option and its record count, as its options dialog
    // sets them (without a count, a result of unknown size is read as visible rows).
    const bool loadAll = db->LoadAllRowsMode;
    const auto countMode = db->GetRecordsCountMode;
    db->LoadAllRowsMode = true;
    db->GetRecordsCountMode = grcAlways;
    const auto restore = qScopeGuard([&] {
        RestartProgram();
        if (TIFDatabase* again = EmployeeRegistration()) {
            again->LoadAllRowsMode = loadAll;
            again->GetRecordsCountMode = countMode;
            EXPECT_TRUE(dmGlobal()->SaveRepository());
        }
        QuitProgram();
    });
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor, QStringLiteral("select * from department"));
    RunWithF9(editor);
    TThreadedDataFrame* frame = editor->DataFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->RootView() && frame->RootView()->RecordCount() > 0)
        << "the departments are shown";
    ASSERT_TRUE(WaitFor([&] { return frame->LoadAllHolds() && !frame->IsBusy(); }, 60000,
                        QStringLiteral("all rows to be loaded")));
    // Add Grid Level with the wizard's answer: a level on a statement that never ends.
    frame->OnAddLevelDialog = [&](TAddLevelResult& level) {
        level.Caption = QStringLiteral("Slow");
        level.MasterFields = QStringLiteral("DEPT_NO");
        level.DetailFields = QStringLiteral("DEPT_NO");
        level.Sql =
            QStringLiteral("execute block returns (dept_no char(3)) as declare i bigint = 0; "
                           "begin while (i < 4000000000) do i = i + 1; suspend; end");
        level.SqlPar = level.Sql;
        return true;
    };
    frame->aAddLevel->trigger();
    ASSERT_TRUE(
        WaitFor([&] { return frame->IsRunning(); }, 60000, QStringLiteral("the level's run")));
    ASSERT_TRUE(WaitFor([&] { return Road().ServerRuns(QStringLiteral("i < 4000000000")); }, 60000,
                        QStringLiteral("the level's block to run on the server")));
    ASSERT_TRUE(frame->IsRunning()) << "the level loads";
    Road().Shot();
    TModalAnswer stop(QStringLiteral("the question whether to cancel the run"),
                      ByText(QStringLiteral("Cancel execution?")), Press(QStringLiteral("Yes")));
    stop.SetOptional();
    TModalAnswer sure(QStringLiteral("the quit question"),
                      ByText(QStringLiteral("Are you sure you wish to quit")),
                      Press(QStringLiteral("OK")));
    TModalAnswer question(QStringLiteral("the question about the open transaction"),
                          TransactionQuestion(), Press(QStringLiteral("Rollback")));
    question.SetOptional();
    QPointer<TfmMain> main(Main());
    QElapsedTimer quitting;
    quitting.start();
    ASSERT_TRUE(ClickMenu(main, {QStringLiteral("Database"), QStringLiteral("Exit")}));
    EXPECT_TRUE(sure.Wait());
    EXPECT_TRUE(question.Wait());
    ASSERT_TRUE(WaitFor([&] { return main.isNull() || !main->isVisible(); }, 60000,
                        QStringLiteral("the main window to close")));
    EXPECT_TRUE(stop.Wait());
    EXPECT_TRUE(WaitForWorkers(10000)) << RunningWorkers() << " workers still run";
    std::printf("the quit ended its workers %lld ms after Exit was chosen\n",
                static_cast<long long>(quitting.elapsed()));
    EXPECT_LT(quitting.elapsed(), 2000) << "the quit waited for the level's run";
    Road().StartUp.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString others =
        QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0 "
                       "and mon$attachment_id <> current_connection");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Road().ServerValue(others).trimmed() == QLatin1String("0"); }, 10000))
        << Road().ServerValue(others).toStdString() << " attachments left:\n" << Road().OtherAttachments().toStdString();
}

// Starts this executable for the other half of a step (the test named), waits until it
// prints ready, runs beforeSignal, sends the signal and waits for the end; then expects the
// end a signal should give: within two seconds (more under ThreadSanitizer, see
// ProcessEndBoundMs), exit code 0, not by the quit's own bound. The program's stderr.
QByteArray SignalTheOtherHalf(const QString& test, const QByteArray& ready, int signal, bool asking,
                              const std::function<void()>& beforeSignal)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HARLOCK_WALK_CHILD"), Road().EmployeePath);
    if (asking)
        env.insert(QStringLiteral("HARLOCK_WALK_CHILD_ASKING"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Walk.") + test});
    EXPECT_TRUE(program.waitForStarted(10000));
    QByteArray out, err;
    auto read = [&] {
        out += program.readAllStandardOutput();
        err += program.readAllStandardError();
    };
    const bool readied = WaitFor(
        [&] {
            read();
            return out.contains(ready) || program.state() == QProcess::NotRunning;
        },
        90000, QStringLiteral("the program to print \"%1\"").arg(QString::fromLatin1(ready)));
    if (!readied || program.state() != QProcess::Running) {
        ADD_FAILURE() << out.toStdString() << err.toStdString();
        return err;
    }
    if (beforeSignal)
        beforeSignal();
    QElapsedTimer ending;
    ending.start();
    ::kill(pid_t(program.processId()), signal);
    if (!program.waitForFinished(10000)) {
        ADD_FAILURE() << "the signal did not end the program";
        return err;
    }
    std::printf("the program ended %lld ms after the signal\n", static_cast<long long>(ending.elapsed()));
    read();
    EXPECT_LT(ending.elapsed(), harlock::test::ProcessEndBoundMs(2000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << out.toStdString() << err.toStdString();
    // The program's own bound is for real time: a sanitizer's slower run (and its leak
    // check at the exit) may reach it.
    if (!harlock::test::kThreadSanitizer && !harlock::test::kAddressSanitizer) {
        EXPECT_FALSE(err.contains("did not end within")) << "the quit's bound ended it: " << err.toStdString();
    }
    return err;
}

// A logout's SIGTERM (or Ctrl+C's SIGINT) while the SQL editor holds an uncommitted UPDATE:
// the program, in a process of its own as `main` runs it, ends as a signal should
// (SignalTheOtherHalf), rolls the change back and says so in its log; a second attachment
// reads the old value.
TEST_F(Walk, S27c_ATermDuringAPendingUpdateEndsTheProgramAndCommitsNothing)
{
    const QString value = QStringLiteral("select currency from country where country = 'USA'");
    const QString before = Road().ServerValue(value);
    ASSERT_FALSE(before.startsWith(QLatin1Char('<'))) << before.toStdString();
    // The second time the user has chosen Exit and the quit's question is open; the third
    // time Ctrl+C in the terminal that started it ends it as the logout does.
    const struct {
        int Signal;
        bool Asking;
    } cases[] = {{SIGTERM, false}, {SIGTERM, true}, {SIGINT, false}};
    for (const auto& [signal, asking] : cases) {
        SCOPED_TRACE(testing::Message() << (signal == SIGINT ? "SIGINT, " : "SIGTERM, ")
                                        << (asking ? "the quit's question open" : "no question open"));
        const QByteArray err = SignalTheOtherHalf(
            QStringLiteral("S27c2_ThePendingUpdateOfS27cInAProcessOfItsOwn"), "the update is pending", signal,
            asking, [&] { EXPECT_EQ(Road().ServerValue(value), before) << "nothing is committed yet"; });
        EXPECT_TRUE(err.contains("open transaction rolled back on closing")) << err.toStdString();
        EXPECT_EQ(Road().ServerValue(value), before) << "the change was committed";
    }
}

// The start after that logout: the next connect opens the SQL editor again with the text it
// held, as after a quit, and nothing of its update was committed.
TEST_F(Walk, S27d_TheStartAfterALogoutReopensTheSqlEditor)
{
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    TfmIBSQLEditor* editor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (editor = SQLEditor()) != nullptr && editor->isVisible(); }, 60000,
                        QStringLiteral("the SQL editor to open again")));
    EXPECT_TRUE(editor->frmEdit->GetText().contains(QStringLiteral("'Sigterm'")))
        << editor->frmEdit->GetText().toStdString();
    EXPECT_NE(Road().ServerValue(QStringLiteral("select currency from country where country = 'USA'")),
              QStringLiteral("Sigterm"));
    Road().Shot();
    CloseRollingBack(editor);
    QuitProgram();
}

// SIGTERM and SIGINT while the SQL Script window runs a long file of INSERTs: the run stops
// before its next statement, its transaction is rolled back, and the program ends as a
// signal should (SignalTheOtherHalf); a second attachment reads no row.
TEST_F(Walk, S27e_ASignalDuringAScriptRunStopsItAndCommitsNothing)
{
    ASSERT_TRUE(Road().Admin.exec(QStringLiteral("create table WALK_SIGNALLED (A integer)")))
        << Road().Admin.error().toStdString();
    const QString rows = QStringLiteral("select count(*) from WALK_SIGNALLED");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        SignalTheOtherHalf(QStringLiteral("S27e2_TheScriptRunOfS27eInAProcessOfItsOwn"), "the script runs", signal,
                           false, {});
        EXPECT_EQ(Road().ServerValue(rows), QStringLiteral("0")) << "the run committed after the signal";
    }
}

// The other half of S27e: a long file run in the SQL Script window, started from its toolbar.
TEST_F(Walk, S27e2_TheScriptRunOfS27eInAProcessOfItsOwn)
{
    const QByteArray employee = qgetenv("HARLOCK_WALK_CHILD");
    if (employee.isEmpty())
        GTEST_SKIP() << "the program of S27e";
    Road().EmployeePath = QString::fromLocal8Bit(employee);
    const auto keep = qScopeGuard([] { Road().EmployeePath.clear(); });
    const QString path = WriteInsertScript(QStringLiteral("walk-signalled-%1.sql").arg(QCoreApplication::applicationPid()),
                                           QStringLiteral("WALK_SIGNALLED"), 1000000);
    ASSERT_FALSE(path.isEmpty());
    const auto remove = qScopeGuard([&] { QFile::remove(path); });
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    TfmIBSQLScript* script = OpenScriptWindow();
    ASSERT_NE(script, nullptr);
    QPointer<TfmMain> main(Main());
    ExecuteFileFromToolbar(script, path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor([&] { return !script->IsRunning() || (script->BatchThread() && script->BatchThread()->Executed() >= 5000); },
                        60000, QStringLiteral("the run to be under way")));
    ASSERT_TRUE(script->IsRunning());
    std::printf("the script runs\n");
    std::fflush(stdout);
    EXPECT_TRUE(WaitFor([&] { return main.isNull() || !main->isVisible(); }, 60000,
                        QStringLiteral("the signal to close the main window")));
    EXPECT_TRUE(WaitForWorkers(1000));
    Road().StartUp.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The other half of S27c, run by it in a process of its own (skipped in the walk itself).
TEST_F(Walk, S27c2_ThePendingUpdateOfS27cInAProcessOfItsOwn)
{
    const QByteArray employee = qgetenv("HARLOCK_WALK_CHILD");
    if (employee.isEmpty())
        GTEST_SKIP() << "the program of S27c";
    // The database belongs to the walk that started this process: never dropped here.
    Road().EmployeePath = QString::fromLocal8Bit(employee);
    const auto keep = qScopeGuard([] { Road().EmployeePath.clear(); });
    RestartProgram();
    ASSERT_FALSE(HasFatalFailure());
    ConnectEmployee();
    ASSERT_FALSE(HasFatalFailure());
    TfmIBSQLEditor* editor = OpenSQLEditor();
    ASSERT_NE(editor, nullptr);
    TypeStatement(editor,
                  QStringLiteral("update country set currency = 'Sigterm' where country = 'USA'"));
    RunWithF9(editor);
    ASSERT_TRUE(editor->mmMessage->toPlainText().contains(QStringLiteral("1 row")))
        << editor->mmMessage->toPlainText().toStdString();
    QPointer<TfmMain> main(Main());
    if (!qgetenv("HARLOCK_WALK_CHILD_ASKING").isEmpty()) {
        // The user chooses Exit, and a question of the quit waits for an answer when the
        // signal comes; it is seen from within the question's own loop.
        GetAppSettings()->GetConfirmations()->AppExit = true;
        auto* poll = new QTimer(main);
        QObject::connect(poll, &QTimer::timeout, poll, [poll] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible())
                return;
            poll->stop();
            std::printf("asking: %s\nthe update is pending\n", box->metaObject()->className());
            std::fflush(stdout);
        });
        poll->start(20);
        QTimer::singleShot(0, main, [main] { ClickMenu(main, {QStringLiteral("Database"), QStringLiteral("Exit")}); });
    } else {
        std::printf("the update is pending\n");
    }
    std::fflush(stdout);
    // The signal closes the windows as the end of a session does.
    EXPECT_TRUE(WaitFor([&] { return main.isNull() || !main->isVisible(); }, 60000,
                        QStringLiteral("the signal to close the main window")));
    EXPECT_TRUE(WaitForWorkers(1000));
    Road().StartUp.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
