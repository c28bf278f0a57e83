#include "sqlparse/script/WideTextSource.h"

#include "foundation/charsets/EncoderStream.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace harlock {

QString TWideTextSource::ReadTextAt(int64_t count, int64_t position)
{
    QString text;
    if (count <= 0)
        return text;
    SetPosition(position);
    text.resize(count);
    const int64_t read = Read(reinterpret_cast<char16_t*>(text.data()), count);
    text.truncate(read);
    return text;
}

void TStringTextSource::SetPosition(int64_t position)
{
    FPosition = std::clamp<int64_t>(position, 0, FText.size());
}

int64_t TStringTextSource::Read(char16_t* destination, int64_t count)
{
    if (!destination || count <= 0)
        return 0;
    const int64_t n = std::min<int64_t>(count, FText.size() - FPosition);
    if (n <= 0)
        return 0;
    std::memcpy(destination, FText.constData() + FPosition, size_t(n) * sizeof(char16_t));
    FPosition += n;
    return n;
}

namespace {

// A script byte stream read through the encoder stream, so that scripts of any
// size are decoded piece by piece and can be read again from any position.
class TEncoderTextSource : public TWideTextSource {
public:
    explicit TEncoderTextSource(std::unique_ptr<TEncoderStream> stream) : FStream(std::move(stream)) {}

    int64_t GetPosition() const override { return FStream->Position(); }
    void SetPosition(int64_t position) override { FStream->SetPosition(position); }
    int64_t Read(char16_t* destination, int64_t count) override
    {
        return destination && count > 0 ? FStream->Read(reinterpret_cast<QChar*>(destination), count) : 0;
    }
    int64_t GetSize() override { return FStream->Size(); }
    bool IsAtEnd() override { return FStream->IsAtEnd(); }
    std::unique_ptr<TWideTextSource> CreateReader() override
    {
        // The same source and charset; each stream puts the shared device back
        // where its own text continues before it reads.
        auto stream =
            std::make_unique<TEncoderStream>(FStream->Source(), nullptr, FStream->CharsetType());
        stream->Strict = FStream->Strict;
        return std::make_unique<TEncoderTextSource>(std::move(stream));
    }

private:
    std::unique_ptr<TEncoderStream> FStream;
};

} // namespace

std::unique_ptr<TWideTextSource> CreateScriptTextSource(QIODevice* device, uint8_t charset,
                                                        std::function<bool()> canContinue)
{
    if (!device)
        return nullptr;
    auto type = TCharsetType(charset);
    // No charset chosen: UTF-16 with its byte-order mark, otherwise what the text looks like.
    if (type == ctUndefined && !device->peek(2).startsWith("\xFF\xFE") &&
        !device->peek(2).startsWith("\xFE\xFF")) {
        if (!DetectStreamCharset(device, type))
            type = ctUtf8;
        device->seek(0);
    }
    auto stream = std::make_unique<TEncoderStream>(device, nullptr, type);
    if (canContinue)
        stream->OnCanContinue = [canContinue](TEncoderStream*) { return canContinue(); };
    return std::make_unique<TEncoderTextSource>(std::move(stream));
}

} // namespace harlock
