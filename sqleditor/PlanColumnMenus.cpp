/*
 * Fills two sub-menus with check buttons that carry a band or column index in their Tag, and keeps
 * the checks in step with a tree list. Build discards the old buttons, makes new ones and ends
 * with both update methods, which read the state back from the list. A click goes the other way
 * and sets column visibility in the list. The click handlers hold the plain list pointer, so the
 * list has to outlive the buttons.
 */
#include "sqleditor/PlanColumnMenus.h"

#include "widgets/bars/BarManager.h"
#include "widgets/treelist/TreeList.h"

namespace harlock {

namespace {

// The items are gathered before the links are cleared, because afterwards the sub-menu no longer
// leads to them. An entry that reads as null is skipped.
void ClearSubItem(TBarManager* bars, TBarSubItem* sub)
{
    TBarItemLinks& links = sub->ItemLinks();
    QList<TBarItem*> items;
    for (int i = 0; i < links.Count(); ++i)
        items << links[i].Item.data();
    links.Clear();
    for (TBarItem* item : items)
        if (item)
            bars->DeleteItem(item);
}

} // namespace

void TPlanColumnMenus::Build() const
{
    if (!List || !Bars || !Bands || !Columns)
        return;
    const int category = Bars->IndexOfCategory(QStringLiteral("Plan Menu"));
    ClearSubItem(Bars, Bands);
    ClearSubItem(Bars, Columns);
    const bool bands = List->BandsVisible() && List->BandCount() > 0;
    Bands->SetVisible(bands ? ivAlways : ivNever);
    TcxTreeList* list = List;
    // A copy, so the click handlers keep the Allowed rule even after the struct that built them is
    // gone.
    const TPlanColumnMenus self = *this;
    for (int i = 0; bands && i < List->BandCount(); ++i) {
        auto* b = Bars->AddItem<TBarButton>(QStringLiteral("bbPlanBand%1").arg(i), category);
        b->SetCaption(List->Bands(i).Caption);
        b->SetTag(i);
        b->SetButtonStyle(TBarButton::bsChecked);
        b->OnClick = [self, list, b](TBarItem*) {
            // Checking a band reveals just its allowed columns, unchecking it hides them all.
            // FirstColumn 2 with ColumnCount 3 covers columns 2, 3 and 4.
            const TcxTreeListBand& band = list->Bands(b->Tag());
            for (int c = band.FirstColumn; c < band.FirstColumn + band.ColumnCount; ++c)
                if (TcxTreeListColumn* column = list->Columns(c))
                    column->SetVisible(b->Down() && self.IsAllowed(c));
        };
        Bands->ItemLinks().Add(b);
    }
    for (int i = 0; i < List->ColumnCount(); ++i) {
        auto* b = Bars->AddItem<TBarButton>(QStringLiteral("bbPlanColumn%1").arg(i), category);
        b->SetCaption(List->Columns(i)->Caption());
        b->SetTag(i);
        b->SetButtonStyle(TBarButton::bsChecked);
        b->OnClick = [list, b](TBarItem*) {
            if (TcxTreeListColumn* column = list->Columns(b->Tag()))
                column->SetVisible(b->Down());
        };
        Columns->ItemLinks().Add(b);
    }
    UpdateColumns();
    UpdateBands();
}

void TPlanColumnMenus::UpdateColumns() const
{
    if (!List || !Columns)
        return;
    TBarItemLinks& links = Columns->ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        auto* b = qobject_cast<TBarButton*>(links[i].Item.data());
        TcxTreeListColumn* column = b ? List->Columns(b->Tag()) : nullptr;
        if (!column)
            continue;
        b->SetDown(column->Visible());
        b->SetVisible(IsAllowed(b->Tag()) ? ivAlways : ivNever);
    }
}

void TPlanColumnMenus::UpdateBands() const
{
    if (!List || !Bands)
        return;
    TBarItemLinks& links = Bands->ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        auto* b = qobject_cast<TBarButton*>(links[i].Item.data());
        // The tag dates from the last Build; if the list has fewer bands by now, it must not be
        // used as an index.
        if (!b || b->Tag() >= List->BandCount())
            continue;
        const TcxTreeListBand& band = List->Bands(b->Tag());
        // One visible column is enough to check the band.
        bool shown = false;
        for (int c = band.FirstColumn; c < band.FirstColumn + band.ColumnCount; ++c)
            if (TcxTreeListColumn* column = List->Columns(c))
                shown = shown || column->Visible();
        b->SetDown(shown);
    }
}

} // namespace harlock
