// The pages of the BLOB frame on their own: the XML reader and writer, the XML, hex and
// rich-text frames.
#include "dataview/editors/FramePopup.h"
#include "dataview/editors/HexEditorFm.h"
#include "dataview/editors/RichEditorFm.h"
#include "dataview/editors/XmlDecoder.h"
#include "dataview/editors/XmlEditorFm.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Reads the text into a tree and writes it out again, so comparing the result with the input tests
// reader and writer together. If a tree pointer is passed, the caller takes over the nodes. The
// move has to come after the writing, which still needs the root. A tree the caller already held
// is freed, so references into it end with the call.
QString RoundTrip(const QString& xml, std::unique_ptr<TXmlNode>* tree = nullptr)
{
    TXmlDecoder decoder;
    decoder.SetText(xml);
    std::unique_ptr<TXmlNode> root = decoder.BuildTree();
    const QString written = TXmlDecoder::DocumentToXml(*root);
    if (tree)
        *tree = std::move(root);
    return written;
}

} // namespace

// ---------------------------------------------------------------- XML reader and writer

TEST(XmlDecoder, CompactDocumentsAreWrittenBackByteForByte)
{
    const char* const cases[] = {
        "<a>x &amp; y</a>",                                  // escaped ampersand
        "<b />",                                             // empty element
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><c /></r>", // declaration
        "<p><b>x</b>tail</p>",                               // text after children
        "<a href=\"x y\" id=\"2\">v</a>",                    // blank in an attribute value
        "<r><!-- a > b --><![CDATA[<raw>]]></r>",            // markup kept as read
        "<r>\u00e4\u65e5 &lt;&gt;&quot;&apos;</r>",
    };
    // Every text is already in the writer's own form, so the input doubles as the expected output.
    // The second half repeats the trip through bytes, where false asks for UTF-8. The temporary
    // tree lives until the end of the full expression, long enough for the writer to use it.
    for (const char* xml : cases) {
        const QString text = QString::fromUtf8(xml);
        EXPECT_EQ(RoundTrip(text), text) << xml;
        TXmlDecoder decoder;
        decoder.SetText(text);
        EXPECT_EQ(TXmlDecoder::DocumentToBytes(*decoder.BuildTree(), false), text.toUtf8()) << xml;
    }
    // "<b/>" reads as an empty element and is written with a blank before the slash.
    EXPECT_EQ(RoundTrip(QStringLiteral("<b/>")), QStringLiteral("<b />"));
}

TEST(XmlDecoder, RowsOfTheTree)
{
    std::unique_ptr<TXmlNode> root;
    RoundTrip(QStringLiteral("<?xml version=\"1.0\"?><a>x &amp; y</a>"), &root);
    // The reader puts a node of its own named "Root" above the document. The declaration and the
    // document element are its children, side by side, and the node itself does not appear in the
    // written text.
    ASSERT_EQ(root->Name, QStringLiteral("Root"));
    ASSERT_EQ(root->Children.size(), 2u);
    const TXmlNode& declaration = *root->Children[0];
    EXPECT_EQ(declaration.Name, QStringLiteral("xml"));
    EXPECT_EQ(declaration.Kind, xnkDeclaration);
    EXPECT_TRUE(declaration.Unique);
    EXPECT_EQ(declaration.Attributes, QStringLiteral("version=\"1.0\""));
    const TXmlNode& a = *root->Children[1];
    EXPECT_EQ(a.Kind, xnkText);
    // Nodes hold the decoded text. The writer turns the ampersand back into "&amp;", so escaping
    // here as well would double it.
    EXPECT_EQ(a.Value, QStringLiteral("x & y"));

    // This call replaces the tree, so the references declaration and a above are no longer valid
    // from here on.
    RoundTrip(QStringLiteral("<b/><c />"), &root);
    ASSERT_EQ(root->Children.size(), 2u);
    // Both spellings give the same kind of node. The tree does not remember which one was read,
    // which is why the writer settles on the form with the blank.
    EXPECT_EQ(root->Children[0]->Kind, xnkEmptyElement);
    EXPECT_EQ(root->Children[1]->Kind, xnkEmptyElement);
    EXPECT_EQ(root->Children[1]->Name, QStringLiteral("c"));

    RoundTrip(QStringLiteral("<p><b>x</b>tail</p>"), &root);
    const TXmlNode& p = *root->Children[0];
    ASSERT_EQ(p.Children.size(), 2u);
    // Text that follows a child element becomes a nameless text node in the list of children. Its
    // place there keeps "tail" behind <b> when the element is written.
    EXPECT_TRUE(p.Children[1]->Name.isEmpty());
    EXPECT_EQ(p.Children[1]->Kind, xnkText);
    EXPECT_EQ(p.Children[1]->Value, QStringLiteral("tail"));
}

