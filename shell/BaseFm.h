#pragma once

// The base of every frame: it remembers the shortcuts of its own actions so that a window
// can switch them off and on, and takes appearance, fonts and global shortcuts.

#include "shell/TolvBaseF.h"

#include <QPair>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace harlock {

class TAction;
class TActionList;

class TBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TBaseFrame(QWidget* parent = nullptr);
    ~TBaseFrame() override;

    // Runs the creation steps once the object of the final class exists (CreateForm calls
    // it; first polish otherwise).
    virtual void AfterConstruction();
    bool IsConstructed() const { return FConstructed; }

    TActionList* FrameActions() const { return FFrameActions; }

    // Whether EnableShortcuts(false) switches the action's shortcut off; false in the base.
    virtual bool IsSwitchableShortcut(TAction* action) const { return false; }
    virtual void EnableShortcuts(bool enable);
    virtual void ApplyGlobalShortcuts();

    // The (action name, shortcut) pairs captured at creation.
    const QList<QPair<QString, uint16_t>>& SavedShortcuts() const { return FSavedShortcuts; }

protected:
    void CaptureFrameShortcuts();
    bool event(QEvent* event) override;

private:
    TActionList* FFrameActions = nullptr;
    QList<QPair<QString, uint16_t>> FSavedShortcuts;
    bool FConstructed = false;
};

} // namespace harlock
