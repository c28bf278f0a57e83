#include "objeditors/NewObjectF.h"

#include "explorer/DBExplorerF.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "sqleditor/dnTitlePanel.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

constexpr int KindRole = Qt::UserRole + 1;

TfmDBExplorer* Explorer()
{
    return dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
}

// The kind's picture at the list's large size.
QIcon LargeIcon(int32_t nodeKind)
{
    TdmImages* images = dmImages();
    if (!images || !images->ImageList || nodeKind < 0 || nodeKind >= images->ImageList->Count())
        return {};
    return QIcon(images->ImageList->Pixmap(nodeKind).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QIcon SmallIcon(int32_t nodeKind)
{
    TdmImages* images = dmImages();
    return images && images->ImageList && nodeKind < images->ImageList->Count()
               ? QIcon(images->ImageList->Pixmap(nodeKind))
               : QIcon();
}

} // namespace

TfmNewObject::TfmNewObject(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmNewObject"));
    setWindowTitle(Loc("sCreateNewObject", "Create New Object"));
    HelpContext = 5100;
    resize(323, 323);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    laDatabase = Named("laDatabase", new QLabel(Loc("sDatabaseLabel", "&Database"), this));
    cbDatabase = Named("cbDatabase", new QComboBox(this));
    laDatabase->setBuddy(cbDatabase);
    box->addWidget(laDatabase);
    box->addWidget(cbDatabase);
    tpSelectType = new TTitlePanel(this, QStringLiteral("tpSelectType"));
    tpSelectType->SetTitle(Loc("sSelectTypeOfObject", "Select the type of object to create"));
    box->addWidget(tpSelectType);
    lvNew = Named("lvNew", new QListWidget(this));
    lvNew->setViewMode(QListView::IconMode);
    lvNew->setIconSize(QSize(32, 32));
    lvNew->setGridSize(QSize(96, 64));
    lvNew->setResizeMode(QListView::Adjust);
    lvNew->setMovement(QListView::Static);
    lvNew->setWordWrap(true);
    lvNew->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvNew->installEventFilter(this);
    box->addWidget(lvNew, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    box->addWidget(line);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    box->addWidget(frmOkCancel);
    connect(lvNew, &QListWidget::itemDoubleClicked, this, [this] { lvNewDblClick(); });
    connect(cbDatabase, &QComboBox::activated, this, [this] { cbDatabasePropertiesCloseUp(); });

    // The connected databases, as the explorer lists them; none on the projects tree.
    TfmDBExplorer* explorer = Explorer();
    const bool projects = explorer && explorer->GetActiveTree() && explorer->GetActiveTree() != static_cast<QWidget*>(explorer->MainTree());
    if (explorer && !projects)
        for (TManagerDatabase* database : explorer->RegisteredDatabases())
            if (database && database->GetConnected())
                cbDatabase->addItem(SmallIcon(nkConnectedDatabase), QString::fromUtf8(database->GetAlias()),
                                    QVariant::fromValue(static_cast<QObject*>(database)));
    lvNew->setFocus();
}

void TfmNewObject::SetDatabase(TMetaDatabase* database)
{
    FDatabase = database;
    if (database) {
        const QSignalBlocker block(cbDatabase);
        cbDatabase->setCurrentIndex(cbDatabase->findData(QVariant::fromValue(static_cast<QObject*>(database))));
    } else if (cbDatabase->count() > 0) {
        const QSignalBlocker block(cbDatabase);
        cbDatabase->setCurrentIndex(0);
        FDatabase = qobject_cast<TMetaDatabase*>(cbDatabase->itemData(0).value<QObject*>());
    }
    lvNew->setUpdatesEnabled(false);
    const int remembered = std::max(0, lvNew->currentRow());
    lvNew->clear();
    if (FDatabase) {
        FillKinds();
        if (lvNew->count() > 0)
            lvNew->setCurrentRow(remembered < lvNew->count() ? remembered : 0);
    }
    lvNew->setUpdatesEnabled(true);
}

int32_t TfmNewObject::GetSelectedKind() const
{
    QListWidgetItem* item = lvNew->currentItem();
    return item && item->isSelected() ? item->data(KindRole).toInt() : -1;
}

void TfmNewObject::FillKinds()
{
    IServerKind* server = GetServerKind();
    if (!server || !FDatabase)
        return;
    QList<int32_t> kinds;
    server->ListNodeKinds(FDatabase, kinds, false);
    for (int32_t kind : kinds)
        AddKind(GetObjectKindGroup(kind));
    AddKind(ogReports);
}

QListWidgetItem* TfmNewObject::AddKind(int32_t kind)
{
    if (kind < 0)
        return nullptr;
    IServerKind* server = GetServerKind();
    const int32_t nodeKind = GetObjectKindImage(kind);
    auto* item = new QListWidgetItem(LargeIcon(nodeKind), server ? server->GetKindCaption(nodeKind) : QString(), lvNew);
    item->setData(KindRole, kind);
    return item;
}

void TfmNewObject::cbDatabasePropertiesCloseUp()
{
    SetDatabase(qobject_cast<TMetaDatabase*>(cbDatabase->currentData().value<QObject*>()));
}

void TfmNewObject::lvNewDblClick()
{
    if (lvNew->currentItem())
        frmOkCancel->buOK->click();
}

bool TfmNewObject::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvNew && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            frmOkCancel->buOK->click();
            return true;
        }
    }
    return TfmDialog::eventFilter(watched, event);
}

TfmIBNewObject::TfmIBNewObject(QWidget* parent) : TfmNewObject(parent)
{
    setObjectName(QStringLiteral("fmIBNewObject"));
}

QListWidgetItem* TfmIBNewObject::AddKind(int32_t kind)
{
    if (kind == ogEmbeddedUsers) {
        auto* database = qobject_cast<TIFDatabase*>(FDatabase.data());
        if (!database || !database->SupportsEUA() || database->GetEUAStatus() != 2)
            return nullptr;
    }
    return TfmNewObject::AddKind(kind);
}

void ShowNewObjectDialog(TMetaDatabase* database)
{
    auto dialog = std::unique_ptr<TfmIBNewObject>(CreateForm<TfmIBNewObject>(GetMainForm()));
    dialog->SetDatabase(database);
    if (dialog->exec() != QDialog::Accepted)
        return;
    const int32_t kind = dialog->GetSelectedKind();
    TMetaDatabase* chosen = dialog->Database();
    if (kind < 0 || !chosen)
        return;
    if (TfmDBExplorer* explorer = Explorer())
        explorer->NewObject(chosen, GetObjectKindImage(kind), -1, {}, -1);
}

void InstallNewObjectDialog()
{
    RegisterFormCreator(creators::kNewObject, [](TOwnerRequest&) -> QObject* {
        ShowNewObjectDialog(dmGlobal() ? dmGlobal()->GetCurrentDatabase() : nullptr);
        return nullptr;
    });
}

} // namespace harlock
