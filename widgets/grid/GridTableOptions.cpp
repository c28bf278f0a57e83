// View options of table views: incremental search, rows as high as their text,
// the quick column customization list and the new-item row.
#include "widgets/grid/Grid.h"

#include "widgets/core/UpdateLock.h"

#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace harlock {

// ---------------------------------------------------------------- incremental search

bool TGridView::IncSearchFrom(int startRow, const QString& text, bool forward)
{
    QAbstractItemModel* m = ViewModel();
    TGridColumn* column = FocusedColumn();
    if (!m || text.isEmpty())
        return false;
    // With no focused column the first column is searched.
    const int column0 = column ? column->Index() : 0;
    const int rows = m->rowCount();
    // Visits each row once, beginning with startRow and wrapping at the ends. With 5 rows and
    // start 3, forward goes 3, 4, 0, 1, 2 and backward 3, 2, 1, 0, 4; adding rows keeps the
    // backward value from going negative. With no rows the loop does not run, so nothing is
    // divided by zero.
    for (int i = 0; i < rows; ++i) {
        const int row = forward ? (startRow + i) % rows : (startRow - i + rows) % rows;
        // Rows without a record, such as group rows, cannot be found.
        if (RecordOfRow(row) < 0)
            continue;
        const QModelIndex index = m->index(row, column0);
        // A null cell is passed over, whatever text it shows for null.
        if (index.data(TDataSetTableModel::NullRole).toBool())
            continue;
        if (index.data(Qt::DisplayRole).toString().startsWith(text, Qt::CaseInsensitive)) {
            ItemView()->setCurrentIndex(index);
            ItemView()->scrollTo(index);
            return true;
        }
    }
    return false;
}

// Starts at the current row itself, so adding a letter to the search text keeps the cursor where
// it is while that row still matches.
bool TGridView::IncSearch(const QString& text)
{
    const QModelIndex cur = ItemView()->currentIndex();
    if (!IncSearchFrom(cur.isValid() ? cur.row() : 0, text, true))
        return false;
    // Kept only after a hit: a text that was not found leaves the previous one for IncSearchNext.
    FIncSearchText = text;
    return true;
}

bool TGridView::IncSearchNext(bool forward)
{
    if (FIncSearchText.isEmpty())
        return false;
    const QModelIndex cur = ItemView()->currentIndex();
    const int rows = ViewModel() ? ViewModel()->rowCount() : 0;
    if (rows == 0)
        return false;
    // One row further in the search direction, wrapping: with 5 rows, row 4 goes forward to 0 and
    // row 0 back to 4. IncSearchFrom goes all the way round, so the current row is tried last, and
    // a sole match finds itself again.
    const int from = cur.isValid() ? (forward ? cur.row() + 1 : cur.row() - 1 + rows) % rows : 0;
    return IncSearchFrom(from, FIncSearchText, forward);
}

// ---------------------------------------------------------------- row heights

void TGridTable::ScheduleRowHeights()
{
    // The option is tested here only; AdjustRowHeights measures whenever it is called.
    if (FView->Options().CellAutoHeight)
        PostOnce(this, FAdjustPending, [this] { AdjustRowHeights(); });
}

