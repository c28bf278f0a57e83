/*
 * Supplies the storing tests with small persistent objects, collections and gadgets whose
 * published properties cover the kinds of value a serializer meets, and with the StoringTest
 * fixture. A serializer reaches these types by their Qt properties, while a test reads and sets
 * the same values through public members. Object properties hand out pointers to members held by
 * value, whereas gadget properties hand out copies that come back through a setter. Starting
 * values are often other than zero, so a value that was never read can be told from one read as
 * zero. Holders that own a collection by value make themselves its parent in their constructor.
 */
#pragma once

#include "foundation/storing/PropInfo.h"
#include "foundation/storing/StoringClasses.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <optional>

#include <gtest/gtest.h>

namespace harlock::test {

class TInner : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(QString Caption MEMBER Caption)
public:
    int Width = 0;
    QString Caption;
};

class TTestItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QByteArray Name MEMBER Name)
    Q_PROPERTY(int Value MEMBER Value)
public:
    // The null default lets an item be made free of a collection.
    explicit TTestItem(TCollection* c = nullptr) : TCollectionItem(c) {}
    QByteArray Name;
    int Value = 0;
};

class TTestItems : public TMovableCollection {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    // The item class given here decides what Add() makes, and the unchecked casts in Item() and
    // AddItem() rely on it being TTestItem.
    explicit TTestItems(QObject* owner = nullptr)
        : TMovableCollection(ItemClassOf<TTestItem>(), owner)
    {
    }
    TTestItem* Item(int i) const { return static_cast<TTestItem*>(GetItem(i)); }
    // Add() makes the item first and the values are set after, so the item is already in the
    // collection while its Name is still empty.
    TTestItem* AddItem(const QByteArray& name, int value)
    {
        auto* item = static_cast<TTestItem*>(Add());
        item->Name = name;
        item->Value = value;
        return item;
    }
    int Tag = 0;
};

// A group of plain values described once, as a gadget.
struct TGadgetGroup {
    Q_GADGET
public:
    // Q_ENUM puts the enumerator names into the meta-object, so a Side can be stored and read by
    // name as well as by number.
    enum TSide { sdLeft, sdRight };
    Q_ENUM(TSide)

private:
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(bool Shown MEMBER Shown)
    Q_PROPERTY(TSide Side MEMBER Side)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(QChar Letter MEMBER Letter)

public:
    // None of Width, Shown, Caption and Letter starts at its type's empty value, so a group that
    // was reset to zeros differs from one left alone.
    int Width = 1;
    bool Shown = true;
    TSide Side = sdLeft;
    QString Caption = QStringLiteral("none");
    QStringList Lines;
    QChar Letter = QLatin1Char('a');
};

// An object whose group of values is a gadget held by value.
class TWithGadget : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(harlock::test::TGadgetGroup Group READ Group WRITE SetGroup)
    Q_PROPERTY(QString After MEMBER After)
public:
    // Returns a copy: a change made to it reaches FGroup only when the whole group is passed to
    // SetGroup().
    TGadgetGroup Group() const { return FGroup; }
    void SetGroup(const TGadgetGroup& value)
    {
        FGroup = value;
        // Counts the setter calls, so a test can tell a group written back once from one written
        // per value or not at all. Writing to FGroup directly is not counted.
        ++Writes;
    }
    int Tag = 0;
    QString After;
    TGadgetGroup FGroup;
    int Writes = 0;
};

// A list with Count/Items/Add/Clear whose entries keep their gadget in a member.
struct TGroupEntry {
    TGadgetGroup Options;
    // Not part of any gadget, so the property system does not see it.
    int Index = -1;
};
class TGroupEntries {
public:
    int Count() const { return int(FItems.size()); }
    // The index is not checked; it must lie in 0 to Count() - 1.
    TGroupEntry& Items(int index) { return FItems[size_t(index)]; }
    // The new entry has the defaults of its members, such as Width 1 and Index -1. The reference
    // holds only until the vector grows, so it must not be kept across another Add().
    TGroupEntry& Add() { return FItems.emplace_back(); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TGroupEntry> FItems;
};

// A gadget with a list of gadgets of its own.
struct TGadgetShelf {
    Q_GADGET
    Q_PROPERTY(QString Label MEMBER Label)
    Q_PROPERTY(harlock::TGadgetList Groups READ Groups)
public:
    // The function given to GadgetListOf leads from an entry to its Options by reference, so the
    // list shows gadgets although the container holds TGroupEntry. It takes the container as
    // non-const, which is why Groups() cannot be const.
    TGadgetList Groups()
    {
        return GadgetListOf(
            Entries, [](TGroupEntries& l, int i) -> TGadgetGroup& { return l.Items(i).Options; });
    }
    QString Label;
    TGroupEntries Entries;
};

// An object with a list of gadgets and a gadget holding another.
class TWithGadgetList : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(harlock::TGadgetList Groups READ Groups)
    Q_PROPERTY(harlock::test::TGadgetShelf Shelf READ Shelf WRITE SetShelf)
public:
    // Here the elements are the gadgets themselves, so no function is needed to lead to them as in
    // TGadgetShelf.
    TGadgetList Groups() { return GadgetListOf(FGroups); }
    // The copy brings its own Entries, so groups added to it stay out of FShelf until SetShelf()
    // is called.
    TGadgetShelf Shelf() const { return FShelf; }
    void SetShelf(const TGadgetShelf& value)
    {
        FShelf = value;
        ++Writes;
    }
    int Tag = 0;
    QList<TGadgetGroup> FGroups;
    TGadgetShelf FShelf;
    int Writes = 0;
};

