/*
 * Declares a tree of name and body templates for database objects, reports and favorites, with two
 * functions that turn a template into a finished text or name. Groups expose their texts as Qt
 * properties, and nested groups as pointer properties whose setters assign into the existing
 * object. Apart from the table groups, nested groups are plain members; the table groups are
 * pointers filled by Create, because derived classes choose their type through virtual factories.
 * Texts are empty until SetDefaults or an assignment fills them. The order of use is construction,
 * Create, then SetDefaults.
 */
#pragma once

#include "settings/OptionsGroup.h"

#include <QString>

#include <functional>

namespace harlock {

// Replaces every occurrence of macro (case-sensitive) by value.
QString ReplaceTemplateMacro(const QString& text, const QString& macro, const QString& value);
// A unique name from a "[num_for_dup]" template: the template without the
// macro when that is free, else the macro replaced by 1, 2, ... (a template
// without the macro gets the number appended); an empty template counts as
// "report" + number.
QString MakeNumberedName(const QString& templateText, const std::function<bool(const QString&)>& isTaken);

// A name template.
class TBaseItemTemplates : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(QByteArray Name READ GetName WRITE SetName)
public:
    using TOptionsGroup::TOptionsGroup;
    // Empty, so Name keeps its value; derived classes that have a default override this.
    void SetDefaults() override {}
    QByteArray GetName() const { return FName; }
    // The text is kept with its macros; nothing is expanded here.
    void SetName(const QByteArray& text) { FName = text; }

private:
    // Held as bytes, while MakeNumberedName takes a QString, so a caller has to convert.
    QByteArray FName;
};

// A name and a body template.
class TBaseItemWithBodyTemplates : public TBaseItemTemplates {
    Q_OBJECT
    Q_PROPERTY(QString Body MEMBER Body)
public:
    using TBaseItemTemplates::TBaseItemTemplates;
    // SQL text with bracketed macros such as [Name]; the defaults separate their lines with CR LF.
    QString Body;
};

// The names that table kinds share. TBaseTableTemplates creates this class itself, while
// TTableTemplates puts the fuller TTableSubItemTemplates in its place.
class TBaseTableSubItemTemplates : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(QByteArray IndexName MEMBER IndexName)
    Q_PROPERTY(QByteArray FieldName MEMBER FieldName)
public:
    using TOptionsGroup::TOptionsGroup;
    // Leaves both names as they are; TTableSubItemTemplates fills them in its own version.
    void SetDefaults() override {}
    QByteArray IndexName;
    QByteArray FieldName;
};

// Templates for a column numbered by a generator: the trigger, the generator and a procedure that
// returns the next value. The default names use both [OwnerName] and [FieldName], so two columns
// of one table get different names.
class TAutoIncTemplates : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(QByteArray TriggerName MEMBER TriggerName)
    Q_PROPERTY(QString TriggerBody MEMBER TriggerBody)
    Q_PROPERTY(QByteArray GenName MEMBER GenName)
    Q_PROPERTY(QByteArray ProcName MEMBER ProcName)
    Q_PROPERTY(QString ProcBody MEMBER ProcBody)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;
    QByteArray TriggerName;
    // Refers to the generator as [GeneratorName], so the generator's name must be settled before
    // this text can be filled in.
    QString TriggerBody;
    QByteArray GenName;
    QByteArray ProcName;
    // Hands the new number back in NEW_VALUE and has the same [GeneratorName] macro as the
    // trigger.
    QString ProcBody;
};

// Trigger names of a table or view by trigger type.
class TTriggerTemplates : public TBaseItemWithBodyTemplates {
    Q_OBJECT
    Q_PROPERTY(QByteArray BeforeInsertName MEMBER BeforeInsertName)
    Q_PROPERTY(QByteArray AfterInsertName MEMBER AfterInsertName)
    Q_PROPERTY(QByteArray BeforeUpdateName MEMBER BeforeUpdateName)
    Q_PROPERTY(QByteArray AfterUpdateName MEMBER AfterUpdateName)
    Q_PROPERTY(QByteArray BeforeDeleteName MEMBER BeforeDeleteName)
    Q_PROPERTY(QByteArray AfterDeleteName MEMBER AfterDeleteName)
    Q_PROPERTY(QByteArray CursorName MEMBER CursorName)
    Q_PROPERTY(QByteArray VariableName MEMBER VariableName)
public:
    using TBaseItemWithBodyTemplates::TBaseItemWithBodyTemplates;
    // Leaves Name as it is.
    void SetDefaults() override;
    // Types 0-5: before/after insert, update, delete; empty otherwise.
    QByteArray TriggerName(int32_t type) const;

