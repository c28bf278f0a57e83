#pragma once

#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "metamodel/core/MetaEnums.h"
#include "sqlparse/script/PrecompilerError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace harlock {

class TCtxVariable;
class TIbSqlParserCtx;
class TIFParameters;

// How a parameter or variable takes its type: its own, a domain used directly,
// a domain's type copied (TYPE OF) or a column's type copied (TYPE OF COLUMN).
class TIFPsqlEnums {
    Q_GADGET
public:
    enum TIFInheritanceMode { ifimNone, ifimDirectDomain, ifimDomainImitation, ifimColumnImitation };
    Q_ENUM(TIFInheritanceMode)
};
using TIFInheritanceMode = TIFPsqlEnums::TIFInheritanceMode;
using enum TIFPsqlEnums::TIFInheritanceMode;

// Where the PSQL objects find domains, relation columns and collations. Each
// may be unset; the defaults ask the database's collections and, for what they
// do not hold, the system tables of a connected database.
struct TPsqlTypeLookups {
    // The type of a domain, or nullptr.
    std::function<std::unique_ptr<TIFFieldData>(TIFDatabase*, const QString& domain)> Domain;
    // The type of a table or view column, or nullptr.
    std::function<std::unique_ptr<TIFFieldData>(TIFDatabase*, const QString& relation,
                                                const QString& column)>
        Column;
    // The name of a collation of a character set; empty when unknown.
    std::function<QString(TIFDatabase*, int charsetId, int collateId)> CollationName;
    // The id of a named collation of a character set; -1 when unknown.
    std::function<int(TIFDatabase*, int charsetId, const QString& name)> CollationId;
};
TPsqlTypeLookups& PsqlTypeLookups();

// Saves a database's definition options and sets those of bare object DDL (no
// framing, sub-objects or extras); restores them when it goes out of scope.
class TPlainDefinitionOptions {
public:
    explicit TPlainDefinitionOptions(TIFDatabase* database);
    ~TPlainDefinitionOptions();
    TPlainDefinitionOptions(const TPlainDefinitionOptions&) = delete;
    TPlainDefinitionOptions& operator=(const TPlainDefinitionOptions&) = delete;
    static TObjectDefinitionOptions Plain(TObjectDefinitionOptions options);

private:
    TIFDatabase* FDatabase;
    TObjectDefinitionOptions FSaved;
};

// Switches one definition option of a database for a scope.
class TDefinitionOptionScope {
public:
    TDefinitionOptionScope(TIFDatabase* database, TObjectDefinitionOption option, bool on);
    ~TDefinitionOptionScope();
    TDefinitionOptionScope(const TDefinitionOptionScope&) = delete;
    TDefinitionOptionScope& operator=(const TDefinitionOptionScope&) = delete;

private:
    TIFDatabase* FDatabase;
    TObjectDefinitionOptions FSaved;
};

// An object with a data type, a collation, a default and a not-null flag.
class TIFDataMetaItem : public TIFMetaItem, public IIFFieldDataOwner {
    Q_OBJECT
    Q_PROPERTY(harlock::TIFFieldData* DataType READ GetDataType WRITE SetDataType)
    Q_PROPERTY(int CollateID READ GetCollateID WRITE SetCollateID)
    Q_PROPERTY(QString DefaultValue READ GetDefaultValue WRITE SetDefaultValue)
    Q_PROPERTY(bool NotNull READ GetNotNull WRITE SetNotNull)
public:
    explicit TIFDataMetaItem(TCollection* collection = nullptr);
    ~TIFDataMetaItem() override;

    TIFFieldData* GetDataType() const { return FDataType.get(); }
    // Copies the description without recording changes.
    virtual void SetDataType(TIFFieldData* value);
    int GetCollateID() const { return FCollateID; }
    virtual void SetCollateID(int value) { FCollateID = value; }
    // The default cleaned of its keyword and quotes (when the item keeps a clause).
    QString GetDefaultValue() const;
    virtual void SetDefaultValue(const QString& value);
    // The stored default: the whole clause ("DEFAULT 'x'").
    QString DefaultText() const { return FDefault; }
    void SetDefaultTextDirect(const QString& value) { FDefault = value; }
    bool GetNotNull() const { return FNotNull; }
    virtual void SetNotNull(bool value);

    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;

