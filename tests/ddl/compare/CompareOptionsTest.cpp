/*
 * Checks the options that steer a schema comparison: the texts of kinds and properties, switches
 * that children inherit, include and exclusion filters, and storage in an ini file. Texts come
 * from providers registered through free functions, a state that all options objects share, so the
 * fixture sets them before each test and clears them after it. They have to be there before kinds
 * are registered, because a kind takes its name from them and that name is also its ini section.
 * Most tests register the same four kinds, change something and read it back directly, through a
 * copy or through a file.
 */
#include "ddl/BaseCompareConsts.h"
#include "ddl/CompareOptions.h"

#include "foundation/storing/IniFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// A flavour's texts: a kind and a property of its own (with its own spelling).
class TTestCompareConsts : public TBaseCompareConsts {
public:
    void GetObjectTypeInfo(uint8_t kind, QString& textKey, int32_t& imageIndex,
                           QString& listCaption, QString& caption) const override
    {
        if (kind == 50) {
            textKey = "sGenerators";
            imageIndex = 73;
            // The two captions differ here, which shows which one names a kind: 50 becomes
            // "Generator List Compare Options", built from the list caption.
            listCaption = "Generator List";
            caption = "Generators";
            return;
        }
        TBaseCompareConsts::GetObjectTypeInfo(kind, textKey, imageIndex, listCaption, caption);
    }
    void GetPropertyTypeInfo(uint16_t propertyId, QString& textKey, QString& caption) const override
    {
        if (propertyId == 449) {
            textKey = "sExpresson";
            // The caption in this spelling is also the key under which the ini fixture stores the
            // property, so tidying it would lose the stored switch of 449.
            caption = "Expresson";
            return;
        }
        TBaseCompareConsts::GetPropertyTypeInfo(propertyId, textKey, caption);
    }
};

// Registered by address, so it has to outlive every test; an object at namespace scope does.
const TTestCompareConsts kConsts;

class CompareOptions : public testing::Test {
protected:
    void SetUp() override { RegisterCompareConstsProviders(&kConsts); }
    // Empty providers take the place of the texts, so that no test leaves its own behind for the
    // next.
    void TearDown() override { RegisterCompareInfoProviders({}, nullptr, {}, nullptr); }

    // Tables (2) with columns (3) and indices (4) under them, generators (50).
    static void Register(TdbcCompareOptions& o)
    {
        // The last list names the read-only properties. The name property is added besides the
        // listed ones, so kind 3 ends up with five properties from a list of four.
        o.RegisterKind(2, {1}, {});
        o.RegisterKind(3, {1, 2, 28, 161}, {2});
        o.RegisterKind(4, {1, 13, 25, 449}, {});
        o.RegisterKind(50, {106}, {});
        o.SetParentKind(2, {3, 4});
    }
};

TEST_F(CompareOptions, InformationTablesComeFromTheTextsClass)
{
    const TdbObjectInfo& tables = GetObjectInfo(2);
    EXPECT_EQ(tables.TextKey, "sTables");
    EXPECT_EQ(tables.Caption, "Tables");
    EXPECT_EQ(tables.ListCaption, "Tables"); // the caption when no list caption is given
    EXPECT_EQ(tables.ImageIndex, 36);
    EXPECT_EQ(tables.MappedImageIndex, 36);
    EXPECT_EQ(GetObjectInfo(61).ListCaption, "ViewFields");
    EXPECT_EQ(GetObjectInfo(50).ListCaption, "Generator List");
    EXPECT_EQ(GetPropertyInfo(161).Caption, "Default value");
    EXPECT_EQ(GetPropertyInfo(449).Caption, "Expresson");

    try {
        GetObjectInfo(12);
        FAIL() << "no exception for a kind without texts";
    } catch (const ECompareInfoError& e) {
        EXPECT_EQ(e.Message(), "No information of object type.");
    }
    try {
        GetPropertyInfo(3);
        FAIL() << "no exception for a property without texts";
    } catch (const ECompareInfoError& e) {
        EXPECT_EQ(e.Message(), "No information of property type.");
    }

    // Without providers the entries are empty and images -1; a mapper maps icons.
    RegisterCompareInfoProviders({}, nullptr, {}, nullptr);
    // No provider is not the same as a provider without the text: here nothing is thrown and the
    // caller gets a blank entry.
    EXPECT_TRUE(GetObjectInfo(2).Caption.isEmpty());
    EXPECT_EQ(GetObjectInfo(2).ImageIndex, -1);
    EXPECT_EQ(GetObjectInfo(2).MappedImageIndex, -1);
    EXPECT_TRUE(GetPropertyInfo(1).TextKey.isEmpty());
    RegisterCompareConstsProviders(&kConsts, [](int32_t image) { return image + 1000; });
    // The mapper gets the image index of the texts, 36, and 36 + 1000 = 1036. The blank entry read
    // above is not kept once providers are registered again.
    EXPECT_EQ(GetObjectInfo(2).MappedImageIndex, 1036);
}

