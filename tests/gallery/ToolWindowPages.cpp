// Tool-window bases and pickers: the to-do list, the object selection frame, the triple
// list, the column association dialog, the print setup and the print preview.

#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaGenerics.h"
#include "shell/BasePrintPreviewF.h"
#include "shell/ToDoF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/AssociateColumnsF.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "shell/dialogs/TripleListFm.h"
#include "shell/frames/BaseSelectObjectsFm.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace harlock::gallery {
namespace {

// Feeds the tool windows and pickers with small fixed samples, so that each opens already filled.
// The to-do list reads from a database object that is built on the first call, kept for the rest
// of the run and never freed, so a window may hold its pointer. The preview class draws its own
// three pages in place of a real report. The page functions then put each window into the state to
// be shown by calling its own methods, where loading comes before selecting or linking.
TIFDatabase* GalleryDatabase()
{
    static TIFDatabase* db = [] {
        auto* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Employee");
        made->SetLogin("SYSDBA");
        // The first text holds a line break, so the list also has an entry of two lines to show.
        const struct {
            const char* action;
            short priority;
            const char* user;
            const char* category;
        } entries[] = {
            {"Add an index on ORDERS.CUSTOMER_ID\nand check the plan", 3, "ANN", "speed"},
            {"Grant SELECT on V_SALES to REPORTER", 7, "BOB", "rights"},
            {"Drop the old backup procedure", 12, "ANN", "cleanup"},
        };
        for (const auto& e : entries) {
            TToDoItem* item = made->GetToDoItems()->Add();
            item->Action = QString::fromLatin1(e.action);
            item->Priority = e.priority;
            item->UserName = QString::fromLatin1(e.user);
            item->Category = QString::fromLatin1(e.category);
        }
        return made;
    }();
    return db;
}

class TGalleryPreview : public TfmBasePrintPreview {
public:
    // A member because GetPrintOptions hands out its address, which must stay valid as long as the
    // preview.
    TPrintOptions Options;
    int GetPageCount() override { return 3; }
    void GetPageSize(QSize& size) override { size = QSize(595, 842); }
    // Stays on the last page once there: 2 gives 3, and 3 gives 3 again. The previous page stops
    // at 1 in the same way.
    int GetNextPage(int page) override { return std::min(page + 1, 3); }
    int GetPrevPage(int page) override { return std::max(page - 1, 1); }
    void RenderPage(int page) override
    {
        // Starts from an empty picture, so nothing of the page drawn before remains.
        Metafile() = QPicture();
        // Records into the picture just replaced. The recording is finished when the painter is
        // destroyed at the end of the method.
        QPainter painter(&Metafile());
        // One less than the page size each way: an outline drawn with a one-pixel pen reaches one
        // pixel past its given width and height, so this one ends on the page's last column and
        // row.
        painter.drawRect(0, 0, 594, 841);
        painter.setFont(QFont(QStringLiteral("Sans"), 18));
        painter.drawText(QRect(0, 30, 595, 40), Qt::AlignCenter, QStringLiteral("Dependencies of ORDERS"));
        // Five boxes in a zigzag: the x position alternates between 60 and 320, and each box
        // starts 130 lower than the last. The fifth starts at 640 and ends at 720, clear of the
        // footer at 800.
        for (int i = 0; i < 5; ++i) {
            painter.drawRect(60 + (i % 2) * 260, 120 + i * 130, 200, 80);
            painter.drawText(QRect(60 + (i % 2) * 260, 120 + i * 130, 200, 80), Qt::AlignCenter,
                             QStringLiteral("OBJECT_%1").arg(i + 1));
        }
        // The footer is the one thing that differs between pages.
        painter.drawText(QRect(0, 800, 595, 30), Qt::AlignCenter, QStringLiteral("Page %1 of 3").arg(page));
    }
    void PrintPages(int) override {}
    TPrintOptions* GetPrintOptions() override { return &Options; }
};

} // namespace

HARLOCK_GALLERY_PAGE("ToDoList", "entries", [] {
    auto* window = CreateForm<TfmToDo>();
    window->resize(760, 420);
    window->SetDatabase(GalleryDatabase());
    return window;
});

HARLOCK_GALLERY_PAGE("ToDoItem", "new", [] {
    auto* dialog = CreateForm<TfmToDoItem>();
    // A local that ends with this function, so what the dialog shows later has to come from what
    // LoadFrom read.
    TToDoItem item;
    item.Priority = 5;
    item.Category = QStringLiteral("speed");
    item.Action = QStringLiteral("Rebuild the statistics of every index\nafter the nightly load");
    dialog->LoadFrom(&item, true, QStringLiteral("SYSDBA"));
    return dialog;
});

HARLOCK_GALLERY_PAGE("SelectObjectsFrame", "tables", [] {
    auto* frame = CreateForm<TBaseSelectObjectsFrame>();
    frame->resize(520, 320);
    // Five names go to the source side and a sixth, DEPARTMENT, to the selected side, so both
    // lists have content.
    for (const char* name : {"CUSTOMERS", "EMPLOYEE", "ORDERS", "SALES", "PROJECT"})
        frame->dlObjects->AddSourceItem(QString::fromLatin1(name), 2, 0);
    frame->dlObjects->AddSelectedItem(QStringLiteral("DEPARTMENT"), 2, 0);
    return frame;
});

HARLOCK_GALLERY_PAGE("TripleList", "pairs", [] {
    auto* frame = CreateForm<TfrTripleList>();
    frame->resize(500, 307);
    frame->SetDestinations({"ID", "NAME", "CITY", "PHONE", "EMAIL"}, 4);
    frame->SetSources({"CUST_NO", "CUSTOMER", "TOWN"}, 4);
    // Runs after both lists are set, as it pairs one with the other. They differ in length, with
    // five destinations against three sources.
    frame->aAutoFill->Execute();
    return frame;
});

HARLOCK_GALLERY_PAGE("AssociateColumns", "header-less", [] {
    auto* dialog = CreateForm<TfmAssociateColumns>();
    dialog->Load({"1", "Smith", "London"}, {"ID", "NAME", "CITY"}, {-1, -1, -1}, false);
    // AddLink takes no arguments and works from the focused rows, so both must be focused first.
    // Items counts from 0: this joins the second value, Smith, to the second column, NAME.
    dialog->tlClipFields->SetFocusedNode(dialog->tlClipFields->Items(1));
    dialog->tlDSFields->SetFocusedNode(dialog->tlDSFields->Items(1));
    dialog->AddLink();
    return dialog;
});

HARLOCK_GALLERY_PAGE("PrintSetup", "printer", [] {
    auto* dialog = CreateForm<TfmBasePrintOptions>();
    TPrintOptions options;
    dialog->Setup(true, true, false);
    dialog->LoadFrom(options);
    return dialog;
});

HARLOCK_GALLERY_PAGE("PrintSetup", "page-options", [] {
    auto* dialog = CreateForm<TfmBasePrintOptions>();
    TPrintOptions options;
    options.HeaderText = QStringLiteral("Employee database");
    dialog->Setup(false, true, false);
    dialog->LoadFrom(options);
    // Brings the second tab to the front, once the options have been loaded.
    dialog->pcOptions->setCurrentIndex(1);
    return dialog;
});

HARLOCK_GALLERY_PAGE("PrintPreview", "page-2", [] {
    auto* preview = CreateForm<TGalleryPreview>();
    preview->resize(800, 600);
    preview->PreparePreview();
    // The middle page, so the preview has a page on either side: 1 before it and 3 after it.
    preview->SetPageNumber(2);
    return preview;
});

} // namespace harlock::gallery
