// The event-driven custom source: column names, lengths and the record events.
#include "ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4CustomSource.h"

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

TEST(ExportCustomSource, ColumnNames)
{
    ThvCustomSource4 source;
    ThvCustomColumn* a = source.Columns().Add();
    ThvCustomColumn* b = source.Columns().Add();
    // A new column is named after a number counted from zero, and its caption follows the name
    // until one is set.
    EXPECT_EQ(a->ColumnName(), QStringLiteral("Column0"));
    EXPECT_EQ(b->ColumnName(), QStringLiteral("Column1"));
    EXPECT_EQ(b->Caption(), QStringLiteral("Column1"));
    // A refused name raises no error; the column simply keeps the name it had.
    b->SetColumnName(QStringLiteral("column0")); // taken, ignoring case
    EXPECT_EQ(b->ColumnName(), QStringLiteral("Column1"));
    b->SetColumnName(QStringLiteral("COLUMN1")); // its own name in other case
    EXPECT_EQ(b->ColumnName(), QStringLiteral("Column1"));
    a->SetColumnName(QStringLiteral("Amount"));
    // Renaming the first column has freed "Column0", so the third column takes that name and not
    // "Column2": the lowest free number counts, not the position.
    EXPECT_EQ(source.Columns().Add()->ColumnName(), QStringLiteral("Column0"));
    EXPECT_EQ(source.ColumnByName(QStringLiteral("AMOUNT")), a);
}

TEST(ExportCustomSource, RecordsComeFromTheEvents)
{
    UseFixedFormatDefaults();
    struct Case {
        const char* Name;
        int Records; // -1: no OnGetNextRecord handler
        QStringList Lines;
    };
    const Case cases[] = {
        {"no next-record handler", -1, {"Column0,Column1"}},
        {"eof at the first call", 1, {"Column0,Column1", "r1,1"}},
        {"three records", 3, {"Column0,Column1", "r1,1", "r2,2", "r3,3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ThvCustomSource4 source;
        source.Columns().Add()->SetSize(1000);
        source.Columns().Add()->SetColumnType(ectInteger);
        // With -1 the event stays unset, and the run then writes the caption line and no record.
        if (c.Records >= 0)
            source.OnGetNextRecord = [&](ThvCustomSource4*, int recNo, bool& eof) {
                // Record numbers start at 1, and eof marks the current record as the last one, not
                // as past the end. With three records the third call sets it, and r3 is still
                // written.
                eof = recNo >= c.Records;
            };
        source.OnGetColumnValue = [](ThvCustomSource4*, int recNo, ThvCustomColumn* column,
                                     QVariant& value) {
            value = column->Index() == 0 ? QVariant(QStringLiteral("r%1").arg(recNo))
                                         : QVariant(recNo);
        };
        THalvane4ASCII csv;
        csv.SetExportType(THalvane4ASCII::etCSV);
        csv.SetEncoding(enANSI);
        csv.SetCSVComma(QLatin1Char(','));
        // A null quote character turns quoting off, so the lines compare as plain r1,1.
        csv.SetCSVQuote(QChar());
        csv.SetExportSource(esCustom);
        csv.SetCustomSource(&source);
        csv.SetExportEmpty(false); // a custom source never counts as empty
        EXPECT_EQ(Lines(ExportBytes(csv)), c.Lines);
        // The size of 1000 set above is capped at 255, and an integer column has no length at all.
        EXPECT_EQ(csv.Columns().Items(0).Length, 255);
        EXPECT_EQ(csv.Columns().Items(1).Length, 0);
    }
}

TEST(ExportCustomSource, UntouchedValuesGiveEmptyCells)
{
    ThvCustomSource4 source;
    ThvCustomColumn* column = source.Columns().Add();
    EXPECT_EQ(column->GetValueText(), QString());
    // A handler that leaves the value alone must give the same empty text as having no handler.
    source.OnGetColumnValue = [](ThvCustomSource4*, int, ThvCustomColumn*, QVariant&) {};
    EXPECT_EQ(column->GetValueText(), QString());
    source.OnGetNextRecord = [](ThvCustomSource4*, int, bool& eof) { eof = true; };
    // The first advance moves to record 1 and asks the event, which ends the source at once.
    source.AdvanceSource();
    EXPECT_TRUE(source.Eof());
    EXPECT_EQ(source.RecNo(), 1);
    // The reset clears the end mark, so the same source can be run again.
    source.ResetSource();
    EXPECT_FALSE(source.Eof());
}
