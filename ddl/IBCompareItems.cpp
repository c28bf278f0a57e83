/*
 * Compares the objects of two InterBase or Firebird databases property by property and queues the
 * SQL that makes one side equal to the other. Each item kind answers a property in three modes
 * (show, agree, copy) through a static table of entries, and hands the ids that its table lacks to
 * its base class. For scripting, an item collects statements from the model objects into a compile
 * sequence while an options scope is active, then files them in the script of a side under a kind,
 * a phase and an order. Side 0 is the master and side 1 the target; in a script call, the object
 * of the given side is the wanted state and the object of the other side is the one to change. The
 * model objects keep their own statement queues and pending modifications, so these are read and
 * cleared in a fixed order around each use.
 */
#include "ddl/IBCompareItems.h"

#include "foundation/storing/AnsiText.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/core/SingletonRegister.h"
#include "sqlparse/dialects/Tokenizers.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <type_traits>
#include <vector>

namespace harlock {

namespace {

// The kinds the flavour adds to the base texts.
constexpr TCompareKindText kIFKinds[] = {
    {11, "sDatabaseTriggers", "Database Triggers", "Database Trigger List", 74},
    {50, "sGenerators", "Generators", "Generator List", 73},
    {51, "sExceptions", "Exceptions", "Exception List", 115},
    {53, "sConstraintList", "Constraints", "Constraint List", 76},
    {60, "sBlobFilters", "BLOB Filters", "Blob Filter List", 117},
    {63, "sViewTriggers", "Triggers", "View Trigger List", 74},
};

constexpr TComparePropertyText kIFProperties[] = {
    {100, "sPosition", "Position"},
    {102, "sMessages", "Messages"},
    {107, "sEntryPoint", "Entry Point"},
    {127, "sRoleMembers", "Role Members"},
    {174, "sRefTableName", "Reference Table Name"},
    {178, "sGrantsA", "Grants"},
    {276, "sSortingType", "Sorting Type"},
    {380, "sComputedBy", "Computed By"},
    {384, "sCheckSource", "Check Source"},
    {385, "sDeclare", "Declare"},
    {386, "sVariables", "Variables"},
    {387, "sHasResultset", "Has Result Set"},
    {388, "sHeader", "Header"},
    {390, "sExceptMessage", "Except Message"},
    {391, "sOutputType", "Output Type"},
    {392, "sInputType", "Input Type"},
    {393, "sModuleName", "Module Name"},
    {394, "sBefore", "Before"},
    {406, "sExternalFile", "External File"},
    {449, "sExpresson", "Expresson"},
};

// The compared properties of each kind, in the order the kinds are registered.
struct TKindProperties {
    uint8_t Kind;
    // Property ids in the order they are handed to RegisterKind. An id listed here needs an entry
    // in the item class of the kind or an answer from its base class, otherwise the comparison has
    // nothing to say about it.
    std::vector<uint16_t> Properties;
};

// The one list that both RegisteredKinds and the options constructor read, so the two cannot
// disagree about the kinds or their order. It is built on the first call, which makes it usable
// from other static initialisation.
const std::vector<TKindProperties>& KindProperties()
{
    static const std::vector<TKindProperties> kinds = {
        {ckDomain, {1, 2, 28, 97, 161, 384}},
        {ckTable, {1, 178, 406}},
        {ckField, {1, 2, 28, 93, 97, 100, 161, 380}},
        {ckViewField, {1, 2, 28, 93, 97, 100, 161, 380}},
        {ckView, {1, 39, 178}},
        {ckProcedure, {1, 39, 104, 105, 178, 385, 387}},
        {ckUDF, {1, 32, 89, 107}},
        {ckException, {1, 390}},
        {ckGenerator, {106}},
        {ckRole, {1, 41, 127}},
        {ckBlobFilter, {1, 107, 391, 392, 393}},
        {ckViewTrigger, {1, 39, 86, 100, 101, 102, 386, 388, 394}},
        {ckTrigger, {1, 39, 86, 100, 101, 102, 386, 388, 394}},
        {ckConstraint, {1, 2, 25, 29, 30, 47, 174, 384}},
        {ckIndex, {1, 13, 25, 101, 276, 449}},
        {ckDBTrigger, {39, 86, 100, 101, 102, 386}},
    };
    return kinds;
}

// Display text only. The tables compare the raw boolean values, so the language of these words has
// no influence on whether two objects agree.
QString YesNo(bool value)
{
    return value ? GetLocalizedText(QStringLiteral("sYes"), QStringLiteral("Yes"))
                 : GetLocalizedText(QStringLiteral("sNo"), QStringLiteral("No"));
}

// Trims the text and gives it exactly one closing semicolon if it has none: " DROP VIEW V "
// becomes "DROP VIEW V;", while "DROP VIEW V;" stays as it is. A blank text stays empty and does
// not become a lone semicolon, which lets AddStatement recognise and drop it afterwards.
QString Terminated(QString sql)
{
    sql = sql.trimmed();
    if (!sql.isEmpty() && !sql.endsWith(QLatin1Char(';')))
        sql += QLatin1Char(';');
    return sql;
}

// Queues one statement. A blank text is ignored, so callers may pass whatever a model object
// returned without testing it. The kind is stored in eight bits and later decides the phase and
// the order of the statement.
void AddStatement(TIFCompileSequence& sequence, int32_t kind, const QString& sql,
                  const QString& name = {})
{
    if (sql.trimmed().isEmpty())
        return;
    auto statement = std::make_unique<TIFCompileBlobStatement>(&sequence);
    statement->Kind = uint8_t(kind);
    statement->SetSQLText(sql);
    statement->SetArgumentText(name);
    sequence.AddItem(std::move(statement));
}

// Accepts a null or empty source and then leaves the target alone. The callers clear the source
// queue right after this call, since it belongs to the model object and would otherwise carry
// these statements into its next use.
void AppendStatements(TIFCompileSequence& target, const TIFCompileSequence* source)
{
    if (source && source->Count() > 0)
        target.AddStatements(*source);
}

// Switches a database's definition options and restores them on every exit.
class TOptionsScope {
public:
    // A null database makes the whole scope inert, which callers use on purpose when both objects
    // live in one database or when no option has to change. Even with no flags to add, the scope
    // has an effect: it raises ForDBComparer while the texts are written.
    TOptionsScope(TIFDatabase* database, TObjectDefinitionOptions add,
                  TObjectDefinitionOptions remove = {})
        : FDatabase(database)
    {
        if (!FDatabase)
            return;
        // Both old values are read before anything is changed, so that scopes can be nested on one
        // database: the inner one saves what the outer one set and gives it back.
        FSaved = FDatabase->DefinitionOptions();
        FSavedComparer = FDatabase->ForDBComparer;
        // The added flags are joined first and the removed ones masked afterwards, so a flag named
        // in both sets ends up cleared.
        FDatabase->SetDefinitionOptions((FSaved | add) & ~remove);
        FDatabase->ForDBComparer = true;
    }
    // Puts back the complete saved set, not just the flags of this scope, so an option changed by
    // other code during the scope is undone as well.
    ~TOptionsScope()
    {
        if (FDatabase) {
            FDatabase->SetDefinitionOptions(FSaved);
            FDatabase->ForDBComparer = FSavedComparer;
        }
    }
    // A copy would restore the options a second time, at the end of its own life, and could
    // overwrite what a later scope had set.
    TOptionsScope(const TOptionsScope&) = delete;
    TOptionsScope& operator=(const TOptionsScope&) = delete;

private:
    // Not owned; the database has to outlive the scope because the destructor writes to it.
    TIFDatabase* FDatabase;
    TObjectDefinitionOptions FSaved;
    bool FSavedComparer = false;
};

// The options under which an object is written for creation on the other side; AddObjectScript
// uses them for general objects and the first pass of the domains uses them too.
const TObjectDefinitionOptions CopyOptions =
    TObjectDefinitionOptions(odoShowDescriptions) | odoIncludeComputedBy | odoSetGenerators;

// A column without any domain name counts as one with a system domain. Both mean that the type
// belongs to the column itself, so the domain property neither shows nor copies such a name.
bool DomainIsSystemName(const QByteArray& name)
{
    return name.isEmpty() || IsSystemObjectName(name);
}

QString CommaList(const QStringList& list)
{
    return list.join(QStringLiteral(", "));
}

// The pair CR LF is replaced before the single characters, so one line break gives one blank:
// "a\r\nb" becomes "a b". With the single characters first it would give two.
QString Blanked(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// The texts stand in the order of the enumeration values, so a change of that order has to be
// repeated here. A value outside 0 to 4 shows as "Unknown" and does not read past the array.
QString ConstraintTypeText(TIFConstraintType type)
{
    static const char* const texts[] = {"Unknown", "Primary", "Foreign", "Check", "Unique"};
    const int index = int(type);
    return QString::fromLatin1(texts[index >= 0 && index < 5 ? index : 0]);
}

// Indexed by the value of the rule in the same way as the constraint types; a value outside 0 to 4
// shows as "None".
QString RuleText(TIFRIAction rule)
{
    static const char* const texts[] = {"None", "Set Null", "Set Default", "Cascade", "Restrict"};
    const int index = int(rule);
    return QString::fromLatin1(texts[index >= 0 && index < 5 ? index : 0]);
}

// Serves both as the shown text and as the basis of the agreement test, so what it writes depends
// on the definition options in force. A null function or one without arguments gives an empty
// text.
QString ArgumentsText(TIFUDF* udf)
{
    QStringList parts;
    if (TIFArguments* arguments = udf ? udf->Arguments() : nullptr)
        for (int32_t i = 0; i < arguments->Count(); ++i) {
            QString text;
            arguments->GetItem(i)->GetCreateSQL(text);
            parts << text.trimmed();
        }
    return CommaList(parts);
}

// One compared property of an item kind, serving the three modes of
// CompareProperty: the text shown for the source object (mode 0), whether the
// two objects agree (mode 1) and the copy of the source's value into the
// destination (mode 2; none for properties that are only compared). Applies,
// when given, names the objects that have the property at all (a key's
// fields): two objects without it agree, and one without it differs.
template <class T> struct TCompareProperty {
    // Matched against the requested property by CompareByTable, which takes the first entry with
    // this id.
    int32_t Id = 0;
    std::function<QString(T* source)> Text;
    // Receives the compare item as well, because agreement can depend on its kind: the column type
    // is judged differently for a view field than for a table column.
    std::function<bool(T* source, T* destination, const TdbcCompareItem* item)> Same;
    // May be empty. Mode 2 then changes nothing, yet the property still counts as answered and is
    // not passed on to the base class.
    std::function<void(T* source, T* destination)> Copy;
    // Empty when every object of the class has the property; CompareByTable then skips the whole
    // test.
    std::function<bool(T* object)> Applies;
};

template <class T> using TComparePropertyTable = std::vector<TCompareProperty<T>>;

// A property read by a getter and written by a setter: its text is the
// formatted value and equal values agree.
template <class T, class Get, class Format, class Set = std::nullptr_t>
TCompareProperty<T> Member(int32_t id, Get get, Format format, Set set = nullptr)
{
    TCompareProperty<T> property;
    property.Id = id;
    // The accessors are captured by value because the entries live in static tables, long after
    // the call that built them has returned.
    property.Text = [get, format](T* source) -> QString {
        return format(std::invoke(get, source));
    };
    // Compares what the getter returns and not the formatted text, so two values that merely look
    // alike on display still differ.
    property.Same = [get](T* source, T* destination, const TdbcCompareItem*) {
        return std::invoke(get, source) == std::invoke(get, destination);
    };
    // Without a setter this branch is not compiled and Copy stays empty, which makes the property
    // one that is shown and compared but not written.
    if constexpr (!std::is_same_v<Set, std::nullptr_t>)
        property.Copy = [get, set](T* source, T* destination) {
            std::invoke(set, destination, std::invoke(get, source));
        };
    return property;
}

// A property with its own text, agreement and copy.
template <class T>
TCompareProperty<T> Custom(int32_t id, std::function<QString(T*)> text,
                           std::function<bool(T*, T*, const TdbcCompareItem*)> same,
                           std::function<void(T*, T*)> copy = {})
{
    // Filled by position, so the order has to follow the fields of TCompareProperty. Applies stays
    // empty.
    return {id, std::move(text), std::move(same), std::move(copy), {}};
}

// A property that only the objects of the subclass U have, read and written
// through U's getter and setter.
template <class T, class U, class Get, class Format, class Set>
TCompareProperty<T> SubclassMember(int32_t id, Get get, Format format, Set set)
{
    // The entry is built once for U itself and then wrapped, so getter, format and setter work on
    // U while the table holds entries for the base class T.
    const TCompareProperty<U> own = Member<U>(id, get, format, set);
    TCompareProperty<T> property;
    property.Id = id;
    // The casts here and in the two functions below are not checked, because CompareByTable asks
    // Applies first and does not call them for an object that is no U.
    property.Text = [own](T* source) { return own.Text(qobject_cast<U*>(source)); };
    property.Same = [own](T* source, T* destination, const TdbcCompareItem* item) {
        return own.Same(qobject_cast<U*>(source), qobject_cast<U*>(destination), item);
    };
    property.Copy = [own](T* source, T* destination) {
        own.Copy(qobject_cast<U*>(source), qobject_cast<U*>(destination));
    };
    property.Applies = [](T* object) { return qobject_cast<U*>(object) != nullptr; };
    return property;
}

// Runs the table's entry of the property; false when the source is no T or
// the table has no such property (the base class answers then).
template <class T>
bool CompareByTable(const TComparePropertyTable<T>& table, const TdbcCompareItem* item,
                    int32_t mode, TMetaObject* source, QString& text, int32_t property,
                    TMetaObject* destination)
{
    // The cast also gives null for a null source, so that case returns false and is left to the
    // base class.
    auto* s = qobject_cast<T*>(source);
    if (!s)
        return false;
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [property](const auto& p) { return p.Id == property; });
    if (entry == table.end())
        return false;
    auto* d = qobject_cast<T*>(destination);
    // From here on an empty text is an answer too: in mode 1 it means that the objects differ, and
    // "T" means that they agree.
    text.clear();
    // Two check constraints have no key fields, so they agree on that property. A check against a
    // primary key leaves the text empty and thus differs, and in mode 2 nothing is copied between
    // them.
    if (entry->Applies) {
        const bool sourceHas = entry->Applies(s);
        const bool destinationHas = d && entry->Applies(d);
        if (!sourceHas && !destinationHas) {
            if (mode == 1)
                text = QStringLiteral("T");
            return true;
        }
        // Mode 0 looks at the source alone, so a destination that is null or lacks the property
        // does not keep the text from being shown.
        if (!sourceHas || (mode != 0 && !destinationHas))
            return true;
    }
    // In mode 1 without a destination no branch runs and the text stays empty, so an object
    // without a partner is reported as different.
    if (mode == 0)
        text = entry->Text(s);
    else if (mode == 1 && d) {
        if (entry->Same(s, d, item))
            text = QStringLiteral("T");
    } else if (mode == 2 && d && entry->Copy)
        entry->Copy(s, d);
    // True means that this table is responsible for the property, not that the objects agree or
    // that a value was copied.
    return true;
}

// Display formats of the table entries.
const auto AsIs = [](const QString& value) { return value; };
const auto AsWide = [](const QByteArray& value) { return AnsiToWide(value); };
// Generic, so that one format serves the numbers of different widths that the getters return, such
// as a generator value, a position or a BLOB subtype.
const auto AsNumber = [](auto value) { return QString::number(value); };
const auto AsYesNo = [](bool value) { return YesNo(value); };
// The getters behind this format tell whether the object is inactive, while the property is shown
// as active, so the value is turned round for display. Comparison and copy use the raw flag and
// need no inversion.
const auto AsActive = [](bool inactive) { return YesNo(!inactive); };
const auto AsLines = [](const QStringList& lines) { return LinesText(lines); };

// The body of a module: shown as its lines, compared without layout.
template <class T> TCompareProperty<T> BodyProperty()
{
    // A body that differs merely in blanks, line breaks or comments agrees, as NormalizedSource
    // removes them from both texts, while a difference in letter case counts. The copy takes the
    // body over as it is written in the source, layout and comments included.
    return Custom<T>(
        cpBody, [](T* s) { return LinesText(s->GetBody()); },
        [](T* s, T* d, const TdbcCompareItem*) {
            return NormalizedSource(LinesText(s->GetBody())) ==
                   NormalizedSource(LinesText(d->GetBody()));
        },
        [](T* s, T* d) { d->SetBody(s->GetBody()); });
}

struct TKindRegistration {
    // Null for a kind that shares its model class with another kind. GetKind cannot find such a
    // kind from a class; it has to be asked for by its number.
    const QMetaObject* MetadataClass = nullptr;
    TdbcCompareItemClass ItemClass;
};

// Filled on first use and returned as a changeable reference, because RegisterKindItemClass adds
// and replaces entries in it.
std::map<uint8_t, TKindRegistration>& KindRegistry()
{
    static std::map<uint8_t, TKindRegistration> registry = [] {
        std::map<uint8_t, TKindRegistration> r;
        r[ckTable] = {&TIFTable::staticMetaObject, ItemClassOf<TIbTableItem>()};
        r[ckField] = {&TIFField::staticMetaObject, ItemClassOf<TIbFieldItem>()};
        // View fields have the same class as table columns. With the class entered here as well,
        // the lookup by class would have two candidates; with null it gives the table column's
        // kind.
        r[ckViewField] = {nullptr, ItemClassOf<TIbFieldItem>()};
        r[ckIndex] = {&TIFIndex::staticMetaObject, ItemClassOf<TIbIndexItem>()};
        r[ckConstraint] = {&TIFConstraint::staticMetaObject, ItemClassOf<TIbConstraintItem>()};
        r[ckUDF] = {&TIFUDF::staticMetaObject, ItemClassOf<TIbUDFItem>()};
        r[ckGenerator] = {&TIFGenerator::staticMetaObject, ItemClassOf<TIbGeneratorItem>()};
        r[ckException] = {&TIFException::staticMetaObject, ItemClassOf<TIbExceptionItem>()};
        r[ckRole] = {&TIFRole::staticMetaObject, ItemClassOf<TIbRoleItem>()};
        r[ckBlobFilter] = {&TIFBlobFilter::staticMetaObject, ItemClassOf<TIbBLOBFilterItem>()};
        r[ckDomain] = {&TIFDomain::staticMetaObject, ItemClassOf<TIbDomainItem>()};
        r[ckProcedure] = {&TIFProcedure::staticMetaObject, ItemClassOf<TIbProcedureItem>()};
        r[ckView] = {&TIFView::staticMetaObject, ItemClassOf<TIbViewItem>()};
        r[ckTrigger] = {&TIFTrigger::staticMetaObject, ItemClassOf<TIbTriggerItem>()};
        r[ckViewTrigger] = {nullptr, ItemClassOf<TIbTriggerItem>()};
        r[ckDBTrigger] = {&TIFDBTrigger::staticMetaObject, ItemClassOf<TIbDBTriggerItem>()};
        return r;
    }();
    return registry;
}

// Walks up the chain of superclasses. A class counts as inheriting from itself, and a null class
// inherits from nothing.
bool InheritsClass(const QMetaObject* cls, const QMetaObject* base)
{
    for (const QMetaObject* m = cls; m; m = m->superClass())
        if (m == base)
            return true;
    return false;
}

} // namespace

// ---- texts

void TIFCompareConsts::GetObjectTypeInfo(uint8_t kind, QString& textKey, int32_t& imageIndex,
                                         QString& listCaption, QString& caption) const
{
    // The texts of this flavour are searched first, so an entry in kIFKinds takes precedence over
    // one for the same kind in the base class.
    if (FindCompareKindText(kIFKinds, kind, textKey, imageIndex, listCaption, caption))
        return;
    TBaseCompareConsts::GetObjectTypeInfo(kind, textKey, imageIndex, listCaption, caption);
}

void TIFCompareConsts::GetPropertyTypeInfo(uint16_t propertyId, QString& textKey, QString& caption) const
{
    if (FindComparePropertyText(kIFProperties, propertyId, textKey, caption))
        return;
    TBaseCompareConsts::GetPropertyTypeInfo(propertyId, textKey, caption);
}

// One instance for the whole program. RegisterIFCompareInfoProviders hands out its address, so it
// has to live on after the call, which the static ensures.
const TIFCompareConsts& IFCompareConsts()
{
    static const TIFCompareConsts consts;
    return consts;
}

void RegisterIFCompareInfoProviders()
{
    RegisterCompareConstsProviders(&IFCompareConsts());
}

// ---- options

const std::vector<uint8_t>& TnewIbCompareOptions::RegisteredKinds()
{
    // Derived from KindProperties and not written out again, so a new kind is added in one place.
    static const std::vector<uint8_t> kinds = [] {
        std::vector<uint8_t> k;
        for (const TKindProperties& p : KindProperties())
            k.push_back(p.Kind);
        return k;
    }();
    return kinds;
}

// Sets up one section per kind in the order of KindProperties. The lines after the loop refer to
// kinds by number, so they come after all kinds have been registered.
TnewIbCompareOptions::TnewIbCompareOptions(QObject* parent) : TdbcCompareOptions(parent)
{
    for (const TKindProperties& kind : KindProperties()) {
        // Named from the flavour's own texts, so that the sections do not depend
        // on the providers being registered.
        QString key, listCaption, caption;
        int32_t image = -1;
        IFCompareConsts().GetObjectTypeInfo(kind.Kind, key, image, listCaption, caption);
        AddKind(kind.Kind, QStringLiteral("%1 Compare Options")
                               .arg(listCaption.isEmpty() ? caption : listCaption));
        // Properties that are compared and shown but not taken over. The external file and the
        // result set flag have no setter in their item tables either, so both places have to
        // change together if one of them becomes writable.
        std::vector<uint16_t> readOnly;
        if (kind.Kind == ckTable)
            readOnly.push_back(cpExternalFile);
        if (kind.Kind == ckProcedure)
            readOnly.push_back(cpHasResultset);
        // No statement changes a role's owner: shown, never copied.
        if (kind.Kind == ckRole)
            readOnly.push_back(cpOwner);
        RegisterKind(kind.Kind, kind.Properties, readOnly);
    }
    SetPropertiesOffered(false, ckConstraint, {cpDescription});
    // These parents match the sub-collections that the table and view items build: four kinds
    // below a table and two below a view. A kind added to BuildSubCollections belongs here as
    // well.
    SetParentKind(ckTable, {ckField, ckIndex, ckConstraint, ckTrigger});
    SetParentKind(ckView, {ckViewField, ckViewTrigger});
    SetPropertiesOffered(false, ckTable, {cpGrants});
    SetPropertiesOffered(false, ckView, {cpGrants});
    SetPropertiesOffered(false, ckProcedure, {cpGrants});
}

// ---- helpers

TIFTriggers* CompareTableTriggers(TIFTable* table)
{
    // Asks the table for its collection first and falls back to a child object. Direct children
    // alone are searched, so that a trigger collection further down in the object tree is not
    // taken for the table's own. The result may be null, for a null table or one without triggers
    // loaded, and the callers pass that on or test for it.
    if (!table)
        return nullptr;
    if (TIFTriggers* own = table->GetTriggerCollection())
        return own;
    return table->findChild<TIFTriggers*>(QString(), Qt::FindDirectChildrenOnly);
}

// The classes are tried one after the other because each declares its own accessor for the
// database. An object of another class is asked for its owner, and the result is null if that is
// not a TIFDatabase. TOptionsScope accepts the null and does nothing.
TIFDatabase* CompareObjectDatabase(TMetaObject* object)
{
    if (!object)
        return nullptr;
    if (auto* item = qobject_cast<TIFMetaItem*>(object))
        return item->GetIFDatabase();
    if (auto* table = qobject_cast<TIFTable*>(object))
        return table->GetIFDatabase();
    if (auto* field = qobject_cast<TIFField*>(object))
        return field->GetIFDatabase();
    if (auto* index = qobject_cast<TIFIndex*>(object))
        return index->GetIFDatabase();
    if (auto* constraint = qobject_cast<TIFConstraint*>(object))
        return constraint->GetIFDatabase();
    return qobject_cast<TIFDatabase*>(object->FindOwnerDatabase());
}

// ---- base item

bool TIbCompareItem::GrantsEnabled() const
{
    // Grants take part if the kind has privileges at all and the options hold an enabled entry for
    // them. Missing options, a missing section or an unregistered property all count as disabled,
    // so no grant script is written then.
    if (PrivilegeObjectKind() == 0)
        return false;
    const TdbcCompareOptions* options = GetOptions();
    const TdbcCompareOptionsCollection* kind = options ? options->FindKind(GetKind()) : nullptr;
    const TdbcCompareOption* grants = kind ? kind->FindProperty(cpGrants) : nullptr;
    return grants && grants->Enabled;
}

int32_t TIbCompareItem::CreateStatementKind() const
{
    // Either side will do, because both objects of a pair belong to the same kind; the master is
    // preferred and the target is used where the master has none.
    TMetaObject* object = Object(0) ? Object(0) : Object(1);
    return object ? GetCreateOperationCode(object->metaObject()) : skUnknown;
}

// Files each statement of the sequence separately, so one object can spread over several phases:
// the caller's function maps the statement kind to a phase. The order comes from the virtual
// GetStatementOrder, and an override is free to ignore the default passed here, as those of
// tables, indices and constraints do.
void TIbCompareItem::AddSequence(int32_t side, const TIFCompileSequence& sequence, uint8_t kind,
                                 const std::function<uint8_t(int32_t)>& phase, int32_t defaultOrder)
{
    for (int64_t i = 0; i < sequence.Count(); ++i) {
        const TIFCompileStatement* statement = sequence.GetStatement(i);
        const int32_t statementKind = statement->GetKind();
        Script(side).Add(Terminated(statement->GetSQLText()), kind, phase(statementKind),
                         GetStatementOrder(statementKind, statement->GetSQLText(), defaultOrder));
    }
}

void TIbCompareItem::GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    // The simple case: the whole definition is one statement. Classes whose objects queue several
    // statements override this.
    QString text;
    object->GetDefinitionText(text);
    AddStatement(sequence, CreateStatementKind(), text);
}

