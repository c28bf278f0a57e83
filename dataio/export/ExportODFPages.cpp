// The OpenDocument pages of the export wizard: the paragraph styles of the spreadsheet and
// the text component on the shared style page, with one editor built for both; the
// spreadsheet's borders per base style and the text's border of its tables.
#include "dataio/export/ExportODFPages.h"

#include "exportkit/Halvane4BaseODFClass.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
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
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The values that replace text which is no number, such as an emptied edit: the font size, the
// spreadsheet's border width and the text's border width.
constexpr int kODFSizeFallback = 10;
constexpr int kODSWidthFallback = 10;
constexpr int kODTWidthFallback = 1;

// The four base styles and the strips of one OpenDocument options object.
template <typename Options, typename TStyle>
class TODFStyleModel : public TListStyleModel<Options, TStyle> {
public:
    using TListStyleModel<Options, TStyle>::TListStyleModel;
    int StripType() const override { return this->O().StripStyle; }
    // The cast checks no range, so value has to be one of the strip enum's own values.
    void SetStripType(int value) override { this->O().StripStyle = TODFStripStyleType(value); }
};

using TODSStyleModel = TODFStyleModel<THalvaneODSOptions, TODSCellParagraphStyle>;
using TODTStyleModel = TODFStyleModel<THalvaneODTOptions, TODTParagraphStyle>;

QLineEdit* NewWidthEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(QStringLiteral("1"), parent);
    edit->setObjectName(name);
    // The pattern lets digits through but also an empty text, so code that reads the edit needs a
    // fallback for it.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// Surrounding blanks are dropped. Empty text and numbers too large for int make toInt fail and
// give the fallback: with fallback 10, "12" gives 12, "" gives 10 and "99999999999" gives 10. A
// typed "0" is a valid number and comes back as 0.
int NumberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Holds what the two style pages have in common, so that they differ in name, section prefix and
// style file type alone.
TStylePageConfig ODFConfig(const QString& name, const QString& prefix, const QString& extension,
                           const QString& filter)
{
    TStylePageConfig config;
    config.Name = name;
    config.BaseCaptions = {QStringLiteral("HEADER"), QStringLiteral("CAPTION"),
                           QStringLiteral("DATA"), QStringLiteral("FOOTER")};
    config.SectionPrefix = prefix;
    config.NumberBase = 1;
    config.SizeFallback = kODFSizeFallback;
    config.FileExtension = extension;
    config.FileFilter = filter;
    return config;
}

} // namespace

TExportODFPage::~TExportODFPage() = default;

