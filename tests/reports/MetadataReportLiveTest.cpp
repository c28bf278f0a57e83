/*
 * Checks the metadata report module against a scratch Firebird database built from Schema before
 * each test. A test queues objects with AddObjectToPrint, loads them with PrepareObjects, and then
 * either walks them with First and Next while reading report variables, or turns them into
 * sections and a PDF whose text is searched. PrepareObjects has to come between queuing and
 * walking, since it loads the objects and lists those it could not find. First picks a kind and
 * its first queued object, SetRow moves inside a detail dataset, and variables are read against
 * both positions.
 */
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/IBFRModule.h"
#include "reports/ReportLayout.h"
#include "tests/reports/PdfText.h"
#include "tests/reports/ScratchDatabase.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::IscTestDb;
using harlock::test::PdfPages;
using harlock::test::TScratchDatabase;

namespace {

// The order matters: PARENT precedes the foreign key of CHILD, CHILD precedes its index, triggers,
// comments and view, and R_CLERK precedes its grant. The tests read many of these details back by
// value, such as trigger positions 3 and 7, so a change here has to be followed there.
const char* const Schema[] = {
    "create table PARENT (ID integer not null primary key, CODE varchar(10) not null, "
    "constraint UQ_PARENT_CODE unique (CODE))",
    "create table CHILD (ID integer not null, PARENT_ID integer, AMOUNT numeric(12,2) default 0, "
    "DOUBLED computed by (AMOUNT * 2), "
    "constraint PK_CHILD primary key (ID), "
    "constraint FK_CHILD_PARENT foreign key (PARENT_ID) references PARENT (ID) on delete cascade, "
    "constraint CHK_AMOUNT check (AMOUNT >= 0))",
    "create descending index IX_CHILD_AMOUNT on CHILD (AMOUNT)",
    "create trigger TR_CHILD_BI for CHILD active before insert position 3 as begin new.AMOUNT = 1; end",
    "create trigger TR_CHILD_AU for CHILD inactive after update position 7 as begin end",
    "comment on column CHILD.AMOUNT is 'Money owed'",
    "comment on table CHILD is 'Children of parents'",
    "create table PLAIN (TXT varchar(10))",
    "create view V_CHILD (ID, AMOUNT) as select ID, AMOUNT from CHILD",
    "create trigger TR_V_CHILD for V_CHILD active before insert position 0 as begin end",
    "create procedure P_TOTAL (PARENT integer, SINCE date) returns (TOTAL numeric(15,2)) as begin "
    "select sum(AMOUNT) from CHILD where PARENT_ID = :PARENT into :TOTAL; suspend; end",
    "create procedure P_NOARGS as begin end",
    "create role R_CLERK",
    "grant R_CLERK to CLERK_USER",
    "create generator G_CHILD",
    "create exception E_NEGATIVE 'Negative'",
    "create domain D_MONEY as numeric(12,2)",
    "comment on domain D_MONEY is 'A sum of money'",
};

// Members are destroyed in reverse order, so module goes before scratch, which holds the database
// that module points to.
struct MetadataReport : ::testing::Test {
    TScratchDatabase scratch;
    // A reference into scratch, so scratch has to be declared above it. Statements run through
    // admin change the database without the module being told.
    IscTestDb& admin = scratch.Admin;
    TIFDatabase* db = nullptr;
    TdmIBFastRep module;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        // A failed ASSERT leaves SetUp at once and googletest then skips the test body, so no test
        // runs with a null db.
        ASSERT_TRUE(scratch.Create(QStringLiteral("printmeta"), "PrintMeta", Schema));
        db = scratch.Db.get();
        module.SetDatabase(db);
    }
    // An invalid QVariant becomes an empty string, so an expectation of QString() holds for an
    // unknown name and for a known but blank value alike.
    QString Value(const char* name) { return module.GetValue(QLatin1String(name)).toString(); }
    // QVariant::toBool gives false for an invalid value, so a true result shows that the variable
    // exists, while a false one does not.
    bool On(const char* name) { return module.GetValue(QLatin1String(name)).toBool(); }
};

