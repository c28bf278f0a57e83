/*
 * Turns a tool's parameter text into an argument list in one pass over the characters, and bundles
 * it with the program and folder, which are passed on unchanged.
 */
#include "settings/ExternalToolLaunch.h"

namespace harlock {

QStringList ExternalToolArguments(const QString& params)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QChar c = params.at(i);
        if (c == QLatin1Char('"')) {
            // A quote starts an argument even if nothing follows, so "" yields an empty argument
            // instead of none.
            inArgument = true;
            // Inside quotes, "a ""b""" becomes a "b"; the extra increment skips the second quote.
            if (quoted && i + 1 < params.size() && params.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c.isSpace() && !quoted) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no blank after it, and an unclosed quote also ends here.
    if (inArgument)
        arguments << current;
    return arguments;
}

TExternalToolLaunch ExternalToolLaunchOf(const QString& program, const QString& params, const QString& workDir)
{
    return {program, ExternalToolArguments(params), workDir};
}

} // namespace harlock
