// dBASE III tables: the header and field descriptors, the memo file, and a table of
// every kind read back by an outside reader (Debian's python3, one process for all
// files) and by the program's own import reader.
#include "ExportFixtures.h"

#include "exportkit/Halvane4CustomSource.h"
#include "exportkit/Halvane4DBF.h"
#include "foundation/charsets/Charsets.h"
#include "importkit/readers/Sorrel3DBF.h"
#include "platform/db/FibCursor.h"
#include "tests/platform/fib/FibTestDb.h"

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

// Runs THalvane4DBF over small in-memory tables, custom sources and one live server table, and
// compares the files it leaves in a temporary folder with literal bytes and with what other
// readers make of them. Byte checks slice a table by the header and record lengths stored in its
// own header, through U16, U32 and Descriptors, while ReadWithPython hands whole files to an
// outside process. The system code page is shared by the whole process, so the tests that change
// it also restore it. The tests that expect an error check that no new table is left behind.
const QDate kExportDate(2008, 12, 31);

// Gives an empty array both for a file that cannot be opened and for one without bytes. Indexing
// that result would read out of range, so a size assertion belongs before the first U16 or
// Descriptors call.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a little-endian 16-bit number. The casts matter: where char is signed, a byte such as 0xC1
// would widen to a negative int and spoil the result. The bytes C1 00 give 193, the header length
// of a table with five fields.
int U16(const QByteArray& b, int at)
{
    return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8);
}

// Joins two U16 halves, low half first, so the bytes 02 00 00 00 give 2. The upper half becomes
// uint32_t before the shift, because an int of 0x8000 or more shifted by 16 would leave the range
// of int.
uint32_t U32(const QByteArray& b, int at)
{
    return uint32_t(U16(b, at)) | (uint32_t(U16(b, at + 2)) << 16);
}

// "NAME:T L.D" of every descriptor.
QStringList Descriptors(const QByteArray& file)
{
    QStringList out;
    const int headerLength = U16(file, 8);
    // A header is 32 bytes, then 32 for each field, then one end byte. The strict comparison keeps
    // that end byte from being taken for a descriptor: with five fields the length is 193, so at =
    // 160 passes (192 < 193) and at = 192 stops.
    for (int at = 32; at + 32 < headerLength; at += 32) {
        const QByteArray name = file.mid(at, 11);
        // The name fills 11 bytes padded with NUL and is cut at the first one. Byte 11 is the type
        // letter, byte 16 the width and byte 17 the decimals; the width is read as unsigned, since
        // 254 would turn negative in a signed char.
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
    // The list must alternate a path and a Python codec name: the script pairs them with zip,
    // which silently drops a path without a codec. Results come back in the order of the pairs, so
    // a caller can match them to its runs by index.
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(kPythonReader)} + filesAndEncodings);
    // A process that does not start, runs longer than 60 seconds or exits with an error gives an
    // empty array. Callers tell failure by the array's size; the error text helps but can be
    // empty, for instance when python3 never started.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Builds three rows for nine fields: full values, a second set with a negative number and a
// one-byte blob, and a row with nothing but the ID. Each value list has ten entries, because an
// empty QVariant stands ahead of the ID, so a new field needs a value at the same place in all
// three. The caller owns the table and must keep it alive while an exporter holds the pointer from
// get().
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
    // i * 7 cut to a byte runs through all 256 values, zero and 1A included. Neighbours differ by
    // 7, so 1A is followed by 21 and the pair 1A 1A, which ends a memo, never occurs inside. At
    // 600 bytes the blob also needs more than one 512-byte block.
    QByteArray picture(600, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    ds->AppendRecord({QVariant(), 1, QStringLiteral("AПлюшк"), qlonglong(1234567890123LL), 1234.5678, true,
                      Stamp(2008, 12, 31), Stamp(2008, 1, 5, 10, 30), QStringLiteral("Грамота"), picture});
    // 123456789012.5 needs 17 characters with four decimals: wider than the old N 15.4.
    ds->AppendRecord({QVariant(), 2, QStringLiteral("plain"), qlonglong(-5), 123456789012.5, false, Stamp(1999, 1, 24),
                      Stamp(1999, 5, 12, 23, 59), QStringLiteral("x"), QByteArray("\x01", 1)});
    ds->AppendRecord({QVariant(), 3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), QVariant()});
    ds->First();
    return ds;
}

} // namespace

