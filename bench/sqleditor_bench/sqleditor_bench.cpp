// The SQL editor control against a plain QScintilla control with its own SQL lexer, on one
// large script: load, first styled screen, styled screen after jumping to the end, restyle
// after a keystroke at the start, middle and end, the whole text tokenized (ours) or styled
// (plain), and the peak memory. Each control runs in a child process of its own, so that
// the peak memory of one does not hide the other's.
// Usage: sqleditor_bench FILE   (e.g. a 50 MB script from split_bench --generate)
#include "bench/common/BenchTiming.h"
#include "sqleditor/control/SQLUniMemo.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace harlock;
using harlock::bench::median;
using harlock::bench::ms;

namespace {

using TFigures = std::map<std::string, double>;

double PeakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The byte span of the visible lines.
std::pair<long, long> VisibleBytes(QsciScintilla& memo)
{
    const long top = memo.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, memo.firstVisibleLine());
    const long bottom = top + memo.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const long length = memo.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long from = memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, top);
    const long to = bottom + 1 < memo.lines() ? memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, bottom + 1)
                                              : length;
    return {from, to};
}

void Paint(QsciScintilla& memo)
{
    memo.viewport()->repaint();
}

bool Analysed(TSQLUniMemo& memo);

void WaitAnalysed(TSQLUniMemo& memo)
{
    for (QCoreApplication::processEvents(); !Analysed(memo); QCoreApplication::processEvents())
        QThread::usleep(50);
}

void WaitStyled(TSQLUniMemo& memo)
{
    WaitAnalysed(memo);
    Paint(memo);
}

void Type(QsciScintilla& memo)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&memo, &press);
}

void GotoLine(QsciScintilla& memo, int line)
{
    memo.setCursorPosition(line, 0);
    memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, std::max(0, line - 10));
}

// Ours: the events run until an analysis at the current revision covers the visible lines.
bool Analysed(TSQLUniMemo& memo)
{
    const auto [from, to] = VisibleBytes(memo);
    return memo.AnalysedRevision() == memo.ChangeCount() && memo.AnalysedStart() <= from && memo.AnalysedEnd() >= to;
}

// Keystrokes at the start, middle and end: the median from the key press to the styled and
// painted screen, and (ours) from the end of the key press to the analysis applied.
template <typename Memo, typename Styled>
void Keystrokes(Memo& memo, TFigures& f, const Styled& styled)
{
    const int lines = memo.lines();
    const std::pair<const char*, int> places[] = {{"key start", 0}, {"key middle", lines / 2}, {"key end", lines - 2}};
    for (const auto& [name, line] : places) {
        GotoLine(memo, line);
        styled(memo);
        std::vector<double> times, own;
        QElapsedTimer t, after;
        for (int rep = 0; rep < 9; ++rep) {
            t.restart();
            if constexpr (std::is_same_v<Memo, TSQLUniMemo>) {
                // Without painting in between, which is QScintilla's own cost.
                memo.viewport()->setUpdatesEnabled(false);
                Type(memo);
                after.restart();
                WaitAnalysed(memo);
                own.push_back(ms(after));
                memo.viewport()->setUpdatesEnabled(true);
                Paint(memo);
            } else {
                Type(memo);
                styled(memo);
            }
            times.push_back(ms(t));
        }
        f[name] = median(times);
        f[std::string(name) + " own"] = median(own);
    }
}

// Shows the control, loads the text and styles the first screen, then the end.
template <typename Memo, typename Styled>
void LoadAndJump(Memo& memo, const QString& text, TFigures& f, const Styled& styled)
{
    memo.resize(1000, 800);
    memo.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    memo.setText(text);
    f["load"] = ms(t) / 1000;
    t.restart();
    styled(memo);
    f["first screen"] = ms(t);
    std::vector<double> paints;
    for (int rep = 0; rep < 9; ++rep) {
        t.restart();
        Paint(memo);
        paints.push_back(ms(t));
    }
    f["paint"] = median(paints);
    t.restart();
    GotoLine(memo, memo.lines() - 1);
    styled(memo);
    f["jump to end"] = ms(t);
}

TFigures RunOurs(const QString& text)
{
    TFigures f;
    TSQLUniSyn syn;
    syn.SetServerType(TServerTypes::sqlFirebird21);
    syn.SetSQLDialect(3);
    syn.Loaded();
    TSQLUniMemo memo(&syn);
    QElapsedTimer whole;
    whole.start();
    LoadAndJump(memo, text, f, [](TSQLUniMemo& m) { WaitStyled(m); });
    while (!memo.Highlighter()->IndexComplete())
        QThread::usleep(200);
    f["whole text"] = ms(whole) / 1000;
    Keystrokes(memo, f, [](TSQLUniMemo& m) { WaitStyled(m); });
    f["peak memory"] = PeakMegabytes();
    return f;
}

