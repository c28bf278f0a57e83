/*
 * Shared services of the application: localized messages, import of registry text, lists kept in
 * INI files or the registry, standard folders, file names and a local socket that hands script
 * names to a running copy. Most functions stand alone; the registry ones take the caller's
 * registry or make a temporary one through userRegistry. The localize callback is the shared state
 * that a mutex guards. For the socket, a copy calls Listen on TOpenScriptServer, and a later one
 * calls SendToRunningCopy; both derive the path through SocketPath and check the peer's user
 * before any name passes.
 */
#include "foundation/util/TolvCommonFunx.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/storing/IniFiles.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/RuntimeDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIODevice>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace harlock {

namespace {

// Guards the callback held by localizeProc; both functions that touch it take this lock.
QMutex procMutex;
TCommonLocalizeProc& localizeProc()
{
    static TCommonLocalizeProc proc;
    return proc;
}

} // namespace

void SetCommonLocalizeProc(TCommonLocalizeProc proc)
{
    QMutexLocker lock(&procMutex);
    localizeProc() = std::move(proc);
}

QString CommonLocalizeMessage(const QString& id, const QString& defaultText)
{
    // The callback is copied under the lock and run outside it. QMutex is not recursive, so a
    // callback that itself asks for a message or sets a new callback would otherwise deadlock.
    TCommonLocalizeProc proc;
    {
        QMutexLocker lock(&procMutex);
        proc = localizeProc();
    }
    if (!proc)
        return defaultText;
    // Preset with the default, so a callback that does not know the id can leave it alone.
    QString result = defaultText;
    proc(id, defaultText, result);
    return result;
}

