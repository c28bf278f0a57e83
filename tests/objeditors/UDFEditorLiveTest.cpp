// The external function editor on a scratch Firebird 3 database: a declaration and its
// arguments as the server stores them, the entry point and library of an existing function
// changed while its signature stays locked, and the compile check of a returned parameter
// without arguments.
#include "ibmodel/IBExternalItems.h"
#include "objeditors/UDFViewF.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

using namespace harlock;

namespace {

// Drives the external function editor against a live database made for each test, then reads
// rdb$functions and rdb$function_arguments to see what Compile stored. SetUp builds the database
// and attaches admin again, and tests open editors with NewUDF or EditUDF and hand them to Keep so
// that TearDown can delete them. Arguments go in through the type popup's own handlers, either by
// SetArgument or step by step. The inherited boxes and run collect message texts and executed SQL;
// they serve as failure output and, in some tests, as the thing checked.
class UDFEditorLive : public test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp and the test body is not run, but TearDown still is, so it
        // has to cope with an empty editor list.
        if (!test::FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        // ADDONE has two inputs and a result, which makes three rows in rdb$function_arguments; a
        // later test counts them.
        MakeDatabase("udfs", {QStringLiteral("create domain D_AMOUNT numeric(9, 2)"),
                              QStringLiteral("declare external function ADDONE integer, double precision "
                                             "returns integer by value entry_point 'addone' module_name 'mylib'")});
        // A fatal assertion inside MakeDatabase returns from that helper alone, so SetUp has to
        // stop here itself.
        if (HasFatalFailure())
            return;
        // The creating attachment would keep the function in use.
        admin.detach();
        ASSERT_TRUE(admin.attach(test::FbTestEnv::get().remote(path))) << admin.error().toStdString();
        TfmDBObject::ReloadRetryDelayMs() = 10;
    }
    void TearDown() override
    {
        // Editors go before the base TearDown, while the database they work on is still there. A
        // QPointer turns null once its editor is deleted, so an editor that a test deleted itself,
        // or one kept twice, does no harm here.
        for (const QPointer<TfmDBObject>& editor : editors) {
            if (editor)
                editor->SetModifiedState(false);
            delete editor.data();
        }
        TLiveDialogTest::TearDown();
    }
    // Records the editor before casting it, so a window of another type is still deleted in
    // TearDown. A null editor or a failed cast comes back as null, which callers must assert on.
    TfmViewUDF* Keep(TfmDBObject* editor)
    {
        editors.push_back(editor);
        return qobject_cast<TfmViewUDF*>(editor);
    }
    // Appends a row, opens the type popup on it, sets the popup's controls and closes it as with
    // OK. The ASSERT leaves this helper only: after a failure the calling test goes on.
    static void SetArgument(TfmViewUDF* editor, TIFFieldType type, int len, int mechanism)
    {
        editor->aInsertExecute(TfmViewUDF::aaAppend);
        editor->tlInputTypePropertiesInitPopup();
        editor->cbInput->setCurrentIndex(editor->cbInput->findData(int(type)));
        // Zero means the type takes no length, as with ibftInteger, and leaves the control as the
        // popup set it.
        if (len)
            editor->edInpLen->setValue(len);
        // findData gives -1 for a mechanism the list doesn't offer, which would leave the combo
        // box with no selection.
        editor->edInpBy->setCurrentIndex(editor->edInpBy->findData(mechanism));
        ASSERT_TRUE(editor->tlInputTypePropertiesCloseQuery(true));
    }
    QList<QPointer<TfmDBObject>> editors;
};

