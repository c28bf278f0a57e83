// Seeded random and mutated inputs, in every dialect, through the fuzz harness's own check:
// the formatter keeps every token. A failing input is shrunk before it is shown.
//   HARLOCK_FORMAT_RANDOM_INPUTS=N   how many inputs (default 20000)
//   HARLOCK_FORMAT_RANDOM_SEED=N     another seed of the generator
//   HARLOCK_FORMAT_RANDOM_FINDINGS=DIR  each shrunk failing input is also written there
#include "tests/sqlparse/format/FormatTokens.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

using namespace harlock;

namespace {

// A small deterministic generator (SplitMix64): the same inputs on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }

private:
    uint64_t state;
};

// Pieces the inputs are made of: words, signs, quotes and comment marks of every
// dialect, and every kind of blank, line break and control character.
const char* const Pieces[] = {
    "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "JOIN", "LEFT", "ON", "GROUP", "BY", "ORDER",
    "HAVING", "UNION", "ALL", "CASE", "WHEN", "THEN", "ELSE", "END", "BEGIN", "INSERT", "INTO", "VALUES",
    "UPDATE", "SET", "DELETE", "CREATE", "ALTER", "PROCEDURE", "TRIGGER", "TABLE", "VIEW", "AS", "DECLARE",
    "VARIABLE", "RETURNS", "GRANT", "EXECUTE", "TO", "IF", "WHILE", "DO", "FOR", "SUSPEND", "EXISTS",
    "BETWEEN", "LIKE", "IS", "NULL", "WITH", "GO", "DELIMITER", "SET TERM ^ ;", "^", "LANGUAGE", "plpgsql",
    "FUNCTION", "PACKAGE", "BODY", "LOOP", "FETCH", "CURSOR", "a", "b1", "T", "x$y", "_z", "1", "2.5", "1e3",
    "0x1F", "(", ")", ",", ";", ".", "=", "<>", "<=", "||", "+", "-", "*", "/", "%", ":", "::", "?", "@",
    "@@", "#", "!", "~", "&", "|", "\\", "'", "''", "\"", "\"\"", "`", "[", "]", "{", "}", "--", "/*",
    "*/", "//", "$", "$$", "$a$", "N'", "E'", "X'", "q'[", "]'", "q'{", "B'", "'abc'", "\"Q q\"", "[n m]",
    "`w`", " ", " ", " ", "  ", "\t", "\n", "\n", "\r", "\r\n", "\v", "\f", "\x01", "\x1f", "\x7f",
    "\xc2\x85", "\xc2\xa0", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe3\x80\x80", "\xef\xbb\xbf",
    "\xe2\x80\x83", "\xe1\x9a\x80", "\xe2\x80\x8b", "\xe2\x80\x80", "\xe2\x81\x9f", "\xe1\xa0\x8e",
    "\x1c", "\x1d", "\x1e", "\x0b\x0c", "\xc2\x85\xc2\x85", "\r\r", "\n\r", "\xff", "\xc3", "\xc3\xa9", "\xd0\x96", "\xf0\x9f\x98\x80"};

QByteArray Piece(Random& random)
{
    // A NUL now and then: the tokenizers read past the end of a text as NUL.
    if (random.Below(64) == 0)
        return QByteArray(1, '\0');
    return QByteArray(Pieces[random.Below(std::size(Pieces))]);
}

// One input: two bytes of options and server type, then a text.
QByteArray Generate(Random& random, const std::vector<QByteArray>& corpus)
{
    QByteArray input;
    input += char(random.Below(256));
    input += char(random.Below(256));
    const size_t kind = random.Below(4);
    if (kind == 3) {
        // A short run of single signs, letters and blanks: quotes and comments opened,
        // closed and left open in every order.
        static const char Signs[] = "'\"`[]{}()-/*#$;:,.\\ab1Eq_@\t\n\r\v\f \x01";
        const size_t count = 1 + random.Below(24);
        for (size_t i = 0; i < count; ++i)
            input += random.Below(6) ? QByteArray(1, Signs[random.Below(sizeof(Signs) - 1)]) : Piece(random);
        return input;
    }
    if (kind == 0) {
        // Pieces joined by blanks or nothing.
        const size_t count = 1 + random.Below(40);
        for (size_t i = 0; i < count; ++i) {
            input += Piece(random);
            if (random.Below(3))
                input += ' ';
        }
        return input;
    }
    // A slice of a corpus (now and then a long one), mutated lightly or heavily.
    const QByteArray& source = corpus[random.Below(corpus.size())];
    const qsizetype length = qsizetype(1 + random.Below(random.Below(10) ? 400 : 4000));
    const qsizetype from = qsizetype(random.Below(size_t(qMax<qsizetype>(1, source.size() - length))));
    QByteArray text = source.mid(from, length);
    const size_t edits = random.Below(kind == 1 ? 3 : 24);
    for (size_t i = 0; i < edits; ++i) {
        const qsizetype at = qsizetype(random.Below(size_t(text.size()) + 1));
        switch (random.Below(4)) {
        case 0:
            text.insert(at, Piece(random));
            break;
        case 1:
            text.remove(at, qsizetype(1 + random.Below(4)));
            break;
        case 2:
            text.replace(at, 1, Piece(random));
            break;
        default:
            text.insert(at, text.mid(qsizetype(random.Below(size_t(text.size()) + 1)), qsizetype(random.Below(20))));
            break;
        }
    }
    return input + text;
}

