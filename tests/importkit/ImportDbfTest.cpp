// dBASE and FoxPro tables with their memo files (fixtures of tests/data/importkit/dbf,
// written by its make_fixtures.py).
#include "importkit/readers/Sorrel3DBF.h"

#include "foundation/storing/IniFiles.h"
#include "platform/Exception.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace harlock {
namespace {

using Cs = TDBFCharSetEnums;

// The fixtures copied into a private folder (imports may rename nothing, but stay apart).
QString CopyFixtures(const QTemporaryDir& dir)
{
    // The copies keep the letter case of the fixture names, which the name lookup test depends on.
    // QFile::copy does not overwrite, so the folder has to be a fresh one.
    const QDir source(QStringLiteral(HARLOCK_TEST_DATA_DIR "/importkit/dbf"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), dir.filePath(name));
    return dir.path();
}

// Runs the reader without a dataset: the user-defined destination hands each row to the handler,
// which joins its values with "|" in map order. Dates are set to yyyy-mm-dd so that expected rows
// can be written in ISO form. The handler refers to the local list, so the reader must not be
// executed again after this returns unless a new handler is set.
QStringList Import(TSorrel3DBF& r, const QString& path)
{
    QStringList rows;
    r.SetFileName(path);
    r.SetImportDestination(qidUserDefined);
    r.Formats().SetShortDateFormat("yyyy-mm-dd");
    r.Formats().SetDateSeparator('-');
    r.OnUserDefinedImport = [&rows](TSorrel3&, TSorrelRow& row) {
        QStringList values;
        for (int i = 0; i < row.Count(); ++i)
            values << row.Items(i).Value;
        rows << values.join(QLatin1Char('|'));
    };
    r.Execute();
    return rows;
}

TEST(ImportDbf, TheReaderListsFieldsAndFindsFilesIgnoringCase)
{
    QTemporaryDir dir;
    const QString folder = CopyFixtures(dir);
    TDBFRead d3(folder + "/d3.dbf");
    // The path was given in small letters, but FileName gives the name as the folder holds it.
    EXPECT_TRUE(d3.FileName().endsWith("/D3.DBF")) << d3.FileName().toStdString();
    EXPECT_EQ(d3.MemoKind(), 1);
    EXPECT_EQ(d3.RecordCount(), 3);
    ASSERT_EQ(d3.FieldCount(), 5);
    QStringList names;
    for (int i = 0; i < d3.FieldCount(); ++i)
        names << d3.FieldName(i) + ":" + QChar(d3.FieldType(i)) + QString::number(d3.FieldLength(i));
    // Each entry is name, type letter and length, so "QTY:N5" is a numeric field of five
    // characters. With the deletion flag these lengths make a record of 1 + 10 + 5 + 8 + 10 + 1 =
    // 35 bytes.
    EXPECT_EQ(names, QStringList({"NAME:C10", "QTY:N5", "BORN:D8", "NOTE:M10", "OK:L1"}));

    // The Visual FoxPro header holds 263 bytes after its descriptors.
    TDBFRead vfp(folder + "/VFP");
    // Three descriptors make a header of 32 + 3 * 32 + 1 + 263 = 392 bytes. A count taken from the
    // header size alone would be (392 - 33) / 32 = 11 fields, so the expected 3 shows that the
    // extra bytes are not taken for descriptors. The path also has no extension and is in
    // capitals.
    EXPECT_EQ(vfp.FieldCount(), 3);
    EXPECT_EQ(vfp.MemoKind(), 2);

    // An empty table opens without an exception but stays inactive. FieldCount is then -1, not 0,
    // and Eof is true from the start, so a loop that runs until Eof ends at once.
    TDBFRead empty(folder + "/empty.dbf");
    EXPECT_FALSE(empty.Active());
    EXPECT_EQ(empty.FieldCount(), -1);
    EXPECT_TRUE(empty.Eof());

    try {
        TDBFRead missing(folder + "/none.dbf");
        // Reached only when the constructor did not throw; without it a reader that accepted a
        // missing file would pass the test.
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "File open error");
    }
    {
        // The inner scope closes the file, which flushes the bytes before the reader opens it.
        // Three bytes hold a version but fall short of the 32-byte header.
        QFile cut(folder + "/cut.dbf");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write("\x83\x01\x02");
    }
    try {
        TDBFRead cut(folder + "/cut.dbf");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Table file is invalid!");
    }
}

