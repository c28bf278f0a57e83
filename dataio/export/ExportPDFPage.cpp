/*
 * Shows a set of PDF export options in a form and writes the user's edits straight back into them.
 * The constructor only builds controls; Bind supplies the accessor to the options and connects the
 * controls, and LoadFromOptions then fills them, so Bind has to come first. Edits pass through
 * Live(), which turns them away while the page itself is filling controls. Page settings are shown
 * again from the options after a change of format, units or orientation. The four fonts share one
 * set of controls, with FFont telling which of them is being edited.
 */
#include "dataio/export/ExportPDFPage.h"

#include "dataio/export/ExportXlsDrawing.h"
#include "exportkit/Halvane4PDF.h"
#include "foundation/locale/LanguageSource.h"
#include "dataio/export/ExportPageControls.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace harlock {

namespace {

using exportpages::NewSpin;

// A number typed in a PDF edit; false for a text that is none.
bool PDFNumber(const QString& text, double& value)
{
    // Takes both decimal separators: "12,5" becomes "12.5" and reads as 12.5. With both in one
    // text, "1.234,5" becomes "1.234.5" and is refused, so grouped thousands don't pass.
    bool ok = false;
    const double read = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && std::isfinite(read))
        value = read;
    return ok && std::isfinite(read);
}

// No validator is set here, so any text can be typed; PDFNumber does the screening when the text
// is read.
QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* edit = Named(parent, name, new QLineEdit);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

