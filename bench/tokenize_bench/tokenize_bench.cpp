// Tokenizes a script with every dialect tokenizer and prints the speed.
// Usage: tokenize_bench FILE [REPEAT [DIALECT]]
#include "sqlparse/dialects/Tokenizers.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace harlock;

namespace {

// The speed counts millions of input bytes, not characters, and tokens is the count of a single
// pass.
struct Result {
    double mbPerSecond;
    long long tokens;
};

// The fastest of several passes, so that other load on the machine counts least.
Result Run(TTokenizer& tokenizer, const QString& text, qint64 bytes, int repeat)
{
    long long tokens = 0;
    // Larger than any real pass, so the first one always replaces it. repeat must be at least 1,
    // which main ensures.
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        // Starting again from zero keeps the count to one pass instead of the sum of all.
        tokens = 0;
        const auto start = std::chrono::steady_clock::now();
        // SetText is inside the timed part, so whatever a tokenizer prepares there counts towards
        // its speed.
        tokenizer.SetText(text);
        // The first token is current right after SetText, so it is counted before NextToken moves
        // on. The end token is not counted. Kind is tested as a bit mask, so other bits may be set
        // beside tkEOF.
        while (!(tokenizer.Current().Kind() & tkEOF)) {
            ++tokens;
            tokenizer.NextToken();
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    // 50,000,000 bytes in 0.5 s give 100 MB/s.
    return {double(bytes) / 1e6 / best, tokens};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tokenize_bench FILE [REPEAT [DIALECT]]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QByteArray data = file.readAll();
    // Decoding happens once, outside the timing; the speed still uses the size of the undecoded
    // data.
    const QString text = QString::fromUtf8(data);
    // No argument means 5 passes; "0" or text that is not a number becomes 1.
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const std::pair<const char*, std::unique_ptr<TTokenizer>> tokenizers[] = {
        {"InterBase/Firebird", std::make_unique<TIBTokenizer>()},
        {"InterBase/Firebird Ex", std::make_unique<TIBTokenizerEx>()},
        {"MySQL", std::make_unique<TMySQLTokenizerEx>()},
        {"PostgreSQL", std::make_unique<TPgSQLTokenizer>()},
        {"MS SQL Server", std::make_unique<TMSSQLTokenizerEx>()},
        {"Oracle", std::make_unique<TOraTokenizerEx>()},
        {"DB2", std::make_unique<TDB2Tokenizer>()},
    };
    std::printf("input: %lld bytes\n", static_cast<long long>(data.size()));
    Run(*tokenizers[0].second, text, data.size(), 1); // warm-up, not reported
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    for (const auto& [name, tokenizer] : tokenizers) {
        // The filter is a prefix without regard to case: "my" selects MySQL, and "interbase"
        // selects both InterBase entries.
        if (!only.isEmpty() && !QString::fromLatin1(name).startsWith(only, Qt::CaseInsensitive))
            continue;
        const Result r = Run(*tokenizer, text, data.size(), repeat);
        std::printf("%s: %.1f MB/s (%lld tokens, best of %d)\n", name, r.mbPerSecond, r.tokens,
                    repeat);
    }
    return 0;
}