// The same table is queued six times with different flags. Entries are not merged: each stays a
// separate object in the walk, in the order added, which lets row index the cases array.
TEST_F(MetadataReport, TableVariablesFollowTheFlags)
{
    struct Case {
        uint16_t Flags;
        bool Fields, Keys, Indices, Foreign, Checks, Triggers, Description, DDL;
    };
    // One flag can drive two variables: pfIndices turns on keys as well as indices. 127 has the
    // seven low bits set and turns on all eight columns, 0 turns on none.
    const Case cases[] = {
        {127, true, true, true, true, true, true, true, true},
        {0, false, false, false, false, false, false, false, false},
        {pfFields, true, false, false, false, false, false, false, false},
        {pfIndices, false, true, true, false, false, false, false, false},
        {pfForeignKeys | pfChecks, false, false, false, true, true, false, false, false},
        {pfTriggers | pfDescription | pfDDL, false, false, false, false, false, true, true, true},
    };
    for (const Case& c : cases)
        module.AddObjectToPrint(QStringLiteral("CHILD"), nkTable, c.Flags);
    const auto prepared = module.PrepareObjects();
    EXPECT_TRUE(prepared.Errors.isEmpty()) << prepared.Errors.join('\n').toStdString();
    int row = 0;
    for (bool more = module.First(nkTable); more; more = module.Next(), ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.Flags);
        EXPECT_EQ(Value("OBJECT_NAME"), QStringLiteral("CHILD"));
        EXPECT_EQ(On("PRINT_FIELDS"), c.Fields);
        // The PRINT_ name is matched without regard to case, unlike OBJECT_NAME, whose lower-case
        // form reads empty below.
        EXPECT_EQ(On("print_fields"), c.Fields);
        EXPECT_EQ(On("PRINT_KEYS"), c.Keys);
        EXPECT_EQ(On("PRINT_INDICES"), c.Indices);
        EXPECT_EQ(On("PRINT_FOREIGN_KEYS"), c.Foreign);
        EXPECT_EQ(On("PRINT_CHECKS"), c.Checks);
        EXPECT_EQ(On("PRINT_TRIGGERS"), c.Triggers);
        EXPECT_EQ(On("PRINT_DESCRIPTION"), c.Description);
        EXPECT_EQ(On("PRINT_DDL"), c.DDL);
        EXPECT_FALSE(On("PRINT_ON_DEPEND"));
        EXPECT_FALSE(On("PRINT_DEPEND_ON"));
        EXPECT_EQ(Value("OBJECT_DESCRIPTION"), QStringLiteral("Children of parents"));
        // Exact names only.
        EXPECT_EQ(Value("object_name"), QString());
        EXPECT_EQ(Value("NO_SUCH_VARIABLE"), QString());
    }
    // Without this count the test would pass if First returned false and the loop body did not run
    // at all.
    EXPECT_EQ(row, int(std::size(cases)));
}

