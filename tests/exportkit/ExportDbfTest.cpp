// dBASE III tables: the header and field descriptors, the memo file, and a table of
// every kind read back by an outside reader (Debian's python3, one process for all
// files) and by the program's own import reader.
#include "ExportFixtures.h"

#include "exportkit/Halvane4CustomSource.h"
#include "exportkit/Halvane4DBF.h"
#include "foundation/charsets/Charsets.h"
#include "importkit/readers/Sorrel3DBF.h"

#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

const QDate kExportDate(2008, 12, 31);

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int U16(const QByteArray& b, int at)
{
    return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8);
}

uint32_t U32(const QByteArray& b, int at)
{
    return uint32_t(U16(b, at)) | (uint32_t(U16(b, at + 2)) << 16);
}

// "NAME:T L.D" of every descriptor.
QStringList Descriptors(const QByteArray& file)
{
    QStringList out;
    const int headerLength = U16(file, 8);
    for (int at = 32; at + 32 < headerLength; at += 32) {
        const QByteArray name = file.mid(at, 11);
        out << QString::fromLatin1(name.left(name.indexOf('\0'))) + QLatin1Char(':') + QChar(file[at + 11]) +
                   QLatin1Char(' ') + QString::number(uint8_t(file[at + 16])) + QLatin1Char('.') +
                   QString::number(uint8_t(file[at + 17]));
    }
    return out;
}

// A reader of the table and its memo file, in Debian's own python3.
const char kPythonReader[] = R"PY(
import json, struct, sys, os
import dbfread
out = []
for path, encoding in zip(sys.argv[1::2], sys.argv[2::2]):
    data = open(path, 'rb').read()
    count, hlen, rlen = struct.unpack('<IHH', data[4:12])
    fields = []
    at = 32
    while data[at] != 0x0D:
        d = data[at:at + 32]
        fields.append((d[:11].split(b'\0')[0].decode('ascii'), chr(d[11]), d[16], d[17]))
        at += 32
    memo = None
    dbt = os.path.splitext(path)[0] + '.dbt'
    if os.path.exists(dbt):
        memo = open(dbt, 'rb').read()
    rows = []
    for r in range(count):
        rec = data[hlen + r * rlen: hlen + (r + 1) * rlen]
        pos = 1
        row = {}
        for name, kind, length, dec in fields:
            raw = rec[pos:pos + length]
            pos += length
            text = raw.decode(encoding).rstrip(' ')
            if kind == 'N':
                text = text.strip()
                row[name] = None if text == '' or set(text) == {'*'} else float(text)
            elif kind == 'D':
                row[name] = None if text.strip() == '' else text[:4] + '-' + text[4:6] + '-' + text[6:8]
            elif kind == 'L':
                row[name] = {'T': True, 'F': False}.get(text, None)
            elif kind == 'M':
                text = text.strip()
                if text == '' or memo is None:
                    row[name] = None
                else:
                    start = int(text) * 512
                    end = memo.index(b'\x1a\x1a', start)
                    row[name] = memo[start:end].hex()
            else:
                row[name] = text
        rows.append(row)
    # Debian's dBASE reader, with its own memo reading; binary memos are left out.
    library = []
    for record in dbfread.DBF(path, encoding=encoding, char_decode_errors='replace'):
        library.append({k: (v.isoformat() if hasattr(v, 'isoformat') else v)
                        for k, v in record.items() if k != 'DATA'})
    out.append({'file': path, 'count': count, 'end': data[hlen + count * rlen:].hex(),
                'fields': [f[0] + ':' + f[1] for f in fields], 'rows': rows, 'dbfread': library})
print(json.dumps(out))
)PY";

// The rows the outside reader found, per file.
QJsonArray ReadWithPython(const QStringList& filesAndEncodings, QString& error)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(kPythonReader)} + filesAndEncodings);
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

