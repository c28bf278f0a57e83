#pragma once

// The editor options dialog: general, display, highlighting, completion, formatter,
// SQL word, key mapping and spell checking options of the SQL editor, edited on copies
// that OK and Apply give to the program and every open editor.

#include "shell/dialogs/DialogTreeF.h"

#include <QList>
#include <QPixmap>

#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace harlock {

class TAutoReplaceFrame;
class TBreakpoints;
class TBaseAppSettings;
class TColorComboBox;
class TEditorColorAttribute;
class TEditorProperties;
class TBaseSQLFormatterOptions;
class TFont;
class TKeyMapping;
class TKeyMappingFrame;
class TSQLUniMemo;
class TSQLUniSyn;
class TStyleEditFrame;
class TTabSheet;
class TcxRadioGroup;

// DisableLexer of the editor settings goes to the script settings and to every edit frame
// of the screen (those inside DDL frames included).
void ApplyLexerSwitch();
// The node picture of an object kind, as the completion-list sample shows it; none for a
// kind without one.
QPixmap ObjectKindPicture(int kind);

class TfmBaseEditorOptions : public TfmDialogTree {
    Q_OBJECT
public:
    explicit TfmBaseEditorOptions(QWidget* parent = nullptr);
    ~TfmBaseEditorOptions() override;

    void InitHelpContext() override { HelpContext = 11120; }
    bool HasFindOptionPage() const override { return true; }

    // The copies the pages edit.
    TBaseAppSettings* WorkingCopy() const { return FSettings.get(); }
    TEditorProperties* Editor() const;
    TBaseSQLFormatterOptions* Formatter() const;
    TKeyMapping* KeyMappingCopy() const { return FKeyMapping.get(); }

    // Copies → controls, controls → copies.
    void LoadPages();
    void SavePages();
    // The copies replace the program's settings and mapping; every editor follows.
    void ApplyOptions();
    bool ApplyClick();
    void ResetCurrentCategoryClick();
    void ResetAllCategoriesClick();
    // The resets without their questions.
    void ResetCurrentCategory();
    void ResetAllCategories();
    bool CanResetCurrent() const;

    // Highlighting and completion-list elements.
    void LoadHighlightElements();
    void LoadQuickCodeElements();
    void SelectHighlightElement(int index);
    void SelectQuickCodeElement(int row);
    void ToggleHighlightElement();
    void ToggleQuickCodeElement();
    void ResetStyle(bool all, bool quickCode);
    TEditorColorAttribute* CurrentElement() const { return FCurrentElement; }
    void RefreshSamples();

    // The font dialog, replaceable for tests: true with a chosen font.
    std::function<bool(TFont& font, bool fixedOnly, int maxSize)> FontChooser;


    TTabSheet* tsGeneral = nullptr;
    QCheckBox* chInsertMode = nullptr;
    QCheckBox* chTrimTrailingSpaces = nullptr;
    QCheckBox* chDisableLexer = nullptr;
    QSpinBox* edCollapseLevel = nullptr;
    QSpinBox* edUndoLimit = nullptr;
    QComboBox* cbTabMode = nullptr;
    QLineEdit* edTabStops = nullptr;
    QComboBox* cbCommentSymbols = nullptr;
    QSpinBox* edBlockIndent = nullptr;

    TTabSheet* tsDisplay = nullptr;
    QCheckBox* chAutoGutterWidth = nullptr;
    QSpinBox* edGutterWidth = nullptr;
    QCheckBox* chShowLineNumbers = nullptr;
    TColorComboBox* cbGutterColor = nullptr;
    QCheckBox* chCodeFolding = nullptr;
    QCheckBox* chDisplayLineState = nullptr;
    QCheckBox* chVisibleRightMargin = nullptr;
    QSpinBox* edRightMargin = nullptr;
    TColorComboBox* cbRightMarginColor = nullptr;
    QCheckBox* chWordBreak = nullptr;
    QPushButton* buEditorFont = nullptr;
    QPushButton* buNumberFont = nullptr;
    QCheckBox* chFixedFonts = nullptr;
    TColorComboBox* cbBGColor = nullptr;
    QComboBox* cbNumberingStyle = nullptr;
    QCheckBox* chVisibleStaples = nullptr;
    QSpinBox* edStaplesOffset = nullptr;
    TColorComboBox* cbStaplesColor = nullptr;
    QCheckBox* chSingleStapleColor = nullptr;
    TSQLUniMemo* smmDisplaySample = nullptr;

