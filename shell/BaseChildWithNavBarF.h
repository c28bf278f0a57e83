#pragma once

// A child window with a navigation bar on the left and its splitter; the bar's width and
// visibility are stored per window kind, and windows of one kind share one toolbar layout.

#include "shell/BaseChildF.h"

namespace harlock {

class TNavBar;
class TNavBarGroup;
class TNavBarItem;
class TSplitter;

class TfmBaseChildWithNavBar : public TfmBaseChild {
    Q_OBJECT
public:
    explicit TfmBaseChildWithNavBar(QWidget* parent = nullptr);

    // ---- Virtual operations added ----
    // The tool key of the window's object kind (empty without a server kind).
    virtual QString GetNavBarStorageKey() const;
    // Each group control with absolutely placed children ends at its lowest child plus the
    // smallest top as margin.
    virtual void FitNavBarGroups();
    // The child bar type is not "toolbar only".
    virtual bool IsNavBarVisible() const;

    // The navigation bar is built once for all the groups and items the creation adds.
    void AfterConstruction() override;
    QString GetBarsStoragePath() const override;
    void RestoreLayout() override;
    void SaveLayout() override;
    void LayoutRestored() override;
    void SetDatabase(TMetaDatabase* database) override;

    // Writes "Width" and "Visible" under the storage key + "\NavBarSize".
    void SaveNavBarState();
    // The bar's height less every group (the given one by its caption only), the first
    // group's top and 4; at least minimum when it is given (>= 0).
    int GetNavBarGroupTop(TNavBarGroup* group, int minimum = -1) const;
    // Items bound to actions show exactly while their action is visible and enabled (with
    // retitle their captions follow the action); the group shows while an item does.
    // Answers the count of shown items.
    int UpdateNavBarGroupItems(TNavBarGroup* group, bool retitle);
    void RetitleNavBarGroupItems(TNavBarGroup* group);
    void ClearNavBarGroup(TNavBarGroup* group, bool freeItems);

    TNavBar* NavBar() const { return nbNavBar; }
    TSplitter* NavBarSplitter() const { return spNavBarSplitter; }
    TNavBarGroup* DatabaseGroup() const { return ngDatabase; }
    TAction* ShowOptionsAction() const { return aShowOptions; }
    int SavedNavBarWidth() const { return FSavedNavBarWidth; }

    // Optional controllers a descendant may set; the database is passed on to them.
    std::function<void(TMetaDatabase* database)> DatabaseFollower;
    std::function<void(TMetaDatabase* database)> ObjectStateHolder;

protected:
    void FormCreate() override;
    void FormShow() override;
    virtual void ObjectActionsUpdate();
    // A top dock of bars, part of the window's frame, first in the layout, holding one
    // whole-row bar of icon buttons; answers the bar.
    TBar* AddTopIconBar(TBarManager* bars, const QString& name, const QString& caption);

    TNavBar* nbNavBar = nullptr;
    TNavBarGroup* ngDatabase = nullptr;
    TNavBarItem* nbiDefaultSize2 = nullptr;
    TNavBarItem* nbiShowOptions = nullptr;
    TSplitter* spNavBarSplitter = nullptr;
    TAction* aShowOptions = nullptr;

private:
    int FSavedNavBarWidth = 200;
    bool FRestoring = false;
};

} // namespace harlock
