/*
 * Keeps the privileges of users, roles and other grantees, and writes the GRANT and REVOKE
 * statements for them. A refresh query on rdb$user_privileges feeds rows to the grants collection,
 * which finds or creates the grantee, and the grantee files each row as one privilege state of a
 * permission entry. Entries hold a loaded and a current state per privilege; the difference
 * between the two gives the alter script, the current states alone the create script. Rows must
 * arrive ordered by grantee, since the collection and each grantee remember the last item they
 * touched.
 */
#include "ibmodel/IBGrants.h"

#include "foundation/util/Exception.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBQueryBrackets.h"
#include "platform/fib/FibQuery.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <algorithm>

namespace harlock {

namespace {

// UPDATE and REFERENCES are the two privileges that can be granted on single columns, so they
// alone cause a column entry to be linked to its table entry.
bool IsColumnPrivilege(int privilege)
{
    return privilege == prvReferences || privilege == prvUpdate;
}

bool IsDDLPrivilege(int privilege)
{
    // A range test: it relies on the DDL privileges being numbered without foreign values between
    // prvCreate and prvDropAny.
    return privilege >= prvCreate && privilege <= prvDropAny;
}

// Privileges written in statements: what the object kind admits, never membership,
// DECRYPT, ENCRYPT or the E privilege.
bool IsWritten(int privilege, int kind)
{
    if (privilege == prvMembership || privilege == prvDecrypt || privilege == prvEncrypt ||
        privilege == prvLetterE)
        return false;
    // What is left after the exclusions still depends on the kind of object the entry stands for.
    return IsPrivilegeApplicable(privilege, kind);
}

// The statement lists of one entry, each for the object forms and, after
// DDLListOffset, for the DDL forms.
enum TStatementList : int {
    // The order of the first four follows the order in which GetEntrySQL writes them: revokes come
    // before grants.
    slRevokeGrantOption = 0,
    slRevoke = 1,
    slGrant = 2,
    slGrantWithGrantOption = 3,
    // Added to one of the four values above to reach its DDL twin: slRevoke (1) becomes list 5,
    // slGrantWithGrantOption (3) becomes list 7, the last of the eight.
    DDLListOffset = 4,
    StatementListCount = 8,
};

} // namespace

// The word of a grant object kind.
QString PrivilegeObjectTypeWord(int kind)
{
    // Kinds not listed, gokRelation among them, give an empty word. GetEntrySQL takes the empty
    // word as the sign that no type word goes before the object name.
    switch (kind) {
    case gokCharacterSet:
    case gokCharacterSets:
        return QStringLiteral("CHARACTER SET");
    case gokGenerator:
    case gokGenerators:
        return QStringLiteral("GENERATOR");
    case gokCollation:
    case gokCollations:
        return QStringLiteral("COLLATION");
    case gokException:
    case gokExceptions:
        return QStringLiteral("EXCEPTION");
    case gokDomain:
    case gokDomains:
        return QStringLiteral("DOMAIN");
    case gokTables:
        return QStringLiteral("TABLE");
    case gokViews:
        return QStringLiteral("VIEW");
    case gokProcedures:
        return QStringLiteral("PROCEDURE");
    case gokFunctions:
    case gokOtherFunctions:
        return QStringLiteral("FUNCTION");
    case gokPackages:
        return QStringLiteral("PACKAGE");
    case gokRoles:
        return QStringLiteral("ROLE");
    case gokFilters:
        return QStringLiteral("FILTER");
    default: return {};
    }
}

// ---- TIFObjPermission

TIFObjPermission::~TIFObjPermission()
{
    // Both directions of the link are undone, so neither a table entry nor its column entries keep
    // a pointer to a destroyed one. The entries themselves are owned by the list, not by this
    // link.
    if (FOwner)
        FOwner->RemoveColumn(this);
    for (TIFObjPermission* column : FColumns)
        column->FOwner = nullptr;
}

void TIFObjPermission::LoadPrivilege(int kind, uint8_t state, bool loading)
{
    // A privilege number out of range is ignored and changes neither array.
    if (!Valid(kind))
        return;
    // With loading set, the loaded and current states become equal, so the privilege yields no
    // change statement. Without it only the current state moves, which makes a pending change.
    if (loading)
        FLoaded[kind] = state;
    FCurrent[kind] = state;
}

// Copies names, kind and both state arrays, but not the owner link, the column list or the
// position in the list. The caller has to rebuild the links, as AssignItems does, and the name
// index is not touched here.
void TIFObjPermission::Assign(const TIFObjPermission& source)
{
    FObjectName = source.FObjectName;
    FColumnName = source.FColumnName;
    FKind = source.FKind;
    FLoaded = source.FLoaded;
    FCurrent = source.FCurrent;
}

TIFObjPermission* TIFObjPermission::GetColumn(int index) const
{
    // The cast to int keeps the comparison signed, so a negative index reaches the exception and
    // not the vector.
    if (index < 0 || index >= int(FColumns.size()))
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FColumns[size_t(index)];
}

void TIFObjPermission::AddColumn(TIFObjPermission* column)
{
    // Linking null, itself or a column already linked here does nothing.
    if (!column || column == this || column->FOwner == this)
        return;
    // A column has at most one owner, so it leaves the former one before it is inserted here.
    if (column->FOwner)
        column->FOwner->RemoveColumn(column);
    // The list is kept sorted by column name with an exact, case-sensitive comparison; the
    // duplicate test below looks only at the insertion point and depends on that order.
    auto at = std::lower_bound(FColumns.begin(), FColumns.end(), column,
                               [](const TIFObjPermission* a, const TIFObjPermission* b) {
                                   return a->FColumnName < b->FColumnName;
                               });
    // Another entry with the same column name stays in place and the new one is left without an
    // owner.
    if (at != FColumns.end() && (*at)->FColumnName == column->FColumnName)
        return;
    FColumns.insert(at, column);
    column->FOwner = this;
}

void TIFObjPermission::RemoveColumn(TIFObjPermission* column)
{
    // The pointer is tried first, then the column name, so an entry can be removed through another
    // object that carries the same name. Null matches nothing and ends at the return below.
    auto it = std::find(FColumns.begin(), FColumns.end(), column);
    if (it == FColumns.end() && column)
        it = std::find_if(FColumns.begin(), FColumns.end(), [&](const TIFObjPermission* c) {
            return c->FColumnName == column->FColumnName;
        });
    if (it == FColumns.end())
        return;
    (*it)->FOwner = nullptr;
    FColumns.erase(it);
}

// ---- TIFObjPermissions

bool TIFObjPermissions::IsCaseSensitive() const
{
    // Without a grant or database names compare exactly, as in dialect 3. With any other dialect
    // case is ignored.
    TIFDatabase* db = FGrant ? FGrant->GetIFDatabase() : nullptr;
    return !db || db->GetSQLDialect() == 3;
}

QString TIFObjPermissions::NameKey(const QString& object, const QString& column)
{
    // The key is folded in both modes, so one index serves dialect 3 and the others;
    // FindPermission then compares the real names. The zero character separates the parts: object
    // AB with column C and object A with column BC would otherwise share a key.
    return object.toCaseFolded() + QChar(0) + column.toCaseFolded();
}

// Restores FIndex for the half-open range from..to after items have shifted. Positions outside the
// range must already be right.
void TIFObjPermissions::Renumber(size_t from, size_t to)
{
    for (size_t i = from; i < to && i < FItems.size(); ++i)
        FItems[i]->FIndex = int(i);
}

int TIFObjPermissions::IndexOf(const TIFObjPermission* entry) const
{
    // The stored position is trusted only if the slot there really holds this entry, so an entry
    // of another list gives -1. The pointer is read, so it must refer to a living entry.
    if (!entry || entry->FIndex < 0 || size_t(entry->FIndex) >= FItems.size() ||
        FItems[size_t(entry->FIndex)].get() != entry)
        return -1;
    return entry->FIndex;
}

TIFObjPermission* TIFObjPermissions::FindPermission(const QString& object, const QString& column,
                                                    int kind) const
{
    // The index only narrows the search to names equal without regard to case; kind gokNone
    // accepts an entry of any kind.
    const auto candidates = FByName.constFind(NameKey(object, column));
    if (candidates == FByName.cend())
        return nullptr;
    const Qt::CaseSensitivity cs = IsCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The first in the list's order.
    TIFObjPermission* found = nullptr;
    // A bucket is in order of adding, which Move and InsertItem can make differ from the list's
    // order, so the lowest FIndex is searched for and the loop does not stop at the first match.
    for (TIFObjPermission* item : *candidates)
        if ((!found || item->FIndex < found->FIndex) &&
            (kind == gokNone || item->GetObjectKind() == kind) &&
            item->GetObjectName().compare(object, cs) == 0 &&
            item->GetColumnName().compare(column, cs) == 0)
            found = item;
    return found;
}

TIFObjPermission* TIFObjPermissions::FindOrAddPermission(const QString& object,
                                                         const QString& column, int kind)
{
    // With gokNone an existing entry of any kind is returned; a new one is added under gokNone
    // only if the names are not found at all.
    if (TIFObjPermission* found = FindPermission(object, column, kind))
        return found;
    // Entries are held by unique_ptr, so the raw pointers in the name index, the column links and
    // FLastEntry survive when the vector grows or is reordered.
    FItems.push_back(std::make_unique<TIFObjPermission>(object, column, kind));
    TIFObjPermission* added = FItems.back().get();
    added->FIndex = int(FItems.size() - 1);
    FByName[NameKey(object, column)].push_back(added);
    return added;
}

void TIFObjPermissions::Move(int from, int to)
{
    // Equal or out-of-range positions leave the list as it is.
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    auto item = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
    // Only the slots between both positions shift. Moving 5 to 2 puts the entry at 2, pushes 2, 3
    // and 4 to 3, 4 and 5, and renumbers 2 up to but not including 6.
    Renumber(size_t(std::min(from, to)), size_t(std::max(from, to)) + 1);
}

void TIFObjPermissions::Clear()
{
    // Column entries first, so no entry outlives the one it links to.
    for (auto& item : FItems)
        if (item->Owner())
            item.reset();
    FItems.clear();
    // The index holds plain pointers to the entries just destroyed, so it has to be emptied along
    // with the list.
    FByName.clear();
}

void TIFObjPermissions::CommitStates()
{
    for (auto& item : FItems)
        item->CommitStates();
}

void TIFObjPermissions::RevertStates()
{
    for (auto& item : FItems)
        item->RevertStates();
}

void TIFObjPermissions::ClearItemModifications(bool keep)
{
    for (auto& item : FItems)
        item->DiscardChanges(keep);
}

TIFObjPermission* TIFObjPermissions::InsertItem(int index)
{
    // An index below zero inserts at the front, one past the end appends.
    index = qBound(0, index, Count());
    auto item = std::make_unique<TIFObjPermission>(QString(), QString(), gokNone);
    TIFObjPermission* raw = item.get();
    FItems.insert(FItems.begin() + index, std::move(item));
    // Each entry from the insertion point on has moved by one, so the renumbering runs to the end
    // of the list.
    Renumber(size_t(index), FItems.size());
    // The new entry has no names yet and is filed under the key of two empty names.
    FByName[NameKey({}, {})].push_back(raw);
    return raw;
}

bool TIFObjPermissions::HasModifiedItems() const
{
    return std::any_of(FItems.begin(), FItems.end(),
                       [](const auto& item) { return item->IsModified(); });
}

void TIFObjPermissions::AssignItems(const TIFObjPermissions& source)
{
    // The own entries go first, so the source must be a different list.
    Clear();
    for (const auto& item : source.FItems) {
        // Source entries that count as the same under this list's case rule share one copy, which
        // ends up with the states of the last of them.
        TIFObjPermission* copy = FindOrAddPermission(item->GetObjectName(),
                                                     item->GetColumnName(),
                                                     item->GetObjectKind());
        copy->Assign(*item);
    }
    // Links are rebuilt in a second pass, because Assign does not copy them and a table entry may
    // stand after its columns in the source. FindPermission adds nothing here, so a column without
    // a table entry stays unlinked and the list is not changed while it is walked.
    for (const auto& item : FItems) {
        if (item->GetObjectKind() != gokRelation || item->GetColumnName().isEmpty())
            continue;
        const auto& states = item->CurrentPrivileges();
        if (states[prvReferences] != pstNotGranted || states[prvUpdate] != pstNotGranted)
            if (TIFObjPermission* owner = FindPermission(item->GetObjectName(), {}, gokRelation))
                owner->AddColumn(item.get());
    }
}

// ---- TIBGrant

TIBGrant::TIBGrant(TCollection* collection) : TIFMetaItem(collection)
{
    // The list gets its grant to reach the database, whose dialect decides how names compare.
    FPermissions = std::make_unique<TIFObjPermissions>(this);
}

TIBGrant::~TIBGrant() = default;

TIBPrivilegeRecord TIBGrant::GetObjectPrivileges(const QString& object, const QString& column,
                                                 int kind) const
{
    if (TIFObjPermission* entry = FPermissions->FindPermission(object, column, kind))
        return entry->GetPrivileges();
    // No entry gives a default-constructed record.
    return {};
}

uint8_t TIBGrant::GetPrivilegeState(const QString& object, const QString& column, int privilege,
                                    int kind) const
{
    // Gives the loaded state, not the current one, so a pending change does not show here. A
    // privilege that the kind does not admit counts as not granted.
    if (!IsPrivilegeApplicable(privilege, kind))
        return pstNotGranted;
    TIFObjPermission* entry = FPermissions->FindPermission(object, column, kind);
    return entry ? entry->GetLoadedPrivilege(privilege) : uint8_t(pstNotGranted);
}

int TIBGrant::GetColumnPrivileges(const QString& object) const
{
    // Only linked columns are seen, so the result depends on LinkColumn having been run after each
    // change of a column's states. It reads current states.
    TIFObjPermission* entry = FPermissions->FindPermission(object, {}, gokRelation);
    if (!entry)
        return 0;
    constexpr int both = cpfReferences | cpfUpdate;
    int bits = 0;
    // Stops as soon as both bits are set, since further columns cannot add anything.
    for (int i = 0; i < entry->GetColumnCount() && bits != both; ++i) {
        TIFObjPermission* column = entry->GetColumn(i);
        if (column->GetPrivilege(prvReferences) != pstNotGranted)
            bits |= cpfReferences;
        if (column->GetPrivilege(prvUpdate) != pstNotGranted)
            bits |= cpfUpdate;
    }
    return bits;
}

// Keeps the link between a column entry and its table entry in step with the column's current
// REFERENCES and UPDATE states. Entries that are not columns of a relation are left alone.
void TIBGrant::LinkColumn(const QString& object, TIFObjPermission* entry)
{
    if (entry->GetObjectKind() != gokRelation || entry->GetColumnName().isEmpty())
        return;
    const bool columnPrivileges = entry->GetPrivilege(prvReferences) != pstNotGranted ||
                                  entry->GetPrivilege(prvUpdate) != pstNotGranted;
    // A column that has lost both privileges is taken out of its table's list, but its entry stays
    // in the permissions, where its loaded states are still needed to write the REVOKE.
    if (!columnPrivileges) {
        if (entry->Owner())
            entry->Owner()->RemoveColumn(entry);
        return;
    }
    // A table entry without privileges of its own is created if need be, so that the column has
    // something to hang on. FindOrAddPermission appends it at the end.
    TIFObjPermission* owner = FPermissions->FindOrAddPermission(object, {}, gokRelation);
    owner->AddColumn(entry);
    // The object-level entry stands before its columns.
    const int ownerIndex = FPermissions->IndexOf(owner);
    const int columnIndex = FPermissions->IndexOf(entry);
    // With the column at 4 and a new table entry at 7, the table entry moves to 4 and the column
    // slides to 5.
    if (ownerIndex > columnIndex)
        FPermissions->Move(ownerIndex, columnIndex);
}

void TIBGrant::SetObjectPrivileges(const QString& object, const QString& column,
                                   const TIBPrivilegeRecord& states, int kind)
{
    TIFObjPermission* entry = FPermissions->FindOrAddPermission(object, column, kind);
    for (int i = 0; i < IBPrivilegeKindCount; ++i)
        entry->SetPrivilege(i, states[size_t(i)]);
    // Linked once after the whole record is set, so that LinkColumn decides on the final states.
    LinkColumn(object, entry);
}

void TIBGrant::SetObjectPrivilege(const QString& object, const QString& column, uint8_t state,
                                  int privilege, int kind)
{
    TIFObjPermission* entry = FPermissions->FindOrAddPermission(object, column, kind);
    entry->SetPrivilege(privilege, state);
    LinkColumn(object, entry);
}

void TIBGrant::AddPrivilegeFromRow(const QString& object, const QString& column, uint8_t state,
                                   int privilege, int kind)
{
    // Rows for one object tend to follow each other, so the last entry is tried before the index.
    // Names and kind must match exactly; otherwise the usual lookup decides.
    TIFObjPermission* entry = FLastEntry;
    if (!entry || entry->GetObjectName() != object || entry->GetColumnName() != column ||
        entry->GetObjectKind() != kind)
        entry = FPermissions->FindOrAddPermission(object, column, kind);
    FLastEntry = entry;
    // Records the state as loaded and current alike, so that a row just read is not taken for a
    // change.
    entry->LoadPrivilege(privilege, state, true);
    entry->SetPrivilege(privilege, state);
    // Linking is skipped for rows that cannot create a column link, such as a privilege on the
    // whole table.
    if (kind == gokRelation && !column.isEmpty() && state != pstNotGranted &&
        IsColumnPrivilege(privilege))
        LinkColumn(object, entry);
}

QString TIBGrant::GetEntrySQL(TIFObjPermission* entry, TIFCompileSequence* sequence,
                              bool changesOnly)
{
    // An unmodified entry is left out early when only changes are asked for.
    if (!entry || !sequence || (changesOnly && !entry->IsModified()))
        return {};
    TIFDatabase* db = GetIFDatabase();
    const int kind = entry->GetObjectKind();
    // Procedures, triggers and views need their kind word before the name in TO and FROM; other
    // grantees are written with the name alone.
    QString grantee = QuoteName(db, QString::fromUtf8(GetName()));
    const int granteeKind = GetGranteeType();
    if (granteeKind == gkProcedure || granteeKind == gkTrigger || granteeKind == gkView)
        grantee = GranteeKindToText(granteeKind) + QLatin1Char(' ') + grantee;
    // The column goes behind each privilege, not behind the object, as in UPDATE(A), REFERENCES(A)
    // ON T.
    const QString columnSuffix =
        kind == gokRelation && !entry->GetColumnName().isEmpty()
            ? QLatin1Char('(') + QuoteName(db, entry->GetColumnName()) + QLatin1Char(')')
            : QString();

    // A statement has one verb and one grant option clause for all its privileges, so the
    // privileges are sorted into lists first and each filled list becomes one statement.
    QStringList lists[StatementListCount];
    bool usage = false;
    for (int p = 1; p < IBPrivilegeKindCount; ++p) {
        if (!IsWritten(p, kind))
            continue;
        const uint8_t current = entry->GetPrivilege(p);
        const uint8_t loaded = entry->GetLoadedPrivilege(p);
        int list = -1;
        // The full form describes the current states and ignores the loaded ones, so it contains
        // grants only.
        if (!changesOnly) {
            if (current == pstGranted)
                list = slGrant;
            else if (current == pstWithGrantOption)
                list = slGrantWithGrantOption;
        } else if (current != loaded) {
            // From the grant option down to a plain grant only the option is revoked and the
            // privilege stays. From nothing or a plain grant up to the option, one GRANT with the
            // option is enough.
            if (current == pstNotGranted)
                list = slRevoke;
            else if (current == pstGranted && loaded == pstWithGrantOption)
                list = slRevokeGrantOption;
            else
                list = current == pstGranted ? slGrant : slGrantWithGrantOption;
        }
        if (list < 0)
            continue;
        // DDL privileges go to the second half of the lists, because their statements name a type
        // of object and have no ON clause.
        if (IsDDLPrivilege(p))
            list += DDLListOffset;
        else if (p == prvUsage)
            usage = true;
        lists[list] << PrivilegeToText(p) + columnSuffix;
    }

    // USAGE needs the type word before the object name, so one USAGE among the collected
    // privileges puts it into each ON statement of this entry.
    QString object = PrivilegeObjectText(kind, QuoteName(db, entry->GetObjectName()));
    if (usage && !PrivilegeObjectTypeWord(kind).isEmpty())
        object = PrivilegeObjectTypeWord(kind) + QLatin1Char(' ') + object;
    const QString typeWord = PrivilegeObjectTypeWord(kind);

    QString text;
    // Appends a statement to the text and, if there is an item controller, also to the compile
    // sequence; without a controller the caller gets text only.
    auto add = [&](const QString& sql, int statementKind) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += sql;
        if (GetItemController()) {
            auto statement = std::make_unique<TIFCompileBlobStatement>(sequence);
            statement->Kind = uint8_t(statementKind);
            statement->SetSQLText(sql);
            statement->SetArgumentText(QString::fromUtf8(GetName()));
            sequence->AddItem(std::move(statement));
        }
    };
    const QString sep = QStringLiteral(", ");
    // The three-argument form of arg fills all places in one pass, so a quoted name that contains
    // %1 or %2 is not replaced again.
    if (!lists[slRevokeGrantOption].isEmpty())
        add(QStringLiteral("REVOKE GRANT OPTION FOR %1 ON %2 FROM %3;")
                .arg(lists[slRevokeGrantOption].join(sep), object, grantee),
            skRevokePrivileges);
    if (!lists[slRevoke].isEmpty())
        add(QStringLiteral("REVOKE %1 ON %2 FROM %3;")
                .arg(lists[slRevoke].join(sep), object, grantee),
            skRevokePrivileges);
    if (!lists[slGrant].isEmpty())
        add(QStringLiteral("GRANT %1 ON %2 TO %3;").arg(lists[slGrant].join(sep), object, grantee),
            skGrantPrivileges);
    if (!lists[slGrantWithGrantOption].isEmpty())
        add(QStringLiteral("GRANT %1 ON %2 TO %3 WITH GRANT OPTION;")
                .arg(lists[slGrantWithGrantOption].join(sep), object, grantee),
            skGrantPrivileges);
    // The DDL forms name the type word where the others have ON and the object, as in REVOKE
    // privilege TABLE FROM grantee.
    if (!lists[DDLListOffset + slRevokeGrantOption].isEmpty())
        add(QStringLiteral("REVOKE GRANT OPTION FOR %1 %2 FROM %3;")
                .arg(lists[DDLListOffset + slRevokeGrantOption].join(sep), typeWord, grantee),
            skRevokePrivileges);
    if (!lists[DDLListOffset + slRevoke].isEmpty())
        add(QStringLiteral("REVOKE %1 %2 FROM %3;")
                .arg(lists[DDLListOffset + slRevoke].join(sep), typeWord, grantee),
            skRevokePrivileges);
    if (!lists[DDLListOffset + slGrant].isEmpty())
        add(QStringLiteral("GRANT %1 %2 TO %3;")
                .arg(lists[DDLListOffset + slGrant].join(sep), typeWord, grantee),
            skGrantPrivileges);
    if (!lists[DDLListOffset + slGrantWithGrantOption].isEmpty())
        add(QStringLiteral("GRANT %1 %2 TO %3 WITH GRANT OPTION;")
                .arg(lists[DDLListOffset + slGrantWithGrantOption].join(sep), typeWord, grantee),
            skGrantPrivileges);
    return text;
}

