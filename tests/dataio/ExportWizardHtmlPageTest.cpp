// The HTML page of the export wizard: templates and the preview, colour clicks, colour
// template files and the multi-file rules.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportHTMLPage.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// Dialogs answered by the test.
class TDialogWizard : public test::TTestExportWizard {
public:
    bool SelectColor(TColor& color) override
    {
        // Returns false without touching color when the answer is the colour already there, so a
        // part that already had Answer would see no change from a click.
        if (color == Answer)
            return false;
        color = Answer;
        return true;
    }
    QString GetSaveFileName(const QString&, const QString& proposed, const QString&) override
    {
        // Keeps the name the page suggests, so that a test can check it, while the path returned
        // is the one the test chose.
        Proposed = proposed;
        return FileName;
    }
    QString GetOpenFileName(const QString&, const QString&) override { return FileName; }
    // The tests expect this value after a click, so it has to differ from the colours of the
    // templates they start from.
    TColor Answer = 0x123456;
    QString FileName;
    QString Proposed;
};

class ExportWizardHtmlPage : public ::testing::Test {
protected:
    // Called again inside a test to get a fresh wizard. html points into that wizard's engine, so
    // it is fetched anew each time; the old pointer dies with the old wizard.
    void SetUp() override
    {
        wizard = std::make_unique<TDialogWizard>();
        html = wizard->GetEngine()->HTMLComponent();
        wizard->LoadControlsFromEngine(true);
    }
    // Finds a widget of the preview by its object name, at any depth below the background panel,
    // or gives null. The panel is not its own child, which is why Shown treats its name
    // separately.
    QWidget* Part(const QString& name) const
    {
        return wizard->HTMLPage->paHTMLBackgroundColor->findChild<QWidget*>(name);
    }
    QColor Shown(const QString& name, QPalette::ColorRole role) const
    {
        QWidget* w = name == QLatin1String("paHTMLBackgroundColor") ? wizard->HTMLPage->paHTMLBackgroundColor
                                                                    : Part(name);
        // A name that is not found yields an invalid colour, so the comparison fails with the
        // part's name instead of the test crashing.
        return w ? w->palette().color(role) : QColor();
    }
    std::unique_ptr<TDialogWizard> wizard;
    THalvane4HTML* html = nullptr;
};

// The preview shows each template's ten colours.
TEST_F(ExportWizardHtmlPage, EachTemplateColoursThePreview)
{
    // Entry 0 is "Custom", so the templates begin at 1 and each ordinal is one less than its
    // index: entry 7 is template 6.
    for (int index = 1; index < wizard->HTMLPage->cbTemplate->count(); ++index) {
        SCOPED_TRACE(wizard->HTMLPage->cbTemplate->itemText(index).toStdString());
        wizard->HTMLPage->cbTemplate->setCurrentIndex(index);
        EXPECT_EQ(html->HTMLTemplate(), THalvane4HTML::THTMLTemplate(index - 1));
        const THTMLOptions& o = html->HTMLOptions();
        const TTableOptions& t = html->TableOptions();
        // The expected colours come from the component after the template was applied, so the
        // table checks that the preview agrees with it and holds no fixed colours. Panels show
        // their colour in the Window role, labels in WindowText. The numbered names pick one of
        // several widgets that show the same colour.
        const std::pair<const char*, std::pair<QPalette::ColorRole, TColor>> parts[] = {
            {"paHTMLBackgroundColor", {QPalette::Window, o.BackgroundColor}},
            {"laHTMLTextFontColor", {QPalette::WindowText, o.TextColor}},
            {"laHTMLLinkColor", {QPalette::WindowText, o.LinkColor}},
            {"laHTMLVLinkColor", {QPalette::WindowText, o.VLinkColor}},
            {"laHTMLALinkColor", {QPalette::WindowText, o.ALinkColor}},
            {"laHTMLHeadersRowFontColor_3", {QPalette::WindowText, t.HeadersRowFontColor}},
            {"paHTMLHeadersRowBgColor_1", {QPalette::Window, t.HeadersRowBgColor}},
            {"laHTMLTableFontColor_12", {QPalette::WindowText, t.TableFontColor}},
            {"paHTMLTableBgColor_4", {QPalette::Window, t.TableBgColor}},
            {"paHTMLOddRowBgColor_6", {QPalette::Window, t.OddRowBgColor}},
        };
        for (const auto& [name, expected] : parts)
            EXPECT_EQ(Shown(QLatin1String(name), expected.first), ColorToQColor(expected.second))
                << name;
    }
    // "Custom" changes nothing.
    const TColor before = html->TableOptions().HeadersRowBgColor;
    // The last template of the loop is still in force here, so "Custom" has real colours to leave
    // alone.
    wizard->HTMLPage->cbTemplate->setCurrentIndex(0);
    EXPECT_EQ(html->TableOptions().HeadersRowBgColor, before);
    EXPECT_EQ(html->HTMLTemplate(), THalvane4HTML::htCustom);
}