// Fills Editor with the controls for one paragraph style. With highlight set it builds the text
// page's variant: an extra highlight row, other object names for the vertical buttons and the text
// sample. Nothing is connected or filled here; ConnectEditor and ShowEditorStyle do that and rely
// on the members set below.
void TExportODFPage::CreateEditor(QWidget* parent, const QString& prefix, bool highlight)
{
    TODFEditor& e = Editor;
    // Asks for the style anew at each call, so the colour boxes and the sample follow the focused
    // style without being rebuilt. Null means that no style is focused.
    auto style = [this] { return EditedStyle(); };
    e.Panel = new QWidget(parent);
    e.Panel->setObjectName(QStringLiteral("pa%1Style").arg(prefix));
    auto* grid = new QGridLayout(e.Panel);
    // Joins prefix and part into an object name; the callers put the kind of control in front.
    // With prefix "ODS", part "FontBold" becomes "ODSFontBold" and the button is named
    // "bODSFontBold".
    auto name = [&prefix](const char* part) {
        return QStringLiteral("%1%2").arg(prefix, QLatin1String(part));
    };
    NewFontRows(e.Panel, grid, prefix, {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72},
                e.Font, e.FontSize);
    // The size can be typed as well as picked. Digits and an empty text pass, and ConnectEditor
    // turns the empty text into the fallback size.
    e.FontSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e.FontSize));
    NewColorRow(
        e.Panel, grid, 2, QLatin1String("b") + name("FontColor"),
        QLatin1String("pb") + name("FontColor"), QStringLiteral("Font color"),
        [style]() -> const TColor* {
            auto* s = style();
            return s ? &s->Font.Color : nullptr;
        },
        e.FontColor, e.FontColorBox);
    auto button = [&](const char* part, const QString& caption) {
        return NewStyleToolButton(e.Panel, QLatin1String("b") + name(part), caption);
    };
    e.Bold = button("FontBold", QStringLiteral("Bold"));
    e.Italic = button("FontItalic", QStringLiteral("Italic"));
    e.StrikeOut = button("FontStrikeOut", QStringLiteral("Strike Out"));
    e.Underline = button("FontUnderline", QStringLiteral("Underlined"));
    // These four stand for separate font flags, so several can be down together, unlike the
    // alignment rows below.
    AddStyleButtonRow(e.Panel, grid, 3, {e.Bold, e.Italic, e.StrikeOut, e.Underline}, false);
    e.Left = button("FontLeft", QStringLiteral("Left"));
    e.Center = button("FontCenter", QStringLiteral("Center"));
    e.Right = button("FontRight", QStringLiteral("Right"));
    e.Fill = button("FontFill", QStringLiteral("Justify"));
    // ShowEditorStyle checks the button of the stored alignment and unchecks none of the others,
    // so it depends on this row letting one button at a time be down. The same holds for the
    // vertical row.
    AddStyleButtonRow(e.Panel, grid, 4, {e.Left, e.Center, e.Right, e.Fill}, true);
    // The object names differ between the pages: the top button is "bODTFontTop" on the text page
    // and "bODSFontVerticalTop" on the spreadsheet page.
    e.Top = button(highlight ? "FontTop" : "FontVerticalTop", QStringLiteral("Top"));
    e.Middle = button(highlight ? "FontMiddle" : "FontVerticalCenter", QStringLiteral("Center"));
    e.Bottom = button(highlight ? "FontBottom" : "FontVerticalBottom", QStringLiteral("Bottom"));
    AddStyleButtonRow(e.Panel, grid, 5, {e.Top, e.Middle, e.Bottom}, true);
    NewColorRow(
        e.Panel, grid, 6, QLatin1String("b") + name("BackgroundColor"),
        QLatin1String("pb") + name("BackgroundColor"), QStringLiteral("Background Color"),
        [style]() -> const TColor* {
            auto* s = style();
            // No colour is given while the background is off. The stored colour stays in the
            // style, so ticking the box again brings it back.
            return s && s->AllowBackground ? &s->BackgroundColor : nullptr;
        },
        e.BackgroundColor, e.BackgroundColorBox);
    e.AllowBackground = new QCheckBox(QStringLiteral("Background"), e.Panel);
    e.AllowBackground->setObjectName(QLatin1String("ch") + name("AllowBackground"));
    grid->addWidget(e.AllowBackground, 6, 3);
    // The spreadsheet page goes without this row, so code that touches the highlight controls has
    // to test their pointers first.
    if (highlight) {
        NewColorRow(
            e.Panel, grid, 7, QLatin1String("b") + name("HighlightColor"),
            QLatin1String("pb") + name("HighlightColor"), QStringLiteral("Highlight Color"),
            [style]() -> const TColor* {
                // A dynamic_cast of null yields null, so the one test below covers both a missing
                // style and a style of another type.
                auto* s = dynamic_cast<TODTParagraphStyle*>(style());
                return s && s->AllowHighlight ? &s->HighlightColor : nullptr;
            },
            e.HighlightColor, e.HighlightColorBox);
        e.AllowHighlight = new QCheckBox(QStringLiteral("Highlight"), e.Panel);
        e.AllowHighlight->setObjectName(QLatin1String("ch") + name("AllowHighlight"));
        grid->addWidget(e.AllowHighlight, 7, 3);
    }
    // The style is fetched at paint time, so an update() is enough to show a change. With no
    // focused style nothing is drawn.
    e.Sample =
        new TStyleSampleBox(e.Panel, [style, highlight](QPainter& painter, const QRect& box) {
            TODSParagraphStyle* s = style();
            if (!s)
                return;
            if (highlight) {
                if (auto* t = dynamic_cast<TODTParagraphStyle*>(s))
                    DrawODTStyleSample(painter, box, *t);
            } else if (auto* c = dynamic_cast<TODSCellParagraphStyle*>(s)) {
                DrawODSStyleSample(painter, box, *c);
            }
        });
    e.Sample->setObjectName(QLatin1String("pb") + name("Sample"));
    grid->addWidget(e.Sample, 8, 0, 1, 4);
    // The sample's row takes the spare height, which keeps the rows of controls together at the
    // top.
    grid->setRowStretch(8, 1);
}

