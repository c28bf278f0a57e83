/*
 * Builds the parts that value-editor frames share: a context menu in a bar manager, a status bar,
 * a stacked layout and the printer setup. A frame keeps its menu in a QPointer and passes it to
 * FreeFramePopup before it builds another. The menu is made anew each time, while its buttons stay
 * with the manager and are found again by name.
 */
#include "dataview/editors/FramePopup.h"

#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "widgets/core/Actions.h"
#include "widgets/core/StatusBar.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace harlock {

void FreeFramePopup(QPointer<TBarPopupMenu>& menu)
{
    if (menu) {
        // Links go first, so that deleting the menu leaves the manager's buttons out of it.
        menu->ItemLinks().Clear();
        delete menu.data();
    }
    menu = nullptr;
}

TBarPopupMenu* BuildFramePopup(TBarManager* manager, const QString& owner, const QString& menuName,
                               const QList<QPair<TAction*, bool>>& entries, const QList<TAction*>& checked)
{
    int category = manager->IndexOfCategory(QStringLiteral("Default"));
    if (category < 0)
        category = manager->AddCategory(QStringLiteral("Default"));
    auto* menu = new TBarPopupMenu(manager, menuName);
    TBarItemLinks& links = menu->ItemLinks();
    links.BeginUpdate();
    for (const auto& [action, beginGroup] : entries) {
        // Owner "HexEditorFm" and action "aDelete" give "HexEditorFm_aDelete".
        const QString name = owner + QLatin1Char('_') + action->objectName();
        TBarItem* item = manager->ItemByName(name);
        if (!item) {
            auto* button = manager->AddItem<TBarButton>(name, category);
            // The check style is set only on creation; a button found by name keeps the style it
            // has.
            if (checked.contains(action))
                button->SetButtonStyle(TBarButton::bsChecked);
            item = button;
        }
        // Done for found buttons too, as they may still hold the action of an earlier frame with
        // the same owner name.
        item->SetAction(action);
        links.Add(item, beginGroup);
    }
    links.EndUpdate();
    if (IServerKind* kind = GetServerKind())
        kind->ApplyControlStyle(menu, nullptr, false);
    return menu;
}

void SetReportPaperSize(QPrinter& printer)
{
    TIBAppSettings* settings = GetAppSettings();
    // Without settings or a report section this is false, so the paper is A4.
    const bool letter = settings && settings->GetReports() && settings->GetReports()->PaperSize == 1;
    printer.setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
}

TStatusBar* NewFrameStatusBar(QWidget* parent, const QString& name, const QList<int>& widths)
{
    auto* bar = new TStatusBar(parent, name);
    bar->setFixedHeight(20);
    bar->SetPanelWidths(widths);
    return bar;
}

void StackFramePanes(QWidget* frame, const QList<QWidget*>& panes, QWidget* stretched)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* pane : panes)
        layout->addWidget(pane, pane == stretched ? 1 : 0);
}

bool AskFramePrinter(QPrinter& printer, QWidget* parent, const std::function<bool(QPrinter*)>& hook)
{
    if (hook)
        return hook(&printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace harlock
