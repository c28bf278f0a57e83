/*
 * Lets the user put the columns of one table into a new order with two buttons or by dragging. The
 * database and TableName must be set before the dialog shows, because FormShow fills the rows from
 * the table they lead to. Button clicks and drops both end in MoveRow, which changes only the
 * list. The table comes in again in done: for an accepted dialog it compares the rows with the
 * table's columns and hands a changed order to ApplyColumnOrder.
 */
#include "subeditors/BaseReorderColumnsF.h"

#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "shell/BaseDBDependF.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

constexpr int UpImage = 54;
constexpr int DownImage = 55;

// Falls back to the desktop theme's icon when the image module, its menu list or the picture at
// that index is not there, so the buttons, which have no text, still have a source for a picture.
QIcon MenuIcon(int index, const char* theme)
{
    if (TdmImages* images = dmImages(); images && images->MenuImages) {
        const QPixmap picture = images->MenuImages->Pixmap(index);
        if (!picture.isNull())
            return QIcon(picture);
    }
    return QIcon::fromTheme(QString::fromLatin1(theme));
}

} // namespace

TfmBaseReorder::TfmBaseReorder(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmBaseReorder"));
    setWindowTitle(QStringLiteral("Reorder Fields"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
    resize(325, 390);
    setMinimumSize(310, 390);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    tlColumns = new TcxTreeList(this, QStringLiteral("tlColumns"));
    tlColumnsName = tlColumns->CreateColumn(QStringLiteral("Field Name"), QStringLiteral("tlColumnsName"));
    tlColumnsType = tlColumns->CreateColumn(QStringLiteral("Data Type"), QStringLiteral("tlColumnsType"));
    tlColumnsType->SetVisible(false);
    tlColumns->setRootIsDecorated(false);
    tlColumns->SetEditing(false);
    // Sorting stays off because a row's position is the result of the dialog: RowNames reads the
    // order straight from the rows.
    tlColumns->setSortingEnabled(false);
    tlColumns->header()->setStretchLastSection(true);
    tlColumns->setDragEnabled(true);
    tlColumns->setAcceptDrops(true);
    tlColumns->setDragDropMode(QAbstractItemView::InternalMove);
    if (TdmImages* images = dmImages())
        tlColumns->SetImages(images->ImageList);
    // The list asks here whether a drop is allowed and reports the drop through OnMoveTo; both
    // handlers work on this form's rows, so a drop takes the same path as the buttons.
    tlColumns->OnDragOverNodes = [this](TcxTreeList*, const QList<TcxTreeListNode*>& nodes,
                                        TcxTreeListNode* target,
                                        bool& accept) { tlColumnsDragOver(nodes, target, accept); };
    tlColumns->OnMoveTo = [this](TcxTreeList*, const QList<TcxTreeListNode*>& nodes,
                                 TcxTreeListNode* target) { tlColumnsMoveTo(nodes, target); };
    box->addWidget(tlColumns, 1);

    paButtons = Named("paButtons", new QWidget(this));
    paButtons->setMinimumWidth(310);
    auto* row = new QHBoxLayout(paButtons);
    row->setContentsMargins(0, 4, 0, 0);
    buUp = Named("buUp", new QPushButton(MenuIcon(UpImage, "go-up"), {}, paButtons));
    buDown = Named("buDown", new QPushButton(MenuIcon(DownImage, "go-down"), {}, paButtons));
    for (QPushButton* button : {buUp, buDown}) {
        button->setFixedSize(26, 25);
        // A push button in a dialog is auto-default unless told otherwise, and Enter could then
        // move a row instead of confirming the dialog.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(paButtons);
    row->addWidget(frmOkCancel);
    box->addWidget(paButtons);
    connect(buUp, &QPushButton::clicked, this, &TfmBaseReorder::buUpClick);
    connect(buDown, &QPushButton::clicked, this, &TfmBaseReorder::buDownClick);
    InitHelpContext();
}

void TfmBaseReorder::SetDatabase(TIFDatabase* database)
{
    FDatabase = database;
    AdjustControlsToServer(this, database, false);
}

TIFDatabase* TfmBaseReorder::Database() const
{
    // The pointer is held as a QPointer to QObject, which turns null when the database is
    // destroyed; the cast back then gives null, and FindTable and done test for that.
    return static_cast<TIFDatabase*>(FDatabase.data());
}

TIFTable* TfmBaseReorder::FindTable()
{
    TIFDatabase* db = Database();
    if (!db)
        return nullptr;
    TIFTable* table = nullptr;
    RunModelWork(db, [&] { table = db->FindTable(TableName.toUtf8(), true); }, {}, this);
    return table;
}

void TfmBaseReorder::FillRows()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The old rows are cleared first, so a second fill does not double them. With no database or
    // table the list stays empty.
    tlColumns->BeginUpdate();
    tlColumns->Clear();
    if (TIFTable* table = FindTable()) {
        TIFFields* fields = table->GetFields();
        for (int32_t i = 0; i < fields->Count(); ++i) {
            TIFField* field = fields->GetItem(i);
            TcxTreeListNode* node = tlColumns->Add();
            node->SetTexts(0, QString::fromUtf8(field->GetName()));
            QString type;
            GetColumnTypeText(field, type);
            if (!type.isEmpty()) {
                node->SetTexts(1, type);
                // One column with a type text is enough to show the type column; it starts hidden
                // and stays so when GetColumnTypeText leaves each text empty.
                tlColumnsType->SetVisible(true);
            }
            node->SetImageIndex(ColumnImage);
            node->SetSelectedIndex(ColumnImage);
        }
    }
    tlColumns->EndUpdate();
    QApplication::restoreOverrideCursor();
}

void TfmBaseReorder::FormShow()
{
    TBaseForm::FormShow();
    FillRows();
}

// The nodes stay in place and only their values travel, which works because all rows have the same
// image. Moving row 0 to row 2 in A, B, C saves A, copies B into row 0 and C into row 1, then
// writes A into row 2: B, C, A. A position outside the list changes nothing, and from equal to to
// only sets the focus.
void TfmBaseReorder::MoveRow(int from, int to)
{
    const int count = tlColumns->Count();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    const int columns = tlColumns->ColumnCount();
    auto valuesOf = [&](int row) {
        QList<QVariant> values;
        for (int c = 0; c < columns; ++c)
            values << tlColumns->Items(row)->Values(c);
        return values;
    };
    const QList<QVariant> saved = valuesOf(from);
    tlColumns->BeginUpdate();
    const int step = to > from ? 1 : -1;
    for (int row = from; row != to; row += step) {
        const QList<QVariant> next = valuesOf(row + step);
        for (int c = 0; c < columns; ++c)
            tlColumns->Items(row)->SetValues(c, next[c]);
    }
    for (int c = 0; c < columns; ++c)
        tlColumns->Items(to)->SetValues(c, saved[c]);
    tlColumns->EndUpdate();
    // The focus follows the moved values, so repeated clicks on a button carry the same column
    // further.
    tlColumns->SetFocusedNode(tlColumns->Items(to));
}

void TfmBaseReorder::buUpClick()
{
    TcxTreeListNode* node = tlColumns->FocusedNode();
    if (node && node->Index() > 0)
        MoveRow(node->Index(), node->Index() - 1);
}

void TfmBaseReorder::buDownClick()
{
    TcxTreeListNode* node = tlColumns->FocusedNode();
    if (node && node->Index() < tlColumns->Count() - 1)
        MoveRow(node->Index(), node->Index() + 1);
}

void TfmBaseReorder::tlColumnsDragOver(const QList<TcxTreeListNode*>& nodes,
                                       TcxTreeListNode* target, bool& accept)
{
    accept = target && !nodes.isEmpty() && nodes.first() && nodes.first() != target;
}

void TfmBaseReorder::tlColumnsMoveTo(const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target)
{
    // Only the first dragged node is moved, even when several are given.
    if (target && !nodes.isEmpty() && nodes.first())
        MoveRow(nodes.first()->Index(), target->Index());
}

QStringList TfmBaseReorder::RowNames() const
{
    QStringList names;
    for (int i = 0; i < tlColumns->Count(); ++i)
        names << tlColumns->Items(i)->Texts(0);
    return names;
}

void TfmBaseReorder::done(int result)
{
    if (Database()) {
        TIFTable* table = FindTable();
        if (table && result == QDialog::Accepted) {
            TIFFields* fields = table->GetFields();
            const QStringList rows = RowNames();
            // More table columns than rows count as a change at once. Otherwise the names are
            // compared by position, so A, B, C against B, A, C differs at index 0 and the loop
            // stops there.
            bool changed = fields->Count() > rows.size();
            for (int32_t i = 0; !changed && i < fields->Count(); ++i)
                changed = QString::fromUtf8(fields->GetItem(i)->GetName()) != rows.value(i);
            if (changed)
                ApplyColumnOrder(table, rows);
            else
                result = QDialog::Rejected;
        }
    }
    TBaseForm::done(result);
}

} // namespace harlock
