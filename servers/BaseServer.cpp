/*
 * Provides the part of a server kind that does not depend on the database product: it names node
 * kinds, splits and builds explorer captions, finds objects by them, and fills in registration
 * defaults. A caption goes through SplitCaption into a TExplorerObject, which serves both as the
 * payload of a tree node and as a search key; BuildCaption turns the parts back into text. The
 * payloads ask the installed TBaseServer for the rules of each kind, so a server must be installed
 * before they are created, or Server() throws. The free functions at the end format and parse
 * host, database and quoted names, and several of them fall back to plain defaults when no server
 * is installed.
 */
#include "servers/BaseServer.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/locale/ProductConsts.h"
#include "foundation/util/Classes.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaGenerics.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/core/MetaRepository.h"
#include "platform/Registry.h"
#include "platform/db/DataSet.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"

#include <QHash>
#include <QStandardPaths>

#include <utility>

namespace harlock {

namespace {

// BuildCaption writes this text and FindCaptionSeparator looks for it, so a caption can be split
// again as long as the language stays the same.
QString Separator() { return Loc("sTableDlm", " on "); }

// Owner and name at the first "." (name only when there is none).
void SplitAtFirstDot(const QString& text, QString& owner, QString& name)
{
    // Later dots stay in the name: "a.b.c" gives the owner "a" and the name "b.c".
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        owner.clear();
        name = text;
        return;
    }
    owner = text.left(dot);
    name = text.mid(dot + 1);
}

void SplitOwnerThroughDatabase(TMetaDatabase* database, const QString& text, QString& owner,
                               QString& name)
{
    if (!database) {
        SplitAtFirstDot(text, owner, name);
        return;
    }
    // SplitQualifiedName returns the name first and the prefix second, the reverse of this
    // function's own parameters.
    QByteArray n, prefix;
    database->SplitQualifiedName(text.toUtf8(), QByteArrayLiteral("."), n, prefix);
    name = QString::fromUtf8(n);
    owner = QString::fromUtf8(prefix);
}

// The owner split of a payload field: a "." at position 2 or later and
// before the end.
void SplitOwnerPrefix(QString& field, QString& owner)
{
    // For "dbo.T" the dot is at index 3, giving the owner "dbo" and the field "T". For ".T" or
    // "T." nothing is changed, the owner included, so callers clear the owner beforehand.
    const qsizetype dot = field.indexOf(QLatin1Char('.'));
    if (dot >= 1 && dot < field.size() - 1) {
        owner = field.left(dot);
        field = field.mid(dot + 1);
    }
}

// One row serves several node kinds. Kinds ends at the first negative entry, so a row has room for
// five kinds and the terminator; a null id means that the row has no caption in that form.
struct TCaptionRow {
    int32_t Kinds[6];
    const char* SingularId;
    const char* Singular;
    const char* PluralId;
    const char* Plural;
};

// Rows are searched from the top and the first match wins, so a kind listed in two rows would get
// the earlier one. Kinds that are not listed get empty captions from TBaseServer.
const TCaptionRow kBaseCaptions[] = {
    {{nkConnectedDatabase, nkDatabase, nkFailedDatabase, -1},
     "sDatabase",
     "Database",
     "sDatabases",
     "Databases"},
    {{nkDatabasePayload, -1}, "sDatabase", "Database", nullptr, nullptr},
    {{nkDatabasesFolder, -1}, nullptr, nullptr, "sDatabases", "Databases"},
    {{nkTable, nkTablesFolder, -1}, "sTable", "Table", "sTables", "Tables"},
    {{nkField, nkFieldsFolder, nkCompletionField, -1}, "sField", "Field", "sFields", "Fields"},
    {{nkIndex, nkIndicesFolder, -1}, "sIndex", "Index", "sIndices", "Indices"},
    {{nkForeignKey, nkForeignKeysFolder, -1},
     "sForeignKey",
     "Foreign Key",
     "sForeignKeys",
     "Foreign Keys"},
    {{nkUserFolder, nkConstraint, -1}, nullptr, nullptr, "sUnknown", "Unknown"},
    {{nkHost, nkHostSSH, nkHostDisconnected, nkHostHTTP, nkHostFailed, -1},
     "sHost",
     "Host",
     nullptr,
     nullptr},
    {{nkSQLScript, -1}, "sSQLScript", "SQL Script", nullptr, nullptr},
    {{nkFavoriteObjects, -1},
     "sFavoriteObjects",
     "Favorite Objects",
     "sFavoriteObjects",
     "Favorite Objects"},
    {{nkReportAny, nkDatabaseReport, nkReport, nkReportsFolder, -1},
     "sReport",
     "Report",
     "sReports",
     "Reports"},
    {{nkFavoriteQueries, -1}, nullptr, nullptr, "sFavoriteQueries", "Favorite Queries"},
    {{nkFavoriteQuery, -1},
     "sFavoriteQuery",
     "Favorite Query",
     "sFavoriteQueries",
     "Favorite Queries"},
    {{nkSQLKeywords, -1}, nullptr, nullptr, "sSQLKeyWords", "SQL keywords"},
    {{nkSQLFunctions, -1}, nullptr, nullptr, "sSQLFunctions", "SQL functions"},
    {{nkLocalScriptsFolder, nkLocalScript, -1}, nullptr, nullptr, "sLocalScripts", "Local Scripts"},
    {{nkSharedScriptsFolder, nkReadOnlySharedScript, -1},
     nullptr,
     nullptr,
     "sSharedScripts",
     "Shared Scripts"},
    {{nkSharedScript, -1}, "sSharedScript", "Shared Script", "sSharedScripts", "Shared Scripts"},
    {{nkConnectedProject, nkProject, -1}, "sProject", "Project", nullptr, nullptr},
};

const TCaptionRow* FindBaseCaption(int32_t kind)
{
    for (const TCaptionRow& row : kBaseCaptions)
        for (int32_t k : row.Kinds) {
            // The terminator ends only this row; the search goes on with the next one. It also
            // keeps the unused, zero-filled slots behind it from matching kind 0.
            if (k < 0)
                break;
            if (k == kind)
                return &row;
        }
    return nullptr;
}

} // namespace

// One shared set of callbacks, created on the first call. A callback may be unset, so the code
// here tests it before calling, and each caller decides what silence means.
TServerUIHooks& ServerUIHooks()
{
    static TServerUIHooks hooks;
    return hooks;
}

// Null both when no server kind is installed and when the installed one is not a TBaseServer.
TBaseServer* GetBaseServer() { return dynamic_cast<TBaseServer*>(GetServerKind()); }

void TBaseServer::OpenDataSet(TDataSet* dataSet) const
{
    if (dataSet)
        dataSet->Open();
}

namespace {
// For callers that have no sensible result without a server: they get an exception instead of a
// null pointer.
TBaseServer& Server()
{
    TBaseServer* server = GetBaseServer();
    if (!server)
        throw Exception(QStringLiteral("No server object is installed"));
    return *server;
}
} // namespace

// ---------------------------------------------------------------- TExplorerObject

std::unique_ptr<TExplorerObject> TExplorerObject::CreateForNode(
    TMetaDatabase* database, int32_t kind, const QString& name, const QString& parentName,
    const QString& ownerName, const QString& parentOwnerName, const QString& suffix,
    int32_t parentKind)
{
    // The payload is created by the server, so a server kind can supply its own subclass; the
    // initialization is the same for all of them.
    auto payload = Server().NewExplorerObject();
    payload->InitForNode(database, kind, name, parentName, ownerName, parentOwnerName, suffix,
                         parentKind);
    return payload;
}

