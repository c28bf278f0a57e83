#include "platform/PasswordMask.h"

#include <vector>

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

namespace {

// The words for a password, in upper case: English and the languages people name their
// columns, settings and parameters in.
const QStringList& PasswordWords()
{
    static const QStringList words = {
        QStringLiteral("PASSWORD"),     QStringLiteral("PASSWD"),     QStringLiteral("PWD"),
        QStringLiteral("KENNWORT"),     QStringLiteral("PASSWORT"),   QStringLiteral("MOTDEPASSE"),
        QStringLiteral("MOT_DE_PASSE"), QStringLiteral("CONTRASENA"), QStringLiteral("CONTRASE\u00d1A"),
        QStringLiteral("SENHA"),        QStringLiteral("WACHTWOORD"), QStringLiteral("HASLO"),
        QStringLiteral("HAS\u0141O"),   QStringLiteral("HESLO"),      QStringLiteral("LOSENORD"),
        QStringLiteral("L\u00d6SENORD"), QStringLiteral("PASSORD"),   QStringLiteral("ADGANGSKODE"),
        QStringLiteral("SALASANA"),     QStringLiteral("SIFRE"),      QStringLiteral("\u015eIFRE"),
        QStringLiteral("PAROLA"),       QStringLiteral("PAROL"),
        QStringLiteral("\u041f\u0410\u0420\u041e\u041b\u042c"), // parol'
        QStringLiteral("\u5bc6\u7801"), QStringLiteral("\u5bc6\u78bc"),     // mima
        QStringLiteral("\u30d1\u30b9\u30ef\u30fc\u30c9"),          // pasuwaado
        QStringLiteral("\ube44\ubc00\ubc88\ud638"),                  // bimilbeonho
    };
    return words;
}

bool endsWithAny(QStringView word, const QStringList& words)
{
    for (const QString& w : words)
        if (word.endsWith(w, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

bool IsPasswordName(QStringView name)
{
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1].isDigit() || name[end - 1] == u'_'))
        --end;
    return endsWithAny(name.left(end), PasswordWords());
}

namespace {

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'$' || (u >= 0x80 && c.isLetterOrNumber());
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f';
}

// PHRASE: the pass phrase of an SSH key in a script's CONNECT.
bool endsWithPasswordWord(QStringView word)
{
    return endsWithAny(word, PasswordWords()) || word.endsWith(QLatin1String("PHRASE"), Qt::CaseInsensitive);
}

bool containsPasswordWord(QStringView word)
{
    for (const QString& w : PasswordWords())
        if (word.contains(w, Qt::CaseInsensitive))
            return true;
    return false;
}

// The end of a bare value from p, as in "Pwd=secret;" of a connection string: up to a
// blank, a semicolon, a quote or the end; a value in braces ("{se;cret}") to its brace.
qsizetype bareValueEnd(const QString& text, qsizetype p)
{
    const qsizetype n = text.size();
    if (p < n && text.at(p) == u'{') {
        const qsizetype close = text.indexOf(u'}', p + 1);
        return close < 0 ? n : close + 1;
    }
    qsizetype q = p;
    if (q < n && (text.at(q) == u'(' || text.at(q) == u'='))
        return q; // an expression or a comparison, not a value
    while (q < n) {
        const QChar c = text.at(q);
        if (isBlank(c) || c == u';' || c == u'\'' || c == u'"' || c == QChar(0x2028) || c == QChar(0x2029))
            break;
        ++q;
    }
    return q;
}

// One left-to-right pass over a text that masks the value after each password
// keyword, and the value given to a password context variable. Every step moves
// forward or is answered from a table, so the pass is linear in the text: what
// may stand between a keyword and its value (blanks and comments) is measured
// once for every position, from the end of the text backwards.
class TPasswordScanner {
public:
    explicit TPasswordScanner(const QString& text) : FText(text), FSize(text.size()) {}

