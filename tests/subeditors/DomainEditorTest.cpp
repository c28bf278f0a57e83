// The modal domain editor over an offline database: the dimensions text, the type rules,
// the array actions and the lock of an existing array domain, without a server.
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "shell/TolvBaseF.h"
#include "subeditors/DefaultValueFm.h"
#include "subeditors/DomainTypeFm.h"
#include "subeditors/ModalViewDomainF.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

// The database argument is null here, so the size of a VARCHAR is taken as its length without
// asking a server. Scale is stored negative and shown positive: a NUMERIC with precision 9 and
// scale -2 shows 9 and 2, and its scale box may then go no higher than 9.
TEST(ExplicitDataType, TheSizeAndScaleBoxesShowTheStoredType)
{
    // The second line holds what is stored in the field data, the third what the boxes must show
    // after the call. A scaleMaximum of 99 is the limit the box starts with, so those rows expect
    // it not to be narrowed.
    struct Case {
        TIFFieldType type;
        bool character;
        int size, characterLen, segment, subType, precision, scale;
        int shownSize, shownScale, scaleMaximum;
    };
    const Case cases[] = {
        // Without a server that knows character lengths the size is the length.
        {ibftVarchar, true, 40, 10, 0, 0, 0, 0, 40, 0, 99},
        {ibftBlob, false, 8, -1, 80, 1, 0, 0, 80, 1, 99},
        {ibftNumeric, false, 4, -1, 0, 0, 9, -2, 9, 2, 9},
        // A NUMERIC stored without precision shows the one of its storage size.
        {ibftDecimal, false, 8, -1, 0, 0, 0, -3, 15, 3, 15},
        // Other types leave the boxes as they were.
        {ibftInteger, false, 4, -1, 0, 0, 0, 0, 7, 5, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        TIFFieldData data;
        data.SetDataType(c.type);
        data.SetSize(c.size);
        data.SetCharacterLen(c.characterLen);
        data.SetSegmentSize(uint(c.segment));
        data.SetSubType(c.subType);
        data.SetPrecision(c.precision);
        data.SetScale(c.scale);
        QSpinBox size, scale;
        // A spin box clamps what it is given to its range. The range is wide, and reaches below
        // zero, so that a wrong value, such as an unturned scale of -2, shows up as itself instead
        // of being clamped to something plausible.
        size.setRange(-100, 100000);
        scale.setRange(-100, 99);
        // Neither 7 nor 5 is the expected result of a row that writes the boxes, so finding both
        // again in the INTEGER row means that they were not touched.
        size.setValue(7);
        scale.setValue(5);
        ShowExplicitDataType(&data, nullptr, c.type, c.character, &size, &scale);
        EXPECT_EQ(size.value(), c.shownSize);
        EXPECT_EQ(scale.value(), c.shownScale);
        EXPECT_EQ(scale.maximum(), c.scaleMaximum);
    }
}

TEST(DomainDimensions, TextAndRowsGoBothWays)
{
    struct Case {
        const char* text;
        QList<TArrayDimension> rows;
    };
    // A dimension without a colon has the lower bound 1, so [10,0:4] gives the pairs 1 to 10 and 0
    // to 4. Text that can't be parsed gives an empty list, the same result as empty text.
    const Case cases[] = {
        {"[10,0:4]", {{1, 10}, {0, 4}}},
        {"[5]", {{1, 5}}},
        {"[-1:3]", {}}, // a negative lower bound stops the parse
        {"", {}},
        {"[2:9,1:1000000]", {{2, 9}, {1, 1000000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TDomainTypeEditor::ParseDimensions(QString::fromLatin1(c.text)), c.rows);
        if (!c.rows.isEmpty()) {
            // Writing leaves out a lower bound of 1, so 1:1000000 comes back as plain 1000000 and
            // the expected text is adjusted for that. Rows that parse to nothing are skipped, as
            // [-1:3] can't be rebuilt from an empty list.
            EXPECT_EQ(TDomainTypeEditor::DimensionsText(c.rows).toStdString(),
                      QString::fromLatin1(c.text).replace("1:1000000", "1000000").toStdString());
        }
    }
    EXPECT_EQ(TDomainTypeEditor::DimensionsText({}).toStdString(), "");
}

namespace {

// Both message handlers append to infos, so an empty list proves that neither an information nor
// an error was shown. The forms are locals of the test bodies and are therefore destroyed before
// db, which belongs to the fixture.
class DomainEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("Offline");
        db->SetOffline(true);
        db->SetServerIdentity(skFirebird, 3.0);
        db->SetIsArgOfColumnSupported(true);
        SubEditorDialogs().Information = [this](const QString& text) { infos << text; };
        SubEditorDialogs().Error = [this](const QString& text) { infos << text; };
    }
    // The handlers capture the fixture, which is destroyed after each test. Resetting them here
    // keeps a later test from calling into an object that is gone.
    void TearDown() override { SubEditorDialogs() = {}; }
    // The properties are set under mstRefreshing and the modifications are cleared afterwards, so
    // the domain looks like one read from a database and not like one being edited. That is what
    // PrepareEditObject expects to find by name.
    TIFDomain* AddDomain(const char* name, TIFFieldType type, const char* dimensions = "")
    {
        auto* domains = qobject_cast<TIFDomains*>(db->GetObjectCollection(ifobDomain));
        TIFDomain* domain = domains->Add();
        domain->SetStateFlag(mstRefreshing, true);
        domain->SetName(name);
        domain->GetDataType()->SetDataType(type);
        domain->GetDataType()->SetDimensions(dimensions);
        domain->SetStateFlag(mstRefreshing, false);
        domain->ClearModifications(false);
        return domain;
    }
    std::unique_ptr<TfmModalDomainView> Form()
    {
        return std::unique_ptr<TfmModalDomainView>(CreateForm<TfmModalDomainView>());
    }
    void SelectType(TfmModalDomainView* form, TIFFieldType type)
    {
        TcxComboBox* combo = form->TypeEditor()->cbType;
        // The entry is found by the type stored as its data, not by its caption or position.
        // Changing the index runs the editor's own handlers, as a user's choice would; choosing
        // the type that is already current would signal nothing.
        combo->setCurrentIndex(combo->findData(int(type)));
    }

    std::unique_ptr<TIFDatabase> db;
    QStringList infos;
};

} // namespace

TEST_F(DomainEditor, TheTypeSetsItsControlsAndTheWorkingType)
{
    auto form = Form();
    form->PrepareNewObject("NEW_DOMAIN", db.get());
    TDomainTypeEditor* type = form->TypeEditor();
    EXPECT_EQ(type->cbType->currentText().toStdString(), "SMALLINT");
    struct Case {
        TIFFieldType type;
        bool size, scale, charset;
        int sizeValue, scaleValue;
        const char* sizeCaption;
    };
    // One form goes through the types in this order, so each step also checks that the settings of
    // the type before it are undone. The scale box, for example, is off for VARCHAR, on for BLOB
    // and NUMERIC, and off again for INTEGER.
    for (const Case& c : {Case{ibftVarchar, true, false, true, 20, 0, "Length"},
                          Case{ibftBlob, true, true, false, 80, 0, "Segment size"},
                          Case{ibftNumeric, true, true, false, 12, 2, "Precision"},
                          Case{ibftInteger, false, false, false, 0, 0, nullptr}}) {
        SCOPED_TRACE(int(c.type));
        SelectType(form.get(), c.type);
        EXPECT_EQ(type->edSize->isEnabled(), c.size);
        EXPECT_EQ(type->edScale->isEnabled(), c.scale);
        EXPECT_EQ(type->cbCharSet->isEnabled(), c.charset);
        EXPECT_EQ(type->FieldData()->DataType(), c.type);
        // The INTEGER row has a null caption, which must not reach the string comparison; its size
        // box is disabled, so this condition skips it.
        if (c.size) {
            EXPECT_EQ(type->edSize->value(), c.sizeValue);
            EXPECT_EQ(type->edScale->value(), c.scaleValue);
            EXPECT_EQ(type->laSize->text().toStdString(), c.sizeCaption);
        }
    }
    // NUMERIC: the scale follows the precision and is stored negative.
    SelectType(form.get(), ibftNumeric);
    type->edSize->setValue(18);
    type->edScale->setValue(4);
    EXPECT_EQ(type->FieldData()->Precision(), 18);
    EXPECT_EQ(type->FieldData()->Scale(), -4);
    // The scale can't exceed the precision. Lowering the precision to 3 while the scale is 4 pulls
    // the scale box down to 3, and the stored scale follows from -4 to -3.
    type->edSize->setValue(3);
    EXPECT_EQ(type->edScale->value(), 3);
    EXPECT_EQ(type->FieldData()->Scale(), -3);
    // BLOB sub-type 1 takes a character set and a default text.
    SelectType(form.get(), ibftBlob);
    EXPECT_FALSE(form->frmDomainDefault->FrameEnabled());
    type->edScale->setValue(1);
    EXPECT_TRUE(type->cbCharSet->isEnabled());
    EXPECT_TRUE(form->frmDomainDefault->FrameEnabled());
}

TEST_F(DomainEditor, ArrayActionsAddMoveAndRefuseTheSeventeenth)
{
    auto form = Form();
    form->PrepareNewObject("NEW_DOMAIN", db.get());
    TDomainTypeEditor* type = form->TypeEditor();
    SelectType(form.get(), ibftInteger);
    ASSERT_TRUE(type->aAddDimension->isEnabled());
    type->aAddDimension->trigger();
    type->aAddDimension->trigger();
    EXPECT_EQ(type->GetDimensionsText().toStdString(), "[2,2]");
    // Column 1 holds the lower bound and column 2 the upper. An upper bound of 3 lies below the
    // lower bound 5, so RowEdited raises it to 6, one above the lower, and the row reads 5:6.
    type->tlArray->Items(1)->SetTexts(1, "5");
    type->tlArray->Items(1)->SetTexts(2, "3");
    type->RowEdited(type->tlArray->Items(1));
    EXPECT_EQ(type->GetDimensionsText().toStdString(), "[2,5:6]");
    // The move works on the focused row. Afterwards the first column is numbered afresh, so the
    // row that was second now shows 1, and the working type's dimensions change along with the
    // grid.
    type->tlArray->SetFocusedNode(type->tlArray->Items(1));
    type->aUpDimension->trigger();
    EXPECT_EQ(type->GetDimensionsText().toStdString(), "[5:6,2]");
    EXPECT_EQ(type->tlArray->Items(0)->Texts(0).toStdString(), "1");
    EXPECT_EQ(type->FieldData()->Dimensions().toStdString(), "[5:6,2]");
    // A row dragged onto another takes its place; onto itself it is refused.
    TcxTreeList* grid = type->tlArray;
    bool accept = false;
    grid->OnDragOverNodes(grid, {grid->Items(0)}, grid->Items(0), accept);
    EXPECT_FALSE(accept);
    grid->OnDragOverNodes(grid, {grid->Items(0)}, grid->Items(1), accept);
    ASSERT_TRUE(accept);
    // The earlier actions have already marked the form as modified. The mark is cleared so that
    // finding it again below can come from the drop alone.
    form->SetModified(false);
    grid->OnMoveTo(grid, {grid->Items(0)}, grid->Items(1));
    EXPECT_EQ(type->GetDimensionsText().toStdString(), "[2,5:6]");
    EXPECT_EQ(type->FieldData()->Dimensions().toStdString(), "[2,5:6]");
    EXPECT_EQ(grid->Items(0)->Texts(0).toStdString(), "1");
    EXPECT_TRUE(form->IsModified());
    // An array takes no default.
    EXPECT_FALSE(form->frmDomainDefault->FrameEnabled());
    // Fourteen more rows bring the two up to the limit, and no message may appear on the way. The
    // action stays enabled at 16, since triggering a disabled one would do nothing and the message
    // could not appear.
    while (type->tlArray->Count() < TDomainTypeEditor::MaxDimensions)
        type->aAddDimension->trigger();
    EXPECT_TRUE(infos.isEmpty());
    type->aAddDimension->trigger();
    EXPECT_EQ(type->tlArray->Count(), 16);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0].toStdString(), "Number of array dimensions can't exceed 16.");
    // BLOB removes the rows and makes the grid read-only.
    SelectType(form.get(), ibftBlob);
    EXPECT_EQ(type->tlArray->Count(), 0);
    EXPECT_FALSE(type->aAddDimension->isEnabled());
    EXPECT_FALSE(type->tlArray->Editing());
}