// Options beyond those the input's first byte sets, from random bits; 0 for none.
void Tweak(uint64_t bits, TSQLFormatOptions& o)
{
    o.CaseReservedWord = TCaseWord(bits & 3);
    o.CaseIdentifier = TCaseWord((bits >> 2) & 3);
    o.CRLFFirstElement = uint16_t(bits >> 4);
    if (bits & (1u << 20))
        o.InLine = uint16_t(bits >> 24);
    o.ListIndent = int((bits >> 40) % 9);
    static const int Margins[] = {1, 20, 40, 150, 0};
    o.RightMargin = Margins[(bits >> 44) % std::size(Margins)];
}

QString Failure(const QByteArray& input, uint64_t bits)
{
    std::function<void(TSQLFormatOptions&)> tweak;
    if (bits)
        tweak = [bits](TSQLFormatOptions& o) { Tweak(bits, o); };
    return test::FormatChangesTokens(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()),
                                     tweak);
}

// The smallest input found by dropping runs of bytes (never the two leading ones) that
// still fails.
QByteArray Shrink(QByteArray input, uint64_t bits)
{
    for (qsizetype run = qMax<qsizetype>(1, (input.size() - 2) / 2); run >= 1; run /= 2) {
        bool dropped = true;
        while (dropped) {
            dropped = false;
            for (qsizetype at = 2; at + run <= input.size(); ++at) {
                QByteArray smaller = input;
                smaller.remove(at, run);
                if (!Failure(smaller, bits).isEmpty()) {
                    input = smaller;
                    dropped = true;
                }
            }
        }
    }
    return input;
}

QString Escaped(const QByteArray& input)
{
    QString out;
    for (char c : input) {
        const uchar u = uchar(c);
        if (u >= 0x20 && u < 0x7F && u != '\\')
            out += QChar(u);
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

TEST(SQLFormatTokens, SeededRandomInputsKeepTheirTokens)
{
    // The SQL the other SQL harnesses and the parser tests read, and the formatter's own inputs.
    std::vector<QByteArray> corpus;
    for (const char* folder : {"sqlparse", "fuzz/sqlformat", "fuzz/tokenizers", "fuzz/grammar", "fuzz/script",
                               "fuzz/psql", "fuzz/qbscanner"}) {
        QDirIterator it(QStringLiteral(HARLOCK_TEST_DATA_DIR "/") + QString::fromLatin1(folder), QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList names;
        while (it.hasNext())
            names << it.next();
        names.sort();
        for (const QString& name : names) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly) && file.size() > 0)
                corpus.push_back(file.readAll());
        }
    }
    ASSERT_GT(corpus.size(), size_t(40));
    qlonglong count = 20000;
    if (const char* n = std::getenv("HARLOCK_FORMAT_RANDOM_INPUTS"))
        count = std::atoll(n);
    const QString findings = QString::fromLocal8Bit(qgetenv("HARLOCK_FORMAT_RANDOM_FINDINGS"));
    uint64_t seed = 20270102;
    if (const char* n = std::getenv("HARLOCK_FORMAT_RANDOM_SEED"))
        seed = std::strtoull(n, nullptr, 10);
    Random random(seed);
    QMap<QString, QByteArray> smallestByCause;
    qlonglong failures = 0;
    for (qlonglong i = 0; i < count; ++i) {
        const QByteArray input = Generate(random, corpus);
        // Half of the inputs also with cases, clause breaks, indents and margins drawn.
        const uint64_t bits = random.Below(2) ? random.Next() | uint64_t(1) << 63 : 0;
        if (Failure(input, bits).isEmpty())
            continue;
        ++failures;
        const QByteArray small = Shrink(input, bits);
        const QString cause = Failure(small, bits) + (bits ? QStringLiteral(", options %1").arg(bits, 0, 16) : QString());
        if (!smallestByCause.contains(cause) || small.size() < smallestByCause[cause].size())
            smallestByCause[cause] = small;
        if (!findings.isEmpty()) {
            QFile out(QDir(findings).filePath(QStringLiteral("finding_%1.sql").arg(i)));
            if (out.open(QIODevice::WriteOnly))
                out.write(small);
        }
    }
    for (auto it = smallestByCause.cbegin(); it != smallestByCause.cend(); ++it)
        ADD_FAILURE() << it.key().toStdString() << "\n  input: " << Escaped(it.value()).toStdString();
    EXPECT_EQ(failures, 0) << "of " << count << " inputs";
}
