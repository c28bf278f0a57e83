// The Create Report wizard's working report without its window: the band lists, the
// data page, the field memos, the group condition, the styles and the page options.
#include "foundation/util/SysErrors.h"
#include "reports/CreateReportBands.h"

#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Queries whose fields come from a table of SQL texts; the builder answers from a queue.
class TFakeData : public TCreateReportData {
public:
    // Keyed by the first line of a query's SQL. A text that is not in the table gives an empty
    // field list, not an error.
    QHash<QString, QStringList> FieldsOf;
    // Taken from the front, one per builder call. An empty queue counts as a cancel too, while an
    // empty string is an accepted answer with no SQL, which is how the tests clear a query.
    QStringList BuilderAnswers; // "<cancel>" cancels
    // The SQL that the builder was opened with, recorded before the answer is looked at, so
    // cancelled calls are in here as well.
    QStringList BuilderInputs;
    // Numbers the query names. A test that rebuilds its report and expects RuvkQuery_1 again has
    // to set this back to 0, since clearing the report does not touch the fake.
    int Queries = 0;

    // The component name is fixed because the tests look for it in the report's script, as in
    // "RuvkDatabase_7.Connected:=True;".
    TfrxComponent* CreateReportDatabase(TMetaDatabase*, TfrxComponent* owner) override
    {
        TfrxComponent* db =
            owner->AddObject(QStringLiteral("TfrxFIBDatabase"), QStringLiteral("RuvkDatabase_7"));
        db->SetProp(QStringLiteral("DatabaseName"), QStringLiteral("localhost:/db.fdb"));
        return db;
    }
    // Makes the query on the data page and enters its name in the report's dataset list, so the
    // tests can see whether a removed query also left that list. The counter is raised first, so
    // the first query is RuvkQuery_1. The data page must already have a parent, because the list
    // is looked up among the parent's objects.
    TfrxComponent* CreateReportQuery(TfrxComponent* dataPage, int kind) override
    {
        const QString name = QStringLiteral("RuvkQuery_%1").arg(++Queries);
        TfrxComponent* q = dataPage->AddObject(QStringLiteral("TfrxFIBQuery"), name);
        q->SetProp(QStringLiteral("UserName"), name);
        q->SetPropInt(QStringLiteral("Tag"), kind);
        // Listed in the report's dataset list as the flavour does.
        TfrxComponent& root = *dataPage->Parent;
        TfrxComponent* list = nullptr;
        for (const auto& object : root.Objects)
            if (object->ClassName == QLatin1String("Datasets"))
                list = object.get();
        // The first query creates the list and later ones append to it, so a report does not
        // collect one list per query.
        if (!list)
            list = root.AddObject(QStringLiteral("Datasets"));
        list->AddObject(QStringLiteral("item"))->SetProp(QStringLiteral("DataSetName"), name);
        return q;
    }
    // Lines are stored as one text joined with CRLF. GetQuerySQL and RefreshQueryFields split on
    // the same separator, so the three have to change together.
    void SetQuerySQL(TfrxComponent* query, const QStringList& sql) override
    {
        query->SetProp(QStringLiteral("SQL.Text"), sql.join(QLatin1String("\r\n")));
    }
    // No query gives nullopt. A query with empty text gives a list holding one empty string,
    // because splitting an empty QString yields one element.
    std::optional<QStringList> GetQuerySQL(TfrxComponent* query) const override
    {
        if (!query)
            return std::nullopt;
        return query->Prop(QStringLiteral("SQL.Text")).split(QLatin1String("\r\n"));
    }
    // On a cancel the caller's text is left as it was and the result is false. Otherwise the text
    // is replaced by the queued answer, even by an empty one.
    bool EditQuerySQL(TMetaDatabase*, QString& sql) override
    {
        BuilderInputs << sql;
        const QString answer =
            BuilderAnswers.isEmpty() ? QStringLiteral("<cancel>") : BuilderAnswers.takeFirst();
        if (answer == QLatin1String("<cancel>"))
            return false;
        sql = answer;
        return true;
    }
    void RefreshQueryFields(TfrxComponent* query) override
    {
        // Only the first line is the key, so a query still finds its fields after an ORDER BY was
        // added on a line of its own: sMaster followed by "order by ID" is looked up as sMaster.
        // The split gives at least one element, so first() has something to return for empty SQL
        // too.
        const QString sql =
            query->Prop(QStringLiteral("SQL.Text")).split(QLatin1String("\r\n")).first();
        query->SetProp(QStringLiteral("Fields"), FieldsOf.value(sql).join(QLatin1Char(',')));
    }
    std::optional<QStringList> GetQueryFieldDefs(TfrxComponent* query) const override
    {
        if (!query)
            return std::nullopt;
        const QString fields = query->Prop(QStringLiteral("Fields"));
        // Without the check for an empty text, split would report one field with an empty name
        // instead of no fields.
        return fields.isEmpty() ? QStringList() : fields.split(QLatin1Char(','));
    }
};

// The names in the report's dataset list.
QStringList ListedDataSets(TfrxReport& report)
{
    // Reads the list from the report itself, not from the fake, so it shows what the report would
    // still refer to after a removal.
    QStringList names;
    for (const auto& object : report.Root().Objects)
        if (object->ClassName == QLatin1String("Datasets"))
            for (const auto& item : object->Objects)
                names << item->Prop(QStringLiteral("DataSetName"));
    return names;
}

