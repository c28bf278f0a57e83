#pragma once

// The about box: product, version, legal notice, home pages, licence and warning.

#include "shell/TolvBaseF.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace harlock {

class TBaseTolvAppConsts;

// The maker's home page.
QString MakerHomePage();

class TfmAbout : public TTolvBaseForm {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);
    ~TfmAbout() override;

    // Empty here, so the translator line stays hidden.
    virtual void GetTranslatorName(QString& name) const { name.clear(); }
    virtual void GetLicenseSuffix(QString& suffix) const { suffix.clear(); }

    TBaseTolvAppConsts* AppConsts = nullptr;

    QLabel* imAbout = nullptr;
    QLabel* laVersion = nullptr;
    QStackedWidget* pcVersion = nullptr;
    QLabel* laTolv = nullptr;
    QLabel* laDevelopers = nullptr;
    QWidget* paHome = nullptr;
    QLabel* laHome = nullptr;
    QLabel* laHomeVal = nullptr;
    QWidget* paProHome = nullptr;
    QLabel* laProHome = nullptr;
    QLabel* laProHomeVal = nullptr;
    QLabel* laLicense = nullptr;
    QLabel* laWarn = nullptr;
    QLabel* laTranslator = nullptr;
    QPushButton* buOK = nullptr;

    // The texts of the shown box; runs when it is shown.
    void FormShow();
    // The licence text file of the program folder.
    QString LicenseFileName() const;

protected:
    void showEvent(QShowEvent* event) override;
    void laLicenseClick();

private:
    bool FShownOnce = false;
};

class TfmManagerAbout : public TfmAbout {
    Q_OBJECT
public:
    explicit TfmManagerAbout(QWidget* parent = nullptr);
};

// The about box's picture: our own, 77 x 276.
QPixmap DrawAboutPicture();

// Shows the about box modally; true when it closed with OK.
bool ShowAbout(TBaseTolvAppConsts* appConsts);

} // namespace harlock
