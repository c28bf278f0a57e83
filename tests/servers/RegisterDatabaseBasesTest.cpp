// The server-independent register-database wizard and its tunnel layer, driven through a
// made-up server kind whose databases offer the SSH and HTTP tunnels and whose listing host
// names a fixed set of databases (or refuses).
#include "ServersTestSupport.h"
#include "TunnelTestParts.h"

#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/AliasQuestF.h"
#include "servers/RegTunnelDBWizardF.h"

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"
#include "shell/controls/dnDualList.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace harlock::test {
namespace {

// Supplies the parts the base wizard leaves open: the connection frame, the type of the registered
// databases and the host asked for the database list. Names and Refusal steer that host, and
// Listings counts how often one was created, so a test can tell whether the wizard asked the
// server again.
class TTestDBWizard : public TfmRegTunnelDBWizard {
public:
    TTestDBWizard() { frmConnect = new TTestConnectFrame(tsBegin); }
    TBaseConnectFrame* GetConnectFrame() const override { return frmConnect; }
    std::unique_ptr<TManagerDatabase> CreateRegistrationDatabase() const override
    {
        return std::make_unique<TTestDatabase>();
    }
    std::unique_ptr<THost> CreateListingHost() const override
    {
        // Counts requests, refused ones included. The method is const, which is why the counter is
        // mutable.
        ++Listings;
        return std::make_unique<TTestListingHost>(Names, Refusal);
    }
    // The cast relies on the wizard's databases coming from CreateRegistrationDatabase above. A
    // null pointer stays null, so callers can still test for it.
    TTestDatabase* Database(int index) const { return static_cast<TTestDatabase*>(GetDatabase(index)); }

    TTestConnectFrame* frmConnect = nullptr;
    QStringList Names = {"/data/a.fdb", "/data/b.fdb", "/data/c.fdb"};
    // When set, the listing fails with this text. It is handed over anew with each listing host,
    // so a test can clear it while the wizard is open.
    QString Refusal;
    mutable int Listings = 0;
};

class RegisterDatabaseBases : public ServersTest {
protected:
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Runs the wizard; drive runs inside its modal loop.
    static bool Run(TTestDBWizard* wizard, TManagerDatabase* templateDatabase, bool single,
                    const std::function<void()>& drive)
    {
        bool ran = false;
        // Queued before Execute and run by the event loop that Execute starts, so the steps in
        // drive act on the open wizard.
        QTimer::singleShot(0, wizard, [&] {
            drive();
            ran = true;
            // Reached with the wizard still open if drive forgot to finish, or if a fatal
            // assertion returned from it early. Rejecting then ends the modal loop, which would
            // otherwise keep the test hanging.
            if (wizard->isVisible()) {
                ADD_FAILURE() << "the wizard is still open";
                wizard->reject();
            }
        });
        const bool ok = wizard->Execute(templateDatabase, single);
        // Catches an Execute that returned without ever running the steps, which would leave their
        // checks unnoticed.
        EXPECT_TRUE(ran);
        return ok;
    }
    // Reads the first column, the database name, from top to bottom; the second column holds the
    // alias.
    static QStringList GridNames(TTestDBWizard* wizard)
    {
        QStringList names;
        for (int i = 0; i < wizard->tlDatabases->topLevelItemCount(); ++i)
            names << wizard->tlDatabases->topLevelItem(i)->text(0);
        return names;
    }
};

} // namespace

