/*
 * Moves a QTextEdit document in and out of RTF and applies formatting to it. SetRtf parses the
 * bytes into the document and Rtf writes them out again; when the parser refuses the text,
 * FForeign is set and the bytes kept in FOriginal come back instead. The character setters each
 * build a format holding one property and pass it to MergeFormat, so other properties stay as they
 * are. Paragraph indents live in the document as pixels and are offered in points. Dropped files
 * go to a handler instead of into the text.
 */
#include "widgets/richedit/RichEdit.h"

#include "widgets/print/PrintPreview.h"
#include "widgets/richedit/RtfConverter.h"

#include <QAbstractTextDocumentLayout>
#include <QIODevice>
#include <QMimeData>
#include <QPrinter>
#include <QUrl>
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
    // Filling the document is not an edit. Clearing the flag last lets Rtf answer FOriginal for
    // foreign text until the user changes something.
    document()->setModified(false);
}

QByteArray TRichEdit::Rtf() const
{
    // The edited source leaves through Latin-1, the counterpart of fromLatin1 in SetRtf.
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
    // textCursor() is a copy, so selecting the word here does not move or extend the cursor the
    // user sees.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Without a selection this sets the format of the text typed next.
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
    // Asking for the state already there must do nothing, or createList would start another list
    // for a paragraph that has one.
    if (value == Bullets())
        return;
    if (value) {
        cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        // Without a selection both ends are the cursor position, so the loop covers just its own
        // paragraph.
        for (QTextBlock b = document()->findBlock(cursor.selectionStart());
             b.isValid() && b.position() <= cursor.selectionEnd(); b = b.next())
            list->remove(b);
    }
}

void TRichEdit::SetIndents(double leftPixels, double firstLinePixels, double rightPixels)
{
    // Only three properties are set, so the merge keeps the alignment and the spacing above and
    // below.
    QTextBlockFormat f;
    f.setLeftMargin(leftPixels);
    f.setTextIndent(firstLinePixels);
    f.setRightMargin(rightPixels);
    textCursor().mergeBlockFormat(f);
}

namespace {

// Document units are pixels at 96 dots per inch: 4/3 pixels a point.
int PixelsToPoints(double pixels)
{
    // int() cuts toward zero, so half a point is added with the sign of the value: 10 pixels are
    // 7.5 and give 8, -10 give -8.
    return int(pixels * 3.0 / 4.0 + (pixels >= 0 ? 0.5 : -0.5));
}

double PointsToPixels(int points)
{
    return points * 4.0 / 3.0;
}

} // namespace

TParagraphIndents TRichEdit::ParagraphIndents() const
{
    const QTextBlockFormat f = textCursor().blockFormat();
    TParagraphIndents indents;
    // Qt counts the text indent from the left margin, while First counts from the edge. A margin
    // of 48 with a text indent of -24 gives First 18 and Left 36 - 18 = 18. Subtracting the
    // rounded First keeps First + Left equal to the rounded margin.
    indents.First = PixelsToPoints(f.leftMargin() + f.textIndent());
    indents.Left = PixelsToPoints(f.leftMargin()) - indents.First;
    indents.Right = PixelsToPoints(f.rightMargin());
    return indents;
}

void TRichEdit::SetParagraphIndents(const TParagraphIndents& indents)
{
    // The way back: First 18 and Left 18 make a margin of 36 points (48 pixels) and a text indent
    // of -18 points (-24 pixels).
    const int left = indents.First + indents.Left;
    SetIndents(PointsToPixels(left), PointsToPixels(indents.First - left), PointsToPixels(indents.Right));
}

int TRichEdit::Print(QPrinter& printer) const
{
    // The document's own print says nothing when the printer cannot start.
    if (PrinterHasNoDevice(printer))
        return 0;
    document()->print(&printer);
    return printer.printerState() == QPrinter::Error ? 0 : std::max(1, document()->pageCount());
}

namespace {

// Empty for null data, for data without URLs and for remote URLs alone; an empty list sends both
// overrides below to QTextEdit.
QStringList LocalFiles(const QMimeData* source)
{
    QStringList files;
    if (source && source->hasUrls())
        for (const QUrl& url : source->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

} // namespace

bool TRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    if (!LocalFiles(source).isEmpty())
        return bool(OnFilesDropped);
    return QTextEdit::canInsertFromMimeData(source);
}

void TRichEdit::insertFromMimeData(const QMimeData* source)
{
    const QStringList files = LocalFiles(source);
    if (!files.isEmpty()) {
        // Returns even without a handler, so that the base class does not insert the file names as
        // text.
        if (OnFilesDropped)
            OnFilesDropped(files);
        return;
    }
    QTextEdit::insertFromMimeData(source); // plain text: rich text is not accepted
}

} // namespace harlock