    // TriggerName picks among these six. The default endings give the time and then the operation,
    // so "[OwnerName]_BU" is before update.
    QByteArray BeforeInsertName;
    QByteArray AfterInsertName;
    QByteArray BeforeUpdateName;
    QByteArray AfterUpdateName;
    QByteArray BeforeDeleteName;
    QByteArray AfterDeleteName;
    // The defaults of these two hold no macro, so MakeNumberedName would append its number:
    // NEW_CURSOR, then NEW_CURSOR1.
    QByteArray CursorName;
    QByteArray VariableName;
};

// Adds constraint names and two nested groups to the index and field names of the base. The
// property types carry the namespace because Qt's meta-object compiler records type names as they
// are written.
class TTableSubItemTemplates : public TBaseTableSubItemTemplates {
    Q_OBJECT
    Q_PROPERTY(QByteArray PrimaryName MEMBER PrimaryName)
    Q_PROPERTY(QByteArray ForeignName MEMBER ForeignName)
    Q_PROPERTY(QByteArray CheckName MEMBER CheckName)
    Q_PROPERTY(QByteArray UniqueName MEMBER UniqueName)
    Q_PROPERTY(harlock::TAutoIncTemplates* AutoInc READ GetAutoInc WRITE SetAutoInc)
    Q_PROPERTY(harlock::TTriggerTemplates* Triggers READ GetTriggers WRITE SetTriggers)
public:
    explicit TTableSubItemTemplates(QObject* parent = nullptr);
    void SetDefaults() override;
    // The address of a member: it is valid as long as this object lives and must not be deleted.
    TAutoIncTemplates* GetAutoInc() { return &AutoInc; }
    // Assigns into the member, so a pointer from GetAutoInc keeps pointing to the group in use.
    void SetAutoInc(TAutoIncTemplates* value) { AutoInc.Assign(value); }
    TTriggerTemplates* GetTriggers() { return &Triggers; }
    void SetTriggers(TTriggerTemplates* value) { Triggers.Assign(value); }

    // With ORDERS for [OwnerName] the defaults of these four give PK_ORDERS, FK_ORDERS, CHK_ORDERS
    // and UQ_ORDERS.
    QByteArray PrimaryName;
    QByteArray ForeignName;
    QByteArray CheckName;
    QByteArray UniqueName;
    // Both groups get this object as their parent in the constructor, so they must stay members
    // held by value.
    TAutoIncTemplates AutoInc;
    TTriggerTemplates Triggers;
};

// Table templates whose sub-items come from a virtual factory. Until Create has run, GetSubItems
// returns null, SetSubItems does nothing and SetDefaults sets the name alone.
class TBaseTableTemplates : public TBaseItemTemplates {
    Q_OBJECT
    Q_PROPERTY(harlock::TBaseTableSubItemTemplates* SubItems READ GetSubItems WRITE SetSubItems)
public:
    using TBaseItemTemplates::TBaseItemTemplates;
    void Create() override;
    void SetDefaults() override;
    // Called by Create, which takes ownership, so an override must return a new object that has no
    // other owner.
    virtual TBaseTableSubItemTemplates* CreateSubItemTemplates();
    TBaseTableSubItemTemplates* GetSubItems() const { return FSubItems; }
    void SetSubItems(TBaseTableSubItemTemplates* value);

private:
    // Set once, by Create, and owned as a child object; later changes go into the object and leave
    // the pointer alone.
    TBaseTableSubItemTemplates* FSubItems = nullptr;
};

