// The collation editor without a server: its attribute text read back with the SQL lexer and
// composed from the editor's state, and the window over an offline database.
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/ViewCollationF.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Rows fill this struct by position, so a field added or moved here has to be added or moved in
// each row of the table below as well.
struct TReadCase {
    const char* Text;
    bool Firebird25;
    const char* Version;
    const char* Locale;
    // True just for ICU-VERSION=default; the version numbers then stay 0 and 0. With
    // ICU-VERSION=4.2 it is the other way round: false, Major 4 and Minor 2.
    bool UseDefault;
    int Major, Minor;
    // Three states: an empty optional means that the text does not give the item, false means that
    // it gives 0. The digit is kept as written, not inverted: DISABLE-COMPRESSIONS=0 reads as
    // Compressions == false.
    std::optional<bool> Compressions, MultiLevel, NumericSort;
};

} // namespace

// Each text is read into separate fields, except that the COLL-VERSION item is kept whole, with
// its key, in KeptVersion. The row with "LOCALE=fr_FR ; multi-level = 0" pins that blanks around
// items and signs are ignored and that keys match in any letter case.
TEST(CollationAttributes, ReadWithTheLexer)
{
    const std::optional<bool> none;
    const TReadCase cases[] = {
        {"LOCALE=de_DE;ICU-VERSION=default;NUMERIC-SORT=1", true, "", "de_DE", true, 0, 0, none,
         none, true},
        // Before Firebird 2.5 there is no numeric sort.
        {"LOCALE=de_DE;ICU-VERSION=default;NUMERIC-SORT=1", false, "", "de_DE", true, 0, 0, none,
         none, none},
        {"ICU-VERSION=4.2", true, "", "", false, 4, 2, none, none, none},
        {"ICU-VERSION=3.0", true, "", "", false, 3, 0, none, none, none},
        {"COLL-VERSION=58.0.6.48;LOCALE=en_US", true, "COLL-VERSION=58.0.6.48", "en_US", false, 0,
         0, none, none, none},
        {"COLL-VERSION=58.0.6.48", true, "COLL-VERSION=58.0.6.48", "", false, 0, 0, none, none,
         none},
        // Unknown items are skipped, the ones after them still read.
        {"SOME-THING=5;DISABLE-COMPRESSIONS=0;MULTI-LEVEL=1", true, "", "", false, 0, 0, false,
         true, none},
        {"FOO=bar;LOCALE=fr_FR ; multi-level = 0", true, "", "fr_FR", false, 0, 0, none, false,
         none},
        {"", true, "", "", false, 0, 0, none, none, none},
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // A new object for each row: the reader fills it by reference, so a value left over from
        // the row before could otherwise satisfy an expectation.
        TCollationAttributes a;
        ReadCollationAttributes(QString::fromLatin1(c.Text), c.Firebird25, a);
        EXPECT_EQ(a.KeptVersion, QString::fromLatin1(c.Version));
        EXPECT_EQ(a.Locale, QString::fromLatin1(c.Locale));
        EXPECT_EQ(a.UseDefault, c.UseDefault);
        EXPECT_EQ(a.Major, c.Major);
        EXPECT_EQ(a.Minor, c.Minor);
        EXPECT_EQ(a.Compressions, c.Compressions);
        EXPECT_EQ(a.MultiLevel, c.MultiLevel);
        EXPECT_EQ(a.NumericSort, c.NumericSort);
        // No row gives DISABLE-EXPANSIONS or SPECIALS-FIRST, so both have to stay empty. A row
        // that gives one of them needs a field of its own in TReadCase.
        EXPECT_FALSE(a.Expansions.has_value());
        EXPECT_FALSE(a.SpecialsFirst.has_value());
    }
}

