/*
 * Edits the format of one field at a time, together with its list of text replacements. A field
 * row carries in ItemRole its index in the format collection, and FocusedFormat turns the focused
 * row into the item behind it. Focusing a row runs ShowFieldFormat, which fills the editors and
 * the replacement list; a change in an editor runs StoreFieldFormat, which writes the editors back
 * to that item. FShowing keeps the first from setting off the second. UpdateEnabling follows both,
 * and the replacement commands change the item first and then refill the list from it.
 */
#include "dataio/import/ImportDataFormatsPage.h"

#include "dataio/import/CustomImportParts.h"
#include "dataio/import/ImportEngine.h"
#include "dataio/import/ImportReplacementF.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace harlock {

using namespace importparts;

namespace {

// The index of a field format item or a replacement.
constexpr int ItemRole = Qt::UserRole + 62;

} // namespace

TImportDataFormatsPage::TImportDataFormatsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsDataFormats"));
    auto* layout = new QHBoxLayout(this);
    tlFieldFormats =
        NewFieldList(this, "tlFieldFormats", {Loc("sFieldName", "Field Name")});
    layout->addWidget(tlFieldFormats, 1);
    auto* right = new QVBoxLayout;
    auto* formats = new QGroupBox(Loc("sFormatsGroup", " Formats "), this);
    auto* form = new QGridLayout(formats);
    int row = 0;
    // Editors are placed two to a grid row, label before editor: row 3 lands in grid row 1,
    // columns 2 and 3. The buddy link is also how UpdateEnabling finds the label of a control.
    auto addEdit = [&](QLineEdit*& edit, const char* name, const QString& caption) {
        edit = Named(formats, name, new QLineEdit);
        auto* label = new QLabel(caption, formats);
        label->setBuddy(edit);
        form->addWidget(label, row / 2, (row % 2) * 2);
        form->addWidget(edit, row / 2, (row % 2) * 2 + 1);
        ++row;
    };
    addEdit(edGeneratorValue, "edGeneratorValue", Loc("sGeneratorValue", "Generator value"));
    addEdit(edGeneratorStep, "edGeneratorStep", Loc("sGeneratorStep", "Generator step"));
    addEdit(edConstantValue, "edConstantValue", Loc("sConstantValue", "Constant value"));
    addEdit(edNullValue, "edNullValue", Loc("sNullValue", "Null value"));
    addEdit(edDefaultValue, "edDefaultValue", Loc("sDefaultValue", "Default value"));
    addEdit(edLeftQuotation, "edLeftQuotation", Loc("sLeftQuotation", "Left quotation"));
    addEdit(edRightQuotation, "edRightQuotation", Loc("sRightQuotation", "Right quotation"));
    auto addCombo = [&](QComboBox*& combo, const char* name, const QString& caption,
                        const QStringList& items) {
        combo = Named(formats, name, new QComboBox);
        combo->addItems(items);
        auto* label = new QLabel(caption, formats);
        label->setBuddy(combo);
        form->addWidget(label, row / 2, (row % 2) * 2);
        form->addWidget(combo, row / 2, (row % 2) * 2 + 1);
        ++row;
    };
    // The items of these three combos must keep the order of their enums' values, because
    // ShowFieldFormat and WriteEditors cast between index and enum.
    addCombo(cbQuotationAction, "cbQuotationAction", Loc("sQuotationAction", "Quotation action"),
             {QStringLiteral("As Is"), QStringLiteral("Add"), QStringLiteral("Remove")});
    addCombo(cbCharCase, "cbCharCase", Loc("sCharacterCase", "Character case"),
             {QStringLiteral("As Is"), QStringLiteral("Upper"), QStringLiteral("Lower"),
              QStringLiteral("UpperFirst"), QStringLiteral("UpperFirstWord")});
    addCombo(cbCharSet, "cbCharSet", Loc("sCharacterSet", "Character set"),
             {QStringLiteral("As Is"), QStringLiteral("ANSI"), QStringLiteral("OEM")});
    right->addWidget(formats);
    auto* replacements = new QGroupBox(Loc("sReplacements", "Replacements"), this);
    auto* repLayout = new QVBoxLayout(replacements);
    tlReplacements =
        NewFieldList(replacements, "tlReplacements",
                     {Loc("sTextToFind", "Text to find"), Loc("sReplaceWith", "Replace with"),
                      Loc("sIgnoreCase", "Ignore case")});
    repLayout->addWidget(tlReplacements, 1);
    auto* buttons = new QHBoxLayout;
    buAddReplacement =
        Named(replacements, "buAddReplacement", new QPushButton(Loc("sAdd", "Add")));
    buAddReplacement->setToolTip(Loc("sAddReplacement", "Add Replacement"));
    buEditReplacement =
        Named(replacements, "buEditReplacement", new QPushButton(Loc("sEdit", "Edit")));
    buEditReplacement->setToolTip(Loc("sEditReplacement", "Edit Replacement"));
    buDeleteReplacement =
        Named(replacements, "buDeleteReplacement", new QPushButton(Loc("sDelete", "Delete")));
    buDeleteReplacement->setToolTip(Loc("sDeleteReplacement", "Delete Replacement"));
    buttons->addWidget(buAddReplacement);
    buttons->addWidget(buEditReplacement);
    buttons->addWidget(buDeleteReplacement);
    buttons->addStretch();
    repLayout->addLayout(buttons);
    right->addWidget(replacements, 1);
    layout->addLayout(right, 2);

    tlFieldFormats->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*,
                                                  TcxTreeListNode*) { ShowFieldFormat(); };
    tlReplacements->OnFocusedNodeChanged =
        [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) { UpdateEnabling(); };
    connect(tlReplacements, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (buEditReplacement->isEnabled())
            EditReplacement();
    });
    // These connections must follow the set-up above: filling an empty combo emits
    // currentIndexChanged, and the handler ends in UpdateEnabling, which uses buttons created
    // after the combos.
    for (QLineEdit* edit : {edGeneratorValue, edGeneratorStep, edConstantValue, edNullValue,
                            edDefaultValue, edLeftQuotation, edRightQuotation})
        connect(edit, &QLineEdit::textChanged, this, [this] { StoreFieldFormat(); });
    for (QComboBox* combo : {cbQuotationAction, cbCharCase, cbCharSet})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { StoreFieldFormat(); });
    connect(buAddReplacement, &QPushButton::clicked, this, [this] { AddReplacement(); });
    connect(buEditReplacement, &QPushButton::clicked, this, [this] { EditReplacement(); });
    connect(buDeleteReplacement, &QPushButton::clicked, this, [this] { DeleteReplacement(); });
}

