#include "shell/CommonFunx.h"

#include "platform/Clock.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/frames/ObjectKindImages.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/util/TolvCommonFunx.h"
#include "foundation/util/UpdateGuard.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaGenerics.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "settings/Templates.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ImageLists.h"
#include "widgets/navbar/NavBar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace harlock {

namespace {

bool IsWordBoundary(const QString& text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return true;
    switch (text.at(index).unicode()) {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case ',':
    case '.':
        return true;
    default:
        return false;
    }
}

int gWaitCount = 0;

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// ---- Kind tables ----

int32_t GetObjectKindImage(int32_t windowKind, bool asImage)
{
    const int32_t nodeKind = GetObjectKindImage(windowKind);
    return asImage ? GetObjectImageIndex(nodeKind) : nodeKind;
}

// ---- Unique names ----

QByteArray MakeUniqueDatabaseAlias(const QByteArray& alias, const TMetaDatabases& registered)
{
    return MakeUniqueDatabaseAlias(alias, [&registered](const QByteArray& candidate) {
        return registered.IndexOfAlias(candidate, false) >= 0;
    });
}

QByteArray MakeUniqueDatabaseAlias(const QByteArray& alias,
                                   const std::function<bool(const QByteArray&)>& isRegistered)
{
    if (!isRegistered(alias))
        return alias;
    for (int number = 1;; ++number) {
        const QByteArray candidate = alias + '(' + QByteArray::number(number) + ')';
        if (!isRegistered(candidate))
            return candidate;
    }
}

QString MakeUniqueFileName(const QString& fileName, bool addTimestamp)
{
    return MakeUniqueFileName(fileName, addTimestamp, CurrentDateTime());
}

QString FileTimestampText(const QDateTime& moment, QChar separator)
{
    return QStringLiteral("%1.%2.%3%4%5.%6.%7")
        .arg(moment.date().year())
        .arg(moment.date().month())
        .arg(moment.date().day())
        .arg(separator)
        .arg(moment.time().hour())
        .arg(moment.time().minute())
        .arg(moment.time().second());
}

QString MakeUniqueFileName(const QString& fileName, bool addTimestamp, const QDateTime& moment)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folder = fileName.left(slash + 1);
    QString base;
    QString ext;
    SplitFileExt(fileName.mid(slash + 1), base, ext);
    if (addTimestamp) {
        base += QLatin1Char('_') + FileTimestampText(moment, QLatin1Char('_'));
    }
    QString candidate = folder + base + ext;
    for (int number = 1; QFileInfo::exists(candidate); ++number)
        candidate = folder + base + QLatin1Char('_') + QString::number(number) + ext;
    return candidate;
}

QString MakeUniqueReportName(TMetaDatabase* database, const QString& name, int32_t kind, bool ask,
                             const std::function<bool(const QString& question)>& confirm)
{
    TMetaReports* reports = database ? database->GetReports(true) : nullptr;
    const auto taken = [reports, kind](const QString& candidate) {
        return reports && reports->FindByName(candidate.toUtf8(), kind) != nullptr;
    };
    const QString trimmed = name.trimmed();
    const QString unique = MakeNumberedName(trimmed, taken);
    if (!ask)
        return unique;
    QString bare = trimmed;
    bare.remove(QStringLiteral("[num_for_dup]"), Qt::CaseInsensitive);
    if (trimmed.isEmpty() || !taken(bare))
        return unique;
    const QString question =
        QStringLiteral("The report '%1' already exists in the database '%2'.\r\nGenerate the unique report name "
                       "automatically?")
            .arg(bare, QString::fromUtf8(database->GetAlias()));
    return confirm && confirm(question) ? unique : name;
}

QString MakeNumberedFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    int largest = -1;
    const QStringList entries =
        info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!entry.startsWith(stem))
            continue;
        const qsizetype end = entry.indexOf(QLatin1Char('.'), stem.size());
        const QString run = entry.mid(stem.size(), end < 0 ? -1 : end - stem.size());
        bool digits = std::all_of(run.begin(), run.end(), [](QChar c) { return c.isDigit(); });
        if (!digits)
            continue;
        largest = std::max(largest, run.isEmpty() ? 0 : run.toInt());
    }
    if (largest < 0)
        return fileName;
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    return fileName.left(slash + 1) + stem + QString::number(largest + 1) + ext;
}

// ---- Text ----

