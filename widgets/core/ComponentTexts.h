#pragma once

// The texts of the control layer's own dialogs and prompts (filter builder, custom filter,
// grouping prompt, date popup, bar menus and customization, message-box buttons). Each text
// has a language key and an English default; on every language change the program's
// language replaces them, and the controls read them when they build their texts.

#include <QString>

#include <span>

namespace harlock {

class TQCustomLanguageSource;

// One use of a text: the control's own name for it, the language key, the English default.
struct TComponentTextEntry {
    const char* Use;
    const char* Key;
    const char* Default;
};
// The fixed table: 210 uses in a fixed order, 194 distinct keys (some uses share one).
std::span<const TComponentTextEntry> ComponentTextTable();

// The present text of a key (its default until a language replaced it; the key itself for
// a key the table lacks).
QString ComponentText(const char* key);
// Takes the language's text of one key (the default when the language has none).
void LocalizeComponentText(const char* key, const char* defaultText);
// Replaces every text of the table from the active language (LocalizeMessage).
void LocalizeComponentTexts();
// Replaces the texts now and on every language change of source.
void AttachComponentTexts(TQCustomLanguageSource* source);

} // namespace harlock
