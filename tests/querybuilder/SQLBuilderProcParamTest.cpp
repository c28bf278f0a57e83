/*
 * Checks how the procedure parameter dialog moves a value between a parameter row and its editor.
 * A test adds a row to a box, hands it to the dialog with SetParameter, works the check boxes or
 * the editor, then presses a button and looks at the row. The row knows three states: undefined,
 * null, or a value of the parameter's type. The dialog writes to the row only on an OK it can
 * accept; Cancel and a faulty text leave it alone. Errors arrive through one static hook, which
 * the fixture sets and clears around each test.
 */
#include "querybuilder/SQLBuilderProcParamF.h"
#include "querybuilder/QBSimpleObjects.h"

#include "shell/dialogs/OkCancelFr.h"
#include "widgets/editors/Editors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

struct ProcParamTest : ::testing::Test {
    void SetUp() override
    {
        // The hook belongs to the class, not to one dialog, so it must be set back in TearDown: it
        // captures this fixture and would otherwise point to a destroyed one.
        TfmSQLBuilderProcParam::ErrorHook() = [this](const QString& text) { errors << text; };
    }
    void TearDown() override { TfmSQLBuilderProcParam::ErrorHook() = nullptr; }
    TQBListItem* Param(uint8_t type)
    {
        // The number is the count of rows before the new one, so names in a box do not repeat: P0,
        // P1 and so on.
        return box.AddRow(QStringLiteral("P%1").arg(box.Rows().size()), type, qrkParameter);
    }
    static QLineEdit* TextOf(QWidget* editor)
    {
        // An editor either is a line edit or holds one as a child. Null comes back when it is
        // neither.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            return line;
        return editor->findChild<QLineEdit*>();
    }
    TQBSimpleBox box{nullptr, QStringLiteral("GET_ORDERS"), {}};
    QStringList errors;
};

} // namespace

