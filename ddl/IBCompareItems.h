#pragma once

#include "ddl/BaseCompareConsts.h"
#include "ddl/CompareModel.h"

#include <QList>
#include <QString>

#include <functional>

namespace harlock {

class TIBGrant;
class TIBGrants;
class TIFCompileSequence;
class TIFDatabase;
class TIFObjPermission;
class TIFContextMetaItem;
class TIFTable;
class TIFTriggers;
class TMetaItemsCollection;

// Compare kind codes of the InterBase/Firebird flavour.
enum : uint8_t {
    ckTable = 2,
    ckField = 3,
    ckIndex = 4,
    ckTrigger = 5,
    ckView = 7,
    ckProcedure = 8,
    ckUDF = 10,
    ckDBTrigger = 11,
    ckDomain = 48,
    ckGenerator = 50,
    ckException = 51,
    ckRole = 52,
    ckConstraint = 53,
    ckBlobFilter = 60,
    ckViewField = 61,
    ckViewTrigger = 63,
};

// Compared property identifiers of the flavour.
enum : int32_t {
    cpDescription = 1,
    cpType = 2,
    cpUnique = 13,
    cpFields = 25,
    cpNotNull = 28,
    cpDeleteAction = 29,
    cpUpdateAction = 30,
    cpLibraryName = 32,
    cpBody = 39,
    cpOwner = 41,
    cpRefFields = 47,
    cpAction = 86,
    cpArguments = 89,
    cpDomain = 93,
    cpCollation = 97,
    cpPosition = 100,
    cpActive = 101,
    cpMessages = 102,
    cpInputParams = 104,
    cpOutputParams = 105,
    cpValue = 106,
    cpEntryPoint = 107,
    cpName = 120,
    cpRoleMembers = 127,
    cpDefaultValue = 161,
    cpRefTableName = 174,
    cpGrants = 178,
    cpSortingType = 276,
    cpComputedBy = 380,
    cpCheckSource = 384,
    cpDeclare = 385,
    cpVariables = 386,
    cpHasResultset = 387,
    cpHeader = 388,
    cpExceptMessage = 390,
    cpOutputType = 391,
    cpInputType = 392,
    cpModuleName = 393,
    cpBefore = 394,
    cpExternalFile = 406,
    cpExpresson = 449,
};

// The texts of the kinds and properties of the flavour.
class TIFCompareConsts : public TBaseCompareConsts {
public:
    void GetObjectTypeInfo(uint8_t kind, QString& textKey, int32_t& imageIndex,
                           QString& listCaption, QString& caption) const override;
    void GetPropertyTypeInfo(uint16_t propertyId, QString& textKey, QString& caption) const override;
};
const TIFCompareConsts& IFCompareConsts();
// Registers the providers of the compare information tables over TIFCompareConsts.
void RegisterIFCompareInfoProviders();

// The options of an InterBase/Firebird comparison, with every kind and property
// of the flavour registered.
class TnewIbCompareOptions : public TdbcCompareOptions {
    Q_OBJECT
public:
    explicit TnewIbCompareOptions(QObject* parent = nullptr);
    // The kinds in the order they are registered.
    static const std::vector<uint8_t>& RegisteredKinds();
};

// What the flavour's items need of the comparison driver: each side's database,
// grants and collections.
class TIbCompareContext : public TdbcCompareContext {
    Q_OBJECT
public:
    using TdbcCompareContext::TdbcCompareContext;
    virtual TIFDatabase* SideDatabase(int32_t side) const = 0;
    // The database's grants, refreshed when due; nullptr when it has none.
    virtual TIBGrants* GetGrants(TIFDatabase* database) = 0;
};

// The triggers of a table: its own trigger collection, else one it holds as a child.
TIFTriggers* CompareTableTriggers(TIFTable* table);

// The database an object of the model belongs to, or none.
TIFDatabase* CompareObjectDatabase(TMetaObject* object);

// The compare item base of the flavour: statements of the object model turned into
// ordered script entries, and the privileges of the compared objects.
class TIbCompareItem : public TdbcCompareItem {
    Q_OBJECT
public:
    using TdbcCompareItem::TdbcCompareItem;