// A table's detail datasets start at row 0 and keep separate positions. That is why the key,
// foreign key and check values are read without a SetRow call, although rdFields has been moved
// before.
TEST_F(MetadataReport, TableDetailRecords)
{
    module.AddObjectToPrint(QStringLiteral("CHILD"), nkTable, 127);
    module.PrepareObjects();
    ASSERT_TRUE(module.First(nkTable));
    // The rows follow the create statement: ID, PARENT_ID, AMOUNT, DOUBLED, so AMOUNT is row 2.
    // Asserting the count first stops the test before SetRow is given a row that does not exist.
    ASSERT_EQ(module.RowCount(rdFields), 4);
    module.SetRow(rdFields, 2);
    EXPECT_EQ(Value("FIELD_NAME"), QStringLiteral("AMOUNT"));
    EXPECT_EQ(Value("field_descr"), QStringLiteral("Money owed"));
    EXPECT_EQ(Value("FIELD_DEF_VALUE"), QStringLiteral("0"));
    EXPECT_EQ(Value("FIELD_COMPUTED"), QString());
    module.SetRow(rdFields, 3);
    EXPECT_EQ(Value("FIELD_NAME"), QStringLiteral("DOUBLED"));
    EXPECT_EQ(Value("FIELD_COMPUTED"), QStringLiteral("Yes"));
    EXPECT_TRUE(On("FIELD_FORMULA"));
    module.SetRow(rdFields, 0);
    EXPECT_EQ(Value("FIELD_NOT_NULL"), QStringLiteral("Yes"));

    ASSERT_EQ(module.RowCount(rdKeys), 1);
    EXPECT_EQ(Value("KEY_NAME"), QStringLiteral("PK_CHILD"));
    EXPECT_EQ(Value("KEY_PRIMARY"), QStringLiteral("Yes"));
    EXPECT_EQ(Value("KEY_ON_FIELD"), QStringLiteral("ID"));

    ASSERT_EQ(module.RowCount(rdForeignKeys), 1);
    EXPECT_EQ(Value("FK_NAME"), QStringLiteral("FK_CHILD_PARENT"));
    EXPECT_EQ(Value("FK_FK_TABLE"), QStringLiteral("PARENT"));
    EXPECT_EQ(Value("FK_ON_DELETE"), QStringLiteral("CASCADE"));
    // Schema gives no ON UPDATE clause, and the report names the default RESTRICT instead of
    // leaving the value blank.
    EXPECT_EQ(Value("FK_ON_UPDATE"), QStringLiteral("RESTRICT"));

    ASSERT_EQ(module.RowCount(rdChecks), 1);
    EXPECT_EQ(Value("CHECK_NAME"), QStringLiteral("CHK_AMOUNT"));
    EXPECT_TRUE(Value("CHECK_CONDITION").contains(QStringLiteral("AMOUNT >= 0")));

    ASSERT_EQ(module.RowCount(rdTriggers), 2);
    // Keyed by name because the order in which the two triggers arrive is not part of the check.
    // TR_CHILD_AU is stored as AFTER, UPDATE, Yes, 7; for the active trigger the third item is
    // empty.
    QMap<QString, QStringList> triggers;
    for (int i = 0; i < 2; ++i) {
        module.SetRow(rdTriggers, i);
        triggers[Value("TRIGGER_NAME")] = {Value("TRIGGER_TYPE"), Value("TRIGGER_EVENT"), Value("TRIGGER_DISABLED"),
                                           Value("TRIGGER_POSITION")};
    }
    EXPECT_EQ(triggers.value(QStringLiteral("TR_CHILD_BI")),
              (QStringList{QStringLiteral("BEFORE"), QStringLiteral("INSERT"), QString(), QStringLiteral("3")}));
    EXPECT_EQ(triggers.value(QStringLiteral("TR_CHILD_AU")),
              (QStringList{QStringLiteral("AFTER"), QStringLiteral("UPDATE"), QStringLiteral("Yes"), QStringLiteral("7")}));

    bool descending = false;
    // Searches by name, so neither the number of indices nor their order matters. The result
    // starts as false, so a missing index fails just like an ascending or inactive one.
    for (int i = 0; i < module.RowCount(rdIndices); ++i) {
        module.SetRow(rdIndices, i);
        if (Value("INDEX_NAME") == QLatin1String("IX_CHILD_AMOUNT")) {
            descending = Value("INDEX_DESC") == QLatin1String("Yes") && Value("INDEX_ACTIVE") == QLatin1String("Yes");
        }
    }
    EXPECT_TRUE(descending);
}

