#pragma once

// The query builder's drop-down list and page control.

#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"

#include <QStringList>

#include <functional>

namespace harlock {

// A fixed-list combo box: only its items can be chosen, no free text.
class TQBComboBox : public TcxComboBox {
    Q_OBJECT
public:
    explicit TQBComboBox(QWidget* parent = nullptr, const QString& name = {});

    // The item list.
    QStringList GetItems() const;
    void SetItems(const QStringList& items);

    // Raised before the list drops down (to fill it late) and after it closed.
    std::function<void(QObject* sender)> GetOnInitPopup() const { return FOnInitPopup; }
    void SetOnInitPopup(std::function<void(QObject* sender)> handler) { FOnInitPopup = std::move(handler); }
    std::function<void(QObject* sender)> GetOnCloseUp() const { return FOnCloseUp; }
    void SetOnCloseUp(std::function<void(QObject* sender)> handler) { FOnCloseUp = std::move(handler); }

    // The builder's combo boxes keep one look whatever style they are given.
    void SetStyle(int) {}

    void showPopup() override;
    void hidePopup() override;

private:
    // No hot tracking, the button-shadow colour as border, a fixed list.
    void Initialize();

    std::function<void(QObject* sender)> FOnInitPopup;
    std::function<void(QObject* sender)> FOnCloseUp;
    bool FPopupShown = false;
};

// Pages whose OnChanging handler can refuse a change of the active page.
class TQBPageControl : public TPageControl {
    Q_OBJECT
public:
    explicit TQBPageControl(QWidget* parent = nullptr, const QString& name = {});

    // Raised before the active page changes by code or by the user; allowChange false keeps it.
    std::function<void(QObject* sender, bool& allowChange)> OnChanging;
};

} // namespace harlock
