// The Extract Database wizard over a scratch database and the program's server object: its
// page flow and option rules, templates through the window, and runs to a file, to the
// Script window and stopped.

#include "reports/ExtractMetadataF.h"

#include "foundation/util/Exception.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/BlobFileWithArrayFm.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/frames/BaseSelectObjectsFm.h"
#include "shell/wizards/ProgressFm.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/servers/LiveServersSupport.h"
#include "shell/BaseDBDependF.h"
#include "tests/support/Eventually.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// Each entry is one statement run by itself, so none needs a terminator or a SET TERM. The 20000
// rows of BIG give the stop tests a table whose extraction takes long enough to be interrupted.
const char* const kSchema[] = {
    "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, NOTE BLOB SUB_TYPE 1)",
    "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, A_ID INTEGER REFERENCES A)",
    "CREATE GENERATOR G",
    "CREATE VIEW V AS SELECT ID FROM A",
    "INSERT INTO A VALUES (1, 'one')",
    "INSERT INTO B VALUES (1, 1)",
    "CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(200))",
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO BEGIN "
    "INSERT INTO BIG VALUES (:I, LPAD(:I, 200, 'abcdefghij')); I = I + 1; END END",
};

// One call to OpenScript, as the wizard made it. Temporary tells a file the run made for the
// Script window from one the user named.
struct TOpened {
    QString File;
    TCharsetType Charset;
    bool Temporary;
};

// Replaces the points where the wizard reaches into the rest of the program: the list of databases
// comes from the test, and scripts to be opened are only noted down. The pages, the rules and the
// run itself stay those of the real window.
class TTestWizard : public TfmExtractMetadata {
public:
    explicit TTestWizard(QList<TMetaDatabase*> databases) : FList(std::move(databases)) {}
    QList<TMetaDatabase*> RegisteredDatabases() const override { return FList; }
    bool CanOpenScripts() const override { return true; }
    void OpenScript(const QString& file, TCharsetType charset, bool temporary) override
    {
        Opened.push_back({file, charset, temporary});
    }
    // The worker waits at its first message until Stop or a resume.
    TWizardThread* CreateThread() override
    {
        TWizardThread* thread = TfmExtractMetadata::CreateThread();
        thread->Paused = PauseAtStart;
        return thread;
    }
    std::vector<TOpened> Opened;
    // Read when the thread is created, so it has to be set before Run and does not affect a thread
    // that already exists.
    bool PauseAtStart = false;

private:
    // Plain pointers that the wizard does not own; the databases have to outlive it.
    QList<TMetaDatabase*> FList;
};

// Gives each test a new wizard with the live database already chosen as its source, and helpers to
// go through the pages and wait for a run.
struct LiveExtractWizard : LiveServersTest {
    LiveExtractWizard() : LiveServersTest("reports_extract_wizard", kSchema, "ExtractWizard") {}
    void SetUp() override
    {
        LiveServersTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that method, so it has to
        // be asked for here before Db is used. Wizard then stays null, which TearDown copes with.
        if (HasFatalFailure() || IsSkipped())
            return;
        Wizard = NewWizard();
    }
    // The wizard goes first because it points at the database that the base class is about to take
    // down. The hook is cleared so that one installed by a test does not reach the next.
    void TearDown() override
    {
        Wizard.reset();
        MessageFormShowHook = nullptr;
        LiveServersTest::TearDown();
    }
    // AfterConstruction is a separate step because virtual calls made in a base class constructor
    // would not reach the overrides of TTestWizard, and FList would not be filled yet.
    std::unique_ptr<TTestWizard> NewWizard()
    {
        auto wizard = std::make_unique<TTestWizard>(QList<TMetaDatabase*>{&Db()});
        wizard->AfterConstruction();
        wizard->ChooseSourceDatabase(&Db());
        return wizard;
    }
    // Goes on with Next, answering each page as the case says; the pages passed.
    QStringList Walk(TTestWizard& w, bool extractAll, QRadioButton* component)
    {
        QStringList pages;
        w.cbExtractAll->setChecked(extractAll);
        while (true) {
            QWidget* page = w.ActivePage();
            pages << page->objectName();
            if (page == w.tsTarget)
                component->setChecked(true);
            if (page == w.tsMetaObjects)
                w.rbAllMeta->setChecked(true);
            if (page == w.tsDataObjects) {
                // Noted before the page is answered, so it shows what the earlier choices did to
                // the button.
                DataSameEnabled = w.rbDataSame->isEnabled();
                w.rbAllData->setChecked(true);
            }
            // Stops at a page whose Next stays disabled as well, so a walk that gets stuck returns
            // a short list, which the comparison shows, and does not loop for ever.
            if (page == w.tsFinish || !w.buNext->isEnabled())
                return pages;
            w.Next();
        }
    }
    // The assertion returns only from this helper and not from the calling test, so a test that
    // cannot reach the last page records the failure here and goes on.
    void ToFinish(TTestWizard& w)
    {
        while (w.ActivePage() != w.tsFinish && w.buNext->isEnabled())
            w.Next();
        ASSERT_EQ(w.ActivePage(), w.tsFinish);
    }
    // Runs and waits until the window has handled the end of the run.
    void RunToEnd(TTestWizard& w)
    {
        // IsProcessing and ThreadFinished are both awaited, since tests look at the window and run
        // again or read the output straight afterwards.
        w.Run();
        ASSERT_EVENTUALLY(!w.IsProcessing() && w.ThreadFinished, 60000);
    }

