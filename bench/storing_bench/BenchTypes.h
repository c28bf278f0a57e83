/*
 * Gives a collection item whose state is sixty properties known to Qt's meta-object system, and a
 * collection that creates such items. Each property is bound to a public field, so code that walks
 * the meta-object and code that assigns the field directly work on the same storage. The field
 * initializers give a new item a fixed set of values, so a caller changes just the fields that
 * tell one item from the next. Neither class adds behaviour of its own beyond its constructor.
 */
#pragma once

#include "foundation/storing/StoringClasses.h"

namespace harlock::bench {

// A collection item with 60 published properties of the common kinds.
class TBenchItem : public TCollectionItem {
    Q_OBJECT
public:
    // The values run 0, 1, 2, so mdSecond, the default of the Mode fields, is 1 and differs from a
    // zeroed enum.
    enum TMode { mdFirst, mdSecond, mdThird };
    // Q_ENUM must stand after the enum it names. It records the key names in the meta-object, so
    // QMetaEnum can turn mdSecond into text and back.
    Q_ENUM(TMode)

private:
    // With MEMBER alone, moc generates the access: a read returns the field, a write assigns it,
    // and no setter or notify signal is involved. The private label does not hide the properties
    // from the meta-object. The kinds add up as 20 int + 10 bool + 10 QByteArray + 10 QString + 5
    // double + 5 TMode = 60; storing_bench.cpp prints that 60 as fixed text, so change both
    // together.
    Q_PROPERTY(int Int00 MEMBER Int00)
    Q_PROPERTY(int Int01 MEMBER Int01)
    Q_PROPERTY(int Int02 MEMBER Int02)
    Q_PROPERTY(int Int03 MEMBER Int03)
    Q_PROPERTY(int Int04 MEMBER Int04)
    Q_PROPERTY(int Int05 MEMBER Int05)
    Q_PROPERTY(int Int06 MEMBER Int06)
    Q_PROPERTY(int Int07 MEMBER Int07)
    Q_PROPERTY(int Int08 MEMBER Int08)
    Q_PROPERTY(int Int09 MEMBER Int09)
    Q_PROPERTY(int Int10 MEMBER Int10)
    Q_PROPERTY(int Int11 MEMBER Int11)
    Q_PROPERTY(int Int12 MEMBER Int12)
    Q_PROPERTY(int Int13 MEMBER Int13)
    Q_PROPERTY(int Int14 MEMBER Int14)
    Q_PROPERTY(int Int15 MEMBER Int15)
    Q_PROPERTY(int Int16 MEMBER Int16)
    Q_PROPERTY(int Int17 MEMBER Int17)
    Q_PROPERTY(int Int18 MEMBER Int18)
    Q_PROPERTY(int Int19 MEMBER Int19)
    Q_PROPERTY(bool Flag00 MEMBER Flag00)
    Q_PROPERTY(bool Flag01 MEMBER Flag01)
    Q_PROPERTY(bool Flag02 MEMBER Flag02)
    Q_PROPERTY(bool Flag03 MEMBER Flag03)
    Q_PROPERTY(bool Flag04 MEMBER Flag04)
    Q_PROPERTY(bool Flag05 MEMBER Flag05)
    Q_PROPERTY(bool Flag06 MEMBER Flag06)
    Q_PROPERTY(bool Flag07 MEMBER Flag07)
    Q_PROPERTY(bool Flag08 MEMBER Flag08)
    Q_PROPERTY(bool Flag09 MEMBER Flag09)
    Q_PROPERTY(QByteArray Text00 MEMBER Text00)
    Q_PROPERTY(QByteArray Text01 MEMBER Text01)
    Q_PROPERTY(QByteArray Text02 MEMBER Text02)
    Q_PROPERTY(QByteArray Text03 MEMBER Text03)
    Q_PROPERTY(QByteArray Text04 MEMBER Text04)
    Q_PROPERTY(QByteArray Text05 MEMBER Text05)
    Q_PROPERTY(QByteArray Text06 MEMBER Text06)
    Q_PROPERTY(QByteArray Text07 MEMBER Text07)
    Q_PROPERTY(QByteArray Text08 MEMBER Text08)
    Q_PROPERTY(QByteArray Text09 MEMBER Text09)
    Q_PROPERTY(QString Wide00 MEMBER Wide00)
    Q_PROPERTY(QString Wide01 MEMBER Wide01)
    Q_PROPERTY(QString Wide02 MEMBER Wide02)
    Q_PROPERTY(QString Wide03 MEMBER Wide03)
    Q_PROPERTY(QString Wide04 MEMBER Wide04)
    Q_PROPERTY(QString Wide05 MEMBER Wide05)
    Q_PROPERTY(QString Wide06 MEMBER Wide06)
    Q_PROPERTY(QString Wide07 MEMBER Wide07)
    Q_PROPERTY(QString Wide08 MEMBER Wide08)
    Q_PROPERTY(QString Wide09 MEMBER Wide09)
    Q_PROPERTY(double Real00 MEMBER Real00)
    Q_PROPERTY(double Real01 MEMBER Real01)
    Q_PROPERTY(double Real02 MEMBER Real02)
    Q_PROPERTY(double Real03 MEMBER Real03)
    Q_PROPERTY(double Real04 MEMBER Real04)
    Q_PROPERTY(TMode Mode00 MEMBER Mode00)
    Q_PROPERTY(TMode Mode01 MEMBER Mode01)
    Q_PROPERTY(TMode Mode02 MEMBER Mode02)
    Q_PROPERTY(TMode Mode03 MEMBER Mode03)
    Q_PROPERTY(TMode Mode04 MEMBER Mode04)

public:
    explicit TBenchItem(TCollection* c = nullptr) : TCollectionItem(c) {}

