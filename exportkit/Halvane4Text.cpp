/*
 * Runs an export into a private staging folder beside the target file and moves the result into
 * place only when the run succeeds. Execute goes through RunStamped, which stamps the name, checks
 * the target, points FFileName at the staged file, runs the export and then commits. A failed or
 * aborted run leaves the earlier target as it was, and the file name is put back on each way out.
 * The template methods form a chain in which each layer calls its base first and then stores its
 * own sections. The memory layer exports to a buffer instead and passes the decoded text to the
 * clipboard hook.
 */
#include "exportkit/Halvane4Text.h"

#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"
#include "platform/Clock.h"
#include "platform/Locked.h"
#include "platform/RuntimeDir.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace harlock {

namespace {

const QString kGeneral = QStringLiteral("GENERAL");
const QString kHeader = QStringLiteral("HEADER");
const QString kFooter = QStringLiteral("FOOTER");
const QString kCaptions = QStringLiteral("CAPTIONS");
const QString kFormats = QStringLiteral("FORMATS");
const QString kUserFormats = QStringLiteral("USER_FORMATS");

// A function-local static is built at the first call, so a hook can be set during static
// initialisation of another unit.
TLocked<THalvaneShellHook>& shellHook()
{
    static TLocked<THalvaneShellHook> hook;
    return hook;
}

TLocked<THalvaneClipboardHook>& clipboardHook()
{
    static TLocked<THalvaneClipboardHook> hook;
    return hook;
}

// Runs fn on the main thread after the current work (directly without an application).
void onMainThread(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    // With no application there is no event loop to deliver a queued call, so the function runs at
    // once on the calling thread.
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

// A separator as one character of text; blanks are quoted, as the system's
// profile routines would lose them, and the character 0 is an empty text.
QString separatorText(QChar ch)
{
    // A comma is written as it is, a space as the three characters quote, space, quote;
    // readSeparator undoes this form, so the two must change together.
    if (ch.isNull())
        return QString();
    if (ch.isSpace())
        return QLatin1Char('"') + ch + QLatin1Char('"');
    return QString(ch);
}

QChar readSeparator(TQIniFile& ini, const QString& ident, QChar current)
{
    // The current separator goes in as the default in its written form, so a missing key passes
    // through the same unquoting and comes back unchanged. A lone quote character has length 1 and
    // is taken as the separator itself.
    QString text = ini.ReadWideString(kFormats, ident, separatorText(current));
    if (text.size() == 3 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, 1);
    // An empty text keeps the current separator.
    return text.isEmpty() ? current : text.at(0);
}

// The key names here must match those in ReadTemplateFormats, or a saved mask is replaced by the
// current one at loading.
void writeFormatMasks(TQIniFile& ini, const THalvaneFormats& f)
{
    ini.WriteWideString(kFormats, QStringLiteral("Integer"), f.IntegerFormat());
    ini.WriteWideString(kFormats, QStringLiteral("Float"), f.FloatFormat());
    ini.WriteWideString(kFormats, QStringLiteral("Date"), f.DateFormat());
    ini.WriteWideString(kFormats, QStringLiteral("Time"), f.TimeFormat());
    ini.WriteWideString(kFormats, QStringLiteral("DateTime"), f.DateTimeFormat());
    ini.WriteWideString(kFormats, QStringLiteral("Currency"), f.CurrencyFormat());
    ini.WriteWideString(kFormats, QStringLiteral("BooleanTrue"), f.BooleanTrue());
    ini.WriteWideString(kFormats, QStringLiteral("BooleanFalse"), f.BooleanFalse());
    ini.WriteWideString(kFormats, QStringLiteral("NullString"), f.NULLString());
}

void readFormatMasks(TQIniFile& ini, THalvaneFormats& f)
{
    // The snapshot is taken before any setter runs. It supplies the default for each missing key
    // and is what the lambda below compares against.
    const THalvaneTemplateFormats current{f.IntegerFormat(), f.FloatFormat(),    f.DateFormat(),
                                          f.TimeFormat(),    f.DateTimeFormat(), f.CurrencyFormat(),
                                          f.BooleanTrue(),   f.BooleanFalse(),   f.NULLString()};
    const THalvaneTemplateFormats read = ReadTemplateFormats(ini, current);
    using TSetter = void (THalvaneFormats::*)(const QString&);
    const auto mask = [&](THalvaneFormats::TFormatKind kind, const QString& was, const QString& value,
                          TSetter set) {
        // The default mask written back unchanged stays the default, not the user's mask.
        if (value == was && !f.IsUserFormat(kind))
            return;
        (f.*set)(value);
    };
    mask(THalvaneFormats::fkInteger, current.Integer, read.Integer, &THalvaneFormats::SetIntegerFormat);
    mask(THalvaneFormats::fkFloat, current.Float, read.Float, &THalvaneFormats::SetFloatFormat);
    mask(THalvaneFormats::fkDate, current.Date, read.Date, &THalvaneFormats::SetDateFormat);
    mask(THalvaneFormats::fkTime, current.Time, read.Time, &THalvaneFormats::SetTimeFormat);
    mask(THalvaneFormats::fkDateTime, current.DateTime, read.DateTime, &THalvaneFormats::SetDateTimeFormat);
    mask(THalvaneFormats::fkCurrency, current.Currency, read.Currency, &THalvaneFormats::SetCurrencyFormat);
    f.SetBooleanTrue(read.BooleanTrue);
    f.SetBooleanFalse(read.BooleanFalse);
    f.SetNULLString(read.NullString);
}

} // namespace

void SetHalvaneShellHook(THalvaneShellHook hook)
{
    shellHook().Set(std::move(hook));
}

void SetHalvaneClipboardHook(THalvaneClipboardHook hook)
{
    clipboardHook().Set(std::move(hook));
}

// Builds the stamp from the system's short date and time masks with their separators taken out,
// since a slash or colon would break the file name. With the masks "yyyy-MM-dd" and "hh:mm" the
// pattern becomes "_yyyyMMdd_hhmm", and "out/report.csv" gets the stamp between "report" and
// ".csv".
QString StampFileNameWithDate(const QString& fileName, const QDateTime& now)
{
    const THalvaneFormatDefaults& d = THalvaneFormatDefaults::Current();
    QString pattern = QLatin1Char('_') + d.ShortDateFormat + QLatin1Char('_') + d.ShortTimeFormat;
    for (QChar sep : {d.DateSeparator, d.TimeSeparator, QChar(u'/'), QChar(u':')})
        if (!sep.isNull())
            pattern.remove(sep);
    const QString stamp = FormatDateTime(pattern, TSQLTimeStamp::FromDateTime(now));
    // The extension of the name part only: a dot in a folder name is no extension.
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')),
                                     fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // This also covers a name with neither dot nor slash, as both positions are then -1. In
    // "out.v2/report" the dot lies before the slash, so the stamp goes to the end.
    if (dot <= slash)
        return fileName + stamp;
    return fileName.left(dot) + stamp + fileName.mid(dot);
}

QString StampFileNameWithDate(const QString& fileName)
{
    return StampFileNameWithDate(fileName, CurrentDateTime());
}

void WriteTemplateLines(TQIniFile& ini, const QString& section, const QStringList& lines)
{
    // Without the erase, saving three lines over an earlier five would leave line3 and line4
    // behind, and they would come back at the next load.
    ini.Erase(section);
    for (int i = 0; i < lines.size(); ++i)
        ini.WriteWideString(section, QStringLiteral("line%1").arg(i), lines[i]);
}

QStringList ReadTemplateLines(TQIniFile& ini, const QString& section)
{
    QStringList lines;
    ini.ReadWideSectionValues(section, lines);
    for (QString& line : lines) {
        // Only the first equals sign ends the key, so "line0=a=b" gives "a=b". The key numbers are
        // not looked at: the order is the one the section returns.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        line = eq < 0 ? line : line.mid(eq + 1);
    }
    return lines;
}

THalvaneTemplateFormats ReadTemplateFormats(TQIniFile& ini, const THalvaneTemplateFormats& current)
{
    const auto read = [&](const char* key, const QString& value) {
        return ini.ReadWideString(kFormats, QLatin1String(key), value);
    };
    // The values fill the struct by position, so this order must follow the declaration of its
    // fields.
    return {read("Integer", current.Integer),         read("Float", current.Float),
            read("Date", current.Date),               read("Time", current.Time),
            read("DateTime", current.DateTime),       read("Currency", current.Currency),
            read("BooleanTrue", current.BooleanTrue), read("BooleanFalse", current.BooleanFalse),
            read("NullString", current.NullString)};
}

// ---------------------------------------------------------------- staged files

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Removes a folder the staging made, without following links.
void removeStagingFolder(const QString& folder)
{
    QDir dir(folder);
    // Hidden and system entries are listed too, because rmdir removes only an empty folder and one
    // overlooked dot file would keep it alive.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // isDir() is also true for a link to a folder. Such a link must go to QFile::remove, which
        // deletes the link and leaves the folder behind it alone.
        if (entry.isDir() && !entry.isSymLink())
            removeStagingFolder(entry.filePath());
        else
            QFile::remove(entry.filePath());
    }
    QDir().rmdir(folder);
}

