/*
 * Runs the column order dialog for one table and passes the chosen names, with the apply-now flag,
 * to SetColumnOrder. ReorderTableColumns first settles unsaved changes in the table's open editor,
 * then shows the dialog modally. The creator registered at the end reaches the same function
 * through a request object.
 */
#include "subeditors/IBReorderColumnsF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"

#include <memory>

namespace harlock {

TfmIFReorder::TfmIFReorder(bool applyNow, QWidget* parent) : TfmBaseReorder(parent), FApplyNow(applyNow)
{
    setObjectName(QStringLiteral("fmIFReorder"));
}

void TfmIFReorder::ApplyColumnOrder(TIFTable* table, const QStringList& names)
{
    SetColumnOrder(table, names, FApplyNow);
}

bool ReorderTableColumns(const QString& tableName, TIFDatabase* database, bool applyNow)
{
    if (!database || tableName.isEmpty())
        return false;
    // A table editor with unsaved changes is saved first, or the reorder ends.
    auto* editor = qobject_cast<TfmBaseDBDepend*>(FindObjectWindow(tableName, nkTable, database, false));
    // With no open window, or one that is not a TfmBaseDBDepend, the cast gives null and the
    // question is skipped.
    if (editor && editor->IsModified()) {
        IServerKind* kind = GetServerKind();
        const QString caption = kind ? kind->GetKindCaption(nkTable) : QStringLiteral("Table");
        if (!ConfirmMessage(LocalizeFormat(QStringLiteral("sObjectChangedFmt"),
                                           QStringLiteral("%s '%s' has been changed. Do you wish to save it right now?"),
                                           {caption, tableName})))
            return false;
        // A failed save ends the reorder before the dialog exists, so the editor's changes stay
        // pending.
        if (!editor->Compile())
            return false;
    }
    std::unique_ptr<TfmIFReorder> dialog(CreateForm<TfmIFReorder>(applyNow));
    dialog->SetDatabase(database);
    dialog->TableName = tableName;
    return dialog->exec() == QDialog::Accepted;
}

void InstallReorderColumns()
{
    RegisterFormCreator(creators::kReorderColumns, [](TObjectRequest& request) -> QObject* {
        // The flag is inverted: Pending true means applyNow false. The result travels in Changed;
        // null is returned because the dialog is already destroyed by then.
        request.Changed = ReorderTableColumns(request.Name, qobject_cast<TIFDatabase*>(request.Database),
                                              !request.Pending);
        return nullptr;
    });
}

} // namespace harlock