TEST(ImportDbf, TablesAndMemos)
{
    struct Case {
        const char* name;
        const char* file;
        QStringList map;
        TDBFCharSet charSet;
        bool skipDeleted;
        int skipFirst;
        QStringList rows;
    };
    // The left side names the destination column and the right side the table's field. "qty"
    // checks that field names match without regard to case, and "Again" maps NAME a second time,
    // so one field has to feed two columns.
    const QStringList d3Map = {"Name=NAME", "Qty=qty", "Born=BORN", "Note=NOTE", "Ok=OK", "Again=NAME"};
    const QString ivan = QString::fromUtf8("\u0418\u0432\u0430\u043d");
    // Longer than one 512-byte block, so the memo has to be read on into the next block.
    const QString x600(600, QLatin1Char('x'));
    // Character numbers keep the blanks of their field, as in "   12" for N5, while the binary
    // integers of Visual FoxPro come without any, as in "-5". With deleted records included,
    // skipping two of the three records leaves the one with 7. A memo whose claimed length passes
    // the end of its file gives the text that is there, "only this".
    const std::vector<Case> cases = {
        {"dBASE III: memos over blocks, soft returns, the deleted record passed over", "d3.dbf",
         d3Map, Cs::dcsCp1251, true, 0,
         {"Anna|   12|2026-01-15|first memo\r\n|T|Anna",
          ivan + "|    7|1999-12-31|" + x600 + "|F|" + ivan}},
        {"deleted records imported, a blank date empty", "d3.dbf", d3Map, Cs::dcsCp1251, false,
         0,
         {"Anna|   12|2026-01-15|first memo\r\n|T|Anna",
          "Bob|    3|||F|Bob", ivan + "|    7|1999-12-31|" + x600 + "|F|" + ivan}},
        {"SkipFirstRows skips that many records", "d3.dbf", {"Qty=QTY"}, Cs::dcsCp1251, false, 2,
         {"    7"}},
        {"dBASE IV memo blocks carry their length", "d4.dbf", {"Id=ID", "Note=NOTE"},
         Cs::dcsCp1251, true, 0,
         {"  1|dBASE IV memo", QString::fromUtf8("  2|\u0439\u0439\u0439")}},
        {"Visual FoxPro: binary numbers, pictures, a memo claiming 2 GB", "vfp.dbf",
         {"Id=ID", "Name=NAME", "Note=NOTE"}, Cs::dcsNone, true, 0,
         {"-5|fox|fox memo!", "70000|big|only this", "3|pic|(Picture)", "4|none|"}},
    };
    // Each case gets its own folder and its own reader, so no option or open file carries over
    // from the case before.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString folder = CopyFixtures(dir);
        TSorrel3DBF r;
        r.SetMap(c.map);
        r.SetCharSet(c.charSet);
        r.SetSkipDeleted(c.skipDeleted);
        r.SetSkipFirstRows(c.skipFirst);
        EXPECT_EQ(Import(r, folder + "/" + c.file), c.rows) << c.name;
        // Checked apart from the rows, because a row that fails can be counted as an error while
        // the import goes on.
        EXPECT_EQ(r.ErrorRecs(), 0) << c.name << " " << r.LastErrorMessage().toStdString();
    }
}

