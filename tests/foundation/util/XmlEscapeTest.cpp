// The one XML escaper: markup characters, line breaks in attributes, and characters
// XML 1.0 cannot hold (dropped), read back by libxml2.
#include "foundation/util/XmlCheck.h"
#include "foundation/util/XmlEscape.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The attribute value and the element text of <r a="..">..</r> as libxml2 reads them.
std::pair<QString, QString> ReadBack(const QString& attribute, const QString& text, QString& error)
{
    const QString xml = QStringLiteral("<r a=\"") + attribute + QStringLiteral("\">") + text + QStringLiteral("</r>");
    std::pair<QString, QString> out;
    ParseXmlDocument(
        xml.toUtf8(),
        [&](xmlDoc* doc) {
            xmlNode* root = xmlDocGetRootElement(doc);
            xmlChar* a = xmlGetProp(root, reinterpret_cast<const xmlChar*>("a"));
            xmlChar* t = xmlNodeGetContent(root);
            out.first = QString::fromUtf8(reinterpret_cast<const char*>(a));
            out.second = QString::fromUtf8(reinterpret_cast<const char*>(t));
            xmlFree(a);
            xmlFree(t);
        },
        &error, true);
    return out;
}

} // namespace

TEST(XmlEscape, EveryTextReadsBackAsWrittenOrWithoutWhatXmlCannotHold)
{
    struct {
        const char* Case;
        QString Value;
        QString Attribute; // as written into an attribute
        QString Back;      // as a reader gets it
    } const cases[] = {
        {"plain", QStringLiteral("Grüße Ωж 日本"), QStringLiteral("Grüße Ωж 日本"), QStringLiteral("Grüße Ωж 日本")},
        {"markup", QStringLiteral("<a & \"b\" 'c'>"), QStringLiteral("&lt;a &amp; &quot;b&quot; 'c'&gt;"),
         QStringLiteral("<a & \"b\" 'c'>")},
        {"breaks", QStringLiteral("a\tb\r\nc\nd"), QStringLiteral("a&#9;b&#13;&#10;c&#10;d"),
         QStringLiteral("a\tb\r\nc\nd")},
        {"controls", QStringLiteral("a\x01\x08\x0B\x0C\x1F") + QChar(0) + QStringLiteral("b"), QStringLiteral("ab"),
         QStringLiteral("ab")},
        {"non-characters", QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF), QStringLiteral("a"), QStringLiteral("a")},
        {"emoji and a lone surrogate", QStringLiteral("😀") + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00),
         QStringLiteral("😀x"), QStringLiteral("😀x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const QString attribute = XmlEscaped(c.Value, TXmlEscape::Attribute);
        EXPECT_EQ(attribute, c.Attribute);
        const QString text = XmlEscaped(c.Value, TXmlEscape::Text);
        // Element text keeps its tabs and line breaks as they are.
        EXPECT_EQ(text.count(QLatin1Char('\n')), c.Value.count(QLatin1Char('\n')));
        EXPECT_FALSE(text.contains(QLatin1String("&#")));
        QString error;
        const auto [a, t] = ReadBack(attribute, text, error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(a, c.Back);
        // A reader folds a literal CR LF in element text into LF.
        EXPECT_EQ(t, QString(c.Back).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QString appended = QStringLiteral("x");
        AppendXmlEscaped(appended, c.Value, TXmlEscape::Attribute);
        EXPECT_EQ(appended, QStringLiteral("x") + c.Attribute);
    }
    // Markup stays markup where only the characters are made safe.
    EXPECT_EQ(XmlCharsOnly(QStringLiteral("<br>") + QChar(0)), QStringLiteral("<br>"));
}
