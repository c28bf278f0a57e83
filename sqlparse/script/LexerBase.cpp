/*
 * Supplies the position keeping, peeking and node pool that concrete lexers build on; they add
 * ReadLexeme. SetSource resets the state and points at text that stays with the caller, then
 * ReadLexeme advances through NextChar, which keeps line and column in step. Positions are 1-based
 * while FText is indexed from 0, hence the recurring minus one. Nodes come from the pool and are
 * handed out again after a reset, so node pointers must not be kept beyond it.
 */
#include "sqlparse/script/LexerBase.h"

namespace harlock {

// Slots are handed out in order. A slot left from before the reset is reused if its kind matches;
// otherwise the old object is destroyed and replaced, so the caller must clear the old contents,
// as NewLexValue does through ResetToken.
TAutoFree* TAutoFreeContainer::TakeItem(uint8_t kind,
                                        const std::function<std::unique_ptr<TAutoFree>()>& make)
{
    if (FNextIndex >= int32_t(FItems.size()))
        FItems.reserve(FItems.size() + Growth);
    if (FNextIndex < int32_t(FItems.size())) {
        auto& slot = FItems[size_t(FNextIndex)];
        if (!slot || slot->Kind != kind) {
            slot = make();
            slot->Kind = kind;
            slot->Owner = this;
        }
        ++FNextIndex;
        return slot.get();
    }
    FItems.push_back(make());
    FItems.back()->Kind = kind;
    FItems.back()->Owner = this;
    ++FNextIndex;
    return FItems.back().get();
}

// Widens the parent's span to cover the child, with 0 meaning not set. A parent at 10 to 14 that
// gets a child at 5 to 20 becomes 5 to 20.
void TLexValue::AddChild(TLexValue* child)
{
    if (!child)
        return;
    if (Children.size() == Children.capacity())
        Children.reserve(Children.size() + 128);
    Children.push_back(child);
    if (child->StartPosition > 0 && (StartPosition == 0 || child->StartPosition < StartPosition))
        StartPosition = child->StartPosition;
    if (child->EndPosition > EndPosition)
        EndPosition = child->EndPosition;
}

TLexerTextProvider& ThreadLexerTextProvider()
{
    static thread_local TLexerTextProvider provider;
    return provider;
}

TLexer::TLexer() : FTerminator(QStringLiteral(";")) {}

TLexer::~TLexer() = default;

void TLexer::Reset()
{
    ResetContainer();
    FQuotedIdentifier = false;
    FCondition = false;
    FInsideDirective = false;
    FPeekMode = false;
    FPeekValid = false;
}

void TLexer::ResetToken(TLexValue* value, bool clear)
{
    if (!value)
        return;
    value->ClearChildren();
    if (clear) {
        value->StartPosition = value->EndPosition = 0;
        value->Line = value->Column = value->Code = 0;
    } else {
        value->StartPosition = FTokenStart;
        value->EndPosition = TokenEnd();
        value->Line = FLine;
        value->Column = FTokenStartColumn;
        value->Code = FCurrentCode;
    }
    value->Source = this;
}

TLexValue* TLexer::CreateLexValue() const
{
    return new TLexValue;
}

TLexValue* TLexer::NewLexValue(uint8_t kind)
{
    auto* value = static_cast<TLexValue*>(
        TakeItem(kind, [this] { return std::unique_ptr<TAutoFree>(CreateLexValue()); }));
    ResetToken(value, false);
    return value;
}

void TLexer::SetSource(const char16_t* text, int64_t length)
{
    Reset();
    FText = text;
    // A length of 0 means text ended by a null character, which is measured here.
    if (length == 0 && text)
        while (text[length])
            ++length;
    FTextLength = length;
    Rewind(1);
}

void TLexer::SetSource(const QString& text)
{
    SetSource(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    FTextLength = text.size();
}

// Line and column restart at 1 whatever the position, so they count from the place rewound to.
void TLexer::Rewind(int64_t position)
{
    FCurrentPosition = FTokenStart = position;
    FTokenEnd = position;
    FLine = 1;
    FColumn = FTokenStartColumn = 1;
    FLineStart = 1;
    FQuotedIdentifier = false;
    FCondition = false;
    FInsideDirective = false;
    FPreviousCode = FCurrentCode = 0;
    FPeekValid = false;
}

TLexer::TState TLexer::SaveState() const
{
    return {FCurrentPosition, FTokenStart,       FTokenEnd,     FLineStart,   FLine,
            FColumn,          FTokenStartColumn, FPreviousCode, FCurrentCode, FQuotedIdentifier};
}

void TLexer::RestoreState(const TState& s)
{
    FCurrentPosition = s.Position;
    FTokenStart = s.TokenStart;
    FTokenEnd = s.TokenEnd;
    FLineStart = s.LineStart;
    FLine = s.Line;
    FColumn = s.Column;
    FTokenStartColumn = s.TokenColumn;
    FPreviousCode = s.PreviousCode;
    FCurrentCode = s.CurrentCode;
    FQuotedIdentifier = s.QuotedIdentifier;
}

// Reads a token ahead and puts the position back. The state after the token is kept in FPeekAfter,
// so that TakePeeked can jump there without a second read, as long as the position is still the
// one peeked from.
int32_t TLexer::PeekLexeme(QString* text)
{
    const TState state = SaveState();
    const bool peek = FPeekMode;
    FPeekMode = true;
    const int32_t code = ReadLexeme();
    FPeekStart = FTokenStart;
    FPeekEnd = TokenEnd();
    // Plain tokens only: directives and conditional text change more than the position.
    FPeekValid = !peek && code > 0 && code != lxBlank && code != lxDirective;
    if (FPeekValid) {
        FPeekFrom = state.Position;
        FPeekCode = code;
        FPeekAfter = SaveState();
    }
    if (text)
        *text = GetTokenText();
    FPeekMode = peek;
    RestoreState(state);
    return code;
}

// Past the end of the text: the thread's text provider may give more.
char16_t TLexer::PeekCharBeyond(int64_t index)
{
    if (index >= FTextLength) {
        TLexerTextProvider& provider = ThreadLexerTextProvider();
        if (provider)
            FTextLength = provider(FText, FTextLength);
    }
    if (index < 0 || index >= FTextLength || !FText)
        return 0;
    return FText[index];
}

// A null character inside the text is consumed like others; at the end, 0 comes back and the
// position stays, so repeated calls there do not run on.
char16_t TLexer::NextChar()
{
    const char16_t c = PeekChar();
    if (c == 0 && FCurrentPosition > FTextLength)
        return 0;
    ++FCurrentPosition;
    if (c == u'\n') {
        ++FLine;
        FLineStart = FCurrentPosition;
        FColumn = 1;
    } else if (c == u'\r') {
        FColumn = 1;
    } else {
        ++FColumn;
    }
    return c;
}

void TLexer::ScanWhile(const std::function<bool(char16_t)>& inSet)
{
    for (char16_t c = PeekChar(); c != 0 && inSet(c); c = PeekChar())
        NextChar();
}

QString TLexer::GetTokenText() const
{
    const int64_t end = TokenEnd();
    if (!FText || end <= FTokenStart)
        return QString();
    // The end is exclusive and cut to the text: start 3 and end 6 give three characters from
    // offset 2.
    return QString(reinterpret_cast<const QChar*>(FText + FTokenStart - 1),
                   qsizetype(std::min(end, FTextLength + 1) - FTokenStart));
}

QString TLexer::GetTokenTextUpper() const
{
    return GetTokenText().toUpper();
}

} // namespace harlock
