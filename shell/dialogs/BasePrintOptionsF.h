#pragma once

// The print settings of a window that prints a drawing of its own, and the print setup
// dialog that edits them.

#include "shell/dialogs/DialogF.h"

#include "foundation/util/Classes.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace harlock {

class TOkCancelFrame;

// The text-drawing flags the alignments are stored with.
enum TTextDrawFlags : uint32_t {
    dtLeft = 0x0,
    dtCenter = 0x1,
    dtRight = 0x2,
    dtBottom = 0x8,
    dtWordBreak = 0x10,
};

class TPrintOptions : public TPersistent {
    Q_OBJECT
public:
    explicit TPrintOptions(QObject* parent = nullptr) : TPersistent(parent) {}
    void Assign(TPersistent* source) override;
    bool operator==(const TPrintOptions& other) const;

    uint32_t FooterAlignment = dtBottom | dtCenter;
    QString FooterText = QStringLiteral("Page #PAGE of #PCOUNT");
    int BottomMargin = 10;
    int LeftMargin = 10;
    bool Arrange = false;
    int PageFrom = 0;
    int PagesHorizontally = 1;
    int PagesVertically = 1;
    int PageTo = 0;
    bool AllPages = true;
    bool SelectionOnly = false;
    int Zoom = 100;
    int RightMargin = 10;
    bool ShowBounds = true;
    bool SkipEmptyPages = false;
    uint32_t HeaderAlignment = dtBottom | dtCenter;
    QString HeaderText;
    int TopMargin = 10;
};

class TfmBasePrintOptions : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmBasePrintOptions(QWidget* parent = nullptr);

    // Print mode captions OK "Print..."; without layout the layout group and the selection
    // choice go; printer only also hides the options group and the page options.
    void Setup(bool printMode, bool withLayout, bool printerOnly);
    void LoadFrom(const TPrintOptions& options);
    void StoreTo(TPrintOptions& options) const;
    void ShowPrinter();
    void UpdateControls();

    QTabWidget* pcOptions = nullptr;
    QGroupBox* gbPrinter = nullptr;
    QPushButton* buChoosePrinter = nullptr;
    QLabel* laPrinterName = nullptr;
    QLabel* laPrinterDriver = nullptr;
    QLabel* laPrinterPort = nullptr;
    QGroupBox* gbLayout = nullptr;
    QRadioButton* rbScale = nullptr;
    QSpinBox* edZoom = nullptr;
    QRadioButton* rbArrange = nullptr;
    QSpinBox* edPagesHorz = nullptr;
    QSpinBox* edPagesVert = nullptr;
    QGroupBox* gbOptions = nullptr;
    QCheckBox* chSelectionOnly = nullptr;
    QRadioButton* rbAllPages = nullptr;
    QRadioButton* rbPagesFrom = nullptr;
    QSpinBox* edPageFrom = nullptr;
    QSpinBox* edPageTo = nullptr;
    QCheckBox* chSkipEmpty = nullptr;
    QCheckBox* chShowBounds = nullptr;
    QWidget* tsPageOptions = nullptr;
    QSpinBox* edTop = nullptr;
    QSpinBox* edBottom = nullptr;
    QSpinBox* edLeft = nullptr;
    QSpinBox* edRight = nullptr;
    QPlainTextEdit* meHeader = nullptr;
    QPlainTextEdit* meFooter = nullptr;
    QButtonGroup* rgHeaderAlign = nullptr;
    QButtonGroup* rgFooterAlign = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;
};

// Runs the setup dialog on a copy of the settings; true when confirmed, and only then are
// the settings written back.
bool ShowPrintOptions(TPrintOptions& options, bool printMode, bool withLayout, bool printerOnly);

// What ShowPrintOptions shows the dialog with (exec when not set); a test may drive it.
extern std::function<int(TfmBasePrintOptions* dialog)> PrintOptionsRunner;

// The printer the setup dialog and the previews print on.
QPrinter& SharedPrinter();

} // namespace harlock
