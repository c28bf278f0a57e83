// The print-data settings against a report link's option groups: the mapping
// of each shared option both ways, the parts the settings do not keep, a view's
// stored options over the settings, and the frame's report built from them.
#include "../MemDataFrame.h"

#include "dataview/print/DataPrintOptions.h"
#include "platform/Registry.h"
#include "settings/IBOptions.h"
#include "settings/PrintOptions.h"
#include "settings/ToolGroupOptions.h"
#include "widgets/grid/Grid.h"
#include "widgets/print/PrintPreview.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Looks the group up by using the enum value as an index, so the entries must stand in the order
// of TGridPrintOptionGroup. Two entries swapped here would make a case change one group and check
// another.
QObject* SettingsGroupOf(TBaseReportOptions& s, TGridPrintOptionGroup group)
{
    // The size comes from gpoGroupCount: more entries than that do not compile, but fewer compile
    // and leave null pointers at the end, which the setProperty call of the mapping test would go
    // through.
    QObject* groups[gpoGroupCount] = {s.GetPrintDataOptCards(),       s.GetPrintDataOptDetails(),
                                      s.GetPrintDataOptExpanding(),   s.GetPrintDataOptFormatting(),
                                      s.GetPrintDataOptLevels(),      s.GetPrintDataOptOnEveryPage(),
                                      s.GetPrintDataOptPagination(),  s.GetPrintDataOptPreview(),
                                      s.GetPrintDataOptRefinements(), s.GetPrintDataOptSelection(),
                                      s.GetPrintDataOptSize(),        s.GetPrintDataOptView()};
    return groups[group];
}

// One option under both of its names. They often match but need not: OnlyFocusedView of the link
// is OnlyFocusedDetails in the settings, so neither name can be derived from the other.
struct TMappedOption {
    TGridPrintOptionGroup Group;
    const char* Link;
    const char* Settings;
    QVariant SettingsValue; // differs from both defaults
    // Kept apart from SettingsValue because the two sides may hold different types, as the colour
    // does: a number in the settings, a string in the link.
    QVariant LinkValue;     // what the link reads for it
};

// Fourteen rows that touch all twelve groups of SettingsGroupOf. Pagination is represented by
// Column because Row is forced on when it is read and so cannot map one to one; it has its own
// test below.
std::vector<TMappedOption> MappedOptions()
{
    // The settings' colour has red in its lowest byte and the link's string has it first, so
    // 0x0000FF has to come out as #ff0000. Copying the digits unchanged would give blue.
    return {
        {gpoCards, "Borders", "Borders", false, false},
        {gpoDetails, "OnlyFocusedView", "OnlyFocusedDetails", true, true},
        {gpoDetails, "StartFromFocusedView", "StartFromFocusedDetails", true, true},
        {gpoExpanding, "ExpandGroupRows", "ExpandGroupRows", true, true},
        {gpoFormatting, "GridLineColor", "GridLineColor", 0x0000FF, QStringLiteral("#ff0000")},
        {gpoFormatting, "UseNativeStyles", "UseNativeStyles", true, true},
        {gpoLevels, "RiseActiveLevelOnTop", "RiseActiveLevelOntoTop", false, false},
        {gpoOnEveryPage, "Headers", "Headers", false, false},
        {gpoPagination, "Column", "Column", false, false},
        {gpoPreview, "MaxLineCount", "MaxLineCount", 7, 7},
        {gpoRefinements, "FlatCheckMarks", "FlatCheckMarks", false, false},
        {gpoSelection, "ProcessSelection", "ProcessSelection", true, true},
        {gpoSize, "AutoWidth", "AutoWidth", true, true},
        {gpoView, "Footers", "Footers", false, false},
    };
}

