/*
 * Lets the user pick objects of one database and prints or previews them as one report. Choosing a
 * database clears both lists and, when it is connected, ShowObjects() reads the names of one kind
 * or of all kinds, leaving out those already chosen. StartReport() copies the chosen objects into
 * a report module, gives it to a job and shows the waiting frame; JobFinished() then shows
 * messages and the result. FShownKind, the print list and the state of FJob decide the titles and
 * which buttons are enabled, so changes to them are followed by UpdateTitles() or
 * UpdateReportActions().
 */
#include "reports/IBPrintMetadataF.h"

#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/BaseReportToolF.h"
#include "reports/CollectionItems.h"
#include "reports/IBFRModule.h"
#include "reports/IBPrintParamsF.h"
#include "reports/PrintMetadataRun.h"
#include "reports/ReportLayout.h"
#include "shell/BaseChildF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/frames/ObjectKindImages.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace harlock {

namespace {

// Refills its list each time it opens: databases connect and go while the window is open.
class TDatabaseCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnPopup;
    void showPopup() override
    {
        // Runs before the base call so that the popup opens with the refreshed items.
        if (OnPopup)
            OnPopup();
        QComboBox::showPopup();
    }
};

struct TKindButton {
    int Kind;
    const char* Name;
    const char* Caption;
    const char* Hint;
    // Null means the button's caption without its ampersand: "&Tables" becomes "Tables".
    const char* NavCaption;
};

// The toolbar's order; the journal is last.
const TKindButton KindButtons[] = {
    {nkDomain, "aShowDomains", "&Domains", "Show Domains", "Domains"},
    {nkTable, "aShowTables", "&Tables", "Show Tables", nullptr},
    {nkView, "aShowViews", "&Views", "Show Views", "Views"},
    {nkProcedure, "aShowProcs", "&Procedures", "Show Procedures", "Procedures"},
    {nkUDF, "aShowUDFs", "UDFs", "Show User-defined functions", "User-defined functions"},
    {nkFunction, "aShowFunctions", "SQL functions", "Show SQL functions", nullptr},
    {nkDBTrigger, "aShowDBTriggers", "DDL Triggers", "Show DDL Triggers", nullptr},
    {nkTrigger, "aShowTriggers", "Tri&ggers", "Show Triggers", "Triggers"},
    {nkException, "aShowExceptions", "&Exceptions", "Show Exceptions", "Exceptions"},
    {nkGenerator, "aShowGenerators", "&Generators", "Show Generators", "Generators"},
    {nkRole, "aShowRoles", "Roles", "Show Roles", "Roles"},
    {nkEmbeddedUser, "aShowEmbUsers", "Embedded Users", "Embedded Users", nullptr},
    {nkBlobFilter, "aBLOBFilters", "BLOB Filters", "Show BLOB Filters", "BLOB Filters"},
    {nkCollation, "aShowCollations", "Collations", "Show Collations", nullptr},
    {nkPackage, "aShowPackages", "Packages", "Show Packages", nullptr},
    {nkJournal, "aShowJournal", "&Journal", "Journal", nullptr},
};

// Translates a node kind into the model's kind for GetObjectCollection(). The result is -1 for a
// kind without a collection, which KindExists() tests for.
int ModelKind(int kind)
{
    switch (kind) {
    case nkTable: return ifobTable;
    case nkView: return ifobView;
    case nkProcedure: return ifobProcedure;
    case nkFunction: return ifobFunction;
    case nkTrigger: return ifobTrigger;
    case nkDBTrigger: return ifobDBTrigger;
    case nkIndex: return ifobIndex;
    case nkDomain: return ifobDomain;
    case nkUDF: return ifobUDF;
    case nkRole: return ifobRole;
    case nkGenerator: return ifobGenerator;
    case nkException: return ifobException;
    case nkBlobFilter: return ifobBlobFilter;
    case nkJournal: return ifobJournal;
    case nkEmbeddedUser: return ifobEmbeddedUser;
    case nkCollation: return ifobCollation;
    case nkPackage: return ifobPackage;
    default: return -1;
    }
}

