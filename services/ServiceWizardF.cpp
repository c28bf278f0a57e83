/*
 * Runs a database service behind a wizard, off the main thread, and reports its progress in the
 * wizard's frame. The wizard makes a TServiceThread with its own database copy; that worker
 * creates the service, has it filled on the main thread, runs it on a further detached thread and
 * then lets the main thread finish up. Worker and detached thread share a TRunGate, whose lock
 * settles whether the run ended or was abandoned, and so who frees the service and the copy. The
 * wizard classes add template loading and saving, and keep the database list, the host's abilities
 * and the execution mode in step.
 */
#include "services/ServiceWizardF.h"

#include "services/SaveTemplateDlgF.h"
#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFServices.h"
#include "metamodel/core/DBACoreServices.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/Quit.h"
#include "platform/fib/FibCancelWatch.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace harlock {

// ---------------------------------------------------------------------------------------
// Progress frame

TServiceProgressFrame::TServiceProgressFrame(QWidget* parent) : TProgressFrame(parent)
{
    setObjectName(QStringLiteral("ServiceProgressFrame"));
    tlResult = Named("tlResult", new QTreeWidget(this));
    tlResult->setHeaderLabels({QStringLiteral("Table name"), QStringLiteral("Operation"),
                               QStringLiteral("Message type"), QStringLiteral("Message text")});
    tlResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The framework's wizards show the log alone.
    tlResult->hide();
}

// ---------------------------------------------------------------------------------------
// Thread

TServiceThread::TServiceThread(TfmServiceWizard* wizard, TProgressFrame* frame)
    : TWizardThread(wizard, nullptr), FFrame(frame)
{
}

TServiceThread::~TServiceThread() = default;

// The cast needs no check, because the constructor accepts nothing but a TfmServiceWizard.
TfmServiceWizard* TServiceThread::ServiceWizard() const
{
    return static_cast<TfmServiceWizard*>(Wizard);
}

// Turns the service's message kinds into frame calls. Kinds 0, 1 and 3 also move the bar one step;
// 2 changes the status and the log without a step, 4 goes to the log alone, and other kinds are
// dropped. During a run it is called from the service's own thread with the gate locked.
void TServiceThread::Message(const QString& text, int32_t kind)
{
    switch (kind) {
    case 0:
    case 1:
        Progress(FFrame, pmStatusAndLog, 0, text);
        Progress(FFrame, pmStep, -1);
        break;
    case 2:
        Progress(FFrame, pmStatusAndLog, 0, text);
        break;
    case 3:
        // Makes run mark the wizard's run as failed even when the service itself reports success.
        HadErrors = true;
        Progress(FFrame, pmError, 0, text);
        Progress(FFrame, pmStep, -1);
        break;
    case 4:
        Progress(FFrame, pmLog, 0, text);
        break;
    default:
        break;
    }
}

// The login prompt goes off before the service gets the copy, because the connection is used away
// from the main thread, where no dialog may open. Without a copy the service is left unbound.
void TServiceThread::BindDatabase()
{
    if (Service && DatabaseCopy) {
        DatabaseCopy->SetLoginPrompt(false);
        Service->SetDatabase(DatabaseCopy.get());
    }
}

namespace {

// A call queued to the main thread that a worker may give up waiting for: the call
// runs under the lock and only while the worker still waits.
struct TMainThreadCall {
    // Held for the whole length of the call, so the worker cannot return while the call still uses
    // variables on the worker's stack.
    QMutex Lock;
    bool Abandoned = false;
    bool Done = false;
};

} // namespace

// Queues the call to the main thread and waits for it; false means that it did not run and will
// not run later. The shared state outlives this function, so a call delivered late finds Abandoned
// set and leaves. It must not be used from the main thread, which would wait here for an event it
// cannot deliver.
bool TServiceThread::RunOnMainThread(const std::function<void()>& call)
{
    auto state = std::make_shared<TMainThreadCall>();
    QMetaObject::invokeMethod(
        Wizard,
        [state, call] {
            QMutexLocker lock(&state->Lock);
            if (state->Abandoned)
                return;
            call();
            state->Done = true;
        },
        Qt::QueuedConnection);
    for (;;) {
        {
            // The lock is released before each sleep to let the queued call in. Done is tested
            // first, so a call that ran is reported as such even if a Stop came meanwhile.
            QMutexLocker lock(&state->Lock);
            if (state->Done)
                return true;
            if (isInterruptionRequested() || !WizardAlive()) {
                state->Abandoned = true;
                return false;
            }
        }
        QThread::msleep(5);
    }
}

