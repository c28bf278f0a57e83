#pragma once

// The journal view of an InterBase 8 or later database: shows its journal settings and
// archives, creates a journal with its archive, starts an archive backup and sweeps the
// archive up to a sequence. Three settings are read from the database statistics by a
// worker that the window never waits for.

#include "metamodel/servers/NodeKinds.h"
#include "shell/DBDependToolF.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace harlock {

class TcxTreeList;
class TcxDirectoryEdit;
class TIBJournals;
class TWaitingFrame;
struct TIBJournalSettings;

// The journal file of a directory and a base name. The separator is "\" when the directory
// holds "\" or ":", "/" when it holds only "/", else "\"; none is added when the directory
// already ends in it.
QString JournalFilePath(const QString& directory, const QString& baseName);

// The journal settings the server reports only in the statistics (-1: not read).
struct TJournalStatistics {
    int CheckpointLength = -1;
    int BufferCount = -1;
    int BufferSize = -1;
    bool operator==(const TJournalStatistics&) const = default;
};
// Reads the labelled lines until stop says so; a labelled line whose value is not a whole
// number ends the reading, keeping what was read before.
TJournalStatistics ReadJournalStatistics(const QStringList& lines, const std::function<bool()>& stop = {});

namespace journalview {
struct TRefreshState;
}

// What the view does on a server, replaceable for tests. Both are called on a worker
// thread with a database copy the call owns for its duration.
class TfmJournalView;

struct TJournalViewHooks {
    // The statistics lines of the database's log pages; stop is asked while it runs.
    std::function<QStringList(TIFDatabase* database, const std::function<bool()>& stop)> ReadStatistics;
    // Sweeps the archive up to a sequence; throws on failure.
    std::function<void(TIFDatabase* database, const QString& sequence)> SweepArchive;
    // The question before a sweep (true: Yes).
    std::function<bool(const QString& text)> Confirm;
    // Called for a window the openers made, before it is bound to its database.
    std::function<void(TfmJournalView* view)> Created;
};
TJournalViewHooks& JournalViewHooks();

class TfmJournalView : public TfmDBDependTool {
    Q_OBJECT
public:
    explicit TfmJournalView(QWidget* parent = nullptr);
    ~TfmJournalView() override;

    int32_t GetObjectKind() const override { return ogJournals; }
    int32_t GetToolObjectKind() const override;
    bool IsDatabaseListed(TMetaDatabase* database) const override;
    bool IsModified() const override;
    void DatabaseActivated() override;
    bool Compile() override;
    void RefreshObjects() override;

    // Whether the database is InterBase 8 or later (fakes may say so).
    virtual bool IsJournalDatabase(TIFDatabase* database) const;
    // Whether the database's journal settings hold a journal file.
    static bool HasJournal(TIFDatabase* database);
    // The journal file of the database's settings (empty without a journal).
    static QString JournalFileOf(TIFDatabase* database);

    // Switches between the view of an existing journal and the creation of one.
    void SetViewMode(bool view);
    bool ViewMode() const { return FViewMode; }
    // Fills the fields from the journal settings (or the defaults without a journal).
    void FillFields();
    // The fields as journal settings, the empty ones given the database's directory and name.
    TIBJournalSettings FieldSettings(QString* directory = nullptr) const;
    // Queues CREATE JOURNAL and CREATE JOURNAL ARCHIVE as the database's pending changes.
    void QueueJournalStatements();
    // The statement the DDL tab shows.
    QString DDLText() const;
    // True while the statistics are being read.
    bool IsReadingStatistics() const { return FReading != nullptr; }
    // Ends the wait for the statistics at once, with what was read so far.
    void CancelStatisticsWait();
    // The archive rows as "sequence|file|type|timestamp", children indented by two blanks.
    QStringList ArchiveRows() const;
    // The journal collection of the window's project.
    TIBJournals* Journals() const;

    void aAddExecute();
    void aSweepExecute();

    QTabWidget* pcPages = nullptr;
    QWidget* tsObject = nullptr;
    QWidget* tsDDL = nullptr;
    QGroupBox* gbJournal = nullptr;
    TcxDirectoryEdit* edDirectory = nullptr;
    QLineEdit* edBaseName = nullptr;
    QSpinBox* edLength = nullptr;
    QSpinBox* edCheckpointLength = nullptr;
    QSpinBox* edCheckpointInterval = nullptr;
    QSpinBox* edPageSize = nullptr;
    QSpinBox* edPageCache = nullptr;
    QCheckBox* chUseTimestampName = nullptr;
    QCheckBox* chPreallocate = nullptr;
    QSpinBox* sePreallocate = nullptr;
    QWidget* paArchives = nullptr;
    TcxTreeList* tlArchives = nullptr;
    QPlainTextEdit* meDDL = nullptr;
    TAction* aAdd = nullptr;
    TAction* aSweep = nullptr;
    TWaitingFrame* WaitingFrame = nullptr;

protected:
    void ObjectActionsUpdate() override;

private:
    void StartStatistics();
    // Reads the journal again after an action; a failure is shown.
    void RefreshAfterAction();
    void StatisticsDone();
    void FieldChanged();
    void PageChanged();
    QList<QWidget*> CreateOnlyRows() const;

    std::shared_ptr<journalview::TRefreshState> FReading;
    bool FViewMode = false;
    bool FFilling = false;
    bool FJournalLoaded = false;
    QList<QWidget*> FCreateOnly;
};

// Opens (or brings to the front) the view of a database's journal; true when a window was
// created. Without a journal nothing opens.
bool ShowJournalView(TIFDatabase* database);
// Opens (or brings to the front) the creation of a journal for a database without one.
bool ShowNewJournalView(TIFDatabase* database);
// The open journal views.
QList<TfmJournalView*> OpenJournalViews();

} // namespace harlock
