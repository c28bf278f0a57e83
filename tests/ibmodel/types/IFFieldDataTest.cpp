/*
 * Checks TIFFieldData, the description of a column's type: its size, scale, sub-type, dimensions
 * and character set. Setters adjust dependent values and record a short key for each kind of
 * change, which the tests read through Keys. ClearChanges(false) sets a new baseline, so tests
 * call it before the step whose changes they want to see. The database given to the constructor
 * must outlive the description and also steers it, through its refreshing state, definition
 * options and default character set.
 */
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Dialect 3 and Firebird 3.0 are fixed here so that type names and defaults come out the same in
// every test.
std::unique_ptr<TIFDatabase> OfflineDatabase()
{
    auto db = std::unique_ptr<TIFDatabase>(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetOffline(true);
    db->SetOfflineSQLDialect(3);
    db->SetServerIdentity(2, 3.0);
    return db;
}

// Returns the keys in the order they were recorded, so comparisons with it check the order as
// well.
QStringList Keys(const TIFFieldData& data)
{
    QStringList keys;
    for (int32_t i = 0; i < data.Changes().Count(); ++i)
        keys.append(data.Changes().Item(i)->Text);
    return keys;
}

} // namespace

TEST(IFFieldData, NewDescriptionAndTypeSideEffects)
{
    auto db = OfflineDatabase();
    TIFFieldData data(db.get());
    EXPECT_EQ(data.DataType(), ibftUnknown);
    EXPECT_EQ(data.CharacterSetID(), -1);
    EXPECT_FALSE(data.IsModified());

    // Choosing NUMERIC sets sub-type 1 by itself, hence the second key "ST" from a single call.
    data.SetDataType(ibftNumeric);
    EXPECT_EQ(data.SubType(), 1);
    EXPECT_EQ(Keys(data), QStringList({"DT", "ST"}));

    data.SetDataType(ibftBlob);
    data.SetSubType(1);
    // Segment sizes are capped at 65535, so 70000 is cut down instead of wrapping around.
    data.SetSegmentSize(70000);
    EXPECT_EQ(data.SegmentSize(), 65535u);
    data.SetCharacterSetID(4);
    // Leaving BLOB resets what an INTEGER can't have: the segment size goes to 0 and the character
    // set to -1.
    data.SetDataType(ibftInteger);
    EXPECT_EQ(data.SubType(), 0);
    EXPECT_EQ(data.SegmentSize(), 0u);
    EXPECT_EQ(data.CharacterSetID(), -1);
    // The type was set three times but each key is recorded once, in the order of its first
    // change.
    EXPECT_EQ(Keys(data), QStringList({"DT", "ST", "CSId"}));

    // With true the description still counts as modified; false is what empties the record.
    data.ClearChanges(true);
    EXPECT_TRUE(data.IsModified());
    data.ClearChanges(false);
    EXPECT_FALSE(data.IsModified());

    TIFFieldData blob(db.get());
    // Callers may set the sub-type before the type: switching to BLOB keeps the 1 already there.
    blob.SetSubType(1);
    blob.SetDataType(ibftBlob);
    EXPECT_EQ(blob.SubType(), 1);
    blob.SetDataType(ibftDate);
    EXPECT_EQ(blob.SubType(), -1);
}

TEST(IFFieldData, SizeSetsCharacterLengthByType)
{
    auto db = OfflineDatabase();
    TIFFieldData data(db.get());
    data.SetDataType(ibftVarchar);
    // For a character type the size also becomes the character length; for other types, as below,
    // that length goes back to -1.
    data.SetSize(20);
    EXPECT_EQ(data.CharacterLen(), 20);
    data.SetDataType(ibftInteger);
    data.SetSize(4);
    EXPECT_EQ(data.CharacterLen(), -1);
}

TEST(IFFieldData, DimensionsCompareInNormalForm)
{
    // A single bound means 1 up to that number, so "[5]" becomes "[1:5]". Parts that can't be read
    // are dropped, and when nothing usable is left, as with "[0]", the result is empty.
    EXPECT_EQ(TIFFieldData::NormalizeDimensions("[5]"), QString("[1:5]"));
    EXPECT_EQ(TIFFieldData::NormalizeDimensions("[5,0:3]"), QString("[1:5,0:3]"));
    EXPECT_EQ(TIFFieldData::NormalizeDimensions("[0:5,x]"), QString("[0:5]"));
    EXPECT_EQ(TIFFieldData::NormalizeDimensions("[0]"), QString());
    EXPECT_EQ(TIFFieldData::NormalizeDimensions(""), QString());

    auto db = OfflineDatabase();
    TIFFieldData data(db.get());
    data.SetDataType(ibftInteger);
    data.SetDimensions("[5]");
    data.ClearChanges(false);
    // "[5]" and "[1:5]" describe the same array, so nothing is recorded and the first spelling
    // stays.
    data.SetDimensions("[1:5]");
    EXPECT_FALSE(data.IsModified());
    EXPECT_EQ(data.Dimensions(), QString("[5]"));
    data.SetDimensions("[0:5]");
    // A real change of dimensions is recorded under the type key, not under one of its own.
    EXPECT_EQ(Keys(data), QStringList({"DT"}));
}

