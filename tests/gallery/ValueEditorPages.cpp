// Gallery pages of the value editors: the plain-text pane with a description, modified and
// read-only, and with its context menu open.
#include "tests/gallery/Gallery.h"

#include "dataview/editors/MemoEditFm.h"
#include "widgets/bars/BarManager.h"

#include <QMenu>

using namespace harlock;

namespace {

const char* const descriptionText = "Orders of the shop, one row per order.\n"
                                    "\n"
                                    "CREATED is set by the BI_ORDERS trigger; CUSTOMER_ID refers to CUSTOMER.\n"
                                    "Rows older than two years move to ORDERS_ARCHIVE every night.\n"
                                    "Umlaute und \u00c4nderungen: \u00e4\u00f6\u00fc \u00df, \u65e5\u672c\u8a9e.";

// Both states come from one build: the text goes in first and the modified flag is cleared, then
// exactly one of the two marks is set, read-only or modified, so no page shows both.
TMemoEditFrame* memoPage(bool readOnly)
{
    auto* frame = new TMemoEditFrame;
    frame->resize(560, 260);
    frame->BeginUpdate();
    // The literal holds characters outside Latin-1, so it is decoded as UTF-8; fromLatin1 would
    // split each of them into several wrong ones.
    frame->SetText(QString::fromUtf8(descriptionText));
    frame->SetModified(false);
    frame->EndUpdate();
    frame->Memo()->SetCaretPos(QPoint(8, 2));
    if (readOnly)
        frame->SetReadOnly(true);
    else
        frame->SetModified(true);
    return frame;
}

HARLOCK_GALLERY_PAGE("MemoEditFrame", "modified", [] { return memoPage(false); });
HARLOCK_GALLERY_PAGE("MemoEditFrame", "read-only", [] { return memoPage(true); });
HARLOCK_GALLERY_PAGE(
    "MemoEditFrame", "context-menu",
    [] {
        TMemoEditFrame* frame = memoPage(false);
        auto* manager = new TBarManager(frame);
        frame->SetMenuManager(manager);
        return frame;
    },
    [](QWidget* window) {
        // The window is the frame that the lambda above returned, so the static cast holds.
        auto* frame = static_cast<TMemoEditFrame*>(window);
        frame->Memo()->SelectRange(0, 6);
        // popup() returns at once, where exec() would hold this callback until the menu closed.
        // With no menu built, the page stays without one.
        if (QMenu* menu = frame->PopupMenu()->Build())
            menu->popup(frame->mapToGlobal(QPoint(120, 40)));
    });

} // namespace
