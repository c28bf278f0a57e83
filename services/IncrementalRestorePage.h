#pragma once

// The restore wizard's page for a chain of nbackup files: picked from the backup history
// that a Firebird database keeps about itself (read in a worker) or typed level by level,
// with the target file and the host that registers the result.

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TMetaDatabase;
class TWaitingFrame;
class TcxFilenameEdit;

struct TBackupLevel {
    int Level = 0;
    QString FileName;
};

// The chain's file names in level order. Fails on a duplicated level, on a gap (levels
// start at 0), and, for a run, on an empty chain.
QStringList BuildLevelList(const QList<TBackupLevel>& contributions, bool forRun);
// The names as one argument text: each after a blank, in double quotes.
QString QuotedLevelText(const QStringList& files);

// One row of a database's backup history.
struct TBackupHistoryRow {
    int Level = 0;
    QDateTime Timestamp;
    QString FileName;
};

// Reads backup histories on copies of registered databases in workers; answers arrive on
// the main thread and only while the reader lives and was not started again.
class TBackupHistoryReader : public QObject {
    Q_OBJECT
public:
    explicit TBackupHistoryReader(QObject* parent = nullptr);
    ~TBackupHistoryReader() override;

    using TDone = std::function<void(const QList<TBackupHistoryRow>& rows, const QString& error)>;
    // Reads one database's history.
    void Read(TMetaDatabase* database, TDone done);
    // Keeps the databases whose history can be read; done gets them in the given order.
    void Probe(const QList<TMetaDatabase*>& databases, std::function<void(const QList<TMetaDatabase*>&)> done);
    void Cancel();
    bool IsReading() const { return FPending > 0; }

private:
    void Start(TMetaDatabase* database, quint64 serial, TDone done);
    quint64 FSerial = 0;
    int FPending = 0;
};

class TIncrementalRestorePage : public QWidget {
    Q_OBJECT
public:
    explicit TIncrementalRestorePage(QWidget* parent = nullptr);
    ~TIncrementalRestorePage() override;

    static constexpr int kMaxLevels = 8;

    // Level rows: index -1 appends a level-0 row; an index equal to the row count appends
    // a row of that level; a lower one replaces that row's name.
    void SetLevelRow(int index, const QString& fileName);
    int LevelRowCount() const;
    QString LevelFileName(int row) const;
    // Appends a level (refused while the last name is empty); false when refused.
    bool AddLevel();
    // Removes the current row and every later one; a level-0 row stays.
    void RemoveLevel();
    // Sets a row's name as an edit does; false (and the old name kept) when refused.
    bool SetLevelFileName(int row, const QString& fileName);
    // Empties the rows to one level-0 row.
    void ResetLevels();

    bool ManualFiles() const;
    void SetManualFiles(bool manual);
    // The chain of the shown source; for a run an empty chain fails.
    QStringList Levels(bool forRun) const;

    // The source databases offered for the history (filtered by a probe on first use).
    std::function<QList<TMetaDatabase*>()> SourceCandidates;
    // Shows a refused action's message (the program's error dialog by default).
    std::function<void(const QString& text)> OnError;
    // Fires when the page's may-go-next state can have changed.
    std::function<void()> OnChanged;

    void ShowHistory(const QList<TBackupHistoryRow>& rows);
    TMetaDatabase* SourceDatabase() const;
    TBackupHistoryReader* Reader() const { return FReader; }
    bool CanGoNext() const;

    QGroupBox* gbRestoreFrom = nullptr;
    QRadioButton* rbByTimeStamp = nullptr;
    QRadioButton* rbByFilesChain = nullptr;
    QStackedWidget* pcRestoreSource = nullptr;
    QWidget* tsHistory = nullptr;
    QWidget* tsFiles = nullptr;
    QComboBox* cbExistingLocalDatabase = nullptr;
    QTreeWidget* tlBackupEntries = nullptr;
    QTreeWidget* tlRestoreLevels = nullptr;
    QPushButton* bnAddLvl = nullptr;
    QPushButton* bnRemoveLvl = nullptr;
    QPushButton* bnBrowseLvl = nullptr;
    TcxFilenameEdit* edNewLocalDatabase = nullptr;
    QGroupBox* gbHistoryHost = nullptr;
    QRadioButton* rbHistoryExistingHost = nullptr;
    QRadioButton* rbHistoryNewHost = nullptr;
    QComboBox* cbHistoryHosts = nullptr;

private:
    void SourceToggled();
    void FillSourceDatabases();
    void SourceDatabaseChanged();
    void LevelItemChanged(QTreeWidgetItem* item, int column);
    void BrowseLevel();
    void UpdateLevelButtons();
    void Error(const QString& text);
    void Changed();
    QTreeWidgetItem* AppendLevelRow(const QString& fileName);
    TBackupHistoryReader* FReader;
    TWaitingFrame* FWaiting;
    TcxFilenameEdit* FLevelBrowser;
    QList<QPointer<TMetaDatabase>> FSources;
    bool FSourcesFilled = false;
    bool FEditing = false;
};

} // namespace harlock
