// The stored-report window on the test server: reports of a row and of a file prepared
// with live data, their windows found again by name and storage kind, the shown, failed
// and old-format states, saving to the row and the file, a copy saved as a file, an
// accepted edit, a refused database switch, printing into a PDF, and pages shown while the
// rows still come, printed once they are all there.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBReports.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "reports/IBViewReportF.h"
#include "reports/ReportRepository.h"
#include "reports/engine/frxDocument.h"
#include "reports/engine/frxFIBComponents.h"
#include "servers/ServerStartup.h"
#include "tests/reports/PdfText.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/core/Actions.h"
#include "widgets/print/PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// The ampersand goes first: replaced later, it would also hit the ones just written, and a quote
// would end as &amp;quot; rather than &quot;.
QString Attr(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

// A report listing the rows of T with a title naming where it is kept.
QByteArray Document(const QString& connect, const QString& title, const QString& sql = QStringLiteral("select ID, NAME from T order by ID"))
{
    // The three values are filled in by one call of arg, in a single pass, so a %2 inside a title
    // or a path is not taken for a placeholder. Each goes through Attr because it lands in a
    // quoted attribute. The memo M prints a row as ID, a blank and NAME, so row 1 reads "1 Anvil".
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
<TfrxDataPage Name="Data">
  <TfrxFIBDatabase Name="RuvkDatabase_1" DatabaseName="%1"/>
  <TfrxFIBQuery Name="RuvkQuery_1" Tag="5" UserName="Q" Database="RuvkDatabase_1" SQL.Text="%2"/>
</TfrxDataPage>
<TfrxReportPage Name="Page1">
  <TfrxReportTitle Name="RT" Height="20"><TfrxMemoView Name="Title" Width="300" Height="20" Text="%3"/></TfrxReportTitle>
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="RuvkQuery_1"><TfrxMemoView Name="M" Width="300" Height="20" Text="[Q.&quot;ID&quot;] [Q.&quot;NAME&quot;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
        .arg(Attr(connect), Attr(sql), Attr(title))
        .toUtf8();
}

// Each test gets its own registry file, report folder and database with one report named Sales,
// kept twice: as a row and as a file. Their titles differ, so the first text of a page tells which
// of them was opened. Dialogs and notifications are replaced by recorders, so a test can check
// what was asked and no real dialog blocks it.
class ViewReportLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no Firebird server";
        ASSERT_TRUE(home.isValid());
        savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        // Set before the startup object loads its repository, so the tests work on a new registry
        // in the temporary folder and leave the user's own alone.
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
        db = AddDatabase(admin, "viewreport", "Reports",
                         {"create table T (ID integer not null primary key, NAME varchar(40))",
                          "insert into T values (1, 'Anvil')", "insert into T values (2, 'Bellows')"});
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(QDir().mkpath(home.filePath("reports")));
        db->ReportDir = home.filePath("reports").toUtf8();
        CreateRepository(db);
        TIFReports* reports = db->GetReports();
        reports->Refresh();
        // The row is written through the metadata object, as the program does it, and its title
        // names the row as its place.
        TIFReport* row = reports->Add();
        row->SetName("Sales");
        row->Source() = Document(db->GetConnectString(), QStringLiteral("Sales row"));
        row->Commit();
        WriteFile("Sales.fr3", Document(db->GetConnectString(), QStringLiteral("Sales file")));
        // The file was written after the first refresh, so the list needs a second one to know it.
        reports->Refresh();

        // Texts and details are joined by " | ", so an error without details can be told by its
        // ending. An empty list at the end of a test means that no dialog was asked for.
        ViewReportDialogs().Error = [this](const QString& text, const QString& details) {
            asked << text + " | " + details;
        };
        ViewReportDialogs().Information = [this](const QString& text) { asked << text; };
        // Whatever name is proposed is recorded, and the answer is a fixed path in the temporary
        // folder, so saving a copy cannot touch the stored file.
        ViewReportDialogs().SaveReportFile = [this](const QString& proposed) {
            asked << "save as " + proposed;
            return home.filePath(QStringLiteral("copy.fr3"));
        };
        ObjectEditorExplorerHooks().NotifyObjectChanged = [this](const QString& name, int32_t kind, const QString&,
                                                                 TMetaDatabase* database, QObject*) {
            // The last part is 1 when the message names this fixture's database; a saved Sales
            // report thus gives "Sales 31 1".
            notified << QStringLiteral("%1 %2 %3").arg(name).arg(kind).arg(database == db);
        };
        InstallReportViewWindows();
    }
    // The order matters: windows go while their database is still connected, the hooks that
    // capture this fixture are cleared next, and the connections are closed before the databases
    // are dropped, since Firebird does not drop one that is in use. It also runs when SetUp
    // stopped early, so db and other may be null.
    void TearDown() override
    {
        // The windows are gathered first and held by QPointer: deleting one may take another with
        // it, whose pointer then reads null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<TfmBaseViewReport*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        RemoveReportViewWindows();
        ViewReportDialogs() = {};
        ReportEditorRunner() = nullptr;
        ObjectEditorExplorerHooks() = {};
        for (TIFDatabase* d : {db, other})
            if (d && d->GetConnected())
                d->Disconnect();
        if (db)
            admin.drop();
        if (other)
            otherAdmin.drop();
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }

    // Creates the database over the administrative connection, runs the statements there, then
    // registers and connects it in the repository. Returns null when any of this fails; a failed
    // creation or statement is recorded here, a failed connect only shows as the null, which is
    // why the callers assert on the result.
    TIFDatabase* AddDatabase(IscTestDb& isc, const char* stem, const QByteArray& alias,
                             std::initializer_list<const char*> statements)
    {
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QString::fromLatin1(stem));
        if (!isc.create(env.remote(path))) {
            ADD_FAILURE() << isc.error().toStdString();
            return nullptr;
        }
        for (const char* sql : statements)
            if (!isc.exec(QString::fromLatin1(sql))) {
                ADD_FAILURE() << sql << ": " << isc.error().toStdString();
                return nullptr;
            }
        TIFDatabase* d = startup->Repository()->AddIFDatabase();
        d->SetAlias(alias);
        d->SetHost(env.host.toUtf8());
        d->SetName(path.toUtf8());
        d->SetLogin(env.user.toUtf8());
        d->SetPassword(env.password.toUtf8());
        d->SetCharSet("UTF8");
        d->ClearModifications(false);
        return d->Connect() ? d : nullptr;
    }
    void WriteFile(const char* name, const QByteArray& bytes)
    {
        QFile file(home.filePath(QStringLiteral("reports/") + QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Reads the stored source by a query in its own transaction and not from the report list, so
    // it shows what was really committed and not what a window or a cached object holds. No
    // matching row gives empty bytes.
    QByteArray RowSource(const QString& name)
    {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(db->GetFIBDatabase());
        TFIBQuery q;
        q.SetDatabase(db->GetFIBDatabase());
        q.SetTransaction(&tr);
        q.SetSQLText(QStringLiteral("select source from WYB$REPORTS where repname = '%1'").arg(name));
        tr.StartTransaction();
        q.ExecQuery();
        const QByteArray source = q.Eof() ? QByteArray() : q.Fields(0).AsBlob();
        q.Close();
        tr.Commit();
        return source;
    }
    // Source() hands out a reference, so assigning to it is a plain write; the change is marked as
    // mkAltered by hand before the commit. Earlier marks are cleared first, which leaves this one
    // as the only change to be written.
    void SetRow(const QByteArray& source)
    {
        TIFReport* row = db->GetReports()->FindByName("Sales", rkTableRow);
        row->ClearModifications(false);
        row->Source() = source;
        row->AddModification(mkAltered);
        row->Commit();
    }
    static QStringList Texts(TfmBaseViewReport* window)
    {
        // Only the first page is read, which is enough for the short reports; a window that has
        // prepared nothing gives an empty list rather than an access past the end.
        return window->PreparedPages().Count() ? window->PreparedPages().PageTexts(0) : QStringList();
    }

    QTemporaryDir home;
    QByteArray savedRegistry;
    std::unique_ptr<TServerKindStartup> startup;
    IscTestDb admin, otherAdmin;
    TIFDatabase* db = nullptr;
    TIFDatabase* other = nullptr;
    QStringList asked, notified;
};

TEST_F(ViewReportLive, WindowsAreFoundByNameAndStorageKind)
{
    TfmBaseViewReport* row = OpenReportView(QStringLiteral("Sales"), rkTableRow, db);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ViewState(), TfmBaseViewReport::vsShown);
    // The title and both rows prove that the row's document was prepared with data from the
    // server.
    EXPECT_EQ(Texts(row), QStringList({"Sales row", "1 Anvil", "2 Bellows"}));
    EXPECT_FALSE(row->IsFirstActivationPending());
    EXPECT_EQ(row->GetObjectKind(), 31);
    EXPECT_EQ(row->findChild<QAction*>(QStringLiteral("aCompile"))->text(), QStringLiteral("Save Report"));

    // Opening the same report again must answer with the window already there, hence the
    // comparison of pointers.
    EXPECT_EQ(OpenReportView(QStringLiteral("Sales"), rkTableRow, db), row);
    TfmBaseViewReport* file = OpenReportView(QStringLiteral("Sales"), rkFileFr3, db);
    ASSERT_NE(file, nullptr);
    // Same name, same database, other storage kind: this has to be a second window, and its title
    // text shows that the file was read.
    EXPECT_NE(file, row);
    EXPECT_EQ(file->GetReportKind(), rkFileFr3);
    EXPECT_EQ(Texts(file), QStringList({"Sales file", "1 Anvil", "2 Bellows"}));
    EXPECT_EQ(FindReportWindow(QStringLiteral("Sales"), rkFileFr3, db), file);
    EXPECT_NE(row->GetStorageSection(0), file->GetStorageSection(0));

    // The explorer's request carries the storage kind.
    TObjectRequest request;
    request.Name = QStringLiteral("Sales");
    request.Database = db;
    request.Kind = rkFileFr3;
    ASSERT_TRUE(CallCreator(creators::kOpenReportViewer, request));
    // Counted over all widgets, because the creator only answers whether it succeeded. Two means
    // that it found the file's window again instead of adding a third.
    int windows = 0;
    for (QWidget* w : QApplication::allWidgets())
        windows += qobject_cast<TfmBaseViewReport*>(w) != nullptr;
    EXPECT_EQ(windows, 2);
    // Nothing for a report the database does not have.
    EXPECT_EQ(OpenReportView(QStringLiteral("Missing"), rkTableRow, db), nullptr);
    // Sales exists as a row and as an fr3 file but not as frf, so the name alone must not be
    // enough.
    EXPECT_EQ(OpenReportView(QStringLiteral("Sales"), rkFileFrf, db), nullptr);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
}

TEST_F(ViewReportLive, ShownFailedAndOldFormatStates)
{
    // The length is given explicitly because the second byte is zero, where a plain string
    // conversion would stop: 3 leading bytes and 17 characters make 20.
    const QByteArray oldStream("\x17\x00\x02old engine stream", 20);
    struct {
        const char* Case;
        QByteArray Row;
        TfmBaseViewReport::TViewState State;
        QString Details;
    } const cases[] = {
        {"shown", Document(db->GetConnectString(), QStringLiteral("ok")), TfmBaseViewReport::vsShown, {}},
        {"old format", oldStream, TfmBaseViewReport::vsOldFormat,
         QStringLiteral("The report is in the old report format, which cannot be read.")},
        {"broken document", QByteArray("<TfrxReport><TfrxReportPage"), TfmBaseViewReport::vsFailed, {}},
        {"failing query", Document(db->GetConnectString(), QStringLiteral("x"), QStringLiteral("select NOPE from T")),
         TfmBaseViewReport::vsFailed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // The recorder keeps growing over the cases, so it is emptied to make the count of one
        // error hold for this case alone.
        asked.clear();
        // The row is changed before the window opens; no list refresh is needed because the change
        // goes through the listed object itself.
        SetRow(c.Row);
        TfmBaseViewReport* window = OpenReportView(QStringLiteral("Sales"), rkTableRow, db);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ViewState(), c.State);
        if (c.State == TfmBaseViewReport::vsShown) {
            EXPECT_TRUE(asked.isEmpty());
        } else {
            // Each state other than shown has to report exactly one error, not one for loading and
            // another for preparing.
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].startsWith(
                "An error occured when loading the report. The report cannot be prepared. | "));
            // A text ending in the separator would mean that the error came without any details.
            EXPECT_FALSE(asked[0].endsWith(" | "));
            if (!c.Details.isEmpty()) {
                EXPECT_TRUE(asked[0].endsWith(c.Details)) << asked[0].toStdString();
            }
            // The error is told by the dialog alone: the panel stays empty, and no document is
            // left in the preview.
            EXPECT_TRUE(window->PanelLabel()->text().isEmpty());
            EXPECT_EQ(window->Preview()->Document(), nullptr);
        }
        // Nothing is written back.
        EXPECT_EQ(RowSource(QStringLiteral("Sales")), c.Row);
        EXPECT_FALSE(window->GetModifiedState());
        // An open window would be found again for the next case, since name and kind are the same,
        // and would still show the state of this one.
        delete window;
    }
    // An old-format file.
    WriteFile("Legacy.frf", oldStream);
    db->GetReports()->Refresh();
    asked.clear();
    TfmBaseViewReport* legacy = OpenReportView(QStringLiteral("Legacy"), rkFileFrf, db);
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->ViewState(), TfmBaseViewReport::vsOldFormat);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(ReadFile(home.filePath("reports/Legacy.frf")), oldStream);
}

