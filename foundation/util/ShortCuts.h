#pragma once

#include <QKeySequence>
#include <QString>

#include <cstdint>

namespace harlock {

// A stored shortcut word: virtual key in the low byte plus the modifier bits.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// Virtual key code <-> Qt key (numeric pad keys carry Qt::KeypadModifier). 0 / Qt::Key_unknown
// when the other side has no counterpart.
int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
QKeyCombination VirtualKeyToQtKey(uint8_t vk);

// Shortcut word <-> key combination; scNone / an empty sequence when not expressible
// (a key without a virtual-key code, or one held with Meta).
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
TShortCut KeySequenceToShortCut(const QKeySequence& sequence);
TShortCut KeyCombinationToShortCut(QKeyCombination combination);

// Text forms as the forms and settings write them ("Shift+Ctrl+C", "Ctrl+Alt+0", "Shift+Del",
// "Ctrl+Ins", "Ctrl+Space"); modifiers in any order, names without case. scNone for unknown text.
TShortCut TextToShortCut(const QString& text);
// "Shift+Ctrl+C" order as the platform writes it; empty for scNone.
QString ShortCutToText(TShortCut shortCut);

} // namespace harlock
