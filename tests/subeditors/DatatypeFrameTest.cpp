// The data type frame over an offline database with fake parameters: the three panels,
// the written type per server, the inheritance modes and the collation rules.
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBViews.h"
#include "shell/TolvBaseF.h"
#include "subeditors/DatatypeEditFm.h"
#include "subeditors/DomainTypeFm.h"
#include "subeditors/ParamDefValueFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// An offline database answers as a current server; a registered one that is not connected
// answers by its cached identity.
std::unique_ptr<TIFDatabase> MakeDatabase(int kind, double version, bool offline = true)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("Offline");
    db->SetOffline(offline);
    db->SetServerIdentity(kind, version);
    db->SetIsParamCollationSupported(true);
    db->SetIsParamDefaultSupported(true);
    return db;
}

} // namespace

// Each row runs WriteExplicitDataType() with one length and scale pair and checks which fields of
// the data object receive them. The meaning of the pair depends on the type: digits and scale for
// NUMERIC and DECIMAL, characters for VARCHAR, segment size and sub type for BLOB.
TEST(DatatypeWrite, SizesFollowTheServer)
{
    auto firebird = MakeDatabase(skFirebird, 3.0);
    // Not offline, because an offline database would answer as a current server and the InterBase
    // 5 rules could not be seen. The assertion below stops the test if the cached identity is not
    // used.
    auto interbase5 = MakeDatabase(skInterBase, 5.0, false);
    ASSERT_FALSE(interbase5->SupportsDialects());
    struct Case {
        TIFDatabase* db;
        TIFFieldType type;
        int length, scale;
        int precision, size, characterLen, segment, subType, storedScale;
    };
    // A scale is stored negated, so NUMERIC(12,2) ends with -2. Firebird keeps the 12 as
    // precision. InterBase 5 keeps a precision of 0 and a byte size that grows with the digits: 4
    // digits take 2 bytes, 9 take 4 and 12 take 8. For the BLOB row, 80 and 1 become segment size
    // and sub type, and the stored scale stays 0.
    const Case cases[] = {
        {firebird.get(), ibftNumeric, 12, 2, 12, 0, 0, 0, 0, -2},
        {interbase5.get(), ibftNumeric, 12, 2, 0, 8, 0, 0, 0, -2},
        {interbase5.get(), ibftDecimal, 4, 1, 0, 2, 0, 0, 0, -1},
        {interbase5.get(), ibftDecimal, 9, 0, 0, 4, 0, 0, 0, 0},
        {firebird.get(), ibftVarchar, 30, 0, 0, 0, 30, 0, 0, 0},
        {interbase5.get(), ibftVarchar, 30, 0, 0, 30, 0, 0, 0, 0},
        {firebird.get(), ibftBlob, 80, 1, 0, 0, 0, 80, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " on " + std::to_string(c.db->GetServerKind()));
        TIFFieldData data;
        WriteExplicitDataType(&data, c.db, c.type, c.length, c.scale, -1, {});
        EXPECT_EQ(data.DataType(), c.type);
        EXPECT_EQ(data.Precision(), c.precision);
        // A zero in the size or characterLen column means that the row makes no claim about that
        // field. Precision, segment size and scale are compared in every row, so there a zero is a
        // real expectation.
        if (c.size) {
            EXPECT_EQ(data.Size(), c.size);
        }
        if (c.characterLen) {
            EXPECT_EQ(data.CharacterLen(), c.characterLen);
        }
        EXPECT_EQ(int(data.SegmentSize()), c.segment);
        if (c.type == ibftBlob) {
            EXPECT_EQ(data.SubType(), c.subType);
        }
        EXPECT_EQ(data.Scale(), c.storedScale);
        EXPECT_EQ(data.CharacterSetID(), -1);
    }
    // Stored as 8 bytes without a precision, it loads back as 15 on InterBase 5.
    EXPECT_EQ(PrecisionOfStorageSize(8, interbase5.get()), 15);
    // The same 8 bytes give 18 digits here and 15 on InterBase 5, so the result depends on the
    // server as well as on the size. The smaller sizes follow the whole decimal digits an integer
    // can hold: 4 bytes reach 2147483647, hence 9 digits, and 2 bytes reach 32767, hence 4.
    EXPECT_EQ(PrecisionOfStorageSize(8, firebird.get()), 18);
    EXPECT_EQ(PrecisionOfStorageSize(4, firebird.get()), 9);
    EXPECT_EQ(PrecisionOfStorageSize(2, firebird.get()), 4);
}

