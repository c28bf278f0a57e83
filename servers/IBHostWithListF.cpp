/*
 * Builds a child window with a combo box of the registered servers, a list below it and the
 * actions, toolbar and menus that work on that list. Choosing a server runs RefreshContent, which
 * empties the list, asks to connect if needed, and either sets FHost or goes back to the
 * placeholder entry. The combo box holds only texts, so hosts are found again by their formatted
 * text. FUpdating silences the combo box while code changes it, and FColumnsUpdating does the same
 * for the column buttons. FHiddenWidths keeps the widths of hidden columns for the menu and the
 * stored layout.
 */
#include "servers/IBHostWithListF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "servers/BaseServer.h"
#include "servers/IFServer.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace harlock {

namespace {

// This text is the identity of a host in the combo box: filling, syncing and GetRegisteredHost
// must all build it here, or the lookup finds nothing.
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
        // An exception from RefreshData is shown and goes no further, so StopWait below still runs
        // and the actions are updated.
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
    aExportList = action("aExportList", Loc("sExportListDots", "Export List..."), 51, [this] {
        TDataToolRequest request;
        request.Owner = this;
        request.Control = GetListControl();
        request.Caption = GetExportCaption();
        CallCreator(creators::kCreateDataExportWizard, request);
    });
    // The helper used the caption as the hint; this replaces it with the text without dots.
    aExportList->SetHint(Loc("sExportList", "Export List"));

    ngServers = NavBar()->AddGroup(QStringLiteral("ngServers"), QStringLiteral("Servers"));
    cbServers = Named("cbServers", new QComboBox(this));
    cbServers->setMaxVisibleItems(14);
    ngServers->SetControl(cbServers, cbServers->sizeHint().height() + 8);
    for (TAction* a : {aRefresh, aAdd, aEdit, aDelete, aExportList}) {
        // Names are derived by dropping the leading "a": aRefresh gives "nbiRefresh" here and
        // "bbRefresh" in AddToolButton. An action with another prefix would lose a letter that
        // matters.
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + a->objectName().mid(1), a->text());
        SetNavBarItemAction(item, a);
        DatabaseGroup()->AddLink(item);
    }

    FBars = new TBarManager(this, QStringLiteral("bm"));
    FToolBar = AddTopIconBar(FBars, QStringLiteral("ToolBar"), QStringLiteral("ToolBar"));
    // The buttons have to exist before the popup menu is built, since it looks them up by name,
    // such as "bbAdd".
    AddToolButton(aRefresh);
    AddToolButton(aAdd, true);
    AddToolButton(aEdit);
    AddToolButton(aDelete);
    AddToolButton(aExportList, true);
    bsiColumns = FBars->AddItem<TBarSubItem>(QStringLiteral("bsiColumns"));
    bsiColumns->SetCaption(Loc("sColumns", "Columns"));
    bsiColumns->OnPopup = [this](TBarSubItem*) {
        // The buttons show what the columns show now.
        const bool saved = FColumnsUpdating;
        // Should SetDown fire a button's OnClick, the flag makes the handler return at once;
        // otherwise opening the menu could toggle the columns.
        FColumnsUpdating = true;
        for (int i = 0; i < bsiColumns->ItemLinks().Count(); ++i)
            if (auto* button = qobject_cast<TBarButton*>(bsiColumns->ItemLinks()[i].Item.data())) {
                // The tag is the column index plus one, so column 2 has tag 3. An item that never
                // got a tag gives -1 and is skipped, provided tags start at zero.
                const int column = button->Tag() - 1;
                if (column >= 0 && column < GetListControl()->ColumnCount())
                    button->SetDown(GetListControl()->Columns(column)->Visible());
            }
        FColumnsUpdating = saved;
    };
    pmList = new TBarPopupMenu(FBars, QStringLiteral("pmList"));
    for (TAction* a : {aAdd, aEdit, aDelete}) {
        TBarItem* item = FBars->ItemByName(QStringLiteral("bb") + a->objectName().mid(1));
        if (item)
            pmList->ItemLinks().Add(item);
    }
    pmList->ItemLinks().Add(bsiColumns, true);
    if (TBarItem* item = FBars->ItemByName(QStringLiteral("bbExportList")))
        pmList->ItemLinks().Add(item, true);

    tlList = new TcxTreeList(ClientPanel(), QStringLiteral("tlList"));
    tlList->SetIncSearch(true);
    tlList->setRootIsDecorated(false);
    // A widget takes only one layout, so one is created only if the panel has none yet.
    if (!ClientPanel()->layout())
        new QVBoxLayout(ClientPanel());
    ClientPanel()->layout()->setContentsMargins(0, 0, 0, 0);
    ClientPanel()->layout()->addWidget(tlList);
    // A double click follows the state of the Edit action, so it does nothing while CanEdit is
    // false.
    connect(tlList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (aEdit->isEnabled())
            aEdit->Execute();
    });
    connect(tlList, &QTreeWidget::currentItemChanged, this, [this] { ObjectActionsUpdate(); });
    tlList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tlList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmList->Popup(tlList->viewport()->mapToGlobal(at)); });
    // Hosts registered or unregistered elsewhere, by this copy or another.
    if (TdmGlobal* global = dmGlobal()) {
        connect(global, &TdmGlobal::DatabaseListChanged, this, [this] { SyncHosts(); });
        connect(global, &TdmGlobal::RegistrationsChanged, this, [this] { SyncHosts(); });
    }
    // Changes made by code under FUpdating do not reload. That is also why FillHosts below asks no
    // connection question while the window is being built.
    connect(cbServers, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            RefreshContent();
    });
    FillHosts();
    RebuildColumnsMenu();
    ObjectActionsUpdate();
}

