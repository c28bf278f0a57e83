/*
 * Turns a report's bands and datasets into prepared pages. Prepare picks one or two passes; in
 * each, RunPass first builds a tree of bands for every report page and binds the aggregates to
 * data bands, then walks the pages. RunPage starts a sheet and hands the masters to RunDataBand,
 * which steps through rows and calls ShowBand; that measures with BandHeight, breaks the column or
 * page if needed, and places with EmitBand. The vertical position, the limit and the column state
 * are members shared by all these steps, so their order matters. Parsed properties and expressions
 * are cached by component address for one preparation, so the report tree must stay unchanged
 * while it runs.
 */
#include "reports/engine/frxEngine.h"

#include "platform/Clock.h"
#include "platform/DeferredDeleteHold.h"
#include "widgets/richedit/RtfConverter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace harlock {

namespace {

const QString sTitle = QStringLiteral("TfrxReportTitle");
const QString sSummary = QStringLiteral("TfrxReportSummary");
const QString sPageHeader = QStringLiteral("TfrxPageHeader");
const QString sPageFooter = QStringLiteral("TfrxPageFooter");
const QString sHeader = QStringLiteral("TfrxHeader");
const QString sFooter = QStringLiteral("TfrxFooter");
const QString sMasterData = QStringLiteral("TfrxMasterData");
const QString sDetailData = QStringLiteral("TfrxDetailData");
const QString sSubdetailData = QStringLiteral("TfrxSubdetailData");
const QString sGroupHeader = QStringLiteral("TfrxGroupHeader");
const QString sGroupFooter = QStringLiteral("TfrxGroupFooter");

// BuildPageBands skips a page's child whose class is not listed here, and nothing inside it is
// printed.
bool IsBand(const QString& c)
{
    return c == sTitle || c == sSummary || c == sPageHeader || c == sPageFooter || c == sHeader || c == sFooter
           || c == sMasterData || c == sDetailData || c == sSubdetailData || c == sGroupHeader || c == sGroupFooter;
}

bool IsDataBand(const QString& c) { return c == sMasterData || c == sDetailData || c == sSubdetailData; }

// Bands that print before the rows their aggregates take.
bool PrintsBeforeItsRows(const QString& c)
{
    // HeadsShowTotals and BindAggregates both ask this, and their answers must agree: the first
    // decides whether a gathering pass runs, the second which totals it records. Footers and the
    // summary come after their rows and can show the gathered value directly.
    return c == sGroupHeader || c == sHeader || c == sTitle || c == sPageHeader;
}

// Anything other than a master or detail counts as level 2, so ask IsDataBand first.
int DataLevel(const QString& c) { return c == sMasterData ? 0 : c == sDetailData ? 1 : 2; }

// Frame.Typ: a number or a set such as "[ftLeft,ftRight]".
int FrameSides(const TfrxComponent& view)
{
    const QString text = view.Prop(QStringLiteral("Frame.Typ"));
    bool ok = false;
    const int n = text.toInt(&ok);
    // The mask keeps the four side bits: "19" gives 3, left and right. An empty or missing value
    // fails the conversion and ends as 0, no frame.
    if (ok)
        return n & 15;
    int sides = 0;
    if (text.contains(QLatin1String("ftLeft"), Qt::CaseInsensitive))
        sides |= ftLeft;
    if (text.contains(QLatin1String("ftRight"), Qt::CaseInsensitive))
        sides |= ftRight;
    if (text.contains(QLatin1String("ftTop"), Qt::CaseInsensitive))
        sides |= ftTop;
    if (text.contains(QLatin1String("ftBottom"), Qt::CaseInsensitive))
        sides |= ftBottom;
    return sides;
}

// An invalid colour becomes 0, which the engine uses as "none": EmitBand tests highlight fills and
// line colours against it.
QRgb Rgba(const QColor& c) { return c.isValid() ? c.rgba() : 0; }

bool SameValue(const QVariant& a, const QVariant& b)
{
    // Values are compared as the text they print, so a group breaks when the reader would see a
    // difference. An invalid value differs from a valid one even if both print as nothing.
    return a.isValid() == b.isValid() && frxValueText(a) == frxValueText(b);
}

} // namespace

// The properties of one component, parsed once per preparation so that a row costs no attribute
// lookups. FCompiled owns each through a pointer, so references to it, such as those in
// FPendingTotals, survive later insertions.
struct TfrxEngine::TCompiled {
    enum TKind { kUnknown, kMemo, kRich, kLine, kShape, kPicture } Kind = kUnknown;
    TfrxTextTemplate Text;
    TfrxDisplayFormat Format;
    QFont Font;
    std::unique_ptr<QFontMetricsF> Metrics;
    QString Family;
    int Pixels = 13, Style = 0;
    // Colours are ARGB, with 0 for none; the defaults are opaque black text and frame without a
    // fill.
    QRgb FontColor = 0xFF000000, Fill = 0, FrameColor = 0xFF000000;
    int FrameTyp = 0, Flags = 0;
    double FrameWidth = 1, Left = 0, Top = 0, Width = 0, Height = 0, GapX = 2, GapY = 1;
    bool AutoWidth = false, Wrap = true;
    enum TStretch { smDontStretch, smActualHeight, smMaxHeight } Stretch = smDontStretch;
    enum TAlign { baNone, baLeft, baRight, baCenter, baWidth } Align = baNone;
    bool HasHighlight = false;
    // A memo whose text names TotalPages.
    bool MentionsTotal = false;
    QRgb HighlightFill = 0, HighlightFontColor = 0;
    // Negative keeps the memo's own font style when the highlight applies.
    int HighlightStyle = -1;
    // The RTF source of a rich view or the decoded bytes of a picture. BandHeight refills it
    // before each print of a rich view when OnBeforeRichView is set.
    QByteArray Data;
    // As a band: its layout properties, read once per preparation.
    bool Stretched = false;
    int Columns = 0;
    double ColumnGap = 0, ColumnWidth = 0;
    // Set by Filtered on first use; it points into FExpressions, and Prepare clears both caches
    // together.
    const TfrxExpression* Filter = nullptr;
};

// Last holds the condition value of the group now open; a new value in the next row closes it.
// Footer stays null when the page has no footer left to pair with the header.
struct TfrxEngine::TGroup {
    TfrxComponent* Header = nullptr;
    TfrxComponent* Footer = nullptr;
    QVariant Last;
};

// A data band with what hangs on it, built anew for each pass. Groups run from the outermost to
// the innermost, Details in page order. DataSet is null if the band names none, and RunDataBand
// then passes it over.
struct TfrxEngine::TDataBand {
    TfrxComponent* Band = nullptr;
    TfrxDataSet* DataSet = nullptr;
    TfrxComponent* Header = nullptr;
    TfrxComponent* Footer = nullptr;
    std::vector<TGroup> Groups;
    std::vector<std::unique_ptr<TDataBand>> Details;
    // The aggregates that take each row it prints.
    std::vector<TfrxAggregate*> Aggregates;
};

// The bands of one report page. Masters owns the whole tree of data bands, while the TfrxComponent
// pointers belong to the report.
struct TfrxEngine::TPageBands {
    TfrxComponent* Title = nullptr;
    TfrxComponent* Summary = nullptr;
    TfrxComponent* PageHeader = nullptr;
    TfrxComponent* PageFooter = nullptr;
    std::vector<std::unique_ptr<TDataBand>> Masters;
};

TfrxEngine::TfrxEngine(TfrxReport& report) : FReport(report) {}

