#pragma once

// The reusable plain-text pane: descriptions, comments, default values and the text page of
// the BLOB frame. A plain editor control with a status bar, a context menu whose key texts
// follow the user's key mapping, incremental search, word wrap and printing.

#include "shell/dialogs/LocFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/StatusBar.h"
#include "widgets/bars/BarManager.h"

#include <QPointer>

#include <functional>
#include <memory>

class QPrinter;

namespace harlock {

class ISearchMemo;
class TAction;
class TSearchingEngine;
class TsqlBaseAction;

// The editor control of the frame: the plain-text editor, which also hands print (630) to
// its owner like the commands above 1000.
class TMemoEditControl : public TSQLUniMemo {
    Q_OBJECT
public:
    explicit TMemoEditControl(QWidget* parent = nullptr);
    bool ExecCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) const override;
};

class TMemoEditFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TMemoEditFrame(QWidget* parent = nullptr);
    ~TMemoEditFrame() override;

    // The published components.
    TSQLUniMemo* Memo() const { return FMemo; }
    TStatusBar* StatusBar() const { return FOwnBar; }
    TsqlBaseAction* sqlSearch = nullptr;
    TsqlBaseAction* sqlReplace = nullptr;
    TsqlBaseAction* sqlSearchNext = nullptr;
    TsqlBaseAction* sqlWordWrap = nullptr;
    TsqlBaseAction* sqlCopy = nullptr;
    TsqlBaseAction* sqlCut = nullptr;
    TsqlBaseAction* sqlPaste = nullptr;
    TsqlBaseAction* sqlSelectAll = nullptr;
    TsqlBaseAction* sqlUndo = nullptr;
    TsqlBaseAction* sqlRedo = nullptr;
    TsqlBaseAction* sqlLoadFromFile = nullptr;
    TsqlBaseAction* sqlSaveToFile = nullptr;
    TsqlBaseAction* sqlIncrementalSearch = nullptr;
    TsqlBaseAction* sqlDropMarker = nullptr;
    TsqlBaseAction* sqlCollectMarker = nullptr;
    TsqlBaseAction* sqlSwapMarker = nullptr;
    TsqlBaseAction* sqlPrint = nullptr;

    // Text. SetText marks the frame modified and fires the change event unless it runs
    // inside BeginUpdate / EndUpdate; it never clears the flag. Owners load a value as:
    // BeginUpdate, SetText, SetModified(false), EndUpdate.
    QString GetText() const;
    void SetText(const QString& text);
    void BeginUpdate();
    // An end without a begin does nothing.
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    bool IsModified() const { return FModified; }
    void SetModified(bool value);
    // Empties the text, caret at the start, not modified.
    void Clear();

    bool GetReadOnly() const;
    void SetReadOnly(bool value);
    bool GetWordWrap() const;
    void SetWordWrap(bool value);

    // Directs the panel texts to a bar of the owner's window (nullptr: back to the frame's
    // own, which is visible exactly while it is the bar in use). Frames sharing one bar hand
    // it to the one last clicked.
    void SetStatusBar(TStatusBar* bar);
    TStatusBar* CurrentStatusBar() const { return FStatusBar; }

    // The bar manager the context menu is built in (not owned); without one the frame has no
    // context menu.
    void SetMenuManager(TBarManager* manager);
    TBarPopupMenu* PopupMenu() const { return FPopupMenu; }

    void Find();
    void FindNext();
    void Replace();
    TSearchingEngine* SearchEngine() const { return FSearchEngine.get(); }

    // Tests for hosts that route their own buttons to the frame.
    bool CanCopy() const;
    bool CanCut() const;
    bool CanPaste() const;
    bool CanUndo() const;
    bool CanSave() const;
    bool CanPrint() const;

    // Called after every user change of the text (not inside an update).
    std::function<void(TMemoEditFrame* sender)> OnChange;
    // Replaces the print dialog (tests); false cancels.
    std::function<bool(QPrinter* printer)> OnPrintDialog;
    // Replaces the file dialogs (tests); an empty name cancels.
    std::function<QString(bool save)> OnFileDialog;

    // The memo's enabling of one command (the frame's rules on top of the server kind's).
    bool CheckCommand(int command) const;
    // Commands the memo leaves to the frame: print, find, search again, replace, load, save.
    bool ExtraCommand(int command);
    // Prints the text after the print dialog; false when cancelled or nothing printed.
    bool PrintText();
    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName) const;

    // Find, replace and search again keep their keys only while the frame has the focus.
    bool IsSwitchableShortcut(TAction* action) const override;

    // Runs the list's update (visibility of editing actions, Search Again).
    void ActionsUpdate();

signals:
    // The same moment as OnChange.
    void Changed(harlock::TMemoEditFrame* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ApplyLanguage() override;

private:
    void CreateActions();
    void BuildPopupMenu();
    void MenuOpening();
    void MenuClosed();
    void MemoTextChanged();
    void MemoCaretPosChanged();
    void MemoExecuteCommand(int command);
    void MemoIncSearchChange();
    void WritePanel(int index, const QString& text);
    bool OwnsStatusBar() const;
    void TakeStatusBar();
    void RefreshPanels();
    void WriteModePanel();
    QString CaretText() const;

    TMemoEditControl* FMemo = nullptr;
    TStatusBar* FOwnBar = nullptr;
    QPointer<TStatusBar> FStatusBar;
    QPointer<TBarManager> FMenuManager;
    TBarPopupMenu* FPopupMenu = nullptr;
    std::unique_ptr<ISearchMemo> FSearchMemo;
    std::unique_ptr<TSearchingEngine> FSearchEngine;
    QMetaObject::Connection FTextConnection;
    int FUpdateCount = 0;
    bool FModified = false;
};

} // namespace harlock
