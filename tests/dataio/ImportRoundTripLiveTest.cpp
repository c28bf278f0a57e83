// The table of every type exported with the export's defaults in each format the program
// both writes and reads, imported with the import's defaults into an empty copy and
// compared with its source on the server, column by column.
#include "dataio/export/ExportEngine.h"
#include "exportkit/Halvane4Formats.h"
#include "foundation/datetime/DateTimeFraction.h"
#include "tests/dataio/ImportLiveSupport.h"
#include "tests/exportkit/EveryTypeTable.h"

#include "platform/fib/FibQuery.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

namespace harlock {
namespace {

using namespace exporttest;
using test::TImportLiveTest;
using test::TRunResult;

// What a format cannot give back, as the README's export and import tables say.
struct TLimits {
    bool EmptyIsNull = false; // an empty text or BLOB is an empty cell, as NULL is
    bool Lf = false;          // a CR LF inside a text reads back as LF
    bool Millis = false;      // times and timestamps to the millisecond
    bool Shown = false;       // a document: numbers and dates by the display masks, only
                              // integers, booleans and texts are exact
    bool Blanks = false;      // white space as a page shows it: a tab as a blank, leading
                              // blanks left out
};

class ImportRoundTrip : public TImportLiveTest {
protected:
    // The export's and the import's defaults both from the system's locale, as the program
    // sets them at its start, whatever earlier tests set.
    void SetUp() override
    {
        FSavedExport = THalvaneFormatDefaults::Current();
        FSavedImport = FormatSettings();
        THalvaneFormatDefaults::SetCurrent(THalvaneFormatDefaults::FromLocale(QLocale::system()));
        SetFormatSettings(TFormatSettings::FromLocale(QLocale::system()));
        TImportLiveTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(admin.exec(EveryTypeCreateTable(QStringLiteral("EVERY_TYPE"))));
        ASSERT_TRUE(admin.exec(EveryTypeCreateTable(QStringLiteral("EVERY_BACK"))));
        for (const QString& insert : EveryTypeInserts(QStringLiteral("EVERY_TYPE")))
            ASSERT_TRUE(admin.exec(insert)) << admin.error().toStdString();
        TFIBQuery* q = db->Query();
        q->Transaction()->StartTransaction();
        for (const TEveryTypeParameter& p : EveryTypeParameters()) {
            q->SetSQLText(QStringLiteral("update EVERY_TYPE set %1 = :v where ID = %2")
                              .arg(QLatin1String(p.Column))
                              .arg(p.Id));
            q->ParamByName(QStringLiteral("v")).SetAsDouble(p.Value);
            q->ExecQuery();
            q->Close();
        }
        q->Transaction()->Commit();
    }

    void TearDown() override
    {
        TImportLiveTest::TearDown();
        THalvaneFormatDefaults::SetCurrent(FSavedExport);
        SetFormatSettings(FSavedImport);
    }

    QString Export(TAllowedExport type, const QString& name)
    {
        TExportEngine engine;
        TpFIBDataSet* ds =
            db->CreateDataSet(QStringLiteral("SELECT * FROM EVERY_TYPE ORDER BY ID"));
        ds->Open();
        engine.SetExportType(type);
        engine.DataSet = ds;
        engine.FileName = Dir.filePath(name);
        engine.Execute();
        ds->Close();
        db->FreeDataSet(ds);
        return engine.FileName;
    }

