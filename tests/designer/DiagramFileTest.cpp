// The diagram file written and read back, on the fake host.
#include "designer/file/vDBDDiagramFile.h"
#include "tests/designer/SampleDiagram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace harlock;
using namespace harlock::testing;

namespace {

// A model wired to a fake host, with what it reports gathered in errors. Names in a loaded file
// are matched against what the host knows, so a test that changes the host, as the procedure case
// does with Procs, has to do it before Load.
struct Diagram {
    TvDBDModel model;
    TFakeHost host;
    std::vector<std::pair<int32_t, QString>> errors;
    Diagram()
    {
        host.Install(model);
        host.InstallLists(model);
        // Errors are collected in order instead of failing at once, so a test can compare the
        // whole list, including that it is empty.
        model.OnError = [this](QObject*, int32_t code, const QString& s) {
            errors.emplace_back(code, s);
        };
    }
    TvDBDCustomModelPage* Page(int i = 0) { return model.Page(i); }
    TvDBDTable* Table(const QString& name, int page = 0)
    {
        return model.FindTable(model.Page(page), name);
    }
    TvDBDModelOptions* Options(int page = 0)
    {
        return qobject_cast<TvDBDModelOptions*>(model.Page(page)->Options());
    }
    // The name passed here is the one the error messages quote; the bad file test looks for it.
    void Load(const QByteArray& text) { model.LoadFromBytes(text, QStringLiteral("test.ddg")); }
};

// Every file a test writes, checked by the XML tool in one run at the end.
QStringList& WrittenFiles()
{
    // One list for the process, filled by whichever tests run in it. When each test has a process
    // of its own, every one starts with an empty list.
    static QStringList files;
    return files;
}
QTemporaryDir& Folder()
{
    // Being static, the folder lasts until the process ends and is then removed with its files, so
    // paths in WrittenFiles stay good for the whole run.
    static QTemporaryDir dir;
    return dir;
}
// Names each file by the list's size before adding to it, giving 0.ddg, 1.ddg and so on without
// clashes. A failed ASSERT leaves only this function: the test is marked failed, but its caller
// goes on. The file is closed on return, so its text is on disk before the XML tool reads it.
void Keep(const QByteArray& text)
{
    const QString path = Folder().filePath(QStringLiteral("%1.ddg").arg(WrittenFiles().size()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    WrittenFiles() << path;
}

QString GoldenPath()
{
    return QStringLiteral(HARLOCK_TEST_DATA_DIR "/designer/sample.ddg");
}

// A page of one table and the given extra options, styles and items.
QByteArray Document(const QString& options, const QString& metadata, const QString& styles = {},
                    const QString& root = QStringLiteral("VDBDModel"))
{
    // The four texts are put in by a single arg call, which does not look for place markers inside
    // what it inserts. The options land among the attributes of Options, the styles inside that
    // element, and root fills both the opening and the closing tag.
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<%4 Version=\"1\">\n<ModelPage Name=\"P\">\n"
               "<Options Notation=\"0\" ShowEntIcons=\"true\" ShowAttrIcons=\"true\" "
               "BringFocusedToFront=\"false\" DrawPKFirst=\"true\" %1>%3\n"
               "<Grid DrawGrid=\"true\" SnapToGrid=\"false\" GridXSize=\"10\" GridYSize=\"10\"/>\n"
               "<Area MinX=\"0\" MinY=\"0\" MaxX=\"10000\" MaxY=\"10000\"/>\n</Options>\n"
               "<PageMetadata>%2</PageMetadata>\n</ModelPage>\n</%4>\n")
        .arg(options, metadata, styles, root)
        .toUtf8();
}

// Called without arguments it gives a look in which each value stands for "no look of its own".
// The tests vary only the style and the brush.
QString Look(const QString& style = QStringLiteral("---"), int brush = vDBDDefaultLookColor)
{
    return QStringLiteral("FontColor=\"536870911\" FontSize=\"0\" FontStyle=\"%1\" FontName=\"  \" "
                          "PenColor=\"536870911\" BrushColor=\"%2\"")
        .arg(style)
        .arg(brush);
}

QString TableElement(const QString& name, const QString& look = Look(), const QString& rows = {})
{
    // The two leading Attribute children always carry the default look, so the look argument acts
    // on the table alone. They have to be there, since the looks of frame and rows are read only
    // from two such children upwards.
    return QStringLiteral("<Table Name=\"%1\" PointLX=\"10\" PointLY=\"20\" WidthL=\"150\" "
                          "HeightL=\"80\" %2><Attribute %3/><Attribute %3/>%4</Table>")
        .arg(name, look, Look(), rows);
}

// PointsCount is written as asked, but at most two Point elements follow. With points 2 the route
// is (100, 50), (150, 50); with 7 the count claims more than the file holds; with 0 there are
// none.
QString RelationElement(const QString& name, const QString& source, const QString& dest,
                        const QString& link, int points, const QString& ratio = "0.5")
{
    QString pts;
    for (int i = 0; i < std::min(points, 2); ++i)
        pts += QStringLiteral("<Point PointLX=\"%1\" PointLY=\"50\"/>").arg(100 + i * 50);
    // Each later arg call fills the lowest marker still left, so the order matters: the names take
    // %1 to %3, the count %4, then link, ratio and points take %5 to %7. The one ratio serves both
    // ends.
    return QStringLiteral(
               "<Relation Name=\"%1\" PointLX=\"0\" PointLY=\"0\" PKTable=\"%2\" FKTable=\"%3\" "
               "BeginSide=\"2\" BeginRatio=\"%6\" EndSide=\"0\" EndRatio=\"%6\" RelationType=\"1\" "
               "PartParent=\"0\" PartChild=\"1\" ChildCardinality=\"-1\" PointsCount=\"%4\">"
               "%5%7</Relation>")
        .arg(name, source, dest)
        .arg(points)
        .arg(link, ratio, pts);
}

} // namespace

// The sample's text is compared with the stored file, then loaded and saved again; equal text at
// each stage shows that reading loses nothing that writing puts down.
TEST(DiagramFile, GoldenTextAndRoundTrips)
{
    Diagram d;
    BuildSampleDiagram(d.model);
    const QByteArray text = d.model.SaveToBytes();
    EXPECT_EQ(d.model.SaveToBytes(), text) << "saving twice";
    // An unset or non-numeric variable reads as 0, so the golden file is rewritten only on an
    // explicit 1. The block's end closes the file, and the comparison below then reads back the
    // text just written.
    if (qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1) {
        QFile out(GoldenPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    QFile golden(GoldenPath());
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(text), QString::fromUtf8(golden.readAll()));
    // XML without a declared encoding is read as UTF-8, which is what the writer gives.
    EXPECT_FALSE(text.contains("encoding"));
    Keep(text);

    Diagram loaded;
    loaded.Load(text);
    EXPECT_TRUE(loaded.errors.empty());
    EXPECT_EQ(QString::fromUtf8(loaded.model.SaveToBytes()), QString::fromUtf8(text))
        << "save, load and save";
    ASSERT_EQ(loaded.model.PageCount(), 2);
    EXPECT_EQ(loaded.Page(0)->Name(), "Orders & <customers>");
    // A raw newline in an XML attribute is read back as a space, so this name survives only
    // because it is written escaped.
    EXPECT_EQ(loaded.Page(1)->Name(), "Second\npage");
    EXPECT_EQ(loaded.Page(0)->ViewPortCount(), 2);
    EXPECT_EQ(loaded.Page(0)->ViewPorts(1)->Name, "Detail\tright");
    EXPECT_EQ(loaded.Options(1)->GetNotation(), mnIE);
    EXPECT_EQ(loaded.model.CurrentPage(), loaded.Page(0));
    EXPECT_EQ(loaded.Page(0)->PrintOptions()->HeaderText, "Orders");
    TvDBDTable* customers = loaded.Table("CUSTOMERS");
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->GetFontStyle(), TFont::fsBold | TFont::fsUnderline);
    EXPECT_EQ(loaded.Table("CUSTOMERS", 1), nullptr) << "a hidden item is not written";

    // Resized boxes come back in their sizes.
    TvDBDTable* orders = loaded.Table("ORDERS");
    orders->BeginUpdate();
    // A box of 320 by 260 at (400, 40). The sizes read back are compared with what the live table
    // reports, not with these numbers, as the table's own size need not equal its box.
    orders->SizeBox = TvDBDRect(400, 40, 400 + 320, 40 + 260);
    orders->Changed();
    orders->EndUpdate();
    const QByteArray resized = loaded.model.SaveToBytes();
    Diagram again;
    again.Load(resized);
    EXPECT_EQ(again.Table("ORDERS")->WidthL(), orders->WidthL());
    EXPECT_EQ(again.Table("ORDERS")->HeightL(), orders->HeightL());
    EXPECT_EQ(QString::fromUtf8(again.model.SaveToBytes()), QString::fromUtf8(resized));
}

TEST(DiagramFile, NameEscapes)
{
    struct Case {
        QString name, stored, readBack;
    };
    // A plain name is stored as it is. One with a control character, a leading "#" or a lone
    // surrogate becomes "#" and four hex digits for each UTF-16 unit: "A\nB" is 0041, 000A, 0042.
    // The leading "#" needs this because a name such as "#0041" would otherwise be read back as
    // "A".
    const Case cases[] = {
        {"ORDERS", "ORDERS", "ORDERS"},
        {"A\nB", "#0041000A0042", "A\nB"},
        {"#ABC", "#0023004100420043", "#ABC"},
        {"", "", ""},
        {QString(QChar(0xD800)), "#D800", QString(QChar(0xD800))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(EncodeNameText(c.name), c.stored);
        EXPECT_EQ(DecodeNameText(c.stored), c.readBack);
    }
    struct Old {
        QString text, read;
    };
    // Only "#" followed by whole groups of four hex digits is decoded. Three digits, five digits,
    // none, or a letter that is not hex leave the text as written, so names stored unescaped still
    // read correctly.
    for (const Old& c : {Old{"#0041", "A"}, Old{"#ABC", "#ABC"}, Old{"#00G1", "#00G1"},
                         Old{"#", "#"}, Old{"#12345", "#12345"}}) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(DecodeNameText(c.text), c.read);
    }
}

TEST(DiagramFile, LookGroups)
{
    Diagram d;
    BuildSampleDiagram(d.model);
    TvDBDTable* lines = d.Table("ORDER_LINES");
    // A table that looks like its type gets placeholders throughout, so that the file records only
    // looks that differ: default colours, size 0, style "---" and a blank font name.
    const TvDBDLookData plain = vDBDBuildLookData(lines, lines->GetObjectAttr());
    EXPECT_EQ(plain.FontColor, vDBDDefaultLookColor);
    EXPECT_EQ(plain.PenColor, vDBDDefaultLookColor);
    EXPECT_EQ(plain.BrushColor, vDBDDefaultLookColor);
    EXPECT_EQ(plain.FontSize, 0);
    EXPECT_EQ(plain.FontStyle, "---");
    EXPECT_EQ(plain.FontName, QString(255, QLatin1Char(' ')));
    TvDBDTable* customers = d.Table("CUSTOMERS");
    // The three places stand for bold, italic and underline. This table is bold and underlined, so
    // the middle place is a space; "---" is kept for a style that is not the table's own.
    EXPECT_EQ(vDBDBuildLookData(customers, customers->GetObjectAttr()).FontStyle, "* *");

    struct Case {
        const char* what;
        QString look;
        TColor brush;
        TFont::TFontStyles style;
    };
    // The expected look comes from the sample's page, so these cases hold only while that page's
    // table look equals the one a document without styles is given.
    TvDBDObjectAttr* tableLook = d.Page()->Options()->ObjectAttr(vdbdTable);
    // In the last case the text removed has to match what Look writes to the letter. With PenColor
    // gone, the brush 255 and the style "* *" beside it are dropped too.
    const Case cases[] = {
        {"default sentinels give the type's look", Look(), tableLook->GetBackgroundColor(),
         tableLook->GetFont()->Style},
        {"a stored colour and style", Look("**-", 255), 255, TFont::fsBold | TFont::fsItalic},
        {"a group without PenColor is ignored whole",
         QString(Look("* *", 255)).remove(QStringLiteral("PenColor=\"536870911\"")),
         tableLook->GetBackgroundColor(), tableLook->GetFont()->Style},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Diagram file;
        // No options or styles are given, so whatever differs from the type's look can only come
        // from the table element.
        file.Load(Document({}, TableElement("ORDERS", c.look)));
        TvDBDTable* t = file.Table("ORDERS");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetBrushColor(), c.brush);
        EXPECT_EQ(t->GetFontStyle(), c.style);
    }
}

