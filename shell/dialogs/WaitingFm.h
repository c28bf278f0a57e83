#pragma once

// The "Please wait..." panel a waiting window lays over its working area, with a turning
// circle and, when the wait can be cancelled, a Cancel button.

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace harlock {

class TBgAnimate;

class TWaitingFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr int MessageHeight = 37;

    // Fills the parent and follows its size.
    explicit TWaitingFrame(QWidget* parent = nullptr);

    void ShowWaiting(const QString& text = {});
    // A plain message without animation or Cancel.
    void ShowWaitingText(const QString& text);
    void HideWaiting();
    // When the panel shows, it is shown again with the new mode's default message.
    void SetCancelVisible(bool value);
    bool CancelVisible() const { return FCancelVisible; }
    bool IsShowing() const { return FIsShowing; }
    bool Cancelled() const { return FCancelled; }

    std::function<void(TWaitingFrame* sender)> OnCancel;

    QWidget* Panel() const { return FExecuting; }
    QLabel* MessageLabel() const { return FMessage; }
    QPushButton* CancelButton() const { return FCancel; }
    TBgAnimate* Animation() const { return FAnimation; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CancelClick();
    void FitParent();
    void PlaceControls();
    int LabelPointSize() const;

    QWidget* FExecuting;
    QLabel* FMessage;
    QPushButton* FCancel;
    QPointer<TBgAnimate> FAnimation;
    bool FCancelled = false;
    bool FIsShowing = false;
    bool FCancelVisible = false;
};

} // namespace harlock