// A file that came after the last full read is listed by the names alone; opening it
// reads the file.
TEST_F(ViewReportLive, AFileListedByItsNameIsReadWhenOpened)
{
    WriteFile("Later.fr3", Document(db->GetConnectString(), QStringLiteral("Later file")));
    // Refreshing the names adds the entry without its content, which the empty source below
    // confirms; the content then has to come from opening the window.
    db->GetReports()->RefreshNames();
    TIFReport* later = db->GetReports()->FindByName("Later", rkFileFr3);
    ASSERT_NE(later, nullptr);
    ASSERT_TRUE(later->Source().isEmpty());
    asked.clear();
    TfmBaseViewReport* window = OpenReportView(QStringLiteral("Later"), rkFileFr3, db);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ViewState(), TfmBaseViewReport::vsShown) << asked.join(" / ").toStdString();
    EXPECT_TRUE(Texts(window).contains(QStringLiteral("Later file")));
    // A file gone meanwhile fails with its error, not as an old-format report.
    delete window;
    // The file exists while the names are listed and is removed afterwards, so the entry is still
    // found and the failure happens on reading. Its source is empty at that point, which must not
    // be mistaken for the old format.
    WriteFile("Gone.fr3", Document(db->GetConnectString(), QStringLiteral("Gone")));
    db->GetReports()->RefreshNames();
    QFile::remove(home.filePath("reports/Gone.fr3"));
    asked.clear();
    window = OpenReportView(QStringLiteral("Gone"), rkFileFr3, db);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ViewState(), TfmBaseViewReport::vsFailed);
    ASSERT_EQ(asked.size(), 1);
    // The cause has to reach the user: the dialog names the missing file and not just a failed
    // preparation.
    EXPECT_TRUE(asked[0].contains(QLatin1String("doesn't exist"))) << asked[0].toStdString();
}

