// The DOCX page of the export wizard: the paragraph styles of the document component on
// the shared style page with a named highlight, the page orientation and the tables'
// border on a tab of its own.
#include "dataio/export/ExportDocxPage.h"

#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4IniFile.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Taken when the size box holds no whole number, and handed to the shared style page as its
// fallback too.
constexpr int kDocxSizeFallback = 11;

// Adapts the strip styles and the four base styles of the options to the interface the shared
// style page works with. It holds no styles itself: each call asks O for the options anew, so an
// exchanged options object is followed. The const methods still reach changeable options this way.
class TDocxStyleModel : public TStylePageModel {
public:
    explicit TDocxStyleModel(std::function<THalvane4DocxOptions&()> options) : O(std::move(options))
    {
    }
    int StripCount() const override { return int(O().StripStylesList.size()); }
    void AddStrip() override { O().StripStylesList.emplace_back(); }
    // The index is not checked here; it must be from 0 to StripCount() - 1.
    void DeleteStrip(int index) override
    {
        O().StripStylesList.erase(O().StripStylesList.begin() + index);
    }
    // The style is copied out before the erase, which destroys the original. The target counts in
    // the shortened list, so it is the final position: moving 0 to 2 in A, B, C leaves B, C and
    // then gives B, C, A.
    void MoveStrip(int from, int to) override
    {
        TDocxStripStyleList& list = O().StripStylesList;
        TDocxStripStyle moved = list[size_t(from)];
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, moved);
    }
    void ClearStrips() override { O().StripStylesList.clear(); }
    void SaveStrip(TQIniFile& ini, int index, const QString& section) const override
    {
        O().StripStylesList[size_t(index)].Options.SaveToIni(ini, section);
    }
    // Reads into the last strip, so AddStrip must come first; on an empty list back() has no
    // element to give.
    void LoadStrip(TQIniFile& ini, const QString& section) override
    {
        O().StripStylesList.back().Options.LoadFromIni(ini, section);
    }
    // Resets keep the highlight.
    void ResetBase(int index, bool) override { ResetDocxStyle(Base(index), true); }
    void ResetStrip(int index) override { ResetDocxStyle(Strip(index), true); }
    int StripType() const override { return O().StripStyleType; }
    // The number is cast unchecked, so it must be one of the strip types. ApplyStyleControl
    // filters out -1, no choice, before calling.
    void SetStripType(int value) override { O().StripStyleType = TMSStripStyleType(value); }
    // The order of the array is the order of config.BaseCaptions in the page's constructor: index
    // 1 is the row shown as "CAPTION". Change both together, or a row would edit another row's
    // style. Other indexes give null.
    TDocxCellStyle* Base(int index) const
    {
        THalvane4DocxOptions& o = O();
        TDocxCellStyle* styles[] = {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle,
                                    &o.FooterStyle};
        return index >= 0 && index < 4 ? styles[index] : nullptr;
    }
    // The pointer leads into the strip list, so adding, deleting or moving strips can leave it
    // dangling. Fetch it again for each use, as CurrentStyle does, and do not store it.
    TDocxCellStyle* Strip(int index) const
    {
        TDocxStripStyleList& list = O().StripStylesList;
        return index >= 0 && index < int(list.size()) ? &list[size_t(index)].Options : nullptr;
    }

private:
    std::function<THalvane4DocxOptions&()> O;
};

