// The file layer: folder creation and its failure, a read-only target, the stamped
// name, and the clipboard of the memory layer.
#include "ExportFixtures.h"

#include "platform/RuntimeDir.h"
#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4DBF.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4PDF.h"
#include "exportkit/Halvane4Text.h"
#include "exportkit/Halvane4XLS.h"
#include "exportkit/Halvane4Xlsx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

std::unique_ptr<THalvane4ASCII> MakeCsvFile(TDataSet* ds, const QString& file)
{
    auto c = std::make_unique<THalvane4ASCII>();
    c->SetExportType(THalvane4ASCII::etCSV);
    c->SetEncoding(enANSI);
    c->SetCSVComma(QLatin1Char(','));
    c->SetDataSet(ds);
    c->SetFileName(file);
    return c;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ExportFile, FoldersAndTargets)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto ds = MakeNumbered(2);

    // Missing folders are made.
    const QString nested = dir.filePath(QStringLiteral("a/b/out.csv"));
    MakeCsvFile(ds.get(), nested)->Execute();
    EXPECT_EQ(ReadFile(nested), QByteArray("\"ID\",\"NAME\"\r\n1,\"row1\"\r\n2,\"row2\"\r\n"));

    // A folder below a file cannot be made.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString below = dir.filePath(QStringLiteral("plain/sub"));
    try {
        MakeCsvFile(ds.get(), below + QStringLiteral("/out.csv"))->Execute();
        ADD_FAILURE() << "no error";
    } catch (const EHalvaneError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Directory \"%1\" not found and cannot be created").arg(below));
    }

    // A read-only target stays as it was.
    const QString locked = dir.filePath(QStringLiteral("locked.csv"));
    QFile lockedFile(locked);
    ASSERT_TRUE(lockedFile.open(QIODevice::WriteOnly));
    lockedFile.write("keep");
    lockedFile.close();
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_THROW(MakeCsvFile(ds.get(), locked)->Execute(), EHalvaneError);
    EXPECT_EQ(ReadFile(locked), QByteArray("keep"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);

    // A source failure leaves no file, and an earlier file as it was.
    const QString unassigned = dir.filePath(QStringLiteral("unassigned.csv"));
    EXPECT_THROW(MakeCsvFile(nullptr, unassigned)->Execute(), EHalvaneError);
    EXPECT_TRUE(NothingSaved(unassigned));
    MakeCsvFile(ds.get(), unassigned)->Execute();
    const QByteArray complete = ReadFile(unassigned);
    ASSERT_FALSE(complete.isEmpty());
    EXPECT_THROW(MakeCsvFile(nullptr, unassigned)->Execute(), EHalvaneError);
    EXPECT_TRUE(NothingSaved(unassigned, complete));
}

TEST(ExportFile, StampedNameIsRestored)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto ds = MakeNumbered(1);
    const QString name = dir.filePath(QStringLiteral("data.csv"));
    auto c = MakeCsvFile(ds.get(), name);
    c->SetAppendDateTimeToFileName(true);
    c->Execute();
    EXPECT_EQ(c->FileName(), name);
    EXPECT_NE(c->LastFileName(), name);
    EXPECT_TRUE(c->LastFileName().startsWith(dir.filePath(QStringLiteral("data_"))));
    EXPECT_TRUE(c->LastFileName().endsWith(QStringLiteral(".csv")));
    EXPECT_TRUE(QFile::exists(c->LastFileName()));
}

namespace {

// A clipboard export: the memory layer writing UTF-16.
class TClipboardCsv : public THalvane4Memory {
public:
    using THalvane4Memory::THalvane4Memory;

protected:
    void WriteDataRow() override
    {
        QString row;
        for (int i = 0; i < ExportRow().Count(); ++i)
            row += (i ? QStringLiteral("\t") : QString()) + ExportRow().Items(i)->Value;
        GetWriter()->WriteLn(row);
    }
};

} // namespace

