/*
 * Runs the modal query builder for one call, with the dialog freed on return whatever its outcome.
 */
#include "querybuilder/IBModalSQLBuilderF.h"

#include "shell/TolvBaseF.h"

#include <memory>

namespace harlock {

bool ExecuteModalSQLBuilder(TMetaDatabase* database, QString& text)
{
    std::unique_ptr<TfmIBModalSQLBuilder> dialog(CreateForm<TfmIBModalSQLBuilder>());
    return dialog->Execute(database, text);
}

} // namespace harlock