// Walks through the grid for several databases: shared options set on two rows at once, then
// alias, log file and login prompt set on one row only. The databases are inspected after the
// wizard has closed.
TEST_F(RegisterDatabaseBases, SeveralDatabasesOfOneServerEachWithTheirOwnOptions)
{
    std::unique_ptr<TTestDBWizard> wizard(CreateForm<TTestDBWizard>());
    ASSERT_TRUE(Run(wizard.get(), nullptr, false, [&] {
        wizard->frmConnect->SetHostName(QStringLiteral("srv"));
        Click(wizard->buNext);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsDatabases);
        EXPECT_EQ(wizard->Listings, 1);
        EXPECT_FALSE(wizard->buNext->isEnabled()) << "nothing selected yet";
        TExtraDualList* dual = wizard->dlDatabases;
        ASSERT_EQ(dual->AvailableList()->Count(), 3);
        // c is taken before a, so the grid must show the order of selection and not that of the
        // listing.
        ASSERT_TRUE(dual->IncludeItem(QStringLiteral("/data/c.fdb")));
        ASSERT_TRUE(dual->IncludeItem(QStringLiteral("/data/a.fdb")));
        EXPECT_TRUE(wizard->buNext->isEnabled());
        Click(wizard->buNext);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        EXPECT_EQ(wizard->pcFinish->currentWidget(), wizard->tsMultiInfo);
        EXPECT_EQ(GridNames(wizard.get()), (QStringList{"/data/c.fdb", "/data/a.fdb"}));
        // The suggested alias is the database name, " on " and the host name.
        EXPECT_EQ(wizard->tlDatabases->topLevelItem(0)->text(1), QStringLiteral("/data/c.fdb on srv"));

        // Options go to every selected row; the alias and log file only to the focused one.
        wizard->tlDatabases->selectAll();
        EXPECT_FALSE(wizard->edAliasM->isEnabled());
        EXPECT_FALSE(wizard->edMetaLogM->isEnabled());
        wizard->chAutoConnectM->setChecked(true);
        wizard->chMetaLogM->setChecked(true);
        EXPECT_FALSE(wizard->edMetaLogM->isEnabled()) << "no common log file for two rows";
        wizard->tlDatabases->clearSelection();
        // Makes the second row both current and selected; with exactly one row selected, the alias
        // field opens again.
        wizard->tlDatabases->setCurrentItem(wizard->tlDatabases->topLevelItem(1));
        wizard->tlDatabases->topLevelItem(1)->setSelected(true);
        ASSERT_TRUE(wizard->edAliasM->isEnabled());
        EXPECT_TRUE(wizard->chAutoConnectM->isChecked()) << "the focused row's options are shown";
        EXPECT_EQ(wizard->edAliasM->text(), QStringLiteral("/data/a.fdb on srv"));
        // An empty alias on a single row is enough to block Next; typing a new one below releases
        // it.
        wizard->edAliasM->clear();
        EXPECT_FALSE(wizard->buNext->isEnabled()) << "a row without alias keeps the wizard";
        QTest::keyClicks(wizard->edAliasM, QStringLiteral("Accounts"));
        QTest::keyClicks(wizard->edMetaLogM, QStringLiteral("/logs/a.sql"));
        // Set while only the second row is selected, so at the end a must have the login prompt
        // and c must not.
        wizard->chLoginPromptM->setChecked(true);
        EXPECT_EQ(wizard->tlDatabases->topLevelItem(1)->text(1), QStringLiteral("Accounts"));
        EXPECT_TRUE(wizard->buNext->isEnabled());
        Click(wizard->buNext);
    }));
    ASSERT_EQ(wizard->GetDatabaseCount(), 2);
    // The indexes follow the grid: 0 is c, which was selected first, and 1 is a.
    TTestDatabase* c = wizard->Database(0);
    TTestDatabase* a = wizard->Database(1);
    EXPECT_EQ(c->GetName(), QByteArray("/data/c.fdb"));
    EXPECT_EQ(c->GetAlias(), QByteArray("/data/c.fdb on srv"));
    EXPECT_EQ(a->GetAlias(), QByteArray("Accounts"));
    for (TTestDatabase* db : {a, c}) {
        EXPECT_EQ(db->GetHost(), QByteArray("srv"));
        EXPECT_TRUE(db->AutoConnect);
        EXPECT_TRUE(db->MetaLog);
    }
    EXPECT_EQ(a->MetaLogFile, QByteArray("/logs/a.sql"));
    EXPECT_NE(c->MetaLogFile, a->MetaLogFile) << "the other row keeps its own (default) log file";
    EXPECT_TRUE(a->GetLoginPrompt());
    EXPECT_FALSE(c->GetLoginPrompt());
}