// The kind of table templates that TTemplates creates, with NEW_TABLE as the default name.
class TTableTemplates : public TBaseTableTemplates {
    Q_OBJECT
public:
    using TBaseTableTemplates::TBaseTableTemplates;
    void SetDefaults() override;
    TBaseTableSubItemTemplates* CreateSubItemTemplates() override;
    TTableSubItemTemplates* SubItemsEx() const
    {
        // The cast holds because FSubItems comes from CreateSubItemTemplates alone; an override in
        // a class derived from this one must keep returning a TTableSubItemTemplates or a
        // descendant. Before Create the result is null.
        return static_cast<TTableSubItemTemplates*>(GetSubItems());
    }
};

class TReportTemplates : public TBaseItemTemplates {
    Q_OBJECT
public:
    using TBaseItemTemplates::TBaseItemTemplates;
    // The macro marks where MakeNumberedName puts a number: New_Report, then New_Report1.
    void SetDefaults() override { SetName("New_Report[num_for_dup]"); }
};

class TFavoriteTemplates : public TBaseItemTemplates {
    Q_OBJECT
public:
    using TBaseItemTemplates::TBaseItemTemplates;
    void SetDefaults() override { SetName("New_Query[num_for_dup]"); }
};

class TFavoriteObjectTemplates : public TBaseItemTemplates {
    Q_OBJECT
public:
    using TBaseItemTemplates::TBaseItemTemplates;
    // No macro here, so MakeNumberedName would append the number: New_Favorite_Objects, then
    // New_Favorite_Objects1.
    void SetDefaults() override { SetName("New_Favorite_Objects"); }
};

// The server-independent templates.
class TBaseTemplates : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TBaseTableTemplates* Tables READ GetTables WRITE SetTables)
    Q_PROPERTY(harlock::TReportTemplates* Reports READ GetReports WRITE SetReports)
    Q_PROPERTY(harlock::TFavoriteTemplates* Favorites READ GetFavorites WRITE SetFavorites)
    Q_PROPERTY(harlock::TFavoriteObjectTemplates* FavoriteObjects READ GetFavoriteObjects WRITE
                   SetFavoriteObjects)
public:
    explicit TBaseTemplates(QObject* parent = nullptr);
    // Must run before SetDefaults, which passes over the tables while their pointer is null.
    void Create() override;
    void SetDefaults() override;
    // The hook by which TTemplates puts its own table kind under Tables; Create becomes the owner
    // of the result.
    virtual TBaseTableTemplates* CreateTableTemplates();

    TBaseTableTemplates* GetTables() const { return FTables; }
    // Assigns into the existing tables; null, the same object and a call before Create are
    // ignored.
    void SetTables(TBaseTableTemplates* value);
    TReportTemplates* GetReports() { return &Reports; }
    void SetReports(TReportTemplates* value) { Reports.Assign(value); }
    TFavoriteTemplates* GetFavorites() { return &Favorites; }
    void SetFavorites(TFavoriteTemplates* value) { Favorites.Assign(value); }
    TFavoriteObjectTemplates* GetFavoriteObjects() { return &FavoriteObjects; }
    void SetFavoriteObjects(TFavoriteObjectTemplates* value) { FavoriteObjects.Assign(value); }

    // These three exist as soon as the object does, so unlike the tables they can be used before
    // Create.
    TReportTemplates Reports;
    TFavoriteTemplates Favorites;
    TFavoriteObjectTemplates FavoriteObjects;

private:
    // Null until Create, then a child object that is deleted with this one.
    TBaseTableTemplates* FTables = nullptr;
};

// Names for the parts of a procedure. The defaults hold no macros, so they are the same whatever
// the procedure is called.
class TStoredProcSubItemTemplates : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(QByteArray InputParamName MEMBER InputParamName)
    Q_PROPERTY(QByteArray OutputParamName MEMBER OutputParamName)
    Q_PROPERTY(QByteArray VariableName MEMBER VariableName)
    Q_PROPERTY(QByteArray CursorName MEMBER CursorName)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;
    QByteArray InputParamName;
    QByteArray OutputParamName;
    QByteArray VariableName;
    QByteArray CursorName;
};