QString TIBGrant::GetPermissionsSQL(TIFCompileSequence* sequence, const QString& object, int kind)
{
    // A grant outside a collection yields no text.
    if (!GetIFCollection())
        return {};
    // Null means the grant's own sequence, emptied first. A sequence passed in is appended to,
    // which lets several grants write into one.
    if (!sequence) {
        GetCompileSequence()->Clear();
        sequence = GetCompileSequence();
    }
    const Qt::CaseSensitivity cs =
        FPermissions->IsCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString text;
    for (int i = 0; i < FPermissions->Count(); ++i) {
        TIFObjPermission* entry = FPermissions->GetItem(i);
        // An empty object name switches the filter off and the kind is then ignored; otherwise
        // both kind and name must match. Column entries carry the object's name too, so they pass
        // with it.
        if (!object.isEmpty() &&
            (entry->GetObjectKind() != kind || entry->GetObjectName().compare(object, cs) != 0))
            continue;
        const QString part = GetEntrySQL(entry, sequence, false);
        if (part.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += part;
    }
    return text;
}

bool TIBGrant::IsModified() const
{
    return TIFMetaItem::IsModified() || FPermissions->HasModifiedItems();
}

void TIBGrant::Commit()
{
    TIFMetaItem::Commit();
    FPermissions->CommitStates();
}

void TIBGrant::Rollback()
{
    FPermissions->RevertStates();
    TIFMetaItem::Rollback();
}

void TIBGrant::ClearModifications(bool keep)
{
    TIFMetaItem::ClearModifications(keep);
    // With keep set the entries' states stay as they are.
    if (!keep)
        FPermissions->RevertStates();
}

void TIBGrant::LoadFrom(TMetaObject* source)
{
    // The copied entries bring their loaded and current states, so pending changes of the source
    // come along. A source of another class leaves the permissions alone.
    if (auto* grant = qobject_cast<TIBGrant*>(source))
        FPermissions->AssignItems(*grant->FPermissions);
    TIFMetaItem::LoadFrom(source);
}

bool TIBGrant::CanLoadFrom(TMetaObject* source) const
{
    return qobject_cast<TIBGrant*>(source) != nullptr;
}

void TIBGrant::Invalidate()
{
    TIFMetaItem::Invalidate();
    // The remembered entry is about to be destroyed by Clear, and AddPrivilegeFromRow would read
    // through the stale pointer.
    FLastEntry = nullptr;
    FPermissions->Clear();
}

void TIBGrant::BeforeLoad()
{
    TIFMetaItem::BeforeLoad();
    // Entries are rebuilt from the rows, so a privilege revoked on the server meanwhile does not
    // survive the reload.
    FLastEntry = nullptr;
    FPermissions->Clear();
}

void TIBGrant::GetCreateSQL(QString& text)
{
    // Passing the own sequence explicitly, not null, means that GetPermissionsSQL does not empty
    // it.
    text = GetPermissionsSQL(GetCompileSequence(), {}, gokNone);
}

void TIBGrant::GetAlterSQL(QString& text)
{
    text.clear();
    for (int i = 0; i < FPermissions->Count(); ++i) {
        // With changesOnly set, an entry contributes just the privileges whose current state
        // differs from the loaded one.
        const QString part = GetEntrySQL(FPermissions->GetItem(i), GetCompileSequence(), true);
        if (part.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += part;
    }
}

void TIBGrant::GetRefreshRequest(TRefreshRequest& request)
{
    // The grantee kind travels as decimal text in the owner name parameter;
    // TIBGrants::GetRefreshQuery turns it back into a number.
    if (TIFMetaItemsCollection* c = GetIFCollection())
        c->GetRefreshQuery(GetName(), QByteArray::number(GetGranteeType()), request);
}

TIFMetaItem* TIBGrant::LoadFromQuery(TFIBQuery& query, int)
{
    // One row is one privilege. The field numbers follow the select list of GetRefreshQuery: 2
    // privilege letter, 3 grant option, 4 object, 5 object type, 6 column; change both together.
    const uint8_t state = query.Fields(3).AsInteger() == 1 ? pstWithGrantOption : pstGranted;
    const QString object = query.Fields(4).AsString().trimmed();
    int kind = PrivilegeObjectKindFromType(query.Fields(5).AsInteger());
    // The object type alone does not tell a stored function from an external one, so the name is
    // looked up among the stored functions.
    if (kind == gokExternalFunction)
        if (auto* grants = qobject_cast<TIBGrants*>(GetIFCollection());
            grants && grants->IsStoredFunction(object))
            kind = gokFunction;
    const int privilege = PrivilegeFromLetter(query.Fields(2).AsString());
    // A null field name means a privilege on the whole object, which is kept under an empty column
    // name.
    const QString column =
        query.Fields(6).IsNull() ? QString() : query.Fields(6).AsString().trimmed();
    AddPrivilegeFromRow(object, column, state, privilege, kind);
    return this;
}

// ---- TIBGrants

TIBGrant* TIBGrants::AddGrant(const QByteArray& name, int kind)
{
    // Does not look for an existing grantee; FindOrAddGrant is the way to avoid a second one.
    TIBGrant* grant = Add();
    grant->SetGranteeName(name);
    grant->SetGranteeType(kind);
    return grant;
}

TIBGrant* TIBGrants::FindGrant(const QByteArray& name, int kind) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        TIBGrant* grant = GetItem(i);
        // Names compare byte by byte. The same name can belong to a user and a role, so gkNone
        // gives whichever comes first.
        if (grant->GetName() == name && (kind == gkNone || grant->GetGranteeType() == kind))
            return grant;
    }
    return nullptr;
}

