/*
 * Builds message, button and input boxes at run time, with positions computed from font metrics
 * instead of layouts, and runs them modally. For message and button boxes a builder measures the
 * text and the button row first, then places the controls from those figures, and finally fixes
 * the form's size and centres it. The Show functions own the form while it runs and return the
 * number a button passed to done(). Captions go through one shared table of replacements, which
 * LocalizeDialogTexts fills, so a caption's built-in text also serves as its key.
 */
#include "shell/dialogs/dnDialogs.h"

#include "shell/StartUp.h"
#include "shell/TolvBaseF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <bit>
#include <cmath>

namespace harlock {

std::function<void(QWidget* form)> MessageFormShowHook;

namespace {

struct TKindInfo {
    const char* Caption;
    const char* Key;
    const char* Default;
    QStyle::StandardPixmap Icon;
};

// Indexed by TMsgDlgType, so the order must follow that enum. mtCustom has the value 4, one past
// the last entry, and has to be tested for before the table is read.
const TKindInfo kKinds[] = {
    {"Warning", "sWarning", "Warning", QStyle::SP_MessageBoxWarning},
    {"Error", "sError", "Error", QStyle::SP_MessageBoxCritical},
    {"Information", "sInformation", "Information", QStyle::SP_MessageBoxInformation},
    {"Question", "sQuestion", "Question", QStyle::SP_MessageBoxQuestion},
};

struct TButtonInfo {
    const char* Name;
    const char* Caption;
    const char* Key;
    const char* Default;
    int Result;
};

// The position in this table is the bit number in TMsgDlgButtons, so the rows must keep the order
// of TMsgDlgBtn. Help and Details carry mrNone because their clicks act within the open box and do
// not close it.
const TButtonInfo kButtons[] = {
    {"Yes", "&Yes", "sYes", "Yes", mrYes},
    {"No", "&No", "sNo", "No", mrNo},
    {"OK", "OK", "sOK", "OK", mrOk},
    {"Cancel", "Cancel", "sCancel", "Cancel", mrCancel},
    {"Abort", "A&bort", "sAbort", "&Abort", mrAbort},
    {"Retry", "&Repeat", "sRetry", "&Retry", mrRetry},
    {"Ignore", "S&kip", "sSkip", "&Skip", mrIgnore},
    {"All", "&All", "sAll", "&All", mrAll},
    {"NoToAll", "No &for all", "sNoForAll", "No &for all", mrNoToAll},
    {"YesToAll", "Yes for a&ll", "sYesForAll", "Yes &for all", mrYesToAll},
    {"Help", "&Help", "sHelp", "&Help", mrNone},
    {"Details", "&Details >>", "sDetails", "Details", mrNone},
};

// Being local to the function, the table is created on first use, so it can be used even while
// other static objects are still being initialised.
QHash<QString, QString>& ReplacedTexts()
{
    static QHash<QString, QString> texts;
    return texts;
}

// Pixel widths of the built-in buttons, measured when a kind is first shown.
int gButtonWidths[std::size(kButtons)] = {};

QMap<QString, int>& CaptionWidths()
{
    static QMap<QString, int> widths;
    return widths;
}

// Rounds to the nearest integer, with halves away from zero: 10 * 7 / 4 = 17.5 gives 18. Going
// through double also keeps the product from overflowing an int.
int MulDiv(int number, int numerator, int denominator)
{
    return int(std::lround(double(number) * numerator / denominator));
}

// Sizes in dialog units of a font.
struct TDialogUnits {
    explicit TDialogUnits(const QFontMetrics& metrics)
    {
        const QString letters =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The average width of the 52 letters, cut to a whole pixel: an alphabet 380 pixels wide
        // gives 7. H(55) is then 55 * 7 / 4 = 96.25, so 96 pixels.
        BaseX = metrics.horizontalAdvance(letters) / 52;
        BaseY = metrics.height();
    }
    int H(int units) const { return MulDiv(units, BaseX, 4); }
    int V(int units) const { return MulDiv(units, BaseY, 8); }
    int BaseX = 0;
    int BaseY = 0;
};

// Gives the caption as it looks on the button, for measuring. A doubled ampersand stands for a
// real one, so it is parked as \x01 while the single ones are removed: "Save && &Exit" becomes
// "Save & Exit".
QString WithoutAccelerator(const QString& caption)
{
    QString text = caption;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

int LineWidth(const QFontMetrics& metrics, const QString& text)
{
    return metrics.boundingRect(QRect(), Qt::TextExpandTabs | Qt::TextSingleLine, text).width();
}

// The fallback size keeps the layout arithmetic meaningful when no primary screen is reported.
QRect ScreenRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The main window's font when there is one, else the system's message font.
QFont DialogFont()
{
    QWidget* main = GetMainForm();
    return main ? main->font() : QApplication::font("QMessageBox");
}

void CenterOnScreen(QWidget* form, int width, int height)
{
    const QRect screen = ScreenRect();
    form->move(screen.width() / 2 - width / 2, screen.height() / 2 - height / 2);
}

void PlayKindSound()
{
    QApplication::beep();
}

} // namespace

class TMessageFormBuilder {
public:
    TMessageFormBuilder(const QString& msg, TMsgDlgType kind, const QString& checkCaption,
                        const QString& details)
        : Msg(msg), Kind(kind), CheckCaption(checkCaption), Details(details)
    {
        Form = new TMessageForm;
        // The font has to be set before the metrics are taken, because the sizes that follow are
        // derived from them and must match what the form draws.
        Form->setFont(DialogFont());
        Form->setLayoutDirection(QApplication::layoutDirection());
        Metrics = std::make_unique<QFontMetrics>(Form->font());
        Units = TDialogUnits(*Metrics);
    }