// A row never given keeps its null flag, which is set from the start, so Defined and not Null
// tells it from a real null. The type decides the editor: 37 gets a text editor, 3 and 6 a spin
// editor.
TEST_F(ProcParamTest, StatesAndWhatOkStores)
{
    enum Action { None, TickNull, Type };
    struct Case {
        const char* name;
        uint8_t type;
        Action action;
        const char* typed;
        bool defined;
        bool null;
        QVariant value;
        const char* editorClass;
    } cases[] = {
        {"never given", 3, None, "", false, true, QVariant(), "TcxSpinEdit"},
        {"null", 3, TickNull, "", true, true, QVariant::fromValue(nullptr), "TcxSpinEdit"},
        {"typed integer", 3, Type, "42", true, false, QVariant(42LL), "TcxSpinEdit"},
        {"typed text", 37, Type, "abc", true, false, QVariant(QStringLiteral("abc")), "TcxTextEdit"},
        {"typed float", 6, Type, "2.5", true, false, QVariant(2.5), "TcxSpinEdit"},
    };
    for (const Case& c : cases) {
        TQBListItem* row = Param(c.type);
        TfmSQLBuilderProcParam dialog;
        dialog.SetParameter(row);
        EXPECT_EQ(dialog.laName->text(), row->Name);
        EXPECT_TRUE(dialog.cbUndefined->isChecked()) << c.name;
        EXPECT_FALSE(dialog.cbNull->isChecked()) << c.name;
        // The meta object's class name carries the namespace, so it is put before the name in the
        // table.
        EXPECT_STREQ(dialog.Editor()->metaObject()->className(), (std::string("harlock::") + c.editorClass).c_str());
        EXPECT_TRUE(TextOf(dialog.Editor())->text().isEmpty());
        dialog.show();
        if (c.action == TickNull) {
            // The boxes exclude each other: ticking Null takes the tick from Undefined, and typing
            // takes it from both.
            QTest::mouseClick(dialog.cbNull, Qt::LeftButton);
            EXPECT_TRUE(dialog.cbNull->isChecked());
            EXPECT_FALSE(dialog.cbUndefined->isChecked());
        } else if (c.action == Type) {
            QTest::keyClicks(TextOf(dialog.Editor()), QString::fromLatin1(c.typed));
            EXPECT_FALSE(dialog.cbUndefined->isChecked()) << c.name;
            EXPECT_FALSE(dialog.cbNull->isChecked()) << c.name;
        }
        dialog.frmButtons->buOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(row->Defined(), c.defined) << c.name;
        EXPECT_EQ(row->Null, c.null) << c.name;
        // Two checks are needed: a default QVariant and one holding nullptr are both null, but
        // only the second is valid. This separates "never given" from "null".
        EXPECT_EQ(row->Value.isValid(), c.value.isValid()) << c.name;
        EXPECT_EQ(row->Value.isNull(), c.value.isNull()) << c.name;
        if (!c.value.isNull()) {
            EXPECT_EQ(row->Value, c.value) << c.name;
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

// Starting from a stored 7, Undefined empties the editor at once, and OK then drops the value from
// the row.
TEST_F(ProcParamTest, ReopenedRowShowsItsStateAndUndefinedEmptiesTheEditor)
{
    TQBListItem* row = Param(3);
    row->SetDefined(true);
    row->Null = false;
    row->Value = 7;
    TfmSQLBuilderProcParam dialog;
    dialog.SetParameter(row);
    EXPECT_FALSE(dialog.cbUndefined->isChecked());
    EXPECT_FALSE(dialog.cbNull->isChecked());
    EXPECT_EQ(TextOf(dialog.Editor())->text(), QStringLiteral("7"));
    dialog.show();
    QTest::mouseClick(dialog.cbUndefined, Qt::LeftButton);
    EXPECT_TRUE(TextOf(dialog.Editor())->text().isEmpty());
    dialog.frmButtons->buOK->click();
    EXPECT_FALSE(row->Defined());
    EXPECT_FALSE(row->Value.isValid());
    EXPECT_FALSE(row->Null) << "the null flag is left as it was";
}

TEST_F(ProcParamTest, SpinTextThatIsNoIntegerKeepsTheDialogOpen)
{
    TQBListItem* row = Param(3);
    TfmSQLBuilderProcParam dialog;
    dialog.SetParameter(row);
    dialog.show();
    // setText puts the text in without the validator check that typed keys go through, so a faulty
    // text can reach OK.
    TextOf(dialog.Editor())->setText(QStringLiteral("12x"));
    // Unticked by hand, so that OK has to read the editor.
    dialog.cbUndefined->setChecked(false);
    dialog.frmButtons->buOK->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("12x")));
    EXPECT_FALSE(row->Defined()) << "nothing changes before a good OK";
    // The same dialog goes on after the error: a corrected text is accepted and stored as the
    // integer 12.
    TextOf(dialog.Editor())->setText(QStringLiteral("12"));
    dialog.frmButtons->buOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(row->Value, QVariant(12LL));
}

// The first dialog ends with Cancel in its own block and is gone before the second one opens on
// the same row. The second then starts from a row that is still undefined.
TEST_F(ProcParamTest, TimeParameterStoresATimeAndCancelChangesNothing)
{
    TQBListItem* row = Param(10);
    {
        TfmSQLBuilderProcParam dialog;
        dialog.SetParameter(row);
        EXPECT_STREQ(dialog.Editor()->metaObject()->className(), "harlock::TcxDateEdit");
        dialog.show();
        EditValueOf(dialog.Editor())->SetEditValue(QTime(13, 45, 10));
        dialog.cbUndefined->setChecked(false);
        dialog.frmButtons->buCancel->click();
        EXPECT_FALSE(row->Defined());
        EXPECT_FALSE(row->Value.isValid());
    }
    TfmSQLBuilderProcParam dialog;
    dialog.SetParameter(row);
    dialog.show();
    EditValueOf(dialog.Editor())->SetEditValue(QTime(13, 45, 10));
    dialog.cbUndefined->setChecked(false);
    dialog.frmButtons->buOK->click();
    EXPECT_TRUE(row->Defined());
    EXPECT_EQ(row->Value.toTime(), QTime(13, 45, 10));
    // Either type will do for the stored value, since toTime reads the time from both.
    EXPECT_TRUE(row->Value.metaType().id() == QMetaType::QTime || row->Value.metaType().id() == QMetaType::QDateTime);
}
