/*
 * Builds the controls for one style and ties them to the style object in both directions. SetStyle
 * stores the pointer and ShowStyle copies the style into the controls; from then on the handlers
 * write a user's change straight into the same object and report it through OnChange, with no
 * separate apply step. FLoading, raised while ShowStyle runs, and a null FStyle both make
 * Editing() false, which keeps programmatic updates from being written back. UpdateEnabling
 * follows the format type and decides which colour and font controls can be used.
 */
#include "settingsdialogs/StyleEditFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "settingsdialogs/OptionsControls.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The sample of a border line type, drawn across an entry of the list.
QPixmap BorderSample(TSyntaxBorder::TBorderLineType type, const QColor& color)
{
    // The same size is set as the icon size in BorderTypeList, so change both together. With 60 by
    // 12 the line runs from x 2 to 58 at y 6.
    const QSize size(60, 12);
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const int y = size.height() / 2;
    const int left = 2;
    const int right = size.width() - 2;
    QPen pen(color, 1);
    switch (type) {
    case TSyntaxBorder::blNone:
        return picture;
    case TSyntaxBorder::blDash:
        pen.setStyle(Qt::DashLine);
        break;
    case TSyntaxBorder::blDot:
        pen.setStyle(Qt::DotLine);
        break;
    case TSyntaxBorder::blDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case TSyntaxBorder::blDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case TSyntaxBorder::blSolid2:
        pen.setWidth(2);
        break;
    case TSyntaxBorder::blSolid3:
        pen.setWidth(3);
        break;
    case TSyntaxBorder::blWavyLine: {
        painter.setPen(pen);
        bool up = true;
        // Two-pixel steps alternate between y and y - 2: with y at 6 the first segment goes from
        // (2,6) to (4,4), the next from (4,4) to (6,6). A segment starts where the last one ended,
        // and the bound keeps the final point at x 58.
        for (int x = left; x + 2 <= right; x += 2, up = !up)
            painter.drawLine(x, up ? y : y - 2, x + 2, up ? y - 2 : y);
        return picture;
    }
    case TSyntaxBorder::blDouble:
        painter.setPen(pen);
        painter.drawLine(left, y - 1, right, y - 1);
        painter.drawLine(left, y + 1, right, y + 1);
        return picture;
    default:
        break;
    }
    painter.setPen(pen);
    painter.drawLine(left, y, right, y);
    return picture;
}

QComboBox* BorderTypeList(QWidget* parent, const QString& name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setIconSize(QSize(60, 12));
    const QColor color = parent->palette().color(QPalette::Text);
    // The row number stands for the line type: the border handlers cast the index to
    // TBorderLineType and ShowStyle casts back. Rows must therefore follow the enum without gaps.
    // The entries carry a picture and no text.
    for (int type = TSyntaxBorder::blNone; type <= TSyntaxBorder::blDouble; ++type)
        list->addItem(QIcon(BorderSample(TSyntaxBorder::TBorderLineType(type), color)), QString());
    return list;
}

QComboBox* ItemList(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption, bool tristate = false)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setTristate(tristate);
    return box;
}

} // namespace

