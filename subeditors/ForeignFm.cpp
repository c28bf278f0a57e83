/*
 * Edits a foreign key: below the key columns of the base frame it adds the referenced table, that
 * table's columns and the two rules. Choosing a table refills the referenced column list through
 * cbTablesPropertiesChange and, outside a bind, proposes the primary key columns. Init loads an
 * existing key with FLoading set and OnChange cleared, so that binding is not reported as an edit.
 * The getters read the controls directly, so this class keeps no second copy of the key.
 */
#include "subeditors/ForeignFm.h"

#include "foundation/util/UpdateGuard.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBTables.h"
#include "shell/BaseDBDependF.h"
#include "shell/ImagesDm.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <bit>

namespace harlock {

namespace {

// Shared by both rule boxes. The getters parse the chosen text back into a rule and ShowRule
// searches by text, so the wording has to agree with the conversion functions. The first entry is
// also what SetDatabase resets to.
const QStringList& RuleTexts()
{
    static const QStringList texts{QStringLiteral("NO ACTION"), QStringLiteral("CASCADE"),
                                   QStringLiteral("SET NULL"), QStringLiteral("SET DEFAULT"),
                                   QStringLiteral("RESTRICT")};
    return texts;
}

// The rule box showing the rule's text (its first entry for an unknown one).
void ShowRule(TcxComboBox* box, TIFRIAction rule)
{
    const int index = box->findText(ForeignKeyRuleToText(rule));
    box->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

TForeignFrame::TForeignFrame(QWidget* parent) : TKeyEditFrame(parent)
{
    setObjectName(QStringLiteral("ForeignFrame"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    paReference = Named("paReference", new QWidget(this));
    auto* reference = new QVBoxLayout(paReference);
    reference->setContentsMargins(0, 4, 0, 0);
    reference->setSpacing(4);

    FTableRow = new QWidget(paReference);
    auto* tableRow = new QHBoxLayout(FTableRow);
    tableRow->setContentsMargins(4, 0, 4, 0);
    laForeignTable =
        Named("laForeignTable", new QLabel(QStringLiteral("Foreign Table"), FTableRow));
    tlcTables = new TcxTreeListComboBox(FTableRow, QStringLiteral("tlcTables"));
    tlcTables->Properties()->SetDropDownListStyle(lsFixedList);
    tlcTables->Properties()->SetDropDownRows(15);
    if (TdmImages* images = dmImages())
        tlcTables->Properties()->SetImages(images->ImageList);
    tlcTables->setMinimumWidth(250);
    laForeignTable->setBuddy(tlcTables);
    tableRow->addWidget(laForeignTable);
    tableRow->addWidget(tlcTables);
    tableRow->addStretch(1);
    reference->addWidget(FTableRow);

    frmForeignFields = Named("frmForeignFields", CreateForm<TfrmFieldsAdd>(paReference));
    reference->addWidget(frmForeignFields, 1);

    FRulesRow = new QWidget(paReference);
    auto* rules = new QHBoxLayout(FRulesRow);
    rules->setContentsMargins(4, 0, 4, 4);
    laOnDeleteRule =
        Named("laOnDeleteRule", new QLabel(QStringLiteral("On Delete Rule"), FRulesRow));
    cbDelete = new TcxComboBox(FRulesRow, QStringLiteral("cbDelete"));
    cbDelete->addItems(RuleTexts());
    laOnDeleteRule->setBuddy(cbDelete);
    laOnUpdateRule =
        Named("laOnUpdateRule", new QLabel(QStringLiteral("On Update Rule"), FRulesRow));
    cbUpdate = new TcxComboBox(FRulesRow, QStringLiteral("cbUpdate"));
    cbUpdate->addItems(RuleTexts());
    laOnUpdateRule->setBuddy(cbUpdate);
    rules->addWidget(laOnDeleteRule);
    rules->addWidget(cbDelete);
    rules->addSpacing(16);
    rules->addWidget(laOnUpdateRule);
    rules->addWidget(cbUpdate);
    rules->addStretch(1);
    reference->addWidget(FRulesRow);

    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->addWidget(paReference);

    // The column list is brought up to date before the change is reported, so a listener that
    // calls GetRefFields sees the columns of the new table.
    tlcTables->OnEditValueChanged = [this](TcxCustomTreeListComboBox*) {
        cbTablesPropertiesChange();
        FireChange(tlcTables);
    };
    // Connected after the boxes were filled: adding items to an empty box moves its index from -1
    // to 0, which would otherwise be reported as a change.
    connect(cbDelete, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            FireChange(cbDelete);
    });
    connect(cbUpdate, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            FireChange(cbUpdate);
    });
    TExtraDualList* list = frmForeignFields->dlFieldsList;
    list->OnItemAdded = [this](TExtraDualList* sender) { FireChange(sender); };
    list->OnItemRemoved = [this](TExtraDualList* sender) { FireChange(sender); };
}

void TForeignFrame::resizeEvent(QResizeEvent* event)
{
    TKeyEditFrame::resizeEvent(event);
    LayoutParts();
}

void TForeignFrame::LayoutParts()
{
    // The reference part takes half the height plus the table row; the key columns the rest.
    const int referenceHeight = height() / 2 + FTableRow->sizeHint().height();
    paReference->setFixedHeight(qMin(referenceHeight, height()));
}

void TForeignFrame::SetDatabase(TMetaDatabase* database)
{
    if (database == GetDatabase())
        return;
    TKeyEditFrame::SetDatabase(database);
    // The earlier value is put back instead of false, because Init calls this with FLoading
    // already set and needs it to stay so.
    const bool loading = FLoading;
    FLoading = true;
    cbDelete->setCurrentIndex(0);
    cbUpdate->setCurrentIndex(0);
    FLoading = loading;
    frmForeignFields->SetDatabase(database);
    FillTables();
}

void TForeignFrame::FillTables()
{
    // The handler is taken off while the tree is rebuilt, so that clearing and refilling do not
    // count as choosing a table.
    const auto saved = tlcTables->OnEditValueChanged;
    tlcTables->OnEditValueChanged = nullptr;
    // The chosen node is let go before Clear deletes the nodes.
    tlcTables->SetItemNode(nullptr);
    TcxTreeList* tree = tlcTables->Tree();
    tree->Clear();
    tree->setRootIsDecorated(false);
    QStringList names;
    if (auto* db = qobject_cast<TIFDatabase*>(GetDatabase())) {
        if (TIFTables* tables = db->GetTables()) {
            // The names are read in a worker when due, then listed as the model holds them.
            if (db->GetConnected())
                RunModelWork(db, [tables] { tables->CheckRefreshNames(); });
            // The option is asked for by bit number, not by mask: a mask of 8 would give 3.
            // Without the option system tables are left out.
            const bool system = db->HasSystemObjectOption(std::countr_zero(unsigned(sooTables)));
            for (int32_t i = 0; i < tables->Count(); ++i)
                if (system || !tables->GetItem(i)->GetSystem())
                    names.append(QString::fromUtf8(tables->GetItem(i)->GetName()));
        }
    }
    for (const QString& name : names) {
        TcxTreeListNode* node = tree->Add();
        node->SetTexts(0, name);
        node->SetImageIndex(TableImage);
    }
    if (tree->Count() > 0)
        tree->Items(0)->SetFocused(true);
    tlcTables->OnEditValueChanged = saved;
}

void TForeignFrame::Init(QWidget* panel, TMetaDatabase* database, const QStringList& keyFields,
                         const QStringList& refFields, const QString& tableName,
                         const QString& refTableName, TIFRIAction deleteRule,
                         TIFRIAction updateRule)
{
    const TScopedValue<bool> loading(FLoading, true);
    const TScopedValue<decltype(OnChange)> quiet(OnChange, nullptr);
    // Comes before the search below, which needs the drop-down filled with the tables of this
    // database.
    SetDatabase(database);
    TKeyEditFrame::Init(panel, database, &keyFields, tableName);
    TcxTreeListNode* found = nullptr;
    TcxTreeList* tree = tlcTables->Tree();
    for (int i = 0; i < tree->Count() && !refTableName.isEmpty(); ++i)
        if (tree->Items(i)->Texts(0) == refTableName) {
            found = tree->Items(i);
            break;
        }
    // A referenced table that is not in the list, or an empty name, leaves the box without a
    // choice.
    if (found)
        tlcTables->SelectNode(found);
    else
        tlcTables->SetItemNode(nullptr);
    // Called directly so that the column list is also filled or cleared when the selection above
    // reported no change. FLoading keeps it from rereading the table and from adding the primary
    // key to the columns of the bound key.
    cbTablesPropertiesChange();
    // The columns are included in the order given; that order pairs them with the key's own
    // columns.
    for (const QString& name : refFields)
        frmForeignFields->dlFieldsList->IncludeItem(name);
    ShowRule(cbUpdate, updateRule);
    ShowRule(cbDelete, deleteRule);
}

void TForeignFrame::cbTablesPropertiesChange()
{
    const QString name = tlcTables->ItemNode() ? tlcTables->Text() : QString();
    auto* db = qobject_cast<TIFDatabase*>(GetDatabase());
    TIFTable* table = db && !name.isEmpty() ? db->FindTable(name.toUtf8(), false) : nullptr;
    // A table with pending changes is not reread, and while binding no table is.
    if (table && !FLoading && db->GetConnected() && !table->IsModified())
        RunModelWork(db, [table] { table->CheckRefresh(); });
    // The list follows the table: what was included for the previous one goes.
    if (!table)
        frmForeignFields->dlFieldsList->Clear();
    else if (frmForeignFields->TableName() == name)
        frmForeignFields->FillFields();
    else
        frmForeignFields->SetTable(name, table->GetFields());
    if (FLoading || !table)
        return;
    // A foreign key usually refers to the primary key, so its columns are proposed in key order. A
    // table without one leaves the choice to the user.
    if (TIFPrimary* key = table->GetPrimaryKey())
        for (const QString& column : key->KeyFields())
            frmForeignFields->dlFieldsList->IncludeItem(column);
}

QStringList TForeignFrame::GetRefFields() const
{
    return frmForeignFields->dlFieldsList->SelectedTexts();
}

QString TForeignFrame::GetRefTableName() const
{
    // The text counts only while a node is chosen; without one the name is empty, whatever the box
    // displays.
    return tlcTables->ItemNode() ? tlcTables->Text() : QString();
}

TIFRIAction TForeignFrame::GetDeleteRule() const
{
    return ParseForeignKeyRule(cbDelete->currentText());
}

TIFRIAction TForeignFrame::GetUpdateRule() const
{
    return ParseForeignKeyRule(cbUpdate->currentText());
}

} // namespace harlock
