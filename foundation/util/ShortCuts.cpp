/*
 * Converts keyboard shortcuts between three forms: a stored 16-bit word, a Qt key combination and
 * readable text. The virtual-key code in the word's low byte is the hub: text passes through
 * keyName and keyFromName, Qt keys through QtKeyToVirtualKey and VirtualKeyToQtKey. Both pairs
 * read the same constant tables, so a row added to kNamedKeys reaches text and Qt conversion
 * together. Modifier bits are handled apart from the key, and a key without a code makes the whole
 * result empty.
 */
#include "foundation/util/ShortCuts.h"

#include <QHash>
#include <QStringList>

#include <cstring>

namespace harlock {

namespace {

// One row ties a code to its Qt key and its text. Lookups take the first match, so a repeated
// code, key or text would hide the later row.
struct NamedKey {
    uint8_t vk;
    Qt::Key key;
    const char* text; // the platform's key name
};

// Keys whose code is not their character.
const NamedKey kNamedKeys[] = {
    {0x08, Qt::Key_Backspace, "BkSp"}, {0x09, Qt::Key_Tab, "Tab"},
    {0x0D, Qt::Key_Return, "Enter"},   {0x13, Qt::Key_Pause, "Pause"},
    {0x14, Qt::Key_CapsLock, "Caps Lock"}, {0x1B, Qt::Key_Escape, "Esc"},
    {0x20, Qt::Key_Space, "Space"},    {0x21, Qt::Key_PageUp, "PgUp"},
    {0x22, Qt::Key_PageDown, "PgDn"},  {0x23, Qt::Key_End, "End"},
    {0x24, Qt::Key_Home, "Home"},      {0x25, Qt::Key_Left, "Left"},
    {0x26, Qt::Key_Up, "Up"},          {0x27, Qt::Key_Right, "Right"},
    {0x28, Qt::Key_Down, "Down"},      {0x2C, Qt::Key_Print, "Print"},
    {0x2D, Qt::Key_Insert, "Ins"},     {0x2E, Qt::Key_Delete, "Del"},
    {0x5D, Qt::Key_Menu, "Apps"},      {0x90, Qt::Key_NumLock, "Num Lock"},
    {0x91, Qt::Key_ScrollLock, "Scroll Lock"},
    {0xBA, Qt::Key_Semicolon, ";"},    {0xBB, Qt::Key_Equal, "="},
    {0xBC, Qt::Key_Comma, ","},        {0xBD, Qt::Key_Minus, "-"},
    {0xBE, Qt::Key_Period, "."},       {0xBF, Qt::Key_Slash, "/"},
    {0xC0, Qt::Key_QuoteLeft, "`"},    {0xDB, Qt::Key_BracketLeft, "["},
    {0xDC, Qt::Key_Backslash, "\\"},   {0xDD, Qt::Key_BracketRight, "]"},
    {0xDE, Qt::Key_Apostrophe, "'"},
};

// Numeric pad: VK_NUMPAD0..9 0x60..0x69, then * + (separator) - . /
const Qt::Key kPadOps[] = {Qt::Key_Asterisk, Qt::Key_Plus, Qt::Key_unknown,
                           Qt::Key_Minus, Qt::Key_Period, Qt::Key_Slash};
// Runs parallel to kPadOps, both indexed by vk - 0x6A; the empty entry at index 2 keeps the later
// ones in step.
const char* const kPadOpNames[] = {"Num *", "Num +", "", "Num -", "Num Del", "Num /"};

// Other spellings accepted on reading.
const QHash<QString, uint8_t>& aliases()
{
    static const QHash<QString, uint8_t> map = {
        {"backspace", 0x08}, {"return", 0x0D}, {"escape", 0x1B}, {"pageup", 0x21},
        {"pagedown", 0x22},  {"insert", 0x2D}, {"delete", 0x2E}, {"menu", 0x5D},
        {"page up", 0x21},   {"page down", 0x22},
    };
    return map;
}

QString keyName(uint8_t vk)
{
    for (const NamedKey& k : kNamedKeys)
        if (k.vk == vk)
            return QString::fromLatin1(k.text);
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return QString(QChar(vk));
    if (vk >= 0x60 && vk <= 0x69)
        return QStringLiteral("Num %1").arg(vk - 0x60);
    if (vk >= 0x6A && vk <= 0x6F)
        return QString::fromLatin1(kPadOpNames[vk - 0x6A]);
    // The offset is one below the first code, so 0x70 gives F1 and 0x87 gives F24.
    if (vk >= 0x70 && vk <= 0x87)
        return QStringLiteral("F%1").arg(vk - 0x6F);
    return {};
}

// Reverse of keyName: tries the table, the aliases, a single character, the F keys and the pad
// names in turn. The result 0 means unknown, which works because no key here has that code.
uint8_t keyFromName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    for (const NamedKey& k : kNamedKeys)
        if (name.compare(QLatin1String(k.text), Qt::CaseInsensitive) == 0)
            return k.vk;
    const auto alias = aliases().find(name.toLower());
    if (alias != aliases().end())
        return *alias;
    if (name.size() == 1) {
        const QChar c = name.at(0).toUpper();
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return uint8_t(c.unicode());
    }
    // Needs two characters or more, so a plain F has already been taken as the letter above. F5
    // gives 0x6F + 5 = 0x74.
    if (name.size() >= 2 && (name[0] == QLatin1Char('F') || name[0] == QLatin1Char('f'))) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24)
            return uint8_t(0x6F + n);
    }
    // The pad names are rebuilt through keyName, so their spelling stays in one place.
    for (int vk = 0x60; vk <= 0x6F; ++vk)
        if (name.compare(keyName(uint8_t(vk)), Qt::CaseInsensitive) == 0 && !keyName(uint8_t(vk)).isEmpty())
            return uint8_t(vk);
    return 0;
}

} // namespace

