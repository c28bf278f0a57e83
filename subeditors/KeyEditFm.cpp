/*
 * Lets the user choose an ordered set of a table's columns and reports additions, removals and
 * moves through one handler that ends in FireChange. Init relies on its order: the database comes
 * first because SetTableName looks the table up in it, and the preselected fields come last
 * because the columns must be listed before they can be included.
 */
#include "subeditors/KeyEditFm.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QVBoxLayout>

namespace harlock {

TKeyEditFrame::TKeyEditFrame(QWidget* parent) : TConstrEditFrame(parent)
{
    setObjectName(QStringLiteral("KeyEditFrame"));
    auto* box = Unpadded(new QVBoxLayout(this));
    paFields = Named("paFields", new QWidget(this));
    box->addWidget(paFields);
    auto* inner = Unpadded(new QVBoxLayout(paFields));
    frmFields = Named("frmFields", CreateForm<TfrmFieldsAdd>(paFields));
    inner->addWidget(frmFields);
    TExtraDualList* list = frmFields->dlFieldsList;
    list->OnItemAdded = [this](TExtraDualList* sender) { frmFieldsdlFieldsListItemAdded(sender); };
    list->OnItemRemoved = [this](TExtraDualList* sender) { frmFieldsdlFieldsListItemAdded(sender); };
    // The order of a key's columns is part of its definition: a move is a change too.
    for (TAction* move : {frmFields->aFieldUp, frmFields->aFieldDown}) {
        // The original handler is copied before OnExecute is replaced; the wrapper runs it and
        // then compares. Going from A, B to B, A reports a change, while a move that leaves A, B
        // as it was reports nothing.
        auto step = move->OnExecute;
        move->OnExecute = [this, step](TAction* action) {
            // This has to be a copy. GetSelectedFields returns a reference to FSelected and the
            // second call overwrites it, so a reference held here would compare equal to itself.
            const QStringList before = GetSelectedFields();
            if (step)
                step(action);
            if (GetSelectedFields() != before)
                frmFieldsdlFieldsListItemAdded(frmFields->dlFieldsList);
        };
    }
}

TMetaDatabase* TKeyEditFrame::GetDatabase() const
{
    return frmFields->Database();
}

void TKeyEditFrame::GetTableName(QString& name) const
{
    name = frmFields->TableName();
}

void TKeyEditFrame::SetDatabase(TMetaDatabase* database)
{
    if (database != frmFields->Database())
        frmFields->SetDatabase(database);
}

void TKeyEditFrame::SetTableName(const QString& name)
{
    if (name == frmFields->TableName())
        return;
    TMetaItemsCollection* columns = nullptr;
    if (auto* db = qobject_cast<TIFDatabase*>(GetDatabase()))
        if (TIFTable* table = db->FindTable(name.toUtf8(), false))
            columns = table->GetFields();
    // When the table or its columns cannot be found, the frame still takes the name, so
    // GetTableName has it to report.
    if (columns)
        frmFields->SetTable(name, columns);
    else
        frmFields->SetTableName(name);
}

void TKeyEditFrame::Init(QWidget* panel, TMetaDatabase* database, const QStringList* fields,
                         const QString& tableName)
{
    SetDatabase(database);
    SetTableName(tableName);
    if (panel)
        PutIntoPanel(panel, this);
    SelectFields(fields);
}

void TKeyEditFrame::SelectFields(const QStringList* fields)
{
    if (!fields)
        return;
    // Preselecting fields is not an edit by the user, so the owner's handler is taken off while
    // the items are included and put back afterwards. Nothing is cleared first: the names are
    // added to whatever is already included.
    const auto saved = OnChange;
    OnChange = nullptr;
    for (const QString& name : *fields)
        frmFields->dlFieldsList->IncludeItem(name);
    OnChange = saved;
}

const QStringList& TKeyEditFrame::GetSelectedFields()
{
    // The returned reference stays tied to this frame, and its content changes with the next call;
    // copy it to keep a state.
    FSelected = frmFields->dlFieldsList->SelectedTexts();
    return FSelected;
}

void TKeyEditFrame::frmFieldsdlFieldsListItemAdded(QObject* sender)
{
    FireChange(sender);
}

} // namespace harlock
