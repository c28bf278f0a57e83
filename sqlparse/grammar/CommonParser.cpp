/*
 * Reads a grammar written as pattern text into a tree of notions, then matches input against it
 * and builds a tree of sections that callers search by notion name. LoadGrammar reads the whole
 * pattern, resolves the names used in links and rejects left recursion, and only then can text be
 * parsed. Matching goes from notion to link and back with backtracking, where a failed link gives
 * back both the text position and the sections made since it began. Sections wait in one flat list
 * and are tied to parents and notions only after success. Remembered failures and limits on steps,
 * nesting and stack bound the work, and the interface classes at the end wrap the parser and hand
 * out iterators.
 */
#include "sqlparse/grammar/CommonParser.h"

#include "sqlparse/grammar/SqlGrammar.h"

#include "sqlparse/grammar/ParserTexts.h"

#include <pthread.h>

#include <array>
#include <deque>
#include <functional>
#include <unordered_map>

namespace harlock {

namespace {

// Upper-case table of code page 1251 (the grammar's code page); ASCII and Cyrillic.
const std::array<uint8_t, 256>& upperTable()
{
    // Built once, on the first call; C++ makes the initialization of a local static thread-safe,
    // so parsers on several threads can share the table.
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = uint8_t(i);
        for (int i = 'a'; i <= 'z'; ++i)
            t[i] = uint8_t(i - 32);
        // This block has its upper-case half exactly 32 below, so 0xE0 becomes 0xC0 and 0xFF
        // becomes 0xDF.
        for (int i = 0xE0; i <= 0xFF; ++i)
            t[i] = uint8_t(i - 32);
        // The pairs from here on are not 32 apart, so neither loop above can cover them and each
        // is set by hand.
        t[0xB8] = 0xA8; // yo
        t[0xBA] = 0xAA;
        t[0xBF] = 0xAF;
        t[0xB3] = 0xB2;
        t[0xA2] = 0xA1;
        t[0xBC] = 0xA3;
        t[0xBE] = 0xBD;
        t[0xB4] = 0xA5;
        t[0x9A] = 0x8A;
        t[0x9C] = 0x8C;
        t[0x9D] = 0x8D;
        t[0x9E] = 0x8E;
        t[0x9F] = 0x8F;
        t[0x90] = 0x80;
        t[0x83] = 0x81;
        return t;
    }();
    return table;
}

// The cast to uint8_t matters: char may be signed, and a byte such as 0xE0 would otherwise be a
// negative index.
inline uint8_t upper(char c)
{
    return upperTable()[uint8_t(c)];
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// These are the characters ReadLink can start on: a quoted notion name, a character code, a
// literal text or a set reference. A new kind of link has to be added in both places.
bool isLinkStart(char c)
{
    return c == '"' || c == '#' || c == '\'' || c == '^';
}

[[noreturn]] void formatError(const TStrIterator& it, const QString& what)
{
    throw EParserFormat(QStringLiteral("Incorrect notion pattern format, %1, at (%2, %3)")
                            .arg(what)
                            .arg(it.Line())
                            .arg(it.Column()),
                        it.Position(), it.Line(), it.Column());
}

QString charText(const TStrIterator& it)
{
    if (it.AtEnd())
        return QStringLiteral("end of pattern");
    return QString::fromLatin1(QByteArray(1, it.CurrentChar()));
}

[[noreturn]] void illegalSymbol(const TStrIterator& it)
{
    if (it.AtEnd())
        formatError(it, QStringLiteral("end of pattern"));
    formatError(it, QStringLiteral("illegal symbol \"%1\"").arg(charText(it)));
}

void expect(TStrIterator& it, char c)
{
    if (it.AtEnd() || it.CurrentChar() != c)
        formatError(it, QStringLiteral("\"%1\" expected but \"%2\" found")
                            .arg(QString(QChar::fromLatin1(c)), charText(it)));
    it.Advance();
}

// Skips blanks and comments in braces. Comments do not nest, so the first closing brace ends one,
// and a comment left open is a format error rather than a silent end of pattern.
void skipBlanks(TStrIterator& it)
{
    while (!it.AtEnd()) {
        char c = it.CurrentChar();
        if (isBlank(c)) {
            it.Advance();
        } else if (c == '{') {
            while (!it.AtEnd() && it.CurrentChar() != '}')
                it.Advance();
            if (it.AtEnd())
                formatError(it, QStringLiteral("end of pattern"));
            it.Advance();
        } else {
            break;
        }
    }
}

QByteArray readName(TStrIterator& it)
{
    QByteArray name;
    while (!it.AtEnd() && isNameChar(it.CurrentChar())) {
        name += it.CurrentChar();
        it.Advance();
    }
    return name;
}

// Reads a decimal character code such as #65, which gives the byte 65. At least one digit is
// required.
uint8_t readCode(TStrIterator& it)
{
    expect(it, '#');
    QByteArray digits;
    while (!it.AtEnd() && it.CurrentChar() >= '0' && it.CurrentChar() <= '9') {
        digits += it.CurrentChar();
        it.Advance();
    }
    if (digits.isEmpty())
        formatError(it, QStringLiteral("illegal digit symbol"));
    // The length is tested before the value, so toInt sees at most three digits and cannot
    // overflow. It also means #0065 is refused although its value would fit.
    if (digits.size() > 3 || digits.toInt() > 255)
        formatError(
            it,
            QStringLiteral("length of symbol code too big (%1)").arg(QString::fromLatin1(digits)));
    return uint8_t(digits.toInt());
}

// There is no escape for the quote itself; it has to be written as a code and joined on, as in
// 'it' + #39 + 's'. Two quotes in a row give an empty piece of text.
QByteArray readQuoted(TStrIterator& it)
{
    expect(it, '\'');
    QByteArray text;
    while (!it.AtEnd() && it.CurrentChar() != '\'') {
        text += it.CurrentChar();
        it.Advance();
    }
    if (it.AtEnd())
        formatError(it, QStringLiteral("end of pattern"));
    it.Advance();
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TStrIterator

void TStrIterator::SetText(const QByteArray& text)
{
    FText = text;
    // Positions count from 1, so the character at FPosition is FText[FPosition - 1]. ResetFurthest
    // copies these values and therefore has to come after them.
    FPosition = FLine = FColumn = 1;
    FStack.clear();
    ResetFurthest();
}

void TStrIterator::ResetFurthest()
{
    FFurthestPos = FPosition;
    FFurthestLine = FLine;
    FFurthestColumn = FColumn;
}

char TStrIterator::CurrentChar() const
{
    if (AtEnd())
        throw ECurrentPosition(QStringLiteral("Reach end of string"));
    return FText[FPosition - 1];
}

void TStrIterator::Advance()
{
    if (AtEnd())
        return;
    // Stepping off the last character moves only the position, so line and column still point at
    // that character when an error is reported at the end.
    if (FPosition == FText.size()) {
        ++FPosition;
    } else {
        char c = FText[FPosition - 1];
        if (c == '\n') {
            ++FLine;
            FColumn = 1;
        } else if (c != '\r') {
            ++FColumn;
        }
        ++FPosition;
    }
    // Keeps the furthest point reached. RestorePosition leaves these fields alone, so they survive
    // backtracking until ResetFurthest or SetText.
    if (FPosition > FFurthestPos) {
        FFurthestPos = FPosition;
        FFurthestLine = FLine;
        FFurthestColumn = FColumn;
    }
}

void TStrIterator::SkipWhile(const TParserCharSet& set)
{
    while (!AtEnd() && set.test(uint8_t(CurrentChar())))
        Advance();
}

void TStrIterator::SkipUntil(const TParserCharSet& set)
{
    while (!AtEnd() && !set.test(uint8_t(CurrentChar())))
        Advance();
}

void TStrIterator::SkipCount(int32_t n)
{
    for (int32_t i = 0; i < n && !AtEnd(); ++i)
        Advance();
}

// May return fewer than n characters: SkipCount stops at the end of the text, and the length is
// taken from how far the position really moved.
QByteArray TStrIterator::CopyCount(int32_t n)
{
    int32_t from = FPosition;
    SkipCount(n);
    return CopyRange(from, FPosition - from);
}

QByteArray TStrIterator::CopyWhile(const TParserCharSet& set)
{
    int32_t from = FPosition;
    SkipWhile(set);
    return CopyRange(from, FPosition - from);
}

QByteArray TStrIterator::CopyRange(int32_t from, int32_t count) const
{
    if (from < 1 || count <= 0)
        return {};
    return FText.mid(from - 1, count);
}

void TStrIterator::ClearSaved()
{
    FStack.clear();
}

// Saved positions form a stack. Each one must be ended by exactly one RestorePosition, which goes
// back, or DiscardPosition, which stays where the iterator is now.
void TStrIterator::SavePosition()
{
    FStack.push_back({FPosition, FLine, FColumn});
}

void TStrIterator::RestorePosition()
{
    if (FStack.empty())
        throw ERestorePosition(QStringLiteral("Called RestorePosition method before SavePosition"));
    // The reference points into the stack, so the fields are copied out before pop_back destroys
    // the entry.
    const TSaved& s = FStack.back();
    FPosition = s.Position;
    FLine = s.Line;
    FColumn = s.Column;
    FStack.pop_back();
}

void TStrIterator::DiscardPosition()
{
    if (FStack.empty())
        throw ERestorePosition(QStringLiteral("Called RestorePosition method before SavePosition"));
    FStack.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Pattern links

void TPatternLink::SavePosition()
{
    TCommonParser* parser = FOwner->Parser();
    parser->TextIterator().SavePosition();
    FMarks.push_back(parser->SectionMark());
}

void TPatternLink::CommitPosition()
{
    FOwner->Parser()->TextIterator().DiscardPosition();
    FMarks.pop_back();
}

// Besides going back in the text, this destroys the sections created since the matching
// SavePosition, so a failed attempt leaves no trace in the section list.
void TPatternLink::RestorePosition()
{
    TCommonParser* parser = FOwner->Parser();
    parser->TextIterator().RestorePosition();
    parser->ReleaseSections(FMarks.back());
    FMarks.pop_back();
}

void TPatternLink::ResolveReferences()
{
    for (auto& link : FLinks)
        link->ResolveReferences();
}

// Needed when an exception cuts a match short: the commits and restores that would have emptied
// FMarks did not run, and the leftovers must not reach the next parse.
void TPatternLink::ClearMarks()
{
    FMarks.clear();
    for (auto& link : FLinks)
        link->ClearMarks();
}

// Matches the bracketed links that follow an element, starting where the element ended. One-of
// needs a link to match, optional takes the first that does, and a sequence tries each in order
// and ignores failures. Only one-of can therefore fail, and a mandatory chain is written by
// nesting, as in 'a' ('b' ('c')).
bool TPatternLink::MatchGroup(TParserSection* section)
{
    switch (FContinuation) {
    case cmOneOf:
        for (auto& link : FLinks)
            if (link->Match(section))
                return true;
        return false;
    case cmOptional:
        for (auto& link : FLinks)
            if (link->Match(section))
                break;
        return true;
    case cmSequence:
        for (auto& link : FLinks)
            link->Match(section);
        return true;
    default:
        return true;
    }
}

// Matches one link: optional blanks, the element with its repeats or negation, then the group. On
// failure the text position and sections go back to where they were, except at the end of the
// text.
bool TPatternLink::Match(TParserSection* section)
{
    TStrIterator& it = FOwner->Parser()->TextIterator();
    SavePosition();
    // Blanks are matched with a null section, so the Space notion and whatever it refers to create
    // no sections.
    if (FOwner->SkipSpaces())
        if (TParserNotion* space = FOwner->SpaceNotion())
            space->Match(nullptr);
    // A link fails at the end of the text, negated ones included. The skipped blanks stay consumed
    // here, so links tried next see the end at once.
    if (it.AtEnd()) {
        CommitPosition();
        return false;
    }
    // A negated element is only a look ahead. Whatever it read is given back, the blanks before it
    // too, and the group is then matched from the original position.
    if (FNegation) {
        bool matched = MatchElement(section, it);
        RestorePosition();
        if (matched)
            return false;
        SavePosition();
        if (MatchGroup(section)) {
            CommitPosition();
            return true;
        }
        RestorePosition();
        return false;
    }
    bool matched = MatchElement(section, it);
    if (matched && FRepeat) {
        // Repeats greedily and does not retry with fewer rounds if the group then fails. For 'a'*
        // on "a a b" the second round ends at position 4; the third skips the blank, finds b and
        // goes back to 4.
        while (!it.AtEnd()) {
            SavePosition();
            if (FOwner->SkipSpaces())
                if (TParserNotion* space = FOwner->SpaceNotion())
                    space->Match(nullptr);
            // Taken after the blanks, so a round counts only if the element itself reads
            // something. Without this test an element that can match nothing would loop forever.
            const int32_t before = it.Position();
            if (!it.AtEnd() && MatchElement(section, it) && it.Position() > before) {
                CommitPosition();
            } else {
                RestorePosition();
                break;
            }
        }
    }
    if (matched)
        matched = MatchGroup(section);
    if (matched) {
        CommitPosition();
        return true;
    }
    RestorePosition();
    return false;
}

// The pattern is folded to upper case once here, so a match has to fold only the input. This makes
// literal texts case-insensitive.
TStringPatternLink::TStringPatternLink(TParserNotion* owner, const QByteArray& text)
    : TPatternLink(owner)
{
    FString.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        FString[i] = char(upper(text[i]));
}

// On a mismatch the iterator stays part of the way in, and TPatternLink::Match puts it back. No
// word boundary is checked, so 'in' also matches the start of "into" unless the grammar rules that
// out.
bool TStringPatternLink::MatchElement(TParserSection*, TStrIterator& it)
{
    for (char c : FString) {
        if (it.AtEnd() || upper(it.CurrentChar()) != uint8_t(c))
            return false;
        it.Advance();
    }
    return true;
}

// Gives a visible notion a section of its own. A hidden notion passes its parent's section down,
// so the sections inside it attach to the nearest visible ancestor.
bool TNotionPatternLink::MatchElement(TParserSection* section, TStrIterator& it)
{
    if (!section || FNotion->Hidden())
        return FNotion->Match(section);
    // The section must exist before the match, because nested sections take it as their parent. It
    // joins the parser's list only after success, so children come before their parent in that
    // list.
    auto child = std::make_unique<TParserSection>(FOwner->Parser(), section, FNotion);
    child->StartPos = it.Position();
    child->StartLine = it.Line();
    child->StartColumn = it.Column();
    if (!FNotion->Match(child.get()))
        return false;
    child->EndPos = it.Position();
    child->EndLine = it.Line();
    child->EndColumn = it.Column();
    FOwner->Parser()->AppendSection(std::move(child));
    return true;
}

// Looks outward from the notion that owns the link. This runs after the whole grammar is read, so
// a notion may be used before its definition.
void TNotionPatternLink::ResolveReferences()
{
    FNotion = FOwner->LookupNotion(FNotionName);
    if (!FNotion)
        throw EParserNotFound(
            QStringLiteral("Notion define \"%1\" not found").arg(QString::fromLatin1(FNotionName)));
    TPatternLink::ResolveReferences();
}

bool TCharSetPatternLink::MatchElement(TParserSection*, TStrIterator& it)
{
    if (it.AtEnd() || !FSet->test(uint8_t(it.CurrentChar())))
        return false;
    it.Advance();
    return true;
}

void TCharSetPatternLink::ResolveReferences()
{
    // Keeps a pointer into the list of the scope that defines the set, so it is taken only once
    // ReadBody has added all sets.
    FSet = FOwner->LookupCharSet(FSetName);
    if (!FSet)
        throw ECharSetNotFound(
            QStringLiteral("Char set \"%1\" not found").arg(QString::fromLatin1(FSetName)));
    TPatternLink::ResolveReferences();
}

// ---------------------------------------------------------------------------------------------
// TParserNotion

TParserNotion::TParserNotion(TCommonParser* parser, TParserNotion* parent, const QByteArray& name,
                             uint8_t skipSpaces)
    : FParser(parser), FParent(parent), FName(name), FSkipSpaces(skipSpaces),
      FId(parser->RegisterNotion())
{
}

TParserNotion::~TParserNotion() = default;

// Walks down from this notion along a dotted path: "A.B" finds A among the notions here, then B
// inside A. Unlike LookupNotion it does not search outer scopes, and it throws instead of
// returning null.
TParserNotion* TParserNotion::FindNotion(const QByteArray& path)
{
    TParserNotion* current = this;
    for (const QByteArray& step : path.split('.')) {
        TParserNotion* next = nullptr;
        for (auto& n : current->FNotions)
            if (n->FName == step) {
                next = n.get();
                break;
            }
        if (!next)
            throw EParserNotFound(
                QStringLiteral("Notion define \"%1\" not found").arg(QString::fromLatin1(path)));
        current = next;
    }
    return current;
}

TParserNotion* TParserNotion::GetNotion(int index) const
{
    if (index < 0 || index >= int(FNotions.size()))
        throw EParserListBounds(QStringLiteral("Invalid notion index (%1)").arg(index));
    return FNotions[index].get();
}

TParserSection* TParserNotion::GetSection(int index) const
{
    if (index < 0 || index >= int(FSections.size()))
        throw EParserListBounds(QStringLiteral("Invalid section index (%1)").arg(index));
    return FSections[index];
}

// The root has no parent and is left out of the path, so B inside A inside the root gives "A.B",
// the form that the root's FindNotion takes.
QByteArray TParserNotion::PathName() const
{
    QByteArray path;
    for (const TParserNotion* n = this; n && n->FParent; n = n->FParent)
        path = path.isEmpty() ? n->FName : n->FName + '.' + path;
    return path;
}

// Searches this scope and then each enclosing one, so an inner definition hides an outer one.
// Within one scope the first of two equal names wins.
TParserNotion* TParserNotion::LookupNotion(const QByteArray& name) const
{
    for (const TParserNotion* scope = this; scope; scope = scope->FParent)
        for (auto& n : scope->FNotions)
            if (n->FName == name)
                return n.get();
    return nullptr;
}

const TParserCharSet* TParserNotion::LookupCharSet(const QByteArray& name) const
{
    for (const TParserNotion* scope = this; scope; scope = scope->FParent)
        for (auto& s : scope->FCharSets)
            if (s.first == name)
                return &s.second;
    return nullptr;
}

// The separate flag lets a null result be cached too. The first call has to come after the grammar
// is read, or a Space notion defined later would be missed for good.
TParserNotion* TParserNotion::SpaceNotion()
{
    if (!FSpaceResolved) {
        FSpace = LookupNotion("Space");
        FSpaceResolved = true;
    }
    return FSpace;
}

// Remembers failures per notion and start position, because the same notion is often retried there
// through another alternative. The section plays no part in whether a match succeeds, so the
// answer can be reused. Successes are not remembered, as each needs its sections built for its own
// parent.
bool TParserNotion::Match(TParserSection* section)
{
    const int32_t position = FParser->FText.Position();
    if (FParser->KnownFailure(this, position))
        return false;
    FParser->Enter();
    const bool matched = MatchAlternatives(section);
    FParser->Leave();
    if (!matched)
        FParser->AddFailure(this, position);
    return matched;
}

// Ordered choice: the first alternative that matches is final, even if the caller fails
// afterwards. With 'a' listed before 'ab', the text "ab" is matched only as 'a', so longer forms
// belong first.
bool TParserNotion::MatchAlternatives(TParserSection* section)
{
    for (auto& alt : FAlternatives)
        if (alt->Match(section))
            return true;
    return false;
}

// Reads definitions and alternatives until the body ends. The root ends with the pattern and a
// nested notion with its closing bracket; the other ending is an error in each case.
void TParserNotion::ReadBody(TStrIterator& it)
{
    for (;;) {
        skipBlanks(it);
        if (it.AtEnd()) {
            if (!FParent)
                return;
            formatError(it, QStringLiteral("end of pattern"));
        }
        char c = it.CurrentChar();
        if (isNameChar(c)) {
            QByteArray name = readName(it);
            skipBlanks(it);
            expect(it, '(');
            // The child takes over the blank-skipping setting as it stands at this moment.
            auto child = std::make_unique<TParserNotion>(FParser, this, name, FSkipSpaces);
            TParserNotion* raw = child.get();
            FNotions.push_back(std::move(child));
            raw->ReadBody(it);
        } else if (isLinkStart(c)) {
            FAlternatives.push_back(ReadLink(it, nullptr));
        } else if (c == '$') {
            ReadCharSet(it);
        } else if (c == '~') {
            // Applies to all links of this notion, wherever the mark stands, since they ask their
            // owner while matching. Nested notions inherit it only if they are defined after it.
            FSkipSpaces = 0;
            it.Advance();
        } else if (c == ')' && FParent) {
            it.Advance();
            return;
        } else {
            illegalSymbol(it);
        }
    }
}

// Builds a set from elements joined by + and -, applied strictly left to right. For '0' - '0' +
// '1' the set holds 0, then nothing, then 1.
void TParserNotion::ReadCharSet(TStrIterator& it)
{
    expect(it, '$');
    QByteArray name = readName(it);
    if (name.isEmpty())
        illegalSymbol(it);
    TParserCharSet set;
    char op = '+';
    for (;;) {
        skipBlanks(it);
        if (it.AtEnd())
            formatError(it, QStringLiteral("end of pattern"));
        TParserCharSet element;
        char c = it.CurrentChar();
        if (c == '#') {
            uint8_t from = readCode(it);
            uint8_t to = from;
            // A range is written as #48..#57 with both ends included. The first dot must follow
            // the code directly, while blanks are allowed after the second. A range whose end is
            // below its start adds nothing.
            if (!it.AtEnd() && it.CurrentChar() == '.') {
                it.Advance();
                expect(it, '.');
                skipBlanks(it);
                to = readCode(it);
            }
            for (int i = from; i <= to; ++i)
                element.set(i);
        } else if (c == '\'') {
            for (char ch : readQuoted(it))
                element.set(uint8_t(ch));
        } else if (c == '^') {
            // A referenced set is looked up and copied at once, so it must be defined earlier in
            // the pattern, unlike the sets named in links.
            it.Advance();
            QByteArray ref = readName(it);
            const TParserCharSet* found = LookupCharSet(ref);
            if (!found)
                throw ECharSetNotFound(
                    QStringLiteral("Char set \"%1\" not found").arg(QString::fromLatin1(ref)),
                    it.Position(), it.Line(), it.Column());
            element = *found;
        } else {
            illegalSymbol(it);
        }
        if (op == '+')
            set |= element;
        else
            set &= ~element;
        skipBlanks(it);
        if (!it.AtEnd() && (it.CurrentChar() == '+' || it.CurrentChar() == '-')) {
            op = it.CurrentChar();
            it.Advance();
            continue;
        }
        break;
    }
    // The set becomes visible only now, so a ^ reference to its own name inside the definition can
    // find an earlier or outer set but not itself.
    FCharSets.emplace_back(name, set);
}

// Reads an element, then an optional ! or * but not both, then an optional group whose bracket
// picks the mode: ( for one of, [ for optional, < for sequence. Names are only stored here and are
// looked up later by Resolve.
std::unique_ptr<TPatternLink> TParserNotion::ReadLink(TStrIterator& it, TPatternLink* groupOwner)
{
    std::unique_ptr<TPatternLink> link;
    char c = it.CurrentChar();
    if (c == '"') {
        it.Advance();
        QByteArray name = readName(it);
        if (name.isEmpty())
            illegalSymbol(it);
        expect(it, '"');
        link = std::make_unique<TNotionPatternLink>(this, name);
    } else if (c == '^') {
        it.Advance();
        QByteArray name = readName(it);
        if (name.isEmpty())
            illegalSymbol(it);
        link = std::make_unique<TCharSetPatternLink>(this, name);
    } else {
        QByteArray text;
        for (;;) {
            if (it.AtEnd())
                formatError(it, QStringLiteral("end of pattern"));
            if (it.CurrentChar() == '\'')
                text += readQuoted(it);
            else if (it.CurrentChar() == '#')
                text += char(readCode(it));
            else
                illegalSymbol(it);
            // Looks past blanks for a + that joins another piece to this text. Without one the
            // iterator returns to the end of the piece, and a following literal starts a link of
            // its own.
            it.SavePosition();
            skipBlanks(it);
            if (!it.AtEnd() && it.CurrentChar() == '+') {
                it.DiscardPosition();
                it.Advance();
                skipBlanks(it);
                continue;
            }
            it.RestorePosition();
            break;
        }
        if (text.isEmpty())
            formatError(it, QStringLiteral("String not found"));
        link = std::make_unique<TStringPatternLink>(this, text);
    }
    link->FGroupOwner = groupOwner;
    skipBlanks(it);
    if (!it.AtEnd() && it.CurrentChar() == '!') {
        link->FNegation = true;
        it.Advance();
    } else if (!it.AtEnd() && it.CurrentChar() == '*') {
        link->FRepeat = true;
        it.Advance();
    }
    skipBlanks(it);
    if (!it.AtEnd()) {
        char open = it.CurrentChar();
        char close = open == '(' ? ')' : open == '[' ? ']' : open == '<' ? '>' : 0;
        if (close) {
            link->FContinuation = open == '('   ? TPatternLink::cmOneOf
                                  : open == '[' ? TPatternLink::cmOptional
                                                : TPatternLink::cmSequence;
            it.Advance();
            for (;;) {
                skipBlanks(it);
                if (!it.AtEnd() && isLinkStart(it.CurrentChar())) {
                    // Recursion gives each link in the group its own modifier and group, which is
                    // how longer chains are expressed.
                    link->FLinks.push_back(ReadLink(it, link.get()));
                    continue;
                }
                expect(it, close);
                break;
            }
        }
    }
    return link;
}

void TParserNotion::Resolve()
{
    for (auto& alt : FAlternatives)
        alt->ResolveReferences();
    for (auto& n : FNotions)
        n->Resolve();
}

// These are plain pointers to sections owned by the parser, so they have to be dropped before the
// parser destroys the sections.
void TParserNotion::ClearSections()
{
    FSections.clear();
    for (auto& n : FNotions)
        n->ClearSections();
}

// ---------------------------------------------------------------------------------------------
// TParserSection

TParserSection* TParserSection::GetItem(int index) const
{
    if (index < 0 || index >= int(FChildren.size()))
        throw EParserListBounds(QStringLiteral("Invalid section index (%1)").arg(index));
    return FChildren[index];
}

QByteArray TParserSection::Name() const
{
    return FNotion ? FNotion->Name() : QByteArray();
}

TParserSection* TParserSection::FindChild(const QByteArray& name) const
{
    for (TParserSection* child : FChildren)
        if (child->Name() == name)
            return child;
    return nullptr;
}

namespace {
// Visits the children before the section itself, so the deepest match on the leftmost branch comes
// first.
TParserSection* findPostOrder(TParserSection* s, const QByteArray& name)
{
    for (int i = 0; i < s->Count(); ++i)
        if (TParserSection* found = findPostOrder(s->GetItem(i), name))
            return found;
    return s->Name() == name ? s : nullptr;
}
} // namespace

// The order decides which of several matches is returned. Take a section whose first child
// contains an X and whose second child is an X: order 1 goes level by level and returns the second
// child, the others return the nested one. Order 2 differs from the default only in testing this
// section before its descendants.
TParserSection* TParserSection::FindSection(const QByteArray& name, int order)
{
    switch (order) {
    case 1: {
        std::deque<TParserSection*> queue{this};
        while (!queue.empty()) {
            TParserSection* s = queue.front();
            queue.pop_front();
            if (s->Name() == name)
                return s;
            for (TParserSection* child : s->FChildren)
                queue.push_back(child);
        }
        return nullptr;
    }
    case 2:
        if (Name() == name)
            return this;
        for (TParserSection* child : FChildren)
            if (TParserSection* found = findPostOrder(child, name))
                return found;
        return nullptr;
    default:
        return findPostOrder(this, name);
    }
}

// Collects level by level, this section included, so a shallow match comes before a deeper one
// even if it stands later in the text. The contains test lets a caller pass a list that already
// has entries.
void TParserSection::CollectSections(const QByteArray& name, QList<TParserSection*>& list)
{
    std::deque<TParserSection*> queue{this};
    while (!queue.empty()) {
        TParserSection* s = queue.front();
        queue.pop_front();
        if (s->Name() == name && !list.contains(s))
            list.append(s);
        for (TParserSection* child : s->FChildren)
            queue.push_back(child);
    }
}

QByteArray TParserSection::Text() const
{
    // EndPos is the position after the last character, so start 3 and end 6 give three characters.
    // Unset and empty sections give an empty text.
    if (StartPos <= 0 || EndPos <= StartPos)
        return {};
    return FParser->ParsedText().mid(StartPos - 1, EndPos - StartPos);
}

// ---------------------------------------------------------------------------------------------
// TCommonParser

TCommonParser::TCommonParser()
{
    Clear();
}

TCommonParser::~TCommonParser()
{
    FCreated.clear();
}

void TCommonParser::Clear()
{
    FCreated.clear();
    // Must be reset before the new root is created, because constructing a notion registers it and
    // takes its number.
    FNotionCount = 0;
    // A section without a notion stands in while the old root is destroyed, so the root section
    // does not refer to a notion that is gone.
    FRootSection = std::make_unique<TParserSection>(this, nullptr, nullptr);
    FRoot = std::make_unique<TParserNotion>(this, nullptr, QByteArray(), 1);
    FRootSection = std::make_unique<TParserSection>(this, nullptr, FRoot.get());
    FGrammarText.clear();
    FRecNotion = nullptr;
    FRecPathName.clear();
}

// A grammar that fails any of the three steps leaves the parser empty and passes the error on. The
// order is fixed: the recursion check follows the notion pointers that Resolve fills in.
void TCommonParser::LoadGrammar(const QByteArray& grammar)
{
    Clear();
    FGrammarText = grammar;
    FGrammar.SetText(grammar);
    try {
        FRoot->ReadBody(FGrammar);
        FRoot->Resolve();
        CheckLeftRecursion();
    } catch (...) {
        Clear();
        throw;
    }
}

namespace {

// What a notion may call at the position it starts at, and whether it can match nothing.
struct TLeftGraph {
    // Holds only notions already proved able to match nothing; a missing entry counts as not
    // proved.
    std::unordered_map<const TParserNotion*, bool> Nullable;
    std::unordered_map<const TParserNotion*, std::vector<const TParserNotion*>> Calls;

    bool NullableNotion(const TParserNotion* n) const
    {
        auto it = Nullable.find(n);
        return it != Nullable.end() && it->second;
    }
    bool NullableElement(const TPatternLink* link) const
    {
        if (auto* ref = dynamic_cast<const TNotionPatternLink*>(link))
            return NullableNotion(ref->Notion());
        return false; // a text or a character reads at least one character
    }
    bool NullableGroup(const TPatternLink* link) const
    {
        switch (link->Continuation()) {
        case TPatternLink::cmOneOf:
            for (const auto& child : link->Links())
                if (NullableLink(child.get()))
                    return true;
            return false;
        default:
            // Optional and sequence groups succeed whatever their links do, and a link without a
            // group adds nothing, so none of these needs any text.
            return true;
        }
    }
    bool NullableLink(const TPatternLink* link) const
    {
        // A negated element reads no text, so only the group decides. The repeat mark has no
        // influence, as a repeated element still has to match once.
        return (link->Negation() || NullableElement(link)) && NullableGroup(link);
    }
    void LeftCalls(const TPatternLink* link, std::vector<const TParserNotion*>& out) const
    {
        // The Space notion is tried before the element. One that skips blanks itself would
        // therefore call itself at once and be refused, so it has to carry the ~ mark.
        if (link->Owner()->SkipSpaces())
            if (TParserNotion* space = link->Owner()->SpaceNotion())
                out.push_back(space);
        if (auto* ref = dynamic_cast<const TNotionPatternLink*>(link))
            out.push_back(ref->Notion());
        // An element that must read text moves the group to a later position, so calls made from
        // the group can no longer be left recursion.
        if (!link->Negation() && !NullableElement(link))
            return;
        // Every link of a group may be tried where the group starts: a failed or optional
        // one leaves the position where it was.
        for (const auto& child : link->Links())
            LeftCalls(child.get(), out);
    }
};

void collectNotions(TParserNotion* n, std::vector<TParserNotion*>& out)
{
    out.push_back(n);
    for (int i = 0; i < n->NotionCount(); ++i)
        collectNotions(n->GetNotion(i), out);
}

} // namespace

// Refuses grammars in which a notion could reach itself at the same position and recurse without
// reading anything. Expr("Expr" ('+')) is refused, while Expr('(' ("Expr" (')'))) passes because
// the bracket is read first.
void TCommonParser::CheckLeftRecursion()
{
    std::vector<TParserNotion*> notions;
    collectNotions(FRoot.get(), notions);
    TLeftGraph graph;
    // Whether a notion can match nothing may depend on notions later in the list, so passes repeat
    // until one changes nothing. Entries only ever turn true, which guarantees an end.
    for (bool changed = true; changed;) {
        changed = false;
        for (TParserNotion* n : notions) {
            if (graph.NullableNotion(n))
                continue;
            for (const auto& alt : n->Alternatives())
                if (graph.NullableLink(alt.get())) {
                    graph.Nullable[n] = true;
                    changed = true;
                    break;
                }
        }
    }
    for (TParserNotion* n : notions) {
        auto& calls = graph.Calls[n];
        for (const auto& alt : n->Alternatives())
            graph.LeftCalls(alt.get(), calls);
    }
    // Depth-first search for a cycle, without recursion (grammars may be long chains).
    std::unordered_map<const TParserNotion*, int> state; // 1 on the path, 2 done
    for (TParserNotion* start : notions) {
        if (state[start])
            continue;
        std::vector<std::pair<const TParserNotion*, size_t>> stack{{start, 0}};
        state[start] = 1;
        while (!stack.empty()) {
            // These references point into the stack, so they must not be used after the push_back
            // below, which may move its storage. That is why next is advanced beforehand.
            auto& [n, next] = stack.back();
            const auto& calls = graph.Calls[n];
            if (next == calls.size()) {
                state[n] = 2;
                stack.pop_back();
                continue;
            }
            const TParserNotion* m = calls[next++];
            // Meeting a notion that is still on the current path closes a cycle. One that is done
            // is merely shared by several callers and needs no second visit.
            if (state[m] == 1)
                throw EParserFormat(
                    QStringLiteral("Notion \"%1\" refers to itself before reading any text")
                        .arg(QString::fromLatin1(m->PathName())));
            if (state[m] == 0) {
                state[m] = 1;
                stack.push_back({m, 0});
            }
        }
    }
}

// Sections are appended in the order they complete, so cutting the list back to the mark removes
// exactly those made since then.
void TCommonParser::ReleaseSections(size_t mark)
{
    if (FCreated.size() > mark)
        FCreated.resize(mark);
}

void TCommonParser::AppendSection(std::unique_ptr<TParserSection> section)
{
    // Replaces the record only with a non-empty section that starts later and ends no earlier.
    // After 1 to 5, a section from 3 to 5 takes over, but a later one from 1 to 8 does not, since
    // it starts before 3.
    if (section->EndPos > section->StartPos && section->EndPos >= FRecEndPos &&
        section->StartPos > FRecStartPos) {
        // The values are copied because backtracking may destroy the section soon after, while the
        // record has to outlast it.
        FRecStartPos = section->StartPos;
        FRecStartLine = section->StartLine;
        FRecStartColumn = section->StartColumn;
        FRecEndPos = section->EndPos;
        FRecEndLine = section->EndLine;
        FRecEndColumn = section->EndColumn;
        FRecNotion = section->Notion();
        FRecPathName = FRecNotion->PathName();
    }
    FCreated.push_back(std::move(section));
}

// The order matters: notions drop their pointers to the sections first, and only then are the
// sections destroyed.
void TCommonParser::ResetSections()
{
    FRoot->ClearSections();
    FCreated.clear();
    FRootSection = std::make_unique<TParserSection>(this, nullptr, FRoot.get());
    FRecStartPos = FRecStartLine = FRecStartColumn = 0;
    FRecEndPos = FRecEndLine = FRecEndColumn = 0;
    FRecNotion = nullptr;
    FRecPathName.clear();
}

bool TCommonParser::Parse(const QByteArray& text)
{
    return DoParse(text, FRoot.get());
}

bool TCommonParser::ParseWith(const QByteArray& text, TParserNotion* notion)
{
    return DoParse(text, notion ? notion : FRoot.get());
}

// Uses one bit for each pair of position and notion while that fits the limit; above it the bit
// table stays empty and FFailed remains. The size is rounded up to whole 64-bit words, so 130 bits
// take 3 words.
void TCommonParser::ResetFailures(qsizetype positions)
{
    FFailed.clear();
    FFailedBits.clear();
    const uint64_t bits = uint64_t(positions) * FNotionCount;
    if (positions > 0 && bits <= kMaxDenseFailureBits)
        FFailedBits.assign(size_t((bits + 63) / 64), 0);
}

namespace {

// Where the calling frame sits on the thread's stack. The address of a local is no
// measure: AddressSanitizer's use-after-return mode moves locals onto a heap side stack.
[[gnu::always_inline]] inline const char* FrameAddress()
{
    return static_cast<const char*>(__builtin_frame_address(0));
}

// What the calling thread's stack has left below the given address, or 0 when unknown.
size_t StackLeftBelow(const char* here)
{
    thread_local const char* low = nullptr;
    thread_local bool known = false;
    if (!known) {
        // Set before the query, so a failed query is not repeated on each call; the thread then
        // keeps reporting 0.
        known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* address = nullptr;
            size_t size = 0;
            // The reported address is the lowest one of the stack, which grows down towards it.
            // With low at 0x1000 and here at 0x5000, 0x4000 bytes are left.
            if (pthread_attr_getstack(&attr, &address, &size) == 0)
                low = static_cast<const char*>(address);
            pthread_attr_destroy(&attr);
        }
    }
    return low && here > low ? size_t(here - low) : 0;
}

} // namespace

// Stops a match that goes too deep or takes too long by throwing ELimit, which DoParse turns into
// an error message. Leave is not reached in that case, so DoParse sets the depth to zero before
// each parse.
void TCommonParser::Enter()
{
    if (FStackStart && size_t(FStackStart - FrameAddress()) > FStackBudget)
        throw ELimit{ParserLocalizedText(QStringLiteral("idsParserTooDeep"),
                                         QStringLiteral("The statement is nested too deeply "
                                                        "to be parsed"))};
    if (++FDepth > kMaxNesting)
        throw ELimit{ParserLocalizedText(QStringLiteral("idsParserTooDeep"),
                                         QStringLiteral("The statement is nested too deeply "
                                                        "to be parsed"))};
    // Counts matches that were really started; those answered by a remembered failure return
    // before Enter.
    if (++FSteps > FMaxSteps)
        throw ELimit{ParserLocalizedText(QStringLiteral("idsParserTooComplex"),
                                         QStringLiteral("The statement is too complex "
                                                        "to be parsed"))};
}

namespace {

void clearNotionMarks(TParserNotion* notion)
{
    for (const auto& alt : notion->Alternatives())
        alt->ClearMarks();
    for (int i = 0; i < notion->NotionCount(); ++i)
        clearNotionMarks(notion->GetNotion(i));
}

} // namespace

// Returns true once the notion matches at the start of the text. Text left over is not an error
// here; a caller that needs the whole text matched can compare the root section's EndPos.
bool TCommonParser::DoParse(const QByteArray& text, TParserNotion* notion)
{
    ResetSections();
    FErrorMessage.clear();
    // Position 0 is unused but still takes a slot: 10 characters plus the blank end at position
    // 12, so slots 0 to 12 make 13.
    ResetFailures(text.size() + 3); // positions 1 .. size + 2 (with the blank appended)
    FDepth = 0;
    {
        // Half of what is left stays for the callers that walk the sections recursively.
        FStackStart = FrameAddress();
        const size_t left = StackLeftBelow(FStackStart);
        // With 8 MB left the budget is 4 MB, or the fixed maximum if that is smaller. When the
        // stack size is unknown, a quarter of the maximum is used.
        FStackBudget = left ? std::min(kMaxStackBytes, left / 2) : kMaxStackBytes / 4;
    }
    FSteps = 0;
    // The limit grows with the length of the text, with a floor so that short texts still get
    // enough steps.
    FMaxSteps = std::max<int64_t>(kMinSteps, kMaxStepsPerChar * (int64_t(text.size()) + 1));
    // The extra blank gives a negated link something to test after the last word. A link fails at
    // the end of the text, so in a notion that does not skip blanks, a "no letter follows" check
    // would otherwise fail there.
    FText.SetText(text + ' ');
    FRootSection->StartPos = FText.Position();
    FRootSection->StartLine = FText.Line();
    FRootSection->StartColumn = FText.Column();
    bool ok = false;
    try {
        ok = notion->Match(FRootSection.get());
    } catch (const ELimit& limit) {
        FErrorMessage = limit.Message;
        // The exception skipped the commits and restores of the links it passed through, so their
        // marks and the iterator's saved positions are cleared by hand for the next parse.
        clearNotionMarks(FRoot.get());
        FText.ClearSaved();
        ok = false;
    }
    // The remembered failures hold for this text only and must not answer for the next one.
    ResetFailures(0);
    if (!ok) {
        FCreated.clear();
        return false;
    }
    FRootSection->EndPos = FText.Position();
    FRootSection->EndLine = FText.Line();
    FRootSection->EndColumn = FText.Column();
    // Linking waits until the match is final, so backtracking has no child lists to undo. Siblings
    // were appended as they completed, which leaves the children of a section in text order.
    for (auto& s : FCreated) {
        if (s->FParent)
            s->FParent->FChildren.push_back(s.get());
        s->FNotion->FSections.push_back(s.get());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Interface objects

void TNotifyEventChain::Add(THandler handler, void* target)
{
    for (auto& item : FItems)
        if (item.first == handler && item.second == target)
            return;
    FItems.emplace_back(handler, target);
}

void TNotifyEventChain::Remove(THandler handler, void* target)
{
    std::erase_if(FItems,
                  [&](const auto& item) { return item.first == handler && item.second == target; });
}

void TNotifyEventChain::Notify(void* sender) const
{
    // Works on a copy, so a handler may add or remove entries during the call without breaking the
    // loop. Such changes take effect from the next Notify.
    auto items = FItems;
    for (auto& item : items)
        item.first(item.second, sender);
}

// The sections belong to the parser, so an iterator may be read only until the next Parse or Reset
// destroys them. An index out of range gives null.
std::shared_ptr<ICommonParserNode> TCommonParserIterator::Current()
{
    if (FIndex < 0 || FIndex >= FSections.size())
        return nullptr;
    return std::make_shared<TCommonParserNode>(FSections[FIndex]->Text());
}

TCommonParserIteratorFactory::TCommonParserIteratorFactory(
    std::shared_ptr<TCommonParserImpl> parser)
    : FParser(parser)
{
    // The chain stores a plain pointer to this factory, so the destructor has to remove it. The
    // factory holds the parser weakly and does not keep it alive.
    parser->Chain().Add(&TCommonParserIteratorFactory::ParserReset, this);
}

TCommonParserIteratorFactory::~TCommonParserIteratorFactory()
{
    if (auto parser = FParser.lock())
        parser->Chain().Remove(&TCommonParserIteratorFactory::ParserReset, this);
}

// Called through the chain on Reset. From then on CreateIterator returns iterators without
// sections.
void TCommonParserIteratorFactory::ParserReset(void* target, void*)
{
    static_cast<TCommonParserIteratorFactory*>(target)->FValid = false;
}

// Returns an iterator even when there is nothing to walk: it is empty if the parser is gone, was
// reset or failed its last parse.
std::shared_ptr<ICommonParserIterator>
TCommonParserIteratorFactory::CreateIterator(const QByteArray& notion)
{
    QList<TParserSection*> sections;
    auto parser = FParser.lock();
    if (parser && FValid && !parser->ParseFailed())
        parser->Parser().RootSection()->CollectSections(notion, sections);
    return std::make_shared<TCommonParserIterator>(sections);
}

std::shared_ptr<TCommonParserImpl> TCommonParserImpl::Create()
{
    return Create(SqlPatternGrammar());
}

std::shared_ptr<TCommonParserImpl> TCommonParserImpl::Create(const QByteArray& grammar)
{
    std::shared_ptr<TCommonParserImpl> impl(new TCommonParserImpl);
    if (!grammar.isEmpty()) {
        try {
            impl->FParser.LoadGrammar(grammar);
        } catch (const ECommonParser&) {
            // The error stops here and the caller still gets a parser. Its root has no
            // alternatives, so each Parse reports failure through ParseFailed.
            impl->FParser.Clear();
        }
    }
    return impl;
}

void TCommonParserImpl::Parse(const QByteArray& text)
{
    FParseFailed = FParser.Parse(text) ? 0 : 1;
}

std::shared_ptr<ICommonParserIteratorFactory> TCommonParserImpl::GetIteratorFactory()
{
    // shared_from_this needs an object already owned by a shared_ptr, which Create provides.
    return std::make_shared<TCommonParserIteratorFactory>(shared_from_this());
}

// Clears the grammar as well as the sections, then tells the factories, so Parse fails afterwards
// until a grammar is loaded again.
void TCommonParserImpl::Reset()
{
    FParser.Clear();
    FChain.Notify(this);
}

} // namespace harlock
