// The InterBase/Firebird BLOB frame on a live table: a UTF8 text BLOB, a binary BLOB, a
// VARCHAR and a wide column, edited, posted and committed, then read back by a query.
#include "dataview/run/IBBlobFm.h"

#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FibTestDb;

namespace {

// Encodes a 16 by 8 picture of one colour as PNG in memory. The result is the reference that the
// file, the field and the BLOB column are compared with, byte for byte.
QByteArray PngBytes()
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x60, 0xa0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A table, a dataset and a frame on one transaction. The member order matters: destruction runs
// backwards, so the frame goes before the dataset it is bound to, and the dataset before the
// database.
struct TLiveBlobs {
    FibTestDb T{"blob_frame_live"};
    TpFIBDataSet DS;
    TIBBlobFrame Frame;
    QStringList Errors;

    TLiveBlobs()
    {
        T.exec("create table BLOBS (ID integer not null primary key, TXT blob sub_type text character set UTF8, "
               "BIN blob sub_type binary, V varchar(40) character set UTF8, N varchar(8) character set NONE)");
        T.exec("insert into BLOBS (ID, TXT, V, N) values (1, 'Gr\u00fc\u00dfe \u20ac', 'k\u00f6ln', 'abc')");
        // Row 2 has nothing but its key, so its BIN is NULL until a test loads a file into it.
        T.exec("insert into BLOBS (ID) values (2)");
        DS.SetDatabase(T.db.get());
        DS.SetTransaction(T.tr.get());
        DS.SetSelectSQLText(QStringLiteral("select * from BLOBS order by ID"));
        DS.AutoUpdateOptions().UpdateTableName = QStringLiteral("BLOBS");
        DS.AutoUpdateOptions().KeyFields = QStringLiteral("ID");
        T.tr->StartTransaction();
        DS.Open();
        Frame.OnError = [this](const QString& text) { Errors << text; };
        // Answering true lets a load that asks for confirmation go on.
        Frame.OnWarning = [](const QString&) { return true; };
    }
    // The dataset is closed before its transaction ends. What a test left uncommitted is rolled
    // back.
    ~TLiveBlobs()
    {
        DS.Close();
        if (T.tr->Active())
            T.tr->Rollback();
    }
    // Posts a pending edit first, since a commit does not store a record still being edited.
    // CommitRetaining keeps the transaction context, so DS stays open and the test can go on with
    // it.
    void Commit()
    {
        if (DS.State() == dsEdit || DS.State() == dsInsert)
            DS.Post();
        T.tr->CommitRetaining();
    }
    // Reads the first column of the first row with a query of its own, past DS and the frame. Pass
    // text for a VARCHAR, which is fetched as a string and turned into UTF-8; without it the raw
    // BLOB bytes come back.
    QByteArray Read(const char* sql, bool text = false)
    {
        auto q = T.query(QString::fromLatin1(sql));
        q->ExecQuery();
        const QByteArray value = text ? q->Fields(0).AsString().toUtf8() : q->Fields(0).AsBlob();
        q->Close();
        return value;
    }
};

} // namespace