TEST_F(CompareOptions, RegisteringKindsNamesSectionsAndAddsTheName)
{
    TdbcCompareOptions o;
    Register(o);
    ASSERT_EQ(o.Count(), 4);
    EXPECT_EQ(o.FindKind(2)->Name, "Tables Compare Options");
    EXPECT_EQ(o.FindKind(50)->Name, "Generator List Compare Options");
    EXPECT_EQ(o.FindKind(7), nullptr);

    TdbcCompareOptionsCollection* columns = o.FindKind(3);
    ASSERT_EQ(columns->Count(), 5);
    EXPECT_EQ(columns->Items(4)->PropertyId, ComparePropertyName);
    EXPECT_TRUE(columns->FindProperty(2)->ReadOnly);
    EXPECT_FALSE(columns->FindProperty(28)->ReadOnly);

    // Registering again adds only what is new.
    o.RegisterKind(3, {1, 97}, {});
    // Property 1 is already there and only 97 is added, so 5 becomes 6. The pointer taken earlier
    // still serves: the kind's options are extended, not replaced.
    EXPECT_EQ(columns->Count(), 6);
    // Property 13 is not among those of kind 3, and a read-only mark needs a property it can be
    // set on.
    EXPECT_THROW(o.RegisterKind(3, {}, {13}), EListError);
    o.SetPropertiesOffered(false, 3, {97});
    EXPECT_FALSE(columns->FindProperty(97)->Offered);
    EXPECT_THROW(o.SetPropertiesOffered(false, 7, {1}), EListError);
}

// A kind's options assigned from themselves keep their properties.
TEST_F(CompareOptions, AKindAssignedFromItselfKeepsItsProperties)
{
    TdbcCompareOptions o;
    Register(o);
    TdbcCompareOptionsCollection* columns = o.FindKind(3);
    // Source and target are one object here, so emptying the target before copying would destroy
    // what is to be copied.
    columns->Assign(columns);
    ASSERT_EQ(columns->Count(), 5);
    EXPECT_EQ(columns->Items(4)->PropertyId, ComparePropertyName);
    EXPECT_TRUE(columns->FindProperty(2)->ReadOnly);
    EXPECT_EQ(columns->Name, "Fields Compare Options");
}

TEST_F(CompareOptions, AssignCopiesTheSwitchesAndKeepsThemFromItself)
{
    TdbcCompareOptions o;
    Register(o);
    o.SourceSchema = "S";
    o.TargetSchema = "T";
    o.UseDependency = false;
    o.CaseSensitive = false;
    o.AnalyzeRenamedObjects = true;
    o.AddComments = true;
    o.ShowObjectsList = true;
    TdbcCompareOptions copy;
    o.Assign(&o);
    copy.Assign(&o);
    for (const TdbcCompareOptions* x : {&o, &copy}) {
        ASSERT_EQ(x->Count(), 4);
        EXPECT_EQ(x->FindKind(3)->Count(), 5);
        EXPECT_EQ(x->SourceSchema, "S");
        EXPECT_EQ(x->TargetSchema, "T");
        EXPECT_FALSE(x->UseDependency);
        EXPECT_FALSE(x->CaseSensitive);
        EXPECT_TRUE(x->AnalyzeRenamedObjects);
        EXPECT_TRUE(x->AddComments);
        EXPECT_TRUE(x->ShowObjectsList);
    }
}

