// The HTML Report wizard without a window on screen: its defaults, the database switch,
// templates, the style sheet list and editor, and runs on the test server.

#include "reports/IBHTMLReportWizardF.h"

#include "foundation/util/Exception.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBMeta.h"
#include "reports/HTMLReportRunner.h"
#include "reports/HTMLReportTemplate.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/HTMLReportCSS.h"
#include "shell/wizards/ProgressFm.h"
#include "tests/reports/ScratchDatabase.h"
#include "tests/servers/ServersTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "widgets/memo/SyntaxMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

using namespace harlock;

namespace {

// An unconnected database that claims the Firebird 2.1, 2.5 and 3 features, so that types tied to
// a server version, such as packages, can be offered without a server.
class TVersionDatabase : public TIFDatabase {
public:
    bool IsFirebird21Capable() override { return true; }
    bool IsFirebird25Capable() override { return true; }
    bool IsFirebird3Capable() override { return true; }
    bool SupportsEUA() override { return false; }
};

// Host and file name are derived from fixed parts and the alias, and the expected headers depend
// on them: alias "Emp" gives host "srv" and name "/data/Emp.fdb". An empty htmlDir leaves the
// choice of folder to the program's settings.
std::unique_ptr<TVersionDatabase> Database(const QByteArray& alias, const QByteArray& htmlDir = {})
{
    auto db = std::make_unique<TVersionDatabase>();
    db->InitMetaObject(nullptr);
    db->SetAlias(alias);
    db->SetHost("srv");
    db->SetName("/data/" + alias + ".fdb");
    db->HTMLDir = htmlDir;
    return db;
}

// Answers from plain members what the wizard would otherwise ask of the running program, and lets
// a test reach the worker thread before it starts.
class TTestWizard : public TfmIBHTMLReportWizard {
public:
    // Bare pointers, not owned. The list has to be set before AfterConstruction, which fills the
    // source box from it and selects the first entry.
    QList<TMetaDatabase*> Databases;
    // A member and not a constant, so a test can change the address and ask for the footer again.
    QString WebAddress = QStringLiteral("https://www.example.org/");
    QList<TMetaDatabase*> ConnectedDatabases() const override { return Databases; }
    QString ProductName() const override { return QStringLiteral("Dunmere"); }
    QString ProductWebAddress() const override { return WebAddress; }
    // Called with each run's worker before it starts.
    std::function<void(TBaseHTMLReportThread*)> ThreadMade;
    TWizardThread* CreateReportThread(const THTMLReportSettings& settings) override
    {
        // The base class builds the worker, and the hook sees it before it is returned, so
        // connections made in the hook are in place before the first signal. The cast gives null
        // for a worker of another class, which a hook has to check.
        TWizardThread* thread = TfmIBHTMLReportWizard::CreateReportThread(settings);
        // Calling an empty std::function throws, and most tests set no hook.
        if (ThreadMade)
            ThreadMade(qobject_cast<TBaseHTMLReportThread*>(thread));
        return thread;
    }
};

// The program's settings with an HTML folder for the test's length.
struct TAppHTMLDir {
    // The folder found at construction, put back by the destructor.
    QByteArray Saved;
    explicit TAppHTMLDir(const QByteArray& dir)
    {
        // The old value has to be read before the next line overwrites it.
        Saved = CreateAppSettings()->HTMLDir;
        GetAppSettings()->HTMLDir = dir;
    }
    // Runs also when an ASSERT leaves the test early, so a changed folder does not leak into later
    // tests.
    ~TAppHTMLDir() { GetAppSettings()->HTMLDir = Saved; }
};

TEST(HTMLReportWizard, DefaultFolderHeaderAndFooter)
{
    struct Case {
        const char* Alias;
        const char* DatabaseDir;
        const char* AppDir;
        const char* Expected; // "@" stands for the program's folder
    };
    // The database's own folder, trimmed, wins over the program's, and with neither the program's
    // location plus HTMLReport is used. The alias is added as a path part: "srv:db" under
    // "/reports" gives "/reports/srv db/", with one delimiter whether or not the setting ends in
    // one.
    const Case cases[] = {
        {"srv:db", "", "/reports", "/reports/srv db/"},
        {"srv:db", "", "/reports/", "/reports/srv db/"},
        {"srv:db", " /own ", "/reports", "/own/srv db/"},
        {"Emp", "", "", "@/HTMLReport/Emp/"},
        // A folder that already ends with the database's, in any case.
        {"srv:db", "/out/SRV DB", "", "/out/SRV DB/"},
        {"srv:db", "/out/srv_db", "", "/out/srv_db/"},
        {"a/b\"c", "", "/r", "/r/a b c/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Alias + std::string(" ") + c.DatabaseDir);
        // Lives for one case, so each case starts from the original setting.
        TAppHTMLDir app(c.AppDir);
        TTestWizard wizard;
        auto db = Database(c.Alias, c.DatabaseDir);
        QString expected = QLatin1String(c.Expected);
        // The program's folder depends on where the tests run, so it is filled in here.
        expected.replace(QLatin1Char('@'), GetAppDirectory());
        EXPECT_EQ(wizard.GetDefaultOutputDir(db.get()), expected);
    }
    TAppHTMLDir app("/reports");
    TTestWizard wizard;
    // Without a database there is no alias to add, and the program's folder stands alone with its
    // closing delimiter.
    EXPECT_EQ(wizard.GetDefaultOutputDir(nullptr), QStringLiteral("/reports/"));
    auto db = Database("Emp");
    wizard.Databases = {db.get()};
    wizard.AfterConstruction();
    EXPECT_EQ(wizard.Database, db.get());
    // The double slash is the separator after the host followed by the absolute path's own slash.
    EXPECT_EQ(wizard.mmHeader->toPlainText(), QStringLiteral("srv//data/Emp.fdb - Emp"));
    EXPECT_EQ(wizard.GetWindowText(), QStringLiteral("HTML Report Wizard - [Emp]"));
    // Only the beginning is compared, because the text ends with the time of generation. The
    // link's target keeps the full address, while its visible text loses the scheme and the
    // trailing slash.
    const QString footer = wizard.mmFooter->toPlainText();
    EXPECT_TRUE(footer.startsWith(QStringLiteral(
        "This file was generated with Dunmere (<A HREF=\"https://www.example.org/\">www.example.org</A>) at ")))
        << footer.toStdString();
    // Every type the database offers, checked.
    EXPECT_EQ(wizard.ReportedObjectItems().size(), TfmIBHTMLReportWizard::OfferedTypes(db.get()).size());
    EXPECT_TRUE(wizard.GetReportedObjects().test(THTMLReportEnums::moTable));
    EXPECT_TRUE(wizard.GetReportedObjects().test(THTMLReportEnums::moPackage));
    // An address without "//" is shown as it is, less one trailing slash.
    wizard.WebAddress = QStringLiteral("example.org/");
    // The footer is built from the address at the time of the call, so no new wizard is needed.
    EXPECT_TRUE(wizard.GetDefaultFooter().contains(QStringLiteral("\"example.org/\">example.org</A>")));
}

TEST(HTMLReportWizard, SwitchingTheDatabase)
{
    TAppHTMLDir app("/reports");
    auto one = Database("One");
    auto two = Database("Two");
    auto three = Database("Three");
    TTestWizard wizard;
    wizard.Databases = {one.get(), two.get(), three.get()};
    wizard.AfterConstruction();
    ASSERT_EQ(wizard.Database, one.get());
    EXPECT_EQ(wizard.edPath->text(), QStringLiteral("/reports/One/"));
    // The default folder follows the database; a header naming the old alias too.
    wizard.cbSourceDB->setCurrentIndex(1);
    EXPECT_EQ(wizard.Database, two.get());
    // The path still held the default for One, so it was replaced by the default for Two.
    EXPECT_EQ(wizard.edPath->text(), QStringLiteral("/reports/Two/"));
    EXPECT_EQ(wizard.mmHeader->toPlainText(), QStringLiteral("srv//data/Two.fdb - Two"));
    // Typed texts stay.
    wizard.edPath->setText(QStringLiteral("/mine/"));
    wizard.mmHeader->setPlainText(QStringLiteral("My header"));
    // One type is unchecked so that the next switch can show that the list is filled anew with
    // everything checked.
    wizard.ReportedObjectItems().first()->setChecked(false);
    // The path is no longer Two's default and the header no longer names its alias, so neither is
    // replaced.
    wizard.cbSourceDB->setCurrentIndex(2);
    EXPECT_EQ(wizard.edPath->text(), QStringLiteral("/mine/"));
    EXPECT_EQ(wizard.mmHeader->toPlainText(), QStringLiteral("My header"));
    EXPECT_TRUE(wizard.ReportedObjectItems().first()->isChecked());
    EXPECT_EQ(wizard.GetWindowText(), QStringLiteral("HTML Report Wizard - [Three]"));

    // Next needs a folder and a checked type.
    EXPECT_TRUE(wizard.CanGoNext());
    wizard.edPath->clear();
    EXPECT_FALSE(wizard.CanGoNext());
    // The folder is filled again so that the wizard can move on to the options page, where the
    // checked types decide.
    wizard.edPath->setText(QStringLiteral("/mine/"));
    wizard.Next();
    ASSERT_EQ(wizard.ActivePage(), wizard.tsOptions);
    // An empty selection would leave nothing to report, so Next is refused until a type is
    // checked.
    wizard.bUncheckAll->click();
    EXPECT_FALSE(wizard.CanGoNext());
    wizard.bCheckAll->click();
    EXPECT_TRUE(wizard.CanGoNext());
}

TEST(HTMLReportWizard, WithoutDatabasesNextStaysDisabled)
{
    TTestWizard wizard;
    // Setting up with an empty list must neither fail nor select anything, and the caption then
    // has no alias in brackets.
    wizard.AfterConstruction();
    EXPECT_EQ(wizard.cbSourceDB->count(), 0);
    EXPECT_FALSE(wizard.CanGoNext());
    EXPECT_EQ(wizard.GetWindowText(), QStringLiteral("HTML Report Wizard"));
}

TEST(HTMLReportWizard, TemplatesRoundTripAndTheirErrors)
{
    auto db = Database("Emp");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("one.rtp"));
    {
        // This wizard is gone before the next one loads the file, so the values checked there can
        // come only from the template.
        TTestWizard wizard;
        wizard.Databases = {db.get()};
        wizard.AfterConstruction();
        wizard.edPath->setText(QStringLiteral("/out/"));
        // Quotes and a line break are the characters that a line-based file format has to encode.
        wizard.mmHeader->setPlainText(QStringLiteral("First \"line\"\nsecond line"));
        wizard.tbDDLFontSize->setValue(3);
        wizard.chShowReport->setChecked(false);
        wizard.SetReportedObjects(THTMLReportObjectTypes().set(THTMLReportEnums::moView).set(THTMLReportEnums::moRole));
        // Not modified: no CSS section.
        wizard.SaveTemplate(file);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // Types are stored by name, so the file does not depend on their ordinals.
        EXPECT_TRUE(text.contains("DatabaseObjects=moView,moRole")) << text.toStdString();
        EXPECT_FALSE(text.contains("[CSS]"));
        EXPECT_FALSE(text.contains("second line\r\n"));
    }
    {
        TTestWizard wizard;
        wizard.Databases = {db.get()};
        wizard.AfterConstruction();
        // Loading comes after AfterConstruction and must replace the defaults set there.
        wizard.LoadTemplate(file);
        EXPECT_EQ(wizard.edPath->text(), QStringLiteral("/out/"));
        EXPECT_EQ(wizard.mmHeader->toPlainText(), QStringLiteral("First \"line\"\nsecond line"));
        EXPECT_EQ(wizard.tbDDLFontSize->value(), 3);
        EXPECT_FALSE(wizard.chShowReport->isChecked());
        EXPECT_EQ(wizard.GetReportedObjects(),
                  THTMLReportObjectTypes().set(THTMLReportEnums::moView).set(THTMLReportEnums::moRole));
        // A chosen built-in sheet counts as modified.
        wizard.cbCSSTemplate->setCurrentIndex(2);
        // Applies the selection at once instead of waiting for the timer that a change in the list
        // starts.
        wizard.ApplyChosenTemplate();
        wizard.SaveTemplate(file);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        EXPECT_TRUE(text.contains("[CSS]"));
        // The number is the index in the list, where 0 is Custom, so 2 means the second built-in
        // sheet.
        EXPECT_TRUE(text.contains("CSSTemplate=2"));
    }

    TTestWizard wizard;
    wizard.Databases = {db.get()};
    wizard.AfterConstruction();
    wizard.edPath->setText(QStringLiteral("/kept/"));
    // Missing, and a file that cannot be replaced (a folder of that name): nothing changes.
    const QString missing = dir.filePath(QStringLiteral("missing.rtp"));
    // A try block and not EXPECT_THROW, because the message is checked too. ADD_FAILURE is reached
    // only if nothing was thrown.
    try {
        wizard.LoadTemplate(missing);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Could not find the template file %1!").arg(missing));
    }
    const QString blocked = dir.filePath(QStringLiteral("blocked.rtp"));
    // The inner folder makes the blocking one non-empty, so it cannot simply give way to a file.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    try {
        wizard.SaveTemplate(blocked);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File write error!"));
    }
    // The failed load must leave the fields as they were.
    EXPECT_EQ(wizard.edPath->text(), QStringLiteral("/kept/"));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(HTMLReportWizard, TemplateReading)
{
    struct Case {
        const char* Text;
        const char* Types; // the chosen type names, comma separated
        int CSSTemplate;
        bool HasCSS;
    };
    // Names are searched for in the value's text, so "moTableSpace" also finds "moTable", and
    // unknown names are ignored. CSSTemplate is 1 when its key is absent, and 77 is brought down
    // to 4, the last index. HasCSS follows the presence of the CSS section.
    const Case cases[] = {
        // moTableSpace names moTable too.
        {"[General]\nDatabaseObjects=moTableSpace\n", "moTable,moTableSpace", 1, false},
        // Without the key nothing is chosen.
        {"[Options]\nCSSTemplate=0\n[CSS]\nLine0=\"a { color: \"\"red\"\" }\"\n", "", 0, true},
        {"[Options]\nCSSTemplate=77\n", "", 4, false},
        {"[General]\nDatabaseObjects=moView,moNothing\n", "moView", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        THTMLReportTemplate data;
        // Everything is chosen beforehand, so the case without the key proves that reading clears
        // the set.
        data.DatabaseObjects.set();
        ReadHTMLReportTemplate(c.Text, data);
        QStringList names;
        // Names are collected in enumeration order, so the expected strings have to use that order
        // as well.
        for (int i = 0; i < HTMLReportObjectTypeCount; ++i)
            if (data.DatabaseObjects.test(size_t(i)))
                names << HTMLReportObjectTypeName(THTMLReportObjectType(i));
        EXPECT_EQ(names.join(QLatin1Char(',')), QLatin1String(c.Types));
        EXPECT_EQ(data.CSSTemplate, c.CSSTemplate);
        EXPECT_EQ(data.HasCSS, c.HasCSS);
    }
    THTMLReportTemplate data;
    ReadHTMLReportTemplate("[CSS]\nLine0=\"a { color: \"\"red\"\" }\"\nLine1=\"b {}\"\n", data);
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    // The doubled quotes in the file stand for single ones in the sheet.
    EXPECT_EQ(data.CSS, (QStringList{QStringLiteral("a { color: \"red\" }"), QStringLiteral("b {}")}));
}

TEST(HTMLReportWizard, StyleSheetListAndEditor)
{
    auto db = Database("Emp");
    TTestWizard wizard;
    wizard.Databases = {db.get()};
    wizard.AfterConstruction();
    EXPECT_EQ(wizard.cbCSSTemplate->currentText(), QStringLiteral("Black&White"));
    EXPECT_FALSE(wizard.StyleSheetModified());
    // An untouched wizard shows the program's current sheet.
    EXPECT_EQ(wizard.StyleSheetLines(), HTMLReportStyleSheet());
    // The sample page goes into the wizard's own folder.
    const QString folder = wizard.PreviewFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The folder is deleted together with the wizard, so it must never be the shared temporary
    // folder itself.
    EXPECT_NE(QDir(folder).absolutePath(), QDir::temp().absolutePath());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("HTMLReport.css"))));
    EXPECT_TRUE(wizard.wbHTMLReport->toPlainText().contains(QStringLiteral("Example")));

    // Two changes within the timer's interval render once, with the last sheet.
    const int renders = wizard.PreviewRenderCount();
    wizard.cbCSSTemplate->setCurrentIndex(3);
    wizard.cbCSSTemplate->setCurrentIndex(4);
    // An active timer means that the change is still pending and nothing has been rendered for it.
    EXPECT_TRUE(wizard.tiChangeTemplate->isActive());
    ASSERT_EVENTUALLY(!wizard.tiChangeTemplate->isActive(), 60000);
    EXPECT_EQ(wizard.PreviewRenderCount(), renders + 1);
    // Index 0 of the list is Custom, so index 4 stands for built-in sheet 3.
    EXPECT_EQ(wizard.StyleSheetLines(), BuiltInReportStyleSheet(3));
    EXPECT_TRUE(wizard.StyleSheetModified());

    // A wheel over the list changes the sheet only while the list has the focus.
    const auto wheel = [&] {
        // An angle delta of 120 is one notch of an ordinary wheel, turned up.
        QWheelEvent event(QPointF(5, 5), wizard.cbCSSTemplate->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the index can be checked right after the call.
        QCoreApplication::sendEvent(wizard.cbCSSTemplate, &event);
    };
    // A widget can take the keyboard focus only in a shown window and on a visible page, hence the
    // page change that follows.
    wizard.show();
    wizard.SetActivePage(wizard.pcWizard->indexOf(wizard.tsCSS));
    wizard.buNext->setFocus();
    wheel();
    EXPECT_EQ(wizard.cbCSSTemplate->currentIndex(), 4);
    wizard.activateWindow();
    // Without an active window hasFocus stays false even after setFocus, and the second half of
    // the check would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    wizard.cbCSSTemplate->setFocus();
    ASSERT_TRUE(wizard.cbCSSTemplate->hasFocus());
    wheel();
    EXPECT_NE(wizard.cbCSSTemplate->currentIndex(), 4);
    // Puts the sheet chosen by the wheel into the editor before the hand edit below.
    wizard.ApplyChosenTemplate();

    // A hand edit selects Custom and keeps the text.
    wizard.CSSMemo->append(QStringLiteral("\np { color: red; }"));
    EXPECT_EQ(wizard.cbCSSTemplate->currentIndex(), 0);
    EXPECT_TRUE(wizard.StyleSheetLines().contains(QStringLiteral("p { color: red; }")));
    // With Custom selected there is no built-in sheet to load, so applying must not overwrite the
    // typed rule.
    wizard.ApplyChosenTemplate();
    EXPECT_TRUE(wizard.StyleSheetLines().contains(QStringLiteral("p { color: red; }")));

    // The folder goes with the wizard.
    std::unique_ptr<TTestWizard> other(new TTestWizard);
    other->AfterConstruction();
    const QString otherFolder = other->PreviewFolder();
    ASSERT_TRUE(QFileInfo(otherFolder).isDir());
    other.reset();
    EXPECT_FALSE(QFileInfo::exists(otherFolder));

    // The four built-in sheets differ and keep the writer's rules.
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        const QString sheet = BuiltInReportStyleSheet(i).join(QLatin1Char('\n'));
        EXPECT_TRUE(sheet.contains(QLatin1String("table.dtTABLE"))) << i;
        EXPECT_FALSE(seen.contains(sheet)) << i;
        seen << sheet;
    }
    // An index past the last sheet gives an empty list instead of failing.
    EXPECT_TRUE(BuiltInReportStyleSheet(4).isEmpty());
}

