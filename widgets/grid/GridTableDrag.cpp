// Table views: grouping by dragging column headers into the group-by box (and
// grouped columns back onto the header), and the header drop-down's MRU items.
#include "widgets/grid/Grid.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>

namespace harlock {

namespace {

// GroupByBoxPositionAt counts this text's width between two captions, so it has to be the
// separator the group-by box shows, or drops land at the wrong place.
const QString kCaptionSeparator = QStringLiteral("  >  ");

// Turns a drag's data back into a column of this view. Data of another format, a text that is no
// number and an index outside the columns all give null, which the callers take as a drag that is
// not theirs.
TGridColumn* DraggedColumn(const TGridView* view, const QMimeData* data)
{
    if (!data || !data->hasFormat(TGridTableView::ColumnMimeType()))
        return nullptr;
    bool ok = false;
    const int index = QString::fromLatin1(data->data(TGridTableView::ColumnMimeType())).toInt(&ok);
    return ok && index >= 0 && index < view->ColumnCount() ? view->Column(index) : nullptr;
}

// The column travels as its index in decimal text rather than as a pointer, so DraggedColumn can
// check it. The caller hands the result to a QDrag, which then owns it.
QMimeData* ColumnMimeData(const TGridColumn* column)
{
    auto* data = new QMimeData;
    data->setData(TGridTableView::ColumnMimeType(), QByteArray::number(column->Index()));
    return data;
}

} // namespace

// Takes the column out of the grouped ones if it is there, puts it in at position and numbers them
// all anew from 0. With A, B, C grouped, C at position 0 gives C, A, B.
void TGridTableView::GroupByColumnAt(TGridColumn* column, int position)
{
    if (!column || column->View() != this)
        return;
    std::vector<TGridColumn*> grouped = GroupedColumns();
    std::erase(grouped, column);
    // Clamped after the column is taken out: with A and B grouped, moving B to position 2 finds
    // only A left, so 2 becomes 1 and the order stays A, B.
    position = std::clamp(position, 0, int(grouped.size()));
    grouped.insert(grouped.begin() + position, column);
    bool changed = false;
    for (size_t i = 0; i < grouped.size(); ++i)
        if (grouped[i]->FGroupIndex != int(i)) {
            // Set directly on the columns, so the view hears of the new grouping once, below, and
            // not at all when no index changed.
            grouped[i]->FGroupIndex = int(i);
            changed = true;
        }
    if (changed)
        GroupingChanged();
}

void TGridTableView::UngroupColumn(TGridColumn* column)
{
    if (!column || column->GroupIndex() < 0)
        return;
    // The grouped columns are read before the index is cleared; the rest are then renumbered
    // without a gap: A 0, B 1, C 2 without B becomes A 0, C 1.
    std::vector<TGridColumn*> grouped = GroupedColumns();
    std::erase(grouped, column);
    column->FGroupIndex = -1;
    for (size_t i = 0; i < grouped.size(); ++i)
        grouped[i]->FGroupIndex = int(i);
    GroupingChanged();
}

// The insert position for a drop at x: a caption's middle decides between before and after it.
// With captions 40 and 60 wide, a separator of 20 and the left edge at 0, x = 10 gives 0, x = 30
// gives 1 and x = 95 gives 2. An empty box gives 0.
int TGridTableView::GroupByBoxPositionAt(int x) const
{
    const std::vector<TGridColumn*> grouped = GroupedColumns();
    const QFontMetrics fm = FGroupBox->fontMetrics();
    int left = FGroupBox->contentsRect().left();
    for (size_t i = 0; i < grouped.size(); ++i) {
        const int w = fm.horizontalAdvance(grouped[i]->Caption());
        if (x < left + w / 2)
            return int(i);
        left += w + fm.horizontalAdvance(kCaptionSeparator);
    }
    return int(grouped.size());
}

void TGridTableView::StartColumnDrag(TGridColumn* column)
{
    if (!column)
        return;
    auto* drag = new QDrag(FTable->horizontalHeader());
    drag->setMimeData(ColumnMimeData(column));
    // Does not return until the drag is over; a drop on the box or the header is handled by
    // eventFilter meanwhile. Qt frees the drag object itself.
    drag->exec(Qt::MoveAction);
}

bool TGridTableView::GroupBoxEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Both have to be
        // accepted, or Qt delivers no drop.
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (DraggedColumn(this, e->mimeData())) {
            e->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        TGridColumn* column = DraggedColumn(this, e->mimeData());
        if (!column)
            return false;
        e->acceptProposedAction();
        GroupByColumnAt(column, GroupByBoxPositionAt(e->position().toPoint().x()));
        return true;
    }
    case QEvent::MouseButtonPress: {
        // A grouped column's caption dragged back out of the box.
        auto* e = static_cast<QMouseEvent*>(event);
        const std::vector<TGridColumn*> grouped = GroupedColumns();
        const int at = GroupByBoxPositionAt(e->position().toPoint().x());
        if (e->button() != Qt::LeftButton || grouped.empty())
            return false;
        TGridColumn* column = grouped[size_t(std::min(at, int(grouped.size()) - 1))];
        auto* drag = new QDrag(FGroupBox);
        drag->setMimeData(ColumnMimeData(column));
        drag->exec(Qt::MoveAction);
        return true;
    }
    default:
        return false;
    }
}

