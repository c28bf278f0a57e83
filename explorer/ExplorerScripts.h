#pragma once

// Script files and script folders on disk, as the explorer's Local and Shared Scripts
// folders show them: the name checks and proposals of the New Script and New Script Folder
// commands, creating and deleting files and folders, and the private temporary folder of
// scripts fetched for comparison. Paths use "/"; a folder path may end with "/".

#include <QString>

class QObject;

#include <functional>

namespace harlock {

// The file name a New Script (or rename) answer gives: trimmed, ".sql" appended without an
// extension, a trailing dot (and the blanks before it) dropped. Raises EExplorerError
// "Wrong script name: %s" for a name the renamer refuses (empty, "/", "\\", "." or "..").
QString CheckScriptName(const QString& answer);
// The folder name of an answer: trimmed; raises "Wrong folder name: %s".
QString CheckScriptFolderName(const QString& answer);

// "Script", else "Script1", "Script2", ... the first whose ".sql" file dir lacks.
QString ProposeScriptName(const QString& dir);
// "ScriptFolder", else "ScriptFolder1", ... the first dir has no folder of.
QString ProposeScriptFolderName(const QString& dir);

// Creates the empty file name in dir (dir made when missing) and answers its path; raises
// "Script with the same name already exists!" or the system's message.
QString CreateScriptFile(const QString& dir, const QString& name);
// Creates the folder name in dir and answers its path with a trailing "/"; raises
// "Directory with the same name already exists!" or the system's message.
QString CreateScriptFolder(const QString& dir, const QString& name);
// Deletes a script file, write-protected or not; nothing when it is gone already.
void DeleteScriptFileOnDisk(const QString& path);
// Deletes a folder with everything in it, write protection cleared first. Links are
// removed, never followed. Raises the system's message.
void DeleteScriptDirectory(const QString& path);

// The private per-user temporary folder + "cvs_temp/" + fileName's file-name part.
QString GetTempScriptPath(const QString& fileName);

// What the explorer's script commands need from other windows; tests replace them.
struct TExplorerScriptHooks {
    // Closes the script windows of a file; false when one stays open (its changes kept).
    std::function<bool(const QString& path)> CloseScriptWindows;
    // The input box: title, prompt, the answer in and out; false on Cancel.
    std::function<bool(const QString& title, const QString& prompt, QString& answer)> AskName;
    // Opens a new script in the script window.
    std::function<void(const QString& path, QObject* database)> OpenScript;
};
TExplorerScriptHooks& ExplorerScriptHooks();

} // namespace harlock
