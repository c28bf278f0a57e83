/*
 * Builds a child window whose client panel shares a row with a navigation bar on the left and a
 * splitter, and keeps the bar's width and open state in the registry. The constructor moves the
 * panel into that row and hooks the splitter, so a user's change goes through SaveNavBarState at
 * once. RestoreLayout reads the same two values back with FRestoring set, which keeps its own
 * splitter calls from writing. The action list's update sets the enabled states and then decides
 * whether the general group shows.
 */
#include "shell/BaseChildWithNavBarF.h"

#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/AlignLayout.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/Splitter.h"
#include "widgets/navbar/NavBar.h"

#include <QBoxLayout>
#include <QLayout>

namespace harlock {

TfmBaseChildWithNavBar::TfmBaseChildWithNavBar(QWidget* parent) : TfmBaseChild(parent)
{
    // The bar, its splitter and the client panel share one row of the form.
    auto* row = Named("paNavBarRow", new QWidget(this));
    // The row holds the client panel, so it must not be taken for a control of the form and moved
    // into that same panel.
    row->setProperty(kFormFrameProperty, true);
    auto* align = new TAlignLayout(row);
    nbNavBar = new TNavBar(row, QStringLiteral("nbNavBar"));
    align->AddControl(nbNavBar, alLeft);
    SetAlignedExtent(nbNavBar, alLeft, 200);
    spNavBarSplitter = new TSplitter(row, QStringLiteral("spNavBarSplitter"));
    spNavBarSplitter->setProperty(kFormFrameProperty, true);
    align->AddControl(spNavBarSplitter, alLeft);
    spNavBarSplitter->SetControl(nbNavBar);
    spNavBarSplitter->SetOpenSize(200);
    // The panel leaves the form's layout before it gets its new parent, so that one layout at a
    // time places it; the row then goes into the form's layout instead.
    layout()->removeWidget(ClientPanel());
    ClientPanel()->setParent(row);
    align->AddControl(ClientPanel(), alClient);
    layout()->addWidget(row);

    ngDatabase = nbNavBar->AddGroup(QStringLiteral("ngDatabase"), QStringLiteral("General"));
    aShowOptions = ObjectActions()->Add(QStringLiteral("aShowOptions"), QStringLiteral("Options"));
    aShowOptions->SetHint(QStringLiteral("Show Options"));
    // The server kind is looked up when the command runs, and without one nothing happens.
    aShowOptions->OnExecute = [this](TAction*) {
        if (IServerKind* kind = GetServerKind())
            kind->ShowOptionsDialog(GetObjectKind());
    };
    aShowOptions->setEnabled(GetServerKind() && GetServerKind()->HasOptionsDialog());
    nbiDefaultSize2 = nbNavBar->AddItem(QStringLiteral("nbiDefaultSize2"), QStringLiteral("Restore default size"));
    SetNavBarItemAction(nbiDefaultSize2, ObjectActions()->Find(QStringLiteral("aDefaultSize")));
    nbiShowOptions = nbNavBar->AddItem(QStringLiteral("nbiShowOptions"), QStringLiteral("Options"));
    SetNavBarItemAction(nbiShowOptions, aShowOptions);
    ngDatabase->AddLink(nbiDefaultSize2);
    ngDatabase->AddLink(nbiShowOptions);

    // Closing the splitter remembers the width; any change is stored at once.
    spNavBarSplitter->AfterClose = [this](TSplitter* s) {
        // SaveNavBarState writes this width while the bar is closed. It is taken over during a
        // restore too; only the write is held back then.
        FSavedNavBarWidth = s->OpenSize();
        if (!FRestoring)
            SaveNavBarState();
    };
    spNavBarSplitter->AfterOpen = [this](TSplitter*) {
        if (!FRestoring)
            SaveNavBarState();
    };
    spNavBarSplitter->OnMoved = [this](TSplitter*) {
        if (!FRestoring)
            SaveNavBarState();
    };
    ObjectActions()->OnUpdate = [this](QAction*, bool& handled) {
        // The bar is rebuilt once for all the changes of one update.
        nbNavBar->BeginUpdate();
        // Ends the bar's update when the handler is left, also when ObjectActionsUpdate throws.
        struct TEnd {
            TNavBar* Bar;
            ~TEnd() { Bar->EndUpdate(); }
        } end{nbNavBar};
        ObjectActionsUpdate();
        handled = false;
    };
}

void TfmBaseChildWithNavBar::AfterConstruction()
{
    nbNavBar->BeginUpdate();
    struct TEnd {
        TNavBar* Bar;
        ~TEnd() { Bar->EndUpdate(); }
    } end{nbNavBar};
    TfmBaseChild::AfterConstruction();
}

void TfmBaseChildWithNavBar::FormCreate()
{
    TfmBaseChild::FormCreate();
}

void TfmBaseChildWithNavBar::FormShow()
{
    TfmBaseChild::FormShow();
    FitNavBarGroups();
}

void TfmBaseChildWithNavBar::ObjectActionsUpdate()
{
    // In the MDI style a maximized child cannot go back to its default size, so the command is
    // off; a free window keeps it even when maximized.
    if (TAction* def = ObjectActions()->Find(QStringLiteral("aDefaultSize")))
        def->setEnabled(!(IsMDIStyle() && WindowStateValue() == wsMaximized));
    // Comes after the enabled state above, so the group counts its items by the new state in the
    // same pass.
    UpdateNavBarGroupItems(ngDatabase, false);
}

// An empty key turns the storing off: RestoreLayout and SaveNavBarState then return at once. That
// holds without a server kind and for an object kind that has no tool sub key.
QString TfmBaseChildWithNavBar::GetNavBarStorageKey() const
{
    IServerKind* kind = GetServerKind();
    if (!kind)
        return {};
    const QString sub = kind->GetToolSubKey(GetObjectKind());
    return sub.isEmpty() ? QString() : kind->GetToolKey(GetObjectKind());
}

// Children at y 6 with height 20 and at y 32 with height 28 give bottom 60 and top 6, so the group
// becomes 66 high. The + 1 is there because QRect::bottom is y + height - 1. Child windows and
// aligned children do not count; with no child left, top stays -1 and the group keeps its height.
void TfmBaseChildWithNavBar::FitNavBarGroups()
{
    for (int i = 0; i < nbNavBar->GroupCount(); ++i) {
        TNavBarGroup* group = nbNavBar->Group(i);
        QWidget* control = group ? group->Control() : nullptr;
        // A control that lays out its children keeps the height it was given: before its
        // layout has run, their geometry says nothing.
        if (!control || control->layout())
            continue;
        int bottom = 0;
        int top = -1;
        for (QObject* o : control->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || GetAlign(w) != alNone)
                continue;
            bottom = qMax(bottom, w->geometry().bottom() + 1);
            top = top < 0 ? w->y() : qMin(top, w->y());
        }
        if (top >= 0)
            group->SetControlHeight(bottom + top);
    }
}

