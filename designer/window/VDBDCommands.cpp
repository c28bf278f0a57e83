// The designer window's editing commands on the current page: selection, alignment and
// spacing, fonts and colours, zoom and the navigator, the grid and style toggles, the popup
// captions, pictures of the page and printing.

#include "designer/window/BaseVDBDF.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/core/vDBDJpeg.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDModelOptions.h"
#include "designer/diagram/vDBDProcs.h"
#include "designer/diagram/vDBDRelations.h"
#include "designer/diagram/vDBDTables.h"
#include "designer/print/vDBDPrintJob.h"
#include "designer/print/vDBDPrintPreview.h"
#include "designer/window/vDBDOptionsF.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/DelphiFormat.h"
#include "metamodel/servers/NodeKinds.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "shell/dialogs/dnDialogs.h"
#include "subeditors/DepTreePicture.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "shell/BaseChildF.h"
#include "widgets/core/Controls.h"
#include "widgets/core/UpdateLock.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/print/PrintPreview.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSvgGenerator>
#include <QTemporaryFile>
#include <QToolButton>

#include <cstdio>
#include <cmath>

namespace harlock {

namespace {

// The zoom box's last item.
constexpr int kZoomStep = 20;
// A page larger than this (model units) is drawn into a 24-bit bitmap.
constexpr int64_t kTrueColorArea = 4000000;
// CreateStyleControls adds room for the drop-down arrow to two of these widths: the zoom box
// becomes 57 + 30 = 87 wide and the size box 37 + 20 = 57. The font name box takes its width as it
// stands.
constexpr int kZoomBoxWidth = 57;
constexpr int kFontNameWidth = 160;
constexpr int kFontSizeWidth = 37;
constexpr int kFontNameItems = 12;
// How long the navigator's picture of a changed page waits before its first band: the canvas
// paints first, in a turn of its own.
constexpr int kNavigatorBandWaitMs = 20;

// The picture kinds by the save dialog's filter index.
enum TVDBDPictureFilter { pfBitmap = 1, pfJpeg, pfGif, pfSvg };

// The list item and the comparison in ZoomBoxChanged both take the text from here, so they stay
// equal in every language.
QString FitModelText() { return Loc("sFitModel", "Fit model"); }

// Halves to even, as the spacing rounds.
int32_t RoundEven(double value) { return int32_t(std::nearbyint(value)); }

// The box that a selected object stands for: itself, or the box of a field.
TvDBDCustomItemsList* BoxOf(TvDBDFloatObject* object)
{
    // The search starts with the object itself and climbs through the parents. A row leads to its
    // box, while null, or an object outside any box, gives nullptr.
    for (TvDBDFloatObject* o = object; o; o = o->Parent())
        if (auto* box = qobject_cast<TvDBDCustomItemsList*>(o))
            return box;
    return nullptr;
}

bool IsBox(const TvDBDFloatObject* object)
{
    // Comments count as boxes here, so they can be aligned and spaced although they have no rows.
    return qobject_cast<const TvDBDCustomItemsList*>(object) || qobject_cast<const TvDBDComment*>(object);
}

int32_t BodyWidth(TvDBDFloatObject* box)
{
    // The width of the body alone when the box has one, otherwise the full width. Centring uses
    // it, so parts outside the body do not shift the centre.
    auto* items = qobject_cast<TvDBDCustomItemsList*>(box);
    return items && items->Body ? items->Body->WidthL() : box->WidthL();
}

// The one colour dialog of all designer windows, shown without a caption at a given place
// with a fixed height.
class TColorDialogA : public QColorDialog {
public:
    // The dialog is Qt's own and not the system's, as a native one would ignore the frameless
    // flags and the style sheet. The class has no Q_OBJECT macro, so style sheets know it as
    // QColorDialog; that selector is the one that matches.
    TColorDialogA() : QColorDialog(nullptr)
    {
        setObjectName(QStringLiteral("dlgColors"));
        setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        setOption(QColorDialog::DontUseNativeDialog);
        setStyleSheet(QStringLiteral("TColorDialogA, QColorDialog { border: 1px solid palette(dark); }"));
    }
    // Its height is its client height and the border; it stands at the screen position.
    void PlaceAt(const QPoint& position)
    {
        // The size is adjusted before the height is fixed at the hint plus 4 pixels, and the move
        // comes last so that the final size stands at the given point.
        adjustSize();
        setFixedHeight(sizeHint().height() + 4);
        move(position);
    }
};

QPointer<TColorDialogA>& SharedColorDialog()
{
    // A guarded pointer, so it reads as null if the dialog is deleted elsewhere, and ColorDialog
    // then creates a new one.
    static QPointer<TColorDialogA> dialog;
    return dialog;
}

TColorDialogA* ColorDialog()
{
    QPointer<TColorDialogA>& dialog = SharedColorDialog();
    if (!dialog) {
        // The dialog has no parent to free it, so a post routine does so when the application
        // object is destroyed, while widgets may still be deleted. If it is already gone, the
        // routine deletes null, which does nothing.
        dialog = new TColorDialogA;
        // The dialog lives until the program ends.
        qAddPostRoutine([] { delete SharedColorDialog().data(); });
    }
    return dialog;
}

// The navigator: the page at a small zoom with the main canvas's visible area in red.
class TvDBDNavigator : public TvDBDesignWindow {
public:
    explicit TvDBDNavigator(QWidget* parent) : TvDBDesignWindow(parent) {}
    TvDBDesignWindow* MainCanvas = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        TvDBDesignWindow::paintEvent(event);
        // The frame makes sense only while both canvases show the same page. During a page switch
        // they may differ for a moment, and then only the picture is painted.
        if (!MainCanvas || !ViewPort() || !Page() || MainCanvas->Page() != Page())
            return;
        QPainter painter(viewport());
        // While bands of the picture are still to come, a paint to the screen leaves the frame
        // out; the paint after the last band draws it over the finished picture.
        if (BandsPending() && PaintsScreen(painter))
            return;
        // The area comes in the logical units of the page and is converted with the navigator's
        // own viewport. That makes the frame fit the navigator's zoom, whatever the zoom of the
        // main canvas.
        TvDBDRect visible = MainCanvas->GetVisibleRectL();
        TvDBDRect r;
        ViewPort()->LogicalRectToClient(visible, r);
        painter.setPen(QPen(Qt::red, 3, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
    }
};

} // namespace

// ---- Set-up ----

TAction* TfmBaseVDBD::AddCommand(const QString& name, const QString& caption, std::function<void()> run)
{
    // The name is the key by which tool bars, popup menus and later code find the command in
    // FCommands, so a change of spelling must be made everywhere. OnExecute can be replaced
    // afterwards, which the commands with an empty body rely on.
    TAction* a = ObjectActions()->Add(name, caption);
    a->OnExecute = [run](TAction*) { run(); };
    FCommands.insert(name, a);
    return a;
}

// An unknown name gives nullptr, not an error, and most callers use the result unchecked.
TAction* TfmBaseVDBD::Command(const char* name) const { return FCommands.value(QString::fromLatin1(name)); }

void TfmBaseVDBD::CreateCommands()
{
    // The order matters. The tool group takes in aZoomRect from the object commands, the tool bars
    // host the style controls and look up commands of both groups, and the popup menus give the
    // placeholder commands their handlers.
    CreateObjectCommands();
    CreateStyleControls();
    CreateNavigator();
    CreateToolCommands();
    CreateToolBars();
    CreatePopupMenus();
}

// Selection, alignment, style, zoom, the page's drawing toggles, the object and print commands.
void TfmBaseVDBD::CreateObjectCommands()
{
    AddCommand(QStringLiteral("aSelectAll"), Loc("sSelectAll", "Select All"), [this] { SelectAllObjects(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    AddCommand(QStringLiteral("aSelectAllHeaders"), Loc("sSelectAllHeaders", "Select All Headers"), [this] { SelectAllHeaders(); });
    AddCommand(QStringLiteral("aSelectAllFields"), Loc("sSelectAllFields", "Select All Fields"), [this] { SelectAllFields(); });
    AddCommand(QStringLiteral("aSelectFields"), Loc("sSelectFields", "Select Fields"), [this] { SelectFields(); });
    const struct {
        const char* Name;
        const char* Key;
        const char* Caption;
        TVDBDAlignCommand Command;
    } aligns[] = {
        {"bbAlignLeftEdges", "sAlignLeftEdges", "Align Left Edges", acAlignLeftEdges},
        {"bbAlignRightEdges", "sAlignRightEdges", "Align Right Edges", acAlignRightEdges},
        {"bbAlignTops", "sAlignTops", "Align Tops", acAlignTops},
        {"bbAlignBottoms", "sAlignBottoms", "Align Bottoms", acAlignBottoms},
        {"bbAlignHorzCenters", "sAlignHorzCenters", "Align Horizontal Centers", acAlignHorzCenters},
        {"bbAlignVertCenters", "sAlignVertCenters", "Align Vertical Centers", acAlignVertCenters},
        {"bbHorzSpaceEqually", "sHorzSpaceEqually", "Space Equally, Horizontal", acHorzSpaceEqually},
        {"bbVertSpaceEqually", "sVertSpaceEqually", "Space Equally, Vertical", acVertSpaceEqually},
    };
    for (const auto& align : aligns) {
        // Copied out of the table so that the lambda holds the value itself; the table is a local
        // array and is gone when the command runs.
        const TVDBDAlignCommand command = align.Command;
        AddCommand(QString::fromLatin1(align.Name), Loc(align.Key, align.Caption), [this, command] { AlignSelection(command); });
    }
    for (const auto& [name, key, caption, style] :
         {std::tuple{"bbBold", "sBold", "Bold", TFont::fsBold}, std::tuple{"bbItalic", "sItalic", "Italic", TFont::fsItalic},
          std::tuple{"bbUnderline", "sUnderline", "Underline", TFont::fsUnderline}}) {
        // A plain copy, since C++17 does not let a lambda capture a structured binding.
        const TFont::TFontStyle s = style;
        AddCommand(QString::fromLatin1(name), Loc(key, caption), [this, s] { ToggleSelectionStyle(s); })->setCheckable(true);
    }
    AddCommand(QStringLiteral("aResetStyle"), Loc("sResetStyleOfSelectedObjects", "Reset Style of Selected Objects"),
               [this] { ResetSelectionStyle(); });
    TAction* hide = AddCommand(QStringLiteral("aHideSubitems"), Loc("sHideSubitems", "Hide Subitems"), [] {});
    hide->setCheckable(true);
    // The empty body is replaced because the handler needs the action, whose checked state is the
    // new value. It acts on the box under the mouse, not on the selection.
    hide->OnExecute = [this](TAction* a) {
        SetHideSubitems(BoxOf(qobject_cast<TvDBDFloatObject*>(dm->PopupObject)), a->isChecked());
    };
    // Steps are added, not multiplied: from 100 percent the zoom goes to 120 and then 140. Main's
    // OnZoomChange writes the result into the zoom box.
    AddCommand(QStringLiteral("aZoomIn"), Loc("sZoomIn", "Zoom In"), [this] { Main->SetZoom(Main->Zoom() + kZoomStep); });
    AddCommand(QStringLiteral("aZoomOut"), Loc("sZoomOut", "Zoom Out"), [this] { Main->SetZoom(Main->Zoom() - kZoomStep); });
    AddCommand(QStringLiteral("aFitModel"), Loc("sFitModelCmd", "Fit Model"), [this] { FitModel(); });
    TAction* zoomRect = AddCommand(QStringLiteral("aZoomRect"), Loc("sSelectRectToFit", "Select Rectangle to Fit"), [this] {
        if (dm->CurrentPage())
            Main->StartZoomRect();
    });
    zoomRect->setCheckable(true);
    const struct {
        const char* Name;
        const char* Key;
        const char* Caption;
    } toggles[] = {
        {"bbDrawGrid", "sDrawGrid", "Draw Grid"},
        {"bbSnapToGrid", "sSnapToGrid", "Snap to Grid"},
        {"bbPKFirst", "sDrawPKFirst", "Draw PRIMARY KEY Fields Separately"},
        {"bbDrawEntriesIcons", "sDrawEntitiesIcons", "Draw Entities Icons"},
        {"bbDrawAttriIcons", "sDrawAttributesIcons", "Draw Attributes Icons"},
        {"bbShowOnlyNames", "sDrawOnlyNames", "Draw Only Names of Entities"},
        {"bbDrawFKNames", "sDrawFKNames", "Draw FOREIGN KEY Names"},
        {"bbShowAttrInfo", "sDrawAttrInfo", "Draw attribute information"},
        {"bbDrawPageBounds", "sDrawPageBorders", "Draw page borders"},
    };
    // One handler form serves all toggles. The options are looked up when the command runs and not
    // here, because each page has its own and the current page changes. Without a page the click
    // has no effect.
    for (const auto& toggle : toggles) {
        const QString name = QString::fromLatin1(toggle.Name);
        TAction* a = AddCommand(name, Loc(toggle.Key, toggle.Caption), [] {});
        a->setCheckable(true);
        a->OnExecute = [this, name](TAction* action) {
            TvDBDCustomModelPage* page = dm->CurrentPage();
            auto* options = page ? qobject_cast<TvDBDModelOptions*>(page->Options()) : nullptr;
            if (!options)
                return;
            const bool on = action->isChecked();
            if (name == QLatin1String("bbDrawGrid"))
                options->SetDrawGrid(on);
            else if (name == QLatin1String("bbSnapToGrid"))
                options->SetSnapToGrid(on);
            else if (name == QLatin1String("bbPKFirst"))
                options->SetDrawPKFirst(on);
            else if (name == QLatin1String("bbDrawEntriesIcons"))
                options->SetShowEntIcons(on);
            else if (name == QLatin1String("bbDrawAttriIcons"))
                options->SetShowAttrIcons(on);
            else if (name == QLatin1String("bbShowOnlyNames")) {
                // This option changes what the objects themselves show, so each top-level object
                // is told about it. The other toggles just set their option and rely on the
                // repaint below.
                options->SetShowOnlyNames(on);
                for (int i = 0; i < dm->TopObjectCount(); ++i) {
                    TvDBDFloatObject* obj = dm->TopObject(i);
                    obj->BeginUpdate();
                    obj->OptionsChanged();
                    obj->EndUpdate();
                }
            } else if (name == QLatin1String("bbDrawFKNames"))
                options->SetDrawFKNames(on);
            else if (name == QLatin1String("bbShowAttrInfo"))
                options->SetShowAttrInfo(on);
            else if (name == QLatin1String("bbDrawPageBounds"))
                options->SetDrawPageBounds(on);
            Main->viewport()->update();
        };
    }
    // Hidden but not left out: the Style sub-menu and UpdateToggles look it up by name.
    FCommands.value(QStringLiteral("bbShowAttrInfo"))->setVisible(false);
    // Placeholders without caption or action. CreatePopupMenus gives each of them its handler, and
    // UpdatePopupCaptions writes captions that name the clicked object. They must exist before the
    // popup menus are built.
    for (const char* name : {"aEditTable", "aNewTable", "aDropTable", "aRemoveTable", "aEditField", "aNewField",
                             "aDropField", "aEditForeignKey", "aDropForeignKey"})
        AddCommand(QString::fromLatin1(name), QString(), [] {});
    AddCommand(QStringLiteral("aEditVirtualRelation"), Loc("sRenameVirtualRelation", "Rename Virtual Relation"), [this] {
        if (auto* relation = qobject_cast<TvDBDVirtualRelation*>(dm->PopupObject))
            dm->DoEditVirtualRelation(relation);
    });
    AddCommand(QStringLiteral("aDropVirtualRelation"), Loc("sDropVirtualRelation", "Drop Virtual Relation"), [this] {
        auto* relation = qobject_cast<TvDBDVirtualRelation*>(dm->PopupObject);
        if (!relation)
            return;
        const QString text = FormatString(
            Loc("sAreYouSureDropVR", "Are you sure to drop virtual relation '%s'?"), {relation->Name()});
        // The hook, when set, answers in place of the message box. The other confirmations in this
        // window work the same way.
        const bool yes = OnConfirmDropVirtualRelation
                             ? OnConfirmDropVirtualRelation(text)
                             : QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
                                   QMessageBox::Yes;
        if (!yes)
            return;
        // Hidden, not freed: undo brings it back.
        dm->PushUndo(relation, false);
        // The undo step is pushed before this line, while the relation is still visible, so the
        // step holds the state to go back to.
        relation->SetVisible(false);
        Main->viewport()->update();
    });
    FCommands.value(QStringLiteral("aNewTable"))->setText(Loc("sNewTable", "New Table..."));
    FCommands.value(QStringLiteral("aNewField"))->setText(Loc("sNewField", "New Field..."));
    AddCommand(QStringLiteral("aSaveAsPicture"), Loc("sSaveAsPicture", "Save as Picture..."), [this] { ExecuteSavePicture(); })
        ->OnUpdate = [this](TAction* a) { a->setEnabled(dm->CurrentPage() != nullptr); };
    AddCommand(QStringLiteral("aPrintSetup"), Loc("sPrintSetup", "Print Setup"), [this] { PrintSetup(); });
    PrintAction()->setText(Loc("sPrintCurrentPage", "Print Current Page"));
    AddCommand(QStringLiteral("aPrintAll"), Loc("sPrintAll", "Print All"), [this] { PrintAll(); });
    AddCommand(QStringLiteral("aPrintPreview"), Loc("sPrintPreview", "Print Preview"), [this] { PrintPreview(); });
    AddCommand(QStringLiteral("aPageOptions"), Loc("sPageOptions", "Page Options"), [this] { ShowPageOptions(); });
    AddCommand(QStringLiteral("aArrange"), Loc("sArrangeObjects", "Arrange Objects"), [this] {
        // The handler does nothing without a page, and shows the wait cursor for as long as the
        // arranging takes.
        if (TvDBDCustomModelPage* page = dm->CurrentPage()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            page->Arrange({});
            QApplication::restoreOverrideCursor();
        }
    });
}

void TfmBaseVDBD::CreateStyleControls()
{
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setEditable(true);
    cbZoom->setFixedWidth(kZoomBoxWidth + 30);
    // The fit text has to stay the last item, as FitModel selects it by the index count() - 1.
    cbZoom->addItems({QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                      QStringLiteral("100%"), QStringLiteral("200%"), QStringLiteral("500%"), QStringLiteral("750%"),
                      QStringLiteral("1000%"), FitModelText()});
    cbZoom->setCurrentText(QStringLiteral("100%"));
    // A picked item arrives through textActivated, typed text through editingFinished. Both end in
    // ZoomBoxChanged, which may run twice for one entry; the second run sets the same zoom again.
    connect(cbZoom, &QComboBox::textActivated, this, [this](const QString& text) { ZoomBoxChanged(text); });
    connect(cbZoom->lineEdit(), &QLineEdit::editingFinished, this, [this] { ZoomBoxChanged(cbZoom->currentText()); });
    cbFontName = new QComboBox(this);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    cbFontName->setEditable(true);
    cbFontName->setFixedWidth(kFontNameWidth);
    cbFontName->setMaxVisibleItems(kFontNameItems);
    cbFontName->addItems(QFontDatabase::families());
    // textActivated comes only from the user's choice and not from setCurrentText, so showing
    // another object's font does not apply it.
    connect(cbFontName, &QComboBox::textActivated, this, [this](const QString& text) {
        if (!FUpdatingStyle)
            SetSelectionFontName(text);
    });
    cbFontSize = new QComboBox(this);
    cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
    cbFontSize->setEditable(true);
    cbFontSize->setFixedWidth(kFontSizeWidth + 20);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cbFontSize->addItem(QString::number(size));
    // The pattern lets digits and an empty text through. Empty and zero are therefore possible and
    // are turned away in SetSelectionFontSize.
    cbFontSize->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), cbFontSize));
    // This signal also fires when code sets the text, so without the FUpdatingStyle test a mere
    // selection change would write the shown size back to the objects. It fires for each typed
    // digit too: typing 14 applies 1 and then 14.
    connect(cbFontSize, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!FUpdatingStyle)
            SetSelectionFontSize(text);
    });
    connect(cbFontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!FUpdatingStyle)
            SetSelectionFontSize(cbFontSize->currentText());
    });
    paColours = new QWidget(this);
    paColours->setObjectName(QStringLiteral("paColours"));
    auto* colours = new QHBoxLayout(paColours);
    colours->setContentsMargins(0, 0, 0, 0);
    colours->setSpacing(2);
    const QPalette palette = QApplication::palette();
    const struct {
        const char* Name;
        const char* Key;
        const char* Caption;
        QColor Swatch;
    } buttons[] = {
        {"bbFontColor", "sFontColor", "Font Color", palette.color(QPalette::WindowText)},
        {"bbPenColor", "sPenColor", "Pen Color", palette.color(QPalette::Dark)},
        {"bbBrushColor", "sBrushColor", "Brush Color", palette.color(QPalette::Base)},
    };
    // The tag is cast to TVDBDColorTarget and indexes FSwatches and FColorButtons, so the order of
    // the table above must follow that enum.
    for (int tag = 0; tag < 3; ++tag) {
        auto* button = new QToolButton(paColours);
        button->setObjectName(QString::fromLatin1(buttons[tag].Name));
        button->setToolTip(Loc(buttons[tag].Key, buttons[tag].Caption));
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setMenu(new QMenu(button));
        FSwatches[tag] = QColorToColor(buttons[tag].Swatch);
        QPixmap swatch(16, 16);
        swatch.fill(buttons[tag].Swatch);
        button->setIcon(QIcon(swatch));
        // Disabled until UpdateStyleControls finds a selection the colour can apply to.
        button->setEnabled(false);
        const auto target = TVDBDColorTarget(tag);
        connect(button, &QToolButton::clicked, this, [this, target] { SetSelectionColor(target, FSwatches[target]); });
        connect(button->menu(), &QMenu::aboutToShow, this, [this, target, button] {
            // The drop-down part opens the shared colour dialog instead of a menu.
            QMetaObject::invokeMethod(button->menu(), &QMenu::close, Qt::QueuedConnection);
            // Both calls are queued, because the menu is only about to show and cannot be closed
            // yet. They run in the order they were posted, so the menu is closed before the modal
            // colour dialog opens.
            QMetaObject::invokeMethod(this, [this, target] { PickSelectionColor(target); }, Qt::QueuedConnection);
        });
        colours->addWidget(button);
        FColorButtons[tag] = button;
    }
}

