// The memory dataset: structure, copies of export sources, labels and its stream.
#include "platform/db/MemData.h"

#include <QBuffer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include "tests/platform/db/QtPrinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Values are a pure function of kind and row, so the same call fills a dataset and later tells
// what a copy must hold. Rows 0 and 1 give n = 1 and 2.
QVariant sampleValue(TFieldType t, int row)
{
    if (row == 2)
        return QVariant(); // the last row is all NULL
    const int n = row + 1;
    switch (t) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        // Row 1 is NULL as well, so a text column holds one value followed by two NULLs. The
        // umlauts show whether non-ASCII text survives.
        return row == 1 ? QVariant() : QVariant(QStringLiteral("text äö %1").arg(n));
    case ftSmallint:
        // Gives -32767 and -32766, next to the lower end of a signed 16-bit integer.
        return -32768 + n;
    case ftInteger:
    case ftAutoInc:
        // Row 1 gives 2147483602, still below the int maximum of 2147483647, so the addition
        // cannot overflow.
        return 2147483600 + n;
    case ftWord:
        // 65531 and 65532 fit an unsigned 16-bit value but would turn negative in a signed one.
        return 65530 + n;
    case ftLargeint:
        // A double cannot tell neighbouring integers of this size apart, so a detour through
        // floating point would lose n.
        return qlonglong(9000000000000000000LL) + n;
    case ftBoolean:
        return n % 2 == 0;
    case ftFloat:
        return 1.0 / 3.0 * n;
    case ftCurrency:
        return 12.3456 * n;
    case ftBCD:
    case ftFMTBcd:
        // For n = 1 the text "-123456789012.1" has 15 characters and is padded to 17, giving
        // "-123456789012.100". That fits the scale of 4 and precision of 18 set in fillAllKinds.
        return QVariant::fromValue(TDecimal::FromString(
            QStringLiteral("-123456789012.%1").arg(n).leftJustified(17, QLatin1Char('0'))));
    case ftDate:
        return QVariant::fromValue(TSQLTimeStamp{40000 + n, 0});
    case ftTime:
        return QVariant::fromValue(TSQLTimeStamp{0, 123456789u + uint32_t(n)});
    case ftDateTime:
    case ftTimeStamp:
        return QVariant::fromValue(TSQLTimeStamp{45000 + n, 1234u + uint32_t(n)});
    case ftBytes:
    case ftVarBytes:
        // The explicit length is needed because the first byte is zero: without it the literal
        // would end there and the array would be empty before n is added.
        return QByteArray("\x00\x01\xFF", 3) + char(n);
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo:
        // 2000 characters are more than the 1023 a string field may hold, and they lie outside
        // Latin-1.
        return QString(2000, QChar(0x416 + n));
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return row == 1 ? QVariant() : QVariant(QByteArray(100000, char(n)));
    case ftGuid:
        // With a one-digit n the text is exactly 38 characters, the size fillAllKinds gives this
        // field.
        return QStringLiteral("{00000000-0000-0000-0000-00000000000%1}").arg(n);
    case ftArray: {
        TVariantArray a;
        a.Bounds = {{1, 2}, {0, 1}};
        // Four values fill two dimensions of two elements each. One of them is an empty variant,
        // so a NULL inside an array is covered too.
        a.Values = {1, 2, QVariant(), n};
        return QVariant::fromValue(a);
    }
    default: // variants
        return QVariant(QStringLiteral("v%1").arg(n));
    }
}

