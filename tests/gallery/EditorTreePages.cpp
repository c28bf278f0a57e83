// Gallery pages of the editors (standalone and in cells) and the tree list.
#include "tests/gallery/Gallery.h"

#include "widgets/canvas/Animation.h"
#include "widgets/canvas/CanvasScrollArea.h"
#include "widgets/canvas/ChartSupport.h"
#include "widgets/core/ImageLists.h"
#include "widgets/editors/EditorFactory.h"
#include "widgets/editors/Editors.h"
#include "widgets/hexedit/HexEditor.h"
#include "widgets/print/PrintPreview.h"
#include "widgets/richedit/RichEdit.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/vgrid/VerticalGrid.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace harlock;

namespace {

TImageList* NodeImages(QObject* owner)
{
    // The list has no parent and is shared by the pages that ask for it. QPointer turns null if
    // the list is destroyed, so the next call builds a new one instead of returning a dangling
    // pointer.
    static QPointer<TImageList> images;
    if (!images)
        images = CreateNodeImages(nullptr);
    Q_UNUSED(owner);
    return images;
}

void DrawFolderCount(TcxTreeList*, QPainter*, TcxTreeListCustomDrawInfo& info)
{
    // Level 1 holds the folders under the database node of BigTree, and only their first column is
    // changed. A folder with 99 children gets a bold caption followed by " (99)" in blue.
    if (info.Node->Level() == 1 && info.Column->ItemIndex() == 0) {
        info.Font.setBold(true);
        info.ExtraText = QStringLiteral(" (%1)").arg(info.Node->Count());
        info.ExtraColor = QColor(0, 0, 255);
    }
}

QWidget* Editors(bool readOnly)
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("frmEditors"));
    auto* layout = new QFormLayout(form);
    auto* text = new TcxTextEdit(form, QStringLiteral("edName"));
    text->setText(QStringLiteral("EMPLOYEE"));
    layout->addRow(QStringLiteral("Text:"), text);
    auto* button = new TcxButtonEdit(form, QStringLiteral("edFile"));
    button->AddButton(QIcon::fromTheme(QStringLiteral("document-open")), QStringLiteral("Browse"));
    button->setText(QStringLiteral("/home/user/scripts/create.sql"));
    layout->addRow(QStringLiteral("File name:"), button);
    auto* spin = new TcxSpinEdit(form, QStringLiteral("seCount"));
    // The limits repeat the range in the row's label, and 1000 lies inside it; change the three
    // together.
    spin->SetMinValue(1);
    spin->SetMaxValue(3000);
    spin->SetEditValue(1000);
    layout->addRow(QStringLiteral("Spin (1..3000):"), spin);
    auto* floats = new TcxSpinEdit(form, QStringLiteral("seRate"));
    // Float mode is switched on first, so the editor is ready for a fractional value when 2.75
    // arrives.
    floats->SetFloatValue(true);
    floats->SetEditValue(2.75);
    layout->addRow(QStringLiteral("Float spin:"), floats);
    auto* date = new TcxDateEdit(form, QStringLiteral("deDate"));
    date->SetEditValue(QDate(2026, 12, 27));
    layout->addRow(QStringLiteral("Date:"), date);
    auto* stamp = new TcxDateEdit(form, QStringLiteral("deStamp"));
    // The time part is enabled before the value is set, because this value carries 9:45:12 besides
    // the date.
    stamp->SetShowTime(true);
    stamp->SetEditValue(QDateTime(QDate(2026, 12, 27), QTime(9, 45, 12)));
    layout->addRow(QStringLiteral("Date and time:"), stamp);
    // No value is ever set on this editor, which is how the row shows a NULL date.
    auto* nullDate = new TcxDateEdit(form, QStringLiteral("deNull"));
    layout->addRow(QStringLiteral("Date (NULL):"), nullDate);
    auto* grayed = new TcxCheckBox(form, QStringLiteral("chkGrayed"), QStringLiteral("Grayed (NULL)"));
    // The third state has to be allowed before the empty QVariant, standing for NULL, can show as
    // grayed.
    grayed->setTristate(true);
    grayed->SetEditValue(QVariant());
    auto* ticked = new TcxCheckBox(form, QStringLiteral("chkTicked"), QStringLiteral("Ticked"));
    ticked->SetEditValue(true);
    // A form row takes one field widget, so both check boxes go into a holder. Its margins are
    // zero to keep the boxes in line with the editors of the other rows.
    auto* checks = new QWidget(form);
    auto* row = new QHBoxLayout(checks);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(grayed);
    row->addWidget(ticked);
    layout->addRow(QStringLiteral("Check boxes:"), checks);
    auto* combo = new TcxComboBox(form, QStringLiteral("cbCharset"), false);
    combo->addItems({QStringLiteral("NONE"), QStringLiteral("UTF8"), QStringLiteral("WIN1251")});
    // Counting from 0, this picks UTF8.
    combo->setCurrentIndex(1);
    layout->addRow(QStringLiteral("Editable combo:"), combo);
    auto* image = new TcxImageComboBox(form, QStringLiteral("icbHost"));
    image->SetImages(NodeImages(form));
    FillImageComboBox(image, {QStringLiteral("localhost:3050"), QStringLiteral("db.example.org (SSH)")}, 11);
    layout->addRow(QStringLiteral("Image combo:"), image);
    auto* radio = new TcxRadioGroup(form, QStringLiteral("rgIndexType"), QStringLiteral("Index type"));
    radio->SetItems({QStringLiteral("Ascending"), QStringLiteral("Descending"), QStringLiteral("Computed by"),
                     QStringLiteral("Expression")});
    radio->SetColumns(2);
    radio->SetItemIndex(1);
    // The group carries its own title, so it is added without a label and spans both columns of
    // the form.
    layout->addRow(radio);
    auto* memo = new TcxMemo(form, QStringLiteral("mmDescription"));
    memo->setPlainText(QStringLiteral("A memo with\nseveral lines."));
    memo->setFixedHeight(50);
    layout->addRow(QStringLiteral("Memo:"), memo);
    // Done last, when the editors hold their values. The search covers all descendants and not
    // just direct children, so it also reaches the check boxes inside their holder; widgets for
    // which EditValueOf gives null, such as plain labels, are passed over.
    if (readOnly)
        for (QWidget* w : form->findChildren<QWidget*>())
            if (TEditValue* v = EditValueOf(w))
                v->SetEditReadOnly(true);
    form->resize(420, 480);
    return form;
}