// The names and indexes come from formats, while the editors are filled through Bound(), so the
// indexes have to fit the bound collection too.
void TImportDataFormatsPage::LoadFrom(const TImportFieldFormats& formats)
{
    tlFieldFormats->BeginUpdate();
    tlFieldFormats->Clear();
    for (int i = 0; i < formats.Count(); ++i) {
        TcxTreeListNode* node = tlFieldFormats->Add();
        node->SetTexts(0, formats.Item(i)->FieldName());
        node->setData(0, ItemRole, i);
    }
    tlFieldFormats->EndUpdate();
    if (tlFieldFormats->Count() > 0)
        tlFieldFormats->SetFocusedNode(tlFieldFormats->Items(0));
    // Needed even with no rows: no row gets the focus then, and this call empties the editors and
    // disables the replacement buttons.
    ShowFieldFormat();
}

void TImportDataFormatsPage::StoreInto(TImportFieldFormats& formats) const
{
    if (TImportFieldFormatItem* item = FocusedFormat(&formats))
        WriteEditors(*item);
}

TImportFieldFormatItem* TImportDataFormatsPage::FocusedFormat(
    const TImportFieldFormats* formats) const
{
    TcxTreeListNode* node = tlFieldFormats->FocusedNode();
    if (!node || !formats)
        return nullptr;
    const int index = node->data(0, ItemRole).toInt();
    // The index was stored when the list was filled, so it is checked against the current count;
    // one that no longer fits gives null instead of an item beyond the end.
    return index >= 0 && index < formats->Count() ? formats->Item(index) : nullptr;
}

// For use after a dialog: the item is looked up anew and must still belong to the same field,
// compared with case; otherwise the result is null and the caller drops the edit.
TImportFieldFormatItem* TImportDataFormatsPage::FocusedFormatOf(const QString& fieldName) const
{
    TImportFieldFormatItem* item = FocusedFormat(Bound());
    return item && item->FieldName() == fieldName ? item : nullptr;
}

