/*
 * Edits the export wizard's controls and compares what the engine behind them then holds, using
 * key presses where typing matters. The fixture builds a fresh wizard for each test and borrows
 * its engine pointer. The chosen format decides which steps, sheets and edits are available, so
 * the tests of those rules choose it first. Values go from control to engine, except in the
 * template test, where a file stored by one wizard fills both the engine and the controls of
 * another.
 */
#include "tests/dataio/TestExportWizard.h"

#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4XLS.h"
#include "dataio/export/ExportRTFPage.h"
#include "dataio/export/ExportASCIIPage.h"
#include "dataio/export/ExportMDBPage.h"
#include "dataio/export/ExportPDFPage.h"
#include "dataio/export/ExportSQLPage.h"
#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXMLPage.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

class ExportWizardPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        wizard = std::make_unique<test::TTestExportWizard>();
        engine = wizard->GetEngine();
    }
    // Sends key presses instead of calling setText, so input limits apply and textEdited is raised
    // as for a user. The edit is cleared first because the keys would otherwise add to the old
    // text.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // The same for a combo box. It must be editable, since lineEdit() returns null otherwise.
    static void TypeCombo(QComboBox* box, const QString& text)
    {
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), text);
    }
    std::unique_ptr<test::TTestExportWizard> wizard;
    // Owned by the wizard and valid only as long as it lives; SetUp sets both together.
    TExportEngine* engine = nullptr;
};

TEST_F(ExportWizardPages, ConstraintsWriteTheEngine)
{
    // The starting state is to export all records, with the count edit off until a limit is asked
    // for.
    EXPECT_TRUE(wizard->raExportAll->isChecked());
    EXPECT_FALSE(wizard->edExportRecCount->isEnabled());
    wizard->chExportEmpty->setChecked(false);
    EXPECT_FALSE(engine->Options()->ExportEmpty);
    wizard->raExportOnly->setChecked(true);
    EXPECT_TRUE(wizard->edExportRecCount->isEnabled());
    wizard->edExportRecCount->setValue(100);
    wizard->edSkipRecCount->setValue(5);
    // The mode comes from the radio button and the number from the spin box; both are needed for a
    // limited export.
    EXPECT_EQ(engine->Options()->ExportMode, exmNumber);
    EXPECT_EQ(engine->Options()->ExportRecCount, 100);
    EXPECT_EQ(engine->Options()->SkipRecCount, 5);
    // Going back to all records must turn off the label as well as the edit, and set the mode
    // back.
    wizard->raExportAll->setChecked(true);
    EXPECT_FALSE(wizard->edExportRecCount->isEnabled());
    EXPECT_FALSE(wizard->laExportRecCount->isEnabled());
    EXPECT_EQ(engine->Options()->ExportMode, exmAll);
    wizard->chShowFile->setChecked(true);
    wizard->chPrintFile->setChecked(true);
    EXPECT_TRUE(engine->Options()->ShowFile);
    EXPECT_TRUE(engine->Options()->PrintFile);
}

