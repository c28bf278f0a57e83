/*
 * Runs the explorer's actions on a live Firebird database built from kSchema and reads the system
 * tables back to see what they changed. A tree node is passed as a payload with kind, name, parent
 * and parent kind. Statements an action wants to apply go through CompileExecutorHook, which the
 * fixture points at its own attachment, while ExplorerActionHooks lets a test record the notices
 * sent to the tree. The two menu tests at the end need no database and build menus from a plain
 * context.
 */
#include "tests/servers/LiveServersSupport.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFExplorerActions.h"
#include "sqlparse/script/IFCompileStatements.h"

using namespace harlock;
using namespace harlock::test;

namespace {

// The order matters, because tables come before whatever uses them. B carries the index and both
// triggers. P_COPY reads A and writes B, so it needs exactly two grants, while P_ROWS touches no
// table and its SUSPEND marks its body in later checks.
const char* const kSchema[] = {
    "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(10))",
    "CREATE TABLE B (ID INTEGER, N VARCHAR(10))",
    "CREATE INDEX IX_B_ID ON B (ID)",
    "CREATE TRIGGER TR_B1 FOR B BEFORE INSERT AS BEGIN END",
    "CREATE TRIGGER TR_B2 FOR B BEFORE UPDATE AS BEGIN END",
    "CREATE PROCEDURE P_COPY AS DECLARE I INTEGER; BEGIN FOR SELECT ID FROM A INTO :I DO"
    " INSERT INTO B (ID) VALUES (:I); END",
    "CREATE PROCEDURE P_ROWS RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END",
    "CREATE VIEW V_A (ID) AS SELECT ID FROM A",
    "CREATE GENERATOR G",
    "CREATE EXCEPTION E_BAD 'bad'",
};

class ExplorerActions : public LiveServersTest {
protected:
    ExplorerActions() : LiveServersTest("servers_actions", kSchema) {}
    void SetUp() override
    {
        LiveServersTest::SetUp();
        // Without a Fixture there is no attachment to run statements on, so the executor hook
        // keeps its earlier value.
        if (!Fixture)
            return;
        // Applied changes run on the test's own attachment.
        CompileExecutorHook() = [this](QObject*, TIFCompileSequence* sequence, QObject*, bool,
                                       int32_t, int32_t, bool) {
            // Statements run in sequence order and the first failure ends the run with false.
            // Those before it have already been executed.
            for (int64_t i = 0; i < sequence->Count(); ++i) {
                QString sql = sequence->GetItem(i)->GetSQLText().trimmed();
                // The closing semicolon belongs to the script, not to the statement sent to the
                // server. Only the last character is cut, so semicolons inside a procedure body
                // stay.
                if (sql.endsWith(QLatin1Char(';')))
                    sql.chop(1);
                if (!Fixture->admin.exec(sql))
                    return false;
            }
            return true;
        };
    }
    void TearDown() override
    {
        // The hooks are global and hold lambdas that capture locals of the test body or the
        // fixture itself. Both must be reset here, or a later call would reach objects that no
        // longer exist.
        ExplorerActionHooks() = {};
        CompileExecutorHook() = FSavedExecutor;
        LiveServersTest::TearDown();
    }
    // One value of the system tables, read on a fresh attachment.
    QString Scalar(const QString& sql)
    {
        IscTestDb reader;
        // Failures come back as marker texts, not as an empty string, so a failed comparison shows
        // whether attaching or the query went wrong.
        if (!reader.attach(FbTestEnv::get().remote(Fixture->path)))
            return QStringLiteral("<no attach>");
        QList<QStringList> rows;
        if (!reader.query(sql, &rows) || rows.isEmpty())
            return QStringLiteral("<none>");
        // Takes the first column of the first row. Trimming removes the blanks with which
        // fixed-length system columns are padded.
        return rows[0].value(0).trimmed();
    }
    // Finds the object behind a node and returns the kind the tree should now show for it, or -1
    // when there is no such object. Callers pass the kind they expect after a change, for example
    // 88 for a trigger that was just switched off.
    int32_t NodeKindOf(int32_t kind, const char* name, const char* parent = "", int32_t parentKind = -1)
    {
        auto payload = Payload(kind, name, parent, parentKind);
        TMetaObject* object = Server.FindMetaObject(payload.get(), nullptr);
        // Refreshed first, so that the answer reflects the database after the action and not what
        // the object held before.
        if (object)
            object->Refresh();
        return object ? Server.GetItemNodeKind(object) : -1;
    }
    // Initialised when the fixture is constructed, which is before SetUp replaces the hook, so
    // TearDown can put the earlier executor back.
    TCompileExecutorHook FSavedExecutor = CompileExecutorHook();
};

} // namespace