    // The columns whose values differ between the source and the copy, with both values,
    // beyond the format's documented limits.
    QStringList Differences(const TLimits& limits)
    {
        QStringList out;
        QList<QStringList> count;
        EXPECT_TRUE(admin.query(QStringLiteral("select count(*) from EVERY_BACK"), &count));
        if (count.value(0).value(0).trimmed() != QString::number(EveryTypeRows().size()))
            out << QStringLiteral("rows: %1").arg(count.value(0).value(0).trimmed());
        for (const TEveryTypeColumn& c : EveryTypeColumns()) {
            const QString name = QLatin1String(c.Name);
            const bool blob = c.Kind == TValueKind::Binary;
            const bool text = c.Kind == TValueKind::Text;
            const bool shown =
                c.Kind == TValueKind::Integer || c.Kind == TValueKind::Boolean || text;
            if (limits.Shown && !shown)
                continue;
            QString source = QStringLiteral("a.") + name;
            if (limits.Lf && text)
                source =
                    QStringLiteral("replace(%1, ascii_char(13) || ascii_char(10), ascii_char(10))")
                        .arg(source);
            if (limits.Blanks && text)
                source = QStringLiteral("trim(leading from replace(%1, ascii_char(9), ' '))")
                             .arg(source);
            QString equal = QStringLiteral("%1 is not distinct from b.%2").arg(source, name);
            if (limits.Millis && (c.Kind == TValueKind::Time || c.Kind == TValueKind::TimeStamp))
                equal = QStringLiteral("(%1 or abs(datediff(millisecond from a.%2 to b.%2)) <= 1)")
                            .arg(equal, name);
            if (limits.EmptyIsNull && (text || blob))
                equal = QStringLiteral("(%1 or (b.%2 is null and %3))")
                            .arg(equal, name,
                                 blob || (text &&
                                          QLatin1String(c.Type).startsWith(QLatin1String("blob")))
                                     ? QStringLiteral("octet_length(%1) = 0").arg(source)
                                     : QStringLiteral("%1 = ''").arg(source));
            const QString cast =
                blob ? QStringLiteral("cast(%1.%2 as varchar(8000) character set octets)")
                     : QStringLiteral("%1.%2");
            QList<QStringList> rows;
            EXPECT_TRUE(admin.query(
                QStringLiteral("select a.ID, %1, %2 from EVERY_TYPE a left join EVERY_BACK b "
                               "on a.ID = b.ID where not coalesce(%3, false) order by a.ID")
                    .arg(cast.arg(QStringLiteral("a"), name), cast.arg(QStringLiteral("b"), name),
                         equal),
                &rows))
                << admin.error().toStdString();
            for (const QStringList& r : rows)
                out << QStringLiteral("%1 row %2: \"%3\" came back as \"%4\"")
                           .arg(name, r.value(0).trimmed(), r.value(1), r.value(2));
        }
        return out;
    }

