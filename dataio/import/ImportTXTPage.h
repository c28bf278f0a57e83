#pragma once

#include "dataio/import/ImportTextPage.h"

#include <QStringList>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace harlock {

class TSorrel3TXTViewer;

// The text (fixed width) page of the import wizard: the destination fields with the
// position and size of their columns beside the text viewer, whose separators bound the
// columns; the skip count and the charset of the text.
class TImportTXTPage : public TImportTextPage {
    Q_OBJECT
public:
    explicit TImportTXTPage(QWidget* parent = nullptr);

    void FillFields(const QStringList& fields) override;
    // A field with a size above 0 is mapped.
    bool FieldMapped(const TcxTreeListNode* node) const override;
    // One "field=position;size" line per mapped field.
    void BuildMap(QStringList& map) const override;
    // A map line's "position;size" (a last ";" allowed) put on its field, with the
    // separators that bound it (false when no field has the name).
    bool ApplyMapLine(const QString& name, const QString& value) override;
    // The focused field's column selected in the viewer.
    void MapApplied() override { ShowFocusedField(); }
    // The focused field's column selected in the viewer.
    void ShowFocusedField();
    // Each field in turn takes the column from the end of the one before to the next blank
    // column of the text.
    void Fill();
    void ClearAll();

    TcxTreeList* tlTXTFields = nullptr;
    TSorrel3TXTViewer* TXTViewer = nullptr;
    QSpinBox* edTXTSkipLines = nullptr;
    QComboBox* cbTxtCharset = nullptr;
    QPushButton* buTXTFill = nullptr;
    QPushButton* buTXTClearAll = nullptr;

private:
    void SelectionChanged();
    void SeparatorRemoved(int position);
    void SeparatorMoved(int from, int to);
};

} // namespace harlock
