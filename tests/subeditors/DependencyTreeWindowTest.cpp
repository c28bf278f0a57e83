// The Dependency Tree window without a server: roots chosen in the diagram with their
// history, the capped history menus, the layout cycle kept in the settings, pictures named
// by their filter, and the paged print of the diagram read back from a PDF.
#include "subeditors/BaseDepTreePrintPreviewF.h"
#include "subeditors/IBDepTreeF.h"
#include "subeditors/ImgObjDepTreeView.h"

#include "settings/IBOptions.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"

#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Points the settings at a registry file in a temporary directory for the life of one test, then
// puts the environment variable back. Dir is a member, so the directory is removed only after the
// destructor body has freed the settings.
struct TSettings {
    QTemporaryDir Dir;
    // Read by the member initializer, which runs before the constructor body overwrites the
    // variable.
    QByteArray Saved = qgetenv("HARLOCK_REGISTRY_FILE");
    TSettings()
    {
        // Set before the settings are created, so that they come up with the temporary path in
        // force.
        qputenv("HARLOCK_REGISTRY_FILE", Dir.filePath("registry.sqlite").toLocal8Bit());
        CreateAppSettings();
    }
    ~TSettings()
    {
        FreeAppSettings();
        qputenv("HARLOCK_REGISTRY_FILE", Saved);
    }
    TIBToolOptions* Tools() const { return GetAppSettings()->GetToolOptions(); }
};

// Keeps the order of the entries, unlike a sorted list, so the tests can check which entry is
// nearest.
QStringList Names(const QList<TDepTreeHistoryEntry>& entries)
{
    QStringList names;
    for (const TDepTreeHistoryEntry& entry : entries)
        names << entry.Name;
    return names;
}

// A, B and C depend on T; so do the views of a long list that make the diagram tall, the
// first of them with a chain of views that makes it wide.
void Fill(TImgObjDepTreeView& view, int more = 0)
{
    // T is added with kind 2 and the names with kind 28; the tests must use the same kinds to find
    // the items again.
    for (const char* name : {"A", "B", "C"})
        view.AddLink("T", 2, 28, QString::fromLatin1(name));
    // The number is padded to three digits, so the first name is VIEW_000, the one the chain below
    // starts from.
    for (int i = 0; i < more; ++i)
        view.AddLink("T", 2, 28, QStringLiteral("VIEW_%1").arg(i, 3, 10, QLatin1Char('0')));
    // Adds nothing when more is 0. Otherwise twelve links run VIEW_000 to CHAIN_0, CHAIN_0 to
    // CHAIN_1 and on to CHAIN_11, each item depending on the one before it.
    for (int i = 0; more > 0 && i < 12; ++i)
        view.AddLink(i == 0 ? QStringLiteral("VIEW_000") : QStringLiteral("CHAIN_%1").arg(i - 1), 28, 28,
                     QStringLiteral("CHAIN_%1").arg(i));
}

// The pages of a PDF by its page objects.
int PdfPages(const QString& fileName)
{
    QFile file(fileName);
    // -1 tells a file that cannot be opened from a PDF with 0 pages.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    // The character class after "Page" keeps the page tree node out: "/Type /Pages" is not
    // counted, "/Type /Page" followed by a line break is.
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

class DependencyTreeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window.reset(new TfmIBDepTree);
        Window->resize(700, 500);
        Fill(*Window->dtvDep);
    }
    // Looks among kind 28 only; T has to be searched for with kind 2.
    TDepItem* Item(const char* name) { return Window->dtvDep->FindItem(QString::fromLatin1(name), 28); }
    // An empty string stands for a diagram without a root.
    QString Root() const
    {
        return Window->dtvDep->RootItem() ? Window->dtvDep->RootItem()->Caption : QString();
    }

    // Declared before Window, so the window is destroyed while the settings still exist.
    TSettings Settings;
    std::unique_ptr<TfmIBDepTree> Window;
};