void TIbCompareItem::GetAlterStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    // The change text comes without a statement kind, so it is entered as skUnknown, which still
    // gives it the place of an ordinary alteration.
    QString text;
    object->GetChangesText(text);
    AddStatement(sequence, skUnknown, text);
}

QString TIbCompareItem::GetDropStatement(TMetaObject* object)
{
    QString text;
    object->GetDropSQL(0, text);
    return text;
}

void TIbCompareItem::AddDropScript(TMetaObject* object, int32_t side, bool recreate)
{
    if (!object)
        return;
    const uint8_t phase = GetPhase();
    // Drops mirror creations: what is created in phase 0 is dropped in phase 2 and the other way
    // round, while phase 1 stays phase 1. An object that others build on is therefore created
    // before them and dropped after them.
    const uint8_t dropPhase = phase == 0 ? 2 : phase == 2 ? 0 : 1;
    TOptionsScope scope(CompareObjectDatabase(object), {});
    Script(side).Add(Terminated(GetDropStatement(object)), recreate ? dskRecreate : dskDrop,
                     dropPhase, GetDropOrder());
}

// The given object is the one to be changed and already carries the copied values as pending
// modifications; the statements are what the model writes for these modifications.
void TIbCompareItem::AddAlterScript(TMetaObject* object, int32_t side)
{
    if (!object)
        return;
    TIFCompileSequence sequence(nullptr);
    {
        // The inner block ends the scope as soon as the texts are written, so the filing below
        // runs with the database's normal options.
        TOptionsScope scope(CompareObjectDatabase(object), {});
        GetAlterStatements(object, sequence);
    }
    // Statements of kinds 70 and 149 wait for phase 2, all others go to phase 1. Kind 149 is the
    // one this file gives to comments, which can follow once the object has its final shape.
    AddSequence(
        side, sequence, dskAlter,
        [](int32_t kind) -> uint8_t { return kind == 70 || kind == 149 ? 2 : 1; }, 1);
    // Grants come in phase 2, after the alterations of phase 1, so they refer to the object and
    // its columns as altered.
    if (GrantsEnabled())
        Script(side).Add(GetGrantsScript(side), dskAlter, 2, 0);
}