TStyleEditFrame::TStyleEditFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("StyleEditFrame"));
    auto* layout = Unpadded(new QGridLayout(this));

    laStyle = Named("laStyle", new QLabel(Loc("sStyle", "Style"), this));
    // The entries must keep the order of TFormatType, since the handler casts the row index to the
    // type; inserting or sorting entries here would change what gets stored. The vertical
    // alignment and capitalization lists depend on their enums in the same way.
    cbStyle = ItemList(this, QStringLiteral("cbStyle"),
                       {Loc("sDefaultSettings", "Default settings"), Loc("sCustomFont", "Custom font"),
                        Loc("sFontStyleAndColors", "Font style and colors"),
                        Loc("sBackAndForeground", "Back and foreground"), Loc("sBackgroundOnly", "Background only ")});
    laStyle->setBuddy(cbStyle);
    cbVertAlignment = ItemList(this, QStringLiteral("cbVertAlignment"),
                               {Loc("sTop", "Top"), Loc("sCenter", "Center"), Loc("sBottom", "Bottom")});
    cbCapitalization = ItemList(this, QStringLiteral("cbCapitalization"),
                                {Loc("sUnchanged", "Unchanged"), Loc("sUpperCase", "Upper case"),
                                 Loc("sLowerCase", "Lower case"), Loc("sToggleCase", "Toggle case"),
                                 Loc("sInitialCaps", "Initial caps")});
    buCustomFont =
        Named("buCustomFont", new QPushButton(Loc("sSetCustomFont", "Set Custom Font ..."), this));
    layout->addWidget(laStyle, 0, 0);
    layout->addWidget(cbStyle, 0, 1);
    layout->addWidget(new QLabel(Loc("sVerticalAlignment", "Vertical alignment"), this), 1, 0);
    layout->addWidget(cbVertAlignment, 1, 1);
    layout->addWidget(new QLabel(Loc("sCapitalization", "Capitalization"), this), 2, 0);
    layout->addWidget(cbCapitalization, 2, 1);
    layout->addWidget(buCustomFont, 3, 0, 1, 2);

    auto* fontStyle = Named("gbFontStyle", new QGroupBox(Loc("sFontStyle", " Font style "), this));
    auto* fontLayout = new QGridLayout(fontStyle);
    chBold = Check(fontStyle, QStringLiteral("chBold"), Loc("sBold", "Bold"), true);
    chItalic = Check(fontStyle, QStringLiteral("chItalic"), Loc("sItalic", "Italic"), true);
    chUnderline = Check(fontStyle, QStringLiteral("chUnderline"), Loc("sUnderline", "Underline"), true);
    chStrikeOut = Check(fontStyle, QStringLiteral("chStrikeOut"), Loc("sStrikeOut", "Strike out"), true);
    fontLayout->addWidget(chBold, 0, 0);
    fontLayout->addWidget(chItalic, 0, 1);
    fontLayout->addWidget(chUnderline, 1, 0);
    fontLayout->addWidget(chStrikeOut, 1, 1);
    chHidden = Check(this, QStringLiteral("chHidden"), Loc("sHidden", "Hidden"), true);
    chReadOnly = Check(this, QStringLiteral("chReadOnly"), Loc("sReadOnly", "Read only"), true);
    layout->addWidget(fontStyle, 4, 0, 1, 2);
    layout->addWidget(chHidden, 5, 0);
    layout->addWidget(chReadOnly, 5, 1);

    auto* borders = Named("gbBorders", new QGroupBox(Loc("sBorders", " Borders "), this));
    auto* borderLayout = new QGridLayout(borders);
    const QString sides[4] = {Loc("sLeft", "Left"), Loc("sTop", "Top"), Loc("sRight", "Right"),
                              Loc("sBottom", "Bottom")};
    const char* names[4] = {"Left", "Top", "Right", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        borderLayout->addWidget(new QLabel(sides[i], borders), i, 0);
        // Index i is the side throughout: it picks the caption, the two boxes and later
        // FStyle->Border(i), so this order must agree with the style's borders.
        cbBorderType[i] = BorderTypeList(borders, QStringLiteral("cbBorder%1").arg(QLatin1String(names[i])));
        cbBorderColor[i] = new TColorBox(borders, QStringLiteral("cbBorderColor%1").arg(QLatin1String(names[i])));
        borderLayout->addWidget(cbBorderType[i], i, 1);
        borderLayout->addWidget(cbBorderColor[i], i, 2);
    }
    chMultiLineBorder = Check(borders, QStringLiteral("chMultiLineBorder"), Loc("sMultilineBorder", "Multiline border"));
    borderLayout->addWidget(chMultiLineBorder, 4, 0, 1, 3);
    layout->addWidget(borders, 0, 2, 6, 1);

    auto colourGroup = [this](const QString& name, const QString& caption, QCheckBox*& def, TColorBox*& box) {
        auto* group = new QGroupBox(caption, this);
        group->setObjectName(name);
        auto* row = new QHBoxLayout(group);
        def = Check(group, name + QStringLiteral("Default"), Loc("sDefault", "Default"));
        box = new TColorBox(group, name + QStringLiteral("Color"));
        row->addWidget(def);
        row->addWidget(box);
        row->addStretch(1);
        return group;
    };
    layout->addWidget(colourGroup(QStringLiteral("gbForeground"), Loc("sForegroundColor", " Foreground color "),
                                  chDefForeground, cbForeground),
                      6, 0, 1, 2);
    layout->addWidget(colourGroup(QStringLiteral("gbBackground"), Loc("sBackgroundColor", " Background color "),
                                  chDefBackground, cbBackground),
                      6, 2);

    // The signal also fires when ShowStyle sets the index, hence the Editing() test; an index
    // below 0 means no row is selected. The enabling is updated before Changed, so OnChange finds
    // the controls in their new state.
    connect(cbStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!Editing() || index < 0)
            return;
        FStyle->FormatType = TSyntaxFormat::TFormatType(index);
        UpdateEnabling();
        Changed();
    });
    connect(cbVertAlignment, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!Editing() || index < 0)
            return;
        FStyle->VertAlignment = TSyntaxFormat::TVertAlignment(index);
        Changed();
    });
    connect(cbCapitalization, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!Editing() || index < 0)
            return;
        FStyle->ChangeCase = TSyntaxFormat::TChangeCase(index);
        Changed();
    });
    for (int i = 0; i < 4; ++i) {
        connect(cbBorderType[i], &QComboBox::currentIndexChanged, this, [this, i](int index) {
            if (!Editing() || index < 0)
                return;
            FStyle->Border(i)->Style = TSyntaxBorder::TBorderLineType(index);
            Changed();
        });
        cbBorderColor[i]->OnChange = [this, i](TColorBox* box) {
            if (!Editing())
                return;
            FStyle->Border(i)->Color = box->ColorValue();
            Changed();
        };
    }
    // A click never greys a box again: from grey it goes on, and on and off alternate.
    for (QCheckBox* box : {chBold, chItalic, chUnderline, chStrikeOut, chHidden, chReadOnly})
        connect(box, &QCheckBox::clicked, this, [box] {
            // A tristate box steps from unchecked to partially checked to checked. A click on an
            // unchecked box thus arrives here grey and is moved on to checked; a click on a grey
            // box already gives checked. This connection has to come before the ones below, as Qt
            // calls slots in connection order and those read the final state.
            if (box->checkState() == Qt::PartiallyChecked)
                box->setCheckState(Qt::Checked);
        });
    // Setting a state in code does not emit clicked, so neither the correction above nor ShowStyle
    // runs these handlers again.
    for (QCheckBox* box : {chBold, chItalic, chUnderline, chStrikeOut})
        connect(box, &QCheckBox::clicked, this, [this] { FontStyleClicked(); });
    connect(chHidden, &QCheckBox::clicked, this, [this] {
        if (!Editing())
            return;
        FStyle->Hidden = chHidden->checkState() == Qt::Checked;
        RebuildFormatFlags();
        Changed();
    });
    connect(chReadOnly, &QCheckBox::clicked, this, [this] {
        if (!Editing())
            return;
        FStyle->ReadOnly = chReadOnly->checkState() == Qt::Checked;
        RebuildFormatFlags();
        Changed();
    });
    connect(chMultiLineBorder, &QCheckBox::toggled, this, [this](bool on) {
        if (!Editing())
            return;
        FStyle->MultiLineBorder = on;
        Changed();
    });
    cbForeground->OnChange = [this](TColorBox* box) {
        if (!Editing())
            return;
        FStyle->Font.Color = box->ColorValue();
        Changed();
    };
    cbBackground->OnChange = [this](TColorBox* box) {
        if (!Editing())
            return;
        FStyle->BgColor = box->ColorValue();
        Changed();
    };
    // The boxes copy the Default element's colour; the UseDef flags stay as stored.
    connect(chDefForeground, &QCheckBox::toggled, this, [this](bool on) {
        cbForeground->setEnabled(!on && chDefForeground->isEnabled());
        if (!Editing())
            return;
        // Ticking writes the Default element's colour to the style but leaves the colour box
        // alone. With red in the box and black as the default, ticking stores black and unticking
        // stores red again. Without a DefaultStyle the box colour is stored both times.
        FStyle->Font.Color = on && DefaultStyle ? DefaultStyle->Font.Color : cbForeground->ColorValue();
        Changed();
    });
    connect(chDefBackground, &QCheckBox::toggled, this, [this](bool on) {
        cbBackground->setEnabled(!on && chDefBackground->isEnabled());
        if (!Editing())
            return;
        FStyle->BgColor = on && DefaultStyle ? DefaultStyle->BgColor : cbBackground->ColorValue();
        Changed();
    });
    connect(buCustomFont, &QPushButton::clicked, this, [this] { CustomFontClicked(); });
    SetStyle(nullptr);
}

