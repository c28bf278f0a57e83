// The condition rows of the WHERE and HAVING panels: building them from the model, writing
// every row edit into the bound condition, and the commands on the active part.

#include "querybuilder/QBCriterionPanel.h"

#include "foundation/util/Exception.h"
#include "querybuilder/QBDialogs.h"
#include "sqlparse/qb/QBParser.h"

#include <QRegularExpression>

namespace harlock {

namespace {

// Plain columns are quoted again through the condition, so the row shows a name that can stand in
// SQL as it is; any other operand is shown by its own text.
QString OperandText(TQBCriterion* condition, TQBFunctionDef* operand)
{
    return operand->IsPlainColumn() ? condition->QuoteIdent(operand->GetName()) : operand->GetText();
}

// Wraps the operand in a function of that name, renames its function or unwraps it.
void ApplyFunction(TQBFunctionDef* target, const QString& oldName, const QString& newName)
{
    // Names are trimmed before the test, so a placeholder of spaces counts as no name. The pair of
    // flags picks the case: blank to SUM wraps, SUM to MAX renames, SUM to blank unwraps, blank to
    // blank does nothing.
    const bool hadName = !oldName.trimmed().isEmpty();
    const bool hasName = !newName.trimmed().isEmpty();
    if (!hadName && hasName) {
        // The operand becomes the argument of itself, so its content is copied out before the
        // argument list is cleared. T.A with SUM ends as a function named SUM whose one argument
        // is the former T.A.
        TQBFunctionDef copy(nullptr);
        copy.SetParser(target->Parser);
        copy.Assign(*target);
        target->Arguments->Clear();
        target->Arguments->Add()->Assign(copy);
        target->Text = newName.trimmed();
        target->Kind = qikFunction;
    } else if (hadName && hasName) {
        target->Text = newName.trimmed();
    } else if (hadName && !hasName) {
        // Unwrapping needs exactly one argument to put in the function's place: SUM(T.A) becomes
        // T.A again. With none or several, just the name goes and the item turns plain.
        if (target->Arguments->Count() == 1) {
            TQBFunctionDef copy(nullptr);
            copy.SetParser(target->Parser);
            // The argument belongs to the target being overwritten, so it is copied first rather
            // than assigned from inside its own owner.
            copy.Assign(*target->Arguments->Items(0));
            target->Assign(copy);
        } else {
            target->Text.clear();
            target->Kind = qikPlain;
        }
    }
}

void SetExpression(TQBFunctionDef* target, const QString& text)
{
    // The text goes in as one expression and is not split into a column or function here. The kind
    // is set last, so it holds whatever SetText does to it.
    target->SetText(text.trimmed());
    target->SetKind(qikExpression);
}

// The row and every row below it, depth first.
void ForEachRow(TQBCriterionRow* row, const std::function<void(TQBCriterionRow*)>& visit)
{
    // The loop below walks Children directly, so a visitor must not add or remove siblings of the
    // row it is given.
    visit(row);
    for (auto& child : row->Children)
        ForEachRow(child.get(), visit);
}

} // namespace

// ---------------------------------------------------------------------------
// Rows

int TQBCriterionRow::IndexInParent() const
{
    // The root counts as 0. A row that its parent does not list gives -1, which NumberText would
    // turn into 0.
    if (!Parent)
        return 0;
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this)
            return int(i);
    return -1;
}

QString TQBCriterionRow::NumberText() const
{
    if (!Parent)
        return QStringLiteral("...");
    // Climbs from the row to the root and puts each one-based position in front. The second member
    // of the first group gives "2.", then "1.2."; the root itself adds no number.
    QString text;
    for (const TQBCriterionRow* row = this; row->Parent; row = row->Parent)
        text.prepend(QString::number(row->IndexInParent() + 1) + u'.');
    return text;
}

TQBCriterionRow* TQBCriterionRow::AddChild()
{
    // Rows live on the heap behind unique_ptr, so the returned pointer and the Parent links stay
    // valid while the vector grows. They end when the row is erased or its parent's Children are
    // cleared.
    Children.push_back(std::make_unique<TQBCriterionRow>(this));
    return Children.back().get();
}

bool TQBCriterionRow::RightIsSubQuery() const
{
    return Condition && Condition->Operands->IsSubQuery;
}

// ---------------------------------------------------------------------------
// Building from the model