    THalvaneFormatDefaults FSavedExport;
    TFormatSettings FSavedImport;
};

QStringList NumberedMap()
{
    QStringList map;
    int i = 0;
    for (const TEveryTypeColumn& c : EveryTypeColumns())
        map << QStringLiteral("%1=%2").arg(QLatin1String(c.Name)).arg(++i);
    return map;
}

QStringList LetteredMap(const QString& suffix = QString())
{
    QStringList map;
    int i = 0;
    for (const TEveryTypeColumn& c : EveryTypeColumns())
        map << QStringLiteral("%1=%2%3")
                   .arg(QLatin1String(c.Name))
                   .arg(QChar(u'A' + i++))
                   .arg(suffix);
    return map;
}

// The names the file gives its fields, in order, mapped to the table's columns.
QStringList NamedMap(const QStringList& names)
{
    QStringList map;
    for (qsizetype i = 0; i < names.size() && i < qsizetype(EveryTypeColumns().size()); ++i)
        map << QStringLiteral("%1=%2").arg(QLatin1String(EveryTypeColumns()[size_t(i)].Name),
                                           names[i]);
    return map;
}

// Every value comes back as the server held it, in each format and import mode.
TEST_F(ImportRoundTrip, EveryFormatReadsBackWhatTheExportWrote)
{
    struct Case {
        const char* name;
        TAllowedExport exportType;
        const char* file;
        TImportType importType;
        TLimits limits;
        std::function<void(TIBImportEngine&)> setUp;
    };
    const TLimits exact, dbf{true, false, false, false}, sheet{true, true, true, false},
        xlsx{true, false, true, false}, ods{false, true, false, false},
        document{true, true, true, true}, page{true, true, true, true, true};
    const std::vector<Case> cases = {
        {"CSV", aeCSV, "every.csv", itCSV, exact,
         [](TIBImportEngine& e) {
             TExportEngine defaults;
             e.Delimiter = defaults.ASCIIOptions()->CSVComma();
             e.SetTXTSkipLines(1);
             e.Map = NumberedMap();
         }},
        {"XML data packet", aeXML, "every.xml", itXML, exact,
         [](TIBImportEngine& e) {
             QStringList names;
             e.GetXMLFieldNames(&names);
             e.Map = NamedMap(names);
         }},
        {"DBF", aeDBF, "every.dbf", itDBF, dbf,
         [](TIBImportEngine& e) {
             QStringList names;
             e.GetDBFFieldNames(&names);
             e.Map = NamedMap(names);
         }},
        {"XLS", aeXLS, "every.xls", itXLS, sheet,
         [](TIBImportEngine& e) { e.Map = LetteredMap(QStringLiteral("2-COLFINISH")); }},
        {"XLSX", aeXlsx, "every.xlsx", itXlsx, xlsx,
         [](TIBImportEngine& e) {
             e.XlsxSkipLines = 1;
             e.Map = LetteredMap();
         }},
        {"ODS", aeODS, "every.ods", itODS, ods,
         [](TIBImportEngine& e) {
             e.ODSSkipLines = 1;
             e.ODSSheetName = TExportEngine().ODSComponent()->SheetName();
             e.Map = LetteredMap();
         }},
        {"ODT", aeODT, "every.odt", itODT, document,
         [](TIBImportEngine& e) {
             e.ODTSkipLines = 1;
             e.ODTSheetName = TExportEngine().ODTComponent()->TableName();
             e.Map = LetteredMap();
         }},
        {"DOCX", aeDocx, "every.docx", itDocx, document,
         [](TIBImportEngine& e) {
             e.DocxSkipLines = 1;
             e.DocxTableNumber = 1;
             e.Map = NumberedMap();
         }},
        {"HTML", aeHTML, "every.html", itHTML, page,
         [](TIBImportEngine& e) {
             e.HTMLSkipLines = 1;
             e.HTMLTableNumber = 1;
             e.Map = NumberedMap();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString file;
        try {
            file = Export(c.exportType, QLatin1String(c.file));
        } catch (const Exception& e) {
            ADD_FAILURE() << "the export raised: " << e.Message().toStdString();
            continue;
        }
        // The universal mode also row by row (stop at the first error) and through the
        // dataset's locate and edit (update or insert): rows the dataset posts itself, here
        // a dataset with a grid's options.
        enum TRowPath { rpBlock, rpRowByRow, rpUpdateOrInsert };
        const std::vector<std::pair<TImportModeType, TRowPath>> runs = {
            {imtUniversal, rpBlock},
            {imtUniversal, rpRowByRow},
            {imtUniversal, rpUpdateOrInsert},
            {imtBatchInsert, rpBlock},
            {imtSingleCommands, rpBlock}};
        for (const auto& [type, path] : runs) {
            SCOPED_TRACE(
                QStringLiteral("mode %1, path %2").arg(int(type)).arg(int(path)).toStdString());
            ASSERT_TRUE(admin.exec("delete from EVERY_BACK"));
            TIBImportEngine engine;
            engine.SetImportType(c.importType);
            engine.FileName = file;
            engine.TableName = QStringLiteral("EVERY_BACK");
            engine.ImportModeType = type;
            if (path == rpRowByRow)
                engine.Options()->StopOnError = true;
            if (path == rpUpdateOrInsert) {
                engine.Options()->ImportMode = qimUpdateOrInsert;
                engine.Options()->KeyColumns = {QStringLiteral("ID")};
            }
            c.setUp(engine);
            TRunResult r;
            try {
                r = Run(engine, QString(),
                        path == rpBlock ? TpFIBDataSetOptions()
                                        : TpFIBDataSetOptions(poEmptyStrToNull));
            } catch (const Exception& e) {
                ADD_FAILURE() << "the run raised: " << e.Message().toStdString();
                continue;
            }
            EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(u'\n').toStdString();
            const QStringList differences = Differences(c.limits);
            EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
        }
    }
}

} // namespace
} // namespace harlock