// One field of each kind 1-39, three rows.
void fillAllKinds(TdxMemData& ds)
{
    // Relies on the kinds being consecutive numbers. Each field is named after its number, F1, F2
    // and so on, and that name is how the other helpers find it.
    for (int t = ftString; t <= ftLastFieldType; ++t) {
        TField* f = ds.AddField(QStringLiteral("F%1").arg(t), TFieldType(t), t == ftGuid ? 38 : 0);
        // The GUID field is left out so that it keeps its 38 characters.
        if (IsStringFieldType(TFieldType(t)) && t != ftGuid)
            f->SetSize(40);
        if (t == ftBCD || t == ftFMTBcd) {
            f->SetSize(4);
            f->SetPrecision(18);
        }
        f->SetDisplayLabel(QStringLiteral("Kind %1").arg(FieldTypeName(TFieldType(t))));
        // Every fifth field is hidden, so a copy that makes all fields visible, or none, is
        // noticed.
        f->SetVisible(t % 5 != 0);
        f->SetDisplayWidth(t);
    }
    // The fields must exist before this call. Opening also adds the hidden RecId field, so values
    // are set by field name below and not by position.
    ds.Open();
    for (int row = 0; row < 3; ++row) {
        ds.Append();
        for (int t = ftString; t <= ftLastFieldType; ++t)
            ds.FieldByName(QStringLiteral("F%1").arg(t))->SetValue(sampleValue(TFieldType(t), row));
        ds.Post();
    }
}

// Walks both datasets in step and leaves both cursors at the end, so a caller that needs its
// position must check it beforehand. A failed ASSERT here ends only this helper, not the calling
// test.
void expectSameData(TdxMemData& a, TdxMemData& b)
{
    // The loop tests only a.Eof(), so equal counts are what keep b from running out of records
    // first.
    ASSERT_EQ(a.RecordCount(), b.RecordCount());
    a.First();
    b.First();
    for (int row = 0; !a.Eof(); ++row, a.Next(), b.Next()) {
        for (int t = ftString; t <= ftLastFieldType; ++t) {
            const QString name = QStringLiteral("F%1").arg(t);
            TField* fa = a.FieldByName(name);
            TField* fb = b.FieldByName(name);
            EXPECT_EQ(fa->Value(), fb->Value()) << name.toStdString() << " row " << row;
            // Comparing the two datasets alone would miss a value that both hold wrongly, so the
            // expected value is computed again.
            EXPECT_EQ(fa->Value(), sampleValue(TFieldType(t), row))
                << name.toStdString() << " row " << row;
            EXPECT_EQ(fa->DisplayText(), fb->DisplayText()) << name.toStdString();
            EXPECT_EQ(fa->DisplayLabel(), fb->DisplayLabel());
            EXPECT_EQ(fa->Visible(), fb->Visible());
            EXPECT_EQ(fa->DataType(), fb->DataType());
        }
    }
}

} // namespace

TEST(ds_mem, CopyOfEveryKindKeepsValuesLabelsAndVisibility)
{
    TdxMemData source;
    fillAllKinds(source);
    ASSERT_NE(source.RecIdField(), nullptr);
    EXPECT_FALSE(source.RecIdField()->Visible());
    // One more than the number of kinds, for RecId.
    EXPECT_EQ(source.FieldCount(), ftLastFieldType + 1);
    // Stands on the second of three records, so that a copy which leaves the cursor at either end
    // is detected by the bookmark and RecNo checks.
    source.First();
    source.Next();
    const TDataSet::TBookmark mark = source.GetBookmark();
    int scrolls = 0;
    // Counts the scroll events raised by the copy. The count is read before expectSameData, which
    // moves the cursor itself.
    source.AfterScroll.Add([&](TDataSet&) { ++scrolls; });

    TdxMemData* copy = nullptr;
    ASSERT_TRUE(MakeExportDataSet(&source, true, false, false, false, copy));
    // The dataset comes back through the last argument and the caller has to delete it.
    std::unique_ptr<TdxMemData> owned(copy);
    EXPECT_FALSE(source.ControlsDisabled()); // DisableControls nesting balanced
    EXPECT_EQ(source.GetBookmark(), mark);   // the current record came back
    EXPECT_EQ(source.RecNo(), 2);
    EXPECT_GT(scrolls, 0);
    EXPECT_EQ(copy->FieldCount(), source.FieldCount()); // its own RecId, not the source's
    EXPECT_EQ(CountVisibleFields(copy), CountVisibleFields(&source));
    expectSameData(source, *copy);

    // The aliases are the same operation.
    TdxMemData* second = nullptr;
    // This is a copy of the copy, compared with the first source, so a loss that shows only on a
    // second pass is found as well.
    ASSERT_TRUE(CopyToMemoryDataSet(copy, true, false, false, false, second));
    std::unique_ptr<TdxMemData> owned2(second);
    expectSameData(source, *second);
    TdxMemData* none = nullptr;
    // A null source is reported by the return value, not by an exception.
    EXPECT_FALSE(CopyToMemData(nullptr, true, false, false, none));
}