void TfmBaseVDBD::CreateNavigator()
{
    FNavigator = new TvDBDNavigator(this);
    FNavigator->setObjectName(QStringLiteral("Navigator"));
    // The navigator is a second canvas on the same model. It is read-only, and its low minimum
    // zoom lets a large page shrink until it fits.
    static_cast<TvDBDNavigator*>(FNavigator)->MainCanvas = Main;
    FNavigator->SetZoomMin(1);
    FNavigator->SetReadOnly(true);
    FNavigator->SetModel(dm);
    FNavigator->setMinimumHeight(120);
    FNavigator->viewport()->installEventFilter(this);
    // Changes of zoom from anywhere, be it wheel, command or fit, reach the zoom box this way.
    // setCurrentText does not fire textActivated, so the text does not set the zoom again.
    Main->OnZoomChange = [this](QObject*) {
        cbZoom->setCurrentText(QString::number(Main->Zoom()) + QLatin1Char('%'));
        FNavigator->viewport()->update();
    };
    Main->OnOrgChange = [this](QObject*) { FNavigator->viewport()->update(); };
    // Called for each change of mode, but only the return to idle matters: it is how a create tool
    // that has done its work is raised again.
    Main->OnModeChanged = [this](QObject*) {
        if (Main->Mode() != wmIdle)
            return;
        // Back in select mode: Select is down and the tool's adder is gone.
        FCommands.value(QStringLiteral("bbSelect"))->setChecked(true);
        SetIncSearch(false);
        AdderReplaced = false;
    };
    // Runs for changes of the model and of the selection, so it has to stay cheap on large pages.
    // The style controls are updated at once, while the navigator may follow later.
    dm->OnChange = [this](QObject*) {
        UpdateStyleControls();
        // A page that fits into one band is cheap enough to be fitted within the same turn.
        if (FNavigator->BandsForPage() <= 1) {
            FNavigator->ZoomToFit();
            return;
        }
        // A page too big for one band: the navigator follows a change in the turns after the
        // one that made it, the edit's stall being the canvas's. A whole repaint (boxes dropped,
        // a step undone) goes in bands, and the fit, a pass over every object when the fit moves,
        // comes after the turn; changes meanwhile make one fit.
        if (FNavigator->RepaintsWholeView())
            FNavigator->PaintInBands(FNavigator->BandsForPage(), kNavigatorBandWaitMs);
        PostOnce(this, FNavigatorFitDue, [this] {
            FNavigator->ZoomToFit();
            // The fit may have changed the zoom and so asked for a whole repaint again. That one
            // goes in bands as well, this time without the wait, since the canvas has had its
            // turn.
            if (FNavigator->RepaintsWholeView())
                FNavigator->PaintInBands(FNavigator->BandsForPage());
        });
    };
    PrintAction()->OnUpdate = [this](TAction* a) { a->setEnabled(dm->CurrentPage() != nullptr); };
    dm->OnShowOptionsForPage = [this](TvDBDCustomModelPage*) { ShowPageOptions(); };
}

