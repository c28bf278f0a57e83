// The DOCX page of the export wizard: the paragraph styles of the document component on
// the shared style page with a named highlight, the page orientation and the tables'
// border on a tab of its own.
#include "dataio/export/CustomExportF.h"
#include "dataio/export/ExportStylePage.h"

#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4IniFile.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QButtonGroup>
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

// Serves both as the style page's size fallback and as the size stored when the text in the size
// box is not a whole number.
constexpr int kDocxSizeFallback = 11;

// Lets the shared style page work on the DOCX options without knowing their types. The options are
// fetched through O at each call, so the model keeps no reference into them. The methods that
// delete, move, save or load a strip do not check the index or the list, so callers must pass a
// strip that exists.
class TDocxStyleModel : public TStylePageModel {
public:
    explicit TDocxStyleModel(std::function<THalvane4DocxOptions&()> options) : O(std::move(options))
    {
    }
    int StripCount() const override { return int(O().StripStylesList.size()); }
    void AddStrip() override { O().StripStylesList.emplace_back(); }
    void DeleteStrip(int index) override
    {
        O().StripStylesList.erase(O().StripStylesList.begin() + index);
    }
    void MoveStrip(int from, int to) override
    {
        // The strip is copied out before the erase, which destroys the original. The target index
        // counts in the list after removal: moving 0 to 2 in A, B, C first leaves B, C and then
        // gives B, C, A.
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
    void LoadStrip(TQIniFile& ini, const QString& section) override
    {
        // Loads into the last strip, so AddStrip has to come first; on an empty list there is no
        // last element to read into.
        O().StripStylesList.back().Options.LoadFromIni(ini, section);
    }
    // Resets keep the highlight.
    void ResetBase(int index, bool) override { ResetDocxStyle(Base(index), true); }
    void ResetStrip(int index) override { ResetDocxStyle(Strip(index), true); }
    // One value for the whole document, not one per strip.
    int StripType() const override { return O().StripStyleType; }
    void SetStripType(int value) override { O().StripStyleType = TMSStripStyleType(value); }
    TDocxCellStyle* Base(int index) const
    {
        THalvane4DocxOptions& o = O();
        // The order has to match BaseCaptions in CreateDocxPage, since the position of a caption
        // is the index used here: 0 is the header and 3 the footer. Any other index gives null.
        TDocxCellStyle* styles[] = {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle,
                                    &o.FooterStyle};
        return index >= 0 && index < 4 ? styles[index] : nullptr;
    }
    TDocxCellStyle* Strip(int index) const
    {
        TDocxStripStyleList& list = O().StripStylesList;
        // The pointer leads into the list itself, so edits through it reach the options directly.
        // Fetch it anew after strips were added, moved or deleted, as those may shift or destroy
        // the element.
        return index >= 0 && index < int(list.size()) ? &list[size_t(index)].Options : nullptr;
    }

private:
    std::function<THalvane4DocxOptions&()> O;
};

// The sample of the style being edited. It asks for the style at each paint and stores none, so a
// plain update() is enough after another node is chosen or a field changes.
class TDocxSampleBox : public QWidget {
public:
    TDocxSampleBox(QWidget* parent, std::function<const TDocxCellStyle*()> style)
        : QWidget(parent), FStyle(std::move(style))
    {
        setMinimumSize(120, 60);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawDocxStylePreview(painter, rect(), FStyle());
    }

private:
    std::function<const TDocxCellStyle*()> FStyle;
};

// The highlight colours as stored, with the colour of each (none for "hcNone").
struct THighlightEntry {
    const char* Name;
    // Written without alpha, which QColor::fromRgb ignores: the swatch comes out opaque.
    QRgb Color;
};
// The position in this table is the stored value: the combo box index is cast to TMSHighlightColor
// and back. Entries must therefore keep the enumeration's order, and "hcNone" must stay first,
// because CreateDocxPage recognises it by its place.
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

// The order matters here as well, because the combo box index is cast straight to TDocxBorderStyle
// and back. Sorting the names would change which border a choice stands for.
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

// The swatch for no colour stays fully transparent but has the same size, so the names in the list
// line up.
QIcon HighlightSwatch(const THighlightEntry& entry, bool none)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    if (!none) {
        QPainter painter(&pixmap);
        painter.fillRect(pixmap.rect().adjusted(0, 0, -1, -1), QColor::fromRgb(entry.Color));
        painter.setPen(Qt::gray);
        // drawRect with a one pixel pen covers one pixel more than the rectangle's width and
        // height. On the 16 by 12 pixmap the rectangle is cut to 15 by 11, so the right and bottom
        // lines fall on the last column and row instead of outside.
        painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    }
    return QIcon(pixmap);
}

} // namespace