TEST(ds_mem, StreamRoundTrip)
{
    TdxMemData source;
    fillAllKinds(source);
    QTemporaryDir dir;
    const QString file = dir.filePath("mem.dat");
    source.SaveToFile(file);
    TdxMemData loaded;
    // The receiving dataset has no fields of its own: structure, labels and visibility all have to
    // come from the file.
    loaded.LoadFromFile(file);
    expectSameData(source, loaded);
    // Appending after a load continues the record numbers.
    loaded.AppendRecord({});
    // The loaded records use the numbers 1 to 3, so the next one gets 4.
    EXPECT_EQ(loaded.RecIdField()->AsInteger(), 4);

    QByteArray junk("not a dataset");
    QBuffer buffer(&junk);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(loaded.LoadFromStream(buffer), EDatabaseError);
}

// A file that cannot be opened fails with its name, for loading and for saving, and the
// dataset keeps what it held.
TEST(ds_mem, UnopenableFilesFailWithTheirNames)
{
    TdxMemData data;
    fillAllKinds(data);
    QTemporaryDir dir;
    // The directory "none" is never created, so the same path fails both for reading and for
    // writing.
    const QString missing = dir.filePath("none/mem.dat");
    const struct {
        bool save;
        const char* message;
    } cases[] = {{false, "Cannot open file"}, {true, "Cannot create file"}};
    for (const auto& c : cases) {
        // For loading, the message has to begin with Cannot open file, the quoted path, a period
        // and a space. What follows is not compared.
        const std::string start =
            QStringLiteral("%1 \"%2\". ").arg(QLatin1String(c.message), missing).toStdString();
        EXPECT_THAT(
            [&] {
                if (c.save)
                    data.SaveToFile(missing);
                else
                    data.LoadFromFile(missing);
            },
            testing::ThrowsMessage<EDatabaseError>(testing::StartsWith(start)));
    }
    EXPECT_EQ(data.RecordCount(), 3);
}

// Labels are settled from left to right. The third and fourth "Amount" become "Amount 2" and
// "Amount 3", so the last label, "Amount 2" from the start, finds its text taken and becomes
// "Amount 2 2".
TEST(MemData, LabelsAndNamesMadeUnique)
{
    TdxMemData ds;
    for (const char* label : {"Amount", "Name", "Amount", "Amount", "Amount 2"})
        ds.AddField(QStringLiteral("F%1").arg(ds.FieldCount()), ftInteger)->SetDisplayLabel(label);
    MakeDisplayLabelsUnique(&ds);
    QStringList labels;
    for (TField* f : ds.Fields())
        labels << f->DisplayLabel();
    EXPECT_EQ(labels, (QStringList{"Amount", "Name", "Amount 2", "Amount 3", "Amount 2 2"}));

    // The tree list style appends an underscore and counts from 1, while the grid style appends a
    // space and counts from 2. An empty name is replaced by "Column" first and then numbered by
    // the same rules.
    EXPECT_EQ(MakeUniqueFieldName({"Name"}, "Name", TUniqueNameStyle::TreeList), "Name_1");
    EXPECT_EQ(MakeUniqueFieldName({"Name", "Name_1"}, "Name", TUniqueNameStyle::TreeList),
              "Name_2");
    EXPECT_EQ(MakeUniqueFieldName({"Name"}, "Name", TUniqueNameStyle::Grid), "Name 2");
    EXPECT_EQ(MakeUniqueFieldName({}, "", TUniqueNameStyle::Grid), "Column");
    EXPECT_EQ(MakeUniqueFieldName({"Column"}, "", TUniqueNameStyle::TreeList), "Column_1");
}