// The editor's controls change the style being edited; changed follows every change.
void TExportODFPage::ConnectEditor(std::function<void()> changed)
{
    const TODFEditor& e = Editor;
    auto style = [this] { return EditedStyle(); };
    // Wraps a change to a style into a handler. The handler does nothing while the page is not
    // live or no style is focused; otherwise it changes the style first and then calls changed,
    // which on both pages is ShowStyle, so the controls are filled again from what was stored.
    auto edit = [this, style, changed](std::function<void(TODSParagraphStyle&)> change) {
        return [this, style, changed, change] {
            TODSParagraphStyle* s = style();
            if (!Live() || !s)
                return;
            change(*s);
            changed();
        };
    };
    connect(e.Font, &QComboBox::currentTextChanged, this,
            edit([f = e.Font](TODSParagraphStyle& s) { s.Font.Name = f->currentText(); }));
    connect(e.FontSize, &QComboBox::currentTextChanged, this,
            edit([f = e.FontSize](TODSParagraphStyle& s) {
                // An emptied box stores size 10, and the refill through changed then writes "10"
                // back into the box.
                s.Font.Size = NumberOr(f->currentText(), kODFSizeFallback);
            }));
    // Pairs each button with the font member it switches, so that one handler body serves all
    // four.
    const std::pair<QToolButton*, bool TMSFont::*> flags[] = {{e.Bold, &TMSFont::Bold},
                                                              {e.Italic, &TMSFont::Italic},
                                                              {e.StrikeOut, &TMSFont::StrikeOut},
                                                              {e.Underline, &TMSFont::Underline}};
    // The handlers listen to clicked, which setChecked does not emit, so filling the buttons in
    // ShowEditorStyle does not come back here. The captures are written b = b because a structured
    // binding cannot be captured by its bare name before C++20.
    for (auto [b, flag] : flags)
        connect(b, &QToolButton::clicked, this, edit([b = b, flag = flag](TODSParagraphStyle& s) {
                    s.Font.*flag = b->isChecked();
                }));
    const std::pair<QToolButton*, TODFTextAlignment> aligns[] = {{e.Left, TODFEnums::taODFLeft},
                                                                 {e.Center, TODFEnums::taODFCenter},
                                                                 {e.Right, TODFEnums::taODFRight},
                                                                 {e.Fill, TODFEnums::taODFJustify}};
    for (auto [b, alignment] : aligns)
        connect(b, &QToolButton::clicked, this,
                edit([b = b, alignment = alignment](TODSParagraphStyle& s) {
                    // A click that leaves the button up changes no alignment; the refill that
                    // follows checks the button of the stored alignment again.
                    if (b->isChecked())
                        s.Alignment = alignment;
                }));
    // Header and footer text styles have no vertical alignment and keep none.
    const std::pair<QToolButton*, TODFTextVerticalAligment> verticals[] = {
        {e.Top, TODFEnums::taODFTop},
        {e.Middle, TODFEnums::taODFMiddle},
        {e.Bottom, TODFEnums::taODFBottom}};
    for (auto [b, vertical] : verticals)
        connect(b, &QToolButton::clicked, this, edit([vertical = vertical](TODSParagraphStyle& s) {
                    // VerticalAligment is reached through the two cell types, so the style is
                    // tried as each in turn. A style that is neither passes through unchanged, and
                    // the refill still runs.
                    if (auto* c = dynamic_cast<TODSCellParagraphStyle*>(&s))
                        c->VerticalAligment = vertical;
                    else if (auto* t = dynamic_cast<TODTCellParagraphStyle*>(&s))
                        t->VerticalAligment = vertical;
                }));
    connect(e.AllowBackground, &QCheckBox::clicked, this,
            edit([c = e.AllowBackground](TODSParagraphStyle& s) {
                // The refill that follows also enables or greys the background's colour button and
                // box to match.
                s.AllowBackground = c->isChecked();
            }));
    if (e.AllowHighlight)
        connect(e.AllowHighlight, &QCheckBox::clicked, this,
                edit([c = e.AllowHighlight](TODSParagraphStyle& s) {
                    if (auto* t = dynamic_cast<TODTParagraphStyle*>(&s))
                        t->AllowHighlight = c->isChecked();
                }));
    // Connects a colour button to one colour of the focused style. The field is looked up through
    // style() when the address is asked for, so the button is not tied to the style that was
    // focused at connect time.
    auto color = [this, style, changed](QPushButton* b,
                                        std::function<TColor*(TODSParagraphStyle&)> field) {
        ConnectColor(
            b,
            [style, field] {
                TODSParagraphStyle* s = style();
                return s ? field(*s) : nullptr;
            },
            changed);
    };
    color(e.FontColor, [](TODSParagraphStyle& s) { return &s.Font.Color; });
    color(e.BackgroundColor, [](TODSParagraphStyle& s) { return &s.BackgroundColor; });
    if (e.HighlightColor)
        color(e.HighlightColor, [](TODSParagraphStyle& s) -> TColor* {
            // Null tells that this style has no highlight colour to change.
            auto* t = dynamic_cast<TODTParagraphStyle*>(&s);
            return t ? &t->HighlightColor : nullptr;
        });
}