TEST_F(ViewReportLive, SavesToTheRowAndTheFile)
{
    struct {
        int Kind;
        // Reads the report from where its kind is stored, past the window and the report list.
        std::function<QByteArray()> ReadBack;
    } const cases[] = {
        {rkTableRow, [this] { return RowSource(QStringLiteral("Sales")); }},
        {rkFileFr3, [this] { return ReadFile(home.filePath("reports/Sales.fr3")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        notified.clear();
        // The two kinds have separate windows, so the second pass does not see the edit made in
        // the first.
        TfmBaseViewReport* window = OpenReportView(QStringLiteral("Sales"), c.Kind, db);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->ViewState(), TfmBaseViewReport::vsShown);
        // Stands in for the report editor: it changes the report it is given, and true means that
        // the edit was accepted. Title is the memo that Document fills with the title.
        ReportEditorRunner() = [](TMetaDatabase*, TfrxReport& report) {
            report.FindObject(QStringLiteral("Title"))->SetProp(QStringLiteral("Text"), QStringLiteral("Edited"));
            return true;
        };
        window->EditReport();
        EXPECT_TRUE(window->GetModifiedState());
        // The pages were prepared again from the edited report. value(0) gives an empty text when
        // there are no pages, so the check fails instead of crashing.
        EXPECT_EQ(Texts(window).value(0), QStringLiteral("Edited"));
        EXPECT_TRUE(window->CanSaveObject());
        ASSERT_TRUE(window->SaveObject());
        EXPECT_FALSE(window->GetModifiedState());
        // Compared byte by byte with a fresh serialization of the window's report, so nothing is
        // lost or altered on the way to the store.
        EXPECT_EQ(c.ReadBack(), window->Report().SaveToBytes());
        // Exactly one notification for each save, with the report's name, its object kind and the
        // right database.
        EXPECT_EQ(notified, QStringList({"Sales 31 1"}));
        // A declined edit changes nothing.
        ReportEditorRunner() = [](TMetaDatabase*, TfrxReport&) { return false; };
        // The runner answers false here, so the window must not count as modified although the
        // editor was opened.
        window->EditReport();
        EXPECT_FALSE(window->GetModifiedState());
    }
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
}

// Refresh reads the report and its rows again; an edit not saved yet is first asked
// about with the window's save question: Yes stores it, No drops it, Cancel keeps it
// shown and loads nothing.
TEST_F(ViewReportLive, RefreshAsksBeforeDroppingAnEdit)
{
    const QByteArray stored = RowSource(QStringLiteral("Sales"));
    // The question handler set in the loop captures locals by reference, and TearDown does not
    // reset it. The guard puts the saved one back even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard(
        [saved = ObjectEditorDialogs().YesNoCancel] { ObjectEditorDialogs().YesNoCancel = saved; });
    // Row 3 is inserted after the window has loaded, so "3 Crucible" appears only if the rows were
    // read again. Yes shows the saved edit with row 3, No the stored title with row 3, Cancel the
    // edit without row 3, still marked as modified.
    const struct {
        const char* Case;
        int Answer;
        QStringList Shown;
        bool Modified, Saved;
    } cases[] = {
        {"yes", QMessageBox::Yes, {"Edited", "1 Anvil", "2 Bellows", "3 Crucible"}, false, true},
        {"no", QMessageBox::No, {"Sales row", "1 Anvil", "2 Bellows", "3 Crucible"}, false, false},
        {"cancel", QMessageBox::Cancel, {"Edited", "1 Anvil", "2 Bellows"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Puts the stored report back, which the Yes case has overwritten, and the next line
        // removes the row inserted by the case before; in the first case both change nothing.
        SetRow(stored);
        ASSERT_TRUE(admin.exec(QStringLiteral("delete from T where ID = 3")))
            << admin.error().toStdString();
        TfmBaseViewReport* window = OpenReportView(QStringLiteral("Sales"), rkTableRow, db);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->ViewState(), TfmBaseViewReport::vsShown);
        // Without an edit it reloads at once, without a question.
        QStringList questions;
        ObjectEditorDialogs().YesNoCancel = [&](const QString& text) {
            questions << text;
            return c.Answer;
        };
        // Not modified yet, so the refresh must not ask. The handler is already in place and would
        // have recorded a question.
        window->aRefreshObject->Execute();
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_EQ(Texts(window), QStringList({"Sales row", "1 Anvil", "2 Bellows"}));

        ReportEditorRunner() = [](TMetaDatabase*, TfrxReport& report) {
            report.FindObject(QStringLiteral("Title"))
                ->SetProp(QStringLiteral("Text"), QStringLiteral("Edited"));
            return true;
        };
        window->EditReport();
        ASSERT_TRUE(window->GetModifiedState());
        // Inserted over the administrative connection, so the window learns of it only by running
        // its query again.
        ASSERT_TRUE(admin.exec(QStringLiteral("insert into T values (3, 'Crucible')")))
            << admin.error().toStdString();
        window->aRefreshObject->Execute();
        // The whole list is compared: one question, from the second refresh, with the report's
        // name in it.
        EXPECT_EQ(
            questions,
            QStringList({"Report 'Sales' has been changed. Do you wish to save it right now?"}));
        EXPECT_EQ(Texts(window), c.Shown);
        EXPECT_EQ(window->GetModifiedState(), c.Modified);
        // The row differs from the original only if the answer was Yes; this one comparison serves
        // all three cases.
        EXPECT_EQ(RowSource(QStringLiteral("Sales")) != stored, c.Saved);
        // The next case needs a newly loaded window, not this one, which after Cancel still holds
        // the edit.
        delete window;
    }
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
}

TEST_F(ViewReportLive, SaveAsLeavesTheStoredReportAlone)
{
    const QByteArray before = RowSource(QStringLiteral("Sales"));
    TfmBaseViewReport* window = OpenReportView(QStringLiteral("Sales"), rkTableRow, db);
    ASSERT_NE(window, nullptr);
    // Changed in the document directly and not through EditReport, so the copy can be told from
    // the stored row while the window does not become modified.
    window->Report().FindObject(QStringLiteral("Title"))->SetProp(QStringLiteral("Text"), QStringLiteral("Copy"));
    window->SaveReportAs();
    // The proposed name is the report's name with the fr3 extension, although this report is kept
    // as a row.
    EXPECT_EQ(asked, QStringList({"save as Sales.fr3"}));
    // The copy holds the window's current state, including the change above; the stored row keeps
    // its old bytes.
    EXPECT_EQ(ReadFile(home.filePath("copy.fr3")), window->Report().SaveToBytes());
    EXPECT_EQ(RowSource(QStringLiteral("Sales")), before);
    EXPECT_FALSE(window->GetModifiedState());
}

TEST_F(ViewReportLive, SwitchToADatabaseWithoutReportsIsRefused)
{
    // This database gets a repository but no report in it, which is the state the refusal is
    // about.
    other = AddDatabase(otherAdmin, "viewreport_empty", "Empty", {"create table X (A integer)"});
    ASSERT_NE(other, nullptr);
    CreateRepository(other);
    TfmBaseViewReport* window = OpenReportView(QStringLiteral("Sales"), rkTableRow, db);
    ASSERT_NE(window, nullptr);
    // The refusal may leave SetDatabase as a quiet exception. It is accepted here because the
    // checks below decide; any other exception still fails the test.
    try {
        window->SetDatabase(other);
    } catch (const EQuietException&) {
    }
    // The window has to be back on its previous database and still show its pages, after telling
    // the user once.
    EXPECT_EQ(window->GetDatabase(), db);
    EXPECT_EQ(asked, QStringList({"The database 'Empty' has no reports. Previous database will be applied!"}));
    EXPECT_EQ(window->ViewState(), TfmBaseViewReport::vsShown);
}

TEST_F(ViewReportLive, PrintsTheRowsAndTheWheelZooms)
{
    TfmBaseViewReport* window = OpenReportView(QStringLiteral("Sales"), rkTableRow, db);
    ASSERT_NE(window, nullptr);
    const QString pdf = home.filePath(QStringLiteral("printed.pdf"));
    // Takes the place of the print dialog and prints into a PDF, whose text can then be read back.
    // SetupPrinter comes before PrintDocument, as the paper has to be set before painting begins.
    ViewReportDialogs().Print = [&](TfrxPreparedReport& document) {
        QPrinter printer(QPrinter::HighResolution);
        document.SetupPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintDocument(document, printer);
    };
    window->PrintObject();
    const QStringList pages = test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    for (const char* text : {"Sales row", "1 Anvil", "2 Bellows"})
        EXPECT_TRUE(pages[0].contains(QString::fromLatin1(text))) << text << pages[0].toStdString();

    // The event is sent to the viewport, since that is where a scroll area receives the wheel.
    QWidget* viewport = window->Preview()->PreviewWidget()->viewport();
    const int zoom = window->Preview()->Zoom();
    const auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
        // A delta of 120 is one notch of a common mouse wheel, so each call stands for a single
        // step up or down.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), {}, {0, delta}, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    wheel(Qt::NoModifier, -120);
    // Without Ctrl the wheel belongs to scrolling and must leave the zoom alone. With Ctrl one
    // notch up adds ZoomStep, and one notch down returns to the value at the start.
    EXPECT_EQ(window->Preview()->Zoom(), zoom);
    wheel(Qt::ControlModifier, 120);
    EXPECT_EQ(window->Preview()->Zoom(), zoom + TPrintPreview::ZoomStep);
    wheel(Qt::ControlModifier, -120);
    EXPECT_EQ(window->Preview()->Zoom(), zoom);
}

// 2,000 rows in T, and the report's worker held after 600 of them (the end of a piece) until
// Release (a bound of a minute against a hang).
struct THeldFetch {
    // Guards Released, which the test sets and the worker waits for.
    std::mutex Lock;
    std::condition_variable Wake;
    bool Released = false;
    // The report's first query, known only once OnBound has run; null until then, which Waits and
    // the tests check for.
    TfrxFIBQueryDataSet* Query = nullptr;

    explicit THeldFetch(IscTestDb& admin)
    {
        // The counter starts at 2 and is raised before each insert, so the block adds the rows 3
        // to 2000, that is 1998, to the two made by SetUp. Row 600 then prints as "600 row 600".
        Filled = admin.exec(QStringLiteral("execute block as declare i integer = 2; begin while (i < 2000) do begin "
                                           "i = i + 1; insert into T values (:i, 'row ' || :i); end end"));
        // Called when the report's components have been bound, which is the moment to reach the
        // queries before their rows are fetched. It has to be installed before the report is
        // opened.
        TfrxFIBComponents::OnBound = [this](TfrxFIBComponents& components) {
            Query = components.Queries().front().get();
            for (const auto& q : components.Queries())
                q->OnFetched = [this](int fetched) {
                    // Every other count passes straight through. The count must be exactly 600 to
                    // hold the worker, so 600 has to stay the end of a piece if the size of the
                    // pieces is ever changed.
                    if (fetched != 600)
                        return;
                    std::unique_lock held(Lock);
                    // Waits on the flag and not on the wake alone, so a Release that came earlier
                    // lets the worker through at once. After a minute it goes on anyway.
                    Wake.wait_for(held, std::chrono::seconds(60), [this] { return Released; });
                };
        };
    }
    ~THeldFetch()
    {
        // Lets a waiting worker go first, as it waits on members of this object; the hook is
        // cleared next because it captures this.
        Release();
        TfrxFIBComponents::OnBound = nullptr;
    }
    void Release()
    {
        {
            // The flag changes under the lock, so the worker cannot test it and then miss the wake
            // before it sleeps. It stays set, which makes repeated calls harmless.
            std::lock_guard held(Lock);
            Released = true;
        }
        Wake.notify_all();
    }
    // The window shows the first pages and its worker waits at row 600.
    bool Waits(TfmBaseViewReport* window) const
    {
        // All conditions are needed: rows are still due, pages are already on screen, and with
        // Waiting and 600 fetched the preparation has used up what came. Only then does the number
        // of pages stand still long enough to be checked.
        return window && window->IsPreparing() && window->ViewState() == TfmBaseViewReport::vsShown && Query &&
               Query->Waiting() && Query->Fetched() == 600;
    }
    // Whether the rows were inserted; the tests assert it, since a constructor cannot use ASSERT.
    bool Filled = false;
};

// The window closed while its report is still being prepared (its rows half fetched): the
// preparation ends, and the window goes without reaching the rest of the rows.
TEST_F(ViewReportLive, AWindowClosedWhileItPreparesEndsThePreparation)
{
    THeldFetch fetch(admin);
    ASSERT_TRUE(fetch.Filled);
    bool closed = false;
    // Remains -1 if no query was ever bound, but then the window was not closed by the timer
    // either, and the assertion on closed fails first.
    int fetchedAtTheEnd = -1;
    QPointer<TfmBaseViewReport> shown;
    QTimer watch;
    watch.setInterval(10);
    // OpenReportView serves events while it prepares, so this timer fires inside the call and can
    // act on a window that has not been returned yet.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* window = qobject_cast<TfmBaseViewReport*>(w);
            // Acts once only, and only on a window whose worker is really held.
            if (closed || !fetch.Waits(window))
                continue;
            closed = true;
            shown = window;
            window->close();
            // Released after the close, so the worker goes on with the window already closing and
            // has 1400 rows left that it should not fetch to the end.
            fetch.Release();
            // The list of widgets was taken before the close and may name some that are gone by
            // now, so it is not walked any further.
            break;
        }
    });
    watch.start();
    ReportEditorRunner() = [](TMetaDatabase*, TfrxReport&) { return false; };
    TfmBaseViewReport* window = OpenReportView(QStringLiteral("Sales"), rkTableRow, db);
    watch.stop();
    // Frees the worker in case the timer never found it waiting; otherwise it changes nothing.
    fetch.Release();
    if (fetch.Query)
        fetchedAtTheEnd = fetch.Query->Fetched();
    ASSERT_TRUE(closed);
    // Both outcomes are allowed: no window is returned, or one whose preparation is over.
    EXPECT_TRUE(window == nullptr || !window->IsPreparing());
    EXPECT_LT(fetchedAtTheEnd, 2000) << "the preparation went on to the last row";
    // Serves pending deletions explicitly, so that a window deleting itself later is gone before
    // the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
}