TEST(MemData, StructureFromDefinitionsAndReplacedFields)
{
    // Fields added one by one are described by FieldDefs once open.
    TdxMemData byFields;
    byFields.AddField("A", ftString, 7);
    byFields.AddField("B", ftBCD)->SetPrecision(12);
    byFields.Open();
    ASSERT_EQ(byFields.FieldDefs().Count(), 3); // with RecId
    TdxMemData fromDefs;
    // Starts at 1 to skip the RecId definition: fromDefs adds its own on opening, which is why it
    // ends with three fields and not four.
    for (int i = 1; i < byFields.FieldDefs().Count(); ++i)
        fromDefs.FieldDefs().Add(byFields.FieldDefs()[i]);
    fromDefs.Open();
    EXPECT_EQ(fromDefs.FieldByName("A")->Size(), 7);
    EXPECT_EQ(fromDefs.FieldByName("B")->Precision(), 12);
    EXPECT_EQ(fromDefs.FieldCount(), 3);

    TdxMemData src;
    src.FieldDefs().Add("NAME", ftString, 2000);
    src.FieldDefs().Add("WNAME", ftWideString, 5000);
    src.FieldDefs().Add("CODE", ftString, 10);
    src.Open();
    EXPECT_EQ(src.FieldByName("CODE")->Size(), 10);
    // The first value stands for RecId, so the texts that follow go to NAME, WNAME and CODE.
    src.AppendRecord({QVariant(), QString(1500, 'x'), QString(10, 'y'), "c"});

    TdxMemData copy;
    copy.CreateFieldsFromDataSet(&src);
    // Text above 1023 characters is a memo.
    EXPECT_EQ(copy.FieldByName("NAME")->DataType(), ftMemo);
    EXPECT_EQ(copy.FieldByName("WNAME")->DataType(), ftWideMemo);
    EXPECT_EQ(copy.FieldByName("CODE")->DataType(), ftString);

    // A replacement keeps label, width, mask, name, visibility, size and position.
    TField* code = copy.FieldByName("CODE");
    code->SetDisplayLabel("Code");
    code->SetDisplayWidth(7);
    code->SetEditMask("999");
    code->SetVisible(false);
    code->setObjectName("memCODE");
    // Read before the swap, since code is not used after it.
    const int index = code->Index();
    TField* wide = CreateField(ftWideString, &copy);
    // The new field has a different type and none of the settings made above, so each value
    // checked below must have been carried over from code.
    copy.ReplaceField(code, wide);
    EXPECT_EQ(wide->Index(), index);
    EXPECT_EQ(wide->FieldName(), "CODE");
    EXPECT_EQ(wide->DisplayLabel(), "Code");
    EXPECT_EQ(wide->DisplayWidth(), 7);
    EXPECT_EQ(wide->EditMask(), "999");
    EXPECT_FALSE(wide->Visible());
    EXPECT_EQ(wide->Size(), 10);
    EXPECT_EQ(wide->objectName(), "memCODE");
    copy.Open();
    copy.LoadFromDataSet(&src);
    EXPECT_EQ(copy.FieldByName("NAME")->AsWideString().size(), 1500);
    EXPECT_EQ(copy.FieldByName("CODE")->AsWideString(), "c");
    // The dataset is open by now, and replacing a field is refused in that state.
    EXPECT_THROW(copy.ReplaceField(wide, CreateField(ftString, &copy)), EDatabaseError);
}

