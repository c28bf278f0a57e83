/*
 * Edits the styles and the page orientation of the RTF options. TRtfStyleModel presents the four
 * base styles and the list of strip styles to the shared style page, which holds the selection,
 * and CurrentStyle turns that selection into the style to edit. Data flows both ways: ShowStyle
 * copies the focused style into the controls, and the handlers wired in ConnectControls write each
 * change straight back and repaint the sample. Options and styles are looked up anew on each use
 * instead of being kept as pointers, because the strip list can change at any time. FFilling marks
 * the stretches in which the page itself sets the controls.
 */
#include "dataio/export/ExportRTFPage.h"

#include "dataio/export/ExportStylePage.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4RTF.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The styles of the RTF component's options.
class TRtfStyleModel : public TStylePageModel {
public:
    // Keeps the function rather than the options, so each call works on whatever options it then
    // returns.
    explicit TRtfStyleModel(std::function<TRTFOptions&()> options) : O(std::move(options)) {}
    int StripCount() const override { return int(O().StripStyles.size()); }
    void AddStrip() override { O().StripStyles.emplace_back(); }
    // The index is not checked; it must be below StripCount().
    void DeleteStrip(int index) override { O().StripStyles.erase(O().StripStyles.begin() + index); }
    void MoveStrip(int from, int to) override
    {
        TrtfStyles& s = O().StripStyles;
        // The copy is taken before the erase destroys the element. The target index counts in the
        // list without it: moving 0 to 2 in A B C D leaves B C D and then gives B C A D.
        TrtfStyle moved = s[from];
        s.erase(s.begin() + from);
        s.insert(s.begin() + to, moved);
    }
    void ClearStrips() override { O().StripStyles.clear(); }
    void SaveStrip(TQIniFile& ini, int index, const QString& section) const override
    {
        O().StripStyles[index].SaveToIni(ini, section);
    }
    void LoadStrip(TQIniFile& ini, const QString& section) override
    {
        // Loads into the last strip, so AddStrip has to come first; back() on an empty list is
        // undefined.
        O().StripStyles.back().LoadFromIni(ini, section);
    }
    void ResetBase(int index, bool caption) override
    {
        // Base answers null outside 0..3 and the result is used unchecked, so the index must be
        // one of the four base styles.
        TrtfStyle& style = *Base(index);
        style.SetDefault();
        // The caption style differs from the other defaults in being bold and centred.
        if (caption) {
            style.Font.setBold(true);
            style.Alignment = talCenter;
        }
    }
    void ResetStrip(int index) override { O().StripStyles[index].SetDefault(); }
    int StripType() const override { return O().StripType; }
    // The number is cast without a check, so it must be a value of TrtfStripType.
    void SetStripType(int value) override { O().StripType = TrtfStripType(value); }
    // The style itself, not a copy, so changes to it land in the options. An index outside 0..3
    // gives null.
    TrtfStyle* Base(int index) const
    {
        TRTFOptions& o = O();
        // The order has to match BaseCaptions in the page's constructor, or a caption would stand
        // for another style.
        TrtfStyle* styles[] = {&o.HeaderStyle, &o.CaptionStyle, &o.DataStyle, &o.FooterStyle};
        return index >= 0 && index < 4 ? styles[index] : nullptr;
    }
    // The pointer leads into the strip list, so it must not be kept while strips are added, moved
    // or deleted. An index out of range gives null.
    TrtfStyle* Strip(int index) const
    {
        TrtfStyles& strips = O().StripStyles;
        return index >= 0 && index < int(strips.size()) ? &strips[size_t(index)] : nullptr;
    }

private:
    std::function<TRTFOptions&()> O;
};

} // namespace

// Null when there is no style to edit, so callers have to check. The template argument names the
// concrete model, whose Base and Strip return RTF styles.
TrtfStyle* TExportRTFPage::CurrentStyle() const
{
    return FocusedStyle<TRtfStyleModel>(StylePage, FModel.get());
}

