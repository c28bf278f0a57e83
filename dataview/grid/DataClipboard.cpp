/*
 * Builds and takes apart the tab-separated clipboard text. TClipExportBuff appends into a string
 * kept longer than its content, with FPos as the used length, until Finish cuts it. For pasting,
 * ReadClipCell is called again and again with the same position, which it moves past a cell and
 * its separator. It strips the quotes but leaves the # marks, which UnescapeClipCell turns back.
 */
#include "dataview/grid/DataClipboard.h"

namespace harlock {

void TClipExportBuff::Reserve(int more)
{
    if (FPos + more <= int(FChars.size()))
        return;
    // Adds at least GrowBy: a full buffer of 10240 grows to 20480 for one more character and to
    // 25240 for 15000 more.
    FChars.resize(FChars.size() + (more > GrowBy - 1 ? more : GrowBy));
}

void TClipExportBuff::AddChar(QChar c)
{
    Reserve(1);
    FChars[FPos++] = c;
}

void TClipExportBuff::AddCrLf()
{
    AddChar(QLatin1Char('\r'));
    AddChar(QLatin1Char('\n'));
}

void TClipExportBuff::Add(const QString& text)
{
    AddPart(text, 0, int(text.size()));
}

void TClipExportBuff::AddPart(const QString& text, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, int(text.size()));
    if (from >= to)
        return;
    Reserve(to - from);
    std::copy(text.constData() + from, text.constData() + to, FChars.data() + FPos);
    FPos += to - from;
}

QString TClipExportBuff::Finish()
{
    FChars.truncate(FPos);
    QString out = std::move(FChars);
    // A moved-from string has no guaranteed content, so it is cleared before the buffer is used
    // again.
    FChars.clear();
    FPos = 0;
    return out;
}

QString UnescapeClipCell(const QString& text)
{
    if (!text.contains(QLatin1String("#$")))
        return text;
    QString out;
    out.reserve(text.size());
    // One pass from left to right, so a restored "#" is not read again: "#$23$00" becomes the text
    // "#$00", not character 0.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = QStringView(text).mid(i, 4);
        if (rest == QLatin1String("#$00")) {
            out += QChar(0);
            i += 3;
        } else if (rest == QLatin1String("#$23")) {
            out += QLatin1Char('#');
            i += 3;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

TClipCell ReadClipCell(const QString& text, int& pos)
{
    TClipCell cell;
    const int n = int(text.size());
    // Text ending in a TAB gets its empty last cell here. pos does not move, so a calling loop
    // must itself stop at the end.
    if (pos >= n) {
        cell.EndOfRow = cell.Empty = true;
        return cell;
    }
    auto atCrLf = [&](int at) {
        return at + 1 < n && text.at(at) == QLatin1Char('\r') &&
               text.at(at + 1) == QLatin1Char('\n');
    };
    if (text.at(pos) == QLatin1Char('"')) {
        int i = pos + 1;
        for (;;) {
            if (i >= n) {
                cell.FormatError = true;
                pos = n;
                return cell;
            }
            if (text.at(i) == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    cell.Text += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            cell.Text += text.at(i++);
        }
        if (i >= n) {
            cell.EndOfRow = true;
            pos = n;
        } else if (text.at(i) == QLatin1Char('\t')) {
            pos = i + 1;
        } else if (atCrLf(i)) {
            cell.EndOfRow = true;
            pos = i + 2;
        } else {
            // Something other than a separator follows the closing quote; pos stays on it.
            cell.FormatError = true;
            pos = i;
        }
        return cell;
    }
    int i = pos;
    while (i < n && text.at(i) != QLatin1Char('\t') && !atCrLf(i))
        ++i;
    cell.Text = text.mid(pos, i - pos);
    // Set for unquoted cells only, so a quoted empty string stays distinct from a NULL.
    cell.Empty = cell.Text.isEmpty();
    if (i >= n) {
        cell.EndOfRow = true;
        pos = n;
    } else if (text.at(i) == QLatin1Char('\t')) {
        pos = i + 1;
    } else {
        cell.EndOfRow = true;
        pos = i + 2;
    }
    return cell;
}

} // namespace harlock
