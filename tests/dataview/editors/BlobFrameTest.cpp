// The BLOB frame over a memory dataset: the pages on one buffer, encodings, wide text,
// images, the HTML rule, files, the column list and values left as they were read.
#include "dataview/editors/BlobFm.h"
#include "dataview/editors/HexEditorFm.h"
#include "dataview/editors/MemoEditFm.h"
#include "dataview/editors/RichEditorFm.h"
#include "dataview/editors/XmlEditorFm.h"
#include "sqleditor/SQLActns.h"
#include "widgets/bars/BarManager.h"

#include "platform/db/Fields.h"
#include "platform/db/MemData.h"

#include <QBuffer>
#include <QComboBox>
#include <QToolBar>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace harlock;

namespace {

// A record of a text, a bytes BLOB, a wide text, a short string and an integer column.
struct TBlobFixture {
    // Declared before Frame and therefore destroyed after it, so the frame never outlives the
    // dataset it is bound to.
    TdxMemData Data;
    TBlobFrame Frame;
    QStringList Errors, Warnings;
    // The reply the frame gets from OnWarning; false plays the user who cancels.
    bool WarningAnswer = true;

    TBlobFixture()
    {
        Data.AddField(QStringLiteral("ID"), ftInteger);
        Data.AddField(QStringLiteral("B"), ftBlob);
        Data.AddField(QStringLiteral("W"), ftWideMemo);
        Data.AddField(QStringLiteral("S"), ftString, 8);
        Data.Open();
        // The leading empty value belongs to none of the four columns: ID takes the 1 behind it.
        Data.AppendRecord({QVariant(), 1, QByteArray("first"), QStringLiteral("wide"), QStringLiteral("short")});
        Data.First();
        Frame.OnError = [this](const QString& text) { Errors << text; };
        Frame.OnWarning = [this](const QString& text) {
            Warnings << text;
            return WarningAnswer;
        };
    }
    TField* Field(const char* name) { return Data.FieldByName(QString::fromLatin1(name)); }
    // Binds the frame for editing. Tests call it again after SetBytes so that the frame reads the
    // new value, and an empty name leaves the choice of the column to the frame.
    void Bind(const char* column) { Frame.SetDataSource(&Data, QString::fromLatin1(column), false, false); }
    // Changes the record without going through the frame. It posts at once, so the dataset is back
    // in browse state and a later dsEdit can only come from what the test does next. A current
    // record is needed.
    void SetBytes(const char* column, const QByteArray& bytes)
    {
        Data.Edit();
        Field(column)->SetAsBytes(bytes);
        Data.Post();
    }
};

// Encodes a small red picture in the named format. The tests compare the encoded bytes, the kind
// and whether a picture appears, not the pixels, so a lossy format such as JPEG will do.
QByteArray ImageBytes(const char* format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Given as bytes because Qt reads GIF but does not write it. The length is spelled out since the
// data contains zeros, where a constructor without a length would stop.
const QByteArray Gif1x1("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                        43);

} // namespace

TEST(BlobFrame, ColumnsAndNoBlobColumn)
{
    TBlobFixture f;
    // Of the four columns, B and W are BLOB fields; ID and S fail this test and must not be
    // offered.
    f.Frame.CanEditField = [](const TField* field) { return field->IsBlob(); };
    f.Bind("");
    EXPECT_EQ(f.Frame.ColumnNames(), (QStringList{"B", "W"}));
    // With no name given, the first accepted column is bound.
    EXPECT_EQ(f.Frame.ColumnName(), QStringLiteral("B"));
    EXPECT_EQ(f.Frame.Buffer(), QByteArray("first"));
    // Without a bar manager the frame's own toolbar offers the columns and the commands.
    ASSERT_NE(f.Frame.OwnBar(), nullptr);
    auto* columns = f.Frame.OwnBar()->findChild<QComboBox*>(QStringLiteral("cbColumn"));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->count(), 2);
    EXPECT_TRUE(f.Frame.OwnBar()->actions().contains(f.Frame.aSaveFile));
    // Picking an entry in the combo has to rebind the frame, as a call of SetDataSource with that
    // column would.
    columns->setCurrentText(QStringLiteral("W"));
    EXPECT_EQ(f.Frame.ColumnName(), QStringLiteral("W"));
    EXPECT_TRUE(f.Frame.IsWide());

    // A dataset whose one column is an integer, with no CanEditField set: the frame's own rule
    // must turn the column down and leave names, buffer and hex page empty instead of failing.
    TdxMemData plain;
    plain.AddField(QStringLiteral("N"), ftInteger);
    plain.Open();
    plain.AppendRecord({QVariant(), 5});
    TBlobFrame frame;
    frame.SetDataSource(&plain, QString(), false, false);
    EXPECT_TRUE(frame.ColumnNames().isEmpty());
    EXPECT_TRUE(frame.ColumnName().isEmpty());
    EXPECT_TRUE(frame.Buffer().isEmpty());
    EXPECT_EQ(frame.frmHexEditor()->HexEditor()->DataSize(), 0);
}

TEST(BlobFrame, Utf8TextAndItsBytesOnTheHexPage)
{
    TBlobFixture f;
    f.Bind("B");
    f.Frame.SetActivePage(TBlobFrame::tsText);
    f.Frame.SetCharset(TBlobFrame::csUtf8);
    f.Frame.frmBlobMemo()->SetText(QStringLiteral("\u00e4\u20ac"));
    // Leaving the Text page is what encodes the memo into the buffer. The field gets the bytes
    // later, with ApplyChanges.
    f.Frame.SetActivePage(TBlobFrame::tsHex);
    // The UTF-8 bytes, without a byte-order mark, in the buffer, the hex page and the field.
    const QByteArray utf8("\xC3\xA4\xE2\x82\xAC");
    // The first character becomes C3 A4 and the second E2 82 AC, five bytes together.
    EXPECT_EQ(f.Frame.frmHexEditor()->HexEditor()->Data(), utf8);
    EXPECT_EQ(f.Frame.Buffer(), utf8);
    f.Frame.ApplyChanges();
    EXPECT_EQ(f.Field("B")->AsBytes(), utf8);
    // Back on the Text page the bytes are decoded again; another charset decodes them anew.
    f.Frame.SetActivePage(TBlobFrame::tsText);
    EXPECT_EQ(f.Frame.frmBlobMemo()->GetText(), QStringLiteral("\u00e4\u20ac"));
    f.Frame.SetCharset(TBlobFrame::csUtf16);
    // Read as UTF-16 with the low byte first, C3 A4 is A4C3 and E2 82 is 82E2. The fifth byte, AC,
    // has no partner and yields no character.
    EXPECT_EQ(f.Frame.frmBlobMemo()->GetText(), QString(QChar(0xA4C3)) + QChar(0x82E2));
    EXPECT_EQ(f.Frame.Buffer(), utf8); // a charset switch alone changes nothing
    f.Frame.SetCharset(TBlobFrame::csUtf8);
    // The text comes back whole because the switch decoded from the five kept bytes. Had the two
    // characters been encoded back into the buffer, the AC would be lost.
    EXPECT_EQ(f.Frame.frmBlobMemo()->GetText(), QStringLiteral("\u00e4\u20ac"));
}

TEST(BlobFrame, EditCommandsRunTheCommandOfTheActivePagesEditor)
{
    TBlobFixture f;
    f.Bind("B");
    TBlobFrame& b = f.Frame;
    TMemoEditFrame* memo = b.frmBlobMemo();
    TRichEditorFm* rich = b.frmRichEditor();
    TXmlEditorFm* xml = b.frmXmlEditor();
    // Every editor command that a case below expects, so that a wrong one running is recorded too.
    const QList<QAction*> targets = {memo->sqlCut,     memo->sqlCopy,   memo->sqlPaste,
                                     memo->sqlUndo,    rich->aRichCut,  rich->aRichCopy,
                                     rich->aRichPaste, rich->aRichUndo, xml->aCutNode,
                                     xml->aCopyNode,   xml->aPasteNode, b.frmHexEditor()->aUndo};
    // The editors' own handlers are taken off: only which command runs is recorded.
    QList<QAction*> ran;
    for (QAction* target : targets) {
        // With null for receiver and method, this removes all connections of the signal. The
        // recorder must be connected afterwards, or it would be removed as well.
        QObject::disconnect(target, &QAction::triggered, nullptr, nullptr);
        QObject::connect(target, &QAction::triggered, &b, [&ran, target] { ran << target; });
    }
    // The pairs with nullptr are pages whose editor has no counterpart for the command, such as
    // Cut on the Hex page; there the frame's command must do nothing.
    const struct {
        int page;
        TAction* command;
        QAction* target; // nullptr: nothing runs
    } cases[] = {
        {TBlobFrame::tsText, b.aCut, memo->sqlCut},
        {TBlobFrame::tsRich, b.aCut, rich->aRichCut},
        {TBlobFrame::tsXml, b.aCut, xml->aCutNode},
        {TBlobFrame::tsHex, b.aCut, nullptr},
        {TBlobFrame::tsText, b.aCopy, memo->sqlCopy},
        {TBlobFrame::tsRich, b.aCopy, rich->aRichCopy},
        {TBlobFrame::tsXml, b.aCopy, xml->aCopyNode},
        {TBlobFrame::tsImage, b.aCopy, nullptr},
        {TBlobFrame::tsText, b.aPaste, memo->sqlPaste},
        {TBlobFrame::tsRich, b.aPaste, rich->aRichPaste},
        {TBlobFrame::tsXml, b.aPaste, xml->aPasteNode},
        {TBlobFrame::tsHTML, b.aPaste, nullptr},
        {TBlobFrame::tsHex, b.aUndo, b.frmHexEditor()->aUndo},
        {TBlobFrame::tsText, b.aUndo, memo->sqlUndo},
        {TBlobFrame::tsRich, b.aUndo, rich->aRichUndo},
        {TBlobFrame::tsXml, b.aUndo, nullptr},
    };
    for (const auto& c : cases) {
        b.SetActivePage(c.page);
        // A disabled QAction ignores trigger(), and the editors may disable theirs for lack of a
        // selection or an undo step. Enabling comes after the page switch, so that the switch
        // cannot undo it.
        for (QAction* target : targets)
            target->setEnabled(true);
        ran.clear();
        c.command->setEnabled(true);
        c.command->trigger();
        // Comparing the whole list also catches a target that runs twice and a second one that
        // runs along with the right one.
        EXPECT_EQ(ran, c.target ? QList<QAction*>{c.target} : QList<QAction*>{})
            << c.command->objectName().toStdString() << " on page " << c.page;
    }
}

TEST(BlobFrame, BarItemsGoUnderTheFramesNameAndOneOfThatNameIsTakenAsItIs)
{
    QWidget host;
    auto* manager = new TBarManager(&host, QStringLiteral("BarManager"));
    auto* dock = new TBarDockControl(manager, &host, QStringLiteral("dcBlob"), dsTop);
    auto* frame = new TBlobFrame(&host);
    frame->SetMenuManager(manager);
    const int category = manager->AddCategory(QStringLiteral("Blob View"));
    const QString prefix = frame->objectName();
    // Created before the frame adds its items, under the very name the frame will use, so that
    // AddViewBarItems meets an existing item.
    auto* kept = manager->AddItem<TBarCombo>(prefix + QStringLiteral("cbColumn"), category);
    frame->AddViewBarItems(
        manager->AddBar(QStringLiteral("BlobView"), QStringLiteral("Blob View"), dock, 0, 0),
        category);
    frame->AddTextBarItems(
        manager->AddBar(QStringLiteral("TextEdit"), QStringLiteral("Text Edit"), dock, 0, 1),
        category);
    frame->AddRichBarItems(
        manager->AddBar(QStringLiteral("RichEdit"), QStringLiteral("Rich Edit"), dock, 0, 2),
        category);
    // The same pointer means that the existing item was used and not replaced.
    EXPECT_EQ(manager->ItemByName(prefix + QStringLiteral("cbColumn")), kept);
    EXPECT_EQ(kept->Width(), 150);
    const QList<TBarItem*> items = manager->Items();
    // A lookup by name returns one item and would hide a duplicate, so the items of that name are
    // counted.
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [&](TBarItem* item) {
                                return item->objectName() == prefix + QStringLiteral("cbColumn");
                            }),
              1);
    // Nobody made these beforehand: the frame must have created them under its prefix and with the
    // right type, since the cast gives null for another one.
    for (const char* name : {"cbCharset", "cbFontName"})
        EXPECT_TRUE(qobject_cast<TBarCombo*>(manager->ItemByName(prefix + QLatin1String(name))))
            << name;
    EXPECT_TRUE(
        qobject_cast<TBarSpinEdit*>(manager->ItemByName(prefix + QStringLiteral("seFontSize"))));
    // The items are taken off while the manager, the bars and the frame still exist; host goes
    // only at the end of the test.
    frame->RemoveViewBarItems();
    frame->RemoveTextBarItems();
    frame->RemoveRichBarItems();
}