// Nothing is connected yet, so the index changes the combo boxes emit while their items are added
// reach no handler.
TExportPDFPage::TExportPDFPage(QWidget* parent) : QWidget(parent)
{
    auto* page = new QHBoxLayout(this);
    auto* fonts = new QVBoxLayout;
    tlPDFFonts = Named(this, "tlPDFFonts", new TcxTreeList);
    tlPDFFonts->CreateColumn();
    tlPDFFonts->SetShowHeader(false);
    tlPDFFonts->setRootIsDecorated(false);
    tlPDFFonts->SetEditing(false);
    tlPDFFonts->OnCustomDrawCell = TreeListCustomDrawCell;
    tlPDFFonts->header()->setStretchLastSection(true);
    fonts->addWidget(tlPDFFonts);
    auto* font = new QFormLayout;
    cbPDFFontName = Named(this, "cbPDFFontName", new QComboBox);
    // The order matters: the item index is cast to TPDFFontName in Bind and set from BaseFont in
    // ShowFont. The wording matters too, as UpdateFontSample looks for words such as "Bold" and
    // "Courier" in it.
    cbPDFFontName->addItems({QStringLiteral("Helvetica"), QStringLiteral("Helvetica Bold"),
                             QStringLiteral("Helvetica Oblique"), QStringLiteral("Helvetica Bold Oblique"),
                             QStringLiteral("Courier"), QStringLiteral("Courier Bold"), QStringLiteral("Courier Oblique,"),
                             QStringLiteral("Courier Bold Oblique"), QStringLiteral("Times Roman"),
                             QStringLiteral("Times Bold"), QStringLiteral("Times Italic,"),
                             QStringLiteral("Times Bold Italic"), QStringLiteral("Symbol"), QStringLiteral("Zapf Dingbats")});
    cbPDFFontEncoding = Named(this, "cbPDFFontEncoding", new QComboBox);
    // The index is cast to TPDFFontEncoding, so items must stay in the order of that enum.
    cbPDFFontEncoding->addItems({QStringLiteral("StandardEncoding"), QStringLiteral("WinAnsiEncoding"),
                                 QStringLiteral("MacRomanEncoding"), QStringLiteral("PDFDocEncoding")});
    edPDFFontSize = NewSpin(this, "edPDFFontSize", 1, 999);
    font->addRow(QStringLiteral("Base font name"), cbPDFFontName);
    font->addRow(QStringLiteral("Font encoding"), cbPDFFontEncoding);
    font->addRow(QStringLiteral("Font size"), edPDFFontSize);
    fonts->addLayout(font);
    paPDFFontColor = Named(this, "paPDFFontColor", new QLabel(QStringLiteral("Sample")));
    paPDFFontColor->setAlignment(Qt::AlignCenter);
    // A label doesn't paint its own background by default; without this the white that
    // UpdateFontSample puts in the palette would not show.
    paPDFFontColor->setAutoFillBackground(true);
    paPDFFontColor->setFrameShape(QFrame::StyledPanel);
    paPDFFontColor->setMinimumHeight(40);
    fonts->addWidget(paPDFFontColor);
    buPDFFontColor = Named(this, "buPDFFontColor", new QPushButton(QStringLiteral("Font color...")));
    fonts->addWidget(buPDFFontColor);
    page->addLayout(fonts);

    auto* right = new QVBoxLayout;
    auto* gbPage = Named(this, "gbPDFPageOptions", new QGroupBox(QStringLiteral(" Page options ")));
    auto* p = new QFormLayout(gbPage);
    cbPDFPageFormat = Named(gbPage, "cbPDFPageFormat", new QComboBox);
    // The items of this box and of the units and orientation boxes below stand for enum values by
    // position; inserting or sorting entries would store the wrong setting.
    cbPDFPageFormat->addItems({QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("A3"),
                               QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5(JIS)"),
                               QStringLiteral("US Std Fanfold"), QStringLiteral("Fanfold"), QStringLiteral("User")});
    edPDFPageWidth = NumberEdit(gbPage, "edPDFPageWidth");
    edPDFPageHeight = NumberEdit(gbPage, "edPDFPageHeight");
    cbPDFPageUnits = Named(gbPage, "cbPDFPageUnits", new QComboBox);
    cbPDFPageUnits->addItems({QStringLiteral("Inches"), QStringLiteral("Millimeters"), QStringLiteral("Dots")});
    cbPDFPageOrientation = Named(gbPage, "cbPDFPageOrientation", new QComboBox);
    cbPDFPageOrientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    p->addRow(QStringLiteral("Page size"), cbPDFPageFormat);
    p->addRow(QStringLiteral("Width"), edPDFPageWidth);
    p->addRow(QStringLiteral("Height"), edPDFPageHeight);
    p->addRow(QStringLiteral("Units"), cbPDFPageUnits);
    p->addRow(QStringLiteral("Orientation"), cbPDFPageOrientation);
    auto* gbMargins = Named(gbPage, "gbPDFMargins", new QGroupBox(QStringLiteral(" Margins ")));
    auto* m = new QFormLayout(gbMargins);
    edPDFPageMarginLeft = NumberEdit(gbMargins, "edPDFPageMarginLeft");
    edPDFPageMarginRight = NumberEdit(gbMargins, "edPDFPageMarginRight");
    edPDFPageMarginTop = NumberEdit(gbMargins, "edPDFPageMarginTop");
    edPDFPageMarginBottom = NumberEdit(gbMargins, "edPDFPageMarginBottom");
    m->addRow(QStringLiteral("Left"), edPDFPageMarginLeft);
    m->addRow(QStringLiteral("Right"), edPDFPageMarginRight);
    m->addRow(QStringLiteral("Top"), edPDFPageMarginTop);
    m->addRow(QStringLiteral("Bottom"), edPDFPageMarginBottom);
    p->addRow(gbMargins);
    right->addWidget(gbPage);
    auto* gbGrid = Named(this, "gbPDFGridOptions", new QGroupBox(QStringLiteral(" Grid options ")));
    auto* g = new QFormLayout(gbGrid);
    edPDFColSpacing = NumberEdit(gbGrid, "edPDFColSpacing");
    edPDFRowSpacing = NumberEdit(gbGrid, "edPDFRowSpacing");
    edPDFGridLineWidth = NewSpin(gbGrid, "edPDFGridLineWidth", 0, 100);
    g->addRow(QStringLiteral("Col spacing"), edPDFColSpacing);
    g->addRow(QStringLiteral("Row spacing"), edPDFRowSpacing);
    g->addRow(QStringLiteral("Line width"), edPDFGridLineWidth);
    right->addWidget(gbGrid);
    right->addStretch();
    page->addLayout(right);
}

