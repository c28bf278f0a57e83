// The data export wizard keeps one workbook field format per field it writes.
#include "dataio/export/ExportXLSPage.h"
#include "dataio/export/IBDataExportF.h"

#include "exportkit/Halvane4XLS.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "platform/db/MemData.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// Follows three lists through one session: the wizard's field list, the engine's field formats and
// the list on the XLS page. Formats are found by field name and stay when their field leaves the
// list, so the counts of the two part ways at the end.
TEST(DataExportXlsFields, OneFieldFormatPerWrittenField)
{
    // Declared first, so it is destroyed last: the folder is deleted only after the wizard and the
    // database are gone.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<TIFDatabase> database(CreateMetaObject<TIFDatabase>(nullptr));
    database->SetAlias("Orders");
    database->ExportDir = folder.path().toUtf8();
    TdxMemData rows;
    rows.setObjectName(QStringLiteral("Rows"));
    rows.AddField(QStringLiteral("ID"), ftInteger);
    rows.AddField(QStringLiteral("NAME"), ftString, 20)->SetDisplayWidth(12);
    rows.AddField(QStringLiteral("SECRET"), ftString, 20)->SetVisible(false);
    rows.AddField(QStringLiteral("NOTES"), ftMemo);
    rows.Open();
    // The record has five values for four added fields; the first, left null, stands before ID.
    rows.AppendRecord({QVariant(), 1, QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("n")});

    // The wizard gets the database and the rows as plain pointers, so it is declared after both
    // and destroyed before them.
    TfmIBDataExport wizard;
    wizard.SetDatabase(database.get());
    wizard.SetExportFormat(aeXLS);
    wizard.TableName = QStringLiteral("ROWS");
    // A format the user set before stays.
    TxlsFieldFormats& formats = wizard.GetEngine()->XLSComponent()->FieldFormats();
    TxlsFieldFormat& kept = formats.Add();
    // Lower case on purpose: the format must be matched to the field ID without regard to case.
    kept.FieldName = QStringLiteral("id");
    kept.Aggregate = aggSum;
    wizard.SourceDataSet = &rows;
    wizard.SetupSource();
    // SECRET is invisible and left out; the memo NOTES is still in at this point.
    EXPECT_EQ(wizard.XLSFieldList, (QStringList{"ID", "NAME", "NOTES"}));
    // The kept entry plus new ones for NAME and NOTES. A case-sensitive match would add a second
    // entry for ID and give four.
    ASSERT_EQ(formats.Count(), 3);
    EXPECT_EQ(formats.Items(0).Aggregate, aggSum);
    const int name = formats.IndexOfField(QStringLiteral("NAME"));
    ASSERT_GE(name, 0);
    // The width comes from the field's display width, 12, not from its size, 20.
    EXPECT_EQ(formats.Items(name).Width, 12);
    EXPECT_EQ(formats.Items(name).Aggregate, aggNone);
    // The XLS page lists the same fields and edits their formats.
    auto captions = [&wizard] {
        QStringList out;
        for (int i = 0; i < wizard.XLSPage->lstXLSFields->Count(); ++i)
            out << wizard.XLSPage->lstXLSFields->Items(i)->Texts(0);
        return out;
    };
    EXPECT_EQ(captions(), (QStringList{"ID", "NAME", "NOTES"}));
    wizard.XLSPage->pcXLS->setCurrentWidget(wizard.XLSPage->tsXLSDataFormat);
    wizard.XLSPage->pcXLSFormats->setCurrentWidget(wizard.XLSPage->tshXLSFields);
    wizard.XLSPage->lstXLSFields->SetFocusedNode(wizard.XLSPage->lstXLSFields->Items(0));
    // Focusing the node loads its format into the controls. The group's index is compared with the
    // enum's number, so the buttons must stand in the enum's order.
    EXPECT_EQ(wizard.XLSPage->rgXLSFunction->ItemIndex(), int(aggSum));
    // The click reaches the stored format at once; no apply step comes between.
    wizard.XLSPage->rgXLSFunction->ItemButton(int(aggAvg))->click();
    EXPECT_EQ(formats.Items(0).Aggregate, aggAvg);

    // None chosen: every visible field but the BLOBs.
    wizard.buRemoveAll->click();
    EXPECT_EQ(wizard.XLSFieldList, (QStringList{"ID", "NAME"}));
    // Row 1 of the available fields is NAME, the second in source order.
    wizard.lbAvailable->item(1)->setSelected(true);
    wizard.buAddSelected->click();
    EXPECT_EQ(wizard.XLSFieldList, QStringList{"NAME"});
    EXPECT_EQ(captions(), QStringList{"NAME"});
    // ID and NOTES are no longer written, but their formats remain.
    EXPECT_EQ(formats.Count(), 3);
}