std::unique_ptr<TExplorerObject> TExplorerObject::Create(QObject* object)
{
    auto payload = Server().NewExplorerObject();
    payload->InitFromObject(object);
    return payload;
}

// Splits the caption by the rules of the kind. With the default separator, a field caption "ID on
// T" becomes the name "ID" with the parent "T".
std::unique_ptr<TExplorerObject> TExplorerObject::CreateNamed(TMetaDatabase* database,
                                                              const QString& caption, int32_t kind)
{
    const TBaseServer::TCaptionParts parts = Server().SplitCaption(database, kind, caption, false);
    return CreateForNode(database, kind, parts.Name, parts.ParentName, parts.OwnerName,
                         parts.ParentOwnerName, parts.Suffix, parts.ParentKind);
}

// A null source gives a newly created payload, since Assign then changes nothing.
std::unique_ptr<TExplorerObject> TExplorerObject::CreateCopy(const TExplorerObject* other)
{
    auto payload = Server().NewExplorerObject();
    payload->Assign(other);
    return payload;
}

std::unique_ptr<TExplorerObject> TExplorerObject::CreateFavorite(TMetaDatabase* database,
                                                                 const QString& name,
                                                                 const QString& folder, int32_t id)
{
    // The sign of the id selects the node kind. The fields are then used in another sense:
    // ParentKind holds the id and ParentName the folder. They are set after InitForNode, which
    // would turn a negative ParentKind with a parent name into nkTable.
    auto payload = CreateForNode(database, id < 0 ? 187 : 224, name);
    payload->ParentKind = id;
    payload->ParentName = folder;
    return payload;
}

std::unique_ptr<TExplorerObject> TExplorerObject::CreateHost(const QString& hostName,
                                                             const QString& port,
                                                             int32_t tunnelKind)
{
    // A host payload uses the general fields in its own way: the port is in CaptionSuffix and the
    // tunnel kind in ParentKind. InitForNode is bypassed, so neither value is read as part of an
    // object name.
    auto payload = Server().NewExplorerObject();
    payload->Name = hostName;
    payload->CaptionSuffix = port;
    payload->ParentKind = tunnelKind;
    payload->Kind = nkHost;
    payload->Mark = -1;
    payload->ItemType = -1;
    return payload;
}

std::unique_ptr<TExplorerObject> TExplorerObject::CreateScript(TMetaDatabase* database,
                                                               int32_t kind,
                                                               const QString& caption,
                                                               const QString& fileName)
{
    // Created with an empty name and filled afterwards, so the file name does not go through the
    // suffix split in InitForNode. The caption is held in OwnerName, which is why GetPath and
    // GetFullPath handle scripts before the general rules.
    auto payload = CreateForNode(database, kind, {});
    payload->OwnerName = caption;
    payload->Name = fileName;
    return payload;
}

void TExplorerObject::InitForNode(TMetaDatabase* database, int32_t kind, const QString& name,
                                  const QString& parentName, const QString& ownerName,
                                  const QString& parentOwnerName, const QString& suffix,
                                  int32_t parentKind)
{
    // The cast gives null for a database that is not a TManagerDatabase, so Database may be null
    // even when one was passed in.
    Database = AsManagerDatabase(database);
    Kind = kind;
    ParentKind = parentKind;
    Name = name;
    CaptionSuffix = suffix;
    ParentName = parentName;
    OwnerName = ownerName;
    // The object's own owner has priority; the parent's owner fills in only when it is empty.
    SetOwnerNameIfEmpty(parentOwnerName);
    Mark = -1;
    ItemType = (kind >= nkDatabaseReport && kind <= nkFileReport) ? kind : -1;
    // A parent name without a kind is taken to be a table. This has to be settled before the
    // suffix test below, which asks about ParentKind.
    if (!ParentName.isEmpty() && ParentKind < 0)
        ParentKind = nkTable;
    const TBaseServer& server = Server();
    // A suffix passed by the caller is kept. Otherwise it is cut from the object's name or,
    // failing that, from its parent's: "CALC(INT)" becomes the name "CALC" and the suffix "(INT)".
    if (server.HasCaptionSuffix(kind) && suffix.isEmpty())
        CaptionSuffix = SplitCaptionSuffix(Name);
    else if (!ParentName.isEmpty() && server.HasCaptionSuffix(ParentKind) && suffix.isEmpty())
        CaptionSuffix = SplitCaptionSuffix(ParentName);
    ConnectionState = 0;
    ErrorText.clear();
    ItemsRef = nullptr;
    ItemsIndex = 0;
}

void TExplorerObject::InitFromObject(QObject* object)
{
    // A null object leaves the payload as it was, with no field reset.
    if (!object)
        return;
    Mark = -1;
    ItemType = -1;
    ConnectionState = 2;
    ErrorText.clear();
    ItemsRef = nullptr;
    ItemsIndex = 0;
    auto* named = qobject_cast<TMetaNamedItem*>(object);
    auto* meta = qobject_cast<TMetaObject*>(object);
    if (auto* report = qobject_cast<TMetaReport*>(object)) {
        // The mask keeps the low seven bits, so an item type of 0x85 gives kind 0x05; ItemType
        // receives the reduced value too.
        Kind = report->GetItemType() & 0x7F;
        ItemType = Kind;
    } else {
        Kind = Server().GetItemNodeKind(meta);
    }
    // An object inside another one takes its parent's name and kind from the owner object. A
    // top-level object has the parent fields cleared, so nothing is left over from earlier use.
    if (meta && meta->GetOwnerObject()) {
        ParentName = QString::fromUtf8(meta->GetOwnerObject()->GetName());
        ParentKind = Server().GetItemNodeKind(meta->GetOwnerObject());
    } else {
        ParentName.clear();
        ParentKind = -1;
    }
    // Name, suffix and owner are replaced only for a named item; for any other object they keep
    // their earlier values.
    if (named) {
        Name = QString::fromUtf8(named->GetName());
        CaptionSuffix = QString::fromUtf8(named->GetNameSuffix(false));
        OwnerName = QString::fromUtf8(named->NameSpace());
    }
    // The walk starts at the object itself and goes up through its owners until one yields a
    // TManagerDatabase. It stops with Database null when the chain ends or reaches something that
    // is not a TMetaItem.
    Database = nullptr;
    // Items of sub-collections reach their database through their owners.
    for (QObject* owner = object; owner && !Database;) {
        auto* item = qobject_cast<TMetaItem*>(owner);
        if (!item)
            break;
        Database = AsManagerDatabase(item->GetDatabase());
        owner = item->GetOwnerObject();
    }
    VersionState = 0;
}

