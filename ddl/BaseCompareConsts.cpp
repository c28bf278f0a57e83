#include "ddl/BaseCompareConsts.h"

#include "ddl/CompareOptions.h"

namespace harlock {

namespace {

constexpr TCompareKindText kKinds[] = {
    {0, "sUnknown", "Unknown", "", -1},
    {1, "sDatabaseProperties", "", "", -1},
    {2, "sTables", "Tables", "", 36},
    {3, "sFieldList", "Fields", "", 43},
    {4, "sIndices", "Indices", "", 44},
    {5, "sTriggerList", "Triggers", "", 74},
    {6, "sForeignKeyList", "", "", -1},
    {7, "sViewList", "Views", "", 37},
    {8, "sProcedureList", "Procedures", "", 38},
    {9, "sFunctionList", "", "", -1},
    {10, "sUDFList", "UDFs", "", 40},
    {48, "sDomainList", "Domains", "", 78},
    {49, "sSchemaList", "Schemas", "", 77},
    {52, "sRoleList", "Roles", "", 84},
    {53, "sConstraintList", "Constraints", "", 19},
    {61, "sFieldList", "Fields", "ViewFields", 43},
};

constexpr TComparePropertyText kProperties[] = {
    {1, "sDescription", "Description"},
    {2, "sType", "Type"},
    {13, "sUnique", "Unique"},
    {25, "sFields", "Fields"},
    {28, "sNotNull", "Not Null"},
    {29, "sDeleteAction", "Delete Action"},
    {30, "sUpdateAction", "Update Action"},
    {32, "sLibraryName", "Library Name"},
    {39, "sBody", "Body"},
    {41, "sOwner", "Owner"},
    {47, "sRefFields", "Reference Fields"},
    {86, "sAction", "Action"},
    {89, "sArguments", "Arguments"},
    {93, "sDomain", "Domain"},
    {97, "sCollation", "Collation"},
    {101, "sActive", "Active"},
    {104, "sInputParams", "Input Parameters"},
    {105, "sOutputParams", "Output Parameters"},
    {106, "sValue", "Value"},
    {120, "sName", "Name"},
    {161, "sDefaultValue", "Default value"},
};

} // namespace

bool FindCompareKindText(std::span<const TCompareKindText> rows, int32_t kind, QString& textKey,
                         int32_t& imageIndex, QString& listCaption, QString& caption)
{
    for (const TCompareKindText& k : rows)
        if (k.Kind == kind) {
            textKey = QString::fromLatin1(k.Key);
            imageIndex = k.Image;
            listCaption = QString::fromLatin1(k.ListCaption);
            caption = QString::fromLatin1(k.Caption);
            return true;
        }
    return false;
}

bool FindComparePropertyText(std::span<const TComparePropertyText> rows, int32_t propertyId,
                             QString& textKey, QString& caption)
{
    for (const TComparePropertyText& p : rows)
        if (p.Id == propertyId) {
            textKey = QString::fromLatin1(p.Key);
            caption = QString::fromLatin1(p.Caption);
            return true;
        }
    return false;
}

void TBaseCompareConsts::GetObjectTypeText(int32_t kind, QString& textKey, int32_t& imageIndex,
                                           QString& listCaption, QString& caption) const
{
    if (FindCompareKindText(kKinds, kind, textKey, imageIndex, listCaption, caption))
        return;
    textKey.clear();
    imageIndex = -1;
    listCaption.clear();
    caption.clear();
}

void TBaseCompareConsts::GetPropertyText(int32_t propertyId, QString& textKey,
                                         QString& caption) const
{
    if (FindComparePropertyText(kProperties, propertyId, textKey, caption))
        return;
    textKey.clear();
    caption.clear();
}

void RegisterCompareConstsProviders(const TBaseCompareConsts* consts, TCompareImageMapper mapper)
{
    auto objectProvider = [mapper](void* context, int32_t kind, TdbObjectInfo& info) {
        const auto* texts = static_cast<const TBaseCompareConsts*>(context);
        texts->GetObjectTypeText(kind, info.TextKey, info.ImageIndex, info.ListCaption,
                                 info.Caption);
        if (info.TextKey.isEmpty())
            throw ECompareInfoError(QStringLiteral("No information of object type."));
        info.Kind = kind;
        info.MappedImageIndex = mapper ? mapper(info.ImageIndex) : info.ImageIndex;
    };
    auto propertyProvider = [](void* context, int32_t propertyId, TdbcPropertyInfo& info) {
        const auto* texts = static_cast<const TBaseCompareConsts*>(context);
        texts->GetPropertyText(propertyId, info.TextKey, info.Caption);
        if (info.TextKey.isEmpty())
            throw ECompareInfoError(QStringLiteral("No information of property type."));
    };
    void* context = const_cast<TBaseCompareConsts*>(consts);
    RegisterCompareInfoProviders(propertyProvider, context, objectProvider, context);
}

} // namespace harlock
