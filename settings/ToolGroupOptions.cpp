/*
 * Builds the option groups of the report, export, query builder and diagram tools and gives them
 * their default values. Constructors create the sub-objects a group owns; SetDefaults then works
 * on those existing objects and on the plain fields. Setters for owned objects copy contents and
 * keep the pointer, so a pointer from a getter stays usable while its group lives.
 */
#include "settings/ToolGroupOptions.h"

#include "settings/SettingsRoutines.h"

namespace harlock {

TBaseReportOptions::TBaseReportOptions(QObject* parent)
    : TOptionsGroup(parent),
      FPrintDataOptCards(new TdxGridReportLinkOptionsCards(this)),
      FPrintDataOptDetails(new TdxGridReportLinkOptionsDetails(this)),
      FPrintDataOptExpanding(new TdxGridReportLinkOptionsExpanding(this)),
      FPrintDataOptFormatting(new TdxGridReportLinkOptionsFormatting(this)),
      FPrintDataOptLevels(new TdxGridReportLinkOptionsLevels(this)),
      FPrintDataOptOnEveryPage(new TdxGridReportLinkOptionsOnEveryPage(this)),
      FPrintDataOptPagination(new TdxGridReportLinkOptionsPagination(this)),
      FPrintDataOptPreview(new TdxGridReportLinkOptionsPreview(this)),
      FPrintDataOptRefinements(new TdxGridReportLinkOptionsRefinements(this)),
      FPrintDataOptSelection(new TdxGridReportLinkOptionsSelection(this)),
      FPrintDataOptSize(new TdxGridReportLinkOptionsSize(this)),
      FPrintDataOptView(new TdxGridReportLinkOptionsView(this)),
      FPrintDataPrinterPage(new TdxPrinterPage(this)),
      FPrintDataReportTitle(new TdxReportTitle(this))
{
}

void TBaseReportOptions::SetDefaults()
{
    // The print-data objects keep their state.
    PaperSize = 0;
    // The set lists exclusions, so an empty one makes GetSavedPrintDataParts return all fifteen
    // parts.
    DontSavePrintDataOpts = {};
}

TBaseReportOptions::TPrintDataParts TBaseReportOptions::GetSavedPrintDataParts() const
{
    // Complement within the fifteen known bits: with pdoCards and pdoDetails excluded (0x3), the
    // result is 0x7FFC.
    return TPrintDataParts(kAllPrintDataParts & ~int(DontSavePrintDataOpts));
}

void TBaseReportOptions::SetSavedPrintDataParts(TPrintDataParts parts)
{
    // The inverse of the getter: 0x7FFC stores 0x3. The mask drops bits outside the known parts.
    DontSavePrintDataOpts = TPrintDataParts(kAllPrintDataParts & ~int(parts));
}

void TBaseDataExportOptions::SetDefaults()
{
    // The value masks stay empty: each export format's own default (the display masks
    // in documents, the exact values in data files).
    ResetToInitialValues(this);
    // The separators follow the reset so that the system's values are the ones left in place.
    FDecimalSeparator = SystemDecimalSeparator();
    FThousandSeparator = SystemThousandSeparator();
    FDateSeparator = SystemDateSeparator();
    FTimeSeparator = SystemTimeSeparator();
}

void TBaseDataExportOptions::ClearOldIntegerFormat()
{
    // Takes the system's separator, not FThousandSeparator; with a comma the old mask is
    // #,###,##0.
    const QString t = SystemThousandSeparator();
    const QString old = QLatin1Char('#') + t + QStringLiteral("###") + t + QStringLiteral("##0");
    if (QString::fromUtf8(IntegerFormat) == old)
        IntegerFormat.clear();
}

void TBaseDataExportOptions::ClearOldDefaultFormats()
{
    ClearOldIntegerFormat();
    const QString t = SystemThousandSeparator();
    const QString oldFloat = QLatin1Char('#') + t + QStringLiteral("###") + t + QStringLiteral("##0.00");
    if (QString::fromUtf8(FloatFormat) == oldFloat)
        FloatFormat.clear();
    // The masks are held as UTF-8 bytes, so the system formats are converted once and compared
    // exactly; a mask that differs at all stays.
    const QByteArray shortDate = SystemShortDateFormat().toUtf8();
    const QByteArray shortTime = SystemShortTimeFormat().toUtf8();
    if (DateFormat == shortDate)
        DateFormat.clear();
    if (TimeFormat == shortTime)
        TimeFormat.clear();
    if (DateTimeFormat == shortDate + ' ' + shortTime)
        DateTimeFormat.clear();
}

TBaseQueryBuilderOptions::TBaseQueryBuilderOptions(QObject* parent)
    : TOptionsGroup(parent),
      FPalette(new TQBPalette()),
      FScriptFormat(new TQBScriptFormat(this)),
      FStyle(new TQBStyle())
{
    // Palette and style are created without a parent; attaching them here lets the group delete
    // them.
    FPalette->setParent(this);
    FStyle->setParent(this);
}

void TBaseQueryBuilderOptions::SetPalette(TQBPalette* value)
{
    // Null and the group's own palette are ignored. Anything else is copied, and the caller keeps
    // its object.
    if (value && value != FPalette)
        FPalette->Assign(value);
}

void TBaseQueryBuilderOptions::SetScriptFormat(TQBScriptFormat* value)
{
    if (value && value != FScriptFormat)
        FScriptFormat->Assign(value);
}

void TBaseQueryBuilderOptions::SetStyle(TQBStyle* value)
{
    if (value && value != FStyle)
        FStyle->Assign(value);
}

void TBaseQueryBuilderOptions::SetDefaults()
{
    General = qboRowSelect;
    FPalette->SetDefaults();
    // Set after the palette's own defaults so that these two values win. The cast keeps the bits
    // and gives the negative number -2147483633.
    FPalette->SetActiveCondition(int32_t(0x8000000F));
    FPalette->SetTableClient(clWhite);
    // A newly constructed format supplies the defaults; copying it leaves the FScriptFormat
    // pointer unchanged.
    TQBScriptFormat fresh;
    FScriptFormat->Assign(&fresh);
    FStyle->SetButtonStyle(TQBStyle::qbsFlat);
    FStyle->GetObjectStyle()->SetBorderKind(TQBObjectStyle::qbkRaised);
    FStyle->GetObjectStyle()->SetFlat(true);
    FStyle->GetObjectStyle()->SetFlatButtons(true);
    FStyle->SetTableStyle(TQBStyle::qtsXPStyle);
    Tabs = TQBTabs(qbtCriterions | qbtSelection | qbtGroupCriterions | qbtSorting);
    OnlySelect = false;
    UnionAllByDefault = true;
    UseIcons = false;
    ExplainQuery = false;
}

TBaseVDDOptions::TBaseVDDOptions(QObject* parent) : TOptionsGroup(parent)
{
    // The loop variable is a reference so that each new object lands in the array, whose slots
    // start uninitialized.
    for (auto& attr : FAttrs)
        attr = new TvDBDObjectAttr(this);
}

void TBaseVDDOptions::SetDefaults()
{
    // The index doubles as the object type, so the types must run from 0 to vdbdObjectTypeCount -
    // 1.
    for (int i = 0; i < vdbdObjectTypeCount; ++i)
        SetDefaultObjectAttr(FAttrs[i], TvDBDObjectType(i));
    ShowGrid = true;
    SnapToGrid = true;
    GridXSize = 10;
    GridYSize = 10;
    DrawPageBounds = true;
    Notation = mnIDEF1x;
    DrawPKFirst = true;
    ShowEntIcons = true;
    ShowAttrIcons = true;
    DrawFKNames = false;
    OpenLastFile = false;
    ShowOnlyNames = false;
    ShowAttrInfo = true;
}

} // namespace harlock
