#pragma once
// The rich-text editor: a QTextEdit that loads and saves RTF of our subset. A file outside
// the subset is shown as its text (the RTF source) and saved back byte for byte unless it
// was edited.

#include <QTextEdit>

#include <functional>

class QIODevice;
class QPrinter;

namespace harlock {

// Indents of a paragraph in whole points: the first line from the left edge, the other
// lines relative to the first line, the right indent from the right edge.
struct TParagraphIndents {
    int First = 0;
    int Left = 0;
    int Right = 0;
    bool operator==(const TParagraphIndents&) const = default;
};

class TRichEdit : public QTextEdit {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TRxRichEdit")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)

public:
    explicit TRichEdit(QWidget* parent = nullptr, const QString& name = {});

    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;
    void SetRtf(const QByteArray& rtf);
    QByteArray Rtf() const;
    // True while the loaded text was outside the subset and is shown as text.
    bool Foreign() const { return FForeign; }
    bool Modified() const { return document()->isModified(); }
    void SetModified(bool value) { document()->setModified(value); }

    // Formatting of the selection (or the word at the cursor) and of its paragraphs.
    void SetBold(bool value);
    void SetItalic(bool value);
    void SetUnderline(bool value);
    void SetTextColor(const QColor& color);
    void SetFontName(const QString& family);
    void SetFontSize(double points);
    void SetParagraphAlignment(Qt::Alignment alignment);
    void SetBullets(bool value);
    bool Bullets() const;
    void SetIndents(double leftPixels, double firstLinePixels, double rightPixels);
    // The indents of the paragraph at the cursor, in points (96 dots per inch).
    TParagraphIndents ParagraphIndents() const;
    void SetParagraphIndents(const TParagraphIndents& indents);

    // Prints the document; the pages printed.
    int Print(QPrinter& printer) const;
    // Local files dropped or pasted as file names; without a handler they insert nothing.
    std::function<void(const QStringList& files)> OnFilesDropped;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void MergeFormat(const QTextCharFormat& format);
    QByteArray FOriginal;
    bool FForeign = false;
};

} // namespace harlock