TEST(BlobFrameLive, Utf8TextBlobIsWideTextAndReadsBack)
{
    // Must stand before the fixture, whose constructor already creates the table on the server.
    HARLOCK_REQUIRE_FB_SERVER();
    TLiveBlobs b;
    b.Frame.SetDataSource(&b.DS, QStringLiteral("TXT"), true, false);
    EXPECT_TRUE(b.Frame.IsWide());
    EXPECT_EQ(b.Frame.ActivePage(), int(TBlobFrame::tsText));
    EXPECT_EQ(b.Frame.frmBlobMemo()->GetText(), QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
    // The hex page shows the UTF-16 code units, without a mark.
    b.Frame.SetActivePage(TBlobFrame::tsHex);
    // Two code units in four bytes, low byte first. With a mark, the first two bytes would be FF
    // FE instead of the G.
    EXPECT_EQ(b.Frame.frmHexEditor()->HexEditor()->Data().left(4), QByteArray("G\0r\0", 4));
    b.Frame.SetActivePage(TBlobFrame::tsText);
    b.Frame.frmBlobMemo()->SetText(QStringLiteral("neu \u65e5\u672c"));
    b.Frame.ApplyChanges();
    b.Commit();
    // The frame holds these six characters as 12 bytes of UTF-16, while the column stores 10 bytes
    // of UTF-8, so the text is converted on its way to the server.
    EXPECT_EQ(b.Read("select TXT from BLOBS where ID = 1"), QStringLiteral("neu \u65e5\u672c").toUtf8());
}

TEST(BlobFrameLive, BinaryBlobImageSaveAndLoadByteForByte)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TLiveBlobs b;
    const QByteArray png = PngBytes();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("picture.png"));
    {
        // The inner block closes the file, and so flushes it, before the frame opens it by name.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    // Load into row 1, commit, read back.
    b.DS.First();
    b.Frame.SetDataSource(&b.DS, QStringLiteral("BIN"), false, false);
    EXPECT_FALSE(b.Frame.IsWide());
    b.Frame.SetActivePage(TBlobFrame::tsImage);
    // The load itself puts the bytes into the field and the record into edit state. That is why
    // Commit finds something to post without a call of ApplyChanges.
    ASSERT_TRUE(b.Frame.LoadFromFile(source));
    EXPECT_EQ(b.Frame.ImageKind(), int(bikPNG));
    b.Commit();
    EXPECT_EQ(b.Read("select BIN from BLOBS where ID = 1"), png);

    // Save to file from the Image page gives the stored bytes.
    b.DS.Close();
    // Reopening fetches the value from the server again, so the checks below do not see what the
    // frame still held from the load.
    b.DS.Open();
    b.Frame.SetDataSource(&b.DS, QStringLiteral("BIN"), false, false);
    EXPECT_EQ(b.Frame.ImageKind(), int(bikPNG));
    const QString saved = dir.filePath(QStringLiteral("saved.png"));
    ASSERT_TRUE(b.Frame.SaveToFile(saved));
    QFile out(saved);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), png);

    // Load into another row from the Hex page, commit, read back equal.
    b.DS.Next();
    // The dataset now stands on ID 2; LoadValue makes the frame take over that record's value
    // before the file goes in.
    b.Frame.LoadValue();
    b.Frame.SetActivePage(TBlobFrame::tsHex);
    ASSERT_TRUE(b.Frame.LoadFromFile(saved));
    b.Commit();
    EXPECT_EQ(b.Read("select BIN from BLOBS where ID = 2"), png);
}

TEST(BlobFrameLive, VarcharAndWideColumns)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TLiveBlobs b;
    // The field is kept to check the dataset's own value, apart from what the frame shows.
    TField* v = b.DS.FieldByName(QStringLiteral("V"));
    ASSERT_NE(v, nullptr);
    b.Frame.SetDataSource(&b.DS, QStringLiteral("V"), true, false);
    EXPECT_EQ(b.Frame.ActivePage(), int(TBlobFrame::tsText));
    EXPECT_EQ(b.Frame.frmBlobMemo()->GetText(), QStringLiteral("k\u00f6ln"));
    b.Frame.frmBlobMemo()->SetText(QStringLiteral("d\u00fcsseldorf"));
    b.Frame.ApplyChanges();
    b.Commit();
    EXPECT_EQ(b.Read("select V from BLOBS where ID = 1", true), QStringLiteral("d\u00fcsseldorf").toUtf8());

    // A wide column refuses an odd-length buffer and keeps its value.
    ASSERT_TRUE(b.Frame.IsWide());
    {
        b.Frame.SetActivePage(TBlobFrame::tsHex);
        THexEditor* hex = b.Frame.frmHexEditor()->HexEditor();
        // The ten characters of the text are 20 bytes; without the first one 19 remain, which
        // cannot be split into two-byte units.
        hex->SetSelection(0, 1);
        hex->DeleteSelection();
        b.Frame.ApplyChanges();
        EXPECT_EQ(b.Errors.size(), 1);
        EXPECT_EQ(v->AsWideString(), QStringLiteral("d\u00fcsseldorf"));
    }

    // Character columns come as wide text on a UTF8 connection, NONE ones too: their
    // buffer is UTF-16 and the charset choice is fixed.
    b.Frame.SetActivePage(TBlobFrame::tsText);
    b.Frame.SetDataSource(&b.DS, QStringLiteral("N"), true, false);
    EXPECT_TRUE(b.Frame.IsWide());
    // Three characters give six bytes. The length is passed because the literal contains zero
    // bytes, at the first of which a plain C string would end. The refused 19 bytes of the other
    // column are gone after the new binding.
    EXPECT_EQ(b.Frame.Buffer(), QByteArray("a\0b\0c\0", 6));
    EXPECT_EQ(b.Frame.Charset(), int(TBlobFrame::csUtf16));
    EXPECT_EQ(b.Frame.frmBlobMemo()->GetText(), QStringLiteral("abc"));
}
