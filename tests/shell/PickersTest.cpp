// The triple list's pairs and the column association dialog's links.

#include "shell/dialogs/AssociateColumnsF.h"
#include "shell/dialogs/TripleListFm.h"

#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Keeps the order of the rows, so a comparison with the result checks order as well as content.
QStringList Texts(TcxTreeList* list, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < list->Count(); ++i)
        texts << list->Items(i)->Texts(column);
    return texts;
}

// Writes each pair as destination=source, such as "D1=S1", in the order of Pairs().
QStringList PairTexts(TfrTripleList* frame)
{
    QStringList texts;
    for (const auto& pair : frame->Pairs())
        texts << pair.first + QLatin1Char('=') + pair.second;
    return texts;
}

// Focuses the row whose first column holds the text. ASSERT_NE needs a function that returns void,
// and when it fails it leaves this helper, not the test that called it.
void Focus(TcxTreeList* list, const QString& text)
{
    TcxTreeListNode* node = list->FindNodeByText(text, 0);
    ASSERT_NE(node, nullptr) << text.toStdString();
    list->SetFocusedNode(node);
}

// A plain struct that each test builds with its own lists, not a gtest fixture class. It owns the
// frame, so the list pointers taken from it are good only while it lives.
struct TripleListFixture {
    std::unique_ptr<TfrTripleList> frame{CreateForm<TfrTripleList>(nullptr)};
    TripleListFixture(const QStringList& destinations, const QStringList& sources)
    {
        // The two picture numbers differ so that a test can tell which list a pair took its
        // picture from.
        frame->SetDestinations(destinations, 4);
        frame->SetSources(sources, 5);
    }
};

} // namespace

TEST(TripleList, AutoFillPairsByPositionAndLeavesTheRest)
{
    // The shorter list ends the filling: three sources pair D1 to D3, and D4 and D5 stay. Paired
    // destinations leave their list, while sources stay in theirs and can be used again.
    TripleListFixture f({"D1", "D2", "D3", "D4", "D5"}, {"S1", "S2", "S3"});
    f.frame->aAutoFill->Execute();
    EXPECT_EQ(PairTexts(f.frame.get()), QStringList({"D1=S1", "D2=S2", "D3=S3"}));
    EXPECT_EQ(Texts(f.frame->tlDestination), QStringList({"D4", "D5"}));
    EXPECT_EQ(Texts(f.frame->tlSource), QStringList({"S1", "S2", "S3"}));
    // A pair takes the source's picture and the destination's position.
    EXPECT_EQ(f.frame->tlMap->Items(0)->ImageIndex(), 5);
    // Positions count from 0, so the third pair, D3, has position 2.
    EXPECT_EQ(TfrTripleList::RowPosition(f.frame->tlMap->Items(2)), 2);
    EXPECT_EQ(f.frame->tlMap->FocusedNode(), f.frame->tlMap->Items(0));
    // Auto Fill again starts from a cleared map.
    f.frame->aAutoFill->Execute();
    // D4 and D5 were still free, so a second fill that kept the old pairs could end with more than
    // three.
    EXPECT_EQ(f.frame->tlMap->Count(), 3);
}

TEST(TripleList, AddRemoveAndClearKeepTheInitialOrder)
{
    TripleListFixture f({"D1", "D2", "D3", "D4"}, {"S1", "S2", "S3"});
    // The steps run in order on one frame, and each row holds the state expected after its step.
    // Changing or moving a row therefore changes what the later ones must expect.
    struct Step {
        const char* action;
        const char* destination;
        // Null for remove and clear; remove finds its pair by the destination alone.
        const char* source;
        QStringList destinations;
        QStringList pairs;
    };
    // Removing D2's pair while D1 and D3 are listed puts it between them; Clear lists the
    // returned destinations by their initial positions after those still listed.
    const Step steps[] = {
        {"add", "D2", "S1", {"D1", "D3", "D4"}, {"D2=S1"}},
        {"add", "D4", "S3", {"D1", "D3"}, {"D2=S1", "D4=S3"}},
        {"remove", "D2", nullptr, {"D1", "D2", "D3"}, {"D4=S3"}},
        {"add", "D3", "S2", {"D1", "D2"}, {"D4=S3", "D3=S2"}},
        {"add", "D1", "S1", {"D2"}, {"D4=S3", "D3=S2", "D1=S1"}},
        {"clear", nullptr, nullptr, {"D2", "D1", "D3", "D4"}, {}},
    };
    for (const Step& s : steps) {
        // The clear step has no destination, and adding a null pointer to a std::string is
        // undefined, hence the empty string.
        SCOPED_TRACE(std::string(s.action) + " " + (s.destination ? s.destination : ""));
        const QString action = QString::fromLatin1(s.action);
        if (action == QLatin1String("add")) {
            Focus(f.frame->tlDestination, QString::fromLatin1(s.destination));
            Focus(f.frame->tlSource, QString::fromLatin1(s.source));
            // The focus was moved by code, so the actions are updated by hand before the enabled
            // state is read.
            f.frame->UpdateActions();
            ASSERT_TRUE(f.frame->aAdd->isEnabled());
            f.frame->aAdd->Execute();
        } else if (action == QLatin1String("remove")) {
            // Works because the first column of the map shows the destination of the pair.
            Focus(f.frame->tlMap, QString::fromLatin1(s.destination));
            f.frame->aRemove->Execute();
        } else {
            // Here D2 is still listed and the map holds D4, D3 and D1, so the list becomes D2, D1,
            // D3, D4.
            f.frame->aClear->Execute();
        }
        EXPECT_EQ(Texts(f.frame->tlDestination), s.destinations);
        EXPECT_EQ(PairTexts(f.frame.get()), s.pairs);
    }
    EXPECT_FALSE(f.frame->aClear->isEnabled());
}