void TfmBaseVDBD::CreateToolCommands()
{
    // The create tools: one of them is down; the canvas leaves its create mode into Select.
    auto* tools = new QActionGroup(this);
    tools->setExclusive(true);
    const struct {
        const char* Name;
        const char* Key;
        const char* Caption;
    } creators[] = {
        {"bbSelect", "sSelect", "Select"},
        {"bbCreateTable", "sCreateTable", "Create Table"},
        {"bbCreateView", "sCreateView", "Create View"},
        {"bbCreateProcedure", "sCreateProcedure", "Create Procedure"},
        {"bbCreateRelation", "sCreateRelation", "Create Relation"},
        {"bbCreateVirtualRelation", "sCreateVirtualRelation", "Create Virtual Relation"},
        {"bbCreateComment", "sCreateComment", "Create Comment"},
    };
    for (const auto& creator : creators) {
        // The name is kept by value for the handler, and SelectCreateTool picks the adder and the
        // canvas mode by it.
        const QString name = QString::fromLatin1(creator.Name);
        TAction* a = AddCommand(name, Loc(creator.Key, creator.Caption), [] {});
        a->setCheckable(true);
        tools->addAction(a);
        a->OnExecute = [this, name](TAction*) { SelectCreateTool(name); };
    }
    // The zoom rectangle is a mouse mode like the create tools, so it joins their exclusive group:
    // starting it raises the tool that was down. CreateObjectCommands must have made the command
    // before.
    tools->addAction(Command("aZoomRect"));
    FCommands.value(QStringLiteral("bbSelect"))->setChecked(true);
}

