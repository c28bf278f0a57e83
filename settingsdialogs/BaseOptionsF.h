#pragma once

// The environment options dialog: every program-wide setting on a page of a category
// tree, edited on a working copy that OK and Apply commit to the settings object.

#include "shell/dialogs/DialogTreeF.h"

#include "foundation/util/ShortCuts.h"

#include <QList>

#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace harlock {

class TBaseAppSettings;
class TIBAppSettings;
class TTabSheet;
class TColorComboBox;
class TColorBox;
class TcxTreeList;
class TcxTreeListNode;
class TTaggedRadioGroup;
class TcxRadioGroup;
class TcxButtonEdit;
class TDataFormatsFrame;
class TVDBDOptionsFrame;
class TAppLanguage;
class TAppLocalization;

class TfmBaseOptions : public TfmDialogTree {
    Q_OBJECT
public:
    // The category numbers of the pages (0 for a page without one).
    enum TCategoryId {
        ciNone = 0,
        ciFindOption = 1,
        ciPreferences = 2,
        ciConfirmations = 3,
        ciWindows = 4,
        ciTools = 5,
        ciDBExplorer = 6,
        ciSQLMonitor = 10,
        ciTableEditor = 7,
        ciSQLEditor = 8,
        ciSQLScript = 9,
        ciQueryBuilder = 11,
        ciQBStyle = 12,
        ciVDD = 13,
        ciPrintMetadata = 15,
        ciDataExport = 16,
        ciFonts = 17,
        ciGrid = 18,
        ciDataOptions = 19,
        ciPrintData = 20,
        ciColorFormats = 21,
        ciGridAdvanced = 22,
        ciColumnOptions = 23,
        ciLocalization = 24,
        ciDependencies = 25,
        ciGlobalShortcuts = 26,
        ciSearch = 100,
    };

    explicit TfmBaseOptions(QWidget* parent = nullptr);
    ~TfmBaseOptions() override;

    bool Execute() override;
    bool HasFindOptionPage() const override { return true; }
    void InitHelpContext() override;

    // Controls → working copy.
    virtual void SaveControls();
    // Working copy → global settings, then saved to the registry.
    virtual void CommitSettings();
    virtual std::unique_ptr<TBaseAppSettings> CreateSettings() = 0;
    // Resets the option groups of the active category in the working copy.
    virtual void ResetCurrentCategory();
    virtual void ResetExtraCategory(int categoryId) = 0;
    virtual bool CanResetCurrent() const;
    virtual int GetCategoryId() const;
    virtual int GetPageIndexForKind(int kind) const;
    virtual void AdjustPages();
    virtual bool ValidateExtra() { return true; }
    virtual bool ValidateOptions();
    // Working copy → controls; the enabling rules follow.
    virtual void LoadControls();

    // Focuses the page for the kind code (the first category when none maps), then Execute.
    bool ShowForKind(int kind);
    // The two resets of "&Reset to Defaults", each after its question.
    void ResetCurrentCategoryClick();
    void ResetAllCategoriesClick();
    // Validates, saves, commits and applies; the dialog stays open.
    bool ApplyClick();

    TBaseAppSettings* WorkingCopy() const { return FSettings.get(); }
    int PageIndex(TTabSheet* sheet) const;

    bool ShortcutsChanged = false;
    bool RestartNoteShown = false;


    TTabSheet* tsPreferences = nullptr;
    QCheckBox* chSplash = nullptr;
    QCheckBox* chSaveDesktop = nullptr;
    QCheckBox* chNotRestoreIfNoRefresh = nullptr;
    QCheckBox* chDisableMultiInsts = nullptr;
    QCheckBox* chShowDesktopPanel = nullptr;
    QPushButton* buResetToolBars = nullptr;
    QCheckBox* chEncPasswords = nullptr;

    TTabSheet* tsConfirmations = nullptr;
    QCheckBox* chObjectSave = nullptr;
    QCheckBox* chObjectDrop = nullptr;
    QCheckBox* chExit = nullptr;
    QCheckBox* chSuccess = nullptr;
    QCheckBox* chTranCommit = nullptr;
    QCheckBox* chTranRollback = nullptr;
    QCheckBox* cbConfirmDeletingRecords = nullptr;
    QCheckBox* chAddToDictionary = nullptr;
    QCheckBox* chRemoveMisprint = nullptr;
    QCheckBox* chObjectExit = nullptr;

