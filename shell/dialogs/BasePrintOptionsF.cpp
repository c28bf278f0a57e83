/*
 * Lets the user edit a set of print settings in a dialog and hands them back only when the dialog
 * is confirmed. ShowPrintOptions drives it: it creates the dialog, lets Setup hide what the caller
 * does not offer, fills the controls with LoadFrom, runs the dialog, and carries the result
 * through StoreTo into a copy that is then assigned to the caller's object. The chosen printer
 * takes another path: it lives in one process-wide QPrinter, which the print dialog changes
 * directly. Alignments are stored as text-drawing flags but shown as radio buttons, so two small
 * helpers convert between both forms.
 */
#include "shell/dialogs/BasePrintOptionsF.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

// Empty until someone sets it. ShowPrintOptions tests it on each call, so setting or clearing it
// takes effect with the next dialog.
std::function<int(TfmBasePrintOptions* dialog)> PrintOptionsRunner;

// The printer is built on the first call and kept until the program ends. Qt needs the application
// object before a QPrinter can be constructed, so this must not be called during static
// initialization.
QPrinter& SharedPrinter()
{
    static QPrinter printer;
    return printer;
}

// Copies field by field because a QObject cannot be copied as a whole. A new setting has to be
// added here, in operator==, and in LoadFrom and StoreTo, or it is silently lost on the way
// through the dialog.
void TPrintOptions::Assign(TPersistent* source)
{
    // A null source or one of another class gives null here and is left to the base class; none of
    // the fields below is touched in that case.
    auto* other = qobject_cast<TPrintOptions*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FooterAlignment = other->FooterAlignment;
    FooterText = other->FooterText;
    BottomMargin = other->BottomMargin;
    LeftMargin = other->LeftMargin;
    Arrange = other->Arrange;
    PageFrom = other->PageFrom;
    PagesHorizontally = other->PagesHorizontally;
    PagesVertically = other->PagesVertically;
    PageTo = other->PageTo;
    AllPages = other->AllPages;
    SelectionOnly = other->SelectionOnly;
    Zoom = other->Zoom;
    RightMargin = other->RightMargin;
    ShowBounds = other->ShowBounds;
    SkipEmptyPages = other->SkipEmptyPages;
    HeaderAlignment = other->HeaderAlignment;
    HeaderText = other->HeaderText;
    TopMargin = other->TopMargin;
}

// Compares the settings alone, not QObject state such as the parent or the object name. Alignments
// are compared as raw flags, so 0x9 and 0x19 count as different although both mean centred.
bool TPrintOptions::operator==(const TPrintOptions& o) const
{
    return FooterAlignment == o.FooterAlignment && FooterText == o.FooterText && BottomMargin == o.BottomMargin &&
           LeftMargin == o.LeftMargin && Arrange == o.Arrange && PageFrom == o.PageFrom &&
           PagesHorizontally == o.PagesHorizontally && PagesVertically == o.PagesVertically &&
           PageTo == o.PageTo && AllPages == o.AllPages && SelectionOnly == o.SelectionOnly && Zoom == o.Zoom &&
           RightMargin == o.RightMargin && ShowBounds == o.ShowBounds && SkipEmptyPages == o.SkipEmptyPages &&
           HeaderAlignment == o.HeaderAlignment && HeaderText == o.HeaderText && TopMargin == o.TopMargin;
}

namespace {

// The range also corrects the starting value: a new spin box holds 0, so with a low bound of 1 it
// begins at 1. Later setValue calls are clamped to the same range.
QSpinBox* Spin(QWidget* parent, const QString& name, int low, int high)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(low, high);
    return spin;
}

// The alignment choice of a stored flag value: 0 left, 1 centre, 2 right.
int AlignmentChoice(uint32_t flags)
{
    // Centre is tested first, so flags with both bits set count as centred. dtLeft is 0 and cannot
    // be tested for; it is what remains when neither bit is present.
    if (flags & dtCenter)
        return 1;
    if (flags & dtRight)
        return 2;
    return 0;
}

