/*
 * Checks the dialog base classes: what a dialog stores when it closes and reads back when created,
 * how a category dialog turns page tags into a tree, and how it leads the user to a found option.
 * Small subclasses supply a storage section or a set of pages. Pages are added in the subclass
 * constructor, because the tree is built from them once construction is over. Page indexes in a
 * category dialog are one higher than the positions in the test's list, as index 0 is normally the
 * hidden "Find Option" page. Tests of modal calls set up WhenModal first, since such a call
 * returns after its dialog has closed.
 */
#include "shell/dialogs/DialogF.h"
#include "shell/dialogs/DialogTreeF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/PageHelp.h"
#include "shell/SlotForm.h"

#include "foundation/locale/FormLocalizer.h"
#include "metamodel/servers/CreatorNames.h"
#include "shell/controls/dnDualList.h"
#include "platform/Registry.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/shell/helpers/WhenModal.h"
#include "tests/support/FakeServerKind.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Lets the test framework print strings readably in failure messages. It stands in the global
// namespace because the framework finds it by argument-dependent lookup, and QString lives there.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace harlock {
namespace {

using test::WhenModal;

// Naming a section is what makes the dialog store its placement as well as its values.
class TfmSectionDialog : public TfmDialog {
public:
    QString GetStorageSection(int) const override { return QStringLiteral("SectionDialog"); }
};

class DialogStorageTest : public test::TempRegistryTest {
protected:
    test::TFakeServerKindScope Kind;
    // Full registry path of a section, for looking at or preparing stored values without going
    // through a dialog.
    QString Key(const QString& section) const
    {
        return GetServerKind()->GetToolsKey() + QLatin1Char('\\') + section;
    }
};

// A slot's form: the creator's when it makes the class asked for, else a new one of that class
// (what the creator made otherwise is deleted).
TEST(SlotForm, TheCreatorsFormOrANewOne)
{
    const QString slot = creators::kCreateViewFromTable;
    // A scope guard, so the creator is removed even when an ASSERT leaves the test early; the
    // lambdas registered below refer to locals.
    const auto remove = qScopeGuard([slot] { UnregisterFormCreator(slot); });
    // Nothing is registered for the slot yet, and a form still comes back.
    std::unique_ptr<TfmDialog> plain(CreateSlotForm<TfmDialog>(slot));
    ASSERT_NE(plain, nullptr);
    TfmDialog* made = nullptr;
    RegisterFormCreator(slot, [&made](QObject*) -> QObject* { return made = new TfmDialog; });
    std::unique_ptr<TfmDialog> own(CreateSlotForm<TfmDialog>(slot));
    EXPECT_EQ(own.get(), made);
    bool deleted = false;
    RegisterFormCreator(slot, [&deleted](QObject*) -> QObject* {
        // A plain QObject is not a TfmDialog, so it must be dropped and a new dialog made; the
        // destroyed signal shows that it was not leaked.
        auto* other = new QObject;
        QObject::connect(other, &QObject::destroyed, [&deleted] { deleted = true; });
        return other;
    });
    std::unique_ptr<TfmDialog> fallback(CreateSlotForm<TfmDialog>(slot));
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(deleted);
}

// Each made page gets its help context; a page not made is passed over.
TEST(PageHelp, ContextsOnTheMadePages)
{
    QWidget first;
    QWidget second;
    // The null entry sits in the middle to show that the pages after it are still handled.
    SetPageHelpContexts({{&first, 5513}, {nullptr, 7}, {&second, 35}});
    EXPECT_EQ(first.property("HelpContext").toInt(), 5513);
    EXPECT_EQ(second.property("HelpContext").toInt(), 35);
}

TEST_F(DialogStorageTest, SectionDialogKeepsPlacementAndValues)
{
    {
        std::unique_ptr<TfmSectionDialog> dialog(CreateForm<TfmSectionDialog>());
        dialog->setGeometry(123, 77, 410, 290);
        dialog->SetStoredValue(QStringLiteral("WinState"), 2);
        // Closing through done() is what stores the data, and it does so even for a rejected
        // dialog.
        dialog->done(QDialog::Rejected);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key(QStringLiteral("SectionDialog"))));
    // The version is stored beside the placement; the next test lowers it to 1 to have the
    // placement ignored.
    EXPECT_EQ(reg.ReadInteger("FormVersion"), 2);
    EXPECT_EQ(reg.ReadInteger("Left"), 123);
    EXPECT_EQ(reg.ReadInteger("Width"), 410);

