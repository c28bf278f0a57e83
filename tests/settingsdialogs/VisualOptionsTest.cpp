#include "settingsdialogs/VisualOptsF.h"

#include "settings/AppearOptions.h"
#include "settings/IBOptions.h"
#include "settingsdialogs/AppearFm.h"
#include "settingsdialogs/FindOptionFm.h"
#include "shell/BaseF.h"
#include "tests/settings/SettingsTestSupport.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/LookMapping.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

class VisualOptions : public test::SettingsTest {
protected:
    void SetUp() override
    {
        test::SettingsTest::SetUp();
        CreateAppSettings()->ProgramFileVersion = QStringLiteral("5.5.3.52046");
        GetAppSettings()->Save();
        InstallVisualOptions();
        Open();
    }
    void TearDown() override
    {
        Dialog.reset();
        RemoveVisualOptions();
        FreeAppSettings();
        test::SettingsTest::TearDown();
    }
    void Open()
    {
        Dialog.reset(CreateForm<TfmVisualOpts>());
        Frame = Dialog->frmAppear;
        Frame->AskYesNo = [this](const QString& text) {
            Questions << text;
            return Yes;
        };
        Frame->AskSchemeName = [this](QString& name) {
            Proposed << name;
            if (!Name.isEmpty())
                name = Name;
            return true;
        };
    }
    TAppearanceOptions* Stored() const { return GetAppSettings()->GetAppearance(); }
    QStringList Entries() const
    {
        QStringList names;
        for (int i = 0; i < Frame->cbScheme->count(); ++i)
            names << Frame->cbScheme->itemText(i);
        return names;
    }
    void Pick(const QString& name) { Frame->cbScheme->setCurrentIndex(Frame->cbScheme->findText(name)); }

    std::unique_ptr<TfmVisualOpts> Dialog;
    TAppearFrame* Frame = nullptr;
    QStringList Questions, Proposed;
    QString Name;
    bool Yes = true;
};

TEST_F(VisualOptions, AChangeMakesTheLookCustomAndOkStoresItNamelessAndActive)
{
    Pick(QStringLiteral("Office 11 style"));
    ASSERT_EQ(Frame->SelectedScheme()->Index(), 0);
    EXPECT_FALSE(Frame->buDelete->isEnabled());
    EXPECT_FALSE(Frame->buSave->isEnabled());
    Frame->chUseF10->setChecked(!Frame->chUseF10->isChecked());
    EXPECT_EQ(Frame->cbScheme->currentIndex(), -1);
    EXPECT_TRUE(Frame->buSave->isEnabled());
    const bool f10 = Frame->chUseF10->isChecked();
    Dialog->Apply();
    TAppearanceScheme* active = Stored()->GetActiveScheme();
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->SchemeName.isEmpty());
    EXPECT_GE(active->Index(), TAppearanceOptions::kBuiltInSchemes);
    EXPECT_EQ(active->BarOptions.UseF10, f10);
    EXPECT_EQ(Stored()->Schemes.GetItem(0)->BarOptions.UseF10, !f10) << "the built-in scheme is untouched";
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(VisualOptions, TheMenuBoxesFollowTheBarManagerBothWays)
{
    TBarManager bars;
    AppearanceBarManagerHook() = [&bars] { return &bars; };
    const auto unhook = qScopeGuard([] { AppearanceBarManagerHook() = nullptr; });
    TAppearanceScheme* active = Stored()->GetActiveScheme();
    ASSERT_NE(active, nullptr);
    const struct {
        bool RecentFirst, FullMenus;
    } cases[] = {
        {active->BarOptions.ShowRecentlyFirst, active->BarOptions.ShowFullMenus},  // as the scheme: unchanged
        {!active->BarOptions.ShowRecentlyFirst, active->BarOptions.ShowFullMenus}, // differs: custom
    };
    for (const auto& c : cases) {
        bars.ShowRecentItemsFirst = c.RecentFirst;
        bars.ShowFullMenusAfterDelay = c.FullMenus;
        Open();
        const bool same = c.RecentFirst == active->BarOptions.ShowRecentlyFirst &&
                          c.FullMenus == active->BarOptions.ShowFullMenus;
        EXPECT_EQ(Frame->chShowRecentlyFirst->isChecked(), c.RecentFirst);
        EXPECT_EQ(Frame->chShowFullMenus->isChecked(), c.FullMenus);
        EXPECT_EQ(Frame->cbScheme->currentIndex() >= 0, same) << c.RecentFirst;
    }
    // OK hands the boxes back to the menus.
    Frame->chShowRecentlyFirst->setChecked(true);
    Frame->chShowFullMenus->setChecked(false);
    Dialog->Apply();
    EXPECT_TRUE(bars.ShowRecentItemsFirst);
    EXPECT_FALSE(bars.ShowFullMenusAfterDelay);
    EXPECT_TRUE(Stored()->ShowRecentlyFirst);
}