QString StripTrailingDots(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char('.'))
        --end;
    return text.left(end);
}

QString MakeProperCaption(const QString& text, const QString& properTerms)
{
    QString result = StripTrailingDots(text.toLower());
    if (result.startsWith(QLatin1Char('&')))
        result.remove(0, 1);
    if (!result.isEmpty())
        result[0] = result.at(0).toUpper();
    const QStringList terms = properTerms.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& term : terms) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = result.indexOf(term, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            if (IsWordBoundary(result, at - 1) && IsWordBoundary(result, at + term.size()))
                result.replace(at, term.size(), term);
            from = at + term.size();
        }
    }
    return result;
}

QString CaptionWithAlias(const QString& caption, const TMetaDatabase* database)
{
    return database ? caption + QStringLiteral(" - [") + QString::fromUtf8(database->GetAlias()) + QLatin1Char(']')
                    : caption;
}

QString MakeProperCaption(const QString& text)
{
    const IServerKind* kind = GetServerKind();
    return MakeProperCaption(text, kind ? kind->GetProperTerms() : QString());
}

QString MakeSentenceCaption(const QString& text)
{
    QString result = text;
    QChar closing;
    for (qsizetype i = 1; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            closing = c;
        else if (c == QLatin1Char('['))
            closing = QLatin1Char(']');
        else
            result[i] = c.toLower();
    }
    return StripTrailingDots(result);
}

QString EncodeRegistryKeyName(const QString& text)
{
    return text.size() <= 1 ? text : EscapeRegistryKeyName(text);
}

QString EscapeRegistryKeyName(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('#'))
            result += QStringLiteral("##");
        else if (c == QLatin1Char('\\'))
            result += QStringLiteral("#5C");
        else
            result += c;
    }
    return result;
}

QString DecodeRegistryKeyName(const QString& text)
{
    if (text.size() <= 2)
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('#') && i + 1 < text.size()) {
            if (text.at(i + 1) == QLatin1Char('#')) {
                result += c;
                ++i;
                continue;
            }
            auto hex = [&text](qsizetype at) {
                return at < text.size() && text.at(at).unicode() < 128 &&
                       std::isxdigit(text.at(at).unicode());
            };
            if (hex(i + 1) && hex(i + 2)) {
                const uint code = text.mid(i + 1, 2).toUInt(nullptr, 16);
                result += QChar(char16_t(code));
                i += 2;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString DequoteChar(const QString& text, QChar quote)
{
    if (text.size() >= 2 && text.front() == quote && text.back() == quote)
        return text.mid(1, text.size() - 2);
    return text;
}

QString TrimWhiteSpace(const QString& text)
{
    auto isWhite = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\t');
    };
    QString result;
    result.reserve(text.size());
    bool pending = false;
    for (const QChar c : text) {
        if (isWhite(c)) {
            pending = !result.isEmpty();
            continue;
        }
        if (pending)
            result += QLatin1Char(' ');
        pending = false;
        result += c;
    }
    return result;
}

QString ReplaceLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
    return result;
}

QString ScrambleText(const QString& text)
{
    static const char16_t key[] = u"T0lv#Fenw";
    constexpr qsizetype keyLength = std::size(key) - 1;
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = QChar(char16_t(result.at(i).unicode() ^ key[i % keyLength]));
    return result;
}

void SplitFileExt(const QString& fileName, QString& name, QString& ext)
{
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    name = dot < 0 ? fileName : fileName.left(dot);
    ext = dot < 0 ? QString() : fileName.mid(dot);
}

QString ShortenPath(const QString& path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    QStringList parts = path.split(QLatin1Char('/'));
    const QString ellipsis = QStringLiteral("...");
    QString result = path;
    while (parts.size() > 1) {
        const qsizetype middle = (parts.size() - 1) / 2;
        parts.removeAt(middle);
        QStringList shown = parts;
        shown.insert(middle, ellipsis);
        result = shown.join(QLatin1Char('/'));
        if (result.size() <= maxLength)
            break;
    }
    return result.size() < path.size() ? result : path;
}

QString CountedText(int64_t count, const QString& singular, const QString& plural)
{
    return QString(count == 1 ? singular : plural).replace(QStringLiteral("%d"), QString::number(count));
}