void TfmBaseVDBD::CreateToolBars()
{
    auto* dock = new TBarDockControl(FBars, this, QStringLiteral("dcTop"), dsTop);
    dock->setProperty(kFormFrameProperty, true);
    // The dock goes above everything else in the window, provided the window has a box layout.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, dock);
    // A null entry adds nothing and marks the next one as the start of a group. For {A, null, B,
    // C}, B is added with the group flag and C without it, as the flag is cleared after each item.
    auto fill = [this](TBar* bar, const QList<QObject*>& entries) {
        TBarItemLinks& links = bar->ItemLinks();
        links.BeginUpdate();
        bool group = false;
        for (QObject* entry : entries) {
            if (!entry) {
                group = true;
                continue;
            }
            TBarItem* item = nullptr;
            if (auto* action = qobject_cast<TAction*>(entry)) {
                // Item names carry a prefix, so one action can stand in several places: aSelectAll
                // is pmPage_aSelectAll in the page popup, and aZoomIn is tbaZoomIn on the tool
                // bar.
                auto* button = FBars->AddItem<TBarButton>(QStringLiteral("tb") + action->objectName());
                button->SetAction(action);
                item = button;
            } else if (auto* widget = qobject_cast<QWidget*>(entry)) {
                // Plain widgets such as cbZoom or paColours are not actions, so a container item
                // carries them on the bar.
                auto* holder = FBars->AddItem<TBarControlContainerItem>(QStringLiteral("bc") + widget->objectName());
                holder->SetHostedControl(widget);
                item = holder;
            }
            links.Add(item, group);
            group = false;
        }
        links.EndUpdate();
    };
    TBar* main = FBars->AddBar(QStringLiteral("ToolBar"), Loc("sToolBar", "Tool Bar"), dock, 0, 0);
    fill(main, {Command("aSaveAsPicture"), nullptr, Command("aZoomIn"), Command("aZoomOut"), Command("aZoomRect"),
                Command("aFitModel"), nullptr, Command("aPrintSetup"), PrintAction(), Command("aPrintPreview"), nullptr,
                Command("aArrange"), nullptr, Command("aPageOptions"), cbZoom});
    TBar* customization = FBars->AddBar(QStringLiteral("ObjectCustomization"),
                                        Loc("sObjectCustomization", "Object Customization"), dock, 1, 0);
    fill(customization, {cbFontName, cbFontSize, nullptr, Command("bbBold"), Command("bbItalic"),
                         Command("bbUnderline"), nullptr, paColours});
    TBar* alignment = FBars->AddBar(QStringLiteral("AlignmentPalette"), Loc("sAlignmentPalette", "Alignment Palette"),
                                    dock, 2, 0);
    fill(alignment, {Command("bbAlignLeftEdges"), Command("bbAlignRightEdges"), Command("bbAlignTops"),
                     Command("bbAlignBottoms"), Command("bbAlignHorzCenters"), Command("bbAlignVertCenters"), nullptr,
                     Command("bbHorzSpaceEqually"), Command("bbVertSpaceEqually")});
    TBar* creation = FBars->AddBar(QStringLiteral("NewObject"), Loc("sNewObject", "New object"), dock, 3, 0);
    fill(creation, {Command("bbSelect"), Command("bbCreateTable"), Command("bbCreateView"),
                    Command("bbCreateProcedure"), Command("bbCreateRelation"), Command("bbCreateVirtualRelation"),
                    Command("bbCreateComment")});
    for (TBar* bar : {main, customization, alignment, creation})
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TfmBaseVDBD::CreatePopupMenus()
{
    // The popup menus the model opens for the object under the mouse.
    auto popup = [this](const QString& name, const QList<const char*>& entries) {
        auto* menu = new TBarPopupMenu(FBars, name);
        TBarItemLinks& links = menu->ItemLinks();
        links.BeginUpdate();
        bool group = false;
        for (const char* entry : entries) {
            if (!entry) {
                group = true;
                continue;
            }
            auto* button = FBars->AddItem<TBarButton>(name + QLatin1Char('_') + QString::fromLatin1(entry));
            button->SetAction(Command(entry));
            links.Add(button, group);
            group = false;
        }
        links.EndUpdate();
        // The captions are written each time the menu opens, because the same actions are shared
        // by the table and field popups and name the object under the mouse. PopupObject must
        // therefore be set before the menu pops up.
        menu->OnPopup = [this](TBarPopupMenu*, bool&) {
            UpdatePopupCaptions(qobject_cast<TvDBDFloatObject*>(dm->PopupObject));
        };
        return menu;
    };
    dm->TablePopupMenu = popup(QStringLiteral("pmTable"), {"aEditTable", "aNewTable", "aDropTable", nullptr,
                                                           "aSelectFields", "aHideSubitems", "aRemoveTable", "aResetStyle"});
    dm->FieldPopupMenu = popup(QStringLiteral("pmField"),
                               {"aEditField", "aNewField", "aDropField", nullptr, "aEditTable", "aNewTable", "aDropTable",
                                "aRemoveTable", nullptr, "aSelectFields", "aHideSubitems", "aResetStyle"});
    dm->RelationPopupMenu = popup(QStringLiteral("pmRelation"), {"aEditForeignKey", "aDropForeignKey", nullptr, "aResetStyle"});
    dm->VirtualRelationPopupMenu =
        popup(QStringLiteral("pmVirtualRelation"), {"aEditVirtualRelation", "aDropVirtualRelation", nullptr, "aResetStyle"});
    // The page popup: selection, then the Zoom, Create, Grid and Style sub-menus, the
    // database commands and the page options.
    auto button = [this](const QString& owner, TAction* action) {
        // The owner's name goes into the item name, which keeps the items apart when one action
        // appears in a menu and on a tool bar.
        auto* item = FBars->AddItem<TBarButton>(owner + QLatin1Char('_') + action->objectName());
        item->SetAction(action);
        return item;
    };
    auto subMenu = [this, button](const QString& name, const QString& caption, const QList<const char*>& entries) {
        auto* sub = FBars->AddItem<TBarSubItem>(name);
        sub->SetCaption(caption);
        TBarItemLinks& links = sub->ItemLinks();
        links.BeginUpdate();
        for (const char* entry : entries)
            links.Add(button(name, Command(entry)));
        links.EndUpdate();
        // Collected so that the page popup can enable or disable the sub-menus and PageSubMenu can
        // find them by name.
        FPageSubMenus.append(sub);
        return sub;
    };
    auto* pagePopup = new TBarPopupMenu(FBars, QStringLiteral("pmPage"));
    {
        TBarItemLinks& links = pagePopup->ItemLinks();
        links.BeginUpdate();
        for (const char* entry : {"aSelectAll", "aSelectAllHeaders", "aSelectAllFields"})
            links.Add(button(QStringLiteral("pmPage"), Command(entry)));
        links.Add(subMenu(QStringLiteral("bsiZoom"), Loc("sZoom", "Zoom"),
                          {"aZoomIn", "aZoomOut", "aZoomRect", "aFitModel"}),
                  true);
        links.Add(subMenu(QStringLiteral("bsiCreate"), Loc("sCreate", "Create"),
                          {"bbSelect", "bbCreateTable", "bbCreateView", "bbCreateProcedure", "bbCreateRelation",
                           "bbCreateVirtualRelation", "bbCreateComment"}));
        links.Add(subMenu(QStringLiteral("bsiGrid"), Loc("sGrid", "Grid"), {"bbDrawGrid", "bbSnapToGrid"}));
        links.Add(subMenu(QStringLiteral("bsiStyle"), Loc("sStyle", "Style"),
                          {"bbPKFirst", "bbDrawEntriesIcons", "bbDrawAttriIcons", "bbShowOnlyNames", "bbDrawFKNames",
                           "bbShowAttrInfo", "bbDrawPageBounds"}));
        links.Add(button(QStringLiteral("pmPage"), aReverseEngineer), true);
        links.Add(button(QStringLiteral("pmPage"), aExtract));
        links.Add(button(QStringLiteral("pmPage"), Command("aPageOptions")), true);
        links.EndUpdate();
    }
    // The toggles show the current page's options; without a page the sub-menus are off.
    pagePopup->OnPopup = [this](TBarPopupMenu*, bool&) {
        UpdateToggles();
        // Zoom and Create stay enabled even without a page; a create tool chosen then falls back
        // to Select.
        for (TBarSubItem* sub : FPageSubMenus)
            if (sub->objectName() != QLatin1String("bsiZoom") && sub->objectName() != QLatin1String("bsiCreate"))
                sub->SetEnabled(dm->CurrentPage() != nullptr);
    };
    dm->PagePopupMenu = pagePopup;
    // The popup commands act on the object the popup was opened for.
    auto popupBox = [this] { return BoxOf(qobject_cast<TvDBDFloatObject*>(dm->PopupObject)); };
    FCommands.value(QStringLiteral("aEditTable"))->OnExecute = [this, popupBox](TAction*) {
        if (TvDBDCustomItemsList* box = popupBox())
            dm->DoEditTable(box);
    };
    // The new table is placed 20 units right of and below the corner of the visible area, so it
    // appears in view however far the page is scrolled.
    FCommands.value(QStringLiteral("aNewTable"))->OnExecute = [this](TAction*) {
        if (dm->CurrentPage())
            dm->NewTable(dm->CurrentPage(), Main->GetVisibleRectL().TopLeft() + QPoint(20, 20));
    };
    // Drop and Remove work on the whole selection, unlike Edit, which takes only the object under
    // the mouse. UpdatePopupCaptions shows the number of selected tables for that reason.
    FCommands.value(QStringLiteral("aDropTable"))->OnExecute = [this](TAction*) { dm->DropSelectedObjects(); };
    FCommands.value(QStringLiteral("aRemoveTable"))->OnExecute = [this](TAction*) { DeleteSelection(); };
    FCommands.value(QStringLiteral("aEditField"))->OnExecute = [this](TAction*) {
        if (auto* row = qobject_cast<TvDBDCustomItem*>(dm->PopupObject))
            dm->DoEditTableColumn(row);
    };
    FCommands.value(QStringLiteral("aNewField"))->OnExecute = [this, popupBox](TAction*) {
        if (TvDBDCustomItemsList* box = popupBox())
            dm->DoAddTableColumn(box);
    };
    FCommands.value(QStringLiteral("aDropField"))->OnExecute = [this](TAction*) { dm->DoDropTableColumns(); };
    FCommands.value(QStringLiteral("aEditForeignKey"))->OnExecute = [this](TAction*) {
        if (auto* relation = qobject_cast<TvDBDBaseRelation*>(dm->PopupObject))
            dm->DoEditRelation(relation);
    };
    FCommands.value(QStringLiteral("aDropForeignKey"))->OnExecute = [this](TAction*) {
        if (auto* relation = qobject_cast<TvDBDBaseRelation*>(dm->PopupObject))
            dm->DoDropRelation(relation);
    };
}

void TfmBaseVDBD::SelectCreateTool(const QString& name)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    // Also the way out when a tool is clicked without a page. The click has already pressed that
    // tool's action, so Select is checked explicitly to bring the group back in line with the
    // canvas.
    if (name == QLatin1String("bbSelect") || !page) {
        dm->SetAdder(nullptr);
        if (Main->Mode() != wmIdle)
            Main->CancelMode();
        FCommands.value(QStringLiteral("bbSelect"))->setChecked(true);
        return;
    }
    // Read before the new adder is set, as afterwards the old one can no longer be told from the
    // new.
    AdderReplaced = dm->Adder() != nullptr;
    std::unique_ptr<TvDBDFloatObjectAdder> adder;
    // Tables, views and procedures share this mode; comments and the two kinds of relation choose
    // their own below.
    TvDBDWindowMode mode = wmAddObject;
    if (name == QLatin1String("bbCreateTable"))
        adder = TvDBDFloatObject::ClassOf<TvDBDTable>().NewAdder(dm);
    else if (name == QLatin1String("bbCreateView"))
        adder = TvDBDFloatObject::ClassOf<TvDBDView>().NewAdder(dm);
    else if (name == QLatin1String("bbCreateProcedure"))
        adder = TvDBDFloatObject::ClassOf<TvDBDStoredProc>().NewAdder(dm);
    else if (name == QLatin1String("bbCreateComment")) {
        adder = TvDBDFloatObject::ClassOf<TvDBDComment>().NewAdder(dm);
        mode = wmAddComment;
    } else if (name == QLatin1String("bbCreateRelation")) {
        adder = vDBDNewRelationAdder(dm);
        mode = wmAddRelation;
    } else if (name == QLatin1String("bbCreateVirtualRelation")) {
        adder = vDBDNewVirtualRelationAdder(dm);
        mode = wmAddVirtualRelation;
    }
    if (!adder)
        return;
    // The adder is handed over before the mode changes, so the canvas never enters a create mode
    // without one.
    dm->SetAdder(std::move(adder));
    Main->SetMode(mode);
    // Needed when the tool is chosen by code and not by a click, which would have checked the
    // action itself.
    FCommands.value(name)->setChecked(true);
}