QString OneLine(QString text)
{
    // The pair goes first so that a Windows line end becomes one space: "a\r\nb" gives "a b",
    // where replacing the characters singly would give two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

// The objects of a kind's collection that are not system objects, loaded when they are due
// (read on the caller's thread).
QList<TPrintObject> ReadObjects(TIFDatabase* database, int kind)
{
    QList<TPrintObject> objects;
    TRefreshableMetaCollection* collection = database->GetObjectCollection(ModelKind(kind));
    if (!collection)
        return objects;
    // Has to come before Count(), or the loop could run over an outdated collection.
    collection->CheckRefresh();
    for (int32_t i = 0; i < collection->Count(); ++i) {
        QObject* item = collection->GetItem(i);
        // A collection may hold light list entries or full meta objects. Both end up as the same
        // TPrintObject, and items of neither class are passed over.
        if (auto* entry = qobject_cast<TIFListItem*>(item)) {
            if (!entry->System)
                objects << TPrintObject{QString::fromUtf8(entry->GetName()), kind, OneLine(entry->Comment), 0};
        } else if (auto* object = qobject_cast<TMetaObject*>(item)) {
            if (!object->GetSystem())
                objects << TPrintObject{QString::fromUtf8(object->GetName()), kind, OneLine(object->GetCommentText()), 0};
        }
    }
    return objects;
}

} // namespace

// Derived once from the button table, so adding a row there also offers the kind here, in the same
// order.
const QList<int>& TfmIBPrintMetadata::OfferedKinds()
{
    static const QList<int> kinds = KindsOf(KindButtons);
    return kinds;
}

// The ampersand marks the shortcut letter and is removed: "Tri&ggers" gives "Triggers". A kind
// without a button gives an empty string.
QString TfmIBPrintMetadata::KindButtonCaption(int kind)
{
    for (const TKindButton& button : KindButtons)
        if (button.Kind == kind)
            return QString::fromLatin1(button.Caption).remove(QLatin1Char('&'));
    return {};
}

TfmIBPrintMetadata::TfmIBPrintMetadata(QWidget* parent) : TfmBasePrintMetadata(parent)
{
    setObjectName(QStringLiteral("fmIBPrintMetadata"));
    resize(900, 620);
    auto* chooser = new QWidget(ClientPanel());
    auto* chooserRow = Unpadded(new QHBoxLayout(chooser));
    auto* combo = new TDatabaseCombo(chooser);
    cbDatabase = combo;
    cbDatabase->setObjectName(QStringLiteral("cbDatabase"));
    cbDatabase->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* label = new QLabel(QStringLiteral("&Database"), chooser);
    label->setBuddy(cbDatabase);
    chooserRow->addWidget(label);
    chooserRow->addWidget(cbDatabase, 1);
    if (auto* layout = qobject_cast<QBoxLayout*>(ClientPanel()->layout()))
        layout->insertWidget(0, chooser);
    combo->OnPopup = [this] { FillDatabases(); };
    // The activated signal comes from the user's choice, not from the refilling in
    // FillDatabases(). An entry whose database has since been destroyed reads as null through its
    // QPointer. In that case, or while a report is being built, the refill puts the selection back
    // on the window's own database.
    connect(cbDatabase, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < FDatabases.size() && FDatabases.at(index) && !Building())
            SetDatabase(FDatabases.at(index));
        else
            FillDatabases();
    });
    // Must precede UpdateTitles() below, which ends in UpdateReportActions() and uses the actions
    // without testing them for null.
    BuildActions(ToolRow());

    FWaiting = new TWaitingFrame(ClientPanel());
    FWaiting->SetCancelVisible(true);
    FWaiting->OnCancel = [this](TWaitingFrame*) { CancelReport(); };
    UpdateCategoryBoxes();
    UpdateTitles();
}

TfmIBPrintMetadata::~TfmIBPrintMetadata()
{
    // Asks a running job to stop before the members, FJob among them, are destroyed.
    CancelReport();
}

