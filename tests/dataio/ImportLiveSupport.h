/*
 * Derives both the CSV text and the SQL rows an import should produce from one row number, so a
 * test can compare the two without a stored expected file. The path is SetUp, then ResetOrders or
 * FillReference for the starting rows, WriteOrdersCsv for the input, SetUpCsv for the engine
 * settings, Run, and ReadOrders against ReadReference. Tables are prepared and read through admin,
 * while the engine works through db, whose transaction Run ends before it returns. The formats in
 * SetUpCsv must match what WriteOrdersCsv writes, and NewRowSql must follow the same per-row rules
 * as the CSV.
 */
#pragma once

// What the live import tests share: a scratch database with the ORDERS table (a computed
// column, a default, NOT NULL, BOOLEAN, NUMERIC(18,2), "Order Date" and the reserved word
// "VALUE") and a reference table of the same shape, the CSV file of the orders, and a run
// of the engine on the test's connection.

#include "dataio/import/IBImportEngine.h"
#include "tests/services/LiveMonitorFixture.h"

#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibTransaction.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace harlock::test {

// Totals of one Run, collected by the engine's callbacks. When the run throws, no result comes
// back.
struct TRunResult {
    int Inserted = 0;
    int Updated = 0;
    int Deleted = 0;
    int NeedCommits = 0;
    QStringList Errors;
};

class TImportLiveTest : public TLiveMonitorTest {
protected:
    // ORDERS and REF are both created from this text, so their rows compare column by column. QTY
    // is NOT NULL and has no default, so an insert has to supply it.
    static constexpr const char* kColumns = "(ID integer not null primary key, NAME varchar(40), "
                                            "\"Order Date\" date, AMOUNT numeric(18,2), "
                                            "FLAG boolean, \"VALUE\" varchar(20), QTY integer not "
                                            "null, STATUS varchar(10) default 'new', "
                                            "TOTAL computed by (AMOUNT * 2))";

    void SetUp() override
    {
        TLiveMonitorTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked again here before admin is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(admin.exec(QStringLiteral("create table ORDERS ") + QLatin1String(kColumns)))
            << admin.error().toStdString();
        ASSERT_TRUE(admin.exec(QStringLiteral("create table REF ") + QLatin1String(kColumns)))
            << admin.error().toStdString();
    }

