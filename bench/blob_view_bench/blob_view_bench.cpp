// The BLOB page's hexadecimal view on a large value: from a buffer of MB megabytes in a
// record to the painted hex page, and the paint after a jump to the value's end, beside a
// plain text control given the same bytes as hex text.
// Usage: blob_view_bench [--strict] [MB=50] [--no-plain]
// Prints the median ms of each figure with its goal (load to painted under 30 ms, the jump
// under 50 ms); with --strict a missed goal exits 1.
#include "bench/common/BenchTiming.h"
#include "dataview/editors/BlobFm.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace harlock;
using harlock::bench::median;
using harlock::bench::ms;

namespace {

QString HexText(const QByteArray& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size() / 16 * 75 + 80);
    for (qsizetype line = 0; line < bytes.size(); line += 16) {
        text += QStringLiteral("%1:  ").arg(line, 8, 16, QChar(u'0'));
        for (qsizetype i = line; i < std::min(line + 16, bytes.size()); ++i) {
            text += QLatin1Char(digits[uchar(bytes[i]) >> 4]);
            text += QLatin1Char(digits[uchar(bytes[i]) & 15]);
            text += QLatin1Char(' ');
        }
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    int megabytes = 50;
    bool plain = true;
    bool strict = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-plain") == 0)
            plain = false;
        else if (std::strcmp(argv[i], "--strict") == 0)
            strict = true;
        else
            megabytes = std::max(1, atoi(argv[i]));
    }
    QByteArray bytes(qsizetype(megabytes) * 1024 * 1024, '\0');
    std::mt19937 random(57);
    for (char& c : bytes)
        c = char(random() & 0xFF);

    TdxMemData data;
    data.AddField(QStringLiteral("B"), ftBlob);
    data.Open();
    data.AppendRecord({QVariant(), bytes});
    data.First();
    TBlobFrame frame;
    frame.resize(900, 700);
    frame.show();
    QApplication::processEvents();
    THexEditor* hex = frame.frmHexEditor()->HexEditor();

    std::vector<double> load, jump;
    QElapsedTimer t;
    for (int rep = 0; rep < 5; ++rep) {
        frame.Unbind();
        QApplication::processEvents();
        t.start();
        frame.SetDataSource(&data, QStringLiteral("B"), false, false);
        hex->viewport()->repaint();
        load.push_back(ms(t));
        t.restart();
        hex->SetCursorPos(hex->DataSize() - 1);
        hex->viewport()->repaint();
        jump.push_back(ms(t));
    }
    // The dataset's own part: the copy of the value out of its record.
    std::vector<double> read;
    for (int rep = 0; rep < 5; ++rep) {
        t.restart();
        const QByteArray value = data.FieldByName(QStringLiteral("B"))->AsBytes();
        read.push_back(ms(t));
        if (value.size() != bytes.size())
            std::printf("wrong field size\n");
    }
    if (hex->DataSize() != bytes.size())
        std::printf("wrong size %d\n", hex->DataSize());
    const bool met = median(load) < 30 && median(jump) < 50;
    std::printf("hex page, %d MB: load to painted %.1f ms, jump to end %.1f ms (goal: load under 30 ms, jump "
                "under 50 ms: %s)\n",
                megabytes, median(load), median(jump), met ? "met" : "not met");
    std::printf("  of it the dataset's read of the value out of its record: %.1f ms\n", median(read));
    const int result = met || !strict ? 0 : 1;
    if (!plain)
        return result;

    const QString text = HexText(bytes);
    QPlainTextEdit edit;
    edit.resize(900, 700);
    edit.setReadOnly(true);
    edit.show();
    QApplication::processEvents();
    t.restart();
    edit.setPlainText(text);
    edit.viewport()->repaint();
    const double plainLoad = ms(t);
    t.restart();
    edit.moveCursor(QTextCursor::End);
    edit.ensureCursorVisible();
    edit.viewport()->repaint();
    const double plainJump = ms(t);
    std::printf("plain text control, %d MB as hex text: load to painted %.1f ms, jump to end %.1f ms (goal: hex page below it)\n",
                megabytes, plainLoad, plainJump);
    return result;
}
