#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace harlock {

// An indexed panel of a status bar: fixed width text, or a container for a control.
struct TStatusPanel {
    enum TBevel { pbNone, pbLowered, pbRaised };
    QString Text;
    int Width = 50; // the last panel takes what is left
    TBevel Bevel = pbLowered;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QPointer<QWidget> Control; // container panel
};

// A status bar of indexed panels. Texts set for an index beyond the panels are ignored,
// so a frame can write into a bar a host lends it whatever its size.
class TStatusBar : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxStatusBar")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(bool SizeGrip MEMBER FSizeGrip)

public:
    explicit TStatusBar(QWidget* parent = nullptr, const QString& name = {});

    int PanelCount() const { return int(FPanels.size()); }
    int AddPanel(int width, const QString& text = {});
    // Panels of these widths (the last one takes the rest).
    void SetPanelWidths(const QList<int>& widths);
    void ClearPanels();

    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);
    // A panel at least as wide as its text plus 6, not below minWidth.
    void FitPanelToText(int index, int minWidth);
    void SetPanelControl(int index, QWidget* control);
    QWidget* PanelControl(int index) const;
    // The panel's rectangle in the bar.
    QRect PanelRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();
    // Widens a panel that is not the last to its text; true when it changed.
    bool GrowToText(int index);
    int TextWidth(const QString& text) const;

    QList<TStatusPanel> FPanels;
    int FTag = 0;
    bool FSizeGrip = false;
};

} // namespace harlock
