#include "sqlparse/grammar/ParserTexts.h"

#include <QMutex>
#include <QMutexLocker>

namespace harlock {

namespace {
QMutex& lookupMutex()
{
    static QMutex mutex;
    return mutex;
}
TParserTextLookup& lookupHook()
{
    static TParserTextLookup hook;
    return hook;
}
} // namespace

void SetParserTextLookup(TParserTextLookup lookup)
{
    QMutexLocker lock(&lookupMutex());
    lookupHook() = std::move(lookup);
}

QString ParserLocalizedText(const QString& id, const QString& def)
{
    TParserTextLookup hook;
    {
        QMutexLocker lock(&lookupMutex());
        hook = lookupHook();
    }
    if (!hook)
        return def;
    QString text = hook(id, def);
    return text.isEmpty() ? def : text;
}

} // namespace harlock