// These texts are the keys of the field table filled in SetUp, so they must stay on one line each.
// Their field counts, three, two and one, fix the number of memos and the widths that the tests
// expect.
const QString sMaster = QStringLiteral("select ID, NAME, CITY from M");
const QString sDetail = QStringLiteral("select ID, QTY from D where M_ID = :ID");
const QString sSub = QStringLiteral("select NOTE from S");

// Gives each test a fresh report model over the fake queries, with callbacks that record what the
// user would have been asked or told.
class CreateReportBands : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.FieldsOf = {{sMaster, {"ID", "NAME", "CITY"}},
                         {sDetail, {"ID", "QTY"}},
                         {sSub, {"NOTE"}},
                         {QStringLiteral("select ONE from X"), {"ONE"}}};
        // The reply is read from the member at the time of the call, so a test can refuse first
        // and agree later by changing answer between two calls.
        bands.Confirm = [this](const QString& text) {
            asked << text;
            return answer;
        };
        bands.ShowError = [this](const QString& text) { errors << text; };
        bands.InitPageOptions();
    }

    // Edits a band with the builder's answer.
    TCreateReportBands::TEditResult Edit(int kind, const QString& sql)
    {
        // The answer is queued before the band is edited, because the builder is called from
        // inside EditBand. If an edit ends without opening the builder, its answer stays queued
        // and goes to the next call.
        data.BuilderAnswers << sql;
        return bands.EditBand(kind);
    }
    QStringList Tags(int kind) const
    {
        QStringList tags;
        for (TfrxComponent* memo : bands.Memos(kind))
            tags << memo->Prop(QStringLiteral("TagStr"));
        return tags;
    }
    QStringList ReportCaptions() const
    {
        QStringList captions;
        for (const TBandEntry& e : bands.ReportBands())
            captions << e.Caption;
        return captions;
    }
    // A master/detail/subdetail report with a group header, all configured.
    void BuildMasterDetail()
    {
        // Three calls, because a band can be added only once the band it depends on is in the
        // report: the master first, then the detail, then the subdetail.
        bands.AddBands({bkMasterData});
        bands.AddBands({bkMasterHeader, bkDetailData, bkGroupHeader});
        bands.AddBands({bkSubdetailData});
        // Edited from the top down, since a detail cannot be edited before its master is
        // configured. An ASSERT that fails in this helper leaves only the helper, and the calling
        // test goes on.
        ASSERT_EQ(Edit(bkMasterData, sMaster), TCreateReportBands::erConfigured);
        ASSERT_EQ(Edit(bkDetailData, sDetail), TCreateReportBands::erConfigured);
        ASSERT_EQ(Edit(bkSubdetailData, sSub), TCreateReportBands::erConfigured);
        // Builds the condition from the dataset name it is handed, so it does not depend on the
        // query's number. For the first query it gives RuvkQuery_1."CITY".
        bands.EditCondition = [](QString& condition, const QString& dataSet, const QStringList&) {
            condition = QStringLiteral("%1.\"CITY\"").arg(dataSet);
            return true;
        };
        ASSERT_EQ(bands.EditBand(bkGroupHeader), TCreateReportBands::erConfigured);
    }

    // Must stay declared before bands, which is constructed with a reference to it. Members are
    // constructed in this order and destroyed in reverse, so the fake outlives the model.
    TFakeData data;
    TCreateReportBands bands{data};
    QStringList asked, errors;
    bool answer = true;
};

std::set<int> Kinds(std::initializer_list<int> kinds)
{
    return std::set<int>(kinds);
}

} // namespace

// Which kinds can be added depends on what the report holds: master data opens its header, footer,
// detail and group header, a detail opens the subdetail, and a group header opens the group
// footer. A kind stays in the set after it was added, so 5, the master data, is in every row.
TEST_F(CreateReportBands, AvailabilityFollowsTheBandsInTheReport)
{
    struct Case {
        QList<int> added;
        std::set<int> available;
    };
    const Case cases[] = {
        {{}, Kinds({0, 1, 2, 3, 5})},
        {{bkMasterData}, Kinds({0, 1, 2, 3, 4, 5, 6, 8, 13})},
        {{bkMasterData, bkDetailData}, Kinds({0, 1, 2, 3, 4, 5, 6, 8, 11, 13})},
        {{bkMasterData, bkGroupHeader}, Kinds({0, 1, 2, 3, 4, 5, 6, 8, 13, 14})},
        // A band that is not available yet is not added.
        {{bkDetailData, bkGroupFooter}, Kinds({0, 1, 2, 3, 5})},
    };
    for (const Case& c : cases) {
        // The band lists and the report are separate state, and both have to be emptied or bands
        // from the row before would widen the next row's set.
        bands.ResetLists();
        bands.ClearReport();
        // One call per kind, so that the master is already in the report when the band depending
        // on it is added.
        for (int kind : c.added)
            bands.AddBands({kind});
        EXPECT_EQ(bands.AvailableKinds(), c.available) << c.added.size();
        for (const TBandEntry& e : bands.AvailableBands())
            EXPECT_EQ(e.Available, c.available.count(e.Kind) > 0) << e.Caption.toStdString();
    }
}