void TImportDataFormatsPage::ShowFieldFormat()
{
    TImportFieldFormatItem* item = FocusedFormat(Bound());
    {
        // Setting a new text emits textChanged. Without the flag StoreFieldFormat would write the
        // half-filled editors, some still holding the previous field's values, into the item being
        // shown. The flag is restored at the end of the block.
        const QScopedValueRollback showing(FShowing, true);
        edGeneratorValue->setText(item ? item->GeneratorValueText() : QString());
        edGeneratorStep->setText(item ? QString::number(item->GeneratorStep()) : QString());
        edConstantValue->setText(item ? item->ConstantValue() : QString());
        edNullValue->setText(item ? item->NullValue() : QString());
        edDefaultValue->setText(item ? item->DefaultValue() : QString());
        edLeftQuotation->setText(item ? item->LeftQuote() : QString());
        edRightQuotation->setText(item ? item->RightQuote() : QString());
        cbQuotationAction->setCurrentIndex(item ? int(item->QuoteAction()) : 0);
        cbCharCase->setCurrentIndex(item ? int(item->CharCase()) : 0);
        cbCharSet->setCurrentIndex(item ? int(item->CharSet()) : 0);
    }
    FillReplacements();
    // Comes last because it reads the finished editors and the focused replacement;
    // StoreFieldFormat returned before reaching it while FShowing was set.
    UpdateEnabling();
}

void TImportDataFormatsPage::WriteEditors(TImportFieldFormatItem& item) const
{
    item.SetGeneratorValueText(edGeneratorValue->text());
    int step = 0;
    IsInteger(edGeneratorStep->text(), &step);
    item.SetGeneratorStep(step);
    item.SetConstantValue(edConstantValue->text());
    item.SetNullValue(edNullValue->text());
    item.SetDefaultValue(edDefaultValue->text());
    item.SetLeftQuote(edLeftQuotation->text());
    item.SetRightQuote(edRightQuotation->text());
    // currentIndex is -1 when a combo has no choice; max turns that into 0, the "As Is" entry.
    item.SetQuoteAction(TQuoteAction(std::max(0, cbQuotationAction->currentIndex())));
    item.SetCharCase(TSorrelCharCase(std::max(0, cbCharCase->currentIndex())));
    item.SetCharSet(TSorrelCharSet(std::max(0, cbCharSet->currentIndex())));
}

// Runs as the user types and rewrites the item from all its editors, not just the one that
// changed. Enabling is worked out again afterwards, since a first character typed in one editor
// can rule out others.
void TImportDataFormatsPage::StoreFieldFormat()
{
    if (FShowing || Quiet())
        return;
    if (TImportFieldFormatItem* item = FocusedFormat(Bound()))
        WriteEditors(*item);
    UpdateEnabling();
}

// Three kinds of value exclude one another: a generator, a constant, and a null or default value.
// With a step of 5 the constant, null, default, quotation, case and character set controls go off.
// With step 0 and a constant "x", the generator, null and default controls go off, while quotation
// and case stay on. Null and default may be set together.
void TImportDataFormatsPage::UpdateEnabling()
{
    int step = 0;
    IsInteger(edGeneratorStep->text(), &step);
    const bool noValues = edConstantValue->text().isEmpty() && edNullValue->text().isEmpty() &&
                          edDefaultValue->text().isEmpty() && edLeftQuotation->text().isEmpty() &&
                          edRightQuotation->text().isEmpty() &&
                          cbQuotationAction->currentIndex() <= 0 &&
                          cbCharCase->currentIndex() <= 0 && cbCharSet->currentIndex() <= 0;
    // The labels are searched among the children of the control's parent, which works because
    // editors and labels share the group box.
    auto enable = [](QWidget* control, bool on) {
        control->setEnabled(on);
        for (QLabel* label : control->parentWidget()->findChildren<QLabel*>())
            if (label->buddy() == control)
                label->setEnabled(on);
    };
    enable(edGeneratorValue, noValues);
    enable(edGeneratorStep, noValues);
    enable(edConstantValue,
           step == 0 && edNullValue->text().isEmpty() && edDefaultValue->text().isEmpty());
    enable(edNullValue, step == 0 && edConstantValue->text().isEmpty());
    enable(edDefaultValue, step == 0 && edConstantValue->text().isEmpty());
    for (QWidget* control : std::initializer_list<QWidget*>{
             edLeftQuotation, edRightQuotation, cbQuotationAction, cbCharCase, cbCharSet})
        enable(control, step == 0);
    const bool field = FocusedFormat(Bound()) != nullptr;
    buAddReplacement->setEnabled(field);
    buEditReplacement->setEnabled(field && tlReplacements->FocusedNode());
    buDeleteReplacement->setEnabled(field && tlReplacements->FocusedNode());
}