    // Steps shared by message and buttons dialogs: sizes, caption, icon, label, check box.
    void Measure(int buttonCount, int buttonWidth, bool withDetails)
    {
        const QRect screen = ScreenRect();
        const int half = screen.width() / 2;
        HMargin = Units.H(8);
        VMargin = Units.V(8);
        HSpacing = Units.H(10);
        VSpacing = Units.V(10);
        ButtonHeight = Units.V(14);
        ButtonSpacing = Units.H(8);
        ButtonWidth = buttonWidth;

        // Half the screen is the widest a message may run before it wraps. The height is taken
        // from this rectangle in both cases, since lines that fit within half the screen are not
        // broken further.
        const QRect wrapped =
            Metrics->boundingRect(QRect(0, 0, half, 0), Qt::TextWordWrap | Qt::TextExpandTabs, Msg);
        int widest = 0;
        for (const QString& line : SplitLines(Msg))
            widest = std::max(widest, LineWidth(*Metrics, line));
        // On a screen 1920 wide the limit is 960: a longest line of 300 gives a text width of 304
        // without wrapping, while one of 1200 turns wrapping on and takes the width of the wrapped
        // block.
        Form->WordWrap = widest > half;
        TextWidth = (Form->WordWrap ? wrapped.width() : widest) + 4;
        TextHeight = wrapped.height() + 4;
        if (!CheckCaption.isEmpty()) {
            // The style's indicator and spacing, not a fixed allowance, decide the box's width.
            QCheckBox probe(CheckCaption, Form);
            TextWidth = std::max(TextWidth, std::min(probe.sizeHint().width() + 4, half));
        }
        if (withDetails) {
            const QRect detailsRect = Metrics->boundingRect(
                QRect(0, 0, half, 0), Qt::TextWordWrap | Qt::TextExpandTabs, Details);
            // Long details may widen the box to no more than a quarter of the screen, as the memo
            // wraps and scrolls its text anyway.
            TextWidth = std::max(TextWidth, std::min(detailsRect.width() + 18, screen.width() / 4));
        }
        HasIcon = Kind != mtCustom;
        BlockWidth = TextWidth + (HasIcon ? HSpacing + 32 : 0);
        BlockHeight = HasIcon ? std::max(TextHeight, 32) : TextHeight;
        // There is one gap fewer than there are buttons: three buttons of 96 with gaps of 14 take
        // 288 + 28 = 316. The test for zero prevents a negative width.
        ButtonRowWidth =
            buttonCount > 0 ? buttonCount * ButtonWidth + (buttonCount - 1) * ButtonSpacing : 0;
        ClientWidth = std::max(BlockWidth, ButtonRowWidth) + 2 * HMargin;
        const int checkHeight = CheckCaption.isEmpty() ? 0 : 21;
        // The check box stands below the text but beside the icon. A text 20 high with an icon
        // needs 32; with a check box it needs max(32, 20 + 21) = 41.
        ContentHeight = std::max(BlockHeight, TextHeight + checkHeight);
        ClientHeight = ContentHeight + ButtonHeight + VSpacing + 2 * VMargin;
        LabelLeft = HMargin + (HasIcon ? 32 + HSpacing : 0);

        Form->setWindowTitle(Kind == mtCustom
                                 ? ApplicationTitle()
                                 : ReplacedText(QString::fromLatin1(kKinds[Kind].Caption)));
        // ClientWidth must be final from here on, because Mirrored and AddButton compute positions
        // from it. The title therefore has to be set and measured before the first control is
        // placed.
        ClientWidth = std::max(ClientWidth, TitleWidth(*Form));
        if (HasIcon) {
            auto* image = Named("Image", new QLabel(Form));
            image->setPixmap(Form->style()->standardIcon(kKinds[Kind].Icon).pixmap(32, 32));
            image->setGeometry(Mirrored(HMargin, 32), VMargin, 32, 32);
        }
        Form->FLabel = Named("ALabel", new QLabel(Form));
        // Shows the message literally; otherwise Qt would interpret text that looks like markup as
        // rich text.
        Form->FLabel->setTextFormat(Qt::PlainText);
        Form->FLabel->setWordWrap(Form->WordWrap);
        Form->FLabel->setText(Msg);
        Form->FLabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        Form->FLabel->setGeometry(Mirrored(LabelLeft, TextWidth), VMargin, TextWidth, TextHeight);
        if (!CheckCaption.isEmpty()) {
            Form->FCheck = Named("chBox", new QCheckBox(CheckCaption, Form));
            Form->FCheck->setGeometry(Mirrored(LabelLeft, TextWidth), TextHeight + VSpacing + 5,
                                      TextWidth, 21);
        }
    }

