#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace harlock {

// A read-only run of wide text addressed by 0-based character positions. The
// script parser reads scripts through it; the encoder stream of the charsets
// library is one implementation, a QString another.
class TWideTextSource {
public:
    virtual ~TWideTextSource() = default;

    virtual int64_t GetPosition() const = 0;
    virtual void SetPosition(int64_t position) = 0;
    // Reads up to count characters at the position into destination and
    // advances; answers the number read (0 at the end).
    virtual int64_t Read(char16_t* destination, int64_t count) = 0;
    // Size in characters.
    virtual int64_t GetSize() = 0;
    virtual bool IsAtEnd() = 0;
    // Another source over the same text with a position of its own, for reading
    // back text behind this one's position; none when the text cannot be read twice.
    virtual std::unique_ptr<TWideTextSource> CreateReader() { return nullptr; }

    // count characters from position; fewer at the end.
    QString ReadTextAt(int64_t count, int64_t position);
};

// Wide text held in memory.
class TStringTextSource : public TWideTextSource {
public:
    explicit TStringTextSource(QString text) : FText(std::move(text)) {}

    int64_t GetPosition() const override { return FPosition; }
    void SetPosition(int64_t position) override;
    int64_t Read(char16_t* destination, int64_t count) override;
    int64_t GetSize() override { return FText.size(); }
    bool IsAtEnd() override { return FPosition >= FText.size(); }
    std::unique_ptr<TWideTextSource> CreateReader() override
    {
        return std::make_unique<TStringTextSource>(FText);
    }

    const QString& Text() const { return FText; }

private:
    QString FText;
    int64_t FPosition = 0;
};

// The character stream of a script byte stream through the encoder stream:
// charset is the charset type ordinal (0: UTF-16 when the stream starts with a
// byte-order mark, otherwise detected); canContinue, when given, answers false
// once decoding is to stop.
std::unique_ptr<TWideTextSource> CreateScriptTextSource(QIODevice* device, uint8_t charset,
                                                        std::function<bool()> canContinue = {});

} // namespace harlock