TAction* TfmBaseVDBD::ToggleAction(const QString& name) const { return FCommands.value(name); }
TAction* TfmBaseVDBD::PopupAction(const QString& name) const { return FCommands.value(name); }

TBarSubItem* TfmBaseVDBD::PageSubMenu(const QString& name) const
{
    // Finds the four sub-menus of the page popup by object name, such as bsiGrid; another name
    // gives nullptr.
    for (TBarSubItem* sub : FPageSubMenus)
        if (sub->objectName() == name)
            return sub;
    return nullptr;
}

TAction* TfmBaseVDBD::StyleAction(TFont::TFontStyle style) const
{
    // Only these three styles have an action. UpdateStyleControls uses the result without a test,
    // so a style added to its loop needs a case here.
    switch (style) {
    case TFont::fsBold:
        return FCommands.value(QStringLiteral("bbBold"));
    case TFont::fsItalic:
        return FCommands.value(QStringLiteral("bbItalic"));
    case TFont::fsUnderline:
        return FCommands.value(QStringLiteral("bbUnderline"));
    default:
        return nullptr;
    }
}

// ---- Selection ----

void TfmBaseVDBD::SelectAllFields()
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page)
        return;
    // The rows are added to what is selected already, which SelectAllObjects relies on. The style
    // controls are updated once at the end and not per row.
    for (TvDBDCustomItemsList* box : vDBDPageItems(page))
        for (TvDBDCustomItem* row : box->Items().Rows())
            page->Select(row);
    UpdateStyleControls();
}

void TfmBaseVDBD::SelectAllObjects()
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page)
        return;
    // The top-level objects come first and their rows are then added; SelectAllFields also
    // refreshes the style controls.
    page->SelectAll();
    SelectAllFields();
}

void TfmBaseVDBD::SelectAllHeaders()
{
    // The same SelectAll as in SelectAllObjects, but without adding the rows.
    if (TvDBDCustomModelPage* page = dm->CurrentPage())
        page->SelectAll();
    UpdateStyleControls();
}

void TfmBaseVDBD::SelectFields()
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page || page->SelectedCount() == 0)
        return;
    // The last selected entry decides the box. If a field of ORDERS was selected last, all rows of
    // ORDERS are added and other selected boxes are left as they are.
    TvDBDCustomItemsList* box = BoxOf(page->Selection(page->SelectedCount() - 1));
    if (!box)
        return;
    for (TvDBDCustomItem* row : box->Items().Rows())
        page->Select(row);
    UpdateStyleControls();
}

std::vector<TvDBDCustomItemsList*> TfmBaseVDBD::SelectedBoxes() const
{
    std::vector<TvDBDCustomItemsList*> boxes;
    TvDBDCustomModelPage* page = dm->CurrentPage();
    // Only boxes selected themselves are returned; a selected row does not bring its box along.
    // The page test in the condition makes the result empty without a page.
    for (int i = 0; page && i < page->SelectedCount(); ++i)
        if (auto* box = qobject_cast<TvDBDCustomItemsList*>(page->Selection(i)))
            boxes.push_back(box);
    return boxes;
}

// ---- Alignment ----