TEST(DiagramFile, RatiosInBothRelationKinds)
{
    // Both the decimal comma and the point must give 0.75, whatever the locale the test runs
    // under.
    for (const char* ratio : {"0,75", "0.75"}) {
        SCOPED_TRACE(ratio);
        Diagram d;
        const QString vr =
            QStringLiteral("<VirtualRelation RelName=\"V\" PointLX=\"0\" PointLY=\"0\" "
                           "PKTable=\"ORDERS\" RefTableName=\"CUSTOMERS\" BeginRatio=\"%1\" "
                           "PointsCount=\"2\"><Point PointLX=\"1\" PointLY=\"2\"/>"
                           "<Point PointLX=\"3\" PointLY=\"2\"/></VirtualRelation>")
                .arg(QLatin1String(ratio));
        d.Load(Document({}, TableElement("ORDERS") + TableElement("CUSTOMERS") +
                                RelationElement("FK_ORDERS_CUSTOMERS", "ORDERS", "CUSTOMERS", "", 2,
                                                QLatin1String(ratio)) +
                                vr));
        EXPECT_EQ(d.Table("ORDERS")->ForeignKeyRelations.size(), 1u);
        EXPECT_DOUBLE_EQ(ParseRatioText(QLatin1String(ratio)), 0.75);
        TvDBDVirtualRelation* v = nullptr;
        for (TvDBDFloatObject* obj : d.Page()->ObjectList())
            if (auto* found = qobject_cast<TvDBDVirtualRelation*>(obj))
                v = found;
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->RatioFrom, 0.75);
        EXPECT_DOUBLE_EQ(v->RatioTo, 0.5) << "absent: the middle";
    }
    EXPECT_DOUBLE_EQ(ParseRatioText("1"), 1);
    // Empty text gives 0, unlike an absent attribute, which the virtual relation above reads as
    // 0.5.
    EXPECT_DOUBLE_EQ(ParseRatioText(""), 0);
}