    virtual bool HasCollation() const { return FCollateID > 0; }
    virtual QString GetTypeText(int mode) { return FDataType->GetTypeName(); }
    virtual bool KeepsDefaultClause() const { return true; }
    QString GetCollationName();
    bool SameTypeAs(TIFDataMetaItem* other);

    // IIFFieldDataOwner
    bool IsParameterOwner() const override { return false; }
    void RefileInNameIndex() override {}
    TIFDatabase* FieldDataDatabase() const override { return GetIFDatabase(); }

protected:
    bool Settling() const { return IsUpdating() || AssignMode() != amNone; }
    void StoreCollateID(int value) { FCollateID = value; }
    void StoreNotNull(bool value) { FNotNull = value; }

private:
    std::unique_ptr<TIFFieldData> FDataType;
    int FCollateID = -1;
    QString FDefault;
    bool FNotNull = false;
};

// A data item that may inherit its type from a domain or a column, with a
// direction and a position.
class TIFDataContainer : public TIFDataMetaItem {
    Q_OBJECT
    Q_PROPERTY(QString Ancestor READ GetAncestor WRITE SetAncestor)
    Q_PROPERTY(harlock::TIFPsqlEnums::TIFInheritanceMode InheritanceMode READ GetInheritanceMode
                   WRITE SetInheritanceMode)
    Q_PROPERTY(bool IsInput READ GetIsInput WRITE SetIsInput)
    Q_PROPERTY(int Pos READ GetPos WRITE SetPos)
public:
    explicit TIFDataContainer(TCollection* collection = nullptr);

    QString GetAncestor() const { return FAncestor; }
    virtual void SetAncestor(const QString& value);
    TIFInheritanceMode GetInheritanceMode() const { return FInheritanceMode; }
    virtual void SetInheritanceMode(TIFInheritanceMode value);
    virtual bool GetIsInput() const { return FIsInput; }
    void SetIsInput(bool value) { FIsInput = value; }
    virtual bool IsOutput() const { return !FIsInput; }
    int GetPos() const { return FPos; }
    virtual void SetPos(int value);
    virtual QString GetKindCaption() const;

    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    bool IsDropPending() const override { return false; }
    void GetAddSQL(QString& text) override { text.clear(); }
    bool HasCollation() const override;
    // Mode 1: the form written in DDL; any other: the form shown to the user.
    QString GetTypeText(int mode) override;
    void SetCollateID(int value) override;
    void SetDefaultValue(const QString& value) override;

    // The type of the domain or column inherited from; nullptr when unknown.
    std::unique_ptr<TIFFieldData> GetDomainType();
    std::unique_ptr<TIFFieldData> GetColumnType();
    virtual QString GetDomainTypeOf();
    virtual QString GetColumnTypeOf();

protected:
    void StoreAncestor(const QString& value, TIFInheritanceMode mode)
    {
        FAncestor = value;
        FInheritanceMode = mode;
    }
    void StorePos(int value) { FPos = value; }

private:
    QString FAncestor;
    TIFInheritanceMode FInheritanceMode = ifimNone;
    bool FIsInput = false;
    int FPos = 0;
};

