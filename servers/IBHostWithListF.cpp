#include "servers/IBHostWithListF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "servers/BaseServer.h"
#include "servers/IFServer.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QVBoxLayout>

namespace harlock {

namespace {

QString HostText(TIFHost* host)
{
    return FormatHostName(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                          int32_t(host->GetConnectionType()));
}

} // namespace

TfmIBHostWithList::TfmIBHostWithList(QWidget* parent) : TfmBaseChildWithNavBar(parent)
{
    resize(640, 420);
    setWindowTitle(QStringLiteral("Server Properties"));
    auto action = [this](const char* name, const QString& caption, int image,
                         std::function<void()> run) {
        TAction* a = ObjectActions()->Add(QString::fromLatin1(name), caption);
        a->SetCategory(QStringLiteral("Object"));
        a->SetHint(caption);
        a->SetImageIndex(image);
        a->OnExecute = [run = std::move(run)](TAction*) { run(); };
        return a;
    };
    aRefresh = action("aRefresh", QStringLiteral("Refresh"), 34, [this] {
        StartWait();
        try {
            RefreshData();
        } catch (const std::exception& error) {
            if (const auto& show = ServerUIHooks().ErrorMessage)
                show(QString::fromUtf8(error.what()), {});
        }
        StopWait();
        ObjectActionsUpdate();
    });
    aAdd = action("aAdd", QStringLiteral("Add"), 192, [this] {
        AddItem();
        ObjectActionsUpdate();
    });
    aEdit = action("aEdit", QStringLiteral("Edit"), -1, [this] {
        EditItem();
        ObjectActionsUpdate();
    });
    aDelete = action("aDelete", QStringLiteral("Delete"), 193, [this] {
        DeleteItem();
        ObjectActionsUpdate();
    });

    ngServers = NavBar()->AddGroup(QStringLiteral("ngServers"), QStringLiteral("Servers"));
    cbServers = new QComboBox(this);
    cbServers->setObjectName(QStringLiteral("cbServers"));
    cbServers->setMaxVisibleItems(14);
    ngServers->SetControl(cbServers, cbServers->sizeHint().height() + 8);
    for (TAction* a : {aRefresh, aAdd, aEdit, aDelete}) {
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->text());
        SetNavBarItemAction(item, a);
        DatabaseGroup()->AddLink(item);
    }

    FBars = new TBarManager(this, QStringLiteral("bm"));
    auto* dock = new TBarDockControl(FBars, this, QStringLiteral("dcTop"), dsTop);
    dock->setProperty(kFormFrameProperty, true);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, dock);
    FToolBar = FBars->AddBar(QStringLiteral("ToolBar"), QStringLiteral("ToolBar"), dock, 0, 0);
    FToolBar->SetWholeRow(true);
    FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    AddToolButton(aRefresh);
    AddToolButton(aAdd, true);
    AddToolButton(aEdit);
    AddToolButton(aDelete);

    tlList = new TcxTreeList(ClientPanel(), QStringLiteral("tlList"));
    tlList->SetIncSearch(true);
    tlList->setRootIsDecorated(false);
    if (!ClientPanel()->layout())
        new QVBoxLayout(ClientPanel());
    ClientPanel()->layout()->setContentsMargins(0, 0, 0, 0);
    ClientPanel()->layout()->addWidget(tlList);
    connect(tlList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (aEdit->isEnabled())
            aEdit->Execute();
    });
    connect(tlList, &QTreeWidget::currentItemChanged, this, [this] { ObjectActionsUpdate(); });
    connect(cbServers, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            RefreshContent();
    });
    FillHosts();
    ObjectActionsUpdate();
}

void TfmIBHostWithList::AddToolButton(TAction* action, bool groupStart)
{
    auto* button = FBars->AddItem<TBarButton>(QStringLiteral("bb") + action->objectName().mid(1));
    button->SetAction(action);
    FToolBar->ItemLinks().Add(button, groupStart);
}

QString TfmIBHostWithList::PlaceholderText() const
{
    return QStringLiteral("(%1)").arg(Loc("sSelectTheServer", "Select the server"));
}

void TfmIBHostWithList::FillHosts()
{
    const bool saved = FUpdating;
    FUpdating = true;
    const QString current = cbServers->currentText();
    cbServers->clear();
    cbServers->addItem(PlaceholderText());
    QStringList texts;
    TIFHosts* hosts = TIFServer::RegisteredHosts();
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i)
        if (!hosts->GetItem(i)->IsEmbedded())
            texts << HostText(hosts->GetItem(i));
    texts.sort(Qt::CaseInsensitive);
    cbServers->addItems(texts);
    const int index = cbServers->findText(current);
    cbServers->setCurrentIndex(index > 0 ? index : 0);
    FUpdating = saved;
}

TIFHost* TfmIBHostWithList::GetRegisteredHost() const
{
    if (cbServers->currentIndex() < 1)
        return nullptr;
    TIFHosts* hosts = TIFServer::RegisteredHosts();
    const QString text = cbServers->currentText();
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i)
        if (HostText(hosts->GetItem(i)) == text)
            return hosts->GetItem(i);
    return nullptr;
}