TEST_F(DependencyTreeWindow, RootsAndTheirHistory)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* root;
        QStringList back;
        QStringList forward;
    };
    // Each step starts from the state the previous one left, so their order matters. Both lists
    // have the nearest entry first. GoForward(1) at A with B and C ahead lands on C, and the
    // skipped B joins the back list in front of A.
    const Step steps[] = {
        {"click A", [&] { Window->ItemChosen(Item("A")); }, "A", {}, {}},
        {"click B", [&] { Window->ItemChosen(Item("B")); }, "B", {"A"}, {}},
        {"click C", [&] { Window->ItemChosen(Item("C")); }, "C", {"B", "A"}, {}},
        {"previous", [&] { Window->GoBack(); }, "B", {"A"}, {"C"}},
        {"previous again", [&] { Window->GoBack(); }, "A", {}, {"B", "C"}},
        {"second forward entry", [&] { Window->GoForward(1); }, "C", {"B", "A"}, {}},
        {"a new click clears forward", [&] {
             // Going back from C gives root B with C ahead; choosing A then puts B on the back
             // list and drops C.
             Window->GoBack();
             Window->ItemChosen(Item("A"));
         }, "A", {"B", "A"}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(Root(), QString::fromLatin1(s.root));
        EXPECT_EQ(Window->GetObjectName(), QString::fromLatin1(s.root));
        EXPECT_EQ(Names(Window->History().Back()), s.back);
        EXPECT_EQ(Names(Window->History().Forward()), s.forward);
    }
    // An unknown name leaves no root and says so nowhere else.
    EXPECT_FALSE(Window->SelectRootByName("NONE", 28));
    EXPECT_EQ(Root(), QString());
}

TEST_F(DependencyTreeWindow, HistoryMenuIsCappedBySetting)
{
    Settings.Tools()->HistItemNumInDepTree = 2;
    for (const char* name : {"A", "B", "C"})
        Window->ItemChosen(Item(name));
    Window->ItemChosen(Window->dtvDep->FindItem("T", 2));
    // The setting caps the menu, not the history: C, B and A are all kept although the menu below
    // shows two.
    ASSERT_EQ(Window->History().Back().size(), 3);
    Window->FillHistoryMenu(true);
    ASSERT_EQ(Window->pmPrevHistory->ItemLinks().Count(), 2);
    EXPECT_EQ(Window->pmPrevHistory->ItemLinks()[0].Item->Caption(), QString("C"));
    // Rebuilding replaces the entries rather than adding to them.
    Window->FillHistoryMenu(true);
    EXPECT_EQ(Window->pmPrevHistory->ItemLinks().Count(), 2);
    // A menu entry jumps: the skipped entry goes to the forward history.
    TBarItem* second = Window->pmPrevHistory->ItemLinks()[1].Item;
    second->OnClick(second);
    EXPECT_EQ(Root(), QString("B"));
    // Jumping from T past C to B leaves both ahead, C first because it is the nearer one.
    EXPECT_EQ(Names(Window->History().Forward()), QStringList({"C", "T"}));
}

TEST_F(DependencyTreeWindow, LayoutCyclesAndIsStored)
{
    Settings.Tools()->DepTreeViewStyle = TBaseToolOptions::dtBoth;
    // Starting from both, three executions pass through the two single directions and come back to
    // both.
    const TDependencyType cycle[] = {dtDependent, dtDependOn, dtBoth};
    for (TDependencyType expected : cycle) {
        Window->aStyle->OnExecute(Window->aStyle);
        EXPECT_EQ(Window->dtvDep->ViewStyle(), expected);
        EXPECT_EQ(int(Settings.Tools()->DepTreeViewStyle), int(expected));
        // The combo's indexes must match the enum values, since one is compared with the other
        // directly.
        EXPECT_EQ(Window->icbStyle->currentIndex(), int(expected));
        EXPECT_TRUE((expected == dtBoth ? Window->aBoth : expected == dtDependent ? Window->aDependent
                                                                                  : Window->aDependOn)
                        ->isChecked());
    }
    // The combo chooses a style the same way.
    Window->icbStyle->activated(2);
    // The index carried by the signal is taken as the style, so 2 selects dtDependOn.
    EXPECT_EQ(Window->dtvDep->ViewStyle(), dtDependOn);
    EXPECT_EQ(int(Settings.Tools()->DepTreeViewStyle), int(dtDependOn));
}

TEST_F(DependencyTreeWindow, PictureNamesFollowTheFilter)
{
    Window->ItemChosen(Window->dtvDep->FindItem("T", 2));
    QTemporaryDir dir;
    struct Case {
        const char* typed;
        int filter;
        const char* written;
        QByteArray format;
    };
    // A name without an extension gets one from the filter: "tree" with filter 2 becomes tree.jpg.
    // "plain.bmp" already has one and is written under that name.
    const Case cases[] = {
        {"tree", 2, "tree.jpg", "jpeg"},
        {"all", 5, "all.bmp", "bmp"},
        {"plain.bmp", 1, "plain.bmp", "bmp"},
        {"anim", 3, "anim.gif", "gif"},
    };
    int width = 0, height = 0;
    // The pictures are expected to have the size of the diagram's content, not that of the 700 by
    // 500 window.
    Window->dtvDep->GetContentSize(width, height);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString error;
        ASSERT_TRUE(Window->SavePicture(dir.filePath(c.typed), c.filter, &error)) << error.toStdString();
        QImageReader reader(dir.filePath(c.written));
        // The format is empty when the expected file is absent or unreadable, so a wrongly named
        // picture fails here.
        EXPECT_EQ(reader.format(), c.format);
        EXPECT_EQ(reader.size(), QSize(width, height));
    }
}