    TTabSheet* tsWindows = nullptr;
    TcxRadioGroup* rgEnvStyle = nullptr;
    TcxRadioGroup* rgZoom = nullptr;
    QCheckBox* chWinRestrict = nullptr;
    QSpinBox* edOpenNumber = nullptr;
    QAbstractButton* rbToolBar = nullptr;
    QAbstractButton* rbNavBar = nullptr;
    QAbstractButton* rbBothBars = nullptr;
    QCheckBox* chFloatingBars = nullptr;

    TTabSheet* tsTools = nullptr;
    QCheckBox* chShowConnectedDBs = nullptr;
    QCheckBox* chAllowParams = nullptr;
    QAbstractButton* rbActiveDbFromDbExplorer = nullptr;
    QAbstractButton* rbActiveDbFromFocusedEditor = nullptr;

    TTabSheet* tsDBExplorer = nullptr;
    QGroupBox* gbGeneralOptions = nullptr;
    QCheckBox* chAutoExpandNavigationPane = nullptr;
    QCheckBox* chShowHost = nullptr;
    QCheckBox* chShowTblSubobjs = nullptr;
    QSpinBox* edRecentCount = nullptr;
    QCheckBox* chRenameInPlace = nullptr;
    QCheckBox* cbSortByAliases = nullptr;
    QCheckBox* chRefreshOnShowInSQLAssistant = nullptr;
    QCheckBox* chShowHint = nullptr;
    TTaggedRadioGroup* rgTablesDetails = nullptr;

    TTabSheet* tsTableEditor = nullptr;
    QCheckBox* chOpenFieldsTab = nullptr;
    QCheckBox* chShowObjExplorer = nullptr;
    QCheckBox* chDoNotRecCount = nullptr;
    QCheckBox* cbWordWrapDesc = nullptr;

    TTabSheet* tsFonts = nullptr;
    QFontComboBox* cbFonts = nullptr;
    QComboBox* cbFontSize = nullptr;
    QLabel* paSample = nullptr;
    QFontComboBox* cbGridFonts = nullptr;
    QComboBox* cbGridFontSize = nullptr;
    QTableWidget* grSample = nullptr;
    // A typed font size as the size box keeps it: above the largest size the largest, 0 or
    // below the smallest; other text as typed.
    static QString ClampTypedFontSize(const QString& text, int largest);
    // The size a font size text stores: 8 for text that is no number or lies outside 6..largest.
    static int StoredFontSize(const QString& text, int largest);

    TTabSheet* tsGrid = nullptr;
    QCheckBox* chImmediateEditor = nullptr;
    QCheckBox* chAutoSearch = nullptr;
    QCheckBox* chAlwaysShowEditor = nullptr;
    QCheckBox* chCellAutoHeight = nullptr;
    QSpinBox* edCellTextMaxLineCount = nullptr;
    QCheckBox* chColumnAutoWidth = nullptr;
    QCheckBox* chStripy = nullptr;
    QAbstractButton* rbSaveLayout = nullptr;
    QAbstractButton* rbAutoWidth = nullptr;
    QCheckBox* chRestoreSort = nullptr;
    QAbstractButton* rbSelRows = nullptr;
    QAbstractButton* rbSelCells = nullptr;
    QCheckBox* chRowMultiSelect = nullptr;

    TTabSheet* tsDataOptions = nullptr;
    QSpinBox* edSwitchToGridModeRecs = nullptr;
    QCheckBox* chSharedConnection = nullptr;
    QSpinBox* edStrFldWidth = nullptr;
    QCheckBox* chSQLSort = nullptr;
    QCheckBox* cbSQLFilter = nullptr;
    QCheckBox* chAsyncExecution = nullptr;
    TcxRadioGroup* rgDefGridMode = nullptr;
    QAbstractButton* rbAlwaysGetCount = nullptr;
    QAbstractButton* rbNeverGetCount = nullptr;
    QAbstractButton* rbSometimes = nullptr;
    QSpinBox* seQuickQueryLatency = nullptr;
    QAbstractButton* raSelectAll = nullptr;
    QAbstractButton* raSelectLimited = nullptr;
    QSpinBox* edLimit = nullptr;
    QGroupBox* gbLimitOptions = nullptr;

    TTabSheet* tsPrintData = nullptr;
    // The fifteen boxes of the print-data parts, in the order of their flags.
    QList<QCheckBox*> PrintDataBoxes;

