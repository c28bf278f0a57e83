/*
 * Checks the translation between numeric column type codes, TIFFieldType values, dataset field
 * types and SQL type text. The same code can mean different types depending on server kind,
 * version and dialect, so two builders prepare a TIFTypeServer and tables of cases run through the
 * converters with it. FieldTypeCodeToDataType and XSQLVarToDataType read codes,
 * DataTypeToFieldTypeCode writes them, and a loop checks that writing and reading agree. Precision
 * is passed by reference and may be filled in, so tests start it from a known value. The remaining
 * tests cover default values and the character set and collation lists.
 */
#include "foundation/charsets/Charsets.h"
#include "ibmodel/IBDataTypes.h"
#include "platform/db/DBTypes.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Server kind 2 stands for Firebird throughout these tests. Firebird15OrLater is worked out from
// the version, so it must not be set apart from it: 2.5 gives true, 1.0 would give false.
TIFTypeServer Firebird(double version, int dialect)
{
    TIFTypeServer s;
    s.ServerKind = 2;
    s.ServerVersion = version;
    s.Dialect = dialect;
    s.Firebird15OrLater = version >= 1.5;
    s.SupportsDialects = true;
    return s;
}

// Server kind 1 stands for InterBase. Firebird15OrLater stays false however high the version is,
// because a plain comparison would turn it on for 6 or 7.
TIFTypeServer InterBase(double version, int dialect)
{
    TIFTypeServer s;
    s.ServerKind = 1;
    s.ServerVersion = version;
    s.Dialect = dialect;
    s.Firebird15OrLater = false;
    s.SupportsDialects = true;
    s.InterBase7OrLater = version >= 7.0;
    return s;
}

} // namespace

TEST(IBDataTypes, FieldTypeCodesReadWithScalePrecisionAndServer)
{
    // precision goes into the call and precisionOut is what the call must leave in the same
    // variable.
    struct Case {
        int code, scale, subType, precision;
        TIFTypeServer server;
        TIFFieldType type;
        int precisionOut;
    };
    // Sub-type 1 means NUMERIC and 2 means DECIMAL. A precision of 0 is replaced by the limit of
    // the storage: 4 for code 7, 9 for code 8, 18 for code 16 and 15 for code 27, while a given 3
    // is kept. Code 16 without scale depends on the server: BIGINT for Firebird in dialect 3,
    // NUMERIC with precision 15 in dialect 1, DOUBLE for InterBase 7. Code 35 is a timestamp in
    // dialect 3 and a date in dialect 1.
    const Case cases[] = {
        {7, 0, 0, 0, Firebird(3, 3), ibftSmallint, 0},
        {8, 0, 0, 0, Firebird(3, 3), ibftInteger, 0},
        {8, -2, 1, 0, Firebird(3, 3), ibftNumeric, 9},
        {8, -2, 2, 0, Firebird(3, 3), ibftDecimal, 9},
        {7, -1, 1, 0, Firebird(3, 3), ibftNumeric, 4},
        {7, -1, 1, 3, Firebird(3, 3), ibftNumeric, 3},
        {16, -2, 1, 0, Firebird(3, 3), ibftNumeric, 18},
        {16, -2, 1, 0, InterBase(7, 3), ibftNumeric, 18},
        {16, 0, 0, 0, Firebird(2.5, 3), ibftInt64, 0},
        {16, 0, 0, 0, Firebird(2, 1), ibftNumeric, 15},
        {16, 0, 0, 0, InterBase(7, 3), ibftDouble, 0},
        {27, 0, 0, 0, Firebird(3, 3), ibftDouble, 0},
        {27, -3, 2, 0, Firebird(3, 1), ibftDecimal, 15},
        {10, 0, 0, 0, Firebird(3, 3), ibftFloat, 0},
        {12, 0, 0, 0, Firebird(3, 3), ibftDate, 0},
        {13, 0, 0, 0, Firebird(3, 3), ibftTime, 0},
        {14, 0, 0, 0, Firebird(3, 3), ibftChar, 0},
        {35, 0, 0, 0, Firebird(3, 3), ibftTimeStamp, 0},
        {35, 0, 0, 0, Firebird(3, 1), ibftDate, 0},
        {37, 0, 0, 0, Firebird(3, 3), ibftVarchar, 0},
        {40, 0, 0, 0, Firebird(3, 3), ibftCString, 0},
        {17, 0, 0, 0, Firebird(3, 3), ibftBoolean, 0},
        {23, 0, 0, 0, Firebird(3, 3), ibftBoolean, 0},
        {261, 0, 1, 0, Firebird(3, 3), ibftBlob, 0},
        {9, 0, 0, 0, Firebird(3, 3), ibftUnknown, 0},
        {45, 0, 0, 0, Firebird(3, 3), ibftUnknown, 0},
    };
    for (const Case& c : cases) {
        // The call writes through this reference, and the table entry is const, so each case works
        // on a copy.
        int precision = c.precision;
        EXPECT_EQ(FieldTypeCodeToDataType(c.code, c.scale, c.subType, precision, c.server), c.type)
            << "code " << c.code << " scale " << c.scale;
        EXPECT_EQ(precision, c.precisionOut) << "code " << c.code;
    }
}

