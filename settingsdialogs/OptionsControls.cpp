/*
 * Provides the colour and tagged-radio controls of the options pages, with helpers that reach the
 * open forms. NamedColors is the shared table: the combo builds its items from it, and ColorName
 * turns a value into its text for both the combo and the hint of TColorBox. The combo stores the
 * colour as each item's data and ends with a custom item that opens the colour dialog; FLastIndex
 * remembers the last real colour for when that item is current. The radio group keeps a tag list
 * parallel to its items.
 */
#include "settingsdialogs/OptionsControls.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/BaseDBDependF.h"
#include "shell/BaseF.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QColorDialog>
#include <QLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QPushButton>

namespace harlock {

QPushButton* AddPushButton(QWidget* parent, QLayout* layout, const QString& name,
                           const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    layout->addWidget(button);
    return button;
}

// The search inside each top-level window is recursive, so a form that is a window of its own and
// also has a parent is found both ways. Callers must accept the same form twice.
QList<TBaseForm*> ScreenForms()
{
    QList<TBaseForm*> forms;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TBaseForm*>(top))
            forms << form;
        for (TBaseForm* inner : top->findChildren<TBaseForm*>())
            forms << inner;
    }
    return forms;
}

void AdjustFormToServer(TBaseForm* form)
{
    if (auto* child = qobject_cast<TfmBaseDBDepend*>(form))
        AdjustControlsToServer(child, child->GetDatabase(), true);
    else
        AdjustControlsToServer(form, nullptr, false);
}

namespace {

// One entry of the colour table. Plain colours hold red in the lowest byte, so 0x0000FF is Red and
// 0xFF0000 is Blue.
struct TNamedColor {
    TColor Color;
    const char* Name;
};

// The system colours by index, then the standard colours.
const TNamedColor NamedColors[] = {
    {TColor(0x80000000), "ScrollBar"},        {TColor(0x80000001), "Background"},
    {TColor(0x80000002), "ActiveCaption"},    {TColor(0x80000003), "InactiveCaption"},
    {TColor(0x80000004), "Menu"},             {TColor(0x80000005), "Window"},
    {TColor(0x80000006), "WindowFrame"},      {TColor(0x80000007), "MenuText"},
    {TColor(0x80000008), "WindowText"},       {TColor(0x80000009), "CaptionText"},
    {TColor(0x8000000A), "ActiveBorder"},     {TColor(0x8000000B), "InactiveBorder"},
    {TColor(0x8000000C), "AppWorkSpace"},     {TColor(0x8000000D), "Highlight"},
    {TColor(0x8000000E), "HighlightText"},    {TColor(0x8000000F), "BtnFace"},
    {TColor(0x80000010), "BtnShadow"},        {TColor(0x80000011), "GrayText"},
    {TColor(0x80000012), "BtnText"},          {TColor(0x80000013), "InactiveCaptionText"},
    {TColor(0x80000014), "BtnHighlight"},     {TColor(0x80000015), "3DDkShadow"},
    {TColor(0x80000016), "3DLight"},          {TColor(0x80000017), "InfoText"},
    {TColor(0x80000018), "InfoBk"},           {0x000000, "Black"},
    {0x000080, "Maroon"},                     {0x008000, "Green"},
    {0x008080, "Olive"},                      {0x800000, "Navy"},
    {0x800080, "Purple"},                     {0x808000, "Teal"},
    {0x808080, "Gray"},                       {0xC0C0C0, "Silver"},
    {0x0000FF, "Red"},                        {0x00FF00, "Lime"},
    {0x00FFFF, "Yellow"},                     {0xFF0000, "Blue"},
    {0xFF00FF, "Fuchsia"},                    {0xFFFF00, "Aqua"},
    {0xFFFFFF, "White"},
};

// Set to true on the custom item alone; on the others the role is empty, which toBool reads as
// false.
constexpr int CustomRole = Qt::UserRole + 1;

QIcon Swatch(TColor color)
{
    QPixmap picture(16, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(color == clDefault ? QColor(Qt::transparent) : ColorToQColor(color));
    // With a pen one pixel wide, a 15 by 11 rectangle covers 16 by 12 pixels, the whole picture.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(picture);
}

} // namespace

TColorComboBox::TColorComboBox(QWidget* parent, const QString& name, bool withDefault) : QComboBox(parent)
{
    setObjectName(name);
    if (withDefault)
        addItem(Swatch(clDefault), ColorName(clDefault), clDefault);
    for (const TNamedColor& named : NamedColors)
        addItem(Swatch(named.Color), QString::fromLatin1(named.Name), named.Color);
    addItem(LocalizeMessage(QStringLiteral("sCustomColor"), QStringLiteral("Custom...")));
    setItemData(count() - 1, true, CustomRole);
    // The activated signal comes from the user's choice only, so setting the index in code never
    // opens the colour dialog.
    connect(this, qOverload<int>(&QComboBox::activated), this, &TColorComboBox::Picked);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The custom item is skipped, so FLastIndex still holds the previous colour when Picked
        // runs after the index has changed.
        if (index >= 0 && !itemData(index, CustomRole).toBool())
            FLastIndex = index;
    });
}

