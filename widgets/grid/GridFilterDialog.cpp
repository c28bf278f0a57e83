/*
 * Turns a column's filter choices into criteria on the view, through a two-row dialog and a
 * drop-down menu. Typed and listed texts pass through FilterValueFromText, so a condition can hold
 * a value of the field's kind beside the text it came from. The dialog fills itself from the
 * view's criteria when it is built and writes back only in Apply, which ShowCustomFilterDialog
 * calls after OK. The menu's value entries write as soon as they are picked. In both cases the
 * column's old conditions go before the new ones are added, within one BeginUpdate and EndUpdate
 * pair.
 */
#include "widgets/grid/GridFilterDialog.h"
#include "widgets/core/ComponentTexts.h"

#include "platform/db/Fields.h"
#include "widgets/core/Controls.h"
#include "widgets/grid/Grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

namespace harlock {

QVariant FilterValueFromText(const TField* field, const QString& text)
{
    if (text.isEmpty())
        return QVariant();
    // Without a field there is no kind to convert to, so the text itself is the value.
    if (!field)
        return text;
    bool ok = false;
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        // The whole trimmed text has to be a 64-bit integer: " 42 " gives 42, while "4x" or a
        // number out of range clears ok and the untrimmed text is returned.
        const qlonglong v = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(v) : QVariant(text);
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        QString t = text.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const double v = t.toDouble(&ok);
        return ok ? QVariant(v) : QVariant(text);
    }
    case ftBoolean: {
        const QString t = text.trimmed().toLower();
        // Unlike the other kinds, a Boolean never falls back to the text: whatever is not in this
        // list, such as "off", gives false.
        return t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("on") ||
               t == QLatin1String("yes") || t == QLatin1String("1");
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        TSQLTimeStamp ts;
        if (TSQLTimeStamp::TryParse(text.trimmed(), ts))
            return QVariant::fromValue(ts);
        return text;
    }
    default:
        return text;
    }
}

const std::vector<TGridFilterOperator>& TGridCustomFilterDialog::Operators()
{
    // Built once, on the first call; the reference handed out stays valid for the rest of the
    // program.
    static const std::vector<TGridFilterOperator> ops = {
        foEqual, foNotEqual, foLess, foLessEqual, foGreater, foGreaterEqual,
        foLike,  foNotLike,  foBlanks, foNonBlanks,
    };
    return ops;
}

// Covers more operators than Operators() offers: the between and in-list forms have captions but
// no entry in this dialog's combo boxes. An operator without a case gives an empty string.
QString TGridCustomFilterDialog::OperatorCaption(TGridFilterOperator op)
{
    switch (op) {
    case foEqual: return ComponentText("sCF_Equal");
    case foNotEqual: return ComponentText("sCF_NotEqual");
    case foLess: return ComponentText("sCF_Less");
    case foLessEqual: return ComponentText("sCF_LessEqual");
    case foGreater: return ComponentText("sCF_Greater");
    case foGreaterEqual: return ComponentText("sCF_GreaterEqual");
    case foLike: return ComponentText("sCF_Like");
    case foNotLike: return ComponentText("sCF_NotLike");
    case foBlanks: return ComponentText("sCF_Blanks");
    case foNonBlanks: return ComponentText("sCF_NonBlanks");
    case foBetween: return ComponentText("sCF_Between");
    case foNotBetween: return ComponentText("sCF_NotBetween");
    case foInList: return ComponentText("sCF_InList");
    case foNotInList: return ComponentText("sCF_NotInList");
    default: return QString();
    }
}

