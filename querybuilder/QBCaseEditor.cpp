/*
 * Edits a CASE column in a dialog and writes the result back into a column of the query.
 * EditCaseField finds or adds the column, Load copies it into the controls, and after OK Store
 * builds the SQL with CaseText, has a temporary parser read it and takes the WHEN and THEN lists
 * from the parsed column. The grid keeps a spare last row for new input, which CaseText leaves out
 * while it is blank. A refused parse throws before the column is touched, and a column added for
 * the dialog is removed again unless Store succeeds.
 */
#include "querybuilder/QBCaseEditor.h"

#include "foundation/util/Exception.h"
#include "querybuilder/QBControls.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqlparse/qb/QBParser.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace harlock {

// ---------------------------------------------------------------------------
// The grid

TQBCaseGrid::TQBCaseGrid(QWidget* parent) : TcxTreeList(parent, QStringLiteral("CaseGrid"))
{
    setRootIsDecorated(false);
    SetEditing(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    CreateColumn(tr("When"));
    CreateColumn(tr("Then"));
    header()->setDefaultAlignment(Qt::AlignCenter);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    // Just the node is passed on, because RowEdited reads both cells from the row itself.
    OnEdited = [this](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn*, const QString&, const QString&) {
        RowEdited(node);
    };
    // AddPair and RowEdited take Items(Count() - 1) without a check, so the grid must hold a row
    // from the start.
    AppendEmpty();
}

// Appends without looking at the current last row; the callers decide whether a spare row is due.
// The editable flag is added because Qt's edit triggers do nothing on an item that lacks it.
TcxTreeListNode* TQBCaseGrid::AppendEmpty()
{
    TcxTreeListNode* node = Add();
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->SetTexts(colWhen, QString());
    node->SetTexts(colThen, QString());
    return node;
}

QString TQBCaseGrid::When(int row) const
{
    return row >= 0 && row < Count() ? Items(row)->Texts(colWhen) : QString();
}

QString TQBCaseGrid::Then(int row) const
{
    return row >= 0 && row < Count() ? Items(row)->Texts(colThen) : QString();
}

void TQBCaseGrid::RowEdited(TcxTreeListNode* node)
{
    // The last row grows a new empty one once it holds a result (the first row only with
    // its condition too: a lone ELSE makes no CASE).
    if (node != Items(Count() - 1) || node->Texts(colThen).trimmed().isEmpty())
        return;
    // Example: a result alone in row 0 adds nothing, while the same result in row 1 is an ELSE
    // after a WHEN and grows row 2.
    if (!node->Texts(colWhen).trimmed().isEmpty() || node->Index() > 0)
        AppendEmpty();
}

// Calls RowEdited itself, so filling the last row from code grows the grid just as typing does.
void TQBCaseGrid::SetRow(int row, const QString& when, const QString& then)
{
    if (row < 0 || row >= Count())
        return;
    TcxTreeListNode* node = Items(row);
    node->SetTexts(colWhen, when);
    node->SetTexts(colThen, then);
    RowEdited(node);
}

void TQBCaseGrid::DeleteRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    // Taken before the delete, which lowers Count(). With three rows, deleting row 2 brings a new
    // empty one, while deleting row 0 leaves the spare row in place.
    const bool last = row == Count() - 1;
    delete Items(row);
    if (last || Count() == 0)
        AppendEmpty();
}

// Appends even when the result is blank, unlike RowEdited, so that repeated calls fill rows 0, 1,
// 2 in order instead of overwriting the same one.
void TQBCaseGrid::AddPair(const QString& when, const QString& then)
{
    TcxTreeListNode* last = Items(Count() - 1);
    last->SetTexts(colWhen, when);
    last->SetTexts(colThen, then);
    AppendEmpty();
}

// ---------------------------------------------------------------------------
// The dialog

std::function<int(TfmQBCaseEditor*)>& TfmQBCaseEditor::RunHook()
{
    // One hook shared by all dialogs; callers assign through the returned reference. While it is
    // empty, EditCaseField runs exec.
    static std::function<int(TfmQBCaseEditor*)> hook;
    return hook;
}

std::function<void(const QString&)>& TfmQBCaseEditor::ErrorHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

TfmQBCaseEditor::TfmQBCaseEditor(QWidget* parent, const QStringList& fieldNames) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmQBCaseEditor"));
    setSizeGripEnabled(true);
    setMinimumSize(300, 300);
    FNameLabel = new QLabel(tr("Name"), this);
    FOperand = new TQBComboBox(this, QStringLiteral("cbOperand"));
    FOperand->SetItems(fieldNames);
    // With no operand chosen CaseText stays empty, so an untouched new column is not stored.
    FOperand->setCurrentIndex(-1);
    // The list takes no free text, so the filter offers the Delete key as the way back to no
    // operand.
    FOperand->installEventFilter(this);
    FAliasLabel = new QLabel(tr("Alias"), this);
    FAlias = Named("edAlias", new QLineEdit(this));
    FGrid = new TQBCaseGrid(this);
    FOk = new QPushButton(tr("OK"), this);
    FCancel = new QPushButton(tr("Cancel"), this);
    FOk->setDefault(true);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // resizeEvent computes the whole top line from the label widths, so the labels need their
    // final size before the first layout.
    for (QLabel* label : {FNameLabel, FAliasLabel})
        label->adjustSize();
    resize(460, 320);
    // Needs the size set above, since rect().center() is half of it. Without a parent the active
    // window serves; with neither, the position is left alone.
    if (QWidget* over = parent ? parent->window() : QApplication::activeWindow())
        move(over->geometry().center() - rect().center());
}