// The order of adding must not matter. The page header is added after the master data, yet it is
// listed before it and has the smaller Top.
TEST_F(CreateReportBands, BandsGoToTheirPlaceByOrderAndComeBackByKind)
{
    bands.AddBands({bkMasterData});
    bands.AddBands({bkPageHeader});
    bands.AddBands({bkMasterFooter, bkReportTitle});
    EXPECT_EQ(ReportCaptions(),
              QStringList({"Report_title", "Page_header", "Master_data", "Master_footer"}));
    // Each band is on the report page under its kind, placed by its order.
    TfrxComponent* header = bands.Band(bkPageHeader);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->ClassName, QStringLiteral("TfrxPageHeader"));
    EXPECT_EQ(header->Top(), 80);
    EXPECT_EQ(bands.Band(bkMasterData)->Top(), 200);
    EXPECT_TRUE(bands.Band(bkMasterData)->PropBool(QStringLiteral("Stretched")));

    ASSERT_TRUE(bands.RemoveBands({bkPageHeader}));
    EXPECT_EQ(bands.Band(bkPageHeader), nullptr);
    QStringList available;
    for (const TBandEntry& e : bands.AvailableBands())
        available << e.Caption;
    // The list shows bands that are not in the report, including those that cannot be added yet:
    // the subdetail is here although there is no detail. The entry's Available flag tells them
    // apart. The removed page header is back between the report summary and the page footer, not
    // at the end.
    EXPECT_EQ(available,
              QStringList({"Report summary", "Page header", "Page footer", "Master header",
                           "Detail data", "Subdetail data", "Group header", "Group footer"}));
}

// What can be added is settled when the call starts. The first call brings in the master but not
// its dependents. The second brings the master header and the group header, but not the subdetail,
// because the detail arrives only in that same call.
TEST_F(CreateReportBands, AddAllTakesOnlyWhatIsAvailableAtThatMoment)
{
    const QList<int> added = bands.AddAllBands();
    EXPECT_EQ(std::set<int>(added.begin(), added.end()), Kinds({0, 1, 2, 3, 5}));
    EXPECT_EQ(ReportCaptions(), QStringList({"Report_title", "Page_header", "Master_data",
                                             "Page_footer", "Report_summary"}));
    // Now the master's dependents can come.
    bands.AddAllBands();
    EXPECT_TRUE(bands.InReport(bkMasterHeader));
    EXPECT_TRUE(bands.InReport(bkGroupHeader));
    EXPECT_FALSE(bands.InReport(bkSubdetailData));
}

// Covers a refused and an accepted removal, then one that needs no question. Refusing has to leave
// bands and queries as they were. Agreeing takes the dependents, their queries, the data page and
// the script line with the master, and leaves the report title.
TEST_F(CreateReportBands, RemovingConfiguredMasterAsksAndTakesItsDependents)
{
    BuildMasterDetail();
    bands.AddBands({bkMasterFooter, bkGroupFooter, bkReportTitle});
    ASSERT_NE(bands.DataPage(), nullptr);
    // Checked up front, because the later test that the script line is gone would prove nothing if
    // it had never been there.
    ASSERT_TRUE(
        bands.Report().ScriptText().contains(QLatin1String(" RuvkDatabase_7.Connected:=True;")));

    answer = false;
    EXPECT_FALSE(bands.RemoveBands({bkMasterData}));
    EXPECT_EQ(asked.size(), 1);
    // value(0) gives an empty string when nothing was asked. The size check above is only an
    // EXPECT, so the test can get here with an empty list, where asked[0] would be out of range.
    EXPECT_TRUE(asked.value(0).startsWith(
        QLatin1String("The band you selected to remove has dependent bands.")));
    EXPECT_TRUE(bands.InReport(bkMasterData));
    EXPECT_NE(bands.Query(bkDetailData), nullptr);

    answer = true;
    EXPECT_TRUE(bands.RemoveBands({bkMasterData}));
    EXPECT_EQ(ReportCaptions(), QStringList({"Report_title"}));
    // The master data is 5 and the rest are the bands that depend on it, directly or through the
    // detail or the group header.
    for (int kind : {4, 5, 6, 8, 11, 13, 14})
        EXPECT_EQ(bands.Band(kind), nullptr) << kind;
    EXPECT_EQ(bands.DataPage(), nullptr);
    EXPECT_FALSE(bands.Report().ScriptText().contains(QLatin1String("RuvkDatabase_7")));
    EXPECT_TRUE(ListedDataSets(bands.Report()).isEmpty());
    EXPECT_EQ(bands.Report().ScriptText(), QStringLiteral("begin\r\n\r\nend."));

    // Unconfigured master data goes without a question.
    asked.clear();
    bands.AddBands({bkMasterData});
    bands.AddBands({bkDetailData});
    EXPECT_TRUE(bands.RemoveBands({bkMasterData}));
    EXPECT_TRUE(asked.isEmpty());
}

