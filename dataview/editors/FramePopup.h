#pragma once

// What the value-editor frames share: their context menus in a host's bar manager and the
// paper of their printouts.

#include "widgets/bars/BarManager.h"

#include <QList>
#include <QPair>
#include <QPointer>

#include <functional>

class QPrinter;

namespace harlock {

class TAction;
class TStatusBar;

// Takes the menu's links away and frees it.
void FreeFramePopup(QPointer<TBarPopupMenu>& menu);
// A popup of the actions, each a button of the manager's "Default" category (the category
// made when missing, the buttons once per owner and action; those in checked show a check),
// a group starting where asked; the server kind's control style applied.
TBarPopupMenu* BuildFramePopup(TBarManager* manager, const QString& owner, const QString& menuName,
                               const QList<QPair<TAction*, bool>>& entries, const QList<TAction*>& checked = {});
// The paper of the report setting PaperSize: Letter for 1, else A4.
void SetReportPaperSize(QPrinter& printer);
// A value-editor frame's status bar: 20 pixels high, with panels of those widths.
TStatusBar* NewFrameStatusBar(QWidget* parent, const QString& name, const QList<int>& widths);
// Lays the panes out top to bottom on the frame, without margins or spacing; stretched
// takes the room the others leave.
void StackFramePanes(QWidget* frame, const QList<QWidget*>& panes, QWidget* stretched);
// Asks for the printer in the print dialog, or through hook where set (tests); true
// when accepted.
bool AskFramePrinter(QPrinter& printer, QWidget* parent, const std::function<bool(QPrinter*)>& hook);

} // namespace harlock
