#pragma once

// The base of every modal dialog: a fixed-border window that keeps its placement and chosen
// values in the registry store and can point the user at one of its controls.

#include "shell/BaseF.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace harlock {

class TFormStorage;

// Where the pointing pictures sit against the control.
enum THighlightPosition { hpLeft, hpCentre, hpLeftEdge, hpAtItem };

// The four 34 × 34 search pictures ("FIND1"–"FIND4"), drawn with transparency.
QImage SearchPicture(int number);

class TfmDialog : public TBaseForm {
    Q_OBJECT
public:
    static constexpr int StorageVersion = 2;
    static constexpr int PictureSize = 34;
    static constexpr int PointerStepMs = 100;

    explicit TfmDialog(QWidget* parent = nullptr);
    ~TfmDialog() override;

    // The server kind's forms key + "\Tools".
    virtual QString GetStorageRoot() const;
    // Empty in the base: the dialog then keeps no position and writes its stored values
    // under its class name.
    virtual QString GetStorageSection(int kind) const;

    void RestoreLayout() override;
    void SaveLayout() override;

    TFormStorage* FormStorage() const { return FFormStorage; }
    // A value kept with the placement ("WinState" is declared by the base).
    void AddStoredValue(const QString& name, const QVariant& defaultValue);
    QVariant StoredValue(const QString& name) const;
    void SetStoredValue(const QString& name, const QVariant& value);
    // The store file (the user's store when empty).
    void SetRegistryFile(const QString& fileName);

    QTimer* SplashTimer() const { return FSplashTimer; }
    void StartFocusTimer();
    // Points at the control with the search pictures; a control that cannot be shown (it
    // lies on a page whose tab is hidden) gives a message instead.
    void HighlightControl(QWidget* control);

    QPointer<QWidget> PendingControl;
    int PendingItemIndex = -1;

    const QList<QImage>& SearchPictures() const { return FPictures; }
    // The last pointing: its kind and the pictures' top-left in the control's coordinates.
    THighlightPosition LastHighlightPosition() const { return FLastPosition; }
    QPoint LastHighlightPoint() const { return FLastPoint; }
    // The control last pointed at (the dual list's inner list, for example).
    QWidget* LastHighlightedControl() const { return FLastControl; }
    // The overlay that shows the pictures while the pointing runs.
    QWidget* PointerOverlay() const { return FOverlay; }

    void done(int result) override;

protected:
    void FormCreate() override;

private:
    void ConfigureStorage(QString& section);
    void PointerStep();

    TFormStorage* FFormStorage = nullptr;
    QTimer* FSplashTimer = nullptr;
    QTimer* FPointerTimer = nullptr;
    QWidget* FOverlay = nullptr;
    QList<QImage> FPictures;
    QStringList FStoredNames;
    QString FRegistryFile;
    THighlightPosition FLastPosition = hpLeftEdge;
    QPoint FLastPoint;
    QPointer<QWidget> FLastControl;
    int FPointerStep = -1;
    bool FLayoutSaved = false;
};

// Text of the message a control on a hidden page gives.
QString OptionNotSupportedText();

} // namespace harlock
