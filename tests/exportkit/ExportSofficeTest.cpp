// LibreOffice reads the TXT, CSV, DIF and SYLK exports back: its cells must be the
// source values. All files go through one conversion batch.
#include "ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4DBF.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/FibCursor.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/SofficeConvert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::testsupport;

namespace {

std::unique_ptr<TdxMemData> MakeProofData()
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 30);
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    TField* price = ds->AddField(QStringLiteral("PRICE"), ftBCD, 2);
    price->SetPrecision(15);
    ds->AddField(QStringLiteral("BIG"), ftLargeint);
    ds->AddField(QStringLiteral("FLAG"), ftBoolean);
    ds->AddField(QStringLiteral("WIDE"), ftWideString, 20);
    ds->AddField(QStringLiteral("NOTE"), ftMemo);
    ds->Open();
    auto dec = [](const char* t) { return QVariant::fromValue(TDecimal::FromString(QString::fromLatin1(t))); };
    ds->AppendRecord({QVariant(), 1, "Plain", 1234.5, dec("1234.50"), qlonglong(1234567890123LL), true,
                      QStringLiteral("Grüße žluť"), "one"});
    ds->AppendRecord({QVariant(), 2, "Say \"hi\"; then, more", -0.25, dec("-0.01"), qlonglong(-5), false,
                      QStringLiteral("ünïcödé"), "line1\r\nline2"});
    ds->AppendRecord({QVariant(), 3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), QVariant()});
    // A row after the NULLs: a reader that stops at a NULL loses it.
    ds->AppendRecord(
        {QVariant(), 4, "After", 2.5, dec("2.50"), qlonglong(7), true, "after", "end"});
    ds->First();
    return ds;
}

// The source's cells as texts, the columns named.
struct TExpected {
    QStringList Columns;
    bool NumbersAsText = false; // SYLK writes every cell as text
    bool Trim = false;          // fixed-width cells carry their padding
    // The boolean texts the export is given, and read back.
    QString True = QStringLiteral("TRUE"), False = QStringLiteral("FALSE");
};

const QStringList kNumeric{"ID", "AMOUNT", "PRICE", "BIG"};

QString SourceText(TDataSet& ds, const QString& column, const TExpected& e)
{
    const bool numbersAsText = e.NumbersAsText;
    TField* f = ds.FieldByName(column);
    if (f->IsNull())
        return QString();
    if (column == QLatin1String("FLAG"))
        return f->AsBoolean() ? e.True : e.False;
    if (numbersAsText && (column == QLatin1String("AMOUNT") || column == QLatin1String("PRICE")))
        return QString::number(f->AsFloat(), 'f', 2);
    return f->AsWideString();
}

void CompareCells(const std::vector<QStringList>& cells, TDataSet& ds, const TExpected& e)
{
    ASSERT_EQ(cells.size(), 5u); // the caption row and four rows
    QStringList captions = cells[0];
    if (e.Trim)
        for (QString& caption : captions)
            caption = caption.trimmed();
    EXPECT_EQ(captions, e.Columns);
    ds.First();
    for (size_t row = 1; row < cells.size(); ++row, ds.Next()) {
        SCOPED_TRACE(row);
        ASSERT_EQ(cells[row].size(), e.Columns.size());
        for (int c = 0; c < e.Columns.size(); ++c) {
            const QString& name = e.Columns[c];
            // A line break inside a cell is LF in the sheet.
            const QString want =
                SourceText(ds, name, e).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QString got = cells[row][c];
            if (e.Trim)
                got = got.trimmed();
            if (kNumeric.contains(name) && !e.NumbersAsText && !want.isEmpty())
                EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << qPrintable(name);
            else if (name == QLatin1String("FLAG") && want == want.toUpper())
                EXPECT_EQ(got.toUpper(), want) << qPrintable(name);
            else
                EXPECT_EQ(got, want) << qPrintable(name);
        }
    }
}

// The same rows in a live table.
const char* const kProofTable =
    "create table PROOF (ID integer, NAME varchar(30), AMOUNT double precision, "
    "PRICE numeric(15,2), BIG bigint, FLAG boolean, WIDE varchar(20), NOTE blob sub_type 1)";
const char* const kProofRows[] = {
    "insert into PROOF values (1, 'Plain', 1234.5, 1234.50, 1234567890123, true, "
    "'Grüße žluť', 'one')",
    "insert into PROOF values (2, 'Say \"hi\"; then, more', -0.25, -0.01, -5, false, 'ünïcödé', "
    "'line1' || ascii_char(13) || ascii_char(10) || 'line2')",
    "insert into PROOF values (3, null, null, null, null, null, null, null)",
    "insert into PROOF values (4, 'After', 2.5, 2.50, 7, true, 'after', 'end')",
};

