#pragma once

#include "exportkit/Halvane4Font.h"
#include "exportkit/Halvane4RTFList.h"
#include "exportkit/Halvane4Text.h"
#include "foundation/storing/PropInfo.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;

namespace harlock {

class TQIniFile;

// The RTF options' enumerations whose names templates store.
struct TrtfEnums {
    Q_GADGET
public:
    enum TrtfTextAlignment : int { talLeft, talRight, talCenter, talFill };
    Q_ENUM(TrtfTextAlignment)
    enum TrtfStripType : int { stNone, stCol, stRow };
    Q_ENUM(TrtfStripType)
};
using TrtfTextAlignment = TrtfEnums::TrtfTextAlignment;
using TrtfStripType = TrtfEnums::TrtfStripType;
using enum TrtfEnums::TrtfTextAlignment;
using enum TrtfEnums::TrtfStripType;

// The look of one part of the document.
struct TrtfStyle {
    Q_GADGET
    Q_PROPERTY(int BackgroundColor MEMBER BackgroundColor)
    Q_PROPERTY(int HighlightColor MEMBER HighlightColor)
    Q_PROPERTY(bool AllowHighlight MEMBER AllowHighlight)
    Q_PROPERTY(bool AllowBackground MEMBER AllowBackground)
    Q_PROPERTY(harlock::TrtfEnums::TrtfTextAlignment Alignment MEMBER Alignment WRITE SetAlignment)
    Q_PROPERTY(harlock::THalvaneFont Font READ StoredFont WRITE SetStoredFont)
public:
    TrtfStyle() { SetDefault(); }
    void SetAlignment(TrtfTextAlignment value)
    {
        SetStoredInRange(Alignment, value, talLeft, talFill);
    }
    THalvaneFont StoredFont() const { return {Font, FontColor, FontCharset, FontPitch}; }
    void SetStoredFont(const THalvaneFont& value);
    void SetDefault();
    void SaveToIni(TQIniFile& ini, const QString& section) const;
    void LoadFromIni(TQIniFile& ini, const QString& section);

    bool operator==(const TrtfStyle&) const = default;

    QFont Font;
    TColor FontColor = 0;
    TColor BackgroundColor = 0xFFFFFF;
    TColor HighlightColor = 0xFFFFFF;
    bool AllowHighlight = true;
    bool AllowBackground = true;
    TrtfTextAlignment Alignment = talLeft;
    int FontCharset = 1; // kept for the templates, not written
    THalvaneFont::TFontPitch FontPitch = THalvaneFont::fpDefault; // the pitch asked for
};

using TrtfStyles = std::vector<TrtfStyle>;

// "Aa Zz" centred in the style for the wizard's sample: its background (white when not
// allowed), the highlight under the text when allowed and different from the background.
void DrawRtfStyleSample(QPainter& painter, const QRect& box, const TrtfStyle& style);
// The defaults of a caption: bold and centred.
void SetCaptionStyleDefaults(TrtfStyle& style);

struct TRTFOptions {
    Q_GADGET
    Q_PROPERTY(QStringList CaptionAligns MEMBER CaptionAligns)
    Q_PROPERTY(harlock::THalvaneEnums::THalvanePageOrientation PageOrientation MEMBER
                   PageOrientation WRITE SetPageOrientation)
    Q_PROPERTY(harlock::TrtfEnums::TrtfStripType StripType MEMBER StripType WRITE SetStripType)
    Q_PROPERTY(harlock::TrtfStyle CaptionStyle MEMBER CaptionStyle)
    Q_PROPERTY(harlock::TrtfStyle DataStyle MEMBER DataStyle)
    Q_PROPERTY(harlock::TrtfStyle HeaderStyle MEMBER HeaderStyle)
    Q_PROPERTY(harlock::TrtfStyle FooterStyle MEMBER FooterStyle)
    Q_PROPERTY(harlock::TGadgetList StripStyles READ StoredStripStyles)
public:
    TRTFOptions();
    void SetPageOrientation(THalvanePageOrientation value)
    {
        SetStoredInRange(PageOrientation, value, poPortrait, poLandscape);
    }
    void SetStripType(TrtfStripType value) { SetStoredInRange(StripType, value, stNone, stRow); }
    TGadgetList StoredStripStyles() { return GadgetListOf(StripStyles); }

    TrtfStyle DataStyle;
    TrtfStyle CaptionStyle; // its face also measures the column widths
    QStringList CaptionAligns; // column name = L, C or R
    THalvanePageOrientation PageOrientation = poPortrait;
    TrtfStyles StripStyles;
    TrtfStripType StripType = stNone;
    TrtfStyle HeaderStyle;
    TrtfStyle FooterStyle;
};

// Writes the rows as one RTF table on A4 paper, with header and footer paragraphs,
// styles per part of the document, strip styles and style events. All text is
// 7-bit: every character is a \uN? control word.
class THalvane4RTF : public THalvane4FormatText {
    Q_OBJECT
    Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)
    Q_PROPERTY(QStringList ColumnsAlign READ ColumnsAlign WRITE SetColumnsAlign)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    using TrtfGetStyleEvent = std::function<void(THalvane4* sender, TrtfStyle& style)>;
    using TrtfGetCaptionStyleEvent = std::function<void(THalvane4* sender, int colNo, TrtfStyle& style)>;
    using TrtfGetDataStyleEvent = std::function<void(THalvane4* sender, int row, int col, TrtfStyle& style)>;

    explicit THalvane4RTF(QObject* owner = nullptr);

    TRTFOptions& Options() { return FOptions; }
    void SetOptions(const TRTFOptions& value) { FOptions = value; }

    TrtfGetStyleEvent OnGetHeaderStyle;
    TrtfGetStyleEvent OnGetFooterStyle;
    TrtfGetCaptionStyleEvent OnGetCaptionStyle;
    TrtfGetDataStyleEvent OnGetDataStyle;

protected:
    std::unique_ptr<THalvaneWriter> CreateWriter(QIODevice* stream) override;
    void BeginExport() override;
    void BeforeExportData() override;
    void EndExport() override;
    void WriteCaptionRow() override;
    void WriteDataRow() override;
    QString GetColCaption(int index) override;
    QString FormatCellValue(const QString& text, const THalvaneColumn& column) override;
    QString EscapeText(const QString& text) override;

private:
    struct TCodes {
        QString Alignment, Font, Color, FontStyle, Background, Highlight;
        QString RunText; // font + colour + font style, and a blank when not empty
        const QString& Run() const { return RunText; }
    };
    TQRTFWriter* Writer() const { return static_cast<TQRTFWriter*>(GetWriter()); }
    TCodes StyleCodes(const TrtfStyle& style);
    TCodes ComputeStyleCodes(const TrtfStyle& style);
    void WriteBlock(const QStringList& lines, const TrtfStyle& style);

    TRTFOptions FOptions;
    // Codes of the styles met lately: table entries never move, so their codes hold.
    std::vector<std::pair<TrtfStyle, TCodes>> FCodeCache;
};

} // namespace harlock