// Places the buttons from the bottom right corner, then the top line from left to right, then the
// grid in what remains. The order matters, as each step reads the positions set before it.
void TfmQBCaseEditor::resizeEvent(QResizeEvent* event)
{
    TfmDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    FCancel->move(w - 10 - FCancel->width(), h - 10 - FCancel->height());
    FOk->move(FCancel->x() - 10 - FOk->width(), FCancel->y());
    FNameLabel->move(10, 10);
    const int labelWidth = FNameLabel->width();
    // Example: a width of 460 and a label of 35 give (460 - 70 - 10) / 2 - 10 = 180. The lower
    // bound keeps the box usable in a narrow window.
    const int comboWidth = std::max(40, (w - 2 * labelWidth - 10) / 2 - 10);
    FOperand->setGeometry(FNameLabel->x() + labelWidth + 10, 8, comboWidth, FOperand->sizeHint().height());
    FAliasLabel->move(FOperand->x() + comboWidth + 10, 10);
    const int aliasLeft = FAliasLabel->x() + FAliasLabel->width() + 10;
    FAlias->setGeometry(aliasLeft, 8, std::max(20, w - 10 - aliasLeft), FOperand->height());
    const int gridTop = std::max(FOperand->y() + FOperand->height(), FAliasLabel->y() + FAliasLabel->height()) + 10;
    FGrid->setGeometry(10, gridTop, w - 20, std::max(20, FOk->y() - 10 - gridTop));
}

bool TfmQBCaseEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FOperand && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The key is swallowed after clearing, so the combo box does not handle it a second time.
        FOperand->setCurrentIndex(-1);
        return true;
    }
    return TfmDialog::eventFilter(watched, event);
}

void TfmQBCaseEditor::Load(TQBFieldDef* field)
{
    setWindowTitle(FlattenSQL(field->CaseText()));
    // The qualified call bypasses virtual dispatch and takes the base class's text, which serves
    // as the operand here.
    const QString operand = field->TQBFunctionDef::GetText().trimmed();
    // An operand outside the offered fields, such as an expression, joins the list; otherwise it
    // could not be selected and CaseText would come out empty.
    if (!operand.isEmpty() && FOperand->findText(operand) < 0)
        FOperand->SetItems(FOperand->GetItems() << operand);
    FOperand->setCurrentIndex(FOperand->findText(operand));
    FAlias->setText(field->Alias);
    // The conditions set the number of rows; a condition without a matching result gets an empty
    // "Then" cell.
    for (int i = 0; i < field->CaseConditions->Count(); ++i) {
        const QString when = field->CaseConditions->Items(i)->GetText().trimmed();
        const QString then = i < field->CaseResults->Count() ? field->CaseResults->Items(i)->GetText().trimmed()
                                                              : QString();
        FGrid->AddPair(when, then);
    }
}

// An empty return means that there is nothing to store. Example: operand A with the rows (1, x),
// ("", y) and the blank spare row gives "CASE A  WHEN 1 THEN x  ELSE y END": the spare row is
// dropped, so row 1 is the last and becomes the ELSE.
QString TfmQBCaseEditor::CaseText() const
{
    const QString operand = FOperand->currentText().trimmed();
    // The grid's last row counts as its empty row only while it is empty.
    int rows = FGrid->Count();
    if (rows > 0 && FGrid->When(rows - 1).trimmed().isEmpty() && FGrid->Then(rows - 1).trimmed().isEmpty())
        --rows;
    // A single row needs both cells, since a result alone would be an ELSE without any WHEN.
    const bool filled = rows > 1 || (rows == 1 && !FGrid->When(0).trimmed().isEmpty()
                                     && !FGrid->Then(0).trimmed().isEmpty());
    if (operand.isEmpty() || !filled)
        return QString();
    QString text = QStringLiteral("CASE ") + operand + u' ';
    for (int i = 0; i < rows; ++i) {
        const QString when = FGrid->When(i).trimmed();
        const QString then = FGrid->Then(i).trimmed();
        // A row without a condition gives no WHEN; it counts just as the last row, for the ELSE
        // below.
        if (!when.isEmpty() && !then.isEmpty())
            text += QStringLiteral(" WHEN ") + when + QStringLiteral(" THEN ") + then;
    }
    // rows is at least 1 here, because the filled test has already returned for 0.
    if (FGrid->When(rows - 1).trimmed().isEmpty() && !FGrid->Then(rows - 1).trimmed().isEmpty())
        text += QStringLiteral("  ELSE ") + FGrid->Then(rows - 1).trimmed();
    text += QStringLiteral(" END");
    if (!FAlias->text().trimmed().isEmpty())
        text += QStringLiteral(" AS ") + FAlias->text().trimmed();
    return text;
}