// Checks header, descriptors, records and memo file at fixed offsets. A record is 301 bytes: the
// deletion flag at 0, the text at 1, the double at 255, the boolean at 279, the integer at 280 and
// the memo block number at 291. A change to one field's width moves the offsets after it, so the
// literals below have to change together.
TEST(ExportDbf, HeaderAndDescriptors)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto ds = std::make_unique<TdxMemData>();
    // Names are cut to ten characters: this one becomes CUSTOMER_N, and the next two, which would
    // give the same, become CUSTOMER~1 and CUSTOMER~2. Of the 300 letters the field keeps 254, the
    // width in its descriptor.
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
    // Header bytes 1 to 3 hold the year less 1900, the month and the day. A fixed date makes them
    // 108, 12 and 31 whatever the day of the test run.
    c.SetExportDate(kExportDate);
    c.SetFileName(dir.filePath(QStringLiteral("t.dbf")));
    c.Execute();
    const QByteArray file = ReadFile(dir.filePath(QStringLiteral("t.dbf")));
    ASSERT_GT(file.size(), 32);
    EXPECT_EQ(uint8_t(file[0]), 0x83);
    EXPECT_EQ(file.mid(1, 3), QByteArray("\x6C\x0C\x1F")); // 108, 12, 31
    EXPECT_EQ(U32(file, 4), 2u);
    EXPECT_EQ(U16(file, 8), 32 * 6 + 1);
    // A double takes its shortest exact text: N 24.
    EXPECT_EQ(U16(file, 10), 1 + 254 + 24 + 1 + 11 + 10);
    EXPECT_EQ(Descriptors(file),
              (QStringList{"CUSTOMER_N:C 254.0", "CUSTOMER~1:N 24.0", "CUSTOMER~2:L 1.0", "CUSTOMER~1:N 11.0",
                           "PIC:M 10.0"}));
    const int headerLength = U16(file, 8);
    EXPECT_EQ(file[headerLength - 1], '\x0D');
    const int recordLength = U16(file, 10);
    // Header, two records and the closing 1A account for the whole file, 193 + 2 * 301 + 1 = 796
    // bytes, so stray bytes anywhere would show up here.
    ASSERT_EQ(file.size(), headerLength + 2 * recordLength + 1);
    EXPECT_EQ(file.back(), '\x1A');
    const QByteArray first = file.mid(headerLength, recordLength);
    EXPECT_EQ(first.mid(1, 254), QByteArray(254, 'x'));
    EXPECT_EQ(first.mid(255, 24), QByteArray(21, ' ') + "2.5");
    EXPECT_EQ(first.mid(279, 1), QByteArray("T"));
    // The memo field holds a block number as text set to the right. The first memo is in block 1,
    // because block 0 of the memo file is its header.
    EXPECT_EQ(first.mid(291, 10), QByteArray("         1"));
    const QByteArray second = file.mid(headerLength + recordLength, recordLength);
    EXPECT_EQ(second.mid(255, 25), QByteArray(25, ' ')); // null float and boolean
    EXPECT_EQ(second.mid(291, 10), QByteArray(10, ' '));  // null BLOB

    // 600 bytes and the two end marks take blocks 1 and 2; the next free block is 3.
    const QByteArray memo = ReadFile(dir.filePath(QStringLiteral("t.dbt")));
    ASSERT_EQ(memo.size(), 3 * 512);
    EXPECT_EQ(U32(memo, 0), 3u);
    EXPECT_EQ(memo.mid(512, 600), QByteArray(600, 'p'));
    EXPECT_EQ(memo.mid(1112, 2), QByteArray("\x1A\x1A"));
}