TEST_F(UDFEditorLive, ADeclarationIsStoredWithItsArgumentsAndMechanisms)
{
    TfmViewUDF* editor = Keep(NewUDF(db));
    ASSERT_NE(editor, nullptr);
    editor->edName->setText(QStringLiteral("STRLEN2"));
    editor->edEntry->setText(QStringLiteral("str_len"));
    editor->LibraryBox()->setText(QStringLiteral("my_udf"));
    SetArgument(editor, ibftCString, 40, TIFArgument::mchByReference);
    SetArgument(editor, ibftInteger, 0, TIFArgument::mchByDescriptor);
    SetArgument(editor, ibftDouble, 0, TIFArgument::mchNull);
    ASSERT_TRUE(editor->ChooseOutputType(ibftCString));
    editor->edLen->setValue(40);
    editor->cbMechanism->setCurrentIndex(editor->cbMechanism->findData(int(TIFArgument::mchByReference)));
    editor->chFreeIt->setChecked(true);
    ASSERT_TRUE(editor->Compile()) << boxes.join("\n").toStdString() << run.join("\n").toStdString();

    // Trimmed because system tables can pad names with blanks. A return argument of 0 says the
    // result is the row at position 0 below.
    const QList<QStringList> function = Rows(QStringLiteral(
        "select trim(rdb$module_name), trim(rdb$entrypoint), rdb$return_argument from rdb$functions "
        "where rdb$function_name = 'STRLEN2'"));
    ASSERT_EQ(function.size(), 1);
    EXPECT_EQ(function[0], (QStringList{"my_udf", "str_len", "0"}));
    const QList<QStringList> arguments = Rows(QStringLiteral(
        "select rdb$argument_position, rdb$mechanism, rdb$field_type, rdb$field_length from rdb$function_arguments "
        "where rdb$function_name = 'STRLEN2' order by rdb$argument_position"));
    // Three inputs plus the result at position 0 make four rows.
    ASSERT_EQ(arguments.size(), 4);
    // The FREE_IT result is stored with a negative mechanism; CSTRING is type 40.
    EXPECT_EQ(arguments[0].mid(0, 3), (QStringList{"0", "-1", "40"}));
    // Mechanism and type are stored as numbers: by reference is 1, by descriptor 2 and null 5,
    // while INTEGER is type 8 and DOUBLE PRECISION 27. The length is selected too, but mid(0, 3)
    // leaves it out of the comparison.
    EXPECT_EQ(arguments[1].mid(0, 3), (QStringList{"1", "1", "40"}));
    EXPECT_EQ(arguments[2].mid(0, 3), (QStringList{"2", "2", "8"}));
    EXPECT_EQ(arguments[3].mid(0, 3), (QStringList{"3", "5", "27"}));

    // Reopened, the rows and the result show as stored.
    editor->SetModifiedState(false);
    // EditUDF returns a window already open on a function, so this one has to go first for the
    // next to load from the database.
    delete editor;
    TfmViewUDF* reopened = Keep(EditUDF(QStringLiteral("STRLEN2"), db));
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->tlInput->Count(), 3);
    EXPECT_EQ(reopened->tlInput->Items(0)->Texts(reopened->tlInputType->ItemIndex()), QStringLiteral("CSTRING(40)"));
    // Rows count from 0 and argument positions from 1, so row 2 is argument 3.
    EXPECT_EQ(reopened->tlInput->Items(2)->Values(reopened->tlInputPos->ItemIndex()).toInt(), 3);
    EXPECT_EQ(reopened->RowArgument(1)->GetMechanism(), TIFArgument::mchByDescriptor);
    EXPECT_TRUE(reopened->tlInput->Items(1)->Values(reopened->tlInputMechanism->ItemIndex()).toBool());
    EXPECT_EQ(reopened->RowArgument(2)->GetMechanism(), TIFArgument::mchNull);
    EXPECT_EQ(reopened->cbOutput->currentData().toInt(), int(ibftCString));
    EXPECT_TRUE(reopened->chFreeIt->isChecked());
    EXPECT_EQ(reopened->edEntry->text(), QStringLiteral("str_len"));
}

TEST_F(UDFEditorLive, AnExistingFunctionChangesItsEntryAndLibraryButNotItsSignature)
{
    // An unknown name gives null instead of an empty editor.
    EXPECT_EQ(EditUDF(QStringLiteral("NO_SUCH_FUNCTION"), db), nullptr);
    TfmViewUDF* editor = Keep(EditUDF(QStringLiteral("ADDONE"), db));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(EditUDF(QStringLiteral("ADDONE"), db), editor) << "the open window comes to the front";
    ASSERT_EQ(editor->tlInput->Count(), 2);
    EXPECT_EQ(editor->LibraryBox()->text(), QStringLiteral("mylib"));
    EXPECT_FALSE(editor->IsSignatureEditable());
    EXPECT_FALSE(editor->aAppend->isEnabled());
    EXPECT_FALSE(editor->aDelete->isEnabled());
    EXPECT_FALSE(editor->cbOutput->isEnabled());
    EXPECT_FALSE(editor->cbMechanism->isEnabled());
    EXPECT_TRUE(editor->tlInputType->Properties.ReadOnly);
    // Calling the handler directly goes past the disabled action, so this shows that the handler
    // itself refuses the row.
    editor->aInsertExecute(TfmViewUDF::aaAppend);
    EXPECT_EQ(editor->tlInput->Count(), 2) << "the locked signature takes no argument";

    editor->edEntry->setText(QStringLiteral("add_one_v2"));
    editor->LibraryBox()->setText(QStringLiteral("other_lib"));
    ASSERT_TRUE(editor->Compile()) << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select trim(rdb$entrypoint), trim(rdb$module_name) from rdb$functions "
                                  "where rdb$function_name = 'ADDONE'"))
                  .value(0),
              (QStringList{"add_one_v2", "other_lib"}));
    // The result and two inputs are still there after the change: 1 + 2 = 3.
    EXPECT_EQ(One(QStringLiteral("select count(*) from rdb$function_arguments where rdb$function_name = 'ADDONE'")),
              QStringLiteral("3"));
    // The change has to reach the server as an ALTER statement; its place among the others in run
    // doesn't matter.
    EXPECT_TRUE(std::any_of(run.cbegin(), run.cend(), [](const QString& sql) {
        return sql.startsWith(QStringLiteral("ALTER EXTERNAL FUNCTION ADDONE"));
    })) << run.join("\n---\n").toStdString();
}

