/*
 * Runs the data part of the script extractor over rows held in memory and compares the script text
 * it writes. Rows builds the source, a test sets the options on a TPlainData, and Extract collects
 * the output of ExtractData in a buffer and returns it as a string. Expected texts cover block
 * comments, commits, dialect differences, stopping early, BLOB references and character sets. The
 * last test compares the transaction statements with those of the export's SQL format.
 */
#include "ddl/ExtractMetaData.h"
#include "exportkit/Halvane4SQL.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The plain data writer of exports: no native INSERT or CREATE text of its own.
class TPlainData : public TAbstractMetaData {
protected:
    void ReopenLimitedQuery(TExtractDataSource*, const QString&, const QStringList&,
                            int64_t) override
    {
    }
    // Hands back an empty text, as GetInsertText does below. The tests still expect complete
    // INSERT statements, so these are built by the base class when the override supplies none.
    void GetCreateTableText(TExtractDataSource*, const QStringList&, const QString&, const QString&,
                            QString& text) override
    {
        text.clear();
    }
    void GetInsertText(const QString&, const QString&, const QString&, QString& text) override
    {
        text.clear();
    }
};

// Gives rows (1, n'1), (2, n'2) and so on. The row passed to the constructor supplies the field
// names, which the value rows leave out. The apostrophe in NAME makes every row exercise the
// doubling of quotes.
std::unique_ptr<TMemoryExtractSource> Rows(int count)
{
    TDataScriptField id(ftInteger, {});
    id.FieldName = "ID";
    TDataScriptField name(ftString, {}, 20);
    name.FieldName = "NAME";
    auto source = std::make_unique<TMemoryExtractSource>(TMemoryExtractSource::TRow{id, name});
    for (int i = 1; i <= count; ++i)
        source->AddRow({TDataScriptField(ftInteger, i),
                        TDataScriptField(ftString, QStringLiteral("n'%1").arg(i))});
    return source;
}

QString Extract(TAbstractMetaData& data, TExtractDataSource& source)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    // Overrides whatever Charset the caller chose, because the bytes are decoded as UTF-8 below.
    data.Charset = ctUtf8;
    data.ExtractData(&buffer, &source, "T", "T", {}, {});
    return QString::fromUtf8(bytes);
}

} // namespace

// CommitAfterBlock is on, yet without rows there must be neither a COMMIT nor a block comment.
TEST(ExtractData, EmptyTableWritesNothing)
{
    TPlainData data;
    data.TargetDialect = tdcInterBase;
    data.CommitAfterBlock = true;
    auto source = Rows(0);
    EXPECT_EQ(Extract(data, *source), QString());
}