TEST(BlobFrame, PagesLeaveAnUneditedValueAsItWasRead)
{
    TBlobFixture f;
    // Bytes that are neither valid UTF-8 nor RTF nor XML.
    const QByteArray odd("\xFF\xFE\x00\x01<x>\xC3(", 9);
    f.SetBytes("B", odd);
    f.Bind("B");
    // Each page shows the bytes in its own way, and leaving it is the moment when a changed text
    // would be written back. A page that did so without an edit would replace the invalid bytes by
    // its own reading of them.
    for (int page : {TBlobFrame::tsText, TBlobFrame::tsRich, TBlobFrame::tsImage, TBlobFrame::tsHTML,
                     TBlobFrame::tsXml, TBlobFrame::tsHex})
        f.Frame.SetActivePage(page);
    f.Frame.ApplyChanges();
    EXPECT_EQ(f.Frame.Buffer(), odd);
    EXPECT_EQ(f.Field("B")->AsBytes(), odd);
    // SetBytes left the record posted, so browse state here shows that ApplyChanges did not even
    // start an edit.
    EXPECT_EQ(f.Data.State(), dsBrowse);
    EXPECT_FALSE(f.Frame.IsModified());
}

TEST(BlobFrame, WideTextAndTheOddBuffer)
{
    TBlobFixture f;
    f.Bind("W");
    EXPECT_TRUE(f.Frame.IsWide());
    EXPECT_EQ(f.Frame.Charset(), int(TBlobFrame::csUtf16));
    // Four characters in eight bytes, low byte first; the length is given because of the zeros in
    // the literal.
    EXPECT_EQ(f.Frame.Buffer(), QByteArray("w\0i\0d\0e\0", 8));
    f.Frame.SetActivePage(TBlobFrame::tsText);
    EXPECT_EQ(f.Frame.frmBlobMemo()->GetText(), QStringLiteral("wide"));
    f.Frame.frmBlobMemo()->SetText(QStringLiteral("neu\u00df"));
    // The switch turns the memo text into bytes, so the hex editor used below works on the new
    // text and not on the one read from the field.
    f.Frame.SetActivePage(TBlobFrame::tsHex);
    f.Frame.ApplyChanges();
    EXPECT_EQ(f.Field("W")->AsWideString(), QStringLiteral("neu\u00df"));

    // Three bytes are no UTF-16 text: refused with a message, the field keeps its value.
    THexEditor* hex = f.Frame.frmHexEditor()->HexEditor();
    // The four characters are eight bytes; deleting the first leaves seven, an odd number.
    hex->SetSelection(0, 1);
    hex->DeleteSelection();
    f.Frame.ApplyChanges();
    // The refused bytes stay in the buffer, so the edit is not lost to the user although the field
    // did not take it.
    EXPECT_EQ(f.Frame.Buffer().size(), 7);
    EXPECT_EQ(f.Errors.size(), 1);
    EXPECT_EQ(f.Field("W")->AsWideString(), QStringLiteral("neu\u00df"));
    // An empty buffer is a legitimate empty text.
    hex->SelectAll();
    // Deletes the seven refused bytes. Zero is an even length, so this time ApplyChanges stores
    // the value, and the error count stays at one.
    hex->DeleteSelection();
    f.Frame.ApplyChanges();
    // QString compares null and empty as equal, so this line does not tell a NULL field from an
    // empty text.
    EXPECT_EQ(f.Field("W")->AsWideString(), QString());
    EXPECT_EQ(f.Errors.size(), 1);
}

