#pragma once

#include <QKeyCombination>
#include <QString>

#include <cstdint>

namespace harlock {

// A shortcut in its stored form: the virtual-key code in the low byte, plus
// 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt; 0 is none.
using TShortCut = uint16_t;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The conversions keep their own symbols: the control layer has functions of these names.
inline namespace settings_keys {

// The stored form of a Qt key with its modifiers; 0 for a key without a
// virtual-key code, or with the Meta modifier (which the stored form lacks).
TShortCut QtKeyToShortCut(QKeyCombination key);
// The Qt key of a stored shortcut; Qt::Key_unknown for 0 or an unknown code.
QKeyCombination ShortCutToQtKey(TShortCut shortCut);
// Key texts "Shift+Ctrl+C", "Ctrl+Alt+0", "F5", "Shift+Del", "Ctrl+Space"
// (modifiers in any order, case ignored); 0 when the text names no key.
TShortCut TextToShortCut(const QString& text);
// "Shift+Ctrl+C" style text; empty for 0.
QString ShortCutToText(TShortCut shortCut);

// The virtual-key code of a Qt key without modifiers, 0 when there is none.
uint8_t QtKeyToVirtualKey(Qt::Key key);
Qt::Key VirtualKeyToQtKey(uint8_t code);

} // namespace settings_keys

} // namespace harlock