// A column without a default of its own shows its domain's, as it shows the domain's NOT NULL.
TEST_F(MetadataReport, FieldDefaultsComeFromTheColumnOrItsDomain)
{
    ASSERT_TRUE(admin.exec(QStringLiteral("create domain D_FLAG as smallint default 1 not null")));
    ASSERT_TRUE(admin.exec(QStringLiteral("create domain D_PLAIN as integer")));
    ASSERT_TRUE(admin.exec(QStringLiteral(
        "create table FLAGS (INHERITS D_FLAG, OWN D_FLAG default 0, NONE_AT_ALL D_PLAIN)")));
    module.AddObjectToPrint(QStringLiteral("FLAGS"), nkTable, 127);
    module.PrepareObjects();
    ASSERT_TRUE(module.First(nkTable));
    // INHERITS has no default and takes 1 from D_FLAG, OWN replaces that 1 with 0, and NONE_AT_ALL
    // finds nothing in the column or in D_PLAIN and stays blank.
    const struct {
        const char* Name;
        const char* Default;
    } cases[] = {{"INHERITS", "1"}, {"OWN", "0"}, {"NONE_AT_ALL", ""}};
    ASSERT_EQ(module.RowCount(rdFields), int(std::size(cases)));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        module.SetRow(rdFields, row);
        EXPECT_EQ(Value("FIELD_NAME"), QLatin1String(cases[row].Name));
        EXPECT_EQ(Value("FIELD_DEF_VALUE"), QLatin1String(cases[row].Default)) << cases[row].Name;
    }
    module.SetRow(rdFields, 0);
    EXPECT_EQ(Value("FIELD_NOT_NULL"), QStringLiteral("Yes"));
}

// A detail section needs rows as well as its flag. PLAIN is queued with 127 but has no keys,
// foreign keys, checks or triggers, so those PRINT_ variables are false.
TEST_F(MetadataReport, NoneTextsAndATableWithoutDetails)
{
    module.AddObjectToPrint(QStringLiteral("PLAIN"), nkTable, 127);
    module.AddObjectToPrint(QStringLiteral("G_CHILD"), nkGenerator, 8);
    module.PrepareObjects();
    ASSERT_TRUE(module.First(nkTable));
    EXPECT_EQ(Value("OBJECT_DESCRIPTION"), QStringLiteral("(none)"));
    EXPECT_FALSE(On("PRINT_FOREIGN_KEYS"));
    EXPECT_FALSE(On("PRINT_CHECKS"));
    EXPECT_FALSE(On("PRINT_KEYS"));
    EXPECT_FALSE(On("PRINT_TRIGGERS"));
    // First with another kind leaves the tables and starts a new walk over the generators.
    ASSERT_TRUE(module.First(nkGenerator));
    EXPECT_EQ(Value("OBJECT_DESCRIPTION"), QStringLiteral("(none)"));
    EXPECT_EQ(Value("DEP_ON_NAME"), QString());
}

// The default flags of a view cover fields and triggers, pfDDL covers neither. For the second
// entry the field count drops to 0, so the flags empty the dataset itself and not just its PRINT_
// variable.
TEST_F(MetadataReport, ViewFieldsAndTriggers)
{
    module.AddObjectToPrint(QStringLiteral("V_CHILD"), nkView, TdmIBFastRep::DefaultFlags(nkView));
    module.AddObjectToPrint(QStringLiteral("V_CHILD"), nkView, pfDDL);
    module.PrepareObjects();
    ASSERT_TRUE(module.First(nkView));
    ASSERT_EQ(module.RowCount(rdFields), 2);
    module.SetRow(rdFields, 1);
    EXPECT_EQ(Value("FIELD_NAME"), QStringLiteral("AMOUNT"));
    ASSERT_EQ(module.RowCount(rdTriggers), 1);
    EXPECT_EQ(Value("TRIGGER_NAME"), QStringLiteral("TR_V_CHILD"));
    EXPECT_TRUE(On("PRINT_TRIGGERS"));
    ASSERT_TRUE(module.Next());
    EXPECT_EQ(module.RowCount(rdFields), 0);
    EXPECT_FALSE(On("PRINT_TRIGGERS"));
}

