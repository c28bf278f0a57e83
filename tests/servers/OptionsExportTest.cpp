/*
 * Drives the settings export wizard against a seeded settings store and checks the registry text
 * it writes, its page flow, its saved templates and its handling of a target that exists or can't
 * be written. A typical test seeds the store, builds the wizard with Make, adjusts the check boxes
 * and the database list, sets the target name and calls RunToEnd, which waits for the export
 * thread. Seeding has to come before Make, because the wizard's database list is already filled
 * when Make returns. The written file is then searched as text, compared with a checked-in copy,
 * or imported into a second store and loaded as settings.
 */
#include "tests/servers/ServersTestSupport.h"
#include "tests/shell/helpers/WhenModal.h"

// The model's headers come before the shell's controls, whose flag operators live in the
// namespace and would hide the model's.
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"

#include "servers/IBOptionsExportF.h"
#include "shell/GlobalDm.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/controls/dnDualList.h"
#include "shell/wizards/ProgressFm.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/storing/RegistrySerializer.h"
#include "foundation/util/TolvCommonFunx.h"
#include "platform/Registry.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace harlock;
using namespace harlock::test;

namespace {

// Root of the keys the tests seed. It is relative to the current user's hive, so in the exported
// text it shows up as [HKEY_CURRENT_USER\Software\Tolv\Fenwold4...].
const QString kBranch = QStringLiteral("\\Software\\Tolv\\Fenwold4");

// Polls the condition about every 5 ms while the event loop keeps running, so events queued for
// this thread are still delivered. The condition is called repeatedly and must have no side
// effects. It is evaluated once more at the end, so one that turns true right at the timeout still
// counts.
bool WaitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(5);
    return done();
}