// Tells whether a control's signal may be written to the options: they must be bound, no fill may
// be running, and the owner's quiet callback, if one was given, must not return true.
bool TExportPDFPage::Live() const
{
    return FOptions && !FFilling && !(FQuiet && FQuiet());
}

// Looks the font up through FOptions at each call and returns a pointer into the options, so
// writes through it change them directly. Null before Bind or while FFont is negative.
TPDFFont* TExportPDFPage::CurrentFont() const
{
    if (!FOptions || FFont < 0)
        return nullptr;
    TPDFOptions& o = FOptions();
    // Same order as the captions in FillFonts, since the row index of the list is used as the
    // index here.
    TPDFFont* fonts[] = {&o.HeaderFont, &o.CaptionFont, &o.DataFont, &o.FooterFont};
    return fonts[FFont];
}

// The text depends on the current units, so 8.5 gives "8.50" in inches and 215.9 gives "216" in
// millimetres. After a change of units every size and margin has to be formatted again.
QString TExportPDFPage::NumberText(double value) const
{
    // Inches with two decimals, millimetres and dots whole.
    return QString::number(value, 'f', FOptions().PageOptions.Units() == unInch ? 2 : 0);
}

// Calls FOptions without a test, so Bind must have been given an accessor; an empty std::function
// would throw.
void TExportPDFPage::LoadFromOptions()
{
    const TPDFOptions& o = FOptions();
    {
        // setText and setValue emit their change signals at once. The flag makes Live() false for
        // this block, so the handlers don't write the shown, possibly rounded, text back. The
        // previous value returns at the end of the scope, which also keeps nested fills correct.
        const QScopedValueRollback<bool> filling(FFilling, true);
        edPDFColSpacing->setText(QString::number(o.ColSpacing));
        edPDFRowSpacing->setText(QString::number(o.RowSpacing));
        edPDFGridLineWidth->setValue(o.GridLineWidth);
    }
    ShowPageOptions();
    FillFonts();
}

// Rewrites all page controls from the options, so whatever the setters made of an edit becomes
// visible. The handlers in Bind call it too; its own guard stops the index changes below from
// calling them again.
void TExportPDFPage::ShowPageOptions()
{
    const THalvanePDFPageOptions& o = FOptions().PageOptions;
    const QScopedValueRollback<bool> filling(FFilling, true);
    cbPDFPageFormat->setCurrentIndex(o.Format());
    cbPDFPageUnits->setCurrentIndex(o.Units());
    cbPDFPageOrientation->setCurrentIndex(o.Orientation());
    edPDFPageWidth->setText(NumberText(o.Width()));
    edPDFPageHeight->setText(NumberText(o.Height()));
    edPDFPageMarginLeft->setText(NumberText(o.MarginLeft()));
    edPDFPageMarginRight->setText(NumberText(o.MarginRight()));
    edPDFPageMarginTop->setText(NumberText(o.MarginTop()));
    edPDFPageMarginBottom->setText(NumberText(o.MarginBottom()));
}

