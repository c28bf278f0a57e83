// The default command table of the editors: 210 bindings of 176 commands in 15 categories.
#include "sqleditor/control/KeyMapping.h"

#include "metamodel/core/SingletonRegister.h"

#include <QHash>
#include <QStringList>

namespace harlock {

namespace {

// One command with its default keys. The pointers refer to string literals, so an entry owns
// nothing and is cheap to copy while the table is built. One entry can give several bindings,
// because LoadDefaultCommands calls Add once per group in keys: the row of id 7, "Home;Ctrl+Q,S",
// becomes one binding for Home and a second one for the chord Ctrl+Q,S.
struct DefaultEntry {
    // Also the key of the exception list in nameIdentifier, so a command listed there has to be
    // renumbered in both places. An id stands in one row; further keys of a command belong in that
    // row's keys text, not in a second row.
    int32_t id;
    // For an empty name LoadDefaultCommands hands Add an empty QString and looks up no
    // translation. An "&" stays in the English text that is handed on, but is left out of the
    // identifier derived from it.
    const char* name;        // empty: shown by its description
    // The identifier for translating the description is derived from this text, so rewording it
    // also changes the look-up: "Undo last change" is looked up as sUndoLastChange. An empty
    // description would be looked up as a bare "s".
    const char* description; // empty: the name without accelerator
    // The text is split at ";" before a group reaches TextToShortKeys, so a binding to the ";" key
    // itself cannot be written here. An empty text stands for a command without default keys,
    // which is still added.
    const char* keys;        // key groups separated by ";", keys of a chord by ","
};

// A heading and its commands. Categories and the rows in them are walked as written, and that
// becomes the order of the Add calls. The ids do not rise steadily (17 follows 20, and 1018 stands
// between 1002 and 1004), so sorting the rows by id would change that order.
struct DefaultCategory {
    // Written out rather than derived, yet equal to what textIdentifier makes of the text: "Page
    // scrolling" gives sPageScrolling. The exception list does not apply here, as it is keyed by
    // command ids.
    const char* id;
    const char* text;
    std::vector<DefaultEntry> entries;
};

// clang-format off
const std::vector<DefaultCategory>& defaultTable()
{
    // Built on the first call, once even when threads race for it, and then shared through the
    // const reference. The nested vectors are copied out of their initializer lists, a cost that
    // is paid this one time. Being built on first use, the table does not depend on the order in
    // which static objects of other source files are initialised.
    static const std::vector<DefaultCategory> table = {
        {"sCursorMoving", "Cursor moving", {
            {1, "&Left", "Move cursor left one char", "Left"},
            {2, "&Right", "Move cursor right one char", "Right"},
            {3, "&Up", "Move cursor up one line", "Up"},
            {4, "&Down", "Move cursor down one line", "Down"},
            {5, "Word Left", "Move cursor left one word", "Ctrl+Left"},
            {6, "Word Right", "Move cursor right one word", "Ctrl+Right"},
            {7, "Begin of Line", "Move cursor to beginning of line", "Home;Ctrl+Q,S"},
            {8, "End of Line", "Move cursor to end of line", "End;Ctrl+Q,D"},
            {9, "Page Up", "Move cursor up one page", "PgUp"},
            {10, "Page Down", "Move cursor down one page", "PgDn"},
            {11, "Page Left", "Move cursor left one page", ""},
            {12, "Page Right", "Move cursor right one page", ""},
            {13, "Top of Page", "Move cursor to top of page", "Ctrl+PgUp"},
            {14, "Bottom of Page", "Move cursor to bottom of page", "Ctrl+PgDn"},
            {15, "Begin of Text", "Move cursor to absolute beginning", "Ctrl+Home;Ctrl+Q,R"},
            {16, "End of Text", "Move cursor to absolute end", "Ctrl+End;Ctrl+Q,C"},
            {18, "First Char", "Move cursor to first char of line", ""},
            {19, "Last Char", "Move cursor to last char of line", ""},
            {20, "Left-up", "Move cursor left and up at line start", ""},
            {17, "", "Move cursor to specified position", ""},
        }},
        {"sTextSelection", "Text selection", {
            {101, "", "Move cursor and select left one char", "Shift+Left"},
            {102, "", "Move cursor and select right one char", "Shift+Right"},
            {103, "", "Move cursor and select up one line", "Shift+Up"},
            {104, "", "Move cursor and select down one line", "Shift+Down"},
            {105, "", "Move cursor and select left one word", "Ctrl+Shift+Left"},
            {106, "", "Move cursor and select right one word", "Ctrl+Shift+Right"},
            {107, "", "Move cursor and select to beginning of line", "Shift+Home"},
            {108, "", "Move cursor and select to end of line", "Shift+End"},
            {109, "", "Move cursor and select up one page", "Shift+PgUp"},
            {110, "", "Move cursor and select down one page", "Shift+PgDn"},
            {111, "", "Move cursor and select right one page", ""},
            {112, "", "Move cursor and select left one page", ""},
            {113, "", "Move cursor and select to top of page", "Ctrl+Shift+PgUp"},
            {114, "", "Move cursor and select to bottom of page", "Ctrl+Shift+PgDn"},
            {115, "", "Move cursor and select to absolute beginning", "Ctrl+Shift+Home"},
            {116, "", "Move cursor and select to absolute end", "Ctrl+Shift+End"},
            {118, "", "Move cursor and select to first char of line", ""},
            {119, "", "Move cursor and select to last char of line", ""},
            {120, "", "Move cursor and select left and up at line start", ""},
            {117, "", "Move cursor to specified position and select", ""},
            {201, "", "Move cursor and column select left one char", "Alt+Shift+Left"},
            {202, "", "Move cursor and column select right one char", "Alt+Shift+Right"},
            {203, "", "Move cursor and column select up one line", "Alt+Shift+Up"},
            {204, "", "Move cursor and column select down one line", "Alt+Shift+Down"},
            {205, "", "Move cursor and column select left one word", ""},
            {206, "", "Move cursor and column select right one word", ""},
            {207, "", "Move cursor and column select to beginning of line", "Alt+Shift+Home"},
            {208, "", "Move cursor and column select to end of line", "Alt+Shift+End"},
            {209, "", "Move cursor and column select up one page", "Alt+Shift+PgUp"},
            {210, "", "Move cursor and column select down one page", "Alt+Shift+PgDn"},
            {211, "", "Move cursor and column select right one page", ""},
            {212, "", "Move cursor and column select left one page", ""},
            {213, "", "Move cursor and column select to top of page", "Ctrl+Alt+Shift+PgUp"},
            {214, "", "Move cursor and column select to bottom of page", "Ctrl+Alt+Shift+PgDn"},
            {215, "", "Move cursor and column select to absolute beginning", "Ctrl+Alt+Shift+Home"},
            {216, "", "Move cursor and column select to absolute end", "Ctrl+Alt+Shift+End"},
            {218, "", "Move cursor and column select to first char of line", ""},
            {219, "", "Move cursor and column select to last char of line", ""},
            {220, "", "Move cursor and column select left and up at line start", ""},
            {217, "", "Move cursor to specified position and column select", ""},
            {306, "Select &All", "Select all text", "Ctrl+A"},
        }},
        {"sPageScrolling", "Page scrolling", {
            {311, "Scroll Up", "Scroll up one line", "Ctrl+Up"},
            {312, "Scroll Down", "Scroll down one line", "Ctrl+Down"},
            {313, "Scroll Left", "Scroll left one char", ""},
            {314, "Scroll Right", "Scroll right one char", ""},
            {315, "Scroll Page Up", "Scroll up one page", ""},
            {316, "Scroll Page Down", "Scroll down one page", ""},
            {317, "Scroll Page Left", "Scroll left one page", ""},
            {318, "Scroll Page Right", "Scroll right one page", ""},
            {319, "Scroll to Begin", "Scroll to beginning of text", ""},
            {320, "Scroll to End", "Scroll to end of text", ""},
            {321, "Scroll to Left", "Scroll to left edge", ""},
            {322, "Scroll to Right", "Scroll to right edge", ""},
        }},
        {"sEditorModes", "Editor modes", {
            {371, "Insert Mode", "Set insert mode", ""},
            {372, "Overwrite Mode", "Set overwrite mode", ""},
            {373, "Toggle Insert Mode", "Toggle insert and overwrite mode", "Ins"},
            {374, "Normal Selection", "Set normal selection mode", "Ctrl+O,N"},
            {375, "Column Selection", "Set column selection mode", "Ctrl+O,C"},
            {376, "Line Selection", "Set line selection mode", "Ctrl+O,L"},
            {530, "Show Non Printed", "Show non printed chars", ""},
            {531, "Toggle Word Wrap", "Toggle word wrap", ""},
        }},
        {"sCase", "Case", {
            {362, "Word Toggle Case", "Toggle case of current word", "Alt+Down;Alt+Up"},
            {363, "Word Title Case", "Title case of current word", ""},
            {365, "Selection Upper Case", "Convert selection to upper case", ""},
            {366, "Selection Lower Case", "Convert selection to lower case", ""},
            {367, "Selection Toggle Case", "Toggle case of selection", ""},
            {368, "Selection Title Case", "Title case of selection", ""},
        }},
        {"sFolding", "Folding", {
            {532, "Toggle Folding", "Toggle code folding", "Ctrl+G,Ctrl+T"},
            {520, "Toggle Collapse", "Toggle collapse of current range", "Ctrl+G,Ctrl+C"},
            {521, "Collapse", "Collapse current range", "Ctrl+G,Ctrl+F"},
            {522, "Expand", "Expand current range", "Ctrl+G,Ctrl+E"},
            {523, "Full Collapse", "Collapse all ranges", "Ctrl+G,Ctrl+M"},
            {524, "Full Expand", "Expand all ranges", "Ctrl+G,Ctrl+P"},
            {525, "Collapse Selection", "Collapse selected text", ""},
            {526, "Toggle Collapse Nearest", "Toggle collapse of nearest range", "Ctrl+="},
            {527, "Collapse in selection", "Collapse ranges in selection", ""},
            {528, "Expand in selection", "Expand ranges in selection", ""},
        }},
        {"sTextNavigation", "Text navigation", {
            {401, "Bookmark 0", "Goto bookmark 0", "Ctrl+0;Ctrl+Q,0"},
            {402, "Bookmark 1", "Goto bookmark 1", "Ctrl+1;Ctrl+Q,1"},
            {403, "Bookmark 2", "Goto bookmark 2", "Ctrl+2;Ctrl+Q,2"},
            {404, "Bookmark 3", "Goto bookmark 3", "Ctrl+3;Ctrl+Q,3"},
            {405, "Bookmark 4", "Goto bookmark 4", "Ctrl+4;Ctrl+Q,4"},
            {406, "Bookmark 5", "Goto bookmark 5", "Ctrl+5;Ctrl+Q,5"},
            {407, "Bookmark 6", "Goto bookmark 6", "Ctrl+6;Ctrl+Q,6"},
            {408, "Bookmark 7", "Goto bookmark 7", "Ctrl+7;Ctrl+Q,7"},
            {409, "Bookmark 8", "Goto bookmark 8", "Ctrl+8;Ctrl+Q,8"},
            {410, "Bookmark 9", "Goto bookmark 9", "Ctrl+9;Ctrl+Q,9"},
            {423, "Goto Next Bookmark", "Goto next bookmark", ""},
            {424, "Goto Previous Bookmark", "Goto previous bookmark", "Ctrl+Q,P"},
            {411, "Bookmark 0", "Toggle bookmark 0", "Ctrl+Shift+0;Ctrl+K,0"},
            {412, "Bookmark 1", "Toggle bookmark 1", "Ctrl+Shift+1;Ctrl+K,1"},
            {413, "Bookmark 2", "Toggle bookmark 2", "Ctrl+Shift+2;Ctrl+K,2"},
            {414, "Bookmark 3", "Toggle bookmark 3", "Ctrl+Shift+3;Ctrl+K,3"},
            {415, "Bookmark 4", "Toggle bookmark 4", "Ctrl+Shift+4;Ctrl+K,4"},
            {416, "Bookmark 5", "Toggle bookmark 5", "Ctrl+Shift+5;Ctrl+K,5"},
            {417, "Bookmark 6", "Toggle bookmark 6", "Ctrl+Shift+6;Ctrl+K,6"},
            {418, "Bookmark 7", "Toggle bookmark 7", "Ctrl+Shift+7;Ctrl+K,7"},
            {419, "Bookmark 8", "Toggle bookmark 8", "Ctrl+Shift+8;Ctrl+K,8"},
            {420, "Bookmark 9", "Toggle bookmark 9", "Ctrl+Shift+9;Ctrl+K,9"},
            {430, "Drop Marker", "Drop marker", "F2"},
            {431, "Collect Marker", "Collect marker", "Esc"},
            {432, "Swap Marker", "Swap marker", "Shift+Esc"},
            {433, "Jump to Matching Bracket", "Jump to matching bracket", "Ctrl+Shift+B"},
            {564, "Go to Line Number", "Go to line number", "Alt+G"},
        }},
        {"sQuickCode", "Quick Code", {
            {350, "&Indent Selection", "Indent selection", "Ctrl+Shift+I"},
            {351, "&Unindent Selection", "Unindent selection", "Shift+Tab;Ctrl+Shift+U"},
            {1011, "Toggle Comment", "Toggle comment", "Ctrl+/"},
            {1003, "Code Template", "Code template", "Ctrl+J"},
            {1008, "Format", "Format text", "Ctrl+Shift+F"},
            {1009, "Code Completion", "Code completion", "Ctrl+Space"},
            {1010, "Code Parameters", "Code parameters", "Ctrl+Shift+Space"},
            {703, "Select Character", "Select character", "Ctrl+Alt+Space"},
        }},
        {"sEditing", "Editing", {
            {301, "&Copy", "Copy selection to clipboard", "Ctrl+C;Ctrl+Ins"},
            {302, "Cu&t", "Cut selection to clipboard", "Ctrl+X;Shift+Del"},
            {303, "&Paste", "Paste from clipboard", "Ctrl+V;Shift+Ins"},
            {304, "&Undo", "Undo last change", "Ctrl+Z;Alt+Backspace"},
            {305, "&Redo", "Redo last undone change", "Ctrl+Shift+Z;Alt+Shift+Backspace"},
            {307, "&Delete", "Delete selection", ""},
            {308, "Copy As RTF", "Copy selection as RTF", ""},
            {331, "Back Delete Char", "Delete char before cursor", "Backspace;Shift+Backspace"},
            {332, "Delete Char", "Delete char at cursor", "Del"},
            {333, "Delete Word", "Delete word at cursor", "Ctrl+T"},
            {334, "Back Delete Word", "Delete word before cursor", "Ctrl+Backspace"},
            {335, "Delete to Line Begin", "Delete to beginning of line", "Ctrl+B"},
            {336, "Delete to Line End", "Delete to end of line", "Ctrl+Shift+Y"},
            {337, "Delete Line", "Delete current line", "Ctrl+Y"},
            {338, "Clear all", "Clear all text", ""},
            {339, "New Line", "Break line at current position", "Enter;Shift+Enter;Ctrl+M"},
            {340, "", "Break line at current position, leave caret", ""},
            {341, "", "Insert a character at current position", ""},
            {342, "", "Insert a whole string", ""},
            {352, "", "Tab key", "Tab"},
            {353, "", "Insert Tab char", "Ctrl+Alt+I"},
        }},
        {"sSearch", "Search", {
            {550, "Incremental Search", "Incremental search", "Ctrl+I"},
            {1012, "Search", "Search text", "Ctrl+F"},
            {1013, "Search next", "Search next occurrence", "F3"},
            {1014, "Replace", "Replace text", "Ctrl+R"},
        }},
        {"sMacro", "Macro", {
            {573, "Play macro", "Play recorded macro", "Ctrl+Shift+P"},
            {570, "Start macro recording", "Start or stop macro recording", "Ctrl+Shift+R"},
        }},
        {"sSorting", "Sorting", {
            {562, "Ascending sort", "Sort selected lines ascending", ""},
            {563, "Descending sort", "Sort selected lines descending", ""},
        }},
        {"sOther", "Other", {
            {1001, "Load...", "Load text from file", "Ctrl+L"},
            {1002, "Save...", "Save text to file", "Ctrl+S"},
            {1018, "Add to Favorite Queries", "Add text to favorite queries", "Ctrl+Shift+Q"},
            {1004, "Print...", "Print text", ""},
            {1005, "Preview...", "Print preview", ""},
            {1006, "Properties", "Editor properties", ""},
            {1007, "\"Original Help\"", "Help on the word at cursor", "Ctrl+F1"},
        }},
        {"sAutoCorrection", "Auto Correction", {
            {1022, "Add To Dictionary", "Add word to dictionary", ""},
            {1015, "Skip Misprint", "Skip misprint", "Alt+End"},
            {1016, "Skip All Misprints", "Skip all misprints", "Ctrl+Alt+End"},
            {1017, "Correct All Misprints", "Correct all misprints", "Alt+Home"},
            {1023, "Correct With", "Correct misprint with", ""},
        }},
        {"sDebug", "Debug", {
            {1019, "Toggle Breakpoint", "Toggle breakpoint", "F5"},
            {1020, "Enabled", "Enable or disable breakpoint", "Shift+F5"},
            {1021, "Breakpoint Properties", "Breakpoint properties", ""},
        }},
    };
    return table;
}
// clang-format on

// "s" and the words of an English text, each starting with a capital letter, without
// accelerators, blanks, hyphens, full stops, commas and quotes.
QString textIdentifier(const QString& text)
{
    // The prefix is set before any character is read, so a text without letters or digits, the
    // empty one included, yields "s" and not an empty identifier.
    QString id = QStringLiteral("s");
    // True while the next letter or digit begins a word. Starting with true gives the first word
    // its capital too: "Scroll up one line" becomes sScrollUpOneLine.
    bool upper = true;
    for (const QChar c : text) {
        // The accelerator mark is skipped without touching upper, since it may stand inside a
        // word. "Cu&t" gives sCut this way; taken as a separator it would give sCuT.
        if (c == QLatin1Char('&'))
            continue;
        // Digits count as part of a word and are kept. "Goto bookmark 0" becomes sGotoBookmark0,
        // which keeps the ten bookmark descriptions apart.
        if (c.isLetterOrNumber()) {
            // Just the first character of a word is changed, the others keep their case: "Copy As
            // RTF" gives sCopyAsRTF, not sCopyAsRtf. A digit has no upper case and passes through
            // as it is.
            id += upper ? c.toUpper() : c;
            upper = false;
        } else {
            // Separators in a row act as one: in "position, leave" the comma sets the flag, the
            // blank sets it again, and the result holds PositionLeave. Those at the end, as in
            // "Load...", leave no trace, which gives sLoad.
            upper = true;
        }
    }
    return id;
}

// Gives the identifier under which a command's name is translated: the exception for its id if
// there is one, else the derived form. Descriptions go straight to textIdentifier, so that of id
// 302 is looked up as sCutSelectionToClipboard whatever the list holds. Equal names share an
// identifier: 401 and 411 are both "Bookmark 0" and both get sBookmark0, while their descriptions
// differ.
QString nameIdentifier(int32_t id, const QString& name)
{
    // Commands whose name is looked up under an identifier that the rule would not produce.
    // "&Indent Selection" of id 350 would give sIndentSelection but is looked up as sIndent;
    // "Enabled" of id 1020 would give sEnabled but gets sBreakpointEnabled. Rewording the English
    // name of a listed command does not change its identifier, unlike for the other commands.
    static const QHash<int32_t, QString> exceptions = {
        {302, "sCuT"},          {350, "sIndent"},          {351, "sUnindent"},
        {703, "sSelCharacter"}, {1015, "sSkipMsp"},        {1016, "sSkipAllMsp"},
        {1017, "sCorrectAll"},  {1018, "sSaveAsFavorite"}, {1020, "sBreakpointEnabled"},
        {1022, "sMisprintAddToDictionary"}, {1023, "sMisprintCorrectWith"},
    };
    // Tested first so that a command without a name gives an empty identifier and not the bare "s"
    // of textIdentifier. LoadDefaultCommands already leaves out the call for such commands, so
    // this covers other callers.
    if (name.isEmpty())
        return {};
    // Searching a const hash inserts nothing, so asking for ids that are not listed does not make
    // it grow.
    const auto it = exceptions.find(id);
    return it != exceptions.end() ? *it : textIdentifier(name);
}

} // namespace

// Fills commands from the default table and then lets the handler extend it; mapping is not read
// here, only passed on. For id 5 the name is looked up as sWordLeft, the description as
// sMoveCursorLeftOneWord, and the single group "Ctrl+Left" leads to one Add under the category
// text of sCursorMoving.
void TsqlCommands::LoadDefaultCommands(TKeyMapping* mapping, TsqlCommands* commands,
                                       const TGetExtraCommandsEvent& handler)
{
    // Without this a second load would add the defaults to those already there. Commands that a
    // handler added earlier go as well, and the handler has to supply them again.
    commands->Clear();
    for (const DefaultCategory& category : defaultTable()) {
        // Translated once per category and reused for its commands. The translated strings are
        // fixed at this moment, so a change of language shows in the list after the next load.
        const QString categoryText =
            GetLocalizedText(QString::fromLatin1(category.id), QString::fromLatin1(category.text));
        for (const DefaultEntry& e : category.entries) {
            // Name and description are read as UTF-8, identifiers and keys as Latin-1. A character
            // outside ASCII can therefore be used in the first two, but would be garbled in the
            // others.
            const QString name = QString::fromUtf8(e.name);
            const QString description = QString::fromUtf8(e.description);
            const QString localName = name.isEmpty() ? QString() : GetLocalizedText(nameIdentifier(e.id, name), name);
            const QString localDescription = GetLocalizedText(textIdentifier(description), description);
            // The split keeps empty parts, and an empty text gives a list of one empty group. The
            // loop below thus runs once for a command without keys, such as "Page Left", and adds
            // it with empty TShortKeys; if empty parts were dropped, that command would be missing
            // from the list. "Enter;Shift+Enter;Ctrl+M" of id 339 runs it three times.
            const QStringList groups = QString::fromLatin1(e.keys).split(QLatin1Char(';'));
            for (const QString& group : groups)
                commands->Add(e.id, localName, localDescription, categoryText,
                              group.isEmpty() ? TShortKeys{} : TextToShortKeys(group));
        }
    }
    // Called last, so the handler finds the defaults in place and its own additions follow them.
    // With no handler set the list holds the defaults alone.
    if (handler)
        handler(mapping, commands);
}

} // namespace harlock
