#pragma once

#include "settings/OptionsGroup.h"

#include <QString>

namespace harlock {

// The print settings of grid data that the settings keep between sessions
// and the grid printing reads. Assign copies every published property from
// an object of the same class.
class TdxReportLinkOptions : public TPersistent {
    Q_OBJECT
public:
    using TPersistent::TPersistent;
    void Assign(TPersistent* source) override;
    virtual void RestoreDefaults() = 0;
};

// The options of class T, whose defaults are the values a new T starts with.
template <class T> class TdxReportLinkOptionsOf : public TdxReportLinkOptions {
public:
    using TdxReportLinkOptions::TdxReportLinkOptions;
    void RestoreDefaults() override { ResetToInitialValues(static_cast<T*>(this)); }
};

class TdxGridReportLinkOptionsCards : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsCards> {
    Q_OBJECT
    Q_PROPERTY(bool AutoWidth MEMBER AutoWidth)
    Q_PROPERTY(bool Borders MEMBER Borders)
    Q_PROPERTY(bool KeepSameHeight MEMBER KeepSameHeight)
    Q_PROPERTY(bool KeepSameWidth MEMBER KeepSameWidth)
    Q_PROPERTY(bool RowBordersHorz MEMBER RowBordersHorz)
    Q_PROPERTY(bool RowBordersVert MEMBER RowBordersVert)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool AutoWidth = false;
    bool Borders = true;
    bool KeepSameHeight = true;
    bool KeepSameWidth = true;
    bool RowBordersHorz = false;
    bool RowBordersVert = false;
};

class TdxGridReportLinkOptionsDetails
    : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsDetails> {
    Q_OBJECT
    Q_PROPERTY(bool OnlyFocusedDetails MEMBER OnlyFocusedDetails)
    Q_PROPERTY(bool StartFromFocusedDetails MEMBER StartFromFocusedDetails)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool OnlyFocusedDetails = false;
    bool StartFromFocusedDetails = false;
};

class TdxGridReportLinkOptionsExpanding
    : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsExpanding> {
    Q_OBJECT
    Q_PROPERTY(bool AutoExpandCards MEMBER AutoExpandCards)
    Q_PROPERTY(bool ExpandCards MEMBER ExpandCards)
    Q_PROPERTY(bool ExpandGroupRows MEMBER ExpandGroupRows)
    Q_PROPERTY(bool ExpandMasterRows MEMBER ExpandMasterRows)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool AutoExpandCards = false;
    bool ExpandCards = false;
    bool ExpandGroupRows = false;
    bool ExpandMasterRows = false;
};

class TdxGridReportLinkOptionsFormatting
    : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsFormatting> {
    Q_OBJECT
    Q_PROPERTY(bool ConsumeSelectionStyle MEMBER ConsumeSelectionStyle)
    Q_PROPERTY(int GridLineColor MEMBER GridLineColor)
    Q_PROPERTY(bool SuppressBackgroundBitmaps MEMBER SuppressBackgroundBitmaps)
    Q_PROPERTY(bool UseNativeStyles MEMBER UseNativeStyles)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool ConsumeSelectionStyle = false;
    TColor GridLineColor = clBlack;
    bool SuppressBackgroundBitmaps = false;
    bool UseNativeStyles = false;
};

class TdxGridReportLinkOptionsLevels
    : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsLevels> {
    Q_OBJECT
    Q_PROPERTY(bool RiseActiveLevelOntoTop MEMBER RiseActiveLevelOntoTop)
    Q_PROPERTY(bool Unwrap MEMBER Unwrap)
    Q_PROPERTY(bool UnwrapTopLevel MEMBER UnwrapTopLevel)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool RiseActiveLevelOntoTop = true;
    bool Unwrap = false;
    bool UnwrapTopLevel = true;
};

class TdxGridReportLinkOptionsOnEveryPage
    : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsOnEveryPage> {
    Q_OBJECT
    Q_PROPERTY(bool BandHeaders MEMBER BandHeaders)
    Q_PROPERTY(bool Caption MEMBER Caption)
    Q_PROPERTY(bool FilterBar MEMBER FilterBar)
    Q_PROPERTY(bool Footers MEMBER Footers)
    Q_PROPERTY(bool Headers MEMBER Headers)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool BandHeaders = true;
    bool Caption = true;
    bool FilterBar = true;
    bool Footers = true;
    bool Headers = true;
};

class TdxGridReportLinkOptionsPagination
    : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsPagination> {
    Q_OBJECT
    Q_PROPERTY(bool Band MEMBER Band)
    Q_PROPERTY(bool Column MEMBER Column)
    Q_PROPERTY(bool Custom MEMBER Custom)
    Q_PROPERTY(bool OneGroupPerPage MEMBER OneGroupPerPage)
    Q_PROPERTY(bool Row MEMBER Row)
    Q_PROPERTY(bool TopLevelGroup MEMBER TopLevelGroup)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool Band = false;
    bool Column = true;
    bool Custom = false;
    bool OneGroupPerPage = false;
    bool Row = true;
    bool TopLevelGroup = false;
};

class TdxGridReportLinkOptionsPreview
    : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsPreview> {
    Q_OBJECT
    Q_PROPERTY(bool AutoHeight MEMBER AutoHeight)
    Q_PROPERTY(int MaxLineCount MEMBER MaxLineCount)
    Q_PROPERTY(bool Visible MEMBER Visible)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool AutoHeight = true;
    int32_t MaxLineCount = 0;
    bool Visible = true;
};

class TdxGridReportLinkOptionsRefinements
    : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsRefinements> {
    Q_OBJECT
    Q_PROPERTY(bool DisplayGraphicsAsText MEMBER DisplayGraphicsAsText)
    Q_PROPERTY(bool DisplayTrackBarsAsText MEMBER DisplayTrackBarsAsText)
    Q_PROPERTY(bool FlatCheckMarks MEMBER FlatCheckMarks)
    Q_PROPERTY(bool TransparentGraphics MEMBER TransparentGraphics)
    Q_PROPERTY(bool TransparentRichEdits MEMBER TransparentRichEdits)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool DisplayGraphicsAsText = false;
    bool DisplayTrackBarsAsText = false;
    bool FlatCheckMarks = true;
    bool TransparentGraphics = false;
    bool TransparentRichEdits = false;
};

class TdxGridReportLinkOptionsSelection
    : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsSelection> {
    Q_OBJECT
    Q_PROPERTY(bool ProcessExactSelection MEMBER ProcessExactSelection)
    Q_PROPERTY(bool ProcessSelection MEMBER ProcessSelection)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool ProcessExactSelection = false;
    bool ProcessSelection = false;
};

class TdxGridReportLinkOptionsSize : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsSize> {
    Q_OBJECT
    Q_PROPERTY(bool AutoWidth MEMBER AutoWidth)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool AutoWidth = false;
};

class TdxGridReportLinkOptionsView : public TdxReportLinkOptionsOf<TdxGridReportLinkOptionsView> {
    Q_OBJECT
    Q_PROPERTY(bool BandHeaders MEMBER BandHeaders)
    Q_PROPERTY(bool Caption MEMBER Caption)
    Q_PROPERTY(bool ExpandButtons MEMBER ExpandButtons)
    Q_PROPERTY(bool FilterBar MEMBER FilterBar)
    Q_PROPERTY(bool Footers MEMBER Footers)
    Q_PROPERTY(bool GroupFooters MEMBER GroupFooters)
    Q_PROPERTY(bool Headers MEMBER Headers)
public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    bool BandHeaders = true;
    bool Caption = true;
    bool ExpandButtons = true;
    bool FilterBar = true;
    bool Footers = true;
    bool GroupFooters = true;
    bool Headers = true;
};

// Paper, margins (thousandths of a millimetre) and scaling of printed pages.
class TdxPrinterPage : public TdxReportLinkOptionsOf<TdxPrinterPage> {
    Q_OBJECT
public:
    enum TdxPrinterOrientation { poPortrait, poLandscape, poAuto };
    Q_ENUM(TdxPrinterOrientation)
    enum TdxScaleMode { smAdjust, smFit };
    Q_ENUM(TdxScaleMode)

private:
    Q_PROPERTY(TdxPrinterOrientation Orientation MEMBER Orientation)
    Q_PROPERTY(int MarginLeft MEMBER MarginLeft)
    Q_PROPERTY(int MarginTop MEMBER MarginTop)
    Q_PROPERTY(int MarginRight MEMBER MarginRight)
    Q_PROPERTY(int MarginBottom MEMBER MarginBottom)
    Q_PROPERTY(int Header MEMBER Header)
    Q_PROPERTY(int Footer MEMBER Footer)
    Q_PROPERTY(bool CenterOnPageH MEMBER CenterOnPageH)
    Q_PROPERTY(bool CenterOnPageV MEMBER CenterOnPageV)
    Q_PROPERTY(TdxScaleMode ScaleMode MEMBER ScaleMode)
    Q_PROPERTY(int ScaleFactor MEMBER ScaleFactor)
    Q_PROPERTY(int FitToPagesHorizontally MEMBER FitToPagesHorizontally)
    Q_PROPERTY(int FitToPagesVertically MEMBER FitToPagesVertically)

public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    TdxPrinterOrientation Orientation = poPortrait;
    int32_t MarginLeft = 12700;
    int32_t MarginTop = 12700;
    int32_t MarginRight = 12700;
    int32_t MarginBottom = 12700;
    int32_t Header = 6350;
    int32_t Footer = 6350;
    bool CenterOnPageH = false;
    bool CenterOnPageV = false;
    TdxScaleMode ScaleMode = smAdjust;
    int32_t ScaleFactor = 100;
    int32_t FitToPagesHorizontally = 1;
    int32_t FitToPagesVertically = 1;
};

class TdxReportTitle : public TdxReportLinkOptionsOf<TdxReportTitle> {
    Q_OBJECT
public:
    enum TdxReportTitleMode { tmNone, tmOnEveryTopPage, tmOnFirstPage };
    Q_ENUM(TdxReportTitleMode)
    enum TdxTextAlignX { taLeft, taCenterX, taRight };
    Q_ENUM(TdxTextAlignX)

private:
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(TdxReportTitleMode Mode MEMBER Mode)
    Q_PROPERTY(TdxTextAlignX TextAlignX MEMBER TextAlignX)
    Q_PROPERTY(bool AdjustOnReportScale MEMBER AdjustOnReportScale)

public:
    using TdxReportLinkOptionsOf::TdxReportLinkOptionsOf;
    QString Text;
    TdxReportTitleMode Mode = tmOnEveryTopPage;
    TdxTextAlignX TextAlignX = taCenterX;
    bool AdjustOnReportScale = false;
};

} // namespace harlock
