#pragma once

// The InterBase/Firebird main window: the Services menu and bar, the monitors and
// managers, the Close menu by object kind, the start-up step that connects databases and
// reads the command line, the periodic quick save of child windows, and the data-access
// error filter.

#include "shell/BaseMainF.h"

#include <QHash>
#include <QPointer>

namespace harlock {

class EFIBError;
class TIFDatabase;
class TIFHost;

// The quick-save options of a database: whether its windows quick-save by themselves and
// every how many minutes. Read from the database's dynamic properties "AutoQuickSave"
// (off when absent) and "QuickSaveInterval" (minutes, at least 1) unless a hook is set.
struct TQuickSaveOptions {
    bool Enabled = false;
    int Interval = 1;
};
extern std::function<TQuickSaveOptions(TMetaDatabase* database)> QuickSaveOptionsOf;
// The options as a database's registration stores them (QuickSaveEnabled, QuickSavePeriod);
// off for a database of another kind.
TQuickSaveOptions QuickSaveFromRegistration(TMetaDatabase* database);

// What the command line asks for.
struct TCommandLineRequest {
    enum TKind { clNone, clConnect, clRegister, clScript };
    TKind Kind = clNone;
    QString FileName;
    // For a registration: the parts of the connection string and the tunnel kind.
    QString HostName;
    QString Port;
    int Protocol = 0;
    QString DatabaseFile;
    int TunnelKind = 0;
};

class TfmMain : public TfmBaseMain {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    bool CloseDatabases(bool atShutdown) override;
    TDesktopPanelFrame* CreateDesktopPanel(QWidget* parent) override;
    void BarVisibilityChanged(TBar* bar) override;
    void LayoutRestored() override;
    void TimerTimer() override;
    void ResetBars() override;

    // The command-line step; answers what it did.
    TCommandLineRequest HandleCommandLine(const QStringList& parameters);
    // One automatic quick-save pass over the open windows.
    void AutoQuickSavePass();
    // Registers the database file types through the file-type hook (never forced).
    void RegisterFileTypes();
    // The data-access error filter: a connection marked silent raises nothing.
    static void FilterFIBError(QObject* sender, const EFIBError& error, bool& raise);

    QTimer* AutoSaveTimer() const { return FAutoSaveTimer; }
    // The plug-in commands: the Plugins menu and its toolbar toggle are enabled when at
    // least one exists, else the toggle is raised and the Plugins bar hidden.
    void BuildPluginMenus();

    // The current database when it is an InterBase/Firebird one.
    static TIFDatabase* CurrentIFDatabase();

protected:
    void FormCreate() override;
    void FormClose() override;
    void MainActionsUpdate() override;

private:
    void CreateServiceActions();
    TIFHost* CurrentHost() const;
    bool HostAllowsServices() const;

    QTimer* FAutoSaveTimer = nullptr;
    // The plug-in commands of the last build; -1 before the first.
    int FPluginCommands = -1;
    QHash<QObject*, int> FQuickSaveTicks;
};

} // namespace harlock
