/*
 * Carries grid print options between the program's settings and the report link's own option set,
 * in both directions. A bit mask decides which parts take part: bit g stands for option group g,
 * and further bits for page number format, printer page and title. Group options are copied by
 * property name through Qt's meta-object system, with a few renames and one colour conversion.
 * ViewGridPrintOptions lays a view's registry values over the settings, and
 * SaveViewGridPrintOptions writes them under the same mask.
 */
#include "dataview/print/DataPrintOptions.h"

#include "platform/Registry.h"
#include "settings/PrintOptions.h"
#include "settings/ToolGroupOptions.h"
#include "widgets/core/Controls.h"

#include <QMetaProperty>

namespace harlock {

namespace {

// Returns a writable group even from const settings, since StoreGridPrintOptions writes through
// the same lookup. The callers skip a group that comes back null.
TdxReportLinkOptions* SettingsGroup(const TBaseReportOptions& s, TGridPrintOptionGroup group)
{
    switch (group) {
    case gpoCards: return s.GetPrintDataOptCards();
    case gpoDetails: return s.GetPrintDataOptDetails();
    case gpoExpanding: return s.GetPrintDataOptExpanding();
    case gpoFormatting: return s.GetPrintDataOptFormatting();
    case gpoLevels: return s.GetPrintDataOptLevels();
    case gpoOnEveryPage: return s.GetPrintDataOptOnEveryPage();
    case gpoPagination: return s.GetPrintDataOptPagination();
    case gpoPreview: return s.GetPrintDataOptPreview();
    case gpoRefinements: return s.GetPrintDataOptRefinements();
    case gpoSelection: return s.GetPrintDataOptSelection();
    case gpoSize: return s.GetPrintDataOptSize();
    case gpoView: return s.GetPrintDataOptView();
    case gpoGroupCount: break;
    }
    return nullptr;
}

// Options the two sides name differently.
QString SettingsName(TGridPrintOptionGroup group, const QString& linkName)
{
    // The group is part of the match, so an equal name in another group is not renamed. A new
    // option whose names differ needs a row here, or SettingsProperty will not find it and both
    // directions skip it silently.
    static const struct {
        TGridPrintOptionGroup Group;
        const char* Link;
        const char* Settings;
    } renames[] = {{gpoDetails, "OnlyFocusedView", "OnlyFocusedDetails"},
                   {gpoDetails, "StartFromFocusedView", "StartFromFocusedDetails"},
                   {gpoLevels, "RiseActiveLevelOnTop", "RiseActiveLevelOntoTop"}};
    for (const auto& r : renames)
        if (r.Group == group && linkName == QLatin1String(r.Link))
            return QString::fromLatin1(r.Settings);
    return linkName;
}

// This option differs in type as well: the settings hold a colour number, the link a colour name
// or an empty string.
bool IsColorOption(TGridPrintOptionGroup group, const QString& name)
{
    return group == gpoFormatting && name == QLatin1String("GridLineColor");
}

// The settings' property of a link option; invalid when the settings lack it.
QMetaProperty SettingsProperty(const QObject* settingsGroup, TGridPrintOptionGroup group, const QString& name)
{
    const QMetaObject* meta = settingsGroup->metaObject();
    const int index = meta->indexOfProperty(SettingsName(group, name).toLatin1().constData());
    // indexOfProperty gives -1 for an unknown name; the invalid property returned then makes the
    // callers pass over the option.
    return index < 0 ? QMetaProperty() : meta->property(index);
}

QPageLayout::Orientation LinkOrientation(TdxPrinterPage::TdxPrinterOrientation o, QPageLayout::Orientation current)
{
    switch (o) {
    case TdxPrinterPage::poPortrait: return QPageLayout::Portrait;
    case TdxPrinterPage::poLandscape: return QPageLayout::Landscape;
    case TdxPrinterPage::poAuto: break;
    }
    // Automatic orientation has no counterpart in QPageLayout, so the link keeps the one it had.
    return current;
}

Qt::Alignment LinkAlignment(TdxReportTitle::TdxTextAlignX a)
{
    switch (a) {
    case TdxReportTitle::taLeft: return Qt::AlignLeft;
    case TdxReportTitle::taRight: return Qt::AlignRight;
    case TdxReportTitle::taCenterX: break;
    }
    return Qt::AlignHCenter;
}

// Tests single flags, so an alignment that also has a vertical part still works. With neither left
// nor right set the result is centred, matching the fallback in LinkAlignment.
TdxReportTitle::TdxTextAlignX SettingsAlignment(Qt::Alignment a)
{
    if (a & Qt::AlignLeft)
        return TdxReportTitle::taLeft;
    if (a & Qt::AlignRight)
        return TdxReportTitle::taRight;
    return TdxReportTitle::taCenterX;
}

// The settings keep margins as whole thousandths of a millimetre, the link as millimetres: 12700
// is 12.7.
constexpr double kThousandthsPerMm = 1000.0;

} // namespace

unsigned StoredGridPrintParts(const TBaseReportOptions& settings)
{
    // Masks off bits that belong to no known part.
    return unsigned(settings.GetSavedPrintDataParts().toInt()) & kAllGridPrintParts;
}

void LoadGridPrintOptions(const TBaseReportOptions& settings, TGridReportLinkOptions& options)
{
    const unsigned parts = StoredGridPrintParts(settings);
    for (int g = 0; g < gpoGroupCount; ++g) {
        const auto group = TGridPrintOptionGroup(g);
        const TdxReportLinkOptions* source = SettingsGroup(settings, group);
        // A group left out of the mask keeps the values the options already had. Group number 3,
        // for instance, needs bit value 8.
        if (!(parts & (1u << g)) || !source)
            continue;
        for (const QString& name : TGridReportLinkOptions::OptionNames(group)) {
            const QMetaProperty property = SettingsProperty(source, group, name);
            if (!property.isValid())
                continue;
            const QVariant value = property.read(source);
            // Black is the link's default, which it keeps as no colour.
            if (IsColorOption(group, name))
                options.SetValue(group, name,
                                 value.toInt() == clBlack ? QString() : ColorToQColor(TColor(value.toInt())).name());
            else
                options.SetValue(group, name, value);
        }
        if (group == gpoPagination)
            options.SetValue(group, QStringLiteral("Row"), true);
    }
    if (parts & (1u << gppPageNumberFormat))
        options.PageNumberFormat = TPageNumberFormat(int(settings.PrintDataPageNumberFormat));
    if (const TdxPrinterPage* page = settings.GetPrintDataPrinterPage(); page && (parts & (1u << gppPrinterPage))) {
        options.PrinterPage.Orientation = LinkOrientation(page->Orientation, options.PrinterPage.Orientation);
        // The divisor is a double, so fractions of a millimetre survive the division of whole
        // numbers.
        options.PrinterPage.MarginsMm = QMarginsF(page->MarginLeft / kThousandthsPerMm, page->MarginTop / kThousandthsPerMm,
                                                  page->MarginRight / kThousandthsPerMm,
                                                  page->MarginBottom / kThousandthsPerMm);
    }
    if (const TdxReportTitle* title = settings.GetPrintDataReportTitle(); title && (parts & (1u << gppReportTitle))) {
        options.ReportTitle.Text = title->Text;
        options.ReportTitle.Alignment = LinkAlignment(title->TextAlignX);
    }
}

void StoreGridPrintOptions(const TGridReportLinkOptions& options, TBaseReportOptions& settings, unsigned parts)
{
    // Narrows the request to the parts the settings themselves save: parts 7 against a stored mask
    // of 5 writes parts 5. The mask itself is not changed here.
    parts &= StoredGridPrintParts(settings);
    for (int g = 0; g < gpoGroupCount; ++g) {
        const auto group = TGridPrintOptionGroup(g);
        TdxReportLinkOptions* target = SettingsGroup(settings, group);
        if (!(parts & (1u << g)) || !target)
            continue;
        for (const QString& name : TGridReportLinkOptions::OptionNames(group)) {
            const QMetaProperty property = SettingsProperty(target, group, name);
            if (!property.isValid())
                continue;
            const QVariant value = options.Value(group, name);
            if (IsColorOption(group, name)) {
                // An empty or unreadable name makes an invalid QColor, which is stored as black;
                // this reverses the empty string made on loading.
                const QColor color(value.toString());
                property.write(target, int(color.isValid() ? QColorToColor(color) : clBlack));
            } else {
                property.write(target, value);
            }
        }
    }
    if (parts & (1u << gppPageNumberFormat))
        settings.PrintDataPageNumberFormat = TBaseReportOptions::TPageNumberFormat(int(options.PageNumberFormat));
    if (TdxPrinterPage* page = settings.GetPrintDataPrinterPage(); page && (parts & (1u << gppPrinterPage))) {
        // The link knows just two orientations, so an automatic setting is replaced by a fixed one
        // when this part is stored.
        page->Orientation = options.PrinterPage.Orientation == QPageLayout::Landscape ? TdxPrinterPage::poLandscape
                                                                                     : TdxPrinterPage::poPortrait;
        const QMarginsF& m = options.PrinterPage.MarginsMm;
        // Rounded because the product may fall just below a whole number; cutting 12699.9999 would
        // lose a thousandth.
        page->MarginLeft = qRound(m.left() * kThousandthsPerMm);
        page->MarginTop = qRound(m.top() * kThousandthsPerMm);
        page->MarginRight = qRound(m.right() * kThousandthsPerMm);
        page->MarginBottom = qRound(m.bottom() * kThousandthsPerMm);
    }
    if (TdxReportTitle* title = settings.GetPrintDataReportTitle(); title && (parts & (1u << gppReportTitle))) {
        title->Text = options.ReportTitle.Text;
        title->TextAlignX = SettingsAlignment(options.ReportTitle.Alignment);
    }
}

TGridReportLinkOptions ViewGridPrintOptions(const TBaseReportOptions* settings, TRegistry* reg, const QString& viewKey)
{
    TGridReportLinkOptions options;
    // The settings go in first as defaults, and the view's stored values follow on top; the
    // reverse order would overwrite the view's own choices. With neither source the options keep
    // their initial values.
    if (settings)
        LoadGridPrintOptions(*settings, options);
    if (reg && !viewKey.isEmpty())
        options.Load(*reg, viewKey, settings ? StoredGridPrintParts(*settings) : kAllGridPrintParts);
    return options;
}

bool SaveViewGridPrintOptions(const TGridReportLinkOptions& options, const TBaseReportOptions* settings,
                              TRegistry& reg, const QString& viewKey)
{
    // Uses the same mask as ViewGridPrintOptions, so the parts saved are those read back as long
    // as the settings' mask stays the same.
    return options.Save(reg, viewKey, settings ? StoredGridPrintParts(*settings) : kAllGridPrintParts);
}

} // namespace harlock
