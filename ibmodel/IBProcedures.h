#pragma once

#include "foundation/util/Exception.h"
#include "ibmodel/IBPsqlObjects.h"

#include <QString>

namespace harlock {

// A procedure could not be activated: its description lost the moved body.
class EProcedureActivation : public Exception {
public:
    using Exception::Exception;
};

// A stored procedure of a database with its input and output parameters.
class TIFProcedure : public TIFContextMetaItem {
    Q_OBJECT
    Q_PROPERTY(harlock::TIFParameters* InputParameters READ GetInputParameters)
    Q_PROPERTY(harlock::TIFParameters* OutputParameters READ GetOutputParameters)
    Q_PROPERTY(bool HasResultset READ GetHasResultset WRITE SetHasResultset)
public:
    // Statement kind codes.
    static constexpr int sCreatingProc = 58;
    static constexpr int sAlteringProc = 60;
    static constexpr int sCreatingFunc = 104;
    static constexpr int sAlteringFunc = 106;
    static constexpr int sSetDescription = 149;

    explicit TIFProcedure(TCollection* collection = nullptr);
    ~TIFProcedure() override;

    TIFParameters* GetInputParameters() const { return FInputs; }
    TIFParameters* GetOutputParameters() const { return FOutputs; }
    // The stored flag, or true when there are output parameters.
    bool GetHasResultset() const;
    void SetHasResultset(bool value) { FHasResultset = value; }
    bool IsFunction() const { return FIsFunction; }
    bool ParametersChanged() const { return FParametersChanged; }
    // The quoted name, with the input values in brackets when there are inputs.
    QString GetCallText();

    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    QString GetDescriptionSQL(bool asParameter) override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    TMetaItemsCollection* GetSubCollection(const QMetaObject* itemClass) const override;
    void GetCreateSQL(QString& text) override;
    void GetSubCommentsSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
    bool CanComment() override;
    bool SupportsGrants() override;
    void BuildHeader(QStringList& lines) override;
    void AssignTexts(TIFExecutiveMetaItem* source) override;
    bool GetHasSuspending() const override;
    TIFParameters* GetParameters(int index) const override;
    // Deactivating moves the body into the description; activating brings it back.
    void SetInactive(bool value) override;
    void SetParameters(int index, TIFParameters* list) override;
    bool AnalysisDeferred() const override;

    // The definition text alone, as the server takes it (no framing, nothing queued).
    QString DefinitionStatement();

protected:
    void SetIsFunction(bool value) { FIsFunction = value; }
    QString PlainDefinitionText() override;

private:
    static bool ListChanged(TIFParameters* list);
    QString EmptyBodyStatement();

    TIFParameters* FInputs = nullptr;  // owned as a child
    TIFParameters* FOutputs = nullptr; // owned as a child
    bool FHasResultset = false;
    bool FIsFunction = false;
    bool FParametersChanged = false;
};

// A stored PSQL function; its output list holds the single result.
class TIFFunction : public TIFProcedure {
    Q_OBJECT
public:
    explicit TIFFunction(TCollection* collection = nullptr);
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    bool GetHasSuspending() const override { return true; }
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
};

// The procedures (or functions) of a database, in name order; a full refresh
// analyses the items after their parameters were read.
class TIFProceduresBase : public TIFMetaItemsCollection {
    Q_OBJECT
public:
    TIFProceduresBase(QObject* owner, TMetaNamedItemClass itemClass);

    bool PendingAnalysis() const { return FPendingAnalysis; }
    uint32_t GetSubObjectKinds() const override
    {
        return (1u << ifobInParameter) | (1u << ifobOutParameter);
    }
    void DoRefresh() override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    // Analyses the items a refresh left unanalysed.
    void AnalyzePending();

private:
    bool FPendingAnalysis = false;
};

class TIFProcedures : public TIFProceduresBase {
    Q_OBJECT
public:
    explicit TIFProcedures(QObject* owner);
    TIFProcedure* Add() { return static_cast<TIFProcedure*>(TMetaItemsCollection::Add()); }
    TIFProcedure* GetItem(int32_t index) const override
    {
        return static_cast<TIFProcedure*>(TMetaItemsCollection::GetItem(index));
    }
    TIFProcedure* FindByName(const QByteArray& name)
    {
        return qobject_cast<TIFProcedure*>(TMetaItemsCollection::FindByName(name, -1));
    }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
};

class TIFFunctions : public TIFProceduresBase {
    Q_OBJECT
public:
    explicit TIFFunctions(QObject* owner);
    TIFFunction* Add() { return static_cast<TIFFunction*>(TMetaItemsCollection::Add()); }
    TIFFunction* GetItem(int32_t index) const override
    {
        return static_cast<TIFFunction*>(TMetaItemsCollection::GetItem(index));
    }
    TIFFunction* FindByName(const QByteArray& name)
    {
        return qobject_cast<TIFFunction*>(TMetaItemsCollection::FindByName(name, -1));
    }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
};

} // namespace harlock
