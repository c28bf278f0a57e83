#include "platform/PasswordMask.h"

#include <QRegularExpression>

namespace harlock {

namespace {

const QString kMask = QStringLiteral("*****");

// The switch part of "-password=x" forms, or an empty view.
QStringView switchOfAssignment(QStringView argument)
{
    const qsizetype equals = argument.indexOf(u'=');
    return equals > 0 ? argument.left(equals) : QStringView();
}

} // namespace

bool IsPasswordName(QStringView name)
{
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1].isDigit() || name[end - 1] == u'_'))
        --end;
    const QStringView stem = name.left(end);
    for (const char* word : {"PASSWORD", "PASSWD", "PWD"})
        if (stem.endsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

QString MaskPasswords(const QString& text)
{
    // A password keyword (not one that opens a quoted text), what may stand between
    // it and its value, and the value: a '…' or "…" text (doubled quotes inside), a
    // q'…' literal, or a text left open.
    static const QRegularExpression literal(
        QStringLiteral(R"((?<![\w$'"])([\w$]*(?:PASSWORD|PASSWD|PWD))(?![\w$]))"
                       R"(((?:\s|/\*.*?\*/|--[^\r\n]*)*+(?::?=)?(?:\s|/\*.*?\*/|--[^\r\n]*)*+))"
                       R"((?:'(?:[^']++|'')*+'|"(?:[^"]++|"")*+"|)"
                       R"([qQ]'(?:\{.*?\}|\(.*?\)|\[.*?\]|<.*?>|([^\s{(\[<]).*?\3)'|)"
                       R"('.*\z|".*\z))"),
        QRegularExpression::CaseInsensitiveOption |
            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression assignment(
        QStringLiteral(
            R"(^([ \t]*(?:--[ \t]*)?[\w$]*(?:password|passwd|pwd)[\w$]*[ \t]*=[ \t]*)(?![ \t]*\r?$)[^\r\n]*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    if (!text.contains(QLatin1String("pw"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("passw"), Qt::CaseInsensitive))
        return text;
    QString out = text;
    out.replace(literal, QStringLiteral("\\1\\2'") + kMask + QLatin1Char('\''));
    out.replace(assignment, QStringLiteral("\\1'") + kMask + QLatin1Char('\''));
    return out;
}

bool IsPasswordSwitch(const QString& argument)
{
    static const QString kSwitch = QStringLiteral("-password");
    if (argument.startsWith(QLatin1String("--")))
        return argument.compare(QLatin1String("--password"), Qt::CaseInsensitive) == 0;
    return argument.size() >= 2 && argument.size() <= kSwitch.size() &&
           QStringView(kSwitch).startsWith(argument, Qt::CaseInsensitive);
}

bool IsSecretSwitch(const QString& argument)
{
    if (IsPasswordSwitch(argument))
        return true;
    for (const char* word : {"-pw", "-pwd", "-sep", "password", "--pwd"})
        if (argument.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList MaskArguments(const QStringList& arguments)
{
    QStringList out;
    out.reserve(arguments.size());
    bool maskNext = false;
    for (const QString& argument : arguments) {
        if (maskNext) {
            out << kMask;
            maskNext = false;
            continue;
        }
        const QStringView key = switchOfAssignment(argument);
        if (!key.isEmpty() && (IsSecretSwitch(key.toString()) || IsPasswordName(key))) {
            out << key.toString() + QLatin1Char('=') + kMask;
            continue;
        }
        out << MaskPasswords(argument);
        maskNext = IsSecretSwitch(argument);
    }
    return out;
}

} // namespace harlock
