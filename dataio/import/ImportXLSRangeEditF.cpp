/*
 * Edits one cell range of a workbook in a modal dialog, as a column, a row or a single cell, with
 * its ends, direction and sheet. EditXLSRange drives it: the sheet lists are filled first, because
 * ShowRange then looks the range's sheet up in them, and the dialog runs until it is accepted or
 * cancelled. ShowRange spreads the range over the controls, and StoreRange parses them back when
 * OK is pressed. The dialog works on its own FRange, so the caller's range changes only after a
 * successful accept. A start or finish of 0 stands throughout for an end that the data decides.
 */
#include "dataio/import/ImportXLSRangeEditF.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace harlock {

using namespace sorrel;

namespace {

// The item at index i - 1 holds the letters of column i; SelectLetters relies on this order.
QComboBox* LetterList(QWidget* parent, const char* name)
{
    auto* combo = Named(parent, name, new QComboBox);
    for (int i = 1; i <= TfmImportXLSRangeEdit::kMaxEditCol; ++i)
        combo->addItem(ColumnToLetters(i));
    combo->setMaxVisibleItems(16);
    return combo;
}

// The minimum is 1, so the editor cannot show the 0 of an open end; that state lives in the radio
// buttons beside it.
QSpinBox* RowSpin(QWidget* parent, const char* name)
{
    auto* spin = Named(parent, name, new QSpinBox);
    spin->setRange(1, TfmImportXLSRangeEdit::kMaxEditRow);
    return spin;
}

// Turns a 1-based column into a list index: column 3 selects index 2. Column 0 (an open end) or
// one past the list gives -1, which leaves nothing selected.
void SelectLetters(QComboBox* combo, int column)
{
    combo->setCurrentIndex(column >= 1 && column <= combo->count() ? column - 1 : -1);
}

// The values double as indexes of cbRangeType, so they must follow the order in which its items
// are added; -1 is also what the combo reports with nothing selected.
enum TRangeKindIndex { rkNone = -1, rkCol, rkRow, rkCell };

// The kind a range is shown as: -1 when it is none of them.
int ShownKind(const TMapRange& r)
{
    // The cell test comes first because a single cell would pass the column and row tests too.
    // Columns 2 to 2 with rows 5 to 5 are a cell; columns 2 to 2 with rows 3 to 9, or with rows 0
    // to 0, are a column.
    if (r.StartCol == r.FinishCol && r.StartCol > 0 && r.StartRow == r.FinishRow && r.StartRow > 0)
        return rkCell;
    if (r.StartCol == r.FinishCol && r.StartCol > 0)
        return rkCol;
    if (r.StartRow == r.FinishRow && r.StartRow > 0)
        return rkRow;
    // A block such as columns 1 to 3, rows 1 to 5 ends here: the dialog opens with no kind
    // selected, and StoreRange refuses it until the user picks one.
    return rkNone;
}

} // namespace

