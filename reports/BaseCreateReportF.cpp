/*
 * Runs the wizard that builds or imports a data report and saves it as an item of the chosen
 * database. The window holds the controls, while FBands holds the report, its band lists, the
 * frame style and the page values, so most handlers change FBands first and then redraw from it. A
 * run goes from Execute through Prepare to the pages, and aReadyExecute writes the boxes into the
 * report and calls done, which saves before the window may close. FBands has its own Database
 * pointer, which must be set from FDatabase before the bands are worked on.
 */
#include "reports/BaseCreateReportF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaGenerics.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/IFExplorerActions.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace harlock {

namespace {

// Item data roles of both band lists. FillTree also stores the band's order under Qt::UserRole +
// 2, between these two, so a further role has to start above Qt::UserRole + 3 or it would
// overwrite one of them.
constexpr int KindRole = Qt::UserRole + 1;
constexpr int StateImageRole = Qt::UserRole + 3;
// Menu pictures of the report list: a configured band and one still to configure.
constexpr int ConfiguredImage = 21;
constexpr int UnconfiguredImage = 160;
// Storage kinds of a report.
constexpr int StorageTableRow = ogReports;

// Two letters are drawn on the glyph of each band kind. Kinds without a case get an empty label
// instead of being left out, because BuildPages adds one picture for each number from 0 to
// bkGroupFooter and the picture index has to equal the kind.
QString BandGlyphLabel(int kind)
{
    switch (kind) {
    case bkReportTitle:
        return QStringLiteral("RT");
    case bkReportSummary:
        return QStringLiteral("RS");
    case bkPageHeader:
        return QStringLiteral("PH");
    case bkPageFooter:
        return QStringLiteral("PF");
    case bkMasterHeader:
        return QStringLiteral("MH");
    case bkMasterData:
        return QStringLiteral("MD");
    case bkMasterFooter:
        return QStringLiteral("MF");
    case bkDetailData:
        return QStringLiteral("DD");
    case bkSubdetailData:
        return QStringLiteral("SD");
    case bkGroupHeader:
        return QStringLiteral("GH");
    case bkGroupFooter:
        return QStringLiteral("GF");
    default:
        return {};
    }
}

// The configured mark of the report list: a tick, or an empty ring for a band to configure.
QPixmap MarkPicture(bool configured)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (configured) {
        painter.setPen(QPen(QColor(40, 150, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    } else {
        painter.setPen(QPen(QColor(200, 120, 30), 1.6));
        painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    }
    return pixmap;
}

// A page picture of the orientation boxes.
QPixmap PagePicture(bool portrait)
{
    // The landscape page is the portrait page turned on its side, so both pictures take the same
    // room when one replaces the other in the shared grid cell.
    const QSize size = portrait ? QSize(34, 46) : QSize(46, 34);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(80, 80, 80));
    painter.setBrush(Qt::white);
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so the full
    // size would put them outside the pixmap; hence the minus one.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.setPen(QColor(150, 150, 150));
    // Text lines start at 6 and go down in steps of 5, staying clear of the bottom edge: the
    // portrait page, 46 high, gets seven lines (6 to 36), the landscape page, 34 high, gets five
    // (6 to 26).
    for (int y = 6; y < size.height() - 5; y += 5)
        painter.drawLine(5, y, size.width() - 6, y);
    return pixmap;
}

// The group condition typed or chosen among the master's fields.
bool AskGroupCondition(QString& condition, const QString& dataSet, const QStringList& fields)
{
    // Each field is offered as dataSet."field", for instance Master."ID". Both values go into one
    // arg call, so a percent sign with a digit inside a name is not taken for a placeholder.
    QStringList items;
    for (const QString& field : fields)
        items << QStringLiteral("%1.\"%2\"").arg(dataSet, field);
    // A condition typed earlier need not match a field. It is put at the top of the list, so the
    // dialog opens on it and OK without a change keeps it.
    if (!condition.isEmpty() && !items.contains(condition))
        items.prepend(condition);
    bool ok = false;
    // The list is editable, so the answer can be free text. An empty condition is normally not
    // among the items and indexOf gives -1, which is raised to 0 to start on the first entry.
    const QString chosen = QInputDialog::getItem(
        QApplication::activeWindow(), QStringLiteral("Group"), QStringLiteral("Condition"), items,
        std::max<qsizetype>(0, items.indexOf(condition)), true, &ok);
    // The caller's condition is written only on OK; after Cancel it still holds its old text and
    // the result is false.
    if (ok)
        condition = chosen;
    return ok;
}

} // namespace

// One set of callbacks, created at the first call and shared by every wizard in the process. A
// callback left empty means the built-in dialog is used, so whoever sets one changes all wizards
// until it is cleared.
TCreateReportDialogs& CreateReportDialogs()
{
    static TCreateReportDialogs dialogs;
    return dialogs;
}

// When set, this is called with the prepared wizard in place of exec(), and its return value is
// read like a dialog result: only QDialog::Accepted makes Execute return true.
std::function<int(TfmBaseCreateReport* wizard)> TfmBaseCreateReport::ExecHook;

TfmBaseCreateReport::TfmBaseCreateReport(QWidget* parent)
    : TfmWizard(parent), FBands(std::make_unique<TCreateReportBands>(*this))
{
    setObjectName(QStringLiteral("fmBaseCreateReport"));
    setWindowTitle(
        LocalizeMessage(QStringLiteral("sCreateReport"), QStringLiteral("Create Report Wizard")));
    // The callbacks look into CreateReportDialogs() at the time of each call and not here, so a
    // replacement set after the wizard was built still takes effect.
    FBands->Confirm = [](const QString& text) {
        return CreateReportDialogs().Confirm ? CreateReportDialogs().Confirm(text)
                                             : ConfirmMessage(text);
    };
    FBands->ShowError = [](const QString& text) {
        if (CreateReportDialogs().Error)
            CreateReportDialogs().Error(text);
        else
            ShowErrorText(text);
    };
    FBands->ShowInfo = [](const QString& text) {
        if (CreateReportDialogs().Info)
            CreateReportDialogs().Info(text);
        else
            QMessageBox::information(QApplication::activeWindow(), QCoreApplication::applicationName(), text);
    };
    FBands->EditCondition = [](QString& condition, const QString& dataSet,
                               const QStringList& fields) {
        return CreateReportDialogs().EditCondition
                   ? CreateReportDialogs().EditCondition(condition, dataSet, fields)
                   : AskGroupCondition(condition, dataSet, fields);
    };
    // The pages are built last: the handlers connected there use FBands without a null check.
    BuildPages();
}

TfmBaseCreateReport::~TfmBaseCreateReport() = default;

// Builds pictures, pages, actions and connections in one pass. The order counts: pictures must
// exist before the lists that show them, actions before the buttons and menus that share them, and
// both band lists before the event filter, which reads both pointers. UpdateButtons does only the
// base work while tlBands is still null.
void TfmBaseCreateReport::BuildPages()
{
    FMenuImages = CreateMenuImages(this);
    FBandImages = new TImageList(this, QSize(16, 16), QStringLiteral("BandImages"));
    // The report list shows each band with its configured mark beside it.
    FReportImages = new TImageList(this, QSize(36, 16), QStringLiteral("ReportBandImages"));
    // The loop fills two lists whose indexes are calculated later. FBandImages has one picture for
    // each kind, at the index of the kind. FReportImages has two, the unconfigured one first, so
    // kind 3 has 6 for unconfigured and 7 for configured, which is the kind * 2 + 1 that FillTree
    // works out. Changing the order of the marks would swap them.
    for (int kind = 0; kind <= bkGroupFooter; ++kind) {
        FBandImages->Add(GeneratedGlyph(QSize(16, 16), BandGlyphLabel(kind), kind));
        for (int mark : {UnconfiguredImage, ConfiguredImage}) {
            // The width of 36 is the band glyph (16), a gap of 4 and the mark (16), which is why
            // the mark is drawn at x = 20.
            QPixmap both(36, 16);
            both.fill(Qt::transparent);
            QPainter painter(&both);
            painter.drawPixmap(0, 0, FBandImages->Pixmap(kind));
            // Where the menu image list holds only a generated picture for the mark, a tick or
            // ring is drawn instead, so the two states can still be told apart.
            const QPixmap picture = FMenuImages->IsGenerated(mark)
                                        ? MarkPicture(mark == ConfiguredImage)
                                        : FMenuImages->Pixmap(mark);
            painter.drawPixmap(20, 0, picture);
            // Painting is ended before the pixmap is handed over, so the list receives a finished
            // picture with no painter active on it.
            painter.end();
            FReportImages->Add(both);
        }
    }

    // First page: the database, how the report is made, where it goes.
    wipWizard->SetCaption(
        LocalizeMessage(QStringLiteral("sCreateReport"), QStringLiteral("Create Report Wizard")));
    laWelcome->setText(
        QStringLiteral("Welcome to the Create Report Wizard!\r\nThis wizard allows you to create "
                       "a data report without the designer."));
    laWill->setText(
        QStringLiteral("Choose the database, build a new report or import a report file, and say "
                       "where the report is saved."));
    auto* begin = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* databaseLabel = new QLabel(QStringLiteral("Data&base"), tsBegin);
    begin->addWidget(databaseLabel);
    icbDatabases = new QComboBox(tsBegin);
    databaseLabel->setBuddy(icbDatabases);
    icbDatabases->setObjectName(QStringLiteral("icbDatabases"));
    begin->addWidget(icbDatabases);
    rgCreateType =
        Named("rgCreateType", new QGroupBox(QStringLiteral("Report creation method"), tsBegin));
    auto* typeLayout = new QVBoxLayout(rgCreateType);
    rbNewReport = new QRadioButton(QStringLiteral("&New report"), rgCreateType);
    rbImportReport = new QRadioButton(QStringLiteral("&Import from file..."), rgCreateType);
    typeLayout->addWidget(rbNewReport);
    typeLayout->addWidget(rbImportReport);
    rbNewReport->setChecked(true);
    begin->addWidget(rgCreateType);
    gbSaveOpt = Named("gbSaveOpt", new QGroupBox(tsBegin));
    auto* saveLayout = new QVBoxLayout(gbSaveOpt);
    auto* nameLabel = new QLabel(QStringLiteral("Report &name"), gbSaveOpt);
    saveLayout->addWidget(nameLabel);
    edReportName = new QLineEdit(gbSaveOpt);
    nameLabel->setBuddy(edReportName);
    edReportName->setObjectName(QStringLiteral("edReportName"));
    saveLayout->addWidget(edReportName);
    rbSaveDB = new QRadioButton(QStringLiteral("Save to &database"), gbSaveOpt);
    rbSaveFile = new QRadioButton(QStringLiteral("Save to &file (*.fr3)"), gbSaveOpt);
    rbSaveDB->setChecked(true);
    saveLayout->addWidget(rbSaveDB);
    saveLayout->addWidget(rbSaveFile);
    begin->addWidget(gbSaveOpt);
    begin->addStretch(1);
    // Index -1, sent when the box is emptied or reset, is ignored, so FDatabase keeps its last
    // value. Only FDatabase changes here; FBands->Database follows when the user presses Next or
    // edits a band.
    connect(icbDatabases, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!SuppressDatabaseChange && index >= 0 && index < FDatabases.size())
            FDatabase = FDatabases[index];
    });
    // The toggled signal comes when the button goes on and when it goes off, so this one
    // connection also covers a click on the import button.
    connect(rbNewReport, &QRadioButton::toggled, this, [this] { CreateTypeChanged(); });
    // The clicked signal is not sent by setChecked. Prepare can therefore preset the target
    // without a question about the name, and code that switches the target and does want the name
    // checked must call SaveTargetChanged itself.
    connect(rbSaveDB, &QRadioButton::clicked, this, [this] { SaveTargetChanged(); });
    connect(rbSaveFile, &QRadioButton::clicked, this, [this] { SaveTargetChanged(); });

    // Bands page.
    tsBands = NewWizardPage("tsBands");
    AddWizardLabel(tsBands,
             QStringLiteral("Add the bands of the report and give each data band its query."));
    auto* bandsRow = new QHBoxLayout;
    tlBands = new TcxTreeList(tsBands, QStringLiteral("tlBands"));
    tlBands->CreateColumn(QStringLiteral("Available Bands"));
    tlReports = new TcxTreeList(tsBands, QStringLiteral("tlReports"));
    tlReports->CreateColumn(QStringLiteral("Report Bands"));
    for (TcxTreeList* list : {tlBands, tlReports}) {
        list->SetMultiSelect(true);
        list->header()->setStretchLastSection(true);
        list->SetImages(list == tlBands ? FBandImages : FReportImages);
        list->setIconSize(list == tlBands ? FBandImages->Size() : FReportImages->Size());
        list->setDragEnabled(true);
        list->setAcceptDrops(true);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setDefaultDropAction(Qt::MoveAction);
        // Drag and drop events of an item view arrive at its viewport, not at the view, so the
        // filter has to sit there to see them before the view does.
        list->viewport()->installEventFilter(this);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    const auto makeAction = [this](const char* name, const QString& caption,
                                   const QString& hint = {}) {
        auto* action = new TAction(this, QString::fromLatin1(name));
        action->setText(caption);
        action->setToolTip(hint.isEmpty() ? caption : hint);
        addAction(action);
        return action;
    };
    aMoveToReport = makeAction("aMoveToReport", QStringLiteral("Add to Report"));
    aMoveAllToReport = makeAction("aMoveAllToReport", QStringLiteral("Add all to Report"));
    aMoveToAvailable = makeAction("aMoveToAvailable", QStringLiteral("Remove from Report"));
    aMoveAllToAvailable =
        makeAction("aMoveAllToAvailable", QStringLiteral("Remove all from Report"));
    aEdit = makeAction("aEdit", QStringLiteral("Edit band..."),
                       QStringLiteral("Edit band in Query Builder"));
    aEdit->setEnabled(false);
    connect(aMoveToReport, &QAction::triggered, this, [this] { aMoveToReportExecute(); });
    connect(aMoveAllToReport, &QAction::triggered, this, [this] { aMoveAllToReportExecute(); });
    connect(aMoveToAvailable, &QAction::triggered, this, [this] { aMoveToAvailableExecute(); });
    connect(aMoveAllToAvailable, &QAction::triggered, this,
            [this] { aMoveAllToAvailableExecute(); });
    connect(aEdit, &QAction::triggered, this, [this] { aEditExecute(); });
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    // A button is a second face of its action: a click triggers the action, and the enabled state
    // is copied on every change of the action. The action is not made the default action, as that
    // would replace the short text such as ">" with the action's caption.
    const auto makeButton = [&](QToolButton*& button, const char* name, const QString& text,
                                TAction* action) {
        button = Named(name, new QToolButton(tsBands));
        button->setText(text);
        button->setToolTip(action->toolTip());
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        // The changed signal reports later changes only, so the present state is copied once by
        // hand; without this the Edit button would start enabled although aEdit was disabled
        // above.
        button->setEnabled(action->isEnabled());
        button->setMinimumWidth(40);
        buttons->addWidget(button);
    };
    makeButton(bSelect, "bSelect", QStringLiteral(">"), aMoveToReport);
    makeButton(bSelectAll, "bSelectAll", QStringLiteral(">>"), aMoveAllToReport);
    makeButton(bRemove, "bRemove", QStringLiteral("<"), aMoveToAvailable);
    makeButton(bRemoveAll, "bRemoveAll", QStringLiteral("<<"), aMoveAllToAvailable);
    buttons->addSpacing(12);
    makeButton(bEdit, "bEdit", QStringLiteral("Edit..."), aEdit);
    bEdit->setToolTip(QStringLiteral("Edit band in Query Builder"));
    buttons->addStretch(1);
    bandsRow->addWidget(tlBands, 1);
    bandsRow->addLayout(buttons);
    bandsRow->addWidget(tlReports, 1);
    static_cast<QVBoxLayout*>(tsBands->layout())->addLayout(bandsRow, 1);
    pmBands1 = new QMenu(this);
    pmBands1->addAction(aMoveToReport);
    pmBands1->addAction(aMoveAllToReport);
    pmReports1 = new QMenu(this);
    pmReports1->addAction(aMoveToAvailable);
    pmReports1->addAction(aMoveAllToAvailable);
    pmReports1->addSeparator();
    pmReports1->addAction(aEdit);
    // The actions are brought up to date before the menu opens, because they depend on the focused
    // rows and on which list has the keyboard focus, and a focus change alone sends no selection
    // signal.
    connect(tlBands, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateActions();
        pmBands1->popup(tlBands->viewport()->mapToGlobal(at));
    });
    connect(tlReports, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateActions();
        pmReports1->popup(tlReports->viewport()->mapToGlobal(at));
    });
    connect(tlBands, &QTreeWidget::itemDoubleClicked, this, [this] {
        UpdateActions();
        if (aMoveToReport->isEnabled())
            aMoveToReport->trigger();
    });
    // A double click runs the same action as the button and menu, and only if it is enabled after
    // the update, so a band that cannot be edited does nothing.
    connect(tlReports, &QTreeWidget::itemDoubleClicked, this, [this] {
        UpdateActions();
        if (aEdit->isEnabled())
            aEdit->trigger();
    });
    for (TcxTreeList* list : {tlBands, tlReports})
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });

    // Style page.
    tsReportDesign = NewWizardPage("tsReportDesign");
    AddWizardLabel(tsReportDesign, QStringLiteral("Choose the frame style of the data."));
    auto* styles = new QGridLayout;
    FStyleGroup = new QActionGroup(this);
    FStyleGroup->setExclusive(true);
    struct TStyleDef {
        const char* action;
        const char* button;
        const char* hint;
    };
    const TStyleDef defs[] = {
        {"aSimple", "bSimple", "Simple"},         {"aVertLines", "bVertLines", "Vertical"},
        {"aHorLines", "bHorLines", "Horizontal"}, {"aGrid", "bGrid", "Grid"},
        {"aFrame", "bFrame", "Vertical strip"},   {"aStrip", "bStrip", "Horizontal strip"}};
    // The position in defs becomes the action's tag, and the tag is the style number given to
    // FBands->ApplyStyle and compared with FBands->Style(). Moving an entry would therefore change
    // what its button does. The buttons stand three to a row: tag 4 goes to row 1, column 1.
    for (int tag = 0; tag < 6; ++tag) {
        auto* action = makeAction(defs[tag].action, QString::fromLatin1(defs[tag].hint));
        action->SetTag(tag);
        action->SetGroupIndex(1);
        action->setCheckable(true);
        action->setChecked(tag == rsSimple);
        FStyleGroup->addAction(action);
        StyleActions << action;
        connect(action, &QAction::triggered, this, [this, action] { aStyleExecute(action); });
        auto* button = new QToolButton(tsReportDesign);
        button->setObjectName(QString::fromLatin1(defs[tag].button));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(110, 48);
        StyleButtons << button;
        styles->addWidget(button, tag / 3, tag % 3);
    }
    static_cast<QVBoxLayout*>(tsReportDesign->layout())->addLayout(styles);
    tsReportDesign->layout()->addItem(
        new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Last page: the page options.
    laReady->setText(QStringLiteral("Click \"Run\" to create the report."));
    auto* finish = static_cast<QVBoxLayout*>(tsFinish->layout());
    pcPageOpt = Named("pcPageOpt", new QTabWidget(tsFinish));
    tsPaper = new QWidget;
    tsPaper->setObjectName(QStringLiteral("tsPaper"));
    auto* paper = new QGridLayout(tsPaper);
    cbSize = Named("cbSize", new QComboBox(tsPaper));
    // The paper code travels as item data and PageOptions reads it back from there. In the other
    // direction ShowPageOptions uses the result of PaperSizeIndex as the row, so the rows must
    // stay in the order of ReportPaperSizes.
    for (const TPaperSize& size : ReportPaperSizes())
        cbSize->addItem(size.Name, size.Code);
    paper->addWidget(cbSize, 0, 0, 1, 4);
    laWidth = new QLabel(QStringLiteral("Width, mm"), tsPaper);
    laHeight = new QLabel(QStringLiteral("Height, mm"), tsPaper);
    edWidth = Named("edWidth", new QLineEdit(tsPaper));
    edHeight = Named("edHeight", new QLineEdit(tsPaper));
    paper->addWidget(laWidth, 1, 0);
    paper->addWidget(edWidth, 1, 1);
    paper->addWidget(laHeight, 2, 0);
    paper->addWidget(edHeight, 2, 1);
    rbPortrait = new QRadioButton(QStringLiteral("Portrait"), tsPaper);
    rbLandscape = new QRadioButton(QStringLiteral("Landscape"), tsPaper);
    rbPortrait->setChecked(true);
    paper->addWidget(rbPortrait, 1, 2);
    paper->addWidget(rbLandscape, 2, 2);
    imPortrait = new QLabel(tsPaper);
    imPortrait->setPixmap(PagePicture(true));
    imLandscape = new QLabel(tsPaper);
    imLandscape->setPixmap(PagePicture(false));
    imLandscape->hide();
    // Both pictures lie in the same grid cell and exactly one is meant to be visible; the code
    // that changes the orientation shows one and hides the other.
    paper->addWidget(imPortrait, 1, 3, 2, 1);
    paper->addWidget(imLandscape, 1, 3, 2, 1);
    paper->setRowStretch(3, 1);
    pcPageOpt->addTab(tsPaper, QStringLiteral("Paper"));

    tsMargins = new QWidget;
    tsMargins->setObjectName(QStringLiteral("tsMargins"));
    auto* margins = new QGridLayout(tsMargins);
    const auto marginBox = [&](QLineEdit*& box, const char* name, const QString& caption, int row,
                               int column) {
        auto* label = new QLabel(caption, tsMargins);
        MarginLabels << label;
        box = Named(name, new QLineEdit(tsMargins));
        margins->addWidget(label, row, column);
        margins->addWidget(box, row, column + 1);
    };
    marginBox(edLeft, "edLeft", QStringLiteral("Left, mm"), 0, 0);
    marginBox(edTop, "edTop", QStringLiteral("Top, mm"), 0, 2);
    marginBox(edRight, "edRight", QStringLiteral("Right, mm"), 1, 0);
    marginBox(edBottom, "edBottom", QStringLiteral("Bottom, mm"), 1, 2);
    chStretch =
        Named("chStretch", new QCheckBox(QStringLiteral("Stretch to print area"), tsMargins));
    margins->addWidget(chStretch, 2, 0, 1, 4);
    margins->setRowStretch(3, 1);
    pcPageOpt->addTab(tsMargins, QStringLiteral("Margins"));

    tsOther = new QWidget;
    tsOther->setObjectName(QStringLiteral("tsOther"));
    auto* other = new QGridLayout(tsOther);
    chPrint = Named("chPrint", new QCheckBox(QStringLiteral("Print to previous page"), tsOther));
    chPass = Named("chPass", new QCheckBox(QStringLiteral("Two-pass report"), tsOther));
    chNumbering = Named("chNumbering", new QCheckBox(QStringLiteral("Page numbering"), tsOther));
    chNumbering->setEnabled(false);
    other->addWidget(chPrint, 0, 0, 1, 2);
    other->addWidget(chPass, 1, 0, 1, 2);
    other->addWidget(chNumbering, 2, 0, 1, 2);
    auto* columnsBox = new QGroupBox(QStringLiteral("Columns"), tsOther);
    auto* columnsLayout = new QGridLayout(columnsBox);
    seNumber = Named("seNumber", new QSpinBox(columnsBox));
    seNumber->setRange(0, INT_MAX);
    edGap = Named("edGap", new QLineEdit(columnsBox));
    columnsLayout->addWidget(new QLabel(QStringLiteral("Number"), columnsBox), 0, 0);
    columnsLayout->addWidget(seNumber, 0, 1);
    columnsLayout->addWidget(new QLabel(QStringLiteral("Gap, mm"), columnsBox), 1, 0);
    columnsLayout->addWidget(edGap, 1, 1);
    other->addWidget(columnsBox, 0, 2, 3, 1);
    other->setRowStretch(3, 1);
    pcPageOpt->addTab(tsOther, QStringLiteral("Other"));

    chOpenReport =
        new QCheckBox(QStringLiteral("Open the report after the wizard has finished"), tsFinish);
    chOpenReport->setObjectName(QStringLiteral("chOpenReport"));
    chOpenReport->setChecked(true);
    finish->insertWidget(0, pcPageOpt);
    finish->addWidget(chOpenReport);
    finish->addStretch(1);

    // Check boxes, radio buttons and edits are connected through clicked and textEdited, which
    // only the user's input sends. The combo and the spin box have signals that code sets off too,
    // which is why ShowPageOptions raises FFillingOptions while it fills them.
    for (QObject* box : std::initializer_list<QObject*>{
             cbSize, chStretch, rbPortrait, rbLandscape, chPrint, chPass, chNumbering, edWidth,
             edHeight, edLeft, edTop, edRight, edBottom, edGap, seNumber}) {
        if (auto* combo = qobject_cast<QComboBox*>(box))
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, box] { PageOptionChanged(box); });
        else if (auto* button = qobject_cast<QAbstractButton*>(box))
            connect(button, &QAbstractButton::clicked, this,
                    [this, box] { PageOptionChanged(box); });
        else if (auto* edit = qobject_cast<QLineEdit*>(box))
            connect(edit, &QLineEdit::textEdited, this, [this, box] { PageOptionChanged(box); });
        else if (auto* spin = qobject_cast<QSpinBox*>(box))
            connect(spin, &QSpinBox::valueChanged, this, [this, box] { PageOptionChanged(box); });
    }
    // Unlike the loop above this uses toggled, so the numbering box follows the two-pass box also
    // when code sets it, for example when the options of an imported report are shown.
    connect(chPass, &QCheckBox::toggled, this, [this] { PassChanged(); });

    SetPageComment(
        0,
        QStringLiteral("Select the database, the creation method and where the report is saved"));
    // CreateTypeChanged and UpdateActions address these two pages by number, bands as 1 and style
    // as 2, so the order of the two calls must stay as it is.
    InsertPage(tsBands, QStringLiteral("Choose the bands of the report"));
    InsertPage(tsReportDesign, QStringLiteral("Choose the style of the report"));
    SetPageComment(PageCount() - 1, QStringLiteral("Set the page options"));
    InitHelpContext();
}

