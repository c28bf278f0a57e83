#include "shell/BasePrintPreviewF.h"

#include "shell/dialogs/BasePrintOptionsF.h"

#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace harlock {

TfmBasePrintPreview::TfmBasePrintPreview(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmBasePrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setMinimumSize(540, 380);
    resize(800, 600);
    alPreview = new TActionList(this, QStringLiteral("alPreview"));
    aNextPage = alPreview->Add(QStringLiteral("aNextPage"), QStringLiteral("Next"), scNone, 37);
    aNextPage->SetHint(QStringLiteral("Next page"));
    aPrevPage = alPreview->Add(QStringLiteral("aPrevPage"), QStringLiteral("Previous"), scNone, 39);
    aPrevPage->SetHint(QStringLiteral("Previos page"));
    aPrint = alPreview->Add(QStringLiteral("aPrint"), QStringLiteral("Print all"), scNone, 35);
    aPrint->SetHint(QStringLiteral("Print all pages"));
    aPrintPage = alPreview->Add(QStringLiteral("aPrintPage"), QStringLiteral("Print page"), scNone, 35);
    aPrintPage->SetHint(QStringLiteral("Print only current page"));
    aPrintSetup = alPreview->Add(QStringLiteral("aPrintSetup"), QStringLiteral("Print options..."), scNone, 110);
    aNextPage->OnExecute = [this](TAction*) { SetPageNumber(GetNextPage(PageNumber())); };
    aPrevPage->OnExecute = [this](TAction*) { SetPageNumber(GetPrevPage(PageNumber())); };
    aPrint->OnExecute = [this](TAction*) { PrintPages(0); };
    aPrintPage->OnExecute = [this](TAction*) { PrintPages(PageNumber()); };
    aPrintSetup->OnExecute = [this](TAction*) { PrintSetup(); };

    auto* outer = Unpadded(new QVBoxLayout(this));
    auto* tools = Named("paTools", new QWidget(this));
    auto* row = new QHBoxLayout(tools);
    row->addWidget(new QLabel(QStringLiteral("Preview zoom"), tools));
    seZoom = Named("seZoom", new QSpinBox(tools));
    // Wider than the limits, so that a typed value outside them is seen and corrected.
    seZoom->setRange(0, 99999);
    seZoom->setSingleStep(ZoomStep);
    // A typed value counts once it is complete.
    seZoom->setKeyboardTracking(false);
    seZoom->setSuffix(QStringLiteral(" %"));
    seZoom->setValue(StartZoom);
    row->addWidget(seZoom);
    auto button = [tools, row](const QString& name, TAction* action) {
        auto* b = new QToolButton(tools);
        b->setObjectName(name);
        b->setDefaultAction(action);
        row->addWidget(b);
        return b;
    };
    buOptions = button(QStringLiteral("buOptions"), aPrintSetup);
    buPrev = button(QStringLiteral("buPrev"), aPrevPage);
    sePage = Named("sePage", new QSpinBox(tools));
    sePage->setRange(1, 1);
    row->addWidget(sePage);
    buNext = button(QStringLiteral("buNext"), aNextPage);
    buPrint = button(QStringLiteral("buPrint"), aPrint);
    auto* printMenu = new QMenu(buPrint);
    printMenu->addAction(aPrint);
    printMenu->addAction(aPrintPage);
    buPrint->setMenu(printMenu);
    buPrint->setPopupMode(QToolButton::MenuButtonPopup);
    row->addStretch();
    outer->addWidget(tools);

    sbPage = Named("sbPage", new QScrollArea(this));
    sbPage->setWidgetResizable(false);
    sbPage->setAlignment(Qt::AlignCenter);
    pbPage = new QWidget;
    pbPage->setObjectName(QStringLiteral("pbPage"));
    pbPage->installEventFilter(this);
    sbPage->setWidget(pbPage);
    sbPage->viewport()->installEventFilter(this);
    outer->addWidget(sbPage, 1);

    connect(seZoom, &QSpinBox::valueChanged, this, &TfmBasePrintPreview::ZoomChanged);
    connect(sePage, &QSpinBox::valueChanged, this, &TfmBasePrintPreview::PageChanged);
}