TEST_F(ExplorerActions, TriggersProcedureAndIndexGoInactiveAndBack)
{
    QStringList notices, refreshes, shown;
    // Each recorder writes its call as one text, so a single list comparison checks the arguments,
    // the order and the number of calls.
    ExplorerActionHooks().NotifyObjectChanged = [&](const QString& name, int32_t group,
                                                    int32_t subGroup, TMetaDatabase*) {
        notices.append(QStringLiteral("%1 %2 %3").arg(name).arg(group).arg(subGroup));
    };
    ExplorerActionHooks().RefreshObjects = [&](int32_t group, TMetaDatabase*,
                                               const QStringList& names) {
        refreshes.append(QString::number(group) + QLatin1Char(' ') + names.join(QLatin1Char(',')));
    };
    ExplorerActionHooks().ShowObjectNode = [&](const QString& name, int32_t kind, TMetaDatabase*) {
        shown.append(QStringLiteral("%1 %2").arg(name).arg(kind));
    };
    const QString triggerState =
        QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '%1'");
    // Two triggers of one table: the table is told once.
    auto t1 = Payload(60, "TR_B1", "B", 2);
    auto t2 = Payload(60, "TR_B2", "B", 2);
    // Both triggers go into one call. That gives one refresh naming both, "39 TR_B1,TR_B2", but a
    // single notice and a single shown node for their table B.
    ASSERT_TRUE(ToggleActiveState({t1.get(), t2.get()}));
    // RDB$TRIGGER_INACTIVE holds 1 for an inactive trigger and 0 for an active one.
    EXPECT_EQ(Scalar(triggerState.arg("TR_B1")), QStringLiteral("1"));
    EXPECT_EQ(Scalar(triggerState.arg("TR_B2")), QStringLiteral("1"));
    EXPECT_EQ(notices, QStringList{QStringLiteral("B 1 39")});
    EXPECT_EQ(refreshes, QStringList{QStringLiteral("39 TR_B1,TR_B2")});
    EXPECT_EQ(shown, QStringList{QStringLiteral("B 2")});
    EXPECT_EQ(NodeKindOf(88, "TR_B1", "B", 2), 88);
    // The way back starts from kind 88, the kind the node has now that the trigger is inactive;
    // afterwards the node is of kind 60 again.
    auto back = Payload(88, "TR_B1", "B", 2);
    ASSERT_TRUE(ToggleActiveState({back.get()}));
    EXPECT_EQ(Scalar(triggerState.arg("TR_B1")), QStringLiteral("0"));
    EXPECT_EQ(NodeKindOf(60, "TR_B1", "B", 2), 60);

    // A procedure (Firebird keeps no inactive flag: the body moves aside).
    const QString source = QStringLiteral(
        "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P_ROWS'");
    auto procedure = Payload(26, "P_ROWS");
    ASSERT_TRUE(ToggleActiveState({procedure.get()}));
    // While inactive, the stored source has EXIT in place of the body with SUSPEND. Switching back
    // must restore that body, so SUSPEND has to reappear.
    EXPECT_FALSE(Scalar(source).contains(QStringLiteral("SUSPEND")));
    EXPECT_TRUE(Scalar(source).contains(QStringLiteral("EXIT")));
    auto procedureBack = Payload(262, "P_ROWS");
    ASSERT_TRUE(ToggleActiveState({procedureBack.get()}));
    EXPECT_TRUE(Scalar(source).contains(QStringLiteral("SUSPEND"))) << Scalar(source).toStdString();
    EXPECT_EQ(NodeKindOf(26, "P_ROWS"), 26);

    // An index.
    const QString indexState =
        QStringLiteral("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_B_ID'");
    // The trigger and procedure steps have filled these lists, so they are emptied before the
    // index is checked. refreshes is not compared again and can keep its entries.
    notices.clear();
    shown.clear();
    // Indexes have their own toggle but follow the same pattern: kind 5 turns into 125 and back,
    // and the table that owns the index is notified.
    auto index = Payload(5, "IX_B_ID", "B", 2);
    ASSERT_TRUE(ToggleIndexActive(index.get()));
    EXPECT_EQ(Scalar(indexState), QStringLiteral("1"));
    EXPECT_EQ(NodeKindOf(125, "IX_B_ID", "B", 2), 125);
    EXPECT_EQ(notices, QStringList{QStringLiteral("B 1 3")});
    EXPECT_EQ(shown, QStringList{QStringLiteral("B 2")});
    auto indexBack = Payload(125, "IX_B_ID", "B", 2);
    ASSERT_TRUE(ToggleIndexActive(indexBack.get()));
    EXPECT_EQ(Scalar(indexState), QStringLiteral("0"));
    EXPECT_EQ(NodeKindOf(5, "IX_B_ID", "B", 2), 5);
    // Nodes that do not fit do nothing.
    auto missing = Payload(60, "NO_SUCH", "B", 2);
    EXPECT_FALSE(ToggleActiveState({missing.get()}));
    // The same payload fails here for a second reason as well: it describes a trigger, not an
    // index.
    EXPECT_FALSE(ToggleIndexActive(missing.get()));
}

