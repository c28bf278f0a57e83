/*
 * Checks which folder a help topic opens from: the one with the language suffix when it exists,
 * otherwise the plain one. A handler for file URLs takes the place of the desktop, so no browser
 * starts and the opened paths can be compared.
 */
#include "shell/TolvBaseF.h"

#include "foundation/util/TolvCommonFunx.h"
#include "tests/support/FakeServerKind.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace harlock {

// setUrlHandler calls the slot by its name, which needs Q_OBJECT and the moc include at the end.
class TUrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void Open(const QUrl& url) { Opened << url.toLocalFile(); }

public:
    QStringList Opened;
};

namespace {

TEST(HelpTopics, PagesOfTheLanguageFolderWhenItExists)
{
    test::TFakeServerKindScope scope;
    // The process id keeps test runs at the same time out of each other's folders.
    scope.Kind.HelpFileName = QStringLiteral("HelpTest%1").arg(QCoreApplication::applicationPid());
    const QString base = GetAppDirectory() + scope.Kind.HelpFileName;
    QDir().mkpath(base);
    QDir().mkpath(base + QStringLiteral("_de"));
    for (const QString& page : {base + QStringLiteral("/hs12.html"), base + QStringLiteral("_de/hs12.html")}) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");

    EXPECT_EQ(HelpFolder(), base + QLatin1Char('/'));
    EXPECT_TRUE(ShowHelpTopic(12));
    EXPECT_FALSE(ShowHelpTopic(13)); // a missing page does nothing
    SetHelpLanguage(QStringLiteral("de"));
    EXPECT_TRUE(ShowHelpTopic(12));
    SetHelpLanguage(QStringLiteral("fr")); // no such folder: the built-in pages
    EXPECT_EQ(HelpFolder(), base + QLatin1Char('/'));
    SetHelpLanguage(QString());
    EXPECT_EQ(catcher.Opened,
              (QStringList{base + QStringLiteral("/hs12.html"), base + QStringLiteral("_de/hs12.html")}));

    // Unregistered while the catcher still exists, since the handler is global.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDir(base).removeRecursively();
    QDir(base + QStringLiteral("_de")).removeRecursively();
}

} // namespace
} // namespace harlock

#include "HelpTopicTest.moc"