TEST(XmlDecoder, MalformedTextIsReadAsFarAsItGoes)
{
    // More end tags than open elements close nothing; an unterminated tag is dropped; a
    // text the value ends in is kept.
    EXPECT_EQ(RoundTrip(QStringLiteral("<a>1</a></x></y><b>2</b>")), QStringLiteral("<a>1</a><b>2</b>"));
    EXPECT_EQ(RoundTrip(QStringLiteral("<a>1</a><b")), QStringLiteral("<a>1</a>"));
    EXPECT_EQ(RoundTrip(QStringLiteral("<a><b>1</b></a>rest")), QStringLiteral("<a><b>1</b></a>rest"));
    EXPECT_EQ(RoundTrip(QStringLiteral("lead<a>1</a>")), QStringLiteral("lead<a>1</a>"));
    EXPECT_TRUE(RoundTrip(QString()).isEmpty());
}

TEST(XmlDecoder, NodeClipboardRebuildsTheSubtree)
{
    std::unique_ptr<TXmlNode> root;
    RoundTrip(QStringLiteral("<a k=\"q\"><b><c>1</c><d>\"2\"</d></b><e>3</e></a><target />"), &root);
    // A clipboard row separates its fields by semicolons and puts texts in quotes, with inner
    // quotes doubled: the attribute text k="q" is stored as "k=""q""". Without the doubling, the
    // end of the field could not be told from a quote inside it.
    const QString clipboard = TXmlDecoder::NodesToClipboard(*root->Children[0]);
    EXPECT_TRUE(clipboard.startsWith(QStringLiteral("1;1;\"a\";\"k=\"\"q\"\"\";\"\";"))) << clipboard.toStdString();
    TXmlNode* target = root->Children[1].get();
    // The copy goes below a sibling, so the source subtree stays untouched and can be compared
    // with the result.
    TXmlNode* pasted = TXmlDecoder::PasteNodes(*target, clipboard);
    ASSERT_NE(pasted, nullptr);
    // Equality of the two subtrees alone would also hold if both had the same mistake, so the next
    // check spells the text out. It shows as well that quotes in element text are written as
    // &quot;, while those around attribute values stay as they are.
    EXPECT_EQ(TXmlDecoder::SubtreeToXml(*pasted), TXmlDecoder::SubtreeToXml(*root->Children[0]));
    EXPECT_EQ(TXmlDecoder::SubtreeToXml(*pasted),
              QStringLiteral("<a k=\"q\"><b><c>1</c><d>&quot;2&quot;</d></b><e>3</e></a>"));
    QString error;
    TXmlNode empty;
    // An empty clipboard text is refused by a null result with a message, and the target gets no
    // half-made child.
    EXPECT_EQ(TXmlDecoder::PasteNodes(empty, QString(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(empty.Children.empty());
}

TEST(XmlDecoder, AttributeRows)
{
    // The text is cut at blanks, and the double blank between the attributes yields no empty row.
    // The piece left over from "two words" has no equals sign, so it becomes a value with an empty
    // name.
    const auto rows = TXmlDecoder::SplitAttributes(QStringLiteral("a=\"1\"  title=\"two words\""));
    ASSERT_EQ(rows.size(), 3u); // a blank inside a value splits it
    EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_EQ(rows[1], std::make_pair(QStringLiteral("title"), QStringLiteral("two")));
    EXPECT_EQ(rows[2], std::make_pair(QString(), QStringLiteral("words")));
    EXPECT_EQ(TXmlDecoder::JoinAttributes({{"a", "1"}, {"b", "x"}}), QStringLiteral("a=\"1\" b=\"x\""));
}

// ---------------------------------------------------------------- XML frame

TEST(XmlEditorFrame, ShowsEditsAndRefusesExternalEntities)
{
    TXmlEditorFm frame;
    int changes = 0;
    frame.OnChange = [&](TXmlEditorFm*) { ++changes; };
    const QByteArray xml = "<?xml version=\"1.0\"?><r><a>1</a></r>";
    frame.LoadFromBytes(xml, false);
    frame.SetModified(false);
    EXPECT_TRUE(frame.LastError().isEmpty());
    EXPECT_FALSE(frame.edErrors()->isVisibleTo(&frame));
    EXPECT_EQ(frame.SaveToBytes(false), xml);
    // Loading by the program is no edit: OnChange has stayed silent since it was attached.
    EXPECT_EQ(changes, 0);
    // The tree widget mirrors the reader's tree: child 0 is the declaration and child 1 the
    // element <r>, whose first child is <a>. The index chains below rely on this.
    QTreeWidgetItem* root = frame.RootItem();
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->checkState(TXmlEditorFm::colId), Qt::Checked);

    // An edit of a cell marks the frame modified and reaches the writer.
    root->child(1)->child(0)->setText(TXmlEditorFm::colValue, QStringLiteral("2 & 3"));
    EXPECT_TRUE(frame.IsModified());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(frame.SaveToBytes(false), QByteArray("<?xml version=\"1.0\"?><r><a>2 &amp; 3</a></r>"));
    // With true each character takes two bytes. The text is pure ASCII, so the size is exactly
    // double; a byte-order mark would make it two bytes more.
    EXPECT_EQ(frame.SaveToBytes(true).size(), 2 * frame.SaveToBytes(false).size());

    // Copy and paste of a node through the frame's own clipboard.
    frame.tlXmlStructure()->setCurrentItem(root->child(1));
    frame.aCopyNode->trigger();
    // The node is pasted into its own descendant. What arrives is <r> as it was when copied, so
    // the nesting ends after one level, and the text of <a> stays in front of its new child.
    frame.tlXmlStructure()->setCurrentItem(root->child(1)->child(0));
    frame.aPasteNode->trigger();
    EXPECT_EQ(frame.SaveToBytes(false),
              QByteArray("<?xml version=\"1.0\"?><r><a>2 &amp; 3<r><a>2 &amp; 3</a></r></a></r>"));

    // Remove asks first.
    frame.OnConfirm = [](const QString&) { return true; };
    frame.tlXmlStructure()->setCurrentItem(root->child(1));
    frame.aRemoveNode->trigger();
    EXPECT_EQ(frame.SaveToBytes(false), QByteArray("<?xml version=\"1.0\"?>"));

    // Read-only disables the editing actions.
    frame.SetReadOnly(true);
    EXPECT_FALSE(frame.aAddNode->isEnabled());
    EXPECT_FALSE(frame.aPasteNode->isEnabled());
    // This frame shows the mode in panel 2, whereas the plain-text frame uses panel 3.
    EXPECT_EQ(frame.StatusBar()->PanelText(2), QStringLiteral("Read Only"));

    // A value that declares an external entity is shown with the refusal over the tree.
    frame.LoadFromBytes("<!DOCTYPE a [<!ENTITY x SYSTEM \"/etc/hostname\">]><a>&x;</a>", false);
    EXPECT_TRUE(frame.LastError().contains(QLatin1String("External entity")));
    EXPECT_TRUE(frame.edErrors()->isVisibleTo(&frame));
}

TEST(XmlEditorFrame, AttributeGridAndDrops)
{
    TXmlEditorFm frame;
    frame.LoadFromBytes("<a k=\"1\">v</a>", false);
    frame.SetModified(false);
    QTreeWidgetItem* a = frame.RootItem()->child(0);
    // The hook stands in for the attribute dialog. It gets the rows split from the cell, here k
    // and 1, changes them in place and accepts with true; the frame then joins them back into one
    // text.
    frame.OnEditAttributes = [](std::vector<std::pair<QString, QString>>& rows) {
        rows.push_back({QStringLiteral("n"), QStringLiteral("2")});
        return true;
    };
    ASSERT_TRUE(frame.EditAttributes(a));
    EXPECT_EQ(a->text(TXmlEditorFm::colAttributes), QStringLiteral("k=\"1\" n=\"2\""));
    EXPECT_TRUE(frame.IsModified());
    // A row without a name is refused.
    frame.OnEditAttributes = [](std::vector<std::pair<QString, QString>>& rows) {
        rows.push_back({QStringLiteral(" "), QStringLiteral("3")});
        return true;
    };
    EXPECT_FALSE(frame.EditAttributes(a));
    EXPECT_EQ(a->text(TXmlEditorFm::colAttributes), QStringLiteral("k=\"1\" n=\"2\""));
    // A drop marks the value changed.
    frame.SetModified(false);
    // Calls the tree's drop callback directly. No real drag is needed to show that the frame
    // listens to it.
    frame.tlXmlStructure()->OnDropped();
    EXPECT_TRUE(frame.IsModified());
}

// ---------------------------------------------------------------- frame panes

// The panes stand top to bottom without margins or gaps; only the stretched one grows.
TEST(FramePanes, StackedTopToBottomAndOnlyTheStretchedOneGrows)
{
    QWidget frame;
    auto* top = new QWidget(&frame);
    auto* main = new QWidget(&frame);
    auto* bar = new QWidget(&frame);
    // A bare QWidget has no size hint of its own, so the minimum height is what gives the two
    // fixed panes their 20 pixels.
    for (QWidget* w : {top, main, bar})
        w->setMinimumHeight(20);
    StackFramePanes(&frame, {top, main, bar}, main);
    ASSERT_NE(frame.layout(), nullptr);
    // Setting the geometry on the layout places the panes without showing a window.
    frame.layout()->setGeometry(QRect(0, 0, 200, 300));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 200, 20));
    // The stretched pane gets what the others leave, 300 - 20 - 20 = 260 pixels. It starts at 20,
    // right below the top pane, and ends at 280, where the bar begins.
    EXPECT_EQ(main->geometry(), QRect(0, 20, 200, 260));
    EXPECT_EQ(bar->geometry(), QRect(0, 280, 200, 20));
}

