#pragma once

// The rich-text page of the BLOB frame: the rich-text editor under a paragraph ruler, with
// character and paragraph formatting driven by the frame's toolbar, clipboard commands,
// printing, a status bar, a context menu and a file dropped onto it.

#include "shell/dialogs/LocFm.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/StatusBar.h"
#include "widgets/richedit/RichEdit.h"
#include "widgets/richedit/RichRuler.h"

#include <QPointer>
#include <QTextCharFormat>

#include <functional>

class QPrinter;

namespace harlock {

class TAction;

class TRichEditorFm : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TRichEditorFm(QWidget* parent = nullptr);
    ~TRichEditorFm() override;

    TRichRuler* Ruler() const { return FRuler; }
    TRichEdit* Editor() const { return FEditor; }
    TStatusBar* StatusBar() const { return FStatusBar; }
    TAction* aOpenFile = nullptr;
    TAction* aSaveFile = nullptr;
    TAction* aRichPrint = nullptr;
    TAction* aRichCut = nullptr;
    TAction* aRichCopy = nullptr;
    TAction* aRichPaste = nullptr;
    TAction* aRichUndo = nullptr;
    TAction* aRichBold = nullptr;
    TAction* aRichItalic = nullptr;
    TAction* aRichUnderline = nullptr;
    TAction* aRichLeftAlign = nullptr;
    TAction* aRichRightAlign = nullptr;
    TAction* aRichCenterAlign = nullptr;
    TAction* aRichBullets = nullptr;
    TAction* aFontName = nullptr;
    TAction* aFontSize = nullptr;
    TAction* aSelectAll = nullptr;

    bool IsModified() const { return FModified; }
    void SetModified(bool value);
    bool GetReadOnly() const;
    void SetReadOnly(bool value);
    void Clear();
    // Formatting of the selection, or of the next typed text when nothing is selected; a
    // change of selected text fires the change event. Nothing while Updating.
    void SetFontName(const QString& name);
    void SetFontSize(int points);
    // The paragraph alignments, also the tags of the alignment actions.
    enum TParagraphAlignment : int { paLeft = 0, paRight = 1, paCenter = 2 };
    void SetAlignment(int alignment);
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void ToggleBullets();
    // The selection's attributes, or the ones of the next typed text.
    QTextCharFormat CurrentAttributes() const;
    // Set while a host copies the attributes into its controls: formatting does nothing.
    bool Updating() const { return FUpdating; }
    void SetUpdating(bool value) { FUpdating = value; }

    void SetMenuManager(TBarManager* manager);
    TBarPopupMenu* PopupMenu() const { return FPopupMenu; }
    // Loads a file by its content (RTF of our subset, else text); not modified after.
    bool LoadFromFile(const QString& fileName);
    QString FileName() const { return FFileName; }
    bool Print();

    void ActionListUpdate();
    // Ruler, check states of the formatting actions and the caret panel.
    void SelectionChange();
    // The host's look at a selection change (copies the attributes into its controls).
    std::function<void(TRichEditorFm* sender)> OnSelectionChange;
    std::function<void(TRichEditorFm* sender)> OnChange;
    std::function<bool(QPrinter* printer)> OnPrintDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();
    void FormatCharacters(const QTextCharFormat& format);
    void WriteStatus();

    TRichRuler* FRuler = nullptr;
    TRichEdit* FEditor = nullptr;
    TStatusBar* FStatusBar = nullptr;
    QPointer<TBarManager> FMenuManager;
    QPointer<TBarPopupMenu> FPopupMenu;
    QString FFileName;
    bool FUpdating = false;
    bool FModified = false;
    bool FLoading = false;
};

} // namespace harlock
