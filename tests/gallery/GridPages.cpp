// Gallery pages of the data grid: flat, grouped with footers, filtered with the
// filter box, card view, loading in progress, group footers, the header drop-down,
// the new-item row, auto height, quick customization, incremental search and the
// filter builder, over a memory dataset of 1,000 rows.
#include "tests/gallery/Gallery.h"

#include "platform/db/MemData.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridFilterBuilder.h"
#include "widgets/grid/GridNavigator.h"

#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

using namespace harlock;

namespace {

const char* const kCities[] = {"Aberdeen", "Bergen", "Cork", "Dundee", "Esbjerg", "Faro"};

// Every value is computed from the row number, so each run shows the same data. The dataset
// belongs to owner and comes back open, on its first record. Zero rows gives an open but empty
// dataset, which the detail page uses.
TdxMemData* MakeOrders(QObject* owner, int rows)
{
    auto* ds = new TdxMemData(owner);
    ds->AddField("ID", ftInteger);
    ds->AddField("CUSTOMER", ftString, 30);
    ds->AddField("CITY", ftString, 20);
    ds->AddField("ORDERED", ftDate);
    ds->AddField("AMOUNT", ftFloat);
    ds->AddField("PAID", ftBoolean);
    ds->AddField("NOTE", ftString, 40);
    ds->Open();
    // The leading empty value stands before ID, so eight values go with the seven added fields.
    // Row 1 becomes Customer 37, Bergen, day 45001, 3.25, paid, "note 1". Every third row is
    // unpaid and every fifth has a null NOTE.
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({QVariant(), i, QStringLiteral("Customer %1").arg((i * 37) % 113),
                          QString::fromLatin1(kCities[i % 6]), 45000.0 + i % 400, (i * 13 % 1000) / 4.0,
                          i % 3 != 0, i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("note %1").arg(i))});
    ds->First();
    return ds;
}

// Window owns the grid through the Qt parent chain. View is null when the created view is not a
// TGridTableView, so check the kind before using it.
struct TPage {
    QWidget* Window;
    TGridControl* Grid;
    TGridTableView* View;
};

// Builds the window, grid, one level with its view, and the dataset, which is a child of the
// window and goes with it. The group-by box is asked for only in table views.
TPage MakePage(TGridViewKind kind = gvkTable, bool navigator = false, int rows = 1000)
{
    auto* w = new QWidget;
    w->resize(820, 460);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TGridControl(w, QStringLiteral("dgData"));
    layout->addWidget(grid);
    TGridView* view = grid->RootLevel()->Add()->CreateView(kind);
    TGridViewOptions o;
    o.StripyGrid = true;
    o.ShowNavigator = navigator;
    o.GroupByBox = kind == gvkTable;
    view->SetOptions(o);
    view->SetDataSet(MakeOrders(w, rows));
    return {w, grid, qobject_cast<TGridTableView*>(view)};
}

// The table view of a page made by MakePage.
TGridTableView* PageView(QWidget* window)
{
    // The second step of a page receives just the widget, so the view is looked up again: first
    // grid, first level, as MakePage built them. There is no null check, so the window must
    // contain such a grid.
    return qobject_cast<TGridTableView*>(window->findChild<TGridControl*>()->Level(0)->View());
}

TPage MakeNewItemRowPage()
{
    TPage p = MakePage();
    // Starts from the view's current options, so the settings made by MakePage survive.
    TGridViewOptions o = p.View->Options();
    o.NewItemRow = true;
    p.View->SetOptions(o);
    p.View->BestFit();
    return p;
}

} // namespace

HARLOCK_GALLERY_PAGE("Grid", "flat", [] {
    TPage p = MakePage(gvkTable, true);
    p.View->BestFit();
    p.View->SetFocusedRecordIndex(2);
    p.View->SetFocusedColumn(p.View->ColumnByFieldName("CITY"));
    return p.Window;
});

HARLOCK_GALLERY_PAGE("Grid", "grouped with footers", [] {
    TPage p = MakePage();
    p.View->ColumnByFieldName("AMOUNT")->FooterSummary = {skSum, "#,##0.00"};
    p.View->ColumnByFieldName("ID")->FooterSummary = {skCount, ""};
    p.View->ColumnByFieldName("AMOUNT")->GroupSummary = {skSum, ""};
    p.View->ColumnByFieldName("CITY")->SetGroupIndex(0);
    p.View->BestFit();
    // Closing row 0 puts the next group's header on row 1, which then becomes current.
    p.View->GroupModel()->SetExpanded(0, false);
    p.View->Table()->setCurrentIndex(p.View->ViewModel()->index(1, 0));
    p.View->Table()->scrollToTop();
    return p.Window;
});