// SetRow on rdInParams moves the output parameters too. At position 0 both names exist; at
// position 1 the input is SINCE, while TOTAL was the one output row.
TEST_F(MetadataReport, ProcedureParametersShareOnePosition)
{
    module.AddObjectToPrint(QStringLiteral("P_TOTAL"), nkProcedure, 13);
    module.AddObjectToPrint(QStringLiteral("P_TOTAL"), nkProcedure, pfDDL);
    module.PrepareObjects();
    ASSERT_TRUE(module.First(nkProcedure));
    ASSERT_EQ(module.RowCount(rdInParams), 2);
    ASSERT_EQ(module.RowCount(rdOutParams), 1);
    EXPECT_EQ(Value("INPARAM_NAME"), QStringLiteral("PARENT"));
    EXPECT_EQ(Value("OUTPARAM_NAME"), QStringLiteral("TOTAL"));
    module.SetRow(rdInParams, 1);
    EXPECT_EQ(Value("INPARAM_NAME"), QStringLiteral("SINCE"));
    EXPECT_EQ(Value("INPARAM_TYPE"), QStringLiteral("DATE"));
    // The shared position is past the only output parameter.
    EXPECT_EQ(Value("OUTPARAM_NAME"), QString());
    EXPECT_TRUE(module.GetValue(QStringLiteral("OBJECT_DESCRIPTION")).toString() == QStringLiteral("(none)"));
    // Without bit 0 both parameter datasets are empty.
    ASSERT_TRUE(module.Next());
    EXPECT_EQ(module.RowCount(rdInParams), 0);
    EXPECT_EQ(module.RowCount(rdOutParams), 0);
}

TEST_F(MetadataReport, RoleDefinitionHoldsItsGrants)
{
    // Queued with pfDDL alone, so the grant to CLERK_USER has to come from the role's definition
    // text.
    module.AddObjectToPrint(QStringLiteral("R_CLERK"), nkRole, pfDDL);
    module.PrepareObjects();
    const std::vector<TReportSection> sections = module.BuildSections();
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_TRUE(sections[0].Html.contains(QStringLiteral("R_CLERK")));
    EXPECT_TRUE(sections[0].Html.contains(QStringLiteral("GRANT"), Qt::CaseInsensitive)) << sections[0].Html.toStdString();
    EXPECT_TRUE(sections[0].Html.contains(QStringLiteral("CLERK_USER")));
}

// PrepareObjects reloads a kind as a whole once the queued share of it reaches that kind's
// percentage, and lists it in WholeKinds. An object that cannot be found adds an error text and
// does not keep the other kinds from being handled.
TEST_F(MetadataReport, ThresholdsChooseTheWholeCollectionAndVanishedObjectsAreReported)
{
    // Three tables: one of them is 33 %, at least the tables' 30 %.
    module.AddObjectToPrint(QStringLiteral("PLAIN"), nkTable, 127);
    // One of two procedures is 50 %; one of one domain 100 %.
    module.AddObjectToPrint(QStringLiteral("P_NOARGS"), nkProcedure, 13);
    module.AddObjectToPrint(QStringLiteral("GONE"), nkException, 12);
    auto result = module.PrepareObjects();
    EXPECT_TRUE(result.WholeKinds.contains(nkTable));
    EXPECT_TRUE(result.WholeKinds.contains(nkProcedure));
    ASSERT_EQ(result.Errors.size(), 1);
    EXPECT_EQ(result.Errors[0], QStringLiteral("Exception 'GONE' not found in current database.\r\nProbably it has been "
                                               "deleted or renamed from outside."));
}

// With the three tables of Schema there are 33 in all. Two queued ones are about 6 %, below the 30
// % for tables, so the kind is not reloaded whole.
TEST_F(MetadataReport, BelowTheThresholdEachObjectIsReloadedAndADroppedOneIsReported)
{
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(admin.exec(QStringLiteral("create table T%1 (A integer)").arg(i, 2, 10, QLatin1Char('0'))));
    module.AddObjectToPrint(QStringLiteral("T05"), nkTable, 127);
    module.AddObjectToPrint(QStringLiteral("T06"), nkTable, 127);
    // The drop falls between queuing and loading, so T06 is still on the list when PrepareObjects
    // looks for it.
    ASSERT_TRUE(admin.exec(QStringLiteral("drop table T06")));
    auto result = module.PrepareObjects();
    EXPECT_FALSE(result.WholeKinds.contains(nkTable));
    ASSERT_EQ(result.Errors.size(), 1);
    EXPECT_TRUE(result.Errors[0].startsWith(QStringLiteral("Table 'T06' not found in current database.")));
}

