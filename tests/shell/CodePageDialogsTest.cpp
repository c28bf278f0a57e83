/*
 * Drives the open and save code page dialogs without a user and checks which character set, mode
 * and byte-order-mark choice they report afterwards. Each dialog test fills the dialog first and
 * then passes it to Run, which installs a show handler, lets a callback inspect or change the
 * widgets, and closes the dialog. Results are read from the dialog object once Run has returned.
 * The last two tests need no window: one merges names from an installed server kind, the other
 * converts filter strings.
 */
#include "shell/dialogs/TOLVDialogs.h"

#include "tests/support/FakeServerKind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Stays in the global namespace because QString lives there, and GoogleTest finds PrintTo by
// argument-dependent lookup. Inside harlock it would not be found, and failed comparisons would
// not print as quoted text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace harlock {
namespace {

// Keeps the display order, so comparing the result with a whole list checks sorting as well as
// content.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

class CodePageDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no dialog runs without
        // its script.
        ASSERT_TRUE(Dir.isValid());
        Script = Dir.filePath(QStringLiteral("script.sql"));
        QFile file(Script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("select 1 from rdb$database;\n");
    }

    // Runs the dialog; inspect sees its list and check box, then the dialog is confirmed
    // on the script (or cancelled).
    bool Run(TCustomDlg& dialog, std::function<void(QComboBox*, QCheckBox*)> inspect,
             bool confirm = true)
    {
        // Must be set before Execute, which runs the handler. It captures locals of Run by
        // reference, so it is meant for this one call, and the next Run replaces it.
        dialog.OnShow = [&](QFileDialog* fileDialog) {
            auto* combo = fileDialog->findChild<QComboBox*>(QStringLiteral("cbCharset"));
            auto* check = fileDialog->findChild<QCheckBox*>(QStringLiteral("chBOM"));
            // Not an ASSERT: that would return from the handler at once and leave the dialog
            // without its done() call.
            EXPECT_TRUE(combo && check);
            if (combo && check && inspect)
                inspect(combo, check);
            fileDialog->selectFile(Script);
            // QFileDialog redeclares done() as protected, while QDialog has it public. The call is
            // virtual, so going through the base still runs the file dialog's own handling.
            static_cast<QDialog*>(fileDialog)
                ->done(confirm ? QDialog::Accepted : QDialog::Rejected);
        };
        return dialog.Execute();
    }

    QTemporaryDir Dir;
    QString Script;
};

TEST_F(CodePageDialogsTest, OpenDialogStartsOnAutodetect)
{
    TCodePageOpenDlg dialog;
    dialog.CharsetList() << QStringLiteral("WIN1251") << QStringLiteral("UTF8")
                         << QStringLiteral("ISO8859_1");
    // Three added names plus autodetect, manual selection and Unicode (UCS-2) make the six
    // entries. The check box is tested with isHidden, which tells an explicit hide from a parent
    // that is not yet shown.
    ASSERT_TRUE(Run(dialog, [](QComboBox* combo, QCheckBox* check) {
        EXPECT_EQ(combo->currentText(), QStringLiteral("- Autodetect character set -"));
        EXPECT_EQ(combo->count(), 6);
        EXPECT_TRUE(Items(combo).contains(QStringLiteral("- Select character set manually -")));
        EXPECT_TRUE(Items(combo).contains(QStringLiteral("Unicode (UCS-2)")));
        EXPECT_TRUE(check->isHidden());
    }));
    EXPECT_EQ(dialog.CharsetName(), QStringLiteral("- Autodetect character set -"));
    EXPECT_EQ(dialog.GetCharsetMode(), 1);
    EXPECT_EQ(dialog.FileName(), Script);
}

TEST_F(CodePageDialogsTest, ChosenEntryGivesTheMode)
{
    // A concrete character set gives 0, and that includes the built-in Unicode entry. Only the two
    // special entries have modes of their own: 1 for autodetect and 2 for manual selection.
    const struct {
        QString Pick;
        int Mode;
    } cases[] = {
        {QStringLiteral("- Select character set manually -"), 2},
        {QStringLiteral("UTF8"), 0},
        {QStringLiteral("Unicode (UCS-2)"), 0},
        {QStringLiteral("- Autodetect character set -"), 1},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, so an earlier pick cannot decide the next result.
        TCodePageOpenDlg dialog;
        dialog.CharsetList() << QStringLiteral("UTF8");
        ASSERT_TRUE(
            Run(dialog, [&](QComboBox* combo, QCheckBox*) { combo->setCurrentText(c.Pick); }));
        EXPECT_EQ(dialog.CharsetName(), c.Pick);
        EXPECT_EQ(dialog.GetCharsetMode(), c.Mode) << c.Pick.toStdString();
    }
}

TEST_F(CodePageDialogsTest, OpenDialogWithoutOptionalEntries)
{
    TCodePageOpenDlg dialog;
    dialog.SetShowAutodetect(false);
    dialog.SetShowManualSelect(false);
    dialog.CharsetList() << QStringLiteral("WIN1252");
    // The default "- Autodetect character set -" is missing: the first entry is taken.
    ASSERT_TRUE(Run(dialog, [](QComboBox* combo, QCheckBox*) {
        EXPECT_EQ(Items(combo),
                  (QStringList{QStringLiteral("Unicode (UCS-2)"), QStringLiteral("WIN1252")}));
        EXPECT_EQ(combo->currentIndex(), 0);
    }));
    // The fallback entry is a real character set, so the mode is 0 even though nobody picked it.
    EXPECT_EQ(dialog.GetCharsetMode(), 0);
}

