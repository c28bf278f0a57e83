/*
 * Checks how TXMLSerializer reads XML text or a UTF-16 stream into the objects of
 * StoringTestTypes.h. Each test builds an object, calls Deserialize and compares the members,
 * including those that must stay untouched. Errors of structure are compared by their text through
 * Detail(), while values that cannot be converted are expected as EConvertError. Serializers are
 * often used for several calls in a row, so a flag or a value set early in a test still holds
 * further down.
 */
#include "foundation/storing/XMLSerializer.h"
#include "tests/foundation/storing/StoringTestTypes.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// Runs f and returns the detail of the error it raised. Only XMLSerializerException is caught, so
// another exception leaves the function. The text returned when nothing was raised matches no
// expected detail and so makes the comparison fail readably.
QString Detail(const std::function<void()>& f)
{
    try {
        f();
    } catch (const XMLSerializerException& e) {
        EXPECT_TRUE(e.Message().startsWith("XMLSerializerException\r\n\r\n"));
        return e.Detail;
    }
    return QStringLiteral("<no error>");
}

// Finds items by the text of their first element (the name).
class TFindingSerializer : public TXMLSerializer {
public:
    // Returns the first item of that name, or null when there is none, after which the serializer
    // adds a new item. Name holds UTF-8 bytes, so the text is converted before it is compared. The
    // cast is unchecked: use this class with TTestItems only.
    TCollectionItem* CreateCollectionItem(TCollection* collection, const QString& first) override
    {
        auto* items = static_cast<TTestItems*>(collection);
        for (int i = 0; i < items->Count(); ++i)
            if (items->Item(i)->Name == first.toUtf8())
                return items->Item(i);
        return nullptr;
    }
};

} // namespace

TEST_F(StoringTest, XmlFillsEveryKind)
{
    // Elements are split by CRLF, LF, a tab or nothing, and come in another order than the
    // properties, since neither may matter.
    const QString xml =
        QStringLiteral("<TAllKinds>\r\n"
                       "  <Caption>Gr\u00fc\u00dfe</Caption>\n"
                       "  <Count>42</Count>\t<Mask>4294967295</Mask>\n"
                       "  <Letter>65</Letter><WideLetter>\u20ac</WideLetter>\n"
                       "  <Active>True</Active><Color>ckBlue</Color><Ratio>2.5</Ratio>\n"
                       "  <Title>  two  blanks </Title>\n"
                       "  <Style>fsBold,fsUnderline</Style>\n"
                       "  <Inner><Width>7</Width><Caption>In</Caption></Inner>\n"
                       "  <Items><Tag>3</Tag>\n"
                       "    <TTestItem><Name>first</Name><Value>1</Value></TTestItem>\n"
                       "    <TTestItem><Name>second</Name><Value>2</Value></TTestItem>\n"
                       "  </Items>\n"
                       "  <Lines>a,\"b c\",</Lines>\n"
                       "  <Big>99</Big><Extra>x</Extra>\n"
                       "</TAllKinds>");
    TAllKinds obj;
    TXMLSerializer s;
    s.Deserialize(&obj, xml);
    EXPECT_EQ(obj.Count, 42);
    EXPECT_EQ(obj.Mask, 0xFFFFFFFFu);
    // A char is written as its number, 65 for 'A', while the QChar above is written as the
    // character itself.
    EXPECT_EQ(obj.Letter, 'A');
    EXPECT_EQ(obj.WideLetter, QChar(0x20AC));
    EXPECT_TRUE(obj.Active);
    EXPECT_EQ(obj.Color, TAllKinds::ckBlue);
    EXPECT_DOUBLE_EQ(obj.Ratio, 2.5);
    EXPECT_EQ(obj.Title, "  two  blanks "); // blanks inside a text are kept
    EXPECT_EQ(obj.Caption, QString::fromUtf8("Grüße"));
    EXPECT_EQ(obj.Style, TAllKinds::TFontStyles(TAllKinds::fsBold | TAllKinds::fsUnderline));
    EXPECT_EQ(obj.Inner.Width, 7);
    EXPECT_EQ(obj.Inner.Caption, "In");
    EXPECT_EQ(obj.Items.Tag, 0); // a collection element holds items only
    ASSERT_EQ(obj.Items.Count(), 2);
    EXPECT_EQ(obj.Items.Item(1)->Name, "second");
    EXPECT_EQ(obj.Items.Item(1)->Value, 2);
    // The quotes keep "b c" together, and the comma at the end makes a third, empty entry.
    EXPECT_EQ(obj.Lines, (QStringList{"a", "b c", ""}));
    EXPECT_EQ(obj.Big, 0); // 64-bit integers are not read
    EXPECT_EQ(obj.Extra.toString(), "x");
}

