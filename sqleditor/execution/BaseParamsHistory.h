#pragma once

#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/storing/StoringClasses.h"
#include "foundation/util/Classes.h"

#include <QString>

namespace harlock {

// One parameter's value of a remembered use.
class TParamValue : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString ParamName MEMBER ParamName)
    Q_PROPERTY(QString ParamValue MEMBER ParamValue)
    Q_PROPERTY(bool IsNull MEMBER IsNull)
public:
    explicit TParamValue(TCollection* collection = nullptr) : TCollectionItem(collection) {}
    void Assign(TPersistent* source) override;

    QString ParamName;
    QString ParamValue;
    bool IsNull = false;
};

// The values of one use, in parameter order.
class TParamValues : public TCollection {
    Q_OBJECT
public:
    explicit TParamValues(QObject* owner = nullptr);
    TParamValue* Item(int32_t index) const { return static_cast<TParamValue*>(GetItem(index)); }
    TParamValue* AddValue(const QString& name, const QString& value, bool isNull);
    bool SameValues(const TParamValues* other) const;
};

// One remembered use and when it was last used.
class TParamsHistoryItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(double Date MEMBER Date)
    Q_PROPERTY(harlock::TParamValues* ParamValues READ GetParamValues CONSTANT)
public:
    explicit TParamsHistoryItem(TCollection* collection = nullptr);
    void Assign(TPersistent* source) override;
    TParamValues* GetParamValues() { return &FParamValues; }
    const TParamValues* GetParamValues() const { return &FParamValues; }

    TDateTime Date = 0;

private:
    TParamValues FParamValues;
};

// The remembered uses of one (database, object, kind) entry.
class TParamsHistory : public TCollection {
    Q_OBJECT
public:
    // Histories keep at most this many uses after a save.
    static constexpr int32_t MaxItems = 20;

    explicit TParamsHistory(QObject* owner = nullptr);
    TParamsHistoryItem* Item(int32_t index) const
    {
        return static_cast<TParamsHistoryItem*>(GetItem(index));
    }
    // Dates the equal use anew, or appends a copy of values.
    TParamsHistoryItem* AddUse(const TParamValues* values, TDateTime date);
    // Drops the oldest use once the history holds more than MaxItems.
    void TrimHistory();
};

class TObjectParams : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QByteArray DBCaption MEMBER DBCaption)
    Q_PROPERTY(QByteArray ObjCaption MEMBER ObjCaption)
    Q_PROPERTY(QByteArray ObjType MEMBER ObjType)
    Q_PROPERTY(harlock::TParamsHistory* ParamsHistory READ GetParamsHistory CONSTANT)
public:
    explicit TObjectParams(TCollection* collection = nullptr);
    TParamsHistory* GetParamsHistory() { return &FParamsHistory; }

    QByteArray DBCaption;
    QByteArray ObjCaption;
    QByteArray ObjType;

private:
    TParamsHistory FParamsHistory;
};

class TObjectParamsList : public TCollection {
    Q_OBJECT
public:
    explicit TObjectParamsList(QObject* owner = nullptr);
    TObjectParams* Item(int32_t index) const { return static_cast<TObjectParams*>(GetItem(index)); }
    // The first entry whose three keys are equal (case-sensitive), or nullptr.
    TObjectParams* Find(const QByteArray& dbCaption, const QByteArray& objCaption,
                        const QByteArray& objType) const;
    void TrimAll();
};

// The whole stored history, below the product's registry root.
class TStorableParamsHistory : public TRegStoringPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TObjectParamsList* ObjectParamsList READ GetObjectParamsList CONSTANT)
public:
    TStorableParamsHistory();
    TObjectParamsList* GetObjectParamsList() { return &FObjectParamsList; }

private:
    TObjectParamsList FObjectParamsList;
};

// Copies the stored history of the entry into target; target stays as it was
// when there is no such entry.
void LoadParamsHistory(const QString& dbCaption, const QString& objCaption, const QString& objType,
                       TParamsHistory* target);
// Stores history as the entry's history (adding the entry when new) and trims
// every entry's history.
void SaveParamsHistory(const QString& dbCaption, const QString& objCaption, const QString& objType,
                       const TParamsHistory* history);

// The history key of a statement: SHA-1 of its UTF-16LE text in upper-case hex.
QString StatementHistoryKey(const QString& statementText);

} // namespace harlock