TEST_F(CompareOptions, ChildKindFollowsItsParentAndIsSavedDisabled)
{
    TdbcCompareOptions o;
    Register(o);
    EXPECT_EQ(o.EnabledCount(), 4);
    o.FindKind(2)->Enabled = false;
    EXPECT_FALSE(o.FindKind(3)->IsEnabled());
    EXPECT_TRUE(o.FindKind(3)->Enabled);
    // Kind 2 is off and takes 3 and 4 with it, which leaves only 50 of the four.
    EXPECT_EQ(o.EnabledCount(), 1);

    TMemIniFile ini(QString{});
    o.SaveToIni(ini, "Compare");
    // The effective state is written although the child's own flag is still true. The default "?"
    // tells a missing key from a written 0.
    EXPECT_EQ(ini.ReadString("Fields Compare Options", "Fields Compare Options Enabled", "?"), "0");

    TdbcCompareOptions copy;
    copy.Assign(&o);
    ASSERT_EQ(copy.Count(), 4);
    EXPECT_FALSE(copy.FindKind(3)->Enabled); // copied as IsEnabled gave it
    EXPECT_EQ(copy.FindKind(3)->ParentKind, 2);
    EXPECT_TRUE(copy.FindKind(3)->FindProperty(2)->ReadOnly);
}

TEST_F(CompareOptions, FreshOptionsAreCaseSensitiveButAFileWithoutTheKeyIsNot)
{
    TdbcCompareOptions o;
    EXPECT_TRUE(o.CaseSensitive);
    EXPECT_TRUE(o.UseDependency);
    TMemIniFile ini(QString{});
    o.LoadFromIni(ini, "Compare");
    // An absent key counts as false for CaseSensitive but leaves UseDependency true, so loading an
    // empty file is not the same as starting with fresh options.
    EXPECT_FALSE(o.CaseSensitive);
    EXPECT_TRUE(o.UseDependency);
}

TEST_F(CompareOptions, SchemaMappingNeedsBothSchemas)
{
    struct Case {
        const char* source;
        const char* target;
        bool mapped;
    };
    for (const Case& c : {Case{"S1", "S2", true}, Case{"S1", "", false}, Case{"", "S2", false},
                          Case{"", "", false}}) {
        TdbcCompareOptions o;
        o.SourceSchema = c.source;
        o.TargetSchema = c.target;
        EXPECT_EQ(o.Schema2Schema(), c.mapped) << c.source << "/" << c.target;
        // Once Schema2Schema has answered, a schema without its counterpart is blank too: S1 with
        // an empty target leaves both fields empty. The fields are therefore read after the call.
        EXPECT_EQ(o.SourceSchema, c.mapped ? QString(c.source) : QString());
        EXPECT_EQ(o.TargetSchema, c.mapped ? QString(c.target) : QString());
        QString side0, side1;
        o.RelSchema(0, side0);
        o.RelSchema(1, side1);
        EXPECT_EQ(side0, o.SourceSchema);
        EXPECT_EQ(side1, o.TargetSchema);
    }
}