// The expected texts fix the order of the items: kept version, locale, ICU version, then the five
// switches. Items are joined by a semicolon with none at the end, and an item without a value
// takes its separator with it.
TEST(CollationAttributes, ComposedText)
{
    TCollationAttributes base;
    base.KeptVersion = QStringLiteral("COLL-VERSION=58.0.6.48");
    // The blanks are deliberate input: the expected texts say LOCALE=de_DE, so the composer has to
    // trim the name.
    base.Locale = QStringLiteral(" de_DE ");
    struct TCase {
        const char* Name;
        // Applied to a copy of base, so a case states just what differs from a kept version plus a
        // locale. The three flags after it go to the composer in the same order.
        std::function<void(TCollationAttributes&)> Change;
        bool UseSpecial, Firebird25, Firebird3;
        const char* Expected;
    };
    const TCase cases[] = {
        {"kept version first", [](TCollationAttributes&) {}, true, true, true,
         "COLL-VERSION=58.0.6.48;LOCALE=de_DE"},
        {"no version before Firebird 3", [](TCollationAttributes&) {}, true, true, false,
         "LOCALE=de_DE"},
        {"special attributes off keep the version", [](TCollationAttributes&) {}, false, true, true,
         "COLL-VERSION=58.0.6.48"},
        {"special attributes off", [](TCollationAttributes&) {}, false, true, false, ""},
        {"minor 0 written", [](TCollationAttributes& a) { a.Major = 3; }, true, true, false,
         "LOCALE=de_DE;ICU-VERSION=3.0"},
        {"major 0 not written", [](TCollationAttributes& a) { a.Minor = 4; }, true, true, false,
         "LOCALE=de_DE"},
        {"default version",
         [](TCollationAttributes& a) {
             // The default version wins over the numbers: Major is 4 here as well, yet the text
             // says ICU-VERSION=default and has no 4.0.
             a.UseDefault = true;
             a.Major = 4;
         },
         true, true, false, "LOCALE=de_DE;ICU-VERSION=default"},
        {"grayed switches left out",
         [](TCollationAttributes& a) {
             // An empty locale writes no LOCALE item at all. Of the switches, false is written as
             // =0 and true as =1, while the three left empty do not appear.
             a.Locale.clear();
             a.Expansions = false;
             a.SpecialsFirst = true;
         },
         true, true, false, "DISABLE-EXPANSIONS=0;SPECIALS-FIRST=1"},
        {"all switches in order",
         [](TCollationAttributes& a) {
             a.Compressions = a.Expansions = a.MultiLevel = a.SpecialsFirst = a.NumericSort = true;
         },
         true, true, true,
         "COLL-VERSION=58.0.6.48;LOCALE=de_DE;DISABLE-COMPRESSIONS=1;DISABLE-EXPANSIONS=1;MULTI-"
         "LEVEL=1;"
         "SPECIALS-FIRST=1;NUMERIC-SORT=1"},
        {"numeric sort only from Firebird 2.5 on",
         [](TCollationAttributes& a) { a.NumericSort = true; }, true, false, false, "LOCALE=de_DE"},
        {"numeric sort off", [](TCollationAttributes& a) { a.NumericSort = false; }, true, true,
         false, "LOCALE=de_DE;NUMERIC-SORT=0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCollationAttributes a = base;
        c.Change(a);
        EXPECT_EQ(ComposeCollationAttributes(a, c.UseSpecial, c.Firebird25, c.Firebird3),
                  QString::fromLatin1(c.Expected));
    }
}

// A plain string comparison works because both texts already stand in the composer's order. The
// text is rebuilt from the fields, so items given in another order would come back rearranged.
TEST(CollationAttributes, WhatIsReadComposesAgain)
{
    // The second text has no COLL-VERSION although it is composed for Firebird 3: an empty
    // KeptVersion must not leave an empty item or a leading semicolon.
    for (const char* text : {"COLL-VERSION=58.0.6.48;LOCALE=en_US;ICU-VERSION=3.0;NUMERIC-SORT=1",
                             "LOCALE=de_DE;ICU-VERSION=default;MULTI-LEVEL=0"}) {
        TCollationAttributes a;
        ReadCollationAttributes(QString::fromLatin1(text), true, a);
        EXPECT_EQ(ComposeCollationAttributes(a, true, true, true), QString::fromLatin1(text));
    }
}

namespace {

// Stands in for a server: the capability questions are answered from here, so no connection is
// needed. Firebird 3 is answered with false, which keeps the version item out of this test.
class TCollationDatabase : public TIFDatabase {
public:
    explicit TCollationDatabase(TCollection* collection) : TIFDatabase(collection) {}
    bool IsFirebird25Capable() override { return FFirebird25; }
    bool IsFirebird3Capable() override { return false; }
    bool FFirebird25 = true;
};

} // namespace

// The stored attributes shown in the window and written back: numeric sort only where the
// server has it, the switches not given stay grayed and out of the text.
TEST(CollationAttributes, TheWindowShowsAndWritesBackTheStoredAttributes)
{
    for (const bool firebird25 : {true, false}) {
        SCOPED_TRACE(firebird25 ? "Firebird 2.5" : "older");
        // Created without a parent, so nothing owns it until setParent below hands it to the
        // editor. From there on it is deleted with the editor at the end of the pass, also when an
        // assertion returns early.
        auto* db = CreateMetaObject<TCollationDatabase>(nullptr);
        db->FFirebird25 = firebird25;
        db->SetServerIdentity(skFirebird, firebird25 ? 2.5 : 2.1);
        auto* collations = qobject_cast<TMetaCollection*>(db->GetObjectCollection(ifobCollation));
        auto* collation = qobject_cast<TIFCollation*>(collations->Add());
        collation->SetName("DE_NUM");
        collation->SetCharsetID(4);
        collation->SetIsExternal(true);
        collation->SetBase(QStringLiteral("UNICODE"));
        collation->SetSpecificAttributes(
            QStringLiteral("LOCALE=de_DE;ICU-VERSION=default;NUMERIC-SORT=1"));
        // There is no server to load from, so the collation is marked as loaded by hand. The
        // modifications are cleared after the setters, since these calls would otherwise count as
        // changes.
        collation->SetRefreshed(true);
        collations->ClearModifications(false);
        collations->SetRefreshed(true);
        db->ClearModifications(false);
        auto editor = std::make_unique<TfmViewCollation>();
        editor->AfterConstruction();
        editor->SetSkipConnectCheck(true);
        db->setParent(editor.get());
        ASSERT_TRUE(editor->OpenObject(QStringLiteral("DE_NUM"), db));
        editor->BeginLoad();
        editor->LoadFromObject(collation);
        editor->EndLoad();
        EXPECT_TRUE(editor->chUseSpecial->isChecked());
        EXPECT_EQ(editor->edLocale->text(), QStringLiteral("de_DE"));
        EXPECT_TRUE(editor->chDefault->isChecked());
        // ICU-VERSION=default ticks chDefault, and with it ticked the two number boxes are locked.
        EXPECT_FALSE(editor->seMajor->isEnabled());
        EXPECT_FALSE(editor->seMinor->isEnabled());
        // The editor is never shown, so isVisible() would be false for each child. isVisibleTo
        // asks whether the child would be seen if the editor were.
        EXPECT_EQ(editor->paBottom->isVisibleTo(editor.get()), firebird25);
        EXPECT_EQ(editor->chNumericSort->checkState(),
                  firebird25 ? Qt::Checked : Qt::PartiallyChecked);
        for (QCheckBox* check : {editor->chCompressions, editor->chExpansions, editor->chMultilevel,
                                 editor->chSpecials})
            EXPECT_EQ(check->checkState(), Qt::PartiallyChecked)
                << check->objectName().toStdString();
        EXPECT_TRUE(editor->edCollate->isVisibleTo(editor.get()));
        EXPECT_EQ(editor->edCollate->text(), QStringLiteral("UNICODE"));

        // A fresh object takes the result, so what is checked can come just from the window's
        // controls and not from the collation that was loaded.
        TIFCollation written;
        editor->ApplyToMetaItem(&written);
        EXPECT_EQ(written.GetSpecificAttributes(),
                  firebird25 ? QStringLiteral("LOCALE=de_DE;ICU-VERSION=default;NUMERIC-SORT=1")
                             : QStringLiteral("LOCALE=de_DE;ICU-VERSION=default"));
        EXPECT_TRUE(written.GetIsExternal());
        EXPECT_EQ(written.GetBase(), QStringLiteral("UNICODE"));

        // Without special attributes nothing is written.
        editor->chUseSpecial->setChecked(false);
        EXPECT_FALSE(editor->edLocale->isEnabled());
        // The same object is used again: the empty text shows that the attributes written before
        // are overwritten and not left standing.
        editor->ApplyToMetaItem(&written);
        EXPECT_EQ(written.GetSpecificAttributes(), QString());
        editor->SetModifiedState(false);
    }
}