TEST_F(ViewReportLive, PagesShowWhileTheRowsComeAndPrintWaitsForTheLast)
{
    THeldFetch fetch(admin);
    ASSERT_TRUE(fetch.Filled);
    // The two flags start as true, the opposite of what is expected, so they fail the test if the
    // timer never got to read them.
    bool seen = false, printWhileComing = true, editWhileComing = true;
    int pagesWhileComing = 0, pageAfterNext = 0, pageAfterLast = 0;
    QString countWhileComing;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* window = qobject_cast<TfmBaseViewReport*>(w);
            // Shown, and the walk has taken every row there is and waits for the worker.
            if (seen || !fetch.Waits(window))
                continue;
            seen = true;
            // Everything about the unfinished state is read while the worker is held; after
            // Release the page count and the enabled actions change.
            pagesWhileComing = window->Preview()->PageCount();
            countWhileComing = window->Preview()->PageCountLabel()->text();
            printWhileComing = window->ObjectActions()->Find(QStringLiteral("aPrint"))->isEnabled();
            editWhileComing = window->aEditReport->isEnabled();
            // The pages so far can be turned.
            window->Preview()->NavigationButton(2)->click();
            pageAfterNext = window->Preview()->PageNumber();
            window->Preview()->NavigationButton(3)->click();
            pageAfterLast = window->Preview()->PageNumber();
            fetch.Release();
        }
    });
    watch.start();
    ReportEditorRunner() = [](TMetaDatabase*, TfrxReport&) { return false; };
    TfmBaseViewReport* window = OpenReportView(QStringLiteral("Sales"), rkTableRow, db);
    watch.stop();
    fetch.Release();
    TfrxFIBComponents::OnBound = nullptr;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(seen);
    EXPECT_GT(pagesWhileComing, 2);
    // The plus sign tells that more pages are to come; once the preparation is over the label
    // shows the plain number.
    EXPECT_EQ(countWhileComing, QStringLiteral("of %1+").arg(pagesWhileComing));
    EXPECT_EQ(pageAfterNext, 2);
    EXPECT_EQ(pageAfterLast, pagesWhileComing);
    EXPECT_FALSE(printWhileComing);
    EXPECT_FALSE(editWhileComing);
    EXPECT_FALSE(window->IsPreparing());
    const int pages = window->PreparedPages().Count();
    ASSERT_GT(pages, 2);
    // Every page before the one that row 600 is on was there while the rest came.
    int rowPage = 0;
    while (rowPage < pages && !window->PreparedPages().PageTexts(rowPage).contains(QStringLiteral("600 row 600")))
        ++rowPage;
    // rowPage is a zero-based index, hence also the number of pages before it: with row 600 on the
    // page of index 12, 12 pages were shown. The page holding row 600 was still being filled and
    // is not counted.
    EXPECT_EQ(pagesWhileComing, rowPage);
    EXPECT_EQ(window->Preview()->PageCount(), pages);
    EXPECT_EQ(window->Preview()->PageCountLabel()->text(), QStringLiteral("of %1").arg(pages));
    EXPECT_TRUE(window->ObjectActions()->Find(QStringLiteral("aPrint"))->isEnabled());
    EXPECT_TRUE(window->aEditReport->isEnabled());
    // The last text of the last page is the last row, so no row was lost after the wait.
    EXPECT_EQ(window->PreparedPages().PageTexts(pages - 1).back(), QStringLiteral("2000 row 2000"));
    // The page turned to stays shown.
    EXPECT_EQ(window->Preview()->PageNumber(), pageAfterLast);

    // The printed result is the whole report.
    const QString pdf = home.filePath(QStringLiteral("all.pdf"));
    ViewReportDialogs().Print = [&](TfrxPreparedReport& document) {
        QPrinter printer(QPrinter::HighResolution);
        document.SetupPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintDocument(document, printer);
    };
    window->PrintObject();
    const QStringList printed = test::PdfPages(pdf);
    // As many pages on paper as in the preview, with the first and the last row in place: printing
    // did not stop at the pages that were shown first.
    ASSERT_EQ(printed.size(), pages);
    EXPECT_TRUE(printed.front().contains(QLatin1String("1 Anvil")));
    EXPECT_TRUE(printed.back().contains(QLatin1String("2000 row 2000")));
}

} // namespace