// Staging folders of this user in folder whose process has ended (killed in the middle of
// a run): their files are no part of any target.
void removeDeadStagingFolders(const QString& folder)
{
    // Matches the names the TExportStaging constructor builds, such as
    // ".report.csv.4711.0123456789ab.part", and captures the process id 4711. A change to either
    // pattern needs the same change in the other.
    static const QRegularExpression name(QStringLiteral("^\\..+\\.(\\d+)\\.[0-9a-f]{12}\\.part$"));
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral(".*.part")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink())
            continue;
        struct stat st {};
        // lstat looks at the entry itself, not at what a link points to. Folders of other users
        // are passed over even when their names match.
        if (lstat(QFile::encodeName(entry.filePath()).constData(), &st) != 0 || st.st_uid != getuid())
            continue;
        bool ok = false;
        const qlonglong pid = match.captured(1).toLongLong(&ok);
        // A number too large for 64 bits fails the conversion and the folder stays. A running
        // process keeps its folder, so two exports into the same directory do not delete each
        // other's files.
        if (!ok || !ProcessHasEnded(pid))
            continue;
        removeStagingFolder(entry.filePath());
    }
}

} // namespace

TExportStaging::TExportStaging(const QString& target)
{
    // exists() looks through a link, so a link with no file behind it is not resolved and its own
    // path stays the target.
    QFileInfo info(target);
    // A link stays a link: its file is the one replaced.
    if (info.isSymLink() && info.exists())
        info = QFileInfo(info.canonicalFilePath());
    // The absolute path keeps the target fixed even if the working directory changes during the
    // run.
    FTarget = info.absoluteFilePath();
    const QString parent = info.absolutePath();
    removeDeadStagingFolders(parent);
    // The owner's process id in the name: a folder left by a process that died goes at the
    // next run into the same folder.
    const QString stem = QStringLiteral(".%1.%2.%3.part")
                             .arg(info.fileName())
                             .arg(qint64(getpid()))
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    // The folder lies beside the target because rename cannot move a file from one file system to
    // another.
    FFolder = QDir(parent).filePath(stem);
    // mkdir fails on a folder that already exists, so the folder belongs to this object alone.
    // errno is read first, before another call can overwrite it. After the throw the destructor
    // does not run, and there is nothing to remove.
    if (!QDir().mkdir(FFolder)) {
        const int code = errno;
        throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(target), systemError(code)));
    }
    // Half-written output can be entered and read only by its owner until it is moved.
    QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The staged file carries the target's final name, by which Commit tells it from the files
    // written beside it.
    FStagedName = QDir(FFolder).filePath(info.fileName());
}

