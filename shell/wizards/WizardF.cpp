#include "shell/wizards/WizardF.h"

#include "shell/wizards/dnWInfoPanel.h"

#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <QVBoxLayout>

namespace harlock {

namespace {

QLabel* PageLabel(QWidget* page, const char* name, const QString& text)
{
    auto* label = Named(name, new QLabel(text, page));
    label->setWordWrap(true);
    return label;
}

QPushButton* WizardButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = Named(name, new QPushButton(text, parent));
    button->setMinimumSize(77, 25);
    button->setAutoDefault(false);
    return button;
}

} // namespace

void TfmWizard::SetWizardPicture(const QString& iconName)
{
    QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull())
        for (int size : {96, 64, 48})
            if (const QString file = FindThemeIcon(iconName, size); !file.isEmpty()) {
                icon = QIcon(file);
                break;
            }
    imWizard->setPixmap(icon.pixmap(96, 96));
}

TfmWizard::TfmWizard(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmWizard"));
    resize(592, 401);
    setMinimumSize(598 - 6, 429 - 28);
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);

    wipWizard = new TWizardInfoPanel(this);
    wipWizard->SetCaption(QStringLiteral("[Wizard Caption]"));
    wipWizard->SetColorStart(QColor(192, 192, 192));
    wipWizard->SetColorEnd(Qt::white);
    layout->addWidget(wipWizard);

    auto* middle = new QWidget(this);
    auto* middleLayout = Unpadded(new QHBoxLayout(middle));
    middleLayout->setSpacing(0);
    paWizardImage = Named("paWizardImage", new QWidget(middle));
    paWizardImage->setFixedWidth(160);
    paWizardImage->setAutoFillBackground(true);
    QPalette white = paWizardImage->palette();
    white.setColor(QPalette::Window, Qt::white);
    paWizardImage->setPalette(white);
    auto* imageLayout = new QVBoxLayout(paWizardImage);
    imWizard = Named("imWizard", new QLabel(paWizardImage));
    imWizard->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SetWizardPicture(QStringLiteral("system-run"));
    imageLayout->addWidget(imWizard);
    imageLayout->addStretch();
    middleLayout->addWidget(paWizardImage);

    auto* area = Named("paWizardArea", new QWidget(middle));
    auto* areaLayout = new QVBoxLayout(area);
    pcWizard = Named("pcWizard", new QStackedWidget(area));
    pcWizard->setFocusPolicy(Qt::NoFocus);
    areaLayout->addWidget(pcWizard);
    middleLayout->addWidget(area, 1);
    layout->addWidget(middle, 1);

    tsBegin = new QWidget;
    tsBegin->setObjectName(QStringLiteral("tsBegin"));
    auto* beginLayout = new QVBoxLayout(tsBegin);
    laWelcome = PageLabel(tsBegin, "laWelcome", QStringLiteral("Welcome to the %s!\r\nThis wizard allows you to %s."));
    laWill = PageLabel(tsBegin, "laWill", QStringLiteral("The wizard will %s."));
    beginLayout->addWidget(laWelcome);
    beginLayout->addWidget(laWill);
    beginLayout->addStretch();
    tsFinish = new QWidget;
    tsFinish->setObjectName(QStringLiteral("tsFinish"));
    auto* finishLayout = new QVBoxLayout(tsFinish);
    laReady = PageLabel(tsFinish, "laReady", QStringLiteral("Click \"Run\" to %s."));
    finishLayout->addWidget(laReady);
    pcWizard->addWidget(tsBegin);
    pcWizard->addWidget(tsFinish);
    FTabVisible = {true, true};

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    paButtons = Named("paButtons", new QWidget(this));
    paButtons->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(paButtons);
    buttons->setContentsMargins(8, 8, 8, 8);
    buHelp = WizardButton(paButtons, "buHelp", QStringLiteral("&Help"));
    buttons->addWidget(buHelp);
    paButtonsLeft = Named("paButtonsLeft", new QWidget(paButtons));
    Unpadded(new QHBoxLayout(paButtonsLeft));
    buttons->addWidget(paButtonsLeft);
    buttons->addStretch();
    buBack = WizardButton(paButtons, "buBack", QStringLiteral("< &Back"));
    buBack->setEnabled(false);
    buNext = WizardButton(paButtons, "buNext", QStringLiteral("&Next >"));
    buFinish = WizardButton(paButtons, "buFinish", QStringLiteral("&Run"));
    buCancel = WizardButton(paButtons, "buCancel", QStringLiteral("Cancel"));
    buttons->addWidget(buBack);
    buttons->addWidget(buNext);
    buttons->addWidget(buFinish);
    buttons->addSpacing(6);
    buttons->addWidget(buCancel);
    layout->addWidget(paButtons);

    connect(buBack, &QPushButton::clicked, this, [this] { aBackExecute(); });
    connect(buNext, &QPushButton::clicked, this, [this] { NextClicked(); });
    connect(buFinish, &QPushButton::clicked, this, [this] { aReadyExecute(); });
    connect(buCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(buHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpContext); });
    connect(pcWizard, &QStackedWidget::currentChanged, this, [this] { PageChanged(); });
}