struct TFormat {
    const char* Suffix;
    THalvane4ASCII::THalvaneASCIIType Type;
    TExpected Expected;
};

const TFormat kFormats[] = {
    {"csv.csv",
     THalvane4ASCII::etCSV,
     {{"ID", "NAME", "AMOUNT", "PRICE", "BIG", "FLAG", "WIDE", "NOTE"}}},
    {"txt.txt",
     THalvane4ASCII::etTXT,
     {{"ID", "NAME", "AMOUNT", "PRICE", "BIG", "FLAG", "WIDE"}, false, true}},
    // DIF is written in the OEM page, which holds no "žluť": its text columns stay ASCII.
    {"dif.dif", THalvane4ASCII::etDIF, {{"ID", "NAME", "AMOUNT", "PRICE", "BIG", "FLAG", "NOTE"}}},
    // Boolean texts of the user's own are strings: no error cells.
    {"yes.dif", THalvane4ASCII::etDIF, {{"ID", "FLAG"}, false, false, "Yes", "No"}},
    // SYLK escapes the line breaks of NOTE: LibreOffice reads them back as line breaks.
    {"slk.slk",
     THalvane4ASCII::etSYLK,
     {{"ID", "NAME", "AMOUNT", "PRICE", "BIG", "FLAG", "WIDE", "NOTE"}, true}},
};

struct TProofJob {
    TDataSet* Source;
    const TFormat* Format;
};

// Exports the source in every format into folder, one job per file.
void AddJobs(TDataSet* ds, const QString& stem, const QString& folder, std::vector<TSofficeJob>& jobs,
             std::vector<TProofJob>& proofs)
{
    for (const TFormat& f : kFormats) {
        THalvane4ASCII c;
        c.SetDataSet(ds);
        c.SetExportType(f.Type);
        c.SetExportedFields(f.Expected.Columns);
        c.SetCSVComma(QLatin1Char(','));
        c.Formats()->SetIntegerFormat(QStringLiteral("0"));
        c.Formats()->SetFloatFormat(QStringLiteral("0.00"));
        c.Formats()->SetBooleanTrue(f.Expected.True);
        c.Formats()->SetBooleanFalse(f.Expected.False);
        // Fixed width measures the columns over the rows first: a forward cursor
        // starts again for the run.
        c.SetAutoCalcColWidth(f.Type == THalvane4ASCII::etTXT);
        c.SetFileName(QDir(folder).filePath(stem + QLatin1String(f.Suffix)));
        c.Execute();
        TSofficeJob job{c.LastFileName(), QString(), QString()};
        if (f.Type == THalvane4ASCII::etCSV)
            job.InFilter = QStringLiteral("Text - txt - csv (StarCalc):44,34,76,1");
        if (f.Type == THalvane4ASCII::etTXT) {
            // Fixed columns at the positions the export wrote; numbers read as numbers,
            // the rest as text.
            QStringList positions;
            int at = 0;
            for (int i = 0; i < c.Columns().Count(); ++i) {
                const QString name = c.Columns().Items(i).Name;
                positions << QStringLiteral("%1/%2").arg(at).arg(kNumeric.contains(name) ? 1 : 2);
                at += c.Columns().Items(i).Width + c.TXTSpacing();
            }
            job.InFilter = QStringLiteral("Text - txt - csv (StarCalc):FIX,0,76,1,") + positions.join('/');
        }
        if (f.Type == THalvane4ASCII::etDIF)
            job.InFilter = QStringLiteral("DIF");
        // SYLK is written in the system code page, UTF-8 here: 76 in LibreOffice's options.
        if (f.Type == THalvane4ASCII::etSYLK)
            job.InFilter = QStringLiteral("SYLK:76");
        jobs.push_back(job);
        proofs.push_back({ds, &f});
    }
}

} // namespace

