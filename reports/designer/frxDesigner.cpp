/*
 * Edits a report as a tree of components: pages hold bands, bands hold objects, and the geometry
 * lives in named properties. The designer widget keeps the commands, the selection and the undo
 * lists; the canvas turns mouse, key and drop events into calls on it and paints from the same
 * tree. A command takes a Snapshot of the whole report, alters the tree and calls Changes, which
 * restacks the bands and refreshes the views. A mouse drag puts BeginDrag and EndDrag around its
 * steps instead, so that it becomes one undo step. Undo loads a snapshot and finds the selection
 * again by name.
 */
#include "reports/designer/frxDesigner.h"

#include "reports/engine/frxDocument.h"
#include "widgets/core/Controls.h"
#include "widgets/vgrid/VerticalGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace harlock {

namespace {

// Compared with ClassName exactly. The data page's class is what IsDataPageShown tests, and so
// decides whether band commands apply.
const QString sDataPage = QStringLiteral("TfrxDataPage");
const QString sReportPage = QStringLiteral("TfrxReportPage");
const QString sMemo = QStringLiteral("TfrxMemoView");
// Snapshots kept for undo.
constexpr size_t UndoLimit = 200;
// Default sizes of new objects and bands, in pixels.
constexpr double NewBandHeight = 20;

// The classes a band holds and the clipboard carries.
bool IsView(const QString& c)
{
    // Looks at the two ends of the name only: TfrxMemoView passes, TfrxMasterData does not, and a
    // view class the designer has no drawing for passes as well.
    return c.startsWith(QLatin1String("Tfrx")) && c.endsWith(QLatin1String("View"));
}

// Copies class, attributes, text and, by recursion, the children, each child pointing to its
// copied parent. The copy is not put into parent's Objects; the caller does that.
std::unique_ptr<TfrxComponent> Clone(const TfrxComponent& c, TfrxComponent* parent)
{
    auto copy = std::make_unique<TfrxComponent>();
    copy->ClassName = c.ClassName;
    copy->Attributes = c.Attributes;
    copy->Text = c.Text;
    copy->Parent = parent;
    for (const auto& child : c.Objects)
        copy->Objects.push_back(Clone(*child, copy.get()));
    return copy;
}

// The stem for new names: TfrxMemoView gives Memo, TfrxMasterData gives MasterData, and TfrxView,
// of which nothing is left, gives Object.
QString BaseName(const QString& className)
{
    QString base = className;
    if (base.startsWith(QLatin1String("Tfrx")))
        base = base.mid(4);
    if (base.endsWith(QLatin1String("View")))
        base.chop(4);
    return base.isEmpty() ? QStringLiteral("Object") : base;
}

} // namespace

// The order of this list is the order of the bands on a page, as StackBands sorts by the position
// here, and also that of the Insert Band menu. A class missing from it is not treated as a band
// anywhere in the designer.
const QStringList& frxBandClasses()
{
    static const QStringList classes = {
        QStringLiteral("TfrxReportTitle"), QStringLiteral("TfrxPageHeader"),  QStringLiteral("TfrxHeader"),
        QStringLiteral("TfrxGroupHeader"), QStringLiteral("TfrxMasterData"),  QStringLiteral("TfrxDetailData"),
        QStringLiteral("TfrxSubdetailData"), QStringLiteral("TfrxGroupFooter"), QStringLiteral("TfrxFooter"),
        QStringLiteral("TfrxReportSummary"), QStringLiteral("TfrxPageFooter")};
    return classes;
}

bool frxIsBand(const QString& className)
{
    return frxBandClasses().contains(className);
}

// A class without an entry is shown under its class name, so a band added to frxBandClasses needs
// a line here to get a readable caption.
QString frxBandCaption(const QString& className)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("TfrxReportTitle"), QStringLiteral("Report Title")},
        {QStringLiteral("TfrxPageHeader"), QStringLiteral("Page Header")},
        {QStringLiteral("TfrxHeader"), QStringLiteral("Header")},
        {QStringLiteral("TfrxGroupHeader"), QStringLiteral("Group Header")},
        {QStringLiteral("TfrxMasterData"), QStringLiteral("Master Data")},
        {QStringLiteral("TfrxDetailData"), QStringLiteral("Detail Data")},
        {QStringLiteral("TfrxSubdetailData"), QStringLiteral("Subdetail Data")},
        {QStringLiteral("TfrxGroupFooter"), QStringLiteral("Group Footer")},
        {QStringLiteral("TfrxFooter"), QStringLiteral("Footer")},
        {QStringLiteral("TfrxReportSummary"), QStringLiteral("Report Summary")},
        {QStringLiteral("TfrxPageFooter"), QStringLiteral("Page Footer")}};
    return captions.value(className, className);
}

// Sizes in millimetres with the code stored in the page's PaperSize. Apply looks the code up here,
// and the settings dialog keeps it as the data of the list's lines. Custom has no size of its own;
// its width and height come from the page.
const std::vector<TfrxPaperSize>& frxPaperSizes()
{
    static const std::vector<TfrxPaperSize> sizes = {
        {QStringLiteral("Letter 8 1/2 x 11 in"), 1, 215.9, 279.4},
        {QStringLiteral("Tabloid 11 x 17 in"), 3, 279.4, 431.8},
        {QStringLiteral("Ledger 17 x 11 in"), 4, 431.8, 279.4},
        {QStringLiteral("Legal 8 1/2 x 14 in"), 5, 215.9, 355.6},
        {QStringLiteral("Statement 5 1/2 x 8 1/2 in"), 6, 139.7, 215.9},
        {QStringLiteral("Executive 7 1/4 x 10 1/2 in"), 7, 184.15, 266.7},
        {QStringLiteral("A3 297 x 420 mm"), 8, 297, 420},
        {QStringLiteral("A4 210 x 297 mm"), 9, 210, 297},
        {QStringLiteral("A5 148 x 210 mm"), 11, 148, 210},
        {QStringLiteral("B4 (JIS) 250 x 354"), 12, 250, 354},
        {QStringLiteral("B5 (JIS) 182 x 257 mm"), 13, 182, 257},
        {QStringLiteral("Folio 8 1/2 x 13 in"), 14, 215.9, 330.2},
        {QStringLiteral("Quarto 215 x 275 mm"), 15, 215, 275},
        {QStringLiteral("10 x 14 in"), 16, 254, 355.6},
        {QStringLiteral("11 x 17 in"), 17, 279.4, 431.8},
        {QStringLiteral("Note 8 1/2 x 11 in"), 18, 215.9, 279.4},
        {QStringLiteral("SuperASuperAA4 227 x 356 mm"), 57, 227, 356},
        {QStringLiteral("SuperBSuperBA3 305 x 487 mm"), 58, 305, 487},
        {QStringLiteral("Letter Plus 8.5 x 12.69 in"), 59, 215.9, 322.326},
        {QStringLiteral("A4 Plus 210 x 330 mm"), 60, 210, 330},
        {QStringLiteral("A3 Extra 322 x 445 mm"), 63, 322, 445},
        {QStringLiteral("A5 Extra 174 x 235 mm"), 64, 174, 235},
        {QStringLiteral("B5 (ISO) Extra 201 x 276 mm"), 65, 201, 276},
        {QStringLiteral("A2 420 x 594 mm"), 66, 420, 594},
        {QStringLiteral("A6 105 x 148 mm"), 70, 105, 148},
        {QStringLiteral("Custom"), frxCustomPaper, 0, 0}};
    return sizes;
}