// ---- with the server

const char* const ReportSchema[] = {
    "create table COUNTRY (COUNTRY varchar(15) not null primary key, CURRENCY varchar(10))",
    "create table CITY (NAME varchar(30) not null primary key, COUNTRY varchar(15) references COUNTRY)",
    "create view V_CITY as select NAME from CITY",
    "create generator G_CITY",
};

// Runs the wizard against a scratch database with two tables, a view and a generator, writing into
// a temporary folder. The page opener is replaced by a recorder, so finishing a run starts no
// browser.
struct HTMLReportWizardLive : ::testing::Test {
    harlock::test::TScratchDatabase scratch;
    QTemporaryDir out;
    std::unique_ptr<TTestWizard> wizard;
    // Addresses the wizard asked to open, in order.
    QList<QUrl> opened;
    TIFDatabase* db = nullptr;
    // The program's sheet before the test. A run with a modified sheet replaces it for the whole
    // process, so TearDown puts it back.
    QStringList sheet;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(scratch.Create(QStringLiteral("htmlwiz"), "HtmlWiz", ReportSchema));
        db = scratch.Db.get();
        sheet = HTMLReportStyleSheet();
        // The opener is static and captures this fixture, so it must be replaced before the
        // fixture goes.
        TfmBaseHTMLReportWizard::PageOpener = [this](const QUrl& url) { opened << url; };
        wizard = std::make_unique<TTestWizard>();
        wizard->Databases = {db};
        wizard->AfterConstruction();
        // The "report" subfolder does not exist yet and has to be made by the run.
        wizard->edPath->setText(out.path() + QStringLiteral("/report/"));
    }
    void TearDown() override
    {
        // The wizard holds a pointer to the scratch database, so it goes while that database is
        // still alive.
        wizard.reset();
        // An empty function object would throw if called, so a function that does nothing takes
        // the recorder's place.
        TfmBaseHTMLReportWizard::PageOpener = [](const QUrl&) {};
        SetHTMLReportStyleSheet(sheet);
    }
    // Precondition: each page on the way lets the wizard move on, since the loop ends only at the
    // finish page.
    void GoToFinish()
    {
        while (wizard->ActivePage() != wizard->tsFinish)
            wizard->Next();
    }
};