TfrxEngine::~TfrxEngine() = default;

void TfrxEngine::AddDataSet(TfrxDataSet* dataSet)
{
    // Null and repeated datasets are ignored. The pointer is stored as it is, so the dataset must
    // live as long as the engine uses it.
    if (dataSet && std::find(FDataSets.begin(), FDataSets.end(), dataSet) == FDataSets.end())
        FDataSets.push_back(dataSet);
    // A new dataset may change what a name resolves to, so the remembered spellings are dropped.
    FNamesAsWritten.clear();
}

TfrxDataSet* TfrxEngine::FindDataSet(const QString& name) const
{
    // FNames is filled by Prepare; the search through the list below also finds datasets added
    // since then.
    if (TfrxDataSet* ds = FNames.value(name.toLower()))
        return ds;
    for (TfrxDataSet* ds : FDataSets)
        if (ds->UserName.compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    // A document component (a query, a user dataset) names its dataset by UserName.
    if (TfrxComponent* c = FReport.FindObject(name)) {
        const QString user = c->Prop(QStringLiteral("UserName"));
        // A UserName equal to the name asked for was already tried above, so a second search could
        // find nothing new.
        if (!user.isEmpty() && user.compare(name, Qt::CaseInsensitive) != 0)
            for (TfrxDataSet* ds : FDataSets)
                if (ds->UserName.compare(user, Qt::CaseInsensitive) == 0)
                    return ds;
    }
    return nullptr;
}

namespace {

const QRegularExpression& TotalPagesName()
{
    // The word boundary keeps "MyTotalPages" out. Nothing is asked of what follows, so
    // "TotalPagesCount" matches as well, which costs at most a needless first pass.
    static const QRegularExpression name(QStringLiteral("\\bTotalPages#?"), QRegularExpression::CaseInsensitiveOption);
    return name;
}

// Whether the text names TotalPages; the plain search spares the expression most texts.
bool NamesTotalPages(const QString& text)
{
    return text.contains(QLatin1String("TotalPages"), Qt::CaseInsensitive) && text.contains(TotalPagesName());
}

bool IsMemo(const QString& c) { return c == QLatin1String("TfrxMemoView") || c == QLatin1String("TfrxSysMemoView"); }

bool MentionsTotalPages(TfrxComponent& root)
{
    // ForEach has no early exit, so the flag turns the remaining visits into quick returns. Every
    // attribute is searched, scripts and conditions included, because a wrong yes costs time while
    // a wrong no would print a wrong count.
    bool found = false;
    root.ForEach([&found](TfrxComponent& c) {
        if (found)
            return;
        if (NamesTotalPages(c.Text))
            found = true;
        for (const auto& [key, value] : c.Attributes)
            if (NamesTotalPages(value))
                found = true;
    });
    return found;
}

// Whether the page count shows only as a plain "[TotalPages#]" in memo texts whose place
// and height do not follow their text: the count can then be filled in after one pass,
// which lays out the pages exactly as a first pass would.
bool TotalPagesFillable(TfrxComponent& root)
{
    // "Page [Page#] of [TotalPages#]" leaves no mention once this is removed and can be filled in;
    // "[TotalPages# + 1]" stays whole and needs two passes, since the sum must be evaluated with
    // the real count.
    static const QRegularExpression plain(QStringLiteral("\\[\\s*TotalPages#?\\s*\\]"),
                                          QRegularExpression::CaseInsensitiveOption);
    bool fillable = true;
    root.ForEach([&fillable](TfrxComponent& c) {
        if (!fillable)
            return;
        // Character content is not a memo's Text attribute, so a mention there cannot be patched
        // afterwards.
        if (NamesTotalPages(c.Text))
            fillable = false;
        for (const auto& [key, value] : c.Attributes) {
            if (!NamesTotalPages(value))
                continue;
            // The value is copied because remove() edits in place. The branch after it rejects
            // memos that set the height of a stretched band: a longer count might wrap and move
            // everything below.
            if (!IsMemo(c.ClassName) || key != QLatin1String("Text")
                || QString(value).remove(plain).contains(TotalPagesName()))
                fillable = false;
            else if (c.Prop(QStringLiteral("StretchMode")) == QLatin1String("smActualHeight") && c.Parent
                     && c.Parent->PropBool(QStringLiteral("Stretched")))
                fillable = false;
        }
    });
    return fillable;
}

// Stands for the page count in memo texts until it is known.
const QString& TotalPagesMark()
{
    // A private-use character, which ordinary report text does not contain, so replacing it later
    // touches nothing else.
    static const QString mark(QChar(0xE000));
    return mark;
}

} // namespace

// Reports an unknown dataset or field through found, without raising an error. The exact spelling
// is looked up first, which spares lowering the case of the name for each row; a failed lookup is
// not remembered, so a dataset added later can still be found.
QVariant TfrxEngine::FieldValue(const QString& dataSet, const QString& field, bool& found)
{
    found = false;
    TfrxDataSet* ds = FNamesAsWritten.value(dataSet);
    if (!ds) {
        ds = FNames.value(dataSet.toLower());
        if (!ds)
            ds = FindDataSet(dataSet);
        if (!ds)
            return {};
        FNamesAsWritten.insert(dataSet, ds);
    }
    // While group footers print, the dataset already stands on the next group's first row.
    // RunDataBand keeps the previous row here, and it answers before the dataset does; a field
    // missing from it falls through to the live row.
    if (const auto held = FHeldRows.constFind(ds); held != FHeldRows.constEnd()) {
        auto it = held->constFind(field);
        if (it == held->constEnd())
            for (it = held->constBegin(); it != held->constEnd(); ++it)
                if (it.key().compare(field, Qt::CaseInsensitive) == 0)
                    break;
        if (it != held->constEnd()) {
            found = true;
            return *it;
        }
    }
    QVariant value;
    found = ds->GetValue(field, value);
    return value;
}

QVariant TfrxEngine::Variable(const QString& name, bool& found)
{
    // Built-in names win over OnGetValue, so a handler cannot redefine them.
    found = true;
    const auto is = [&](QLatin1String word) { return name.compare(word, Qt::CaseInsensitive) == 0; };
    if (is(QLatin1String("Page#")) || is(QLatin1String("Page")))
        return qlonglong(FPageNo);
    // When the count is to be filled in later, the memo text receives the mark instead of a
    // number. In a first pass the count is still 0.
    if (is(QLatin1String("TotalPages#")) || is(QLatin1String("TotalPages")))
        return FFillTotal ? QVariant(TotalPagesMark()) : QVariant(qlonglong(FTotalPages));
    if (is(QLatin1String("Line#")) || is(QLatin1String("Line")))
        return qlonglong(FLine);
    QVariant value;
    if (OnGetValue && OnGetValue(name, value))
        return value;
    found = false;
    return {};
}

// Does not return: it always throws. Callers rely on that, for instance Filtered, which has no
// value to return after its catch. An object without a name is reported by its class.
void TfrxEngine::ObjectError(const TfrxComponent& object, const QString& message) const
{
    const QString name = object.Name().isEmpty() ? object.ClassName : object.Name();
    throw EfrxReportError(QStringLiteral("%1: %2").arg(name, message));
}

// Parses the property on first use and keeps the result until the next Prepare. Both passes thus
// meet the same aggregate objects, which FAhead needs, as it is keyed by their addresses. A
// missing property gives an empty expression, and a failed parse stores nothing.
const TfrxExpression& TfrxEngine::ExpressionOf(TfrxComponent& object, const QString& prop)
{
    auto& perObject = FExpressions[&object];
    auto it = perObject.find(prop);
    if (it == perObject.end()) {
        try {
            it = perObject.emplace(prop, TfrxExpression(object.Prop(prop))).first;
        } catch (const EfrxExpressionError& e) {
            ObjectError(object, e.Message());
        }
    }
    return it->second;
}

// Reads the component on first use and returns the same object for the rest of the preparation.
TfrxEngine::TCompiled& TfrxEngine::Compiled(TfrxComponent& o)
{
    auto it = FCompiled.find(&o);
    if (it != FCompiled.end())
        return *it->second;
    auto c = std::make_unique<TCompiled>();
    const QString& cls = o.ClassName;
    c->Left = o.Left();
    c->Top = o.Top();
    c->Width = o.Width();
    c->Height = o.Height();
    c->Fill = Rgba(frxColorProp(o, QStringLiteral("Color"), frxclNone));
    c->FrameTyp = FrameSides(o);
    c->FrameWidth = o.PropFloat(QStringLiteral("Frame.Width"), 1);
    c->FrameColor = Rgba(frxColorProp(o, QStringLiteral("Frame.Color"), 0));
    const QString align = o.Prop(QStringLiteral("Align"));
    c->Align = align == QLatin1String("baLeft")     ? TCompiled::baLeft
               : align == QLatin1String("baRight")  ? TCompiled::baRight
               : align == QLatin1String("baCenter") ? TCompiled::baCenter
               : align == QLatin1String("baWidth")  ? TCompiled::baWidth
                                                    : TCompiled::baNone;
    const QString stretch = o.Prop(QStringLiteral("StretchMode"));
    c->Stretch = stretch == QLatin1String("smActualHeight") ? TCompiled::smActualHeight
                 : stretch == QLatin1String("smMaxHeight")  ? TCompiled::smMaxHeight
                                                            : TCompiled::smDontStretch;
    c->GapX = o.PropFloat(QStringLiteral("GapX"), 2);
    c->GapY = o.PropFloat(QStringLiteral("GapY"), 1);
    // These properties matter for bands alone; other components keep the zero defaults, which mean
    // neither stretching nor columns.
    if (IsBand(cls)) {
        c->Stretched = o.PropBool(QStringLiteral("Stretched"));
        c->Columns = o.PropInt(QStringLiteral("Columns"), 0);
        c->ColumnGap = o.PropFloat(QStringLiteral("ColumnGap"), 0);
        c->ColumnWidth = o.PropFloat(QStringLiteral("ColumnWidth"), 0);
    }
    if (cls == QLatin1String("TfrxMemoView") || cls == QLatin1String("TfrxSysMemoView")) {
        c->Kind = TCompiled::kMemo;
        // Lets EmitBand skip the search for the mark in all other memos.
        c->MentionsTotal = NamesTotalPages(o.Prop(QStringLiteral("Text")));
        try {
            c->Text = TfrxTextTemplate(o.Prop(QStringLiteral("Text")));
        } catch (const EfrxExpressionError& e) {
            ObjectError(o, e.Message());
        }
        c->Format.Kind = TfrxDisplayFormat::KindOf(o.Prop(QStringLiteral("DisplayFormat.Kind")));
        c->Format.FormatStr = o.Prop(QStringLiteral("DisplayFormat.FormatStr"));
        const QString point = o.Prop(QStringLiteral("DisplayFormat.DecimalSeparator"));
        const QString comma = o.Prop(QStringLiteral("DisplayFormat.ThousandSeparator"));
        c->Format.HideZeros = o.PropBool(QStringLiteral("HideZeros"));
        // Only a single character can replace a separator; an empty or longer value leaves the
        // format's default.
        if (point.size() == 1)
            c->Format.DecimalSeparator = point[0];
        if (comma.size() == 1)
            c->Format.ThousandSeparator = comma[0];
        c->Font = frxFont(o);
        c->Metrics = std::make_unique<QFontMetricsF>(c->Font);
        c->Family = c->Font.family();
        c->Pixels = c->Font.pixelSize();
        c->Style = o.PropInt(QStringLiteral("Font.Style"), 0);
        c->FontColor = Rgba(frxColorProp(o, QStringLiteral("Font.Color"), 0));
        c->AutoWidth = o.PropBool(QStringLiteral("AutoWidth"));
        c->Wrap = o.PropBool(QStringLiteral("WordWrap"), true);
        const QString h = o.Prop(QStringLiteral("HAlign"));
        const QString v = o.Prop(QStringLiteral("VAlign"));
        // Qt alignment flags, used for measuring here and handed on to the prepared object. An
        // unknown or missing value falls back to left and top.
        int flags = h == QLatin1String("haRight")    ? Qt::AlignRight
                    : h == QLatin1String("haCenter") ? Qt::AlignHCenter
                    : h == QLatin1String("haBlock")  ? Qt::AlignJustify
                                                     : Qt::AlignLeft;
        flags |= v == QLatin1String("vaBottom")   ? Qt::AlignBottom
                 : v == QLatin1String("vaCenter") ? Qt::AlignVCenter
                                                  : Qt::AlignTop;
        if (c->Wrap)
            flags |= Qt::TextWordWrap;
        c->Flags = flags;
        if (!o.Prop(QStringLiteral("Highlight.Condition")).trimmed().isEmpty()) {
            c->HasHighlight = true;
            // Called for its effect: the condition is parsed now, so a faulty one stops the run
            // while the memo is read, even in a first pass, where EmitBand does not evaluate it.
            ExpressionOf(o, QStringLiteral("Highlight.Condition"));
            c->HighlightFill = Rgba(frxColorProp(o, QStringLiteral("Highlight.Color"), frxclNone));
            // Without a highlight colour of its own the text keeps the memo's font colour.
            c->HighlightFontColor = o.HasProp(QStringLiteral("Highlight.Font.Color"))
                                        ? Rgba(frxColorProp(o, QStringLiteral("Highlight.Font.Color"), 0))
                                        : c->FontColor;
            c->HighlightStyle = o.PropInt(QStringLiteral("Highlight.Font.Style"), -1);
        }
    } else if (cls == QLatin1String("TfrxRichView")) {
        c->Kind = TCompiled::kRich;
        c->Data = o.Prop(QStringLiteral("RichText")).toUtf8();
    } else if (cls == QLatin1String("TfrxLineView")) {
        c->Kind = TCompiled::kLine;
    } else if (cls == QLatin1String("TfrxShapeView")) {
        c->Kind = TCompiled::kShape;
    } else if (cls == QLatin1String("TfrxPictureView")) {
        c->Kind = TCompiled::kPicture;
        // Characters outside the base64 alphabet are skipped by the decoder, so a damaged picture
        // raises no error at this point.
        c->Data = QByteArray::fromBase64(o.Prop(QStringLiteral("Picture")).toLatin1());
    }
    // Stored last, so an error above leaves no half-read entry behind.
    return *FCompiled.emplace(&o, std::move(c)).first->second;
}

// Called once per band and per row. Events are served at most once per interval to keep the walk
// fast; the cancel flag is tested after them because one of those events may have just set it.
void TfrxEngine::Yield()
{
    if (FSinceYield.elapsed() >= YieldIntervalMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        FSinceYield.restart();
    }
    if (FTerminated)
        throw TCancelled{};
}

// Returns true when the pages are complete and false when cancelled or already running; other
// errors pass to the caller. After a cancel the pages laid out so far stay in FPages.
bool TfrxEngine::Prepare()
{
    // Events served during the run can lead back here; the nested call must leave the caches and
    // pages of the outer one alone.
    if (FRunning)
        return false;
    FRunning = true;
    FTerminated = false;
    // The run serves events: a window closed meanwhile is deleted after it.
    const TDeferredDeleteHold hold;
    // The time is taken once, so every page of the run shares the same moment.
    FNow = FixedNow.isValid() ? FixedNow : CurrentDateTime();
    FNames.clear();
    FNamesAsWritten.clear();
    for (TfrxDataSet* ds : FDataSets)
        FNames.insert(ds->UserName.toLower(), ds);
    // These caches belong together: FAhead is keyed by aggregates living in FCompiled and
    // FExpressions, and those are keyed by components of a report that may have changed since the
    // last run.
    FAhead.clear();
    FGatherAhead = false;
    FCompiled.clear();
    FExpressions.clear();
    FPages.Clear();
    FSinceYield.start();
    // The pending entries point into FCompiled, which has just been emptied.
    FPendingTotals.clear();
    FFillTotal = false;
    try {
        FTotalPages = 0;
        // A report that prints the page count needs it before its first page: two passes,
        // as if DoublePass were set; one, its pages shown as they come, where the count
        // can be filled in at the end.
        // A header showing its group's total takes it from a first pass (which also
        // counts the pages).
        if (HeadsShowTotals()) {
            FGatherAhead = true;
            RunPass(false);
            FGatherAhead = false;
            // The number of the last page opened is the page count, so no filling in is needed on
            // this path.
            FTotalPages = FPageNo;
            ShowTotalsAhead();
        } else if (FReport.DoublePass() || MentionsTotalPages(FReport.Root())) {
            // Also true when DoublePass is set but nothing mentions the count, so such a report
            // still takes a single pass.
            if (TotalPagesFillable(FReport.Root())) {
                FFillTotal = true;
            } else {
                RunPass(false);
                FTotalPages = FPageNo;
            }
        }
        RunPass(true);
        // EndPage can serve events after the last Yield, so a cancel may arrive without having
        // been thrown yet.
        if (FTerminated)
            throw TCancelled{};
        if (FFillTotal) {
            FFillTotal = false;
            FTotalPages = FPageNo;
            FillTotalPages();
        }
    } catch (const TCancelled&) {
        FRunning = false;
        FFillTotal = false;
        FGatherAhead = false;
        return false;
    } catch (...) {
        // FRunning must be cleared on every way out, or each later Prepare would return false at
        // once.
        FRunning = false;
        FFillTotal = false;
        FGatherAhead = false;
        throw;
    }
    FRunning = false;
    return true;
}

// Walks the whole report once. Only the final pass fills FPages; an earlier one counts pages and
// gathers totals, with the same measuring and breaking, so both arrive at the same page numbers.
void TfrxEngine::RunPass(bool final)
{
    FFinal = final;
    FPageNo = 0;
    FPageOpen = false;
    FColumnBand = nullptr;
    FColumn = 0;
    FOut = nullptr;
    if (final)
        FPages.Clear();
    // BindAggregates appends to these lists, so entries of an earlier pass would reset twice.
    FAggregateResets.clear();
    const std::vector<TfrxComponent*> pages = FReport.Pages();
    std::vector<std::unique_ptr<TPageBands>> bands;
    // All pages are bound before the first one runs, so a missing dataset or a faulty expression
    // on the last page stops the pass before any output.
    for (TfrxComponent* page : pages) {
        bands.push_back(std::make_unique<TPageBands>());
        BuildPageBands(*page, *bands.back());
    }
    for (size_t i = 0; i < pages.size(); ++i)
        RunPage(*pages[i], *bands[i]);
    // RunPage leaves its last sheet open, so that the next report page can continue on it; the
    // final one is closed here.
    if (FPageOpen)
        EndPage();
    // Both would otherwise outlive the local band trees of this pass.
    FBands = nullptr;
    FPage = nullptr;
    // No header follows the last group, so its total is still in the aggregate and is added here.
    if (FGatherAhead)
        for (auto& [aggregate, ahead] : FAhead)
            ahead.Totals.push_back(aggregate->Value());
}

// Looks in the places where BindAggregates finds aggregates: filters, memo texts and highlight
// conditions. Running aggregates do not count, as they show what has gathered so far. As a side
// effect the objects visited are compiled, so parse errors can already appear here.
bool TfrxEngine::HeadsShowTotals()
{
    const auto resetting = [](const std::vector<TfrxAggregate*>& aggregates) {
        return std::any_of(aggregates.begin(), aggregates.end(),
                           [](const TfrxAggregate* a) { return !a->Running(); });
    };
    const auto owned = [&](const std::vector<std::unique_ptr<TfrxAggregate>>& aggregates) {
        return std::any_of(aggregates.begin(), aggregates.end(),
                           [](const auto& a) { return !a->Running(); });
    };
    for (TfrxComponent* page : FReport.Pages())
        for (const auto& band : page->Objects) {
            if (!PrintsBeforeItsRows(band->ClassName))
                continue;
            if (owned(ExpressionOf(*band, QStringLiteral("Filter")).Aggregates()))
                return true;
            for (const auto& object : band->Objects) {
                TCompiled& c = Compiled(*object);
                if (c.Kind != TCompiled::kMemo)
                    continue;
                if (resetting(c.Text.Aggregates()))
                    return true;
                if (c.HasHighlight &&
                    owned(
                        ExpressionOf(*object, QStringLiteral("Highlight.Condition")).Aggregates()))
                    return true;
            }
        }
    return false;
}

void TfrxEngine::ShowTotalsAhead()
{
    // Totals[0] is what stood in the aggregate when its band first printed, before the first
    // scope's rows, so the first header shows Totals[1]. With a single entry the band was not
    // reached in the first pass and there is nothing to show.
    for (auto& [aggregate, ahead] : FAhead) {
        ahead.Scope = 1;
        if (ahead.Totals.size() > 1)
            aggregate->ShowAhead(ahead.Totals[1]);
    }
}

// Derives the structure of a page from the vertical order of its bands. The sort is stable, so
// bands at the same height keep their document order.
void TfrxEngine::BuildPageBands(TfrxComponent& page, TPageBands& out)
{
    std::vector<TfrxComponent*> bands;
    for (const auto& c : page.Objects)
        if (IsBand(c->ClassName))
            bands.push_back(c.get());
    std::stable_sort(bands.begin(), bands.end(),
                     [](TfrxComponent* a, TfrxComponent* b) { return a->Top() < b->Top(); });

    // Data bands by level; a detail hangs under the master above it.
    std::vector<TDataBand*> inOrder(bands.size(), nullptr);
    // The band last seen at each level, under which one a level deeper will hang.
    TDataBand* lastLevel[3] = {nullptr, nullptr, nullptr};
    for (size_t i = 0; i < bands.size(); ++i) {
        TfrxComponent* b = bands[i];
        const QString& cls = b->ClassName;
        if (cls == sTitle)
            out.Title = b;
        else if (cls == sSummary)
            out.Summary = b;
        else if (cls == sPageHeader)
            out.PageHeader = b;
        else if (cls == sPageFooter)
            out.PageFooter = b;
        if (!IsDataBand(cls))
            continue;
        auto d = std::make_unique<TDataBand>();
        d->Band = b;
        // DataSet wins; DataSetName is used when it is absent.
        const QString name = b->Prop(QStringLiteral("DataSet"), b->Prop(QStringLiteral("DataSetName")));
        if (!name.isEmpty()) {
            d->DataSet = FindDataSet(name);
            if (!d->DataSet)
                ObjectError(*b, QStringLiteral("the dataset \"%1\" is not found").arg(name));
        }
        const int level = DataLevel(cls);
        TDataBand* raw = d.get();
        // A detail with no open band one level above it is not lost: it runs on its own at the top
        // level.
        if (level == 0 || !lastLevel[level - 1])
            out.Masters.push_back(std::move(d));
        else
            lastLevel[level - 1]->Details.push_back(std::move(d));
        // A new band closes the deeper levels. For master, detail, master, subdetail, the
        // subdetail must not end up under the detail of the first master.
        lastLevel[level] = raw;
        for (int l = level + 1; l < 3; ++l)
            lastLevel[l] = nullptr;
        inOrder[i] = raw;
    }
    // Headers belong to the data band below them, footers to the one above; group
    // headers to the master below, group footers (innermost first) to the master above.
    std::vector<TfrxComponent*> groupHeaders, groupFooters;
    for (size_t i = 0; i < bands.size(); ++i) {
        const QString& cls = bands[i]->ClassName;
        const bool group = cls == sGroupHeader || cls == sGroupFooter;
        // Group bands look past details for a master; plain headers and footers take the nearest
        // data band of any level.
        const auto fits = [&](size_t j) { return inOrder[j] && (!group || bands[j]->ClassName == sMasterData); };
        if (cls == sHeader || cls == sGroupHeader) {
            for (size_t j = i + 1; j < bands.size(); ++j)
                if (fits(j)) {
                    if (cls == sHeader)
                        inOrder[j]->Header = bands[i];
                    else
                        inOrder[j]->Groups.push_back({bands[i], nullptr, {}});
                    // Headers are met from top to bottom, which is what puts the outermost group
                    // first in Groups.
                    break;
                }
        } else if (cls == sFooter || cls == sGroupFooter) {
            for (size_t j = i; j-- > 0;)
                if (fits(j)) {
                    if (cls == sFooter) {
                        inOrder[j]->Footer = bands[i];
                    } else {
                        auto& groups = inOrder[j]->Groups;
                        int filled = 0;
                        for (const TGroup& g : groups)
                            filled += g.Footer != nullptr;
                        // Footers fill the groups from the back. With two groups and two footers
                        // below the master, the first footer goes to index 1, the inner group, and
                        // the second to index 0. A footer beyond the number of groups is left out.
                        // The group headers lie above the master, so they are already in place.
                        if (filled < int(groups.size()))
                            groups[groups.size() - 1 - size_t(filled)].Footer = bands[i];
                    }
                    break;
                }
        }
    }
    // Must follow the pairing, since the owner of a header or footer is found through it.
    BindAggregates(out, bands, inOrder);
}

// Tells each aggregate which data band feeds it and which band's printing starts it again. An
// aggregate without a Band takes the rows of its owner; a named one is sought among this page's
// data bands, ignoring case.
void TfrxEngine::BindAggregates(TPageBands& out, const std::vector<TfrxComponent*>& bands,
                                const std::vector<TDataBand*>& dataBands)
{
    // The data band a band belongs to: its own, the one it heads or foots, else the first
    // master (the title, the summary, the page's header and footer).
    const auto owner = [&](const TfrxComponent* band) -> TDataBand* {
        for (TDataBand* d : dataBands) {
            if (!d)
                continue;
            if (d->Band == band || d->Header == band || d->Footer == band)
                return d;
            for (const TGroup& g : d->Groups)
                if (g.Header == band || g.Footer == band)
                    return d;
        }
        return out.Masters.empty() ? nullptr : out.Masters.front().get();
    };
    const auto bind = [&](TfrxComponent* band, const TfrxComponent& object,
                          TfrxAggregate* aggregate) {
        TDataBand* data = nullptr;
        if (aggregate->Band.isEmpty()) {
            data = owner(band);
        } else {
            for (TDataBand* d : dataBands)
                if (d && d->Band->Name().compare(aggregate->Band, Qt::CaseInsensitive) == 0)
                    data = d;
        }
        if (!data)
            ObjectError(object,
                        aggregate->Band.isEmpty()
                            ? QStringLiteral("%1 has no data band").arg(aggregate->Function())
                            : QStringLiteral("the data band \"%1\" of %2 is not found")
                                  .arg(aggregate->Band, aggregate->Function()));
        // The expressions are shared by both passes, so values of the previous one must go before
        // the new walk.
        aggregate->Reset();
        data->Aggregates.push_back(aggregate);
        // Running aggregates go on to the end. Those inside a data band are not registered either,
        // since that band prints once per row and would clear them each time.
        if (!aggregate->Running() && !IsDataBand(band->ClassName)) {
            FAggregateResets[band].push_back(aggregate);
            // Recorded while gathering; the final pass reads the same entries and must not add to
            // them.
            if (FGatherAhead && PrintsBeforeItsRows(band->ClassName))
                FAhead.try_emplace(aggregate);
        }
    };
    // Memo texts, highlight conditions and band filters gather theirs.
    for (TfrxComponent* band : bands) {
        for (const auto& aggregate : ExpressionOf(*band, QStringLiteral("Filter")).Aggregates())
            bind(band, *band, aggregate.get());
        for (const auto& object : band->Objects) {
            TCompiled& c = Compiled(*object);
            if (c.Kind != TCompiled::kMemo)
                continue;
            for (TfrxAggregate* aggregate : c.Text.Aggregates())
                bind(band, *object, aggregate);
            if (c.HasHighlight)
                for (const auto& aggregate :
                     ExpressionOf(*object, QStringLiteral("Highlight.Condition")).Aggregates())
                    bind(band, *object, aggregate.get());
        }
    }
}

// Starts the band's aggregates again after it has printed. Say a group header sums 30, then 12.
// Gathering pushes the empty value at the first header, 30 at the second and 12 at the end of the
// pass. In the final pass the first header shows entry 1; its reset moves on to entry 2, 12, for
// the second, whose reset finds no more and clears the display.
void TfrxEngine::ResetAggregates(const TfrxComponent& band)
{
    const auto it = FAggregateResets.find(&band);
    if (it == FAggregateResets.end())
        return;
    for (TfrxAggregate* aggregate : it->second) {
        if (const auto ahead = FAhead.find(aggregate); ahead != FAhead.end()) {
            TAhead& a = ahead->second;
            if (FGatherAhead) {
                a.Totals.push_back(aggregate->Value());
            } else if (++a.Scope < a.Totals.size()) {
                aggregate->ShowAhead(a.Totals[a.Scope]);
            } else {
                aggregate->ClearAhead();
            }
        }
        // Comes after the value was recorded above, which it would otherwise wipe.
        aggregate->Reset();
    }
}

void TfrxEngine::RunPage(TfrxComponent& page, TPageBands& bands)
{
    const bool continuing = FPageOpen && page.PropBool(QStringLiteral("PrintOnPreviousPage"));
    // Must come before FPage, FBands and the margins change: EndPage prints the footer of the page
    // just finished with its own geometry.
    if (FPageOpen && !continuing)
        EndPage();
    FPage = &page;
    FBands = &bands;
    FPaperWidth = page.PropFloat(QStringLiteral("PaperWidth"), 210) * frxMmToPx;
    FPaperHeight = page.PropFloat(QStringLiteral("PaperHeight"), 297) * frxMmToPx;
    // Swapped only if the width is the smaller side, so a document that already stores landscape
    // sizes is not turned back.
    if (page.Prop(QStringLiteral("Orientation")) == QLatin1String("poLandscape") && FPaperWidth < FPaperHeight)
        std::swap(FPaperWidth, FPaperHeight);
    FLeft = page.PropFloat(QStringLiteral("LeftMargin"), 10) * frxMmToPx;
    FRight = page.PropFloat(QStringLiteral("RightMargin"), 10) * frxMmToPx;
    FTop = page.PropFloat(QStringLiteral("TopMargin"), 10) * frxMmToPx;
    FBottom = page.PropFloat(QStringLiteral("BottomMargin"), 10) * frxMmToPx;
    // Page columns: the flowing bands fill one column down, then the next.
    FPageColumns = std::clamp(page.PropInt(QStringLiteral("Columns"), 1), 1, 100);
    FPageColumnGap = std::max(0.0, page.PropFloat(QStringLiteral("ColumnGap"), 0) * frxMmToPx);
    FPageColumnWidth = page.PropFloat(QStringLiteral("ColumnWidth"), 0) * frxMmToPx;
    // Without a given width the columns share the printable area: 210 mm paper, 10 mm margins, two
    // columns and a 5 mm gap give (210 - 20 - 5) / 2 = 92.5 mm each.
    if (FPageColumnWidth <= 0)
        FPageColumnWidth = std::max(1.0, (FPaperWidth - FLeft - FRight - FPageColumnGap * (FPageColumns - 1)) / FPageColumns);
    if (continuing) {
        FlushColumns();
        // The open sheet goes on at its current position but will be closed with this page's
        // footer, so the room kept free changes. Its page header is not printed here.
        FLimit = FPaperHeight - FBottom - (bands.PageFooter ? bands.PageFooter->Height() : 0);
        if (bands.Title)
            ShowBand(bands.Title);
    } else {
        StartPage(bands.Title);
    }
    for (auto& master : bands.Masters)
        RunDataBand(*master);
    if (bands.Summary)
        ShowBand(bands.Summary);
}

// Opens a sheet and prints its top bands. The title is passed for the first sheet of a report page
// and is null after a break.
void TfrxEngine::StartPage(TfrxComponent* title)
{
    ++FPageNo;
    if (FFinal) {
        FPages.Pages.emplace_back();
        // Points into the page list, which may move when it grows, so it is set again for each
        // page.
        FOut = &FPages.Pages.back();
    } else {
        // EmitBand adds nothing in a first pass; the scratch page just gives FOut a target.
        FScratch.Objects.clear();
        FOut = &FScratch;
    }
    FOut->Size = QSizeF(FPaperWidth, FPaperHeight);
    FPageOpen = true;
    FCurY = FTop;
    FMaxY = FTop;
    FPageColumn = 0;
    FLimit = FPaperHeight - FBottom - (FBands && FBands->PageFooter ? FBands->PageFooter->Height() : 0);
    // Nothing breaks the page while its top bands print; the title comes above the
    // page header on the report page's first sheet.
    FContentTop = std::numeric_limits<double>::max();
    if (title)
        ShowBand(title);
    if (FBands && FBands->PageHeader)
        ShowBand(FBands->PageHeader);
    // Where the next columns start, and the mark by which ShowBand knows that nothing has flowed
    // onto the area yet.
    FContentTop = FCurY;
}

// Prints the page footer directly and not through ShowBand, which could break the page and come
// back here. It stands at a fixed place above the bottom margin, by its designed height, which is
// also what FLimit kept free.
void TfrxEngine::EndPage()
{
    FlushColumns();
    if (FBands && FBands->PageFooter) {
        TfrxComponent& footer = *FBands->PageFooter;
        if (ExpressionOf(footer, QStringLiteral("Filter")).IsEmpty() || Filtered(footer)) {
            std::vector<QString> texts;
            const double h = BandHeight(footer, texts);
            EmitBand(footer, FLeft + Compiled(footer).Left, FPaperHeight - FBottom - footer.Height(), h, BandWidth(footer),
                     texts);
        }
        // Runs even if the filter held the footer back, so its totals still start again for the
        // next page.
        ResetAggregates(footer);
    }
    FPageOpen = false;
    if (FFinal && OnPageFinished) {
        const int page = FPages.Count() - 1;
        OnPageFinished(page);
        // The first page is painted before the walk goes on, not at the next yield.
        if (page == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Events were just served, so the interval until the next yield starts over.
            FSinceYield.restart();
        }
    }
}

// True means the band prints; an empty filter lets everything through. The pointer kept in
// TCompiled spares two map lookups per row.
bool TfrxEngine::Filtered(TfrxComponent& band)
{
    TCompiled& c = Compiled(band);
    if (!c.Filter)
        c.Filter = &ExpressionOf(band, QStringLiteral("Filter"));
    const TfrxExpression& filter = *c.Filter;
    if (filter.IsEmpty())
        return true;
    try {
        return filter.EvaluateBool(*this);
    } catch (const EfrxExpressionError& e) {
        ObjectError(band, e.Message());
    }
}

double TfrxEngine::BandWidth(TfrxComponent& band)
{
    const double w = Compiled(band).Width;
    // A band without a width takes the whole column or printable area.
    return w > 0 ? w : AreaWidth(band);
}

// Ends an unfinished row of band columns by moving below its tallest cell. At FColumn 0 the last
// row was full and ShowBand has already moved on.
void TfrxEngine::FlushColumns()
{
    if (FColumnBand && FColumn > 0)
        FCurY = FColumnTop + FColumnHeight;
    FColumnBand = nullptr;
    FColumn = 0;
}

// Bands that fill the page columns; the four named here span the sheet instead.
bool TfrxEngine::Flowing(const TfrxComponent& band) const
{
    const QString& c = band.ClassName;
    return c != sTitle && c != sSummary && c != sPageHeader && c != sPageFooter;
}

double TfrxEngine::AreaLeft(const TfrxComponent& band) const
{
    if (FPageColumns > 1 && Flowing(band))
        return FLeft + FPageColumn * (FPageColumnWidth + FPageColumnGap);
    return FLeft;
}

double TfrxEngine::AreaWidth(const TfrxComponent& band) const
{
    if (FPageColumns > 1 && Flowing(band))
        return FPageColumnWidth;
    return std::max(1.0, FPaperWidth - FLeft - FRight);
}

// Goes to the next page column or, after the last one, to a new page. Callers must measure the
// band again afterwards, since a text showing the page number may have changed.
void TfrxEngine::BreakArea(const TfrxComponent& band)
{
    FlushColumns();
    if (FPageColumns > 1 && FPageColumn + 1 < FPageColumns && Flowing(band)) {
        ++FPageColumn;
        FCurY = FContentTop;
        return;
    }
    EndPage();
    // No title: it belongs to the first sheet alone.
    StartPage(nullptr);
}

// Prints one band at the current position, breaking first if it does not fit. RunDataBand passes
// checkFilter as false for its rows, whose filter it has already applied.
void TfrxEngine::ShowBand(TfrxComponent* band, bool checkFilter)
{
    if (!band)
        return;
    Yield();
    // What the band's aggregates gathered starts again once it has printed.
    const auto reset = qScopeGuard([this, band] { ResetAggregates(*band); });
    if (checkFilter && !Filtered(*band))
        return;
    std::vector<QString> texts;
    // Also expands the memo texts, which EmitBand needs later.
    double h = BandHeight(*band, texts);
    // A band across the page goes below every page column filled so far.
    if (FPageColumns > 1 && !Flowing(*band)) {
        FlushColumns();
        // FMaxY is the lowest point reached in any page column, while FCurY knows only the current
        // one.
        FCurY = std::max(FCurY, FMaxY);
    }
    const TCompiled& info = Compiled(*band);
    const int columns = info.Columns;
    if (columns > 1 && IsDataBand(band->ClassName)) {
        if (FColumnBand != band)
            FlushColumns();
        const double gap = info.ColumnGap;
        // Only the first cell can break the area; the others of the row stay beside it.
        if (FColumn == 0) {
            // With the limit at 1000, a band 40 high at 980 moves on. At the top of an empty area
            // it prints even if too tall, as a break would bring it back to the same spot without
            // end.
            if (FCurY + h > FLimit && FCurY > FContentTop) {
                BreakArea(*band);
                h = BandHeight(*band, texts);
            }
            FColumnBand = band;
            FColumnTop = FCurY;
            FColumnHeight = 0;
        }
        const double full = AreaWidth(*band);
        double width = info.ColumnWidth;
        // Three columns in 600 pixels with a gap of 6 give (600 - 12) / 3 = 196 each, starting at
        // 0, 202 and 404.
        if (width <= 0)
            width = std::max(1.0, (full - gap * (columns - 1)) / columns);
        EmitBand(*band, AreaLeft(*band) + FColumn * (width + gap), FColumnTop, h, width, texts);
        FColumnHeight = std::max(FColumnHeight, h);
        FMaxY = std::max(FMaxY, FColumnTop + FColumnHeight);
        // The row is full, so the next cell starts below the tallest one.
        if (++FColumn == columns) {
            FCurY = FColumnTop + FColumnHeight;
            FColumn = 0;
        }
        return;
    }
    // Comes before the fit is tested, because it may move FCurY below a row of columns.
    FlushColumns();
    if (FCurY + h > FLimit && FCurY > FContentTop) {
        BreakArea(*band);
        h = BandHeight(*band, texts);
    }
    EmitBand(*band, AreaLeft(*band) + info.Left, FCurY, h, BandWidth(*band), texts);
    FCurY += h;
    FMaxY = std::max(FMaxY, FCurY);
}

// Prints the rows of a dataset with their groups and details. For each row the order is: footers
// of closed groups, headers of new ones, aggregates, the band itself, its details. A detail band
// comes back in here for each row of its master.
void TfrxEngine::RunDataBand(TDataBand& d)
{
    TfrxDataSet* ds = d.DataSet;
    if (!ds)
        return;
    ds->First();
    if (!ds->LastError.isEmpty())
        ObjectError(*d.Band, ds->LastError);
    Yield();
    bool any = false;
    int line = 0;
    std::vector<QVariant> values(d.Groups.size());
    // A group's footer belongs to its last row, not to the next group's first: the fields of
    // the row shown last are kept while footers print.
    const bool footers = std::any_of(d.Groups.begin(), d.Groups.end(), [](const auto& g) { return g.Footer; });
    // Without group footers the list stays empty, and no row is copied.
    const QStringList fieldNames = footers ? ds->FieldNames() : QStringList();
    QHash<QString, QVariant> lastRow;
    // Closes the groups from the innermost out to the given index. The guard gives the dataset
    // back its live row even if a footer throws.
    const auto showFooters = [&](size_t from) {
        if (!fieldNames.isEmpty())
            FHeldRows.insert(ds, lastRow);
        const auto release = qScopeGuard([&] { FHeldRows.remove(ds); });
        for (size_t g = d.Groups.size(); g-- > from;)
            ShowBand(d.Groups[g].Footer);
    };
    while (!ds->Eof()) {
        Yield();
        // The filter sees the number the row would get; a row it rejects does not use the number
        // up.
        FLine = line + 1;
        if (!Filtered(*d.Band)) {
            ds->Next();
            continue;
        }
        // Waits for the first accepted row, so an empty dataset prints no header.
        if (!any && d.Header)
            ShowBand(d.Header);
        // The outermost group whose value changed; the number of groups means none did. All groups
        // inside it start again too: when the country changes, the city group breaks even if the
        // city's name is the same.
        size_t changed = d.Groups.size();
        for (size_t g = 0; g < d.Groups.size(); ++g) {
            try {
                values[g] = ExpressionOf(*d.Groups[g].Header, QStringLiteral("Condition")).Evaluate(*this);
            } catch (const EfrxExpressionError& e) {
                ObjectError(*d.Groups[g].Header, e.Message());
            }
            // The first row opens every group without looking at Last, which may stem from an
            // earlier master row.
            if (changed == d.Groups.size() && (!any || !SameValue(values[g], d.Groups[g].Last)))
                changed = g;
        }
        // Before the row is added to the aggregates, so the footers' totals exclude it.
        if (any && changed < d.Groups.size())
            showFooters(changed);
        for (size_t g = changed; g < d.Groups.size(); ++g) {
            d.Groups[g].Last = values[g];
            ShowBand(d.Groups[g].Header);
        }
        any = true;
        FLine = ++line;
        // After the group headers, whose reset would drop this row, and before the band, so that
        // totals shown in it include the row.
        for (TfrxAggregate* aggregate : d.Aggregates) {
            try {
                aggregate->Add(*this);
            } catch (const EfrxExpressionError& e) {
                ObjectError(*d.Band, e.Message());
            }
        }
        ShowBand(d.Band, false);
        for (auto& detail : d.Details) {
            if (detail->DataSet) {
                // The detail dataset must follow the current master row before it is rewound by
                // First.
                detail->DataSet->MasterChanged(ds);
                RunDataBand(*detail);
            }
            // The detail counted its own lines in the same member.
            FLine = line;
        }
        // Taken before Next, while the dataset still stands on this row.
        for (const QString& name : fieldNames) {
            QVariant value;
            if (ds->GetValue(name, value))
                lastRow.insert(name, value);
        }
        ds->Next();
        if (!ds->LastError.isEmpty())
            ObjectError(*d.Band, ds->LastError);
    }
    // No row was accepted, so no header was printed and no group is open.
    if (!any)
        return;
    showFooters(0);
    ShowBand(d.Footer);
}

// Returns the height the band needs and fills texts with one entry per object, at the same index;
// entries of objects other than memos stay empty. EmitBand must receive the texts of the same
// band.
double TfrxEngine::BandHeight(TfrxComponent& band, std::vector<QString>& texts)
{
    texts.assign(band.Objects.size(), QString());
    const TCompiled& info = Compiled(band);
    const bool stretched = info.Stretched;
    double height = info.Height;
    double stretchedBottom = 0;
    bool anyStretch = false;
    for (size_t i = 0; i < band.Objects.size(); ++i) {
        TfrxComponent& o = *band.Objects[i];
        TCompiled& c = Compiled(o);
        if (c.Kind == TCompiled::kMemo) {
            try {
                texts[i] = c.Text.Expand(*this, c.Format);
            } catch (const EfrxExpressionError& e) {
                ObjectError(o, e.Message());
            }
        } else if (c.Kind == TCompiled::kRich && OnBeforeRichView) {
            // Starts from the document's text each time, so what the handler changed for one row
            // does not reach the next.
            c.Data = o.Prop(QStringLiteral("RichText")).toUtf8();
            OnBeforeRichView(o, c.Data);
        }
        if (!stretched)
            continue;
        double bottom = c.Top + c.Height;
        if (c.Stretch == TCompiled::smActualHeight && (c.Kind == TCompiled::kMemo || c.Kind == TCompiled::kRich)) {
            anyStretch = true;
            bottom = c.Top + MeasureHeight(c, texts[i], MemoWidth(c, texts[i]));
        }
        // Objects that do not stretch count with their designed bottom, so the band does not cut
        // them off.
        stretchedBottom = std::max(stretchedBottom, bottom);
    }
    // The designed height no longer matters once something stretches, so a band may also shrink: a
    // memo at top 2 measuring 50 gives 52, and an empty one alone gives 2.
    if (stretched && anyStretch)
        height = std::max(stretchedBottom, 1.0);
    return std::max(0.0, height);
}

// Adjusts a position relative to the band: in a band 700 wide, a right-aligned object of 100
// starts at 600. Only baWidth changes the width; without an alignment both values stay.
void TfrxEngine::AlignIn(const TCompiled& c, double bandWidth, double& left, double& width)
{
    switch (c.Align) {
    case TCompiled::baLeft: left = 0; break;
    case TCompiled::baRight: left = bandWidth - width; break;
    case TCompiled::baCenter: left = (bandWidth - width) / 2; break;
    case TCompiled::baWidth:
        left = 0;
        width = bandWidth;
        break;
    default: break;
    }
}

// Replaces the "?" shown so far by the count. Objects are found by page and index, as the lists
// may have moved while growing. An AutoWidth memo has another width now, so it is measured and
// aligned again; top and height stay, which TotalPagesFillable made sure of.
void TfrxEngine::FillTotalPages()
{
    const QString total = frxValueText(qlonglong(FTotalPages));
    for (const TPendingTotal& p : FPendingTotals) {
        TfrxPreparedObject& o = FPages.Pages[size_t(p.Page)].Objects[p.Object];
        // Starts from the stored text with the mark, not from the shown one, where a "?" of the
        // report's own could not be told apart.
        o.Text = QString(p.Text).replace(TotalPagesMark(), total);
        double w = MemoWidth(*p.Compiled, o.Text), left = p.Compiled->Left;
        AlignIn(*p.Compiled, p.BandWidth, left, w);
        o.Rect = QRectF(p.X + left, o.Rect.y(), w, o.Rect.height());
    }
    FPendingTotals.clear();
}

double TfrxEngine::MemoWidth(TCompiled& c, const QString& text) const
{
    if (!c.AutoWidth || c.Kind != TCompiled::kMemo)
        return c.Width;
    // The huge rectangle and the missing wrap flag leave only the text's own line breaks. A text
    // 41.3 wide with a gap of 2 gives 42 + 4 = 46.
    const QRectF r = c.Metrics->boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, text);
    return std::ceil(r.width()) + 2 * c.GapX;
}