// The fallbacks describe a portrait A4 page with margins of 10 mm, 9 being the code of A4 in the
// table above. They stand in for properties the page does not carry.
void TfrxPageSettings::Read(const TfrxComponent& page)
{
    PaperSize = page.PropInt(QStringLiteral("PaperSize"), 9);
    PaperWidth = page.PropFloat(QStringLiteral("PaperWidth"), 210);
    PaperHeight = page.PropFloat(QStringLiteral("PaperHeight"), 297);
    Landscape = page.Prop(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
    LeftMargin = page.PropFloat(QStringLiteral("LeftMargin"), 10);
    TopMargin = page.PropFloat(QStringLiteral("TopMargin"), 10);
    RightMargin = page.PropFloat(QStringLiteral("RightMargin"), 10);
    BottomMargin = page.PropFloat(QStringLiteral("BottomMargin"), 10);
    Columns = page.PropInt(QStringLiteral("Columns"), 0);
    ColumnGap = page.PropFloat(QStringLiteral("ColumnGap"), 0);
    PrintOnPreviousPage = page.PropBool(QStringLiteral("PrintOnPreviousPage"));
}

// Writes the settings so that width and height agree with both the paper code and the orientation;
// the stored width is therefore the one already turned for landscape.
void TfrxPageSettings::Apply(TfrxComponent& page) const
{
    double w = PaperWidth, h = PaperHeight;
    // A listed paper overrules the width and height in the settings. Custom is left out of the
    // search, since its table entry is 0 by 0.
    if (PaperSize != frxCustomPaper)
        for (const TfrxPaperSize& s : frxPaperSizes())
            if (s.Code == PaperSize) {
                w = s.Width;
                h = s.Height;
            }
    // Swaps only when the sides disagree with the orientation. A4 as landscape turns 210 x 297
    // into 297 x 210, while Ledger, 431.8 x 279.4 in the table, is left alone for landscape and
    // swapped for portrait.
    if (Landscape != (w > h))
        std::swap(w, h);
    page.SetPropInt(QStringLiteral("PaperSize"), PaperSize, -1);
    page.SetPropFloat(QStringLiteral("PaperWidth"), w, -1);
    page.SetPropFloat(QStringLiteral("PaperHeight"), h, -1);
    page.SetProp(QStringLiteral("Orientation"), Landscape ? QStringLiteral("poLandscape") : QString());
    page.SetPropFloat(QStringLiteral("LeftMargin"), LeftMargin, -1);
    page.SetPropFloat(QStringLiteral("TopMargin"), TopMargin, -1);
    page.SetPropFloat(QStringLiteral("RightMargin"), RightMargin, -1);
    page.SetPropFloat(QStringLiteral("BottomMargin"), BottomMargin, -1);
    page.SetPropInt(QStringLiteral("Columns"), Columns);
    // The gap has no meaning without columns, so it is written as 0 then.
    page.SetPropFloat(QStringLiteral("ColumnGap"), Columns > 0 ? ColumnGap : 0);
    page.SetPropBool(QStringLiteral("PrintOnPreviousPage"), PrintOnPreviousPage);
}

// One shared set of hooks for the whole program. When a hook is filled, EditPageSettings and
// EditReportOptions call it instead of showing their own dialog.
TfrxDesignerDialogs& frxDesignerDialogs()
{
    static TfrxDesignerDialogs dialogs;
    return dialogs;
}

namespace {

// Closes the form with OK and Cancel and runs the dialog; true when OK ended it.
bool ExecWithOkCancel(QDialog& dialog, QFormLayout* form)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    return dialog.exec() == QDialog::Accepted;
}

// Shows the settings and copies the controls back into s only after OK, so Cancel leaves s
// untouched. The page itself is changed later, by Apply.
bool RunPageSettingsDialog(QWidget* parent, TfrxPageSettings& s)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frxPageSettingsDialog"));
    dialog.setWindowTitle(QStringLiteral("Page Settings"));
    auto* form = new QFormLayout(&dialog);
    auto* cbSize = Named("cbSize", new QComboBox(&dialog));
    for (const TfrxPaperSize& p : frxPaperSizes())
        cbSize->addItem(p.Name, p.Code);
    cbSize->setCurrentIndex(cbSize->findData(s.PaperSize));
    // Makes one spin box for a length; the object name lets the control be found from outside.
    const auto mm = [&](const char* name, double value) {
        auto* e = Named(name, new QDoubleSpinBox(&dialog));
        e->setRange(0, 10000);
        e->setDecimals(1);
        e->setValue(value);
        return e;
    };
    auto* edWidth = mm("edWidth", s.PaperWidth);
    auto* edHeight = mm("edHeight", s.PaperHeight);
    // Width and height can be edited for the Custom paper only.
    const auto custom = [&] {
        const bool on = cbSize->currentData().toInt() == frxCustomPaper;
        edWidth->setEnabled(on);
        edHeight->setEnabled(on);
    };
    QObject::connect(cbSize, &QComboBox::currentIndexChanged, &dialog, custom);
    // Called once by hand because the list's line was chosen before the signal was connected.
    custom();
    auto* rbPortrait = new QRadioButton(QStringLiteral("Portrait"), &dialog);
    auto* rbLandscape = new QRadioButton(QStringLiteral("Landscape"), &dialog);
    (s.Landscape ? rbLandscape : rbPortrait)->setChecked(true);
    auto* edLeft = mm("edLeft", s.LeftMargin);
    auto* edTop = mm("edTop", s.TopMargin);
    auto* edRight = mm("edRight", s.RightMargin);
    auto* edBottom = mm("edBottom", s.BottomMargin);
    auto* seNumber = new QSpinBox(&dialog);
    seNumber->setRange(0, 100);
    seNumber->setValue(s.Columns);
    auto* edGap = mm("edGap", s.ColumnGap);
    auto* chPrint = new QCheckBox(QStringLiteral("Print to previous page"), &dialog);
    chPrint->setChecked(s.PrintOnPreviousPage);
    form->addRow(QStringLiteral("Size"), cbSize);
    form->addRow(QStringLiteral("Width, mm"), edWidth);
    form->addRow(QStringLiteral("Height, mm"), edHeight);
    form->addRow(rbPortrait, rbLandscape);
    form->addRow(QStringLiteral("Left, mm"), edLeft);
    form->addRow(QStringLiteral("Top, mm"), edTop);
    form->addRow(QStringLiteral("Right, mm"), edRight);
    form->addRow(QStringLiteral("Bottom, mm"), edBottom);
    form->addRow(QStringLiteral("Columns"), seNumber);
    form->addRow(QStringLiteral("Gap, mm"), edGap);
    form->addRow(chPrint);
    if (!ExecWithOkCancel(dialog, form))
        return false;
    // For a listed paper the two size fields still hold the old numbers; that does no harm, as
    // Apply takes the size from the table.
    s.PaperSize = cbSize->currentData().toInt();
    s.PaperWidth = edWidth->value();
    s.PaperHeight = edHeight->value();
    s.Landscape = rbLandscape->isChecked();
    s.LeftMargin = edLeft->value();
    s.TopMargin = edTop->value();
    s.RightMargin = edRight->value();
    s.BottomMargin = edBottom->value();
    s.Columns = seNumber->value();
    s.ColumnGap = edGap->value();
    s.PrintOnPreviousPage = chPrint->isChecked();
    return true;
}

// As with the page settings, o receives the new values only when OK closed the dialog.
bool RunReportOptionsDialog(QWidget* parent, TfrxReportOptions& o)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frxReportOptionsDialog"));
    dialog.setWindowTitle(QStringLiteral("Report Options"));
    auto* form = new QFormLayout(&dialog);
    auto* edName = new QLineEdit(o.Name, &dialog);
    auto* edDescription = new QLineEdit(o.Description, &dialog);
    auto* chPass = new QCheckBox(QStringLiteral("Two-pass report"), &dialog);
    chPass->setChecked(o.DoublePass);
    form->addRow(QStringLiteral("Name"), edName);
    form->addRow(QStringLiteral("Description"), edDescription);
    form->addRow(chPass);
    if (!ExecWithOkCancel(dialog, form))
        return false;
    o.Name = edName->text();
    o.Description = edDescription->text();
    o.DoublePass = chPass->isChecked();
    return true;
}

// The data tree: datasets with their fields drag "dataset\nfield", variables "\nname".
class TfrxDataTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Only the first item is carried. The group lines have no data under UserRole, and the null
    // answer means that no drag begins from them.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        if (items.isEmpty() || items.first()->data(0, Qt::UserRole).isNull())
            return nullptr;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(TfrxDesignerCanvas::FieldMimeType),
                      items.first()->data(0, Qt::UserRole).toString().toUtf8());
        return data;
    }
};

} // namespace

// Builds the tabs on top and, below them, the inspector and data tree at the left and the scrolled
// canvas at the right. The actions come last: UpdateActions works on the ones CreateActions has
// made.
TfrxDesigner::TfrxDesigner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frxDesigner"));
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);
    FTabs = Named("tsPages", new QTabBar(this));
    FTabs->setExpanding(false);
    layout->addWidget(FTabs);
    FSplitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(FSplitter, 1);
    auto* left = new QSplitter(Qt::Vertical, FSplitter);
    FInspector = new TcxVerticalGrid(left, QStringLiteral("frxInspector"));
    FInspector->SetHeaderWidth(124);
    FDataTree = Named("frxDataTree", new TfrxDataTree(left));
    FDataTree->setHeaderLabel(QStringLiteral("Data"));
    FDataTree->setDragEnabled(true);
    FDataTree->setDragDropMode(QAbstractItemView::DragOnly);
    FScroll = new QScrollArea(FSplitter);
    FScroll->setBackgroundRole(QPalette::Dark);
    // setWidget gives the canvas another parent afterwards, so it reaches the designer through its
    // own FDesigner pointer and not through its parent.
    FCanvas = new TfrxDesignerCanvas(this);
    FScroll->setWidget(FCanvas);
    // The scroll area must not stretch the canvas: UpdateSize sets its size from the page.
    FScroll->setWidgetResizable(false);
    FSplitter->addWidget(left);
    FSplitter->addWidget(FScroll);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({240, 800});
    // Index -1 is the tab bar without tabs. The comparison with FPageIndex drops signals for the
    // page already shown.
    connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != FPageIndex)
            SetPageIndex(index);
    });
    FInspector->OnEdited = [this](TcxVerticalGrid*, TcxVerticalGridRow* row, const QVariant&) {
        InspectorEdited(row->Name(), row->Value());
    };
    CreateActions();
    UpdateActions();
}

TfrxDesigner::~TfrxDesigner() = default;

// Builds the four menus and connects each command to the designer's method or to one of the On...
// hooks. Enabling is left to UpdateActions.
void TfrxDesigner::CreateActions()
{
    const auto add = [this](QMenu* menu, const char* name, const QString& text,
                            const QKeySequence& key, std::function<void()> run) {
        auto* a = Named(name, new QAction(text, this));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // The shortcut works only while the designer or a widget inside it has the focus. For
            // that the action must also belong to the designer, hence addAction.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
        menu->addAction(a);
        return a;
    };
    // Takes the hook by reference and looks at it when the action is triggered, so the owner may
    // fill OnNew, OnSave and the others after construction. An empty hook does nothing.
    const auto hook = [](std::function<void()>& h) { return [&h] { if (h) h(); }; };
    miFile = Named("miFile", new QMenu(QStringLiteral("&File"), this));
    aNew = add(miFile, "aNew", QStringLiteral("&New"), QKeySequence::New, hook(OnNew));
    aOpen = add(miFile, "aOpen", QStringLiteral("&Open..."), QKeySequence::Open, hook(OnOpen));
    aSave = add(miFile, "aSave", QStringLiteral("&Save"), QKeySequence::Save, hook(OnSave));
    aSaveAs = add(miFile, "aSaveAs", QStringLiteral("Save &As..."), {}, hook(OnSaveAs));
    miFile->addSeparator();
    aPreview = add(miFile, "aPreview", QStringLiteral("Pre&view"), QKeySequence(Qt::CTRL | Qt::Key_P), hook(OnPreview));
    miFile->addSeparator();
    aClose = add(miFile, "aClose", QStringLiteral("&Close"), {}, hook(OnClose));

    miEdit = Named("miEdit", new QMenu(QStringLiteral("&Edit"), this));
    aUndo = add(miEdit, "aUndo", QStringLiteral("&Undo"), QKeySequence::Undo, [this] { Undo(); });
    aRedo = add(miEdit, "aRedo", QStringLiteral("&Redo"), QKeySequence::Redo, [this] { Redo(); });
    // Ctrl+Y and Ctrl+Shift+Z redo whatever the desktop's own key scheme is.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        if (!redoKeys.contains(key))
            redoKeys << key;
    // Replaces the single key that add has set with the whole list.
    aRedo->setShortcuts(redoKeys);
    miEdit->addSeparator();
    aCut = add(miEdit, "aCut", QStringLiteral("Cu&t"), QKeySequence::Cut, [this] { CutSelection(); });
    aCopy = add(miEdit, "aCopy", QStringLiteral("&Copy"), QKeySequence::Copy, [this] { CopySelection(); });
    aPaste = add(miEdit, "aPaste", QStringLiteral("&Paste"), QKeySequence::Paste, [this] { Paste(); });
    aDelete = add(miEdit, "aDelete", QStringLiteral("&Delete"), QKeySequence::Delete, [this] { DeleteSelection(); });
    aSelectAll = add(miEdit, "aSelectAll", QStringLiteral("Select &All"), QKeySequence::SelectAll, [this] { SelectAll(); });
    miEdit->addSeparator();
    aNewPage = add(miEdit, "aNewPage", QStringLiteral("New Pa&ge"), {}, [this] { NewPage(); });
    aDeletePage = add(miEdit, "aDeletePage", QStringLiteral("Delete Pag&e"), {}, [this] { DeletePage(); });
    miEdit->addSeparator();
    aPageSettings = add(miEdit, "aPageSettings", QStringLiteral("Page &Settings..."), {}, [this] { EditPageSettings(); });

    miReport = Named("miReport", new QMenu(QStringLiteral("&Report"), this));
    QMenu* bands = miReport->addMenu(QStringLiteral("Insert &Band"));
    bands->setObjectName(QStringLiteral("miInsertBand"));
    for (const QString& cls : frxBandClasses()) {
        auto* a = new QAction(frxBandCaption(cls), this);
        // Cutting the leading "Tfrx" gives names such as aInsertMasterData.
        a->setObjectName(QStringLiteral("aInsert") + cls.mid(4));
        connect(a, &QAction::triggered, this, [this, cls] { InsertBand(cls); });
        bands->addAction(a);
        BandActions << a;
    }
    aInsertMemo = add(miReport, "aInsertMemo", QStringLiteral("Insert &Text"), {}, [this] { InsertObject(sMemo); });
    aInsertRich = add(miReport, "aInsertRich", QStringLiteral("Insert &Rich Text"), {},
                      [this] { InsertObject(QStringLiteral("TfrxRichView")); });
    aInsertLine = add(miReport, "aInsertLine", QStringLiteral("Insert &Line"), {},
                      [this] { InsertObject(QStringLiteral("TfrxLineView")); });
    aInsertPicture = add(miReport, "aInsertPicture", QStringLiteral("Insert &Picture"), {},
                         [this] { InsertObject(QStringLiteral("TfrxPictureView")); });
    miReport->addSeparator();
    aReportOptions = add(miReport, "aReportOptions", QStringLiteral("&Options..."), {}, [this] { EditReportOptions(); });

    miView = Named("miView", new QMenu(QStringLiteral("&View"), this));
    aShowGrid = add(miView, "aShowGrid", QStringLiteral("Show &Grid"), {}, [this] {
        FShowGrid = aShowGrid->isChecked();
        FCanvas->update();
    });
    aSnapToGrid = add(miView, "aSnapToGrid", QStringLiteral("&Align to Grid"), {},
                      [this] { FSnapToGrid = aSnapToGrid->isChecked(); });
    aShowInspector = add(miView, "aShowInspector", QStringLiteral("Object &Inspector"), {},
                         [this] { FInspector->setVisible(aShowInspector->isChecked()); });
    aShowDataTree = add(miView, "aShowDataTree", QStringLiteral("&Data Tree"), {},
                        [this] { FDataTree->setVisible(aShowDataTree->isChecked()); });
    for (QAction* a : {aShowGrid, aSnapToGrid, aShowInspector, aShowDataTree}) {
        a->setCheckable(true);
        // setChecked emits toggled but not triggered, so the functions above do not run here and
        // the flags FShowGrid and FSnapToGrid keep their initial values.
        a->setChecked(true);
    }
}