namespace {

// A view over a table of values: rows with a level, some selected, some visible.
struct FakeView : TExportViewSource {
    TViewKind Kind = vkGridView;
    QStringList Captions;
    QStringList FieldNames;
    std::vector<TFieldType> Types;
    std::vector<QVariantList> Rows;
    std::vector<int> Levels;
    std::vector<int> Selected;
    std::vector<int> Visible;
    TDataSet* Bound = nullptr;
    bool Grid = false;
    bool ViewInfo = true;

    // Turns a row set into indexes into Rows. Selected and Visible are handed back as the test
    // wrote them, in their order, while the other two sets are built by scanning Rows.
    std::vector<int> rows(TRowSet set) const
    {
        std::vector<int> all;
        for (int i = 0; i < int(Rows.size()); ++i)
            if (set == rsAll || (set == rsTopLevel && Levels.at(size_t(i)) == 0))
                all.push_back(i);
        if (set == rsSelected)
            return Selected;
        if (set == rsVisible)
            return Visible;
        return all;
    }
    TViewKind ViewKind() const override { return Kind; }
    int ColumnCount() const override { return int(Captions.size()); }
    QString ColumnCaption(int c) const override { return Captions[c]; }
    TDataSet* BoundDataSet() const override { return Bound; }
    // Yields an empty name for a column without an entry, so an unbound view can leave FieldNames
    // empty. ColumnValueType is stricter: at() throws if Types is too short.
    QString ColumnFieldName(int c) const override { return FieldNames.value(c); }
    TFieldType ColumnValueType(int c) const override { return Types.at(size_t(c)); }
    bool GridMode() const override { return Grid; }
    bool HasViewInfo() const override { return ViewInfo; }
    int RowCount(TRowSet set) const override { return int(rows(set).size()); }
    QVariant Value(TRowSet set, int r, int c) const override
    {
        // Here r counts within the set, not within Rows. With Visible = {0, 2}, row 1 of the
        // visible set is Rows[2].
        return Rows[size_t(rows(set)[size_t(r)])][c];
    }
    QString Text(TRowSet set, int r, int c) const override { return Value(set, r, c).toString(); }
    int Level(TRowSet set, int r) const override { return Levels.at(size_t(rows(set)[size_t(r)])); }
};

// Reads one field over all records and leaves the cursor at the end. NULL is written as "<null>"
// to keep it apart from an empty text.
QStringList column(TDataSet& ds, const QString& name)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << (ds.FieldByName(name)->IsNull() ? QStringLiteral("<null>")
                                               : ds.FieldByName(name)->AsWideString());
    return out;
}

} // namespace

// A run opens its dataset on a worker thread: the fields made there belong to the dataset,
// in its thread, and go with it.
TEST(MemData, FieldsMadeOnAWorkerBelongToTheDataset)
{
    // The fields go with the dataset, or with its field list when that is cleared.
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "fields cleared");
        auto ds = std::make_unique<TdxMemData>();
        ds->FieldDefs().Add("NAME", ftString, 20);
        ds->FieldDefs().Add("N", ftInteger);
        // A QObject belongs to the thread that creates it, so fields made inside this Open() would
        // by default belong to the worker.
        std::unique_ptr<QThread> worker(QThread::create([&] { ds->Open(); }));
        worker->start();
        // The dataset is not touched here again until the worker has ended, as both threads use
        // the same object.
        ASSERT_TRUE(worker->wait());
        ASSERT_EQ(ds->FieldCount(), 3); // with RecId
        // A QPointer turns null when its object is destroyed, which shows that the fields are gone
        // without reading freed memory.
        QList<QPointer<TField>> fields;
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField* f = ds->Field(i);
            EXPECT_EQ(f->thread(), ds->thread()) << f->FieldName().toStdString();
            fields << f;
        }
        if (destroy) {
            ds.reset();
        } else {
            ds->Close();
            ds->ClearFields();
        }
        for (const QPointer<TField>& f : fields)
            EXPECT_TRUE(f.isNull());
    }
}

