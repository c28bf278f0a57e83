/*
 * Converts shortcuts between Qt key combinations, a 16-bit stored value and text such as "Ctrl+C".
 * The stored value is the meeting point: its low byte holds the key code and its high bits the
 * modifiers, and the two parts are converted separately. Letters, digits and function keys are
 * computed from their ranges; other keys are looked up in one table that serves both Qt keys and
 * texts. A key code of 0 means that no key was found and makes the whole shortcut none.
 */
#include "settings/ShortcutKeys.h"

#include <QHash>
#include <QStringList>

#include <utility>

namespace harlock {

namespace {

// Lookups take the first matching row, so codes, keys and texts must each stay unique for a value
// to convert there and back.
struct TKeyRow {
    uint8_t Code;
    Qt::Key Key;
    const char* Text;
};

// Keys other than letters, digits and F1-F24.
const TKeyRow kKeyRows[] = {
    {0x08, Qt::Key_Backspace, "BkSp"},   {0x09, Qt::Key_Tab, "Tab"},
    {0x0D, Qt::Key_Return, "Enter"},     {0x13, Qt::Key_Pause, "Pause"},
    {0x1B, Qt::Key_Escape, "Esc"},       {0x20, Qt::Key_Space, "Space"},
    {0x21, Qt::Key_PageUp, "PgUp"},      {0x22, Qt::Key_PageDown, "PgDn"},
    {0x23, Qt::Key_End, "End"},          {0x24, Qt::Key_Home, "Home"},
    {0x25, Qt::Key_Left, "Left"},        {0x26, Qt::Key_Up, "Up"},
    {0x27, Qt::Key_Right, "Right"},      {0x28, Qt::Key_Down, "Down"},
    {0x2D, Qt::Key_Insert, "Ins"},       {0x2E, Qt::Key_Delete, "Del"},
    {0x6A, Qt::Key_Asterisk, "Num *"},   {0x6B, Qt::Key_Plus, "Num +"},
    {0x6D, Qt::Key_Minus, "Num -"},      {0x6F, Qt::Key_Slash, "Num /"},
    {0xBA, Qt::Key_Semicolon, ";"},      {0xBB, Qt::Key_Equal, "="},
    {0xBC, Qt::Key_Comma, ","},          {0xBE, Qt::Key_Period, "."},
    {0xC0, Qt::Key_QuoteLeft, "`"},      {0xDB, Qt::Key_BracketLeft, "["},
    {0xDC, Qt::Key_Backslash, "\\"},     {0xDD, Qt::Key_BracketRight, "]"},
    {0xDE, Qt::Key_Apostrophe, "'"},
};

// Other texts accepted for keys.
const std::pair<const char*, uint8_t> kKeyAliases[] = {
    {"Backspace", 0x08}, {"Return", 0x0D}, {"Escape", 0x1B}, {"PageUp", 0x21},
    {"PageDown", 0x22},  {"Insert", 0x2D}, {"Delete", 0x2E},
};

QString KeyText(uint8_t code)
{
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return QString(QLatin1Char(char(code)));
    // 0x70 to 0x87 are F1 to F24, so 0x74 gives "F5".
    if (code >= 0x70 && code <= 0x87)
        return QStringLiteral("F") + QString::number(code - 0x70 + 1);
    for (const TKeyRow& row : kKeyRows)
        if (row.Code == code)
            return QString::fromLatin1(row.Text);
    return {};
}

uint8_t KeyCodeOfText(const QString& text)
{
    // Letters and digits are their own codes, in either case: "c" gives 0x43.
    if (text.size() == 1) {
        const QChar c = text.front().toUpper();
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return uint8_t(c.toLatin1());
    }
    // At least two characters, as a lone "F" is the letter. "F25" fails the range, matches no
    // table text and ends as 0.
    if (text.size() >= 2 && text.front().toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int n = text.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24)
            return uint8_t(0x70 + n - 1);
    }
    for (const TKeyRow& row : kKeyRows)
        if (text.compare(QLatin1String(row.Text), Qt::CaseInsensitive) == 0)
            return row.Code;
    for (const auto& [alias, code] : kKeyAliases)
        if (text.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
            return code;
    return 0;
}

} // namespace

inline namespace settings_keys {

uint8_t QtKeyToVirtualKey(Qt::Key key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint8_t('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint8_t('A' + (key - Qt::Key_A));
    // Qt numbers these keys consecutively, so the offset gives the code: Key_F5 is 4 past Key_F1,
    // hence 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint8_t(0x70 + (key - Qt::Key_F1));
    // The keypad's Enter shares the code of Return, so VirtualKeyToQtKey gives it back as
    // Key_Return.
    if (key == Qt::Key_Enter)
        return 0x0D;
    // The code is that of plain Tab; QtKeyToShortCut adds the Shift bit.
    if (key == Qt::Key_Backtab)
        return 0x09;
    for (const TKeyRow& row : kKeyRows)
        if (row.Key == key)
            return row.Code;
    return 0;
}

Qt::Key VirtualKeyToQtKey(uint8_t code)
{
    if (code >= '0' && code <= '9')
        return Qt::Key(Qt::Key_0 + (code - '0'));
    if (code >= 'A' && code <= 'Z')
        return Qt::Key(Qt::Key_A + (code - 'A'));
    if (code >= 0x70 && code <= 0x87)
        return Qt::Key(Qt::Key_F1 + (code - 0x70));
    for (const TKeyRow& row : kKeyRows)
        if (row.Code == code)
            return row.Key;
    return Qt::Key_unknown;
}

TShortCut QtKeyToShortCut(QKeyCombination key)
{
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    if (modifiers & Qt::MetaModifier)
        return 0;
    const uint8_t code = QtKeyToVirtualKey(key.key());
    if (code == 0)
        return 0;
    // Ctrl+C builds 0x43 | 0x4000 = 0x4043, and 0x6043 with Shift as well. Qt's keypad modifier is
    // left out of the result.
    TShortCut result = code;
    // Shift+Tab arrives as Backtab.
    if ((modifiers & Qt::ShiftModifier) || key.key() == Qt::Key_Backtab)
        result |= scShift;
    if (modifiers & Qt::ControlModifier)
        result |= scCtrl;
    if (modifiers & Qt::AltModifier)
        result |= scAlt;
    return result;
}

QKeyCombination ShortCutToQtKey(TShortCut shortCut)
{
    // An unknown code ends as Key_unknown even when modifier bits are set, and the modifiers are
    // dropped with it.
    const Qt::Key key = shortCut ? VirtualKeyToQtKey(uint8_t(shortCut & 0xFF)) : Qt::Key_unknown;
    if (key == Qt::Key_unknown)
        return QKeyCombination(Qt::Key_unknown);
    Qt::KeyboardModifiers modifiers;
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    return QKeyCombination(modifiers, key);
}

TShortCut TextToShortCut(const QString& text)
{
    TShortCut modifiers = 0;
    QString rest = text.trimmed();
    for (;;) {
        const qsizetype plus = rest.indexOf(QLatin1Char('+'));
        // A plus at the front or at the very end belongs to the key: in "Ctrl+Num +" the first
        // round takes Ctrl and the second stops with "Num +".
        if (plus <= 0 || plus == rest.size() - 1)
            break;
        const QString word = rest.left(plus).trimmed();
        if (word.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
            modifiers |= scShift;
        else if (word.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
            modifiers |= scCtrl;
        else if (word.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
            modifiers |= scAlt;
        else
            break;
        rest = rest.mid(plus + 1).trimmed();
    }
    // After an unknown word, as in "Foo+C", rest still holds that word, so no key is found and the
    // modifiers read so far are dropped.
    const uint8_t code = KeyCodeOfText(rest);
    return code ? TShortCut(code | modifiers) : TShortCut(0);
}

QString ShortCutToText(TShortCut shortCut)
{
    const QString key = KeyText(uint8_t(shortCut & 0xFF));
    if (shortCut == 0 || key.isEmpty())
        return {};
    // The order is fixed whatever order was typed: 0x6043 gives "Shift+Ctrl+C", which
    // TextToShortCut reads back.
    QString result;
    if (shortCut & scShift)
        result += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        result += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        result += QStringLiteral("Alt+");
    return result + key;
}

} // namespace settings_keys

} // namespace harlock
