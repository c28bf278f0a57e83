/*
 * Declares three Qt meta-object classes whose scalar, text and list properties bind straight to
 * public fields through MEMBER, so code going through the property system can set them without
 * setters. TFuzzObject holds a TFuzzInner and a TCollection by value and publishes both through
 * getters without a writer, so their contents are filled in place and the objects themselves are
 * not replaced.
 */
#pragma once

// Published objects for the serializer harnesses: one property of each kind the
// readers convert, a nested object and a collection.

#include "foundation/util/Classes.h"

#include <QStringList>

namespace harlock::fuzz {

class TFuzzInner : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(QString Caption MEMBER Caption)
public:
    int Width = 0;
    QString Caption;
};

class TFuzzItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QByteArray Name MEMBER Name)
    Q_PROPERTY(int Value MEMBER Value)
public:
    explicit TFuzzItem(TCollection* c = nullptr) : TCollectionItem(c) {}
    QByteArray Name;
    int Value = 0;
};

class TFuzzObject : public TPersistent {
    Q_OBJECT
public:
    enum TKind { kOne, kTwo, kThree };
    // Registers the enumerator names with the meta-object, so the Kind property can be converted
    // between "kTwo" and 1.
    Q_ENUM(TKind)

private:
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(uint Mask MEMBER Mask)
    Q_PROPERTY(bool Active MEMBER Active)
    Q_PROPERTY(TKind Kind MEMBER Kind)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QByteArray Title MEMBER Title)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(qlonglong Big MEMBER Big)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(harlock::fuzz::TFuzzInner* Inner READ GetInner CONSTANT)
    Q_PROPERTY(harlock::TCollection* Items READ GetItems CONSTANT)

public:
    // Points into this object: valid only as long as it lives, and not for the caller to delete.
    TFuzzInner* GetInner() { return &Inner; }
    TCollection* GetItems() { return &Items; }

    int Count = 0;
    uint Mask = 0;
    bool Active = false;
    TKind Kind = kOne;
    double Ratio = 0;
    QByteArray Title;
    QString Caption;
    qlonglong Big = 0;
    QStringList Lines;
    TFuzzInner Inner;
    TCollection Items{ItemClassOf<TFuzzItem>()};
};

} // namespace harlock::fuzz