TcxTreeList* CellsTree()
{
    auto* tree = new TcxTreeList(nullptr, QStringLiteral("tlFields"));
    tree->CreateColumn(QStringLiteral("Field"))->SetWidth(130);
    // The order in which the columns are created fixes their indexes: the rows below fill 0 to 4
    // by number, and the gallery pages open editors in columns 1 and 2. A column inserted in
    // between shifts all of these.
    TcxTreeListColumn* type = tree->CreateColumn(QStringLiteral("Type"));
    type->SetWidth(110);
    type->Properties.Kind = ekComboBox;
    // The rows below store a position in this list and not the text, so type 1 of FIRST_NAME means
    // VARCHAR. Reordering the items changes what the rows show.
    type->Properties.Items = {QStringLiteral("INTEGER"), QStringLiteral("VARCHAR"), QStringLiteral("TIMESTAMP")};
    TcxTreeListColumn* size = tree->CreateColumn(QStringLiteral("Size"));
    size->SetWidth(70);
    size->Properties.Kind = ekSpin;
    size->Properties.MinValue = 1;
    size->Properties.MaxValue = 32765;
    TcxTreeListColumn* notNull = tree->CreateColumn(QStringLiteral("Not null"));
    notNull->SetWidth(70);
    notNull->Properties.Kind = ekCheckBox;
    // HIRE_DATE has an empty QVariant in this column, which needs the grayed state to differ from
    // an unticked box.
    notNull->Properties.AllowGrayed = true;
    TcxTreeListColumn* created = tree->CreateColumn(QStringLiteral("Created"));
    created->Properties.Kind = ekDate;
    tree->SetEditing(true);
    tree->setRootIsDecorated(false);
    // QVariant is used for size and not null so that a cell can be left without a value: EMP_NO
    // and HIRE_DATE have no size, and HIRE_DATE has no not-null state either.
    const struct {
        const char* name;
        int type;
        QVariant size;
        QVariant notNull;
    } rows[] = {{"EMP_NO", 0, QVariant(), true}, {"FIRST_NAME", 1, 15, true},
                {"LAST_NAME", 1, 20, false}, {"HIRE_DATE", 2, QVariant(), QVariant()}};
    for (const auto& r : rows) {
        TcxTreeListNode* n = tree->Add();
        n->SetTexts(0, QString::fromLatin1(r.name));
        n->SetValues(1, r.type);
        n->SetValues(2, r.size);
        n->SetValues(3, r.notNull);
        n->SetValues(4, QDate(2026, 12, 1));
    }
    tree->resize(520, 160);
    return tree;
}

