/*
 * Extends the base find dialog with a page for searching in metadata, and runs the dialog. There
 * is a single set of input controls, which moves between the layouts of the two pages as the page
 * changes. Choices outlive the dialog in MetaSearchOptions, FindInfo and one history per page.
 * After the dialog closes, a special result makes RunFindDialog start the metadata search through
 * an opener that is registered separately.
 */
#include "sqleditor/FindTextF.h"

#include "foundation/locale/LanguageSource.h"
#include "sqleditor/SqlFrameTexts.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/BaseF.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

namespace harlock {

namespace {


// Built on the first call, so an opener can be registered even while global objects are still
// being initialised. The same holds for the preparer.
TMetadataSearchOpener& searchOpener()
{
    static TMetadataSearchOpener opener;
    return opener;
}

TSearchDialogPreparer& dialogPreparer()
{
    static TSearchDialogPreparer preparer;
    return preparer;
}


const QString findTextSuffix = QStringLiteral("\\FindText");
const QString findMetaSuffix = QStringLiteral("\\FindMeta");

} // namespace

TMetaSearchOptions& MetaSearchOptions()
{
    static TMetaSearchOptions options;
    return options;
}

// Each server kind can keep its own histories. Without one, the suffix for text search gives
// "\MRU\FindText".
QString SearchHistoryKey(const QString& suffix)
{
    IServerKind* kind = GetServerKind();
    return (kind ? kind->GetMRUKey() : QStringLiteral("\\MRU")) + suffix;
}

QStringList LoadSearchHistory(const QString& suffix)
{
    QStringList list;
    try {
        LoadHistoryFromRegistry(list, SearchHistoryKey(suffix));
    } catch (const std::exception&) {
        // Drops entries read before the failure, so the result is either the full list or an empty
        // one.
        list.clear();
    }
    return list;
}

QStringList SaveSearchHistory(const QString& suffix, const QString& text)
{
    // Read again instead of taken from the box, so that entries stored since the dialog opened are
    // in the list.
    QStringList list = LoadSearchHistory(suffix);
    try {
        SaveHistoryToRegistry(list, text, SearchHistoryKey(suffix), QString(), SearchHistoryCount);
    } catch (const std::exception&) {
        // A recent list that cannot be written is not worth an error box.
    }
    return list;
}

void SetMetadataSearchOpener(TMetadataSearchOpener opener)
{
    searchOpener() = std::move(opener);
}

// Works on the database that SaveSearchOptions stored, not on the dialog. Without a database or a
// registered opener nothing happens.
void StartMetadataSearch()
{
    TMetaDatabase* database = MetaSearchOptions().Database;
    if (!database || !searchOpener())
        return;
    searchOpener()(database, FindInfo());
}

bool FindsFromCursor(const TEditorProperties* editor)
{
    return editor && (editor->General.AdditionalOptions & TEditorGeneral::smeoFindTextAtCursor);
}

void SetSearchDialogPreparer(TSearchDialogPreparer preparer)
{
    dialogPreparer() = std::move(preparer);
}

const TSearchDialogPreparer& SearchDialogPreparer()
{
    return dialogPreparer();
}

// -- find dialog -----------------------------------------------------------------------------

TfmFindText::TfmFindText(QWidget* parent, const TEditorProperties* editor) : TfmBaseFindText(parent)
{
    setObjectName(QStringLiteral("fmFindText"));
    AdjustControlsToServer(this, nullptr, false);
    tsSimpleText = pcPages->widget(0);
    pcPages->setTabText(0, Loc("sFind", "Find"));
    // The base gives no direct access to the options group and the text label, so they are found
    // through the check box's parent and the label's buddy. The label may stay unset, which
    // MoveControls allows for.
    FOptionsGroup = qobject_cast<QGroupBox*>(chCase->parentWidget());
    for (QLabel* label : tsSimpleText->findChildren<QLabel*>())
        if (label->buddy() == cbFind)
            FTextLabel = label;

    tsFindInMetadata = Named("tsFindInMetadata", new QWidget(pcPages));
    auto* grid = new QGridLayout(tsFindInMetadata);
    laDatabase = Named("laDatabase", new QLabel(Loc("sDatabase", "Database"), tsFindInMetadata));
    icbDatabases = Named("icbDatabases", new QComboBox(tsFindInMetadata));
    icbDatabases->setEditable(false);
    laDatabase->setBuddy(icbDatabases);
    laTextToSearch = Named("laTextToSearch",
                           new QLabel(Loc("sTextToSearch", "&Text to search"), tsFindInMetadata));
    laTextToSearch->setBuddy(cbFind);
    laTextToSearch->hide();
    grid->addWidget(laDatabase, 0, 0);
    grid->addWidget(icbDatabases, 0, 1);
    grid->addWidget(laTextToSearch, 1, 0);
    grid->setRowStretch(3, 1);
    pcPages->addTab(tsFindInMetadata, Loc("sSearchMetadata", "Search in Metadata"));

    // Index 0 searches from the cursor and 1 does not, the same values the show functions put into
    // EntireScope.
    rgOrigin->SetItemIndex(FindsFromCursor(editor) ? 0 : 1);
    // Connected only when both pages are built, because PageChanged works on the controls of both.
    connect(pcPages, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    // Comes last, since it fills the database box and may switch the page.
    LoadSearchOptions();
}

TfmFindText::~TfmFindText() = default;

QList<TMetaDatabase*> TfmFindText::ListDatabases() const
{
    QList<TMetaDatabase*> list;
    TdmGlobal* global = dmGlobal();
    TMetaDatabases* databases = global ? global->GetDatabases() : nullptr;
    if (!databases)
        return list;
    IServerKind* kind = GetServerKind();
    // Without a server kind the restriction does not apply and all databases are listed.
    const bool connectedOnly = kind && kind->OnlyConnectedDatabases();
    for (int32_t i = 0; i < databases->Count(); ++i) {
        TMetaDatabase* database = databases->GetItem(i);
        if (!connectedOnly || database->GetConnected())
            list << database;
    }
    return list;
}

void TfmFindText::ShowInformation(const QString& message)
{
    InformationMessage(message);
}

void TfmFindText::LoadSearchOptions()
{
    TfmBaseFindText::LoadSearchOptions();
    if (!tsFindInMetadata)
        return; // the base's own construction
    // Switching the page below would run PageChanged through its signal in the middle of loading;
    // the flag makes it return at once.
    FLoading = true;
    IServerKind* kind = GetServerKind();
    const bool canSearch = kind && kind->CanSearchMetadata();
    if (canSearch) {
        const QSignalBlocker blocker(icbDatabases);
        icbDatabases->clear();
        // The pointer is stored as QObject*, the type that the comparison below and
        // SelectedDatabase read back.
        for (TMetaDatabase* database : ListDatabases())
            icbDatabases->addItem(QString::fromUtf8(database->GetAlias()),
                                  QVariant::fromValue(static_cast<QObject*>(database)));
        // The database of the last search comes first, then the current one. If neither is in the
        // list, the index stays -1 and no database is selected.
        TMetaDatabase* wanted = MetaSearchOptions().Database;
        if (!wanted && dmGlobal())
            wanted = dmGlobal()->GetCurrentDatabase();
        int index = -1;
        for (int i = 0; i < icbDatabases->count(); ++i)
            if (icbDatabases->itemData(i).value<QObject*>() == wanted)
                index = i;
        icbDatabases->setCurrentIndex(index);
    }
    pcPages->setTabVisible(pcPages->indexOf(tsFindInMetadata), canSearch);
    SetMetadataPageActive(canSearch && MetaSearchOptions().InMetadata);
    FLoading = false;
    // On the first load no page has been set up yet, and the flag above held the signal back, so
    // it is done by hand once.
    if (FLastPage < 0)
        PageChanged(pcPages->currentIndex());
    LoadHistory(ActiveHistorySuffix());
}

void TfmFindText::SaveSearchOptions()
{
    TfmBaseFindText::SaveSearchOptions();
    // Stored for StartMetadataSearch, which runs after the dialog has closed, and for the next
    // dialog's preselection.
    MetaSearchOptions().Database = SelectedDatabase();
    MetaSearchOptions().InMetadata = MetadataPageActive();
    const QStringList list = SaveSearchHistory(ActiveHistorySuffix(), cbFind->currentText());
    FillRecentTextBox(cbFind, list);
}

void TfmFindText::done(int result)
{
    // On the metadata page both results turn into MetadataResult, by which RunFindDialog
    // recognises the search. Without a database the function returns before the base is called, so
    // the dialog stays open.
    if ((result == 1 || result == 8) && MetadataPageActive()) {
        if (!SelectedDatabase()) {
            ShowInformation(Loc("sSelectDatabase", "Please select a database"));
            return;
        }
        result = MetadataResult;
    }
    TfmBaseFindText::done(result);
}

bool TfmFindText::MetadataPageActive() const
{
    return pcPages->currentWidget() == tsFindInMetadata;
}

void TfmFindText::SetMetadataPageActive(bool value)
{
    pcPages->setCurrentWidget(value ? tsFindInMetadata : tsSimpleText);
}

TMetaDatabase* TfmFindText::SelectedDatabase() const
{
    // The downcast holds because LoadSearchOptions fills the box with databases only. With nothing
    // selected the data is empty and the result null.
    return static_cast<TMetaDatabase*>(icbDatabases->currentData().value<QObject*>());
}

QString TfmFindText::ActiveHistorySuffix() const
{
    return MetadataPageActive() ? findMetaSuffix : findTextSuffix;
}

void TfmFindText::LoadHistory(const QString& suffix)
{
    FillRecentTextBox(cbFind, LoadSearchHistory(suffix));
}

// Adding a widget to the other page's layout also makes it a child of that page. The flag turns a
// repeated call for the same page into a no-op.
void TfmFindText::MoveControls(bool toMetadata)
{
    if (FControlsOnMetadata == toMetadata)
        return;
    FControlsOnMetadata = toMetadata;
    auto* textGrid = static_cast<QGridLayout*>(tsSimpleText->layout());
    auto* metaGrid = static_cast<QGridLayout*>(tsFindInMetadata->layout());
    QGridLayout* from = toMetadata ? textGrid : metaGrid;
    QGridLayout* to = toMetadata ? metaGrid : textGrid;
    // When laTextToSearch is shown it already fills the label cell of the metadata page, so the
    // text label is not moved there but hidden.
    const bool moveLabel = FTextLabel && !laTextToSearch->isVisibleTo(this);
    for (QWidget* widget : {static_cast<QWidget*>(FTextLabel), static_cast<QWidget*>(cbFind),
                            static_cast<QWidget*>(FOptionsGroup), static_cast<QWidget*>(rgDirection)})
        if (widget)
            from->removeWidget(widget);
    if (toMetadata) {
        if (moveLabel)
            to->addWidget(FTextLabel, 1, 0);
        to->addWidget(cbFind, 1, 1);
        to->addWidget(FOptionsGroup, 2, 0);
        to->addWidget(rgDirection, 2, 1);
    } else {
        if (FTextLabel)
            to->addWidget(FTextLabel, 0, 0);
        to->addWidget(cbFind, 0, 1);
        to->addWidget(FOptionsGroup, 2, 0);
        to->addWidget(rgDirection, 2, 1);
    }
    // The second branch also brings the label back after an earlier hide, once the controls return
    // to the text page.
    if (FTextLabel && !moveLabel && toMetadata)
        FTextLabel->hide();
    else if (FTextLabel)
        FTextLabel->show();
    // The database box follows the text box in the tab order, ahead of the options and the
    // direction.
    setTabOrder(cbFind, icbDatabases);
    setTabOrder(icbDatabases, FOptionsGroup);
    setTabOrder(FOptionsGroup, rgDirection);
}

void TfmFindText::PageChanged(int index)
{
    // A last page of -1 means that no page has been set up yet, so it never equals a real index
    // and the first call goes through.
    if (FLoading || index == FLastPage)
        return;
    // Both answers depend on the previous page and must be taken before FLastPage is overwritten.
    const bool wasMetadata = FLastPage >= 0 && pcPages->widget(FLastPage) == tsFindInMetadata;
    const bool first = FLastPage < 0;
    FLastPage = index;
    if (pcPages->widget(index) == tsFindInMetadata) {
        LoadHistory(findMetaSuffix);
        MoveControls(true);
        buAll->hide();
    } else if (wasMetadata) {
        LoadHistory(findTextSuffix);
        MoveControls(false);
        buAll->show();
    } else if (first) {
        LoadHistory(findTextSuffix);
        MoveControls(false);
        if (FFindObjectMode) {
            buAll->show();
        } else {
            buAll->hide();
            // The first caption is kept and the second replaced; value(0) gives an empty string if
            // there are no items, where an index access would fail.
            rgScope->SetItems({rgScope->Items().value(0), Loc("sSelection", "Selection")});
        }
    }
    if (cbFind->isEnabled() && cbFind->isVisibleTo(this))
        cbFind->setFocus();
}

void TfmFindText::SetFindObjectMode(bool metadata)
{
    // With the tab bar gone the user cannot leave the page chosen here.
    pcPages->tabBar()->hide();
    // The controls return first: the metadata page may hold them with the text page's label.
    MoveControls(false);
    // Must precede PageChanged, because MoveControls decides by this label's visibility whether
    // the text label moves along.
    laTextToSearch->setVisible(metadata);
    if (metadata) {
        FHelpContext = MetadataHelpContext;
        TTolvBaseForm::HelpContext = FHelpContext;
        setWindowTitle(Loc("sSearchMetadata", "Search in Metadata"));
    } else {
        // Set before PageChanged runs below, which reads it to decide on the button and the scope
        // captions.
        FFindObjectMode = true;
        setWindowTitle(Loc("sFindObject", "Find Object"));
    }
    // The page is chosen again so that the single-page rules apply.
    FLastPage = -1;
    // The signal would come only if the page really changes. It is held back and PageChanged
    // called directly, so that the page is set up in either case.
    const QSignalBlocker blocker(pcPages);
    SetMetadataPageActive(metadata);
    PageChanged(pcPages->currentIndex());
    adjustSize();
}

int RunFindDialog(TfmFindText& dialog)
{
    // Runs before exec, so the dialog can be adjusted before it is shown.
    if (dialogPreparer())
        dialogPreparer()(&dialog);
    const int result = dialog.exec();
    if (result == TfmFindText::MetadataResult)
        StartMetadataSearch();
    return result;
}

bool ShowFindDialog(QWidget* parent, const TEditorProperties* editor)
{
    // Set before the dialog is built, as its constructor already loads the search options.
    FindInfo().EntireScope = FindsFromCursor(editor) ? 0 : 1;
    TfmFindText dialog(parent, editor);
    const int result = RunFindDialog(dialog);
    // True only for results 1 and 8, a search in the text; a metadata search has already been
    // started by RunFindDialog.
    return result == 1 || result == 8;
}

bool ShowFindObjectDialog(QWidget* parent, bool metadata, const TEditorProperties* editor)
{
    FindInfo().EntireScope = FindsFromCursor(editor) ? 0 : 1;
    TfmFindText dialog(parent, editor);
    // Follows the construction because it rearranges pages that must already be built and loaded.
    dialog.SetFindObjectMode(metadata);
    const int result = RunFindDialog(dialog);
    return result == 1 || result == 8;
}

} // namespace harlock
