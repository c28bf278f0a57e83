/*
 * Holds the colours and font of one diagram object type and builds the default look for each. The
 * setters drop equal values and report real changes through OnChange, unless FQuiet is set. Assign
 * runs the same setters under FQuiet, so copying a whole look raises no callback from them.
 */
#include "settings/DesignerAttrs.h"

namespace harlock {

TvDBDObjectAttr::TvDBDObjectAttr(QObject* parent) : TPersistent(parent), FFont(new TFont(this)) {}

void TvDBDObjectAttr::SetBackgroundColor(TColor value)
{
    if (FBackgroundColor == value)
        return;
    FBackgroundColor = value;
    if (OnChange && !FQuiet)
        OnChange(nullptr);
}

void TvDBDObjectAttr::SetPenColor(TColor value)
{
    if (FPenColor == value)
        return;
    FPenColor = value;
    if (OnChange && !FQuiet)
        OnChange(nullptr);
}

void TvDBDObjectAttr::SetFont(TFont* value)
{
    // Equal fonts are skipped by value, not just by pointer. The contents are copied into FFont,
    // so pointers from GetFont stay valid and the caller keeps its own font.
    if (!value || value == FFont || *value == *FFont)
        return;
    FFont->Assign(value);
    if (OnChange && !FQuiet)
        OnChange(FFont);
}

void TvDBDObjectAttr::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TvDBDObjectAttr*>(source)) {
        FQuiet = true;
        SetBackgroundColor(other->FBackgroundColor);
        SetPenColor(other->FPenColor);
        SetFont(other->FFont);
        FQuiet = false;
        return;
    }
    TPersistent::Assign(source);
}

bool TvDBDObjectAttr::operator==(const TvDBDObjectAttr& other) const
{
    return FBackgroundColor == other.FBackgroundColor && FPenColor == other.FPenColor &&
           *FFont == *other.FFont;
}

void SetDefaultObjectAttr(TvDBDObjectAttr* attr, TvDBDObjectType type)
{
    // The look is built in a temporary and copied in one Assign, so the target's setters stay
    // quiet.
    TvDBDObjectAttr look;
    look.SetBackgroundColor(type == vdbdSelected || type == vdbdComment ? TColor(0xC0FFFF)
                                                                        : clWhite);
    look.SetPenColor(clBlack);
    TFont* font = look.GetFont();
    font->Color = clBlack;
    font->Size = 10;
    font->Name = "Verdana";
    const bool bold = type == vdbdTable || type == vdbdView || type == vdbdFunction ||
                      type == vdbdProcedure || type == vdbdPrimaryKey || type == vdbdUniqueField;
    font->Style = bold ? TFont::TFontStyles(TFont::fsBold) : TFont::TFontStyles();
    attr->Assign(&look);
}

} // namespace harlock
