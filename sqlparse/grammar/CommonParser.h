#pragma once

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace harlock {

// A recogniser driven by a grammar text: named rules ("notions") compiled once into a tree,
// matched by ordered choice with backtracking; the result is a tree of sections.

using TParserCharSet = std::bitset<256>;

class TCommonParser;
class TParserNotion;
class TParserSection;

class ECommonParser : public Exception {
public:
    ECommonParser(const QString& message, int32_t position = 0, int32_t line = 0,
                  int32_t column = 0)
        : Exception(message), FPosition(position), FLine(line), FColumn(column)
    {
    }
    int32_t Position() const { return FPosition; }
    int32_t Line() const { return FLine; }
    int32_t Column() const { return FColumn; }

private:
    int32_t FPosition, FLine, FColumn;
};
class ECharSetNotFound : public ECommonParser {
public:
    using ECommonParser::ECommonParser;
};
class EParserNotFound : public ECommonParser {
public:
    using ECommonParser::ECommonParser;
};
class EParserFormat : public ECommonParser {
public:
    using ECommonParser::ECommonParser;
};
class EParserListBounds : public ECommonParser {
public:
    using ECommonParser::ECommonParser;
};

class EStrIterator : public Exception {
public:
    using Exception::Exception;
};
class ERestorePosition : public EStrIterator {
public:
    using EStrIterator::EStrIterator;
};
class ECurrentPosition : public EStrIterator {
public:
    using EStrIterator::EStrIterator;
};

// Walks an 8-bit text keeping a 1-based position, line and column.
class TStrIterator {
public:
    void SetText(const QByteArray& text);
    const QByteArray& Text() const { return FText; }
    void ResetFurthest();

    char CurrentChar() const;
    bool AtEnd() const { return FPosition > FText.size(); }
    void Advance();
    void SkipWhile(const TParserCharSet& set);
    void SkipUntil(const TParserCharSet& set);
    void SkipCount(int32_t n);
    QByteArray CopyCount(int32_t n);
    QByteArray CopyWhile(const TParserCharSet& set);
    QByteArray CopyRange(int32_t from, int32_t count) const;

    void SavePosition();
    void RestorePosition();
    void DiscardPosition();
    void ClearSaved();
    void AssignTo(TStrIterator& other) const { other = *this; }

    int32_t Position() const { return FPosition; }
    int32_t Line() const { return FLine; }
    int32_t Column() const { return FColumn; }
    int32_t FurthestPosition() const { return FFurthestPos; }
    int32_t FurthestLine() const { return FFurthestLine; }
    int32_t FurthestColumn() const { return FFurthestColumn; }

private:
    struct TSaved {
        int32_t Position, Line, Column;
    };
    QByteArray FText;
    int32_t FPosition = 1;
    int32_t FLine = 1;
    int32_t FColumn = 1;
    std::vector<TSaved> FStack;
    int32_t FFurthestPos = 1;
    int32_t FFurthestLine = 1;
    int32_t FFurthestColumn = 1;
};

class TPatternLink {
public:
    enum TContinuation : uint8_t { cmNone = 0, cmOneOf = 1, cmOptional = 2, cmSequence = 3 };

    explicit TPatternLink(TParserNotion* owner) : FOwner(owner) {}
    virtual ~TPatternLink() = default;

    // Matches the link (spaces, element, repeat, negation, continuation) at the text iterator.
    bool Match(TParserSection* section);

    virtual bool MatchElement(TParserSection* section, TStrIterator& it) = 0;
    virtual void SavePosition();
    virtual void CommitPosition();
    virtual void RestorePosition();
    virtual void ResolveReferences();

    TParserNotion* Owner() const { return FOwner; }
    TPatternLink* GroupOwner() const { return FGroupOwner; }
    uint8_t Continuation() const { return FContinuation; }
    bool Repeat() const { return FRepeat; }
    bool Negation() const { return FNegation; }
    const std::vector<std::unique_ptr<TPatternLink>>& Links() const { return FLinks; }
    // Forgets the positions saved by a match that was broken off.
    void ClearMarks();

protected:
    friend class TParserNotion;
    TParserNotion* FOwner;
    TPatternLink* FGroupOwner = nullptr;
    uint8_t FContinuation = cmNone;
    bool FRepeat = false;
    bool FNegation = false;
    std::vector<std::unique_ptr<TPatternLink>> FLinks;
    std::vector<size_t> FMarks;

private:
    bool MatchGroup(TParserSection* section);
};

class TStringPatternLink : public TPatternLink {
public:
    TStringPatternLink(TParserNotion* owner, const QByteArray& text);
    bool MatchElement(TParserSection* section, TStrIterator& it) override;
    const QByteArray& String() const { return FString; }

private:
    QByteArray FString; // upper case
};

class TNotionPatternLink : public TPatternLink {
public:
    TNotionPatternLink(TParserNotion* owner, const QByteArray& name)
        : TPatternLink(owner), FNotionName(name)
    {
    }
    bool MatchElement(TParserSection* section, TStrIterator& it) override;
    void ResolveReferences() override;
    const QByteArray& NotionName() const { return FNotionName; }
    TParserNotion* Notion() const { return FNotion; }

private:
    QByteArray FNotionName;
    TParserNotion* FNotion = nullptr;
};

class TCharSetPatternLink : public TPatternLink {
public:
    TCharSetPatternLink(TParserNotion* owner, const QByteArray& name)
        : TPatternLink(owner), FSetName(name)
    {
    }
    bool MatchElement(TParserSection* section, TStrIterator& it) override;
    void ResolveReferences() override;

private:
    QByteArray FSetName;
    const TParserCharSet* FSet = nullptr;
};

class TParserNotion {
public:
    TParserNotion(TCommonParser* parser, TParserNotion* parent, const QByteArray& name,
                  uint8_t skipSpaces);
    ~TParserNotion();

    TParserNotion* FindNotion(const QByteArray& path);
    TParserNotion* GetNotion(int index) const;
    int NotionCount() const { return int(FNotions.size()); }
    int SectionCount() const { return int(FSections.size()); }
    TParserSection* GetSection(int index) const;
    const QByteArray& Name() const { return FName; }
    QByteArray PathName() const;
    TParserNotion* Parent() const { return FParent; }
    bool SkipSpaces() const { return FSkipSpaces != 0; }
    bool Hidden() const { return !FName.isEmpty() && FName[0] >= '0' && FName[0] <= '9'; }
    TCommonParser* Parser() const { return FParser; }

    // Scope look-ups: this notion, then its parents.
    TParserNotion* LookupNotion(const QByteArray& name) const;
    const TParserCharSet* LookupCharSet(const QByteArray& name) const;

    bool Match(TParserSection* section);
    TParserNotion* SpaceNotion();
    const std::vector<std::unique_ptr<TPatternLink>>& Alternatives() const
    {
        return FAlternatives;
    }

private:
    friend class TCommonParser;
    friend class TPatternLink;
    bool MatchAlternatives(TParserSection* section);
    void ReadBody(TStrIterator& it);
    void ReadCharSet(TStrIterator& it);
    std::unique_ptr<TPatternLink> ReadLink(TStrIterator& it, TPatternLink* groupOwner);
    void Resolve();
    void ClearSections();

    TCommonParser* FParser;
    TParserNotion* FParent;
    std::vector<std::pair<QByteArray, TParserCharSet>> FCharSets;
    std::vector<std::unique_ptr<TParserNotion>> FNotions;
    std::vector<std::unique_ptr<TPatternLink>> FAlternatives;
    std::vector<TParserSection*> FSections;
    QByteArray FName;
    uint8_t FSkipSpaces;
    TParserNotion* FSpace = nullptr;
    bool FSpaceResolved = false;
    uint32_t FId = 0; // number of the notion in its parser
};

class TParserSection {
public:
    TParserSection(TCommonParser* parser, TParserSection* parent, TParserNotion* notion)
        : FParser(parser), FParent(parent), FNotion(notion)
    {
    }

    int Count() const { return int(FChildren.size()); }
    TParserSection* GetItem(int index) const;
    TParserSection* FindChild(const QByteArray& name) const;
    // order 0: depth first, children before their parent; 1: breadth first;
    // 2: the section itself first, then each child's subtree children first.
    TParserSection* FindSection(const QByteArray& name, int order = 0);
    void CollectSections(const QByteArray& name, QList<TParserSection*>& list);
    QByteArray Text() const;

    TParserSection* Parent() const { return FParent; }
    TParserNotion* Notion() const { return FNotion; }
    QByteArray Name() const;
    int32_t StartPos = 0, StartLine = 0, StartColumn = 0;
    int32_t EndPos = 0, EndLine = 0, EndColumn = 0;

private:
    friend class TCommonParser;
    TCommonParser* FParser;
    TParserSection* FParent;
    TParserNotion* FNotion;
    std::vector<TParserSection*> FChildren; // owned by the parser
};

class TCommonParser {
public:
    TCommonParser();
    ~TCommonParser();
    TCommonParser(const TCommonParser&) = delete;
    TCommonParser& operator=(const TCommonParser&) = delete;

    void LoadGrammar(const QByteArray& grammar);
    void Clear();
    bool Parse(const QByteArray& text);
    bool ParseWith(const QByteArray& text, TParserNotion* notion);

    // Why the last parse was broken off (nesting or work beyond the parser's bounds);
    // empty when the text simply does not match.
    const QString& ErrorMessage() const { return FErrorMessage; }
    int32_t ErrorStart() const { return FRecStartPos; }
    int32_t ErrorPos() const { return FText.FurthestPosition(); }
    int32_t ErrorLine() const { return FText.FurthestLine(); }
    int32_t ErrorColumn() const { return FText.FurthestColumn(); }
    // Text of the furthest-right section matched.
    int32_t LastEndPos() const { return FRecEndPos; }
    TParserNotion* LastNotion() const { return FRecNotion; }
    const QByteArray& LastPathName() const { return FRecPathName; }

    const QByteArray& GrammarText() const { return FGrammarText; }
    TParserNotion* RootNotion() const { return FRoot.get(); }
    TParserSection* RootSection() const { return FRootSection.get(); }
    // The parsed text, with the blank that parsing appends.
    const QByteArray& ParsedText() const { return FText.Text(); }

    // Used while matching.
    TStrIterator& TextIterator() { return FText; }
    size_t SectionMark() const { return FCreated.size(); }
    void ReleaseSections(size_t mark);
    void AppendSection(std::unique_ptr<TParserSection> section);

    // Deepest nesting of notions a parse may reach, and the most notion matches it may try
    // per character of text; beyond them the parse fails with ErrorMessage(). The grammar reads
    // its lists item after item (a repeated link), so nesting is brackets in brackets; the
    // stack the parse may take (kMaxStackBytes, or half of what the thread has left) bounds it
    // before the nesting bound does.
    // AddressSanitizer's frames, with a red zone around every local, are some seven times
    // larger: there the same lists need a stack as many times as large.
    static constexpr int kMaxNesting = 100000;
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t kStackFrameScale = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr size_t kStackFrameScale = 8;
#else
    static constexpr size_t kStackFrameScale = 1;
#endif
#else
    static constexpr size_t kStackFrameScale = 1;
#endif
    static constexpr size_t kMaxStackBytes = kStackFrameScale * (size_t(4) << 20);
    static constexpr int64_t kMaxStepsPerChar = 20000;
    static constexpr int64_t kMinSteps = 2000000;

private:
    friend class TParserNotion;
    struct ELimit {
        QString Message;
    };
    bool DoParse(const QByteArray& text, TParserNotion* notion);
    void ResetSections();
    uint32_t RegisterNotion() { return FNotionCount++; }
    // Refuses a grammar in which a notion can call itself before reading any text.
    void CheckLeftRecursion();
    bool KnownFailure(const TParserNotion* notion, int32_t position) const
    {
        if (!FFailedBits.empty()) {
            const uint64_t bit = uint64_t(position) * FNotionCount + notion->FId;
            return (FFailedBits[bit / 64] >> (bit % 64)) & 1;
        }
        return FFailed.count((uint64_t(notion->FId) << 32) | uint32_t(position)) != 0;
    }
    void AddFailure(const TParserNotion* notion, int32_t position)
    {
        if (!FFailedBits.empty()) {
            const uint64_t bit = uint64_t(position) * FNotionCount + notion->FId;
            FFailedBits[bit / 64] |= uint64_t(1) << (bit % 64);
            return;
        }
        FFailed.insert((uint64_t(notion->FId) << 32) | uint32_t(position));
    }
    void ResetFailures(qsizetype positions);
    // Up to this many (position, notion) pairs the failures are kept as bits.
    static constexpr uint64_t kMaxDenseFailureBits = uint64_t(1) << 28;
    void Enter();
    void Leave() { --FDepth; }

    TStrIterator FGrammar;
    TStrIterator FText;
    std::unique_ptr<TParserNotion> FRoot;
    std::unique_ptr<TParserSection> FRootSection;
    std::vector<std::unique_ptr<TParserSection>> FCreated;
    QByteArray FGrammarText;
    int32_t FRecStartPos = 0, FRecStartLine = 0, FRecStartColumn = 0;
    int32_t FRecEndPos = 0, FRecEndLine = 0, FRecEndColumn = 0;
    TParserNotion* FRecNotion = nullptr;
    QByteArray FRecPathName;
    QString FErrorMessage;
    // Notions known not to match at a position in this parse: matching depends only on the
    // position, so each failure is tried once (without it backtracking grows exponentially).
    std::unordered_set<uint64_t> FFailed;
    std::vector<uint64_t> FFailedBits;
    uint32_t FNotionCount = 0;
    int FDepth = 0;
    const char* FStackStart = nullptr;
    size_t FStackBudget = 0;
    int64_t FSteps = 0;
    int64_t FMaxSteps = 0;
};

// Interface objects through which the data-access layer reads a parse.

class ICommonParserNode {
public:
    virtual ~ICommonParserNode() = default;
    virtual QByteArray Text() const = 0;
};

class ICommonParserIterator {
public:
    virtual ~ICommonParserIterator() = default;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual std::shared_ptr<ICommonParserNode> Current() = 0;
    virtual bool Eof() const = 0;
};

class ICommonParserIteratorFactory {
public:
    virtual ~ICommonParserIteratorFactory() = default;
    virtual std::shared_ptr<ICommonParserIterator> CreateIterator(const QByteArray& notion) = 0;
};

class ICommonParser {
public:
    virtual ~ICommonParser() = default;
    virtual void Parse(const QByteArray& text) = 0;
    virtual std::shared_ptr<ICommonParserIteratorFactory> GetIteratorFactory() = 0;
    virtual void Reset() = 0;
};

// A list of (handler, target) pairs; each pair at most once.
class TNotifyEventChain {
public:
    using THandler = void (*)(void* target, void* sender);
    void Add(THandler handler, void* target);
    void Remove(THandler handler, void* target);
    void Notify(void* sender) const;
    int Count() const { return int(FItems.size()); }

private:
    std::vector<std::pair<THandler, void*>> FItems;
};

class TCommonParserNode : public ICommonParserNode {
public:
    explicit TCommonParserNode(const QByteArray& text) : FText(text) {}
    QByteArray Text() const override { return FText; }

private:
    QByteArray FText;
};

class TCommonParserImpl;

class TCommonParserIterator : public ICommonParserIterator {
public:
    explicit TCommonParserIterator(QList<TParserSection*> sections) : FSections(std::move(sections))
    {
    }
    void Next() override { ++FIndex; }
    void Prior() override
    {
        if (FIndex > 0)
            --FIndex;
    }
    std::shared_ptr<ICommonParserNode> Current() override;
    bool Eof() const override { return FIndex >= FSections.size(); }

private:
    QList<TParserSection*> FSections;
    qsizetype FIndex = -1;
};

class TCommonParserIteratorFactory : public ICommonParserIteratorFactory {
public:
    explicit TCommonParserIteratorFactory(std::shared_ptr<TCommonParserImpl> parser);
    ~TCommonParserIteratorFactory() override;
    std::shared_ptr<ICommonParserIterator> CreateIterator(const QByteArray& notion) override;

private:
    static void ParserReset(void* target, void* sender);
    std::weak_ptr<TCommonParserImpl> FParser;
    bool FValid = true;
};

class TCommonParserImpl : public ICommonParser,
                          public std::enable_shared_from_this<TCommonParserImpl> {
public:
    // Loaded with the SQLPATTERN grammar when it is available.
    static std::shared_ptr<TCommonParserImpl> Create();
    // Loaded with a given grammar (empty when it does not compile).
    static std::shared_ptr<TCommonParserImpl> Create(const QByteArray& grammar);

    void Parse(const QByteArray& text) override;
    std::shared_ptr<ICommonParserIteratorFactory> GetIteratorFactory() override;
    void Reset() override;

    bool ParseFailed() const { return FParseFailed != 0; }
    TCommonParser& Parser() { return FParser; }
    TNotifyEventChain& Chain() { return FChain; }

private:
    TCommonParserImpl() = default;
    TCommonParser FParser;
    TNotifyEventChain FChain;
    uint8_t FParseFailed = 0;
};

} // namespace harlock