// A memo file that is missing is named when a memo field is mapped (never empty memos);
// the other fields still import. An empty table imports nothing.
TEST(ImportDbf, MissingMemoFileAndEmptyTable)
{
    QTemporaryDir dir;
    const QString folder = CopyFixtures(dir);
    // Asserted, since with the memo file still in place the import would succeed and the test
    // would report the wrong cause.
    ASSERT_TRUE(QFile::remove(folder + "/d4.dbt"));
    TSorrel3DBF r;
    r.SetMap({"Id=ID", "Note=NOTE"});
    try {
        Import(r, folder + "/d4.dbf");
        ADD_FAILURE() << "a missing memo file was not reported";
    } catch (const Exception& e) {
        // The message holds the bare file name without its folder, so it does not depend on the
        // temporary path.
        EXPECT_EQ(e.Message(), "The memo file \"d4.dbt\" of field NOTE is missing");
    }
    // The same table without its memo file, now with only ID mapped: the missing file matters just
    // when a mapped field needs it.
    TSorrel3DBF ids;
    ids.SetMap({"Id=ID"});
    EXPECT_EQ(Import(ids, folder + "/d4.dbf"), QStringList({"  1", "  2"}));

    TSorrel3DBF e;
    e.SetMap({"Id=ID"});
    // No exception and no rows, which agrees with the Eof of an inactive reader.
    EXPECT_EQ(Import(e, folder + "/empty.dbf"), QStringList());
}

// Small tables written by Debian's python3 and read back by dbfread (one process for all):
// its cells against the import's, field by field.
const char kDbfCases[] = R"PY(
import datetime, decimal, json, os, struct, sys
import dbfread
folder = sys.argv[1]

def table(path, version, fields, records, ldid=0, backlink=False):
    descs = b''
    for name, typ, length, dec in fields:
        descs += name.encode().ljust(11, b'\0') + typ.encode() + b'\0' * 4 + bytes([length, dec]) + b'\0' * 14
    pad = b'\0' * 263 if backlink else b''
    hsize = 32 + len(descs) + 1 + len(pad)
    rsize = 1 + sum(f[2] for f in fields)
    head = bytes([version, 126, 12, 31]) + struct.pack('<IHH', len(records), hsize, rsize) + b'\0' * 17 + bytes([ldid]) + b'\0\0'
    body = b''
    for values in records:
        rec = b' '
        for (name, typ, length, dec), raw in zip(fields, values):
            assert len(raw) == length, (name, raw)
            rec += raw
        body += rec
    open(os.path.join(folder, path), 'wb').write(head + descs + b'\r' + pad + body + b'\x1a')

def c(text, n, enc):
    return text.encode(enc).ljust(n, b' ')

def t(stamp):
    if stamp is None:
        return b'\0' * 8
    day = stamp.toordinal() + 1721425
    ms = ((stamp.hour * 60 + stamp.minute) * 60 + stamp.second) * 1000 + stamp.microsecond // 1000
    return struct.pack('<ii', day, ms)

def fpt(path, texts):
    block = 64
    data = bytearray(struct.pack('>IHH', 8 + 2 * len(texts), 0, block) + b'\0' * 504)
    for text in texts:
        data += (struct.pack('>II', 1, len(text)) + text).ljust(2 * block, b'\0')
    open(os.path.join(folder, path), 'wb').write(bytes(data))

# Visual FoxPro: DateTime, Currency, Double, Integer, a Cyrillic name by its language
# driver (0xC9: Windows 1251) and a memo.
ru = lambda s: s.encode('cp1251')
fields = [('NAME', 'C', 10, 0), ('WHEN', 'T', 8, 0), ('PRICE', 'Y', 8, 4), ('RATE', 'B', 8, 0),
          ('N', 'I', 4, 0), ('OK', 'L', 1, 0), ('NOTE', 'M', 4, 0)]
