/*
 * Walks a widget tree from the root down and sets on each control the Qt properties that come
 * closest to the chosen look. Before a property is first changed, its value is stored on the
 * widget itself, and later calls compute from that stored value, so looks can be switched
 * repeatedly without adding up. A control tagged to keep its design look ends the walk for its
 * whole branch.
 */
#include "widgets/core/LookMapping.h"

#include "widgets/core/Splitter.h"
#include "widgets/pages/PageControl.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

namespace harlock {

namespace {

// The design value of a property, remembered under a name of its own on first use.
QVariant DesignValue(QWidget* widget, const char* key, const QVariant& current)
{
    // An invalid variant means nothing was stored yet. The caller must ask before it sets the
    // property, or a changed value would be remembered as the design one; on later calls current
    // is ignored.
    const QVariant stored = widget->property(key);
    if (stored.isValid())
        return stored;
    widget->setProperty(key, current);
    return current;
}

void ApplyToView(QAbstractItemView* view, const TControlLook& look)
{
    // Shape and shadow are both read before either is set, so the first call remembers the
    // untouched frame.
    const int shape = DesignValue(view, "_lookShape", int(view->frameShape())).toInt();
    const int shadow = DesignValue(view, "_lookShadow", int(view->frameShadow())).toInt();
    // Only views designed with a styled panel follow the look; one designed without a frame stays
    // so.
    if (shape == QFrame::StyledPanel) {
        switch (look.TreeKind) {
        case TControlLook::lkStandard:
            view->setFrameShape(QFrame::StyledPanel);
            view->setFrameShadow(QFrame::Sunken);
            break;
        case TControlLook::lkFlat:
            view->setFrameShape(QFrame::Box);
            view->setFrameShadow(QFrame::Plain);
            break;
        default:
            view->setFrameShape(QFrame::StyledPanel);
            // The other kinds return to the design shadow, undoing what an earlier standard or
            // flat look set.
            view->setFrameShadow(QFrame::Shadow(shadow));
            break;
        }
    }
    QPalette palette = view->palette();
    const QPalette::ColorGroup from = QPalette::Active;
    // Selected rows take the colours of ordinary ones in the inactive group. The other branch
    // copies the active colours back, which undoes an earlier hiding. The active group is only
    // read, so it needs no stored design value.
    if (look.TreeHideSelection) {
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(from, QPalette::Base));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(from, QPalette::Text));
    } else {
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(from, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(from, QPalette::HighlightedText));
    }
    view->setPalette(palette);
}

void ApplyToWidget(QWidget* widget, const TControlLook& look)
{
    // The first matching class decides. Design value and look are joined so that a look can only
    // add flatness or take a frame away: an edit designed with a frame loses it under lbNone and
    // regains it under lbSingle, while one designed without stays bare.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        ApplyToView(view, look);
    } else if (auto* pages = qobject_cast<TPageControl*>(widget)) {
        // A page control without tabs draws in document mode of its own accord.
        if (!pages->HideTabs())
            pages->setDocumentMode(DesignValue(pages, "_lookDocument", pages->documentMode()).toBool() ||
                                   look.TabKind == TControlLook::lkFlat);
    } else if (auto* button = qobject_cast<QToolButton*>(widget)) {
        if (!qobject_cast<QToolBar*>(button->parentWidget()))
            button->setAutoRaise(DesignValue(button, "_lookRaise", button->autoRaise()).toBool() ||
                                 look.ButtonKind != TControlLook::lkStandard);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // The line edits inside combo and spin boxes follow their owners.
        if (!qobject_cast<QComboBox*>(edit->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            edit->setFrame(DesignValue(edit, "_lookFrame", edit->hasFrame()).toBool() &&
                           look.EditBorder != TControlLook::lbNone);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        spin->setFrame(DesignValue(spin, "_lookFrame", spin->hasFrame()).toBool() &&
                       look.EditBorder != TControlLook::lbNone);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setFrame(DesignValue(combo, "_lookFrame", combo->hasFrame()).toBool() &&
                        look.EditBorder != TControlLook::lbNone);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        // Flat is the opposite of having a frame, hence "or" with lbNone here where the edits use
        // "and" with its negation.
        group->setFlat(DesignValue(group, "_lookFlat", group->isFlat()).toBool() ||
                       look.GroupBorder == TControlLook::lbNone);
    } else if (auto* splitter = qobject_cast<TSplitter*>(widget)) {
        // No design value is kept for this one; the look's number replaces whatever was set.
        splitter->setProperty("HotZoneStyle", look.SplitterHotZone);
        splitter->update();
    }
}

} // namespace

bool KeepsDesignLook(const QWidget* widget)
{
    const QVariant tag = widget->property("Tag");
    // The thousands of the tag are read as bits: 2000 and 3500 give 2 and 3, which contain the
    // bit, while 1000 and 4000 give 1 and 4, which do not. A widget without the property follows
    // the look.
    return tag.isValid() && ((tag.toLongLong() / 1000) & 2) != 0;
}

void ApplyControlLook(QWidget* root, const TControlLook& look)
{
    // A control that keeps its design look keeps it for everything inside it too.
    if (!root || KeepsDesignLook(root))
        return;
    ApplyToWidget(root, look);
    // Children that are not widgets, such as layouts, are passed over. The recursion repeats the
    // tag check for each child.
    for (QObject* child : root->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            ApplyControlLook(widget, look);
}

} // namespace harlock