// The frame edits the object it is given and keeps just the pointer, so the style has to stay
// alive while it is set here. Set DefaultStyle first: ShowStyle reads it, and a later change to it
// does not appear until the style is shown again.
void TStyleEditFrame::SetStyle(TEditorColorAttribute* style)
{
    FStyle = style;
    ShowStyle();
}

// With no style the controls keep their last contents, apart from the two Default ticks, which
// UpdateEnabling clears.
void TStyleEditFrame::ShowStyle()
{
    FLoading = true;
    if (FStyle) {
        chDefBackground->setChecked(FStyle->UseDefBackground);
        cbBackground->SetColorValue(FStyle->UseDefBackground && DefaultStyle ? DefaultStyle->BgColor
                                                                                : FStyle->BgColor);
        chDefForeground->setChecked(FStyle->UseDefForeground);
        cbForeground->SetColorValue(FStyle->UseDefForeground && DefaultStyle ? DefaultStyle->Font.Color
                                                                                : FStyle->Font.Color);
        auto show = [this](QCheckBox* box, TSyntaxFormat::TFormatFlag flag, bool value) {
            // A missing flag wins over the value: a font with fsBold but no ffBold shows a grey
            // box, meaning the style does not impose bold. With ffBold present the box shows
            // fsBold itself.
            box->setCheckState(!FStyle->FormatFlags.testFlag(flag) ? Qt::PartiallyChecked
                                                                    : value ? Qt::Checked : Qt::Unchecked);
        };
        show(chBold, TSyntaxFormat::ffBold, FStyle->Font.Style.testFlag(TFont::fsBold));
        show(chItalic, TSyntaxFormat::ffItalic, FStyle->Font.Style.testFlag(TFont::fsItalic));
        show(chUnderline, TSyntaxFormat::ffUnderline, FStyle->Font.Style.testFlag(TFont::fsUnderline));
        show(chStrikeOut, TSyntaxFormat::ffStrikeOut, FStyle->Font.Style.testFlag(TFont::fsStrikeOut));
        show(chHidden, TSyntaxFormat::ffHidden, FStyle->Hidden);
        show(chReadOnly, TSyntaxFormat::ffReadOnly, FStyle->ReadOnly);
        chMultiLineBorder->setChecked(FStyle->MultiLineBorder);
        cbStyle->setCurrentIndex(int(FStyle->FormatType));
        cbVertAlignment->setCurrentIndex(int(FStyle->VertAlignment));
        for (int i = 0; i < 4; ++i) {
            cbBorderType[i]->setCurrentIndex(int(FStyle->Border(i)->Style));
            cbBorderColor[i]->SetColorValue(FStyle->Border(i)->Color);
        }
        cbCapitalization->setCurrentIndex(int(FStyle->ChangeCase));
    }
    // Still under FLoading, so a box unticked in UpdateEnabling does not write a colour to the
    // style.
    UpdateEnabling();
    FLoading = false;
}

