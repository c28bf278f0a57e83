// The XLSX page of the export wizard: the cell styles of the workbook component on the
// shared style page, an editor over the tabs "Font" and "Border", the sample and the
// sheet name.
#include "dataio/export/ExportXlsxPage.h"

#include "dataio/export/ExportStylePage.h"

#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4Xlsx.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Used both in the style page's configuration and in ApplyStyleControl when the size text is not a
// whole number.
constexpr int kXlsxSizeFallback = 11;

// The style of a strip list item.
struct TXlsxItemStyle {
    // Gives the list model access to the cell style inside a strip item. It returns a reference,
    // so edits reach the item itself.
    TXlsxCellStyle& operator()(TXlsxStyleItem& item) const { return item.Options; }
};

// The cell styles of the workbook component's options.
class TXlsxStyleModel
    : public TListStyleModel<THalvane4XlsxOptions, TXlsxCellStyle, TXlsxItemStyle> {
public:
    using TListStyleModel::TListStyleModel;
    int StripType() const override { return O().StripStyleType; }
    // The cast does no range check; ApplyStyleControl passes only values from 0 up.
    void SetStripType(int value) override { O().StripStyleType = TMSStripStyleType(value); }
};

// The border styles in the order of their enumeration.
const char* const kXlsxBorderStyles[] = {
    "Thin",          "Dashed",       "DashDot",         "DashDotDot", "Dotted",
    "Hair",          "Double",       "Thick",           "Medium",     "MediumDashed",
    "MediumDashDot", "SlantDashDot", "MediumDashDotDot"};

} // namespace

// Looks the style up afresh on each call instead of keeping a pointer, so callers get the style
// focused at that moment and must test for null.
TXlsxCellStyle* TExportXlsxPage::CurrentStyle() const
{
    return FocusedStyle<TXlsxStyleModel>(StylePage, FModel.get());
}

