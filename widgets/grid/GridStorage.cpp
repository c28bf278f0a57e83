/*
 * Saves and restores grid view layouts in the registry, keeps the flags stored beside them, and
 * turns level texts and summary settings into strings and back. Layout keys are built as strings
 * first and made absolute by Abs at each registry call, so it does not matter which key the
 * registry object has open. Storing replaces a view's whole key, so an active mark kept in that
 * key has to be written after the layout. Restoring reads everything into memory before it touches
 * the view, so a failed read changes nothing there.
 */
#include "widgets/grid/GridStorage.h"

#include "platform/Registry.h"

#include <QHeaderView>

#include <algorithm>

namespace harlock {

namespace {

// The number is the column's index at the time of storing. RestoreGridView lists the sub-keys and
// matches them by FieldName, so the number only has to be unique within a view.
const QString kColumnKey = QStringLiteral("Column%1");

// Registry paths are relative to the open key unless they start with "\".
QString Abs(const QString& path)
{
    return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}

// 1 is the group row, 2 the group footer, and every other value the footer. It answers a reference
// into the column, so ApplySummaryList changes the column by writing through it.
TGridColumn::TSummary& SummaryOf(TGridColumn* c, int which)
{
    return which == 1 ? c->GroupSummary : which == 2 ? c->GroupFooterSummary : c->FooterSummary;
}

// Only a comma brings on quoting, and quotes inside are then doubled: a,"b" becomes "a,""b""".
// SplitElements undoes this.
QString QuoteElement(const QString& e)
{
    if (!e.contains(QLatin1Char(',')))
        return e;
    QString q = e;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QStringList SplitElements(const QString& list)
{
    QStringList out;
    int i = 0;
    const int n = list.size();
    // The n > 0 test makes an empty list give no elements rather than one empty one. An empty
    // element between two commas is kept: a,,b gives a, an empty text and b, so the triples stay
    // in step.
    while (i <= n && n > 0) {
        QString e;
        if (i < n && list[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (list[i] == QLatin1Char('"')) {
                    // Inside quotes a doubled quote stands for one quote character; a single one
                    // ends the element.
                    if (i + 1 < n && list[i + 1] == QLatin1Char('"')) {
                        e += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                e += list[i++];
            }
            // Whatever stands between the closing quote and the next comma is dropped.
            while (i < n && list[i] != QLatin1Char(','))
                ++i;
        } else {
            const int comma = list.indexOf(QLatin1Char(','), i);
            const int end = comma < 0 ? n : comma;
            e = list.mid(i, end - i);
            i = end;
        }
        out << e;
        if (i >= n)
            break;
        ++i; // the ","
        if (i == n)
            out << QString();
    }
    return out;
}

// The same view key with the other kind letter: "Main.View_1T" gives "Main.View_1C" and the other
// way round. The new letter is upper case even when the old one was not. A key ending in another
// letter has no twin and gives an empty string.
QString TwinName(const QString& viewKey)
{
    if (viewKey.isEmpty())
        return QString();
    QString twin = viewKey;
    const QChar last = twin.back().toUpper();
    if (last != QLatin1Char('T') && last != QLatin1Char('C'))
        return QString();
    twin.back() = last == QLatin1Char('T') ? QLatin1Char('C') : QLatin1Char('T');
    return twin;
}

} // namespace

QString GridLayoutKey(const QString& storageRoot, const QString& layoutKey)
{
    if (storageRoot.isEmpty() || layoutKey.isEmpty())
        return QString();
    return storageRoot + QLatin1Char('\\') + layoutKey + QStringLiteral("\\cxGrid");
}

QString GridViewKey(const QString& gridKey, const QString& frameName, const QString& viewName)
{
    // DeleteStaleViewKeys takes the "<frame>." prefix off again, so both have to build it the same
    // way.
    return gridKey + QLatin1Char('\\') + frameName + QLatin1Char('.') + viewName;
}

// Deleting and rewriting happen between BeginUpdate and Commit; a key that cannot be opened and an
// exception both end in Rollback and false. A single column whose sub-key cannot be opened is left
// out without failing the rest.
bool StoreGridView(TRegistry& reg, const QString& viewKey, TGridView* view)
{
    if (!view)
        return false;
    try {
        reg.BeginUpdate();
        // The old key goes first, or sub-keys of columns the view no longer has would come back at
        // the next restore. Everything else in the key goes with it, "Active" included.
        if (reg.KeyExists(Abs(viewKey))) {
            reg.CloseKey();
            reg.DeleteKey(Abs(viewKey));
        }
        if (!reg.OpenKey(Abs(viewKey), true)) {
            reg.Rollback();
            return false;
        }
        reg.WriteInteger(QStringLiteral("ColumnCount"), view->ColumnCount());
        reg.WriteBinaryData(QStringLiteral("Filter"), view->Filter()->SaveToStream());
        for (TGridColumn* c : view->Columns()) {
            // The full path is needed each time: the view key or the previous column's key is
            // still open, and a relative name would nest this column below it.
            if (!reg.OpenKey(Abs(viewKey + QLatin1Char('\\')) + kColumnKey.arg(c->Index()), true))
                continue;
            reg.WriteString(QStringLiteral("FieldName"), c->FieldName());
            reg.WriteInteger(QStringLiteral("Position"), c->Position());
            reg.WriteInteger(QStringLiteral("Width"), c->Width());
            reg.WriteBool(QStringLiteral("Visible"), c->Visible());
            reg.WriteInteger(QStringLiteral("SortIndex"), c->SortIndex());
            reg.WriteInteger(QStringLiteral("SortOrder"), c->SortOrder() == Qt::DescendingOrder ? 1 : 0);
            reg.WriteInteger(QStringLiteral("GroupIndex"), c->GroupIndex());
        }
        reg.CloseKey();
        reg.Commit();
        return true;
    } catch (const Exception&) {
        reg.Rollback();
        return false;
    }
}

// Works in two phases: first the registry is read into stored and filter, then the view is changed
// with its sorting events locked. Every return of false comes before the first change to the view.
bool RestoreGridView(TRegistry& reg, const QString& viewKey, TGridView* view, bool restoreSorting)
{
    if (!view || !reg.KeyExists(Abs(viewKey)))
        return false;
    struct TStored {
        TGridColumn* Column;
        int Position, Width, SortIndex, GroupIndex;
        bool Visible;
        Qt::SortOrder Order;
    };
    std::vector<TStored> stored;
    QByteArray filter;
    try {
        if (!reg.OpenKeyReadOnly(Abs(viewKey)))
            return false;
        if (reg.ValueExists(QStringLiteral("Filter")))
            filter = reg.ReadBinaryData(QStringLiteral("Filter"));
        // The names are taken while the view key is open; the loop then opens the sub-keys in its
        // place.
        const QStringList keys = reg.GetKeyNames();
        for (const QString& k : keys) {
            if (!reg.OpenKeyReadOnly(Abs(viewKey + QLatin1Char('\\')) + k))
                continue;
            // A value that cannot be read throws before push_back runs, so a column is taken over
            // with all its values or not at all, and the loop goes on with the next one.
            try {
                TGridColumn* c = view->ColumnByFieldName(reg.ReadWideString(QStringLiteral("FieldName")));
                if (!c)
                    continue; // a field the dataset no longer has
                stored.push_back({c, reg.ReadInteger(QStringLiteral("Position")),
                                  reg.ReadInteger(QStringLiteral("Width")),
                                  reg.ReadInteger(QStringLiteral("SortIndex")),
                                  reg.ReadInteger(QStringLiteral("GroupIndex")),
                                  reg.ReadBool(QStringLiteral("Visible")),
                                  reg.ReadInteger(QStringLiteral("SortOrder")) == 1 ? Qt::DescendingOrder
                                                                                    : Qt::AscendingOrder});
            } catch (const Exception&) {
                // an unreadable column keeps its state
            }
        }
        reg.CloseKey();
    } catch (const Exception&) {
        reg.CloseKey();
        return false;
    }
    view->LockSortingEvents();
    // Columns are placed in ascending position, so each one goes to the right of those already
    // placed. Stored positions 2, 0, 1 are applied as 0, 1, 2.
    std::sort(stored.begin(), stored.end(),
              [](const TStored& a, const TStored& b) { return a.Position < b.Position; });
    for (const TStored& s : stored) {
        s.Column->SetVisible(s.Visible);
        // A stored width of 0 or less leaves the column's present width.
        if (s.Width > 0)
            s.Column->SetWidth(s.Width);
        s.Column->SetPosition(s.Position);
    }
    bool grouped = false;
    // Sort orders are cleared on every column, also on those with nothing stored, so old sort
    // indexes cannot mix with the restored ones.
    for (TGridColumn* c : view->Columns())
        c->SetSortOrder(-1, Qt::AscendingOrder);
    for (const TStored& s : stored) {
        // A grouped column gets its stored order even without restoreSorting, as its groups need a
        // direction. With restoreSorting off, a column stored with sort index 0 and group index -1
        // stays unsorted, while one with group index 0 gets its order back.
        if (restoreSorting || s.GroupIndex >= 0)
            s.Column->SetSortOrder(s.SortIndex, s.Order);
        grouped = grouped || s.GroupIndex >= 0;
    }
    // Group indexes last: each change re-sorts; one pass with the final state.
    for (const TStored& s : stored)
        if (s.GroupIndex >= 0)
            s.Column->SetGroupIndex(s.GroupIndex);
    // With no grouped column the loop above set no group index and so caused no re-sort; the new
    // orders are applied here instead.
    if (!grouped)
        view->ApplySorting();
    view->UnlockSortingEvents();
    // A missing or empty stored filter does not clear the view's filter; the present criteria
    // stay.
    if (!filter.isEmpty())
        view->Filter()->LoadFromStream(filter);
    return true;
}

bool ReadViewActive(TRegistry& reg, const QString& viewKey)
{
    try {
        if (!reg.OpenKeyReadOnly(Abs(viewKey)))
            return false;
        const bool active = reg.ValueExists(QStringLiteral("Active")) && reg.ReadBool(QStringLiteral("Active"));
        reg.CloseKey();
        return active;
    } catch (const Exception&) {
        reg.CloseKey();
        return false;
    }
}

// The table key is asked first, so it wins if both keys are marked active.
TGridViewKind StoredResultViewKind(TRegistry& reg, const QString& gridKey, const QString& frameName, int index)
{
    const QString base = GridViewKey(gridKey, frameName, QStringLiteral("View_%1").arg(index));
    if (ReadViewActive(reg, base + QLatin1Char('T')))
        return gvkTable;
    return ReadViewActive(reg, base + QLatin1Char('C')) ? gvkCard : gvkTable;
}

bool ReadShowFKDetails(TRegistry& reg, const QString& gridKey, bool& value)
{
    const QString name = QStringLiteral("ShowFKDetails");
    try {
        // An empty key is turned away before Abs, which would make it "\", the root.
        // WriteShowFKDetails has the same guard, so its value cannot land there.
        if (gridKey.isEmpty() || !reg.OpenKeyReadOnly(Abs(gridKey)))
            return false;
        const bool present = reg.ValueExists(name);
        if (present)
            value = reg.ReadBool(name);
        reg.CloseKey();
        return present;
    } catch (const Exception&) {
        reg.CloseKey();
        return false;
    }
}

bool WriteShowFKDetails(TRegistry& reg, const QString& gridKey, bool value)
{
    if (gridKey.isEmpty() || !reg.OpenKey(Abs(gridKey), true))
        return false;
    reg.WriteBool(QStringLiteral("ShowFKDetails"), value);
    reg.CloseKey();
    return true;
}

void WriteViewActive(TRegistry& reg, const QString& viewKey)
{
    if (reg.OpenKey(Abs(viewKey), true)) {
        reg.WriteBool(QStringLiteral("Active"), true);
        reg.CloseKey();
    }
    const QString twin = TwinName(viewKey);
    // The twin is opened without creating it, so a kind that was never stored does not get a key
    // just to be marked inactive.
    if (!twin.isEmpty() && reg.KeyExists(Abs(twin)) && reg.OpenKey(Abs(twin), false)) {
        reg.WriteBool(QStringLiteral("Active"), false);
        reg.CloseKey();
    }
}

int DeleteStaleViewKeys(TRegistry& reg, const QString& gridKey, const QString& frameName,
                        const QStringList& viewNames)
{
    if (!reg.OpenKeyReadOnly(Abs(gridKey)))
        return 0;
    // The names are copied and the key closed before the loop deletes anything below it.
    const QStringList keys = reg.GetKeyNames();
    reg.CloseKey();
    const QString prefix = frameName + QLatin1Char('.');
    int deleted = 0;
    for (const QString& k : keys) {
        bool keep = false;
        // An empty name gives a null character, which matches neither letter, so back() is never
        // called on an empty string.
        const QChar last = k.isEmpty() ? QChar() : k.back().toUpper();
        if (last == QLatin1Char('T') || last == QLatin1Char('C')) {
            QString name = k;
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                name = name.mid(prefix.size());
            if (!name.isEmpty())
                for (const QString& v : viewNames)
                    if (v.size() == name.size() &&
                        v.left(v.size() - 1).compare(name.left(name.size() - 1), Qt::CaseInsensitive) == 0)
                        keep = true;
        }
        if (!keep && reg.DeleteKey(Abs(gridKey + QLatin1Char('\\')) + k))
            ++deleted;
    }
    return deleted;
}

QString EncodeLevelText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // A line feed (10) becomes "#$0A": two digits with a leading zero, then upper case. The
        // fixed length of four characters is what DecodeLevelText relies on.
        if (c.unicode() < 32)
            out += QStringLiteral("#$%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString DecodeLevelText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('#') && i + 3 < text.size() && text[i + 1] == QLatin1Char('$')) {
            bool ok = false;
            const int code = text.mid(i + 2, 2).toInt(&ok, 16);
            // Only codes below 32 are turned back, as only those are encoded; "#$41" stays as it
            // is. The step of 3 and the loop's own step pass over the four characters.
            if (ok && code < 32) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Columns without a field or without a summary are left out. A field Price with kind 1 and format
// #,##0 gives Price,1,"#,##0".
QString EncodeSummaryList(const TGridView* view, int which)
{
    QStringList elements;
    for (TGridColumn* c : view->Columns()) {
        const TGridColumn::TSummary& s = SummaryOf(c, which);
        if (!c->Field() || s.Kind == skNone)
            continue;
        elements << QuoteElement(c->FieldName()) << QString::number(int(s.Kind)) << QuoteElement(s.Format);
    }
    return elements.join(QLatin1Char(','));
}

void ApplySummaryList(TGridView* view, int which, const QString& list)
{
    const QStringList e = SplitElements(list);
    // One or two elements left over at the end are ignored. Triples applied before a bad one stay
    // applied.
    for (int i = 0; i + 2 < e.size(); i += 3) {
        bool ok = false;
        const int kind = e[i + 1].toInt(&ok);
        if (e[i].isEmpty() || !ok || kind < skNone || kind > skAverage)
            break;
        // A field the view does not have skips only its own triple. Columns the list does not name
        // keep their summaries, so applying a list does not reset the others.
        if (TGridColumn* c = view->ColumnByFieldName(e[i])) {
            TGridColumn::TSummary& s = SummaryOf(c, which);
            s.Kind = TGridSummaryKind(kind);
            s.Format = e[i + 2];
        }
    }
    // Group rows and group footers (1 and 2) need the view told of the change; the footer (0) does
    // not go this way.
    if (which != 0)
        view->GroupSummariesChanged();
}

} // namespace harlock
