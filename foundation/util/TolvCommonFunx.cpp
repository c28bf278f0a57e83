#include "foundation/util/TolvCommonFunx.h"

#include <QMutex>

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

} // namespace harlock
