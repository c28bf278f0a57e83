/*
 * Checks that the rich edit control writes formatted text as RTF and reads it back without loss,
 * and that input outside its subset is kept as it came. Loading ends in one of two states:
 * understood RTF becomes formatted text, while other input marks the control as foreign and shows
 * the raw source as plain text. The first test builds its document through a cursor and makes the
 * round trip; the other two load literal RTF.
 */
#include "widgets/richedit/RichEdit.h"
#include "widgets/richedit/RtfConverter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// A document with every feature of the subset.
void BuildSample(TRichEdit& edit)
{
    edit.clear();
    QTextCursor c(edit.document());
    QTextCharFormat plain;
    // Braces and the backslash are RTF syntax, so they come back as text only if the writer
    // escapes them.
    c.insertText(QStringLiteral("Plain {braces} \\ and "), plain);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold"), bold);
    QTextCharFormat mixed;
    mixed.setFontItalic(true);
    mixed.setFontUnderline(true);
    mixed.setFontStrikeOut(true);
    mixed.setForeground(QColor(0, 0, 255));
    mixed.setBackground(QColor(255, 255, 0));
    mixed.setFontPointSize(14);
    mixed.setFontFamilies({QStringLiteral("DejaVu Serif")});
    c.insertText(QStringLiteral(" Ünïcödé € ∑ 日本"), mixed);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(20);
    centred.setRightMargin(10);
    // The negative indent makes a hanging first line: with a left margin of 20 it starts at 12.
    centred.setTextIndent(-8);
    centred.setTopMargin(4);
    centred.setBottomMargin(6);
    c.insertBlock(centred);
    c.insertText(QStringLiteral("centred\twith a tab"), plain);
    // A fresh block format is passed because a plain insertBlock() would carry the centring and
    // margins over.
    c.insertBlock(QTextBlockFormat());
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("first bullet"), plain);
    // Without a format the new block copies the current one, list membership included, so both
    // bullets share one list. The right-aligned block below gets its own format and so leaves the
    // list.
    c.insertBlock();
    c.insertText(QStringLiteral("second bullet"), plain);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    c.insertText(QStringLiteral("right"), bold);
}

} // namespace

TEST(RichEdit, SubsetWrittenReadBackEqual)
{
    TRichEdit edit;
    BuildSample(edit);
    const QByteArray first = edit.Rtf();
    EXPECT_TRUE(first.startsWith("{\\rtf1\\ansi"));
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
    // the check.
    for (char c : first)
        ASSERT_LT(uchar(c), 0x80) << "RTF is 7-bit";

    TRichEdit again;
    again.SetRtf(first);
    EXPECT_FALSE(again.Foreign());
    // Writing the reloaded document must give the same bytes, so a format lost or altered on
    // reading shows up here even if no check below names it.
    EXPECT_EQ(again.Rtf(), first);
    EXPECT_EQ(again.toPlainText(), edit.toPlainText());

    QTextDocument* doc = again.document();
    ASSERT_EQ(doc->blockCount(), 5);
    QTextBlock b = doc->begin();
    QList<QTextFragment> fragments;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        fragments << it.fragment();
    // The first block has three runs: plain, bold and mixed. Neighbouring text of equal format is
    // merged into one fragment, so another count means that formats were lost or split.
    ASSERT_EQ(fragments.size(), 3);
    EXPECT_EQ(fragments[1].text(), QStringLiteral("bold"));
    EXPECT_EQ(fragments[1].charFormat().fontWeight(), QFont::Bold);
    const QTextCharFormat m = fragments[2].charFormat();
    EXPECT_EQ(fragments[2].text(), QStringLiteral(" Ünïcödé € ∑ 日本"));
    EXPECT_TRUE(m.fontItalic() && m.fontUnderline() && m.fontStrikeOut());
    EXPECT_EQ(m.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(m.background().color(), QColor(255, 255, 0));
    EXPECT_DOUBLE_EQ(m.fontPointSize(), 14);
    EXPECT_EQ(m.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
    b = b.next();
    EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(b.blockFormat().leftMargin(), 20);
    EXPECT_DOUBLE_EQ(b.blockFormat().textIndent(), -8);
    EXPECT_DOUBLE_EQ(b.blockFormat().bottomMargin(), 6);
    b = b.next();
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.next().textList(), b.textList());
    // Two blocks after the first bullet is the right-aligned one, which must be outside the list.
    EXPECT_EQ(b.next().next().textList(), nullptr);
}

TEST(RichEdit, ForeignRtfLeftIntactUnlessEdited)
{
    // Tables, pictures and unknown destinations are outside the subset.
    const QByteArray samples[] = {
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx1000 A\\cell\\row}",
        "{\\rtf1\\ansi{\\*\\shppict{\\pict\\pngblip 89504e47}}text}",
        "{\\rtf1\\ansi\\deff0 text {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt y}}}",
        "plain text, not RTF at all",
        // A \' escape takes exactly two hex digits: no sign, no blank, not cut.
        "{\\rtf1 \\'-f}",
        "{\\rtf1 \\'+f}",
        "{\\rtf1 \\' f}",
        "{\\rtf1 \\'f",
    };
    for (const QByteArray& rtf : samples) {
        TRichEdit edit;
        edit.SetRtf(rtf);
        EXPECT_TRUE(edit.Foreign()) << rtf.constData();
        // Latin-1 maps each byte to one character, so the raw source can be shown and given back
        // byte for byte.
        EXPECT_EQ(edit.toPlainText(), QString::fromLatin1(rtf));
        EXPECT_EQ(edit.Rtf(), rtf);
        // A failed read must leave its target document alone and give a reason. The text put in
        // beforehand would be gone if the reader cleared or filled the document before giving up.
        QTextDocument untouched;
        untouched.setPlainText(QStringLiteral("keep"));
        QString reason;
        EXPECT_FALSE(ReadRtf(rtf, untouched, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(untouched.toPlainText(), QStringLiteral("keep"));
    }
    TRichEdit edit;
    edit.SetRtf(samples[0]);
    edit.moveCursor(QTextCursor::End);
    edit.insertPlainText(QStringLiteral(" "));
    // Once edited, foreign content is still handled as raw source: the typed blank is added to the
    // bytes, with no new RTF wrapped around them.
    EXPECT_EQ(edit.Rtf(), samples[0] + ' ');
}

TEST(RichEdit, ReadsCommonWriterOutput)
{
    // What other writers of the same subset produce: \'hh in the code page, \uN with its
    // fallback, \plain, nested groups, \line.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                           "{\\f1\\fnil Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                           "{\\*\\generator Some writer 1.0;}\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs20 "
                           "Caf\\'e9 \\'80 \\u8364?{\\b\\cf1 red bold}\\plain\\f1 mono\\line next\\par\n"
                           "\\pard\\qr done\\par}";
    TRichEdit edit;
    edit.SetRtf(rtf);
    ASSERT_FALSE(edit.Foreign());
    EXPECT_EQ(edit.document()->begin().text(), QStringLiteral("Café € €red boldmono\u2028next"));
    QTextBlock b = edit.document()->begin();
    QTextCursor c(b);
    // "red" starts at offset 8, so 9 to 11 selects "ed". The cursor reports the format of the
    // character before its position, here the "d", well inside the bold group.
    c.setPosition(b.position() + 9);
    c.setPosition(b.position() + 11, QTextCursor::KeepAnchor);
    const QTextCharFormat red = c.charFormat();
    EXPECT_EQ(red.fontWeight(), QFont::Bold);
    // The colour table opens with an empty default entry, so \cf1 means the red one after it.
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(b.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}
