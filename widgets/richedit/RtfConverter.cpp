/*
 * Converts between a QTextDocument and a subset of RTF. WriteRtf builds the paragraphs first,
 * collecting the fonts and colours they use, and then puts the finished tables in front of them.
 * TRtfReader scans the bytes once, keeping the character state on a stack of groups and inserting
 * text under the state of the moment; a word outside the subset stops it with a reason. ReadRtf
 * runs the reader on a scratch document and only then on the real one. A word newly written by
 * WriteRtf must also be in KnownWords, or the file is refused when read back.
 */
#include "widgets/richedit/RtfConverter.h"

#include "foundation/charsets/Charsets.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cctype>
#include <cmath>
#include <vector>

namespace harlock {

namespace {

// Document units are pixels at 96 dpi: 15 twips each.
constexpr double kTwipsPerPixel = 15.0;
const char* const kBulletFont = "Symbol";

int Twips(double pixels)
{
    // Rounds to the nearest twip: 48 pixels are 720.
    return int(std::lround(pixels * kTwipsPerPixel));
}

QString Family(const QTextCharFormat& f)
{
    // Tells a family that was set from one that is merely the default; an empty answer makes the
    // writer leave out the font word.
    if (!f.hasProperty(QTextFormat::FontFamilies))
        return QString();
    return f.fontFamilies().toStringList().value(0);
}

QColor Foreground(const QTextCharFormat& f)
{
    // An invalid colour stands for "not set", and the writer then leaves out the colour word.
    return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor();
}

QColor Background(const QTextCharFormat& f)
{
    return f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor();
}

void AppendEscaped(QByteArray& out, const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            // The blank ends the control word and is swallowed on reading; without it a following
            // letter would become part of the word.
            out += "\\tab ";
        } else if (u == 0x2028 || u == u'\n') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
}

} // namespace

