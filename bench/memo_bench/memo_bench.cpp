// Syntax memo figures on a script of many lines: loading with the first paint, styling the
// visible lines from a token list, a keystroke at the top (the line index shifts every line
// after it), and offset <-> position conversions at the end of the text.
// Usage: memo_bench [lines=200000]
// Prints the median ms of each figure with its goal.
#include "bench/common/BenchTiming.h"
#include "widgets/memo/SyntaxMemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace harlock;
using harlock::bench::median;
using harlock::bench::ms;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    const int lineCount = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    QString script;
    script.reserve(qsizetype(lineCount) * 52);
    for (int i = 0; i < lineCount; ++i)
        script += QStringLiteral("insert into T (ID, NAME) values (%1, 'Имя %1 😀');\n").arg(i);

    TSyntaxMemo memo;
    memo.resize(900, 700);
    memo.AddGutterBand({gbLineNumbers, 0, true});
    TMemoStyle keyword;
    keyword.Name = QStringLiteral("Keyword");
    keyword.Bold = true;
    const int kw = memo.AddStyle(keyword);
    memo.show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    memo.SetText(script);
    memo.repaint();
    const double load = ms(t);

    std::vector<double> styling, typing, convert;
    for (int rep = 0; rep < 20; ++rep) {
        const int first = int(memo.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
        const int last = first + int(memo.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
        std::vector<TStyleRun> runs;
        for (int line = first; line <= last; ++line) {
            const int64_t at = memo.LineOffset(line);
            runs.push_back({at, 6, kw});
            runs.push_back({at + 7, 4, kw});
            runs.push_back({at + 23, 6, kw});
        }
        t.restart();
        memo.ApplyStyleRuns(first, last, runs);
        memo.repaint();
        styling.push_back(ms(t));

        memo.SetCaretPos(QPoint(0, 0));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        t.restart();
        QApplication::sendEvent(&memo, &press);
        memo.repaint();
        typing.push_back(ms(t));

        t.restart();
        const int64_t end = memo.TextLength() - 3;
        volatile int64_t back = memo.PositionToOffset(memo.OffsetToPosition(end));
        (void)back;
        convert.push_back(ms(t));
    }
    std::printf("memo load of %d lines with first paint: %.1f ms (goal <= 1000 ms for 200,000 lines)\n", lineCount,
                load);
    std::printf("memo styling of the visible lines: %.2f ms (goal <= 50 ms)\n", median(styling));
    std::printf("memo keystroke at the top with repaint: %.2f ms (goal <= 16 ms)\n", median(typing));
    std::printf("memo offset -> position -> offset at the end: %.4f ms\n", median(convert));
    return 0;
}
