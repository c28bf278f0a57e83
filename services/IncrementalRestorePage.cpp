/*
 * Builds the wizard page that collects the files of an incremental restore, either typed in by
 * level or ticked in the backup history of a source database. The history is read by worker
 * threads on database copies; the reader passes their answers back to its own thread and drops
 * those whose serial is out of date. Both ways of input end in Levels, which hands level and file
 * pairs to BuildLevelList to be checked and put in order. Level rows are numbered by position, so
 * rows are added and removed only at the end.
 */
#include "services/IncrementalRestorePage.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBQueryBrackets.h"
#include "platform/fib/FibQuery.h"
#include "services/ServiceWizardF.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/ThreadedWizardF.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <memory>

namespace harlock {

namespace {

QString WithNumber(QString text, int number)
{
    return text.replace(QStringLiteral("%d"), QString::number(number));
}

// The columns are read by position in run, so their order must match. The order by timestamp
// survives within each level, because ShowHistory sorts stably.
const char kHistorySql[] =
    "select rdb$backup_level, rdb$timestamp, rdb$file_name from rdb$backup_history order by rdb$timestamp";

// Reads the history on its own database copy; it never touches a window.
class TBackupHistoryThread : public TWizardThread {
    Q_OBJECT
public:
    TBackupHistoryThread() : TWizardThread(nullptr, nullptr) {}

signals:
    // From the worker: listeners on the main thread connect queued.
    void Delivered(const QList<harlock::TBackupHistoryRow>& rows, const QString& error);

protected:
    // Delivered is emitted at the end, after a caught failure too. An empty error means success,
    // and rows read before a failure go along with its text.
    void run() override
    {
        QList<TBackupHistoryRow> rows;
        QString error;
        auto* db = qobject_cast<TIFDatabase*>(DatabaseCopy.get());
        try {
            if (!db)
                throw Exception(Loc("sNoDatabase", "There is no database."));
            db->RaiseConnectErrors = true;
            db->Connect();
            WithInternalQuery(db, TBracketsFailure::Commit, [&](TFIBQuery& q) {
                q.SetSQLText(QString::fromLatin1(kHistorySql));
                q.ExecQuery();
                // An interruption just ends the loop: the rows read so far are delivered without
                // an error.
                while (!q.Eof() && !isInterruptionRequested()) {
                    TBackupHistoryRow row;
                    row.Level = q.Fields(0).AsInteger();
                    row.Timestamp = q.Fields(1).AsTimeStamp().toQDateTime();
                    row.FileName = q.Fields(2).AsString().trimmed();
                    rows << row;
                    q.Next();
                }
                q.Close();
            });
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            // An exception without a message must not pass for success, which Probe and the page
            // recognise by the empty error.
            if (error.isEmpty())
                error = Loc("sUnknownError", "Unknown error");
        }
        if (db && db->GetConnected()) {
            try {
                db->Disconnect();
            } catch (...) {
            }
        }
        emit Delivered(rows, error);
    }
};

enum { kLevelColumn = 0, kFileColumn = 1 };
enum { kCheckColumn = 0, kHistoryLevelColumn = 1, kTimestampColumn = 2, kHistoryFileColumn = 3 };
// Role on the file column that holds the last accepted name, which SetLevelFileName puts back when
// it refuses a blank one.
constexpr int kPreviousName = Qt::UserRole + 1;

} // namespace

// The map sorts by level, so entries may come in any order, but the levels must run from 0 without
// gap or repeat: 0, 1, 3 is refused with 2 as the missing one. An empty list gives an empty result
// unless forRun is set.
QStringList BuildLevelList(const QList<TBackupLevel>& contributions, bool forRun)
{
    QMap<int, QString> levels;
    for (const TBackupLevel& entry : contributions) {
        if (levels.contains(entry.Level))
            throw Exception(WithNumber(Loc("sRestoreErrorLevels", "You should specify the only filename for each "
                                                                  "restore level. Duplicated level is %d"),
                                       entry.Level));
        levels.insert(entry.Level, entry.FileName);
    }
    if (forRun && levels.isEmpty())
        throw Exception(Loc("sResotreAtLeastOneLevel", "You should specify at least one restore level"));
    int expected = 0;
    for (auto it = levels.cbegin(); it != levels.cend(); ++it, ++expected)
        if (it.key() != expected)
            throw Exception(WithNumber(Loc("sRestoreLevelSequence", "Restore levels sequence is incorrect. Level "
                                                                    "missed: %d"),
                                       expected));
    return levels.values();
}

// Each name gets a leading space and its own quotes: the files a and b give the text  "a" "b" with
// a space in front, and no files give an empty string.
QString QuotedLevelText(const QStringList& files)
{
    QString text;
    for (const QString& file : files)
        text += QStringLiteral(" \"") + file + QLatin1Char('"');
    return text;
}

// ---------------------------------------------------------------------------------------
// Reader

TBackupHistoryReader::TBackupHistoryReader(QObject* parent) : QObject(parent) {}

TBackupHistoryReader::~TBackupHistoryReader()
{
    ++FSerial;
}

// Threads already started are not stopped. They run to their end, but the raised serial makes the
// handler in Start ignore their answers. Ignored answers do not count down FPending, so it is set
// to 0 here.
void TBackupHistoryReader::Cancel()
{
    ++FSerial;
    FPending = 0;
}

// The database is copied before the thread starts, so the worker has its own copy; the thread
// object frees itself afterwards. The serial belongs to the request and is compared with the
// current one when the answer arrives.
void TBackupHistoryReader::Start(TMetaDatabase* database, quint64 serial, TDone done)
{
    auto* thread = new TBackupHistoryThread;
    thread->CopyDatabase(database);
    thread->SetFreeOnTerminate(true);
    ++FPending;
    // Queued; a reader gone takes the connection along.
    connect(thread, &TBackupHistoryThread::Delivered, this,
            [this, serial, done](const QList<TBackupHistoryRow>& rows, const QString& error) {
                if (FSerial != serial)
                    return;
                // Counted down before done is called, because done may start a new request, which
                // sets FPending afresh.
                --FPending;
                done(rows, error);
            });
    thread->start();
}

// Cancel comes first because it raises the serial that Start is then given; the answer to an
// earlier Read or Probe is thereby dropped.
void TBackupHistoryReader::Read(TMetaDatabase* database, TDone done)
{
    Cancel();
    Start(database, FSerial, std::move(done));
}

// Tests the databases side by side, one thread each, by reading their history. After the last
// answer done gets the readable ones in the order of the input; if a later Read, Probe or Cancel
// comes in between, it is not called.
void TBackupHistoryReader::Probe(const QList<TMetaDatabase*>& databases,
                                 std::function<void(const QList<TMetaDatabase*>&)> done)
{
    Cancel();
    // With no thread started no answer would ever arrive, so done is called directly, before Probe
    // returns.
    if (databases.isEmpty()) {
        done({});
        return;
    }
    // Shared by the handlers of all the threads and freed with the last of them. The handlers run
    // on the reader's thread, so the counting needs no lock.
    struct Tally {
        QList<QPointer<TMetaDatabase>> databases;
        QList<bool> readable;
        int answered = 0;
    };
    auto tally = std::make_shared<Tally>();
    for (TMetaDatabase* database : databases) {
        tally->databases << database;
        tally->readable << false;
    }
    for (int i = 0; i < databases.size(); ++i)
        Start(databases.at(i), FSerial, [tally, i, done](const QList<TBackupHistoryRow>&, const QString& error) {
            tally->readable[i] = error.isEmpty();
            // With three databases of which the second fails, the first two answers return here
            // and the third delivers the first and third database.
            if (++tally->answered < tally->databases.size())
                return;
            QList<TMetaDatabase*> kept;
            for (int k = 0; k < tally->databases.size(); ++k)
                if (tally->readable.at(k) && tally->databases.at(k))
                    kept << tally->databases.at(k).data();
            done(kept);
        });
}

// ---------------------------------------------------------------------------------------
// Page

TIncrementalRestorePage::TIncrementalRestorePage(QWidget* parent) : QWidget(parent)
{
    // Signals are connected only after the widgets exist, so the setChecked and setCurrentWidget
    // calls made while building reach no handler of this page. ResetLevels comes last, as it needs
    // the level tree and its buttons.
    setObjectName(QStringLiteral("tsBackupHistory"));
    FReader = new TBackupHistoryReader(this);
    auto* layout = new QVBoxLayout(this);

    gbRestoreFrom = Named("gbRestoreFrom", new QGroupBox(QStringLiteral(" Restore source "), this));
    auto* from = new QVBoxLayout(gbRestoreFrom);
    auto* sources = new QHBoxLayout;
    rbByTimeStamp = NewNamedRadio(gbRestoreFrom, "rbByTimeStamp", "Select entry from backup history");
    rbByFilesChain = NewNamedRadio(gbRestoreFrom, "rbByFilesChain", "Specify backup files manually");
    rbByFilesChain->setChecked(true);
    sources->addWidget(rbByTimeStamp);
    sources->addWidget(rbByFilesChain);
    sources->addStretch(1);
    from->addLayout(sources);

    pcRestoreSource = Named("pcRestoreSource", new QStackedWidget(gbRestoreFrom));
    tsHistory = new QWidget;
    tsHistory->setObjectName(QStringLiteral("tsHistory"));
    auto* history = Unpadded(new QVBoxLayout(tsHistory));
    auto* sourceRow = new QFormLayout;
    cbExistingLocalDatabase = Named("cbExistingLocalDatabase", new QComboBox(tsHistory));
    sourceRow->addRow(QStringLiteral("Source database"), cbExistingLocalDatabase);
    history->addLayout(sourceRow);
    tlBackupEntries = Named("tlBackupEntries", new QTreeWidget(tsHistory));
    tlBackupEntries->setRootIsDecorated(false);
    tlBackupEntries->setHeaderLabels(
        {QString(), QStringLiteral("Lvl"), QStringLiteral("Timestamp"), QStringLiteral("Filename")});
    tlBackupEntries->header()->setSectionResizeMode(kHistoryFileColumn, QHeaderView::Stretch);
    tlBackupEntries->header()->setStretchLastSection(true);
    tlBackupEntries->setColumnWidth(kCheckColumn, 28);
    tlBackupEntries->setColumnWidth(kHistoryLevelColumn, 40);
    tlBackupEntries->setColumnWidth(kTimestampColumn, 160);
    history->addWidget(tlBackupEntries, 1);
    FWaiting = Named("WaitingFrame", new TWaitingFrame(tlBackupEntries));
    pcRestoreSource->addWidget(tsHistory);

    tsFiles = new QWidget;
    tsFiles->setObjectName(QStringLiteral("tsFiles"));
    auto* files = Unpadded(new QHBoxLayout(tsFiles));
    tlRestoreLevels = Named("tlRestoreLevels", new QTreeWidget(tsFiles));
    tlRestoreLevels->setRootIsDecorated(false);
    tlRestoreLevels->setHeaderLabels({QStringLiteral("Lvl"), QStringLiteral("File name")});
    tlRestoreLevels->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::SelectedClicked);
    tlRestoreLevels->setColumnWidth(kLevelColumn, 40);
    files->addWidget(tlRestoreLevels, 1);
    auto* buttons = new QVBoxLayout;
    bnAddLvl = Named("bnAddLvl", new QPushButton(QStringLiteral("+"), tsFiles));
    bnAddLvl->setToolTip(QStringLiteral("Add new level"));
    bnRemoveLvl = Named("bnRemoveLvl", new QPushButton(QStringLiteral("-"), tsFiles));
    bnRemoveLvl->setToolTip(QStringLiteral("Remove current and all following levels"));
    bnBrowseLvl = Named("bnBrowseLvl", new QPushButton(QStringLiteral("..."), tsFiles));
    bnBrowseLvl->setToolTip(QStringLiteral("Browse"));
    for (QPushButton* button : {bnAddLvl, bnRemoveLvl, bnBrowseLvl})
        buttons->addWidget(button);
    buttons->addStretch(1);
    files->addLayout(buttons);
    pcRestoreSource->addWidget(tsFiles);
    pcRestoreSource->setCurrentWidget(tsFiles);
    from->addWidget(pcRestoreSource, 1);
    layout->addWidget(gbRestoreFrom, 1);

