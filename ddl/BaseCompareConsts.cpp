/*
 * Turns numeric codes for compared object kinds and properties into a text key, captions and a
 * picture number by searching two constant tables. The virtual methods of TBaseCompareConsts do
 * the lookup and report a miss only by leaving the key alone, so the checked functions and the
 * registered providers clear the key first and throw when it is still empty. Providers get the
 * texts object back through a context pointer and call it virtually, so a derived class's answers
 * reach them too.
 */
#include "ddl/BaseCompareConsts.h"

#include "ddl/CompareOptions.h"

namespace harlock {

namespace {

// Columns are kind, key, caption, list caption and image. Kinds must stay unique because the
// search stops at the first match, but keys and images may repeat: 3 and 61 share sFieldList and
// image 43, and only 61 has a list caption. Kind 0 has a key, so it passes the checked lookups
// with image -1, while an unlisted kind such as 11 makes them throw.
constexpr TCompareKindText kKinds[] = {
    {0, "sUnknown", "Unknown", "", -1},
    {1, "sDatabaseProperties", "Database Properties", "", 0},
    {2, "sTables", "Tables", "", 36},
    {3, "sFieldList", "Fields", "", 43},
    {4, "sIndices", "Indices", "", 44},
    {5, "sTriggerList", "Triggers", "", 74},
    {6, "sForeignKeyList", "Foreign keys", "", 45},
    {7, "sViewList", "Views", "", 37},
    {8, "sProcedureList", "Procedures", "", 38},
    {9, "sFunctionList", "Functions", "", 39},
    {10, "sUDFList", "UDFs", "", 40},
    {16, "sTablespaceList", "Tablespaces", "", 79},
    {35, "sUserList", "Users", "", 83},
    {38, "sSynonymList", "Synonyms", "", 111},
    {41, "sRuleList", "Rules", "", 72},
    {43, "sSequenceList", "Sequences", "", 73},
    {44, "sTypeList", "Types", "", 68},
    {45, "sAggregateList", "Aggregates", "", 69},
    {46, "sOperatorList", "Operators", "", 71},
    {48, "sDomainList", "Domains", "", 78},
    {49, "sSchemaList", "Schemas", "", 77},
    {52, "sRoleList", "Roles", "", 84},
    {53, "sConstraintList", "Constraints", "", 19},
    {55, "sUDTList", "UDTs", "", 78},
    {56, "sDefaultList", "Defaults", "", 86},
    {57, "sCheckList", "Checks", "", 76},
    {58, "sEventList", "Events", "", 138},
    {61, "sFieldList", "Fields", "ViewFields", 43},
};

// Ids need not be contiguous, and 316 exceeds eight bits, which is why property ids travel as
// uint16_t while object types fit uint8_t. Two ids may share a key, as 29 and 48 do with
// sDeleteAction.
constexpr TComparePropertyText kProperties[] = {
    {1, "sDescription", "Description"},
    {2, "sType", "Type"},
    {10, "sFieldSize", "Size"},
    {11, "sPrecision", "Precision"},
    {12, "sAutoincrement", "Autoincrement"},
    {13, "sUnique", "Unique"},
    {14, "sDefault", "Default"},
    {15, "sValues", "Values"},
    {24, "sPrimary", "Primary"},
    {25, "sFields", "Fields"},
    {26, "sLength", "Length"},
    {27, "sOrder", "Order"},
    {28, "sNotNull", "Not Null"},
    {29, "sDeleteAction", "Delete Action"},
    {30, "sUpdateAction", "Update Action"},
    {31, "sReturns", "Returns"},
    {32, "sLibraryName", "Library Name"},
    {33, "sAggregate", "Aggregate"},
    {37, "sDefinition", "Definition"},
    {38, "sReturntype", "Return Type"},
    {39, "sBody", "Body"},
    {40, "sEvent", "Event"},
    {41, "sOwner", "Owner"},
    {42, "sTablespaceCmp", "Tablespace"},
    {43, "sIndex", "Index"},
    {46, "sForeignTable", "Foreign Table"},
    {47, "sRefFields", "Reference Fields"},
    {48, "sDeleteAction", "Delete Action"},
    {51, "sFunction", "Function"},
    {53, "sIncrement", "Increment"},
    {54, "sMinValue", "Min Value"},
    {55, "sMaxValue", "Max Value"},
    {57, "sTemporary", "Temporary"},
    {59, "sSynonym", "Synonym"},
    {69, "sStorage", "Storage"},
    {74, "sFinalType", "Final Type"},
    {85, "sCondition", "Condition"},
    {86, "sAction", "Action"},
    {89, "sArguments", "Arguments"},
    {90, "sEnabled", "Enabled"},
    {92, "sSchema", "Schema"},
    {93, "sDomain", "Domain"},
    {94, "sCheck", "Check"},
    {95, "sCharSet", "Charset"},
    {96, "sScale", "Scale"},
    {97, "sCollation", "Collation"},
    {101, "sActive", "Active"},
    {104, "sInputParams", "Input Parameters"},
    {105, "sOutputParams", "Output Parameters"},
    {106, "sValue", "Value"},
    {116, "sFillFactor", "Fill Factor"},
    {117, "sClustered", "Clustered"},
    {120, "sName", "Name"},
    {161, "sDefaultValue", "Default value"},
    {172, "sEventType", "Event Type"},
    {191, "sKind", "Kind"},
    {203, "sForeignTableFields", "Foreign Table Fields"},
    {204, "sTableFields", "Table Fields"},
    {316, "sDataType", "Data Type"},
};

} // namespace

// Linear search over whichever table the caller passes, so a derived texts class can reuse it with
// its own rows. Outputs are written only on a match.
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

// A miss clears only the extra name. The key keeps the caller's value, so a caller that wants to
// detect a miss must empty it beforehand.
void TBaseCompareConsts::GetObjectTypeInfo(uint8_t type, QString& textKey, int32_t& imageIndex,
                                           QString& extraName, QString& caption) const
{
    if (!FindCompareKindText(kKinds, type, textKey, imageIndex, extraName, caption))
        extraName.clear();
}

void TBaseCompareConsts::GetPropertyTypeInfo(uint16_t propertyId, QString& textKey, QString& caption) const
{
    FindComparePropertyText(kProperties, propertyId, textKey, caption);
}

// For type 2 without a mapper, the key becomes sTables and kind 36. When it throws, kind has not
// been assigned.
void GetObjectTypeChecked(const TBaseCompareConsts& consts, uint8_t type, QString& textKey, int32_t& kind,
                          QString& extraName, QString& caption, const TCompareImageMapper& mapper)
{
    textKey.clear();
    int32_t image = -1;
    consts.GetObjectTypeInfo(type, textKey, image, extraName, caption);
    if (textKey.isEmpty())
        throw ECompareInfoError(QStringLiteral("No information of object type."));
    // The mapper also receives -1 for kinds without a picture, so it must accept that value.
    kind = mapper ? mapper(image) : image;
}

void GetPropertyTypeChecked(const TBaseCompareConsts& consts, uint16_t propertyId, QString& textKey,
                            QString& caption)
{
    textKey.clear();
    consts.GetPropertyTypeInfo(propertyId, textKey, caption);
    if (textKey.isEmpty())
        throw ECompareInfoError(QStringLiteral("No information of property type."));
}

// Only the pointer to consts is stored as context, so the object must outlive the registration.
void RegisterCompareConstsProviders(const TBaseCompareConsts* consts, TCompareImageMapper mapper)
{
    // The mapper is captured by copy because the parameter is gone by the time the provider runs.
    auto objectProvider = [mapper](void* context, int32_t kind, TdbObjectInfo& info) {
        const auto* texts = static_cast<const TBaseCompareConsts*>(context);
        info.TextKey.clear();
        // The cast keeps the low eight bits, so kinds are expected within 0 to 255.
        texts->GetObjectTypeInfo(uint8_t(kind), info.TextKey, info.ImageIndex, info.ListCaption,
                                 info.Caption);
        if (info.TextKey.isEmpty())
            throw ECompareInfoError(QStringLiteral("No information of object type."));
        info.Kind = kind;
        // ImageIndex keeps the table's picture number, and the mapped value goes into its own
        // field.
        info.MappedImageIndex = mapper ? mapper(info.ImageIndex) : info.ImageIndex;
    };
    auto propertyProvider = [](void* context, int32_t propertyId, TdbcPropertyInfo& info) {
        const auto* texts = static_cast<const TBaseCompareConsts*>(context);
        GetPropertyTypeChecked(*texts, uint16_t(propertyId), info.TextKey, info.Caption);
    };
    // The const_cast only fits the void* context type; both providers cast back to a const pointer
    // before use.
    void* context = const_cast<TBaseCompareConsts*>(consts);
    RegisterCompareInfoProviders(propertyProvider, context, objectProvider, context);
}

} // namespace harlock