TEST(IBDataTypes, DataTypesWrittenAsFieldTypeCodes)
{
    // Precision picks the storage of a fixed-point type: 4 fits code 7, 9 fits code 8 and 18 needs
    // code 16. Dialect 1, or false as the last argument, rules out code 16, and 18 digits then go
    // to code 27.
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftNumeric, 3, 18, true), 16);
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftNumeric, 1, 18, true), 27);
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftDecimal, 3, 18, false), 27);
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftDecimal, 3, 9, true), 8);
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftNumeric, 3, 4, true), 7);
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftDate, 3, 0, true), 12);
    // Dialect 1 has no separate date type, so DATE is written with the timestamp code.
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftDate, 1, 0, true), 35);
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftBoolean, 3, 0, true), 17);
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftInt64, 3, 0, true), 16);
    // -1 marks a type that has no code.
    EXPECT_EQ(DataTypeToFieldTypeCode(ibftUnknown, 3, 0, true), -1);
    // Every type that has a code reads back as itself (Firebird 3, dialect 3).
    for (int t = 0; t < ibftUnknown; ++t) {
        const auto type = TIFFieldType(t);
        const bool fixed = type == ibftNumeric || type == ibftDecimal;
        // Fixed-point types need a precision, scale and sub-type to be recognised again.
        // NUMERIC(18) and BIGINT share code 16, for instance, and reading it back with scale 0 and
        // sub-type 0 gives BIGINT.
        int precision = fixed ? 15 : 0;
        const int code = DataTypeToFieldTypeCode(type, 3, precision, true);
        const int subType = type == ibftDecimal ? 2 : type == ibftNumeric ? 1 : 0;
        EXPECT_EQ(FieldTypeCodeToDataType(code, fixed ? -2 : 0, subType, precision, Firebird(3, 3)),
                  type)
            << DataTypeName(type).toStdString();
    }
}

// In these codes the lowest bit says that the column may be null, so 496 and 497 are the same
// type, and 501 and 449 read as 500 and 448.
TEST(IBDataTypes, ResultColumnTypesIgnoreTheNullableBit)
{
    int p = 0;
    EXPECT_EQ(XSQLVarToDataType(496, 0, 0, 3, 2, p, 3.0), ibftInteger);
    EXPECT_EQ(XSQLVarToDataType(497, 0, 0, 3, 2, p, 3.0), ibftInteger);
    EXPECT_EQ(XSQLVarToDataType(501, 0, 0, 3, 2, p, 3.0), ibftSmallint);
    // Set back to 0 so that the 9 checked below must come from the call and not from an earlier
    // one.
    p = 0;
    EXPECT_EQ(XSQLVarToDataType(496, -2, 2, 3, 2, p, 3.0), ibftDecimal);
    EXPECT_EQ(p, 9);
    p = 0;
    EXPECT_EQ(XSQLVarToDataType(580, 0, 0, 3, 2, p, 3.0), ibftInt64);
    EXPECT_EQ(XSQLVarToDataType(580, -2, 1, 3, 2, p, 3.0), ibftNumeric);
    EXPECT_EQ(p, 18);
    // A scaled expression may come without a sub-type; it is still fixed-point.
    EXPECT_EQ(XSQLVarToDataType(580, -4, 0, 3, 2, p, 3.0), ibftNumeric);
    p = 0;
    // The 1 and 7.0 describe InterBase 7 in the numbering of the builders above; there an unscaled
    // 580 is fixed-point instead of BIGINT.
    EXPECT_EQ(XSQLVarToDataType(580, 0, 0, 3, 1, p, 7.0), ibftNumeric);
    EXPECT_EQ(XSQLVarToDataType(570, 0, 0, 3, 2, p, 3.0), ibftDate);
    // Dialect 1 turns a result column of code 570 into a timestamp, whereas field code 35 in the
    // first table turns into a date there. The two readers follow separate rules.
    EXPECT_EQ(XSQLVarToDataType(570, 0, 0, 1, 2, p, 3.0), ibftTimeStamp);
    EXPECT_EQ(XSQLVarToDataType(32765, 0, 0, 3, 2, p, 3.0), ibftBoolean);
    EXPECT_EQ(XSQLVarToDataType(449, 0, 0, 3, 2, p, 3.0), ibftVarchar);
    EXPECT_EQ(XSQLVarToDataType(999, 0, 0, 3, 2, p, 3.0), ibftUnknown);
}

