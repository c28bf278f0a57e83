/*
 * Checks the helper functions behind the object editors: type lists, array bounds, generated names
 * and bodies, grants, field copies, file associations and statement analysis. The
 * EditorHelperRoutines tests need no server and work on plain text or on metadata objects built in
 * memory, while the EditorHelpers fixture runs on a live database made from kSchema. Where a
 * helper asks the user or reports a change it calls a global hook, which the test fills with a
 * lambda that records the call and answers it. Many tests are tables of cases run in a loop, so a
 * new case is usually one more line.
 */
#include "tests/servers/LiveServersSupport.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QFile>
#include <QTemporaryDir>

using namespace harlock;
using namespace harlock::test;

namespace {

// The statements run in this order, so the tables come before what uses them. T_ID_GEN, BI_T_ID,
// IDX_B and MY_INDEX are there to occupy names that the generators would otherwise choose, and the
// quoted "Label" gives a column whose case must survive. The procedure is one entry made of two
// adjacent literals; a comma between them would split it into two broken statements.
const char* const kSchema[] = {
    "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(10))",
    "CREATE TABLE B (ID INTEGER, N VARCHAR(10))",
    "CREATE TABLE T (ID INTEGER NOT NULL, \"Label\" VARCHAR(20))",
    "INSERT INTO T VALUES (1, 'one')",
    "INSERT INTO T VALUES (2, 'two')",
    "CREATE GENERATOR T_ID_GEN",
    "CREATE PROCEDURE P_COPY AS DECLARE I INTEGER; BEGIN FOR SELECT ID FROM A INTO :I DO"
    " INSERT INTO B (ID) VALUES (:I); END",
    "CREATE TRIGGER BI_T_ID FOR T BEFORE INSERT AS BEGIN END",
    "CREATE INDEX IDX_B ON B (N)",
    "CREATE INDEX MY_INDEX ON A (N)",
};

class EditorHelpers : public LiveServersTest {
protected:
    EditorHelpers() : LiveServersTest("servers_helpers", kSchema) {}
    // The hooks hold lambdas that refer to locals of the finished test, so they are emptied before
    // the base class tears anything down that might call them.
    void TearDown() override
    {
        EditorHelperHooks() = {};
        LiveServersTest::TearDown();
    }
};

// Keeps the type names in their order and drops the number paired with each.
QStringList Names(const QList<QPair<QString, int32_t>>& list)
{
    QStringList names;
    for (const auto& entry : list)
        names.append(entry.first);
    return names;
}

} // namespace

