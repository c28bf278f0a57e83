#include "widgets/richedit/RichEdit.h"

#include "widgets/richedit/RtfConverter.h"

#include <QIODevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

namespace harlock {

TRichEdit::TRichEdit(QWidget* parent, const QString& name) : QTextEdit(parent)
{
    setObjectName(name);
    setAcceptRichText(false); // pasted HTML would bring formatting outside our RTF
}

void TRichEdit::SetRtf(const QByteArray& rtf)
{
    FOriginal = rtf;
    if (ReadRtf(rtf, *document())) {
        FForeign = false;
    } else {
        // Outside the subset: shown as its source, written back unchanged unless edited.
        FForeign = true;
        setPlainText(QString::fromLatin1(rtf));
    }
    document()->setModified(false);
}

QByteArray TRichEdit::Rtf() const
{
    if (FForeign)
        return document()->isModified() ? toPlainText().toLatin1() : FOriginal;
    return WriteRtf(*document());
}

void TRichEdit::LoadFromStream(QIODevice& stream)
{
    SetRtf(stream.readAll());
}

void TRichEdit::SaveToStream(QIODevice& stream) const
{
    stream.write(Rtf());
}

void TRichEdit::MergeFormat(const QTextCharFormat& format)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

void TRichEdit::SetBold(bool value)
{
    QTextCharFormat f;
    f.setFontWeight(value ? QFont::Bold : QFont::Normal);
    MergeFormat(f);
}

void TRichEdit::SetItalic(bool value)
{
    QTextCharFormat f;
    f.setFontItalic(value);
    MergeFormat(f);
}

void TRichEdit::SetUnderline(bool value)
{
    QTextCharFormat f;
    f.setFontUnderline(value);
    MergeFormat(f);
}

void TRichEdit::SetTextColor(const QColor& color)
{
    QTextCharFormat f;
    f.setForeground(color);
    MergeFormat(f);
}

void TRichEdit::SetFontName(const QString& family)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    MergeFormat(f);
}

void TRichEdit::SetFontSize(double points)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    MergeFormat(f);
}

void TRichEdit::SetParagraphAlignment(Qt::Alignment alignment)
{
    setAlignment(alignment);
}

bool TRichEdit::Bullets() const
{
    return textCursor().currentList() != nullptr;
}

void TRichEdit::SetBullets(bool value)
{
    QTextCursor cursor = textCursor();
    if (value == Bullets())
        return;
    if (value) {
        cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        for (QTextBlock b = document()->findBlock(cursor.selectionStart());
             b.isValid() && b.position() <= cursor.selectionEnd(); b = b.next())
            list->remove(b);
    }
}

void TRichEdit::SetIndents(double leftPixels, double firstLinePixels, double rightPixels)
{
    QTextBlockFormat f;
    f.setLeftMargin(leftPixels);
    f.setTextIndent(firstLinePixels);
    f.setRightMargin(rightPixels);
    textCursor().mergeBlockFormat(f);
}

} // namespace harlock