// Fills the wizard once with a, b and c, then copies them into a new registration list for each
// case and answers the questions about taken aliases from a script.
TEST_F(RegisterDatabaseBases, TakenAliasesAreAskedAboutWhileCopyingIntoTheRegistrations)
{
    std::unique_ptr<TTestDBWizard> wizard(CreateForm<TTestDBWizard>());
    ASSERT_TRUE(Run(wizard.get(), nullptr, false, [&] {
        wizard->frmConnect->SetHostName(QStringLiteral("srv"));
        Click(wizard->buNext);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsDatabases);
        for (const char* name : {"/data/a.fdb", "/data/b.fdb", "/data/c.fdb"})
            ASSERT_TRUE(wizard->dlDatabases->IncludeItem(QString::fromLatin1(name)));
        Click(wizard->buNext);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        Click(wizard->buNext);
    }));
    ASSERT_EQ(wizard->GetDatabaseCount(), 3);

    struct TAnswer {
        TAliasConflictAction action;
        const char* newAlias;
    };
    // Aliases are compared without regard to case: "/data/b.fdb on SRV" collides with b's alias,
    // and the new name "X" with "x". A replaced registration goes and the new one is added at the
    // end. In the abort case a is already in when b is asked about, so it stays and counts as 1,
    // while c is not reached.
    const struct {
        const char* what;
        QList<QByteArray> taken; // aliases registered before
        QList<TAnswer> answers;  // in the order asked
        QList<bool> moreToCome;  // the mark of each question
        QList<QByteArray> aliases; // the registrations afterwards, in order
        int registered;
    } cases[] = {
        {"no conflict", {"other"}, {}, {}, {"other", "/data/a.fdb on srv", "/data/b.fdb on srv", "/data/c.fdb on srv"}, 3},
        {"replace one", {"/data/b.fdb on SRV", "keep"}, {{aaReplace, ""}}, {true},
         {"keep", "/data/a.fdb on srv", "/data/b.fdb on srv", "/data/c.fdb on srv"}, 3},
        {"skip, then no more marks", {"/data/a.fdb on srv", "/data/b.fdb on srv"}, {{aaSkip, ""}, {aaSkip, ""}}, {true, false},
         {"/data/a.fdb on srv", "/data/b.fdb on srv", "/data/c.fdb on srv"}, 1},
        {"skip all asks once", {"/data/a.fdb on srv", "/data/c.fdb on srv"}, {{aaSkipAll, ""}}, {true},
         {"/data/a.fdb on srv", "/data/c.fdb on srv", "/data/b.fdb on srv"}, 1},
        {"replace all asks once", {"/data/a.fdb on srv", "/data/c.fdb on srv"}, {{aaReplaceAll, ""}}, {true},
         {"/data/a.fdb on srv", "/data/b.fdb on srv", "/data/c.fdb on srv"}, 3},
        {"rename to a taken alias asks again", {"/data/a.fdb on srv", "x"}, {{aaRename, "X"}, {aaRename, "y"}}, {true, true},
         {"/data/a.fdb on srv", "x", "y", "/data/b.fdb on srv", "/data/c.fdb on srv"}, 3},
        {"abort ends", {"/data/b.fdb on srv"}, {{aaAbort, ""}}, {true},
         {"/data/b.fdb on srv", "/data/a.fdb on srv"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TManagerDatabases registered(nullptr);
        for (const QByteArray& alias : c.taken) {
            TManagerDatabase* old = registered.Add();
            old->SetAlias(alias);
            // The old entries start out unmodified, so the check at the end can demand that no
            // entry, old or new, is left marked as modified.
            old->ClearModifications(false);
        }
        QList<bool> marks;
        int asked = 0;
        // Answers in place of the dialog: notes whether it offers the choices for several
        // databases, then fills in the next scripted action and alias.
        AliasActionRunHook = [&](TfmAliasAction* dialog) {
            marks << dialog->Multiple();
            // A question beyond the script is recorded as a failure and rejected, which also
            // avoids reading past the end of the answers.
            if (asked >= c.answers.size()) {
                ADD_FAILURE() << "an unexpected question";
                return int(QDialog::Rejected);
            }
            const TAnswer answer = c.answers[asked++];
            dialog->Action = answer.action;
            dialog->NewAlias = QString::fromLatin1(answer.newAlias);
            // Abort is the one answer that closes the dialog as rejected; the others, skipping
            // included, count as accepted.
            return int(answer.action == aaAbort ? QDialog::Rejected : QDialog::Accepted);
        };
        QList<TManagerDatabase*> shown;
        TWizardRegistration calls;
        calls.Registered = [&](TManagerDatabase* db) { shown << db; };
        EXPECT_EQ(RegisterWizardDatabases(wizard.get(), &registered, calls), c.registered);
        // The hook refers to this case's local variables, so it must be gone before they are.
        AliasActionRunHook = nullptr;
        // Together with the guard in the hook, this demands exactly as many questions as there are
        // answers; for the "all" answers that means a single one.
        EXPECT_EQ(asked, c.answers.size());
        EXPECT_EQ(marks, c.moreToCome);
        QList<QByteArray> aliases;
        for (int32_t i = 0; i < registered.Count(); ++i) {
            aliases << registered.GetItem(i)->GetAlias();
            EXPECT_FALSE(registered.GetItem(i)->IsModified());
        }
        EXPECT_EQ(aliases, c.aliases);
        // The callback has to come once for each database registered, and not for skipped ones.
        EXPECT_EQ(shown.size(), c.registered);
        for (TManagerDatabase* db : shown)
            EXPECT_EQ(db->GetHost(), QByteArray("srv")) << "the wizard's settings are taken";
    }
}

TEST_F(RegisterDatabaseBases, TheGridFollowsTheSelectionAndAFailedListingKeepsThePage)
{
    std::unique_ptr<TTestDBWizard> wizard(CreateForm<TTestDBWizard>());
    wizard->Refusal = QStringLiteral("connection refused");
    // False is expected because the steps end by rejecting the wizard.
    EXPECT_FALSE(Run(wizard.get(), nullptr, false, [&] {
        wizard->frmConnect->SetHostName(QStringLiteral("srv"));
        Click(wizard->buNext);
        EXPECT_EQ(wizard->ActivePage(), wizard->tsBegin);
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0].Caption + Errors[0].Details,
                  QStringLiteral("Can't obtain database list from the server.\nconnection refused"));
        // The list still counts as outdated after the failure, so the next click on Next asks the
        // server again.
        EXPECT_TRUE(wizard->DatabaseListDirty);

        wizard->Refusal.clear();
        Click(wizard->buNext);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsDatabases);
        TExtraDualList* dual = wizard->dlDatabases;
        dual->IncludeItem(QStringLiteral("/data/a.fdb"));
        dual->IncludeItem(QStringLiteral("/data/b.fdb"));
        Click(wizard->buNext);
        ASSERT_EQ(GridNames(wizard.get()), (QStringList{"/data/a.fdb", "/data/b.fdb"}));
        // Remembers b's database in the second row. It is only compared by address later, as its
        // row is removed in between.
        TManagerDatabase* kept = wizard->GetDatabase(1);
        // Back: a and c selected now; b's row goes, c gets a new one.
        Click(wizard->buBack);
        // The selection goes from a, b to a, then a, c, then c, and ends as c, a. Taking a out and
        // adding it again is what moves it behind c.
        dual->ExcludeItem(QStringLiteral("/data/b.fdb"));
        dual->IncludeItem(QStringLiteral("/data/c.fdb"));
        dual->ExcludeItem(QStringLiteral("/data/a.fdb"));
        dual->IncludeItem(QStringLiteral("/data/a.fdb"));
        Click(wizard->buNext);
        EXPECT_EQ(GridNames(wizard.get()), (QStringList{"/data/c.fdb", "/data/a.fdb"}));
        EXPECT_NE(wizard->GetDatabase(1), kept);
        // Back to the connection page: an unchanged connection is not listed again.
        Click(wizard->buBack);
        // The second click leads from the database page back to the connection page.
        Click(wizard->buBack);
        const int listings = wizard->Listings;
        Click(wizard->buNext);
        EXPECT_EQ(wizard->Listings, listings);
        wizard->reject();
    }));
}

