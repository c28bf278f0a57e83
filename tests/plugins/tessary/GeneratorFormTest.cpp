// The generator's form and progress window over the recording host block.
#include "plugins/tessary/PluginF.h"
#include "plugins/tessary/ProgressF.h"
#include "tests/plugins/tessary/RecordingHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

using namespace harlock;
using namespace harlock::test;

namespace {

// Checks the test data generator from its value rules up to its form. The first tests build column
// descriptions with these helpers, check the default ranges, then draw thousands of values and
// compare them with the range and with the values that must turn up. The form tests run the real
// window against a recording host, a single shared object that supplies databases and tables,
// records calls, errors and committed rows, and lets a test step in through hooks while the form
// is waiting or inserting.
TPluginFieldInfo Info(int typeCode, int size, int charLength = 0, int scale = 0)
{
    TPluginFieldInfo info{};
    info.FieldName = "C";
    info.TypeCode = uint16_t(typeCode);
    info.Size = uint16_t(size);
    info.CharacterLen = charLength;
    info.Scale = scale;
    return info;
}

// The fixed day and times stand in for the current ones, so the default date range is the same on
// every run.
TTestField Field(int typeCode, int size, int charLength = 0, int scale = 0)
{
    return MakeTestField(Info(typeCode, size, charLength, scale), QDate(2026, 6, 15),
                         QTime(0, 0, 0), QTime(23, 59, 59));
}

TEST(GeneratorValues, DefaultIntegerRangesFitTheColumn)
{
    // A scaled column stores value * 10^-scale, so its range is that of the storage type divided
    // by this power. SMALLINT with scale -2 gives 32767 / 100 = 327, cut toward zero. BIGINT with
    // scale -4 would still exceed 32 bits and is held to them, while scale -12 brings it down to
    // 9223372.
    struct Case {
        const char* what;
        int code;
        int scale;
        int32_t low, high;
    } cases[] = {
        {"SMALLINT", rftSmallint, 0, -32768, 32767},
        {"INTEGER", rftInteger, 0, std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int32_t>::max()},
        {"BIGINT keeps the 32-bit range", rftBigint, 0, std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int32_t>::max()},
        {"NUMERIC(4,2)", rftSmallint, -2, -327, 327},
        {"NUMERIC(9,2)", rftInteger, -2, -21474836, 21474836},
        {"NUMERIC(18,4) within 32 bits", rftBigint, -4, std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int32_t>::max()},
        {"NUMERIC(18,12)", rftBigint, -12, -9223372, 9223372},
        {"a string has none", rftVarchar, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size is 4 for every row, even for SMALLINT and BIGINT, so the expected ranges have
        // to come from type code and scale.
        const TTestField f = Field(c.code, 4, 0, c.scale);
        EXPECT_EQ(f.MinInt, c.low);
        EXPECT_EQ(f.MaxInt, c.high);
    }
    // A column of 40 characters in 160 bytes, four bytes each. The lengths must follow the 40,
    // while Digits takes the 160.
    const TTestField text = Field(rftVarchar, 160, 40);
    // Lengths in characters, at most the column's.
    EXPECT_EQ(text.MaxLength, 40);
    EXPECT_EQ(text.Digits, 160);
    EXPECT_EQ(text.CharLength, 40);
    // The default dates reach 30 days to either side of the fixed day, 15 June.
    EXPECT_EQ(DaysToDate(text.MinDate), QDate(2026, 5, 16));
    EXPECT_EQ(DaysToDate(text.MaxDate), QDate(2026, 7, 15));
    // 32 to 126 are the printable ASCII characters, from the space to the tilde.
    EXPECT_EQ(text.StartChar, 32);
    EXPECT_EQ(text.EndChar, 126);
}

// Many draws of each rule, checked against its range; every value must be seen where the
// range is small.
TEST(GeneratorValues, DrawsStayInTheirRanges)
{
    struct Case {
        const char* what;
        std::function<TTestField()> field;
        std::function<void(const TPluginValue&)> check;
        // Holds the keys that the drawing loop builds: a number, a day, a second of the day, "len
        // N" for a text length, or a single character. Left empty where the range is too large to
        // see in full or the check already says it all.
        std::set<QString> all; // every value that must occur, as text
    };
    // Dates are counted in days with the time as the fraction, so adding 0.75 means 18:00. This
    // day is number 46143, which the expected values below start from.
    const double may1 = DateToDays(QDate(2026, 5, 1));
    std::set<QString> seen;
    // The text is read by its byte length and does not count on a closing zero.
    auto text = [](const TPluginValue& v) {
        return QString::fromUtf8(v.Text, qsizetype(v.Length));
    };
    const Case cases[] = {
        {"SMALLINT default",
         [] { return Field(rftSmallint, 2); },
         [](const TPluginValue& v) {
             EXPECT_EQ(v.Type, pvInteger);
             EXPECT_GE(v.AsInteger, -32768);
             EXPECT_LE(v.AsInteger, 32767);
         },
         {}},
        {"0 to 3 gives 3 as well: both bounds are inclusive",
         [] {
             TTestField f = Field(rftInteger, 4);
             // An exclusive upper bound would pass the range check but never give 3, which the
             // list of required values catches.
             f.MinInt = 0;
             f.MaxInt = 3;
             return f;
         },
         [](const TPluginValue& v) {
             EXPECT_TRUE(v.AsInteger >= 0 && v.AsInteger <= 3) << v.AsInteger;
         },
         {"0", "1", "2", "3"}},
        {"a range at the top of INTEGER",
         [] {
             TTestField f = Field(rftInteger, 4);
             // The upper bound is the largest 32-bit value, so computing it plus one in 32 bits
             // would overflow.
             f.MinInt = std::numeric_limits<int32_t>::max() - 1;
             f.MaxInt = std::numeric_limits<int32_t>::max();
             return f;
         },
         [](const TPluginValue& v) {
             EXPECT_GE(v.AsInteger, std::numeric_limits<int32_t>::max() - 1);
         },
         {"2147483646", "2147483647"}},
        {"a range set backwards gives its minimum",
         [] {
             TTestField f = Field(rftInteger, 4);
             // The minimum lies above the maximum, so the width is negative; the draw must settle
             // on 5 instead of failing or leaving the range.
             f.MinInt = 5;
             f.MaxInt = 1;
             return f;
         },
         [](const TPluginValue& v) { EXPECT_EQ(v.AsInteger, 5); },
         {}},
        {"the full INTEGER range",
         [] { return Field(rftInteger, 4); },
         [](const TPluginValue& v) {
             // The range holds 2^32 values, one more than an unsigned 32-bit number can express.
             EXPECT_GE(v.AsInteger, std::numeric_limits<int32_t>::min());
             EXPECT_LE(v.AsInteger, std::numeric_limits<int32_t>::max());
         },
         {}},
        {"DOUBLE with 8 digits",
         [] { return Field(rftDouble, 8); },
         [](const TPluginValue& v) {
             EXPECT_EQ(v.Type, pvDouble);
             // The test sets no digits here: they follow the column size of 8, as the defaults
             // checked above do.
             EXPECT_TRUE(v.AsDouble >= 0 && v.AsDouble < 10) << v.AsDouble;
         },
         {}},
        {"FLOAT with 15 digits",
         [] {
             TTestField f = Field(rftFloat, 4);
             f.Digits = 15;
             return f;
         },
         [](const TPluginValue& v) {
             EXPECT_TRUE(v.AsDouble >= 0 && v.AsDouble < 100) << v.AsDouble;
         },
         {}},
        {"DATE over three days",
         [may1] {
             TTestField f = Field(rftDate, 4);
             // The ends are 18:00 on 1 May and 12:00 on 4 May. A DATE drops the hours and includes
             // both end days, so four days must appear, 46143 to 46146.
             f.MinDate = may1 + 0.75;
             f.MaxDate = may1 + 3.5;
             return f;
         },
         [](const TPluginValue& v) { EXPECT_EQ(v.Type, pvDateTime); },
         {"46143", "46144", "46145", "46146"}},
        {"TIMESTAMP with time",
         [may1] {
             TTestField f = Field(rftTimestamp, 8);
             f.MinDate = may1;
             f.MaxDate = may1 + 2;
             f.IncludeTime = true;
             return f;
         },
         [may1](const TPluginValue& v) {
             // The last day is given without hours, so any time within it is accepted, up to but
             // not including may1 + 3.
             EXPECT_TRUE(v.AsDouble >= may1 && v.AsDouble < may1 + 3) << v.AsDouble;
         },
         {}},
        {"TIMESTAMP with time keeps to the hours of both ends",
         [may1] {
             TTestField f = Field(rftTimestamp, 8);
             // From 06:00 on the first day to 12:00 on the third. Drawing day and time separately
             // could give 03:00 on the first day, which the check refuses.
             f.MinDate = may1 + 0.25;
             f.MaxDate = may1 + 2.5;
             f.IncludeTime = true;
             return f;
         },
         [may1](const TPluginValue& v) {
             EXPECT_TRUE(v.AsDouble >= may1 + 0.25 && v.AsDouble <= may1 + 2.5)
                 << v.AsDouble - may1;
         },
         {"46143", "46144", "46145"}},
        {"TIMESTAMP with time set backwards gives its start",
         [may1] {
             TTestField f = Field(rftTimestamp, 8);
             // The start is 12:00 on 2 May and the end 12:00 on 1 May. The start must come back
             // exactly, hours included.
             f.MinDate = may1 + 1.5;
             f.MaxDate = may1 + 0.5;
             f.IncludeTime = true;
             return f;
         },
         [may1](const TPluginValue& v) { EXPECT_EQ(v.AsDouble, may1 + 1.5); },
         {}},
        {"a DATE range set backwards gives its start",
         [may1] {
             TTestField f = Field(rftDate, 4);
             // The start is two days after the end, and every draw must be that start day.
             f.MinDate = may1 + 2;
             f.MaxDate = may1;
             return f;
         },
         [may1](const TPluginValue& v) { EXPECT_EQ(v.AsDouble, may1 + 2); },
         {}},
        {"a TIME range set backwards gives its start",
         [] {
             TTestField f = Field(rftTime, 4);
             // Noon is half a day, so the start comes back as 0.5.
             f.MinTime = QTime(12, 0, 0);
             f.MaxTime = QTime(8, 0, 0);
             return f;
         },
         [](const TPluginValue& v) { EXPECT_DOUBLE_EQ(v.AsDouble, 0.5); },
         {}},
        {"TIME over five seconds",
         [] {
             TTestField f = Field(rftTime, 4);
             // Seconds of the day run from 10 * 3600 = 36000 to 36005, six values with both ends
             // included.
             f.MinTime = QTime(10, 0, 0);
             f.MaxTime = QTime(10, 0, 5);
             return f;
         },
         [](const TPluginValue& v) { EXPECT_EQ(v.Type, pvDateTime); },
         {"36000", "36001", "36002", "36003", "36004", "36005"}},
        {"VARCHAR(1) holds no character or one",
         [] { return Field(rftVarchar, 4, 1); },
         [text](const TPluginValue& v) {
             EXPECT_EQ(v.Type, pvText);
             // The column has four bytes for one character, so a length taken from the bytes would
             // fail here.
             EXPECT_LE(text(v).size(), 1);
         },
         {"len 0", "len 1"}},
        {"Max Length 12 of a VARCHAR(20) reaches 12",
         [] {
             TTestField f = Field(rftVarchar, 80, 20);
             // The limits lie below the column's 20 characters, so it is the chosen maximum that
             // ends the range, and it must itself be reached.
             f.MinLength = 10;
             f.MaxLength = 12;
             return f;
         },
         [text](const TPluginValue& v) {
             EXPECT_TRUE(text(v).size() >= 10 && text(v).size() <= 12) << text(v).size();
         },
         {"len 10", "len 11", "len 12"}},
        {"a Max Length beyond the column stands at its length",
         [] {
             TTestField f = Field(rftVarchar, 5, 5);
             // The maximum of 50 is cut to the column's 5, and a text of full length must still
             // occur.
             f.MaxLength = 50;
             return f;
         },
         [text](const TPluginValue& v) { EXPECT_LE(text(v).size(), 5); },
         {"len 5"}},
        {"CHAR(10) from length 0, letters A to E",
         [] {
             TTestField f = Field(rftChar, 10, 10);
             // Codes 65 to 69 are A to E. Both end letters and both end lengths, 0 and 10, have to
             // turn up.
             f.StartChar = 65;
             f.EndChar = 69;
             return f;
         },
         [text](const TPluginValue& v) {
             const QString s = text(v);
             EXPECT_LE(s.size(), 10);
             for (QChar c : s)
                 EXPECT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('E')) << s.toStdString();
         },
         {"len 0", "len 10", "A", "E"}},
        {"characters above 127 go as UTF-8",
         [] {
             TTestField f = Field(rftVarchar, 160, 40);
             f.MinLength = 5;
             // Each of these characters takes two bytes in UTF-8, so 40 of them fill 80 bytes.
             f.StartChar = 250;
             f.EndChar = 252;
             return f;
         },
         [text](const TPluginValue& v) {
             const QString s = text(v);
             EXPECT_TRUE(s.size() >= 5 && s.size() <= 40) << s.size();
             // The length handed over counts bytes, not characters: 5 characters from this range
             // give 10.
             EXPECT_EQ(v.Length, s.toUtf8().size());
             for (QChar c : s)
                 EXPECT_TRUE(c.unicode() >= 250 && c.unicode() <= 252);
         },
         {}},
        {"a minimum length above the column's stands at it",
         [] {
             TTestField f = Field(rftVarchar, 10, 10);
             // The minimum of 25 is above the column's 10 and is cut to it, which leaves 10 as the
             // one possible length.
             f.MinLength = 25;
             return f;
         },
         [text](const TPluginValue& v) { EXPECT_EQ(text(v).size(), 10); },
         {}},
        {"BOOLEAN",
         [] { return Field(rftBoolean, 1); },
         [](const TPluginValue& v) { EXPECT_EQ(v.Type, pvBoolean); },
         {"0", "1"}},
        {"another type is NULL",
         [] { return Field(45, 8); },
         [](const TPluginValue& v) { EXPECT_EQ(v.Type, pvNull); },
         {}},
    };
    // The fixed seed repeats the same draws on each run. One source serves all cases in turn, so
    // adding or moving a case changes the draws of those after it.
    TValueSource random(20261231);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TTestField f = c.field();
        seen.clear();
        // Stops drawing at the first failure, so that one broken rule does not print thousands of
        // messages. The test as a whole is asked, so the later cases draw nothing either and their
        // "never drawn" messages then mean little.
        for (int i = 0; i < 3000 && !::testing::Test::HasFailure(); ++i) {
            // Handed to each draw and kept alive until the value has been checked and recorded,
            // since the value refers to its text by a bare pointer.
            QList<QByteArray> keep;
            const TPluginValue v = GenerateValue(f, random, keep);
            c.check(v);
            if (v.Type == pvText) {
                // A text leaves one key for its length and one for each character, so "AB" adds
                // "len 2", "A" and "B".
                const QString s = text(v);
                seen.insert(QStringLiteral("len %1").arg(s.size()));
                for (QChar ch : s)
                    seen.insert(QString(ch));
            } else if (f.TypeCode == rftTime) {
                // Tested before the date branch, because a TIME is a pvDateTime too and its day
                // number would be cut to 0. Rounding is needed as a second is no exact binary
                // fraction of a day: 36001 could come back just below itself.
                seen.insert(QString::number(std::llround(v.AsDouble * 86400)));
            } else if (v.Type == pvDateTime || v.Type == pvDouble) {
                // Cuts the time off, so 46143.25 is recorded as day 46143.
                seen.insert(QString::number(int64_t(v.AsDouble)));
            } else {
                // Booleans are recorded here as 0 and 1. A NULL lands here as well, but its case
                // requires no values.
                seen.insert(QString::number(v.AsInteger));
            }
        }
        // The range check alone would accept a generator that returns one constant; this asks for
        // each listed value.
        for (const QString& value : c.all)
            EXPECT_TRUE(seen.count(value)) << value.toStdString() << " never drawn";
    }
}

