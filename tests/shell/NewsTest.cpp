#include "shell/wizards/VuriRideru.h"

#include "settings/SettingsRoutines.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(NewsDocument, ExpiryHeader)
{
    const QDateTime now(QDate(2026, 12, 27), QTime(10, 0));
    const struct {
        const char* Text;
        bool Expired;
    } cases[] = {
        {"MIME-Version: 1.0\r\nX-Dunmere-Content-Expire:\r\n\r\n", false},
        {"MIME-Version: 1.0\r\nX-Dunmere-Content-Expire:   \r\n", false},
        {"MIME-Version: 1.0\r\n\r\nbody", true},
        {"X-Dunmere-Content-Expire: 31/01/2027\r\n", false},
        {"X-Dunmere-Content-Expire: 01/12/2026\n", true},
        {"X-Dunmere-Content-Expire: 5/1/2027", false},
    };
    for (const auto& c : cases) {
        TTolvUpdateInfoAnalyzer analyzer;
        analyzer.Analyze(QByteArray(c.Text));
        EXPECT_EQ(analyzer.IsExpired(now), c.Expired) << c.Text;
    }
    TTolvUpdateInfoAnalyzer analyzer;
    EXPECT_THROW(analyzer.Analyze("X-Dunmere-Content-Expire: 2027-01-31\r\n"), ENewsDocumentError);
}

TEST(NewsDocument, HtmlPartOfAMimeDocument)
{
    const QByteArray document = "MIME-Version: 1.0\r\n"
                                "Content-Type: multipart/related;\r\n"
                                "\tboundary=\"----=_NextPart_01\"\r\n"
                                "X-Dunmere-Content-Expire:\r\n\r\n"
                                "------=_NextPart_01\r\n"
                                "Content-Type: text/html; charset=\"utf-8\"\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                                "<html><body><p class=3D\"news\">Caf=C3=A9 =\r\nnews</p></body></html>\r\n"
                                "------=_NextPart_01\r\n"
                                "Content-Type: application/x-dunmere-update\r\n\r\n"
                                "subitem1-1=Harlock|3.2.0.100|4.5 MB|https://example.org/d/harlock_exe.zip|1\r\n"
                                "------=_NextPart_01--\r\n";
    EXPECT_EQ(MimeHtmlPart(document), QStringLiteral("<html><body><p class=\"news\">Caf\u00e9 news</p></body></html>\r\n"));
    EXPECT_EQ(MimeHtmlPart("<html>plain</html>"), QStringLiteral("<html>plain</html>"));
}

TEST(NewsDocument, ProgressMaximumOfAnUnknownLength)
{
    EXPECT_EQ(NewsProgressMaximum(0, 0), 5000000);
    EXPECT_EQ(NewsProgressMaximum(4950000, 0), 5000000);
    EXPECT_EQ(NewsProgressMaximum(4950001, 0), 5000001);
    EXPECT_EQ(NewsProgressMaximum(10, 1234), 1234);
}

class TTestProduct : public IProductInfo, public IUiOperations {
public:
    int64_t GetVersion() const override { return VersionStringToNumber(QStringLiteral("3.1.0.50")); }
    QString GetUpdateArchiveName() const override { return QStringLiteral("harlock_exe.zip"); }
    bool Confirm(const QString& text) override
    {
        Questions.append(text);
        return Answer;
    }
    void OpenUrl(const QString& url) override { Opened.append(url); }
    QStringList Questions;
    QStringList Opened;
    bool Answer = true;
};

TEST(ProductUpgrade, UpdateLines)
{
    const struct {
        const char* Line;
        const char* Offered; // nullptr: nothing asked
    } cases[] = {
        {"subitem2-1=Harlock|3.2.0.10|12.5 MB|https://example.org/dl/harlock_exe.zip|1", "3.2.0.10"},
        {"subitem2-1=Harlock|3.1.0.50|12.5 MB|https://example.org/dl/harlock_exe.zip|1", nullptr},
        {"subitem2-1=Harlock|3.0.0.10|12.5 MB|https://example.org/dl/harlock_exe.zip|1", nullptr},
        {"subitem2-2=Other|9.0.0.1|3 MB|https://example.org/dl/other_exe.zip|1", nullptr},
        {"subitem2-3=a|https://example.org/dl/harlock_exe.zip|c", nullptr},
        {"item2=Packages", nullptr},
    };
    for (const auto& c : cases) {
        TTestProduct product;
        TProductUpgrader upgrader(&product, &product);
        upgrader.ProcessDocument(QByteArray("head\r\nContent-Type: application/x-dunmere-update\r\n\r\n") + c.Line
                                 + "\r\n------=_Part--\r\n");
        if (c.Offered) {
            ASSERT_EQ(product.Questions.size(), 1) << c.Line;
            EXPECT_EQ(product.Questions[0],
                      QStringLiteral("New %1 version of the program is available. Do you want to upgrade?")
                          .arg(QString::fromLatin1(c.Offered)));
            EXPECT_EQ(product.Opened, QStringList{QStringLiteral("https://example.org/dl/harlock_exe.zip")});
        } else {
            EXPECT_TRUE(product.Questions.isEmpty()) << c.Line;
        }
    }
    const QList<TUpdateInfo> lines = TProductUpgrader::ParseUpdateLines(
        "Content-Type: application/x-dunmere-update\r\nx=T|1.2|12.5 MB|http://h/harlock_exe.zip|1\r\ny=a|http://h/u|c\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].Title, QStringLiteral("T"));
    EXPECT_EQ(lines[0].Size, 12);
    EXPECT_EQ(lines[1].Url, QStringLiteral("http://h/u"));

    TTestProduct product;
    product.Answer = false;
    TProductUpgrader upgrader(&product, &product);
    upgrader.ProcessDocument("Content-Type: application/x-dunmere-update\r\n"
                             "a=H|3.2|1 MB|http://h/harlock_exe.zip|1\r\nb=H|3.3|1 MB|http://h/harlock_exe.zip|1\r\n");
    EXPECT_EQ(product.Questions.size(), 2);
    EXPECT_TRUE(product.Opened.isEmpty());
    EXPECT_THROW(upgrader.ProcessDocument("no update part"), ENewsDocumentError);
}

} // namespace
} // namespace harlock
