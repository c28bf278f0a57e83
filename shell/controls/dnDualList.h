#pragma once

// The picker of available and selected items: two one-column tree lists side by side with
// four move buttons between them. An item's data value is its home position, which puts a
// removed item back at its place in the available list.

#include "widgets/core/ImageLists.h"

#include <QFlags>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;

class TExtraDualList : public QWidget {
    Q_OBJECT
public:
    enum TBtnOptions { boText, boGlyph };
    Q_ENUM(TBtnOptions)
    enum TDualListBtn {
        btAddAll = 0x1,
        btAddSelected = 0x2,
        btRemoveSelected = 0x4,
        btRemoveAll = 0x8
    };
    Q_DECLARE_FLAGS(TDualListBtns, TDualListBtn)
    Q_FLAG(TDualListBtns)
    enum TLookAndFeelKind { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };
    Q_ENUM(TLookAndFeelKind)

private:
    Q_PROPERTY(TBtnOptions BtnOptions READ BtnOptions WRITE SetBtnOptions)
    Q_PROPERTY(TDualListBtns VisibleBtns READ VisibleBtns WRITE SetVisibleBtns)
    Q_PROPERTY(QString LeftCaption READ LeftCaption WRITE SetLeftCaption)
    Q_PROPERTY(QString RightCaption READ RightCaption WRITE SetRightCaption)
    Q_PROPERTY(int BtnsWidth READ BtnsWidth WRITE SetBtnsWidth)
    Q_PROPERTY(TLookAndFeelKind LookAndFeel READ LookAndFeel WRITE SetLookAndFeel)
    Q_PROPERTY(QStringList ButtonCaptions READ ButtonCaptions WRITE SetButtonCaptions)
    Q_PROPERTY(bool CustomDraw MEMBER FCustomDraw)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ReorderEnabled MEMBER FReorderEnabled)
    Q_PROPERTY(bool SortEnabled READ SortEnabled WRITE SetSortEnabled)
    Q_PROPERTY(bool CenterAlign READ CenterAlign WRITE SetCenterAlign)

public:
    static constexpr int ButtonHeight = 23;

    explicit TExtraDualList(QWidget* parent = nullptr, const QString& name = {});
    ~TExtraDualList() override;

    TcxTreeList* AvailableList() const { return FAvailable; }
    TcxTreeList* SelectedList() const { return FSelected; }
    // The first-column texts of the lists' rows, in order.
    QStringList AvailableTexts() const;
    QStringList SelectedTexts() const;

    // Both null when read-only.
    TcxTreeListNode* AddSourceItem(const QString& text, int imageIndex, int data);
    TcxTreeListNode* AddSelectedItem(const QString& text, int imageIndex, int data);
    // Moves the first available (selected) node of exactly this text; false when read-only
    // or there is none.
    bool IncludeItem(const QString& text);
    bool ExcludeItem(const QString& text);
    bool ContainsItem(const QString& text, int imageIndex) const;
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    // Add-all (true) or add-selected (false); remove-all or remove-selected.
    void AddItems(bool all);
    void RemoveItems(bool all);
    // The buttons 0–3 (add all, add selected, remove selected, remove all); null otherwise.
    QToolButton* GetButton(int index) const;

    // Moves the selected list's focused node up (-1) or down (1); false without one.
    bool MoveFocusedSelected(int delta);

    // The data value of a node of either list.
    static int ItemData(const TcxTreeListNode* node);

    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    TBtnOptions BtnOptions() const { return FBtnOptions; }
    void SetBtnOptions(TBtnOptions value);
    TDualListBtns VisibleBtns() const { return FVisibleBtns; }
    void SetVisibleBtns(TDualListBtns value);
    QString LeftCaption() const;
    void SetLeftCaption(const QString& value);
    QString RightCaption() const;
    void SetRightCaption(const QString& value);
    int BtnsWidth() const;
    void SetBtnsWidth(int value);
    TLookAndFeelKind LookAndFeel() const { return FLookAndFeel; }
    void SetLookAndFeel(TLookAndFeelKind value) { FLookAndFeel = value; }
    QStringList ButtonCaptions() const { return FButtonCaptions; }
    void SetButtonCaptions(const QStringList& value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool ReorderEnabled() const { return FReorderEnabled; }
    void SetReorderEnabled(bool value) { FReorderEnabled = value; }
    bool SortEnabled() const { return FSortEnabled; }
    void SetSortEnabled(bool value);
    bool CenterAlign() const { return FCenterAlign; }
    void SetCenterAlign(bool value);
    bool CustomDraw() const { return FCustomDraw; }
    void SetCustomDraw(bool value) { FCustomDraw = value; }

    std::function<void(TExtraDualList* sender, QString& text)> OnAddItem;
    std::function<void(TExtraDualList* sender, QString& text, bool& accept)> OnAddItemEx;
    std::function<void(TExtraDualList* sender, QString& text, bool& accept, int& imageIndex)>
        OnRemoveItem;
    std::function<void(TExtraDualList* sender)> OnItemAdded;
    std::function<void(TExtraDualList* sender)> OnItemRemoved;
    std::function<void(TExtraDualList* sender, const QString& itemText, QString& columnText,
                       bool isAvailableList, int columnIndex)>
        OnGetAdditionalColumnsText;
    // Fire after OnItemAdded and OnItemRemoved.
    std::function<void(TExtraDualList* sender)> AfterItemAdded;
    std::function<void(TExtraDualList* sender)> AfterItemRemoved;

    // The default button texts.
    static QStringList DefaultButtonCaptions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Moves the row of list that shows text to the other list (move: AddItems or
    // RemoveItems); false when no row shows it or the lists are read-only.
    bool MoveRow(TcxTreeList* list, const QString& text, void (TExtraDualList::*move)(bool all));
    TcxTreeList* CreateList(const QString& name);
    TcxTreeListNode* AppendNode(TcxTreeList* list, const QString& text, int imageIndex,
                                int selectedIndex, int data);
    TcxTreeListNode* CopyToSelected(TcxTreeListNode* node);
    void FillExtraColumns(TcxTreeListNode* node, bool available);
    void RefreshButtons();
    void ArrangeControls();
    void UpdateButtonsEnabled();
    void ActivateList(TcxTreeList* list);
    void MoveSelectedNode(TcxTreeListNode* node, TcxTreeListNode* target);
    static void FocusAndSelect(TcxTreeListNode* node);

    TcxTreeList* FAvailable;
    TcxTreeList* FSelected;
    QList<QToolButton*> FButtons;
    QPointer<TImageList> FImages;
    TBtnOptions FBtnOptions = boGlyph;
    TDualListBtns FVisibleBtns =
        TDualListBtns(btAddAll | btAddSelected | btRemoveSelected | btRemoveAll);
    TLookAndFeelKind FLookAndFeel = lfFlat;
    QStringList FButtonCaptions;
    int FBtnsWidth = 23;
    bool FCustomDraw = true;
    bool FReadOnly = false;
    bool FReorderEnabled = false;
    bool FSortEnabled = false;
    bool FCenterAlign = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TExtraDualList::TDualListBtns)

} // namespace harlock