TEST(MemData, TreeListSourceIndentsNodesAndNamesColumns)
{
    FakeView tree;
    tree.Kind = TExportViewSource::vkTreeList;
    tree.Captions = {"Name", "Name", ""};
    tree.Rows = {{"root", 1, QVariant()},
                 {"child", 2, "x"},
                 {"grandchild", QVariant(), "y"},
                 {"other", 4, "z"}};
    tree.Levels = {0, 1, 2, 0};
    int busy = 0;
    // Each switch on adds one and each switch off takes one away. The check requires the count to
    // be back at 0 at every switch off, so calls may neither nest nor come unpaired.
    SetExportBusyHook([&](bool on) {
        busy += on ? 1 : -1;
        EXPECT_TRUE(on || busy == 0);
    });
    TdxMemData* out = nullptr;
    ASSERT_TRUE(MakeExportDataSet(&tree, false, true, false, false, out));
    std::unique_ptr<TdxMemData> mem(out);
    // The hook refers to the local variable busy, so it is removed before that goes out of scope.
    SetExportBusyHook(nullptr);
    EXPECT_EQ(busy, 0);
    // Field 0 is RecId, so the view's columns start at 1. The repeated caption gets a suffix and
    // the empty one becomes "Column".
    EXPECT_EQ(mem->Field(1)->FieldName(), "Name");
    EXPECT_EQ(mem->Field(2)->FieldName(), "Name_1");
    EXPECT_EQ(mem->Field(3)->FieldName(), "Column");
    // The longest text here, "    |--grandchild", has only 17 characters, so the minimum applies.
    EXPECT_EQ(mem->Field(1)->Size(), 32); // at least 32 characters
    // The prefix is two spaces for each level and then "|--". Level 0 has no prefix, and the
    // second column stays without one.
    EXPECT_EQ(column(*mem, "Name"),
              (QStringList{"root", "  |--child", "    |--grandchild", "other"}));
    EXPECT_EQ(column(*mem, "Name_1"), (QStringList{"1", "2", "<null>", "4"}));

    TdxMemData* top = nullptr;
    // With the third argument false, only the nodes at level 0 are taken.
    ASSERT_TRUE(MakeExportDataSet(&tree, false, false, false, false, top));
    std::unique_ptr<TdxMemData> topOwned(top);
    EXPECT_EQ(column(*top, "Name"), (QStringList{"root", "other"}));
}

// A tree's texts are exported whole: the level's prefix counts in the width, and a text
// longer than a string field holds makes the column a memo.
TEST(MemData, TreeListSourceKeepsLongTextsWhole)
{
    // At level 4 the prefix takes 8 + 3 = 11 characters, so this text needs 41, more than the
    // minimum width of 32. A width taken from the bare text would cut it.
    const QString deep(30, QLatin1Char('d'));
    const QString huge(1100, QLatin1Char('h'));
    FakeView tree;
    tree.Kind = TExportViewSource::vkTreeList;
    tree.Captions = {"Name", "Note"};
    tree.Rows = {{"root", "short"}, {"child", huge}, {deep, "x"}};
    // The jump from level 1 to 4 is intended: the prefix follows from the level number alone, not
    // from the rows above.
    tree.Levels = {0, 1, 4};
    TdxMemData* out = nullptr;
    ASSERT_TRUE(MakeExportDataSet(&tree, false, true, false, false, out));
    std::unique_ptr<TdxMemData> mem(out);
    EXPECT_EQ(column(*mem, "Name"),
              (QStringList{"root", "  |--child", "        |--" + deep}));
    EXPECT_EQ(column(*mem, "Note"), (QStringList{"short", huge, "x"}));
    EXPECT_TRUE(IsTextBlobFieldType(mem->FieldByName("Note")->DataType()));
}

