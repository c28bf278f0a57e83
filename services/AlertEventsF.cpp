/*
 * Shows the entries of the shared event list as rows of a tree and keeps the two in step. The
 * window's constructor copies what the list holds, then connects a listener that appends or clears
 * rows; the destructor disconnects it. Each use of the list here pairs a TIBEventList::Create with
 * a Free, and HoldEventList keeps one such reference open until ReleaseEventList. The export reads
 * the tree and not the list, so it writes what the window shows.
 */
#include "services/AlertEventsF.h"

#include "foundation/locale/LanguageSource.h"
#include "services/MonitorWindowSupport.h"

#include "ibmodel/IBLightLists.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>

namespace harlock {

namespace {

// The pointer goes back to null by itself when the window is destroyed, so ShowEventAlerter can
// tell that a new one is due.
QPointer<TfmAlerts>& Global()
{
    static QPointer<TfmAlerts> window;
    return window;
}

TIBEventList*& HeldList()
{
    static TIBEventList* list = nullptr;
    return list;
}

} // namespace

// Repeated calls take one reference between them, so a single ReleaseEventList gives it back.
void HoldEventList()
{
    if (!HeldList())
        HeldList() = TIBEventList::Create();
}

void ReleaseEventList()
{
    if (TIBEventList* list = HeldList()) {
        // Emptied before Free, so that code run from Free finds no held list.
        HeldList() = nullptr;
        list->Free();
    }
}

TfmAlerts::TfmAlerts(QWidget* parent) : TfmBaseChildWithNavBar(parent)
{
    setObjectName(QStringLiteral("fmAlerts"));
    SetObjectName(Loc("sEventMonitor", "Event Monitor"));
    setWindowTitle(Loc("sEventMonitor", "Event Monitor"));
    resize(780, 420);
    auto* layout = Unpadded(new QVBoxLayout(ClientPanel()));
    lvEvents = Named("lvEvents", new QTreeWidget(ClientPanel()));
    lvEvents->setHeaderLabels({QStringLiteral("Database"), QStringLiteral("Time"), QStringLiteral("Event"),
                               QStringLiteral("Count")});
    lvEvents->setRootIsDecorated(false);
    lvEvents->setUniformRowHeights(true);
    lvEvents->header()->resizeSection(0, 170);
    lvEvents->header()->resizeSection(1, 160);
    lvEvents->header()->resizeSection(2, 160);
    lvEvents->header()->resizeSection(3, 50);
    // The event's name takes what is left: the count stays beside it.
    lvEvents->header()->setStretchLastSection(false);
    lvEvents->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(lvEvents);
    BuildMonitorBars(this, FBars, QStringLiteral("Tools"), QStringLiteral("ngEvents"), QStringLiteral("Events"),
                     {
                         {&aClear, "aClear", "&Clear Events", "&Clear events", nullptr, [this] { ClearEvents(); }},
                         {&aExport, "aExport", "&Export to Text", "&Export to text file", "Ctrl+E",
                          [this] {
                              const QString name =
                                  OnAskFileName ? OnAskFileName()
                                                : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                               QStringLiteral("Text Files (*.txt);;All Files (*)"));
                              if (!name.isEmpty())
                                  ExportToFile(name);
                          }},
                     });
    lvEvents->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvEvents->addAction(aClear);
    lvEvents->addAction(aExport);

    // The entries so far are added first and the listener is connected second, so that later
    // events land below them.
    TIBEventList* list = TIBEventList::Create();
    for (int i = 0; i < list->Count(); ++i) {
        const TIBEventInfo& info = list->Items(i);
        AddRow(info.Source, info.Time, info.EventName, info.Count);
    }
    // The listener holds the window weakly: a notification that comes after the window is gone
    // returns without touching it.
    QPointer<TfmAlerts> self(this);
    FListener = list->ConnectionPoint()->Connect([self](TEventObject& event) {
        if (!self)
            return;
        // Kind 1 empties the rows, kind 0 brings one entry and is passed over when it has no Info;
        // other kinds do nothing.
        if (event.Kind == 1) {
            self->lvEvents->clear();
        } else if (event.Kind == 0) {
            if (const TIBEventInfo* info = static_cast<TIBEventListNotifyObject&>(event).Info)
                self->AddRow(info->Source, info->Time, info->EventName, info->Count);
        }
    });
    list->Free();
}

TfmAlerts::~TfmAlerts()
{
    // The window keeps no pointer to the list, so it is fetched again to undo the connection made
    // in the constructor.
    TIBEventList* list = TIBEventList::Create();
    if (list->ConnectionPoint())
        list->ConnectionPoint()->Disconnect(FListener);
    FListener = nullptr;
    list->Free();
}

void TfmAlerts::AddRow(const QString& database, const QDateTime& time, const QString& event, int count)
{
    auto* item = new QTreeWidgetItem(lvEvents, {database, MonitorTimeText(time), event, QString::number(count)});
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
}

void TfmAlerts::ClearEvents()
{
    TIBEventList* list = TIBEventList::Create();
    list->Clear();
    list->Free();
    lvEvents->clear();
}

QStringList TfmAlerts::ExportLines() const
{
    // An event NEW_ORDER counted 3 times in db1 gives "db1: ", its time, then " | NEW_ORDER | 3".
    QStringList lines;
    for (int i = 0; i < lvEvents->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvEvents->topLevelItem(i);
        lines << item->text(0) + QStringLiteral(": ") + item->text(1) + QStringLiteral(" | ") + item->text(2) +
                     QStringLiteral(" | ") + item->text(3);
    }
    return lines;
}

bool TfmAlerts::ExportToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes;
    for (const QString& line : ExportLines())
        bytes += line.toUtf8() + "\r\n";
    // With no rows the file is made empty and the result is still true: 0 bytes written of 0.
    return file.write(bytes) == bytes.size();
}

TfmAlerts* ShowEventAlerter()
{
    QPointer<TfmAlerts>& window = Global();
    if (!window)
        window = CreateForm<TfmAlerts>();
    BringMonitorToFront(window);
    return window;
}

TfmAlerts* CurrentEventAlerter() { return Global(); }

} // namespace harlock