TcxTreeList* BigTree()
{
    auto* tree = new TcxTreeList(nullptr, QStringLiteral("tlObjects"));
    tree->CreateColumn(QStringLiteral("Name"))->SetWidth(240);
    tree->CreateColumn(QStringLiteral("Kind"))->SetWidth(90);
    tree->SetImages(NodeImages(tree));
    tree->OnCustomDrawCell = DrawFolderCount;
    // About 5,000 nodes are added before EndUpdate, so the tree need not refresh after each one.
    // The two calls must stay paired.
    tree->BeginUpdate();
    TcxTreeListNode* db = tree->Add();
    db->SetTexts(0, QStringLiteral("EMPLOYEE (localhost:3050)"));
    db->SetImageIndex(1);
    static const char* kinds[] = {"Tables", "Views", "Procedures", "Triggers", "Generators"};
    // The five kinds repeat through the 50 folders with a running number. For f = 7, 7 % 5 = 2
    // picks "Procedures" and 7 / 5 + 1 = 2 numbers it, giving "Procedures 2" with image 4.
    for (int f = 0; f < 50; ++f) {
        TcxTreeListNode* folder = db->AddChild();
        folder->SetTexts(0, QStringLiteral("%1 %2").arg(QLatin1String(kinds[f % 5])).arg(f / 5 + 1));
        folder->SetImageIndex(2 + f % 5);
        // One database, 50 folders and 50 * 99 = 4,950 objects make 5,001 nodes in all.
        for (int i = 0; i < 99; ++i) {
            TcxTreeListNode* n = folder->AddChild();
            // The object number is padded with zeros to three digits, so f = 7 and i = 4 give
            // OBJECT_7_004 and the names sort in numeric order within a folder.
            n->SetTexts(0, QStringLiteral("OBJECT_%1_%2").arg(f).arg(i, 3, 10, QChar(u'0')));
            n->SetTexts(1, QLatin1String(kinds[f % 5]));
            n->SetImageIndex(20 + f % 5);
        }
    }
    db->SetExpanded(true);
    // The first folder, "Tables 1", is opened because the multi-select page focuses and selects
    // nodes inside it.
    tree->Items(0)->Items(0)->SetExpanded(true);
    tree->Items(0)->Items(2)->SetHasChildren(true);
    tree->EndUpdate();
    tree->resize(380, 420);
    return tree;
}

} // namespace

HARLOCK_GALLERY_PAGE("Editors", "standalone", [] { return Editors(false); });
HARLOCK_GALLERY_PAGE("Editors", "standalone read-only", [] { return Editors(true); });
HARLOCK_GALLERY_PAGE("Editors", "in tree-list cells", [] { return CellsTree(); });
HARLOCK_GALLERY_PAGE(
    "Editors", "spin editor open in a cell", [] { return CellsTree(); },
    [](QWidget* w) {
        // The widget passed in is the one the builder above returned, so the cast to the tree list
        // holds.
        auto* tree = static_cast<TcxTreeList*>(w);
        // Node 1 is FIRST_NAME and column 2 is Size, so the spin editor opens on the value 15. The
        // row before it has no size to show.
        tree->editItem(tree->Items(1), 2);
    });