TExportXlsxPage::TExportXlsxPage(std::function<THalvane4Xlsx*()> component, QWidget* parent)
    : TExportStyleFormatPage(parent), FComponent(std::move(component))
{
    // The lambda asks FComponent each time it runs, so the model is not tied to a component
    // fetched here. The result is dereferenced at once, so FComponent must give a component
    // whenever the styles are used.
    FModel = std::make_unique<TXlsxStyleModel>([this]() -> THalvane4XlsxOptions& { return FComponent()->XlsxOptions(); });
    TStylePageConfig config;
    config.Name = QStringLiteral("Xlsx");
    config.BaseCaptions = {QStringLiteral("HEADER"), QStringLiteral("CAPTION"),
                           QStringLiteral("DATA"), QStringLiteral("FOOTER")};
    config.SectionPrefix = QStringLiteral("XLSX_STRIP_STYLE_");
    config.NumberBase = 1;
    config.SizeFallback = kXlsxSizeFallback;
    config.FileExtension = QStringLiteral("est");
    config.FileFilter = QStringLiteral("Excel 2007 style file (*.est);;All files (*)");
    // The style page gets a plain pointer while FModel keeps ownership, so the model has to be
    // created first.
    StylePage = new TExportStylePage(this, config, FModel.get());
    TExportStylePage* p = StylePage;

    auto* page = new QHBoxLayout(this);
    // Stretch 1 here and 1 for the editor column below divide the width evenly between the style
    // lists and the editor.
    page->addWidget(p->pcStyles, 1);
    edXlsxSheetName = NewFootName("laXlsxSheetName", QStringLiteral("Sheet Name"),
                                  "edXlsxSheetName", laXlsxSheetName);
    laXlsxSheetName->setAlignment(Qt::AlignCenter);

    auto* right = new QVBoxLayout;
    pcXlsxDataFormat = new QTabWidget(this);
    pcXlsxDataFormat->setObjectName(QStringLiteral("pcXlsxDataFormat"));
    tsXlsxFont = new QWidget;
    tsXlsxFont->setObjectName(QStringLiteral("tsXlsxFont"));
    tsBorder = new QWidget;
    tsBorder->setObjectName(QStringLiteral("tsBorder"));
    pcXlsxDataFormat->addTab(tsXlsxFont, QStringLiteral("Font"));
    pcXlsxDataFormat->addTab(tsBorder, QStringLiteral("Border"));

    auto* grid = new QGridLayout(tsXlsxFont);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    NewFontRows(tsXlsxFont, grid, QStringLiteral("Xlsx"), kStyleFontSizes, cbXlsxFont,
                cbXlsxFontSize);

    // The swatches and the sample hold this lookup rather than a style pointer. A repaint after a
    // change of focus therefore shows the new style, and no pointer to a removed style is kept.
    auto style = [this] { return CurrentStyle(); };
    NewColorRow(
        tsXlsxFont, grid, 2, "bXlsxFontColor", "pbXlsxFontColor", QStringLiteral("Font color"),
        [style]() -> const TColor* {
            // Returns the address of the live field, so the swatch reads the current colour; null
            // stands for no focused style.
            auto* s = style();
            return s ? &s->Font.Color : nullptr;
        },
        bXlsxFontColor, pbXlsxFontColor);

    auto toolButton = [this](const char* name, const QString& caption) {
        return NewStyleToolButton(tsXlsxFont, QLatin1String(name), caption);
    };
    bXlsxFontBold = toolButton("bXlsxFontBold", QStringLiteral("Bold"));
    bXlsxFontItalic = toolButton("bXlsxFontItalic", QStringLiteral("Italic"));
    bXlsxFontUnderline = toolButton("bXlsxFontUnderline", QStringLiteral("Underlined"));
    bXlsxWrapText = toolButton("bXlsxWrapText", QStringLiteral("Wrap Text"));
    // The last argument is false here and true for the two alignment rows. These four buttons each
    // write a field of their own, whereas the buttons of an alignment row share one field.
    AddStyleButtonRow(tsXlsxFont, grid, 3,
                      {bXlsxFontBold, bXlsxFontItalic, bXlsxFontUnderline, bXlsxWrapText}, false);
    bXlsxFontHorizontalLeft = toolButton("bXlsxFontHorizontalLeft", QStringLiteral("Left"));
    bXlsxFontHorizontalCenter = toolButton("bXlsxFontHorizontalCenter", QStringLiteral("Center"));
    bXlsxFontHorizontalRight = toolButton("bXlsxFontHorizontalRight", QStringLiteral("Right"));
    AddStyleButtonRow(
        tsXlsxFont, grid, 4,
        {bXlsxFontHorizontalLeft, bXlsxFontHorizontalCenter, bXlsxFontHorizontalRight}, true);
    bXlsxFontVerticalTop = toolButton("bXlsxFontVerticalTop", QStringLiteral("Top"));
    bXlsxFontVerticalCenter = toolButton("bXlsxFontVerticalCenter", QStringLiteral("Center"));
    bXlsxFontVerticalBottom = toolButton("bXlsxFontVerticalBottom", QStringLiteral("Bottom"));
    AddStyleButtonRow(tsXlsxFont, grid, 5,
                      {bXlsxFontVerticalTop, bXlsxFontVerticalCenter, bXlsxFontVerticalBottom},
                      true);
    NewColorRow(
        tsXlsxFont, grid, 6, "bXlsxBackgroundColor", "pbXlsxBackgroundColor",
        QStringLiteral("Background Color"),
        [style]() -> const TColor* {
            auto* s = style();
            // The stored colour is hidden while the background is off, but it stays in the style
            // and shows again once the box is checked.
            return s && s->UseBackground ? &s->BackgroundColor : nullptr;
        },
        bXlsxBackgroundColor, pbXlsxBackgroundColor);
    chXlsxAllowBackground = new QCheckBox(QStringLiteral("Background"), tsXlsxFont);
    named(chXlsxAllowBackground, "chXlsxAllowBackground");
    grid->addWidget(chXlsxAllowBackground, 6, 3);
    // Row 6 is the last one in use; the empty row 7 takes the spare height and keeps the controls
    // together at the top.
    grid->setRowStretch(7, 1);

    // Created before NewBorderRows because that call receives the finished combo to place it.
    cbXlsxBorderStyle = new QComboBox(tsBorder);
    named(cbXlsxBorderStyle, "cbXlsxBorderStyle");
    // The row number is cast straight to TXlsxBorderStyle and back, so the names must keep the
    // order of the enumeration: row 0 is Thin, row 7 is Thick.
    for (const char* name : kXlsxBorderStyles)
        cbXlsxBorderStyle->addItem(QLatin1String(name));
    NewBorderRows(
        tsBorder,
        {"chXlsxUseBorder", "laXlsxBorderColor", "bXlsxBorderColor", "pbXlsxTextBorder",
         "laXlsxBorderStyle"},
        [style]() -> const TColor* {
            auto* s = style();
            return s && s->UseBorder ? &s->Border.Color : nullptr;
        },
        QStringLiteral("Border Style"), cbXlsxBorderStyle, chXlsxUseBorder, laXlsxBorderColor,
        bXlsxBorderColor, pbXlsxTextBorder, laXlsxBorderStyle);

    right->addWidget(pcXlsxDataFormat);
    // The sample passes on whatever the lookup gives, so DrawXlsxStylePreview receives null while
    // no style is focused.
    pbXlsxSample = new TStyleSampleBox(this, [style](QPainter& painter, const QRect& box) {
        DrawXlsxStylePreview(painter, box, style());
    });
    pbXlsxSample->setObjectName(QStringLiteral("pbXlsxSample"));
    right->addWidget(pbXlsxSample, 1);
    AddResetButtons(right);
    page->addLayout(right, 1);
    // The editor starts disabled; UpdateStyleControls opens it once the active list holds a style.
    EnableWithChildren(pcXlsxDataFormat, false);
}