table('vfp.dbf', 0x30, fields, [
    [c('\u0418\u0432\u0430\u043d', 10, 'cp1251'), t(datetime.datetime(2026, 3, 4, 5, 6, 7, 890000)),
     struct.pack('<q', 123456789), struct.pack('<d', 0.1), struct.pack('<i', -7), b'T', struct.pack('<I', 8)],
    [c(' lead', 10, 'cp1251'), t(datetime.datetime(1900, 1, 1)), struct.pack('<q', -50000),
     struct.pack('<d', -1.7976931348623157e308), struct.pack('<i', 2147483647), b'F', struct.pack('<I', 10)],
    [b'\0' * 10, t(None), struct.pack('<q', -9223372036854775808), struct.pack('<d', 0),
     struct.pack('<i', 0), b'?', struct.pack('<I', 0)],
], ldid=0xC9, backlink=True)
fpt('vfp.fpt', [ru('\u043f\u0430\u043c\u044f\u0442\u044c'), b'two\r\nlines'])

# Two fields of one name (dBASE III), and a date of zeros.
fields = [('NAME', 'C', 5, 0), ('NAME', 'C', 5, 0), ('BORN', 'D', 8, 0)]
table('twice.dbf', 0x03, fields, [[c('a', 5, 'ascii'), c('b', 5, 'ascii'), b'20240229'],
                                   [c('c', 5, 'ascii'), c('d', 5, 'ascii'), b'00000000']], ldid=0x03)

# UTF-8 as the program's export writes it: no language driver, a ".cpg" file naming it.
fields = [('TEXT', 'C', 20, 0), ('QTY', 'N', 6, 2)]
table('utf8.dbf', 0x03, fields, [[c('\u00dcn\u00efc\u00f8d\u00e9 \u2713', 20, 'utf-8'), b'  1.50'],
                                  [c('\u0416', 20, 'utf-8'), b' -2.25']])
open(os.path.join(folder, 'utf8.cpg'), 'w').write('UTF-8')

# A dBASE III table in Windows 1250 by its language driver.
table('cp1250.dbf', 0x03, [('CITY', 'C', 8, 0)], [[c('\u0141\u00f3d\u017a', 8, 'cp1250')]], ldid=0xC8)

def text(v):
    if v is None:
        return ''
    if isinstance(v, bool):
        return 'T' if v else 'F'
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y-%m-%d %H:%M:%S.') + '%03d' % (v.microsecond // 1000)
    if isinstance(v, datetime.date):
        return v.isoformat()
    if isinstance(v, float):
        return '%.17g' % v
    if isinstance(v, decimal.Decimal):
        return format(v.normalize(), 'f') if v != 0 else '0'
    return str(v)

out = {}
for name in ('vfp.dbf', 'twice.dbf', 'utf8.dbf', 'cp1250.dbf'):
    path = os.path.join(folder, name)
    cpg = os.path.splitext(path)[0] + '.cpg'
    enc = open(cpg).read().strip() if os.path.exists(cpg) else None
    table = dbfread.DBF(path, encoding=enc, recfactory=list)
    rows = []
    for record in table:
        cells = []
        for f, (k, v) in zip(table.fields, record):
            cells.append('%.*f' % (f.decimal_count, v) if f.type == 'N' and v is not None else text(v))
        rows.append(cells)
    out[name] = rows
print(json.dumps(out))
)PY";

// A table file of one record: the header of that version, the field descriptors, the record.
void WriteOneRecordTable(const QString& path, char version, const QByteArray& descs,
                         const QByteArray& record)
{
    // The record passed in must begin with its deletion flag, because its whole size is written as
    // the record length. An ASSERT here ends only this helper; the calling test runs on with a
    // failure noted.
    QByteArray head(32, '\0');
    head[0] = version;
    qToLittleEndian<quint32>(1, head.data() + 4);
    // The header size counts the 32 fixed bytes, the descriptors and the single 0D byte that ends
    // them. For two descriptors that is 32 + 64 + 1 = 97, which is also where the record starts.
    qToLittleEndian<quint16>(quint16(32 + descs.size() + 1), head.data() + 8);
    qToLittleEndian<quint16>(quint16(record.size()), head.data() + 10);
    QFile table(path);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(head + descs + "\r" + record + "\x1a");
}