// Gives each page its help number, limited by both the page count and the size of the array. Page
// 3 gets 9175, the same number as the Paper tab, which is the first tab on the options page; the
// other two tabs have their own.
void TfmBaseCreateReport::InitHelpContext()
{
    HelpContext = 9171;
    const int contexts[] = {9172, 9173, 9174, 9175};
    for (int i = 0; i < PageCount() && i < 4; ++i)
        SetPageHelpContext(i, contexts[i]);
    tsPaper->setProperty("HelpContext", 9175);
    tsMargins->setProperty("HelpContext", 9176);
    tsOther->setProperty("HelpContext", 9177);
}

// Rows of the box and entries of FDatabases share their index, and the other methods rely on that.
// The first addItem into an empty combo box makes it current and sends a signal, so the change
// handler is held off; filling the box must not choose a database.
void TfmBaseCreateReport::FillDatabases()
{
    SuppressDatabaseChange = true;
    icbDatabases->clear();
    FDatabases = ConnectedDatabases();
    for (TMetaDatabase* database : FDatabases)
        icbDatabases->addItem(QString::fromUtf8(database->GetAlias()));
    SuppressDatabaseChange = false;
}

// Picks the wanted database if it is in the list, otherwise the first one. With no connected
// database at all FDatabase becomes null and CloseRequested is set, and Prepare then gives up.
void TfmBaseCreateReport::SelectDatabase(TMetaDatabase* database)
{
    const int index = FDatabases.indexOf(database);
    if (database && index >= 0) {
        FDatabase = database;
        SuppressDatabaseChange = true;
        icbDatabases->setCurrentIndex(index);
        SuppressDatabaseChange = false;
    } else if (!FDatabases.isEmpty()) {
        // FillDatabases usually leaves the box on row 0, and setting 0 again would send no signal.
        // Going through -1 forces a change, so the handler runs and stores FDatabases[0] in
        // FDatabase.
        icbDatabases->setCurrentIndex(-1);
        icbDatabases->setCurrentIndex(0);
    } else {
        FDatabase = nullptr;
        CloseRequested = true;
    }
    FBands->Database = FDatabase;
}

