/*
 * The installed lookup is copied out before it is called; with no lookup installed, or when it
 * answers with an empty text, the caller's default is returned.
 */
#include "sqlparse/grammar/ParserTexts.h"

#include "platform/Locked.h"

namespace harlock {

namespace {
TLocked<TParserTextLookup>& lookupHook()
{
    static TLocked<TParserTextLookup> hook;
    return hook;
}
} // namespace

void SetParserTextLookup(TParserTextLookup lookup)
{
    lookupHook().Set(std::move(lookup));
}

QString ParserLocalizedText(const QString& id, const QString& def)
{
    const TParserTextLookup hook = lookupHook().Get();
    if (!hook)
        return def;
    QString text = hook(id, def);
    return text.isEmpty() ? def : text;
}

} // namespace harlock