    // Returns the full path inside Dir. The open is checked with EXPECT because gtest's ASSERT
    // macros work only in functions returning void.
    QString WriteFile(const char* name, const QByteArray& text)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }

    // Rows 2, 4 and 5 carry the awkward texts: double quotes, backslashes and the CSV delimiter.
    // The other rows get plain names, such as "name 3".
    static QString Name(int i)
    {
        switch (i) {
        case 2:
            return QStringLiteral("say \"hi\"");
        case 4:
            return QStringLiteral("C:\\dir\\file");
        case 5:
            return QStringLiteral("a;b");
        default:
            return QStringLiteral("name %1").arg(i);
        }
    }
    // Days run 1 to 28, so the date is valid in any month. Row 28 is 28 January, row 29 is 1
    // February, and after row 336 the dates start again at 1 January.
    static int Day(int i) { return (i - 1) % 28 + 1; }
    static int Month(int i) { return (i - 1) / 28 % 12 + 1; }
    static QString Amount(int i)
    {
        // Row 8 is large enough to need a thousands separator. The others are multiples of 1.25,
        // which two decimals hold exactly: row 3 gives 3.75.
        return i == 8 ? QStringLiteral("1234.50") : QString::number(i * 1.25, 'f', 2);
    }

    // A header line, then rows 1..count: ID;NAME;Order Date;AMOUNT;FLAG;VALUE;QTY.
    QString WriteOrdersCsv(int count, const std::function<void(int, QStringList&)>& tweak = {})
    {
        QByteArray text = "ID;NAME;ORDER DATE;AMOUNT;FLAG;VALUE;QTY\r\n";
        for (int i = 1; i <= count; ++i) {
            QString name = Name(i);
            // A field with a quote or delimiter is wrapped in quotes and its inner quotes are
            // doubled, so row 2 is written as "say ""hi""" and row 5 as "a;b".
            if (name.contains(QLatin1Char('"')) || name.contains(QLatin1Char(';')))
                name = QLatin1Char('"') +
                       QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                       QLatin1Char('"');
            // Every seventh row has an empty amount, row 8 has both separators, and the rest only
            // a decimal comma, such as 3,75. NewRowSql expects null, 1234.50 and 3.75 for these.
            QString amount = i % 7 == 0 ? QString()
                             : i == 8   ? QStringLiteral("1.234,5")
                                        : Amount(i).replace(QLatin1Char('.'), QLatin1Char(','));
            // Cycles through False, empty and True from row 1 on; the empty text matches the null
            // in NewRowSql.
            const QString flag = i % 3 == 0   ? QStringLiteral("True")
                                 : i % 3 == 1 ? QStringLiteral("False")
                                              : QString();
            QStringList fields{QString::number(i),
                               name,
                               QStringLiteral("%1.%2.2026")
                                   .arg(Day(i), 2, 10, QLatin1Char('0'))
                                   .arg(Month(i), 2, 10, QLatin1Char('0')),
                               amount,
                               flag,
                               QStringLiteral("v %1").arg(i),
                               QString::number(i * 10)};
            // The tweak sees fields that are already quoted and are joined as they stand, so a
            // replacement text containing a semicolon or a quote must bring its own quoting.
            if (tweak)
                tweak(i, fields);
            text += fields.join(QLatin1Char(';')).toUtf8() + "\r\n";
        }
        return WriteFile("orders.csv", text);
    }

    static QString Quoted(const QString& text)
    {
        return QLatin1Char('\'') +
               QString(text).replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
    }

    // The values the CSV row i should become, in the column order Insert uses. NewRowSql(3, "new")
    // gives (3, 'name 3', '2026-01-03', 3.75, true, 'v 3', 30, 'new'). STATUS is a parameter
    // because the CSV has no such column.
    static QString NewRowSql(int i, const QString& status)
    {
        const QString flag = i % 3 == 0   ? QStringLiteral("true")
                             : i % 3 == 1 ? QStringLiteral("false")
                                          : QStringLiteral("null");
        return QStringLiteral("(%1, %2, '2026-%3-%4', %5, %6, 'v %1', %7, '%8')")
            .arg(i)
            .arg(Quoted(Name(i)))
            .arg(Month(i), 2, 10, QLatin1Char('0'))
            .arg(Day(i), 2, 10, QLatin1Char('0'))
            .arg(i % 7 == 0 ? QStringLiteral("null") : Amount(i))
            .arg(flag)
            .arg(i * 10)
            .arg(status);
    }
    // A row that differs from NewRowSql in every column but ID, so an update shows. The day has a
    // fixed leading zero, so i must be 1 to 9: row 4 is dated 2025-06-04.
    static QString OldRowSql(int i)
    {
        return QStringLiteral("(%1, 'old %1', '2025-06-0%1', 9.99, false, 'old', %1, 'old')")
            .arg(i);
    }

    void Insert(const char* table, const std::vector<QString>& rows)
    {
        // TOTAL is left out of the column list because a computed column can't be written. The
        // first failing row ends the loop, and its text goes into the message.
        for (const QString& row : rows)
            ASSERT_TRUE(admin.exec(QStringLiteral("insert into %1 (ID, NAME, \"Order Date\", "
                                                  "AMOUNT, FLAG, \"VALUE\", QTY, STATUS) values ")
                                       .arg(QLatin1String(table)) +
                                   row))
                << admin.error().toStdString() << " " << row.toStdString();
    }
    void ResetOrders(const std::vector<int>& old)
    {
        ASSERT_TRUE(admin.exec("delete from ORDERS"));
        std::vector<QString> rows;
        for (int id : old)
            rows.push_back(OldRowSql(id));
        Insert("ORDERS", rows);
    }
    void FillReference(const std::vector<QString>& rows)
    {
        ASSERT_TRUE(admin.exec("delete from REF"));
        Insert("REF", rows);
    }
    QList<QStringList> Read(const char* table)
    {
        QList<QStringList> rows;
        // The order by makes the lists of two tables comparable by position; TOTAL comes last, at
        // index 8.
        EXPECT_TRUE(admin.query(
            QStringLiteral(
                "select ID, NAME, \"Order Date\", AMOUNT, FLAG, \"VALUE\", QTY, STATUS, TOTAL "
                "from %1 order by ID")
                .arg(QLatin1String(table)),
            &rows))
            << admin.error().toStdString();
        return rows;
    }
    QList<QStringList> ReadOrders() { return Read("ORDERS"); }
    QList<QStringList> ReadReference() { return Read("REF"); }
    QString Scalar(const char* sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(QString::fromUtf8(sql), &rows)) << admin.error().toStdString();
        // No row gives an empty string. The trim drops the padding of CHAR values.
        return rows.isEmpty() || rows[0].isEmpty() ? QString() : rows[0][0].trimmed();
    }
    QStringList TempTables()
    {
        QList<QStringList> rows;
        // STARTING WITH takes the underscore literally, whereas LIKE would treat it as a wildcard.
        // The trim is for the blank-padded system column.
        EXPECT_TRUE(admin.query("select trim(rdb$relation_name) from rdb$relations where "
                                "rdb$relation_name starting with 'T_'",
                                &rows));
        QStringList names;
        for (const QStringList& r : rows)
            names << r.value(0);
        return names;
    }

    static void SetUpCsv(TImportEngine& engine, const QString& file,
                         const QString& table = QStringLiteral("ORDERS"))
    {
        engine.SetImportType(itCSV);
        engine.FileName = file;
        engine.Delimiter = QLatin1Char(';');
        // Skips the header line, so the fields in Map are matched by their 1-based position.
        // STATUS and TOTAL are not mapped.
        engine.SetTXTSkipLines(1);
        engine.TableName = table;
        engine.Map = {QStringLiteral("ID=1"),         QStringLiteral("NAME=2"),
                      QStringLiteral("Order Date=3"), QStringLiteral("AMOUNT=4"),
                      QStringLiteral("FLAG=5"),       QStringLiteral("VALUE=6"),
                      QStringLiteral("QTY=7")};
        TImportFormats* f = engine.Formats();
        // With these separators "1.234,5" reads as 1234.5 and "03.01.2026" as 3 January.
        f->DecimalSeparator = QLatin1Char(',');
        f->ThousandSeparator = QLatin1Char('.');
        f->ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        f->DateSeparator = QLatin1Char('.');
        f->ShortTimeFormat = QStringLiteral("hh:nn:ss");
        f->LongTimeFormat = QStringLiteral("hh:nn:ss");
        f->TimeSeparator = QLatin1Char(':');
    }

    // One run on the test's connection, committed at the end (rolled back when it raises).
    // The destination dataset reads the destination table (the engine's table by default).
    // `options` are added to the dataset's own (a grid's dataset posts empty texts as NULL).
    TRunResult Run(TIBImportEngine& engine, const QString& destination = QString(),
                   TpFIBDataSetOptions options = {})
    {
        TRunResult r;
        TpFIBDataSet* ds =
            db->CreateDataSet(QStringLiteral("SELECT * FROM %1")
                                  .arg(destination.isEmpty() ? engine.TableName : destination));
        // Frees the dataset on every way out of Run, including the rethrow, and after the Close
        // and EndRun calls below.
        struct TFree {
            TIFDatabase* Db;
            TpFIBDataSet* Ds;
            ~TFree() { Db->FreeDataSet(Ds); }
        } release{db.get(), ds};
        // Must come before Open so that the dataset opens with the added options.
        ds->SetOptions(ds->Options() | options);
        ds->Open();
        engine.Destination = ds;
        engine.SetDatabase(db.get());
        engine.OnImportRecord = [&r](TImportEngine&, const TImportRecord& rec) {
            switch (rec.Kind) {
            case irkInserted:
                // One notification can stand for several rows, so Count is added rather than 1.
                r.Inserted += rec.Count;
                break;
            case irkUpdated:
                r.Updated += rec.Count;
                break;
            case irkDeleted:
                r.Deleted += rec.Count;
                break;
            default:
                break;
            }
        };
        engine.OnImportError = [&r](TSorrel3& c) { r.Errors << c.LastErrorMessage(); };
        engine.OnBeforePost = [&engine](TSorrel3&, TSorrelRow&, bool& accept) {
            // Posting through the dataset is accepted only in imtUniversal mode; in the other
            // modes the handler refuses it.
            accept = engine.ImportModeType == imtUniversal;
        };
        engine.OnNeedCommit = [&r](TSorrel3&) { ++r.NeedCommits; };
        TFIBTransaction* tr = db->GetInternalTransaction();
        try {
            engine.Execute();
        } catch (...) {
            // The transaction may already have ended during Execute, so it is rolled back only
            // while active. The exception goes on to the test after the dataset is closed and the
            // run ended.
            if (tr->Active())
                tr->Rollback();
            ds->Close();
            engine.EndRun();
            throw;
        }
        // The commit makes the result visible to the reads through admin that follow.
        if (tr->Active())
            tr->Commit();
        ds->Close();
        engine.EndRun();
        return r;
    }

    // Holds the files from WriteFile and is deleted with the fixture, after each test.
    QTemporaryDir Dir;
};

} // namespace harlock::test
