/*
 * Runs scripts, parses them and fills the statement tree on worker threads, and watches the script
 * file for changes. The workers reach the window through posted events, a locked notice queue and
 * synchronized calls. A batch run is set up by Prepare and then executes either a file or an
 * already parsed script. The parse thread sleeps on a semaphore and takes the latest text; the
 * tree thread reads the parser's statements under their lock as they are published. The thread
 * destructors ask for the end and wait for it, so a thread object outlives its own work.
 */
#include "script/ScriptThreads.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "platform/PasswordMask.h"
#include "platform/Quit.h"
#include "platform/SanitizerSync.h"
#include "sqlparse/script/IBParser.h"
#include "sqlparse/script/ScriptDatabaseCopy.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace harlock {

namespace {

// Host text "name[/port]" of the destination.
void SplitHostText(const QString& text, QString& host, int32_t& port)
{
    // "srv/3051" gives host srv and port 3051, "srv" gives port 0, and a port that is not a number
    // also becomes 0.
    host = text.trimmed();
    port = 0;
    const qsizetype slash = host.indexOf(u'/');
    if (slash >= 0) {
        port = host.mid(slash + 1).toInt();
        host.truncate(slash);
    }
}

} // namespace

QEvent::Type TScriptProgressEvent::EventType()
{
    // Registered once, at the first call; the language makes this initialisation safe when several
    // threads arrive together.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TScriptProgressEvent* TScriptProgressEvent::Taken(QEvent* event)
{
    if (!event || event->type() != EventType())
        return nullptr;
    // Posted through Qt's queue, whose lock ThreadSanitizer does not see: the preloaded
    // shim of its runs releases the receiving thread's address at each post.
    SanitizerAcquire(QThread::currentThread());
    // This is the same event, not a copy: Qt deletes it after delivery, so the receiver must not
    // keep the pointer.
    return static_cast<TScriptProgressEvent*>(event);
}

void TScriptNoticeQueue::Push(TScriptStatementNotice notice)
{
    QMutexLocker lock(&FLock);
    FItems.push_back(std::move(notice));
}

std::vector<TScriptStatementNotice> TScriptNoticeQueue::Take()
{
    std::vector<TScriptStatementNotice> taken;
    QMutexLocker lock(&FLock);
    // The swap empties the queue without copying, so a worker that pushes a notice waits only
    // briefly for the lock.
    taken.swap(FItems);
    return taken;
}

int64_t TScriptNoticeQueue::Pending() const
{
    QMutexLocker lock(&FLock);
    return int64_t(FItems.size());
}

// ---- batch thread

TBatchThread::TBatchThread(IScriptWindow* window, QObject* parent)
    : TBaseParserThread(parent), FWindow(window), FTarget(window ? window->EventTarget() : nullptr)
{
}

TBatchThread::~TBatchThread()
{
    // The order matters: the run is told to stop, then its calls to the window are let go, since
    // one left unanswered could keep wait() from returning. The script is freed last, because
    // Execute uses it until the thread ends.
    Cancel();
    AbandonCalls();
    wait();
    FScript.reset();
}

std::unique_ptr<TScriptRepository> TBatchThread::CreateRepository()
{
    return std::make_unique<TScriptRunRepository>();
}

TScriptRunRepository* TBatchThread::RunRepository() const
{
    // The cast holds because CreateRepository makes exactly this type; the two have to change
    // together.
    return static_cast<TScriptRunRepository*>(Repository());
}

int TBatchThread::AbortConnections()
{
    TScriptRunRepository* repository = RunRepository();
    return repository ? repository->AbortConnections() : 0;
}

std::unique_ptr<TIBScript> TBatchThread::CreateScript()
{
    return std::make_unique<TIBScript>();
}

void TBatchThread::Post(int code, int64_t value, const QString& text)
{
    // The event queue takes ownership of the event. Without a target nothing is posted.
    if (FTarget)
        QCoreApplication::postEvent(FTarget,
                                    new TScriptProgressEvent(code, value, text, GetThreadKind()));
}

void TBatchThread::SetProgressTotal(int64_t total)
{
    TBaseParserThread::SetProgressTotal(total);
    FTotal = total;
    // The event carries -1 and the total stays in FTotal, unlike the parse thread, which sends the
    // total itself.
    Post(TScriptProgressEvent::pcStage, -1);
}

void TBatchThread::Notice(TBaseStatement* statement, bool failed)
{
    // Relaxed order is enough, as no other data is published through these counters. The number is
    // raised even without a window, because OnCommitted reads it.
    FLastStart.store(statement ? statement->StartPosition : -1, std::memory_order_relaxed);
    const int64_t number = FNumber.fetch_add(1, std::memory_order_relaxed) + 1;
    if (!FWindow)
        return;
    // In a parsed script the statement with index 4 gets number 5, whichever statement the run
    // began with; otherwise the running count is used.
    TScriptStatementNotice notice;
    // A run from a file frees its statements: they are counted as they run.
    notice.Number = FRequest.Parser && statement && statement->Index() >= 0
                        ? statement->Index() + 1
                        : number;
    notice.Failed = failed;
    if (statement) {
        notice.StartPosition = statement->StartPosition;
        notice.EndPosition = statement->EndPosition;
        // A window that wants no log texts still gets those of the first failed statements, up to
        // FailedTextLimit, which bounds the memory a script full of errors can take.
        const bool keepFailed = failed && FFailedTexts < FailedTextLimit;
        if (keepFailed)
            ++FFailedTexts;
        // Masked here, off the window's thread.
        if (FWindow->WantsLogTexts() || keepFailed)
            notice.LogText = MaskPasswords(statement->GetSQLText());
    }
    FWindow->Notices().Push(std::move(notice));
}

// Sets up the run before the thread starts. With neither a file name nor a parser it returns false
// and leaves no script, and Execute then runs no statement but still posts its events.
bool TBatchThread::Prepare(const TScriptRunRequest& request)
{
    FRequest = request;
    Initialize();
    TScriptRunRepository* repository = RunRepository();
    for (const TScriptRunHost& host : request.Hosts)
        repository->AddRegisteredHost(host);
    // Stays null when no alias matches, and the script then starts without a database. If several
    // match, the last one is taken.
    TScriptRunDatabase* database = nullptr;
    for (const TScriptRunSettings& settings : request.Databases) {
        TScriptRunDatabase* added = repository->AddRegisteredDatabase(settings);
        if (!request.DatabaseAlias.isEmpty() &&
            settings.Alias.compare(request.DatabaseAlias, Qt::CaseInsensitive) == 0)
            database = added;
    }
    // The destination host is used only for a database that has no host of its own.
    if (database && database->Settings().Host.isEmpty() && !request.DestinationHost.isEmpty()) {
        TScriptRunSettings settings = database->Settings();
        SplitHostText(request.DestinationHost, settings.Host, settings.Port);
        database->SetHost(settings.Host, settings.Port);
    }
    if (request.FileName.isEmpty() && !request.Parser)
        return false;
    FScript = CreateScript();
    FScript->Options = request.Options;
    FScript->AdvOptions = request.AdvOptions;
    FScript->FastPath = request.FastPath;
    FScript->SetDatabase(database);
    // A file name takes precedence: the parser is handed over only when there is none.
    if (request.FileName.isEmpty())
        FScript->Parser = request.Parser;
    FRollbackOnError = request.Options & bsoRollbackOnError;

    // The callbacks keep this raw pointer, so the window has to outlive the run. Those that use it
    // test it for null first.
    IScriptWindow* window = FWindow;
    FScript->OnError = [window](TBaseScript*, TBaseStatement* statement, bool& stop,
                                const Exception& error) {
        if (window)
            window->StatementError(statement, error, stop);
    };
    FScript->OnBeforeExecute = [this, window](TBaseScript*, TBaseStatement* statement, bool& skip,
                                              TScriptDatabase* database) {
        if (!window)
            return;
        const bool abandoned = SynchronizedError(
            [&](bool&) { window->BeforeCreateDatabase(statement, database); }, false);
        // When the call was abandoned the window has not had its say, so the statement is skipped
        // rather than run.
        if (abandoned)
            skip = true;
    };
    FScript->OnAfterExecute = [this, window](TBaseScript*, TBaseStatement* statement, bool failed,
                                             TScriptDatabase* database) {
        // The notice is queued first, so it is already there when the window hears of a created
        // database.
        Notice(statement, failed);
        if (window && statement && statement->GetKind() == skCreateDatabase)
            SynchronizedError([&](bool&) { window->AfterCreateDatabase(statement, database); },
                              false);
    };
    FScript->OnDatabaseAction = [this, window](TScriptDatabase* database) {
        if (!window || !database)
            return;
        // The strings are read before the call, so the window receives plain values and not the
        // database object.
        const QString alias = database->Alias();
        const QString connection = database->ConnectionString();
        SynchronizedError([&](bool&) { window->DatabaseDropped(alias, connection); }, false);
    };
    FScript->OnEndTransactions = [window](TIBScript*, const QList<TScriptOpenTransaction>& list,
                                          bool error, bool rollbackOnError, bool autoCommit,
                                          bool& commit) {
        // Without a window, commit keeps the value the script passed in.
        if (!window)
            return;
        QStringList names;
        for (const TScriptOpenTransaction& entry : list)
            names << entry.Name;
        window->EndTransactions(names, error, rollbackOnError, autoCommit, commit);
    };
    FScript->OnCommitted = [this] {
        // One more than Notice has counted so far: after four noticed statements this stores 5.
        FCommitted.store(FNumber.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    };
    FScript->OnLogText = [window](const QString& text) {
        if (!window)
            return;
        TScriptStatementNotice notice;
        notice.Kind = TScriptStatementNotice::nkLogText;
        notice.LogText = MaskPasswords(text);
        window->Notices().Push(std::move(notice));
    };
    FScript->OnAskLogin = [window](TScriptRunDatabase* database, QString& login,
                                   QString& password) {
        if (!window)
            return false;
        // The box starts with the database's present choice, and the answer is written back only
        // when the login was accepted. Returning false means there is no login to use.
        bool store = database && database->StoresPassword();
        if (!window->AskLogin(database ? database->ConnectionString() : QString(), login,
                              password, store))
            return false;
        if (database)
            database->SetStorePasswords(store);
        return true;
    };
    return true;
}

void TBatchThread::Cancel(bool rollback)
{
    // Set before the stop flags, so a run that sees the stop also finds the rollback choice.
    // Resume follows the flags, so a paused run wakes up to them.
    if (rollback && FScript)
        FScript->RollbackWhenStopped = true;
    FCancel = true;
    FStop = true;
    requestInterruption();
    Resume();
    if (FScript)
        FScript->Cancel();
}

void TBatchThread::Execute()
{
    // The end of the program waits for the run (and answers its calls) before it destroys
    // what the run uses.
    const TWorkerScope counted;
    TBaseParserThread::Execute();
    // A Cancel made before the thread started still counts, whatever the base class did to FStop.
    if (FCancel)
        FStop = true;
    Post(TScriptProgressEvent::pcStatus, 0, Loc("sPreparing", "Preparing..."));
    try {
        if (!FScript) {
            // Nothing prepared.
        } else if (!FRequest.FileName.isEmpty()) {
            QFile file(FRequest.FileName);
            if (!file.open(QIODevice::ReadOnly))
                throw Exception(file.errorString() + QStringLiteral(": ") + FRequest.FileName);
            uint8_t charset = FRequest.FileCharset;
            bool accepted = true;
            // The window is asked only if the request names no character set and wants it
            // detected. A refusal runs nothing, yet the end is still posted.
            if (charset == 0 && FRequest.AutomaticCodePage && FWindow) {
                SynchronizedError(
                    [&](bool&) { accepted = FWindow->SelectCodePage(FRequest.FileName, charset); },
                    false);
            }
            // An abandoned question leaves accepted true, so the stop is tested as well.
            if (accepted && !Stopped()) {
                FScript->ScriptCharset = charset;
                FScript->SetScriptFile(FRequest.FileName);
                Post(TScriptProgressEvent::pcStatus, 0, Loc("sExecuting", "Executing..."));
                FScript->Run(&file, this);
            }
        } else {
            // Modes 1 and 3 run the given range. Mode 2 with Start 120 and Length 40 becomes start
            // 120 and length 1, for a single statement. Any other mode runs everything, with start
            // -1 and length 0.
            int64_t start = FRequest.Start;
            int64_t length = FRequest.Length;
            TBaseScript::TRunMode mode = TBaseScript::rmAll;
            switch (FRequest.ExecutionMode) {
            case 1:
            case 3:
                mode = TBaseScript::rmRange;
                break;
            case 2:
                mode = TBaseScript::rmOne;
                length = 1;
                break;
            default:
                start = -1;
                length = 0;
            }
            Post(TScriptProgressEvent::pcStatus, 0, Loc("sExecuting", "Executing..."));
            FScript->RunParsed(start, length, mode, this);
        }
    } catch (const Exception& e) {
        // No statement belongs to this error, so the window gets null for it. The failure to open
        // the file above arrives here too.
        if (FWindow) {
            const Exception error = e;
            SynchronizedError([&](bool& stop) { FWindow->StatementError(nullptr, error, stop); },
                              true, true);
        }
    } catch (const std::exception& e) {
        if (FWindow) {
            const Exception error(QString::fromUtf8(e.what()));
            SynchronizedError([&](bool& stop) { FWindow->StatementError(nullptr, error, stop); },
                              true, true);
        }
    }
    Post(TScriptProgressEvent::pcStatus, 0, Loc("sPleaseWait", "Please wait..."));
    // Posted last, and also after a caught error, a refusal or a cancel, so the window can wait
    // for it.
    Post(TScriptProgressEvent::pcEnded, 0);
}

// ---- parse thread

TParserThread::TParserThread(IScriptWindow* window, QObject* parent)
    : TBaseParserThread(parent), FWindow(window), FTarget(window ? window->EventTarget() : nullptr)
{
    // Made here and not on the worker, because Go and Stop use the parser before the thread has
    // run.
    FParser = std::make_unique<TIBParser>();
}

TParserThread::~TParserThread()
{
    Finish();
}

std::unique_ptr<TScriptRepository> TParserThread::CreateRepository()
{
    return std::make_unique<TScriptRepositoryCopy>();
}

void TParserThread::PrepareParser()
{
    FParser->ClientDirectives = true;
    FParser->ScriptCharset = 0;
    FParser->SetDatabase(PreparedDatabase());
    FParser->OnStatement = [this](TBaseParser*, TBaseStatement* statement, bool&) {
        if (!ProgressMessages || !statement || !FTarget)
            return;
        // With a step of 200, statements of 150 and 80 characters add up to 230 and post one
        // event. The count then restarts at 0, and the 30 left over are dropped.
        FAccumulated += statement->EndPosition - statement->StartPosition;
        if (FAccumulated / FStep >= 1) {
            FAccumulated = 0;
            QCoreApplication::postEvent(
                FTarget, new TScriptProgressEvent(TScriptProgressEvent::pcStep,
                                                  statement->EndPosition, {}, 1));
        }
    };
}

void TParserThread::SetProgressTotal(int64_t total)
{
    TBaseParserThread::SetProgressTotal(total);
    if (!ProgressMessages)
        return;
    // About as many steps as the total has decimal digits.
    int digits = 1;
    for (int64_t t = total; t >= 10; t /= 10)
        ++digits;
    // A total of 1000 has four digits and gives a step of 250. The step is at least 1, even for a
    // total of 0, since OnStatement divides by it.
    FStep = total < 10 ? std::max<int64_t>(1, total) : total / digits;
    FAccumulated = 0;
    if (FTarget)
        QCoreApplication::postEvent(
            FTarget, new TScriptProgressEvent(TScriptProgressEvent::pcStage, total, {}, 1));
}

bool TParserThread::ParseComplete() const
{
    // FDone falls as soon as new text is handed in, so a finished earlier parse does not pass for
    // the new one.
    return FDone && FParser && FParser->Complete();
}

void TParserThread::Stop()
{
    FParser->Stop();
    TBaseParserThread::Stop();
}

void TParserThread::StartParse(const QString& text)
{
    {
        // A text still waiting is replaced, so the last one wins. FUtf8 is cleared because only
        // one of the two forms is valid at a time.
        QMutexLocker lock(&FLock);
        FText = text;
        FUtf8.clear();
        FIsUtf8 = false;
        FPending = true;
        FDone = false;
    }
    Go();
}

void TParserThread::StartParseUtf8(const QByteArray& text)
{
    {
        QMutexLocker lock(&FLock);
        FText.clear();
        FUtf8 = text;
        FIsUtf8 = true;
        FPending = true;
        FDone = false;
    }
    Go();
}

void TParserThread::Go()
{
    // A running parse is of an older text and is stopped. The semaphore then wakes the loop in
    // Execute; the thread itself starts on the first call, and not after Finish.
    if (FParser->Parsing())
        Stop();
    FParser->MarkParsePending();
    FGo.release();
    if (!isRunning() && !FFinish)
        start();
}

void TParserThread::Finish()
{
    // The flag is set before the semaphore is released, so a loop sleeping in acquire() wakes up
    // and sees it.
    FFinish = true;
    Stop();
    AbandonCalls();
    FGo.release();
    wait();
}

void TParserThread::Execute()
{
    Initialize();
    PrepareParser();
    while (!FFinish) {
        FGo.acquire();
        if (FFinish)
            break;
        QString text;
        QByteArray utf8;
        {
            QMutexLocker lock(&FLock);
            // Two quick starts release the semaphore twice, but the first pass already takes the
            // newest text; the second finds nothing pending and goes back to waiting.
            if (!FPending)
                continue;
            if (FIsUtf8)
                utf8 = FUtf8;
            else
                text = FText;
            FPending = false;
        }
        if (!utf8.isNull())
            text = QString::fromUtf8(utf8);
        utf8 = QByteArray();
        // Clears the stop that Go used against the previous parse, which would otherwise end this
        // one as well.
        FStop = false;
        FDone = false;
        FParser->ParseText(text, this);
        bool again;
        {
            QMutexLocker lock(&FLock);
            again = FPending;
        }
        // Text that came during the parse makes this result stale: no end is posted, and the next
        // round finds its semaphore already released.
        if (again)
            continue;
        FDone = true;
        if (FTarget)
            QCoreApplication::postEvent(
                FTarget, new TScriptProgressEvent(TScriptProgressEvent::pcEnded,
                                                  FParser->Complete() ? 0 : 1, {}, 1));
    }
}

// ---- file watcher

TReadChangeThread::TReadChangeThread(const QString& file, QObject* parent)
    : QObject(parent), FFile(QFileInfo(file).absoluteFilePath())
{
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &TReadChangeThread::FileChanged);
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this,
            &TReadChangeThread::FolderChanged);
    Arm();
}

