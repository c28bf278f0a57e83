/*
 * Adapts a QScintilla editor and a Qt item view to the interfaces of the search engine. For the
 * editor, character offsets go in through BytePos and come out through CharPos, because Scintilla
 * counts UTF-8 bytes. For the view, Collect flattens the model into FRows, and a node is a
 * position in that list counted from 1, with 0 for no node. FocusedNode rebuilds the list, while
 * FirstNode and LastNode build it when it is empty, so node numbers are good until the next
 * rebuild.
 */
#include "shell/SearchTargets.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTreeView>

#include <Qsci/qsciscintilla.h>

namespace harlock {

// ---- TScintillaSearchMemo

TScintillaSearchMemo::TScintillaSearchMemo(QsciScintilla* editor, bool selectSearchResult)
    : FEditor(editor), FSelectSearchResult(selectSearchResult)
{
    editor->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, SearchIndicator, QsciScintilla::INDIC_ROUNDBOX);
    editor->markerDefine(QsciScintilla::Background, LineMarker);
}

QString TScintillaSearchMemo::Text() const
{
    return FEditor->text();
}

// Encodes the text before charPos and counts its bytes: in "aéb" character 2 is byte 3. The text
// is fetched anew for each call, so the cost grows with the document.
long TScintillaSearchMemo::BytePos(int32_t charPos) const
{
    return long(FEditor->text().left(charPos).toUtf8().size());
}

// The reverse of BytePos: byte 3 of "aéb" gives character 2. bytePos has to lie between two whole
// characters.
int32_t TScintillaSearchMemo::CharPos(long bytePos) const
{
    return int32_t(QString::fromUtf8(FEditor->bytes(0, int(bytePos)).constData(), int(bytePos)).size());
}

int32_t TScintillaSearchMemo::CaretPos() const
{
    return CharPos(FEditor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS));
}

void TScintillaSearchMemo::SetCaretPos(int32_t pos)
{
    const long byte = BytePos(pos);
    FEditor->SendScintilla(QsciScintilla::SCI_GOTOPOS, byte);
}

int32_t TScintillaSearchMemo::SelStart() const
{
    return CharPos(FEditor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
}

// Both ends are converted before the subtraction, since a difference in bytes would be too long: a
// selected é is 2 bytes but length 1.
int32_t TScintillaSearchMemo::SelLength() const
{
    return CharPos(FEditor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND)) - SelStart();
}

void TScintillaSearchMemo::Select(int32_t start, int32_t length)
{
    FEditor->SendScintilla(QsciScintilla::SCI_SETSEL, BytePos(start), BytePos(start + length));
}

QString TScintillaSearchMemo::WordAtCaret() const
{
    int line = 0, index = 0;
    FEditor->getCursorPosition(&line, &index);
    return FEditor->wordAtLineIndex(line, index);
}

void TScintillaSearchMemo::MarkSearchResult(int32_t start, int32_t length)
{
    const long from = BytePos(start);
    // The fill below acts on the current indicator, so it is chosen first; the fill length is in
    // bytes, hence the difference of two byte positions.
    FEditor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, SearchIndicator);
    FEditor->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, from, BytePos(start + length) - from);
}

void TScintillaSearchMemo::ClearSearchMarks()
{
    FEditor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, SearchIndicator);
    FEditor->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0L,
                           FEditor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
}

void TScintillaSearchMemo::MarkLine(int32_t pos)
{
    const long line = FEditor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, BytePos(pos));
    FEditor->markerAdd(int(line), LineMarker);
}

// Works through Scintilla's target range, so nothing has to be selected. The byte count is passed
// along, so a zero character does not cut the text short.
void TScintillaSearchMemo::ReplaceRange(int32_t start, int32_t length, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    FEditor->SendScintilla(QsciScintilla::SCI_SETTARGETSTART, BytePos(start));
    FEditor->SendScintilla(QsciScintilla::SCI_SETTARGETEND, BytePos(start + length));
    FEditor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
}

