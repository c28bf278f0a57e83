#pragma once

// The InterBase/Firebird flavour of the environment options dialog, the one the program
// creates, and its creator.

#include "settingsdialogs/BaseOptionsF.h"

class QLabel;

namespace harlock {

class TfmIBOptions : public TfmBaseOptions {
    Q_OBJECT
public:
    enum TIBCategoryId {
        ciVisualModeEditors = 28,
        ciDatabaseMonitor = 29,
        ciSQLAssistant = 30,
        ciExtractDatabase = 31,
        ciObjectEditors = 32,
    };

    explicit TfmIBOptions(QWidget* parent = nullptr);

    std::unique_ptr<TBaseAppSettings> CreateSettings() override;
    void ResetExtraCategory(int categoryId) override;
    bool CanResetCurrent() const override;
    int GetPageIndexForKind(int kind) const override;
    // The object name of the page a kind code opens; empty for "Preferences".
    static QString PageNameForKind(int kind);

    QCheckBox* chShowLibraryWarnings = nullptr;
    QCheckBox* chShowRefreshWarnings = nullptr;
    QCheckBox* chShowNONEConnectionWarnings = nullptr;
    QCheckBox* chShowConnectedServices = nullptr;
    QCheckBox* chSortByPrimaryKey = nullptr;

    QCheckBox* chShowViewSubobjs = nullptr;
    QCheckBox* chShowProcSubobjs = nullptr;
    QCheckBox* chShowUDFSubobjs = nullptr;
    TColorComboBox* ccbSystemObjectColor = nullptr;
    QCheckBox* chDetectErrObjects = nullptr;
    TColorComboBox* ccbErroneousObjectColor = nullptr;
    QLabel* laErroneousObjectColor = nullptr;

    QCheckBox* chSMCommitRet = nullptr;
    QCheckBox* chSMRollbackRet = nullptr;
    QCheckBox* chSMPrepare = nullptr;
    QCheckBox* chSMFetchRecord = nullptr;
    QCheckBox* chServices = nullptr;
    QCheckBox* chSMRecCount = nullptr;

    TTabSheet* tsSQLAssistant = nullptr;
    TTaggedRadioGroup* rgViewDetails = nullptr;
    TTaggedRadioGroup* rgProcDetails = nullptr;
    TTaggedRadioGroup* rgUDFDetails = nullptr;
    TTaggedRadioGroup* rgExceptionDetails = nullptr;
    TTaggedRadioGroup* rgGeneratorDetails = nullptr;
    QCheckBox* chShowError = nullptr;

    QCheckBox* chFillNotNull = nullptr;
    QCheckBox* chShowAutoincObjects = nullptr;
    QCheckBox* chTriggerDblClick = nullptr;

    TTabSheet* tsObjEditors = nullptr;
    QCheckBox* chShowDescriptions = nullptr;
    QCheckBox* chShowPrivileges = nullptr;
    QCheckBox* chShowObjExplorer2 = nullptr;
    QCheckBox* cbWordWrapDesc2 = nullptr;
    QCheckBox* chConfirmRestoringChanges = nullptr;
    QCheckBox* chOpenOnEditTab = nullptr;
    QCheckBox* chKeepLayoutSeparately = nullptr;
    QCheckBox* chTabByObExpl = nullptr;
    QCheckBox* chOLIgnoreCase = nullptr;

    TTabSheet* tsVisualModeEditors = nullptr;
    QCheckBox* chVisualMode = nullptr;
    QCheckBox* chTriggerMessages = nullptr;
    QCheckBox* chAutoGrant = nullptr;
    QCheckBox* chCompile = nullptr;
    QCheckBox* chShowCommentsInScripts = nullptr;
    QCheckBox* chQuoteLocalVariables = nullptr;
    QCheckBox* chPreCompile = nullptr;
    QCheckBox* chShowSPParams = nullptr;

    QCheckBox* chReplaceKeysInPlan = nullptr;
    QCheckBox* chAutoDDLSQLEditor = nullptr;
    QCheckBox* chSQLMacroses = nullptr;

    TTaggedRadioGroup* rgActiveTransactions = nullptr;
    QCheckBox* chAutoDDL = nullptr;

    TTabSheet* tsExtractDatabase = nullptr;
    QCheckBox* chAutoTemplate = nullptr;
    TcxButtonEdit* edAutoTemplate = nullptr;
    // The open dialog of the template button, replaceable for tests: true with a chosen name.
    std::function<bool(QString& fileName)> TemplateFileChooser;

    TTabSheet* tsDatabaseMonitor = nullptr;
    QSpinBox* edRefreshDBInfoTimer = nullptr;

    QCheckBox* chUseSimpleDependencies = nullptr;
    QCheckBox* chShowDomains = nullptr;

protected:
    void BuildPages() override;
    void UpdateEnabling() override;

private:
    void BuildEditorPages();
    void BuildExplorerPages();
    void BuildToolPages();
    // "Keep layout for each editor separately" as it was loaded.
    bool FLoadedSeparate = false;
};

// Creates the dialog, opens it at the page of the kind code and frees it; true for OK.
bool ShowEnvironmentOptions(int kind);

// Every action of the list whose name a global shortcut names takes that shortcut.
void ApplyGlobalShortcutsFromSettings(TActionList* list);

// The "ShowOptionsDialog" creator (the owner's "Page" property holds the kind code; it
// answers the owner for OK, null otherwise) and the global shortcut hook of the forms.
void InstallOptionsDialog();
void RemoveOptionsDialog();

} // namespace harlock
