/*
 * Lets the user edit a filter as a tree of rows with editors in them. While the dialog is open the
 * tree widget is the sole store of the criteria: SetCriteria turns nodes into rows, ReadNode turns
 * rows back into nodes, and Apply, FilterText and SaveToFile all start from that reading. A row's
 * kind, kept under kKindRole, tells which editors it has: a group has its AND/OR combo in column
 * 0, a condition has field, operator, value and second value in columns 0 to 3. The view's own
 * filter changes in Apply alone.
 */
#include "widgets/grid/GridFilterBuilder.h"
#include "widgets/core/ComponentTexts.h"

#include "widgets/grid/Grid.h"
#include "widgets/grid/GridFilterDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Starts at 1, so an item without the role, which reads as 0, is neither kind.
enum TRowKind { rkGroup = 1, rkCondition = 2 };
constexpr int kKindRole = Qt::UserRole + 1;

// The order shown to the user, which differs from that of the enum. Combo entries therefore carry
// the operator as data and are found with findData, not by using the operator as an index.
const std::vector<TGridFilterOperator>& BuilderOperators()
{
    static const std::vector<TGridFilterOperator> ops = {
        foEqual,   foNotEqual, foLess,       foLessEqual, foGreater,   foGreaterEqual, foLike,
        foNotLike, foBetween,  foNotBetween, foInList,    foNotInList, foBlanks,       foNonBlanks};
    return ops;
}

// A list of 1, 2 and 3 becomes "1,2,3", the form ReadNode splits again at the commas. An invalid
// value gives an empty editor.
QString ValueText(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& e : v.toList())
            parts << e.toString();
        return parts.join(QLatin1Char(','));
    }
    return v.isValid() ? v.toString() : QString();
}

} // namespace

TGridFilterBuilderDialog::TGridFilterBuilderDialog(TGridView* view, QWidget* parent)
    : QDialog(parent), FView(view)
{
    setObjectName(QStringLiteral("FilterBuilder"));
    setWindowTitle(ComponentText("sFB_Capt"));
    resize(720, 360);
    auto* layout = new QVBoxLayout(this);
    FTree = new QTreeWidget(this);
    FTree->setColumnCount(4);
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(true);
    // Rows hold their editors: the columns are sized for them.
    FTree->header()->setStretchLastSection(false);
    const int widths[] = {240, 190, 130, 90};
    for (int c = 0; c < 4; ++c)
        FTree->header()->resizeSection(c, widths[c]);
    layout->addWidget(FTree, 1);
    auto* rowButtons = new QHBoxLayout;
    auto button = [this, rowButtons](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        // Push buttons in a dialog are auto-default, so Enter in a value editor could otherwise
        // press one of these.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        rowButtons->addWidget(b);
        return b;
    };
    // The group is looked up at the click, so the new row goes where the selection is at that
    // time.
    button(ComponentText("sFB_AddCondition"), [this] { AddCondition(CurrentGroup()); });
    button(ComponentText("sFB_AddGroup"), [this] { AddGroup(CurrentGroup()); });
    button(ComponentText("sFB_RemoveRow"), [this] { RemoveRow(FTree->currentItem()); });
    button(ComponentText("sFB_ClearAll"), [this] { ClearAll(); });
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    auto* fileButtons = new QHBoxLayout;
    auto* open = new QPushButton(ComponentText("sFB_OpenBtn"), this);
    auto* save = new QPushButton(ComponentText("sFB_SaveBtn"), this);
    connect(open, &QPushButton::clicked, this, [this] { OpenFile(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveFile(); });
    fileButtons->addWidget(open);
    fileButtons->addWidget(save);
    fileButtons->addStretch();
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(ComponentText("sOK"));
    box->button(QDialogButtonBox::Cancel)->setText(ComponentText("sCancel"));
    QPushButton* apply = box->addButton(ComponentText("sFB_ApplyBtn"), QDialogButtonBox::ApplyRole);
    // Applies and leaves the dialog open, while OK applies and closes.
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    fileButtons->addWidget(box);
    layout->addLayout(fileButtons);
    // Comes last because it fills FTree. Without a view or filter the dialog starts from an empty
    // AND group: the single initializer sets IsGroup and the rest keep their defaults.
    SetCriteria(view && view->Filter() ? view->Filter()->Root() : TGridFilterNode{true});
}

QTreeWidgetItem* TGridFilterBuilderDialog::RootItem() const
{
    // SetCriteria creates this item, and RemoveRow refuses to delete it, so it exists from the
    // constructor on.
    return FTree->topLevelItem(0);
}

// A null parent makes the top-level root row. In other cases the parent must already be in the
// tree, because setItemWidget works on an item that belongs to it.
QTreeWidgetItem* TGridFilterBuilderDialog::MakeGroupRow(QTreeWidgetItem* parent,
                                                        TGridFilterBoolOperator op)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
    item->setData(0, kKindRole, rkGroup);
    auto* combo = new QComboBox(FTree);
    combo->addItem(ComponentText("sFB_And"), int(fboAnd));
    combo->addItem(ComponentText("sFB_Or"), int(fboOr));
    combo->setCurrentIndex(op == fboOr ? 1 : 0);
    // The tree takes ownership of the combo here.
    FTree->setItemWidget(item, 0, combo);
    item->setText(1, parent ? ComponentText("sFB_AppliesTo")
                            : ComponentText("sFB_Root") + QLatin1Char(' ') + ComponentText("sFB_AppliesTo"));
    item->setExpanded(true);
    if (parent)
        parent->setExpanded(true);
    return item;
}

