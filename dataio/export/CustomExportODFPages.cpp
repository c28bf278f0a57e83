// The OpenDocument pages of the export wizard: the paragraph styles of the spreadsheet and
// the text component on the shared style page, with one editor built for both; the
// spreadsheet's borders per base style and the text's border of its tables.
#include "dataio/export/CustomExportF.h"
#include "dataio/export/ExportStylePage.h"

#include "exportkit/Halvane4BaseODFClass.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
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
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// These stand in when an edit holds no usable number. An emptied font size counts as 10, an
// emptied spreadsheet border width as 10 and an emptied text border width as 1.
constexpr int kODFSizeFallback = 10;
constexpr int kODSWidthFallback = 10;
constexpr int kODTWidthFallback = 1;

// The four base styles and the strips of one OpenDocument options object.
template <typename Options, typename Base> class TODFStyleModel : public TStylePageModel {
public:
    // The model keeps a function, not a reference, and calls it on every access, so it works on
    // whatever options the engine's component returns at that moment.
    explicit TODFStyleModel(std::function<Options&()> options) : O(std::move(options)) {}
    int StripCount() const override { return O().StripStylesList.Count(); }
    void AddStrip() override { O().StripStylesList.Add(); }
    void DeleteStrip(int index) override { O().StripStylesList.Delete(index); }
    void MoveStrip(int from, int to) override { O().StripStylesList.Move(from, to); }
    void ClearStrips() override { O().StripStylesList.Clear(); }
    void SaveStrip(TQIniFile& ini, int index, const QString& section) const override
    {
        O().StripStylesList.Items(index).SaveToIni(ini, section);
    }
    // Reads into the last strip of the list, so the caller must add one with AddStrip first. With
    // an empty list the index would be -1.
    void LoadStrip(TQIniFile& ini, const QString& section) override
    {
        auto& list = O().StripStylesList;
        list.Items(list.Count() - 1).LoadFromIni(ini, section);
    }
    // Base_ gives null outside 0 to 3 and the result is used unchecked here, so index must name
    // one of the four base styles. The flag argument has no effect for these formats.
    void ResetBase(int index, bool) override { Base_(index)->SetDefault(); }
    void ResetStrip(int index) override { O().StripStylesList.Items(index).SetDefault(); }
    int StripType() const override { return O().StripStyle; }
    void SetStripType(int value) override { O().StripStyle = TODFStripStyleType(value); }
    // The array order is the meaning of index and must match BaseCaptions in ODFConfig: index 2 is
    // captioned DATA and yields DataStyle. Any other index than 0 to 3 yields null.
    Base* Base_(int index) const
    {
        Options& o = O();
        Base* styles[] = {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle, &o.FooterStyle};
        return index >= 0 && index < 4 ? styles[index] : nullptr;
    }
    // Null for an index outside the list, which covers an empty list too. The pointer leads into
    // the list itself, so look it up again after strips are added, moved or deleted rather than
    // keeping it.
    Base* Strip(int index) const
    {
        auto& list = O().StripStylesList;
        return index >= 0 && index < list.Count() ? &list.Items(index) : nullptr;
    }

private:
    std::function<Options&()> O;
};

using TODSStyleModel = TODFStyleModel<THalvaneODSOptions, TODSCellParagraphStyle>;
using TODTStyleModel = TODFStyleModel<THalvaneODTOptions, TODTParagraphStyle>;