TEST_F(StoringTest, XmlSetsAndReservedSymbols)
{
    TAllKinds obj;
    // Starts with a style set, so the empty element has to clear it and not merely leave it alone.
    obj.Style = TAllKinds::fsItalic;
    TXMLSerializer s;
    s.Deserialize(&obj, "<TAllKinds><Style></Style></TAllKinds>");
    EXPECT_EQ(obj.Style, TAllKinds::TFontStyles());

    s.Deserialize(&obj, "<TAllKinds><Caption>%lt;b%gt; %amp; 100%</Caption></TAllKinds>");
    EXPECT_EQ(obj.Caption, "%lt;b%gt; %amp; 100%");
    // With the flag on, %lt; and %gt; become the two brackets and any other percent sign becomes
    // an ampersand. So %amp; ends as &amp; and 100% as 100&, while the call before left the same
    // text as it was.
    s.ReplaceReservedSymbols = true;
    s.Deserialize(&obj, "<TAllKinds><Caption>%lt;b%gt; %amp; 100%</Caption></TAllKinds>");
    EXPECT_EQ(obj.Caption, "<b> &amp; 100&");

    // One unknown name fails the whole set, even after a valid fsBold.
    EXPECT_THROW(s.Deserialize(&obj, "<TAllKinds><Style>fsBold,fsNone</Style></TAllKinds>"),
                 EConvertError);
    EXPECT_THROW(s.Deserialize(&obj, "<TAllKinds><Count>many</Count></TAllKinds>"), EConvertError);
    EXPECT_THROW(s.Deserialize(&obj, "<TAllKinds><Color>ckPink</Color></TAllKinds>"),
                 EConvertError);
}

TEST_F(StoringTest, XmlErrorsNameTheirTag)
{
    TAllKinds obj;
    TXMLSerializer s;
    // The details are compared whole, so a change to the serializer's wording has to be made here
    // too.
    EXPECT_EQ(Detail([&] { s.Deserialize(&obj, "<TAllKinds><Colour>ckRed</Colour></TAllKinds>"); }),
              "TXMLSerializer.DeSerializeInternal: Uncknown property: Colour");
    EXPECT_EQ(Detail([&] { s.Deserialize(&obj, "<Other><Count>1</Count></Other>"); }),
              "Starting tag not found: <TAllKinds>");
    EXPECT_EQ(Detail([&] { s.Deserialize(&obj, "<TAllKinds><Count>1</Count>"); }),
              "Closing tag not found: <TAllKinds>");
    // The root is closed here; it is the inner tag that is open, and the error names that one.
    EXPECT_EQ(Detail([&] { s.Deserialize(&obj, "<TAllKinds><Title>x</TAllKinds>"); }),
              "Closing tag not found: <Title>");

    // Objects keep what was set before the error.
    obj.Count = 0;
    // The detail is not needed; Detail() only keeps the error from ending the test. Count comes
    // before the unknown element and is set, Mask comes after it and is never reached.
    Detail([&] {
        s.Deserialize(&obj, "<TAllKinds><Count>5</Count><Nope>1</Nope><Mask>1</Mask></TAllKinds>");
    });
    EXPECT_EQ(obj.Count, 5);
    EXPECT_EQ(obj.Mask, 0u);

    // Without strong conformity a missing start tag ends quietly.
    s.StrongConformity = false;
    EXPECT_NO_THROW(s.Deserialize(&obj, "<Other><Count>1</Count></Other>"));
    // Still the 5 of the earlier call; the 1 under the wrong root was not read.
    EXPECT_EQ(obj.Count, 5);
}