// A memo's tag is its position in the row followed by the band's kind, so First5 is the first
// field of the master data and First4 the name above it in the master header. A single field is
// tagged First only, with no Last.
TEST_F(CreateReportBands, FieldMemosAreTaggedByPositionAndLevel)
{
    struct Case {
        QString sql;
        bool withHeader;
        QStringList dataTags, headerTags;
    };
    const Case cases[] = {
        {sMaster, false, {"First5", "Middle5", "Last5"}, {}},
        {sMaster, true, {"First5", "Middle5", "Last5"}, {"First4", "Middle4", "Last4"}},
        {QStringLiteral("select ONE from X"), true, {"First5"}, {"First4"}},
    };
    for (const Case& c : cases) {
        // The report is cleared before InitPageOptions so that the new page goes into an empty
        // report. The query counter goes back to 0 because the checks below the loop name
        // RuvkQuery_1.
        bands.ClearReport();
        bands.ResetLists();
        bands.InitPageOptions();
        data.Queries = 0;
        bands.AddBands({bkMasterData});
        if (c.withHeader)
            bands.AddBands({bkMasterHeader});
        ASSERT_EQ(Edit(bkMasterData, c.sql), TCreateReportBands::erConfigured);
        EXPECT_EQ(Tags(bkMasterData), c.dataTags) << c.sql.toStdString();
        EXPECT_EQ(Tags(bkMasterHeader), c.headerTags) << c.sql.toStdString();
        EXPECT_TRUE(bands.IsConfigured(bkMasterData));
    }
    // Three fields across an A4 page: Round((Round(210 - 10) - 10) * 3.77953) div 3.
    const auto memos = bands.Memos(bkMasterData);
    // This reads the report left by the last row of the table, the query with one field, so moving
    // that row breaks the checks that follow.
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0]->Prop(QStringLiteral("Text")), QStringLiteral("[RuvkQuery_1.\"ONE\"]"));
    EXPECT_EQ(memos[0]->Left(), 10);
    // A single field gets the full width: 190 * 3.77953 is 718.1, rounded to 718, and 718 div 1
    // stays 718.
    EXPECT_EQ(memos[0]->Width(), 718);
    EXPECT_EQ(bands.Band(bkMasterData)->Prop(QStringLiteral("DataSet")),
              QStringLiteral("RuvkQuery_1"));

    bands.ClearReport();
    bands.ResetLists();
    bands.InitPageOptions();
    data.Queries = 0;
    bands.AddBands({bkMasterData});
    ASSERT_EQ(Edit(bkMasterData, sMaster), TCreateReportBands::erConfigured);
    QList<double> lefts, widths;
    for (TfrxComponent* memo : bands.Memos(bkMasterData)) {
        lefts << memo->Left();
        widths << memo->Width();
    }
    // 718 div 3 is 239, so the memos start at 10, 10 + 239 = 249 and 249 + 239 = 488. The division
    // drops the remainder, which leaves one pixel over at the right.
    EXPECT_EQ(lefts, QList<double>({10, 249, 488}));
    EXPECT_EQ(widths, QList<double>({239, 239, 239}));
    // A master header added later gets the field names at the same places.
    bands.AddBands({bkMasterHeader});
    // Text and position are joined into one string, so a name over the wrong column fails as
    // clearly as a wrong name.
    QStringList texts;
    for (TfrxComponent* memo : bands.Memos(bkMasterHeader))
        texts << QStringLiteral("%1@%2").arg(memo->Prop(QStringLiteral("Text"))).arg(memo->Left());
    EXPECT_EQ(texts, QStringList({"ID@10", "NAME@249", "CITY@488"}));
}

TEST_F(CreateReportBands, EditingTwiceKeepsOneMemoPerFieldAndCancelChangesNothing)
{
    bands.AddBands({bkMasterData});
    bands.AddBands({bkMasterHeader});
    ASSERT_EQ(Edit(bkMasterData, sMaster), TCreateReportBands::erConfigured);
    ASSERT_EQ(Edit(bkMasterData, sMaster), TCreateReportBands::erConfigured);
    EXPECT_EQ(bands.Memos(bkMasterData).size(), 3u);
    EXPECT_EQ(bands.Memos(bkMasterHeader).size(), 3u);
    // The builder got the query's SQL the second time.
    EXPECT_EQ(data.BuilderInputs, QStringList({"", sMaster}));
    // Two objects are the database component and the one query. A third would mean that the second
    // edit made a new query instead of reusing the first.
    ASSERT_EQ(bands.DataPage()->Objects.size(), 2u);
    EXPECT_EQ(bands.Query(bkMasterData)->Left(), 28);

    // Cancelling the edit of a configured band keeps its memos. The cancelled first edit further
    // down must in addition leave neither a query nor an entry in the dataset list.
    ASSERT_EQ(Edit(bkMasterData, QStringLiteral("<cancel>")), TCreateReportBands::erNone);
    EXPECT_EQ(bands.Memos(bkMasterData).size(), 3u);
    // A cancelled first edit leaves no query behind.
    bands.AddBands({bkDetailData});
    ASSERT_EQ(Edit(bkDetailData, QStringLiteral("<cancel>")), TCreateReportBands::erNone);
    EXPECT_EQ(bands.Query(bkDetailData), nullptr);
    EXPECT_EQ(ListedDataSets(bands.Report()), QStringList({"RuvkQuery_1"}));
    EXPECT_EQ(bands.DataPage()->Objects.size(), 2u);
    // One database component and one script line however often the bands are edited.
    EXPECT_EQ(bands.Report().ScriptText(),
              QStringLiteral("begin\r\n\r\n RuvkDatabase_7.Connected:=True;\r\nend."));
}