QByteArray WriteRtf(const QTextDocument& document)
{
    // Entry 0 is the document's default font, the one \deff0 in the header refers to.
    QStringList fonts{document.defaultFont().family()};
    QList<QColor> colors;
    // Answers the table index of a family and appends it on first use, so the font table is
    // complete only after all paragraphs were written.
    const auto fontIndex = [&](const QString& family) {
        int i = int(fonts.indexOf(family));
        if (i < 0) {
            fonts.append(family);
            i = int(fonts.size()) - 1;
        }
        return i;
    };
    const auto colorIndex = [&](const QColor& c) {
        // Reduced to opaque RGB, so colours that differ only in alpha share one entry.
        const QColor rgb = QColor(c.rgb());
        int i = int(colors.indexOf(rgb));
        if (i < 0) {
            colors.append(rgb);
            i = int(colors.size()) - 1;
        }
        return i + 1; // 0 is the automatic colour
    };
    bool anyBullet = false;
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        // Resets the paragraph formatting, so only what differs from the defaults has to follow;
        // left alignment therefore needs no word.
        body += "\\pard";
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            body += "\\qc";
        else if (align & Qt::AlignRight)
            body += "\\qr";
        else if (align & Qt::AlignJustify)
            body += "\\qj";
        // Values are tested after rounding, so less than half a twip writes nothing. A hanging
        // first line comes out negative: -24 pixels give \fi-360.
        const struct {
            const char* word;
            double value;
        } spacing[] = {{"\\li", bf.leftMargin()}, {"\\ri", bf.rightMargin()}, {"\\fi", bf.textIndent()},
                       {"\\sb", bf.topMargin()},  {"\\sa", bf.bottomMargin()}};
        for (const auto& s : spacing)
            if (Twips(s.value) != 0)
                body += s.word + QByteArray::number(Twips(s.value));
        if (block.textList()) {
            // The \pntext group holds the bullet as ready text, which our reader skips; it
            // recognises the bullet by \pnlvlblt in the \pn group.
            anyBullet = true;
            body += "{\\pntext\\f" + QByteArray::number(fontIndex(QLatin1String(kBulletFont))) +
                    "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(fontIndex(QLatin1String(kBulletFont))) +
                    "\\pnindent0{\\pntxtb\\'B7}}";
        }
        // Ends the last control word before the text. After a closing brace no delimiter is
        // needed, and a blank there would be read as text.
        if (!body.endsWith('}'))
            body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            QByteArray props;
            // Only weights from Bold up are marked; anything lighter is written without a weight.
            if (f.fontWeight() >= QFont::Bold)
                props += "\\b";
            if (f.fontItalic())
                props += "\\i";
            if (f.fontUnderline())
                props += "\\ul";
            if (f.fontStrikeOut())
                props += "\\strike";
            if (const QString family = Family(f); !family.isEmpty())
                props += "\\f" + QByteArray::number(fontIndex(family));
            // \fs counts half points: 10.5 points give \fs21.
            if (f.hasProperty(QTextFormat::FontPointSize))
                props += "\\fs" + QByteArray::number(int(std::lround(f.fontPointSize() * 2)));
            if (const QColor c = Foreground(f); c.isValid())
                props += "\\cf" + QByteArray::number(colorIndex(c));
            if (const QColor c = Background(f); c.isValid())
                props += "\\highlight" + QByteArray::number(colorIndex(c));
            if (props.isEmpty()) {
                AppendEscaped(body, fragment.text());
            } else {
                // The group confines the properties to this fragment, so none of them has to be
                // switched off afterwards.
                body += '{' + props + ' ';
                AppendEscaped(body, fragment.text());
                body += '}';
            }
        }
        // \par separates paragraphs: the reader opens a new block at each one, so one after the
        // last paragraph would add an empty paragraph on every save and load.
        if (block.next().isValid())
            body += "\\par\n";
    }
    Q_UNUSED(anyBullet);
    // Written after the body because only now are both tables complete.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil ";
        AppendEscaped(out, fonts[i]);
        out += ";}";
    }
    out += '}';
    if (!colors.isEmpty()) {
        // The empty entry before the first semicolon is number 0, the automatic colour, which is
        // why colorIndex counts from 1.
        out += "{\\colortbl ;";
        for (const QColor& c : colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ';';
        out += '}';
    }
    out += '\n' + body + "}\n";
    return out;
}

namespace {

// Where text goes: into the document, a font name or the colour table; for dFontTable, dSkip and
// dBullet it is dropped.
enum TDestination { dText, dFontTable, dFontEntry, dColorTable, dSkip, dBullet };

struct TCharState {
    TDestination Dest = dText;
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    int Font = -1, HalfPoints = 0, Color = 0, Highlight = 0;
    int Uc = 1;
};

// Paragraph properties, the distances in twips. They are not on the group stack, so \pnlvlblt
// inside the \pn group can still mark the paragraph around it after that group has closed.
struct TParaState {
    Qt::Alignment Align = Qt::AlignLeft;
    int Li = 0, Ri = 0, Fi = 0, Sb = 0, Sa = 0;
    bool Bullet = false;
};

// The words that do not make a file foreign. Some, such as viewkind and lang, have no branch in
// Apply: they are accepted and have no effect.
const QSet<QByteArray>& KnownWords()
{
    static const QSet<QByteArray> words = {
        "rtf",  "ansi",    "ansicpg", "deff",    "deflang", "deflangfe", "uc",     "fonttbl", "f",     "fnil",
        "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech",     "fbidi",  "fcharset", "fprq", "colortbl",
        "red",  "green",   "blue",    "pard",    "plain",   "par",       "line",   "tab",     "b",     "i",
        "ul",   "ulnone",  "strike",  "fs",      "cf",      "highlight", "cb",     "ql",      "qc",    "qr",
        "qj",   "li",      "ri",      "fi",      "sb",      "sa",        "u",      "pntext",  "pn",    "pnlvlblt",
        "pnf",  "pnindent", "pntxtb", "viewkind", "lang",   "generator", "nowidctlpar", "langfe", "lquote",
        "rquote", "ldblquote", "rdblquote", "bullet", "endash", "emdash", "mac", "pc", "pca"};
    return words;
}

// Reads one RTF text into one document. Position, tables and state are not reset, so each Run
// needs a new reader, and the byte array has to outlive it because only a reference is kept.
class TRtfReader {
public:
    TRtfReader(const QByteArray& rtf, QTextDocument& doc) : FIn(rtf), FDoc(doc), FCursor(&doc) {}

