/*
 * Drives THexEditor in two ways: as a byte container that is loaded and saved through a stream and
 * a file, and as a widget fed with key events. The typing test is one chain: each step starts from
 * the bytes, cursor, column and insert mode left by the step before, so moving or dropping one
 * changes the expectations after it.
 */
#include "widgets/hexedit/HexEditor.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

TEST(HexEditor, BinaryValueRoundTripsThroughStreamAndFile)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // The explicit length is needed because the literal begins with a NUL and would otherwise
    // count as empty. 256 + 4 gives the 260 bytes expected below.
    all.append(QByteArray("\0\r\n\x1a", 4));
    THexEditor hex;
    QBuffer in(&all);
    in.open(QIODevice::ReadOnly);
    hex.LoadFromStream(in);
    EXPECT_EQ(hex.DataSize(), 260);
    EXPECT_FALSE(hex.Modified());
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    hex.SaveToStream(sink);
    EXPECT_EQ(out, all);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("blob.bin"));
    ASSERT_TRUE(hex.SaveToFile(file));
    THexEditor again;
    ASSERT_TRUE(again.LoadFromFile(file));
    EXPECT_EQ(again.Data(), all);
    EXPECT_EQ(hex.LineText(4),
              QStringLiteral("00000040:  40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO"));
    EXPECT_EQ(hex.LineText(0).right(16), QStringLiteral("................"));
}

TEST(HexEditor, TypingOverwriteInsertSelectionUndoAndReadOnly)
{
    THexEditor hex;
    hex.SetData(QByteArray("\x01\x02\x03\x04", 4));
    int changes = 0;
    hex.OnChange = [&](THexEditor*) { ++changes; };
    hex.show();
    hex.setFocus();
    hex.SetCursorPos(1);
    QTest::keyClicks(&hex, "ab");
    EXPECT_EQ(hex.Data(), QByteArray("\x01\xab\x03\x04", 4));
    EXPECT_EQ(hex.GetCursorPos(), 2);
    EXPECT_TRUE(hex.Modified());
    QTest::keyClicks(&hex, "zq"); // not hex digits
    EXPECT_EQ(hex.Data(), QByteArray("\x01\xab\x03\x04", 4));

    QTest::keyClick(&hex, Qt::Key_Insert);
    EXPECT_TRUE(hex.InsertMode());
    QTest::keyClicks(&hex, "FF");
    EXPECT_EQ(hex.Data(), QByteArray("\x01\xab\xff\x03\x04", 5));

    // Characters column, then select two bytes and delete them.
    QTest::keyClick(&hex, Qt::Key_Tab);
    QTest::keyClick(&hex, Qt::Key_Insert);
    QTest::keyClicks(&hex, "A");
    // Insert was pressed a second time, so "A" overwrites 03 at position 3. The literal is split
    // because A is a hex digit and would be read as part of \xff.
    EXPECT_EQ(hex.Data(), QByteArray("\x01\xab\xff" "A\x04", 5));
    // The end is exclusive: 1 to 3 covers bytes 1 and 2.
    hex.SetSelection(1, 3);
    EXPECT_EQ(hex.SelectedBytes(), QByteArray("\xab\xff", 2));
    QTest::keyClick(&hex, Qt::Key_Delete);
    EXPECT_EQ(hex.Data(), QByteArray("\x01" "A\x04", 3));
    EXPECT_EQ(hex.CurrentCell(), QPoint(1, 0));

    // Undo goes back step by step.
    hex.Undo();
    EXPECT_EQ(hex.Data(), QByteArray("\x01\xab\xff" "A\x04", 5));
    // Four undos take back four edits: the deletion, "A", the inserted FF and the typed AB. The
    // two digits of a byte are one step.
    hex.Undo();
    hex.Undo();
    hex.Undo();
    EXPECT_EQ(hex.Data(), QByteArray("\x01\x02\x03\x04", 4));
    EXPECT_FALSE(hex.CanUndo());

    hex.SetReadOnlyView(true);
    const int before = changes;
    QTest::keyClick(&hex, Qt::Key_Delete);
    QTest::keyClicks(&hex, "00");
    EXPECT_EQ(hex.Data(), QByteArray("\x01\x02\x03\x04", 4));
    EXPECT_EQ(changes, before);
}