// A parameter of a procedure or function, or a local variable of a PSQL module.
class TIFParameter : public TIFDataContainer {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ GetValue WRITE SetValue)
public:
    // Directions of the collection a parameter was made or loaded in.
    enum : uint8_t { pdVariable = 0, pdInput = 1, pdOutput = 2 };

    explicit TIFParameter(TCollection* collection = nullptr);

    QVariant GetValue() const { return FValue; }
    void SetValue(const QVariant& value) { FValue = value; }
    uint8_t Direction() const { return FDirection; }
    void SetDirection(uint8_t value) { FDirection = value; }
    TIFParameters* GetParameters() const;
    // The owner of the parameter's collection (procedure, function, module).
    TMetaObject* OwnerModule() const;
    // The value as it is written in a call: "NULL", a quoted text, a number.
    QString GetValueText();
    virtual bool IsCursor() const { return false; }

    void InitMetaObject(TCollection* collection) override;
    void LoadFrom(TMetaObject* source) override;
    bool CanLoadFrom(TMetaObject* source) const override;
    void Invalidate() override;
    QString GetDescriptionSQL(bool asParameter) override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
    bool CanComment() override { return false; }
    bool IsSameDefinition(TIFMetaItem* other) override;
    bool GetIsInput() const override { return false; }
    bool IsOutput() const override { return false; }
    TIFDatabase* FieldDataDatabase() const override { return GetIFDatabase(); }
    // The database of the collection's owner when the parameter was made before
    // its owner joined one.
    TMetaDatabase* GetDatabase() const override;

private:
    QVariant FValue;
    uint8_t FDirection = pdInput;
};

class TIFInputParameter : public TIFParameter {
    Q_OBJECT
public:
    explicit TIFInputParameter(TCollection* collection = nullptr) : TIFParameter(collection) {}
    bool GetIsInput() const override { return true; }
};

class TIFOutputParameter : public TIFParameter {
    Q_OBJECT
public:
    explicit TIFOutputParameter(TCollection* collection = nullptr) : TIFParameter(collection) {}
    bool IsOutput() const override { return true; }
};

// A local variable or cursor of a PSQL module, with its name and type source
// as written in the source.
class TIFContextVariable : public TIFParameter {
    Q_OBJECT
    Q_PROPERTY(QString SourceName READ GetSourceName WRITE SetSourceName)
    Q_PROPERTY(QString SourceDomain READ GetSourceDomain WRITE SetSourceDomain)
public:
    explicit TIFContextVariable(TCollection* collection = nullptr) : TIFParameter(collection) {}

    QString GetSourceName() const { return FSourceName; }
    void SetSourceName(const QString& value) { FSourceName = value; }
    QString GetSourceDomain() const { return FSourceDomain; }
    void SetSourceDomain(const QString& value) { FSourceDomain = value; }

    void LoadFrom(TMetaObject* source) override;
    QString GetDescriptionSQL(bool) override { return {}; }
    bool IsRenamed() const override { return false; }
    bool IsNew() const override { return false; }
    void GetCreateSQL(QString& text) override;
    bool KeepsDefaultClause() const override { return !IsCursor(); }
    QString GetKindCaption() const override;
    QString GetColumnTypeOf() override;
    QString GetDomainTypeOf() override;
    void SetAncestor(const QString& value) override;
    bool IsCursor() const override;

private:
    QString FSourceName;
    QString FSourceDomain;
};

// The input or output parameters of a procedure or function, or the variables
// of a PSQL module. Builders read it as a parameter list.
class TIFParameters : public TIFMetaItemsCollection, public IPsqlParameterList {
    Q_OBJECT
public:
    TIFParameters(QObject* owner, TMetaNamedItemClass itemClass);
    template <class T> static TIFParameters* Create(QObject* owner)
    {
        return new TIFParameters(owner, MetaItemClassOf<T>());
    }

    TIFParameter* Add() { return static_cast<TIFParameter*>(TMetaItemsCollection::Add()); }
    TIFParameter* GetItem(int32_t index) const override
    {
        return static_cast<TIFParameter*>(TMetaItemsCollection::GetItem(index));
    }
    // Type -1 for any; nullptr when absent.
    TIFParameter* FindByName(const QByteArray& name, int32_t type = -1);
    uint8_t GetDirection() const { return FDirection; }
    bool IsInputList() const { return FDirection == TIFParameter::pdInput; }
    // The database's Firebird 2 flag: variables of unknown type are cursors.
    bool IsFirebird2() const;
    // The value texts of every item that is not a cursor, joined with ", ".
    QString GetValuesText();
    TMetaObject* OwnerObject() const;
    bool IsItemsModified() const;
    // Whether the other list holds items of the same names and definitions, in the same order.
    bool HasSameItems(TIFParameters* other) const;