// An exact numeric keeps all its digits (through a double the last ones would change); a
// precision of 18 is stored in 64 bits, whose 19 digits the field holds.
TEST(ExportDbf, ExactNumericsKeepTheirDigits)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    auto ds = std::make_unique<TdxMemData>();
    TField* amount = ds->AddField(QStringLiteral("AMOUNT"), ftBCD, 4);
    // Precision 18 with 4 decimals gives N 21.4: 19 digits, the sign and the point. The third
    // value below has 15 + 4 digits and both marks, so it fills the field; the other two are
    // padded on the left.
    amount->SetPrecision(18);
    ds->Open();
    for (const char* value : {"12345678901234.5678", "-0.0001", "-922337203685477.5807"})
        ds->AppendRecord({QVariant(), QVariant::fromValue(TDecimal::FromString(QString::fromLatin1(value)))});
    ds->First();
    THalvane4DBF c;
    c.SetDataSet(ds.get());
    c.SetFileName(dir.filePath(QStringLiteral("n.dbf")));
    c.Execute();
    const QByteArray file = ReadFile(dir.filePath(QStringLiteral("n.dbf")));
    ASSERT_GT(file.size(), 32);
    EXPECT_EQ(Descriptors(file), QStringList{"AMOUNT:N 21.4"});
    const int headerLength = U16(file, 8);
    ASSERT_EQ(U16(file, 10), 22);
    // A record is the deletion flag and 21 characters, so the three values begin 1, 22 + 1 = 23
    // and 44 + 1 = 45 bytes after the header.
    EXPECT_EQ(file.mid(headerLength + 1, 21), QByteArray("  12345678901234.5678"));
    EXPECT_EQ(file.mid(headerLength + 23, 21), QByteArray("              -0.0001"));
    EXPECT_EQ(file.mid(headerLength + 45, 21), QByteArray("-922337203685477.5807"));
}

// The third row of a custom source holds 31.02.x where a date is due, so the export throws. The
// same exporter runs twice: first with no file of that name, when none may appear, then over an
// earlier file, which has to keep its content. An export that opened the target name for writing
// at once would fail the second check.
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
    // One export and how to read it: the file, the exporter's encoding, the codec for Python and
    // the NAME expected in row 1. The UTF-16 run is read as utf-8 too, so the table holds UTF-8
    // text in that case. On page 1252 the five Cyrillic letters have no code and come back as
    // question marks.
    struct TRun {
        const char* File;
        THalvaneEncoding Encoding;
        const char* PythonCodec;
        const char* Name1; // the text NAME holds in the first row
    };
    const TRun runs[] = {
        // Six characters in UTF-8 take eleven bytes: the field counts four a character.
        {"utf8.dbf", enUTF8, "utf-8", "AПлюшк"},
        {"ansi.dbf", enANSI, "cp1252", "A?????"},
        {"utf16.dbf", enUTF16, "utf-8", "AПлюшк"},
        {"ansi65001.dbf", enANSI, "utf-8", "AПлюшк"}, // ANSI on a UTF-8 system page
    };
    const int savedCodePage = GetSystemCodePage();
    // Given back also when an assertion ends the test early: later tests read it.
    const auto restoreCodePage = qScopeGuard([savedCodePage] { SetSystemCodePage(savedCodePage); });
    SetSystemCodePage(1252);
    QStringList arguments;
    for (const TRun& run : runs) {
        // An ANSI export depends on this process-wide page, so it is set before each run. The two
        // ANSI files differ by this line alone: one gets page 1252, the other 65001.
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
    // This has to be an assertion: the loop indexes runs by the position in files, and a failed
    // Python process gives no entries at all.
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
        // A timestamp keeps its time: ISO text in a "C" field.
        EXPECT_EQ(r1[QStringLiteral("STAMP")].toString(), QStringLiteral("2008-01-05 10:30:00.0000"));
        // The script returns memos as hex, since they may hold any bytes, so the expected text is
        // converted the same way. The cp1252 run is left out because that page cannot hold the
        // Cyrillic text.
        if (QByteArray(run.PythonCodec) == "utf-8") {
            EXPECT_EQ(r1[QStringLiteral("NOTE")].toString(), QString::fromLatin1(QStringLiteral("Грамота").toUtf8().toHex()));
        }
        EXPECT_EQ(r1[QStringLiteral("DATA")].toString().size(), 1200);
        EXPECT_EQ(r2[QStringLiteral("AMOUNT")].toDouble(), 123456789012.5);
        // The default of true makes a null or missing FLAG fail; a plain toBool would answer false
        // for it and pass.
        EXPECT_EQ(r2[QStringLiteral("FLAG")].toBool(true), false);
        EXPECT_EQ(r2[QStringLiteral("DATA")].toString(), QStringLiteral("01"));
        // A "C" field cannot tell NULL from an empty text.
        EXPECT_EQ(r3[QStringLiteral("STAMP")].toString(QStringLiteral("none")), QString());
        // The other kinds do show NULL: blank N, D and L fields and a blank memo number become
        // None in the script and null in the JSON.
        for (const QString& key : r3.keys())
            if (key != QLatin1String("ID") && key != QLatin1String("NAME") && key != QLatin1String("STAMP")) {
                EXPECT_TRUE(r3[key].isNull()) << qPrintable(key);
            }

        // The same files as dbfread decodes them, independent of the script's own parsing of the
        // layout. DATA is missing from these objects, since raw bytes cannot go into JSON.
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
        EXPECT_EQ(l2[QStringLiteral("AMOUNT")].toDouble(), 123456789012.5);
        EXPECT_EQ(l2[QStringLiteral("FLAG")].toBool(true), false);
        EXPECT_EQ(l2[QStringLiteral("BORN")].toString(), QStringLiteral("1999-01-24"));
        for (const char* key : {"BIG", "AMOUNT", "FLAG", "BORN"})
            EXPECT_TRUE(l3[key].isNull()) << qPrintable(key);
    }

    // The import reader reads the same rows back.
    TSorrel3DBF r;
    QStringList rows;
    r.SetFileName(dir.filePath(QStringLiteral("utf8.dbf")));
    r.SetCharSet(TDBFCharSetEnums::dcsUtf8);
    // Seven of the nine fields are mapped; STAMP and DATA are not. The values joined in the
    // callback arrive in this order, so a change to the map changes the expected rows.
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
    EXPECT_EQ(rows[0], QStringLiteral("1|AПлюшк|1234567890123|1234.5678|T|2008-12-31|Грамота")) << qPrintable(rows[0]);
    EXPECT_EQ(rows[1], QStringLiteral("2|plain|-5|123456789012.5|F|1999-01-24|x")) << qPrintable(rows[1]);
}