TEST_F(UDFEditorLive, AnArgumentBasedOnADomainTakesTheDomainsType)
{
    TfmViewUDF* editor = Keep(NewUDF(db));
    ASSERT_NE(editor, nullptr);
    editor->edName->setText(QStringLiteral("ROUND_AMOUNT"));
    editor->edEntry->setText(QStringLiteral("round_amount"));
    editor->LibraryBox()->setText(QStringLiteral("my_udf"));
    editor->aInsertExecute(TfmViewUDF::aaAppend);
    editor->tlInputTypePropertiesInitPopup();
    // Index 0 bases the argument on a domain. Until one is picked the popup refuses OK, and after
    // the refusal it can still be filled in and accepted.
    editor->gbBasedOn->SetItemIndex(0);
    EXPECT_FALSE(editor->tlInputTypePropertiesCloseQuery(true)) << "no domain chosen";
    const int index = editor->tlcDomain->findText(QStringLiteral("D_AMOUNT"));
    ASSERT_GE(index, 0);
    editor->tlcDomain->setCurrentIndex(index);
    EXPECT_TRUE(editor->buEditDomain->isEnabled());
    EXPECT_TRUE(editor->laDomainInfo->text().contains(QStringLiteral("NUMERIC(9, 2)")))
        << editor->laDomainInfo->text().toStdString();
    ASSERT_TRUE(editor->tlInputTypePropertiesCloseQuery(true));
    EXPECT_EQ(editor->tlInput->Items(0)->Texts(editor->tlInputType->ItemIndex()), QStringLiteral("D_AMOUNT"));
    ASSERT_TRUE(editor->ChooseOutputType(ibftDouble));
    // The grid shows the domain's name, but the declaration spells out its type, NUMERIC(9, 2).
    EXPECT_TRUE(editor->GetDDLText().contains(QStringLiteral("\r\n  NUMERIC(9, 2)\r\nRETURNS DOUBLE PRECISION BY VALUE")))
        << editor->GetDDLText().toStdString();
    ASSERT_TRUE(editor->Compile()) << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    // NUMERIC(9, 2) is stored as an integer, type 8, with scale -2 and precision 9. Position 1 is
    // the argument, since 0 is the result.
    EXPECT_EQ(Rows(QStringLiteral("select rdb$field_type, rdb$field_scale, rdb$field_precision from "
                                  "rdb$function_arguments where rdb$function_name = 'ROUND_AMOUNT' and "
                                  "rdb$argument_position = 1"))
                  .value(0),
              (QStringList{"8", "-2", "9"}));
}

TEST_F(UDFEditorLive, AReturnedParameterWithoutArgumentsIsRefusedNamingType)
{
    TfmViewUDF* editor = Keep(NewUDF(db));
    ASSERT_NE(editor, nullptr);
    editor->edEntry->setText(QStringLiteral("e"));
    editor->LibraryBox()->setText(QStringLiteral("l"));
    editor->aInsertExecute(TfmViewUDF::aaAppend);
    // PARAMETER is refused while there are no arguments, so the row has to exist when it is chosen
    // and is deleted afterwards. That leaves the state Compile must catch.
    ASSERT_TRUE(editor->ChooseOutputType(TfmViewUDF::ParameterType));
    editor->tlInput->SetFocusedNode(editor->tlInput->Items(0));
    editor->aInsertExecute(TfmViewUDF::aaDelete);
    // The dialogs object is shared, and the handler set below captures this test, so the saved
    // copy goes back right after Compile, before any check.
    const TObjectEditorDialogs saved = ObjectEditorDialogs();
    ObjectEditorDialogs().Error = [this](const QString& text) { boxes << text; };
    const bool compiled = editor->Compile();
    ObjectEditorDialogs() = saved;
    EXPECT_FALSE(compiled);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("There is an error in entry field 'Type'.")});
    // The refusal comes before any SQL is executed.
    EXPECT_TRUE(run.isEmpty()) << run.join("\n").toStdString();
}

TEST_F(UDFEditorLive, TheBrowsedLibraryLosesItsFolderAndLastExtension)
{
    TfmViewUDF* editor = Keep(NewUDF(db));
    ASSERT_NE(editor, nullptr);
    QString filter;
    // Takes the place of the file dialog. It holds a reference to the local filter, so it must not
    // be called once the test body has ended.
    editor->OnChooseLibrary = [&filter](const QString&, const QString& offered) {
        filter = offered;
        return QStringLiteral("/opt/firebird/UDF/my.udf.so");
    };
    editor->BrowseLibrary();
    // Just the last extension goes: my.udf.so becomes my.udf, not my.
    EXPECT_EQ(editor->beLibNameEdit->text(), QStringLiteral("my.udf"));
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Library files (*.so)")));
}

} // namespace