// Works in one pass, so a percent sign inside an argument is not read again. %s and %d both take
// the next argument as text: "%s of %d, 100%%" with 3 and 10 gives "3 of 10, 100%". Placeholders
// beyond the last argument stay in the text.
QString FormatPlaceholders(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar k = format[i + 1];
            if (k == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if ((k == QLatin1Char('s') || k == QLatin1Char('d')) && next < args.size()) {
                out += args[next++];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString CommonLocalizeFormat(const QString& id, const QString& defaultFormat,
                             const QStringList& args)
{
    return FormatPlaceholders(CommonLocalizeMessage(id, defaultFormat), args);
}

namespace {

// A token from pos: unquoted, the rest of the line; quoted, up to the closing
// quote with \\, \" and "" unescaped (empty when the quote is not closed).
QString readToken(const QString& line, qsizetype& pos)
{
    while (pos < line.size() && line[pos].unicode() <= 32)
        ++pos;
    if (pos >= line.size())
        return {};
    if (line[pos] != QLatin1Char('"')) {
        const QString rest = line.mid(pos);
        pos = line.size();
        return rest;
    }
    QString token;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        // A backslash escapes only another backslash or a quote; before other characters it is
        // kept as an ordinary one.
        if (c == QLatin1Char('\\') && i + 1 < line.size() &&
            (line[i + 1] == QLatin1Char('\\') || line[i + 1] == QLatin1Char('"'))) {
            token += line[++i];
        } else if (c == QLatin1Char('"')) {
            if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                token += c;
                ++i;
            } else {
                // pos ends just behind the closing quote, where the caller looks for the equals
                // sign.
                pos = i + 1;
                return token;
            }
        } else {
            token += c;
        }
    }
    // An unclosed quote uses up the line; a caller reading a name then finds no equals sign and
    // skips it.
    pos = line.size();
    return {};
}

QByteArray decodeHex2(QString digits, bool utf16)
{
    digits.remove(QLatin1Char(','));
    digits.remove(QLatin1Char(' '));
    digits = digits.toLower();
    if (utf16) {
        // Zeros come off in whole UTF-16 units. 41,00,00,00 is cut to 4100, the letter A; cutting
        // by two digits would also take the high byte of the A.
        while (digits.size() >= 4 && digits.endsWith(QLatin1String("0000")))
            digits.chop(4);
    } else {
        while (digits.size() >= 2 && digits.endsWith(QLatin1String("00")))
            digits.chop(2);
    }
    return QByteArray::fromHex(digits.toLatin1());
}

// The given registry, or a new one kept in own; set to the current user's root.
TRegistry* userRegistry(TRegistry* registry, std::unique_ptr<TRegistry>& own)
{
    if (!registry) {
        own = std::make_unique<TRegistry>();
        registry = own.get();
    }
    // A registry passed in by the caller is switched to this root too, and is not set back
    // afterwards.
    registry->SetRootKey(HKEY_CURRENT_USER);
    return registry;
}

} // namespace

// Reads the text line by line: a bracketed line opens a key, and each quoted name after it is
// written into that key by the type of its value. Text that starts with the bytes FF FE is UTF-16,
// other text is UTF-8, and the HEX(2) and HEX(7) values follow the same choice. Lines that fit no
// known form are skipped; only a bad dword stops the import with an exception.
void ImportRegText(const QByteArray& data, TRegistry* registry)
{
    const bool utf16 = data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xFE;
    const QString text =
        utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + 2),
                                   (data.size() - 2) / 2)
              : QString::fromUtf8(data);
    std::unique_ptr<TRegistry> own;
    registry = userRegistry(registry, own);
    bool keyOpen = false;

    const QStringList rawLines = text.split(QLatin1Char('\n'));
    QString pending;
    for (qsizetype n = 0; n < rawLines.size(); ++n) {
        QString line = rawLines[n];
        // Removes the CR left by splitting at LF; the test for a trailing backslash below needs
        // the real last character.
        while (!line.isEmpty() && line.back().unicode() < 32)
            line.chop(1);
        // A trailing backslash continues the value on the next line, as long hex values do. On the
        // last line there is nothing to join, so it is processed at once and what pending holds is
        // not lost.
        if (line.endsWith(QLatin1Char('\\')) && n + 1 < rawLines.size()) {
            line.chop(1);
            pending += line;
            continue;
        }
        line = (pending + line).trimmed();
        pending.clear();
        if (line.isEmpty())
            continue;

        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            QString key = line.mid(1, line.size() - 2).trimmed();
            QString path = key;
            if (key.startsWith(QLatin1String("HKEY_"), Qt::CaseInsensitive)) {
                // For HKEY_CURRENT_USER\Software\X the root name is the part before the first
                // backslash and the path is \Software\X, with its leading backslash kept.
                const qsizetype slash = key.indexOf(QLatin1Char('\\'));
                const QString rootName = (slash < 0 ? key : key.left(slash)).toUpper();
                // A root name that is not recognized leaves the root set before in force.
                if (const HKEY root = RootKeyFromName(rootName))
                    registry->SetRootKey(root);
                path = slash < 0 ? QString() : key.mid(slash);
            }
            registry->CloseKey();
            // A bare root has an empty path and opens nothing; keyOpen then makes the values below
            // it be skipped until the next key line.
            keyOpen = !path.isEmpty() && registry->OpenKey(path, true);
            continue;
        }

        // Also passes over the header line, comments and values whose name is not quoted.
        if (!line.startsWith(QLatin1Char('"')))
            continue;
        qsizetype pos = 0;
        const QString name = readToken(line, pos);
        // The equals sign must follow the closing quote directly.
        if (pos >= line.size() || line[pos] != QLatin1Char('=') || !keyOpen)
            continue;
        ++pos;
        if (pos < line.size() && line[pos] == QLatin1Char('"')) {
            registry->WriteString(name, readToken(line, pos));
            continue;
        }
        const QString value = readToken(line, pos);
        // Splits the type from the data, as in dword:0000000a. An unquoted value without a colon
        // is skipped.
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString type = value.left(colon);
        const QString rest = value.mid(colon + 1);
        if (type.compare(QLatin1String("DWORD"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const uint32_t v = rest.trimmed().toUInt(&ok, 16);
            // Lines before the bad one have been written by then and are not taken back.
            if (!ok)
                throw Exception(QStringLiteral("'%1' is not a valid dword value").arg(rest));
            // The cast keeps the 32 bits, so ffffffff is stored as -1.
            registry->WriteInteger(name, int32_t(v));
        } else if (type.compare(QLatin1String("HEX"), Qt::CaseInsensitive) == 0) {
            QString digits = rest;
            digits.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
            registry->WriteBinaryData(name, QByteArray::fromHex(digits.toLatin1()));
        } else if (type.compare(QLatin1String("HEX(7)"), Qt::CaseInsensitive) == 0) {
            QString digits = rest;
            digits.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
            const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
            // UTF-16LE strings (8-bit ones in the old format), each ended by a zero.
            QStringList strings;
            if (utf16) {
                QString all = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                                 bytes.size() / 2);
                // Empty pieces are skipped, which also drops the extra zero that ends the list:
                // 61,00,00,00,62,00,00,00,00,00 gives "a" and "b".
                strings = all.split(QChar(0), Qt::SkipEmptyParts);
            } else {
                for (const QByteArray& part : bytes.split('\0'))
                    if (!part.isEmpty())
                        strings << QString::fromUtf8(part);
            }
            registry->WriteMultiSz(name, strings);
        } else if (type.compare(QLatin1String("HEX(2)"), Qt::CaseInsensitive) == 0) {
            const QByteArray bytes = decodeHex2(rest, utf16);
            registry->WriteString(
                name, utf16
                          ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                               bytes.size() / 2)
                          : QString::fromUtf8(bytes));
        }
    }
    registry->CloseKey();
}