TEST(EditorHelperRoutines, DataTypesPerDialectAndServer)
{
    struct Case {
        int serverKind;
        double version;
        int dialect;
        int32_t nodeKind;
        QStringList types;
    };
    // The full list of Firebird 3.0 in dialect 3, shared by the two node kinds that offer the same
    // types there.
    const QStringList dialect3 = {"SMALLINT", "INTEGER", "BIGINT", "BOOLEAN", "FLOAT",
                                  "DOUBLE PRECISION", "NUMERIC", "DECIMAL", "DATE", "TIME",
                                  "TIMESTAMP", "CHAR", "VARCHAR", "BLOB"};
    // Each case moves one or two conditions. Dialect 1 loses BIGINT, TIME and TIMESTAMP; BOOLEAN
    // appears for Firebird 3.0 and InterBase 7.5 but not for Firebird 2.5 or InterBase 6.0;
    // neither InterBase case has BIGINT. Node kind 123 loses BLOB on InterBase only, kind 61 adds
    // CSTRING, and kind 127 adds PARAMETER after that.
    const Case cases[] = {
        {skFirebird, 3.0, 3, 4, dialect3},
        {skFirebird, 3.0, 1, 4,
         {"SMALLINT", "INTEGER", "BOOLEAN", "FLOAT", "DOUBLE PRECISION", "NUMERIC", "DECIMAL",
          "DATE", "CHAR", "VARCHAR", "BLOB"}},
        {skFirebird, 3.0, 3, 123, dialect3},
        {skInterBase, 7.5, 3, 123,
         {"SMALLINT", "INTEGER", "BOOLEAN", "FLOAT", "DOUBLE PRECISION", "NUMERIC", "DECIMAL",
          "DATE", "TIME", "TIMESTAMP", "CHAR", "VARCHAR"}},
        {skInterBase, 6.0, 3, 4,
         {"SMALLINT", "INTEGER", "FLOAT", "DOUBLE PRECISION", "NUMERIC", "DECIMAL", "DATE", "TIME",
          "TIMESTAMP", "CHAR", "VARCHAR", "BLOB"}},
        {skFirebird, 2.5, 3, 127,
         {"SMALLINT", "INTEGER", "BIGINT", "FLOAT", "DOUBLE PRECISION", "NUMERIC", "DECIMAL",
          "DATE", "TIME", "TIMESTAMP", "CHAR", "VARCHAR", "BLOB", "CSTRING", "PARAMETER"}},
        {skFirebird, 2.5, 3, 61,
         {"SMALLINT", "INTEGER", "BIGINT", "FLOAT", "DOUBLE PRECISION", "NUMERIC", "DECIMAL",
          "DATE", "TIME", "TIMESTAMP", "CHAR", "VARCHAR", "BLOB", "CSTRING"}},
    };
    for (const Case& c : cases) {
        // Created without an owner, so the unique_ptr deletes it at the end of each pass and no
        // case inherits the identity of the one before.
        std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
        db->SetServerIdentity(c.serverKind, c.version);
        // Offline, the database takes its dialect from the value set below instead of asking a
        // server, so a case can describe any version.
        db->SetOffline(true);
        db->SetOfflineSQLDialect(c.dialect);
        db->SetIsArgOfColumnSupported(c.version >= 3.0);
        QList<QPair<QString, int32_t>> list;
        FillDataTypeList(list, db.get(), c.nodeKind);
        EXPECT_EQ(Names(list), c.types)
            << c.serverKind << " " << c.version << " dialect " << c.dialect << " kind "
            << c.nodeKind;
    }
    QList<QPair<QString, int32_t>> list;
    // A missing database still yields a list, so a caller can fill its box before a database is
    // chosen.
    FillDataTypeList(list, nullptr, 4);
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list[1], (QPair<QString, int32_t>{QStringLiteral("INTEGER"), 1}));
}

TEST(EditorHelperRoutines, ArrayDimensions)
{
    // One call of ParseArrayDimension: its result, the bounds it found and the text it leaves for
    // the next call.
    struct Step {
        bool valid;
        int32_t lower, upper;
        const char* rest;
    };
    struct Case {
        const char* text;
        std::vector<Step> steps;
    };
    // A dimension is lower:upper, or a single number counted from 1. For "1:10,5" the first call
    // returns 1 to 10 and leaves "5", the second returns 1 to 5 and leaves nothing, and the third
    // fails on the empty rest. A lower bound of 0 is accepted in "0:3", but "0:0" and the negative
    // "-1:3" are refused. A refused text is left exactly as it was.
    const Case cases[] = {
        {"1:10,5", {{true, 1, 10, "5"}, {true, 1, 5, ""}, {false, 0, 0, ""}}},
        {"0:0", {{false, 0, 0, "0:0"}}},
        {"0:3", {{true, 0, 3, ""}}},
        {"-1:3,2", {{false, 0, 0, "-1:3,2"}}},
        {"x", {{false, 0, 0, "x"}}},
        {"4,1:2", {{true, 1, 4, "1:2"}, {true, 1, 2, ""}}},
        {"", {{false, 0, 0, ""}}},
    };
    for (const Case& c : cases) {
        // Lives across the steps of a case, because each call removes the dimension it has read
        // together with its comma.
        QString text = QString::fromUtf8(c.text);
        for (const Step& step : c.steps) {
            int32_t lower = 0, upper = 0;
            EXPECT_EQ(ParseArrayDimension(text, lower, upper), step.valid) << c.text;
            // The bounds are compared for a successful call only; what a failed call leaves in
            // them is not fixed here.
            if (step.valid) {
                EXPECT_EQ(lower, step.lower) << c.text;
                EXPECT_EQ(upper, step.upper) << c.text;
            }
            EXPECT_EQ(text, QString::fromUtf8(step.rest)) << c.text;
        }
    }
    EXPECT_EQ(GetTriggerTypeCaption(3), QStringLiteral("After Update"));
    // A trigger type without a caption gives an empty text.
    EXPECT_EQ(GetTriggerTypeCaption(6), QString());
    EXPECT_EQ(MakeBlankString(3), QStringLiteral("   "));
    // 255 is the answer for "no such object". A blank name gets it even without a database, and an
    // unknown name gets it in the live test below.
    EXPECT_EQ(FindNamedObjectKind(QStringLiteral("  "), nullptr), 255);
}