void TIbCompareItem::AddCopyScript(TMetaCollection* collection, TMetaObject* source, int32_t side,
                                   const QString& schema, bool recreate)
{
    // The source's own definition stands for the copy: both databases are of one
    // server kind, so the texts are those the destination's copy would write. An
    // offline source (a project) cannot answer for its server: a temporary copy in
    // the destination's collection writes the texts.
    if (!source)
        return;
    TIFDatabase* database = CompareObjectDatabase(source);
    // Both kinds of offline source are covered: a database that says so itself and a project
    // object. Without a destination collection there is no place for a temporary copy, so the
    // source writes its own text even then.
    if (collection && database && (database->IsOffline() || qobject_cast<TIFProject*>(database)))
        TdbcCompareItem::AddCopyScript(collection, source, side, schema, recreate);
    else
        AddObjectScript(source, side, recreate);
    // Filed as an alteration in phase 2 although the object is new, because the grants presuppose
    // the object that the statements above create.
    if (GrantsEnabled())
        Script(side).Add(GetGrantsScript(side), dskAlter, 2, 0);
}

void TIbCompareItem::AddObjectScript(TMetaObject* object, int32_t side, bool recreate)
{
    if (!object)
        return;
    TIFCompileSequence sequence(nullptr);
    {
        // Privileges are taken out of the definition text. The grants are compared and written by
        // GetGrantsScript, and would appear twice if the definition carried them too.
        TOptionsScope scope(CompareObjectDatabase(object), CopyOptions,
                            TObjectDefinitionOptions(odoShowPrivileges));
        GetCreateStatements(object, sequence);
    }
    const uint8_t phase = GetPhase();
    // Kinds 47, 70 and 149 wait for phase 2 wherever the object itself belongs. For an object of
    // phase 0, its creation runs in phase 0 and its comment in phase 2.
    AddSequence(
        side, sequence, recreate ? dskRecreate : dskCreate,
        [phase](int32_t kind) -> uint8_t {
            return kind == 47 || kind == 70 || kind == 149 ? 2 : phase;
        },
        GetCreateOrder());
}

bool TIbCompareItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                     int32_t property, TMetaObject* destination)
{
    if (property != cpGrants || PrivilegeObjectKind() == 0)
        return TdbcCompareItem::CompareProperty(mode, source, text, property, destination);
    // Without a source the text stays empty and the property counts as answered. Mode 2 has no
    // branch below: grants are not copied onto the destination object but written as statements by
    // GetGrantsScript.
    text.clear();
    if (!source)
        return true;
    const QString name = AnsiToWide(source->GetName());
    TObjectGrants sourceGrants;
    GetObjectGrants(source, sourceGrants);
    if (mode == 0) {
        text = GetGrantsText(sourceGrants, name, PrivilegeObjectKind());
    } else if (mode == 1) {
        TObjectGrants destinationGrants;
        // A null or unreadable destination leaves this list empty, so it agrees with a source that
        // has no grants and differs from one that has some.
        GetObjectGrants(destination, destinationGrants);
        if (SameGrants(sourceGrants, destinationGrants, PrivilegeObjectKind(), name))
            text = QStringLiteral("T");
    }
    return true;
}

// Collects, grantee by grantee, the permission entries that concern this object. The list holds
// pointers into the database's grants and owns none of them, so it must not be kept past a refresh
// of those grants. False means that the grants could not be read, while true with an empty list
// means that nobody holds any.
bool TIbCompareItem::GetObjectGrants(TMetaObject* object, TObjectGrants& grants)
{
    grants.clear();
    TIFDatabase* database = CompareObjectDatabase(object);
    auto* context = qobject_cast<TIbCompareContext*>(GetContext());
    if (!object || !database || !context)
        return false;
    TIBGrants* all = context->GetGrants(database);
    if (!all)
        return false;
    const QString name = AnsiToWide(object->GetName());
    const int32_t kind = PrivilegeObjectKind();
    for (int32_t i = 0; i < all->Count(); ++i) {
        TIBGrant* grant = all->GetItem(i);
        TObjectGrant entry{grant, {}};
        const TIFObjPermissions& permissions = grant->Permissions();
        for (int32_t j = 0; j < permissions.Count(); ++j) {
            TIFObjPermission* permission = permissions.GetItem(j);
            // Name and kind must both match, because objects of different kinds may carry the same
            // name.
            if (permission->GetObjectKind() == kind && permission->GetObjectName() == name)
                entry.Entries.append(permission);
        }
        // A grantee without an entry for this object is left out, so the sizes that SameGrants
        // compares count just the grantees concerned.
        if (!entry.Entries.isEmpty())
            grants.append(entry);
    }
    return true;
}

QString TIbCompareItem::GetGrantsText(const TObjectGrants& grants, const QString& objectName,
                                      int32_t privilegeObjectKind) const
{
    QStringList parts;
    for (const TObjectGrant& grant : grants) {
        QStringList words;
        for (const TIFObjPermission* entry : grant.Entries) {
            if (entry->GetObjectName() != objectName ||
                entry->GetObjectKind() != privilegeObjectKind)
                continue;
            // Slot 0 is left out of the text, whereas GetGrantsScript compares and sets the slots
            // from 0 on. A loaded state other than 0 counts as held.
            for (int p = 1; p < IBPrivilegeKindCount; ++p)
                if (entry->GetLoadedPrivilege(p) != 0) {
                    // A privilege limited to a column gets the column in brackets: the text UPDATE
                    // for an entry on column NAME gives "UPDATE(NAME)". The test for repeated
                    // words keeps a privilege held through several entries from being listed
                    // twice.
                    QString word = PrivilegeToText(p);
                    if (!entry->GetColumnName().isEmpty())
                        word += QLatin1Char('(') + entry->GetColumnName() + QLatin1Char(')');
                    if (!word.isEmpty() && !words.contains(word))
                        words << word;
                }
        }
        if (!words.isEmpty())
            parts << QStringLiteral("GRANT ") + words.join(QStringLiteral(", ")) +
                         QStringLiteral(" to ") + AnsiToWide(grant.Grant->GetGranteeName());
    }
    return CommaList(parts);
}

namespace {

// Grantees are the same if both name and type match, so a role and a user of one name are kept
// apart. The out parameter is written on success and otherwise left as it was, so callers start it
// at null.
const TIBGrant* FindGrantee(const TIbCompareItem::TObjectGrants& grants, const TIBGrant* grant,
                            const TIbCompareItem::TObjectGrant** found = nullptr)
{
    for (const auto& candidate : grants)
        if (candidate.Grant->GetGranteeName() == grant->GetGranteeName() &&
            candidate.Grant->GetGranteeType() == grant->GetGranteeType()) {
            if (found)
                *found = &candidate;
            return candidate.Grant;
        }
    return nullptr;
}

// An entry for the whole object has an empty column name and is distinct from an entry for one of
// its columns, so each is matched with its own counterpart.
TIFObjPermission* FindEntry(const QList<TIFObjPermission*>& entries, const TIFObjPermission* entry)
{
    for (TIFObjPermission* candidate : entries)
        if (candidate->GetObjectName() == entry->GetObjectName() &&
            candidate->GetColumnName() == entry->GetColumnName() &&
            candidate->GetObjectKind() == entry->GetObjectKind())
            return candidate;
    return nullptr;
}

// Every entry of one side has an entry with the same states on the other.
bool EntriesCovered(const TIbCompareItem::TObjectGrants& from,
                    const TIbCompareItem::TObjectGrants& to)
{
    // Works in one direction: entries that just the second list has go unnoticed, and an empty
    // first list is covered by anything. SameGrants calls it both ways round for that reason.
    for (const auto& grant : from) {
        const TIbCompareItem::TObjectGrant* other = nullptr;
        if (!FindGrantee(to, grant.Grant, &other))
            return false;
        for (const TIFObjPermission* entry : grant.Entries) {
            const TIFObjPermission* match = FindEntry(other->Entries, entry);
            if (!match || match->GetPrivileges() != entry->GetPrivileges())
                return false;
        }
    }
    return true;
}

} // namespace