TReadChangeThread::~TReadChangeThread() = default;

void TReadChangeThread::Arm()
{
    // Can be called at any time, as only missing paths are added. The folder is watched too,
    // because a deleted or replaced file drops out of the watcher and only the folder tells of its
    // return.
    if (FStopped)
        return;
    const QString folder = QFileInfo(FFile).absolutePath();
    if (!FWatcher.directories().contains(folder))
        FWatcher.addPath(folder);
    if (QFileInfo::exists(FFile) && !FWatcher.files().contains(FFile))
        FWatcher.addPath(FFile);
}

void TReadChangeThread::Stop()
{
    FStopped = true;
    const QStringList paths = FWatcher.files() + FWatcher.directories();
    if (!paths.isEmpty())
        FWatcher.removePaths(paths);
}

void TReadChangeThread::NoteOwnSave()
{
    // Has to be called after the save is complete, since time and size are compared later. A size
    // of -1 means there is no own save to compare with.
    const QFileInfo info(FFile);
    FOwnTime = info.lastModified();
    FOwnSize = info.exists() ? info.size() : -1;
    Arm();
}

void TReadChangeThread::FileChanged(const QString& path)
{
    if (FStopped || path != FFile)
        return;
    // A save that replaces the file ends the watch of the old one.
    Arm();
    const QFileInfo info(FFile);
    if (!info.exists())
        return;
    // The same size and time mean the program's own save. If 512 bytes were noted and the file now
    // has 520, the change is reported.
    if (FOwnSize >= 0 && info.size() == FOwnSize && info.lastModified() == FOwnTime)
        return;
    emit Changed(FFile);
}