std::unique_ptr<TdxMemData> MakeDbfData()
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 6);
    ds->AddField(QStringLiteral("BIG"), ftLargeint);
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    ds->AddField(QStringLiteral("FLAG"), ftBoolean);
    ds->AddField(QStringLiteral("BORN"), ftDate);
    ds->AddField(QStringLiteral("STAMP"), ftDateTime);
    ds->AddField(QStringLiteral("NOTE"), ftMemo);
    ds->AddField(QStringLiteral("DATA"), ftBlob);
    ds->Open();
    QByteArray picture(600, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    ds->AppendRecord({QVariant(), 1, QStringLiteral("AПлюшк"), qlonglong(1234567890123LL), 1234.5678, true,
                      Stamp(2008, 12, 31), Stamp(2008, 1, 5, 10, 30), QStringLiteral("Грамота"), picture});
    // 123456789012.5 needs 17 characters with four decimals: too wide for N 15.
    ds->AppendRecord({QVariant(), 2, QStringLiteral("plain"), qlonglong(-5), 123456789012.5, false, Stamp(1999, 1, 24),
                      Stamp(1999, 5, 12, 23, 59), QStringLiteral("x"), QByteArray("\x01", 1)});
    ds->AppendRecord({QVariant(), 3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), QVariant()});
    ds->First();
    return ds;
}

} // namespace

TEST(ExportDbf, HeaderAndDescriptors)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("CUSTOMER_NAME"), ftString, 300);
    ds->AddField(QStringLiteral("CUSTOMER_NUMBER"), ftFloat);
    ds->AddField(QStringLiteral("CUSTOMER_NOTE"), ftBoolean);
    ds->AddField(QStringLiteral("customer~1"), ftInteger);
    ds->AddField(QStringLiteral("PIC"), ftBlob);
    ds->Open();
    ds->AppendRecord({QVariant(), QString(300, QLatin1Char('x')), 2.5, true, 1, QByteArray(600, 'p')});
    ds->AppendRecord({QVariant(), QStringLiteral("b"), QVariant(), QVariant(), 2, QVariant()});
    ds->First();
    THalvane4DBF c;
    c.SetDataSet(ds.get());
    c.SetExportDate(kExportDate);
    c.SetFileName(dir.filePath(QStringLiteral("t.dbf")));
    c.Execute();
    const QByteArray file = ReadFile(dir.filePath(QStringLiteral("t.dbf")));
    ASSERT_GT(file.size(), 32);
    EXPECT_EQ(uint8_t(file[0]), 0x83);
    EXPECT_EQ(file.mid(1, 3), QByteArray("\x6C\x0C\x1F")); // 108, 12, 31
    EXPECT_EQ(U32(file, 4), 2u);
    EXPECT_EQ(U16(file, 8), 32 * 6 + 1);
    EXPECT_EQ(U16(file, 10), 1 + 254 + 15 + 1 + 11 + 10);
    EXPECT_EQ(Descriptors(file),
              (QStringList{"CUSTOMER_N:C 254.0", "CUSTOMER~1:N 15.4", "CUSTOMER~2:L 1.0", "CUSTOMER~1:N 11.0",
                           "PIC:M 10.0"}));
    const int headerLength = U16(file, 8);
    EXPECT_EQ(file[headerLength - 1], '\x0D');
    const int recordLength = U16(file, 10);
    ASSERT_EQ(file.size(), headerLength + 2 * recordLength + 1);
    EXPECT_EQ(file.back(), '\x1A');
    const QByteArray first = file.mid(headerLength, recordLength);
    EXPECT_EQ(first.mid(1, 254), QByteArray(254, 'x'));
    EXPECT_EQ(first.mid(255, 15), QByteArray("         2.5000"));
    EXPECT_EQ(first.mid(270, 1), QByteArray("T"));
    EXPECT_EQ(first.mid(282, 10), QByteArray("         1"));
    const QByteArray second = file.mid(headerLength + recordLength, recordLength);
    EXPECT_EQ(second.mid(255, 16), QByteArray(16, ' ')); // null float and boolean
    EXPECT_EQ(second.mid(282, 10), QByteArray(10, ' '));  // null BLOB

    // 600 bytes and the two end marks take blocks 1 and 2; the next free block is 3.
    const QByteArray memo = ReadFile(dir.filePath(QStringLiteral("t.dbt")));
    ASSERT_EQ(memo.size(), 3 * 512);
    EXPECT_EQ(U32(memo, 0), 3u);
    EXPECT_EQ(memo.mid(512, 600), QByteArray(600, 'p'));
    EXPECT_EQ(memo.mid(1112, 2), QByteArray("\x1A\x1A"));
}