// Fills the editor from s. With null it disables the panel and leaves the old values standing in
// the controls, but still repaints the boxes and the sample.
void TExportODFPage::ShowEditorStyle(const TODSParagraphStyle* s)
{
    const TODFEditor& e = Editor;
    EnableWithChildren(e.Panel, s != nullptr);
    if (s) {
        // The old flag is kept and put back instead of being cleared, so a call made during an
        // outer fill does not end that fill early.
        const bool filling = FFilling;
        FFilling = true;
        // setEditText emits currentTextChanged, to which ConnectEditor has tied a handler that
        // writes into the style. These lines therefore have to stay between setting and restoring
        // FFilling.
        e.Font->setEditText(s->Font.Name);
        e.FontSize->setEditText(QString::number(s->Font.Size));
        e.Bold->setChecked(s->Font.Bold);
        e.Italic->setChecked(s->Font.Italic);
        e.StrikeOut->setChecked(s->Font.StrikeOut);
        e.Underline->setChecked(s->Font.Underline);
        switch (s->Alignment) {
        case TODFEnums::taODFRight:
            e.Right->setChecked(true);
            break;
        case TODFEnums::taODFCenter:
            e.Center->setChecked(true);
            break;
        case TODFEnums::taODFJustify:
            e.Fill->setChecked(true);
            break;
        // Left also serves an alignment that has no button of its own.
        default:
            e.Left->setChecked(true);
            break;
        }
        // Stays at -1 for a style without a vertical alignment, such as the text's header and
        // footer; then no vertical button is touched.
        int vertical = -1;
        if (auto* c = dynamic_cast<const TODSCellParagraphStyle*>(s))
            vertical = c->VerticalAligment;
        else if (auto* t = dynamic_cast<const TODTCellParagraphStyle*>(s))
            vertical = t->VerticalAligment;
        if (vertical >= 0)
            (vertical == TODFEnums::taODFTop      ? e.Top
             : vertical == TODFEnums::taODFMiddle ? e.Middle
                                                  : e.Bottom)
                ->setChecked(true);
        e.AllowBackground->setChecked(s->AllowBackground);
        // This has to come after EnableWithChildren above, which would otherwise open the colour
        // controls again while the background is off.
        e.BackgroundColor->setEnabled(s->AllowBackground);
        e.BackgroundColorBox->setEnabled(s->AllowBackground);
        if (auto* t = dynamic_cast<const TODTParagraphStyle*>(s); t && e.AllowHighlight) {
            e.AllowHighlight->setChecked(t->AllowHighlight);
            e.HighlightColor->setEnabled(t->AllowHighlight);
            e.HighlightColorBox->setEnabled(t->AllowHighlight);
        }
        FFilling = filling;
    }
    // Runs for a null style too, so the boxes and the sample drop the colours of the style shown
    // before. The highlight box may be null and is skipped.
    for (QWidget* w : {e.FontColorBox, e.BackgroundColorBox, e.HighlightColorBox, e.Sample})
        if (w)
            w->update();
}

// ---------------------------------------------------------------------------------------
// The spreadsheet

