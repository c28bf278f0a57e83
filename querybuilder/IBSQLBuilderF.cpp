/*
 * Registers the creators that open the builder and gives the SQL editor a way to open it with the
 * editor's text. The window creators return a new form, while the modal one runs its dialog to the
 * end and answers through the request. A creator added on install has to be taken out on removal
 * under the same name.
 */
#include "querybuilder/IBSQLBuilderF.h"

#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "querybuilder/IBModalSQLBuilderF.h"
#include "querybuilder/IBQueryBuilderFm.h"
#include "shell/TolvBaseF.h"
#include "shell/BaseDBDependF.h"
#include "sqleditor/BaseSQLEditorF.h"

namespace harlock {

TfmIBSQLBuilder::TfmIBSQLBuilder(QWidget* parent) : TfmBaseSQLBuilder(parent)
{
    setWindowTitle(tr("Visual Query Builder"));
}

TfmBaseSQLBuilder* OpenQueryBuilderWithText(TMetaDatabase* database, const QString& text)
{
    auto* window = qobject_cast<TfmBaseSQLBuilder*>(ShowDBDependWindow(dwkSQLBuilder, 1, database));
    if (window)
        window->Frame->SetSQLText(text);
    return window;
}

void InstallQueryBuilderCreators()
{
    auto create = [](QObject*) -> QObject* { return CreateForm<TfmIBSQLBuilder>(); };
    RegisterFormCreator(creators::kCreateSQLBuilder, create);
    RegisterFormCreator(DatabaseWindowCreatorName(dwkSQLBuilder), create);
    TfmBaseSQLEditor::QueryBuilderOpener() = [](TfmBaseSQLEditor* editor, const QString& text) {
        OpenQueryBuilderWithText(editor->GetDatabase(), text);
    };
    RegisterFormCreator(creators::kModalSQLBuilder, [](TQueryRequest& request) -> QObject* {
        // The dialog works on a copy, so a refusal or a null database leaves request.SQL as it
        // was.
        QString text = request.SQL;
        request.Accepted = request.Database && ExecuteModalSQLBuilder(request.Database, text);
        if (request.Accepted)
            request.SQL = text;
        return nullptr;
    });
}

void RemoveQueryBuilderCreators()
{
    UnregisterFormCreator(creators::kCreateSQLBuilder);
    UnregisterFormCreator(DatabaseWindowCreatorName(dwkSQLBuilder));
    UnregisterFormCreator(creators::kModalSQLBuilder);
    // The opener is a hook outside the creator registry and has to be cleared separately.
    TfmBaseSQLEditor::QueryBuilderOpener() = nullptr;
}

} // namespace harlock
