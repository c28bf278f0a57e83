#pragma once

// The server message file editor: one row per message of a ".msg" file (number, text, text
// as loaded), an edit dialog, find, go to a number, text export and import, revert, and
// saving with a ".ori" copy of the previous file.

#include "services/MessageFile.h"
#include "shell/BaseChildWithNavBarF.h"
#include "shell/dialogs/DialogF.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace harlock {

class TAction;
class TBarManager;
class TcxTreeList;

// What the editor asks the user; a test may answer instead.
struct TLocalizeHooks {
    // A file name for opening (save false) or saving; empty on Cancel.
    std::function<QString(bool save, const QString& filter, const QString& extension)> FileName;
    std::function<bool(const QString& text)> Confirm;
    std::function<void(const QString& text)> Error;
    std::function<void(const QString& text)> Information;
    // Runs a dialog in place of its modal loop; its result.
    std::function<int(QDialog* dialog)> Run;
};
TLocalizeHooks& LocalizeHooks();

class TfmLocalize : public TfmBaseChildWithNavBar {
    Q_OBJECT
public:
    static constexpr int HistoryCount = 14;
    static inline const QColor ModifiedColor{237, 173, 173};

    explicit TfmLocalize(QWidget* parent = nullptr);
    ~TfmLocalize() override;
    static TfmLocalize* Instance();

    void LoadFile(const QString& fileName);
    // Saves to the open file (a file name is asked when none is open); false when nothing
    // was written.
    bool SaveFile();
    void ExportTo(const QString& fileName);
    void ImportFrom(const QString& fileName);
    // Opens the edit dialog on the focused row.
    void EditFocused();
    // Sets the focused row's text (the dialog's OK).
    void SetFocusedText(const QString& text);
    void Revert();
    void GoTo();
    // Focuses the first row of the number; false when there is none.
    bool FocusNumber(int32_t number);
    void Find(const QString& text);
    void FindNext();
    void SetDecimal(bool decimal);
    bool Decimal() const { return FDecimal; }
    bool IsSaved() const { return FSaved; }
    QString FileName() const { return FFileName; }
    const TMessageFile& Messages() const { return FMessages; }
    int FocusedIndex() const;
    void FocusIndex(int index);
    QString StatusText() const;
    void UpdateActions();
    TBarManager* GetToolbars() const override { return FBars; }
    static constexpr int32_t WindowKind = 53;
    int32_t GetObjectKind() const override { return WindowKind; }
    // The title, with the open file's name; the windows bar follows.
    void UpdateCaption() override;

    TcxTreeList* tlMessages = nullptr;
    TAction* aOpen = nullptr;
    TAction* aSave = nullptr;
    TAction* aFind = nullptr;
    TAction* aFindNext = nullptr;
    TAction* aGoTo = nullptr;
    TAction* aExport = nullptr;
    TAction* aImport = nullptr;
    TAction* aRevert = nullptr;

private:
    void FillGrid();
    void UpdateRow(int index);
    void SetStatus(const QString& text);

    TMessageFile FMessages;
    QString FFileName;
    bool FDecimal = true;
    bool FSaved = true;
    QString FSearchText;
    int FSearchColumn = 1;
    QLabel* FStatus = nullptr;
    TBarManager* FBars = nullptr;
};

class TfmLocalizeEdit : public TfmDialog {
    Q_OBJECT
public:
    static constexpr int CountLimit = 256;
    explicit TfmLocalizeEdit(QWidget* parent = nullptr);
    // Texts with "\t" and "\n" escapes.
    void Setup(const QString& caption, const QString& original, const QString& current);
    QString NewText() const;
    int CharCount() const;
    bool CountIsRed() const;

    QPlainTextEdit* meNew = nullptr;
    QPlainTextEdit* meOriginal = nullptr;
    QLabel* lbCount = nullptr;

private:
    void UpdateCount();
};

class TfmGoToMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfmGoToMessage(QWidget* parent = nullptr);
    void Setup(bool decimal, int32_t highest);
    // The number typed, or -1 with error set when it is out of range.
    int32_t Number(QString& error) const;
    QStringList History() const;
    void done(int result) override;

    QComboBox* cbNumber = nullptr;
    QRadioButton* rbHex = nullptr;
    QRadioButton* rbDec = nullptr;

private:
    int32_t FHighest = 0;
    QStringList FHistory;
};

TfmLocalize* ShowMessageFileEditor();

} // namespace harlock
