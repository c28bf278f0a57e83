#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace harlock {

// The progress window of a generation run. It belongs to the generator's form and goes
// with it; closing only hides it.
class TfmProgressDlg : public QDialog {
public:
    explicit TfmProgressDlg(QWidget* parent);

    // Shows the window in front for a run of rows rows and starts its clock.
    void Start(int rows);
    // Row row is written; the dynamic property "Position" holds it at once, the labels and
    // the bar follow at most every kRefreshMs and at the end.
    void SetPosition(int row);
    static constexpr int kRefreshMs = 50;
    // Every row of the run is written, or the user stopped it.
    bool Finished() const { return FDone || FInterrupted; }
    bool Interrupted() const { return FInterrupted; }
    int Position() const { return FPosition; }
    // The elapsed time as "h:nn:ss".
    static QString FormatElapsed(qint64 msecs);

    QLabel* lbGenerated = nullptr;
    QLabel* lbStatus = nullptr;
    QLabel* lbTime = nullptr;
    QLabel* lbPercent = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ButtonClick();
    void Stop(const QString& status);
    void ShowTime();
    void ShowPosition();

    QTimer* FTimer = nullptr;
    QElapsedTimer FClock;
    QElapsedTimer FShown;
    int FRows = 0;
    int FPosition = 0;
    bool FDone = false;
    bool FInterrupted = false;
};

} // namespace harlock