// The kind and the name are not needed, as GetObjectGrants has already reduced both lists to the
// entries of one object. Comparing the sizes first settles a different number of grantees cheaply.
bool TIbCompareItem::SameGrants(const TObjectGrants& source, const TObjectGrants& destination,
                                int32_t, const QString&) const
{
    // Checked both ways: a column entry that only the destination holds is a
    // difference too.
    return source.size() == destination.size() && EntriesCovered(source, destination) &&
           EntriesCovered(destination, source);
}

// Object(side) holds the wanted grants and Object(1 - side) those to change. The first loop adds
// or adjusts what the source has, and the second takes away what the destination alone has. To get
// the text of a change, a destination entry is set to the wanted states for a moment, asked for
// its SQL and then reverted.
QString TIbCompareItem::GetGrantsScript(int32_t side)
{
    // Nothing when either side keeps no grants.
    auto* context = qobject_cast<TIbCompareContext*>(GetContext());
    if (!context || !context->GetGrants(context->SideDatabase(side)) ||
        !context->GetGrants(context->SideDatabase(1 - side)))
        return {};
    TObjectGrants source, destination;
    GetObjectGrants(Object(side), source);
    GetObjectGrants(Object(1 - side), destination);
    TIFCompileSequence sequence(nullptr);
    QStringList parts;
    // Cuts blanks and line breaks from the end alone and drops texts that are empty after that, so
    // that the joined script has even gaps.
    auto append = [&](const QString& text) {
        QString t = text;
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        if (!t.isEmpty())
            parts << t;
    };
    for (const TObjectGrant& grant : source) {
        const TObjectGrant* other = nullptr;
        // The pointer to the other grantee's entries is set just when the grantee is found, and it
        // is used inside this branch alone.
        if (FindGrantee(destination, grant.Grant, &other)) {
            for (TIFObjPermission* entry : grant.Entries) {
                TIFObjPermission* match = FindEntry(other->Entries, entry);
                if (match) {
                    if (match->GetPrivileges() == entry->GetPrivileges())
                        continue;
                    // Touches just the slots whose loaded states differ, so the statement mentions
                    // the privileges that change. With states 1, 0, 1 wanted and 1, 1, 1 present,
                    // the middle slot alone is set.
                    for (int p = 0; p < IBPrivilegeKindCount; ++p)
                        if (match->GetLoadedPrivilege(p) != entry->GetLoadedPrivilege(p))
                            match->SetPrivilege(p, entry->GetLoadedPrivilege(p));
                    append(other->Grant->GetEntrySQL(match, &sequence, true));
                    // The entry belongs to the database's own grants. Without the revert it would
                    // go on showing the wanted states although no statement has been run yet, and
                    // the next comparison would start from them.
                    match->RevertStates();
                } else {
                    // An entry that the destination lacks is written in full from the source's own
                    // entry, which is not modified and so needs no revert.
                    append(grant.Grant->GetEntrySQL(entry, &sequence, false));
                }
            }
        } else {
            for (TIFObjPermission* entry : grant.Entries)
                append(grant.Grant->GetEntrySQL(entry, &sequence, false));
        }
    }
    for (const TObjectGrant& grant : destination) {
        const TObjectGrant* other = nullptr;
        const bool granteeKnown = FindGrantee(source, grant.Grant, &other) != nullptr;
        for (TIFObjPermission* entry : grant.Entries) {
            // The test of the grantee comes first because the pointer is null for an unknown one.
            // Entries found on both sides were dealt with in the loop above.
            if (granteeKnown && FindEntry(other->Entries, entry))
                continue;
            // All states set to 0 make the entry one without any privilege, and its text then
            // takes away what the destination holds. The revert below gives the model its loaded
            // states back.
            for (int p = 0; p < IBPrivilegeKindCount; ++p)
                entry->SetPrivilege(p, 0);
            append(grant.Grant->GetEntrySQL(entry, &sequence, true));
            entry->RevertStates();
        }
    }
    return parts.join(QStringLiteral("\r\n\r\n"));
}

// ---- objects that queue their own statements

void TIbMetaItemCompareItem::GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    auto* item = qobject_cast<TIFMetaItem*>(object);
    if (!item) {
        TIbCompareItem::GetCreateStatements(object, sequence);
        return;
    }
    QString text;
    // Statements left from an earlier use of the object would be taken for part of this
    // definition, so the queue is emptied before the text is asked for.
    item->GetCompileSequence()->Clear();
    item->GetCreateSQL(text);
    // Some objects queue their statements and others just return a text. The queue has precedence;
    // the text is used if nothing was queued.
    if (item->GetCompileSequence()->Count() > 0)
        AppendStatements(sequence, item->GetCompileSequence());
    else
        AddStatement(sequence, GetCreateOperationCode(item->metaObject()), text,
                     AnsiToWide(item->GetName()));
    item->GetCompileSequence()->Clear();
    // The comment becomes a statement of its own with kind 149, by which the phase functions
    // recognise it and put it in phase 2.
    if (item->CanComment() && !item->GetCommentText().isEmpty())
        AddStatement(sequence, 149, item->GetDescriptionSQL(false), AnsiToWide(item->GetName()));
}

void TIbMetaItemCompareItem::GetAlterStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    auto* item = qobject_cast<TIFMetaItem*>(object);
    if (!item) {
        TIbCompareItem::GetAlterStatements(object, sequence);
        return;
    }
    QString text;
    // Called for what it queues: the statements are taken from the compile sequence and the
    // returned text is not used.
    item->GetChangesText(text);
    AppendStatements(sequence, item->GetCompileSequence());
    item->GetCompileSequence()->Clear();
    // Comes last, since the modifications are what the change text is written from. Left in place,
    // they would be written again at the next call.
    item->ClearModifications(false);
}

QString TIbMetaItemCompareItem::GetDropStatement(TMetaObject* object)
{
    auto* item = qobject_cast<TIFMetaItem*>(object);
    if (!item)
        return TIbCompareItem::GetDropStatement(object);
    QString text;
    // The drop uses the old name, so a new name that was copied onto the object as a pending
    // change does not get into the statement.
    QByteArray name = item->GetOldName();
    item->GetDropSQLFor(name, text);
    return text;
}

bool TIbGeneratorItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                       int32_t property, TMetaObject* destination)
{
    using T = TIFGenerator;
    // Built on the first call and shared by all items of the class, so the entries must not
    // capture anything of the current call.
    static const TComparePropertyTable<T> table = {
        Member<T>(cpValue, &T::GetGenValue, AsNumber, &T::SetGenValue),
    };
    // The base class is asked when the table returns false, that is for an id without an entry or
    // an object of another class.
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbMetaItemCompareItem::CompareProperty(mode, source, text, property, destination);
}