// Runs the single-database path three times, starting from a template that uses SSH: without a
// tunnel, through SSH and through HTTP.
TEST_F(RegisterDatabaseBases, OneDatabaseThroughTheChosenTunnel)
{
    // The tunnel choice and the type the registered database gets.
    struct TCase {
        bool Use;
        bool SSH;
        TDBConnectionType Saved;
    };
    // In the first case SSH is chosen but tunneling is off, so the choice must not count and the
    // database is saved as a direct connection.
    for (const TCase& c : std::vector<TCase>{{false, true, dbctDirect}, {true, true, dbctSSH}, {true, false, dbctHTTP}}) {
        SCOPED_TRACE(testing::Message() << "use " << c.Use << " ssh " << c.SSH);
        std::unique_ptr<TTestDBWizard> wizard(CreateForm<TTestDBWizard>());
        EXPECT_TRUE(wizard->SSHAvailable);
        EXPECT_TRUE(wizard->HTTPAvailable);
        TTestDatabase templateDb;
        templateDb.SetHost("srv");
        // Makes the wizard open with tunneling switched on, which the first case then has to undo.
        templateDb.SetTunnelType(dbctSSH);
        // The base class is named because the SSH gateway's host is a different setting from the
        // database server's host set above.
        templateDb.TSSHPart::Host = QStringLiteral("gate.example");
        templateDb.TSSHPart::Port = 2022;
        templateDb.ScriptDir = "/template/scripts";
        ASSERT_TRUE(Run(wizard.get(), &templateDb, true, [&] {
            EXPECT_EQ(wizard->frmConnect->GetHostName(), QStringLiteral("srv")) << "loaded from the template";
            EXPECT_TRUE(wizard->cbUseTunneling->isChecked()) << "the template's tunnel";
            EXPECT_EQ(wizard->frmConnectSSH->GetHost(), QStringLiteral("gate.example"));
            wizard->cbUseTunneling->setChecked(c.Use);
            (c.SSH ? wizard->rbSSHTunneling : wizard->rbHTTPTunneling)->setChecked(true);
            Click(wizard->buNext);
            if (c.Use) {
                ASSERT_EQ(wizard->ActivePage(), wizard->tsTunneling);
                EXPECT_EQ(wizard->paSSH->isVisible(), c.SSH);
                EXPECT_EQ(wizard->paHTTP->isVisible(), !c.SSH);
                // Entered in the SSH case too, although its panel is hidden then. That is why the
                // saved URL is expected in both tunnel cases, and the default one only where this
                // page was skipped.
                wizard->frmConnectHTTP->cbURL->setEditText(QStringLiteral("http://web.example/p.php"));
                Click(wizard->buNext);
            }
            ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
            EXPECT_EQ(wizard->pcFinish->currentWidget(), wizard->tsSingleInfo);
            EXPECT_EQ(wizard->Listings, 0) << "one database needs no listing";
            EXPECT_FALSE(wizard->buNext->isEnabled());
            // The log file is entered before the database name on purpose: finishing the name
            // fills in the alias, and must not replace a log file the user has already given.
            wizard->chMetaLog->setChecked(true);
            wizard->edMetaLog->setText(QStringLiteral("/logs/mine.sql"));
            wizard->cbDBName->setEditText(QStringLiteral("/data/a.fdb"));
            // Setting the text from code does not make the line edit report the end of editing, so
            // the signal is sent by hand; the alias is expected right after it.
            emit wizard->cbDBName->lineEdit()->editingFinished();
            // The suggested alias names the tunnel: "/data/a.fdb on srv" alone when direct, with "
            // (SSH)" or " (HTTP)" added otherwise.
            const QString suffix = c.Use ? (c.SSH ? QStringLiteral(" (SSH)") : QStringLiteral(" (HTTP)")) : QString();
            EXPECT_EQ(wizard->edAlias->text(), QStringLiteral("/data/a.fdb on srv") + suffix);
            EXPECT_TRUE(wizard->buNext->isEnabled());
            Click(wizard->buNext);
        }));
        TTestDatabase* db = wizard->Database(0);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->GetName(), QByteArray("/data/a.fdb"));
        EXPECT_EQ(db->Type, c.Saved);
        EXPECT_EQ(db->MetaLogFile, QByteArray("/logs/mine.sql")) << "the entered log file is kept";
        EXPECT_NE(db->ScriptDir, QByteArray("/template/scripts")) << "the template's folders are not taken";
        // The gateway from the template is kept in all three cases, even where the connection
        // doesn't go through SSH.
        EXPECT_EQ(db->TSSHPart::Host, QStringLiteral("gate.example"));
        EXPECT_EQ(db->URL, c.Use ? QStringLiteral("http://web.example/p.php")
                                           : TConnectHTTPFrame::DefaultURL());
    }
}

} // namespace harlock::test
