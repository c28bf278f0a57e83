/*
 * Packs the six fields of a found option into a map and unpacks them; both functions must spell
 * each key alike, because a key that is not found silently yields a default.
 */
#include "metamodel/servers/FoundOptionVariant.h"

namespace harlock {

QVariantMap FoundOptionToVariant(const TFoundOption& option)
{
    return {{QStringLiteral("ControlName"), option.ControlName},
            {QStringLiteral("PageIndex"), option.PageIndex},
            {QStringLiteral("FrameName"), option.FrameName},
            {QStringLiteral("NestedPageIndex"), option.NestedPageIndex},
            {QStringLiteral("NestedPageControlName"), option.NestedPageControlName},
            {QStringLiteral("ItemIndex"), option.ItemIndex}};
}

TFoundOption FoundOptionFromVariant(const QVariantMap& map)
{
    TFoundOption option;
    option.ControlName = map.value(QStringLiteral("ControlName")).toString();
    // The explicit -1 matters: an absent key would otherwise convert to 0, a real index. A value
    // that is present but not numeric still gives 0.
    option.PageIndex = map.value(QStringLiteral("PageIndex"), -1).toInt();
    option.FrameName = map.value(QStringLiteral("FrameName")).toString();
    option.NestedPageIndex = map.value(QStringLiteral("NestedPageIndex"), -1).toInt();
    option.NestedPageControlName = map.value(QStringLiteral("NestedPageControlName")).toString();
    option.ItemIndex = map.value(QStringLiteral("ItemIndex"), -1).toInt();
    return option;
}

} // namespace harlock