bool TIbExceptionItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                       int32_t property, TMetaObject* destination)
{
    using T = TIFException;
    static const TComparePropertyTable<T> table = {
        Member<T>(cpExceptMessage, &T::GetExceptMessage, AsIs, &T::SetExceptMessage),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbMetaItemCompareItem::CompareProperty(mode, source, text, property, destination);
}

bool TIbRoleItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                  int32_t property, TMetaObject* destination)
{
    using T = TIFRole;
    static const TComparePropertyTable<T> table = {
        Member<T>(cpOwner, &T::GetRoleOwner, AsWide, &T::SetRoleOwner),
        // Members agree in any order.
        Custom<T>(
            cpRoleMembers, [](T* s) { return s->GetRoleMembers().join(QLatin1Char(',')); },
            [](T* s, T* d, const TdbcCompareItem*) {
                // Copies are sorted, so the roles keep their own order. The members "ANN,BOB" and
                // "BOB,ANN" agree, while the shown text lists them as they are stored.
                QStringList a = s->GetRoleMembers();
                QStringList b = d->GetRoleMembers();
                a.sort();
                b.sort();
                return a == b;
            },
            [](T* s, T* d) { d->SetRoleMembers(s->GetRoleMembers()); }),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbMetaItemCompareItem::CompareProperty(mode, source, text, property, destination);
}

bool TIbUDFItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                                 TMetaObject* destination)
{
    using T = TIFUDF;
    // Arguments are compared with every character type naming its character set.
    struct TCharsetScopes {
        // With both functions in one database a single scope is enough and the second gets null,
        // which makes it inert. The same happens in the display mode, where there is no second
        // function.
        TCharsetScopes(T* s, T* d)
            : First(CompareObjectDatabase(s), odoCharsetRequired),
              Second(CompareObjectDatabase(d) != CompareObjectDatabase(s) ? CompareObjectDatabase(d)
                                                                          : nullptr,
                     odoCharsetRequired)
        {
        }
        TOptionsScope First;
        TOptionsScope Second;
    };
    static const TComparePropertyTable<T> table = {
        Member<T>(cpLibraryName, &T::GetLibName, AsIs, &T::SetLibName),
        Member<T>(cpEntryPoint, &T::GetEntryPoint, AsIs, &T::SetEntryPoint),
        Custom<T>(
            cpArguments,
            [](T* s) {
                TCharsetScopes scopes(s, nullptr);
                return ArgumentsText(s);
            },
            [](T* s, T* d, const TdbcCompareItem*) {
                TCharsetScopes scopes(s, d);
                // The position of the return argument is not part of the argument text, so it is
                // compared separately.
                return s->GetRetArg() == d->GetRetArg() && ArgumentsText(s) == ArgumentsText(d);
            },
            [](T* s, T* d) {
                TCharsetScopes scopes(s, d);
                d->SetArguments(s->Arguments());
                d->SetRetArg(s->GetRetArg());
            }),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbMetaItemCompareItem::CompareProperty(mode, source, text, property, destination);
}

// A changed filter is dropped and created again instead of altered. The drop is written from the
// destination's object and the creation from the source's, both marked as halves of a recreation.
void TIbBLOBFilterItem::AddAlterScript(TMetaObject* object, int32_t side)
{
    TMetaObject* source = Object(side);
    if (!object || !source)
        return;
    AddDropScript(object, side, true);
    AddObjectScript(source, side, true);
    // The copied property values are still pending on the destination object. The recreation
    // already covers them, so they are cleared to keep them from being written a second time.
    object->ClearModifications(false);
}

bool TIbBLOBFilterItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                        int32_t property, TMetaObject* destination)
{
    using T = TIFBlobFilter;
    static const TComparePropertyTable<T> table = {
        Member<T>(cpEntryPoint, &T::GetEntryPoint, AsIs, &T::SetEntryPoint),
        Member<T>(cpModuleName, &T::GetLibName, AsIs, &T::SetLibName),
        Member<T>(cpInputType, &T::GetInputType, AsNumber, &T::SetInputType),
        Member<T>(cpOutputType, &T::GetOutputType, AsNumber, &T::SetOutputType),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbMetaItemCompareItem::CompareProperty(mode, source, text, property, destination);
}

// ---- tables

void TIbTableItem::BuildSubCollections()
{
    // The base class goes first, and the list takes the target's collection before the master's,
    // the reverse of the side numbers. A table that exists on one side gives null for the other,
    // so its columns, keys, indices and triggers become pairs with one object.
    TIbCompareItem::BuildSubCollections();
    auto* master = qobject_cast<TIFTable*>(Object(0));
    auto* target = qobject_cast<TIFTable*>(Object(1));
    TdbcCompareCollectionsList* list = SubCollections();
    list->Add(ItemClassOf<TIbFieldItem>(), ckField, {}, target ? target->GetFields() : nullptr,
              master ? master->GetFields() : nullptr);
    list->Add(
        ItemClassOf<TIbConstraintItem>(), ckConstraint,
        [](TdbcCompareItemClass itemClass, QObject* owner) -> TdbcCompareItemsCollection* {
            return new TIbConstraintItemCollection(itemClass, owner);
        },
        target ? target->GetConstraints() : nullptr, master ? master->GetConstraints() : nullptr);
    list->Add(ItemClassOf<TIbIndexItem>(), ckIndex, {}, target ? target->GetIndices() : nullptr,
              master ? master->GetIndices() : nullptr);
    list->Add(ItemClassOf<TIbTriggerItem>(), ckTrigger, {}, CompareTableTriggers(target),
              CompareTableTriggers(master));
}

int32_t TIbTableItem::GetStatementOrder(int32_t statementKind, const QString& sql, int32_t) const
{
    // Other kinds of statement, among them the comments, have no order to keep and get 0.
    if (statementKind != 39 && statementKind != 45 && statementKind != 68)
        return 0;
    // The word boundaries keep a name such as UNIQUE_ID from counting as the keyword. "ALTER TABLE
    // T ADD CONSTRAINT P PRIMARY KEY (ID)" gets 4, and a foreign key of the same statement kind
    // gets 1, which lets the keys come before the foreign keys that refer to them.
    static const QRegularExpression key(QStringLiteral("\\b(UNIQUE|PRIMARY\\s+KEY)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return key.match(sql).hasMatch() ? 4 : 1;
}

bool TIbTableItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                   int32_t property, TMetaObject* destination)
{
    using T = TIFTable;
    // Without a setter the external file is shown and compared but not copied, in line with the
    // options, which register it as read-only.
    static const TComparePropertyTable<T> table = {
        Member<T>(cpExternalFile, &T::ExternalFile, AsIs),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbCompareItem::CompareProperty(mode, source, text, property, destination);
}

void TIbTableItem::GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    auto* table = qobject_cast<TIFTable*>(object);
    if (!table)
        return;
    TIFDatabase* database = table->GetIFDatabase();
    const QString name = AnsiToWide(table->GetName());
    {
        // The table alone first; its keys, foreign keys and indices as their own statements.
        TOptionsScope scope(database, odoTableWithoutSubobjs,
                            TObjectDefinitionOptions(odoShowDescriptions));
        // The scope ends with this block, so the keys and indices below are written under the
        // caller's options and not under those of the bare table.
        AddStatement(sequence, TIFTable::sCreatingTable, table->GetCreateSQL(), name);
    }
    TIFConstraints* constraints = table->GetConstraints();
    for (int32_t i = 0; i < constraints->Count(); ++i) {
        TIFConstraint* constraint = constraints->GetItem(i);
        // Called for the statements it leaves in the extra sequence; the returned text is not
        // used. The sequence is cleared after reading so that the next call does not find them
        // again.
        constraint->GetCreateSQL();
        AppendStatements(sequence, constraint->GetExtraSequence());
        constraint->GetExtraSequence()->Clear();
    }
    TIFIndices* indices = table->GetIndices();
    for (int32_t i = 0; i < indices->Count(); ++i) {
        TIFIndex* index = indices->GetItem(i);
        // System indices get no statement of their own.
        if (index->GetSystem())
            continue;
        index->GetCreateSQL();
        AppendStatements(sequence, index->GetExtraSequence());
        index->GetExtraSequence()->Clear();
    }
    if (TIFTriggers* triggers = CompareTableTriggers(table))
        for (int32_t i = 0; i < triggers->Count(); ++i) {
            TIFTrigger* trigger = triggers->GetItem(i);
            if (trigger->GetSystem())
                continue;
            QString ddl;
            // Triggers queue in the compile sequence, not in the extra sequence that constraints
            // and indices use. It is cleared before and after, so neither old statements get in
            // nor new ones stay behind.
            trigger->GetCompileSequence()->Clear();
            trigger->GetCreateSQL(ddl);
            AppendStatements(sequence, trigger->GetCompileSequence());
            trigger->GetCompileSequence()->Clear();
            if (!trigger->GetCommentText().isEmpty())
                AddStatement(sequence, 149, trigger->GetDescriptionSQL(false),
                             AnsiToWide(trigger->GetName()));
        }
    // Descriptions were switched off for the bare table above, so the comments of the table and
    // its columns are added here as separate statements. Their kind sends them to phase 2.
    if (!table->GetCommentText().isEmpty())
        AddStatement(sequence, 149, table->GetCommentStatement(false), name);
    TIFFields* fields = table->GetFields();
    for (int32_t i = 0; i < fields->Count(); ++i)
        if (!fields->GetItem(i)->GetCommentText().isEmpty())
            AddStatement(sequence, 149, fields->GetItem(i)->GetCommentStatement(false), name);
}

QString TIbTableItem::GetDropStatement(TMetaObject* object)
{
    auto* table = qobject_cast<TIFTable*>(object);
    if (!table)
        return {};
    // The option for foreign keys alone is cleared, because this statement has to drop the table
    // itself. The foreign keys are dropped by AddDropScript.
    TOptionsScope scope(table->GetIFDatabase(), {}, TObjectDefinitionOptions(odoOnlyForeigns));
    return table->GetDropSQL(table->GetOldName());
}

// Drops the foreign keys of the table by statements of their own before the table is handled, so
// tables that refer to each other can go in whatever order their drops are run.
void TIbTableItem::AddDropScript(TMetaObject* object, int32_t side, bool recreate)
{
    if (TdbcCompareCollectionsList* subs = SubCollections())
        if (TdbcCompareItemsCollection* constraints = subs->FindKind(ckConstraint))
            for (int32_t i = 0; i < constraints->Count(); ++i) {
                TdbcCompareItem* item = constraints->GetItem(i);
                // The object on the destination side is the one that exists and has to go. The
                // cast gives null for a pair without an object there and for a constraint of
                // another type, and both are skipped.
                auto* foreign = qobject_cast<TIFForeign*>(item->Object(1 - side));
                if (!foreign)
                    continue;
                TOptionsScope scope(foreign->GetIFDatabase(), {});
                item->Script(side).Add(Terminated(foreign->GetDropSQL()), dskDrop, 1, 2);
                // The value of dcsDroppedWithTable: the pair is marked as settled by the drop of
                // its table.
                item->State = 1;
            }
    TIbCompareItem::AddDropScript(object, side, recreate);
}

// Covers the table's own comment and grants. Columns, constraints, indices and triggers are pairs
// of their own and script their changes themselves.
void TIbTableItem::AddAlterScript(TMetaObject* object, int32_t side)
{
    auto* table = qobject_cast<TIFTable*>(object);
    if (!table)
        return;
    // The modification is there if a differing description was copied onto the table before.
    // Reading the comment has to come before the modifications are cleared.
    if (table->ModifyList().HasKind(TIFTable::mkTableComment)) {
        TOptionsScope scope(table->GetIFDatabase(), {});
        Script(side).Add(Terminated(table->GetCommentStatement(false)), dskAlter, 2, 0);
        table->ClearModifications(false);
    }
    if (GrantsEnabled())
        Script(side).Add(GetGrantsScript(side), dskAlter, 2, 0);
}

// ---- domains

bool TIbDomainItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                    int32_t property, TMetaObject* destination)
{
    using T = TIFDomain;
    static const TComparePropertyTable<T> table = {
        Custom<T>(
            cpType, [](T* s) { return s->GetDataType()->GetTypeDefinition(); },
            [](T* s, T* d, const TdbcCompareItem*) { return s->SameTypeAs(d); },
            [](T* s, T* d) { d->GetDataType()->AssignThroughSetters(s->GetDataType()); }),
        Member<T>(cpNotNull, &T::GetNotNull, AsYesNo, &T::SetNotNull),
        Member<T>(cpDefaultValue, &T::GetDefaultValue, AsIs, &T::SetDefaultValue),
        Member<T>(cpCheckSource, &T::GetCheckSource, Blanked, &T::SetCheckSource),
        Custom<T>(
            cpCollation,
            [](T* s) {
                // Collation 0 is the default, shown with its name in brackets: a collation named
                // ASCII appears as "Default (ASCII)".
                return s->GetCollateID() == 0
                           ? GetLocalizedText(QStringLiteral("sDefault"),
                                              QStringLiteral("Default")) +
                                 QStringLiteral(" (") + s->GetCollationName() + QLatin1Char(')')
                           : s->GetCollationName();
            },
            [](T* s, T* d, const TdbcCompareItem*) {
                // The ids decide, so two defaults agree even if the names shown in brackets
                // differ.
                return s->GetCollateID() == d->GetCollateID();
            },
            [](T* s, T* d) { d->SetCollateID(s->GetCollateID()); }),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbMetaItemCompareItem::CompareProperty(mode, source, text, property, destination);
}

// Writes a domain in two parts, first the domain without its check and then the check as an
// alteration. The check can thus name objects that are created between the two.
void TIbDomainItem::AddObjectScript(TMetaObject* object, int32_t side, bool recreate)
{
    auto* domain = qobject_cast<TIFDomain*>(object);
    if (!domain) {
        TIbMetaItemCompareItem::AddObjectScript(object, side, recreate);
        return;
    }
    TIFDatabase* database = domain->GetIFDatabase();
    // The first pass gives the domain in phase 0 and its comment in phase 2; the second gives the
    // check in phase 1 with order 3.
    for (int pass = 0; pass < 2; ++pass) {
        TIFCompileSequence sequence(nullptr);
        {
            // Both passes leave the check out of the definition. The second adds the option that
            // writes it as an alteration, and the first clears that option in case the caller had
            // it set.
            TOptionsScope scope(database,
                                pass == 0 ? CopyOptions | odoSkipDomainChecks
                                          : TObjectDefinitionOptions(odoSkipDomainChecks) |
                                                odoAlterDomainCheck,
                                pass == 0 ? TObjectDefinitionOptions(odoAlterDomainCheck)
                                          : TObjectDefinitionOptions(odoShowDescriptions));
            // Both passes use the queue of the same domain object, so it is emptied before each of
            // them; otherwise the second pass would repeat the statements of the first.
            domain->GetCompileSequence()->Clear();
            QString text;
            domain->GetCreateSQL(text);
            AppendStatements(sequence, domain->GetCompileSequence());
            domain->GetCompileSequence()->Clear();
            if (pass == 0 && !domain->GetCommentText().isEmpty())
                AddStatement(sequence, 149, domain->GetDescriptionSQL(false),
                             AnsiToWide(domain->GetName()));
        }
        for (int64_t i = 0; i < sequence.Count(); ++i) {
            const TIFCompileStatement* statement = sequence.GetStatement(i);
            // In the first pass a statement of kind 149 gets phase 2 and any other phase 0, both
            // with order 0. In the second pass all get phase 1 and order 3, whatever their kind.
            Script(side).Add(
                Terminated(statement->GetSQLText()), recreate ? dskRecreate : dskCreate,
                pass == 0 ? (statement->GetKind() == 149 ? 2 : 0) : 1, pass == 0 ? 0 : 3);
        }
    }
}

// ---- views and triggers

QString NormalizedSource(const QString& text)
{
    // The tokens of the SQL tokenizer, each trimmed, comments and empty ones
    // dropped, joined with single blanks; letter case counts.
    TIBTokenizer tokenizer(false, false);
    tokenizer.SetText(text);
    QStringList tokens;
    for (;;) {
        const TToken& token = tokenizer.NextToken();
        if (token.HasKind(tkEOF))
            break;
        if (token.HasKind(tkComment))
            continue;
        const QString part = token.Text().trimmed();
        if (!part.isEmpty())
            tokens << part;
    }
    return tokens.join(QLatin1Char(' '));
}

void TIbModuleItem::GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    auto* item = qobject_cast<TIFMetaItem*>(object);
    TIFDatabase* database = CompareObjectDatabase(object);
    // Written with what belongs to it (a view with its triggers), unframed.
    TOptionsScope scope(database, odoDisableSetTerm,
                        TObjectDefinitionOptions(odoSkipTriggers) | odoViewWithoutSubobjs |
                            odoProcAlter);
    TIbMetaItemCompareItem::GetCreateStatements(object, sequence);
    if (auto* view = qobject_cast<TIFView*>(item)) {
        QString comments;
        view->GetSubCommentsSQL(comments);
        // The view returns the comments as one text, and each has to become a statement of its
        // own. The split removes the semicolons, Terminated puts them back, and an empty last part
        // is dropped by AddStatement.
        for (const QString& part : comments.split(QStringLiteral(";\r\n")))
            AddStatement(sequence, 149, Terminated(part), AnsiToWide(view->GetName()));
    }
}

void TIbModuleItem::AddAlterScript(TMetaObject* object, int32_t side)
{
    // The statements are written from the source and rewritten as an alteration. The passed
    // destination object serves as proof that there is something to alter; its pending changes are
    // not read.
    TMetaObject* source = Object(side);
    if (!object || !source)
        return;
    const auto& differing = Properties();
    bool definition = false;
    // A pair that differs in its description, grants or name alone keeps its definition. If just
    // the description differs, the script holds the comment statement and no ALTER.
    for (int32_t id : differing.Items())
        if (id != cpDescription && id != cpGrants && id != cpName)
            definition = true;
    if (definition) {
        TIFCompileSequence sequence(nullptr);
        {
            // Descriptions are left out of the definition, because the comment is written below
            // under its own condition.
            TOptionsScope scope(CompareObjectDatabase(source), odoDisableSetTerm,
                                TObjectDefinitionOptions(odoSkipTriggers) | odoViewWithoutSubobjs |
                                    odoProcAlter | odoShowDescriptions);
            TIbMetaItemCompareItem::GetCreateStatements(source, sequence);
        }
        // The first statement is the module itself; its triggers and comments follow.
        for (int64_t i = 0; i < sequence.Count(); ++i) {
            const TIFCompileStatement* statement = sequence.GetStatement(i);
            QString sql = Terminated(statement->GetSQLText());
            // Just the first statement is turned into an alteration. For modules other than views,
            // the statements after it are filed as they are.
            if (i == 0)
                sql = AlterFromDefinition(sql);
            else if (qobject_cast<TIFView*>(source))
                break; // the view's triggers are pairs of their own
            Script(side).Add(sql, dskAlter, statement->GetKind() == 149 ? 2 : 1, GetAlterOrder());
        }
    }
    // An empty comment of the source clears the destination's.
    if (differing.Contains(cpDescription))
        if (auto* item = qobject_cast<TIFMetaItem*>(source)) {
            TOptionsScope scope(CompareObjectDatabase(source), {});
            // Phase 2 places the comment after the alteration of phase 1.
            Script(side).Add(Terminated(item->GetDescriptionSQL(false)), dskAlter, 2, 0);
        }
    if (GrantsEnabled())
        Script(side).Add(GetGrantsScript(side), dskAlter, 2, 0);
}

void TIbViewItem::BuildSubCollections()
{
    TIbCompareItem::BuildSubCollections();
    auto* master = qobject_cast<TIFView*>(Object(0));
    auto* target = qobject_cast<TIFView*>(Object(1));
    TdbcCompareCollectionsList* list = SubCollections();
    // Fields and triggers are compared under the view's own kinds, which keeps them apart from
    // those of tables although the item classes are the same.
    list->Add(ItemClassOf<TIbFieldItem>(), ckViewField, {}, target ? target->GetFields() : nullptr,
              master ? master->GetFields() : nullptr);
    list->Add(ItemClassOf<TIbTriggerItem>(), ckViewTrigger, {},
              target ? target->GetTriggers() : nullptr, master ? master->GetTriggers() : nullptr);
}

bool TIbViewItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                  int32_t property, TMetaObject* destination)
{
    using T = TIFView;
    static const TComparePropertyTable<T> table = {BodyProperty<T>()};
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbModuleItem::CompareProperty(mode, source, text, property, destination);
}