// Changes one option in the settings and reads it through the link, then stores an unchanged link
// over it and checks from both sides that the change is gone.
TEST(DataPrintOptions, EachSharedOptionMapsBothWays)
{
    for (const TMappedOption& c : MappedOptions()) {
        // Settings and link are made anew for each row, so a value left by one option cannot make
        // the next one pass.
        TBaseReportOptions settings;
        QObject* group = SettingsGroupOf(settings, c.Group);
        // QObject::setProperty returns false for a name that is not a declared property, and only
        // adds a dynamic one. The assertion thus stops on a misspelt name in the table before it
        // can look like a missing mapping.
        ASSERT_TRUE(group->setProperty(c.Settings, c.SettingsValue)) << c.Settings;
        TGridReportLinkOptions options;
        LoadGridPrintOptions(settings, options);
        EXPECT_EQ(options.Value(c.Group, QString::fromLatin1(c.Link)), c.LinkValue) << c.Link;

        // Back: the defaults of the link written over the changed settings.
        TGridReportLinkOptions defaults;
        // The source comes first in both calls: Load goes from settings to link, Store from link
        // to settings.
        StoreGridPrintOptions(defaults, settings);
        TGridReportLinkOptions reread;
        LoadGridPrintOptions(settings, reread);
        // Compared after a second load, so both values are in the link's form and a colour needs
        // no conversion here.
        EXPECT_EQ(reread.Value(c.Group, QString::fromLatin1(c.Link)),
                  defaults.Value(c.Group, QString::fromLatin1(c.Link)))
            << c.Link;
        // Looks at the settings' own property, without Load in between. This is where
        // SettingsValue has to differ from the link's default: if they were equal, a correct store
        // would still fail.
        EXPECT_NE(group->property(c.Settings), c.SettingsValue) << c.Settings;
    }
}

// Takes one option from either side that has no partner on the other, gives it a value, and runs
// the transfer that could overwrite it: Load for the link's SkipEmptyViews, Store for the
// settings' RowBordersVert.
TEST(DataPrintOptions, OptionsOnlyOneSideKnowsKeepTheirValues)
{
    TBaseReportOptions settings;
    settings.GetPrintDataOptCards()->RowBordersVert = true;
    TGridReportLinkOptions options;
    ASSERT_TRUE(options.SetValue(gpoLevels, QStringLiteral("SkipEmptyViews"), false));
    LoadGridPrintOptions(settings, options);
    EXPECT_FALSE(options.Bool(gpoLevels, QStringLiteral("SkipEmptyViews")));
    // The link stored here is a default one, so whatever Store wrote for the cards group would be
    // a default and not the true set above.
    StoreGridPrintOptions(TGridReportLinkOptions(), settings);
    EXPECT_TRUE(settings.GetPrintDataOptCards()->RowBordersVert);
}

// Row is false on both sides before the first load and still comes out true, so the value comes
// from Load itself and not from the settings.
TEST(DataPrintOptions, RowPaginationIsSwitchedOnWhenPaginationIsRead)
{
    TBaseReportOptions settings;
    settings.GetPrintDataOptPagination()->Row = false;
    TGridReportLinkOptions options;
    options.SetValue(gpoPagination, QStringLiteral("Row"), false);
    LoadGridPrintOptions(settings, options);
    EXPECT_TRUE(options.Bool(gpoPagination, QStringLiteral("Row")));

    // Assigning replaces the whole set, so pagination is now the one part left out. Load then has
    // to skip the group altogether, including the forced Row.
    settings.DontSavePrintDataOpts = TBaseReportOptions::TPrintDataParts(TBaseReportOptions::pdoPagination);
    // Has to be set again: the first load left Row true, and the check below is for a false that
    // survives.
    options.SetValue(gpoPagination, QStringLiteral("Row"), false);
    LoadGridPrintOptions(settings, options);
    EXPECT_FALSE(options.Bool(gpoPagination, QStringLiteral("Row")));
}