// Type names are matched without regard to case, and both an unknown and an empty name give
// ibftUnknown.
TEST(IBDataTypes, NamesAndFieldTypes)
{
    EXPECT_EQ(DataTypeFromName("date"), ibftDate);
    EXPECT_EQ(DataTypeFromName("Double Precision"), ibftDouble);
    EXPECT_EQ(DataTypeFromName("bigint"), ibftInt64);
    EXPECT_EQ(DataTypeFromName("nonsense"), ibftUnknown);
    EXPECT_EQ(DataTypeFromName(""), ibftUnknown);
    EXPECT_TRUE(DataTypeName(ibftUnknown).isEmpty());
    EXPECT_EQ(DataTypeToFieldType(ibftInt64), ftLargeint);
    EXPECT_EQ(DataTypeToFieldType(ibftCString), ftString);
    // Fixed-point types share ftFloat with FLOAT and DOUBLE, so the dataset type alone can't tell
    // them apart.
    EXPECT_EQ(DataTypeToFieldType(ibftNumeric), ftFloat);
    EXPECT_EQ(DataTypeToFieldType(ibftUnknown), ftUnknown);
    const std::pair<TIFFieldType, TFieldType> kinds[] = {
        {ibftSmallint, ftSmallint}, {ibftInteger, ftInteger},     {ibftFloat, ftFloat},
        {ibftDate, ftDate},         {ibftTime, ftTime},           {ibftChar, ftString},
        {ibftDouble, ftFloat},      {ibftTimeStamp, ftTimeStamp}, {ibftVarchar, ftString},
        {ibftBlob, ftBlob},         {ibftDecimal, ftFloat},       {ibftBoolean, ftBoolean},
    };
    for (const auto& [type, kind] : kinds)
        EXPECT_EQ(DataTypeToFieldType(type), kind) << type;
}

TEST(IBDataTypes, FormatDataTypeTexts)
{
    // size is in bytes and charLen in characters; details asks for lengths, scale and sub-type
    // after the bare type name.
    struct Case {
        TIFFieldType type;
        int subType, size, precision, scale, charLen, segment, dialect;
        bool details, cursor;
        const char* text;
    };
    // A positive charLen wins over size, so 80 bytes with 20 characters is VARCHAR(20), while 0 or
    // -1 falls back to size. A segment size of 80 and a sub-type of 0 are left out of the BLOB
    // text. Scale is stored negative and printed positive, so -2 gives NUMERIC(15, 2). For
    // ibftUnknown, size carries the parameter number and the text is "PARAMETER 2", unless cursor
    // is set.
    const Case cases[] = {
        {ibftBlob, 1, 8, 0, 0, 0, 80, 3, true, false, "BLOB SUB_TYPE 1"},
        {ibftBlob, 0, 8, 0, 0, 0, 100, 3, true, false, "BLOB SEGMENT SIZE 100"},
        {ibftBlob, 1, 8, 0, 0, 0, 100, 3, false, false, "BLOB"},
        {ibftVarchar, 0, 80, 0, 0, 20, 0, 3, true, false, "VARCHAR(20)"},
        {ibftChar, 0, 10, 0, 0, 0, 0, 3, true, false, "CHAR(10)"},
        {ibftCString, 0, 10, 0, 0, -1, 0, 3, true, false, "CSTRING(10)"},
        {ibftNumeric, 1, 8, 15, -2, 0, 0, 3, true, false, "NUMERIC(15, 2)"},
        {ibftDecimal, 2, 4, 9, -3, 0, 0, 3, false, false, "DECIMAL"},
        {ibftTimeStamp, 0, 8, 0, 0, 0, 0, 3, true, false, "TIMESTAMP"},
        {ibftTimeStamp, 0, 8, 0, 0, 0, 0, 1, true, false, "DATE"},
        {ibftInt64, 0, 8, 0, 0, 0, 0, 3, true, false, "BIGINT"},
        {ibftUnknown, 0, 2, 0, 0, 0, 0, 3, true, false, "PARAMETER 2"},
        {ibftUnknown, 0, 2, 0, 0, 0, 0, 3, true, true, "CURSOR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDataType(c.type, c.subType, c.size, c.precision, c.scale, c.charLen,
                                 c.segment, c.dialect, c.details, c.cursor),
                  QString(c.text));
}