namespace {

// Gives each test a fresh Firebird 3.0 database with one VARCHAR(40) domain and one view with an
// INTEGER column, so there is something to choose in both the domain panel and the column panel.
class DatatypeFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = MakeDatabase(skFirebird, 3.0);
        auto* domains = qobject_cast<TIFDomains*>(db->GetObjectCollection(ifobDomain));
        domain = domains->Add();
        // The domain is named and typed while mstRefreshing is up, and the flag is lowered again
        // straight afterwards. The view's column below is filled in the same way.
        domain->SetStateFlag(mstRefreshing, true);
        domain->SetName("D_NAME");
        domain->GetDataType()->SetDataType(ibftVarchar);
        domain->GetDataType()->SetCharacterLen(40);
        domain->SetStateFlag(mstRefreshing, false);
        auto* views = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobView));
        view = qobject_cast<TIFView*>(views->Add());
        view->SetName("V");
        TIFField* column = view->GetFields()->Add();
        column->SetStateFlag(mstRefreshing, true);
        column->SetName("COL");
        column->FieldType()->SetDataType(ibftInteger);
        column->SetStateFlag(mstRefreshing, false);
        db->ClearModifications(false);
        // The hook collects message texts in the fixture. It captures this, so it must not outlive
        // the test; TearDown() replaces the whole set of hooks with an empty one.
        SubEditorDialogs().ErrorWithDetails = [this](const QString& text, const QString&) { errors << text; };
    }
    void TearDown() override { SubEditorDialogs() = {}; }
    // The caller owns the frame, which works on the fixture's database. Tests keep it in a local
    // variable, so it is destroyed before db.
    std::unique_ptr<TDatatypeEditFrame> Frame()
    {
        std::unique_ptr<TDatatypeEditFrame> frame(CreateForm<TDatatypeEditFrame>());
        frame->SetDatabase(db.get());
        return frame;
    }

    std::unique_ptr<TIFDatabase> db;
    // The domain and the view belong to collections of db. These pointers are only for comparing
    // with what the frame reports as chosen and are not deleted here.
    TIFDomain* domain = nullptr;
    TIFView* view = nullptr;
    QStringList errors;
};

} // namespace

TEST_F(DatatypeFrame, TheThreePanelsFollowTheBasedOnItem)
{
    auto frame = Frame();
    TIFInputParameter parameter;
    parameter.GetDataType()->SetDataType(ibftInteger);
    frame->ShowItem(&parameter);
    EXPECT_EQ(frame->gbBasedOn->ItemIndex(), 0);
    // isHidden() reports the panel's own state. isVisible() would also be false whenever a parent
    // is not on screen, so it could not tell the panels apart in a frame that is never shown.
    EXPECT_FALSE(frame->paDataType->isHidden());
    EXPECT_TRUE(frame->paDomain->isHidden());
    EXPECT_EQ(frame->cbType->currentText().toStdString(), "INTEGER");
    // The frame starts on item 0, so the order 1, 2, 0 makes every pass a real change and also
    // covers the way back to the explicit type.
    for (int item : {1, 2, 0}) {
        frame->gbBasedOn->SetItemIndex(item);
        frame->gbBasedOnPropertiesChange(true);
        EXPECT_EQ(!frame->paDataType->isHidden(), item == 0);
        EXPECT_EQ(!frame->paDomain->isHidden(), item == 1);
        EXPECT_EQ(!frame->paColumn->isHidden(), item == 2);
        // Each panel has its own collation combo, and GetCollationCombo() has to follow the item.
        // Otherwise a collation would be read from a panel the user cannot see.
        EXPECT_EQ(frame->GetCollationCombo(), item == 1   ? frame->cbDomCollate
                                              : item == 2 ? frame->cbColCollate
                                                          : frame->cbCollate);
    }
    // Lists: the domain, then the tables and views.
    EXPECT_GE(frame->tlcDomain->findText("D_NAME"), 0);
    EXPECT_GE(frame->tlcTable->findText("V"), 0);
}