// Looks in the table first and falls back to eight hexadecimal digits: 0xABCDEF gives "$00ABCDEF".
QString TColorComboBox::ColorName(TColor color)
{
    if (color == clDefault)
        return LocalizeMessage(QStringLiteral("sDefaultColor"), QStringLiteral("Default"));
    for (const TNamedColor& named : NamedColors)
        if (named.Color == color)
            return QString::fromLatin1(named.Name);
    return QStringLiteral("$%1").arg(uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

int TColorComboBox::IndexOf(TColor color) const
{
    // The isValid test matters because an item without data would read as 0 and pass for Black.
    for (int i = 0; i < count(); ++i)
        if (!itemData(i, CustomRole).toBool() && itemData(i).isValid() && itemData(i).toInt() == color)
            return i;
    return -1;
}

// While the custom item is current, the answer is the last real colour, or clDefault when none has
// been recorded.
TColor TColorComboBox::ColorValue() const
{
    const int index = currentIndex() >= 0 && !itemData(currentIndex(), CustomRole).toBool() ? currentIndex()
                                                                                              : FLastIndex;
    return index >= 0 ? TColor(itemData(index).toInt()) : clDefault;
}

void TColorComboBox::SetColorValue(TColor color)
{
    int index = IndexOf(color);
    if (index < 0) {
        // The new item goes just before the custom one, which must stay last. Without a Default
        // entry there are 41 named colours and the custom item is at 41; the new colour takes 41
        // and the custom item moves to 42. Setting the same colour again finds that item and adds
        // no duplicate.
        index = count() - 1;
        insertItem(index, Swatch(color), ColorName(color), color);
    }
    setCurrentIndex(index);
}

void TColorComboBox::Picked(int index)
{
    if (!itemData(index, CustomRole).toBool())
        return;
    // ColorValue falls back to FLastIndex here, so the dialog opens on the colour chosen before.
    // Cancelling selects that item again.
    const QColor start = ColorToQColor(ColorValue());
    const QColor chosen = QColorDialog::getColor(start, this);
    if (chosen.isValid())
        SetColorValue(QColorToColor(chosen));
    else if (FLastIndex >= 0)
        setCurrentIndex(FLastIndex);
}

// Tags and captions are matched by position alone, so both lists are built in one pass and the
// order must stay the same.
void TTaggedRadioGroup::SetTaggedItems(const QList<QPair<QString, int>>& items)
{
    QStringList captions;
    FTags.clear();
    for (const auto& [caption, tag] : items) {
        captions << caption;
        FTags << tag;
    }
    SetItems(captions);
}

void TTaggedRadioGroup::SelectTag(int tag)
{
    // An unknown tag gives index -1, which clears the selection.
    SetItemIndex(int(FTags.indexOf(tag)));
}

int TTaggedRadioGroup::SelectedTag() const
{
    const int index = ItemIndex();
    // The upper bound covers a tag list shorter than the items, which SetTags can produce. A tag
    // of -1 cannot be told from no selection.
    return index >= 0 && index < FTags.size() ? FTags[index] : -1;
}

TColorBox::TColorBox(QWidget* parent, const QString& name) : QToolButton(parent)
{
    setObjectName(name);
    setFixedSize(36, 18);
    ColorChooser = [this](TColor& color) {
        const QColor chosen = QColorDialog::getColor(ColorToQColor(color), this);
        if (!chosen.isValid())
            return false;
        color = QColorToColor(chosen);
        return true;
    };
    connect(this, &QToolButton::clicked, this, [this] {
        // The chooser works on a copy, so a cancelled dialog leaves the box's colour alone.
        // OnChange is called from here and not from SetColorValue, so loading a value does not
        // report a change.
        TColor color = FColor;
        if (ColorChooser && ColorChooser(color)) {
            SetColorValue(color);
            if (OnChange)
                OnChange(this);
        }
    });
}

void TColorBox::SetColorValue(TColor color)
{
    FColor = color;
    setToolTip(TColorComboBox::ColorName(color));
    update();
}

// Draws everything itself without the base class, so no button face or caption appears.
void TColorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(box, ColorToQColor(FColor));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(box.adjusted(1, 1, -1, -1));
}

} // namespace harlock