// One published property of every kind, in this order.
class TAllKinds : public TPersistent {
    Q_OBJECT
public:
    enum TColorKind { ckRed, ckGreen, ckBlue };
    // Gives the property system the names, so ckBlue can stand for 2 in a text.
    Q_ENUM(TColorKind)
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
    // Each style has a bit of its own, so a set is their sum: fsBold with fsUnderline is 1 + 4 =
    // 5.
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

private:
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(uint Mask MEMBER Mask)
    Q_PROPERTY(char Letter MEMBER Letter)
    Q_PROPERTY(QChar WideLetter MEMBER WideLetter)
    Q_PROPERTY(bool Active MEMBER Active)
    Q_PROPERTY(TColorKind Color MEMBER Color)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QByteArray Title MEMBER Title)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(TFontStyles Style READ GetStyle WRITE SetStyle)
    Q_PROPERTY(harlock::test::TInner* Inner READ GetInner CONSTANT)
    Q_PROPERTY(harlock::test::TTestItems* Items READ GetItems CONSTANT)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(QVariant Extra MEMBER Extra)
    Q_PROPERTY(harlock::test::TInner* Missing READ GetMissing CONSTANT)

public:
    // Items is a member and a child at once. That is sound because members are destroyed before
    // the QObject base: Items leaves the child list by then and is not deleted a second time.
    TAllKinds() { Items.setParent(this); }
    TInner* GetInner() { return &Inner; }
    TTestItems* GetItems() { return &Items; }
    // The case of an object property that has no object behind it.
    TInner* GetMissing() { return nullptr; }
    TFontStyles GetStyle() const { return Style; }
    void SetStyle(TFontStyles value) { Style = value; }

    // A filled object; Reset() gives other values everywhere.
    void Fill()
    {
        Count = 42;
        // All 32 bits are set, 4294967295, which a signed int cannot hold.
        Mask = 0xFFFFFFFFu;
        Letter = 'A';
        // The euro sign lies outside Latin-1, so it is lost if the letter passes through a single
        // byte.
        WideLetter = QChar(0x20AC);
        Active = true;
        Color = ckBlue;
        Ratio = 2.5;
        Title = "Hello";
        Caption = QString::fromUtf8("Grüße");
        Style = TFontStyles(fsBold | fsUnderline);
        Inner.Width = 7;
        Inner.Caption = "In";
        Items.Tag = 3;
        // Emptied first so that a second Fill() again leaves two items, not four.
        Items.Clear();
        Items.AddItem("first", 1);
        Items.AddItem("second", 2);
        // A blank inside an entry and an empty last entry are what a careless split or join of the
        // list would lose.
        Lines = QStringList{"a", "b c", ""};
        // Needs more than 32 bits, so a cut to int would show.
        Big = 1234567890123LL;
        Extra = QStringLiteral("x");
    }

    int Count = 0;
    uint Mask = 0;
    char Letter = 0;
    QChar WideLetter;
    bool Active = false;
    TColorKind Color = ckRed;
    double Ratio = 0;
    QByteArray Title;
    QString Caption;
    TFontStyles Style;
    TInner Inner;
    TTestItems Items;
    QStringList Lines;
    qint64 Big = 0;
    QVariant Extra;
};

// A stored root object with its own registry key.
class TStoredSettings : public TRegStoringPersistent {
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(harlock::test::TTestItems* Items READ GetItems CONSTANT)
public:
    TStoredSettings() { Items.setParent(this); }
    TTestItems* GetItems() { return &Items; }
    // Starts at 5 so that a stored 0 differs from a value that was not loaded.
    int Count = 5;
    TTestItems Items;
};

class TStoredComponent : public TRegStoringComponent {
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER Count)
public:
    int Count = 0;
};

// Handles events of TWithEvents.
class THandler : public QObject {
    Q_OBJECT
public slots:
    // The bodies are empty because only the slots' names and addresses matter; being slots, they
    // can be found by name in the meta-object.
    void ItemClick() {}
    void ItemDblClick() {}
};