bool TfmBaseVDBD::AlignSelection(TVDBDAlignCommand command)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page)
        return false;
    std::vector<TvDBDFloatObject*> boxes;
    // Rows and nested objects are left out, because they are placed by their parent. What remains
    // can be moved freely.
    for (int i = 0; i < page->SelectedCount(); ++i)
        if (TvDBDFloatObject* obj = page->Selection(i); IsBox(obj) && !obj->Parent())
            boxes.push_back(obj);
    const bool spacing = command == acHorzSpaceEqually || command == acVertSpaceEqually;
    // Spacing needs three boxes, since the outer two stay and only those between them move.
    // Aligning needs two, the reference and one to follow it.
    if (boxes.size() < (spacing ? 3u : 2u))
        return false;
    std::vector<std::pair<TvDBDFloatObject*, QPoint>> moves;
    if (!spacing) {
        // The focused object's top-level box, else the first selected box.
        TvDBDFloatObject* reference = nullptr;
        // The focused object may be a row, so the search climbs to its top-level box. That box
        // serves as reference only if it is selected too; otherwise the first selected box is
        // taken.
        for (TvDBDFloatObject* o = page->FocusedObject(); o && !reference; o = o->Parent())
            if (IsBox(o) && !o->Parent())
                reference = o;
        if (!reference || std::find(boxes.begin(), boxes.end(), reference) == boxes.end())
            reference = boxes.front();
        const QPoint r = reference->GetBasePoint();
        for (TvDBDFloatObject* box : boxes) {
            if (box == reference)
                continue;
            QPoint p = box->GetBasePoint();
            switch (command) {
            case acAlignLeftEdges:
                p.setX(r.x());
                break;
            case acAlignRightEdges:
                // With the reference at x 100 and 200 wide, a box 150 wide goes to 100 + 200 - 150
                // = 150, so both end at 300.
                p.setX(r.x() + reference->WidthL() - box->WidthL());
                break;
            case acAlignTops:
                p.setY(r.y());
                break;
            case acAlignBottoms:
                p.setY(r.y() + reference->HeightL() - box->HeightL());
                break;
            case acAlignHorzCenters:
                // With the reference at x 100 and a body of 200, a box with a body of 120 goes to
                // 100 + 100 - 60 = 140, and both centres lie at 200. The halves are integer
                // divisions, so odd widths may be off by one unit.
                p.setX(r.x() + BodyWidth(reference) / 2 - BodyWidth(box) / 2);
                break;
            case acAlignVertCenters:
                p.setY(r.y() + reference->HeightL() / 2 - box->HeightL() / 2);
                break;
            default:
                break;
            }
            // The targets are only collected here. Nothing moves until all are worked out, so no
            // result depends on a box already moved.
            moves.push_back({box, p});
        }
    } else {
        const bool horizontal = command == acHorzSpaceEqually;
        auto pos = [horizontal](TvDBDFloatObject* b) { return horizontal ? b->GetBasePoint().x() : b->GetBasePoint().y(); };
        auto extent = [horizontal](TvDBDFloatObject* b) { return horizontal ? b->WidthL() : b->HeightL(); };
        auto summed = [horizontal](TvDBDFloatObject* b) { return horizontal ? BodyWidth(b) : b->HeightL(); };
        // Boxes are taken in the order of their position, not of their selection. The sort is
        // stable, so boxes at the same position keep their selection order.
        std::stable_sort(boxes.begin(), boxes.end(), [&](TvDBDFloatObject* a, TvDBDFloatObject* b) { return pos(a) < pos(b); });
        const int32_t span = pos(boxes.back()) + extent(boxes.back()) - pos(boxes.front());
        int64_t sum = 0;
        for (TvDBDFloatObject* b : boxes)
            sum += summed(b);
        // The gap is the free room shared between neighbours. Boxes 100 wide at 0, 100 and 400
        // give a span of 500, a sum of 300 and a gap of 200 / 2 = 100. It turns negative when the
        // boxes need more room than the span, and they then overlap evenly.
        const double gap = double(span - sum) / double(boxes.size() - 1);
        int32_t cursor = pos(boxes.front()) + extent(boxes.front());
        for (size_t i = 1; i + 1 < boxes.size(); ++i) {
            // The cursor adds up only the box extents, so the gap counts i times. For boxes 100
            // wide at 0, 100 and 400 the middle one goes to 100 + 1 * 100 = 200. Rounding happens
            // on each result, so errors do not add up along the row.
            const int32_t at = RoundEven(double(cursor) + double(i) * gap);
            QPoint p = boxes[i]->GetBasePoint();
            horizontal ? p.setX(at) : p.setY(at);
            moves.push_back({boxes[i], p});
            cursor += extent(boxes[i]);
        }
    }
    // Grouping makes the whole command one undo step, however many boxes it moves.
    dm->SetUndoGrouping(true);
    for (const auto& [box, p] : moves) {
        // A box already in place is skipped, so it is neither recorded for undo nor marked as
        // moved. The others are recorded before the move, which keeps the old position.
        if (box->GetBasePoint() == p)
            continue;
        if (!dm->UndoDisabled)
            dm->RecordUndo(box);
        box->BeginUpdate();
        box->MoveTo(p);
        box->MarkMoved();
        box->EndUpdate();
    }
    dm->SetUndoGrouping(false);
    Main->viewport()->update();
    return true;
}

// ---- Fonts and colours ----

void TfmBaseVDBD::ForSelection(const std::function<void(TvDBDFloatObject*)>& change)
{
    // The common path of font, style and colour changes: each object is recorded, then changed,
    // all in one undo group. Without a selection nothing is recorded.
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page || page->SelectedCount() == 0)
        return;
    // A copy of the list, so the loop stays valid if a change alters the page's selection.
    const std::vector<TvDBDFloatObject*> selection = page->SelectionList().Items();
    dm->SetUndoGrouping(true);
    for (TvDBDFloatObject* obj : selection) {
        if (!dm->UndoDisabled)
            dm->RecordUndo(obj);
        change(obj);
    }
    dm->SetUndoGrouping(false);
    Main->viewport()->update();
    UpdateStyleControls();
}

void TfmBaseVDBD::SetSelectionFontName(const QString& name)
{
    if (name.isEmpty())
        return;
    // While the flag is set, the UpdateStyleControls call at the end of ForSelection returns at
    // once, so the font box keeps the text the user chose.
    FUpdatingStyle = true;
    ForSelection([&](TvDBDFloatObject* obj) { obj->SetFontName(name.toUtf8()); });
    FUpdatingStyle = false;
}

void TfmBaseVDBD::SetSelectionFontSize(const QString& text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    // Unfinished input is ignored without a message: an empty text, 0 or anything that is not a
    // whole number leaves the sizes alone, while " 12 " is read as 12.
    if (text.trimmed().isEmpty() || !ok || size <= 0)
        return;
    ForSelection([size](TvDBDFloatObject* obj) {
        if (obj->GetFontSize() != size)
            obj->SetFontSize(size);
    });
}

void TfmBaseVDBD::ToggleSelectionStyle(TFont::TFontStyle style)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page || page->SelectedCount() == 0)
        return;
    // The first selected object decides for all, so a mixed selection ends up uniform. If the
    // first is bold and the second is not, both end without bold; in the reverse order both become
    // bold.
    const bool remove = page->Selection(0)->GetFontStyle().testFlag(style);
    ForSelection([style, remove](TvDBDFloatObject* obj) { obj->SetFontStyle(obj->GetFontStyle().setFlag(style, !remove)); });
}

void TfmBaseVDBD::SetSelectionColor(TVDBDColorTarget target, TColor color)
{
    // Rows take a font and a brush colour but no pen colour, so for them the pen is skipped.
    // UpdateStyleControls matches this by enabling the pen button only when something other than a
    // row is selected.
    ForSelection([target, color](TvDBDFloatObject* obj) {
        if (target == ctBrushColor)
            obj->SetBrushColor(color);
        else if (target == ctFontColor)
            obj->SetFontColor(color);
        else if (!qobject_cast<TvDBDCustomItem*>(obj))
            obj->SetPenColor(color);
    });
}

QPoint TfmBaseVDBD::ColorDialogPosition(TVDBDColorTarget target) const
{
    // The dialog opens under the button it belongs to. The 2 is the spacing of the colour panel's
    // layout: with buttons 30 wide, the target with value 2 starts (30 + 2) * 2 = 64 pixels from
    // the left.
    const QPoint bottomLeft = paColours->mapToGlobal(QPoint(0, paColours->height()));
    const int width = FColorButtons[0] ? FColorButtons[0]->width() : 0;
    return bottomLeft + QPoint((width + 2) * int(target), 0);
}

QColorDialog* TfmBaseVDBD::PrepareColorDialog(TVDBDColorTarget target)
{
    // All designer windows share the dialog, so colour and place are set anew each time it is
    // used.
    TColorDialogA* dialog = ColorDialog();
    dialog->setCurrentColor(ColorToQColor(FSwatches[target]));
    dialog->PlaceAt(ColorDialogPosition(target));
    return dialog;
}

bool TfmBaseVDBD::PickSelectionColor(TVDBDColorTarget target)
{
    QColorDialog* dialog = PrepareColorDialog(target);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The chosen colour becomes the button's swatch as well, so a later click on the button
    // applies it again without the dialog. A cancelled dialog leaves both swatch and selection as
    // they were.
    FSwatches[target] = QColorToColor(dialog->currentColor());
    QPixmap swatch(16, 16);
    swatch.fill(dialog->currentColor());
    FColorButtons[target]->setIcon(QIcon(swatch));
    SetSelectionColor(target, FSwatches[target]);
    return true;
}

