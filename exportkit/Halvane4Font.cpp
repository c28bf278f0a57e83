/*
 * Maps stored font values onto a QFont, which holds family, size and style, while the pitch asked
 * for stays beside it. Height is derived from the point size, so SetHeight and SetSize write the
 * same value and the later call wins.
 */
#include "exportkit/Halvane4Font.h"

#include <algorithm>
#include <cstdlib>

namespace harlock {

int THalvaneFont::Height() const
{
    // Rounded to whole pixels: 10 points give (960 + 36) / 72 = 13, returned as -13.
    return -((Size() * 96 + 36) / 72);
}

void THalvaneFont::SetHeight(int value)
{
    const int pixels = std::abs(value);
    // Zero leaves the size alone; 13 pixels give (936 + 48) / 96 = 10 points.
    if (pixels > 0)
        SetSize(std::max(1, (pixels * 72 + 48) / 96));
}

void THalvaneFont::SetName(const QString& value)
{
    if (Font.family() != value)
        Font.setFamily(value);
}

THalvaneFont::TFontPitch THalvaneFont::Pitch() const
{
    return Font.fixedPitch() ? fpFixed : (AskedPitch == fpFixed ? fpDefault : AskedPitch);
}

void THalvaneFont::SetPitch(TFontPitch value)
{
    AskedPitch = value;
    if (Font.fixedPitch() != (value == fpFixed))
        Font.setFixedPitch(value == fpFixed);
}

int THalvaneFont::Size() const
{
    // A font sized in pixels reports -1 for both, which ends as 1.
    return Font.pointSize() > 0 ? Font.pointSize() : std::max(1, int(Font.pointSizeF() + 0.5));
}

void THalvaneFont::SetSize(int value)
{
    if (Font.pointSize() != std::max(1, value))
        Font.setPointSize(std::max(1, value));
}

THalvaneFont::TFontStyles THalvaneFont::Style() const
{
    TFontStyles styles;
    styles.setFlag(fsBold, Font.bold());
    styles.setFlag(fsItalic, Font.italic());
    styles.setFlag(fsUnderline, Font.underline());
    styles.setFlag(fsStrikeOut, Font.strikeOut());
    return styles;
}

void THalvaneFont::SetStyle(TFontStyles value)
{
    if (value == Style())
        return;
    Font.setBold(value.testFlag(fsBold));
    Font.setItalic(value.testFlag(fsItalic));
    Font.setUnderline(value.testFlag(fsUnderline));
    Font.setStrikeOut(value.testFlag(fsStrikeOut));
}

} // namespace harlock
