#pragma once

#include "foundation/charsets/Charsets.h"
#include "shell/TolvBaseF.h"

#include <QPointer>

class QIODevice;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace harlock {

class TBaseEditFrame;
class TTitlePanel;

// The manual choice of a script's character set with a preview of the converted text.
class TfmBaseSelectCodePage : public TTolvBaseForm {
    Q_OBJECT
public:
    // Bytes of the stream the preview shows.
    static constexpr qint64 PreviewSize = 102400;

    explicit TfmBaseSelectCodePage(QWidget* parent = nullptr);
    ~TfmBaseSelectCodePage() override;

    void AfterConstruction() override;

    // The database whose character set "Database default" stands for, or nullptr.
    virtual void SetDatabaseCharset(QObject* database);
    // The stream to preview; its charset is detected and preselected.
    void SetStream(QIODevice* stream);
    TCharsetType SelectedCharset() const;
    TCharsetType DetectedCharset() const { return FDetected; }
    void Preselect(TCharsetType charset);
    bool PreviewSucceeded() const { return FPreviewOk; }

    TTitlePanel* tpTitle = nullptr;
    TTitlePanel* tpPreview = nullptr;
    QRadioButton* rbWindows = nullptr;
    QRadioButton* rbDatabase = nullptr;
    QRadioButton* rbOther = nullptr;
    QListWidget* lbEncodings = nullptr;
    TBaseEditFrame* frPreview = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;
    QPushButton* buHelp = nullptr;

protected:
    virtual TCharsetType GetDatabaseCharset(QObject* database) const { return ctUndefined; }
    // Fills the encoding list; the base lists the character-set captions.
    virtual void FillEncodingList();
    virtual void SetupLocalizer() {}
    virtual QString GetPlacementKey() const { return {}; }
    virtual QString GetPlacementSection() const { return QStringLiteral("SelectCodePage"); }

private:
    void RadioChanged();
    void UpdatePreview();

    QPointer<QObject> FDatabase;
    QIODevice* FStream = nullptr;
    int FRememberedRow = -1;
    bool FPreviewOk = false;
    bool FWasOther = false;
    TCharsetType FDetected = ctUndefined;
};

} // namespace harlock