// Works out each action's state from the report, the shown page, the selection and the undo lists.
// It has to run after a change to any of these; Select, Changes, SetPageIndex and ReportReloaded
// do so.
void TfrxDesigner::UpdateActions()
{
    const bool doc = FReport != nullptr;
    const bool onReportPage = doc && CurrentPage() && !IsDataPageShown();
    aUndo->setEnabled(CanUndo());
    aRedo->setEnabled(CanRedo());
    // True once the selection holds something other than a band. Cut and Copy leave bands out,
    // whereas Delete takes them too.
    bool views = false;
    for (TfrxComponent* s : FSelection)
        views = views || !frxIsBand(s->ClassName);
    aCut->setEnabled(views);
    aCopy->setEnabled(views);
    aDelete->setEnabled(!FSelection.isEmpty());
    aPaste->setEnabled(onReportPage);
    aSelectAll->setEnabled(doc);
    for (QAction* a : BandActions)
        a->setEnabled(onReportPage);
    for (QAction* a : {aInsertMemo, aInsertRich, aInsertLine, aInsertPicture})
        a->setEnabled(onReportPage && TargetBand());
    aNewPage->setEnabled(doc);
    // The last report page cannot be deleted; DeletePage tests the same.
    aDeletePage->setEnabled(onReportPage && FReport->Pages().size() > 1);
    aPageSettings->setEnabled(onReportPage);
    aReportOptions->setEnabled(doc);
}

// Starts afresh with another report, or with none when report is null. The undo lists are emptied
// because their snapshots belong to the former report, and the modified flag is cleared last.
void TfrxDesigner::SetReport(TfrxReport* report)
{
    FReport = report;
    FUndo.clear();
    FRedo.clear();
    FDragging = false;
    FPageIndex = 0;
    ReportReloaded();
    SetModified(false);
}

// Brings the designer in line with a tree whose components may all be new. The pointers in
// FSelection and FInsertBand are dropped first, before anything below can read them.
void TfrxDesigner::ReportReloaded()
{
    FSelection.clear();
    FInsertBand = nullptr;
    FInsertPoint = {};
    if (FReport)
        for (TfrxComponent* page : FReport->Pages())
            StackBands(*page);
    // The page count may have shrunk. The inner max keeps the upper bound at 0 for a report
    // without pages, since clamp needs a range that is not reversed.
    FPageIndex = std::clamp(FPageIndex, 0, std::max(0, PageCount() - 1));
    RebuildTabs();
    RefreshDataTree();
    RefreshInspector();
    FCanvas->UpdateSize();
    UpdateActions();
    emit SelectionChanged();
}

// Emits only on a real change of the flag, so a row of edits sends one signal.
void TfrxDesigner::SetModified(bool value)
{
    if (FModified == value)
        return;
    FModified = value;
    emit ModifiedChanged(value);
}

// Counts the tabs: one per report page and a single one for the data pages, if there are any.
int TfrxDesigner::PageCount() const
{
    if (!FReport)
        return 0;
    return int(FReport->Pages().size() + (FReport->DataPages().empty() ? 0 : 1));
}

// Maps the tab index to a page. Indexes below the number of report pages mean those pages; the
// next one means the first data page. With two report pages, 0 and 1 are pages and 2 is the data
// tab. Null without a report or when no such page exists.
TfrxComponent* TfrxDesigner::CurrentPage() const
{
    if (!FReport)
        return nullptr;
    const auto pages = FReport->Pages();
    if (FPageIndex < int(pages.size()))
        return pages[FPageIndex];
    const auto data = FReport->DataPages();
    return data.empty() ? nullptr : data.front();
}

bool TfrxDesigner::IsDataPageShown() const
{
    const TfrxComponent* page = CurrentPage();
    return page && page->ClassName == sDataPage;
}

// Accepts any index and brings it into range. The selection and the insert band belong to the page
// being left, so both are dropped.
void TfrxDesigner::SetPageIndex(int index)
{
    index = std::clamp(index, 0, std::max(0, PageCount() - 1));
    FPageIndex = index;
    FSelection.clear();
    FInsertBand = nullptr;
    if (FTabs->currentIndex() != index) {
        // FPageIndex is already set, and the blocked signal keeps the tab bar from calling back
        // while the page is being changed.
        const QSignalBlocker block(FTabs);
        FTabs->setCurrentIndex(index);
    }
    RefreshInspector();
    FCanvas->UpdateSize();
    UpdateActions();
    emit SelectionChanged();
}

// Signals stay blocked throughout, as removing and adding tabs moves the bar's current index and
// would otherwise switch pages. The data tab goes last, which is the position CurrentPage expects.
void TfrxDesigner::RebuildTabs()
{
    const QSignalBlocker block(FTabs);
    while (FTabs->count())
        FTabs->removeTab(0);
    if (FReport) {
        for (TfrxComponent* page : FReport->Pages())
            FTabs->addTab(page->Name().isEmpty() ? QStringLiteral("Page") : page->Name());
        if (!FReport->DataPages().empty())
            FTabs->addTab(QStringLiteral("Data"));
    }
    FTabs->setCurrentIndex(FPageIndex);
}

// Replaces the selection and remembers the band of the last object that has one as the place for
// later inserts. An empty list leaves FInsertBand as it was, so a band clicked earlier still
// counts.
void TfrxDesigner::Select(const QList<TfrxComponent*>& objects)
{
    FSelection = objects;
    for (TfrxComponent* s : objects)
        if (frxIsBand(s->ClassName))
            FInsertBand = s;
        else if (s->Parent && frxIsBand(s->Parent->ClassName))
            FInsertBand = s->Parent;
    RefreshInspector();
    UpdateActions();
    FCanvas->update();
    emit SelectionChanged();
}

// On a report page this takes the objects inside the bands but not the bands themselves; on the
// data page, the components lying directly on it.
void TfrxDesigner::SelectAll()
{
    TfrxComponent* page = CurrentPage();
    if (!page)
        return;
    QList<TfrxComponent*> all;
    for (const auto& o : page->Objects) {
        if (frxIsBand(o->ClassName)) {
            for (const auto& v : o->Objects)
                all << v.get();
        } else if (IsDataPageShown()) {
            all << o.get();
        }
    }
    Select(all);
}

// Finds the band that new or pasted objects go to: the band of the first selected object that has
// one, then the remembered band if it is on the shown page, then the first band in the page's own
// list. Null on the data page and on a page without bands.
TfrxComponent* TfrxDesigner::TargetBand() const
{
    TfrxComponent* page = CurrentPage();
    if (!page || IsDataPageShown())
        return nullptr;
    for (TfrxComponent* s : FSelection) {
        if (frxIsBand(s->ClassName))
            return s;
        if (s->Parent && frxIsBand(s->Parent->ClassName))
            return s->Parent;
    }
    // This reads through FInsertBand, so code that removes components or reloads the report must
    // clear it first.
    if (FInsertBand && FInsertBand->Parent == page)
        return FInsertBand;
    for (const auto& o : page->Objects)
        if (frxIsBand(o->ClassName))
            return o.get();
    return nullptr;
}

// The position is relative to the band's top left corner, as the canvas gets it from ToBand.
// InsertObject uses it for Left and Top.
void TfrxDesigner::SetInsertPoint(TfrxComponent* band, QPointF position)
{
    FInsertBand = band;
    FInsertPoint = position;
}

// Rounds to the nearest multiple of the grid step, halves away from zero: with a step of 4, 9
// gives 8 and 10 gives 12. With snapping off the value comes back unchanged.
double TfrxDesigner::Snap(double value) const
{
    if (!FSnapToGrid || FGridSize <= 0)
        return value;
    return std::round(value / FGridSize) * FGridSize;
}

void TfrxDesigner::SetGridSize(double value)
{
    // A step under one pixel is raised to 1, so the divisions by the step stay defined.
    FGridSize = std::max(1.0, value);
    FCanvas->update();
}