    // The width the window manager needs for the whole title: the title in a bold face
    // beside the window's icon and its close, minimise and maximise buttons.
    static int TitleWidth(const QWidget& form)
    {
        QFont bold = form.font();
        bold.setBold(true);
        constexpr int decoration = 4 * 28;
        return QFontMetrics(bold).horizontalAdvance(form.windowTitle()) + decoration;
    }

    // Needs the sizes from Measure. The memo is placed at ClientHeight, right below the visible
    // area of the folded form, so it stays out of sight until ToggleDetails makes the form taller.
    void AddDetailsMemo()
    {
        const QRect screen = ScreenRect();
        auto* memo = Named("Memo", new QPlainTextEdit(Form));
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setPlainText(Details);
        const int width = ClientWidth - 2 * HMargin;
        const int textHeight = Metrics
                                   ->boundingRect(QRect(0, 0, width, 0),
                                                  Qt::TextWordWrap | Qt::TextExpandTabs, Details)
                                   .height();
        const int scrollBar = Form->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // With a screen 1080 high, details 900 high and a scroll bar of 16, the memo gets min(900,
        // 270) + 32 = 302 pixels.
        const int height = std::min(textHeight, screen.height() / 4) + 2 * scrollBar;
        memo->setGeometry(HMargin, ClientHeight, width, height);
        Form->FMemo = memo;
        // A value other than zero is also what lets ToggleDetails act.
        Form->DetailsHeight = height + VMargin;
    }