// Select, insert, update and delete procedures of a table.
class TSUIDTemplates : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(QByteArray TableSelectName MEMBER TableSelectName)
    Q_PROPERTY(QByteArray TableInsertName MEMBER TableInsertName)
    Q_PROPERTY(QByteArray TableUpdateName MEMBER TableUpdateName)
    Q_PROPERTY(QByteArray TableDeleteName MEMBER TableDeleteName)
    Q_PROPERTY(QString SelectBody MEMBER SelectBody)
    Q_PROPERTY(QString InsertBody MEMBER InsertBody)
    Q_PROPERTY(QString UpdateBody MEMBER UpdateBody)
    Q_PROPERTY(QString DeleteBody MEMBER DeleteBody)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override;
    // With ORDERS as the owner, the defaults of these four give ORDERS_S, ORDERS_I, ORDERS_U and
    // ORDERS_D.
    QByteArray TableSelectName;
    QByteArray TableInsertName;
    QByteArray TableUpdateName;
    QByteArray TableDeleteName;
    // By default whole CREATE PROCEDURE statements, unlike the trigger body of TTriggerTemplates,
    // which starts at BEGIN. [Name] stands for the procedure, [TableName] for the table, and the
    // rest for lists and clauses.
    QString SelectBody;
    QString InsertBody;
    QString UpdateBody;
    QString DeleteBody;
};

// Name and Body serve a single new procedure; SUIDTemplates holds separate names and bodies for
// the set made for a table.
class TStoredProcTemplates : public TBaseItemWithBodyTemplates {
    Q_OBJECT
    Q_PROPERTY(harlock::TStoredProcSubItemTemplates* SubItems READ GetSubItems WRITE SetSubItems)
    Q_PROPERTY(harlock::TSUIDTemplates* SUIDTemplates READ GetSUIDTemplates WRITE SetSUIDTemplates)
public:
    explicit TStoredProcTemplates(QObject* parent = nullptr);
    void SetDefaults() override;
    TStoredProcSubItemTemplates* GetSubItems() { return &SubItems; }
    void SetSubItems(TStoredProcSubItemTemplates* value) { SubItems.Assign(value); }
    TSUIDTemplates* GetSUIDTemplates() { return &SUIDTemplates; }
    void SetSUIDTemplates(TSUIDTemplates* value) { SUIDTemplates.Assign(value); }
    TStoredProcSubItemTemplates SubItems;
    TSUIDTemplates SUIDTemplates;
};

// A view's field name and triggers. It reuses TTriggerTemplates, so the defaults match those of
// table triggers, yet the two sets can be changed independently.
class TViewSubItemTemplates : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(QByteArray FieldName MEMBER FieldName)
    Q_PROPERTY(harlock::TTriggerTemplates* Triggers READ GetTriggers WRITE SetTriggers)
public:
    explicit TViewSubItemTemplates(QObject* parent = nullptr);
    void SetDefaults() override;
    TTriggerTemplates* GetTriggers() { return &Triggers; }
    void SetTriggers(TTriggerTemplates* value) { Triggers.Assign(value); }
    QByteArray FieldName;
    TTriggerTemplates Triggers;
};

// The updatable view of a table and its triggers.
class TUIDViewTemplates : public TBaseItemWithBodyTemplates {
    Q_OBJECT
    Q_PROPERTY(QByteArray TableInsertName MEMBER TableInsertName)
    Q_PROPERTY(QByteArray TableUpdateName MEMBER TableUpdateName)
    Q_PROPERTY(QByteArray TableDeleteName MEMBER TableDeleteName)
    Q_PROPERTY(QString InsertBody MEMBER InsertBody)
    Q_PROPERTY(QString UpdateBody MEMBER UpdateBody)
    Q_PROPERTY(QString DeleteBody MEMBER DeleteBody)
public:
    using TBaseItemWithBodyTemplates::TBaseItemWithBodyTemplates;
    void SetDefaults() override;
    // These three are trigger names, whatever their prefix suggests: the defaults end in _BI, _BU
    // and _BD.
    QByteArray TableInsertName;
    QByteArray TableUpdateName;
    QByteArray TableDeleteName;
    // By default whole CREATE TRIGGER statements that pass a change of the view on to the table.
    QString InsertBody;
    QString UpdateBody;
    QString DeleteBody;
};