TExportRTFPage::TExportRTFPage(std::function<TRTFOptions&()> options, QWidget* parent)
    : TExportStyleFormatPage(parent), FOptions(std::move(options))
{
    // Made before the style page, which is given a pointer to it below.
    FModel = std::make_unique<TRtfStyleModel>(FOptions);
    TStylePageConfig config;
    config.Name = QStringLiteral("RTF");
    // In the order of TRtfStyleModel::Base: header, caption, data, footer.
    config.BaseCaptions = {LocalizeString(QStringLiteral("sRTFHeader"), QStringLiteral("HEADER")),
                           LocalizeString(QStringLiteral("sRTFCaption"), QStringLiteral("CAPTION")),
                           LocalizeString(QStringLiteral("sRTFData"), QStringLiteral("DATA")),
                           LocalizeString(QStringLiteral("sRTFFooter"), QStringLiteral("FOOTER"))};
    config.SectionPrefix = QStringLiteral("RTF_STYLE_");
    config.NumberBase = 0;
    // Also the point size that the font size box falls back to when its text is no positive
    // number.
    config.SizeFallback = 10;
    config.ResetAllAsks = true;
    config.CaptionFromSection = true;
    config.FileExtension = QStringLiteral("rst");
    config.FileFilter = QStringLiteral("RTF style file (*.rst);;All files (*)");
    StylePage = new TExportStylePage(this, config, FModel.get());
    TExportStylePage* p = StylePage;

    auto* page = new QHBoxLayout(this);
    page->addWidget(p->pcStyles, 1);
    rgRTFPageOrientation = NewPageOrientation(QStringLiteral("rgRTFPageOrientation"));

    // Holds the editing controls of a style, so that ConnectControls can show or hide them
    // together.
    paRTFStyle = new QWidget(this);
    paRTFStyle->setObjectName(QStringLiteral("paRTFStyle"));
    auto* grid = new QGridLayout(paRTFStyle);
    grid->setContentsMargins(0, 0, 0, 0);
    NewFontRows(paRTFStyle, grid, QStringLiteral("RTF"), kStyleFontSizes, cbRTFFont, cbRTFFontSize);

    auto style = [this] { return CurrentStyle(); };
    // The colour of the focused style that a colour button shows.
    const auto styleColor = [style](TColor TrtfStyle::*color) {
        // Looks the style up at each call, so a swatch follows the selection and never holds a
        // pointer into a changed strip list. Null means there is no colour to show.
        return [style, color]() -> const TColor* {
            auto* s = style();
            return s ? &(s->*color) : nullptr;
        };
    };
    NewColorRow(paRTFStyle, grid, 2, "bRTFFontColor", "pbRTFFontColor",
                QStringLiteral("Font color"), styleColor(&TrtfStyle::FontColor), bRTFFontColor,
                pbRTFFontColor);
    // A colour row of the part with the check box in column 3 that turns the colour on.
    const auto allowedColorRow = [&](int row, const QString& part, TColor TrtfStyle::*color,
                                     QPushButton*& button, QWidget*& swatch, QCheckBox*& allow) {
        // The part's name forms the object names and captions: "Highlight" gives
        // bRTFHighlightColor, pbRTFHighlightColor and chRTFAllowHighlight.
        NewColorRow(paRTFStyle, grid, row, QStringLiteral("bRTF") + part + QStringLiteral("Color"),
                    QStringLiteral("pbRTF") + part + QStringLiteral("Color"),
                    part + QStringLiteral(" Color"), styleColor(color), button, swatch);
        allow = new QCheckBox(part, paRTFStyle);
        allow->setObjectName(QStringLiteral("chRTFAllow") + part);
        grid->addWidget(allow, row, 3);
    };
    auto toolButton = [this](const char* name, const QString& caption) {
        return NewStyleToolButton(paRTFStyle, QLatin1String(name), caption);
    };
    bRTFFontBold = toolButton("bRTFFontBold", QStringLiteral("Bold"));
    bRTFFontItalic = toolButton("bRTFFontItalic", QStringLiteral("Italic"));
    bRTFFontStrikeOut = toolButton("bRTFFontStrikeOut", QStringLiteral("Strike Out"));
    bRTFFontUnderline = toolButton("bRTFFontUnderline", QStringLiteral("Underlined"));
    AddStyleButtonRow(paRTFStyle, grid, 3,
                      {bRTFFontBold, bRTFFontItalic, bRTFFontStrikeOut, bRTFFontUnderline}, false);
    bRTFFontLeft = toolButton("bRTFFontLeft", QStringLiteral("Left"));
    bRTFFontCenter = toolButton("bRTFFontCenter", QStringLiteral("Center"));
    bRTFFontRight = toolButton("bRTFFontRight", QStringLiteral("Right"));
    bRTFFontFill = toolButton("bRTFFontFill", QStringLiteral("Justify"));
    AddStyleButtonRow(paRTFStyle, grid, 4,
                      {bRTFFontLeft, bRTFFontCenter, bRTFFontRight, bRTFFontFill}, true);
    allowedColorRow(5, QStringLiteral("Background"), &TrtfStyle::BackgroundColor,
                    bRTFBackgroundColor, pbRTFBackgroundColor, chRTFAllowBackground);
    allowedColorRow(6, QStringLiteral("Highlight"), &TrtfStyle::HighlightColor, bRTFHighlightColor,
                    pbRTFHighlightColor, chRTFAllowHighlight);
    // Draws from the focused style at each repaint, so an edit needs only update() to be seen.
    // Without a style the drawing code leaves the box alone.
    pbRTFSample = new TStyleSampleBox(paRTFStyle, [style](QPainter& painter, const QRect& box) {
        if (const TrtfStyle* s = style())
            DrawRtfStyleSample(painter, box, *s);
    });
    pbRTFSample->setObjectName(QStringLiteral("pbRTFSample"));
    grid->addWidget(pbRTFSample, 7, 0, 1, 4);
    // The sample's row takes the spare height, which keeps the rows above it compact.
    grid->setRowStretch(7, 1);
    AddEditorColumn(page, paRTFStyle);
}