TExportXlsxPage::~TExportXlsxPage() = default;

// Ties the controls to the model in both directions: OnShowStyle brings a newly focused style into
// the editor, and the control signals lead through ApplyStyleControl or ConnectStyleColor back
// into the style. It uses the widgets built in the constructor, so it can run only after that.
void TExportXlsxPage::ConnectControls()
{
    StylePage->OnShowStyle = [this](bool shown) {
        // ShowStyle has to come first, because UpdateStyleControls reads the check boxes it sets.
        // With nothing shown the controls keep their old values, but the editor's enabled state is
        // still refreshed.
        if (shown)
            ShowStyle();
        UpdateStyleControls();
        pbXlsxSample->update();
    };
    connect(edXlsxSheetName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (Live())
            FComponent()->SetSheetName(text);
    });
    // Binds the control when connecting, so one method can tell the controls apart. The returned
    // lambda takes no parameters and therefore fits signals with text, index or bool arguments
    // alike.
    auto apply = [this](QObject* sender) {
        return [this, sender] { ApplyStyleControl(sender); };
    };
    connect(cbXlsxFont, &QComboBox::currentTextChanged, this, apply(cbXlsxFont));
    connect(cbXlsxFontSize, &QComboBox::currentTextChanged, this, apply(cbXlsxFontSize));
    // clicked comes from user action and not from setChecked, so filling these buttons in
    // ShowStyle does not write back. The combo signals do fire on changes made by code, which is
    // why ApplyStyleControl tests Live().
    for (QToolButton* b :
         {bXlsxFontBold, bXlsxFontItalic, bXlsxFontUnderline, bXlsxFontHorizontalLeft,
          bXlsxFontHorizontalCenter, bXlsxFontHorizontalRight, bXlsxFontVerticalTop,
          bXlsxFontVerticalCenter, bXlsxFontVerticalBottom, bXlsxWrapText})
        connect(b, &QToolButton::clicked, this, apply(b));
    connect(chXlsxAllowBackground, &QCheckBox::clicked, this, apply(chXlsxAllowBackground));
    connect(chXlsxUseBorder, &QCheckBox::clicked, this, apply(chXlsxUseBorder));
    connect(cbXlsxBorderStyle, &QComboBox::currentIndexChanged, this, apply(cbXlsxBorderStyle));
    // The field is a plain function pointer, so the lambdas passed below must not capture
    // anything. The style comes from a lookup, not from a pointer fixed at connection time.
    auto color = [this](QPushButton* button, QWidget* swatch, TColor* (*field)(TXlsxCellStyle&)) {
        ConnectStyleColor<TXlsxCellStyle>(button, [this] { return CurrentStyle(); }, field,
                                          {swatch, pbXlsxSample});
    };
    color(bXlsxFontColor, pbXlsxFontColor, [](TXlsxCellStyle& s) { return &s.Font.Color; });
    color(bXlsxBackgroundColor, pbXlsxBackgroundColor,
          [](TXlsxCellStyle& s) { return &s.BackgroundColor; });
    color(bXlsxBorderColor, pbXlsxTextBorder, [](TXlsxCellStyle& s) { return &s.Border.Color; });
}