// Blocks: comments with their record ranges, COMMIT once at the end for
// InterBase/Firebird, or after every block when asked.
TEST(ExtractData, BlocksCommentsAndCommits)
{
    TPlainData data;
    data.TargetDialect = tdcInterBase;
    data.RecordsInBlock = 2;
    auto source = Rows(3);
    const QString text = Extract(data, *source);
    // Three rows in blocks of two give the ranges 1 - 2 and 3 - 3, so a short last block names its
    // real end.
    EXPECT_TRUE(text.contains("/* Data for the 'T' table  (Records 1 - 2) */"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("/* Data for the 'T' table  (Records 3 - 3) */"));
    EXPECT_EQ(text.count("COMMIT WORK;"), 1);
    EXPECT_TRUE(text.trimmed().endsWith("COMMIT WORK;"));
    // Lines inside a statement end with CR LF, and the value n'1 appears as 'n''1'.
    EXPECT_TRUE(text.contains("INSERT INTO T\r\n  (ID, NAME)\r\nVALUES (1, 'n''1');"))
        << text.toStdString();
    EXPECT_EQ(text.count("INSERT INTO"), 3);

    // With three rows, a block size of 0 behaves like 1: three commits and no comments. Blocks of
    // one row carry no comment, while size 2 gives two blocks, the second with one row but still
    // with its comment.
    struct Case {
        int32_t records;
        bool commitAfterBlock;
        int commits;
        int comments;
    } cases[] = {{0, true, 3, 0}, {1, true, 3, 0}, {1, false, 1, 0}, {2, true, 2, 2}};
    for (const Case& c : cases) {
        TPlainData d;
        d.TargetDialect = tdcInterBase;
        d.RecordsInBlock = c.records;
        d.CommitAfterBlock = c.commitAfterBlock;
        auto rows = Rows(3);
        const QString t = Extract(d, *rows);
        EXPECT_EQ(t.count("COMMIT WORK;"), c.commits) << c.records << t.toStdString();
        EXPECT_EQ(t.count("/* Data for"), c.comments) << c.records;
    }
}

// This dialect opens with BEGIN TRANSACTION, closes statements with GO on its own line instead of
// a semicolon, and marks string literals with N.
TEST(ExtractData, SqlServerBlocksAreTransactionsEndingWithGo)
{
    TPlainData data;
    data.TargetDialect = tdcMSSQL;
    data.CommitAfterBlock = true;
    auto source = Rows(1);
    const QString text = Extract(data, *source);
    EXPECT_TRUE(text.startsWith("BEGIN TRANSACTION\r\nGO")) << text.toStdString();
    EXPECT_TRUE(text.contains("VALUES (1, N'n''1')\r\nGO")) << text.toStdString();
    EXPECT_TRUE(text.trimmed().endsWith("COMMIT\r\nGO"));
}

TEST(ExtractData, MultiRowInsertOnlyWhereTheTargetHasIt)
{
    // MultiRowInsert is a request that depends on the dialect: PostgreSQL gets one INSERT for the
    // three rows, the other two still get three.
    for (uint8_t dialect : {tdcOracle, tdcInterBase, tdcPostgreSQL}) {
        TPlainData data;
        data.TargetDialect = dialect;
        data.MultiRowInsert = true;
        auto source = Rows(3);
        const QString text = Extract(data, *source);
        EXPECT_EQ(text.count("INSERT INTO"), dialect == tdcPostgreSQL ? 1 : 3)
            << int(dialect) << text.toStdString();
    }
}

// An abort in the middle of a block keeps the earlier blocks only.
TEST(ExtractData, AbortLeavesTheCurrentBlockUnwritten)
{
    TPlainData data;
    data.TargetDialect = tdcInterBase;
    data.RecordsInBlock = 2;
    // Record 3 opens the second block, so aborting there drops that block and leaves the two
    // INSERTs of records 1 and 2.
    data.OnRecord = [](TAbstractMetaData*, const QString&, int64_t recordNo, bool& abort) {
        abort = recordNo == 3;
    };
    auto source = Rows(5);
    const QString text = Extract(data, *source);
    EXPECT_TRUE(data.Aborted);
    EXPECT_EQ(text.count("INSERT INTO"), 2) << text.toStdString();
    EXPECT_FALSE(text.contains("VALUES (3,"));
}

// The stop flag, set from anywhere (another thread's stop button), ends the
// rows the same way.
TEST(ExtractData, StopFlagEndsTheRows)
{
    TPlainData data;
    data.TargetDialect = tdcInterBase;
    data.RecordsInBlock = 1;
    // Unlike the abort argument above, the flag is set on the object itself. With blocks of one
    // row, record 2 is still written and record 3 is not, hence two INSERTs.
    data.OnRecord = [&data](TAbstractMetaData*, const QString&, int64_t recordNo, bool&) {
        if (recordNo == 2)
            data.Aborted = true;
    };
    auto source = Rows(5);
    const QString text = Extract(data, *source);
    EXPECT_TRUE(data.Aborted);
    EXPECT_EQ(text.count("INSERT INTO"), 2) << text.toStdString();
}

// BLOB values go to the BLOB file, with the SET BLOBFILE prologue before them;
// without ExtractBlobs they are NULL.
TEST(ExtractData, BlobsGoToTheBlobFileOrBecomeNull)
{
    QTemporaryDir dir;
    TDataScriptField id(ftInteger, {});
    id.FieldName = "ID";
    TDataScriptField blob(ftBlob, {});
    blob.FieldName = "B";
    TMemoryExtractSource source({id, blob});
    source.AddRow({TDataScriptField(ftInteger, 1), TDataScriptField(ftBlob, QByteArray("abc"))});
    source.AddRow({TDataScriptField(ftInteger, 2), TDataScriptField(ftBlob, QVariant())});

    // The same source is extracted twice, here and below, so each extraction has to start again
    // from its first row.
    TPlainData plain;
    plain.TargetDialect = tdcInterBase;
    EXPECT_TRUE(Extract(plain, source).contains("VALUES (1, NULL);"));

    TPlainData data;
    data.TargetDialect = tdcInterBase;
    data.ExtractBlobs = true;
    data.BlobsToFile = true;
    // The apostrophe in the file name checks that SET BLOBFILE doubles it like any string literal.
    const QString file = dir.filePath("it's data.lob");
    data.SetBlobFileName(file);
    const QString text = Extract(data, source);
    EXPECT_TRUE(text.contains("/* Opening the file containing data for BLOB fields */\r\n\r\nSET "
                              "BLOBFILE '" +
                              QString(file).replace("'", "''") + "';"))
        << text.toStdString();
    // The reference gives offset 0 and length 3 in hexadecimal, the place of "abc". The second
    // row's null BLOB gets no reference at all.
    EXPECT_TRUE(text.contains("VALUES (1, :h00000000_00000003_15);")) << text.toStdString();
    EXPECT_TRUE(text.contains("VALUES (2, NULL);"));
    // Lets go of the BLOB file before it is read, as written bytes could still be waiting in a
    // buffer.
    data.BlobFile.reset();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("abc"));
}