TEST_F(EditorHelpers, AutoIncrementNamesFromTemplatesAreUnique)
{
    // A reference into the settings, so SetDefaults changes the templates the helpers read. The
    // expected names below depend on these defaults.
    TAutoIncTemplates& templates =
        qobject_cast<TTableSubItemTemplates*>(
            Settings()->GetObjTemplates()->GetTableTemplates()->GetSubItems())
            ->AutoInc;
    templates.SetDefaults();
    // T_ID_GEN and BI_T_ID exist already.
    EXPECT_EQ(MakeAutoIncGeneratorName("T", "ID", &Db()), QStringLiteral("T_ID_GEN1"));
    // No generator is called T_CODE_GEN, so the name is used without a number.
    EXPECT_EQ(MakeAutoIncGeneratorName("T", "CODE", &Db()), QStringLiteral("T_CODE_GEN"));
    EXPECT_EQ(MakeAutoIncTriggerName("T", "ID", &Db()), QStringLiteral("BI_T_ID1"));
    EXPECT_EQ(MakeAutoIncProcName("T", "ID", &Db()), QStringLiteral("T_ID_AUTOINC"));
    // Without a database there is neither a check for taken names nor a change of case: t and id
    // stay small beside the template's own _GEN.
    EXPECT_EQ(MakeAutoIncGeneratorName("t", "id", nullptr), QStringLiteral("t_id_GEN"));
    Db().SetCapitalizeNames(true);
    EXPECT_EQ(MakeAutoIncGeneratorName("t", "code", &Db()), QStringLiteral("T_CODE_GEN"));
    // Switched off again before the bodies are built, since capitalizing would turn Label into
    // LABEL and remove the need for quotes.
    Db().SetCapitalizeNames(false);
    // Label is quoted because of its mixed case, while T_ID_GEN can stand bare. The lines are
    // separated by CR LF, and the comparison is exact down to the indentation.
    EXPECT_EQ(MakeAutoIncTriggerBody("Label", "T_ID_GEN", &Db()),
              QStringLiteral("BEGIN\r\n  IF (NEW.\"Label\" IS NULL) THEN\r\n      NEW.\"Label\" = "
                             "GEN_ID(T_ID_GEN, 1);\r\nEND"));
    EXPECT_EQ(MakeAutoIncProcBody("G", &Db()),
              QStringLiteral("RETURNS (NEW_VALUE INTEGER)\r\nAS\r\nBEGIN\r\n  NEW_VALUE = "
                             "GEN_ID(G, 1);\r\nEND"));
    EXPECT_EQ(FindNamedObjectKind(QStringLiteral("A"), &Db()), 2);
    EXPECT_EQ(FindNamedObjectKind(QStringLiteral("P_COPY"), &Db()), 26);
    EXPECT_EQ(FindNamedObjectKind(QStringLiteral("NONE"), &Db()), 255);
}

TEST(EditorHelperRoutines, OwnerNameInTemplates)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The tag is found in any case and at each place it occurs, so "[OwnerName]_[ownername]"
    // becomes T1_T1. A text without the tag comes back unchanged.
    for (const Case& c : {Case{"IDX_[OwnerName]", "IDX_T1"}, Case{"[OwnerName]_[ownername]", "T1_T1"},
                          Case{"[OWNERNAME]X", "T1X"}, Case{"PLAIN", "PLAIN"}, Case{"", ""}})
        EXPECT_EQ(ReplaceOwnerName(QString::fromLatin1(c.text), QStringLiteral("T1")),
                  QString::fromLatin1(c.expected))
            << c.text;
    // With no collections to search, no name can be taken.
    EXPECT_EQ(MakeNameUniqueInCollections({}, QStringLiteral("N")), QStringLiteral("N"));
}

