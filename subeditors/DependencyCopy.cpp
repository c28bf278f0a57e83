/*
 * Guards a cloned database connection so that a cancel from another thread either stops the open
 * before it begins or ends the running server call. The lock covers both flags and the disconnect,
 * but not the connecting itself.
 */
#include "subeditors/DependencyCopy.h"

#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibDatabase.h"
#include "servers/IFObjectPaths.h"

namespace harlock {

TDependencyCopy::TDependencyCopy(TMetaDatabase* source) : FDatabase(CloneDatabase(source))
{
    FDatabase->SetLoginPrompt(false);
    FDatabase->ClearModifications(false);
}

TDependencyCopy::~TDependencyCopy()
{
    Close();
    FreeClonedDatabase(FDatabase);
}

void TDependencyCopy::Open()
{
    {
        QMutexLocker lock(&FLock);
        if (FCancelled)
            throw Exception(QStringLiteral("Interrupted by user!"));
    }
    if (!FDatabase->GetConnected() && !FDatabase->Connect())
        throw Exception(QStringLiteral("Unable to connect to database"));
    // A cancel that came during the connect found FOpen still false and only set its flag, so it
    // is passed on here.
    QMutexLocker lock(&FLock);
    FOpen = true;
    if (FCancelled)
        FDatabase->GetFIBDatabase()->CancelOperation();
}

void TDependencyCopy::Close()
{
    QMutexLocker lock(&FLock);
    FOpen = false;
    if (!FDatabase || !FDatabase->GetConnected())
        return;
    // A failed disconnect falls back to a forced close.
    try {
        FDatabase->Disconnect();
    } catch (const std::exception&) {
        if (TpFIBDatabase* fib = FDatabase->GetFIBDatabase())
            fib->ForceClose();
    }
}

void TDependencyCopy::Cancel()
{
    QMutexLocker lock(&FLock);
    FCancelled = true;
    if (FOpen)
        if (TpFIBDatabase* fib = FDatabase->GetFIBDatabase())
            fib->CancelOperation();
}

} // namespace harlock