TEST(CompareFilter, MasksAndRegularExpressions)
{
    struct Case {
        const char* text;
        bool caseSensitive;
        bool regExp;
        const char* name;
        bool matches;
    };
    // Each row gives the filter text, its two modes, one name and the expected answer. Patterns
    // are separated by commas or blanks, and double quotes keep a name with a blank together.
    const Case cases[] = {
        {"TMP*", false, false, "TMP_ORDERS", true},
        {"TMP*", false, false, "tmp_orders", true},
        {"TMP*", false, false, "MY_TMP", false},
        {"TMP*", true, false, "tmp_orders", true}, // masks ignore case always
        {"CUST?MERS", false, false, "CUSTOMERS", true},
        {"CUST?MERS", false, false, "CUSTOOMERS", false},
        {"*LOG*", false, false, "AUDIT_LOG_2", true},
        {"A*B*C", false, false, "AXXBYYC", true},
        {"A*B*C", false, false, "AXXBYY", false},
        {"ORDERS", false, false, "ORDERS_OLD", false}, // the whole name
        {"X, \"MY TABLE\" Y", false, false, "MY TABLE", true},
        {"X, \"MY TABLE\" Y", false, false, "Y", true},
        {"X, \"MY TABLE\" Y", false, false, "MY", false},
        {"*", false, false, "", false},          // an empty name never matches
        {"ORD", false, true, "MY_ORDERS", true}, // searched, not anchored
        {"^ORD", false, true, "MY_ORDERS", false},
        {"^ord", false, true, "ORDERS", true}, // case-insensitive expression
        {"^ord", true, true, "ORDERS", false},
        {"^ORD", true, true, "ORDERS", true},
        {"^T\\d+$", false, true, "T12", true}, // escapes keep their meaning
        {"^T\\d+$", false, true, "TX", false},
        {"([", false, true, "([", false}, // a broken expression matches nothing
        {"", false, false, "ANY", false},
    };
    for (const Case& c : cases) {
        TdbcFilter f;
        f.SetCaseSensitive(c.caseSensitive);
        f.SetText(c.text);
        f.SetRegExp(c.regExp);
        EXPECT_EQ(f.Matches(c.name), c.matches)
            << "'" << c.text << "' " << c.caseSensitive << c.regExp << " on '" << c.name << "'";
        // Only the text decides: the broken expression "([" still counts as an active filter, one
        // that lets no name through.
        EXPECT_EQ(f.IsActive(), *c.text != 0);
    }
}

TEST(CompareFilter, PatternsAreUpperCasedUnlessCaseSensitiveAndAssignKeepsTheMode)
{
    TdbcFilter f;
    f.SetText("tmp*,Log");
    EXPECT_EQ(f.Patterns(), QStringList({"TMP*", "LOG"}));
    f.SetCaseSensitive(true);
    f.SetText("tmp*,Log");
    EXPECT_EQ(f.Patterns(), QStringList({"tmp*", "Log"}));
    // An empty place between or after commas is kept as an empty pattern, so this text gives four
    // entries.
    f.SetText("a,,b,");
    EXPECT_EQ(f.Patterns(), QStringList({"a", "", "b", ""}));

    TdbcFilter copy;
    // The two filters differ in RegExp, which shows that Assign copies text and case mode but
    // leaves the target's RegExp as it was.
    copy.SetRegExp(true);
    f.SetRegExp(false);
    copy.Assign(&f);
    EXPECT_TRUE(copy.CaseSensitive());
    EXPECT_TRUE(copy.RegExp());
    EXPECT_EQ(copy.Text(), "a,,b,");
}

TEST_F(CompareOptions, IncludeAndSchemaFilters)
{
    TdbcCompareOptions o;
    Register(o);
    o.RegisterKind(CompareSchemaKind, {}, {});
    TdbcCompareOptionsCollection* tables = o.FindKind(2);
    TdbcCompareOptionsCollection* schemas = o.FindKind(CompareSchemaKind);

    EXPECT_FALSE(tables->IsFilterActive());
    EXPECT_TRUE(tables->PassesFilter("ANY", "")); // nothing filters
    schemas->Filter()->SetText("SALES");
    // The tables' own filter is still empty; the schema filter alone makes them filtered, because
    // kinds of one options object reach its schema kind.
    EXPECT_TRUE(tables->IsFilterActive());
    EXPECT_TRUE(tables->PassesFilter("ORDERS", "SALES"));
    EXPECT_FALSE(tables->PassesFilter("ORDERS", "HR"));
    EXPECT_TRUE(tables->PassesFilter("ORDERS", "")); // no namespace: no schema filter
    tables->Filter()->SetText("ORD*");
    EXPECT_TRUE(tables->PassesFilter("ORDERS", "SALES"));
    EXPECT_FALSE(tables->PassesFilter("CUSTOMERS", "SALES"));
    // The schema kind's own options use only their include filter.
    EXPECT_TRUE(schemas->PassesFilter("SALES", "OTHER"));
}