// Lets a parser split the assembled text instead of copying grid cells, so the stored lists come
// from text the parser accepted. Throws when the text does not parse.
bool TfmQBCaseEditor::Store(TQBFieldDef* field, const TParserFactory& factory) const
{
    const QString text = CaseText();
    if (text.isEmpty())
        return false;
    std::unique_ptr<TQBSelectParser> parser = factory ? factory() : std::make_unique<TQBSelectParser>();
    // May be null; the loop below then adds no tables and the text is parsed against the
    // placeholder alone.
    TQBSelectParser* query = field->GetParser();
    // The query's tables follow the placeholder, so that qualified operands and values
    // name a table of the statement.
    QString from = QStringLiteral(" from ATABLENAH");
    for (int t = 0; query && t < query->Tables->Count(); ++t) {
        const TQBTableDef* table = query->Tables->Items(t);
        // A blank table is the holder of expression columns and has no name to put into the FROM
        // list.
        if (table->IsBlank())
            continue;
        // Example: a table ORDERS with the alias O makes the clause " from ATABLENAH, ORDERS O",
        // apart from any quotes the scanner adds.
        from += QStringLiteral(", ") + query->Scanner->QuotedQualifiedName(table->Name);
        if (!table->Alias.trimmed().isEmpty())
            from += u' ' + query->Scanner->QuotedQualifiedName(table->Alias);
    }
    parser->ParseText(QStringLiteral("select ") + text + from);
    TQBFieldDef* parsed = nullptr;
    // The first CASE column found in any table is taken, so the search does not depend on the
    // table under which the parser files it.
    for (int t = 0; t < parser->Tables->Count() && !parsed; ++t)
        for (int f = 0; f < parser->Tables->Items(t)->Fields->Count() && !parsed; ++f)
            if (parser->Tables->Items(t)->Fields->Items(f)->IsCase)
                parsed = parser->Tables->Items(t)->Fields->Items(f);
    // Nothing in the column has changed up to here, so this throw leaves it as it was.
    if (!parser->ParsedOK || !parsed)
        throw Exception(QStringLiteral("Cannot parse the CASE expression: %1").arg(text));
    // Text holds the operand alone; the branches go into the two lists.
    field->Text = FOperand->currentText().trimmed();
    field->Kind = qikExpression;
    field->IsCase = true;
    // A blank name leaves the column's present alias in place.
    if (!FAlias->text().trimmed().isEmpty())
        field->Alias = FAlias->text().trimmed();
    // parsed belongs to the local parser, which is destroyed on return, so the lists are taken
    // over here.
    field->CaseConditions->Assign(*parsed->CaseConditions);
    field->CaseResults->Assign(*parsed->CaseResults);
    field->SetParser(query);
    return true;
}

bool EditCaseField(TQBSelectParser* query, TQBFieldDef* field, const QStringList& fieldNames,
                   const TfmQBCaseEditor::TParserFactory& factory, QWidget* owner)
{
    if (!query)
        return false;
    // A new column lives in the expression table until the dialog keeps it or not.
    TQBTableDef* created = nullptr;
    TQBFieldDef* column = field;
    if (!column) {
        TQBTableDefs* tables = query->Tables;
        TQBTableDef* holder = nullptr;
        // An existing blank table is reused; created is set just when none was found, so that
        // discard knows whether the table has to go too.
        for (int t = 0; t < tables->Count() && !holder; ++t)
            if (tables->Items(t)->IsBlank())
                holder = tables->Items(t);
        if (!holder)
            holder = created = tables->Add();
        const QString alias = tables->MakeUniqueAlias(QStringLiteral("FIELD_"), true);
        column = holder->Fields->Add();
        column->Kind = qikExpression;
        column->Alias = alias;
        column->IsCase = true;
    }
    // Undoes the additions of this call. A column passed in by the caller is left alone, and the
    // table is deleted after its column.
    auto discard = [&] {
        if (field)
            return;
        TQBTableDef* holder = column->Table();
        holder->Fields->Delete(column->Index());
        if (created)
            query->Tables->Delete(created->Index());
    };
    TfmQBCaseEditor dialog(owner, fieldNames);
    dialog.Load(column);
    const int result = TfmQBCaseEditor::RunHook() ? TfmQBCaseEditor::RunHook()(&dialog) : dialog.exec();
    bool stored = false;
    if (result == QDialog::Accepted) {
        // The dialog has closed by now. A refused text ends as a message with stored still false,
        // so a new column is dropped below.
        try {
            stored = dialog.Store(column, factory);
        } catch (const std::exception& e) {
            const QString message = QString::fromUtf8(e.what());
            if (TfmQBCaseEditor::ErrorHook())
                TfmQBCaseEditor::ErrorHook()(message);
            else
                ErrorMessage(message);
        }
    }
    // Reached in the same way after Cancel, an empty CASE text and a parse error.
    if (!stored)
        discard();
    return stored;
}

} // namespace harlock