    std::unique_ptr<TTestWizard> Wizard;
    QTemporaryDir Dir;
    // Written by Walk only when it passes tsDataObjects; otherwise it keeps its value, so a test
    // has to set it before each walk.
    bool DataSameEnabled = true;
};

// Walks the wizard once for each choice of components, then goes one page back from the end to
// look at the options as the walk left them.
TEST_F(LiveExtractWizard, PagesFollowTheComponentsAndTheOptionsFollowThePages)
{
    struct Case {
        const char* Name;
        bool ExtractAll;
        int Component; // 0 both, 1 structure, 2 data
        QStringList Pages;
        bool DataSameEnabled;
        bool SetGensChecked;
        bool SetGensEnabled;
        bool StructureOptionsEnabled;
        bool DataOptionsEnabled;
    };
    const QStringList all{"tsBegin", "tsFile", "tsBlob", "tsOptions", "tsFinish"};
    // Setting generators depends on both parts. With structure and data it is checked and fixed,
    // with structure alone it starts unchecked but can be chosen, and with data alone it is
    // unchecked and cannot be chosen.
    const Case cases[] = {
        {"ExtractAll", true, 0, all, true, true, false, true, true},
        {"Both", false, 0,
         {"tsBegin", "tsFile", "tsTarget", "tsMetaObjects", "tsBlob", "tsDataObjects", "tsOptions", "tsFinish"},
         true, true, false, true, true},
        {"StructureOnly", false, 1, {"tsBegin", "tsFile", "tsTarget", "tsMetaObjects", "tsOptions", "tsFinish"}, true,
         false, true, true, false},
        {"DataOnly", false, 2, {"tsBegin", "tsFile", "tsTarget", "tsBlob", "tsDataObjects", "tsOptions", "tsFinish"},
         false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto w = NewWizard();
        QRadioButton* component = c.Component == 0 ? w->raBoth : c.Component == 1 ? w->raStructure : w->raData;
        // Options are checked on the way: stop on tsOptions first.
        w->chSetGens->setChecked(!c.SetGensChecked);
        // The structure-only walk never passes the data page, so its expected value is simply the
        // one set here.
        DataSameEnabled = true;
        const QStringList pages = Walk(*w, c.ExtractAll, component);
        EXPECT_EQ(pages, c.Pages);
        EXPECT_EQ(DataSameEnabled, c.DataSameEnabled);
        w->Back();
        ASSERT_EQ(w->ActivePage(), w->tsOptions);
        // The box was set to the opposite before the walk, so the expected state can only come
        // from the rules of the pages.
        EXPECT_EQ(w->chSetGens->isChecked(), c.SetGensChecked);
        EXPECT_EQ(w->chSetGens->isEnabled(), c.SetGensEnabled);
        EXPECT_EQ(w->chIncPrivs->isEnabled(), c.StructureOptionsEnabled);
        EXPECT_EQ(w->gbDataOptions->isEnabled(), c.DataOptionsEnabled);
        // Extracting every object takes dependencies along.
        EXPECT_FALSE(w->cbWithDependencies->isEnabled() && c.StructureOptionsEnabled);
    }
}

// Goes page by page and takes away what a page needs, then gives it back, watching the Next button
// each time.
TEST_F(LiveExtractWizard, NextWaitsForWhatEachPageNeeds)
{
    TTestWizard& w = *Wizard;
    EXPECT_TRUE(w.buNext->isEnabled());
    w.Next();
    ASSERT_EQ(w.ActivePage(), w.tsFile);
    // The default name is the database's, beside it in the meta folder or the current one.
    EXPECT_TRUE(w.frmScriptDest->FileName().endsWith(QStringLiteral("/") +
                                                     QFileInfo(Fixture->path).completeBaseName() +
                                                     QStringLiteral(".SQL")))
        << w.frmScriptDest->FileName().toStdString();
    w.frmScriptDest->SetFileName({});
    EXPECT_FALSE(w.buNext->isEnabled());
    // The Script window needs no file name, so the same empty name that blocked Next a moment ago
    // no longer matters.
    w.frmScriptDest->SetIsScript(true);
    EXPECT_TRUE(w.buNext->isEnabled());
    w.frmScriptDest->SetIsScript(false);
    w.frmScriptDest->SetFileName(Dir.filePath(QStringLiteral("x.sql")));
    w.Next();
    ASSERT_EQ(w.ActivePage(), w.tsTarget);
    w.Next();
    ASSERT_EQ(w.ActivePage(), w.tsMetaObjects);
    EXPECT_FALSE(w.buNext->isEnabled());
    EXPECT_TRUE(w.cbObjects->count() > 0);
    EXPECT_TRUE(w.paStructure->isEnabled());
    // One selected table is enough for the page; no kind of object has to be complete.
    w.frmMetaObjects->SetSelection(nkTable, {QStringLiteral("B")});
    EXPECT_TRUE(w.buNext->isEnabled());
    w.Next();
    ASSERT_EQ(w.ActivePage(), w.tsBlob);
    w.frmBlob->SetBlobsToFile(true);
    // The name is needed only because the BLOBs go into a file, so that choice is made first.
    w.frmBlob->SetBlobFileName({});
    EXPECT_FALSE(w.buNext->isEnabled());
    w.frmBlob->SetBlobFileName(Dir.filePath(QStringLiteral("x.blo")));
    EXPECT_TRUE(w.buNext->isEnabled());
    w.Next();
    ASSERT_EQ(w.ActivePage(), w.tsDataObjects);
    EXPECT_FALSE(w.buNext->isEnabled());
    // Taking the same tables as the structure page answers this page in full, so its own list is
    // no longer needed and is disabled.
    w.rbDataSame->setChecked(true);
    EXPECT_TRUE(w.buNext->isEnabled());
    EXPECT_FALSE(w.frmDataObjects->isEnabled());
}

TEST_F(LiveExtractWizard, ADatabaseLeftDisconnectedKeepsTheFirstPage)
{
    // Declared before the wizard, so it is destroyed after it, as the wizard keeps only a pointer
    // to it.
    std::unique_ptr<TIFDatabase> idle{CreateMetaObject<TIFDatabase>(nullptr)};
    // Takes over the connection settings of the live database but not its connection, so the alias
    // is what tells the two apart in the message.
    idle->AssignSettings(&Db());
    idle->SetAlias("Idle");
    auto w = std::make_unique<TTestWizard>(QList<TMetaDatabase*>{&Db(), idle.get()});
    w->AfterConstruction();
    QStringList boxes;
    // Here false answers the question about connecting with No, which must leave the database
    // closed and the wizard on its first page.
    RecordMessageBoxes(boxes, false);
    w->ChooseSourceDatabase(idle.get());
    MessageFormShowHook = nullptr;
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The database 'Idle' is not active."))) << boxes[0].toStdString();
    EXPECT_FALSE(idle->GetConnected());
    EXPECT_FALSE(w->buNext->isEnabled());
    w->ChooseSourceDatabase(&Db());
    EXPECT_TRUE(w->buNext->isEnabled());
}

TEST_F(LiveExtractWizard, OptionAndDestinationRulesOnTheControls)
{
    TTestWizard& w = *Wizard;
    // CREATE DATABASE takes DROP and CONNECT away.
    w.chAddCreate->setChecked(false);
    // Both boxes are checked while they are still free, so finding them unchecked afterwards shows
    // that AddCreate cleared them and did not merely disable them.
    w.chUseDropObjects->setChecked(true);
    w.chAddConnect->setChecked(true);
    w.chAddCreate->setChecked(true);
    for (QCheckBox* box : {w.chUseDropObjects, w.chAddConnect}) {
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    }
    w.chAddCreate->setChecked(false);
    EXPECT_TRUE(w.chAddConnect->isEnabled());

    // Compression renames .sql and .ZSQL; other names stay.
    const std::tuple<const char*, bool, const char*> names[] = {
        {"/tmp/a.sql", true, "/tmp/a.ZSQL"},
        {"/tmp/a.ZSQL", false, "/tmp/a.SQL"},
        {"/tmp/a.txt", true, "/tmp/a.txt"},
        {"/tmp/a.txt", false, "/tmp/a.txt"},
    };
    for (const auto& [name, compress, expected] : names) {
        // A Qt check box signals only a change, so the box is first set to the opposite state. The
        // name is put in after that, which leaves the last setChecked as the only step that can
        // rename it.
        w.chCompressScript->setChecked(!compress);
        w.frmScriptDest->SetFileName(QString::fromUtf8(name));
        w.chCompressScript->setChecked(compress);
        EXPECT_EQ(w.frmScriptDest->FileName().toStdString(), expected) << name << " " << compress;
        EXPECT_EQ(w.edSplitFile->isEnabled(), compress);
    }
    // The Script window takes no compression.
    w.chCompressScript->setChecked(true);
    // The box is checked at this point, so the switch has to clear it as well as disable it.
    w.frmScriptDest->SetIsScript(true);
    EXPECT_FALSE(w.chCompressScript->isChecked());
    EXPECT_FALSE(w.chCompressScript->isEnabled());
    // The choices handed to the run are checked too, since a disabled control alone would not
    // prove that the run goes without compression.
    EXPECT_FALSE(w.TakeChoices().Compress);
    w.frmScriptDest->SetIsScript(false);
    EXPECT_TRUE(w.chCompressScript->isEnabled());

    // The AUTO DDL choice follows its box.
    w.cbAddSetAutoDDL->setChecked(false);
    EXPECT_FALSE(w.rbSetAutoDDLOn->isEnabled());
    w.cbAddSetAutoDDL->setChecked(true);
    EXPECT_TRUE(w.rbSetAutoDDLOff->isEnabled());
}

// Saves one window to a template and loads it into another that has had no database chosen, so the
// whole state compared below, the source included, has to come from the file.
TEST_F(LiveExtractWizard, TemplatesRestoreTheWindowAndNameTheirFaults)
{
    TTestWizard& w = *Wizard;
    w.Next();
    w.frmScriptDest->SetFileName(Dir.filePath(QStringLiteral("t.sql")));
    w.raStructure->setChecked(true);
    w.frmMetaObjects->SetSelection(nkTable, {QStringLiteral("A"), QStringLiteral("B")});
    w.frmMetaObjects->SetSelection(nkView, {QStringLiteral("V")});
    // The data tables are stored although only the structure is chosen, so switching the
    // components after loading does not lose the selection.
    w.frmDataObjects->SetSelection(nkTable, {QStringLiteral("B")});
    w.chAddCreate->setChecked(false);
    w.chUseDropObjects->setChecked(true);
    w.edRecsInBlock->setValue(250);
    w.frmBlob->SetExtractBlobs(true);
    const QString file = Dir.filePath(QStringLiteral("t.emt"));
    w.SaveTemplate(file);
    const TExtractRunChoices saved = w.TakeChoices(false);

    auto other = std::make_unique<TTestWizard>(QList<TMetaDatabase*>{&Db()});
    other->AfterConstruction();
    other->LoadTemplate(file);
    const TExtractRunChoices loaded = other->TakeChoices(false);
    EXPECT_EQ(loaded.FileName, saved.FileName);
    EXPECT_EQ(loaded.Components, TExtractComponents::Structure);
    EXPECT_EQ(loaded.Selected, saved.Selected);
    EXPECT_EQ(loaded.DataTables, QStringList{QStringLiteral("B")});
    EXPECT_FALSE(loaded.AddCreate);
    EXPECT_TRUE(loaded.UseDrop);
    EXPECT_EQ(loaded.RecordsInBlock, 250);
    EXPECT_FALSE(loaded.BlobNone);
    // ChooseSourceDatabase was never called on this window; the template's alias was looked up
    // among its registered databases.
    EXPECT_EQ(other->WorkingDatabase()->GetName(), Db().GetName());
    EXPECT_TRUE(other->GetWindowText().endsWith(QStringLiteral("[Template file: t.emt]")));

    // The tool options' automatic template is loaded as the window shows.
    TIBExtractMetadataOptions* extract = Settings()->GetExtractOptions();
    // The options belong to the whole program, so the switch is turned off again right after show,
    // before another window can pick the template up.
    extract->UseAutoTemplate = true;
    extract->AutoTemplateName = file.toUtf8();
    auto automatic = std::make_unique<TTestWizard>(QList<TMetaDatabase*>{&Db()});
    automatic->AfterConstruction();
    // Construction alone does not load the automatic template; showing the window does.
    automatic->show();
    extract->UseAutoTemplate = false;
    EXPECT_EQ(automatic->TemplateFileName, file);
    EXPECT_EQ(automatic->TakeChoices(false).Selected, saved.Selected);
    automatic.reset();

    // Neither BLOBs as strings nor into a file: none, whatever was chosen.
    QFile noBlobs(Dir.filePath(QStringLiteral("noblobs.emt")));
    ASSERT_TRUE(noBlobs.open(QIODevice::WriteOnly));
    // The alias has to be a known one, because LoadTemplate refuses the file otherwise and would
    // not get as far as the BLOB keys.
    noBlobs.write("[General]\nDatabase=" + Db().GetAlias() + "\nExtractBlob=0\nBlobIntoFile=0\n");
    noBlobs.close();
    // The opposite is chosen beforehand, so that None can only come from loading the template.
    other->frmBlob->SetBlobsToFile(true);
    other->LoadTemplate(noBlobs.fileName());
    EXPECT_TRUE(other->frmBlob->rbBlobNone->isChecked());

    // An unknown database and a missing file are refused with their messages.
    QFile emt(Dir.filePath(QStringLiteral("other.emt")));
    ASSERT_TRUE(emt.open(QIODevice::WriteOnly));
    emt.write("[General]\nDatabase=NoSuchAlias\n");
    emt.close();
    const std::pair<QString, QString> faults[] = {
        {emt.fileName(), QStringLiteral("Unknown database name 'NoSuchAlias' in the template file.")},
        {Dir.filePath(QStringLiteral("missing.emt")),
         QStringLiteral("Could not find the template file %1!").arg(Dir.filePath(QStringLiteral("missing.emt")))},
    };
    // LoadTemplate reports a fault by throwing. The texts are compared whole, as they are what the
    // user reads, and a load that goes through counts as a failure.
    for (const auto& [name, message] : faults) {
        try {
            other->LoadTemplate(name);
            ADD_FAILURE() << "loaded " << name.toStdString();
        } catch (const std::exception& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), message);
        }
    }
}