// After a full Commit the folder has been emptied of its files and merely has to go. Without one,
// this throws away everything the run wrote.
TExportStaging::~TExportStaging()
{
    if (!FFolder.isEmpty() && QFileInfo(FFolder).isDir())
        removeStagingFolder(FFolder);
}

// Moves the files lying directly in the staging folder; subfolders are not listed and go with the
// staging. With "report.html" and "report_1.png" the picture moves first, then the page.
void TExportStaging::Commit()
{
    const QDir folder(FFolder);
    const QDir parent = QFileInfo(FTarget).absoluteDir();
    const QString own = QFileInfo(FStagedName).fileName();
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The target last: it appears only when everything beside it is in place.
    if (names.removeAll(own) > 0)
        names << own;
    for (const QString& name : names) {
        const QString from = folder.filePath(name);
        const QString to = name == own ? FTarget : parent.filePath(name);
        // rename replaces an existing file in one step. If a move fails, the files moved earlier
        // stay in place, while the target, being last, still has its old content.
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            const int code = errno;
            throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(QDir::toNativeSeparators(to), systemError(code)));
        }
    }
}

// ---------------------------------------------------------------- file layer

THalvane4Text::THalvane4Text(QObject* owner) : THalvane4(owner) {}

void THalvane4Text::StampFileName()
{
    if (!FAppendDateTimeToFileName)
        return;
    // The unstamped name is kept so that the next run stamps it afresh instead of adding a second
    // stamp to the first.
    FSavedFileName = FFileName;
    FFileName = StampFileNameWithDate(FFileName);
}