TIBGrant* TIBGrants::FindOrAddGrant(const QByteArray& name, int kind)
{
    if (TIBGrant* grant = FindGrant(name, kind))
        return grant;
    return AddGrant(name, kind);
}

void TIBGrants::RevertStates()
{
    for (int32_t i = 0; i < Count(); ++i)
        GetItem(i)->Permissions().RevertStates();
}

void TIBGrants::GetObjectGrantees(const QString& object, int kind,
                                  QList<QPair<QString, int>>& list) const
{
    list.clear();
    for (int32_t i = 0; i < Count(); ++i) {
        TIBGrant* grant = GetItem(i);
        const TIFObjPermissions& entries = grant->Permissions();
        // An entry counts whatever its states are, and the name must match exactly. The break
        // lists a grantee once even if it has a table entry and several column entries for the
        // object.
        for (int j = 0; j < entries.Count(); ++j)
            if (entries.GetItem(j)->GetObjectName() == object &&
                entries.GetItem(j)->GetObjectKind() == kind) {
                list.append({QString::fromUtf8(grant->GetName()), grant->GetGranteeType()});
                break;
            }
    }
}

void TIBGrants::GetGranteeObjects(const QByteArray& grantee, int kind,
                                  QList<QPair<QString, int>>& list) const
{
    list.clear();
    TIBGrant* grant = FindGrant(grantee, kind);
    if (!grant)
        return;
    const TIFObjPermissions& entries = grant->Permissions();
    // Column entries are passed over; a table with column privileges alone is still listed through
    // the table entry that LinkColumn makes for it.
    for (int j = 0; j < entries.Count(); ++j)
        if (entries.GetItem(j)->GetColumnName().isEmpty())
            list.append({entries.GetItem(j)->GetObjectName(), entries.GetItem(j)->GetObjectKind()});
}

