#pragma once

// The SQL monitor window: every block of the process's trace formatter appended, as it
// happens, to a read-only, highlighted SQL editor frame; blocks are gathered and appended
// at most every 50 ms.

#include "shell/BaseChildWithNavBarF.h"

#include <QStringList>
#include <QTimer>

namespace harlock {

class TBarManager;
class TEditFrame;
class TEventConnectionInfo;

class TfmIBSQLMonitor : public TfmBaseChildWithNavBar {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 13;
    static constexpr int FlushIntervalMs = 50;

    explicit TfmIBSQLMonitor(QWidget* parent = nullptr);
    ~TfmIBSQLMonitor() override;

    int32_t GetObjectKind() const override { return WindowKind; }
    TBarManager* GetToolbars() const override { return FBars; }
    void InitHelpContext() override { HelpContext = 9192; }

    // Whether a record of the process is shown: with "This Program Only" on, only those
    // of this process (and those that name none).
    bool Shows(int64_t processId) const;
    void SetOwnOnly(bool value);
    bool OwnOnly() const { return FOwnOnly; }
    // A block from the formatter; dropped while the window is hidden.
    void AddBlock(const QStringList& lines);
    // Appends what is gathered in one update of the view.
    void FlushPending();
    void ClearContents();
    // The next place of the find text after the cursor, from the top after the end; false
    // when the text holds it nowhere.
    bool FindNext();
    void LayoutRestored() override;
    bool SaveToFile(const QString& fileName) const;
    void SetAlwaysOnTop(bool value);
    bool AlwaysOnTop() const;
    // The text in view.
    QString Text() const;
    int PendingLineCount() const { return FPendingLines; }
    int UpdateCount() const { return FUpdates; }

    TEditFrame* frmEdit = nullptr;
    TAction* aClear = nullptr;
    TAction* aSave = nullptr;
    TAction* aAlwaysOnTop = nullptr;
    TAction* aFind = nullptr;
    TAction* aSearchAgain = nullptr;
    TAction* aOptions = nullptr;
    TAction* aOwnOnly = nullptr;

    // The file the Save action writes (a dialog when not set).
    std::function<QString()> OnAskFileName;
    // The text Find looks for, given the last one (a dialog when not set).
    std::function<QString(const QString& last)> OnAskFindText;

private:
    TBarManager* FBars = nullptr;
    TEventConnectionInfo* FListener = nullptr;
    QStringList FPending;
    QString FFindText;
    int FPendingLines = 0;
    QTimer FFlushTimer;
    int FUpdates = 0;
    bool FOwnOnly = true;
};
using TfmBaseSQLMonitor = TfmIBSQLMonitor;

// Brings the window to the front, made on first use.
TfmIBSQLMonitor* ShowSQLMonitor();
// Closes and frees the window.
void CloseSQLMonitor();
TfmIBSQLMonitor* CurrentSQLMonitor();

} // namespace harlock
