/*
 * Prints a grid view: keeps the print options, stores them in the registry, and turns the view's
 * visible columns and rows into a document for PrintDocument. The option tables at the top set the
 * names, order and types that SetValue, Save and Load all follow. PrintGridReport ties the rest
 * together: it starts an Esc watch, builds the report link, sets up the printer and prints. The
 * link first collects a list of row codes and later produces cell texts from it on request, so the
 * view has to stay alive until printing is done.
 */
#include "widgets/grid/GridPrint.h"

#include "platform/Registry.h"
#include "platform/DeferredDeleteHold.h"
#include "widgets/grid/Grid.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace harlock {

namespace {

struct TOptionDef {
    const char* Name;
    QVariant Default;
};

// The options of each group in stored order, with their defaults.
const std::vector<TOptionDef>& GroupDefs(TGridPrintOptionGroup group)
{
    // Indexed by TGridPrintOptionGroup, so the lists must keep the order of the enum and of
    // kGroupNames. An option's place in its list is also its place in FValues, and the type of its
    // default (bool, int or string) decides how it is converted, saved and loaded. Names are
    // unique only within a group: AutoWidth is in both Cards and Size.
    static const std::vector<TOptionDef> defs[gpoGroupCount] = {
        /* Cards */ {{"AutoWidth", false}, {"Borders", true}, {"KeepSameHeight", true}, {"KeepSameWidth", true},
                     {"RowBordersHorz", false}},
        /* Details */ {{"OnlyFocusedView", false}, {"StartFromFocusedView", false}},
        /* Expanding */ {{"ExpandCards", false}, {"ExpandGroupRows", false}, {"ExpandMasterRows", false}},
        /* Formatting */ {{"GridLineColor", QString()}, {"UseNativeStyles", false},
                          {"SuppressBackgroundBitmaps", false}, {"ConsumeSelectionStyle", false}},
        /* Levels */ {{"RiseActiveLevelOnTop", true}, {"SkipEmptyViews", true}, {"Unwrap", false}},
        /* OnEveryPage */ {{"Caption", true}, {"FilterBar", true}, {"Footers", true}, {"GroupFooters", true},
                           {"Headers", true}},
        /* Pagination */ {{"Column", true}, {"Custom", false}, {"OneGroupPerPage", false}, {"Row", true},
                          {"TopLevelGroup", false}},
        /* Preview */ {{"AutoHeight", true}, {"MaxLineCount", 0}, {"Visible", true}},
        /* Refinements */ {{"DisplayGraphicsAsText", false}, {"FlatCheckMarks", true},
                           {"TransparentGraphics", false}},
        /* Selection */ {{"ProcessExactSelection", false}, {"ProcessSelection", false}},
        /* Size */ {{"AutoWidth", false}},
        /* View */ {{"Caption", true}, {"ExpandButtons", true}, {"FilterBar", true}, {"Footers", true},
                    {"GroupFooters", true}, {"Headers", true}},
    };
    return defs[group];
}

int OptionIndex(TGridPrintOptionGroup group, const QString& name)
{
    const std::vector<TOptionDef>& defs = GroupDefs(group);
    for (size_t i = 0; i < defs.size(); ++i)
        if (name == QLatin1String(defs[i].Name))
            return int(i);
    return -1;
}

QString Abs(const QString& path)
{
    // A key given with or without the leading backslash leads to the same place.
    return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}

const char* const kGroupNames[gpoGroupCount] = {"Cards",       "Details",    "Expanding",  "Formatting",
                                                 "Levels",      "OnEveryPage", "Pagination", "Preview",
                                                 "Refinements", "Selection",  "Size",       "View"};

QString Letters(int n, char base)
{
    // 1 -> a, 26 -> z, 27 -> aa (bijective base 26).
    QString s;
    while (n > 0) {
        // The step down makes the digits run from 0 to 25. For 52: 51 % 26 = 25 gives z, 51 / 26 =
        // 1 is left, which becomes 0 and gives a, so the result is "az".
        --n;
        s.prepend(QChar(base + n % 26));
        n /= 26;
    }
    return s;
}

QString Roman(int n)
{
    static const std::pair<int, const char*> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                        {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                        {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                        {1, "i"}};
    QString s;
    // Takes the largest value that still fits, again and again, which needs the table in falling
    // order. The pairs such as "cm" prevent fourfold letters: 1994 goes m (994 left), cm (94), xc
    // (4), iv, giving "mcmxciv".
    for (const auto& [value, text] : parts)
        while (n >= value) {
            s += QLatin1String(text);
            n -= value;
        }
    return s;
}

} // namespace

QString FormatPageNumber(int number, TPageNumberFormat format)
{
    if (number <= 0)
        return QString::number(number);
    switch (format) {
    case pnfChars:
        return Letters(number, 'a');
    case pnfUpperChars:
        return Letters(number, 'A');
    case pnfRoman:
        // 3999 is the largest number written without a fourth m; from 4000 on the plain number is
        // used.
        return number < 4000 ? Roman(number) : QString::number(number);
    case pnfUpperRoman:
        return number < 4000 ? Roman(number).toUpper() : QString::number(number);
    default:
        return QString::number(number);
    }
}

// --- options

TGridReportLinkOptions::TGridReportLinkOptions()
{
    SetDefaults();
}

QString TGridReportLinkOptions::GroupName(TGridPrintOptionGroup group)
{
    return group >= 0 && group < gpoGroupCount ? QString::fromLatin1(kGroupNames[group]) : QString();
}

QStringList TGridReportLinkOptions::OptionNames(TGridPrintOptionGroup group)
{
    QStringList names;
    if (group >= 0 && group < gpoGroupCount)
        for (const TOptionDef& d : GroupDefs(group))
            names << QString::fromLatin1(d.Name);
    return names;
}

void TGridReportLinkOptions::SetDefaults()
{
    for (int g = 0; g < gpoGroupCount; ++g) {
        // Cleared first, so that a repeated call does not append a second set and FValues keeps
        // the same length and order as GroupDefs.
        FValues[g].clear();
        for (const TOptionDef& d : GroupDefs(TGridPrintOptionGroup(g)))
            FValues[g].push_back(d.Default);
    }
    PageNumberFormat = pnfNumeral;
    PrinterPage = {};
    ReportTitle = {};
}

QVariant TGridReportLinkOptions::Value(TGridPrintOptionGroup group, const QString& name) const
{
    if (group < 0 || group >= gpoGroupCount)
        return QVariant();
    const int i = OptionIndex(group, name);
    // An unknown name gives an invalid QVariant, which Bool turns into false, so a misspelled
    // option reads as switched off.
    return i < 0 ? QVariant() : FValues[group][size_t(i)];
}

bool TGridReportLinkOptions::Bool(TGridPrintOptionGroup group, const QString& name) const
{
    return Value(group, name).toBool();
}

bool TGridReportLinkOptions::SetValue(TGridPrintOptionGroup group, const QString& name, const QVariant& value)
{
    if (group < 0 || group >= gpoGroupCount)
        return false;
    const int i = OptionIndex(group, name);
    if (i < 0)
        return false;
    QVariant v = value;
    // Values keep the type of their default, which Save and Load use to choose the registry call.
    // For MaxLineCount the string "3" is stored as the int 3, while "abc" does not convert and
    // leaves the old value in place.
    if (!v.convert(GroupDefs(group)[size_t(i)].Default.metaType()))
        return false;
    FValues[group][size_t(i)] = v;
    return true;
}

void TGridReportLinkOptions::AssignGroup(TGridPrintOptionGroup group, const TGridReportLinkOptions& other)
{
    if (group >= 0 && group < gpoGroupCount)
        FValues[group] = other.FValues[group];
}

bool TGridReportLinkOptions::operator==(const TGridReportLinkOptions& other) const
{
    for (int g = 0; g < gpoGroupCount; ++g)
        if (FValues[g] != other.FValues[g])
            return false;
    return PageNumberFormat == other.PageNumberFormat && PrinterPage == other.PrinterPage &&
           ReportTitle == other.ReportTitle;
}

bool TGridReportLinkOptions::Save(TRegistry& reg, const QString& key, unsigned parts) const
{
    try {
        reg.BeginUpdate();
        for (int g = 0; g < gpoGroupCount; ++g) {
            // Bit g of parts selects group g; the gpp bits further down select the settings
            // outside the groups.
            if (!(parts & (1u << g)))
                continue;
            if (!reg.OpenKey(Abs(key) + QStringLiteral("\\PrintDataOpt") + GroupName(TGridPrintOptionGroup(g)), true)) {
                reg.Rollback();
                return false;
            }
            const std::vector<TOptionDef>& defs = GroupDefs(TGridPrintOptionGroup(g));
            for (size_t i = 0; i < defs.size(); ++i) {
                const QVariant& v = FValues[g][i];
                const QString name = QString::fromLatin1(defs[i].Name);
                // Load picks its read call by the same three cases, so a new type has to be added
                // in both places.
                if (v.typeId() == QMetaType::Bool)
                    reg.WriteBool(name, v.toBool());
                else if (v.typeId() == QMetaType::Int)
                    reg.WriteInteger(name, v.toInt());
                else
                    reg.WriteString(name, v.toString());
            }
        }
        if (!reg.OpenKey(Abs(key), true)) {
            reg.Rollback();
            return false;
        }
        if (parts & (1u << gppPageNumberFormat))
            reg.WriteInteger(QStringLiteral("PrintDataPageNumberFormat"), PageNumberFormat);
        if (parts & (1u << gppPrinterPage)) {
            const QMarginsF& m = PrinterPage.MarginsMm;
            // Six fields: orientation, paper size, then the left, top, right and bottom margins in
            // millimeters. arg writes a double with a dot whatever the locale, so a margin of 12.5
            // does not add a comma that would break the split in Load.
            reg.WriteString(QStringLiteral("PrintDataPrinterPage"),
                            QStringLiteral("%1,%2,%3,%4,%5,%6")
                                .arg(int(PrinterPage.Orientation))
                                .arg(int(PrinterPage.PaperSize))
                                .arg(m.left())
                                .arg(m.top())
                                .arg(m.right())
                                .arg(m.bottom()));
        }
        if (parts & (1u << gppReportTitle)) {
            reg.WriteString(QStringLiteral("PrintDataReportTitle"), ReportTitle.Text);
            reg.WriteInteger(QStringLiteral("PrintDataReportTitleAlignment"), int(ReportTitle.Alignment));
        }
        reg.CloseKey();
        reg.Commit();
        return true;
    } catch (const ERegistryException&) {
        reg.Rollback();
        return false;
    }
}

void TGridReportLinkOptions::Load(TRegistry& reg, const QString& key, unsigned parts)
{
    // Each value is read on its own: one that is absent or cannot be read keeps what the object
    // held before, and the remaining values are still loaded.
    auto read = [&reg](const QString& name, const std::function<void()>& apply) {
        try {
            if (reg.ValueExists(name))
                apply();
        } catch (const ERegistryException&) {
        }
    };
    for (int g = 0; g < gpoGroupCount; ++g) {
        if (!(parts & (1u << g)))
            continue;
        const auto group = TGridPrintOptionGroup(g);
        if (!reg.OpenKeyReadOnly(Abs(key) + QStringLiteral("\\PrintDataOpt") + GroupName(group)))
            continue;
        const std::vector<TOptionDef>& defs = GroupDefs(group);
        for (size_t i = 0; i < defs.size(); ++i) {
            const QString name = QString::fromLatin1(defs[i].Name);
            QVariant& v = FValues[g][i];
            read(name, [&] {
                if (v.typeId() == QMetaType::Bool)
                    v = reg.ReadBool(name);
                else if (v.typeId() == QMetaType::Int)
                    v = int(reg.ReadInteger(name));
                else
                    v = reg.ReadWideString(name);
            });
        }
        reg.CloseKey();
        // Row ends up true whatever the registry holds, once the Pagination key could be opened.
        if (group == gpoPagination)
            SetValue(gpoPagination, QStringLiteral("Row"), true);
    }
    if (!reg.OpenKeyReadOnly(Abs(key)))
        return;
    if (parts & (1u << gppPageNumberFormat))
        read(QStringLiteral("PrintDataPageNumberFormat"), [&] {
            const int f = reg.ReadInteger(QStringLiteral("PrintDataPageNumberFormat"));
            // A number outside the enum is ignored and the present format stays.
            if (f >= pnfNumeral && f <= pnfUpperRoman)
                PageNumberFormat = TPageNumberFormat(f);
        });
    if (parts & (1u << gppPrinterPage))
        read(QStringLiteral("PrintDataPrinterPage"), [&] {
            const QStringList p = reg.ReadWideString(QStringLiteral("PrintDataPrinterPage")).split(QLatin1Char(','));
            if (p.size() != 6)
                return;
            bool ok[6];
            const int orientation = p[0].toInt(&ok[0]);
            const int size = p[1].toInt(&ok[1]);
            const QMarginsF m(p[2].toDouble(&ok[2]), p[3].toDouble(&ok[3]), p[4].toDouble(&ok[4]),
                              p[5].toDouble(&ok[5]));
            // All six fields are checked before the first is assigned, so a damaged string changes
            // nothing instead of leaving a half-read page setup. Orientation is 0 for portrait or
            // 1 for landscape.
            if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || orientation < 0 ||
                orientation > 1 || size < 0 || size > QPageSize::LastPageSize)
                return;
            PrinterPage.Orientation = QPageLayout::Orientation(orientation);
            PrinterPage.PaperSize = QPageSize::PageSizeId(size);
            PrinterPage.MarginsMm = m;
        });
    if (parts & (1u << gppReportTitle)) {
        read(QStringLiteral("PrintDataReportTitle"),
             [&] { ReportTitle.Text = reg.ReadWideString(QStringLiteral("PrintDataReportTitle")); });
        read(QStringLiteral("PrintDataReportTitleAlignment"), [&] {
            // Drops the vertical flags: a stored 132 (AlignCenter) becomes 4 (AlignHCenter).
            ReportTitle.Alignment =
                Qt::Alignment(reg.ReadInteger(QStringLiteral("PrintDataReportTitleAlignment"))) & Qt::AlignHorizontal_Mask;
        });
    }
    reg.CloseKey();
}

