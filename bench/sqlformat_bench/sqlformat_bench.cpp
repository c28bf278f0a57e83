// Formats a script of LINES lines, made by repeating FILE's lines, and prints the time
// beside a plain pass of the InterBase/Firebird tokenizer over the same text. FILE
// "corpora" takes the PSQL and script corpora of the tests.
// Usage: sqlformat_bench FILE|corpora LINES [REPEAT]
#include "sqlparse/dialects/Tokenizers.h"
#include "sqlparse/format/SQLFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace harlock;

namespace {

// The fastest of REPEAT passes, in milliseconds.
double Best(int repeat, const std::function<void()>& pass)
{
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: sqlformat_bench FILE|corpora LINES [REPEAT]\n");
        return 2;
    }
    QStringList files{QString::fromLocal8Bit(argv[1])};
    if (files[0] == u"corpora")
        files = QStringList{QStringLiteral(HARLOCK_CORPORA_DIR "/script/schema_and_data.sql"),
                            QStringLiteral(HARLOCK_CORPORA_DIR "/psql_corpus.sql")};
    QString all;
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(name));
            return 1;
        }
        all += QString::fromUtf8(file.readAll());
    }
    const QStringList source = all.split(u'\n');
    const int lines = std::max(1, std::atoi(argv[2]));
    const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QString text;
    for (int n = 0; n < lines; ++n)
        text += source[n % source.size()] + u'\n';

    auto format = CreateSQLFormat(10);
    format->Options.TabWidth = 4;
    qsizetype outLength = 0;
    const double formatMs = Best(repeat, [&] {
        format->SetSQLText(text);
        outLength = format->FormatText().size();
    });
    TIBTokenizerEx tokenizer;
    long long tokens = 0;
    const double tokenizeMs = Best(repeat, [&] {
        tokens = 0;
        tokenizer.SetText(text);
        while (!(tokenizer.Current().Kind() & tkEOF)) {
            ++tokens;
            tokenizer.NextToken();
        }
    });
    std::printf("lines %d, tokens %lld, output %lld chars\n", lines, tokens, (long long)outLength);
    std::printf("format ms %.1f\n", formatMs);
    std::printf("tokenize ms %.1f\n", tokenizeMs);
    std::printf("format / tokenize %.2f\n", tokenizeMs > 0 ? formatMs / tokenizeMs : 0.0);
    return 0;
}