void TfmIBPrintMetadata::BuildActions(QWidget* toolRow)
{
    // Two rows of buttons: Show All and the kinds, then Preview and Print.
    auto* row = Unpadded(new QGridLayout(toolRow));
    row->setSpacing(2);
    constexpr int PerRow = 10;
    int placed = 0;
    TNavBarGroup* objects = NavBar()->AddGroup(QStringLiteral("ngObjects"), QStringLiteral("Objects"));
    TNavBarGroup* general = NavBar()->AddGroup(QStringLiteral("ngGeneral"), QStringLiteral("General"));
    // Makes one command with its tool button and navigation item. The button takes its enabled
    // state from the action, so later code only has to switch the action.
    const auto add = [&](const char* name, const QString& caption, const QString& hint, const QString& nav,
                         TNavBarGroup* group, const std::function<void()>& run) {
        TAction* action = ObjectActions()->Add(QLatin1String(name), caption);
        action->setToolTip(hint);
        action->OnExecute = [run](TAction*) { run(); };
        auto* tool = new QToolButton(toolRow);
        // Skips the leading "a" of the action's name: "aShowViews" gives "bbShowViews" here and
        // "nbiShowViews" below.
        tool->setObjectName(QStringLiteral("bb") + QLatin1String(name + 1));
        tool->setDefaultAction(action);
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tool->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Show All, 16 kinds and three report commands make 20 buttons, which fill two rows of
        // ten. Generators, for example, has placed = 10 and so starts the second row at column 0.
        // A further kind would open a third row.
        row->addWidget(tool, placed / PerRow, placed % PerRow);
        ++placed;
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + QLatin1String(name + 1), nav);
        SetNavBarItemAction(item, action);
        group->AddLink(item);
        return action;
    };
    aShowAll = add("aShowAll", QStringLiteral("Show All"), QStringLiteral("Show All"), QStringLiteral("Show All"),
                   objects, [this] { ShowObjects(ShowAllKinds); });
    for (const TKindButton& k : KindButtons) {
        const QString caption = QLatin1String(k.Caption);
        const QString nav = k.NavCaption ? QLatin1String(k.NavCaption) : QString(caption).remove(QLatin1Char('&'));
        // Copied so that each handler keeps its own kind after the loop has moved on.
        const int kind = k.Kind;
        FKindActions << qMakePair(kind, add(k.Name, caption, QLatin1String(k.Hint), nav, objects,
                                            [this, kind] { ShowObjects(kind); }));
    }
    aPreview = add("aPreview", QStringLiteral("Preview"), QStringLiteral("Preview"), QStringLiteral("Preview"),
                   general, [this] { StartReport(true); });
    aPrint = add("aPrint", QStringLiteral("Print"), QStringLiteral("Print"), QStringLiteral("Print"), general,
                 [this] { StartReport(false); });
    aCancelReport = add("aCancelReport", QStringLiteral("Cancel"), QStringLiteral("Cancel Report Building"),
                        QStringLiteral("Cancel"), general, [this] { CancelReport(); });
    aCancelReport->setEnabled(false);
}

// Gives null for a kind that has no button.
TAction* TfmIBPrintMetadata::KindAction(int kind) const
{
    for (const auto& [k, action] : FKindActions)
        if (k == kind)
            return action;
    return nullptr;
}