bool TfmBaseChildWithNavBar::IsNavBarVisible() const
{
    TIBAppSettings* settings = GetAppSettings();
    return !settings || settings->GetWindows()->BarType != TBaseWindows::dnbtTool;
}

QString TfmBaseChildWithNavBar::GetBarsStoragePath() const
{
    IServerKind* kind = GetServerKind();
    if (!kind)
        return TfmBaseChild::GetBarsStoragePath();
    return kind->GetCommonBarsKey() + QLatin1Char('\\') + kind->GetToolSubKey(GetObjectKind());
}

void TfmBaseChildWithNavBar::RestoreLayout()
{
    TfmBaseChild::RestoreLayout();
    const QString key = GetNavBarStorageKey();
    if (key.isEmpty())
        return;
    // Opening or closing the splitter below can run its handlers, which would otherwise write
    // half-restored values over the stored ones.
    FRestoring = true;
    try {
        TRegistry registry;
        if (registry.OpenKey(key + QStringLiteral("\\NavBarSize"), false)) {
            const bool visible =
                registry.ValueExists(QStringLiteral("Visible")) ? registry.ReadBool(QStringLiteral("Visible")) : true;
            const int width = registry.ValueExists(QStringLiteral("Width"))
                                  ? registry.ReadInteger(QStringLiteral("Width"))
                                  : FSavedNavBarWidth;
            if (visible) {
                spNavBarSplitter->OpenSplitter();
                spNavBarSplitter->SetOpenSize(width);
            } else {
                FSavedNavBarWidth = width;
                spNavBarSplitter->SetOpenSize(width);
                spNavBarSplitter->CloseSplitter();
                // Set again because AfterClose has just put the splitter's own open size here; the
                // stored width has to win.
                FSavedNavBarWidth = width;
            }
        }
    } catch (const std::exception&) {
        // Reading errors are ignored.
    }
    FRestoring = false;
}