TEST(ExportFile, MemoryLayerFillsTheClipboardOnTheMainThread)
{
    UseFixedFormatDefaults();
    auto ds = MakeEveryKind();
    QStringList clip;
    SetHalvaneClipboardHook([&](const QString& text) { clip << text; });
    TClipboardCsv c;
    c.SetEncoding(enUTF16);
    c.SetDataSet(ds.get());
    c.SetExportedFields({"ID", "WIDE"});
    c.Execute();
    EXPECT_TRUE(clip.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(clip.size(), 1);
    EXPECT_EQ(clip[0], QStringLiteral("1\twide\r\n2\tGrüße žluť\r\n3\t\r\n"));
    SetHalvaneClipboardHook(nullptr);
}

namespace {

// Runs export in a child process whose files cannot grow past limit bytes (SIGXFSZ
// ignored, so a write past it fails with EFBIG as on a full disk). Answers the message
// of what the export raised, or "no error" / "crashed".
QString RunWithFileSizeLimit(rlim_t limit, const std::function<void()>& exportRun)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return QStringLiteral("no pipe");
    // The child, which ends with _exit, stages in this process's folder, which goes with it.
    ProgramTempDir();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit cap{limit, limit};
        QByteArray result = "no error";
        if (setrlimit(RLIMIT_FSIZE, &cap) != 0) {
            result = "no limit";
        } else {
            try {
                exportRun();
            } catch (const std::exception& e) {
                result = QByteArray("raised: ") + e.what();
            }
        }
        if (write(pipeEnds[1], result.constData(), size_t(result.size())) < 0)
            _exit(2);
        _exit(0);
    }
    close(pipeEnds[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("crashed");
    return QString::fromUtf8(answer);
}

} // namespace

// A disk that fills during the export: every writer fails with the system's reason, saves
// no file and leaves the earlier file of that name as it was.
TEST(ExportFile, FullDiskSavesNothingAndKeepsTheEarlierFile)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto ds = MakeNumbered(20000);
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<THalvane4Text>()> Make;
    };
    const TCase cases[] = {
        {"out.csv", [] {
             auto c = std::make_unique<THalvane4ASCII>();
             c->SetExportType(THalvane4ASCII::etCSV);
             return std::unique_ptr<THalvane4Text>(std::move(c));
         }},
        {"out.dbf", [] { return std::unique_ptr<THalvane4Text>(std::make_unique<THalvane4DBF>()); }},
        {"out.html", [] { return std::unique_ptr<THalvane4Text>(std::make_unique<THalvane4HTML>()); }},
        {"out.pdf", [] { return std::unique_ptr<THalvane4Text>(std::make_unique<THalvane4PDF>()); }},
        {"out.xls", [] { return std::unique_ptr<THalvane4Text>(std::make_unique<THalvane4XLS>()); }},
        {"out.xlsx", [] { return std::unique_ptr<THalvane4Text>(std::make_unique<THalvane4Xlsx>()); }},
        {"out.ods", [] { return std::unique_ptr<THalvane4Text>(std::make_unique<THalvane4ODS>()); }},
    };
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const TCase& run : cases) {
        SCOPED_TRACE(run.Name);
        const QString name = dir.filePath(QLatin1String(run.Name));
        QFile earlier(name);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        const QString answer = RunWithFileSizeLimit(64 * 1024, [&] {
            std::unique_ptr<THalvane4Text> c = run.Make();
            ds->First();
            c->SetDataSet(ds.get());
            c->SetFileName(name);
            c->Execute();
        });
        EXPECT_TRUE(answer.startsWith(QStringLiteral("raised: "))) << answer.toStdString();
        EXPECT_TRUE(answer.contains(tooLarge)) << answer.toStdString();
        EXPECT_TRUE(NothingSaved(name, "earlier"));
        // Without the limit the same export is saved.
        std::unique_ptr<THalvane4Text> c = run.Make();
        ds->First();
        c->SetDataSet(ds.get());
        c->SetFileName(name);
        c->Execute();
        EXPECT_GT(QFileInfo(name).size(), 64 * 1024);
        EXPECT_TRUE(NothingSaved(name + QStringLiteral(".none")));
    }
}

// A program killed in the middle of an export leaves its staging folder; the next export
// into that folder removes it, keeps the folders of live processes and the earlier file
// until its own run ends.
TEST(ExportFile, AKilledRunsStagingGoesAtTheNextExport)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("out.csv"));
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // A live process's folder: this one's, of a staging that is still open.
    TExportStaging live(dir.filePath(QStringLiteral("other.csv")));
    auto ds = MakeNumbered(2000);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ProgramTempDir();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        auto c = MakeCsvFile(ds.get(), target);
        // Rows are in the staged file when the parent is told; then the child waits to die.
        c->OnExportedRecord = [&](THalvane4*, int n) {
            if (n == 1000) {
                if (write(pipeEnds[1], "w", 1) != 1)
                    _exit(2);
                for (;;)
                    pause();
            }
        };
        c->Execute();
        _exit(3);
    }
    close(pipeEnds[1]);
    char signalled = 0;
    const bool told = read(pipeEnds[0], &signalled, 1) == 1;
    close(pipeEnds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(told) << "the child ended before its rows were written";
    ASSERT_TRUE(WIFSIGNALED(status));

    const QString deadPrefix = QStringLiteral(".out.csv.%1.").arg(child);
    const auto staged = [&](const QString& prefix) {
        return QDir(dir.path()).entryList({prefix + QStringLiteral("*.part")}, QDir::Dirs | QDir::Hidden);
    };
    ASSERT_EQ(staged(deadPrefix).size(), 1);
    EXPECT_EQ(ReadFile(target), QByteArray("earlier"));
    EXPECT_EQ(staged(QStringLiteral(".other.csv.%1.").arg(getpid())).size(), 1);

    ds->First();
    auto c = MakeCsvFile(ds.get(), target);
    c->Execute();
    EXPECT_TRUE(staged(deadPrefix).isEmpty());
    EXPECT_EQ(staged(QStringLiteral(".other.csv.")).size(), 1) << "a live process's folder stays";
    EXPECT_TRUE(ReadFile(target).contains("\r\n2000,")) << ReadFile(target).left(80).toStdString();
}