TEST_F(ExplorerActions, RecomputeChangesTheStatistics)
{
    // The ten IDs are all different, which makes the expected statistics easy to work out: one
    // divided by the number of distinct keys, 1 / 10 = 0.1.
    for (int i = 0; i < 10; ++i)
        Exec(QStringLiteral("INSERT INTO B (ID) VALUES (%1)").arg(i));
    const QString statistics =
        QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_B_ID'");
    // Firebird does not update this value on insert, so it still describes the index as it was
    // before the ten rows.
    const QString before = Scalar(statistics);
    auto index = Payload(5, "IX_B_ID", "B", 2);
    ASSERT_TRUE(RecomputeIndexStatistics(index.get()));
    const QString after = Scalar(statistics);
    EXPECT_NE(after, before);
    // Compared with a tolerance, because the value is a floating-point number that has passed
    // through text.
    EXPECT_NEAR(after.toDouble(), 0.1, 1e-6);
    for (int i = 10; i < 20; ++i)
        Exec(QStringLiteral("INSERT INTO B (ID) VALUES (%1)").arg(i));
    auto table = Payload(2, "B");
    // Recomputing by table must reach IX_B_ID too. With twenty distinct IDs the value falls to 1 /
    // 20 = 0.05.
    ASSERT_TRUE(RecomputeTableIndices(table.get()));
    EXPECT_NEAR(Scalar(statistics).toDouble(), 0.05, 1e-6);
    EXPECT_TRUE(RecomputeDatabaseIndices(&Db()));
    EXPECT_FALSE(RecomputeDatabaseIndices(nullptr));
}

TEST_F(ExplorerActions, AutograntRunsWhatTheGrantsSay)
{
    QStringList ran;
    // Replaces the fixture's executor with one that also records each statement. Exec still runs
    // them, because the privileges are read back from the database below. TearDown restores the
    // hook.
    CompileExecutorHook() = [&](QObject*, TIFCompileSequence* sequence, QObject*, bool, int32_t,
                                int32_t, bool) {
        for (int64_t i = 0; i < sequence->Count(); ++i) {
            QString sql = sequence->GetItem(i)->GetSQLText().trimmed();
            if (sql.endsWith(QLatin1Char(';')))
                sql.chop(1);
            ran.append(sql);
            Exec(sql);
        }
        return true;
    };
    // The expected statements come straight from BuildAutoGrants, so the test checks that the node
    // action runs exactly that list, in that order, and does not repeat the wording of the grants
    // here.
    TIFCompileSequence expected(nullptr);
    BuildAutoGrants(&Db(), &expected, QStringLiteral("P_COPY"), 8);
    ASSERT_GT(expected.Count(), 0);
    auto payload = Payload(26, "P_COPY");
    ASSERT_TRUE(AutoGrantNode(payload.get()));
    QStringList wanted;
    for (int64_t i = 0; i < expected.Count(); ++i) {
        QString sql = expected.GetItem(i)->GetSQLText().trimmed();
        sql.chop(1);
        wanted.append(sql);
    }
    EXPECT_EQ(ran, wanted);
    const QString privileges = QStringLiteral(
        "SELECT LIST(TRIM(RDB$RELATION_NAME) || ':' || TRIM(RDB$PRIVILEGE), ' ') FROM "
        "(SELECT RDB$RELATION_NAME, RDB$PRIVILEGE FROM RDB$USER_PRIVILEGES WHERE RDB$USER = "
        "'P_COPY' ORDER BY 1, 2)");
    EXPECT_EQ(Scalar(privileges), QStringLiteral("A:S B:I"));
    // The procedures folder grants for every procedure; P_ROWS needs nothing.
    ran.clear();
    auto folder = Payload(38, "");
    AutoGrantNode(folder.get());
    // The list is the same as for P_COPY alone. The statements are issued again even though the
    // rights already exist.
    EXPECT_EQ(ran, wanted);
}