// A click on a part chooses its colour and switches to "Custom"; the other colours stay.
TEST_F(ExportWizardHtmlPage, AClickOnAPartSetsItsColour)
{
    // Color takes the component as an argument because SetUp replaces it for each case; a captured
    // pointer would belong to a wizard that is gone.
    struct TCase {
        const char* Part;
        std::function<TColor(THalvane4HTML&)> Color;
    };
    const TCase cases[] = {
        {"laHTMLTextFontColor", [](THalvane4HTML& h) { return h.HTMLOptions().TextColor; }},
        {"laHTMLVLinkColor", [](THalvane4HTML& h) { return h.HTMLOptions().VLinkColor; }},
        {"laHTMLHeadersRowFontColor_2",
         [](THalvane4HTML& h) { return h.TableOptions().HeadersRowFontColor; }},
        {"paHTMLHeadersRowBgColor_3",
         [](THalvane4HTML& h) { return h.TableOptions().HeadersRowBgColor; }},
        {"laHTMLTableFontColor_7",
         [](THalvane4HTML& h) { return h.TableOptions().TableFontColor; }},
        {"paHTMLTableBgColor_5", [](THalvane4HTML& h) { return h.TableOptions().TableBgColor; }},
        {"paHTMLOddRowBgColor_2", [](THalvane4HTML& h) { return h.TableOptions().OddRowBgColor; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Part);
        SetUp();
        // Starts from a named template, so that the switch to entry 0 is visible and the
        // background has a colour of its own to keep.
        wizard->HTMLPage->cbTemplate->setCurrentIndex(2);
        const TColor background = html->HTMLOptions().BackgroundColor;
        QWidget* part = Part(QLatin1String(c.Part));
        ASSERT_TRUE(part);
        // The parts are labels and panels without a click() of their own, so a press and a release
        // are sent to the widget.
        QTest::mouseClick(part, Qt::LeftButton);
        EXPECT_EQ(c.Color(*html), 0x123456);
        EXPECT_EQ(wizard->HTMLPage->cbTemplate->currentIndex(), 0);
        EXPECT_EQ(html->HTMLTemplate(), THalvane4HTML::htCustom);
        EXPECT_EQ(html->HTMLOptions().BackgroundColor, background);
    }
    QTest::mouseClick(wizard->HTMLPage->paHTMLBackgroundColor, Qt::LeftButton);
    EXPECT_EQ(html->HTMLOptions().BackgroundColor, 0x123456);
}

TEST_F(ExportWizardHtmlPage, ColourTemplateFilesSaveAndLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    wizard->HTMLPage->cbTemplate->setCurrentIndex(7); // Olive
    wizard->FileName = dir.filePath(QStringLiteral("olive.htf"));
    QTest::mouseClick(wizard->HTMLPage->buSaveHTMLTemplate, Qt::LeftButton);
    // The suggested name stays "custom.htf" although a named template is selected.
    EXPECT_EQ(wizard->Proposed, QStringLiteral("custom.htf"));
    ASSERT_TRUE(QFile::exists(wizard->FileName));
    const QString goldenPath = QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/olive.htf");
    // With the variable set, the fresh output is put beside the reference file as ".new" for
    // inspection. The comparison below still runs, and QFile::copy does not overwrite a ".new"
    // file that is already there.
    if (qEnvironmentVariableIsSet("HARLOCK_WRITE_GOLDEN"))
        QFile::copy(wizard->FileName, goldenPath + QStringLiteral(".new"));
    QFile saved(wizard->FileName);
    QFile golden(goldenPath);
    // Both files are opened without the Text flag, so the comparison is byte for byte and line
    // endings count.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), golden.readAll());

    // A second wizard has its own engine, so colours that match the first one's can only have come
    // through the file.
    TDialogWizard other;
    other.LoadControlsFromEngine(true);
    THalvane4HTML* loaded = other.GetEngine()->HTMLComponent();
    loaded->TableOptions().BorderColor = 0x00AA00;
    other.FileName = wizard->FileName;
    QTest::mouseClick(other.HTMLPage->buLoadHTMLTemplate, Qt::LeftButton);
    // Loaded colours belong to no named template, so the list has to show "Custom".
    EXPECT_EQ(other.HTMLPage->cbTemplate->currentIndex(), 0);
    EXPECT_EQ(loaded->TableOptions().HeadersRowBgColor, html->TableOptions().HeadersRowBgColor);
    EXPECT_EQ(loaded->HTMLOptions().BackgroundColor, html->HTMLOptions().BackgroundColor);
    EXPECT_EQ(loaded->TableOptions().OddRowBgColor, html->TableOptions().OddRowBgColor);

    // Keys a file lacks keep their values.
    const QString partial = dir.filePath(QStringLiteral("partial.htf"));
    QFile f(partial);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One section with a single key. 255 is 0x0000FF, and TColor keeps red in its lowest byte, so
    // the header has to turn pure red, QColor(255, 0, 0).
    f.write("[Table options]\r\nHeader-bgcolor=255\r\n");
    f.close();
    // Taken after the first load, so it is the colour from the full file that the partial one must
    // leave in place.
    const TColor odd = loaded->TableOptions().OddRowBgColor;
    other.FileName = partial;
    QTest::mouseClick(other.HTMLPage->buLoadHTMLTemplate, Qt::LeftButton);
    EXPECT_EQ(loaded->TableOptions().HeadersRowBgColor, 255);
    EXPECT_EQ(loaded->TableOptions().OddRowBgColor, odd);
    // Looked up in the second wizard by hand, because Part searches the fixture's own wizard.
    auto* header = other.HTMLPage->paHTMLBackgroundColor->findChild<QWidget*>(
        QStringLiteral("paHTMLHeadersRowBgColor_1"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST_F(ExportWizardHtmlPage, MultiFileControlsFollowTheirSwitches)
{
    // The first line holds the switches, the second the enabled states they must give. Count
    // follows Multi; Prefix needs Multi and Index; Links needs Multi and at least one of Top and
    // Bottom; IndexTitle needs all three conditions. For example, Multi and Index with neither Top
    // nor Bottom enables Count and Prefix but no titles.
    struct TCase {
        bool Multi, Index, Top, Bottom;
        bool Count, Prefix, IndexTitle, Links;
    };
    const TCase cases[] = {
        {false, true, true, true, false, false, false, false},
        {true, false, true, true, true, false, false, true},
        {true, true, true, false, true, true, true, true},
        {true, true, false, false, true, true, false, false},
        {true, false, false, true, true, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Multi << c.Index << c.Top << c.Bottom);
        // One wizard serves all cases, so each sets all four switches and inherits nothing from
        // the case before. setChecked also works on a disabled box, where a click would not, so
        // the first case can set the navigation boxes while Multi is off.
        wizard->HTMLPage->chHTMLUseMultifile->setChecked(c.Multi);
        wizard->HTMLPage->chHTMLGenerateIndex->setChecked(c.Index);
        wizard->HTMLPage->chHTMLNavigationOnTop->setChecked(c.Top);
        wizard->HTMLPage->chHTMLNavigationOnBottom->setChecked(c.Bottom);
        EXPECT_EQ(wizard->HTMLPage->edHTMLMaxRecords->isEnabled(), c.Count);
        EXPECT_EQ(wizard->HTMLPage->chHTMLNavigationOnTop->isEnabled(), c.Multi);
        EXPECT_EQ(wizard->HTMLPage->edHTMLIndexLinkTemplate->isEnabled(), c.Prefix);
        EXPECT_EQ(wizard->HTMLPage->laPrefix->isEnabled(), c.Prefix);
        EXPECT_EQ(wizard->HTMLPage->edHTMLIndexLinkTitle->isEnabled(), c.IndexTitle);
        EXPECT_EQ(wizard->HTMLPage->edHTMLFirstLinkTitle->isEnabled(), c.Links);
        EXPECT_EQ(wizard->HTMLPage->laHTMLLastLinkTitle->isEnabled(), c.Links);
        EXPECT_EQ(wizard->GetEngine()->HTMLComponent()->Options().UseMultiFile, c.Multi);
        // The stored settings follow the boxes even where Multi is off and the controls are
        // disabled: disabling hides a choice from editing but does not clear it.
        EXPECT_EQ(html->GenerateIndex(), c.Index);
        EXPECT_EQ(html->Navigation().OnTop, c.Top);
        EXPECT_EQ(html->Navigation().OnBottom, c.Bottom);
    }
}

TEST_F(ExportWizardHtmlPage, BasicAndAdvancedSettingsReachTheComponent)
{
    wizard->HTMLPage->raExternal->setChecked(true);
    EXPECT_EQ(html->UsingCSS(), THalvane4HTML::usExternal);
    EXPECT_TRUE(wizard->HTMLPage->edHTMLCSSFileName->isEnabled());
    wizard->HTMLPage->raInternal->setChecked(true);
    EXPECT_EQ(html->UsingCSS(), THalvane4HTML::usInternal);
    EXPECT_FALSE(wizard->HTMLPage->chHTMLOverwriteCSSFile->isEnabled());
    // Setting the opposite of the current value guarantees a change. setChecked with the same
    // value would signal nothing, and the check would pass without the page doing anything.
    wizard->HTMLPage->chHTMLBoolAsCheckBox->setChecked(!html->BoolAsCheckBox());
    EXPECT_EQ(html->BoolAsCheckBox(), wizard->HTMLPage->chHTMLBoolAsCheckBox->isChecked());
    // A negative record count must not reach the component: -5 comes out as 0.
    wizard->HTMLPage->edHTMLMaxRecords->setValue(-5);
    EXPECT_EQ(html->MaxRecords(), 0);
    wizard->HTMLPage->edHTMLTitle->setText(QStringLiteral("Stock"));
    EXPECT_EQ(html->Title(), QStringLiteral("Stock"));
    wizard->HTMLPage->edHTMLNextLinkTitle->setText(QStringLiteral("Weiter"));
    EXPECT_EQ(html->Navigation().NextLinkTitle, QStringLiteral("Weiter"));
    // The text is split at line breaks into one list entry per attribute.
    wizard->HTMLPage->edHTMLTableAdvancedAttributes->setPlainText(QStringLiteral("a=1\nb=2"));
    EXPECT_EQ(html->TableOptions().AdvancedAttributes,
              (QStringList{QStringLiteral("a=1"), QStringLiteral("b=2")}));
    wizard->HTMLPage->edHTMLBorder->setValue(5);
    EXPECT_EQ(html->TableOptions().Border, 5);

    // A loaded engine shows its settings.
    html->SetUsingCSS(THalvane4HTML::usExternal);
    // The setters change the component alone and the page still shows the internal style choice
    // from above. The load that follows has to bring the controls into line.
    html->SetHTMLTemplate(THalvane4HTML::htGray);
    wizard->GetEngine()->HTMLComponent()->Options().UseMultiFile = true;
    wizard->LoadControlsFromEngine(true);
    EXPECT_TRUE(wizard->HTMLPage->raExternal->isChecked());
    EXPECT_TRUE(wizard->HTMLPage->edHTMLCSSFileName->isEnabled());
    EXPECT_EQ(wizard->HTMLPage->cbTemplate->currentText(), QStringLiteral("Gray"));
    EXPECT_TRUE(wizard->HTMLPage->chHTMLUseMultifile->isChecked());
    // The enabled states have to follow a load as well as a click, or a loaded multi-file export
    // could not be edited.
    EXPECT_TRUE(wizard->HTMLPage->edHTMLMaxRecords->isEnabled());
}

} // namespace
} // namespace harlock
