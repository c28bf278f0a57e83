/*
 * Shows the write-ahead journal of an InterBase database and its archives, or collects the
 * settings for creating one. Activating a database fills the controls, and for an existing journal
 * also starts a thread that reads the log page statistics from a copy of the database. The result
 * comes back through a shared state, goes into the journal settings and fills the controls again.
 * Whether a journal exists decides between the read-only view and the editable create form. In the
 * create form the fields become settings, then a statement that Compile queues and runs. A list of
 * living windows lets the openers reuse one.
 */
#include "services/JournalViewF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBJournals.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFBackupServices.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "ibmodel/IBHostMeta.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>

#include <atomic>

namespace harlock {

// Joins directory and name with the separator the directory itself uses, since the path belongs to
// the server and not to this machine. A slash is taken only if the text has a slash and neither a
// backslash nor a colon: "/db/log" and "emp" give "/db/log/emp", while "logs" gives "logs\emp". An
// empty directory returns the bare name.
QString JournalFilePath(const QString& directory, const QString& baseName)
{
    QChar separator = QLatin1Char('\\');
    if (!directory.contains(QLatin1Char('\\')) && !directory.contains(QLatin1Char(':')) &&
        directory.contains(QLatin1Char('/')))
        separator = QLatin1Char('/');
    QString path = directory;
    if (!path.isEmpty() && !path.endsWith(separator))
        path += separator;
    return path + baseName;
}

// Picks three numbers out of the statistics text by line prefix. A label that never turns up
// leaves its field at the default, and a later line with the same label overwrites an earlier one.
// A stop request ends the loop with what was found so far.
TJournalStatistics ReadJournalStatistics(const QStringList& lines, const std::function<bool()>& stop)
{
    TJournalStatistics result;
    const struct {
        QLatin1String Label;
        int TJournalStatistics::*Field;
    } labels[] = {{QLatin1String("\tCheck Point Length"), &TJournalStatistics::CheckpointLength},
                  {QLatin1String("\tJournal buffer Size"), &TJournalStatistics::BufferSize},
                  {QLatin1String("\tNumber of Journal buffers"), &TJournalStatistics::BufferCount}};
    for (const QString& line : lines) {
        if (stop && stop())
            break;
        for (const auto& label : labels) {
            if (!line.startsWith(label.Label))
                continue;
            // The value follows the label and one more character (the colon or a tab).
            bool ok = false;
            // For "\tCheck Point Length" the label is 19 characters long, so the text from
            // position 20 on is trimmed and parsed. A line with any other text after the number
            // fails the conversion.
            const int value = line.mid(label.Label.size() + 1).trimmed().toInt(&ok);
            // An unreadable value ends the whole parse; fields read from earlier lines are kept.
            if (!ok)
                return result;
            result.*label.Field = value;
        }
    }
    return result;
}

// One set of replaceable callbacks for the whole process. ReadStatistics is looked up on the
// reading thread and SweepArchive inside the sweep's work function, so set them before such work
// starts.
TJournalViewHooks& JournalViewHooks()
{
    static TJournalViewHooks hooks;
    return hooks;
}

namespace journalview {

// What the reading thread shares with the window; either may go first.
struct TRefreshState {
    // Guards Result, which the thread writes and the window copies. The two flags are atomic and
    // need no lock.
    QMutex Lock;
    TJournalStatistics Result;
    std::atomic<bool> Stop{false};
    // Set after Result has been stored, so whoever sees it true finds the final numbers.
    std::atomic<bool> Done{false};
};

// Reads the statistics of the log pages once. It frees itself when its run ends, so a
// window that stopped waiting never waits for it.
class TRefreshingThread : public QThread {
public:
    // Takes over the database copy, so the connection data lives as long as the thread object even
    // if the window is gone.
    TRefreshingThread(std::unique_ptr<TIFDatabase> database, std::shared_ptr<TRefreshState> state)
        : FDatabase(std::move(database)), FState(std::move(state))
    {
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }

protected:
    void run() override
    {
        // The lambda holds its own reference to the state, so polling Stop stays valid after the
        // window has dropped its pointer.
        auto stop = [state = FState] { return state->Stop.load(); };
        QStringList lines;
        // An error must not leave run(), as nothing above it would catch it. The lines then stay
        // empty and the parse yields the default statistics, so a failed read looks like one that
        // found nothing.
        try {
            if (JournalViewHooks().ReadStatistics)
                lines = JournalViewHooks().ReadStatistics(FDatabase.get(), stop);
            else
                lines = ReadLogPages(stop);
        } catch (const std::exception&) {
        }
        const TJournalStatistics result = ReadJournalStatistics(lines, stop);
        {
            QMutexLocker lock(&FState->Lock);
            FState->Result = result;
        }
        FState->Done = true;
    }

private:
    // Runs the statistics service with the login of the database copy and collects its detail
    // lines. If the service throws, the lines gathered so far are lost with this frame.
    QStringList ReadLogPages(const std::function<bool()>& stop)
    {
        TIFStatisticalService service;
        service.SetDatabase(FDatabase.get());
        QStringList params{QStringLiteral("user_name=") + QString::fromUtf8(FDatabase->GetLogin()),
                           QStringLiteral("password=") + QString::fromUtf8(FDatabase->GetPassword())};
        // The role is passed only when there is one, so that no empty role parameter goes out.
        if (!FDatabase->GetRole().isEmpty())
            params << QStringLiteral("sql_role_name=") + QString::fromUtf8(FDatabase->GetRole());
        service.SetParams(params);
        service.SetOptions(2);
        service.SetBinDirectory(QString());
        service.UseLocalUtility = false;
        service.IsFirebirdServer = [] { return false; };
        QStringList lines;
        service.OnMessage = [&lines](TCoreService*, const QString& text, int32_t kind) {
            if (kind == smDetail)
                lines << text;
        };
        // This is how a cancel or a closed window reaches a running service: Stop is polled
        // whenever the service asks whether to abort.
        service.OnCheckAbort = [stop](TCoreService*, bool& abort) { abort = stop(); };
        service.Run();
        return lines;
    }