    QString Run()
    {
        qsizetype i = 0;
        while (i < FSize) {
            if (!isWordChar(FText.at(i))) {
                ++i;
                continue;
            }
            const bool quotedBefore =
                i > 0 && (isWordChar(FText.at(i - 1)) || FText.at(i - 1) == u'\'' ||
                          FText.at(i - 1) == u'"');
            qsizetype end = i;
            while (end < FSize && isWordChar(FText.at(end)))
                ++end;
            const QStringView word = QStringView(FText).mid(i, end - i);
            i = end;
            if (endsWithPasswordWord(word)) {
                qsizetype at = Gap(end);
                // A quoted word is text ('password'), unless it assigns a value inside a
                // connection string ('Pwd=x;Uid=u').
                const bool assigns = at < FSize && FText.at(at) == u'=';
                if (quotedBefore && !assigns)
                    continue;
                if (assigns)
                    at = Gap(at + 1);
                else if (at + 1 < FSize && FText.at(at) == u':' && FText.at(at + 1) == u'=')
                    at = Gap(at + 2);
                i = Value(at, end, assigns);
            } else if (quotedBefore) {
                continue;
            } else if (word.compare(QLatin1String("RDB$SET_CONTEXT"), Qt::CaseInsensitive) == 0) {
                i = ContextValue(end);
            }
        }
        FOut += QStringView(FText).mid(FCopied);
        return FOut;
    }

    // Names of the parameters given as password values (":pw"), upper case.
    const QStringList& PasswordParams() const { return FParams; }

private:
    // The first position from p on that is neither a blank nor inside a closed
    // comment ("/* … */" or "--" to the end of the line).
    qsizetype Gap(qsizetype p)
    {
        if (FGapEnd.empty()) {
            FGapEnd.assign(size_t(FSize) + 1, FSize);
            qsizetype eol = FSize;
            // The nearest "*/" starting at p, p + 1 and p + 2 (-1: none).
            qsizetype close0 = -1, close1 = -1, close2 = -1;
            for (qsizetype q = FSize - 1; q >= 0; --q) {
                const QChar c = FText.at(q);
                const bool next = q + 1 < FSize;
                if (c == u'\r' || c == u'\n')
                    eol = q;
                close2 = close1;
                close1 = close0;
                if (c == u'*' && next && FText.at(q + 1) == u'/')
                    close0 = q;
                qsizetype& g = FGapEnd[size_t(q)];
                if (isBlank(c))
                    g = FGapEnd[size_t(q + 1)];
                else if (c == u'/' && next && FText.at(q + 1) == u'*' && close2 >= 0)
                    g = FGapEnd[size_t(close2 + 2)];
                else if (c == u'-' && next && FText.at(q + 1) == u'-')
                    g = FGapEnd[size_t(eol)];
                else
                    g = q;
            }
        }
        return FGapEnd[size_t(p)];
    }

    // The end of a quoted text opening at p (quotes doubled inside), past its
    // closing quote; -1 when it is left open.
    qsizetype QuotedEnd(qsizetype p) const
    {
        const QChar quote = FText.at(p);
        for (qsizetype q = p + 1; q < FSize; ++q) {
            if (FText.at(q) != quote)
                continue;
            if (q + 1 < FSize && FText.at(q + 1) == quote) {
                ++q;
                continue;
            }
            return q + 1;
        }
        return -1;
    }

    // The end of a q'…' literal opening at p; 0 when p opens none, -1 when it is
    // left open.
    qsizetype QLiteralEnd(qsizetype p) const
    {
        if (p + 2 >= FSize || FText.at(p + 1) != u'\'')
            return 0;
        const QChar open = FText.at(p + 2);
        if (isBlank(open))
            return 0;
        QChar close = open;
        if (open == u'{')
            close = u'}';
        else if (open == u'(')
            close = u')';
        else if (open == u'[')
            close = u']';
        else if (open == u'<')
            close = u'>';
        for (qsizetype q = p + 3; q + 1 < FSize; ++q)
            if (FText.at(q) == close && FText.at(q + 1) == u'\'')
                return q + 2;
        return -1;
    }