TGridCustomFilterDialog::TGridCustomFilterDialog(TGridView* view, TGridColumn* column, QWidget* parent)
    : QDialog(parent), FView(view), FColumn(column)
{
    setObjectName(QStringLiteral("CustomFilterDialog"));
    setWindowTitle(ComponentText("sCF_Capt"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ComponentText("sCF_Lbl"), this));
    // The label shows markup, so the caption is escaped; a "<" in it would otherwise be read as
    // the start of a tag.
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(column->Caption().toHtmlEscaped()), this));
    auto* grid = new QGridLayout;
    for (int r = 0; r < 2; ++r) {
        FOps[r] = new QComboBox(this);
        // Each entry carries its operator as item data. Apply reads it back and SetCondition
        // searches for it, so neither depends on the caption or the position.
        for (TGridFilterOperator op : Operators())
            FOps[r]->addItem(OperatorCaption(op), int(op));
        FValues[r] = new QLineEdit(this);
        // The two conditions take grid rows 0 and 2, which leaves row 1 between them for the And
        // and Or buttons.
        grid->addWidget(FOps[r], r * 2, 0);
        grid->addWidget(FValues[r], r * 2, 1);
    }
    FAnd = new QRadioButton(QStringLiteral("And"), this);
    FOr = new QRadioButton(QStringLiteral("Or"), this);
    // Radio buttons with the same parent exclude each other, so checking one clears the other,
    // here and in SetOr.
    FAnd->setChecked(true);
    auto* boolRow = new QHBoxLayout;
    boolRow->addWidget(FAnd);
    boolRow->addWidget(FOr);
    boolRow->addStretch();
    grid->addLayout(boolRow, 1, 0, 1, 2);
    layout->addLayout(grid);
    const QString use = ComponentText("sCF_Use");
    layout->addWidget(new QLabel(use + QStringLiteral(" _ ") + ComponentText("sCF_Info1") + QLatin1Char('\n') + use +
                                     QStringLiteral(" % ") + ComponentText("sCF_Info2"),
                                 this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(ComponentText("sCF_OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setText(ComponentText("sCF_CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The column's present conditions (up to two) fill the rows.
    int row = 0;
    // A std::function, because the lambda has to call itself for nested groups. The row counter is
    // shared by all the calls, so the limit of two holds for the whole tree: conditions are taken
    // depth first and a third one is not shown.
    std::function<void(const TGridFilterNode&)> fill = [&](const TGridFilterNode& n) {
        for (const TGridFilterNode& c : n.Children) {
            if (row >= 2)
                return;
            if (c.IsGroup) {
                if (c.BoolOperator == fboOr)
                    FOr->setChecked(true);
                fill(c);
            } else if (c.FieldName.compare(column->FieldName(), Qt::CaseInsensitive) == 0) {
                SetCondition(row++, c.Operator, c.Value.isNull() ? QString() : c.Value.toString());
            }
        }
    };
    fill(view->Filter()->Root());
}

void TGridCustomFilterDialog::SetCondition(int row, TGridFilterOperator op, const QString& text)
{
    // FOps and FValues have two entries each; another index would reach past them.
    if (row < 0 || row > 1)
        return;
    const int i = FOps[row]->findData(int(op));
    if (i >= 0)
        FOps[row]->setCurrentIndex(i);
    FValues[row]->setText(text);
}

void TGridCustomFilterDialog::SetOr(bool value)
{
    (value ? FOr : FAnd)->setChecked(true);
}

void TGridCustomFilterDialog::Apply()
{
    TGridFilterCriteria* criteria = FView->Filter();
    struct TCond {
        TGridFilterOperator Op;
        QVariant Value;
        QString Text;
    };
    // Both rows are read into conds before the criteria are touched, since their number decides
    // below whether a group is needed.
    std::vector<TCond> conds;
    for (int r = 0; r < 2; ++r) {
        const auto op = TGridFilterOperator(FOps[r]->currentData().toInt());
        const QString text = FValues[r]->text();
        if (text.isEmpty() && op != foBlanks && op != foNonBlanks)
            continue;
        // A pattern stays text even on a numeric field: "1%" is no number, and "12" must remain a
        // pattern and not become the integer 12.
        const QVariant value = op == foLike || op == foNotLike ? QVariant(text)
                                                                : FilterValueFromText(FColumn->Field(), text);
        conds.push_back({op, value, text});
    }
    criteria->BeginUpdate();
    criteria->RemoveItemsOf(FColumn->FieldName());
    // Groups holding only this column's conditions go too.
    std::erase_if(criteria->Root().Children, [&](const TGridFilterNode& n) {
        if (!n.IsGroup)
            return false;
        // all_of is true for an empty list, so a group left without children is dropped as well. A
        // group that holds another group or another column's condition stays.
        return std::all_of(n.Children.begin(), n.Children.end(), [&](const TGridFilterNode& c) {
            return !c.IsGroup && c.FieldName.compare(FColumn->FieldName(), Qt::CaseInsensitive) == 0;
        });
    });
    // A single condition is added without a group, so the And or Or choice plays no part. With
    // none, nothing is added and the removal above is the whole effect.
    if (conds.size() == 1) {
        criteria->AddItem(FColumn->FieldName(), conds[0].Op, conds[0].Value, conds[0].Text);
    } else if (conds.size() == 2) {
        // g refers to a node inside the criteria tree, so no further group should be added at the
        // root while it is in use.
        TGridFilterNode& g = criteria->AddGroup(FOr->isChecked() ? fboOr : fboAnd);
        for (const TCond& c : conds)
            criteria->AddItem(FColumn->FieldName(), c.Op, c.Value, c.Text, &g);
    }
    criteria->SetActive(true);
    criteria->Changed();
    criteria->EndUpdate();
}

// ---------------------------------------------------------------- table view parts

void TGridTableView::ShowFilterDropDown(TGridColumn* column)
{
    if (!column || !column->AllowFiltering())
        return;
    delete FFilterMenu;
    FFilterMenu = Named("FilterDropDown", new QMenu(FTable));
    FFilterMenu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions run after this function has returned, when the column may already be deleted.
    // The QPointer then reads as null and the action does nothing.
    QPointer<TGridColumn> col(column);
    auto replace = [this, col](TGridFilterOperator op, const QVariant& value, const QString& display) {
        if (!col)
            return;
        RememberColumnValue(col, op, value, display);
        FFilter->BeginUpdate();
        FFilter->RemoveItemsOf(col->FieldName());
        FFilter->AddItem(col->FieldName(), op, value, display);
        FFilter->SetActive(true);
        FFilter->Changed();
        FFilter->EndUpdate();
    };
    FFilterMenu->addAction(ComponentText("sCF_All"), this, [this, col] {
        if (col)
            FFilter->RemoveItemsOf(col->FieldName());
    });
    FFilterMenu->addAction(ComponentText("sCF_Custom"), this, [this, col] {
        if (col)
            ShowCustomFilterDialog(col);
    });
    bool hasNull = false;
    const QStringList values = ColumnValues(column, 500, &hasNull);
    if (hasNull) {
        FFilterMenu->addAction(QStringLiteral("(Blanks)"), this,
                               [replace] { replace(foBlanks, QVariant(), QStringLiteral("NULL")); });
        FFilterMenu->addAction(QStringLiteral("(NonBlanks)"), this,
                               [replace] { replace(foNonBlanks, QVariant(), QStringLiteral("NULL")); });
    }
    if (Options().ColumnMRUItemsList) {
        bool any = false;
        for (const TColumnMRU& m : FColumnMRU) {
            if (m.FieldName != column->FieldName())
                continue;
            if (!any)
                FFilterMenu->addSeparator();
            any = true;
            // m is captured by value, so the entry does not depend on FColumnMRU staying unchanged
            // until it is picked.
            FFilterMenu->addAction(m.Text, this, [replace, m] { replace(m.Operator, m.Value, m.Text); });
        }
    }
    FFilterMenu->addSeparator();
    TField* field = column->Field();
    for (const QString& v : values) {
        // The listed text is converted back to the field's kind for the comparison, while v goes
        // along as the display text.
        const QVariant value = FilterValueFromText(field, v);
        FFilterMenu->addAction(v, this, [replace, value, v] { replace(foEqual, value, v); });
    }
    QHeaderView* h = FTable->horizontalHeader();
    // The viewport position allows for horizontal scrolling, so the menu opens at the left edge of
    // the column's header section, just below the header.
    const QPoint at(h->sectionViewportPosition(column->Index()), h->height());
    FFilterMenu->popup(h->mapToGlobal(at));
}

bool TGridTableView::ShowCustomFilterDialog(TGridColumn* column)
{
    if (!column)
        return false;
    TGridCustomFilterDialog dialog(this, column, FSite);
    // The handler runs before exec, so what it sets through SetCondition or SetOr is what the user
    // first sees.
    if (OnCustomFilterDialog)
        OnCustomFilterDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Apply();
    return true;
}

} // namespace harlock