QTreeWidgetItem* TGridFilterBuilderDialog::MakeConditionRow(QTreeWidgetItem* parent,
                                                            const TGridFilterNode& node)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setData(0, kKindRole, rkCondition);
    auto* field = new QComboBox(FTree);
    if (FView)
        for (TGridColumn* c : FView->Columns())
            if (c->AllowFiltering())
                field->addItem(c->Caption(), c->FieldName());
    // An empty name, as in a new condition without a default field, leaves the combo on its first
    // entry.
    const int fi = field->findData(node.FieldName);
    if (fi >= 0)
        field->setCurrentIndex(fi);
    else if (!node.FieldName.isEmpty()) {
        // A condition on a field the view no longer shows stays as it is.
        field->addItem(node.FieldName, node.FieldName);
        field->setCurrentIndex(field->count() - 1);
    }
    auto* op = new QComboBox(FTree);
    for (TGridFilterOperator o : BuilderOperators())
        op->addItem(TGridCustomFilterDialog::OperatorCaption(o), int(o));
    // An operator missing from the list gives -1 and falls back to entry 0, foEqual.
    op->setCurrentIndex(std::max(op->findData(int(node.Operator)), 0));
    auto* value = new QLineEdit(ValueText(node.Value), FTree);
    auto* value2 = new QLineEdit(ValueText(node.Value2), FTree);
    value->setPlaceholderText(ComponentText("sFB_Empty"));
    // Blank tests take no value and between takes two. A disabled or hidden editor keeps its text,
    // so switching the operator back and forth loses nothing.
    auto enable = [op, value, value2] {
        const auto o = TGridFilterOperator(op->currentData().toInt());
        value->setEnabled(o != foBlanks && o != foNonBlanks);
        value2->setVisible(o == foBetween || o == foNotBetween);
    };
    connect(op, &QComboBox::currentIndexChanged, this, enable);
    FTree->setItemWidget(item, 0, field);
    FTree->setItemWidget(item, 1, op);
    FTree->setItemWidget(item, 2, value);
    FTree->setItemWidget(item, 3, value2);
    // Called by hand because the signal was connected after the operator was chosen. It has to
    // follow setItemWidget, which shows the editor it places and would bring a hidden second value
    // back.
    enable();
    parent->setExpanded(true);
    return item;
}

// Adds rows in the order of the children. A group's own row becomes the parent for its nested
// nodes, so the item tree has the shape of the node tree.
void TGridFilterBuilderDialog::FillNode(QTreeWidgetItem* parent, const TGridFilterNode& node)
{
    for (const TGridFilterNode& child : node.Children) {
        if (child.IsGroup)
            FillNode(MakeGroupRow(parent, child.BoolOperator), child);
        else
            MakeConditionRow(parent, child);
    }
}

void TGridFilterBuilderDialog::SetCriteria(const TGridFilterNode& root)
{
    // Deletes all rows, so item pointers obtained earlier are invalid after this call.
    FTree->clear();
    // The top row is made as a group whatever root.IsGroup says.
    QTreeWidgetItem* top = MakeGroupRow(nullptr, root.BoolOperator);
    FillNode(top, root);
    FTree->setCurrentItem(top);
}