void TReadChangeThread::FolderChanged(const QString&)
{
    if (FStopped)
        return;
    // The file exists but is no longer watched, so it has come back after a removal. It is watched
    // again and checked like any change.
    if (!FWatcher.files().contains(FFile) && QFileInfo::exists(FFile)) {
        Arm();
        FileChanged(FFile);
    }
}

// ---- tree thread

TFillTreeThread::TFillTreeThread(IScriptWindow* window, TParserThread* parse, QObject* parent)
    : QThread(parent), FWindow(window), FTarget(window ? window->EventTarget() : nullptr),
      FParse(parse)
{
}

TFillTreeThread::~TFillTreeThread()
{
    Finish();
}

void TFillTreeThread::Restart()
{
    // The new generation ends the fill in progress and voids batches still queued for the window;
    // the semaphore then starts the next fill.
    ++FGeneration;
    FFinished = false;
    FGo.release();
    if (!isRunning() && !FFinish)
        start();
}

void TFillTreeThread::Finish()
{
    FFinish = true;
    ++FGeneration;
    FGo.release();
    wait();
}

void TFillTreeThread::Hand(std::vector<TScriptTreeItem>& batch, int generation)
{
    if (batch.empty())
        return;
    if (FTarget && FWindow) {
        // The generation is compared on delivery in the target's thread, not when posting, so a
        // Restart in between still counts.
        IScriptWindow* window = FWindow;
        QMetaObject::invokeMethod(
            FTarget,
            [this, window, generation, items = std::move(batch)] {
                // A batch of an abandoned fill is dropped.
                if (generation == FGeneration)
                    window->AddTreeItems(items);
            },
            Qt::QueuedConnection);
    }
    // A moved-from vector has no guaranteed content, and without a target nothing was moved, so
    // the batch is emptied in either case.
    batch.clear();
}