// The reverse of AlignmentChoice, with the word-break and bottom bits always added. Choice 2 gives
// 0x2 | 0x10 | 0x8 = 0x1A. The class default 0x9 is read as choice 1 and comes back as 0x19, so
// the stored number can change although the alignment does not.
uint32_t AlignmentFlags(int choice)
{
    static const uint32_t flags[] = {dtLeft, dtCenter, dtRight};
    return flags[std::clamp(choice, 0, 2)] | dtWordBreak | dtBottom;
}

// Sets the alignment on the blocks the document holds at the time of the call, so text has to be
// in place first. Merging changes the alignment property and leaves the other block properties
// alone.
void AlignMemo(QPlainTextEdit* memo, int choice)
{
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    QTextCursor cursor(memo->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(aligns[std::clamp(choice, 0, 2)]);
    cursor.mergeBlockFormat(format);
}

// Builds the group for a header or footer and returns the memo and the button group through the
// reference parameters. Everything created here belongs to the returned group box, so the caller
// must not delete it.
QGroupBox* TitleGroup(QWidget* parent, const QString& name, const QString& caption, QPlainTextEdit*& memo,
                      QButtonGroup*& choices)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    auto* layout = new QHBoxLayout(group);
    memo = new QPlainTextEdit(group);
    memo->setObjectName(name == QLatin1String("gbHeader") ? QStringLiteral("meHeader") : QStringLiteral("meFooter"));
    layout->addWidget(memo, 1);
    auto* column = new QVBoxLayout;
    choices = new QButtonGroup(group);
    // The ids 0, 1 and 2 follow the order of the captions and must match the numbers of
    // AlignmentChoice and the tables in AlignmentFlags and AlignMemo. Reordering the captions
    // alone would store the wrong alignment.
    int id = 0;
    for (const char* text : {"Left align", "Center align", "Right align"}) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), group);
        choices->addButton(radio, id++);
        column->addWidget(radio);
    }
    column->addStretch();
    layout->addLayout(column);
    QPlainTextEdit* target = memo;
    // idClicked is emitted for user clicks, not for setChecked, which is why LoadFrom aligns the
    // memo itself. With the memo as context object, the connection ends when the memo is
    // destroyed.
    QObject::connect(choices, &QButtonGroup::idClicked, memo, [target](int choice) { AlignMemo(target, choice); });
    return group;
}

} // namespace