// Finds the style that the controls edit: a base style or a strip, by the page's current index. It
// gives null before the page exists, without a current node and for an index out of range, so
// callers have to test the result.
TDocxCellStyle* TfmCustomExport::CurrentDocxStyle() const
{
    if (!DocxStylePage || !DocxStylePage->CurrentNode())
        return nullptr;
    // The cast holds because CreateDocxPage puts nothing but a TDocxStyleModel into FDocxModel.
    auto* model = static_cast<TDocxStyleModel*>(FDocxModel.get());
    const int index = DocxStylePage->CurrentIndex();
    return DocxStylePage->CurrentIsBase() ? model->Base(index) : model->Strip(index);
}

// Builds the page in an order that matters. The model comes first because the style page is
// constructed with it, the controls are then created and given their first values, and the
// handlers are connected last, so that filling the lists does not run them and write into the
// options.
void TfmCustomExport::CreateDocxPage()
{
    FDocxModel = std::make_unique<TDocxStyleModel>(
        [this]() -> THalvane4DocxOptions& { return FEngine->DocxComponent()->DocxOptions(); });
    // Settings that make the shared page a DOCX one: the captions of the four base styles, the
    // section prefix for strips, and the extension and filter for style files.
    TStylePageConfig config;
    config.Name = QStringLiteral("Docx");
    config.BaseCaptions = {QStringLiteral("HEADER"), QStringLiteral("CAPTION"),
                           QStringLiteral("DATA"), QStringLiteral("FOOTER")};
    config.SectionPrefix = QStringLiteral("DOCX_STRIP_STYLE_");
    config.NumberBase = 1;
    config.SizeFallback = kDocxSizeFallback;
    config.FileExtension = QStringLiteral("wst");
    config.FileFilter = QStringLiteral("Word 2007 style file (*.wst);;All files (*)");
    DocxStylePage = new TExportStylePage(tsDocx, config, FDocxModel.get());
    TExportStylePage* p = DocxStylePage;

    auto* page = new QHBoxLayout(tsDocx);
    page->addWidget(p->pcStyles, 1);
    rgDocxPageOrientation =
        new TcxRadioGroup(p->tsBaseStyles, QStringLiteral("rgDocxPageOrientation"),
                          QStringLiteral(" Page orientation "));
    rgDocxPageOrientation->SetItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    rgDocxPageOrientation->SetColumns(2);
    rgDocxPageOrientation->SetItemIndex(0);
    p->BaseFoot->addWidget(rgDocxPageOrientation);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    // The document's border.
    tsDocxBorder = new QWidget;
    tsDocxBorder->setObjectName(QStringLiteral("tsDocxBorder"));
    auto* border = new QGridLayout(tsDocxBorder);
    cbDocxUseBorder = new QCheckBox(QStringLiteral("Use Border"), tsDocxBorder);
    named(cbDocxUseBorder, "cbDocxUseBorder");
    border->addWidget(cbDocxUseBorder, 0, 0, 1, 3);
    laDocxBorderColor = new QLabel(QStringLiteral("Border Color"), tsDocxBorder);
    named(laDocxBorderColor, "laDocxBorderColor");
    NewColorButton(
        tsDocxBorder, "bDocxBorderColor", "pbDocxTextBorder", QStringLiteral("..."),
        [this]() -> const TColor* {
            THalvane4DocxOptions& o = FEngine->DocxComponent()->DocxOptions();
            // The border colour is handed out only while the border is in use; otherwise the
            // swatch gets null. The options are looked up at each call, so the swatch follows
            // whatever the engine holds then.
            return o.UseBorder ? &o.Border.Color : nullptr;
        },
        bDocxBorderColor, pbDocxTextBorder);
    border->addWidget(laDocxBorderColor, 1, 0);
    border->addWidget(bDocxBorderColor, 1, 1);
    border->addWidget(pbDocxTextBorder, 1, 2);
    laDocxBorderStyle = new QLabel(QStringLiteral("Border Style"), tsDocxBorder);
    named(laDocxBorderStyle, "laDocxBorderStyle");
    cbDocxBorderStyle = new QComboBox(tsDocxBorder);
    named(cbDocxBorderStyle, "cbDocxBorderStyle");
    for (const char* name : kDocxBorderStyles)
        cbDocxBorderStyle->addItem(QLatin1String(name));
    border->addWidget(laDocxBorderStyle, 2, 0);
    border->addWidget(cbDocxBorderStyle, 2, 1, 1, 2);
    border->setRowStretch(3, 1);
    p->pcStyles->addTab(tsDocxBorder, QStringLiteral("Border"));
    // Called once the combo box has its items, since an index cannot be selected in an empty list.
    ShowDocxBorder();

    auto* right = new QVBoxLayout;
    paDocxStyle = new QWidget(tsDocx);
    paDocxStyle->setObjectName(QStringLiteral("paDocxStyle"));
    auto* grid = new QGridLayout(paDocxStyle);
    grid->setContentsMargins(0, 0, 0, 0);
    NewFontRows(paDocxStyle, grid, QStringLiteral("Docx"), kStyleFontSizes, cbDocxFont,
                cbDocxFontSize);
    // Captures only this, and the lambdas below take their own copy of it, so they remain valid
    // after this method has returned.
    auto style = [this] { return CurrentDocxStyle(); };
    NewColorButton(
        paDocxStyle, "bDocxFontColor", "pbDocxFontColor", QStringLiteral("Font color"),
        [style]() -> const TColor* {
            auto* s = style();
            return s ? &s->Font.Color : nullptr;
        },
        bDocxFontColor, pbDocxFontColor);
    grid->addWidget(bDocxFontColor, 2, 0, 1, 2);
    grid->addWidget(pbDocxFontColor, 2, 2);
    auto toolButton = [this](const char* name, const QString& caption) {
        return NewStyleToolButton(paDocxStyle, QLatin1String(name), caption);
    };
    auto* styles = new QHBoxLayout;
    bDocxFontBold = toolButton("bDocxFontBold", QStringLiteral("Bold"));
    bDocxFontItalic = toolButton("bDocxFontItalic", QStringLiteral("Italic"));
    bDocxFontStrikeOut = toolButton("bDocxFontStrikeOut", QStringLiteral("Strike Out"));
    bDocxFontUnderline = toolButton("bDocxFontUnderline", QStringLiteral("Underlined"));
    for (QToolButton* b : {bDocxFontBold, bDocxFontItalic, bDocxFontStrikeOut, bDocxFontUnderline})
        styles->addWidget(b);
    styles->addStretch();
    grid->addLayout(styles, 3, 0, 1, 4);
    auto* aligns = new QHBoxLayout;
    // A button group is exclusive by default, so pressing one alignment releases the other three.
    // The four font style buttons above are in no group and combine freely.
    auto* alignGroup = new QButtonGroup(paDocxStyle);
    bDocxFontLeft = toolButton("bDocxFontLeft", QStringLiteral("Left"));
    bDocxFontCenter = toolButton("bDocxFontCenter", QStringLiteral("Center"));
    bDocxFontRight = toolButton("bDocxFontRight", QStringLiteral("Right"));
    bDocxFontFill = toolButton("bDocxFontFill", QStringLiteral("Justify"));
    for (QToolButton* b : {bDocxFontLeft, bDocxFontCenter, bDocxFontRight, bDocxFontFill}) {
        alignGroup->addButton(b);
        aligns->addWidget(b);
    }
    // Gives the group a pressed button from the start, before a style has been shown.
    bDocxFontLeft->setChecked(true);
    aligns->addStretch();
    grid->addLayout(aligns, 4, 0, 1, 4);
    NewColorButton(
        paDocxStyle, "bDocxBackgroundColor", "pbDocxBackgroundColor",
        QStringLiteral("Background Color"),
        [style]() -> const TColor* {
            auto* s = style();
            // Null stands for no background: either no style is current or the style has its
            // background switched off, even though its colour is still stored.
            return s && s->UseBackground ? &s->BackgroundColor : nullptr;
        },
        bDocxBackgroundColor, pbDocxBackgroundColor);
    grid->addWidget(bDocxBackgroundColor, 5, 0, 1, 2);
    grid->addWidget(pbDocxBackgroundColor, 5, 2);
    chDocxAllowBackground = new QCheckBox(QStringLiteral("Background"), paDocxStyle);
    named(chDocxAllowBackground, "chDocxAllowBackground");
    grid->addWidget(chDocxAllowBackground, 5, 3);
    cbDocxHighlight = new QComboBox(paDocxStyle);
    named(cbDocxHighlight, "cbDocxHighlight");
    // The entries are taken by reference so that the address test can single out the first one; a
    // copy would never match. The colour could not decide it, because "hcBlack" is 0 just like
    // "hcNone".
    for (const THighlightEntry& entry : kHighlights)
        cbDocxHighlight->addItem(HighlightSwatch(entry, &entry == kHighlights),
                                 QLatin1String(entry.Name));
    grid->addWidget(cbDocxHighlight, 6, 0, 1, 3);
    chDocxAllowHighlight = new QCheckBox(QStringLiteral("Highlight"), paDocxStyle);
    named(chDocxAllowHighlight, "chDocxAllowHighlight");
    grid->addWidget(chDocxAllowHighlight, 6, 3);
    pbDocxSample = new TDocxSampleBox(paDocxStyle, style);
    pbDocxSample->setObjectName(QStringLiteral("pbDocxSample"));
    grid->addWidget(pbDocxSample, 7, 0, 1, 4);
    grid->setRowStretch(7, 1);
    right->addWidget(paDocxStyle, 1);
    auto* resets = new QHBoxLayout;
    resets->addStretch();
    // The reset buttons belong to the shared page and are only placed here, under the DOCX
    // controls.
    resets->addWidget(p->bResetItem);
    resets->addWidget(p->bResetAll);
    right->addLayout(resets);
    page->addLayout(right, 1);
    // The style controls stay disabled until UpdateDocxStyleControls finds an active list with at
    // least one entry.
    EnableWithChildren(paDocxStyle, false);
    ConnectDocxHandlers();
}