    bool Run(QString* reason)
    {
        if (!FIn.startsWith("{\\rtf"))
            return Fail(reason, QStringLiteral("not RTF"));
        FTable = GetCharsetTable(ctCp1252);
        while (FPos < FIn.size()) {
            const char c = FIn[FPos++];
            if (c == '{') {
                // The inner group starts with a copy of the outer state, so formatting is
                // inherited inward and undone at the closing brace.
                FStack.push_back(FState);
                FGroupStart = true;
                continue;
            }
            if (c == '}') {
                if (FStack.empty())
                    return Fail(reason, QStringLiteral("unbalanced group"));
                // Must come before the state is restored, while Dest still tells that a font entry
                // ends. It catches a name without a semicolon; after a semicolon the number is
                // already -1 and nothing is stored again.
                if (FState.Dest == dFontEntry)
                    FlushFontName();
                FState = FStack.back();
                FStack.pop_back();
                FGroupStart = false;
                // The outermost group is closed; whatever follows it is ignored.
                if (FStack.empty())
                    break;
                continue;
            }
            const bool groupStart = FGroupStart;
            FGroupStart = false;
            if (c == '\\') {
                if (!ControlWord(groupStart, reason))
                    return false;
                continue;
            }
            // Bare line breaks only wrap the source and are no text, so the newline WriteRtf puts
            // after \par vanishes here.
            if (c == '\r' || c == '\n')
                continue;
            Text(QChar(QLatin1Char(c)));
        }
        if (!FStack.empty())
            return Fail(reason, QStringLiteral("unbalanced group"));
        // The last paragraph has no \par, so its format is applied here without opening another
        // block.
        EndParagraph(false);
        return true;
    }

private:
    bool Fail(QString* reason, const QString& what)
    {
        if (reason)
            *reason = what;
        return false;
    }

