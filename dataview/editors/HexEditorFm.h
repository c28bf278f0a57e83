#pragma once

// The hexadecimal page of the BLOB frame: the hex editor with file load and save, a
// read-only switch, undo and delete, a status bar and a context menu.

#include "shell/dialogs/LocFm.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/StatusBar.h"
#include "widgets/hexedit/HexEditor.h"

#include <QPointer>

#include <functional>

namespace harlock {

class TAction;

class THexEditorFm : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit THexEditorFm(QWidget* parent = nullptr);
    ~THexEditorFm() override;

    THexEditor* HexEditor() const { return FHexEditor; }
    TStatusBar* StatusBar() const { return FStatusBar; }
    TAction* aLoadFromFile = nullptr;
    TAction* aSaveToFile = nullptr;
    TAction* aReadOnly = nullptr;
    TAction* aUndo = nullptr;
    TAction* aDelete = nullptr;

    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName) const;
    bool GetReadOnly() const;
    void SetReadOnly(bool value);
    bool IsModified() const;
    void SetModified(bool value);
    // Deletes all bytes when there are any, then clears the modified flag.
    void Clear();
    // The bar manager of the context menu (not owned); none: no context menu.
    void SetMenuManager(TBarManager* manager);
    TBarPopupMenu* PopupMenu() const { return FPopupMenu; }

    // Enabling of the actions and the status panels.
    void ActionListUpdate();
    void WriteStatus();

    // Every change of the data.
    std::function<void(THexEditorFm* sender)> OnChange;
    // Replaces the file dialogs (tests); an empty name cancels.
    std::function<QString(bool save)> OnFileDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString AskFileName(bool save);

    THexEditor* FHexEditor = nullptr;
    TStatusBar* FStatusBar = nullptr;
    QPointer<TBarManager> FMenuManager;
    QPointer<TBarPopupMenu> FPopupMenu;
};

} // namespace harlock
