/*
 * Pins the conversions that turn flags, names, constraint types, default values and byte counts
 * into text, and the helpers that build transaction parameters, server addresses and error
 * messages. Nearly all checks compare a returned string with an exact text.
 * FilterTransactionParams and MakeServerAddress also write to an argument, the first to the list
 * and the second to the protocol, so their tests look at that variable after the call.
 */
#include "ibmodel/IBNames.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBTextHelpers.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace harlock;

TEST(IBTextHelpers, SmallConversions)
{
    EXPECT_EQ(FlagToSQL(true), QString("1"));
    // An unset flag is written as NULL, not 0. For integers the line falls below zero: -1 gives
    // NULL, while 0 is a value of its own.
    EXPECT_EQ(FlagToSQL(false), QString("NULL"));
    EXPECT_EQ(IntToSQL(-1), QString("NULL"));
    EXPECT_EQ(IntToSQL(0), QString("0"));
    const TIBNameRules db;
    // Lower-case and reserved names need quotes, because an unquoted name is folded to upper case
    // and ORDER would be read as a keyword.
    EXPECT_EQ(JoinQuotedNames(QStringList{"A", "b", "ORDER"}, &db), QString("A,\"b\",\"ORDER\""));
    EXPECT_EQ(JournalFileKindText(2), QString("DATABASE"));
    EXPECT_EQ(JournalFileKindText(3), QString("JOURNAL"));
    EXPECT_TRUE(JournalFileKindText(0).isEmpty());
}

TEST(IBTextHelpers, QuoteIfNeededAndJoin)
{
    EXPECT_EQ(QuoteIfNeeded("'abc'", '\''), QString("'abc'"));
    EXPECT_EQ(QuoteIfNeeded("abc", '\''), QString("'abc'"));
    // A lone quote is both the first and the last character, yet it doesn't count as quoted text:
    // it is doubled and then enclosed, which makes four quotes.
    EXPECT_EQ(QuoteIfNeeded("'", '\''), QString("''''"));
    EXPECT_EQ(QuoteIfNeeded("x", '\''), QString("'x'"));
    // Empty text stays empty and does not become a pair of quotes.
    EXPECT_EQ(QuoteIfNeeded("", '\''), QString(""));
    EXPECT_EQ(JoinStrings({"a", "'b'"}, '\'', ", "), QString("'a', 'b'"));
    // A null QChar turns quoting off.
    EXPECT_EQ(JoinStrings({"a", "b"}, QChar(), ";"), QString("a;b"));
}

TEST(IBTextHelpers, ConstraintTypeWords)
{
    // NOT NULL reads as a check constraint, so this mapping runs one way; the four types in the
    // loop below survive a round trip through their text.
    EXPECT_EQ(ConstraintTypeFromText("not null"), ibctCheck);
    EXPECT_EQ(ConstraintTypeFromText("Primary Key"), ibctPrimary);
    EXPECT_EQ(ConstraintTypeFromText("KEY"), ibctUnknown);
    for (TIFConstraintType t : {ibctPrimary, ibctForeign, ibctCheck, ibctUnique})
        EXPECT_EQ(ConstraintTypeFromText(ConstraintTypeToText(t)), t);
    EXPECT_TRUE(ConstraintTypeToText(ibctUnknown).isEmpty());
}

TEST(IBTextHelpers, DefaultClauses)
{
    const TIBNameRules db;
    // The type decides the quoting: NOW is a keyword for a timestamp, whereas abc for a CHAR
    // becomes a literal. NULL stays a keyword even for a text type.
    EXPECT_EQ(NormalizeDefaultClause(&db, "now", ibftTimeStamp), QString("DEFAULT NOW"));
    EXPECT_EQ(NormalizeDefaultClause(&db, "= 5", ibftInteger), QString("= 5"));
    EXPECT_EQ(NormalizeDefaultClause(&db, "DEFAULT 'it''s'", ibftVarchar),
              QString("DEFAULT 'it''s'"));
    EXPECT_EQ(NormalizeDefaultClause(&db, "abc", ibftChar), QString("DEFAULT 'abc'"));
    EXPECT_EQ(NormalizeDefaultClause(&db, "null", ibftVarchar), QString("DEFAULT NULL"));
    EXPECT_EQ(NormalizeDefaultClause(nullptr, "", ibftVarchar), QString(""));
}

TEST(IBTextHelpers, ByteCounts)
{
    // The separator follows the default locale, so the expected text is built with it instead of a
    // fixed point.
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(ByteCountToText(99999), QString("99999 B"));
    // Units are powers of 1000 and bytes are kept up to 99999, so 100000 is the first value shown
    // in kB. Trailing zeros are dropped, which gives "2 MB" further down.
    EXPECT_EQ(ByteCountToText(100000), QString("100 kB"));
    EXPECT_EQ(ByteCountToText(1500000), QString("1") + point + "5 MB");
    EXPECT_EQ(ByteCountToText(2000000), QString("2 MB"));
    EXPECT_EQ(ByteCountToText(2250000000LL), QString("2") + point + "25 GB");
    EXPECT_EQ(ByteCountToText(-5), QString("-5 B"));
}

TEST(IBServerHelpers, TransactionParams)
{
    EXPECT_EQ(GetTransactionParams(tpReadCommited),
              QString("write,nowait,read_committed,rec_version"));
    EXPECT_EQ(GetTransactionParams(tpSnapshot), QString("concurrency,nowait"));
    EXPECT_TRUE(GetTransactionParams(TEnvTransactKind(9)).isEmpty());
    QStringList lines{"isc_tpb_read_committed",
                      "isc_tpb_no_auto_undo",
                      "lock_read=T",
                      " wait ",
                      "lock_timeout=5",
                      "bogus"};
    // Entries are judged with or without the isc_tpb_ prefix and with blanks around them, but the
    // ones that stay are not rewritten: " wait " keeps its spaces.
    FilterTransactionParams(lines);
    EXPECT_EQ(lines, (QStringList{"isc_tpb_read_committed", "lock_read=T", " wait "}));
}

TEST(IBServerHelpers, PortsAndAddresses)
{
    // An empty port, gds_db in either case and 3050 all count as the same port.
    EXPECT_TRUE(SamePorts("", "gds_db"));
    EXPECT_TRUE(SamePorts("3050", "GDS_DB"));
    EXPECT_FALSE(SamePorts("3051", ""));
    TProtocol p = Local;
    // A port given with the Local protocol forces a loopback TCP address, so the caller's protocol
    // changes too and the name srv is not used.
    EXPECT_EQ(MakeServerAddress("srv", "3050", p, false), QString("127.0.0.1/3050"));
    EXPECT_EQ(p, TCP);
    p = Local;
    EXPECT_EQ(MakeServerAddress("srv", "", p, true), QString("srv"));
    EXPECT_EQ(p, Local);
    p = TCP;
    EXPECT_EQ(MakeServerAddress("", "3050", p, false), QString(""));
}

TEST(IBServerHelpers, ServerErrorText)
{
    const EFIBInterBaseError e("Unsuccessful.", -902, 335544472);
    EXPECT_EQ(FormatServerError(e),
              QString("Unsuccessful.\r\nSQL Code: -902\r\nIB Error Number: 335544472"));
    try {
        RaiseServerError(e);
    } catch (const Exception& x) {
        EXPECT_TRUE(x.Message().startsWith("Unsuccessful."));
    }
}