void ImportRegText(QIODevice* stream, TRegistry* registry)
{
    ImportRegText(stream->readAll(), registry);
}

// ---------------------------------------------------------------------------
// Folders, lists and small helpers

QString GetAppDirectory()
{
    QString dir;
    // Before the application object exists its folder cannot be asked for, so the current folder
    // stands in.
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

namespace {

// The format with its first "%d" (when any) replaced by the index.
QString withIndex(const QString& format, int index)
{
    QString name = format;
    // Only the first %d is replaced; a format without one comes back unchanged, whatever the
    // index.
    const qsizetype at = name.indexOf(QLatin1String("%d"));
    if (at >= 0)
        name.replace(at, 2, QString::number(index));
    return name;
}

// Runs work on the INI file with the section and the count ident of the item-name format
// ("Item%d" gives "ItemCount"); nothing when an argument is missing or the format has no "%d".
template <class Work>
void withListIni(const QString& iniFileName, const QString& section, bool hasList,
                 const QString& format, Work work)
{
    const qsizetype at = format.indexOf(QLatin1String("%d"));
    if (iniFileName.isEmpty() || section.isEmpty() || !hasList || at < 0)
        return;
    QString count = format;
    count.remove(at, 2);
    TMemIniFile ini(iniFileName);
    work(ini, section.toUtf8(), (count + QLatin1String("Count")).toUtf8());
}

QByteArray itemIdent(const QString& format, int index)
{
    return withIndex(format, index).toUtf8();
}

} // namespace

void LoadListFromIni(const QString& iniFileName, const QString& section, QStringList* list,
                     const QString& itemNameFormat)
{
    withListIni(iniFileName, section, list != nullptr, itemNameFormat,
                [&](TMemIniFile& ini, const QByteArray& sec, const QByteArray& countIdent) {
                    // Checked before the list is cleared, so a section without a count throws and
                    // leaves the caller's list as it was.
                    if (!ini.ValueExists(sec, countIdent))
                        throw ECommonFunxError(
                            QStringLiteral("TolvCommonFunx.LoadListFromIni: Invalid format"));
                    bool ok = false;
                    int count = ini.ReadString(sec, countIdent, QByteArray()).trimmed().toInt(&ok);
                    // A count that is not a number is read as 0 and gives an empty list, not an
                    // error.
                    if (!ok)
                        count = 0;
                    list->clear();
                    for (int i = 0; i < count; ++i) {
                        const QByteArray ident = itemIdent(itemNameFormat, i);
                        // Missing items are skipped, not added as empty ones, so the list can end
                        // up shorter than the count.
                        if (ini.ValueExists(sec, ident))
                            list->append(
                                QString::fromUtf8(ini.ReadString(sec, ident, QByteArray())));
                    }
                });
}

void SaveListToIni(const QString& iniFileName, const QString& section, const QStringList* list,
                   const QString& itemNameFormat)
{
    withListIni(iniFileName, section, list != nullptr, itemNameFormat,
                [&](TMemIniFile& ini, const QByteArray& sec, const QByteArray& countIdent) {
                    // The count is what limits a later load. Items left from a longer former list
                    // are not removed here, but lie beyond the count and are not read.
                    ini.WriteString(sec, countIdent, QByteArray::number(list->size()));
                    for (int i = 0; i < list->size(); ++i)
                        ini.WriteString(sec, itemIdent(itemNameFormat, i), list->at(i).toUtf8());
                    ini.UpdateFile();
                });
}

namespace {

QString absoluteKey(const QString& keyPath)
{
    return keyPath.startsWith(QLatin1Char('\\')) ? keyPath : QLatin1Char('\\') + keyPath;
}

QString historyValueName(const QString& format, int index)
{
    // Without a format the names are letters: index 0 gives A and index 25 gives Z.
    return format.isEmpty() ? QString(QChar(65 + index)) : withIndex(format, index);
}

} // namespace

void LoadHistoryFromRegistry(QStringList& list, const QString& keyPath, TRegistry* registry)
{
    // Cleared first, so a key that cannot be opened gives an empty history and no old entries
    // remain.
    list.clear();
    std::unique_ptr<TRegistry> own;
    registry = userRegistry(registry, own);
    if (!registry->OpenKeyReadOnly(absoluteKey(keyPath)))
        return;
    QStringList names = registry->GetValueNames();
    // The order of the history lies in the value names, so they are sorted as text without regard
    // to case; A, B, C come back as they were saved.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& name : names) {
        const QByteArray stored = registry->ReadString(name);
        // Stateless makes a sequence cut off at the end count as an error; otherwise the decoder
        // would hold it back and wait for more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(stored);
        // Values that are not valid UTF-8 are taken as 8-bit text. Bytes that decode to nothing
        // are handled the same way, so a stored entry does not silently turn empty.
        if (utf8.hasError() || (text.isEmpty() && !stored.isEmpty()))
            text = AnsiToWide(stored);
        list.append(text);
    }
    registry->CloseKey();
}