    // Stays hidden: BrowseLevel needs only its dialog, with the title, filter and options set
    // here.
    FLevelBrowser = new TcxFilenameEdit(this, QStringLiteral("edLevelBrowser"));
    FLevelBrowser->hide();
    FLevelBrowser->SetKind(dkOpen);
    FLevelBrowser->SetTitle(QStringLiteral("Open incremental backup file"));
    FLevelBrowser->SetFilter(QStringLiteral("All files (*.*)|*.*"));
    FLevelBrowser->SetOptions(FLevelBrowser->Options() | ofFileMustExist);

    auto* gbRestoreTo = Named("gbRestoreTo", new QGroupBox(QStringLiteral(" Restore into"), this));
    auto* to = new QFormLayout(gbRestoreTo);
    edNewLocalDatabase = new TcxFilenameEdit(gbRestoreTo, QStringLiteral("edNewLocalDatabase"));
    edNewLocalDatabase->SetKind(dkSave);
    edNewLocalDatabase->SetTitle(QStringLiteral("Browse"));
    edNewLocalDatabase->SetDefaultExt(QStringLiteral("fdb"));
    edNewLocalDatabase->SetFilter(QStringLiteral("Firebird Database files (*.fdb)|*.fdb|All Files (*.*)|*.*"));
    to->addRow(QStringLiteral("File name"), edNewLocalDatabase);
    layout->addWidget(gbRestoreTo);