// The highlight colours as stored, with the colour of each (none for "hcNone").
struct THighlightEntry {
    const char* Name;
    QRgb Color;
};
// The position is the stored value: the combo box is filled in this order and its index is cast to
// TMSHighlightColor, so "hcYellow" is 1 and "hcBlack" is 15. The order must follow that
// enumeration. The colours are written as red, green, blue.
const THighlightEntry kHighlights[] = {
    {"hcNone", 0},
    {"hcYellow", 0xFFFF00},
    {"hcGreen", 0x00FF00},
    {"hcCyan", 0x00FFFF},
    {"hcMagenta", 0xFF00FF},
    {"hcBlue", 0x0000FF},
    {"hcRed", 0xFF0000},
    {"hcDarkBlue", 0x000080},
    {"hcDarkCyan", 0x008080},
    {"hcDarkGreen", 0x008000},
    {"hcDarkMagent", 0x800080},
    {"hcDarkRed", 0x800000},
    {"hcDarkYellow", 0x808000},
    {"hcDarkGray", 0x808080},
    {"hcLightGray", 0xC0C0C0},
    {"hcBlack", 0x000000},
};

// The position is cast to TDocxBorderStyle and back, so the entries must keep the order of that
// enumeration; "Double" is stored as 2.
const char* const kDocxBorderStyles[] = {"Single",
                                         "Thick",
                                         "Double",
                                         "Hairline",
                                         "Dot",
                                         "DashLargeGap",
                                         "DotDash",
                                         "DotDotDash",
                                         "Triple",
                                         "ThinThickSmallGap",
                                         "ThickThinSmallGap",
                                         "ThinThickThinSmallGap",
                                         "ThinThickMediumGap",
                                         "ThickThinMediumGap",
                                         "ThinThickThinMediumGap",
                                         "ThinThickLargeGap",
                                         "ThickThinLargeGap",
                                         "ThinThickThinLargeGap",
                                         "Wave",
                                         "DoubleWave",
                                         "DashSmallGap",
                                         "DashDotStroker",
                                         "Emboss3D",
                                         "Engrave3D"};

// The flag is needed because "hcNone" carries colour 0, the same as "hcBlack". Its icon stays
// transparent but keeps its size, so the names line up. drawRect covers one pixel more than the
// width and height it is given, so the 16 by 12 rectangle is cut to 15 by 11 to keep the right and
// bottom edges inside the pixmap.
QIcon HighlightSwatch(const THighlightEntry& entry, bool none)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    if (!none) {
        QPainter painter(&pixmap);
        painter.fillRect(pixmap.rect().adjusted(0, 0, -1, -1), QColor::fromRgb(entry.Color));
        painter.setPen(Qt::gray);
        painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    }
    return QIcon(pixmap);
}

} // namespace

// FModel is held by its base class, so the concrete model is named here; the constructor puts a
// TDocxStyleModel there. The result is looked up on each call, since the focus and the strip list
// both change.
TDocxCellStyle* TExportDocxPage::CurrentStyle() const
{
    return FocusedStyle<TDocxStyleModel>(StylePage, FModel.get());
}