// Puts newItem first and rewrites the whole key; the caller's list is changed as well. With a, b,
// c, new item b and maxCount 2 the list becomes b, a. An empty newItem just saves the list, and a
// maxCount of 0 or less sets no limit.
void SaveHistoryToRegistry(QStringList& list, const QString& newItem, const QString& keyPath,
                           const QString& valueNameFormat, int32_t maxCount, TRegistry* registry)
{
    if (!newItem.isEmpty()) {
        // The match is exact, so entries that differ only in case are kept side by side.
        const qsizetype at = list.indexOf(newItem);
        if (at >= 0)
            list.move(at, 0);
        else
            list.prepend(newItem);
    }
    if (maxCount > 0)
        while (list.size() > maxCount)
            list.removeLast();
    std::unique_ptr<TRegistry> own;
    registry = userRegistry(registry, own);
    const QString key = absoluteKey(keyPath);
    TRegistryUpdate update(*registry);
    // The load reads every value in the key, so values of a longer former list must go before the
    // new ones are written.
    registry->DeleteKey(key);
    if (!registry->OpenKey(key, true))
        return;
    for (int i = 0; i < list.size(); ++i)
        registry->WriteString(historyValueName(valueNameFormat, i), list.at(i).toUtf8());
    registry->CloseKey();
    // Reached only after the key was opened and the values were written; a failed open returns
    // without a commit.
    update.Commit();
}

QString UnquoteText(const QString& text, QChar quote)
{
    // Both ends must carry the quote, unlike DequoteString, which asks only for the opening one. A
    // single quote character alone is returned unchanged.
    if (text.size() <= 1 || !text.startsWith(quote) || !text.endsWith(quote))
        return text;
    QString out;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                out += quote;
                ++i;
                continue;
            }
            // A lone quote inside ends the text even if more follows.
            break;
        }
        out += text[i];
    }
    return out;
}

QString GetPreferredFont()
{
    static const char* const preferred[] = {"Arial Unicode MS", "Arial", "Times New Roman",
                                            "Microsoft Sans Serif", "Lucida Console"};
    // The font database needs a QGuiApplication. Without one, or when no preferred family is
    // installed, the fixed name below is returned.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QStringList families = QFontDatabase::families();
        for (const char* name : preferred)
            if (families.contains(QLatin1String(name), Qt::CaseInsensitive))
                return QLatin1String(name);
    }
    return QStringLiteral("MS Sans Serif");
}

