/*
 * Turns button clicks into dataset moves and edits, and keeps the buttons enabled to match the
 * dataset's state. A click goes through Click, which offers it to OnButtonClick first, then runs
 * DoAction unless it was handled, and refreshes the buttons. Changes made elsewhere arrive through
 * the data source that SetDataSet creates and end in the same UpdateButtons. The bookmark belongs
 * to the current dataset, so SetDataSet drops it.
 */
#include "widgets/grid/GridNavigator.h"

#include "platform/db/DataSet.h"
#include "widgets/core/Controls.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QThread>
#include <QToolButton>

namespace harlock {

namespace {

struct TButtonLook {
    const char* Icon;
    const char* Text;
    const char* Hint;
};

// Indexed by TGridNavigatorButton, so the entries must keep the order of the enum: nbDelete is 8
// and finds "list-remove" as the ninth entry. Text is the fallback when the icon theme lacks Icon.
const TButtonLook kButtons[nbButtonCount] = {
    {"go-first", "|<", "First record"},
    {"go-previous", "<<", "Prior page"},
    {"go-up", "<", "Prior record"},
    {"go-down", ">", "Next record"},
    {"go-next", ">>", "Next page"},
    {"go-last", ">|", "Last record"},
    {"list-add", "+", "Insert record"},
    {"list-add", "+", "Append record"},
    {"list-remove", "-", "Delete record (Ctrl+Del)"},
    {"document-edit", "E", "Edit record (F2)"},
    {"dialog-ok-apply", "v", "Post edit (Ctrl+Enter)"},
    {"dialog-cancel", "x", "Cancel edit"},
    {"view-refresh", "R", "Refresh data"},
    {"bookmark-new", "B", "Save Bookmark"},
    {"go-jump", "G", "Go to Bookmark"},
    {"view-filter", "F", "Filter data"},
};

} // namespace

TGridNavigator::TGridNavigator(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = Unpadded(new QHBoxLayout(this));
    layout->setSpacing(0);
    for (int i = 0; i < nbButtonCount; ++i) {
        auto* b = new QToolButton(this);
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(kButtons[i].Icon));
        if (icon.isNull())
            b->setText(QString::fromLatin1(kButtons[i].Text));
        else
            b->setIcon(icon);
        b->setAutoRaise(true);
        FHints[i] = QString::fromLatin1(kButtons[i].Hint);
        b->setToolTip(FHints[i]);
        connect(b, &QToolButton::clicked, this, [this, i] { Click(i); });
        layout->addWidget(b);
        FButtons[i] = b;
    }
    layout->addStretch();
    FButtons[nbAppend]->setVisible(false);
    FButtons[nbAppend]->setProperty("hiddenByDesign", true);
}

void TGridNavigator::SetDataSet(TDataSet* dataSet)
{
    // The link and its handlers are made once, at the first call; later calls only point the link
    // at another dataset, so the handlers do not pile up.
    if (!FLink) {
        FLink = new TDataSource(this);
        // A dataset opened by a worker tells its sources on that thread.
        auto update = [this] {
            // Widgets may be touched only on their own thread, so a call from another one is
            // queued to it; with this as the context, Qt drops the queued call if the navigator is
            // gone by then.
            if (QThread::currentThread() == thread())
                UpdateButtons();
            else
                QMetaObject::invokeMethod(this, [this] { UpdateButtons(); }, Qt::QueuedConnection);
        };
        FLink->OnStateChange.Add([update](TDataSource&) { update(); });
        FLink->OnDataChange.Add([update](TDataSource&, TField*) { update(); });
    }
    FLink->SetDataSet(dataSet);
    FDataSet = dataSet;
    FBookmark.clear();
    // The link may have reported while FDataSet still held the former dataset, so the buttons are
    // worked out again now that both agree.
    UpdateButtons();
}

bool TGridNavigator::ButtonVisible(int index) const
{
    // isHidden rather than isVisible, so the answer does not depend on the window being shown yet.
    return index >= 0 && index < nbButtonCount && !FButtons[index]->isHidden();
}