    TTabSheet* tsGlobalShortcuts = nullptr;
    TcxTreeList* tlGlobalShortcuts = nullptr;
    // Opens the shortcut dialog on a shortcut row; true when a new key was entered.
    bool EditShortcutRow(TcxTreeListNode* node);
    // The shortcut dialog, replaceable for tests.
    std::function<bool(TShortCut& shortCut)> ShortCutEditor;

    TTabSheet* tsSQLMonitor = nullptr;
    QGroupBox* gbSMOperations = nullptr;
    QCheckBox* chSMConnect = nullptr;
    QCheckBox* chSMDiscnnect = nullptr;
    QCheckBox* chSMTransStart = nullptr;
    QCheckBox* chSMCommit = nullptr;
    QCheckBox* chSMRollback = nullptr;
    QCheckBox* chSMExecute = nullptr;
    QCheckBox* chLogSQLEvents = nullptr;
    TcxButtonEdit* edSQLLog = nullptr;
    QCheckBox* chClearSQLLog = nullptr;
    QSpinBox* edSQLLogLimit = nullptr;
    QCheckBox* chSMShowTime = nullptr;
    QCheckBox* chSMOnTop = nullptr;
    // The save dialog of the log file button, replaceable for tests: true with a chosen name.
    std::function<bool(QString& fileName)> LogFileChooser;

    TTabSheet* tsSQLEditor = nullptr;
    QCheckBox* chExplainQuery = nullptr;
    QCheckBox* chShowResult = nullptr;
    QCheckBox* chResultsOnSameTab = nullptr;
    QCheckBox* chExecuteSelText = nullptr;
    QCheckBox* chDontLogQueriesWithError = nullptr;
    QCheckBox* chDontSaveSQLEditor = nullptr;
    QCheckBox* chAlwaysSaveFavQueries = nullptr;
    QCheckBox* chRefreshDBExplorer = nullptr;
    QCheckBox* chSameQueriesForAllDb = nullptr;
    QCheckBox* chFetchAll = nullptr;
    QGroupBox* gbTransactConfirm = nullptr;
    QCheckBox* chDisableTransactConfirm = nullptr;
    QComboBox* cbDefAction = nullptr;

    TTabSheet* tsSQLScript = nullptr;
    QCheckBox* chAbortOnError = nullptr;
    QCheckBox* chSkipUnknown = nullptr;
    QCheckBox* chRollbackOnAbort = nullptr;
    QCheckBox* chAutoStart = nullptr;
    QCheckBox* chAutoConnect = nullptr;
    QCheckBox* chRegisterDatabases = nullptr;
    QCheckBox* chParseSQL = nullptr;
    QCheckBox* chMsgWhenDone = nullptr;
    QCheckBox* chExecuteSelScript = nullptr;
    QCheckBox* chNotClearErrorsOnExecSelText = nullptr;
    QCheckBox* chDisableCodeFeatures = nullptr;

    TTabSheet* tsQueryBuilder = nullptr;
    QCheckBox* chRowSelect = nullptr;
    QCheckBox* chDragFieldName = nullptr;
    QCheckBox* chHideSelection = nullptr;
    QCheckBox* chShowFieldTypes = nullptr;
    QCheckBox* cbSelectOnly = nullptr;
    QCheckBox* cbUnionAllByDef = nullptr;
    QCheckBox* chCriterions = nullptr;
    QCheckBox* chSelection = nullptr;
    QCheckBox* chGroupCriterions = nullptr;
    QCheckBox* chSorting = nullptr;
    QComboBox* cbKeywordsFormat = nullptr;
    QComboBox* cbFunctionsFormat = nullptr;
    QCheckBox* chQBExplainQuery = nullptr;

    TTabSheet* tsQBStyle = nullptr;
    // The palette's colour boxes by option name ("ActiveCondition"...).
    QList<QPair<QString, TColorBox*>> QBPaletteBoxes;
    QComboBox* cbConditionButton = nullptr;
    QComboBox* cbObjectBorderKind = nullptr;
    QCheckBox* chFlatObjects = nullptr;
    QCheckBox* chFlatObjectButtons = nullptr;
    QCheckBox* cbXPTablesStyle = nullptr;
    QCheckBox* cbShowIcons = nullptr;

    TTabSheet* tsVDD = nullptr;
    TVDBDOptionsFrame* frVDBDOptions = nullptr;

