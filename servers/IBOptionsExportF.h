#pragma once

// The InterBase/Firebird Save Settings wizard: each selected database goes with its host
// (once per run), its registration and, when asked, its project key.

#include "shell/wizards/OptionsExportF.h"

#include <QSet>

namespace harlock {

class TIBOptionsExportThread : public TOptionsExportThread {
    Q_OBJECT
public:
    using TOptionsExportThread::TOptionsExportThread;
    void PrepareRun() override { FWrittenHosts.clear(); }
    void ExportDatabase(const TOptionsExportDatabase* database, int position) override;

private:
    QSet<int32_t> FWrittenHosts;
};

class TfmIBOptionsExport : public TfmOptionsExport {
    Q_OBJECT
public:
    explicit TfmIBOptionsExport(QWidget* parent = nullptr);

    QString GetFilePrefix() const override { return QStringLiteral("Fenwold"); }
    QString GetFavoritesKey() const override;
    void DescribeDatabase(TMetaDatabase* database, TOptionsExportDatabase& entry) const override;
    TOptionsExportThread* CreateExportThread(TOptionsExportChoice choice) override;
};

// The class factory's options-export creator (always this flavour).
void InstallOptionsExportCreator();
void RemoveOptionsExportCreator();

} // namespace harlock