// What the worker shares with the service's own thread. Once LeftBehind is set (under the
// lock) the service's callbacks no longer reach the worker, and the service's thread owns
// the service and the database copy.
struct TServiceThread::TRunGate {
    // Guards the two flags and the two pointers below, and is also taken by the service's
    // callbacks.
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    bool LeftBehind = false;
    // Both pointers stay empty until the worker gives up. It fills them under the lock, together
    // with LeftBehind.
    std::unique_ptr<TCoreService> Service;
    std::unique_ptr<TMetaDatabase> Database;
};

// Runs the service and waits for its end, but after a Stop no longer than the server's silence
// allows. True means that Run returned or threw; whether it succeeded is for the caller to ask.
// After false, both service and DatabaseCopy are null, as the gate has taken them over.
bool TServiceThread::RunService(std::unique_ptr<TCoreService>& service,
                                const std::shared_ptr<TRunGate>& gate)
{
    // The server is asked on a second connection when a Stop is left unanswered a while.
    std::unique_ptr<TFIBServerProbe> probe;
    if (auto* based = dynamic_cast<TIFDBBasedService*>(service.get()))
        probe = based->ServerProbe();
    // Detached, because a thread stuck in a server call could not be joined. The plain pointer
    // stays valid: the owner either waits for Done or moves the service into the gate, which this
    // thread keeps alive.
    std::thread([gate, running = service.get()] {
        const TWorkerScope counted;
        try {
            // An exception leaving a thread function would end the program; catching it also
            // ensures that Done is set and the worker wakes.
            running->Run();
        } catch (...) {
        }
        std::unique_lock<std::mutex> lock(gate->Lock);
        // Set under the lock, so one of two orders holds: the worker sees Done and keeps the
        // service, or it has already set LeftBehind and this thread does the cleaning up.
        gate->Done = true;
        if (!gate->LeftBehind) {
            lock.unlock();
            gate->Ended.notify_all();
            return;
        }
        // Moving the service out also breaks a cycle: its callbacks hold the gate, which holds the
        // service, and neither would be freed. The lock is given up before the teardown since
        // those callbacks take it, and the service goes before the database it is bound to.
        std::unique_ptr<TCoreService> left = std::move(gate->Service);
        std::unique_ptr<TMetaDatabase> database = std::move(gate->Database);
        lock.unlock();
        left.reset();
        DisconnectAndDeleteLater(std::move(database));
    }).detach();

    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    const milliseconds bound(CancelBoundMs);
    std::optional<steady_clock::time_point> stopSeen;
    std::shared_ptr<std::atomic<bool>> answered;
    std::unique_lock<std::mutex> lock(gate->Lock);
    // An interruption request does not signal the condition, hence the short waits. wait_for
    // releases the lock while it sleeps, which lets the callbacks and the end of the run through.
    while (!gate->Done) {
        gate->Ended.wait_for(lock, milliseconds(10));
        if (gate->Done || (!isInterruptionRequested() && WizardAlive()))
            continue;
        const steady_clock::time_point now = steady_clock::now();
        // The time counts from the first round that notices the Stop or the closed wizard.
        if (!stopSeen)
            stopSeen = now;
        // With a bound of 8000 ms the probe starts 2000 ms after the Stop. With no answer by 8000
        // ms the service is left behind; with one, the count restarts and a new probe follows 2000
        // ms later. A service without a probe gets one bound.
        if (probe && !answered && now - *stopSeen >= bound / 4)
            answered = probe->Start();
        if (now - *stopSeen < bound)
            continue;
        // A server that answers is slow, not silent: the Stop waits for it another bound.
        if (answered && answered->load()) {
            stopSeen = now;
            // Clearing the old answer makes the next bound ask again; otherwise a single reply
            // would prolong the wait forever.
            answered.reset();
            continue;
        }
        // The flag and both pointers change under one lock, so the service's thread finds the
        // handover complete or not begun.
        gate->LeftBehind = true;
        gate->Service = std::move(service);
        gate->Database = std::move(DatabaseCopy);
        return false;
    }
    return true;
}

