#pragma once
// The options of one diagram page: the designer's settings frame on a copy made from the
// application's defaults and the page's own options, a reset to the defaults, and a choice
// to restyle the objects already on the page.

#include "shell/dialogs/DialogF.h"

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

namespace harlock {

class TBaseVDDOptions;
class TVDBDOptionsFrame;
class TvDBDModel;
class TvDBDModelOptions;

class TfmVDBDVisualOptions : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmVDBDVisualOptions(QWidget* parent = nullptr);
    ~TfmVDBDVisualOptions() override;

    QString GetStorageSection(int kind) const override;
    // Takes the current page of the model (nothing for the same model).
    void SetModel(TvDBDModel* model);
    TvDBDModel* Model() const { return FModel; }
    TvDBDModelOptions* PageOptions() const { return FPageOptions; }
    TBaseVDDOptions* WorkingOptions() const { return FWorking.get(); }
    // Asks, then shows the application's defaults; the page changes only on OK.
    void ResetToDefaults();
    void done(int result) override;

    TVDBDOptionsFrame* frmOptions = nullptr;
    QCheckBox* chApplyToObjects = nullptr;
    QPushButton* buResetToDefaults = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;

    // The reset question answered OK; tests answer instead of the box.
    static std::function<bool(const QString& text)>& ConfirmHook();

private:
    void LoadFrame();
    TvDBDModel* FModel = nullptr;
    TvDBDModelOptions* FPageOptions = nullptr;
    std::unique_ptr<TBaseVDDOptions> FWorking;
};

// Shows the dialog for the model's current page; true when closed with OK.
bool ShowPageOptions(TvDBDModel* model);
// What ShowPageOptions runs the dialog with (exec when not set); a test may drive it.
extern std::function<int(TfmVDBDVisualOptions* dialog)> PageOptionsRunner;

} // namespace harlock
