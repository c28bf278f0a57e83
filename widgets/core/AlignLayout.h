#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

namespace harlock {

// How a control sits in its parent, as the form resources say.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// The align of a widget (the "Align" property; alNone when unset).
TAlign GetAlign(const QWidget* widget);
void SetAlign(QWidget* widget, TAlign align);

// Places children by their align: each top, bottom, left and right child in turn takes its
// own height or width off the remaining rectangle (in the order they were added), then the
// client child fills what is left. alNone children keep their geometry. Hidden children take
// no room. A child's own size is the one last given to it (its size hint until then),
// bounded by its minimum and maximum sizes.
class TAlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget* parent = nullptr);
    ~TAlignLayout() override;

    void AddControl(QWidget* widget, TAlign align);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(FItems.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

private:
    QList<QLayoutItem*> FItems;
};

// A named panel whose children sit by their align.
QWidget* MakeAlignPanel(QWidget* parent, const QString& name);
// Adds a child to a panel made by MakeAlignPanel.
void PlaceAligned(QWidget* panel, QWidget* child, TAlign align);

// The size a control keeps along its align (height for top/bottom, width for left/right).
int AlignedExtent(const QWidget* widget, TAlign align);
void SetAlignedExtent(QWidget* widget, TAlign align, int extent);

} // namespace harlock