    // Called with FPos just behind the backslash; leaves it behind the whole control word or
    // symbol, including its number and delimiter. False means that the file is outside the subset
    // or damaged.
    bool ControlWord(bool groupStart, QString* reason)
    {
        if (FPos >= FIn.size())
            return Fail(reason, QStringLiteral("cut control word"));
        const char c = FIn[FPos];
        if (!std::isalpha(uchar(c))) {
            ++FPos;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                // Goes through Text like any other character, so an escaped brace also counts as a
                // fallback or as part of a font name.
                Text(QChar(QLatin1Char(c)));
                return true;
            case '~':
                Text(QChar(0x00A0));
                return true;
            case '-':
            case '_':
                return true;
            case '\'': {
                // Exactly two hex digits: no sign, no blank (a number parser takes both).
                const auto hex = [this](int at) {
                    if (at >= FIn.size() || !std::isxdigit(uchar(FIn[at])))
                        return -1;
                    const char d = char(std::tolower(uchar(FIn[at])));
                    return d <= '9' ? d - '0' : d - 'a' + 10;
                };
                const int high = hex(FPos), low = hex(FPos + 1);
                if (high < 0 || low < 0)
                    return Fail(reason, QStringLiteral("bad \\' escape"));
                const int byte = high * 16 + low;
                FPos += 2;
                if (FSkipChars > 0) {
                    --FSkipChars;
                    return true;
                }
                // A table entry of 0 falls back to the byte value itself.
                const char16_t u = FTable ? FTable[byte] : char16_t(byte);
                Text(QChar(u ? u : char16_t(byte)));
                return true;
            }
            case '*': {
                // Only the destinations of the subset are read; others are foreign.
                int p = FPos;
                // Only looks ahead: FPos stays behind the asterisk, and the main loop then reads
                // the accepted word in the usual way.
                while (p < FIn.size() && (FIn[p] == ' ' || FIn[p] == '\r' || FIn[p] == '\n'))
                    ++p;
                if (p < FIn.size() && FIn[p] == '\\') {
                    int e = p + 1;
                    while (e < FIn.size() && std::isalpha(uchar(FIn[e])))
                        ++e;
                    const QByteArray word = FIn.mid(p + 1, e - p - 1);
                    if (word == "pn" || word == "generator")
                        return true;
                    return Fail(reason, QStringLiteral("destination \\*\\%1").arg(QString::fromLatin1(word)));
                }
                return Fail(reason, QStringLiteral("destination \\*"));
            }
            case '\r':
            case '\n':
                // A backslash before a line break means the same as \par.
                EndParagraph(true);
                return true;
            default:
                return Fail(reason, QStringLiteral("control symbol \\%1").arg(QLatin1Char(c)));
            }
        }
        const int start = FPos;
        while (FPos < FIn.size() && std::isalpha(uchar(FIn[FPos])))
            ++FPos;
        const QByteArray word = FIn.mid(start, FPos - start);
        bool hasParam = false;
        int param = 0;
        const int numStart = FPos;
        if (FPos < FIn.size() && (FIn[FPos] == '-' || std::isdigit(uchar(FIn[FPos])))) {
            ++FPos;
            while (FPos < FIn.size() && std::isdigit(uchar(FIn[FPos])))
                ++FPos;
            // A lone minus or a number too large for int leaves hasParam false and param 0, so the
            // word acts as if it had no number.
            param = FIn.mid(numStart, FPos - numStart).toInt(&hasParam);
        }
        // One blank belongs to the control word; a second one is text.
        if (FPos < FIn.size() && FIn[FPos] == ' ')
            ++FPos;
        if (!KnownWords().contains(word))
            return Fail(reason, QStringLiteral("control word \\%1").arg(QString::fromLatin1(word)));
        Apply(word, hasParam, param, groupStart);
        return true;
    }

