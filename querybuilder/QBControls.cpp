/*
 * Supplies the query builder's fixed-list combo box with popup callbacks, and a page control whose
 * page changes a handler can refuse.
 */
#include "querybuilder/QBControls.h"

#include <QPalette>

namespace harlock {

TQBComboBox::TQBComboBox(QWidget* parent, const QString& name) : TcxComboBox(parent, name, true)
{
    Initialize();
}

void TQBComboBox::Initialize()
{
    setAttribute(Qt::WA_Hover, false);
    QPalette p = palette();
    const QColor shadow = p.color(QPalette::Dark);
    p.setColor(QPalette::Mid, shadow);
    p.setColor(QPalette::Shadow, shadow);
    setPalette(p);
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
}

QStringList TQBComboBox::GetItems() const
{
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TQBComboBox::SetItems(const QStringList& items)
{
    // Read before clear() empties the box. Signals stay blocked during the refill, and a choice
    // missing from the new list becomes no choice.
    const QString current = currentText();
    const QSignalBlocker blocker(this);
    clear();
    addItems(items);
    setCurrentIndex(items.indexOf(current));
}

void TQBComboBox::showPopup()
{
    // Runs before the list opens, so the handler can still fill it.
    if (FOnInitPopup)
        FOnInitPopup(this);
    FPopupShown = true;
    TcxComboBox::showPopup();
}

void TQBComboBox::hidePopup()
{
    TcxComboBox::hidePopup();
    // The flag limits FOnCloseUp to one call per showPopup, even if hidePopup is called again.
    if (FPopupShown) {
        FPopupShown = false;
        if (FOnCloseUp)
            FOnCloseUp(this);
    }
}

TQBPageControl::TQBPageControl(QWidget* parent, const QString& name) : TPageControl(parent, name)
{
    OnPageChanging = [this](TPageControl*, TTabSheet*, bool& allow) {
        if (OnChanging)
            OnChanging(this, allow);
    };
}

} // namespace harlock