QString FormatDuration(int64_t milliseconds)
{
    if (milliseconds < 1000)
        return LocalizeFormat(QStringLiteral("sMillisecondsShort"), QStringLiteral("%d ms"),
                              {qlonglong(milliseconds)});
    if (milliseconds < 60000)
        return LocalizeFormat(QStringLiteral("sSecondsShort"), QStringLiteral("%.3f sec"),
                              {double(milliseconds) / 1000.0});
    constexpr int64_t day = 86400000;
    QString result;
    if (milliseconds >= day)
        result = LocalizeFormat(QStringLiteral("sNDays"), QStringLiteral("%d days"),
                                {qlonglong(milliseconds / day)}) +
                 QLatin1Char(' ');
    const int64_t seconds = (milliseconds % day) / 1000;
    result += QStringLiteral("%1:%2:%3")
                  .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                  .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                  .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return result;
}

QString FormatByteSize(int64_t bytes)
{
    if (bytes < 1024)
        return LocalizeFormat(QStringLiteral("sBytesShort"), QStringLiteral("%d Bytes"),
                              {qlonglong(bytes)});
    if (bytes > 1048575)
        return LocalizeFormat(QStringLiteral("sMegabytesShort"), QStringLiteral("%f MB"),
                              {double(bytes) / 1048576.0});
    return LocalizeFormat(QStringLiteral("sKilobytesShort"), QStringLiteral("%f kB"),
                          {double(bytes) / 1024.0});
}

QString CreateGuidString()
{
    const QUuid id = QUuid::createUuid();
    return id.isNull() ? QString() : id.toString(QUuid::WithBraces).toUpper();
}

QString GetMonospacedFont()
{
    QStringList fixed;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            continue;
        if (family.compare(QLatin1String("Lucida Console"), Qt::CaseInsensitive) == 0)
            return family;
        fixed << family;
    }
    if (fixed.isEmpty())
        return {};
    std::sort(fixed.begin(), fixed.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return fixed.front();
}

// ---- Files and folders ----

namespace {

void RaiseSystemError(const QString& path, int error)
{
    throw ECommonFunx(QStringLiteral("%1: %2").arg(path, SystemErrorText(error)));
}

void MakeWritable(const QByteArray& path, const struct stat& info)
{
    if (!(info.st_mode & S_IWUSR))
        ::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR | (S_ISDIR(info.st_mode) ? S_IXUSR : 0));
}

void DeleteEntries(const QString& folder, bool clearReadOnly)
{
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0)
            RaiseSystemError(path, errno);
        if (S_ISDIR(info.st_mode)) {
            if (clearReadOnly)
                MakeWritable(native, info);
            DeleteEntries(path, clearReadOnly);
            if (::rmdir(native.constData()) != 0)
                RaiseSystemError(path, errno);
        } else {
            if (clearReadOnly && !S_ISLNK(info.st_mode))
                MakeWritable(native, info);
            if (::unlink(native.constData()) != 0)
                RaiseSystemError(path, errno);
        }
    }
}

} // namespace