    void Apply(const QByteArray& w, bool hasParam, int n, bool groupStart)
    {
        TCharState& s = FState;
        // For switches: \b and \b1 turn on, \b0 turns off.
        const bool on = !hasParam || n != 0;
        // The order of the branches matters. Words that select or feed a destination come before
        // the test for Dest != dText, which drops all others inside tables and skipped groups.
        if (w == "fonttbl") {
            s.Dest = dFontTable;
        } else if (w == "colortbl") {
            s.Dest = dColorTable;
        } else if (w == "pntext" || w == "generator" || w == "pntxtb") {
            s.Dest = dSkip;
        } else if (w == "pn") {
            s.Dest = dBullet;
        } else if (w == "pnlvlblt") {
            // Has to stand before that test, since Dest is dBullet at this point.
            FPara.Bullet = true;
        } else if (w == "f") {
            if (s.Dest == dFontTable || s.Dest == dFontEntry) {
                // In the font table \f starts an entry instead of choosing a font. Accepting it in
                // dFontEntry as well allows entries that follow each other without braces of their
                // own.
                s.Dest = dFontEntry;
                FFontNumber = n;
                FFontName.clear();
            } else if (s.Dest == dText) {
                s.Font = n;
            }
        } else if (s.Dest == dColorTable && (w == "red" || w == "green" || w == "blue")) {
            (w == "red" ? FRed : w == "green" ? FGreen : FBlue) = n;
            // Tells black, given as three zeros, from an entry without any colour.
            FColorSet = true;
        } else if (s.Dest != dText) {
            return; // words of the skipped or table destinations
        } else if (w == "pard") {
            FPara = TParaState();
        } else if (w == "plain") {
            // \plain resets the character formatting only; the destination and the fallback count
            // are no formatting and are carried over.
            const TDestination d = s.Dest;
            const int uc = s.Uc;
            s = TCharState();
            s.Dest = d;
            s.Uc = uc;
        } else if (w == "par") {
            EndParagraph(true);
        } else if (w == "line") {
            Text(QChar(0x2028));
        } else if (w == "tab") {
            Text(QChar(u'\t'));
        } else if (w == "b") {
            s.Bold = on;
        } else if (w == "i") {
            s.Italic = on;
        } else if (w == "ul") {
            s.Underline = on;
        } else if (w == "ulnone") {
            s.Underline = false;
        } else if (w == "strike") {
            s.Strike = on;
        } else if (w == "fs") {
            s.HalfPoints = n;
        } else if (w == "cf") {
            s.Color = n;
        } else if (w == "highlight" || w == "cb") {
            s.Highlight = n;
        } else if (w == "ql") {
            FPara.Align = Qt::AlignLeft;
        } else if (w == "qc") {
            FPara.Align = Qt::AlignHCenter;
        } else if (w == "qr") {
            FPara.Align = Qt::AlignRight;
        } else if (w == "qj") {
            FPara.Align = Qt::AlignJustify;
        } else if (w == "li") {
            FPara.Li = n;
        } else if (w == "ri") {
            FPara.Ri = n;
        } else if (w == "fi") {
            FPara.Fi = n;
        } else if (w == "sb") {
            FPara.Sb = n;
        } else if (w == "sa") {
            FPara.Sa = n;
        } else if (w == "uc") {
            s.Uc = n;
        } else if (w == "u") {
            // Undoes the signed form: -3913 becomes U+F0B7 again. The count is set after the call,
            // otherwise Text would skip this very character instead of the fallback behind it.
            Text(QChar(char16_t(uint16_t(int16_t(n)))));
            FSkipChars = s.Uc;
            return;
        } else if (w == "lquote" || w == "rquote" || w == "ldblquote" || w == "rdblquote" || w == "bullet" ||
                   w == "endash" || w == "emdash") {
            static const QHash<QByteArray, char16_t> marks = {{"lquote", 0x2018},    {"rquote", 0x2019},
                                                               {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
                                                               {"bullet", 0x2022},    {"endash", 0x2013},
                                                               {"emdash", 0x2014}};
            Text(QChar(marks.value(w)));
        }
        Q_UNUSED(groupStart);
    }

    // Stores the collected name under its number and marks the entry as finished with -1, so a
    // second call for the same entry changes nothing.
    void FlushFontName()
    {
        QString name = FFontName.trimmed();
        if (name.endsWith(u';'))
            name.chop(1);
        if (FFontNumber >= 0)
            FFonts.insert(FFontNumber, name.trimmed());
        FFontNumber = -1;
        FFontName.clear();
    }

    void Text(QChar c)
    {
        // Comes before the choice of destination, so a fallback is dropped wherever it stands.
        if (FSkipChars > 0) {
            --FSkipChars;
            return;
        }
        switch (FState.Dest) {
        case dFontEntry:
            FFontName += c;
            if (c == u';')
                FlushFontName();
            return;
        case dColorTable:
            if (c == u';') {
                // Each semicolon ends an entry. ";\red255\green0\blue0;" gives an invalid colour
                // as entry 0 and red as entry 1, matching the numbers \cf uses.
                FColors.append(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
                FRed = FGreen = FBlue = 0;
                FColorSet = false;
            }
            return;
        case dText:
            break;
        default:
            return;
        }
        FCursor.insertText(QString(c), CharFormat());
        FParagraphHasText = true;
    }

    // Sets only the properties the state really has. WriteRtf tests the font, size and colours
    // with hasProperty, so defaults filled in here would come back as explicit words on saving.
    QTextCharFormat CharFormat() const
    {
        QTextCharFormat f;
        const TCharState& s = FState;
        if (s.Bold)
            f.setFontWeight(QFont::Bold);
        if (s.Italic)
            f.setFontItalic(true);
        if (s.Underline)
            f.setFontUnderline(true);
        if (s.Strike)
            f.setFontStrikeOut(true);
        // A number missing from the font table leaves the font unset; unknown colour numbers below
        // are treated the same way.
        if (s.Font >= 0 && FFonts.contains(s.Font))
            f.setFontFamilies(QStringList{FFonts.value(s.Font)});
        if (s.HalfPoints > 0)
            f.setFontPointSize(s.HalfPoints / 2.0);
        // Entry 0 of the table is the automatic colour.
        if (s.Color > 0 && FColors.value(s.Color).isValid())
            f.setForeground(FColors.value(s.Color));
        if (s.Highlight > 0 && FColors.value(s.Highlight).isValid())
            f.setBackground(FColors.value(s.Highlight));
        return f;
    }

    // Formats the paragraph at its end, because its words may stand anywhere before the \par. The
    // cursor is still in the block just filled.
    void EndParagraph(bool newBlock)
    {
        QTextBlockFormat bf;
        bf.setAlignment(FPara.Align);
        bf.setLeftMargin(FPara.Li / kTwipsPerPixel);
        bf.setRightMargin(FPara.Ri / kTwipsPerPixel);
        bf.setTextIndent(FPara.Fi / kTwipsPerPixel);
        bf.setTopMargin(FPara.Sb / kTwipsPerPixel);
        bf.setBottomMargin(FPara.Sa / kTwipsPerPixel);
        // Replaces the whole block format, so it has to come before the list is assigned.
        FCursor.setBlockFormat(bf);
        if (FPara.Bullet) {
            // A bulleted paragraph joins the list of the one above it, so a run of bullets becomes
            // one list instead of one for each paragraph.
            const QTextBlock previous = FCursor.block().previous();
            if (previous.isValid() && previous.textList())
                previous.textList()->add(FCursor.block());
            else
                FCursor.createList(QTextListFormat::ListDisc);
        }
        if (newBlock) {
            // The empty block format keeps the new paragraph out of the list. Alignment and
            // indents stay in FPara and apply to the following paragraphs until \pard.
            FCursor.insertBlock(QTextBlockFormat(), CharFormat());
            FPara.Bullet = false; // bullets are given per paragraph
        }
        FParagraphHasText = false;
    }

    const QByteArray& FIn;
    QTextDocument& FDoc;
    QTextCursor FCursor;
    // The next byte to read.
    int FPos = 0;
    TCharState FState;
    TParaState FPara;
    std::vector<TCharState> FStack;
    bool FGroupStart = false;
    int FSkipChars = 0;
    const char16_t* FTable = nullptr;
    QHash<int, QString> FFonts;
    int FFontNumber = -1;
    QString FFontName;
    // In file order with entry 0 included, so the numbers of \cf and \highlight index it directly.
    QList<QColor> FColors;
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;
    bool FParagraphHasText = false;
};

} // namespace

bool ReadRtf(const QByteArray& rtf, QTextDocument& document, QString* reason)
{
    // Checked on a scratch document first, so that a refused file leaves the document as it was.
    {
        QTextDocument scratch;
        TRtfReader check(rtf, scratch);
        if (!check.Run(reason))
            return false;
    }
    // Reached only after the check succeeded, so a refused file does not cost the caller the old
    // content. The second run sees the same bytes and meets no reason to fail, so its answer is
    // not looked at.
    document.clear();
    TRtfReader reader(rtf, document);
    reader.Run(nullptr);
    return true;
}

} // namespace harlock