HARLOCK_GALLERY_PAGE("Grid", "filtered with the filter box", [] {
    TPage p = MakePage();
    // Bergen has index 1 in kCities, so rows 1, 7, 13 up to 997 match: 167 of 1,000.
    p.View->QuickFilter(p.View->ColumnByFieldName("CITY"), foEqual, QStringLiteral("Bergen"), "Bergen");
    p.View->BestFit();
    return p.Window;
});

HARLOCK_GALLERY_PAGE("Grid", "card view", [] {
    TPage p = MakePage(gvkCard, true);
    return p.Window;
});

namespace {

// Rows that stop coming after the first thousand until released, so that a load is still
// running, at the same row, when the page is taken.
class TSlowRows : public TDataSet {
public:
    // A multiple of the page's load chunk of 100, so the hold falls after ten full chunks and
    // leaves no partly filled one behind.
    static constexpr int kHeld = 1000;
    explicit TSlowRows(QObject* owner) : TDataSet(owner) {}
    // Called here because this class's FetchNext and flags still exist in this body; they are gone
    // once the base destructor runs.
    ~TSlowRows() override { BeginDestroy(); }
    void Release() { FReleased = true; }
    // Whether the loader waits at the hold: every chunk before it has been posted.
    bool Holding() const { return FHolding; }

protected:
    void OpenCursor() override
    {
        FNext = 0;
        FieldDefs().Clear();
        FieldDefs().Add("ID", ftInteger);
        FieldDefs().Add("NAME", ftString, 20);
    }
    // Delivers rows 1 to 100,000. The call for row 1,001 finds FNext at 1,000 and sleeps in
    // half-millisecond steps until Release is called. FHolding is never reset, so Holding stays
    // true after that.
    bool FetchNext(TRecordBuilder& r) override
    {
        if (FNext >= 100000)
            return false;
        while (FNext == kHeld && !FReleased) {
            FHolding = true;
            QThread::usleep(500);
        }
        ++FNext;
        r.SetInt(0, FNext);
        r.SetBytes(1, QByteArray("row ") + QByteArray::number(FNext));
        return true;
    }

private:
    int FNext = 0;
    // Atomic because the loader's thread and the thread that owns the page both use these flags.
    // FReleased only ever goes to true, so reopening the dataset does not bring the hold back.
    std::atomic<bool> FReleased{false};
    std::atomic<bool> FHolding{false};
};

} // namespace

