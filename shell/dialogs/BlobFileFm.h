#pragma once

// How BLOB values are extracted into a script: not at all, as strings, or into a file
// (optionally compressed).

#include "shell/dialogs/LocFm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace harlock {

class TcxFilenameEdit;

class TBlobFileFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TBlobFileFrame(QWidget* parent = nullptr);

    bool ExtractBlobs() const;
    // rbBlobFile stays chosen; otherwise true chooses strings, false none.
    void SetExtractBlobs(bool value);
    bool BlobsToFile() const;
    void SetBlobsToFile(bool value);
    bool CompressBlobFile() const;
    void SetCompressBlobFile(bool value);
    QString BlobFileName() const;
    void SetBlobFileName(const QString& value);
    // 0 None, 1 Fastest, 2 Default, 3 Best.
    int CompressionLevel() const;
    void SetCompressionLevel(int value);
    QString StringsCaption() const;
    void SetStringsCaption(const QString& value);
    bool FileModeAllowed() const { return FFileModeAllowed; }
    // Without file mode the group box ends at the top of rbBlobFile.
    void SetFileModeAllowed(bool value);
    // Warns that the named BLOB columns will not be extracted; nothing for an empty list.
    void WarnBlobsNotExtracted(const QStringList& names);
    static QString BlobsNotExtractedText(const QStringList& names);

    QGroupBox* gbBlob = nullptr;
    QRadioButton* rbBlobNone = nullptr;
    QRadioButton* rbBlobStrings = nullptr;
    QRadioButton* rbBlobFile = nullptr;
    QLabel* laBlobFileName = nullptr;
    TcxFilenameEdit* edBlobFileName = nullptr;
    QCheckBox* chCompressBlob = nullptr;
    QLabel* laCompression = nullptr;
    QComboBox* cbCompression = nullptr;
    QLabel* laBlobAsString = nullptr;

protected:
    // The enabling rules after a choice.
    virtual void UpdateBlobControls();
    // The file name, its label and the compression box; a disabled compression box is cleared.
    void EnableFileOptions(bool enabled);
    void UpdateCompressionControls();
    void PlaceNote();
    void resizeEvent(QResizeEvent* event) override;

private:
    bool FFileModeAllowed = true;
};

} // namespace harlock
