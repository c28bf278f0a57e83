// The collation editor on a scratch database: a new ICU collation with a locale and numeric
// sort is created and reopens with them; a change keeps the server's version item first; a
// collation used by a column is refused by the server and stays as it was; another
// character set selects its first collation as base.
#include "objeditors/ViewCollationF.h"

#include "tests/objeditors/LiveDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

using namespace harlock;

namespace {

// Each test gets a scratch database with the collation USED_CI and a table T whose column uses it.
// Editors work through db, while One, Rows and Attributes read back what the server stored.
class CollationEditorLive : public test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        if (!test::FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        MakeDatabase(
            "collations",
            {QStringLiteral("create collation USED_CI for UTF8 from UNICODE case insensitive "
                            "'LOCALE=en_US'"),
             QStringLiteral("create table T (S varchar(10) character set UTF8 collate USED_CI)")});
        // A fatal assertion inside MakeDatabase leaves just that helper, so SetUp has to look for
        // the failure itself before it goes on with a database that may not exist.
        if (HasFatalFailure())
            return;
        admin.detach();
        ASSERT_TRUE(admin.attach(test::FbTestEnv::get().remote(path)))
            << admin.error().toStdString();
        TfmDBObject::ReloadRetryDelayMs() = 10;
    }
    TfmViewCollation* Keep(TfmDBObject* editor) { return KeepEditor<TfmViewCollation>(editor); }
    // The name goes into the SQL as it is and has to be given as the catalog stores it, in
    // capitals for an unquoted name. Padding blanks are trimmed.
    QString Attributes(const char* name)
    {
        return One(QStringLiteral("select rdb$specific_attributes from rdb$collations where "
                                  "rdb$collation_name = '%1'")
                       .arg(QLatin1String(name)))
            .trimmed();
    }
};

TEST_F(CollationEditorLive, ANewIcuCollationReopensWithItsAttributesAndKeepsItsVersion)
{
    TfmViewCollation* editor = Keep(NewCollation(db));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->edName->text(), QStringLiteral("NEW_COLLATION"));
    EXPECT_EQ(editor->chNumericSort->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(editor->edLocale->isEnabled());
    editor->edName->setText(QStringLiteral("DE_CI"));
    // The character set has to be chosen before the collation: a change of character set selects
    // the first collation of its list and would overwrite a base picked earlier.
    editor->cbCharset->setCurrentIndex(editor->cbCharset->findText(QStringLiteral("UTF8")));
    editor->cbCollate->setCurrentIndex(editor->cbCollate->findText(QStringLiteral("UNICODE")));
    // Rules out two misses at once: findText gives -1 for an unknown name, and entry 0 is the "not
    // defined" line.
    ASSERT_GT(editor->cbCollate->currentIndex(), 0);
    editor->chCase->setChecked(true);
    editor->chUseSpecial->setChecked(true);
    EXPECT_TRUE(editor->edLocale->isEnabled());
    editor->edLocale->setText(QStringLiteral("de_DE"));
    editor->chNumericSort->setCheckState(Qt::Checked);
    ASSERT_TRUE(editor->Compile())
        << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    EXPECT_EQ(One("select rdb$collation_attributes from rdb$collations where rdb$collation_name = "
                  "'DE_CI'")
                  .trimmed(),
              QStringLiteral("2"))
        << "case insensitive, no pad, accent sensitive";
    // The whole text cannot be compared, because the server puts a COLL-VERSION item in front
    // whose value depends on its ICU library.
    const QString stored = Attributes("DE_CI");
    EXPECT_TRUE(stored.contains(QStringLiteral("LOCALE=de_DE"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("NUMERIC-SORT=1"))) << stored.toStdString();
    // The editor goes away first, so that the next one has to fill its controls anew instead of
    // showing what was typed here.
    delete editor;

    editor = Keep(EditCollation(QStringLiteral("DE_CI"), db));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->GetModifiedState());
    EXPECT_EQ(editor->cbCharset->currentText(), QStringLiteral("UTF8"));
    EXPECT_TRUE(editor->chUseSpecial->isChecked());
    EXPECT_EQ(editor->edLocale->text(), QStringLiteral("de_DE"));
    EXPECT_EQ(editor->chNumericSort->checkState(), Qt::Checked);
    EXPECT_EQ(editor->chMultilevel->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(editor->chCase->isChecked());
    EXPECT_FALSE(editor->chAccent->isChecked());
    // Takes the part before the first semicolon: "COLL-VERSION=x;LOCALE=de_DE" gives
    // "COLL-VERSION=x".
    const QString version = stored.section(QLatin1Char(';'), 0, 0);
    EXPECT_TRUE(version.startsWith(QStringLiteral("COLL-VERSION="))) << stored.toStdString();
    EXPECT_EQ(editor->KeptVersion(), version);

    // The statements of the first Compile are dropped, so that run.at(0) below is the first
    // statement of the change.
    run.clear();
    editor->chAccent->setChecked(true);
    EXPECT_TRUE(editor->GetModifiedState());
    ASSERT_TRUE(editor->Compile())
        << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    // A changed collation is dropped and created again, which makes at least two statements with
    // the DROP first.
    ASSERT_GE(run.size(), 2) << run.join("\n").toStdString();
    EXPECT_TRUE(run.at(0).startsWith(QStringLiteral("DROP COLLATION DE_CI")))
        << run.join("\n").toStdString();
    EXPECT_TRUE(run.join("\n").contains(QStringLiteral("ACCENT INSENSITIVE")))
        << run.join("\n").toStdString();
    // The stored 2 for case insensitive plus 4 for the newly ticked accent insensitive gives 6.
    EXPECT_EQ(One("select rdb$collation_attributes from rdb$collations where rdb$collation_name = "
                  "'DE_CI'")
                  .trimmed(),
              QStringLiteral("6"));
    const QString changed = Attributes("DE_CI");
    EXPECT_TRUE(changed.startsWith(version)) << changed.toStdString();
    EXPECT_EQ(changed, stored) << "the version item kept first, the attributes as they were";
}

TEST_F(CollationEditorLive, ACollationUsedByAColumnIsRefusedAndStaysAsItWas)
{
    // The id is part of the snapshot too, so a collation that was dropped and came back under
    // another id would not pass as unchanged.
    const QList<QStringList> before = Rows("select rdb$collation_id, rdb$collation_attributes, "
                                           "rdb$specific_attributes from rdb$collations "
                                           "where rdb$collation_name = 'USED_CI'");
    ASSERT_EQ(before.size(), 1);
    TfmViewCollation* editor = Keep(EditCollation(QStringLiteral("USED_CI"), db));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->edLocale->text(), QStringLiteral("en_US"));
    editor->chAccent->setChecked(true);
    // The column of table T still uses the collation, so the server refuses to drop it and Compile
    // returns false. The user's tick and the modified state must survive, so that nothing typed is
    // lost.
    EXPECT_FALSE(editor->Compile());
    EXPECT_TRUE(boxes.join("\n").contains(QStringLiteral("USED_CI")))
        << boxes.join("\n").toStdString();
    EXPECT_TRUE(editor->GetModifiedState());
    EXPECT_TRUE(editor->chAccent->isChecked());
    EXPECT_EQ(
        Rows("select rdb$collation_id, rdb$collation_attributes, rdb$specific_attributes from "
             "rdb$collations where rdb$collation_name = 'USED_CI'"),
        before);
}