    // Order of a statement by its statement kind code.
    virtual int32_t GetStatementOrder(int32_t statementKind, const QString& sql,
                                      int32_t defaultOrder) const
    {
        return 0;
    }
    bool HasSubCollections() const override { return false; }

    void AddDropScript(TMetaObject* object, int32_t side, bool recreate) override;
    void AddAlterScript(TMetaObject* object, int32_t side) override;
    void AddCopyScript(TMetaCollection* collection, TMetaObject* source, int32_t side,
                       const QString& schema, bool recreate) override;
    void AddObjectScript(TMetaObject* object, int32_t side, bool recreate) override;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;

    // The grants that concern one object: each grantee with its entries on the object.
    struct TObjectGrant {
        TIBGrant* Grant = nullptr;
        QList<TIFObjPermission*> Entries;
    };
    using TObjectGrants = QList<TObjectGrant>;
    // False when the object's database has no grants collection.
    bool GetObjectGrants(TMetaObject* object, TObjectGrants& grants);
    QString GetGrantsText(const TObjectGrants& grants, const QString& objectName,
                          int32_t privilegeObjectKind) const;
    bool SameGrants(const TObjectGrants& source, const TObjectGrants& destination,
                    int32_t privilegeObjectKind, const QString& objectName) const;
    // GRANT and REVOKE statements that give the other side's object the
    // privileges of the side's object.
    QString GetGrantsScript(int32_t side);
    // The privilege object kind of the compared objects (1 tables and views,
    // 2 procedures); 0 for kinds without privileges.
    virtual int32_t PrivilegeObjectKind() const { return 0; }

protected:
    // Hooks of the object classes that do not queue their statements themselves.
    // The whole definition of the object as it is created on the destination.
    virtual void GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence);
    // The object's changes (after the properties were copied into it).
    virtual void GetAlterStatements(TMetaObject* object, TIFCompileSequence& sequence);
    virtual QString GetDropStatement(TMetaObject* object);
    // Adds the statements of a sequence as entries.
    void AddSequence(int32_t side, const TIFCompileSequence& sequence, uint8_t kind,
                     const std::function<uint8_t(int32_t)>& phase, int32_t defaultOrder);
    bool GrantsEnabled() const;
    // The kind of statement a text without a queued statement gets.
    virtual int32_t CreateStatementKind() const;
};

// Statements of the objects whose class queues them with an item interface.
class TIbMetaItemCompareItem : public TIbCompareItem {
    Q_OBJECT
public:
    using TIbCompareItem::TIbCompareItem;

protected:
    void GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence) override;
    void GetAlterStatements(TMetaObject* object, TIFCompileSequence& sequence) override;
    QString GetDropStatement(TMetaObject* object) override;
};

class TIbGeneratorItem : public TIbMetaItemCompareItem {
    Q_OBJECT
public:
    using TIbMetaItemCompareItem::TIbMetaItemCompareItem;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
};

class TIbExceptionItem : public TIbMetaItemCompareItem {
    Q_OBJECT
public:
    using TIbMetaItemCompareItem::TIbMetaItemCompareItem;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
};

class TIbRoleItem : public TIbMetaItemCompareItem {
    Q_OBJECT
public:
    using TIbMetaItemCompareItem::TIbMetaItemCompareItem;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
};

class TIbUDFItem : public TIbMetaItemCompareItem {
    Q_OBJECT
public:
    using TIbMetaItemCompareItem::TIbMetaItemCompareItem;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
};

class TIbBLOBFilterItem : public TIbMetaItemCompareItem {
    Q_OBJECT
public:
    using TIbMetaItemCompareItem::TIbMetaItemCompareItem;
    // Dropped and declared again: nothing depends on a filter, and servers that
    // keep their system tables read-only take no other change of one.
    void AddAlterScript(TMetaObject* object, int32_t side) override;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
};

