/*
 * Turns numeric codes into user-visible captions: script operations, object descriptions, exports,
 * client library states and memory pools. Each function is a pure lookup that picks a key and an
 * English text and hands both to Loc, so nothing but constant tables is kept between calls. Two of
 * the lookups read tables of TCaption rows, one by code through a hash and the other by position;
 * the rest are switches. The callers' duties differ: the script caption comes back with its %s
 * still in place, while the description and export captions already have the object name filled
 * in. Codes without a caption give a general text in some functions and an empty string in others.
 */
#include "ibmodel/IBCaptions.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/servers/NodeKinds.h"

#include <QHash>

namespace harlock {

namespace {

// A row of a caption table. It holds bare pointers to string literals, so the tables need no
// cleanup and a row can be pointed to for as long as the program runs.
struct TCaption {
    // The number the caption stands for. The script table is searched by it; in the memory pool
    // table it merely repeats the row's position and is not read.
    int Code;
    // The first argument to Loc. It need not be unique: "sSettingDescFor", for example, serves
    // fourteen statement kinds, from 5 to 149.
    const char* Key;
    // The English wording given to Loc along with the key. Rows that share a key carry the same
    // wording, so a change to one has to be made in the others too.
    const char* Text;
};

// Rows are grouped by caption rather than sorted, and the numbers have gaps (35, 49 and 79, for
// instance), so a code must never be used as an index here. Each code appears once; with a
// repeated one the later row would silently win when the hash is built. Most texts hold one %s,
// but some, such as 4, 9, 124 and 160, hold none.
const TCaption ScriptCaptions[] = {
    {0, "sConnectingTo", "Connecting to %s..."},
    {1, "sCreatingDB", "Creating database %s..."},
    {2, "sAlteringDatabase", "Altering database %s..."},
    {3, "sDroppingDatabase", "Dropping database %s..."},
    {4, "sReconnectingDatabase", "Reconnecting database..."},
    {5, "sSettingDescFor", "Setting description for %s..."},
    {20, "sSettingDescFor", "Setting description for %s..."},
    {43, "sSettingDescFor", "Setting description for %s..."},
    {44, "sSettingDescFor", "Setting description for %s..."},
    {55, "sSettingDescFor", "Setting description for %s..."},
    {63, "sSettingDescFor", "Setting description for %s..."},
    {67, "sSettingDescFor", "Setting description for %s..."},
    {74, "sSettingDescFor", "Setting description for %s..."},
    {83, "sSettingDescFor", "Setting description for %s..."},
    {103, "sSettingDescFor", "Setting description for %s..."},
    {108, "sSettingDescFor", "Setting description for %s..."},
    {116, "sSettingDescFor", "Setting description for %s..."},
    {123, "sSettingDescFor", "Setting description for %s..."},
    {149, "sSettingDescFor", "Setting description for %s..."},
    {6, "sAlteringCharacterSet", "Changing default charset to \"%s\"..."},
    {7, "sSetNames", "Changing connection charset to \"%s\"..."},
    {8, "sSetSQLDialect", "Changing database SQL dialect to %s..."},
    {9, "sCreatingShadow", "Creating shadow..."},
    {10, "sDroppingShadow", "Dropping shadow..."},
    {11, "sCreatingDomain", "Creating domain %s..."},
    {12, "sDroppingDomain", "Dropping domain %s..."},
    {13, "sRenamingDomain", "Renaming domain %s..."},
    {14, "sAlteringDomain", "Altering domain %s..."},
    {15, "sChangingDomainType", "Changing type for domain %s..."},
    {16, "sChangingDomainNotNull", "Changing NOT NULL for domain %s..."},
    {17, "sChangingDomainCollation", "Changing collation for domain %s..."},
    {18, "sUpdatingDomain", "Updating domain %s..."},
    {19, "sChangingDomainCharset", "Changing charset for domain %s..."},
    {21, "sGrantPrivsTo", "Grant privileges to %s..."},
    {41, "sGrantPrivsTo", "Grant privileges to %s..."},
    {56, "sGrantPrivsTo", "Grant privileges to %s..."},
    {64, "sGrantPrivsTo", "Grant privileges to %s..."},
    {86, "sGrantPrivsTo", "Grant privileges to %s..."},
    {91, "sGrantPrivsTo", "Grant privileges to %s..."},
    {96, "sGrantPrivsTo", "Grant privileges to %s..."},
    {131, "sGrantPrivsTo", "Grant privileges to %s..."},
    {142, "sGrantPrivsTo", "Grant privileges to %s..."},
    {180, "sGrantPrivsTo", "Grant privileges to %s..."},
    {22, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {42, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {57, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {65, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {87, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {92, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {97, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {132, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {143, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {181, "sRevokePrivsFrom", "Revoke privileges from %s..."},
    {23, "sCreatingTable", "Creating table %s..."},
    {24, "sDroppingTable", "Dropping table %s..."},
    {25, "sAlteringTable", "Altering table %s..."},
    {26, "sRecreatingTable", "Recreating table %s..."},
    {27, "sAddingFieldToTable", "Adding field %s to table..."},
    {28, "sRenamingField", "Renaming field %s..."},
    {29, "sDroppingField", "Dropping field %s..."},
    {30, "sChangingFieldDomain", "Changing domain for field %s..."},
    {31, "sChangingFieldType", "Changing type for field %s..."},
    {32, "sChangingFieldComputedBy", "Changing \"COMPUTED BY\" expression for field %s..."},
    {33, "sChangingFieldNotNull", "Changing NOT NULL for field %s..."},
    {34, "sChangingFieldCollation", "Changing collation for field %s..."},
    {36, "sUpdatingField", "Updating field %s..."},
    {37, "sChangingFieldCharset", "Changing charset for field %s..."},
    {38, "sSetFieldDefault", "Changing default value for field %s..."},
    {39, "sCreatingConstraint", "Creating constraint %s..."},
    {40, "sDroppingConstraint", "Dropping constraint %s..."},
    {45, "sCreatingIndex", "Creating index %s..."},
    {46, "sDroppingIndex", "Dropping index %s..."},
    {47, "sAlteringIndex", "Altering index %s..."},
    {48, "sRecomputingIndex", "Recomputing index %s..."},
    {50, "sCreatingView", "Creating view %s..."},
    {51, "sDroppingView", "Dropping view %s..."},
    {52, "sAlteringView", "Altering view %s..."},
    {53, "sCreatingOrAlteringView", "Creating or altering view %s..."},
    {54, "sRecreatingView", "Recreating view %s..."},
    {58, "sCreatingProc", "Creating procedure %s..."},
    {59, "sDroppingProc", "Dropping procedure %s..."},
    {60, "sAlteringProc", "Altering procedure %s..."},
    {61, "sCreatingOrAlteringProc", "Creating or altering procedure %s..."},
    {62, "sRecreatingProc", "Recreating procedure %s..."},
    {66, "sExecutingProc", "Executing procedure %s..."},
    {68, "sCreatingTrigger", "Creating trigger %s..."},
    {69, "sDroppingTrigger", "Dropping trigger %s..."},
    {70, "sSettingTriggerMsg", "Setting message for trigger %s..."},
    {71, "sAlteringTrigger", "Altering trigger %s..."},
    {72, "sRecreatingTrigger", "Recreating trigger %s..."},
    {73, "sCreatingOrAlteringTrigger", "Creating or altering trigger %s..."},
    {75, "sCreatingDBTrigger", "Creating database trigger %s..."},
    {76, "sAlteringDBTrigger", "Altering database trigger %s..."},
    {77, "sRecreatingDBTrigger", "Recreating database trigger %s..."},
    {78, "sCreatingOrAlteringDBTrigger", "Creating or altering database trigger %s..."},
    {80, "sCreatingException", "Creating exception %s..."},
    {81, "sChangingException", "Changing exception %s..."},
    {82, "sDroppingException", "Dropping exception %s..."},
    {84, "sCreatingOrAlteringException", "Creating or altering exception %s..."},
    {85, "sRecreatingException", "Recreating exception %s..."},
    {88, "sCreatingCollation", "Creating collation %s..."},
    {89, "sDroppingCollation", "Dropping collation %s..."},
    {93, "sCreatingGenerator", "Creating generator %s..."},
    {94, "sSettingGenerator", "Setting generator %s..."},
    {95, "sDroppingGenerator", "Dropping generator %s..."},
    {98, "sCreatingUDF", "Creating UDF %s..."},
    {99, "sDroppingUDF", "Dropping UDF %s..."},
    {100, "sAlterUDF", "Altering UDF %s..."},
    {101, "sArgumentDelete", "Deleting Arguments..."},
    {102, "sArgumentInsert", "Inserting Argument..."},
    {104, "sCreatingFunc", "Creating SQL function %s..."},
    {105, "sDroppingFunc", "Dropping SQL function %s..."},
    {106, "sAlteringFunc", "Altering SQL function %s..."},
    {109, "sCreatingOrAlteringFunc", "Creating or altering SQL function %s..."},
    {110, "sCreatingPackageHeader", "Creating package header %s..."},
    {111, "sCreatingPackageBody", "Creating package body %s..."},
    {112, "sDroppingPackage", "Dropping package %s..."},
    {113, "sDroppingPackageBody", "Dropping package body %s..."},
    {114, "sAlteringPackageHeader", "Altering package header %s..."},
    {115, "sAlteringPackageBody", "Altering package body %s..."},
    {117, "sRecreatingPackageHeader", "Recreating package header %s..."},
    {118, "sRecreatingPackageBody", "Recreating package body %s..."},
    {119, "sCreatingOrAlteringPackageHeader", "Creating or altering package header %s..."},
    {120, "sCreatingBlobFilter", "Creating BLOB filter %s..."},
    {121, "sDroppingBlobFilter", "Dropping BLOB filter %s..."},
    {122, "sAlteringBlobFilter", "Altering BLOB filter %s..."},
    {124, "sCreateJournal", "Create journal"},
    {125, "sDropJournal", "Drop journal"},
    {126, "sCreateJournalArchive", "New journal archive"},
    {127, "sDropJournalArchive", "Drop journal archive"},
    {128, "sCreatingRole", "Creating role %s..."},
    {129, "sDroppingRole", "Dropping role %s..."},
    {130, "sAlteringRole", "Altering role %s..."},
    {134, "sCreatingUser", "Creating user %s..."},
    {135, "sChangingUser", "Changing user %s..."},
    {136, "sDroppingUser", "Dropping user %s..."},
    {137, "sAddingUserToRole", "Adding user to role..."},
    {138, "sRemovingUserFromRole", "Removing user from role..."},
    {139, "sCreatingEmbUser", "Creating embedded user %s..."},
    {140, "sAlteringEmbUser", "Altering embedded user %s..."},
    {141, "sDroppingEmbUser", "Dropping embedded user %s..."},
    {144, "sRevokeAdminOption", "Revoke admin option..."},
    {145, "sDroppingReport", "Dropping report %s..."},
    {146, "sCreatingReport", "Creating report %s..."},
    {147, "sRenamingReport", "Renaming report %s..."},
    {148, "sAlteringReport", "Altering report %s..."},
    {150, "sInsertingInto", "Inserting into %s..."},
    {157, "sInsertingInto", "Inserting into %s..."},
    {151, "sUpdating", "Updating %s..."},
    {158, "sUpdating", "Updating %s..."},
    {152, "sDeletingFrom", "Deleting from %s..."},
    {159, "sDeletingFrom", "Deleting from %s..."},
    {153, "sGettingDataFrom", "Getting data from %s..."},
    {156, "sGettingDataFrom", "Getting data from %s..."},
    {154, "sMergingInto", "Merging into %s..."},
    {155, "sUpdatingOrInserting", "Updating or inserting into %s..."},
    {160, "sExecutingBlock", "Executing block..."},
    {161, "sExecutingExpBlock", "Executing expanded block..."},
    {162, "sExecutingStatement", "Executing statement..."},
    {163, "sCommitingWork", "Committing %s..."},
    {164, "sRollingBack", "Rolling back %s..."},
    {165, "sSetTransaction", "Starting transaction %s..."},
    {166, "sSavepoint", "Creating savepoint %s..."},
    {167, "sRelease", "Releasing savepoint %s..."},
    {168, "sDeclareCursor", "Declaring cursor %s..."},
    {172, "sSetTerm", "Setting terminator to \"%s\"..."},
    {173, "sSetAutoDDL", "Switching AutoDDL %s..."},
    {174, "sSetBlobfileA", "Attaching BLOB data file %s..."},
    {176, "sInputScript", "Executing script from file %s..."},
    {177, "sInsertData", "Insert data into table %s..."},
    {178, "sInsertBlobData", "Insert BLOB into table %s..."},
};

} // namespace

// Returns the caption with any %s unfilled, so the caller puts the name in and has to accept texts
// that have no placeholder. Kind 23 gives "Creating table %s..." as its English text; kind 35 has
// no row and gets the caption of kind 162, "Executing statement...". The result is thus chosen
// from the table for every int, negative ones included.
QString GetScriptOperationCaption(int statementKind)
{
    // Built on the first call and shared by all later ones; C++ guarantees that the initialisation
    // of a local static runs once even when threads arrive together. It maps to table rows and not
    // to finished strings, so Loc is asked again at each call.
    static const QHash<int, const TCaption*> byCode = [] {
        QHash<int, const TCaption*> h;
        // The loop variable has to be a reference: the hash stores its address, and with a copy
        // every entry would point to a local that is gone after the loop.
        for (const TCaption& c : ScriptCaptions)
            h.insert(c.Code, &c);
        return h;
    }();
    // The explicit nullptr default marks an unknown kind, which the next test relies on.
    const TCaption* c = byCode.value(statementKind, nullptr);
    // Row 162 must stay in the table: this second lookup is not tested, and the pointer is
    // dereferenced right after it.
    if (!c)
        c = byCode.value(162);
    return Loc(c->Key, c->Text);
}

// Builds a caption with the object's name in brackets: for ogFields and "PRICE" the English text
// becomes "Field Description [PRICE]". A group that is not listed gives an empty string, which
// callers can take as "no caption".
QString GetObjectDescriptionCaption(int group, const QString& objectName)
{
    QString text;
    switch (group) {
    case ogIndices:
        text = Loc("sIndexDesc", "Index Description [%s]");
        break;
    case ogFields:
        text = Loc("sFieldDesc", "Field Description [%s]");
        break;
    // The four constraint groups share one caption, so the result doesn't tell a foreign key from
    // a check.
    case ogForeignKeys:
    case ogChecks:
    case ogPrimaryKeys:
    case ogUniqueKeys:
        text = Loc("sConstraintDesc", "Constraint Description [%s]");
        break;
    // The one caption here that speaks of DDL instead of a description.
    case ogTriggers:
        text = Loc("sTriggerDesc", "Trigger DDL [%s]");
        break;
    case ogGroupManager:
        text = Loc("sRoleDesc", "Role Description [%s]");
        break;
    case ogSPParameters:
        text = Loc("sParamDesc", "Parameter Description [%s]");
        break;
    case ogSPVars:
        text = Loc("sVarDesc", "Variable Description [%s]");
        break;
    case ogCursors:
        text = Loc("sCurDesc", "Cursor Description [%s]");
        break;
    // Returns before the formatting step, so the object name is dropped as well and the result is
    // wholly empty.
    default:
        return {};
    }
    // Every text assigned above has exactly one %s, matching the single name passed; a new case
    // has to keep to that.
    return FormatPlaceholders(text, {objectName});
}

// Works like GetObjectDescriptionCaption but knows fewer groups: roles, parameters, variables and
// cursors, which have a description caption, give an empty string here. For ogTriggers and
// "ORDERS" the English text becomes "Export triggers from [ORDERS]".
QString GetExportFromCaption(int group, const QString& objectName)
{
    QString text;
    switch (group) {
    case ogIndices:
        text = Loc("sExportIndicesFrom", "Export indices from [%s]");
        break;
    case ogFields:
        text = Loc("sExportFieldsFrom", "Export fields from [%s]");
        break;
    // As in the description captions, all constraint kinds are exported under one heading.
    case ogForeignKeys:
    case ogChecks:
    case ogPrimaryKeys:
    case ogUniqueKeys:
        text = Loc("sExportConstraintsFrom", "Export constraints from [%s]");
        break;
    case ogTriggers:
        text = Loc("sExportTriggersFrom", "Export triggers from [%s]");
        break;
    default:
        return {};
    }
    return FormatPlaceholders(text, {objectName});
}

// The state of a client library check: 1 missing, 2, 3 and 5 invalid, 4 not embedded.
QString GetClientLibraryStateCaption(int state)
{
    // The texts are lower-case fragments without a placeholder, fit to be joined to other words.
    // State 0 and any number outside 1 to 5 end in "not defined", so the result never depends on
    // the caller checking the range.
    switch (state) {
    case 1:
        return Loc("sFileNotFoundA", "file is not found");
    case 2:
    case 3:
    case 5:
        return Loc("sInvalidClient", "library is invalid");
    case 4:
        return Loc("sNotEmbedded", "is not embedded");
    default:
        return Loc("sUndefined", "not defined");
    }
}

// Names a memory pool by its position, 0 to 7: index 3 gives the key "sREQ" with " User queries",
// while -1 and 8 give an empty string.
QString GetMemoryPoolName(int index)
{
    // The index picks the row directly, so the order of the rows is what counts, and a row moved
    // or inserted shifts the names after it. The English texts begin with a space, which is passed
    // on to Loc untouched.
    static const TCaption pools[] = {
        {0, "sCCH", " Cache mgr/page buffers"}, {1, "sIRQ", " Int. metadata queries"},
        {2, "sPRM", " Metadata structures"},    {3, "sREQ", " User queries"},
        {4, "sSQL", " SQL statements"},         {5, "sSRT", " Sort memory blocks"},
        {6, "sTRA", " Transaction manager"},    {7, "sTRG", " Trigger requests"},
    };
    // The 8 is the number of rows above and must change with them: too large a bound would read
    // past the array, too small a one would hide the last names.
    if (index < 0 || index >= 8)
        return {};
    return Loc(pools[index].Key, pools[index].Text);
}

} // namespace harlock
