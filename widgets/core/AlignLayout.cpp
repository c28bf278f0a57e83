/*
 * Docks child widgets against the edges of their parent and gives what remains to the client
 * child. A widget's align and its own extent live in two dynamic properties on the widget, so the
 * layout itself holds just the item list. When Qt calls setGeometry, it reads both properties and
 * cuts the docked children off the remaining rectangle. SetAlign and, for docked children,
 * SetAlignedExtent invalidate the parent's layout so that a new value takes effect.
 */
#include "widgets/core/AlignLayout.h"

#include <QVariant>

namespace harlock {

namespace {

const char* const kAlignProperty = "Align";
const char* const kExtentProperty = "harlockAlignExtent";

bool vertical(TAlign align)
{
    return align == alTop || align == alBottom;
}

} // namespace

TAlign GetAlign(const QWidget* widget)
{
    const QVariant v = widget ? widget->property(kAlignProperty) : QVariant();
    return v.isValid() ? TAlign(v.toInt()) : alNone;
}

void SetAlign(QWidget* widget, TAlign align)
{
    widget->setProperty(kAlignProperty, int(align));
    if (QWidget* parent = widget->parentWidget())
        if (parent->layout())
            parent->layout()->invalidate();
}

int AlignedExtent(const QWidget* widget, TAlign align)
{
    const QVariant v = widget->property(kExtentProperty);
    int extent;
    // The stored extent wins over the current size, because the layout may have squeezed the
    // widget for lack of room. Until there is one, an explicitly set size counts (Qt marks it with
    // WA_Resized), then the size hint.
    if (v.isValid())
        extent = v.toInt();
    else if (widget->testAttribute(Qt::WA_Resized))
        extent = vertical(align) ? widget->height() : widget->width();
    else
        extent = vertical(align) ? widget->sizeHint().height() : widget->sizeHint().width();
    // Bounded on reading, not on storing: a stored 10 with a minimum height of 24 gives 24, and 10
    // again once the minimum is lifted.
    if (vertical(align))
        return qBound(widget->minimumHeight(), extent, widget->maximumHeight());
    return qBound(widget->minimumWidth(), extent, widget->maximumWidth());
}

void SetAlignedExtent(QWidget* widget, TAlign align, int extent)
{
    widget->setProperty(kExtentProperty, extent);
    if (align == alNone || align == alClient) {
        widget->resize(vertical(align) ? widget->width() : extent, widget->height());
        return;
    }
    if (QWidget* parent = widget->parentWidget())
        if (parent->layout()) {
            // invalidate() alone would leave the new geometry to a later event; activate() lays
            // the children out before this returns.
            parent->layout()->invalidate();
            parent->layout()->activate();
        }
}

TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TAlignLayout::~TAlignLayout()
{
    // The layout owns its items but not the widgets in them; those belong to their parent widget.
    while (!FItems.isEmpty())
        delete FItems.takeFirst();
}

void TAlignLayout::AddControl(QWidget* widget, TAlign align)
{
    widget->setProperty(kAlignProperty, int(align));
    addWidget(widget);
}

void TAlignLayout::addItem(QLayoutItem* item)
{
    FItems.append(item);
}

QLayoutItem* TAlignLayout::itemAt(int index) const
{
    return FItems.value(index);
}

QLayoutItem* TAlignLayout::takeAt(int index)
{
    if (index < 0 || index >= FItems.size())
        return nullptr;
    return FItems.takeAt(index);
}

namespace {

// The room shown children take along each axis: their own sizes, or their minimums.
QSize summedExtents(const QList<QLayoutItem*>& items, bool minimum)
{
    int w = 0, h = 0;
    for (QLayoutItem* item : items) {
        QWidget* widget = item->widget();
        // isHidden() rather than !isVisible(): children of a window that is not shown yet still
        // count.
        if (!widget || widget->isHidden())
            continue;
        const TAlign align = GetAlign(widget);
        if (vertical(align))
            h += minimum ? widget->minimumHeight() : AlignedExtent(widget, align);
        else if (align == alLeft || align == alRight)
            w += minimum ? widget->minimumWidth() : AlignedExtent(widget, align);
    }
    return QSize(w, h);
}

} // namespace

QSize TAlignLayout::sizeHint() const
{
    return summedExtents(FItems, false).expandedTo(QSize(100, 100));
}

QSize TAlignLayout::minimumSize() const
{
    return summedExtents(FItems, true);
}

void TAlignLayout::setGeometry(const QRect& rect)
{
    // Stores the rectangle that contentsRect() reads, so it must come first.
    QLayout::setGeometry(rect);
    QRect rest = contentsRect();
    QList<QWidget*> clients;
    // Top and bottom take the full width before left and right share the height between them. In
    // 200x100 with a top of 20 and a left of 50, the top gets 200x20, the left 50x80 at (0, 20),
    // and the client 150x80 at (50, 20).
    for (TAlign pass : {alTop, alBottom, alLeft, alRight}) {
        for (QLayoutItem* item : FItems) {
            QWidget* widget = item->widget();
            if (!widget || widget->isHidden() || GetAlign(widget) != pass)
                continue;
            // The first size a control is laid out with is its own from then on, so a small
            // first window does not shrink it for good.
            if (!widget->property(kExtentProperty).isValid())
                widget->setProperty(kExtentProperty, AlignedExtent(widget, pass));
            const int extent = qMax(0, AlignedExtent(widget, pass));
            switch (pass) {
            case alTop: {
                const int h = qMin(extent, rest.height());
                widget->setGeometry(rest.left(), rest.top(), rest.width(), h);
                rest.setTop(rest.top() + h);
                break;
            }
            case alBottom: {
                const int h = qMin(extent, rest.height());
                // QRect::bottom() is the last row inside, hence the + 1: with rows 0 to 99 and h
                // 20, the child starts at 80 and the rest ends at 79.
                widget->setGeometry(rest.left(), rest.bottom() + 1 - h, rest.width(), h);
                rest.setBottom(rest.bottom() - h);
                break;
            }
            case alLeft: {
                const int w = qMin(extent, rest.width());
                widget->setGeometry(rest.left(), rest.top(), w, rest.height());
                rest.setLeft(rest.left() + w);
                break;
            }
            case alRight: {
                const int w = qMin(extent, rest.width());
                widget->setGeometry(rest.right() + 1 - w, rest.top(), w, rest.height());
                rest.setRight(rest.right() - w);
                break;
            }
            default:
                break;
            }
        }
    }
    // Runs once the edges are cut off. Several client children would get this same rectangle and
    // overlap.
    for (QLayoutItem* item : FItems) {
        QWidget* widget = item->widget();
        if (widget && !widget->isHidden() && GetAlign(widget) == alClient)
            widget->setGeometry(rest);
    }
}

QWidget* MakeAlignPanel(QWidget* parent, const QString& name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    new TAlignLayout(panel);
    return panel;
}

void PlaceAligned(QWidget* panel, QWidget* child, TAlign align)
{
    // The cast is unchecked, so the panel must carry a TAlignLayout.
    static_cast<TAlignLayout*>(panel->layout())->AddControl(child, align);
}

} // namespace harlock
