// The file layer: folder creation and its failure, a read-only target, the stamped
// name, and the clipboard of the memory layer.
#include "ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    // A source failure after the file was made leaves the file empty.
    const QString unassigned = dir.filePath(QStringLiteral("unassigned.csv"));
    EXPECT_THROW(MakeCsvFile(nullptr, unassigned)->Execute(), EHalvaneError);
    EXPECT_TRUE(QFile::exists(unassigned));
    EXPECT_TRUE(ReadFile(unassigned).isEmpty());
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