HARLOCK_GALLERY_PAGE(
    "Editors", "combo editor open in a cell", [] { return CellsTree(); },
    [](QWidget* w) {
        auto* tree = static_cast<TcxTreeList*>(w);
        // Node 2 is LAST_NAME and column 1 is Type, so the combo opens with VARCHAR as its value.
        tree->editItem(tree->Items(2), 1);
    });
HARLOCK_GALLERY_PAGE("TreeList", "5,000 nodes with custom-drawn folders", [] { return BigTree(); });
HARLOCK_GALLERY_PAGE(
    "TreeList", "multi-select and type-ahead", [] {
        TcxTreeList* tree = BigTree();
        // Multi-select has to be on before the second function selects further nodes.
        tree->SetMultiSelect(true);
        return tree;
    },
    [](QWidget* w) {
        auto* tree = static_cast<TcxTreeList*>(w);
        TcxTreeListNode* folder = tree->Items(0)->Items(0);
        // The focus is placed first, since moving it later could change the selection. Nodes 5 and
        // 6 are then added while node 4 is left out, so the page shows a selection that is not one
        // unbroken block.
        tree->SetFocusedNode(folder->Items(3));
        folder->Items(5)->SetSelected(true);
        folder->Items(6)->SetSelected(true);
    });

HARLOCK_GALLERY_PAGE("VerticalGrid", "category rows with right-aligned values", [] {
    auto* grid = new TcxVerticalGrid(nullptr, QStringLiteral("vgInfo"));
    grid->SetValueAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The type of each QVariant matters here, because it picks the row's editor below: "12.0" is
    // text on purpose of its quotes, while 8192 is an int.
    const struct {
        const char* category;
        std::vector<std::pair<const char*, QVariant>> rows;
    } groups[] = {{"Database", {{"File", QStringLiteral("/var/lib/firebird/data/employee.fdb")},
                                {"Page size", 8192},
                                {"ODS version", QStringLiteral("12.0")}}},
                  {"Server", {{"Version", QStringLiteral("LI-V3.0.11")}, {"Forced writes", true}}},
                  {"Memory", {{"Used", 2345678}, {"Allocated", 4194304}}}};
    for (const auto& g : groups) {
        TcxVerticalGridRow* cat = grid->AddCategory(QString(), QString::fromLatin1(g.category));
        for (const auto& [caption, value] : g.rows) {
            // A fresh set of properties for each row, so the kind chosen for one row does not
            // carry over to the next.
            TEditProperties p;
            // true for "Forced writes" gives a check box and 8192 for "Page size" a spin editor. A
            // value of another type, such as the strings, keeps the default kind.
            if (value.metaType().id() == QMetaType::Bool)
                p.Kind = ekCheckBox;
            else if (value.metaType().id() == QMetaType::Int)
                p.Kind = ekSpin;
            // The category row is passed as the parent, which puts the row beneath its group.
            grid->AddEditorRow(QString(), QString::fromLatin1(caption), cat, p)->SetValue(value);
        }
    }
    grid->resize(420, 240);
    return grid;
});