TEST_F(StoringTest, XmlRootCollectionReadsEveryItem)
{
    // The items stand without an enclosing element, because the collection itself is the root.
    const QString xml = "<TTestItem><Name>a</Name><Value>1</Value></TTestItem>\r\n"
                        "<TTestItem><Name>b</Name><Value>2</Value></TTestItem>\r\n"
                        "<TTestItem><Name>c</Name><Value>3</Value></TTestItem>\r\n";
    for (bool strong : {true, false}) {
        TTestItems items;
        TXMLSerializer s;
        s.StrongConformity = strong;
        EXPECT_NO_THROW(s.Deserialize(&items, xml));
        ASSERT_EQ(items.Count(), 3) << strong;
        EXPECT_EQ(items.Item(2)->Name, "c");
        EXPECT_EQ(items.Item(2)->Value, 3);
    }
    // A broken item ends the list; it is not kept.
    TTestItems items;
    TXMLSerializer s;
    // The unknown element spoils the second item. No error comes out, even with strong conformity
    // on, and the sound third item is not read either.
    s.Deserialize(&items, "<TTestItem><Name>a</Name></TTestItem><TTestItem><Bad>1</Bad></TTestItem>"
                          "<TTestItem><Name>c</Name></TTestItem>");
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items.Item(0)->Name, "a");
}

TEST_F(StoringTest, XmlCollectionItemsFoundByTheirFirstElement)
{
    TAllKinds obj;
    obj.Items.AddItem("keep", 1);
    obj.Items.AddItem("change", 2);
    // "change" is found and gets 20 in place of 2, "new" is not found and is added, and "keep" is
    // not mentioned and stays: 2 + 1 = 3 items.
    TFindingSerializer s;
    s.Deserialize(&obj, "<TAllKinds><Items>"
                        "<TTestItem><Name>change</Name><Value>20</Value></TTestItem>"
                        "<TTestItem><Name>new</Name><Value>30</Value></TTestItem>"
                        "</Items><Count>9</Count></TAllKinds>");
    ASSERT_EQ(obj.Items.Count(), 3); // not emptied first
    EXPECT_EQ(obj.Items.Item(0)->Value, 1);
    EXPECT_EQ(obj.Items.Item(1)->Value, 20);
    EXPECT_EQ(obj.Items.Item(2)->Name, "new");
    EXPECT_EQ(obj.Count, 9); // items after the collection's end are not taken
}

TEST_F(StoringTest, XmlItemsStayInsideTheirCollection)
{
    // An item element after the collection's closing tag belongs elsewhere.
    TAllKinds obj;
    TXMLSerializer s;
    s.Deserialize(&obj, "<TAllKinds><Items></Items><Inner><Width>3</Width></Inner></TAllKinds>"
                        "<TTestItem><Name>outside</Name></TTestItem>");
    EXPECT_EQ(obj.Items.Count(), 0);
    EXPECT_EQ(obj.Inner.Width, 3);
}

TEST_F(StoringTest, XmlFromUtf16Stream)
{
    const QString xml = QStringLiteral("<TInner><Caption>\u043f\u0440\u0438\u0432\u0435\u0442</"
                                       "Caption><Width>12</Width></TInner>");
    // Two bytes per UTF-16 unit, in the byte order of the machine and without a byte order mark.
    // The buffer works on this array, so the array has to outlive it.
    QByteArray bytes(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TInner inner;
    TXMLSerializer s;
    s.Deserialize(&inner, &buffer);
    EXPECT_EQ(inner.Width, 12);
    EXPECT_EQ(inner.Caption, QString::fromUtf8("привет"));
    // The serializer's defaults, which the other tests rely on where they set no flag.
    EXPECT_TRUE(s.GenerateFormattedXML);
    EXPECT_TRUE(s.StrongConformity);
    EXPECT_FALSE(s.ReplaceReservedSymbols);
}

TEST_F(StoringTest, XmlWithoutStrongConformityReadsOn)
{
    // The item list ends where no further item element is found, and the
    // properties after it are still read.
    TAllKinds obj;
    TXMLSerializer s;
    s.StrongConformity = false;
    // Inner and Count follow the list, so they are reached only if its end does not end the whole
    // reading.
    s.Deserialize(&obj, "<TAllKinds><Items><TTestItem><Name>a</Name></TTestItem></Items>"
                        "<Inner><Width>4</Width></Inner><Count>2</Count></TAllKinds>");
    ASSERT_EQ(obj.Items.Count(), 1);
    EXPECT_EQ(obj.Inner.Width, 4);
    EXPECT_EQ(obj.Count, 2);
}