void TExportPDFPage::FillFonts()
{
    {
        const QScopedValueRollback<bool> filling(FFilling, true);
        tlPDFFonts->Clear();
        const std::pair<const char*, const char*> captions[] = {{"sPDFHeaderFont", "Header Font"},
                                                                {"sPDFCaptionFont", "Caption Font"},
                                                                {"sPDFDataFont", "Data Font"},
                                                                {"sPDFFooterFont", "Footer Font"}};
        for (const auto& [id, text] : captions)
            tlPDFFonts->Add()->SetTexts(0, LocalizeString(QLatin1String(id), QLatin1String(text)));
        // Focus changes made here are ignored by the focus handler, because the fill flag is up.
        // That is why FFont is set by hand and ShowFont is called after the block.
        tlPDFFonts->SetFocusedNode(tlPDFFonts->Items(0));
        FFont = 0;
    }
    ShowFont();
}

void TExportPDFPage::ShowFont()
{
    const TPDFFont* font = CurrentFont();
    if (!font)
        return;
    {
        const QScopedValueRollback<bool> filling(FFilling, true);
        cbPDFFontName->setCurrentIndex(font->BaseFont);
        cbPDFFontEncoding->setCurrentIndex(font->FontEncoding);
        edPDFFontSize->setValue(font->FontSize);
    }
    // The combo and spin handlers, which normally redraw the sample, were held back during the
    // fill, so it is redrawn here. It must follow the fill because the sample takes its typeface
    // from the combo's text.
    UpdateFontSample();
}

// Approximates the PDF font with a screen font. Family and style come from words in the combo's
// text, size and colour from the options: "Helvetica Bold Oblique" gives Arial, bold and italic.
// Names without a known family word, such as "Zapf Dingbats", are drawn in Arial too.
void TExportPDFPage::UpdateFontSample()
{
    const TPDFFont* pdfFont = CurrentFont();
    if (!pdfFont)
        return;
    const QString name = cbPDFFontName->currentText().toUpper();
    QFont font = paPDFFontColor->font();
    // Qt accepts only point sizes above zero, so a stored size of 0 is drawn at 1; the option
    // itself isn't changed.
    font.setPointSize(std::max(1, pdfFont->FontSize));
    font.setBold(name.contains(QLatin1String("BOLD")));
    font.setItalic(name.contains(QLatin1String("OBLIQUE")) || name.contains(QLatin1String("ITALIC")));
    if (name.contains(QLatin1String("COURIER")))
        font.setFamily(QStringLiteral("Courier New"));
    else if (name.contains(QLatin1String("TIMES")))
        font.setFamily(QStringLiteral("Times New Roman"));
    else if (name.contains(QLatin1String("SYMBOL")))
        font.setFamily(QStringLiteral("Symbol"));
    else
        font.setFamily(QStringLiteral("Arial"));
    paPDFFontColor->setFont(font);
    QPalette palette = paPDFFontColor->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, ColorToQColor(pdfFont->FontColor));
    paPDFFontColor->setPalette(palette);
}