TEST_F(DomainEditor, AnExistingArrayDomainOpensLocked)
{
    // An array domain that exists has its type, dimensions and array actions locked, while its
    // name and NOT NULL can still be changed. Loading it must not count as an edit, so the form
    // opens unmodified.
    AddDomain("ARR", ibftInteger, "[10,0:4]");
    auto form = Form();
    form->PrepareEditObject("ARR", db.get());
    TDomainTypeEditor* type = form->TypeEditor();
    EXPECT_EQ(type->tlArray->Count(), 2);
    EXPECT_EQ(type->GetDimensionsText().toStdString(), "[10,0:4]");
    EXPECT_FALSE(type->tlArray->Editing());
    EXPECT_FALSE(type->cbType->isEnabled());
    EXPECT_FALSE(type->gbType->isEnabled());
    EXPECT_FALSE(type->aAddDimension->isEnabled());
    EXPECT_TRUE(form->edName->isEnabled());
    EXPECT_TRUE(form->chNotNull->isEnabled());
    EXPECT_FALSE(form->IsModified());
}

TEST_F(DomainEditor, AnExistingDomainsCollationAndSubtypeLockOnFirebird3)
{
    AddDomain("B", ibftBlob);
    AddDomain("V", ibftVarchar);
    // The same checks run on both domains, but they carry weight on different ones: the scale box
    // holds the sub-type for the BLOB and is off for a VARCHAR anyway, while the collation matters
    // for the VARCHAR. The type itself stays open, unlike that of an array.
    for (const char* name : {"B", "V"}) {
        SCOPED_TRACE(name);
        auto form = Form();
        form->PrepareEditObject(name, db.get());
        TDomainTypeEditor* type = form->TypeEditor();
        EXPECT_FALSE(type->cbCollate->isEnabled());
        EXPECT_FALSE(type->edScale->isEnabled());
        EXPECT_TRUE(type->cbType->isEnabled());
    }
}
