#pragma once

#include "widgets/core/AlignLayout.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace harlock {

// A grip that sizes the control it names (the sibling it stands beside), not a container.
// It takes its align from the control's side; dragging changes the control's height or
// width, bounded by MinSize and the CanResize handler. Closing hides the control and keeps
// its open size; opening can be refused by BeforeOpen.
class TSplitter : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxSplitter")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(int MinSize READ MinSize WRITE SetMinSize)
    Q_PROPERTY(bool Opened READ IsOpened)
    Q_PROPERTY(int HotZoneStyle MEMBER FHotZoneStyle)

public:
    enum TSplitterState { ssOpened, ssClosed };
    Q_ENUM(TSplitterState)

    explicit TSplitter(QWidget* parent = nullptr, const QString& name = {});

    QWidget* Control() const { return FControl; }
    // The control is sized along the splitter's align (alTop: the control's height grows
    // as the splitter moves down).
    void SetControl(QWidget* control);
    int MinSize() const { return FMinSize; }
    void SetMinSize(int value) { FMinSize = value; }

    TSplitterState State() const { return FState; }
    bool IsOpened() const { return FState == ssOpened; }
    // The control's size while open (also the size it comes back with).
    int OpenSize() const;
    void SetOpenSize(int size);

    void CloseSplitter();
    // False when BeforeOpen refused.
    bool OpenSplitter();

    // Moves the splitter as a drag by delta pixels would; answers the control's new size.
    int MoveBy(int delta);

    std::function<void(TSplitter* sender, int& newSize, bool& accept)> CanResize;
    std::function<void(TSplitter* sender)> OnMoved;
    std::function<void(TSplitter* sender, bool& allowOpen)> BeforeOpen;
    std::function<void(TSplitter* sender)> AfterOpen;
    std::function<void(TSplitter* sender)> AfterClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool horizontalGrip() const;
    int sizeOf(const QWidget* w) const;

    QPointer<QWidget> FControl;
    int FMinSize = 30;
    int FTag = 0;
    int FHotZoneStyle = 0;
    TSplitterState FState = ssOpened;
    int FOpenSize = -1;
    bool FDragging = false;
    QPoint FDragStart;
    int FDragStartSize = 0;
};

} // namespace harlock
