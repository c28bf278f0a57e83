/*
 * Shows the DDL of one explorer object in a read-only editor and covers it with a waiting panel
 * while a worker reports progress. ShowObjectDDL is the entry: it makes or reuses the frame, puts
 * it on a panel and calls LoadObjectDDL, which gets the text from the WriteDDL hook. The text and
 * waiting methods pass on to the inner editor frame and its waiting panel. Worker progress arrives
 * as message events in event, where the message code picks showing, changing or hiding the panel.
 */
#include "sqleditor/BaseDDLFm.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Messages.h"
#include "shell/dialogs/BgAnimate.h"
#include "shell/dialogs/WaitingFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/ExplorerObjectHooks.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Controls.h"

#include <QRegularExpression>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Message codes of the worker progress a DDL frame shows.
constexpr intptr_t kProgressStatus = 3;
constexpr intptr_t kProgressCompleted = 7;
constexpr intptr_t kProgressHide = 8;

// Cuts at the first carriage return or line feed, so "a\r\nb" gives "a" without a stray carriage
// return; a text without a break comes back whole.
QString firstLine(const QString& text)
{
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return end < 0 ? text : text.left(end);
}

} // namespace

TBaseDDLFrame::TBaseDDLFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("BaseDDLFrame"));
    auto* layout = Unpadded(new QVBoxLayout(this));
    FEdit = Named("frmEdit", CreateForm<TEditFrame>(this));
    FEdit->SetReadOnly(true);
    layout->addWidget(FEdit);
}

TBaseDDLFrame::~TBaseDDLFrame() = default;

void TBaseDDLFrame::ShowObjectDDL(TBaseDDLFrame*& frame, QWidget* explorerWindow, QWidget* panel, bool wordWrap,
                                  bool option, QObject* explorerObject)
{
    if (!frame) {
        IClassFactory* factory = GetClassFactory();
        QObject* made = factory ? factory->CreateDDLFrame(explorerWindow) : nullptr;
        frame = qobject_cast<TBaseDDLFrame*>(made);
        if (!frame) {
            // The cast left frame null, so an object of another class is deleted here and the
            // caller's pointer stays empty for the next call to try again.
            delete made;
            return;
        }
    }
    if (panel && frame->parentWidget() != panel) {
        frame->setParent(panel);
        if (panel->layout())
            panel->layout()->addWidget(frame);
        // setParent hides a widget in Qt, so a frame that moved to another panel must be shown
        // again.
        frame->show();
    }
    try {
        frame->LoadObjectDDL(explorerObject, option);
    } catch (const std::exception& error) {
        const TExplorerObjectInfo info = DescribeExplorerObject(explorerObject);
        IServerKind* kind = GetServerKind();
        QString caption = info.KindCaption;
        if (caption.isEmpty() && kind)
            caption = kind->GetKindCaption(info.Kind);
        // The three texts go into one arg call, which fills the places in one pass; chained calls
        // would also replace a "%3" that is part of an object's name.
        frame->SetText(LocalizeString(QStringLiteral("sRefreshObjectErrorFmt"), QStringLiteral("Can't refresh %1 '%2'.\n%3"))
                           .arg(caption.toLower(), info.Name, QString::fromUtf8(error.what())));
    }
    TSQLUniMemo* memo = frame->frmEdit()->smmEdit();
    const bool wrapped = memo->wrapMode() != QsciScintilla::WrapNone;
    memo->setWrapMode(wordWrap && wrapped ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

void TBaseDDLFrame::LoadObjectDDL(QObject* explorerObject, bool option)
{
    if (!explorerObject)
        return;
    TSQLUniMemo* memo = FEdit->smmEdit();
    FEdit->BeginUpdate();
    // Ends the update when the scope is left, also when the WriteDDL hook throws and ShowObjectDDL
    // catches the error; otherwise the editor would stay in its update state.
    struct TEndUpdate {
        TEditFrame* Frame;
        ~TEndUpdate() { Frame->EndUpdate(); }
    } endUpdate{FEdit};
    memo->SelectRange(0, 0);
    FEdit->Clear();
    const QString text = ExplorerObjectHooks().WriteDDL ? ExplorerObjectHooks().WriteDDL(explorerObject, option)
                                                         : QString();
    FEdit->SetText(text);
    const TExplorerObjectInfo info = DescribeExplorerObject(explorerObject);
    FEdit->SetDatabase(info.Database);
    memo->SetCaretPos(QPoint(0, 0));
    memo->setFirstVisibleLine(0);
    if (info.State == 1 && info.ErrorLine > 0 && info.ErrorColumn > 0)
        memo->ShowErrorLine(info.ErrorLine + 2, info.ErrorColumn);
}

QString TBaseDDLFrame::GetText() const
{
    return FEdit->GetText();
}

void TBaseDDLFrame::SetText(const QString& text)
{
    FEdit->SetText(text);
    FEdit->smmEdit()->SetCaretPos(QPoint(0, 0));
    FEdit->smmEdit()->setFirstVisibleLine(0);
}

void TBaseDDLFrame::ClearText()
{
    FEdit->Clear();
}

QStringList TBaseDDLFrame::GetLines() const
{
    return FEdit->GetText().split(QLatin1Char('\n'));
}

void TBaseDDLFrame::SetDatabase(TMetaDatabase* database)
{
    FEdit->SetDatabase(database);
}

void TBaseDDLFrame::SetStatusBar(TStatusBar* bar)
{
    FEdit->SetStatusBar(bar);
}

TWaitingFrame* TBaseDDLFrame::WaitingPanel() const
{
    return FEdit->frmWaiting();
}

std::function<void(TWaitingFrame*)> TBaseDDLFrame::GetCancelHandler() const
{
    return WaitingPanel()->OnCancel;
}

void TBaseDDLFrame::SetCancelHandler(std::function<void(TWaitingFrame*)> handler)
{
    WaitingPanel()->OnCancel = std::move(handler);
}

void TBaseDDLFrame::SetCancelVisible(bool value)
{
    WaitingPanel()->SetCancelVisible(value);
}

void TBaseDDLFrame::ShowWaiting(const QString& text)
{
    WaitingPanel()->ShowWaiting(text);
}

void TBaseDDLFrame::ShowWaitingText(const QString& text)
{
    WaitingPanel()->ShowWaitingText(text);
}

void TBaseDDLFrame::HideWaiting()
{
    WaitingPanel()->HideWaiting();
}

bool TBaseDDLFrame::event(QEvent* event)
{
    if (EventTypeMessage(event->type()) == WM_WORKERPROGRESS) {
        const auto* message = static_cast<TMessageEvent*>(event);
        switch (message->WParam) {
        case kProgressStatus:
            // A null text leaves the panel as it is, while an empty but non-null text is still
            // shown.
            if (!message->Text.isNull())
                ShowWaiting(firstLine(message->Text));
            break;
        case kProgressCompleted:
            if (!message->Text.isNull())
                ShowWaitingText(firstLine(message->Text));
            break;
        case kProgressHide:
            HideWaiting();
            break;
        default:
            break;
        }
        // The message is consumed here even for a code the switch doesn't know, so the base class
        // doesn't see worker progress.
        return true;
    }
    return TLocalizedFrame::event(event);
}

void InstallDDLFrameCreator()
{
    RegisterFormCreator(creators::kCreateDDLFrame, [](QObject* owner) -> QObject* {
        return CreateForm<TBaseDDLFrame>(qobject_cast<QWidget*>(owner));
    });
}

} // namespace harlock