// Covers what lies outside the option groups. The settings count margins in thousandths of a
// millimetre and the link in millimetres, so 5500 becomes 5.5 and goes back as 5500.
TEST(DataPrintOptions, PageNumberFormatPrinterPageAndTitle)
{
    TBaseReportOptions settings;
    settings.PrintDataPageNumberFormat = TBaseReportOptions::pnfUpperRoman;
    TdxPrinterPage* page = settings.GetPrintDataPrinterPage();
    page->Orientation = TdxPrinterPage::poLandscape;
    // Four different margins, so that two swapped sides would show. The zero checks that a margin
    // of nothing is carried over and not taken for an unset one.
    page->MarginLeft = 20000;
    page->MarginTop = 5500;
    page->MarginRight = 12700;
    page->MarginBottom = 0;
    settings.GetPrintDataReportTitle()->Text = QStringLiteral("Monthly");
    settings.GetPrintDataReportTitle()->TextAlignX = TdxReportTitle::taRight;

    TGridReportLinkOptions options;
    LoadGridPrintOptions(settings, options);
    EXPECT_EQ(options.PageNumberFormat, pnfUpperRoman);
    EXPECT_EQ(options.PrinterPage.Orientation, QPageLayout::Landscape);
    // QMarginsF takes left, top, right, bottom: 20000, 5500, 12700 and 0 divided by 1000.
    EXPECT_EQ(options.PrinterPage.MarginsMm, QMarginsF(20, 5.5, 12.7, 0));
    EXPECT_EQ(options.ReportTitle.Text, QStringLiteral("Monthly"));
    EXPECT_EQ(options.ReportTitle.Alignment, Qt::AlignRight);

    // Automatic orientation keeps the link's own.
    page->Orientation = TdxPrinterPage::poAuto;
    // The first load left Landscape in the link, so another value is put in to show that the
    // second load does not bring the old one back.
    options.PrinterPage.Orientation = QPageLayout::Portrait;
    LoadGridPrintOptions(settings, options);
    EXPECT_EQ(options.PrinterPage.Orientation, QPageLayout::Portrait);

    // Starts from default settings, so the Monthly title and the upper Roman format found in it
    // below can only have come through Store.
    TBaseReportOptions back;
    options.ReportTitle.Alignment = Qt::AlignLeft;
    StoreGridPrintOptions(options, back);
    EXPECT_EQ(back.PrintDataPageNumberFormat, TBaseReportOptions::pnfUpperRoman);
    // The settings read last said poAuto, but the link holds a definite orientation, and that is
    // what Store writes.
    EXPECT_EQ(back.GetPrintDataPrinterPage()->Orientation, TdxPrinterPage::poPortrait);
    EXPECT_EQ(back.GetPrintDataPrinterPage()->MarginTop, 5500);
    EXPECT_EQ(back.GetPrintDataReportTitle()->Text, QStringLiteral("Monthly"));
    EXPECT_EQ(back.GetPrintDataReportTitle()->TextAlignX, TdxReportTitle::taLeft);
}

