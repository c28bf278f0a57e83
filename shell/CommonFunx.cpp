#include "shell/CommonFunx.h"

#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/frames/ObjectKindImages.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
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

struct TKindPair {
    int16_t Key;
    int16_t Value;
};

// Kind mapping tables; keep each sorted by its first code.

// Window kind -> node kind.
constexpr TKindPair kWindowToNodeKind[] = {
    {0, 0}, {1, 2}, {2, 3}, {3, 5}, {4, 4}, {5, 10}, {6, 11}, {7, 7},
    {8, 26}, {9, 27}, {10, 18}, {11, 16}, {12, 13}, {13, 14}, {14, 17}, {15, 10},
    {16, 15}, {17, 35}, {18, 20}, {19, 23}, {20, 24}, {21, 2}, {22, 80}, {23, 214},
    {29, 29}, {30, 28}, {31, 32}, {32, 53}, {33, 54}, {34, 55}, {35, 56}, {36, 57},
    {37, 58}, {38, 59}, {39, 60}, {40, 62}, {41, 63}, {42, 64}, {43, 65}, {44, 54},
    {46, 66}, {47, 67}, {48, 87}, {50, 6}, {51, 89}, {53, 332}, {54, 135}, {59, 85},
    {60, 103}, {61, 90}, {63, 93}, {64, 94}, {65, 95}, {66, 96}, {67, 97}, {68, 98},
    {69, 81}, {73, 102}, {74, 105}, {76, 107}, {77, 108}, {78, 109}, {79, 110}, {80, 119},
    {81, 22}, {82, 120}, {83, 128}, {84, 134}, {85, 137}, {86, 139}, {87, 140}, {88, 141},
    {89, 142}, {90, 143}, {91, 144}, {92, 145}, {93, 181}, {94, 146}, {95, 147}, {96, 148},
    {97, 149}, {98, 150}, {99, 151}, {100, 152}, {101, 153}, {102, 154}, {103, 155}, {104, 156},
    {105, 157}, {106, 177}, {107, 179}, {108, 183}, {109, 184}, {111, 187}, {112, 188}, {113, 189},
    {114, 190}, {115, 191}, {116, 192}, {117, 193}, {118, 194}, {119, 252}, {120, 254}, {121, 268},
    {122, 293}, {131, 227}, {132, 237}, {133, 246}, {134, 285}, {135, 287}, {136, 289}, {137, 291},
    {138, 281}, {139, 295}, {140, 296}, {141, 242}, {142, 243}, {143, 244}, {144, 245}, {145, 309},
    {146, 311}, {147, 339}, {148, 317}, {149, 319}, {150, 321}, {151, 323}, {152, 325}, {153, 315},
    {154, 333}, {155, 335}, {156, 337}, {157, 341}, {158, 342}, {159, 345}, {160, 343}, {162, 349},
    {163, 350}, {164, 351}, {165, 352}, {166, 353}, {167, 354}, {168, 355}, {169, 363}, {170, 375},
    {172, 387}, {173, 372}, {174, 373}, {175, 396}, {176, 395}, {177, 377}, {179, 369}, {180, 404},
    {181, 410}, {185, 420}, {186, 419}, {188, 426}, {189, 427},
};