TEST(ExportSoffice, LibreOfficeReadsTheSourceValues)
{
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui)";
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<TSofficeJob> jobs;
    std::vector<TProofJob> proofs;
    auto memory = MakeProofData();
    AddJobs(memory.get(), QStringLiteral("memory_"), dir.path(), jobs, proofs);

    // The live table, read through the forward cursor and through the dataset.
    std::unique_ptr<test::FibTestDb> db;
    std::unique_ptr<TFibCursor> cursor;
    std::unique_ptr<TpFIBDataSet> dataSet;
    if (test::FbTestEnv::get().available()) {
        db = std::make_unique<test::FibTestDb>(QStringLiteral("exportproof"));
        db->exec(QString::fromUtf8(kProofTable));
        for (const char* row : kProofRows)
            db->exec(QString::fromUtf8(row));
        db->tr->StartTransaction();
        const QString select = QStringLiteral("select * from PROOF order by ID");
        cursor = std::make_unique<TFibCursor>();
        cursor->SetDatabase(db->db.get());
        cursor->SetTransaction(db->tr.get());
        cursor->SetSQL({select});
        cursor->Open();
        AddJobs(cursor.get(), QStringLiteral("cursor_"), dir.path(), jobs, proofs);
        dataSet = std::make_unique<TpFIBDataSet>();
        dataSet->SetDatabase(db->db.get());
        dataSet->SetTransaction(db->tr.get());
        dataSet->SetSelectSQLText(select);
        dataSet->Open();
        AddJobs(dataSet.get(), QStringLiteral("dataset_"), dir.path(), jobs, proofs);
    }

    QString error;
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                         dir.filePath(QStringLiteral("out")), error))
        << qPrintable(error);
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(jobs[i].Input.toStdString());
        ASSERT_FALSE(jobs[i].Output.isEmpty());
        CompareCells(ReadCsvCells(jobs[i].Output), *proofs[i].Source, proofs[i].Format->Expected);
    }
    if (!db)
        GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: memory dataset only";
}

// A live table of every kind as a dBASE table with its memo file, read by LibreOffice's
// dBASE filter in the table's code page (UTF-8). Dates are written unformatted, so the
// year keeps four digits.
TEST(ExportSoffice, LibreOfficeReadsALiveTableExportedAsDbase)
{
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui)";
    if (!test::FbTestEnv::get().available())
        GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set";
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::FibTestDb db(QStringLiteral("exportdbf"));
    db.exec(QStringLiteral("create table DBFPROOF (ID integer, NAME varchar(6) character set utf8, "
                           "AMOUNT double precision, BORN date, FLAG boolean, NOTE blob sub_type 1)"));
    db.exec(QString::fromUtf8("insert into DBFPROOF values (1, 'AПлюшк', 1234.5678, '2008-12-31', true, 'Грамота')"));
    // 123456789012.5 needs 17 characters with four decimals: wider than the old N 15.4.
    db.exec(QStringLiteral("insert into DBFPROOF values (2, 'plain', 123456789012.5, '1999-01-24', false, 'x')"));
    db.exec(QStringLiteral("insert into DBFPROOF values (3, null, null, null, null, null)"));
    db.tr->StartTransaction();
    TFibCursor cursor;
    cursor.SetDatabase(db.db.get());
    cursor.SetTransaction(db.tr.get());
    cursor.SetSQL({QStringLiteral("select * from DBFPROOF order by ID")});
    cursor.Open();
    THalvane4DBF c;
    c.SetDataSet(&cursor);
    c.SetEncoding(enUTF8);
    c.SetFileName(dir.filePath(QStringLiteral("proof.dbf")));
    c.Execute();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("proof.dbt"))));

    std::vector<TSofficeJob> jobs{{c.LastFileName(), QStringLiteral("dBase:76"), QString()}};
    QString error;
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false"),
                                         dir.filePath(QStringLiteral("out")), error))
        << qPrintable(error);
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    const std::vector<QStringList> cells = ReadCsvCells(jobs[0].Output);
    ASSERT_EQ(cells.size(), 4u);
    // The caption row names each field with its dBASE type.
    QStringList names;
    for (const QString& caption : cells[0])
        names << caption.section(QLatin1Char(','), 0, 1);
    EXPECT_EQ(names, (QStringList{"ID,N", "NAME,C", "AMOUNT,N", "BORN,D", "FLAG,L", "NOTE,M"}));
    for (const QStringList& row : cells)
        ASSERT_EQ(row.size(), 6);
    EXPECT_EQ(cells[1][0], QStringLiteral("1"));
    EXPECT_EQ(cells[1][1], QString::fromUtf8("AПлюшк")) << "six characters in a field of four bytes each";
    EXPECT_DOUBLE_EQ(cells[1][2].toDouble(), 1234.5678);
    EXPECT_EQ(cells[1][3], QStringLiteral("12/31/2008"));
    EXPECT_EQ(cells[1][4].toUpper(), QStringLiteral("TRUE"));
    EXPECT_EQ(cells[1][5], QString::fromUtf8("Грамота"));
    EXPECT_EQ(cells[2][1], QStringLiteral("plain"));
    // A double as its shortest exact text.
    EXPECT_DOUBLE_EQ(cells[2][2].toDouble(), 123456789012.5);
    EXPECT_EQ(cells[2][3], QStringLiteral("01/24/1999"));
    EXPECT_EQ(cells[2][4].toUpper(), QStringLiteral("FALSE"));
    EXPECT_EQ(cells[2][5], QStringLiteral("x"));
    EXPECT_EQ(cells[3][0], QStringLiteral("3"));
    for (int column = 1; column < 6; ++column)
        EXPECT_EQ(cells[3][column], QString()) << column;
}