// Brings the wizard to its starting state without showing it; false means there is no database to
// work with. The order matters: the database and the save target are settled before the name,
// because the unique name depends on both.
bool TfmBaseCreateReport::Prepare(TMetaDatabase* database, const QString& nameTemplate,
                                  int storageKind)
{
    AfterConstruction();
    FillDatabases();
    SelectDatabase(database);
    if (!FDatabase)
        return false;
    (storageKind == StorageTableRow ? rbSaveDB : rbSaveFile)->setChecked(true);
    // No question is asked at this point, since the window is not open yet; the name is simply
    // made unique.
    edReportName->setText(MakeUniqueName(nameTemplate, StorageKind(), false));
    FBands->ClearReport();
    FBands->ResetLists();
    InitPageOptions();
    RefreshBandLists();
    SetActivePage(0);
    return true;
}

// The band kind of a row, or -1 for a null node, so callers may pass the focused node of an empty
// list.
int TfmBaseCreateReport::KindOf(const TcxTreeListNode* node)
{
    return node ? node->data(0, KindRole).toInt() : -1;
}

// Only rows of the report list carry a mark. A row of the available list has no value under this
// role and gives 0, while -1 stands for a null node.
int TfmBaseCreateReport::StateImageOf(const TcxTreeListNode* node)
{
    return node ? node->data(0, StateImageRole).toInt() : -1;
}