// A part the settings do not keep is neither read from nor written to them.
TEST(DataPrintOptions, PartsTheSettingsDoNotKeepAreLeftAlone)
{
    // Each row names a part, a change to the settings that belongs to it, and a test that tells
    // whether the change arrived in the link. A new row needs a change that LinkChanged does not
    // already see in a default link.
    const struct {
        TBaseReportOptions::TPrintDataPart Part;
        std::function<void(TBaseReportOptions&)> ChangeSettings;
        std::function<bool(const TGridReportLinkOptions&)> LinkChanged;
    } cases[] = {
        {TBaseReportOptions::pdoView, [](TBaseReportOptions& s) { s.GetPrintDataOptView()->Headers = false; },
         [](const TGridReportLinkOptions& o) { return !o.Bool(gpoView, QStringLiteral("Headers")); }},
        {TBaseReportOptions::pdoSelection,
         [](TBaseReportOptions& s) { s.GetPrintDataOptSelection()->ProcessSelection = true; },
         [](const TGridReportLinkOptions& o) { return o.Bool(gpoSelection, QStringLiteral("ProcessSelection")); }},
        {TBaseReportOptions::pdoPageNumberFormat,
         [](TBaseReportOptions& s) { s.PrintDataPageNumberFormat = TBaseReportOptions::pnfRoman; },
         [](const TGridReportLinkOptions& o) { return o.PageNumberFormat == pnfRoman; }},
        {TBaseReportOptions::pdoPrinterPage,
         [](TBaseReportOptions& s) { s.GetPrintDataPrinterPage()->MarginLeft = 30000; },
         [](const TGridReportLinkOptions& o) { return o.PrinterPage.MarginsMm.left() == 30; }},
        {TBaseReportOptions::pdoReportTitle,
         [](TBaseReportOptions& s) { s.GetPrintDataReportTitle()->Text = QStringLiteral("T"); },
         [](const TGridReportLinkOptions& o) { return o.ReportTitle.Text == QStringLiteral("T"); }},
    };
    for (const auto& c : cases) {
        // The control run: with the part kept, the change must reach the link. Without it the two
        // checks below could pass because ChangeSettings did nothing.
        TBaseReportOptions kept;
        c.ChangeSettings(kept);
        TGridReportLinkOptions options;
        LoadGridPrintOptions(kept, options);
        EXPECT_TRUE(c.LinkChanged(options)) << int(c.Part);

        TBaseReportOptions notKept;
        notKept.DontSavePrintDataOpts = TBaseReportOptions::TPrintDataParts(c.Part);
        c.ChangeSettings(notKept);
        // The expected link is loaded from default settings with the same part left out, not just
        // constructed, because loading alters a link even from defaults: pagination's Row is
        // switched on.
        TGridReportLinkOptions untouched, expected;
        LoadGridPrintOptions(notKept, untouched);
        TBaseReportOptions defaults;
        defaults.DontSavePrintDataOpts = TBaseReportOptions::TPrintDataParts(c.Part);
        LoadGridPrintOptions(defaults, expected);
        EXPECT_TRUE(untouched == expected) << int(c.Part);

        // Storing the changed link leaves the settings of that part as they were.
        TBaseReportOptions target;
        target.DontSavePrintDataOpts = TBaseReportOptions::TPrintDataParts(c.Part);
        // The link stored here still carries the change from the control run, so there is
        // something that Store has to hold back.
        StoreGridPrintOptions(options, target);
        TBaseReportOptions plain;
        TGridReportLinkOptions fromTarget, fromPlain;
        // The part must be let in again before reading back. Otherwise Load would skip it and the
        // comparison would pass whatever Store had written.
        target.DontSavePrintDataOpts = TBaseReportOptions::TPrintDataParts({});
        LoadGridPrintOptions(target, fromTarget);
        LoadGridPrintOptions(plain, fromPlain);
        EXPECT_TRUE(fromTarget == fromPlain) << int(c.Part);
    }
}

