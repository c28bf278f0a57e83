/*
 * Gives dialogs two services: storing their layout and values, and pointing at a control. Storage
 * is set up afresh from the virtual root and section on each restore and save, and done() saves
 * before the window closes. For pointing, a caller sets PendingControl and PendingItemIndex and
 * starts the splash timer, which calls HighlightControl once. That method works out a position for
 * the kind of control and puts an overlay there, and PointerStep then runs the overlay through the
 * pictures and removes it.
 */
#include "shell/dialogs/DialogF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace harlock {

namespace {

// The pictures in the order they are shown: 1, 2, 3, 4, 3, 2, twice.
constexpr int PointerSequence[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1};
constexpr int PointerSteps = int(std::size(PointerSequence));

// A widget that has never been shown also carries the Hidden attribute, so the second attribute is
// needed to pick out those hidden by a call on the widget itself. A control that is merely on a
// page not showing now doesn't count.
bool ExplicitlyHidden(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           widget->testAttribute(Qt::WA_WState_Hidden);
}

// Draws one picture above the dialog without getting in the way: clicks pass through to the
// control below, it takes no focus, and the missing background lets the dialog show around the
// picture. The owner sets Picture and calls update() for each step.
class TPointerOverlay : public QWidget {
public:
    explicit TPointerOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PointerOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QImage Picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, Picture);
    }
};

} // namespace

QString OptionNotSupportedText()
{
    return LocalizeMessage(
        QStringLiteral("sOptionNotSupported"),
        QStringLiteral("The option is not supported on this server/database version."));
}