// An exact numeric keeps all its digits (through a double the last ones would change).
TEST(ExportDbf, ExactNumericsKeepTheirDigits)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    auto ds = std::make_unique<TdxMemData>();
    TField* amount = ds->AddField(QStringLiteral("AMOUNT"), ftBCD, 4);
    amount->SetPrecision(18);
    ds->Open();
    for (const char* value : {"12345678901234.5678", "-0.0001"})
        ds->AppendRecord({QVariant(), QVariant::fromValue(TDecimal::FromString(QString::fromLatin1(value)))});
    ds->First();
    THalvane4DBF c;
    c.SetDataSet(ds.get());
    c.SetFileName(dir.filePath(QStringLiteral("n.dbf")));
    c.Execute();
    const QByteArray file = ReadFile(dir.filePath(QStringLiteral("n.dbf")));
    ASSERT_GT(file.size(), 32);
    EXPECT_EQ(Descriptors(file), QStringList{"AMOUNT:N 20.4"});
    const int headerLength = U16(file, 8);
    ASSERT_EQ(U16(file, 10), 21);
    EXPECT_EQ(file.mid(headerLength + 1, 20), QByteArray(" 12345678901234.5678"));
    EXPECT_EQ(file.mid(headerLength + 22, 20), QByteArray("             -0.0001"));
}

TEST(ExportDbf, UnreadableDateEndsTheRunWithoutAFile)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ThvCustomSource4 source;
    source.Columns().Add()->SetColumnType(ectInteger);
    source.Columns().Add()->SetColumnType(ectDate);
    source.OnGetNextRecord = [](ThvCustomSource4*, int recNo, bool& eof) { eof = recNo >= 4; };
    source.OnGetColumnValue = [](ThvCustomSource4*, int recNo, ThvCustomColumn* column, QVariant& value) {
        value = column->Index() == 0 ? QVariant(recNo) : QVariant(recNo == 3 ? QStringLiteral("31.02.x")
                                                                             : QStringLiteral("05.12.2008"));
    };
    THalvane4DBF c;
    c.SetExportSource(esCustom);
    c.SetCustomSource(&source);
    const QString name = dir.filePath(QStringLiteral("bad.dbf"));
    c.SetFileName(name);
    EXPECT_THROW(c.Execute(), EHalvaneError);
    EXPECT_TRUE(NothingSaved(name));
    QFile earlier(name);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    EXPECT_THROW(c.Execute(), EHalvaneError);
    EXPECT_TRUE(NothingSaved(name, "earlier"));
}