TEST_F(EditorHelpers, IndexNamesFromTheTemplateAreUniqueInTheDatabaseAndTheTable)
{
    // A reference to the template itself: assigning to it in the loop changes what
    // MakeNewIndexName reads, which is why a copy is saved and put back at the end.
    QByteArray& pattern = qobject_cast<TTableSubItemTemplates*>(
                              Settings()->GetObjTemplates()->GetTableTemplates()->GetSubItems())
                              ->IndexName;
    const QByteArray saved = pattern;
    struct Case {
        const char* pattern;
        const char* table;
        bool capitalize;
        const char* expected;
    };
    // MY_INDEX belongs to table A, but the case asks for table B and still gets MY_INDEX1, so the
    // name must be free in the whole database. In the last case capitalizing applies to the
    // finished name, prefix included: ix_a becomes IX_A.
    const Case cases[] = {
        {"IDX_[OwnerName]", "A", false, "IDX_A"},
        // IDX_B is taken in the database.
        {"IDX_[OwnerName]", "B", false, "IDX_B1"},
        {"[OwnerName]_[ownername]_IX", "A", false, "A_A_IX"},
        // Without the tag the template itself, numbered past the taken name.
        {"MY_INDEX", "B", false, "MY_INDEX1"},
        {"ix_[OwnerName]", "a", true, "IX_A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        pattern = c.pattern;
        Db().SetCapitalizeNames(c.capitalize);
        EXPECT_EQ(MakeNewIndexName(QString::fromLatin1(c.table), &Db()), QString::fromLatin1(c.expected));
    }
    Db().SetCapitalizeNames(false);
    pattern = saved;
}

TEST_F(EditorHelpers, AutoGrantsOfAProcedureAreWhatItUses)
{
    // Collects the statements without running them, so the grants can be compared as text.
    TIFCompileSequence sequence(nullptr);
    BuildAutoGrants(&Db(), &sequence, QStringLiteral("P_COPY"), 8);
    QStringList texts;
    for (int64_t i = 0; i < sequence.Count(); ++i)
        texts.append(sequence.GetItem(i)->GetSQLText().trimmed());
    // Sorted because the order of the grants does not matter here, only that there is one for the
    // table read and one for the table written.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("GRANT INSERT ON B TO PROCEDURE P_COPY;"),
                                  QStringLiteral("GRANT SELECT ON A TO PROCEDURE P_COPY;")}));
    // Other groups are not handled.
    TIFCompileSequence none(nullptr);
    BuildAutoGrants(&Db(), &none, QStringLiteral("A"), 1);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(EditorHelpers, DuplicateFieldCopiesTheDataUnderAMixedCaseName)
{
    QStringList asked;
    // The text comes in as the proposed name and goes out as the chosen one through the same
    // reference, so it is recorded before it is overwritten. Returning true stands for OK.
    EditorHelperHooks().InputQuery = [&](const QString& caption, const QString&, QString& text) {
        asked.append(caption + QLatin1Char('|') + text);
        text = QStringLiteral("Label Copy");
        return true;
    };
    QStringList questions;
    // Yes to this question is what makes the helper copy the values; the rows checked at the end
    // depend on it.
    ServerUIHooks().AskYesNo = [&](const QString& text) {
        questions.append(text);
        return true;
    };
    QStringList notices;
    EditorHelperHooks().NotifyObjectChanged = [&](const QString& name, int32_t group,
                                                  int32_t subGroup, TMetaDatabase*) {
        notices.append(QStringLiteral("%1 %2 %3").arg(name).arg(group).arg(subGroup));
    };
    Db().SetCapitalizeNames(false);
    DuplicateField(&Db(), QStringLiteral("T"), QStringLiteral("Label"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("New Field...|Label_new")});
    EXPECT_EQ(questions, QStringList{QStringLiteral("Copy data from Label to Label Copy?")});
    // One notice for the table, not for the new field, tells the rest of the program what to
    // refresh.
    EXPECT_EQ(notices, QStringList{QStringLiteral("T 1 4")});
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0].Caption.toStdString());
    // A connection of its own sees committed work only, so finding the rows here shows that both
    // the new column and the copied data were committed.
    IscTestDb reader;
    ASSERT_TRUE(reader.attach(FbTestEnv::get().remote(Fixture->path))) << reader.error().toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(reader.query(QStringLiteral("SELECT \"Label Copy\" FROM T ORDER BY ID"), &rows))
        << reader.error().toStdString();
    // Both values arrive in the order of their ID. The new name contains a space, so it can exist
    // only if the helper quoted it.
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("one")}, {QStringLiteral("two")}}));
}