TEST_F(ExportWizardPages, FormatAndSeparatorEdits)
{
    struct TCase {
        QLineEdit* Edit;
        const char* Text;
        // A pointer to member lets one table name both the edit and the engine field it should
        // write.
        QChar TExportFormats::*Member;
        QChar Expected;
    };
    // A single character stands for itself and "#" with a number for that character code, so "#9"
    // is a tab. Text that is neither, such as "ab" or "#x", gives the null character. The last row
    // reuses the first row's edit, so it also shows that a bad text replaces the earlier tab
    // instead of keeping it.
    const TCase cases[] = {
        {wizard->edDecimalSeparator, "#9", &TExportFormats::DecimalSeparator, QChar(9)},
        {wizard->edThousandSeparator, "'", &TExportFormats::ThousandSeparator, QLatin1Char('\'')},
        {wizard->edDateSeparator, "ab", &TExportFormats::DateSeparator, QChar()},
        {wizard->edTimeSeparator, "-", &TExportFormats::TimeSeparator, QLatin1Char('-')},
        {wizard->edDecimalSeparator, "#x", &TExportFormats::DecimalSeparator, QChar()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Type(c.Edit, QString::fromLatin1(c.Text));
        EXPECT_EQ(engine->Formats()->*c.Member, c.Expected);
    }
    Type(wizard->edFloatFormat, QStringLiteral("0.000"));
    Type(wizard->edNullString, QStringLiteral("NULL"));
    EXPECT_EQ(engine->Formats()->FloatFormat, QStringLiteral("0.000"));
    EXPECT_EQ(engine->Formats()->NullString, QStringLiteral("NULL"));
    // The text is split into one entry per line, and the placeholder is stored as typed, not
    // filled in here.
    wizard->memHeader->setPlainText(QStringLiteral("one\n{query_text}"));
    EXPECT_EQ(engine->Header, (QStringList{QStringLiteral("one"), QStringLiteral("{query_text}")}));
}

// Entering the options step gives the shown sheet's list the keyboard, so arrows move
// through the styles or fonts at once.
TEST_F(ExportWizardPages, TheOptionsStepFocusesItsList)
{
    // Finds a format's position by trying each index and asking the engine what it became, so the
    // test does not assume that positions and enum values agree. It leaves the wizard on the last
    // index tried and returns -1 if none fits.
    const auto indexOf = [&](TAllowedExport type) {
        for (int i = 0; i < 32; ++i) {
            wizard->SetExportTypeIndex(i);
            if (engine->ExportType() == type)
                return i;
        }
        return -1;
    };
    wizard->show();
    wizard->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // window has to be shown and active before focus can be checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    struct TCase {
        TAllowedExport Type;
        // Kept as a function so that the list is looked up after the step is entered; the style
        // page's active list is a matter of its current state.
        std::function<QWidget*()> List;
    } cases[] = {
        {aeRTF, [&] { return static_cast<QWidget*>(wizard->RTFPage->StylePage->ActiveList()); }},
        {aePDF, [&] { return static_cast<QWidget*>(wizard->PDFPage->tlPDFFonts); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Type));
        const int index = indexOf(c.Type);
        ASSERT_GE(index, 0);
        wizard->SetExportTypeIndex(index);
        wizard->SetActivePage(0);
        // Puts the focus on another step first. The check below can then pass only if entering the
        // options step moves it.
        wizard->edIntegerFormat->setFocus();
        wizard->SetActivePage(wizard->PageIndexOf(wizard->tsExportTypeOptions));
        EXPECT_EQ(QApplication::focusWidget(), c.List());
    }
}