TQBCriterions* TQBCriterionPanel::ModelList() const
{
    // Null without a parser, so callers must test the result before using it.
    if (!FParser)
        return nullptr;
    return FKind == ckWhere ? static_cast<TQBCriterions*>(FParser->Where)
                            : static_cast<TQBCriterions*>(FParser->Having);
}

void TQBCriterionPanel::FillNewRow(TQBCriterionRow* row)
{
    // The operator has to be chosen before ResizeValues, which takes the number of values from it.
    // With no parser or an empty operator list the row starts without an operator.
    row->LeftAggregate = Blank();
    row->LeftOperand = Blank();
    row->RightFunction = Blank();
    row->Operator = FParser && FParser->Operators->Count() > 0 ? FParser->Operators->Items(0) : nullptr;
    ResizeValues(row);
}

void TQBCriterionPanel::ResizeValues(TQBCriterionRow* row)
{
    // An existence predicate has no operator and keeps its subquery as the one value.
    const int count = row->Operator ? row->Operator->Count : (IsExistenceName(row->RightFunction) ? 1 : 0);
    // Both lists are trimmed and padded at the end, so the values that remain keep their index and
    // text. Going from an operator with Count 2 to one with Count 1 drops the second value and
    // keeps the first.
    while (row->Values.size() > count)
        row->Values.removeLast();
    while (row->Values.size() < count)
        row->Values.append(Blank());
    // Parts holds the fixed controls below qcpFirstValue and then one control for each value, so
    // its size must follow the same count. Two values need qcpFirstValue + 2 parts.
    while (row->Parts.size() > qcpFirstValue + count)
        row->Parts.removeLast();
    while (row->Parts.size() < qcpFirstValue + count) {
        TQBControl part;
        // Taken before the append, so a part's Index equals its position in the list.
        part.Index = int(row->Parts.size());
        row->Parts.append(part);
    }
}

void TQBCriterionPanel::BindRow(TQBCriterionRow* row, TQBCriterion* condition)
{
    // The caption is written just when the row has an operator; for a row without one the
    // condition keeps the caption it was loaded with.
    row->Condition = condition;
    if (condition && row->Operator)
        condition->OperatorCaption = row->Operator->Caption;
}

void TQBCriterionPanel::BuildRows(TQBCriterionRow* parent, TQBCriterions* list)
{
    // Rows are added in the order of the model list. A condition with members becomes a group and
    // recurses into them; one without becomes a simple row.
    for (int i = 0; i < list->Count(); ++i) {
        TQBCriterion* condition = list->Items(i);
        TQBCriterionRow* row = parent->AddChild();
        if (condition->SubCriteria->Count() > 0) {
            // GroupKind is a position in PredicateCaptions. A value past its end falls back to the
            // first caption.
            row->Predicate = PredicateCaptions().value(condition->SubCriteria->GroupKind, PredicateCaptions()[0]);
            row->SetExpanded(true);
            row->Condition = condition;
            ResizeValues(row);
            // The members indent from the group's number button.
            LayoutRow(row);
            BuildRows(row, condition->SubCriteria);
        } else {
            // BuildSimpleRow picks the operator, BindRow then writes its caption into the
            // condition, and ResizeValues fits the values found to the count that operator takes.
            // Resizing earlier would be undone, because BuildSimpleRow replaces the whole value
            // list.
            BuildSimpleRow(row, condition);
            BindRow(row, condition);
            ResizeValues(row);
        }
        LayoutRow(row);
    }
}