// ---------------------------------------------------------------- hex frame

TEST(HexEditorFrame, ClearReadOnlyAndStatus)
{
    THexEditorFm frame;
    int changes = 0;
    frame.OnChange = [&](THexEditorFm*) { ++changes; };
    // The flag is set by hand without any data, so Clear has only the flag to reset.
    frame.SetModified(true);
    frame.Clear();
    EXPECT_EQ(changes, 0); // an empty editor only loses its modified flag
    EXPECT_FALSE(frame.IsModified());
    EXPECT_EQ(frame.StatusBar()->PanelText(2), QStringLiteral("(No Data)"));
    EXPECT_EQ(frame.StatusBar()->PanelText(0), QString());

    frame.HexEditor()->SetData(QByteArray("\x01\x02\x03", 3));
    frame.HexEditor()->SetSelection(0, 1);
    // Removes one byte of the three and leaves a step to undo, which the next check on aUndo
    // needs.
    frame.HexEditor()->DeleteSelection();
    // Called before each look at the actions, so their enabled states are those of the editor at
    // that moment.
    frame.ActionListUpdate();
    EXPECT_TRUE(frame.aUndo->isEnabled());
    // Selects one of the two remaining bytes, so that there is something to delete when aDelete is
    // asked.
    frame.HexEditor()->SetSelection(0, 1);
    frame.ActionListUpdate();
    EXPECT_TRUE(frame.aDelete->isEnabled());
    EXPECT_EQ(frame.StatusBar()->PanelText(1), QStringLiteral("Modified"));

    // The undo step and the selection are still there, yet both actions go off: the mode overrides
    // what the editor could do.
    frame.SetReadOnly(true);
    frame.ActionListUpdate();
    EXPECT_FALSE(frame.aUndo->isEnabled());
    EXPECT_FALSE(frame.aDelete->isEnabled());
    EXPECT_EQ(frame.StatusBar()->PanelText(2), QStringLiteral("Read Only"));
    frame.SetReadOnly(false);

    // Unlike the first Clear, this one has bytes to remove as well as the flag.
    frame.Clear();
    EXPECT_EQ(frame.HexEditor()->DataSize(), 0);
    EXPECT_FALSE(frame.IsModified());

    TBarManager manager;
    frame.SetMenuManager(&manager);
    ASSERT_NE(frame.PopupMenu(), nullptr);
    ASSERT_EQ(frame.PopupMenu()->ItemLinks().Count(), 2);
    EXPECT_TRUE(frame.PopupMenu()->ItemLinks()[0].BeginGroup);
    EXPECT_EQ(frame.PopupMenu()->ItemLinks()[0].Item->Action(), frame.aDelete);
}