// Node kind -> window kind.
constexpr TKindPair kNodeToWindowKind[] = {
    {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 4}, {5, 3}, {6, 50}, {7, 7},
    {10, 5}, {11, 6}, {13, 12}, {14, 13}, {15, 16}, {16, 11}, {17, 14}, {18, 10},
    {20, 18}, {22, 81}, {23, 19}, {24, 20}, {25, 6}, {26, 8}, {27, 9}, {28, 30},
    {29, 29}, {30, 31}, {31, 31}, {32, 31}, {33, 31}, {35, 17}, {53, 32}, {54, 33},
    {55, 34}, {56, 35}, {57, 36}, {58, 37}, {59, 38}, {60, 39}, {61, 52}, {62, 40}, {63, 41},
    {64, 42}, {65, 43}, {66, 46}, {67, 47}, {81, 69}, {85, 59}, {87, 48}, {88, 39},
    {89, 51}, {93, 63}, {94, 64}, {95, 65}, {96, 66}, {97, 67}, {98, 68}, {102, 73},
    {103, 60}, {105, 74}, {107, 76}, {108, 77}, {109, 78}, {110, 79}, {119, 80}, {120, 82},
    {121, 6}, {125, 3}, {126, 52}, {127, 52}, {128, 83}, {134, 84}, {135, 54}, {137, 85}, {139, 86}, {140, 87},
    {141, 88}, {142, 89}, {143, 90}, {144, 91}, {145, 92}, {146, 94}, {147, 95}, {148, 96},
    {149, 97}, {150, 98}, {151, 99}, {152, 100}, {153, 101}, {154, 102}, {155, 103}, {156, 104},
    {157, 105}, {177, 106}, {179, 107}, {181, 93}, {183, 108}, {184, 109}, {187, 111}, {188, 112},
    {189, 113}, {190, 114}, {191, 115}, {192, 116}, {193, 117}, {194, 118}, {214, 23}, {215, 6},
    {227, 131}, {237, 132}, {242, 141}, {243, 142}, {244, 143}, {245, 144}, {246, 133}, {252, 119},
    {254, 120}, {255, 42}, {256, 8}, {257, 9}, {258, 9}, {259, 9}, {260, 39}, {261, 77},
    {262, 8}, {263, 77}, {264, 39}, {265, 77}, {266, 40}, {267, 7}, {268, 121}, {270, 65},
    {271, 66}, {272, 67}, {273, 63}, {274, 131}, {275, 133}, {276, 119}, {277, 30}, {279, 3},
    {281, 138}, {285, 134}, {287, 135}, {289, 136}, {291, 137}, {293, 122}, {295, 139}, {296, 140},
    {298, 37}, {299, 37}, {300, 37}, {301, 37}, {302, 1}, {303, 1}, {304, 1}, {308, 30},
    {309, 145}, {311, 146}, {315, 153}, {317, 148}, {319, 149}, {321, 150}, {323, 151}, {325, 152},
    {329, 6}, {330, 0}, {332, 53}, {333, 154}, {334, 154}, {335, 155}, {336, 155}, {337, 156},
    {338, 156}, {339, 147}, {341, 157}, {342, 158}, {343, 160}, {349, 162}, {350, 163}, {351, 164},
    {352, 165}, {353, 166}, {354, 167}, {355, 168}, {363, 169}, {367, 118}, {372, 173}, {373, 174},
    {375, 170}, {377, 177}, {387, 172}, {389, 145}, {393, 177}, {395, 176}, {396, 175}, {398, 178},
    {399, 178}, {404, 180}, {410, 181}, {424, 0}, {425, 0}, {426, 188}, {427, 189}, {430, 1},
    {1000, 0},
};

// Standard order of object kinds: position -> window kind (-1: none).
constexpr int16_t kObjectKindOrder[] = {
    1, 2, 8, 9, 30, 31, 37, 39, 38, 32, 34, 36, 35, 42, 3,
    41, 43, 5, 33, 59, 69, 60, 76, 77, 79, 78, 48, 51, 74, 85,
    86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100,
    101, 102, 103, 104, 105, 106, 107, 113, 114, 115, 117, 112, 82, 118, 134,
    135, 136, 137, 63, 73, 65, 131, 66, 67, 119, 120, 138, 133, 145, 146,
    153, 148, 149, 150, 151, 152, 83, 156, 154, 155, 162, 163, 164, 165, 166,
    167, 168, 172, 160, 169, 175, 64, 181, 188, 189, -1, 170, 177, 111, 111,
};

// Node kind -> position in the standard order.
constexpr TKindPair kNodeKindPosition[] = {
    {2, 0}, {3, 1}, {5, 14}, {8, 100}, {10, 17}, {26, 2}, {27, 3}, {28, 4},
    {30, 5}, {31, 5}, {32, 5}, {53, 9}, {54, 18}, {55, 10}, {56, 12}, {57, 11},
    {58, 6}, {59, 8}, {60, 7}, {63, 15}, {64, 13}, {65, 16}, {81, 20}, {85, 19},
    {87, 26}, {88, 7}, {89, 27}, {93, 63}, {94, 96}, {95, 65}, {96, 67}, {97, 68},
    {102, 64}, {103, 21}, {105, 28}, {107, 22}, {108, 23}, {109, 25}, {110, 24}, {120, 57},
    {125, 14}, {128, 81}, {137, 29}, {139, 30}, {140, 31}, {141, 32}, {142, 33}, {143, 34},
    {144, 35}, {145, 36}, {146, 38}, {147, 39}, {148, 40}, {149, 41}, {150, 42}, {151, 43},
    {152, 44}, {153, 45}, {154, 46}, {155, 47}, {156, 48}, {157, 49}, {177, 50}, {179, 51},
    {181, 37}, {187, 103}, {188, 56}, {189, 52}, {190, 53}, {191, 54}, {193, 55}, {194, 58},
    {224, 104}, {227, 66}, {246, 72}, {252, 69}, {254, 70}, {262, 2}, {263, 23}, {281, 71},
    {285, 59}, {287, 60}, {289, 61}, {291, 62}, {309, 73}, {311, 74}, {315, 75}, {317, 76},
    {319, 77}, {321, 78}, {323, 79}, {325, 80}, {333, 83}, {335, 84}, {337, 82}, {343, 93},
    {349, 85}, {350, 86}, {351, 87}, {352, 88}, {353, 89}, {354, 90}, {355, 91}, {363, 94},
    {374, 100}, {375, 101}, {376, 100}, {377, 102}, {387, 92}, {396, 95}, {410, 97}, {426, 98},
    {427, 99},
};