TODSCellParagraphStyle* TExportODSPage::CurrentStyle() const
{
    // Gives null when no cell style is focused; the code that uses the result tests for it.
    return FocusedStyle<TODSStyleModel>(StylePage, FModel.get());
}

// Hands the focused cell style to the shared editor as its base type; the editor casts back where
// it needs the cell's own fields.
TODSParagraphStyle* TExportODSPage::EditedStyle() const
{
    return CurrentStyle();
}

// The component function is kept and called again at each use, and its result is dereferenced
// without a test, so it must give a component whenever the page works. The model has to exist
// before the style page, which receives a plain pointer to it.
TExportODSPage::TExportODSPage(std::function<THalvane4ODS*()> component, QWidget* parent)
    : TExportODFPage(parent), FComponent(std::move(component))
{
    FModel = std::make_unique<TODSStyleModel>(
        [this]() -> THalvaneODSOptions& { return FComponent()->ODSOptions(); });
    StylePage = new TExportStylePage(
        this,
        ODFConfig(QStringLiteral("ODS"), QStringLiteral("ODS_STYLE_"), QStringLiteral("sst"),
                  QStringLiteral("OpenDocument Spreadsheet style file (*.sst);;All files (*)")),
        FModel.get());
    TExportStylePage* s = StylePage;
    auto* page = new QHBoxLayout(this);
    page->addWidget(s->pcStyles, 1);
    QLabel* name = nullptr;
    edODSSheetName =
        NewFootName("laODSSheetName", QStringLiteral("Sheet Name"), "edODSSheetName", name);
    pcODSDataFormat = new QTabWidget(this);
    pcODSDataFormat->setObjectName(QStringLiteral("pcODSDataFormat"));
    CreateEditor(pcODSDataFormat, QStringLiteral("ODS"), false);
    tsODSFont = Editor.Panel;
    pcODSDataFormat->addTab(tsODSFont, QStringLiteral("Font"));
    // Created without a parent; addTab below hands it over to the tab widget.
    tsODSBorder = new QWidget;
    tsODSBorder->setObjectName(QStringLiteral("tsODSBorder"));
    // The edit has to exist before NewBorderRows, which takes it as an argument to place in its
    // rows.
    edODSBorderWidth = NewWidthEdit(tsODSBorder, QStringLiteral("edODSBorderWidth"));
    NewBorderRows(
        tsODSBorder,
        {"chODSUseBorder", "laODSBorderColor", "bODSBorderColor", "pbODSBorderColor",
         "laODSBorderWidth"},
        [this]() -> const TColor* {
            auto* st = CurrentStyle();
            // The colour box is given a colour for a solid border alone; the style keeps its
            // BorderColor either way.
            return st && st->Border.BorderStyle == TODFEnums::bsODFSolid ? &st->Border.BorderColor
                                                                         : nullptr;
        },
        QStringLiteral("Border Width"), edODSBorderWidth, chODSUseBorder, laODSBorderColor,
        bODSBorderColor, pbODSBorderColor, laODSBorderWidth);
    pcODSDataFormat->addTab(tsODSBorder, QStringLiteral("Border"));
    AddEditorColumn(page, pcODSDataFormat);
    // Nothing can be edited until a style is focused; ShowStyle opens the tabs then.
    EnableWithChildren(pcODSDataFormat, false);
}

TExportODSPage::~TExportODSPage() = default;

