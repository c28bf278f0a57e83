#pragma once

#include <QWidget>

class QFrame;
class QLabel;

namespace harlock {

class TBgAnimate;

// The box that draws the loading window's text: a path shortened in the middle until
// it fits the box less 8 pixels, centred.
class TSorrelLoadingInfo : public QWidget {
    Q_OBJECT

public:
    explicit TSorrelLoadingInfo(QWidget* parent = nullptr);
    void SetText(const QString& text);
    QString Text() const { return FText; }
    // The text as drawn.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
};

// "Loading..." with a turning circle and the source's path, shown while a preview reads
// a source file.
class TfmSorrel3Loading : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 288;
    static constexpr int ClientHeight = 103;

    explicit TfmSorrel3Loading(QWidget* owner = nullptr);

    void SetText(const QString& text) { pbLoadingInfo->SetText(text); }
    QString Text() const { return pbLoadingInfo->Text(); }

    QFrame* Bevel1;
    QLabel* laLoading_01;
    TBgAnimate* Animate1;
    TSorrelLoadingInfo* pbLoadingInfo;
};

// Creates the window, starts its animation, shows it without waiting and returns it;
// the caller deletes it when loading ends.
TfmSorrel3Loading* ShowLoadingWindow(QWidget* owner, const QString& text);

} // namespace harlock
