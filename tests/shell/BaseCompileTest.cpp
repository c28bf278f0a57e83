// The SQL help table, its pages and the version-control hook of a compilation.
#include "shell/dialogs/BaseCompileF.h"

#include "foundation/util/TolvCommonFunx.h"
#include "tests/support/FakeServerKind.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {

// Stands in for the desktop's handler of file addresses, so the test sees which page would have
// been shown and no browser starts.
class TSqlHelpCatcher : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices calls this by the name "Open", so it has to stay a slot taking one QUrl;
    // the local path is kept because the test compares it with plain folder strings.
    void Open(const QUrl& url) { Opened << url.toLocalFile(); }

public:
    QStringList Opened;
};

namespace {

TEST(SqlHelpTopics, TableOfTopics)
{
    // The position in the list is the topic index: 14 is "reference", 15 is "SELECT", and the
    // empty entries at 7 to 13 and 16 are indexes without a topic name.
    const QStringList expected = {"CREATE_TABLE", "CREATE_PROCEDURE", "CREATE_VIEW", "CREATE_DOMAIN",
                                  "CREATE_ROLE", "CREATE_TRIGGER", "CREATE_INDEX", "", "", "", "", "", "", "",
                                  "reference", "SELECT", "", "CREATE_EXCEPTION", "CREATE_GENERATOR",
                                  "DECLARE_EXTERNAL_FUNCTION", "DECLARE_FILTER", "CREATE_JOURNAL",
                                  "CREATE_DDLTRIGGER"};
    // Asserted, not just expected, because the loop below reads expected.at(i) up to this count.
    ASSERT_EQ(expected.size(), SqlHelpTopicCount);
    for (int i = 0; i < SqlHelpTopicCount; ++i)
        EXPECT_EQ(GetSqlHelpTopic(i), expected.at(i)) << i;
    // One step outside either end of the table gives an empty name.
    EXPECT_EQ(GetSqlHelpTopic(-1), QString());
    EXPECT_EQ(GetSqlHelpTopic(SqlHelpTopicCount), QString());
}

TEST(SqlHelpTopics, PagesOpenOnlyWhenTheyExist)
{
    test::TFakeServerKindScope scope;
    // The process id keeps test runs that share an application folder from using the same help
    // folder.
    scope.Kind.HelpFileName = QStringLiteral("SqlHelpTest%1").arg(QCoreApplication::applicationPid());
    const QString folder = GetAppDirectory() + scope.Kind.HelpFileName + QStringLiteral("/ibsql/");
    TSqlHelpCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");

    // No folder at all: nothing happens, no error.
    EXPECT_FALSE(ShowSqlHelpTopic(14));
    ASSERT_TRUE(QDir().mkpath(folder));
    // An empty topic name leads to a page called ".html", so that file is made as well to show
    // what index 16 opens.
    for (const char* page : {"reference.html", ".html"}) {
        QFile file(folder + QLatin1String(page));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        int Index;
        bool Opens;
        const char* Page;
    };
    // Index 0 has a page path but no file behind it, so the path is still built while opening
    // reports false.
    const Case cases[] = {{14, true, "reference.html"}, {16, true, ".html"}, {0, false, "CREATE_TABLE.html"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SqlHelpPagePath(c.Index), folder + QLatin1String(c.Page)) << c.Index;
        EXPECT_EQ(ShowSqlHelpTopic(c.Index), c.Opens) << c.Index;
    }
    EXPECT_EQ(catcher.Opened, (QStringList{folder + "reference.html", folder + ".html"}));

    // The handler is registered for the whole process, so it is taken out before the catcher on
    // the stack goes away.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDir(GetAppDirectory() + scope.Kind.HelpFileName).removeRecursively();
}

class TProviderHook : public TVCCompile {
public:
    bool IsActive() const override { return true; }
};

TEST(VersionControlHook, PlainHookUnlessAProviderAnswersForADatabase)
{
    std::unique_ptr<TVCCompile> plain(CreateVersionControlHook(nullptr, nullptr, nullptr));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->IsActive());
    EXPECT_EQ(plain->GetOption(), 0);

    int asked = 0;
    // The factory keeps a reference to the local counter, so it must be replaced before the test
    // returns.
    SetVersionControlHookFactory([&asked](TMetaDatabase*, QObject*, QObject*) -> TVCCompile* {
        ++asked;
        return new TProviderHook;
    });
    // Without a database the provider is not asked.
    std::unique_ptr<TVCCompile> noDatabase(CreateVersionControlHook(nullptr, nullptr, nullptr));
    EXPECT_FALSE(noDatabase->IsActive());
    EXPECT_EQ(asked, 0);
    auto* database = reinterpret_cast<TMetaDatabase*>(&asked); // only passed through
    std::unique_ptr<TVCCompile> provided(CreateVersionControlHook(database, nullptr, nullptr));
    EXPECT_TRUE(provided->IsActive());
    EXPECT_EQ(asked, 1);
    // A provider that gives nothing leaves the plain hook.
    SetVersionControlHookFactory([](TMetaDatabase*, QObject*, QObject*) -> TVCCompile* { return nullptr; });
    std::unique_ptr<TVCCompile> fallback(CreateVersionControlHook(database, nullptr, nullptr));
    EXPECT_FALSE(fallback->IsActive());
    // Clears the process-wide factory, so later tests start with the plain hook again.
    SetVersionControlHookFactory(nullptr);
}

} // namespace
} // namespace harlock

#include "BaseCompileTest.moc"