// Name and Body serve an ordinary view; UIDTemplates has a name and body of its own for the
// updatable one.
class TViewTemplates : public TBaseItemWithBodyTemplates {
    Q_OBJECT
    Q_PROPERTY(harlock::TViewSubItemTemplates* SubItems READ GetSubItems WRITE SetSubItems)
    Q_PROPERTY(harlock::TUIDViewTemplates* UIDTemplates READ GetUIDTemplates WRITE SetUIDTemplates)
public:
    explicit TViewTemplates(QObject* parent = nullptr);
    void SetDefaults() override;
    TViewSubItemTemplates* GetSubItems() { return &SubItems; }
    void SetSubItems(TViewSubItemTemplates* value) { SubItems.Assign(value); }
    TUIDViewTemplates* GetUIDTemplates() { return &UIDTemplates; }
    void SetUIDTemplates(TUIDViewTemplates* value) { UIDTemplates.Assign(value); }
    TViewSubItemTemplates SubItems;
    TUIDViewTemplates UIDTemplates;
};

// One Body serves all five events, while each event has its own name. The default names hold no
// [OwnerName], since such a trigger belongs to the database and not to a table.
class TDBTriggerTemplates : public TBaseItemWithBodyTemplates {
    Q_OBJECT
    Q_PROPERTY(QByteArray ConnectName MEMBER ConnectName)
    Q_PROPERTY(QByteArray DisconnectName MEMBER DisconnectName)
    Q_PROPERTY(QByteArray StartName MEMBER StartName)
    Q_PROPERTY(QByteArray CommitName MEMBER CommitName)
    Q_PROPERTY(QByteArray RollbackName MEMBER RollbackName)
    Q_PROPERTY(QByteArray VariableName MEMBER VariableName)
    Q_PROPERTY(QByteArray CursorName MEMBER CursorName)
public:
    using TBaseItemWithBodyTemplates::TBaseItemWithBodyTemplates;
    // Leaves Name as it is.
    void SetDefaults() override;
    QByteArray ConnectName;
    QByteArray DisconnectName;
    QByteArray StartName;
    QByteArray CommitName;
    QByteArray RollbackName;
    QByteArray VariableName;
    QByteArray CursorName;
};

class TPackageTemplates : public TBaseItemWithBodyTemplates {
    Q_OBJECT
public:
    using TBaseItemWithBodyTemplates::TBaseItemWithBodyTemplates;
    // Fills Header as well, whereas an assignment from another group leaves Header as it was.
    void SetDefaults() override;
    // Not stored and not copied.
    QString Header;
};

// A name template with a fixed default.
class TNamedTemplates : public TBaseItemTemplates {
    Q_OBJECT
public:
    // Stores the default and leaves Name empty; the name appears with the first SetDefaults.
    explicit TNamedTemplates(const QByteArray& defaultName, QObject* parent = nullptr)
        : TBaseItemTemplates(parent), FDefault(defaultName)
    {
    }
    void SetDefaults() override { SetName(FDefault); }

private:
    // Not a property, so an assignment can change Name while the default to return to stays.
    QByteArray FDefault;
};

class TFunctionTemplates : public TBaseItemWithBodyTemplates {
    Q_OBJECT
public:
    using TBaseItemWithBodyTemplates::TBaseItemWithBodyTemplates;
    // Replaces both Name and Body, so edited texts are lost.
    void SetDefaults() override;
};