bool TfmBaseVDBD::ResetSelectionStyle()
{
    auto* page = qobject_cast<TvDBDModelPage*>(dm->CurrentPage());
    if (!page || page->SelectedCount() == 0)
        return false;
    // One object is reset without a question; from two on the number is shown and has to be
    // confirmed.
    if (page->SelectedCount() > 1) {
        const QString text = FormatString(
            Loc("sConfirmResetSelObjStyle", "Style of %d selected objects will be reset. Continue?"), {page->SelectedCount()});
        const bool ok = OnConfirmResetStyle ? OnConfirmResetStyle(text)
                                            : QMessageBox::question(this, windowTitle(), text,
                                                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
        if (!ok)
            return false;
    }
    page->ApplyDefaultLook(true);
    Main->viewport()->update();
    UpdateStyleControls();
    return true;
}

void TfmBaseVDBD::SetHideSubitems(TvDBDCustomItemsList* box, bool on)
{
    // Null comes in when the popup was opened for something that is not part of a box.
    if (!box)
        return;
    dm->SetUndoGrouping(true);
    if (!dm->UndoDisabled)
        dm->RecordUndo(box);
    box->SetShowOnlyNames(on);
    dm->SetUndoGrouping(false);
    Main->viewport()->update();
}

void TfmBaseVDBD::UpdateStyleControls()
{
    // The first test keeps the method from re-entering itself through the signals of the controls
    // it sets. The second covers calls that come before CreateStyleControls has run.
    if (FUpdatingStyle || !cbFontName)
        return;
    FUpdatingStyle = true;
    // Undo recording is off while the controls are filled, and the earlier value is put back at
    // the end, so a caller that had switched it off keeps it off.
    const bool undo = dm->UndoDisabled;
    dm->UndoDisabled = true;
    TvDBDCustomModelPage* page = dm->CurrentPage();
    const std::vector<TvDBDFloatObject*> selection =
        page ? page->SelectionList().Items() : std::vector<TvDBDFloatObject*>();
    const bool any = !selection.empty();
    // True if at least one selected object is not a row, since rows have no pen colour to set.
    const bool notField =
        std::any_of(selection.begin(), selection.end(),
                    [](TvDBDFloatObject* obj) { return !qobject_cast<TvDBDCustomItem*>(obj); });
    cbFontName->setEnabled(any);
    cbFontSize->setEnabled(any);
    FColorButtons[ctFontColor]->setEnabled(any);
    FColorButtons[ctBrushColor]->setEnabled(any);
    FColorButtons[ctPenColor]->setEnabled(notField);
    // These stay empty when the selection is mixed, and the boxes then show no text. With sizes 10
    // and 12 in the same font, the name is shown and the size is blank.
    QString name, size;
    if (any) {
        // Compared as stored: every change of a large selection comes here.
        const TvDBDFloatObject* first = selection.front();
        bool sameName = true, sameSize = true;
        for (TvDBDFloatObject* obj : selection) {
            sameName = sameName && obj->GetFontName() == first->GetFontName();
            sameSize = sameSize && obj->GetFontSize() == first->GetFontSize();
            // Once both name and size differ, the rest of the selection cannot change the result.
            if (!sameName && !sameSize)
                break;
        }
        if (sameName)
            name = QString::fromUtf8(first->GetFontName());
        if (sameSize)
            size = QString::number(first->GetFontSize());
    }
    cbFontName->setCurrentText(name);
    cbFontSize->setCurrentText(size);
    for (TFont::TFontStyle style : {TFont::fsBold, TFont::fsItalic, TFont::fsUnderline}) {
        TAction* a = StyleAction(style);
        a->setEnabled(any);
        // The button shows the style of the first selected object, the same one that
        // ToggleSelectionStyle goes by, so a click always reverses what the button shows.
        a->setChecked(any && selection.front()->GetFontStyle().testFlag(style));
    }
    dm->UndoDisabled = undo;
    FUpdatingStyle = false;
}

// ---- Zoom and navigator ----

void TfmBaseVDBD::ZoomBoxChanged(const QString& text)
{
    // Keeps the combo box silent while its text is rewritten below, so the change does not come
    // back here as a new entry.
    const QSignalBlocker blocker(cbZoom);
    if (text == FitModelText()) {
        Main->ZoomToFit();
        cbZoom->setCurrentText(QString::number(Main->Zoom()) + QLatin1Char('%'));
        return;
    }
    QString number = text;
    // Whatever follows the percent sign is dropped: "150%" and "150" both give 150. A text without
    // a positive whole number leaves the zoom unchanged.
    if (const int percent = number.indexOf(QLatin1Char('%')); percent >= 0)
        number.truncate(percent);
    bool ok = false;
    const int zoom = number.trimmed().toInt(&ok);
    if (ok && zoom > 0)
        Main->SetZoom(zoom);
    // The text is written back from the canvas and not from the input, so an unreadable entry is
    // replaced by the zoom that really applies.
    cbZoom->setCurrentText(QString::number(Main->Zoom()) + QLatin1Char('%'));
}

void TfmBaseVDBD::FitModel()
{
    // The fit text is the last item of the list. ZoomBoxChanged then fits the page and replaces
    // the text by the percentage reached.
    cbZoom->setCurrentIndex(cbZoom->count() - 1);
    ZoomBoxChanged(FitModelText());
}

void TfmBaseVDBD::NavigatorClicked(const QPoint& clientPos)
{
    if (!FNavigator->ViewPort() || !dm->CurrentPage() || !Main->ViewPort())
        return;
    // Other modes of the navigator use the mouse for themselves, so the main canvas is not
    // scrolled then.
    if (FNavigator->Mode() != wmIdle && FNavigator->Mode() != wmMoving)
        return;
    QPoint pointL;
    // The point goes from navigator pixels to page units and then, by the main canvas's scaling,
    // to its pixels. Half the viewport is taken off to centre it: a point at 1000 in a viewport
    // 600 wide gives the origin 700.
    FNavigator->ViewPort()->ClientToLogical(clientPos, pointL);
    const TvDBDScalingSystem& scaling = Main->ViewPort()->Scaling;
    Main->SetOriginX(scaling.LtoD(pointL.x()) - Main->viewport()->width() / 2);
    Main->SetOriginY(scaling.LtoD(pointL.y()) - Main->viewport()->height() / 2);
    Main->setFocus();
    FNavigator->viewport()->update();
}

// ---- Toggles and popups ----

void TfmBaseVDBD::UpdateToggles()
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    auto* options = page ? qobject_cast<TvDBDModelOptions*>(page->Options()) : nullptr;
    // The names must match those in CreateObjectCommands, as the found action is used without a
    // test. Without options each state is false, so the toggles are shown unchecked and disabled.
    const QList<QPair<QString, bool>> states = {
        {QStringLiteral("bbDrawGrid"), options && options->GetDrawGrid()},
        {QStringLiteral("bbSnapToGrid"), options && options->GetSnapToGrid()},
        {QStringLiteral("bbPKFirst"), options && options->GetDrawPKFirst()},
        {QStringLiteral("bbDrawEntriesIcons"), options && options->GetShowEntIcons()},
        {QStringLiteral("bbDrawAttriIcons"), options && options->GetShowAttrIcons()},
        {QStringLiteral("bbShowOnlyNames"), options && options->GetShowOnlyNames()},
        {QStringLiteral("bbDrawFKNames"), options && options->GetDrawFKNames()},
        {QStringLiteral("bbShowAttrInfo"), options && options->GetShowAttrInfo()},
        {QStringLiteral("bbDrawPageBounds"), options && options->GetDrawPageBounds()},
    };
    for (const auto& [name, on] : states) {
        TAction* a = FCommands.value(name);
        a->setChecked(on);
        a->setEnabled(options != nullptr);
    }
}

void TfmBaseVDBD::UpdatePopupCaptions(TvDBDFloatObject* object)
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    auto set = [this](const char* name, const QString& text) { FCommands.value(QString::fromLatin1(name))->setText(text); };
    // Relations come first because they lie outside any box, and BoxOf would find nothing for
    // them.
    if (auto* relation = qobject_cast<TvDBDBaseRelation*>(object)) {
        set("aEditForeignKey", FormatString(Loc("sEditForeignKey2", "Edit Foreign Key %s"), {relation->Name()}));
        set("aDropForeignKey", FormatString(Loc("sDropForeignKey", "Drop Foreign Key %s"), {relation->Name()}));
        return;
    }
    TvDBDCustomItemsList* box = BoxOf(object);
    if (!box || !page)
        return;
    // Each box is counted once, whether it is selected itself or through its rows. With two fields
    // of ORDERS and the box ITEMS selected, there are 2 boxes and 2 fields, so the captions speak
    // of 2 tables and 2 fields.
    std::vector<TvDBDCustomItemsList*> boxes;
    int fields = 0;
    for (int i = 0; i < page->SelectedCount(); ++i) {
        if (qobject_cast<TvDBDCustomItem*>(page->Selection(i)))
            ++fields;
        if (TvDBDCustomItemsList* b = BoxOf(page->Selection(i)); b && std::find(boxes.begin(), boxes.end(), b) == boxes.end())
            boxes.push_back(b);
    }
    set("aEditTable", FormatString(Loc("sEditTable", "Edit Table %s"), {box->Name()}));
    if (boxes.size() > 1) {
        set("aDropTable", FormatString(Loc("sDropSelectedNTables", "Drop %d Selected Tables"), {int(boxes.size())}));
        set("aRemoveTable", FormatString(Loc("sHideNObjects", "Remove %d Selected Object"), {int(boxes.size())}));
    } else {
        set("aDropTable", FormatString(Loc("sDropTable", "Drop Table %s"), {box->Name()}));
        set("aRemoveTable", FormatString(Loc("sHideTable", "Remove Table %s"), {box->Name()}));
    }
    // The check mark is taken from the box under the mouse before the menu shows, so a click on
    // the command reverses that box's own state.
    FCommands.value(QStringLiteral("aHideSubitems"))->setChecked(box->ShowOnlyNames());
    // Only a popup opened on a row sets the field captions; the popup of a box has no such
    // commands.
    if (auto* row = qobject_cast<TvDBDCustomItem*>(object)) {
        set("aEditField", FormatString(Loc("sEditField", "Edit Field %s..."), {row->AttrName()}));
        set("aDropField", fields > 1 ? FormatString(Loc("sDropSelectedNFields", "Drop %d Selected Fields"), {fields})
                                     : FormatString(Loc("sDropField", "Drop Field %s"), {row->AttrName()}));
    }
}