// --- Esc watch

TPrintEscWatch::TPrintEscWatch()
{
    // On the application object the filter sees the events before the widgets they are meant for,
    // so Esc counts whichever window has the focus.
    qApp->installEventFilter(this);
}

TPrintEscWatch::~TPrintEscWatch()
{
    qApp->removeEventFilter(this);
}

bool TPrintEscWatch::Query()
{
    // Asked inside a print: a window closed meanwhile is deleted after it.
    const TDeferredDeleteHold hold;
    // The print keeps the event loop from running, so a pressed Esc is still waiting in the queue;
    // handling the events here takes it through eventFilter before FCancelled is read.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return FCancelled;
}

bool TPrintEscWatch::eventFilter(QObject*, QEvent* event)
{
    // Keyboard and mouse input is swallowed while the watch lives; otherwise processEvents in
    // Query would let the user click or type into the grid in the middle of a print. Other events,
    // such as painting, pass through.
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            FCancelled = true;
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// --- the report link

std::unique_ptr<TGridReportLink> MakeGridReportLink(TGridView* view, const TGridReportOptions& options,
                                                    std::function<bool()> abortQuery)
{
    // Starts from the defaults and carries over the three simple options, then hands on to the
    // overload below. With ExpandGroupRows off a collapsed group prints as its group row alone.
    TGridReportLinkOptions o;
    o.SetValue(gpoSelection, QStringLiteral("ProcessSelection"), options.SelectedOnly);
    o.SetValue(gpoView, QStringLiteral("Footers"), options.Footer);
    o.SetValue(gpoExpanding, QStringLiteral("ExpandGroupRows"), false);
    o.ReportTitle.Text = options.Title;
    return MakeGridReportLink(view, o, std::move(abortQuery));
}

std::unique_ptr<TGridReportLink> MakeGridReportLink(TGridView* view, const TGridReportLinkOptions& options,
                                                    std::function<bool()> abortQuery)
{
    auto doc = std::make_unique<TGridReportLink>();
    const bool caption = options.Bool(gpoView, QStringLiteral("Caption"));
    // Switching Caption off empties only Title; the page header set next still gets the report
    // title.
    doc->Title = caption ? options.ReportTitle.Text : QString();
    doc->Titles.Header = options.ReportTitle.Text;
    doc->Titles.HeaderAlignment = options.ReportTitle.Alignment;
    // The format is captured by value because the function is called while printing, when options
    // may be gone.
    if (options.PageNumberFormat != pnfNumeral)
        doc->Titles.NumberText = [format = options.PageNumberFormat](int n) { return FormatPageNumber(n, format); };
    doc->AbortQuery = abortQuery;
    if (!view)
        return doc;
    std::vector<TGridColumn*> columns;
    for (TGridColumn* c : view->Columns())
        if (c->Visible())
            columns.push_back(c);
    // Stable, so columns with equal positions keep their order in the view.
    std::stable_sort(columns.begin(), columns.end(),
                     [](TGridColumn* a, TGridColumn* b) { return a->Position() < b->Position(); });
    if (options.Bool(gpoView, QStringLiteral("Headers")))
        for (TGridColumn* c : columns)
            doc->Columns << c->Caption();
    else
        for (size_t i = 0; i < columns.size(); ++i)
            doc->Columns << QString();
    // Rows as printed: >= 0 a record, kGroupRow - r the group row r of the view,
    // kGroupFooter - g the footer of a group whose row is g.
    constexpr int kGroupRow = -1;
    // Both kinds of row share the negative numbers: view row 7 is stored as -8 if it is a group
    // row and as -536870919 if it is a footer. The ranges stay apart as long as view rows number
    // less than about 536 million.
    constexpr int kGroupFooter = -(1 << 29);
    // Shared with the RowCount and Text functions, which outlive this call. The list holds record
    // numbers and view rows as they are now.
    auto rows = std::make_shared<std::vector<int>>();
    int steps = 0;
    auto aborted = [&] {
        // Asked once per 1000 steps, as a query may run the whole event queue. Once Aborted is set
        // it stays set, so the loops below all stop.
        if (abortQuery && ++steps % 1000 == 0 && abortQuery())
            doc->Aborted = true;
        return doc->Aborted;
    };
    TGridGroupModel* groups = view->GroupModel();
    const bool groupFooters = options.Bool(gpoView, QStringLiteral("GroupFooters"));
    // A selection prints its records alone, without group rows or group footers. With nothing
    // selected the whole view is printed, even if ProcessSelection is on.
    if (options.Bool(gpoSelection, QStringLiteral("ProcessSelection")) && view->SelectedRecordCount() > 0) {
        for (int r : view->SelectedRecordIndexes()) {
            if (aborted())
                break;
            rows->push_back(r);
        }
    } else if (QAbstractItemModel* m = view->ViewModel()) {
        const bool expandGroups = options.Bool(gpoExpanding, QStringLiteral("ExpandGroupRows"));
        for (int r = 0; r < m->rowCount() && !aborted(); ++r) {
            const int record = view->RecordOfRow(r);
            if (record >= 0) {
                rows->push_back(record);
            } else if (groups && groups->IsGroupRow(r)) {
                rows->push_back(kGroupRow - r);
                // A collapsed innermost group: its records (the model shows none).
                if (expandGroups && !groups->Expanded(r) &&
                    groups->GroupLevel(r) == int(groups->GroupColumns().size()) - 1) {
                    // Both ends belong to the group: first 40 and last 42 add the records 40, 41
                    // and 42. Collapsed groups of outer levels are not opened, so only their own
                    // row is printed.
                    const auto [first, last] = groups->GroupRange(r);
                    for (int rec = first; rec <= last && !aborted(); ++rec)
                        rows->push_back(rec);
                }
            } else if (groups && groupFooters && groups->IsGroupFooterRow(r)) {
                rows->push_back(kGroupFooter - r);
            }
        }
    }
    if (doc->Aborted) {
        // A partly collected list is dropped, so an aborted document has neither rows nor columns.
        rows->clear();
        doc->Columns.clear();
    }
    const bool footer = !doc->Aborted && options.Bool(gpoView, QStringLiteral("Footers")) && view->FooterShown();
    // Text runs later, so it checks through guard that the view still exists before it touches the
    // column pointers, which belong to the view.
    QPointer<TGridView> guard(view);
    doc->RowCount = [rows, footer] { return int(rows->size()) + (footer ? 1 : 0); };
    doc->Text = [guard, rows, columns, footer](int row, int column) -> QString {
        TGridView* v = guard;
        if (!v || column < 0 || column >= int(columns.size()))
            return QString();
        TGridColumn* c = columns[size_t(column)];
        // The footer comes after the last entry: with 120 entries it is row 120 of 121.
        if (footer && row == int(rows->size()))
            return v->FooterText(c);
        const int entry = rows->at(size_t(row));
        // Tested before the group rows, since footer codes are negative too. The subtraction
        // restores the view row: -536870912 + 536870919 = 7.
        if (entry <= kGroupFooter)
            return v->ViewModel()->index(kGroupFooter - entry, c->Index()).data().toString();
        if (entry < 0)
            return column == 0 ? v->ViewModel()->index(kGroupRow - entry, 0).data().toString() : QString();
        TDataSet* ds = v->DataSet();
        TField* f = c->Field();
        if (!ds || !f || !ds->Active())
            return QString();
        // The scope makes the field read the record given by entry, so it has to be open before
        // IsNull and DisplayText are called.
        TDataSet::TReadScope scope(*ds, entry);
        return f->IsNull() ? v->Options().NullText : f->DisplayText();
    };
    return doc;
}

int PrintGridReport(TGridView* view, const TGridReportLinkOptions& options, QPrinter& printer, bool* cancelled)
{
    // Declared before doc, whose AbortQuery refers to it, so it is destroyed after doc. It covers
    // collecting the rows as well as printing, and Esc works in both.
    TPrintEscWatch watch;
    auto doc = MakeGridReportLink(view, options, [&watch] { return watch.Query(); });
    int printed = 0;
    if (!doc->Aborted) {
        printer.setPageOrientation(options.PrinterPage.Orientation);
        printer.setPageSize(QPageSize(options.PrinterPage.PaperSize));
        // Margins go last, as Qt checks them against the page size and orientation in force.
        printer.setPageMargins(options.PrinterPage.MarginsMm, QPageLayout::Millimeter);
        printed = PrintDocument(*doc, printer);
    }
    // The caller may pass null. After an abort while collecting rows, printed is still 0.
    if (cancelled)
        *cancelled = watch.Cancelled();
    return printed;
}

} // namespace harlock