TEST(EditorHelperRoutines, SecurityPathIsKeptAcrossACreation)
{
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
    host->SetDBName(QStringLiteral("/srv/security3.fdb"));
    // The preparation remembers the security path, and the release puts it back over whatever the
    // creation has set in the meantime.
    PrepareHostSecurityDatabase(host.get());
    host->SetDBName(QStringLiteral("/tmp/other.fdb"));
    ReleaseHostSecurityDatabase(host.get());
    EXPECT_EQ(host->GetDBName(), QStringLiteral("/srv/security3.fdb"));
    // A release without a preparation changes nothing.
    host->SetDBName(QStringLiteral("/tmp/kept.fdb"));
    // The remembered path is used up by the first release; otherwise this one would bring back
    // /srv/security3.fdb.
    ReleaseHostSecurityDatabase(host.get());
    EXPECT_EQ(host->GetDBName(), QStringLiteral("/tmp/kept.fdb"));
    // Both calls accept a missing host and do nothing.
    PrepareHostSecurityDatabase(nullptr);
    ReleaseHostSecurityDatabase(nullptr);
}

TEST(EditorHelperRoutines, FileAssociationsAsDesktopEntryAndMimePackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The registration writes below XDG_DATA_HOME, which is pointed at the temporary folder so
    // that the user's own file associations are not touched.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    // The space in the path is there to check that the Exec line is quoted.
    const QString program = QStringLiteral("/opt/my tools/harlock");
    // The second last argument stays 0 throughout; the last one forces the registration of an
    // extension that is known already. The ib extension below is new and therefore succeeds
    // without it.
    EXPECT_TRUE(RegisterFileAssociation(program, QStringLiteral("Harlock.Database"),
                                        QStringLiteral("InterBase Database"), QStringLiteral("gdb"),
                                        0, true));
    EXPECT_TRUE(RegisterFileAssociation(program, QStringLiteral("Harlock.Database"),
                                        QStringLiteral("InterBase Database"), QStringLiteral("ib"),
                                        0, false));
    // Known already and not forced.
    EXPECT_FALSE(RegisterFileAssociation(program, QStringLiteral("Harlock.Database"),
                                         QStringLiteral("InterBase Database"),
                                         QStringLiteral("gdb"), 0, false));
    // The same type is registered with another description, and the last one wins: the desktop
    // entry below carries the name FireBird Database.
    EXPECT_TRUE(RegisterFileAssociation(program, QStringLiteral("Harlock.Database"),
                                        QStringLiteral("FireBird Database"), QStringLiteral("fdb"),
                                        0, true));
    // A name that would leave the folder is refused.
    EXPECT_FALSE(RegisterFileAssociation(program, QStringLiteral("Harlock.Database"),
                                         QStringLiteral("x"), QStringLiteral("../fdb"), 0, true));
    QFile package(dir.filePath(QStringLiteral("mime/packages/Harlock.Database.xml")));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(package.readAll());
    for (const char* glob : {"*.gdb", "*.ib", "*.fdb"})
        EXPECT_TRUE(xml.contains(QStringLiteral("<glob pattern=\"%1\"/>").arg(QLatin1String(glob))))
            << glob;
    // Three extensions, three patterns: each registration added to the package instead of
    // replacing it, and neither the repeated gdb nor the refused name left an entry.
    EXPECT_EQ(xml.count(QStringLiteral("<glob ")), 3);
    // The MIME type is derived from Harlock.Database by lowering the case and turning the dot into
    // a hyphen.
    EXPECT_TRUE(xml.contains(QStringLiteral("type=\"application/x-harlock-database\"")));
    QFile desktop(dir.filePath(QStringLiteral("applications/Harlock.Database.desktop")));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/my tools/harlock\" %f\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=application/x-harlock-database;\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Name=FireBird Database\n")));
    EXPECT_EQ(GetShortFileName(program), program);
    // qgetenv returns an empty array for a variable that is not set, so an empty value is put back
    // by unsetting it.
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

