/*
 * Supplies the system's number, date and time formats, turns version texts into comparable
 * numbers, and spells control characters in text as macros. The format functions take their locale
 * from SystemLocale, so pinning a locale changes all their results together; the date and time
 * separators are read out of the converted format strings. The pinned locale is shared state
 * guarded by one mutex. Encoding and decoding both rely on MacroAt, which keeps them agreed on
 * what counts as a macro.
 */
#include "settings/SettingsRoutines.h"

#include <QMutex>
#include <QRegularExpression>

#include <optional>

namespace harlock {

namespace {

// Not recursive: a function that holds it must not call SystemLocale or the pin functions, or it
// would deadlock.
QMutex& localeMutex()
{
    static QMutex mutex;
    return mutex;
}

std::optional<QLocale>& pinnedLocale()
{
    static std::optional<QLocale> locale;
    return locale;
}

// Qt's format letters turned into the program's; the time-zone part and
// surrounding blanks are dropped.
QString FromQtFormat(QString format)
{
    // Cut first, so that "HH:mm:ss t" becomes "HH:mm:ss" with no blank left behind.
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    QString result;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            // Without a closing quote the literal runs to the end of the format, and setting i to
            // that size ends the loop.
            const qsizetype stop = end < 0 ? format.size() : end;
            result += QLatin1Char('"') + format.mid(i + 1, stop - i - 1) + QLatin1Char('"');
            i = stop;
        } else if (c == QLatin1Char('M')) {
            result += QLatin1Char('m');
        } else if (c == QLatin1Char('H')) {
            result += QLatin1Char('h');
        } else if ((c == QLatin1Char('A') || c == QLatin1Char('a')) && i + 1 < format.size() &&
                   format[i + 1].toLower() == QLatin1Char('p')) {
            // "h:mm AP" gives "h:mm AM/PM"; the extra step skips the P, which would otherwise be
            // copied as well.
            result += QStringLiteral("AM/PM");
            ++i;
        } else {
            result += c;
        }
    }
    return result.trimmed();
}

bool IsMacroChar(int code) { return code < 32 || code == '"'; }

// "<" is decoded too, so that the escaped opening of a literal sequence
// comes back and encoding round-trips.
bool IsDecodedChar(int code) { return IsMacroChar(code) || code == '<'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code of the macro at position i, or -1.
int MacroAt(const QByteArray& text, qsizetype i)
{
    // The size test comes first, because the indexing after it needs six bytes from i on.
    if (i + 6 > text.size() || text[i] != '<' || text[i + 1] != '~' || text[i + 4] != '~' ||
        text[i + 5] != '>')
        return -1;
    const int high = HexValue(text[i + 2]);
    const int low = HexValue(text[i + 3]);
    if (high < 0 || low < 0)
        return -1;
    const int code = high * 16 + low;
    // A well-formed sequence for another code stays text: "<~41~>" is 65 and gives -1, while
    // "<~0D~>" gives 13.
    return IsDecodedChar(code) ? code : -1;
}

void AppendMacro(QByteArray& out, int code)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "<~";
    out += digits[(code >> 4) & 15];
    out += digits[code & 15];
    out += "~>";
}

} // namespace

QLocale SystemLocale()
{
    QMutexLocker lock(&localeMutex());
    // The copy is made under the lock, so a caller can go on using it while another thread pins or
    // unpins.
    return pinnedLocale() ? *pinnedLocale() : QLocale::system();
}

void PinSystemLocale(const QLocale& locale)
{
    QMutexLocker lock(&localeMutex());
    pinnedLocale() = locale;
}

void UnpinSystemLocale()
{
    QMutexLocker lock(&localeMutex());
    pinnedLocale().reset();
}

QString SystemShortDateFormat() { return FromQtFormat(SystemLocale().dateFormat(QLocale::ShortFormat)); }
QString SystemShortTimeFormat() { return FromQtFormat(SystemLocale().timeFormat(QLocale::ShortFormat)); }
QString SystemLongTimeFormat() { return FromQtFormat(SystemLocale().timeFormat(QLocale::LongFormat)); }

QChar SystemDecimalSeparator()
{
    const QString text = SystemLocale().decimalPoint();
    return text.isEmpty() ? QLatin1Char('.') : text.front();
}

QChar SystemThousandSeparator()
{
    const QString text = SystemLocale().groupSeparator();
    return text.isEmpty() ? QLatin1Char(',') : text.front();
}

QChar SystemDateSeparator()
{
    for (const QChar c : SystemShortDateFormat())
        if (!c.isLetter())
            return c;
    return QLatin1Char('/');
}

QChar SystemTimeSeparator()
{
    for (const QChar c : SystemLongTimeFormat())
        if (!c.isLetter())
            return c;
    return QLatin1Char(':');
}

int32_t SystemCurrencyDecimals()
{
    // Counts the digits after the point in a formatted 1.0: "$1.00" gives 2, and an amount without
    // a point gives 0.
    const QString amount = SystemLocale().toCurrencyString(1.0);
    const QString point = SystemLocale().decimalPoint();
    const qsizetype at = amount.lastIndexOf(point);
    if (at < 0)
        return 0;
    int32_t digits = 0;
    for (qsizetype i = at + point.size(); i < amount.size() && amount[i].isDigit(); ++i)
        ++digits;
    return digits;
}

int64_t VersionStringToNumber(const QString& text)
{
    int64_t n = 0;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    for (int group = 0; group < 4; ++group) {
        n *= 100;
        while (pos < size && !(text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')))
            ++pos;
        const qsizetype start = pos;
        while (pos < size && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9'))
            ++pos;
        if (pos > start) {
            const qsizetype length = pos - start;
            // A long number that ends the text gets four more places: for 5.5.3.52046, 5050300
            // becomes 50503000000 before 52046 is added.
            if (pos >= size && length > 2)
                n *= 10000;
            bool ok = false;
            const int64_t value = text.mid(start, length).toLongLong(&ok);
            n += ok ? value : 0;
        }
    }
    return n;
}

QByteArray ReplaceTextMacros(const QByteArray& text)
{
    if (!text.contains("<~"))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int code = MacroAt(text, i);
        if (code >= 0) {
            // Decoded output is not scanned again, so "<~3C~>~0D~>" yields the text "<~0D~>" and
            // no carriage return.
            out += char(code);
            i += 6;
        } else {
            out += text[i++];
        }
    }
    return out;
}

QString ReplaceTextMacros(const QString& text)
{
    return QString::fromUtf8(ReplaceTextMacros(text.toUtf8()));
}

QByteArray EncodeTextMacros(const QByteArray& text)
{
    QByteArray out = "\"";
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Unsigned, since a UTF-8 byte above 127 could otherwise be negative, count as below 32
        // and be written as a macro.
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsMacroChar(c))
            AppendMacro(out, c);
        else if (c == '<' && MacroAt(text, i) >= 0)
            AppendMacro(out, '<');
        else
            out += char(c);
    }
    out += '"';
    return out;
}

QString EncodeTextMacros(const QString& text)
{
    return QString::fromUtf8(EncodeTextMacros(text.toUtf8()));
}

bool IsThemeActive() { return true; }
bool IsNativeLookActive() { return false; }

} // namespace harlock
