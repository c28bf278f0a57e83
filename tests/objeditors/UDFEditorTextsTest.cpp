// The external function editor's declaration text without a server: built from the
// controls as the user sets them (arguments through the type popup, the result below).
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/UDFViewF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Checks the declaration text that the external function editor builds from its controls, with no
// connection. SetUp makes an unattached database object posing as Firebird 3 and an editor on a
// new function F. AddArgument and SetResult then set the controls from plain rows of values, and
// the tests compare GetDDLText with the expected text. Message boxes are caught by a hook that
// stores their text in boxes and closes them. Arguments have to be added before a PARAMETER result
// is chosen, as the editor refuses it without any.
struct TArg {
    TIFFieldType Type;
    int Len = 0;
    int Scale = 0;
    const char* Charset = nullptr;
    // By reference adds nothing to the text, so {ibftDouble} is written as plain DOUBLE PRECISION.
    int Mechanism = TIFArgument::mchByReference;
};

// The result's counterpart to TArg. Its default mechanism differs: by value, which is written out
// as BY VALUE.
struct TResult {
    int Type; // TfmViewUDF::ParameterType for PARAMETER
    // For ParameterType this is the number of the returned argument, counted from 1:
    // {ParameterType, 2} gives RETURNS PARAMETER 2.
    int Len = 0;
    int Mechanism = TIFArgument::mchByValue;
    bool FreeIt = false;
};

class UDFEditorTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("Offline");
        // There is no server to ask, so its kind and version are set by hand.
        db->SetServerIdentity(skFirebird, 3.0);
        editor = std::make_unique<TfmViewUDF>();
        editor->AfterConstruction();
        // The database is never attached here, so the editor must not insist on a connection.
        editor->SetSkipConnectCheck(true);
        editor->NewObject(QStringLiteral("F"), db.get());
        // The hook is global and captures this fixture, so TearDown has to clear it. The zero
        // timer closes the form once events are processed, which lets a modal box return without a
        // user; with the form as its context, the timer is dropped if the form goes first.
        MessageFormShowHook = [this](QWidget* form) {
            if (auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel")))
                boxes << label->text();
            QTimer::singleShot(0, form, [form] { form->close(); });
        };
    }
    void TearDown() override
    {
        MessageFormShowHook = nullptr;
        // The table test calls TearDown itself and the framework calls it once more, so the editor
        // may already be gone.
        if (editor)
            editor->SetModifiedState(false);
        // The editor works on db and so goes first; db stays until the next SetUp or the end of
        // the fixture.
        editor.reset();
    }
    // Appends an argument and sets it through the popup with OK.
    void AddArgument(const TArg& arg)
    {
        editor->aInsertExecute(TfmViewUDF::aaAppend);
        editor->tlInputTypePropertiesInitPopup();
        editor->cbInput->setCurrentIndex(editor->cbInput->findData(int(arg.Type)));
        // Zero keeps the length the popup came up with. The scale below is set in any case, with 0
        // as its default.
        if (arg.Len)
            editor->edInpLen->setValue(arg.Len);
        editor->edInpScale->setValue(arg.Scale);
        if (arg.Charset)
            editor->cbInpCharSet->setCurrentIndex(editor->cbInpCharSet->findText(QString::fromLatin1(arg.Charset)));
        editor->edInpBy->setCurrentIndex(editor->edInpBy->findData(arg.Mechanism));
        ASSERT_TRUE(editor->tlInputTypePropertiesCloseQuery(true));
    }
    void SetResult(const TResult& result)
    {
        ASSERT_TRUE(editor->ChooseOutputType(result.Type));
        if (result.Len)
            editor->edLen->setValue(result.Len);
        // PARAMETER passes on one of the arguments, so it gets no mechanism of its own.
        if (result.Type != TfmViewUDF::ParameterType)
            editor->cbMechanism->setCurrentIndex(editor->cbMechanism->findData(result.Mechanism));
        // Comes after the mechanism, because a change of mechanism can clear and disable this box.
        editor->chFreeIt->setChecked(result.FreeIt);
    }
    std::unique_ptr<TIFDatabase> db;
    std::unique_ptr<TfmViewUDF> editor;
    QStringList boxes;
};