TEST(IBDataTypes, PredicatesAndDefaults)
{
    // The length of a fixed-point type is its precision, which is why NUMERIC has one.
    EXPECT_TRUE(DataTypeHasLength(ibftNumeric));
    EXPECT_FALSE(DataTypeHasLength(ibftBlob));
    EXPECT_TRUE(DataTypeHasScale(ibftDecimal));
    EXPECT_FALSE(DataTypeHasScale(ibftChar));
    EXPECT_EQ(DefaultDataTypeLength(ibftVarchar), 20);
    // A BLOB has a default here although DataTypeHasLength says no; 80 is also the segment size
    // that FormatDataType leaves out.
    EXPECT_EQ(DefaultDataTypeLength(ibftBlob), 80);
    EXPECT_EQ(DefaultDataTypeLength(ibftNumeric), 12);
    EXPECT_EQ(DefaultDataTypeLength(ibftInteger), 0);
    EXPECT_EQ(DefaultDataTypeScale(ibftNumeric), 2);
    // A BLOB is text with sub-type 1 and not with sub-type 0, so the type alone isn't enough to
    // decide.
    EXPECT_TRUE(IsTextDataType(ibftBlob, 1));
    EXPECT_FALSE(IsTextDataType(ibftBlob, 0));
    EXPECT_TRUE(IsBlobType(ibftBlob) && IsNotBlobType(ibftChar));
}

TEST(IBDataTypes, ParseDefaultValueTellsBareValuesFromConstants)
{
    // result is true for a keyword or NULL and false for a constant. words switches on the
    // recognition of bare words such as NOW.
    struct Case {
        const char* text;
        TIFFieldType type;
        TIFTypeServer server;
        bool words;
        bool result;
        const char* textOut;
        int precision;
    };
    // For the CURRENT_ date and time words the text is rewritten: a leading DEFAULT goes, and
    // CURRENT_TIMESTAMP(3) becomes CURRENT_TIMESTAMP with precision 3. NULL keeps its prefix as
    // typed. A word must also suit the column and the server: CURRENT_USER is not accepted for an
    // INTEGER, nor CURRENT_ROLE on InterBase 6. Quotes make NOW a constant.
    const Case cases[] = {
        {"'abc'", ibftVarchar, Firebird(3, 3), true, false, "'abc'", -1},
        {"NULL", ibftInteger, Firebird(3, 3), true, true, "NULL", -1},
        {"DEFAULT null", ibftBoolean, Firebird(3, 3), true, true, "DEFAULT null", -1},
        {"= NULL", ibftDate, Firebird(3, 3), true, true, "= NULL", -1},
        {"CURRENT_TIMESTAMP(3)", ibftTimeStamp, Firebird(3, 3), true, true, "CURRENT_TIMESTAMP", 3},
        {"DEFAULT CURRENT_TIME", ibftTime, Firebird(3, 3), true, true, "CURRENT_TIME", -1},
        {"CURRENT_DATE", ibftDate, Firebird(3, 3), true, true, "CURRENT_DATE", -1},
        {"'NOW'", ibftTimeStamp, Firebird(3, 3), true, false, "'NOW'", -1},
        {"NOW", ibftTimeStamp, Firebird(3, 3), true, true, "NOW", -1},
        {"NOW", ibftTimeStamp, Firebird(3, 3), false, false, "NOW", -1},
        {"USER", ibftVarchar, Firebird(3, 3), true, true, "USER", -1},
        {"CURRENT_ROLE", ibftChar, Firebird(3, 3), true, true, "CURRENT_ROLE", -1},
        {"CURRENT_ROLE", ibftChar, InterBase(6, 3), true, false, "CURRENT_ROLE", -1},
        {"CURRENT_USER", ibftInteger, Firebird(3, 3), true, false, "CURRENT_USER", -1},
        {"CURRENT_TRANSACTION", ibftInt64, Firebird(3, 3), true, true, "CURRENT_TRANSACTION", -1},
        {"0", ibftInteger, Firebird(3, 3), true, false, "0", -1},
        {"", ibftInteger, Firebird(3, 3), true, false, "", -1},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        // Starting at 99 shows that the call writes -1 itself when the text holds no precision,
        // even for empty text.
        int precision = 99;
        EXPECT_EQ(ParseDefaultValue(c.server, text, precision, c.words, c.type), c.result)
            << c.text;
        EXPECT_EQ(text, QString(c.textOut)) << c.text;
        EXPECT_EQ(precision, c.precision) << c.text;
    }
}

