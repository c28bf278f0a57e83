// Gallery page of the SQL editor control: PSQL with a hovered link, an error line and breakpoints.
#include "tests/gallery/Gallery.h"

#include "sqleditor/control/SQLUniMemo.h"

#include <QCoreApplication>

using namespace harlock;

namespace {

// Shows one SQL editor control with a PSQL procedure in which breakpoints, an error line and a
// hovered link can be seen together. gallerySyn builds the highlighter once and gives it link
// names that occur in the procedure; sqlEditor sets up the gutter, loads the text and places the
// line marks. settle comes afterwards, because the hover is set only when the highlighter has made
// a pass over the text.
TSQLUniSyn* gallerySyn()
{
    static TSQLUniSyn* syn = [] {
        auto* s = new TSQLUniSyn;
        s->SetServerType(TServerTypes::sqlFirebird21);
        s->SetSQLDialect(3);
        s->Loaded();
        for (const char* name : {"ORDERS", "CUSTOMER", "ORDERS.CUSTOMER_ID"})
            s->GetLinkNames().Add(QString::fromLatin1(name));
        return s;
    }();
    return syn;
}

QWidget* sqlEditor()
{
    auto* memo = new TSQLUniMemo(gallerySyn());
    memo->resize(640, 360);
    memo->AddGutterBand({gbLineNumbers, 0, true});
    memo->AddGutterBand({gbBookmarks, 18, true});
    memo->AddGutterBand({gbLineState, 4, true});
    memo->AddGutterBand({gbFolding, 14, true});
    memo->setText(QStringLiteral("create procedure NEW_ORDER (CUSTOMER_NO integer)\n"
                                 "returns (ORDER_ID integer)\n"
                                 "as\n"
                                 "declare variable N integer;\n"
                                 "begin\n"
                                 "  select count(*) from ORDERS o where o.CUSTOMER_ID = :CUSTOMER_NO into :N;\n"
                                 "  insert into ORDERS (CUSTOMER_ID, CREATED)\n"
                                 "  values (:CUSTOMER_NO, current_timestamp)\n"
                                 "  returning ID into :ORDER_ID;\n"
                                 "  /* done */ suspend;\n"
                                 "end"));
    auto* points = new TBreakpoints(memo);
    memo->SetDebugMode(true);
    // The marks refer to line numbers, so they are placed after setText; a change to the
    // procedure's lines means new numbers here.
    memo->AddBreakpoint(6, bsEnabled);
    memo->AddBreakpoint(8, bsDisabled);
    memo->ShowErrorLine(9, 2);
    // The signal comes from the base class destructor, when the memo's own destructor has
    // finished, so the breakpoints outlive any use the memo makes of them while closing.
    QObject::connect(memo, &QObject::destroyed, [points] { delete points; });
    return memo;
}

void settle(QWidget* w)
{
    auto* memo = static_cast<TSQLUniMemo*>(w);
    gallery::WaitFor([memo] { return memo->Highlighter()->Passes() > 0; }, "the highlighter's first pass");
    QCoreApplication::processEvents();
    memo->SetHoverLink(memo->LineOffset(6) + 16);
}

} // namespace

HARLOCK_GALLERY_PAGE("SQL editor", "PSQL with a hovered link, an error line and breakpoints", [] { return sqlEditor(); },
                     settle);