HARLOCK_GALLERY_PAGE("PrintPreview", "table report, page 2 of a 1,000-row table", [] {
    // The preview is given the address of this document and is still in use after the function
    // returns, so a plain local would leave it with a dangling pointer. Building the page again
    // fills the same object anew.
    static TTablePrintDocument doc;
    doc.Title = QStringLiteral("EMPLOYEE data");
    doc.Columns = {QStringLiteral("EMP_NO"), QStringLiteral("FIRST_NAME"), QStringLiteral("LAST_NAME"),
                   QStringLiteral("PHONE_EXT"), QStringLiteral("HIRE_DATE"), QStringLiteral("SALARY")};
    doc.RowCount = [] { return 1000; };
    // Rows and columns count from 0, and the cases must follow the order of Columns; the last
    // column, SALARY, is served by the default branch.
    doc.Text = [](int r, int c) {
        switch (c) {
        case 0:
            return QString::number(r + 1);
        case 1:
            return QStringLiteral("Name %1").arg(r);
        case 2:
            // 7 and 1000 have no common factor, so the 1,000 rows get 1,000 different surnames in
            // a scattered order: row 143 gives 1001 % 1000 = 1.
            return QStringLiteral("Surname %1").arg(r * 7 % 1000);
        case 3:
            // Runs from 200 to 299 and starts over every 100 rows.
            return QString::number(200 + r % 100);
        case 4:
            // One day later per row: row 0 is 01.01.2020 and row 31 is 01.02.2020.
            return QDate(2020, 1, 1).addDays(r).toString(QStringLiteral("dd.MM.yyyy"));
        default:
            // The product and remainder are worked out before the sum. Row 999 gives 40000 + 12987
            // = 52987, so with 1,000 rows the remainder never wraps and the salaries rise
            // steadily.
            return QString::number(40000 + r * 13 % 60000);
        }
    };
    auto* preview = new TPrintPreview(nullptr, QStringLiteral("ppData"));
    // The document is set before the page number, because there is no page 2 until the preview has
    // rows to lay out.
    preview->SetDocument(&doc);
    preview->SetZoom(60);
    preview->SetPageNumber(2);
    preview->resize(620, 640);
    return preview;
});

HARLOCK_GALLERY_PAGE(
    "HexEditor", "binary BLOB with a selection", [] {
        auto* hex = new THexEditor(nullptr, QStringLiteral("heBlob"));
        QByteArray data("Firebird BLOB segment\r\n");
        // The product is cut to one byte, so the values wrap: i = 36 gives 252 and i = 37 gives
        // 259 - 256 = 3. The data thus mixes printable and unprintable bytes after the readable
        // text.
        for (int i = 0; i < 200; ++i)
            data.append(char(i * 7));
        hex->SetData(data);
        hex->resize(560, 260);
        return hex;
    },
    [](QWidget* w) {
        auto* hex = static_cast<THexEditor*>(w);
        hex->setFocus();
        // Offset 9 is the B of "BLOB": eight letters and a space come before it.
        hex->SetSelection(9, 13);
    });

HARLOCK_GALLERY_PAGE("RichEdit", "RTF of the subset read back", [] {
    auto* edit = new TRichEdit(nullptr, QStringLiteral("reBlob"));
    edit->SetRtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil DejaVu Sans;}{\\f1\\fnil DejaVu Serif;}}"
                 "{\\colortbl ;\\red0\\green0\\blue255;\\red255\\green255\\blue0;\\red192\\green0\\blue0;}\n"
                 "\\pard\\qc\\sa120 {\\b\\fs32 Release notes}\\par\n"
                 "\\pard Plain text, {\\b bold}, {\\i italic}, {\\ul underlined}, {\\strike struck}, "
                 "{\\cf1 blue}, {\\highlight2 highlighted}, {\\f1\\fs28 serif 14 pt}.\\par\n"
                 "\\pard{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'B7}}First bullet\\par\n"
                 "\\pard{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'B7}}Second bullet with "
                 "\\u8364? and \\u26085?\\u26412?\\par\n"
                 "\\pard\\li600\\fi-300 Indented paragraph with a hanging first line that wraps over more than one "
                 "line of the editor.\\par\n"
                 "\\pard\\qr {\\cf3 right-aligned}}");
    edit->resize(460, 260);
    return edit;
});
HARLOCK_GALLERY_PAGE("RichEdit", "foreign RTF shown as its source", [] {
    auto* edit = new TRichEdit(nullptr, QStringLiteral("reBlob"));
    // A table row, built with \trowd, \cellx and \cell, which the text of the previous page does
    // not use.
    edit->SetRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx1000\\cellx2000 A\\cell B\\cell\\row}");
    edit->resize(460, 120);
    return edit;
});