// The chart lists show the fields' labels; the chart and its series keep the field names.
TEST(DataExportXlsFields, ChartListsShowLabelsAndItemsKeepFieldNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<TIFDatabase> database(CreateMetaObject<TIFDatabase>(nullptr));
    database->SetAlias("Orders");
    database->ExportDir = folder.path().toUtf8();
    TdxMemData rows;
    rows.setObjectName(QStringLiteral("Rows"));
    rows.AddField(QStringLiteral("ID"), ftInteger);
    // Label and name differ here, so showing one for the other is noticed; ID has no label set and
    // is listed by its name.
    rows.AddField(QStringLiteral("NAME"), ftString, 20)->SetDisplayLabel(QStringLiteral("Part"));
    rows.AddField(QStringLiteral("PRICE"), ftInteger)->SetDisplayLabel(QStringLiteral("Unit price"));
    rows.Open();

    TfmIBDataExport wizard;
    wizard.SetDatabase(database.get());
    wizard.SetExportFormat(aeXLS);
    wizard.TableName = QStringLiteral("ROWS");
    TxlsCharts& charts = wizard.GetEngine()->XLSComponent()->Charts();
    TxlsChart& chart = charts.Add();
    chart.Title = QStringLiteral("Prices");
    chart.CategoryLabelsColumn = QStringLiteral("NAME");
    chart.Series.Add().DataColumn = QStringLiteral("PRICE");
    // The reference to the first chart is still read after this second Add, so the collection must
    // keep its items in place as it grows.
    TxlsChart& gone = charts.Add();
    // No field of the source has this name, so the list has nothing to show for it.
    gone.CategoryLabelsColumn = QStringLiteral("GONE");
    wizard.SourceDataSet = &rows;
    wizard.SetupSource();
    wizard.XLSPage->FillXLSExtensions();

    TcxTreeList* tree = wizard.XLSPage->tlXLSExtensions;
    QStringList roots;
    for (int i = 0; i < tree->Count(); ++i)
        roots << tree->Items(i)->Texts(0);
    // The order matters below, where the charts are taken as root 2.
    ASSERT_EQ(roots, (QStringList{"Hyperlinks", "Notes", "Charts", "Cells", "Merged Cells"}));
    TcxTreeListNode* chartsRoot = tree->Items(2);
    ASSERT_EQ(chartsRoot->Count(), 2);
    EXPECT_EQ(chartsRoot->Items(0)->Texts(0), QStringLiteral("Prices"));
    // A chart without a title is named by its position, counted from one.
    EXPECT_EQ(chartsRoot->Items(1)->Texts(0), QStringLiteral("Chart_2"));
    QComboBox* category = wizard.XLSPage->cbXLSChartCategoryLabelColumn;
    QStringList listed;
    for (int i = 0; i < category->count(); ++i)
        listed << category->itemText(i);
    EXPECT_EQ(listed, (QStringList{"ID", "Part", "Unit price"}));

    struct TCase {
        const char* What;
        TcxTreeListNode* Node;
        QComboBox* List;
        QString Shown;
        QString Picked;
        // Reads the chart item when called, so it gives the value after the pick.
        std::function<QString()> Stored;
        QString Expected;
    };
    const TCase cases[] = {
        {"the category", chartsRoot->Items(0), category, QStringLiteral("Part"), QStringLiteral("Unit price"),
         [&] { return chart.CategoryLabelsColumn; }, QStringLiteral("PRICE")},
        {"the series", chartsRoot->Items(0)->Items(0)->Items(0), wizard.XLSPage->cbXLSSeriesColumn, QStringLiteral("Unit price"),
         QStringLiteral("Part"), [&] { return chart.Series.Items(0).DataColumn; }, QStringLiteral("NAME")},
        {"a field no longer there", chartsRoot->Items(1), category, QString(), QStringLiteral("ID"),
         [&] { return gone.CategoryLabelsColumn; }, QStringLiteral("ID")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        tree->SetFocusedNode(c.Node);
        EXPECT_EQ(c.List->currentText(), c.Shown);
        // The pick is made by label and the check below is on the name: choosing "Unit price" must
        // store PRICE.
        c.List->setCurrentIndex(c.List->findText(c.Picked));
        EXPECT_EQ(c.Stored(), c.Expected);
        // Moving the focus away and back makes the page load the list from the stored name again,
        // so the label shown must be found from it.
        tree->SetFocusedNode(chartsRoot);
        tree->SetFocusedNode(c.Node);
        EXPECT_EQ(c.List->currentText(), c.Picked);
    }
}

} // namespace
} // namespace harlock