// The local pointer owns the service, while the member Service is a plain view of it for
// FillService, AfterRun and Finish. The order matters: the callbacks are set before the run, and
// the service is freed after Finish.
void TServiceThread::run()
{
    std::unique_ptr<TCoreService> service(CreateService());
    Service = service.get();
    const auto gate = std::make_shared<TRunGate>();
    service->OnBeforeExecute = [](TCoreService*) {};
    service->OnAfterExecute = [](TCoreService*) {};
    service->OnCheckAbort = [this, gate](TCoreService*, bool& abort) {
        const std::lock_guard<std::mutex> lock(gate->Lock);
        // LeftBehind is tested first because this worker may be gone once it is set; the later
        // tests would then touch a dead object.
        abort = gate->LeftBehind || isInterruptionRequested() || !WizardAlive();
    };
    service->TextLookup = [](const QString& id, const QString& defaultText, QString& text) {
        text = LocalizeString(id, defaultText);
    };
    Progress(FFrame, pmClearLog, 0);
    Progress(FFrame, pmStatusAndLog, 0, LocalizeString(QStringLiteral("sPreparing"), QStringLiteral("Preparing...")));

    // Nothing here sets Filled to true, so FillService has to. A call abandoned by a Stop leaves
    // it false as well and ends in the failure branch.
    Filled = false;
    QString fillError;
    RunOnMainThread([this, &fillError] {
        // An exception must not escape into Qt's event loop, so its text is kept and logged by the
        // worker.
        try {
            FillService();
        } catch (const std::exception& error) {
            Filled = false;
            fillError = QString::fromUtf8(error.what());
        }
    });
    Progress(FFrame, pmStart, service->GetProgressRange());
    if (Filled) {
        // The lock is held while Message runs, so the worker cannot give up and go away in the
        // middle of a message.
        service->OnMessage = [this, gate](TCoreService*, const QString& text, int32_t kind) {
            const std::lock_guard<std::mutex> lock(gate->Lock);
            if (!gate->LeftBehind)
                Message(text, kind);
        };
        BindDatabase();
        const bool ended = RunService(service, gate);
        // Null after a run left behind, so that later steps cannot reach a service another thread
        // now owns. The test of ended in the next line guards the same null pointer.
        Service = service.get();
        Succeeded = ended && service->Success;
        if (!ended)
            Progress(
                FFrame, pmLog, 0,
                LocalizeString(
                    QStringLiteral("sServiceLeftToServer"),
                    QStringLiteral("The server does not answer: its job ends there on its own.")));
        // Success comes first: a service that completed despite a late Stop is shown as completed,
        // not interrupted.
        if (Succeeded)
            Progress(FFrame, pmCompleted);
        else if (isInterruptionRequested())
            Progress(FFrame, pmInterrupted);
        else
            Progress(FFrame, pmFailed);
    } else {
        Progress(FFrame, pmStatusAndLog, 0,
                 fillError.isEmpty()
                     ? LocalizeString(QStringLiteral("sUnknownErrorOnInit"),
                                      QStringLiteral("There is an unknown error on process initialization."))
                     : fillError);
        Progress(FFrame, pmFailed);
        Succeeded = false;
    }
    if (!Succeeded || HadErrors)
        Wizard->RunFailed = true;
    if (WizardAlive()) {
        const bool succeeded = Succeeded;
        // The result is copied because this thread may be gone on delivery, and the guarded
        // pointer covers a wizard deleted before then. Queued ahead of Finish to the same
        // receiver, it arrives first, so Finish finds LastRunSucceeded up to date.
        QMetaObject::invokeMethod(
            Wizard, [wizard = QPointer<TfmThreadedWizard>(Wizard), succeeded] {
                if (auto* w = static_cast<TfmServiceWizard*>(wizard.data()))
                    w->LastRunSucceeded = succeeded;
            },
            Qt::QueuedConnection);
    }
    // AfterRun runs on this thread and Finish on the main one, where it is skipped after a Stop
    // that comes before it starts. Both have to cope with a null Service.
    AfterRun();
    RunOnMainThread([this] { Finish(); });
    Service = nullptr;
    service.reset();
    // The copy is null here when the service's thread has taken it over.
    if (DatabaseCopy && DatabaseCopy->GetConnected())
        DatabaseCopy->Disconnect();
}