// A full run through the window: every object with its data goes into a named file, which is then
// handed on to be opened.
TEST_F(LiveExtractWizard, ARunWritesTheScriptAndOpensItWithItsCharset)
{
    TTestWizard& w = *Wizard;
    w.cbExtractAll->setChecked(true);
    w.Next();
    const QString script = Dir.filePath(QStringLiteral("all.sql"));
    w.frmScriptDest->SetFileName(script);
    w.frmScriptDest->SetCharsetType(ctUtf8);
    w.chAddCreate->setChecked(false);
    ToFinish(w);
    ASSERT_TRUE(w.cbLoadToEditor->isEnabled());
    RunToEnd(w);
    EXPECT_TRUE(w.ProgressFrame->Completed);
    EXPECT_EQ(w.ProgressFrame->ErrorCount, 0);
    EXPECT_FALSE(w.RunFailed);
    EXPECT_EQ(w.OutputFileName, script);
    const QByteArray text = ReadAll(script);
    EXPECT_TRUE(text.contains("CREATE TABLE A")) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains("INSERT INTO B"));
    // Exactly one opening is expected for a run. The file is the user's own, so it must not be
    // marked as temporary, and it has to be read with the charset it was written in.
    ASSERT_EQ(w.Opened.size(), 1u);
    EXPECT_EQ(w.Opened[0].File, script);
    EXPECT_EQ(w.Opened[0].Charset, ctUtf8);
    EXPECT_FALSE(w.Opened[0].Temporary);
    // Nothing of the run stays attached to the source.
    EXPECT_EQ(Db().SyncUseCount(), 0);
}

