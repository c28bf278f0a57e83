#pragma once

// The options frame (a category tree beside pages with hidden tabs) and the appearance
// frame on it: the appearance schemes' pages, the scheme list and a live preview per page.

#include "shell/dialogs/LocFm.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QComboBox;
class QCheckBox;
class QGroupBox;
class QPushButton;

namespace harlock {

class TAppearanceOptions;
class TBarManager;
class TAppearanceScheme;
class TFindOptionFrame;
class TPageControl;
class TTabSheet;
class TcxRadioGroup;
class TcxTreeList;
class TcxTreeListNode;
struct TControlLook;
struct TFoundOption;

class TOptionsFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TOptionsFrame(QWidget* parent = nullptr);

    virtual void LoadOptions() = 0;
    virtual void SaveOptions() = 0;
    virtual void ResetAllOptions() = 0;
    virtual void ResetCurrentOptions() = 0;
    virtual void BuildCategories() = 0;
    virtual void PrepareCategories() = 0;
    virtual bool CanResetCurrent() const { return true; }
    // Categories, the first one shown, then the options loaded.
    virtual void Initialize();

    // Focuses the category of the page (nothing outside the pages).
    void FocusPage(int pageIndex);
    TcxTreeListNode* AddCategory(TTabSheet* sheet);

    TcxTreeList* tlCategories = nullptr;
    TPageControl* pcOptions = nullptr;

protected:
    // A page is being shown.
    virtual void PageEntered(TTabSheet*) {}
};

class TAppearFrame : public TOptionsFrame {
    Q_OBJECT
public:
    explicit TAppearFrame(QWidget* parent = nullptr);
    ~TAppearFrame() override;

    void LoadOptions() override;
    void SaveOptions() override;
    void ResetAllOptions() override;
    void ResetCurrentOptions() override;
    void BuildCategories() override;
    void PrepareCategories() override;
    bool CanResetCurrent() const override;

    // The appearance to edit (not owned) and the working copy.
    TAppearanceOptions* TargetAppearance = nullptr;
    TAppearanceOptions* WorkingAppearance() const { return FWorking.get(); }
    // The scheme an entry of the list stands for; nullptr for the custom look.
    TAppearanceScheme* SelectedScheme() const;
    // The working copy's scheme without a name; nullptr when there is none.
    TAppearanceScheme* NamelessScheme() const;
    // The user picks an entry (-1: none).
    void SelectScheme(int entry);
    // "Save As..."; false when nothing was saved.
    bool SaveSchemeAs();
    void DeleteScheme();
    bool CanSaveScheme() const;
    bool CanDeleteScheme() const;
    // Scheme → controls (every preview follows), controls → scheme.
    void CopySchemeToControls(const TAppearanceScheme& scheme);
    void CopyControlsToScheme(TAppearanceScheme& scheme) const;
    bool IsLoading() const { return FLoading; }
    // The pending control of a found option (nullptr when none).
    QPointer<QWidget> PendingControl;
    // The owning dialog shows an option its search page found.
    std::function<bool(const TFoundOption& option)> ShowFoundOption;

    // Questions and the name prompt; tests answer them.
    std::function<bool(const QString& text)> AskYesNo;
    std::function<bool(QString& name)> AskSchemeName;

    QComboBox* cbScheme = nullptr;
    QPushButton* buSave = nullptr;
    QPushButton* buDelete = nullptr;
    TTabSheet* tsFindOption = nullptr;
    TFindOptionFrame* frmFindOption = nullptr;
    // The preview panels, one per page.
    QList<QWidget*> Previews;

    // "Bars and Menus".
    QComboBox* cbBarStyle = nullptr;
    QComboBox* cbMenuAnimation = nullptr;
    QCheckBox* chUseF10 = nullptr;
    QCheckBox* chSunkenBorder = nullptr;
    QCheckBox* chShowFullMenus = nullptr;
    QCheckBox* chShowRecentlyFirst = nullptr;
    QCheckBox* chFlatCloseButton = nullptr;
    QCheckBox* chFadedImages = nullptr;
    // "Trees and Lists".
    QComboBox* cbTreeLookAndFeel = nullptr;
    QCheckBox* chHideSelection = nullptr;
    QCheckBox* chHideFocus = nullptr;
    QCheckBox* chTreeNativeStyle = nullptr;
    // "Edit Controls".
    QComboBox* cbEditBorderStyle = nullptr;
    QComboBox* cbEditButtonStyle = nullptr;
    QComboBox* cbEditButtonTransparency = nullptr;
    QCheckBox* chEditHotTrack = nullptr;
    QCheckBox* chEditShadow = nullptr;
    QCheckBox* chEditLeft = nullptr;
    QCheckBox* chEditTop = nullptr;
    QCheckBox* chEditRight = nullptr;
    QCheckBox* chEditBottom = nullptr;
    QCheckBox* chEditNative = nullptr;
    QCheckBox* chEditAutoSize = nullptr;
    // "Check Boxes".
    QComboBox* cbCheckBorderStyle = nullptr;
    QCheckBox* chCheckHotTrack = nullptr;
    QCheckBox* chCheckShadow = nullptr;
    QCheckBox* chCheckNative = nullptr;
    // "Buttons".
    QComboBox* cbButtonKind = nullptr;
    QCheckBox* chButtonNative = nullptr;
    // "Page Controls".
    QComboBox* cbTabStyle = nullptr;
    QCheckBox* chTabHotTrack = nullptr;
    QCheckBox* chMultilinePages = nullptr;
    QCheckBox* chTabNative = nullptr;
    QCheckBox* chSlants = nullptr;
    TcxRadioGroup* rgSlantsKind = nullptr;
    QCheckBox* chSlantLeft = nullptr;
    QCheckBox* chSlantRight = nullptr;
    // "Group Boxes".
    QComboBox* cbGroupLookAndFeel = nullptr;
    QCheckBox* chGroupNative = nullptr;
    QComboBox* cbGroupBorderStyle = nullptr;
    QCheckBox* chGroupShadow = nullptr;
    // "Splitters".
    QComboBox* cbHotZone = nullptr;
    QCheckBox* chDragHotZone = nullptr;
    // "Navigation Bar".
    QComboBox* cbNavBarStyle = nullptr;
    QCheckBox* chNavBarBorder = nullptr;

protected:
    void PageEntered(TTabSheet* sheet) override;

private:
    void BuildPages();
    void RefillSchemes();
    // Selects the entry of the scheme without running the scheme change.
    void SelectEntryQuietly(const TAppearanceScheme* scheme);
    void ControlChanged();
    void UpdateEnabling();
    void UpdatePreviews();
    bool Ask(const QString& text) const;

    std::unique_ptr<TAppearanceOptions> FWorking;
    QSet<const TAppearanceScheme*> FDeleted;
    bool FLoading = false;
    int FShownEntry = -1;
};

// The bar manager whose menu options the appearance frame reads when it loads and sets when
// it saves: the main window's unless this hook answers another (tests); none without both.
std::function<TBarManager*()>& AppearanceBarManagerHook();
TBarManager* AppearanceBarManager();

// The look mapping of a scheme: what the control layer shows of it.
TControlLook ControlLookOf(const TAppearanceScheme& scheme);

} // namespace harlock