TEST_F(ExportWizardPages, PagesFollowTheFormat)
{
    // Index is what is chosen in the wizard and Type what the engine must become. Sheet is null
    // for a format without an options sheet, and Booleans tells whether the texts for true and
    // false can be edited.
    struct TCase {
        int Index;
        TAllowedExport Type;
        QWidget* Sheet;
        bool Options;
        bool Formats;
        bool HeaderFooter;
        bool Booleans;
    };
    // The flags are independent of each other. DIF has formats but no options step, while XLS
    // shows the formats step with its boolean texts turned off.
    const TCase cases[] = {
        {aeXLS, aeXLS, wizard->tsXLS, true, true, true, false},
        {aeCSV, aeCSV, wizard->tsASCII, true, true, true, true},
        {aeDIF, aeDIF, nullptr, false, true, false, true},
        {aeXML, aeXML, wizard->tsXML, true, false, false, true},
        {aeMDB, aeMDB, wizard->tsMDB, true, false, false, true},
        {13, aeXlsx, wizard->tsXlsx, true, false, true, true},
        {12, aeDBF, nullptr, false, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        wizard->SetExportTypeIndex(c.Index);
        EXPECT_EQ(engine->ExportType(), c.Type);
        EXPECT_EQ(wizard->TabVisible(wizard->PageIndexOf(wizard->tsExportTypeOptions)), c.Options);
        EXPECT_EQ(wizard->TabVisible(wizard->PageIndexOf(wizard->tsFormats)), c.Formats);
        EXPECT_EQ(wizard->TabVisible(wizard->PageIndexOf(wizard->tsHeaderFooter)), c.HeaderFooter);
        // Without an options sheet the step is hidden, and whichever sheet the stack still holds
        // does not matter.
        if (c.Sheet) {
            EXPECT_EQ(wizard->pcExportTypeOptions->currentWidget(), c.Sheet);
        }
        EXPECT_EQ(wizard->edBooleanTrue->isEnabled(), c.Booleans);
        EXPECT_EQ(wizard->laBoolFalse->isEnabled(), c.Booleans);
    }
    wizard->SetExportTypeIndex(aeTXT);
    // Plain text and CSV share one sheet and swap its group boxes. isHidden() is asked because the
    // wizard is not shown here, and isVisible() would be false for both groups.
    EXPECT_FALSE(wizard->ASCIIPage->gbTXTOptions->isHidden());
    EXPECT_TRUE(wizard->ASCIIPage->gbCSVOptions->isHidden());
    wizard->SetExportTypeIndex(aeCSV);
    EXPECT_TRUE(wizard->ASCIIPage->gbTXTOptions->isHidden());
    EXPECT_FALSE(wizard->ASCIIPage->gbCSVOptions->isHidden());
}

TEST_F(ExportWizardPages, CsvCommaAndQuoteRules)
{
    wizard->SetExportTypeIndex(aeCSV);
    struct TCase {
        const char* Text;
        QChar Expected;
    };
    // Names are matched in either case, "#59" is the code of the semicolon, and "ab" or an empty
    // text gives the null character. The first entry spells out TCase so that the list's element
    // type can be deduced; bare braces alone would not compile.
    for (const TCase& c : {TCase{"tab", QChar(9)}, {"TAB", QChar(9)}, {"space", QLatin1Char(' ')},
                           {"#59", QLatin1Char(';')}, {"ab", QChar()}, {";", QLatin1Char(';')}, {"", QChar()}}) {
        SCOPED_TRACE(c.Text);
        TypeCombo(wizard->ASCIIPage->cbCSVComma, QString::fromLatin1(c.Text));
        EXPECT_EQ(engine->ASCIIOptions()->CSVComma(), c.Expected);
    }
    // "TAB" and "SPACE" are comma names only.
    TypeCombo(wizard->ASCIIPage->cbCSVQuote, QStringLiteral("tab"));
    // "tab" is three characters and no name here, so the quote becomes null, while the same text
    // typed as a comma gives character 9.
    EXPECT_EQ(engine->ASCIIOptions()->CSVQuote(), QChar());
    TypeCombo(wizard->ASCIIPage->cbCSVQuote, QStringLiteral("'"));
    EXPECT_EQ(engine->ASCIIOptions()->CSVQuote(), QLatin1Char('\''));

    wizard->ASCIIPage->chCSVQuoteStrings->setChecked(false);
    // The quote character is still needed for the captions, so its edit stays on until both
    // options are off.
    EXPECT_TRUE(wizard->ASCIIPage->cbCSVQuote->isEnabled());
    wizard->ASCIIPage->chCSVQuoteCaptions->setChecked(false);
    EXPECT_FALSE(wizard->ASCIIPage->cbCSVQuote->isEnabled());
    EXPECT_FALSE(wizard->ASCIIPage->laCSVQuote->isEnabled());
    EXPECT_FALSE(engine->ASCIIOptions()->CSVQuoteStrings());
    EXPECT_FALSE(engine->ASCIIOptions()->CSVQuoteCaptions());
    // Either option alone is enough to bring the edit back.
    wizard->ASCIIPage->chCSVQuoteCaptions->setChecked(true);
    EXPECT_TRUE(wizard->ASCIIPage->cbCSVQuote->isEnabled());

    // These are plain text settings changed while CSV is the format; they must reach the engine
    // all the same.
    wizard->ASCIIPage->chTXTAutoCalcColWidth->setChecked(false);
    wizard->ASCIIPage->edTXTSpacing->setValue(4);
    EXPECT_FALSE(engine->ASCIIOptions()->TXTAutoCalcColWidth());
    EXPECT_EQ(engine->ASCIIOptions()->TXTSpacing(), 4);
}

TEST_F(ExportWizardPages, XmlSqlAndAccessPages)
{
    wizard->XMLPage->chXMLExportXSDSchema->setChecked(true);
    // The schema option can be used only with the Access document type. setChecked works on a
    // disabled box, so it can be ticked before that type is chosen.
    EXPECT_FALSE(wizard->XMLPage->chXMLExportXSDSchema->isEnabled());
    wizard->XMLPage->cbXMLType->setCurrentIndex(1);
    EXPECT_TRUE(wizard->XMLPage->chXMLExportXSDSchema->isEnabled());
    EXPECT_EQ(engine->XMLOptions().DocumentType, TExportEnums::xtAccess);
    wizard->XMLPage->cbXMLType->setCurrentIndex(0);
    EXPECT_FALSE(wizard->XMLPage->chXMLExportXSDSchema->isEnabled());
    // Turning the box off does not untick it: the mark and the engine's flag both outlast the
    // change of type.
    EXPECT_TRUE(wizard->XMLPage->chXMLExportXSDSchema->isChecked());
    EXPECT_TRUE(engine->XMLOptions().ExportXSDSchema);
    TypeCombo(wizard->XMLPage->edXMLEncoding, QStringLiteral("windows-1251"));
    EXPECT_EQ(engine->XMLOptions().Encoding, QStringLiteral("windows-1251"));

    EXPECT_EQ(engine->SQLOptions()->TableName, QStringLiteral("EXPORT_TABLE"));
    Type(wizard->SQLPage->edSQLStatementTerm, QStringLiteral("GO"));
    // The terminator is a single character, so the second key is refused and "GO" leaves "G".
    EXPECT_EQ(wizard->SQLPage->edSQLStatementTerm->text(), QStringLiteral("G"));
    EXPECT_EQ(engine->SQLOptions()->StatementTerm, QLatin1Char('G'));
    wizard->SQLPage->edSQLStatementTerm->clear();
    // An empty edit holds no character to store, so the engine keeps the last one. This differs
    // from the separators, where a text without a valid character stores null.
    EXPECT_EQ(engine->SQLOptions()->StatementTerm, QLatin1Char('G'));
    Type(wizard->SQLPage->edSQLTableName, QStringLiteral("T2"));
    wizard->SQLPage->chSQLCreateTable->setChecked(true);
    wizard->SQLPage->edSQLCommitRecCount->setValue(50);
    Type(wizard->SQLPage->edSQLCommitStatement, QStringLiteral("COMMIT;"));
    EXPECT_EQ(engine->SQLOptions()->TableName, QStringLiteral("T2"));
    EXPECT_TRUE(engine->SQLOptions()->CreateTable);
    EXPECT_EQ(engine->SQLOptions()->CommitRecCount, 50);
    EXPECT_EQ(engine->SQLOptions()->CommitStatement, QStringLiteral("COMMIT;"));

    Type(wizard->MDBPage->edMDBTableName, QStringLiteral("ACC"));
    wizard->MDBPage->chMDBAutoCreateTable->setChecked(false);
    EXPECT_EQ(engine->MDBOptions()->TableName, QStringLiteral("ACC"));
    EXPECT_FALSE(engine->MDBOptions()->AutoCreateTable);
}

TEST_F(ExportWizardPages, TemplatesSaveAndLoadTheControls)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.exp"));
    // Each value set here differs from what a new wizard is expected to hold, so finding it in the
    // other wizard shows that it came through the file.
    wizard->SetExportTypeIndex(aeCSV);
    TypeCombo(wizard->ASCIIPage->cbCSVComma, QStringLiteral("#9"));
    wizard->ASCIIPage->chCSVQuoteStrings->setChecked(false);
    wizard->raExportOnly->setChecked(true);
    wizard->edExportRecCount->setValue(42);
    wizard->memFooter->setPlainText(QStringLiteral("end"));
    Type(wizard->edIntegerFormat, QStringLiteral("0"));
    ASSERT_TRUE(wizard->StoreTemplate(path));

    // A second wizard is used so that nothing can be left over from the first. It is given strip
    // styles in advance, which the template, having none, must remove.
    auto other = std::make_unique<test::TTestExportWizard>();
    other->GetEngine()->RTFComponent()->Options().StripStyles.resize(2);
    other->GetEngine()->XLSComponent()->StripStyles().Add();
    ASSERT_TRUE(other->RestoreTemplate(path));
    // The strip styles are the template's, none here.
    EXPECT_TRUE(other->GetEngine()->RTFComponent()->Options().StripStyles.empty());
    EXPECT_EQ(other->GetEngine()->XLSComponent()->StripStyles().Count(), 0);
    EXPECT_EQ(other->GetEngine()->ExportType(), aeCSV);
    // Restoring the format must also turn to its sheet, not just set the engine's type.
    EXPECT_EQ(other->pcExportTypeOptions->currentWidget(), other->tsASCII);
    // The comma was typed as "#9" but comes back as the tab character itself: the box is filled
    // from the stored character, not from the typed text.
    EXPECT_EQ(other->ASCIIPage->cbCSVComma->currentText(), QString(QChar(9)));
    EXPECT_EQ(other->GetEngine()->ASCIIOptions()->CSVComma(), QChar(9));
    EXPECT_FALSE(other->ASCIIPage->chCSVQuoteStrings->isChecked());
    EXPECT_TRUE(other->raExportOnly->isChecked());
    // The count edit starts disabled, so the restored mode has to update the controls that depend
    // on it too.
    EXPECT_TRUE(other->edExportRecCount->isEnabled());
    EXPECT_EQ(other->edExportRecCount->value(), 42);
    EXPECT_EQ(other->memFooter->toPlainText(), QStringLiteral("end"));
    EXPECT_EQ(other->edIntegerFormat->text(), QStringLiteral("0"));
    EXPECT_EQ(other->GetEngine()->Formats()->IntegerFormat, QStringLiteral("0"));
    // A file that is no template leaves the wizard as it was.
    EXPECT_TRUE(other->RestoreTemplate(dir.filePath(QStringLiteral("missing.exp"))));
    EXPECT_EQ(other->edExportRecCount->value(), 42);
}

} // namespace
} // namespace harlock