QImage SearchPicture(int number)
{
    const int size = TfmDialog::PictureSize;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Numbers outside 1 to 4 are clamped, so 0 draws picture 1 and 9 draws picture 4. From step 0
    // to 3 the lens radius grows from 8.5 to 10 and the glow's alpha from 70 to 205.
    painter.setRenderHint(QPainter::Antialiasing);
    // A magnifying glass whose lens glows brighter from picture 1 to 4.
    const int step = std::clamp(number, 1, 4) - 1;
    const QPointF lens(13.5, 13.5);
    const qreal radius = 8.5 + step * 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 120, 70 + step * 45));
    painter.drawEllipse(lens, radius + 2 + step, radius + 2 + step);
    painter.setBrush(QColor(220, 235, 255, 200));
    painter.drawEllipse(lens, radius, radius);
    painter.setPen(QPen(QColor(40, 60, 110), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(lens, radius, radius);
    painter.setPen(QPen(QColor(90, 60, 30), 5, Qt::SolidLine, Qt::RoundCap));
    // 0.72 is a little over the cosine of 45 degrees, so the handle starts just outside the rim on
    // the lower right diagonal.
    const qreal reach = radius * 0.72;
    painter.drawLine(QPointF(lens.x() + reach + 1.5, lens.y() + reach + 1.5), QPointF(31, 31));
    painter.setPen(QPen(QColor(255, 255, 255, 220), 2, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock: the glint
    // runs from twelve o'clock to nine.
    painter.drawArc(QRectF(lens.x() - radius + 3, lens.y() - radius + 3, radius, radius), 90 * 16,
                    90 * 16);
    return image;
}

TfmDialog::TfmDialog(QWidget* parent) : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(526, 338);
    FFormStorage = Named("FormStorage", new TFormStorage(this, this));
    // Storage stays off until ConfigureStorage, since the virtual root and section can't reach a
    // subclass's override from this constructor.
    FFormStorage->SetActive(false);
    FFormStorage->SetVersion(StorageVersion);
    AddStoredValue(QStringLiteral("WinState"), 0);
    FSplashTimer = Named("SplashTimer", new QTimer(this));
    FSplashTimer->setInterval(700);
    connect(FSplashTimer, &QTimer::timeout, this, [this] {
        HighlightControl(PendingControl);
        // The timer repeats by nature; stopping it here makes the pointing happen once per
        // StartFocusTimer.
        FSplashTimer->stop();
    });
    FPointerTimer = Named("PointerTimer", new QTimer(this));
    FPointerTimer->setInterval(PointerStepMs);
    connect(FPointerTimer, &QTimer::timeout, this, &TfmDialog::PointerStep);
    for (int i = 1; i <= 4; ++i)
        FPictures.append(SearchPicture(i));
}

TfmDialog::~TfmDialog() = default;

void TfmDialog::FormCreate()
{
    TBaseForm::FormCreate();
    LoadLayout();
    // Set the item index after FormCreate has run, or it is lost here.
    PendingItemIndex = -1;
}

QString TfmDialog::GetStorageRoot() const
{
    IServerKind* kind = GetServerKind();
    return kind ? kind->GetToolsKey() : SettingsRegistryBranch() + QStringLiteral("\\Forms\\Tools");
}

QString TfmDialog::GetStorageSection(int) const
{
    return {};
}

void TfmDialog::AddStoredValue(const QString& name, const QVariant& defaultValue)
{
    // SaveLayout copies the values by these names, so a name that differs only in case is not
    // listed twice. The default is passed on either way.
    if (!FStoredNames.contains(name, Qt::CaseInsensitive))
        FStoredNames.append(name);
    FFormStorage->AddStoredValue(name, defaultValue);
}

QVariant TfmDialog::StoredValue(const QString& name) const
{
    return FFormStorage->StoredValue(name);
}

void TfmDialog::SetStoredValue(const QString& name, const QVariant& value)
{
    FFormStorage->SetStoredValue(name, value);
}

void TfmDialog::SetRegistryFile(const QString& fileName)
{
    // Remembered as well as passed on, because SaveLayout builds a second storage that needs the
    // same file.
    FRegistryFile = fileName;
    FFormStorage->SetRegistryFile(fileName);
}

void TfmDialog::ConfigureStorage(QString& section)
{
    section = GetStorageSection(0);
    FFormStorage->SetIniFileName(GetStorageRoot());
    // The caller gets the section as GetStorageSection gave it, so an empty one still tells
    // SaveLayout that the class name stands in.
    FFormStorage->SetIniSection(section.isEmpty() ? DesignClassName(this) : section);
    FFormStorage->SetActive(true);
}

void TfmDialog::RestoreLayout()
{
    TBaseForm::RestoreLayout();
    try {
        QString section;
        ConfigureStorage(section);
        // The placement only from a store of this layout version or later; the values always.
        const int version = FFormStorage->ReadInteger(QStringLiteral("FormVersion"), 0);
        // With StorageVersion 2, a store of version 1 or with no version is read as 0 and gives
        // values only; version 3 is read as 3, placement included.
        FFormStorage->SetVersion(version >= StorageVersion ? version : 0);
        FFormStorage->RestoreFormPlacement(version >= StorageVersion);
    } catch (const std::exception&) {
    }
    // Outside the try block, so the current version is back in place even after a failed read.
    // Such a failure is swallowed and the dialog carries on without the stored layout.
    FFormStorage->SetVersion(StorageVersion);
}

void TfmDialog::SaveLayout()
{
    TBaseForm::SaveLayout();
    try {
        QString section;
        ConfigureStorage(section);
        FFormStorage->SetVersion(StorageVersion);
        if (!section.isEmpty()) {
            FFormStorage->SaveFormPlacement();
            return;
        }
        // Without a section of its own the dialog keeps no position: only its values.
        TFormStorage values;
        // This storage has no form attached, so there is no placement to write. It uses the same
        // file, root and section as FFormStorage, which is where RestoreLayout will look for the
        // values.
        values.SetRegistryFile(FRegistryFile);
        values.SetIniFileName(FFormStorage->IniFileName());
        values.SetIniSection(FFormStorage->IniSection());
        for (const QString& name : FStoredNames)
            values.AddStoredValue(name, FFormStorage->StoredValue(name));
        values.SaveFormPlacement();
    } catch (const std::exception&) {
    }
}

void TfmDialog::done(int result)
{
    // Runs for any result, so a cancelled dialog saves its layout and stored values too.
    SaveLayout();
    TBaseForm::done(result);
}

void TfmDialog::StartFocusTimer()
{
    // A second call during the wait doesn't start the 700 ms again.
    if (!FSplashTimer->isActive())
        FSplashTimer->start();
}

void TfmDialog::HighlightControl(QWidget* control)
{
    if (!control)
        return;
    for (QWidget* p = control->parentWidget(); p && p != this; p = p->parentWidget())
        if (auto* sheet = qobject_cast<TTabSheet*>(p); sheet && !sheet->TabVisible()) {
            // Hiding the control marks it as explicitly hidden, which sends it into the message
            // branch below. It stays hidden afterwards.
            control->hide();
            break;
        }
    if (ExplicitlyHidden(control)) {
        // Stopped before the message, so that the repeating timer can't fire again while the
        // message is open.
        FSplashTimer->stop();
        ShowMessageText(OptionNotSupportedText());
        return;
    }
    // For a dual list the index picks a side rather than a row: 0 is the available list, anything
    // higher the selected one.
    if (auto* dual = qobject_cast<TExtraDualList*>(control); dual && PendingItemIndex >= 0)
        control = PendingItemIndex == 0 ? static_cast<QWidget*>(dual->AvailableList())
                                        : static_cast<QWidget*>(dual->SelectedList());

    THighlightPosition kind = hpLeftEdge;
    QPoint item;
    const bool label = qobject_cast<QLabel*>(control) != nullptr;
    const bool radio = qobject_cast<QRadioButton*>(control) != nullptr;
    if (label) {
        kind = hpLeft;
    } else {
        if (qobject_cast<QPushButton*>(control) || qobject_cast<QToolButton*>(control) ||
            qobject_cast<QGroupBox*>(control) || qobject_cast<QAbstractItemView*>(control))
            kind = hpCentre;
        if (!radio && control->focusPolicy() != Qt::NoFocus && control->isEnabled())
            control->setFocus();
        if (PendingItemIndex >= 0) {
            if (auto* group = qobject_cast<TcxRadioGroup*>(control)) {
                if (QAbstractButton* button = group->ItemButton(PendingItemIndex)) {
                    // Only the items of a check group take the focus; in a plain radio group the
                    // item is just pointed at.
                    if (qobject_cast<TcxCheckGroup*>(control))
                        button->setFocus();
                    kind = hpAtItem;
                    item = button->mapTo(control, QPoint(0, 0));
                }
            } else if (auto* list = qobject_cast<QListWidget*>(control);
                       list && PendingItemIndex < list->count()) {
                list->setCurrentRow(PendingItemIndex);
                kind = hpCentre;
            }
        }
    }

    const int w = PictureSize, h = PictureSize;
    QPoint point;
    // Points are relative to the control. For one of 200 by 20 and a picture of 34, hpLeft gives
    // (-34, -7), hpCentre (83, -7) and hpLeftEdge (-9, -7). An item at (10, 20) gives (-2, 13).
    switch (kind) {
    case hpLeft:
        point = QPoint(-w, control->height() / 2 - h / 2);
        break;
    case hpCentre:
        point = QPoint(control->width() / 2 - w / 2, control->height() / 2 - h / 2);
        break;
    case hpLeftEdge:
        point = QPoint(8 - w / 2, control->height() / 2 - h / 2);
        break;
    case hpAtItem:
        point = QPoint(item.x() - w / 2 + 5, item.y() - h / 2 + 10);
        break;
    }
    FLastPosition = kind;
    FLastPoint = point;
    FLastControl = control;

    // An overlay on the dialog shows the pictures; no drawing on the screen itself.
    delete FOverlay;
    // A child of the dialog, so it is clipped to the dialog and destroyed with it. The point has
    // to be mapped from the control to the dialog first.
    auto* overlay = new TPointerOverlay(this);
    overlay->setGeometry(QRect(control->mapTo(this, point), QSize(w, h)));
    overlay->Picture = FPictures.value(PointerSequence[0]);
    overlay->show();
    overlay->raise();
    FOverlay = overlay;
    FPointerStep = 0;
    FPointerTimer->start();
}

void TfmDialog::PointerStep()
{
    // Picture 0 is already on screen, so ticks 1 to 11 show the rest and tick 12 removes the
    // overlay, about 1.2 s after the start.
    ++FPointerStep;
    if (!FOverlay || FPointerStep >= PointerSteps) {
        FPointerTimer->stop();
        delete FOverlay;
        FOverlay = nullptr;
        FPointerStep = -1;
        return;
    }
    // TPointerOverlay has no Q_OBJECT for a qobject_cast; the static_cast holds because
    // HighlightControl puts nothing else in FOverlay.
    auto* overlay = static_cast<TPointerOverlay*>(FOverlay);
    overlay->Picture = FPictures.value(PointerSequence[FPointerStep]);
    overlay->update();
}

} // namespace harlock