TEST_F(HTMLReportWizardLive, ARunWritesTheIndexAndOpensIt)
{
    wizard->cbCSSTemplate->setCurrentIndex(2);
    wizard->ApplyChosenTemplate();
    GoToFinish();
    // Run only starts the worker; the wait below goes on until the wizard reports that processing
    // is over.
    wizard->Run();
    ASSERT_EVENTUALLY(!wizard->IsProcessing(), 60000);
    const QString index = out.path() + QStringLiteral("/report/Index.html");
    ASSERT_TRUE(QFileInfo::exists(index)) << wizard->ProgressFrame->LogLines().join('\n').toStdString();
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Process completed successfully!"));
    EXPECT_TRUE(wizard->ProgressFrame->LogLines().contains(QStringLiteral("Opening report...")));
    EXPECT_FALSE(wizard->RunFailed);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(index));
    // The modified sheet became the program's and went with the report.
    EXPECT_EQ(HTMLReportStyleSheet(), BuiltInReportStyleSheet(1));
    QFile css(out.path() + QStringLiteral("/report/HTMLReport.css"));
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    EXPECT_TRUE(css.readAll().contains("Classic"));
    // Debian's own reader parses the main index and the index of its first section, which
    // lists the tables.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import html5lib,sys,os\n"
                                 "def links(f):\n"
                                 "    doc = html5lib.parse(open(f, 'rb').read(), namespaceHTMLElements=False)\n"
                                 "    return [(''.join(a.itertext()), a.get('href') or '') for a in doc.iter('a')]\n"
                                 "main = links(sys.argv[1])\n"
                                 "first = [h for t, h in main if t == 'Tables'][0]\n"
                                 "print(' '.join(t for t, h in main))\n"
                                 "print(' '.join(t for t, h in links(os.path.join(os.path.dirname(sys.argv[1]), first))))"),
                  index});
    // False both when the interpreter could not be started and when it does not finish in time.
    ASSERT_TRUE(python.waitForFinished(60000));
    // If the main index has no link called "Tables", the script ends with an index error, and its
    // error output is shown here.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The script prints two lines: the link texts of the main index, then those of the section's
    // index. The split leaves an empty piece after the last line end.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QLatin1String("Views"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("COUNTRY"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("CITY")));
}

