/*
 * Answers the script tools' questions to the server object: which parser and repository copy to
 * use, and how a statement is sorted. A statement kind is looked up by range in KindGroups, which
 * gives its explorer group and its image; the group number then selects the caption in
 * StatementGroupCaption. Kinds outside the table count as "Other Statements".
 */
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/IFServer.h"
#include "sqlparse/script/BaseScript.h"
#include "sqlparse/script/IBParser.h"
#include "sqlparse/script/ScriptDatabaseCopy.h"

namespace harlock {

namespace {

// Low and High are both part of the range.
struct TKindGroup {
    int32_t Low, High, Group, Image;
};

// Statement kinds by the object they concern: explorer group and image.
constexpr int32_t imNoObject = 19;
constexpr int32_t imData = 9;
constexpr int32_t imTransaction = 217;

// The ranges run without gap or overlap from 0 to 181 and depend on the numbering of the statement
// kinds, so renumbering or inserting a kind means adjusting them. An object's kinds needn't be
// adjacent: 49 lies between the index and view ranges but belongs to tables, group 2.
const TKindGroup KindGroups[] = {
    {0, 10, 0, nkDatabase},        {11, 20, 1, nkDomain},        {21, 22, 18, imNoObject},
    {23, 40, 2, nkTable},          {41, 42, 18, imNoObject},     {43, 44, 2, nkTable},
    {45, 48, 3, nkIndex},          {49, 49, 2, nkTable},         {50, 55, 4, nkView},
    {56, 57, 18, imNoObject},      {58, 63, 5, nkProcedure},     {64, 65, 18, imNoObject},
    {66, 67, 5, nkProcedure},      {68, 74, 6, nkTrigger},       {75, 79, 7, nkDBTrigger},
    {80, 85, 8, nkException},      {86, 87, 18, imNoObject},     {88, 90, 9, nkCollation},
    {91, 92, 18, imNoObject},      {93, 95, 10, nkGenerator},    {96, 97, 18, imNoObject},
    {98, 103, 11, nkUDF},          {104, 109, 12, nkFunction},   {110, 119, 13, nkPackage},
    {120, 123, 14, nkBlobFilter},  {124, 127, 15, imNoObject},   {128, 130, 16, nkRole},
    {131, 133, 18, imNoObject},    {134, 141, 17, nkUser},       {142, 144, 18, imNoObject},
    {145, 149, 21, imNoObject},    {150, 159, 19, nkTable},      {160, 162, 19, imData},
    {163, 171, 20, imTransaction}, {172, 176, 21, imNoObject},   {177, 178, 19, nkTable},
    {179, 179, 21, imNoObject},    {180, 181, 18, imNoObject},
};

// Returns null for a negative kind or one above 181; both callers supply a fallback.
const TKindGroup* FindKind(int32_t kind)
{
    for (const TKindGroup& g : KindGroups)
        if (kind >= g.Low && kind <= g.High)
            return &g;
    return nullptr;
}

} // namespace

int32_t TIFServer::ClassifyConnectStatement(int32_t statementKind)
{
    switch (statementKind) {
    case skConnect:
        return saConnect;
    case skCreateDatabase:
        return saCreateDatabase;
    case skAlterDatabase:
        return saAlterDatabase;
    case skDropDatabase:
        return saDropDatabase;
    default:
        // Any other statement leaves the connection as it is for this classification.
        return saNone;
    }
}

std::unique_ptr<TIBParser> TIFServer::CreateScriptParser()
{
    // Each call makes a new parser, owned by the caller, with ClientDirectives already on.
    auto parser = std::make_unique<TIBParser>();
    parser->ClientDirectives = true;
    return parser;
}

std::unique_ptr<TScriptRepository> TIFServer::CreateRepository()
{
    return std::make_unique<TScriptRepositoryCopy>();
}

int32_t TIFServer::StatementKindGroup(int32_t statementKind)
{
    const TKindGroup* g = FindKind(statementKind);
    // 21 is the position of "Other Statements" in the captions below.
    return g ? g->Group : 21;
}

// The image can differ within a group: kinds 155 and 161 are both in group 19, but the first shows
// nkTable and the second imData.
int32_t TIFServer::StatementKindImage(int32_t statementKind)
{
    const TKindGroup* g = FindKind(statementKind);
    return g ? g->Image : imNoObject;
}

QString TIFServer::StatementGroupCaption(int32_t group)
{
    // The position is the group number used in KindGroups. A new group needs a matching
    // StatementGroupCount, and if "Other Statements" moves, each literal 21 above moves with it.
    static const std::pair<const char*, const char*> captions[StatementGroupCount] = {
        {"sScriptGroupDatabase", "Database"},
        {"sScriptGroupDomains", "Domains"},
        {"sScriptGroupTables", "Tables"},
        {"sScriptGroupIndices", "Indices"},
        {"sScriptGroupViews", "Views"},
        {"sScriptGroupProcedures", "Procedures"},
        {"sScriptGroupTriggers", "Triggers"},
        {"sScriptGroupDBTriggers", "Database Triggers"},
        {"sScriptGroupExceptions", "Exceptions"},
        {"sScriptGroupCollations", "Collations"},
        {"sScriptGroupGenerators", "Generators"},
        {"sScriptGroupUDFs", "UDFs"},
        {"sScriptGroupFunctions", "SQL Functions"},
        {"sScriptGroupPackages", "Packages"},
        {"sScriptGroupBlobFilters", "BLOB Filters"},
        {"sScriptGroupJournals", "Journals"},
        {"sScriptGroupRoles", "Roles"},
        {"sScriptGroupUsers", "Users"},
        {"sScriptGroupPrivileges", "Privileges"},
        {"sScriptGroupData", "Data"},
        {"sScriptGroupTransactions", "Transactions"},
        {"sScriptGroupOther", "Other Statements"},
    };
    // A number out of range, such as -1, falls back to the last group.
    if (group < 0 || group >= StatementGroupCount)
        group = StatementGroupCount - 1;
    return CommonLocalizeMessage(QString::fromLatin1(captions[group].first),
                                 QString::fromLatin1(captions[group].second));
}

} // namespace harlock