TEST_F(UDFEditorTexts, TheDeclarationIsBuiltFromTheControls)
{
    // Each row holds the control values and the exact text expected, with CRLF line ends and the
    // closing semicolon. In the last row the quotes are doubled: it's becomes 'it''s'.
    struct Case {
        const char* title;
        QList<TArg> args;
        TResult result;
        const char* entry;
        const char* module;
        const char* expected;
    } cases[] = {
        {"a double by reference, a double by value",
         {{ibftDouble}},
         {ibftDouble},
         "IB_UDF_sqrt",
         "ib_udf",
         "DECLARE EXTERNAL FUNCTION F\r\n  DOUBLE PRECISION\r\nRETURNS DOUBLE PRECISION BY VALUE\r\n"
         "ENTRY_POINT 'IB_UDF_sqrt' MODULE_NAME 'ib_udf';"},
        {"the second of three arguments returned",
         {{ibftInteger}, {ibftCString, 30}, {ibftSmallint}},
         {TfmViewUDF::ParameterType, 2},
         "fn",
         "lib",
         "DECLARE EXTERNAL FUNCTION F\r\n  INTEGER,\r\n  CSTRING(30),\r\n  SMALLINT\r\nRETURNS PARAMETER 2\r\n"
         "ENTRY_POINT 'fn' MODULE_NAME 'lib';"},
        {"no arguments",
         {},
         {ibftInteger},
         "now",
         "lib",
         "DECLARE EXTERNAL FUNCTION F\r\nRETURNS INTEGER BY VALUE\r\nENTRY_POINT 'now' MODULE_NAME 'lib';"},
        {"by reference with FREE_IT",
         {{ibftCString, 80}},
         {ibftCString, 80, TIFArgument::mchByReference, true},
         "upper",
         "lib",
         "DECLARE EXTERNAL FUNCTION F\r\n  CSTRING(80)\r\nRETURNS CSTRING(80) FREE_IT\r\n"
         "ENTRY_POINT 'upper' MODULE_NAME 'lib';"},
        {"a CSTRING argument with a character set",
         {{ibftCString, 20, 0, "WIN1251"}, {ibftNumeric, 15, 2, nullptr, TIFArgument::mchByDescriptor}},
         {ibftInteger, 0, TIFArgument::mchByReference},
         "len",
         "lib",
         "DECLARE EXTERNAL FUNCTION F\r\n  CSTRING(20) CHARACTER SET WIN1251,\r\n  NUMERIC(15, 2) BY DESCRIPTOR\r\n"
         "RETURNS INTEGER\r\nENTRY_POINT 'len' MODULE_NAME 'lib';"},
        {"an entry point and module holding a quote",
         {},
         {ibftInteger},
         "it's",
         "o'lib",
         "DECLARE EXTERNAL FUNCTION F\r\nRETURNS INTEGER BY VALUE\r\nENTRY_POINT 'it''s' MODULE_NAME 'o''lib';"},
    };
    // SetUp and TearDown are called by hand so that each case starts with a new editor and no
    // arguments left from the one before.
    for (const Case& c : cases) {
        SetUp();
        for (const TArg& arg : c.args)
            AddArgument(arg);
        // Has to follow the arguments: the PARAMETER case would be refused with none in the list.
        SetResult(c.result);
        editor->edEntry->setText(QString::fromUtf8(c.entry));
        editor->LibraryBox()->setText(QString::fromUtf8(c.module));
        EXPECT_EQ(editor->GetDDLText().toStdString(), c.expected) << c.title;
        TearDown();
    }
}