TEST(TripleList, AddMovesOnToTheNextSource)
{
    TripleListFixture f({"D1", "D2"}, {"S1", "S2"});
    // No row is focused by the test, so this also checks that filling the lists leaves the first
    // row of both focused.
    f.frame->aAdd->Execute();
    EXPECT_EQ(PairTexts(f.frame.get()), QStringList({"D1=S1"}));
    // S1 stays in the source list and the focus steps past it; D1 has left the destination list,
    // so the focus there lands on D2.
    EXPECT_EQ(f.frame->tlSource->FocusedNode()->Texts(0), QStringLiteral("S2"));
    EXPECT_EQ(f.frame->tlDestination->FocusedNode()->Texts(0), QStringLiteral("D2"));
    f.frame->aAdd->Execute();
    EXPECT_EQ(PairTexts(f.frame.get()), QStringList({"D1=S1", "D2=S2"}));
    f.frame->UpdateActions();
    EXPECT_FALSE(f.frame->aAdd->isEnabled()); // no destination left
    // New destinations clear the map.
    f.frame->SetDestinations({"X"}, 4);
    EXPECT_TRUE(f.frame->Pairs().isEmpty());
}

TEST(AssociateColumns, LinksAsTheCaseTableSays)
{
    struct Case {
        const char* name;
        QStringList clip;
        QStringList grid;
        // Left empty where the state right after Load is what the case checks.
        std::function<void(TfmAssociateColumns*)> act;
        QStringList links;
        // One entry for each clipboard column: the index of its grid column, or -1 without a link.
        // Clipboard A, B, C against grid B, A gives 1, 0, -1.
        std::vector<int> objects;
    };
    // In the first row B and C share position 1 but not the name, so only A is linked. In the
    // second, A and B are linked although their positions differ.
    const Case cases[] = {
        {"load pairs same names at the same position", {"A", "B"}, {"A", "C"}, {}, {"A = A"}, {0, -1}},
        {"add all ignores clipboard columns beyond the grid's",
         {"A", "B", "C"},
         {"B", "A"},
         [](TfmAssociateColumns* d) { d->AddAllLinks(); },
         {"A = A", "B = B"},
         {1, 0, -1}},
        {"add links the focused pair once",
         {"X", "Y"},
         {"P", "Q"},
         [](TfmAssociateColumns* d) {
             d->tlClipFields->SetFocusedNode(d->tlClipFields->Items(1));
             d->tlDSFields->SetFocusedNode(d->tlDSFields->Items(0));
             d->AddLink();
             // The second call must not add a second "Y = P".
             d->AddLink();
         },
         {"Y = P"},
         {-1, 0}},
        {"remove unlinks the clipboard column",
         {"A", "B"},
         {"A", "B"},
         [](TfmAssociateColumns* d) {
             // Load has already linked A and B, so the first link is "A = A" and removing it
             // leaves only B with an index.
             d->tlLinks->SetFocusedNode(d->tlLinks->Items(0));
             d->RemoveLink();
         },
         {"B = B"},
         {-1, 1}},
        {"remove all", {"A", "B"}, {"A", "B"}, [](TfmAssociateColumns* d) { d->RemoveAllLinks(); }, {}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TfmAssociateColumns> dialog(CreateForm<TfmAssociateColumns>(nullptr));
        // Starts with -1 for each clipboard column, so a link found after Load was made by Load
        // itself.
        dialog->Load(c.clip, c.grid, std::vector<int>(size_t(c.clip.size()), -1), false);
        // Calling an empty std::function would throw.
        if (c.act)
            c.act(dialog.get());
        EXPECT_EQ(dialog->LinkTexts(), c.links);
        EXPECT_EQ(dialog->Links(), c.objects);
    }
}

TEST(AssociateColumns, OkTakesTheLinksAndTheHeaderCancelKeepsThem)
{
    std::vector<int> links{-1, -1};
    bool header = false;
    // The runner takes the place of showing the dialog: it works on the form and returns the
    // dialog's result. AssociateColumns is therefore called only after it is set.
    AssociateColumnsRunner = [](TfmAssociateColumns* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Associate Columns"));
        EXPECT_FALSE(d->chFirstRowIsHeader->isChecked());
        d->chFirstRowIsHeader->setChecked(true);
        // ID is at index 1 of the grid and NAME at 0, which gives the links 1, 0.
        d->AddAllLinks();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(AssociateColumns({"ID", "NAME"}, {"NAME", "ID"}, links, header));
    EXPECT_EQ(links, (std::vector<int>{1, 0}));
    EXPECT_TRUE(header);

    // The second run starts from the accepted values and changes both, so a cancel that wrote
    // anything back would show.
    AssociateColumnsRunner = [](TfmAssociateColumns* d) {
        d->RemoveAllLinks();
        d->chFirstRowIsHeader->setChecked(false);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(AssociateColumns({"ID", "NAME"}, {"NAME", "ID"}, links, header));
    EXPECT_EQ(links, (std::vector<int>{1, 0}));
    EXPECT_TRUE(header);
    // The runner outlives this test and would otherwise be used by the next one that opens the
    // dialog.
    AssociateColumnsRunner = nullptr;
}