// UTF-8 text is cut as bytes on a character's start: never inside a sequence or between
// the halves of a character outside the BMP; the field counts four bytes a character.
TEST(ExportDbf, TextIsCutOnCharacterBoundaries)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    // In UTF-8 these take 12, 9 and 4 bytes, while a size of 2 gives a field of 2 * 4 = 8. The
    // first keeps two whole emoji. The second would be cut inside its last emoji, so it ends at
    // byte 5 and three spaces follow. The third fits and gets four spaces.
    const QString values[] = {QString::fromUtf8("😀😀😀"), QString::fromUtf8("a😀😀"), QString::fromUtf8("Пл")};
    ThvCustomSource4 source;
    ThvCustomColumn* column = source.Columns().Add();
    column->SetColumnType(ectString);
    column->SetSize(2);
    source.OnGetNextRecord = [](ThvCustomSource4*, int recNo, bool& eof) { eof = recNo >= 3; };
    source.OnGetColumnValue = [&values](ThvCustomSource4*, int recNo, ThvCustomColumn*, QVariant& value) {
        // recNo counts from 1, hence the - 1; the clamp keeps the index inside the three entries
        // whatever number is passed.
        value = values[std::clamp(recNo - 1, 0, 2)];
    };
    THalvane4DBF c;
    c.SetExportSource(esCustom);
    c.SetCustomSource(&source);
    c.SetEncoding(enUTF8);
    c.SetFileName(dir.filePath(QStringLiteral("cut.dbf")));
    c.Execute();
    const QByteArray file = ReadFile(dir.filePath(QStringLiteral("cut.dbf")));
    ASSERT_GT(file.size(), 32);
    ASSERT_EQ(U32(file, 4), 3u);
    EXPECT_TRUE(Descriptors(file).value(0).endsWith(QStringLiteral(":C 8.0"))) << Descriptors(file).join(' ').toStdString();
    // No code page byte is defined for UTF-8: the ".cpg" file names it.
    EXPECT_EQ(uint8_t(file[29]), 0);
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("cut.cpg"))), QByteArray("UTF-8"));
    const int header = U16(file, 8);
    const int length = U16(file, 10);
    const QByteArray expected[] = {QByteArray("😀😀"), QByteArray("a😀") + "   ", QByteArray("Пл") + "    "};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(file.mid(header + r * length + 1, 8), expected[r]) << r;
}