    QPushButton* AddButton(const QString& caption, int index)
    {
        auto* button = new QPushButton(caption, Form);
        // Push buttons in a QDialog are auto-default unless told otherwise, and then the one with
        // the focus would take over Enter from the chosen default button.
        button->setAutoDefault(false);
        // Centres the row as a whole and steps through it by index. In a client width of 400 a row
        // of 316 starts at 42, and with buttons of 96 and gaps of 14 the second one stands at 152.
        const int left = (ClientWidth - ButtonRowWidth) / 2 + index * (ButtonWidth + ButtonSpacing);
        button->setGeometry(Mirrored(left, ButtonWidth), ContentHeight + VMargin + VSpacing,
                            ButtonWidth, ButtonHeight);
        return button;
    }

    // Comes last and hands the form to the caller, who has to free it; the builder has no
    // destructor that would. The form is centred by its folded height.
    TMessageForm* Finish()
    {
        Form->SetClientSize(QSize(ClientWidth, ClientHeight));
        CenterOnScreen(Form, ClientWidth, ClientHeight);
        return Form;
    }

    // Turns a left-to-right position into the matching one for a right-to-left layout: in a client
    // width of 400 an icon of 32 at 16 moves to 400 - 16 - 32 = 352.
    int Mirrored(int left, int width) const
    {
        return Form->layoutDirection() == Qt::RightToLeft ? ClientWidth - left - width : left;
    }