QString TfmIBHostWithList::GetExportCaption() const
{
    return Loc("sExportList", "Export List");
}

// Can be called again at any time: the links are cleared, but a button that exists under its name
// is reused, so no second "bbColumn1" is made.
void TfmIBHostWithList::RebuildColumnsMenu()
{
    bsiColumns->ItemLinks().Clear();
    TcxTreeList* list = GetListControl();
    // The first column always shows: it is not offered.
    for (int i = 1; i < list->ColumnCount(); ++i) {
        const QString name = QStringLiteral("bbColumn%1").arg(i);
        auto* button = qobject_cast<TBarButton*>(FBars->ItemByName(name));
        if (!button)
            button = FBars->AddItem<TBarButton>(name);
        button->SetCaption(list->Columns(i)->Caption());
        button->SetButtonStyle(TBarButton::bsChecked);
        button->SetTag(i + 1);
        button->SetDown(list->Columns(i)->Visible());
        button->OnClick = [this](TBarItem* sender) {
            if (FColumnsUpdating)
                return;
            TcxTreeList* columns = GetListControl();
            const int index = sender->Tag() - 1;
            // Rejects the first column as well as a column that has gone since the menu was built.
            if (index < 1 || index >= columns->ColumnCount())
                return;
            TcxTreeListColumn* column = columns->Columns(index);
            // The width is noted before hiding and taken back after showing. A column 2 that is
            // 120 wide leaves 2 -> 120 when hidden; showing it again sets 120 and removes the
            // entry.
            if (column->Visible())
                FHiddenWidths.insert(index, column->Width());
            column->SetVisible(!column->Visible());
            if (column->Visible() && FHiddenWidths.contains(index))
                column->SetWidth(FHiddenWidths.take(index));
        };
        bsiColumns->ItemLinks().Add(button);
    }
}

// Brings the combo box up to date without clearing it, so the selected server and the list
// contents stay. FUpdating is needed because adding or removing entries above the current one can
// shift its index and would reload the list.
void TfmIBHostWithList::SyncHosts()
{
    const bool saved = FUpdating;
    FUpdating = true;
    QStringList texts;
    TIFHosts* hosts = TIFServer::RegisteredHosts();
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i)
        if (!hosts->GetItem(i)->IsEmbedded() && !texts.contains(HostText(hosts->GetItem(i))))
            texts << HostText(hosts->GetItem(i));
    const int fixed = FixedHostEntries();
    // Goes backwards so that a removal does not shift the entries still to be visited. The current
    // entry stays even when its host is no longer registered; GetRegisteredHost then returns null
    // for it.
    for (int i = cbServers->count() - 1; i >= fixed; --i)
        if (!texts.contains(cbServers->itemText(i)) && i != cbServers->currentIndex())
            cbServers->removeItem(i);
    for (const QString& text : texts) {
        if (cbServers->findText(text) >= fixed)
            continue;
        // Finds the sorted place after the fixed entries. With one fixed entry followed by "alpha"
        // and "gamma", "beta" passes "alpha", stops at "gamma" and is inserted at index 2.
        int at = fixed;
        while (at < cbServers->count() && cbServers->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
            ++at;
        cbServers->insertItem(at, text);
    }
    FUpdating = saved;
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

// Rebuilds all entries and selects the former text again, or the placeholder if it has gone. No
// reload follows because FUpdating is set, so a caller that needs new contents has to ask for
// them.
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
    // The former value is put back instead of false, so a call from inside another guarded update
    // does not lift that guard.
    FUpdating = saved;
}