TEST_F(DependencyTreeWindow, PrintedPagesOfThePdf)
{
    // Removes the links added in SetUp before the diagram is built again with 80 more views.
    Window->dtvDep->Clear();
    Fill(*Window->dtvDep, 80);
    Window->ItemChosen(Window->dtvDep->FindItem("T", 2));
    Window->dtvDep->SetViewStyle(dtDependent);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TPrintOptions options;
    // Declared after the printer and the options it is given pointers to, so it is destroyed
    // before them.
    TfmBaseDepTreePrintPreview preview;
    preview.Printer = &printer;
    preview.SetDiagram(Window->dtvDep, &options);
    preview.UpdatePageControls();
    const int count = preview.GetPageCount();
    // The cases below print page 2 and the range up to 2, which need at least two pages.
    ASSERT_GE(count, 2) << "the long list spans pages";
    struct Case {
        const char* what;
        bool all;
        int from, to;
        int page;
        int expected;
    };
    // A page of 0 prints by the options, while another number prints that page alone. Pages start
    // at 1, so the range 0 to 2 gives two pages, and 5 to 3 gives none.
    const Case cases[] = {
        {"all pages in one job", true, 0, 0, 0, count},
        {"a reversed range prints nothing", false, 5, 3, 0, 0},
        {"0 to 2 prints pages 1 and 2", false, 0, 2, 0, 2},
        {"one page", true, 0, 0, 2, 1},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.AllPages = c.all;
        options.PageFrom = c.from;
        options.PageTo = c.to;
        // A new name for each run keeps the pages of an earlier job out of the count.
        const QString file = dir.filePath(QStringLiteral("print%1.pdf").arg(run++));
        printer.setOutputFileName(file);
        preview.PrintPages(c.page);
        if (c.expected == 0) {
            // Either no file or a file without pages is accepted as nothing printed.
            EXPECT_FALSE(QFile::exists(file) && PdfPages(file) > 0);
            continue;
        }
        EXPECT_EQ(PdfPages(file), c.expected);
    }
    // A page that shows no item is skipped while paging and printing.
    options.AllPages = true;
    options.SkipEmptyPages = true;
    preview.UpdatePageControls();
    QList<int> empty;
    for (int page = 1; page <= preview.GetPageCount(); ++page) {
        // PageHasContent answers for the page rendered last, so rendering has to come first.
        preview.RenderPage(page);
        if (!preview.PageHasContent())
            empty << page;
    }
    // Stops the test here, because the last check takes the first element of the list.
    ASSERT_FALSE(empty.isEmpty()) << "a tall narrow diagram leaves pages beside it empty";
    const QString file = dir.filePath(QStringLiteral("skipped.pdf"));
    printer.setOutputFileName(file);
    preview.PrintPages(0);
    EXPECT_EQ(PdfPages(file), preview.GetPageCount() - empty.size());
    // If page 4 were the first empty one, the page after 3 must not be 4.
    EXPECT_NE(preview.GetNextPage(empty.first() - 1), empty.first());
}

TEST_F(DependencyTreeWindow, HeaderAndFooterMacrosOnTheRenderedPage)
{
    Window->ItemChosen(Window->dtvDep->FindItem("T", 2));
    TPrintOptions options;
    options.HeaderText = QStringLiteral("page #page");
    TfmBaseDepTreePrintPreview preview;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    preview.Printer = &printer;
    preview.SetDiagram(Window->dtvDep, &options);
    preview.UpdatePageControls();
    const int withHeader = preview.PageLayout().PH;
    options.HeaderText.clear();
    preview.UpdatePageControls();
    // Without header text PH grows by TH + 2: with a TH of 20 it would be 22 larger. The layout is
    // computed again by UpdatePageControls, so the earlier PH had to be saved.
    EXPECT_EQ(preview.PageLayout().PH - withHeader, preview.PageLayout().TH + 2);
    EXPECT_EQ(preview.GetPageCount(), 1);
    preview.RenderPage(1);
    EXPECT_TRUE(preview.PageHasContent());
    // The recorded page must span the full W by H, however little of it the small diagram covers.
    EXPECT_EQ(preview.Metafile().boundingRect().size(), QSize(preview.PageLayout().W, preview.PageLayout().H));
}

} // namespace
