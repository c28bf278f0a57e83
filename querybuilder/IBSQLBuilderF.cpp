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
    RegisterFormCreator(creators::kModalSQLBuilder, [](QObject* request) -> QObject* {
        if (!request)
            return nullptr;
        auto* database = qobject_cast<TMetaDatabase*>(request->property("Database").value<QObject*>());
        QString text = request->property("SQL").toString();
        const bool accepted = database && ExecuteModalSQLBuilder(database, text);
        request->setProperty("Accepted", accepted);
        if (accepted)
            request->setProperty("SQL", text);
        return nullptr;
    });
}

void RemoveQueryBuilderCreators()
{
    UnregisterFormCreator(creators::kCreateSQLBuilder);
    UnregisterFormCreator(DatabaseWindowCreatorName(dwkSQLBuilder));
    UnregisterFormCreator(creators::kModalSQLBuilder);
    TfmBaseSQLEditor::QueryBuilderOpener() = nullptr;
}

} // namespace harlock