void TQBCriterionPanel::BuildSimpleRow(TQBCriterionRow* row, TQBCriterion* condition)
{
    // Reads the condition into the row's fields without changing it. FParser must be set; Reload
    // guarantees that by building rows just when ModelList returns a list.
    const bool having = FKind == ckHaving;
    const TQBSQLScanner* scanner = FParser->Scanner;
    // Which words may stand in front of the right side depends on the panel: aggregates for
    // HAVING, quantifiers and existence words for WHERE. The latter are looked up in upper case.
    auto isRightName = [&](const QString& name) {
        if (having)
            return FParser->IsAggregateName(name);
        return TQBSQLScanner::InSortedList(scanner->Quantifiers, name.toUpper())
               || TQBSQLScanner::InSortedList(scanner->ExistsWords, name.toUpper());
    };
    row->LeftAggregate = Blank();
    row->RightFunction = Blank();
    TQBFunctionDef* left = condition->LeftOperand;
    // In a HAVING row SUM(T.A) is split into the aggregate SUM and the operand T.A, so that each
    // can be edited alone. In a WHERE row a function on the left stays whole in LeftOperand.
    if (having && left->Kind == qikFunction && FParser->IsAggregateName(left->Text) && left->Arguments->Count() > 0) {
        row->LeftAggregate = left->Text;
        row->LeftOperand = OperandText(condition, left->Arguments->Items(0));
    } else {
        row->LeftOperand = OperandText(condition, left);
    }
    if (row->LeftOperand.trimmed().isEmpty())
        row->LeftOperand = Blank();
    // A caption that matches nothing leaves the operator null. ResizeValues then keeps one value
    // for an existence word and none otherwise.
    row->Operator = having ? FParser->Operators->FindOperatorByName(condition->OperatorCaption)
                           : FParser->Operators->FindOperatorByCaption(condition->OperatorCaption);
    TQBFunctionDefs* right = condition->Operands;
    QStringList values;
    // A subquery fills a single value with its statement flattened for display. The word before
    // its bracket comes from FunctionName, since there is no wrapping operand to read it from.
    if (right->IsSubQuery) {
        if (!right->FunctionName.isEmpty() && isRightName(right->FunctionName))
            row->RightFunction = right->FunctionName;
        values << FlattenSQL(right->SubQuery ? right->SubQuery->GetSQL() : QString());
    } else {
        // Tells the caller whether to unwrap the operand's arguments, and records the function's
        // name in the row when asked to. An unrecognized function returns false and is shown
        // whole.
        auto takeFunction = [&](TQBFunctionDef* operand, bool first) {
            if (operand->Kind == qikFunction && operand->Arguments->Count() > 0 && isRightName(operand->Text)) {
                if (first)
                    row->RightFunction = operand->Text;
                return true;
            }
            return false;
        };
        // An operator with a comma list has one value for all its operands: 1, 2 and 3 become the
        // single text "1,2,3". Other operators get a value for each operand or unwrapped argument,
        // so 1 and 10 stay two values.
        if (row->Operator && row->Operator->CommaList) {
            QStringList parts;
            for (int i = 0; i < right->Count(); ++i) {
                TQBFunctionDef* operand = right->Items(i);
                if (takeFunction(operand, true)) {
                    QStringList args;
                    for (int a = 0; a < operand->Arguments->Count(); ++a)
                        args << OperandText(condition, operand->Arguments->Items(a));
                    parts << args.join(u',');
                } else {
                    parts << OperandText(condition, operand);
                }
            }
            values << parts.join(u',');
        } else {
            for (int i = 0; i < right->Count(); ++i) {
                TQBFunctionDef* operand = right->Items(i);
                if (takeFunction(operand, i == 0)) {
                    for (int a = 0; a < operand->Arguments->Count(); ++a)
                        values << OperandText(condition, operand->Arguments->Items(a));
                } else {
                    values << OperandText(condition, operand);
                }
            }
        }
    }
    // Empty texts are replaced by the same placeholder that ResizeValues and the edit methods use,
    // so an unfilled value looks alike wherever it came from.
    for (QString& value : values)
        if (value.trimmed().isEmpty())
            value = Blank();
    row->Values = values;
}

void TQBCriterionPanel::Initialize()
{
    // Assigning a new root destroys any former tree, so the focused, active and hovered parts,
    // which point to rows, are all set again below.
    FRoot = std::make_unique<TQBCriterionRow>(nullptr);
    FRoot->Predicate = PredicateCaptions()[0];
    // The root never collapses.
    FRoot->SetExpanded(true);
    ResizeValues(FRoot.get());
    LayoutRow(FRoot.get());
    FFocused = {FRoot.get(), qcpPredicate};
    FActive = {};
    FHovered = {};
}

void TQBCriterionPanel::Clear()
{
    if (!FRoot)
        Initialize();
    // The editor is closed while the rows still exist. After the children are freed, the focus
    // must go back to the root and ForgetParts must drop the other row pointers. The model is left
    // as it is.
    CancelEditor();
    FRoot->Children.clear();
    FRoot->Predicate = PredicateCaptions()[0];
    LayoutRow(FRoot.get());
    FFocused = {FRoot.get(), qcpPredicate};
    ForgetParts();
    UpdateScrollRanges();
    viewport()->update();
}