// ---------------------------------------------------------------------------------------
// Service wizard

TfmServiceWizard::TfmServiceWizard(QWidget* parent) : TfmThreadedWizard(parent)
{
    setObjectName(QStringLiteral("fmServiceWizard"));
    ProgressFrame = new TServiceProgressFrame(tsFinish);
    ProgressFrame->ShowPercentInCaption = true;
    tsFinish->layout()->addWidget(ProgressFrame);
    laReady->hide();
}

TfmServiceWizard::~TfmServiceWizard() = default;

// An empty picture keeps the present one. The extension is given without a dot: "tpl" makes the
// filter "Templates (*.tpl);;All Files (*)".
void TfmServiceWizard::SetWizardNames(const char* objectName, const QString& title,
                                      const QString& caption, const QString& picture,
                                      const QString& templateExtension)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(title);
    wipWizard->SetCaption(caption);
    if (!picture.isEmpty())
        SetWizardPicture(picture);
    TemplateExtension = templateExtension;
    TemplateFilter = QStringLiteral("Templates (*.%1);;All Files (*)").arg(templateExtension);
}

void TfmServiceWizard::AfterConstruction()
{
    if (IsConstructed())
        return;
    TfmThreadedWizard::AfterConstruction();
    // The close-after-run box goes below the progress frame.
    if (cbCloseWizard) {
        cbCloseWizard->setParent(tsFinish);
        tsFinish->layout()->removeWidget(cbCloseWizard);
        tsFinish->layout()->addWidget(cbCloseWizard);
    }
}

// The copy is made before the thread is started, so the worker has a database object apart from
// the one the windows use.
TWizardThread* TfmServiceWizard::CreateThread()
{
    TServiceThread* thread = CreateServiceThread();
    thread->CopyDatabase(GetDatabase());
    return thread;
}

// Searches the registered databases by alias instead of trusting a kept pointer, which could
// outlive its database. The comparison is case-sensitive and the first match wins; null without an
// alias or a match.
TMetaDatabase* TfmServiceWizard::FindDatabase() const
{
    if (DatabaseAlias.isEmpty())
        return nullptr;
    if (TdmGlobal* global = dmGlobal())
        if (TMetaDatabases* databases = global->GetDatabases())
            for (int32_t i = 0; i < databases->Count(); ++i)
                if (QString::fromUtf8(databases->GetItem(i)->GetAlias()) == DatabaseAlias)
                    return databases->GetItem(i);
    return nullptr;
}

QString TfmServiceWizard::GetTemplatesKey() const
{
    return QStringLiteral("Templates\\") + GetStorageSection();
}

// The check comes before the first change, so a refused file leaves the comment and the fields as
// they were. If reading fails later, the values read so far stay, which is why the buttons are
// updated before the error goes on to the caller.
void TfmServiceWizard::LoadTemplate(const QString& fileName)
{
    try {
        CheckServiceTemplate(fileName, TemplateProduct());
        TMemIniFile ini(fileName);
        TemplateComment.clear();
        for (int i = 0; ini.ValueExists("#Comment#", "Line" + QByteArray::number(i)); ++i)
            TemplateComment << QString::fromUtf8(ini.ReadString("#Comment#", "Line" + QByteArray::number(i), {}));
        ReadTemplateKeys(ini);
    } catch (...) {
        UpdateButtons();
        throw;
    }
    UpdateButtons();
}

void TfmServiceWizard::SaveTemplate(const QString& fileName)
{
    WriteServiceTemplate(fileName, TemplateProduct(), TemplateComment,
                         [this](TMemIniFile& ini) { WriteTemplateKeys(ini); });
}

bool TfmServiceWizard::ExecuteSaveTemplateDialog(QString& fileName)
{
    TfmSaveTemplateDlg dialog(this);
    dialog.SetFilter(TemplateFilter);
    dialog.SetDefaultExtension(TemplateExtension);
    QStringList comment = TemplateComment;
    if (!dialog.Execute(fileName, comment))
        return false;
    TemplateComment = comment;
    // The default place is a product folder under the documents, which may not exist before the
    // first save.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    return true;
}