// Goes through three states of one stored view: nothing stored yet, stored with the title left
// out, and stored in full. The same settings object supplies the defaults and decides which parts
// are kept.
TEST(DataPrintOptions, ViewOptionsGoOverTheSettingsAndHonourTheKeptParts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after the directory, so the registry is destroyed first and the directory is
    // removed after it.
    TRegistry reg(dir.filePath(QStringLiteral("store.db")));
    const QString viewKey = QStringLiteral("\\Software\\Test\\Grid\\frame.View1");

    TBaseReportOptions settings;
    settings.GetPrintDataOptView()->Caption = false;
    settings.GetPrintDataReportTitle()->Text = QStringLiteral("From settings");

    // A new view takes the settings' defaults.
    TGridReportLinkOptions fresh = ViewGridPrintOptions(&settings, &reg, viewKey);
    // Nothing is stored under the key yet, so both values can only come from the settings.
    EXPECT_FALSE(fresh.Bool(gpoView, QStringLiteral("Caption")));
    EXPECT_EQ(fresh.ReportTitle.Text, QStringLiteral("From settings"));

    // The view's own options win; a part the settings do not keep is not written.
    TGridReportLinkOptions own = fresh;
    // Turns the settings' false round, so the reread shows which of the two sources won.
    own.SetValue(gpoView, QStringLiteral("Caption"), true);
    own.ReportTitle.Text = QStringLiteral("Own");
    settings.DontSavePrintDataOpts = TBaseReportOptions::TPrintDataParts(TBaseReportOptions::pdoReportTitle);
    ASSERT_TRUE(SaveViewGridPrintOptions(own, &settings, reg, viewKey));
    TGridReportLinkOptions reread = ViewGridPrintOptions(&settings, &reg, viewKey);
    EXPECT_TRUE(reread.Bool(gpoView, QStringLiteral("Caption")));
    // Neither "Own" nor "From settings": a part that is not kept is taken from neither the view
    // nor the settings, which leaves the link's own empty title.
    EXPECT_EQ(reread.ReportTitle.Text, QString());

    // Once kept again, the part round-trips.
    settings.DontSavePrintDataOpts = TBaseReportOptions::TPrintDataParts({});
    // Saved a second time because the first save left the title out; letting the part in again
    // does not bring back what was never written.
    ASSERT_TRUE(SaveViewGridPrintOptions(own, &settings, reg, viewKey));
    reread = ViewGridPrintOptions(&settings, &reg, viewKey);
    EXPECT_EQ(reread.ReportTitle.Text, QStringLiteral("Own"));
    EXPECT_TRUE(reread.Bool(gpoView, QStringLiteral("Caption")));
}

// The PDF's pages and text, through poppler-utils.
struct TPdfText {
    // Stays 0 when pdfinfo does not finish or prints no page line, so a missing tool shows as a
    // failed page check.
    int Pages = 0;
    QString Text;
};

// Asks pdfinfo for the page count and pdftotext for the text, one after the other. Failure is not
// reported on its own: the caller gets zero pages or an empty text.
TPdfText ReadPdf(const QString& file)
{
    TPdfText result;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    // False when the program could not be started as well as after the 30 seconds, so a machine
    // without the tool does not wait.
    if (!info.waitForFinished(30000))
        return result;
    // "Pages:" is six characters long, hence mid(6); the padding after it is trimmed before the
    // number is read.
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            result.Pages = line.mid(6).trimmed().toInt();
    QProcess text;
    // With -layout the text keeps its arrangement on the page, and the final dash sends it to
    // standard output instead of a file.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (text.waitForFinished(30000))
        result.Text = QString::fromUtf8(text.readAllStandardOutput());
    return result;
}

// Makes the application settings before a test body runs, so a test can change them before it
// opens a frame. Print and Open hold the steps the frame tests share.
class DataPrintFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = CreateAppSettings();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    // The next test that wants the settings makes them afresh.
    void TearDown() override { FreeAppSettings(); }
    // Enters the print page, writes the PDF, and goes back to the grid, so that the next call
    // enters the print page anew and picks up options changed in between.
    TPdfText Print(TMemDataFrame& frame)
    {
        frame.SetActivePage(TBaseDataFrame::fpPrint);
        // EXPECT and not ASSERT, because the fatal assertions return without a value and do not
        // compile in a function that returns one.
        EXPECT_NE(frame.PrintPreview(), nullptr);
        // The counter gives out1.pdf, out2.pdf and so on, so a print that writes nothing cannot be
        // mistaken for the one before it.
        const QString file = dir.filePath(QStringLiteral("out%1.pdf").arg(++printed));
        EXPECT_GT(frame.PrintPreview()->PrintToPdf(file), 0);
        frame.SetActivePage(TBaseDataFrame::fpGrid);
        return ReadPdf(file);
    }
    // A shown frame over `rows` rows; a table editor's when storage is given.
    static void Open(TMemDataFrame& frame, int rows, TFormStorage* storage = nullptr)
    {
        frame.resize(800, 600);
        frame.show();
        if (storage)
            frame.SetHost(hkTableEditor, storage);
        // Set before OpenQuery, which is to run over this many rows.
        frame.Rows = rows;
        frame.OpenQuery();
    }
    // Not owned through this pointer: TearDown frees the settings with FreeAppSettings, so it is
    // good only until the test body ends.
    TIBAppSettings* settings = nullptr;
    QTemporaryDir dir;
    int printed = 0;
};