// ---------------------------------------------------------------- rich-text frame

TEST(RichEditorFrame, RulerFormulas)
{
    // Indents are in points and marks in pixels, 4/3 pixel to a point, with fractions cut off.
    // First starts at 2: an indent of 9 gives 12 + 2 = 14. Left is relative to First: (9 + 3) *
    // 4/3 + 2 = 18, and 10 - 10 lands on 2 again. Right counts from the far edge: 12 points are 16
    // pixels, plus 8 makes the 24 taken off together with 6.
    const struct {
        TParagraphIndents Indents;
        int Width;
        int First, Left, Right;
    } cases[] = {
        {{0, 0, 0}, 400, 2, 2, 400 - 8 - 6},
        {{9, 3, 0}, 400, 14, 18, 386},
        {{10, -10, 12}, 300, 15, 2, 300 - 24 - 6},
        {{1, 1, 1}, 200, 3, 4, 200 - 9 - 6},
    };
    for (const auto& c : cases) {
        const TRichRuler::TMarks marks = TRichRuler::MarkPositions(c.Indents, c.Width);
        EXPECT_EQ(marks.First, c.First);
        EXPECT_EQ(marks.Left, c.Left);
        EXPECT_EQ(marks.Right, c.Right);
        // A marker dropped where it stands gives its indent back (offset: half the width).
        const int offset = TRichRuler::MarkerWidth / 2;
        // Positions are whole pixels, so the way back has to survive the cut: a right indent of 1
        // is drawn as 9 pixels instead of 9.33 and must still read as 1.
        EXPECT_EQ(TRichRuler::RightIndentAt(marks.Right, offset, c.Width), c.Indents.Right);
    }
    // The factor is position plus offset minus 6: 2 + 5 - 6 = 1 here and 14 + 5 - 6 = 13 in the
    // next line. The position 14 is where an indent of 9 was drawn above, and 9.75 cut to 9
    // returns it. The left indent is then taken relative to the first-line indent, 12 - 9 = 3.
    EXPECT_EQ(TRichRuler::FirstIndentAt(2, 5), 0);   // trunc(1 * 3/4)
    EXPECT_EQ(TRichRuler::FirstIndentAt(14, 5), 9);  // trunc(13 * 3/4)
    EXPECT_EQ(TRichRuler::LeftIndentAt(18, 5, 9), 3); // trunc(17 * 3/4) - 9
    EXPECT_EQ(TRichRuler::FirstIndentAt(-10, 5), -8); // toward zero: trunc(-8.25)
}