// The reverse of FillNode. The node passed in should be fresh, since the early returns rely on its
// defaults. A condition that is not complete comes back with an empty FieldName, and that is how
// the caller knows to drop it.
void TGridFilterBuilderDialog::ReadNode(QTreeWidgetItem* item, TGridFilterNode& node) const
{
    if (item->data(0, kKindRole).toInt() == rkGroup) {
        node.IsGroup = true;
        node.BoolOperator = TGridFilterBoolOperator(
            static_cast<QComboBox*>(FTree->itemWidget(item, 0))->currentData().toInt());
        for (int i = 0; i < item->childCount(); ++i) {
            TGridFilterNode child;
            // The child is read in full before it is judged, so a group that holds nothing but
            // empty groups disappears too.
            ReadNode(item->child(i), child);
            // Empty groups and conditions without a value write nothing.
            if (child.IsGroup ? !child.Children.empty() : !child.FieldName.isEmpty())
                node.Children.push_back(std::move(child));
        }
        return;
    }
    // The casts rely on the column layout made by MakeConditionRow; a change of editor or column
    // there has to be repeated here and in SetCondition.
    const auto* field = static_cast<QComboBox*>(FTree->itemWidget(item, 0));
    const auto op = TGridFilterOperator(
        static_cast<QComboBox*>(FTree->itemWidget(item, 1))->currentData().toInt());
    const QString text = static_cast<QLineEdit*>(FTree->itemWidget(item, 2))->text();
    const QString text2 = static_cast<QLineEdit*>(FTree->itemWidget(item, 3))->text();
    const QString fieldName = field->currentData().toString();
    // The column supplies the field whose type guides the conversion of the text. A field the view
    // has no column for leaves f null, and the conversion is then called without one.
    const TGridColumn* column = FView ? FView->ColumnByFieldName(fieldName) : nullptr;
    const TField* f = column ? column->Field() : nullptr;
    node.Operator = op;
    // Handled before the test for empty text, as these operators need no value and would be
    // dropped by it.
    if (op == foBlanks || op == foNonBlanks) {
        node.FieldName = fieldName;
        node.DisplayText = QStringLiteral("NULL");
        return;
    }
    if (text.isEmpty())
        return;
    node.FieldName = fieldName;
    node.DisplayText = text;
    if (op == foInList || op == foNotInList) {
        QVariantList values;
        // "1, 2,3" gives the three values 1, 2 and 3, as blanks around a part are trimmed. Empty
        // parts are not skipped.
        for (const QString& part : text.split(QLatin1Char(',')))
            values << FilterValueFromText(f, part.trimmed());
        node.Value = values;
    } else {
        node.Value = FilterValueFromText(f, text);
        if (op == foBetween || op == foNotBetween) {
            if (text2.isEmpty()) {
                // Takes back the name set above, so that a between with just its lower bound is
                // dropped instead of being written with a missing one.
                node.FieldName.clear();
                return;
            }
            node.Value2 = FilterValueFromText(f, text2);
            node.DisplayText = text + QStringLiteral(" and ") + text2;
        }
    }
}

TGridFilterNode TGridFilterBuilderDialog::Criteria() const
{
    TGridFilterNode root;
    ReadNode(RootItem(), root);
    return root;
}

// Builds the text in temporary criteria and leaves the view's filter alone. It borrows the view's
// formatting hook, so values look as they would after Apply.
QString TGridFilterBuilderDialog::FilterText() const
{
    TGridFilterCriteria criteria;
    if (FView && FView->Filter())
        criteria.FormatFilterValue = FView->Filter()->FormatFilterValue;
    criteria.Root() = Criteria();
    return criteria.FilterText();
}

QTreeWidgetItem* TGridFilterBuilderDialog::CurrentGroup() const
{
    QTreeWidgetItem* item = FTree->currentItem();
    // A condition cannot hold rows, so the search climbs from it to the group around it. Without a
    // current item the root is used.
    while (item && item->data(0, kKindRole).toInt() != rkGroup)
        item = item->parent();
    return item ? item : RootItem();
}

// Preselects the first column that allows filtering. The operator starts as foEqual with no value,
// so the row adds nothing to the criteria until a value is typed.
QTreeWidgetItem* TGridFilterBuilderDialog::AddCondition(QTreeWidgetItem* group)
{
    TGridFilterNode node;
    if (FView)
        for (TGridColumn* c : FView->Columns())
            if (c->AllowFiltering()) {
                node.FieldName = c->FieldName();
                break;
            }
    QTreeWidgetItem* item = MakeConditionRow(group ? group : RootItem(), node);
    FTree->setCurrentItem(item);
    return item;
}

QTreeWidgetItem* TGridFilterBuilderDialog::AddGroup(QTreeWidgetItem* group)
{
    QTreeWidgetItem* item = MakeGroupRow(group ? group : RootItem(), fboAnd);
    FTree->setCurrentItem(item);
    return item;
}