void THalvane4Text::RestoreFileName()
{
    // The name actually used is recorded before it is reset. The flag is tested here again, so it
    // must not change between StampFileName and this call.
    FLastFileName = FFileName;
    if (FAppendDateTimeToFileName)
        FFileName = FSavedFileName;
}

// Frame for every file run. While run executes, FFileName is the staged file and FTargetFileName
// the real one. An exception or an abort skips Commit, so the staging destructor discards the
// partial output.
void THalvane4Text::RunStamped(const std::function<void()>& run,
                               const std::function<void()>& cleanup)
{
    // Declared ahead of the restore guard, so it is destroyed after it: cleanup has finished and
    // the names are back before the staging folder is removed.
    std::optional<TExportStaging> staging;
    FLastRunSaved = false;
    StampFileName();
    const QString target = FFileName;
    // Puts the names back however the function is left. The flag keeps a cleanup that has already
    // finished from running a second time in the destructor.
    struct TRestore {
        THalvane4Text* Self;
        const std::function<void()>& Cleanup;
        const QString& Target;
        bool CleanedUp = false;
        void Clean()
        {
            if (!CleanedUp && Cleanup)
                Cleanup();
            CleanedUp = true;
        }
        ~TRestore()
        {
            Clean();
            // The target name must return before RestoreFileName, which records FFileName as the
            // last file; otherwise the staged path would be remembered.
            Self->FFileName = Target;
            Self->FTargetFileName.clear();
            Self->RestoreFileName();
        }
    } restore{this, cleanup, target};
    // An empty name gets no staging, and run has to deal with it. Otherwise the folder must exist
    // before the staging is created, because mkdir makes one level only.
    if (!target.isEmpty()) {
        RefuseReadOnlyTarget(target);
        EnsureFileFolder(target);
        staging.emplace(target);
        FTargetFileName = target;
        FFileName = staging->StagedName();
    }
    run();
    // Called by hand so that whatever cleanup closes or deletes in the staging folder is finished
    // before Commit moves the files.
    restore.Clean();
    if (Aborted())
        return;
    if (staging)
        staging->Commit();
    // Reached only when no step threw and the run was not aborted; FLastRunSaved was cleared at
    // the start, so it stays false in those cases.
    FLastRunSaved = true;
    StartResultTimer();
}

void THalvane4Text::RefuseReadOnlyTarget(const QString& fileName)
{
    // Replacing by rename needs write access to the folder, not to the file, so the file's own
    // write bit has to be tested here. A name that does not exist yet passes.
    const QFileInfo info(fileName);
    // A read-only file is refused even where the process could replace it anyway.
    if (info.exists() && (info.isDir() || !(info.permissions() & QFileDevice::WriteOwner)))
        throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(fileName),
                                     info.isDir() ? QStringLiteral("Is a directory") : QStringLiteral("Access denied")));
}

// The requirement is tested inside the stamped run, so its exception still restores the name and
// runs cleanup. Problems with the target itself are reported before it.
void THalvane4Text::RunRequiring(const std::function<QString()>& required, const QString& message,
                                 const std::function<void()>& cleanup)
{
    RunStamped(
        [&] {
            if (required().isEmpty())
                throw EHalvaneError(message);
            RunExport();
        },
        cleanup);
}