    QString Msg;
    TMsgDlgType Kind;
    QString CheckCaption;
    QString Details;
    TMessageForm* Form = nullptr;
    std::unique_ptr<QFontMetrics> Metrics;
    // A placeholder, since the units need metrics to be constructed; the constructor replaces it
    // once the form has its font.
    TDialogUnits Units{QFontMetrics(QFont())};
    int HMargin = 0, VMargin = 0, HSpacing = 0, VSpacing = 0;
    int ButtonWidth = 0, ButtonHeight = 0, ButtonSpacing = 0, ButtonRowWidth = 0;
    int TextWidth = 0, TextHeight = 0, BlockWidth = 0, BlockHeight = 0;
    int ContentHeight = 0, ClientWidth = 0, ClientHeight = 0, LabelLeft = 0;
    bool HasIcon = false;
};

TMessageForm::TMessageForm(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The callers own the form and still read its check box or edit after exec() returns, so
    // closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Only remembers the two buttons and overwrites both, so a caller that changes one has to pass the
// current value of the other. The look of a default button and its reaction to Enter come from
// setDefault.
void TMessageForm::SetButtons(QPushButton* defaultButton, QPushButton* cancelButton)
{
    FDefault = defaultButton;
    FCancel = cancelButton;
}

void TMessageForm::SetClientSize(const QSize& size)
{
    FClientSize = size;
    setFixedSize(size);
}

void TMessageForm::ToggleDetails()
{
    if (!FMemo || DetailsHeight == 0)
        return;
    DetailsExpanded = !DetailsExpanded;
    // Computed from the stored folded size and not from the present height, so repeated folding
    // cannot add up.
    const int height = FClientSize.height() + (DetailsExpanded ? DetailsHeight : 0);
    setFixedSize(FClientSize.width(), height);
}

// Also reached when the window is closed. QDialog's own version would end with 0, which here is
// mrNone.
void TMessageForm::reject()
{
    // Closing with the window button answers 2, whatever the buttons are.
    done(mrCancel);
}

// Escape acts as a click on the cancel button and so gives that button's answer: mrNo in a Yes/No
// box, mrOk in a box with OK alone. Without a cancel button the key is swallowed and the box stays
// open, as the base class would otherwise call reject().
void TMessageForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FCancel)
            FCancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Calling an empty std::function throws, so the hook is optional only thanks to this test.
    if (MessageFormShowHook)
        MessageFormShowHook(this);
}

TMessageForm* CreateMessageDialog(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                                  const QString& checkCaption, const QString& details)
{
    TMessageFormBuilder builder(msg, kind, checkCaption, details);
    // The buttons share one width: at least 55 units, or more when a caption needs it.
    int width = builder.Units.H(55);
    for (int bit = 0; bit < int(std::size(kButtons)); ++bit) {
        if (!(buttons & MsgButton(TMsgDlgBtn(bit))))
            continue;
        // Zero means not measured yet. The width is that of the replaced caption without its
        // accelerator mark, plus 8 pixels of room.
        if (gButtonWidths[bit] == 0)
            gButtonWidths[bit] =
                LineWidth(*builder.Metrics, WithoutAccelerator(ReplacedText(
                                                QString::fromLatin1(kButtons[bit].Caption)))) +
                8;
        width = std::max(width, gButtonWidths[bit]);
    }
    const bool withDetails = (buttons & MsgButton(mbDetails)) && !details.isEmpty();
    // The mask keeps the twelve known buttons, bits 0 to 11, so the count agrees with the buttons
    // the loop below creates: 2051 gives 3. A further kind of button needs a wider mask.
    builder.Measure(std::popcount(buttons & 0xFFF), width, withDetails);
    if (withDetails)
        builder.AddDetailsMemo();

    TMessageForm* form = builder.Form;
    // OK comes before Yes as the default. When neither is present Retry is taken, and a set
    // without Retry as well gets no default button.
    const TMsgDlgBtn defaultButton = buttons & MsgButton(mbOK)    ? mbOK
                                     : buttons & MsgButton(mbYes) ? mbYes
                                                                  : mbRetry;
    // Cancel comes first, then No, then OK, so in a box with a lone OK the same button answers
    // both Enter and Escape.
    const TMsgDlgBtn cancelButton = buttons & MsgButton(mbCancel) ? mbCancel
                                    : buttons & MsgButton(mbNo)   ? mbNo
                                                                  : mbOK;
    // Counts the buttons shown, while bit names their kind: OK and Cancel are bits 2 and 3 but
    // take places 0 and 1.
    int index = 0;
    for (int bit = 0; bit < int(std::size(kButtons)); ++bit) {
        if (!(buttons & MsgButton(TMsgDlgBtn(bit))))
            continue;
        const TButtonInfo& info = kButtons[bit];
        QPushButton* button =
            builder.AddButton(ReplacedText(QString::fromLatin1(info.Caption)), index++);
        button->setObjectName(QString::fromLatin1(info.Name));
        if (bit == defaultButton) {
            button->setDefault(true);
            // Passes the other button through unchanged, so the two assignments in this loop do
            // not undo each other.
            form->SetButtons(button, form->CancelButton());
        }
        if (bit == cancelButton)
            form->SetButtons(form->DefaultButton(), button);
        if (bit == mbHelp) {
            // HelpContext is read at the click, because callers set it after the form has been
            // built.
            QObject::connect(button, &QPushButton::clicked, form,
                             [form] { ShowHelpTopic(form->HelpContext); });
        } else if (bit == mbDetails) {
            // Details asked for without a text still shows its button, but disabled, and no memo
            // exists.
            button->setEnabled(!details.isEmpty());
            QObject::connect(button, &QPushButton::clicked, form,
                             [form] { form->ToggleDetails(); });
        } else {
            const int result = info.Result;
            QObject::connect(button, &QPushButton::clicked, form,
                             [form, result] { form->done(result); });
        }
    }
    return builder.Finish();
}

TMessageForm* CreateButtonsDialog(const QString& msg, TMsgDlgType kind, const QStringList& captions,
                                  const QString& checkCaption)
{
    TMessageFormBuilder builder(msg, kind, checkCaption, {});
    int width = builder.Units.H(55);
    QStringList shown;
    for (const QString& caption : captions) {
        const QString text = ReplacedText(caption);
        shown << text;
        auto it = CaptionWidths().find(text);
        if (it == CaptionWidths().end()) {
            const int measured = LineWidth(*builder.Metrics, WithoutAccelerator(text)) + 8;
            // Adds an eighth as extra room: a text of 72 pixels is measured as 80 and stored as
            // 90. The cache is keyed by the replaced text, so a changed replacement is measured
            // anew.
            it = CaptionWidths().insert(text, measured + measured / 8);
        }
        width = std::max(width, *it);
    }
    builder.Measure(int(captions.size()), width, false);
    TMessageForm* form = builder.Form;
    for (int i = 0; i < shown.size(); ++i) {
        QPushButton* button = builder.AddButton(shown.at(i), i);
        // Three captions answer 101, 102 and 103, clear of the mr codes, so closing the window,
        // which gives 2, can be told apart from them.
        const int result = mrFirstCaption + i;
        QObject::connect(button, &QPushButton::clicked, form,
                         [form, result] { form->done(result); });
        if (i == 1) {
            button->setDefault(true);
            // No cancel button is registered, so Escape does nothing in this box. With a single
            // caption there is no default button either.
            form->SetButtons(button, nullptr);
        }
    }
    return builder.Finish();
}

int ShowMessageDialogPosHelp(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                             int helpContext, int x, int y, const QString& details,
                             bool expandDetails)
{
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(msg, kind, buttons, {}, details));
    form->HelpContext = helpContext;
    // A negative coordinate keeps the centred position on that axis; the two are independent.
    if (x >= 0)
        form->move(x, form->y());
    if (y >= 0)
        form->move(form->x(), y);
    // Has no effect when the button set lacks Details, since no memo was built then.
    if (expandDetails && !details.isEmpty())
        form->ToggleDetails();
    return form->exec();
}

