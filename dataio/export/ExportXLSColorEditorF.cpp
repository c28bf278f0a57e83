/*
 * Lets the user pick one of 40 workbook colours in a modal dialog and hands back its palette
 * index. SelectXLSColor creates the form, puts the caller's index into it, runs it and reads the
 * result before deleting it. The grid keeps no state of its own: it turns pointer positions into
 * indices, passes them to the dialog and paints from the dialog's SelectedIndex. An index past the
 * swatches can be stored and returned, but it has no colour, name or frame here.
 */
#include "dataio/export/ExportXLSColorEditorF.h"

#include "exportkit/Halvane4XLSFormat.h"
#include "foundation/locale/FormLocalizer.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <array>

namespace harlock {

namespace {

// A 16-pixel swatch with 3 pixels on both sides fills the 22-pixel cell: 3 + 16 + 3.
constexpr int kSwatch = 16;
constexpr int kSwatchInset = 3;
// Eight columns of 22 pixels make 176, plus one; the height is five rows of 22.
constexpr int kBoxWidth = 177;
constexpr int kBoxHeight = 110;
constexpr int kClientWidth = 177;
constexpr int kClientHeight = 156;

const std::array<const char*, TXlsPaletteBox::kSwatchCount> kXlsColorNames = {
    "Black",      "Brown",        "Olive Green",  "Dark Green",      "Dark Teal",
    "Dark Blue",  "Indigo",       "Gray-80%",     "Dark Red",        "Orange",
    "Dark Yellow", "Green",       "Teal",         "Blue",            "Blue-Gray",
    "Gray-50%",   "Red",          "Light Orange", "Lime",            "Sea Green",
    "Aqua",       "Light Blue",   "Violet",       "Gray-40%",        "Pink",
    "Gold",       "Yellow",       "Bright Green", "Turquoise",       "Sky Blue",
    "Plum",       "Gray-25%",     "Rose",         "Tan",             "Light Yellow",
    "Liht Green", "Light Turquoise", "Pale Blue", "Lavender",        "White"};

// The name table is sized by the grid and the colours come from the XLS palette, so both counts
// must stay equal.
static_assert(TXlsPaletteBox::kSwatchCount == kXlsColorCount);

// Unpacks 0xRRGGBB: 0x336699 gives red 51, green 102, blue 153. The index must belong to a swatch.
QColor SwatchColor(int index)
{
    const uint32_t rgb = XlsColorRGB(TxlsColor(index));
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

void DrawSwatch(QPainter& painter, int index)
{
    const QRect cell = TXlsPaletteBox::CellRect(index);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(SwatchColor(index));
    // A one-pixel pen makes drawRect cover one pixel more than the size given, so 15 yields 16.
    painter.drawRect(cell.left() + kSwatchInset, cell.top() + kSwatchInset, kSwatch - 1, kSwatch - 1);
}

} // namespace

QString XlsColorName(int index)
{
    if (index < 0 || index >= TXlsPaletteBox::kSwatchCount)
        return {};
    return QString::fromLatin1(kXlsColorNames[size_t(index)]);
}

TXlsPaletteBox::TXlsPaletteBox(TfmExportXLSColorEditor* editor) : QWidget(editor), FEditor(editor)
{
    setObjectName(QStringLiteral("pbColors"));
    setFixedSize(kBoxWidth, kBoxHeight);
    setMouseTracking(true);
}

// Column plus eight times the row: point (50, 30) lies in column 2 of row 1 and gives 10. A
// negative coordinate gives the last palette index, which has no swatch, so a click there selects
// nothing.
int TXlsPaletteBox::IndexAt(const QPoint& point)
{
    if (point.x() < 0 || point.y() < 0)
        return kLastPaletteIndex;
    const int index = uint8_t(point.x() / kCell + kColumns * (point.y() / kCell));
    return std::min(index, kLastPaletteIndex);
}

QRect TXlsPaletteBox::CellRect(int index)
{
    return {(index % kColumns) * kCell, (index / kColumns) * kCell, kCell, kCell};
}

void TXlsPaletteBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    for (int i = 0; i < kSwatchCount; ++i)
        DrawSwatch(painter, i);
    const int selected = FEditor->SelectedIndex;
    // The caller's index is stored unchecked and may exceed the swatches; then no cell is framed.
    if (selected < kSwatchCount)
        qDrawShadePanel(&painter, CellRect(selected), palette(), true, 1);
}

void TXlsPaletteBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FEditor->SelectIndex(IndexAt(event->position().toPoint()));
    QWidget::mousePressEvent(event);
}

void TXlsPaletteBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = IndexAt(event->position().toPoint());
    if (index >= kSwatchCount)
        return;
    // The selection must be stored before accept, because SelectXLSColor reads it once exec
    // returns.
    FEditor->SelectIndex(index);
    FEditor->accept();
}

void TXlsPaletteBox::mouseMoveEvent(QMouseEvent* event)
{
    FEditor->HoverAt(IndexAt(event->position().toPoint()), event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

TfmExportXLSColorEditor::TfmExportXLSColorEditor(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmExportXLSColorEditor"));
    setWindowTitle(QStringLiteral("Select Color"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(kClientWidth, kClientHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);
    pbColors = new TXlsPaletteBox(this);
    layout->addWidget(pbColors);
    bvOkCancel = new QFrame(this);
    bvOkCancel->setObjectName(QStringLiteral("bvOkCancel"));
    bvOkCancel->setFrameShape(QFrame::HLine);
    bvOkCancel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bvOkCancel);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 0);
    bOk = Named(this, "bOk", new QPushButton(QStringLiteral("OK")));
    bOk->setDefault(true);
    bCancel = Named(this, "bCancel", new QPushButton(QStringLiteral("Cancel")));
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    Localizer()->SetExcluded({QStringLiteral("bvOkCancel"), QStringLiteral("pbColors"),
                              QStringLiteral("Localizer")});
}

void TfmExportXLSColorEditor::FormCreate()
{
    TBaseForm::FormCreate();
    ApplyCurrentAppearance(this);
}

// The base class handles the event first; the callback then runs on activation, and the base
// result is returned unchanged.
bool TfmExportXLSColorEditor::event(QEvent* event)
{
    const bool result = TBaseForm::event(event);
    if (event->type() == QEvent::WindowActivate && OnActivate)
        OnActivate();
    return result;
}

void TfmExportXLSColorEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        bCancel->click();
        event->accept();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

void TfmExportXLSColorEditor::SelectIndex(int index)
{
    // Choosing the framed swatch again also stops here, which saves a repaint.
    if (index < 0 || index >= TXlsPaletteBox::kSwatchCount || index == SelectedIndex)
        return;
    SelectedIndex = uint8_t(index);
    pbColors->update();
}

void TfmExportXLSColorEditor::HoverAt(int index, const QPoint& globalPos)
{
    // Moves within one cell end here, so the hint is not hidden and shown again at each pixel.
    if (index == HoverIndex)
        return;
    HoverIndex = uint8_t(index);
    const QString name = XlsColorName(index);
    pbColors->setToolTip(name);
    // Hiding first removes the old name when the pointer has moved to a place without a swatch.
    QToolTip::hideText();
    if (!name.isEmpty())
        QToolTip::showText(globalPos, name, pbColors);
}

uint8_t SelectXLSColor(uint8_t index, const std::function<void()>& onActivate)
{
    TfmExportXLSColorEditor* dialog = CreateForm<TfmExportXLSColorEditor>(QApplication::activeWindow());
    // Set directly, not through SelectIndex, which would refuse an index without a swatch. Opened
    // on 50 and closed with OK without a choice, the dialog returns 50.
    dialog->SelectedIndex = index;
    dialog->OnActivate = onActivate;
    const bool ok = dialog->exec() == QDialog::Accepted;
    const uint8_t result = ok ? dialog->SelectedIndex : index;
    delete dialog;
    return result;
}

} // namespace harlock
