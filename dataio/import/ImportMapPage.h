#pragma once

#include <QStringList>

namespace harlock {

// What the import wizard asks of the mapping page of a source type: the destination
// fields shown, the map written and read as "field=value" lines, and whether any field
// has a source.
class IImportMapPage {
public:
    virtual ~IImportMapPage() = default;
    // The destination fields, the first one focused.
    virtual void FillFields(const QStringList& fields) = 0;
    // One "field=value" line per mapped field.
    virtual void BuildMap(QStringList& map) const = 0;
    // A map line's value put on its field (false when no field has the name).
    virtual bool ApplyMapLine(const QString& name, const QString& value) = 0;
    // After the map lines are put on the fields: the focused field shows its source.
    virtual void MapApplied() = 0;
    virtual bool HasMappedField() const = 0;
};

} // namespace harlock