// Accepting empty SQL in the builder clears a band's dataset, unlike a cancel. The bands stay in
// the report but lose their memos, their DataSet and their queries, and this passes down from the
// master to the detail, the subdetail and the group header.
TEST_F(CreateReportBands, ClearingTheMasterSqlAsksAndClearsItsDependents)
{
    BuildMasterDetail();
    ASSERT_EQ(bands.Memos(bkGroupHeader).size(), 1u);

    answer = false;
    // The builder did return a text here. The result is erNone because the question that followed
    // was refused, so the dependents must still be configured.
    EXPECT_EQ(Edit(bkMasterData, QString()), TCreateReportBands::erNone);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(
        QLatin1String("The dataset you selected to clear has dependent datasets.")));
    EXPECT_TRUE(bands.IsConfigured(bkDetailData));
    EXPECT_NE(bands.Query(bkSubdetailData), nullptr);

    answer = true;
    EXPECT_EQ(Edit(bkMasterData, QString()), TCreateReportBands::erCleared);
    for (int kind : {bkMasterData, bkDetailData, bkSubdetailData, bkGroupHeader}) {
        EXPECT_FALSE(bands.IsConfigured(kind)) << kind;
        EXPECT_TRUE(bands.Memos(kind).empty()) << kind;
        EXPECT_NE(bands.Band(kind), nullptr) << kind;
        EXPECT_TRUE(bands.Band(kind)->Prop(QStringLiteral("DataSet")).isEmpty()) << kind;
    }
    // The master header has no dataset of its own, but its memos are the master's field names, so
    // they go with the master's fields.
    EXPECT_TRUE(bands.Memos(bkMasterHeader).empty());
    for (int kind : {bkMasterData, bkDetailData, bkSubdetailData})
        EXPECT_EQ(bands.Query(kind), nullptr) << kind;
    EXPECT_TRUE(ListedDataSets(bands.Report()).isEmpty());
    // Clearing SQL keeps the database component, whereas removing the master band takes the whole
    // data page away.
    EXPECT_NE(bands.DatabaseComponent(), nullptr);

    // Clearing the detail asks only while the subdetail is configured.
    asked.clear();
    // The subdetail band is still in the report but is not configured again, so clearing the
    // detail has no dependent dataset to ask about. The master, one level up, must stay
    // configured.
    ASSERT_EQ(Edit(bkMasterData, sMaster), TCreateReportBands::erConfigured);
    ASSERT_EQ(Edit(bkDetailData, sDetail), TCreateReportBands::erConfigured);
    EXPECT_EQ(Edit(bkDetailData, QString()), TCreateReportBands::erCleared);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(bands.IsConfigured(bkMasterData));
}

// A band can be edited once the band it takes its data from is configured; being in the report is
// not enough. The group header needs only the master, while the subdetail has to wait for the
// detail. The report title is refused from the start.
TEST_F(CreateReportBands, EditableBandsFollowTheirMasters)
{
    bands.AddBands({bkMasterData, bkReportTitle});
    bands.AddBands({bkDetailData, bkGroupHeader});
    bands.AddBands({bkSubdetailData});
    EXPECT_FALSE(bands.CanEditBand(bkReportTitle));
    EXPECT_TRUE(bands.CanEditBand(bkMasterData));
    EXPECT_FALSE(bands.CanEditBand(bkDetailData));
    EXPECT_FALSE(bands.CanEditBand(bkGroupHeader));
    ASSERT_EQ(Edit(bkMasterData, sMaster), TCreateReportBands::erConfigured);
    EXPECT_TRUE(bands.CanEditBand(bkDetailData));
    EXPECT_TRUE(bands.CanEditBand(bkGroupHeader));
    EXPECT_FALSE(bands.CanEditBand(bkSubdetailData));
    ASSERT_EQ(Edit(bkDetailData, sDetail), TCreateReportBands::erConfigured);
    EXPECT_TRUE(bands.CanEditBand(bkSubdetailData));
}

TEST_F(CreateReportBands, GroupConditionOrdersTheMasterOrComesBack)
{
    bands.AddBands({bkMasterData});
    bands.AddBands({bkGroupHeader});
    // The order goes on a second line so that the fake still finds the fields by the first line.
    ASSERT_EQ(Edit(bkMasterData, sMaster + QStringLiteral("\r\norder by ID")),
              TCreateReportBands::erConfigured);
    QString next;
    // Returns whatever next holds at the time, so each step below sets next and then edits the
    // band. The callbacks hold references to locals of this test and must not be called after it
    // ends.
    bands.EditCondition = [&next](QString& condition, const QString&, const QStringList& fields) {
        EXPECT_EQ(fields, QStringList({"ID", "NAME", "CITY"}));
        condition = next;
        return true;
    };
    QStringList infos;
    bands.ShowInfo = [&infos](const QString& text) { infos << text; };
    next = QStringLiteral("RuvkQuery_1.\"CITY\"");
    EXPECT_EQ(bands.EditBand(bkGroupHeader), TCreateReportBands::erConfigured);
    // The group's field first, then the user's own order, and the user is told.
    EXPECT_EQ(bands.Query(bkMasterData)->Prop(QStringLiteral("SQL.Text")),
              sMaster + QStringLiteral("\r\nORDER BY CITY, ID"));
    // The message appears because the user's own order, by ID, now comes second to the group's
    // field.
    EXPECT_EQ(infos, QStringList({"The query is now ordered by CITY first, then as before."}));
    ASSERT_EQ(bands.Memos(bkGroupHeader).size(), 1u);
    EXPECT_EQ(bands.Memos(bkGroupHeader)[0]->Prop(QStringLiteral("Text")),
              QStringLiteral("[RuvkQuery_1.\"CITY\"]"));
    EXPECT_TRUE(bands.IsConfigured(bkGroupHeader));

    struct Case {
        QString condition;
        bool error;
    };
    // An unknown field, an unclosed bracket and an unknown dataset. After each of them the band
    // must keep the last good condition and its one memo.
    const Case bad[] = {{QStringLiteral("RuvkQuery_1.\"NOPE\""), true},
                        {QStringLiteral("(RuvkQuery_1.\"ID\""), true},
                        {QStringLiteral("Other.\"ID\""), true}};
    for (const Case& c : bad) {
        errors.clear();
        next = c.condition;
        EXPECT_EQ(bands.EditBand(bkGroupHeader), TCreateReportBands::erNone)
            << c.condition.toStdString();
        EXPECT_EQ(errors, QStringList({"Erroneous group condition!"}));
        EXPECT_EQ(bands.Band(bkGroupHeader)->Prop(QStringLiteral("Condition")),
                  QStringLiteral("RuvkQuery_1.\"CITY\""));
        EXPECT_EQ(bands.Memos(bkGroupHeader).size(), 1u);
    }
    // Another field takes the previous group's place; an empty condition unconfigures the band.
    next = QStringLiteral("<RuvkQuery_1.\"NAME\">");
    EXPECT_EQ(bands.EditBand(bkGroupHeader), TCreateReportBands::erConfigured);
    EXPECT_EQ(bands.Query(bkMasterData)->Prop(QStringLiteral("SQL.Text")),
              sMaster + QStringLiteral("\r\nORDER BY NAME, ID"));
    EXPECT_EQ(bands.Memos(bkGroupHeader).size(), 1u);
    next.clear();
    // erConfigured here says that the edit was accepted, not that the band has a condition:
    // IsConfigured is false afterwards.
    EXPECT_EQ(bands.EditBand(bkGroupHeader), TCreateReportBands::erConfigured);
    EXPECT_TRUE(bands.Memos(bkGroupHeader).empty());
    EXPECT_FALSE(bands.IsConfigured(bkGroupHeader));
}