TGrantObjectKind ObjectGrantPrivilegeKind(int objectType)
{
    // These three types are mapped here and the rest by the general mapping, whose result may be
    // gokNone.
    switch (objectType) {
    case ifobGenerator:
        return gokGenerator;
    case ifobException:
        return gokException;
    case ifobFunction:
        return gokFunction;
    default:
        return ObjectTypeToGrantObjectKind(TIFDBObject(objectType));
    }
}

void TIBGrants::RefreshForObject(bool refresh)
{
    TIFDatabase* db = GetIFDatabase();
    // Needs both the caller's wish and the database option; without a database nothing is
    // refreshed.
    if (refresh && db && db->HasDefinitionOption(odoRefreshGrants))
        CheckRefreshLong();
}

void TIBGrants::CopyObjectGrants(TIBGrants* target, const QString& object, bool refresh,
                                 int objectType)
{
    if (!target)
        return;
    // The target is emptied before anything is read, so it must not be this collection.
    target->Clear();
    RefreshForObject(refresh);
    auto copy = [target](TIBGrant* grant) {
        // The whole grantee is copied, with its entries for other objects too. ClearModifications
        // without keep then reverts the entries' states in the copy.
        TIBGrant* added = target->AddGrant(grant->GetName(), grant->GetGranteeType());
        added->LoadFrom(grant);
        added->ClearModifications(false);
    };
    const int privilegeKind = ObjectGrantPrivilegeKind(objectType);
    for (int32_t i = 0; i < Count(); ++i) {
        TIBGrant* grant = GetItem(i);
        const int grantee = grant->GetGranteeType();
        if (grantee != gkUser && grantee != gkRole && grantee != gkTrigger)
            continue;
        // The text serves only as a test of whether the grantee holds anything on the object. The
        // null argument makes the grant fill its own sequence, which is emptied again below.
        if (!grant->GetPermissionsSQL(nullptr, object, privilegeKind).isEmpty())
            copy(grant);
        grant->GetCompileSequence()->Clear();
    }
    const int ownKind = ObjectTypeToGranteeKind(TIFDBObject(objectType));
    // The object can be a grantee itself, for example a procedure with rights on tables; those
    // privileges are copied as well.
    if (TIBGrant* own = FindGrant(object.toUtf8(), ownKind))
        copy(own);
}

