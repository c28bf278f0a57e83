#pragma once

#include "foundation/util/SysErrors.h"

#include "foundation/util/Exception.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QIODevice;
class QLocalServer;
class QLocalSocket;

namespace harlock {

class TRegistry;

// The localization hook for code that must not depend on the language layer;
// start-up installs the text lookup of the language files.
using TCommonLocalizeProc =
    std::function<void(const QString& id, const QString& defaultText, QString& result)>;
void SetCommonLocalizeProc(TCommonLocalizeProc proc);
// The hook's text, or defaultText when no hook is set.
QString CommonLocalizeMessage(const QString& id, const QString& defaultText);
// CommonLocalizeMessage, then each "%s" or "%d" replaced by the next argument.
QString CommonLocalizeFormat(const QString& id, const QString& defaultFormat,
                             const QStringList& args);
// Replaces the "%s"/"%d" placeholders of format in order.
QString FormatPlaceholders(const QString& format, const QStringList& args);

// Writes what registry export text holds into the registry (string, dword and
// hex(2) values; other types are skipped). The text is UTF-16LE after a byte-order
// mark, otherwise 8-bit text. Raises on a value that cannot be written; what was
// written before stays. Without a registry the user's store is used.
void ImportRegText(const QByteArray& data, TRegistry* registry = nullptr);
void ImportRegText(QIODevice* stream, TRegistry* registry = nullptr);

class ECommonFunxError : public Exception {
public:
    using Exception::Exception;
};

// The folder of the program file with a trailing "/"; the current folder when unknown.
QString GetAppDirectory();

// A list kept in an INI section: a count ident (the item-name format without its
// first "%d", followed by "Count") and one ident per item (the format with the
// index from 0). Without "%d" in the format, or without a file name, section or
// list, nothing happens. Loading raises ECommonFunxError
// "TolvCommonFunx.LoadListFromIni: Invalid format" when the count ident is
// missing; file errors pass to the caller.
void LoadListFromIni(const QString& iniFileName, const QString& section, QStringList* list,
                     const QString& itemNameFormat);
void SaveListToIni(const QString& iniFileName, const QString& section, const QStringList* list,
                   const QString& itemNameFormat);

// Most-recently-used lists in a registry key below HKEY_CURRENT_USER, one UTF-8
// REG_SZ value per item. Loading orders the items by their value names compared
// without case. Saving moves newItem (when not empty) to the top, trims the list
// to maxCount (when positive) and rewrites the key; the value names come from
// valueNameFormat with the index, or are "A", "B", … for an empty format. Keys
// that cannot be opened are left alone. registry: the store to use (the user's
// store when none).
void LoadHistoryFromRegistry(QStringList& list, const QString& keyPath,
                             TRegistry* registry = nullptr);
void SaveHistoryToRegistry(QStringList& list, const QString& newItem, const QString& keyPath,
                           const QString& valueNameFormat, int32_t maxCount,
                           TRegistry* registry = nullptr);

// The quoted part of a text that starts and ends with quote (doubled quotes
// inside become one; the text ends at the first single quote after the opening
// one); any other text unchanged.
QString UnquoteText(const QString& text, QChar quote);

// The first installed of "Arial Unicode MS", "Arial", "Times New Roman",
// "Microsoft Sans Serif", "Lucida Console"; else "MS Sans Serif".
// Needs a QGuiApplication.
QString GetPreferredFont();
// The same choice under its settings name.
QString GetDefaultFontName();

// The user's documents folder (the XDG one when it exists, else the home
// folder, never the current one), found once per run; no trailing "/".
QString PersonalFolder();
// The folder of the program's data files (Languages, help, tips,
// "license.txt"): the executable's folder when it holds them, else the
// installed "share/harlock" beside its "bin"; with a trailing "/".
QString GetProductDataFolder();

// Shell folder numbers (CSIDL) mapped to the XDG folders of this user.
enum : int32_t {
    CSIDL_DESKTOP = 0x00,
    CSIDL_PERSONAL = 0x05,
    CSIDL_MYMUSIC = 0x0D,
    CSIDL_MYVIDEO = 0x0E,
    CSIDL_DESKTOPDIRECTORY = 0x10,
    CSIDL_FONTS = 0x14,
    CSIDL_TEMPLATES = 0x15,
    CSIDL_APPDATA = 0x1A,
    CSIDL_LOCAL_APPDATA = 0x1C,
    CSIDL_INTERNET_CACHE = 0x20,
    CSIDL_COMMON_APPDATA = 0x23,
    CSIDL_MYPICTURES = 0x27,
    CSIDL_PROFILE = 0x28,
    CSIDL_COMMON_DOCUMENTS = 0x2E,
};

// The folder of a CSIDL number, created when missing; empty for an unknown
// number or a folder that cannot be made. Application data (roaming, local and
// all-users) is $XDG_DATA_HOME: this platform has no all-users folder a user
// can write.
QString GetSpecialFolderPath(int32_t folder);
QString GetCommonAppDataFolder();
// The temporary folder with a trailing "/".
QString GetTempDirectory();
// GetCommonAppDataFolder() + "/TOLV/" + the tool's name + "/"; with stripVersion
// and a version number of 0 or more, the first " <version>" is cut from the name.
QString GetToolDataDirectory(const QString& toolFullName, bool stripVersion,
                             int32_t versionNumber = -1);

// One blank for each run of  " * / : < > ? [ \ ] |  (none at the start).
QString CollapseInvalidFileChars(const QString& text);
// Each of those characters replaced by "_".
QString ReplaceInvalidFileChars(const QString& text);
// Creates a unique empty file "<prefix>XXXXXX.tmp" in the temporary folder and
// answers its name with the extension replaced by ext (".sql"); empty when it
// cannot. The ".tmp" file stays and reserves the name.
QString GetTempFileNameWithExt(const QString& prefix, const QString& ext);

// How many items lie between two progress reports: 0 for 0, the total below 10,
// else the total divided by the number of its decimal digits less one.
// ERangeError for a negative total or a step beyond 32 bits.
int32_t CalcProgressStep(int64_t total);

// True when the program runs over a remote session (SSH, a remote X display or
// an xrdp session); callers then avoid visual effects.
bool IsRemoteSession();

// "Dunmere Open Script Message".
QString GetOpenScriptMessageName();

// The open-script message between running copies: the first copy listens on a
// local socket of this user (mode 0600 in the private runtime folder) and a
// second copy hands its script file names to it. Peers of another user are
// dropped.
class TOpenScriptServer : public QObject {
    Q_OBJECT
public:
    explicit TOpenScriptServer(QObject* parent = nullptr);
    ~TOpenScriptServer() override;

    // Starts listening; false when another running copy already listens.
    // A socket left by a copy that died is replaced.
    bool Listen();
    bool IsListening() const;
    // The socket path (empty name: GetOpenScriptMessageName()).
    static QString SocketPath(const QString& name = {});
    // Hands the file names to the running copy; false when none took them.
    static bool SendToRunningCopy(const QStringList& fileNames, int timeoutMs = 3000,
                                  const QString& name = {});

    // Another name for tests and for a second program sharing the machinery.
    QString Name;

signals:
    void OpenScript(const QString& fileName);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QLocalServer* FServer = nullptr;
};

// True when the peer of a connected local socket runs as this user.
bool PeerIsSameUser(intptr_t socketDescriptor);

} // namespace harlock