// Derived node kind -> base node kind.
constexpr TKindPair kBaseNodeKind[] = {
    {88, 60}, {255, 64}, {256, 26}, {257, 27}, {258, 27}, {259, 27}, {260, 60}, {261, 108},
    {263, 108}, {264, 60}, {265, 108}, {266, 62}, {267, 7}, {270, 95}, {271, 96}, {272, 57},
    {273, 93}, {274, 227}, {275, 246}, {276, 252}, {277, 28}, {279, 5}, {282, 281}, {283, 281},
    {298, 58}, {299, 58}, {300, 58}, {301, 58}, {302, 2}, {303, 2}, {304, 2}, {308, 28},
    {328, 319}, {389, 309}, {393, 377}, {406, 59}, {421, 28}, {422, 2}, {430, 2},
};


template <std::size_t N>
bool FindPair(const TKindPair (&table)[N], int32_t key, int32_t& value)
{
    const TKindPair* end = table + N;
    const TKindPair* it = std::lower_bound(
        table, end, key, [](const TKindPair& pair, int32_t k) { return pair.Key < k; });
    if (it == end || it->Key != key)
        return false;
    value = it->Value;
    return true;
}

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
    int32_t nodeKind = 19;
    FindPair(kWindowToNodeKind, windowKind, nodeKind);
    return asImage ? GetObjectImageIndex(nodeKind) : nodeKind;
}

int32_t FindObjectKindGroup(int32_t nodeKind)
{
    int32_t windowKind = -1;
    FindPair(kNodeToWindowKind, nodeKind, windowKind);
    return windowKind;
}

int32_t GetObjectKindGroup(int32_t nodeKind)
{
    if (const int32_t windowKind = FindObjectKindGroup(nodeKind); windowKind >= 0)
        return windowKind;
    const int32_t base = GetBaseNodeKind(nodeKind);
    if (base != nodeKind && GetBaseNodeKind(base) == base)
        return GetObjectKindGroup(base);
    return -1;
}

int32_t GetBaseNodeKind(int32_t nodeKind)
{
    int32_t base = nodeKind;
    FindPair(kBaseNodeKind, nodeKind, base);
    return base;
}

bool IsProcedureLikeKind(int32_t nodeKind)
{
    return nodeKind == 185 || GetObjectKindGroup(nodeKind) == 6;
}

bool IsTopLevelObjectKind(int32_t nodeKind)
{
    return GetObjectKindGroup(nodeKind) == 0;
}

int32_t NormalizeGroupKind(int32_t kind)
{
    return kind == 31 || kind == 32 ? kind : 19;
}

int32_t NormalizeFolderKind(int32_t kind)
{
    return kind == 31 || kind == 32 ? kind : 33;
}

int32_t GetObjectKindOrder(int32_t position)
{
    const auto index = static_cast<uint32_t>(position);
    return index < std::size(kObjectKindOrder) ? kObjectKindOrder[index] : -1;
}

int32_t GetNodeKindPosition(int32_t nodeKind)
{
    int32_t position = -1;
    FindPair(kNodeKindPosition, nodeKind, position);
    return position;
}

int32_t GetObjectKindPosition(int32_t windowKind)
{
    return GetNodeKindPosition(GetObjectKindImage(windowKind, false));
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
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folder = fileName.left(slash + 1);
    QString base;
    QString ext;
    SplitFileExt(fileName.mid(slash + 1), base, ext);
    if (addTimestamp) {
        const QDateTime now = QDateTime::currentDateTime();
        base += QStringLiteral("_%1.%2.%3_%4.%5.%6")
                    .arg(now.date().year())
                    .arg(now.date().month())
                    .arg(now.date().day())
                    .arg(now.time().hour())
                    .arg(now.time().minute())
                    .arg(now.time().second());
    }
    QString candidate = folder + base + ext;
    for (int number = 1; QFileInfo::exists(candidate); ++number)
        candidate = folder + base + QLatin1Char('_') + QString::number(number) + ext;
    return candidate;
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
    if (text.size() <= 1)
        return text;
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

QString AbsoluteKey(const QString& path)
{
    QString key = path;
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!key.startsWith(QLatin1Char('\\')))
        key.prepend(QLatin1Char('\\'));
    return key;
}

} // namespace

TBarRegistry::TBarRegistry(TBarManager* manager, const QString& path)
    : FManager(manager), FPath(AbsoluteKey(path))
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
    FManager->BeginUpdate();
    struct TUnlock {
        TBarManager* Manager;
        ~TUnlock() { Manager->EndUpdate(); }
    } unlock{FManager};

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