// Call it once: each call would add another set of connections, and every edit would then be
// handled repeatedly. The options are reached through the accessor at each use, never kept as a
// reference.
void TExportPDFPage::Bind(TOptions options, std::function<bool()> quiet, TSelectColor selectColor)
{
    FOptions = std::move(options);
    FQuiet = std::move(quiet);
    FSelectColor = std::move(selectColor);
    const auto page = [this]() -> THalvanePDFPageOptions& { return FOptions().PageOptions; };
    // Spacing is stored on each change of the text, unlike sizes and margins. Clearing the edit
    // leaves the last readable number in the options.
    connect(edPDFColSpacing, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (Live())
            PDFNumber(text, FOptions().ColSpacing);
    });
    connect(edPDFRowSpacing, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (Live())
            PDFNumber(text, FOptions().RowSpacing);
    });
    connect(edPDFGridLineWidth, &QSpinBox::valueChanged, this, [this](int value) {
        if (Live())
            FOptions().GridLineWidth = value;
    });
    connect(cbPDFPageFormat, &QComboBox::currentIndexChanged, this, [this, page](int index) {
        // A combo box reports -1 when nothing is selected, which is no enum value.
        if (!Live() || index < 0)
            return;
        page().SetFormat(THalvanePageFormat(index));
        ShowPageOptions();
    });
    connect(cbPDFPageUnits, &QComboBox::currentIndexChanged, this, [this, page](int index) {
        if (!Live() || index < 0)
            return;
        page().SetUnits(THalvaneUnits(index));
        ShowPageOptions();
    });
    connect(cbPDFPageOrientation, &QComboBox::currentIndexChanged, this, [this, page](int index) {
        if (!Live() || index < 0)
            return;
        page().SetOrientation(THalvanePageOrientation(index));
        ShowPageOptions();
    });
    // A size or margin is taken when the edit is left; a text that is no number keeps it.
    const auto onExit = [this](QLineEdit* edit, std::function<void(double)> set, bool show) {
        // The inner lambda copies edit, set and show because it outlives this call of onExit.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, set, show] {
            if (!Live())
                return;
            double value = 0;
            if (PDFNumber(edit->text(), value))
                set(value);
            // With show set, refused text is replaced by the stored value. setText doesn't emit
            // editingFinished, so this can't loop.
            if (show)
                ShowPageOptions();
        });
    };
    onExit(edPDFPageWidth, [page](double v) { page().SetWidth(v); }, true);
    onExit(edPDFPageHeight, [page](double v) { page().SetHeight(v); }, true);
    onExit(edPDFPageMarginLeft, [page](double v) { page().SetMarginLeft(v); }, true);
    onExit(edPDFPageMarginRight, [page](double v) { page().SetMarginRight(v); }, false);
    onExit(edPDFPageMarginTop, [page](double v) { page().SetMarginTop(v); }, false);
    onExit(edPDFPageMarginBottom, [page](double v) { page().SetMarginBottom(v); }, false);
    tlPDFFonts->OnFocusedNodeChanged = [this](TcxTreeList* list, TcxTreeListNode*, TcxTreeListNode* node) {
        if (!Live() || !node)
            return;
        const int index = list->indexOfTopLevelItem(node);
        // The bound of 4 matches the array in CurrentFont; a font added there needs it raised,
        // along with a new caption.
        if (index < 0 || index >= 4 || index == FFont)
            return;
        // FFont must change before ShowFont, which reads the font through it.
        FFont = index;
        ShowFont();
    };
    // A control's change goes into the focused font while the page is live; sample
    // redraws the font's sample after it.
    const auto editFont = [this](const std::function<void(TPDFFont&)>& change, bool sample) {
        TPDFFont* font = CurrentFont();
        if (!Live() || !font)
            return;
        change(*font);
        if (sample)
            UpdateFontSample();
    };
    // editFont is captured by copy, since the local would be gone when the signal arrives. The
    // combo already holds the new text at this point, so the redrawn sample uses the new name.
    connect(cbPDFFontName, &QComboBox::currentIndexChanged, this, [editFont](int index) {
        if (index >= 0)
            editFont([index](TPDFFont& f) { f.BaseFont = TPDFFontName(index); }, true);
    });
    // Encoding plays no part in the sample, so no redraw is asked for.
    connect(cbPDFFontEncoding, &QComboBox::currentIndexChanged, this, [editFont](int index) {
        if (index >= 0)
            editFont([index](TPDFFont& f) { f.FontEncoding = TPDFFontEncoding(index); }, false);
    });
    connect(edPDFFontSize, &QSpinBox::valueChanged, this, [editFont](int value) {
        editFont([value](TPDFFont& f) { f.FontSize = value; }, true);
    });
    connect(buPDFFontColor, &QPushButton::clicked, this, [this] {
        TPDFFont* font = CurrentFont();
        if (!font || !FSelectColor)
            return;
        // The callback works on a copy, and the font takes the colour only when it returns true; a
        // cancelled choice leaves font and sample as they were.
        TColor color = font->FontColor;
        if (FSelectColor(color)) {
            font->FontColor = color;
            UpdateFontSample();
        }
    });
}

} // namespace harlock