void THalvane4Text::EnsureFileFolder(const QString& fileName)
{
    QString folder = fileName.contains(QLatin1Char('/')) ? QFileInfo(fileName).path() : QString();
    if (folder.isEmpty())
        folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                              : QDir::currentPath();
    // mkpath creates missing parents as well. Success is judged by looking at the folder again,
    // not by the return value.
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
        if (!QFileInfo(folder).isDir())
            throw EHalvaneError(FormatMessage(sHVM_DirNotFound, folder));
    }
}

void THalvane4Text::Execute()
{
    RunStamped([this] { WriteFile(); });
}

void THalvane4Text::WriteFile()
{
    // Within Execute this is the staged name, so truncating leaves an existing target untouched.
    QFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(FFileName), file.errorString()));
    try {
        ExportToStream(&file);
    } catch (...) {
        file.close();
        throw;
    }
    // QFile buffers its writes, so a full disk may show only at the flush. close() does not report
    // a failed flush, hence the separate check; the exception keeps Commit from replacing a good
    // file with a short one.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw EHalvaneError(DeviceErrorText(&file));
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw EHalvaneError(DeviceErrorText(&file));
}

void THalvane4Text::ShowResult()
{
    if (Aborted())
        return;
    // The hook is called through a local copy, so setting another one meanwhile does not disturb
    // this call.
    const THalvaneShellHook hook = shellHook().Get();
    if (!hook)
        return;
    // Both actions share one try block: if opening throws, printing is skipped.
    try {
        if (FShowFile)
            hook(QStringLiteral("open"), GetShowFileName());
        if (FPrintFile)
            hook(QStringLiteral("print"), GetPrintFileName());
    } catch (...) {
        // The shell's failures are not reported.
    }
}

// One table drives both saving and loading, so a new stored value needs one row here. The key
// texts are part of the template format; renaming one makes the value in existing templates go
// unread.
const TTemplateValue<THalvane4Text> THalvane4Text::kTemplateValues[] = {
    {"FileName", &THalvane4Text::FFileName},
    {"ShowFile", &THalvane4Text::FShowFile},
    {"PrintFile", &THalvane4Text::FPrintFile},
    {"AppendDateTimeToFileName", &THalvane4Text::FAppendDateTimeToFileName},
};

void THalvane4Text::SaveTemplate(TQIniFile& ini)
{
    THalvane4::SaveTemplate(ini);
    SaveTemplateValues(ini, kGeneral, *this, kTemplateValues);
}

void THalvane4Text::LoadTemplate(TQIniFile& ini)
{
    THalvane4::LoadTemplate(ini);
    LoadTemplateValues(ini, kGeneral, *this, kTemplateValues);
}

// ---------------------------------------------------------------- header and footer

void THalvane4AdvancedText::SaveTemplate(TQIniFile& ini)
{
    THalvane4Text::SaveTemplate(ini);
    WriteTemplateLines(ini, kHeader, Header());
    WriteTemplateLines(ini, kFooter, Footer());
}

void THalvane4AdvancedText::LoadTemplate(TQIniFile& ini)
{
    THalvane4Text::LoadTemplate(ini);
    // Unlike the masks, these lines take no current value as a default: the header and footer are
    // set to just what the sections give.
    SetHeader(ReadTemplateLines(ini, kHeader));
    SetFooter(ReadTemplateLines(ini, kFooter));
}

// ---------------------------------------------------------------- formats

void THalvane4FormatText::SaveTemplate(TQIniFile& ini)
{
    THalvane4AdvancedText::SaveTemplate(ini);
    ini.WriteBool(kGeneral, QStringLiteral("AllowCaptions"), AllowCaptions());
    WriteTemplateLines(ini, kCaptions, Captions());
    const THalvaneFormats& f = *Formats();
    writeFormatMasks(ini, f);
    ini.WriteWideString(kFormats, QStringLiteral("DecimalSeparator"),
                        separatorText(f.DecimalSeparator()));
    ini.WriteWideString(kFormats, QStringLiteral("ThousandSeparator"),
                        separatorText(f.ThousandSeparator()));
    ini.WriteWideString(kFormats, QStringLiteral("DateSeparator"), separatorText(f.DateSeparator()));
    ini.WriteWideString(kFormats, QStringLiteral("TimeSeparator"), separatorText(f.TimeSeparator()));
    ini.WriteBool(kFormats, QStringLiteral("KeepOriginalFormat"), f.KeepOriginalFormat());
    WriteTemplateLines(ini, kUserFormats, UserFormats());
}