int ShowMessageDialog(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                      const QString& details, bool expandDetails)
{
    return ShowMessageDialogPosHelp(msg, kind, buttons, helpContext, -1, -1, details,
                                    expandDetails);
}

int ShowMessageDialogWithCheck(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                               int helpContext, const QString& checkCaption, bool& checkState,
                               const QString& details)
{
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(msg, kind, buttons, checkCaption, details));
    form->HelpContext = helpContext;
    if (form->CheckBox())
        form->CheckBox()->setChecked(checkState);
    const int result = form->exec();
    // Written back whatever the answer was, closing the window included. With an empty check
    // caption there is no box and checkState stays as it was.
    if (form->CheckBox())
        checkState = form->CheckBox()->isChecked();
    return result;
}

int ShowButtonsDialog(const QString& msg, TMsgDlgType kind, const QStringList& captions)
{
    std::unique_ptr<TMessageForm> form(CreateButtonsDialog(msg, kind, captions));
    return form->exec();
}

int ShowButtonsDialogWithCheck(const QString& msg, TMsgDlgType kind, const QStringList& captions,
                               const QString& checkCaption, bool& checkState)
{
    std::unique_ptr<TMessageForm> form(CreateButtonsDialog(msg, kind, captions, checkCaption));
    if (form->CheckBox())
        form->CheckBox()->setChecked(checkState);
    const int result = form->exec();
    if (form->CheckBox())
        checkState = form->CheckBox()->isChecked();
    return result;
}

namespace {

// Leaves the Details button out entirely when there is no text, instead of showing it disabled.
TMsgDlgButtons OkAndDetails(const QString& details)
{
    return MsgButton(mbOK) | (details.isEmpty() ? 0 : MsgButton(mbDetails));
}

} // namespace

void ShowMessageText(const QString& msg, const QString& details)
{
    ShowMessageDialog(msg, mtCustom, OkAndDetails(details), 0, details);
}