// Writes only the field that belongs to the sender, so the other controls cannot overwrite the
// style with values they happen to show. Afterwards it stores the strip type, refreshes the
// enabled states and repaints.
void TExportXlsxPage::ApplyStyleControl(QObject* sender)
{
    if (!Live())
        return;
    if (TXlsxCellStyle* s = CurrentStyle()) {
        // The cast holds only for buttons; the combo branches never call this.
        auto down = [sender] { return static_cast<QAbstractButton*>(sender)->isChecked(); };
        if (sender == cbXlsxFont) {
            s->Font.Name = cbXlsxFont->currentText();
        } else if (sender == cbXlsxFontSize) {
            bool ok = false;
            const int size = cbXlsxFontSize->currentText().trimmed().toInt(&ok);
            // "12" and " 12 " give 12, while "12pt" or an empty field gives 11. The signal comes
            // with every edit, so clearing the field sets 11 until digits are typed.
            s->Font.Size = ok ? size : kXlsxSizeFallback;
        } else if (sender == bXlsxFontBold) {
            s->Font.Bold = down();
        } else if (sender == bXlsxFontItalic) {
            s->Font.Italic = down();
        } else if (sender == bXlsxFontUnderline) {
            s->Font.Underline = down();
        } else if (sender == bXlsxFontHorizontalLeft) {
            // Only a button that ends up checked sets the alignment; a click that leaves it
            // unchecked changes nothing.
            if (down())
                s->Alignment = TMSEnums::caLeft;
        } else if (sender == bXlsxFontHorizontalCenter) {
            if (down())
                s->Alignment = TMSEnums::caCenter;
        } else if (sender == bXlsxFontHorizontalRight) {
            if (down())
                s->Alignment = TMSEnums::caRight;
        } else if (sender == bXlsxFontVerticalTop) {
            // The vertical buttons write without asking down(), so clicking the current one just
            // stores the same value again.
            s->VerticalAligment = TMSEnums::cvaTop;
        } else if (sender == bXlsxFontVerticalCenter) {
            s->VerticalAligment = TMSEnums::cvaMiddle;
        } else if (sender == bXlsxFontVerticalBottom) {
            s->VerticalAligment = TMSEnums::cvaBottom;
        } else if (sender == bXlsxWrapText) {
            s->WrapText = down();
        } else if (sender == chXlsxAllowBackground) {
            s->UseBackground = chXlsxAllowBackground->isChecked();
        } else if (sender == chXlsxUseBorder) {
            s->UseBorder = chXlsxUseBorder->isChecked();
            // Switching the border on takes over the style the combo shows, with -1 for no
            // selection raised to 0, Thin. Switching it off leaves the stored border style alone.
            if (s->UseBorder)
                s->Border.Style = TXlsxBorderStyle(std::max(0, cbXlsxBorderStyle->currentIndex()));
        } else if (sender == cbXlsxBorderStyle) {
            // An index of -1 means no row is selected and must not be cast into the enumeration.
            if (cbXlsxBorderStyle->currentIndex() >= 0)
                s->Border.Style = TXlsxBorderStyle(cbXlsxBorderStyle->currentIndex());
        }
    }
    // Stands outside the style test, so the strip type is stored even when no style is focused. A
    // negative index means no choice and leaves the model's value as it is.
    const int strip = StylePage->rgStripType->ItemIndex();
    if (strip >= 0)
        FModel->SetStripType(strip);
    UpdateStyleControls();
    // The font colour swatch is left out because no branch above changes that colour.
    for (QWidget* w : {pbXlsxBackgroundColor, pbXlsxTextBorder, pbXlsxSample})
        w->update();
}