bool TfmIBHostWithList::IsHostConnected() const
{
    TIFHost* host = GetRegisteredHost();
    return host && host->GetConnected();
}

bool TfmIBHostWithList::SelectHostText(const QString& text)
{
    const int index = cbServers->findText(text);
    if (index < 1)
        return false;
    if (index == cbServers->currentIndex())
        RefreshContent();
    else
        cbServers->setCurrentIndex(index);
    return true;
}

QString TfmIBHostWithList::SelectedHostText() const
{
    return cbServers->currentIndex() > 0 ? cbServers->currentText() : QString();
}

bool TfmIBHostWithList::SelectHostByName(const QString& text)
{
    TIFHost* host = GetRegisteredHost();
    if (!host) {
        if (const auto& show = ServerUIHooks().ErrorMessage)
            show(Loc("sUnknownHostFmt", "Unknown host '%s'").replace(QStringLiteral("%s"), text), {});
        return false;
    }
    if (host->GetConnected())
        return true;
    const auto& ask = ServerUIHooks().AskYesNo;
    const QString question =
        Loc("sHostNotActive",
            "The host '%s' is not active. Do you wish to connect to this host right now?")
            .replace(QStringLiteral("%s"), text);
    if (!ask || !ask(question))
        return false;
    IExplorerWindow* explorer = GetExplorerWindow();
    return explorer && explorer->ConnectHost(QString::fromUtf8(host->GetName()),
                                             QString::fromUtf8(host->GetPort()),
                                             int(host->GetConnectionType()));
}

void TfmIBHostWithList::RefreshContent()
{
    tlList->Clear();
    FHost = nullptr;
    if (cbServers->currentIndex() > 0) {
        if (SelectHostByName(cbServers->currentText())) {
            FHost = GetRegisteredHost();
        } else {
            const bool saved = FUpdating;
            FUpdating = true;
            cbServers->setCurrentIndex(0);
            FUpdating = saved;
        }
    }
    UpdateCaption();
    ObjectActionsUpdate();
}

bool TfmIBHostWithList::CanEdit() const
{
    return IsHostConnected() && GetListControl()->FocusedNode();
}

bool TfmIBHostWithList::CanDelete() const
{
    return IsHostConnected() && GetListControl()->FocusedNode();
}

void TfmIBHostWithList::ObjectActionsUpdate()
{
    TfmBaseChildWithNavBar::ObjectActionsUpdate();
    aRefresh->setEnabled(IsHostConnected());
    aAdd->setEnabled(CanAdd());
    aEdit->setEnabled(CanEdit());
    aDelete->setEnabled(CanDelete());
}

QList<int> TfmIBHostWithList::ColumnWidths() const
{
    QList<int> widths;
    TcxTreeList* list = GetListControl();
    for (int i = 0; i < list->ColumnCount(); ++i) {
        TcxTreeListColumn* column = list->Columns(i);
        widths << (column->Visible() ? column->Width() : -FHiddenWidths.value(i, column->Width()));
    }
    return widths;
}

void TfmIBHostWithList::ApplyColumnWidths(const QList<int>& widths)
{
    TcxTreeList* list = GetListControl();
    for (int i = 0; i < list->ColumnCount() && i < widths.size(); ++i) {
        const int width = widths[i];
        if (width == 0)
            continue;
        TcxTreeListColumn* column = list->Columns(i);
        // A hidden column has no width of its own: the one it shows again with is kept.
        const bool visible = i == 0 || width > 0;
        if (!visible)
            FHiddenWidths.insert(i, std::abs(width));
        column->SetVisible(visible);
        if (visible)
            column->SetWidth(std::abs(width));
    }
}

void TfmIBHostWithList::SaveColumnLayout()
{
    const QString key = GetNavBarStorageKey();
    if (key.isEmpty())
        return;
    QStringList parts;
    for (int width : ColumnWidths())
        parts << QString::number(width);
    TRegistry registry;
    if (registry.OpenKey(key, true)) {
        registry.WriteString(QStringLiteral("ColWidths"), parts.join(QLatin1Char(',')).toUtf8());
        registry.CloseKey();
    }
}

void TfmIBHostWithList::LoadColumnLayout()
{
    const QString key = GetNavBarStorageKey();
    if (key.isEmpty())
        return;
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(key))
        return;
    QList<int> widths;
    if (registry.ValueExists(QStringLiteral("ColWidths")))
        for (const QString& part :
             QString::fromUtf8(registry.ReadString(QStringLiteral("ColWidths"))).split(QLatin1Char(','))) {
            bool ok = false;
            const int width = part.trimmed().toInt(&ok);
            widths << (ok ? width : 0);
        }
    registry.CloseKey();
    ApplyColumnWidths(widths);
}

void TfmIBHostWithList::SaveLayout()
{
    TfmBaseChildWithNavBar::SaveLayout();
    SaveColumnLayout();
}

void TfmIBHostWithList::RestoreLayout()
{
    TfmBaseChildWithNavBar::RestoreLayout();
    LoadColumnLayout();
}

} // namespace harlock