// The text is written in the chosen character set, UTF-16 when none is chosen.
TEST(ExtractData, TextInTheChosenCharacterSet)
{
    TPlainData data;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QString text = QString::fromUtf8("ä€");
    data.Charset = ctUtf8;
    data.WriteText(text, &buffer);
    EXPECT_EQ(bytes, text.toUtf8());
    bytes.clear();
    // Clearing the array does not move the buffer's position. Without the seek the next text would
    // land behind a gap of leftover length.
    buffer.seek(0);
    data.Charset = ctUndefined;
    data.WriteText(text, &buffer);
    // The length is given because the expected bytes contain a zero, which would end a plain C
    // string. U+00E4 and U+20AC come out low byte first, with no byte order mark.
    EXPECT_EQ(bytes, QByteArray("\xE4\x00\xAC\x20", 4));
    bytes.clear();
    buffer.seek(0);
    data.Charset = ctCp1252;
    data.WriteText(text, &buffer);
    EXPECT_EQ(bytes, QByteArray("\xE4\x80"));

    QStringList lines;
    auto source = Rows(1);
    data.TargetDialect = tdcInterBase;
    // The lines arrive as separate list entries, so the VALUES line of the INSERT can be looked up
    // whole.
    data.ExtractDataToStrings(lines, source.get(), "T", "T", {}, {});
    EXPECT_TRUE(lines.contains("VALUES (1, 'n''1');")) << lines.join("|").toStdString();
}

// The data scripts and the export's SQL format write a dialect's transaction statements
// from one table: the same texts for every target (an unknown code as DB2).
TEST(ExtractData, TransactionStatementsMatchTheExportsSqlFormat)
{
    struct Case {
        int code;
        const char* commit;
        const char* begin;
        const char* end;
    };
    const Case cases[] = {
        {tdcDB2, "COMMIT;", "", ";"},
        {tdcInterBase, "COMMIT WORK;", "", ";"},
        {tdcMSSQL, "COMMIT\r\nGO", "BEGIN TRANSACTION\r\nGO", "\r\nGO"},
        {tdcMySQL, "COMMIT;", "", ";"},
        {tdcOracle, "COMMIT WORK;", "", ";"},
        {tdcPostgreSQL, "COMMIT;", "BEGIN;", ";"},
        {9, "COMMIT;", "", ";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TPlainData script;
        script.TargetDialect = uint8_t(c.code);
        QString commit, begin, end;
        script.GetCommitStatement(commit);
        script.GetBeginTransaction(begin);
        script.GetTerminator(end);
        EXPECT_EQ(commit, QString::fromLatin1(c.commit));
        EXPECT_EQ(begin, QString::fromLatin1(c.begin));
        EXPECT_EQ(end, QString::fromLatin1(c.end));
        // Code 9 tests just the fallback of the data scripts; it is not converted to an export
        // script type.
        if (c.code > tdcPostgreSQL)
            continue;
        THalvane4SQL sql;
        // Export script types are numbered one above the dialect codes, hence the addition.
        sql.SetCustomScriptType(THalvaneScriptType(c.code + 1));
        EXPECT_EQ(sql.GetCommitStatement(), commit);
        EXPECT_EQ(sql.GetStatementEnd(), end);
    }
}
