/*
 * Runs a query builder frame in a modal dialog and hands the edited text back to the caller.
 * Execute keeps the database and text, PrepareShow loads them into the frame and the object list,
 * and the dialog runs until done settles the transaction. The text leaves only with mrOk, which
 * done can also set when a cancelled dialog is answered with Yes. SQLText stays as it came in, so
 * done can tell whether anything changed.
 */
#include "querybuilder/BaseModalSQLBuilderF.h"

#include "ibmodel/IBProcedures.h"
#include "metamodel/servers/ServerKind.h"
#include "querybuilder/IBQueryBuilderFm.h"
#include "querybuilder/QBObjectTree.h"
#include "querybuilder/QBWindow.h"
#include "servers/ObjectListController.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace harlock {

std::function<void(TfmBaseModalSQLBuilder*)>& TfmBaseModalSQLBuilder::ShowModalHook()
{
    // Created on first use and returned by reference, so a caller can set or clear it; an empty
    // function means the normal modal loop.
    static std::function<void(TfmBaseModalSQLBuilder*)> hook;
    return hook;
}

TfmBaseModalSQLBuilder::TfmBaseModalSQLBuilder(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmModalSQLBuilder"));
    setWindowTitle(tr("Visual Query Builder"));
    resize(760, 562);
    auto* layout = Unpadded(new QVBoxLayout(this));
    spObjectPanelSplitter = Named("spObjectPanelSplitter", new QSplitter(Qt::Horizontal, this));
    layout->addWidget(spObjectPanelSplitter, 1);
    Frame = new TIBQueryBuilderFrame(spObjectPanelSplitter);
    Frame->InDialog = true;
    Frame->Builder()->SetOnlySelect(true);
    tlObjects = new TQBObjectTree(spObjectPanelSplitter);
    spObjectPanelSplitter->addWidget(Frame);
    spObjectPanelSplitter->addWidget(tlObjects);
    spObjectPanelSplitter->setStretchFactor(0, 1);
    spObjectPanelSplitter->setSizes({570, 182});
    connect(tlObjects, &QTreeWidget::itemDoubleClicked, this,
            [this] { Frame->QueryBuilderDragDrop(tlObjects, -1, -1); });

    auto* bottom = Named("paModalPanel", new QWidget(this));
    bottom->setFixedHeight(41);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(10, 8, 8, 8);
    auto button = [&](const char* name, const QString& text, const QString& hint,
                      std::function<void()> run) {
        auto* b = Named(name, new QPushButton(text, bottom));
        b->setToolTip(hint);
        connect(b, &QPushButton::clicked, this, std::move(run));
        row->addWidget(b);
        return b;
    };
    // Copied into the button handlers, which outlive this constructor. From page kind 1, Load
    // moves to page 0 while Clear and Save stay; from kind 2 all three move to 0.
    auto toEditFrom = [this](bool fromBuilderToo) {
        const int kind = Frame->GetActivePageKind();
        if (kind == 2 || (fromBuilderToo && kind == 1))
            Frame->SetActivePageKind(0);
    };
    bClearQuery = button("bClearQuery", tr("Clear"), tr("Clear query"), [this, toEditFrom] {
        toEditFrom(false);
        Frame->aClearQuery->trigger();
    });
    bRunQuery = button("bRunQuery", tr("Execute"), tr("Execute query"), [this] {
        // An exception must not pass through a Qt signal, so a failed run ends here in a message.
        try {
            Frame->RunQuery();
        } catch (const Exception& e) {
            ErrorMessage(e.Message());
        }
    });
    bLoadQuery = button("bLoadQuery", tr("Load"), tr("Load query"), [this, toEditFrom] {
        toEditFrom(true);
        Frame->aLoadSQL->trigger();
    });
    bSaveQuery = button("bSaveQuery", tr("Save"), tr("Save query"), [this, toEditFrom] {
        toEditFrom(false);
        Frame->aSaveSQL->trigger();
    });
    row->addStretch(1);
    OkCancelFrame = new TOkCancelFrame(bottom);
    // With both flags off, Enter typed in the dialog does not press OK.
    OkCancelFrame->buOK->setDefault(false);
    OkCancelFrame->buOK->setAutoDefault(false);
    row->addWidget(OkCancelFrame);
    layout->addWidget(bottom);

    FBars = new TBarManager(this, QStringLiteral("bm"));
    pmView = new TBarPopupMenu(FBars, QStringLiteral("pmView"));
    FObjectList = std::make_unique<TObjectListController>(tlObjects, pmView);
    FObjectList->OnFilter = [this](TObjectListController*, TMetaObject* object, bool& accept) {
        accept = CanShowObject(object);
    };
    AddStoredValue(QStringLiteral("SortOrder"), DefaultSortOrder);
    AddStoredValue(QStringLiteral("ListAsTree"), false);
}

