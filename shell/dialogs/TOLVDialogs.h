#pragma once

// Open and save file dialogs with a character-set choice, so that SQL text files are read
// and written in a chosen code page. The toolkit's own (non-native) file dialog gets a
// "Charset" list and a byte-order-mark check box below its file list.

#include <QObject>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QFileDialog;

namespace harlock {

class TCustomDlg : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString CharsetName READ CharsetName WRITE SetCharsetName)
    Q_PROPERTY(bool DontAddBOM MEMBER FDontAddBOM)
    Q_PROPERTY(QString FileName MEMBER FFileName)
    Q_PROPERTY(QString InitialDir MEMBER FInitialDir)
    Q_PROPERTY(QString Filter MEMBER FFilter)
    Q_PROPERTY(int FilterIndex MEMBER FFilterIndex)
    Q_PROPERTY(QString DefaultExt MEMBER FDefaultExt)
    Q_PROPERTY(QString Title MEMBER FTitle)

public:
    static constexpr int MaxCharsetNameLength = 127;

    explicit TCustomDlg(QObject* owner = nullptr);
    ~TCustomDlg() override;

    // The names the caller offers, in its order (the list shows them sorted).
    QStringList& CharsetList() { return FCharsetList; }
    const QStringList& CharsetList() const { return FCharsetList; }
    // Adds the code-page names of the current server kind.
    void AddServerCharsets();

    QString CharsetName() const { return FCharsetName; }
    // Empty until assigned (the dialog then opens on its default entry); assigning an empty
    // name stores "Unicode (UCS-2)".
    void SetCharsetName(const QString& value);
    bool DontAddBOM() const { return FDontAddBOM; }
    void SetDontAddBOM(bool value) { FDontAddBOM = value; }

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    // "Description|*.sql;*.txt|All files|*" pairs, as the program's filters are written.
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& value) { FFilter = value; }
    // 1-based, as the filter pairs are counted.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& value) { FDefaultExt = value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }

    // True when the user confirmed a file.
    virtual bool Execute();

    // Called with the dialog once it shows (tests drive it from here).
    std::function<void(QFileDialog* dialog)> OnShow;

    // The controls while the dialog runs (null otherwise).
    QComboBox* CharsetCombo() const { return FCombo; }
    QCheckBox* BomCheck() const { return FCheck; }

protected:
    virtual void AddFixedItems(QStringList& items) const;
    virtual QString GetDefaultCharsetName() const = 0;
    virtual bool IsSaveDialog() const { return false; }
    virtual bool ShowsBomCheck() const { return true; }

private:
    void DoShow();
    void DoClose();
    QStringList SortedEntries() const;

    QStringList FCharsetList;
    QString FCharsetName;
    bool FDontAddBOM = false;
    QString FFileName, FInitialDir, FFilter, FDefaultExt, FTitle;
    int FFilterIndex = 1;
    QComboBox* FCombo = nullptr;
    QCheckBox* FCheck = nullptr;
};

class TCodePageOpenDlg : public TCustomDlg {
    Q_OBJECT
    Q_PROPERTY(bool ShowAutodetect MEMBER FShowAutodetect)
    Q_PROPERTY(bool ShowManualSelect MEMBER FShowManualSelect)

public:
    explicit TCodePageOpenDlg(QObject* owner = nullptr) : TCustomDlg(owner) {}

    bool ShowAutodetect() const { return FShowAutodetect; }
    void SetShowAutodetect(bool value) { FShowAutodetect = value; }
    bool ShowManualSelect() const { return FShowManualSelect; }
    void SetShowManualSelect(bool value) { FShowManualSelect = value; }

    // 1 automatic detection, 2 manual choice, 0 a named code page.
    int GetCharsetMode() const;

protected:
    void AddFixedItems(QStringList& items) const override;
    QString GetDefaultCharsetName() const override;
    bool ShowsBomCheck() const override { return false; }

private:
    bool FShowAutodetect = true;
    bool FShowManualSelect = true;
};

class TCodePageSaveDlg : public TCustomDlg {
    Q_OBJECT
public:
    explicit TCodePageSaveDlg(QObject* owner = nullptr) : TCustomDlg(owner) {}

protected:
    QString GetDefaultCharsetName() const override;
    bool IsSaveDialog() const override { return true; }
};

// The texts of the fixed entries.
QString AutodetectCharsetText();
QString ManualCharsetText();
QString UnicodeCharsetText();

// "Description|*.sql;*.txt|All|*" as the file dialog's name filters.
QStringList FileDialogNameFilters(const QString& filter);

// Gives the dialog the program's filter with the 1-based filter index and default extension.
void SetupFileDialogFilter(QFileDialog& dialog, const QString& filter, int filterIndex,
                           const QString& defaultExt);
// The 1-based index of the filter the user left chosen; keep when none matches.
int ChosenFilterIndex(const QFileDialog& dialog, const QString& filter, int keep);

} // namespace harlock