QString GetDefaultFontName() { return GetPreferredFont(); }

QString PersonalFolder()
{
    // Worked out once at the first call and kept, so a later change of the documents folder is not
    // seen until the program restarts.
    static const QString folder = [] {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // A documents folder that is relative or does not exist is passed over for the home
        // folder.
        if (!documents.isEmpty() && QDir::isAbsolutePath(documents) && QDir(documents).exists())
            return QDir::cleanPath(documents);
        return QDir::cleanPath(QDir::homePath());
    }();
    return folder;
}

QString GetProductDataFolder()
{
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    const QDir here(exeDir);
    // One of these beside the program is enough to take its own folder as the data folder.
    // Otherwise a program in /opt/x/bin gets /opt/x/share/harlock/.
    static const char* const markers[] = {"Languages", "license.txt", "help", "tips"};
    for (const char* marker : markers)
        if (here.exists(QLatin1String(marker)))
            return QDir::cleanPath(exeDir) + QLatin1Char('/');
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/harlock")) + QLatin1Char('/');
}

namespace {

QString xdgUserDir(const char* env, const char* fallback)
{
    const QString value = qEnvironmentVariable(env);
    // A relative value is ignored, as the XDG base directory rules ask; the fallback under the
    // home folder is used.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
}

// Maps the Windows folder codes to their desktop counterparts here. Several codes share one folder
// because no distinction is made between per-user and common data; an unknown code gives an empty
// path.
QString folderOf(int32_t folder)
{
    using SP = QStandardPaths;
    switch (folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return SP::writableLocation(SP::DesktopLocation);
    case CSIDL_PERSONAL:
        return SP::writableLocation(SP::DocumentsLocation);
    case CSIDL_COMMON_DOCUMENTS:
        return SP::writableLocation(SP::DocumentsLocation);
    case CSIDL_MYMUSIC:
        return SP::writableLocation(SP::MusicLocation);
    case CSIDL_MYVIDEO:
        return SP::writableLocation(SP::MoviesLocation);
    case CSIDL_MYPICTURES:
        return SP::writableLocation(SP::PicturesLocation);
    case CSIDL_FONTS:
        return xdgUserDir("XDG_DATA_HOME", ".local/share") + QStringLiteral("/fonts");
    case CSIDL_TEMPLATES:
        return xdgUserDir("XDG_TEMPLATES_DIR", "Templates");
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
        return xdgUserDir("XDG_DATA_HOME", ".local/share");
    case CSIDL_INTERNET_CACHE:
        return xdgUserDir("XDG_CACHE_HOME", ".cache");
    case CSIDL_PROFILE:
        return QDir::homePath();
    default:
        return {};
    }
}

} // namespace

QString GetSpecialFolderPath(int32_t folder)
{
    QString path = folderOf(folder);
    // The folder is created when missing, so a path that is returned exists; an empty result means
    // unknown code, failed creation or a path over 260 characters.
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    path = QDir::cleanPath(path);
    return path.size() > 260 ? QString() : path;
}

QString GetCommonAppDataFolder()
{
    return GetSpecialFolderPath(CSIDL_COMMON_APPDATA);
}

QString GetTempDirectory()
{
    QString dir = ProgramTempDir();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir.size() > 260 ? dir.left(260) : dir;
}

QString GetToolDataDirectory(const QString& toolFullName, bool stripVersion, int32_t versionNumber)
{
    QString name = toolFullName;
    // A negative version number switches the removal off.
    if (stripVersion && versionNumber >= 0) {
        // The blank belongs to the searched text, so "Tool 5" with version 5 becomes "Tool" with
        // no blank left at the end.
        const QString version = QLatin1Char(' ') + QString::number(versionNumber);
        const qsizetype at = name.indexOf(version);
        if (at >= 0)
            name.remove(at, version.size());
    }
    QString base = GetCommonAppDataFolder();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Only the path is put together; the tool's own folder is not created here.
    return base + QStringLiteral("TOLV/") + name + QLatin1Char('/');
}