    gbHistoryHost = Named("gbHistoryHost", new QGroupBox(QStringLiteral(" Host "), this));
    auto* hosts = new QHBoxLayout(gbHistoryHost);
    rbHistoryExistingHost = NewNamedRadio(gbHistoryHost, "rbHistoryExistingHost", "Existing host");
    cbHistoryHosts = Named("cbHistoryHosts", new QComboBox(gbHistoryHost));
    rbHistoryNewHost = NewNamedRadio(gbHistoryHost, "rbHistoryNewHost", "New host");
    rbHistoryExistingHost->setChecked(true);
    hosts->addWidget(rbHistoryExistingHost);
    hosts->addWidget(cbHistoryHosts, 1);
    hosts->addWidget(rbHistoryNewHost);
    layout->addWidget(gbHistoryHost);

    auto* sourceGroup = new QButtonGroup(this);
    sourceGroup->addButton(rbByTimeStamp);
    sourceGroup->addButton(rbByFilesChain);
    // The two buttons exclude each other, so a switch in either direction toggles this one once;
    // connecting both would run SourceToggled twice.
    connect(rbByTimeStamp, &QRadioButton::toggled, this, [this] { SourceToggled(); });
    connect(cbExistingLocalDatabase, &QComboBox::currentIndexChanged, this, [this] { SourceDatabaseChanged(); });
    connect(tlRestoreLevels, &QTreeWidget::itemChanged, this, &TIncrementalRestorePage::LevelItemChanged);
    connect(tlRestoreLevels, &QTreeWidget::currentItemChanged, this, [this] { UpdateLevelButtons(); });
    connect(tlBackupEntries, &QTreeWidget::currentItemChanged, this, [this] { Changed(); });
    connect(bnAddLvl, &QPushButton::clicked, this, [this] { AddLevel(); });
    connect(bnRemoveLvl, &QPushButton::clicked, this, [this] { RemoveLevel(); });
    connect(bnBrowseLvl, &QPushButton::clicked, this, [this] { BrowseLevel(); });
    connect(edNewLocalDatabase, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(rbHistoryExistingHost, &QRadioButton::toggled, this, [this](bool on) {
        cbHistoryHosts->setEnabled(on);
        Changed();
    });
    ResetLevels();
}

TIncrementalRestorePage::~TIncrementalRestorePage() = default;

void TIncrementalRestorePage::Error(const QString& text)
{
    if (OnError)
        OnError(text);
    else
        ErrorMessage(text);
}

void TIncrementalRestorePage::Changed()
{
    if (OnChanged)
        OnChanged();
}

// The item joins the tree on construction, so the count already includes it: the third row gets 3
// - 1 = 2 as its level. Signals are blocked because each setText would otherwise run
// LevelItemChanged.
QTreeWidgetItem* TIncrementalRestorePage::AppendLevelRow(const QString& fileName)
{
    const QSignalBlocker block(tlRestoreLevels);
    auto* item = new QTreeWidgetItem(tlRestoreLevels);
    item->setText(kLevelColumn, QString::number(tlRestoreLevels->topLevelItemCount() - 1));
    item->setText(kFileColumn, fileName);
    item->setData(kFileColumn, kPreviousName, fileName);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

void TIncrementalRestorePage::ResetLevels()
{
    {
        const QSignalBlocker block(tlRestoreLevels);
        tlRestoreLevels->clear();
    }
    // A blank level 0 row is left to type into; Levels skips it while it has no name.
    tlRestoreLevels->setCurrentItem(AppendLevelRow(QString()));
    UpdateLevelButtons();
    Changed();
}

int TIncrementalRestorePage::LevelRowCount() const
{
    return tlRestoreLevels->topLevelItemCount();
}

QString TIncrementalRestorePage::LevelFileName(int row) const
{
    QTreeWidgetItem* item = tlRestoreLevels->topLevelItem(row);
    return item ? item->text(kFileColumn) : QString();
}

// With two rows, -1 or 2 appends, 0 and 1 replace the name, and 3 changes no row.
void TIncrementalRestorePage::SetLevelRow(int index, const QString& fileName)
{
    const int count = LevelRowCount();
    if (index < 0 || index == count) {
        AppendLevelRow(fileName);
    } else if (index < count) {
        const QSignalBlocker block(tlRestoreLevels);
        QTreeWidgetItem* item = tlRestoreLevels->topLevelItem(index);
        item->setText(kFileColumn, fileName);
        item->setData(kFileColumn, kPreviousName, fileName);
    }
    UpdateLevelButtons();
    Changed();
}

bool TIncrementalRestorePage::AddLevel()
{
    const int count = LevelRowCount();
    if (count >= kMaxLevels)
        return false;
    // A blank row may only stand at the end: Levels skips it, and a level after it would then fail
    // the sequence check. With two rows and the second blank, the message names level 1.
    if (count > 0 && LevelFileName(count - 1).isEmpty()) {
        Error(WithNumber(Loc("sSpecifyBackupFileName", "You must specify level %d backup filename"), count - 1));
        return false;
    }
    QTreeWidgetItem* item = AppendLevelRow(QString());
    tlRestoreLevels->setFocus();
    tlRestoreLevels->setCurrentItem(item, kFileColumn);
    if (tlRestoreLevels->isVisible())
        tlRestoreLevels->editItem(item, kFileColumn);
    UpdateLevelButtons();
    Changed();
    return true;
}

// Removes the current row and those below it, so the rest stays numbered from 0 without a gap.
// With rows 0 to 3 and row 1 current, only row 0 stays.
void TIncrementalRestorePage::RemoveLevel()
{
    QTreeWidgetItem* current = tlRestoreLevels->currentItem();
    if (!current)
        return;
    const int row = tlRestoreLevels->indexOfTopLevelItem(current);
    {
        const QSignalBlocker block(tlRestoreLevels);
        // Taken from the end, so no row has to be renumbered. takeTopLevelItem hands over
        // ownership, hence the delete; current no longer exists after the loop.
        while (LevelRowCount() > row)
            delete tlRestoreLevels->takeTopLevelItem(LevelRowCount() - 1);
    }
    if (LevelRowCount() == 0)
        AppendLevelRow(QString());
    tlRestoreLevels->setCurrentItem(tlRestoreLevels->topLevelItem(LevelRowCount() - 1));
    UpdateLevelButtons();
    Changed();
}

// Serves typed and browsed names alike. A blank name is accepted only in the last row; a row that
// is not in the tree, such as -1, is refused.
bool TIncrementalRestorePage::SetLevelFileName(int row, const QString& fileName)
{
    QTreeWidgetItem* item = tlRestoreLevels->topLevelItem(row);
    if (!item) {
        Error(Loc("sNewValueIsInvalid", "New value is invalid"));
        return false;
    }
    if (fileName.isEmpty() && row < LevelRowCount() - 1) {
        // A typed edit is already in the item by now, so the stored previous name is written back.
        // Blocking keeps that write from starting the check anew.
        const QSignalBlocker block(tlRestoreLevels);
        item->setText(kFileColumn, item->data(kFileColumn, kPreviousName).toString());
        Error(Loc("sYouCantSetBlankFileName", "You can't set blank filename for level which have sublevels"));
        return false;
    }
    // Without this, setText and setData would report item changes and lead back here when the call
    // comes from BrowseLevel.
    const QSignalBlocker block(tlRestoreLevels);
    item->setText(kFileColumn, fileName);
    item->setData(kFileColumn, kPreviousName, fileName);
    Changed();
    return true;
}

void TIncrementalRestorePage::LevelItemChanged(QTreeWidgetItem* item, int column)
{
    // Only file names are checked here; FEditing turns away a nested call while one change is
    // being handled.
    if (column != kFileColumn || FEditing)
        return;
    FEditing = true;
    SetLevelFileName(tlRestoreLevels->indexOfTopLevelItem(item), item->text(kFileColumn));
    FEditing = false;
}

void TIncrementalRestorePage::BrowseLevel()
{
    QTreeWidgetItem* current = tlRestoreLevels->currentItem();
    if (!current)
        return;
    FLevelBrowser->setText(current->text(kFileColumn));
    if (FLevelBrowser->RunDialog())
        SetLevelFileName(tlRestoreLevels->indexOfTopLevelItem(current), FLevelBrowser->text());
}

void TIncrementalRestorePage::UpdateLevelButtons()
{
    bnAddLvl->setEnabled(LevelRowCount() < kMaxLevels);
    bnRemoveLvl->setEnabled(tlRestoreLevels->currentItem() != nullptr);
    bnBrowseLvl->setEnabled(tlRestoreLevels->currentItem() != nullptr);
}

bool TIncrementalRestorePage::ManualFiles() const
{
    return rbByFilesChain->isChecked();
}

// Checking one button unchecks the other, and a real change goes through SourceToggled just as a
// click does.
void TIncrementalRestorePage::SetManualFiles(bool manual)
{
    (manual ? rbByFilesChain : rbByTimeStamp)->setChecked(true);
}

void TIncrementalRestorePage::SourceToggled()
{
    const bool history = rbByTimeStamp->isChecked();
    pcRestoreSource->setCurrentWidget(history ? tsHistory : tsFiles);
    // Databases are probed when the history is first chosen, not when the page is built, since
    // each probe opens a connection.
    if (history && !FSourcesFilled)
        FillSourceDatabases();
    Changed();
}

void TIncrementalRestorePage::FillSourceDatabases()
{
    // Set before the answer is in, so switching back and forth meanwhile does not start a second
    // probe, which would drop the first.
    FSourcesFilled = true;
    const QList<TMetaDatabase*> candidates = SourceCandidates ? SourceCandidates() : QList<TMetaDatabase*>();
    FWaiting->ShowWaiting();
    // Picking a source now would call Read, whose Cancel would drop the probe and its answer.
    cbExistingLocalDatabase->setEnabled(false);
    QPointer<TIncrementalRestorePage> guard(this);
    FReader->Probe(candidates, [guard](const QList<TMetaDatabase*>& kept) {
        if (!guard)
            return;
        guard->FWaiting->HideWaiting();
        guard->cbExistingLocalDatabase->setEnabled(true);
        // Filling the box changes its index, for instance when the first item goes in, and such a
        // change would start reading a history.
        const QSignalBlocker block(guard->cbExistingLocalDatabase);
        guard->cbExistingLocalDatabase->clear();
        guard->FSources.clear();
        for (TMetaDatabase* database : kept) {
            // Appended in step with the box entries, as SourceDatabase looks up FSources by the
            // box index.
            guard->FSources << database;
            guard->cbExistingLocalDatabase->addItem(TfmIBServiceWizard::DatabaseCaption(database));
        }
        guard->cbExistingLocalDatabase->setCurrentIndex(-1);
        guard->Changed();
    });
}

TMetaDatabase* TIncrementalRestorePage::SourceDatabase() const
{
    const int index = cbExistingLocalDatabase->currentIndex();
    return index >= 0 && index < FSources.size() ? FSources.at(index).data() : nullptr;
}

void TIncrementalRestorePage::SourceDatabaseChanged()
{
    // Cleared at once, so that entries of the former source cannot be ticked while the new history
    // is on its way.
    tlBackupEntries->clear();
    TMetaDatabase* database = SourceDatabase();
    if (!database) {
        Changed();
        return;
    }
    FWaiting->ShowWaiting();
    QPointer<TIncrementalRestorePage> guard(this);
    FReader->Read(database, [guard](const QList<TBackupHistoryRow>& rows, const QString& error) {
        if (!guard)
            return;
        guard->FWaiting->HideWaiting();
        // Rows read before a failure are still shown after the message.
        if (!error.isEmpty())
            guard->Error(error);
        guard->ShowHistory(rows);
    });
    Changed();
}

void TIncrementalRestorePage::ShowHistory(const QList<TBackupHistoryRow>& rows)
{
    tlBackupEntries->setUpdatesEnabled(false);
    tlBackupEntries->clear();
    QList<TBackupHistoryRow> sorted = rows;
    // The query delivers by time and the sort is stable, so each level stays in time order: levels
    // 0, 1, 0, 1 become 0, 0, 1, 1, the older entry first in each pair.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TBackupHistoryRow& a, const TBackupHistoryRow& b) { return a.Level < b.Level; });
    for (const TBackupHistoryRow& row : sorted) {
        auto* item = new QTreeWidgetItem(tlBackupEntries);
        // Ticks can be set but the texts stay fixed, because Levels reads the level and file name
        // back from them.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(kCheckColumn, Qt::Unchecked);
        item->setText(kHistoryLevelColumn, QString::number(row.Level));
        item->setText(kTimestampColumn, QLocale().toString(row.Timestamp, QLocale::ShortFormat));
        item->setText(kHistoryFileColumn, row.FileName);
    }
    tlBackupEntries->setUpdatesEnabled(true);
    Changed();
}

// In manual mode the row number is the level and blank rows drop out: "a", "b" and a blank row
// give levels 0 and 1. From the history only ticked rows count. Two ticks on one level or a gap
// make BuildLevelList throw, and the exception goes on to the caller.
QStringList TIncrementalRestorePage::Levels(bool forRun) const
{
    QList<TBackupLevel> contributions;
    if (ManualFiles()) {
        for (int row = 0; row < LevelRowCount(); ++row)
            if (const QString name = LevelFileName(row); !name.isEmpty())
                contributions << TBackupLevel{row, name};
    } else {
        for (int row = 0; row < tlBackupEntries->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = tlBackupEntries->topLevelItem(row);
            bool numeric = false;
            const int level = item->text(kHistoryLevelColumn).toInt(&numeric);
            const QString name = item->text(kHistoryFileColumn);
            if (item->checkState(kCheckColumn) == Qt::Checked && numeric && !name.isEmpty())
                contributions << TBackupLevel{level, name};
        }
    }
    return BuildLevelList(contributions, forRun);
}

// Asks only for a target name and, with the history, for a current row. Whether the levels are
// complete comes out in Levels.
bool TIncrementalRestorePage::CanGoNext() const
{
    if (!edNewLocalDatabase->isEnabled() || edNewLocalDatabase->text().trimmed().isEmpty())
        return false;
    if (!ManualFiles())
        return tlBackupEntries->currentItem() != nullptr;
    return true;
}

} // namespace harlock

#include "IncrementalRestorePage.moc"
#include "widgets/core/Controls.h"