TEST_F(UDFEditorTexts, FreeItFollowsByReferenceAndANameIsQuotedAsNeeded)
{
    AddArgument({ibftCString, 10});
    ASSERT_TRUE(editor->ChooseOutputType(ibftCString));
    EXPECT_EQ(editor->cbMechanism->findData(int(TIFArgument::mchByValue)), -1) << "no CSTRING by value";
    editor->cbMechanism->setCurrentIndex(editor->cbMechanism->findData(int(TIFArgument::mchByReference)));
    EXPECT_TRUE(editor->chFreeIt->isEnabled());
    editor->chFreeIt->setChecked(true);
    // FREE_IT is not chosen from the mechanism list: the checked box turns by reference into
    // mchFreeIt on the return argument.
    EXPECT_EQ(editor->ReturnArgument()->GetMechanism(), TIFArgument::mchFreeIt);
    editor->cbMechanism->setCurrentIndex(editor->cbMechanism->findData(int(TIFArgument::mchByDescriptor)));
    // Leaving by reference both disables the box and unchecks it, so FREE_IT can't linger in the
    // declaration.
    EXPECT_FALSE(editor->chFreeIt->isEnabled());
    EXPECT_FALSE(editor->chFreeIt->isChecked());
    EXPECT_EQ(editor->ReturnArgument()->GetMechanism(), TIFArgument::mchByDescriptor);

    editor->edName->setText(QStringLiteral("Mixed Name"));
    editor->edEntry->setText(QStringLiteral("e"));
    editor->LibraryBox()->setText(QStringLiteral("l"));
    // The blank and the lower case letters need quotes, while the plain F of the other tests goes
    // without.
    EXPECT_TRUE(editor->GetDDLText().startsWith(QStringLiteral("DECLARE EXTERNAL FUNCTION \"Mixed Name\"\r\n")))
        << editor->GetDDLText().toStdString();
}

TEST_F(UDFEditorTexts, ShownDescriptionsFollowTheDeclaration)
{
    // Added with an or, so the options already set stay on.
    db->SetDefinitionOptions(db->DefinitionOptions() | odoShowDescriptions);
    db->SetIsParamCollationSupported(true);
    editor->edEntry->setText(QStringLiteral("e"));
    editor->LibraryBox()->setText(QStringLiteral("l"));
    editor->SetDescriptionText(QStringLiteral("Bob's function"));
    const QString text = editor->GetDDLText();
    // The comment is a statement of its own after a blank line, with the quote in Bob's doubled.
    EXPECT_TRUE(text.endsWith(QStringLiteral("MODULE_NAME 'l';\r\n\r\nCOMMENT ON EXTERNAL FUNCTION F IS 'Bob''s function';")))
        << text.toStdString();
}

TEST_F(UDFEditorTexts, ArgumentsAreCappedAndParameterNeedsOne)
{
    EXPECT_FALSE(editor->ChooseOutputType(TfmViewUDF::ParameterType)) << "no arguments to return";
    // This first box is boxes[0], which is why the message about the limit is looked for at index
    // 1 below.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("You can't use this type without input arguments.")});
    // Fills the list exactly to its limit, 10 as the message below says; it is the next insert
    // that is refused.
    for (int i = 0; i < TfmViewUDF::MaxArguments; ++i)
        editor->aInsertExecute(TfmViewUDF::aaAppend);
    EXPECT_EQ(editor->tlInput->Count(), TfmViewUDF::MaxArguments);
    editor->aInsertExecute(TfmViewUDF::aaInsert);
    EXPECT_EQ(editor->tlInput->Count(), TfmViewUDF::MaxArguments);
    EXPECT_EQ(boxes.value(1), QStringLiteral("Number of input arguments can't exceed 10."));
    // Moving the second row up renumbers the rows.
    editor->tlInput->SetFocusedNode(editor->tlInput->Items(1));
    editor->aInsertExecute(TfmViewUDF::aaUp);
    // Positions follow the order of the rows, 1 to 10, whichever row was moved.
    for (int i = 0; i < editor->tlInput->Count(); ++i)
        EXPECT_EQ(editor->RowArgument(i)->GetPos(), i + 1);
    // The focus goes along with the moved row, from index 1 to 0.
    EXPECT_EQ(editor->tlInput->FocusedNode()->Index(), 0);
}

} // namespace
