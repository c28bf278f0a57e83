/*
 * Starts console programs and collects their output, and links objects into intrusive lists and a
 * chained hash table. A run passes from the masked command line, through the password removal, to
 * a process that is polled until it ends; failures are raised and also left in the caller's error
 * text. In the hash table the traits pick a bucket and the list functions relink nodes supplied by
 * the objects, so an object must be removed before its node is freed.
 */
#include "foundation/util/BaseTools.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QProcess>

#include <algorithm>

namespace harlock {

// ---------------------------------------------------------------------------
// Console tool runner

namespace {

const int32_t kLogKind = 4;

// Bytes up to the first NUL, as 8-bit text of the system.
QString ChunkText(const QByteArray& bytes)
{
    // Each chunk is cut on its own: "ab\0cd" gives "ab", and the next chunk is read from its start
    // again.
    const qsizetype nul = bytes.indexOf('\0');
    return QString::fromLocal8Bit(nul < 0 ? bytes : bytes.left(nul));
}

// An empty argument becomes "" so that it stays visible. The result is for display only; the
// process receives its arguments as a list.
QString QuotedArgument(const QString& argument)
{
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) &&
        !argument.contains(QLatin1Char('\t')))
        return argument;
    return QLatin1Char('"') + argument + QLatin1Char('"');
}

} // namespace

QString MaskedCommandLine(const QString& programFile, const QStringList& parameters)
{
    QStringList parts{QuotedArgument(programFile)};
    for (const QString& argument : MaskArguments(parameters))
        parts << QuotedArgument(argument);
    return parts.join(QLatin1Char(' '));
}

// One pass from left to right takes, refuses or keeps each argument, and the kept ones stay in
// order. If several login passwords occur, the last one wins.
QStringList ArgumentsWithoutPassword(const QString& programFile, const QStringList& parameters,
                                     QString& password)
{
    password.clear();
    const bool gbak =
        QFileInfo(programFile).completeBaseName().compare(QLatin1String("gbak"), Qt::CaseInsensitive) == 0;
    // The login password's switches: "-p" ... "-password", "--password", and the
    // service manager's lone "password".
    auto pageSize = [gbak](const QString& argument) {
        // Only the exact "-p" is exempt, in either case, and only for a program such as
        // "GBAK.exe", whose base name matches without case.
        return gbak && argument.compare(QLatin1String("-p"), Qt::CaseInsensitive) == 0;
    };
    auto isLogin = [&pageSize](const QString& argument) {
        if (pageSize(argument))
            return false;
        return IsPasswordSwitch(argument) ||
               argument.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
    };
    // Throws, so nothing after a call to it runs. The text names the switch but never its value.
    auto refuse = [&programFile](const QString& what) {
        throw EConsoleToolError(
            QStringLiteral("The password of %1 would stand on the command line of %2, which "
                           "every local user can read; the tool is not started.")
                .arg(what, QFileInfo(programFile).fileName()));
    };
    QStringList kept;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QString& argument = parameters[i];
        const qsizetype equals = argument.indexOf(u'=');
        // Cuts at the first "=", so "-password=a=b" yields the password "a=b". Other keys fall
        // through to the checks below.
        if (equals > 0 && argument.startsWith(u'-')) {
            const QString key = argument.left(equals);
            if (isLogin(key)) {
                password = argument.mid(equals + 1);
                continue;
            }
            if (IsSecretSwitch(key) || IsPasswordName(QStringView(key).mid(1)))
                refuse(QLatin1Char('"') + key + QLatin1Char('"'));
        }
        // A switch in last place has no value and is not taken here. Advancing i keeps the value
        // from being examined as an argument itself.
        if (i + 1 < parameters.size() && isLogin(argument)) {
            password = parameters[++i];
            continue;
        }
        // Without the page size exemption, gbak's "-p 8192" would be refused.
        if (i + 1 < parameters.size() && IsSecretSwitch(argument) && !pageSize(argument))
            refuse(QLatin1Char('"') + argument + QLatin1Char('"'));
        // If masking changes the text, a password is embedded in it.
        if (MaskPasswords(argument) != argument)
            refuse(QStringLiteral("an argument"));
        kept << argument;
    }
    return kept;
}

// Passes an empty stopRequested, which the polling loop tests before calling, so this run cannot
// be stopped on request.
void RunConsoleTool(const QString& programFile, const QStringList& parameters, QString& errorText,
                    QString& outputText, const TConsoleLogCallback& log,
                    const QString& workingDirectory, bool checkExitCode)
{
    RunConsoleTool(programFile, parameters, errorText, outputText, log, workingDirectory,
                   checkExitCode, {});
}

