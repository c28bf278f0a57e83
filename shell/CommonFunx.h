#pragma once

// Routines that the windows of every subsystem share: the translation between window
// kinds and the explorer's node kinds, unique names, text and file helpers, the nested
// wait cursor, the common error display and registry helpers.

#include "foundation/util/Exception.h"
#include "metamodel/servers/NodeKinds.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QMenuBar;
class QWidget;

namespace harlock {

class TAction;
class TBar;
class TBarButton;
class TBarDockControl;
class TBarItem;
class TBarItemLinks;
class TBarManager;
class TBarPopupMenu;
class TBarSubItem;
class TMetaDatabase;
class TMetaDatabases;
class TNavBarGroup;
class TNavBarItem;

class ECommonFunx : public Exception {
public:
    using Exception::Exception;
};

// ---- Kind tables ----

// The node kind of a window kind (19 for a window kind without one); with asImage, that
// node kind's picture in the node image list. The other kind tables are in NodeKinds.
int32_t GetObjectKindImage(int32_t windowKind, bool asImage);

// ---- Unique names ----

// The alias itself when no registered database has it (aliases compare without case),
// else the alias followed by "(1)", "(2)", … whichever is free first.
QByteArray MakeUniqueDatabaseAlias(const QByteArray& alias, const TMetaDatabases& registered);
QByteArray MakeUniqueDatabaseAlias(const QByteArray& alias,
                                   const std::function<bool(const QByteArray&)>& isRegistered);
// "y.m.d" + separator + "h.n.s" of the moment, numbers without leading zeros.
QString FileTimestampText(const QDateTime& moment, QChar separator);
// A file name no file has yet: folder + base [+ "_y.m.d_h.n.s"] + extension, then
// base + "_1", "_2", … while taken.
QString MakeUniqueFileName(const QString& fileName, bool addTimestamp);
// The same with the timestamp of the given moment.
QString MakeUniqueFileName(const QString& fileName, bool addTimestamp, const QDateTime& moment);
// The name with the number after the largest number that entries of the same folder
// carry after the name's base; the name itself when none carries one.
QString MakeNumberedFileName(const QString& fileName);
// A report name free among the database's reports of that storage kind, by the name
// template rules of MakeNumberedName ("report1", "report2", ... for an empty name). With
// ask, a taken name is only replaced when confirm agrees to the question naming it.
QString MakeUniqueReportName(TMetaDatabase* database, const QString& name, int32_t kind, bool ask,
                             const std::function<bool(const QString& question)>& confirm = {});

// ---- Text ----

QString StripTrailingDots(const QString& text);
// Lower case, no trailing points and leading "&", first character upper case, and the
// comma-separated proper terms restored where they stand as whole words.
QString MakeProperCaption(const QString& text, const QString& properTerms);
// With the server kind's proper terms (none while no server kind is installed).
QString MakeProperCaption(const QString& text);
// The first character kept, the rest lower case except inside quotes and square
// brackets; trailing points removed.
QString MakeSentenceCaption(const QString& text);
// The caption followed by " - [alias]" of the database (none: the caption alone).
QString CaptionWithAlias(const QString& caption, const TMetaDatabase* database);
// "#" doubled and "\" written as "#5C".
QString EscapeRegistryKeyName(const QString& text);
// The same, but one-character texts stay as they are.
QString EncodeRegistryKeyName(const QString& text);
QString DecodeRegistryKeyName(const QString& text);
QString DequoteChar(const QString& text, QChar quote);
// Leading and trailing blanks, line breaks and tabs removed, inner runs made one blank.
QString TrimWhiteSpace(const QString& text);
// Each CR LF becomes two blanks.
QString ReplaceLineBreaks(const QString& text);
// Exclusive or with a fixed key; applying it twice gives the text back. An obfuscation
// of stored values, not a protection: passwords never go through it.
QString ScrambleText(const QString& text);
// Split at the first point; ext keeps the point.
void SplitFileExt(const QString& fileName, QString& name, QString& ext);
// The path with middle parts replaced by "..." to fit maxLength; never longer than the
// path itself.
QString ShortenPath(const QString& path, int maxLength);
QString FormatDuration(int64_t milliseconds);
// The singular text for a count of one, the plural one otherwise, "%d" replaced by the
// count: "1 row affected", "2 rows affected".
QString CountedText(int64_t count, const QString& singular, const QString& plural);
QString FormatByteSize(int64_t bytes);
// A new GUID in registry form with braces.
QString CreateGuidString();
// "Lucida Console" when installed, else the first fixed-pitch font that is not a symbol
// font; empty when there is none.
QString GetMonospacedFont();

// ---- Files and folders ----

// Deletes every entry of the folder, sub-folders recursively; symbolic links are removed,
// never followed. With clearReadOnly, entries without write permission are made writable
// first; with removeFolder the folder goes too. Raises ECommonFunx with the system's text
// on the first entry that cannot be deleted; false when the folder does not exist.
bool DeleteFolderContents(const QString& folder, bool clearReadOnly, bool removeFolder);
// The program's folder and the temporary folder, each with a trailing "/".
QString GetProgramFolder();
QString GetTempFolder();
QString MakeTempFileName(const QString& prefix, const QString& extension);
// The names in the mask's folder matching the mask (a folder with a wildcard file part);
// the list is cleared only when something matches. withFolders lists folders too.
void ListFiles(QStringList& list, const QString& mask, bool withFolders = false);
int64_t GetFileSize64(const QString& fileName);
// Appends text to a log file (created with its folders when missing). The file is UTF-16
// when it starts with FF FE, or when it is empty and unicode is asked; else the text is
// written in the 8-bit system code page. With maxSizeKB > 0 a file that would reach the
// limit is emptied first. Failures are swallowed unless raiseErrors.
void AppendTextToLogFile(const QString& fileName, const QString& text, bool unicode,
                         bool raiseErrors, int maxSizeKB);

// ---- Wait cursor and errors ----

// The busy cursor (SQL work) or the wait cursor as the application's cursor; calls nest
// through one counter and every StartWait needs its StopWait.
void StartWait(bool sqlCursor = false);
void StopWait();
int WaitCount();
// The error box with the message and the folded details.
void ShowErrorText(const QString& message, const QString& details = {});

// ---- Registry (HKEY_CURRENT_USER) ----

void DeleteRegistryKey(const QString& key);
void WriteRegistryBool(const QString& key, const QString& name, bool value);
bool RegistryKeyExists(const QString& key);
bool RegistryValueExists(const QString& key, const QString& name);
// The program file's modification time, DOS-packed (0 when it cannot be read).
int32_t GetProgramFileAge();
// True when the integer value differs from the program file's age or is missing; false
// when they are equal or the program file's age cannot be read.
bool IsLayoutOutdated(const QString& key, const QString& name);
// Writes the program file's age as the integer value when the key exists.
void StoreLayoutAge(const QString& key, const QString& name);

// ---- Bars and menus ----

// A new button of the category appended to the links.
TBarButton* AddBarButton(TBarManager* manager, TBarItemLinks& links, int category);
// Deletes every link, last first, a sub-menu's own links before it; with freeItems the
// items go as well.
void ClearBarItems(TBarManager* manager, TBarItemLinks& links, bool freeItems);
// A new item of class T bound to the action (buttons), its link inserted at position or
// appended when the position is out of range.
TBarItem* AddBarItem(TBarManager* manager, TBarItemLinks& links, TAction* action, int category,
                     int position, bool beginGroup, TBarItem* item);
template <typename T>
T* AddBarItem(TBarManager* manager, TBarItemLinks& links, TAction* action, int category,
              int position, bool beginGroup);
TBarButton* AddActionBarButton(TBarManager* manager, TBarItemLinks& links, TAction* action,
                               int category, int position, bool beginGroup);
// A button with the action in the popup menu: appended with beginGroup as its group mark,
// or inserted at position (the mark set only when beginGroup).
TBarButton* AddPopupMenuAction(TBarManager* manager, TBarPopupMenu* menu, TAction* action,
                               int position, bool beginGroup);
void SetActionLinksVisible(TBarItemLinks& links, TAction* action, bool visible);
// For an item that is always visible: its link in the menu shown or hidden.
void SetPopupLinkVisible(TBarPopupMenu* menu, TBarItem* item, bool visible);
void SetPopupItemVisible(TBarPopupMenu* menu, TBarItem* item, bool visible, bool beginGroup);
// 2 for true, 1 for false (0 stays for a value still undecided).
inline int BoolToTriState(bool value)
{
    return value ? 2 : 1;
}
// The position of the first link whose item's tag is 10000; 0 when none.
int IndexOfBarCategory(const TBarItemLinks& links);
int CountDockedBars(const TBarDockControl* dock);
// How much room a bar takes along its dock: up to the next bar of the dock, or its own
// position when it is the last; a floating bar's width; 0 for none or an invisible bar.
int DockedBarExtent(const TBar* bar);

// The text as one key of a registry section path: "%" and a backslash written as "%25" and "%5C".
QString QuoteMenuCaption(const QString& text);

// A form's menus become the "Main Menu" bar of a bar manager on the dock: one item per
// command, following the command's enabled and checked state while both live.
TBar* MergeMenuIntoBars(QMenuBar* menu, TBarManager* bars, TBarDockControl* dock);

// The group is visible exactly when one of its links shows.
void UpdateNavBarGroupVisibility(TNavBarGroup* group);
// Binds the action and keeps the item's visibility; the caption is the action's caption in
// sentence case (the rule InstallNavBarCaptionRule gives every action-bound link).
void SetNavBarItemAction(TNavBarItem* item, TAction* action);
void InstallNavBarCaptionRule();

// ---- Controls ----

// The nearest form around the control (a base form or a window).
QWidget* FindParentForm(QWidget* control);
// Focuses the first visible, enabled control of the container that takes the focus by Tab,
// in the focus order; false when there is none.
bool FocusFirstControl(QWidget* container);
// The control and all its children, depth first.
void EnableControls(QWidget* control, bool enabled);
// Every named control inside the control, at any depth (not the control itself).
void SetChildControlsEnabled(QWidget* control, bool enabled);

// ---- Toolbar layout storage ----

// Stores the bar layout of a bar manager under a registry path (HKEY_CURRENT_USER) with
// the built-in layout of the build that saved it ("StandardBar") and that build's program
// file age ("BarAge"). A layout saved by another build is merged: buttons the new build
// added appear beside their former neighbours, buttons it removed from a bar go.
class TBarRegistry {
public:
    TBarRegistry(TBarManager* manager, const QString& path);
    ~TBarRegistry();

    // Loads the stored layout; false when nothing (usable) is stored.
    bool LoadBars();
    // Stores the layout; failures leave no half-written key behind and are swallowed.
    void SaveBars();
    // Puts the built-in layout captured at load back (every bar hidden with hideAll).
    void RestoreDefaultBars(bool hideAll);

    TBarManager* Manager() const { return FManager; }
    QString Path() const { return FPath; }
    QByteArray BuiltInLayout() const { return FBuiltIn; }

private:
    struct TItemRecord {
        int BarIndex = -1;
        TBarSubItem* SubMenu = nullptr;
        TBarItem* Item = nullptr;
        bool BeginsGroup = false;
        bool EndsGroup = false;
        bool BuiltIn = false;
        // Also in the previous build's layout of that bar: the user has seen it there.
        bool Known = false;
    };
    void CollectRecords(bool builtIn);
    void MergeRecords();

    TBarManager* FManager;
    QString FPath;
    QStringList FBarNames;
    std::vector<TItemRecord> FRecords;
    QByteArray FBuiltIn;
    QByteArray FPreviousBuiltIn;
};

} // namespace harlock