int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool pad = modifiers.testFlag(Qt::KeypadModifier);
    // Must come before the plain digits: pad and main-row digits share a Qt key and differ only by
    // the modifier. Key_5 gives 0x65 with it and 0x35 without. Pad keys not matched here, such as
    // the arrows, fall through to the common lookups.
    if (pad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 0x60 + (qtKey - Qt::Key_0);
        for (int i = 0; i < 6; ++i)
            if (kPadOps[i] == qtKey && qtKey != Qt::Key_unknown)
                return 0x6A + i;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // same codes as the characters
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    // Qt tells the pad's Enter from Return; both share one code here, so it converts back as
    // Key_Return.
    if (qtKey == Qt::Key_Enter)
        return 0x0D;
    if (qtKey == Qt::Key_Backtab)
        return 0x09;
    for (const NamedKey& k : kNamedKeys)
        if (k.key == qtKey)
            return k.vk;
    return 0;
}

QKeyCombination VirtualKeyToQtKey(uint8_t vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return QKeyCombination(Qt::Key(vk));
    if (vk >= 0x60 && vk <= 0x69)
        return QKeyCombination(Qt::KeypadModifier, Qt::Key(Qt::Key_0 + (vk - 0x60)));
    if (vk >= 0x6A && vk <= 0x6F && kPadOps[vk - 0x6A] != Qt::Key_unknown)
        return QKeyCombination(Qt::KeypadModifier, kPadOps[vk - 0x6A]);
    if (vk >= 0x70 && vk <= 0x87)
        return QKeyCombination(Qt::Key(Qt::Key_F1 + (vk - 0x70)));
    for (const NamedKey& k : kNamedKeys)
        if (k.vk == vk)
            return QKeyCombination(k.key);
    return QKeyCombination(Qt::Key_unknown);
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut)
{
    const QKeyCombination key = VirtualKeyToQtKey(uint8_t(shortCut & 0xFF));
    if (shortCut == scNone || key.key() == Qt::Key_unknown)
        return {};
    // Starts from the key's own modifiers so that the keypad flag survives: 0x4065 becomes Ctrl
    // with keypad 5.
    Qt::KeyboardModifiers mods = key.keyboardModifiers();
    if (shortCut & scShift)
        mods |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        mods |= Qt::ControlModifier;
    if (shortCut & scAlt)
        mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, key.key()));
}

TShortCut KeyCombinationToShortCut(QKeyCombination combination)
{
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    // The stored form has no Meta bit: such a key cannot be bound.
    if (mods & Qt::MetaModifier)
        return scNone;
    // The modifiers go along because the keypad flag among them selects the pad codes.
    const int vk = QtKeyToVirtualKey(combination.key(), mods);
    if (vk == 0)
        return scNone;
    TShortCut sc = TShortCut(vk);
    // Shift+Tab arrives as Backtab.
    if ((mods & Qt::ShiftModifier) || combination.key() == Qt::Key_Backtab)
        sc |= scShift;
    if (mods & Qt::ControlModifier)
        sc |= scCtrl;
    if (mods & Qt::AltModifier)
        sc |= scAlt;
    return sc;
}

TShortCut KeySequenceToShortCut(const QKeySequence& sequence)
{
    // A word holds one stroke, so an empty sequence or a chord of several strokes cannot be
    // stored.
    if (sequence.count() != 1)
        return scNone;
    return KeyCombinationToShortCut(sequence[0]);
}

TShortCut TextToShortCut(const QString& text)
{
    QString rest = text.trimmed();
    TShortCut mods = 0;
    // Strips prefixes until a full pass finds none, which allows any order. For "shift+ctrl+c" the
    // bits add up to 0x6000, the rest is "c" (0x43) and the word is 0x6043.
    for (;;) {
        bool found = false;
        for (const auto& [name, bit] : {std::pair{"shift+", scShift}, std::pair{"ctrl+", scCtrl},
                                        std::pair{"alt+", scAlt}}) {
            // Something must remain after the prefix. A lone "Ctrl+" is therefore left whole,
            // matches no key name and ends as scNone.
            if (rest.size() > int(strlen(name)) && rest.startsWith(QLatin1String(name), Qt::CaseInsensitive)) {
                mods |= bit;
                rest = rest.mid(int(strlen(name)));
                found = true;
            }
        }
        if (!found)
            break;
    }
    const uint8_t vk = keyFromName(rest);
    return vk ? TShortCut(vk | mods) : scNone;
}

QString ShortCutToText(TShortCut shortCut)
{
    // Only the low byte names the key. An unnamed key gives empty text even when modifiers are
    // set, so no bare "Ctrl+" is returned; 0x602E gives "Shift+Ctrl+Del".
    const QString name = keyName(uint8_t(shortCut & 0xFF));
    if (shortCut == scNone || name.isEmpty())
        return {};
    QString text;
    if (shortCut & scShift)
        text += QLatin1String("Shift+");
    if (shortCut & scCtrl)
        text += QLatin1String("Ctrl+");
    if (shortCut & scAlt)
        text += QLatin1String("Alt+");
    return text + name;
}

} // namespace harlock