TEST(MemData, GridViewSourcesTakeTheirRowsAndTypes)
{
    // An unbound view: types from the values, "Name 2" for a repeated caption,
    // and a memo for text above 1023 characters.
    FakeView grid;
    grid.Captions = {"Amount", "Amount", "Text"};
    grid.Types = {ftInteger, ftBCD, ftWideString};
    grid.Rows = {
        {1, "1.50", "short"}, {2, "2.25", QString(2000, 'w')}, {3, QVariant(), QVariant()}};
    grid.Levels = {0, 0, 0};
    grid.Visible = {0, 2};
    grid.Selected = {1};
    TdxMemData* out = nullptr;
    ASSERT_TRUE(MakeExportDataSet(&grid, false, false, false, false, out));
    std::unique_ptr<TdxMemData> mem(out);
    EXPECT_EQ(mem->FieldByName("Amount")->DataType(), ftInteger);
    EXPECT_EQ(mem->FieldByName("Amount 2")->DataType(), ftBCD);
    // The 2000-character text is in row 1, which is not among the visible rows exported here, yet
    // it still decides the column's type.
    EXPECT_EQ(mem->FieldByName("Text")->DataType(), ftWideMemo);
    EXPECT_EQ(column(*mem, "Amount"), (QStringList{"1", "3"})); // the visible rows
    TdxMemData* sel = nullptr;
    // The fifth argument switches from the visible rows to the selected ones, here row 1 alone.
    ASSERT_TRUE(MakeExportDataSet(&grid, false, false, false, true, sel));
    std::unique_ptr<TdxMemData> selOwned(sel);
    EXPECT_EQ(column(*sel, "Amount 2"),
              (QStringList{"2.2500"})); // BCD fields keep 4 decimals by default
    EXPECT_EQ(sel->FieldByName("Text")->AsWideString().size(), 2000);

    // A view bound to a dataset: its fields by name, captions as labels, wide text.
    TdxMemData data;
    data.AddField("ID", ftInteger);
    data.AddField("NAME", ftString, 10)->SetDisplayWidth(12);
    data.AddField("SKIPPED", ftInteger);
    data.Open();
    for (int i = 1; i <= 4; ++i)
        data.AppendRecord({QVariant(), i, QStringLiteral("n%1").arg(i), i * 10});
    FakeView bound;
    bound.Bound = &data;
    // The columns come in another order than the dataset's fields, and SKIPPED has none, so fields
    // have to be matched by name.
    bound.Captions = {"Name caption", "Id"};
    bound.FieldNames = {"NAME", "ID"};
    bound.Rows = {{"n2", 2}, {"n4", 4}};
    bound.Levels = {0, 0};
    bound.Visible = {0, 1};
    TdxMemData* b = nullptr;
    // The fourth argument asks for wide text, which turns the ftString field NAME into
    // ftWideString. The records are the view's two rows, not the four of the dataset.
    ASSERT_TRUE(MakeExportDataSet(&bound, false, false, true, false, b));
    std::unique_ptr<TdxMemData> bOwned(b);
    EXPECT_EQ(b->FindField("SKIPPED"), nullptr);
    EXPECT_EQ(b->FieldByName("NAME")->DataType(), ftWideString);
    EXPECT_EQ(b->FieldByName("NAME")->DisplayLabel(), "Name caption");
    EXPECT_EQ(b->FieldByName("NAME")->DisplayWidth(), 12);
    EXPECT_EQ(b->FieldByName("NAME")->Size(), 10);
    EXPECT_EQ(column(*b, "ID"), (QStringList{"2", "4"}));
    // In grid mode the whole dataset is copied.
    bound.Grid = true;
    TdxMemData* g = nullptr;
    ASSERT_TRUE(MakeExportDataSet(&bound, false, false, false, false, g));
    std::unique_ptr<TdxMemData> gOwned(g);
    // The view's own two rows are ignored now, and without the wide text argument NAME keeps its
    // type.
    EXPECT_EQ(column(*g, "ID"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(g->FieldByName("NAME")->DataType(), ftString);
    TdxMemData* none = nullptr;
    // The cast picks the overload for views, since a plain nullptr would fit the one for datasets
    // as well.
    EXPECT_FALSE(MakeExportDataSet(static_cast<const TExportViewSource*>(nullptr), false, false,
                                   false, false, none));
}
