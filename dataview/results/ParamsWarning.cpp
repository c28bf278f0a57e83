/*
 * Finds the procedures, triggers and views that depend on an object, lists them in a modal dialog
 * and, on Compile, appends their change scripts to a compile sequence. ShowParamsWarning drives
 * the order: database, fill, sequence, then the modal run, whose done() collects the scripts while
 * the dialog is still open. The fill gets dependency pairs from a worker and walks them
 * recursively from the changed object. FListed, kept in the order of the tree rows, carries the
 * result on to the script step. Database and sequence are plain borrowed pointers, so both have to
 * outlive the dialog.
 */
#include "dataview/results/ParamsWarning.h"

#include "ibmodel/IBAllDependencies.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBRefreshRunner.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/ImagesDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace harlock {

namespace {

// Views too: a view over a procedure whose parameters changed fails every select
// ("message length error") until it is compiled again.
bool IsRecompiledType(int type)
{
    return type == ifobProcedure || type == ifobTrigger || type == ifobDBTrigger || type == ifobView;
}

// Null when there are no settings or no tool options. The callers then leave the box at its
// unchecked default and store nothing.
TIBStoredProcOptions* StoredProcOptions()
{
    TIBAppSettings* settings = GetAppSettings();
    TIBToolOptions* tools = settings ? settings->GetToolOptions() : nullptr;
    return tools ? tools->GetObjEditors()->GetStoredProc() : nullptr;
}

} // namespace

TfmParamsWarning::TfmParamsWarning(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmParamsWarning"));
    setWindowTitle(tr("Dependent objects"));
    HelpContext = 14;
    resize(460, 360);
    auto* box = new QVBoxLayout(this);
    laInfo = new QLabel(tr("One or more dependent objects were found. Do not forget to correct the appropriate "
                           "references in procedures or triggers listed below."),
                        this);
    laInfo->setObjectName(QStringLiteral("laInfo"));
    laInfo->setWordWrap(true);
    box->addWidget(laInfo);
    chRecompile = new QCheckBox(tr("Recompile dependencies"), this);
    chRecompile->setObjectName(QStringLiteral("chRecompile"));
    if (TIBStoredProcOptions* options = StoredProcOptions())
        chRecompile->setChecked(options->RecompileDepends);
    box->addWidget(chRecompile);
    tlObjects = new TcxTreeList(this, QStringLiteral("tlObjects"));
    tlObjectsProcTrigger = tlObjects->CreateColumn(tr("Procedure/Trigger"), QStringLiteral("tlObjectsProcTrigger"));
    tlObjects->setRootIsDecorated(false);
    tlObjects->SetEditing(false);
    tlObjects->setSortingEnabled(false);
    tlObjects->header()->setStretchLastSection(true);
    if (TdmImages* images = dmImages())
        tlObjects->SetImages(images->ImageList);
    box->addWidget(tlObjects, 1);
    auto* row = new QHBoxLayout;
    buCopy = new QPushButton(tr("C&opy list to clipboard"), this);
    buCopy->setObjectName(QStringLiteral("buCopy"));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter could then copy
    // the list instead of compiling.
    buCopy->setAutoDefault(false);
    connect(buCopy, &QPushButton::clicked, this, [this] { CopyList(); });
    row->addWidget(buCopy);
    row->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    frmOkCancel->buOK->setText(tr("Co&mpile"));
    row->addWidget(frmOkCancel);
    box->addLayout(row);
}

// Turns what the worker read into pairs and hands them to the other overload. With no database, or
// after a cancelled read, the pairs are empty and so is the list.
void TfmParamsWarning::FillDependents(const QString& objectName)
{
    QList<TParamsDependency> dependencies;
    if (FDatabase) {
        TIFDatabase* database = FDatabase;
        // Atomic because the cancel callback sets it while the running read polls it through
        // progress.Step.
        std::atomic<bool> stop{false};
        QList<TIFDependencyEntry> dependents, dependedOn;
        TIFDependencyProgress progress;
        progress.Start = [](int) {};
        progress.Step = [&stop] { return stop.load(); };
        // Read in a worker: the dialog waits painting, with Cancel.
        const bool finished = RunModelWork(
            database, [&] { GetAllDependencies(database, dependents, dependedOn, false, false, progress); },
            [&stop] { stop = true; }, this, 300, tr("Reading dependencies..."));
        // The two lists run in parallel: entry i of dependents depends on entry i of dependedOn.
        // The loop stops at the shorter one, and a cancelled read contributes no pairs at all.
        if (finished)
            for (qsizetype i = 0; i < dependents.size() && i < dependedOn.size(); ++i)
                dependencies.push_back({dependedOn[i].Name, dependents[i].Name, dependents[i].Kind});
    }
    FillDependents(objectName, dependencies);
}

// Clears the tree and FListed together, as both are filled row by row in AddDependents and have to
// match.
void TfmParamsWarning::FillDependents(const QString& objectName, const QList<TParamsDependency>& dependencies)
{
    tlObjects->BeginUpdate();
    tlObjects->Clear();
    FListed.clear();
    QSet<QString> visited;
    AddDependents(objectName, dependencies, visited);
    tlObjects->EndUpdate();
    FObjectName = objectName;
    FCount = tlObjects->Count();
}

