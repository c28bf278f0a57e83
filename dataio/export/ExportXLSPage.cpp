// The XLS page of the export wizard: the field, option and strip lists with the font,
// border, fill and aggregate editors, the sample cell, the strip style files and the
// advanced tab (the extensions tab is in ExportXLSExtensions.cpp).
#include "dataio/export/ExportXLSPage.h"

#include "dataio/export/ExportEngine.h"
#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXLSColorEditorF.h"
#include "dataio/export/ExportXlsDrawing.h"

#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4XLS.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace harlock {

namespace {

// Builds the XLS export page and edits cell formats in place. The three lists (fields, options,
// strip styles) share one set of editors: focusing a row resolves it to a format, loads that
// format into the editors, and later edits go back through the same lookup. Field and strip rows
// lead straight to formats held by the engine's XLS component, while option rows hold copies that
// are stored back after an edit. FXLSFilling marks the time when the editors are loaded by code,
// so their change signals are not taken for user edits. The controls must exist before the fill
// methods run, and the handlers are connected last.
constexpr int kXLSSizeFallback = 10;
constexpr int kImageField = 0;
constexpr int kImageOption = 1;
constexpr int kImageStyle = 2;
// Position of the hyperlink row in the option list. It must match the order used in
// FillXLSOptionItems and StoreXLSOptionFormats, where HYPERLINK is the fifth entry, index 4.
constexpr int kHyperlinkOption = 4;
// One more than the last enumerator gives the row count. Both counts rely on their enums running
// from 0 without gaps, because a combo box index is cast directly to the enum value and back.
constexpr int kBorderStyleCount = bstSlantedDashDot + 1;
constexpr int kPatternCount = ptThinThinSpots + 1;
constexpr int kSwatchSize = 16;
// Prefix of the ini sections in a style file; a zero-based position follows it, so the first strip
// is saved as XLS_STYLE_0. Row captions use the other prefix and count from 1 when they are
// numbered by position.
const QString kStyleSection = QStringLiteral("XLS_STYLE_");
const QString kStyleCaption = QStringLiteral("STYLE_");

// An item of the option list: its own copy of an option format.
class TXLSOptionItem : public QObject {
public:
    // Being a TxlsFieldFormat, it also passes the casts to that type which look for an aggregate
    // or a field name. Code that means real fields therefore has to check which list the row
    // belongs to as well.
    TxlsFieldFormat Format;
};

// A fixed list whose items and shown item are painted by the page.
class TXLSDrawComboBox : public TcxComboBox {
public:
    using TDraw = std::function<void(QPainter&, const QRect&, int index)>;
    TXLSDrawComboBox(QWidget* parent, const QString& name, int count, TDraw draw)
        : TcxComboBox(parent, name, true), FDraw(std::move(draw))
    {
        // The texts are placeholders that set the number of rows; painting goes by row index alone
        // and does not show them.
        for (int i = 0; i < count; ++i)
            addItem(QString::number(i));
        // A view does not take ownership of its delegate, so the delegate is made a child of the
        // box and dies with it.
        setItemDelegate(new TDelegate(this));
        setMinimumWidth(110);
    }

protected:
    // The style draws the frame and the arrow, then the callback paints the current item inside
    // the edit field. With no current item (index -1) the field stays empty, and the callback
    // never receives a negative index.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        if (currentIndex() >= 0)
            FDraw(painter, field.adjusted(1, 1, -1, -1), currentIndex());
    }

private:
    class TDelegate : public QStyledItemDelegate {
    public:
        explicit TDelegate(TXLSDrawComboBox* box) : QStyledItemDelegate(box), FBox(box) {}
        void paint(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
        {
            // The same painter serves the following rows, so pen, brush or clip changes made by
            // the callback must not outlive this row.
            painter->save();
            // The callback is given no selection state, so the background has to be filled here
            // first to make the selected row stand out.
            if (option.state & QStyle::State_Selected)
                painter->fillRect(option.rect, option.palette.highlight());
            else
                painter->fillRect(option.rect, option.palette.base());
            FBox->FDraw(*painter, option.rect.adjusted(2, 1, -2, -1), index.row());
            painter->restore();
        }
        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
        {
            return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(80, 18));
        }

    private:
        TXLSDrawComboBox* FBox;
    };
    TDraw FDraw;
};

// A palette colour beside its button; nothing without a colour.
class TXLSColorSwatch : public QWidget {
public:
    TXLSColorSwatch(QWidget* parent, const QString& name, std::function<std::optional<TxlsColor>()> color)
        : QWidget(parent), FColor(std::move(color))
    {
        setObjectName(name);
        setFixedSize(kSwatchSize, kSwatchSize);
    }

protected:
    // The colour is asked for at paint time and not stored. Whoever changes a format's colour only
    // needs to call update() on the swatch, and a page without a current format leaves the square
    // unpainted.
    void paintEvent(QPaintEvent*) override
    {
        if (const std::optional<TxlsColor> color = FColor()) {
            QPainter painter(this);
            FillBoxXlsColor(painter, rect(), *color);
        }
    }

private:
    std::function<std::optional<TxlsColor>()> FColor;
};

QToolButton* NewToggle(QWidget* parent, const char* name, const QString& caption)
{
    return NewStyleToolButton(parent, QLatin1String(name), caption);
}

TcxTreeList* NewFormatList(QWidget* parent, const char* name)
{
    auto* list = new TcxTreeList(parent, QLatin1String(name));
    list->CreateColumn();
    list->SetShowHeader(false);
    list->setRootIsDecorated(false);
    list->header()->setStretchLastSection(true);
    // The three lists share one cell painter, so their rows look alike.
    list->OnCustomDrawCell = TreeListCustomDrawCell;
    return list;
}

// Runs a list update bracket to its end, also when the body throws.
struct TListUpdate {
    // While the bracket is open, the lists' focus handler ignores changes because it checks
    // IsUpdating. A method that refills a list under this guard therefore calls
    // lstXLSFieldsChangeNode itself once the bracket has closed.
    explicit TListUpdate(TcxTreeList* list) : List(list) { List->BeginUpdate(); }
    ~TListUpdate() { List->EndUpdate(); }
    TcxTreeList* List;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Building

TExportXLSPage::TExportXLSPage(std::function<TExportEngine*()> engine, QWidget* parent, bool makeControls)
    : QWidget(parent), FEngine(std::move(engine))
{
    // The dialogs are reached through replaceable function members, so the page logic does not
    // depend on a real dialog being shown. This one returns false both on cancel and when the same
    // colour is picked, and leaves the argument untouched in those cases.
    Ask.SelectColor = [this](TColor& color) {
        const QColor chosen = QColorDialog::getColor(ColorToQColor(color), this);
        if (!chosen.isValid() || QColorToColor(chosen) == color)
            return false;
        color = QColorToColor(chosen);
        return true;
    };
    Ask.SaveFileName = [this](const QString& title, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, proposed, filter);
    };
    Ask.OpenFileName = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, QString(), filter);
    };
    SelectXLSColorIndex = [](uint8_t index, const std::function<void()>& onActivate) {
        return SelectXLSColor(index, onActivate);
    };
    // Any answer other than Cancel counts as consent.
    ConfirmResetAllXLSFormats = [](const QString& text) {
        return ShowMessageDialog(text, mtWarning, MsgButton(mbOK) | MsgButton(mbCancel)) != mrCancel;
    };
    ShowXLSStyleFileError = [](const QString& text) { ErrorMessage(text); };
    ShowXLSHyperlinkRefusal = [](const QString& text) { WarningMessage(text); };
    if (makeControls)
        MakeControls();
}

void TExportXLSPage::MakeControls()
{
    // pcXLS doubles as the mark that the controls exist, so a second call does nothing. A page
    // constructed with makeControls false can be completed later through this method.
    if (!pcXLS)
        CreateXLSPage();
}

TExportXLSPage::~TExportXLSPage() = default;

bool TExportXLSPage::IsReloading() const
{
    // An unset hook counts as "not reloading", so the page also works without a host that supplies
    // one. IsOptionsShown follows the same pattern.
    return Reloading && Reloading();
}

bool TExportXLSPage::IsOptionsShown() const
{
    return OptionsShown && OptionsShown();
}

bool TExportXLSPage::IsCurrentSheet() const
{
    // Adding a page to a QStackedWidget makes the stack its parent, so the parent tells whether
    // this page is the one in front. With another kind of parent, or none, the answer is false.
    const auto* stack = qobject_cast<const QStackedWidget*>(parentWidget());
    return stack && stack->currentWidget() == this;
}