// A table pair with its columns, constraints and indices.
class TIbTableItem : public TIbCompareItem {
    Q_OBJECT
public:
    using TIbCompareItem::TIbCompareItem;
    bool HasSubCollections() const override { return true; }
    void BuildSubCollections() override;
    int32_t GetStatementOrder(int32_t statementKind, const QString& sql,
                              int32_t defaultOrder) const override;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
    // The paired foreign keys of the table are dropped first, in their own items.
    void AddDropScript(TMetaObject* object, int32_t side, bool recreate) override;
    void AddAlterScript(TMetaObject* object, int32_t side) override;
    int32_t PrivilegeObjectKind() const override { return 1; }

protected:
    void GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence) override;
    QString GetDropStatement(TMetaObject* object) override;
};

// A column of a table (kind 3) or of a view (kind 61, never scripted).
class TIbFieldItem : public TIbCompareItem {
    Q_OBJECT
public:
    using TIbCompareItem::TIbCompareItem;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
    void AddDropScript(TMetaObject* object, int32_t side, bool recreate) override;
    void AddAlterScript(TMetaObject* object, int32_t side) override;
    void AddCopyScript(TMetaCollection* collection, TMetaObject* source, int32_t side,
                       const QString& schema, bool recreate) override;

protected:
    void GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence) override;
    void GetAlterStatements(TMetaObject* object, TIFCompileSequence& sequence) override;
    QString GetDropStatement(TMetaObject* object) override;
};

class TIbIndexItem : public TIbCompareItem {
    Q_OBJECT
public:
    using TIbCompareItem::TIbCompareItem;
    uint8_t GetPhase() const override { return 2; }
    int32_t GetCreateOrder() const override { return 1; }
    int32_t GetDropOrder() const override { return 2; }
    int32_t GetStatementOrder(int32_t statementKind, const QString& sql,
                              int32_t defaultOrder) const override;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;

protected:
    void GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence) override;
    void GetAlterStatements(TMetaObject* object, TIFCompileSequence& sequence) override;
    QString GetDropStatement(TMetaObject* object) override;
};

class TIbConstraintItem : public TIbCompareItem {
    Q_OBJECT
public:
    using TIbCompareItem::TIbCompareItem;
    int32_t GetCreateOrder() const override;
    int32_t GetDropOrder() const override;
    int32_t GetStatementOrder(int32_t statementKind, const QString& sql,
                              int32_t defaultOrder) const override;
    bool IsRenamedPair() const override { return Properties().Contains(cpName); }
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
    // A changed constraint is dropped and made again from the source.
    void AddAlterScript(TMetaObject* object, int32_t side) override;

protected:
    void GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence) override;
    QString GetDropStatement(TMetaObject* object) override;

private:
    bool IsKey() const;
    bool IsForeign() const;
};

// A domain: made before everything that uses it, dropped after.
class TIbDomainItem : public TIbMetaItemCompareItem {
    Q_OBJECT
public:
    using TIbMetaItemCompareItem::TIbMetaItemCompareItem;
    uint8_t GetPhase() const override { return 0; }
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
    // Made without its CHECK first; the CHECK (which may name tables) follows in
    // phase 1 after the tables.
    void AddObjectScript(TMetaObject* object, int32_t side, bool recreate) override;
};

// The texts of PSQL modules and views compared without comments and layout.
QString NormalizedSource(const QString& text);

// Views and triggers: a changed one is written again from the source's definition
// as its alteration.
class TIbModuleItem : public TIbMetaItemCompareItem {
    Q_OBJECT
public:
    using TIbMetaItemCompareItem::TIbMetaItemCompareItem;
    void AddAlterScript(TMetaObject* object, int32_t side) override;

protected:
    void GetCreateStatements(TMetaObject* object, TIFCompileSequence& sequence) override;
    // The source's definition turned into an alteration of the existing object.
    virtual QString AlterFromDefinition(const QString& definition) const = 0;
};

class TIbViewItem : public TIbModuleItem {
    Q_OBJECT
public:
    using TIbModuleItem::TIbModuleItem;
    bool HasSubCollections() const override { return true; }
    void BuildSubCollections() override;
    int32_t GetStatementOrder(int32_t statementKind, const QString& sql,
                              int32_t defaultOrder) const override
    {
        return statementKind == 68 ? 1 : 0;
    }
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
    // A stub first (phase 0), the full definition as an alteration after (phase 2).
    void MarkCircularDependency(int32_t side, const QList<TdbcCompareItem*>& pairs,
                                const void* dependencies) override;
    int32_t PrivilegeObjectKind() const override { return 1; }

protected:
    QString AlterFromDefinition(const QString& definition) const override;
};

