#pragma once

// The one way text goes into XML 1.0 (and the HTML pages written as it): "&", "<", ">"
// and the double quote as entities; characters XML 1.0 cannot carry (the controls but
// TAB, LF and CR, U+FFFE, U+FFFF and unpaired surrogates) are dropped, never written as
// a character reference a reader would refuse. In attribute values TAB, LF and CR become
// "&#9;", "&#10;" and "&#13;", which parsers keep; element text keeps them as they are.

#include <QString>
#include <QStringView>

namespace harlock {

enum class TXmlEscape { Text, Attribute };

// Whether XML 1.0 can hold the code point.
bool IsXmlChar(char32_t c);
void AppendXmlEscaped(QString& out, QStringView text, TXmlEscape mode = TXmlEscape::Text);
QString XmlEscaped(const QString& text, TXmlEscape mode = TXmlEscape::Text);
// Only the characters XML cannot hold dropped; markup stays (text that is markup).
QString XmlCharsOnly(const QString& text);
void AppendXmlChars(QString& out, QStringView text);

} // namespace harlock