TEST(RichEditorFrame, DraggingAMarkerSetsTheIndent)
{
    TRichEditorFm frame;
    frame.resize(500, 300);
    // The ruler needs a real width, which the window gives it when laid out.
    frame.show();
    frame.Editor()->setPlainText(QStringLiteral("paragraph"));
    // Brings the ruler in line with the paragraph, so the drag starts from the marker position for
    // an indent of 0, which is 2.
    frame.SelectionChange();
    TRichRuler* ruler = frame.Ruler();
    // The marker is taken at its middle. Moving to the middle plus 40 therefore shifts it by 40
    // and not by 40 plus half its width.
    ruler->BeginDrag(ruler->FirstInd(), TRichRuler::MarkerWidth / 2);
    ruler->DragTo(TRichRuler::MarkerWidth / 2 + 40);
    ruler->EndDrag();
    // The marker's left edge moved 40 pixels: trunc((42 + 5 - 6) * 3/4) = 30 points.
    EXPECT_EQ(frame.Editor()->ParagraphIndents().First, 30);
    // After the drop the marker stands where the formula puts the new indent: 30 * 4/3 + 2 = 42,
    // the very place it was dragged to.
    EXPECT_EQ(ruler->FirstInd()->x(), TRichRuler::MarkPositions(frame.Editor()->ParagraphIndents(), ruler->width()).First);
}

