#pragma once

#include "querybuilder/BaseModalSQLBuilderF.h"

namespace harlock {

// The InterBase/Firebird modal query builder (the one the program creates).
class TfmIBModalSQLBuilder : public TfmBaseModalSQLBuilder {
    Q_OBJECT
public:
    using TfmBaseModalSQLBuilder::TfmBaseModalSQLBuilder;
};

// The dialog of the program: opens it on the database with the text; true on OK with the
// edited text in text.
bool ExecuteModalSQLBuilder(TMetaDatabase* database, QString& text);

} // namespace harlock