QString TIbViewItem::AlterFromDefinition(const QString& definition) const
{
    QString text = definition;
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+VIEW\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The expression is anchored to the start of the text, so the words CREATE VIEW further inside
    // are left alone. A definition that starts otherwise is returned unchanged.
    text.replace(create, QStringLiteral("ALTER VIEW"));
    return text;
}

// Breaks a cycle of references with a stub. The stub goes to phase 0 so that the others can refer
// to the view, and the real definition or the drop moves to phase 2. A script with CREATE VIEW A
// becomes the stub of A in phase 0 and ALTER VIEW A in phase 2.
void TIbViewItem::MarkCircularDependency(int32_t side, const QList<TdbcCompareItem*>&, const void*)
{
    TdbcItemScriptList& script = Script(side);
    if (script.IsEmpty())
        return;
    auto* source = qobject_cast<TIFView*>(Object(side));
    auto* destination = qobject_cast<TIFView*>(Object(1 - side));
    QString stub;
    {
        TOptionsScope scope(CompareObjectDatabase(source ? source : destination), {},
                            TObjectDefinitionOptions(odoShowDescriptions));
        // The argument tells whether the view already exists where the stub will run. With a
        // source it depends on the destination; a view that is there to be dropped exists in any
        // case.
        if (source)
            stub = Terminated(source->GetStubDDL(destination != nullptr));
        else if (destination)
            stub = Terminated(destination->GetStubDDL(true));
    }
    static const QRegularExpression createView(QStringLiteral("^\\s*CREATE\\s+VIEW\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dropView(QStringLiteral("^\\s*DROP\\s+VIEW\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (int32_t i = 0; i < script.Count(); ++i) {
        TdbcItemScript* entry = script.Item(i);
        // A stub from an earlier call is left alone. Together with the test before the insertion
        // below, this lets the method run twice on one script without a second stub.
        if (entry->Text == stub)
            continue;
        // Once the stub exists, a CREATE would meet a view of the same name, so it is rewritten as
        // an ALTER. The entry keeps its kind and moves to phase 2.
        if (entry->Kind == dskCreate && createView.match(entry->Text).hasMatch()) {
            entry->Text.replace(createView, QStringLiteral("ALTER VIEW"));
            entry->Phase = 2;
        } else if (entry->Kind == dskDrop && dropView.match(entry->Text).hasMatch()) {
            // The stub has removed what the view refers to, so its drop can wait until the other
            // members of the cycle are done.
            entry->Phase = 2;
        }
    }
    if (!stub.isEmpty() && script.Item(0)->Text != stub)
        script.Insert(0, stub, dskCreate, 0, 0);
}

namespace {

// Like the argument text of the functions, it depends on the options in force, and a null list
// gives an empty text.
QString ParametersText(TIFParameters* list)
{
    QStringList parts;
    if (list)
        for (int32_t i = 0; i < list->Count(); ++i) {
            QString text;
            list->GetItem(i)->GetCreateSQL(text);
            parts << text.trimmed();
        }
    return CommaList(parts);
}

} // namespace

bool TIbProcedureItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                       int32_t property, TMetaObject* destination)
{
    using T = TIFProcedure;
    // Parameters are compared with every character type naming its character set.
    auto parameters = [](int32_t id, bool input) {
        auto of = [input](T* p) {
            return input ? p->GetInputParameters() : p->GetOutputParameters();
        };
        // Runs the given work while the character set option is on in both databases. If they are
        // the same one, or there is no second procedure, the second scope stays inert.
        auto scoped = [](T* s, T* d, const std::function<void()>& body) {
            TIFDatabase* sd = CompareObjectDatabase(s);
            TIFDatabase* dd = CompareObjectDatabase(d);
            TOptionsScope a(sd, odoCharsetRequired);
            TOptionsScope b(dd != sd ? dd : nullptr, odoCharsetRequired);
            body();
        };
        return Custom<T>(
            id,
            [of, scoped](T* s) {
                QString text;
                scoped(s, nullptr, [&] { text = ParametersText(of(s)); });
                return text;
            },
            [of, scoped](T* s, T* d, const TdbcCompareItem*) {
                bool same = false;
                scoped(s, d, [&] { same = ParametersText(of(s)) == ParametersText(of(d)); });
                return same;
            },
            [of, scoped, input](T* s, T* d) {
                // Parameter list 1 is the input and 2 the output.
                scoped(s, d, [&] { d->SetParameters(input ? 1 : 2, of(s)); });
            });
    };
    static const TComparePropertyTable<T> table = {
        BodyProperty<T>(),
        Custom<T>(
            cpDeclare, [](T* s) { return LinesText(s->GetDeclare()); },
            [](T* s, T* d, const TdbcCompareItem*) {
                // The declarations are compared without regard to letter case, unlike the body,
                // where it counts. Blanks and comments are ignored in both.
                return NormalizedSource(LinesText(s->GetDeclare())).toUpper() ==
                       NormalizedSource(LinesText(d->GetDeclare())).toUpper();
            },
            [](T* s, T* d) { d->SetDeclare(s->GetDeclare()); }),
        parameters(cpInputParams, true),
        parameters(cpOutputParams, false),
        Member<T>(cpHasResultset, &T::GetHasResultset, AsYesNo),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbModuleItem::CompareProperty(mode, source, text, property, destination);
}

// Turns the start of the definition into ALTER PROCEDURE; the anchor protects the same words
// inside the body.
QString TIbProcedureItem::AlterFromDefinition(const QString& definition) const
{
    QString text = definition;
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+PROCEDURE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    text.replace(create, QStringLiteral("ALTER PROCEDURE"));
    return text;
}

void TIbProcedureItem::MarkCircularDependency(int32_t side, const QList<TdbcCompareItem*>&,
                                              const void*)
{
    TdbcItemScriptList& script = Script(side);
    auto* source = qobject_cast<TIFProcedure*>(Object(side));
    // A procedure without a source object is being dropped, so there is no declaration to make a
    // stub from and the script stays as it is.
    if (script.IsEmpty() || !source)
        return;
    // Decides the form of the stub: an existing procedure gets its empty body by an alteration, a
    // new one by a creation.
    const bool exists = Object(1 - side) != nullptr;
    QString stub;
    {
        // The declaration with an empty body: what others need of it, nothing it needs.
        TOptionsScope scope(CompareObjectDatabase(source),
                            TObjectDefinitionOptions(odoProcEmptyBody) | odoDisableSetTerm |
                                (exists ? odoProcAlter : TObjectDefinitionOptions()),
                            TObjectDefinitionOptions(odoShowDescriptions));
        // The queue is emptied before and after. The first queued statement is the procedure
        // itself and becomes the stub.
        source->GetCompileSequence()->Clear();
        QString text;
        source->GetCreateSQL(text);
        if (source->GetCompileSequence()->Count() > 0)
            stub = Terminated(source->GetCompileSequence()->GetStatement(0)->GetSQLText());
        source->GetCompileSequence()->Clear();
    }
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+PROCEDURE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (int32_t i = 0; i < script.Count(); ++i) {
        TdbcItemScript* entry = script.Item(i);
        if (entry->Text == stub)
            continue;
        // The stub has already created the procedure, so the full definition follows as an ALTER
        // in phase 2, when all members of the cycle have at least their declarations.
        if (entry->Kind == dskCreate && create.match(entry->Text).hasMatch()) {
            entry->Text.replace(create, QStringLiteral("ALTER PROCEDURE"));
            entry->Phase = 2;
        } else if (entry->Kind == dskAlter && entry->Phase == 1) {
            // An alteration of an existing procedure moves from phase 1 to phase 2. Comments and
            // grants are in phase 2 already and are not touched.
            entry->Phase = 2;
        }
    }
    // A script that already starts with this stub gets no second one, so marking the same item
    // again is harmless.
    if (!stub.isEmpty() && script.Item(0)->Text != stub)
        script.Insert(0, stub, dskCreate, 0, 0);
}

bool TIbTriggerItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                     int32_t property, TMetaObject* destination)
{
    using T = TIFContextTrigger;
    static const TComparePropertyTable<T> table = {
        BodyProperty<T>(),
        Member<T>(cpAction, &T::GetEvents, TriggerEventsToText, &T::SetEvents),
        Member<T>(cpPosition, &T::GetPosition, AsNumber, &T::SetPosition),
        Member<T>(cpActive, &T::GetInactive, AsActive, &T::SetInactive),
        Member<T>(
            cpMessages, &T::GetMessageTexts,
            [](const QStringList& texts) { return texts.join(QStringLiteral(", ")); },
            &T::SetMessageTexts),
        Custom<T>(
            cpVariables, [](T* s) { return VariablesText(s); },
            [](T* s, T* d, const TdbcCompareItem*) { return VariablesText(s) == VariablesText(d); },
            [](T* s, T* d) { d->SetDeclare(s->GetDeclare()); }),
        Member<T>(cpHeader, &T::GetHeader, AsLines, &T::SetHeader),
        Member<T>(cpBefore, &T::GetBefore, AsYesNo, &T::SetBefore),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbModuleItem::CompareProperty(mode, source, text, property, destination);
}

// Declared variables as a comma-separated list, used for display and for agreement. The copy does
// not use it: there the whole declaration source is carried over.
QString TIbTriggerItem::VariablesText(TIFContextMetaItem* module)
{
    QStringList parts;
    if (TIFParameters* variables = module ? module->GetVariables() : nullptr)
        for (int32_t i = 0; i < variables->Count(); ++i) {
            QString text;
            variables->GetItem(i)->GetCreateSQL(text);
            parts << text.trimmed();
        }
    return CommaList(parts);
}

QString TIbTriggerItem::AlterFromDefinition(const QString& definition) const
{
    QString text = definition;
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+TRIGGER\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Rewritten as CREATE OR ALTER, which works whether or not the trigger exists. A definition
    // that already starts that way does not match the expression and stays unchanged.
    text.replace(create, QStringLiteral("CREATE OR ALTER TRIGGER"));
    return text;
}

// ---- columns

bool TIbFieldItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                   int32_t property, TMetaObject* destination)
{
    using T = TIFField;
    static const TComparePropertyTable<T> table = {
        // Only a column's own type counts; a domain's type is the domain's.
        Custom<T>(
            cpType, [](T* s) { return s->HasImplicitDomain() ? s->GetTypeText() : QString(); },
            [](T* s, T* d, const TdbcCompareItem* item) {
                // Two columns on named domains agree here whatever the types of the domains are; a
                // difference shows in the domain property or in the domains themselves. If at
                // least one has its own type, the types are compared.
                if (!s->HasImplicitDomain() && !d->HasImplicitDomain())
                    return true;
                TIFDatabase* sd = s->GetIFDatabase();
                TIFDatabase* dd = d->GetIFDatabase();
                const bool view = item->GetKind() == ckViewField;
                // For view fields the flag is cleared on both types first and then read again
                // below, so it can still be on just where the type itself demands it. The flags
                // are not put back afterwards.
                if (view) {
                    s->FieldType()->SetCharsetRequiredFlag(false);
                    d->FieldType()->SetCharsetRequiredFlag(false);
                }
                const bool required = view && (s->FieldType()->GetCharsetRequired() ||
                                               d->FieldType()->GetCharsetRequired());
                // The scopes act if one of the types needs its character set named; otherwise both
                // get null and the options stay untouched.
                TOptionsScope a(required ? sd : nullptr, odoCharsetRequired);
                TOptionsScope b(required && dd != sd ? dd : nullptr, odoCharsetRequired);
                return s->FieldType()->SameType(d->FieldType());
            },
            [](T* s, T* d) { d->FieldType()->AssignThroughSetters(s->FieldType()); }),
        Member<T>(cpNotNull, &T::NotNull, AsYesNo, &T::SetNotNull),
        // A system domain is the column's own type: it never differs nor is copied.
        Custom<T>(
            cpDomain,
            [](T* s) {
                return DomainIsSystemName(s->Domain()) ? QString() : AnsiToWide(s->Domain());
            },
            [](T* s, T* d, const TdbcCompareItem*) {
                // Looks at the source's domain alone. A source column on a system domain agrees
                // with a destination on a named domain, and the type property, which applies as
                // soon as one side has its own type, has to show the difference.
                return s->Domain() == d->Domain() || DomainIsSystemName(s->Domain());
            },
            [](T* s, T* d) {
                if (!DomainIsSystemName(s->Domain()))
                    d->SetDomain(s->Domain());
            }),
        // BLOB collations and two default collations never differ.
        Custom<T>(
            cpCollation, [](T* s) { return AnsiToWide(s->Collate()); },
            [](T* s, T* d, const TdbcCompareItem*) {
                const bool blob = s->FieldType()->DataType() == ibftBlob ||
                                  d->FieldType()->DataType() == ibftBlob;
                // Ids of 0 and below stand for the default collation. Ids 0 and -1 agree for that
                // reason, while 0 and 5 are decided by the collation names.
                return blob || (s->CollateID() <= 0 && d->CollateID() <= 0) ||
                       s->Collate() == d->Collate();
            },
            [](T* s, T* d) {
                // Name and id are copied together so that the destination does not end up with the
                // name of one collation and the id of another.
                d->SetCollate(s->Collate());
                d->SetCollateID(s->CollateID());
            }),
        Member<T>(cpPosition, &T::Pos, AsNumber, &T::SetPos),
        Member<T>(cpDefaultValue, &T::GetDefaultValue, AsIs, &T::SetDefaultValue),
        Member<T>(cpComputedBy, &T::ComputedBy, Blanked, &T::SetComputedBy),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbCompareItem::CompareProperty(mode, source, text, property, destination);
}

void TIbFieldItem::GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    auto* field = qobject_cast<TIFField*>(object);
    if (!field)
        return;
    // Queues in the field's extra sequence, whereas the alteration below uses the compile
    // sequence. Reading the wrong one would give an empty script.
    field->GetAddSQL();
    AppendStatements(sequence, field->GetExtraSequence());
    field->GetExtraSequence()->Clear();
    if (!field->GetCommentText().isEmpty())
        AddStatement(sequence, 149, field->GetCommentStatement(false),
                     AnsiToWide(field->GetName()));
}

void TIbFieldItem::GetAlterStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    auto* field = qobject_cast<TIFField*>(object);
    if (!field)
        return;
    field->GetCompileSequence()->Clear();
    field->GetAlterSQL();
    AppendStatements(sequence, field->GetCompileSequence());
    field->GetCompileSequence()->Clear();
    // The comment is not part of the column's alteration and is added if it was among the
    // modifications. The list is read here, before the modifications are cleared.
    if (field->ModifyList().HasKind(TIFField::mkFieldComment))
        AddStatement(sequence, 149, field->GetCommentStatement(false),
                     AnsiToWide(field->GetName()));
    field->ClearModifications(false);
}

