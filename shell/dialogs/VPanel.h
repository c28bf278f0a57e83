#pragma once

// A panel that reports the mouse entering and leaving it.

#include <QFrame>

#include <functional>

namespace harlock {

class TVPanel : public QFrame {
    Q_OBJECT
public:
    explicit TVPanel(QWidget* parent = nullptr, const QString& name = {});

    bool Inside() const { return FInside; }

    std::function<void(TVPanel* sender)> OnMouseEnter;
    std::function<void(TVPanel* sender)> OnMouseLeave;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool FInside = false;
};

} // namespace harlock
