#pragma once

// The " Compression options " box of the script wizards: whether the script file is
// compressed, the level and the size the file is split at.

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QWidget;

namespace harlock {

struct TScriptCompressionBox {
    // Builds the box in parent (None, Fastest, Default, Best; split every 100 Mb).
    void BuildCompressionBox(QWidget* parent);
    // The controls that follow the compress check.
    void EnableCompressionControls(bool on);

    QGroupBox* gbCompressionOptions = nullptr;
    QCheckBox* chCompressScript = nullptr;
    QLabel* laCompression = nullptr;
    QComboBox* cbCompression = nullptr;
    QLabel* laSplitFile = nullptr;
    QSpinBox* edSplitFile = nullptr;
    QLabel* laMb = nullptr;
};

} // namespace harlock