// A stored procedure; one of a cycle gets an empty body first (phase 0) and its
// full definition as an alteration after (phase 2).
class TIbProcedureItem : public TIbModuleItem {
    Q_OBJECT
public:
    using TIbModuleItem::TIbModuleItem;
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
    void MarkCircularDependency(int32_t side, const QList<TdbcCompareItem*>& pairs,
                                const void* dependencies) override;
    int32_t PrivilegeObjectKind() const override { return 2; }

protected:
    QString AlterFromDefinition(const QString& definition) const override;
};

// A trigger of a table (5) or view (63), and a database trigger (11).
class TIbTriggerItem : public TIbModuleItem {
    Q_OBJECT
public:
    using TIbModuleItem::TIbModuleItem;
    uint8_t GetPhase() const override { return 2; }
    int32_t GetCreateOrder() const override { return 1; }
    int32_t GetDropOrder() const override { return 2; }
    int32_t GetAlterOrder() const override { return 3; }
    int32_t GetStatementOrder(int32_t statementKind, const QString& sql,
                              int32_t defaultOrder) const override
    {
        return statementKind == 68 ? 1 : statementKind == 69 ? 2 : statementKind == 71 ? 3 : 0;
    }
    bool CompareProperty(int32_t mode, TMetaObject* source, QString& text, int32_t property,
                         TMetaObject* destination) override;
    // The variable definitions joined with ", ".
    static QString VariablesText(TIFContextMetaItem* module);

protected:
    QString AlterFromDefinition(const QString& definition) const override;
};

class TIbDBTriggerItem : public TIbTriggerItem {
    Q_OBJECT
public:
    using TIbTriggerItem::TIbTriggerItem;
};

// The pairs of one kind of the flavour.
class TdbcIbCompareItemsCollection : public TdbcCompareItemsCollection {
    Q_OBJECT
public:
    using TdbcCompareItemsCollection::TdbcCompareItemsCollection;
    // A new empty collection of the class of that side's collection, with one object.
    void PrepareScratchFrom(int32_t side);
    void PrepareScratch() override;
};

// A primary key matches the other side's primary key whatever its name; other
// constraints match by name.
class TIbConstraintItemCollection : public TdbcIbCompareItemsCollection {
    Q_OBJECT
public:
    using TdbcIbCompareItemsCollection::TdbcIbCompareItemsCollection;
    TMetaObject* FindMatch(TMetaObject* object, TdbcCompareItemsCollection* other,
                           const QString& schema) override;
    void PrepareScratch() override;
};

class TdbcIbCompareCollectionsList : public TdbcCompareCollectionsList {
public:
    using TdbcCompareCollectionsList::TdbcCompareCollectionsList;
    TdbcCompareItemsCollection* Add(TdbcCompareItemClass itemClass, uint8_t kind,
                                    TCollectionFactory collectionClass, TMetaCollection* target,
                                    TMetaCollection* master) override;
};

// Maps the metadata classes to their compare item classes and kinds.
class TIbComparerClassFactory : public TComparerClassFactory {
public:
    TdbcCompareItemClass GetItemClass(const QMetaObject* metadataClass) const override;
    uint8_t GetKind(const QMetaObject* metadataClass) const override;
    // The item class of a compare kind.
    static TdbcCompareItemClass ItemClassOfKind(uint8_t kind);
    // Kinds whose object classes are still to come register their item class here
    // (procedures, triggers, views, domains).
    static void RegisterKindItemClass(uint8_t kind, const QMetaObject* metadataClass,
                                      TdbcCompareItemClass itemClass);
};

class TIbObjectsComparer : public TObjectsComparer {
public:
    TIbObjectsComparer() { Init(); }
    std::unique_ptr<TComparerClassFactory> CreateClassFactory() override;
    TCollectionFactory GetItemsCollectionClass() override;
    std::unique_ptr<TdbcCompareOptions> CreateOptions() override;
};

} // namespace harlock
