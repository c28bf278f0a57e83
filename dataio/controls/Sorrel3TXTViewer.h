#pragma once

// The fixed-width text viewer: shows a text file's lines in a fixed-pitch font with the
// column separators the user sets. A left double-click adds a separator at the character
// under the mouse or removes the one there; dragging moves one (onto another drops it);
// a click between two separators selects the span.

#include "importkit/readers/Sorrel3Charsets.h"

#include <QAbstractScrollArea>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace harlock {

class TSorrel3TXTViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TSorrel3TXTViewer(QWidget* parent = nullptr);

    // Reads the file's lines (tabs expanded) in the encoding; ctWinDefined with detect set
    // takes the encoding of the file's signature. Raises "File name is not specified" and
    // "File %s does not exist". The encoding read with is kept in Encoding().
    void LoadFromFile(const QString& fileName, TSlCharsetType encoding, bool detect);
    // The first lines of the file, tabs expanded (any thread). encoding as for LoadFromFile,
    // and the one read with on return.
    static QStringList ReadLines(const QString& fileName, TSlCharsetType& encoding, bool detect,
                                 const std::atomic<bool>* stop = nullptr);
    // The lines as read (another thread may call this on a viewer it does not show).
    void SetLines(const QStringList& lines);
    const QStringList& Lines() const { return FLines; }
    TSlCharsetType Encoding() const { return FEncoding; }
    void SetEncoding(TSlCharsetType encoding) { FEncoding = encoding; }
    QString FileName() const { return FFileName; }
    // At most this many lines are read.
    static constexpr int MaxLines = 1000;

    const std::vector<int>& Separators() const { return FSeparators; }
    bool HasSeparator(int position) const;
    // A separator at the 0-based character position unless one is there.
    void AddSeparator(int position);
    void RemoveSeparator(int position);
    void MoveSeparator(int from, int to);
    void ClearSeparators();
    // Selects the span between the separators at both positions (nothing unless both
    // exist); no event.
    void SelectSpan(int first, int second);
    void ClearSelection();
    int SelStart() const { return FSelStart; }
    int SelWidth() const { return FSelWidth; }

    // The character column under a point of the viewport.
    int ColumnAt(int x) const;
    int CharWidth() const;

    std::function<void()> OnSelectionChanged;
    std::function<void(int position)> OnSeparatorRemoved;
    std::function<void(int from, int to)> OnSeparatorMoved;
    std::function<void(int position)> OnSeparatorDropped;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollBars();
    int LongestLine() const;
    int SeparatorNear(int x) const;

    QString FFileName;
    QStringList FLines;
    TSlCharsetType FEncoding = TSlCharsetEnums::ctWinDefined;
    std::vector<int> FSeparators; // sorted
    int FSelStart = -1;
    int FSelWidth = -1;
    int FDragging = -1;
    int FDragTo = -1;
};

} // namespace harlock