TEST(BlobFrame, ImageKinds)
{
    // This and the next two values are a few header bytes with zeros behind them: enough for the
    // kind to be recognised, with no picture to draw.
    QByteArray emf(64, '\0');
    emf[0] = 1;
    // Four bytes replace four, so the size stays 64 and the mark sits at offset 40.
    emf.replace(40, 4, " EMF");
    QByteArray wmf = QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(40, '\0');
    QByteArray pcx = QByteArray("\x0A\x05\x01\x08", 4) + QByteArray(124, '\0');
    // Kind is what the bytes are recognised as, Picture whether a pixmap is shown. They differ for
    // the metafiles and PCX, which are named in the status bar while the image stays empty.
    const struct {
        QByteArray Bytes;
        int Kind;
        bool Picture;
        const char* Type;
    } cases[] = {
        {ImageBytes("PNG"), bikPNG, true, "PngImage"},
        {ImageBytes("JPEG"), bikJPEG, true, "JPEGImage"},
        {Gif1x1, bikGIF, true, "GIFImage"},
        {ImageBytes("BMP"), bikBitmap, true, "Bitmap"},
        {emf, bikEnhancedMetafile, false, "Metafile"},
        {wmf, bikMetafile, false, "Metafile"},
        {pcx, bikPCX, false, "PCXImage"},
        {QByteArray("not a picture"), bikNone, false, nullptr},
    };
    TBlobFixture f;
    // The Image page is opened before a column is bound and stays active, so each Bind below has
    // to refresh the visible page.
    f.Frame.SetActivePage(TBlobFrame::tsImage);
    for (const auto& c : cases) {
        f.SetBytes("B", c.Bytes);
        f.Bind("B");
        EXPECT_EQ(f.Frame.ImageKind(), c.Kind) << c.Type;
        EXPECT_EQ(!f.Frame.BlobImage()->pixmap().isNull(), c.Picture) << c.Type;
        const QString panel = f.Frame.ImageStatusBar()->PanelText(0);
        EXPECT_EQ(panel, c.Type ? QStringLiteral("Type: %1").arg(QString::fromLatin1(c.Type))
                                : QStringLiteral("Type: Unknown"));
        if (c.Kind != bikNone) {
            // Sizes are not rounded down to zero: the GIF of 43 bytes and the metafile of 64 both
            // show 1 K.
            EXPECT_EQ(f.Frame.ImageStatusBar()->PanelText(1), QStringLiteral("Size: 1 K"));
        }
        EXPECT_EQ(f.Frame.Buffer(), c.Bytes); // the bytes are always kept
    }
    EXPECT_EQ(BlobImageExtension(bikEnhancedMetafile), QStringLiteral("emf"));
}

