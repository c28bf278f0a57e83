#pragma once

#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBTriggerMessages.h"
#include "ibmodel/IBTriggerTexts.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace harlock {

class TEntityController;

// Statement kind codes of trigger statements.
constexpr int sCreatingTrigger = 68;
constexpr int sSettingTriggerMsg = 70;
constexpr int sAlteringTrigger = 71;

// A trigger: a PSQL module with its firing (before or after, the events, the
// position), its activity and its messages (RDB$TRIGGER_MESSAGES).
class TIFContextTrigger : public TIFContextMetaItem {
    Q_OBJECT
    Q_PROPERTY(bool Before READ GetBefore WRITE SetBefore)
    Q_PROPERTY(int Position READ GetPosition WRITE SetPosition)
    Q_PROPERTY(QStringList Messages READ GetMessageTexts WRITE SetMessageTexts)
public:
    explicit TIFContextTrigger(TCollection* collection = nullptr);

    bool GetBefore() const { return FBefore; }
    void SetBefore(bool value);
    int32_t GetPosition() const { return FPosition; }
    void SetPosition(int32_t value);
    TTriggerEvents GetEvents() const { return FEvents; }
    void SetEvents(TTriggerEvents value);
    TIFTriggerMessages& Messages() { return FMessages; }
    const TIFTriggerMessages& Messages() const { return FMessages; }
    // Copies the list when its whole text differs.
    void SetMessages(const TIFTriggerMessages& value);
    QStringList GetMessageTexts() const { return FMessages.Texts(); }
    void SetMessageTexts(const QStringList& texts);
    // The table or view of a table trigger, empty for a database trigger.
    virtual QString RelationName() const { return {}; }
    virtual bool IsDatabaseTrigger() const = 0;

    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    bool GetSystem() const override;
    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    void SetInactive(bool value) override;
    void BeforeLoad() override;
    QString GetDescriptionSQL(bool asParameter) override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

    // A message row read after the trigger's first row.
    void AppendLoadedMessage(TFIBQuery& query);

protected:
    // Any text part, the header included, is a change.
    void TextChanged(int index) override;
    // The CREATE (or ALTER) text of the trigger, unframed.
    virtual QString BuildDDL() = 0;
    void RebuildFiring();

private:
    void Emit(QString& script, int kind, const QString& sql, bool blankLine);

    TTriggerEvents FEvents = 0;
    bool FBefore = false;
    int32_t FPosition = 0;
    TIFTriggerMessages FMessages;
    bool FFiringRead = false;
};

// A trigger of a table or view.
class TIFTrigger : public TIFContextTrigger {
    Q_OBJECT
public:
    explicit TIFTrigger(TCollection* collection = nullptr) : TIFContextTrigger(collection) {}

    QString RelationName() const override;
    // For a trigger outside a relation's collection (editors, tests).
    void SetRelationName(const QString& name) { FRelationName = name; }
    bool IsDatabaseTrigger() const override { return false; }
    bool GetSystem() const override;
    void BuildHeader(QStringList& lines) override;

protected:
    QString BuildDDL() override;

private:
    QString FRelationName;
};

// A database trigger (connect, disconnect, transaction events) or a DDL trigger.
class TIFDBTrigger : public TIFContextTrigger {
    Q_OBJECT
public:
    explicit TIFDBTrigger(TCollection* collection = nullptr) : TIFContextTrigger(collection) {}
    bool IsDatabaseTrigger() const override { return true; }
    void BuildHeader(QStringList& lines) override;

protected:
    QString BuildDDL() override;
};

// The base of both trigger collections: the rows of a trigger's messages follow
// its first row.
class TIFContextTriggers : public TIFMetaItemsCollection {
    Q_OBJECT
public:
    TIFContextTriggers(QObject* owner, TMetaNamedItemClass itemClass);

    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    void DoRefresh() override;
    void DoRefreshNames() override;
    void Clear() override;

protected:
    // The collection's controller, else the one of its database.
    TEntityController* Controller() const;

private:
    TIFContextTrigger* FPrevious = nullptr;
};

// The triggers of a table or view.
class TIFTriggers : public TIFContextTriggers {
    Q_OBJECT
public:
    // The database is needed only for an owner outside the database's collections.
    explicit TIFTriggers(QObject* owner, TIFDatabase* database = nullptr);
    TIFTrigger* Add() { return static_cast<TIFTrigger*>(TMetaItemsCollection::Add()); }
    TIFTrigger* GetItem(int32_t index) const override
    {
        return static_cast<TIFTrigger*>(TMetaItemsCollection::GetItem(index));
    }
    TIFTrigger* FindByName(const QByteArray& name)
    {
        return qobject_cast<TIFTrigger*>(TMetaItemsCollection::FindByName(name, -1));
    }
    QByteArray OwnerName() const;
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;

    // What the owning table writes of its triggers: the definitions of the user
    // triggers, or the changes of the modified ones, their statements moved into the
    // sequence (when given); and the names of the active user triggers.
    QString GetDefinitionSQL(TIFCompileSequence* sequence);
    QString GetChangesSQL(TIFCompileSequence* sequence);
    QStringList ActiveUserTriggers() const;
};

// The database and DDL triggers of a database.
class TIFDBTriggers : public TIFContextTriggers {
    Q_OBJECT
public:
    explicit TIFDBTriggers(QObject* owner);
    TIFDBTrigger* Add() { return static_cast<TIFDBTrigger*>(TMetaItemsCollection::Add()); }
    TIFDBTrigger* GetItem(int32_t index) const override
    {
        return static_cast<TIFDBTrigger*>(TMetaItemsCollection::GetItem(index));
    }
    TIFDBTrigger* FindByName(const QByteArray& name)
    {
        return qobject_cast<TIFDBTrigger*>(TMetaItemsCollection::FindByName(name, -1));
    }
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
};

} // namespace harlock
