// The database properties dialog: size texts, the order of the configuration steps, the
// buffer edits, and on the live server the info values, the changes and their failures.

#include "servers/DatabasePropertiesF.h"

#include "ibmodel/services/IFServices.h"
#include "platform/fib/FibDatabase.h"
#include "tests/servers/LiveServersSupport.h"
#include "shell/BaseDBDependF.h"
#include "tests/support/ExecutingCompileHook.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/vgrid/VerticalGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace harlock::test {
namespace {

// The units are decimal and change later than one might expect: bytes are shown up to 99999, kB
// from 100000 and MB from 1000000. The kB figure is cut, not rounded, so 4096 * 200 = 819200 gives
// 819 kB and 999999 gives 999 kB. There is no unit above GB, hence 5000.00 GB.
TEST(DatabaseSizeText, ThresholdsOfTheUnits)
{
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {4096 * 20, "81920 B"},
        {99999, "99999 B"},
        {100000, "100 kB"},
        {4096 * 200, "819 kB"},
        {999999, "999 kB"},
        {1000000, "1.00 MB"},
        {8192LL * 1000, "8.19 MB"},
        {4096LL * 262144, "1.07 GB"},
        {5LL * 1000000000000, "5000.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDatabaseSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

using Step = TDatabaseSettingStep;

// PlanSettingSteps compares the settings read with those wanted and returns the service calls in
// the order they must run. Without a service the plan is empty, even when a setting differs.
TEST(DatabaseSettingSteps, OrderAndWhatAReadOnlyDatabaseKeeps)
{
    const TDatabaseSettings writable{3, 20000, 2048, true, true, false};
    TDatabaseSettings readOnly = writable;
    readOnly.ReadOnly = true;
    // The settings are taken by value, so each case changes a copy and the two base records stay
    // as they are.
    auto with = [](TDatabaseSettings s, auto change) {
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        TDatabaseSettings read;
        TDatabaseSettings wanted;
        bool service;
        QList<Step> steps;
    } cases[] = {
        {"unchanged", writable, writable, true, {}},
        {"no service", writable, with(writable, [](auto& s) { s.SweepInterval = 1; }), false, {}},
        {"every setting",
         writable,
         with(writable,
              [](auto& s) {
                  // The two flags map in opposite ways: ForcedWrites false becomes write mode 1,
                  // while ReserveSpace false becomes reserve 0.
                  s.Dialect = 1;
                  s.SweepInterval = 5000;
                  s.Buffers = 75;
                  s.ForcedWrites = false;
                  s.ReserveSpace = false;
              }),
         true,
         {{TIFConfigService::coDialect, 1},
          {TIFConfigService::coSweepInterval, 5000},
          {TIFConfigService::coBuffers, 75},
          {TIFConfigService::coWriteMode, 1},
          {TIFConfigService::coReserve, 0}}},
        {"forced writes on is synchronous",
         with(writable, [](auto& s) { s.ForcedWrites = false; }),
         writable,
         true,
         {{TIFConfigService::coWriteMode, 0}}},
        {"made read-only last",
         writable,
         with(writable,
              [](auto& s) {
                  // The sweep interval has to be written while the database still accepts changes,
                  // so the switch to read-only closes the plan. The next case is the mirror image:
                  // access mode 0 must come first to make the sweep step possible.
                  s.SweepInterval = 7;
                  s.ReadOnly = true;
              }),
         true,
         {{TIFConfigService::coSweepInterval, 7}, {TIFConfigService::coAccessMode, 1}}},
        {"made writable first",
         readOnly,
         with(writable, [](auto& s) { s.SweepInterval = 7; }),
         true,
         {{TIFConfigService::coAccessMode, 0}, {TIFConfigService::coSweepInterval, 7}}},
        {"staying read-only changes the dialect alone",
         readOnly,
         with(readOnly,
              [](auto& s) {
                  // Three settings differ here, but as the database is read-only before and after,
                  // the sweep interval and the buffers are dropped from the plan and the dialect
                  // alone remains.
                  s.Dialect = 1;
                  s.SweepInterval = 7;
                  s.Buffers = 100;
              }),
         true,
         {{TIFConfigService::coDialect, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanSettingSteps(c.read, c.wanted, c.service), c.steps) << c.name;
}

// No database is set, and the numbers show a page of 4 kB: 75 pages give 300. Going back, 302 / 4
// = 75.5 is cut to 75 pages, and the typed 302 must stay. If the page count wrote its size back,
// the field would jump to 300 while the user is editing it.
TEST(DatabasePropertiesDialog, PagesAndSizeFollowEachOther)
{
    TfmDatabaseProperties dialog;
    dialog.sePages->setValue(75);
    EXPECT_EQ(dialog.seSize->value(), 300);
    dialog.seSize->setValue(302);
    EXPECT_EQ(dialog.sePages->value(), 75);
    EXPECT_EQ(dialog.seSize->value(), 302);
}

// ---------------------------------------------------------------------------------------

class LiveDatabaseProperties : public LiveServersTest {
protected:
    // The empty schema is enough, since these tests look at the properties of the database and not
    // at its objects.
    LiveDatabaseProperties() : LiveServersTest("dbprops", {}) {}

    // sweep, buffers, forced writes, reserve, read only, as the server reports them.
    QStringList Settings()
    {
        QList<QStringList> rows;
        EXPECT_TRUE(Fixture->admin.query(QStringLiteral("select mon$sweep_interval, mon$page_buffers, "
                                                        "mon$forced_writes, mon$reserve_space, mon$read_only "
                                                        "from mon$database"),
                                         &rows))
            << Fixture->admin.error().toStdString();
        // A failed query leaves rows empty, and value(0) then yields an empty list, so a caller's
        // comparison fails instead of reading out of range.
        return rows.value(0);
    }
    // The hooks are set before SetDatabase because that call already reads from the server and can
    // report an error. They capture the fixture, so a dialog must not outlive the test that opened
    // it.
    std::unique_ptr<TfmDatabaseProperties> Open()
    {
        auto dialog = std::make_unique<TfmDatabaseProperties>();
        dialog->ErrorHook = [this](const std::exception& e) { Shown << QString::fromUtf8(e.what()); };
        dialog->ConfirmHook = [this](const QString& text) {
            Asked << text;
            return Answer;
        };
        dialog->SetDatabase(&Db());
        return dialog;
    }
    // Both lists collect over all the dialogs of a test, so a test that counts questions for a
    // second dialog has to clear them in between.
    QStringList Shown;
    QStringList Asked;
    // Read at the moment of the question, so a test may set it after Open. Unless changed, the
    // answer is No.
    bool Answer = false;
};

TEST_F(LiveDatabaseProperties, InfoValuesAreTheServersItems)
{
    auto dialog = Open();
    ASSERT_TRUE(dialog->Connected());
    TpFIBDatabase& fib = *Db().GetFIBDatabase();
    const int pageSize = fib.PageSize();
    // The expected texts come from the connection object where it has them. The allocated pages
    // and the size are computed from the dialog's own value, so these two rows check the display
    // and the multiplication, not the count itself.
    struct Row {
        const char* caption;
        QString expected;
    } rows[] = {
        {"Page size", QString::number(pageSize)},
        {"ODS version", QStringLiteral("%1.%2").arg(fib.ODSMajor()).arg(fib.ODSMinor())},
        {"File name", fib.DBFileName()},
        {"Version", fib.FirebirdVersion()},
        {"Default charset", QStringLiteral("UTF8")},
        {"Allocated pages", QString::number(dialog->InfoValues().Allocated)},
        {"Database size", FormatDatabaseSize(int64_t(pageSize) * dialog->InfoValues().Allocated)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(dialog->InfoText(QString::fromLatin1(row.caption)), row.expected) << row.caption;
    // ODS 12 is the on-disk structure of Firebird 3, so the test expects a database created by
    // such a server.
    EXPECT_TRUE(dialog->InfoText(QStringLiteral("ODS version")).startsWith(QStringLiteral("12.")));
    // Without this check a count of zero would pass both rows that are derived from it.
    EXPECT_GT(dialog->InfoValues().Allocated, 0);
    EXPECT_EQ(dialog->cbSQLDialect->currentText(), QStringLiteral("3"));
    EXPECT_EQ(Settings().value(0), QString::number(dialog->edSweepInterval->value()));
    EXPECT_TRUE(dialog->ServiceAvailable());
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('\n').toStdString();
}

TEST_F(LiveDatabaseProperties, SettingsChangeAndReadBackAndTheDescriptionGoesThroughTheCompilePath)
{
    QList<QStringList> run;
    QStringList compileErrors;
    // The hook executes the statements handed to the compile path and records them in run, with
    // failures in compileErrors.
    InstallExecutingCompileHook(run, compileErrors);
    auto dialog = Open();
    ASSERT_TRUE(dialog->Connected());
    ASSERT_TRUE(dialog->edSweepInterval->isEnabled());
    dialog->edSweepInterval->setValue(5000);
    dialog->sePages->setValue(3000);
    // The flag is inverted rather than set to a fixed value, so it is a real change whatever the
    // new database started with.
    dialog->chForcedWrites->setChecked(!dialog->ReadSettings().ForcedWrites);
    dialog->chReserveSpace->setChecked(false);
    // The apostrophe checks that the text is quoted when it becomes part of a statement.
    dialog->frmDesc->setPlainText(QStringLiteral("Ledger's copy"));
    // The page cache is the first attachment's: the fixture's attachment goes meanwhile.
    Fixture->admin.detach();
    EXPECT_TRUE(dialog->Save());
    // The hook was given lists that are local to this test, so it is removed before the next
    // ASSERT can leave the function.
    CompileExecutorHook() = nullptr;
    ASSERT_TRUE(Fixture->admin.attach(FbTestEnv::get().remote(Fixture->path)));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('\n').toStdString();
    EXPECT_TRUE(compileErrors.isEmpty()) << compileErrors.join('\n').toStdString();
    // ReadSettings still returns what was read when the dialog was opened, not what was saved, so
    // the expected server value is its opposite.
    const QString forced = dialog->ReadSettings().ForcedWrites ? QStringLiteral("0") : QStringLiteral("1");
    EXPECT_EQ(Settings(), (QStringList{"5000", "3000", forced, "0", "0"}));
    QList<QStringList> rows;
    ASSERT_TRUE(Fixture->admin.query(QStringLiteral("select rdb$description from rdb$database"), &rows));
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("Ledger's copy"));
    // The database stays connected with the new buffers.
    EXPECT_TRUE(Db().GetConnected());
    // The client's connection object has to follow as well: its buffer count is the new 3000, not
    // the one it first connected with.
    EXPECT_EQ(Db().GetFIBDatabase()->NumBuffers(), 3000);

    // A second dialog reads the new values; an unchanged OK changes nothing.
    auto again = Open();
    EXPECT_EQ(again->edSweepInterval->value(), 5000);
    EXPECT_EQ(again->sePages->value(), 3000);
    EXPECT_FALSE(again->chReserveSpace->isChecked());
    EXPECT_EQ(again->frmDesc->toPlainText(), QStringLiteral("Ledger's copy"));
    // Emptied so that only statements of the second dialog count. If run is still empty after its
    // Save, the unchanged description was not written again.
    run.clear();
    InstallExecutingCompileHook(run, compileErrors);
    EXPECT_TRUE(again->Save());
    CompileExecutorHook() = nullptr;
    EXPECT_TRUE(run.isEmpty());
    EXPECT_EQ(Settings(), (QStringList{"5000", "3000", forced, "0", "0"}));
}

TEST_F(LiveDatabaseProperties, TheDifferenceFileIsAddedQuotedAndDropped)
{
    QList<QStringList> run;
    QStringList compileErrors;
    InstallExecutingCompileHook(run, compileErrors);
    // The apostrophe in the file name would end the SQL literal early if the dialog did not double
    // it.
    const QString name = Fixture->path + QStringLiteral("-it's.delta");
    auto differenceFiles = [this] {
        QList<QStringList> rows;
        EXPECT_TRUE(Fixture->admin.query(
            QStringLiteral("select trim(rdb$file_name) from rdb$files where rdb$file_flags = 32"), &rows));
        QStringList names;
        for (const QStringList& row : rows)
            names << row.value(0);
        return names;
    };
    // This local Step hides the alias of the same name declared above for the setting steps. The
    // first entry adds the file; the second, with no text, drops it again, so their order matters.
    struct Step {
        QString text;
        QStringList files;
    } steps[] = {{name, {name}}, {QString(), {}}};
    for (const Step& step : steps) {
        auto dialog = Open();
        ASSERT_FALSE(dialog->paDeltaFile->isHidden());
        dialog->edDeltaFile->setText(step.text);
        // In Qt setText does not emit textEdited, which is reserved for edits by the user. The
        // signal is sent by hand so that the dialog sees the change as typed.
        emit dialog->edDeltaFile->textEdited(step.text);
        EXPECT_TRUE(dialog->Save());
        EXPECT_TRUE(compileErrors.isEmpty()) << compileErrors.join('\n').toStdString();
        EXPECT_EQ(differenceFiles(), step.files);
        // A freshly opened dialog must show the file again, so the name is also read back
        // unquoted.
        EXPECT_EQ(Open()->edDeltaFile->text(), step.text);
    }
    CompileExecutorHook() = nullptr;
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('\n').toStdString();
}

TEST_F(LiveDatabaseProperties, AFailingStepIsShownAndStopsTheSave)
{
    auto dialog = Open();
    const QStringList before = Settings();
    // Only the parameters of the service call are altered. The database connection keeps its valid
    // password, so the dialog opens normally and the failure comes with the first configuration
    // step.
    dialog->ServiceParamsHook = [](QStringList& params) {
        for (QString& line : params)
            if (line.startsWith(QStringLiteral("password=")))
                line = QStringLiteral("password=not-the-password");
    };
    // Both values are moved away from what was read, so two steps are planned, first the sweep
    // interval and then the buffers. Exactly one message afterwards shows that the second step was
    // not tried once the first had failed.
    dialog->edSweepInterval->setValue(dialog->edSweepInterval->value() + 11);
    dialog->sePages->setValue(dialog->sePages->value() + 100);
    EXPECT_FALSE(dialog->Save());
    ASSERT_EQ(Shown.size(), 1) << Shown.join('\n').toStdString();
    EXPECT_EQ(Settings(), before);
    // A failed save must not cost the user the connection.
    EXPECT_TRUE(Db().GetConnected());
}

TEST_F(LiveDatabaseProperties, ReadOnlyWithAnotherAttachmentAsksForTheRestart)
{
    {
        auto dialog = Open();
        dialog->chReadOnly->setChecked(true);
        // Refusing the restart is not an error: Save still returns true, but the access mode is
        // left alone. Index 4 of Settings is the read-only flag, which stays 0.
        Answer = false;
        EXPECT_TRUE(dialog->Save());
        ASSERT_EQ(Asked.size(), 1);
        EXPECT_TRUE(Asked[0].contains(QStringLiteral("restarted")));
        EXPECT_EQ(Settings().value(4), QStringLiteral("0"));
        EXPECT_TRUE(Db().GetConnected());
    }
    // The first dialog's question is removed, so the count of 1 below belongs to the second
    // dialog.
    Asked.clear();
    {
        auto dialog = Open();
        dialog->chReadOnly->setChecked(true);
        Answer = true;
        EXPECT_TRUE(dialog->Save()) << Shown.join('\n').toStdString();
        EXPECT_EQ(Asked.size(), 1);
    }
    // The restart ended the fixture's attachment; a new one sees the database online.
    Fixture->admin.detach();
    ASSERT_TRUE(Fixture->admin.attach(FbTestEnv::get().remote(Fixture->path)))
        << Fixture->admin.error().toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(Fixture->admin.query(QStringLiteral("select mon$read_only, mon$shutdown_mode from mon$database"),
                                     &rows));
    // The first value says read-only, the second is shutdown mode 0, which is online. It would
    // differ if the restart had shut the database down without bringing it back.
    EXPECT_EQ(rows.value(0), (QStringList{"1", "0"}));
    EXPECT_TRUE(Db().GetConnected());

    // Writable again: the read-only database's other settings stay disabled until then.
    auto dialog = Open();
    EXPECT_TRUE(dialog->chReadOnly->isChecked());
    EXPECT_FALSE(dialog->edSweepInterval->isEnabled());
    // The dialect stays open for editing because it is the one step that is planned for a database
    // that remains read-only.
    EXPECT_TRUE(dialog->cbSQLDialect->isEnabled());
    dialog->chReadOnly->setChecked(false);
    // Clearing the box enables the other settings at once, before any save, since the plan makes
    // the database writable before it applies them.
    EXPECT_TRUE(dialog->edSweepInterval->isEnabled());
    Answer = true;
    EXPECT_TRUE(dialog->Save()) << Shown.join('\n').toStdString();
    // The fixture's attachment is renewed after the restart, as above, before its query can be
    // trusted to reach the server.
    Fixture->admin.detach();
    ASSERT_TRUE(Fixture->admin.attach(FbTestEnv::get().remote(Fixture->path)));
    EXPECT_EQ(Settings().value(4), QStringLiteral("0"));
}

TEST_F(LiveDatabaseProperties, ADisconnectedDatabaseIsReadAndLeftDisconnected)
{
    Db().Disconnect();
    auto dialog = Open();
    // Connected tells that the dialog could read the properties, not that the database object is
    // connected. The dialog connects for the reading and disconnects afterwards, which is why the
    // two checks differ.
    EXPECT_TRUE(dialog->Connected());
    EXPECT_FALSE(Db().GetConnected());
    EXPECT_FALSE(dialog->InfoText(QStringLiteral("Page size")).isEmpty());
    // The attached users are listed only for a database that was connected.
    EXPECT_TRUE(dialog->tlUsers->Count() == 0);
}

// The dialog reads the database's properties on a server that stopped answering: the
// waiting frame's Cancel ends the read within the cancel bound, the pages stay disabled and
// no error is shown.
TEST_F(LiveDatabaseProperties, CancelEndsReadingThePropertiesOnASilentServer)
{
    TTcpProxy proxy;
    // Start returns the port of the proxy, and 0 means that it could not listen.
    ASSERT_NE(proxy.Start(), 0);
    ASSERT_TRUE(ConnectThrough(Db(), proxy));

    // Declared outside the lambda so that the dialog survives the cancelled read and can be
    // examined.
    std::unique_ptr<TfmDatabaseProperties> dialog;
    // The result is the time in milliseconds from the Cancel to the end of the action, and it is
    // negative if no waiting frame offered a Cancel.
    const qint64 afterCancel = RunSilentAndCancel(proxy, {}, [&] { dialog = Open(); });
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    // The bound and a margin for a loaded machine.
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    EXPECT_FALSE(dialog->Connected());
    EXPECT_FALSE(dialog->vgInfo->isEnabled());
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    // The dialog holds a pointer to the database, so it goes first. The disconnect may then throw
    // because its server no longer answers, and that does not count against the test.
    dialog.reset();
    try {
        Db().Disconnect();
    } catch (const std::exception&) {
    }
}

// OK with a changed setting on a server that stopped answering: the service step waits
// behind the waiting frame, whose Cancel ends the save within the cancel bound with the
// cancel said, never as a saved change.
TEST_F(LiveDatabaseProperties, CancelEndsSavingThePropertiesOnASilentServer)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    ASSERT_TRUE(ConnectThrough(Db(), proxy));
    auto dialog = Open();
    ASSERT_TRUE(dialog->Connected());
    // Read while the server still answers. Adding 111 guarantees a difference, without which OK
    // would plan no service step and there would be nothing to cancel.
    const QString sweep = Settings().value(0);
    dialog->edSweepInterval->setValue(sweep.toInt() + 111);
    dialog->show();
    // The save is started with a click on OK and not by calling Save, so the path from the button
    // to the waiting frame is covered too.
    const qint64 afterCancel = RunSilentAndCancel(
        proxy, {}, [&] { QTest::mouseClick(dialog->frmOkCancel->buOK, Qt::LeftButton); });
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    // The request may have reached the server before the Cancel, so the message leaves the outcome
    // open. Joining the list makes a second message show up as a mismatch.
    EXPECT_EQ(Shown.join('|'),
              QStringLiteral("The change of the database properties was cancelled; "
                             "the server may still make it"));
    dialog.reset();
    try {
        Db().Disconnect();
    } catch (const std::exception&) {
    }
}

} // namespace
} // namespace harlock::test
