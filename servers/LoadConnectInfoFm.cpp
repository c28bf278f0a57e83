/*
 * Offers databases in a popup menu under a tool button and reports the chosen one through a
 * callback. The first click builds the menu and later clicks show the same one, so it keeps the
 * databases, aliases and order of that first build. Its items hold guarded pointers, so the menu
 * may outlive a database it names.
 */
#include "servers/LoadConnectInfoFm.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "servers/BaseServer.h"
#include "servers/IFServerHelpers.h"
#include "servers/KindIcons.h"
#include "settings/IBOptions.h"
#include "shell/GlobalDm.h"
#include "widgets/core/Controls.h"

#include <QFrame>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

constexpr int32_t kDatabaseKind = 0;
constexpr int32_t kHostKind = 11;

bool SortsByAliases()
{
    TIBDBExplorerOptions* options = AppDBExplorerOptions();
    return options && options->SortByAliases;
}

QString HostText(TMetaDatabase* database)
{
    return GetDatabaseDisplayName(qobject_cast<TManagerDatabase*>(database));
}

} // namespace

TLoadConnectInfoFrame::TLoadConnectInfoFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frmLoadConnectInfo"));
    auto* layout = Unpadded(new QVBoxLayout(this));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    buLoadInfo = Named("buLoadInfo", new QToolButton(this));
    buLoadInfo->setText(QStringLiteral("Load Connection Info"));
    buLoadInfo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buLoadInfo->setArrowType(Qt::NoArrow);
    layout->addWidget(buLoadInfo, 0, Qt::AlignLeft);
    connect(buLoadInfo, &QToolButton::clicked, this, &TLoadConnectInfoFrame::buLoadInfoClick);
}

// An existing menu is kept whatever host text a later call brings. If a caller builds the list of
// one host before the first click, the click shows that flat list.
void TLoadConnectInfoFrame::BuildMenu(const QString& hostText)
{
    if (FMenu)
        return;
    // Owned by the window that holds the frame, like the frame's other popups.
    QWidget* owner = window() ? window() : this;
    FMenu = Named("pmLoadInfo", new QMenu(owner));
    QList<TMetaDatabase*> databases = Databases ? Databases() : RegisteredIFDatabases();
    // The sort and AddDatabaseItem dereference each entry, so nulls have to go first.
    databases.removeAll(nullptr);
    // The order ignores case, and equal aliases stay in list order.
    if (SortsByAliases())
        std::stable_sort(databases.begin(), databases.end(), [](TMetaDatabase* a, TMetaDatabase* b) {
            return QString::fromUtf8(a->GetAlias()).compare(QString::fromUtf8(b->GetAlias()),
                                                             Qt::CaseInsensitive) < 0;
        });
    if (!hostText.isEmpty()) {
        for (TMetaDatabase* database : databases)
            if (HostText(database) == hostText)
                AddDatabaseItem(FMenu, database);
        return;
    }
    // The two lists run in parallel: subMenus[i] belongs to hosts[i]. For databases on hosts A, B,
    // A the first two add a sub-menu each and the third finds index 0.
    QList<QString> hosts;
    QList<QMenu*> subMenus;
    for (TMetaDatabase* database : databases) {
        const QString host = HostText(database);
        qsizetype at = hosts.indexOf(host);
        if (at < 0) {
            QMenu* sub = FMenu->addMenu(ObjectKindIcon(kHostKind), host);
            hosts.append(host);
            subMenus.append(sub);
            at = hosts.size() - 1;
        }
        AddDatabaseItem(subMenus[at], database);
    }
}

void TLoadConnectInfoFrame::AddDatabaseItem(QMenu* menu, TMetaDatabase* database)
{
    QAction* item = menu->addAction(ObjectKindIcon(kDatabaseKind),
                                    QStringLiteral("%1 [%2]").arg(QString::fromUtf8(database->GetAlias()),
                                                                  QString::fromUtf8(database->GetName())));
    // If the database is deleted, the pointer turns null and the click does nothing. The frame is
    // the connection's context, so the connection ends with the frame although the window owns the
    // menu.
    QPointer<TMetaDatabase> chosen(database);
    connect(item, &QAction::triggered, this, [this, chosen] {
        if (chosen && OnSelectDatabase)
            OnSelectDatabase(this, chosen);
    });
}

void TLoadConnectInfoFrame::buLoadInfoClick()
{
    BuildMenu();
    if (FMenu)
        FMenu->popup(buLoadInfo->mapToGlobal(QPoint(0, buLoadInfo->height())));
}

} // namespace harlock