void TExportODSPage::ConnectControls()
{
    StylePage->OnShowStyle = [this](bool) { ShowStyle(); };
    // Both a change of focus and an edit end in ShowStyle, so the controls are refilled in one
    // place from the stored style.
    ConnectEditor([this] { ShowStyle(); });
    connect(edODSSheetName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (Live())
            FComponent()->SetSheetName(text);
    });
    connect(chODSUseBorder, &QCheckBox::clicked, this, [this](bool on) {
        TODSCellParagraphStyle* st = CurrentStyle();
        if (!Live() || !st)
            return;
        // Switching the border off leaves its colour and width in the style, so they return when
        // it is switched on again.
        st->Border.BorderStyle = on ? TODFEnums::bsODFSolid : TODFEnums::bsODFNone;
        ShowStyle();
    });
    // textEdited comes from typing and not from setText, so ShowStyle can fill the edit without
    // ending up here. The handler does not refill the edit, so a half-typed number is left alone:
    // clearing the field passes 10 to SetBorderWidth while the edit stays empty until it is left.
    connect(edODSBorderWidth, &QLineEdit::textEdited, this, [this](const QString& text) {
        TODSCellParagraphStyle* st = CurrentStyle();
        if (Live() && st)
            st->Border.SetBorderWidth(NumberOr(text, kODSWidthFallback));
    });
    // Leaving the edit shows the stored, clamped width.
    connect(edODSBorderWidth, &QLineEdit::editingFinished, this, [this] {
        if (TODSCellParagraphStyle* st = CurrentStyle())
            edODSBorderWidth->setText(QString::number(st->Border.BorderWidth()));
    });
    ConnectStyleColor<TODSCellParagraphStyle>(
        bODSBorderColor, [this] { return CurrentStyle(); },
        [](TODSCellParagraphStyle& st) { return &st.Border.BorderColor; }, {pbODSBorderColor});
}

// Brings both tabs in line with the focused style. It runs after a focus change as well as after
// an edit, so it must cope with no style at all.
void TExportODSPage::ShowStyle()
{
    const TODSCellParagraphStyle* s = CurrentStyle();
    // Strip styles take the data style's border.
    pcODSDataFormat->setTabVisible(pcODSDataFormat->indexOf(tsODSBorder),
                                   StylePage->CurrentIsBase());
    // The wide switch comes first, because ShowEditorStyle and the border part below then grey
    // single controls again. In the reverse order those would end up enabled.
    EnableWithChildren(pcODSDataFormat, s != nullptr);
    ShowEditorStyle(s);
    if (s) {
        const bool filling = FFilling;
        FFilling = true;
        const bool solid = s->Border.BorderStyle == TODFEnums::bsODFSolid;
        chODSUseBorder->setChecked(solid);
        edODSBorderWidth->setText(QString::number(s->Border.BorderWidth()));
        // The check box is left out of the list, since greying it with the rest would leave no way
        // to turn the border on again. For a border that is not solid these five are greyed,
        // though the width still shows its stored number.
        for (QWidget* w :
             std::initializer_list<QWidget*>{laODSBorderColor, bODSBorderColor, pbODSBorderColor,
                                             laODSBorderWidth, edODSBorderWidth})
            w->setEnabled(solid);
        FFilling = filling;
    }
    // Stands outside the test so that the box is repainted when the focus is lost too.
    pbODSBorderColor->update();
}

void TExportODSPage::LoadFromComponent()
{
    ShowNameAndStyles(edODSSheetName, FComponent()->SheetName());
}

// ---------------------------------------------------------------------------------------
// The text

TODTParagraphStyle* TExportODTPage::CurrentStyle() const
{
    return FocusedStyle<TODTStyleModel>(StylePage, FModel.get());
}

TODSParagraphStyle* TExportODTPage::EditedStyle() const
{
    return CurrentStyle();
}

// ShowBorder at the end already calls the component function, so the component must be available
// while the page is being built, not just once it is used.
TExportODTPage::TExportODTPage(std::function<THalvane4ODT*()> component, QWidget* parent)
    : TExportODFPage(parent), FComponent(std::move(component))
{
    FModel = std::make_unique<TODTStyleModel>(
        [this]() -> THalvaneODTOptions& { return FComponent()->ODTOptions(); });
    StylePage = new TExportStylePage(
        this,
        ODFConfig(QStringLiteral("ODT"), QStringLiteral("ODT_STYLE_"), QStringLiteral("tst"),
                  QStringLiteral("OpenDocument Format text style file (*.tst);;All files (*)")),
        FModel.get());
    TExportStylePage* t = StylePage;
    auto* page = new QHBoxLayout(this);
    page->addWidget(t->pcStyles, 1);
    QLabel* name = nullptr;
    edODTTableName =
        NewFootName("laODTTableName", QStringLiteral("Table Name"), "edODTTableName", name);
    // The border belongs to the options as a whole and not to one paragraph style, so its tab is
    // placed beside the style tabs and not in the editor.
    tsODTBorder = new QWidget;
    tsODTBorder->setObjectName(QStringLiteral("tsODTBorder"));
    edODTBorderWidth = NewWidthEdit(tsODTBorder, QStringLiteral("edODTBorderWidth"));
    NewBorderRows(
        tsODTBorder,
        {"chODTUseBorder", "laODTBorderColor", "bODTBorderColor", "pbODTBorder",
         "laODTBorderWidth"},
        [this]() -> const TColor* {
            // Read straight from the options, so the box has a colour for a solid border even when
            // no style is focused.
            TODFBorder& b = FComponent()->ODTOptions().Border;
            return b.BorderStyle == TODFEnums::bsODFSolid ? &b.BorderColor : nullptr;
        },
        QStringLiteral("Border Width"), edODTBorderWidth, chODTUseBorder, laODTBorderColor,
        bODTBorderColor, pbODTBorder, laODTBorderWidth);
    t->pcStyles->addTab(tsODTBorder, QStringLiteral("Border"));
    CreateEditor(this, QStringLiteral("ODT"), true);
    AddEditorColumn(page, Editor.Panel);
    // The editor waits for a focused style, while the border can be shown at once because it needs
    // none.
    EnableWithChildren(Editor.Panel, false);
    ShowBorder();
}