// A widget with no picture of its own: each paint event calls the given function with the full
// widget rectangle. Because that function looks up the style while painting, update() is enough to
// show a changed style.
class TODFSampleBox : public QWidget {
public:
    TODFSampleBox(QWidget* parent, std::function<void(QPainter&, const QRect&)> paint)
        : QWidget(parent), FPaint(std::move(paint))
    {
        setMinimumSize(120, 60);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FPaint(painter, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> FPaint;
};

// The validator admits digits only, so no sign or decimal point can be typed, but it also admits
// an empty text and sets no upper limit. NumberOr and SetBorderWidth deal with those cases.
QLineEdit* NewWidthEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(QStringLiteral("1"), parent);
    edit->setObjectName(name);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// Surrounding blanks are ignored. "12" gives 12, while an empty text or one too large for an int,
// such as "99999999999", fails to convert and gives the fallback.
int NumberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Fixes what both OpenDocument pages have in common; the caller supplies only the name, the
// section prefix and the style file's extension and filter.
TStylePageConfig ODFConfig(const QString& name, const QString& prefix, const QString& extension,
                           const QString& filter)
{
    TStylePageConfig config;
    config.Name = name;
    // The captions stand in the order in which TODFStyleModel::Base_ lists the styles. Changing
    // one order without the other would make a caption edit the wrong style.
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

// Finds the style behind the selected node: the page's index counts base styles or strips,
// depending on CurrentIsBase. Null means that the page is not built yet or that nothing is
// selected, and callers must test for it.
TODSCellParagraphStyle* TfmCustomExport::CurrentODSStyle() const
{
    if (!ODSStylePage || !ODSStylePage->CurrentNode())
        return nullptr;
    // The cast is unchecked. It holds because CreateODFPages puts a TODSStyleModel into FODSModel
    // before it creates the page tested above.
    auto* model = static_cast<TODSStyleModel*>(FODSModel.get());
    const int index = ODSStylePage->CurrentIndex();
    return ODSStylePage->CurrentIsBase() ? model->Base_(index) : model->Strip(index);
}

// Works as CurrentODSStyle does, on the text page and its own model.
TODTParagraphStyle* TfmCustomExport::CurrentODTStyle() const
{
    if (!ODTStylePage || !ODTStylePage->CurrentNode())
        return nullptr;
    auto* model = static_cast<TODTStyleModel*>(FODTModel.get());
    const int index = ODTStylePage->CurrentIndex();
    return ODTStylePage->CurrentIsBase() ? model->Base_(index) : model->Strip(index);
}

// Builds the controls but connects no style handlers; ConnectODFEditor does that and ShowODFStyle
// fills them. The style function is copied into the swatches and the sample and called when they
// need it, so it must stay callable as long as the panel lives and may return null. With highlight
// set the editor is the text one: it gains the highlight row and draws text samples.
TfmCustomExport::TODFEditor
TfmCustomExport::CreateODFEditor(QWidget* parent, const QString& prefix, bool highlight,
                                 std::function<TODSParagraphStyle*()> style)
{
    TODFEditor e;
    e.Panel = new QWidget(parent);
    e.Panel->setObjectName(QStringLiteral("pa%1Style").arg(prefix));
    auto* grid = new QGridLayout(e.Panel);
    // Joins the format prefix and the part, and the callers put the control's kind in front: for
    // "ODS" and "FontColor" the button becomes bODSFontColor and its swatch pbODSFontColor.
    auto name = [&prefix](const char* part) {
        return QStringLiteral("%1%2").arg(prefix, QLatin1String(part));
    };
    NewFontRows(e.Panel, grid, prefix, {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72},
                e.Font, e.FontSize);
    // Digits only, yet the box can still be emptied; ConnectODFEditor then stores the fallback
    // size.
    e.FontSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e.FontSize));
    e.FontColor = new QPushButton(QStringLiteral("Font color"), e.Panel);
    e.FontColor->setObjectName(QLatin1String("b") + name("FontColor"));
    e.FontColorBox = NewColorSwatch(e.Panel, e.FontColor, QLatin1String("pb") + name("FontColor"),
                               [style]() -> const TColor* {
                                   auto* s = style();
                                   return s ? &s->Font.Color : nullptr;
                               });
    grid->addWidget(e.FontColor, 2, 0, 1, 2);
    grid->addWidget(e.FontColorBox, 2, 2);
    auto button = [&](const char* part, const QString& caption) {
        return NewStyleToolButton(e.Panel, QLatin1String("b") + name(part), caption);
    };
    // Lays one line of buttons across the grid's four columns. A grouped line becomes exclusive
    // through QButtonGroup and starts with its first button checked, so alignment begins at Left
    // and Top; an ungrouped line lets Bold and Italic be on together.
    auto row = [&](int at, std::initializer_list<QToolButton*> buttons, bool grouped) {
        auto* line = new QHBoxLayout;
        QButtonGroup* group = grouped ? new QButtonGroup(e.Panel) : nullptr;
        for (QToolButton* b : buttons) {
            if (group)
                group->addButton(b);
            line->addWidget(b);
        }
        if (group)
            (*buttons.begin())->setChecked(true);
        line->addStretch();
        grid->addLayout(line, at, 0, 1, 4);
    };
    e.Bold = button("FontBold", QStringLiteral("Bold"));
    e.Italic = button("FontItalic", QStringLiteral("Italic"));
    e.StrikeOut = button("FontStrikeOut", QStringLiteral("Strike Out"));
    e.Underline = button("FontUnderline", QStringLiteral("Underlined"));
    row(3, {e.Bold, e.Italic, e.StrikeOut, e.Underline}, false);
    e.Left = button("FontLeft", QStringLiteral("Left"));
    e.Center = button("FontCenter", QStringLiteral("Center"));
    e.Right = button("FontRight", QStringLiteral("Right"));
    e.Fill = button("FontFill", QStringLiteral("Justify"));
    row(4, {e.Left, e.Center, e.Right, e.Fill}, true);
    // The object names of the vertical buttons differ between the formats, for example bODTFontTop
    // against bODSFontVerticalTop, so code that finds controls by name cannot just swap the
    // prefix.
    e.Top = button(highlight ? "FontTop" : "FontVerticalTop", QStringLiteral("Top"));
    e.Middle = button(highlight ? "FontMiddle" : "FontVerticalCenter", QStringLiteral("Center"));
    e.Bottom = button(highlight ? "FontBottom" : "FontVerticalBottom", QStringLiteral("Bottom"));
    row(5, {e.Top, e.Middle, e.Bottom}, true);
    e.BackgroundColor = new QPushButton(QStringLiteral("Background Color"), e.Panel);
    e.BackgroundColor->setObjectName(QLatin1String("b") + name("BackgroundColor"));
    e.BackgroundColorBox =
        NewColorSwatch(e.Panel, e.BackgroundColor, QLatin1String("pb") + name("BackgroundColor"),
                  [style]() -> const TColor* {
                      auto* s = style();
                      // A null colour stands both for no selected style and for a background that
                      // is switched off; the stored colour itself survives the switch.
                      return s && s->AllowBackground ? &s->BackgroundColor : nullptr;
                  });
    e.AllowBackground = new QCheckBox(QStringLiteral("Background"), e.Panel);
    e.AllowBackground->setObjectName(QLatin1String("ch") + name("AllowBackground"));
    grid->addWidget(e.BackgroundColor, 6, 0, 1, 2);
    grid->addWidget(e.BackgroundColorBox, 6, 2);
    grid->addWidget(e.AllowBackground, 6, 3);
    // Only the text editor gets this row. ConnectODFEditor and ShowODFStyle therefore test the
    // highlight pointers before they use them.
    if (highlight) {
        e.HighlightColor = new QPushButton(QStringLiteral("Highlight Color"), e.Panel);
        e.HighlightColor->setObjectName(QLatin1String("b") + name("HighlightColor"));
        e.HighlightColorBox =
            NewColorSwatch(e.Panel, e.HighlightColor, QLatin1String("pb") + name("HighlightColor"),
                      [style]() -> const TColor* {
                          // The getter hands out the common base type, so the cast is needed to
                          // reach the highlight fields, which belong to the text style.
                          auto* s = dynamic_cast<TODTParagraphStyle*>(style());
                          return s && s->AllowHighlight ? &s->HighlightColor : nullptr;
                      });
        e.AllowHighlight = new QCheckBox(QStringLiteral("Highlight"), e.Panel);
        e.AllowHighlight->setObjectName(QLatin1String("ch") + name("AllowHighlight"));
        grid->addWidget(e.HighlightColor, 7, 0, 1, 2);
        grid->addWidget(e.HighlightColorBox, 7, 2);
        grid->addWidget(e.AllowHighlight, 7, 3);
    }
    // The style is looked up on each paint, so the sample follows the selection without being told
    // of it. With no style, or one of a type that does not fit the editor, nothing is drawn.
    e.Sample = new TODFSampleBox(e.Panel, [style, highlight](QPainter& painter, const QRect& box) {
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
    // The sample's row takes all the spare height and the control rows above keep their natural
    // size.
    grid->setRowStretch(8, 1);
    return e;
}

// The editor's controls change the style being edited; changed follows every change.
void TfmCustomExport::ConnectODFEditor(const TODFEditor& e,
                                       std::function<TODSParagraphStyle*()> style,
                                       std::function<void()> changed)
{
    // Wraps a change to a style into a slot. The slot finds the selected style when the event
    // arrives, not when it is connected, and does nothing while the controls are being filled or
    // when no style is selected. The change must come before changed(), because the wizard's
    // callbacks reload the controls from the style and would otherwise put the old value back.
    auto edit = [this, style, changed](std::function<void(TODSParagraphStyle&)> change) {
        return [this, style, changed, change] {
            TODSParagraphStyle* s = style();
            if (Quiet() || !s)
                return;
            change(*s);
            changed();
        };
    };
    // currentTextChanged also fires when ShowODFStyle sets the text from code. The Quiet test in
    // the wrapper keeps such events from being written back as if they were edits.
    connect(e.Font, &QComboBox::currentTextChanged, this,
            edit([f = e.Font](TODSParagraphStyle& s) { s.Font.Name = f->currentText(); }));
    connect(e.FontSize, &QComboBox::currentTextChanged, this,
            edit([f = e.FontSize](TODSParagraphStyle& s) {
                // Emptying the box stores 10, and the refresh that follows writes 10 back into the
                // box.
                s.Font.Size = NumberOr(f->currentText(), kODFSizeFallback);
            }));
    // Pairs the four font buttons with the TMSFont members they switch, so one loop connects them
    // all. The lambda copies the pair's parts by initialiser because C++17 does not let a lambda
    // capture structured bindings directly.
    const std::pair<QToolButton*, bool TMSFont::*> flags[] = {{e.Bold, &TMSFont::Bold},
                                                              {e.Italic, &TMSFont::Italic},
                                                              {e.StrikeOut, &TMSFont::StrikeOut},
                                                              {e.Underline, &TMSFont::Underline}};
    for (auto [b, flag] : flags)
        connect(b, &QToolButton::clicked, this,
                edit([b = b, flag = flag](TODSParagraphStyle& s) { s.Font.*flag = b->isChecked(); }));
    const std::pair<QToolButton*, TODFTextAlignment> aligns[] = {{e.Left, TODFEnums::taODFLeft},
                                                                 {e.Center, TODFEnums::taODFCenter},
                                                                 {e.Right, TODFEnums::taODFRight},
                                                                 {e.Fill, TODFEnums::taODFJustify}};
    // The handlers use clicked, which setChecked does not raise, so showing a style cannot change
    // its alignment. The button is tested so that only the one now checked in its group stores a
    // value.
    for (auto [b, alignment] : aligns)
        connect(b, &QToolButton::clicked, this, edit([b = b, alignment = alignment](TODSParagraphStyle& s) {
                    if (b->isChecked())
                        s.Alignment = alignment;
                }));
    // Header and footer text styles have no vertical alignment and keep none.
    const std::pair<QToolButton*, TODFTextVerticalAligment> verticals[] = {
        {e.Top, TODFEnums::taODFTop},
        {e.Middle, TODFEnums::taODFMiddle},
        {e.Bottom, TODFEnums::taODFBottom}};
    // The spreadsheet's cell style and the text's cell style both have this field, but the common
    // base type does not offer it here, hence a cast for each.
    for (auto [b, vertical] : verticals)
        connect(b, &QToolButton::clicked, this, edit([vertical = vertical](TODSParagraphStyle& s) {
                    if (auto* c = dynamic_cast<TODSCellParagraphStyle*>(&s))
                        c->VerticalAligment = vertical;
                    else if (auto* t = dynamic_cast<TODTCellParagraphStyle*>(&s))
                        t->VerticalAligment = vertical;
                }));
    connect(e.AllowBackground, &QCheckBox::clicked, this,
            edit([c = e.AllowBackground](TODSParagraphStyle& s) {
                s.AllowBackground = c->isChecked();
            }));
    if (e.AllowHighlight)
        connect(e.AllowHighlight, &QCheckBox::clicked, this,
                edit([c = e.AllowHighlight](TODSParagraphStyle& s) {
                    if (auto* t = dynamic_cast<TODTParagraphStyle*>(&s))
                        t->AllowHighlight = c->isChecked();
                }));
    // Gives a colour button a way to the colour it edits. The field is resolved through the style
    // selected at that time, and null tells that there is none.
    auto color = [this, style, changed](QPushButton* b,
                                        std::function<TColor*(TODSParagraphStyle&)> field) {
        ConnectColorButton(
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
            // Null again for a style without highlight fields, so the button has no colour to
            // change.
            auto* t = dynamic_cast<TODTParagraphStyle*>(&s);
            return t ? &t->HighlightColor : nullptr;
        });
}

// Copies a style into the controls of its editor. A null style disables the panel and leaves the
// last values standing in it.
void TfmCustomExport::ShowODFStyle(const TODFEditor& e, const TODSParagraphStyle* s)
{
    // This must run before the lines below: it sets the state of the whole panel, and would
    // otherwise enable again the colour buttons that are switched off for a style without
    // background or highlight.
    EnableWithChildren(e.Panel, s != nullptr);
    if (s) {
        // The earlier value is kept and restored instead of setting false, so a call made while an
        // outer fill is running does not end that fill's protection early.
        const bool filling = FFilling;
        FFilling = true;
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
        default:
            e.Left->setChecked(true);
            break;
        }
        // -1 marks a style without a vertical alignment. The three buttons then keep the state
        // they had for the style shown before.
        int vertical = -1;
        if (auto* c = dynamic_cast<const TODSCellParagraphStyle*>(s))
            vertical = c->VerticalAligment;
        else if (auto* t = dynamic_cast<const TODTCellParagraphStyle*>(s))
            vertical = t->VerticalAligment;
        // Whatever is neither top nor middle shows as Bottom.
        if (vertical >= 0)
            (vertical == TODFEnums::taODFTop      ? e.Top
             : vertical == TODFEnums::taODFMiddle ? e.Middle
                                                  : e.Bottom)
                ->setChecked(true);
        e.AllowBackground->setChecked(s->AllowBackground);
        e.BackgroundColor->setEnabled(s->AllowBackground);
        e.BackgroundColorBox->setEnabled(s->AllowBackground);
        // Both conditions matter: the style must have a highlight and the editor must have the row
        // for it.
        if (auto* t = dynamic_cast<const TODTParagraphStyle*>(s); t && e.AllowHighlight) {
            e.AllowHighlight->setChecked(t->AllowHighlight);
            e.HighlightColor->setEnabled(t->AllowHighlight);
            e.HighlightColorBox->setEnabled(t->AllowHighlight);
        }
        FFilling = filling;
    }
    // Runs for a null style too, so the swatches and the sample drop the colours of the style that
    // was selected before. The spreadsheet editor has no highlight swatch, hence the null test.
    for (QWidget* w : {e.FontColorBox, e.BackgroundColorBox, e.HighlightColorBox, e.Sample})
        if (w)
            w->update();
}

// Shows the selected spreadsheet style in both tabs. It serves a new selection as well as the
// refresh after an edit, so it must not change the style.
void TfmCustomExport::ShowODSStyle()
{
    const TODSCellParagraphStyle* s = CurrentODSStyle();
    // Strip styles take the data style's border.
    pcODSDataFormat->setTabVisible(pcODSDataFormat->indexOf(tsODSBorder),
                                   ODSStylePage->CurrentIsBase());
    // The order goes from the whole to the parts: first all tabs, then the font panel, then the
    // border controls, whose own state depends on a solid border.
    EnableWithChildren(pcODSDataFormat, s != nullptr);
    ShowODFStyle(ODSEditor, s);
    if (s) {
        const bool filling = FFilling;
        FFilling = true;
        // Any border style other than solid counts as no border; colour and width stay stored but
        // cannot be edited.
        const bool solid = s->Border.BorderStyle == TODFEnums::bsODFSolid;
        chODSUseBorder->setChecked(solid);
        edODSBorderWidth->setText(QString::number(s->Border.BorderWidth()));
        for (QWidget* w :
             std::initializer_list<QWidget*>{laODSBorderColor, bODSBorderColor, pbODSBorderColor,
                                             laODSBorderWidth, edODSBorderWidth})
            w->setEnabled(solid);
        FFilling = filling;
    }
    pbODSBorderColor->update();
}

// The border of the text format is one setting for its tables and not part of the selected style,
// so its swatch is only repainted here; ShowODTBorder fills its controls.
void TfmCustomExport::ShowODTStyle()
{
    ShowODFStyle(ODTEditor, CurrentODTStyle());
    pbODTBorder->update();
}

// Reads the border straight from the component's options, needing no selected style. That is why
// CreateODFPages can call it before anything is selected.
void TfmCustomExport::ShowODTBorder()
{
    const TODFBorder& b = FEngine->ODTComponent()->ODTOptions().Border;
    const bool solid = b.BorderStyle == TODFEnums::bsODFSolid;
    const bool filling = FFilling;
    FFilling = true;
    chODTUseBorder->setChecked(solid);
    edODTBorderWidth->setText(QString::number(b.BorderWidth()));
    FFilling = filling;
    for (QWidget* w : std::initializer_list<QWidget*>{
             laODTBorderColor, bODTBorderColor, pbODTBorder, laODTBorderWidth, edODTBorderWidth})
        w->setEnabled(solid);
    pbODTBorder->update();
}

// Builds both pages from the same parts. The engine and the tabs tsODS and tsODT must exist
// beforehand. For either format the model comes first, since the page receives a bare pointer to
// it, then the page, then the editor; the handlers are connected last, when all the controls they
// touch are there.
void TfmCustomExport::CreateODFPages()
{
    // The spreadsheet.
    FODSModel = std::make_unique<TODSStyleModel>(
        [this]() -> THalvaneODSOptions& { return FEngine->ODSComponent()->ODSOptions(); });
    ODSStylePage = new TExportStylePage(
        tsODS,
        ODFConfig(QStringLiteral("ODS"), QStringLiteral("ODS_STYLE_"), QStringLiteral("sst"),
                  QStringLiteral("OpenDocument Spreadsheet style file (*.sst);;All files (*)")),
        FODSModel.get());
    TExportStylePage* s = ODSStylePage;
    auto* odsPage = new QHBoxLayout(tsODS);
    odsPage->addWidget(s->pcStyles, 1);
    // The sheet name sits under the base styles, on that tab of the style page, because it belongs
    // to the whole sheet and not to one style.
    auto* odsName = new QLabel(QStringLiteral("Sheet Name"), s->tsBaseStyles);
    odsName->setObjectName(QStringLiteral("laODSSheetName"));
    edODSSheetName = new QLineEdit(s->tsBaseStyles);
    edODSSheetName->setObjectName(QStringLiteral("edODSSheetName"));
    s->BaseFoot->addWidget(odsName);
    s->BaseFoot->addWidget(edODSSheetName);
    // One getter serves drawing and editing alike, so the swatches, the sample and the handlers
    // agree on which style is meant.
    auto odsStyle = [this]() -> TODSParagraphStyle* { return CurrentODSStyle(); };
    pcODSDataFormat = new QTabWidget(tsODS);
    pcODSDataFormat->setObjectName(QStringLiteral("pcODSDataFormat"));
    ODSEditor = CreateODFEditor(pcODSDataFormat, QStringLiteral("ODS"), false, odsStyle);
    tsODSFont = ODSEditor.Panel;
    pcODSDataFormat->addTab(tsODSFont, QStringLiteral("Font"));
    // Created without a parent; addTab below hands it to the tab widget, which then owns it.
    tsODSBorder = new QWidget;
    tsODSBorder->setObjectName(QStringLiteral("tsODSBorder"));
    auto* odsBorder = new QGridLayout(tsODSBorder);
    chODSUseBorder = new QCheckBox(QStringLiteral("Use Border"), tsODSBorder);
    chODSUseBorder->setObjectName(QStringLiteral("chODSUseBorder"));
    laODSBorderColor = new QLabel(QStringLiteral("Border Color"), tsODSBorder);
    laODSBorderColor->setObjectName(QStringLiteral("laODSBorderColor"));
    bODSBorderColor = new QPushButton(QStringLiteral("..."), tsODSBorder);
    bODSBorderColor->setObjectName(QStringLiteral("bODSBorderColor"));
    // The swatch has a colour only for a selected style with a solid border, matching the enabled
    // state that ShowODSStyle gives it.
    pbODSBorderColor = NewColorSwatch(tsODSBorder, bODSBorderColor, QStringLiteral("pbODSBorderColor"),
                                 [this]() -> const TColor* {
                                     auto* st = CurrentODSStyle();
                                     return st && st->Border.BorderStyle == TODFEnums::bsODFSolid
                                                ? &st->Border.BorderColor
                                                : nullptr;
                                 });
    laODSBorderWidth = new QLabel(QStringLiteral("Border Width"), tsODSBorder);
    laODSBorderWidth->setObjectName(QStringLiteral("laODSBorderWidth"));
    edODSBorderWidth = NewWidthEdit(tsODSBorder, QStringLiteral("edODSBorderWidth"));
    odsBorder->addWidget(chODSUseBorder, 0, 0, 1, 3);
    odsBorder->addWidget(laODSBorderColor, 1, 0);
    odsBorder->addWidget(bODSBorderColor, 1, 1);
    odsBorder->addWidget(pbODSBorderColor, 1, 2);
    odsBorder->addWidget(laODSBorderWidth, 2, 0);
    odsBorder->addWidget(edODSBorderWidth, 2, 1, 1, 2);
    odsBorder->setRowStretch(3, 1);
    pcODSDataFormat->addTab(tsODSBorder, QStringLiteral("Border"));
    auto* odsRight = new QVBoxLayout;
    odsRight->addWidget(pcODSDataFormat, 1);
    auto* odsResets = new QHBoxLayout;
    odsResets->addStretch();
    // The reset buttons are made by the style page but placed here, below the editor.
    odsResets->addWidget(s->bResetItem);
    odsResets->addWidget(s->bResetAll);
    odsRight->addLayout(odsResets);
    odsPage->addLayout(odsRight, 1);
    // Nothing is selected yet. ShowODSStyle enables the tabs once there is a style to edit.
    EnableWithChildren(pcODSDataFormat, false);

    // The text.
    FODTModel = std::make_unique<TODTStyleModel>(
        [this]() -> THalvaneODTOptions& { return FEngine->ODTComponent()->ODTOptions(); });
    ODTStylePage = new TExportStylePage(
        tsODT,
        ODFConfig(QStringLiteral("ODT"), QStringLiteral("ODT_STYLE_"), QStringLiteral("tst"),
                  QStringLiteral("OpenDocument Format text style file (*.tst);;All files (*)")),
        FODTModel.get());
    TExportStylePage* t = ODTStylePage;
    auto* odtPage = new QHBoxLayout(tsODT);
    odtPage->addWidget(t->pcStyles, 1);
    auto* odtName = new QLabel(QStringLiteral("Table Name"), t->tsBaseStyles);
    odtName->setObjectName(QStringLiteral("laODTTableName"));
    edODTTableName = new QLineEdit(t->tsBaseStyles);
    edODTTableName->setObjectName(QStringLiteral("edODTTableName"));
    t->BaseFoot->addWidget(odtName);
    t->BaseFoot->addWidget(edODTTableName);
    // Goes among the style page's own tabs and not beside the font controls as for the
    // spreadsheet, since this border does not vary with the selected style.
    tsODTBorder = new QWidget;
    tsODTBorder->setObjectName(QStringLiteral("tsODTBorder"));
    auto* odtBorder = new QGridLayout(tsODTBorder);
    chODTUseBorder = new QCheckBox(QStringLiteral("Use Border"), tsODTBorder);
    chODTUseBorder->setObjectName(QStringLiteral("chODTUseBorder"));
    laODTBorderColor = new QLabel(QStringLiteral("Border Color"), tsODTBorder);
    laODTBorderColor->setObjectName(QStringLiteral("laODTBorderColor"));
    bODTBorderColor = new QPushButton(QStringLiteral("..."), tsODTBorder);
    bODTBorderColor->setObjectName(QStringLiteral("bODTBorderColor"));
    pbODTBorder = NewColorSwatch(
        tsODTBorder, bODTBorderColor, QStringLiteral("pbODTBorder"), [this]() -> const TColor* {
            TODFBorder& b = FEngine->ODTComponent()->ODTOptions().Border;
            return b.BorderStyle == TODFEnums::bsODFSolid ? &b.BorderColor : nullptr;
        });
    laODTBorderWidth = new QLabel(QStringLiteral("Border Width"), tsODTBorder);
    laODTBorderWidth->setObjectName(QStringLiteral("laODTBorderWidth"));
    edODTBorderWidth = NewWidthEdit(tsODTBorder, QStringLiteral("edODTBorderWidth"));
    odtBorder->addWidget(chODTUseBorder, 0, 0, 1, 3);
    odtBorder->addWidget(laODTBorderColor, 1, 0);
    odtBorder->addWidget(bODTBorderColor, 1, 1);
    odtBorder->addWidget(pbODTBorder, 1, 2);
    odtBorder->addWidget(laODTBorderWidth, 2, 0);
    odtBorder->addWidget(edODTBorderWidth, 2, 1, 1, 2);
    odtBorder->setRowStretch(3, 1);
    t->pcStyles->addTab(tsODTBorder, QStringLiteral("Border"));
    auto odtStyle = [this]() -> TODSParagraphStyle* { return CurrentODTStyle(); };
    // The text editor has a single panel, so it stands in the right column directly, without a tab
    // widget around it.
    ODTEditor = CreateODFEditor(tsODT, QStringLiteral("ODT"), true, odtStyle);
    auto* odtRight = new QVBoxLayout;
    odtRight->addWidget(ODTEditor.Panel, 1);
    auto* odtResets = new QHBoxLayout;
    odtResets->addStretch();
    odtResets->addWidget(t->bResetItem);
    odtResets->addWidget(t->bResetAll);
    odtRight->addLayout(odtResets);
    odtPage->addLayout(odtRight, 1);
    EnableWithChildren(ODTEditor.Panel, false);
    ShowODTBorder();

    // Handlers.
    AskStyleFileNames(s);
    AskStyleFileNames(t);
    // The flag that the page passes is not needed: the show methods look the selection up
    // themselves.
    s->OnShowStyle = [this](bool) { ShowODSStyle(); };
    t->OnShowStyle = [this](bool) { ShowODTStyle(); };
    // The whole editor is shown again after a change. Checking Background, for instance, thereby
    // enables its colour button and swatch at once.
    ConnectODFEditor(ODSEditor, odsStyle, [this] { ShowODSStyle(); });
    ConnectODFEditor(ODTEditor, odtStyle, [this] { ShowODTStyle(); });
    // textChanged also fires when FillODSPage sets the name, so Quiet keeps the engine's own name
    // from being sent back to it.
    connect(edODSSheetName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!Quiet())
            FEngine->ODSOptionsEx()->SetSheetName(text);
    });
    connect(edODTTableName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!Quiet())
            FEngine->ODTOptionsEx()->SetTableName(text);
    });
    // Showing the style again switches the colour and width controls along with the box.
    connect(chODSUseBorder, &QCheckBox::clicked, this, [this](bool on) {
        TODSCellParagraphStyle* st = CurrentODSStyle();
        if (Quiet() || !st)
            return;
        st->Border.BorderStyle = on ? TODFEnums::bsODFSolid : TODFEnums::bsODFNone;
        ShowODSStyle();
    });
    // textEdited fires for typing only, not for setText. The width is stored at each keystroke but
    // the edit is left alone, so the user can empty it and type on; meanwhile the fallback of 10
    // goes through SetBorderWidth.
    connect(edODSBorderWidth, &QLineEdit::textEdited, this, [this](const QString& text) {
        TODSCellParagraphStyle* st = CurrentODSStyle();
        if (!Quiet() && st)
            st->Border.SetBorderWidth(NumberOr(text, kODSWidthFallback));
    });
    // Leaving the edit shows the stored, clamped width.
    connect(edODSBorderWidth, &QLineEdit::editingFinished, this, [this] {
        // With no selected style there is no width to show and the text stays as it is.
        if (TODSCellParagraphStyle* st = CurrentODSStyle())
            edODSBorderWidth->setText(QString::number(st->Border.BorderWidth()));
    });
    ConnectColorButton(
        bODSBorderColor,
        [this]() -> TColor* {
            TODSCellParagraphStyle* st = CurrentODSStyle();
            return st ? &st->Border.BorderColor : nullptr;
        },
        [this] { pbODSBorderColor->update(); });
    // The return type is spelled out because a plain lambda would return a copy of the border, and
    // the handlers below would change that copy instead of the component's options.
    auto odtBorderOf = [this]() -> TODFBorder& {
        return FEngine->ODTComponent()->ODTOptions().Border;
    };
    connect(chODTUseBorder, &QCheckBox::clicked, this, [this, odtBorderOf](bool on) {
        if (Quiet())
            return;
        odtBorderOf().BorderStyle = on ? TODFEnums::bsODFSolid : TODFEnums::bsODFNone;
        ShowODTBorder();
    });
    // As for the spreadsheet, typing stores the width without touching the edit; an empty text
    // counts as 1 here, and leaving the edit shows what was stored.
    connect(edODTBorderWidth, &QLineEdit::textEdited, this,
            [this, odtBorderOf](const QString& text) {
                if (!Quiet())
                    odtBorderOf().SetBorderWidth(NumberOr(text, kODTWidthFallback));
            });
    connect(edODTBorderWidth, &QLineEdit::editingFinished, this, [this, odtBorderOf] {
        edODTBorderWidth->setText(QString::number(odtBorderOf().BorderWidth()));
    });
    ConnectColorButton(
        bODTBorderColor, [odtBorderOf] { return &odtBorderOf().BorderColor; },
        [this] { pbODTBorder->update(); });
}

// Loads the page from the engine. Only the name is written under the flag, because its textChanged
// handler would otherwise take it for an edit; the flag is back at its former value when the style
// page fills itself.
void TfmCustomExport::FillODSPage()
{
    const bool filling = FFilling;
    FFilling = true;
    edODSSheetName->setText(FEngine->ODSComponent()->SheetName());
    FFilling = filling;
    ODSStylePage->Fill();
}

// Follows FillODSPage, with one step more: the table border lies outside the styles and has to be
// shown separately.
void TfmCustomExport::FillODTPage()
{
    const bool filling = FFilling;
    FFilling = true;
    edODTTableName->setText(FEngine->ODTComponent()->TableName());
    FFilling = filling;
    // The tables' border as the component holds it (solid from the start).
    ShowODTBorder();
    ODTStylePage->Fill();
}

} // namespace harlock