// With exec(), true means that the report has been stored, because done refuses to close with
// Accepted when saving fails. False covers both a cancelled wizard and one that could not be
// prepared.
bool TfmBaseCreateReport::Execute(TMetaDatabase* database, const QString& nameTemplate,
                                  int storageKind)
{
    if (!Prepare(database, nameTemplate, storageKind))
        return false;
    const int result = ExecHook ? ExecHook(this) : exec();
    return result == QDialog::Accepted;
}

// The kind follows the radio buttons at the moment of the call. It decides in which storage the
// name must be unique and is stored as the item type on saving.
int TfmBaseCreateReport::StorageKind() const
{
    return rbSaveDB->isChecked() ? StorageTableRow : rkFileFr3;
}

QString TfmBaseCreateReport::ReportName() const
{
    return edReportName->text();
}

bool TfmBaseCreateReport::OpenReport() const
{
    return chOpenReport->isChecked();
}

QString TfmBaseCreateReport::MakeUniqueName(const QString& name, int kind, bool ask) const
{
    return MakeUniqueReportName(FDatabase, name, kind, ask, FBands->Confirm);
}

// Raises the flag that makes FormClose refresh the table list of the explorer.
void TfmBaseCreateReport::CreateRepository()
{
    RepositoryCreated = true;
}

