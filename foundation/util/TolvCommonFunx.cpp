#include "foundation/util/TolvCommonFunx.h"

#include "platform/Registry.h"

#include <QIODevice>
#include <QMutex>

#include <memory>

namespace harlock {

namespace {

QMutex procMutex;
TCommonLocalizeProc& localizeProc()
{
    static TCommonLocalizeProc proc;
    return proc;
}

} // namespace

void SetCommonLocalizeProc(TCommonLocalizeProc proc)
{
    QMutexLocker lock(&procMutex);
    localizeProc() = std::move(proc);
}

QString CommonLocalizeMessage(const QString& id, const QString& defaultText)
{
    TCommonLocalizeProc proc;
    {
        QMutexLocker lock(&procMutex);
        proc = localizeProc();
    }
    if (!proc)
        return defaultText;
    QString result = defaultText;
    proc(id, defaultText, result);
    return result;
}

QString FormatPlaceholders(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar k = format[i + 1];
            if (k == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if ((k == QLatin1Char('s') || k == QLatin1Char('d')) && next < args.size()) {
                out += args[next++];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString CommonLocalizeFormat(const QString& id, const QString& defaultFormat, const QStringList& args)
{
    return FormatPlaceholders(CommonLocalizeMessage(id, defaultFormat), args);
}

namespace {

// A token from pos: unquoted, the rest of the line; quoted, up to the closing
// quote with \\, \" and "" unescaped (empty when the quote is not closed).
QString readToken(const QString& line, qsizetype& pos)
{
    while (pos < line.size() && line[pos].unicode() <= 32)
        ++pos;
    if (pos >= line.size())
        return {};
    if (line[pos] != QLatin1Char('"')) {
        const QString rest = line.mid(pos);
        pos = line.size();
        return rest;
    }
    QString token;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size() &&
            (line[i + 1] == QLatin1Char('\\') || line[i + 1] == QLatin1Char('"'))) {
            token += line[++i];
        } else if (c == QLatin1Char('"')) {
            if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                token += c;
                ++i;
            } else {
                pos = i + 1;
                return token;
            }
        } else {
            token += c;
        }
    }
    pos = line.size();
    return {};
}

QByteArray decodeHex2(QString digits, bool utf16)
{
    digits.remove(QLatin1Char(','));
    digits.remove(QLatin1Char(' '));
    digits = digits.toLower();
    if (utf16) {
        while (digits.size() >= 4 && digits.endsWith(QLatin1String("0000")))
            digits.chop(4);
    } else {
        while (digits.size() >= 2 && digits.endsWith(QLatin1String("00")))
            digits.chop(2);
    }
    return QByteArray::fromHex(digits.toLatin1());
}

} // namespace

void ImportRegText(const QByteArray& data, TRegistry* registry)
{
    const bool utf16 = data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xFE;
    const QString text =
        utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + 2),
                                   (data.size() - 2) / 2)
              : QString::fromUtf8(data);
    std::unique_ptr<TRegistry> own;
    if (!registry) {
        own = std::make_unique<TRegistry>();
        registry = own.get();
    }
    registry->SetRootKey(HKEY_CURRENT_USER);
    bool keyOpen = false;

    const QStringList rawLines = text.split(QLatin1Char('\n'));
    QString pending;
    for (qsizetype n = 0; n < rawLines.size(); ++n) {
        QString line = rawLines[n];
        while (!line.isEmpty() && line.back().unicode() < 32)
            line.chop(1);
        if (line.endsWith(QLatin1Char('\\')) && n + 1 < rawLines.size()) {
            line.chop(1);
            pending += line;
            continue;
        }
        line = (pending + line).trimmed();
        pending.clear();
        if (line.isEmpty())
            continue;

        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            QString key = line.mid(1, line.size() - 2).trimmed();
            QString path = key;
            if (key.startsWith(QLatin1String("HKEY_"), Qt::CaseInsensitive)) {
                const qsizetype slash = key.indexOf(QLatin1Char('\\'));
                const QString rootName = (slash < 0 ? key : key.left(slash)).toUpper();
                if (const HKEY root = RootKeyFromName(rootName))
                    registry->SetRootKey(root);
                path = slash < 0 ? QString() : key.mid(slash);
            }
            registry->CloseKey();
            keyOpen = !path.isEmpty() && registry->OpenKey(path, true);
            continue;
        }

        if (!line.startsWith(QLatin1Char('"')))
            continue;
        qsizetype pos = 0;
        const QString name = readToken(line, pos);
        if (pos >= line.size() || line[pos] != QLatin1Char('=') || !keyOpen)
            continue;
        ++pos;
        if (pos < line.size() && line[pos] == QLatin1Char('"')) {
            registry->WriteString(name, readToken(line, pos));
            continue;
        }
        const QString value = readToken(line, pos);
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString type = value.left(colon);
        const QString rest = value.mid(colon + 1);
        if (type.compare(QLatin1String("DWORD"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const uint32_t v = rest.trimmed().toUInt(&ok, 16);
            if (!ok)
                throw Exception(QStringLiteral("'%1' is not a valid dword value").arg(rest));
            registry->WriteInteger(name, int32_t(v));
        } else if (type.compare(QLatin1String("HEX(2)"), Qt::CaseInsensitive) == 0) {
            const QByteArray bytes = decodeHex2(rest, utf16);
            registry->WriteString(name, utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(
                                                                       bytes.constData()),
                                                                   bytes.size() / 2)
                                              : QString::fromUtf8(bytes));
        }
    }
    registry->CloseKey();
}

void ImportRegText(QIODevice* stream, TRegistry* registry)
{
    ImportRegText(stream->readAll(), registry);
}

} // namespace harlock
