// The RTF page of the export wizard on the shared style page: the strip list kept equal
// to the component's strip styles, style files, resets, the strip type, the page
// orientation and the editor with its sample.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportRTFPage.h"
#include "dataio/export/ExportStylePage.h"
#include "exportkit/Halvane4RTF.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// Colour and file dialogs answered by the test.
class TRtfWizard : public test::TTestExportWizard {
public:
    // Returns false without touching color when Answer equals it, so a test that wants a change
    // must set Answer to something other than the current colour.
    bool SelectColor(TColor& color) override
    {
        if (Answer == color)
            return false;
        color = Answer;
        return true;
    }
    // Saving and loading both answer with FileName, so a click on save followed by one on load
    // goes through the same file.
    QString GetSaveFileName(const QString&, const QString&, const QString&) override
    {
        return FileName;
    }
    QString GetOpenFileName(const QString&, const QString&) override { return FileName; }
    TColor Answer = 0;
    QString FileName;
};

// The members are public because the case steps take the fixture by reference to this class from
// inside a test class derived from it, where protected access would not compile.
class ExportWizardRtfPage : public ::testing::Test {
public:
    // Runs before each test and again for each case of some loops, replacing the wizard and with
    // it the page and its Confirm. The count of questions starts at zero again, but answer keeps
    // its value, so a case that depends on it sets it itself.
    void SetUp() override
    {
        wizard = std::make_unique<TRtfWizard>();
        page = wizard->RTFPage->StylePage;
        asked = 0;
        // Stands in for the question to the user. It reads answer when called, so a test may set
        // that after SetUp.
        page->Confirm = [this](const QString&) {
            ++asked;
            return answer;
        };
    }
    // Looked up on every call and not stored, so it follows the wizard when SetUp replaces it. A
    // reference kept from an earlier call does not.
    TRTFOptions& Options() const { return wizard->GetEngine()->RTFComponent()->Options(); }
    // Adds strips through the tool bar, each given its size in the editor.
    void AddStrips(std::initializer_list<int> sizes)
    {
        for (int size : sizes) {
            // The new strip takes the focus, which is why the size typed next goes to it and not
            // to the strip before.
            page->tbtAdd->click();
            wizard->RTFPage->cbRTFFontSize->setEditText(QString::number(size));
        }
    }
    // The base and strip lists share one set of editor controls, so the tab is made current before
    // the node is focused.
    void FocusStrip(int index)
    {
        page->pcStyles->setCurrentWidget(page->tsStripStyles);
        page->tlStripStyles->SetFocusedNode(page->tlStripStyles->Items(index));
    }
    // The rows are 0 header, 1 caption, 2 data and 3 footer.
    void FocusBase(int index)
    {
        page->pcStyles->setCurrentWidget(page->tsBaseStyles);
        page->tlBaseStyles->SetFocusedNode(page->tlBaseStyles->Items(index));
    }
    QStringList Captions(TcxTreeList* list) const
    {
        QStringList captions;
        for (int i = 0; i < list->Count(); ++i)
            captions << list->Items(i)->Texts(0);
        return captions;
    }
    // The sizes serve as the identity of the strips, since deleting and moving renumber the
    // captions and these cannot tell which strip is which.
    QList<int> StripSizes() const
    {
        QList<int> sizes;
        for (const TrtfStyle& s : Options().StripStyles)
            sizes << s.Font.pointSize();
        return sizes;
    }
    // Enabled delete, move up, move down, save.
    QList<bool> Buttons() const
    {
        return {page->tbtDel->isEnabled(), page->tbtMoveUp->isEnabled(),
                page->tbtMoveDown->isEnabled(), page->tbtSave->isEnabled()};
    }
    std::unique_ptr<TRtfWizard> wizard;
    // Owned by the wizard; valid until the next SetUp.
    TExportStylePage* page = nullptr;
    bool answer = false;
    int asked = 0;
};

