/*
 * Checks the text form of registry keys in both directions. The tests fill a TRegistry that lives
 * in a database file inside a temporary directory, then either write keys out with
 * TRegistrySerializer and compare the bytes, or feed text to ImportRegText and read the values
 * back. Registries and writers sit in inner blocks, so each is destroyed before the next step
 * looks at what it produced. The last test calls RegistryHexList directly and needs no store.
 */
#include "foundation/storing/RegistrySerializer.h"
#include "foundation/util/TolvCommonFunx.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Puts the byte order mark FF FE before the UTF-16 units of the text, copied as they lie in
// memory. That agrees with the mark on a little-endian host, where "a" gives FF FE 61 00. The size
// is doubled because a QString counts 16-bit units, not bytes.
QByteArray utf16File(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class RegistryTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a directory there is no usable store path, so the assertion stops the test
        // before its body runs.
        ASSERT_TRUE(dir.isValid());
        store = dir.filePath(QStringLiteral("reg.sqlite"));
    }
    QTemporaryDir dir;
    QString store;
};

TEST_F(RegistryTextTest, ExportWritesTheTextFormByteForByte)
{
    {
        TRegistry reg(store);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Tolv\\Test"), true));
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("C:\\Path \"q\""));
        reg.WriteInteger(QStringLiteral("Count"), 26);
        reg.WriteBinaryData(QStringLiteral("Empty"), QByteArray());
        // Forty bytes, 00 to 27 in hex, are enough to force a line break. The prefix "Blob"=hex:
        // takes 11 characters and each byte with its comma takes 3, so the expected first line
        // holds 22 bytes, 11 + 66 = 77 characters, and then the backslash.
        QByteArray blob;
        for (int i = 0; i < 40; ++i)
            blob += char(i);
        reg.WriteBinaryData(QStringLiteral("Blob"), blob);
        // A list is written as UTF-16 text with a zero unit after each string and one more at the
        // end: "ab" gives 61,00,62,00, then 00,00 twice. The empty list below keeps just the
        // closing 00,00.
        reg.WriteMultiSz(QStringLiteral("Multi"), {QStringLiteral("ab")});
        reg.WriteMultiSz(QStringLiteral("None"), {});
        // The expected text shows an expandable string as an ordinary quoted string, so its type
        // is lost on export.
        reg.WriteExpandString(QStringLiteral("Exp"), QStringLiteral("%HOME%\\x"));
        // The value with the empty name is expected as "" in front of the equals sign, not as @.
        reg.WriteString(QString(), QStringLiteral("default"));
        // The keys are made in an order that differs from the expected one. The export lists them
        // as text sorts, Item1, Item10, Item2, so Item10 comes before Item2.
        for (const char* sub : {"Item2", "Item10", "Item1"}) {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Tolv\\Test\\") + QLatin1String(sub), true));
            reg.WriteString(QStringLiteral("V"), QString::fromUtf8("ä€"));
        }
    }
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    {
        TRegistrySerializer writer(&out, store);
        writer.ExportKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Tolv\\Test"), true);
        // A key that does not exist adds nothing to the output, not even a heading.
        writer.ExportKey(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Missing"), true);
        // Values are read from Item1 but appear under the second path. The file heading is still
        // written just once, though this is the third export by the same writer.
        writer.ExportKeyAs(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Tolv\\Test\\Item1"),
                           QStringLiteral("\\Elsewhere\\Item1"), false);
    }
    const QString expected = QString::fromUtf8(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tolv\\Test]\r\n"
        "\"Name\"=\"C:\\\\Path \\\"q\\\"\"\r\n"
        "\"Count\"=dword:0000001a\r\n"
        "\"Empty\"=hex:\r\n"
        "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
        "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\r\n"
        "\"Multi\"=hex(7):61,00,62,00,00,00,00,00\r\n"
        "\"None\"=hex(7):00,00\r\n"
        "\"Exp\"=\"%HOME%\\\\x\"\r\n"
        "\"\"=\"default\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tolv\\Test\\Item1]\r\n"
        "\"V\"=\"ä€\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tolv\\Test\\Item10]\r\n"
        "\"V\"=\"ä€\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tolv\\Test\\Item2]\r\n"
        "\"V\"=\"ä€\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Elsewhere\\Item1]\r\n"
        "\"V\"=\"ä€\"\r\n");
    EXPECT_EQ(out.data(), utf16File(expected));
}