TfmWizard::~TfmWizard() = default;

void TfmWizard::AfterConstruction()
{
    if (IsConstructed())
        return;
    pcWizard->setCurrentWidget(tsBegin);
    PageChanged();
    if (UsesRunOnNextButton())
        buFinish->hide();
    CloseRequested = false;
    try {
        InitWizard();
    } catch (...) {
        CloseRequested = true;
        TBaseForm::AfterConstruction();
        throw;
    }
    TBaseForm::AfterConstruction();
    UpdateHelpContext();
    UpdateButtons();
}

void TfmWizard::InitFormStyle()
{
    TBaseForm::InitFormStyle();
    SetDefaultBounds();
}

void TfmWizard::SetDefaultBounds()
{
    // The picture strip keeps its 160 pixels under any scaling (Qt scales device pixels).
    if (paWizardImage->width() != 160)
        paWizardImage->setFixedWidth(160);
    RelaxMinConstraints(width(), height());
}

QString TfmWizard::GetStorageSection() const
{
    QString name = DesignClassName(this);
    if (name.startsWith(QStringLiteral("Tfm")))
        name.remove(0, 3);
    return name;
}

QWidget* TfmWizard::InsertPage(QWidget* page, const QString& comment)
{
    const int index = pcWizard->indexOf(tsFinish);
    pcWizard->insertWidget(index, page);
    FTabVisible.insert(index, true);
    if (!comment.isEmpty())
        SetPageComment(index, comment);
    return page;
}

QWidget* TfmWizard::InsertPageAt(int index, QWidget* page, const QString& comment)
{
    index = std::clamp(index, 1, int(pcWizard->indexOf(tsFinish)));
    pcWizard->insertWidget(index, page);
    FTabVisible.insert(index, true);
    // The comments of the later pages move with them.
    QStringList comments = wipWizard->Comments();
    while (comments.size() < index)
        comments.append(QString());
    comments.insert(index, comment);
    wipWizard->SetComments(comments);
    return page;
}

int TfmWizard::PageCount() const
{
    return pcWizard->count();
}

QWidget* TfmWizard::Page(int index) const
{
    return pcWizard->widget(index);
}

int TfmWizard::ActivePageIndex() const
{
    return pcWizard->currentIndex();
}

QWidget* TfmWizard::ActivePage() const
{
    return pcWizard->currentWidget();
}

void TfmWizard::SetActivePage(int index)
{
    if (index >= 0 && index < pcWizard->count())
        pcWizard->setCurrentIndex(index);
}

void TfmWizard::SetTabVisible(int index, bool visible)
{
    if (index >= 0 && index < FTabVisible.size())
        FTabVisible[index] = visible;
}

bool TfmWizard::TabVisible(int index) const
{
    return index >= 0 && index < FTabVisible.size() && FTabVisible.at(index);
}

void TfmWizard::SetPageHelpContext(int index, int context)
{
    if (QWidget* page = Page(index))
        page->setProperty("HelpContext", context);
}

