/*
 * Pins the component text table and checks that a language switch replaces the texts looked up
 * from it. The fixture installs a localize callback, has the texts localized again, and undoes
 * both after each test so no language leaks into the next. Results are read through the lookup
 * function and from a date editor's popup button.
 */
#include "widgets/core/ComponentTexts.h"

#include "foundation/locale/LanguageSource.h"
#include "widgets/editors/Editors.h"

#include <QCalendarWidget>
#include <QHash>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

class ComponentTextsTest : public ::testing::Test {
protected:
    // A language of the given texts; keys it lacks give their defaults.
    void UseLanguage(const QHash<QString, QString>& texts)
    {
        // The map is captured by value because the callback is called after this function's
        // argument may be gone.
        SetLocalizeProc([texts](const QString& key, const QString& def, const QString&, QString& result) {
            result = texts.value(key, def);
        });
        LocalizeComponentTexts();
    }
    void TearDown() override
    {
        // Clear the callback first: localizing again while it was still set would bring the test's
        // texts back.
        SetLocalizeProc(nullptr);
        LocalizeComponentTexts();
    }
};

TEST_F(ComponentTextsTest, TheTableHoldsItsKeysOnce)
{
    const auto table = ComponentTextTable();
    EXPECT_EQ(table.size(), 210u);
    QHash<QString, int> uses;
    QSet<QString> names;
    for (const TComponentTextEntry& entry : table) {
        ++uses[QString::fromLatin1(entry.Key)];
        names.insert(QString::fromLatin1(entry.Use));
    }
    EXPECT_EQ(uses.size(), 194);
    EXPECT_EQ(names.size(), 210);
    // The nine shared keys cover 25 entries and the other 185 keys one each, which gives 194 keys
    // and 210 entries.
    const QHash<QString, int> shared = {{"sOK", 5}, {"sCancel", 5}, {"sHelp", 3}, {"sYes", 2}, {"sNo", 2},
                                        {"sAbort", 2}, {"sAll", 2}, {"sFB_Blank", 2}, {"sAddRemoveButtons", 2}};
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        EXPECT_EQ(it.value(), shared.value(it.key(), 1)) << it.key().toStdString();
    // Keys as the language files spell them.
    EXPECT_TRUE(uses.contains("sSBarTOOLBARS&ars:"));
    EXPECT_TRUE(uses.contains("sSBarDELETE "));
}

TEST_F(ComponentTextsTest, EachLanguageChangeReplacesTheTexts)
{
    EXPECT_EQ(ComponentText("sCF_Capt"), "Custom Filter");
    UseLanguage({{"sCF_Capt", "Filtre"}, {"sC_DatePopupToday", "Heute"}});
    EXPECT_EQ(ComponentText("sCF_Capt"), "Filtre");
    EXPECT_EQ(ComponentText("sCF_Lbl"), "Show rows where:");
    {
        // Built after the switch, so its button caption comes from the new texts.
        TcxDateEdit edit;
        EXPECT_EQ(edit.calendarWidget()->findChild<QPushButton*>("btnToday")->text(), "Heute");
    }
    // The second switch wins; a language without the keys brings the defaults back.
    UseLanguage({{"sCF_Capt", "Filter (2)"}});
    EXPECT_EQ(ComponentText("sCF_Capt"), "Filter (2)");
    UseLanguage({});
    EXPECT_EQ(ComponentText("sCF_Capt"), "Custom Filter");
    TcxDateEdit edit;
    EXPECT_EQ(edit.calendarWidget()->findChild<QPushButton*>("btnToday")->text(), "Today");
}

} // namespace