// outputText is assigned only once the process has ended; a run that never starts leaves the
// caller's value untouched.
void RunConsoleTool(const QString& programFile, const QStringList& parameters, QString& errorText,
                    QString& outputText, const TConsoleLogCallback& log,
                    const QString& workingDirectory, bool checkExitCode,
                    const std::function<bool()>& stopRequested)
{
    errorText.clear();
    const QString commandLine = MaskedCommandLine(programFile, parameters);
    const QFileInfo program(programFile);
    // The path is checked as a file, so a bare name is not looked up in PATH. A directory also
    // exists and needs its own test.
    if (!program.exists() || program.isDir()) {
        errorText = QStringLiteral("File does not exists: ") + commandLine;
        throw EConsoleToolError(errorText);
    }

    QProcess process;
    // An absolute path keeps the program independent of the working directory set below.
    process.setProgram(program.absoluteFilePath());
    QString password;
    try {
        process.setArguments(ArgumentsWithoutPassword(programFile, parameters, password));
    } catch (const EConsoleToolError& e) {
        errorText = e.Message();
        throw;
    }
    if (!password.isEmpty()) {
        // Setting an environment replaces the inherited one entirely, so the password is added to
        // a copy of the system's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ISC_PASSWORD"), password);
        process.setProcessEnvironment(environment);
    }
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    const QString dir = workingDirectory.trimmed();
    process.setWorkingDirectory(dir.isEmpty() ? program.absolutePath() : dir);

    if (log)
        log(commandLine, kLogKind);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        errorText = QStringLiteral("Could not execute command line!");
        throw EConsoleToolError(errorText);
    }

    QString collectedError;
    QString collectedOutput;
    // Empties both channels. Output is logged chunk by chunk, while error text is held back until
    // the outcome is known.
    auto drain = [&] {
        const QByteArray err = process.readAllStandardError();
        if (!err.isEmpty())
            collectedError += ChunkText(err);
        const QByteArray out = process.readAllStandardOutput();
        if (!out.isEmpty()) {
            const QString text = ChunkText(out);
            collectedOutput += text;
            if (log)
                log(text, kLogKind);
        }
    };
    bool stopped = false;
    // Each round waits at most 10 ms, then drains, so the log keeps up with the running tool.
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(10);
        drain();
        if (!stopped && stopRequested && stopRequested()) {
            stopped = true;
            // terminate only asks, and a program may ignore it; kill does not ask. The last wait
            // has no limit, so the process is gone before the exception is raised.
            process.terminate();
            if (!process.waitForFinished(2000)) {
                process.kill();
                process.waitForFinished(-1);
            }
        }
    }
    // Picks up what arrived after the loop's last drain, including output written while stopping.
    drain();
    outputText = collectedOutput;
    // Must precede the result checks, or a killed tool would be reported as an ordinary failure.
    if (stopped) {
        errorText = QStringLiteral("The program was stopped.");
        throw EConsoleToolStopped(errorText);
    }

    // The exit code is ignored here: code 3 with no error output succeeds, while code 0 with a
    // warning on standard error fails.
    if (!checkExitCode) {
        if (!collectedError.isEmpty()) {
            errorText = collectedError;
            throw EConsoleToolError(errorText);
        }
        return;
    }
    // A crashed process has no valid exit code, hence the status test first. The error text is
    // empty if the tool wrote none.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        errorText = collectedError;
        throw EConsoleToolError(errorText);
    }
    if (log && !collectedError.isEmpty())
        log(collectedError, kLogKind);
    errorText.clear();
}

// ---------------------------------------------------------------------------
// Lists

TDLListItem* InsertAtHead(TDLListItem*& head, TDLListItem* node)
{
    // The old links are overwritten, so the node must not be in a list already.
    node->FPrev = nullptr;
    node->FNext = head;
    if (head)
        head->FPrev = node;
    head = node;
    return node;
}

TDLListItem* RemoveNode(TDLListItem*& head, TDLListItem* node)
{
    // head must belong to the node's own list. A node with no links that is not the head changes
    // nothing, so removing it twice is harmless.
    if (node == head) {
        head = node->FNext;
        if (head)
            head->FPrev = nullptr;
    } else {
        if (node->FPrev)
            node->FPrev->FNext = node->FNext;
        if (node->FNext)
            node->FNext->FPrev = node->FPrev;
    }
    node->FNext = nullptr;
    node->FPrev = nullptr;
    return node;
}

