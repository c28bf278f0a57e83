// The layout of a query builder control in an INI file or under a registry key.

#include "querybuilder/QBStorageClasses.h"
#include "querybuilder/QBWindow.h"

#include <functional>
#include <map>

namespace harlock {

// What the four layout operations need of a builder: its whole text, its diagrams with the
// prefix of their sections, and the update bracket around reading.
struct TQBLayoutHost {
    // For the multi-query builder this is the joined statement of all its queries, not the text of
    // one.
    std::function<QString()> GetSQL;
    // In the multi-query builder this rebuilds the queries, so work areas obtained from Diagrams
    // before the call must not be used after it.
    std::function<void(const QString&)> SetSQL;
    // prefixed: the file's sections carry the query captions.
    std::function<QList<QPair<TQBWorkArea*, QString>>(bool prefixed)> Diagrams;
    // Called with true and later with false; the load functions keep the two calls paired, also
    // after an exception.
    std::function<void(bool begin)> Update;
    // Multi-query: "Query 1: " sections decide the prefix, table-name sections are read
    // when a qualifier has none, and registry keys are box captions.
    bool Multi = false;
};

namespace {

// Holds the statement. The boxes and links have sections of their own.
const QString kDiagramSection = QStringLiteral("Diagram properties");

// Keeps only the lines that are TQBLink objects, because the layout needs their points and
// StorageKey.
QList<TQBLink*> LinksOf(TQBWorkArea* area)
{
    QList<TQBLink*> links;
    for (TQBFloatLine* line : area->Links())
        if (auto* link = dynamic_cast<TQBLink*>(line))
            links.append(link);
    return links;
}

// Puts stored points on a link. RecalcEnds then computes the two points at each end again from the
// rows, so only the points between them really come from the store. A line of four points is thus
// placed entirely by its boxes, which is why the boxes have to be loaded first.
void ApplyPoints(TQBWorkArea* area, TQBLink* link, const QList<QPoint>& points)
{
    // Fewer than two points do not make a line, so the link keeps the points it has.
    if (points.size() >= 2)
        link->SetPoints(points);
    link->RecalcEnds();
    // During an update no area is invalidated here.
    if (!area->Updating())
        area->InvalidateArea(link->Region());
}

// Box places and link points of one diagram; the section of a box or link is the prefix and
// its qualifier or link key.
void SaveIniLayout(TTolvIniFile& ini, TQBWorkArea* area, const QString& prefix)
{
    for (TQBFloatBox* box : area->Boxes()) {
        const QByteArray s = (prefix + box->Alias()).toUtf8();
        ini.EraseSection(s);
        ini.WriteInteger(s, "Left", box->Left());
        ini.WriteInteger(s, "Top", box->Top());
        ini.WriteInteger(s, "Height", box->Height());
        ini.WriteInteger(s, "Width", box->Width());
    }
    for (TQBLink* link : LinksOf(area)) {
        const QByteArray s = (prefix + link->StorageKey()).toUtf8();
        // The old section goes first, because a line may have lost points. If one saved with six
        // points now has four, PointX4 and PointX5 would otherwise remain and be read back.
        ini.EraseSection(s);
        for (int i = 0; i < link->PointCount(); ++i) {
            const QPoint p = link->Points().at(i);
            ini.WriteInteger(s, "PointX" + QByteArray::number(i), p.x());
            ini.WriteInteger(s, "PointY" + QByteArray::number(i), p.y());
        }
    }
}

// With tableNameFallback a box without a section of its qualifier reads the section of its
// table name (the older key of a box).
void LoadIniLayout(TTolvIniFile& ini, TQBWorkArea* area, const QString& prefix, bool tableNameFallback)
{
    for (TQBFloatBox* box : area->Boxes()) {
        QByteArray s = (prefix + box->Alias()).toUtf8();
        if (tableNameFallback && !ini.SectionExists(s))
            s = (prefix + box->Name()).toUtf8();
        // -1 stands for a missing value, so a negative stored position is treated as missing too.
        // Each coordinate is applied on its own, and one that is missing keeps the box's current
        // place.
        const int left = ini.ReadInteger(s, "Left", -1);
        const int top = ini.ReadInteger(s, "Top", -1);
        if (left >= 0 && top >= 0)
            box->SetBounds(left, top, box->Width(), box->Height());
        else if (left >= 0)
            box->SetBounds(left, box->Top(), box->Width(), box->Height());
        else if (top >= 0)
            box->SetBounds(box->Left(), top, box->Width(), box->Height());
        // Height and width are read one by one after the place. A missing one leaves the current
        // size.
        const int height = ini.ReadInteger(s, "Height", -1);
        if (height >= 0)
            box->SetHeight(height);
        const int width = ini.ReadInteger(s, "Width", -1);
        if (width >= 0)
            box->SetWidth(width);
    }
    for (TQBLink* link : LinksOf(area)) {
        const QByteArray s = (prefix + link->StorageKey()).toUtf8();
        // The map sorts the points by number, not by spelling: PointX10 comes after PointX2. The
        // digits are kept as written so that the matching PointY key is looked up with the same
        // suffix.
        std::map<int, QByteArray> keys;
        for (const QByteArray& key : ini.ReadSection(s)) {
            if (!key.startsWith("PointX"))
                continue;
            bool number = false;
            const int n = key.mid(6).toInt(&number);
            if (number)
                keys.emplace(n, key.mid(6));
        }
        QList<QPoint> points;
        for (const auto& [n, suffix] : keys) {
            // A point needs both of its coordinates, neither of them negative; otherwise it is
            // dropped and the line goes on with the next one.
            if (!ini.ValueExists(s, "PointY" + suffix))
                continue;
            const int x = ini.ReadInteger(s, "PointX" + suffix, -1);
            const int y = ini.ReadInteger(s, "PointY" + suffix, -1);
            if (x >= 0 && y >= 0)
                points.append({x, y});
        }
        // Also called when no points were stored, so that the link is attached again to boxes that
        // have just moved.
        ApplyPoints(area, link, points);
    }
}

// The registry key of a box: its qualifier, or with captionKeys its caption text.
QString RegistryBoxKey(TQBFloatBox* box, bool captionKeys)
{
    // For a table EMPLOYEE with the alias E the caption form is "E (EMPLOYEE)". With a blank
    // alias, or one equal to the name, it is just "EMPLOYEE". Saving and loading must build the
    // same key, or the box does not find its place again.
    if (!captionKeys)
        return box->Alias();
    const QString alias = box->RawAlias();
    if (!alias.trimmed().isEmpty() && alias != box->Name())
        return alias + QStringLiteral(" (") + box->Name() + u')';
    return box->Name();
}

void WriteRegistrySQL(TvrkRegistry& reg, const QString& base, const QString& text)
{
    // An empty text writes no value, and loading then leaves the builder's statement untouched.
    if (text.isEmpty() || !reg.OpenKeyW(base, true))
        return;
    // Each UTF-16 unit takes two bytes, low byte first, with no terminator: "S" is stored as 53 00
    // in hexadecimal.
    QByteArray bytes(int(text.size()) * 2, '\0');
    for (int i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(text[i].unicode() & 0xFF);
        bytes[2 * i + 1] = char(text[i].unicode() >> 8);
    }
    reg.WriteBinaryData(QStringLiteral("SQLW"), bytes);
}

// The stored text; false when there is none.
bool ReadRegistrySQL(TvrkRegistry& reg, QString& text)
{
    // Reads from the key that is open at the moment, so the caller must have opened the base key
    // first.
    if (!reg.ValueExists(QStringLiteral("SQLW")))
        return false;
    const QByteArray bytes = reg.ReadBinaryData(QStringLiteral("SQLW"));
    // An odd number of bytes is rounded up: five bytes give three characters, the last with a high
    // byte of 0.
    text = QString((bytes.size() + 1) / 2, QChar(0));
    for (int i = 0; i < text.size(); ++i) {
        const auto lo = uint8_t(bytes[2 * i]);
        const auto hi = 2 * i + 1 < bytes.size() ? uint8_t(bytes[2 * i + 1]) : 0;
        text[i] = QChar(char16_t(lo | (hi << 8)));
    }
    return true;
}

// Writes each box under Tables and each point of a link under a key of its own, such as Links, the
// link's key, Point0. All diagrams of a builder share these two branches. The first key that
// cannot be opened ends the save with false.
bool SaveRegistryLayout(TvrkRegistry& reg, const QString& base, TQBWorkArea* area, bool captionKeys)
{
    for (TQBFloatBox* box : area->Boxes()) {
        if (!reg.OpenKeyW(base + QStringLiteral("\\Tables\\") + RegistryBoxKey(box, captionKeys), true))
            return false;
        reg.WriteInteger(QStringLiteral("Left"), box->Left());
        reg.WriteInteger(QStringLiteral("Top"), box->Top());
        reg.WriteInteger(QStringLiteral("Height"), box->Height());
        reg.WriteInteger(QStringLiteral("Width"), box->Width());
    }
    for (TQBLink* link : LinksOf(area)) {
        for (int i = 0; i < link->PointCount(); ++i) {
            if (!reg.OpenKeyW(base + QStringLiteral("\\Links\\") + link->StorageKey() + QStringLiteral("\\Point")
                                  + QString::number(i),
                              true))
                return false;
            reg.WriteInteger(QStringLiteral("PointX"), link->Points().at(i).x());
            reg.WriteInteger(QStringLiteral("PointY"), link->Points().at(i).y());
        }
    }
    return true;
}

// Reads what SaveRegistryLayout wrote, boxes before links. A box or link without a key is skipped
// and stays as it is.
void LoadRegistryLayout(TvrkRegistry& reg, const QString& base, TQBWorkArea* area, bool captionKeys)
{
    for (TQBFloatBox* box : area->Boxes()) {
        const QString key = base + QStringLiteral("\\Tables\\") + RegistryBoxKey(box, captionKeys);
        if (!reg.KeyExists(key) || !reg.OpenKeyW(key, false))
            continue;
        // A missing value is replaced by the box's current one. Unlike in the INI file, a negative
        // stored value is accepted.
        auto read = [&](const char* name, int current) {
            return reg.ValueExists(QLatin1String(name)) ? reg.ReadInteger(QLatin1String(name)) : current;
        };
        const int left = read("Left", box->Left());
        const int top = read("Top", box->Top());
        box->SetBounds(left, top, box->Width(), box->Height());
        box->SetHeight(read("Height", box->Height()));
        box->SetWidth(read("Width", box->Width()));
    }
    for (TQBLink* link : LinksOf(area)) {
        const QString key = base + QStringLiteral("\\Links\\") + link->StorageKey();
        if (!reg.KeyExists(key) || !reg.OpenKeyW(key, false))
            continue;
        QStringList names;
        // Lists the keys below the link's key, which was opened just before. The list must be
        // complete before the point keys are opened, because that changes the current key.
        reg.GetKeyNamesW(&names);
        // Sorted by number, so Point10 follows Point2. Names that are not "Point" and a number are
        // ignored.
        std::map<int, QString> ordered;
        for (const QString& name : names) {
            bool number = false;
            const int n = name.mid(5).toInt(&number);
            if (name.startsWith(QLatin1String("Point")) && number)
                ordered.emplace(n, name);
        }
        QList<QPoint> points;
        for (const auto& [n, name] : ordered) {
            if (!reg.OpenKeyW(key + u'\\' + name, false))
                continue;
            if (!reg.ValueExists(QStringLiteral("PointX")) || !reg.ValueExists(QStringLiteral("PointY")))
                continue;
            points.append({reg.ReadInteger(QStringLiteral("PointX")), reg.ReadInteger(QStringLiteral("PointY"))});
        }
        ApplyPoints(area, link, points);
    }
}


// The prefix is always asked for when saving, so a multi-query builder's file has a section for
// each box of each query. An exception on the way is reported as false.
bool SaveIni(const TQBLayoutHost& host, const QString& fileName, bool includeSQL)
{
    try {
        TTolvIniFile ini(fileName);
        // The section is erased even when the statement is not to be saved, so that an older
        // statement does not stay beside the new layout.
        ini.EraseSection(kDiagramSection.toUtf8());
        if (includeSQL)
            ini.WriteString(kDiagramSection, QStringLiteral("SQL"), EncodeIniText(host.GetSQL()));
        for (const auto& [area, prefix] : host.Diagrams(true))
            SaveIniLayout(ini, area, prefix);
        ini.UpdateFile();
        return true;
    } catch (...) {
        return false;
    }
}

bool LoadIni(const TQBLayoutHost& host, const QString& fileName, bool includeSQL)
{
    bool ok = true;
    bool updating = false;
    try {
        TTolvIniFile ini(fileName);
        // Matters only to the multi-query builder: a file with no section starting with "Query 1:
        // " is read without caption prefixes. The single builder's Diagrams ignores the flag.
        bool prefixed = !host.Multi;
        for (const QByteArray& section : host.Multi ? ini.ReadSections() : QByteArrayList())
            prefixed = prefixed || section.startsWith("Query 1: ");
        // The single builder opens its update bracket before the statement is set, the multi-query
        // builder only afterwards, when its queries have been rebuilt. The updating flag records
        // that the bracket is open.
        if (!host.Multi) {
            host.Update(true);
            updating = true;
        }
        if (includeSQL)
            host.SetSQL(DecodeIniText(ini.ReadString(kDiagramSection, QStringLiteral("SQL"), QString())));
        if (!updating) {
            host.Update(true);
            updating = true;
        }
        // Diagrams is called only now, so that it returns the work areas that exist after SetSQL.
        for (const auto& [area, prefix] : host.Diagrams(prefixed))
            LoadIniLayout(ini, area, prefix, host.Multi);
    } catch (...) {
        ok = false;
    }
    // Stands outside the try block, so the bracket is closed after a failure too, but only if it
    // was really opened.
    if (updating)
        host.Update(false);
    return ok;
}

bool SaveRegistry(const TQBLayoutHost& host, const QString& path, bool includeSQL)
{
    try {
        TvrkRegistry reg;
        const QString base = u'\\' + path;
        // The whole key is removed first, so boxes, links and points that no longer exist leave
        // nothing behind.
        if (reg.KeyExists(base))
            reg.DeleteKey(base);
        if (includeSQL)
            WriteRegistrySQL(reg, base, host.GetSQL());
        for (const auto& [area, prefix] : host.Diagrams(false))
            if (!SaveRegistryLayout(reg, base, area, host.Multi))
                return false;
        return true;
    } catch (...) {
        return false;
    }
}

// Follows the same order as LoadIni. A key that does not exist is not an error: nothing is changed
// and the result is true.
bool LoadRegistry(const TQBLayoutHost& host, const QString& path, bool includeSQL)
{
    bool ok = true;
    bool updating = false;
    try {
        TvrkRegistry reg;
        const QString base = u'\\' + path;
        if (reg.KeyExists(base) && reg.OpenKeyW(base, false)) {
            if (!host.Multi) {
                host.Update(true);
                updating = true;
            }
            QString text;
            // The statement is replaced only if one is stored, so a layout saved without it is
            // applied to the present boxes.
            if (includeSQL && ReadRegistrySQL(reg, text))
                host.SetSQL(text);
            if (!updating) {
                host.Update(true);
                updating = true;
            }
            for (const auto& [area, prefix] : host.Diagrams(false))
                LoadRegistryLayout(reg, base, area, host.Multi);
        }
    } catch (...) {
        ok = false;
    }
    if (updating)
        host.Update(false);
    return ok;
}

} // namespace

bool TQBStoredLayout::SaveToIniFile(const QString& fileName, bool includeSQL)
{
    return SaveIni(LayoutHost(), fileName, includeSQL);
}

bool TQBStoredLayout::LoadFromIniFile(const QString& fileName, bool includeSQL)
{
    return LoadIni(LayoutHost(), fileName, includeSQL);
}

// Every root is the user's store.

bool TQBStoredLayout::SaveToRegistry(uint32_t, const QString& path, bool includeSQL)
{
    return SaveRegistry(LayoutHost(), path, includeSQL);
}

bool TQBStoredLayout::LoadFromRegistry(uint32_t, const QString& path, bool includeSQL)
{
    return LoadRegistry(LayoutHost(), path, includeSQL);
}

// Picks the store from the Storage settings. A blank path or file name means that nothing is read
// or written, and the success result is not passed on.
void TQBStoredLayout::UseStorage(bool load)
{
    if (Storage.StorageType == qstRegistry && !Storage.RegistryPath.trimmed().isEmpty()) {
        if (load)
            LoadFromRegistry(Storage.RegistryRoot, Storage.RegistryPath, Storage.IncludeSQL);
        else
            SaveToRegistry(Storage.RegistryRoot, Storage.RegistryPath, Storage.IncludeSQL);
    } else if (Storage.StorageType == qstIniFile && !Storage.IniFileName.trimmed().isEmpty()) {
        if (load)
            LoadFromIniFile(Storage.IniFileName, Storage.IncludeSQL);
        else
            SaveToIniFile(Storage.IniFileName, Storage.IncludeSQL);
    }
}

void TQBStoredLayout::LoadStoredLayout()
{
    UseStorage(true);
}

void TQBStoredLayout::SaveStoredLayout()
{
    UseStorage(false);
}

TQBLayoutHost TCustomQueryBuilder::LayoutHost()
{
    TQBLayoutHost host;
    host.GetSQL = [this] { return GetSQL(); };
    host.SetSQL = [this](const QString& text) { SetSQL(text); };
    // There is just one diagram, so the prefix stays empty whatever is asked for.
    host.Diagrams = [this](bool) {
        return QList<QPair<TQBWorkArea*, QString>>{{FWorkArea, QString()}};
    };
    host.Update = [this](bool begin) { begin ? BeginUpdate() : EndUpdate(); };
    return host;
}

// The multi-query builder keeps every query's diagram in the one file or key: INI sections
// start with the query's caption; the statement is read back before the diagrams, so each
// query is rebuilt with its boxes.
TQBLayoutHost TFullQueryBuilder::LayoutHost()
{
    TQBLayoutHost host;
    host.GetSQL = [this] { return GetSQL(); };
    host.SetSQL = [this](const QString& text) { SetSQL(text); };
    // The list of queries is read at the time of the call, not when the host is made, so queries
    // rebuilt by SetSQL are included.
    host.Diagrams = [this](bool prefixed) {
        QList<QPair<TQBWorkArea*, QString>> diagrams;
        // The box E of the query "Query 1" gets the section "Query 1: E". Without the prefix,
        // boxes of the same alias in two queries share one section or key.
        for (const auto& item : FQueries)
            diagrams.append({item->Control->WorkArea(), prefixed ? item->Control->Caption + QStringLiteral(": ") : QString()});
        return diagrams;
    };
    host.Update = [this](bool begin) { begin ? BeginUpdate() : EndUpdate(); };
    host.Multi = true;
    return host;
}

} // namespace harlock