// Here the Script window is the destination itself, so the run makes its own file and passes it on
// marked as temporary.
TEST_F(LiveExtractWizard, TheScriptWindowGetsAPrivateTemporaryFile)
{
    TTestWizard& w = *Wizard;
    w.Next();
    w.frmScriptDest->SetIsScript(true);
    w.frmScriptDest->SetCharsetType(ctUtf8);
    w.Next();
    w.raStructure->setChecked(true);
    w.Next();
    w.frmMetaObjects->SetSelection(nkTable, {QStringLiteral("B")});
    ToFinish(w);
    // Opening the result is what this destination means, so there is nothing left to choose.
    EXPECT_FALSE(w.cbLoadToEditor->isEnabled());
    RunToEnd(w);
    ASSERT_EQ(w.Opened.size(), 1u);
    const TOpened& opened = w.Opened[0];
    EXPECT_TRUE(opened.Temporary);
    EXPECT_EQ(opened.Charset, ctUtf8);
    EXPECT_TRUE(opened.File.startsWith(QDir::tempPath()));
    // No permission bit of the group or of others may be set, since the temporary folder is
    // usually shared by all users of the machine.
    EXPECT_EQ(QFile::permissions(opened.File) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(ReadAll(opened.File).contains("CREATE TABLE B"));
    // The recorder only notes the file and nobody else takes it over. It lies outside Dir, so the
    // test deletes it.
    QFile::remove(opened.File);
}

TEST_F(LiveExtractWizard, StopDuringDataEndsInterruptedAndTheWindowCanRunAgain)
{
    QStringList boxes;
    // Here true answers the question about stopping with Yes.
    RecordMessageBoxes(boxes, true);
    TTestWizard& w = *Wizard;
    w.Next();
    const QString script = Dir.filePath(QStringLiteral("stop.sql"));
    w.frmScriptDest->SetFileName(script);
    w.Next();
    w.raData->setChecked(true);
    // With data alone the page after tsTarget is tsBlob, which is left as it is; the second Next
    // reaches tsDataObjects, where the tables are selected.
    w.Next();
    w.Next();
    w.frmDataObjects->SetSelection(nkTable, {QStringLiteral("BIG"), QStringLiteral("A")});
    w.Next();
    w.edRecsInBlock->setValue(100);
    ToFinish(w);
    // Stop lands before the first record of BIG is written.
    w.PauseAtStart = true;
    w.Run();
    // This holds without a race because the worker is held at its first message and cannot finish
    // before the check.
    ASSERT_TRUE(w.IsProcessing());
    w.Stop();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Do you really want to stop processing?")});
    ASSERT_EVENTUALLY(!w.IsProcessing() && w.ThreadFinished, 60000);
    EXPECT_EQ(w.ProgressFrame->StatusText().toStdString(), "Interrupted by user!");
    // Stopping on request is not a failure, so only the status text tells it from a completed run.
    EXPECT_FALSE(w.RunFailed);
    // A holds one row and would have got its INSERT if the run had gone on past the stop.
    EXPECT_FALSE(ReadAll(script).contains("INSERT INTO A"));
    // The output is closed and the run button serves again.
    EXPECT_TRUE(QFile::remove(script));
    // The button that served as Stop has to be Run again, so that another run can start from the
    // same window.
    EXPECT_EQ(w.RunButton()->text(), QStringLiteral("&Run"));
    EXPECT_TRUE(w.RunButton()->isEnabled());
}

// The server stops answering while the data is extracted: the Run button's Stop (the
// question answered Yes) ends the run within the cancel bound, interrupted, and the button
// serves again.
TEST_F(LiveExtractWizard, StopOnASilentServerEndsTheRunWithinTheBound)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    // The database is connected through the proxy, so the test can slow or cut the traffic without
    // touching the server.
    ASSERT_TRUE(test::ConnectThrough(Db(), proxy));
    QStringList boxes;
    RecordMessageBoxes(boxes, true);
    TTestWizard& w = *Wizard;
    w.show();
    w.Next();
    const QString script = Dir.filePath(QStringLiteral("silent.sql"));
    w.frmScriptDest->SetFileName(script);
    w.Next();
    w.raData->setChecked(true);
    w.Next();
    w.Next();
    w.frmDataObjects->SetSelection(nkTable, {QStringLiteral("BIG")});
    w.Next();
    w.edRecsInBlock->setValue(100);
    ToFinish(w);
    // The rows come slowly, so the run is still reading when the network goes silent.
    proxy.SetDelay(std::chrono::milliseconds(20));
    // One button both starts and stops a run; the second click below lands on it while its meaning
    // is Stop.
    QPushButton* run = w.RunButton();
    QTest::mouseClick(run, Qt::LeftButton);
    // Waits for the log line and not for a fixed time, so the silence begins once the run has
    // really reached the data.
    ASSERT_EVENTUALLY(
        w.ProgressFrame->LogLines().join('\n').contains(QStringLiteral("Extracting data for")),
        60000);
    // A guard against a hang: the network comes back after a minute.
    test::TSilenceRescue rescue(proxy);
    // From here the server's answers no longer arrive, while the connection itself stays open, so
    // the worker gets no error to end on.
    proxy.SetForwarding(false);
    ASSERT_TRUE(w.IsProcessing());
    QElapsedTimer stopping;
    // Started before the click, so the time also covers the question and whatever the window does
    // while handling the click.
    stopping.start();
    QTest::mouseClick(run, Qt::LeftButton);
    // The plain function is used here because an assertion could leave the test at once, with the
    // network still cut. The result is kept and asserted after the traffic flows again.
    const bool finished = test::Eventually(
        [&] {
            return !w.IsProcessing() && w.ThreadFinished && run->text() == QStringLiteral("&Run");
        },
        60000);
    const qint64 took = stopping.elapsed();
    // The rescue ends and the traffic is restored before any assertion, so that a failing test can
    // still reach the server while it is torn down.
    rescue.End();
    proxy.SetForwarding(true);
    proxy.SetDelay(std::chrono::milliseconds(0));
    ASSERT_TRUE(finished);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Do you really want to stop processing?")});
    // The bound and a margin for a loaded machine.
    EXPECT_LT(took, CancelBoundMs + 3000);
    EXPECT_EQ(w.ProgressFrame->StatusText().toStdString(), "Interrupted by user!");
    EXPECT_TRUE(run->isEnabled());
    QFile::remove(script);
}

} // namespace