    std::unique_ptr<TIFDatabase> FDatabase;
    std::shared_ptr<TRefreshState> FState;
};

} // namespace journalview

namespace {

// The open windows, entered by the constructor and removed by the destructor. The guarded pointers
// turn null if a window goes away, so readers have to skip null entries.
QList<QPointer<TfmJournalView>>& Views()
{
    static QList<QPointer<TfmJournalView>> views;
    return views;
}

// The range is set before the value because a spin box clamps to its current range, 0 to 99 by
// default; 8192 would otherwise end up as 99.
QSpinBox* NewNumber(QWidget* parent, const char* name, int minimum, int value)
{
    auto* box = Named(name, new QSpinBox(parent));
    box->setRange(minimum, std::numeric_limits<int>::max());
    box->setValue(value);
    return box;
}

// The one-letter type shown in the archive list; an archive of another type gets an empty cell.
QString ArchiveTypeLetter(TIBJournal::TArchiveType type)
{
    switch (type) {
    case TIBJournal::jatDatabase:
        return QStringLiteral("D");
    case TIBJournal::jatSecondaryDatabase:
        return QStringLiteral("S");
    case TIBJournal::jatJournal:
        return QStringLiteral("J");
    case TIBJournal::jatOther:
        break;
    }
    return {};
}

// Converts a count of days since 1899-12-30, with the time of day as the fraction. 45000.5 becomes
// 3888043200000 milliseconds, which lands on 2023-03-15. Rounding is needed because most fractions
// of a day have no exact double. Zero means no timestamp and gives an empty text.
QString TimestampText(double days)
{
    if (days == 0)
        return {};
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base.addMSecs(qRound64(days * 86400000.0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The kind caption of the journal objects.
QString JournalCaption()
{
    if (IServerKind* kind = GetServerKind())
        if (const QString caption = kind->GetKindCaption(ogJournals); !caption.isEmpty())
            return caption;
    return Loc("sJournal", "Journal");
}

} // namespace

// ---------------------------------------------------------------------------------------
// Window

TfmJournalView::TfmJournalView(QWidget* parent) : TfmDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmJournalView"));
    SetObjectName(JournalCaption());
    Views().append(this);

    auto* box = Unpadded(new QVBoxLayout(ClientPanel()));
    pcPages = Named("pcPages", new QTabWidget(ClientPanel()));
    box->addWidget(pcPages);
    tsObject = new QWidget;
    tsObject->setObjectName(QStringLiteral("tsObject"));
    tsDDL = new QWidget;
    tsDDL->setObjectName(QStringLiteral("tsDDL"));
    // The change notice is attached once the tabs are in place.
    pcPages->addTab(tsObject, Loc("sJournalTab", "&Journal"));
    pcPages->addTab(tsDDL, Loc("sDDLTab", "DD&L"));

    auto* page = new QVBoxLayout(tsObject);
    gbJournal = Named("gbJournal",
                      new QGroupBox(Loc("sJournalAttributes", " Journal attributes "), tsObject));
    auto* form = new QFormLayout(gbJournal);
    edDirectory = new TcxDirectoryEdit(gbJournal, QStringLiteral("edDirectory"));
    edDirectory->SetTitle(QStringLiteral("Browse"));
    edBaseName = Named("edBaseName", new QLineEdit(gbJournal));
    edLength = NewNumber(gbJournal, "edLength", 1, 500);
    edCheckpointLength = NewNumber(gbJournal, "edCheckpointLength", 1, 500);
    edCheckpointInterval = NewNumber(gbJournal, "edCheckpointInterval", 0, 0);
    edPageSize = NewNumber(gbJournal, "edPageSize", 1024, 8192);
    edPageCache = NewNumber(gbJournal, "edPageCache", 1, 100);
    chUseTimestampName =
        Named("chUseTimestampName",
              new QCheckBox(Loc("sUseTimestampName", "Use timestamp name"), gbJournal));
    chPreallocate =
        Named("chPreallocate", new QCheckBox(Loc("sPreallocate", "Preallocate"), gbJournal));
    sePreallocate = NewNumber(gbJournal, "sePreallocate", 1, 500);
    // Wraps a field and its unit label in one row widget. The layout moves the field into that
    // row, so hiding the row hides both.
    auto withUnit = [&](QWidget* field, const char* unit) {
        auto* row = new QWidget(gbJournal);
        auto* line = Unpadded(new QHBoxLayout(row));
        line->addWidget(field);
        line->addWidget(new QLabel(QLatin1String(unit), row));
        line->addStretch(1);
        return row;
    };
    form->addRow(Loc("sDirectory", "Directory"), edDirectory);
    form->addRow(Loc("sBaseFileName", "Base file name"), edBaseName);
    form->addRow(Loc("sLength", "Length"), withUnit(edLength, "(pages)"));
    form->addRow(Loc("sCheckpointLength", "Checkpoint length"), withUnit(edCheckpointLength, "(pages)"));
    QWidget* interval = withUnit(edCheckpointInterval, "(seconds)");
    form->addRow(Loc("sCheckpointInterval", "Checkpoint interval"), interval);
    form->addRow(Loc("sPageSize", "Page size"), withUnit(edPageSize, "(bytes)"));
    form->addRow(Loc("sPageCache", "Page cache"), withUnit(edPageCache, "(buffers)"));
    form->addRow(chUseTimestampName);
    auto* preallocate = new QWidget(gbJournal);
    auto* preallocateLine = Unpadded(new QHBoxLayout(preallocate));
    preallocateLine->addWidget(chPreallocate);
    preallocateLine->addWidget(sePreallocate);
    preallocateLine->addWidget(new QLabel(QStringLiteral("(pages)"), preallocate));
    preallocateLine->addStretch(1);
    form->addRow(preallocate);
    // Rows that SetViewMode hides for an existing journal. The interval's caption is a separate
    // widget made by the form layout and has to be listed too, or it would stay behind alone.
    FCreateOnly = {interval, form->labelForField(interval), chUseTimestampName, preallocate};
    page->addWidget(gbJournal);

    paArchives =
        Named("paArchives", new QGroupBox(Loc("sJournalArchives", " Journal archives "), tsObject));
    auto* archives = new QVBoxLayout(paArchives);
    tlArchives = new TcxTreeList(paArchives, QStringLiteral("tlArchives"));
    tlArchives->CreateColumn(Loc("sSequence", "Sequence"), QStringLiteral("tlcSecNo"))->SetWidth(90);
    tlArchives->CreateColumn(Loc("sFileName", "File Name"), QStringLiteral("tlcFileName"))->SetWidth(320);
    tlArchives->CreateColumn(Loc("sType", "Type"), QStringLiteral("tlcArchiveType"))->SetWidth(50);
    tlArchives->CreateColumn(Loc("sTimestamp", "Timestamp"), QStringLiteral("tlcTimestamp"))->SetWidth(150);
    tlArchives->setEditTriggers(QAbstractItemView::NoEditTriggers);
    archives->addWidget(tlArchives);
    page->addWidget(paArchives, 1);

    auto* ddl = Unpadded(new QVBoxLayout(tsDDL));
    meDDL = Named("meDDL", new QPlainTextEdit(tsDDL));
    meDDL->setReadOnly(true);
    meDDL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ddl->addWidget(meDDL);

    aAdd = ObjectActions()->Add(QStringLiteral("aAdd"), Loc("aAddArchive", "Create Archive"));
    aAdd->SetHint(Loc("sNewArchive", "New Archive"));
    aSweep = ObjectActions()->Add(QStringLiteral("aSweep"), Loc("aSweepUntil", "Sweep Until..."));
    aSweep->SetHint(Loc("sSweepUntilHint", "Sweep Until Current Sequence"));
    aAdd->OnExecute = [this](TAction*) { aAddExecute(); };
    aSweep->OnExecute = [this](TAction*) { aSweepExecute(); };
    for (auto [name, action] : {std::pair{"nbiAdd", aAdd}, std::pair{"nbiSweep", aSweep}}) {
        TNavBarItem* item = NavBar()->AddItem(QLatin1String(name), action->text());
        SetNavBarItemAction(item, action);
        ToolsGroup()->AddLink(item);
    }
    // The same two action objects serve the navigation bar and the list's context menu, so
    // enabling or disabling them once covers both.
    tlArchives->addActions({aAdd, aSweep});
    tlArchives->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Sweeping needs a focused archive, so the actions are updated with every change of focus.
    tlArchives->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        ObjectActionsUpdate();
    };

    WaitingFrame = new TWaitingFrame(tsObject);
    WaitingFrame->SetCancelVisible(true);
    WaitingFrame->OnCancel = [this](TWaitingFrame*) { CancelStatisticsWait(); };

    for (QSpinBox* number : {edLength, edCheckpointLength, edCheckpointInterval, edPageSize, edPageCache, sePreallocate})
        connect(number, &QSpinBox::valueChanged, this, [this] { FieldChanged(); });
    for (QLineEdit* edit : {static_cast<QLineEdit*>(edDirectory), edBaseName})
        connect(edit, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
    connect(chUseTimestampName, &QCheckBox::toggled, this, [this] { FieldChanged(); });
    // The page count is editable only while the box is ticked and the window is not a view;
    // SetViewMode applies the same rule.
    connect(chPreallocate, &QCheckBox::toggled, this, [this](bool on) {
        sePreallocate->setEnabled(on && !FViewMode);
        FieldChanged();
    });
    connect(pcPages, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
    // Has to come last: it touches the group box's children, the archive list and the actions,
    // which must exist by now.
    SetViewMode(false);
}

TfmJournalView::~TfmJournalView()
{
    // The reading thread ends on its own and frees itself.
    if (FReading)
        FReading->Stop = true;
    Views().removeAll(this);
}

int32_t TfmJournalView::GetToolObjectKind() const
{
    return ifobJournal;
}

bool TfmJournalView::IsJournalDatabase(TIFDatabase* database) const
{
    return database && database->IsInterBase8OrLater();
}

// Narrows the base class's choice to InterBase 8 or later; anything whose project is not a
// TIFDatabase drops out as well.
bool TfmJournalView::IsDatabaseListed(TMetaDatabase* database) const
{
    return TfmDBDependTool::IsDatabaseListed(database) &&
           IsJournalDatabase(qobject_cast<TIFDatabase*>(GetProject(database)));
}

// Asks the database itself first and then the settings of its journal collection. An empty text
// means there is no journal, and HasJournal, and with it the choice between view and create form,
// rests on that.
QString TfmJournalView::JournalFileOf(TIFDatabase* database)
{
    if (!database)
        return {};
    if (const QString file = database->JournalFileName(); !file.isEmpty())
        return file;
    auto* journals = qobject_cast<TIBJournals*>(database->GetObjectCollection(ifobJournal));
    return journals ? journals->Settings.JournalFile : QString();
}

bool TfmJournalView::HasJournal(TIFDatabase* database)
{
    return !JournalFileOf(database).isEmpty();
}

// A view never counts as modified, whatever the base class has recorded.
bool TfmJournalView::IsModified() const
{
    return !FViewMode && TfmDBDependTool::IsModified();
}

TIBJournals* TfmJournalView::Journals() const
{
    return qobject_cast<TIBJournals*>(GetToolCollection());
}

QList<QWidget*> TfmJournalView::CreateOnlyRows() const
{
    return FCreateOnly;
}

void TfmJournalView::SetViewMode(bool view)
{
    FViewMode = view;
    // Reaches nested widgets too, including the preallocation count, whose state therefore has to
    // be corrected after this loop.
    for (QWidget* field : gbJournal->findChildren<QWidget*>())
        field->setEnabled(!view);
    for (QWidget* row : CreateOnlyRows())
        if (row)
            row->setVisible(!view);
    paArchives->setVisible(view);
    sePreallocate->setEnabled(!view && chPreallocate->isChecked());
    // Focus moves only while the journal tab is showing, so that a refill does not pull it away
    // from the DDL page.
    if (pcPages->currentWidget() == tsObject)
        (view ? static_cast<QWidget*>(tlArchives) : edDirectory)->setFocus();
    ObjectActionsUpdate();
}

// Ignores changes that FillFields makes itself; without the FFilling check, loading a database
// would mark the form as edited.
void TfmJournalView::FieldChanged()
{
    if (!FFilling && !FViewMode)
        ObjectChanged();
}

void TfmJournalView::PageChanged()
{
    if (IsRefreshing())
        return;
    // The statement is built anew from the current fields each time the page is shown, so edits on
    // the first tab appear after switching.
    if (pcPages->currentWidget() == tsDDL)
        meDDL->setPlainText(DDLText());
}

void TfmJournalView::DatabaseActivated()
{
    TfmDBDependTool::DatabaseActivated();
    TIFDatabase* source = GetSourceDatabase();
    // Asks the base class for the modified state, because this class's own IsModified hides it in
    // view mode. The statistics are read once per window until a successful Compile clears the
    // flag.
    if (!FJournalLoaded && !TfmDBDependTool::IsModified() && source && HasJournal(source)) {
        // Only a view of an existing journal is loaded once; the defaults come anew.
        FJournalLoaded = true;
        StartStatistics();
    }
    // Fills in what is known already; StatisticsDone fills again once the numbers have arrived.
    FillFields();
    if (pcPages->currentWidget() == tsDDL)
        meDDL->setPlainText(DDLText());
}

// Begins one background read; a non-null FReading means one is pending and a second request is
// ignored. The thread gets its own copy of the database, so it never touches the object the main
// thread goes on using.
void TfmJournalView::StartStatistics()
{
    TIFDatabase* source = GetSourceDatabase();
    if (!source || FReading)
        return;
    auto state = std::make_shared<journalview::TRefreshState>();
    std::unique_ptr<TIFDatabase> copy(CreateMetaObject<TIFDatabase>(nullptr));
    copy->Assign(source);
    // The copy is used off the main thread, where a login dialog must not come up.
    copy->SetLoginPrompt(false);
    FReading = state;
    auto* thread = new journalview::TRefreshingThread(std::move(copy), state);
    // Having the window as context, the handler runs on the window's thread and is dropped if the
    // window dies. Comparing the states filters out a read that was cancelled, even if a newer one
    // has started since.
    connect(thread, &QThread::finished, this, [this, state] {
        if (FReading == state)
            StatisticsDone();
    });
    WaitingFrame->ShowWaiting();
    thread->start();
}

// Asks the thread to stop but does not wait for it. StatisticsDone gives up FReading at once, so
// the thread's own finish signal no longer matches and is ignored.
void TfmJournalView::CancelStatisticsWait()
{
    if (!FReading)
        return;
    FReading->Stop = true;
    StatisticsDone();
}

void TfmJournalView::StatisticsDone()
{
    // The pointer is taken out before anything else, so the window counts as idle from here on and
    // a new read may start.
    std::shared_ptr<journalview::TRefreshState> state = std::move(FReading);
    FReading.reset();
    WaitingFrame->HideWaiting();
    if (!state)
        return;
    TJournalStatistics result;
    {
        QMutexLocker lock(&state->Lock);
        result = state->Result;
    }
    if (TIBJournals* journals = Journals()) {
        // The names differ on the two sides: the number of journal buffers becomes the page cache,
        // and their size becomes the page size.
        journals->Settings.CheckpointLength = result.CheckpointLength;
        journals->Settings.PageCache = result.BufferCount;
        journals->Settings.PageSize = result.BufferSize;
    }
    FillFields();
}

// Loads the controls either from the existing journal or with the defaults for a new one, then
// sets the view mode to match. Change notices are held off by FFilling while the values go in.
void TfmJournalView::FillFields()
{
    FFilling = true;
    TIFDatabase* source = GetSourceDatabase();
    TIBJournals* journals = Journals();
    const bool exists = source && HasJournal(source);
    QString file;
    tlArchives->BeginUpdate();
    tlArchives->Clear();
    if (exists && journals) {
        const TIBJournalSettings& s = journals->Settings;
        file = s.JournalFile.isEmpty() ? JournalFileOf(source) : s.JournalFile;
        // -1 (not read) shows as the field's least value.
        edLength->setValue(s.Length);
        edCheckpointLength->setValue(s.CheckpointLength);
        edCheckpointInterval->setValue(s.CheckpointInterval);
        edPageCache->setValue(s.PageCache);
        edPageSize->setValue(s.PageSize);
        chUseTimestampName->setChecked(s.TimestampName);
        chPreallocate->setChecked(s.Preallocate > 0);
        if (s.Preallocate > 0)
            sePreallocate->setValue(s.Preallocate);
        // Maps archives to their rows so that a dependent archive is placed under the one it
        // depends on. This relies on the collection's order: an archive whose parent has not been
        // added yet, or that has none, becomes a top-level row.
        QHash<const TIBJournal*, TcxTreeListNode*> rows;
        for (int32_t i = 0; i < journals->Count(); ++i) {
            TIBJournal* archive = journals->GetItem(i);
            TcxTreeListNode* parent = rows.value(archive->DependsOn());
            TcxTreeListNode* node = parent ? parent->AddChild() : tlArchives->Add();
            node->SetImageIndex(nkJournal);
            node->SetValues(0, QString::number(archive->Sequence));
            node->SetValues(1, QString::fromUtf8(archive->GetName()));
            node->SetValues(2, ArchiveTypeLetter(archive->GetArchiveType()));
            node->SetValues(3, TimestampText(archive->ArchiveTimestamp));
            rows.insert(archive, node);
        }
        tlArchives->FullExpand();
    } else {
        // A new journal is suggested beside the database: "/data/emp.ib" gives the directory
        // "/data" and the base name "emp".
        file = source ? QString::fromUtf8(source->GetName()) : QString();
        edLength->setValue(500);
        edCheckpointLength->setValue(500);
        edCheckpointInterval->setValue(0);
        edPageSize->setValue(8192);
        edPageCache->setValue(100);
        chUseTimestampName->setChecked(true);
        chPreallocate->setChecked(false);
        sePreallocate->setValue(500);
    }
    tlArchives->EndUpdate();
    // Backslashes are turned into slashes because QFileInfo does not split at them on every
    // platform. Only the last extension is cut off, so "emp.old.ib" gives "emp.old".
    const QFileInfo info(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const int cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    edDirectory->setText(cut >= 0 ? file.left(cut) : QString());
    edBaseName->setText(info.completeBaseName());
    FFilling = false;
    SetViewMode(exists);
    // Done only for an existing journal; a new one keeps its modified state so that it can still
    // be compiled.
    if (exists)
        SetModifiedState(false);
}

// Turns the fields into settings without changing them. An empty directory or base name falls back
// to the database file: with "C:\data\emp.ib" the last separator is at 7, which gives "C:\data"
// and "emp", and so the journal file "C:\data\emp". The optional output receives the directory
// actually used.
TIBJournalSettings TfmJournalView::FieldSettings(QString* directory) const
{
    TIFDatabase* source = GetSourceDatabase();
    const QString file = source ? QString::fromUtf8(source->GetName()) : QString();
    const int cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    QString dir = edDirectory->text().trimmed();
    QString base = edBaseName->text().trimmed();
    if (dir.isEmpty())
        dir = cut >= 0 ? file.left(cut) : QString();
    if (base.isEmpty())
        base = QFileInfo(file.mid(cut + 1)).completeBaseName();
    TIBJournalSettings s;
    s.JournalFile = JournalFilePath(dir, base);
    s.Length = edLength->value();
    s.CheckpointLength = edCheckpointLength->value();
    s.CheckpointInterval = edCheckpointInterval->value();
    s.PageSize = edPageSize->value();
    s.PageCache = edPageCache->value();
    s.TimestampName = chUseTimestampName->isChecked();
    // Zero stands for no preallocation; FillFields reads it back as an unticked box.
    s.Preallocate = chPreallocate->isChecked() ? sePreallocate->value() : 0;
    if (directory)
        *directory = dir;
    return s;
}

QString TfmJournalView::DDLText() const
{
    return FieldSettings().GetCreateJournalStatement();
}

void TfmJournalView::QueueJournalStatements()
{
    TIFDatabase* project = GetToolDatabase();
    if (!project)
        return;
    QString directory;
    const TIBJournalSettings settings = FieldSettings(&directory);
    // Fields left empty are filled with the fallbacks that were used, so the window shows what is
    // being created.
    if (edDirectory->text().trimmed().isEmpty())
        edDirectory->setText(directory);
    if (edBaseName->text().trimmed().isEmpty())
        edBaseName->setText(QFileInfo(QString(settings.JournalFile).replace(QLatin1Char('\\'), QLatin1Char('/')))
                                .fileName());
    project->CreateJournal(directory, settings);
}

// Queues the statement first, so that it is there when the base class compiles. In view mode
// nothing is queued and the result is false.
bool TfmJournalView::Compile()
{
    if (FViewMode)
        return false;
    QueueJournalStatements();
    const bool done = TfmDBDependTool::Compile();
    if (done) {
        // Cleared before the refresh, so that the next activation reads the statistics of the
        // journal just created. The refill in RefreshObjects then turns this window into a view.
        FJournalLoaded = false;
        RefreshObjects();
    }
    return done;
}

void TfmJournalView::RefreshObjects()
{
    TfmDBDependTool::RefreshObjects();
    if (IExplorerWindow* explorer = GetExplorerWindow(); explorer && GetSourceDatabase())
        explorer->RefreshObjects(ogJournals, GetSourceDatabase(), true, true, true, true);
    FillFields();
}

// The archive tree as text, in display order: two blanks of indent per level and the four columns
// joined by bars. A child with sequence 2 and type J reads "  2|name|J|time".
QStringList TfmJournalView::ArchiveRows() const
{
    QStringList rows;
    // A std::function rather than a plain lambda, because the walk has to call itself by name.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        rows << QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char('|') + item->text(1) +
                    QLatin1Char('|') + item->text(2) + QLatin1Char('|') + item->text(3);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tlArchives->topLevelItemCount(); ++i)
        walk(tlArchives->topLevelItem(i), 0);
    return rows;
}

void TfmJournalView::ObjectActionsUpdate()
{
    TfmDBDependTool::ObjectActionsUpdate();
    // An update can arrive before the constructor has created the actions.
    if (!aAdd)
        return;
    aAdd->setEnabled(FViewMode && GetSourceDatabase());
    aSweep->setEnabled(FViewMode && GetSourceDatabase() && tlArchives->FocusedNode());
    UpdateNavBarGroupItems(ToolsGroup(), false);
}

void TfmJournalView::aAddExecute()
{
    TIFDatabase* source = GetSourceDatabase();
    if (!source)
        return;
    TObjectRequest request;
    request.Database = source;
    // The archive backup.
    request.Kind = 2;
    CallCreator(creators::kBackupWizard, request);
    RefreshAfterAction();
}

void TfmJournalView::aSweepExecute()
{
    TIFDatabase* source = GetSourceDatabase();
    TcxTreeListNode* node = tlArchives->FocusedNode();
    if (!source || !node)
        return;
    // The sequence is taken as text before the question is asked, so a change of focus meanwhile
    // cannot alter what gets swept.
    const QString sequence = node->Texts(0);
    const QString question = Loc("sAreYouSureSweep", "Are you sure to sweep backups until sequence %s?")
                                 .replace(QLatin1String("%s"), sequence);
    const bool yes = JournalViewHooks().Confirm ? JournalViewHooks().Confirm(question)
                                                : ConfirmWarning(question);
    if (!yes)
        return;
    std::unique_ptr<TIFDatabase> copy(CreateMetaObject<TIFDatabase>(nullptr));
    copy->Assign(source);
    copy->SetLoginPrompt(false);
    TIFHost* host = source->GetRegisteredHost();
    const QString bin = host ? host->BinDirectory : QString();
    QString failure;
    TIFDatabase* database = copy.get();
    // The sweep works on the server: the window waits behind its waiting frame.
    RunModelWork(
        source,
        [database, sequence, bin, &failure] {
            try {
                if (JournalViewHooks().SweepArchive) {
                    JournalViewHooks().SweepArchive(database, sequence);
                    return;
                }
                TIBSweepService sweep;
                sweep.SetDatabase(database);
                sweep.SetBinDirectory(bin);
                sweep.SetParams({QStringLiteral("user_name=") + QString::fromUtf8(database->GetLogin()),
                                 QStringLiteral("password=") + QString::fromUtf8(database->GetPassword()),
                                 QStringLiteral("archive_sweep=") + sequence, QStringLiteral("force=1")});
                sweep.UseLocalUtility = false;
                // Makes service errors arrive as exceptions, which the catch below turns into
                // text; the message is then shown after the work, outside the work function.
                sweep.RaiseOnError = true;
                sweep.Run();
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            }
        },
        {}, ClientPanel(), 300);
    if (!failure.isEmpty())
        ShowToolError(Exception(failure));
    // Runs after a failed sweep too, since the archive list may have changed before the error.
    RefreshAfterAction();
}

void TfmJournalView::RefreshAfterAction()
{
    // A refresh error is shown here, so it does not escape from the action handler that called.
    try {
        RefreshObjects();
    } catch (const std::exception& error) {
        ShowToolError(error);
    }
}

// ---------------------------------------------------------------------------------------
// Openers

QList<TfmJournalView*> OpenJournalViews()
{
    // Returns a separate list, so callers can loop over it while windows open or close; an entry
    // may still be deleted during such a loop.
    QList<TfmJournalView*> list;
    for (const QPointer<TfmJournalView>& view : std::as_const(Views()))
        if (view)
            list << view.data();
    return list;
}

namespace {

// The mode has to match as well, so a create form is not taken for a view of the same database. A
// form that has become a view after compiling is found as a view.
TfmJournalView* FindView(TIFDatabase* database, bool viewMode)
{
    for (TfmJournalView* view : OpenJournalViews())
        if (view->GetSourceDatabase() == database && view->ViewMode() == viewMode)
            return view;
    return nullptr;
}

void BringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Returns true only when a new window was opened; raising an existing one gives false, as does a
// quiet exception while the database is set. The mode picks the window to reuse, while the mode of
// a new window is settled by FillFields from the database itself.
bool OpenView(TIFDatabase* database, bool viewMode)
{
    if (TfmJournalView* open = FindView(database, viewMode)) {
        BringToFront(open);
        return false;
    }
    auto* view = CreateForm<TfmJournalView>();
    view->setAttribute(Qt::WA_DeleteOnClose);
    // Called before the database is set, so the hook sees the window still empty.
    if (JournalViewHooks().Created)
        JournalViewHooks().Created(view);
    try {
        view->SetDatabase(database);
    } catch (const EQuietException&) {
        delete view;
        return false;
    }
    view->FillFields();
    BringToFront(view);
    if (!viewMode) {
        view->edDirectory->setFocus();
        view->WaitingFrame->HideWaiting();
        // Marks the untouched form as changed, so that the suggested defaults can be compiled
        // without an edit. It follows FillFields, whose own changes are not reported.
        view->ObjectChanged();
    }
    return true;
}

} // namespace

// The counterpart of ShowNewJournalView: this one needs an existing journal and the other needs
// none, so at most one of them opens a window for a given database state.
bool ShowJournalView(TIFDatabase* database)
{
    if (!database || !TfmJournalView::HasJournal(database))
        return false;
    return OpenView(database, true);
}

bool ShowNewJournalView(TIFDatabase* database)
{
    if (!database || TfmJournalView::HasJournal(database))
        return false;
    return OpenView(database, false);
}

} // namespace harlock