TExportDocxPage::TExportDocxPage(std::function<THalvane4DocxOptions&()> options, QWidget* parent)
    : TExportStyleFormatPage(parent), FOptions(std::move(options))
{
    // The model gets its own copy of the function, so page and model ask the same source. It must
    // exist before the style page, which is handed the bare pointer.
    FModel = std::make_unique<TDocxStyleModel>(FOptions);
    TStylePageConfig config;
    config.Name = QStringLiteral("Docx");
    config.BaseCaptions = {QStringLiteral("HEADER"), QStringLiteral("CAPTION"),
                           QStringLiteral("DATA"), QStringLiteral("FOOTER")};
    config.SectionPrefix = QStringLiteral("DOCX_STRIP_STYLE_");
    config.NumberBase = 1;
    config.SizeFallback = kDocxSizeFallback;
    config.FileExtension = QStringLiteral("wst");
    config.FileFilter = QStringLiteral("Word 2007 style file (*.wst);;All files (*)");
    StylePage = new TExportStylePage(this, config, FModel.get());
    TExportStylePage* p = StylePage;

    auto* page = new QHBoxLayout(this);
    page->addWidget(p->pcStyles, 1);
    rgDocxPageOrientation = NewPageOrientation(QStringLiteral("rgDocxPageOrientation"));

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    // The document's border.
    tsDocxBorder = new QWidget;
    tsDocxBorder->setObjectName(QStringLiteral("tsDocxBorder"));
    cbDocxBorderStyle = new QComboBox(tsDocxBorder);
    named(cbDocxBorderStyle, "cbDocxBorderStyle");
    for (const char* name : kDocxBorderStyles)
        cbDocxBorderStyle->addItem(QLatin1String(name));
    NewBorderRows(
        tsDocxBorder,
        {"cbDocxUseBorder", "laDocxBorderColor", "bDocxBorderColor", "pbDocxTextBorder",
         "laDocxBorderStyle"},
        [this]() -> const TColor* {
            // Null while the border is off, which leaves the swatch without a colour to show.
            THalvane4DocxOptions& o = FOptions();
            return o.UseBorder ? &o.Border.Color : nullptr;
        },
        QStringLiteral("Border Style"), cbDocxBorderStyle, cbDocxUseBorder, laDocxBorderColor,
        bDocxBorderColor, pbDocxTextBorder, laDocxBorderStyle);
    p->pcStyles->addTab(tsDocxBorder, QStringLiteral("Border"));
    // Reads the options at once, so the function given to the constructor must already be able to
    // return them. Only border controls are touched, as the style editor below does not exist yet.
    ShowBorder();

    paDocxStyle = new QWidget(this);
    paDocxStyle->setObjectName(QStringLiteral("paDocxStyle"));
    auto* grid = new QGridLayout(paDocxStyle);
    grid->setContentsMargins(0, 0, 0, 0);
    NewFontRows(paDocxStyle, grid, QStringLiteral("Docx"), kStyleFontSizes, cbDocxFont,
                cbDocxFontSize);
    // Looks the style up when called, so the swatches and the sample paint the style focused at
    // that moment, not the one at construction.
    auto style = [this] { return CurrentStyle(); };
    NewColorRow(
        paDocxStyle, grid, 2, "bDocxFontColor", "pbDocxFontColor", QStringLiteral("Font color"),
        [style]() -> const TColor* {
            auto* s = style();
            return s ? &s->Font.Color : nullptr;
        },
        bDocxFontColor, pbDocxFontColor);
    auto toolButton = [this](const char* name, const QString& caption) {
        return NewStyleToolButton(paDocxStyle, QLatin1String(name), caption);
    };
    bDocxFontBold = toolButton("bDocxFontBold", QStringLiteral("Bold"));
    bDocxFontItalic = toolButton("bDocxFontItalic", QStringLiteral("Italic"));
    bDocxFontStrikeOut = toolButton("bDocxFontStrikeOut", QStringLiteral("Strike Out"));
    bDocxFontUnderline = toolButton("bDocxFontUnderline", QStringLiteral("Underlined"));
    AddStyleButtonRow(paDocxStyle, grid, 3,
                      {bDocxFontBold, bDocxFontItalic, bDocxFontStrikeOut, bDocxFontUnderline},
                      false);
    bDocxFontLeft = toolButton("bDocxFontLeft", QStringLiteral("Left"));
    bDocxFontCenter = toolButton("bDocxFontCenter", QStringLiteral("Center"));
    bDocxFontRight = toolButton("bDocxFontRight", QStringLiteral("Right"));
    bDocxFontFill = toolButton("bDocxFontFill", QStringLiteral("Justify"));
    // The last argument differs from the row above: ShowStyle checks one alignment button and
    // unchecks none, so it relies on these four excluding each other.
    AddStyleButtonRow(paDocxStyle, grid, 4,
                      {bDocxFontLeft, bDocxFontCenter, bDocxFontRight, bDocxFontFill}, true);
    NewColorRow(
        paDocxStyle, grid, 5, "bDocxBackgroundColor", "pbDocxBackgroundColor",
        QStringLiteral("Background Color"),
        [style]() -> const TColor* {
            auto* s = style();
            return s && s->UseBackground ? &s->BackgroundColor : nullptr;
        },
        bDocxBackgroundColor, pbDocxBackgroundColor);
    chDocxAllowBackground = new QCheckBox(QStringLiteral("Background"), paDocxStyle);
    named(chDocxAllowBackground, "chDocxAllowBackground");
    grid->addWidget(chDocxAllowBackground, 5, 3);
    cbDocxHighlight = new QComboBox(paDocxStyle);
    named(cbDocxHighlight, "cbDocxHighlight");
    // Comparing the address with the array's start is true for the first entry alone, which is
    // "hcNone" and gets the empty swatch.
    for (const THighlightEntry& entry : kHighlights)
        cbDocxHighlight->addItem(HighlightSwatch(entry, &entry == kHighlights),
                                 QLatin1String(entry.Name));
    grid->addWidget(cbDocxHighlight, 6, 0, 1, 3);
    chDocxAllowHighlight = new QCheckBox(QStringLiteral("Highlight"), paDocxStyle);
    named(chDocxAllowHighlight, "chDocxAllowHighlight");
    grid->addWidget(chDocxAllowHighlight, 6, 3);
    pbDocxSample = new TStyleSampleBox(paDocxStyle, [style](QPainter& painter, const QRect& box) {
        DrawDocxStylePreview(painter, box, style());
    });
    pbDocxSample->setObjectName(QStringLiteral("pbDocxSample"));
    grid->addWidget(pbDocxSample, 7, 0, 1, 4);
    grid->setRowStretch(7, 1);
    AddEditorColumn(page, paDocxStyle);
    // The editor starts closed, as no style is focused yet; UpdateStyleControls opens it once the
    // active list has rows.
    EnableWithChildren(paDocxStyle, false);
}