TEST_F(DataPrintFrame, ThreeHundredRowsGiveThreePagesWithHeadersAndFooters)
{
    TMemDataFrame frame;
    Open(frame, 300);
    const TPdfText pdf = Print(frame);
    // Read after Print has gone back to the grid page, so it relies on the preview outliving the
    // switch.
    const int pages = frame.PrintPreview()->PageCount();
    EXPECT_GE(pages, 3);
    EXPECT_EQ(pdf.Pages, pages);
    // An exact count: a page without the header and a page with two both change it.
    EXPECT_EQ(pdf.Text.count(QStringLiteral("LAST NAME")), pages) << "column headers on every page";
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(pdf.Text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page;
    EXPECT_EQ(pdf.Text.count(QStringLiteral("O'Brien")), 299) << "every row but the one without a last name";

    // Landscape pages from the settings hold fewer rows.
    settings->GetReports()->GetPrintDataPrinterPage()->Orientation = TdxPrinterPage::poLandscape;
    // A second frame, because the first has already built its report from the portrait settings.
    TMemDataFrame wide;
    Open(wide, 300);
    const TPdfText landscape = Print(wide);
    // A lower page holds fewer rows, so the same 300 rows need more pages.
    EXPECT_GT(landscape.Pages, pages);
    EXPECT_TRUE(landscape.Text.contains(QStringLiteral("Page 1 of %1").arg(landscape.Pages)));
}

TEST_F(DataPrintFrame, TheSettingsDefaultsShapeANewViewsReport)
{
    // Both settings are changed before the frame exists, since it is a new view that takes them as
    // its defaults.
    settings->GetReports()->GetPrintDataOptView()->Headers = false;
    settings->GetReports()->GetPrintDataReportTitle()->Text = QStringLiteral("Weekly list");
    TMemDataFrame frame;
    Open(frame, 5);
    const TPdfText pdf = Print(frame);
    EXPECT_EQ(pdf.Pages, 1);
    EXPECT_FALSE(pdf.Text.contains(QStringLiteral("LAST NAME")));
    EXPECT_TRUE(pdf.Text.contains(QStringLiteral("Weekly list")));
    // Shows that the rows were printed, so the missing header above is not just an empty text.
    EXPECT_TRUE(pdf.Text.contains(QStringLiteral("Name 5")));

    // Options the frame was given change the next report.
    TGridReportLinkOptions options = frame.PrintOptions();
    // This is a local copy; the change reaches the frame through SetPrintOptions below.
    options.SetValue(gpoView, QStringLiteral("Headers"), true);
    frame.SetPrintOptions(options);
    EXPECT_TRUE(Print(frame).Text.contains(QStringLiteral("LAST NAME")));
}

} // namespace