void TfmServiceWizard::ProcessFinished()
{
    TfmThreadedWizard::ProcessFinished();
    // The callback comes after the base has finished its part, and a run with error messages
    // counts as failed.
    if (OnRunEnded)
        OnRunEnded(!RunFailed);
}

// ---------------------------------------------------------------------------------------
// InterBase/Firebird service wizard

QRadioButton* NewNamedRadio(QWidget* parent, const char* name, const char* caption)
{
    auto* radio = Named(name, new QRadioButton(QString::fromUtf8(caption), parent));
    return radio;
}

QCheckBox* NewNamedCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* box = Named(name, new QCheckBox(QString::fromUtf8(caption), parent));
    return box;
}

// The names are alternatives: one existing file is enough. A folder without a final slash gets
// one, so "/opt/bin" and "gbak" test "/opt/bin/gbak". An empty folder would mean the root, so
// callers have to rule it out.
bool UtilityInFolder(const QString& folder, std::initializer_list<const char*> utilities)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    for (const char* utility : utilities)
        if (QFileInfo::exists(path + QString::fromLatin1(utility)))
            return true;
    return false;
}

TfmIBServiceWizard::TfmIBServiceWizard(QWidget* parent) : TfmServiceWizard(parent)
{
    setObjectName(QStringLiteral("fmIBServiceWizard"));
    auto* first = new QWidget;
    first->setObjectName(QStringLiteral("tsDatabase"));
    auto* firstLayout = new QVBoxLayout(first);
    auto* laDatabase = new QLabel(QStringLiteral("Database"), first);
    cbDatabase = Named("cbDatabase", new QComboBox(first));
    laDatabase->setBuddy(cbDatabase);
    firstLayout->addWidget(laDatabase);
    firstLayout->addWidget(cbDatabase);
    pcPrefs = Named("pcPrefs", new QStackedWidget(first));
    tsPrefs = new QWidget;
    tsPrefs->setObjectName(QStringLiteral("tsPrefs"));
    auto* prefs = Unpadded(new QVBoxLayout(tsPrefs));
    chShutdownBefore = NewNamedCheck(tsPrefs, "chShutdownBefore", "Shutdown database before service start");
    chBringOnlineAfter = NewNamedCheck(tsPrefs, "chBringOnlineAfter", "Bring database online after service finished");
    gbExecutionMode =
        Named("gbExecutionMode", new QGroupBox(QStringLiteral(" Execution mode "), tsPrefs));
    auto* modes = new QVBoxLayout(gbExecutionMode);
    rbUseLocal = NewNamedRadio(gbExecutionMode, "rbUseLocal", "Use local utilities");
    chUseServiceManager = NewNamedCheck(gbExecutionMode, "chUseServiceManager", "Use service manager (use files on server)");
    chUseServiceManager->setEnabled(false);
    rbUseService = NewNamedRadio(gbExecutionMode, "rbUseService", "Use services");
    rbUseService->setChecked(true);
    modes->addWidget(rbUseLocal);
    modes->addWidget(chUseServiceManager);
    modes->addWidget(rbUseService);
    prefs->addWidget(chShutdownBefore);
    prefs->addWidget(chBringOnlineAfter);
    prefs->addWidget(gbExecutionMode);
    prefs->addStretch(1);
    pcPrefs->addWidget(tsPrefs);
    firstLayout->addWidget(pcPrefs, 1);
    InsertPage(first);

    tsOption = new QWidget;
    tsOption->setObjectName(QStringLiteral("tsOption"));
    auto* options = new QVBoxLayout(tsOption);
    paShutdown = Named("paShutdown", new QGroupBox(QStringLiteral(" Shutdown Mode "), tsOption));
    auto* shutdown = new QVBoxLayout(paShutdown);
    rbShForced = NewNamedRadio(paShutdown, "rbShForced", "&Forced");
    rbShDenyTransactions = NewNamedRadio(paShutdown, "rbShDenyTransactions", "Deny new &transactions");
    rbShDenyAttachments = NewNamedRadio(paShutdown, "rbShDenyAttachments", "Deny new &attachments");
    rbShForced->setChecked(true);
    auto* waitRow = new QHBoxLayout;
    auto* laShWait = new QLabel(QStringLiteral("Wait (seconds)"), paShutdown);
    edShWait = Named("edShWait", new QSpinBox(paShutdown));
    edShWait->setRange(0, 32767);
    laShWait->setBuddy(edShWait);
    waitRow->addWidget(laShWait);
    waitRow->addWidget(edShWait);
    waitRow->addStretch(1);
    for (QRadioButton* radio : {rbShForced, rbShDenyTransactions, rbShDenyAttachments})
        shutdown->addWidget(radio);
    shutdown->addLayout(waitRow);
    paShutdown->hide();
    options->addWidget(paShutdown);
    options->addStretch(1);
    InsertPage(tsOption);

    // Connected last, so the check marks set while building do not run the handlers on a
    // half-built form.
    connect(cbDatabase, &QComboBox::currentIndexChanged, this, &TfmIBServiceWizard::DatabaseIndexChanged);
    connect(chShutdownBefore, &QCheckBox::toggled, this, [this](bool on) { paShutdown->setVisible(on); });
    connect(rbUseLocal, &QRadioButton::toggled, this, [this] { ExecutionModeClicked(); });
    connect(rbUseService, &QRadioButton::toggled, this, [this] { ExecutionModeClicked(); });
}