// The queue order differs from the printed order of kinds, while objects of one kind keep the
// order they were added in. The checks below cut the text at the headings, so they rely on CHILD,
// PARENT and PLAIN following one another.
TEST_F(MetadataReport, CompositeReportInKindOrderWithSectionsByFlags)
{
    // 12 objects of 6 kinds, added out of order.
    module.AddObjectToPrint(QStringLiteral("E_NEGATIVE"), nkException, 12);
    module.AddObjectToPrint(QStringLiteral("IX_CHILD_AMOUNT"), nkIndex, 12);
    module.AddObjectToPrint(QStringLiteral("CHILD"), nkTable, 127);
    module.AddObjectToPrint(QStringLiteral("PARENT"), nkTable, pfFields | pfDDL);
    module.AddObjectToPrint(QStringLiteral("PLAIN"), nkTable, pfDescription);
    module.AddObjectToPrint(QStringLiteral("V_CHILD"), nkView, 77);
    module.AddObjectToPrint(QStringLiteral("P_TOTAL"), nkProcedure, 13);
    module.AddObjectToPrint(QStringLiteral("P_NOARGS"), nkProcedure, pfDDL);
    module.AddObjectToPrint(QStringLiteral("D_MONEY"), nkDomain, 12);
    module.AddObjectToPrint(QStringLiteral("TR_CHILD_BI"), nkTrigger, 12);
    module.AddObjectToPrint(QStringLiteral("TR_CHILD_AU"), nkTrigger, pfDDL);
    module.AddObjectToPrint(QStringLiteral("TR_V_CHILD"), nkTrigger, 12);
    ASSERT_EQ(module.PrintCount(), 12);
    const auto prepared = module.PrepareObjects();
    EXPECT_TRUE(prepared.Errors.isEmpty()) << prepared.Errors.join('\n').toStdString();
    const std::vector<TReportSection> sections = module.BuildSections();
    EXPECT_TRUE(module.WalkErrors().isEmpty()) << module.WalkErrors().join('\n').toStdString();
    EXPECT_EQ(module.MissingLayoutsWarning(), QString());
    std::unique_ptr<TReportDocument> report = module.CreateReport(sections);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meta.pdf"));
    ASSERT_GT(report->WritePdf(file), 0);
    const QString text = PdfPages(file).join(QLatin1Char('\f'));
    // Needed before the negative checks: an empty text would satisfy every expectation that a
    // heading is missing.
    ASSERT_FALSE(text.isEmpty());
    if (qEnvironmentVariableIsSet("HARLOCK_SHOW_REPORT_TEXT"))
        printf("%s\n", qPrintable(text));

    // Kinds in the composite order.
    QStringList order = {QStringLiteral("Table CHILD"), QStringLiteral("View V_CHILD"),
                         QStringLiteral("Procedure P_TOTAL"), QStringLiteral("Trigger TR_CHILD_BI"),
                         QStringLiteral("Index IX_CHILD_AMOUNT"), QStringLiteral("Domain D_MONEY"),
                         QStringLiteral("Exception E_NEGATIVE")};
    // Starts at -1 so that a heading at position 0 counts. A missing heading gives -1, which fails
    // and also becomes the new bound, so the next heading is then tested just for being present.
    qsizetype last = -1;
    for (const QString& heading : order) {
        const qsizetype at = text.indexOf(heading);
        EXPECT_GT(at, last) << heading.toStdString();
        last = at;
    }
    // Each kind starts on a page of its own; every page has its footer.
    const QStringList pages = PdfPages(file);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1").arg(i + 1)));
    for (const QString& caption : {QStringLiteral("Views"), QStringLiteral("Procedures"), QStringLiteral("Exceptions")}) {
        // One matching page is enough. The caption has to stand in the first seven lines, 0 to 6,
        // which tells a page that opens a kind from one that mentions it further down.
        bool starts = false;
        for (const QString& page : pages)
            starts = starts || page.section(QLatin1Char('\n'), 0, 6).contains(caption);
        EXPECT_TRUE(starts) << caption.toStdString();
    }

    // Sections by flags, per table.
    const auto part = [&](const QString& from, const QString& to) {
        // Cuts from one heading up to the next, or to the end of the text when to is empty.
        // Searching from a + 1 keeps to from matching at the very start of the part.
        const qsizetype a = text.indexOf(from);
        const qsizetype b = to.isEmpty() ? text.size() : text.indexOf(to, a + 1);
        return text.mid(a, b - a);
    };
    // A heading stands alone on its line.
    const auto has = [](const QString& text, const char* heading) {
        // With (?m) the anchors match at each line, so the word Fields inside a longer line does
        // not count as a heading.
        return text.contains(QRegularExpression(QStringLiteral("(?m)^\\s*%1\\s*$")
                                                    .arg(QRegularExpression::escape(QLatin1String(heading)))));
    };
    const QString child = part(QStringLiteral("Table CHILD"), QStringLiteral("Table PARENT"));
    for (const char* heading : {"Description", "Fields", "Primary and unique keys", "Indices", "Foreign keys",
                                "Checks", "Triggers", "Definition"})
        EXPECT_TRUE(has(child, heading)) << heading;
    // PARENT has a primary key and a unique constraint, yet no key heading may appear, because
    // pfIndices is not among its flags.
    const QString parent = part(QStringLiteral("Table PARENT"), QStringLiteral("Table PLAIN"));
    EXPECT_TRUE(has(parent, "Fields"));
    EXPECT_TRUE(has(parent, "Definition"));
    for (const char* heading : {"Description", "Primary and unique keys", "Foreign keys", "Checks", "Triggers"})
        EXPECT_FALSE(has(parent, heading)) << heading;
    const QString plain = part(QStringLiteral("Table PLAIN"), QStringLiteral("View V_CHILD"));
    EXPECT_TRUE(has(plain, "Description"));
    EXPECT_FALSE(has(plain, "Fields"));
    EXPECT_TRUE(plain.contains(QStringLiteral("(none)")));
    EXPECT_FALSE(has(plain, "Definition"));
    const QString procedure = part(QStringLiteral("Procedure P_TOTAL"), QStringLiteral("Procedure P_NOARGS"));
    EXPECT_TRUE(has(procedure, "Input parameters"));
    EXPECT_TRUE(has(procedure, "Output parameters"));
    EXPECT_TRUE(procedure.contains(QStringLiteral("SINCE")));
    const QString noargs = part(QStringLiteral("Procedure P_NOARGS"), QStringLiteral("Trigger TR_CHILD_BI"));
    EXPECT_FALSE(has(noargs, "Input parameters"));
    EXPECT_FALSE(has(noargs, "Description"));
    EXPECT_TRUE(has(noargs, "Definition"));
    // An index prints its own statement, not "(none)".
    const QString index = part(QStringLiteral("Index IX_CHILD_AMOUNT"), QStringLiteral("Domain D_MONEY"));
    EXPECT_TRUE(has(index, "Definition"));
    // The statement is generated and not a copy of the one in Schema: descending comes out as
    // DESC, and no space precedes the column list.
    EXPECT_TRUE(index.contains(QStringLiteral("CREATE DESC INDEX IX_CHILD_AMOUNT ON CHILD(AMOUNT);")))
        << index.toStdString();
}

TEST_F(MetadataReport, KindsWithoutALayoutAndUnknownKinds)
{
    EXPECT_FALSE(module.AddObjectToPrint(QStringLiteral("X"), nkField, 127));
    EXPECT_EQ(module.PrintCount(), 0);
    for (int kind : TdmIBFastRep::ReportKinds())
        EXPECT_TRUE(module.HasLayout(kind)) << kind;
}

} // namespace
