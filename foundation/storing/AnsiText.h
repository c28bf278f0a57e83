#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace harlock {

// Conversion between 8-bit text in the system code page and wide text. UTF-8
// until the code-page layer installs its converters.
struct TAnsiTextHooks {
    std::function<QString(const QByteArray&)> ToWide;
    std::function<QByteArray(const QString&)> ToAnsi;
};

TAnsiTextHooks& AnsiTextHooks();

QString AnsiToWide(const QByteArray& text);
QByteArray WideToAnsi(const QString& text);
// Upper case of 8-bit text (ASCII letters directly, other text through the
// wide form); names are hashed and compared without case by this rule.
QByteArray AnsiUpperCase(const QByteArray& text);
// True when both texts are equal without regard to case (by AnsiUpperCase).
bool AnsiSameText(const QByteArray& a, const QByteArray& b);

} // namespace harlock
