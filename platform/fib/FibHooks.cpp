/*
 * Converts text between QString and the bytes of a Firebird character set, and formats, parses or
 * quotes date-times and names for the data-access layer. The entry functions look up their slot in
 * one process-wide hook table at each call and use a built-in default when the slot is empty. The
 * default conversions serve a few sets with Qt, look up an iconv name for the others by number,
 * and end in UTF-8 when no converter applies.
 */
#include "platform/fib/FibHooks.h"

#include <QHash>
#include <QMutex>

#include <cerrno>
#include <iconv.h>

namespace harlock {

namespace {

// iconv names of the Firebird character sets; empty: no conversion known.
QByteArray iconvName(int charsetId)
{
    switch (charsetId) {
    case 2:
        return "ASCII";
    case 5:
        return "SHIFT_JIS";
    case 6:
        return "EUC-JP";
    case 9:
        return "CP737";
    case 10:
        return "CP437";
    case 11:
        return "CP850";
    case 12:
        return "CP865";
    case 13:
        return "CP860";
    case 14:
        return "CP863";
    case 15:
        return "CP775";
    case 16:
        return "CP858";
    case 17:
        return "CP862";
    case 18:
        return "CP864";
    case 22:
        return "ISO-8859-2";
    case 23:
        return "ISO-8859-3";
    case 34:
        return "ISO-8859-4";
    case 35:
        return "ISO-8859-5";
    case 36:
        return "ISO-8859-6";
    case 37:
        return "ISO-8859-7";
    case 38:
        return "ISO-8859-8";
    case 39:
        return "ISO-8859-9";
    case 40:
        return "ISO-8859-13";
    case 44:
        return "EUC-KR";
    case 45:
        return "CP852";
    case 46:
        return "CP857";
    case 47:
        return "CP861";
    case 48:
        return "CP866";
    case 49:
        return "CP869";
    case 50:
        return "CP1251";
    case 51:
        return "CP1250";
    case 52:
        return "CP1251";
    case 53:
        return "CP1252";
    case 54:
        return "CP1253";
    case 55:
        return "CP1254";
    case 56:
        return "BIG5";
    case 57:
        return "GB2312";
    case 58:
        return "CP1255";
    case 59:
        return "CP1256";
    case 60:
        return "CP1257";
    case 63:
        return "KOI8-R";
    case 64:
        return "KOI8-U";
    case 65:
        return "CP1258";
    case 66:
        return "TIS-620";
    case 67:
        return "GBK";
    case 68:
        return "CP932";
    case 69:
        return "GB18030";
    default:
        return {};
    }
}

// Converts with iconv; characters that do not convert are skipped (not strict).
bool iconvConvert(const QByteArray& from, const QByteArray& to, const QByteArray& in,
                  QByteArray& out)
{
    // The suffix asks iconv to put a similar character where the target set lacks one, so fewer
    // characters reach the skipping branch below.
    iconv_t cd = iconv_open((to + "//TRANSLIT").constData(), from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // A first guess of four output bytes per input byte and some spare room: 10 bytes get 56. If
    // that is too small, the E2BIG branch doubles it.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (srcLeft > 0) {
        // Even when iconv stops with an error it has moved both pointers and both counters, so the
        // next round goes on where this one ended.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            // Resizing can move the buffer, so the number of bytes written is saved first and dst
            // is rebuilt from it.
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = static_cast<size_t>(out.size() - used);
        } else if (errno == EILSEQ || errno == EINVAL) {
            // A multi-byte character goes one byte per round, as its remaining bytes fail in turn.
            // A sequence cut off at the end of the input is used up the same way, which ends the
            // loop.
            ++src; // skip the byte that does not convert
            --srcLeft;
        } else {
            break;
        }
    }
    out.resize(dst - out.data());
    iconv_close(cd);
    return true;
}

} // namespace

TFIBHooks& FIBHooks()
{
    // Built on first use, so code that runs during static initialisation can already install
    // hooks.
    static TFIBHooks hooks;
    return hooks;
}

QByteArray FIBDefaultEncodeText(int charsetId, const QString& text)
{
    switch (charsetId) {
    case 3:
    case 4:
        return text.toUtf8();
    case 0:
        return text.toUtf8(); // the 8-bit text of this platform
    case 1:
    case 19:
    case 21:
        return text.toLatin1();
    default:
        break;
    }
    const QByteArray name = iconvName(charsetId);
    QByteArray out;
    if (!name.isEmpty() && iconvConvert("UTF-8", name, text.toUtf8(), out))
        return out;
    // Reached when the number has no iconv name or iconv cannot open the converter; the caller
    // gets UTF-8 and no error.
    return text.toUtf8();
}

QString FIBDefaultDecodeText(int charsetId, const QByteArray& bytes)
{
    switch (charsetId) {
    case 0:
    case 3:
    case 4:
        return QString::fromUtf8(bytes);
    case 1:
    case 19:
    case 21:
        return QString::fromLatin1(bytes);
    default:
        break;
    }
    // The mirror of encoding: the bytes go from the set to UTF-8 and from there to QString.
    const QByteArray name = iconvName(charsetId);
    QByteArray out;
    if (!name.isEmpty() && iconvConvert(name, "UTF-8", bytes, out))
        return QString::fromUtf8(out);
    return QString::fromUtf8(bytes);
}

QByteArray FIBEncodeText(int charsetId, const QString& text)
{
    const auto& hook = FIBHooks().EncodeText;
    return hook ? hook(charsetId, text) : FIBDefaultEncodeText(charsetId, text);
}

QString FIBDecodeText(int charsetId, const QByteArray& bytes)
{
    const auto& hook = FIBHooks().DecodeText;
    return hook ? hook(charsetId, bytes) : FIBDefaultDecodeText(charsetId, bytes);
}

QString FIBFormatTimeStamp(const TFIBTimeStamp& value, int precision)
{
    const auto& hook = FIBHooks().FormatDateTimeWithFraction;
    return hook ? hook(QString(), value, precision) : value.toString(precision);
}

std::optional<TFIBTimeStamp> FIBParseTimeStamp(const QString& text, int precision)
{
    const auto& hook = FIBHooks().StrToDateTimeWithFraction;
    // Only the hook sees the precision; the default parser gets the text alone.
    return hook ? hook(text, precision) : TFIBTimeStamp::fromString(text);
}

QString FIBQuoteName(int dialect, const QString& name)
{
    const auto& hook = FIBHooks().QuoteNameForDialect;
    if (hook)
        return hook(dialect, name, true);
    // Dialects below 3 have no delimited identifiers, so the name stays as it is.
    if (dialect < 3)
        return name;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString FIBNormalizeNameCase(int dialect, const QString& name)
{
    const auto& hook = FIBHooks().NormalizeNameCase;
    if (hook)
        return hook(dialect, name);
    // A delimited name keeps its case and loses its quotes, so "My""Tab" gives My"Tab, while plain
    // emp gives EMP. The size test keeps a single quote from counting as both ends.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name.toUpper();
}

} // namespace harlock
