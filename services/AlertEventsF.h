#pragma once

// The event monitor: the database events received from every registered database, as the
// process-wide event list holds them, followed live; cleared and exported as text.

#include "shell/BaseChildWithNavBarF.h"

class QTreeWidget;

namespace harlock {

class TBarManager;
class TEventConnectionInfo;
class TIBEventList;

class TfmAlerts : public TfmBaseChildWithNavBar {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 115;

    explicit TfmAlerts(QWidget* parent = nullptr);
    ~TfmAlerts() override;

    int32_t GetObjectKind() const override { return WindowKind; }
    TBarManager* GetToolbars() const override { return FBars; }
    void InitHelpContext() override { HelpContext = 10320; }

    void ClearEvents();
    // Writes every row as "db: time | event | count" with CR LF line ends.
    bool ExportToFile(const QString& fileName) const;
    // The rows as the export writes them.
    QStringList ExportLines() const;

    QTreeWidget* lvEvents = nullptr;
    TAction* aClear = nullptr;
    TAction* aExport = nullptr;
    // The export's file (a dialog when not set; empty: cancelled).
    std::function<QString()> OnAskFileName;

private:
    void AddRow(const QString& database, const QDateTime& time, const QString& event, int count);

    TBarManager* FBars = nullptr;
    TEventConnectionInfo* FListener = nullptr;
};

TfmAlerts* ShowEventAlerter();
TfmAlerts* CurrentEventAlerter();

// The program's own reference to the event list, so that events are kept while no window
// shows them.
void HoldEventList();
void ReleaseEventList();

} // namespace harlock
