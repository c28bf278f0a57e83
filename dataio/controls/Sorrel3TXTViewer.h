#pragma once

// The fixed-width text viewer: shows a text file's first lines in a fixed-pitch font
// between two rulers, with the column separators ("arrows") the user sets on the character
// grid. A left double-click adds an arrow or removes the one under the mouse, dragging
// moves one (onto another joins them), a click between two arrows selects the run.

#include "importkit/readers/Sorrel3Charsets.h"

#include <QAbstractScrollArea>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TTolvWideStringCanvas;

// A ruler above or below the text, ticks at every character.
class TViewRuler : public QWidget {
    Q_OBJECT
public:
    enum TKind { rkTop, rkBottom };
    TViewRuler(TKind kind, QWidget* parent);
    TKind Kind() const { return FKind; }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int spacing);
    // The column of the first tick; every fifth column from 0 has a long tick.
    int Phase() const { return FPhase; }
    void SetPhase(int phase);
    // Whether tick k (1-based from the left edge) is a long one.
    bool LongTick(int k) const { return (k - 1 + FPhase) % 5 == 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TKind FKind;
    int FSpacing = 10;
    int FPhase = 0;
};

// A separator at a client x in pixels (-1 when new).
struct TViewArrow {
    int Position = -1;
};

class TViewArrows {
public:
    TViewArrow* Add();
    void Delete(const TViewArrow* arrow);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TViewArrow* Items(int i) const { return FItems[size_t(i)].get(); }
    // The first arrow with from <= Position <= to, skipping index except; -1 when none.
    int FindInRange(int from, int to, int except = -1) const;
    // The nearest arrows left and right of x (both or neither).
    bool Neighbours(int x, TViewArrow*& left, TViewArrow*& right) const;
    bool Exists(int x) const;

private:
    std::vector<std::unique_ptr<TViewArrow>> FItems;
};

// The run between two arrows.
struct TViewSelection {
    TViewArrow* Left = nullptr;
    TViewArrow* Right = nullptr;
    bool HasSelection() const { return Left && Right; }
};

class TSorrel3TXTViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int DefaultMaxLines = 100;
    static constexpr int RulerHeight = 16;

    explicit TSorrel3TXTViewer(QWidget* parent = nullptr);
    ~TSorrel3TXTViewer() override;

    // Reads the first MaxLines lines through the text reader (tabs expanded). With code page
    // -1 the encoding of the file's signature is taken and kept. Raises "File name is not
    // specified" and "File %s does not exist".
    void LoadFromFile(const QString& fileName);
    // As above in the encoding; ctWinDefined with detect set takes the signature's.
    void LoadFromFile(const QString& fileName, TSlCharsetType encoding, bool detect);
    // The first lines of the file, tabs expanded (any thread). encoding as for LoadFromFile,
    // and the one read with on return. maxLines 0: all.
    static QStringList ReadLines(const QString& fileName, TSlCharsetType& encoding, bool detect,
                                 const std::atomic<bool>* stop = nullptr,
                                 int maxLines = DefaultMaxLines);
    void SetLines(const QStringList& lines);
    const QStringList& Lines() const { return FLines; }
    int MaxLines() const { return FMaxLines; }
    void SetMaxLines(int maxLines) { FMaxLines = maxLines; }
    // -1 until a file's encoding was detected.
    int CodePage() const;
    void SetCodePage(int codePage);
    TSlCharsetType Encoding() const { return FEncoding; }
    void SetEncoding(TSlCharsetType encoding);
    QString FileName() const { return FFileName; }

    // Arrows by 0-based character column.
    std::vector<int> Separators() const;
    bool HasSeparator(int column) const;
    void AddArrow(int column) { AddSeparator(column); }
    void AddSeparator(int column);
    void RemoveSeparator(int column);
    void MoveSeparator(int from, int to);
    void ClearSeparators();
    // Selects the run between the arrows at both columns (cleared unless both exist); no event.
    void SelectSpan(int first, int second);
    void SetSelection(int start, int size) { SelectSpan(start, start + size); }
    void ClearSelection();
    int SelStart() const;
    int SelWidth() const;
    // Start and size of the selected run; -1, -1 without one.
    void GetSelection(int& start, int& size) const
    {
        start = SelStart();
        size = SelWidth();
    }
    const TViewArrows& Arrows() const { return FArrows; }

    // Geometry of the character grid in viewport pixels.
    int CharWidth() const { return FCW; }
    int CharHeight() const { return FCH; }
    int ColumnX(int column) const { return (column + 1) * FCW + HX(); }
    int ColumnAt(int x) const;
    int LineY(int line) const;
    int Snap(int x) const;
    TViewRuler* TopRuler() const { return FTopRuler; }
    TViewRuler* BottomRuler() const { return FBottomRuler; }

    std::function<void()> OnSelectionChanged;
    std::function<void(int column)> OnSeparatorRemoved;
    std::function<void(int from, int to)> OnSeparatorMoved;
    // An arrow dragged onto another one, at that one's column.
    std::function<void(int column)> OnSeparatorDropped;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    int HX() const { return -FFirstColumn * FCW; }
    void Measure();
    void UpdateScrollBars();
    void LayoutRulers();
    int LongestLine() const;
    int ArrowNear(int x) const;
    int ColumnOf(const TViewArrow* arrow) const { return ColumnAt(arrow->Position); }
    void SetArrows(TViewArrow* left, TViewArrow* right, bool notify);
    void DeleteArrow(TViewArrow* arrow);
    void Changed();

    QString FFileName;
    QStringList FLines;
    int FMaxLines = DefaultMaxLines;
    TSlCharsetType FEncoding = TSlCharsetEnums::ctWinDefined;
    bool FDetect = true;
    int FCW = 0;
    int FCH = 0;
    int FFirstColumn = 0;
    int FFirstLine = 0;
    TViewRuler* FTopRuler = nullptr;
    TViewRuler* FBottomRuler = nullptr;
    TViewArrows FArrows;
    TViewArrow* FDragging = nullptr;
    TViewSelection FSelection;
};

} // namespace harlock