// Gives each band its Top from the ones above it, leaving room for a caption strip over each. With
// a strip of C pixels, two bands of 20 px get the Tops C and 2C + 20. The order in the page's
// Objects list is not changed.
void TfrxDesigner::StackBands(TfrxComponent& page)
{
    std::vector<TfrxComponent*> bands;
    for (const auto& o : page.Objects)
        if (frxIsBand(o->ClassName))
            bands.push_back(o.get());
    const QStringList& order = frxBandClasses();
    // The sort is stable, so bands of one class keep the order they have in the page.
    std::stable_sort(bands.begin(), bands.end(), [&](TfrxComponent* a, TfrxComponent* b) {
        return order.indexOf(a->ClassName) < order.indexOf(b->ClassName);
    });
    double y = 0;
    for (TfrxComponent* band : bands) {
        y += TfrxDesignerCanvas::CaptionHeight;
        // A band already in place is not written to. That keeps the report's bytes equal where
        // nothing moved, which the comparisons with a snapshot rely on.
        if (std::fabs(band->Top() - y) > 0.001)
            band->SetPropFloat(QStringLiteral("Top"), y);
        y += band->Height();
    }
}

// Tries 1, 2, 3 and so on until no component of the report has the name, so gaps are filled: with
// Memo1 and Memo3 present, Memo gives Memo2.
QString TfrxDesigner::UniqueName(const QString& base) const
{
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!FReport || !FReport->FindObject(name))
            return name;
    }
}

// ---- snapshots

void TfrxDesigner::Snapshot()
{
    // Must run before the tree is altered and needs a report. The whole report is stored; over the
    // limit the oldest state is dropped, and a new edit ends the chance to redo.
    FUndo.push_back(FReport->SaveToBytes());
    if (FUndo.size() > UndoLimit)
        FUndo.erase(FUndo.begin());
    FRedo.clear();
}

// For edits made to the tree from outside: BeginChange stores the state before them, EndChange
// refreshes the views after them.
void TfrxDesigner::BeginChange()
{
    if (FReport)
        Snapshot();
}

void TfrxDesigner::EndChange()
{
    Changes();
}

// The common end of an edit. Bands are restacked first, because the inspector and the canvas read
// the positions that come out of it.
void TfrxDesigner::Changes()
{
    if (TfrxComponent* page = CurrentPage(); page && !IsDataPageShown())
        StackBands(*page);
    SetModified(true);
    RefreshInspector();
    FCanvas->UpdateSize();
    UpdateActions();
    emit Changed();
}

// Keeps the state at the press aside without touching the undo list, since the press may turn out
// to be a plain click. While FDragging is set, moving and resizing take no snapshots.
void TfrxDesigner::BeginDrag()
{
    if (!FReport)
        return;
    FDragStart = FReport->SaveToBytes();
    FDragging = true;
}

// Turns all steps of a drag into one undo entry, the state kept by BeginDrag. Does nothing when no
// drag is open.
void TfrxDesigner::EndDrag()
{
    if (!FDragging)
        return;
    FDragging = false;
    // Done before the comparison, so that a change of band alone also counts as an edit.
    MoveDraggedIntoBands();
    // A click without movement ends here: no undo entry, no modified flag, and the redo list is
    // kept.
    if (FReport->SaveToBytes() == FDragStart)
        return;
    FUndo.push_back(FDragStart);
    if (FUndo.size() > UndoLimit)
        FUndo.erase(FUndo.begin());
    FRedo.clear();
    FDragStart.clear();
    Changes();
}

// Each dragged object goes to the band of the page under its middle, a band's caption
// counting as the band's; past every band it stays in its own, at its top at the least.
void TfrxDesigner::MoveDraggedIntoBands()
{
    TfrxComponent* page = CurrentPage();
    if (!page || IsDataPageShown())
        return;
    // Finds the band whose caption or body covers a height measured from the top of the content
    // area. The lower edge belongs to the next band's caption.
    const auto bandAt = [page](double y) -> TfrxComponent* {
        for (const auto& band : page->Objects)
            if (frxIsBand(band->ClassName) &&
                band->Top() - TfrxDesignerCanvas::CaptionHeight <= y &&
                y < band->Top() + band->Height())
                return band.get();
        return nullptr;
    };
    for (TfrxComponent* s : FSelection) {
        TfrxComponent* from = s->Parent;
        if (frxIsBand(s->ClassName) || !from || !frxIsBand(from->ClassName) || from->Parent != page)
            continue;
        // The height on the page, needed because Top is relative to the band. An object at Top -40
        // in a band at 100 lies at 60; put into a band at 50 it gets Top 10.
        const double y = from->Top() + s->Top();
        TfrxComponent* to = bandAt(y + s->Height() / 2);
        if (to && to != from) {
            auto it =
                std::find_if(from->Objects.begin(), from->Objects.end(),
                             [s](const std::unique_ptr<TfrxComponent>& o) { return o.get() == s; });
            if (it == from->Objects.end())
                continue;
            // Only the owning pointer changes hands. The component stays at its address, so s and
            // the entry in FSelection remain valid.
            std::unique_ptr<TfrxComponent> moved = std::move(*it);
            from->Objects.erase(it);
            moved->Parent = to;
            to->Objects.push_back(std::move(moved));
            // An object whose upper edge lies in the caption strip would get a negative Top, so it
            // is set to the band's top.
            s->SetPropFloat(QStringLiteral("Top"), std::max(0.0, y - to->Top()));
        } else if (s->Top() < 0) {
            s->SetPropFloat(QStringLiteral("Top"), 0);
        }
    }
}

QStringList TfrxDesigner::SelectionNames() const
{
    QStringList names;
    for (TfrxComponent* s : FSelection)
        names << s->Name();
    return names;
}

// Names that are empty or no longer in the report are passed over, so the new selection may be
// shorter than the list.
void TfrxDesigner::SelectNames(const QStringList& names)
{
    QList<TfrxComponent*> objects;
    for (const QString& n : names)
        if (TfrxComponent* o = n.isEmpty() ? nullptr : FReport->FindObject(n))
            objects << o;
    Select(objects);
}

// Loads a stored state and treats it like a reloaded report. The names are read first, while the
// selected components still exist. The result counts as modified, also when undo leads back to the
// state last saved.
void TfrxDesigner::Restore(const QByteArray& xml)
{
    const QStringList names = SelectionNames();
    FReport->LoadFromBytes(xml);
    RebuildTabs();
    ReportReloaded();
    SelectNames(names);
    SetModified(true);
    emit Changed();
}

// The present state moves to the redo list before the last undo entry is loaded; Redo does the
// same the other way round. Neither uses Snapshot, which would empty the redo list.
void TfrxDesigner::Undo()
{
    if (!FReport || FUndo.empty())
        return;
    FRedo.push_back(FReport->SaveToBytes());
    const QByteArray xml = FUndo.back();
    FUndo.pop_back();
    Restore(xml);
}

void TfrxDesigner::Redo()
{
    if (!FReport || FRedo.empty())
        return;
    // Pushed directly, so the remaining redo entries survive and several steps can be redone in a
    // row.
    FUndo.push_back(FReport->SaveToBytes());
    const QByteArray xml = FRedo.back();
    FRedo.pop_back();
    Restore(xml);
}

// ---- commands

TfrxComponent* TfrxDesigner::InsertBand(const QString& className)
{
    // Works on report pages only and returns null for a class that is not a band.
    TfrxComponent* page = CurrentPage();
    if (!page || IsDataPageShown() || !frxIsBand(className))
        return nullptr;
    Snapshot();
    TfrxComponent* band = page->AddObject(className, UniqueName(BaseName(className)));
    band->SetPropFloat(QStringLiteral("Height"), NewBandHeight);
    // Puts the band in its place by class before it is selected, so the signal sent by Select
    // finds the final position.
    StackBands(*page);
    Select({band});
    Changes();
    return band;
}

// Adds an object to the target band at the last insert point and selects it. Returns null, with
// nothing changed, when there is no band to take it.
TfrxComponent* TfrxDesigner::InsertObject(const QString& className)
{
    TfrxComponent* band = TargetBand();
    if (!band)
        return nullptr;
    Snapshot();
    TfrxComponent* o = band->AddObject(className, UniqueName(BaseName(className)));
    // Negative coordinates are cut to 0 before snapping, so the object does not start left of or
    // above the band.
    const QPointF at(Snap(std::max(0.0, FInsertPoint.x())), Snap(std::max(0.0, FInsertPoint.y())));
    o->SetPropFloat(QStringLiteral("Left"), at.x());
    o->SetPropFloat(QStringLiteral("Top"), at.y());
    // A line gets a width but no height, which draws it level, since PaintObject runs it from the
    // top left to the bottom right corner.
    if (className == QLatin1String("TfrxLineView")) {
        o->SetPropFloat(QStringLiteral("Width"), 100);
        o->SetProp(QStringLiteral("Frame.Typ"), QStringLiteral("1"));
    } else if (className == QLatin1String("TfrxPictureView")) {
        o->SetPropFloat(QStringLiteral("Width"), 64);
        o->SetPropFloat(QStringLiteral("Height"), 64);
    } else {
        o->SetPropFloat(QStringLiteral("Width"), 100);
        o->SetPropFloat(QStringLiteral("Height"), 18);
    }
    if (className == sMemo)
        o->SetProp(QStringLiteral("Text"), QStringLiteral("Memo"));
    // A band grows to hold what is put into it.
    const double bottom = o->Top() + o->Height();
    // An object 18 high at Top 8 ends at 26, so a band of 20 becomes 26 high. A band is not made
    // smaller here.
    if (bottom > band->Height())
        band->SetPropFloat(QStringLiteral("Height"), bottom);
    Select({o});
    Changes();
    return o;
}

// Makes a memo that shows a field or variable. The text is set after InsertObject, whose snapshot
// was taken before the memo existed, so a single undo removes both.
TfrxComponent* TfrxDesigner::DropField(const QString& dataSet, const QString& field, TfrxComponent* band,
                                       QPointF position)
{
    if (!band || !frxIsBand(band->ClassName) || field.isEmpty())
        return nullptr;
    FInsertBand = band;
    FInsertPoint = position;
    TfrxComponent* memo = InsertObject(sMemo);
    if (!memo)
        return nullptr;
    // Customers and NAME give [Customers."NAME"]; a variable comes without a dataset, so Page#
    // gives [Page#].
    QString text = dataSet.isEmpty() ? QStringLiteral("[%1]").arg(field)
                                     : QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
    memo->SetProp(QStringLiteral("Text"), text);
    RefreshInspector();
    FCanvas->update();
    return memo;
}

