#pragma once

// The options of the visual database designer: notation, what diagrams draw, the grid, and
// the font, colours and pen of each kind of diagram element.

#include "foundation/util/CommonClasses.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace harlock {

class TBaseVDDOptions;
class TColorComboBox;
class TvDBDObjectAttr;

class TVDBDOptionsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TVDBDOptionsFrame(QWidget* parent = nullptr);

    // Fills the element list with the kinds of the set (bit n for kind n); a set naming no
    // kind shows every element.
    void InitElements(uint32_t kinds);
    // Keeps the options, whose element styles the frame then edits in place.
    void LoadOptions(TBaseVDDOptions* options);
    void SaveOptions(TBaseVDDOptions* options) const;
    // Hides "Draw attribute information"; the negative of the height given back.
    int HideAttrInfoOption();
    // The kind of the selected element, -1 with none.
    int SelectedKind() const;
    void SelectKind(int kind);
    void ApplyToAllClick();

    QComboBox* cbNotation = nullptr;
    QCheckBox* chDrawPKFirst = nullptr;
    QCheckBox* chDrawEntIcons = nullptr;
    QCheckBox* chDrawAttrIcons = nullptr;
    QCheckBox* chShowOnlyName = nullptr;
    QCheckBox* chDrawFKNames = nullptr;
    QCheckBox* chShowAttrInfo = nullptr;
    QCheckBox* chShowPageBorders = nullptr;
    QCheckBox* chShowGrid = nullptr;
    QCheckBox* chSnapToGrid = nullptr;
    QSpinBox* seGridXSize = nullptr;
    QSpinBox* seGridYSize = nullptr;
    QListWidget* lstElements = nullptr;
    QFontComboBox* cbFontName = nullptr;
    QComboBox* cbVDDFontSize = nullptr;
    QCheckBox* chBold = nullptr;
    QCheckBox* chItalic = nullptr;
    QCheckBox* chUnderline = nullptr;
    TColorComboBox* edFontColor = nullptr;
    TColorComboBox* edBrushColor = nullptr;
    TColorComboBox* edPenColor = nullptr;
    QPushButton* buApplyToAll = nullptr;
    QCheckBox* chOpenLastFile = nullptr;

private:
    TvDBDObjectAttr* SelectedAttr() const;
    void ShowElement();
    void StyleChanged();
    QGroupBox* FVisual = nullptr;
    TBaseVDDOptions* FOptions = nullptr;
    bool FLoading = false;
};

} // namespace harlock