    // The end of a literal value at p ('…', "…", q'…', x'…'); 0 when none stands
    // there, -1 when it runs to the end of the text.
    qsizetype LiteralEnd(qsizetype p) const
    {
        if (p >= FSize)
            return 0;
        const QChar c = FText.at(p);
        if (c == u'\'' || c == u'"')
            return QuotedEnd(p);
        if (c == u'q' || c == u'Q')
            return QLiteralEnd(p);
        if ((c == u'x' || c == u'X') && p + 1 < FSize && FText.at(p + 1) == u'\'')
            return QuotedEnd(p + 1);
        return 0;
    }

    void Mask(qsizetype from, qsizetype to, bool quoted = true)
    {
        FOut += QStringView(FText).mid(FCopied, from - FCopied);
        FOut += quoted ? QLatin1Char('\'') + kMask + QLatin1Char('\'') : kMask;
        // A quote right after the mask would double its closing one: masked again, the
        // literal would run on.
        if (quoted && to < FSize && FText.at(to) == u'\'')
            FOut += QLatin1Char(' ');
        FCopied = to;
    }

    // The value of a password at p: a literal (after a character set introducer
    // such as _UTF8, too) is masked, a parameter noted; after "=" (bare) any other
    // value up to a blank, a semicolon or a quote is masked too. Answers where the
    // scan goes on; resume when nothing was masked.
    qsizetype Value(qsizetype p, qsizetype resume, bool bare = false)
    {
        if (p >= FSize)
            return resume;
        qsizetype literal = p;
        if (FText.at(p) == u'_') {
            qsizetype w = p;
            while (w < FSize && isWordChar(FText.at(w)))
                ++w;
            literal = Gap(w);
        } else if (FText.at(p) == u':' && p + 1 < FSize && isWordChar(FText.at(p + 1))) {
            qsizetype w = p + 1;
            while (w < FSize && isWordChar(FText.at(w)))
                ++w;
            FParams << FText.mid(p + 1, w - p - 1).toUpper();
            return w;
        }
        const qsizetype end = LiteralEnd(literal);
        if (end == 0) {
            const qsizetype to = bare && literal == p ? bareValueEnd(FText, p) : p;
            if (to == p)
                return resume;
            Mask(p, to, false);
            return to;
        }
        const qsizetype to = end < 0 ? FSize : end;
        Mask(literal, to);
        return to;
    }