// Needs the controls, since the lists are filled directly. The advanced tab is not part of it;
// ShowXLSAdvanced loads those editors separately.
void TExportXLSPage::LoadFromEngine()
{
    FillXLSOptionFormats();
    FillXLSStyles();
    FillXLSExtensions();
}

// Creates the tabs before their contents, because each layout is installed on a tab widget that
// AddNamedTabs has just stored through the given member pointer. Default texts and check marks are
// set while nothing is connected yet, so they do not overwrite the engine's values;
// ConnectXLSHandlers must stay at the end for that reason.
void TExportXLSPage::CreateXLSPage()
{
    auto* page = new QVBoxLayout(this);
    pcXLS = Named(this, "pcXLS", new QTabWidget);
    page->addWidget(pcXLS);
    exportpages::AddNamedTabs(pcXLS, {{&tsXLSDataFormat, "tsXLSDataFormat", "&Data format"},
                                      {&tshXLSExtensions, "tshXLSExtensions", "E&xtensions"},
                                      {&tsXLSAdvanced, "tsXLSAdvanced", "&Advanced"}});

    // Data format: the lists on the left.
    auto* data = new QHBoxLayout(tsXLSDataFormat);
    pcXLSFormats = Named(tsXLSDataFormat, "pcXLSFormats", new QTabWidget);
    data->addWidget(pcXLSFormats, 2);
    exportpages::AddNamedTabs(pcXLSFormats, {{&tshXLSFields, "tshXLSFields", "Fields"},
                                             {&tshXLSOptions, "tshXLSOptions", "Options"},
                                             {&tshXLSStyles, "tshXLSStyles", "Styles"}});
    lstXLSFields = NewFormatList(tshXLSFields, "lstXLSFields");
    (new QVBoxLayout(tshXLSFields))->addWidget(lstXLSFields);
    lstXLSOptions = NewFormatList(tshXLSOptions, "lstXLSOptions");
    (new QVBoxLayout(tshXLSOptions))->addWidget(lstXLSOptions);
    auto* styles = new QVBoxLayout(tshXLSStyles);
    auto* bar = Named(tshXLSStyles, "tbrXLSStyles", new QWidget);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(1);
    // Each tool button gets its object name, hint and caption here and is appended to the bar, so
    // the order of the calls below is the order on screen.
    auto tool = [bar, barLayout](const char* name, const char* hint, const char* text) {
        auto* button = Named(bar, name, new QToolButton);
        button->setToolTip(QLatin1String(hint));
        button->setText(QLatin1String(text));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        barLayout->addWidget(button);
        return button;
    };
    tbtAddXLSStyle = tool("tbtAddXLSStyle", "Add style", "+");
    tbtDelXLSStyle = tool("tbtDelXLSStyle", "Remove style", "-");
    tbtUpXLSStyle = tool("tbtUpXLSStyle", "Move style up", "Up");
    tbtDownXLSStyle = tool("tbtDownXLSStyle", "Move style down", "Dn");
    barLayout->addSpacing(6);
    tbtLoadXLSStyle = tool("tbtLoadXLSStyle", "Load styles", "Load");
    tbtSaveXLSStyle = tool("tbtSaveXLSStyle", "Save styles", "Save");
    barLayout->addStretch(1);
    styles->addWidget(bar);
    lstXLSStyles = NewFormatList(tshXLSStyles, "lstXLSStyles");
    styles->addWidget(lstXLSStyles, 1);
    rgXLSStripStyle = new TcxRadioGroup(tshXLSStyles, QStringLiteral("rgXLSStripStyle"),
                                        QStringLiteral(" Strip style "));
    // The position of an item is cast to TxlsStripType when it is chosen and the type is cast back
    // to a position in FillXLSStyles, so the texts must stay in the enum's order.
    rgXLSStripStyle->SetItems({QStringLiteral("None"), QStringLiteral("Col"), QStringLiteral("Row")});
    rgXLSStripStyle->SetColumns(3);
    styles->addWidget(rgXLSStripStyle);

    // The editors on the right.
    paXLSFormats = Named(tsXLSDataFormat, "paXLSFormats", new QWidget);
    data->addWidget(paXLSFormats, 3);
    auto* right = new QVBoxLayout(paXLSFormats);
    right->setContentsMargins(0, 0, 0, 0);
    pcXLSDataFormat = Named(paXLSFormats, "pcXLSDataFormat", new QTabWidget);
    right->addWidget(pcXLSDataFormat);
    exportpages::AddNamedTabs(pcXLSDataFormat, {{&tsXLSFont, "tsXLSFont", "&Font"},
                                                {&tsXLSBorders, "tsXLSBorders", "&Borders"},
                                                {&tsXLSFill, "tsXLSFill", "F&ill"},
                                                {&tsXLSAggregate, "tsXLSAggregate", "&Aggregate"}});

    // Font.
    auto* font = new QGridLayout(tsXLSFont);
    font->addWidget(new QLabel(QStringLiteral("Font"), tsXLSFont), 0, 0);
    cbXLSFont = Named(tsXLSFont, "cbXLSFont", new QComboBox);
    cbXLSFont->setEditable(true);
    cbXLSFont->addItems(QFontDatabase::families());
    font->addWidget(cbXLSFont, 0, 1, 1, 3);
    font->addWidget(new QLabel(QStringLiteral("Size"), tsXLSFont), 1, 0);
    cbXLSFontSize = Named(tsXLSFont, "cbXLSFontSize", new QComboBox);
    // The list only offers common sizes; other numbers can be typed, and the text handler parses
    // whatever stands in the box.
    cbXLSFontSize->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cbXLSFontSize->addItem(QString::number(size));
    font->addWidget(cbXLSFontSize, 1, 1);
    sbuFontColor = Named(tsXLSFont, "sbuFontColor", new QPushButton(QStringLiteral("Font Color")));
    // The swatch looks the format up again at each paint, so it follows the focused row without
    // being told about it.
    pbFontColor = new TXLSColorSwatch(tsXLSFont, QStringLiteral("pbFontColor"), [this]() -> std::optional<TxlsColor> {
        if (const TxlsFormat* f = GetCurrentXLSFormat())
            return f->Font.Color;
        return std::nullopt;
    });
    font->addWidget(sbuFontColor, 1, 2);
    font->addWidget(pbFontColor, 1, 3);
    auto row = [](QWidget* parent, std::initializer_list<QToolButton*> buttons) {
        auto* line = new QHBoxLayout;
        line->setSpacing(1);
        for (QToolButton* b : buttons)
            line->addWidget(b);
        line->addStretch(1);
        (void)parent;
        return line;
    };
    sbuFontBold = NewToggle(tsXLSFont, "sbuFontBold", QStringLiteral("Bold"));
    sbuFontItalic = NewToggle(tsXLSFont, "sbuFontItalic", QStringLiteral("Italic"));
    sbuFontStrikeOut = NewToggle(tsXLSFont, "sbuFontStrikeOut", QStringLiteral("Strike Out"));
    sbuUnderlineSingle = NewToggle(tsXLSFont, "sbuUnderlineSingle", QStringLiteral("Single"));
    sbuUnderlineSingleAccounting =
        NewToggle(tsXLSFont, "sbuUnderlineSingleAccounting", QStringLiteral("Single Accounting"));
    sbuUnderlineDouble = NewToggle(tsXLSFont, "sbuUnderlineDouble", QStringLiteral("Double"));
    sbuUnderlineDoubleAccounting =
        NewToggle(tsXLSFont, "sbuUnderlineDoubleAccounting", QStringLiteral("Double Accounting"));
    sbuHorizontalLeft = NewToggle(tsXLSFont, "sbuHorizontalLeft", QStringLiteral("Left"));
    sbuHorizontalCenter = NewToggle(tsXLSFont, "sbuHorizontalCenter", QStringLiteral("Center"));
    sbuHorizontalRight = NewToggle(tsXLSFont, "sbuHorizontalRight", QStringLiteral("Right"));
    sbuHorizontalFill = NewToggle(tsXLSFont, "sbuHorizontalFill", QStringLiteral("Justify"));
    sbuVerticalTop = NewToggle(tsXLSFont, "sbuVerticalTop", QStringLiteral("Top"));
    sbuVerticalCenter = NewToggle(tsXLSFont, "sbuVerticalCenter", QStringLiteral("Center"));
    sbuVerticalBottom = NewToggle(tsXLSFont, "sbuVerticalBottom", QStringLiteral("Bottom"));
    font->addLayout(row(tsXLSFont, {sbuFontBold, sbuFontItalic, sbuFontStrikeOut}), 2, 0, 1, 4);
    font->addLayout(row(tsXLSFont, {sbuUnderlineSingle, sbuUnderlineSingleAccounting, sbuUnderlineDouble,
                                    sbuUnderlineDoubleAccounting}),
                    3, 0, 1, 4);
    font->addLayout(row(tsXLSFont, {sbuHorizontalLeft, sbuHorizontalCenter, sbuHorizontalRight,
                                    sbuHorizontalFill}),
                    4, 0, 1, 4);
    font->addLayout(row(tsXLSFont, {sbuVerticalTop, sbuVerticalCenter, sbuVerticalBottom}), 5, 0, 1, 4);
    font->setRowStretch(6, 1);
    font->setColumnStretch(1, 1);

    // Borders.
    auto* borders = new QGridLayout(tsXLSBorders);
    // This order, top, bottom, left, right, defines the meaning of the side index. The pointer
    // arrays over Borders in the painters, in ShowXLSFormat and in the handlers use the same
    // order; changing it in one place only would edit one side and show another.
    const char* const sides[] = {"Top", "Bottom", "Left", "Right"};
    for (int side = 0; side < 4; ++side) {
        const QString s = QLatin1String(sides[side]);
        sbuBorder[size_t(side)] = NewStyleToolButton(tsXLSBorders, QStringLiteral("sbuBorder") + s,
                                                     s + QStringLiteral(" Border"));
        cbBorder[size_t(side)] = new TXLSDrawComboBox(
            tsXLSBorders, QStringLiteral("cbBorder") + s, kBorderStyleCount,
            [this, side](QPainter& painter, const QRect& box, int index) {
                const TxlsFormat* f = GetCurrentXLSFormat();
                if (!f)
                    return;
                const TxlsBorder* b[] = {&f->Borders.Top, &f->Borders.Bottom, &f->Borders.Left,
                                         &f->Borders.Right};
                // Each row shows its own line style but in the colour now set for this side. After
                // a colour change the box has to be repainted although its index is unchanged,
                // which is what RepaintXLSBorderBoxes is for.
                DrawBorderStyleSample(painter, box, TxlsBorderStyle(index), XlsColorOf(b[side]->Color));
            });
        sbuBorderColor[size_t(side)] = Named(tsXLSBorders, (QStringLiteral("sbuBorder") + s + QStringLiteral("Color")).toLatin1().constData(),
                                             new QPushButton(s + QStringLiteral(" Border Color")));
        pbBorder[size_t(side)] = new TXLSColorSwatch(
            tsXLSBorders, QStringLiteral("pbBorder") + s, [this, side]() -> std::optional<TxlsColor> {
                const TxlsFormat* f = GetCurrentXLSFormat();
                if (!f)
                    return std::nullopt;
                const TxlsBorder* b[] = {&f->Borders.Top, &f->Borders.Bottom, &f->Borders.Left,
                                         &f->Borders.Right};
                return b[side]->Color;
            });
        borders->addWidget(sbuBorder[size_t(side)], side, 0);
        borders->addWidget(cbBorder[size_t(side)], side, 1);
        borders->addWidget(sbuBorderColor[size_t(side)], side, 2);
        borders->addWidget(pbBorder[size_t(side)], side, 3);
    }
    borders->setRowStretch(4, 1);
    borders->setColumnStretch(1, 1);

    // Fill.
    auto* fill = new QGridLayout(tsXLSFill);
    sbuFillBackground = Named(tsXLSFill, "sbuFillBackground", new QPushButton(QStringLiteral("Background Color")));
    pbFillBackground = new TXLSColorSwatch(tsXLSFill, QStringLiteral("pbFillBackground"), [this]() -> std::optional<TxlsColor> {
        if (const TxlsFormat* f = GetCurrentXLSFormat())
            return f->Fill.Background;
        return std::nullopt;
    });
    sbuFillForeground = Named(tsXLSFill, "sbuFillForeground", new QPushButton(QStringLiteral("Foreground Color")));
    pbFillForeground = new TXLSColorSwatch(tsXLSFill, QStringLiteral("pbFillForeground"), [this]() -> std::optional<TxlsColor> {
        if (const TxlsFormat* f = GetCurrentXLSFormat())
            return f->Fill.Foreground;
        return std::nullopt;
    });
    // The rows are drawn with the current format's two fill colours, so a change of either colour
    // also requires an update of this box.
    cbPattern = new TXLSDrawComboBox(tsXLSFill, QStringLiteral("cbPattern"), kPatternCount,
                                     [this](QPainter& painter, const QRect& box, int index) {
                                         const TxlsFormat* f = GetCurrentXLSFormat();
                                         if (!f)
                                             return;
                                         DrawXlsPatternSample(painter, box, TxlsPattern(index),
                                                              f->Fill.Background, f->Fill.Foreground);
                                     });
    fill->addWidget(sbuFillBackground, 0, 0);
    fill->addWidget(pbFillBackground, 0, 1);
    fill->addWidget(sbuFillForeground, 1, 0);
    fill->addWidget(pbFillForeground, 1, 1);
    fill->addWidget(new QLabel(QStringLiteral("Pattern"), tsXLSFill), 2, 0);
    fill->addWidget(cbPattern, 2, 1, 1, 2);
    fill->setRowStretch(3, 1);
    fill->setColumnStretch(2, 1);

    // Aggregate.
    auto* aggregate = new QVBoxLayout(tsXLSAggregate);
    rgXLSFunction = new TcxRadioGroup(tsXLSAggregate, QStringLiteral("rgXLSFunction"), QStringLiteral("Function"));
    // The item position is cast to TxlsAggregate and back, so the order must stay that of the
    // enum.
    rgXLSFunction->SetItems({QStringLiteral("None"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                             QStringLiteral("MIN"), QStringLiteral("MAX")});
    rgXLSFunction->SetColumns(3);
    aggregate->addWidget(rgXLSFunction);
    aggregate->addStretch(1);

    // The sample and the resets.
    paXLS_Paint_box = Named(paXLSFormats, "paXLS_Paint_box", new QWidget);
    (new QVBoxLayout(paXLS_Paint_box))->setContentsMargins(0, 0, 0, 0);
    // Drawn only while one of the three format lists is active. On the other main tabs
    // GetActiveXLSFormatList returns null, and the box is cleared to the window colour even if the
    // extensions tab has a current cell format.
    pbXLSCell = new TStyleSampleBox(paXLS_Paint_box, [this](QPainter& painter, const QRect& box) {
        if (const TxlsFormat* format = GetActiveXLSFormatList() ? GetCurrentXLSFormat() : nullptr)
            DrawXlsFormatSample(painter, box, *format);
        else
            painter.fillRect(box, pbXLSCell->palette().window());
    });
    pbXLSCell->setObjectName(QStringLiteral("pbXLSCell"));
    pbXLSCell->setMinimumSize(120, 44);
    paXLS_Paint_box->layout()->addWidget(pbXLSCell);
    right->addWidget(paXLS_Paint_box);
    auto* resets = new QHBoxLayout;
    sbuXLSResetItem = Named(paXLSFormats, "sbuXLSResetItem", new QPushButton(QStringLiteral("Reset Item")));
    sbuXLSResetAll = Named(paXLSFormats, "sbuXLSResetAll", new QPushButton(QStringLiteral("Reset All")));
    resets->addStretch(1);
    resets->addWidget(sbuXLSResetItem);
    resets->addWidget(sbuXLSResetAll);
    right->addLayout(resets);

    new QVBoxLayout(tshXLSExtensions);
    CreateXLSExtensions();

    // Advanced.
    auto* advanced = new QGridLayout(tsXLSAdvanced);
    auto* paAdvanced = Named(tsXLSAdvanced, "paXLS_Advanced", new QWidget);
    advanced->addWidget(paAdvanced, 0, 0);
    advanced->setRowStretch(1, 1);
    auto* a = new QGridLayout(paAdvanced);
    edXLSPageHeader = Named(paAdvanced, "edXLSPageHeader", new QLineEdit);
    // In Excel headers and footers &P stands for the page number and &N for the number of pages,
    // so this default prints for example "Page 2 of 5".
    edXLSPageFooter = Named(paAdvanced, "edXLSPageFooter", new QLineEdit(QStringLiteral("Page &P of &N")));
    edXLSSheetTitle = Named(paAdvanced, "edXLSSheetTitle", new QLineEdit(QStringLiteral("Sheet 1")));
    edXLSPageBackground = new TcxButtonEdit(paAdvanced, QStringLiteral("edXLSPageBackground"));
    edXLSPageBackground->AddButton(QIcon(), QStringLiteral("Browse"));
    chXLSAutoCalcColWidth = Named(paAdvanced, "chXLSAutoCalcColWidth",
                                  new QCheckBox(QStringLiteral("Calculate column width automatically")));
    chXLSAutoCalcColWidth->setChecked(true);
    exportpages::AddGridFields(a, paAdvanced, 0,
                               {{QStringLiteral("Page header"), edXLSPageHeader},
                                {QStringLiteral("Page footer"), edXLSPageFooter},
                                {QStringLiteral("Sheet title"), edXLSSheetTitle},
                                {QStringLiteral("Page background"), edXLSPageBackground}});
    a->addWidget(chXLSAutoCalcColWidth, 4, 0, 1, 2);
    a->setColumnStretch(1, 1);

    // The editors stay hidden until a row has the focus; lstXLSFieldsChangeNode shows the panel
    // then.
    paXLSFormats->setVisible(false);
    // Fields is the first list tab, and only fields have an aggregate. The list tab handler hides
    // this editor tab when another list comes to the front.
    pcXLSDataFormat->setTabVisible(pcXLSDataFormat->indexOf(tsXLSAggregate), true);
    ConnectXLSHandlers();
}

// ---------------------------------------------------------------------------------------
// The lists

TcxTreeList* TExportXLSPage::GetActiveXLSFormatList() const
{
    if (!pcXLS || pcXLS->currentWidget() != tsXLSDataFormat)
        return nullptr;
    QWidget* tab = pcXLSFormats->currentWidget();
    if (tab == tshXLSFields)
        return lstXLSFields;
    if (tab == tshXLSOptions)
        return lstXLSOptions;
    if (tab == tshXLSStyles)
        return lstXLSStyles;
    return nullptr;
}

// Each list finds its format differently. An option row carries its own copy. A field row goes by
// name: row 2 takes FXLSFieldNames[2] and looks that up, so the component may hold its field
// formats in another order. A strip row uses its index directly, which requires rows and strips to
// stay in step. The pointer refers into the component or the row's data, so it should be fetched
// anew after rows or formats are added, removed or reloaded.
TxlsFormat* TExportXLSPage::XLSFormatOf(TcxTreeListNode* node) const
{
    if (!node)
        return nullptr;
    THalvane4XLS* xls = FEngine()->XLSComponent();
    TcxTreeList* list = node->TreeList();
    const int index = node->Index();
    if (list == lstXLSOptions) {
        auto* item = dynamic_cast<TXLSOptionItem*>(node->Data());
        return item ? &item->Format : nullptr;
    }
    if (list == lstXLSFields) {
        if (index < 0 || index >= FXLSFieldNames.size())
            return nullptr;
        const int field = xls->FieldFormats().IndexOfField(FXLSFieldNames[index]);
        // A field that the component has no format for yields null, which the callers must handle.
        return field >= 0 ? &xls->FieldFormats().Items(field) : nullptr;
    }
    if (list == lstXLSStyles)
        return index >= 0 && index < xls->StripStyles().Count() ? &xls->StripStyles().Items(index) : nullptr;
    return nullptr;
}

// The single lookup behind the editors, swatches and samples. It works for the format lists and
// for the extensions tab alike, so the same painting and colour code can serve both, and null
// means there is nothing to edit.
TxlsFormat* TExportXLSPage::GetCurrentXLSFormat() const
{
    if (TcxTreeList* list = GetActiveXLSFormatList())
        return XLSFormatOf(list->FocusedNode());
    // The extensions tab edits the format of the focused cell item.
    if (pcXLS && pcXLS->currentWidget() == tshXLSExtensions)
        if (TxlsCell* cell = CurrentXLSCell())
            return &cell->Format;
    return nullptr;
}

void TExportXLSPage::FillXLSOptionItems()
{
    const TXLSOptions& o = FEngine()->XLSComponent()->Options();
    // The order here, in the captions and in StoreXLSOptionFormats must be the same, as formats
    // are stored back by row position. Row 1 is CAPTION, for example, so its copy returns to
    // CaptionsFormat.
    const TxlsFormat* formats[] = {&o.HeaderFormat, &o.CaptionsFormat, &o.AggregateFormat,
                                   &o.FooterFormat, &o.HyperlinkFormat};
    const char* const captions[] = {"HEADER", "CAPTION", "AGGREGATE", "FOOTER", "HYPERLINK"};
    // Clearing the list removes the node this member may point to, so it is dropped first. The
    // focus change below sets it again if this list is the active one.
    FXLSFormatItem = nullptr;
    {
        TListUpdate update(lstXLSOptions);
        lstXLSOptions->Clear();
        for (int i = 0; i < 5; ++i) {
            TcxTreeListNode* node = lstXLSOptions->Add();
            node->SetTexts(0, LocalizeString(QLatin1String(captions[i]), QLatin1String(captions[i])));
            node->SetImageIndex(kImageOption);
            auto* item = new TXLSOptionItem;
            // The row receives a copy, so editing it does not reach the engine until
            // StoreXLSOptionFormats runs.
            item->Format.Assign(*formats[i]);
            node->SetData(item);
        }
    }
    lstXLSOptions->SetFocusedNode(lstXLSOptions->Items(0));
    lstXLSOptions->Items(0)->MakeVisible();
}

void TExportXLSPage::FillXLSOptionFormats()
{
    // The option rows come straight from the engine, while field names and captions come from the
    // XLSFields hook; without that hook the field list is left as it is.
    FillXLSOptionItems();
    if (XLSFields) {
        QStringList names, captions;
        XLSFields(names, captions);
        FillXLSFields(names, captions);
    }
}

void TExportXLSPage::FillXLSFields(const QStringList& fieldNames, const QStringList& captions)
{
    FXLSFormatItem = nullptr;
    // Set before the rows are built, since XLSFormatOf translates a row index through these names
    // as soon as a row gets the focus.
    FXLSFieldNames = fieldNames;
    {
        TListUpdate update(lstXLSFields);
        lstXLSFields->Clear();
        for (int i = 0; i < fieldNames.size(); ++i) {
            TcxTreeListNode* node = lstXLSFields->Add();
            // A missing caption falls back to the field name: with three names and two captions,
            // the third row shows its name. The caption is only for display; lookups use the name.
            node->SetTexts(0, i < captions.size() ? captions[i] : fieldNames[i]);
            node->SetImageIndex(kImageField);
        }
    }
    if (lstXLSFields->Count() > 0)
        lstXLSFields->SetFocusedNode(lstXLSFields->Items(0));
    // Called explicitly because an empty list brings no focus change. If the field list is active
    // and has no rows, this call hides the editor panel.
    lstXLSFieldsChangeNode();
}

// Copies the option rows back to the engine as a whole, not just the focused one, matching them by
// position. The check against both the row count and 5 makes a call on an empty or partly filled
// list harmless.
void TExportXLSPage::StoreXLSOptionFormats()
{
    TXLSOptions& o = FEngine()->XLSComponent()->Options();
    TxlsFormat* formats[] = {&o.HeaderFormat, &o.CaptionsFormat, &o.AggregateFormat, &o.FooterFormat,
                             &o.HyperlinkFormat};
    for (int i = 0; i < lstXLSOptions->Count() && i < 5; ++i)
        if (auto* item = dynamic_cast<TXLSOptionItem*>(lstXLSOptions->Items(i)->Data()))
            formats[i]->Assign(item->Format);
}

void TExportXLSPage::FillXLSStyles()
{
    const TxlsFormats& strips = FEngine()->XLSComponent()->StripStyles();
    FXLSFormatItem = nullptr;
    {
        TListUpdate update(lstXLSStyles);
        lstXLSStyles->Clear();
        for (int i = 0; i < strips.Count(); ++i) {
            TcxTreeListNode* node = lstXLSStyles->Add();
            node->SetTexts(0, kStyleCaption + QString::number(i + 1));
            node->SetImageIndex(kImageStyle);
        }
    }
    if (lstXLSStyles->Count() > 0)
        lstXLSStyles->SetFocusedNode(lstXLSStyles->Items(0));
    // The strip type belongs to the engine and not to a single style, so it is shown even when the
    // list is empty.
    rgXLSStripStyle->SetItemIndex(int(FEngine()->XLSStripType));
    UpdateXLSStyleButtons();
    lstXLSFieldsChangeNode();
}

// Loads the advanced editors from the engine. The change handlers fire during this and write each
// value back to the member it came from, so no guard flag is needed.
void TExportXLSPage::ShowXLSAdvanced()
{
    TExportEngine* e = FEngine();
    edXLSPageHeader->setText(e->XLSPageHeader);
    edXLSPageFooter->setText(e->XLSPageFooter);
    edXLSSheetTitle->setText(e->XLSSheetTitle);
    edXLSPageBackground->setText(e->XLSPageBackground);
    chXLSAutoCalcColWidth->setChecked(e->XLSAutoCalcColWidth);
}

// Serves all three lists, whichever is active. It remembers the focused row for the reset and
// aggregate handlers, shows the panel only if there is such a row, and loads the row's format into
// the editors. When no list is active it returns at once and keeps the remembered row.
void TExportXLSPage::lstXLSFieldsChangeNode()
{
    TcxTreeList* list = GetActiveXLSFormatList();
    if (!list)
        return;
    FXLSFormatItem = list->FocusedNode();
    paXLSFormats->setVisible(FXLSFormatItem != nullptr);
    if (!FXLSFormatItem) {
        UpdateXLSStyleButtons();
        return;
    }
    const TxlsFormat* format = XLSFormatOf(FXLSFormatItem);
    if (!format)
        return;
    ShowXLSFormat(*format);
    UpdateXLSStyleButtons();
    pbXLSCell->update();
}

// Loads a format into the editors without changing it. Setting texts and indexes fires the same
// signals as typing does, so FXLSFilling is raised first; without it, setting the font name would
// already count as an edit while the other editors still show the previous row.
void TExportXLSPage::ShowXLSFormat(const TxlsFormat& f)
{
    FXLSFilling = true;
    // The destructor lowers the flag on any way out, also on an exception; a flag left raised
    // would make the editors ignore the user from then on.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FXLSFilling};
    cbXLSFont->setEditText(f.Font.Name);
    cbXLSFontSize->setEditText(QString::number(f.Font.Size));
    pbFontColor->update();
    ShowFontButtons({sbuFontBold, sbuFontItalic, sbuFontStrikeOut,
                     {sbuUnderlineSingle, sbuUnderlineSingleAccounting, sbuUnderlineDouble, sbuUnderlineDoubleAccounting},
                     {sbuHorizontalLeft, sbuHorizontalCenter, sbuHorizontalRight, sbuHorizontalFill},
                     {sbuVerticalTop, sbuVerticalCenter, sbuVerticalBottom}},
                    f.Font, f.Alignment);
    const TxlsBorder* b[] = {&f.Borders.Top, &f.Borders.Bottom, &f.Borders.Left, &f.Borders.Right};
    for (int side = 0; side < 4; ++side) {
        sbuBorder[size_t(side)]->setChecked(b[side]->Style != bstNone);
        cbBorder[size_t(side)]->setCurrentIndex(b[side]->Style);
    }
    RepaintXLSBorderBoxes();
    cbPattern->setCurrentIndex(f.Fill.Pattern);
    pbFillBackground->update();
    pbFillForeground->update();
    cbPattern->update();
    // Option rows are TxlsFieldFormat objects too, so the cast alone does not prove that a field
    // is shown. The tab's visibility supplies the rest, and for other rows -1 leaves the group
    // without a selection.
    const bool aggregate = pcXLSDataFormat->isTabVisible(pcXLSDataFormat->indexOf(tsXLSAggregate));
    const auto* field = dynamic_cast<const TxlsFieldFormat*>(&f);
    rgXLSFunction->SetItemIndex(aggregate && field ? int(field->Aggregate) : -1);
    pbXLSCell->update();
}

void TExportXLSPage::ShowFontButtons(const TFontButtons& buttons, const TxlsFont& font,
                                     const TxlsAlignment& alignment)
{
    buttons.Bold->setChecked(font.Style & xfsBold);
    buttons.Italic->setChecked(font.Style & xfsItalic);
    buttons.StrikeOut->setChecked(font.Style & xfsStrikeOut);
    // Each array must list its values in the order in which the buttons were passed. A value
    // without a button, such as fulNone or halGeneral, leaves the whole group up.
    const TxlsFontUnderline underlines[] = {fulSingle, fulSingleAccounting, fulDouble, fulDoubleAccounting};
    for (size_t i = 0; i < buttons.Underline.size(); ++i)
        buttons.Underline[i]->setChecked(font.Underline == underlines[i]);
    const TxlsHorizontalAlignment horizontals[] = {halLeft, halCenter, halRight, halFill};
    for (size_t i = 0; i < buttons.Horizontal.size(); ++i)
        buttons.Horizontal[i]->setChecked(alignment.Horizontal == horizontals[i]);
    const TxlsVerticalAlignment verticals[] = {valTop, valCenter, valBottom};
    for (size_t i = 0; i < buttons.Vertical.size(); ++i)
        buttons.Vertical[i]->setChecked(alignment.Vertical == verticals[i]);
}

// These boxes and swatches paint with colours from the current format, so a colour change alters
// their look without any change of index that would repaint them.
void TExportXLSPage::RepaintXLSBorderBoxes()
{
    for (int side = 0; side < 4; ++side) {
        pbBorder[size_t(side)]->update();
        cbBorder[size_t(side)]->update();
    }
    cbPattern->update();
}

// To be called after a change to the current format. Field, strip and cell formats were changed in
// place, but an option row is a copy and must be stored first. Storing also precedes
// ApplyHyperlinkFormat, which reads the engine's option and not the row.
void TExportXLSPage::XLSFormatEdited()
{
    if (GetActiveXLSFormatList() == lstXLSOptions) {
        // The engine follows every edit of an option format.
        StoreXLSOptionFormats();
        if (TcxTreeListNode* node = lstXLSOptions->FocusedNode(); node && node->Index() == kHyperlinkOption)
            ApplyHyperlinkFormat();
    }
    if (!FXLSFilling) {
        pbXLSCell->update();
        pbXLSCellSample->update();
    }
}

void TExportXLSPage::ApplyHyperlinkFormat()
{
    // Every listed hyperlink takes the option's format.
    THalvane4XLS* xls = FEngine()->XLSComponent();
    for (int i = 0; i < xls->Hyperlinks().Count(); ++i)
        xls->Hyperlinks().Items(i).Format.Assign(xls->Options().HyperlinkFormat);
}

// Edits that only need the current format go through here, so the lookup, the null check and the
// follow-up work happen in one place. The callback is not called when there is no format.
void TExportXLSPage::EditXLSFormat(const std::function<void(TxlsFormat&)>& edit)
{
    TxlsFormat* format = GetCurrentXLSFormat();
    if (!format)
        return;
    edit(*format);
    XLSFormatEdited();
}

// ---------------------------------------------------------------------------------------
// Strip styles

void TExportXLSPage::UpdateXLSStyleButtons()
{
    TcxTreeListNode* node = lstXLSStyles->FocusedNode();
    const int count = lstXLSStyles->Count();
    // No focused row gives -1, which disables moving. With three styles and the last one focused
    // (index 2), up is enabled and down is not, because 2 is not below 3 - 1.
    const int index = node ? node->Index() : -1;
    tbtDelXLSStyle->setEnabled(node != nullptr);
    tbtUpXLSStyle->setEnabled(node && count > 1 && index > 0);
    tbtDownXLSStyle->setEnabled(node && count > 1 && index < count - 1);
    tbtSaveXLSStyle->setEnabled(count > 0);
}

// Restores the captions to position plus one. After the second of three styles is deleted, STYLE_1
// and STYLE_3 become STYLE_1 and STYLE_2. The strips themselves are not touched, and the focused
// row is focused again and scrolled into view.
void TExportXLSPage::RenumberXLSStyles()
{
    TcxTreeListNode* focused = lstXLSStyles->FocusedNode();
    {
        TListUpdate update(lstXLSStyles);
        for (int i = 0; i < lstXLSStyles->Count(); ++i)
            lstXLSStyles->Items(i)->SetTexts(0, kStyleCaption + QString::number(i + 1));
    }
    if (focused) {
        lstXLSStyles->SetFocusedNode(focused);
        focused->MakeVisible();
    }
}

void TExportXLSPage::AddXLSStyle()
{
    // The strip is added before its row, so the new row's index already finds a format when the
    // focus change loads the editors.
    FEngine()->XLSComponent()->StripStyles().Add();
    TcxTreeListNode* node = lstXLSStyles->Add();
    // The count already includes the new row, so a list of two gets STYLE_3.
    node->SetTexts(0, kStyleCaption + QString::number(lstXLSStyles->Count()));
    node->SetImageIndex(kImageStyle);
    lstXLSStyles->SetFocusedNode(node);
    node->MakeVisible();
    lstXLSFieldsChangeNode();
    lstXLSStyles->setFocus(Qt::OtherFocusReason);
    UpdateXLSStyleButtons();
}

void TExportXLSPage::DeleteXLSStyle()
{
    TcxTreeListNode* node = lstXLSStyles->FocusedNode();
    if (!node)
        return;
    // The index is taken while the node still exists; it is needed for the strip and again for
    // choosing the next row.
    const int index = node->Index();
    FXLSFormatItem = nullptr;
    // Row and strip are matched by index only, so both have to go together. Removing just one
    // would make the later rows show a neighbour's format.
    FEngine()->XLSComponent()->StripStyles().Delete(index);
    node->Delete();
    if (const int count = lstXLSStyles->Count(); count > 0) {
        // The row that moved up into the gap gets the focus, or the new last row if the end was
        // deleted. Deleting index 2 of three leaves a count of 2, and min(2, 1) picks row 1.
        TcxTreeListNode* next = lstXLSStyles->Items(std::min(index, count - 1));
        lstXLSStyles->SetFocusedNode(next);
        next->MakeVisible();
    }
    RenumberXLSStyles();
    lstXLSStyles->setFocus(Qt::OtherFocusReason);
    UpdateXLSStyleButtons();
    // Needed for the last deletion as well: with no row left there is no node to focus, and this
    // call hides the editor panel.
    lstXLSFieldsChangeNode();
    pbXLSCell->update();
}

// Takes -1 for up and 1 for down. A move past either end is ignored, so the buttons' enabled state
// is not the only guard.
void TExportXLSPage::MoveXLSStyle(int delta)
{
    TcxTreeListNode* node = lstXLSStyles->FocusedNode();
    if (!node)
        return;
    const int from = node->Index();
    const int to = from + delta;
    if (to < 0 || to >= lstXLSStyles->Count())
        return;
    // The items keep their captions by position; the styles change places.
    FEngine()->XLSComponent()->StripStyles().Exchange(from, to);
    TcxTreeListNode* target = lstXLSStyles->Items(to);
    // The focus follows the style to its new position, so repeated clicks keep moving the same
    // style. Moving row 2 up exchanges strips 2 and 1 and focuses row 1.
    lstXLSStyles->SetFocusedNode(target);
    target->MakeVisible();
    lstXLSFieldsChangeNode();
}

void TExportXLSPage::SaveXLSStyles(const QString& fileName)
{
    TQIniFile ini(fileName);
    // Emptied first so that no old sections remain. Otherwise saving three styles over a file with
    // five would leave XLS_STYLE_3 and XLS_STYLE_4 behind, and loading would bring them back.
    ClearIniFile(ini);
    const TxlsFormats& strips = FEngine()->XLSComponent()->StripStyles();
    for (int i = 0; i < lstXLSStyles->Count() && i < strips.Count(); ++i)
        strips.Items(i).SaveToIni(ini, kStyleSection + QString::number(i));
    ini.UpdateFile();
}

void TExportXLSPage::LoadXLSStyles(const QString& fileName)
{
    // The file is read whole before the list changes: a file that cannot be read is
    // reported and leaves the styles as they were.
    TxlsFormats loaded;
    QStringList numbers;
    try {
        TQIniFile ini(fileName);
        for (const QString& section : StyleFileSections(ini, kStyleSection)) {
            // Formats and numbers are gathered in step, one of each per section, so the rows built
            // later match the strips by index.
            loaded.Add().LoadFromIni(ini, section);
            numbers << section.mid(kStyleSection.size());
        }
    } catch (const std::exception& e) {
        // The library's own exception type carries its message as a QString; other standard
        // exceptions offer only what(), which is read as UTF-8.
        const auto* known = dynamic_cast<const Exception*>(&e);
        ShowXLSStyleFileError(QStringLiteral("The style file %1 cannot be loaded: %2")
                                  .arg(fileName, known ? known->Message() : QString::fromUtf8(e.what())));
        return;
    }
    TxlsFormats& strips = FEngine()->XLSComponent()->StripStyles();
    FXLSFormatItem = nullptr;
    {
        TListUpdate update(lstXLSStyles);
        // The loaded styles replace the old ones, they are not appended. The exchange happens
        // inside the bracket, so no focus change is handled while rows and strips differ. If the
        // file yields no sections, the list ends up empty.
        strips = loaded;
        lstXLSStyles->Clear();
        for (const QString& number : numbers) {
            TcxTreeListNode* node = lstXLSStyles->Add();
            node->SetTexts(0, kStyleCaption + number);
            node->SetImageIndex(kImageStyle);
        }
        if (lstXLSStyles->Count() > 0) {
            lstXLSStyles->setFocus(Qt::OtherFocusReason);
            lstXLSStyles->SetFocusedNode(lstXLSStyles->Items(0));
            lstXLSStyles->Items(0)->MakeVisible();
        }
        UpdateXLSStyleButtons();
    }
    // The focus was set while the list was updating and the handler skipped it, so the editors are
    // loaded here.
    lstXLSFieldsChangeNode();
}

// ---------------------------------------------------------------------------------------
// Reset

void TExportXLSPage::ResetXLSFormatItem(TcxTreeListNode* node)
{
    if (!node)
        return;
    TxlsFormat* format = XLSFormatOf(node);
    if (!format) {
        for (int i = 0; i < node->Count(); ++i)
            ResetXLSFormatItem(node->Items(i));
        return;
    }
    // A field's format stays the format of its field, with the field's width.
    auto* field = dynamic_cast<TxlsFieldFormat*>(format);
    // ResetToDefault works on the whole object, so name and width are saved first. The name
    // matters most: XLSFormatOf finds a field's format by it, and without it the row would lose
    // its format.
    const QString fieldName = field ? field->FieldName : QString();
    const int width = field ? field->Width : 0;
    format->ResetToDefault();
    // The cast also succeeds for option rows, so the list is checked too before a field's values
    // are put back.
    if (field && node->TreeList() == lstXLSFields) {
        field->FieldName = fieldName;
        field->Width = width;
    }
    const QString caption = node->Texts(0);
    // The row shows a localized caption, so the comparison uses the same localized text; a fixed
    // English word would not match in another language. Caption cells start out bold.
    if (caption.compare(LocalizeString(QStringLiteral("CAPTION"), QStringLiteral("CAPTION")), Qt::CaseInsensitive) == 0) {
        SetStyleFlag(format->Font.Style, xfsBold, true);
    } else if (caption.compare(LocalizeString(QStringLiteral("HYPERLINK"), QStringLiteral("HYPERLINK")),
                               Qt::CaseInsensitive) == 0) {
        format->Font.Underline = fulSingle;
        format->Font.Color = clrBlue;
        ApplyHyperlinkFormat();
    }
    // An option row was reset only in its copy, so the engine has to be given the new values.
    if (node->TreeList() == lstXLSOptions)
        StoreXLSOptionFormats();
}

void TExportXLSPage::ResetXLSItem()
{
    if (!GetActiveXLSFormatList() || !FXLSFormatItem)
        return;
    ResetXLSFormatItem(FXLSFormatItem);
    // The editors still show the old values after the reset; this loads the row again.
    lstXLSFieldsChangeNode();
}

void TExportXLSPage::ResetAllXLSItems()
{
    TcxTreeList* list = GetActiveXLSFormatList();
    if (!list || list->Count() == 0)
        return;
    // Asked only when there is something to reset. The work itself is in ResetAllXLSFormats, which
    // does not ask.
    if (!ConfirmResetAllXLSFormats(LocalizeString(QStringLiteral("sResetAllMsg"),
                                                  QStringLiteral("This will reset all formats in the selected list. Continue?"))))
        return;
    ResetAllXLSFormats();
}

void TExportXLSPage::ResetAllXLSFormats()
{
    TcxTreeList* list = GetActiveXLSFormatList();
    if (!list)
        return;
    // The position is remembered as an index, with row 0 as the fallback, so the user returns to
    // the row that was selected before.
    const int position = FXLSFormatItem ? FXLSFormatItem->Index() : 0;
    {
        // Declared before the update guard and therefore destroyed after it. The bracket closes
        // first and the editors are loaded from the reset format afterwards, on the normal path
        // and on an exception alike.
        struct TEnd {
            TExportXLSPage* Wizard;
            ~TEnd() { Wizard->lstXLSFieldsChangeNode(); }
        } end{this};
        TListUpdate update(list);
        for (int i = 0; i < list->Count(); ++i)
            ResetXLSFormatItem(list->Items(i));
        if (position >= 0 && position < list->Count()) {
            list->SetFocusedNode(list->Items(position));
            list->Items(position)->MakeVisible();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Handlers

void TExportXLSPage::XLSBorderStyleChanged(int side)
{
    // Done before the guards, so the button also matches the list while a format is being loaded.
    // Index 0 is no border and leaves the button up; a higher index puts it down.
    sbuBorder[size_t(side)]->setChecked(cbBorder[size_t(side)]->currentIndex() > 0);
    if (FXLSFilling || IsReloading())
        return;
    const int index = cbBorder[size_t(side)]->currentIndex();
    if (index < 0)
        return;
    EditXLSFormat([side, index](TxlsFormat& f) {
        TxlsBorder* b[] = {&f.Borders.Top, &f.Borders.Bottom, &f.Borders.Left, &f.Borders.Right};
        b[side]->Style = TxlsBorderStyle(index);
    });
    // The list index may be unchanged for the other sides, but their boxes and swatches are
    // repainted together to keep the tab consistent with the format.
    RepaintXLSBorderBoxes();
}

// Turns the button state into a list index and lets the list's handler do the edit. Pressing it
// with no border chosen gives a thin line, pressing it with a style already chosen keeps that
// style, and releasing it gives index 0, no border.
void TExportXLSPage::XLSBorderToggled(int side)
{
    if (!GetCurrentXLSFormat())
        return;
    TcxComboBox* list = cbBorder[size_t(side)];
    const bool down = sbuBorder[size_t(side)]->isChecked();
    const int index = down && list->currentIndex() <= 0 ? int(bstThin) : (down ? list->currentIndex() : 0);
    // Qt sends currentIndexChanged only when the index really changes. If it already has the
    // wanted value, the handler is called directly so that button and format still agree.
    if (list->currentIndex() == index)
        XLSBorderStyleChanged(side);
    else
        list->setCurrentIndex(index);
}

void TExportXLSPage::XLSBorderColorClick(int side)
{
    TxlsFormat* f = GetCurrentXLSFormat();
    if (!f)
        return;
    TxlsBorder* b[] = {&f->Borders.Top, &f->Borders.Bottom, &f->Borders.Left, &f->Borders.Right};
    // The selector is handed the current index and a callback that repaints the boxes while it is
    // active. Getting the same index back means there is nothing to change, so no edit is
    // reported.
    const uint8_t chosen = SelectXLSColorIndex(b[side]->Color, [this] {
        RepaintXLSBorderBoxes();
    });
    if (chosen == b[side]->Color)
        return;
    b[side]->Color = TxlsColor(chosen);
    XLSFormatEdited();
    RepaintXLSBorderBoxes();
}

void TExportXLSPage::XLSFillColorClick(bool background)
{
    TxlsFormat* f = GetCurrentXLSFormat();
    if (!f)
        return;
    // A reference into the format, so the assignment below writes straight to the chosen fill
    // colour.
    TxlsColor& color = background ? f->Fill.Background : f->Fill.Foreground;
    const uint8_t chosen = SelectXLSColorIndex(color, [this] {
        RepaintXLSBorderBoxes();
    });
    if (chosen == color)
        return;
    color = TxlsColor(chosen);
    // Without a pattern a background colour has no fill to show in, so choosing a colour other
    // than white turns "none" into a solid fill. From white with ptNone, picking blue gives
    // ptSolid with blue; picking white, or changing the foreground, leaves the pattern alone.
    if (background && f->Fill.Background != clrWhite && f->Fill.Pattern == ptNone) {
        f->Fill.Pattern = ptSolid;
        // Brings the pattern list into line with the format. The fill flag is raised meanwhile, so
        // XLSPatternChanged does not treat this as a choice by the user.
        ShowXLSFormat(*f);
    }
    XLSFormatEdited();
    pbFillBackground->update();
    pbFillForeground->update();
    cbPattern->update();
}

void TExportXLSPage::XLSPatternChanged()
{
    if (FXLSFilling)
        return;
    TxlsFormat* f = GetCurrentXLSFormat();
    const int index = cbPattern->currentIndex();
    if (!f || index < 0)
        return;
    f->Fill.Pattern = TxlsPattern(index);
    // The counterpart of the rule in XLSFillColorClick: removing the pattern also returns the
    // background to white. The two handlers together keep "no pattern" and "coloured background"
    // from being set at the same time by the user.
    if (f->Fill.Pattern == ptNone && f->Fill.Background != clrWhite) {
        f->Fill.Background = clrWhite;
        ShowXLSFormat(*f);
    }
    XLSFormatEdited();
    pbFillBackground->update();
    cbPattern->update();
}

void TExportXLSPage::ConnectXLSHandlers()
{
    for (TcxTreeList* list : {lstXLSFields, lstXLSOptions, lstXLSStyles})
        list->OnFocusedNodeChanged = [this](TcxTreeList* list, TcxTreeListNode*, TcxTreeListNode*) {
            // Changes during a refill are skipped, because rows and formats may not match yet; the
            // method doing the refill loads the editors afterwards.
            if (!list->IsUpdating())
                lstXLSFieldsChangeNode();
        };
    connect(pcXLSFormats, &QTabWidget::currentChanged, this, [this] {
        // Must come before the editors are loaded, since ShowXLSFormat reads this tab's visibility
        // to decide whether the aggregate is shown.
        pcXLSDataFormat->setTabVisible(pcXLSDataFormat->indexOf(tsXLSAggregate),
                                       pcXLSFormats->currentWidget() == tshXLSFields);
        lstXLSFieldsChangeNode();
        // The keyboard focus moves only if the options are shown and this page is in front, so a
        // tab change made by code does not take the focus from another sheet.
        if (TcxTreeList* list = GetActiveXLSFormatList();
            list && IsOptionsShown() && IsCurrentSheet())
            list->setFocus(Qt::OtherFocusReason);
        pbXLSCell->update();
    });
    pcXLSDataFormat->setTabVisible(pcXLSDataFormat->indexOf(tsXLSAggregate), true);
    connect(pcXLSDataFormat, &QTabWidget::currentChanged, this, [this] { RepaintXLSBorderBoxes(); });
    connect(pcXLS, &QTabWidget::currentChanged, this, [this] {
        // Each main tab needs its own refresh on entry, since the current format changes with the
        // tab: the list row here, the cell item on the extensions tab. The advanced tab only takes
        // the focus.
        if (pcXLS->currentWidget() == tsXLSDataFormat) {
            lstXLSFieldsChangeNode();
            if (IsOptionsShown())
                if (TcxTreeList* list = GetActiveXLSFormatList())
                    list->setFocus(Qt::OtherFocusReason);
        } else if (pcXLS->currentWidget() == tshXLSExtensions) {
            tlXLSExtensionsChangeNode();
            if (IsOptionsShown())
                tlXLSExtensions->setFocus(Qt::OtherFocusReason);
        } else if (pcXLS->currentWidget() == tsXLSAdvanced && IsOptionsShown()) {
            edXLSPageHeader->setFocus(Qt::OtherFocusReason);
        }
    });

    // Font.
    connect(cbXLSFont, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (FXLSFilling || IsReloading())
            return;
        // Runs at each change of the text, so the format follows while the user is typing.
        EditXLSFormat([&text](TxlsFormat& f) { f.Font.Name = text; });
    });
    connect(cbXLSFontSize, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (FXLSFilling || IsReloading())
            return;
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        // Text that is not a whole number gives the fallback of 10. " 12 " is trimmed and becomes
        // 12, while an emptied box or "abc" becomes 10 until a number is typed.
        EditXLSFormat([size, ok](TxlsFormat& f) { f.Font.Size = ok ? size : kXLSSizeFallback; });
    });
    connect(sbuFontColor, &QPushButton::clicked, this, [this] {
        TxlsFormat* f = GetCurrentXLSFormat();
        if (!f)
            return;
        const uint8_t chosen = SelectXLSColorIndex(f->Font.Color, {});
        if (chosen == f->Font.Color)
            return;
        f->Font.Color = TxlsColor(chosen);
        pbFontColor->update();
        XLSFormatEdited();
    });
    const std::pair<QToolButton*, TxlsFontStyle> styles[] = {
        {sbuFontBold, xfsBold}, {sbuFontItalic, xfsItalic}, {sbuFontStrikeOut, xfsStrikeOut}};
    for (auto [button, flag] : styles)
        connect(button, &QToolButton::clicked, this, [this, button = button, flag = flag] {
            // The button's own state is not used as the source: the flag in the format is flipped
            // and the button is set from the result, so the two cannot drift apart.
            TxlsFormat* f = GetCurrentXLSFormat();
            if (!f)
                return;
            SetStyleFlag(f->Font.Style, flag, !(f->Font.Style & flag));
            button->setChecked(f->Font.Style & flag);
            XLSFormatEdited();
        });
    // A button of a group sets its value, where toggle is set a second click the group's
    // none; then each button of the group is down exactly at its value.
    auto group = [this](auto buttons, auto field, auto none, bool toggle) {
        for (auto [button, value] : buttons)
            connect(button, &QToolButton::clicked, this, [this, buttons, field, none, toggle, value = value] {
                TxlsFormat* f = GetCurrentXLSFormat();
                if (!f)
                    return;
                auto& current = field(*f);
                // With toggle, clicking Single while the format is already fulSingle gives
                // fulNone; clicking Double instead gives fulDouble and the loop releases Single.
                // Without toggle the value stays, and the loop presses the clicked button down
                // again.
                current = toggle && current == value ? none : value;
                for (auto [b, v] : buttons)
                    b->setChecked(current == v);
                XLSFormatEdited();
            });
    };
    group(std::vector<std::pair<QToolButton*, TxlsFontUnderline>>{{sbuUnderlineSingle, fulSingle},
                                                                  {sbuUnderlineSingleAccounting, fulSingleAccounting},
                                                                  {sbuUnderlineDouble, fulDouble},
                                                                  {sbuUnderlineDoubleAccounting, fulDoubleAccounting}},
          [](TxlsFormat& f) -> TxlsFontUnderline& { return f.Font.Underline; }, fulNone, true);
    group(std::vector<std::pair<QToolButton*, TxlsHorizontalAlignment>>{{sbuHorizontalLeft, halLeft},
                                                                        {sbuHorizontalCenter, halCenter},
                                                                        {sbuHorizontalRight, halRight},
                                                                        {sbuHorizontalFill, halFill}},
          [](TxlsFormat& f) -> TxlsHorizontalAlignment& { return f.Alignment.Horizontal; }, halGeneral, true);
    // Exactly one of the three is down.
    group(std::vector<std::pair<QToolButton*, TxlsVerticalAlignment>>{{sbuVerticalTop, valTop},
                                                                      {sbuVerticalCenter, valCenter},
                                                                      {sbuVerticalBottom, valBottom}},
          [](TxlsFormat& f) -> TxlsVerticalAlignment& { return f.Alignment.Vertical; }, valTop, false);

    // Borders.
    for (int side = 0; side < 4; ++side) {
        connect(cbBorder[size_t(side)], &QComboBox::currentIndexChanged, this,
                [this, side] { XLSBorderStyleChanged(side); });
        // The clicked signal comes from the user and not from setChecked, so setting the button
        // state in code does not start another edit.
        connect(sbuBorder[size_t(side)], &QToolButton::clicked, this, [this, side] {
            XLSBorderToggled(side);
            if (!FXLSFilling)
                pbXLSCell->update();
        });
        connect(sbuBorderColor[size_t(side)], &QPushButton::clicked, this, [this, side] { XLSBorderColorClick(side); });
    }

    // Fill.
    connect(sbuFillBackground, &QPushButton::clicked, this, [this] { XLSFillColorClick(true); });
    connect(sbuFillForeground, &QPushButton::clicked, this, [this] { XLSFillColorClick(false); });
    connect(cbPattern, &QComboBox::currentIndexChanged, this, [this] { XLSPatternChanged(); });

    // The swatches move with their pressed buttons.
    const std::pair<QPushButton*, QWidget*> swatches[] = {
        {sbuFontColor, pbFontColor},
        {sbuBorderColor[0], pbBorder[0]},
        {sbuBorderColor[1], pbBorder[1]},
        {sbuBorderColor[2], pbBorder[2]},
        {sbuBorderColor[3], pbBorder[3]},
        {sbuFillBackground, pbFillBackground},
        {sbuFillForeground, pbFillForeground}};
    for (auto [button, swatch] : swatches) {
        // The swatch is the context object of the connection, so Qt drops the handler together
        // with the swatch.
        connect(button, &QPushButton::pressed, swatch, [swatch = swatch] { PressBox(swatch); });
        connect(button, &QPushButton::released, swatch, [swatch = swatch] { ReleaseBox(swatch); });
    }

    // Aggregate and strip type.
    rgXLSFunction->OnChange = [this](TcxRadioGroup* group) {
        // Loading a row sets the group by code, which FXLSFilling filters out. The list check
        // keeps the choice away from option rows, whose formats would pass the cast below as well.
        if (FXLSFilling || GetActiveXLSFormatList() != lstXLSFields || !FXLSFormatItem)
            return;
        const int index = group->ItemIndex();
        if (auto* field = dynamic_cast<TxlsFieldFormat*>(XLSFormatOf(FXLSFormatItem)); field && index >= 0)
            field->Aggregate = TxlsAggregate(index);
    };
    rgXLSStripStyle->OnChange = [this](TcxRadioGroup* group) {
        // An index of -1 means that nothing is selected, and the engine then keeps its type.
        if (group->ItemIndex() >= 0)
            FEngine()->XLSStripType = TxlsStripType(group->ItemIndex());
    };

    // Strip styles and resets.
    connect(tbtAddXLSStyle, &QToolButton::clicked, this, [this] { AddXLSStyle(); });
    connect(tbtDelXLSStyle, &QToolButton::clicked, this, [this] { DeleteXLSStyle(); });
    connect(tbtUpXLSStyle, &QToolButton::clicked, this, [this] { MoveXLSStyle(-1); });
    connect(tbtDownXLSStyle, &QToolButton::clicked, this, [this] { MoveXLSStyle(1); });
    const QString filter = QStringLiteral("Excel style file (*.xst);;All files (*)");
    connect(tbtSaveXLSStyle, &QToolButton::clicked, this, [this, filter] {
        QString name = Ask.SaveFileName(QStringLiteral("Save styles"), QString(), filter);
        if (name.isEmpty())
            return;
        // The extension is added only if the name has none: "report" becomes "report.xst", while
        // "report.ini" is kept as typed.
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".xst");
        SaveXLSStyles(name);
    });
    connect(tbtLoadXLSStyle, &QToolButton::clicked, this, [this, filter] {
        const QString name = Ask.OpenFileName(QStringLiteral("Load styles"), filter);
        if (!name.isEmpty())
            LoadXLSStyles(name);
    });
    connect(sbuXLSResetItem, &QPushButton::clicked, this, [this] { ResetXLSItem(); });
    connect(sbuXLSResetAll, &QPushButton::clicked, this, [this] { ResetAllXLSItems(); });

    // Advanced.
    connect(edXLSPageHeader, &QLineEdit::textChanged, this,
            [this](const QString& text) { FEngine()->XLSPageHeader = text; });
    connect(edXLSPageFooter, &QLineEdit::textChanged, this,
            [this](const QString& text) { FEngine()->XLSPageFooter = text; });
    connect(edXLSSheetTitle, &QLineEdit::textChanged, this,
            [this](const QString& text) { FEngine()->XLSSheetTitle = text; });
    connect(edXLSPageBackground, &QLineEdit::textChanged, this, [this](const QString& text) {
        FEngine()->XLSPageBackground = text;
    });
    edXLSPageBackground->OnButtonClick = [this](TcxButtonEdit* edit, int) {
        const QString name = Ask.OpenFileName(
            QStringLiteral("Open picture"),
            QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.png *.gif);;All files (*)"));
        // Setting the text is enough, as the textChanged handler above passes the path on to the
        // engine. A cancelled dialog returns an empty name and leaves the old path in place.
        if (!name.isEmpty())
            edit->setText(name);
    };
    connect(chXLSAutoCalcColWidth, &QCheckBox::toggled, this, [this](bool on) {
        FEngine()->XLSAutoCalcColWidth = on;
    });
}

} // namespace harlock
