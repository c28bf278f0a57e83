#include "sqlparse/script/WideTextSource.h"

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

std::unique_ptr<TWideTextSource> DecodeWholeDevice(QIODevice* device, uint8_t,
                                                   std::function<bool()>)
{
    const QByteArray bytes = device->readAll();
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    return std::make_unique<TStringTextSource>(std::move(text));
}

} // namespace

TTextSourceFactory& ScriptTextSourceFactory()
{
    static TTextSourceFactory factory = DecodeWholeDevice;
    return factory;
}

std::unique_ptr<TWideTextSource> CreateScriptTextSource(QIODevice* device, uint8_t charset,
                                                        std::function<bool()> canContinue)
{
    if (!device)
        return nullptr;
    TTextSourceFactory& factory = ScriptTextSourceFactory();
    return factory ? factory(device, charset, std::move(canContinue))
                   : DecodeWholeDevice(device, charset, std::move(canContinue));
}

} // namespace harlock
