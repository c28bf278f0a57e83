/*
 * Fills a model with two pages of tables, routines, a comment and a virtual relation, plus view
 * ports and print options, for tests that compare written diagrams. BuildSampleDiagram creates the
 * objects first, then changes their looks, and calls FixGuids last so that the identifiers cover
 * everything made before. It expects a model without pages, since it later fetches its second page
 * as Page(1).
 */
#pragma once
// A diagram on the fake host holding every kind of element a diagram file carries.

#include "designer/diagram/vDBDModel.h"
#include "tests/designer/FakeHost.h"

namespace harlock::testing {

// Identifiers fixed so that the written text does not change between runs.
inline void FixGuids(TvDBDModel& model)
{
    int n = 0;
    // The counter runs on across pages and objects, padded to 12 digits: the first page ends in
    // 000000000001, its first object in 000000000002. The result is repeatable as long as pages
    // and objects are walked in the same order.
    auto next = [&n] {
        return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(++n, 12, 10, QLatin1Char('0'));
    };
    for (int p = 0; p < model.PageCount(); ++p) {
        TvDBDCustomModelPage* page = model.Page(p);
        page->GUID = next();
        for (TvDBDFloatObject* obj : page->AllObjects())
            obj->GUID = next();
    }
}

inline void BuildSampleDiagram(TvDBDModel& model)
{
    TvDBDCustomModelPage* main = model.NewPage();
    model.SetCurrentPage(main);
    main->SetName(QStringLiteral("Orders & <customers>"));
    main->Options()->SetSnapToGrid(false);
    TvDBDTable* customers = model.AddTable(main, QStringLiteral("CUSTOMERS"), {40, 40});
    TvDBDTable* orders = model.AddTable(main, QStringLiteral("ORDERS"), {400, 40}, 240, 160);
    TvDBDTable* lines = model.AddTable(main, QStringLiteral("ORDER_LINES"), {400, 400});
    model.AddView(main, QStringLiteral("V_BIG_ORDERS"), {40, 400});
    model.AddProcedure(main, QStringLiteral("ADD_ORDER"), {800, 40});
    model.AddFunction(main, QStringLiteral("ORDER_TOTAL"), {800, 400});
    // Creates the second page, which is fetched again below, and gives it a hidden table with a
    // name already used on the first page.
    TvDBDTable* hidden = model.AddTable(model.NewPage(), QStringLiteral("CUSTOMERS"), {0, 0});
    hidden->SetVisible(false);

    // Looks that differ from their type's.
    customers->SetFontStyle(TFont::fsBold | TFont::fsUnderline);
    customers->SetBrushColor(0x00C0FFFF);
    orders->SetFontName("Courier New");
    orders->SetFontSize(12);
    lines->GetItem(1)->SetFontColor(0x000000FF);
    lines->Header->SetBrushColor(0x00FFE0E0);
    lines->SetShowOnlyNames(false);

    auto* comment = TvDBDFloatObject::New<TvDBDComment>(main, nullptr);
    comment->BeginUpdate();
    comment->MoveTo({40, 700});
    comment->SetText(QStringLiteral("Orders are kept\nfor \"ten\" years"));
    comment->SetVisible(true);
    comment->EndUpdate();

    auto* vr = TvDBDFloatObject::New<TvDBDVirtualRelation>(main, nullptr);
    vr->ApplyObjectAttr(vr->GetObjectAttr());
    vr->BeginUpdate();
    vr->SetSource(lines);
    vr->SetDest(customers);
    vr->SetName(QStringLiteral("vr_lines_customers"));
    vr->PKTable = QStringLiteral("ORDER_LINES");
    vr->RefTableName = QStringLiteral("CUSTOMERS");
    // The comma here, like the blank, quotes, tab, line breaks and markup characters in other
    // names, checks that a writer separates and escapes values properly.
    vr->RefDatabaseName = QStringLiteral("archive, 2019");
    vr->FieldNames = {QStringLiteral("ORDER_ID"), QStringLiteral("LINE NO")};
    vr->RefFieldNames = {QStringLiteral("ID"), QStringLiteral("\"X\"")};
    vr->RatioFrom = 0.25;
    vr->SetVisible(true);
    vr->Changed();
    vr->EndUpdate();

    main->AddViewPort(QStringLiteral("Overview"), 50, 0, 0);
    main->AddViewPort(QStringLiteral("Detail\tright"), 150, 300, 120);
    TPrintOptions print;
    print.LeftMargin = 15;
    print.HeaderText = QStringLiteral("Orders");
    print.Arrange = true;
    print.PagesHorizontally = 2;
    main->SetPrintOptions(&print);

    TvDBDCustomModelPage* second = model.Page(1);
    second->SetName(QStringLiteral("Second\npage"));
    qobject_cast<TvDBDModelOptions*>(second->Options())->SetNotation(mnIE);
    second->Options()->SetGridXSize(20);
    model.AddTable(second, QStringLiteral("ORDERS"), {100, 100});
    // Must stay last: an object added after it would keep an identifier that is not numbered here.
    FixGuids(model);
}

} // namespace harlock::testing