    TTabSheet* tsPrintMetadata = nullptr;
    TcxRadioGroup* raPaperSize = nullptr;

    TTabSheet* tsDependencies = nullptr;
    QCheckBox* chExpandDependencies = nullptr;
    QCheckBox* chHideEmptyDpndObjCats = nullptr;
    QSpinBox* edHistItemNumInDepTree = nullptr;
    TTaggedRadioGroup* rgMode = nullptr;
    QCheckBox* chShowSubObjects = nullptr;
    QCheckBox* chRootInView = nullptr;

    TTabSheet* tsDataExport = nullptr;
    TDataFormatsFrame* frDataFormats = nullptr;
    QCheckBox* chDEAutoSaveFormat = nullptr;

    TTabSheet* tsColorFormats = nullptr;
    QComboBox* cbIntMask = nullptr;
    QComboBox* cbFltMask = nullptr;
    QComboBox* cbDateTimeMask = nullptr;
    QComboBox* cbDateMask = nullptr;
    QComboBox* cbTimeMask = nullptr;
    TColorComboBox* cbGridColor = nullptr;
    TColorComboBox* cbRowColor = nullptr;
    TColorComboBox* cbStripyColor = nullptr;
    QLineEdit* edNullText = nullptr;
    TColorComboBox* cbNullColor = nullptr;

    TTabSheet* tsGridAdvanced = nullptr;
    TTaggedRadioGroup* rgShowEditButtons = nullptr;
    QCheckBox* chHorzLines = nullptr;
    QCheckBox* chVertLines = nullptr;
    TcxRadioGroup* rgCardLayoutDirection = nullptr;
    QSpinBox* edCardWidth = nullptr;
    QCheckBox* chGridCellHints = nullptr;
    QCheckBox* chFocusCellOnCycle = nullptr;
    QCheckBox* chFocusFirstCellOnNewRecord = nullptr;
    QCheckBox* chGoToNextCellOnEnter = nullptr;
    QCheckBox* chShowNavigatorHints = nullptr;
    QCheckBox* chColumnMRUItemsList = nullptr;
    TcxRadioGroup* rgSubLevelTabPos = nullptr;
    QCheckBox* chBigMemo = nullptr;
    QSpinBox* edMemoLines = nullptr;
    QCheckBox* chFormColMemoWordWrap = nullptr;
    QCheckBox* chFormColStringWordWrap = nullptr;

    TTabSheet* tsColumnOptions = nullptr;
    QCheckBox* chGridColAutoSelect = nullptr;
    QCheckBox* chGridColHideSelection = nullptr;
    QCheckBox* chGridColMemoWantReturns = nullptr;
    QCheckBox* chGridColMemoWantTabs = nullptr;
    QCheckBox* chGridColMemoWordWrap = nullptr;
    QCheckBox* chPopupTextEdit = nullptr;
    QCheckBox* chUseCtrlInc = nullptr;
    QCheckBox* chGridColSpinFastButtons = nullptr;
    QSpinBox* edGridColSpinInc = nullptr;
    QSpinBox* edGridColSpinLargeInc = nullptr;
    TTaggedRadioGroup* rgGridColSpinButtonPos = nullptr;

    TTabSheet* tsLocalization = nullptr;
    TcxTreeList* tlAvailLangs = nullptr;
    QPushButton* buAdd = nullptr;
    QPushButton* buEdit = nullptr;
    QPushButton* buDelete = nullptr;
    QPushButton* buAddDefaults = nullptr;
    QComboBox* cbActiveLanguage = nullptr;
    TcxButtonEdit* edLangDefDir = nullptr;
    QCheckBox* cbAutoScanLanguages = nullptr;
    // The language dialogs, replaceable for tests: true for OK.
    std::function<bool(TAppLanguage* language, const QString& folder)> LanguageAdder;
    std::function<bool(TAppLanguage* language, const QString& folder)> LanguageEditor;
    void AddLanguageClick();
    void EditLanguageClick();
    void DeleteLanguageClick();
    // Rescans the default folder; the chosen language stays chosen when it is found again.
    void AddDefaultsClick();