class TWithEvents : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TMethod OnClick MEMBER OnClick)
    Q_PROPERTY(harlock::TMethod OnDblClick MEMBER OnDblClick)
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    TMethod OnClick;
    TMethod OnDblClick;
    int Tag = 0;
};

// A has no WRITE and is always 1 here. TDerivedOrder publishes a second A that can be written and
// starts at 2, so the class has two properties of one name. GetA() is not virtual, and a lookup by
// name in Qt begins at the most derived class and finds the second.
class TBaseOrder : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int A READ GetA)
    Q_PROPERTY(int B MEMBER B)
public:
    int GetA() const { return 1; }
    int B = 0;
};

class TDerivedOrder : public TBaseOrder {
    Q_OBJECT
    Q_PROPERTY(int C MEMBER C)
    Q_PROPERTY(int A READ GetDerivedA WRITE SetDerivedA)
public:
    int GetDerivedA() const { return DerivedA; }
    void SetDerivedA(int v) { DerivedA = v; }
    int C = 0;
    int DerivedA = 2;
};

// An item whose values start other than zero, of every kind the storage can leave out.
class TDefaultedItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(harlock::test::TAllKinds::TColorKind Color MEMBER Color)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QByteArray Name MEMBER Name)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(harlock::test::TAllKinds::TFontStyles Style MEMBER Style)
    Q_PROPERTY(harlock::test::TInner* Inner READ GetInner CONSTANT)
public:
    // Raises the nested Width from TInner's own 0 to 8, so the nested object too has a default
    // that belongs to this item.
    explicit TDefaultedItem(TCollection* c = nullptr) : TCollectionItem(c) { Inner.Width = 8; }
    TInner* GetInner() { return &Inner; }
    int Count = 3;
    bool Flag = true;
    TAllKinds::TColorKind Color = TAllKinds::ckGreen;
    double Ratio = 1.5;
    QByteArray Name = "name";
    QString Caption = QStringLiteral("caption");
    QStringList Lines{QStringLiteral("x")};
    TAllKinds::TFontStyles Style = TAllKinds::fsItalic;
    TInner Inner;
};

// Items stored against a free item (see RegisterDefaultsItem); FirstCount, when set, is
// what items made in the collection start with instead of the free item's Count.
class TDefaultedItems : public TCollection {
    Q_OBJECT
public:
    // The function makes items both for a collection and free of one. With a null collection the
    // cast stays null and Count keeps its 3; in a collection with FirstCount 7 the new item starts
    // at 7. The cast is unchecked, so this item class must be used with TDefaultedItems only.
    explicit TDefaultedItems(QObject* owner = nullptr)
        : TCollection(TCollectionItemClass{&TDefaultedItem::staticMetaObject,
                                           [](TCollection* c) -> TCollectionItem* {
                                               auto* item = new TDefaultedItem(c);
                                               if (auto* items = static_cast<TDefaultedItems*>(c))
                                                   if (items->FirstCount)
                                                       item->Count = *items->FirstCount;
                                               return item;
                                           }},
                      owner)
    {
    }
    TDefaultedItem* Item(int i) const { return static_cast<TDefaultedItem*>(GetItem(i)); }
    // Optional rather than a plain int, so that 0 can be asked for as a starting Count.
    std::optional<int> FirstCount;
};

// The same items in a collection without a defaults item: every value is stored, as
// stores of earlier versions hold them.
class TPlainItems : public TCollection {
    Q_OBJECT
public:
    explicit TPlainItems(QObject* owner = nullptr) : TCollection(ItemClassOf<TDefaultedItem>(), owner) {}
    TDefaultedItem* Item(int i) const { return static_cast<TDefaultedItem*>(GetItem(i)); }
};

class TDefaultedHolder : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::test::TDefaultedItems* Items READ GetItems CONSTANT)
public:
    TDefaultedHolder() { Items.setParent(this); }
    TDefaultedItems* GetItems() { return &Items; }
    TDefaultedItems Items;
};

// Publishes its collection under the same name, Items, as TDefaultedHolder and with the same item
// type, so the two differ only in the collection class.
class TPlainHolder : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::test::TPlainItems* Items READ GetItems CONSTANT)
public:
    TPlainHolder() { Items.setParent(this); }
    TPlainItems* GetItems() { return &Items; }
    TPlainItems Items;
};

// Each test gets a fresh registry store and the C locale.
class StoringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(FDir.isValid());
        // Must be set before the test first opens the registry. The variable outlives the test,
        // but the next SetUp() points it at a new folder.
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath("registry.sqlite").toLocal8Bit());
        // Keeps number texts such as 2.5 independent of the machine's language, where the decimal
        // sign may be a comma.
        QLocale::setDefault(QLocale::c());
    }
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // gtest makes a new fixture for each test, so the folder is new each time and is removed with
    // its files afterwards.
    QTemporaryDir FDir;
};

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TAllKinds::TFontStyles)

} // namespace harlock::test
