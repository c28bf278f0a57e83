#pragma once

// The BLOB options with the extraction of array columns into the same file.

#include "shell/dialogs/BlobFileFm.h"

namespace harlock {

class TBlobFileWithArrayFrame : public TBlobFileFrame {
    Q_OBJECT
public:
    explicit TBlobFileWithArrayFrame(QWidget* parent = nullptr);

    bool ExtractArrays() const;
    void SetExtractArrays(bool value);

    QCheckBox* cbExtractArrayTypes = nullptr;

protected:
    void UpdateBlobControls() override;
};

} // namespace harlock