// The format type opens the controls in stages, each needing the one before: ftDefault allows no
// colour or font controls, ftBackGround the background, ftColor both colours, and the remaining
// types the font controls as well, with the font button kept for ftCustomFont. Enabled concerns
// just the style list and its label.
void TStyleEditFrame::UpdateEnabling()
{
    const bool shown = FStyle != nullptr;
    const TSyntaxFormat::TFormatType type = shown ? FStyle->FormatType : TSyntaxFormat::ftDefault;
    const bool styleOn = shown && FStyle->Enabled;
    laStyle->setEnabled(styleOn);
    cbStyle->setEnabled(styleOn);
    const bool background = shown && type != TSyntaxFormat::ftDefault;
    // Unticked before the lines below, which read the tick. Outside ShowStyle a change of tick
    // also runs the toggled handler, which stores the box colour and reports a change; choosing
    // ftDefault can therefore call OnChange more than once.
    if (!background)
        chDefBackground->setChecked(false);
    chDefBackground->setEnabled(background);
    cbBackground->setEnabled(background && !chDefBackground->isChecked());
    const bool foreground = background && type != TSyntaxFormat::ftBackGround;
    if (!foreground)
        chDefForeground->setChecked(false);
    chDefForeground->setEnabled(foreground);
    cbForeground->setEnabled(foreground && !chDefForeground->isChecked());
    const bool font = foreground && type != TSyntaxFormat::ftColor;
    cbVertAlignment->setEnabled(font);
    for (QCheckBox* box : {chBold, chItalic, chUnderline, chStrikeOut})
        box->setEnabled(font);
    buCustomFont->setEnabled(font && type == TSyntaxFormat::ftCustomFont);
}