TExportDocxPage::~TExportDocxPage() = default;

void TExportDocxPage::ConnectControls()
{
    // With nothing to show, the editor keeps its last values and is only enabled or disabled anew.
    // ShowStyle goes first because UpdateStyleControls reads the check boxes it sets.
    StylePage->OnShowStyle = [this](bool shown) {
        if (shown)
            ShowStyle();
        UpdateStyleControls();
        pbDocxSample->update();
    };
    rgDocxPageOrientation->OnChange = [this](TcxRadioGroup* group) {
        if (Live() && group->ItemIndex() >= 0)
            FOptions().PageOrientation = THalvanePageOrientation(group->ItemIndex());
    };
    // clicked comes from the user alone, not from setChecked, so ShowBorder can set this box
    // without being called again from here.
    connect(cbDocxUseBorder, &QCheckBox::clicked, this, [this](bool on) {
        if (!Live())
            return;
        FOptions().UseBorder = on;
        ShowBorder();
    });
    // currentIndexChanged, unlike clicked, also fires when code sets the index, so filling the box
    // arrives here as well. Live() decides whether it may write, and an index of -1 is no style.
    connect(cbDocxBorderStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (Live() && index >= 0)
            FOptions().Border.Style = TDocxBorderStyle(index);
        pbDocxSample->update();
    });
    ConnectColor(
        bDocxBorderColor,
        [this]() -> TColor* {
            THalvane4DocxOptions& o = FOptions();
            return o.UseBorder ? &o.Border.Color : nullptr;
        },
        [this] { pbDocxTextBorder->update(); });
    // Makes a handler that remembers its control and drops the signal's own argument;
    // ApplyStyleControl then reads the value from the control. One method can so serve signals
    // that carry text, an index or a state.
    auto apply = [this](QObject* sender) { return [this, sender] { ApplyStyleControl(sender); }; };
    connect(cbDocxFont, &QComboBox::currentTextChanged, this, apply(cbDocxFont));
    connect(cbDocxFontSize, &QComboBox::currentTextChanged, this, apply(cbDocxFontSize));
    connect(cbDocxHighlight, &QComboBox::currentIndexChanged, this, apply(cbDocxHighlight));
    for (QToolButton* b : {bDocxFontBold, bDocxFontItalic, bDocxFontStrikeOut, bDocxFontUnderline,
                           bDocxFontLeft, bDocxFontCenter, bDocxFontRight, bDocxFontFill})
        connect(b, &QToolButton::clicked, this, apply(b));
    connect(chDocxAllowBackground, &QCheckBox::clicked, this, apply(chDocxAllowBackground));
    connect(chDocxAllowHighlight, &QCheckBox::clicked, this, apply(chDocxAllowHighlight));
    // The field is a plain function pointer, so the lambdas passed below cannot capture anything.
    // The style itself is fetched when the button is used.
    auto color = [this](QPushButton* button, QWidget* swatch, TColor* (*field)(TDocxCellStyle&)) {
        ConnectStyleColor<TDocxCellStyle>(button, [this] { return CurrentStyle(); }, field,
                                          {swatch, pbDocxSample});
    };
    color(bDocxFontColor, pbDocxFontColor, [](TDocxCellStyle& s) { return &s.Font.Color; });
    color(bDocxBackgroundColor, pbDocxBackgroundColor,
          [](TDocxCellStyle& s) { return &s.BackgroundColor; });
}