TEST_F(HTMLReportWizardLive, WithoutShowReportNothingOpens)
{
    // The report is still written in full; only the step that opens it is left out.
    wizard->chShowReport->setChecked(false);
    GoToFinish();
    wizard->Run();
    ASSERT_EVENTUALLY(!wizard->IsProcessing(), 60000);
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Process completed successfully!"));
    EXPECT_FALSE(wizard->ProgressFrame->LogLines().contains(QStringLiteral("Opening report...")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(out.path() + QStringLiteral("/report/Index.html")));
}

TEST_F(HTMLReportWizardLive, StopInterruptsAndOpensNothing)
{
    // Enough tables that the run is still going when Stop comes, as soon as it processes: the
    // progress shown lags the worker by its delivery timers.
    ASSERT_TRUE(scratch.Admin.exec(QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 150) do begin "
        "execute statement 'create table MANY_' || lpad(i, 3, '0') || ' (ID integer not null primary key)'; "
        "i = i + 1; end end")));
    // The database's collections learn of the new tables.
    db->Disconnect();
    db->Connect();
    GoToFinish();
    QStringList boxes;
    // Records each question and answers Yes, since a real box would wait for a user.
    harlock::test::RecordMessageBoxes(boxes, true);
    // The hook is global and writes to the local list, so it has to be removed before that list
    // goes, even when an ASSERT leaves early.
    const auto unhook = qScopeGuard([] { MessageFormShowHook = nullptr; });
    bool stopped = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The flag is set before Stop is called. Stop asks a question, and if events are handled
        // meanwhile the timer can fire again and would ask a second time.
        if (!stopped && wizard->IsProcessing()) {
            stopped = true;
            wizard->Stop();
        }
    });
    poll.start(1);
    wizard->Run();
    ASSERT_EVENTUALLY(!wizard->IsProcessing(), 60000);
    // Proves that the run was caught while processing and did not simply end by itself.
    ASSERT_TRUE(stopped);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Do you really want to stop processing?")});
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Interrupted by user!"))
        << wizard->ProgressFrame->LogLines().join('\n').toStdString();
    // An interruption by the user is kept apart from a failure.
    EXPECT_FALSE(wizard->RunFailed);
    EXPECT_TRUE(opened.isEmpty());
}