TEST_F(ExplorerActions, AllowedActionsAndAlterScripts)
{
    struct Case {
        int32_t kind;
        const char* name;
        const char* parent;
        int32_t parentKind;
        // The bit positions expected in the result, not the mask itself; the loop below turns them
        // into one.
        QList<int> kinds;
    };
    // Bits 0, 1 and 9 are set, which is 1 + 2 + 512 = 515. GetAllowedActions both adds to this
    // mask and removes from it: table A loses bit 9 and gains 2, 3 and 15.
    const uint32_t base = (1u << 0) | (1u << 1) | (1u << 9);
    const Case cases[] = {
        {2, "A", "", -1, {0, 1, 2, 3, 15}},
        {28, "V_A", "", -1, {0, 1, 2, 3, 9, 15}},
        {26, "P_ROWS", "", -1, {0, 1, 2, 3, 7, 8, 9, 10, 12}},
        {26, "P_COPY", "", -1, {0, 7, 8, 9, 10, 12}},
        {59, "G", "", -1, {0, 8, 10}},
        {87, "E_BAD", "", -1, {0, 8, 9, 10}},
        {4, "N", "A", 2, {0, 8, 10}},
        {4, "ID", "V_A", 28, {0}},
        {60, "TR_B1", "B", 2, {0, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        auto payload = Payload(c.kind, c.name, c.parent, c.parentKind);
        uint32_t mask = 0;
        // For P_COPY the positions 0, 7, 8, 9, 10 and 12 give 1 + 128 + 256 + 512 + 1024 + 4096 =
        // 6017. P_ROWS, which returns rows, has bits 1, 2 and 3 in addition.
        for (int kind : c.kinds)
            mask |= 1u << kind;
        EXPECT_EQ(GetAllowedActions(payload.get(), base), mask) << c.kind << " " << c.name;
    }
    auto exception = Payload(87, "E_BAD");
    // The script for an exception drops it and creates it again, with a semicolon and an empty
    // line between the two statements. A procedure below is altered in place with its full body.
    const QString exceptionScript = GetAlterScript(exception.get());
    EXPECT_TRUE(exceptionScript.startsWith(QStringLiteral("DROP EXCEPTION E_BAD")))
        << exceptionScript.toStdString();
    EXPECT_TRUE(exceptionScript.contains(QStringLiteral(";\r\n\r\nCREATE EXCEPTION E_BAD")))
        << exceptionScript.toStdString();
    // A generator has no alter script and gives an empty string, as does a role that does not
    // exist. The temporary payload lives until the end of the statement, so the pointer stays
    // valid during the call.
    EXPECT_EQ(GetAlterScript(Payload(59, "G").get()), QString());
    auto procedure = Payload(26, "P_ROWS");
    const QString procedureScript = GetAlterScript(procedure.get());
    EXPECT_TRUE(procedureScript.contains(QStringLiteral("ALTER PROCEDURE"))) << procedureScript.toStdString();
    EXPECT_TRUE(procedureScript.contains(QStringLiteral("SUSPEND")));
    EXPECT_EQ(GetAlterScript(Payload(54, "NO_ROLE").get()), QString());
}

TEST_F(ExplorerActions, DebugSourcesAndUserManagerHost)
{
    QString source;
    ASSERT_TRUE(GetDebugSource(Payload(26, "P_ROWS").get(), source));
    EXPECT_TRUE(source.contains(QStringLiteral("P_ROWS"))) << source.toStdString();
    EXPECT_TRUE(source.contains(QStringLiteral("SUSPEND"))) << source.toStdString();
    auto query = Payload(187, "Q1");
    // For a query node the text comes from the payload itself and must be returned unchanged.
    query->SourceText = QStringLiteral("EXECUTE BLOCK AS BEGIN END");
    ASSERT_TRUE(GetDebugSource(query.get(), source));
    EXPECT_EQ(source, QStringLiteral("EXECUTE BLOCK AS BEGIN END"));
    // A table has no source to debug, and a procedure that cannot be found has none either; both
    // answer false.
    EXPECT_FALSE(GetDebugSource(Payload(2, "A").get(), source));
    EXPECT_FALSE(GetDebugSource(Payload(26, "NO_SUCH").get(), source));

    const TUserManagerTarget target = UserManagerTarget(Payload(2, "A").get(), {});
    EXPECT_EQ(target.HostName, QString::fromUtf8(Db().GetHost()));
    // Without a node the target is taken from the text, split at the colon: "srv:3051" gives host
    // "srv" and port "3051". With neither node nor text the target stays at its defaults.
    EXPECT_EQ(UserManagerTarget(nullptr, QStringLiteral("srv:3051")),
              (TUserManagerTarget{QStringLiteral("srv"), QStringLiteral("3051"), 0}));
    EXPECT_EQ(UserManagerTarget(nullptr, {}), TUserManagerTarget{});
    // Firebird has no embedded user authentication: the toggle does nothing.
    EXPECT_FALSE(ToggleEua(&Db()));
    EXPECT_FALSE(ToggleEua(nullptr));
    // State 2 is the one that adds the "Disable EUA" item in the menu test below, so it must not
    // be reported for a Firebird database.
    EXPECT_FALSE(TaskMenuContextOf(Payload(1000, "").get()).EuaState == 2);
}

TEST(ExplorerTasksMenu, ItemsPerNodeKind)
{
    TTaskMenuContext context;
    // Hides two server actions and shows every other one. That is why neither of them appears in
    // the expected list for kind 11.
    context.IsVisible = [](const QString& action) {
        return action != QLatin1String("aServerProps") && action != QLatin1String("aServerLog");
    };
    using Items = QList<TTaskMenuItem>;
    auto item = [](const char* action, bool group = false, const char* caption = "",
                   bool enabled = true) {
        // The defaults describe a plain item: no group flag, an empty caption and enabled. Rows
        // spell out only what differs, such as a caption that depends on the object's state.
        return TTaskMenuItem{QString::fromLatin1(action), group, QString::fromUtf8(caption),
                             enabled};
    };
    struct Case {
        int32_t kind;
        // Adjusts the context for one row. An empty function leaves it as prepared above.
        std::function<void(TTaskMenuContext&)> set;
        Items items;
    };
    const Case cases[] = {
        {2, {},
         {item("aReorderFields"), item("aRecomputeAllofTable"), item("aTruncateTable"),
          item("aCreateSIUDProcs", true), item("aCreateView"), item("aGrants", true),
          item("aDependencies", true), item("aSearch")}},
        {5, {}, {item("aActivateIndex", false, "Set Index Inactive"), item("aRecompute", true)}},
        {125, {}, {item("aActivateIndex", false, "Set Index Active"), item("aRecompute", true)}},
        {11, {},
         {item("aUserManager"), item("aEventsList", true), item("aIBMessager")}},
        {26, [](TTaskMenuContext& c) {
             // These two fields add aCreateView to the procedure menu; the next row has the same
             // kind without them and lacks that item.
             c.Firebird25Capable = true;
             c.SelectableProcedure = true;
         },
         {item("aGrants"), item("aAutoGrants"), item("aDebug", true), item("aCreateView", true),
          item("aDependencies", true), item("aSearch")}},
        {26, {},
         {item("aGrants"), item("aAutoGrants"), item("aDebug", true), item("aDependencies", true),
          item("aSearch")}},
        {28, {},
         {item("aGrants"), item("aAutoGrants"), item("aDependencies", true), item("aSearch")}},
        {60, {},
         {item("aActivateTrigger", false, "Set Trigger Inactive"), item("aAutoGrants", true),
          item("aDebug", true), item("aDependencies", true)}},
        {88, {},
         {item("aActivateTrigger", false, "Set Trigger Active"), item("aAutoGrants", true),
          item("aDebug", true)}},
        {144, {}, {}},
        {144, [](TTaskMenuContext& c) {
             // The same kind gives an empty menu in the row above, where neither a connection nor
             // a journal is set.
             c.Connected = true;
             c.HasJournal = true;
         },
         {item("aSweepJournal")}},
        {187, [](TTaskMenuContext& c) { c.StatementFlags = 2 | 4; },
         {item("aCreateProcedure"), item("aCreateView")}},
        {224, [](TTaskMenuContext& c) { c.StatementFlags = 1 | 2; },
         {item("aCreateProcedure"), item("aDebug", true)}},
        {59, [](TTaskMenuContext& c) { c.ObjectOrGroupKind = true; },
         {item("aDependencies"), item("aSearch")}},
        {38, {}, {item("aAutoGrants")}},
        {1000, [](TTaskMenuContext& c) {
             // Compare with the last row, which has no connection. There aRecomputeAllofBase and
             // aGrantManager remain but are disabled, and aDBInfo is gone, so aTableChanges
             // carries the group flag in its place.
             c.Connected = true;
             c.Firebird21Capable = true;
             c.EuaState = 2;
         },
         {item("aBackup"), item("aRestore"), item("aDBValidation", true), item("aDBStatistics"),
          item("aStartStopDB", true), item("aRecomputeAllofBase", true), item("aPurgeDatabase"),
          item("aExtractDB", true), item("aPrintMetadata"), item("aHtmlReport"),
          item("aToDoList", true), item("aRoleManager", true), item("aGrantManager"),
          item("aDBInfo", true), item("aTableChanges"),
          item("aEnableEUA", true, "Disable EUA")}},
        {0, {},
         {item("aBackup"), item("aRestore"), item("aDBValidation", true), item("aDBStatistics"),
          item("aStartStopDB", true), item("aRecomputeAllofBase", true, "", false),
          item("aPurgeDatabase"), item("aExtractDB", true), item("aPrintMetadata"),
          item("aHtmlReport"), item("aToDoList", true), item("aRoleManager", true),
          item("aGrantManager", false, "", false), item("aTableChanges", true)}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so settings made for one case do not reach the next.
        TTaskMenuContext current = context;
        if (c.set)
            c.set(current);
        const Items items = BuildTasksMenu(c.kind, current);
        EXPECT_EQ(items.size(), c.items.size()) << "kind " << c.kind;
        // A size mismatch does not stop the test, so the loop runs only to the shorter length. The
        // items both lists have are still compared without reading past either end.
        for (qsizetype i = 0; i < qMin(items.size(), c.items.size()); ++i)
            EXPECT_EQ(items[i], c.items[i])
                << "kind " << c.kind << " item " << i << " " << items[i].Action.toStdString();
    }
}

TEST(ExplorerTasksMenu, ToolsOfLaterLibrariesWaitForTheirCreators)
{
    // IsVisible is left unset here, so what appears depends on the registered creators.
    TTaskMenuContext context;
    auto actions = [&] {
        QStringList names;
        for (const TTaskMenuItem& item : BuildTasksMenu(11, context))
            names.append(item.Action);
        return names;
    };
    EXPECT_TRUE(actions().isEmpty());
    // The creator makes nothing. Being registered under this name is enough to bring the item into
    // the menu.
    RegisterFormCreator(creators::kUserManager, [](TObjectRequest&) -> QObject* { return nullptr; });
    EXPECT_EQ(actions(), QStringList{QStringLiteral("aUserManager")});
    // The registry is global and this test has no fixture to tidy up, so the entry is removed by
    // hand.
    UnregisterFormCreator(creators::kUserManager);
    // The actions built here are always there.
    const QList<TTaskMenuItem> index = BuildTasksMenu(5, context);
    ASSERT_EQ(index.size(), 2);
    EXPECT_EQ(index[1].Action, QStringLiteral("aRecompute"));
}