void THalvane4FormatText::LoadTemplate(TQIniFile& ini)
{
    THalvane4AdvancedText::LoadTemplate(ini);
    SetAllowCaptions(ini.ReadBool(kGeneral, QStringLiteral("AllowCaptions"), AllowCaptions()));
    THalvaneFormats& f = *Formats();
    // Separators first: the masks read afterwards stay as they were saved.
    f.SetDecimalSeparator(readSeparator(ini, QStringLiteral("DecimalSeparator"), f.DecimalSeparator()));
    f.SetThousandSeparator(
        readSeparator(ini, QStringLiteral("ThousandSeparator"), f.ThousandSeparator()));
    f.SetDateSeparator(readSeparator(ini, QStringLiteral("DateSeparator"), f.DateSeparator()));
    f.SetTimeSeparator(readSeparator(ini, QStringLiteral("TimeSeparator"), f.TimeSeparator()));
    readFormatMasks(ini, f);
    f.SetKeepOriginalFormat(
        ini.ReadBool(kFormats, QStringLiteral("KeepOriginalFormat"), f.KeepOriginalFormat()));
    QStringList captions;
    ini.ReadWideSectionValues(kCaptions, captions);
    StripTemplateKeys(captions);
    SetCaptions(captions);
    QStringList userFormats;
    ini.ReadWideSectionValues(kUserFormats, userFormats);
    StripTemplateKeys(userFormats);
    SetUserFormats(userFormats);
}

// Stores the masks and user formats but no separators, captions or KeepOriginalFormat, so loading
// such a template leaves those settings as they are.
void THalvane4FormatTextSQL::SaveTemplate(TQIniFile& ini)
{
    THalvane4AdvancedText::SaveTemplate(ini);
    writeFormatMasks(ini, *Formats());
    WriteTemplateLines(ini, kUserFormats, UserFormats());
}

void THalvane4FormatTextSQL::LoadTemplate(TQIniFile& ini)
{
    THalvane4AdvancedText::LoadTemplate(ini);
    readFormatMasks(ini, *Formats());
    QStringList userFormats;
    ini.ReadWideSectionValues(kUserFormats, userFormats);
    StripTemplateKeys(userFormats);
    SetUserFormats(userFormats);
}

// ---------------------------------------------------------------- memory layer

void THalvane4Memory::Execute()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Cleared before the export, so a run that throws leaves an empty text and not that of the
    // previous run.
    FLastText.clear();
    ExportToStream(&buffer);
    buffer.close();
    // UTF-16 little endian, as the clipboard formats write it.
    const qsizetype chars = bytes.size() / 2;
    QString text(chars, Qt::Uninitialized);
    // The bytes are joined by hand, whatever the byte order of the machine: AC 20 becomes 0x20AC.
    // The casts matter where char is signed, as AC would otherwise be widened to a negative number
    // and spoil the high byte.
    for (qsizetype i = 0; i < chars; ++i)
        text[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)));
    FLastText = text;
    const THalvaneClipboardHook hook = clipboardHook().Get();
    // Hook and text are captured by value because the queued call can run after this function has
    // returned. FLastText is already set by then.
    if (hook)
        onMainThread([hook, text] { hook(text); });
}

THalvaneColumnSettings THalvane4FormatText::ColumnSettings() const
{
    // The base layer's settings are collected first and this layer adds its own to the copy.
    THalvaneColumnSettings s = THalvane4AdvancedText::ColumnSettings();
    AddCaptionSettings(s);
    return s;
}

THalvaneColumnSettings THalvane4FormatTextSQL::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4AdvancedText::ColumnSettings();
    AddFormatSettings(s);
    return s;
}

} // namespace harlock
