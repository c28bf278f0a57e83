#pragma once

// A query plan drawn as a tree from left to right: each node an image with its caption
// below, children in the next column, grey pipes with an arrowhead into the parent. The
// picture is dragged with the mouse to scroll; a click selects; a caption that does not fit
// shows whole in a tooltip.

#include "foundation/util/Exception.h"
#include "widgets/core/ImageLists.h"

#include <QPointer>
#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;

namespace harlock {

class TImageList;
class TCustomPlanTree;

class EPlanTree : public Exception {
public:
    using Exception::Exception;
};
class EPlanSelection : public EPlanTree {
public:
    using EPlanTree::EPlanTree;
};
class EPlanHorRange : public EPlanTree {
public:
    using EPlanTree::EPlanTree;
};
class EPlanVertRange : public EPlanTree {
public:
    using EPlanTree::EPlanTree;
};
class EPlanUpdate : public EPlanTree {
public:
    using EPlanTree::EPlanTree;
};

enum TPlanMode { pmNormal, pmCompact };

class TPlanNode {
public:
    TCustomPlanTree* Tree() const { return FTree; }
    TPlanNode* Parent() const { return FParent; }
    TPlanNode* LeftNeighbour() const { return FLeft; }
    TPlanNode* RightNeighbour() const { return FRight; }
    const std::vector<TPlanNode*>& Children() const { return FChildren; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    const QString& Text() const { return FText; }
    void SetText(const QString& text);
    const QStringList& Lines() const { return FLines; }
    int Level() const { return FLevel; }
    int Row() const { return FRow; }
    void MakeVisible();
    TPlanNode* AddChild();

private:
    friend class TCustomPlanTree;
    TPlanNode(TCustomPlanTree* tree, TPlanNode* parent);

    TCustomPlanTree* FTree;
    TPlanNode* FParent;
    TPlanNode* FLeft = nullptr;
    TPlanNode* FRight = nullptr;
    std::vector<TPlanNode*> FChildren;
    bool FSelected = false;
    int FImageIndex = -1;
    QString FText;
    QStringList FLines;
    int FLevel = 0;
    int FRow = 0;
};

class TCustomPlanTree : public QScrollArea {
    Q_OBJECT
public:
    // Cursor numbers of the open, closed and pointing hands.
    static constexpr int crHandFree = 100, crHandGet = 101, crHandPoint = 102;

    explicit TCustomPlanTree(QWidget* parent = nullptr);
    ~TCustomPlanTree() override;

    TPlanNode* AddRoot();
    TPlanNode* AddChild(TPlanNode* parent);
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    int NodeCount() const { return int(FNodes.size()); }
    TPlanNode* Nodes(int index) const { return FNodes[size_t(index)].get(); }
    const std::vector<TPlanNode*>& Roots() const { return FRoots; }

    TPlanNode* Selected() const { return FSelected; }
    void SetSelected(TPlanNode* node);
    // The node under a point of the picture (paint-box coordinates), or nullptr.
    TPlanNode* NodeAtPicture(QPoint point) const;
    // The node under a point of the viewport, or nullptr.
    TPlanNode* NodeAt(int x, int y) const;

    int HorRange() const { return FHorRange; }
    void SetHorRange(int value);
    int VertRange() const { return FVertRange; }
    void SetVertRange(int value);
    TPlanMode Mode() const { return FMode; }
    void SetMode(TPlanMode value);
    bool RootLine() const { return FRootLine; }
    void SetRootLine(bool value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    QSize NodeSize() const { return {FNodeWidth, FNodeHeight}; }

    // Geometry in picture pixels.
    QPoint NodePos(const TPlanNode* node) const;
    QRect CaptionRect(const TPlanNode* node) const;
    QSize PictureSize() const;
    // True when some caption line is wider, or the lines higher, than the room under the image.
    bool CaptionFits(const TPlanNode* node) const;
    // A line shortened with "..." to the width; empty when not even "..." fits.
    QString FitLine(const QString& line, int width) const;
    QWidget* PaintBox() const { return FPaintBox; }
    int CursorNumber() const { return FCursor; }
    TPlanNode* HintNode() const { return FHintNode; }

    // The mouse, in viewport coordinates (the events call these).
    void MouseDown(QPoint point);
    void MouseMove(QPoint point);
    void MouseUp(QPoint point);

    // Sender, node, selected.
    std::function<void(TCustomPlanTree*, TPlanNode*, bool)> OnSelection;
    // Sender, node, can select.
    std::function<void(TCustomPlanTree*, TPlanNode*, bool&)> OnSelectQuery;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class TPlanNode;
    friend class TPlanPaintBox;
    void Arrange();
    int Place(TPlanNode* node, int row);
    void Compact(TPlanNode* node, int limit);
    void Paint(QPainter& painter);
    void PaintNode(QPainter& painter, const TPlanNode* node);
    void RepaintNode(const TPlanNode* node);
    void ShowHint(TPlanNode* node);
    void CancelHint();
    void SetCursorNumber(int number);
    TPlanNode* ColumnNode(int column, int row) const;

    std::vector<std::unique_ptr<TPlanNode>> FNodes;
    std::vector<TPlanNode*> FRoots;
    std::vector<std::vector<TPlanNode*>> FMatrix;
    QPointer<TImageList> FImages;
    QWidget* FPaintBox = nullptr;
    TPlanNode* FSelected = nullptr;
    TPlanMode FMode = pmNormal;
    int FNodeWidth = 16, FNodeHeight = 16;
    int FHorRange = 64, FVertRange = 32;
    bool FRootLine = false;
    int FUpdateCount = 0;
    bool FPressed = false, FDragging = false;
    QPoint FAnchor;
    TPlanNode* FHintNode = nullptr;
    int FCursor = crHandFree;
};

class TPlanTree : public TCustomPlanTree {
    Q_OBJECT
public:
    explicit TPlanTree(QWidget* parent = nullptr);
};

} // namespace harlock
