/*
 * Turns the cells picked by the map lines into import rows. BeforeImport loads the workbook and
 * parses the maps, StartImport fixes the last row index, FillImportRow fetches one cell per map
 * for the current index, and AfterImport releases the workbook and maps. FMaps and FMapNames are
 * filled in the same pass, so one index serves both.
 */
#include "importkit/xls/Sorrel3XLS.h"

#include "foundation/storing/IniFiles.h"

namespace harlock {

namespace {

const QByteArray kXlsOptions = QByteArrayLiteral("XLS_OPTIONS");

} // namespace

TSorrel3XLS::TSorrel3XLS(QObject* owner) : TSorrel3(owner) {}

TSorrel3XLS::~TSorrel3XLS() = default;

void TSorrel3XLS::FreeRunState()
{
    // The maps were built on a pointer to the workbook, so they go first.
    FMaps.reset();
    FXlsFile.reset();
    FMapNames.clear();
}

void TSorrel3XLS::BeforeImport()
{
    using namespace sorrel;
    try {
        FXlsFile = std::make_unique<TxlsFile>();
        FXlsFile->SetFileName(FileName());
        FXlsFile->Load();
        FMaps = std::make_unique<TMapRowList>(FXlsFile.get());
        FMaps->SkipRows = SkipFirstRows();
        FMaps->SkipCols = SkipFirstCols();
        for (const QString& line : Map()) {
            // A line without "=" is a field name with an empty map; only the first "=" splits, so
            // the map itself may contain more.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
            auto row = std::make_unique<TMapRow>(FMaps.get());
            ParseMap(eq < 0 ? QString() : line.mid(eq + 1), *row);
            row->CalcTotal();
            FMaps->Add(std::move(row));
            FMapNames << name;
        }
        FMaps->FindMinMax();
        // MaxIndex and MinIndex are negative when there are no maps, which gives a total of 0.
        FMaxTotal = FMaps->MaxIndex >= 0 ? FMaps->Items(FMaps->MaxIndex)->Total : 0;
        FMinTotal = FMaps->MinIndex >= 0 ? FMaps->Items(FMaps->MinIndex)->Total : 0;
        SetTotalRecCount(FImportRange == qirMax ? FMaxTotal : FMinTotal);
        TSorrel3::BeforeImport();
    } catch (...) {
        FreeRunState();
        throw;
    }
}

void TSorrel3XLS::AfterImport()
{
    TSorrel3::AfterImport();
    FreeRunState();
}

void TSorrel3XLS::StartImport()
{
    // Cell texts follow the formats in force for the run.
    FXlsFile->SetFormatSettings(Formats().InForce().Format);
    // Zero-based: maps of 99 and 40 cells end at 98 for qirMax, else at 39. A record limit of 10
    // lowers that to 9.
    FLastRowIndex = (FImportRange == qirMax ? FMaxTotal : FMinTotal) - 1;
    if (ImportRecCount() > 0)
        FLastRowIndex = std::min(FLastRowIndex, ImportRecCount() - 1);
    FCurrentRowIndex = 0;
    SetLineNumber(LineNumber() + SkipFirstRows());
}

void TSorrel3XLS::FillImportRow()
{
    Row().ClearValues();
    bool empty = true;
    // Maps count their cells from 1, the row index from 0.
    const int k = FCurrentRowIndex + 1;
    for (int i = 0; i < FMaps->Count(); ++i) {
        const QString text = CellValue(FMaps->Items(i)->GetCellText(k));
        if (!text.isEmpty())
            empty = false;
        Row().SetValue(FMapNames[i], text);
    }
    RowFilled(empty);
}

void TSorrel3XLS::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3::SaveConfiguration(ini);
    ini.WriteInteger(kXlsOptions, "SkipCols", SkipFirstCols());
    ini.WriteInteger(kXlsOptions, "SkipRows", SkipFirstRows());
}

void TSorrel3XLS::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3::LoadConfiguration(ini);
    SetSkipFirstCols(ini.ReadInteger(kXlsOptions, "SkipCols", SkipFirstCols()));
    SetSkipFirstRows(ini.ReadInteger(kXlsOptions, "SkipRows", SkipFirstRows()));
}

} // namespace harlock