namespace {

// CR and LF are not in this set, unlike the one in StringHelpers.cpp, so they pass through both
// functions below.
bool isInvalidFileChar(QChar c)
{
    switch (c.unicode()) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '[':
    case '\\':
    case ']':
    case '|':
        return true;
    default:
        return false;
    }
}

} // namespace

QString CollapseInvalidFileChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isInvalidFileChar(c)) {
            // A run becomes one blank and leading ones vanish: ":a/\\b" gives "a b".
            if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
                out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

// Replaces one for one, so the length is kept and neighbouring characters stay apart: "a:/b" gives
// "a__b".
QString ReplaceInvalidFileChars(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (isInvalidFileChar(c))
            c = QLatin1Char('_');
    return out;
}

QString GetTempFileNameWithExt(const QString& prefix, const QString& ext)
{
    // The prefix names a file, never a folder.
    const QString safePrefix = ReplaceInvalidFileChars(prefix);
    QByteArray pattern = QFile::encodeName(GetTempDirectory() + safePrefix) + "XXXXXX.tmp";
    // mkstemps fills in the six X, creates the file and opens it. The 4 is the length of ".tmp",
    // which must stay behind the X.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
        return {};
    ::close(fd);
    const QString name = QFile::decodeName(pattern);
    // Swaps ".tmp" for ext. The file on disk keeps the .tmp name; while it exists, another call
    // with the same prefix cannot be given the same base name. ext is added as it is, so it must
    // bring its own dot.
    return name.left(name.size() - 4) + ext;
}

int32_t CalcProgressStep(int64_t total)
{
    if (total < 0)
        throw ERangeError(QStringLiteral("Range check error"));
    if (total == 0)
        return 0;
    int64_t digits = 0; // whole part of the decimal logarithm
    for (int64_t t = total; t >= 10; t /= 10)
        ++digits;
    // Divides by the whole decimal logarithm: 1000 has 3, so the step is 333. Below 10 the
    // logarithm is 0 and the total itself is the step, which avoids a division by zero.
    const int64_t step = digits == 0 ? total : total / digits;
    // The argument is 64-bit and the result 32-bit, so a step that does not fit raises an error
    // and is not cut off.
    if (step > INT32_MAX)
        throw ERangeError(QStringLiteral("Range check error"));
    return int32_t(step);
}

bool IsRemoteSession()
{
    for (const char* var : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION"})
        if (!qEnvironmentVariableIsEmpty(var))
            return true;
    // A display on another host ("host:0"); ":0" and "unix:0" are local.
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    // A colon at position 0 means no host name, and a missing one gives -1; both count as local.
    if (colon > 0) {
        const QString host = display.left(colon);
        if (host != QLatin1String("unix") && host != QLatin1String("localhost") &&
            !host.startsWith(QLatin1Char('/')))
            return true;
    }
    return false;
}

QString GetOpenScriptMessageName()
{
    return QStringLiteral("Dunmere Open Script Message");
}

// ---------------------------------------------------------------------------
// The open-script channel: each message is a 32-bit big-endian byte count and
// the UTF-8 file name.

namespace {

// Both ends use this limit: the sender leaves out longer names and the receiver drops a connection
// that announces one. In the receiver it also bounds how much data is waited for.
constexpr quint32 kMaxOpenScriptName = 64 * 1024;

} // namespace

bool PeerIsSameUser(intptr_t socketDescriptor)
{
    // The kernel fills in the credentials of the other end, so they do not depend on what the peer
    // sends. A failed query or an unexpected length counts as another user.
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        len != sizeof(cred))
        return false;
    return cred.uid == ::getuid();
}

TOpenScriptServer::TOpenScriptServer(QObject* parent) : QObject(parent) {}

TOpenScriptServer::~TOpenScriptServer()
{
    // Only closes the server; as a child object it is deleted by QObject. It is null when Listen
    // never got as far as making it.
    if (FServer)
        FServer->close();
}

// Server and sender must arrive at the same path, so both come here; an empty name stands for the
// default one.
QString TOpenScriptServer::SocketPath(const QString& name)
{
    const QString n = name.isEmpty() ? GetOpenScriptMessageName() : name;
    return TolvRuntimeDir() + QLatin1Char('/') + SafeObjectFileName(n) + QStringLiteral(".sock");
}

bool TOpenScriptServer::IsListening() const
{
    return FServer && FServer->isListening();
}

// Gives false when another copy answers or the socket cannot be opened. The order matters: take
// the lock, probe for a living copy, and only then remove the old socket file and listen.
bool TOpenScriptServer::Listen()
{
    if (IsListening())
        return true;
    const QString path = SocketPath(Name);
    // Two copies starting together must not both take over a dead copy's socket.
    NamedMutex startLock(QStringLiteral("Start ") +
                         (Name.isEmpty() ? GetOpenScriptMessageName() : Name));
    NamedMutexLocker locked(startLock);
    {
        // Someone answers: a running copy.
        QLocalSocket probe;
        probe.connectToServer(path);
        // A connection within half a second proves a living copy, whose socket must not be
        // removed. The probe sends no data.
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
            return false;
        }
    }
    // Made once and kept, so a second try after a failed listen does not connect the signal again.
    if (!FServer) {
        // The runtime folder is closed to others; the socket file is made 0600 as well.
        FServer = new QLocalServer(this);
        FServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(FServer, &QLocalServer::newConnection, this, &TOpenScriptServer::OnNewConnection);
    }
    QLocalServer::removeServer(path); // the socket of a copy that died
    // Still runs under the start lock, so another copy cannot probe between the removal and the
    // new socket.
    return FServer->listen(path);
}

