#include "objeditors/DataRowShape.h"

namespace harlock {

namespace {

class TRowReader {
public:
    explicit TRowReader(const QString& text) : FText(text) {}

    qsizetype Pos() const { return FPos; }
    bool AtEnd() const { return FPos >= FText.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : FText.at(FPos); }

    void SkipBlanks()
    {
        while (!AtEnd() && (Peek() == u' ' || Peek() == u'\t' || Peek() == u'\r' || Peek() == u'\n'))
            ++FPos;
    }

    bool Char(char16_t c)
    {
        SkipBlanks();
        if (Peek() != c)
            return false;
        ++FPos;
        return true;
    }

    bool Keyword(QLatin1StringView word)
    {
        SkipBlanks();
        if (FText.size() - FPos < word.size() ||
            QStringView(FText).mid(FPos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = FPos + word.size();
        if (end < FText.size() && IsNameChar(FText.at(end)))
            return false;
        FPos = end;
        return true;
    }

    // A bare or double-quoted name.
    bool Name()
    {
        SkipBlanks();
        if (Peek() == u'"')
            return Quoted(u'"', nullptr);
        if (!Peek().isLetter())
            return false;
        while (!AtEnd() && IsNameChar(Peek()))
            ++FPos;
        return true;
    }

    bool Literal(TRowLiteral& value)
    {
        SkipBlanks();
        const QChar c = Peek();
        if (c == u'\'') {
            value.Kind = TRowLiteral::QuotedText;
            return Quoted(u'\'', &value.Text);
        }
        if (c == u':') {
            const qsizetype start = ++FPos;
            if (AtEnd() || !(Peek().isLetterOrNumber() || Peek() == u'_' || Peek() == u'$'))
                return false;
            while (!AtEnd() && (Peek().isLetterOrNumber() || Peek() == u'_' || Peek() == u'$'))
                ++FPos;
            value.Kind = TRowLiteral::Parameter;
            value.Text = FText.mid(start, FPos - start).toUpper();
            return true;
        }
        if (c == u'-' || c.isDigit() || c == u'.')
            return Number(value);
        if (Keyword(QLatin1StringView("NULL"))) {
            value.Kind = TRowLiteral::NullValue;
            return true;
        }
        return false;
    }

private:
    static bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

    bool Quoted(char16_t quote, QString* content)
    {
        ++FPos;
        while (!AtEnd()) {
            const QChar c = FText.at(FPos++);
            if (c != quote) {
                if (content)
                    content->append(c);
                continue;
            }
            if (Peek() != quote)
                return true;
            ++FPos;
            if (content)
                content->append(c);
        }
        return false;
    }

    bool Number(TRowLiteral& value)
    {
        const qsizetype start = FPos;
        bool negative = false;
        if (Peek() == u'-') {
            negative = true;
            ++FPos;
        }
        uint64_t unscaled = 0;
        int digits = 0, fraction = 0;
        bool point = false;
        while (!AtEnd()) {
            const QChar c = Peek();
            if (c.isDigit() && c.unicode() < 128) {
                unscaled = unscaled * 10 + uint64_t(c.unicode() - u'0');
                if (++digits > 18)
                    return false;
                if (point)
                    ++fraction;
            } else if (c == u'.' && !point) {
                point = true;
            } else {
                break;
            }
            ++FPos;
        }
        if (digits == 0)
            return false;
        if (Peek() == u'e' || Peek() == u'E') {
            ++FPos;
            if (Peek() == u'+' || Peek() == u'-')
                ++FPos;
            const qsizetype exponent = FPos;
            while (!AtEnd() && Peek().isDigit() && Peek().unicode() < 128)
                ++FPos;
            if (FPos == exponent)
                return false;
            value.Kind = TRowLiteral::ApproximateNumber;
            value.Text = FText.mid(start, FPos - start);
        } else {
            value.Kind = TRowLiteral::ExactNumber;
            value.Unscaled = negative ? -int64_t(unscaled) : int64_t(unscaled);
            value.Scale = -fraction;
        }
        // "1.5x" or "1.5.2" is no number.
        return AtEnd() || !(IsNameChar(Peek()) || Peek() == u'.');
    }

    const QString& FText;
    qsizetype FPos = 0;
};

} // namespace

bool SplitDataRow(const QString& sql, QString& shape, QList<TRowLiteral>& values)
{
    values.clear();
    TRowReader reader(sql);
    if (!reader.Keyword(QLatin1StringView("INSERT")) || !reader.Keyword(QLatin1StringView("INTO")) ||
        !reader.Name())
        return false;
    reader.SkipBlanks();
    if (reader.Peek() == u'(') {
        reader.Char(u'(');
        do {
            if (!reader.Name())
                return false;
        } while (reader.Char(u','));
        if (!reader.Char(u')'))
            return false;
    }
    if (!reader.Keyword(QLatin1StringView("VALUES")))
        return false;
    const qsizetype head = reader.Pos();
    if (!reader.Char(u'('))
        return false;
    do {
        TRowLiteral value;
        if (!reader.Literal(value))
            return false;
        values.append(value);
    } while (reader.Char(u','));
    if (!reader.Char(u')'))
        return false;
    while (reader.Char(u';')) {
    }
    reader.SkipBlanks();
    if (!reader.AtEnd())
        return false;
    shape = sql.left(head) + QStringLiteral(" (");
    for (qsizetype i = 0; i < values.size(); ++i)
        shape += i ? QStringLiteral(", ?") : QStringLiteral("?");
    shape += QLatin1Char(')');
    return true;
}

} // namespace harlock