void TStyleEditFrame::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TStyleEditFrame::FontStyleClicked()
{
    if (!Editing())
        return;
    // The four bits are rebuilt from their boxes together, whichever was clicked. A box still grey
    // counts as off here, while its flag stays out of FormatFlags.
    TFont::TFontStyles styles;
    styles.setFlag(TFont::fsBold, chBold->checkState() == Qt::Checked);
    styles.setFlag(TFont::fsItalic, chItalic->checkState() == Qt::Checked);
    styles.setFlag(TFont::fsUnderline, chUnderline->checkState() == Qt::Checked);
    styles.setFlag(TFont::fsStrikeOut, chStrikeOut->checkState() == Qt::Checked);
    FStyle->Font.Style = styles;
    RebuildFormatFlags();
    Changed();
}

// FormatFlags says which attributes the style imposes, separately from their values: an unchecked
// bold box sets ffBold with fsBold off, a grey one clears ffBold. Call this once a click has been
// settled, as it reads the boxes' present state.
void TStyleEditFrame::RebuildFormatFlags()
{
    // A box the user clicked is no longer grayed: its flag is imposed from now on. The
    // flags without a box stay as they are.
    TSyntaxFormat::TFormatFlags flags = FStyle->FormatFlags;
    auto set = [&flags](QCheckBox* box, TSyntaxFormat::TFormatFlag flag) {
        flags.setFlag(flag, box->checkState() != Qt::PartiallyChecked);
    };
    set(chBold, TSyntaxFormat::ffBold);
    set(chItalic, TSyntaxFormat::ffItalic);
    set(chUnderline, TSyntaxFormat::ffUnderline);
    set(chStrikeOut, TSyntaxFormat::ffStrikeOut);
    set(chHidden, TSyntaxFormat::ffHidden);
    set(chReadOnly, TSyntaxFormat::ffReadOnly);
    FStyle->FormatFlags = flags;
}

void TStyleEditFrame::CustomFontClicked()
{
    if (!Editing() || !FontChooser)
        return;
    // The chooser works on a copy, so a cancelled choice leaves the style untouched.
    TFont font;
    font.Assign(&FStyle->Font);
    if (!FontChooser(font))
        return;
    FStyle->Font.Assign(&font);
    // The chosen font may bring other style bits and another colour. ShowStyle reloads the
    // controls with the handlers held off, leaving one Changed for the whole choice. FormatFlags
    // are not rebuilt, so a grey box stays grey.
    ShowStyle();
    Changed();
}

} // namespace harlock