void TOpenScriptServer::OnNewConnection()
{
    // Takes every waiting connection, since several may have queued up before this slot runs.
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Data may have arrived before readyRead was connected; no new signal would announce it,
        // so it is read at once.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void TOpenScriptServer::OnReadyRead(QLocalSocket* socket)
{
    // One arrival may hold several messages or part of one, so the loop runs while a full length
    // field is there.
    while (socket->bytesAvailable() >= 4) {
        // peek leaves the length in the buffer, so an incomplete message can be examined afresh at
        // the next signal.
        const QByteArray head = socket->peek(4);
        // The bytes go through uchar because a signed char of 0x80 or more would spread its sign
        // bit. 00 00 01 2C gives 300.
        const quint32 size = (quint32(uchar(head[0])) << 24) | (quint32(uchar(head[1])) << 16) |
                             (quint32(uchar(head[2])) << 8) | quint32(uchar(head[3]));
        if (size > kMaxOpenScriptName) {
            socket->abort();
            return;
        }
        // With a length of 5, nine bytes are needed; at seven the function returns and waits for
        // readyRead.
        if (socket->bytesAvailable() < qint64(4 + size))
            return;
        socket->read(4);
        const QString fileName = QString::fromUtf8(socket->read(size));
        if (!fileName.isEmpty())
            emit OpenScript(fileName);
    }
}

// True means the data was handed to the socket, not that the script was opened; the channel sends
// no reply. False means no running copy of the same user could be reached or the writing failed,
// so the caller can go on by itself.
bool TOpenScriptServer::SendToRunningCopy(const QStringList& fileNames, int timeoutMs,
                                          const QString& name)
{
    QString path;
    try {
        path = SocketPath(name);
    } catch (const std::exception&) {
        return false; // no private runtime folder: no running copy to reach
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!PeerIsSameUser(socket.socketDescriptor()))
        return false;
    QByteArray data;
    for (const QString& fileName : fileNames) {
        const QByteArray bytes = fileName.toUtf8();
        // Skipped names are not reported. The receiver ignores empty ones and would cut the
        // connection at a longer one, losing the names behind it.
        if (bytes.isEmpty() || quint32(bytes.size()) > kMaxOpenScriptName)
            continue;
        const quint32 size = quint32(bytes.size());
        // Highest byte first, as OnReadyRead puts it together.
        data += char(size >> 24);
        data += char(size >> 16);
        data += char(size >> 8);
        data += char(size);
        data += bytes;
    }
    socket.write(data);
    // The wait also gives false when nothing is left to write, so only bytes still pending count
    // as a failure.
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0)
        return false;
    socket.disconnectFromServer();
    // Waiting makes sense only while the socket is still closing; disconnectFromServer may already
    // have finished.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

} // namespace harlock