TEST(BlobFrame, HtmlExtensionRule)
{
    // The rule skips leading blanks and line breaks and ignores case in the XML declaration. A
    // control byte such as 01 gives an empty extension, while zero, tab, CR and LF are let
    // through. In the last case the 02 is at index 100, just behind the bytes looked at. Empty
    // data counts as HTML.
    const struct {
        QByteArray Bytes;
        const char* Extension;
    } cases[] = {
        {QByteArray(), ".htm"},
        {"  <?xml version=\"1.0\"?><a/>", ".xml"},
        {"\r\n\t<?XmL x?>", ".xml"},
        {"<?xml-stylesheet href=\"a\"?>", ".htm"}, // "<?XML " needs the blank
        {"mime version: 1.0", ".mht"},
        {"<b>x</b>\x01", ""},
        {QByteArrayLiteral("<p>\0zero bytes, tabs\tand\r\nbreaks</p>"), ".htm"},
        {QByteArray(100, 'a') + "\x02", ".htm"}, // beyond the first 100 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlobHtmlExtension(c.Bytes), QString::fromLatin1(c.Extension)) << c.Bytes.constData();

    TBlobFixture f;
    f.SetBytes("B", "<p>Hello <b>bold</b> <img src=\"file:///etc/hostname\"><a href=\"http://example.invalid/\">x</a></p>");
    f.Bind("B");
    f.Frame.SetActivePage(TBlobFrame::tsHTML);
    // The value begins with a tag and no XML declaration, so it falls under the .htm case of the
    // rule above.
    EXPECT_EQ(f.Frame.BlobBrowser()->ShownExtension(), QStringLiteral(".htm"));
    EXPECT_TRUE(f.Frame.BlobBrowser()->toPlainText().startsWith(QStringLiteral("Hello")));
    // A bold weight in the document shows that the tags were interpreted and not displayed as
    // plain text.
    EXPECT_TRUE(f.Frame.BlobBrowser()->document()->toHtml().contains(QLatin1String("font-weight:700")))
        << f.Frame.BlobBrowser()->document()->toHtml().toStdString();
    // The value's image points to a local file; an invalid variant means that the browser hands
    // out no content for it.
    EXPECT_FALSE(f.Frame.BlobBrowser()->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());
}

TEST(BlobFrame, FilesLoadAndSaveByteForByte)
{
    QTemporaryDir dir;
    const QByteArray png = ImageBytes("PNG");
    const QString source = dir.filePath(QStringLiteral("in.png"));
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(png);
    in.close();

    TBlobFixture f;
    f.Bind("B");
    // The active page must not matter for a load: even the Text and XML pages have to pass the PNG
    // through without decoding it.
    for (int page : {TBlobFrame::tsHex, TBlobFrame::tsText, TBlobFrame::tsImage, TBlobFrame::tsXml}) {
        f.SetBytes("B", "old");
        f.Bind("B");
        f.Frame.SetActivePage(page);
        ASSERT_TRUE(f.Frame.LoadFromFile(source)) << page;
        // Checked before ApplyChanges: the load writes to the field directly. The second check,
        // after the post, shows that the page did not encode its own content over it.
        EXPECT_EQ(f.Field("B")->AsBytes(), png) << page;
        f.Frame.ApplyChanges();
        // Ends the edit begun by the load, so that SetBytes starts the next round from browse
        // state.
        f.Data.Post();
        EXPECT_EQ(f.Field("B")->AsBytes(), png) << page;
        // Saved from the Image page: the stored value unchanged.
        f.Frame.SetActivePage(TBlobFrame::tsImage);
        // The page number in the name keeps the rounds apart, so no round can pass by reading an
        // earlier file.
        const QString target = dir.filePath(QStringLiteral("out%1.png").arg(page));
        ASSERT_TRUE(f.Frame.SaveToFile(target));
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(), png) << page;
    }
    EXPECT_TRUE(f.Warnings.isEmpty()); // a BLOB column never warns

    // A short string column warns; Cancel leaves the value.
    f.Bind("S");
    // From here on OnWarning answers like a user who cancels, and the load must return false.
    f.WarningAnswer = false;
    EXPECT_FALSE(f.Frame.LoadFromFile(source));
    EXPECT_EQ(f.Warnings.size(), 1);
    EXPECT_EQ(f.Field("S")->AsString(), QByteArray("short"));
    // Save on the Image page of a column that is no BLOB does nothing.
    f.Frame.SetActivePage(TBlobFrame::tsImage);
    // The result and the missing file are both checked, since an empty file left behind would be
    // wrong too.
    EXPECT_FALSE(f.Frame.SaveToFile(dir.filePath(QStringLiteral("none.png"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.png"))));

    // Text saved with the mark of its encoding.
    f.Bind("B");
    f.SetBytes("B", "abc");
    // Bound again because SetBytes changed the field after the first Bind, when the frame had
    // already read the old value.
    f.Bind("B");
    f.Frame.SetActivePage(TBlobFrame::tsText);
    f.Frame.SetCharset(TBlobFrame::csUtf8);
    const QString text = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(f.Frame.SaveToFile(text));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // The file has three bytes more than the buffer, because the mark is added on saving. The
    // literal is split after BF: a, b and c are hex digits and would otherwise be taken into the
    // escape.
    EXPECT_EQ(t.readAll(), QByteArray("\xEF\xBB\xBF" "abc"));
}

TEST(BlobFrame, ReadOnlyAndXmlPage)
{
    TBlobFixture f;
    f.SetBytes("B", "<r><a>1</a></r>");
    // The last argument makes the binding read-only, and the page's editor has to take that over.
    f.Frame.SetDataSource(&f.Data, QStringLiteral("B"), false, true);
    f.Frame.SetActivePage(TBlobFrame::tsXml);
    EXPECT_TRUE(f.Frame.frmXmlEditor()->GetReadOnly());
    // Brings the enabled state of the commands up to date before it is checked.
    f.Frame.ActionListUpdate();
    EXPECT_FALSE(f.Frame.aOpenFile->isEnabled());
    // Calling the load directly is refused as well, so the protection does not rest on the
    // disabled command alone.
    EXPECT_FALSE(f.Frame.LoadFromFile(QStringLiteral("/etc/hostname")));

    // Binding again with false lifts the read-only state; the XML page stays active and builds its
    // tree from the same value.
    f.Frame.SetDataSource(&f.Data, QStringLiteral("B"), false, false);
    // The first child of the root item is the element r, and its first child is a.
    QTreeWidgetItem* a = f.Frame.frmXmlEditor()->RootItem()->child(0)->child(0);
    a->setText(TXmlEditorFm::colValue, QStringLiteral("2"));
    // The change in the tree puts the dataset into edit state at once, before ApplyChanges writes
    // the new XML into the field.
    EXPECT_EQ(f.Data.State(), dsEdit);
    f.Frame.ApplyChanges();
    f.Data.Post();
    // Nothing but the value differs: writing the tree back adds no XML declaration, indentation or
    // line break.
    EXPECT_EQ(f.Field("B")->AsBytes(), QByteArray("<r><a>2</a></r>"));
}
