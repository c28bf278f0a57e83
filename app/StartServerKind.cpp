/*
 * Builds the concrete TIFRepository and TIFDatabase behind the base types the server kind returns.
 */
#include "app/StartServerKind.h"

#include "ibmodel/IBMeta.h"

namespace harlock {

TMetaRepository* TStartServerKind::CreateRepository(QObject* owner) const
{
    return new TIFRepository(owner);
}

TMetaDatabase* TStartServerKind::CreateDatabase() const
{
    return CreateMetaObject<TIFDatabase>(nullptr);
}

} // namespace harlock
