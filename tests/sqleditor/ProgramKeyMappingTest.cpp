// The program's shared key mapping: every memo edits with it, the server kind's
// commands join it, and a stored active scheme is read when the data module starts.
#include "sqleditor/ProgramKeyMapping.h"

#include "metamodel/servers/ServerKind.h"
#include "shell/GlobalDm.h"
#include "sqleditor/control/KeyMapping.h"
#include "tests/servers/ServersTestSupport.h"
#include "widgets/memo/SyntaxMemo.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

class ProgramKeyMappingTest : public harlock::test::ServersTest {
protected:
    void TearDown() override
    {
        RemoveProgramKeyMapping();
        TSyntaxMemo::SetDefaultKeyToCommand({});
        ServersTest::TearDown();
    }
};

} // namespace

TEST_F(ProgramKeyMappingTest, MemosEditWithItAndTheStoredSchemeIsRead)
{
    TKeyMapping* mapping = InstallProgramKeyMapping();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(ProgramKeyMapping(), mapping);

    TSyntaxMemo memo;
    memo.resize(400, 200);
    memo.SetText(QStringLiteral("select 1"));
    memo.show();
    QApplication::processEvents();
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("xy"));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.Text(), QStringLiteral("select 1\nx"));
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo.SelText(), memo.Text());

    // The server kind's quick-code commands are in the command table.
    EXPECT_GE(DefaultCommands().IndexOfCommand(1998), 0);

    // A scheme stored as active under the server kind's key is what the data
    // module's start reads.
    {
        TKeyMapping stored;
        stored.SetRegKey(GetServerKind()->GetKeyMappingKey());
        stored.RebuildSchemes();
        TKeyMappingScheme* mine = stored.AddScheme(QStringLiteral("Mine"));
        mine->AddKeys(1012, {MakeKey('E', ksCtrl)});
        mine->SaveToRegistry();
        stored.SetActiveScheme(mine);
    }
    EXPECT_NE(memo.KeyToCommand(scCtrl | 'E'), 1012);
    ASSERT_TRUE(GlobalDmHooks().LoadKeyMapping);
    GlobalDmHooks().LoadKeyMapping();
    ASSERT_NE(mapping->ActiveScheme(), nullptr);
    EXPECT_EQ(mapping->ActiveScheme()->Name, QStringLiteral("Mine"));
    EXPECT_EQ(memo.KeyToCommand(scCtrl | 'E'), 1012);

    RemoveProgramKeyMapping();
    EXPECT_FALSE(GlobalDmHooks().LoadKeyMapping);
    EXPECT_EQ(ProgramKeyMapping(), nullptr);
}
