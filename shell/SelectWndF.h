#pragma once

// The pop-up window list of Ctrl+Tab: the windows of the windows bar with their icons; each
// further Tab moves the highlight (backwards with Shift), releasing Ctrl closes it.

#include "shell/BaseF.h"

#include <QAction>
#include <QList>

namespace harlock {

class TImageList;

class TfmSelectWnd : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmSelectWnd(QWidget* parent = nullptr);

    // The images the rows show (the menu image list), nullptr for none.
    void SetImages(TImageList* images) { FImages = images; }
    // Shows the list modally; the highlighted index at close, −1 without buttons.
    int Execute(int startIndex, const QList<QAction*>& windowsBar, bool backwards);
    // Sets the list up without showing it (the modal run of Execute shows it).
    bool Prepare(int startIndex, const QList<QAction*>& windowsBar, bool backwards);

    void SelectNext();
    void SelectPrevious();
    int SelectedIndex() const { return FSelectedIndex; }
    int ItemCount() const { return FItemCount; }

    static constexpr int kRowHeight = 21;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int FSelectedIndex = 0;
    int FItemCount = 0;
    QList<QAction*> FBar;
    TImageList* FImages = nullptr;
};

// Runs the switcher over the windows bar; −1 when it has no buttons.
int ShowWindowSwitcher(int startIndex, const QList<QAction*>& windowsBar, bool backwards);
// The switcher while it is open (nullptr otherwise).
TfmSelectWnd* ActiveWindowSwitcher();

} // namespace harlock