TFigures RunPlain(const QString& text)
{
    TFigures f;
    QsciScintilla memo;
    QsciLexerSQL lexer;
    memo.setUtf8(true);
    memo.setLexer(&lexer);
    auto styled = [](QsciScintilla& m) {
        QCoreApplication::processEvents();
        Paint(m);
        if (m.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) < VisibleBytes(m).second)
            std::fprintf(stderr, "plain control: visible lines not styled after painting\n");
    };
    LoadAndJump(memo, text, f, styled);
    // What QScintilla's own accessibility notifications do on every change and caret move:
    // count the characters from the start of the text up to the position.
    {
        QElapsedTimer count;
        count.start();
        memo.SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS, 0L,
                           memo.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        f["count to end"] = ms(count);
    }
    // Its whole text styled from scratch.
    memo.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0L, 0L);
    memo.SendScintilla(QsciScintillaBase::SCI_SETSTYLING, memo.SendScintilla(QsciScintillaBase::SCI_GETLENGTH), 0L);
    memo.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0L, 0L);
    QElapsedTimer t;
    t.start();
    memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    f["whole text"] = ms(t) / 1000;
    Keystrokes(memo, f, styled);
    f["peak memory"] = PeakMegabytes();
    return f;
}

// Runs one control in a child process and reads back its figures.
TFigures InChild(int argc, char** argv, const QByteArray& bytes, TFigures (*run)(const QString&))
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        QApplication app(argc, argv);
        const TFigures f = run(QString::fromUtf8(bytes));
        std::string out;
        for (const auto& [k, v] : f)
            out += k + "=" + std::to_string(v) + "\n";
        if (write(fds[1], out.data(), out.size()) < 0)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    std::string in;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        in.append(buf, size_t(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    TFigures f;
    for (const QByteArray& line : QByteArray::fromStdString(in).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            f[line.left(eq).toStdString()] = line.mid(eq + 1).toDouble();
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: sqleditor_bench FILE\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    TFigures ours = InChild(argc, argv, bytes, RunOurs);
    TFigures plain = InChild(argc, argv, bytes, RunPlain);
    if (ours.empty() || plain.empty()) {
        std::fprintf(stderr, "a child run failed\n");
        return 1;
    }
    std::printf("script: %.1f MB\n", double(bytes.size()) / (1 << 20));
    // The goal's verdict: met when ours is within factor of the plain control's figure, or
    // (factor 0) under limit.
    auto line = [&](const char* key, const char* label, const char* unit, const char* goal, double factor = -1,
                    double limit = 0) {
        const char* verdict = "";
        if (factor > 0)
            verdict = ours[key] <= factor * plain[key] ? ": met" : ": not met";
        else if (factor == 0)
            verdict = ours[key] < limit ? ": met" : ": not met";
        std::printf("%s: %.3f %s (QsciLexerSQL %.3f %s) %s%s\n", label, ours[key], unit, plain[key], unit, goal,
                    verdict);
    };
    line("load", "load", "s", "");
    line("first screen", "first styled screen", "ms", "(goal: within 1.5x)", 1.5);
    line("jump to end", "styled screen after jumping to the end", "ms", "(goal: no slower)", 1.0);
    line("paint", "repaint of a styled screen", "ms", "");
    line("key start", "restyle after a keystroke at the start", "ms", "(goal: under 16 ms)", 0, 16);
    line("key middle", "restyle after a keystroke in the middle", "ms", "(goal: under 16 ms)", 0, 16);
    line("key end", "restyle after a keystroke at the end", "ms", "(goal: under 16 ms)", 0, 16);
    std::printf("ours, from the end of the key press to the analysis applied: start %.3f ms, middle %.3f ms, end "
                "%.3f ms\n",
                ours["key start own"], ours["key middle own"], ours["key end own"]);
    // QScintilla tells its accessibility layer of every inserted text and every caret move with
    // the position as a character offset, counted from the start of the text each time, whether
    // an accessibility client listens or not: a key at the end of the text counts it twice. Ours
    // has an accessibility interface of its own and sends Scintilla's notices of its keys itself.
    std::printf("note: in the middle and at the end the plain control waits on QScintilla's own accessibility "
                "notifications, which count the characters from the start of the text up to the key twice per "
                "keystroke: counting to the end takes %.3f ms here (x2 = %.3f ms, the plain control's key at the "
                "end %.3f ms)\n",
                plain["count to end"], 2 * plain["count to end"], plain["key end"]);
    line("whole text", "whole text tokenized (plain: fully styled)", "s", "(goal: within 2x)", 2.0);
    line("peak memory", "peak memory", "MB", "(goal: within 2x)", 2.0);
    return 0;
}