// Every kind in ANSI and UTF-8, read by python3 (one process: a reader of the layout and
// Debian's dbfread) and by the import reader.
TEST(ExportDbf, OutsideReadersSeeTheValues)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TRun {
        const char* File;
        THalvaneEncoding Encoding;
        const char* PythonCodec;
        const char* Name1; // the text NAME holds in the first row
    };
    const TRun runs[] = {
        {"utf8.dbf", enUTF8, "utf-8", "AПл"}, // six bytes: the third letter is not split
        {"ansi.dbf", enANSI, "cp1252", "A?????"},
        {"utf16.dbf", enUTF16, "utf-8", "AПл"},
        {"ansi65001.dbf", enANSI, "utf-8", "AПл"}, // ANSI on a UTF-8 system page
    };
    const int savedCodePage = GetSystemCodePage();
    // Given back also when an assertion ends the test early: later tests read it.
    const auto restoreCodePage = qScopeGuard([savedCodePage] { SetSystemCodePage(savedCodePage); });
    SetSystemCodePage(1252);
    QStringList arguments;
    for (const TRun& run : runs) {
        SetSystemCodePage(QByteArray(run.File).startsWith("ansi65001") ? 65001 : 1252);
        auto ds = MakeDbfData();
        THalvane4DBF c;
        c.SetDataSet(ds.get());
        c.SetEncoding(run.Encoding);
        c.SetFileName(dir.filePath(QLatin1String(run.File)));
        c.Execute();
        arguments << c.LastFileName() << QLatin1String(run.PythonCodec);
    }
    QString error;
    const QJsonArray files = ReadWithPython(arguments, error);
    ASSERT_EQ(files.size(), int(std::size(runs))) << qPrintable(error);
    for (int i = 0; i < files.size(); ++i) {
        const TRun& run = runs[i];
        SCOPED_TRACE(run.File);
        const QJsonObject f = files[i].toObject();
        EXPECT_EQ(f[QStringLiteral("count")].toInt(), 3);
        EXPECT_EQ(f[QStringLiteral("end")].toString(), QStringLiteral("1a"));
        const QJsonArray rows = f[QStringLiteral("rows")].toArray();
        ASSERT_EQ(rows.size(), 3);
        const QJsonObject r1 = rows[0].toObject();
        const QJsonObject r2 = rows[1].toObject();
        const QJsonObject r3 = rows[2].toObject();
        EXPECT_EQ(r1[QStringLiteral("ID")].toDouble(), 1);
        EXPECT_EQ(r1[QStringLiteral("NAME")].toString(), QString::fromUtf8(run.Name1));
        EXPECT_EQ(r1[QStringLiteral("BIG")].toDouble(), 1234567890123.0);
        EXPECT_DOUBLE_EQ(r1[QStringLiteral("AMOUNT")].toDouble(), 1234.5678);
        EXPECT_EQ(r1[QStringLiteral("FLAG")].toBool(), true);
        EXPECT_EQ(r1[QStringLiteral("BORN")].toString(), QStringLiteral("2008-12-31"));
        EXPECT_EQ(r1[QStringLiteral("STAMP")].toString(), QStringLiteral("2008-01-05"));
        if (QByteArray(run.PythonCodec) == "utf-8") {
            EXPECT_EQ(r1[QStringLiteral("NOTE")].toString(), QString::fromLatin1(QStringLiteral("Грамота").toUtf8().toHex()));
        }
        EXPECT_EQ(r1[QStringLiteral("DATA")].toString().size(), 1200);
        EXPECT_TRUE(r2[QStringLiteral("AMOUNT")].isNull()) << "an over-wide number reads empty";
        EXPECT_EQ(r2[QStringLiteral("FLAG")].toBool(true), false);
        EXPECT_EQ(r2[QStringLiteral("DATA")].toString(), QStringLiteral("01"));
        for (const QString& key : r3.keys())
            if (key != QLatin1String("ID") && key != QLatin1String("NAME")) {
                EXPECT_TRUE(r3[key].isNull()) << qPrintable(key);
            }

        const QJsonArray library = f[QStringLiteral("dbfread")].toArray();
        ASSERT_EQ(library.size(), 3);
        const QJsonObject l1 = library[0].toObject();
        const QJsonObject l2 = library[1].toObject();
        const QJsonObject l3 = library[2].toObject();
        EXPECT_EQ(l1[QStringLiteral("ID")].toDouble(), 1);
        EXPECT_EQ(l1[QStringLiteral("NAME")].toString(), QString::fromUtf8(run.Name1));
        EXPECT_EQ(l1[QStringLiteral("BIG")].toDouble(), 1234567890123.0);
        EXPECT_DOUBLE_EQ(l1[QStringLiteral("AMOUNT")].toDouble(), 1234.5678);
        EXPECT_EQ(l1[QStringLiteral("FLAG")].toBool(), true);
        EXPECT_EQ(l1[QStringLiteral("BORN")].toString(), QStringLiteral("2008-12-31"));
        if (QByteArray(run.PythonCodec) == "utf-8") {
            EXPECT_EQ(l1[QStringLiteral("NOTE")].toString(), QStringLiteral("Грамота"));
        }
        EXPECT_TRUE(l2[QStringLiteral("AMOUNT")].isNull()) << "an over-wide number reads empty";
        EXPECT_EQ(l2[QStringLiteral("FLAG")].toBool(true), false);
        EXPECT_EQ(l2[QStringLiteral("BORN")].toString(), QStringLiteral("1999-01-24"));
        for (const char* key : {"BIG", "AMOUNT", "FLAG", "BORN", "STAMP"})
            EXPECT_TRUE(l3[key].isNull()) << qPrintable(key);
    }

    // The import reader reads the same rows back.
    TSorrel3DBF r;
    QStringList rows;
    r.SetFileName(dir.filePath(QStringLiteral("utf8.dbf")));
    r.SetCharSet(TDBFCharSetEnums::dcsUtf8);
    r.SetMap({"Id=ID", "Name=NAME", "Big=BIG", "Amount=AMOUNT", "Flag=FLAG", "Born=BORN", "Note=NOTE"});
    r.SetImportDestination(qidUserDefined);
    r.Formats().SetShortDateFormat("yyyy-mm-dd");
    r.Formats().SetDateSeparator('-');
    r.OnUserDefinedImport = [&rows](TSorrel3&, TSorrelRow& row) {
        QStringList values;
        for (int i = 0; i < row.Count(); ++i)
            values << row.Items(i).Value.trimmed();
        rows << values.join(QLatin1Char('|'));
    };
    r.Execute();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringLiteral("1|AПл|1234567890123|1234.5678|T|2008-12-31|Грамота")) << qPrintable(rows[0]);
    EXPECT_EQ(rows[1], QStringLiteral("2|plain|-5|***************|F|1999-01-24|x")) << qPrintable(rows[1]);
}