// Writes just the field that belongs to the sender. Copying the whole editor would overwrite the
// other fields with what their controls happen to show. With no focused style nothing is written,
// but the controls are still brought up to date.
void TExportDocxPage::ApplyStyleControl(QObject* sender)
{
    if (!Live())
        return;
    if (TDocxCellStyle* s = CurrentStyle()) {
        auto down = [sender] { return static_cast<QAbstractButton*>(sender)->isChecked(); };
        if (sender == cbDocxFont) {
            s->Font.Name = cbDocxFont->currentText();
        } else if (sender == cbDocxFontSize) {
            bool ok = false;
            // " 12 " gives 12, while "", "abc" and "10.5" are no whole numbers and give 11. This
            // runs on each keystroke, so the fallback also holds for a moment while the box is
            // empty.
            const int size = cbDocxFontSize->currentText().trimmed().toInt(&ok);
            s->Font.Size = ok ? size : kDocxSizeFallback;
        } else if (sender == bDocxFontBold) {
            s->Font.Bold = down();
        } else if (sender == bDocxFontItalic) {
            s->Font.Italic = down();
        } else if (sender == bDocxFontStrikeOut) {
            s->Font.StrikeOut = down();
        } else if (sender == bDocxFontUnderline) {
            s->Font.Underline = down();
        } else if (sender == bDocxFontLeft || sender == bDocxFontCenter ||
                   sender == bDocxFontRight || sender == bDocxFontFill) {
            // A click that leaves the button up changes nothing. Any of the four senders not named
            // in the chain below is the left button.
            if (down())
                s->Alignment = sender == bDocxFontCenter  ? TMSEnums::caCenter
                               : sender == bDocxFontRight ? TMSEnums::caRight
                               : sender == bDocxFontFill  ? TMSEnums::caJustify
                                                          : TMSEnums::caLeft;
        } else if (sender == chDocxAllowBackground) {
            s->UseBackground = chDocxAllowBackground->isChecked();
        } else if (sender == chDocxAllowHighlight) {
            // Switching the highlight on also takes the colour the box shows, so the style agrees
            // with the editor from the first click. No selection, -1, is raised to 0, "hcNone".
            // Switching it off keeps the stored colour.
            s->UseHighlight = chDocxAllowHighlight->isChecked();
            if (s->UseHighlight)
                s->HighlightColor = TMSHighlightColor(std::max(0, cbDocxHighlight->currentIndex()));
        } else if (sender == cbDocxHighlight) {
            if (cbDocxHighlight->currentIndex() >= 0)
                s->HighlightColor = TMSHighlightColor(cbDocxHighlight->currentIndex());
        }
        // Each edit of a style also stores the strip type chosen in the group; -1 means no choice
        // and keeps the stored one.
        const int strip = StylePage->rgStripType->ItemIndex();
        if (strip >= 0)
            FModel->SetStripType(strip);
    }
    UpdateStyleControls();
    for (QWidget* w : {pbDocxBackgroundColor, pbDocxSample})
        w->update();
}

