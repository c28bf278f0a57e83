// The data export wizard keeps one workbook field format per field it writes.
#include "dataio/export/IBDataExportF.h"

#include "exportkit/Halvane4XLS.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "platform/db/MemData.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

TEST(DataExportXlsFields, OneFieldFormatPerWrittenField)
{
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
    rows.AppendRecord({QVariant(), 1, QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("n")});

    TfmIBDataExport wizard;
    wizard.SetDatabase(database.get());
    wizard.SetExportFormat(aeXLS);
    wizard.TableName = QStringLiteral("ROWS");
    // A format the user set before stays.
    TxlsFieldFormats& formats = wizard.GetEngine()->XLSComponent()->FieldFormats();
    TxlsFieldFormat& kept = formats.Add();
    kept.FieldName = QStringLiteral("id");
    kept.Aggregate = aggSum;
    wizard.SourceDataSet = &rows;
    wizard.SetupSource();
    EXPECT_EQ(wizard.XLSFieldList, (QStringList{"ID", "NAME", "NOTES"}));
    ASSERT_EQ(formats.Count(), 3);
    EXPECT_EQ(formats.Items(0).Aggregate, aggSum);
    const int name = formats.IndexOfField(QStringLiteral("NAME"));
    ASSERT_GE(name, 0);
    EXPECT_EQ(formats.Items(name).Width, 12);
    EXPECT_EQ(formats.Items(name).Aggregate, aggNone);
    // The XLS page lists the same fields and edits their formats.
    auto captions = [&wizard] {
        QStringList out;
        for (int i = 0; i < wizard.lstXLSFields->Count(); ++i)
            out << wizard.lstXLSFields->Items(i)->Texts(0);
        return out;
    };
    EXPECT_EQ(captions(), (QStringList{"ID", "NAME", "NOTES"}));
    wizard.pcXLS->setCurrentWidget(wizard.tsXLSDataFormat);
    wizard.pcXLSFormats->setCurrentWidget(wizard.tshXLSFields);
    wizard.lstXLSFields->SetFocusedNode(wizard.lstXLSFields->Items(0));
    EXPECT_EQ(wizard.rgXLSFunction->ItemIndex(), int(aggSum));
    wizard.rgXLSFunction->ItemButton(int(aggAvg))->click();
    EXPECT_EQ(formats.Items(0).Aggregate, aggAvg);

    // None chosen: every visible field but the BLOBs.
    wizard.buRemoveAll->click();
    EXPECT_EQ(wizard.XLSFieldList, (QStringList{"ID", "NAME"}));
    wizard.lbAvailable->item(1)->setSelected(true);
    wizard.buAddSelected->click();
    EXPECT_EQ(wizard.XLSFieldList, QStringList{"NAME"});
    EXPECT_EQ(captions(), QStringList{"NAME"});
    EXPECT_EQ(formats.Count(), 3);
}

} // namespace
} // namespace harlock