// Routes user input into the options. The check boxes and tool buttons use clicked, which
// setChecked does not emit, but the combo boxes also signal when code changes them. That is why
// the handlers ask Quiet before they store anything.
void TfmCustomExport::ConnectDocxHandlers()
{
    TExportStylePage* p = DocxStylePage;
    p->OnShowStyle = [this](bool shown) {
        if (shown)
            ShowDocxStyle();
        // Has to follow ShowDocxStyle, because it decides what to enable from the check boxes that
        // ShowDocxStyle has just set.
        UpdateDocxStyleControls();
        pbDocxSample->update();
    };
    AskStyleFileNames(p);
    auto options = [this]() -> THalvane4DocxOptions& {
        return FEngine->DocxComponent()->DocxOptions();
    };
    // The item index is cast directly to the orientation, Portrait being 0 and Landscape 1, so the
    // captions must keep that order. An index of -1, nothing chosen, is not stored.
    rgDocxPageOrientation->OnChange = [this, options](TcxRadioGroup* group) {
        if (!Quiet() && group->ItemIndex() >= 0)
            options().PageOrientation = THalvanePageOrientation(group->ItemIndex());
    };
    connect(cbDocxUseBorder, &QCheckBox::clicked, this, [this, options](bool on) {
        if (Quiet())
            return;
        options().UseBorder = on;
        // Shows the stored state again, which enables or disables the colour and style controls
        // along with the check box.
        ShowDocxBorder();
    });
    connect(cbDocxBorderStyle, &QComboBox::currentIndexChanged, this, [this, options](int index) {
        if (!Quiet() && index >= 0)
            options().Border.Style = TDocxBorderStyle(index);
        pbDocxSample->update();
    });
    ConnectColorButton(
        bDocxBorderColor,
        [options]() -> TColor* { return options().UseBorder ? &options().Border.Color : nullptr; },
        [this] { pbDocxTextBorder->update(); });
    // Makes a slot without parameters that remembers its control. Qt lets a slot take fewer
    // arguments than the signal sends, so the same one serves text, index and checked signals, and
    // ApplyDocxStyleControl can tell the controls apart.
    auto apply = [this](QObject* sender) {
        return [this, sender] { ApplyDocxStyleControl(sender); };
    };
    connect(cbDocxFont, &QComboBox::currentTextChanged, this, apply(cbDocxFont));
    connect(cbDocxFontSize, &QComboBox::currentTextChanged, this, apply(cbDocxFontSize));
    connect(cbDocxHighlight, &QComboBox::currentIndexChanged, this, apply(cbDocxHighlight));
    for (QToolButton* b : {bDocxFontBold, bDocxFontItalic, bDocxFontStrikeOut, bDocxFontUnderline,
                           bDocxFontLeft, bDocxFontCenter, bDocxFontRight, bDocxFontFill})
        connect(b, &QToolButton::clicked, this, apply(b));
    connect(chDocxAllowBackground, &QCheckBox::clicked, this, apply(chDocxAllowBackground));
    connect(chDocxAllowHighlight, &QCheckBox::clicked, this, apply(chDocxAllowHighlight));
    // The field is a plain function pointer, so the lambdas passed in below must not capture
    // anything. They name a member of whichever style is current at the time, not of a fixed one.
    auto color = [this](QPushButton* button, QWidget* swatch, TColor* (*field)(TDocxCellStyle&)) {
        ConnectStyleColor(button, swatch, pbDocxSample, &TfmCustomExport::CurrentDocxStyle, field);
    };
    color(bDocxFontColor, pbDocxFontColor, [](TDocxCellStyle& s) { return &s.Font.Color; });
    color(bDocxBackgroundColor, pbDocxBackgroundColor,
          [](TDocxCellStyle& s) { return &s.BackgroundColor; });
}