// A Visual FoxPro table of one record whose memo fields name the given blocks of a memo
// file of 64-byte blocks; each block from 8 on claims the rest of the file.
void WriteMemoTable(const QString& folder, const std::vector<quint32>& blocks, int memoBlocks)
{
    // The leading blank is the deletion flag of a live record.
    QByteArray descs, record(" ");
    for (size_t i = 0; i < blocks.size(); ++i) {
        QByteArray d = QByteArray("M") + QByteArray::number(qulonglong(i));
        // The parts add up to one 32-byte descriptor: name 11, type 1, four bytes of zeros, length
        // 1 and 15 more zeros. The length 4 means that the block number is stored as a
        // little-endian binary number, not as ten digits.
        d = d.leftJustified(11, '\0') + "M" + QByteArray(4, '\0') + '\x04' + QByteArray(15, '\0');
        descs += d;
        char le[4];
        qToLittleEndian<quint32>(blocks[i], le);
        record += QByteArray(le, 4);
    }
    WriteOneRecordTable(folder + "/memo.dbf", '\x30', descs, record);
    const qsizetype size = 64 * qsizetype(memoBlocks);
    QByteArray memo(size, 'm');
    // The header takes 512 bytes, which is eight blocks of 64, so 8 is the first block that can
    // hold a memo.
    memo.replace(0, 512, QByteArray(512, '\0'));
    // The memo file's numbers are big-endian, unlike those of the table: the next free block at
    // offset 0 and the block size at offset 6.
    qToBigEndian<quint32>(quint32(memoBlocks), memo.data());
    qToBigEndian<quint16>(64, memo.data() + 6);
    // Every block gets a header of type 1 (text) and a length that reaches the end of the file.
    // For 256 blocks the file has 16384 bytes, so block 8 claims 16384 - 512 - 8 = 15864. The
    // headers of later blocks lie inside the text of the earlier ones, so the tests compare its
    // size and not its letters.
    for (int b = 8; b < memoBlocks; ++b) {
        qToBigEndian<quint32>(1, memo.data() + 64 * b);
        qToBigEndian<quint32>(quint32(size - 64 * b - 8), memo.data() + 64 * b + 4);
    }
    QFile fpt(folder + "/memo.fpt");
    ASSERT_TRUE(fpt.open(QIODevice::WriteOnly));
    fpt.write(memo);
}