void ErrorMessage(const QString& msg, const QString& details, bool expandDetails)
{
    // Gives the user a normal pointer over the box during a busy operation. The top cursor is
    // replaced and none is pushed, so the caller's own restore call still matches.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
    PlayKindSound();
    ShowMessageDialog(msg, mtError, OkAndDetails(details), 0, details, expandDetails);
}

void WarningMessage(const QString& msg, const QString& details)
{
    PlayKindSound();
    ShowMessageDialog(msg, mtWarning, OkAndDetails(details), 0, details);
}

void InformationMessage(const QString& msg, const QString& details)
{
    PlayKindSound();
    ShowMessageDialog(msg, mtInformation, OkAndDetails(details), 0, details);
}

// No, Escape and closing the window all count as false, since the answer is compared with mrYes.
bool ConfirmMessage(const QString& msg)
{
    PlayKindSound();
    return ShowMessageDialog(msg, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)) == mrYes;
}

bool ConfirmMessageDefaultNo(const QString& msg)
{
    PlayKindSound();
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(msg, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)));
    // The form arrives with Yes as default, so the role is moved in both places: Qt's default flag
    // and the form's own record. The button is found by the object name that CreateMessageDialog
    // gave it.
    if (auto* no = form->findChild<QPushButton*>(QStringLiteral("No"))) {
        if (QPushButton* yes = form->DefaultButton())
            yes->setDefault(false);
        no->setDefault(true);
        form->SetButtons(no, form->CancelButton());
    }
    return form->exec() == mrYes;
}

bool ConfirmWarning(const QString& msg)
{
    PlayKindSound();
    return ShowMessageDialog(msg, mtWarning, MsgButton(mbYes) | MsgButton(mbNo)) == mrYes;
}

// Returns the raw code: 6 for Yes, 7 for No, and 2 for Cancel, Escape or closing the window.
int ConfirmYesNoCancel(const QString& msg)
{
    PlayKindSound();
    return ShowMessageDialog(msg, mtConfirmation,
                             MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel));
}

bool ConfirmOkCancel(const QString& msg)
{
    PlayKindSound();
    return ShowMessageDialog(msg, mtConfirmation, MsgButton(mbOK) | MsgButton(mbCancel)) == mrOk;
}

