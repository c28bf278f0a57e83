#pragma once

// The secondary files of a database: each file's path and either the page it starts at or
// its length, and a preallocation where the server takes one. Files of an existing database
// can be neither removed nor renamed.

#include "shell/dialogs/LocFm.h"

#include "ibmodel/IBCollations.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace harlock {

class TcxTreeList;

class TSecondaryDBFilesFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TSecondaryDBFilesFrame(QWidget* parent = nullptr);
    ~TSecondaryDBFilesFrame() override;

    void LoadFiles(const TIFDatabaseFiles& files);
    void SetPreallocateSupported(bool value);
    bool PreallocateSupported() const { return FPreallocateSupported; }
    // BaseName's folder and stem with the extension shortened to three characters (".fdb"
    // without one) and the smallest number from 1 that no row holds.
    QString MakeUniqueFileName(const QString& baseName, bool skipFocused) const;
    bool FileNameExists(const QString& name, bool skipFocused) const;
    void BeginListUpdate();
    void EndListUpdate();

    void AddFile();
    void DeleteFile();
    // Edits the focused new file's name and parameters in the popup panel; false when the
    // panel was cancelled or the row cannot be edited.
    bool EditFocusedFile();
    int FocusedIndex() const;
    void SetFocusedIndex(int index);

    TIFDatabaseFiles Files;
    QString PrimaryFileName;
    bool UnixPaths = false;
    // Runs the popup panel (tests drive it through this); exec() when unset.
    std::function<int(QDialog*)> PanelRunHook;

    TcxTreeList* tlSecFiles = nullptr;
    QAction* aAdd = nullptr;
    QAction* aDelete = nullptr;
    QDialog* paFileEdit = nullptr;
    QComboBox* feSecFileName = nullptr;
    QCheckBox* chUseFileParams = nullptr;
    QGroupBox* gbFileParams = nullptr;
    QRadioButton* rbSecStart = nullptr;
    QRadioButton* rbSecLen = nullptr;
    QSpinBox* seSecStart = nullptr;
    QSpinBox* seSecLen = nullptr;
    QWidget* paSecPrealloc = nullptr;
    QCheckBox* chSecPrealloc = nullptr;
    QSpinBox* seSecPrealloc = nullptr;

private:
    void FillRow(int index);
    void UpdateActions();
    void ApplyPanelState();
    // The OK check of the panel: false keeps it open.
    bool AcceptPanel(int index);
    bool FPreallocateSupported = false;
    int FUpdateLock = 0;
};

} // namespace harlock
