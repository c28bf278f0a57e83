// The extensions tab of the XLS page: numbering of added items after a delete, the focus
// after add and delete, the delete button on the root, and the numeric edits clamped to
// their fields.
#include "tests/dataio/TestExportWizard.h"

#include "exportkit/Halvane4XLS.h"
#include "widgets/treelist/TreeList.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

class ExportWizardXlsExtensions : public ::testing::Test {
public:
    void SetUp() override
    {
        wizard = std::make_unique<test::TTestExportWizard>();
        wizard->SetExportTypeIndex(aeXLS);
        wizard->pcXLS->setCurrentWidget(wizard->tshXLSExtensions);
        root = wizard->tlXLSExtensions->Items(0);
    }
    TxlsMergedCellList& Merged() const { return wizard->GetEngine()->XLSComponent()->MergedCells(); }
    QStringList Captions() const
    {
        QStringList out;
        for (int i = 0; i < root->Count(); ++i)
            out << root->Items(i)->Texts(0);
        return out;
    }
    void Add() { wizard->tbtAddXLSExtension->click(); }
    void Delete() { wizard->tbtDelXLSExtension->click(); }
    void Focus(TcxTreeListNode* node) { wizard->tlXLSExtensions->SetFocusedNode(node); }
    TcxTreeListNode* Focused() const { return wizard->tlXLSExtensions->FocusedNode(); }

    std::unique_ptr<test::TTestExportWizard> wizard;
    TcxTreeListNode* root = nullptr;
};

TEST_F(ExportWizardXlsExtensions, NumbersAfterDeleteAndTheFocusFollowTheRules)
{
    ASSERT_EQ(root->Texts(0), QStringLiteral("Merged Cells"));
    EXPECT_EQ(Focused(), root);
    EXPECT_FALSE(wizard->tbtDelXLSExtension->isEnabled());
    for (int i = 0; i < 3; ++i) {
        Focus(root);
        Add();
    }
    EXPECT_EQ(Merged().Count(), 3);
    EXPECT_EQ(Captions(), QStringList({QStringLiteral("Merged Cells 1"), QStringLiteral("Merged Cells 2"),
                                       QStringLiteral("Merged Cells 3")}));
    // Added on the root, the new item is focused and Delete is offered.
    EXPECT_EQ(Focused(), root->Items(2));
    EXPECT_TRUE(wizard->tbtDelXLSExtension->isEnabled());

    Focus(root->Items(1));
    Merged().Items(2).FirstCol = 7;
    Delete();
    EXPECT_EQ(Captions(), QStringList({QStringLiteral("Merged Cells 1"), QStringLiteral("Merged Cells 3")}));
    ASSERT_EQ(Merged().Count(), 2);
    EXPECT_EQ(Merged().Items(1).FirstCol, 7);
    EXPECT_EQ(Focused(), root->Items(1));

    // Added beside an item: the focus stays; the free number is taken.
    Add();
    EXPECT_EQ(Captions(), QStringList({QStringLiteral("Merged Cells 1"), QStringLiteral("Merged Cells 3"),
                                       QStringLiteral("Merged Cells 2")}));
    EXPECT_EQ(Focused(), root->Items(1));
    EXPECT_EQ(Merged().Count(), 3);

    // Deleting the last focuses the previous one, the last one left the root.
    Focus(root->Items(2));
    Delete();
    EXPECT_EQ(Focused(), root->Items(1));
    Delete();
    Delete();
    EXPECT_EQ(Focused(), root);
    EXPECT_EQ(Merged().Count(), 0);
    EXPECT_FALSE(wizard->tbtDelXLSExtension->isEnabled());
    Delete();
    EXPECT_EQ(wizard->tlXLSExtensions->Count(), 1);
}

TEST_F(ExportWizardXlsExtensions, NumericEditsAreClampedToTheirFieldAndShowWhatIsStored)
{
    Add();
    struct Case {
        QLineEdit* TfmCustomExport::*Edit;
        int TxlsMergedCells::*Field;
        QString Typed;
        int Stored;
        QString Shown;
    };
    const Case cases[] = {
        {&TfmCustomExport::edXLSMergedCellsFirstCol, &TxlsMergedCells::FirstCol, QStringLiteral("12"), 12, QStringLiteral("12")},
        {&TfmCustomExport::edXLSMergedCellsFirstRow, &TxlsMergedCells::FirstRow, QStringLiteral("70000"), 65535, QStringLiteral("65535")},
        {&TfmCustomExport::edXLSMergedCellsLastCol, &TxlsMergedCells::LastCol, QStringLiteral("text"), 0, QStringLiteral("0")},
        {&TfmCustomExport::edXLSMergedCellsLastRow, &TxlsMergedCells::LastRow, QStringLiteral("-5"), 0, QStringLiteral("0")},
        {&TfmCustomExport::edXLSMergedCellsLastRow, &TxlsMergedCells::LastRow, QStringLiteral("99999999999"), 65535, QStringLiteral("65535")},
        {&TfmCustomExport::edXLSMergedCellsLastCol, &TxlsMergedCells::LastCol, QStringLiteral(" 40 "), 40, QStringLiteral("40")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        QLineEdit* edit = (*wizard).*c.Edit;
        edit->setText(c.Typed);
        emit edit->editingFinished();
        EXPECT_EQ(Merged().Items(0).*c.Field, c.Stored);
        EXPECT_EQ(edit->text(), c.Shown);
    }
    // The editors follow the focused item and are off on the root.
    Focus(root);
    EXPECT_FALSE(wizard->edXLSMergedCellsFirstCol->isEnabled());
    Focus(root->Items(0));
    EXPECT_TRUE(wizard->edXLSMergedCellsFirstCol->isEnabled());
    EXPECT_EQ(wizard->edXLSMergedCellsFirstRow->text(), QStringLiteral("65535"));
}

TEST_F(ExportWizardXlsExtensions, RangesGoIntoTemplatesAndTheTreeIsRebuilt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 0; i < 2; ++i) {
        Focus(root);
        Add();
        TxlsMergedCells& m = Merged().Items(i);
        m = {1 + i, 2, 3 + i, 4};
    }
    const QString file = dir.filePath(QStringLiteral("t.exp"));
    ASSERT_TRUE(wizard->StoreTemplate(file));
    test::TTestExportWizard other;
    other.SetExportTypeIndex(aeXLS);
    ASSERT_TRUE(other.RestoreTemplate(file));
    const TxlsMergedCellList& loaded = other.GetEngine()->XLSComponent()->MergedCells();
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Items(1).FirstCol, 2);
    EXPECT_EQ(loaded.Items(1).LastCol, 4);
    TcxTreeListNode* otherRoot = other.tlXLSExtensions->Items(0);
    ASSERT_EQ(otherRoot->Count(), 2);
    EXPECT_EQ(otherRoot->Items(1)->Texts(0), QStringLiteral("Merged Cells 2"));
    EXPECT_EQ(other.tlXLSExtensions->FocusedNode(), otherRoot->Items(0));
    EXPECT_EQ(other.edXLSMergedCellsLastCol->text(), QStringLiteral("3"));
}

} // namespace
} // namespace harlock