// Shifts the selected objects by the given distance and leaves selected bands out, as their place
// follows from StackBands. During a drag only the canvas is redrawn; the rest waits for EndDrag.
void TfrxDesigner::MoveSelection(double dx, double dy, bool snap)
{
    if (FSelection.isEmpty() || (dx == 0 && dy == 0))
        return;
    if (!FDragging)
        Snapshot();
    for (TfrxComponent* s : FSelection) {
        if (frxIsBand(s->ClassName))
            continue;
        double left = s->Left() + dx, top = s->Top() + dy;
        if (snap) {
            left = Snap(left);
            top = Snap(top);
        }
        // A drag may carry an object up into the bands above its own, to the page's top.
        const TfrxComponent* band = s->Parent;
        // Top is relative to the band, so an object in a band at 60 may reach -60 while dragged,
        // which is the top of the content area. Outside a drag the limit is 0.
        const double least = FDragging && band && frxIsBand(band->ClassName) ? -band->Top() : 0.0;
        s->SetPropFloat(QStringLiteral("Left"), std::max(0.0, left));
        s->SetPropFloat(QStringLiteral("Top"), std::max(least, top));
    }
    if (FDragging) {
        FCanvas->update();
        return;
    }
    Changes();
}

// Changes width and height of objects but only the height of bands, whose width follows from the
// page.
void TfrxDesigner::ResizeSelection(double dw, double dh, bool snap)
{
    if (FSelection.isEmpty() || (dw == 0 && dh == 0))
        return;
    if (!FDragging)
        Snapshot();
    // The smallest size left to an object: one grid step while snapping, otherwise one pixel. A
    // band may shrink to height 0.
    const double least = snap && FSnapToGrid ? FGridSize : 1;
    for (TfrxComponent* s : FSelection) {
        const bool band = frxIsBand(s->ClassName);
        double w = s->Width() + dw, h = s->Height() + dh;
        if (snap) {
            // Takes the distance between the two snapped edges, which makes the size a whole
            // number of steps. With a step of 4, Left 6 and a new width of 24, the edges 6 and 30
            // snap to 8 and 32, so the width stays 24.
            w = Snap(s->Left() + w) - Snap(s->Left());
            h = band ? Snap(h) : Snap(s->Top() + h) - Snap(s->Top());
        }
        if (!band)
            s->SetPropFloat(QStringLiteral("Width"), std::max(least, w));
        s->SetPropFloat(QStringLiteral("Height"), std::max(band ? 0.0 : least, h));
    }
    // Bands are restacked during the drag already, so the ones below follow the edge being pulled;
    // the undo entry comes from EndDrag.
    if (FDragging) {
        if (TfrxComponent* page = CurrentPage())
            StackBands(*page);
        FCanvas->UpdateSize();
        return;
    }
    Changes();
}

// Sets one property as an undo step of its own. A value equal to the present one makes no step.
void TfrxDesigner::SetObjectProp(TfrxComponent* object, const QString& name, const QString& value)
{
    if (!object || object->Prop(name) == value)
        return;
    Snapshot();
    // Names must be filled and unique, because undo and the inspector find components by them. A
    // refused name takes its snapshot back, and the refresh puts the old name into the grid again.
    if (name == QLatin1String("Name") && (value.isEmpty() || FReport->FindObject(value))) {
        FUndo.pop_back();
        RefreshInspector();
        return;
    }
    object->SetProp(name, value);
    Changes();
}

// Removes the selected objects and bands; a band takes the objects in it along.
void TfrxDesigner::DeleteSelection()
{
    if (FSelection.isEmpty())
        return;
    Snapshot();
    const QList<TfrxComponent*> gone = FSelection;
    // Selection and insert band are emptied before the removal, since either may point to a
    // component that is about to go and later calls read both.
    FSelection.clear();
    FInsertBand = nullptr;
    for (TfrxComponent* s : gone)
        if (s->Parent)
            s->Parent->RemoveObject(s);
    Select({});
    Changes();
}

// Adds a report page with the default settings and shows it.
void TfrxDesigner::NewPage()
{
    if (!FReport)
        return;
    Snapshot();
    // Report pages go after the last report page.
    TfrxComponent& root = FReport->Root();
    auto page = std::make_unique<TfrxComponent>();
    page->ClassName = sReportPage;
    page->Parent = &root;
    page->SetProp(QStringLiteral("Name"), UniqueName(QStringLiteral("Page")));
    TfrxPageSettings().Apply(*page);
    // The new page is put right after the last report page in the root's list, so components that
    // follow there keep their places behind it. Without a report page it goes to the end.
    const auto pages = FReport->Pages();
    auto at = root.Objects.end();
    if (!pages.empty())
        at = std::find_if(root.Objects.begin(), root.Objects.end(),
                          [&](const auto& o) { return o.get() == pages.back(); }) + 1;
    root.Objects.insert(at, std::move(page));
    // The new page is the last of the report pages. The index is set first because RebuildTabs
    // selects the tab it names.
    FPageIndex = int(FReport->Pages().size()) - 1;
    RebuildTabs();
    SetPageIndex(FPageIndex);
    Changes();
}

// Refuses the data page and the last report page that is left.
void TfrxDesigner::DeletePage()
{
    TfrxComponent* page = CurrentPage();
    if (!page || IsDataPageShown() || FReport->Pages().size() < 2)
        return;
    Snapshot();
    FSelection.clear();
    FInsertBand = nullptr;
    FReport->Root().RemoveObject(page);
    RebuildTabs();
    // Shows the page before the deleted one, or the new first page when the first was deleted.
    SetPageIndex(std::max(0, FPageIndex - 1));
    Changes();
}

// True when the page was really changed; false after Cancel, on the data page, and when OK brought
// nothing new.
bool TfrxDesigner::EditPageSettings()
{
    TfrxComponent* page = CurrentPage();
    if (!page || IsDataPageShown())
        return false;
    TfrxPageSettings settings;
    settings.Read(*page);
    // The dialog works on a copy of the settings, so the page stays as it is until Apply.
    const auto& run = frxDesignerDialogs().PageSettings;
    if (!(run ? run(settings) : RunPageSettingsDialog(this, settings)))
        return false;
    Snapshot();
    settings.Apply(*page);
    // The last undo entry is the report as it was before Apply. Equal bytes mean no change, and
    // the entry is taken back so that undo has no empty step.
    if (FReport->SaveToBytes() == FUndo.back()) {
        FUndo.pop_back();
        return false;
    }
    Changes();
    return true;
}

// Follows the same steps as EditPageSettings, but writes to the root component of the report.
bool TfrxDesigner::EditReportOptions()
{
    if (!FReport)
        return false;
    TfrxComponent& root = FReport->Root();
    TfrxReportOptions options;
    options.DoublePass = FReport->DoublePass();
    options.Name = root.Prop(QStringLiteral("ReportOptions.Name"));
    options.Description = root.Prop(QStringLiteral("ReportOptions.Description.Text"));
    const auto& run = frxDesignerDialogs().ReportOptions;
    if (!(run ? run(options) : RunReportOptionsDialog(this, options)))
        return false;
    Snapshot();
    FReport->SetDoublePass(options.DoublePass);
    root.SetProp(QStringLiteral("ReportOptions.Name"), options.Name);
    root.SetProp(QStringLiteral("ReportOptions.Description.Text"), options.Description);
    if (FReport->SaveToBytes() == FUndo.back()) {
        FUndo.pop_back();
        return false;
    }
    Changes();
    return true;
}

// ---- clipboard

QByteArray TfrxDesigner::SelectionXML() const
{
    // Builds a small report that holds copies of the selected objects directly under its root.
    // Bands are left out; if nothing else is selected the answer is empty.
    TfrxReport copy;
    for (TfrxComponent* s : FSelection)
        if (!frxIsBand(s->ClassName))
            copy.Root().Objects.push_back(Clone(*s, &copy.Root()));
    if (copy.Root().Objects.empty())
        return {};
    return copy.SaveToBytes();
}

// Puts the views found in xml into the target band and selects them. False, with the report
// unchanged, when there is no band, the text is not a report or it holds no view.
bool TfrxDesigner::PasteXML(const QByteArray& xml)
{
    TfrxComponent* band = TargetBand();
    if (!band || xml.isEmpty())
        return false;
    TfrxReport pasted;
    // Paste hands over whatever text is on the clipboard, so a failed load is an ordinary case and
    // not an error to show.
    try {
        pasted.LoadFromBytes(xml);
    } catch (const EfrxLoadError&) {
        return false;
    }
    std::vector<std::unique_ptr<TfrxComponent>> views;
    // Moves the views out of the temporary report and leaves anything else, such as bands or data
    // components, behind to go with it.
    for (auto& o : pasted.Root().Objects)
        if (IsView(o->ClassName))
            views.push_back(std::move(o));
    if (views.empty())
        return false;
    Snapshot();
    QList<TfrxComponent*> added;
    for (auto& v : views) {
        v->Parent = band;
        // Names inside stay unique too.
        std::vector<TfrxComponent*> named{v.get()};
        v->ForEach([&](TfrxComponent& c) {
            if (&c != v.get())
                named.push_back(&c);
        });
        TfrxComponent* raw = v.get();
        band->Objects.push_back(std::move(v));
        for (TfrxComponent* c : named)
            if (c->HasProp(QStringLiteral("Name"))) {
                const QString name = c->Name();
                // The component is already in the report here, so a count of 1 is itself and 2 or
                // more is a clash. Pasting Memo1 beside its original counts 2 and renames the new
                // one to the first free name, for example Memo2.
                int uses = 0;
                FReport->Root().ForEach([&](TfrxComponent& other) { uses += other.Name() == name; });
                if (name.isEmpty() || uses > 1)
                    c->SetProp(QStringLiteral("Name"), UniqueName(BaseName(c->ClassName)));
            }
        added << raw;
    }
    Select(added);
    Changes();
    return true;
}

// The objects travel as XML text, which Paste reads back. An empty result leaves the clipboard's
// present contents alone.
void TfrxDesigner::CopySelection()
{
    const QByteArray xml = SelectionXML();
    if (xml.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(xml));
    // The clipboard takes over the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// Copies and then deletes. With only bands selected there is nothing to copy, and nothing is
// deleted either.
void TfrxDesigner::CutSelection()
{
    const QByteArray xml = SelectionXML();
    if (xml.isEmpty())
        return;
    CopySelection();
    QList<TfrxComponent*> views;
    for (TfrxComponent* s : FSelection)
        if (!frxIsBand(s->ClassName))
            views << s;
    // Bands are taken out of the selection first, because DeleteSelection would remove them too
    // although they were not copied.
    FSelection = views;
    DeleteSelection();
}

bool TfrxDesigner::Paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && PasteXML(data->text().toUtf8());
}

// ---- keys