void TfmBaseChildWithNavBar::SaveNavBarState()
{
    const QString key = GetNavBarStorageKey();
    if (key.isEmpty())
        return;
    try {
        TRegistry registry;
        if (!registry.OpenKey(key + QStringLiteral("\\NavBarSize"), true))
            return;
        const bool open = spNavBarSplitter->IsOpened();
        // A closed bar stores its last open width: closed at 240, it writes Width 240 and Visible
        // false, and opens at 240 again after a restore.
        registry.WriteInteger(QStringLiteral("Width"), open ? spNavBarSplitter->OpenSize() : FSavedNavBarWidth);
        registry.WriteBool(QStringLiteral("Visible"), open);
    } catch (const std::exception&) {
    }
}

void TfmBaseChildWithNavBar::SaveLayout()
{
    TfmBaseChild::SaveLayout();
    SaveNavBarState();
}

void TfmBaseChildWithNavBar::LayoutRestored()
{
    TfmBaseChild::LayoutRestored();
    const bool visible = IsNavBarVisible();
    // The splitter stays visible beside a closed bar, so that the user can open it again; only the
    // bar type option hides both.
    nbNavBar->setVisible(visible && spNavBarSplitter->IsOpened());
    spNavBarSplitter->setVisible(visible);
}

void TfmBaseChildWithNavBar::SetDatabase(TMetaDatabase* database)
{
    TfmBaseChild::SetDatabase(database);
    if (DatabaseFollower)
        DatabaseFollower(database);
    if (ObjectStateHolder)
        ObjectStateHolder(database);
}

// The result is the height left over for the group. With a bar 500 high, the given group and one
// expanded group of three shown links, used is 24 + 24 + 66 = 114 and the result is 500 - 114 - 0
// - 4 = 382. Without a minimum a crowded bar can give a negative number.
int TfmBaseChildWithNavBar::GetNavBarGroupTop(TNavBarGroup* group, int minimum) const
{
    int used = 0;
    int firstTop = 0;
    bool first = true;
    for (int i = 0; i < nbNavBar->GroupCount(); ++i) {
        TNavBarGroup* g = nbNavBar->Group(i);
        if (!g || !g->Visible())
            continue;
        const int caption = 24;
        const int body = g == group || !g->Expanded() ? 0
                         : g->Control()            ? g->ControlHeight()
                                                   : int(g->ShownLinks().size()) * 22;
        used += caption + body;
        if (first) {
            firstTop = 0;
            first = false;
        }
    }
    const int top = nbNavBar->height() - used - firstTop - 4;
    return minimum >= 0 ? qMax(top, minimum) : top;
}

int TfmBaseChildWithNavBar::UpdateNavBarGroupItems(TNavBarGroup* group, bool retitle)
{
    if (!group)
        return 0;
    int shown = 0;
    for (TNavBarItem* item : group->Links()) {
        if (QAction* action = item->Action()) {
            if (retitle)
                item->SetCaption(MakeSentenceCaption(action->text()));
        }
        shown += item->IsShown() ? 1 : 0;
    }
    // A group that holds a control stays visible even when none of its items shows.
    group->SetVisible(shown > 0 || group->Control() != nullptr);
    return shown;
}

void TfmBaseChildWithNavBar::RetitleNavBarGroupItems(TNavBarGroup* group)
{
    UpdateNavBarGroupItems(group, true);
}

void TfmBaseChildWithNavBar::ClearNavBarGroup(TNavBarGroup* group, bool freeItems)
{
    if (!group)
        return;
    // The loop runs over a copy, since RemoveLink changes the group's own list. With freeItems the
    // items are destroyed, so pointers to them kept elsewhere become invalid.
    const QList<TNavBarItem*> items = group->Links();
    for (TNavBarItem* item : items) {
        group->RemoveLink(item);
        if (freeItems)
            delete item;
    }
}

TBar* TfmBaseChildWithNavBar::AddTopIconBar(TBarManager* bars, const QString& name,
                                            const QString& caption)
{
    auto* dock = new TBarDockControl(bars, this, QStringLiteral("dcTop"), dsTop);
    dock->setProperty(kFormFrameProperty, true);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, dock);
    TBar* bar = bars->AddBar(name, caption, dock, 0, 0);
    bar->SetWholeRow(true);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return bar;
}

} // namespace harlock