TEST(IFFieldData, NothingRecordedWhileRefreshingOrForANewObject)
{
    auto db = OfflineDatabase();
    TIFFieldData data(db.get());
    // The state is set on the database, not on the description. Values are still stored while it
    // is on, but no change is recorded.
    db->SetStateFlag(mstRefreshing, true);
    data.SetDataType(ibftVarchar);
    data.SetSize(10);
    EXPECT_EQ(data.Size(), 10);
    EXPECT_FALSE(data.IsModified());
    db->SetStateFlag(mstRefreshing, false);

    // A creation entry already covers the whole object, so later setters add nothing and the count
    // stays at 1.
    data.Changes().AddModification(mkCreated, {});
    data.SetSize(12);
    data.SetSubType(3);
    EXPECT_EQ(data.Changes().Count(), 1);
}

TEST(IFFieldData, TypeTextsWithDimensionsAndCharacterSet)
{
    auto db = OfflineDatabase();
    TIFFieldData data(db.get());
    data.SetDataType(ibftInteger);
    data.SetDimensions("[5,0:3]");
    EXPECT_EQ(data.GetTypeName(), QString("INTEGER[5,0:3]"));
    EXPECT_EQ(data.GetBaseTypeName(), QString("INTEGER"));

    TIFFieldData blob(db.get());
    blob.SetDataType(ibftBlob);
    blob.SetSubType(1);
    blob.SetSegmentSize(80);
    // Dimensions are accepted for a BLOB but do not show in its type name.
    blob.SetDimensions("[5]");
    EXPECT_EQ(blob.GetTypeName(), QString("BLOB SUB_TYPE 1"));

    // The offline database's default character set is NONE (server id 0).
    TIFFieldData text(db.get());
    text.SetDataType(ibftVarchar);
    text.SetSize(20);
    text.SetCharacterSetID(0);
    // The column uses the database default, so the CHARACTER SET clause is left out until
    // odoCharsetRequired forces it.
    EXPECT_FALSE(text.GetCharsetRequired());
    EXPECT_EQ(text.GetTypeDefinition(), QString("VARCHAR(20)"));
    db->SetDefinitionOptions(db->DefinitionOptions() | odoCharsetRequired);
    EXPECT_TRUE(text.GetCharsetRequired());
    EXPECT_EQ(text.GetTypeDefinition(), QString("VARCHAR(20) CHARACTER SET NONE"));
    db->SetDefinitionOptions(db->DefinitionOptions() &
                             ~TObjectDefinitionOptions(odoCharsetRequired));
    // Id 4 is UTF8, which differs from the default NONE, so the clause is needed even with the
    // option off.
    text.SetCharacterSetID(4);
    EXPECT_TRUE(text.GetCharsetRequired());
    EXPECT_EQ(text.GetTypeDefinition(), QString("VARCHAR(20) CHARACTER SET UTF8"));
    EXPECT_TRUE(text.UpdateCharsetRequired(true));
}

TEST(IFFieldData, AssignmentModes)
{
    auto db = OfflineDatabase();
    TIFFieldData source(db.get());
    source.SetDataType(ibftNumeric);
    source.SetSize(8);
    source.SetPrecision(15);
    source.SetScale(-2);

    TIFFieldData plain(db.get());
    // Copies the values without their change record, so the target stays unmodified.
    plain.Assign(&source);
    EXPECT_EQ(plain.GetTypeName(), QString("NUMERIC(15, 2)"));
    EXPECT_FALSE(plain.IsModified());
    EXPECT_TRUE(plain.SameType(&source));

    TIFFieldData withChanges(db.get());
    // Copies the recorded keys as well, and the mode is back at famPlain once the call ends.
    withChanges.AssignWithChanges(&source);
    EXPECT_EQ(Keys(withChanges), Keys(source));
    EXPECT_EQ(withChanges.AssignMode(), TIFFieldData::famPlain);

    // Built with the same values as source and then cleared, so it differs from wider in precision
    // alone.
    TIFFieldData setters(db.get());
    setters.SetDataType(ibftNumeric);
    setters.SetSize(8);
    setters.SetPrecision(15);
    setters.SetScale(-2);
    setters.ClearChanges(false);
    TIFFieldData wider(db.get());
    wider.Assign(&source);
    wider.SetPrecision(18);
    wider.ClearChanges(false);
    // Each value goes through its setter, which records nothing when the value is equal. Only the
    // step from 15 to 18 leaves a key, and precision is recorded as a type change.
    setters.AssignThroughSetters(&wider);
    EXPECT_EQ(Keys(setters), QStringList({"DT"}));
    EXPECT_FALSE(setters.SameType(&source));

    // An object of another class is refused with an exception, and the failed call must not leave
    // the assignment mode changed.
    TPersistent other;
    EXPECT_ANY_THROW(plain.Assign(&other));
    EXPECT_EQ(plain.AssignMode(), TIFFieldData::famPlain);
}