bool TfrxDesigner::ArrowKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The direction alone; the length of the step is multiplied in below. Returning false hands
    // other keys back to the canvas.
    double dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    // A grid step; with Ctrl one pixel without snapping; with Shift the size changes.
    const bool fine = modifiers & Qt::ControlModifier;
    // With a grid of 4, Right moves by 4 and Ctrl+Right by 1; Shift+Right widens by 4 and
    // Ctrl+Shift+Right by 1.
    const double step = fine ? 1 : FGridSize;
    if (modifiers & Qt::ShiftModifier)
        ResizeSelection(dx * step, dy * step, !fine);
    else
        MoveSelection(dx * step, dy * step, !fine);
    return true;
}

// ---- inspector and data tree

namespace {

// One line of the inspector: the property it edits, its caption, the editor, and the value shown
// while the property is missing.
struct TInspectorRow {
    const char* Prop;
    const char* Caption;
    TEditKind Kind;
    // Text as it would stand in the report. InspectorEdited compares against it, so the spelling
    // must match what that method produces, such as "True" or "-13".
    const char* Default;
};

// The rows shown per kind of object.
const TInspectorRow CommonRows[] = {{"Name", "Name", ekText, ""}};
// For objects other than bands; a band's place follows from StackBands and its width from the
// page.
const TInspectorRow GeometryRows[] = {{"Left", "Left", ekSpin, "0"},
                                      {"Top", "Top", ekSpin, "0"},
                                      {"Width", "Width", ekSpin, "0"},
                                      {"Height", "Height", ekSpin, "0"}};
const TInspectorRow MemoRows[] = {{"Text", "Text", ekText, ""},
                                  {"Font.Name", "Font name", ekText, "Arial"},
                                  {"Font.Height", "Font height", ekSpin, "-13"},
                                  {"Font.Style", "Font style", ekSpin, "0"},
                                  {"Font.Color", "Font colour", ekSpin, "0"},
                                  {"HAlign", "Horizontal align", ekComboBox, ""},
                                  {"VAlign", "Vertical align", ekComboBox, ""},
                                  {"Frame.Typ", "Frame", ekSpin, "0"},
                                  {"Color", "Fill colour", ekText, ""},
                                  {"WordWrap", "Word wrap", ekCheckBox, "True"},
                                  {"AutoWidth", "Auto width", ekCheckBox, "False"},
                                  {"StretchMode", "Stretch mode", ekComboBox, ""},
                                  {"DisplayFormat.Kind", "Display format", ekComboBox, ""},
                                  {"DisplayFormat.FormatStr", "Format string", ekText, ""},
                                  {"HideZeros", "Hide zeros", ekCheckBox, "False"}};
const TInspectorRow BandRows[] = {{"Height", "Height", ekSpin, "0"},
                                  {"DataSet", "Dataset", ekComboBox, ""},
                                  {"Condition", "Condition", ekText, ""},
                                  {"Filter", "Filter", ekText, ""},
                                  {"Columns", "Columns", ekSpin, "0"}};

} // namespace

// Builds the rows anew for the single selected object. With nothing or several objects selected
// the grid stays empty.
void TfrxDesigner::RefreshInspector()
{
    // Marks the filling of the grid, so that an edit reported during it is not taken for one by
    // the user.
    FRefreshingInspector = true;
    FInspector->BeginUpdate();
    FInspector->ClearRows();
    TfrxComponent* o = FSelection.size() == 1 ? FSelection.first() : nullptr;
    if (o) {
        TcxVerticalGridRow* category = FInspector->AddCategory(QStringLiteral("cObject"), o->ClassName);
        const auto addRows = [&](const auto& rows) {
            for (const TInspectorRow& r : rows) {
                TEditProperties p;
                p.Kind = r.Kind;
                const QString prop = QString::fromLatin1(r.Prop);
                if (r.Kind == ekSpin) {
                    p.MinValue = -100000;
                    p.MaxValue = 100000;
                    // The properties named here take whole numbers; sizes and positions may have
                    // decimals.
                    p.FloatValue = prop != QLatin1String("Font.Height") && prop != QLatin1String("Font.Style")
                                   && prop != QLatin1String("Frame.Typ") && prop != QLatin1String("Columns")
                                   && prop != QLatin1String("Font.Color");
                }
                // The empty first line of these lists stands for a property that is not set.
                if (prop == QLatin1String("HAlign"))
                    p.Items = {QString(), QStringLiteral("haLeft"), QStringLiteral("haRight"), QStringLiteral("haCenter"),
                               QStringLiteral("haBlock")};
                else if (prop == QLatin1String("VAlign"))
                    p.Items = {QString(), QStringLiteral("vaTop"), QStringLiteral("vaBottom"), QStringLiteral("vaCenter")};
                else if (prop == QLatin1String("DisplayFormat.Kind"))
                    p.Items = {QString(), QStringLiteral("fkText"), QStringLiteral("fkNumeric"),
                               QStringLiteral("fkDateTime"), QStringLiteral("fkBoolean")};
                else if (prop == QLatin1String("StretchMode"))
                    p.Items = {QString(), QStringLiteral("smDontStretch"), QStringLiteral("smActualHeight"),
                               QStringLiteral("smMaxHeight")};
                else if (prop == QLatin1String("DataSet")) {
                    // Offers the named components of the data pages except databases, which supply
                    // no rows themselves.
                    p.Items << QString();
                    if (FReport)
                        for (TfrxComponent* data : FReport->DataPages())
                            for (const auto& d : data->Objects)
                                if (!d->Name().isEmpty() && d->ClassName != QLatin1String("TfrxFIBDatabase"))
                                    p.Items << d->Name();
                }
                if (r.Kind == ekComboBox)
                    p.ImmediatePost = true;
                TcxVerticalGridRow* row = FInspector->AddEditorRow(prop, QString::fromLatin1(r.Caption), category, p);
                // A missing property shows its default from the table, so the grid also tells what
                // applies without an entry.
                const QString value = o->Prop(prop, QString::fromLatin1(r.Default));
                if (r.Kind == ekSpin)
                    row->SetValue(value.toDouble());
                else if (r.Kind == ekCheckBox)
                    row->SetValue(value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
                else
                    row->SetValue(value);
            }
        };
        addRows(CommonRows);
        if (frxIsBand(o->ClassName)) {
            addRows(BandRows);
        } else {
            addRows(GeometryRows);
            if (o->ClassName == sMemo || o->ClassName == QLatin1String("TfrxSysMemoView"))
                addRows(MemoRows);
        }
        FInspector->FullExpand();
    }
    FInspector->EndUpdate();
    FRefreshingInspector = false;
}

// Turns the editor's value into the text stored in the report and sets it through SetObjectProp,
// which makes it undoable.
void TfrxDesigner::InspectorEdited(const QString& prop, const QVariant& value)
{
    if (FRefreshingInspector || FSelection.size() != 1)
        return;
    TfrxComponent* o = FSelection.first();
    QString text;
    const TcxVerticalGridRow* row = FInspector->RowByName(prop);
    if (row && row->Properties.Kind == ekComboBox && value.typeId() == QMetaType::Int)
        // A list's editor answers the chosen line.
        text = row->Properties.Items.value(value.toInt());
    else if (value.typeId() == QMetaType::Bool)
        text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int) {
        const double d = value.toDouble();
        // Whole numbers are written without decimals: 12.0 becomes 12, while 12.5 stays 12.5.
        text = d == std::floor(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    } else
        text = value.toString();
    // Defaults are not written.
    const auto isDefault = [&](const auto& table) {
        for (const TInspectorRow& r : table)
            if (prop == QLatin1String(r.Prop))
                return text == QLatin1String(r.Default);
        return false;
    };
    // The tables are searched by property name, not by the kind of object, so a property listed in
    // several of them needs the same default in each. The name is left out of the test, as it has
    // no default to fall back on.
    const bool def = prop != QLatin1String("Name") && (isDefault(GeometryRows) || isDefault(MemoRows) || isDefault(BandRows));
    // Called from the grid's commit: the grid rows are rebuilt only after it returns.
    const QString name = o->Name();
    // Runs after control is back in the event loop. The object is looked up again by its name, as
    // it may be gone or no longer the only one selected by then; in that case the edit is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, name, prop, text, def] {
            TfrxComponent* object = FReport && !name.isEmpty() ? FReport->FindObject(name) : nullptr;
            if (object && FSelection.size() == 1 && FSelection.first() == object)
                SetObjectProp(object, prop, def ? QString() : text);
        },
        Qt::QueuedConnection);
}

// Fills the tree that fields are dragged from. The texts under UserRole have the form that
// dropEvent splits: dataset, line break, field.
void TfrxDesigner::RefreshDataTree()
{
    FDataTree->clear();
    if (!FReport)
        return;
    auto* datasets = new QTreeWidgetItem(FDataTree, {QStringLiteral("Datasets")});
    for (TfrxComponent* page : FReport->DataPages())
        for (const auto& d : page->Objects) {
            if (d->ClassName == QLatin1String("TfrxFIBDatabase"))
                continue;
            // The user name is preferred and goes into the dropped expression as well; the
            // component's name stands in when there is none.
            const QString user = d->Prop(QStringLiteral("UserName"), d->Name());
            auto* item = new QTreeWidgetItem(datasets, {user});
            // Each alias line has the form NAME=NAME; the pattern splits at CR, LF or both
            // together and skips empty lines.
            for (const QString& line : d->Prop(QStringLiteral("FieldAliases.Text")).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
                const QString field = line.section(QLatin1Char('='), 0, 0).trimmed();
                if (field.isEmpty())
                    continue;
                auto* f = new QTreeWidgetItem(item, {field});
                f->setData(0, Qt::UserRole, user + QLatin1Char('\n') + field);
            }
        }
    auto* variables = new QTreeWidgetItem(FDataTree, {QStringLiteral("Variables")});
    for (const char* v : {"Date", "Time", "Page", "Page#", "TotalPages#", "Line#"}) {
        // The empty part before the line break marks a variable, so DropField writes [Date]
        // without a dataset.
        auto* item = new QTreeWidgetItem(variables, {QString::fromLatin1(v)});
        item->setData(0, Qt::UserRole, QStringLiteral("\n") + QString::fromLatin1(v));
    }
    FDataTree->expandAll();
}