    TTabSheet* tsHighlight = nullptr;
    QListWidget* lbElements = nullptr;
    QPushButton* buToggleElement = nullptr;
    TStyleEditFrame* frHighlightStyle = nullptr;
    TSQLUniMemo* smmHighlightSample = nullptr;

    TTabSheet* tsQuickCode = nullptr;
    QCheckBox* chCodeCompletion = nullptr;
    QCheckBox* chCodeParameters = nullptr;
    QDoubleSpinBox* edCodeDelay = nullptr;
    QSpinBox* edCodeSensitivity = nullptr;
    QCheckBox* chUseKeyboardTemplate = nullptr;
    QCheckBox* chSortFields = nullptr;
    TcxRadioGroup* rgListSort = nullptr;
    QCheckBox* chShowInfoHint = nullptr;
    QCheckBox* chAcceptBySpace = nullptr;
    QListWidget* lbQuickCodeElements = nullptr;
    QPushButton* buToggleQuickCode = nullptr;
    TStyleEditFrame* frQuickCodeStyle = nullptr;
    TSQLUniMemo* smmQuickCodeSample = nullptr;
    QMenu* pmResetStyles = nullptr;

    TTabSheet* tsFormatter = nullptr;
    QCheckBox* chFormatQuery = nullptr;
    QCheckBox* chFormatSubQuery = nullptr;
    QCheckBox* chFormatBeginEnd = nullptr;

    TTabSheet* tsSQLWords = nullptr;
    QList<QCheckBox*> CRLFBoxes;
    QList<QCheckBox*> InLineBoxes;
    TcxRadioGroup* rgOrAnd = nullptr;
    TcxRadioGroup* rgKeywordsCase = nullptr;
    TcxRadioGroup* rgIdentifiersCase = nullptr;
    QCheckBox* chSpaceBeforeBracket = nullptr;
    QCheckBox* chSpaceIntoBracket = nullptr;
    QSpinBox* edListIndent = nullptr;

    TTabSheet* tsKeyMapping = nullptr;
    TKeyMappingFrame* frKeyMapping = nullptr;

    TTabSheet* tsSpellChecking = nullptr;
    TAutoReplaceFrame* frAutoReplace = nullptr;

    // OK applies the copies; any other close drops the unsaved key schemes.
    void done(int result) override;

protected:
    void FormCreate() override;

private:
    struct TBinding {
        std::function<void()> Load;
        std::function<void()> Save;
    };
    void BuildGeneralPage();
    void BuildDisplayPage();
    void BuildHighlightPage();
    void BuildQuickCodePage();
    void BuildFormatterPages();
    QCheckBox* AddCheck(QWidget* host, const QString& name, const QString& caption, std::function<bool&()> option,
                        bool inverted = false);
    QCheckBox* AddFlag(QWidget* host, const QString& name, const QString& caption, std::function<uint32_t()> get,
                       std::function<void(uint32_t)> set, uint32_t flag, bool inverted = false);
    QSpinBox* AddSpin(QWidget* host, const QString& name, const QString& caption, int minimum, int maximum,
                      std::function<int32_t&()> option);
    TColorComboBox* AddColor(QWidget* host, const QString& name, const QString& caption, std::function<int32_t&()> option);
    void Bind(std::function<void()> load, std::function<void()> save);
    void LoadDisplaySamples();
    void UpdateEnabling();
    void StyleChanged(TStyleEditFrame* frame);
    bool ChooseFont(TFont& font, int maxSize);
    TSQLUniMemo* NewSample(QWidget* host, const QString& name);

    std::unique_ptr<TBaseAppSettings> FSettings;
    std::unique_ptr<TKeyMapping> FKeyMapping;
    std::vector<std::unique_ptr<TSQLUniSyn>> FSyns;
    // The highlight sample's breakpoints.
    std::unique_ptr<TBreakpoints> FSampleBreakpoints;
    QList<TBinding> FBindings;
    TEditorColorAttribute* FCurrentElement = nullptr;
    TEditorColorAttribute* FCurrentQuickCode = nullptr;
    bool FResetOnQuickCode = false;
    bool FLoading = false;
};

// Creates the dialog, opens it at a page (-1: the first) and answers whether OK closed it.
bool ShowEditorOptions(int pageIndex = -1);

void InstallEditorOptionsDialog();
void RemoveEditorOptionsDialog();

} // namespace harlock
