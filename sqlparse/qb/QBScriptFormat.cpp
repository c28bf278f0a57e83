/*
 * Turns SQL words into a chosen letter case and keeps the format settings behind that choice. The
 * setters store through TakeNewValue and call Changed when it returns true, which passes the
 * object to OnChange if a listener is set.
 */
#include "sqlparse/qb/QBScriptFormat.h"

#include "foundation/util/NewValue.h"
#include "foundation/util/PublishedProperties.h"

namespace harlock {

void TQBScriptFormat::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TQBScriptFormat::SetKeywordsFormat(TQBFormatMode value)
{
    if (TakeNewValue(FKeywordsFormat, value))
        Changed();
}

void TQBScriptFormat::SetFunctionsFormat(TQBFormatMode value)
{
    if (TakeNewValue(FFunctionsFormat, value))
        Changed();
}

void TQBScriptFormat::SetAlwaysBracketConditions(bool value)
{
    if (TakeNewValue(FAlwaysBracketConditions, value))
        Changed();
}

void TQBScriptFormat::Assign(TPersistent* source)
{
    if (!AssignPublishedFrom(this, source))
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
        // A letter is raised at index 0 and after an underscore, so ORDER_by becomes Order_By; a
        // blank starts no new word.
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