// Rebuilds the list from the bound item and focuses the first row if there is one, so callers that
// want another row focus it afterwards. Without a focused field the list ends up empty.
void TImportDataFormatsPage::FillReplacements()
{
    tlReplacements->BeginUpdate();
    tlReplacements->Clear();
    if (TImportFieldFormatItem* item = FocusedFormat(Bound())) {
        TImportReplacements* list = item->Replacements();
        for (int i = 0; i < list->Count(); ++i) {
            auto* r = static_cast<TImportReplacementItem*>(list->Items(i));
            TcxTreeListNode* node = tlReplacements->Add();
            node->SetTexts(0, r->TextToFind);
            node->SetTexts(1, r->ReplaceWith);
            node->SetTexts(2, r->IgnoreCase ? QStringLiteral("True") : QStringLiteral("False"));
            node->setData(0, ItemRole, i);
        }
    }
    tlReplacements->EndUpdate();
    if (tlReplacements->Count() > 0)
        tlReplacements->SetFocusedNode(tlReplacements->Items(0));
}

// EditReplacementHook, when set, takes the place of the dialog. The three references carry the
// starting values in and the answer out; the result tells the caller whether to apply them.
bool TImportDataFormatsPage::AskReplacement(QString& find, QString& replace, bool& ignoreCase)
{
    return EditReplacementHook ? EditReplacementHook(find, replace, ignoreCase)
                               : EditImportReplacement(find, replace, ignoreCase, this);
}

void TImportDataFormatsPage::AddReplacement()
{
    TImportFieldFormatItem* focused = FocusedFormat(Bound());
    if (!focused)
        return;
    // The name is copied because the item may be gone or replaced by the time the dialog closes;
    // FocusedFormatOf checks the focused field against this copy.
    const QString fieldName = focused->FieldName();
    QString find, replace;
    bool ignoreCase = false;
    TImportFieldFormatItem* item =
        AskReplacement(find, replace, ignoreCase) ? FocusedFormatOf(fieldName) : nullptr;
    if (!item)
        return;
    auto* r = static_cast<TImportReplacementItem*>(item->Replacements()->Add());
    r->TextToFind = find;
    r->ReplaceWith = replace;
    r->IgnoreCase = ignoreCase;
    FillReplacements();
    // FillReplacements leaves the first row focused, so the focus is moved to the last one for the
    // new item.
    tlReplacements->SetFocusedNode(tlReplacements->Items(tlReplacements->Count() - 1));
    UpdateEnabling();
}

void TImportDataFormatsPage::EditReplacement()
{
    TImportFieldFormatItem* focused = FocusedFormat(Bound());
    TcxTreeListNode* node = tlReplacements->FocusedNode();
    if (!focused || !node)
        return;
    const QString fieldName = focused->FieldName();
    const int index = node->data(0, ItemRole).toInt();
    if (index < 0 || index >= focused->Replacements()->Count())
        return;
    const auto* shown = static_cast<TImportReplacementItem*>(focused->Replacements()->Items(index));
    // The dialog works on copies, so cancelling leaves the item as it was.
    QString find = shown->TextToFind, replace = shown->ReplaceWith;
    bool ignoreCase = shown->IgnoreCase;
    // Nothing read before the dialog is used after it.
    TImportFieldFormatItem* item =
        AskReplacement(find, replace, ignoreCase) ? FocusedFormatOf(fieldName) : nullptr;
    // The list may have become shorter during the dialog, so the index is checked against it
    // again.
    if (!item || index >= item->Replacements()->Count())
        return;
    auto* r = static_cast<TImportReplacementItem*>(item->Replacements()->Items(index));
    r->TextToFind = find;
    r->ReplaceWith = replace;
    r->IgnoreCase = ignoreCase;
    FillReplacements();
    if (index < tlReplacements->Count())
        tlReplacements->SetFocusedNode(tlReplacements->Items(index));
}

void TImportDataFormatsPage::DeleteReplacement()
{
    TImportFieldFormatItem* item = FocusedFormat(Bound());
    TcxTreeListNode* node = tlReplacements->FocusedNode();
    if (!item || !node)
        return;
    const int index = node->data(0, ItemRole).toInt();
    if (index < 0 || index >= item->Replacements()->Count())
        return;
    item->Replacements()->Delete(index);
    // Read before FillReplacements, which clears the list and the node with it.
    const int row = node->Index();
    FillReplacements();
    // The focus stays at the same position or moves to the new last row: deleting row 2 of three
    // rows focuses row 1, as min(2, 1) is 1, and deleting row 0 focuses the new row 0.
    if (tlReplacements->Count() > 0)
        tlReplacements->SetFocusedNode(
            tlReplacements->Items(std::min(row, tlReplacements->Count() - 1)));
    // Once the last replacement is gone no row is focused, and this turns Edit and Delete off.
    UpdateEnabling();
}

} // namespace harlock