void TQBCriterionPanel::Reload()
{
    if (!FRoot)
        Initialize();
    // Same order as in Clear: editor first, then the rows, then the pointers to them. Without a
    // parser the tree stays empty and the root keeps its predicate.
    CancelEditor();
    FRoot->Children.clear();
    FFocused = {FRoot.get(), qcpPredicate};
    ForgetParts();
    if (TQBCriterions* list = ModelList()) {
        FRoot->Predicate = PredicateCaptions().value(list->GroupKind, PredicateCaptions()[0]);
        BuildRows(FRoot.get(), list);
    }
    LayoutRow(FRoot.get());
    UpdateScrollRanges();
    viewport()->update();
}

void TQBCriterionPanel::RenameQualifier(const QString& newName, const QString& oldName)
{
    if (newName == oldName || !FRoot)
        return;
    // The old name only as a whole qualifier: "T." but not the end of "TT.".
    const QRegularExpression pattern(QStringLiteral("(^|[^A-Za-z0-9_$\"])") + QRegularExpression::escape(oldName)
                                     + QStringLiteral("\\."));
    // The captured character before the name is put back by \1. Renaming T to X turns "(T.A +
    // TT.B)" into "(X.A + TT.B)": the T of "TT." has a letter before it and does not match.
    // Matching is case-sensitive.
    auto rename = [&](QString text) { return text.replace(pattern, QStringLiteral("\\1") + newName + u'.'); };
    ForEachRow(FRoot.get(), [&](TQBCriterionRow* row) {
        if (!row->IsGroup()) {
            bool changed = false;
            // The texts are compared first, because writing an operand turns it into an
            // expression; rows that do not name the table keep their parsed operands.
            const QString left = rename(row->LeftOperand);
            if (left != row->LeftOperand) {
                SetRowLeftOperand(row, left);
                changed = true;
            }
            // Values go into the condition too, so that the statement keeps naming the table.
            for (int i = 0; i < row->Values.size(); ++i) {
                const QString value = rename(row->Values[i]);
                // The first value of a subquery row is display text of a separate statement, not
                // an operand of this condition, so it is left out.
                if (value != row->Values[i] && !(i == 0 && row->RightIsSubQuery())) {
                    SetRowValue(row, i, value);
                    changed = true;
                }
            }
            if (changed)
                LayoutRow(row);
        }
    });
    viewport()->update();
}

void TQBCriterionPanel::SaveOperatorNames()
{
    if (!FRoot)
        return;
    // Rows point at operators held in the parser's list. Keeping just the name and dropping the
    // pointer lets that list change before RestoreOperators looks the names up again. Values are
    // not resized here, so they survive the time without an operator.
    ForEachRow(FRoot.get(), [&](TQBCriterionRow* row) {
        if (!row->IsGroup() && row->Operator) {
            row->KeptOperatorName = row->Operator->Name;
            // The name is put into the operator's control as well, so the row has a text to show
            // while its operator is null.
            if (row->Parts.size() > qcpOperator)
                row->Parts[qcpOperator].Text = row->KeptOperatorName;
            row->Operator = nullptr;
            if (row->Condition)
                row->Condition->OperatorCaption.clear();
        }
    });
}

void TQBCriterionPanel::RestoreOperators()
{
    if (!FRoot || !FParser)
        return;
    ForEachRow(FRoot.get(), [&](TQBCriterionRow* row) {
        if (!row->IsGroup() && !row->KeptOperatorName.isEmpty()) {
            // A name the current list no longer has falls back to its first operator, or to null
            // when the list is empty.
            TQBOperator* op = FParser->Operators->Count() > 0 ? FParser->Operators->Items(0) : nullptr;
            if (TQBOperator* same = FParser->Operators->FindOperatorByName(row->KeptOperatorName))
                op = same;
            // The kept name marks a row as waiting for its operator. Clearing it makes a second
            // call pass the row by. SetRowOperator then writes the caption and fits the values.
            row->KeptOperatorName.clear();
            SetRowOperator(row, op);
            LayoutRow(row);
        }
    });
    viewport()->update();
}

// ---------------------------------------------------------------------------
// Row edits