TfmImportXLSRangeEdit::TfmImportXLSRangeEdit(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmImportXLSRangeEdit"));
    setWindowTitle(Loc("sRangeCaption", "Range"));
    setModal(true);
    InitHelpContext();
    auto* layout = new QVBoxLayout(this);

    gbRangeType = Named(this, "gbRangeType", new QGroupBox(Loc("sRangeType", " Range Type ")));
    auto* typeLayout = new QHBoxLayout(gbRangeType);
    cbRangeType = Named(gbRangeType, "cbRangeType", new QComboBox);
    cbRangeType->addItems({Loc("sColKind", "Col"), Loc("sRowKind", "Row"), Loc("sCellKind", "Cell")});
    laRangeValue = Named(gbRangeType, "laRangeValue", new QLabel);
    cbCol = LetterList(gbRangeType, "cbCol");
    edRow = RowSpin(gbRangeType, "edRow");
    edCell = Named(gbRangeType, "edCell", new QLineEdit);
    typeLayout->addWidget(cbRangeType);
    typeLayout->addWidget(laRangeValue);
    typeLayout->addWidget(cbCol);
    typeLayout->addWidget(edRow);
    typeLayout->addWidget(edCell);
    typeLayout->addStretch();
    layout->addWidget(gbRangeType);

    auto* ends = new QHBoxLayout;
    auto endGroup = [this](QGroupBox*& box, const char* name, const QString& caption,
                           QRadioButton*& data, const char* dataName, const QString& dataCaption,
                           QRadioButton*& fixed, const char* fixedName, QSpinBox*& rowEdit,
                           const char* rowName, QComboBox*& colEdit, const char* colName) {
        // The box, radio and editor parameters are references to the dialog's members, so each
        // call of endGroup also fills those pointers.
        box = Named(this, name, new QGroupBox(caption));
        auto* grid = new QGridLayout(box);
        data = Named(box, dataName, new QRadioButton(dataCaption));
        fixed = Named(box, fixedName, new QRadioButton);
        rowEdit = RowSpin(box, rowName);
        colEdit = LetterList(box, colName);
        grid->addWidget(data, 0, 0, 1, 3);
        grid->addWidget(fixed, 1, 0);
        grid->addWidget(rowEdit, 1, 1);
        grid->addWidget(colEdit, 1, 2);
    };
    endGroup(gbStart, "gbStart", Loc("sStartGroup", " Start "), rbStartData, "rbStartData",
             Loc("sFromDataStarting", "From Data Starting"), rbStart, "rbStart", edStartRow,
             "edStartRow", cbStartCol, "cbStartCol");
    endGroup(gbFinish, "gbFinish", Loc("sFinishGroup", " Finish "), rbFinishData, "rbFinishData",
             Loc("sWhileDataExists", "While Data Exists"), rbFinish, "rbFinish", edFinishRow,
             "edFinishRow", cbFinishCol, "cbFinishCol");
    ends->addWidget(gbStart);
    ends->addWidget(gbFinish);
    layout->addLayout(ends);

    auto* lower = new QHBoxLayout;
    gbDirection = Named(this, "gbDirection", new QGroupBox(Loc("sDirectionGroup", " Direction ")));
    auto* dirLayout = new QVBoxLayout(gbDirection);
    rbForward = Named(gbDirection, "rbForward", new QRadioButton);
    rbBackward = Named(gbDirection, "rbBackward", new QRadioButton);
    dirLayout->addWidget(rbForward);
    dirLayout->addWidget(rbBackward);
    dirLayout->addStretch();
    lower->addWidget(gbDirection);
    gbSheet = Named(this, "gbSheet", new QGroupBox(Loc("sSheetGroup", " Sheet ")));
    auto* sheetLayout = new QGridLayout(gbSheet);
    rbDefaultSheet =
        Named(gbSheet, "rbDefaultSheet", new QRadioButton(Loc("sDefaultSheet", "Default Sheet")));
    rbCustomSheet =
        Named(gbSheet, "rbCustomSheet", new QRadioButton(Loc("sCustomSheet", "Custom Sheet")));
    // The number and name choices form a group of their own under "Custom Sheet".
    auto* custom = new QWidget(gbSheet);
    auto* customLayout = new QGridLayout(custom);
    customLayout->setContentsMargins(16, 0, 0, 0);
    rbSheetNumber =
        Named(custom, "rbSheetNumber", new QRadioButton(Loc("sSheetNumber", "Sheet Number")));
    cbSheetNumber = Named(custom, "cbSheetNumber", new QComboBox);
    rbSheetName = Named(custom, "rbSheetName", new QRadioButton(Loc("sSheetName", "Sheet Name")));
    cbSheetName = Named(custom, "cbSheetName", new QComboBox);
    customLayout->addWidget(rbSheetNumber, 0, 0);
    customLayout->addWidget(cbSheetNumber, 0, 1);
    customLayout->addWidget(rbSheetName, 1, 0);
    customLayout->addWidget(cbSheetName, 1, 1);
    customLayout->setColumnStretch(1, 1);
    sheetLayout->addWidget(rbDefaultSheet, 0, 0);
    sheetLayout->addWidget(rbCustomSheet, 1, 0);
    sheetLayout->addWidget(custom, 2, 0);
    lower->addWidget(gbSheet, 1);
    layout->addLayout(lower);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buOk = Named(this, "buOk", new QPushButton(Loc("sOk", "OK")));
    buOk->setDefault(true);
    buCancel = Named(this, "buCancel", new QPushButton(Loc("sCancel", "Cancel")));
    buttons->addWidget(buOk);
    buttons->addWidget(buCancel);
    layout->addLayout(buttons);

    // Each pair of radios is exclusive on its own: a group box's radios would otherwise
    // take in those of the widgets inside it.
    const std::pair<QRadioButton*, QRadioButton*> pairs[] = {
        {rbStartData, rbStart},          {rbFinishData, rbFinish},
        {rbForward, rbBackward},         {rbDefaultSheet, rbCustomSheet},
        {rbSheetNumber, rbSheetName},
    };
    for (const auto& [first, second] : pairs) {
        // The dialog owns the group, and a button group is exclusive by default, so checking one
        // radio of a pair unchecks the other and leaves the remaining pairs alone.
        auto* group = new QButtonGroup(this);
        group->addButton(first);
        group->addButton(second);
    }
    connect(buOk, &QPushButton::clicked, this, &TfmImportXLSRangeEdit::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbRangeType, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    for (QRadioButton* radio : {rbStartData, rbStart, rbFinishData, rbFinish, rbDefaultSheet,
                                rbCustomSheet, rbSheetNumber, rbSheetName})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    // Each of these checks fires toggled and so runs UpdateControls, which touches nearly all the
    // controls; they must therefore come after everything has been created.
    rbStartData->setChecked(true);
    rbFinishData->setChecked(true);
    rbForward->setChecked(true);
    rbDefaultSheet->setChecked(true);
    rbSheetNumber->setChecked(true);
    cbRangeType->setCurrentIndex(rkCol);
    // Called directly because the combo already stands on its first item since it was filled, so
    // selecting rkCol again sends no signal and the captions would stay empty.
    KindChanged();
}

// Sheet numbers are 1-based positions in names, so the two lists run in parallel. Call this before
// ShowRange, which otherwise finds no entry to select for a custom sheet.
void TfmImportXLSRangeEdit::SetSheets(const QStringList& names)
{
    cbSheetNumber->clear();
    for (int i = 1; i <= names.size(); ++i)
        cbSheetNumber->addItem(QString::number(i));
    cbSheetName->clear();
    cbSheetName->addItems(names);
}

void TfmImportXLSRangeEdit::KindChanged()
{
    const int kind = cbRangeType->currentIndex();
    // The captions of a line's value, its ends and its directions.
    auto captions = [this](const QString& value, const QString& start, const QString& finish,
                           const QString& forward, const QString& backward) {
        laRangeValue->setText(value);
        rbStart->setText(start);
        rbFinish->setText(finish);
        rbForward->setText(forward);
        rbBackward->setText(backward);
    };
    switch (kind) {
    case rkCol:
        captions(Loc("sCol", "Col"), Loc("sStartRow", "Start Row"), Loc("sFinishRow", "Finish Row"),
                 Loc("sDown", "&Down"), Loc("sUp", "&Up"));
        break;
    case rkRow:
        captions(Loc("sRow", "Row"), Loc("sStartCol", "Start Col"), Loc("sFinishCol", "Finish Col"),
                 Loc("sRight", "&Right"), Loc("sLeft", "&Left"));
        break;
    // The captions of the ends and directions stay those of the last line kind, since a cell has
    // them disabled.
    case rkCell:
        laRangeValue->setText(Loc("sCell", "Cell"));
        break;
    default:
        laRangeValue->clear();
        break;
    }
    // Runs for every kind, because which editors are visible and enabled depends on the kind just
    // chosen.
    UpdateControls();
}

void TfmImportXLSRangeEdit::UpdateControls()
{
    const int kind = cbRangeType->currentIndex();
    // Only a column or a row has ends, a direction and a sheet to choose; for a cell or no kind
    // these controls are all disabled.
    const bool line = kind == rkCol || kind == rkRow;
    cbCol->setVisible(kind == rkCol);
    edRow->setVisible(kind == rkRow);
    edCell->setVisible(kind == rkCell);
    // A cell shows both kinds of end editors, disabled.
    edStartRow->setVisible(kind != rkRow);
    edFinishRow->setVisible(kind != rkRow);
    cbStartCol->setVisible(kind == rkRow || kind == rkCell);
    cbFinishCol->setVisible(kind == rkRow || kind == rkCell);
    for (QRadioButton* radio : {rbStartData, rbStart, rbFinishData, rbFinish, rbDefaultSheet,
                                rbCustomSheet})
        radio->setEnabled(line);
    // An end editor is live only when its radio asks for a fixed end and the kind runs along that
    // axis: a column is bounded by rows, a row by columns.
    edStartRow->setEnabled(kind == rkCol && rbStart->isChecked());
    edFinishRow->setEnabled(kind == rkCol && rbFinish->isChecked());
    cbStartCol->setEnabled(kind == rkRow && rbStart->isChecked());
    cbFinishCol->setEnabled(kind == rkRow && rbFinish->isChecked());
    // The direction is the user's choice only while at least one end is open. With both ends
    // fixed, StoreRange derives it from their order.
    const bool dataDriven = rbStartData->isChecked() || rbFinishData->isChecked();
    rbForward->setEnabled(line && dataDriven);
    rbBackward->setEnabled(line && dataDriven);
    gbDirection->setEnabled(line && dataDriven);
    // This governs only what can be clicked. StoreRange reads the sheet radios whatever the kind,
    // so a cell is stored with the sheet they show.
    const bool custom = line && rbCustomSheet->isChecked();
    rbSheetNumber->setEnabled(custom);
    rbSheetName->setEnabled(custom);
    cbSheetNumber->setEnabled(custom && rbSheetNumber->isChecked());
    cbSheetName->setEnabled(custom && rbSheetName->isChecked());
}

// Fills the controls from the range and keeps a copy in FRange, the one accept later writes to.
void TfmImportXLSRangeEdit::ShowRange(const TMapRange& range)
{
    FRange.Assign(range);
    FRange.SheetKind = range.SheetKind;
    const int kind = ShownKind(range);
    {
        // Holds back KindChanged while the controls are still half filled; it is called once at
        // the end instead.
        const QSignalBlocker block(cbRangeType);
        cbRangeType->setCurrentIndex(kind);
    }
    // Start 2 and finish 0 with mdBackward check rbStart, rbFinishData and rbBackward. With two
    // fixed ends the direction radios are left as they were, since they are disabled then.
    auto showEnds = [&](int start, int finish) {
        (start == 0 ? rbStartData : rbStart)->setChecked(true);
        (finish == 0 ? rbFinishData : rbFinish)->setChecked(true);
        if (start == 0 || finish == 0)
            (range.Direction == mdBackward ? rbBackward : rbForward)->setChecked(true);
    };
    switch (kind) {
    case rkCol:
        SelectLetters(cbCol, range.StartCol);
        showEnds(range.StartRow, range.FinishRow);
        // An open end shows row 1, the lowest the editor takes, as a starting value should the
        // user switch to a fixed end.
        edStartRow->setValue(range.StartRow == 0 ? 1 : range.StartRow);
        edFinishRow->setValue(range.FinishRow == 0 ? 1 : range.FinishRow);
        break;
    case rkRow:
        edRow->setValue(range.StartRow);
        showEnds(range.StartCol, range.FinishCol);
        // An open end is column 0, which leaves the list without a selection.
        SelectLetters(cbStartCol, range.StartCol);
        SelectLetters(cbFinishCol, range.FinishCol);
        break;
    case rkCell:
        // Builds the text that StoreRange hands to ParseCell: column 3 and row 7 give "C7".
        edCell->setText(ColumnToLetters(range.StartCol) + QString::number(range.StartRow));
        break;
    default:
        break;
    }
    if (range.SheetKind == mskDefault) {
        rbDefaultSheet->setChecked(true);
    } else {
        rbCustomSheet->setChecked(true);
        if (range.SheetKind == mskNumber) {
            rbSheetNumber->setChecked(true);
            // A number beyond the listed sheets is not found, and the list then shows no
            // selection.
            cbSheetNumber->setCurrentIndex(cbSheetNumber->findText(QString::number(range.SheetNumber)));
        } else {
            // The name is matched without regard to case, so the text read back is the spelling in
            // the workbook's list.
            rbSheetName->setChecked(true);
            cbSheetName->setCurrentIndex(
                cbSheetName->findText(range.SheetName, Qt::MatchFixedString));
        }
    }
    // Needed even if the kind did not change: the signal was blocked above, and the captions and
    // enabled states must match what is now shown.
    KindChanged();
}

// Parses the controls into local values and writes the range only in the last statement, so a
// parser error leaves it untouched.
void TfmImportXLSRangeEdit::StoreRange(TMapRange& range)
{
    const int kind = cbRangeType->currentIndex();
    // Each value through the pack's parser; an error of the kind's own editor focuses it.
    auto own = [](QWidget* editor, const std::function<void()>& parse) {
        try {
            parse();
        } catch (...) {
            if (editor->isVisible() || editor->isEnabled())
                editor->setFocus();
            // Only the focus is handled here; the error goes on to accept, which shows its
            // message.
            throw;
        }
    };
    // An end whose fixed radio is not checked is never parsed and keeps this 0, the mark of an
    // open end.
    int startCol = 0, finishCol = 0, startRow = 0, finishRow = 0;
    TMapDirection direction = rbBackward->isChecked() ? mdBackward : mdForward;
    // The fixed ends chosen along the line; with both, the direction follows their order.
    auto ends = [&](int (*parse)(const QString&), const QString& startText,
                    const QString& finishText, int& start, int& finish) {
        if (rbStart->isChecked())
            start = parse(startText);
        if (rbFinish->isChecked())
            finish = parse(finishText);
        // Rows 2 to 10 give mdForward, 10 to 2 mdBackward and 5 to 5 mdNone. The last has equal
        // ends both ways, so ShownKind counts it as a cell.
        if (start > 0 && finish > 0)
            direction = start < finish ? mdForward : start > finish ? mdBackward : mdNone;
    };
    switch (kind) {
    case rkCol:
        // Start and finish column are set equal, which is how ShownKind recognises a column. The
        // ends that follow are parsed outside own, so an error there does not move the focus.
        own(cbCol, [&] { startCol = finishCol = ParseCol(cbCol->currentText()); });
        ends(ParseRow, edStartRow->text(), edFinishRow->text(), startRow, finishRow);
        break;
    case rkRow:
        own(edRow, [&] { startRow = finishRow = ParseRow(edRow->text()); });
        ends(ParseCol, cbStartCol->currentText(), cbFinishCol->currentText(), startCol,
             finishCol);
        break;
    case rkCell:
        own(edCell, [&] {
            // The checks share the guarded block with the parser, so an error from any of the
            // three puts the focus on edCell.
            ParseCell(edCell->text(), startCol, startRow);
            CheckCol(startCol);
            CheckRow(startRow);
        });
        // A cell is a range whose ends coincide on both axes, so it has no direction and the
        // radios' choice is dropped.
        finishCol = startCol;
        finishRow = startRow;
        direction = mdNone;
        break;
    default:
        // Reached when no kind is selected, as after opening a range that is neither a line nor a
        // cell.
        throw EMapError(Loc("sRangeTypeEmpty", "Range type is empty"));
    }
    TMapSheetKind sheetKind = mskDefault;
    int sheetNumber = 0;
    QString sheetName;
    // At most one of number and name is filled; for the default sheet they stay 0 and empty.
    if (rbCustomSheet->isChecked()) {
        if (rbSheetNumber->isChecked()) {
            sheetKind = mskNumber;
            sheetNumber = ParseSheetNumber(cbSheetNumber->currentText());
        } else {
            sheetKind = mskName;
            sheetName = ParseSheetName(cbSheetName->currentText());
        }
    }
    range.Set(startCol, startRow, finishCol, finishRow, direction, sheetKind, sheetNumber,
              sheetName);
}

void TfmImportXLSRangeEdit::accept()
{
    try {
        StoreRange(FRange);
    } catch (const Exception& error) {
        ErrorMessage(error.Message());
        // Returning without the base accept keeps the dialog open with the user's entries, ready
        // to be corrected.
        return;
    }
    TBaseForm::accept();
}

// Returns true and updates the range only on OK; after a cancel the caller's range is as it was.
bool EditXLSRange(TMapRange& range, const QStringList& sheetNames, QWidget* parent,
                  const std::function<void(TfmImportXLSRangeEdit&)>& onShown)
{
    TfmImportXLSRangeEdit dialog(parent);
    dialog.SetSheets(sheetNames);
    dialog.ShowRange(range);
    // exec blocks until the dialog closes, so the callback is queued to run from its event loop.
    // With the dialog as context, the call is dropped if the dialog is already gone.
    if (onShown)
        QTimer::singleShot(0, &dialog, [&dialog, onShown] { onShown(dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    range.Assign(dialog.Range());
    return true;
}

} // namespace harlock