// The header's language driver byte names the code page of the character fields.
TEST(ExportDbf, CodePageMarkInTheHeader)
{
    UseFixedFormatDefaults();
    const int savedCodePage = GetSystemCodePage();
    const auto restoreCodePage = qScopeGuard([savedCodePage] { SetSystemCodePage(savedCodePage); });
    struct TCase {
        int CodePage;
        uint8_t Mark;
    };
    // The page is set before each export, and the mark and the ".cpg" file must agree on it: for
    // 1251 header byte 29 is C9 and the file holds the text 1251 with nothing after it.
    for (const TCase& t : {TCase{1252, 0x03}, TCase{1251, 0xC9}, TCase{1250, 0xC8}, TCase{866, 0x65}}) {
        SCOPED_TRACE(t.CodePage);
        SetSystemCodePage(t.CodePage);
        QTemporaryDir dir;
        auto ds = MakeNumbered(1);
        THalvane4DBF c;
        c.SetDataSet(ds.get());
        c.SetEncoding(enANSI);
        c.SetFileName(dir.filePath(QStringLiteral("cp.dbf")));
        c.Execute();
        const QByteArray file = ReadFile(dir.filePath(QStringLiteral("cp.dbf")));
        ASSERT_GT(file.size(), 32);
        EXPECT_EQ(uint8_t(file[29]), t.Mark);
        EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("cp.cpg"))), QByteArray::number(t.CodePage));
    }
}

// TIME and TIMESTAMP keep their times as ISO text by default; DOUBLE extremes keep their
// value; a number its field cannot hold ends the run with the reason, not with stars.
TEST(ExportDbf, TimesDoublesAndTooWideNumbers)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("AT"), ftTime);
    ds->AddField(QStringLiteral("STAMP"), ftDateTime);
    ds->AddField(QStringLiteral("DBL"), ftFloat);
    ds->Open();
    TSQLTimeStamp fraction = TSQLTimeStamp::FromDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // Time counts ten-thousandths of a second: 9999 added to 23:59:59 gives the .9999 in the
    // expected text. QTime stops at milliseconds, so the fraction has to be added after the
    // conversion.
    fraction.Time += 9999;
    ds->AppendRecord({QVariant(), TimeOnly(13, 45, 1), QVariant::fromValue(fraction), 1.7976931348623157e308});
    ds->AppendRecord({QVariant(), TimeOnly(0, 0, 0), Stamp(1, 1, 1), -4.9406564584124654e-324});
    ds->First();
    THalvane4DBF c;
    EXPECT_TRUE(c.ExportTimeAsStr());
    c.SetDataSet(ds.get());
    c.SetFileName(dir.filePath(QStringLiteral("t.dbf")));
    c.Execute();
    const QByteArray file = ReadFile(dir.filePath(QStringLiteral("t.dbf")));
    ASSERT_GT(file.size(), 32);
    EXPECT_EQ(Descriptors(file), (QStringList{"AT:C 13.0", "STAMP:C 24.0", "DBL:N 24.0"}));
    const int header = U16(file, 8);
    const int length = U16(file, 10);
    // The fields of 13, 24 and 24 characters follow each other without separators. The largest
    // double takes 23 characters and one space; with a minus sign it would fill the field. The
    // smallest is written as -5e-324, the shortest text that reads back as the same double.
    EXPECT_EQ(file.mid(header + 1, length - 1),
              QByteArray("13:45:01.0000") + "9999-12-31 23:59:59.9999" + " 1.7976931348623157e+308");
    EXPECT_EQ(file.mid(header + length + 1, length - 1),
              QByteArray("00:00:00.0000") + "0001-01-01 00:00:00.0000" + "                 -5e-324");

    THalvane4DBF narrow;
    ds->First();
    narrow.SetDataSet(ds.get());
    // Forces the double into ten characters with two decimals. The first row's value has 309
    // digits before the point, so the run has to end there.
    narrow.SetColumnsPrecision({QStringLiteral("DBL=10,2")});
    const QString name = dir.filePath(QStringLiteral("narrow.dbf"));
    narrow.SetFileName(name);
    // A try block instead of EXPECT_THROW, because the message is checked too: it has to name the
    // value, the field and the field's size.
    try {
        narrow.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EHalvaneError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The value 17976931348623157"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("does not fit the field DBL (N 10,2)"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(NothingSaved(name));
}

