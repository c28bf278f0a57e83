/*
 * Gives a wizard the life of a free window: it runs a process with one button, can turn that
 * button into Stop, and deletes itself when closed. Derived classes supply StartProcess,
 * StopProcess, IsProcessing and CanClose; the methods here ask these to set the buttons and to
 * allow or refuse a close. UpdateButtons has to follow each change of that state, because the
 * buttons are not refreshed by themselves. AfterConstruction completes the set-up that needs the
 * derived object.
 */
#include "shell/wizards/NonModalWizardF.h"

#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include <cmath>

namespace harlock {

// A wizard without an owner of its own belongs to the main window: it stays in front of it
// and goes with it.
TfmNonModalWizard::TfmNonModalWizard(QWidget* parent) : TfmWizardWithTemplate(parent ? parent : GetMainForm())
{
    // An accepted close destroys the wizard, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    cbCloseWizard = Named(
        "cbCloseWizard",
        new QCheckBox(QStringLiteral("Close the Wizard after successful completion"), tsFinish));
    tsFinish->layout()->addWidget(cbCloseWizard);
    FontHeight = fontMetrics().boundingRect(QLatin1Char('0')).height();
}

TfmNonModalWizard::~TfmNonModalWizard() = default;

void TfmNonModalWizard::AfterConstruction()
{
    if (IsConstructed())
        return;
    TfmWizardWithTemplate::AfterConstruction();
    // The title comes from GetWindowText, which is pure virtual here, so it cannot be asked for in
    // the constructor. Created is set after it and lets UpdateButtons start to control buNext.
    LanguageChanged();
    Created = true;
    UpdateButtons();
}

void TfmNonModalWizard::SetDatabase(TMetaDatabase* database)
{
    Database = database;
    LanguageChanged();
}

int TfmNonModalWizard::GetDefaultWidth() const
{
    if (FontHeight == 13 || FontHeight <= 0)
        return minimumWidth();
    // Scales the minimum width from a digit height of 13 to the present one: a minimum of 600 with
    // a height of 16 gives 600 * 16 / 13, rounded to 738. A height of zero or less leaves it
    // unscaled.
    return int(std::lround(double(minimumWidth()) * FontHeight / 13.0));
}

int TfmNonModalWizard::GetDefaultHeight() const
{
    if (FontHeight == 13 || FontHeight <= 0)
        return minimumHeight();
    return int(std::lround(double(minimumHeight()) * FontHeight / 13.0));
}

// The close runs from the event loop, after the calling code has returned, because closing may
// delete the wizard. If the wizard is gone by then, the timer is dropped with it.
void TfmNonModalWizard::PostClose()
{
    ClosePosted = true;
    QTimer::singleShot(0, this, [this] { close(); });
}

void TfmNonModalWizard::LanguageChanged()
{
    TfmWizardWithTemplate::LanguageChanged();
    setWindowTitle(GetWindowText());
}

bool TfmNonModalWizard::CanGoBack() const
{
    return !IsProcessing() && TfmWizardWithTemplate::CanGoBack();
}

void TfmNonModalWizard::UpdateButtons()
{
    TfmWizardWithTemplate::UpdateButtons();
    const bool processing = IsProcessing();
    buCancel->setEnabled(!processing);
    bTemplates->setEnabled(!processing);
    QPushButton* run = RunButton();
    // While the button means Stop, only CanStop decides about it; CanRunNow would by default
    // disable it during the run.
    if (FRunButtonStops)
        run->setEnabled(CanStop());
    else if (run == buFinish || NextCarriesRun())
        run->setEnabled(CanRunNow());
    // buNext is left alone when it carries Run or Stop, since CanGoNext would overwrite the state
    // just set.
    if (Created && !NextCarriesRun() && !(FRunButtonStops && run == buNext))
        buNext->setEnabled(CanGoNext());
}

void TfmNonModalWizard::SetDefaultBounds()
{
    resize(std::max(width(), GetDefaultWidth()), std::max(height(), GetDefaultHeight()));
    TfmWizardWithTemplate::SetDefaultBounds();
}

void TfmNonModalWizard::PageChanged()
{
    TfmWizardWithTemplate::PageChanged();
    // The question about running again applies to one visit of a page, so a page change clears the
    // mark.
    RanOnPage = false;
}

void TfmNonModalWizard::aReadyExecute()
{
    // The same button starts and stops, so a click during a run has to end here before anything
    // can start again.
    if (FRunButtonStops) {
        aStopExecute();
        return;
    }
    if (!UsesRunOnNextButton())
        pcWizard->setCurrentWidget(tsFinish);
    if (RanOnPage
        && !ConfirmMessage(LocalizeString(QStringLiteral("sAskForNewWizardExecuting"),
                                          QStringLiteral("Do you wish to start the process again?"))))
        return;
    // When CanRun refuses, RanOnPage keeps its value. It is set after StartProcess returns, so a
    // start that throws does not count as a run.
    if (CanRun()) {
        StartProcess();
        RanOnPage = true;
    }
    UpdateButtons();
}

void TfmNonModalWizard::ShowStopOnRunButton(const QString& caption)
{
    // The flag is changed before UpdateButtons, which chooses between CanStop and CanRunNow by it.
    FRunButtonStops = true;
    RunButton()->setText(caption);
    UpdateButtons();
}

void TfmNonModalWizard::ShowRunOnRunButton()
{
    FRunButtonStops = false;
    RunButton()->setText(QStringLiteral("&Run"));
    UpdateButtons();
}

void TfmNonModalWizard::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        // The refused close may be the posted one, so the request is taken back and a later
        // PostClose starts afresh.
        ClosePosted = false;
        event->ignore();
        return;
    }
    TfmWizardWithTemplate::closeEvent(event);
}

void TfmNonModalWizard::changeEvent(QEvent* event)
{
    TfmWizardWithTemplate::changeEvent(event);
    // The minimized window is hidden from the event loop, once the state change has been fully
    // handled.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] { hide(); });
}

} // namespace harlock