void TFillTreeThread::run()
{
    while (!FFinish) {
        FGo.acquire();
        // Restarts asked meanwhile are one.
        while (FGo.tryAcquire())
            ;
        if (FFinish)
            break;
        // Read after the semaphore is drained: a later Restart changes the generation and leaves a
        // permit, so the outer loop begins again.
        const int generation = FGeneration;
        TIBParser* parser = FParse ? FParse->Parser() : nullptr;
        int64_t count = 0;
        std::vector<TScriptTreeItem> batch;
        // Looked up once per fill: a language switched meanwhile shows at the next one.
        QHash<int32_t, QString> operations;
        while (parser && !FFinish && generation == FGeneration) {
            TBaseCompileSequence* statements = parser->Statements();
            bool added = false;
            // A few items per hold of the lock, which the parser and the run share.
            constexpr int64_t kPerLock = 64;
            statements->Lock();
            const int64_t published = parser->PublishedStatementCount();
            // With 100 items read, 500 published and room in the batch, one hold of the lock takes
            // items 100 to 163 and leaves the rest to the next round.
            for (int64_t n = 0; n < kPerLock && count < published && int(batch.size()) < BatchSize; ++n) {
                batch.push_back(ScriptTreeItem(statements->GetItem(count), &operations));
                ++count;
                added = true;
            }
            statements->Unlock();
            if (added) {
                if (int(batch.size()) >= BatchSize)
                    Hand(batch, generation);
                continue;
            }
            // The parser has nothing new at the moment, so a partly filled batch is shown now
            // instead of waiting to become full.
            Hand(batch, generation);
            // Having read everything is not enough while the parse goes on, as more may follow.
            // After a parse that did not complete, the loop keeps looking until Restart or Finish.
            if (FParse->ParseComplete() && count >= parser->GetStatementCount()) {
                FFinished = true;
                break;
            }
            // The statement semaphore is the run's: the tree only looks again a little later.
            QThread::msleep(20);
        }
    }
    FFinished = true;
}

} // namespace harlock