// Null when the window has no database or one of another class, so callers test the result first.
TIFDatabase* TfmIBPrintMetadata::Database() const
{
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

void TfmIBPrintMetadata::FillDatabases()
{
    if (!cbDatabase)
        return;
    // Clearing and reselecting would otherwise send change signals for a choice the user did not
    // make.
    const QSignalBlocker block(cbDatabase);
    cbDatabase->clear();
    FDatabases.clear();
    // The hook may be unset; the list is then empty and the window's own database is added further
    // down.
    const QList<TMetaDatabase*> registered = ChildWindowHooks().RegisteredDatabases
                                                 ? ChildWindowHooks().RegisteredDatabases()
                                                 : QList<TMetaDatabase*>();
    // FDatabases and the combo's items are filled in step, because the activated handler uses the
    // combo's index to look up the database. The window's own database stays listed even when it
    // is disconnected.
    for (TMetaDatabase* database : registered)
        if (qobject_cast<TIFDatabase*>(database) &&
            (database->GetConnected() || database == GetDatabase())) {
            FDatabases << database;
            cbDatabase->addItem(QStringLiteral("%1 [%2]").arg(
                QString::fromUtf8(database->GetAlias()), QString::fromUtf8(database->GetName())));
        }
    if (GetDatabase() && !registered.contains(GetDatabase())) {
        FDatabases << GetDatabase();
        cbDatabase->addItem(QString::fromUtf8(GetDatabase()->GetAlias()));
    }
    // With no matching entry indexOf() gives -1, which leaves the combo without a selection.
    cbDatabase->setCurrentIndex(int(FDatabases.indexOf(QPointer<TMetaDatabase>(GetDatabase()))));
}

void TfmIBPrintMetadata::SetDatabase(TMetaDatabase* database)
{
    // Compared before the base class takes the new database; afterwards the two would no longer
    // differ.
    const bool changed = !SameDatabase(GetDatabase(), database);
    TfmBaseDBDependTool::SetDatabase(database);
    FillDatabases();
    // Setting the same database again keeps the objects already chosen. A real change drops them,
    // as they name objects of the former database.
    if (changed) {
        FPrintObjects.clear();
        FAvailable.clear();
        FillAvailable({});
        FillPrintList();
        // ShowObjects() would connect a disconnected database, so the first listing is made only
        // when a connection is already there.
        if (TIFDatabase* db = Database(); db && db->GetConnected())
            ShowObjects(StartKind());
    }
}

int TfmIBPrintMetadata::StartKind()
{
    // The kind of the explorer's selected node of this database; a folder names the kind
    // of its objects.
    int selected = nkNone;
    if (IExplorerWindow* explorer = GetExplorerWindow(); explorer && explorer->SelectedDatabase() &&
                                                           SameDatabase(explorer->SelectedDatabase(), GetDatabase()))
        selected = explorer->SelectedNodeKind();
    // A node kind that is not offered is looked up as an image index, which turns a folder into
    // the kind of its objects. The result is tested again below, since it may be a kind that is
    // not offered or does not exist on this database.
    if (selected != nkNone && !OfferedKinds().contains(selected))
        selected = GetObjectKindByImageIndex(selected);
    if (!OfferedKinds().contains(selected) || !KindExists(selected))
        selected = nkTable;
    return selected;
}

void TfmIBPrintMetadata::Print()
{
    StartReport(false);
}

// Some kinds depend on the server's version, embedded users on their being enabled, and the rest
// on the model having a collection for them. Without a database no kind exists.
bool TfmIBPrintMetadata::KindExists(int kind)
{
    TIFDatabase* db = Database();
    if (!db)
        return false;
    switch (kind) {
    case nkDBTrigger:
    case nkCollation: return db->IsFirebird21Capable();
    case nkFunction:
    case nkPackage: return db->IsFirebird3Capable();
    case nkJournal: return db->IsInterBase8OrLater();
    case nkEmbeddedUser: return db->GetEUAStatus() == TIFDatabase::ifeuaEnabled;
    // The sign is tested first so that -1 is never passed on as a collection kind.
    default: return ModelKind(kind) >= 0 && db->GetObjectCollection(ModelKind(kind)) != nullptr;
    }
}

void TfmIBPrintMetadata::ShowObjects(int kind)
{
    TIFDatabase* db = Database();
    if (!db)
        return;
    QList<int> kinds;
    if (kind == ShowAllKinds) {
        // Show All skips missing kinds silently, while asking for a single missing kind gives a
        // message and leaves the current list as it was.
        for (int k : OfferedKinds())
            if (KindExists(k))
                kinds << k;
    } else if (!KindExists(kind)) {
        InformationMessage(QStringLiteral("Not allowed object type!"));
        return;
    } else {
        kinds << kind;
    }
    QList<TPrintObject> objects;
    QString error;
    try {
        // The work writes to objects and error by reference, so it has to be over when
        // RunModelWork() returns; both are read straight afterwards.
        RunModelWork(
            db,
            [&] {
                // The window may hold a disconnected database, which is connected here on demand.
                // An exception from this step skips all kinds and ends in the outer handler.
                if (!db->GetConnected()) {
                    db->RaiseConnectErrors = true;
                    db->Connect();
                }
                for (int k : kinds) {
                    // The journal is not read from a collection: it is a single entry, listed only
                    // when the database has a journal file name.
                    if (k == nkJournal) {
                        if (!db->JournalFileName().isEmpty())
                            objects << TPrintObject{QStringLiteral("Journal"), k, QString(), 0};
                        continue;
                    }
                    // Caught per kind so that one unreadable kind does not lose the others. If
                    // domains and views both fail, the tables are still listed and the message is
                    // that of the views.
                    try {
                        objects << ReadObjects(db, k);
                    } catch (const std::exception& e) {
                        error = QString::fromUtf8(e.what());
                    }
                }
            },
            {}, this, 300);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty())
        ErrorMessage(error);
    // Set before the calls below, because the titles and category boxes are worked out from the
    // shown kind.
    FShownKind = kind;
    QList<TPrintObject> available;
    // Keeps an object from standing in both lists at once.
    for (const TPrintObject& object : objects)
        if (!IsInPrintList(object.Name, object.Kind))
            available << object;
    FillAvailable(available);
    UpdateTitles();
    UpdateCategoryBoxes();
}

// Twelve objects under Show All read "Available: All objects (12)". The report buttons are
// refreshed here too, as Preview and Print depend on the print list whose size is shown.
void TfmIBPrintMetadata::UpdateTitles()
{
    const QString shown = FShownKind == ShowAllKinds ? QStringLiteral("All objects")
                                                     : TdmIBFastRep::KindPluralCaption(FShownKind);
    laAvailable->setText(QStringLiteral("Available: %1 (%2)").arg(shown).arg(FAvailable.size()));
    laPrint->setText(QStringLiteral("To print (%1)").arg(FPrintObjects.size()));
    UpdateReportActions();
}

// Does nothing while a job runs, when no object is chosen or without a database. Otherwise the new
// job replaces the finished one.
void TfmIBPrintMetadata::StartReport(bool preview)
{
    if ((FJob && FJob->Running()) || FPrintObjects.isEmpty() || !Database())
        return;
    auto module = std::make_unique<TdmIBFastRep>();
    module->SetPaperSize(ReportPaperSize());
    // The objects have to be added before the module is moved into the job, after which the local
    // pointer is empty.
    AddObjectsTo(*module);
    FJob = std::make_unique<TMetadataReportJob>(std::move(module), Database());
    // Connected before Start() so that the end of even a very short job is not missed.
    connect(FJob.get(), &TMetadataReportJob::Finished, this, [this, preview](bool made) { JobFinished(made, preview); });
    FWaiting->ShowWaiting(QStringLiteral("Preparing the report..."));
    FJob->Start();
    UpdateReportActions();
}

void TfmIBPrintMetadata::UpdateReportActions()
{
    // Preview and Print with chosen objects while idle; Cancel while building.
    const bool building = Building();
    aPreview->setEnabled(!FPrintObjects.isEmpty() && !building);
    aPrint->setEnabled(aPreview->isEnabled());
    aCancelReport->setEnabled(building);
}

// A finished job stays in FJob, so its presence alone does not mean that a report is being built.
bool TfmIBPrintMetadata::Building() const
{
    return FJob && FJob->Running();
}

bool TfmIBPrintMetadata::CanHaveOption(int kind, int bit) const
{
    // The two arguments change places in this call. Both are plain integers, so the compiler would
    // not notice a mix-up.
    return TdmIBFastRep::CategoryApplies(bit, kind);
}

uint16_t TfmIBPrintMetadata::DefaultOptions(int kind) const
{
    return TdmIBFastRep::DefaultFlags(kind);
}

QString TfmIBPrintMetadata::KindCaption(int kind) const
{
    return TdmIBFastRep::KindCaption(kind);
}

// Show All has no boxes of its own: ShowAllKinds is not an offered kind, so it uses those of
// tables.
int TfmIBPrintMetadata::BoxesKind() const
{
    return OfferedKinds().contains(FShownKind) ? FShownKind : int(nkTable);
}

// Does nothing when no job has been started. The job object is kept, since JobFinished() still
// asks it whether it was cancelled.
void TfmIBPrintMetadata::CancelReport()
{
    if (FJob)
        FJob->Cancel();
}

// The waiting frame goes first, so that it does not stay up behind a message. A cancelled job
// gives no messages, and a job that finished with errors can still show its report if one was
// made.
void TfmIBPrintMetadata::JobFinished(bool made, bool preview)
{
    FWaiting->HideWaiting();
    UpdateTitles();
    if (!FJob->WasCancelled())
        ShowReportMessages(FJob->Errors(), FJob->Failure());
    if (made)
        ShowJobReport(FJob.get(), preview, this);
}

} // namespace harlock