HARLOCK_GALLERY_PAGE("Splash", "loading at 60 %", [] {
    auto* splash = new TSplashWidget;
    splash->SetProgress(60, 100);
    splash->SetStatus(QStringLiteral("Loading the database explorer..."));
    return splash;
});
HARLOCK_GALLERY_PAGE("Charts", "horizontal bars and a pie", [] {
    auto* form = new QWidget;
    auto* row = new QHBoxLayout(form);
    QChartView* bars = CreateChartView(form, QStringLiteral("chReads"), true);
    // Each series needs one number per table, in the order of the names. EMPTY_TABLE is 0 in both
    // series, which covers a bar without length.
    FillHorizontalBars(bars->chart(),
                       {QStringLiteral("EMPLOYEE"), QStringLiteral("DEPARTMENT"), QStringLiteral("EMPTY_TABLE"),
                        QStringLiteral("SALES")},
                       {{QStringLiteral("Indexed reads"), {1200, 300, 0, 800}},
                        {QStringLiteral("Non-indexed reads"), {150, 0, 0, 40}}},
                       false);
    row->addWidget(bars);
    QChartView* pie = CreateChartView(form, QStringLiteral("chMemory"), false);
    // Names and values are matched by position: Cache is 3400 of 5400 in all, about 63 % of the
    // pie.
    FillPie(pie->chart(), {QStringLiteral("Pool"), QStringLiteral("Cache"), QStringLiteral("Other")}, {1200, 3400, 800},
            QStringLiteral(" KB %2 %1"));
    row->addWidget(pie);
    form->resize(760, 320);
    return form;
});
HARLOCK_GALLERY_PAGE("Canvas", "diagram zoomed to 150 %", [] {
    auto* canvas = new TCanvasScrollArea(nullptr, QStringLiteral("pbDiagram"));
    canvas->SetLogicalSize(QSizeF(800, 600));
    // The boxes are given in the logical units of the 800 by 600 area, and the function applies no
    // zoom of its own. It captures nothing, so it stays valid after the page builder returns.
    canvas->OnPaint = [](QPainter& p, const QRectF&) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF boxes[] = {{20, 20, 120, 60}, {200, 40, 120, 80}, {90, 160, 140, 60}};
        // The lines run from centre to centre and are drawn first, so that the filled boxes cover
        // their ends.
        p.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
        p.drawLine(boxes[0].center(), boxes[1].center());
        p.drawLine(boxes[1].center(), boxes[2].center());
        for (int i = 0; i < 3; ++i) {
            // Replaces the dotted gray pen of the lines, which would otherwise draw the outlines
            // and captions too.
            p.setPen(Qt::black);
            // Lightened so that the black caption stays readable on the series colour.
            p.setBrush(ChartSeriesColor(i).lighter(150));
            p.drawRect(boxes[i]);
            p.drawText(boxes[i], Qt::AlignCenter, QStringLiteral("TABLE_%1").arg(i + 1));
        }
    };
    // At 150 % the area measures 1200 by 900, larger than the 420 by 300 widget, so only a part is
    // in view.
    canvas->SetZoom(150);
    canvas->ScrollToLogical(QPointF(0, 0));
    canvas->resize(420, 300);
    return canvas;
});

HARLOCK_GALLERY_PAGE("TreeList", "bands over the columns", [] {
    TcxTreeList* tree = CellsTree();
    // The numbers are a band's first column and how many it spans. 0+1, 1+3 and 4+1 cover the five
    // columns of CellsTree without gap or overlap, with Type, Size and Not null under "Domain".
    tree->CreateBand(QStringLiteral("Field"), 0, 1);
    tree->CreateBand(QStringLiteral("Domain"), 1, 3);
    tree->CreateBand(QStringLiteral("History"), 4, 1);
    tree->SetBandsVisible(true);
    // A little taller than CellsTree makes it, to leave room for the band headers.
    tree->resize(520, 180);
    return tree;
});