// A file that can't be opened and an empty file both give an empty array; a caller that must rule
// these out has to check the result itself.
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Expects the text to begin with a two-byte byte order mark. The mark is skipped and the rest is
// taken as 16-bit units, so 10 bytes give (10 - 2) / 2 = 4 units.
QString Utf16Text(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

struct OptionsExport : ServersTest {
    void SetUp() override
    {
        ServersTest::SetUp();
        ASSERT_TRUE(FOut.isValid());
    }
    // The base class tears down after Global is gone. The wizard in Owned lives on until the
    // fixture object itself is destroyed, which happens after TearDown.
    void TearDown() override
    {
        Global.reset();
        ServersTest::TearDown();
    }

    // Two databases on host "alpha", one on "beta"; the first keeps its password.
    void SeedRepository()
    {
        std::unique_ptr<TIFRepository> r(
            static_cast<TIFRepository*>(Server.CreateRepository(nullptr)));
        r->SetRegistryKey(kBranch + QStringLiteral("\\Repository"));
        Server.SetupRepository(r.get());
        // The order matters to the tests: alpha is stored as Item0 and beta as Item1, and the
        // export is checked for exactly these key names.
        for (const char* name : {"alpha", "beta"}) {
            TIFHost* host = r->AddHost();
            host->SetName(name);
            host->SetPort("3050");
        }
        const struct {
            const char* Alias;
            const char* File;
            const char* Host;
        } databases[] = {{"Main", "/db/main.fdb", "alpha"},
                         {"Second", "/db/second.fdb", "alpha"},
                         {"Other", "/db/other.fdb", "beta"}};
        for (const auto& d : databases) {
            TIFDatabase* db = r->AddIFDatabase();
            db->SetAlias(d.Alias);
            db->SetName(d.File);
            db->SetHost(d.Host);
            db->SetPort("3050");
            // Every row gets a password that starts with "secret", the word the first test
            // searches the exported text for.
            db->SetPassword("secret-" + QByteArray(d.Alias));
            // Asks for the password to be stored, so that its absence from the export means
            // something.
            db->SetStorePasswords(true);
        }
        // A fatal assertion in a helper returns only from the helper; the calling test goes on.
        ASSERT_TRUE(r->Save());
    }

    // Values of every kind below the keys the sections write.
    static void SeedStore()
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kBranch + QStringLiteral("\\Forms\\fmTest"), true));
        // The backslash and the quotes are there because both need escaping inside a quoted value
        // of the exported text.
        reg.WriteString(QStringLiteral("Caption"), QStringLiteral("C:\\Temp \"quoted\""));
        reg.WriteInteger(QStringLiteral("Width"), 640);
        // Also contains "secret", so the search for passwords covers a value outside the
        // repository as well.
        reg.WriteString(QStringLiteral("SSHKeyPassphrase"), QStringLiteral("secret-phrase"));
        // Forty-eight bytes counting up from 00 to 2f, so a byte that is lost or out of place
        // shows in the compared text.
        reg.WriteBinaryData(QStringLiteral("Layout"),
                            QByteArray::fromHex(QByteArray(
                                "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d"
                                "1e1f202122232425262728292a2b2c2d2e2f")));
        reg.WriteMultiSz(QStringLiteral("Columns"), {QStringLiteral("ID"), QStringLiteral("NAME")});
        reg.CloseKey();
        ASSERT_TRUE(reg.OpenKey(kBranch + QStringLiteral("\\Forms\\DBExplorer\\Tabs\\Tab0"), true));
        reg.WriteString(QStringLiteral("Database"), QStringLiteral("Main"));
        reg.CloseKey();
        ASSERT_TRUE(reg.OpenKey(kBranch + QStringLiteral("\\MRU\\Scripts"), true));
        reg.WriteString(QStringLiteral("A"), QStringLiteral("/home/u/one.sql"));
        reg.CloseKey();
        // Keys for one database the first test selects and one it doesn't, which lets it check
        // that the export goes by the selection.
        for (const char* alias : {"Main", "Other"}) {
            ASSERT_TRUE(reg.OpenKey(kBranch + QStringLiteral("\\Projects\\") + alias, true));
            reg.WriteString(QStringLiteral("Folder"), QStringLiteral("Tables"));
            reg.CloseKey();
            ASSERT_TRUE(reg.OpenKey(kBranch + QStringLiteral("\\Favorites2\\") + alias, true));
            reg.WriteInteger(QStringLiteral("ID"), 0);
            reg.CloseKey();
        }
    }

    // One keyboard template holding CR, LF, a quote and a backslash, one empty.
    void SeedKeyTemplates()
    {
        {
            // Templates left in the store would mix with the seeded ones. The block closes this
            // registry object before the settings write to the same branch.
            TRegistry reg;
            if (reg.KeyExists(kBranch + QStringLiteral("\\KeyTemplates")))
                reg.DeleteKey(kBranch + QStringLiteral("\\KeyTemplates"));
        }
        TKeyTemplates* templates = Settings()->GetKeyTemplates();
        templates->Clear();
        TKeyTemplate* sel = templates->Add();
        sel->Name = "sel";
        // As stored, the text is two lines joined by CR LF, with quotes around T and a single
        // backslash between the apostrophes.
        sel->Value = "SELECT *\r\nFROM \"T\" WHERE A = '\\'";
        sel->Active = true;
        TKeyTemplate* empty = templates->Add();
        empty->Name = "nil";
        empty->Active = true;
        ASSERT_TRUE(Settings()->Save());
    }

    // Builds Global before the wizard and hands the wizard to Owned. A wizard from an earlier call
    // is deleted when Owned takes the new one.
    TfmIBOptionsExport* Make()
    {
        Global = std::make_unique<TdmGlobal>();
        Wizard = CreateForm<TfmIBOptionsExport>();
        // Owned deletes the wizard, so closing the window must not delete it too.
        Wizard->setAttribute(Qt::WA_DeleteOnClose, false);
        Owned.reset(Wizard);
        return Wizard;
    }

    // Unticks the given boxes; the others keep the state the wizard gave them.
    void Choose(std::initializer_list<QCheckBox*> off)
    {
        for (QCheckBox* box : off)
            box->setChecked(false);
    }

    // Runs the wizard from its finish page to the end.
    void RunToEnd()
    {
        Wizard->show();
        // Jumps straight to the last page, so the checks made when stepping with Next are not part
        // of these runs.
        Wizard->SetActivePage(Wizard->PageCount() - 1);
        Wizard->Run();
        ASSERT_TRUE(WaitFor([&] { return Wizard->ThreadFinished; }));
        // Runs the event loop a little longer, so that what the finished thread still has queued
        // for the wizard can arrive before a test looks at it.
        QTest::qWait(20);
    }

    QString Target(const char* name = "settings.reg") const
    {
        return FOut.filePath(QString::fromLatin1(name));
    }

    std::unique_ptr<TdmGlobal> Global;
    // Plain pointer to the object Owned holds; it dangles after Owned.reset() until it is assigned
    // again.
    TfmIBOptionsExport* Wizard = nullptr;
    std::unique_ptr<TfmIBOptionsExport> Owned;
    // Output directory of the test, removed with its contents when the fixture is destroyed.
    QTemporaryDir FOut;
};