const char kOptionsFile[] = "compare_options.ini";

TEST_F(CompareOptions, IniFileRoundTripIsByteForByte)
{
    QFile fixture(QStringLiteral(HARLOCK_TEST_DATA_DIR "/ddl/") + kOptionsFile);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();

    TMemIniFile in(fixture.fileName());
    TdbcCompareOptions o;
    Register(o);
    o.LoadFromIni(in, "Compare Options");

    EXPECT_FALSE(o.CaseSensitive);
    EXPECT_FALSE(o.UseDependency);
    EXPECT_TRUE(o.AnalyzeRenamedObjects);
    EXPECT_TRUE(o.ShowObjectsList);
    EXPECT_EQ(o.SourceSchema, "MASTER");
    EXPECT_EQ(o.TargetSchema, "TARGET");
    TdbcCompareOptionsCollection* tables = o.FindKind(2);
    EXPECT_EQ(tables->Filter()->Patterns(), QStringList({"CUST*", "ORD ERS"}));
    EXPECT_TRUE(tables->Filter()->CaseSensitive());
    EXPECT_FALSE(tables->GenerateDrop);
    EXPECT_EQ(tables->ExclusionList(), QStringList({"TMP*", "LOG$*"}));
    EXPECT_TRUE(tables->ExclusionFilter()->Matches("TMP_A"));
    EXPECT_FALSE(tables->ExclusionFilter()->Matches("CUSTOMERS"));
    EXPECT_TRUE(o.FindKind(4)->Filter()->RegExp());
    EXPECT_FALSE(o.FindKind(4)->FindProperty(449)->Enabled); // the key "Expresson"
    EXPECT_FALSE(o.FindKind(3)->FindProperty(161)->Enabled);
    EXPECT_FALSE(o.FindKind(50)->IsEnabled());

    QTemporaryDir dir;
    const QString outName = dir.filePath("out.ini");
    {
        // The inner scope ends the writer before the file is opened for reading; UpdateFile is
        // what puts the text on disk.
        TMemIniFile out(outName);
        o.SaveToIni(out, "Compare Options");
        out.UpdateFile();
    }
    QFile written(outName);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Bytes are compared, so the order of sections and keys, their spelling and the line ends are
    // all part of the format that saving has to keep.
    EXPECT_EQ(written.readAll().toStdString(), original.toStdString());

    // A copy saves the same file.
    TdbcCompareOptions copy;
    copy.Assign(&o);
    TMemIniFile again(QString{});
    copy.SaveToIni(again, "Compare Options");
    EXPECT_EQ(again.Text().toStdString(), original.toStdString());
}

TEST_F(CompareOptions, ExclusionListWithoutCountStaysAsItWas)
{
    TdbcCompareOptions o;
    Register(o);
    o.FindKind(2)->ExclusionList() = QStringList{"KEEP"};
    TMemIniFile ini(QString{});
    ini.SetText("[Tables Compare Options]\r\nItem_0=OTHER\r\n");
    o.LoadFromIni(ini, "Compare");
    // Without Item_Count the items are not looked at, and OTHER does not replace KEEP.
    EXPECT_EQ(o.FindKind(2)->ExclusionList(), QStringList{"KEEP"});
    ini.SetText("[Tables Compare Options]\r\nItem_Count=3\r\nItem_0=A\r\nItem_2=C\r\n");
    o.LoadFromIni(ini, "Compare");
    // A count of 3 covers Item_0 to Item_2; Item_1 is absent and is left out rather than added as
    // an empty entry.
    EXPECT_EQ(o.FindKind(2)->ExclusionList(), QStringList({"A", "C"}));
}

} // namespace