    // rdb$set_context(namespace, 'PASSWORD', value): the value when the variable
    // is named like a password. Answers where the scan goes on.
    qsizetype ContextValue(qsizetype afterWord)
    {
        qsizetype p = Gap(afterWord);
        if (p >= FSize || FText.at(p) != u'(')
            return afterWord;
        p = Gap(p + 1);
        // The namespace: a literal, a name or a parameter.
        if (p < FSize && (FText.at(p) == u'\'' || FText.at(p) == u'"')) {
            p = QuotedEnd(p);
            if (p < 0)
                return afterWord;
        } else {
            if (p < FSize && FText.at(p) == u':')
                ++p;
            while (p < FSize && isWordChar(FText.at(p)))
                ++p;
        }
        p = Gap(p);
        if (p >= FSize || FText.at(p) != u',')
            return afterWord;
        p = Gap(p + 1);
        if (p >= FSize || FText.at(p) != u'\'')
            return afterWord;
        const qsizetype nameEnd = QuotedEnd(p);
        if (nameEnd < 0)
            return afterWord;
        const QString name =
            FText.mid(p + 1, nameEnd - p - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        if (!IsPasswordName(name))
            return afterWord;
        p = Gap(nameEnd);
        if (p >= FSize || FText.at(p) != u',')
            return afterWord;
        return Value(Gap(p + 1), afterWord);
    }

    const QString& FText;
    const qsizetype FSize;
    std::vector<qsizetype> FGapEnd;
    QString FOut;
    qsizetype FCopied = 0;
    QStringList FParams;
};

// Each line that assigns a value to a password name, or to a parameter given as
// a password ("-- PW = 'x'" after "PASSWORD :pw"), gets its value masked.
QString maskAssignments(const QString& text, const QStringList& params)
{
    QString out;
    const qsizetype n = text.size();
    qsizetype copied = 0;
    for (qsizetype line = 0; line < n;) {
        qsizetype lineEnd = line;
        while (lineEnd < n && text.at(lineEnd) != u'\n' && text.at(lineEnd) != u'\r')
            ++lineEnd;
        auto blanks = [&](qsizetype p) {
            while (p < lineEnd && (text.at(p) == u' ' || text.at(p) == u'\t'))
                ++p;
            return p;
        };
        qsizetype p = blanks(line);
        if (p + 1 < lineEnd && text.at(p) == u'-' && text.at(p + 1) == u'-')
            p = blanks(p + 2);
        const qsizetype wordStart = p;
        while (p < lineEnd && isWordChar(text.at(p)))
            ++p;
        const QStringView word = QStringView(text).mid(wordStart, p - wordStart);
        if (!word.isEmpty() &&
            (containsPasswordWord(word) || params.contains(word.toString().toUpper()))) {
            p = blanks(p);
            if (p < lineEnd && text.at(p) == u'=') {
                p = blanks(p + 1);
                if (p < lineEnd) {
                    out += QStringView(text).mid(copied, p - copied);
                    out += QLatin1Char('\'') + kMask + QLatin1Char('\'');
                    copied = lineEnd;
                }
            }
        }
        // CR LF, LF or a CR alone ends the line.
        line = lineEnd + (lineEnd + 1 < n && text.at(lineEnd) == u'\r' && text.at(lineEnd + 1) == u'\n' ? 2 : 1);
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace

namespace {

// Whether the text may hold a password word or "phrase": one pass over ASCII text for
// the first letters of the words, Qt's case folding where other characters stand.
bool MayHoldPassword(const QString& text)
{
    // Beginnings of the words in small letters: "pw" and "passw" of the English ones,
    // "pass" of "passord", and so on.
    static const char* const stems[] = {"pw", "pass", "phrase", "kennw", "motdepasse", "mot_de_passe",
                                        "contrase", "senha", "wachtw", "hasl", "hesl", "losen",
                                        "adgangs", "salasana", "sifre", "parol"};
    // The stems' first letters, one bit each.
    static const uint32_t firstLetters = [] {
        uint32_t bits = 0;
        for (const char* stem : stems)
            bits |= 1u << (stem[0] - 'a');
        return bits;
    }();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    auto at = [&](qsizetype i, const char* word) {
        for (qsizetype k = 0; word[k]; ++k)
            if (i + k >= n || (p[i + k] | 0x20) != word[k])
                return false;
        return true;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80) {
            for (const char* stem : stems)
                if (text.contains(QLatin1String(stem), Qt::CaseInsensitive))
                    return true;
            for (const QString& word : PasswordWords())
                if (text.contains(word, Qt::CaseInsensitive))
                    return true;
            return false;
        }
        const char16_t lower = c | 0x20;
        if (lower < 'a' || lower > 'z' || !(firstLetters & (1u << (lower - 'a'))))
            continue;
        for (const char* stem : stems)
            if (lower == char16_t(stem[0]) && at(i, stem))
                return true;
    }
    return false;
}

} // namespace

QString MaskPasswords(const QString& text)
{
    if (!MayHoldPassword(text))
        return text;
    TPasswordScanner scanner(text);
    const QString masked = scanner.Run();
    return maskAssignments(masked, scanner.PasswordParams());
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
