#pragma once

// The InterBase/Firebird query builder window, and the creators that open it.

#include "querybuilder/BaseSQLBuilderF.h"

namespace harlock {

class TfmIBSQLBuilder : public TfmBaseSQLBuilder {
    Q_OBJECT
public:
    explicit TfmIBSQLBuilder(QWidget* parent = nullptr);

    bool AllowsProcedureSourcesInView() const override { return false; }
};

} // namespace harlock