TMessageForm* CreateInputDialog(const QString& caption, const QString& prompt, const QString& value,
                                QChar passwordChar)
{
    auto* form = new TMessageForm;
    form->setFont(DialogFont());
    form->setWindowTitle(caption);
    const QFontMetrics metrics(form->font());
    const TDialogUnits units(metrics);
    const int half = ScreenRect().width() / 2;
    const int initialWidth = units.H(180);
    int clientWidth = initialWidth;

    auto* label = Named("Prompt", new QLabel(form));
    label->setTextFormat(Qt::PlainText);
    label->setText(prompt);
    // A prompt that contains a line break is treated as wrapped even if it is short, because the
    // one-line layout leaves room for a single row.
    const bool wrapped = metrics.horizontalAdvance(prompt) >= half ||
                         prompt.contains(QLatin1Char('\r')) || prompt.contains(QLatin1Char('\n'));
    QRect labelRect;
    if (wrapped) {
        const QRect measured = metrics.boundingRect(QRect(0, 0, half, 0), Qt::TextWordWrap, prompt);
        labelRect = QRect(10, 5, measured.width(), measured.height() + 5);
        label->setWordWrap(true);
        // QRect::right() is left + width - 1, so the 1 restores the true edge: a label at 10 that
        // is 300 wide gives 309 + 1 + 5 = 315.
        clientWidth = std::max(clientWidth, labelRect.right() + 1 + 5);
    } else {
        labelRect =
            QRect(units.H(4), units.V(4), metrics.horizontalAdvance(prompt) + 2, metrics.height());
        if (metrics.horizontalAdvance(prompt) > clientWidth)
            clientWidth = metrics.horizontalAdvance(prompt) + 10;
    }
    label->setGeometry(labelRect);
    // How far a long prompt widened the form. The edit takes the whole growth and the buttons move
    // by half of it: 25 gives a shift of 12, 27 one of 14.
    const int growth = clientWidth - initialWidth;

    auto* edit = Named("Edit", new QLineEdit(form));
    edit->setMaxLength(255);
    edit->setText(value);
    // The character serves as a switch alone; the style chooses the mask that is drawn.
    if (!passwordChar.isNull())
        edit->setEchoMode(QLineEdit::Password);
    const int editTop = wrapped ? labelRect.bottom() + 1 + 10 : units.V(15);
    edit->setGeometry(labelRect.left(), editTop, units.H(172) + growth, edit->sizeHint().height());
    edit->selectAll();

    // Half the growth, rounded half to even (banker's rounding).
    const int shift = int(std::nearbyint(growth / 2.0));
    // In the wrapped case the edit starts 10 below the label, so 20 plus the edit's height leaves
    // 10 between edit and buttons. A label ending at 50 with an edit 24 high puts them at 94.
    const int buttonTop = wrapped ? edit->height() + labelRect.bottom() + 1 + 20 : units.V(37);
    auto addButton = [&](const QString& name, const QString& text, int left, int result) {
        auto* button = new QPushButton(ReplacedText(text), form);
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->setGeometry(left + shift, buttonTop, units.H(50), units.V(14));
        QObject::connect(button, &QPushButton::clicked, form,
                         [form, result] { form->done(result); });
        return button;
    };
    // Two buttons of 50 units at 38 and 92 leave 4 between them and 38 on either side of the 180
    // unit form, which centres the pair.
    QPushButton* ok = addButton(QStringLiteral("OK"), QStringLiteral("OK"), units.H(38), mrOk);
    ok->setDefault(true);
    form->SetButtons(
        ok, addButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"), units.H(92), mrCancel));
    const int clientHeight = buttonTop + units.V(14) + 10;
    form->SetClientSize(QSize(clientWidth, clientHeight));
    CenterOnScreen(form, clientWidth, clientHeight);
    return form;
}

bool InputQueryText(const QString& caption, const QString& prompt, QString& value,
                    QChar passwordChar)
{
    std::unique_ptr<TMessageForm> form(CreateInputDialog(caption, prompt, value, passwordChar));
    if (form->exec() != mrOk)
        return false;
    // Must be read before the form is freed on return. When the box is not confirmed, value keeps
    // what the caller passed in.
    value = form->findChild<QLineEdit*>(QStringLiteral("Edit"))->text();
    return true;
}

void InputBoxText(const QString& caption, const QString& prompt, const QString& defaultValue,
                  QChar passwordChar, QString& value)
{
    // Assigned first because it is both the text offered in the edit and the result that remains
    // if the query is cancelled.
    value = defaultValue;
    InputQueryText(caption, prompt, value, passwordChar);
}

// Registering the same built-in text again overwrites the earlier replacement.
void RegisterReplacedText(const QString& builtIn, const QString& replacement)
{
    ReplacedTexts().insert(builtIn, replacement);
}

QString ReplacedText(const QString& text)
{
    // The match is exact, ampersands included, and a text without an entry comes back unchanged.
    return ReplacedTexts().value(text, text);
}

// Until this runs, boxes show the built-in captions. Afterwards even the default can differ from
// them: "&Repeat" is replaced by "&Retry" when the language supplies no text. A second call
// replaces the earlier entries, as the keys stay the same.
void LocalizeDialogTexts()
{
    for (const TKindInfo& kind : kKinds)
        RegisterReplacedText(
            QString::fromLatin1(kind.Caption),
            LocalizeMessage(QString::fromLatin1(kind.Key), QString::fromLatin1(kind.Default)));
    for (const TButtonInfo& button : kButtons)
        RegisterReplacedText(
            QString::fromLatin1(button.Caption),
            LocalizeMessage(QString::fromLatin1(button.Key), QString::fromLatin1(button.Default)));
}

} // namespace harlock