double TfrxEngine::MeasureHeight(TCompiled& c, const QString& text, double width) const
{
    // Keeps the layout width positive if the gaps use up the whole object.
    const double inner = std::max(1.0, width - 2 * c.GapX);
    if (c.Kind == TCompiled::kRich) {
        QTextDocument document;
        ReadRtf(c.Data, document);
        // The gaps are added separately, so the document's own margin must not count as well.
        document.setDocumentMargin(0);
        document.setTextWidth(inner);
        return std::ceil(document.size().height()) + 2 * c.GapY;
    }
    // An empty memo takes no room at all, not even its gaps, which lets a stretched band close up.
    if (text.isEmpty())
        return 0;
    const QRectF r = c.Metrics->boundingRect(QRectF(0, 0, inner, 1e6), c.Flags, text);
    return std::ceil(r.height()) + 2 * c.GapY;
}

void TfrxEngine::EmitBand(TfrxComponent& band, double x, double y, double height, double width,
                          const std::vector<QString>& texts)
{
    // A first pass needs just the heights, and ShowBand has those already.
    if (!FFinal)
        return;
    const bool stretched = Compiled(band).Stretched;
    for (size_t i = 0; i < band.Objects.size(); ++i) {
        TfrxComponent& object = *band.Objects[i];
        TCompiled& c = Compiled(object);
        // An object of an unknown class is left out of the page, though its box still counts
        // towards a stretched band's height.
        if (c.Kind == TCompiled::kUnknown)
            continue;
        TfrxPreparedObject o;
        double w = c.Kind == TCompiled::kMemo ? MemoWidth(c, texts[i]) : c.Width;
        double h = c.Height;
        if (stretched && c.Stretch == TCompiled::smActualHeight
            && (c.Kind == TCompiled::kMemo || c.Kind == TCompiled::kRich))
            h = MeasureHeight(c, texts[i], w);
        else if (c.Stretch == TCompiled::smMaxHeight)
            h = std::max(0.0, height - c.Top);
        double left = c.Left;
        // After the width is known, since right and centre alignment depend on it.
        AlignIn(c, width, left, w);
        o.Rect = QRectF(x + left, y + c.Top, w, h);
        o.Fill = c.Fill;
        o.FrameTyp = c.FrameTyp;
        o.FrameWidth = c.FrameWidth;
        o.FrameColor = c.FrameColor;
        o.GapX = c.GapX;
        o.GapY = c.GapY;
        switch (c.Kind) {
        case TCompiled::kMemo: {
            o.Kind = TfrxPreparedObject::pkText;
            o.Text = texts[i];
            if (FFillTotal && c.MentionsTotal && o.Text.contains(TotalPagesMark())) {
                // The object is appended further down, so the current size is the index it will
                // get. The text is stored with its mark, and the page shows "?" until
                // FillTotalPages runs.
                FPendingTotals.push_back({FPages.Count() - 1, FOut->Objects.size(), &c, o.Text, x, width});
                o.Text.replace(TotalPagesMark(), QStringLiteral("?"));
            }
            o.FontFamily = c.Family;
            o.FontPixels = c.Pixels;
            o.FontStyle = c.Style;
            o.FontColor = c.FontColor;
            o.Flags = c.Flags;
            if (c.HasHighlight) {
                bool on = false;
                try {
                    // Evaluated while the band's aggregates still hold their values; ShowBand
                    // resets them after this.
                    on = ExpressionOf(object, QStringLiteral("Highlight.Condition")).EvaluateBool(*this);
                } catch (const EfrxExpressionError& e) {
                    ObjectError(object, e.Message());
                }
                if (on) {
                    // A highlight without a colour leaves the memo's own fill.
                    if (c.HighlightFill)
                        o.Fill = c.HighlightFill;
                    o.FontColor = c.HighlightFontColor;
                    if (c.HighlightStyle >= 0)
                        o.FontStyle = c.HighlightStyle;
                }
            }
            break;
        }
        case TCompiled::kRich:
            o.Kind = TfrxPreparedObject::pkRich;
            o.Data = c.Data;
            break;
        case TCompiled::kLine:
            o.Kind = TfrxPreparedObject::pkLine;
            // A line has nothing but its frame colour to show, so no colour becomes black.
            if (!o.FrameColor)
                o.FrameColor = 0xFF000000;
            break;
        case TCompiled::kShape:
            o.Kind = TfrxPreparedObject::pkRect;
            // A shape is drawn with all four sides, whatever Frame.Typ says.
            o.FrameTyp = 15;
            break;
        case TCompiled::kPicture:
            o.Kind = TfrxPreparedObject::pkPicture;
            o.Data = c.Data;
            break;
        default:
            break;
        }
        FOut->Objects.push_back(std::move(o));
    }
}

} // namespace harlock