    TMetaDatabase* GetDatabase() const override;
    void Assign(TPersistent* source) override;
    void DoRefresh() override;
    void DoRefreshNames() override;
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    bool HasRowHandler() const override { return true; }
    TMetaObject* CreateItemFromRow(int32_t& position, TFIBQuery& query) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    IConnectionInterface* GetRefreshConnection() override;

    // IPsqlParameterList
    int32_t Direction() const override { return FDirection; }
    int32_t ParameterCount() const override { return Count(); }
    bool IsParametersModified() const override;
    QString ParameterDeclaration(int32_t index) const override;
    QString ParameterDescription(int32_t index) const override;
    QString ParameterName(int32_t index) const override;
    QString ParameterAncestor(int32_t index) const override;
    QString ParameterTypeText(int32_t index) const override;
    QString ResultTypeText(int32_t index) const override;
    bool IsOutputParameter(int32_t index) const override;

private:
    TEntityController* Controller() const;

    uint8_t FDirection = TIFParameter::pdInput;
};

// An object made of a header text and a body text (views, procedures, functions,
// triggers), with the result of the last check of its source.
class TIFExecutiveMetaItem : public TIFRelatedItem {
    Q_OBJECT
    Q_PROPERTY(QStringList Header READ GetHeader WRITE SetHeader)
    Q_PROPERTY(QStringList Body READ GetBody WRITE SetBody)
    Q_PROPERTY(harlock::TMetaEnums::TErroneousKind Erroneous READ GetErroneous WRITE SetErroneous)
public:
    // Text part indices.
    enum : int { tiHeader = 0, tiDeclare = 1, tiBody = 2 };

    explicit TIFExecutiveMetaItem(TCollection* collection = nullptr);
    ~TIFExecutiveMetaItem() override;

    QStringList GetHeader() const { return GetText(tiHeader); }
    void SetHeader(const QStringList& lines) { SetText(tiHeader, lines); }
    QStringList GetBody() const { return GetText(tiBody); }
    void SetBody(const QStringList& lines) { SetText(tiBody, lines); }
    TErroneousKind GetErroneous() const { return FErroneous; }
    void SetErroneous(TErroneousKind value) { FErroneous = value; }
    const TPrecompilerError& PrecompilerError() const { return FPrecompilerError; }
    void SetPrecompilerError(const TPrecompilerError& error) { FPrecompilerError = error; }

    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    void AfterLoad(TIFMetaItem* source) override;
    // Descendants read their row first, then call this.
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

    // The lines of a text part: 2 the body, any other the header.
    virtual QStringList GetText(int index) const;
    // Index 2 lines are cleaned of a DB_KEY select column first; a changed body
    // records an alteration, a changed header does not.
    virtual void SetText(int index, const QStringList& lines);
    virtual void BuildHeader(QStringList& lines) { lines.clear(); }
    virtual bool IsSourceValid() { return FErroneous != ekBad; }
    virtual void AssignTexts(TIFExecutiveMetaItem* source);
    // Refills the header from the object's properties.
    void RebuildHeader();
    // The header, declarations (when any) and body joined as one text.
    QString SourceText() const;

protected:
    // The list behind a text part.
    virtual QStringList* TextList(int index);
    virtual void TextChanged(int index);
    bool AssigningAsChange() const { return AssignMode() == amChanged; }

private:
    QStringList FHeader;
    QStringList FBody;
    TErroneousKind FErroneous = ekUnknown;
    TPrecompilerError FPrecompilerError{QString(), -1, -1};
};

