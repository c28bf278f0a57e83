/*
 * Keeps one shared set of hooks and describes an object through it.
 */
#include "sqleditor/ExplorerObjectHooks.h"

namespace harlock {

TExplorerObjectHooks& ExplorerObjectHooks()
{
    static TExplorerObjectHooks hooks;
    return hooks;
}

TExplorerObjectInfo DescribeExplorerObject(QObject* object)
{
    TExplorerObjectInfo info;
    // The hook may have filled part of info before returning false, so it is reset.
    if (object && ExplorerObjectHooks().Describe && !ExplorerObjectHooks().Describe(object, info))
        info = TExplorerObjectInfo();
    return info;
}

} // namespace harlock