TEST(EditorHelperRoutines, OperationsOfAStatement)
{
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetServerIdentity(skFirebird, 3.0);
    // The statement is analysed without a server: the names A, B and P_COPY exist nowhere in this
    // database, and the rows come from the text alone.
    db->SetOffline(true);
    db->SetOfflineSQLDialect(3);
    const QString text = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN\n"
        "  FOR SELECT ID FROM A INTO :I DO\n"
        "    INSERT INTO B (ID) VALUES (:I);\n"
        "  DELETE FROM B WHERE ID IN (SELECT ID FROM A);\n"
        "  EXECUTE PROCEDURE P_COPY;\n"
        "END");
    const QList<TOperationRow> rows = FillOperationsList(text, db.get());
    QStringList seen;
    for (const TOperationRow& row : rows) {
        seen.append(row.Operation + QLatin1Char(' ') + row.ObjectName);
        // The text of a row is meant for one line of a list, so line breaks of the source must not
        // remain in it.
        EXPECT_FALSE(row.Text.contains(QLatin1Char('\n'))) << row.Text.toStdString();
        EXPECT_EQ(row.Data % 1000000 > 0, true);
    }
    // The rows follow the source, with a nested statement after the one that contains it: the
    // second Select A is the subquery of the DELETE. The ampersand in "&Delete" is part of the
    // caption and is returned as it is.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Select A"), QStringLiteral("Insert B"),
                                 QStringLiteral("&Delete B"), QStringLiteral("Select A"),
                                 QStringLiteral("Execute P_COPY")}));
    // Text that cannot be parsed and a missing database both give an empty list rather than an
    // error.
    EXPECT_TRUE(FillOperationsList(QStringLiteral("SELEC nonsense"), db.get()).isEmpty());
    EXPECT_TRUE(FillOperationsList(text, nullptr).isEmpty());
}

TEST(EditorHelperRoutines, TablesAndViewsByNameAndTheirTriggers)
{
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetOffline(true);
    TIFTable* table = db->GetTables()->Add();
    table->SetStateFlag(mstRefreshing, true);
    table->SetName("T");
    table->SetStateFlag(mstRefreshing, false);
    auto* views = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobView));
    auto* view = qobject_cast<TIFView*>(views->Add());
    ASSERT_NE(view, nullptr);
    view->SetStateFlag(mstRefreshing, true);
    view->SetName("V");
    view->SetStateFlag(mstRefreshing, false);

    // One lookup covers both collections and returns the object itself. An unknown name, an empty
    // name and a missing database all give null.
    EXPECT_EQ(FindTableOrView(db.get(), "T"), table);
    EXPECT_EQ(FindTableOrView(db.get(), "V"), view);
    EXPECT_EQ(FindTableOrView(db.get(), "NONE"), nullptr);
    EXPECT_EQ(FindTableOrView(db.get(), QString()), nullptr);
    EXPECT_EQ(FindTableOrView(nullptr, "T"), nullptr);
    // Tables and views keep their triggers behind different getters, and the helper hides that
    // difference.
    EXPECT_EQ(TableOrViewTriggers(table), table->GetTriggerCollection());
    EXPECT_EQ(TableOrViewTriggers(view), view->GetTriggers());
    // Without this check the comparison above would also pass if both sides were null.
    EXPECT_NE(TableOrViewTriggers(view), nullptr);
    // An object that is neither a table nor a view has no trigger list here, so the caller has to
    // expect null.
    EXPECT_EQ(TableOrViewTriggers(db.get()), nullptr);
    EXPECT_EQ(TableOrViewTriggers(nullptr), nullptr);
}