namespace {

// A view's print options are kept with its stored layout and come back over
// the settings' defaults in the next frame.
TEST_F(DataPrintFrame, AViewsOptionsAreKeptWithItsLayout)
{
    // Declared before the frames, so the storage outlives each one that uses it.
    TTempStorage temp;
    settings->GetReports()->GetPrintDataReportTitle()->Text = QStringLiteral("Default title");
    {
        // The frame ends with this block, so what the reopened frames know of the options has to
        // come from the storage.
        TMemDataFrame frame;
        Open(frame, 5, &temp.Storage);
        EXPECT_TRUE(Print(frame).Text.contains(QStringLiteral("LAST NAME")));
        TGridReportLinkOptions options = frame.PrintOptions();
        EXPECT_EQ(options.ReportTitle.Text, QStringLiteral("Default title"));
        options.SetValue(gpoView, QStringLiteral("Headers"), false);
        options.ReportTitle.Text = QStringLiteral("Own title");
        frame.SetPrintOptions(options);
        frame.SaveViews();
    }
    // Builds a new frame on the same storage at each call. The result is a plain value, so it may
    // outlive that frame.
    const auto reopen = [&temp, this] {
        TMemDataFrame frame;
        Open(frame, 5, &temp.Storage);
        return Print(frame);
    };
    TPdfText pdf = reopen();
    EXPECT_FALSE(pdf.Text.contains(QStringLiteral("LAST NAME")));
    EXPECT_TRUE(pdf.Text.contains(QStringLiteral("Own title")));

    // A part the settings do not keep is not read back from the view.
    settings->GetReports()->DontSavePrintDataOpts = TBaseReportOptions::pdoView | TBaseReportOptions::pdoReportTitle;
    // SaveViews has not been called again, so the check is on reading alone: the header is back
    // and the own title is gone although both were stored.
    pdf = reopen();
    EXPECT_TRUE(pdf.Text.contains(QStringLiteral("LAST NAME")));
    EXPECT_FALSE(pdf.Text.contains(QStringLiteral("Own title")));
}

} // namespace

namespace {

// The page chosen in page setup reaches the settings only when they keep it.
TEST_F(DataPrintFrame, PageSetupIsRememberedWhenTheSettingsKeepThePrinterPage)
{
    // The expected settings after page setup: kept, they take landscape and 20 mm as 20000; not
    // kept, they stay at the restored portrait and 12700.
    const struct {
        bool Kept;
        TdxPrinterPage::TdxPrinterOrientation Orientation;
        int MarginLeft;
    } cases[] = {{true, TdxPrinterPage::poLandscape, 20000}, {false, TdxPrinterPage::poPortrait, 12700}};
    for (const auto& c : cases) {
        TBaseReportOptions* reports = settings->GetReports();
        // The settings live through both cases. Without this the second would start with the
        // landscape page the first one stored and fail.
        reports->GetPrintDataPrinterPage()->RestoreDefaults();
        reports->DontSavePrintDataOpts =
            c.Kept ? TBaseReportOptions::TPrintDataParts() : TBaseReportOptions::TPrintDataParts(TBaseReportOptions::pdoPrinterPage);
        TMemDataFrame frame;
        Open(frame, 3);
        frame.SetActivePage(TBaseDataFrame::fpPrint);
        ASSERT_NE(frame.PrintPreview(), nullptr);
        QPrinter& printer = frame.PrintPreview()->Printer();
        // The printer is set directly and the handler called by hand, which takes the place of the
        // page setup dialog.
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageMargins(QMarginsF(20, 10, 10, 10), QPageLayout::Millimeter);
        ASSERT_TRUE(frame.PrintPreview()->OnPageSetupDone);
        frame.PrintPreview()->OnPageSetupDone();

        // The frame itself takes the chosen page in both cases; keeping the part decides only
        // about the settings.
        EXPECT_EQ(frame.PrintOptions().PrinterPage.Orientation, QPageLayout::Landscape) << c.Kept;
        EXPECT_EQ(reports->GetPrintDataPrinterPage()->Orientation, c.Orientation) << c.Kept;
        EXPECT_EQ(reports->GetPrintDataPrinterPage()->MarginLeft, c.MarginLeft) << c.Kept;
        // The next print keeps the chosen page.
        frame.SetActivePage(TBaseDataFrame::fpGrid);
        // Leaving and entering the print page again sets up the next print. The printer reference
        // taken above is used after it, so the preview must still be the same one.
        frame.SetActivePage(TBaseDataFrame::fpPrint);
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape) << c.Kept;
    }
}

} // namespace
