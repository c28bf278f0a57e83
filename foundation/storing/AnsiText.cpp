/*
 * Converts and compares 8-bit text without regard to case. Pure ASCII takes a direct path, while
 * other text goes through the wide form by the installed hooks or UTF-8.
 */
#include "foundation/storing/AnsiText.h"

namespace harlock {

namespace {

bool IsAscii(const QByteArray& text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
    // ASCII.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

TAnsiTextHooks& AnsiTextHooks()
{
    static TAnsiTextHooks hooks;
    return hooks;
}

QString AnsiToWide(const QByteArray& text)
{
    const auto& hooks = AnsiTextHooks();
    return hooks.ToWide ? hooks.ToWide(text) : QString::fromUtf8(text);
}

QByteArray WideToAnsi(const QString& text)
{
    const auto& hooks = AnsiTextHooks();
    return hooks.ToAnsi ? hooks.ToAnsi(text) : text.toUtf8();
}

QByteArray AnsiUpperCase(const QByteArray& text)
{
    if (IsAscii(text))
        return text.toUpper();
    return WideToAnsi(AnsiToWide(text).toUpper());
}

bool AnsiSameText(const QByteArray& a, const QByteArray& b)
{
    // Without the size test "ab" would equal "abc".
    if (IsAscii(a) && IsAscii(b))
        return a.size() == b.size() && qstrnicmp(a.constData(), b.constData(), a.size()) == 0;
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

} // namespace harlock