// Copies the one control that changed into the current style and leaves the other fields alone,
// then refreshes what depends on it. Without a current style nothing is stored, but the controls
// are still updated.
void TfmCustomExport::ApplyDocxStyleControl(QObject* sender)
{
    if (Quiet())
        return;
    if (TDocxCellStyle* s = CurrentDocxStyle()) {
        // Called only in the branches where the sender is known to be a button. For a combo box
        // this cast would be invalid.
        auto down = [sender] { return static_cast<QAbstractButton*>(sender)->isChecked(); };
        if (sender == cbDocxFont) {
            s->Font.Name = cbDocxFont->currentText();
        } else if (sender == cbDocxFontSize) {
            bool ok = false;
            const int size = cbDocxFontSize->currentText().trimmed().toInt(&ok);
            // " 14 " is trimmed and gives 14, while an empty box, "abc" or "10.5" does not parse
            // as an integer and gives 11. The text in the box is not corrected, so the two can
            // differ while the user is typing.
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
            // Only the button that is down after the click decides the alignment.
            if (down())
                s->Alignment = sender == bDocxFontCenter  ? TMSEnums::caCenter
                               : sender == bDocxFontRight ? TMSEnums::caRight
                               : sender == bDocxFontFill  ? TMSEnums::caJustify
                                                          : TMSEnums::caLeft;
        } else if (sender == chDocxAllowBackground) {
            s->UseBackground = chDocxAllowBackground->isChecked();
        } else if (sender == chDocxAllowHighlight) {
            s->UseHighlight = chDocxAllowHighlight->isChecked();
            // Switching the highlight on also takes over the colour shown in the list, so the
            // sample matches what the user sees. Without a selection the index is -1 and max turns
            // it into 0, "hcNone". Switching it off keeps the stored colour.
            if (s->UseHighlight)
                s->HighlightColor = TMSHighlightColor(std::max(0, cbDocxHighlight->currentIndex()));
        } else if (sender == cbDocxHighlight) {
            // An index of -1, no selection, leaves the stored colour as it is.
            if (cbDocxHighlight->currentIndex() >= 0)
                s->HighlightColor = TMSHighlightColor(cbDocxHighlight->currentIndex());
        }
        // The strip type is written along with each style change, taken from the shared page's
        // radio group. With no item chosen the document keeps its present type.
        const int strip = DocxStylePage->rgStripType->ItemIndex();
        if (strip >= 0)
            FDocxModel->SetStripType(strip);
    }
    UpdateDocxStyleControls();
    for (QWidget* w : {pbDocxBackgroundColor, pbDocxSample})
        w->update();
}