TEST(CreateReportGroupOrder, TheGroupFieldComesFirstAndTheUserOrderStays)
{
    // A number in ORDER BY counts into this list from 1, so "order by 2" already means DEPARTMENT.
    // "My City" has a space and so needs quotes when it is written into the SQL.
    const QStringList fields = {"ID", "DEPARTMENT", "LAST_NAME", "My City"};
    struct Case {
        const char* sql;
        const char* field;
        // The field that an earlier group put first. It is taken out before the new one goes in,
        // so changing the group from DEPARTMENT to LAST_NAME turns "DEPARTMENT, ID" into
        // "LAST_NAME, ID".
        const char* previous;
        const char* result; // nullptr: unchanged
        // True when the query was changed and terms of the user's own order now stand behind the
        // group's field. It is false when there was no order or when the field already came first.
        bool follows;
    };
    // The SQL stays unchanged when its first term already is the group's field, even if qualified,
    // quoted, given by number or followed by a collation or direction. An ORDER BY in a subquery,
    // a comment or a string literal does not count as the query's own. Whatever must close the
    // statement, such as rows, for update or a semicolon, stays behind the new clause.
    const Case cases[] = {
        {"select * from E", "DEPARTMENT", "", "select * from E\r\nORDER BY DEPARTMENT", false},
        {"select * from E e join D d on d.id = e.dept\r\norder by d.department, e.last_name", "DEPARTMENT", "",
         nullptr, false},
        {"select * from E e\r\norder by e.last_name desc", "DEPARTMENT", "",
         "select * from E e\r\nORDER BY DEPARTMENT, e.last_name desc", true},
        {"select * from E order by 2 desc nulls last", "DEPARTMENT", "", nullptr, false},
        {"select * from E order by department collate unicode_ci asc, id", "DEPARTMENT", "", nullptr, false},
        {"select * from E order by \"My City\"", "My City", "", nullptr, false},
        {"select * from E order by id", "My City", "", "select * from E ORDER BY \"My City\", id", true},
        {"select * from E where id in (select id from F order by id)", "DEPARTMENT", "",
         "select * from E where id in (select id from F order by id)\r\nORDER BY DEPARTMENT", false},
        {"select * from E order by id rows 10", "DEPARTMENT", "", "select * from E ORDER BY DEPARTMENT, id rows 10",
         true},
        {"select * from E\r\nrows 5", "DEPARTMENT", "", "select * from E\r\nORDER BY DEPARTMENT\r\nrows 5", false},
        {"select * from E order by id;", "DEPARTMENT", "", "select * from E ORDER BY DEPARTMENT, id;", true},
        {"-- order by id\r\nselect 'order by x' from E", "DEPARTMENT", "",
         "-- order by id\r\nselect 'order by x' from E\r\nORDER BY DEPARTMENT", false},
        {"select * from E\r\nORDER BY DEPARTMENT, ID", "LAST_NAME", "DEPARTMENT",
         "select * from E\r\nORDER BY LAST_NAME, ID", true},
        {"select * from E order by id for update", "DEPARTMENT", "",
         "select * from E ORDER BY DEPARTMENT, id for update", true},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // Starts as the opposite of the expected value, so a call that never sets the flag fails
        // in every row.
        bool follows = !c.follows;
        EXPECT_EQ(OrderForGroup(sql, QString::fromUtf8(c.field), QString::fromUtf8(c.previous), fields, &follows)
                      .toStdString(),
                  c.result ? c.result : c.sql)
            << c.sql;
        EXPECT_EQ(follows, c.follows) << c.sql;
    }
}

