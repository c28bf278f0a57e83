/*
 * Runs a separate reader program on an Access file and turns the frames it prints into table
 * names, column descriptions and import rows. One class owns the child process: it hands out
 * frames one at a time and turns errors, crashes and long silence into exceptions. The import
 * class starts such a run for each question it asks, and keeps one open while rows are imported.
 * StartImport must come first, since it opens that run, reads the column frames and resolves the
 * map. After that a single pending frame carries each row: HasMoreRows fetches it, FillImportRow
 * reads it and NextRow gives it up.
 */
#include "importkit/readers/Sorrel3Access.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/SysErrors.h"
#include "importkit/base/Sorrel3Utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>

namespace harlock {

namespace sorrel {

namespace {

using namespace mdbframes;

const QString kCouldNotRead = QStringLiteral("The Access file %1 could not be read: %2");
const QString kEncrypted = QStringLiteral("The Access file %1 is encrypted and cannot be read here");

constexpr int kDefaultSilenceMs = 30000;
constexpr int kStartMs = 10000;
// The longest single wait for output, so a cancel is noticed within about a tenth of a second even
// when the child is silent.
constexpr int kPollMs = 100;
constexpr int kStopMs = 2000;

// Guards programPath, a string that one thread could otherwise copy while another assigns it. The
// silence limit is atomic and needs no lock.
QMutex programLock;
QString programPath;
std::atomic<int> silenceLimit{kDefaultSilenceMs};

QString CellText(const TCell& cell)
{
    return QString::fromUtf8(cell.Bytes.data(), qsizetype(cell.Bytes.size()));
}

} // namespace

QString TMdbReaderRun::Program()
{
    QMutexLocker lock(&programLock);
    if (!programPath.isEmpty())
        return programPath;
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return dir + QStringLiteral("/harlock-mdbread");
}

// An empty path brings back the default beside the application.
void TMdbReaderRun::SetProgram(const QString& path)
{
    QMutexLocker lock(&programLock);
    programPath = path;
}

int TMdbReaderRun::SilenceLimit()
{
    return silenceLimit.load();
}

// Zero or a negative value restores 30000 ms. Next reads the limit at each check, so a change also
// reaches a run that is already waiting.
void TMdbReaderRun::SetSilenceLimit(int ms)
{
    silenceLimit.store(ms > 0 ? ms : kDefaultSilenceMs);
}

// Raises when the child does not start within ten seconds, so a constructed object has had a
// started process.
TMdbReaderRun::TMdbReaderRun(const QString& fileName, const QStringList& args,
                             std::function<bool()> canceled)
    : FFileName(fileName), FProcess(std::make_unique<QProcess>()), FCanceled(std::move(canceled))
{
    FProcess->setProgram(Program());
    FProcess->setArguments(args);
    FProcess->setStandardErrorFile(QProcess::nullDevice());
    // Opened for reading only: the child gets its whole request through the arguments.
    FProcess->start(QIODevice::ReadOnly);
    if (!FProcess->waitForStarted(kStartMs))
        Fail(QStringLiteral("the reader %1 could not be started").arg(Program()));
}

TMdbReaderRun::~TMdbReaderRun()
{
    Stop();
}

// May be called repeatedly, as a process that is not running is left alone. FDone is not touched
// here; callers that end the run set it themselves.
void TMdbReaderRun::Stop()
{
    if (FProcess && FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(kStopMs);
    }
}

// FDone is set before the throw, so a later Next returns false instead of reading from the stopped
// child.
void TMdbReaderRun::Fail(const QString& reason)
{
    Stop();
    FDone = true;
    throw Exception(kCouldNotRead.arg(FFileName, reason));
}

// Works in a fixed order: frames already buffered, then cancel, then the end of the process, then
// waiting for more bytes. The silence clock starts anew with each call, so time the caller spends
// between two rows does not count.
bool TMdbReaderRun::Next(TFrame& frame)
{
    if (FDone)
        return false;
    QElapsedTimer silence;
    silence.start();
    for (;;) {
        // Negative means damaged data, zero that no whole frame is buffered yet, positive that
        // frame was filled.
        const int got = FReader.Next(frame);
        if (got < 0)
            Fail(QStringLiteral("its answer is damaged"));
        if (got > 0) {
            switch (frame.Kind) {
            case fkDone:
                FDone = true;
                // After its last frame the child gets two seconds to exit by itself; Stop kills it
                // only if it is still running then.
                FProcess->waitForFinished(kStopMs);
                Stop();
                return false;
            // This text is raised as the reader wrote it, while an fkFault text is wrapped in the
            // message that names the file.
            case fkError:
                Stop();
                FDone = true;
                throw Exception(frame.Cells.empty() ? kCouldNotRead.arg(FFileName, QString())
                                                    : CellText(frame.Cells.front()));
            case fkFault:
                Stop();
                FDone = true;
                throw Exception(kCouldNotRead.arg(FFileName, frame.Cells.empty() ? QString()
                                                                                 : CellText(frame.Cells.front())));
            case fkEncrypted:
                Stop();
                FDone = true;
                throw Exception(kEncrypted.arg(FFileName));
            default:
                return true;
            }
        }
        // A cancel returns false just like a normal end, so the caller cannot tell them apart by
        // the result.
        if (FCanceled && FCanceled()) {
            Stop();
            FDone = true;
            return false;
        }
        // A child that has exited may still have left output behind, so that is decoded first.
        // Once nothing remains, the closing frame never came, and even exit code 0 counts as a
        // failure.
        if (FProcess->state() == QProcess::NotRunning) {
            const QByteArray rest = FProcess->readAllStandardOutput();
            if (!rest.isEmpty()) {
                FReader.Feed(rest.constData(), size_t(rest.size()));
                continue;
            }
            if (FProcess->exitStatus() == QProcess::CrashExit)
                Fail(QStringLiteral("the reader stopped"));
            Fail(QStringLiteral("the reader ended with code %1 before its answer was complete")
                     .arg(FProcess->exitCode()));
        }
        FProcess->waitForReadyRead(kPollMs);
        const QByteArray bytes = FProcess->readAllStandardOutput();
        if (!bytes.isEmpty()) {
            FReader.Feed(bytes.constData(), size_t(bytes.size()));
            silence.restart();
            continue;
        }
        // Dividing by 1000.0 keeps fractions: a limit of 1500 ms is reported as 1.5 seconds.
        if (silence.elapsed() > SilenceLimit())
            Fail(QStringLiteral("no answer for %1 seconds").arg(SilenceLimit() / 1000.0));
    }
}

} // namespace sorrel

// ---------------------------------------------------------------------------------------------
// TADO_Sorrel3Access

using namespace sorrel;
using namespace mdbframes;

namespace {

const QByteArray kAccessSection = QByteArrayLiteral("ACCESS_OPTIONS");
const QByteArray kSqlSection = QByteArrayLiteral("SQL");
// The kind of a frame that was not read.
constexpr char kNoFrame = 0;

// libmdb's column types.
enum TMdbType : int {
    mtBool = 0x01,
    mtByte = 0x02,
    mtInt = 0x03,
    mtLong = 0x04,
    mtMoney = 0x05,
    mtFloat = 0x06,
    mtDouble = 0x07,
    mtDateTime = 0x08,
    mtBinary = 0x09,
    mtText = 0x0A,
    mtOle = 0x0B,
    mtMemo = 0x0C,
    mtRepId = 0x0F,
    mtNumeric = 0x10,
    mtBigInt = 0x13,
};

} // namespace

TADO_Sorrel3Access::TADO_Sorrel3Access(QObject* owner) : TSorrel3(owner) {}

TADO_Sorrel3Access::~TADO_Sorrel3Access() = default;

// autoNumber matters only for mtLong. An unlisted type gives ftUnknown rather than an error.
TFieldType TADO_Sorrel3Access::FieldTypeOf(int mdbType, bool autoNumber)
{
    switch (mdbType) {
    case mtBool:
        return ftBoolean;
    case mtByte:
        return ftWord;
    case mtInt:
        return ftSmallint;
    case mtLong:
        return autoNumber ? ftAutoInc : ftInteger;
    case mtMoney:
        return ftCurrency;
    case mtFloat:
    case mtDouble:
        return ftFloat;
    case mtDateTime:
        return ftDateTime;
    case mtBinary:
        return ftBytes;
    case mtText:
        return ftWideString;
    case mtOle:
        return ftBlob;
    case mtMemo:
        return ftWideMemo;
    case mtRepId:
        return ftGuid;
    case mtNumeric:
        return ftFMTBcd;
    case mtBigInt:
        return ftLargeint;
    default:
        return ftUnknown;
    }
}

QString TADO_Sorrel3Access::TypeNameOf(TFieldType type, int size)
{
    switch (type) {
    case ftString:
    case ftWideString:
    case ftGuid:
        return QStringLiteral("Text(%1)").arg(size);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftBCD:
    case ftLargeint:
    case ftFMTBcd:
        return QStringLiteral("Number");
    case ftBoolean:
        return QStringLiteral("Yes/No");
    case ftCurrency:
        return QStringLiteral("Currency");
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return QStringLiteral("Date/Time");
    case ftAutoInc:
        return QStringLiteral("AutoNumber");
    case ftBlob:
    case ftMemo:
    case ftWideMemo:
        return QStringLiteral("Memo");
    default:
        return QStringLiteral("Unknown");
    }
}

// Starts a child of its own and reads it to the end, so each call costs a process; failures raise
// from the run.
void TADO_Sorrel3Access::GetTableNames(QStringList& list)
{
    list.clear();
    CheckSourceFileName(FileName());
    TMdbReaderRun run(FileName(), {QStringLiteral("tables"), FileName()});
    TFrame frame;
    while (run.Next(frame))
        if (frame.Kind == fkTable && !frame.Cells.empty())
            list << QString::fromUtf8(frame.Cells.front().Bytes.data(), qsizetype(frame.Cells.front().Bytes.size()));
}

// The reader's request. A table is read only when the file lists it.
QStringList TADO_Sorrel3Access::RequestArgs(bool rows)
{
    if (FSourceType == TReaderEnums::isSQL) {
        const QString query = FSQL.join(QLatin1Char('\n')).trimmed();
        return {rows ? QStringLiteral("query-rows") : QStringLiteral("query-columns"), FileName(), query};
    }
    // Listing the tables takes a separate run before the real one. The match ignores case, and the
    // name is passed on as it was set, not as the file spells it.
    QStringList tables;
    GetTableNames(tables);
    if (!tables.contains(FTableName, Qt::CaseInsensitive))
        throw Exception(QStringLiteral("Table %1 not found").arg(FTableName));
    return {rows ? QStringLiteral("rows") : QStringLiteral("columns"), FileName(), FTableName};
}

// The end of the columns shows only when a frame of another kind arrives. That frame is already
// consumed, so it is handed back in first; if the stream just ends, first stays a blank frame.
std::vector<TADO_Sorrel3Access::TColumnInfo> TADO_Sorrel3Access::ReadColumns(TMdbReaderRun& run,
                                                                             TFrame& first)
{
    std::vector<TColumnInfo> columns;
    first = TFrame{};
    TFrame frame;
    while (run.Next(frame)) {
        if (frame.Kind != fkColumn) {
            first = std::move(frame);
            break;
        }
        TColumnInfo c;
        // A frame with fewer than four cells still adds a blank column, because row cells are
        // matched to columns by position.
        if (frame.Cells.size() >= 4) {
            c.Name = QString::fromUtf8(frame.Cells[0].Bytes.data(), qsizetype(frame.Cells[0].Bytes.size()));
            c.Type = std::atoi(frame.Cells[1].Bytes.c_str());
            c.Size = std::atoi(frame.Cells[2].Bytes.c_str());
            c.Auto = frame.Cells[3].Bytes == "1";
        }
        columns.push_back(c);
    }
    return columns;
}

// The four lists stay parallel, one entry per column. With no table name or only a blank query
// they come back empty and no child is started.
void TADO_Sorrel3Access::GetFieldInfo(QStringList& names, QStringList& typeNames, QList<int>& sizes,
                                      QList<TFieldType>& dataTypes)
{
    names.clear();
    typeNames.clear();
    sizes.clear();
    dataTypes.clear();
    if (FSourceType == TReaderEnums::isSQL ? FSQL.join(QString()).trimmed().isEmpty() : FTableName.isEmpty())
        return;
    TMdbReaderRun run(FileName(), RequestArgs(false));
    TFrame rest;
    for (const TColumnInfo& c : ReadColumns(run, rest)) {
        // A text column reported with size 100 becomes 50 and is shown as "Text(50)"; other types
        // keep the reported size.
        const TFieldType type = FieldTypeOf(c.Type, c.Auto);
        // Texts are sized in characters.
        const int size = type == ftWideString ? c.Size / 2 : c.Size;
        names << c.Name;
        typeNames << (c.Name.isEmpty() ? QString() : TypeNameOf(type, size));
        sizes << (c.Name.isEmpty() ? -1 : size);
        dataTypes << (c.Name.isEmpty() ? ftUnknown : type);
    }
}

void TADO_Sorrel3Access::StartImport()
{
    FToSkip = std::max(0, SkipFirstRows());
    FHasPending = false;
    // RequestArgs may raise for a missing table before the new run exists. The callback holds this
    // object, which owns the run, so waiting inside Next can see the import's cancel.
    FRun = std::make_unique<TMdbReaderRun>(FileName(), RequestArgs(true), [this] { return Canceled(); });
    FColumns = ReadColumns(*FRun, FPending);
    // The frame that ended the columns is usually the first row; without this flag HasMoreRows
    // would overwrite it and that row would be lost.
    FHasPending = FPending.Kind != kNoFrame;
    FMapNames.clear();
    FMapColumns.clear();
    for (const QString& line : Map()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        FMapNames << (eq < 0 ? line : line.left(eq)).trimmed();
        // For "Name=Title=x" the field is Name and the source is Title: everything from the second
        // "=" on is cut off.
        QString source = eq < 0 ? QString() : line.mid(eq + 1);
        if (const qsizetype second = source.indexOf(QLatin1Char('=')); second >= 0)
            source = source.left(second);
        source = source.trimmed();
        // Stays -1 when no column matches, and FillImportRow then skips the field. Among columns
        // of the same name the first wins.
        int found = -1;
        for (size_t i = 0; i < FColumns.size(); ++i)
            if (FColumns[i].Name.compare(source, Qt::CaseInsensitive) == 0) {
                found = int(i);
                break;
            }
        FMapColumns.push_back(found);
    }
}

// Can be called repeatedly without losing a row, since a new frame is fetched only after NextRow
// has cleared the flag. A frame that is not a row stays pending and so ends the import.
bool TADO_Sorrel3Access::HasMoreRows()
{
    if (!FRun)
        return false;
    if (!FHasPending) {
        if (!FRun->Next(FPending))
            return false;
        FHasPending = true;
    }
    return FPending.Kind == fkRow;
}

// Counts skipped rows down: with FToSkip at 2, SkipRow is true for the first two rows and false
// from the third.
void TADO_Sorrel3Access::NextRow()
{
    FHasPending = false;
    if (FToSkip > 0)
        --FToSkip;
}

void TADO_Sorrel3Access::FillImportRow()
{
    Row().ClearValues();
    bool empty = true;
    const QStringList& nulls = Formats().InForce().NullValues;
    for (qsizetype k = 0; k < FMapNames.size(); ++k) {
        const int column = FMapColumns[size_t(k)];
        if (column < 0 || column >= int(FPending.Cells.size()))
            continue;
        const TCell& cell = FPending.Cells[size_t(column)];
        // Null and zero-length cells are treated alike: both get the first configured null text,
        // or an empty string, and neither makes the row count as filled.
        if (cell.Flag == cfNull || cell.Bytes.empty()) {
            Row().SetValue(FMapNames[k], nulls.isEmpty() ? QString() : nulls.first());
            continue;
        }
        if (cell.Flag == cfBinary) {
            empty = false;
            Row().SetBinaryValue(FMapNames[k], QByteArray(cell.Bytes.data(), qsizetype(cell.Bytes.size())));
            continue;
        }
        QString value = QString::fromUtf8(cell.Bytes.data(), qsizetype(cell.Bytes.size()));
        if (AutoTrimValue())
            value = value.trimmed();
        // Tested after trimming, so a cell of blanks counts as empty only when AutoTrimValue is
        // on.
        if (!value.isEmpty())
            empty = false;
        Row().SetValue(FMapNames[k], value);
    }
    RowFilled(empty);
}

// The run is released on both paths, so an exception from the standard finish does not leave the
// child running.
void TADO_Sorrel3Access::FinishImport()
{
    try {
        StandardFinishImport();
    } catch (...) {
        FRun.reset();
        throw;
    }
    FRun.reset();
}

void TADO_Sorrel3Access::AfterImport()
{
    FRun.reset();
    TSorrel3::AfterImport();
}

void TADO_Sorrel3Access::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3::SaveConfiguration(ini);
    ini.WriteInteger(kAccessSection, "SkipRows", SkipFirstRows());
    ini.WriteInteger(kAccessSection, "SourceType", int(FSourceType));
    ini.WriteString(kAccessSection, "TableName", SorrelAnsiBytes(FTableName));
    // A password is never stored: its scrambling was no protection.
    ini.DeleteKey(kAccessSection, "Password");
    // Erased first, or a shorter query would keep the last lines of a longer one saved earlier.
    // Keys are padded to three digits: Line001, Line012.
    ini.EraseSection(kSqlSection);
    for (qsizetype i = 0; i < FSQL.size(); ++i)
        ini.WriteString(kSqlSection, QStringLiteral("Line%1").arg(i + 1, 3, 10, QLatin1Char('0')).toLatin1(),
                        SorrelAnsiBytes(FSQL[i]));
}

// A missing SkipRows, SourceType or TableName keeps its present value, and an unknown source type
// is ignored. The query is always replaced, even by an empty one.
void TADO_Sorrel3Access::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3::LoadConfiguration(ini);
    SetSkipFirstRows(ini.ReadInteger(kAccessSection, "SkipRows", SkipFirstRows()));
    const int type = ini.ReadInteger(kAccessSection, "SourceType", int(FSourceType));
    if (type == TReaderEnums::isTable || type == TReaderEnums::isSQL)
        FSourceType = TSorrelAccessSourceType(type);
    if (ini.ValueExists(kAccessSection, "TableName"))
        FTableName = SorrelAnsiText(ini.ReadString(kAccessSection, "TableName", QByteArray()));
    // A stored password is read past: reading needs none.
    FSQL.clear();
    // Lines are taken in the order ReadSection returns the keys; the numbers in the key names are
    // not looked at.
    for (const QByteArray& key : ini.ReadSection(kSqlSection))
        FSQL << SorrelAnsiText(ini.ReadString(kSqlSection, key, QByteArray()));
}

} // namespace harlock
