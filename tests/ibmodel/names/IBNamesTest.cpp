/*
 * Pins the text rules for SQL identifiers: when a name is quoted, folded to upper case, stripped
 * of its quotes, split at a dot or taken as a system name. Much turns on the dialect: dialect 3
 * keeps mixed case by quoting, while dialect 1 drops the quotes and folds. The rules come from a
 * filled TIBNameRules, a null pointer or plain arguments.
 */
#include "ibmodel/IBKeywords.h"
#include "ibmodel/IBNames.h"
#include "platform/fib/FibHooks.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TIBNameRules Rules(int dialect, bool quoteReserved, int kind = skFirebird, bool dialects = true)
{
    TIBNameRules r;
    r.FSQLDialect = dialect;
    r.FQuoteReserved = quoteReserved;
    r.FServerKind = kind;
    r.FSupportsDialects = dialects;
    return r;
}

struct QuoteCase {
    int dialect;
    bool quoteReserved;
    int kind;
    const char* name;
    const char* expected;
};

} // namespace

TEST(IBNames, QuoteNameTable)
{
    // In dialect 3 a name stays bare if it begins with a letter, has no lower-case letter, space
    // or quote, and is not a reserved word while FQuoteReserved is set. Otherwise it is wrapped
    // and its inner quotes are doubled: a stored name of two quotes becomes six, four from
    // doubling and two around them. COMMENT is reserved for skFirebird but not for skInterBase.
    const QuoteCase cases[] = {
        {3, true, skFirebird, "EMPLOYEE", "EMPLOYEE"},
        {3, true, skFirebird, "Employee", "\"Employee\""},
        {3, true, skFirebird, "ORDER", "\"ORDER\""},
        {3, true, skFirebird, "_X", "\"_X\""},
        {3, true, skFirebird, "1X", "\"1X\""},
        {3, true, skFirebird, "MY TABLE", "\"MY TABLE\""},
        {3, true, skFirebird, "A\"B", "\"A\"\"B\""},
        {3, true, skFirebird, "RDB$FIELDS", "RDB$FIELDS"},
        {3, false, skFirebird, "ORDER", "ORDER"},
        {3, false, skFirebird, "order", "\"order\""},
        {1, true, skFirebird, "\"Employee\"", "EMPLOYEE"},
        {1, true, skFirebird, "My Table", "MY TABLE"},
        {1, true, skFirebird, "ORDER", "ORDER"},
        // A stored name with quotes in it is another object than the one without.
        {3, true, skFirebird, "\"EMP\"", "\"\"\"EMP\"\"\""},
        {3, true, skFirebird, "\"Employee\"", "\"\"\"Employee\"\"\""},
        {3, true, skFirebird, "\"\"", "\"\"\"\"\"\""},
        {3, true, skFirebird, "", ""},
        {3, true, skFirebird, "COMMENT", "\"COMMENT\""},
        {3, true, skInterBase, "COMMENT", "COMMENT"},
        {3, true, skFirebird, "TIME", "\"TIME\""},
        {1, true, skFirebird, "time", "TIME"},
    };
    for (const QuoteCase& c : cases) {
        const TIBNameRules r = Rules(c.dialect, c.quoteReserved, c.kind);
        EXPECT_EQ(QuoteName(&r, QByteArray(c.name)), QByteArray(c.expected))
            << "dialect " << c.dialect << " name " << c.name;
    }
}

// A typed name is taken in its quoted form too; a stored name never is.
TEST(IBNames, NormalizingATypedNameTwiceEqualsOnce)
{
    // If the first pass quotes a name, the second must see that it is quoted already and return it
    // as it is, not double the quotes again. Whether the word is reserved is passed in by the
    // caller.
    for (const char* n : {"Employee", "A\"B", "ORDER", "x y"}) {
        const bool reserved = QByteArray(n) == "ORDER";
        const QByteArray once = NormalizeName(QByteArray(n), true, false, reserved);
        EXPECT_EQ(NormalizeName(once, true, false, reserved), once) << n;
    }
}

TEST(IBNames, ServerWithoutDialectsUsesDialect1Rules)
{
    // Dialect 3 would give a quoted "Employee"; the false in the last argument overrides the
    // number, so the name is folded.
    const TIBNameRules r = Rules(3, true, skInterBase, false);
    EXPECT_EQ(QuoteName(&r, QByteArray("Employee")), QByteArray("EMPLOYEE"));
}

TEST(IBNames, NoDatabaseQuotesReservedWordsInDialect3)
{
    EXPECT_EQ(QuoteName(nullptr, QByteArray("SELECT")), QByteArray("\"SELECT\""));
    EXPECT_EQ(QuoteName(nullptr, QByteArray("EMPLOYEE")), QByteArray("EMPLOYEE"));
    EXPECT_EQ(QuoteName(nullptr, QString("Mixed")), QString("\"Mixed\""));
}