TfmBasePrintPreview::~TfmBasePrintPreview()
{
    try {
        SaveLayout();
    } catch (...) {
    }
}

int TfmBasePrintPreview::Zoom() const { return seZoom->value(); }

void TfmBasePrintPreview::SetZoom(int percent) { seZoom->setValue(percent); }

int TfmBasePrintPreview::PageNumber() const { return sePage->value(); }

void TfmBasePrintPreview::SetPageNumber(int page) { sePage->setValue(page); }

void TfmBasePrintPreview::ZoomChanged(int value)
{
    if (FSilentZoom)
        return;
    if (value < MinZoom || value > MaxZoom) {
        ++FBeeps;
        QApplication::beep();
        FSilentZoom = true;
        seZoom->setValue(std::clamp(value, MinZoom, MaxZoom));
        FSilentZoom = false;
    }
    PlacePage();
}

void TfmBasePrintPreview::PageChanged(int page)
{
    RenderPage(page);
    pbPage->update();
}

void TfmBasePrintPreview::PlacePage()
{
    QSize size;
    GetPageSize(size);
    const int zoom = Zoom();
    pbPage->resize(std::max(1, size.width() * zoom / 100), std::max(1, size.height() * zoom / 100));
    pbPage->update();
}

void TfmBasePrintPreview::PreparePreview()
{
    const int count = std::max(1, GetPageCount());
    {
        const QSignalBlocker block(sePage);
        sePage->setRange(1, count);
        sePage->setValue(GetPrevPage(GetNextPage(1)));
    }
    const bool paging = count > 1;
    sePage->setEnabled(paging);
    aPrevPage->setEnabled(paging);
    aNextPage->setEnabled(paging);
    PlacePage();
    RenderPage(PageNumber());
    pbPage->update();
}

void TfmBasePrintPreview::PrintSetup()
{
    TPrintOptions* options = GetPrintOptions();
    if (!options || !ShowPrintOptions(*options, false, true, false))
        return;
    PreparePreview();
}

bool TfmBasePrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pbPage && event->type() == QEvent::Paint) {
        QPainter painter(pbPage);
        painter.fillRect(pbPage->rect(), Qt::white);
        const QRect bounds = FMetafile.boundingRect();
        if (!bounds.isEmpty()) {
            painter.scale(double(pbPage->width()) / bounds.width(), double(pbPage->height()) / bounds.height());
            painter.translate(-bounds.topLeft());
            painter.drawPicture(0, 0, FMetafile);
        }
        return true;
    }
    if (watched == sbPage->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int notches = wheel->angleDelta().y() / 120;
        QScrollBar* bar = sbPage->verticalScrollBar();
        bar->setValue(bar->value() - notches * 20 * QApplication::wheelScrollLines());
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

QString TfmBasePrintPreview::StorageSection() const
{
    QString name;
    GetPreviewName(name);
    IServerKind* kind = GetServerKind();
    if (name.isEmpty() || !kind)
        return {};
    return kind->GetToolsKey() + QLatin1Char('\\') + name;
}

void TfmBasePrintPreview::RestoreLayout()
{
    const QString section = StorageSection();
    if (section.isEmpty())
        return;
    TRegistry reg;
    if (reg.OpenKey(section, false) && reg.ValueExists(QStringLiteral("Width")))
        resize(reg.ReadInteger(QStringLiteral("Width")), reg.ReadInteger(QStringLiteral("Height")));
}

void TfmBasePrintPreview::SaveLayout()
{
    const QString section = StorageSection();
    if (section.isEmpty())
        return;
    TRegistry reg;
    if (reg.OpenKey(section, true)) {
        reg.WriteInteger(QStringLiteral("Width"), width());
        reg.WriteInteger(QStringLiteral("Height"), height());
    }
}

} // namespace harlock