void TQBCriterionPanel::SetRowOperator(TQBCriterionRow* row, TQBOperator* op)
{
    // The same operator is still applied when the condition's caption differs from it. With no
    // operator on either side there is nothing to do.
    if (row->Operator == op && (!row->Condition || !op || row->Condition->OperatorCaption == op->Caption))
        return;
    row->Operator = op;
    if (TQBCriterion* condition = row->Condition) {
        condition->OperatorCaption = op ? op->Caption : QString();
        // Operands past the new count would be written after it.
        TQBFunctionDefs* right = condition->Operands;
        // Changing from an operator with Count 2 to one with Count 1 deletes the second operand.
        // Comma lists may hold more operands than Count, and a subquery does not use them, so both
        // are exempt.
        if (op && !op->CommaList && !right->IsSubQuery)
            while (right->Count() > op->Count)
                right->Delete(right->Count() - 1);
    }
    // Runs after the operator is set, so that Values is cut or padded to match what was just done
    // to the operands.
    ResizeValues(row);
    LayoutRow(row);
}

void TQBCriterionPanel::SetRowLeftOperand(TQBCriterionRow* row, const QString& text)
{
    if (row->LeftOperand == text)
        return;
    row->LeftOperand = text;
    if (TQBCriterion* condition = row->Condition) {
        TQBFunctionDef* target = condition->LeftOperand;
        // Under an aggregate the operand is the function's argument, not the left side itself. For
        // SUM(T.A) the text T.B replaces the argument and gives SUM(T.B); writing to the left side
        // directly would lose SUM.
        if (!row->LeftAggregate.trimmed().isEmpty()) {
            target->Arguments->Clear();
            target = target->Arguments->Add();
        }
        SetExpression(target, text);
    }
    LayoutRow(row);
}

void TQBCriterionPanel::SetRowLeftAggregate(TQBCriterionRow* row, const QString& name)
{
    if (row->LeftAggregate == name)
        return;
    // ApplyFunction chooses between wrapping, renaming and unwrapping by comparing both names, so
    // the old one is saved before it is overwritten. LeftOperand needs no change, as it holds the
    // text without the aggregate.
    const QString old = row->LeftAggregate;
    row->LeftAggregate = name;
    if (row->Condition)
        ApplyFunction(row->Condition->LeftOperand, old, name);
    LayoutRow(row);
}

void TQBCriterionPanel::SetRowRightFunction(TQBCriterionRow* row, const QString& name)
{
    if (row->RightFunction == name)
        return;
    const QString old = row->RightFunction;
    row->RightFunction = name;
    if (TQBCriterion* condition = row->Condition) {
        TQBFunctionDefs* right = condition->Operands;
        right->FunctionName = name.trimmed();
        // A subquery carries the word in front of its bracket; other operands are wrapped.
        if (!right->IsSubQuery) {
            // A condition without operands gets one first, so that there is an Items(0) to wrap.
            // Further operands are not touched by the function.
            if (right->Count() == 0)
                right->Add();
            ApplyFunction(right->Items(0), old, name);
        }
    }
    LayoutRow(row);
}

void TQBCriterionPanel::SetRowValue(TQBCriterionRow* row, int index, const QString& text)
{
    // An index outside the current values or an unchanged text is ignored. This also keeps a
    // parsed operand from being turned into an expression by an edit that changed nothing.
    if (index < 0 || index >= row->Values.size() || row->Values[index] == text)
        return;
    row->Values[index] = text;
    TQBCriterion* condition = row->Condition;
    // For a subquery the first value is display text; the statement itself lives in SubQuery, so
    // the text stays in the row and is not written as an operand.
    if (condition && !(condition->Operands->IsSubQuery && index == 0)) {
        TQBFunctionDefs* right = condition->Operands;
        // The one value stands for the whole list, so all former operands go and the text, such as
        // "1,2,3", is stored as a single expression.
        if (row->Operator && row->Operator->CommaList)
            right->Clear();
        // Fills the gap up to the index: writing value 1 into an empty list adds operands 0 and 1,
        // which keeps positions in Values and Operands equal.
        while (right->Count() <= index)
            right->Add();
        TQBFunctionDef* target = right->Items(index);
        const bool hasFunction = !row->RightFunction.trimmed().isEmpty();
        // The row shows no right function, yet the operand may still be one, such as UPPER(A)
        // shown whole. It is emptied so that neither its name nor its arguments remain beside the
        // new text.
        if (!hasFunction && target->Kind == qikFunction)
            target->ClearItem();
        // The function belongs to the first operand, so the text becomes its argument in place of
        // the old ones; later values are written directly.
        if (index == 0 && hasFunction) {
            target->Arguments->Clear();
            target = target->Arguments->Add();
        }
        SetExpression(target, text);
    }
    LayoutRow(row);
}