TEST_F(CollationEditorLive, AnotherCharacterSetSelectsItsFirstCollationAndAnExternalBaseIsTyped)
{
    // An unknown name gives no editor at all, not an empty one.
    EXPECT_EQ(EditCollation(QStringLiteral("NO_SUCH_COLLATION"), db), nullptr);
    TfmViewCollation* editor = Keep(NewCollation(db));
    ASSERT_NE(editor, nullptr);
    // UTF8 comes last on purpose of order: it stays selected for the external collation created
    // further down, whose base is UNICODE.
    for (const char* charset : {"WIN1252", "ISO8859_1", "UTF8"}) {
        SCOPED_TRACE(charset);
        editor->cbCharset->setCurrentIndex(editor->cbCharset->findText(QLatin1String(charset)));
        // More than one entry is needed, since entry 0 is the "not defined" line and the first
        // real collation stands at 1.
        ASSERT_GT(editor->cbCollate->count(), 1);
        EXPECT_EQ(editor->cbCollate->currentIndex(), 1);
        EXPECT_EQ(editor->cbCollate->itemText(0), QStringLiteral("not defined"));
        // The server names the expected collation, the first by name within the character set, so
        // the test does not depend on which collations an installation has.
        const QString first =
            One(QStringLiteral("select first 1 c.rdb$collation_name from rdb$collations c join "
                               "rdb$character_sets s on s.rdb$character_set_id = "
                               "c.rdb$character_set_id where s.rdb$character_set_name = '%1' "
                               "order by c.rdb$collation_name")
                    .arg(QLatin1String(charset)))
                .trimmed();
        EXPECT_EQ(editor->cbCollate->currentText(), first);
    }
    EXPECT_TRUE(editor->GetModifiedState());

    editor->edName->setText(QStringLiteral("EXT_UNI"));
    editor->chExternal->setChecked(true);
    // The base of an external collation is a free name, so the list gives way to a text field.
    EXPECT_FALSE(editor->cbCollate->isVisibleTo(editor));
    EXPECT_TRUE(editor->edCollate->isVisibleTo(editor));
    QString caption;
    // With the base still empty the check fails and hands back the caption of the field that is
    // missing.
    EXPECT_FALSE(editor->ValidateInput(caption, false));
    EXPECT_EQ(caption, QStringLiteral("Base name"));
    editor->edCollate->setText(QStringLiteral("UNICODE"));
    ASSERT_TRUE(editor->Compile())
        << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    EXPECT_TRUE(run.join("\n").contains(QStringLiteral("FROM EXTERNAL ('UNICODE')")))
        << run.join("\n").toStdString();
    // For an external collation the catalog keeps the typed base name, which shows that edCollate
    // and not the hidden list was used.
    EXPECT_EQ(One("select rdb$base_collation_name from rdb$collations where rdb$collation_name = "
                  "'EXT_UNI'")
                  .trimmed(),
              QStringLiteral("UNICODE"));
}

} // namespace