int TfmWizard::GetNextPageIndex() const
{
    const int count = PageCount();
    for (int i = ActivePageIndex() + 1; i < count; ++i)
        if (TabVisible(i))
            return i;
    return count - 1;
}

int TfmWizard::GetPrevPageIndex() const
{
    for (int i = ActivePageIndex() - 1; i >= 0; --i)
        if (TabVisible(i))
            return i;
    return -1;
}

bool TfmWizard::CanGoBack() const
{
    return ActivePageIndex() > 0;
}

void TfmWizard::UpdateButtons()
{
    buBack->setEnabled(CanGoBack());
}

void TfmWizard::UpdateHelpContext()
{
    if (QWidget* page = ActivePage()) {
        const QVariant context = page->property("HelpContext");
        if (context.isValid())
            HelpContext = context.toInt();
    }
}

QPushButton* TfmWizard::RunButton() const
{
    return UsesRunOnNextButton() ? buNext : buFinish;
}

bool TfmWizard::NextCarriesRun() const
{
    return FNextIsRun;
}

void TfmWizard::PageChanged()
{
    UpdateHelpContext();
    if (UsesRunOnNextButton()) {
        FNextIsRun = ActivePage() == tsFinish;
        buNext->setText(FNextIsRun ? QStringLiteral("&Run") : QStringLiteral("&Next >"));
    }
    wipWizard->SetPageIndex(ActivePageIndex());
    UpdateButtons();
}

void TfmWizard::NextClicked()
{
    if (FNextIsRun)
        aReadyExecute();
    else
        aNextExecute();
}

void TfmWizard::aNextExecute()
{
    const int index = GetNextPageIndex();
    if (index >= 0 && index < PageCount())
        SetActivePage(index);
}

void TfmWizard::aBackExecute()
{
    const int index = GetPrevPageIndex();
    if (index >= 0)
        SetActivePage(index);
}

void TfmWizard::FormShow()
{
    TBaseForm::FormShow();
    UpdateHelpContext();
    if (CloseRequested)
        QTimer::singleShot(0, this, [this] { close(); });
}

bool TfmWizard::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && layout()) {
        QSize needed = minimumSize().expandedTo(layout()->minimumSize());
        // Wrapped labels need more height at the width the wizard has than their minimum says.
        if (layout()->hasHeightForWidth())
            needed.setHeight(std::max(needed.height(),
                                      layout()->totalHeightForWidth(std::max(width(), needed.width()))));
        if (needed != minimumSize()) {
            setMinimumSize(needed);
            resize(size().expandedTo(needed));
        }
    }
    return TBaseForm::event(event);
}

void TfmWizard::changeEvent(QEvent* event)
{
    TBaseForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && CloseRequested)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TfmWizard::BaseActionsUpdate()
{
    TBaseForm::BaseActionsUpdate();
    UpdateButtons();
}

bool TfmWizard::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (TBaseForm::FormKeyDown(key, modifiers))
        return true;
    if (modifiers == Qt::ControlModifier) {
        if (key == Qt::Key_Backspace) {
            buBack->click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            buNext->click();
            return true;
        }
    }
    return false;
}

void TfmWizard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && buCancel->isEnabled() &&
        buCancel->isVisible()) {
        buCancel->click();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

void TfmWizard::SetFinished()
{
    Finished = true;
    buCancel->setText(LocalizeString(QStringLiteral("sClose"), QStringLiteral("Close")));
}

void TfmWizard::SetPageComments(int first, const QStringList& texts)
{
    for (int i = 0; i < texts.size(); ++i)
        SetPageComment(first + i, texts[i]);
}

void TfmWizard::SetPageComment(int index, const QString& text)
{
    if (index < 0)
        return;
    QStringList comments = wipWizard->Comments();
    while (comments.size() <= index)
        comments.append(QString());
    comments[index] = text;
    wipWizard->SetComments(comments);
}

QWidget* NewWizardPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(page);
    return page;
}

QLabel* NewWizardLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = Named(name, new QLabel(caption, parent));
    label->setWordWrap(true);
    return label;
}

QLabel* AddWizardLabel(QWidget* page, const QString& text)
{
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    page->layout()->addWidget(label);
    return label;
}

} // namespace harlock