// Gives the rows now in the viewport the height of their tallest wrapped cell, and no less than
// the default height. Rows out of sight are not measured, which keeps the cost down to what is
// shown.
void TGridTable::AdjustRowHeights()
{
    if (!model() || FAdjusting)
        return;
    // Resizing rows can lead back here through the table's own events; the flag ends such a nested
    // call at once.
    FAdjusting = true;
    QHeaderView* v = verticalHeader();
    const int base = v->defaultSectionSize();
    const QFontMetrics fm = fontMetrics();
    const int maxLines = FView->Options().CellTextMaxLineCount;
    // Rows measured change which rows are shown: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        const int first = rowAt(0);
        if (first < 0)
            break;
        // No row at the lower edge means the rows end above it, so the last row of the model is
        // taken.
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = model()->rowCount() - 1;
        bool changed = false;
        for (int row = first; row <= last; ++row) {
            int height = base;
            // Rows without a record keep the default height.
            if (FView->RecordOfRow(row) >= 0)
                for (TGridColumn* c : FView->Columns()) {
                    if (isColumnHidden(c->Index()))
                        continue;
                    const QModelIndex i = model()->index(row, c->Index());
                    if (i.data(TDataSetTableModel::NullRole).toBool())
                        continue;
                    const QString text = i.data(Qt::DisplayRole).toString();
                    if (text.isEmpty())
                        continue;
                    // The rectangle is as good as endless in height, so the wrapped text is
                    // measured in full; the width is kept at 8 or more so that a very narrow
                    // column still has room to wrap in.
                    const QRect r = fm.boundingRect(
                        QRect(0, 0, std::max(columnWidth(c->Index()) - 6, 8), 1 << 20),
                        Qt::TextWordWrap, text);
                    // Rounded up to whole lines: a text 35 high with a line spacing of 16 gives
                    // (35 + 15) / 16 = 3 lines. With a limit of 2 lines the row becomes 2 * 16 + 6
                    // = 38 high.
                    int lines = std::max(1, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
                    if (maxLines > 0)
                        lines = std::min(lines, maxLines);
                    height = std::max(height, lines * fm.lineSpacing() + 6);
                }
            // Only a real difference counts as a change; otherwise every call would run through
            // all four rounds.
            if (rowHeight(row) != height) {
                v->resizeSection(row, height);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    FAdjusting = false;
}

// ---------------------------------------------------------------- quick customization

void TGridTableView::PlaceQuickButton()
{
    if (!FQuickButton)
        return;
    const int f = FTable->frameWidth();
    const int width = FTable->verticalHeader()->width();
    // The new-item row's part of the corner marks the record being inserted.
    const int extra =
        IndicatorMark(-1) == imInserting && Options().Indicator ? NewItemRowHeight() : 0;
    // The new-item row is the lowest strip of the header, so the mark takes the lowest part of the
    // corner and the button the rest. With a header 44 high, a strip of 20 and a frame of 1, the
    // mark starts at 25 and the button is 24 high.
    FNewItemMark->setVisible(extra > 0);
    if (extra > 0) {
        FNewItemMark->setGeometry(f, f + FTable->horizontalHeader()->height() - extra, width,
                                  extra);
        FNewItemMark->raise();
        FNewItemMark->update();
    }
    const bool shown = Options().QuickCustomization && Options().Indicator;
    FQuickButton->setVisible(shown);
    // Without it the corner selects everything, as a table's corner does.
    FTable->setCornerButtonEnabled(!shown);
    if (!shown)
        return;
    FQuickButton->setGeometry(f, f, width, FTable->horizontalHeader()->height() - extra);
    FQuickButton->raise();
}

// A negative row means the new-item row; others are rows of the table. The dataset's state is
// looked at before the focus, so the mark follows the record being worked on even when another row
// has the focus.
TGridTableView::TIndicatorMark TGridTableView::IndicatorMark(int row) const
{
    const TDataSetState state = FDataSet && FDataSet->Active() ? FDataSet->State() : dsInactive;
    if (row < 0)
        return state == dsInsert && NewItemRowShown() ? imInserting : imNone;
    // The new-item row carries the mark of the insert, so no row of the table gets one.
    if (state == dsInsert && NewItemRowShown())
        return imNone;
    if (state == dsEdit) {
        // The record the dataset edits, wherever the focus is.
        const int edited = RowOfRecord(FDataSet->CurrentRow());
        // When the edited record has no row in the view, the focused row is marked as editing
        // further down.
        if (edited >= 0)
            return row == edited ? imEditing : imNone;
    }
    const QModelIndex cur = FTable->currentIndex();
    if (!cur.isValid() || cur.row() != row)
        return imNone;
    // Inserting comes up here only when the new-item row is not shown.
    return state == dsEdit ? imEditing : state == dsInsert ? imInserting : imFocused;
}

// A popup with a check box per column, in the order shown; a click shows or hides the column at
// once. The popup deletes itself when closed, and the next call deletes FQuickList first, so that
// pointer has to read null once the popup is gone.
QListWidget* TGridTableView::ShowQuickCustomization()
{
    delete FQuickList;
    auto* list = new QListWidget(FTable);
    FQuickList = list;
    list->setObjectName(QStringLiteral("QuickCustomization"));
    list->setWindowFlags(Qt::Popup);
    list->setAttribute(Qt::WA_DeleteOnClose);
    std::vector<TGridColumn*> columns = Columns();
    std::stable_sort(columns.begin(), columns.end(),
                     [](TGridColumn* a, TGridColumn* b) { return a->Position() < b->Position(); });
    for (TGridColumn* c : columns) {
        auto* item = new QListWidgetItem(c->Caption(), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(c->Visible() ? Qt::Checked : Qt::Unchecked);
        // The items are in display order, so each carries its column's index for the handler
        // below.
        item->setData(Qt::UserRole, c->Index());
    }
    // Disables the item of the last shown column, so the user cannot hide them all, and enables it
    // again once a second column is shown.
    auto update = [this, list] {
        int shown = 0;
        for (TGridColumn* c : Columns())
            shown += c->Visible() ? 1 : 0;
        // Changing an item's flags makes the list send itemChanged, which would call the handler
        // below and this again.
        const QSignalBlocker block(list);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const bool last = shown == 1 && item->checkState() == Qt::Checked;
            item->setFlags(last ? Qt::NoItemFlags : (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
        }
    };
    update();
    connect(list, &QListWidget::itemChanged, this, [this, update](QListWidgetItem* item) {
        const int index = item->data(Qt::UserRole).toInt();
        // The index was stored when the popup opened, and the view may have fewer columns by now.
        if (index < 0 || index >= ColumnCount())
            return;
        Column(index)->SetVisible(item->checkState() == Qt::Checked);
        update();
    });
    // With 12 columns and a row count of 8 the popup is 8 rows high and scrolls; the width below
    // leaves room for the scroll bar. An option of 0 or less still gives one row.
    const int rows = std::min(list->count(), std::max(Options().QuickCustomizationRowCount, 1));
    const int rowHeight = std::max(list->sizeHintForRow(0), 1);
    list->resize(
        std::max(list->sizeHintForColumn(0) + 24 + list->verticalScrollBar()->sizeHint().width(),
                 120),
        rows * rowHeight + 2 * list->frameWidth());
    list->move(FQuickButton->mapToGlobal(QPoint(0, FQuickButton->height())));
    list->show();
    return list;
}

// ---------------------------------------------------------------- new-item row

bool TGridTableView::NewItemRowShown() const
{
    // Without the option the row shows up only while a record is inserted.
    return IsRoot() && FDataSet && FDataSet->Active() && !ReadOnlyMark() && FDataSet->CanModify() &&
           (Options().NewItemRow || FDataSet->State() == dsInsert);
}

void TGridTableView::DataSetStateChanged()
{
    const bool inserting = FDataSet && FDataSet->State() == dsInsert;
    // The insert was posted or cancelled, so the editor is closed without writing its value.
    if (!inserting)
        CloseNewItemEditor();
    FTable->verticalHeader()->viewport()->update();
    PlaceQuickButton();
    // With the option on, the row keeps its place and height whatever the state, so a repaint will
    // do, and no cell is opened from here.
    if (Options().NewItemRow) {
        FTable->horizontalHeader()->viewport()->update();
        return;
    }
    // Otherwise the row comes and goes with the insert and the header's height changes with it, so
    // the table has to lay itself out again. It is called by name because updateGeometries is
    // protected.
    QMetaObject::invokeMethod(FTable, "updateGeometries");
    FTable->horizontalHeader()->updateGeometry();
    FTable->horizontalHeader()->viewport()->update();
    if (!inserting || !NewItemRowShown())
        return;
    // The record's first cell opens once the insert has run its course (the
    // caller may fill fields first); the focused column when it can be edited.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // This runs later from the event loop: the insert may be over by then, or StartNewItem
            // may have opened a cell, which is left alone.
            if (!FDataSet || FDataSet->State() != dsInsert || FNewItemEditor)
                return;
            const auto editable = [](TGridColumn* c) {
                return c && c->Visible() && c->Field() && !c->Field()->ReadOnly() && !c->Properties().ReadOnly;
            };
            TGridColumn* column = editable(FocusedColumn()) ? FocusedColumn() : nullptr;
            QHeaderView* h = FTable->horizontalHeader();
            // Goes through the header in visual order, so the leftmost editable column is taken.
            // If there is none, column stays null and EditNewItemCell opens nothing.
            for (int v = 0; v < h->count() && !column; ++v) {
                const int logical = h->logicalIndex(v);
                if (!h->isSectionHidden(logical) && logical < ColumnCount() && editable(Column(logical)))
                    column = Column(logical);
            }
            QMetaObject::invokeMethod(FTable, "updateGeometries");
            EditNewItemCell(column);
        },
        Qt::QueuedConnection);
}

// 0 while the row is hidden, so PlaceQuickButton and others can subtract it from the header's
// height.
int TGridTableView::NewItemRowHeight() const
{
    return NewItemRowShown() ? FTable->verticalHeader()->defaultSectionSize() : 0;
}

QString TGridTableView::NewItemRowText(const TGridColumn* column) const
{
    if (!column || !FDataSet)
        return QString();
    if (FDataSet->State() == dsInsert) {
        TField* f = column->Field();
        return !f || f->IsNull() ? QString() : f->DisplayText();
    }
    return QString();
}

// Begins a new record, or goes on with the one being inserted, and opens the cell of column. False
// means that the row is not shown or the insert failed. A handler in OnNewItemRow that answers
// true takes the place of all this.
bool TGridTableView::StartNewItem(TGridColumn* column)
{
    if (!NewItemRowShown())
        return false;
    if (OnNewItemRow && OnNewItemRow(*this, column))
        return true;
    if (FDataSet->State() != dsInsert) {
        try {
            // Appending fetches every row first: while rows are still to come
            // (grid mode) the record is inserted where the focus is instead.
            if (FDataSet->AllFetched())
                FDataSet->Append();
            else
                FDataSet->Insert();
        } catch (const Exception& e) {
            // The error goes to the control's queue instead of out of this call, which may be
            // running inside an event handler.
            if (TGridControl* control = Control())
                control->QueueError(this, e.Message());
            return false;
        }
    }
    FTable->horizontalHeader()->viewport()->update();
    EditNewItemCell(column);
    return true;
}

void TGridTableView::EditNewItemCell(TGridColumn* column)
{
    // Comes before the checks, so the value of the cell left behind is written even when the new
    // column cannot be edited.
    CommitNewItemEditor();
    if (!column || !column->Field() || !FDataSet || FDataSet->State() != dsInsert ||
        column->Field()->ReadOnly() || column->Properties().ReadOnly)
        return;
    QHeaderView* h = FTable->horizontalHeader();
    const int rowHeight = NewItemRowHeight();
    const TEditProperties properties = column->EditorProperties();
    QWidget* editor = CreateEditor(properties, h->viewport());
    FNewItemEditor = editor;
    editor->setObjectName(QStringLiteral("NewItemEditor"));
    editor->setAutoFillBackground(true);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setFrame(false);
    // The editor is a child of the header's viewport and covers the column's part of the lowest
    // strip: with a header 44 high and a row of 20 it starts at 24.
    editor->setGeometry(h->sectionViewportPosition(column->Index()), h->height() - rowHeight,
                        h->sectionSize(column->Index()), rowHeight);
    if (TEditValue* ev = EditValueOf(editor))
        ev->SetEditValue(EditValueFromField(*column->Field(), properties.Kind, properties.FloatValue));
    // The only record of which column the editor belongs to; CommitNewItemEditor and
    // NewItemEditorKey read it back.
    editor->setProperty("harlockColumn", column->Index());
    // Keys typed into an editor's inner parts (a spin edit's text, a list's line) count too.
    editor->installEventFilter(this);
    for (QWidget* part : editor->findChildren<QWidget*>())
        part->installEventFilter(this);
    editor->show();
    editor->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        spin->selectAll();
}

// Also asked where the focus went, so moving between the editor's inner widgets does not commit
// it. isAncestorOf does not reach into other windows, which is why eventFilter tests the popup
// reason separately. A null object gives false.
bool TGridTableView::IsNewItemEditorPart(QObject* object) const
{
    QWidget* editor = FNewItemEditor;
    auto* widget = qobject_cast<QWidget*>(object);
    return editor && widget && (widget == editor || editor->isAncestorOf(widget));
}

// Takes the editor away without writing its value; CommitNewItemEditor is the one that writes.
void TGridTableView::CloseNewItemEditor()
{
    QWidget* editor = FNewItemEditor;
    if (!editor)
        return;
    // Cleared before hide(), which takes the focus away: the FocusOut would otherwise find the
    // editor still in place and commit it.
    FNewItemEditor = nullptr;
    editor->removeEventFilter(this);
    for (QWidget* part : editor->findChildren<QWidget*>())
        part->removeEventFilter(this);
    editor->hide();
    // This can run inside one of the editor's own events, so it must outlive the call.
    // CommitNewItemEditor also reads its value after closing it.
    editor->deleteLater();
}

void TGridTableView::CommitNewItemEditor()
{
    QWidget* editor = FNewItemEditor;
    if (!editor)
        return;
    const int index = editor->property("harlockColumn").toInt();
    // Closed before the field is written, so that events caused by the write or by an error
    // message cannot commit the same editor twice.
    CloseNewItemEditor();
    TEditValue* ev = EditValueOf(editor);
    if (!ev || !FDataSet || FDataSet->State() != dsInsert || index < 0 || index >= ColumnCount() ||
        !Column(index)->Field())
        return;
    // A text the editor refused (its reason shown) writes nothing: the field keeps its value.
    if (!ev->EditError().isEmpty())
        return;
    TGridColumn* column = Column(index);
    try {
        // A value the field refuses is reported through the control; the editor is already closed
        // by then.
        SetFieldFromEditValue(*column->Field(), ev->EditValue(), column->Properties().Kind,
                              column->Properties().FloatValue);
    } catch (const Exception& e) {
        if (TGridControl* control = Control())
            control->QueueError(this, e.Message());
    }
    FTable->horizontalHeader()->viewport()->update();
}

// True means that the key was handled and does not reach the editor; with any key not listed here
// the editor works as usual.
bool TGridTableView::NewItemEditorKey(QKeyEvent* event)
{
    QWidget* editor = FNewItemEditor;
    if (!editor)
        return false;
    // Read now, as committing the editor further down clears FNewItemEditor.
    const int index = editor->property("harlockColumn").toInt();
    switch (event->key()) {
    case Qt::Key_Escape:
        // Closes the editor and drops the new record.
        CloseNewItemEditor();
        // With the editor closed first, the text typed last is dropped along with the record.
        if (FDataSet && FDataSet->State() == dsInsert)
            FDataSet->Cancel();
        FTable->horizontalHeader()->viewport()->update();
        FTable->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: {
        // A text the editor cannot take keeps it open, with the reason.
        if (TEditValue* ev = EditValueOf(editor); ev && !ev->EditError().isEmpty()) {
            if (TGridControl* control = Control())
                control->QueueError(this, ev->EditError());
            return true;
        }
        // The next shown column; past the last one (or with Ctrl) the record is posted.
        CommitNewItemEditor();
        QHeaderView* h = FTable->horizontalHeader();
        TGridColumn* next = nullptr;
        // Follows the visual order, so moved columns are visited as the user sees them. With A, B,
        // C shown and the field of B read-only, Enter in A goes to C and Enter in C posts. With
        // Ctrl the search is left out, next stays null and the record is posted from any column.
        if (!(event->modifiers() & Qt::ControlModifier))
            for (int v = h->visualIndex(index) + 1; v < h->count() && !next; ++v) {
                const int logical = h->logicalIndex(v);
                if (!h->isSectionHidden(logical) && logical < ColumnCount() &&
                    Column(logical)->Field() && !Column(logical)->Field()->ReadOnly())
                    next = Column(logical);
            }
        if (next) {
            EditNewItemCell(next);
            return true;
        }
        try {
            // The state is asked again, since writing the last value may have ended the insert.
            if (FDataSet && FDataSet->State() == dsInsert)
                FDataSet->Post();
        } catch (const Exception& e) {
            if (TGridControl* control = Control())
                control->QueueError(this, e.Message());
        }
        h->viewport()->update();
        FTable->setFocus();
        return true;
    }
    default:
        return false;
    }
}

} // namespace harlock