// The deepest data level takes the style: the detail while there is one, otherwise the master
// together with its header.
TEST_F(CreateReportBands, StylesTouchOnlyTheDeepestLevel)
{
    struct Case {
        int style;
        QList<int> frames; // of the three detail memos... two here
        QList<int> colors;
        bool highlight;
    };
    // Also the default when a memo's Color is read, so a memo without the property and one set to
    // no colour compare equal.
    const int none = int(frxclNone), silver = 0xC0C0C0;
    const Case cases[] = {
        {rsVertLines, {ftRight, ftLeft | ftRight}, {none, none}, false},
        {rsHorLines, {ftTop, ftTop}, {none, none}, false},
        {rsGrid, {15, 15}, {none, none}, false},
        {rsVertStrip, {0, 0}, {silver, none}, false},
        {rsHorStrip, {0, 0}, {none, none}, true},
        {rsSimple, {0, 0}, {none, none}, true},
    };
    bands.AddBands({bkMasterData});
    bands.AddBands({bkMasterHeader, bkDetailData});
    ASSERT_EQ(Edit(bkMasterData, sMaster), TCreateReportBands::erConfigured);
    ASSERT_EQ(Edit(bkDetailData, sDetail), TCreateReportBands::erConfigured);
    // The styles are applied one after another to the same memos, so each must also undo the one
    // before. The frames of rsGrid have to be gone under rsVertStrip, and its silver has to be
    // gone under rsHorStrip.
    for (const Case& c : cases) {
        bands.ApplyStyle(c.style);
        EXPECT_EQ(bands.Style(), c.style);
        QList<int> frames, colors;
        for (TfrxComponent* memo : bands.Memos(bkDetailData)) {
            frames << memo->PropInt(QStringLiteral("Frame.Typ"));
            colors << memo->PropInt(QStringLiteral("Color"), none);
            EXPECT_EQ(memo->Prop(QStringLiteral("Highlight.Condition")),
                      c.highlight ? QStringLiteral("<Line#> MOD 2 = 0") : QString())
                << c.style;
        }
        EXPECT_EQ(frames, c.frames) << c.style;
        EXPECT_EQ(colors, c.colors) << c.style;
        for (int kind : {bkMasterData, bkMasterHeader})
            for (TfrxComponent* memo : bands.Memos(kind)) {
                // The upper level must not carry the properties at all. Comparing values would
                // miss a frame or colour written with its default.
                EXPECT_FALSE(memo->HasProp(QStringLiteral("Frame.Typ"))) << c.style;
                EXPECT_FALSE(memo->HasProp(QStringLiteral("Color"))) << c.style;
            }
    }
    // Vertical strip alternates across the master's three memos when there is no detail.
    ASSERT_TRUE(bands.RemoveBands({bkDetailData}));
    bands.ApplyStyle(rsVertStrip);
    QList<int> colors;
    for (TfrxComponent* memo : bands.Memos(bkMasterData))
        colors << memo->PropInt(QStringLiteral("Color"), none);
    EXPECT_EQ(colors, QList<int>({silver, none, silver}));
    // The header's memos follow in page order and are styled too.
    colors.clear();
    for (TfrxComponent* memo : bands.Memos(bkMasterHeader))
        colors << memo->PropInt(QStringLiteral("Color"), none);
    // The count runs on from the master: its memos are 0, 1 and 2, the header's are 3, 4 and 5,
    // and the even ones are silver. That is why the header starts without colour.
    EXPECT_EQ(colors, QList<int>({none, silver, none}));
}

// The test adds no footer itself: turning numbering on must bring in the page footer band and its
// memo. Applying the same options again must find the footer there and not add a second memo.
TEST_F(CreateReportBands, PageNumberingAddsTheFooterMemoOnce)
{
    TReportPageOptions options;
    options.Left = options.Top = options.Right = options.Bottom = QStringLiteral("10");
    options.TwoPass = true;
    options.Numbering = true;
    ASSERT_TRUE(bands.ApplyPageOptions(options));
    EXPECT_TRUE(bands.Report().DoublePass());
    ASSERT_TRUE(bands.InReport(bkPageFooter));
    auto memos = bands.Memos(bkPageFooter);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0]->Prop(QStringLiteral("Text")),
              QStringLiteral("page [page#] from [totalpages]"));
    EXPECT_EQ(memos[0]->Prop(QStringLiteral("Align")), QStringLiteral("baRight"));
    EXPECT_EQ(memos[0]->Left(), 100);
    EXPECT_TRUE(memos[0]->PropBool(QStringLiteral("AutoWidth")));
    // With the footer already in the report nothing is added.
    ASSERT_TRUE(bands.ApplyPageOptions(options));
    EXPECT_EQ(bands.Memos(bkPageFooter).size(), 1u);
    options.TwoPass = false;
    options.Numbering = false;
    ASSERT_TRUE(bands.ApplyPageOptions(options));
    EXPECT_FALSE(bands.Report().DoublePass());
}