// Three strips sized 11, 12, 13, then the step; the list, the collection (by the sizes
// the editor gave each), the focus and the tool bar after it.
TEST_F(ExportWizardRtfPage, StripOperationsKeepTheListAndTheCollectionEqual)
{
    struct TCase {
        const char* Name;
        std::function<void(ExportWizardRtfPage&)> Step;
        QStringList Captions;
        QList<int> Sizes;
        int Focused; // -1: none
        QList<bool> Buttons;
    };
    // Captions follow the position and not the strip: deleting the middle of 11, 12, 13 leaves
    // sizes 11, 13 under STYLE_1, STYLE_2. Move up is off on the first strip, move down on the
    // last, and an empty list turns off all four buttons, save included.
    const TCase cases[] = {
        {"added",
         [](ExportWizardRtfPage&) {},
         {"STYLE_1", "STYLE_2", "STYLE_3"},
         {11, 12, 13},
         2,
         {true, true, false, true}},
        {"delete the last",
         [](ExportWizardRtfPage& t) {
             // With the last strip gone there is none after it, so the focus steps back to the new
             // last one, at 1.
             t.FocusStrip(2);
             t.page->tbtDel->click();
         },
         {"STYLE_1", "STYLE_2"},
         {11, 12},
         1,
         {true, true, false, true}},
        {"delete the middle",
         [](ExportWizardRtfPage& t) {
             // The strip after the deleted one moves into its place and takes the focus: index 1
             // now holds size 13 and is the last, so move down is off.
             t.FocusStrip(1);
             t.page->tbtDel->click();
         },
         {"STYLE_1", "STYLE_2"},
         {11, 13},
         1,
         {true, true, false, true}},
        {"move the first down",
         [](ExportWizardRtfPage& t) {
             // The focus travels with the moved strip: size 11 goes from 0 to 1 and stays focused,
             // and both move buttons are on because it now stands in the middle.
             t.FocusStrip(0);
             t.page->tbtMoveDown->click();
         },
         {"STYLE_1", "STYLE_2", "STYLE_3"},
         {12, 11, 13},
         1,
         {true, true, true, true}},
        {"move the last up",
         [](ExportWizardRtfPage& t) {
             t.FocusStrip(2);
             t.page->tbtMoveUp->click();
         },
         {"STYLE_1", "STYLE_2", "STYLE_3"},
         {11, 13, 12},
         1,
         {true, true, true, true}},
        {"first focused",
         [](ExportWizardRtfPage& t) { t.FocusStrip(0); },
         {"STYLE_1", "STYLE_2", "STYLE_3"},
         {11, 12, 13},
         0,
         {true, false, true, true}},
        {"reset one",
         [](ExportWizardRtfPage& t) {
             // Reset puts the default size 10 in place of 12 and leaves the neighbours, the
             // position and the focus as they were.
             t.FocusStrip(1);
             t.page->bResetItem->click();
         },
         {"STYLE_1", "STYLE_2", "STYLE_3"},
         {11, 10, 13},
         1,
         {true, true, true, true}},
        {"delete all",
         [](ExportWizardRtfPage& t) {
             // No focus is set between the clicks: each delete leaves a remaining strip focused,
             // so three clicks empty the list.
             for (int i = 0; i < 3; ++i)
                 t.page->tbtDel->click();
         },
         {},
         {},
         -1,
         {false, false, false, false}},
        {"refilled",
         [](ExportWizardRtfPage& t) { t.wizard->LoadControlsFromEngine(true); },
         {"STYLE_1", "STYLE_2", "STYLE_3"},
         {11, 12, 13},
         0,
         {true, false, true, true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        AddStrips({11, 12, 13});
        c.Step(*this);
        // A step may leave another tab current, while the list and the buttons checked below
        // belong to the strips.
        page->pcStyles->setCurrentWidget(page->tsStripStyles);
        EXPECT_EQ(Captions(page->tlStripStyles), c.Captions);
        EXPECT_EQ(StripSizes(), c.Sizes);
        TcxTreeListNode* focused = page->tlStripStyles->FocusedNode();
        // An empty list has no focused node, which is mapped to -1 to match the cases.
        EXPECT_EQ(focused ? page->tlStripStyles->indexOfTopLevelItem(focused) : -1, c.Focused);
        EXPECT_EQ(Buttons(), c.Buttons);
        // isHidden() tells whether the panel itself was hidden; isVisible() would also be false
        // whenever a parent window is not shown.
        EXPECT_EQ(!wizard->RTFPage->paRTFStyle->isHidden(), c.Focused >= 0);
        // Without a focused strip, Focused is -1 and must not index Sizes.
        if (c.Focused >= 0) {
            EXPECT_EQ(wizard->RTFPage->cbRTFFontSize->currentText(), QString::number(c.Sizes[c.Focused]));
        }
    }
}

TEST_F(ExportWizardRtfPage, StyleFilesKeepTheirSectionsAndNumbers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    wizard->FileName = dir.filePath(QStringLiteral("strips.rst"));
    AddStrips({14, 9});
    // The second strip was added last and still has the focus, so it is the one made bold.
    wizard->RTFPage->bRTFFontBold->click();
    // A copy and not a reference, since loading replaces the collection it is compared with.
    const TrtfStyles saved = Options().StripStyles;
    page->tbtSave->click();

    QFile file(wizard->FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    // Sections are numbered from 0, though the captions of added strips start at 1; two strips
    // give sections 0 and 1 and no 2.
    EXPECT_TRUE(text.contains(QStringLiteral("[RTF_STYLE_0]")));
    EXPECT_TRUE(text.contains(QStringLiteral("[RTF_STYLE_1]")));
    EXPECT_FALSE(text.contains(QStringLiteral("[RTF_STYLE_2]")));
    // Colours are written as decimal numbers: 16777215 is 0xFFFFFF, white.
    EXPECT_TRUE(text.contains(QStringLiteral("BackgroundColor=16777215")));
    EXPECT_TRUE(text.contains(QStringLiteral("FontBold=1")));

    // An extra strip before the load shows that loading replaces the list and does not append: two
    // strips come back, not five.
    page->tbtAdd->click();
    page->tbtLoad->click();
    // A loaded strip is named after its section, so RTF_STYLE_0 becomes STYLE_0.
    EXPECT_EQ(Captions(page->tlStripStyles), (QStringList{"STYLE_0", "STYLE_1"}));
    EXPECT_EQ(Options().StripStyles, saved);
    // An added strip is numbered by its place, here the third, and the loaded names stay as they
    // are.
    page->tbtAdd->click();
    EXPECT_EQ(Captions(page->tlStripStyles), (QStringList{"STYLE_0", "STYLE_1", "STYLE_3"}));

    // Sections of any case with the prefix load; another page's sections do not.
    struct TCase {
        const char* Name;
        QByteArray Text;
        QStringList Captions;
        QList<int> Sizes;
    };
    // What follows the prefix is kept as the name and need not be a number: rtf_style_x gives
    // STYLE_x. A missing FontSize falls back to 10, and a file without a matching section empties
    // the list.
    const TCase cases[] = {
        {"lower case",
         "[rtf_style_x]\nFontSize=20\n[XLSX_STRIP_STYLE_1]\nFontSize=30\n",
         {"STYLE_x"},
         {20}},
        {"missing keys", "[RTF_STYLE_7]\nFontName=Courier\n", {"STYLE_7"}, {10}},
        {"none", "[ODS_STYLE_1]\nFontSize=30\n", {}, {}},
    };
    // The cases share one wizard, so each load also has to clear away the strips of the case
    // before.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile out(wizard->FileName);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.Text);
        // Closing flushes the text to disk before the page opens the same file.
        out.close();
        page->tbtLoad->click();
        EXPECT_EQ(Captions(page->tlStripStyles), c.Captions);
        EXPECT_EQ(StripSizes(), c.Sizes);
        EXPECT_EQ(!wizard->RTFPage->paRTFStyle->isHidden(), !c.Sizes.isEmpty());
    }
    // The list is empty since the last case, so what is checked here is that a file that does not
    // exist adds no strip.
    wizard->FileName = dir.filePath(QStringLiteral("missing.rst"));
    page->tbtLoad->click();
    EXPECT_TRUE(Options().StripStyles.empty());
    EXPECT_EQ(page->tlStripStyles->Count(), 0);
}

TEST_F(ExportWizardRtfPage, ResetsGiveTheDefaultsAndResetAllAsks)
{
    // Gives all four styles values that differ from the defaults. The new QFont is not bold, so
    // the bold caption expected after a reset can come only from the reset.
    auto dirty = [this] {
        for (TrtfStyle* s : {&Options().HeaderStyle, &Options().CaptionStyle, &Options().DataStyle,
                             &Options().FooterStyle}) {
            s->Font = QFont(QStringLiteral("Courier"), 30);
            s->Font.setItalic(true);
            s->Alignment = talRight;
        }
    };
    struct TCase {
        const char* Name;
        int Focus;
        bool ResetAll;
        // What Confirm returns; it matters only when ResetAll is set, as resetting one item does
        // not ask.
        bool Answer;
        // Size, bold and alignment of header, caption, data, footer afterwards.
        QList<int> Sizes;
        QList<bool> Bold;
        QList<int> Aligns;
    };
    // The defaults are size 10, left and not bold, except for the caption, which is bold and
    // centred. Resetting one item leaves the other three at 30 and right; answering no leaves all
    // four so.
    const TCase cases[] = {
        {"item caption",
         1,
         false,
         false,
         {30, 10, 30, 30},
         {false, true, false, false},
         {talRight, talCenter, talRight, talRight}},
        {"item data",
         2,
         false,
         false,
         {30, 30, 10, 30},
         {false, false, false, false},
         {talRight, talRight, talLeft, talRight}},
        {"all, no",
         2,
         true,
         false,
         {30, 30, 30, 30},
         {false, false, false, false},
         {talRight, talRight, talRight, talRight}},
        {"all, yes",
         2,
         true,
         true,
         {10, 10, 10, 10},
         {false, true, false, false},
         {talLeft, talCenter, talLeft, talLeft}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        dirty();
        // The styles were changed behind the controls, so these are filled again before a row is
        // focused.
        wizard->LoadControlsFromEngine(true);
        FocusBase(c.Focus);
        answer = c.Answer;
        (c.ResetAll ? page->bResetAll : page->bResetItem)->click();
        EXPECT_EQ(asked, c.ResetAll ? 1 : 0);
        QList<int> sizes, aligns;
        QList<bool> bold;
        for (const TrtfStyle* s : {&Options().HeaderStyle, &Options().CaptionStyle,
                                   &Options().DataStyle, &Options().FooterStyle}) {
            sizes << s->Font.pointSize();
            bold << s->Font.bold();
            aligns << s->Alignment;
        }
        EXPECT_EQ(sizes, c.Sizes);
        EXPECT_EQ(bold, c.Bold);
        EXPECT_EQ(aligns, c.Aligns);
        // A reset keeps the focus on its row, and the editor has to show the new values of that
        // row without being focused again.
        EXPECT_EQ(page->tlBaseStyles->indexOfTopLevelItem(page->tlBaseStyles->FocusedNode()),
                  c.Focus);
        EXPECT_EQ(wizard->RTFPage->cbRTFFontSize->currentText(), QString::number(c.Sizes[c.Focus]));
        EXPECT_EQ(wizard->RTFPage->bRTFFontCenter->isChecked(), c.Aligns[c.Focus] == talCenter);
    }
}

TEST_F(ExportWizardRtfPage, StripTypeAndOrientationFollowTheTemplate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("t.exp"));
    wizard->SetExportTypeIndex(aeRTF);
    page->rgStripType->ItemButton(2)->click();
    EXPECT_EQ(Options().StripType, stRow);
    wizard->RTFPage->rgRTFPageOrientation->ItemButton(1)->click();
    EXPECT_EQ(Options().PageOrientation, poLandscape);
    ASSERT_TRUE(wizard->StoreTemplate(name));

    // A second wizard with an engine of its own: what it shows after the restore can have come
    // only from the file.
    TRtfWizard other;
    // Landscape is index 1, so starting from 0 shows that the restore made the change.
    EXPECT_EQ(other.RTFPage->rgRTFPageOrientation->ItemIndex(), 0);
    ASSERT_TRUE(other.RestoreTemplate(name));
    EXPECT_EQ(other.RTFPage->rgRTFPageOrientation->ItemIndex(), 1);
    EXPECT_EQ(other.RTFPage->StylePage->rgStripType->ItemIndex(), 2);
    EXPECT_EQ(other.GetEngine()->RTFComponent()->Options().PageOrientation, poLandscape);
}

TEST_F(ExportWizardRtfPage, TheEditorChangesTheFocusedStyleOnly)
{
    wizard->LoadControlsFromEngine(true);
    FocusBase(2);
    // A live reference, to see each edit arrive, while header is a copy taken before the edits to
    // compare with at the end.
    TrtfStyle& data = Options().DataStyle;
    const TrtfStyle header = Options().HeaderStyle;
    // Text that is no number is ignored and the size stays at 10; "16" is then taken as soon as it
    // is set.
    wizard->RTFPage->cbRTFFontSize->setEditText(QStringLiteral("big"));
    EXPECT_EQ(data.Font.pointSize(), 10);
    wizard->RTFPage->cbRTFFontSize->setEditText(QStringLiteral("16"));
    wizard->RTFPage->bRTFFontItalic->click();
    wizard->RTFPage->bRTFFontRight->click();
    // The click toggles the box, which starts checked, so highlighting ends up off.
    wizard->RTFPage->chRTFAllowHighlight->click();
    wizard->Answer = 0x0000FF;
    wizard->RTFPage->bRTFBackgroundColor->click();
    EXPECT_EQ(data.Font.pointSize(), 16);
    EXPECT_TRUE(data.Font.italic());
    EXPECT_EQ(data.Alignment, talRight);
    EXPECT_FALSE(data.AllowHighlight);
    EXPECT_EQ(data.BackgroundColor, 0x0000FFu);
    EXPECT_EQ(Options().HeaderStyle, header);

    // Going back to the header must refill the controls, or they would still show 16, italic and
    // right from the data style.
    FocusBase(0);
    EXPECT_EQ(wizard->RTFPage->cbRTFFontSize->currentText(), QStringLiteral("10"));
    EXPECT_FALSE(wizard->RTFPage->bRTFFontItalic->isChecked());
    EXPECT_TRUE(wizard->RTFPage->bRTFFontLeft->isChecked());
}

// The sample's corner shows the background (white without one), its centre the highlight
// when it differs from the background.
TEST(RtfStyleSample, PaintsBackgroundAndHighlight)
{
    struct TCase {
        const char* Name;
        bool AllowBackground;
        bool AllowHighlight;
        TColor Highlight;
        QRgb Corner;
        // Zero can mark an unchecked centre because qRgb() sets the alpha byte to 255 and so
        // cannot give 0.
        QRgb Centre; // 0: not checked
    };
    // The style's colour is blue in all cases; where the background is not allowed, the corner
    // must be white in spite of it.
    const TCase cases[] = {
        {"background", true, false, 0xFFFFFF, qRgb(0, 0, 255), 0},
        {"no background", false, false, 0xFFFFFF, qRgb(255, 255, 255), 0},
        {"highlight", true, true, 0x00FF00, qRgb(0, 0, 255), qRgb(0, 255, 0)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TrtfStyle style;
        style.BackgroundColor = 0xFF0000; // blue, stored as BGR
        style.AllowBackground = c.AllowBackground;
        style.AllowHighlight = c.AllowHighlight;
        style.HighlightColor = c.Highlight;
        style.Font.setPointSize(20);
        QImage image(200, 80, QImage::Format_RGB32);
        // Black is none of the expected colours, so a corner the sample failed to paint would not
        // pass.
        image.fill(Qt::black);
        QPainter painter(&image);
        DrawRtfStyleSample(painter, image.rect(), style);
        // Ends the painting before the pixels are read.
        painter.end();
        EXPECT_EQ(image.pixel(1, 1), c.Corner);
        if (c.Centre) {
            // Between the two words, inside the text's rectangle.
            bool found = false;
            // Row 40 is the middle of the 80 high image. Letters may cover some of its pixels, so
            // one pixel in the exact highlight colour between 60 and 139 is enough.
            for (int x = 60; x < 140 && !found; ++x)
                found = image.pixel(x, 40) == c.Centre;
            EXPECT_TRUE(found);
        }
    }
}

} // namespace
} // namespace harlock
