#pragma once
// The paragraph ruler above a rich-text editor: tick marks at the tab stops and three
// markers (first-line, left and right indent) the user drags. Indents are whole points,
// converted at 4/3 pixels a point and truncated toward zero.

#include "widgets/richedit/RichEdit.h"

#include <QLabel>
#include <QWidget>

#include <functional>

namespace harlock {

class TRichRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr int RulerHeight = 26;
    static constexpr int MarkerWidth = 11;
    static constexpr int MarkerHeight = 10;

    explicit TRichRuler(QWidget* parent = nullptr, const QString& name = {});

    // Marker left edges for a paragraph's indents in a ruler of the client width.
    struct TMarks {
        int First = 0;
        int Left = 0;
        int Right = 0;
    };
    static TMarks MarkPositions(const TParagraphIndents& indents, int clientWidth);
    // The indent a marker dropped at its left edge stands for (offset: where the marker was
    // grabbed, half its width); Left is relative to the first-line indent given.
    static int FirstIndentAt(int markerLeft, int offset);
    static int LeftIndentAt(int markerLeft, int offset, int firstIndent);
    static int RightIndentAt(int markerLeft, int offset, int clientWidth);

    // Places the markers for the indents.
    void ShowIndents(const TParagraphIndents& indents);
    QLabel* FirstInd() const { return FFirst; }
    QLabel* LeftInd() const { return FLeft; }
    QLabel* RightInd() const { return FRight; }

    // Simulated or real drags: press at an x inside the marker, moves, release.
    void BeginDrag(QLabel* marker, int x);
    void DragTo(int x);
    void EndDrag();
    bool Dragging() const { return FDragged != nullptr; }

    // A marker was dropped: the indents it gives, from the indents shown before the drag.
    std::function<void(const TParagraphIndents& indents)> OnIndentsChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* MakeMarker(const QString& name, bool top);

    QLabel* FFirst;
    QLabel* FLeft;
    QLabel* FRight;
    QLabel* FDragged = nullptr;
    int FOffset = 0;
    TParagraphIndents FShown;
};

} // namespace harlock
