#pragma once

// Text boxes with a browse button for a file or folder name; the box's text is the value.

#include "widgets/editors/Editors.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QFileDialog;
class QMenu;

namespace harlock {

enum TFileDialogKind { dkOpen, dkSave };

// The open/save dialog options the edits pass on.
enum TOpenOption {
    ofOverwritePrompt = 0x1,
    ofHideReadOnly = 0x2,
    ofFileMustExist = 0x4,
    ofEnableSizing = 0x8,
    ofAllowMultiSelect = 0x10,
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

class TcxCustomFilenameEdit : public TcxButtonEdit {
    Q_OBJECT
public:
    explicit TcxCustomFilenameEdit(QWidget* parent = nullptr, const QString& name = {});

    // Kind number n < 0 gives an ellipsis button, n >= 0 the picture "CXBMP_BUTTON<n>"
    // (0 open, 1 save).
    static QIcon ButtonPicture(int kind);

    // Runs while a dialog is shown (tests drive the dialogs from here).
    static std::function<void(QWidget* dialog)>& DialogShownHook();

protected:
    // Rebuilds the buttons.
    void RecreateButtons();
    virtual void CreateButtons() = 0;
    void showEvent(QShowEvent* event) override;

private:
    bool FShownOnce = false;
};

class TcxFilenameEdit : public TcxCustomFilenameEdit {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Filter MEMBER FFilter)
    Q_PROPERTY(int FilterIndex MEMBER FFilterIndex)
    Q_PROPERTY(QString InitialDir MEMBER FInitialDir)
    Q_PROPERTY(QString DefaultExt MEMBER FDefaultExt)
    Q_PROPERTY(QString Title MEMBER FTitle)

public:
    explicit TcxFilenameEdit(QWidget* parent = nullptr, const QString& name = {});

    QString FileName() const { return text(); }
    void SetFileName(const QString& value) { setText(value); }
    TFileDialogKind Kind() const { return FKind; }
    void SetKind(TFileDialogKind value);
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& value) { FFilter = value; }
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& value) { FDefaultExt = value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions value) { FOptions = value; }
    // The first button's visibility; false without buttons.
    bool ButtonVisible() const;
    void SetButtonVisible(bool value);
    // Copies filter, initial folder, default extension, title, options and kind.
    void Assign(const TcxFilenameEdit& other);

    // Fires first when the file button is pressed.
    std::function<void(TcxFilenameEdit* sender)> OnPropertiesButtonClick;
    std::function<void(TcxFilenameEdit* sender)> OnDialogClosed;

    // The file button: the handler above, then the dialog.
    void FileButtonClick();
    // Runs the dialog; true when a file was chosen (the text then holds it).
    bool RunDialog();

protected:
    void CreateButtons() override;

private:
    TFileDialogKind FKind = dkOpen;
    QString FFilter, FInitialDir, FDefaultExt, FTitle;
    int FFilterIndex = 1;
    TOpenOptions FOptions = TOpenOptions(ofHideReadOnly | ofEnableSizing);
    bool FInButtonClick = false;
};

// A file box with a drop-down of recent names before its file button.
class TcxFilenameHCEdit : public TcxFilenameEdit {
    Q_OBJECT
public:
    explicit TcxFilenameHCEdit(QWidget* parent = nullptr, const QString& name = {});

    QStringList LookupItems;
    // Rebuilds the menu of recent names (one item per lookup line); the text becomes the
    // chosen item's caption.
    QMenu* BuildRecentMenu();
    QMenu* RecentMenu() const { return FMenu; }
    // Shows the menu under the box's left bottom corner; nothing without items.
    void ShowRecentMenu();

protected:
    void CreateButtons() override;

private:
    QMenu* FMenu = nullptr;
};

// The folder browser: a toolkit folder dialog rooted at the home folder.
class TcxBrowseFolder : public QObject {
    Q_OBJECT
public:
    enum TBrowseViewFlag {
        bvBrowseForComputer = 0x1,
        bvBrowseForPrinter = 0x2,
        bvDontGoBelowDomain = 0x4,
        bvFileSysAncestors = 0x8,
        bvFileSysDirsOnly = 0x10,
        bvStatusText = 0x20,
    };
    Q_DECLARE_FLAGS(TBrowseViewFlags, TBrowseViewFlag)
    Q_FLAG(TBrowseViewFlags)
    enum TBrowseFolderRoot {
        bfControlPanel,
        bfDesktop,
        bfDesktopExpanded,
        bfDesktopDirectory,
        bfFavorites,
        bfFonts,
        bfMyComputer,
        bfNetwork,
        bfNetworkNeighborhood,
        bfPersonal,
        bfPrograms,
        bfPrinters,
        bfRecent,
        bfRecycleBin,
        bfSendto,
        bfStartMenu,
        bfStartup,
        bfTemplates
    };
    Q_ENUM(TBrowseFolderRoot)

    static constexpr int StatusPathLength = 50;

    explicit TcxBrowseFolder(QObject* owner = nullptr);

    QString Directory;
    QString Title;
    TBrowseViewFlags ViewFlags = TBrowseViewFlags(bvFileSysDirsOnly | bvStatusText);
    bool PathInStatus = true;
    TBrowseFolderRoot RootFolder = bfDesktopExpanded;
    // The window the dialog belongs to (the owner's window, else the main form, when null).
    QPointer<QWidget> OwnerWindow;

    std::function<void(TcxBrowseFolder* sender)> OnInitialized;
    std::function<void(TcxBrowseFolder* sender, const QString& path)> OnChange;

    // True when a folder was chosen: Directory then ends in one "/".
    bool Execute();
    // The status line of the current selection.
    QString StatusText() const { return FStatus; }
    static QString StatusPathText(const QString& path);

private:
    QString FStatus;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TcxBrowseFolder::TBrowseViewFlags)

// A folder box: its button runs the folder browser from the text, or from the program's
// folder when the text is empty.
class TcxDirectoryEdit : public TcxCustomFilenameEdit {
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(QString Title MEMBER FTitle)

public:
    explicit TcxDirectoryEdit(QWidget* parent = nullptr, const QString& name = {});

    QString Directory() const { return text(); }
    void SetDirectory(const QString& value) { setText(value); }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    // Kept with the forms but not passed to the browser.
    TcxBrowseFolder::TBrowseViewFlags ViewFlags;
    TcxBrowseFolder::TBrowseFolderRoot RootFolder = TcxBrowseFolder::bfControlPanel;

    std::function<void(TcxDirectoryEdit* sender)> OnPropertiesButtonClick;

    void FolderButtonClick();
    // The folder the browser starts in.
    QString StartFolder() const;

protected:
    void CreateButtons() override;

private:
    QString FTitle;
};

} // namespace harlock