// A memo holding the bytes a reader ends it at ends the run with a word and leaves no file;
// a lone 1A inside is written and read back whole.
TEST(ExportDbf, AMemoThatWouldComeBackCutEndsTheRun)
{
    UseFixedFormatDefaults();
    struct Case {
        QByteArray bytes;
        bool written;
    };
    // The third value fails because of its last byte: with the end marks behind it the file would
    // hold ab 1A 1A 1A, and a reader would stop after ab. The explicit lengths keep the zero byte
    // of the second value. The literals are split because b is a hex digit, so \x1ab would be read
    // as one escape.
    const Case cases[] = {
        {QByteArray("ab\x1a\x1a", 4), false},
        {QByteArray("a\x1a\0b", 4), false},
        {QByteArray("ab\x1a", 3), false},
        {QByteArray("a\x1a\x0a\x8d"
                    "b",
                    5),
         true},
        {QByteArray("\x1a"
                    "b",
                    2),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        QTemporaryDir dir;
        auto ds = std::make_unique<TdxMemData>();
        ds->AddField(QStringLiteral("ID"), ftInteger);
        ds->AddField(QStringLiteral("DATA"), ftBlob);
        ds->Open();
        ds->AppendRecord({QVariant(), 1, QByteArray("first")});
        ds->AppendRecord({QVariant(), 2, c.bytes});
        ds->First();
        THalvane4DBF e;
        e.SetDataSet(ds.get());
        const QString name = dir.filePath(QStringLiteral("m.dbf"));
        e.SetFileName(name);
        if (!c.written) {
            try {
                e.Execute();
                ADD_FAILURE() << "no error";
            } catch (const EHalvaneError& error) {
                EXPECT_TRUE(error.Message().startsWith(
                    QStringLiteral("The value of field DATA in record 2 holds the bytes that end a "
                                   "dBASE III memo")))
                    << error.Message().toStdString();
            }
            EXPECT_TRUE(NothingSaved(name));
            continue;
        }
        e.Execute();
        auto back = std::make_unique<TdxMemData>();
        back->AddField(QStringLiteral("ID"), ftInteger);
        back->AddField(QStringLiteral("DATA"), ftBlob);
        back->Open();
        TSorrel3DBF r;
        r.SetFileName(name);
        r.SetMap({"ID=ID", "DATA=DATA"});
        r.SetDataSet(back.get());
        r.SetAddType(qatAppend);
        r.Execute();
        ASSERT_EQ(back->RowCount(), 2) << r.LastErrorMessage().toStdString();
        // Position 1 is the second row, the one that holds the bytes of this case.
        TDataSet::TReadScope scope(*back, 1);
        EXPECT_EQ(back->FieldByName(QStringLiteral("DATA"))->AsBytes().toHex(), c.bytes.toHex());
    }
}

// A server table of the edge values read back by dbfread: every value is the server's, or
// the documented text form (times and timestamps as ISO text).
TEST(ExportDbf, DbfreadReadsTheServersEdgeValues)
{
    if (!test::FbTestEnv::get().available())
        GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no live table";
    UseFixedFormatDefaults();
    test::FibTestDb db(QStringLiteral("dbfedges"));
    db.exec(QStringLiteral("create table EDGES (ID integer, T time, TS timestamp, DBL double precision, "
                           "NUM numeric(18,4), BIG bigint, NAME varchar(8) character set utf8)"));
    db.exec(QString::fromUtf8("insert into EDGES values (1, '23:59:59.9999', '9999-12-31 23:59:59.9999', "
                              "1.7976931348623157e308, 99999999999999.9999, 9223372036854775807, 'Ωμέγα😀🎉')"));
    // The least 64-bit integer is written as a subtraction, because 9223372036854775808 without
    // its sign is already too large for a bigint.
    db.exec(QString::fromUtf8("insert into EDGES values (2, '00:00:00', '0001-01-01 00:00:00', -1e-300, "
                              "-99999999999999.9999, -9223372036854775807 - 1, 'Привет')"));
    db.tr->StartTransaction();
    TFibCursor cursor;
    cursor.SetDatabase(db.db.get());
    cursor.SetTransaction(db.tr.get());
    cursor.SetSQL({QStringLiteral("select * from EDGES order by ID")});
    cursor.Open();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    THalvane4DBF c;
    c.SetDataSet(&cursor);
    c.SetEncoding(enUTF8);
    c.SetFileName(dir.filePath(QStringLiteral("edges.dbf")));
    c.Execute();
    QProcess python;
    // Floats go through repr and other values through str, so the JSON carries texts and DBL can
    // be compared to its last digit.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, dbfread\n"
                                 "print(json.dumps([{k: repr(v) if isinstance(v, float) else str(v) for k, v in r.items()}\n"
                                 "  for r in dbfread.DBF(sys.argv[1], encoding='utf-8')]))"),
                  c.LastFileName()});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject r1 = rows[0].toObject();
    const QJsonObject r2 = rows[1].toObject();
    EXPECT_EQ(r1["T"].toString(), QStringLiteral("23:59:59.9999"));
    EXPECT_EQ(r1["TS"].toString(), QStringLiteral("9999-12-31 23:59:59.9999"));
    EXPECT_EQ(r1["DBL"].toString(), QStringLiteral("1.7976931348623157e+308"));
    EXPECT_EQ(r1["NAME"].toString(), QString::fromUtf8("Ωμέγα😀🎉"));
    EXPECT_EQ(r2["T"].toString(), QStringLiteral("00:00:00.0000"));
    EXPECT_EQ(r2["TS"].toString(), QStringLiteral("0001-01-01 00:00:00.0000"));
    EXPECT_EQ(r2["DBL"].toString(), QStringLiteral("-1e-300"));
    EXPECT_EQ(r2["NAME"].toString(), QString::fromUtf8("Привет"));
    // dbfread reads N fields through a double: compare the bytes for the exact digits.
    const QByteArray file = ReadFile(c.LastFileName());
    const int header = U16(file, 8);
    const int length = U16(file, 10);
    const QStringList fields = Descriptors(file);
    // The widths follow from the server's types: numeric(18,4) needs 19 digits, sign and point, a
    // bigint 19 digits and a sign, and varchar(8) takes 8 * 4 = 32 bytes in UTF-8.
    EXPECT_EQ(fields, (QStringList{"ID:N 11.0", "T:C 13.0", "TS:C 24.0", "DBL:N 24.0", "NUM:N 21.4",
                                   "BIG:N 20.0", "NAME:C 32.0"}));
    const QByteArray first = file.mid(header, length);
    const QByteArray second = file.mid(header + length, length);
    // NUM begins at 1 + 11 + 13 + 24 + 24 = 73, after the deletion flag, ID, T, TS and DBL; BIG
    // follows 21 bytes later, at 94.
    EXPECT_EQ(first.mid(1 + 11 + 13 + 24 + 24, 21), QByteArray("  99999999999999.9999"));
    EXPECT_EQ(second.mid(1 + 11 + 13 + 24 + 24, 21), QByteArray(" -99999999999999.9999"));
    EXPECT_EQ(first.mid(1 + 11 + 13 + 24 + 24 + 21, 20), QByteArray(" 9223372036854775807"));
    EXPECT_EQ(second.mid(1 + 11 + 13 + 24 + 24 + 21, 20), QByteArray("-9223372036854775808"));
}