TEST(IBDataTypes, CharacterSetAndCollationLists)
{
    // The argument is the server kind, 2 for Firebird and 1 for InterBase.
    QList<TCharSetEntry> fb = FillCharSetList(2);
    QList<TCharSetEntry> ib = FillCharSetList(1);
    ASSERT_FALSE(fb.isEmpty());
    EXPECT_EQ(fb.first().Name, QString("NONE"));
    auto has = [](const QList<TCharSetEntry>& list, int index) {
        for (const auto& e : list)
            if (e.Index == index)
                return true;
        return false;
    };
    EXPECT_TRUE(has(fb, ibcsUTF8));
    // The list must agree with GetIBCharsetName, or a character set picked by name would not match
    // its index.
    for (const auto& e : fb)
        EXPECT_EQ(e.Name, GetIBCharsetName(TIBCharset(e.Index)));
    EXPECT_EQ(FillCharSetNames(2).size(), fb.size());
    // Without either entry in the list the filter would have nothing to remove and the checks
    // would show nothing.
    if (has(ib, ibcsUNICODE_BE) || has(ib, ibcsUNICODE_LE)) {
        FilterCharSetList(ib);
        EXPECT_FALSE(has(ib, ibcsUNICODE_BE));
        EXPECT_FALSE(has(ib, ibcsUNICODE_LE));
    }

    // The second argument chooses the Firebird collations when true and the InterBase ones when
    // false; PT_BR and CC_ESPLAT1 each belong to one side.
    const QStringList latinFb = FillCollationList(ibcsISO8859_1, true);
    const QStringList latinIb = FillCollationList(ibcsISO8859_1, false);
    EXPECT_TRUE(latinFb.contains("PT_BR"));
    EXPECT_FALSE(latinFb.contains("CC_ESPLAT1"));
    EXPECT_TRUE(latinIb.contains("CC_ESPLAT1"));
    EXPECT_FALSE(latinIb.contains("PT_BR"));
    // The collation named after the character set itself comes first.
    EXPECT_EQ(latinFb.first(), QString("ISO8859_1"));
    EXPECT_EQ(FillCollationList(ibcsUTF8, true),
              QStringList({"UTF8", "UCS_BASIC", "UNICODE", "UNICODE_CI", "UNICODE_CI_AI"}));
    EXPECT_EQ(FillCollationList(ibcsGBK, true), QStringList({"GBK", "GBK_UNICODE"}));
    EXPECT_TRUE(FillCollationList(ibcsDOS874, true).isEmpty());
    EXPECT_TRUE(FillCollationList(ibcsISO8859_15, true).isEmpty());
    // This count has to change together with the table, so a row lost or added by accident shows
    // up here.
    EXPECT_EQ(CollationTableSize(), 174);
}