    std::unique_ptr<TfmSectionDialog> again(CreateForm<TfmSectionDialog>());
    EXPECT_EQ(again->geometry(), QRect(123, 77, 410, 290));
    EXPECT_EQ(again->StoredValue(QStringLiteral("WinState")).toInt(), 2);
}

TEST_F(DialogStorageTest, OlderLayoutVersionGivesValuesButNoPlacement)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key(QStringLiteral("SectionDialog")), true));
        // Version 1 is below the 2 that dialogs write now, so Left to Height must be ignored while
        // WinState is still read.
        reg.WriteInteger("FormVersion", 1);
        reg.WriteInteger("Left", 5);
        reg.WriteInteger("Top", 6);
        reg.WriteInteger("Width", 300);
        reg.WriteInteger("Height", 200);
        reg.WriteInteger("WinState", 1);
    }
    std::unique_ptr<TfmSectionDialog> dialog(CreateForm<TfmSectionDialog>());
    EXPECT_NE(dialog->pos(), QPoint(5, 6));
    // The default size, also expected from a dialog that has no section; the stored 300 by 200 is
    // not used.
    EXPECT_EQ(dialog->size(), QSize(526, 338));
    EXPECT_EQ(dialog->StoredValue(QStringLiteral("WinState")).toInt(), 1);
}

TEST_F(DialogStorageTest, DialogWithoutSectionStoresOnlyItsValuesUnderItsClassName)
{
    {
        std::unique_ptr<TfmDialog> dialog(CreateForm<TfmDialog>());
        dialog->setGeometry(40, 50, 300, 200);
        dialog->SetStoredValue(QStringLiteral("WinState"), 2);
        dialog->done(QDialog::Accepted);
    }
    TRegistry reg;
    // With no section, the class name serves as the key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(Key(QStringLiteral("TfmDialog"))));
    EXPECT_EQ(reg.ReadInteger("WinState"), 2);
    // Neither placement nor version is written, so the geometry set above is lost on purpose.
    EXPECT_FALSE(reg.ValueExists("Left"));
    EXPECT_FALSE(reg.ValueExists("FormVersion"));

    std::unique_ptr<TfmDialog> again(CreateForm<TfmDialog>());
    EXPECT_EQ(again->StoredValue(QStringLiteral("WinState")).toInt(), 2);
    EXPECT_EQ(again->size(), QSize(526, 338));
    EXPECT_FALSE(again->testAttribute(Qt::WA_Moved)); // the toolkit centres it
}

// A category dialog with pages (caption, tag, tab visible) and controls on them.
struct TTestPage {
    QString Caption;
    // Decides the page's place in the tree; the position in the list just sets its page index.
    int Tag;
    bool Visible = true;
};

// Names controls by list position, so "edName2" is on the third page given, which is page index 3
// of the dialog.
class TfmTestCategories : public TfmDialogTree {
public:
    explicit TfmTestCategories(const QList<TTestPage>& pages, bool findOption = false)
        : FFindOption(findOption)
    {
        for (int i = 0; i < pages.size(); ++i) {
            // The second page alone gets a help context, so a test can see HelpContext change when
            // that page is shown.
            TTabSheet* sheet = AddPage(QStringLiteral("ts%1").arg(i), pages[i].Caption,
                                       pages[i].Tag, -1, i == 1 ? 11115 : 0);
            sheet->SetTabVisible(pages[i].Visible);
            auto* box = new QVBoxLayout(sheet);
            auto* label = new QLabel(QStringLiteral("Name"), sheet);
            label->setObjectName(QStringLiteral("laName%1").arg(i));
            auto* edit = new QLineEdit(sheet);
            edit->setObjectName(QStringLiteral("edName%1").arg(i));
            box->addWidget(label);
            box->addWidget(edit);
        }
    }
    // A virtual call made in the base constructor would not reach this override, so the answer
    // counts only once the object is fully built.
    bool HasFindOptionPage() const override { return FFindOption; }

private:
    bool FFindOption;
};