QString TIBGrants::GetObjectGrantsSQL(TIFCompileSequence* sequence, const QString& object,
                                      bool refresh, int objectType)
{
    // Required, because a null sequence would make each grant write into its own one.
    if (!sequence)
        return {};
    RefreshForObject(refresh);
    QString text;
    auto append = [&text](const QString& part) {
        if (part.isEmpty())
            return;
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += part;
    };
    const int privilegeKind = ObjectGrantPrivilegeKind(objectType);
    // First part: what users, roles and triggers may do with the object. It is skipped for a type
    // without a grant object kind.
    if (privilegeKind != gokNone) {
        for (int32_t i = 0; i < Count(); ++i) {
            TIBGrant* grant = GetItem(i);
            const int grantee = grant->GetGranteeType();
            if (grantee == gkUser || grantee == gkRole || grantee == gkTrigger)
                append(grant->GetPermissionsSQL(sequence, object, privilegeKind));
        }
    }
    switch (objectType) {
    case ifobView:
    case ifobProcedure:
    case ifobTrigger:
    case ifobDBTrigger:
    case ifobUser:
    case ifobRole:
        // Second part: what the object itself has been granted, for the types that can be
        // grantees. The empty name takes all its entries.
        if (TIBGrant* own =
                FindGrant(object.toUtf8(), ObjectTypeToGranteeKind(TIFDBObject(objectType))))
            append(own->GetPermissionsSQL(sequence, {}, gokNone));
        break;
    default:
        break;
    }
    return text;
}

