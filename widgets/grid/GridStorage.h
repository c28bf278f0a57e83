#pragma once
// The stored layout of grid views in the registry: below a grid key ("...\cxGrid")
// one sub-key per view, "<frame>.<view name>", holding the view's own state
// (columns with position, width, visibility, sort and group order; the filter
// criteria) and the values the frame writes beside it.

#include "widgets/grid/Grid.h"

#include <QString>
#include <QStringList>

namespace harlock {

class TRegistry;

// storage root + "\" + layout key + "\cxGrid"; empty when either part is empty.
QString GridLayoutKey(const QString& storageRoot, const QString& layoutKey);
// The sub-key of a view: gridKey + "\" + frame + "." + view name.
QString GridViewKey(const QString& gridKey, const QString& frameName, const QString& viewName);

// Writes the view's own state into its sub-key (replacing what was there).
// False when the key cannot be made.
bool StoreGridView(TRegistry& reg, const QString& viewKey, TGridView* view);
// Reads it back: columns by field name (fields the dataset no longer has are
// skipped), order, widths, visibility, sort orders unless !restoreSorting,
// grouping and the filter. False when the key does not exist.
bool RestoreGridView(TRegistry& reg, const QString& viewKey, TGridView* view, bool restoreSorting = true);

// "Active" of a view sub-key; false when the key or value is missing or unreadable.
bool ReadViewActive(TRegistry& reg, const QString& viewKey);
// Marks the view key active and its twin of the other kind letter inactive
// (when the twin exists).
void WriteViewActive(TRegistry& reg, const QString& viewKey);

// The kind of the result view with that index as the stored layout has it: a
// table when "<frame>.View_<index>T" is active, else a card view when the "C"
// key is, else a table.
TGridViewKind StoredResultViewKind(TRegistry& reg, const QString& gridKey, const QString& frameName, int index);

// "ShowFKDetails" of the grid key: false (value untouched) when the key or the
// value is missing or unreadable.
bool ReadShowFKDetails(TRegistry& reg, const QString& gridKey, bool& value);
// Writes it, making the grid key when missing; false when it cannot be made.
bool WriteShowFKDetails(TRegistry& reg, const QString& gridKey, bool value);

// Deletes the sub-keys of the grid key that belong to no current view: kept are
// names ending in "C" or "T" that, without the "<frame>." prefix, match a view
// name in all but the last letter. Returns how many were deleted.
int DeleteStaleViewKeys(TRegistry& reg, const QString& gridKey, const QString& frameName,
                        const QStringList& viewNames);

// Level texts: characters 0-31 as "#$" and two upper-case hex digits, and back.
QString EncodeLevelText(const QString& text);
QString DecodeLevelText(const QString& text);

// Summary lists: (field, kind, format) triples, elements joined by "," and quoted
// when they hold a ",". Which: 0 footer, 1 group row, 2 group footer.
QString EncodeSummaryList(const TGridView* view, int which);
// Applies a list to the view's columns; stops at the first bad triple.
void ApplySummaryList(TGridView* view, int which, const QString& list);

} // namespace harlock
