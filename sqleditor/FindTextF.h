#pragma once

// The program's find and replace dialogs: recent texts kept in the registry, the search
// origin preset from the editor options, and a second page that hands the search over to
// the metadata search window.

#include "sqleditor/BaseFindTextF.h"

#include <QList>
#include <QPointer>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;

namespace harlock {

class TEditorProperties;
class TMetaDatabase;
struct TSearchInfo;

// The metadata part of the shared search options.
struct TMetaSearchOptions {
    // The database chosen for a metadata search.
    QPointer<TMetaDatabase> Database;
    // The metadata page was active when the dialog closed.
    bool InMetadata = false;
};
TMetaSearchOptions& MetaSearchOptions();

// The recent-text lists below the server kind's MRU key ("\FindText", "\FindMeta",
// "\ReplaceText"): at most 14 texts, newest first.
constexpr int SearchHistoryCount = 14;
QString SearchHistoryKey(const QString& suffix);
QStringList LoadSearchHistory(const QString& suffix);
// Moves text to the top of the list and stores it; registry failures are not reported.
QStringList SaveSearchHistory(const QString& suffix, const QString& text);

// The window that runs a metadata search: brings the first open one to the front or makes
// one, hands it the search options, shows it and sets its database. Installed by the
// library of that window; while absent a metadata search does nothing.
using TMetadataSearchOpener = std::function<void(TMetaDatabase* database, const TSearchInfo& info)>;
void SetMetadataSearchOpener(TMetadataSearchOpener opener);
// Runs the opener when the search options hold a database.
void StartMetadataSearch();

// True when the editor options look for the find text from the cursor.
bool FindsFromCursor(const TEditorProperties* editor);

class TfmFindText : public TfmBaseFindText {
    Q_OBJECT
public:
    static constexpr int MetadataResult = -1;
    static constexpr int MetadataHelpContext = 919012;

    explicit TfmFindText(QWidget* parent = nullptr, const TEditorProperties* editor = nullptr);
    ~TfmFindText() override;

    QWidget* tsSimpleText = nullptr;
    QWidget* tsFindInMetadata = nullptr;
    QLabel* laDatabase = nullptr;
    QLabel* laTextToSearch = nullptr;
    QComboBox* icbDatabases = nullptr;

    // Single-page mode: tabs hidden, the page chosen by metadata.
    void SetFindObjectMode(bool metadata);
    bool FindObjectMode() const { return FFindObjectMode; }
    bool MetadataPageActive() const;
    void SetMetadataPageActive(bool value);
    TMetaDatabase* SelectedDatabase() const;
    int HelpContext() const { return FHelpContext; }
    void InitHelpContext() override { TTolvBaseForm::HelpContext = FHelpContext; }

    void done(int result) override;

protected:
    // The databases a metadata search may run on; the registered ones by default.
    virtual QList<TMetaDatabase*> ListDatabases() const;
    // Information boxes; tests replace it.
    virtual void ShowInformation(const QString& message);
    void LoadSearchOptions() override;
    void SaveSearchOptions() override;

private:
    void PageChanged(int index);
    void MoveControls(bool toMetadata);
    QString ActiveHistorySuffix() const;
    void LoadHistory(const QString& suffix);

    QGroupBox* FOptionsGroup = nullptr;
    QLabel* FTextLabel = nullptr;
    bool FFindObjectMode = false;
    bool FLoading = false;
    int FLastPage = -1;
    int FHelpContext = 16;
    bool FControlsOnMetadata = false;
    bool FConfirming = false;
};

// Shows the dialog modally and runs StartMetadataSearch when it asked for one; the result.
int RunFindDialog(TfmFindText& dialog);
// The dialog as the edit frame runs it: yes for Next and Show All; a metadata request runs
// StartMetadataSearch.
bool ShowFindDialog(QWidget* parent, const TEditorProperties* editor);
// The same dialog in single-page mode.
bool ShowFindObjectDialog(QWidget* parent, bool metadata, const TEditorProperties* editor);
// Tests see each dialog before it runs (and may close it).
using TSearchDialogPreparer = std::function<void(QDialog* dialog)>;
void SetSearchDialogPreparer(TSearchDialogPreparer preparer);
const TSearchDialogPreparer& SearchDialogPreparer();

} // namespace harlock