// An import needs neither bands nor a style, so both pages are hidden for it. For a new report the
// style page also waits until the report has at least one band.
void TfmBaseCreateReport::CreateTypeChanged()
{
    const bool building = rbNewReport->isChecked();
    SetTabVisible(1, building);
    SetTabVisible(2, building && !FBands->ReportBands().isEmpty());
    UpdateButtons();
}

// A name free in one storage can be taken in the other, so it is checked again for the new target,
// this time with a question to the user. An unchanged name is not written back, since setText
// would move the cursor and drop the undo history of the box.
void TfmBaseCreateReport::SaveTargetChanged()
{
    const QString name = MakeUniqueName(edReportName->text(), StorageKind(), true);
    if (name != edReportName->text())
        edReportName->setText(name);
}

// Works out the state of every band action from the focused rows and from FBands. It runs on each
// selection change, so it must stay cheap and must not rebuild the lists.
void TfmBaseCreateReport::UpdateActions()
{
    TcxTreeListNode* available = tlBands->FocusedNode();
    TcxTreeListNode* focused = tlReports->FocusedNode();
    const std::set<int> kinds = FBands->AvailableKinds();
    // The left list also shows greyed bands that cannot be added now. A focused row is therefore
    // not enough: its kind must be among the available kinds and must not be in the report yet.
    aMoveToReport->setEnabled(available && kinds.count(available->data(0, KindRole).toInt()) > 0 &&
                              !FBands->InReport(available->data(0, KindRole).toInt()));
    aMoveAllToReport->setEnabled(!FBands->AvailableBands().isEmpty());
    aMoveToAvailable->setEnabled(focused != nullptr);
    aMoveAllToAvailable->setEnabled(!FBands->ReportBands().isEmpty());
    // Editing works on the focused row of the report list, and that row stays focused while the
    // user is in the other list. The hasFocus test switches Edit off there, so it does not act on
    // a row the user is not looking at.
    aEdit->setEnabled(focused && !tlBands->hasFocus() && CanEditQuerySQL() &&
                      FBands->CanEditBand(focused->data(0, KindRole).toInt()));
    const bool styles = rbNewReport->isChecked() && !FBands->ReportBands().isEmpty();
    if (TabVisible(2) != styles)
        SetTabVisible(2, styles);
}