// Enables the style panel when the active list has entries, and disables it as a whole when the
// list is empty or there is none.
void TfmCustomExport::UpdateDocxStyleControls()
{
    TcxTreeList* list = DocxStylePage->ActiveList();
    const bool any = list && list->Count() > 0;
    EnableWithChildren(paDocxStyle, any);
    if (!any)
        return;
    // This must come after the panel was enabled with its children, which would otherwise switch
    // these controls on again. The colour button and swatch follow the background box, the
    // highlight list follows its own box.
    const bool background = chDocxAllowBackground->isChecked();
    bDocxBackgroundColor->setEnabled(background);
    pbDocxBackgroundColor->setEnabled(background);
    cbDocxHighlight->setEnabled(chDocxAllowHighlight->isChecked());
}

// Copies the current style into the controls, the reverse of ApplyDocxStyleControl. Without a
// style the controls keep their last values and only the swatches and the sample are repainted.
void TfmCustomExport::ShowDocxStyle()
{
    const TDocxCellStyle* s = CurrentDocxStyle();
    if (s) {
        // The old value is kept and put back, not simply cleared, so that a caller which is itself
        // filling the page still finds the flag set afterwards.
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
        // An alignment without a button of its own is shown as Left. The stored value does not
        // change until a button is clicked.
        default:
            bDocxFontLeft->setChecked(true);
            break;
        }
        chDocxAllowBackground->setChecked(s->UseBackground);
        // The stored colour serves as the list index, which works only while kHighlights keeps the
        // enumeration's order.
        cbDocxHighlight->setCurrentIndex(int(s->HighlightColor));
        chDocxAllowHighlight->setChecked(s->UseHighlight);
        FFilling = filling;
    }
    for (QWidget* w : {pbDocxFontColor, pbDocxBackgroundColor, pbDocxSample})
        w->update();
}

