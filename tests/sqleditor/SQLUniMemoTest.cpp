// SQL editor control: background highlighting at the text's revision, link marking, name
// normalization and the keyboard-layout guard.
#include "sqleditor/control/SQLUniMemo.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Waits until the memo's worker has finished every scheduled pass and queued results are in.
void settle(TSQLUniMemo& memo)
{
    for (int k = 0; k < 200; ++k) {
        const int before = memo.Highlighter()->Passes();
        QTest::qWait(10);
        QCoreApplication::processEvents();
        if (memo.Highlighter()->Passes() == before && k > 3)
            return;
    }
}

class SQLUniMemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Syn.SetServerType(TServerTypes::sqlFirebird21);
        Syn.SetSQLDialect(3);
        Syn.Loaded();
        Syn.GetLinkNames().BeginUpdate();
        Syn.GetLinkNames().Add(QStringLiteral("EMP"));
        Syn.GetLinkNames().Add(QStringLiteral("EMP.NAME"));
        Syn.GetLinkNames().EndUpdate();
        Memo = std::make_unique<TSQLUniMemo>(&Syn);
        Memo->resize(500, 300);
    }
    TSQLUniSyn Syn;
    std::unique_ptr<TSQLUniMemo> Memo;
};

TEST_F(SQLUniMemoTest, StylesAndLinksFollowTheText)
{
    Memo->setText(QStringLiteral("SELECT emp.name, 'é' FROM emp e; -- done"));
    settle(*Memo);
    const int kw = Memo->SQLStyle(ssSQLKeyword);
    EXPECT_EQ(Memo->StyleAt(0), kw);
    EXPECT_EQ(Memo->StyleAt(17), Memo->SQLStyle(ssString));
    // After the non-ASCII string the offsets still agree: FROM at 21.
    EXPECT_EQ(Memo->StyleAt(21), kw);
    EXPECT_EQ(Memo->StyleAt(30), Memo->SQLStyle(ssTableAlias));
    EXPECT_EQ(Memo->StyleAt(33), Memo->SQLStyle(ssComment));
    const int link = Memo->LinkRangeStyle();
    EXPECT_TRUE(Memo->HasRangeStyle(7, link));  // emp
    EXPECT_TRUE(Memo->HasRangeStyle(11, link)); // emp.name
    EXPECT_TRUE(Memo->HasRangeStyle(26, link)); // FROM emp
    EXPECT_FALSE(Memo->HasRangeStyle(30, link)); // the alias

    // Edits while passes run: the last text's styles win.
    for (int i = 0; i < 20; ++i) {
        Memo->insertAt(i % 2 ? QStringLiteral("x") : QStringLiteral("-- "), 0, 0);
    }
    Memo->setText(QStringLiteral("/* c */ select 1"));
    settle(*Memo);
    EXPECT_EQ(Memo->StyleAt(0), Memo->SQLStyle(ssComment));
    EXPECT_EQ(Memo->StyleAt(8), kw);
    EXPECT_EQ(Memo->StyleAt(15), Memo->SQLStyle(ssNumber));
    EXPECT_FALSE(Memo->HasRangeStyle(10, link));
}

TEST_F(SQLUniMemoTest, NewLinkNamesMarkAgain)
{
    Memo->setText(QStringLiteral("select * from dept"));
    settle(*Memo);
    EXPECT_FALSE(Memo->HasRangeStyle(15, Memo->LinkRangeStyle()));
    Syn.GetLinkNames().Add(QStringLiteral("DEPT"));
    settle(*Memo);
    EXPECT_TRUE(Memo->HasRangeStyle(15, Memo->LinkRangeStyle()));
}

TEST(SQLNames, NormalizeIdentifier)
{
    struct {
        const char* text;
        TServerType kind;
        int dialect;
        const char* expected;
    } cases[] = {
        {"emp.\"Name\"", TServerTypes::sqlFirebird2, 3, "EMP.Name"},
        {"\"A\"\"B\"", TServerTypes::sqlFirebird2, 3, "A\"B"},
        {"ab\"c", TServerTypes::sqlFirebird2, 3, "ab\"c"},
        {"emp.name", TServerTypes::sqlFirebird2, 1, "emp.name"},
        {"ab", TServerTypes::sqlFirebird2, 3, "ab"},
        {".emp", TServerTypes::sqlFirebird2, 3, ".emp"},
        {"emp.", TServerTypes::sqlFirebird2, 3, "emp."},
        {"\"open", TServerTypes::sqlFirebird2, 3, "\"open"},
        {"\"a\"b", TServerTypes::sqlFirebird2, 3, "\"a\"b"},
        {"\"a\".", TServerTypes::sqlFirebird2, 3, "\"a\"."},
        {"Emp.Name", TServerTypes::sqlPostgreSQL, 0, "emp.name"},
        {"[My T].c", TServerTypes::sqlMSSQL2K, 0, "My T.c"},
        {"`Tab`.Col", TServerTypes::sqlMySQL, 0, "Tab.col"},
        {"Emp", TServerTypes::sqlSybase, 0, "Emp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeIdentifier(QString::fromUtf8(c.text), c.kind, c.dialect), QString::fromUtf8(c.expected))
            << c.text;
    EXPECT_EQ(NormalizeIdentifier(QStringLiteral("Tab"), TServerTypes::sqlMySQL5, 0, true), QStringLiteral("Tab"));
}

TEST(SQLNames, ShortCutsOfNationalLayouts)
{
    struct {
        uint16_t key;
        int layout;
        bool allowed;
    } cases[] = {
        {0xC045, 1050, false}, {0xC0DC, 1050, false}, {0xC055, 1050, true},
        {0xC055, 1045, false}, {0xC057, 1045, true},  {0xC045, 1033, true},
        {0x4045, 1050, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsShortCutAllowedOnLayout(c.key, c.layout), c.allowed) << std::hex << c.key << " " << c.layout;
}

} // namespace
