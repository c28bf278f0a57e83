/*
 * Builds the query builder's message box and its one-line input box, placing each control by hand
 * from font metrics instead of with Qt layouts. CreateQBMessageDialog and CreateQBInputDialog
 * assemble a TMessageForm and give it to the caller; QBMessageDlgPos and QBInputQuery hold it in a
 * unique_ptr, run it modally and turn the modal result into their answer. A button carries its
 * result in the ModalResult property: a click closes the form with it, and reject reads it from
 * the cancel button. The show handler and the cached button widths are shared by the dialogs made
 * here.
 */
#include "querybuilder/QBDialogs.h"

#include "querybuilder/QBDrawRoutines.h"
#include "shell/StartUp.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include <cmath>
#include <iterator>
#include <memory>

namespace harlock {

// Empty until it is assigned, so showEvent tests it before the call.
std::function<void(QWidget* form)> DialogShowHandler;

namespace {

struct TKindInfo {
    const char* Title;
    QStyle::StandardPixmap Icon;
};

// Indexed directly with a TMsgDlgType value, so the rows have to stay in that enum's order.
// mtCustom has no row here; the message dialog asks hasIcon before it looks anything up.
const TKindInfo kKinds[] = {
    {"Warning", QStyle::SP_MessageBoxWarning},
    {"Error", QStyle::SP_MessageBoxCritical},
    {"Information", QStyle::SP_MessageBoxInformation},
    {"Question", QStyle::SP_MessageBoxQuestion},
};

// Name becomes the button's object name, and Caption goes through ReplacedText before it is shown.
// A Result of mrNone marks a button whose click leaves the form open, as Help does.
struct TButtonInfo {
    const char* Name;
    const char* Caption;
    int Result;
};

// In TMsgDlgBtn order, which is also their order from left to right.
const TButtonInfo kButtons[] = {
    {"Yes", "&Yes", mrYes},          {"No", "&No", mrNo},
    {"OK", "OK", mrOk},              {"Cancel", "Cancel", mrCancel},
    {"Abort", "A&bort", mrAbort},    {"Retry", "&Repeat", mrRetry},
    {"Ignore", "S&kip", mrIgnore},   {"All", "&All", mrAll},
    {"NoToAll", "No &for all", mrNoToAll}, {"YesToAll", "Yes for a&ll", mrYesToAll},
    {"Help", "&Help", mrNone},
};
// The loops below cast an index below this count to TMsgDlgBtn, so a row added or removed in
// kButtons has to match the enum.
constexpr int kButtonCount = int(std::size(kButtons));

// Caption width + 8 of each button kind, measured the first time the kind is shown.
int gButtonWidths[kButtonCount] = {};

// Sizes in dialog units of a font: a quarter of the average character width, an
// eighth of its height.
class TDialogUnits {
public:
    explicit TDialogUnits(const QFont& font) : FSize(AverageCharSize(QFontMetrics(font))) {}
    // Rounds to the nearest pixel: with an average width of 6, H(55) is 82.5 and gives 83. V works
    // alike on the height, so 14 units of a font 16 pixels high are 28.
    int H(int units) const { return int(std::lround(double(units) * FSize.width() / 4)); }
    int V(int units) const { return int(std::lround(double(units) * FSize.height() / 8)); }

private:
    QSize FSize;
};

// The whole primary screen, with a fixed size when there is none, so that the centring and the
// half-screen wrap width always have something to work on.
QRect ScreenRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

void CenterOnScreen(QWidget* form)
{
    const QRect screen = ScreenRect();
    form->move(screen.left() + (screen.width() - form->width()) / 2,
               screen.top() + (screen.height() - form->height()) / 2);
}

// The caption as it is seen, for measuring. A doubled ampersand stands for a visible one, so it is
// parked as a control character while the single ones are removed: "Save && &Exit" becomes "Save &
// Exit".
QString WithoutAccelerator(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// Line breaks of Windows texts (CR LF, or a lone CR) as the text layout knows them.
QString WithLineFeeds(QString text)
{
    // The pair goes first; replacing lone carriage returns first would turn one CR LF into two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The zero height is only a starting value, since boundingRect grows downwards with the wrapped
// lines. A single word wider than the limit can still make the result wider than asked.
QRect WrappedRect(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text);
}

} // namespace

namespace qbdialogs {

TMessageForm::TMessageForm(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
}

// Call it once the buttons exist; either argument may be null. The default button answers Enter
// and gets the focus, so a dialog that wants the focus elsewhere has to move it afterwards.
void TMessageForm::SetButtons(QPushButton* defaultButton, QPushButton* cancelButton)
{
    FDefault = defaultButton;
    FCancel = cancelButton;
    if (FDefault) {
        FDefault->setDefault(true);
        FDefault->setFocus();
    }
}

void TMessageForm::reject()
{
    // Escape and the close box answer what the cancel button would.
    const QVariant result = FCancel ? FCancel->property("ModalResult") : QVariant();
    // A Yes/No box therefore answers mrNo to Escape, and a box with only OK answers mrOk. Without
    // a cancel button the result is mrCancel.
    done(result.isValid() ? result.toInt() : mrCancel);
}

void TMessageForm::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; the handler runs only when the program itself shows the form.
    if (!event->spontaneous() && DialogShowHandler)
        DialogShowHandler(this);
    QDialog::showEvent(event);
}

} // namespace qbdialogs

using QBForm = qbdialogs::TMessageForm;

namespace {

// The form becomes the button's parent and frees it. The result is stored as a property even for
// mrNone, because reject looks it up there.
QPushButton* AddButton(QBForm* form, const QString& name, const QString& caption,
                       int result, const QRect& bounds)
{
    auto* button = new QPushButton(caption, form);
    button->setObjectName(name);
    // With auto-default on, QDialog would make whichever button has the focus the default one, and
    // Enter would no longer follow SetButtons.
    button->setAutoDefault(false);
    button->setGeometry(bounds);
    button->setProperty("ModalResult", result);
    if (result != mrNone)
        QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
    return button;
}

} // namespace

// Works in two passes over the button kinds: the first counts them and finds the common width, the
// second creates them once the size of the form is known.
QBForm* CreateQBMessageDialog(const QString& messageText, TMsgDlgType kind, TMsgDlgButtons buttons)
{
    const QString message = WithLineFeeds(messageText);
    auto form = std::make_unique<QBForm>();
    form->setFont(QApplication::font("QMessageBox"));
    form->setLayoutDirection(QApplication::layoutDirection());
    const QFontMetrics metrics(form->font());
    const TDialogUnits units(form->font());
    const int hMargin = units.H(8), vMargin = units.V(8);
    const int hSpacing = units.H(10), vSpacing = units.V(10);
    const int buttonHeight = units.V(14), buttonSpacing = units.H(8);

    int buttonWidth = units.H(55);
    int count = 0;
    for (int i = 0; i < kButtonCount; ++i) {
        if (!(buttons & MsgButton(TMsgDlgBtn(i))))
            continue;
        ++count;
        // Zero means not measured yet. The 8 added pixels leave room around the caption and also
        // keep a measured width from being zero.
        if (gButtonWidths[i] == 0) {
            const QString caption = WithoutAccelerator(ReplacedText(QString::fromLatin1(kButtons[i].Caption)));
            gButtonWidths[i] = metrics.horizontalAdvance(caption) + 8;
        }
        buttonWidth = std::max(buttonWidth, gButtonWidths[i]);
    }

    // Text wraps at half the screen width, and the label later gets exactly this size so that it
    // breaks its lines in the same places.
    const QRect text = WrappedRect(metrics, message, ScreenRect().width() / 2);
    const bool hasIcon = kind != mtCustom;
    const int blockWidth = hasIcon ? 32 + hSpacing + text.width() : text.width();
    const int blockHeight = hasIcon ? std::max(32, text.height()) : text.height();
    // Two buttons of 90 with a spacing of 12 need 2 * 90 + 12 = 192. The test for no buttons keeps
    // the spacing term from turning negative.
    const int rowWidth = count > 0 ? count * buttonWidth + (count - 1) * buttonSpacing : 0;
    const int clientWidth = std::max(rowWidth, blockWidth) + 2 * hMargin;
    const int clientHeight = blockHeight + buttonHeight + vSpacing + 2 * vMargin;
    form->setFixedSize(clientWidth, clientHeight);
    form->setWindowTitle(hasIcon ? ReplacedText(QString::fromLatin1(kKinds[kind].Title))
                                 : ApplicationTitle());

    if (hasIcon) {
        auto* image = Named("Image", new QLabel(form.get()));
        image->setPixmap(form->style()->standardIcon(kKinds[kind].Icon, nullptr, form.get()).pixmap(32, 32));
        image->setGeometry(hMargin, vMargin, 32, 32);
    }
    auto* label = Named("Message", new QLabel(message, form.get()));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    int labelLeft = hasIcon ? hMargin + 32 + hSpacing : hMargin;
    if (form->layoutDirection() == Qt::RightToLeft)
        labelLeft = clientWidth - labelLeft - text.width();
    label->setGeometry(labelLeft, vMargin, text.width(), text.height());

    const int top = vMargin + blockHeight + vSpacing;
    int left = (clientWidth - rowWidth) / 2;
    // Kinds that were not asked for stay null, which the choice of default and cancel button below
    // relies on.
    QPushButton* byKind[kButtonCount] = {};
    for (int i = 0; i < kButtonCount; ++i) {
        if (!(buttons & MsgButton(TMsgDlgBtn(i))))
            continue;
        const TButtonInfo& info = kButtons[i];
        byKind[i] = AddButton(form.get(), QString::fromLatin1(info.Name),
                              ReplacedText(QString::fromLatin1(info.Caption)), info.Result,
                              QRect(left, top, buttonWidth, buttonHeight));
        // HelpContext is read at the click and not captured here, because QBMessageDlgPos assigns
        // it only after the dialog has been built.
        if (i == mbHelp) {
            QBForm* owner = form.get();
            QObject::connect(byKind[i], &QPushButton::clicked, owner,
                             [owner] { ShowHelpTopic(owner->HelpContext); });
        }
        left += buttonWidth + buttonSpacing;
    }
    // The first kind present wins. Yes, No and Cancel give Yes as default and Cancel as cancel
    // button; Abort, Retry and Ignore give Retry as default and no cancel button.
    QPushButton* defaultButton = byKind[mbOK] ? byKind[mbOK] : byKind[mbYes] ? byKind[mbYes] : byKind[mbRetry];
    QPushButton* cancelButton = byKind[mbCancel] ? byKind[mbCancel] : byKind[mbNo] ? byKind[mbNo] : byKind[mbOK];
    form->SetButtons(defaultButton, cancelButton);
    CenterOnScreen(form.get());
    return form.release();
}

int QBMessageDlgPos(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons,
                    int helpContext, int x, int y, const QString& helpFile)
{
    std::unique_ptr<QBForm> form(CreateQBMessageDialog(message, kind, buttons));
    form->HelpContext = helpContext;
    form->HelpFile = helpFile;
    // Each axis is separate: x = -1 with y = 40 keeps the horizontal centring and moves only the
    // top edge.
    if (x >= 0 || y >= 0)
        form->move(x >= 0 ? x : form->x(), y >= 0 ? y : form->y());
    return form->exec();
}

int QBMessageDlg(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext)
{
    return QBMessageDlgPos(message, kind, buttons, helpContext, -1, -1);
}

bool ConfirmDialog(const QString& message)
{
    QApplication::beep();
    // No is the cancel button of this pair, so Escape and the close box count as a refusal.
    return QBMessageDlg(message, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo), 0) == mrYes;
}