TfmIBServiceWizard::~TfmIBServiceWizard() = default;

void TfmIBServiceWizard::AfterConstruction()
{
    // Has to be asked before the base call, so that a repeated call does not fill the list again
    // and lose the selection.
    if (IsConstructed())
        return;
    TfmServiceWizard::AfterConstruction();
    FillDatabaseList();
}

QList<TMetaDatabase*> TfmIBServiceWizard::RegisteredDatabases() const
{
    return RegisteredIFDatabases();
}

QString TfmIBServiceWizard::DatabaseCaption(TMetaDatabase* database)
{
    return database ? QString::fromUtf8(database->GetAlias()) : QString();
}

// Entry i of FDatabases belongs to item i of the combo box, so both are changed together.
// FChanging mutes DatabaseIndexChanged, as clearing and adding items move the current index. The
// list ends with no selection, while the wizard's database itself is left alone.
void TfmIBServiceWizard::FillDatabaseList()
{
    FChanging = true;
    cbDatabase->clear();
    FDatabases.clear();
    for (TMetaDatabase* database : RegisteredDatabases()) {
        FDatabases.append(database);
        cbDatabase->addItem(DatabaseCaption(database));
    }
    cbDatabase->setCurrentIndex(-1);
    FChanging = false;
}

bool TfmIBServiceWizard::SelectDatabaseByCaption(const QString& caption)
{
    for (int i = 0; i < cbDatabase->count(); ++i)
        if (cbDatabase->itemText(i).compare(caption, Qt::CaseInsensitive) == 0) {
            // Setting the index it already has emits no signal, so the handler is called directly
            // to load the database anyway.
            if (cbDatabase->currentIndex() == i)
                DatabaseIndexChanged(i);
            else
                cbDatabase->setCurrentIndex(i);
            return true;
        }
    return false;
}

TIFDatabase* TfmIBServiceWizard::IFDatabase() const
{
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

// Null for no database and for one that is not a TIFDatabase, since the cast then fails.
TIFHost* TfmIBServiceWizard::HostOf(TMetaDatabase* database) const
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    return db ? db->GetRegisteredHost() : nullptr;
}

bool TfmIBServiceWizard::UtilityExists(const QString& binDirectory) const
{
    Q_UNUSED(binDirectory);
    return true;
}

void TfmIBServiceWizard::SetDatabase(TMetaDatabase* database)
{
    int index = FDatabases.indexOf(QPointer<TMetaDatabase>(database));
    if (database && index < 0) {
        // A database the list does not hold (a private repository's) joins it.
        FChanging = true;
        FDatabases.append(database);
        cbDatabase->addItem(DatabaseCaption(database));
        FChanging = false;
        index = int(FDatabases.size()) - 1;
    }
    // Equal index and equal database mean nothing to do. The index alone is not enough: the first
    // item added to an empty combo box becomes current by itself while the handler is muted, so
    // the direct call below has to load it.
    if (cbDatabase->currentIndex() == index && database == Database)
        return;
    if (cbDatabase->currentIndex() == index)
        DatabaseIndexChanged(index);
    else
        cbDatabase->setCurrentIndex(index);
}

