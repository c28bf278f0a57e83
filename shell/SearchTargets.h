#pragma once

#include "foundation/util/CommonClasses.h"

#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;
class QsciScintilla;

namespace harlock {

// The find and replace engine on a QScintilla editor. Positions cross over
// between the engine's character offsets and the editor's UTF-8 byte offsets.
class TScintillaSearchMemo : public ISearchMemo {
public:
    static constexpr int SearchIndicator = 8;
    static constexpr int LineMarker = 20;

    explicit TScintillaSearchMemo(QsciScintilla* editor, bool selectSearchResult = true);

    QString Text() const override;
    int32_t CaretPos() const override;
    void SetCaretPos(int32_t pos) override;
    int32_t SelStart() const override;
    int32_t SelLength() const override;
    void Select(int32_t start, int32_t length) override;
    QString WordAtCaret() const override;
    void MarkSearchResult(int32_t start, int32_t length) override;
    void ClearSearchMarks() override;
    void MarkLine(int32_t pos) override;
    void ReplaceRange(int32_t start, int32_t length, const QString& text) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void Repaint() override;
    void SetFocus() override;
    bool SelectSearchResult() const override { return FSelectSearchResult; }
    void SetSelectSearchResult(bool on) { FSelectSearchResult = on; }

    long BytePos(int32_t charPos) const;
    int32_t CharPos(long bytePos) const;

private:
    QPointer<QsciScintilla> FEditor;
    bool FSelectSearchResult;
};

// The engine on a tree or list view: every row of the model in depth-first
// order, collapsed branches included.
class TItemViewSearchTree : public ISearchTree {
public:
    explicit TItemViewSearchTree(QAbstractItemView* view);

    Node FocusedNode() const override;
    Node FirstNode() const override;
    Node LastNode() const override;
    Node NextNode(Node node) const override;
    Node PrevNode(Node node) const override;
    QString NodeText(Node node, int32_t column) const override;
    int32_t SelectedCount() const override;
    bool InSelection(Node node) const override;
    void ShowNode(Node node) override;
    void SetFocus() override;

    QModelIndex IndexOf(Node node) const;

private:
    void Collect() const;
    Node NodeOf(const QModelIndex& index) const;

    QPointer<QAbstractItemView> FView;
    mutable QList<QPersistentModelIndex> FRows;
};

} // namespace harlock