void TGridFilterBuilderDialog::RemoveRow(QTreeWidgetItem* item)
{
    if (!item || item == RootItem())
        return;
    // Deleting the item unlinks it from the tree and takes its child rows along, so removing a
    // group removes its conditions.
    delete item;
}

void TGridFilterBuilderDialog::ClearAll()
{
    // Builds a new empty root row instead of leaving the tree bare, which RootItem relies on.
    SetCriteria(TGridFilterNode{true});
}

void TGridFilterBuilderDialog::SetCondition(QTreeWidgetItem* item, const QString& fieldName,
                                            TGridFilterOperator op, const QString& text,
                                            const QString& text2)
{
    if (!item || item->data(0, kKindRole).toInt() != rkCondition)
        return;
    auto* field = static_cast<QComboBox*>(FTree->itemWidget(item, 0));
    // A name that is not in the combo gives index -1, which leaves no field selected; ReadNode
    // then reads an empty name and the condition is dropped.
    field->setCurrentIndex(field->findData(fieldName));
    auto* ops = static_cast<QComboBox*>(FTree->itemWidget(item, 1));
    // A change of operator also runs the handler from MakeConditionRow, which shows or hides the
    // second value.
    ops->setCurrentIndex(ops->findData(int(op)));
    static_cast<QLineEdit*>(FTree->itemWidget(item, 2))->setText(text);
    static_cast<QLineEdit*>(FTree->itemWidget(item, 3))->setText(text2);
}

void TGridFilterBuilderDialog::SetGroupOperator(QTreeWidgetItem* group, TGridFilterBoolOperator op)
{
    // Index 0 is AND and 1 is OR, the order in which MakeGroupRow adds them.
    if (group && group->data(0, kKindRole).toInt() == rkGroup)
        static_cast<QComboBox*>(FTree->itemWidget(group, 0))->setCurrentIndex(op == fboOr ? 1 : 0);
}

void TGridFilterBuilderDialog::Apply()
{
    if (!FView || !FView->Filter())
        return;
    TGridFilterCriteria* filter = FView->Filter();
    // The bracket folds SetActive and Changed into one signal, so listeners see the new conditions
    // and the active state together.
    filter->BeginUpdate();
    filter->Root() = Criteria();
    filter->SetActive(true);
    // Needed because the assignment through Root() announces nothing, and SetActive is silent when
    // the filter was active already.
    filter->Changed();
    filter->EndUpdate();
}

bool TGridFilterBuilderDialog::SaveToFile(const QString& fileName) const
{
    // Temporary criteria serve as the writer. The view's formatting hook is not needed, as the
    // stream holds values and not text.
    TGridFilterCriteria criteria;
    criteria.Root() = Criteria();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = criteria.SaveToStream();
    return file.write(data) == data.size();
}

// The file is read into temporary criteria, so on failure the rows stay as they were. A file that
// cannot be opened and one with foreign content give the same message. The stored active flag is
// not used, since Apply switches the filter on anyway.
bool TGridFilterBuilderDialog::LoadFromFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    TGridFilterCriteria criteria;
    if (!file.open(QIODevice::ReadOnly) || !criteria.LoadFromStream(file.readAll())) {
        if (error)
            *error = ComponentText("sFB_ErrorBuilding");
        return false;
    }
    SetCriteria(criteria.Root());
    return true;
}

void TGridFilterBuilderDialog::ShowError(const QString& text)
{
    // The hook replaces the message box, so a caller can take errors without a modal window.
    if (OnError)
        OnError(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

void TGridFilterBuilderDialog::OpenFile()
{
    const QString name =
        OnFileName ? OnFileName(false)
                   : QFileDialog::getOpenFileName(this, ComponentText("sFB_ODCapt"),
                                                  QString(), QStringLiteral("Filters (*.flt)"));
    QString error;
    // An empty name means the choice was cancelled and is not an error.
    if (!name.isEmpty() && !LoadFromFile(name, &error))
        ShowError(error);
}

// The argument of OnFileName is true for saving and false for opening. "/a.b/orders" is saved as
// "/a.b/orders.flt", while "orders.v2" already has a suffix and keeps its name.
void TGridFilterBuilderDialog::SaveFile()
{
    QString name =
        OnFileName
            ? OnFileName(true)
            : QFileDialog::getSaveFileName(this, ComponentText("sFB_SDCapt"),
                                           QString(), QStringLiteral("Filters (*.flt)"));
    if (name.isEmpty())
        return;
    // The file's own name without an extension, not a folder's dot, gets ".flt".
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".flt");
    if (!SaveToFile(name))
        ShowError(QStringLiteral("Cannot write %1").arg(name));
}

} // namespace harlock