bool TGridTableView::eventFilter(QObject* watched, QEvent* event)
{
    // A control freed under the mouse still sends its leave event.
    if (FDestroying)
        return false;
    // What the box does not handle itself goes on to the base filter.
    if (watched == FGroupBox)
        return GroupBoxEvent(event) || TGridView::eventFilter(watched, event);
    if (IsNewItemEditorPart(watched)) {
        if (event->type() == QEvent::KeyPress && NewItemEditorKey(static_cast<QKeyEvent*>(event)))
            return true;
        // Focus moving inside the editor or to its drop-down keeps it open.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            !IsNewItemEditorPart(QApplication::focusWidget()))
            CommitNewItemEditor();
        return TGridView::eventFilter(watched, event);
    }
    if (watched == FTable->horizontalHeader()->viewport()) {
        // A grouped column dropped on the header is ungrouped.
        const QEvent::Type t = event->type();
        if (t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop) {
            // The enter and move events derive from QDropEvent, so the one cast fits all three.
            auto* e = static_cast<QDropEvent*>(event);
            TGridColumn* column = DraggedColumn(this, e->mimeData());
            // A column that is not grouped is left to the header's own handling.
            if (!column || column->GroupIndex() < 0)
                return false;
            e->acceptProposedAction();
            // Enter and move only accept the drag; the grouping changes at the drop.
            if (t == QEvent::Drop)
                UngroupColumn(column);
            return true;
        }
    }
    return TGridView::eventFilter(watched, event);
}

// Puts a filter value at the front of the column's recent items. Only equal and not-equal
// conditions with a text are kept, and only with the option on.
void TGridTableView::RememberColumnValue(TGridColumn* column, TGridFilterOperator op,
                                         const QVariant& value, const QString& text)
{
    if (!Options().ColumnMRUItemsList || (op != foEqual && op != foNotEqual) || text.isEmpty())
        return;
    const QString field = column->FieldName();
    // The operator is not compared, so "equals Rome" and "does not equal Rome" share one entry,
    // the newer one.
    std::erase_if(FColumnMRU,
                  [&](const TColumnMRU& m) { return m.FieldName == field && m.Text == text; });
    FColumnMRU.insert(FColumnMRU.begin(), {field, op, value, text});
    // The list holds all columns together, newest first; the counter rises only on this field's
    // entries, so other columns lose nothing. With a limit of 2, Rome and Oslo plus a new Bonn
    // leave Bonn and Rome. The counter is captured by reference because erase_if may copy the
    // lambda.
    int kept = 0;
    std::erase_if(FColumnMRU, [&](const TColumnMRU& m) {
        return m.FieldName == field && ++kept > std::max(Options().ColumnMRUItemsListCount, 0);
    });
}

// Newest first, as RememberColumnValue inserts at the front. Without a column the list is empty.
QStringList TGridTableView::ColumnMRUTexts(const TGridColumn* column) const
{
    QStringList texts;
    if (column)
        for (const TColumnMRU& m : FColumnMRU)
            if (m.FieldName == column->FieldName())
                texts << m.Text;
    return texts;
}

} // namespace harlock