void TExportXlsxPage::UpdateStyleControls()
{
    TcxTreeList* list = StylePage->ActiveList();
    // Depends on the list having items, not on one being focused, so the editor can be open while
    // CurrentStyle gives null.
    const bool any = list && list->Count() > 0;
    // Must come before the finer settings below: it switches the whole tab widget with its
    // children, and the colour and border controls are then narrowed by their check boxes.
    EnableWithChildren(pcXlsxDataFormat, any);
    if (!any)
        return;
    const bool background = chXlsxAllowBackground->isChecked();
    bXlsxBackgroundColor->setEnabled(background);
    pbXlsxBackgroundColor->setEnabled(background);
    const bool border = chXlsxUseBorder->isChecked();
    // The list type is spelled out because labels, buttons and the combo have different pointer
    // types, from which no common type is deduced.
    for (QWidget* w :
         std::initializer_list<QWidget*>{laXlsxBorderColor, bXlsxBorderColor, laXlsxBorderStyle,
                                         cbXlsxBorderStyle, pbXlsxTextBorder})
        w->setEnabled(border);
}

// Copies the focused style into the controls. With no focused style the controls keep their
// previous contents and only the painted boxes are refreshed.
void TExportXlsxPage::ShowStyle()
{
    const TXlsxCellStyle* s = CurrentStyle();
    if (s) {
        // FFilling is raised because setEditText and setCurrentIndex emit signals that lead to
        // ApplyStyleControl, which could write into the style while the controls are half filled.
        // The former value is put back instead of false, so a fill running inside another one does
        // not end the outer one early.
        const bool filling = FFilling;
        FFilling = true;
        cbXlsxFont->setEditText(s->Font.Name);
        cbXlsxFontSize->setEditText(QString::number(s->Font.Size));
        bXlsxFontBold->setChecked(s->Font.Bold);
        bXlsxFontItalic->setChecked(s->Font.Italic);
        bXlsxFontUnderline->setChecked(s->Font.Underline);
        // A justified cell leaves the alignment buttons as they are; any other vertical
        // alignment than top and middle shows as bottom.
        const std::pair<TMSCellAlignment, QToolButton*> horizontal[] = {
            {TMSEnums::caLeft, bXlsxFontHorizontalLeft},
            {TMSEnums::caRight, bXlsxFontHorizontalRight},
            {TMSEnums::caCenter, bXlsxFontHorizontalCenter}};
        for (const auto& [alignment, button] : horizontal)
            if (s->Alignment == alignment)
                button->setChecked(true);
        QToolButton* vertical = s->VerticalAligment == TMSEnums::cvaTop ? bXlsxFontVerticalTop
                                : s->VerticalAligment == TMSEnums::cvaMiddle
                                    ? bXlsxFontVerticalCenter
                                    : bXlsxFontVerticalBottom;
        vertical->setChecked(true);
        bXlsxWrapText->setChecked(s->WrapText);
        chXlsxAllowBackground->setChecked(s->UseBackground);
        // The reverse of the cast in ApplyStyleControl: the enumeration value serves as the combo
        // row.
        cbXlsxBorderStyle->setCurrentIndex(int(s->Border.Style));
        chXlsxUseBorder->setChecked(s->UseBorder);
        FFilling = filling;
    }
    // Done without a focused style too, so that the boxes stop showing the colours of the previous
    // one.
    for (QWidget* w : {pbXlsxFontColor, pbXlsxBackgroundColor, pbXlsxSample, pbXlsxTextBorder})
        w->update();
}

void TExportXlsxPage::LoadFromComponent()
{
    // The component's own name: a template's sheet name survives a refill.
    ShowNameAndStyles(edXlsxSheetName, FComponent()->SheetName());
}

} // namespace harlock