// The templates of every InterBase/Firebird object kind.
class TTemplates : public TBaseTemplates {
    Q_OBJECT
    Q_PROPERTY(harlock::TStoredProcTemplates* Procedures READ GetProcedures WRITE SetProcedures)
    Q_PROPERTY(harlock::TViewTemplates* Views READ GetViews WRITE SetViews)
    Q_PROPERTY(harlock::TBaseItemTemplates* Domains READ GetDomains WRITE SetDomains)
    Q_PROPERTY(harlock::TBaseItemTemplates* Exceptions READ GetExceptions WRITE SetExceptions)
    Q_PROPERTY(harlock::TBaseItemTemplates* Generators READ GetGenerators WRITE SetGenerators)
    Q_PROPERTY(harlock::TBaseItemTemplates* UDFs READ GetUDFs WRITE SetUDFs)
    Q_PROPERTY(harlock::TFunctionTemplates* Functions READ GetFunctions WRITE SetFunctions)
    Q_PROPERTY(harlock::TBaseItemTemplates* BlobFilters READ GetBlobFilters WRITE SetBlobFilters)
    Q_PROPERTY(harlock::TDBTriggerTemplates* DBTrigger READ GetDBTrigger WRITE SetDBTrigger)
    Q_PROPERTY(harlock::TBaseItemTemplates* EmbeddedUsers READ GetEmbeddedUsers WRITE SetEmbeddedUsers)
    Q_PROPERTY(harlock::TBaseItemTemplates* Users READ GetUsers WRITE SetUsers)
    Q_PROPERTY(harlock::TBaseItemTemplates* Roles READ GetRoles WRITE SetRoles)
    Q_PROPERTY(harlock::TBaseItemTemplates* Collations READ GetCollations WRITE SetCollations)
    Q_PROPERTY(harlock::TPackageTemplates* Packages READ GetPackages WRITE SetPackages)
public:
    explicit TTemplates(QObject* parent = nullptr);
    void SetDefaults() override;
    void Assign(TPersistent* source) override;
    TBaseTableTemplates* CreateTableTemplates() override;
    // Valid because Create takes the tables from CreateTableTemplates, which makes a
    // TTableTemplates here; null before Create.
    TTableTemplates* GetTableTemplates() const { return static_cast<TTableTemplates*>(GetTables()); }

// Defines the accessors that the properties above name. The setter skips null and the group itself
// and otherwise assigns into the member, so the address from the getter stays the same for the
// life of the object.
#define HARLOCK_TEMPLATE_GROUP(Type, Name)                                                         \
    Type* Get##Name() { return &Name; }                                                            \
    void Set##Name(Type* value)                                                                    \
    {                                                                                              \
        if (value && value != &Name)                                                               \
            Name.Assign(value);                                                                    \
    }
    // The first argument is the type that the property shows, which can be a base of the member's:
    // Domains is a TNamedTemplates reached as TBaseItemTemplates. SetDefaults is virtual, so the
    // fixed default is still found through that type.
    HARLOCK_TEMPLATE_GROUP(TStoredProcTemplates, Procedures)
    HARLOCK_TEMPLATE_GROUP(TViewTemplates, Views)
    HARLOCK_TEMPLATE_GROUP(TBaseItemTemplates, Domains)
    HARLOCK_TEMPLATE_GROUP(TBaseItemTemplates, Exceptions)
    HARLOCK_TEMPLATE_GROUP(TBaseItemTemplates, Generators)
    HARLOCK_TEMPLATE_GROUP(TBaseItemTemplates, UDFs)
    HARLOCK_TEMPLATE_GROUP(TFunctionTemplates, Functions)
    HARLOCK_TEMPLATE_GROUP(TBaseItemTemplates, BlobFilters)
    HARLOCK_TEMPLATE_GROUP(TDBTriggerTemplates, DBTrigger)
    HARLOCK_TEMPLATE_GROUP(TBaseItemTemplates, EmbeddedUsers)
    HARLOCK_TEMPLATE_GROUP(TBaseItemTemplates, Users)
    HARLOCK_TEMPLATE_GROUP(TBaseItemTemplates, Roles)
    HARLOCK_TEMPLATE_GROUP(TBaseItemTemplates, Collations)
    HARLOCK_TEMPLATE_GROUP(TPackageTemplates, Packages)
#undef HARLOCK_TEMPLATE_GROUP

    TStoredProcTemplates Procedures;
    TViewTemplates Views;
    // A group with nothing but a name needs no class of its own: the text in braces is what
    // SetDefaults puts into Name.
    TNamedTemplates Domains{"NEW_DOMAIN"};
    TNamedTemplates Exceptions{"NEW_EXCEPTION"};
    TNamedTemplates Generators{"NEW_GENERATOR"};
    TNamedTemplates UDFs{"NEW_UDF"};
    TFunctionTemplates Functions;
    TNamedTemplates BlobFilters{"NEW_BLOBFILTER"};
    TDBTriggerTemplates DBTrigger;
    TNamedTemplates EmbeddedUsers{"NEW_EMB_USER"};
    TNamedTemplates Users{"NEW_USER"};
    TNamedTemplates Roles{"NEW_ROLE"};
    TNamedTemplates Collations{"NEW_COLLATION"};
    TPackageTemplates Packages;
};

} // namespace harlock
