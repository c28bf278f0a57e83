// The Report Designer window through its commands, with the file dialogs and the question
// answered by stand-ins: one window only, when Save asks for a file, files that cannot be
// read, and the question before unsaved changes are lost.
#include "platform/DeferredDeleteHold.h"
#include "metamodel/core/MetaDatabases.h"
#include "reports/BaseEditReportF.h"
#include "reports/BaseReportToolDm.h"
#include "reports/BaseReportViewerF.h"
#include "reports/IBEditReportF.h"
#include "reports/designer/frxDesigner.h"
#include "reports/engine/frxDocument.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "tests/reports/ReportTestSupport.h"
#include "widgets/bars/BarManager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The page has a title band with Memo1 and no page header, so a PageHeader1 found later in a saved
// file can only have come from Edit().
const char* const OneMemo = R"(<TfrxReport><TfrxReportPage Name="Page1">
  <TfrxReportTitle Name="ReportTitle1" Top="18" Height="20"><TfrxMemoView Name="Memo1" Width="100" Height="18" Text="Kept"/></TfrxReportTitle>
</TfrxReportPage></TfrxReport>)";

class ReportDesignerWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The settings object is made once and not deleted in TearDown, so it lives on into later
        // tests. That is why savedDir keeps the old ReportDir and puts it back.
        if (!GetAppSettings())
            CreateAppSettings();
        savedDir = GetAppSettings()->ReportDir;
        // The dialogs start in this folder, so the log lines of most tests can be compared with
        // home.path().
        GetAppSettings()->ReportDir = home.path().toUtf8();
        InstallReportEditWindows();
        ReportToolDialogs().OpenFile = [this](const QString& folder) {
            log << "open in " + folder;
            return openAnswer;
        };
        ReportToolDialogs().SaveFile = [this](const QString& folder, const QString& proposed) {
            log << "save in " + folder + " as " + proposed;
            return saveAnswer;
        };
        ReportToolDialogs().AskSaveChanges = [this](const QString&) {
            log << "asked";
            return answer;
        };
        ReportToolDialogs().Error = [this](const QString& text, const QString& details) {
            log << "error " + text + " | " + details;
        };
        Write("one.fr3", OneMemo);
        Write("UPPER.FR3", OneMemo);
        Write("old.frf", "binary old format");
        // The XML stops inside the page's tag, so reading fails in the parser, while old.frf is
        // not XML at all. The two give different error details.
        Write("broken.fr3", "<TfrxReport><TfrxReportPage");
    }
    void TearDown() override
    {
        // Windows are gathered through QPointer because deleting one may take another with it. The
        // pointer is then null, and deleting null does nothing.
        QList<QPointer<QWidget>> tools;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TdmBaseReportTool*>(w))
                tools << w;
        for (const QPointer<QWidget>& w : tools)
            delete w.data();
        RemoveReportEditWindows();
        ReportToolDialogs() = {};
        GetAppSettings()->ReportDir = savedDir;
    }
    void Write(const char* name, const QByteArray& bytes)
    {
        // A failed ASSERT_TRUE leaves only this method, and the caller goes on. The file is closed
        // when f goes out of scope, so it can be read as soon as Write() returns.
        QFile f(home.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Runs the same creator a menu command would and then looks the window up, because the creator
    // call itself does not hand the window back. The result is null when no window exists.
    TdmBaseReportTool* Open()
    {
        RunCreatorSlot();
        return FindFormByClass<TdmBaseReportTool>();
    }
    // A separate void method, because ASSERT_TRUE returns without a value and so cannot stand in
    // Open(), which returns a pointer.
    static void RunCreatorSlot()
    {
        TReportDesignRequest request;
        ASSERT_TRUE(CallCreator(creators::kReportDesigner, request));
    }
    // The smallest real change: it marks the report modified, can be undone, and can be recognised
    // in a saved file by the name PageHeader1.
    void Edit(TdmBaseReportTool* w) { w->Designer()->InsertBand(QStringLiteral("TfrxPageHeader")); }

    QTemporaryDir home;
    QByteArray savedDir;
    QStringList log;
    QString openAnswer, saveAnswer;
    // With Cancel as the start value, a question that a test did not expect stops the action
    // instead of quietly dropping changes.
    int answer = mrCancel;
};

TEST_F(ReportDesignerWindow, ASecondCommandBringsTheOneWindowToTheFront)
{
    TdmBaseReportTool* first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Report Designer"));
    EXPECT_EQ(first->GetObjectKind(), 173);
    // A new report has one empty page and no changes.
    EXPECT_EQ(first->Report().Pages().size(), 1u);
    EXPECT_FALSE(first->IsModified());
    // The menus are the window's Main Menu bar.
    TBar* menu = nullptr;
    // The pointer stays null if no bar is marked as the main menu, which the assertion below turns
    // into a failure before the pointer is used.
    for (TBar* bar : first->GetToolbars()->Bars())
        if (bar->IsMainMenu())
            menu = bar;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Caption(), QStringLiteral("Main Menu"));
    EXPECT_NE(first->GetToolbars()->ItemByName(QStringLiteral("bbaInsertMemo")), nullptr);
    RunCreatorSlot();
    int windows = 0;
    // Adds one for each top-level widget of this class. Hidden windows are in the list too, so a
    // second window that was created but not shown would also be counted.
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<TdmBaseReportTool*>(w) != nullptr;
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(FindFormByClass<TdmBaseReportTool>(), first);
}