void TfmIBServiceWizard::DatabaseIndexChanged(int index)
{
    if (FChanging)
        return;
    // An entry turns null when its database is deleted; picking it leaves the wizard without a
    // database instead of with a dangling pointer.
    TMetaDatabase* database = index >= 0 && index < FDatabases.size() ? FDatabases.at(index).data() : nullptr;
    // The base version is named on purpose: this class's own SetDatabase would find the same index
    // with a different database and call back here without end. It also has to come before
    // UpdateExecutionModes, which reads the new database.
    TfmServiceWizard::SetDatabase(database);
    DatabaseAlias = database ? QString::fromUtf8(database->GetAlias()) : QString();
    UpdateExecutionModes();
    DatabaseChanged();
    UpdateButtons();
}

// Local mode needs a host with a program folder that UtilityExists accepts; services need a host
// that is not embedded, or no host at all. The choice moves when exactly one mode is possible;
// with both or neither it stays.
void TfmIBServiceWizard::UpdateExecutionModes()
{
    TIFHost* host = HostOf(GetDatabase());
    const bool local = host && !host->BinDirectory.isEmpty() && UtilityExists(host->BinDirectory);
    BinDirectory = local ? host->BinDirectory : QString();
    rbUseLocal->setEnabled(local);
    const bool services = !(host && host->IsEmbedded());
    rbUseService->setEnabled(services);
    if (!local && services)
        rbUseService->setChecked(true);
    else if (!services && local)
        rbUseLocal->setChecked(true);
    // Enabling a radio button emits no toggled signal, so the dependent check box is brought up to
    // date here.
    ExecutionModeClicked();
}

void TfmIBServiceWizard::ExecutionModeClicked()
{
    chUseServiceManager->setEnabled(rbUseLocal->isChecked() && rbUseLocal->isEnabled());
}

int TfmIBServiceWizard::ShutdownModeIndex() const
{
    if (rbShDenyTransactions->isChecked())
        return smDenyTransactions;
    if (rbShDenyAttachments->isChecked())
        return smDenyAttachments;
    return smForced;
}

// An index other than the two deny modes selects forced, the same fallback that ShutdownModeIndex
// uses.
void TfmIBServiceWizard::SetShutdownModeIndex(int index)
{
    (index == smDenyTransactions  ? rbShDenyTransactions
     : index == smDenyAttachments ? rbShDenyAttachments
                                  : rbShForced)
        ->setChecked(true);
}

// False means that the user declined, and aNextExecute then stays on the page. With no open
// connection there is nothing to ask.
bool TfmIBServiceWizard::DisconnectForShutdown()
{
    TMetaDatabase* database = GetDatabase();
    if (!database || !database->GetConnected())
        return true;
    if (!ConfirmMessage(LocalizeString(QStringLiteral("sNeedReconnectDB"),
                                       QStringLiteral("The database need to close connection.\nDo you wish "
                                                      "to save changes and disconnect from the database now?"))))
        return false;
    // Remembers that the connection was closed for the run, so that ProcessFinished opens it
    // again.
    if (IExplorerWindow* explorer = GetExplorerWindow())
        DatabaseDisconnected = explorer->DisconnectDatabase(database);
    raise();
    return true;
}

// Page 0 can be left without a database; the later pages need one.
bool TfmIBServiceWizard::CanGoNextWithDatabase() const
{
    return TfmServiceWizard::CanGoNext() && (ActivePageIndex() == 0 || GetDatabase());
}

void TfmIBServiceWizard::aNextExecute()
{
    // Asked before the base changes the page, so a refusal leaves the user on page 1 with the
    // settings kept.
    if (ActivePageIndex() == 1 && chShutdownBefore->isChecked() && !DisconnectForShutdown())
        return;
    TfmServiceWizard::aNextExecute();
}

void TfmIBServiceWizard::ProcessFinished()
{
    TfmServiceWizard::ProcessFinished();
    if (DatabaseDisconnected) {
        // Cleared before reconnecting, so a further finish does not connect again. The database is
        // looked up by alias, as it may have been unregistered during the run.
        DatabaseDisconnected = false;
        if (IExplorerWindow* explorer = GetExplorerWindow())
            if (TMetaDatabase* database = FindDatabase())
                explorer->ConnectDatabase(database, true);
    }
}

} // namespace harlock