void TQBCriterionPanel::SetRowPredicate(TQBCriterionRow* row, const QString& caption)
{
    // The caption's position is the GroupKind stored in the model, the reverse of the lookup in
    // BuildRows. An unknown caption gives -1 and changes nothing.
    const int kind = int(PredicateCaptions().indexOf(caption));
    if (kind < 0)
        return;
    row->Predicate = caption;
    row->SetExpanded(true);
    // The root has no condition of its own; its kind is stored in the panel's model list, that of
    // a nested group in its condition's SubCriteria.
    if (row->IsRoot()) {
        if (TQBCriterions* list = ModelList())
            list->GroupKind = uint8_t(kind);
    } else if (row->Condition) {
        row->Condition->SubCriteria->GroupKind = uint8_t(kind);
    }
    LayoutRow(row);
}

// ---------------------------------------------------------------------------
// Commands

void TQBCriterionPanel::RequireActive() const
{
    // Commands call this before they read FActive.Row, which has no usable row while nothing is
    // active.
    if (!FActive.IsSet())
        throw Exception(QStringLiteral("There is no active button"));
}

bool TQBCriterionPanel::Confirm(const QString& message)
{
    // An assigned OnConfirm handler replaces the dialog, so its answer alone decides.
    return OnConfirm ? OnConfirm(message) : ConfirmDialog(message);
}

void TQBCriterionPanel::ForgetParts()
{
    // Each of these may point to a row, so this must follow any removal of rows. FFocused is not
    // reset here; callers move it themselves.
    FActive = {};
    FHovered = {};
    FPressed = {};
    FDropTarget = {};
}

void TQBCriterionPanel::AddCondition()
{
    RequireActive();
    TQBCriterionRow* row = FActive.Row;
    // With a group active the condition is added at its end; with a simple row active, at the end
    // of that row's parent.
    TQBCriterionRow* parent = row->IsGroup() ? row : row->Parent;
    TQBCriterions* list = nullptr;
    // The model list has to be the one matching the parent row: the panel's list, the group's
    // members, or the collection that holds the active condition. If none is found the new row
    // stays unbound and edits remain in the row.
    if (row->IsRoot())
        list = ModelList();
    else if (row->IsGroup())
        list = row->Condition ? row->Condition->SubCriteria : nullptr;
    else if (row->Condition)
        list = dynamic_cast<TQBCriterions*>(row->Condition->Collection());
    TQBCriterionRow* added = parent->AddChild();
    // Filled before it is bound, so that BindRow finds the default operator and writes its caption
    // into the new condition.
    FillNewRow(added);
    if (list)
        BindRow(added, list->Add());
    parent->SetExpanded(true);
    LayoutRow(added);
    LayoutRow(parent);
    UpdateScrollRanges();
    viewport()->update();
}

void TQBCriterionPanel::MakeCompositeCondition()
{
    RequireActive();
    TQBCriterionRow* row = FActive.Row;
    if (row->IsGroup())
        throw Exception(QStringLiteral("Selected condition is already composed"));
    // The row and its condition stay in place and become the group, while their content moves down
    // into one new member. A row "A = 1" turns into a group with the first predicate and "A = 1"
    // as row 1 inside it.
    TQBCriterionRow* child = row->AddChild();
    if (TQBCriterion* condition = row->Condition) {
        TQBCriterion* inner = condition->SubCriteria->Add();
        // The copies must be made before the outer condition is emptied below, as it is their
        // source.
        inner->LeftOperand->Assign(*condition->LeftOperand);
        inner->Operands->Assign(*condition->Operands);
        inner->OperatorCaption = condition->OperatorCaption;
        condition->SubCriteria->GroupKind = 0;
        // The group writes only its members; nothing of the former condition stays behind
        // to come back once the members are gone.
        condition->LeftOperand->ClearItem();
        condition->Operands->Clear();
        condition->Operands->FunctionName.clear();
        condition->Operands->IsSubQuery = false;
        condition->Operands->SubQuery = nullptr;
        condition->OperatorCaption.clear();
        child->Condition = inner;
    }
    child->LeftAggregate = row->LeftAggregate;
    child->LeftOperand = row->LeftOperand;
    child->Operator = row->Operator;
    child->RightFunction = row->RightFunction;
    child->Values = row->Values;
    child->Parts = row->Parts;
    row->Predicate = PredicateCaptions()[0];
    row->SetExpanded(true);
    // Both are reset before ResizeValues, which then counts zero and removes the values the row
    // had as a simple condition.
    row->RightFunction = Blank();
    row->Operator = nullptr;
    ResizeValues(row);
    LayoutRow(row);
    LayoutRow(child);
    UpdateScrollRanges();
    viewport()->update();
}