TEST_F(ReportDesignerWindow, ACommandWhileTheClosedWindowAwaitsItsDeletionOpensANewOne)
{
    // A QPointer becomes null when the window is destroyed, so it can tell a window that is closed
    // but still exists from one that is gone.
    QPointer<TdmBaseReportTool> first = Open();
    ASSERT_NE(first, nullptr);
    // As inside a wait that serves events: the closed window is deleted after it.
    const TDeferredDeleteHold hold;
    ASSERT_TRUE(first->close());
    // Gives a posted deletion the chance to run. The check after it proves that the hold kept the
    // closed window in existence, which is the state this test needs.
    QApplication::processEvents();
    ASSERT_TRUE(first);
    RunCreatorSlot();
    // The closed window is still an object of this class, so a search that does not leave out
    // closed windows could return it.
    TdmBaseReportTool* shown = FindOpenFormByClass<TdmBaseReportTool>();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, first.data());
    EXPECT_TRUE(shown->isVisible());
    // The open one is the one a further command brings to the front.
    RunCreatorSlot();
    EXPECT_EQ(FindOpenFormByClass<TdmBaseReportTool>(), shown);
}

TEST_F(ReportDesignerWindow, SaveAsksForAFileOnlyWhenTheReportHasNone)
{
    const QString one = home.filePath("one.fr3");
    const QString saved = home.filePath("saved.fr3");
    struct {
        const char* Case;
        // Brings the window into the case's state. What it logs does not count, because the log is
        // cleared before Save is triggered.
        std::function<void(ReportDesignerWindow&, TdmBaseReportTool*)> Before;
        bool Asks;
        // The file that must hold the report after Save: the one already in use when Asks is
        // false, or saveAnswer when the dialog comes.
        QString Target;
    } const cases[] = {
        {"a new report", [](ReportDesignerWindow&, TdmBaseReportTool*) {}, true, saved},
        {"after Save As",
         [saved](ReportDesignerWindow& t, TdmBaseReportTool* w) {
             t.saveAnswer = saved;
             w->Designer()->aSaveAs->trigger();
         },
         false, saved},
        {"after Open",
         [one](ReportDesignerWindow& t, TdmBaseReportTool* w) {
             t.openAnswer = one;
             w->Designer()->aOpen->trigger();
         },
         false, one},
        {"a cancelled Open after an Open",
         [one](ReportDesignerWindow& t, TdmBaseReportTool* w) {
             t.openAnswer = one;
             w->Designer()->aOpen->trigger();
             // An empty answer is a cancelled dialog. The test expects Save to ask again after it,
             // although one.fr3 was opened just before.
             t.openAnswer.clear();
             w->Designer()->aOpen->trigger();
         },
         true, saved},
        {"\".FR3\" in capitals opened",
         [this](ReportDesignerWindow& t, TdmBaseReportTool* w) {
             // The ending is compared without regard to case: a file in capitals counts as a
             // normal report, so Save writes back to it and its name keeps the capitals.
             t.openAnswer = home.filePath("UPPER.FR3");
             w->Designer()->aOpen->trigger();
         },
         false, home.filePath("UPPER.FR3")},
        {"an old-format file opened",
         [this](ReportDesignerWindow& t, TdmBaseReportTool* w) {
             // The open fails on a window that had no file yet, so there is still none and Save
             // must ask. Otherwise the new report would overwrite the old-format file.
             t.openAnswer = home.filePath("old.frf");
             w->Designer()->aOpen->trigger();
         },
         true, saved},
        {"a broken file opened",
         [this](ReportDesignerWindow& t, TdmBaseReportTool* w) {
             t.openAnswer = home.filePath("broken.fr3");
             w->Designer()->aOpen->trigger();
         },
         true, saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Earlier cases save into these files. Without a fresh start, a file left by one case
        // could make the next one pass although its Save wrote nothing.
        QFile::remove(saved);
        Write("one.fr3", OneMemo);
        Write("UPPER.FR3", OneMemo);
        TdmBaseReportTool* w = Open();
        ASSERT_NE(w, nullptr);
        c.Before(*this, w);
        log.clear();
        // Set after Before(), which may have used other answers, so that a Save that asks ends in
        // saved.fr3.
        saveAnswer = saved;
        Edit(w);
        EXPECT_TRUE(w->IsModified());
        w->Designer()->aSave->trigger();
        EXPECT_EQ(log.size(), c.Asks ? 1 : 0) << log.join(" / ").toStdString();
        if (c.Asks) {
            // Only the start of the entry is compared, so the proposed file name is left open
            // here.
            EXPECT_TRUE(log.value(0).startsWith("save in " + home.path() + " as ")) << log.value(0).toStdString();
        }
        EXPECT_FALSE(w->IsModified());
        EXPECT_EQ(w->FileName(), c.Target);
        // The file is read into a second report and both are written out again. This compares the
        // contents and does not depend on how the file itself is laid out.
        TfrxReport back;
        back.LoadFromFile(c.Target);
        EXPECT_EQ(back.SaveToBytes(), w->Report().SaveToBytes());
        // The next case needs a new window without a file; if this one stayed, Open() would only
        // bring it to the front again.
        delete w;
    }
}

// Open and Save As start in the last folder used for report files, kept in the settings
// across windows; before there is one, in the current database's report folder (where the
// wizard saves), not in the program's start folder.
TEST_F(ReportDesignerWindow, TheFileDialogsStartInTheLastReportFolder)
{
    TManagerDatabase database;
    database.ReportDir = home.filePath("db reports").toUtf8();
    // The hook hands out the address of a local variable. The guard below is declared later and
    // therefore runs earlier, so the hook is gone before database is destroyed, even when an
    // assertion returns early.
    ChildWindowHooks().GetCurrentDatabase = [&database]() -> TMetaDatabase* { return &database; };
    const auto unhook = qScopeGuard([] { ChildWindowHooks().GetCurrentDatabase = nullptr; });
    // SetUp stored the temporary folder here. It has to be empty before the window opens, or the
    // database's folders would not be used at all.
    GetAppSettings()->ReportDir.clear();
    TdmBaseReportTool* w = Open();
    ASSERT_NE(w, nullptr);
    // openAnswer is still empty, so this Open is cancelled and leaves only its start folder in the
    // log: "db reports", as the database has no last folder yet.
    w->Designer()->aOpen->trigger();
    // Once set, the database's last folder goes before its report folder, so the next Open starts
    // in "db last".
    database.ReportLastDir = home.filePath("db last").toUtf8();
    w->Designer()->aOpen->trigger();
    // QFile::copy does not create folders, so the target folder must exist before the copy.
    ASSERT_TRUE(QDir().mkpath(home.filePath("elsewhere")));
    QFile::copy(home.filePath("one.fr3"), home.filePath("elsewhere/picked.fr3"));
    openAnswer = home.filePath("elsewhere/picked.fr3");
    // This Open still starts in "db last". Only the file picked in it moves the setting to
    // "elsewhere", which the later Save As then starts in.
    w->Designer()->aOpen->trigger();
    EXPECT_EQ(w->FileName(), openAnswer);
    EXPECT_EQ(GetAppSettings()->ReportDir, home.filePath("elsewhere").toUtf8());
    Edit(w);
    saveAnswer = home.filePath("saved/as.fr3");
    w->Designer()->aSaveAs->trigger();
    EXPECT_EQ(GetAppSettings()->ReportDir, home.filePath("saved").toUtf8());
    delete w;
    // A new window starts where the last one left.
    w = Open();
    ASSERT_NE(w, nullptr);
    openAnswer.clear();
    w->Designer()->aOpen->trigger();
    // The whole sequence is compared as one string, so a wrong, extra or misplaced dialog shows up
    // with all its neighbours in the failure text.
    EXPECT_EQ(
        log.join(" / ").toStdString(),
        QStringList({"open in " + home.filePath("db reports"),
                     "open in " + home.filePath("db last"), "open in " + home.filePath("db last"),
                     "save in " + home.filePath("elsewhere") + " as picked.fr3",
                     "open in " + home.filePath("saved")})
            .join(" / ")
            .toStdString());
}

TEST_F(ReportDesignerWindow, AFileThatCannotBeReadShowsTheErrorAndChangesNothing)
{
    TdmBaseReportTool* w = Open();
    openAnswer = home.filePath("one.fr3");
    w->Designer()->aOpen->trigger();
    Edit(w);
    // The state with the unsaved band is what every failed open must leave untouched, so it is
    // kept as bytes for comparison.
    const QByteArray designed = w->Report().SaveToBytes();
    answer = mrNo;
    struct {
        const char* File;
        const char* Details;
    } const cases[] = {
        {"old.frf", "The report is in the old report format, which cannot be read."},
        {"broken.fr3", "Error loading report"},
        {"missing.fr3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        log.clear();
        openAnswer = home.filePath(c.File);
        // Unsaved changes are asked about first; No lets the open go on.
        w->Designer()->aOpen->trigger();
        // Exactly three steps are expected: the question, the file dialog and the error. The
        // assertion also guards the indexed reads that follow.
        ASSERT_EQ(log.size(), 3) << log.join(" / ").toStdString();
        EXPECT_EQ(log[0], QStringLiteral("asked"));
        EXPECT_EQ(log[1], "open in " + home.path());
        EXPECT_TRUE(log[2].startsWith("error Unable to load report from file '" + openAnswer + "'.")) << log[2].toStdString();
        EXPECT_TRUE(log[2].contains(QLatin1String(c.Details)));
        EXPECT_EQ(w->FileName(), home.filePath("one.fr3"));
        EXPECT_TRUE(w->HasFileName());
        // A reader that filled the open report while parsing would have changed these bytes by the
        // time broken.fr3 fails.
        EXPECT_EQ(w->Report().SaveToBytes(), designed);
        EXPECT_TRUE(w->IsModified());
    }
    // The next Save goes to the file opened before, never to the one that failed.
    log.clear();
    w->Designer()->aSave->trigger();
    EXPECT_TRUE(log.isEmpty());
    // The file that could not be read must still hold its first bytes; a Save sent to the failed
    // name would have replaced them.
    EXPECT_EQ(test::ReadAll(home.filePath("old.frf")), QByteArray("binary old format"));
    TfrxReport back;
    back.LoadFromFile(home.filePath("one.fr3"));
    EXPECT_NE(back.FindObject(QStringLiteral("PageHeader1")), nullptr);
}

TEST_F(ReportDesignerWindow, ClosingWithChangesAsksEveryTime)
{
    TdmBaseReportTool* w = Open();
    // Answers whether the window still exists at the end, since CloseQuery() may only give a
    // verdict and must not destroy the window itself.
    QPointer<TdmBaseReportTool> alive(w);
    // Without changes it closes at once.
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_TRUE(log.isEmpty());
    Edit(w);
    EXPECT_TRUE(w->LastModified());
    answer = mrCancel;
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_EQ(log, QStringList{"asked"});
    // The same question comes again: a refusal is not remembered, so the log grows to two entries.
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_EQ(log.size(), 2);
    // Yes saves, asking for a file for a new report; a cancelled file keeps the window.
    answer = mrYes;
    // Yes is answered, but the report has no file and the file dialog is cancelled. Nothing was
    // saved, so the close has to be refused.
    saveAnswer.clear();
    EXPECT_FALSE(w->CloseQuery());
    saveAnswer = home.filePath("closing.fr3");
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_TRUE(QFile::exists(saveAnswer));
    EXPECT_FALSE(w->LastModified());
    // No closes without saving.
    Edit(w);
    answer = mrNo;
    log.clear();
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_EQ(log, QStringList{"asked"});
    // The window bar's mark follows undo back to the saved state too.
    EXPECT_TRUE(w->LastModified());
    // Stands for reaching the saved state by another way than Save. The window must read the
    // designer's current state and not a mark of its own.
    w->Designer()->SetModified(false);
    EXPECT_FALSE(w->LastModified());
    ASSERT_TRUE(alive);
}

TEST_F(ReportDesignerWindow, ACallersReportIsDesignedAndSavedToItsFile)
{
    // The test does not create the folder "templates", so it has to come into being with the Save
    // for the file to be readable at the end.
    const QString target = home.filePath("templates/Tables.fr3");
    // The request carries the report as bytes together with the file it belongs to. The window
    // takes that name at once, before the file exists, and Save therefore asks nothing.
    TReportDesignRequest request;
    request.Report = QByteArray(OneMemo);
    request.SaveFileName = target;
    ASSERT_TRUE(CallCreator(creators::kReportDesigner, request));
    TdmBaseReportTool* w = FindFormByClass<TdmBaseReportTool>();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->Report().FindObject(QStringLiteral("Memo1")), nullptr);
    EXPECT_EQ(w->windowTitle(), "Report Designer - [" + target + "]");
    Edit(w);
    w->Designer()->aSave->trigger();
    EXPECT_TRUE(log.isEmpty());
    TfrxReport back;
    back.LoadFromFile(target);
    EXPECT_NE(back.FindObject(QStringLiteral("PageHeader1")), nullptr);
}

} // namespace

