#pragma once

#include "foundation/util/CommonClasses.h"

#include <QFont>
#include <QObject>
#include <QString>

namespace harlock {

// A screen font as a template stores it, with what the QFont does not hold: the colour,
// the character set and the pitch asked for. The option structs keep these beside their
// QFont and give this as their font's stored value.
struct THalvaneFont {
    Q_GADGET
public:
    enum TFontPitch : int { fpDefault, fpVariable, fpFixed };
    Q_ENUM(TFontPitch)
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

private:
    Q_PROPERTY(int Charset MEMBER Charset)
    Q_PROPERTY(int Color MEMBER Color)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(harlock::THalvaneFont::TFontPitch Pitch READ Pitch WRITE SetPitch)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(harlock::THalvaneFont::TFontStyles Style READ Style WRITE SetStyle)

public:
    // In pixels at 96 dots per inch, negative: the character height.
    int Height() const;
    void SetHeight(int value);
    QString Name() const { return Font.family(); }
    void SetName(const QString& value);
    // Fixed when the font is; the pitch asked for otherwise.
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch value);
    // In points, one or more.
    int Size() const;
    void SetSize(int value);
    TFontStyles Style() const;
    void SetStyle(TFontStyles value);

    QFont Font;
    TColor Color = 0;
    int Charset = 1; // the default character set
    TFontPitch AskedPitch = fpDefault;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(THalvaneFont::TFontStyles)

} // namespace harlock