namespace {

// Side of the square handles in pixels. OnHandle adds 2 on each side, which makes the area to hit
// 10 by 10.
constexpr double HandleSize = 6;
// Below this distance a press and release is a click, not a drag.
constexpr double DragStart = 3;

// Page sizes are stored in millimetres, positions and sizes of objects in pixels; this factor
// joins the two.
double PageWidthPx(const TfrxComponent& page)
{
    return page.PropFloat(QStringLiteral("PaperWidth"), 210) * frxMmToPx;
}

double PageHeightPx(const TfrxComponent& page)
{
    return page.PropFloat(QStringLiteral("PaperHeight"), 297) * frxMmToPx;
}

// The page's height on screen: the paper, or the stacked bands when they reach further.
double SurfaceHeight(const TfrxComponent& page)
{
    // Starts with the paper's height and grows for bands that end lower, with 20 pixels to spare
    // under the last one. Without this, the objects in such bands could not be reached.
    double bottom = PageHeightPx(page);
    const double top = page.PropFloat(QStringLiteral("TopMargin"), 10) * frxMmToPx;
    for (const auto& band : page.Objects)
        if (frxIsBand(band->ClassName))
            bottom = std::max(bottom, top + band->Top() + band->Height() + 20);
    return bottom;
}

} // namespace

// The data tree offers its drags under this type, and the canvas accepts no other.
const char* const TfrxDesignerCanvas::FieldMimeType = "application/x-harlock-report-field";

// The canvas paints and handles input only; report, selection and grid settings are asked from the
// designer each time.
TfrxDesignerCanvas::TfrxDesignerCanvas(TfrxDesigner* designer) : QWidget(designer), FDesigner(designer)
{
    setObjectName(QStringLiteral("frxDesignerCanvas"));
    setAcceptDrops(true);
    // The arrow keys arrive only when the canvas can have the focus.
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves without a pressed button, which the change of the cursor over the
    // handle needs.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
    setPalette(p);
}

// Page size plus the grey border on both sides; a fixed size when there is no report page to
// measure.
QSize TfrxDesignerCanvas::sizeHint() const
{
    const TfrxComponent* page = FDesigner->CurrentPage();
    if (!page || FDesigner->IsDataPageShown())
        return {600, 400};
    return QSize(int(PageWidthPx(*page)) + 2 * PageOffset, int(SurfaceHeight(*page)) + 2 * PageOffset);
}

// To be called after any change that may move the lower end of the bands or switch the page.
void TfrxDesignerCanvas::UpdateSize()
{
    resize(sizeHint());
    update();
}

// The point where the margins begin, in canvas pixels. Bands and their objects are measured from
// here; on the data page it is simply the corner of the white area.
QPointF TfrxDesignerCanvas::ContentOrigin() const
{
    const TfrxComponent* page = FDesigner->CurrentPage();
    if (!page || FDesigner->IsDataPageShown())
        return {double(PageOffset), double(PageOffset)};
    return {PageOffset + page->PropFloat(QStringLiteral("LeftMargin"), 10) * frxMmToPx,
            PageOffset + page->PropFloat(QStringLiteral("TopMargin"), 10) * frxMmToPx};
}

// A band fills the width between the margins. The rectangle is the body alone; the caption strip
// lies above it.
QRectF TfrxDesignerCanvas::BandRect(const TfrxComponent& band) const
{
    const TfrxComponent* page = FDesigner->CurrentPage();
    double width = 0;
    if (page)
        width = PageWidthPx(*page)
                - (page->PropFloat(QStringLiteral("LeftMargin"), 10) + page->PropFloat(QStringLiteral("RightMargin"), 10))
                      * frxMmToPx;
    const QPointF o = ContentOrigin();
    return {o.x(), o.y() + band.Top(), width, band.Height()};
}

// Keeps fonts by name, height and style, so painting and measuring do not build them again for
// each memo. A further property that alters the font would have to enter the key. The reference
// points into the cache and is meant for use before the next font is asked for.
const QFont& TfrxDesignerCanvas::MemoFont(const TfrxComponent& memo) const
{
    const QString key = memo.Prop(QStringLiteral("Font.Name")) + QLatin1Char('|') +
                        memo.Prop(QStringLiteral("Font.Height")) + QLatin1Char('|') +
                        memo.Prop(QStringLiteral("Font.Style"));
    auto font = FFonts.constFind(key);
    if (font == FFonts.constEnd())
        font = FFonts.insert(key, frxFont(memo));
    return *font;
}

// The object's rectangle in canvas pixels, shared by painting and hit tests so that both agree. It
// may have no height, as with a level line, so callers widen it or bring it into normal form.
QRectF TfrxDesignerCanvas::ObjectRect(const TfrxComponent& object) const
{
    const TfrxComponent* parent = object.Parent;
    QPointF base = ContentOrigin();
    if (parent && frxIsBand(parent->ClassName))
        base.ry() += parent->Top();
    double width = object.Width();
    // An auto-width memo is as wide as its text, as on the printed page.
    if ((object.ClassName == QLatin1String("TfrxMemoView") ||
         object.ClassName == QLatin1String("TfrxSysMemoView")) &&
        object.PropBool(QStringLiteral("AutoWidth"))) {
        const QString text = object.Prop(QStringLiteral("Text"));
        if (!text.isEmpty()) {
            // The huge rectangle keeps the text from being wrapped, so its natural width is
            // measured. A text 41.3 wide with the default gap of 2 gives 42 + 4 = 46.
            const QRectF r =
                QFontMetricsF(MemoFont(object))
                    .boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, text);
            width = std::ceil(r.width()) + 2 * object.PropFloat(QStringLiteral("GapX"), 2);
        }
    }
    return {base.x() + object.Left(), base.y() + object.Top(), width, object.Height()};
}

// Tests the bodies only; a point on a caption strip is answered by CaptionAt.
TfrxComponent* TfrxDesignerCanvas::BandAt(QPointF point) const
{
    TfrxComponent* page = FDesigner->CurrentPage();
    if (!page || FDesigner->IsDataPageShown())
        return nullptr;
    for (const auto& band : page->Objects)
        if (frxIsBand(band->ClassName) && BandRect(*band).contains(point))
            return band.get();
    return nullptr;
}

// The strip directly above the body, of the same width.
TfrxComponent* TfrxDesignerCanvas::CaptionAt(QPointF point) const
{
    TfrxComponent* page = FDesigner->CurrentPage();
    if (!page || FDesigner->IsDataPageShown())
        return nullptr;
    for (const auto& band : page->Objects)
        if (frxIsBand(band->ClassName)) {
            const QRectF r = BandRect(*band);
            if (QRectF(r.left(), r.top() - CaptionHeight, r.width(), CaptionHeight).contains(point))
                return band.get();
        }
    return nullptr;
}

// Walks bands and objects from the end, because painting goes from the start and the last one
// drawn lies on top.
TfrxComponent* TfrxDesignerCanvas::ObjectAt(QPointF point) const
{
    TfrxComponent* page = FDesigner->CurrentPage();
    if (!page)
        return nullptr;
    const auto inside = [&](const TfrxComponent& o) {
        // A line drawn backwards has a negative width or height, which normalized turns round. The
        // margin then gives a level line an area 4 pixels high.
        QRectF r = ObjectRect(o).normalized();
        // Lines are thin: a few pixels around them count.
        return r.adjusted(-2, -2, 2, 2).contains(point);
    };
    if (FDesigner->IsDataPageShown()) {
        for (auto it = page->Objects.rbegin(); it != page->Objects.rend(); ++it)
            if (inside(**it))
                return it->get();
        return nullptr;
    }
    for (auto b = page->Objects.rbegin(); b != page->Objects.rend(); ++b) {
        if (!frxIsBand((*b)->ClassName))
            continue;
        for (auto it = (*b)->Objects.rbegin(); it != (*b)->Objects.rend(); ++it)
            if (inside(**it))
                return it->get();
    }
    return nullptr;
}

// From canvas to band coordinates; above the body, as on the caption, y comes out negative.
QPointF TfrxDesignerCanvas::ToBand(const TfrxComponent& band, QPointF point) const
{
    const QRectF r = BandRect(band);
    return point - r.topLeft();
}

// Only a single selected object can be resized by its handle, and only at the bottom right corner.
bool TfrxDesignerCanvas::OnHandle(QPointF point) const
{
    const auto& selection = FDesigner->Selection();
    if (selection.size() != 1 || frxIsBand(selection.first()->ClassName))
        return false;
    const QRectF r = ObjectRect(*selection.first());
    const QRectF handle(r.right() - HandleSize / 2, r.bottom() - HandleSize / 2, HandleSize, HandleSize);
    return handle.adjusted(-2, -2, 2, 2).contains(point);
}

// Paints the paper, then the bands with their objects, and the selection last so that it lies over
// everything. The event's rectangle is used to pass over what lies outside it.
void TfrxDesignerCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const TfrxComponent* page = FDesigner->CurrentPage();
    if (!page)
        return;
    const QRectF clip = event->rect();
    const bool dataPage = FDesigner->IsDataPageShown();
    const QRectF paper = dataPage ? QRectF(PageOffset, PageOffset, width() - 2 * PageOffset, height() - 2 * PageOffset)
                                  : QRectF(PageOffset, PageOffset, PageWidthPx(*page), SurfaceHeight(*page));
    painter.fillRect(paper, Qt::white);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawRect(paper);
    if (dataPage) {
        for (const auto& o : page->Objects) {
            const QRectF r = ObjectRect(*o);
            // Components on the data page may have no size; they get a box of 96 by 40 to be seen
            // at all.
            const QRectF box = r.isEmpty() ? QRectF(r.topLeft(), QSizeF(96, 40)) : r;
            painter.setPen(QColor(0x40, 0x40, 0x90));
            painter.setBrush(QColor(0xE8, 0xEC, 0xF8));
            painter.drawRect(box);
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("%1\n%2").arg(o->Name(), o->ClassName));
        }
    } else {
        const QRectF content(ContentOrigin(), QSizeF(paper.width() - (ContentOrigin().x() - PageOffset) -
                                                          page->PropFloat(QStringLiteral("RightMargin"), 10) * frxMmToPx,
                                                      paper.bottom() - ContentOrigin().y()));
        painter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(content);
        const QFont captionFont(QStringLiteral("Liberation Sans"), 8);
        for (const auto& b : page->Objects) {
            if (!frxIsBand(b->ClassName))
                continue;
            const QRectF r = BandRect(*b);
            const QRectF caption(r.left(), r.top() - CaptionHeight, r.width(), CaptionHeight);
            // Caption and body are tested together, as either may be the part that needs painting.
            if (!clip.intersects(caption.united(r)))
                continue;
            const bool selected = FDesigner->Selection().contains(b.get());
            painter.fillRect(caption, selected ? QColor(0x9C, 0xB8, 0xE4) : QColor(0xDC, 0xE4, 0xF0));
            painter.setPen(QColor(0x30, 0x30, 0x30));
            painter.setFont(captionFont);
            painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("%1: %2").arg(frxBandCaption(b->ClassName), b->Name()));
            if (!FDesigner->ShowGrid() || FDesigner->GridSize() < 1)
                painter.fillRect(r, QColor(0xFA, 0xFA, 0xFA));
            else {
                // One dot every four grid steps, as a tiled brush anchored at the band.
                const int g = std::max(4, int(std::lround(FDesigner->GridSize() * 4)));
                // The tile is kept between paints and made again only when the grid step changes
                // its size; a new canvas has an empty one of width 0. With a step of 4 the tile is
                // 16 pixels wide.
                if (FGridTile.width() != g) {
                    FGridTile = QPixmap(g, g);
                    FGridTile.fill(QColor(0xFA, 0xFA, 0xFA));
                    QPainter tile(&FGridTile);
                    tile.setPen(QColor(0xC8, 0xC8, 0xC8));
                    tile.drawPoint(0, 0);
                }
                QBrush brush(FGridTile);
                // Moves the pattern's origin to the band's corner, so the dots keep their distance
                // to it when the band moves.
                brush.setTransform(QTransform::fromTranslate(r.left(), r.top()));
                painter.fillRect(r.intersected(clip), brush);
            }
            painter.setPen(QColor(0xA0, 0xA8, 0xB8));
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            for (const auto& o : b->Objects) {
                const QRectF orect = ObjectRect(*o);
                // The 2 pixels take in the frame's pen and also give a level line some height, as
                // a rectangle without any does not intersect.
                if (clip.intersects(orect.normalized().adjusted(-2, -2, 2, 2)))
                    PaintObject(painter, *o, orect);
            }
        }
    }
    // The selection: a frame around each object, the resize handle on a single one.
    painter.setBrush(Qt::NoBrush);
    for (const TfrxComponent* s : FDesigner->Selection()) {
        if (frxIsBand(s->ClassName))
            continue;
        const QRectF r = ObjectRect(*s).normalized();
        painter.setPen(QPen(QColor(0x20, 0x60, 0xD0), 1, Qt::DotLine));
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
        if (FDesigner->Selection().size() == 1) {
            painter.setPen(Qt::black);
            painter.setBrush(QColor(0x20, 0x60, 0xD0));
            // The four marks look alike, but OnHandle reacts to the bottom right one.
            for (const QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
                painter.drawRect(QRectF(c.x() - HandleSize / 2, c.y() - HandleSize / 2, HandleSize, HandleSize));
            painter.setBrush(Qt::NoBrush);
        }
    }
}