// Memo fields of a record that name one block share its one read and its text; memos
// that overlap past twice the memo file's size refuse the table by name.
TEST(ImportDbf, MemoFieldsNamingOneBlockShareIt)
{
    struct Case {
        const char* name;
        std::vector<quint32> blocks;
        int memoBlocks;
        QString error; // empty: imported, every field the rest of the file from block 8
    };
    // Blocks 8 and 9 claim 15864 + 15800 = 31664 bytes, still under twice the file's 16384. Block
    // 10 adds 15736 and passes 32768, so the table is refused. A hundred fields on block 8 would
    // come to 1586400 bytes if each were counted, so their import shows that a shared block counts
    // once.
    const std::vector<Case> cases = {
        {"a hundred fields on one block", std::vector<quint32>(100, 8), 256, {}},
        {"fields on blocks that overlap", {8, 9, 10, 11, 12}, 256,
         "The memo file memo.fpt is damaged: the memos of record 1 overlap and take more than "
         "twice its size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        WriteMemoTable(dir.path(), c.blocks, c.memoBlocks);
        QStringList map;
        // One arg() call replaces both places marked %1, giving "F0=M0", "F1=M1" and so on, the
        // names that WriteMemoTable writes.
        for (size_t i = 0; i < c.blocks.size(); ++i)
            map << QString("F%1=M%1").arg(i);
        TSorrel3DBF r;
        r.SetMap(map);
        r.SetImportDestination(qidUserDefined);
        r.SetFileName(dir.filePath("memo.dbf"));
        // Copies of a QString share its buffer, so keeping the values unjoined lets the test see
        // whether the reader made one text or many.
        std::vector<QString> values;
        r.OnUserDefinedImport = [&values](TSorrel3&, TSorrelRow& row) {
            for (int i = 0; i < row.Count(); ++i)
                values.push_back(row.Items(i).Value);
        };
        QString error;
        try {
            r.Execute();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(error, c.error);
        // A refused table has no values to look at, and values[0] below would not exist.
        if (!c.error.isEmpty())
            continue;
        ASSERT_EQ(values.size(), c.blocks.size());
        // 64 * (256 - 8) - 8 = 15864 characters: everything from block 8 on, less its own 8-byte
        // header.
        EXPECT_EQ(values[0].size(), 64 * (c.memoBlocks - 8) - 8);
        // Compares the buffers and not the letters; equal texts read a hundred times over would
        // fail here.
        for (const QString& v : values)
            EXPECT_TRUE(v.isSharedWith(values[0]));
    }
}

// A dBASE III table of one record whose memo fields TEXT and DATA hold these bytes in a
// ".dbt" file, each ended by 1A 1A.
void WriteDbtTable(const QString& folder, const QByteArray& text, const QByteArray& data)
{
    // Both fields have length 10, so their block numbers are written as digits, right-justified
    // with blanks: TEXT names block 1 and DATA block 2. Block 0 is the memo file's header. Each
    // content may have at most 510 bytes, since with its two end marks it has to fit one 512-byte
    // block.
    QByteArray descs;
    for (const char* name : {"TEXT", "DATA"})
        descs += QByteArray(name).leftJustified(11, '\0') + "M" + QByteArray(4, '\0') + '\x0a' +
                 QByteArray(15, '\0');
    const QByteArray record =
        " " + QByteArray("1").rightJustified(10, ' ') + QByteArray("2").rightJustified(10, ' ');
    WriteOneRecordTable(folder + "/memo.dbf", '\x83', descs, record);
    QByteArray memo(3 * 512, '\0');
    qToLittleEndian<quint32>(3, memo.data());
    // As many bytes are replaced as are put in, so the memo file keeps its size and block 2 stays
    // at offset 1024.
    memo.replace(512, text.size() + 2, text + "\x1a\x1a");
    memo.replace(1024, data.size() + 2, data + "\x1a\x1a");
    QFile dbt(folder + "/memo.dbt");
    ASSERT_TRUE(dbt.open(QIODevice::WriteOnly));
    dbt.write(memo);
}

// The byte 8D is dBASE's soft return only in a text of a one-byte code page: a binary memo
// keeps it, and in UTF-8 it is a byte of a character ("э" is D1 8D, "き" E3 81 8D).
TEST(ImportDbf, OnlyTextOfAOneBytePageTakesSoftReturns)
{
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    // The bytes start with 8D 0A, the very pair that a text would have changed, and FF is not
    // valid in UTF-8.
    const QByteArray bytes("\x8d\x0a\x00\x8d\xff", 5);
    struct Case {
        const char* name;
        TDBFCharSet charSet;
        QByteArray text;
        QString want;
    };
    // In cp1251 the pair 8D 0A becomes 0D 0A. In UTF-8 the same change would break the last byte
    // of both letters.
    const std::vector<Case> cases = {
        {"UTF-8", Cs::dcsUtf8, QString::fromUtf8("\u044d \u304d").toUtf8(),
         QString::fromUtf8("\u044d \u304d")},
        {"cp1251", Cs::dcsCp1251, "line\x8d\nnext", "line\r\nnext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        WriteDbtTable(dir.path(), c.text, bytes);
        // Both table fields are of type M, so what tells the reader that DATA is binary is its
        // destination, a blob field beside the wide memo of TEXT.
        TdxMemData md;
        md.AddField(QStringLiteral("TEXT"), ftWideMemo);
        md.AddField(QStringLiteral("DATA"), ftBlob);
        md.Open();
        TSorrel3DBF r;
        r.SetCharSet(c.charSet);
        r.SetMap({"TEXT=TEXT", "DATA=DATA"});
        r.SetFileName(dir.filePath("memo.dbf"));
        r.SetDataSet(&md);
        r.SetAddType(qatAppend);
        r.Execute();
        EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
        ASSERT_EQ(md.RowCount(), 1);
        TDataSet::TReadScope scope(md, 0);
        EXPECT_EQ(md.FieldByName(QStringLiteral("TEXT"))->AsWideString(), c.want);
        // Compared as hex so that the zero byte counts and a failure prints readably.
        EXPECT_EQ(md.FieldByName(QStringLiteral("DATA"))->AsBytes().toHex(), bytes.toHex());
    }
}

TEST(ImportDbf, ValuesAsDbfreadReadsThem)
{
    QTemporaryDir dir;
    QProcess python;
    // The script is a raw literal, so its backslash escapes reach Python untouched. It writes the
    // tables into the folder given as its argument and prints one JSON object: file name to rows,
    // each row a list of texts.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kDbfCases), dir.path()});
    // False also when python3 could not be started, so the exit code below belongs to a process
    // that ran.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject expected = QJsonDocument::fromJson(python.readAllStandardOutput()).object();

    struct Case {
        const char* name;
        const char* file;
        QStringList map;
    };
    // The maps list the fields in the order of the table, because dbfread's cells come in that
    // order and are compared by position. "NAME (2)" is the name the reader gives to the second
    // field called NAME.
    const std::vector<Case> cases = {
        {"Visual FoxPro DateTime, Currency, Double and the language driver's code page", "vfp.dbf",
         {"a=NAME", "b=WHEN", "c=PRICE", "d=RATE", "e=N", "f=OK", "g=NOTE"}},
        {"two fields of one name, a date of zeros", "twice.dbf",
         {"a=NAME", "b=NAME (2)", "c=BORN"}},
        {"UTF-8 named by the .cpg file", "utf8.dbf", {"a=TEXT", "b=QTY"}},
        {"Windows 1250 by the language driver", "cp1250.dbf", {"a=CITY"}},
    };
    for (const Case& c : cases) {
        QStringList want;
        for (const QJsonValue& row : expected.value(QLatin1String(c.file)).toArray()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray())
                cells << cell.toString();
            want << cells.join(QLatin1Char('|'));
        }
        // A file name that is not in the JSON would give an empty list, and an import without rows
        // would then agree with it.
        ASSERT_FALSE(want.isEmpty()) << c.name;
        // No character set is chosen here, so the code page has to come from the table's language
        // driver or its .cpg file.
        TSorrel3DBF r;
        r.SetMap(c.map);
        // Milliseconds are part of the format because the script prints three digits of them, as
        // in 05:06:07.890.
        r.Formats().SetLongTimeFormat("hh:nn:ss.zzz");
        r.Formats().SetTimeSeparator(':');
        QStringList got;
        // Numbers come as the table holds them, blanks before them; dbfread gives the number.
        for (const QString& row : Import(r, dir.filePath(c.file))) {
            QStringList cells = row.split(QLatin1Char('|'));
            // There is one cell for each map entry, so both are indexed alike. The text fields
            // named here are left as they are because " lead" has to keep its blank. A number such
            // as "  1.50" is trimmed to "1.50", as dbfread's value prints with two decimals.
            for (int i = 0; i < cells.size(); ++i)
                if (!c.map[i].endsWith("NAME") && !c.map[i].endsWith("(2)") && !c.map[i].endsWith("TEXT"))
                    cells[i] = cells[i].trimmed();
            got << cells.join(QLatin1Char('|'));
        }
        // Joined into one text each, so that a failure shows the rows that differ line by line.
        EXPECT_EQ(got.join('\n').toStdString(), want.join('\n').toStdString()) << c.name;
        EXPECT_EQ(r.ErrorRecs(), 0) << c.name << " " << r.LastErrorMessage().toStdString();
    }
    TDBFRead twice(dir.filePath("twice.dbf"));
    EXPECT_EQ(twice.FieldName(0), "NAME");
    EXPECT_EQ(twice.FieldName(1), "NAME (2)");
    // 65001 is the Windows number of UTF-8. The table itself has language driver 0, so it can only
    // come from the .cpg file.
    EXPECT_EQ(TDBFRead(dir.filePath("utf8.dbf")).CodePage(), 65001);
}

// A field of a type the reader does not know is refused by name when it is mapped;
// the other fields of its table import.
TEST(ImportDbf, AnUnknownFieldIsRefusedByName)
{
    QTemporaryDir dir;
    QByteArray head(32, '\0');
    // Only the low bytes are set, which is enough because the values are small: one record, a
    // header of 32 + 64 + 1 = 97 bytes and a record of 1 + 4 + 8 = 13.
    head[0] = 0x30;
    head[4] = 1;
    head[8] = char(32 + 2 * 32 + 1);
    head[10] = 1 + 4 + 8;
    // The name must stay under 11 characters so that a zero byte ends it before the type at offset
    // 11; the length is at offset 16.
    auto desc = [](const char* name, char type, int length) {
        QByteArray d(32, '\0');
        d.replace(0, int(qstrlen(name)), name);
        d[11] = type;
        d[16] = char(length);
        return d;
    };
    // The record is the flag blank, "ab" filled up to four characters, and eight bytes for STAMP:
    // 13 in all, as the header says.
    const QByteArray file = head + desc("ID", 'C', 4) + desc("STAMP", '@', 8) + "\r" + " ab  " +
                            QByteArray(8, '\x01') + "\x1a";
    QFile out(dir.filePath("odd.dbf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closed by hand because the object lives on for its file name, and the bytes have to be on
    // disk before the import reads them.
    out.close();
    TSorrel3DBF odd;
    odd.SetMap({"a=ID", "b=STAMP"});
    try {
        Import(odd, out.fileName());
        ADD_FAILURE() << "the field was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Field STAMP of type \"@\" (8 bytes) cannot be read");
    }
    TSorrel3DBF id;
    id.SetMap({"a=ID"});
    // STAMP still counts towards the record's layout though it is not mapped. The filling blanks
    // of ID are cut, so "ab  " arrives as "ab".
    EXPECT_EQ(Import(id, out.fileName()), QStringList({"ab"}));
}

TEST(ImportDbf, OptionsInTheConfiguration)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.ini");
    TSorrel3DBF saved;
    saved.SetSkipFirstRows(3);
    saved.SetCharSet(Cs::dcsKoi8r);
    {
        TMemIniFile ini(path);
        saved.SaveConfiguration(ini);
        // The character set is stored as the number of its enum value, so renumbering the enum
        // would change the meaning of configurations already saved.
        EXPECT_EQ(ini.ReadString("DBF_OPTIONS", "CharSet", ""), QByteArray::number(int(Cs::dcsKoi8r)));
        // The values stay in memory until UpdateFile writes them; without it the second
        // TMemIniFile below would find nothing to load.
        ini.UpdateFile();
    }
    TSorrel3DBF loaded;
    TMemIniFile ini(path);
    loaded.LoadConfiguration(ini);
    EXPECT_EQ(loaded.SkipFirstRows(), 3);
    EXPECT_EQ(loaded.CharSet(), Cs::dcsKoi8r);
}

} // namespace
} // namespace harlock