TEST(IBNames, KeywordLookup)
{
    // Lookup ignores case, and in dialect 1 it sees through quotes. A miss, the empty string
    // included, gives tokIdentifier. CURRENT_DATE is a keyword in dialect 3 but a plain identifier
    // in dialect 1.
    EXPECT_EQ(FindIBKeyword(u"select", 3, true), int(tokSelect));
    EXPECT_EQ(FindIBKeyword(u"\"BEGIN\"", 1, false), int(tokBegin));
    EXPECT_EQ(FindIBKeyword(u"", 3, true), int(tokIdentifier));
    EXPECT_EQ(FindIBKeyword(u"EMPLOYEE", 3, true), int(tokIdentifier));
    EXPECT_EQ(FindIBKeyword(u"CURRENT_DATE", 1, true), int(tokIdentifier));
    EXPECT_EQ(FindIBKeyword(u"CURRENT_DATE", 3, true), int(tokCurrentDate));
    EXPECT_EQ(FindIBKeyword(u"COMMENT", 3, false), int(tokIdentifier));
    EXPECT_FALSE(IsReservedWord(QByteArray(), nullptr));
}

TEST(IBNames, DequoteAndQuotedTest)
{
    EXPECT_TRUE(IsQuotedName(QString("\"A\"")));
    // Two quotes with nothing between them do not count as a quoted name.
    EXPECT_FALSE(IsQuotedName(QString("\"\"")));
    EXPECT_FALSE(IsQuotedName(QString("A")));
    // Doubled inner quotes collapse to one. Text without outer quotes comes back unchanged,
    // without the folding that TokenToObjectName does.
    EXPECT_EQ(DequoteName(QString("\"a\"\"b\"")), QString("a\"b"));
    EXPECT_EQ(DequoteName(QString("abc")), QString("abc"));
}

TEST(IBNames, HookForms)
{
    EXPECT_EQ(QuoteNameForDialect(3, "Name", true), QString("\"Name\""));
    EXPECT_EQ(QuoteNameForDialect(1, "Name", true), QString("NAME"));
    EXPECT_EQ(QuoteNameForDialect(3, "ROWS", true), QString("\"ROWS\""));
    EXPECT_EQ(NormalizeNameCase(3, "\"Name\""), QString("\"Name\""));
    EXPECT_EQ(NormalizeNameCase(3, "name"), QString("NAME"));
    EXPECT_EQ(NormalizeNameCase(1, "\"Name\""), QString("NAME"));
    InstallNameHooks();
    EXPECT_EQ(FIBQuoteName(3, "Mixed"), QString("\"Mixed\""));
    EXPECT_EQ(FIBNormalizeNameCase(1, "\"x\""), QString("X"));
}

TEST(IBNames, TokenAndRelationFieldNames)
{
    EXPECT_EQ(TokenToObjectName("\"My\"\"Name\""), QString("My\"Name"));
    EXPECT_EQ(TokenToObjectName("abc"), QString("ABC"));
    QString rel, field;
    // The first dot lies inside quotes and belongs to the name, so the split falls on the second.
    SplitRelationFieldName("\"A.B\".\"C\"", rel, field);
    EXPECT_EQ(rel, QString("A.B"));
    EXPECT_EQ(field, QString("C"));
    SplitRelationFieldName(" T . F ", rel, field);
    EXPECT_EQ(rel, QString("T"));
    EXPECT_EQ(field, QString("F"));
    // Without a dot the text is a field name. rel still holds T from the call before, so this also
    // shows that it is cleared.
    SplitRelationFieldName("\"Fld\"", rel, field);
    EXPECT_TRUE(rel.isEmpty());
    EXPECT_EQ(field, QString("Fld"));
}

TEST(IBNames, SystemObjectNames)
{
    // Typed names in any case; stored names as the server writes them, so that a quoted
    // "rdb$x" stays a user's object.
    struct Case {
        const char* name;
        bool typed;
        bool stored;
    } cases[] = {
        {"RDB$RELATIONS", true, true}, {"rdb$relations", true, false}, {"MON$ATTACHMENTS", true, true},
        {"SEC$USERS", true, true},     {"sec$users", true, false},     {"TMP$X", true, true},
        {"RDB_X", false, false},       {"XRDB$", false, false},        {"RDB", false, false},
        {"", false, false},            {" RDB$X", false, false},       {"MON_1", false, false},
    };
    // The prefix must start the name and include the dollar sign, which rules out RDB_X, XRDB$ and
    // a leading space.
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(IsSystemObjectName(name), c.typed) << c.name;
        EXPECT_EQ(IsSystemObjectName(name.toUtf8()), c.typed) << c.name;
        EXPECT_EQ(IsSystemObjectName(name, Qt::CaseSensitive), c.stored) << c.name;
    }
    // A column's or parameter's own domain, as against a system domain it may be of.
    for (const char* name : {"RDB$32", "rdb$1", "RDB$123456 "})
        EXPECT_TRUE(IsImplicitDomainName(QString::fromLatin1(name))) << name;
    // At least one digit and nothing but digits must follow RDB$, so RDB$1A fails; case and a
    // trailing space are ignored.
    for (const char* name : {"RDB$RELATION_NAME", "RDB$", "RDB$1A", "D_1", "MON$1"})
        EXPECT_FALSE(IsImplicitDomainName(QString::fromLatin1(name))) << name;
}
