#pragma once

#include "widgets/core/AlignLayout.h"

#include <QScrollArea>

namespace harlock {

// A scroll box whose client lays its children out by align; scroll bars appear when the
// client's minimum size is above the visible area.
class TScrollBox : public QScrollArea {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Tag MEMBER FTag)

public:
    explicit TScrollBox(QWidget* parent = nullptr, const QString& name = {});
    // The widget children go into.
    QWidget* Client() const { return FClient; }
    TAlignLayout* ClientLayout() const { return FLayout; }
    void SetClientMinimumSize(const QSize& size) { FClient->setMinimumSize(size); }
    void ScrollInView(QWidget* child);

private:
    QWidget* FClient;
    TAlignLayout* FLayout;
    int FTag = 0;
};

} // namespace harlock