// ---- Pictures ----

QString TfmBaseVDBD::PictureFilter()
{
    // The order is that of TVDBDPictureFilter, whose values start at 1. ExecuteSavePicture turns
    // the place in this list into that value, so both must change together.
    return QStringLiteral("Bitmaps (*.bmp);;JPEG images (*.jpg *.jpeg);;GIF Images (*.gif);;SVG images (*.svg);;"
                          "All Files (*)");
}

QString TfmBaseVDBD::PictureExtension(int filterIndex)
{
    // The default serves the bitmap filter and All Files, the fifth entry, which has no enum
    // value; both are saved as BMP.
    switch (filterIndex) {
    case pfJpeg:
        return QStringLiteral(".jpg");
    case pfGif:
        return QStringLiteral(".gif");
    case pfSvg:
        return QStringLiteral(".svg");
    default:
        return QStringLiteral(".bmp");
    }
}

// Writes the page in the format of the filter index and returns true only once the finished file
// has its final name. Until then an existing target is untouched. A missing page or an empty name
// returns false and leaves error as it was; other failures fill it if it is given.
bool vDBDSavePagePicture(TvDBDCustomModelPage* page, const QString& fileName, int filterIndex, QString* error)
{
    if (!page || fileName.isEmpty())
        return false;
    const QString resources =
        Loc("sErrSaveImage", "Not enough resources to save the image. Please use BMP or SVG image format");
    const QFileInfo target(fileName);
    // The picture goes to a temporary file beside the target and replaces it only when whole.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral("-XXXXXX"));
    // Each failure after this point goes through here, so the temporary file is removed and the
    // text is handed over in the same way.
    auto fail = [&](const QString& text) {
        temp.remove();
        if (error)
            *error = text;
        return false;
    };
    if (!temp.open())
        return fail(Loc("sCannotWriteFile", "Cannot write file \"%1\"").arg(fileName));
    bool written = false;
    if (filterIndex == pfSvg) {
        // Drawn straight into the generator, no recording in between.
        const QSize size = page->MetafileSize(100, TvDBDRect());
        QSvgGenerator svg;
        svg.setOutputDevice(&temp);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(page->Name());
        QPainter painter;
        if (painter.begin(&svg)) {
            page->DrawToMetafile(painter, 100, nullptr, TvDBDRect());
            // The generator finishes the document when painting ends, so the result of end() and
            // not that of the drawing decides success.
            written = painter.end();
        }
    } else if (filterIndex == pfJpeg) {
        QString why;
        written = vDBDWritePageJpeg(page, 100, 95, temp, &why);
        // A failure without a reason is taken as lack of resources, and the text suggests another
        // format. With a reason given, the code goes on to the general write error below.
        if (!written && why.isEmpty())
            return fail(resources);
    } else {
        QImage bitmap;
        page->DrawToBitmap(bitmap, 100, nullptr, TvDBDRect());
        // The area is computed in 64 bits, as two large 32-bit sides could overflow. A page of
        // 2000 by 2000 is exactly 4000000 and keeps its format, while 2001 by 2000 is converted.
        const TvDBDRect content = page->ContentRectL();
        // A large page goes on in 24 bits.
        if (!bitmap.isNull() && int64_t(content.Width()) * content.Height() > kTrueColorArea)
            bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
        if (bitmap.isNull())
            return fail(resources);
        if (filterIndex == pfGif) {
            // WriteGif opens the file by its name, so the handle is closed first. The temporary
            // file keeps its name and is still removed on failure.
            temp.close();
            written = WriteGif(bitmap, temp.fileName(), nullptr);
        } else {
            QImageWriter writer(&temp, "bmp");
            written = writer.write(bitmap);
            if (!written && writer.error() == QImageWriter::InvalidImageError)
                return fail(resources);
        }
    }
    // Buffered data may fail only when it is flushed, for instance on a full disk, so this is
    // checked before the file takes the target's place. The GIF branch has closed the file already
    // and skips it.
    if (temp.isOpen() && (!temp.flush() || temp.error() != QFileDevice::NoError))
        written = false;
    temp.close();
    // An empty file counts as a failure even if the writer reported success.
    if (!written || QFileInfo(temp.fileName()).size() == 0)
        return fail(Loc("sCannotWriteFile", "Cannot write file \"%1\"").arg(fileName));
    // The new file takes the old one's permissions, or the usual ones of a new file.
    const QFileDevice::Permissions permissions =
        target.exists() ? QFile::permissions(fileName)
                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // QTemporaryFile creates its file for the owner alone, and a rename keeps the permissions, so
    // they are set before it.
    QFile::setPermissions(temp.fileName(), permissions);
    // std::rename replaces an existing file on POSIX systems, which QFile::rename refuses to do.
    // Both names are in the same directory, so it is a change of name and not a copy.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(fileName).constData()) != 0)
        return fail(Loc("sCannotWriteFile", "Cannot write file \"%1\"").arg(fileName));
    // Switched off only after the rename has succeeded; on every earlier exit the temporary file
    // is still cleaned up.
    temp.setAutoRemove(false);
    return true;
}

bool TfmBaseVDBD::SavePicture(const QString& fileName, int filterIndex)
{
    QString error;
    if (vDBDSavePagePicture(dm->CurrentPage(), fileName, filterIndex, &error))
        return true;
    // No text means there was no page or no file name, and then the method returns false without a
    // message.
    if (!error.isEmpty())
        ShowErrorText(error);
    return false;
}

bool TfmBaseVDBD::ExecuteSavePicture()
{
    if (!dm->CurrentPage())
        return false;
    int filterIndex = 1;
    QString name;
    if (OnAskPictureFile) {
        name = OnAskPictureFile(filterIndex);
    } else {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(PictureFilter().split(QStringLiteral(";;")));
        // The suffix is given without its dot, hence mid(1), and it follows the filter while the
        // dialog is open.
        dialog.setDefaultSuffix(PictureExtension(1).mid(1));
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            dialog.setDefaultSuffix(PictureExtension(int(dialog.nameFilters().indexOf(filter)) + 1).mid(1));
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        name = dialog.selectedFiles().first();
        // The list index starts at 0 and the filter values at 1. A filter that is not found gives
        // -1 + 1 = 0, which PictureExtension treats as BMP.
        filterIndex = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    }
    if (name.isEmpty())
        return false;
    // The extension is the chosen filter's.
    const QFileInfo info(name);
    // Whatever follows the last dot is replaced: with the JPEG filter, plan.v2.png becomes
    // plan.v2.jpg and plan.v2 becomes plan.jpg.
    const QString fileName = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + PictureExtension(filterIndex);
    // Asked here for the final name, because the new extension may point to a file other than the
    // one chosen in the dialog.
    if (QFileInfo::exists(fileName)) {
        const QString text = FormatString(Loc("sFileExists", "The file '%s' already exists."), {fileName}) +
                             QLatin1Char('\n') + Loc("sReplaceIt", "Do you want replace it?");
        const bool yes = OnAskReplace ? OnAskReplace(text)
                                      : QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
                                            QMessageBox::Yes;
        if (!yes)
            return false;
    }
    return SavePicture(fileName, filterIndex);
}

// ---- Printing and page options ----

bool TfmBaseVDBD::PrintSetup()
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page)
        return false;
    // The dialog edits the current page's own options; once accepted, they are handed on for the
    // whole model, which PrintAll prints with.
    if (!ShowPrintOptions(*page->PrintOptions(), false, true, false))
        return false;
    dm->SetPrintOptions(page->PrintOptions());
    return true;
}

bool TfmBaseVDBD::PrintCurrentPage()
{
    TvDBDCustomModelPage* page = dm->CurrentPage();
    if (!page || !ShowPrintOptions(*page->PrintOptions(), true, true, false))
        return false;
    try {
        // Printing reports its errors as exceptions. They are shown here and turned into false, so
        // none reaches the event loop.
        vDBDPrintPage(page, page->PrintOptions());
    } catch (const std::exception& error) {
        ShowPrintFailure(this, QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

bool TfmBaseVDBD::PrintAll()
{
    // Uses the model's print options and not those of the current page, as the job covers all
    // pages. With no pages it returns before the dialog opens.
    if (dm->PageCount() == 0 || !ShowPrintOptions(*dm->PrintOptions(), true, false, false))
        return false;
    try {
        vDBDPrintAllPages(dm);
    } catch (const std::exception& error) {
        ShowPrintFailure(this, QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

void TfmBaseVDBD::PrintPreview()
{
    if (TvDBDCustomModelPage* page = dm->CurrentPage())
        ShowPrintPreview(page);
}

bool TfmBaseVDBD::ShowPageOptions()
{
    if (!dm->CurrentPage())
        return false;
    // The qualified name is needed: inside the class, ShowPageOptions alone would mean this method
    // and call itself without end.
    const bool ok = harlock::ShowPageOptions(dm);
    // The dialog can change the same options as the toggles, so their check marks are read again
    // and the canvas repainted, whatever the result.
    UpdateToggles();
    Main->viewport()->update();
    return ok;
}

} // namespace harlock