TEST_F(VisualOptions, SaveAsProposesTheFirstFreeNewSchemeNumber)
{
    Frame->chHideSelection->toggle();
    ASSERT_TRUE(Frame->SaveSchemeAs());
    Frame->chHideFocus->toggle();
    ASSERT_TRUE(Frame->SaveSchemeAs());
    EXPECT_EQ(Proposed, QStringList({"New Scheme 1", "New Scheme 2"}));
    EXPECT_EQ(Entries().mid(TAppearanceOptions::kBuiltInSchemes), QStringList({"New Scheme 1", "New Scheme 2"}));
    EXPECT_EQ(Frame->cbScheme->currentText(), "New Scheme 2");
    EXPECT_TRUE(Frame->buDelete->isEnabled());
}

// Picking a named scheme while a nameless one exists asks; No drops the custom look.
TEST_F(VisualOptions, PickingASchemeOverACustomLookAsksToSaveIt)
{
    for (bool save : {false, true}) {
        Frame->chSunkenBorder->toggle();
        Dialog->Apply();
        ASSERT_NE(Frame->NamelessScheme(), nullptr);
        Questions.clear();
        Yes = save;
        Name = QStringLiteral("Kept");
        Pick(QStringLiteral("Classic style"));
        EXPECT_EQ(Questions, QStringList({"Do you wish to save current scheme?"}));
        EXPECT_EQ(Frame->NamelessScheme(), nullptr);
        EXPECT_EQ(Entries().contains(QStringLiteral("Kept")), save);
        EXPECT_EQ(Frame->cbScheme->currentText(), "Classic style");
    }
}

// A scheme deleted and then Cancel: the next dialog still lists it; after OK the store holds
// only the user's schemes.
TEST_F(VisualOptions, DeleteWaitsForOkAndTheStoreKeepsOnlyOwnSchemes)
{
    Name = QStringLiteral("Mine");
    Frame->chEditShadow->toggle();
    ASSERT_TRUE(Frame->SaveSchemeAs());
    Dialog->Apply();
    Pick(QStringLiteral("Mine"));
    Frame->DeleteScheme();
    EXPECT_FALSE(Entries().contains(QStringLiteral("Mine")));
    Dialog->reject();
    Open();
    EXPECT_TRUE(Entries().contains(QStringLiteral("Mine")));

    QStringList schemeKeys;
    for (const QString& line : test::DumpRegistryTree(Branch()).split(QLatin1Char('\n')))
        if (line.contains(QRegularExpression(QStringLiteral("^\\[.*\\\\Schemes\\\\Item\\d+\\]$"))))
            schemeKeys << line;
    EXPECT_EQ(schemeKeys.size(), 1) << schemeKeys.join(QLatin1Char(',')).toStdString();

    Pick(QStringLiteral("Mine"));
    Frame->DeleteScheme();
    Dialog->Apply();
    Open();
    EXPECT_FALSE(Entries().contains(QStringLiteral("Mine")));
}

// Resetting a category of an own scheme changes that group alone.
TEST_F(VisualOptions, ResetCurrentCategoryResetsOnlyItsGroup)
{
    Name = QStringLiteral("Own");
    Frame->cbHotZone->setCurrentIndex(4);
    Frame->chGroupShadow->setChecked(true);
    ASSERT_TRUE(Frame->SaveSchemeAs());
    Frame->pcOptions->SetActivePage(Frame->pcOptions->PageByName(QStringLiteral("tsSplitters")));
    ASSERT_TRUE(Frame->CanResetCurrent());
    Frame->ResetCurrentOptions();
    EXPECT_EQ(Frame->cbHotZone->currentIndex(), 0);
    EXPECT_TRUE(Frame->chGroupShadow->isChecked());
    Pick(QStringLiteral("Office 11 style"));
    EXPECT_FALSE(Frame->CanResetCurrent());
}

