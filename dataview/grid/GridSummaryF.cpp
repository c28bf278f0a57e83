/*
 * Edits the summary settings of one column at a time, directly in the column. Selecting a list row
 * leads to FocusColumn, which loads the three boxes from the column's summaries. The radio and
 * format handlers go the other way and write through the pointer Summary returns. FFilling keeps
 * the loading from being taken for user input, and the place number 0 to 2 ties together the
 * boxes, FRadios, FFormats and Summary.
 */
#include "dataview/grid/GridSummaryF.h"

#include "dataview/grid/BaseDataFm.h"
#include "platform/db/Fields.h"
#include "shell/TolvBaseF.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace harlock {

TfmGridSummary::TfmGridSummary(TGridView* view, QWidget* parent) : QDialog(parent), FView(view)
{
    setWindowTitle(tr("Column Summary"));
    auto* layout = new QHBoxLayout(this);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("tlColumn"));
    layout->addWidget(FList, 1);
    auto* right = new QVBoxLayout;
    layout->addLayout(right);
    const char* captions[3] = {" Footer summary ", " Group footer ", " Group header "};
    const char* names[3] = {"gbFooter", "gbGFooter", "gbGHeader"};
    const char* kinds[6] = {"None", "Sum", "Minimum", "Maximum", "Count", "Average"};
    for (int place = 0; place < 3; ++place) {
        auto* box = new QGroupBox(tr(captions[place]), this);
        box->setObjectName(QString::fromLatin1(names[place]));
        auto* grid = new QGridLayout(box);
        auto* group = new QButtonGroup(box);
        for (int k = 0; k < 6; ++k) {
            auto* radio = new QRadioButton(tr(kinds[k]), box);
            FRadios[place][k] = radio;
            // The button id is the kind's number, which the click handler casts back to
            // TGridSummaryKind; the captions must therefore stay in the enumeration's order.
            group->addButton(radio, k);
            grid->addWidget(radio, k / 3, k % 3);
        }
        FRadios[place][0]->setChecked(true);
        grid->addWidget(new QLabel(tr("Number format"), box), 2, 0);
        FFormats[place] = new QLineEdit(box);
        grid->addWidget(FFormats[place], 2, 1, 1, 2);
        // The summary is looked up at click time, so the handler follows the focused column.
        // idClicked comes from user clicks, not from setChecked.
        connect(group, &QButtonGroup::idClicked, this, [this, place](int kind) {
            if (TGridColumn::TSummary* s = Summary(place); s && !FFilling) {
                s->Kind = TGridSummaryKind(kind);
                FView->RecalculateSummaries();
            }
        });
        // textChanged also fires on setText, hence the FFilling test.
        connect(FFormats[place], &QLineEdit::textChanged, this, [this, place](const QString& text) {
            if (TGridColumn::TSummary* s = Summary(place); s && !FFilling)
                s->Format = text;
        });
        right->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setProperty("HelpContext", 7117);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpTopic(7117); });
    right->addWidget(buttons);

    if (FView)
        for (TGridColumn* c : FView->Columns()) {
            // Rows are added in column order; the row handler and FocusColumn both take row and
            // column index as the same number.
            auto* item = new QListWidgetItem(c->Caption(), FList);
            item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(c));
        }
    connect(FList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && FView && row < FView->ColumnCount())
            FocusColumn(FView->Column(row));
    });
    // Done after the connection above, so that selecting the first row also fills the boxes.
    if (FList->count() > 0)
        FList->setCurrentRow(0);
}

// Points into the column itself, so a write through it changes the view. FColumn is a guarded
// pointer: once the column is deleted this returns null and the handlers do nothing.
TGridColumn::TSummary* TfmGridSummary::Summary(int place) const
{
    if (!FColumn)
        return nullptr;
    switch (place) {
    case 0:
        return &FColumn->FooterSummary;
    case 1:
        return &FColumn->GroupFooterSummary;
    default:
        return &FColumn->GroupSummary;
    }
}

void TfmGridSummary::SetupRadios(int place, int kind, TFieldType type)
{
    for (int k = 0; k < 6; ++k)
        FRadios[place][k]->setEnabled(IsSummaryKindAllowed(TGridSummaryKind(k), type));
    // A stored kind that is out of range or disabled for the field type is shown as None. The
    // column keeps its stored value until the user clicks.
    if (kind < 0 || kind > 5 || !FRadios[place][kind]->isEnabled())
        kind = 0;
    FRadios[place][kind]->setChecked(true);
}

void TfmGridSummary::FocusColumn(TGridColumn* column)
{
    FColumn = column;
    if (!column)
        return;
    if (FView) {
        const int row = column->Index();
        // Changing the row calls this method again through the row handler. The nested call finds
        // the row already current, which ends the recursion.
        if (FList->currentRow() != row)
            FList->setCurrentRow(row);
    }
    FFilling = true;
    // A column without a field is treated as ftUnknown when the allowed kinds are chosen.
    const TFieldType type = column->Field() ? column->Field()->DataType() : ftUnknown;
    for (int place : {0, 2, 1}) {
        SetupRadios(place, Summary(place)->Kind, type);
        FFormats[place]->setText(Summary(place)->Format);
    }
    FFilling = false;
}

QRadioButton* TfmGridSummary::Radio(int place, TGridSummaryKind kind) const
{
    return FRadios[place][int(kind)];
}

QLineEdit* TfmGridSummary::FormatEdit(int place) const
{
    return FFormats[place];
}

void ShowGridSummaryDialog(TGridView* view)
{
    TfmGridSummary dialog(view);
    // The result is not needed, since changes have already reached the columns.
    dialog.exec();
}

} // namespace harlock