void TGridNavigator::SetButtonVisible(int index, bool visible)
{
    if (index >= 0 && index < nbButtonCount)
        FButtons[index]->setVisible(visible);
}

void TGridNavigator::SetEditButtonsVisible(bool visible)
{
    // Append is left out, so switching the edit buttons on does not bring it back.
    for (int i : {int(nbInsert), int(nbDelete), int(nbEdit), int(nbPost), int(nbCancel)})
        SetButtonVisible(i, visible);
}

void TGridNavigator::SetHint(int index, const QString& hint)
{
    if (index < 0 || index >= nbButtonCount)
        return;
    // The text is kept even while hints are off, for SetShowHints(true) to bring up later.
    FHints[index] = hint;
    FButtons[index]->setToolTip(FShowHints ? hint : QString());
}

QString TGridNavigator::Hint(int index) const
{
    return index >= 0 && index < nbButtonCount ? FHints[index] : QString();
}

QString TGridNavigator::DefaultHint(int index)
{
    return index >= 0 && index < nbButtonCount ? QString::fromLatin1(kButtons[index].Hint) : QString();
}

void TGridNavigator::SetShowHints(bool value)
{
    FShowHints = value;
    for (int i = 0; i < nbButtonCount; ++i)
        FButtons[i]->setToolTip(value ? FHints[i] : QString());
}

void TGridNavigator::Click(int index)
{
    bool handled = false;
    if (OnButtonClick)
        OnButtonClick(*this, index, handled);
    if (!handled)
        DoAction(index);
    // Needed whoever handled the click: after nbSaveBookmark, for one, it is FBookmark that
    // enables nbGotoBookmark.
    UpdateButtons();
}

void TGridNavigator::DoAction(int index)
{
    // Also open to callers without a click, so it checks for a missing or closed dataset itself
    // instead of counting on disabled buttons.
    TDataSet* ds = FDataSet;
    if (!ds || !ds->Active())
        return;
    switch (index) {
    case nbFirst: ds->First(); break;
    case nbPriorPage: ds->MoveBy(-PageSize); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbNextPage: ds->MoveBy(PageSize); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbAppend: ds->Append(); break;
    case nbDelete:
        if (!ds->IsEmpty())
            ds->Delete();
        break;
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbSaveBookmark: FBookmark = ds->GetBookmark(); break;
    case nbGotoBookmark:
        if (!FBookmark.isEmpty() && ds->BookmarkValid(FBookmark))
            ds->GotoBookmark(FBookmark);
        break;
    default: break; // refresh and filter belong to the owner
    }
}

void TGridNavigator::UpdateButtons()
{
    TDataSet* ds = FDataSet;
    // The flags below all include active, so the && chains stop before ds is used when it is null.
    // During an edit or insert browsing is false, which leaves only Post, Cancel, Refresh and
    // Filter enabled.
    const bool active = ds && ds->Active();
    const bool browsing = active && ds->State() == dsBrowse;
    const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    const bool canModify = active && ds->CanModify();
    for (int i : {int(nbFirst), int(nbPriorPage), int(nbPrior)})
        FButtons[i]->setEnabled(browsing && !ds->Bof());
    for (int i : {int(nbNext), int(nbNextPage), int(nbLast)})
        FButtons[i]->setEnabled(browsing && !ds->Eof());
    FButtons[nbInsert]->setEnabled(canModify && browsing);
    FButtons[nbAppend]->setEnabled(canModify && browsing);
    FButtons[nbDelete]->setEnabled(canModify && browsing && !ds->IsEmpty());
    FButtons[nbEdit]->setEnabled(canModify && browsing && !ds->IsEmpty());
    FButtons[nbPost]->setEnabled(editing);
    FButtons[nbCancel]->setEnabled(editing);
    FButtons[nbRefresh]->setEnabled(active);
    FButtons[nbSaveBookmark]->setEnabled(browsing && !ds->IsEmpty());
    FButtons[nbGotoBookmark]->setEnabled(browsing && !FBookmark.isEmpty());
    FButtons[nbFilter]->setEnabled(active);
}

} // namespace harlock