// Null for the placeholder at index 0, for no selection, and for an entry whose host has been
// unregistered meanwhile. Callers have to check the result each time.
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
    // Covers both a text that is not found (-1) and the placeholder (0).
    if (index < 1)
        return false;
    // Setting the same index emits no signal, so the reload is called directly; otherwise the
    // index change triggers it. True means only that the entry was found: if the connection is
    // declined, RefreshContent has already gone back to the placeholder.
    if (index == cbServers->currentIndex())
        RefreshContent();
    else
        cbServers->setCurrentIndex(index);
    return true;
}

void TfmIBHostWithList::UpdateCaption()
{
    QString caption = GetObjectName();
    // Fixed entries add nothing to the title; for a server entry "srv" an object name "Users"
    // becomes "Users - [srv]".
    if (cbServers && cbServers->currentIndex() >= FixedHostEntries())
        caption += QStringLiteral(" - [%1]").arg(cbServers->currentText());
    setWindowTitle(caption);
    TfmBaseChildWithNavBar::UpdateCaption();
}

QString TfmIBHostWithList::SelectedHostText() const
{
    return cbServers->currentIndex() > 0 ? cbServers->currentText() : QString();
}

// The host comes from the combo box selection; the text is used only in the messages. The result
// is true only when the host is connected already or the explorer reports that it connected it.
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
    // Without a question hook the answer counts as no, so nothing is connected unasked.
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
    // Cleared before the question and the connection attempt, so that FHost does not keep the
    // previous server while they run or after they fail.
    FHost = nullptr;
    if (cbServers->currentIndex() > 0) {
        if (SelectHostByName(cbServers->currentText())) {
            FHost = GetRegisteredHost();
        } else {
            const bool saved = FUpdating;
            // Going back to the placeholder would otherwise emit the index change and enter this
            // method again.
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

// Enabled states depend on the connection, the focused row and the row count, so a change to one
// of these has to be followed by this call, as the actions and the list's signal do above.
void TfmIBHostWithList::ObjectActionsUpdate()
{
    TfmBaseChildWithNavBar::ObjectActionsUpdate();
    aRefresh->setEnabled(IsHostConnected());
    aAdd->setEnabled(CanAdd());
    aEdit->setEnabled(CanEdit());
    aDelete->setEnabled(CanDelete());
    // Export List waits for the data export of the program.
    aExportList->setEnabled(GetListControl()->Count() > 0 && HasFormCreator(creators::kCreateDataExportWizard));
}

// The sign carries the visibility: a visible column 120 wide gives 120, a hidden one remembered at
// 80 gives -80. Without a remembered width, the column's own is negated.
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

// Reads the format of ColumnWidths. "150,-80,0" makes column 0 150 wide, hides column 1 with 80
// remembered, and leaves column 2 alone. Surplus widths are ignored and columns without one keep
// their state.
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
    // An empty key means that this window stores no layout; LoadColumnLayout treats it the same
    // way.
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
    // The menu follows the columns, stored or not.
    const auto rebuild = qScopeGuard([this] { RebuildColumnsMenu(); });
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
            // An unreadable part becomes 0, which ApplyColumnWidths skips. Dropping it would move
            // the later widths to the wrong columns: "150,x,90" has to keep 90 for column 2.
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

// The columns are restored after the base class's part, and this also rebuilds the columns menu,
// even when nothing was stored.
void TfmIBHostWithList::RestoreLayout()
{
    TfmBaseChildWithNavBar::RestoreLayout();
    LoadColumnLayout();
}

} // namespace harlock
