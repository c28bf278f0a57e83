#pragma once

#include "importkit/readers/Sorrel3Charsets.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TImportEngine;
class TSorrel3TXTViewer;

// The text (fixed width) page of the import wizard: the destination fields with the
// position and size of their columns beside the text viewer, whose separators bound the
// columns; the skip count and the charset of the text.
class TImportTXTPage : public QWidget {
    Q_OBJECT
public:
    explicit TImportTXTPage(QWidget* parent = nullptr);

    // Shows the skip count of the engine.
    void LoadFrom(const TImportEngine& engine);
    void StoreInto(TImportEngine& engine) const;
    // The skip count goes into engine at once, except while quiet() answers true. A later
    // call binds the page to another engine.
    void Bind(TImportEngine* engine, std::function<bool()> quiet);
    // Whether mapped fields are drawn bold (only up to the field formats page).
    std::function<bool()> ShowsMapped;

    // The charset chosen (the reader's own when none).
    TSlCharsetType Charset() const;
    // Selects the charset's entry without a CharsetChosen.
    void SelectCharset(TSlCharsetType encoding);

    void FillFields(const QStringList& fields);
    // A field with a size above 0 is mapped.
    bool FieldMapped(const TcxTreeListNode* node) const;
    bool HasMappedField() const;
    // One "field=position;size" line per mapped field.
    void BuildMap(QStringList& map) const;
    // A map line's "position;size" (a last ";" allowed) put on its field, with the
    // separators that bound it (false when no field has the name).
    bool ApplyMapLine(const QString& name, const QString& value);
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

signals:
    // The user chose another charset: the text is to be read again.
    void CharsetChosen();

private:
    void SelectionChanged();
    void SeparatorRemoved(int position);
    void SeparatorMoved(int from, int to);

    TImportEngine* FEngine = nullptr;
    std::function<bool()> FQuiet;
    bool FSelecting = false;
};

} // namespace harlock