TEST_F(CreateReportBands, PageOptionsRoundTripAndBadNumbers)
{
    // What a new page shows: A4, margins in the boxes' unit.
    bands.ClearReport();
    TReportPageOptions shown = bands.InitPageOptions();
    EXPECT_EQ(shown.SizeCode, 9);
    // Empty because the size is given by its code. The box is filled in for a custom size.
    EXPECT_TRUE(shown.Width.isEmpty());
    // The page's 10 mm, in millimetres as the boxes are labelled.
    EXPECT_EQ(shown.Left, QStringLiteral("10"));
    EXPECT_EQ(shown.Columns, QStringLiteral("0"));
    EXPECT_TRUE(shown.Portrait);

    struct Case {
        QString left, gap, columns;
        double leftMargin;
        bool throws;
    };
    // The rows run on one page, in this order. A bad margin or gap sets the margins to 0 without
    // an exception, so gap "x" loses the valid left margin of 5 as well. A bad column count throws
    // instead, and the page then still reads 0, not the 5 from the same row.
    const Case cases[] = {
        {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), 10, false},
        {QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("0"), 5, false},
        {QStringLiteral("12.5"), QStringLiteral("0"), QStringLiteral("0"), 12.5, false},
        {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("0"), 0, false},
        {QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("0"), 0, false},
        {QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("two"), 0, true},
    };
    for (const Case& c : cases) {
        TReportPageOptions options = shown;
        options.Left = c.left;
        options.Gap = c.gap;
        options.Columns = c.columns;
        if (c.throws) {
            EXPECT_THROW(bands.ApplyPageOptions(options), EConvertError) << c.columns.toStdString();
        } else {
            ASSERT_TRUE(bands.ApplyPageOptions(options));
        }
        TfrxComponent* page = bands.ReportPage();
        // The second argument is the value read when the property is absent, so a margin of 10
        // passes whether or not it is stored.
        EXPECT_EQ(page->PropFloat(QStringLiteral("LeftMargin"), 10), c.leftMargin)
            << c.left.toStdString();
        // Any nonzero left margin in the table means that the numbers were accepted, and the top
        // margin is then the 10 taken from shown. In the other rows it is 0 along with the left
        // one.
        EXPECT_EQ(page->PropFloat(QStringLiteral("TopMargin"), 10), c.leftMargin ? 10 : 0)
            << c.left.toStdString();
    }

    // A custom size comes back in the same unit; one that is not a number is A4.
    TReportPageOptions custom = shown;
    custom.SizeCode = CustomPaperSize;
    custom.Width = QStringLiteral("123.5");
    custom.Height = QStringLiteral("250");
    custom.Portrait = false;
    ASSERT_TRUE(bands.ApplyPageOptions(custom));
    // Kept for the checks further down, which expect ApplyPageOptions to change this page and not
    // put another in its place. ClearReport at the end drops the page, so the pointer must not be
    // used after that.
    TfrxComponent* page = bands.ReportPage();
    EXPECT_EQ(page->PropInt(QStringLiteral("PaperSize")), CustomPaperSize);
    // The custom width is stored as typed although the page is landscape. For A4 below, landscape
    // does swap the sides and the width becomes 297.
    EXPECT_EQ(page->PropFloat(QStringLiteral("PaperWidth"), 210), 123.5);
    EXPECT_EQ(page->PropFloat(QStringLiteral("PaperHeight"), 297), 250);
    EXPECT_EQ(page->Prop(QStringLiteral("Orientation")), QStringLiteral("poLandscape"));
    {
        TCreateReportBands other(data);
        other.ClearReport();
        other.Report().LoadFromBytes(bands.Report().SaveToBytes());
        // InitPageOptions adds a fresh page; read the saved one through a second model.
        TfrxComponent* saved = other.ReportPage();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(PageNumberText(saved->PropFloat(QStringLiteral("PaperWidth"))), custom.Width);
    }
    // One bad side drops the whole custom size: the height of 250 is still valid, but the page
    // becomes A4.
    custom.Width = QStringLiteral("wide");
    ASSERT_TRUE(bands.ApplyPageOptions(custom));
    EXPECT_EQ(page->PropInt(QStringLiteral("PaperSize")), 9);
    // Landscape A4.
    EXPECT_EQ(page->PropFloat(QStringLiteral("PaperWidth"), 210), 297);
    // No size selected keeps the page's own.
    custom.SizeCode = -1;
    custom.Portrait = true;
    ASSERT_TRUE(bands.ApplyPageOptions(custom));
    EXPECT_EQ(page->PropInt(QStringLiteral("PaperSize")), 9);
    EXPECT_EQ(page->PropFloat(QStringLiteral("PaperWidth"), 210), 297);

    // Without a page Run does nothing.
    bands.ClearReport();
    EXPECT_FALSE(bands.ApplyPageOptions(shown));
}

TEST_F(CreateReportBands, ColumnsLayTheMemosSideBySide)
{
    bands.AddBands({bkMasterData});
    bands.AddBands({bkMasterHeader});
    ASSERT_EQ(Edit(bkMasterData, sMaster), TCreateReportBands::erConfigured);
    TReportPageOptions options;
    options.Left = options.Right = QStringLiteral("10");
    options.Top = options.Bottom = QStringLiteral("10");
    options.Columns = QStringLiteral("2");
    options.Gap = QStringLiteral("10");
    ASSERT_TRUE(bands.ApplyPageOptions(options));
    // (210 - 10 - 10 - 10) / 2 = 90 mm per column.
    for (int kind : {bkMasterData, bkMasterHeader}) {
        QList<double> lefts;
        for (TfrxComponent* memo : bands.Memos(kind)) {
            // With columns, a memo is as wide as a whole column instead of sharing the page's
            // width with the other fields. The size is not rounded to whole pixels either, so it
            // is compared within a tolerance.
            EXPECT_NEAR(memo->Width(), 90 * frxMmToPx, 1e-6);
            lefts << memo->Left();
        }
        ASSERT_EQ(lefts.size(), 3);
        EXPECT_NEAR(lefts[0], 10 * frxMmToPx, 1e-6);
        // The memos are one column width apart, starting at the left margin: 10, 10 + 90 = 100 and
        // 100 + 90 = 190 mm. The gap enters the column width but not the step between memos.
        EXPECT_NEAR(lefts[2], 190 * frxMmToPx, 1e-6);
    }
    EXPECT_EQ(bands.Band(bkMasterData)->PropInt(QStringLiteral("Columns")), 2);
    EXPECT_EQ(bands.Band(bkMasterData)->PropFloat(QStringLiteral("ColumnGap")), 36);
}
