// QuoteSQLName (declared in BaseDataFm.h). Kept apart from the frame's headers: the
// model's name rules and the grid's summary kinds share enumerator names in one namespace.
#include "ibmodel/IBNames.h"

namespace harlock {

QString QuoteSQLName(const QString& name)
{
    return QuoteName(nullptr, name);
}

} // namespace harlock
