#pragma once

// The root of every form: language switching through a form localizer, Ctrl+W, the
// visual-state flags and the nested visual-change counter; and the help pages.

#include <QString>

namespace harlock {

// Opens the page "hs" + number + ".html" of the program's HTML help folder (the help base
// name, + "_" + the help language when that folder exists) in the desktop's browser; a
// missing page does nothing. Answers whether a page was opened.
bool ShowHelpTopic(int number);
// The folder of the help pages with a trailing "/".
QString HelpFolder();
// The language part of the help folder name (empty: the built-in language's pages).
void SetHelpLanguage(const QString& language);

} // namespace harlock