// The text shown for a node. Favorite queries use their folder path, scripts their file name, and
// other kinds the caption built by the server, with the separator and the owner.
QString TExplorerObject::GetPath() const
{
    if (Kind == nkFavoriteQuery || Kind == nkStoredFavoriteQuery)
        return GetFullPath();
    if (Kind == nkLocalScript || Kind == nkSharedScript || Kind == nkReadOnlySharedScript) {
        QString path = Name;
        // Only one leading slash is removed; a second one would stay.
        if (path.startsWith(QLatin1Char('\\')) || path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        return path;
    }
    return Server().BuildCaption(Kind, ParentKind, Name, CaptionSuffix, ParentName, OwnerName,
                                 GetOwnerName());
}

// Joins the parts with dots, unlike GetPath: a field "ID" of the table "T" owned by "dbo" gives
// "dbo.T.ID", where the caption reads "ID on dbo.T".
QString TExplorerObject::GetFullPath() const
{
    if (Kind == nkFavoriteQuery || Kind == nkStoredFavoriteQuery) {
        // Leading backslashes go and one is added at the end, so the folder "\Sales\" with the
        // name "Top" gives "Sales\Top". The root folder "\" becomes empty and leaves the name
        // alone.
        QString folder = ParentName;
        while (folder.startsWith(QLatin1Char('\\')))
            folder.remove(0, 1);
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('\\');
        return folder + Name;
    }
    if (Kind == nkLocalScript || Kind == nkSharedScript || Kind == nkReadOnlySharedScript)
        return Name;
    QString path;
    // For a sub-object the suffix belongs to the parent, so it is placed before the dot and not
    // after the name.
    if (Server().IsSubObjectKind(Kind) && !ParentName.isEmpty())
        path = ParentName + CaptionSuffix + QLatin1Char('.') + Name;
    else
        path = Name + CaptionSuffix;
    if (!OwnerName.isEmpty())
        path = OwnerName + QLatin1Char('.') + path;
    return path;
}

// Splits dotted text into parts by the rules of Kind, so Kind must be set first. For a sub-object
// "dbo.T.ID" is cut at the last dot into "dbo.T" and "ID", and the rest at its first dot into the
// owner "dbo" and the parent "T". Other kinds get only the owner split.
void TExplorerObject::SetName(const QString& text)
{
    Name = text;
    ParentName.clear();
    OwnerName.clear();
    CaptionSuffix.clear();
    if (Server().IsSubObjectKind(Kind)) {
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
        // A dot at either end does not count as a separator; the whole text then stays in Name and
        // the parent stays empty.
        if (dot >= 1 && dot < text.size() - 1) {
            Name = text.mid(dot + 1);
            ParentName = text.left(dot);
            SplitOwnerPrefix(ParentName, OwnerName);
        }
        return;
    }
    SplitOwnerPrefix(Name, OwnerName);
}

// Passes no owners, so the caption is unqualified, whereas GetPath includes them.
QString TExplorerObject::GetCaption() const
{
    return Server().BuildCaption(Kind, ParentKind, Name, CaptionSuffix, ParentName, {}, {});
}

TManagerDatabase* TExplorerObject::AsManagerDatabase(QObject* object) const
{
    return qobject_cast<TManagerDatabase*>(object);
}

void TExplorerObject::SetOwnerNameIfEmpty(const QString& owner)
{
    if (!owner.isEmpty() && OwnerName.isEmpty())
        OwnerName = owner;
}

// Copies what identifies and describes the object. ConnectionState, ErrorText, ItemsRef and
// ItemsIndex are not copied, so the target keeps its own.
void TExplorerObject::Assign(const TExplorerObject* other)
{
    if (!other)
        return;
    Kind = other->Kind;
    Name = other->Name;
    SetDatabase(other->Database);
    OwnerName = other->OwnerName;
    ParentName = other->ParentName;
    ParentKind = other->ParentKind;
    CaptionSuffix = other->CaptionSuffix;
    // Where the plain owner field is empty, the answer of the other payload's GetOwnerName fills
    // it in.
    SetOwnerNameIfEmpty(other->GetOwnerName());
    SourceText = other->SourceText;
    LinkedObject = other->LinkedObject;
    Mark = other->Mark;
    ItemType = other->ItemType;
    VersionState = other->VersionState;
    ExtraText = other->ExtraText;
    DrawText = other->DrawText;
}

TMetaObject* TExplorerObject::FindMetaObject() { return Server().FindMetaObject(this, nullptr); }

QString TExplorerObject::GetDisplayText() const
{
    if (Database && Server().IsQualifiedKind(Database, Kind, true))
        return GetCaption();
    return GetPath();
}

// Builds the caption of the parent as if it were an object itself. CaptionSuffix is passed along
// because a sub-object stores its parent's suffix there. Without a parent kind the result is
// empty.
QString TExplorerObject::GetOwnerCaption() const
{
    if (ParentKind < 0)
        return {};
    return Server().BuildCaption(ParentKind, -1, ParentName, CaptionSuffix, {}, GetOwnerName(),
                                 {});
}

// Gives two separate names for use in commands or lookups. A field "ID" of "T" owned by "dbo"
// gives "ID" and, when the parent's kind is qualified, "dbo.T". For a top-level object the owner
// and the suffix go into objectName, and parentName is cleared.
void TExplorerObject::GetQualifiedNames(QString& objectName, QString& parentName) const
{
    const TBaseServer& server = Server();
    if (server.IsSubObjectKind(Kind)) {
        objectName = Name;
        parentName = ParentName + CaptionSuffix;
        if (!GetOwnerName().isEmpty() && server.IsQualifiedKind(Database, ParentKind, false))
            parentName = GetOwnerName() + QLatin1Char('.') + parentName;
        return;
    }
    objectName = Name + CaptionSuffix;
    if (!OwnerName.isEmpty() && server.IsQualifiedKind(Database, Kind, false))
        objectName = OwnerName + QLatin1Char('.') + objectName;
    parentName.clear();
}

QString TExplorerObject::GetQualifiedParentName() const
{
    QString objectName, parentName;
    GetQualifiedNames(objectName, parentName);
    return parentName;
}

// A host node carries the host in its own Name; for other kinds the parent's name is returned.
QString TExplorerObject::GetHostOrParentName() const
{
    static const QList<int32_t> hostKinds = {nkHostOther,        nkHost,     nkHostSSH,
                                             nkHostDisconnected, nkHostHTTP, nkHostFailed};
    return hostKinds.contains(Kind) ? Name : ParentName;
}

// ---------------------------------------------------------------- TBaseServer

TBaseServer::TBaseServer() = default;
TBaseServer::~TBaseServer() = default;

// The application constants or their product can be absent, so both are tested before the fixed
// name is used instead. The other product texts below follow the same pattern.
QString TBaseServer::GetProductRegistryName() const
{
    TBaseTolvAppConsts* consts = GetIBAppConsts();
    return consts && consts->Product() ? consts->Product()->GetRegistryName()
                                       : QStringLiteral("Fenwold4");
}

QString TBaseServer::GetProductFullTitle() const
{
    TBaseTolvAppConsts* consts = GetIBAppConsts();
    return consts && consts->Product() ? consts->Product()->GetFullName() : GetProductName();
}

QString TBaseServer::GetProductFolderName() const { return GetProductFullTitle(); }

QString TBaseServer::GetHelpFileName() const
{
    TBaseTolvAppConsts* consts = GetIBAppConsts();
    return consts && consts->Product() ? consts->Product()->GetBaseFileName()
                                       : QStringLiteral("Harlock");
}

std::unique_ptr<TExplorerObject> TBaseServer::NewExplorerObject() const
{
    return std::make_unique<TExplorerObject>();
}

// An unlisted kind and a row without a singular form both give an empty string, so a caller has to
// expect empty text.
QString TBaseServer::GetKindCaption(int32_t kind) const
{
    const TCaptionRow* row = FindBaseCaption(kind);
    return row && row->SingularId ? Loc(row->SingularId, row->Singular) : QString();
}

QString TBaseServer::GetKindPluralCaption(int32_t kind) const
{
    const TCaptionRow* row = FindBaseCaption(kind);
    return row && row->PluralId ? Loc(row->PluralId, row->Plural) : QString();
}

QString TBaseServer::GetActionCaption(int32_t action, int32_t kind, const QString& objectName,
                                      const QString& caption) const
{
    // A negative kind stands for an object in general. With a name, the text has it in quotes:
    // dropping the table "T" gives "Drop Table 'T'".
    const QString kindText = kind < 0 ? Loc("sObject", "Object") : GetKindCaption(kind);
    const QString named =
        objectName.isEmpty() ? kindText : kindText + QStringLiteral(" '") + objectName + QLatin1Char('\'');
    // Works on a copy of the format and puts the text in place of each "%s".
    auto fill = [](const QString& format, const QString& text) {
        return QString(format).replace(QStringLiteral("%s"), text);
    };
    switch (action) {
    case oaNew:
        return fill(Loc("sNewObjectFmt", "New %s..."), kindText);
    case oaEdit:
        return kind == nkReport ? fill(Loc("sOpenObjectFmt", "Open %s..."), named)
                                : fill(Loc("sEditObjectFmt", "Edit %s..."), named);
    case oaDrop:
        return fill(Loc("sDropObjectFmt", "Drop %s"), named);
    case oaRename:
        return fill(Loc("sRenameObjectFmt", "Rename %s..."), named);
    case oaProperties:
        return fill(Loc("sObjectPropsFmt", "%s Properties..."), named);
    case oaRemove:
        return fill(Loc("sRemoveObjectFmt", "Remove %s..."), named);
    // Tables have a full sentence for grants; for other kinds the text is just the quoted name.
    case oaGrants:
        if (kind == nkTable)
            return fill(Loc("sGrantsForTable", "Grants for Table '%s'"), objectName);
        return QLatin1Char('\'') + objectName + QLatin1Char('\'');
    case oaDuplicate:
        return fill(Loc("sDuplObjectFmt", "Duplicate %s..."), named);
    default:
        return caption;
    }
}

// The inverse of SplitCaption. For a sub-object the prefix goes before the parent: "ID", "T" and
// "dbo" give "ID on dbo.T". Other kinds put it before their own name, as in "dbo.T".
QString TBaseServer::BuildCaption(int32_t kind, int32_t parentKind, const QString& name,
                                  const QString& suffix, const QString& parentName,
                                  const QString& ownerName, const QString& parentOwnerName) const
{
    Q_UNUSED(parentKind);
    const bool sub = IsSubObjectKind(kind);
    QString prefix;
    // The object's own owner is preferred; the parent's owner is used only for a sub-object that
    // has none.
    if (!ownerName.isEmpty())
        prefix = ownerName + QLatin1Char('.');
    else if (sub && !parentOwnerName.isEmpty())
        prefix = parentOwnerName + QLatin1Char('.');
    if (sub)
        return name + Separator() + prefix + parentName + suffix;
    return prefix + name + suffix;
}

// Takes a caption apart without filling in missing owners; SplitCaption adds that step. With
// keepWhole the owner stays inside the name, or inside the parent name of a sub-object. Empty text
// returns default parts.
TBaseServer::TCaptionParts TBaseServer::SplitCaptionParts(TMetaDatabase* database, int32_t kind,
                                                          const QString& caption,
                                                          bool keepWhole) const
{
    TCaptionParts parts;
    if (caption.isEmpty())
        return parts;
    if (IsSubObjectKind(kind)) {
        parts.ParentKind = 2;
        int32_t position = -1, length = 0;
        // Without a separator the whole caption is the name, and the parent stays empty although
        // its kind is set.
        if (!FindCaptionSeparator(caption, position, length)) {
            parts.Name = caption;
            return parts;
        }
        const QString before = caption.left(position);
        // With no database to ask, an owner is assumed to be possible and the text is cut at its
        // first dot.
        if (!database || HasQualifiedTables(database))
            SplitOwnerThroughDatabase(database, before, parts.OwnerName, parts.Name);
        else
            parts.Name = before;
        // Nothing follows the separator in a caption such as "ID on ": position 2 plus length 4
        // equals its size of 6, so the parent name stays empty.
        if (position + length < caption.size()) {
            parts.ParentName = caption.mid(position + length);
            // The suffix comes off before the owner split, so a dot inside the suffix is not
            // mistaken for the one after the owner.
            if (HasCaptionSuffix(kind))
                parts.Suffix = SplitCaptionSuffix(parts.ParentName);
            if (IsQualifiedKind(database, 2, false) && !keepWhole) {
                // A copy is needed because the split reads its text by reference while writing to
                // ParentName.
                const QString whole = parts.ParentName;
                SplitOwnerThroughDatabase(database, whole, parts.ParentOwnerName,
                                          parts.ParentName);
            }
        }
        return parts;
    }
    QString rest = caption;
    if (HasCaptionSuffix(kind))
        parts.Suffix = SplitCaptionSuffix(rest);
    if (!IsQualifiedKind(database, kind, false) || keepWhole)
        parts.Name = rest;
    else
        SplitOwnerThroughDatabase(database, rest, parts.OwnerName, parts.Name);
    return parts;
}

// Lets a sub-object inherit its parent's owner: "ID on dbo.T" has no owner before "ID", so
// OwnerName becomes "dbo" when the kind of the parent is qualified.
TBaseServer::TCaptionParts TBaseServer::SplitCaption(TMetaDatabase* database, int32_t kind,
                                                     const QString& caption, bool keepWhole) const
{
    TCaptionParts parts = SplitCaptionParts(database, kind, caption, keepWhole);
    if (!keepWhole && parts.OwnerName.isEmpty())
        parts.OwnerName = parts.ParentOwnerName;
    return parts;
}

QString TBaseServer::ExtractNameFromCaption(TMetaDatabase* database, int32_t kind,
                                            const QString& caption, bool withSuffix) const
{
    const TCaptionParts parts = SplitCaption(database, kind, caption, false);
    // A sub-object's suffix belongs to its parent, so it is left out even when asked for.
    if (withSuffix && !IsSubObjectKind(kind))
        return parts.Name + parts.Suffix;
    return parts.Name;
}

QString TBaseServer::ExtractOwnerFromCaption(TMetaDatabase* database, int32_t kind,
                                             const QString& caption) const
{
    return SplitCaption(database, kind, caption, false).OwnerName;
}

bool TBaseServer::IsGroupKind(int32_t kind) const
{
    static const QList<int32_t> kinds = {nkFavoriteObjects,     nkFavoriteQuery,
                                         nkStoredFavoriteQuery, nkReportAny,
                                         nkDatabaseReport,      nkReport,
                                         nkFileReport,          nkLocalScript,
                                         nkSharedScript,        nkReadOnlySharedScript};
    return kinds.contains(kind);
}

bool TBaseServer::HasDetails(int32_t kind) const
{
    if (kind != nkTable)
        return false;
    // Sub-objects are shown only when the explorer options say so; without options the answer is
    // no.
    TIBDBExplorerOptions* options = AppDBExplorerOptions();
    return options && options->ShowTableSubobjs;
}

// The codes are those returned by GetHostTunnelKind and read by FormatHostName: 1 for SSH and 2
// for HTTP. Any other value counts as a direct connection.
int32_t TBaseServer::GetHostNodeKind(int32_t tunnelKind) const
{
    if (tunnelKind == 1)
        return nkHostSSH;
    if (tunnelKind == 2)
        return nkHostHTTP;
    return nkHost;
}

// inherits is true for the class itself and its descendants, so a server kind's subclass gets the
// kind of its base. The first match in the list wins; a null class or one outside the list gives
// -1.
int32_t TBaseServer::GetClassKind(const QMetaObject* cls) const
{
    static const std::pair<const QMetaObject*, int32_t> kinds[] = {
        {&TMetaTable::staticMetaObject, nkTable},
        {&TMetaField::staticMetaObject, nkField},
        {&TMetaIndex::staticMetaObject, nkIndex},
        {&TMetaForeignKey::staticMetaObject, nkForeignKey},
        {&TMetaUDF::staticMetaObject, nkUDF},
        {&TMetaReport::staticMetaObject, nkReport},
    };
    if (cls)
        for (const auto& [base, kind] : kinds)
            if (cls->inherits(base))
                return kind;
    return -1;
}

int32_t TBaseServer::GetItemNodeKind(TMetaObject* object) const
{
    return object ? GetClassKind(object->metaObject()) : -1;
}

bool TBaseServer::IsContextVariable(const QString& word)
{
    return word.compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0 ||
           word.compare(QLatin1String("OLD"), Qt::CaseInsensitive) == 0;
}

// Starts from an empty list, whereas ListNodeKindsEx appends to what the caller passes in.
void TBaseServer::ListNodeKinds(TMetaDatabase* database, QList<int32_t>& list, bool all) const
{
    list.clear();
    ListNodeKindsEx(database, list, false, all);
}

void TBaseServer::ListNodeKindsEx(TMetaDatabase* database, QList<int32_t>& list,
                                  bool ignoreDatabase, bool withExtras) const
{
    // With a null database the node kinds are counted and read without regard to one particular
    // database.
    if (ignoreDatabase)
        database = nullptr;
    const int32_t count = GetNodeKindCountOf(database);
    for (int32_t i = 0; i < count; ++i)
        list.append(GetNodeKindOf(database, i));
    if (withExtras)
        list << nkReport << nkFavoriteQuery << nkLocalScript << nkSharedScript << nkFavoriteObjects;
}

// Shared scripts appear only for a database with VCEnabled. Their place is in the middle, so the
// index of nkFavoriteObjects moves from 3 to 4; take indices from the same database that gave the
// count.
QList<int32_t> TBaseServer::GetExtraFolderKinds(TMetaDatabase* database) const
{
    auto* registration = qobject_cast<TManagerDatabase*>(database);
    if (registration && registration->VCEnabled)
        return {nkReport, nkFavoriteQuery, nkLocalScript, nkSharedScript, nkFavoriteObjects};
    return {nkReport, nkFavoriteQuery, nkLocalScript, nkFavoriteObjects};
}

int32_t TBaseServer::GetExtraFolderCount(TMetaDatabase* database) const
{
    return int32_t(GetExtraFolderKinds(database).size());
}

int32_t TBaseServer::GetExtraFolderKind(TMetaDatabase* database, int32_t index) const
{
    const QList<int32_t> kinds = GetExtraFolderKinds(database);
    // The valid range depends on the database: index 4 exists only when shared scripts are
    // included. Anything outside raises an error instead of returning a default kind.
    if (index < 0 || index >= kinds.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return kinds.at(index);
}

// A global request or a missing database leads to the common key, otherwise to a key under the
// database's alias. The alias is escaped because a backslash in a registry path separates keys.
QString TBaseServer::GetSQLEditorQueriesKey(TMetaDatabase* database, bool global) const
{
    if (global || !database)
        return GetToolsKey() + QStringLiteral("\\SQLEditor\\Queries");
    return GetDBFormsKey() + QLatin1Char('\\') +
           EscapeKeyName(QString::fromUtf8(database->GetAlias())) +
           QStringLiteral("\\SQLEditor\\Queries");
}

QString TBaseServer::GetQueriesKey(TMetaDatabase* database, bool global) const
{
    // The second store is always the database's own.
    Q_UNUSED(global);
    // The digit extends the last key name to "Queries2", a sibling of "Queries" and not a subkey
    // of it.
    return GetSQLEditorQueriesKey(database, false) + QLatin1Char('2');
}

QString TBaseServer::GetQueries3Key(TMetaDatabase* database, bool global) const
{
    return GetSQLEditorQueriesKey(database, global) + QLatin1Char('3');
}

// Maps either quote character to its partner. When both are the same character the first test
// already returns it; text that is neither gives an empty string.
QString TBaseServer::GetClosingQuoteOf(const QString& quote) const
{
    if (quote == QString(GetOpenQuoteChar()))
        return QString(GetCloseQuoteChar());
    if (quote == QString(GetCloseQuoteChar()))
        return QString(GetOpenQuoteChar());
    return {};
}

QString TBaseServer::UnquoteName(const QString& name) const { return UnquoteQualifiedName(name); }

// Decides whether a property is written when an object is stored. Names are compared in upper
// case, so the spelling of the property does not matter.
bool TBaseServer::FilterStoredProperty(QObject* object, const QByteArray& propertyName) const
{
    bool store = true;
    const QByteArray upper = propertyName.toUpper();
    if (qobject_cast<TRegStoringComponent*>(object))
        store = upper != "NAME" && upper != "TAG" && upper != "KEYWORDS" && upper != "FUNCTIONS";
    if (store) {
        auto* registration = qobject_cast<TManagerDatabase*>(object);
        // While the login prompt is on, the two passwords are not stored, since the user is asked
        // for them at connection.
        if (registration && registration->GetLoginPromptSetting() &&
            (upper == "PASSWORD" || upper == "SSHPASSWORD"))
            store = false;
    }
    return store;
}

// Completes databases just read from the registry: missing aliases first, then missing data
// options, then the hook of the server kind.
void TBaseServer::AfterRepositoryLoaded(TMetaRepository* repository) const
{
    if (!repository)
        return;
    TMetaDatabases* databases = repository->Databases();
    auto fillEmpty = [&] {
        for (int32_t i = 0; i < databases->GetCount(); ++i) {
            auto* database = qobject_cast<TManagerDatabase*>(databases->GetItem(i));
            if (database && database->GetAlias().trimmed().isEmpty()) {
                // Numbers the alias until no database has it: if "shop on srv" is taken, "shop on
                // srv(1)" is tried next, then "shop on srv(2)". Setting it at once lets the
                // following databases see it as taken.
                QString alias = MakeDatabaseAlias(database);
                QString unique = alias;
                for (int32_t n = 1; databases->FindByAlias(unique.toUtf8(), false); ++n)
                    unique = alias + QStringLiteral("(%1)").arg(n);
                database->SetAlias(unique.toUtf8());
            }
        }
    };
    fillEmpty();
    // A repository written before the data options existed gets their defaults once.
    TRegistry registry;
    const QString repositoryKey = repository->GetRegistryKey().isEmpty()
                                      ? GetRepositoryKey()
                                      : repository->GetRegistryKey();
    const QString key = repositoryKey + QStringLiteral("\\Databases\\Item0");
    // The first stored database stands for the whole repository: if its entry lacks the value, all
    // databases get the defaults. If the key cannot be opened, nothing is changed.
    if (registry.OpenKeyReadOnly(key) && !registry.ValueExists(QStringLiteral("LoadAllRowsMode"))) {
        for (int32_t i = 0; i < databases->GetCount(); ++i)
            if (auto* database = qobject_cast<TManagerDatabase*>(databases->GetItem(i)))
                FillNewDatabaseDefaults(database);
    }
    registry.CloseKey();
    LoadedHook();
    // Repeated because LoadedHook runs in between and may leave databases without an alias; those
    // that have one are skipped.
    fillEmpty();
}

// Copies the grid options of the application into the registration, overwriting what is there.
// Without settings or grid options the database stays unchanged.
void TBaseServer::FillNewDatabaseDefaults(TManagerDatabase* database) const
{
    TIBAppSettings* settings = GetAppSettings();
    TIBGridOptions* grid = settings ? settings->GetGridOptions() : nullptr;
    if (!database || !grid)
        return;
    database->LoadAllRowsMode = grid->LoadAllRowsMode;
    database->SelectAll = grid->SelectAll;
    database->SharedConnection = grid->SharedConnection;
    database->AsyncQueryExecution = grid->AsyncQueryExecution;
    database->SQLFilter = grid->SQLFilter;
    database->SQLSort = grid->SQLSort;
    database->StrFldsWidth = grid->StrFldsWidth;
    database->SwitchToGridModeRecs = grid->SwitchToGridModeRecs;
    database->LimitRecords = grid->LimitRecords;
    database->GetRecordsCountMode = TGetRecordsCountMode(grid->GetRecordsCountMode);
    database->QuickQueryLatency = uint(grid->QuickQueryLatency);
}

QString TBaseServer::GetUserDataRoot() const
{
    // Falls back to the home folder when the system names no documents folder. The product title
    // is cleaned of characters that a file name cannot hold before it becomes a folder name.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    if (!documents.endsWith(QLatin1Char('/')))
        documents += QLatin1Char('/');
    return documents + ReplaceInvalidFileChars(GetProductFolderName());
}

// Fills in path settings only; no folder is created on disk here. For the alias "Shop" the backup
// path becomes Backups/Shop/ and the metadata log DDLLog/Shop.log, both under the user data root.
void TBaseServer::MakeDefaultDirectories(TMetaDatabase* database) const
{
    auto* registration = qobject_cast<TManagerDatabase*>(database);
    if (!registration)
        return;
    const QString root = GetUserDataRoot();
    const QString alias = ReplaceInvalidFileChars(QString::fromUtf8(registration->GetAlias()));
    const QString aliasFolder = alias + QLatin1Char('/');
    const QString logName = alias + QStringLiteral(".log");
    auto blank = [](const QByteArray& value) { return value.trimmed().isEmpty(); };
    // Writes only to blank settings, counting one with nothing but spaces as blank, so a path
    // chosen by the user is kept.
    auto set = [&](QByteArray& value, const char* folder, const QString& last) {
        if (blank(value))
            value = (root + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') + last)
                        .toUtf8();
    };
    // A log file gets a path only while its log is switched on, whereas the folders below are
    // filled in regardless.
    if (registration->MetaLog)
        set(registration->MetaLogFile, "DDLLog", logName);
    if (registration->SQLLog)
        set(registration->SQLLogFile, "DMLLog", logName);
    set(registration->ReportDir, "Reports", aliasFolder);
    set(registration->QuickSaveDirectory, "QuickSave", aliasFolder);
    set(registration->BackupDir, "Backups", aliasFolder);
    set(registration->MetaDir, "Metadata", aliasFolder);
    set(registration->ExportDir, "Exports", aliasFolder);
    set(registration->ImportDir, "Imports", aliasFolder);
    set(registration->HTMLDir, "HTMLReports", aliasFolder);
    set(registration->ScriptDir, "Scripts", aliasFolder);
}

// Empties the same ten settings that MakeDefaultDirectories fills, so a later call there derives
// them anew, for instance from a changed alias. The files on disk are not touched.
void TBaseServer::ClearDirectories(TManagerDatabase* database) const
{
    if (!database)
        return;
    for (QByteArray* value :
         {&database->MetaLogFile, &database->SQLLogFile, &database->ReportDir,
          &database->QuickSaveDirectory, &database->BackupDir, &database->MetaDir,
          &database->ExportDir, &database->ImportDir, &database->HTMLDir, &database->ScriptDir})
        value->clear();
}

void TBaseServer::FillObjectDefinition(QStringList& lines, TExplorerObject* payload,
                                       bool refresh) const
{
    if (!payload)
        return;
    // When no object is found, the lines keep their former content, so a caller that reuses a list
    // should clear it first.
    TMetaObject* object = FindMetaObject(payload, nullptr);
    if (!object)
        return;
    if (refresh || !object->IsRefreshed())
        object->RefreshIfOutdated();
    else
        object->CheckRefresh();
    QString text;
    object->GetDefinitionText(text);
    // Splitting at the line feed and then dropping a trailing carriage return accepts both kinds
    // of line ends: "a\r\nb" gives "a" and "b".
    lines = text.split(QStringLiteral("\n"));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
}

// The result says whether refreshing stays on: Yes to the question means turning it off and gives
// false. A missing database gives true.
bool TBaseServer::AskDisableRefreshOnConnect(TManagerDatabase* database) const
{
    if (!database)
        return true;
    const QString text =
        Loc("sResetRefreshOnConnect",
            "Database '%s' either has a large number of objects or is on a slow connection. "
            "Object refreshing may take a long time. Do you want to turn off the 'Refresh "
            "objects on connection' option for the database?\r\n\r\nTo change this option in "
            "the future you can use the Database Registration Info window.")
            .replace(QStringLiteral("%s"), QString::fromUtf8(database->GetAlias()));
    // The answer is whether to keep refreshing: without a question the option stays on.
    const auto& ask = ServerUIHooks().AskYesNoDefaultNo;
    return ask ? !ask(text) : true;
}

void TBaseServer::ShowConnectError(const std::exception& error, const QString& details) const
{
    const auto& show = ServerUIHooks().ErrorMessage;
    // The application's own exceptions carry their message as a QString, which is used as it is;
    // the text of any other exception is read as UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString message = own ? own->Message() : QString::fromUtf8(error.what());
    if (show)
        show(message, details);
}

// Creates the node first, then a payload that suits the kind, and attaches it before the node may
// be expanded. The node takes over the ownership of the payload; the returned pointer is for the
// caller's use.
IExplorerNode* TBaseServer::AddObjectNode(IExplorerNode* parent, const QString& caption,
                                          TMetaDatabase* database, int32_t kind) const
{
    if (!parent)
        return nullptr;
    IExplorerNode* node = parent->AddChild(caption, kind);
    std::unique_ptr<TExplorerObject> payload;
    if (kind == nkFavoriteQuery || kind == nkStoredFavoriteQuery) {
        // The last backslash separates folder and name: "\Sales\Top" gives "\Sales\" and "Top",
        // while plain "Top" goes into the root folder "\". The folder ends up with a backslash on
        // both sides, and the id -1 selects the first of the two favorite kinds.
        const qsizetype cut = caption.lastIndexOf(QLatin1Char('\\'));
        QString folder = cut < 0 ? QStringLiteral("\\") : caption.left(cut);
        const QString name = cut < 0 ? caption : caption.mid(cut + 1);
        if (!folder.startsWith(QLatin1Char('\\')))
            folder.prepend(QLatin1Char('\\'));
        if (!folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('\\');
        payload = TExplorerObject::CreateFavorite(database, name, folder, -1);
    } else if (kind == nkLocalScript || kind == nkSharedScript || kind == nkReadOnlySharedScript) {
        payload = TExplorerObject::CreateScript(database, kind, caption, caption);
    } else {
        const TCaptionParts parts = SplitCaption(database, kind, caption, false);
        payload = TExplorerObject::CreateForNode(database, kind, parts.Name, parts.ParentName,
                                                 parts.OwnerName, parts.ParentOwnerName,
                                                 parts.Suffix, parts.ParentKind);
    }
    node->SetPayload(std::move(payload));
    if (IsKindShownInTree(kind, false)) {
        // With RefreshOnConnect the children are loaded at once; otherwise the node is only marked
        // as having some, which leaves the loading until later.
        if (database && database->RefreshOnConnect)
            ExpandExplorerNode(node, nullptr);
        else
            node->SetHasChildren(true);
    }
    return node;
}

// Looks for the table in two groups in turn and returns the sub-items of the first match. The
// names are brought up to date before the search and the table before its sub-items are read. Null
// means no database or no match.
TMetaItemsCollection* TBaseServer::GetTableFields(TMetaDatabase* database,
                                                  const QString& tableName) const
{
    if (!database)
        return nullptr;
    // Turns the caption into the dotted full path, the form in which the collections are searched.
    const QString path = BuildExplorerFullPath(database, tableName, 2);
    for (int32_t group : {1, 30}) {
        TMetaItemsCollection* collection = GetCollection(group, database, false);
        if (!collection)
            continue;
        collection->CheckRefreshNames();
        if (auto* table = qobject_cast<TMetaItem*>(collection->FindByName(path.toUtf8(), -1))) {
            table->CheckRefresh();
            return GetSubItems(table, 4);
        }
    }
    return nullptr;
}

// Replaces the list with the non-system objects of the given kinds. Names are read first where
// that has not been done. Two kinds that map to the same group would each add its items, so pass
// one kind for each group.
void TBaseServer::CollectObjects(TMetaDatabase* database, const QList<int32_t>& kinds,
                                 QList<QObject*>& list) const
{
    list.clear();
    for (int32_t kind : kinds) {
        TMetaItemsCollection* collection = GetCollection(ObjectKindGroup(kind), database, false);
        if (!collection)
            continue;
        if (!collection->IsNamesRefreshed())
            collection->RefreshNames();
        for (int32_t i = 0; i < collection->Count(); ++i) {
            auto* item = qobject_cast<TMetaObject*>(collection->GetItem(i));
            if (item && !item->GetSystem())
                list.append(item);
        }
    }
}

TMetaObject* TBaseServer::FindItemByPath(int32_t group, TMetaDatabase* database,
                                         const QString& name, const QString& parentName,
                                         const QString& ownerName,
                                         const QString& parentOwnerName) const
{
    if (!database)
        return nullptr;
    // The payload is only a search key: it is built from the parts, handed to FindMetaObject and
    // freed on return. The object found is not owned by the caller.
    auto payload = TExplorerObject::CreateForNode(database, ObjectGroupKind(group), name,
                                                  parentName, ownerName, parentOwnerName, {}, -1);
    return FindMetaObject(payload.get(), database);
}

TMetaObject* TBaseServer::FindItemByNameEx(int32_t group, TMetaDatabase* database,
                                           const QString& caption) const
{
    if (!database)
        return nullptr;
    // Same search as FindItemByPath, but the parts come from splitting the caption.
    auto payload = TExplorerObject::CreateNamed(database, caption, ObjectGroupKind(group));
    return FindMetaObject(payload.get(), database);
}

TMetaItem* TBaseServer::FindItemByName(int32_t itemKind, TMetaDatabase* database,
                                       const QString& name) const
{
    // Item kinds: 1 a table, 165 a view; any other is taken as the object group.
    constexpr int32_t tableItemKind = 1, viewItemKind = 165;
    const int32_t group = itemKind == viewItemKind ? ogViews : itemKind;
    auto* item = qobject_cast<TMetaItem*>(FindItemByNameEx(group, database, name));
    // Tables and views share one collection: a table is asked for, a table is found.
    if (item && itemKind == tableItemKind && ObjectKindGroup(GetItemNodeKind(item)) != group)
        return nullptr;
    return item;
}

QString TBaseServer::BuildExplorerFullPath(TMetaDatabase* database, const QString& name,
                                           int32_t nodeKind) const
{
    // Splits the caption and joins it again with dots, so for a field "ID on T" becomes "T.ID".
    return TExplorerObject::CreateNamed(database, name, nodeKind)->GetFullPath();
}

int32_t TBaseServer::ObjectKindGroup(int32_t kind) { return FindObjectKindGroup(kind); }

int32_t TBaseServer::ObjectGroupKind(int32_t group)
{
    return FindObjectKindImage(group);
}

QString TBaseServer::EscapeKeyName(const QString& name)
{
    return EscapeRegistryKeyName(name);
}

// ---------------------------------------------------------------- naming routines

bool FindCaptionSeparator(const QString& caption, int32_t& position, int32_t& length)
{
    // The last localized separator is taken, so with " on " the caption "a on b on c" is cut at
    // position 6 into "a on b" and "c". If the localized text is not found, the English one is
    // tried, which covers captions written in that form. On failure position is -1 and must not be
    // used.
    const QString localized = Separator();
    position = localized.isEmpty() ? -1 : int32_t(caption.lastIndexOf(localized));
    length = int32_t(localized.size());
    if (position < 0) {
        position = int32_t(caption.indexOf(QStringLiteral(" on ")));
        length = 4;
    }
    return position >= 0;
}

// Cuts at the first space or opening bracket, whichever comes earlier. "CALC (INT)" leaves "CALC"
// and returns " (INT)"; the space stays with the suffix, so joining the two restores the original.
// Without either character the text is unchanged and the result is empty.
QString SplitCaptionSuffix(QString& text)
{
    qsizetype cut = text.indexOf(QLatin1Char(' '));
    const qsizetype bracket = text.indexOf(QLatin1Char('('));
    if (bracket >= 0 && (cut < 0 || bracket < cut))
        cut = bracket;
    if (cut < 0)
        return {};
    const QString suffix = text.mid(cut);
    text.truncate(cut);
    return suffix;
}

QString AddTrailingBackslash(const QString& path)
{
    // An empty path stays empty, since a lone backslash would mean the root.
    if (path.isEmpty() || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('\\');
}

QString JoinRegistryPath(const QString& first, const QString& second)
{
    // An empty first part gives the second alone, without a leading backslash.
    if (!first.isEmpty() && !first.endsWith(QLatin1Char('\\')))
        return first + QLatin1Char('\\') + second;
    return first + second;
}

namespace {
// Unquotes one part starting at position; false when malformed. end is the
// position after the part (at its "." or the text's end).
bool UnquotePart(const QString& name, qsizetype start, QChar open, QChar close, QString& part,
                 qsizetype& end)
{
    if (start < name.size() && name.at(start) == open) {
        // Takes the first closing quote and does not treat doubled quotes as an escape. In "a""b"
        // the quote is followed by another quote, so the part counts as malformed.
        const qsizetype closing = name.indexOf(close, start + 1);
        if (closing < 0)
            return false;
        // Behind the closing quote only a dot or the end of the text is accepted.
        if (closing != name.size() - 1 && name.at(closing + 1) != QLatin1Char('.'))
            return false;
        part = name.mid(start + 1, closing - start - 1);
        end = closing + 1;
        return true;
    }
    const qsizetype dot = name.indexOf(QLatin1Char('.'), start);
    end = dot < 0 ? name.size() : dot;
    part = name.mid(start, end - start);
    return true;
}
} // namespace

// Removes the quotes from the first two parts of a name, so "my.db"."T" becomes my.db.T; the dot
// inside the quotes does not split. A malformed part returns the input unchanged, and text after
// the second part is appended as it stands.
QString UnquoteQualifiedName(const QString& name)
{
    if (name.isEmpty())
        return name;
    TBaseServer* server = GetBaseServer();
    const QChar open = server ? server->GetOpenQuoteChar() : QLatin1Char('"');
    const QChar close = server ? server->GetCloseQuoteChar() : QLatin1Char('"');
    QString first, second;
    qsizetype end = 0;
    if (!UnquotePart(name, 0, open, close, first, end))
        return name;
    // The dot must have something behind it: for "a." the test fails and the text comes back with
    // its dot.
    if (end < name.size() - 1 && name.at(end) == QLatin1Char('.')) {
        qsizetype secondEnd = 0;
        if (!UnquotePart(name, end + 1, open, close, second, secondEnd))
            return name;
        return first + QLatin1Char('.') + second + name.mid(secondEnd);
    }
    return first + name.mid(end);
}

QString FormatHostName(const QString& host, const QString& port, int32_t tunnelKind)
{
    // Looked up once, on the first call, and kept, so a language change during the run does not
    // alter it.
    static const QString tunnelTemplate = Loc("sTunnelTemplForHostName", " (%s)");
    TBaseServer* server = GetBaseServer();
    const QString defaultPort = server ? server->GetDefaultPort() : QString();
    const QString defaultService = server ? server->GetDefaultService() : QString();
    TIBDBExplorerOptions* options = AppDBExplorerOptions();
    const bool showDefPort = options && options->ShowDefPort;
    // An empty port, or one equal to the server's default, is left out, ignoring case.
    bool omit = port.isEmpty() || port.compare(defaultPort, Qt::CaseInsensitive) == 0 ||
                (!showDefPort && port.compare(defaultService, Qt::CaseInsensitive) == 0);
    // With a port to show, "srv", "5000" and tunnel kind 1 give "srv:5000 (SSH)" under the default
    // template; ExtractHostName, ExtractHostPort and GetHostTunnelKind read this form back.
    QString text = omit ? host : host + QLatin1Char(':') + port;
    if (tunnelKind == 1)
        text += QString(tunnelTemplate).replace(QStringLiteral("%s"), QStringLiteral("SSH"));
    else if (tunnelKind == 2)
        text += QString(tunnelTemplate).replace(QStringLiteral("%s"), QStringLiteral("HTTP"));
    return text;
}

// A colon ends the name, so "srv:5000 (SSH)" gives "srv". Without one the tunnel mark is removed
// instead and the space before it trimmed, so "srv (HTTP)" gives "srv" too.
QString ExtractHostName(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        return text.left(colon);
    QString result = text;
    const qsizetype ssh = result.indexOf(QStringLiteral("(SSH)"));
    if (ssh >= 0)
        result.remove(ssh, 5);
    else if (const qsizetype http = result.indexOf(QStringLiteral("(HTTP)")); http >= 0)
        result.remove(http, 6);
    return result.trimmed();
}

QString ExtractHostPort(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    QString port;
    if (colon >= 0) {
        // The port runs up to a space or bracket, so in "srv:5000 (SSH)" the scan starts at 4,
        // stops at 8 and gives "5000".
        qsizetype end = colon + 1;
        while (end < text.size() && text.at(end) != QLatin1Char(' ') &&
               text.at(end) != QLatin1Char('('))
            ++end;
        port = text.mid(colon + 1, end - colon - 1);
    }
    // FormatHostName leaves the default port out, so a missing port is read back as the server's
    // default; without a server the result is empty.
    if (port.isEmpty()) {
        TBaseServer* server = GetBaseServer();
        port = server ? server->GetDefaultPort() : QString();
    }
    return port;
}

// Looks for the literal marks with their round brackets, so a translated tunnel template has to
// keep that form for the kind to be recognized.
int32_t GetHostTunnelKind(const QString& text)
{
    if (text.contains(QStringLiteral("(SSH)")))
        return 1;
    if (text.contains(QStringLiteral("(HTTP)")))
        return 2;
    return 0;
}

QString GetDatabaseDisplayName(TManagerDatabase* database)
{
    if (!database)
        return {};
    TBaseServer* server = GetBaseServer();
    // Projects have no host to show, so they share one common label.
    if (server && server->IsProject(database))
        return Loc("sProjects", "Projects");
    return FormatHostName(QString::fromUtf8(database->GetHost()),
                          QString::fromUtf8(database->GetPort()), int32_t(database->DBConnectionType));
}

// Turns a dotted name into the caption form: for a field, "T.ID" becomes "ID on T". Kind has to be
// set before SetName, which reads it to decide how the text is split.
QString BuildExplorerPath(TMetaDatabase* database, const QString& name, int32_t kind)
{
    auto payload = Server().NewExplorerObject();
    payload->SetDatabase(qobject_cast<TManagerDatabase*>(database));
    payload->Kind = kind;
    payload->SetName(name);
    return payload->GetPath();
}

QString BuildExplorerName(TMetaDatabase* database, const QString& caption, int32_t kind)
{
    return TExplorerObject::CreateNamed(database, caption, kind)->Name;
}

QString GetObjectKindCaption(int32_t group)
{
    return Server().GetKindCaption(TBaseServer::ObjectGroupKind(group));
}

QString GetObjectKindPluralCaption(int32_t group)
{
    return Server().GetKindPluralCaption(TBaseServer::ObjectGroupKind(group));
}

// True means go ahead. When the user has switched the drop confirmation off, no question is asked
// and the answer is yes.
bool ConfirmDropObjects(int32_t kind, bool several, const QString& name)
{
    TIBConfirmations* confirmations = AppConfirmations();
    if (confirmations && !confirmations->DropObject)
        return true;
    QString text;
    if (several) {
        text = Loc("sAreYouSureDropSelObjs", "Are you sure to drop selected %s?")
                   .replace(QStringLiteral("%s"), Server().GetKindPluralCaption(kind).toLower());
    } else {
        text = Loc("sAreYouSureDropObj", "Are you sure to drop %s %s?");
        // Each turn fills the first placeholder still left: the kind, then the name. The name goes
        // in last, so a "%s" within it is not filled in again.
        for (const QString& part : {Server().GetKindCaption(kind).toLower(), name}) {
            const qsizetype at = text.indexOf(QStringLiteral("%s"));
            if (at >= 0)
                text.replace(at, 2, part);
        }
    }
    // Nobody to ask: a drop does not go ahead unconfirmed.
    const auto& ask = ServerUIHooks().AskYesNo;
    return ask && ask(text);
}

// Does not return: it always ends by throwing EInvalidInputError with the finished message.
void RaiseInvalidFieldInput(const QString& fieldCaption)
{
    QString text = Loc("sInvalidFieldInput", "There is an error in entry field '%s'.");
    if (text.contains(QStringLiteral("%s"))) {
        if (!fieldCaption.isEmpty()) {
            // "&&" stands for "&"; a single "&" marks the accelerator.
            QString caption;
            // Strips the accelerator marks from the caption: "&User && Host" becomes "User &
            // Host". The increment inside the brackets skips the second character of a pair.
            for (qsizetype i = 0; i < fieldCaption.size(); ++i) {
                if (fieldCaption.at(i) != QLatin1Char('&'))
                    caption += fieldCaption.at(i);
                else if (i + 1 < fieldCaption.size() && fieldCaption.at(i + 1) == QLatin1Char('&'))
                    caption += fieldCaption.at(++i);
            }
            text.replace(text.indexOf(QStringLiteral("%s")), 2, caption);
        } else {
            // Without a caption the placeholder is removed, trying the longer forms first. If the
            // bare "%s" came first, the colon or dash before it would be left hanging: "Wrong
            // value: %s" should end as "Wrong value".
            for (const char* part : {": %s", "- %s", " %s", "%s"}) {
                const qsizetype at = text.indexOf(QLatin1String(part));
                if (at >= 0)
                    text.remove(at, qsizetype(qstrlen(part)));
            }
        }
    }
    throw EInvalidInputError(text);
}

// Builds an alias from the database name and its host or project label: "shop" and "srv:5000" give
// "shop on srv:5000" with the default template. It does not check whether the alias is already
// taken; AfterRepositoryLoaded adds a number for that.
QString MakeDatabaseAlias(TManagerDatabase* database)
{
    if (!database)
        return {};
    QString text = Loc("sDBAliasTempl", "%s on %s");
    for (const QString& part :
         {QString::fromUtf8(database->GetName()), GetDatabaseDisplayName(database)}) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at >= 0)
            text.replace(at, 2, part);
    }
    return text;
}

} // namespace harlock