HARLOCK_GALLERY_PAGE(
    "Grid", "loading in progress",
    [] {
        auto* w = new QWidget;
        w->resize(640, 400);
        // Goes first of the children: the held loader lets go before the grid joins it.
        auto* releaser = new QObject(w);
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* grid = new TGridControl(w, QStringLiteral("dgData"));
        auto* status = new QLabel(w);
        status->setObjectName(QStringLiteral("laLoading"));
        layout->addWidget(grid);
        layout->addWidget(status);
        TGridView* view = grid->RootLevel()->Add()->CreateView(gvkTable);
        view->SetLoadChunkSize(100);
        grid->OnLoadProgress = [status](TGridView&, int count) {
            // The count is negated for display: -1000 reads as 1000 rows fetched.
            status->setText(QStringLiteral("Loading please wait... %1 rows fetched").arg(-count));
        };
        auto* ds = new TSlowRows(w);
        // The second step finds the dataset by this name. TSlowRows has no Q_OBJECT macro, so the
        // search is for TDataSet and the result is cast.
        ds->setObjectName(QStringLiteral("slowRows"));
        // Qt deletes children in the order they were added. The releaser therefore goes while ds,
        // added later, is still alive, and the waiting loader can leave its loop.
        QObject::connect(releaser, &QObject::destroyed, [ds] { ds->Release(); });
        ds->Open();
        view->SetDataSet(ds);
        return w;
    },
    [](QWidget* w) {
        // Until the loader waits at the hold (a bound against a hang only); the chunks it
        // posted before are taken in by the settling that follows.
        auto* ds = static_cast<TSlowRows*>(w->findChild<TDataSet*>(QStringLiteral("slowRows")));
        QElapsedTimer bound;
        bound.start();
        // Events are handled while waiting, so the grid can take in chunks in the meantime. A
        // missing dataset ends the loop at once.
        while (ds && !ds->Holding() && bound.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents();
    });

HARLOCK_GALLERY_PAGE("Grid", "master row with an expanded detail level", [] {
    TPage p = MakePage();
    auto* lines = new TdxMemData(p.Window);
    lines->AddField("ORDER_ID", ftInteger);
    lines->AddField("LINE", ftInteger);
    lines->AddField("PRODUCT", ftString, 30);
    lines->AddField("QUANTITY", ftInteger);
    lines->Open();
    for (int i = 0; i < 3000; ++i)
        lines->AppendRecord({QVariant(), i % 1000 + 1, i / 1000 + 1, QStringLiteral("Product %1").arg(i % 17),
                             (i * 7) % 20 + 1});
    for (const char* caption : {"Lines", "Shipments"}) {
        TGridLevel* level = p.View->Level()->Add();
        level->SetCaption(QString::fromLatin1(caption));
        TGridView* detail = level->CreateView(gvkTable);
        detail->MasterKeyFieldNames = "ID";
        // Lines refer to their order through ORDER_ID, while Shipments reuses the order fields and
        // so matches on ID. Its dataset has no rows, which makes that level an empty one.
        detail->DetailKeyFieldNames = caption[0] == 'L' ? "ORDER_ID" : "ID";
        detail->SetDataSet(caption[0] == 'L' ? lines : MakeOrders(p.Window, 0));
    }
    p.View->BestFit();
    p.View->SetFocusedRecordIndex(1);
    // Comes after both detail levels have their keys and data, since those are what the expanded
    // row shows.
    p.View->SetMasterRowExpanded(1, true);
    return p.Window;
});

HARLOCK_GALLERY_PAGE("Grid", "group footers under two grouped columns", [] {
    // Sixty rows give ten per city. The city comes from i % 6 and PAID from i % 3, so each city
    // has a single PAID group: Aberdeen and Dundee unpaid, the others paid.
    TPage p = MakePage(gvkTable, false, 60);
    p.View->ColumnByFieldName("AMOUNT")->GroupFooterSummary = {skSum, "#,##0.00"};
    p.View->ColumnByFieldName("ID")->GroupFooterSummary = {skCount, ""};
    p.View->ColumnByFieldName("AMOUNT")->FooterSummary = {skSum, "#,##0.00"};
    p.View->GroupByColumnAt(p.View->ColumnByFieldName("CITY"), 0);
    p.View->GroupByColumnAt(p.View->ColumnByFieldName("PAID"), 1);
    p.View->BestFit();
    // The first city's unpaid group open, the rest closed.
    p.View->ExpandAllGroups(false);
    // The indexes are those of visible rows, so the order matters. Opening row 0 puts the city's
    // PAID group on row 1, and the next call opens that. The other way round, row 1 would still be
    // the second city.
    p.View->GroupModel()->SetExpanded(0, true);
    p.View->GroupModel()->SetExpanded(1, true);
    p.View->Table()->scrollToTop();
    return p.Window;
});

HARLOCK_GALLERY_PAGE(
    "Grid", "header drop-down with recent values",
    [] {
        TPage p = MakePage();
        p.View->BestFit();
        return p.Window;
    },
    [](QWidget* w) {
        TGridTableView* view = PageView(w);
        TGridColumn* city = view->ColumnByFieldName("CITY");
        // Choosing a value from the real menu is what makes it recent. The filter is cleared after
        // each choice, so the last drop-down opens over unfiltered rows.
        for (const char* value : {"Cork", "Faro"}) {
            view->ShowFilterDropDown(city);
            for (QAction* a : view->FilterMenu()->actions())
                if (a->text() == QLatin1String(value))
                    a->trigger();
            view->FilterMenu()->close();
            view->Filter()->Clear();
            QCoreApplication::processEvents();
            // Deferred deletions are not reliably carried out by processEvents, so they are
            // flushed here before the next drop-down is opened.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        view->ShowFilterDropDown(city);
    });

HARLOCK_GALLERY_PAGE("Grid", "new-item row", [] { return MakeNewItemRowPage().Window; });

HARLOCK_GALLERY_PAGE(
    "Grid", "new-item row adding a record", [] { return MakeNewItemRowPage().Window; },
    [](QWidget* w) {
        TGridTableView* view = PageView(w);
        view->StartNewItem(view->ColumnByFieldName("CUSTOMER"));
        // Text columns, then the date column's own editor open on the new record.
        for (const QVariant& value : {QVariant(QStringLiteral("Customer 200")), QVariant(QStringLiteral("Galway"))})
            if (QWidget* e = view->NewItemEditor()) {
                // An editor without an edit value is left unfilled but still receives the Return
                // key below.
                if (TEditValue* ev = EditValueOf(e))
                    ev->SetEditValue(value);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                // sendEvent returns only after the key has been handled, so the next NewItemEditor
                // call can return the editor of the following column. That is why the editor is
                // fetched anew each time.
                QCoreApplication::sendEvent(e, &enter);
            }
        // No Return follows this value, so the date editor stays open with the record unfinished.
        if (QWidget* e = view->NewItemEditor())
            if (TEditValue* ev = EditValueOf(e))
                ev->SetEditValue(QDate(2026, 12, 27));
    });

HARLOCK_GALLERY_PAGE("Grid", "cell auto height", [] {
    auto* w = new QWidget;
    w->resize(640, 360);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TGridControl(w, QStringLiteral("dgData"));
    layout->addWidget(grid);
    auto* ds = new TdxMemData(w);
    ds->AddField("ID", ftInteger);
    ds->AddField("NOTE", ftString, 300);
    ds->Open();
    ds->AppendRecord({QVariant(), 1, QStringLiteral("A short note")});
    // Its three lines just reach the limit of CellTextMaxLineCount. The next record wraps past it,
    // and the last has a null note.
    ds->AppendRecord({QVariant(), 2, QStringLiteral("Delivery address:\n12 Harbour Road\nAberdeen")});
    ds->AppendRecord({QVariant(), 3, QStringLiteral("A long note that wraps over several lines of the column "
                                                    "because it is wider than the column it is shown in, and "
                                                    "goes on past the line limit")});
    ds->AppendRecord({QVariant(), 4, QVariant()});
    auto* view = static_cast<TGridTableView*>(grid->RootLevel()->Add()->CreateView(gvkTable));
    TGridViewOptions o;
    o.CellAutoHeight = true;
    o.CellTextMaxLineCount = 3;
    view->SetOptions(o);
    view->SetDataSet(ds);
    // Column 1 is NOTE. A fixed width keeps the wrapping, and with it the row heights, from
    // depending on a best fit.
    view->Table()->setColumnWidth(1, 300);
    return w;
});

HARLOCK_GALLERY_PAGE(
    "Grid", "quick column customization",
    [] {
        TPage p = MakePage();
        // Hidden before the customization list opens, so the list has an unchecked column to show
        // beside the visible ones.
        p.View->ColumnByFieldName("NOTE")->SetVisible(false);
        p.View->BestFit();
        return p.Window;
    },
    [](QWidget* w) {
        TGridTableView* view = PageView(w);
        view->ShowQuickCustomization();
    });

HARLOCK_GALLERY_PAGE(
    "Grid", "incremental search",
    [] {
        TPage p = MakePage();
        TGridViewOptions o = p.View->Options();
        o.AutoSearch = true;
        p.View->SetOptions(o);
        p.View->BestFit();
        p.View->SetFocusedColumn(p.View->ColumnByFieldName("CUSTOMER"));
        p.View->SetFocusedRecordIndex(0);
        return p.Window;
    },
    [](QWidget* w) {
        TGridTableView* view = PageView(w);
        // Searches the focused CUSTOMER column from the first record. Going down from there, the
        // first text with this start is Customer 99 at ID 21, as 21 * 37 % 113 is 99.
        view->IncSearch(QStringLiteral("Customer 9"));
    });

HARLOCK_GALLERY_PAGE("Grid", "filter builder", [] {
    TPage p = MakePage();
    auto* builder = new TGridFilterBuilderDialog(p.View);
    // The page is the dialog itself, so closing it must not delete it while the gallery still
    // holds the pointer.
    builder->setAttribute(Qt::WA_DeleteOnClose, false);
    // The dialog works on this window's view. As its child, the window lives as long as the dialog
    // and is deleted with it; hiding it leaves just the dialog on show.
    p.Window->setParent(builder, Qt::Window);
    p.Window->hide();
    builder->SetCondition(builder->AddCondition(), "CITY", foInList, "Bergen, Cork");
    QTreeWidgetItem* group = builder->AddGroup();
    builder->SetGroupOperator(group, fboOr);
    // Passing the group nests the condition: AMOUNT from 100 to 200, or NOTE blank, sits beside
    // the CITY condition added without a group.
    builder->SetCondition(builder->AddCondition(group), "AMOUNT", foBetween, "100", "200");
    builder->SetCondition(builder->AddCondition(group), "NOTE", foBlanks, "");
    return static_cast<QWidget*>(builder);
});