QString TIbFieldItem::GetDropStatement(TMetaObject* object)
{
    auto* field = qobject_cast<TIFField*>(object);
    return field ? field->GetDropSQL() : QString();
}

void TIbFieldItem::AddDropScript(TMetaObject* object, int32_t side, bool recreate)
{
    // A view field cannot be dropped alone; it goes with the definition of its view. The same test
    // stops the alteration and copy scripts of view fields.
    if (GetKind() == ckField)
        TIbCompareItem::AddDropScript(object, side, recreate);
}

namespace {

// Foreign keys are dropped before the keys they may refer to.
int32_t DroppedKeyOrder(TMetaObject* column, const QString& sql)
{
    // Takes the constraint's name out of the statement, with or without quotes: both DROP
    // CONSTRAINT FK_A and DROP CONSTRAINT "FK_A" give FK_A.
    static const QRegularExpression drop(QStringLiteral("DROP\\s+CONSTRAINT\\s+\"?([^\";\\s]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = drop.match(sql);
    auto* field = qobject_cast<TIFField*>(column);
    // From the column to its collection and on to the table that owns it, as the constraint has to
    // be looked up among the table's constraints.
    auto* table = field && field->GetCollection()
                      ? qobject_cast<TIFTable*>(field->GetCollection()->GetOwner())
                      : nullptr;
    // Without a name or a table the statement is treated as the drop of an ordinary key.
    if (!match.hasMatch() || !table)
        return 2;
    TIFConstraint* constraint =
        table->GetConstraints()->FindByName(match.captured(1).toUtf8(), ibctUnknown);
    // A foreign key gets 3 and any other or unknown constraint 2, so the drop of a foreign key can
    // be put before that of the key it refers to.
    return constraint && constraint->GetConstraintType() == ibctForeign ? 3 : 2;
}

} // namespace

void TIbFieldItem::AddAlterScript(TMetaObject* object, int32_t side)
{
    if (GetKind() != ckField || !object)
        return;
    TIFCompileSequence sequence(nullptr);
    {
        TOptionsScope scope(CompareObjectDatabase(object), {});
        // Altering a column can yield more than the column's own statement: the keys on it may be
        // dropped and made again, which is why each statement is placed by its kind below.
        GetAlterStatements(object, sequence);
    }
    // The keys dropped and made again around a type change are halves of a
    // drop-and-create: the drops go with the other drops, the creations after
    // every column is altered (keys before what refers to them).
    static const QRegularExpression key(QStringLiteral("\\b(UNIQUE|PRIMARY\\s+KEY)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (int64_t i = 0; i < sequence.Count(); ++i) {
        const TIFCompileStatement* statement = sequence.GetStatement(i);
        const QString sql = Terminated(statement->GetSQLText());
        const int32_t kind = statement->GetKind();
        if (kind == TIFConstraint::sDroppingConstraint)
            Script(side).Add(sql, dskRecreate, 1, DroppedKeyOrder(object, sql));
        else if (kind == TIFConstraint::sCreatingConstraint)
            Script(side).Add(sql, dskRecreate, 1, key.match(sql).hasMatch() ? 4 : 1);
        else
            Script(side).Add(sql, dskAlter, kind == 149 ? 2 : 1, GetAlterOrder());
    }
}

void TIbFieldItem::AddCopyScript(TMetaCollection* collection, TMetaObject* source, int32_t side,
                                 const QString& schema, bool recreate)
{
    if (GetKind() != ckField)
        return;
    TIbCompareItem::AddCopyScript(collection, source, side, schema, recreate);
    // A new column goes to the end: its position is set again after all columns exist.
    auto* field = qobject_cast<TIFField*>(source);
    TIFDatabase* database = field ? field->GetIFDatabase() : nullptr;
    // The position statement is written for servers that support dialects; on others the new
    // column stays at the end.
    if (!field || !database || !database->SupportsDialects())
        return;
    // Servers of kind 2 get a number one higher than the stored position, so a stored 3 is written
    // as POSITION 4 there and as POSITION 3 elsewhere. Phase 2 makes sure that the columns created
    // before it are in place.
    Script(side).Add(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3;")
                         .arg(QuoteName(database, AnsiToWide(field->OwnerName())),
                              QuoteName(database, AnsiToWide(field->GetName())))
                         .arg(field->Pos() + (database->GetServerKind() == 2 ? 1 : 0)),
                     dskAlter, 2, GetAlterOrder());
}

// ---- indices

int32_t TIbIndexItem::GetStatementOrder(int32_t statementKind, const QString& sql, int32_t) const
{
    // Creations get 1, drops 2 and everything else, such as comments, 0. The default order of the
    // caller is not used.
    return statementKind == TIFIndex::sCreatingIndex   ? 1
           : statementKind == TIFIndex::sDroppingIndex ? 2
                                                       : 0;
}

bool TIbIndexItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                   int32_t property, TMetaObject* destination)
{
    using T = TIFIndex;
    static const TComparePropertyTable<T> table = {
        Custom<T>(
            cpUnique, [](T* s) { return YesNo(s->IsUnique()); },
            [](T* s, T* d, const TdbcCompareItem*) { return s->IsUnique() == d->IsUnique(); },
            [](T* s, T* d) {
                // Returns before anything is marked, so an index whose uniqueness already agrees
                // does not get an alteration from this property.
                if (s->IsUnique() == d->IsUnique())
                    return;
                d->SetUnique(s->IsUnique());
                // Marks the index as altered, so the change of uniqueness is among its
                // modifications when its statements are written.
                d->AddModification(mkAltered);
            }),
        Member<T>(cpActive, &T::Inactive, AsActive, &T::SetInactive),
        Member<T>(
            cpFields, &T::FieldList,
            [](const QStringList& fields) { return fields.join(QLatin1Char(',')); },
            &T::SetFieldList),
        Custom<T>(
            cpSortingType, [](T* s) { return s->GetSortOrderName(); },
            [](T* s, T* d, const TdbcCompareItem*) { return s->Desc() == d->Desc(); },
            [](T* s, T* d) { d->SetDesc(s->Desc()); }),
        Member<T>(cpExpresson, &T::ExpressionValue, AsIs, &T::SetExpressionValue),
    };
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbCompareItem::CompareProperty(mode, source, text, property, destination);
}

void TIbIndexItem::GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    auto* index = qobject_cast<TIFIndex*>(object);
    if (!index)
        return;
    index->GetCreateSQL();
    AppendStatements(sequence, index->GetExtraSequence());
    index->GetExtraSequence()->Clear();
    if (!index->GetCommentText().isEmpty())
        AddStatement(sequence, 149, index->GetCommentStatement(false),
                     AnsiToWide(index->GetName()));
}

void TIbIndexItem::GetAlterStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    auto* index = qobject_cast<TIFIndex*>(object);
    if (!index)
        return;
    // The same sequence as for columns: empty the queue, let the index fill it, read it, empty it,
    // and clear the modifications after the comment has been checked.
    index->GetCompileSequence()->Clear();
    index->GetAlterSQL();
    AppendStatements(sequence, index->GetCompileSequence());
    index->GetCompileSequence()->Clear();
    if (index->ModifyList().HasKind(TIFIndex::mkIndexComment))
        AddStatement(sequence, 149, index->GetCommentStatement(false),
                     AnsiToWide(index->GetName()));
    index->ClearModifications(false);
}