TEST(RichEditorFrame, BulletsIndentAndFormattingEvents)
{
    TRichEditorFm frame;
    int changes = 0;
    frame.OnChange = [&](TRichEditorFm*) { ++changes; };
    frame.Editor()->setPlainText(QStringLiteral("item"));
    frame.SetModified(false);
    // The setup may raise events of its own, so the counter starts again from 0 before each part
    // that is measured.
    changes = 0;
    TParagraphIndents indents;
    indents.Left = 4;
    frame.Editor()->SetParagraphIndents(indents);
    EXPECT_EQ(frame.Editor()->ParagraphIndents().Left, 4);
    frame.SetModified(false);
    changes = 0;
    frame.ToggleBullets();
    EXPECT_TRUE(frame.Editor()->Bullets());
    // Switching bullets on replaces the left indent of 4 by 10. Switching them off sets it to 0;
    // the earlier 4 is not brought back.
    EXPECT_EQ(frame.Editor()->ParagraphIndents().Left, 10);
    frame.ToggleBullets();
    EXPECT_FALSE(frame.Editor()->Bullets());
    EXPECT_EQ(frame.Editor()->ParagraphIndents().Left, 0);
    EXPECT_EQ(changes, 2); // the paragraph changed, selected or not
    frame.SetModified(false);
    changes = 0;

    // Without a selection formatting goes to the next typed text, quietly.
    frame.ToggleBold();
    frame.SetFontSize(14);
    frame.SetFontName(QStringLiteral("Serif"));
    EXPECT_EQ(changes, 0);
    // The chosen format is kept in the current attributes while the text stays as it was, which is
    // why neither the event nor the flag reacts.
    EXPECT_TRUE(frame.CurrentAttributes().fontWeight() >= QFont::Bold);
    EXPECT_EQ(frame.CurrentAttributes().fontPointSize(), 14);
    EXPECT_FALSE(frame.IsModified());
    // With a selection it changes the text and fires the event.
    frame.Editor()->selectAll();
    frame.ToggleItalic();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(frame.IsModified());
    // Nothing while a host copies the attributes.
    frame.SetUpdating(true);
    // The toggle is dropped, not postponed: underline is still off after the updating state has
    // ended.
    frame.ToggleUnderline();
    frame.SetUpdating(false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(frame.CurrentAttributes().fontUnderline());
}

TEST(RichEditorFrame, DroppedFilesLoadTheFirst)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.rtf"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    QFile a(first);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    // The blank after \b only ends the control word, while the one before "plain" is text. That
    // gives "bold plain" with a single blank.
    a.write("{\\rtf1\\ansi {\\b bold} plain}");
    a.close();
    QFile b(second);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("second file");
    b.close();
    TRichEditorFm frame;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    // Hands both paths straight to the drop callback. The second file is ignored, and the loaded
    // value counts as unmodified.
    frame.Editor()->OnFilesDropped({first, second});
    EXPECT_EQ(frame.FileName(), first);
    EXPECT_EQ(frame.Editor()->toPlainText(), QStringLiteral("bold plain"));
    EXPECT_FALSE(frame.IsModified());
}

TEST(RichEditorFrame, ForeignRtfUnchangedIsWrittenBackIdentical)
{
    // A control word outside the subset keeps the value as its source.
    const QByteArray foreign = "{\\rtf1\\ansi\\deff0{\\pict\\pngblip 89504e47}{\\field x}}";
    TRichEditorFm frame;
    frame.Editor()->SetRtf(foreign);
    EXPECT_TRUE(frame.Editor()->Foreign());
    EXPECT_EQ(frame.Editor()->Rtf(), foreign);
}