void TIBGrants::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                TRefreshRequest& request)
{
    // Each new query starts afresh: the remembered items may be gone by then, and the stored
    // function names are read again on demand.
    FLastGrant = nullptr;
    FLastFinished = nullptr;
    FStoredFunctionsRead = false;
    FStoredFunctions.clear();
    request.SQL = QStringLiteral(
        "select distinct rdb$user, rdb$user_type, rdb$privilege, rdb$grant_option, "
        "rdb$relation_name, rdb$object_type, rdb$field_name from rdb$user_privileges");
    request.Params.clear();
    // Without a name all grantees are read. With one, the type is compared as well, since a user
    // and a role may share a name.
    if (!name.isEmpty()) {
        request.SQL += QStringLiteral(" where rdb$user =:P0 and rdb$user_type =:P1");
        request.Params = {QString::fromUtf8(name), GranteeKindToObjectType(ownerName.toInt())};
    }
    // Rows of one grantee, and within it of one object, come together, which the shortcuts through
    // FLastGrant, FLastFinished and FLastEntry depend on.
    request.SQL += QStringLiteral(" order by rdb$user, rdb$user_type, rdb$relation_name, "
                                  "rdb$object_type");
}

TMetaObject* TIBGrants::CreateItemFromRow(int32_t& position, TFIBQuery& query)
{
    // The letter M marks a role membership, which is no privilege on an object, so such a row does
    // not create a grantee here.
    if (query.Fields(2).AsString().trimmed().toUpper() == QLatin1String("M"))
        return nullptr;
    const QByteArray name = query.Fields(0).AsString().trimmed().toUtf8();
    const int kind = GranteeKindFromObjectType(query.Fields(1).AsInteger());
    // A grantee is typed by its kind.
    return ReuseOrAddTypedItem(this, position, name, kind);
}