    // Each int starts as its own index. The benchmark overwrites Int00 with the item's position;
    // the others keep these values.
    int Int00 = 0;
    int Int01 = 1;
    int Int02 = 2;
    int Int03 = 3;
    int Int04 = 4;
    int Int05 = 5;
    int Int06 = 6;
    int Int07 = 7;
    int Int08 = 8;
    int Int09 = 9;
    int Int10 = 10;
    int Int11 = 11;
    int Int12 = 12;
    int Int13 = 13;
    int Int14 = 14;
    int Int15 = 15;
    int Int16 = 16;
    int Int17 = 17;
    int Int18 = 18;
    int Int19 = 19;
    // Odd flags are true and even ones false, which gives five of each.
    bool Flag00 = false;
    bool Flag01 = true;
    bool Flag02 = false;
    bool Flag03 = true;
    bool Flag04 = false;
    bool Flag05 = true;
    bool Flag06 = false;
    bool Flag07 = true;
    bool Flag08 = false;
    bool Flag09 = true;
    // Each initializer copies its literal into a new byte array, so constructing an item allocates
    // for these fields.
    QByteArray Text00 = "text value 0";
    QByteArray Text01 = "text value 1";
    QByteArray Text02 = "text value 2";
    QByteArray Text03 = "text value 3";
    QByteArray Text04 = "text value 4";
    QByteArray Text05 = "text value 5";
    QByteArray Text06 = "text value 6";
    QByteArray Text07 = "text value 7";
    QByteArray Text08 = "text value 8";
    QByteArray Text09 = "text value 9";
    // QStringLiteral builds the string data at compile time, so these fields cost no allocation
    // until they are changed.
    QString Wide00 = QStringLiteral("wide value 0");
    QString Wide01 = QStringLiteral("wide value 1");
    QString Wide02 = QStringLiteral("wide value 2");
    QString Wide03 = QStringLiteral("wide value 3");
    QString Wide04 = QStringLiteral("wide value 4");
    QString Wide05 = QStringLiteral("wide value 5");
    QString Wide06 = QStringLiteral("wide value 6");
    QString Wide07 = QStringLiteral("wide value 7");
    QString Wide08 = QStringLiteral("wide value 8");
    QString Wide09 = QStringLiteral("wide value 9");
    // Quarters are exact in binary, so 4.25 comes back unchanged even from a short decimal text.
    double Real00 = 0.25;
    double Real01 = 1.25;
    double Real02 = 2.25;
    double Real03 = 3.25;
    double Real04 = 4.25;
    TMode Mode00 = mdSecond;
    TMode Mode01 = mdSecond;
    TMode Mode02 = mdSecond;
    TMode Mode03 = mdSecond;
    TMode Mode04 = mdSecond;
};

class TBenchItems : public TMovableCollection {
    Q_OBJECT
public:
    // The base gets the item class here; callers rely on it when they static_cast the results of
    // Add and GetItem to TBenchItem.
    TBenchItems() : TMovableCollection(ItemClassOf<TBenchItem>()) {}
};

} // namespace harlock::bench
