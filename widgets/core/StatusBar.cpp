/*
 * Paints a row of text panels and places the widgets some of them hold. A panel starts where the
 * widths before it add up to, and the last one runs to the bar's end whatever its stored width. A
 * changed width therefore moves the panels after it, so the held widgets are placed again and the
 * bar is repainted. Setting a longer text can widen a panel, while a shorter one leaves the width
 * alone.
 */
#include "widgets/core/StatusBar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace harlock {

namespace {
// What a panel's bevel and text margins take of its width (see paintEvent).
constexpr int kPanelTextInset = 8;
} // namespace

TStatusBar::TStatusBar(QWidget* parent, const QString& name) : QWidget(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setAutoFillBackground(true);
}

int TStatusBar::AddPanel(int width, const QString& text)
{
    TStatusPanel p;
    p.Width = width;
    p.Text = text;
    FPanels.append(p);
    // The panel that was last took the rest of the bar: now it needs its text's width.
    if (FPanels.size() > 1)
        GrowToText(int(FPanels.size()) - 2);
    placeControls();
    update();
    return PanelCount() - 1;
}

void TStatusBar::SetPanelWidths(const QList<int>& widths)
{
    ClearPanels();
    for (int w : widths)
        AddPanel(w);
}

void TStatusBar::ClearPanels()
{
    FPanels.clear();
    update();
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < FPanels.size() ? FPanels[index].Text : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    if (index < 0 || index >= FPanels.size() || FPanels[index].Text == text)
        return;
    FPanels[index].Text = text;
    // A wider panel shifts its followers, so the whole bar is repainted; otherwise the panel's own
    // rectangle is enough.
    if (GrowToText(index)) {
        placeControls();
        update();
        return;
    }
    update(PanelRect(index));
}

int TStatusBar::TextWidth(const QString& text) const
{
    // The advance is fractional: a width rounded down would elide the text's last letter.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text))) + 1;
}

bool TStatusBar::GrowToText(int index)
{
    // A panel grows to its longest text ("Fetched: 200000" was cut); the last one takes the rest.
    TStatusPanel& panel = FPanels[index];
    // A text measuring 60.3 needs 61 + 1 + 8 = 70, so a panel of 50 becomes 70.
    const int needed = TextWidth(panel.Text) + kPanelTextInset;
    if (index == FPanels.size() - 1 || panel.Control || panel.Text.isEmpty() || panel.Width >= needed)
        return false;
    panel.Width = needed;
    return true;
}

int TStatusBar::PanelWidth(int index) const
{
    // For the last panel this is the stored width, not the one shown; PanelRect gives that.
    return index >= 0 && index < FPanels.size() ? FPanels[index].Width : 0;
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    if (index < 0 || index >= FPanels.size())
        return;
    // The width is taken even when it is too small for the text, which is then drawn elided.
    FPanels[index].Width = width;
    placeControls();
    update();
}

void TStatusBar::FitPanelToText(int index, int minWidth)
{
    if (index < 0 || index >= FPanels.size())
        return;
    SetPanelWidth(index, qMax(minWidth, TextWidth(FPanels[index].Text) + kPanelTextInset));
}

void TStatusBar::SetPanelControl(int index, QWidget* control)
{
    if (index < 0 || index >= FPanels.size())
        return;
    // Held through a QPointer: once the control is deleted, the panel draws its text again.
    FPanels[index].Control = control;
    if (control) {
        control->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        control->show();
    }
    placeControls();
}

QWidget* TStatusBar::PanelControl(int index) const
{
    return index >= 0 && index < FPanels.size() ? FPanels[index].Control.data() : nullptr;
}

QRect TStatusBar::PanelRect(int index) const
{
    if (index < 0 || index >= FPanels.size())
        return {};
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += FPanels[i].Width;
    // In a bar of 300 with widths 50, 80 and 40, the last panel starts at 130 and gets 170. If the
    // others already fill the bar it gets 0, never a negative width.
    const int w = index == FPanels.size() - 1 ? qMax(0, width() - x) : FPanels[index].Width;
    return QRect(x, 0, w, height());
}

QSize TStatusBar::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 8);
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < FPanels.size(); ++i) {
        const TStatusPanel& panel = FPanels[i];
        const QRect r = PanelRect(i).adjusted(1, 2, -1, -1);
        if (panel.Bevel != TStatusPanel::pbNone) {
            const QColor dark = palette().color(QPalette::Dark);
            const QColor light = palette().color(QPalette::Light);
            const bool lowered = panel.Bevel == TStatusPanel::pbLowered;
            // Dark above and left with light below and right looks sunken; swapped, it looks
            // raised.
            p.setPen(lowered ? dark : light);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(lowered ? light : dark);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
        if (!panel.Control && !panel.Text.isEmpty()) {
            p.setPen(palette().color(QPalette::WindowText));
            // These 3 pixels a side and the 1 a side taken off r make up kPanelTextInset. Change
            // them together, or a panel grown to its text would still elide it.
            const QRect tr = r.adjusted(3, 0, -3, 0);
            p.drawText(tr, int(panel.Alignment), fontMetrics().elidedText(panel.Text, Qt::ElideRight, tr.width()));
        }
    }
}

void TStatusBar::resizeEvent(QResizeEvent*)
{
    // The last panel's width and the height of each held control follow the bar's size.
    placeControls();
}

void TStatusBar::placeControls()
{
    for (int i = 0; i < FPanels.size(); ++i)
        if (QWidget* c = FPanels[i].Control)
            c->setGeometry(PanelRect(i).adjusted(2, 3, -2, -2));
}

} // namespace harlock