TEST(DiagramFile, PageOptions)
{
    struct Case {
        const char* what;
        QString options;
        QString styles;
        std::function<void(Diagram&)> check;
    };
    // PrnLeftMargin decides for the whole group: without it the 33 and the 50 are ignored, and the
    // margin stays 10 and the zoom 100.
    const Case cases[] = {
        {"print options only with PrnLeftMargin",
         "PrnRightMargin=\"33\" PrnPrintZoom=\"50\"",
         {},
         [](Diagram& d) {
             EXPECT_EQ(d.Page()->PrintOptions()->RightMargin, 10);
             EXPECT_EQ(d.Page()->PrintOptions()->Zoom, 100);
         }},
        {"absent booleans take their defaults",
         "",
         {},
         [](Diagram& d) {
             EXPECT_TRUE(d.Options()->GetShowAttrInfo());
             EXPECT_FALSE(d.Options()->GetShowOnlyNames());
             EXPECT_FALSE(d.Options()->GetDrawFKNames());
         }},
        {"booleans in any case",
         "ShowAttrInfo=\"FALSE\" DrawFKNames=\"True\"",
         {},
         [](Diagram& d) {
             EXPECT_FALSE(d.Options()->GetShowAttrInfo());
             EXPECT_TRUE(d.Options()->GetDrawFKNames());
         }},
        {"the older style layout", "",
         "<Style Object=\"Entity\"><Colors Color=\"255\" TextColor=\"65280\"/>"
         "<Font Name=\"Arial\" Size=\"14\"/></Style>"
         "<Style Object=\"entityselected\"><Colors Color=\"16711680\" TextColor=\"1\"/>"
         "<Font Name=\"X\" Size=\"1\"/></Style>",
         [](Diagram& d) {
             TvDBDCustomModelOptions* o = d.Page()->Options();
             // A single "Entity" style of the older layout spreads to all four of these object
             // types.
             for (TvDBDObjectType t : {vdbdTable, vdbdView, vdbdFunction, vdbdProcedure}) {
                 EXPECT_EQ(o->ObjectAttr(t)->GetBackgroundColor(), 255);
                 EXPECT_EQ(o->ObjectAttr(t)->GetFont()->Size, 14);
             }
             EXPECT_EQ(o->ObjectAttr(vdbdSelected)->GetBackgroundColor(), 16711680);
             // For the selected look only the colours are taken; the size 1 in its Font element
             // must not arrive. Its name is written in lower case here, so the match ignores case.
             EXPECT_NE(o->ObjectAttr(vdbdSelected)->GetFont()->Size, 1);
             TvDBDTable* t = d.Table("ORDERS");
             // The table is written with brush 77 and style "***", yet shows 255: with an older
             // style layout the looks stored on the items give way to the page's.
             EXPECT_EQ(t->GetBrushColor(), 255) << "every object shows its default look";
             EXPECT_EQ(t->GetFontName(), "Arial");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Diagram d;
        // Each case gets the same table with a look of its own, which matters only to the older
        // style layout.
        d.Load(Document(c.options, TableElement("ORDERS", Look("***", 77)), c.styles));
        c.check(d);
    }
    Diagram grid;
    QByteArray text = Document({}, {});
    // A grid step of 0 is not taken over; the step reads as 10 instead.
    text.replace("GridXSize=\"10\"", "GridXSize=\"0\"");
    grid.Load(text);
    EXPECT_EQ(grid.Page()->Options()->GetGridXSize(), 10);

    Diagram prn;
    // The four margins all differ, and so do the two alignments, so values read into the wrong
    // field would show.
    prn.Load(Document("PrnLeftMargin=\"5\" PrnRightMargin=\"6\" PrnTopMargin=\"7\" "
                      "PrnBottomMargin=\"8\" PrnPrintZoom=\"90\" PrnPagesHorz=\"2\" "
                      "PrnPagesVert=\"3\" PrnTopColAlign=\"1\" PrnBotColAlign=\"2\" "
                      "PrnPageFrom=\"1\" PrnPageTo=\"4\" PrnTopColText=\"Top\" "
                      "PrnBotColText=\"Bottom\" PrnPrintSelected=\"true\" "
                      "PrnPrintAllPages=\"false\" PrnPageArrange=\"true\" PrnShowBounds=\"false\" "
                      "PrnSkipEmptyPages=\"true\"",
                      {}));
    const TPrintOptions& p = *prn.Page()->PrintOptions();
    EXPECT_EQ(p.LeftMargin, 5);
    EXPECT_EQ(p.BottomMargin, 8);
    EXPECT_EQ(p.Zoom, 90);
    EXPECT_EQ(p.PagesVertically, 3);
    EXPECT_EQ(p.FooterAlignment, 2u);
    EXPECT_EQ(p.FooterText, "Bottom");
    EXPECT_TRUE(p.SelectionOnly && p.Arrange && p.SkipEmptyPages);
    EXPECT_FALSE(p.AllPages || p.ShowBounds);
    // After loading, the model's own print options equal those of the page.
    EXPECT_TRUE(*prn.model.PrintOptions() == p);
}

TEST(DiagramFile, ItemsAndRelations)
{
    const QString link =
        QStringLiteral("<RelationLink ParentAttribute=\"CUSTOMER_ID\" ChildAttribute=\"ID\"/>");
    const QString gone =
        QStringLiteral("<RelationLink ParentAttribute=\"GONE\" ChildAttribute=\"ID\"/>");
    struct Case {
        const char* what;
        QString metadata;
        int relations;
        std::vector<std::pair<int32_t, QString>> errors;
    };
    const QString two = TableElement("ORDERS") + TableElement("CUSTOMERS");
    // The host knows the relation between these two tables, so one appears whenever both are
    // there, even when the file names only FK_GONE. The relation element supplies its route, not
    // its existence. PointsCount 0 is checked before the name is looked up, which is why FK_GONE
    // raises no error in that case.
    const Case cases[] = {
        {"a relation as written",
         two + RelationElement("FK_ORDERS_CUSTOMERS", "ORDERS", "CUSTOMERS", link, 2),
         1,
         {}},
        {"a relation naming a gone column is skipped",
         two + RelationElement("FK_ORDERS_CUSTOMERS", "ORDERS", "CUSTOMERS", gone, 2),
         1,
         {}},
        {"a gone relation is reported",
         two + RelationElement("FK_GONE", "ORDERS", "CUSTOMERS", link, 2),
         1,
         {{-1, "FK_GONE"}}},
        {"PointsCount 0 is skipped",
         two + RelationElement("FK_GONE", "ORDERS", "CUSTOMERS", link, 0),
         1,
         {}},
        {"a gone table is reported", TableElement("NOT_THERE"), 0, {{-1, "NOT_THERE"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Diagram d;
        d.Load(Document({}, c.metadata));
        int relations = 0;
        for (TvDBDFloatObject* obj : d.Page()->ObjectList())
            relations += qobject_cast<TvDBDRelation*>(obj) ? 1 : 0;
        EXPECT_EQ(relations, c.relations);
        // The whole list is compared, so an extra error fails a case as surely as a missing one.
        EXPECT_EQ(d.errors, c.errors);
    }

    // A relation whose position is off the origin while its route is replaced.
    Diagram moved;
    QByteArray offOrigin = Document(
        {}, two + RelationElement("FK_ORDERS_CUSTOMERS", "ORDERS", "CUSTOMERS", link, 2));
    // The pattern includes the relation's name, so only its own PointLX becomes 5 and the tables
    // keep their places.
    offOrigin.replace("<Relation Name=\"FK_ORDERS_CUSTOMERS\" PointLX=\"0\"",
                      "<Relation Name=\"FK_ORDERS_CUSTOMERS\" PointLX=\"5\"");
    moved.Load(offOrigin);
    ASSERT_EQ(moved.Table("ORDERS")->ForeignKeyRelations.size(), 1u);
    const TvDBDRect line =
        qobject_cast<TvDBDRelation*>(moved.Table("ORDERS")->ForeignKeyRelations[0])->GetObjRect();
    // The route's points lie at 100 and 150 across, so a right edge near 10000 would mean that the
    // bounds of the still empty route had leaked into the result.
    EXPECT_LT(line.Right, 10000);
    auto* relation = qobject_cast<TvDBDRelation*>(moved.Table("ORDERS")->ForeignKeyRelations[0]);
    relation->ClearPoints();
    const TvDBDRect empty = relation->Line()->GetObjRect();
    EXPECT_GT(empty.Left, empty.Right) << "an empty route keeps its inverted bounds when moved";

    // The route as written, and a relation short of points routed afresh.
    Diagram routed;
    routed.Load(
        Document({}, two + RelationElement("FK_ORDERS_CUSTOMERS", "ORDERS", "CUSTOMERS", link, 2)));
    auto* rel = qobject_cast<TvDBDRelation*>(routed.Table("ORDERS")->ForeignKeyRelations.at(0));
    EXPECT_EQ(rel->PointCount(), 2) << "the route as written";
    Diagram shortOfPoints;
    // Seven points are claimed and two written. Such a route is not trusted: a new one is worked
    // out, so only its validity and a minimum of two points are checked.
    shortOfPoints.Load(
        Document({}, two + RelationElement("FK_ORDERS_CUSTOMERS", "ORDERS", "CUSTOMERS", link, 7)));
    auto* fresh =
        qobject_cast<TvDBDRelation*>(shortOfPoints.Table("ORDERS")->ForeignKeyRelations.at(0));
    EXPECT_GE(fresh->PointCount(), 2);
    EXPECT_TRUE(fresh->IsValidRoute(fresh->Points()));

    // The procedure row rule: a name matching rows but no kind takes the last row of the name.
    Diagram procs;
    // Both rows are called X and differ in kind, 1 and 2. The file's row asks for 7, which fits
    // neither, so its brush 255 goes to the second row and the first keeps its own look.
    procs.host.Procs[QStringLiteral("P")] = {TFakeHost::Param("X", "INTEGER", ptIn),
                                             TFakeHost::Param("X", "INTEGER", ptOut)};
    procs.host.Procs[QStringLiteral("P")][0].Kind = 1;
    procs.host.Procs[QStringLiteral("P")][1].Kind = 2;
    procs.Load(Document({}, QStringLiteral("<StoredProc Name=\"P\" PointLX=\"0\" PointLY=\"0\" %1>"
                                           "<Attribute %1/><Attribute %1/>"
                                           "<Attribute Name=\"X\" AttrType=\"7\" %2/></StoredProc>")
                                .arg(Look(), Look("---", 255))));
    auto* p = procs.model.FindProcedure(procs.Page(), "P");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Items().Count(), 2);
    EXPECT_NE(p->GetItem(0)->GetBrushColor(), 255);
    EXPECT_EQ(p->GetItem(1)->GetBrushColor(), 255);

    // Fewer than two Attribute children: the frame and the rows keep their looks.
    Diagram one;
    // The only Attribute child carries brush 255, which would show on the header if a single child
    // were enough.
    one.Load(Document({}, QStringLiteral("<Table Name=\"ORDERS\" PointLX=\"0\" PointLY=\"0\" "
                                         "WidthL=\"100\" HeightL=\"50\" %1><Attribute %2/></Table>")
                              .arg(Look(), Look("---", 255))));
    ASSERT_NE(one.Table("ORDERS"), nullptr);
    EXPECT_NE(one.Table("ORDERS")->Header->GetBrushColor(), 255);

    // Two pages: the model keeps the second page's print options.
    Diagram pages;
    QByteArray text = Document("PrnLeftMargin=\"1\" PrnRightMargin=\"6\" PrnTopMargin=\"7\" "
                               "PrnBottomMargin=\"8\" PrnPrintZoom=\"90\" PrnPagesHorz=\"2\" "
                               "PrnPagesVert=\"3\" PrnTopColAlign=\"1\" PrnBotColAlign=\"2\" "
                               "PrnPageFrom=\"1\" PrnPageTo=\"4\" PrnPrintSelected=\"true\" "
                               "PrnPrintAllPages=\"false\" PrnPageArrange=\"true\" "
                               "PrnShowBounds=\"false\" PrnSkipEmptyPages=\"true\"",
                               {});
    // Both positions are found before anything is changed. The copy goes in at the closing tag,
    // and the root element is edited last, since adding ActivePage earlier would shift them.
    const qsizetype start = text.indexOf("<ModelPage"), end = text.indexOf("</VDBDModel>");
    QByteArray second = text.mid(start, end - start);
    second.replace("PrnLeftMargin=\"1\"", "PrnLeftMargin=\"2\"");
    text.insert(end, second);
    text.replace("<VDBDModel ", "<VDBDModel ActivePage=\"1\" ");
    pages.Load(text);
    ASSERT_EQ(pages.model.PageCount(), 2);
    EXPECT_EQ(pages.model.PrintOptions()->LeftMargin, 2);
    // ActivePage counts from 0, so 1 makes the second page current.
    EXPECT_EQ(pages.model.CurrentPage(), pages.Page(1));
    Keep(text);
}

// Each case loads one faulty text over a filled diagram. Equal saved bytes before and after show
// that a load either succeeds as a whole or changes nothing.
TEST(DiagramFile, BadFilesLeaveTheDiagramAsItWas)
{
    const QByteArray good = Document({}, TableElement("ORDERS"));
    struct Case {
        const char* what;
        QByteArray text;
    };
    QByteArray missingInt = good;
    missingInt.replace("PointLX=\"10\"", "");
    QByteArray emptyBool = good;
    emptyBool.replace("DrawPKFirst=\"true\"", "DrawPKFirst=\"\"");
    QByteArray noGrid = good;
    // Grid closes itself, so renaming its one tag keeps the XML well formed and the failure comes
    // from the missing element, not from the parser.
    noGrid.replace("<Grid", "<Grit");
    QByteArray notANumber = good;
    notANumber.replace("HeightL=\"80\"", "HeightL=\"eighty\"");
    // In the last case the root is right and the entity is never used; the document type alone is
    // enough for refusal.
    const Case cases[] = {
        {"another root", Document({}, {}, {}, "Diagram")},
        {"malformed", "<VDBDModel><ModelPage></VDBDModel>"},
        {"truncated", good.left(good.size() / 2)},
        {"empty", ""},
        {"a needed attribute missing", missingInt},
        {"an empty boolean", emptyBool},
        {"a needed element missing", noGrid},
        {"not a number", notANumber},
        {"a document type", "<?xml version=\"1.0\"?><!DOCTYPE VDBDModel [<!ENTITY a \"x\">]>"
                            "<VDBDModel/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Diagram d;
        BuildSampleDiagram(d.model);
        const QByteArray before = d.model.SaveToBytes();
        try {
            d.Load(c.text);
            // Reached only when Load returns without throwing. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "loaded";
        } catch (const EvDBDDiagramError& e) {
            EXPECT_TRUE(e.Message().contains("test.ddg")) << e.Message().toStdString();
        }
        EXPECT_EQ(d.model.SaveToBytes(), before);
    }
}

// Every text the writer gives for the diagrams above, the documents the reader tests take, and
// the golden file pass the XML tool in one run (each test may run in a process of its own, so
// the texts are made here again).
TEST(DiagramFile, WrittenFilesPassTheXmlTool)
{
    Diagram d;
    BuildSampleDiagram(d.model);
    const QByteArray sample = d.model.SaveToBytes();
    Keep(sample);
    Diagram loaded;
    loaded.Load(sample);
    TvDBDTable* orders = loaded.Table("ORDERS");
    orders->BeginUpdate();
    orders->SizeBox = TvDBDRect(400, 40, 720, 300);
    orders->Changed();
    orders->EndUpdate();
    Keep(loaded.model.SaveToBytes());
    const QString link = QStringLiteral(
        "<RelationLink ParentAttribute=\"CUSTOMER_ID\" ChildAttribute=\"ID\"/>");
    for (const QByteArray& text :
         {Document({}, TableElement("ORDERS", Look("* *", 255)) + TableElement("CUSTOMERS") +
                           RelationElement("FK_ORDERS_CUSTOMERS", "ORDERS", "CUSTOMERS", link, 2,
                                           "0,75")),
          Document("ShowAttrInfo=\"FALSE\"", TableElement("ORDERS"),
                   "<Style Object=\"entityselected\"><Colors Color=\"1\" TextColor=\"1\"/>"
                   "<Font Name=\"X\" Size=\"1\"/></Style>")}) {
        // The document made by hand is kept as well as what the writer makes of it, so the
        // reader's test input is held to the same standard as the output.
        Keep(text);
        Diagram reader;
        reader.Load(text);
        Keep(reader.model.SaveToBytes());
    }
    QStringList files = WrittenFiles();
    files << GoldenPath();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    // This is also false when xmllint cannot be started, so a machine without the tool fails here
    // and does not pass unnoticed.
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    // Alone, this test keeps the sample, the resized diagram and two texts for each of the two
    // documents, six in all, and the golden file makes seven. Run in one process with the others
    // it finds more, hence the lower bound.
    EXPECT_GE(files.size(), 7);
}