TEST(GeneratorProgress, ElapsedTimeReadsHoursMinutesSeconds)
{
    // Part seconds are cut, not rounded, so 999 ms is still 0:00:00. 3723 seconds are 1 * 3600 + 2
    // * 60 + 3, and the hours carry no leading zero.
    const struct {
        qint64 msecs;
        const char* text;
    } cases[] = {{0, "0:00:00"},
                 {999, "0:00:00"},
                 {61000, "0:01:01"},
                 {3723000, "1:02:03"},
                 {36000000, "10:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(TfmProgressDlg::FormatElapsed(c.msecs), QString::fromUtf8(c.text)) << c.msecs;
}

// The form over a recording host with one connected database of two tables and one
// database that is not connected.
class GeneratorForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is one object for all tests, so hooks, errors and rows left by an earlier test
        // must go first.
        Host().Reset();
        // The last entry of a column is its expression. TWICE has one and is therefore computed,
        // which keeps it out of the form's list. There is one column for each group of settings,
        // and FLAG and MEMO have none.
        TFakeTable orders{"ORDERS",
                          {{"ID", rftInteger, "INTEGER", 4, 0, 0, {}},
                           {"TOTAL", rftDouble, "DOUBLE PRECISION", 8, 0, 0, {}},
                           {"TWICE", rftDouble, "DOUBLE PRECISION", 8, 0, 0, "(TOTAL * 2)"},
                           {"NOTE", rftVarchar, "VARCHAR(20)", 80, 20, 0, {}},
                           {"DAY", rftDate, "DATE", 4, 0, 0, {}},
                           {"AT", rftTime, "TIME", 4, 0, 0, {}},
                           {"FLAG", rftBoolean, "BOOLEAN", 1, 0, 0, {}},
                           {"MEMO", rftBlob, "BLOB SUB_TYPE TEXT", 8, 0, 0, {}}}};
        TFakeTable computed{"ONLY_COMPUTED", {{"X", rftInteger, "INTEGER", 4, 0, 0, " 1 + 1 "}}};
        TFakeTable system{"MON$ATTACHMENTS", {{"MON$ATTACHMENT_ID", rftBigint, "BIGINT", 8, 0, 0, {}}}};
        // The unconnected database comes first and the system table is the first of its database,
        // so a form that merely copied the host's order would fail.
        Host().Databases = {{"idle", "/data/idle.fdb", false, {orders}},
                            {"shop", "/data/shop.fdb", true, {system, orders, computed}}};
    }
    void TearDown() override { Host().Reset(); }
    static TRecordingHost& Host() { return TRecordingHost::Instance(); }
    std::unique_ptr<TPluginForm> Open()
    {
        auto form = std::make_unique<TPluginForm>(Host().Api(), nullptr);
        // Showing the form is what loads the columns, so a hook meant for the first load has to be
        // set before this.
        form->show();
        return form;
    }
    static QStringList Listed(const TPluginForm& form)
    {
        QStringList names;
        for (int i = 0; i < form.lvFields->topLevelItemCount(); ++i)
            names << form.lvFields->topLevelItem(i)->text(0);
        return names;
    }
    // Ticks the row of that name as a user would. A name that is not listed ticks nothing and
    // gives no error, so a misspelt one shows up later as a missing column.
    static void Tick(TPluginForm& form, const QString& name)
    {
        for (int i = 0; i < form.lvFields->topLevelItemCount(); ++i)
            if (form.lvFields->topLevelItem(i)->text(0) == name)
                form.lvFields->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    // Makes the row current, which switches the form to the settings of that column; edits made
    // afterwards belong to it.
    static void Select(TPluginForm& form, const QString& name)
    {
        for (int i = 0; i < form.lvFields->topLevelItemCount(); ++i)
            if (form.lvFields->topLevelItem(i)->text(0) == name)
                form.lvFields->setCurrentItem(form.lvFields->topLevelItem(i));
    }
};

TEST_F(GeneratorForm, ListsTheConnectedDatabasesTablesAndStoredColumns)
{
    auto form = Open();
    ASSERT_EQ(form->cbDatabases->count(), 1);
    EXPECT_EQ(form->cbDatabases->itemText(0), QStringLiteral("shop [/data/shop.fdb]"));
    EXPECT_TRUE(form->btnGenerate->isEnabled());
    // The user's tables first, the server's own after them.
    ASSERT_EQ(form->cbTables->count(), 3);
    EXPECT_EQ(form->cbTables->currentText(), QStringLiteral("ORDERS"));
    EXPECT_EQ(form->cbTables->itemText(2), QStringLiteral("MON$ATTACHMENTS"));
    // The computed TWICE is missing. MEMO is listed although no group of settings belongs to it.
    EXPECT_EQ(Listed(*form), (QStringList{"ID", "TOTAL", "NOTE", "DAY", "AT", "FLAG", "MEMO"}));
    // DAY is fifth in the host's table but stands at row 3, as TWICE is left out before it.
    EXPECT_EQ(form->lvFields->topLevelItem(3)->text(1), QStringLiteral("DATE"));

    // Each column shows the one group of its type.
    const struct {
        const char* column;
        QGroupBox* group;
    } cases[] = {{"ID", form->gbInteger}, {"TOTAL", form->gbFloat}, {"NOTE", form->gbString},
                 {"DAY", form->gbDate},   {"AT", form->gbTime},     {"FLAG", nullptr},
                 {"MEMO", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Select(*form, QString::fromUtf8(c.column));
        // isVisibleTo asks whether the box would show whenever the form does, so the result does
        // not depend on the state of the window on screen.
        for (QGroupBox* box :
             {form->gbInteger, form->gbString, form->gbDate, form->gbFloat, form->gbTime})
            EXPECT_EQ(box->isVisibleTo(form.get()), box == c.group)
                << box->objectName().toStdString();
    }
    Select(*form, QStringLiteral("DAY"));
    EXPECT_EQ(form->lbField->text(), QStringLiteral("ORDERS.DAY - DATE"));
    EXPECT_FALSE(form->chIncludeTime->isEnabled()) << "a DATE has no time";

    // Row 1 is ONLY_COMPUTED, the second of the user's tables.
    form->cbTables->setCurrentIndex(1);
    EXPECT_TRUE(Listed(*form).isEmpty()) << "a table of computed columns lists nothing";
    form->btnGenerate->click();
    EXPECT_EQ(Host().Errors, QStringList{QStringLiteral("There are no any fields selected!")});
    // The refusal comes before any transaction is created, so the host has recorded no call.
    EXPECT_TRUE(Host().Calls.isEmpty());
    EXPECT_TRUE(form->btnGenerate->isEnabled());
}

// The host serves events while it waits for the columns: a table or database chosen then
// lists its own columns, and the answer it overtook adds none.
TEST_F(GeneratorForm, AChoiceMadeWhileTheColumnsLoadListsOnlyItsOwnColumns)
{
    const QStringList orders{"ID", "TOTAL", "NOTE", "DAY", "AT", "FLAG", "MEMO"};
    const struct {
        const char* what;
        bool bothConnected;
        std::function<void(TPluginForm&)> choose;
        const char* database; // then chosen
        const char* table;
        QStringList listed;
    } cases[] = {
        {"another table",
         false,
         [](TPluginForm& form) {
             form.cbTables->setCurrentIndex(
                 form.cbTables->findText(QStringLiteral("MON$ATTACHMENTS")));
         },
         "shop",
         "MON$ATTACHMENTS",
         {"MON$ATTACHMENT_ID"}},
        {"another database", true,
         [](TPluginForm& form) {
             // The item data is the database's place in the host's list, so 1 is shop. Both
             // databases have the same ORDERS table, so a late answer from the first would show
             // its columns twice.
             form.cbDatabases->setCurrentIndex(form.cbDatabases->findData(1));
         },
         "shop", "ORDERS", orders},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host().Databases[0].Connected = c.bothConnected;
        // Built without Open(), because the hook below must be in place before the form is shown.
        auto form = std::make_unique<TPluginForm>(Host().Api(), nullptr);
        bool chosen = false;
        Host().OnGetFields = [&](const QByteArray&) {
            // The flag is set before the choice is made. The choice loads columns itself and comes
            // back into this hook, which would otherwise choose again from within.
            if (!chosen) {
                chosen = true;
                c.choose(*form);
            }
        };
        form->show();
        // The hook refers to locals of this round and has to be taken out before they are gone.
        Host().OnGetFields = nullptr;
        // Without this the case could pass although the hook never ran and nothing was overtaken.
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(form->cbDatabases->currentText().startsWith(QLatin1String(c.database)))
            << form->cbDatabases->currentText().toStdString();
        EXPECT_EQ(form->cbTables->currentText(), QLatin1String(c.table));
        EXPECT_EQ(Listed(*form), c.listed);
    }
}

TEST_F(GeneratorForm, NoConnectedDatabaseLeavesTheChoicesEmpty)
{
    Host().Databases[1].Connected = false;
    auto form = Open();
    EXPECT_EQ(form->cbDatabases->count(), 0);
    EXPECT_EQ(form->cbTables->count(), 0);
    EXPECT_TRUE(Listed(*form).isEmpty());
    // With no table to fill, the button stays disabled from the start.
    EXPECT_FALSE(form->btnGenerate->isEnabled());
}

TEST_F(GeneratorForm, StartAndEndCharactersKeepTheirOrder)
{
    auto form = Open();
    Select(*form, QStringLiteral("NOTE"));
    // Each step starts from the range the one before left: 65-126, then 65-70. A start of 90
    // passes the end and pulls it to 90, and an end of 40 then pulls the start down to 40.
    const struct {
        const char* what;
        bool start;
        int code;
        int startAfter, endAfter;
    } steps[] = {
        {"start below the end stays", true, 65, 65, 126},
        {"end above the start stays", false, 70, 65, 70},
        {"start above the end moves the end up", true, 90, 90, 90},
        {"end below the start moves the start down", false, 40, 40, 40},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        QComboBox* box = s.start ? form->cbStartChar : form->cbEndChar;
        // Items are found by character code, which they carry as data, so the test does not depend
        // on their position.
        box->setCurrentIndex(box->findData(s.code));
        EXPECT_EQ(form->cbStartChar->currentData().toInt(), s.startAfter);
        EXPECT_EQ(form->cbEndChar->currentData().toInt(), s.endAfter);
    }
    EXPECT_EQ(form->cbStartChar->itemText(form->cbStartChar->findData(65)),
              QStringLiteral("A (65)"));
    // The record holds the last choice: another column and back shows it again.
    Select(*form, QStringLiteral("ID"));
    Select(*form, QStringLiteral("NOTE"));
    EXPECT_EQ(form->cbStartChar->currentData().toInt(), 40);
    EXPECT_EQ(form->cbEndChar->currentData().toInt(), 40);
}

TEST_F(GeneratorForm, GenerateInsertsTheTickedColumnsWithTheirRangesAndCommits)
{
    auto form = Open();
    Select(*form, QStringLiteral("ID"));
    form->seMinInt->setValue(10);
    form->seMaxInt->setValue(13);
    Select(*form, QStringLiteral("NOTE"));
    form->cbStartChar->setCurrentIndex(form->cbStartChar->findData(65));
    form->cbEndChar->setCurrentIndex(form->cbEndChar->findData(66));
    // Ticked in the reverse of the table's order; the statement below must still name ID before
    // NOTE.
    Tick(*form, QStringLiteral("NOTE"));
    Tick(*form, QStringLiteral("ID"));
    form->seRecords->setValue(50);
    form->btnGenerate->click();
    EXPECT_EQ(Host().Sql, QByteArray(R"(INSERT INTO "ORDERS" ("ID", "NOTE") VALUES (:P0, :P1);)"));
    // The order counts here: the commit comes before the query is freed, and the transaction is
    // freed last.
    EXPECT_EQ(Host().Calls, (QStringList{"create transaction 1 []", "start", "commit", "free query",
                                         "free transaction"}));
    EXPECT_EQ(Host().OpenTransactions, 0);
    EXPECT_EQ(Host().OpenQueries, 0);
    ASSERT_EQ(Host().Committed.size(), 50);
    for (const TRecordedRow& row : Host().Committed) {
        ASSERT_EQ(row.size(), 2);
        // The values are bound in the order of the statement, so entry 0 belongs to ID and entry 1
        // to NOTE.
        EXPECT_EQ(row[0].TypeCode, rftInteger);
        EXPECT_TRUE(row[0].Value.toInt() >= 10 && row[0].Value.toInt() <= 13)
            << row[0].Value.toInt();
        EXPECT_EQ(row[1].TypeCode, rftVarchar);
        // The pattern accepts an empty text, as the default length range starts at 0.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[AB]*$")).match(row[1].Value.toString()).hasMatch())
            << row[1].Value.toString().toStdString();
    }
    // After a complete run the window stays open with the result, and its one button has turned
    // from Cancel into Close.
    TfmProgressDlg* progress = form->ProgressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Generated!"));
    EXPECT_EQ(progress->lbStatus->text(), QStringLiteral("Done"));
    EXPECT_EQ(progress->lbGenerated->text(), QStringLiteral("50"));
    EXPECT_EQ(progress->lbPercent->text(), QStringLiteral("100 %"));
    EXPECT_EQ(progress->pbProgress->value(), 50);
    EXPECT_EQ(progress->btnCancel->text(), QStringLiteral("Close"));
    EXPECT_TRUE(Host().Errors.isEmpty());
    progress->btnCancel->click();
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(GeneratorForm, CancelCommitsTheRowsWrittenAndASecondGenerateRestartsTheWindow)
{
    auto form = Open();
    Tick(*form, QStringLiteral("TOTAL"));
    form->seRecords->setValue(100);
    QStringList seen;
    // Runs after each inserted row, while the click on Generate is still being handled. It sees
    // the window during the run and can press its button there.
    Host().OnExecuted = [&](int rows) {
        TfmProgressDlg* progress = form->ProgressDialog();
        seen << progress->windowTitle() + QLatin1Char('/') + progress->btnCancel->text();
        if (rows == 40)
            progress->btnCancel->click();
    };
    form->btnGenerate->click();
    // The cancel at row 40 takes effect before row 41, and the rows written so far are kept by a
    // commit.
    EXPECT_EQ(Host().Committed.size(), 40);
    EXPECT_TRUE(Host().Calls.contains(QStringLiteral("commit")));
    TfmProgressDlg* progress = form->ProgressDialog();
    // value(0) gives an empty text if the hook never ran, so the check fails cleanly instead of
    // reading past the list.
    EXPECT_EQ(seen.value(0), QStringLiteral("Generating.../Cancel"));
    EXPECT_EQ(progress->lbStatus->text(), QStringLiteral("Interrupted!"));
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Generated!"));
    EXPECT_EQ(progress->btnCancel->text(), QStringLiteral("Close"));
    EXPECT_EQ(progress->lbGenerated->text(), QStringLiteral("40"));
    EXPECT_TRUE(progress->isVisible());

    Host().OnExecuted = {};
    form->seRecords->setValue(7);
    form->btnGenerate->click();
    EXPECT_EQ(form->ProgressDialog(), progress) << "the open window is started again";
    // The host adds up the rows of both runs, 40 + 7. The window counts anew, so its label shows 7
    // and its bar ends at 7.
    EXPECT_EQ(Host().Committed.size(), 47);
    EXPECT_EQ(progress->lbStatus->text(), QStringLiteral("Done"));
    EXPECT_EQ(progress->lbGenerated->text(), QStringLiteral("7"));
    EXPECT_EQ(progress->pbProgress->maximum(), 7);
}

TEST_F(GeneratorForm, AFailedRowIsReportedAndNothingIsCommitted)
{
    auto form = Open();
    Tick(*form, QStringLiteral("ID"));
    form->seRecords->setValue(20);
    // Two rows go in before the third fails, so there is something to roll back.
    Host().FailAtRow = 3;
    form->btnGenerate->click();
    EXPECT_EQ(Host().Errors,
              QStringList{QStringLiteral("Failed to insert row 3; nothing was committed.")});
    EXPECT_TRUE(Host().Committed.isEmpty());
    EXPECT_FALSE(Host().Calls.contains(QStringLiteral("commit")));
    EXPECT_TRUE(Host().Calls.contains(QStringLiteral("rollback")))
        << Host().Calls.join(',').toStdString();
    // The failed run must give its transaction back too, not just roll it back.
    EXPECT_EQ(Host().OpenTransactions, 0);
    ASSERT_NE(form->ProgressDialog(), nullptr);
    // After a failure the window is closed, unlike after a cancel, where it stays to show the
    // result. The form can be used again at once.
    EXPECT_FALSE(form->ProgressDialog()->isVisible());
    EXPECT_TRUE(form->btnGenerate->isEnabled());
}

} // namespace