namespace {

TEST_F(ReportDesignerWindow, PreviewPreparesTheReportAsDesigned)
{
    TdmBaseReportTool* w = Open();
    openAnswer = home.filePath("one.fr3");
    w->Designer()->aOpen->trigger();
    // The change is made in the designer and not saved, so the text can reach the preview only
    // from the report in memory. [1+2] is printed as 3, which shows that the report was really
    // prepared.
    w->Designer()->SetObjectProp(w->Report().FindObject(QStringLiteral("Memo1")), QStringLiteral("Text"),
                                 QStringLiteral("Edited [1+2]"));
    QStringList texts;
    // Receives the viewer in place of a user looking at it. The lambda uses local variables by
    // reference, so it is removed right after the preview.
    ReportViewerRunner = [&](TfmBaseReportViewer* viewer) {
        ASSERT_TRUE(viewer->ShowReport());
        EXPECT_EQ(viewer->Preparations(), 1);
        texts = viewer->ShownPages().PageTexts(0);
    };
    w->Designer()->aPreview->trigger();
    ReportViewerRunner = nullptr;
    EXPECT_EQ(texts, QStringList{"Edited 3"});
    // The preview changes nothing.
    EXPECT_TRUE(w->IsModified());
    EXPECT_TRUE(w->Designer()->CanUndo());
}

// The keys the File menu shows work on the designed page, where the window's menu bar holds
// the same commands: Ctrl+O opens, Ctrl+S saves into the opened file, Ctrl+P previews and
// Ctrl+N starts a new report.
TEST_F(ReportDesignerWindow, TheFileMenusKeysWorkOnThePage)
{
    TdmBaseReportTool* w = Open();
    ASSERT_NE(w, nullptr);
    const QString one = home.filePath("one.fr3");
    openAnswer = one;
    int previews = 0;
    ReportViewerRunner = [&](TfmBaseReportViewer*) { ++previews; };
    // Clears the runner even when an assertion below ends the test early; otherwise a later
    // preview would call a lambda that counts into a dead variable.
    const auto unhook = qScopeGuard([] { ReportViewerRunner = nullptr; });
    answer = mrNo;
    w->show();
    w->activateWindow();
    // Keyboard shortcuts reach a window only while it is active, so the keys must not be sent
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The order matters: Ctrl+S needs the file and the Memo1 that Ctrl+O brought in, and the title
    // after Ctrl+N must have lost the name of that file.
    const struct {
        const char* Name;
        Qt::Key Key;
        std::function<void()> Before;
        std::function<bool()> Done;
    } keys[] = {
        {"Ctrl+O", Qt::Key_O, [] {}, [&] { return w->windowTitle().contains(one); }},
        {"Ctrl+S", Qt::Key_S,
         [&] {
             w->Designer()->SetObjectProp(w->Report().FindObject(QStringLiteral("Memo1")),
                                          QStringLiteral("Text"), QStringLiteral("Saved by key"));
         },
         [&] {
             QFile f(one);
             return !w->IsModified() && f.open(QIODevice::ReadOnly) &&
                    f.readAll().contains("Saved by key");
         }},
        {"Ctrl+P", Qt::Key_P, [] {}, [&] { return previews == 1; }},
        {"Ctrl+N", Qt::Key_N, [] {},
         [&] { return w->windowTitle() == QStringLiteral("Report Designer"); }},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Name);
        k.Before();
        QWidget* page = w->Designer()->Canvas();
        // The key goes to the page, not to the menu, because the test is about shortcuts working
        // where the user designs.
        page->setFocus();
        QTest::keyClick(page, k.Key, Qt::ControlModifier);
        EXPECT_TRUE(k.Done()) << log.join(u'|').toStdString();
    }
    // Ctrl+Z undoes; both Ctrl+Y and Ctrl+Shift+Z redo.
    for (const Qt::KeyboardModifiers redo :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        SCOPED_TRACE(redo == Qt::ControlModifier ? "Ctrl+Y" : "Ctrl+Shift+Z");
        Edit(w);
        const QByteArray edited = w->Report().SaveToBytes();
        QWidget* page = w->Designer()->Canvas();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_NE(w->Report().SaveToBytes(), edited);
        // The modifiers choose the key: Ctrl alone is sent with Y, and Ctrl+Shift with Z. Redo
        // must restore the exact bytes from before the undo.
        QTest::keyClick(page, redo == Qt::ControlModifier ? Qt::Key_Y : Qt::Key_Z, redo);
        EXPECT_EQ(w->Report().SaveToBytes(), edited);
    }
}

} // namespace