// Writes a node as its text, followed by its children in brackets: a node 1001 with children 1010
// and 1020 gives "1001(1010 1020)". A leaf gives its text alone.
QString TreeText(const TcxTreeListNode* node)
{
    QString text = node->Texts(0);
    if (node->Count() > 0) {
        QStringList children;
        for (int i = 0; i < node->Count(); ++i)
            children.append(TreeText(node->Items(i)));
        text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return text;
}

QString TreeText(const TcxTreeList* tree)
{
    QStringList roots;
    for (int i = 0; i < tree->Count(); ++i)
        roots.append(TreeText(tree->Items(i)));
    return roots.join(QLatin1Char(' '));
}

// Uses each tag as the caption too, so the tree text shows directly where each tag ended up.
QList<TTestPage> Pages(std::initializer_list<int> tags)
{
    QList<TTestPage> pages;
    for (int tag : tags)
        pages.append({QString::number(tag), tag});
    return pages;
}

class CategoryDialogTest : public test::TempRegistryTest {
protected:
    test::TFakeServerKindScope Kind;
};

TEST_F(CategoryDialogTest, TagsBuildTheCategoryTree)
{
    // The last digit of a tag steers the nesting. A 1 makes the following pages children: after
    // 1001 come 1010 and 1020, and 2000 too, as nothing climbs back. A 2 ends the level after that
    // page, so 1022 lets 2000 return to the top. A 3 climbs two levels: 1033 lies under 1011 under
    // 1001, and 2000 is at the top again.
    const struct {
        const char* Name;
        QList<TTestPage> Pages;
        QString Tree;
    } cases[] = {
        {"page-tag example", Pages({1000, 2001, 2010, 2020, 2502, 3000}),
         "1000 2001(2010 2020 2502) 3000"},
        {"a parent and its children", Pages({1001, 1010, 1020, 2000}), "1001(1010 1020 2000)"},
        {"ending in 2 climbs", Pages({1001, 1010, 1022, 2000}), "1001(1010 1022) 2000"},
        {"deeper climb", Pages({1001, 1011, 1020, 1033, 2000}), "1001(1011(1020 1033)) 2000"},
        {"page order does not matter", Pages({3000, 1000, 2000}), "1000 2000 3000"},
        {"doubled tag: the second is skipped",
         {{QStringLiteral("first"), 1000},
          {QStringLiteral("second"), 1000},
          {QStringLiteral("next"), 2000}},
         "first next"},
        {"hidden tab gets no node",
         {{QStringLiteral("A"), 1000},
          {QStringLiteral("B"), 2000, false},
          {QStringLiteral("C"), 3000}},
         "A C"},
        {"ampersands",
         {{QStringLiteral("&General"), 1000}, {QStringLiteral("Fonts && &Colors"), 2000}},
         "General Fonts & Colors"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TfmTestCategories> dialog(CreateForm<TfmTestCategories>(c.Pages));
        EXPECT_EQ(TreeText(dialog->tlCategories), c.Tree) << c.Name;
    }
}

TEST_F(CategoryDialogTest, FindOptionPageComesLastWhenOffered)
{
    std::unique_ptr<TfmTestCategories> plain(CreateForm<TfmTestCategories>(Pages({1000, 2000})));
    EXPECT_EQ(TreeText(plain->tlCategories), QStringLiteral("1000 2000"));
    std::unique_ptr<TfmTestCategories> finding(
        CreateForm<TfmTestCategories>(Pages({1000, 2000}), true));
    EXPECT_EQ(TreeText(finding->tlCategories), QStringLiteral("1000 2000 Find Option"));
    // When offered, the page moves from its usual place at index 0 to the very end, so both the
    // tree and the page order are checked.
    EXPECT_EQ(finding->pcPages->Page(finding->pcPages->PageCount() - 1), finding->tsFindOption);
    EXPECT_GE(finding->tsFindOption->ImageIndex(), 0);
}

TEST_F(CategoryDialogTest, PasswordBoxesAreLeftOutOfTheLanguageFile)
{
    // Built with new instead of CreateForm so that the password boxes can be added before
    // AfterConstruction runs; the exclusions are checked after that call.
    auto* dialog = new TfmTestCategories(Pages({1000}));
    std::unique_ptr<TfmTestCategories> owner(dialog);
    auto* password = new QLineEdit(dialog->pcPages->Page(1));
    password->setObjectName(QStringLiteral("edPassword"));
    auto* ssh = new QLineEdit(dialog->pcPages->Page(1));
    ssh->setObjectName(QStringLiteral("edSSHPassword"));
    dialog->AfterConstruction();
    const QStringList excluded = dialog->Localizer()->Excluded();
    EXPECT_TRUE(excluded.contains(TQFormLocalizer::GetComponentPath(password, dialog)));
    EXPECT_TRUE(excluded.contains(TQFormLocalizer::GetComponentPath(ssh, dialog)));
    // An ordinary edit must stay in, which shows that the exclusion picks out the password boxes
    // and not every edit.
    EXPECT_FALSE(excluded.contains(TQFormLocalizer::GetComponentPath(
        dialog->findChild<QLineEdit*>(QStringLiteral("edName0")), dialog)));
}

TEST_F(CategoryDialogTest, FocusedCategoryShowsItsPageCaptionAndHelp)
{
    std::unique_ptr<TfmTestCategories> dialog(CreateForm<TfmTestCategories>(
        QList<TTestPage>{{QStringLiteral("&General"), 1000}, {QStringLiteral("&Fonts"), 2000}}));
    // The first page (index 0 is the hidden "Find Option" page) is shown at first.
    EXPECT_EQ(dialog->laCaption->text(), QStringLiteral(" General"));
    TcxTreeListNode* fonts = dialog->tlCategories->Items(1);
    // Focusing the node is enough to switch the page, the caption and the help context; no click
    // is simulated.
    fonts->SetFocused(true);
    EXPECT_EQ(dialog->laCaption->text(), QStringLiteral(" Fonts"));
    EXPECT_EQ(dialog->pcPages->ActivePage()->objectName(), QStringLiteral("ts1"));
    EXPECT_EQ(dialog->HelpContext, 11115);
    EXPECT_EQ(dialog->GetNodePageIndex(fonts),
              dialog->pcPages->IndexOfPage(dialog->pcPages->ActivePage()));
    // A page index out of range gives an empty caption.
    EXPECT_EQ(dialog->GetPageCaption(99), QString());
}

TEST_F(CategoryDialogTest, ExecuteAtPageOpensOnThatCategoryOrTheFirst)
{
    // Pages are dialog indexes: 3 is the third test page because 0 is the hidden one. Both 99 and
    // -1 fall back to the first category.
    const struct {
        int Page;
        QString Caption;
    } cases[] = {{3, QStringLiteral(" 3000")},
                 {2, QStringLiteral(" 2000")},
                 {99, QStringLiteral(" 1000")},
                 {-1, QStringLiteral(" 1000")}};
    for (const auto& c : cases) {
        std::unique_ptr<TfmTestCategories> dialog(
            CreateForm<TfmTestCategories>(Pages({1000, 2000, 3000})));
        QString shown;
        WhenModal([&](QWidget* modal) {
            // Read while the dialog is open, to catch the page the user would see; rejecting it
            // then lets ExecuteAtPage return false.
            shown = dialog->laCaption->text();
            static_cast<QDialog*>(modal)->reject();
        });
        EXPECT_FALSE(dialog->ExecuteAtPage(c.Page));
        EXPECT_EQ(shown, c.Caption) << c.Page;
    }
}

TEST_F(CategoryDialogTest, OkAndCancelAnswerExecute)
{
    for (bool ok : {true, false}) {
        std::unique_ptr<TfmTestCategories> dialog(CreateForm<TfmTestCategories>(Pages({1000})));
        WhenModal([&](QWidget*) {
            (ok ? dialog->frmOkCancel->buOK : dialog->frmOkCancel->buCancel)->click();
        });
        EXPECT_EQ(dialog->Execute(), ok);
        // Cancel ends with 2, not with the toolkit's own Rejected value of 0, so compare with the
        // number or use Execute's answer.
        EXPECT_EQ(dialog->result(), ok ? 1 : 2);
    }
}

TEST_F(CategoryDialogTest, GoToOptionFocusesAndPointsAtTheControl)
{
    std::unique_ptr<TfmTestCategories> dialog(
        CreateForm<TfmTestCategories>(Pages({1000, 2000, 3000})));
    TFoundOption option;
    option.ControlName = QStringLiteral("edName2");
    // Index 3 is the page holding edName2, as the hidden page takes index 0.
    option.PageIndex = 3;
    bool pointed = false;
    QWidget* focused = nullptr;
    QString caption;
    WhenModal([&](QWidget* modal) {
        caption = dialog->laCaption->text();
        // Waiting here keeps events running inside the modal dialog, so the timers behind the
        // pointer can fire.
        pointed = QTest::qWaitFor([&] { return dialog->PointerOverlay() != nullptr; }, 60000);
        // Must be read before accept(), as closing the dialog takes the focus away.
        focused = QApplication::focusWidget();
        EXPECT_FALSE(dialog->SplashTimer()->isActive());
        // Twelve steps of 100 ms, then the overlay goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->PointerOverlay() == nullptr; }, 60000));
        static_cast<QDialog*>(modal)->accept();
    });
    // Blocks until the handler above accepts the dialog, so the values it captured are checked
    // afterwards.
    EXPECT_TRUE(dialog->GoToOption(option));
    EXPECT_EQ(caption, QStringLiteral(" 3000"));
    EXPECT_TRUE(pointed);
    EXPECT_EQ(focused, dialog->findChild<QLineEdit*>(QStringLiteral("edName2")));
    EXPECT_EQ(dialog->LastHighlightPosition(), hpLeftEdge);
}

TEST_F(CategoryDialogTest, FoundOptionInAFrameSwitchesTheFramesPages)
{
    std::unique_ptr<TfmTestCategories> dialog(CreateForm<TfmTestCategories>(Pages({1000, 2000})));
    // The frame goes on page 2, the page tagged 2000, with a second page control inside it.
    auto* frame = new TBaseFrame(dialog->pcPages->Page(2));
    frame->setObjectName(QStringLiteral("frmFonts"));
    auto* nested = new TPageControl(frame, QStringLiteral("pcFonts"));
    nested->AddPage(QStringLiteral("tsA"), QStringLiteral("A"));
    TTabSheet* b = nested->AddPage(QStringLiteral("tsB"), QStringLiteral("B"));
    auto* edit = new QLineEdit(b);
    edit->setObjectName(QStringLiteral("edSize"));
    // In order: the control, its dialog page, the frame, the page inside the frame, the frame's
    // page control and the item. Page 1 inside the frame is tsB, and item 3 must come back as
    // PendingItemIndex.
    TFoundOption option{QStringLiteral("edSize"),  2, QStringLiteral("frmFonts"), 1,
                        QStringLiteral("pcFonts"), 3};
    dialog->ApplyFoundOption(option);
    EXPECT_EQ(dialog->PendingControl, edit);
    EXPECT_EQ(dialog->PendingItemIndex, 3);
    EXPECT_EQ(nested->ActivePage(), b);
    EXPECT_EQ(dialog->laCaption->text(), QStringLiteral(" 2000"));

    // A name that is not found must clear the control left pending by the call before, or the
    // wrong one would be highlighted.
    option.ControlName = QStringLiteral("edMissing");
    dialog->ApplyFoundOption(option);
    EXPECT_EQ(dialog->PendingControl, nullptr);
    // The nearest enclosing sheet is the answer, here the frame's inner one and not the dialog
    // page around it.
    EXPECT_EQ(dialog->FindParentTabSheet(edit), b);
}

TEST_F(CategoryDialogTest, ControlOnAHiddenPageIsNotSupported)
{
    std::unique_ptr<TfmTestCategories> dialog(CreateForm<TfmTestCategories>(
        QList<TTestPage>{{QStringLiteral("A"), 1000}, {QStringLiteral("B"), 2000, false}}));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edName1"));
    QString message;
    // Set up first because HighlightControl shows a modal message and returns after it is closed.
    // The handler takes the text of the last non-empty label.
    WhenModal([&](QWidget* modal) {
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                message = label->text();
        static_cast<QDialog*>(modal)->reject();
    });
    dialog->HighlightControl(edit);
    EXPECT_EQ(message,
              QStringLiteral("The option is not supported on this server/database version."));
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(dialog->PointerOverlay(), nullptr);
}

TEST_F(CategoryDialogTest, PointerPositionFollowsTheControlKind)
{
    std::unique_ptr<TfmDialog> dialog(CreateForm<TfmDialog>());
    auto* box = new QVBoxLayout(dialog.get());
    auto* label = new QLabel(QStringLiteral("Label"), dialog.get());
    auto* button = new QPushButton(QStringLiteral("Button"), dialog.get());
    auto* edit = new QLineEdit(dialog.get());
    auto* group = new TcxRadioGroup(dialog.get(), QStringLiteral("rgKind"), QStringLiteral("Kind"));
    group->SetItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    auto* dual = new TExtraDualList(dialog.get(), QStringLiteral("dlFields"));
    for (QWidget* w : std::initializer_list<QWidget*>{label, button, edit, group, dual})
        box->addWidget(w);
    // The expected points are computed from control sizes, which are settled once the dialog is
    // laid out and on screen.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    dialog->HighlightControl(label);
    EXPECT_EQ(dialog->LastHighlightPosition(), hpLeft);
    // The picture is 34 pixels square, so 17 is half of it. An x of -34 puts it wholly to the left
    // of the label, and taking 17 from half the height centres it vertically.
    EXPECT_EQ(dialog->LastHighlightPoint(), QPoint(-34, label->height() / 2 - 17));
    dialog->HighlightControl(button);
    EXPECT_EQ(dialog->LastHighlightPosition(), hpCentre);
    EXPECT_EQ(dialog->LastHighlightPoint(),
              QPoint(button->width() / 2 - 17, button->height() / 2 - 17));
    dialog->HighlightControl(edit);
    EXPECT_EQ(dialog->LastHighlightPosition(), hpLeftEdge);
    // The picture's middle lies 8 pixels inside the left edge, so its corner is at 8 - 17 = -9,
    // the offset the overlay check below also uses.
    EXPECT_EQ(dialog->LastHighlightPoint(), QPoint(8 - 17, edit->height() / 2 - 17));
    EXPECT_TRUE(edit->hasFocus());
    ASSERT_NE(dialog->PointerOverlay(), nullptr);
    // The overlay is placed in dialog coordinates while the highlight point is relative to the
    // control, hence the mapping.
    EXPECT_EQ(dialog->PointerOverlay()->geometry(),
              QRect(edit->mapTo(dialog.get(), QPoint(-9, edit->height() / 2 - 17)), QSize(34, 34)));

    // Item indexes count from 0, so this is the button "Three".
    dialog->PendingItemIndex = 2;
    dialog->HighlightControl(group);
    EXPECT_EQ(dialog->LastHighlightPosition(), hpAtItem);
    const QPoint item = group->ItemButton(2)->mapTo(group, QPoint(0, 0));
    // The picture's middle falls 5 pixels right of and 10 below the button's top left corner.
    EXPECT_EQ(dialog->LastHighlightPoint(), QPoint(item.x() - 17 + 5, item.y() - 17 + 10));
    dialog->PendingItemIndex = 1;
    dialog->HighlightControl(dual);
    // For a dual list, the pending index 1 picks the selected list inside it, so the highlighted
    // control is that part and not the one passed in.
    EXPECT_EQ(dialog->LastHighlightedControl(), dual->SelectedList());
    EXPECT_EQ(dialog->LastHighlightPosition(), hpCentre);
    // Null is accepted and leaves the last highlighted control as it was.
    dialog->HighlightControl(nullptr); // nothing
    EXPECT_EQ(dialog->LastHighlightedControl(), dual->SelectedList());
}

TEST(SearchPictureTest, FourDistinctTransparentPictures)
{
    QList<QImage> pictures;
    // Picture numbers start at 1, while the list that collects them starts at 0.
    for (int i = 1; i <= 4; ++i) {
        pictures.append(SearchPicture(i));
        EXPECT_EQ(pictures.last().size(), QSize(34, 34));
        // The bottom left corner must be fully transparent, so the control under the picture shows
        // through there.
        EXPECT_EQ(qAlpha(pictures.last().pixel(0, 33)), 0);
    }
    // Each picture is compared with the one before it, so every step from one number to the next
    // must change the image.
    for (int i = 1; i < 4; ++i)
        EXPECT_NE(pictures[i], pictures[i - 1]);
}

} // namespace
} // namespace harlock
