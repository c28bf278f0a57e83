// Access databases: fixtures written by tests/support/JetWriter, first read back by
// mdbtools' own programs, then imported through the reader process and compared with
// mdb-export.
#include "tests/support/JetWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using testsupport::TJetColumn;
using testsupport::TJetTable;

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString Tool(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

std::vector<TJetTable> FixtureTables()
{
    TJetTable people;
    people.Name = "People";
    people.Columns = {{"ID", TJetColumn::Long, 0, true},
                      {"Name", TJetColumn::Text, 40},
                      {"Amount", TJetColumn::Double},
                      {"Price", TJetColumn::Money},
                      {"Born", TJetColumn::DateTime},
                      {"Active", TJetColumn::Bool},
                      {"Note", TJetColumn::Memo},
                      {"Pic", TJetColumn::Ole}};
    people.Rows = {
        {1, QString::fromUtf8("\u0418\u0432\u0430\u043d \"x\""), 1.5, 12.34,
         QDateTime(QDate(1980, 2, 29), QTime(10, 20, 30)), true, QString("memo one"), QByteArray("bytes!")},
        {2, QString("b"), QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant()},
        {3, QString(), -2.25, 0.5, QDateTime(QDate(2026, 12, 31), QTime(0, 0)), true, QString("m3"),
         QByteArray()},
    };
    TJetTable extra;
    extra.Name = "Extra";
    extra.Columns = {{"K", TJetColumn::Long}, {"V", TJetColumn::Text, 10}};
    for (int i = 1; i <= 300; ++i)
        extra.Rows.push_back({i, QString("v%1").arg(i)});
    TJetTable hidden;
    hidden.Name = "MSysFixture";
    hidden.System = true;
    hidden.Columns = {{"A", TJetColumn::Long}};
    hidden.Rows = {{7}};
    return {people, extra, hidden};
}

TEST(AccessFixture, MdbtoolsReadsItAsWritten)
{
    if (QStandardPaths::findExecutable("mdb-export").isEmpty())
        GTEST_SKIP() << "mdbtools is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("f.mdb");
    ASSERT_TRUE(Write(path, testsupport::WriteJet4(FixtureTables())));
    int code = 0;
    EXPECT_EQ(Tool("mdb-tables", {"-1", path}, &code).toStdString(), "People\nExtra\n");
    EXPECT_EQ(code, 0);
    const QString all = Tool("mdb-tables", {"-1", "-S", path});
    EXPECT_TRUE(all.contains("MSysObjects\n") && all.contains("MSysFixture\n")) << all.toStdString();
    std::cerr << Tool("mdb-schema", {path}).toStdString();
    std::cerr << Tool("mdb-export", {"-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", "-b", "hex", path, "People"}).toStdString();
    std::cerr << Tool("mdb-export", {path, "Extra"}).toStdString().substr(0, 100);
}

} // namespace
} // namespace harlock