// Opens an undo group that EndUpdate closes, so the replacements between them are undone in one
// step.
void TScintillaSearchMemo::BeginUpdate()
{
    FEditor->beginUndoAction();
}

void TScintillaSearchMemo::EndUpdate()
{
    FEditor->endUndoAction();
}

void TScintillaSearchMemo::Repaint()
{
    FEditor->viewport()->update();
}

void TScintillaSearchMemo::SetFocus()
{
    FEditor->setFocus();
}

// ---- TItemViewSearchTree

TItemViewSearchTree::TItemViewSearchTree(QAbstractItemView* view) : FView(view) {}

void TItemViewSearchTree::Collect() const
{
    FRows.clear();
    QAbstractItemModel* model = FView ? FView->model() : nullptr;
    if (!model)
        return;
    // Depth-first, parents before their children.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        // A model that loads on demand gives the rows it has so far, as nothing is fetched here.
        // For A with children B and C, then D, the nodes are A 1, B 2, C 3, D 4.
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex row = model->index(r, 0, parent);
            FRows << QPersistentModelIndex(row);
            walk(row);
        }
    };
    walk(QModelIndex());
}

ISearchTree::Node TItemViewSearchTree::NodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return 0;
    const QModelIndex first = index.siblingAtColumn(0);
    const qsizetype at = FRows.indexOf(QPersistentModelIndex(first));
    return at < 0 ? 0 : Node(at + 1);
}

// Node 1 is FRows[0]. Node 0, a number past the end and a row removed since Collect all give an
// invalid index.
QModelIndex TItemViewSearchTree::IndexOf(Node node) const
{
    return node >= 1 && qsizetype(node) <= FRows.size() ? QModelIndex(FRows[qsizetype(node) - 1]) : QModelIndex();
}

ISearchTree::Node TItemViewSearchTree::FocusedNode() const
{
    Collect();
    return NodeOf(FView->currentIndex());
}

ISearchTree::Node TItemViewSearchTree::FirstNode() const
{
    if (FRows.isEmpty())
        Collect();
    return FRows.isEmpty() ? 0 : 1;
}

ISearchTree::Node TItemViewSearchTree::LastNode() const
{
    if (FRows.isEmpty())
        Collect();
    return Node(FRows.size());
}

ISearchTree::Node TItemViewSearchTree::NextNode(Node node) const
{
    return qsizetype(node) < FRows.size() ? node + 1 : 0;
}

ISearchTree::Node TItemViewSearchTree::PrevNode(Node node) const
{
    return node > 1 ? node - 1 : 0;
}

QString TItemViewSearchTree::NodeText(Node node, int32_t column) const
{
    const QModelIndex index = IndexOf(node);
    return index.isValid() ? index.siblingAtColumn(column).data(Qt::DisplayRole).toString() : QString();
}

int32_t TItemViewSearchTree::SelectedCount() const
{
    return FView && FView->selectionModel() ? int32_t(FView->selectionModel()->selectedRows().size()) : 0;
}

bool TItemViewSearchTree::InSelection(Node node) const
{
    QItemSelectionModel* selection = FView ? FView->selectionModel() : nullptr;
    if (!selection)
        return false;
    // A node is also inside the selection when an ancestor is selected: with A selected, its child
    // B counts too.
    for (QModelIndex i = IndexOf(node); i.isValid(); i = i.parent())
        if (selection->isRowSelected(i.row(), i.parent()))
            return true;
    return false;
}

void TItemViewSearchTree::ShowNode(Node node)
{
    const QModelIndex index = IndexOf(node);
    if (!index.isValid())
        return;
    // The list includes rows of collapsed branches, so the ancestors are expanded first; a plain
    // list view fails the cast and skips this.
    if (auto* tree = qobject_cast<QTreeView*>(FView.data()))
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            tree->expand(p);
    // The explicit selection after this call leaves the whole row selected, and nothing else,
    // whatever the view's own selection behaviour.
    FView->setCurrentIndex(index);
    FView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FView->scrollTo(index);
}

void TItemViewSearchTree::SetFocus()
{
    FView->setFocus();
}

} // namespace harlock