// The base sets the buttons first, then the rule of the bands page has the last word: Next stays
// off there until the report has a band.
void TfmBaseCreateReport::UpdateButtons()
{
    TfmWizard::UpdateButtons();
    if (!tlBands)
        return;
    UpdateActions();
    buNext->setEnabled(ActivePage() != tsBands || !FBands->ReportBands().isEmpty());
}

// Rebuilds a list from the entries while keeping focus and selection. Nodes do not survive Clear,
// so both are remembered by band kind and looked up again among the new nodes.
void TfmBaseCreateReport::FillTree(TcxTreeList* tree, const QList<TBandEntry>& entries,
                                   bool reportList)
{
    QList<int> selected = SelectedKinds(tree);
    TcxTreeListNode* focusedNode = tree->FocusedNode();
    const int focused = focusedNode ? focusedNode->data(0, KindRole).toInt() : -1;
    const int focusedRow = focusedNode ? tree->indexOfTopLevelItem(focusedNode) : -1;
    tree->BeginUpdate();
    tree->Clear();
    TcxTreeListNode* focus = nullptr;
    for (const TBandEntry& entry : entries) {
        TcxTreeListNode* node = tree->Add();
        node->SetTexts(0, entry.Caption);
        node->setData(0, KindRole, entry.Kind);
        node->setData(0, Qt::UserRole + 2, entry.Order);
        const bool usable = reportList || entry.Available;
        if (reportList) {
            node->SetImageIndex(entry.Kind * 2 + (entry.Configured ? 1 : 0));
            node->setData(0, StateImageRole,
                          entry.Configured ? ConfiguredImage : UnconfiguredImage);
        } else {
            node->SetImageIndex(usable ? entry.Kind : -1);
            if (!entry.Available) {
                // A band that cannot be added stays in the list in grey, but can be neither
                // selected nor dragged. The loops below test the selectable flag for the same
                // reason.
                node->setFlags(node->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled));
                node->setForeground(0, tree->palette().color(QPalette::Disabled, QPalette::Text));
            }
        }
        if (entry.Kind == focused)
            focus = node;
    }
    // If the focused band has left the list, the focus goes to the row now at its place, or to the
    // last one: with row 4 focused and four rows left, it goes to row 3. A row of -1 becomes 0.
    // The count is tested first because clamp needs an upper limit not below the lower one.
    if (!focus && tree->Count() > 0)
        focus = tree->Items(std::clamp(focusedRow, 0, tree->Count() - 1));
    tree->EndUpdate();
    if (focus)
        tree->SetFocusedNode(focus);
    // The selection is restored only after the focus is set, so anything the focus change selected
    // is dropped and just the remembered kinds come back. If none of them is left, the focused row
    // is selected, provided it allows it.
    tree->ClearSelection();
    for (int i = 0; i < tree->Count(); ++i)
        if (selected.contains(tree->Items(i)->data(0, KindRole).toInt()) &&
            (tree->Items(i)->flags() & Qt::ItemIsSelectable))
            tree->Items(i)->SetSelected(true);
    if (focus && tree->SelectionCount() == 0 && (focus->flags() & Qt::ItemIsSelectable))
        focus->SetSelected(true);
}

// To be called after each change to the bands in FBands. Both lists are redrawn because a move
// takes a band out of one and affects the other, and UpdateButtons then adjusts actions, style
// page and Next.
void TfmBaseCreateReport::RefreshBandLists()
{
    FillTree(tlBands, FBands->AvailableBands(), false);
    FillTree(tlReports, FBands->ReportBands(), true);
    UpdateButtons();
}

// Kinds of the selected rows, or of the focused row when nothing is selected, so a command still
// has a target after the selection was cleared. The result is empty only if there is no focused
// row either.
QList<int> TfmBaseCreateReport::SelectedKinds(TcxTreeList* list) const
{
    QList<int> kinds;
    for (QTreeWidgetItem* item : list->selectedItems())
        kinds << item->data(0, KindRole).toInt();
    if (kinds.isEmpty())
        if (TcxTreeListNode* focused = list->FocusedNode())
            kinds << focused->data(0, KindRole).toInt();
    return kinds;
}

void TfmBaseCreateReport::aMoveToReportExecute()
{
    FBands->AddBands(SelectedKinds(tlBands));
    // FillTree would otherwise select the same kinds again after the rebuild. With the selection
    // cleared, only the focused band, or its neighbour, is selected next.
    tlBands->ClearSelection();
    RefreshBandLists();
}

void TfmBaseCreateReport::aMoveAllToReportExecute()
{
    FBands->AddAllBands();
    RefreshBandLists();
}

void TfmBaseCreateReport::aMoveToAvailableExecute()
{
    FBands->RemoveBands(SelectedKinds(tlReports));
    tlReports->ClearSelection();
    RefreshBandLists();
}

void TfmBaseCreateReport::aMoveAllToAvailableExecute()
{
    FBands->RemoveAllBands();
    RefreshBandLists();
}

void TfmBaseCreateReport::aEditExecute()
{
    TcxTreeListNode* focused = tlReports->FocusedNode();
    if (!focused)
        return;
    // The user may have gone back and chosen another database since the last edit, so the pointer
    // is passed on again.
    FBands->Database = FDatabase;
    try {
        // The focused node is read once more after the editor returns. The lists may therefore be
        // rebuilt only at the end of this method, as a rebuild deletes the node. Configuring a
        // band other than the group header also sets the column count to 0.
        if (FBands->EditBand(focused->data(0, KindRole).toInt()) ==
                TCreateReportBands::erConfigured &&
            focused->data(0, KindRole).toInt() != bkGroupHeader)
            seNumber->setValue(0);
    } catch (const Exception& e) {
        FBands->ShowError(e.Message());
    }
    // Done after a failed edit too, so the marks show what FBands really holds.
    RefreshBandLists();
}

