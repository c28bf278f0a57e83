/*
 * Gives frames their creation steps, run once when the final object exists, and records the
 * shortcuts of their own actions before the global ones are applied, so that EnableShortcuts can
 * clear them and put them back by action name.
 */
#include "shell/BaseFm.h"

#include "shell/BaseF.h"

#include "widgets/core/Actions.h"

#include <QEvent>

namespace harlock {

TBaseFrame::TBaseFrame(QWidget* parent) : QWidget(parent)
{
    FFrameActions = new TActionList(this, QStringLiteral("FrameActions"));
}

TBaseFrame::~TBaseFrame() = default;

void TBaseFrame::AfterConstruction()
{
    if (FConstructed)
        return;
    // Set before the steps run, so a polish event they raise cannot start a second pass.
    FConstructed = true;
    CaptureFrameShortcuts();
    AdjustControlsToServer(this, nullptr, false);
    ApplyCurrentAppearance(this);
}

void TBaseFrame::CaptureFrameShortcuts()
{
    FSavedShortcuts.clear();
    for (TAction* action : FFrameActions->Actions())
        if (action->ShortCut() != scNone)
            FSavedShortcuts.append({action->objectName(), uint16_t(action->ShortCut())});
    ApplyGlobalShortcuts();
}

void TBaseFrame::EnableShortcuts(bool enable)
{
    for (TAction* action : FFrameActions->Actions()) {
        if (!IsSwitchableShortcut(action))
            continue;
        if (!enable) {
            action->SetShortCut(scNone);
            continue;
        }
        // An action without a saved entry had no shortcut at capture, so it keeps the one it has
        // now.
        for (const auto& saved : FSavedShortcuts)
            if (saved.first == action->objectName()) {
                action->SetShortCut(saved.second);
                break;
            }
    }
}

void TBaseFrame::ApplyGlobalShortcuts()
{
    ApplyGlobalShortcutsToChildren(this);
}

bool TBaseFrame::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !FConstructed)
        AfterConstruction();
    return QWidget::event(event);
}

} // namespace harlock