// A PSQL module (procedure, function, table or database trigger): adds the
// declarations, the local variables derived from the source, the SUSPEND flag
// and the inactive flag.
class TIFContextMetaItem : public TIFExecutiveMetaItem {
    Q_OBJECT
    Q_PROPERTY(QStringList Declare READ GetDeclare WRITE SetDeclare)
    Q_PROPERTY(harlock::TIFParameters* Variables READ GetVariables)
    Q_PROPERTY(bool HasSuspending READ GetHasSuspending)
    Q_PROPERTY(bool Inactive READ GetInactive WRITE SetInactive)
public:
    explicit TIFContextMetaItem(TCollection* collection = nullptr);
    ~TIFContextMetaItem() override;

    QStringList GetDeclare() const { return GetText(tiDeclare); }
    void SetDeclare(const QStringList& lines) { SetText(tiDeclare, lines); }
    TIFParameters* GetVariables() const { return FVariables; }
    virtual bool GetHasSuspending() const { return FHasSuspending; }
    void SetHasSuspendingDirect(bool value) { FHasSuspending = value; }
    bool GetInactive() const { return FInactive; }
    // Each module kind decides what changing the flag does.
    virtual void SetInactive(bool value) { FInactive = value; }
    void SetInactiveDirect(bool value) { FInactive = value; }
    bool SourceChanged() const { return FSourceChanged; }
    void SetSourceChanged(bool value) { FSourceChanged = value; }
    TIbSqlParserCtx* AnalysisContext() const { return FContext.get(); }

    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    bool HasPendingComment() const override;
    void AfterLoad(TIFMetaItem* source) override;
    bool CanComment() override;
    bool SupportsGrants() override;
    QStringList GetText(int index) const override;
    void SetText(int index, const QStringList& lines) override;
    bool IsSourceValid() override;
    void AssignTexts(TIFExecutiveMetaItem* source) override;

    // Checks the definition text with the PSQL context checker; derives the
    // variables and the SUSPEND flag from it. Never raises.
    virtual void Analyze();
    // 1 inputs, 2 outputs, any other the variables; modules without parameter
    // lists answer the variables for every index.
    virtual TIFParameters* GetParameters(int index) const;
    // Copies the list into the one of the index unless both hold the same items.
    virtual void SetParameters(int index, TIFParameters* list);
    // The declarations from the variables: "AS", then each variable's DECLARE line.
    void RebuildDeclarations();
    // Procedures and functions analyse after their collection's refresh instead.
    virtual bool AnalysisDeferred() const { return false; }
    // The usage flags of a dependence on the named object, from the analysed source.
    void FillDependenceFlags(TIFDependence& dependence, const QString& name);

protected:
    QStringList* TextList(int index) override;
    // The source as DDL of one object without framing or extras.
    virtual QString PlainDefinitionText();

private:
    QStringList FDeclare;
    TIFParameters* FVariables = nullptr; // owned as a child
    bool FHasSuspending = false;
    bool FInactive = false;
    bool FSourceChanged = false;
    std::unique_ptr<TIbSqlParserCtx> FContext;
    // The digest of the text, server kind and dialect FContext was checked from, and what the
    // check found: an unchanged text is not checked again.
    QByteArray FAnalyzedDigest;
    TPrecompilerError FAnalyzedError{};
};

// Sets a parameter's or variable's type, domain, collation, not-null flag and
// TYPE OF link from what the PSQL checker found in a declaration.
void ApplyParsedVariableType(TIFDatabase* database, TIFParameter* item, const TCtxVariable& entry);
// The domain, or relation and column joined with a point, of a declaration as it
// is written in SQL (quoted where the names need it); empty for other types.
QString WrittenTypeSource(TIFDatabase* database, const TCtxVariable& entry);
// Refills the list with the local variables the PSQL checker found, in declaration order;
// the list's refreshing state stays as it was.
void RefillParsedVariables(TIFDatabase* database, TIFParameters* variables,
                           const TIbSqlParserCtx& context);

} // namespace harlock