TEST_F(DatatypeFrame, ADomainWithFullInheritanceAndAViewColumn)
{
    auto frame = Frame();
    TIFInputParameter parameter;
    frame->ShowItem(&parameter);
    frame->gbBasedOn->SetItemIndex(1);
    frame->gbBasedOnPropertiesChange(true);
    // Setting the index is enough here: the combo's own change signal leads to the chosen domain,
    // the edit button and the info text checked below.
    frame->tlcDomain->setCurrentIndex(frame->tlcDomain->findText("D_NAME"));
    EXPECT_EQ(frame->ChosenDomain(), domain);
    EXPECT_TRUE(frame->buEditDomain->isEnabled());
    EXPECT_TRUE(frame->laDomainInfo->text().contains("VARCHAR(40)")) << frame->laDomainInfo->text().toStdString();
    ASSERT_TRUE(frame->chTypeOf->isEnabled());
    frame->chTypeOf->setChecked(true);
    // ApplyToItem() writes three things together: the ancestor's name, the inheritance mode and a
    // data type taken from the domain. With chTypeOf checked the mode is ifimDirectDomain.
    ASSERT_TRUE(frame->ApplyToItem());
    EXPECT_EQ(parameter.GetAncestor().toStdString(), "D_NAME");
    EXPECT_EQ(parameter.GetInheritanceMode(), ifimDirectDomain);
    EXPECT_EQ(parameter.GetDataType()->DataType(), ibftVarchar);

    frame->gbBasedOn->SetItemIndex(2);
    frame->gbBasedOnPropertiesChange(true);
    // The relation must be chosen before the column, because the field list holds the columns of
    // the chosen relation. The assertions stop the test if V or COL was not found.
    frame->tlcTable->setCurrentIndex(frame->tlcTable->findText("V"));
    ASSERT_EQ(frame->ChosenRelation(), view);
    ASSERT_GE(frame->tlcField->findText("COL"), 0) << frame->tlcField->count();
    frame->tlcField->setCurrentIndex(frame->tlcField->findText("COL"));
    ASSERT_NE(frame->ChosenColumn(), nullptr);
    ASSERT_TRUE(frame->ApplyToItem());
    // A column ancestor is written as relation and column joined by a dot. The same parameter held
    // D_NAME and VARCHAR before, so this also shows that nothing of the domain choice is left
    // over.
    EXPECT_EQ(parameter.GetAncestor().toStdString(), "V.COL");
    EXPECT_EQ(parameter.GetInheritanceMode(), ifimColumnImitation);
    EXPECT_EQ(parameter.GetDataType()->DataType(), ibftInteger);

    // Without a chosen column the item stays as it was.
    frame->tlcField->setCurrentIndex(-1);
    frame->cbFieldPropertiesChange();
    TIFInputParameter other;
    // KEEP is a marker: any write by the refused ApplyToItem() call would replace it. With index
    // -1 no domain is chosen, so the call returns false and the item is left alone.
    other.SetAncestor("KEEP");
    frame->ShowItem(&other);
    frame->gbBasedOn->SetItemIndex(1);
    frame->tlcDomain->setCurrentIndex(-1);
    frame->cbDomainPropertiesChange();
    EXPECT_FALSE(frame->ApplyToItem());
    EXPECT_EQ(other.GetAncestor().toStdString(), "KEEP");
}

TEST_F(DatatypeFrame, ASystemAncestorShowsTheExplicitTypeAndCollationsNeedTheServer)
{
    auto frame = Frame();
    TIFInputParameter parameter;
    // The mode says domain, but an ancestor with the RDB$ prefix of system objects is shown as an
    // explicit type, so the frame opens on item 0 and not on the domain panel.
    parameter.SetAncestor("RDB$DESCRIPTION");
    parameter.SetInheritanceMode(ifimDirectDomain);
    parameter.GetDataType()->SetDataType(ibftBlob);
    parameter.GetDataType()->SetSubType(1);
    parameter.GetDataType()->SetSegmentSize(80);
    frame->ShowItem(&parameter);
    EXPECT_EQ(frame->gbBasedOn->ItemIndex(), 0);
    EXPECT_EQ(frame->cbType->currentText().toStdString(), "BLOB");
    // For a BLOB the scale editor carries the sub type, so it shows the 1 set above. Sub type 1 is
    // text, which is why a character set can be chosen.
    EXPECT_EQ(frame->edScale->value(), 1);
    EXPECT_TRUE(frame->cbCharSet->isEnabled());

    // Support is switched off before the second frame is created, so that frame works with the
    // reduced server from the start.
    db->SetIsParamCollationSupported(false);
    auto plain = Frame();
    TIFInputParameter typed;
    typed.GetDataType()->SetDataType(ibftVarchar);
    typed.GetDataType()->SetCharacterLen(10);
    typed.SetCollateID(3);
    typed.SetNotNull(true);
    plain->ShowItem(&typed);
    // Each panel has its own NOT NULL box. The parameter is NOT NULL, yet none of the boxes may
    // offer that as an active, checked choice when the server lacks support.
    for (QCheckBox* box : {plain->chNotNull, plain->chDomNotNull, plain->chColNotNull})
        EXPECT_FALSE(box->isEnabled() && box->isChecked());
    EXPECT_FALSE(plain->chNotNull->isEnabled());
    ASSERT_TRUE(plain->ApplyToItem());
    // Applying clears the collation: the 3 set above becomes -1, so an ID the server cannot use
    // does not stay in the parameter.
    EXPECT_EQ(typed.GetCollateID(), -1);
}
