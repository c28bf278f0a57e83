#pragma once

// The read-only DDL text of one metadata object in an SQL text frame, with a waiting panel
// driven by a worker's progress messages.

#include "shell/dialogs/LocFm.h"

#include <functional>

namespace harlock {

class TEditFrame;
class TMetaDatabase;
class TStatusBar;
class TWaitingFrame;

class TBaseDDLFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TBaseDDLFrame(QWidget* parent = nullptr);
    ~TBaseDDLFrame() override;

    TEditFrame* frmEdit() const { return FEdit; }

    // Makes the frame through the class factory when frame is empty (owner the explorer
    // window), puts it on the panel and loads the object's DDL; word wrap only when asked
    // for and already on. A failure shows its message in the editor.
    static void ShowObjectDDL(TBaseDDLFrame*& frame, QWidget* explorerWindow, QWidget* panel, bool wordWrap,
                              bool option, QObject* explorerObject);

    // Writes the object's DDL into the editor; nothing for a missing object.
    virtual void LoadObjectDDL(QObject* explorerObject, bool option);

    QString GetText() const;
    void SetText(const QString& text);
    void ClearText();
    QStringList GetLines() const;
    void SetDatabase(TMetaDatabase* database);
    void SetStatusBar(TStatusBar* bar);

    std::function<void(TWaitingFrame* sender)> GetCancelHandler() const;
    void SetCancelHandler(std::function<void(TWaitingFrame* sender)> handler);
    void SetCancelVisible(bool value);
    void ShowWaiting(const QString& text);
    void ShowWaitingText(const QString& text);
    void HideWaiting();
    TWaitingFrame* WaitingPanel() const;

protected:
    bool event(QEvent* event) override;

private:
    TEditFrame* FEdit = nullptr;
};

// Registers the frame's creator ("CreateDDLFrame") with the class factory.
void InstallDDLFrameCreator();

} // namespace harlock
