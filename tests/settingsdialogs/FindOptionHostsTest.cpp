// The option search over registered hosts and databases: a found host option goes to the
// host of the connected databases, picked when there are several.

#include "settingsdialogs/FindOptionFm.h"

#include "settingsdialogs/FindOptionF.h"
#include "tests/support/ScopedCreator.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "servers/BaseServer.h"
#include "servers/ClassFactory.h"
#include "servers/DatabasePropertiesF.h"
#include "servers/IBHostOptionsF.h"
#include "servers/IFServer.h"
#include "shell/GlobalDm.h"
#include "tests/settings/SettingsTestSupport.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// A registration that counts as connected without a server.
class TMarkedDatabase : public TIFDatabase {
public:
    using TIFDatabase::TIFDatabase;
    bool GetConnected() const override { return Connected; }
    bool Connected = false;
};

// Records instead of opening anything: the runner set in SetUp writes each shown option to Runs as
// "dialog|host|control", and the Pick hook writes each host question to Picks as "caption:names".
class FindOptionHosts : public test::SettingsTest {
protected:
    void SetUp() override
    {
        test::SettingsTest::SetUp();
        // The installer gets pointers to Server and Factory. Both are declared before FInstaller,
        // so they outlive it even without the reset in TearDown.
        FInstaller = std::make_unique<TServerKindInstaller>(&Server, &Factory);
        CreateAppSettings();
        FSavedBaseName = ProgramBaseName();
        // The process id keeps test processes that run at the same time on different names.
        SetProgramBaseName(QStringLiteral("harlock-findoption-%1").arg(QCoreApplication::applicationPid()));
        Global = std::make_unique<TdmGlobal>();
        InstallFindOption();
        RegisterFormCreator(creators::kHostRegistrationDialog,
                            [](QObject*) -> QObject* { return CreateForm<TfmIBRegHostOptions>(); });
        SetFoundOptionRunner([this](QObject* dialog, const TFoundOption& option, const QString& name) {
            Runs << dialog->objectName() + QLatin1Char('|') + name + QLatin1Char('|') + option.ControlName;
            return true;
        });
        // The last name is chosen, not the first, so a wrongly taken default shows: of
        // "alpha,beta" the run must go to "beta".
        FindOptionHooks().Pick = [this](const QStringList& names, const QString& caption, QString& chosen) {
            Picks << caption + QLatin1Char(':') + names.join(QLatin1Char(','));
            chosen = names.last();
            return true;
        };
    }
    void TearDown() override
    {
        // Undone in exactly the reverse order of SetUp. The hook and the runner go first because
        // their lambdas capture this fixture.
        FindOptionHooks() = {};
        SetFoundOptionRunner(nullptr);
        UnregisterFormCreator(creators::kHostRegistrationDialog);
        RemoveFindOption();
        Global.reset();
        SetProgramBaseName(FSavedBaseName);
        FreeAppSettings();
        FInstaller.reset();
        test::SettingsTest::TearDown();
    }
    // Adds one database to the repository of Global, which must exist. The file name comes from
    // the alias: "a1" gives /data/a1.fdb, so two databases on one host differ in both.
    void Register(const char* host, const char* alias, bool connected)
    {
        auto* repository = qobject_cast<TIFRepository*>(Global->Repository());
        auto* database = CreateMetaObject<TMarkedDatabase>(repository->GetDatabases());
        database->SetHost(host);
        database->SetProtocol(TCP);
        database->SetName(QByteArray("/data/") + alias + ".fdb");
        database->SetAlias(alias);
        database->Connected = connected;
    }
    // Finds a host option and shows it.
    void ShowHostOption()
    {
        // A new frame for each call, so that its index is built with the databases registered at
        // that moment.
        std::unique_ptr<TFindOptionFrame> frame(CreateFindOptionFrame(nullptr, nullptr, true));
        ASSERT_GT(frame->Finders(okHostRegistration).size(), 0);
        const TOptionFinder& first = frame->Finders(okHostRegistration).first();
        // The query is taken from the index itself, so the test depends on no particular caption
        // of the host dialog.
        frame->edOption->setText(first.Texts.first().first);
        frame->Search();
        // The same text may also match options of other kinds. Row i of the list belongs to
        // Matches()[i], so the first host match gives the row to focus.
        for (int i = 0; i < frame->Matches().size(); ++i)
            if (frame->Matches()[i].Finder->OptionKind == okHostRegistration) {
                frame->tlAvailableOptions->Items(i)->SetFocused(true);
                break;
            }
        // A failed ASSERT leaves only this helper; the calling test goes on and then fails on its
        // own comparisons.
        ASSERT_EQ(frame->CurrentOptionKind(), int(okHostRegistration));
        Option = frame->CurrentOption().ControlName;
        frame->ShowOption();
    }

    TIFServer Server;
    TIBClassFactory Factory;
    std::unique_ptr<TdmGlobal> Global;
    QStringList Runs, Picks;
    QString Option;

private:
    std::unique_ptr<TServerKindInstaller> FInstaller;
    QString FSavedBaseName;
};

TEST_F(FindOptionHosts, AHostOptionGoesToTheHostOfTheConnectedDatabases)
{
    struct TCase {
        QList<std::tuple<const char*, const char*, bool>> Databases;
        QStringList Picks;
        QString Host;
    };
    const QString request = creators::kHostRegistrationDialog;
    // Two connected databases on alpha count as one host, so nothing is asked. Connected alpha and
    // beta bring the question. With no connected database there is neither a question nor a run.
    const TCase cases[] = {
        {{{"alpha", "a1", true}, {"alpha", "a2", true}, {"beta", "b", false}}, {}, "alpha"},
        {{{"alpha", "a1", true}, {"beta", "b", true}}, {"Select Host:alpha,beta"}, "beta"},
        {{{"alpha", "a1", false}}, {}, {}},
    };
    for (const TCase& c : cases) {
        Global->GetDatabases()->Clear();
        for (const auto& [host, alias, connected] : c.Databases)
            Register(host, alias, connected);
        Runs.clear();
        Picks.clear();
        ShowHostOption();
        EXPECT_EQ(Picks, c.Picks);
        // An empty host stands for no run at all. Otherwise exactly one is expected, for the
        // second case the dialog's name, "beta" and the control kept in Option.
        EXPECT_EQ(Runs, c.Host.isEmpty() ? QStringList() : QStringList{request + '|' + c.Host + '|' + Option})
            << c.Host.toStdString();
    }
}

// The database properties are searched only while a registered database is connected.
TEST_F(FindOptionHosts, TheIndexTakesTheDatabasePropertiesOfAConnectedDatabase)
{
    test::TScopedCreator properties(creators::kDatabaseProperties,
                                    [](TObjectRequest&) -> QObject* { return CreateForm<TfmDatabaseProperties>(); });
    struct TCase {
        bool Registered, Connected, Indexed;
    };
    // Registered alone is not enough: only the third case, registered and connected, has database
    // finders. The host finders are there in all three.
    for (const TCase& c : {TCase{false, false, false}, TCase{true, false, false}, TCase{true, true, true}}) {
        Global->GetDatabases()->Clear();
        if (c.Registered)
            Register("alpha", "a", c.Connected);
        std::unique_ptr<TFindOptionFrame> frame(CreateFindOptionFrame(nullptr, nullptr, true));
        EXPECT_GT(frame->Finders(okHostRegistration).size(), 0) << "the server kind has host option finders";
        EXPECT_EQ(frame->Finders(okDatabaseProperties).size() > 0, c.Indexed) << c.Registered << c.Connected;
    }
}

} // namespace