TExportODTPage::~TExportODTPage() = default;

void TExportODTPage::ConnectControls()
{
    StylePage->OnShowStyle = [this](bool) { ShowStyle(); };
    ConnectEditor([this] { ShowStyle(); });
    connect(edODTTableName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (Live())
            FComponent()->SetTableName(text);
    });
    // Fetches the border from the component at each call, so the handlers hold no reference to it
    // between events.
    auto borderOf = [this]() -> TODFBorder& { return FComponent()->ODTOptions().Border; };
    connect(chODTUseBorder, &QCheckBox::clicked, this, [this, borderOf](bool on) {
        if (!Live())
            return;
        borderOf().BorderStyle = on ? TODFEnums::bsODFSolid : TODFEnums::bsODFNone;
        // ShowBorder and not ShowStyle, as the switch changes no paragraph style.
        ShowBorder();
    });
    // As on the spreadsheet page, typing is stored without refilling the edit, but an emptied
    // field passes 1 to SetBorderWidth here, not 10.
    connect(edODTBorderWidth, &QLineEdit::textEdited, this, [this, borderOf](const QString& text) {
        if (Live())
            borderOf().SetBorderWidth(NumberOr(text, kODTWidthFallback));
    });
    connect(edODTBorderWidth, &QLineEdit::editingFinished, this, [this, borderOf] {
        // Replaces what was typed with the width the border really holds. No style test is needed,
        // since the border exists without a focused style.
        edODTBorderWidth->setText(QString::number(borderOf().BorderWidth()));
    });
    ConnectColor(
        bODTBorderColor, [borderOf] { return &borderOf().BorderColor; },
        [this] { pbODTBorder->update(); });
}

void TExportODTPage::ShowStyle()
{
    // CurrentStyle may give null here; ShowEditorStyle then disables the panel.
    ShowEditorStyle(CurrentStyle());
    pbODTBorder->update();
}

// Fills the border tab from the component. It is called on construction, on loading and after the
// border is switched, and needs the controls that NewBorderRows creates.
void TExportODTPage::ShowBorder()
{
    const TODFBorder& b = FComponent()->ODTOptions().Border;
    const bool solid = b.BorderStyle == TODFEnums::bsODFSolid;
    // Restoring the earlier value instead of false keeps an enclosing fill marked as such.
    const bool filling = FFilling;
    FFilling = true;
    chODTUseBorder->setChecked(solid);
    edODTBorderWidth->setText(QString::number(b.BorderWidth()));
    FFilling = filling;
    // The check box stays enabled here too, so that a border switched off can be switched on
    // again.
    for (QWidget* w : std::initializer_list<QWidget*>{
             laODTBorderColor, bODTBorderColor, pbODTBorder, laODTBorderWidth, edODTBorderWidth})
        w->setEnabled(solid);
    pbODTBorder->update();
}

void TExportODTPage::LoadFromComponent()
{
    // The tables' border as the component holds it (solid from the start).
    ShowBorder();
    // Receives just the name edit and the table name, which is why the border has to be shown by
    // its own call above.
    ShowNameAndStyles(edODTTableName, FComponent()->TableName());
}

} // namespace harlock