TEST_F(RegistryTextTest, ExportThenImportRestoresStringsDwordsBinaryAndMultiStrings)
{
    // These 37 bytes need 111 characters with their commas, so the exported value cannot fit on
    // one line and the import has to join the pieces again.
    const QByteArray binary = QByteArray::fromHex("00ff10203040506070809000a0b0c0d0e0f0ff00112233445566778899aabbccddeeff0102");
    const QStringList strings{QStringLiteral("ID"), QStringLiteral("NÄME")};
    {
        TRegistry reg(store);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Tolv\\Src\\Sub"), true));
        reg.WriteString(QStringLiteral("Text"), QStringLiteral("back\\slash \"quote\" ü"));
        // A negative number checks the sign: as a dword, -2 has the bits fffffffe and must come
        // back as -2.
        reg.WriteInteger(QStringLiteral("Num"), -2);
        reg.WriteExpandString(QStringLiteral("Exp"), QStringLiteral("%PATH%"));
        reg.WriteBinaryData(QStringLiteral("Bin"), binary);
        reg.WriteMultiSz(QStringLiteral("Multi"), strings);
    }
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    {
        TRegistrySerializer writer(&out, store);
        // Exporting under another path lets the import use the same store. Copy does not exist
        // before the import, so what is read from it below can only come from the text.
        writer.ExportKeyAs(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Tolv\\Src"),
                           QStringLiteral("\\Software\\Tolv\\Copy"), true);
    }
    TRegistry reg(store);
    ImportRegText(out.data(), &reg);
    // All values sit in Sub, so opening it also shows that the export went into subkeys and
    // replaced the start of their paths.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Tolv\\Copy\\Sub")));
    EXPECT_EQ(reg.ReadWideString(QStringLiteral("Text")), QStringLiteral("back\\slash \"quote\" ü"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Num")), -2);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Exp")), rdString); // comes back as a plain string
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Bin")), rdBinary);
    EXPECT_EQ(reg.ReadRawData(QStringLiteral("Bin")), binary); // its hex lines are wrapped
    EXPECT_EQ(reg.ReadMultiSz(QStringLiteral("Multi")), strings);
}

TEST_F(RegistryTextTest, Regedit4AndItsUtf16TwinImportAlike)
{
    // Each line tries one import rule. Values before the first key, the @ default and values
    // directly under the root are dropped. Inside quotes, a doubled quote and a doubled backslash
    // each stand for one character, and a backslash at the line end continues the value.
    const QString body = QString::fromUtf8(
        "\r\n"
        "\"Early\"=\"skipped: no key yet\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tolv\\Fenwold4\\KeyTemplates\\Item0]\r\n"
        "\"Name\"=\"sel\"\r\n"
        "\"Count\"=dword:0000001a\r\n"
        "\"Text\"=hex(2):53,00,45,00,4c,00,45,00,43,00,54,00,20,00,2a,00,00,00\r\n"
        "@=\"default is skipped\"\r\n"
        "\"Quoted\"=\"a \"\"b\"\" \\\\ c\"\r\n"
        "\"Long\"=\"one \\\r\n"
        "  two\"\r\n"
        "[HKEY_CURRENT_USER]\r\n"
        "\"Rootless\"=\"skipped\"\r\n");
    // Each form gets a store of its own, so a value missed by one import cannot be supplied by the
    // other.
    const QString store2 = dir.filePath(QStringLiteral("reg2.sqlite"));
    {
        TRegistry a(store);
        QString eightBit = QStringLiteral("REGEDIT4\r\n") + body;
        // The 8-bit twin spells the hex(2) text in single bytes.
        eightBit.replace(QStringLiteral("53,00,45,00,4c,00,45,00,43,00,54,00,20,00,2a,00,00,00"),
                         QStringLiteral("53,45,4c,45,43,54,20,2a,00"));
        ImportRegText(eightBit.toUtf8(), &a);
        TRegistry b(store2);
        ImportRegText(utf16File(QStringLiteral("Windows Registry Editor Version 5.00\r\n") + body), &b);
    }
    for (const QString& file : {store, store2}) {
        TRegistry reg(file);
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Tolv\\Fenwold4\\KeyTemplates\\Item0")));
        // The names come in the order of the text, and the list has no empty name, which shows
        // that the @ line was dropped.
        EXPECT_EQ(reg.GetValueNames(), (QStringList{"Name", "Count", "Text", "Quoted", "Long"}));
        EXPECT_EQ(reg.ReadWideString(QStringLiteral("Name")), QStringLiteral("sel"));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count")), 26);
        EXPECT_EQ(reg.ReadWideString(QStringLiteral("Text")), QStringLiteral("SELECT *"));
        EXPECT_EQ(reg.ReadWideString(QStringLiteral("Quoted")), QStringLiteral("a \"b\" \\ c"));
        EXPECT_EQ(reg.ReadWideString(QStringLiteral("Long")), QStringLiteral("one   two")); // continuation lines join as they stand
        reg.CloseKey();
        // The two skipped values would most likely land in the root key if they were stored by
        // mistake, so that is where the test looks for them.
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\")));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Rootless")));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Early")));
    }
}

TEST_F(RegistryTextTest, ABadDwordEndsTheImportKeepingWhatCameBefore)
{
    TRegistry reg(store);
    const QByteArray text = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\T]\r\n\"A\"=\"1\"\r\n"
                            "\"B\"=dword:zz\r\n\"C\"=\"3\"\r\n";
    // The import stores values as it reads them: A is already written when the bad dword throws,
    // it is not taken back, and C is not reached.
    EXPECT_THROW(ImportRegText(text, &reg), Exception);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\T")));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("A")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("C")));
}

TEST(RegistryHexList, WrapsAfterColumn76)
{
    // Empty data gives the prefix alone, with no comma or continuation mark.
    EXPECT_EQ(RegistryHexList(QStringLiteral("hex:"), QByteArray(), 5), QStringLiteral("hex:"));
    // The 1 goes with the check on the first line below, which adds 4 characters for a one-letter
    // name, its two quotes and the equals sign.
    const QString wrapped = RegistryHexList(QStringLiteral("hex:"), QByteArray(100, '\x7f'), 1);
    const QStringList lines = wrapped.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    EXPECT_LE(lines[0].size() + 4, 80); // "\"A\"=" precedes the first line
    // The last line is left out here because it ends the value and must not carry a continuation
    // mark.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral(",\\")));
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("  7f")));
}

} // namespace
} // namespace harlock
