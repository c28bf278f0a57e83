#include "explorer/VCSharedScriptDm.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TEST(VersionControlModules, CarryTheVocabularyAndStayInert)
{
    TdmVCSharedScript shared;
    EXPECT_EQ(shared.objectName(), "dmVCSharedScript");
    ASSERT_EQ(shared.Actions().size(), 10);
    for (int i = 0; i < shared.Actions().size(); ++i)
        EXPECT_EQ(shared.Actions()[i]->isVisible(), i >= 5) << i;
    EXPECT_EQ(shared.aResolve->text(), "Resolve...");
    EXPECT_EQ(shared.aResolve->toolTip(), "Resolve Conflicts");
    EXPECT_EQ(shared.GetStateEx(), 0);
    EXPECT_EQ(shared.Prepare(), &shared);

    TdmVCExplorerScript explorer;
    EXPECT_EQ(explorer.objectName(), "dmVCExplorerScript");
    EXPECT_EQ(explorer.Actions().size(), 26);
    EXPECT_EQ(explorer.aObjectHistory->property("Category").toString(), "Change Management");
    EXPECT_EQ(explorer.aMainVCHistory->property("Category").toString(), "Main Menu");
    EXPECT_FALSE(explorer.aUpdateToTag->isVisible());
    EXPECT_EQ(explorer.aVCHistory->toolTip(), "History of Database Changes");
    // The main menu repeats the change-management commands but the repository options.
    for (const char* name : {"ChangeManagement", "CreateTagWizard", "CheckVC", "VCGetScript",
                             "ReleaseDBNewVersion", "VCHistory", "AboutVC"}) {
        QAction* own = explorer.FindAction(QStringLiteral("a") + QLatin1String(name));
        QAction* main = explorer.FindAction(QStringLiteral("aMain") + QLatin1String(name));
        ASSERT_TRUE(own && main) << name;
        EXPECT_EQ(own->property("Category").toString(), "Change Management") << name;
        EXPECT_EQ(main->property("Category").toString(), "Main Menu") << name;
        EXPECT_EQ(main->text(), own->text()) << name;
        EXPECT_EQ(main->toolTip(), own->toolTip()) << name;
    }
    EXPECT_EQ(explorer.FindAction(QStringLiteral("aMainVCRegOptions")), nullptr);
    EXPECT_EQ(explorer.aVCRegOptions->text(), "Repository Options...");
    int mode = -1;
    explorer.EditRegistrationInfo = [&mode](int m) { mode = m; };
    explorer.aVCRegOptions->trigger();
    EXPECT_EQ(mode, 1);
    // Nothing registers a provider.
    EXPECT_EQ(VersionControlProvider(), nullptr);
}

} // namespace
