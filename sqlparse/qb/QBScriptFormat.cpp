#include "sqlparse/qb/QBScriptFormat.h"

namespace harlock {

void TQBScriptFormat::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TQBScriptFormat::SetKeywordsFormat(TQBFormatMode value)
{
    if (value == FKeywordsFormat)
        return;
    FKeywordsFormat = value;
    Changed();
}

void TQBScriptFormat::SetFunctionsFormat(TQBFormatMode value)
{
    if (value == FFunctionsFormat)
        return;
    FFunctionsFormat = value;
    Changed();
}

void TQBScriptFormat::SetAlwaysBracketConditions(bool value)
{
    if (value == FAlwaysBracketConditions)
        return;
    FAlwaysBracketConditions = value;
    Changed();
}

void TQBScriptFormat::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TQBScriptFormat*>(source)) {
        SetKeywordsFormat(other->FKeywordsFormat);
        SetFunctionsFormat(other->FFunctionsFormat);
        SetAlwaysBracketConditions(other->FAlwaysBracketConditions);
        return;
    }
    TPersistent::Assign(source);
}

QString FormatText(const QString& text, TQBFormatMode mode)
{
    switch (mode) {
    case qfmUpperCase:
        return text.toUpper();
    case qfmLowerCase:
        return text.toLower();
    case qfmFirstUpper: {
        QString result = text;
        for (qsizetype i = 0; i < result.size(); ++i)
            result[i] = i == 0 || result[i - 1] == u'_' ? result[i].toUpper() : result[i].toLower();
        return result;
    }
    case qfmAsIs:
        break;
    }
    return text;
}

} // namespace harlock