void TQBCriterionPanel::DeleteCondition()
{
    RequireActive();
    TQBCriterionRow* row = FActive.Row;
    if (row->IsRoot())
        throw Exception(QStringLiteral("Can't delete first row"));
    if (!Confirm(QStringLiteral("Are you sure you want to delete current condition(s)?")))
        return;
    CancelEditor();
    // Read now, because the condition and the row that lead to it are deleted before the handlers
    // below need it.
    TQBSelectParser* subQuery = row->RightIsSubQuery() ? row->Condition->Operands->SubQuery.data() : nullptr;
    // The focus may be on the row itself or on one at any depth below it, so its ancestors are
    // searched and a hit moves it to the root.
    for (const TQBCriterionRow* r = FFocused.Row; r; r = r->Parent)
        if (r == row) {
            FFocused = {FRoot.get(), qcpPredicate};
            break;
        }
    // The model goes first, while the row can still name its condition. The condition supplies its
    // own index, so the row's position is not relied on.
    if (TQBCriterion* condition = row->Condition)
        if (TQBCollection* list = condition->Collection())
            list->Delete(condition->Index());
    // Kept in a local because erasing destroys the row together with its subtree.
    TQBCriterionRow* parent = row->Parent;
    parent->Children.erase(parent->Children.begin() + row->IndexInParent());
    // Later siblings renumber.
    ForEachRow(parent, [this](TQBCriterionRow* r) { LayoutRow(r); });
    // When the last HAVING condition goes, the grouping list is emptied with it.
    if (FKind == ckHaving && FParser && FParser->Having->Count() == 0)
        FParser->GroupBy->clear();
    ForgetParts();
    UpdateScrollRanges();
    viewport()->update();
    // The handlers run last, when neither the tree nor the stored parts refer to the deleted row
    // any more.
    if (subQuery && OnDeleteQuery)
        OnDeleteQuery(subQuery);
    if (subQuery && OnShowQuery)
        OnShowQuery(FParser);
}

void TQBCriterionPanel::ExpandCollapseCondition()
{
    RequireActive();
    TQBCriterionRow* row = FActive.Row;
    if (!row->IsGroup())
        throw Exception(QStringLiteral("Can't expand/collapse simple condition"));
    if (row->IsRoot())
        throw Exception(QStringLiteral("Can't collapse first condition"));
    row->SetExpanded(!row->Expanded());
    // Collapsing hides the rows below, so a focus inside them moves up to the group's predicate. A
    // focus on the group itself remains visible and stays.
    if (!row->Expanded() && FFocused.Row != row)
        for (const TQBCriterionRow* r = FFocused.Row; r; r = r->Parent)
            if (r == row) {
                FFocused = {row, qcpPredicate};
                break;
            }
    LayoutRow(row);
    UpdateScrollRanges();
    viewport()->update();
}

void TQBCriterionPanel::SetPredicate(int kind)
{
    RequireActive();
    // The kind must be a valid position in PredicateCaptions, and the active part must be the
    // predicate of a group; anything else throws before the model is touched.
    if (!FActive.Row->IsGroup() || FActive.Index != qcpPredicate || kind < 0 || kind >= PredicateCaptions().size())
        throw Exception(QStringLiteral("There is no active button"));
    SetRowPredicate(FActive.Row, PredicateCaptions()[kind]);
    viewport()->update();
}

