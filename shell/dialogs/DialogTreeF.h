#pragma once

// The category dialog: a tree of categories on the left built from the pages' tags, the
// pages with hidden tabs on the right under a caption bar, and OK, Cancel and Help below.

#include "shell/dialogs/DialogF.h"

#include <QScopeGuard>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace harlock {

class TImageList;
class TOkCancelFrame;
class TPageControl;
class TTabSheet;
class TcxTreeList;
class TcxTreeListNode;
struct TFoundOption;

// Makes the option search frame on the "Find Option" page (installed by the options
// dialogs; without it the page stays empty).
std::function<QWidget*(QWidget* page)>& FindOptionFrameCreator();
// The one option search frame the "Find Option" page of any category dialog shows.
QWidget* CurrentFindOptionFrame();

class TfmDialogTree : public TfmDialog {
    Q_OBJECT
public:
    static constexpr int FindOptionTag = 100000;
    static constexpr int MinRowHeight = 18;
    // The item role of a category node that holds its page index.
    static constexpr int NodePageRole = Qt::UserRole + 0x2B;

    explicit TfmDialogTree(QWidget* parent = nullptr);
    ~TfmDialogTree() override;

    virtual void BuildCategoryTree();
    virtual int GetCategoryImage();
    // The page index kept in the node; 0 when it is outside the pages.
    virtual int GetNodePageIndex(const TcxTreeListNode* node) const;
    // The caption without "&" ("&&" leaves one); empty outside the pages.
    virtual QString GetPageCaption(int pageIndex) const;
    // Modal; true when closed with OK.
    virtual bool Execute();
    virtual bool ExecuteWithFoundOption(const TFoundOption& option);
    virtual bool HasFindOptionPage() const { return false; }

    bool ExecuteAtPage(int pageIndex);
    bool GoToOption(const TFoundOption& option);
    // Runs the dialog (at option when there is one) while owner is held through its
    // AcquireSync/ReleaseSync, released also when the dialog raises; true on OK.
    template <class TOwner> bool ExecuteHolding(TOwner* owner, const TFoundOption* option)
    {
        const bool acquired = owner->AcquireSync();
        const auto release = qScopeGuard([owner, acquired] {
            if (acquired)
                owner->ReleaseSync();
        });
        return option ? GoToOption(*option) : Execute();
    }
    void ApplyFoundOption(const TFoundOption& option);
    void SelectPage(TTabSheet* sheet);
    static TTabSheet* FindParentTabSheet(QWidget* control);
    // The node that shows the page, or null.
    TcxTreeListNode* FindPageNode(int pageIndex) const;

    void LayoutRestored() override;
    void LanguageChanged() override;

    // "&Reset to Defaults" with its menu (Reset Current Category, offered while
    // canResetCurrent says so, and Reset All Categories) left of OK, and "&Apply" on the right,
    // each running its handler.
    void AddDefaultsButtons(std::function<bool()> canResetCurrent, std::function<void()> resetCurrent,
                            std::function<void()> resetAll, std::function<void()> apply);

    // A page of the dialog's page control with its tag (and help context when not 0).
    TTabSheet* AddPage(const QString& name, const QString& caption, int tag, int imageIndex = -1,
                       int helpContext = 0);
    // A check box of the name added to a page's layout.
    static QCheckBox* AddCheck(QWidget* page, const char* name, const QString& text);

    TImageList* Images = nullptr;
    QWidget* paTree = nullptr;
    TcxTreeList* tlCategories = nullptr;
    QWidget* paLabel = nullptr;
    QLabel* laCaption = nullptr;
    QLabel* imCaption = nullptr;
    TPageControl* pcPages = nullptr;
    QWidget* paButtons = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;
    TTabSheet* tsFindOption = nullptr;
    // Made by AddDefaultsButtons; null in a dialog without them.
    QToolButton* buDefaults = nullptr;
    QMenu* pmDefaults = nullptr;
    QAction* bbCurrent = nullptr;
    QAction* bbAll = nullptr;
    QPushButton* buApply = nullptr;
    // Enter presses OK on the pages (never on the option search page).
    bool OkIsDefault = true;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;
    // A category node for the page under parent (nullptr: the top level): its caption, its
    // image as state image and its index in NodePageRole.
    TcxTreeListNode* AddPageNode(TcxTreeListNode* parent, int pageIndex);

private:
    void FocusPageNode(int pageIndex);
    void NodeFocused(TcxTreeListNode* node);
    void ShowPage(TTabSheet* sheet);
};

} // namespace harlock