void TfmBaseCreateReport::aStyleExecute(TAction* action)
{
    FBands->ApplyStyle(action->Tag());
    action->setChecked(true);
}

// Lets bands be dragged from one list to the other and turns the drop into the matching move
// command. Events of other objects, and event types not handled here, go to the base. The handled
// ones return true, so the tree's own drop code does not run.
bool TfmBaseCreateReport::eventFilter(QObject* watched, QEvent* event)
{
    const bool onBands = watched == tlBands->viewport();
    const bool onReports = watched == tlReports->viewport();
    if (!onBands && !onReports)
        return TfmWizard::eventFilter(watched, event);
    TcxTreeList* other = onBands ? tlReports : tlBands;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves them. Only the
        // opposite list is accepted as source; a drag within one list or from another window is
        // refused.
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->source() == other) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == other) {
            // If the drop ended as a move, the source view would delete the dragged rows itself.
            // Reporting IgnoreAction prevents that, because the move commands change FBands and
            // rebuild both lists from it.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            // The action states may be out of date after the drag, and the commands below are
            // called directly, without the check a trigger would make, so the states are refreshed
            // and tested here.
            UpdateActions();
            if (onReports && aMoveToReport->isEnabled())
                aMoveToReportExecute();
            else if (onBands && aMoveToAvailable->isEnabled())
                aMoveToAvailableExecute();
        }
        return true;
    }
    default:
        return TfmWizard::eventFilter(watched, event);
    }
}

// Fills the boxes from the defaults of FBands and marks the report as one built here; the next
// press of Next will not throw it away as an imported one.
void TfmBaseCreateReport::InitPageOptions()
{
    ShowPageOptions(FBands->InitPageOptions());
    ImportedReport = false;
}

void TfmBaseCreateReport::ShowPageOptions(const TReportPageOptions& options)
{
    // While this flag is up PageOptionChanged returns at once. Otherwise filling the paper box and
    // the column count would mark the report as modified without any input by the user.
    FFillingOptions = true;
    // A negative code means no known size; the box is then left without a current row, and
    // PageOptions turns that back into -1.
    cbSize->setCurrentIndex(options.SizeCode >= 0 ? PaperSizeIndex(options.SizeCode) : -1);
    edWidth->setText(options.Width);
    edHeight->setText(options.Height);
    const bool custom = options.SizeCode == CustomPaperSize;
    for (QWidget* w : std::initializer_list<QWidget*>{edWidth, edHeight, laWidth, laHeight})
        w->setEnabled(custom);
    (options.Portrait ? rbPortrait : rbLandscape)->setChecked(true);
    imPortrait->setVisible(options.Portrait);
    imLandscape->setVisible(!options.Portrait);
    chPrint->setChecked(options.PrintToPrevious);
    chStretch->setChecked(options.Stretch);
    edLeft->setText(options.Left);
    edTop->setText(options.Top);
    edRight->setText(options.Right);
    edBottom->setText(options.Bottom);
    for (QWidget* w : std::initializer_list<QWidget*>{edLeft, edTop, edRight, edBottom})
        w->setEnabled(!options.Stretch);
    for (QLabel* label : MarginLabels)
        label->setEnabled(!options.Stretch);
    edGap->setText(options.Gap);
    // Text that is not a number, an empty one included, gives 0 columns.
    seNumber->setValue(options.Columns.toInt());
    chPass->setChecked(options.TwoPass);
    // Set after chPass, whose toggled signal runs PassChanged and may clear this box. Numbering
    // without two passes is not shown as checked even if the options ask for it.
    chNumbering->setChecked(options.Numbering && options.TwoPass);
    chNumbering->setEnabled(options.TwoPass);
    for (TAction* action : StyleActions)
        action->setChecked(action->Tag() == FBands->Style());
    FFillingOptions = false;
}

// The reverse of ShowPageOptions: collects the boxes as they stand. Sizes and margins stay text
// and are not checked here; the caller must expect ApplyPageOptions to refuse them. The report
// name doubles as the title.
TReportPageOptions TfmBaseCreateReport::PageOptions() const
{
    TReportPageOptions options;
    const int index = cbSize->currentIndex();
    options.SizeCode = index >= 0 ? cbSize->itemData(index).toInt() : -1;
    options.Width = edWidth->text();
    options.Height = edHeight->text();
    options.Portrait = rbPortrait->isChecked();
    options.PrintToPrevious = chPrint->isChecked();
    options.Stretch = chStretch->isChecked();
    options.Left = edLeft->text();
    options.Top = edTop->text();
    options.Right = edRight->text();
    options.Bottom = edBottom->text();
    options.TwoPass = chPass->isChecked();
    options.Numbering = chNumbering->isChecked() && chNumbering->isEnabled();
    options.Columns = seNumber->cleanText();
    options.Gap = edGap->text();
    options.Title = edReportName->text();
    return options;
}

void TfmBaseCreateReport::PageOptionChanged(QObject* sender)
{
    if (FFillingOptions)
        return;
    if (sender == cbSize) {
        const bool custom = cbSize->currentData().toInt() == CustomPaperSize;
        for (QWidget* w : std::initializer_list<QWidget*>{edWidth, edHeight, laWidth, laHeight})
            w->setEnabled(custom);
        // On a change to the custom size with an empty width, both boxes start from the page's
        // present size, or from 210 by 297 mm (A4) if the page has none. A width already there is
        // kept. setText sends no textEdited, so this method is not entered again.
        if (custom && edWidth->text().isEmpty()) {
            if (TfrxComponent* page = FBands->ReportPage()) {
                edWidth->setText(
                    PageNumberText(page->PropFloat(QStringLiteral("PaperWidth"), 210)));
                edHeight->setText(
                    PageNumberText(page->PropFloat(QStringLiteral("PaperHeight"), 297)));
            }
        }
    } else if (sender == chStretch) {
        const bool free = !chStretch->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{edLeft, edTop, edRight, edBottom})
            w->setEnabled(free);
        for (QLabel* label : MarginLabels)
            label->setEnabled(free);
    } else if (sender == rbPortrait || sender == rbLandscape) {
        imPortrait->setVisible(sender == rbPortrait);
        imLandscape->setVisible(sender != rbPortrait);
    }
    // Reached for each option the user changes, also for those without a branch above, such as
    // margins, gap and columns.
    FBands->Modified = true;
}