TEST_F(CodePageDialogsTest, SaveDialogSelectsByPrefixOrTheFirstEntry)
{
    // Matching ignores case and accepts a prefix. "WIN125" fits two names and takes WIN1250, the
    // first in sorted order, although WIN1251 was added earlier. "KOI8" fits none, so the first
    // entry, ASCII, is selected.
    const struct {
        QString Name, Selected;
    } cases[] = {
        {QStringLiteral("KOI8"), QStringLiteral("ASCII")},
        {QStringLiteral("win1251"), QStringLiteral("WIN1251")},
        {QStringLiteral("WIN125"), QStringLiteral("WIN1250")},
        {QStringLiteral("Unicode"), QStringLiteral("Unicode (UCS-2)")},
    };
    for (const auto& c : cases) {
        TCodePageSaveDlg dialog;
        dialog.CharsetList() << QStringLiteral("WIN1251") << QStringLiteral("WIN1250")
                             << QStringLiteral("ASCII");
        dialog.SetCharsetName(c.Name);
        ASSERT_TRUE(Run(dialog, [&](QComboBox* combo, QCheckBox* check) {
            EXPECT_EQ(Items(combo),
                      (QStringList{QStringLiteral("ASCII"), QStringLiteral("Unicode (UCS-2)"),
                                   QStringLiteral("WIN1250"), QStringLiteral("WIN1251")}));
            EXPECT_EQ(combo->currentText(), c.Selected);
            EXPECT_FALSE(check->isHidden());
        }));
        // After confirming, the name is the full entry text and no longer the prefix that was set.
        EXPECT_EQ(dialog.CharsetName(), c.Selected);
    }
}

TEST_F(CodePageDialogsTest, SaveDialogKeepsTheBomChoice)
{
    TCodePageSaveDlg dialog;
    // A new save dialog has no name at all, but setting an empty one turns it into the Unicode
    // entry.
    EXPECT_TRUE(dialog.CharsetName().isEmpty());
    dialog.SetCharsetName(QString());
    EXPECT_EQ(dialog.CharsetName(), QStringLiteral("Unicode (UCS-2)"));
    dialog.SetDontAddBOM(true);
    ASSERT_TRUE(Run(dialog, [](QComboBox* combo, QCheckBox* check) {
        EXPECT_EQ(combo->currentText(), QStringLiteral("Unicode (UCS-2)"));
        EXPECT_TRUE(check->isChecked());
        check->setChecked(false);
    }));
    // The box was unticked inside the handler, so accepting must write the widget state back over
    // the earlier true.
    EXPECT_FALSE(dialog.DontAddBOM());

    // Cancel keeps what was there.
    dialog.SetDontAddBOM(true);
    // UTF8 has to be in the list, or the pick below would change nothing and the cancel check
    // would prove nothing.
    dialog.CharsetList() << QStringLiteral("UTF8");
    EXPECT_FALSE(Run(
        dialog,
        [](QComboBox* combo, QCheckBox* check) {
            combo->setCurrentText(QStringLiteral("UTF8"));
            check->setChecked(false);
        },
        false));
    EXPECT_TRUE(dialog.DontAddBOM());
    EXPECT_EQ(dialog.CharsetName(), QStringLiteral("Unicode (UCS-2)"));
    // The combo box belongs to the running dialog; once Execute has returned, the accessor gives
    // null.
    EXPECT_EQ(dialog.CharsetCombo(), nullptr);
}

TEST(CodePageServerTest, NamesComeFromTheServerKind)
{
    struct TKind : test::TFakeServerKind {
        void FillCharSetNames(QStringList& list) const override
        {
            list << QStringLiteral("WIN1250");
        }
    } kind;
    test::TFakeClassFactory factory;
    TCodePageSaveDlg dialog;
    dialog.CharsetList() << QStringLiteral("KOI8R");
    {
        // The kind is installed only for this block. Its end removes it, which sets up the second
        // call.
        TServerKindInstaller installer(&kind, &factory);
        dialog.AddServerCharsets();
    }
    dialog.AddServerCharsets(); // no server kind: nothing added
    // Comparing the whole list would expose a second WIN1250. It also shows that names are
    // appended after the existing ones and not sorted here.
    EXPECT_EQ(dialog.CharsetList(),
              (QStringList{QStringLiteral("KOI8R"), QStringLiteral("WIN1250")}));
}

TEST(CodePageFilterTest, ProgramFiltersBecomeNameFilters)
{
    // The text is read as label and mask pairs split at "|". A label that already shows its mask
    // is kept, otherwise the mask is added in brackets, with "*.*" becoming "*" and semicolons
    // becoming spaces.
    EXPECT_EQ(
        FileDialogNameFilters(QStringLiteral("SQL scripts (*.sql)|*.sql|All files|*.*")),
        (QStringList{QStringLiteral("SQL scripts (*.sql)"), QStringLiteral("All files (*)")}));
    EXPECT_EQ(FileDialogNameFilters(QStringLiteral("Scripts|*.sql;*.txt")),
              (QStringList{QStringLiteral("Scripts (*.sql *.txt)")}));
    EXPECT_TRUE(FileDialogNameFilters(QString()).isEmpty());
}

} // namespace
} // namespace harlock