QString TIbIndexItem::GetDropStatement(TMetaObject* object)
{
    auto* index = qobject_cast<TIFIndex*>(object);
    return index ? index->GetDropSQL() : QString();
}

// ---- constraints

bool TIbConstraintItem::IsKey() const
{
    // The master's constraint decides and the target's is used if there is none. If the two have
    // different types, the item is classed by the master's.
    const auto* c = qobject_cast<const TIFConstraint*>(Object(0) ? Object(0) : Object(1));
    return c && (c->GetConstraintType() == ibctPrimary || c->GetConstraintType() == ibctUnique);
}

bool TIbConstraintItem::IsForeign() const
{
    const auto* c = qobject_cast<const TIFConstraint*>(Object(0) ? Object(0) : Object(1));
    return c && c->GetConstraintType() == ibctForeign;
}

int32_t TIbConstraintItem::GetCreateOrder() const
{
    // Keys get 4 and foreign keys 1, so a primary or unique key can be there before a foreign key
    // refers to it. Checks depend on neither and get 0.
    return IsKey() ? 4 : IsForeign() ? 1 : 0;
}

int32_t TIbConstraintItem::GetDropOrder() const
{
    return IsKey() || IsForeign() ? 2 : 0;
}

int32_t TIbConstraintItem::GetStatementOrder(int32_t statementKind, const QString& sql,
                                             int32_t) const
{
    // Statement kind 39 gets the same number as GetCreateOrder and kind 40 the same as
    // GetDropOrder, so a constraint is placed alike whether the number comes from the item or from
    // its statement. Other kinds get 0.
    if (IsKey())
        return statementKind == 39 ? 4 : statementKind == 40 ? 2 : 0;
    if (IsForeign())
        return statementKind == 39 ? 1 : statementKind == 40 ? 2 : 0;
    return 0;
}

bool TIbConstraintItem::CompareProperty(int32_t mode, TMetaObject* source, QString& text,
                                        int32_t property, TMetaObject* destination)
{
    using T = TIFConstraint;
    // Key, foreign-key and check properties through the constraint's own class.
    static const TComparePropertyTable<T> table = {
        Custom<T>(
            cpType, [](T* s) { return ConstraintTypeText(s->GetConstraintType()); },
            [](T* s, T* d, const TdbcCompareItem*) {
                // There is no copy for the type: a constraint cannot turn into another kind, and
                // AddAlterScript makes it again from the source.
                return s->GetConstraintType() == d->GetConstraintType();
            }),
        SubclassMember<T, TIFKey>(cpFields, &TIFKey::KeyFields, CommaList, &TIFKey::SetKeyFields),
        SubclassMember<T, TIFForeign>(cpDeleteAction, &TIFForeign::DeleteRule, RuleText,
                                      &TIFForeign::SetDeleteRule),
        SubclassMember<T, TIFForeign>(cpUpdateAction, &TIFForeign::UpdateRule, RuleText,
                                      &TIFForeign::SetUpdateRule),
        SubclassMember<T, TIFForeign>(cpRefFields, &TIFForeign::RefFields, CommaList,
                                      &TIFForeign::SetRefFields),
        SubclassMember<T, TIFForeign>(cpRefTableName, &TIFForeign::RefTableName, AsWide,
                                      &TIFForeign::SetRefTableName),
        SubclassMember<T, TIFCheck>(cpCheckSource, &TIFCheck::GetCheckSource, Blanked,
                                    &TIFCheck::SetCheckSource),
    };
    // Two names the servers made agree whatever they are.
    if (property == cpName && mode == 1) {
        auto* s = qobject_cast<T*>(source);
        auto* d = qobject_cast<T*>(destination);
        // Both names must come from the server. A system name against a name given by a user goes
        // on to the normal comparison and differs.
        if (s && d && s->HasSystemName() && d->HasSystemName()) {
            text = QStringLiteral("T");
            return true;
        }
    }
    return CompareByTable(table, this, mode, source, text, property, destination) ||
           TIbCompareItem::CompareProperty(mode, source, text, property, destination);
}

void TIbConstraintItem::GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence)
{
    auto* constraint = qobject_cast<TIFConstraint*>(object);
    if (!constraint)
        return;
    constraint->GetCreateSQL();
    AppendStatements(sequence, constraint->GetExtraSequence());
    constraint->GetExtraSequence()->Clear();
}

QString TIbConstraintItem::GetDropStatement(TMetaObject* object)
{
    auto* constraint = qobject_cast<TIFConstraint*>(object);
    return constraint ? constraint->GetDropSQL() : QString();
}

void TIbConstraintItem::AddAlterScript(TMetaObject* object, int32_t side)
{
    // Dropped and made again from the source, also when the type changed.
    TMetaObject* source = Object(side);
    if (!object || !source)
        return;
    // The drop is written from the destination's constraint, whose name is the one that exists
    // there, and the creation from the source's. Both are marked as halves of a recreation.
    AddDropScript(object, side, true);
    AddObjectScript(source, side, true);
    // The creation already contains the copied values, so the pending modifications are thrown
    // away and not written as further changes.
    if (auto* constraint = qobject_cast<TIFConstraint*>(object))
        constraint->ClearModifications(false);
}

// ---- collections

namespace {

// What a constraint states, without its name.
QString ConstraintSignature(TIFConstraint* constraint)
{
    // Field order and the spelling of a check count, as the texts are compared literally. Two
    // foreign keys on A,B to the same table and fields with the same rules give the same signature
    // whatever their names are; on B,A the signature is another one.
    QStringList parts{QString::number(constraint->GetConstraintType())};
    if (auto* key = qobject_cast<TIFKey*>(constraint))
        parts << key->KeyFields().join(QLatin1Char(','));
    if (auto* foreign = qobject_cast<TIFForeign*>(constraint))
        parts << AnsiToWide(foreign->RefTableName()) << foreign->RefFields().join(QLatin1Char(','))
              << QString::number(foreign->UpdateRule()) << QString::number(foreign->DeleteRule());
    if (auto* check = qobject_cast<TIFCheck*>(constraint))
        parts << check->GetCheckSource();
    return parts.join(QLatin1Char('|'));
}

} // namespace

void TdbcIbCompareItemsCollection::PrepareScratchFrom(int32_t side)
{
    PrepareScratchOf(SideCollection(side));
}

void TdbcIbCompareItemsCollection::PrepareScratch()
{
    // The master's collection is preferred, and the target's serves if there is no master.
    PrepareScratchFrom(MasterCollection ? 0 : 1);
}

TMetaObject* TIbConstraintItemCollection::FindMatch(TMetaObject* object,
                                                    TdbcCompareItemsCollection*, const QString&)
{
    auto* constraint = qobject_cast<TIFConstraint*>(object);
    if (!constraint)
        return nullptr;
    // The side of the object is found by looking for it among the master's objects; an object not
    // found there is taken to be the target's. The search then runs over the opposite side.
    const bool fromMaster = SideObjects(0).contains(object);
    const QList<TMetaObject*>& other = SideObjects(fromMaster ? 1 : 0);
    for (TMetaObject* candidate : other) {
        auto* c = qobject_cast<TIFConstraint*>(candidate);
        if (!c)
            continue;
        // A table has at most one primary key, so two primary keys pair whatever their names are.
        // Other constraints pair by name even if their types differ, and such a pair is then
        // dropped and made again.
        if (constraint->GetConstraintType() == ibctPrimary) {
            if (c->GetConstraintType() == ibctPrimary)
                return c;
        } else if (c->GetConstraintType() != ibctPrimary &&
                   NamesEqual(c->GetName(), constraint->GetName())) {
            return c;
        }
    }
    // Server-generated names differ from database to database: such constraints
    // pair by their definition.
    if (constraint->GetConstraintType() == ibctPrimary || !constraint->HasSystemName())
        return nullptr;
    // The second pass comes after all names have been tried, so an equal name wins over an equal
    // definition. Both constraints must have system names, so one named by a user is not paired
    // with a nameless one.
    for (TMetaObject* candidate : other) {
        auto* c = qobject_cast<TIFConstraint*>(candidate);
        if (c && c->HasSystemName() && c->GetConstraintType() == constraint->GetConstraintType() &&
            ConstraintSignature(c) == ConstraintSignature(constraint))
            return c;
    }
    return nullptr;
}

void TIbConstraintItemCollection::PrepareScratch()
{
    // An earlier scratch collection is released before the pointer is overwritten. The new one
    // holds one constraint of each type, and the unique one serves as the scratch object.
    FreeScratch();
    auto* constraints = new TIFConstraints(nullptr);
    FScratchCollection = constraints;
    constraints->AddConstraint(ibctCheck);
    constraints->AddConstraint(ibctForeign);
    constraints->AddConstraint(ibctPrimary);
    FScratchObject = constraints->AddConstraint(ibctUnique);
}

TdbcCompareItemsCollection* TdbcIbCompareCollectionsList::Add(TdbcCompareItemClass itemClass,
                                                              uint8_t kind,
                                                              TCollectionFactory collectionClass,
                                                              TMetaCollection* target,
                                                              TMetaCollection* master)
{
    // A caller without a factory of its own gets the flavour's collection class. The constraints
    // of a table pass one, and it is left as it is.
    if (!collectionClass)
        collectionClass = [](TdbcCompareItemClass c,
                             QObject* owner) -> TdbcCompareItemsCollection* {
            return new TdbcIbCompareItemsCollection(c, owner);
        };
    return TdbcCompareCollectionsList::Add(itemClass, kind, collectionClass, target, master);
}

// ---- factory and comparer

TdbcCompareItemClass TIbComparerClassFactory::GetItemClass(const QMetaObject* metadataClass) const
{
    return ItemClassOfKind(GetKind(metadataClass));
}

uint8_t TIbComparerClassFactory::GetKind(const QMetaObject* metadataClass) const
{
    // 0 is the answer for no kind at all, for a null class as well as for an unregistered one;
    // ItemClassOfKind gives an empty item class for a kind it does not know.
    if (!metadataClass)
        return 0;
    // Exact classes first, then the constraint descendants.
    for (const auto& [kind, registration] : KindRegistry())
        if (registration.MetadataClass == metadataClass)
            return kind;
    // Keys, foreign keys and checks have classes of their own below TIFConstraint, and they all
    // share one kind. The exact search comes first, so a descendant registered separately keeps
    // its own kind.
    if (InheritsClass(metadataClass, &TIFConstraint::staticMetaObject))
        return ckConstraint;
    return 0;
}

TdbcCompareItemClass TIbComparerClassFactory::ItemClassOfKind(uint8_t kind)
{
    const auto it = KindRegistry().find(kind);
    return it == KindRegistry().end() ? TdbcCompareItemClass() : it->second.ItemClass;
}

void TIbComparerClassFactory::RegisterKindItemClass(uint8_t kind, const QMetaObject* metadataClass,
                                                    TdbcCompareItemClass itemClass)
{
    // Replaces an existing entry of the same kind, and does so for every later lookup in the
    // program, as the registry is shared.
    KindRegistry()[kind] = {metadataClass, std::move(itemClass)};
}

std::unique_ptr<TComparerClassFactory> TIbObjectsComparer::CreateClassFactory()
{
    return std::make_unique<TIbComparerClassFactory>();
}

TObjectsComparer::TCollectionFactory TIbObjectsComparer::GetItemsCollectionClass()
{
    // The collection is created with the given owner, which by Qt's rules for parents is
    // responsible for deleting it.
    return [](TdbcCompareItemClass itemClass, QObject* owner) -> TdbcCompareItemsCollection* {
        return new TdbcIbCompareItemsCollection(itemClass, owner);
    };
}

std::unique_ptr<TdbcCompareOptions> TIbObjectsComparer::CreateOptions()
{
    return std::make_unique<TnewIbCompareOptions>();
}

} // namespace harlock