void TQBCriterionPanel::SetFunction(const QString& name)
{
    RequireActive();
    TQBCriterionRow* row = FActive.Row;
    if (row->IsGroup() || (FActive.Index != qcpLeftAggregate && FActive.Index != qcpRightFunction))
        throw Exception(QStringLiteral("There is no active button"));
    // An empty name becomes the placeholder, so the setters' test for an unchanged name compares
    // like with like.
    const QString text = name.trimmed().isEmpty() ? Blank() : name;
    if (FActive.Index == qcpLeftAggregate && FKind == ckHaving)
        SetRowLeftAggregate(row, text);
    else if (FActive.Index == qcpRightFunction)
        SetRowRightFunction(row, text);
    // Any word other than an existence one needs an operator, so a row that has none, for example
    // after EXISTS, gets the first in the list.
    if (!IsExistenceName(name)) {
        if (!row->Operator && FParser && FParser->Operators->Count() > 0)
            SetRowOperator(row, FParser->Operators->Items(0));
    } else {
        // An existence predicate has neither left operand nor operator. The left side is cleared
        // after SetRowLeftOperand, because that call stores a blank expression in it.
        SetRowLeftOperand(row, Blank());
        if (row->Condition)
            row->Condition->LeftOperand->ClearItem();
        // Comes after the right function is set: ResizeValues then sees the existence word and
        // keeps one value for the subquery.
        SetRowOperator(row, nullptr);
    }
    LayoutRow(row);
    UpdateScrollRanges();
    viewport()->update();
}

void TQBCriterionPanel::SetOperator(int index)
{
    RequireActive();
    if (FActive.Row->IsGroup() || FActive.Index != qcpOperator || !FParser || index < 0
        || index >= FParser->Operators->Count())
        throw Exception(QStringLiteral("There is no active button"));
    SetRowOperator(FActive.Row, FParser->Operators->Items(index));
    UpdateScrollRanges();
    viewport()->update();
}

void TQBCriterionPanel::InsertQuery()
{
    if (!FActive.IsSet())
        return;
    CancelEditor();
    TQBCriterionRow* row = FActive.Row;
    // Checked before OnAddQuery is called, so that no query is created that this row could not
    // hold.
    if (FKind != ckWhere || row->IsGroup() || !row->Condition || !OnAddQuery)
        return;
    TQBSelectParser* query = OnAddQuery();
    if (!query)
        return;
    TQBFunctionDefs* right = row->Condition->Operands;
    // The subquery replaces the operands. The pointer is stored here but the value is left blank;
    // BuildSimpleRow fills in the statement's text on the next Reload.
    right->Clear();
    right->IsSubQuery = true;
    right->SubQuery = query;
    if (row->Values.isEmpty())
        ResizeValues(row);
    if (!row->Values.isEmpty())
        row->Values[0] = Blank();
    LayoutRow(row);
    ForgetParts();
    viewport()->update();
}

void TQBCriterionPanel::DeleteQuery()
{
    if (!FActive.IsSet())
        return;
    TQBCriterionRow* row = FActive.Row;
    if (!row->RightIsSubQuery())
        return;
    if (!Confirm(QStringLiteral("Are you sure you want to delete query?")))
        return;
    // Kept for OnDeleteQuery, since the link to the query is cut before that handler is called.
    TQBSelectParser* query = row->Condition->Operands->SubQuery.data();
    // Must run while IsSubQuery is still true. Then it just changes FunctionName; afterwards it
    // would add an operand and apply the function change to that.
    SetRowRightFunction(row, Blank());
    TQBFunctionDefs* right = row->Condition->Operands;
    right->IsSubQuery = false;
    right->SubQuery = nullptr;
    // Repeated here because SetRowRightFunction returns early when the row already shows no
    // function.
    right->FunctionName.clear();
    for (int i = 0; i < row->Values.size(); ++i)
        row->Values[i] = Blank();
    LayoutRow(row);
    viewport()->update();
    if (query && OnDeleteQuery)
        OnDeleteQuery(query);
    if (OnShowQuery)
        OnShowQuery(FParser);
}

void TQBCriterionPanel::ShowQuery()
{
    if (!FActive.IsSet())
        return;
    TQBCriterionRow* row = FActive.Row;
    // Opens the query just when the active part is the first value, the one that stands for the
    // subquery.
    if (FActive.Index == qcpFirstValue && row->RightIsSubQuery() && OnShowQuery)
        OnShowQuery(row->Condition->Operands->SubQuery.data());
}

} // namespace harlock