// The server stops answering during the run: the Run button's Stop (the question answered
// Yes) ends the run within the cancel bound, interrupted, and the button serves again.
TEST_F(HTMLReportWizardLive, StopOnASilentServerEndsTheRunWithinTheBound)
{
    harlock::test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    // The worker, which reaches the proxy, goes before it.
    const auto endWizard = qScopeGuard([&] { wizard.reset(); });
    ASSERT_TRUE(harlock::test::ConnectThrough(*db, proxy));
    wizard->show();
    GoToFinish();
    QStringList boxes;
    harlock::test::RecordMessageBoxes(boxes, true);
    const auto unhook = qScopeGuard([] { MessageFormShowHook = nullptr; });
    // The network goes silent as the worker starts its first object, on the worker itself, so
    // the rest of the run waits for the server whatever the GUI thread shows by then.
    std::atomic<bool> silenced{false};
    wizard->ThreadMade = [&](TBaseHTMLReportThread* thread) {
        // Inside the lambda a failed ASSERT returns from the lambda only, so the test itself goes
        // on to the checks below.
        ASSERT_NE(thread, nullptr);
        QObject::connect(
            thread, &TBaseHTMLReportThread::ObjectStarted, thread,
            [&](const QString&) {
                // exchange returns the previous value, so only the first object switches the
                // forwarding off.
                if (!silenced.exchange(true))
                    proxy.SetForwarding(false);
            },
            Qt::DirectConnection);
    };
    // A guard against a hang: the network comes back after a minute.
    harlock::test::TSilenceRescue rescue(proxy);
    QPushButton* run = wizard->RunButton();
    QTest::mouseClick(run, Qt::LeftButton);
    // Also ends when the run finishes early, so that case fails at once on the next line and not
    // after a full minute.
    ASSERT_EVENTUALLY(silenced.load() || !wizard->IsProcessing(), 60000);
    ASSERT_TRUE(wizard->IsProcessing()) << "the run ended before the network went silent";
    QElapsedTimer stopping;
    // The clock starts before the click, because the click itself may include the question and
    // part of the stopping.
    stopping.start();
    // The same button that started the run now stops it.
    QTest::mouseClick(run, Qt::LeftButton);
    // The outcome is kept and not asserted yet, so the network is restored before any ASSERT can
    // leave the test. Waiting for the caption too covers the button's return to its idle state.
    const bool finished = harlock::test::Eventually(
        [&] { return !wizard->IsProcessing() && run->text() == QStringLiteral("&Run"); }, 60000);
    // Taken before the rescue ends and forwarding resumes, so the time covers the silent network
    // alone.
    const qint64 took = stopping.elapsed();
    rescue.End();
    proxy.SetForwarding(true);
    // If the rescue had stepped in, the run might have ended only because the server answered
    // again.
    EXPECT_FALSE(rescue.Rescued()) << "the run waited for the network to come back";
    ASSERT_TRUE(finished) << wizard->ProgressFrame->StatusText().toStdString();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Do you really want to stop processing?")});
    // The bound and a margin for a loaded machine.
    EXPECT_LT(took, CancelBoundMs + 3000);
    EXPECT_EQ(wizard->ProgressFrame->StatusText(), QStringLiteral("Interrupted by user!"))
        << wizard->ProgressFrame->LogLines().join('\n').toStdString();
    EXPECT_FALSE(wizard->RunFailed);
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(opened.isEmpty());
    // The connection has been through a cut network, so closing it may fail, and that says nothing
    // about the run under test.
    try {
        db->Disconnect();
    } catch (const std::exception&) {
    }
}