// Advances at the start of a call by reading the previous node's link. If that node has been
// removed meanwhile, its link is null and the walk ends early. After the end it keeps returning
// false until Reset.
bool TDLListIterator::Next(TDLListItem*& node)
{
    if (!FStarted) {
        FStarted = true;
        FCurrent = FList ? *FList : nullptr;
    } else if (FCurrent) {
        FCurrent = FCurrent->Next();
    }
    node = FCurrent;
    return FCurrent != nullptr;
}

bool TDLListIterator::NextObject(IDLListItemAdapter*& object)
{
    TDLListItem* node = nullptr;
    const bool found = Next(node);
    object = found ? node->Object() : nullptr;
    return found;
}

// A negative count becomes 0, and then every index is out of bounds.
TDLListTableBase::TDLListTableBase(int32_t bucketCount)
    : FBuckets(static_cast<size_t>(std::max<int32_t>(bucketCount, 0)), nullptr)
{
}

void TDLListTableBase::CheckIndex(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw EContainerException(QStringLiteral("Index out of bounds"));
}

// Returns the head by reference so that the list functions can replace it.
TDLListItem*& TDLListTableBase::Bucket(int32_t index)
{
    CheckIndex(index);
    return FBuckets[static_cast<size_t>(index)];
}

void TDLListTableBase::InsertAt(int32_t index, TDLListItem* node)
{
    InsertAtHead(Bucket(index), node);
}

void TDLListTableBase::RemoveAt(int32_t index, TDLListItem* node)
{
    RemoveNode(Bucket(index), node);
}

// ---------------------------------------------------------------------------
// Hash table

THashTableBase::THashTableBase(int32_t bucketCount, bool ownsTraits, int32_t adapterArgument,
                               THashTraitsBase* traits)
    : FTraits(traits), FOwnsTraits(ownsTraits), FAdapterArgument(adapterArgument)
{
    if (!traits)
        throw EContainerException(QStringLiteral("Hash traits object can not be nil"));
    FBuckets = std::make_unique<TDLListTableBase>(bucketCount);
}

// Only the bucket heads are freed; nodes still linked keep their pointers to each other.
THashTableBase::~THashTableBase()
{
    FBuckets.reset();
    if (FOwnsTraits)
        delete FTraits;
}

// Both failures are raised before any list is touched.
TDLListItem* THashTableBase::NodeOf(IDLListItemAdapter* object)
{
    if (!object)
        throw EContainerException(
            QStringLiteral("Object must implement IDLListItemAdapter interface"));
    TDLListItem* node = object->GetTDLListItem(FAdapterArgument);
    if (!node)
        throw EContainerException(QStringLiteral("IDLListItemAdapter.GetTDLListItem returns nil"));
    return node;
}

// Equal keys are not rejected. The newest object goes to the front of its bucket, so Find meets it
// first.
TDLListItem* THashTableBase::Add(IDLListItemAdapter* object)
{
    TDLListItem* node = NodeOf(object);
    FBuckets->InsertAt(FTraits->HashOfObject(object), node);
    return node;
}

// The hash is computed again, so whatever it depends on must not change while the object is
// stored; otherwise the wrong bucket's head would be used.
TDLListItem* THashTableBase::Remove(IDLListItemAdapter* object)
{
    TDLListItem* node = NodeOf(object);
    FBuckets->RemoveAt(FTraits->HashOfObject(object), node);
    return node;
}

// The cast gives null for a null object or one without the interface, and NodeOf then raises.
TDLListItem* THashTableBase::Add(QObject* object)
{
    return Add(dynamic_cast<IDLListItemAdapter*>(object));
}

TDLListItem* THashTableBase::Remove(QObject* object)
{
    return Remove(dynamic_cast<IDLListItemAdapter*>(object));
}

// Searches only the key's bucket, comparing each entry since different keys can share one. object
// is null when nothing matches.
bool THashTableBase::Find(const void* key, IDLListItemAdapter*& object)
{
    object = nullptr;
    TDLListIterator it(&FBuckets->Bucket(FTraits->HashOfKey(key)));
    IDLListItemAdapter* candidate = nullptr;
    while (it.NextObject(candidate)) {
        if (FTraits->Equal(key, candidate)) {
            object = candidate;
            return true;
        }
    }
    return false;
}

} // namespace harlock