TIFMetaItem* TIBGrants::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    const QByteArray name = query.Fields(0).AsString().trimmed().toUtf8();
    const int kind = GranteeKindFromObjectType(query.Fields(1).AsInteger());
    // Membership in the collection is tested before the pointer is read, since the grant may have
    // been removed since the last row.
    if (FLastGrant && IndexOfObject(FLastGrant) >= 0 && FLastGrant->GetName() == name &&
        FLastGrant->GetGranteeType() == kind) {
        // Only mode 0 reads the row into the grant; in other modes the grant is just returned.
        if (mode == 0)
            FLastGrant->LoadFromQuery(query, mode);
        return FLastGrant;
    }
    TIFMetaItem* item = TIFMetaItemsCollection::CreateItemFromQuery(query, mode);
    if (auto* grant = qobject_cast<TIBGrant*>(item))
        FLastGrant = grant;
    return item;
}

void TIBGrants::FinishRefreshedItem(void* item, int number)
{
    // A grantee spans many rows, but the base class is to finish it once; comparing with the last
    // one suffices because its rows are adjacent.
    if (item == FLastFinished)
        return;
    FLastFinished = item;
    TIFMetaItemsCollection::FinishRefreshedItem(item, number);
}

bool TIBGrants::IsStoredFunction(const QString& name)
{
    if (!FStoredFunctionsRead) {
        // Set before the query, so the names are fetched at most once until GetRefreshQuery resets
        // the flag, also when there is no connection or the query fails.
        FStoredFunctionsRead = true;
        TIFDatabase* db = GetIFDatabase();
        // The legacy flag and package name columns of rdb$functions exist from Firebird 3 on; for
        // older servers the set stays empty and no function counts as stored.
        if (db && db->GetConnected() && db->IsFirebird3Capable()) {
            TFIBQuery query;
            UseInternalTransaction(query, db);
            // A legacy flag of zero or null marks a function written in PSQL; functions inside
            // packages are left out.
            query.SetSQLText(QStringLiteral(
                "select rdb$function_name from rdb$functions "
                "where coalesce(rdb$legacy_flag, 0) = 0 and rdb$package_name is null"));
            query.SetGoToFirstRecordOnExecute(true);
            query.ExecQuery();
            while (!query.Eof()) {
                // System names may come padded with blanks, so they are trimmed to match the
                // trimmed object name of LoadFromQuery.
                FStoredFunctions.insert(query.Fields(0).AsString().trimmed());
                query.Next();
            }
            query.Close();
        }
    }
    return FStoredFunctions.contains(name);
}

} // namespace harlock