TfmBaseModalSQLBuilder::~TfmBaseModalSQLBuilder()
{
    // The controller goes first, while the tree and menu it was built on still exist.
    FObjectList.reset();
}

bool TfmBaseModalSQLBuilder::CanShowObject(TMetaObject* object) const
{
    // Only a TMetaItem can be hidden; other objects, or a missing server kind, are let through.
    auto* item = qobject_cast<TMetaItem*>(object);
    IServerKind* kind = GetServerKind();
    return !item || !kind || kind->IsItemVisible(item);
}

void TfmBaseModalSQLBuilder::PrepareShow()
{
    Frame->ApplyOptions();
    // Set again after ApplyOptions, so select-only holds whatever the options put there.
    Frame->Builder()->SetOnlySelect(true);
    // Must precede SetDatabase, so that no restored contents compete with the caller's text.
    Frame->SetSuppressRestore(true);
    Frame->SetDatabase(Database);
    Frame->SetSQLText(SQLText);
    bool ok = false;
    // A stored value that is not a number falls back to DefaultSortOrder, 5.
    const int sort = StoredValue(QStringLiteral("SortOrder")).toInt(&ok);
    FObjectList->SetSortType(uint8_t(ok ? sort : DefaultSortOrder));
    FObjectList->SetShowAsTree(StoredValue(QStringLiteral("ListAsTree")).toBool());
    FObjectList->ClearKinds();
    for (int32_t kind : {2, 28, 26})
        FObjectList->AddKind(kind);
    FObjectList->SetDatabase(Database);
}

bool TfmBaseModalSQLBuilder::Execute(TMetaDatabase* database, QString& text)
{
    Database = database;
    SQLText = text;
    PrepareShow();
    int result = mrCancel;
    if (ShowModalHook()) {
        ShowModalHook()(this);
        // The hook returns nothing, so the outcome is read from the dialog, where done left it.
        result = this->result();
    } else {
        result = exec();
    }
    if (result != mrOk)
        return false;
    text = Frame->GetSQLText();
    return true;
}

void TfmBaseModalSQLBuilder::StoreModes()
{
    SetStoredValue(QStringLiteral("SortOrder"), int(FObjectList->SortType()));
    SetStoredValue(QStringLiteral("ListAsTree"), FObjectList->ShowAsTree());
}

void TfmBaseModalSQLBuilder::done(int result)
{
    if (FClosed)
        return;
    // An unchanged text closes without a question. Cancel returns before anything is touched, so
    // the dialog stays open; No keeps the original result.
    if (result != mrOk && Frame->GetSQLText() != SQLText) {
        const QString question = tr("Save changes?");
        const int answer = OnAskSaveChanges ? OnAskSaveChanges(question) : ConfirmYesNoCancel(question);
        if (answer == mrCancel)
            return;
        if (answer == mrYes)
            result = mrOk;
    }
    // The run ends before its transaction does.
    Frame->CancelRunAndWait();
    // A failed commit or rollback is reported, but the dialog still closes with the same result.
    try {
        if (result == mrOk)
            Frame->Commit();
        else
            Frame->Rollback();
    } catch (const Exception& e) {
        ErrorMessage(e.Message());
    }
    // Set before the base call, so a nested or repeated done returns at once.
    FClosed = true;
    StoreModes();
    TfmDialog::done(result);
}

} // namespace harlock