QDialog* CreateQBInputDialog(const QString& caption, const QString& promptText, const QString& text,
                             QChar passwordChar)
{
    const QString prompt = WithLineFeeds(promptText);
    auto form = std::make_unique<QBForm>();
    // The font has to be set before the metrics and units below are taken from the form. Without a
    // main form the dialog keeps its own font.
    if (QWidget* main = GetMainForm())
        form->setFont(main->font());
    form->setWindowTitle(caption);
    const QFontMetrics metrics(form->font());
    const TDialogUnits units(form->font());
    const int baseWidth = units.H(180);
    int clientWidth = baseWidth;

    auto* label = Named("Prompt", new QLabel(prompt, form.get()));
    label->setTextFormat(Qt::PlainText);
    label->move(units.H(4), units.V(4));
    label->adjustSize();
    const int half = ScreenRect().width() / 2;
    const int promptWidth = metrics.horizontalAdvance(prompt);
    // A prompt with a line break takes the wrapped layout even when it is short, since the plain
    // layout has fixed positions made for one line.
    const bool wrapped = promptWidth >= half || prompt.contains(QLatin1Char('\n'));
    if (wrapped) {
        QRect bounds = WrappedRect(metrics, prompt, half);
        // The label keeps the measured width (narrower, it would wrap again and cut its
        // last line), and the box is never narrower than the plain one.
        bounds.translate(10, 5);
        bounds.setBottom(bounds.bottom() + 5);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(bounds);
        // QRect::right() is left + width - 1, hence the + 1. Bounds 300 wide at left 10 end at
        // 309, and the box becomes 309 + 1 + 10 = 320 wide.
        clientWidth = std::max(baseWidth, bounds.right() + 1 + 10);
    } else if (promptWidth > clientWidth) {
        clientWidth = promptWidth + 10;
    }
    // The edit takes the whole growth and the buttons move by half of it. A box grown from 270 to
    // 320 has an edit 50 wider and buttons 25 further right.
    const int growth = clientWidth - baseWidth;

    auto* edit = Named("Edit", new QLineEdit(text, form.get()));
    // Qt cuts a longer initial text to this length as well.
    edit->setMaxLength(255);
    // The character only switches the masking on; the glyph shown for each character comes from
    // the style.
    if (!passwordChar.isNull())
        edit->setEchoMode(QLineEdit::Password);
    const int editTop = wrapped ? label->geometry().bottom() + 1 + 10 : units.V(15);
    edit->setGeometry(label->x(), editTop, units.H(172) + growth, edit->sizeHint().height());
    edit->selectAll();

    const int buttonWidth = units.H(50), buttonHeight = units.V(14);
    // In the wrapped case this is 10 pixels below the edit, which itself starts 10 pixels below
    // the label.
    const int buttonTop = wrapped ? edit->height() + label->geometry().bottom() + 1 + 20 : units.V(37);
    const int shift = int(std::lround(growth / 2.0));
    QPushButton* ok = AddButton(form.get(), QStringLiteral("OK"), ReplacedText(QStringLiteral("OK")), mrOk,
                                QRect(units.H(38) + shift, buttonTop, buttonWidth, buttonHeight));
    QPushButton* cancel =
        AddButton(form.get(), QStringLiteral("Cancel"), ReplacedText(QStringLiteral("Cancel")), mrCancel,
                  QRect(units.H(92) + shift, buttonTop, buttonWidth, buttonHeight));
    form->SetButtons(ok, cancel);
    form->setFixedSize(clientWidth, buttonTop + buttonHeight + 10);
    // Has to follow SetButtons, which gave the focus to OK. Typing now goes to the edit while
    // Enter still presses OK.
    edit->setFocus();
    CenterOnScreen(form.get());
    return form.release();
}

bool QBInputQuery(const QString& caption, const QString& prompt, QString& text, QChar passwordChar)
{
    std::unique_ptr<QDialog> form(CreateQBInputDialog(caption, prompt, text, passwordChar));
    if (form->exec() != mrOk)
        return false;
    // Finds the edit by its object name, so that name in CreateQBInputDialog and this one have to
    // change together.
    text = form->findChild<QLineEdit*>(QStringLiteral("Edit"))->text();
    return true;
}

} // namespace harlock