TfmBasePrintOptions::TfmBasePrintOptions(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmBasePrintOptions"));
    setWindowTitle(QStringLiteral("Print setup"));
    auto* outer = new QVBoxLayout(this);
    pcOptions = Named("pcOptions", new QTabWidget(this));
    outer->addWidget(pcOptions);

    // Created without a parent; addTab below hands the page over to the tab widget, which then
    // owns it.
    auto* printerPage = new QWidget;
    printerPage->setObjectName(QStringLiteral("tsPrinter"));
    auto* printerLayout = new QVBoxLayout(printerPage);
    gbPrinter = Named("gbPrinter", new QGroupBox(QStringLiteral("Printer"), printerPage));
    auto* printerGrid = new QGridLayout(gbPrinter);
    laPrinterName = new QLabel(gbPrinter);
    laPrinterDriver = new QLabel(gbPrinter);
    laPrinterPort = new QLabel(gbPrinter);
    buChoosePrinter =
        Named("buChoosePrinter", new QPushButton(QStringLiteral("Choose printer"), gbPrinter));
    printerGrid->addWidget(laPrinterName, 0, 0);
    printerGrid->addWidget(laPrinterDriver, 1, 0);
    printerGrid->addWidget(laPrinterPort, 2, 0);
    printerGrid->addWidget(buChoosePrinter, 0, 1);
    printerLayout->addWidget(gbPrinter);
    // The print dialog works on the shared printer itself, not on the print settings. A printer
    // accepted there therefore stays chosen even if this setup dialog is cancelled afterwards.
    connect(buChoosePrinter, &QPushButton::clicked, this, [this] {
        QPrintDialog dialog(&SharedPrinter(), this);
        dialog.exec();
        ShowPrinter();
    });

    gbLayout = Named("gbLayout", new QGroupBox(QStringLiteral("Print layout"), printerPage));
    auto* layoutGrid = new QGridLayout(gbLayout);
    // Radio buttons exclude each other when they have the same parent. This one and rbArrange
    // share gbLayout, while the two page range buttons share gbOptions, so the pairs stay
    // independent without a button group.
    rbScale = Named("rbScale", new QRadioButton(QStringLiteral("Use scale factor"), gbLayout));
    edZoom = Spin(gbLayout, QStringLiteral("edZoom"), 0, 1000);
    edZoom->setSuffix(QStringLiteral(" %"));
    rbArrange =
        Named("rbArrange", new QRadioButton(QStringLiteral("Arrange diagram at "), gbLayout));
    edPagesHorz = Spin(gbLayout, QStringLiteral("edPagesHorz"), 1, 1000);
    edPagesVert = Spin(gbLayout, QStringLiteral("edPagesVert"), 1, 1000);
    layoutGrid->addWidget(rbScale, 0, 0);
    layoutGrid->addWidget(edZoom, 0, 1);
    layoutGrid->addWidget(rbArrange, 1, 0);
    layoutGrid->addWidget(edPagesHorz, 1, 1);
    layoutGrid->addWidget(new QLabel(QStringLiteral(" pages horizontally and "), gbLayout), 1, 2);
    layoutGrid->addWidget(edPagesVert, 1, 3);
    layoutGrid->addWidget(new QLabel(QStringLiteral(" pages vertically"), gbLayout), 1, 4);
    printerLayout->addWidget(gbLayout);

    gbOptions = Named("gbOptions", new QGroupBox(QStringLiteral("Print options"), printerPage));
    auto* optionsGrid = new QGridLayout(gbOptions);
    chSelectionOnly = Named(
        "chSelectionOnly", new QCheckBox(QStringLiteral("Print only selected objects"), gbOptions));
    rbAllPages = Named("rbAllPages", new QRadioButton(QStringLiteral("All pages"), gbOptions));
    rbPagesFrom = Named("rbPagesFrom", new QRadioButton(QStringLiteral("Pages from"), gbOptions));
    edPageFrom = Spin(gbOptions, QStringLiteral("edPageFrom"), 1, 1000);
    edPageTo = Spin(gbOptions, QStringLiteral("edPageTo"), 1, 1000);
    chSkipEmpty =
        Named("chSkipEmpty", new QCheckBox(QStringLiteral("Skip empty pages"), gbOptions));
    chShowBounds =
        Named("chShowBounds", new QCheckBox(QStringLiteral("Print page borders"), gbOptions));
    optionsGrid->addWidget(chSelectionOnly, 0, 0, 1, 4);
    optionsGrid->addWidget(rbAllPages, 1, 0, 1, 4);
    optionsGrid->addWidget(rbPagesFrom, 2, 0);
    optionsGrid->addWidget(edPageFrom, 2, 1);
    optionsGrid->addWidget(new QLabel(QStringLiteral("to"), gbOptions), 2, 2);
    optionsGrid->addWidget(edPageTo, 2, 3);
    optionsGrid->addWidget(chSkipEmpty, 3, 0, 1, 4);
    optionsGrid->addWidget(chShowBounds, 4, 0, 1, 4);
    printerLayout->addWidget(gbOptions);
    printerLayout->addStretch();
    pcOptions->addTab(printerPage, QStringLiteral("Printer"));

    // Kept as a member because Setup looks up this page's tab in order to hide it.
    tsPageOptions = new QWidget;
    tsPageOptions->setObjectName(QStringLiteral("tsPageOptions"));
    auto* pageLayout = new QVBoxLayout(tsPageOptions);
    auto* margins = new QGroupBox(QStringLiteral("Margins (mm)"), tsPageOptions);
    auto* marginGrid = new QGridLayout(margins);
    edTop = Spin(margins, QStringLiteral("edTop"), 0, 1000);
    edBottom = Spin(margins, QStringLiteral("edBottom"), 0, 1000);
    edLeft = Spin(margins, QStringLiteral("edLeft"), 0, 1000);
    edRight = Spin(margins, QStringLiteral("edRight"), 0, 1000);
    int row = 0;
    for (auto [caption, spin] : {std::pair{"Top", edTop}, {"Bottom", edBottom}, {"Left", edLeft}, {"Right", edRight}}) {
        // Two margins share a grid row, each taking a label column and a spin column. Bottom, with
        // row 1, lands in grid row 0, columns 2 and 3; Left, with row 2, in grid row 1, columns 0
        // and 1.
        marginGrid->addWidget(new QLabel(QString::fromLatin1(caption), margins), row / 2, (row % 2) * 2);
        marginGrid->addWidget(spin, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    pageLayout->addWidget(margins);
    pageLayout->addWidget(TitleGroup(tsPageOptions, QStringLiteral("gbHeader"), QStringLiteral(" Page header "),
                                     meHeader, rgHeaderAlign));
    pageLayout->addWidget(TitleGroup(tsPageOptions, QStringLiteral("gbFooter"), QStringLiteral(" Page footer "),
                                     meFooter, rgFooterAlign));
    pcOptions->addTab(tsPageOptions, QStringLiteral("Page options"));

    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(frmOkCancel);
    outer->addLayout(bottom);
    // Connected after the spin boxes exist, since UpdateControls dereferences five of them.
    // Switching within a pair toggles both buttons, so the slot runs twice, which does no harm
    // because it just reads the current state.
    for (QRadioButton* radio : {rbScale, rbArrange, rbAllPages, rbPagesFrom})
        connect(radio, &QRadioButton::toggled, this, &TfmBasePrintOptions::UpdateControls);
    ShowPrinter();
    // No radio button is checked yet, so this disables all the dependent spin boxes until LoadFrom
    // makes a choice.
    UpdateControls();
}

// Reads the shared printer afresh on each call, so it has to be called again after anything that
// may have changed the printer.
void TfmBasePrintOptions::ShowPrinter()
{
    const QPrinter& printer = SharedPrinter();
    // A PDF file has no printer name: the choice is shown as the print dialog names it, the
    // file as its port.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.printerName().isEmpty()) {
        laPrinterName->setText(QStringLiteral("Name: Print to File (PDF)"));
        laPrinterDriver->setText(QStringLiteral("Driver: "));
        laPrinterPort->setText(QStringLiteral("Port: ") +
                               QDir::toNativeSeparators(printer.outputFileName()));
        return;
    }
    const QPrinterInfo info(printer);
    laPrinterName->setText(QStringLiteral("Name: ") + printer.printerName());
    laPrinterDriver->setText(QStringLiteral("Driver: ") + info.makeAndModel());
    laPrinterPort->setText(QStringLiteral("Port: ") + info.location());
}

void TfmBasePrintOptions::UpdateControls()
{
    edZoom->setEnabled(rbScale->isChecked());
    edPagesHorz->setEnabled(rbArrange->isChecked());
    edPagesVert->setEnabled(rbArrange->isChecked());
    edPageFrom->setEnabled(rbPagesFrom->isChecked());
    edPageTo->setEnabled(rbPagesFrom->isChecked());
}

// Hides controls without clearing them. Hidden ones are still filled by LoadFrom and read by
// StoreTo, so settings the user was not offered go through the dialog as well.
void TfmBasePrintOptions::Setup(bool printMode, bool withLayout, bool printerOnly)
{
    frmOkCancel->buOK->setText(printMode ? LocalizeMessage(QStringLiteral("sPrint"), QStringLiteral("Print..."))
                                         : LocalizeMessage(QStringLiteral("sOK"), QStringLiteral("OK")));
    // Printer only overrides the layout request: with both set, the layout group and the selection
    // choice are hidden.
    const bool layout = withLayout && !printerOnly;
    gbLayout->setVisible(layout);
    chSelectionOnly->setVisible(layout);
    gbOptions->setVisible(!printerOnly);
    // The tab is looked up by its page rather than by a fixed number, so adding or moving tabs
    // does not break this.
    pcOptions->setTabVisible(pcOptions->indexOf(tsPageOptions), !printerOnly);
    adjustSize();
}

void TfmBasePrintOptions::LoadFrom(const TPrintOptions& o)
{
    // Qt refuses to uncheck the checked button of an exclusive pair, so the call with false may do
    // nothing. The call with true settles the pair, whichever of the two it is.
    rbScale->setChecked(!o.Arrange);
    rbArrange->setChecked(o.Arrange);
    edZoom->setValue(o.Zoom);
    edPagesHorz->setValue(o.PagesHorizontally);
    edPagesVert->setValue(o.PagesVertically);
    chSelectionOnly->setChecked(o.SelectionOnly);
    rbAllPages->setChecked(o.AllPages);
    rbPagesFrom->setChecked(!o.AllPages);
    // The spin box starts at 1, so the default page number 0 is shown as 1 and is also stored as 1
    // once the dialog is confirmed. The same holds for the last page.
    edPageFrom->setValue(o.PageFrom);
    edPageTo->setValue(o.PageTo);
    chSkipEmpty->setChecked(o.SkipEmptyPages);
    chShowBounds->setChecked(o.ShowBounds);
    edTop->setValue(o.TopMargin);
    edBottom->setValue(o.BottomMargin);
    edLeft->setValue(o.LeftMargin);
    edRight->setValue(o.RightMargin);
    meHeader->setPlainText(o.HeaderText);
    meFooter->setPlainText(o.FooterText);
    for (auto [group, memo, flags] :
         {std::tuple{rgHeaderAlign, meHeader, o.HeaderAlignment}, {rgFooterAlign, meFooter, o.FooterAlignment}}) {
        // Runs after setPlainText, so that the alignment covers the blocks of the newly loaded
        // text.
        const int choice = AlignmentChoice(flags);
        group->button(choice)->setChecked(true);
        AlignMemo(memo, choice);
    }
    UpdateControls();
}

// Reads disabled controls too. The zoom is kept while pages are arranged, and the page range is
// kept while all pages are printed, so switching back later finds the old numbers.
void TfmBasePrintOptions::StoreTo(TPrintOptions& o) const
{
    o.Arrange = rbArrange->isChecked();
    o.Zoom = edZoom->value();
    o.PagesHorizontally = edPagesHorz->value();
    o.PagesVertically = edPagesVert->value();
    o.SelectionOnly = chSelectionOnly->isChecked();
    o.AllPages = rbAllPages->isChecked();
    o.PageFrom = edPageFrom->value();
    o.PageTo = edPageTo->value();
    o.SkipEmptyPages = chSkipEmpty->isChecked();
    o.ShowBounds = chShowBounds->isChecked();
    o.TopMargin = edTop->value();
    o.BottomMargin = edBottom->value();
    o.LeftMargin = edLeft->value();
    o.RightMargin = edRight->value();
    o.HeaderText = meHeader->toPlainText();
    o.FooterText = meFooter->toPlainText();
    // checkedId is -1 when no button is checked; AlignmentFlags clamps that to 0, which is left.
    o.HeaderAlignment = AlignmentFlags(rgHeaderAlign->checkedId());
    o.FooterAlignment = AlignmentFlags(rgFooterAlign->checkedId());
}

bool ShowPrintOptions(TPrintOptions& options, bool printMode, bool withLayout, bool printerOnly)
{
    // The dialog has no parent to delete it, so the unique_ptr frees it on each way out, including
    // an exception.
    std::unique_ptr<TfmBasePrintOptions> dialog(CreateForm<TfmBasePrintOptions>(nullptr));
    dialog->Setup(printMode, withLayout, printerOnly);
    dialog->LoadFrom(options);
    const int result = PrintOptionsRunner ? PrintOptionsRunner(dialog.get()) : dialog->exec();
    if (result != QDialog::Accepted)
        return false;
    // The dialog works on a copy: only a confirmed dialog reaches the caller's settings.
    TPrintOptions copy;
    // Starting from the caller's values means that a field StoreTo did not write would keep its
    // old value instead of falling back to the class default.
    copy.Assign(&options);
    dialog->StoreTo(copy);
    options.Assign(&copy);
    return true;
}

} // namespace harlock