// The document border's controls as the engine holds it.
void TfmCustomExport::ShowDocxBorder()
{
    const THalvane4DocxOptions& o = FEngine->DocxComponent()->DocxOptions();
    const bool filling = FFilling;
    FFilling = true;
    cbDocxUseBorder->setChecked(o.UseBorder);
    cbDocxBorderStyle->setCurrentIndex(int(o.Border.Style));
    FFilling = filling;
    // The check box is left out, since it must stay usable to switch the border on again. The list
    // type is spelled out because the pointers are of different widget classes and no common type
    // could be deduced.
    for (QWidget* w :
         std::initializer_list<QWidget*>{laDocxBorderColor, bDocxBorderColor, laDocxBorderStyle,
                                         cbDocxBorderStyle, pbDocxTextBorder})
        w->setEnabled(o.UseBorder);
    pbDocxTextBorder->update();
}

// Brings the page in line with the engine's options: the orientation here, the border through
// ShowDocxBorder and the styles through the shared page's Fill.
void TfmCustomExport::FillDocxPage()
{
    const THalvane4DocxOptions& o = FEngine->DocxComponent()->DocxOptions();
    const bool filling = FFilling;
    FFilling = true;
    // A template's orientation and border are shown, so the next click does not write
    // stale choices back.
    rgDocxPageOrientation->SetItemIndex(int(o.PageOrientation));
    // Put back before the next two calls; ShowDocxBorder raises the flag for itself.
    FFilling = filling;
    ShowDocxBorder();
    DocxStylePage->Fill();
}

} // namespace harlock