// Runs the worker thread directly, without a wizard, while the creating thread is blocked.
TEST_F(HTMLReportWizardLive, TheWorkerNeverWaitsForTheGuiThread)
{
    // The run on a copy of the registration while this thread waits for it without an
    // event loop: the copy's connection asks nothing of this thread.
    QTemporaryDir folder;
    THTMLReportSettings settings;
    settings.Folder = folder.path();
    // One type keeps the run short; the scratch schema has two tables to report.
    settings.ObjectTypes.set(THTMLReportEnums::moTable);
    THTMLReportThread thread(nullptr, nullptr, settings);
    thread.CopyDatabase(db);
    ASSERT_NE(thread.DatabaseCopy, nullptr);
    // An object can be moved only from the thread it currently belongs to, so this happens here
    // and before the start.
    thread.DatabaseCopy->moveToThread(&thread);
    thread.start();
    // wait handles no events, so a worker that needed an answer from this thread would block and
    // the deadline would pass.
    ASSERT_TRUE(thread.wait(QDeadlineTimer(60000))) << "the worker waits for the GUI thread";
    // Read after the thread has ended, so the worker can no longer be writing it.
    EXPECT_FALSE(thread.Result().Failed) << thread.Result().Error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Index.html"))));
    // The worker has to close the copy's connection itself before it ends.
    EXPECT_FALSE(thread.DatabaseCopy->GetConnected());
}

} // namespace
