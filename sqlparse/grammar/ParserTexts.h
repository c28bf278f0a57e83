#pragma once

#include <QString>

#include <functional>

namespace harlock {

// Text lookup of the parsers' messages by identifier. The parsers sit below the language
// files and the model, so the program installs the lookup here; until then (and for an
// identifier the lookup does not know) the English default is the answer.
using TParserTextLookup = std::function<QString(const QString& id, const QString& def)>;

void SetParserTextLookup(TParserTextLookup lookup);
QString ParserLocalizedText(const QString& id, const QString& def);

} // namespace harlock
