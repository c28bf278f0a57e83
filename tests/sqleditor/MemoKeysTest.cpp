// Keys typed into the memo run the commands of the key mapping, chords included.
#include "sqleditor/control/KeyMapping.h"
#include "widgets/memo/SyntaxMemo.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

TEST(MemoKeys, KeysRunTheirCommandsThroughTheMapping)
{
    TKeyMapping mapping;
    TSyntaxMemo memo;
    // The active scheme is looked up at each call, so the switch to "Mine" below takes effect
    // without setting this again.
    memo.OnKeyToCommand = [&mapping](uint32_t pair) { return mapping.ActiveScheme()->FindCommand(pair); };
    memo.resize(400, 200);
    memo.SetText(QStringLiteral("select 1\nfrom t"));
    memo.show();
    QApplication::processEvents();

    memo.SetCaretPos(QPoint(4, 1));
    QTest::keyClick(&memo, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(memo.ChordPending());
    QTest::keyClick(&memo, Qt::Key_S);
    EXPECT_FALSE(memo.ChordPending());
    EXPECT_EQ(memo.CaretPos(), QPoint(0, 1)); // Ctrl+Q, S: begin of line
    QTest::keyClick(&memo, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_X); // no such chord: dropped, nothing typed
    EXPECT_FALSE(memo.ChordPending());
    EXPECT_EQ(memo.Text(), QStringLiteral("select 1\nfrom t"));

    QTest::keyClicks(&memo, QStringLiteral("ab"));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(memo.Text(), QStringLiteral("select 1\na\nfrom t"));
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(memo.CaretOffset(), memo.TextLength());
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(memo.SelText(), QStringLiteral("from t"));

    QTest::keyClick(&memo, Qt::Key_K, Qt::ControlModifier); // Ctrl+K, 2: toggle bookmark 2
    QTest::keyClick(&memo, Qt::Key_2);
    EXPECT_EQ(memo.BookmarkLine(2), 2);
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_2, Qt::ControlModifier); // Ctrl+2: go to bookmark 2
    EXPECT_EQ(memo.CaretLine(), 2);

    // A rebound key follows the active scheme; program commands reach the owner.
    TKeyMappingScheme* mine = mapping.AddScheme(QStringLiteral("Mine"));
    // A new scheme starts empty, so Ctrl+E is its only binding.
    mine->AddKeys(1012, {MakeKey('E', ksCtrl)});
    mapping.SetActiveScheme(mine);
    int extra = 0;
    memo.OnExtraCommand = [&extra](int id, void*) {
        extra = id;
        return true;
    };
    QTest::keyClick(&memo, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(extra, 1012);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier); // unbound in "Mine"
    EXPECT_EQ(memo.Text(), QStringLiteral("select 1\na\nfrom t"));
}

TEST(MemoKeys, InstalledMappingServesMemosWithoutTheirOwn)
{
    // Held by pointer so that the test can destroy it while the memo lives on.
    auto mapping = std::make_unique<TKeyMapping>();
    InstallEditorKeyMapping(mapping.get());
    TSyntaxMemo memo;
    memo.SetText(QStringLiteral("abc"));
    // This memo has no OnKeyToCommand of its own, so its lookup goes to the installed mapping.
    // Ctrl+Q alone begins a chord and gives -1; with D in the high 16 bits it gives command 8.
    EXPECT_EQ(memo.KeyToCommand(scCtrl | 'Q'), -1);
    EXPECT_EQ(memo.KeyToCommand((scCtrl | 'Q') | (uint32_t('D') << 16)), 8);
    TKeyMappingScheme* mine = mapping->AddScheme(QStringLiteral("Mine"));
    mapping->SetActiveScheme(mine);
    // The empty scheme has no chord behind Ctrl+Q, so the answer turns from -1 to 0.
    EXPECT_EQ(memo.KeyToCommand(scCtrl | 'Q'), 0);
    mapping.reset(); // a mapping gone leaves the default table
    EXPECT_EQ(memo.KeyToCommand(0x24), 7);
    // The default lookup is static and would otherwise stay in place for later tests.
    TSyntaxMemo::SetDefaultKeyToCommand({});
}