// Draws one object as a sketch of its print: lines, memos, rich text and pictures in their own
// way, other classes as a named frame.
void TfrxDesignerCanvas::PaintObject(QPainter& painter, const TfrxComponent& o, const QRectF& r)
{
    const QString& cls = o.ClassName;
    if (cls == QLatin1String("TfrxLineView")) {
        painter.setPen(QPen(frxColorProp(o, QStringLiteral("Frame.Color"), 0), o.PropFloat(QStringLiteral("Frame.Width"), 1)));
        painter.drawLine(r.topLeft(), r.bottomRight());
        return;
    }
    const QColor fill = frxColorProp(o, QStringLiteral("Color"), frxclNone);
    // An invalid colour means that no fill is set, so the grid shows through.
    if (fill.isValid())
        painter.fillRect(r, fill);
    const bool memo = cls == QLatin1String("TfrxMemoView") || cls == QLatin1String("TfrxSysMemoView");
    const int frame = o.PropInt(QStringLiteral("Frame.Typ"), 0);
    if (memo || cls == QLatin1String("TfrxRichView")) {
        // Frame.Typ is a set of bits, one for each side, so any combination of sides can be drawn.
        // Without a frame a dotted outline shows where the object is.
        if (frame) {
            painter.setPen(QPen(frxColorProp(o, QStringLiteral("Frame.Color"), 0), o.PropFloat(QStringLiteral("Frame.Width"), 1)));
            if (frame & ftLeft)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (frame & ftRight)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (frame & ftTop)
                painter.drawLine(r.topLeft(), r.topRight());
            if (frame & ftBottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        } else {
            painter.setPen(QPen(QColor(0xB8, 0xB8, 0xB8), 1, Qt::DotLine));
            painter.drawRect(r);
        }
        if (memo) {
            painter.setFont(MemoFont(o));
            painter.setPen(frxColorProp(o, QStringLiteral("Font.Color"), 0));
            const QString h = o.Prop(QStringLiteral("HAlign"));
            // Right and centre are drawn as such; other values, haBlock among them, are drawn from
            // the left.
            int flags = h == QLatin1String("haRight") ? Qt::AlignRight : h == QLatin1String("haCenter") ? Qt::AlignHCenter : Qt::AlignLeft;
            flags |= Qt::AlignTop | Qt::TextWordWrap;
            painter.drawText(r.adjusted(2, 1, -2, -1), flags, o.Prop(QStringLiteral("Text")));
        } else {
            painter.setPen(QColor(0x50, 0x50, 0x50));
            painter.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Rich text: ") + o.Name());
        }
        return;
    }
    if (cls == QLatin1String("TfrxPictureView")) {
        QImage image;
        // The picture is stored as Base64 text. If it is missing or cannot be read, image stays
        // null and the word Picture takes its place.
        const QByteArray data = QByteArray::fromBase64(o.Prop(QStringLiteral("Picture")).toLatin1());
        if (!data.isEmpty() && image.loadFromData(data))
            painter.drawImage(r, image);
        painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
        painter.drawRect(r);
        if (image.isNull())
            painter.drawText(r, Qt::AlignCenter, QStringLiteral("Picture"));
        return;
    }
    // Kept as they were read: shown as a named frame.
    painter.setPen(QPen(QColor(0x80, 0x40, 0x40), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("%1 (%2)").arg(o.Name(), cls));
}

// Keys the designer has no use for go on to the base class.
void TfrxDesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    if (!FDesigner->ArrowKey(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

// Decides what the press begins, in this order: resizing by the handle, moving an object, resizing
// a band at its lower edge, or just selecting. The first three open a drag that the release
// closes.
void TfrxDesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    FPressPoint = p;
    FApplied = {};
    FStarted = false;
    FMode = dmNone;
    FBand = nullptr;
    // Tested before the objects, since the handle lies on the object's corner and the press would
    // otherwise begin a move.
    if (OnHandle(p)) {
        FMode = dmResize;
        FDesigner->BeginDrag();
        return;
    }
    TfrxComponent* object = ObjectAt(p);
    // On the data page the parent is the page itself, which the test for a band below sorts out.
    TfrxComponent* band = object ? object->Parent : BandAt(p);
    // A band's caption strip stands for the band.
    if (!band)
        band = CaptionAt(p);
    if (band && frxIsBand(band->ClassName)) {
        const QPointF at = ToBand(*band, p);
        // A press on the caption gives a negative y, so it counts as the top of the band.
        FDesigner->SetInsertPoint(band, QPointF(at.x(), std::max(0.0, at.y())));
    }
    QList<TfrxComponent*> selection = FDesigner->Selection();
    if (object) {
        // Shift adds the object or takes it away. Without Shift, a press on an object already
        // selected keeps the whole selection, so several can be dragged together.
        if (event->modifiers() & Qt::ShiftModifier) {
            if (selection.contains(object))
                selection.removeAll(object);
            else
                selection.append(object);
        } else if (!selection.contains(object)) {
            selection = {object};
        }
        FDesigner->Select(selection);
        FMode = dmMove;
        FDesigner->BeginDrag();
        return;
    }
    // The bottom edge of a band resizes it.
    if (!FDesigner->IsDataPageShown()) {
        TfrxComponent* page = FDesigner->CurrentPage();
        // Up to 3 pixels above or below the edge count. Objects were tested earlier, so one that
        // lies on the edge is moved rather than the band resized.
        for (const auto& b : page->Objects)
            if (frxIsBand(b->ClassName) && std::fabs(BandRect(*b).bottom() - p.y()) <= 3
                && BandRect(*b).left() <= p.x() && p.x() <= BandRect(*b).right()) {
                FDesigner->Select({b.get()});
                FBand = b.get();
                FMode = dmBandResize;
                FDesigner->BeginDrag();
                return;
            }
    }
    // A press on a band's body or caption selects the band; one beside the bands clears the
    // selection.
    FDesigner->Select(band ? QList<TfrxComponent*>{band} : QList<TfrxComponent*>{});
}

// Without a drag this only sets the cursor. During one it sends the designer the part of the
// distance not yet applied.
void TfrxDesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (FMode == dmNone || !(event->buttons() & Qt::LeftButton)) {
        setCursor(OnHandle(p) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF total = p - FPressPoint;
    // Once begun, the drag goes on also when the pointer comes back near the press point.
    if (!FStarted && std::hypot(total.x(), total.y()) < DragStart)
        return;
    FStarted = true;
    // Whole grid steps of the distance dragged so far.
    const double g = FDesigner->SnapToGrid() ? FDesigner->GridSize() : 1;
    // Counted from the press point each time, so rounding does not add up. With a step of 4 and 9
    // pixels dragged, 8 are wanted; if 4 were applied before, the step is 4.
    const QPointF wanted(std::round(total.x() / g) * g, std::round(total.y() / g) * g);
    const QPointF step = wanted - FApplied;
    if (step.isNull())
        return;
    if (FMode == dmMove)
        FDesigner->MoveSelection(step.x(), step.y());
    else if (FMode == dmResize)
        FDesigner->ResizeSelection(step.x(), step.y());
    else if (FMode == dmBandResize && FBand)
        FDesigner->ResizeSelection(0, step.y());
    FApplied = wanted;
}

// Called after a plain click on an object too; EndDrag then finds nothing changed and stores no
// undo step.
void TfrxDesignerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || FMode == dmNone)
        return;
    FMode = dmNone;
    FBand = nullptr;
    FDesigner->EndDrag();
}

void TfrxDesignerCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the kind of data is looked at here; whether the place fits is tested on each move.
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMimeType)))
        event->acceptProposedAction();
}

void TfrxDesignerCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    // A field can be dropped on a band's body only, so the cursor shows a refusal over captions
    // and margins.
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMimeType)) && BandAt(event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Takes the two parts the data tree has joined and has the designer make the memo, giving the drop
// point relative to the band.
void TfrxDesignerCanvas::dropEvent(QDropEvent* event)
{
    TfrxComponent* band = BandAt(event->position());
    if (!band)
        return;
    const QStringList parts = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(FieldMimeType))).split(QLatin1Char('\n'));
    // A variable also has two parts, the first being empty. Data without the line break, or with
    // more of them, is ignored.
    if (parts.size() != 2)
        return;
    if (FDesigner->DropField(parts[0], parts[1], band, ToBand(*band, event->position())))
        event->acceptProposedAction();
}

} // namespace harlock
