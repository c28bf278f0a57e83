#pragma once

#include "dataio/export/ExportStylePage.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;

namespace harlock {

class TRTFOptions;

// The RTF and DOC formats' page of the export wizard: the styles of the RTF options on
// the shared style page, the page orientation, and the editor and sample of the focused
// style.
class TExportRTFPage : public TExportStyleFormatPage {
    Q_OBJECT
public:
    // options gives the RTF options the page shows and edits.
    explicit TExportRTFPage(std::function<TRTFOptions&()> options, QWidget* parent = nullptr);
    ~TExportRTFPage() override;

    // Shows the options: the orientation and the styles.
    void LoadFromOptions();
    // Shows the focused style in the editor.
    void ShowStyle();
    // The style the editor shows; null with none focused.
    TrtfStyle* CurrentStyle() const;

    TcxRadioGroup* rgRTFPageOrientation = nullptr;
    QWidget* paRTFStyle = nullptr;
    QComboBox* cbRTFFont = nullptr;
    QComboBox* cbRTFFontSize = nullptr;
    QPushButton* bRTFFontColor = nullptr;
    QWidget* pbRTFFontColor = nullptr;
    QToolButton* bRTFFontBold = nullptr;
    QToolButton* bRTFFontItalic = nullptr;
    QToolButton* bRTFFontStrikeOut = nullptr;
    QToolButton* bRTFFontUnderline = nullptr;
    QToolButton* bRTFFontLeft = nullptr;
    QToolButton* bRTFFontCenter = nullptr;
    QToolButton* bRTFFontRight = nullptr;
    QToolButton* bRTFFontFill = nullptr;
    QPushButton* bRTFBackgroundColor = nullptr;
    QWidget* pbRTFBackgroundColor = nullptr;
    QCheckBox* chRTFAllowBackground = nullptr;
    QPushButton* bRTFHighlightColor = nullptr;
    QWidget* pbRTFHighlightColor = nullptr;
    QCheckBox* chRTFAllowHighlight = nullptr;
    QWidget* pbRTFSample = nullptr;

protected:
    void ConnectControls() override;

private:
    std::function<TRTFOptions&()> FOptions;
    std::unique_ptr<TStylePageModel> FModel;
};

} // namespace harlock
