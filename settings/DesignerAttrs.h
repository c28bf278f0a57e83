#pragma once

#include "settings/OptionsGroup.h"

#include <functional>

namespace harlock {

// The look that new diagram objects of one type take.
class TvDBDObjectAttr : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int BackgroundColor READ GetBackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(harlock::TFont* Font READ GetFont WRITE SetFont)
    Q_PROPERTY(int PenColor READ GetPenColor WRITE SetPenColor)
public:
    explicit TvDBDObjectAttr(QObject* parent = nullptr);
    // Both colours and the font, without a change notification.
    void Assign(TPersistent* source) override;
    bool operator==(const TvDBDObjectAttr& other) const;

    TColor GetBackgroundColor() const { return FBackgroundColor; }
    TColor GetPenColor() const { return FPenColor; }
    TFont* GetFont() const { return FFont; }
    // A different value fires OnChange.
    void SetBackgroundColor(TColor value);
    void SetPenColor(TColor value);
    void SetFont(TFont* value);

    // The font's change handler, also fired by the colours (sender nullptr).
    std::function<void(QObject* sender)> OnChange;

private:
    TColor FBackgroundColor = clWhite;
    TColor FPenColor = clBlack;
    TFont* FFont;
    bool FQuiet = false;
};

// The fourteen designer object types, in the order of the attributes.
enum TvDBDObjectType : int32_t {
    vdbdWorkspace,
    vdbdRelation,
    vdbdTable,
    vdbdView,
    vdbdFunction,
    vdbdProcedure,
    vdbdSelected,
    vdbdField,
    vdbdPrimaryKey,
    vdbdForeignKey,
    vdbdAutoinc,
    vdbdNotNull,
    vdbdUniqueField,
    vdbdComment,
    vdbdObjectTypeCount
};

// The attribute defaults of new diagrams: white (light yellow for the
// selection and comments), black pen and font, Verdana 10, bold for tables,
// views, functions, procedures, primary keys and unique fields.
void SetDefaultObjectAttr(TvDBDObjectAttr* attr, TvDBDObjectType type);

} // namespace harlock