TExportRTFPage::~TExportRTFPage() = default;

// Expects the controls of the constructor to exist. The handlers read the new value from the
// control itself and not from the signal's argument.
void TExportRTFPage::ConnectControls()
{
    // The controls are filled only when a style is shown; otherwise they are hidden and keep their
    // old values.
    StylePage->OnShowStyle = [this](bool shown) {
        paRTFStyle->setVisible(shown);
        if (shown)
            ShowStyle();
    };
    rgRTFPageOrientation->OnChange = [this](TcxRadioGroup* group) {
        // An index below 0 means that no item is chosen. The cast needs the items in the order of
        // THalvanePageOrientation; LoadFromOptions relies on the same match in the other
        // direction.
        if (Live() && group->ItemIndex() >= 0)
            FOptions().PageOrientation =
                THalvanePageOrientation(group->ItemIndex());
    };
    // Each edit changes the focused style and repaints the sample.
    auto edit = [this](std::function<void(TrtfStyle&)> change) {
        // The slot takes no arguments, so it fits signals with different parameters. It finds the
        // style when the signal comes, not when it is connected, and so changes the one focused at
        // that moment. The Live() test comes before any write, since filling the controls emits
        // the same signals.
        return [this, change] {
            TrtfStyle* style = CurrentStyle();
            if (!Live() || !style)
                return;
            change(*style);
            pbRTFSample->update();
        };
    };
    connect(cbRTFFont, &QComboBox::currentTextChanged, this,
            edit([this](TrtfStyle& s) { s.Font.setFamily(cbRTFFont->currentText()); }));
    connect(cbRTFFontSize, &QComboBox::currentTextChanged, this, edit([this](TrtfStyle& s) {
                bool ok = false;
                const int size = cbRTFFontSize->currentText().trimmed().toInt(&ok);
                // " 12 " gives 12, while an empty text, "abc", "0" or "-3" gives the fallback of
                // 10. The text changes with each key, so typing 12 sets 1 first.
                s.Font.setPointSize(ok && size > 0 ? size : StylePage->Config().SizeFallback);
            }));
    connect(bRTFFontBold, &QToolButton::toggled, this,
            edit([this](TrtfStyle& s) { s.Font.setBold(bRTFFontBold->isChecked()); }));
    connect(bRTFFontItalic, &QToolButton::toggled, this,
            edit([this](TrtfStyle& s) { s.Font.setItalic(bRTFFontItalic->isChecked()); }));
    connect(bRTFFontStrikeOut, &QToolButton::toggled, this,
            edit([this](TrtfStyle& s) { s.Font.setStrikeOut(bRTFFontStrikeOut->isChecked()); }));
    connect(bRTFFontUnderline, &QToolButton::toggled, this,
            edit([this](TrtfStyle& s) { s.Font.setUnderline(bRTFFontUnderline->isChecked()); }));
    const std::pair<QToolButton*, TrtfTextAlignment> aligns[] = {{bRTFFontLeft, talLeft},
                                                                 {bRTFFontCenter, talCenter},
                                                                 {bRTFFontRight, talRight},
                                                                 {bRTFFontFill, talFill}};
    // clicked comes only from the user, whereas toggled also follows setChecked. The init captures
    // copy button and alignment, as the loop's variables are gone when the slot runs.
    for (auto [button, alignment] : aligns)
        connect(button, &QToolButton::clicked, this, edit([button = button, alignment = alignment](TrtfStyle& s) {
                    // A click that leaves the button unchecked sets the alignment back to left, so
                    // the style is never without one.
                    s.Alignment = button->isChecked() ? alignment : talLeft;
                }));
    connect(chRTFAllowBackground, &QCheckBox::toggled, this,
            edit([this](TrtfStyle& s) { s.AllowBackground = chRTFAllowBackground->isChecked(); }));
    connect(chRTFAllowHighlight, &QCheckBox::toggled, this,
            edit([this](TrtfStyle& s) { s.AllowHighlight = chRTFAllowHighlight->isChecked(); }));
    // The field function gives the address of the colour inside the style, so the choice can be
    // written in place. It is a plain function pointer, so the lambdas passed below must not
    // capture anything.
    auto color = [this](QPushButton* button, QWidget* swatch, TColor* (*field)(TrtfStyle&)) {
        ConnectStyleColor<TrtfStyle>(button, [this] { return CurrentStyle(); }, field,
                                     {swatch, pbRTFSample});
    };
    color(bRTFFontColor, pbRTFFontColor, [](TrtfStyle& s) { return &s.FontColor; });
    color(bRTFBackgroundColor, pbRTFBackgroundColor,
          [](TrtfStyle& s) { return &s.BackgroundColor; });
    color(bRTFHighlightColor, pbRTFHighlightColor, [](TrtfStyle& s) { return &s.HighlightColor; });
}