void TfmBaseCreateReport::PassChanged()
{
    if (!chPass->isChecked())
        chNumbering->setChecked(false);
    chNumbering->setEnabled(chPass->isChecked());
}

// Loads a chosen report file into the wizard; false keeps the user on the first page. The existing
// bands are removed first, because the file takes the place of the whole report.
bool TfmBaseCreateReport::ImportReport()
{
    const QString file = CreateReportDialogs().OpenReportFile
                             ? CreateReportDialogs().OpenReportFile(ReportFolder())
                             : QFileDialog::getOpenFileName(
                                   this, QStringLiteral("Select report for import"), ReportFolder(),
                                   QStringLiteral("Reports (*.fr3);;All Files (*.*)"));
    if (file.isEmpty())
        return false;
    FBands->RemoveAllBands();
    RefreshBandLists();
    // RemoveAllBands may leave bands behind. In that case the import stops before the current
    // report is touched.
    if (!FBands->ReportBands().isEmpty())
        return false;
    // Set before loading, so a failed load counts as well: if the user then switches to a new
    // report, aNextExecute clears whatever the attempt left in it.
    ImportedReport = true;
    try {
        FBands->Report().LoadFromFile(file);
        FBands->Report().FileName = file;
    } catch (const Exception&) {
        FBands->ShowError(LocalizeFormat(QStringLiteral("sErrLoadReport"),
                                         QStringLiteral("Unable to load report from file '%s'."),
                                         {file}));
        return false;
    }
    // The boxes show the imported page, so Run keeps what the file says.
    ShowPageOptions(FBands->PageOptionsOf(FBands->ReportPage()));
    return true;
}

// The first page does its work when the user leaves it: pass on the database, look after the
// repository, then import or reset. Each early return keeps the page open so the choice can be
// corrected.
void TfmBaseCreateReport::aNextExecute()
{
    if (ActivePage() == tsBegin) {
        if (!FDatabase)
            return;
        FBands->Database = FDatabase;
        if (rbSaveDB->isChecked() && !RepositoryExists()) {
            const QString question = LocalizeFormat(
                QStringLiteral("sThereIsNoReportsTable"),
                QStringLiteral(
                    "There is no report repository in database '%s'.\r\nWould you like to "
                    "create one?"),
                {QString::fromUtf8(FDatabase->GetAlias())});
            if (FBands->Confirm(question)) {
                try {
                    CreateRepository();
                } catch (const Exception& e) {
                    FBands->ShowError(e.Message());
                    return;
                }
            } else {
                // Declining the repository is not the end: the report goes to a file instead.
                // setChecked sends no clicked signal, so the name is checked for the new target by
                // a direct call.
                rbSaveFile->setChecked(true);
                SaveTargetChanged();
            }
        }
        if (rbImportReport->isChecked()) {
            if (!ImportReport())
                return;
        } else if (ImportedReport) {
            // A fresh report, not a page added to the imported one.
            FBands->ClearReport();
            FBands->ResetLists();
            InitPageOptions();
            RefreshBandLists();
        }
        TfmWizard::aNextExecute();
        return;
    }
    // Read before the base call, which changes the active page. Coming from the style page, the
    // options open on the Paper tab.
    const bool fromStyles = ActivePage() == tsReportDesign;
    TfmWizard::aNextExecute();
    if (fromStyles)
        pcPageOpt->setCurrentWidget(tsPaper);
}

void TfmBaseCreateReport::aBackExecute()
{
    TfmWizard::aBackExecute();
    buNext->setEnabled(true);
}

void TfmBaseCreateReport::PageChanged()
{
    TfmWizard::PageChanged();
    // The first page keeps Next enabled whatever the band lists hold; aNextExecute itself refuses
    // to go on without a database.
    if (ActivePage() == tsBegin && buNext)
        buNext->setEnabled(true);
}

// Writes the page options into the report and asks to close. If the options are refused or raise
// an error, the wizard stays open with the input unchanged.
void TfmBaseCreateReport::aReadyExecute()
{
    try {
        if (!FBands->ApplyPageOptions(PageOptions()))
            return;
    } catch (const Exception& e) {
        FBands->ShowError(e.Message());
        return;
    }
    RefreshBandLists();
    // Raised before done, which takes it back if the report cannot be saved.
    Finished = true;
    done(QDialog::Accepted);
}

// Saves the finished report as a new item of the database; false tells done to keep the wizard
// open. Each failure inside the try deletes the item, so another attempt starts with a fresh one
// instead of a half-filled one.
bool TfmBaseCreateReport::FormCloseQuery()
{
    TMetaReports* reports = FDatabase ? FDatabase->GetReports(false) : nullptr;
    if (!reports) {
        FBands->ShowError(QStringLiteral("The database has no reports."));
        return false;
    }
    TMetaReport* item = reports->Add();
    try {
        item->SetName(edReportName->text().toUtf8());
        item->SetItemType(StorageKind());
        item->Source() = FBands->Report().SaveToBytes();
        // ApplyChanges should see the item as newly created, so that mark is added, but only when
        // setting the fields has not recorded a modification already.
        if (!item->IsModified())
            item->AddModification(mkCreated);
        // A rollback ends quietly, without a message from here, and its handler must stand before
        // the general one to be reached. Other errors are shown to the user.
        item->ApplyChanges();
    } catch (const ETransactionRollback&) {
        delete item;
        return false;
    } catch (const Exception& e) {
        delete item;
        FBands->ShowError(e.Message());
        return false;
    }
    // A report file goes into the database's report folder: the user is told where.
    if (const QString path = item->ReportFilePath(); !path.isEmpty())
        FBands->ShowInfo(QStringLiteral("The report has been saved to the file \"%1\".")
                             .arg(QDir::toNativeSeparators(path)));
    return true;
}

// The closing work, done once however often the window is closed. The explorer is refreshed only
// if this wizard created the repository, and only if a refresh callback is set.
void TfmBaseCreateReport::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    if (RepositoryCreated && ExplorerActionHooks().RefreshObjects)
        ExplorerActionHooks().RefreshObjects(ogTables, FDatabase, {});
}

// Every way of closing the dialog ends here. An accepted result is saved first, and if that fails
// the method returns without calling the base, so the window stays open. A cancelled wizard saves
// nothing but still runs FormClose, because the repository may have been created before the user
// gave up.
void TfmBaseCreateReport::done(int result)
{
    if (result == QDialog::Accepted && !FClosed && !FormCloseQuery()) {
        Finished = false;
        return;
    }
    FormClose();
    TfmWizard::done(result);
}

} // namespace harlock