    TTabSheet* tsSearch = nullptr;
    QCheckBox* chSearchByGroup = nullptr;
    QCheckBox* chCaseSensitiveSearsh = nullptr;
    QCheckBox* chNotSearchInCollapsed = nullptr;
    QCheckBox* chSearchStartWith = nullptr;

protected:
    void FormCreate() override;
    void done(int result) override;
    // A check box bound to one flag of the SQL monitor's operations.
    QCheckBox* AddMonitorOperation(const QString& name, const QString& caption, int operation);
    // Makes the pages and their bindings; the flavour adds its own after the base's.
    virtual void BuildPages();
    // The enabling rules of the controls.
    virtual void UpdateEnabling();

    TTabSheet* AddOptionsPage(const QString& name, const QString& caption, int tag, int categoryId,
                              int helpContext);
    QGroupBox* AddGroup(QWidget* page, const QString& name, const QString& caption);
    // A check box on a page or in a group box, bound to a Boolean option.
    QCheckBox* AddCheck(QWidget* host, const QString& name, const QString& caption,
                        std::function<bool&()> option, bool inverted = false);
    void AddWidget(QWidget* host, QWidget* widget);
    // A labelled spin box bound to an integer option.
    QSpinBox* AddSpin(QWidget* host, const QString& name, const QString& caption, int minimum, int maximum,
                      std::function<int32_t&()> option);
    // A radio group whose item tags are the option's values; saving keeps tags below limit.
    TTaggedRadioGroup* AddTaggedGroup(QWidget* host, const QString& name, const QString& caption,
                                      const QList<QPair<QString, int>>& items, std::function<int()> get,
                                      std::function<void(int)> set, int limit = 11);
    void Bind(std::function<void()> load, std::function<void()> save);
    // A check box bound to one member of a flag set; the other members keep their values.
    QCheckBox* AddFlagCheck(QWidget* host, const QString& name, const QString& caption, std::function<int()> get,
                            std::function<void(int)> set, int flag, bool inverted = false);
    // A labelled fixed-list combo box bound to an option by item index: a stored value
    // outside the list selects the first item, and no selection saves nothing.
    QComboBox* AddIndexCombo(QWidget* host, const QString& name, const QString& caption, const QStringList& items,
                             std::function<int()> get, std::function<void(int)> set);
    // Two widgets of a page side by side in the place of the first.
    void SideBySide(QWidget* page, QWidget* first, QWidget* second);
    // A file name edit bound to an option; its button runs the chooser, which starts as the
    // open (or save) dialog.
    TcxButtonEdit* AddFileEdit(QWidget* host, const QString& name, std::function<bool(QString&)>* chooser,
                               bool forSaving, const QString& title, const QString& filter,
                               std::function<QByteArray&()> option);
    // A label and a control side by side on one row of the host.
    QWidget* AddLabelled(QWidget* host, const QString& labelName, const QString& caption, QWidget* control);
    // After the two steps of a commit: the open windows take the settings.
    void ApplyToOpenWindows(bool monitorChanged);
    void ShowRestartNoteOnce();

    std::unique_ptr<TBaseAppSettings> FSettings;

private:
    struct TBinding {
        std::function<void()> Load;
        std::function<void()> Save;
    };
    void SelectPageAndFocus(TTabSheet* sheet, QWidget* control);
    void BuildShortcutsPage();
    void BuildFontsPage();
    void BuildGridPages();
    void BuildSQLMonitorPage();
    void BuildSQLEditorPage();
    void BuildSQLScriptPage();
    void BuildQueryBuilderPage();
    void BuildQBStylePage();
    void BuildReportAndDependencyPages();
    void BuildDataExportPage();
    void BuildGridFormatPages();
    void BuildGridAdvancedPages();
    void BuildLocalizationPage();
    void FillLanguages(TAppLocalization* localization);
    void UpdateLanguageButtons();
    bool ValidateLanguageFolder();
    // The program's languages as they were before the dialog changed them, for Cancel.
    void KeepRunningLanguage();
    void RestoreRunningLanguage();
    QStringList FKeptLanguages;
    int FKeptActiveLanguage = -1;
    bool FLanguageKept = false;
    QAbstractButton* AddRadio(QWidget* host, const QString& name, const QString& caption);
    void UpdateFontSamples();
    void LoadShortcuts();
    void SaveShortcuts();
    void ResetToolBarsClick();
    QList<TBinding> FBindings;
    QString FShownSysFont;
    // "Asynchronous query execution" was disabled when the controls were loaded.
    bool FAsyncLoadedDisabled = false;
    QString FShownGridFont;
};

} // namespace harlock