TEST_F(OptionsExport, TheFileMatchesTheCheckedInExportAndHoldsNoPassword)
{
    SeedRepository();
    SeedStore();
    SeedKeyTemplates();
    Make();
    EXPECT_EQ(Wizard->dlDatabases->AvailableList()->Count(), 3);
    Choose({Wizard->chEnvOptions, Wizard->chEditorOptions, Wizard->chVisualOptions,
            Wizard->chExtTools, Wizard->chObjTemplates});
    // The five sections switched off above leave five steps. The progress bar must end at this
    // number, and the log must hold one "Done!" for each step.
    EXPECT_EQ(Wizard->StepCount, 5);
    // List entries are labelled with the alias followed by the file name in brackets, and are
    // looked up by that label.
    ASSERT_TRUE(Wizard->dlDatabases->IncludeItem(QStringLiteral("Main [/db/main.fdb]")));
    ASSERT_TRUE(Wizard->dlDatabases->IncludeItem(QStringLiteral("Second [/db/second.fdb]")));
    Wizard->edFileName->setText(Target());
    RunToEnd();
    EXPECT_EQ(Wizard->ProgressFrame->StatusText(),
              QStringLiteral("Process completed successfully!"));
    EXPECT_EQ(Wizard->ProgressFrame->ProgressBar->value(), 5);
    EXPECT_EQ(Wizard->ProgressFrame->LogLines().count(QStringLiteral("Done!")), 5);

    const QByteArray actual = ReadFile(Target());
    const QString expectedFile =
        QStringLiteral(HARLOCK_TEST_DATA_DIR) + QStringLiteral("/servers/settings_export.reg");
    // With this variable set, the run replaces the checked-in file by its own output, so the
    // comparison below matches trivially. The checks on the text after it still apply. The block
    // closes the file before it is read again.
    if (qEnvironmentVariableIsSet("HARLOCK_WRITE_EXPECTED")) {
        QFile out(expectedFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    const QByteArray expected = ReadFile(expectedFile);
    // Without this check, a missing expected file and a missing export would both read as empty
    // and compare equal.
    ASSERT_FALSE(expected.isEmpty()) << expectedFile.toStdString();
    EXPECT_EQ(actual, expected) << Utf16Text(actual).toStdString();

    const QString text = Utf16Text(actual);
    EXPECT_FALSE(text.contains(QStringLiteral("secret"), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QStringLiteral("EncryptedPassword")));
    // Both selected databases are on alpha, so its host key must appear once and not once per
    // database. Beta, stored as Item1, is used only by the unselected database and must stay out.
    EXPECT_EQ(text.count(QStringLiteral("\\Repository\\Hosts\\Item0]")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("\\Repository\\Hosts\\Item1]")));
    EXPECT_FALSE(text.contains(QStringLiteral("\\Projects\\Other]")));
    EXPECT_FALSE(text.contains(QStringLiteral("\\Favorites2\\Other]")));
    EXPECT_TRUE(text.contains(QStringLiteral("\\Favorites2\\Main]")));
}

TEST_F(OptionsExport, TheExportImportsIntoAFreshStoreAsTheSameSettingsAndTemplates)
{
    SeedRepository();
    SeedStore();
    SeedKeyTemplates();
    // Changed on the live settings after SeedKeyTemplates has saved them, and not saved again
    // here. Both values are expected back from the imported store at the end.
    Settings()->GetEditor()->Display.RightMargin = 93;
    Settings()->GetEnvPreferences()->setProperty("ShowSplash", false);
    Make();
    Wizard->dlDatabases->AddItems(true);
    Wizard->edFileName->setText(Target());
    RunToEnd();
    ASSERT_EQ(Wizard->ProgressFrame->StatusText(),
              QStringLiteral("Process completed successfully!"));
    const QByteArray exported = ReadFile(Target());
    EXPECT_TRUE(Utf16Text(exported).contains(QStringLiteral("\"Value\"=\"\"\r\n")));

    const QString fresh = FDir.filePath(QStringLiteral("fresh.sqlite"));
    {
        // The scope ends the import and closes the new store before the serializer and the
        // settings below open it.
        TRegistry reg(fresh);
        ImportRegText(exported, &reg);
    }
    // The same keys written from the fresh store give the same text.
    const QString again = Target("again.reg");
    {
        // One serializer reads the imported store and the other the original one. Both are
        // destroyed at the end of the block, before their files are read and compared.
        TRegistrySerializer writer(again, fresh);
        TRegistrySerializer original(Target("original.reg"));
        // Templates compare in the file's form: the store keeps their line breaks either
        // as they are or as macros.
        for (TRegistrySerializer* s : {&writer, &original})
            s->OnGetValueText = [](TRegistry* registry, const QString& name, bool& handled,
                                   QString& text, uint32_t type, int) {
                TOptionsExportThread::FilterTemplateValue(registry, name, handled, text, type);
            };
        // Both files get the same keys in the same order, as the comparison is on the whole text.
        // Forms includes the seeded passphrase, which the export leaves out, so the texts agree
        // only if these serializers leave it out too.
        for (const QString& key : {kBranch + QStringLiteral("\\KeyTemplates"),
                                   kBranch + QStringLiteral("\\Preferences\\Editor2"),
                                   kBranch + QStringLiteral("\\Preferences\\Environment"),
                                   kBranch + QStringLiteral("\\Repository\\Hosts"),
                                   kBranch + QStringLiteral("\\Forms")}) {
            writer.ExportKey(HKEY_CURRENT_USER, key, true);
            original.ExportKey(HKEY_CURRENT_USER, key, true);
        }
    }
    EXPECT_EQ(Utf16Text(ReadFile(again)).toStdString(),
              Utf16Text(ReadFile(Target("original.reg"))).toStdString());

    std::unique_ptr<TIBAppSettings> loaded(NewAppSettings());
    // Has to be set before Load, so that this separate settings object reads the imported store
    // and not the one the test seeded.
    loaded->Storage().RegistryFile = fresh;
    ASSERT_TRUE(loaded->Load());
    EXPECT_EQ(loaded->GetEditor()->Display.RightMargin, 93);
    EXPECT_EQ(loaded->GetEnvPreferences()->property("ShowSplash"), QVariant(false));
    TKeyTemplates* templates = loaded->GetKeyTemplates();
    ASSERT_EQ(templates->Count(), 2);
    EXPECT_EQ(templates->GetItem(0)->Value, QByteArray("SELECT *\r\nFROM \"T\" WHERE A = '\\'"));
    EXPECT_EQ(templates->GetItem(1)->Value, QByteArray());
    EXPECT_EQ(templates->GetItem(1)->Name, QByteArray("nil"));
}

// In a key name "#" is doubled and a backslash becomes "#5C", its hexadecimal code. The alias
// Dev#1\x is therefore stored as Dev##1#5Cx, and the export has to look for that name.
TEST_F(OptionsExport, ProjectAndFavouriteKeysUseTheAliasAsTheStoreNamesIt)
{
    {
        std::unique_ptr<TIFRepository> r(
            static_cast<TIFRepository*>(Server.CreateRepository(nullptr)));
        r->SetRegistryKey(kBranch + QStringLiteral("\\Repository"));
        Server.SetupRepository(r.get());
        TIFDatabase* db = r->AddIFDatabase();
        db->SetAlias("Dev#1\\x");
        db->SetName("/db/dev.fdb");
        ASSERT_TRUE(r->Save());
        TRegistry reg;
        for (const char* key : {"\\Projects\\Dev##1#5Cx", "\\Favorites2\\Dev##1#5Cx"}) {
            ASSERT_TRUE(reg.OpenKey(kBranch + QLatin1String(key), true));
            reg.WriteInteger(QStringLiteral("ID"), 7);
            reg.CloseKey();
        }
    }
    Make();
    // Leaves only the sections that depend on the selected databases, which is why two "Done!"
    // lines are expected at the end.
    Choose({Wizard->chEnvOptions, Wizard->chEditorOptions, Wizard->chVisualOptions,
            Wizard->chExtTools, Wizard->chKeyTemplates, Wizard->chObjTemplates, Wizard->chForms,
            Wizard->chMRU, Wizard->cbTabs});
    Wizard->dlDatabases->AddItems(true);
    Wizard->edFileName->setText(Target());
    RunToEnd();
    const QString text = Utf16Text(ReadFile(Target()));
    EXPECT_TRUE(
        text.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Tolv\\Fenwold4\\Projects\\Dev##"
                                     "1#5Cx]\r\n\"ID\"=dword:00000007")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Tolv\\Fenwold4\\Favorites2\\Dev##1#5Cx]")));
    // Every database selected: the repository's own databases key goes along.
    EXPECT_TRUE(text.contains(
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Tolv\\Fenwold4\\Repository\\Databases]")));
    EXPECT_EQ(Wizard->ProgressFrame->LogLines().count(QStringLiteral("Done!")), 2);
}

TEST_F(OptionsExport, TemplatesKeepTheChoicesAndSkipDatabasesNoLongerRegistered)
{
    SeedRepository();
    Make();
    Wizard->chMRU->setChecked(false);
    Wizard->cbTabs->setChecked(false);
    // Other is picked before Main, the reverse of their registration, so the test can tell
    // selection order from list order.
    Wizard->dlDatabases->IncludeItem(QStringLiteral("Other [/db/other.fdb]"));
    Wizard->dlDatabases->IncludeItem(QStringLiteral("Main [/db/main.fdb]"));
    Wizard->edFileName->setText(QStringLiteral("/tmp/x.reg"));
    const QString omt = Target("choice.omt");
    Wizard->SaveTemplate(omt);
    {
        TMemIniFile ini(omt);
        EXPECT_EQ(ini.ReadString("General", "FileName", {}), QByteArray("/tmp/x.reg"));
        EXPECT_EQ(ini.ReadString("Options", "MRUs", {}), QByteArray("0"));
        EXPECT_EQ(ini.ReadString("Options", "Favorite Queries", {}), QByteArray("1"));
        // The default of -1 tells a missing count from a stored count of zero.
        EXPECT_EQ(ini.ReadInteger("Databases", "Count", -1), 2);
        EXPECT_EQ(ini.ReadString("Databases", "Database_0", {}),
                  QByteArray("Other [/db/other.fdb]"));
        // A database that is no longer registered, and an empty entry.
        ini.WriteString("Databases", "Database_1", "Gone [/db/gone.fdb]");
        ini.WriteString("Databases", "Database_2", "");
        ini.WriteString("Databases", "Database_3", "Main [/db/main.fdb]");
        // The list now has four slots: Other, Gone, an empty one and Main. Loading must keep the
        // first and the last, in that order, and pass over the two between them.
        ini.WriteInteger("Databases", "Count", 4);
        ini.UpdateFile();
    }
    // A new wizard starts from its defaults, so the choices seen below can only come from the
    // template. Make is not used, and Global stays as it is.
    Owned.reset();
    Wizard = CreateForm<TfmIBOptionsExport>();
    Wizard->setAttribute(Qt::WA_DeleteOnClose, false);
    Owned.reset(Wizard);
    const int steps = Wizard->StepCount;
    Wizard->LoadTemplate(omt);
    EXPECT_EQ(Wizard->edFileName->text(), QStringLiteral("/tmp/x.reg"));
    EXPECT_FALSE(Wizard->chMRU->isChecked());
    EXPECT_FALSE(Wizard->cbTabs->isChecked());
    EXPECT_TRUE(Wizard->chKeyTemplates->isChecked());
    // The template turns off two boxes, yet only one step goes: the two do not count as a step
    // each.
    EXPECT_EQ(Wizard->StepCount, steps - 1);
    TcxTreeList* selected = Wizard->dlDatabases->SelectedList();
    ASSERT_EQ(selected->Count(), 2);
    EXPECT_EQ(selected->Items(0)->Texts(0), QStringLiteral("Other [/db/other.fdb]"));
    EXPECT_EQ(selected->Items(1)->Texts(0), QStringLiteral("Main [/db/main.fdb]"));
    EXPECT_EQ(Wizard->windowTitle(),
              QStringLiteral("Save Settings Wizard - [Template file: choice.omt]"));

    // A template file that doesn't exist is reported to the caller by an exception.
    EXPECT_THROW(Wizard->LoadTemplate(Target("none.omt")), Exception);
}

TEST_F(OptionsExport, WithoutDatabasesRegistrationInfoIsOffAndTheDatabasesPageNeverShows)
{
    Make();
    EXPECT_FALSE(Wizard->chDBRegInfo->isChecked());
    EXPECT_FALSE(Wizard->chDBRegInfo->isEnabled());
    EXPECT_FALSE(Wizard->chFavoriteObjects->isEnabled());
    // One step fewer than with databases registered: the first test has five steps left after
    // switching five off, ten in all.
    EXPECT_EQ(Wizard->StepCount, 9);
    EXPECT_TRUE(Wizard->edFileName->text().endsWith(QStringLiteral("/FenwoldSettings.reg")));
    Wizard->edFileName->setText(Target());
    Wizard->show();
    Wizard->Next();
    EXPECT_EQ(Wizard->ActivePage(), Wizard->tsSettings);
    // Goes from the settings page directly to the finish page, with no stop at the database
    // selection.
    Wizard->Next();
    EXPECT_EQ(Wizard->ActivePage(), Wizard->tsFinish);
    Wizard->Back();
    // Only the favourite queries left checked: nothing that Next accepts.
    for (QCheckBox* box : Wizard->gbExportOptions->findChildren<QCheckBox*>())
        if (box != Wizard->chFavoriteQueries)
            box->setChecked(false);
    Wizard->UpdateButtons();
    EXPECT_FALSE(Wizard->CanGoNext());
    Wizard->chMRU->setChecked(true);
    EXPECT_TRUE(Wizard->CanGoNext());
}

TEST_F(OptionsExport, AnExistingFileIsMadeUniqueOnTheFirstPage)
{
    Make();
    {
        QFile taken(Target());
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    // Only Overwrite leaves the first page. Make Unique changes settings.reg to settings_1.reg and
    // stays, so the user sees the new name; Cancel changes nothing, even with the box ticked.
    const struct {
        const char* Button;
        bool Timestamp;
        bool Moves;
        const char* Name;
    } cases[] = {
        {"Cancel", true, false, "settings.reg"},
        {"Make Unique", false, false, "settings_1.reg"},
        {"Overwrite", true, true, "settings.reg"},
    };
    Wizard->show();
    for (const auto& c : cases) {
        // The case before may have changed both the page and the name, so each one starts again
        // from the first page and the taken name.
        Wizard->SetActivePage(0);
        Wizard->edFileName->setText(Target());
        // Set up before Next, because Next does not return while the question is open. The check
        // box is set first, since clicking a button ends the dialog.
        WhenModal([&](QWidget* box) {
            if (auto* check = box->findChild<QCheckBox*>())
                check->setChecked(c.Timestamp);
            // The "&" that marks a button's shortcut letter is removed before comparing, so
            // "&Overwrite" would match "Overwrite".
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text().remove(QLatin1Char('&')) == QLatin1String(c.Button))
                    button->click();
        });
        Wizard->Next();
        EXPECT_EQ(Wizard->ActivePage() != Wizard->tsBegin, c.Moves) << c.Button;
        EXPECT_EQ(Wizard->edFileName->text(), Target(c.Name)) << c.Button;
    }
}

TEST_F(OptionsExport, AnUnwritableTargetFailsTheRunAndKeepsTheWizardOpen)
{
    Make();
    // Asks the wizard to close after the run; a failed run must leave it open regardless, so the
    // message can be read.
    Wizard->cbCloseWizard->setChecked(true);
    Wizard->edFileName->setText(FOut.filePath(QStringLiteral("missing/folder/out.reg")));
    RunToEnd();
    EXPECT_TRUE(Wizard->RunFailed);
    EXPECT_TRUE(Wizard->isVisible());
    // The status text may reach the window later than the flag that ends RunToEnd, so it is waited
    // for.
    EXPECT_TRUE(WaitFor(
        [&] { return Wizard->ProgressFrame->StatusText().startsWith(QStringLiteral("Failed: ")); }))
        << Wizard->ProgressFrame->StatusText().toStdString();
}

TEST_F(OptionsExport, TheCommandReusesAnOpenWizard)
{
    Global = std::make_unique<TdmGlobal>();
    InstallOptionsExportCreator();
    // QPointer turns null when the widget is deleted, which is how the test sees below that
    // closing the wizard really destroyed it.
    QPointer<QWidget> first = ShowSettingsExportWizard();
    ASSERT_TRUE(first);
    EXPECT_TRUE(qobject_cast<TfmIBOptionsExport*>(first));
    EXPECT_EQ(ShowSettingsExportWizard(), first.data());
    first->close();
    // Lets the event loop carry out a deletion that closing has only scheduled.
    QTest::qWait(10);
    EXPECT_FALSE(first);

    // A caller that runs the factory's wizard as a dialog owns it and deletes it.
    auto* dialog = qobject_cast<QDialog*>(GetClassFactory()->CreateOptionsExportWizard(nullptr));
    ASSERT_TRUE(dialog);
    // Has to be arranged before exec, which blocks until the dialog is closed.
    WhenModal([](QWidget* modal) { modal->close(); });
    dialog->exec();
    delete dialog;
    RemoveOptionsExportCreator();
}

} // namespace
