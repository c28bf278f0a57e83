#include "widgets/vgrid/VerticalGrid.h"

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

#include <QHeaderView>
#include <QPainter>

namespace harlock {

// --- rows

TcxVerticalGridRow::TcxVerticalGridRow(bool category, const QString& name)
    : QTreeWidgetItem(UserType), FCategory(category), FName(name)
{
    if (category) {
        setFlags(Qt::ItemIsEnabled);
        QFont bold;
        bold.setBold(true);
        setData(0, Qt::FontRole, bold);
    } else {
        setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
}

void TcxVerticalGridRow::SetValue(const QVariant& value)
{
    FValue = value;
    emitDataChanged();
}

QVariant TcxVerticalGridRow::data(int column, int role) const
{
    if (column == 1 && !FCategory) {
        if (role == Qt::EditRole)
            return FValue;
        if (role == Qt::DisplayRole)
            return Properties.Kind == ekCheckBox ? QVariant() : QVariant(EditDisplayText(Properties, FValue));
        if (role == Qt::TextAlignmentRole && treeWidget())
            return int(static_cast<TcxVerticalGrid*>(treeWidget())->ValueAlignment());
    }
    return QTreeWidgetItem::data(column, role);
}

void TcxVerticalGridRow::setData(int column, int role, const QVariant& value)
{
    if (column == 1 && (role == Qt::EditRole || role == Qt::DisplayRole)) {
        const QVariant old = FValue;
        SetValue(value);
        auto* grid = static_cast<TcxVerticalGrid*>(treeWidget());
        if (grid && grid->OnEdited && old != value)
            grid->OnEdited(grid, this, old);
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

// --- delegate: editors in the value column, check boxes drawn

namespace {

class TVerticalGridDelegate : public TEditorDelegate {
public:
    explicit TVerticalGridDelegate(TcxVerticalGrid* grid) : TEditorDelegate(grid), FGrid(grid)
    {
        PropertiesOf = [grid](const QModelIndex& index) { return grid->RowProperties(index); };
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (!FGrid->RowEditable(index))
            return nullptr;
        return TEditorDelegate::createEditor(parent, option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TEditorDelegate::paint(painter, option, index);
        if (index.column() != 1)
            return;
        const TEditProperties* p = FGrid->RowProperties(index);
        if (p)
            PaintCheckCell(painter, option, option.rect.adjusted(3, 0, 0, 0), *p, index.data(Qt::EditRole));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = TEditorDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), 18));
        return s;
    }

private:
    TcxVerticalGrid* FGrid;
};

} // namespace

// --- grid

TcxVerticalGrid::TcxVerticalGrid(QWidget* parent, const QString& name) : QTreeWidget(parent), FUpdate(this)
{
    setObjectName(name);
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setIndentation(12);
    setAlternatingRowColors(false);
    setSelectionBehavior(SelectItems);
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | CurrentChanged);
    setItemDelegate(new TVerticalGridDelegate(this));
    header()->setStretchLastSection(true);
    SetHeaderWidth(150);
}

TcxVerticalGrid::~TcxVerticalGrid()
{
    Unbind();
}

TcxVerticalGridRow* TcxVerticalGrid::AddCategory(const QString& name, const QString& caption,
                                                 TcxVerticalGridRow* under)
{
    auto* row = new TcxVerticalGridRow(true, name);
    row->SetCaption(caption);
    if (under)
        under->addChild(row);
    else
        addTopLevelItem(row);
    row->setFirstColumnSpanned(true);
    row->setExpanded(true);
    return row;
}

TcxVerticalGridRow* TcxVerticalGrid::AddEditorRow(const QString& name, const QString& caption,
                                                  TcxVerticalGridRow* under, const TEditProperties& properties)
{
    auto* row = new TcxVerticalGridRow(false, name);
    row->SetCaption(caption);
    row->Properties = properties;
    if (under)
        under->addChild(row);
    else
        addTopLevelItem(row);
    return row;
}

QList<TcxVerticalGridRow*> TcxVerticalGrid::Rows() const
{
    QList<TcxVerticalGridRow*> rows;
    for (QTreeWidgetItemIterator it(const_cast<TcxVerticalGrid*>(this)); *it; ++it)
        rows.append(static_cast<TcxVerticalGridRow*>(*it));
    return rows;
}

TcxVerticalGridRow* TcxVerticalGrid::RowByName(const QString& name) const
{
    for (TcxVerticalGridRow* row : Rows())
        if (row->Name().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return nullptr;
}

void TcxVerticalGrid::ClearRows()
{
    clear();
}

int TcxVerticalGrid::HeaderWidth() const
{
    return header()->sectionSize(0);
}

void TcxVerticalGrid::SetHeaderWidth(int width)
{
    header()->resizeSection(0, width);
}

void TcxVerticalGrid::SetValueAlignment(Qt::Alignment alignment)
{
    FValueAlignment = alignment;
    viewport()->update();
}

const TEditProperties* TcxVerticalGrid::RowProperties(const QModelIndex& index) const
{
    auto* row = static_cast<TcxVerticalGridRow*>(itemFromIndex(index));
    if (!row || row->IsCategory() || index.column() != 1)
        return nullptr;
    return &row->Properties;
}

bool TcxVerticalGrid::RowEditable(const QModelIndex& index) const
{
    auto* row = static_cast<TcxVerticalGridRow*>(itemFromIndex(index));
    if (!row || row->IsCategory() || index.column() != 1 || FReadOnly || row->Properties.ReadOnly)
        return false;
    // Bound rows show the record; they are edited through the dataset's own editors.
    return !(FSource && !row->FieldName.isEmpty());
}

void TcxVerticalGrid::Unbind()
{
    if (FSource)
        FSource->OnDataChange.Remove(FChangeId);
    FSource = nullptr;
}

void TcxVerticalGrid::SetDataSource(TDataSource* source)
{
    Unbind();
    FSource = source;
    if (source)
        FChangeId = source->OnDataChange.Add([this](TDataSource&, TField*) {
            if (!FRefreshing)
                RefreshBound();
        });
    RefreshBound();
}

void TcxVerticalGrid::RefreshBound()
{
    TDataSet* ds = FSource ? FSource->DataSet() : nullptr;
    FRefreshing = true;
    TUpdateBracket<TcxVerticalGrid> bracket(*this);
    for (TcxVerticalGridRow* row : Rows()) {
        if (row->IsCategory() || row->FieldName.isEmpty())
            continue;
        TField* field = ds && ds->Active() ? ds->FindField(row->FieldName) : nullptr;
        row->FValue = field ? EditValueFromField(*field, row->Properties.Kind, row->Properties.FloatValue)
                            : QVariant();
        row->emitDataChanged();
    }
    FRefreshing = false;
}

void TcxVerticalGrid::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* row = static_cast<TcxVerticalGridRow*>(itemFromIndex(index));
    if (row && row->IsCategory())
        painter->fillRect(QRect(0, option.rect.top(), viewport()->width(), option.rect.height()),
                          palette().color(QPalette::Button));
    QTreeWidget::drawRow(painter, option, index);
    // The grid lines between caption and value and below each row.
    painter->save();
    painter->setPen(palette().color(QPalette::Midlight).darker(110));
    painter->drawLine(0, option.rect.bottom(), viewport()->width(), option.rect.bottom());
    if (row && !row->IsCategory()) {
        const int x = header()->sectionViewportPosition(1) - 1;
        painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
    }
    painter->restore();
}

} // namespace harlock