void TExportDocxPage::UpdateStyleControls()
{
    TcxTreeList* list = StylePage->ActiveList();
    const bool any = list && list->Count() > 0;
    // Opens or closes the whole editor first and narrows it afterwards. In the other order this
    // call would enable the background and highlight controls again, whatever their check boxes
    // say.
    EnableWithChildren(paDocxStyle, any);
    if (!any)
        return;
    const bool background = chDocxAllowBackground->isChecked();
    bDocxBackgroundColor->setEnabled(background);
    pbDocxBackgroundColor->setEnabled(background);
    cbDocxHighlight->setEnabled(chDocxAllowHighlight->isChecked());
}

void TExportDocxPage::ShowStyle()
{
    const TDocxCellStyle* s = CurrentStyle();
    if (s) {
        // The old value is put back instead of false, so a fill that runs inside another one does
        // not end the outer one early.
        const bool filling = FFilling;
        FFilling = true;
        cbDocxFont->setEditText(s->Font.Name);
        cbDocxFontSize->setEditText(QString::number(s->Font.Size));
        bDocxFontBold->setChecked(s->Font.Bold);
        bDocxFontItalic->setChecked(s->Font.Italic);
        bDocxFontStrikeOut->setChecked(s->Font.StrikeOut);
        bDocxFontUnderline->setChecked(s->Font.Underline);
        switch (s->Alignment) {
        case TMSEnums::caRight:
            bDocxFontRight->setChecked(true);
            break;
        case TMSEnums::caCenter:
            bDocxFontCenter->setChecked(true);
            break;
        case TMSEnums::caJustify:
            bDocxFontFill->setChecked(true);
            break;
        // Any alignment without a button of its own is shown as left.
        default:
            bDocxFontLeft->setChecked(true);
            break;
        }
        chDocxAllowBackground->setChecked(s->UseBackground);
        cbDocxHighlight->setCurrentIndex(int(s->HighlightColor));
        chDocxAllowHighlight->setChecked(s->UseHighlight);
        FFilling = filling;
    }
    for (QWidget* w : {pbDocxFontColor, pbDocxBackgroundColor, pbDocxSample})
        w->update();
}

// FFilling is up while the two boxes change, so that showing the border is not taken for an edit.
// The check box itself stays enabled, or the border could not be switched on again.
void TExportDocxPage::ShowBorder()
{
    const THalvane4DocxOptions& o = FOptions();
    const bool filling = FFilling;
    FFilling = true;
    cbDocxUseBorder->setChecked(o.UseBorder);
    cbDocxBorderStyle->setCurrentIndex(int(o.Border.Style));
    FFilling = filling;
    for (QWidget* w :
         std::initializer_list<QWidget*>{laDocxBorderColor, bDocxBorderColor, laDocxBorderStyle,
                                         cbDocxBorderStyle, pbDocxTextBorder})
        w->setEnabled(o.UseBorder);
    pbDocxTextBorder->update();
}

void TExportDocxPage::LoadFromOptions()
{
    const THalvane4DocxOptions& o = FOptions();
    const bool filling = FFilling;
    FFilling = true;
    // A template's orientation and border are shown, so the next click does not write
    // stale choices back.
    rgDocxPageOrientation->SetItemIndex(int(o.PageOrientation));
    // The flag can go back before ShowBorder, which raises it again for its own controls.
    FFilling = filling;
    ShowBorder();
    StylePage->Fill();
}

} // namespace harlock
