// The format pages of the export wizard on their own: each shows its options, writes a
// changed control into them at once (not while its owner fills the controls) and stores
// every control on request.
#include "dataio/export/ExportASCIIPage.h"
#include "dataio/export/ExportDocxPage.h"
#include "dataio/export/ExportEngine.h"
#include "dataio/export/ExportHTMLPage.h"
#include "dataio/export/ExportMDBPage.h"
#include "dataio/export/ExportODFPages.h"
#include "dataio/export/ExportPDFPage.h"
#include "dataio/export/ExportRTFPage.h"
#include "dataio/export/ExportSQLPage.h"
#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXMLPage.h"
#include "dataio/export/ExportXlsxPage.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4PDF.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4XML.h"
#include "exportkit/Halvane4Xlsx.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace harlock {
namespace {

// Drives the export wizard's format pages as plain widgets, without the wizard around them. A page
// is filled from an options object or a component, passed to LoadFrom or reached through a getter,
// and Bind adds a quiet callback that holds back writes while it returns true. The tests act on
// the controls, read the options straight back, then raise the shared quiet flag and try again.
// Type clears an edit and enters the text key by key, so a bound page sees the empty and the
// partial texts before the final one.
void Type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

TEST(ExportFormatPages, SqlPageShowsWritesAndStoresItsOptions)
{
    // The values are chosen so that each action below is a real change; setting a control to the
    // value it already has would send no signal, and the write would go untested.
    TSQLOptions shown;
    shown.TableName = QStringLiteral("STOCK");
    shown.CreateTable = true;
    shown.CommitRecCount = 250;
    shown.CommitAfterScript = true;
    shown.CommitStatement = QStringLiteral("COMMIT;");
    shown.StatementTerm = QLatin1Char('^');
    TExportSQLPage page;
    page.LoadFrom(shown);
    EXPECT_EQ(page.edSQLTableName->text(), QStringLiteral("STOCK"));
    EXPECT_TRUE(page.chSQLCreateTable->isChecked());
    EXPECT_EQ(page.edSQLCommitRecCount->value(), 250);
    EXPECT_TRUE(page.chSQLCommitAfterScript->isChecked());
    EXPECT_EQ(page.edSQLCommitStatement->text(), QStringLiteral("COMMIT;"));
    EXPECT_EQ(page.edSQLStatementTerm->text(), QStringLiteral("^"));

    // Each control writes its own option only.
    struct TCase {
        const char* Name;
        std::function<void(TExportSQLPage&)> Act;
        std::function<bool(const TSQLOptions&)> Changed;
    };
    // Typing GO into the terminator edit has to end with G, the first character of the text.
    const TCase cases[] = {
        {"table name", [](TExportSQLPage& p) { Type(p.edSQLTableName, QStringLiteral("T2")); },
         [](const TSQLOptions& o) { return o.TableName == QStringLiteral("T2"); }},
        {"create table", [](TExportSQLPage& p) { p.chSQLCreateTable->setChecked(false); },
         [](const TSQLOptions& o) { return !o.CreateTable; }},
        {"commit count", [](TExportSQLPage& p) { p.edSQLCommitRecCount->setValue(10); },
         [](const TSQLOptions& o) { return o.CommitRecCount == 10; }},
        {"commit after script", [](TExportSQLPage& p) { p.chSQLCommitAfterScript->setChecked(false); },
         [](const TSQLOptions& o) { return !o.CommitAfterScript; }},
        {"commit statement", [](TExportSQLPage& p) { Type(p.edSQLCommitStatement, QStringLiteral("GO")); },
         [](const TSQLOptions& o) { return o.CommitStatement == QStringLiteral("GO"); }},
        {"terminator: the first character", [](TExportSQLPage& p) { Type(p.edSQLStatementTerm, QStringLiteral("GO")); },
         [](const TSQLOptions& o) { return o.StatementTerm == QLatin1Char('G'); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExportSQLPage bound;
        // Loading comes before Bind, so filling the controls has no options to write to. The
        // options start as a copy of the same values, which keeps controls and options in step
        // until the action.
        bound.LoadFrom(shown);
        TSQLOptions options;
        options.Assign(&shown);
        bool quiet = false;
        bound.Bind(&options, [&quiet] { return quiet; });
        c.Act(bound);
        EXPECT_TRUE(c.Changed(options));
        // Each comparison adds 1 when the option still equals the shown one. In the table name
        // case T2 differs from STOCK and adds 0, the others add 1 each, which gives 5. An action
        // that also changed a second option would give 4.
        int same = 0;
        same += options.TableName == shown.TableName;
        same += options.CreateTable == shown.CreateTable;
        same += options.CommitRecCount == shown.CommitRecCount;
        same += options.CommitAfterScript == shown.CommitAfterScript;
        same += options.CommitStatement == shown.CommitStatement;
        same += options.StatementTerm == shown.StatementTerm;
        EXPECT_EQ(same, 5); // the other five options are untouched

        // While the owner fills the controls nothing is written.
        quiet = true;
        // The load puts the old values back into the controls. If the page ignored the quiet
        // callback, the changed option would return to its shown value and Changed would turn
        // false.
        bound.LoadFrom(shown);
        EXPECT_TRUE(c.Changed(options));
    }

    // An empty terminator keeps the options' one; every other control is stored.
    TSQLOptions stored;
    // This page was never bound, so clearing the edit writes nowhere by itself; StoreInto alone
    // moves the values. The semicolon expected below is what a new TSQLOptions starts with.
    page.edSQLStatementTerm->clear();
    page.StoreInto(stored);
    EXPECT_EQ(stored.StatementTerm, QLatin1Char(';'));
    EXPECT_EQ(stored.TableName, QStringLiteral("STOCK"));
    EXPECT_TRUE(stored.CreateTable);
    EXPECT_EQ(stored.CommitRecCount, 250);
    EXPECT_TRUE(stored.CommitAfterScript);
    EXPECT_EQ(stored.CommitStatement, QStringLiteral("COMMIT;"));
}

void TypeCombo(QComboBox* box, const QString& text)
{
    // The box must be editable, because lineEdit() returns null for any other combo box. Each key
    // changes the text, so a bound page also sees partial entries: for #124 these are #, #1 and
    // #12.
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
}

// The text options as one line, to compare them whole.
QString Describe(const TASCIIOptions& o)
{
    // The order is automatic width, spacing, quote strings, quote captions, comma, quote. Flags
    // print as 0 or 1 and a null character as 0. Width off, spacing 3, strings off, captions on, a
    // semicolon and an apostrophe give 0 3 0 1 [;] ['].
    return QStringLiteral("%1 %2 %3 %4 [%5] [%6]")
        .arg(int(o.TXTAutoCalcColWidth()))
        .arg(o.TXTSpacing())
        .arg(int(o.CSVQuoteStrings()))
        .arg(int(o.CSVQuoteCaptions()))
        .arg(o.CSVComma().isNull() ? QStringLiteral("0") : QString(o.CSVComma()))
        .arg(o.CSVQuote().isNull() ? QStringLiteral("0") : QString(o.CSVQuote()));
}

TEST(ExportFormatPages, TextPageShowsWritesAndStoresItsOptions)
{
    TExportEngine engine;
    TASCIIOptions& shown = *engine.ASCIIOptions();
    shown.SetTXTAutoCalcColWidth(false);
    shown.SetTXTSpacing(3);
    shown.SetCSVQuoteStrings(false);
    shown.SetCSVQuoteCaptions(true);
    shown.SetCSVComma(QLatin1Char(';'));
    shown.SetCSVQuote(QLatin1Char('\''));
    const QString shownText = Describe(shown);
    TExportASCIIPage page;
    page.LoadFrom(shown);
    // Called explicitly on this unbound page. Captions are quoted and strings are not, and one of
    // the two is enough to keep the quote box enabled.
    page.UpdateQuoteEnabled();
    EXPECT_FALSE(page.chTXTAutoCalcColWidth->isChecked());
    EXPECT_EQ(page.edTXTSpacing->value(), 3);
    EXPECT_EQ(page.cbCSVComma->currentText(), QStringLiteral(";"));
    EXPECT_EQ(page.cbCSVQuote->currentText(), QStringLiteral("'"));
    EXPECT_TRUE(page.cbCSVQuote->isEnabled());
    // True selects the CSV group, false the text group. isHidden() is asked rather than
    // isVisible(), since the page itself is never shown and isVisible() would be false for both
    // groups.
    page.ShowFormat(true);
    EXPECT_TRUE(page.gbTXTOptions->isHidden());
    EXPECT_FALSE(page.gbCSVOptions->isHidden());
    page.ShowFormat(false);
    EXPECT_FALSE(page.gbTXTOptions->isHidden());
    EXPECT_TRUE(page.gbCSVOptions->isHidden());

    // Each control writes its own option only: the rest of the line stays as shown.
    struct TCase {
        const char* Name;
        std::function<void(TExportASCIIPage&)> Act;
        const char* Expected;
    };
    // The comma box accepts a character by name or by code: space gives a blank, and #124 gives
    // the character with code 124, a vertical bar. The quote box does not know the name tab and
    // ends up with no character, printed as 0.
    const TCase cases[] = {
        {"auto width", [](TExportASCIIPage& p) { p.chTXTAutoCalcColWidth->setChecked(true); }, "1 3 0 1 [;] [']"},
        {"spacing", [](TExportASCIIPage& p) { p.edTXTSpacing->setValue(9); }, "0 9 0 1 [;] [']"},
        {"comma by name", [](TExportASCIIPage& p) { TypeCombo(p.cbCSVComma, QStringLiteral("space")); }, "0 3 0 1 [ ] [']"},
        {"comma by code", [](TExportASCIIPage& p) { TypeCombo(p.cbCSVComma, QStringLiteral("#124")); }, "0 3 0 1 [|] [']"},
        {"quote: no comma names", [](TExportASCIIPage& p) { TypeCombo(p.cbCSVQuote, QStringLiteral("tab")); }, "0 3 0 1 [;] [0]"},
        {"quote strings", [](TExportASCIIPage& p) { p.chCSVQuoteStrings->setChecked(true); }, "0 3 1 1 [;] [']"},
        {"quote captions", [](TExportASCIIPage& p) { p.chCSVQuoteCaptions->setChecked(false); }, "0 3 0 0 [;] [']"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExportEngine other;
        TASCIIOptions& options = *other.ASCIIOptions();
        options.Assign(&shown);
        TExportASCIIPage bound;
        bound.LoadFrom(shown);
        bool quiet = false;
        bound.Bind(&options, [&quiet] { return quiet; });
        c.Act(bound);
        EXPECT_EQ(Describe(options), QString::fromLatin1(c.Expected));
        quiet = true;
        // shown still differs from the options in the part acted on, so a write during this load
        // would bring the first value back and break the equality.
        bound.LoadFrom(shown);
        EXPECT_EQ(Describe(options), QString::fromLatin1(c.Expected));
    }

    // The quote box is off once neither strings nor captions are quoted.
    TExportASCIIPage rule;
    TExportEngine ruled;
    rule.Bind(ruled.ASCIIOptions(), {});
    rule.chCSVQuoteStrings->setChecked(false);
    // Captions are still quoted at this point, so one cleared box is not enough; clearing the
    // second turns off the combo box and its label together.
    EXPECT_TRUE(rule.cbCSVQuote->isEnabled());
    rule.chCSVQuoteCaptions->setChecked(false);
    EXPECT_FALSE(rule.cbCSVQuote->isEnabled());
    EXPECT_FALSE(rule.laCSVQuote->isEnabled());
    rule.chCSVQuoteStrings->setChecked(true);
    EXPECT_TRUE(rule.laCSVQuote->isEnabled());

    TExportEngine stored;
    // The first page has not been edited since its load, so storing it into fresh options must
    // give the line taken at the start.
    page.StoreInto(*stored.ASCIIOptions());
    EXPECT_EQ(Describe(*stored.ASCIIOptions()), shownText);
}

TEST(ExportFormatPages, XmlPageShowsWritesAndStoresItsOptions)
{
    TXMLOptions shown;
    shown.Encoding = QStringLiteral("windows-1251");
    shown.StandAlone = false;
    shown.DocumentType = THalvaneXMLEnums::xtAccess;
    shown.ExportXSDSchema = true;
    TExportXMLPage page;
    page.LoadFrom(shown);
    EXPECT_EQ(page.edXMLEncoding->currentText(), QStringLiteral("windows-1251"));
    EXPECT_FALSE(page.chXMLStandalone->isChecked());

    TXMLOptions options;
    bool quiet = false;
    page.Bind(&options, [&quiet] { return quiet; });
    EXPECT_FALSE(page.chXMLExportXSDSchema->isEnabled());
    // Index 1 of the type box is xtAccess and index 0, used further down, is xtDatapacket2. One
    // change both reaches the options and opens the schema box.
    page.cbXMLType->setCurrentIndex(1);
    EXPECT_EQ(options.DocumentType, THalvaneXMLEnums::xtAccess);
    EXPECT_TRUE(page.chXMLExportXSDSchema->isEnabled());
    page.chXMLExportXSDSchema->setChecked(true);
    EXPECT_TRUE(options.ExportXSDSchema);
    TypeCombo(page.edXMLEncoding, QStringLiteral("utf-8"));
    EXPECT_EQ(options.Encoding, QStringLiteral("utf-8"));
    page.chXMLStandalone->setChecked(true);
    EXPECT_TRUE(options.StandAlone);
    EXPECT_EQ(options.Version, QStringLiteral("1.0")); // no control of its own

    // Quiet: the type still decides the schema box, the options stay.
    quiet = true;
    page.cbXMLType->setCurrentIndex(0);
    EXPECT_EQ(options.DocumentType, THalvaneXMLEnums::xtAccess);
    EXPECT_FALSE(page.chXMLExportXSDSchema->isEnabled());
    // Puts windows-1251 back into the encoding box while the bound options keep utf-8. The store
    // below reads the controls, so it returns windows-1251 and the cleared stand-alone box.
    page.LoadFrom(shown);
    EXPECT_EQ(options.Encoding, QStringLiteral("utf-8"));

    TXMLOptions stored;
    page.StoreInto(stored);
    EXPECT_EQ(stored.Encoding, QStringLiteral("windows-1251"));
    EXPECT_FALSE(stored.StandAlone);
    // LoadFrom leaves the type box where it was: shown holds xtAccess, yet the store yields
    // xtDatapacket2, the choice made at index 0 just before.
    EXPECT_EQ(stored.DocumentType, THalvaneXMLEnums::xtDatapacket2);
    // The check mark is stored even though the type choice has disabled the box.
    EXPECT_TRUE(stored.ExportXSDSchema);
}

TEST(ExportFormatPages, AccessPageShowsWritesAndStoresItsOptions)
{
    TMDBOptions shown;
    shown.TableName = QStringLiteral("ORDERS");
    shown.AutoCreateTable = false;
    TExportMDBPage page;
    page.LoadFrom(shown);
    EXPECT_EQ(page.edMDBTableName->text(), QStringLiteral("ORDERS"));
    EXPECT_FALSE(page.chMDBAutoCreateTable->isChecked());

    TMDBOptions options;
    bool quiet = false;
    // Bind does not push the shown values into the options: the box is off, while the new options
    // keep automatic creation on until the box itself changes.
    page.Bind(&options, [&quiet] { return quiet; });
    Type(page.edMDBTableName, QStringLiteral("T1"));
    EXPECT_EQ(options.TableName, QStringLiteral("T1"));
    EXPECT_TRUE(options.AutoCreateTable); // untouched
    // The box is already off after the load, and setChecked(false) alone would send no signal.
    // Switching it on first makes the second call a real change that the page writes.
    page.chMDBAutoCreateTable->setChecked(true);
    page.chMDBAutoCreateTable->setChecked(false);
    EXPECT_FALSE(options.AutoCreateTable);
    quiet = true;
    page.LoadFrom(shown);
    EXPECT_EQ(options.TableName, QStringLiteral("T1"));

    TMDBOptions stored;
    // The quiet load has replaced T1 in the edit with ORDERS, so the store returns ORDERS although
    // the bound options still hold T1.
    page.StoreInto(stored);
    EXPECT_EQ(stored.TableName, QStringLiteral("ORDERS"));
    EXPECT_FALSE(stored.AutoCreateTable);
}

// The PDF page edits the font chosen in its list and no other, asks its owner for a
// colour, and writes nothing while its owner fills the controls.
TEST(ExportFormatPages, PdfPageEditsTheChosenFontOnly)
{
    TPDFOptions options;
    options.DataFont.FontSize = 8;
    options.ColSpacing = 2.5;
    bool quiet = false;
    int asked = 0;
    TExportPDFPage page;
    // LoadFromOptions takes no argument and reads through the getter given here, so binding has to
    // come first. The getter returns a reference, which lets edits land in the local options.
    page.Bind([&options]() -> TPDFOptions& { return options; }, [&quiet] { return quiet; },
              [&asked](TColor& color) {
                  ++asked;
                  // The low byte of the colour is red: 0x0000FF is checked further down as Qt::red
                  // on paPDFFontColor. Returning true reports that a colour was chosen.
                  color = 0x0000FF;
                  return true;
              });
    quiet = true; // as the owner loads its controls
    page.LoadFromOptions();
    quiet = false;
    EXPECT_EQ(page.edPDFColSpacing->text(), QStringLiteral("2.5"));
    ASSERT_EQ(page.tlPDFFonts->Count(), 4);
    EXPECT_EQ(page.CurrentFont(), &options.HeaderFont);

    page.tlPDFFonts->SetFocusedNode(page.tlPDFFonts->Items(2));
    EXPECT_EQ(page.CurrentFont(), &options.DataFont);
    // Moving the focus reloads the size control, here from 10 to 8, while quiet is off. If that
    // reload were written to the font just left, the header font would fail the size check below.
    EXPECT_EQ(page.edPDFFontSize->value(), 8);
    page.edPDFFontSize->setValue(14);
    // The enumerator serves directly as the list index, so the entries of the name box have to
    // keep the order of the font enumeration.
    page.cbPDFFontName->setCurrentIndex(poCourier);
    page.buPDFFontColor->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(options.DataFont.FontSize, 14);
    EXPECT_EQ(options.DataFont.BaseFont, poCourier);
    EXPECT_EQ(options.DataFont.FontColor, 0x0000FF);
    EXPECT_EQ(page.paPDFFontColor->palette().color(QPalette::WindowText), QColor(Qt::red));
    for (const TPDFFont* other : {&options.HeaderFont, &options.CaptionFont, &options.FooterFont}) {
        EXPECT_EQ(other->FontSize, 10);
        EXPECT_EQ(other->BaseFont, poHelvetica);
        EXPECT_EQ(other->FontColor, 0);
    }

    quiet = true;
    // 7 and 20 differ from the 1 and 14 the options hold, so an unwanted write would be seen in a
    // page setting as well as in a font setting.
    page.edPDFGridLineWidth->setValue(7);
    page.edPDFFontSize->setValue(20);
    EXPECT_EQ(options.GridLineWidth, 1);
    EXPECT_EQ(options.DataFont.FontSize, 14);
}

// The HTML page over a component of its own: it shows the settings, writes typed values,
// the multi-file choice and a chosen colour, and opens the page-file controls with it.
TEST(ExportFormatPages, HtmlPageShowsAndWritesItsComponent)
{
    THalvane4HTML html;
    html.SetTitle(QStringLiteral("Stock"));
    html.SetMaxRecords(40);
    html.Navigation().NextLinkTitle = QStringLiteral("Weiter");
    html.TableOptions().Border = 3;
    // Multi-file output is on at the start, so that the page-file controls are open after the load
    // and can be seen to close later.
    html.Options().UseMultiFile = true;
    bool quiet = false;
    int asked = 0;
    TExportHTMLPage page;
    TExportPageAsk ask;
    ask.SelectColor = [&asked](TColor& color) {
        ++asked;
        color = 0x123456;
        return true;
    };
    page.Bind([&html] { return &html; }, [&quiet] { return quiet; }, ask);
    quiet = true;
    page.LoadFromComponent();
    quiet = false;
    EXPECT_EQ(page.edHTMLTitle->text(), QStringLiteral("Stock"));
    EXPECT_EQ(page.edHTMLMaxRecords->value(), 40);
    EXPECT_EQ(page.edHTMLNextLinkTitle->text(), QStringLiteral("Weiter"));
    EXPECT_EQ(page.edHTMLBorder->value(), 3);
    EXPECT_TRUE(page.chHTMLUseMultifile->isChecked());
    EXPECT_TRUE(page.edHTMLMaxRecords->isEnabled());

    Type(page.edHTMLTitle, QStringLiteral("Orders"));
    page.edHTMLCellPadding->setValue(9);
    // Typed while multi-file output is still on: clearing that box below disables page-file
    // controls such as the next-link title, and a disabled widget ignores key presses.
    Type(page.edHTMLFirstLinkTitle, QStringLiteral("Erste"));
    page.chHTMLUseMultifile->setChecked(false);
    EXPECT_EQ(html.Title(), QStringLiteral("Orders"));
    EXPECT_EQ(html.TableOptions().CellPadding, 9);
    EXPECT_EQ(html.Navigation().FirstLinkTitle, QStringLiteral("Erste"));
    EXPECT_FALSE(html.Options().UseMultiFile);
    EXPECT_FALSE(page.edHTMLMaxRecords->isEnabled());
    EXPECT_FALSE(page.edHTMLNextLinkTitle->isEnabled());

    // A click on the preview's background asks for its colour; the template becomes Custom.
    page.cbTemplate->setCurrentIndex(3);
    // Entry 3 is a template other than Custom. Without this starting point, finding Custom after
    // the colour choice would prove nothing.
    EXPECT_NE(html.HTMLTemplate(), THalvane4HTML::htCustom);
    QTest::mouseClick(page.paHTMLBackgroundColor, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(html.HTMLOptions().BackgroundColor, 0x123456);
    EXPECT_EQ(html.HTMLTemplate(), THalvane4HTML::htCustom);
    // The list follows the component back: entry 0 stands for Custom.
    EXPECT_EQ(page.cbTemplate->currentIndex(), 0);

    quiet = true;
    Type(page.edHTMLTitle, QStringLiteral("ignored"));
    page.chHTMLUseMultifile->setChecked(true);
    EXPECT_EQ(html.Title(), QStringLiteral("Orders"));
    EXPECT_FALSE(html.Options().UseMultiFile);
    EXPECT_TRUE(page.edHTMLMaxRecords->isEnabled()); // the controls follow the choice all the same
}

// A format page's sample paints over its whole box, which is at least 120 by 60.
TEST(ExportFormatPages, StyleSampleBoxPaintsOverItsBox)
{
    QRect painted;
    TStyleSampleBox box(nullptr, [&painted](QPainter& painter, const QRect& area) {
        painted = area;
        painter.fillRect(area, Qt::red);
    });
    EXPECT_EQ(box.minimumSize(), QSize(120, 60));
    // Larger than the minimum on purpose, since Qt bounds a resize by the widget's minimum size
    // and a smaller request would not give the asked area.
    box.resize(150, 70);
    // grab() renders the widget into a pixmap, which runs the paint callback without showing a
    // window.
    const QImage image = box.grab().toImage();
    EXPECT_EQ(painted, QRect(0, 0, 150, 70));
    // Pixel 149, 69 is the last one of a 150 by 70 box, the corner left unpainted if the area is
    // one short in either direction.
    EXPECT_EQ(image.pixelColor(149, 69), QColor(Qt::red));
}

// The RTF page edits the style focused in its list and no other, writes the orientation,
// asks its owner for a colour, and writes nothing while its owner fills the controls.
TEST(ExportFormatPages, RtfPageEditsTheFocusedStyleOnly)
{
    TRTFOptions options;
    // Landscape is item 1 of the orientation group and portrait item 0. Starting with landscape
    // makes the later click on item 0 a real change.
    options.PageOrientation = poLandscape;
    bool quiet = false;
    int asked = 0;
    TExportRTFPage page([&options]() -> TRTFOptions& { return options; });
    page.Bind([&quiet] { return quiet; }, [&asked](TColor& color) {
        ++asked;
        color = 0x00FF00;
        return true;
    });
    quiet = true;
    page.LoadFromOptions();
    quiet = false;
    EXPECT_EQ(page.rgRTFPageOrientation->ItemIndex(), 1);

    page.StylePage->tlBaseStyles->SetFocusedNode(page.StylePage->tlBaseStyles->Items(2));
    ASSERT_EQ(page.CurrentStyle(), &options.DataStyle);
    // The starting weight is read rather than assumed, because the button toggles it; the quiet
    // check at the end compares with the same negated value.
    const bool wasBold = options.DataStyle.Font.bold();
    page.bRTFFontBold->click();
    page.bRTFFontCenter->click();
    page.bRTFBackgroundColor->click();
    EXPECT_EQ(options.DataStyle.Font.bold(), !wasBold);
    EXPECT_EQ(options.DataStyle.Alignment, talCenter);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(options.DataStyle.BackgroundColor, 0x00FF00);
    for (const TrtfStyle* other : {&options.HeaderStyle, &options.FooterStyle})
        EXPECT_NE(other->BackgroundColor, 0x00FF00);
    // The colour rows' controls keep the names and captions the translations look up.
    const std::tuple<QWidget*, const char*, const char*> colorControls[] = {
        {page.bRTFBackgroundColor, "bRTFBackgroundColor", "Background Color"},
        {page.pbRTFBackgroundColor, "pbRTFBackgroundColor", nullptr},
        {page.chRTFAllowBackground, "chRTFAllowBackground", "Background"},
        {page.bRTFHighlightColor, "bRTFHighlightColor", "Highlight Color"},
        {page.pbRTFHighlightColor, "pbRTFHighlightColor", nullptr},
        {page.chRTFAllowHighlight, "chRTFAllowHighlight", "Highlight"},
    };
    for (const auto& [control, name, caption] : colorControls) {
        // A null control ends the test here, before its name is read. The caption is compared only
        // where the cast finds a button; the two pb entries carry no caption.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->objectName(), QLatin1String(name));
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            EXPECT_EQ(button->text(), QLatin1String(caption)) << name;
        }
    }

    page.rgRTFPageOrientation->ItemButton(0)->click();
    EXPECT_EQ(options.PageOrientation, poPortrait);

    quiet = true;
    // The clicks ask for the opposite of what the options hold, so a write past the quiet flag
    // would show in both checks.
    page.bRTFFontBold->click();
    page.rgRTFPageOrientation->ItemButton(1)->click();
    EXPECT_EQ(options.DataStyle.Font.bold(), !wasBold);
    EXPECT_EQ(options.PageOrientation, poPortrait);
}

// The XLSX page edits the focused cell style and no other, writes the sheet name, opens
// the border controls with "Use Border", and writes nothing while its owner fills them.
TEST(ExportFormatPages, XlsxPageEditsTheFocusedStyleOnly)
{
    THalvane4Xlsx xlsx;
    xlsx.SetSheetName(QStringLiteral("Stock"));
    bool quiet = false;
    TExportXlsxPage page([&xlsx] { return &xlsx; });
    page.Bind([&quiet] { return quiet; }, {});
    quiet = true;
    page.LoadFromComponent();
    quiet = false;
    EXPECT_EQ(page.edXlsxSheetName->text(), QStringLiteral("Stock"));
    Type(page.edXlsxSheetName, QStringLiteral("Goods"));
    EXPECT_EQ(xlsx.SheetName(), QStringLiteral("Goods"));

    page.StylePage->tlBaseStyles->SetFocusedNode(page.StylePage->tlBaseStyles->Items(2));
    // A reference into the component, so the checks below read what the page wrote and not a copy.
    THalvane4XlsxOptions& o = xlsx.XlsxOptions();
    ASSERT_EQ(page.CurrentStyle(), &o.DataStyle);
    const bool wasBold = o.DataStyle.Font.Bold;
    page.bXlsxFontBold->click();
    page.bXlsxFontHorizontalRight->click();
    EXPECT_EQ(o.DataStyle.Font.Bold, !wasBold);
    EXPECT_EQ(o.DataStyle.Alignment, TMSEnums::caRight);
    EXPECT_EQ(o.HeaderStyle.Alignment, TMSEnums::caLeft);
    // The data style starts without a border, so the border style list is closed; the click sets
    // UseBorder and opens the list in the same step.
    EXPECT_FALSE(page.cbXlsxBorderStyle->isEnabled());
    page.chXlsxUseBorder->click();
    EXPECT_TRUE(o.DataStyle.UseBorder);
    EXPECT_TRUE(page.cbXlsxBorderStyle->isEnabled());

    quiet = true;
    page.bXlsxFontBold->click();
    Type(page.edXlsxSheetName, QStringLiteral("ignored"));
    EXPECT_EQ(o.DataStyle.Font.Bold, !wasBold);
    EXPECT_EQ(xlsx.SheetName(), QStringLiteral("Goods"));

    // The focused style's alignments check their buttons.
    struct TAlignCase {
        TMSCellAlignment Horizontal;
        TMSCellVerticalAligment Vertical;
        QToolButton* HorizontalButton;
        QToolButton* VerticalButton;
    };
    // Neighbouring rows differ in both directions, and the first horizontal value differs from the
    // right alignment set earlier, so each pass has to move the horizontal check mark.
    const TAlignCase aligns[] = {
        {TMSEnums::caCenter, TMSEnums::cvaMiddle, page.bXlsxFontHorizontalCenter,
         page.bXlsxFontVerticalCenter},
        {TMSEnums::caLeft, TMSEnums::cvaTop, page.bXlsxFontHorizontalLeft,
         page.bXlsxFontVerticalTop},
        {TMSEnums::caRight, TMSEnums::cvaBottom, page.bXlsxFontHorizontalRight,
         page.bXlsxFontVerticalBottom},
    };
    for (const TAlignCase& c : aligns) {
        // The values go straight into the style, so ShowStyle has to be called to bring the
        // buttons up to date. quiet is still true from the step above, which keeps the changing
        // buttons from writing back.
        o.DataStyle.Alignment = c.Horizontal;
        o.DataStyle.VerticalAligment = c.Vertical;
        page.ShowStyle();
        EXPECT_TRUE(c.HorizontalButton->isChecked())
            << c.HorizontalButton->objectName().toStdString();
        EXPECT_TRUE(c.VerticalButton->isChecked()) << c.VerticalButton->objectName().toStdString();
    }
}

// The DOCX page shows the options' orientation and border, edits the focused style and no
// other, opens the border controls with "Use Border", offers the border colour only then,
// and writes nothing while its owner fills the controls.
TEST(ExportFormatPages, DocxPageEditsTheFocusedStyleAndTheBorder)
{
    THalvane4DocxOptions options;
    options.PageOrientation = poLandscape;
    bool quiet = false;
    int asked = 0;
    TExportDocxPage page([&options]() -> THalvane4DocxOptions& { return options; });
    page.Bind([&quiet] { return quiet; },
              [&asked](TColor& color) {
                  ++asked;
                  color = 0x0000FF;
                  return true;
              });
    quiet = true;
    page.LoadFromOptions();
    quiet = false;
    EXPECT_EQ(page.rgDocxPageOrientation->ItemIndex(), 1);
    // The border is one setting of the whole options object, not of a cell style as on the XLSX
    // page, so it is checked before a style is focused.
    EXPECT_FALSE(page.cbDocxUseBorder->isChecked());
    EXPECT_FALSE(page.cbDocxBorderStyle->isEnabled());

    page.StylePage->tlBaseStyles->SetFocusedNode(page.StylePage->tlBaseStyles->Items(1));
    ASSERT_EQ(page.CurrentStyle(), &options.CaptionRowStyle);
    const bool wasItalic = options.CaptionRowStyle.Font.Italic;
    page.bDocxFontItalic->click();
    // Despite its name, bDocxFontFill sets the justified alignment, not a colour.
    page.bDocxFontFill->click();
    page.chDocxAllowHighlight->click();
    // The highlight is picked from a list by its enumerator, with no colour callback; the border
    // style below works the same way. Both lists therefore have to keep the order of their
    // enumerations.
    page.cbDocxHighlight->setCurrentIndex(TMSEnums::hcDarkRed);
    EXPECT_EQ(options.CaptionRowStyle.Font.Italic, !wasItalic);
    EXPECT_EQ(options.CaptionRowStyle.Alignment, TMSEnums::caJustify);
    EXPECT_TRUE(options.CaptionRowStyle.UseHighlight);
    EXPECT_EQ(options.CaptionRowStyle.HighlightColor, TMSEnums::hcDarkRed);
    for (const TDocxCellStyle* other : {&options.HeaderStyle, &options.DataStyle})
        EXPECT_FALSE(other->UseHighlight);

    // The border colour is offered only with a border.
    page.bDocxBorderColor->setEnabled(true);
    // The button is enabled by hand because a disabled one ignores click(). With the click
    // delivered, asked staying 0 shows that the handler itself checks for a border.
    page.bDocxBorderColor->click();
    EXPECT_EQ(asked, 0);
    page.cbDocxUseBorder->click();
    EXPECT_TRUE(options.UseBorder);
    EXPECT_TRUE(page.cbDocxBorderStyle->isEnabled());
    page.bDocxBorderColor->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(options.Border.Color, 0x0000FF);
    page.cbDocxBorderStyle->setCurrentIndex(TMSEnums::dbsWave);
    EXPECT_EQ(options.Border.Style, TMSEnums::dbsWave);
    page.rgDocxPageOrientation->ItemButton(0)->click();
    EXPECT_EQ(options.PageOrientation, poPortrait);

    // By now italic is toggled, the border is on and the orientation is portrait; the three clicks
    // ask for the opposite of each.
    quiet = true;
    page.bDocxFontItalic->click();
    page.cbDocxUseBorder->click();
    page.rgDocxPageOrientation->ItemButton(1)->click();
    EXPECT_EQ(options.CaptionRowStyle.Font.Italic, !wasItalic);
    EXPECT_TRUE(options.UseBorder);
    EXPECT_EQ(options.PageOrientation, poPortrait);
}

// The ODS page edits the focused cell style and its border, the sheet name, and nothing
// while its owner fills the controls.
TEST(ExportFormatPages, OdsPageEditsTheFocusedStyleAndItsBorder)
{
    THalvane4ODS ods;
    ods.SetSheetName(QStringLiteral("Stock"));
    bool quiet = false;
    TExportODSPage page([&ods] { return &ods; });
    page.Bind([&quiet] { return quiet; },
              [](TColor& color) {
                  color = 0x00FF00;
                  return true;
              });
    quiet = true;
    page.LoadFromComponent();
    quiet = false;
    EXPECT_EQ(page.edODSSheetName->text(), QStringLiteral("Stock"));
    Type(page.edODSSheetName, QStringLiteral("Goods"));
    EXPECT_EQ(ods.SheetName(), QStringLiteral("Goods"));

    THalvaneODSOptions& o = ods.ODSOptions();
    page.StylePage->tlBaseStyles->SetFocusedNode(page.StylePage->tlBaseStyles->Items(3));
    ASSERT_EQ(page.CurrentStyle(), &o.FooterStyle);
    const bool wasUnderline = o.FooterStyle.Font.Underline;
    // Editor groups the controls that act on the focused style, here entry 3 of the list, the
    // footer. The later look at the data style confirms that the colour stayed there.
    page.Editor.Underline->click();
    page.Editor.Right->click();
    page.Editor.FontColor->click();
    EXPECT_EQ(o.FooterStyle.Font.Underline, !wasUnderline);
    EXPECT_EQ(o.FooterStyle.Alignment, TODFEnums::taODFRight);
    EXPECT_EQ(o.FooterStyle.Font.Color, 0x00FF00);
    EXPECT_NE(o.DataStyle.Font.Color, 0x00FF00);
    // The starting border is read first, since the click inverts it. The width edit follows the
    // result: enabled after a switch to solid, disabled after a switch away from it.
    const bool wasSolid = o.FooterStyle.Border.BorderStyle == TODFEnums::bsODFSolid;
    page.chODSUseBorder->click();
    EXPECT_EQ(o.FooterStyle.Border.BorderStyle == TODFEnums::bsODFSolid, !wasSolid);
    EXPECT_EQ(page.edODSBorderWidth->isEnabled(), !wasSolid);

    // A second underline click would undo the first one, and the typed name would replace Goods,
    // if the page did not obey the flag.
    quiet = true;
    page.Editor.Underline->click();
    Type(page.edODSSheetName, QStringLiteral("ignored"));
    EXPECT_EQ(o.FooterStyle.Font.Underline, !wasUnderline);
    EXPECT_EQ(ods.SheetName(), QStringLiteral("Goods"));
}

// The ODT page shows the component's table border, writes the border, the table name and
// the focused style's highlight, and nothing while its owner fills the controls.
TEST(ExportFormatPages, OdtPageEditsTheBorderAndTheFocusedStyle)
{
    THalvane4ODT odt;
    odt.SetTableName(QStringLiteral("Stock"));
    // The test sets a width but no border style; the page still has to show the border box as
    // checked.
    odt.ODTOptions().Border.SetBorderWidth(3);
    bool quiet = false;
    TExportODTPage page([&odt] { return &odt; });
    page.Bind([&quiet] { return quiet; },
              [](TColor& color) {
                  color = 0x0000FF;
                  return true;
              });
    quiet = true;
    page.LoadFromComponent();
    quiet = false;
    EXPECT_EQ(page.edODTTableName->text(), QStringLiteral("Stock"));
    EXPECT_TRUE(page.chODTUseBorder->isChecked());
    EXPECT_EQ(page.edODTBorderWidth->text(), QStringLiteral("3"));
    // The width is edited as text. The page first sees an empty text and then 7, and the stored
    // number must end up as 7.
    Type(page.edODTBorderWidth, QStringLiteral("7"));
    EXPECT_EQ(odt.ODTOptions().Border.BorderWidth(), 7);
    page.bODTBorderColor->click();
    EXPECT_EQ(odt.ODTOptions().Border.BorderColor, 0x0000FF);
    // Turning the border off comes after the width and colour edits, because it disables the width
    // edit, which would then ignore typing. It is stored as the border style none, not as a
    // separate flag.
    page.chODTUseBorder->click();
    EXPECT_EQ(odt.ODTOptions().Border.BorderStyle, TODFEnums::bsODFNone);
    EXPECT_FALSE(page.edODTBorderWidth->isEnabled());

    THalvaneODTOptions& o = odt.ODTOptions();
    page.StylePage->tlBaseStyles->SetFocusedNode(page.StylePage->tlBaseStyles->Items(2));
    ASSERT_EQ(page.CurrentStyle(), &o.DataStyle);
    page.Editor.AllowHighlight->click();
    page.Editor.HighlightColor->click();
    // Bottom belongs to the vertical alignment of the style.
    page.Editor.Bottom->click();
    EXPECT_TRUE(o.DataStyle.AllowHighlight);
    EXPECT_EQ(o.DataStyle.HighlightColor, 0x0000FF);
    EXPECT_EQ(o.DataStyle.VerticalAligment, TODFEnums::taODFBottom);
    EXPECT_FALSE(o.HeaderStyle.AllowHighlight);

    quiet = true;
    // The border is off by now, so this click would turn it on again if the page wrote it; the
    // style must remain none.
    page.chODTUseBorder->click();
    Type(page.edODTTableName, QStringLiteral("ignored"));
    EXPECT_EQ(o.Border.BorderStyle, TODFEnums::bsODFNone);
    EXPECT_EQ(odt.TableName(), QStringLiteral("Stock"));
}

} // namespace
} // namespace harlock