void TExportRTFPage::ShowStyle()
{
    const TrtfStyle* s = CurrentStyle();
    // With no focused style the controls stay as they are.
    if (!s)
        return;
    // The former value is put back at the end instead of false, so that a caller that is itself
    // filling stays marked as such.
    const bool filling = FFilling;
    // setEditText and setChecked emit the signals wired to the edits. Without the mark, setting
    // one control could write into the style while the others still show the previous one.
    FFilling = true;
    cbRTFFont->setEditText(s->Font.family());
    cbRTFFontSize->setEditText(QString::number(s->Font.pointSize()));
    bRTFFontBold->setChecked(s->Font.bold());
    bRTFFontItalic->setChecked(s->Font.italic());
    bRTFFontStrikeOut->setChecked(s->Font.strikeOut());
    bRTFFontUnderline->setChecked(s->Font.underline());
    switch (s->Alignment) {
    case talRight:
        bRTFFontRight->setChecked(true);
        break;
    case talCenter:
        bRTFFontCenter->setChecked(true);
        break;
    case talFill:
        bRTFFontFill->setChecked(true);
        break;
    // Covers talLeft and any value without a button of its own.
    default:
        bRTFFontLeft->setChecked(true);
        break;
    }
    chRTFAllowHighlight->setChecked(s->AllowHighlight);
    chRTFAllowBackground->setChecked(s->AllowBackground);
    FFilling = filling;
    // These widgets draw from the style and have no value to set, so they need a repaint to show
    // the new one.
    for (QWidget* w : {pbRTFFontColor, pbRTFBackgroundColor, pbRTFHighlightColor, pbRTFSample})
        w->update();
}

void TExportRTFPage::LoadFromOptions()
{
    const TRTFOptions& o = FOptions();
    const bool filling = FFilling;
    FFilling = true;
    // A template's orientation is shown, so the next click does not write portrait back.
    rgRTFPageOrientation->SetItemIndex(o.PageOrientation);
    FFilling = filling;
    // Runs after FFilling is restored, so the mark covers just the orientation here; ShowStyle
    // sets its own.
    StylePage->Fill();
}

} // namespace harlock