// An open form takes a chosen scheme at once; the preview follows the controls before OK.
TEST_F(VisualOptions, AnOpenFormAndThePreviewTakeTheLook)
{
    std::unique_ptr<TBaseForm> form(CreateForm<TBaseForm>());
    auto* box = new QVBoxLayout(form.get());
    auto* pages = new TPageControl(form.get(), QStringLiteral("pcForm"));
    pages->AddPage(QStringLiteral("tsOne"), QStringLiteral("One"));
    auto* edit = new QLineEdit(form.get());
    box->addWidget(pages);
    box->addWidget(edit);
    form->show();
    EXPECT_FALSE(pages->documentMode());
    Frame->cbTabStyle->setCurrentIndex(1);
    Frame->cbEditBorderStyle->setCurrentIndex(0);
    auto* sample = Frame->findChild<TPageControl*>(QStringLiteral("pcSample"));
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->documentMode());
    EXPECT_FALSE(pages->documentMode()) << "nothing reaches the forms before OK";
    Dialog->ApplyAppearance(nullptr);
    EXPECT_TRUE(sample->documentMode()) << "the preview shows the look being edited";
    Dialog->Apply();
    EXPECT_TRUE(pages->documentMode());
    EXPECT_FALSE(edit->hasFrame());
    Frame->cbTabStyle->setCurrentIndex(0);
    Frame->cbEditBorderStyle->setCurrentIndex(4);
    Dialog->Apply();
    EXPECT_FALSE(pages->documentMode());
    EXPECT_TRUE(edit->hasFrame());
}

// The look mapping keeps what a form designed: a frameless edit stays frameless, and a
// control whose tag keeps the design look is left alone.
TEST(LookMapping, TheDesignLookIsKept)
{
    QWidget root;
    auto* frameless = new QLineEdit(&root);
    frameless->setFrame(false);
    auto* kept = new QGroupBox(&root);
    kept->setProperty("Tag", 2000);
    auto* inner = new QGroupBox(kept);
    auto* group = new QGroupBox(&root);
    auto* button = new QToolButton(&root);
    TControlLook look;
    look.GroupBorder = TControlLook::lbNone;
    look.ButtonKind = TControlLook::lkStandard;
    ApplyControlLook(&root, look);
    EXPECT_FALSE(frameless->hasFrame());
    EXPECT_FALSE(kept->isFlat());
    EXPECT_FALSE(inner->isFlat()) << "the contents keep the design look too";
    EXPECT_TRUE(group->isFlat());
    EXPECT_FALSE(button->autoRaise());
    look.GroupBorder = TControlLook::lb3D;
    look.ButtonKind = TControlLook::lkFlat;
    ApplyControlLook(&root, look);
    EXPECT_FALSE(group->isFlat());
    EXPECT_TRUE(button->autoRaise());
    EXPECT_FALSE(frameless->hasFrame());
}

// The visual options' own search page lists the frame's captions and shows one.
TEST_F(VisualOptions, TheSearchPageFindsAVisualOption)
{
    Frame->FocusPage(Frame->pcOptions->IndexOfPage(Frame->tsFindOption));
    ASSERT_NE(Frame->frmFindOption, nullptr);
    TFindOptionFrame* search = Frame->frmFindOption;
    search->edOption->setText(QStringLiteral("hot zone"));
    search->Search();
    QStringList texts;
    for (const TOptionMatch& match : search->Matches())
        texts << match.Text;
    EXPECT_EQ(texts, QStringList({"Hot zone style", "Hot zone drags a splitter"}));
    search->tlAvailableOptions->Items(1)->SetFocused(true);
    ASSERT_TRUE(search->ShowOption());
    EXPECT_EQ(Frame->pcOptions->ActivePage()->objectName(), "tsSplitters");
    EXPECT_EQ(Dialog->PendingControl.data(), Frame->chDragHotZone);
}

} // namespace
