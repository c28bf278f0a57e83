/*
 * Translates column types between the codes of the system tables, the codes of a query's XSQLVAR,
 * the model's TIFFieldType, SQL text and dataset field kinds. It also recognises keyword defaults
 * and lists the character sets and collations a kind of server offers. Choices that depend on the
 * server mostly read a TIFTypeServer snapshot, so the type mapping and the default parser can run
 * without a database object. Only QueryDefaultCharset runs a query, and it puts the connection and
 * transaction back as it found them.
 */
#include "ibmodel/IBDataTypes.h"

#include "foundation/charsets/Charsets.h"
#include "ibmodel/IBKeywords.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSourceLexer.h"
#include "platform/db/RdbFieldTypes.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

namespace harlock {

// Copies the server facts once; a null database yields the struct's own defaults, so callers may
// pass null.
TIFTypeServer TIFTypeServer::Of(TIFDatabase* database)
{
    TIFTypeServer s;
    if (!database)
        return s;
    s.Dialect = database->GetSQLDialect();
    s.ServerKind = database->GetServerKind();
    s.ServerVersion = database->GetServerVersion();
    s.Firebird15OrLater = database->IsFirebird15OrLater();
    s.SupportsDialects = database->SupportsDialects();
    s.InterBase7OrLater = database->IsInterBase7OrLater();
    return s;
}

namespace {

// Only sub-type 2 means DECIMAL. Everything else, including 0 for a column with no sub-type,
// becomes NUMERIC.
TIFFieldType FixedPoint(int subType)
{
    return subType == 2 ? ibftDecimal : ibftNumeric;
}

} // namespace

// Precision goes in and out: a positive value is kept, while zero or less is replaced by the
// widest the storage holds, and only when the result is NUMERIC or DECIMAL. For example,
// rftInteger with scale -2, sub-type 1 and precision 0 returns ibftNumeric and sets precision to
// 9. A code without a case gives ibftUnknown.
TIFFieldType FieldTypeCodeToDataType(int code, int scale, int subType, int& precision,
                                     const TIFTypeServer& server)
{
    // Outside Firebird the 64-bit code takes the double branch: scale 0 gives DOUBLE PRECISION, a
    // negative scale gives NUMERIC or DECIMAL.
    if (code == rftBigint && !server.IsFirebird())
        code = rftDouble;
    // Dialect 3 keeps wide exact numerics in 64 bits, good for 18 digits; the older dialect keeps
    // them in a double, good for 15.
    const int wide = server.Dialect == 3 ? 18 : 15;
    switch (code) {
    case rftSmallint:
    case rftInteger:
        // NUMERIC(4,0) and DECIMAL(9) keep their sub-type: they are exact numerics.
        if (scale < 0 || subType == 1 || subType == 2) {
            // All numbers of 4 digits fit in 16 bits and all of 9 digits in 32 bits, so these are
            // the safe upper limits.
            if (precision <= 0)
                precision = code == rftSmallint ? 4 : 9;
            return FixedPoint(subType);
        }
        return code == rftSmallint ? ibftSmallint : ibftInteger;
    case rftFloat:
        return ibftFloat;
    case rftDate:
        return ibftDate;
    case rftTime:
        return ibftTime;
    case rftChar:
        return ibftChar;
    case rftBigint:
        // A scale makes it exact even without a sub-type (an expression's type).
        if (server.Firebird15OrLater && server.Dialect == 3 && subType <= 0 && scale >= 0)
            return ibftInt64;
        // A plain 64-bit column also lands here when the server is older than Firebird 1.5 or the
        // dialect is not 3. With no precision given it is then described as NUMERIC with 18 or 15
        // digits.
        if (precision <= 0)
            precision = wide;
        return FixedPoint(subType);
    case rftBoolean:
    case rftFbBoolean:
        return ibftBoolean;
    case rftDouble:
        // A scale on a double marks an exact type stored in floating form: scale -2, sub-type 2
        // and no precision in dialect 1 gives DECIMAL with 15 digits.
        if (scale < 0) {
            if (precision <= 0)
                precision = wide;
            return FixedPoint(subType);
        }
        return ibftDouble;
    case rftTimestamp:
        // Before dialect 3 the type that holds both date and time is called DATE.
        // DataTypeToFieldTypeCode makes the same swap in the other direction.
        return server.Dialect == 3 ? ibftTimeStamp : ibftDate;
    case rftVarchar:
        return ibftVarchar;
    case rftCString:
        return ibftCString;
    case rftBlob:
        return ibftBlob;
    default:
        return ibftUnknown;
    }
}

TIFFieldType FieldTypeCodeToDataType(int code, int scale, int subType, int& precision,
                                     TIFDatabase* database)
{
    return FieldTypeCodeToDataType(code, scale, subType, precision, TIFTypeServer::Of(database));
}

// Gives the storage code a type would have, or -1 if there is none. The scale plays no part: for
// NUMERIC and DECIMAL the precision alone picks the storage.
int DataTypeToFieldTypeCode(TIFFieldType type, int dialect, int precision, bool int64Supported)
{
    switch (type) {
    case ibftSmallint:
        return rftSmallint;
    case ibftInteger:
        return rftInteger;
    case ibftFloat:
        return rftFloat;
    case ibftDate:
        return dialect == 3 ? rftDate : rftTimestamp;
    case ibftTime:
        return rftTime;
    case ibftChar:
        return rftChar;
    case ibftDouble:
        return rftDouble;
    case ibftTimeStamp:
        return rftTimestamp;
    case ibftVarchar:
        return rftVarchar;
    case ibftBlob:
        return rftBlob;
    case ibftCString:
        return rftCString;
    case ibftBoolean:
        return rftBoolean;
    case ibftInt64:
        return rftBigint;
    case ibftNumeric:
    case ibftDecimal:
        // Precision 4 gives a smallint and 9 an integer. Precision 12 gives a bigint in dialect 3
        // with 64-bit support, otherwise a double. A precision of zero or less counts as small and
        // gives a smallint.
        if (precision <= 4)
            return rftSmallint;
        if (precision <= 9)
            return rftInteger;
        return int64Supported && dialect == 3 ? rftBigint : rftDouble;
    default:
        return -1;
    }
}

// Does for a query's result columns what FieldTypeCodeToDataType does for system table codes, with
// the same in and out use of precision.
TIFFieldType XSQLVarToDataType(int sqlType, int scale, int subType, int dialect, int serverKind,
                               int& precision, double serverVersion)
{
    const int wide = dialect == 3 ? 18 : 15;
    // The low bit only tells whether the column may be null, so it is masked off: 496 and 497 both
    // reach the integer case.
    switch (sqlType & ~1) { // XSQLVAR sqltype codes (SQL_VARYING 448 ...)
    case 448:
        return ibftVarchar;
    case 452:
        return ibftChar;
    case 480:
        if (scale >= 0)
            return ibftDouble;
        if (precision <= 0)
            precision = wide;
        return FixedPoint(subType);
    case 482:
        return ibftFloat;
    case 496:
    case 500:
        // Here only a negative scale makes an exact numeric. A sub-type with scale 0 stays a plain
        // integer type, unlike in FieldTypeCodeToDataType.
        if (scale >= 0)
            return (sqlType & ~1) == 496 ? ibftInteger : ibftSmallint;
        if (precision <= 0)
            precision = (sqlType & ~1) == 496 ? 9 : 4;
        return FixedPoint(subType);
    case 510:
        return ibftTimeStamp;
    case 520:
        return ibftBlob;
    case 560:
        return ibftTime;
    case 570:
        return dialect == 3 ? ibftDate : ibftTimeStamp;
    case 580:
        // A scaled 64-bit value is a NUMERIC or DECIMAL whatever its sub-type says.
        if (scale >= 0 && serverKind == 2 && serverVersion > 1.5 && dialect == 3 && subType <= 0)
            return ibftInt64;
        // A 64-bit value with scale -4 and sub-type 0 in dialect 3 ends up here as NUMERIC with 18
        // digits, unless the caller already knew the precision.
        if (precision <= 0)
            precision = wide;
        return FixedPoint(subType);
    case 590:
    case 32764:
        return ibftBoolean;
    default:
        return ibftUnknown;
    }
}

// The field kinds of platform/db/DBTypes.h, whose numbers are fixed (that header
// cannot join this unit: both it and the model core declare an EDatabaseError).
TFieldType DataTypeToFieldType(TIFFieldType type)
{
    constexpr int ftUnknown = 0, ftString = 1, ftSmallint = 2, ftInteger = 3, ftBoolean = 5,
                  ftFloat = 6, ftDate = 9, ftTime = 10, ftBlob = 15, ftLargeint = 25,
                  ftTimeStamp = 36;
    // The starting value serves the types without a case below: FLOAT, DOUBLE PRECISION, NUMERIC
    // and DECIMAL all become floating fields.
    int kind = ftFloat;
    switch (type) {
    case ibftSmallint:
        kind = ftSmallint;
        break;
    case ibftInteger:
        kind = ftInteger;
        break;
    case ibftDate:
        kind = ftDate;
        break;
    case ibftTime:
        kind = ftTime;
        break;
    case ibftChar:
    case ibftVarchar:
    case ibftCString:
        kind = ftString;
        break;
    case ibftTimeStamp:
        kind = ftTimeStamp;
        break;
    case ibftBlob:
        kind = ftBlob;
        break;
    case ibftBoolean:
        kind = ftBoolean;
        break;
    case ibftInt64:
        kind = ftLargeint;
        break;
    case ibftUnknown:
        kind = ftUnknown;
        break;
    default:
        break;
    }
    return TFieldType(kind);
}

namespace {

// Indexed by the value of TIFFieldType, so the order must follow the enum. Moving or adding a type
// there without the same change here would give wrong names in both DataTypeName and
// DataTypeFromName.
const char* const kTypeNames[IBFieldTypeCount] = {
    "SMALLINT",         "INTEGER",   "FLOAT",   "DATE", "TIME",    "CHAR",
    "DOUBLE PRECISION", "TIMESTAMP", "VARCHAR", "BLOB", "NUMERIC", "DECIMAL",
    "CSTRING",          "BOOLEAN",   "BIGINT",  "",
};

} // namespace

// The range test guards the table, as a value cast from an integer may lie outside the enum; such
// a value gives an empty string.
QString DataTypeName(TIFFieldType type)
{
    if (type < 0 || type >= IBFieldTypeCount)
        return {};
    return QString::fromLatin1(kTypeNames[type]);
}

// Case does not matter, but the name must be bare: "double precision" is found, while
// "VARCHAR(20)" gives ibftUnknown because of its length.
TIFFieldType DataTypeFromName(const QString& name)
{
    for (int i = 0; i < IBFieldTypeCount; ++i)
        if (QString::fromLatin1(kTypeNames[i]).toUpper() == name.toUpper() &&
            QString::fromLatin1(kTypeNames[i]).localeAwareCompare(name.toUpper()) == 0)
            return TIFFieldType(i);
    return ibftUnknown;
}

// Writes the type as it stands in a declaration; without details the length, precision, sub-type
// and segment size are left out. Scale is expected as the system tables hold it, zero or negative.
QString FormatDataType(TIFFieldType type, int subType, int size, int precision, int scale,
                       int characterLen, int segmentSize, int dialect, bool withDetails,
                       bool cursor)
{
    switch (type) {
    case ibftTimeStamp:
        return dialect == 3 ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE");
    case ibftChar:
    case ibftVarchar:
    case ibftCString: {
        const QString name = DataTypeName(type);
        if (!withDetails)
            return name;
        // The length in characters wins over the size in bytes: 20 characters stored in 60 bytes
        // print as VARCHAR(20). The size serves only when no character length is known.
        return QStringLiteral("%1(%2)").arg(name).arg(characterLen > 0 ? characterLen : size);
    }
    case ibftNumeric:
    case ibftDecimal: {
        const QString name = DataTypeName(type);
        if (!withDetails)
            return name;
        // The stored sign is turned round, so precision 15 with scale -2 prints as NUMERIC(15, 2).
        return QStringLiteral("%1(%2, %3)").arg(name).arg(precision).arg(-scale);
    }
    case ibftBlob: {
        QString text = QStringLiteral("BLOB");
        if (withDetails) {
            // The defaults, sub-type 0 and segment size 80, are left unwritten. Sub-type 1 with
            // segment size 80 gives BLOB SUB_TYPE 1, and sub-type 0 with 100 gives BLOB SEGMENT
            // SIZE 100.
            if (subType != 0)
                text += QStringLiteral(" SUB_TYPE %1").arg(subType);
            if (segmentSize != 80)
                text += QStringLiteral(" SEGMENT SIZE %1").arg(segmentSize);
        }
        return text;
    }
    case ibftUnknown:
        // Without a type, size carries the number of the parameter referred to: size 2 prints
        // PARAMETER 2.
        return cursor ? QStringLiteral("CURSOR") : QStringLiteral("PARAMETER %1").arg(size);
    default:
        return DataTypeName(type);
    }
}

// NUMERIC and DECIMAL count as well, their precision taking the place of a length. A blob does
// not, although DefaultDataTypeLength has a value for it.
bool DataTypeHasLength(TIFFieldType type)
{
    return type == ibftChar || type == ibftVarchar || type == ibftNumeric || type == ibftDecimal ||
           type == ibftCString;
}

// CSTRING is left out on purpose of this test only; use IsTextDataType where it and text blobs
// should count.
bool IsCharacterType(TIFFieldType type)
{
    return type == ibftChar || type == ibftVarchar;
}

bool IsFixedPointType(TIFFieldType type)
{
    return type == ibftNumeric || type == ibftDecimal;
}

bool DataTypeHasScale(TIFFieldType type)
{
    return IsFixedPointType(type);
}

// The meaning of the number depends on the type: characters for the strings, segment size for a
// blob, digits of precision for NUMERIC and DECIMAL. Zero means the type takes no such number.
int DefaultDataTypeLength(TIFFieldType type)
{
    switch (type) {
    case ibftChar:
    case ibftVarchar:
    case ibftCString:
        return 20;
    case ibftBlob:
        return 80;
    case ibftNumeric:
    case ibftDecimal:
        return 12;
    default:
        return 0;
    }
}

// This is a positive count of decimals, while FormatDataType takes the scale negated.
int DefaultDataTypeScale(TIFFieldType type)
{
    return DataTypeHasScale(type) ? 2 : 0;
}

bool IsBlobType(TIFFieldType type)
{
    return type == ibftBlob;
}

bool IsNotBlobType(TIFFieldType type)
{
    return type != ibftBlob;
}

// Sub-type 1 is the text blob; the sub-type is ignored for the other types.
bool IsTextDataType(TIFFieldType type, int subType)
{
    return type == ibftChar || type == ibftVarchar || type == ibftCString ||
           (type == ibftBlob && subType == 1);
}

namespace {

// The end is tested first, so text that holds nothing but blanks and comments still stops the
// loop.
int NextToken(TIBSourceLexer& lexer)
{
    int code = lexer.Next();
    while (code != tokEnd && (lexer.IsBlank() || lexer.IsComment()))
        code = lexer.Next();
    return code;
}

} // namespace

// Tells whether the text is a keyword default that suits the type and the server; a literal such
// as 0 gives false. A precision of -1 means none was written. For ibftTimeStamp on a server that
// knows the keyword, "DEFAULT CURRENT_TIMESTAMP(3)" returns true, sets precision to 3 and cuts the
// text down to CURRENT_TIMESTAMP.
bool ParseDefaultValue(const TIFTypeServer& server, QString& text, int& precision, bool words,
                       TIFFieldType type)
{
    precision = -1;
    if (text.trimmed().isEmpty())
        return false;
    TIBSourceLexer lexer(server.Dialect, server.IsFirebird());
    lexer.SetSource(text);
    int code = NextToken(lexer);
    // One leading equals sign or DEFAULT is stepped over, so a whole clause and a bare value are
    // both accepted.
    if (code == tokEquals || code == tokDefault)
        code = NextToken(lexer);
    // NULL is accepted before the type is looked at, so it is the one default that also passes for
    // BOOLEAN and unknown types.
    if (code == tokNull)
        return true;
    const bool modern = server.Firebird15OrLater || server.SupportsDialects;
    switch (type) {
    case ibftDate:
    case ibftTime:
    case ibftTimeStamp:
        if (code == tokCurrentDate || code == tokCurrentTime || code == tokCurrentTimestamp) {
            if (!modern)
                return false;
            // CURRENT_DATE takes no precision, so its text is left as the caller gave it.
            if (code != tokCurrentDate) {
                // The keyword must be copied before the next call moves the lexer on, because Text
                // then belongs to the bracket or the number.
                const QString keyword = lexer.Text().toUpper();
                // The number is read only after an opening bracket; without one, precision stays
                // at -1.
                if (NextToken(lexer) == tokOpenBracket && NextToken(lexer) == tokInteger)
                    precision = lexer.Text().toInt();
                text = keyword;
            }
            return true;
        }
        // With words set, the bare date words pass too. The lexer may class them as identifiers or
        // as other keywords, so both are let through and the spelling decides.
        if (words && (server.Firebird15OrLater || server.InterBase7OrLater) &&
            (code == tokIdentifier || code >= tokOtherKeyword)) {
            const QString word = lexer.Text().toUpper();
            return word == QLatin1String("NOW") || word == QLatin1String("TODAY") ||
                   word == QLatin1String("YESTERDAY") || word == QLatin1String("TOMORROW");
        }
        return false;
    case ibftChar:
    case ibftVarchar:
    case ibftBlob:
    case ibftCString:
        // USER is accepted on every server, CURRENT_USER and CURRENT_ROLE only from Firebird 1.5
        // on.
        if (code == tokUser)
            return true;
        return server.Firebird15OrLater && (code == tokCurrentUser || code == tokCurrentRole);
    case ibftBoolean:
    case ibftUnknown:
        return false;
    default:
        // What remains are the number types, and these two keywords yield numbers.
        return server.Firebird15OrLater &&
               (code == tokCurrentConnection || code == tokCurrentTransaction);
    }
}

// Unlike the type mapping, a null database is refused here instead of being read as a default
// server; precision is still reset.
bool ParseDefaultValue(TIFDatabase* database, QString& text, int& precision, bool words,
                       TIFFieldType type)
{
    precision = -1;
    if (!database)
        return false;
    return ParseDefaultValue(TIFTypeServer::Of(database), text, precision, words, type);
}

// Keeps the character sets that have an id on this kind of server. Kind 1 is InterBase and any
// other value is treated as Firebird. Index holds the TIBCharset value, not the position in the
// list.
QList<TCharSetEntry> FillCharSetList(int serverKind)
{
    QList<TCharSetEntry> list;
    const bool firebird = serverKind != 1;
    for (int i = 0; i < IBCharsetCount; ++i)
        if (IBCharsetToServerId(TIBCharset(i), firebird) >= 0)
            list.append({GetIBCharsetName(TIBCharset(i)), i});
    return list;
}

// Positions here do not match TIBCharset values, since sets without a server id are skipped; take
// FillCharSetList when the value is needed.
QStringList FillCharSetNames(int serverKind)
{
    QStringList names;
    for (const TCharSetEntry& entry : FillCharSetList(serverKind))
        names.append(entry.Name);
    return names;
}

void FilterCharSetList(QList<TCharSetEntry>& list)
{
    // Runs backwards so that a removal does not shift entries still to be looked at.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i].Index == ibcsUNICODE_BE || list[i].Index == ibcsUNICODE_LE)
            list.removeAt(i);
}

namespace {

// Says which servers offer a collation: both kinds, InterBase only or Firebird only.
enum TCollationAvail : uint8_t { caBoth, caIB, caFB };

// One row per collation and character set. Lists come out in table order, so a set's first row,
// the collation named after the set, should stay ahead of its others.
struct TCollationEntry {
    const char* Name;
    TIBCharset Charset;
    TCollationAvail Avail;
};

// clang-format off
const TCollationEntry kCollations[] = {
    {"NONE", ibcsNONE, caBoth}, {"OCTETS", ibcsOCTETS, caBoth}, {"ASCII", ibcsASCII, caBoth},
    {"UNICODE_FSS", ibcsUNICODE_FSS, caBoth},
    {"UTF8", ibcsUTF8, caBoth}, {"UCS_BASIC", ibcsUTF8, caFB}, {"UNICODE", ibcsUTF8, caFB},
    {"UNICODE_CI", ibcsUTF8, caFB}, {"UNICODE_CI_AI", ibcsUTF8, caFB},
    {"SJIS_0208", ibcsSJIS_0208, caBoth}, {"EUCJ_0208", ibcsEUCJ_0208, caBoth},
    {"UNICODE_BE", ibcsUNICODE_BE, caIB}, {"DOS737", ibcsDOS737, caFB},
    {"DOS437", ibcsDOS437, caBoth}, {"PDOX_ASCII", ibcsDOS437, caBoth},
    {"PDOX_INTL", ibcsDOS437, caBoth}, {"PDOX_SWEDFIN", ibcsDOS437, caBoth},
    {"DB_DEU437", ibcsDOS437, caBoth}, {"DB_ESP437", ibcsDOS437, caBoth},
    {"DB_FIN437", ibcsDOS437, caBoth}, {"DB_FRA437", ibcsDOS437, caBoth},
    {"DB_ITA437", ibcsDOS437, caBoth}, {"DB_NLD437", ibcsDOS437, caBoth},
    {"DB_SVE437", ibcsDOS437, caBoth}, {"DB_UK437", ibcsDOS437, caBoth},
    {"DB_US437", ibcsDOS437, caBoth},
    {"DOS850", ibcsDOS850, caBoth}, {"DB_FRC850", ibcsDOS850, caBoth},
    {"DB_DEU850", ibcsDOS850, caBoth}, {"DB_ESP850", ibcsDOS850, caBoth},
    {"DB_FRA850", ibcsDOS850, caBoth}, {"DB_ITA850", ibcsDOS850, caBoth},
    {"DB_NLD850", ibcsDOS850, caBoth}, {"DB_PTB850", ibcsDOS850, caBoth},
    {"DB_SVE850", ibcsDOS850, caBoth}, {"DB_UK850", ibcsDOS850, caBoth},
    {"DB_US850", ibcsDOS850, caBoth},
    {"DOS865", ibcsDOS865, caBoth}, {"PDOX_NORDAN4", ibcsDOS865, caBoth},
    {"DB_DAN865", ibcsDOS865, caBoth}, {"DB_NOR865", ibcsDOS865, caBoth},
    {"DOS860", ibcsDOS860, caBoth}, {"DB_PTG860", ibcsDOS860, caBoth},
    {"DOS863", ibcsDOS863, caBoth}, {"DB_FRC863", ibcsDOS863, caBoth},
    {"DOS775", ibcsDOS775, caFB}, {"DOS858", ibcsDOS858, caFB}, {"DOS862", ibcsDOS862, caFB},
    {"DOS864", ibcsDOS864, caFB},
    {"NEXT", ibcsNEXT, caBoth}, {"NXT_US", ibcsNEXT, caBoth}, {"NXT_DEU", ibcsNEXT, caBoth},
    {"NXT_FRA", ibcsNEXT, caBoth}, {"NXT_ITA", ibcsNEXT, caBoth}, {"NXT_ESP", ibcsNEXT, caBoth},
    {"ISO8859_1", ibcsISO8859_1, caBoth}, {"DA_DA", ibcsISO8859_1, caBoth},
    {"DU_NL", ibcsISO8859_1, caBoth}, {"CC_ESPLAT1", ibcsISO8859_1, caIB},
    {"CC_PTBRLAT1", ibcsISO8859_1, caIB}, {"FI_FI", ibcsISO8859_1, caBoth},
    {"FR_FR", ibcsISO8859_1, caBoth}, {"FR_CA", ibcsISO8859_1, caBoth},
    {"DE_DE", ibcsISO8859_1, caBoth}, {"IS_IS", ibcsISO8859_1, caBoth},
    {"IT_IT", ibcsISO8859_1, caBoth}, {"NO_NO", ibcsISO8859_1, caBoth},
    {"ES_ES", ibcsISO8859_1, caBoth}, {"SV_SV", ibcsISO8859_1, caBoth},
    {"EN_UK", ibcsISO8859_1, caBoth}, {"EN_US", ibcsISO8859_1, caBoth},
    {"PT_PT", ibcsISO8859_1, caBoth}, {"PT_BR", ibcsISO8859_1, caFB},
    {"ES_ES_CI_AI", ibcsISO8859_1, caFB}, {"FR_FR_CI_AI", ibcsISO8859_1, caFB},
    {"ISO8859_2", ibcsISO8859_2, caBoth}, {"PL_PL", ibcsISO8859_2, caIB},
    {"CS_CZ", ibcsISO8859_2, caBoth}, {"ISO_HUN", ibcsISO8859_2, caFB},
    {"ISO_PLK", ibcsISO8859_2, caFB},
    {"ISO8859_3", ibcsISO8859_3, caFB}, {"ISO8859_4", ibcsISO8859_4, caFB},
    {"ISO8859_5", ibcsISO8859_5, caFB}, {"ISO8859_6", ibcsISO8859_6, caFB},
    {"ISO8859_7", ibcsISO8859_7, caFB}, {"ISO8859_8", ibcsISO8859_8, caFB},
    {"ISO8859_9", ibcsISO8859_9, caFB},
    {"ISO8859_13", ibcsISO8859_13, caFB}, {"LT_LT", ibcsISO8859_13, caFB},
    {"ISO8859_15", ibcsISO8859_15, caIB}, {"DA_DA9", ibcsISO8859_15, caIB},
    {"CC_ESPLAT9", ibcsISO8859_15, caIB}, {"CC_PTBRLAT9", ibcsISO8859_15, caIB},
    {"DE_DE9", ibcsISO8859_15, caIB}, {"FI_FI9", ibcsISO8859_15, caIB},
    {"EN_UK9", ibcsISO8859_15, caIB}, {"EN_US9", ibcsISO8859_15, caIB},
    {"NO_NO9", ibcsISO8859_15, caIB}, {"FR_FR9", ibcsISO8859_15, caIB},
    {"FR_CA9", ibcsISO8859_15, caIB}, {"ES_ES9", ibcsISO8859_15, caIB},
    {"IS_IS9", ibcsISO8859_15, caIB}, {"IT_IT9", ibcsISO8859_15, caIB},
    {"PT_PT9", ibcsISO8859_15, caIB}, {"DU_NL9", ibcsISO8859_15, caIB},
    {"SV_SV9", ibcsISO8859_15, caIB},
    {"KSC_5601", ibcsKSC_5601, caBoth}, {"KSC_DICTIONARY", ibcsKSC_5601, caBoth},
    {"DOS852", ibcsDOS852, caBoth}, {"DB_CSY", ibcsDOS852, caBoth},
    {"DB_PLK", ibcsDOS852, caBoth}, {"DB_SLO", ibcsDOS852, caBoth},
    {"PDOX_CSY", ibcsDOS852, caBoth}, {"PDOX_PLK", ibcsDOS852, caBoth},
    {"PDOX_HUN", ibcsDOS852, caBoth}, {"PDOX_SLO", ibcsDOS852, caBoth},
    {"DOS857", ibcsDOS857, caBoth}, {"DB_TRK", ibcsDOS857, caBoth},
    {"DOS861", ibcsDOS861, caBoth}, {"PDOX_ISL", ibcsDOS861, caBoth},
    {"DOS866", ibcsDOS866, caFB}, {"DOS869", ibcsDOS869, caFB},
    {"CYRL", ibcsCYRL, caBoth}, {"DB_RUS", ibcsCYRL, caBoth}, {"PDOX_CYRL", ibcsCYRL, caBoth},
    {"WIN1250", ibcsWIN1250, caBoth}, {"PXW_CSY", ibcsWIN1250, caBoth},
    {"PXW_HUNDC", ibcsWIN1250, caBoth}, {"PXW_PLK", ibcsWIN1250, caBoth},
    {"PXW_SLOV", ibcsWIN1250, caBoth}, {"PXW_HUN", ibcsWIN1250, caFB},
    {"BS_BA", ibcsWIN1250, caFB}, {"WIN_CZ", ibcsWIN1250, caFB},
    {"WIN_CZ_CI_AI", ibcsWIN1250, caFB},
    {"WIN1251", ibcsWIN1251, caBoth}, {"PXW_CYRL", ibcsWIN1251, caBoth},
    {"WIN1251_UA", ibcsWIN1251, caFB},
    {"WIN1252", ibcsWIN1252, caBoth}, {"PXW_INTL", ibcsWIN1252, caBoth},
    {"PXW_INTL850", ibcsWIN1252, caBoth}, {"PXW_NORDAN4", ibcsWIN1252, caBoth},
    {"PXW_SPAN", ibcsWIN1252, caBoth}, {"PXW_SWEDFIN", ibcsWIN1252, caBoth},
    {"WIN_PTBR", ibcsWIN1252, caFB}, {"CC_ESPWIN", ibcsWIN1252, caIB},
    {"CC_PTBRWIN", ibcsWIN1252, caIB},
    {"WIN1253", ibcsWIN1253, caBoth}, {"PXW_GREEK", ibcsWIN1253, caBoth},
    {"WIN1254", ibcsWIN1254, caBoth}, {"PXW_TURK", ibcsWIN1254, caBoth},
    {"BIG_5", ibcsBIG_5, caBoth}, {"GB_2312", ibcsGB_2312, caBoth},
    {"WIN1255", ibcsWIN1255, caFB}, {"WIN1256", ibcsWIN1256, caFB},
    {"WIN1257", ibcsWIN1257, caFB}, {"WIN1257_EE", ibcsWIN1257, caFB},
    {"WIN1257_LT", ibcsWIN1257, caFB}, {"WIN1257_LV", ibcsWIN1257, caFB},
    {"KOI8R", ibcsKOI8R, caBoth}, {"KOI8R_RU", ibcsKOI8R, caFB}, {"RU_RU", ibcsKOI8R, caIB},
    {"KOI8U", ibcsKOI8U, caFB}, {"KOI8U_UA", ibcsKOI8U, caFB},
    {"UNICODE_LE", ibcsUNICODE_LE, caIB}, {"WIN1258", ibcsWIN1258, caFB},
    {"TIS620", ibcsTIS620, caFB}, {"TIS620_UNICODE", ibcsTIS620, caFB},
    {"GBK", ibcsGBK, caFB}, {"GBK_UNICODE", ibcsGBK, caFB},
    {"CP943C", ibcsCP943C, caFB}, {"CP943C_UNICODE", ibcsCP943C, caFB},
    {"GB18030", ibcsGB18030, caFB}, {"GB18030_UNICODE", ibcsGB18030, caFB},
    {"BASE64", ibcsBASE64, caIB},
};
// clang-format on

} // namespace

// For ibcsUTF8, Firebird gets UTF8, UCS_BASIC, UNICODE, UNICODE_CI and UNICODE_CI_AI, while
// InterBase gets UTF8 alone. A set with no row for that server gives an empty list.
QStringList FillCollationList(int charsetIndex, bool firebird)
{
    QStringList list;
    for (const TCollationEntry& entry : kCollations)
        if (entry.Charset == charsetIndex &&
            (entry.Avail == caBoth || entry.Avail == (firebird ? caFB : caIB)))
            list.append(QString::fromLatin1(entry.Name));
    return list;
}

// Counts the rows for both kinds of server together, so it is larger than what either one offers.
int CollationTableSize()
{
    return int(std::size(kCollations));
}

// Returns the TIBCharset value of the database's default character set. Zero is also the answer
// for a null database, a failed connection, a database error or an empty result, so callers cannot
// tell these apart.
int QueryDefaultCharset(TIFDatabase* database)
{
    if (!database)
        return 0;
    const bool firebird = database->GetServerKind() != 1;
    // Remembered so that only a connection opened here is closed at the end.
    const bool wasConnected = database->GetConnected();
    int result = 0;
    try {
        if (!wasConnected && !database->Connect())
            return 0;
        TFIBTransaction* transaction = database->GetInternalTransaction();
        // A transaction that is already running belongs to other work: it is used for the query
        // but neither started nor committed here.
        const bool wasActive = transaction && transaction->Active();
        if (!wasActive)
            database->StartTransaction(false);
        TFIBQuery query;
        query.SetDatabase(database->GetFIBDatabase());
        query.SetTransaction(transaction);
        // The database row holds the set's name, and RDB$TYPES turns it into the numeric id. The
        // WHERE on the joined table drops a row without a match, so a database with no default set
        // returns nothing and the result stays 0.
        query.SetSQLText(
            QStringLiteral("SELECT T.RDB$TYPE FROM RDB$DATABASE D LEFT OUTER JOIN RDB$TYPES T ON "
                           "(D.RDB$CHARACTER_SET_NAME = T.RDB$TYPE_NAME) WHERE T.RDB$FIELD_NAME = "
                           "'RDB$CHARACTER_SET_NAME'"));
        try {
            query.ExecQuery();
            if (!query.Eof())
                result = IBCharsetFromServerId(query.Fields(0).AsInteger(), firebird);
            query.Close();
        } catch (...) {
            // A failed query must also end the transaction started above, or it would stay open;
            // the error then goes on to the outer handler.
            if (!wasActive)
                database->CommitTransaction(false);
            throw;
        }
        if (!wasActive)
            database->CommitTransaction(false);
    } catch (const Exception&) {
        // Needed when the id was read but a later step, such as the commit, failed.
        result = 0;
    }
    // The connection is asked again because Connect itself may have thrown, leaving nothing to
    // close.
    if (!wasConnected && database->GetConnected())
        database->Disconnect();
    return result;
}

// Turns a server's character set id into a name, or an empty string if the id is negative, unknown
// or not offered by this database.
QString DatabaseCharsetName(TIFDatabase* database, int serverId)
{
    if (!database || serverId < 0)
        return {};
    const bool firebird = database->GetServerKind() != 1;
    const TIBCharset charset = IBCharsetFromServerId(serverId, firebird);
    // Converting the id there and back exposes an id the table does not know: the set found for it
    // then has a different id.
    if (IBCharsetToServerId(charset, firebird) != serverId)
        return {};
    const QString name = GetIBCharsetName(charset);
    const QStringList& known = database->Charsets();
    // An empty list is taken as not known rather than as no sets, so it filters nothing out.
    if (!known.isEmpty() && !known.contains(name, Qt::CaseInsensitive))
        return {};
    return name;
}

// Returns the server's own id, not the TIBCharset value that QueryDefaultCharset gives. It works
// from the name the database object holds, without a query of its own; a null database gives -1.
int DatabaseDefaultCharsetId(TIFDatabase* database)
{
    if (!database)
        return -1;
    const bool firebird = database->GetServerKind() != 1;
    return IBCharsetToServerId(IBCharsetFromName(database->DefaultCharset()), firebird);
}

} // namespace harlock