bool DeleteFolderContents(const QString& folder, bool clearReadOnly, bool removeFolder)
{
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QByteArray native = QFile::encodeName(root);
    struct stat info {};
    if (root.isEmpty() || ::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (clearReadOnly)
        MakeWritable(native, info);
    DeleteEntries(root, clearReadOnly);
    if (removeFolder && ::rmdir(native.constData()) != 0)
        RaiseSystemError(root, errno);
    return true;
}

QString GetProgramFolder()
{
    return GetAppDirectory();
}

QString GetTempFolder()
{
    return GetTempDirectory();
}

QString MakeTempFileName(const QString& prefix, const QString& extension)
{
    return GetTempFileNameWithExt(prefix, extension);
}

void ListFiles(QStringList& list, const QString& mask, bool withFolders)
{
    const QFileInfo info(mask);
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (withFolders)
        filters |= QDir::Dirs;
    const QStringList names = info.dir().entryList({info.fileName()}, filters, QDir::Name);
    if (!names.isEmpty())
        list = names;
}

int64_t GetFileSize64(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

void AppendTextToLogFile(const QString& fileName, const QString& text, bool unicode,
                         bool raiseErrors, int maxSizeKB)
{
    if (fileName.trimmed().isEmpty())
        return;
    try {
        QFile file(fileName);
        if (!file.exists())
            QDir().mkpath(QFileInfo(fileName).absolutePath());
        if (!file.open(QIODevice::ReadWrite))
            throw ECommonFunx(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
        bool wide = file.peek(2) == QByteArray("\xFF\xFE", 2);
        if (maxSizeKB > 0 && (file.size() + text.size()) / 1024 >= maxSizeKB) {
            // An emptied file starts over and takes the encoding asked for.
            file.resize(0);
            wide = false;
        }
        if (file.size() == 0 && unicode) {
            file.write("\xFF\xFE", 2);
            wide = true;
        }
        file.seek(file.size());
        QByteArray bytes;
        if (wide) {
            bytes.resize(text.size() * 2);
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text.at(i).unicode();
                bytes[2 * i] = char(c & 0xFF);
                bytes[2 * i + 1] = char(c >> 8);
            }
        } else {
            bytes = WideToAnsi(text);
        }
        if (file.write(bytes) != bytes.size())
            throw ECommonFunx(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    } catch (...) {
        if (raiseErrors)
            throw;
    }
}

// ---- Wait cursor and errors ----

void StartWait(bool sqlCursor)
{
    const QCursor cursor(sqlCursor ? Qt::BusyCursor : Qt::WaitCursor);
    if (gWaitCount == 0 || !QGuiApplication::overrideCursor())
        QGuiApplication::setOverrideCursor(cursor);
    else
        QGuiApplication::changeOverrideCursor(cursor);
    ++gWaitCount;
}

void StopWait()
{
    if (gWaitCount <= 0)
        return;
    if (--gWaitCount == 0 && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

int WaitCount()
{
    return gWaitCount;
}

void ShowErrorText(const QString& message, const QString& details)
{
    ErrorMessage(message, details, false);
}

// ---- Registry ----

void DeleteRegistryKey(const QString& key)
{
    if (key.trimmed().isEmpty())
        return;
    TRegistry registry;
    if (registry.KeyExists(key))
        registry.DeleteKey(key);
}

void WriteRegistryBool(const QString& key, const QString& name, bool value)
{
    TRegistry registry;
    if (!registry.OpenKey(key, true))
        return;
    if (registry.ValueExists(name))
        registry.DeleteValue(name);
    registry.WriteBool(name, value);
}

bool RegistryKeyExists(const QString& key)
{
    TRegistry registry;
    return registry.KeyExists(key);
}

bool RegistryValueExists(const QString& key, const QString& name)
{
    TRegistry registry;
    return registry.OpenKeyReadOnly(key) && registry.ValueExists(name);
}

int32_t GetProgramFileAge()
{
    return static_cast<int32_t>(TBarManager::PackedFileDate(QCoreApplication::applicationFilePath()));
}

bool IsLayoutOutdated(const QString& key, const QString& name)
{
    const int32_t age = GetProgramFileAge();
    if (age == 0)
        return false;
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(key) || registry.GetDataType(name) != rdInteger)
        return true;
    return registry.ReadInteger(name) != age;
}

void StoreLayoutAge(const QString& key, const QString& name)
{
    TRegistry registry;
    if (registry.OpenKey(key, false))
        registry.WriteInteger(name, GetProgramFileAge());
}

// ---- Bars and menus ----

TBarButton* AddBarButton(TBarManager* manager, TBarItemLinks& links, int category)
{
    auto* button = manager->AddItem<TBarButton>(QString(), category);
    links.Add(button);
    return button;
}

void ClearBarItems(TBarManager* manager, TBarItemLinks& links, bool freeItems)
{
    links.BeginUpdate();
    for (int i = links.Count() - 1; i >= 0; --i) {
        TBarItem* item = links[i].Item;
        if (auto* sub = qobject_cast<TBarSubItem*>(item))
            ClearBarItems(manager, sub->ItemLinks(), freeItems);
        links.Delete(i);
        if (freeItems && item)
            manager->DeleteItem(item);
    }
    links.EndUpdate();
}

TBarItem* AddBarItem(TBarManager* manager, TBarItemLinks& links, TAction* action, int category,
                     int position, bool beginGroup, TBarItem* item)
{
    item->SetCategory(category);
    if (action && qobject_cast<TBarButton*>(item))
        item->SetAction(action);
    TBarItemLink& link = position >= 0 && position < links.Count() ? links.Insert(position, item)
                                                                     : links.Add(item);
    link.BeginGroup = beginGroup;
    links.Changed();
    return item;
}

template <typename T>
T* AddBarItem(TBarManager* manager, TBarItemLinks& links, TAction* action, int category,
              int position, bool beginGroup)
{
    auto* item = manager->AddItem<T>(QString(), category);
    AddBarItem(manager, links, action, category, position, beginGroup, item);
    return item;
}

template TBarButton* AddBarItem<TBarButton>(TBarManager*, TBarItemLinks&, TAction*, int, int, bool);
template TBarSubItem* AddBarItem<TBarSubItem>(TBarManager*, TBarItemLinks&, TAction*, int, int, bool);

TBarButton* AddActionBarButton(TBarManager* manager, TBarItemLinks& links, TAction* action,
                               int category, int position, bool beginGroup)
{
    return AddBarItem<TBarButton>(manager, links, action, category, position, beginGroup);
}

TBarButton* AddPopupMenuAction(TBarManager* manager, TBarPopupMenu* menu, TAction* action,
                               int position, bool beginGroup)
{
    auto* button = manager->AddItem<TBarButton>(QString());
    button->setParent(menu);
    button->SetAction(action);
    TBarItemLinks& links = menu->ItemLinks();
    if (position >= 0 && position < links.Count()) {
        TBarItemLink& link = links.Insert(position, button);
        if (beginGroup)
            link.BeginGroup = true;
    } else {
        links.Add(button, beginGroup);
    }
    links.Changed();
    return button;
}

void SetActionLinksVisible(TBarItemLinks& links, TAction* action, bool visible)
{
    for (int i = 0; i < links.Count(); ++i)
        if (links[i].Item && links[i].Item->Action() == action)
            links[i].Visible = visible;
    links.Changed();
}

void SetPopupLinkVisible(TBarPopupMenu* menu, TBarItem* item, bool visible)
{
    if (!menu || !item || item->Visible() != ivAlways)
        return;
    TBarItemLinks& links = menu->ItemLinks();
    const int at = links.IndexOf(item);
    if (at >= 0) {
        links[at].Visible = visible;
        links.Changed();
    }
}

void SetPopupItemVisible(TBarPopupMenu* menu, TBarItem* item, bool visible, bool beginGroup)
{
    if (!menu || !item)
        return;
    TBarItemLinks& links = menu->ItemLinks();
    const int at = links.IndexOf(item);
    if (at < 0)
        return;
    links[at].BeginGroup = visible && beginGroup;
    links[at].Visible = visible;
    links.Changed();
}

int IndexOfBarCategory(const TBarItemLinks& links)
{
    for (int i = 0; i < links.Count(); ++i)
        if (links[i].Item && links[i].Item->Tag() == 10000)
            return i;
    return 0;
}

int CountDockedBars(const TBarDockControl* dock)
{
    return dock ? int(dock->Bars().size()) : 0;
}

int DockedBarExtent(const TBar* bar)
{
    if (!bar || !bar->BarVisible())
        return 0;
    if (bar->IsFloating())
        return bar->FloatingRect().width();
    const TBarDockControl* dock = bar->DockControl();
    if (!dock)
        return 0;
    const bool horizontal = dock->DockingStyle() == dsTop || dock->DockingStyle() == dsBottom;
    const int own = horizontal ? bar->x() : bar->y();
    int nearest = -1;
    for (const TBar* other : dock->Bars()) {
        if (other == bar)
            continue;
        const int position = horizontal ? other->x() : other->y();
        if (position > own && (nearest < 0 || position < nearest))
            nearest = position;
    }
    return nearest < 0 ? own : nearest - own;
}

void UpdateNavBarGroupVisibility(TNavBarGroup* group)
{
    if (group)
        group->SetVisible(!group->ShownLinks().isEmpty());
}

void InstallNavBarCaptionRule()
{
    TNavBarItem::CaptionFromAction = [](const QString& caption) {
        return MakeSentenceCaption(QString(caption).remove(QLatin1Char('&')));
    };
}

QString QuoteMenuCaption(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('%'), QStringLiteral("%25"));
    result.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return result;
}

TBar* MergeMenuIntoBars(QMenuBar* menu, TBarManager* bars, TBarDockControl* dock)
{
    if (!menu || !bars)
        return nullptr;
    TBar* bar = bars->ConvertMainMenuToBars(menu, dock, 0);
    std::function<void(QAction*)> follow = [&](QAction* action) {
        if (QMenu* sub = action->menu()) {
            for (QAction* a : sub->actions())
                if (!a->isSeparator())
                    follow(a);
            return;
        }
        TBarItem* item = bars->ItemByName(QStringLiteral("bb") + action->objectName());
        if (!item)
            return;
        QPointer<TBarItem> target = item;
        const auto sync = [target, action] {
            if (!target)
                return;
            target->ItemAction()->setEnabled(action->isEnabled());
            target->ItemAction()->setVisible(action->isVisible());
            if (action->isCheckable())
                if (auto* button = qobject_cast<TBarButton*>(target.data()))
                    button->SetDown(action->isChecked());
        };
        sync();
        QObject::connect(action, &QAction::changed, item, sync);
    };
    for (QAction* top : menu->actions())
        if (!top->isSeparator())
            follow(top);
    return bar;
}

void SetNavBarItemAction(TNavBarItem* item, TAction* action)
{
    static const bool ruleInstalled = (InstallNavBarCaptionRule(), true);
    Q_UNUSED(ruleInstalled);
    if (!item)
        return;
    const bool visible = item->Visible();
    item->SetAction(action);
    item->SetVisible(visible);
}

// ---- Controls ----

QWidget* FindParentForm(QWidget* control)
{
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<TTolvBaseForm*>(w) || w->isWindow())
            return w;
    return nullptr;
}

bool FocusFirstControl(QWidget* container)
{
    if (!container)
        return false;
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        if (!container->isAncestorOf(w))
            continue;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void EnableControls(QWidget* control, bool enabled)
{
    if (!control)
        return;
    for (QWidget* child : control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        EnableControls(child, enabled);
    control->setEnabled(enabled);
}

void SetChildControlsEnabled(QWidget* control, bool enabled)
{
    if (!control)
        return;
    for (QWidget* child : control->findChildren<QWidget*>())
        if (!child->objectName().isEmpty())
            child->setEnabled(enabled);
}

// ---- Toolbar layout storage ----

namespace {

const QString kStandardBar = QStringLiteral("StandardBar");
const QString kBarAge = QStringLiteral("BarAge");

} // namespace

TBarRegistry::TBarRegistry(TBarManager* manager, const QString& path)
    : FManager(manager), FPath(AbsoluteRegistryKey(path))
{
    FManager->RegistryPath = FPath;
}

TBarRegistry::~TBarRegistry() = default;

void TBarRegistry::CollectRecords(bool builtIn)
{
    // One list of links (a bar's or a sub-menu's): its records, with the group flags.
    std::function<void(TBarItemLinks&, int, TBarSubItem*)> walk =
        [&](TBarItemLinks& links, int barIndex, TBarSubItem* subMenu) {
            std::vector<std::size_t> listed;
            for (int k = 0; k < links.Count(); ++k) {
                TBarItem* item = links[k].Item;
                if (!item)
                    continue;
                const bool begins = links[k].BeginGroup || k == 0;
                auto known = std::find_if(FRecords.begin(), FRecords.end(), [&](const TItemRecord& r) {
                    return r.BuiltIn && r.BarIndex == barIndex && r.SubMenu == subMenu && r.Item == item;
                });
                if (!builtIn && known != FRecords.end()) {
                    known->Known = true;
                } else {
                    FRecords.push_back({barIndex, subMenu, item, begins, true, builtIn, false});
                    listed.push_back(FRecords.size() - 1);
                }
                if (auto* sub = qobject_cast<TBarSubItem*>(item))
                    walk(sub->ItemLinks(), barIndex, sub);
            }
            for (std::size_t n = 0; n + 1 < listed.size(); ++n)
                if (!FRecords[listed[n + 1]].BeginsGroup)
                    FRecords[listed[n]].EndsGroup = false;
        };
    for (TBar* bar : FManager->Bars()) {
        int barIndex = int(FBarNames.indexOf(bar->objectName()));
        if (builtIn && barIndex < 0) {
            FBarNames << bar->objectName();
            barIndex = int(FBarNames.size()) - 1;
        }
        if (barIndex >= 0)
            walk(bar->ItemLinks(), barIndex, nullptr);
    }
}

void TBarRegistry::MergeRecords()
{
    for (std::size_t i = 0; i < FRecords.size(); ++i) {
        const TItemRecord& record = FRecords[i];
        if (record.Known || record.BarIndex < 0 || !record.Item)
            continue;
        TBar* bar = FManager->BarByName(FBarNames.value(record.BarIndex));
        if (!bar)
            continue;
        TBarItemLinks& links = record.SubMenu ? record.SubMenu->ItemLinks() : bar->ItemLinks();
        if (!record.BuiltIn) {
            links.RemoveItem(record.Item);
            continue;
        }
        if (links.IndexOf(record.Item) >= 0)
            continue;
        // Neighbours are the built-in records of the same list of links.
        auto neighbour = [&](std::size_t j) {
            const TItemRecord& other = FRecords[j];
            return other.BuiltIn && other.BarIndex == record.BarIndex &&
                   other.SubMenu == record.SubMenu;
        };
        bool placed = false;
        if (!record.BeginsGroup) {
            for (std::size_t j = i; j-- > 0;) {
                if (!neighbour(j))
                    continue;
                const int at = links.IndexOf(FRecords[j].Item);
                if (at >= 0) {
                    links.Insert(at + 1, record.Item, false);
                    placed = true;
                    break;
                }
                if (FRecords[j].BeginsGroup)
                    break;
            }
        }
        if (!placed && !record.EndsGroup) {
            for (std::size_t j = i + 1; j < FRecords.size(); ++j) {
                if (!neighbour(j))
                    continue;
                const int at = links.IndexOf(FRecords[j].Item);
                if (at >= 0) {
                    const bool begins = links[at].BeginGroup;
                    links.Insert(at, record.Item, begins);
                    links[at + 1].BeginGroup = false;
                    placed = true;
                    break;
                }
                if (FRecords[j].EndsGroup)
                    break;
            }
        }
        if (!placed && record.BeginsGroup && record.EndsGroup) {
            // A group of its own goes after the group of the nearest preceding record found.
            int m = -1;
            for (std::size_t j = i; j-- > 0;)
                if (neighbour(j) && (m = links.IndexOf(FRecords[j].Item)) >= 0)
                    break;
            while (m >= 0 && m + 1 < links.Count() && !links[m + 1].BeginGroup)
                ++m;
            const int at = std::min(m + 1, links.Count());
            links.Insert(at, record.Item, true);
            if (at + 1 < links.Count())
                links[at + 1].BeginGroup = true;
            placed = true;
        }
        if (!placed)
            links.Add(record.Item, true);
        links.Changed();
    }
}

bool TBarRegistry::LoadBars()
{
    const TUpdateGuard update(FManager);

    FBuiltIn = FManager->SaveToText();
    {
        TRegistry registry;
        if (!registry.OpenKeyReadOnly(FPath))
            return false;
        if (IsLayoutOutdated(FPath, kBarAge)) {
            FPreviousBuiltIn = registry.GetDataType(kStandardBar) == rdBinary
                                   ? registry.ReadBinaryData(kStandardBar)
                                   : QByteArray();
            if (FPreviousBuiltIn.isEmpty())
                return false;
        } else {
            FPreviousBuiltIn.clear();
        }
    }
    if (!FPreviousBuiltIn.isEmpty()) {
        FRecords.clear();
        FBarNames.clear();
        CollectRecords(true);
        if (!FManager->LoadFromText(FPreviousBuiltIn)) {
            FManager->LoadFromText(FBuiltIn);
            return false;
        }
        CollectRecords(false);
        FManager->LoadFromRegistry(FPath);
        MergeRecords();
    } else {
        FManager->LoadFromRegistry(FPath);
    }
    try {
        FManager->ResetUsageData();
    } catch (...) {
    }
    return true;
}

void TBarRegistry::SaveBars()
{
    try {
        TRegistry registry;
        if (registry.KeyExists(FPath) && !registry.DeleteKey(FPath))
            return;
        if (FBuiltIn.isEmpty() || !registry.OpenKey(FPath, true))
            return;
        registry.WriteBinaryData(kStandardBar, FBuiltIn);
        registry.CloseKey();
        FManager->SaveToRegistry(FPath);
        StoreLayoutAge(FPath, kBarAge);
    } catch (...) {
        try {
            TRegistry registry;
            registry.DeleteKey(FPath);
        } catch (...) {
        }
    }
}

void TBarRegistry::RestoreDefaultBars(bool hideAll)
{
    if (FBuiltIn.isEmpty())
        return;
    try {
        FManager->LoadFromText(FBuiltIn);
        FManager->ResetUsageData();
        if (hideAll)
            for (TBar* bar : FManager->Bars())
                bar->SetBarVisible(false);
    } catch (...) {
    }
}

} // namespace harlock