// Depth-first walk that scans the whole pair list for each object reached. Example: B depends on
// A, C on B and A on C, all procedures. Starting at A, B is listed, then C; the step from C back
// to A finds A in visited and ends, so the list is B, C.
void TfmParamsWarning::AddDependents(const QString& name, const QList<TParamsDependency>& dependencies,
                                     QSet<QString>& visited)
{
    // Every object once: a cycle of dependents ends at an object already listed.
    visited.insert(name);
    for (const TParamsDependency& d : dependencies) {
        // A procedure that calls itself is left out here. A dependent of another type is not
        // walked through either, so objects reachable only by way of it do not appear.
        if (d.DependedOn != name || !IsRecompiledType(d.DependentType) || d.Dependent == name)
            continue;
        const QString key = QString::number(d.DependentType) + QLatin1Char(':') + d.Dependent;
        if (visited.contains(key) || visited.contains(d.Dependent))
            continue;
        visited.insert(key);
        TcxTreeListNode* node = tlObjects->Add();
        // The bare name stands in when there is no database or no path comes back, so a row is not
        // left blank.
        const QString path = FDatabase ? GetObjectExplorerPath(FDatabase, d.Dependent, d.DependentType) : d.Dependent;
        node->SetTexts(0, path.isEmpty() ? d.Dependent : path);
        // The node kind doubles as the index into the image list, for the normal and the selected
        // state alike.
        const int kind = ObjectTypeToNodeKind(TIFDBObject(d.DependentType));
        node->SetImageIndex(kind);
        node->SetSelectedIndex(kind);
        // Appended before the recursion, like the tree node, so an object precedes the dependents
        // found through it in both lists.
        FListed.push_back(d);
        AddDependents(d.Dependent, dependencies, visited);
    }
}

QStringList TfmParamsWarning::ListedTexts() const
{
    QStringList texts;
    for (int i = 0; i < tlObjects->Count(); ++i)
        texts << tlObjects->Items(i)->Texts(0);
    return texts;
}

// Each line ends in CR LF, the last one too: rows A and B give "A\r\nB\r\n".
void TfmParamsWarning::CopyList()
{
    QString text;
    for (const QString& line : ListedTexts())
        text += line + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

bool TfmParamsWarning::AddRecompileStatements()
{
    // With no database or sequence there is nothing to collect; true lets done() close the dialog
    // as usual.
    if (!FDatabase || !FSequence)
        return true;
    TIFDatabase* database = FDatabase;
    const QList<TParamsDependency> listed = FListed;
    QStringList texts;
    // The options are pushed before DisableSetTerm changes them, and the guard pops them on every
    // way out, a cancel or an exception included.
    database->PushDefinitionOptions();
    const auto pop = qScopeGuard([database] { database->PopDefinitionOptions(); });
    database->DisableSetTerm();
    // The texts join the sequence only when all of them were read.
    const bool finished = RunCancellableModelWork(
        database,
        [&] {
            TIFServer* server = GetIFServer();
            for (const TParamsDependency& d : listed) {
                // Polled once per object, so a cancel takes effect between two objects and not in
                // the middle of one.
                if (RefreshCancelRequested())
                    return;
                const int group = GetObjectKindGroup(ObjectTypeToNodeKind(TIFDBObject(d.DependentType)));
                auto* item = server ? qobject_cast<TIFMetaItem*>(server->FindItemByName(group, database, d.Dependent))
                                    : nullptr;
                // Without the server object: the database's own collection of the kind.
                if (!item && !server)
                    if (TRefreshableMetaCollection* c = database->GetObjectCollection(d.DependentType)) {
                        c->CheckRefreshNames();
                        item = qobject_cast<TIFMetaItem*>(c->FindByName(d.Dependent.toUtf8(), -1));
                    }
                // An object gone since the list was made is skipped.
                if (!item)
                    continue;
                // Comes before the marks below, so that the script is made from the refreshed
                // state of the object.
                item->RefreshIfOutdated();
                // Marked as changed, so that its whole text is written again; the
                // marks go afterwards, the object stays as it was read.
                auto* context = qobject_cast<TIFContextMetaItem*>(item);
                if (context)
                    context->SetSourceChanged(true);
                QString text;
                item->AddModification(mkAltered);
                item->GetAlterSQL(text);
                item->ClearModifications(false);
                if (context)
                    context->SetSourceChanged(false);
                // An object with a blank script adds no empty entry to the sequence.
                if (!text.trimmed().isEmpty())
                    texts << text;
            }
        },
        this, 300, tr("Reading dependencies..."));
    if (!finished)
        return false;
    // One sequence entry per script, in list order.
    for (const QString& text : texts)
        FSequence->Add()->SetSQLText(text);
    return true;
}

// QDialog's accept() and reject() both end in done(), which makes this the one place to collect
// scripts before closing. With Cancel, or with the box unchecked, nothing is read.
void TfmParamsWarning::done(int result)
{
    // A cancelled read keeps the dialog open: Compile again, or Cancel.
    if (result == QDialog::Accepted && chRecompile->isChecked() && !AddRecompileStatements())
        return;
    TfmDialog::done(result);
}

bool ShowParamsWarning(const QString& objectName, TIFDatabase* database, TIFCompileSequence* sequence,
                       const std::function<int(TfmParamsWarning*)>& answer)
{
    std::unique_ptr<TfmParamsWarning> dialog(CreateForm<TfmParamsWarning>());
    dialog->SetDatabase(database);
    dialog->FillDependents(objectName);
    if (dialog->Count() == 0)
        return false;
    dialog->SetSequence(sequence);
    int result = QDialog::Rejected;
    if (answer) {
        // done() may return early and leave the result untouched. If the answer is Accepted but
        // the read is cancelled, result() is still the Rejected set here, and the function returns
        // false.
        dialog->setResult(QDialog::Rejected);
        dialog->done(answer(dialog.get()));
        result = dialog->result();
    } else {
        result = dialog->exec();
    }
    if (result != QDialog::Accepted)
        return false;
    // Stored only after Compile; a cancelled dialog leaves the option as it was.
    if (TIBStoredProcOptions* options = StoredProcOptions())
        options->RecompileDepends = dialog->chRecompile->isChecked();
    return true;
}

} // namespace harlock
