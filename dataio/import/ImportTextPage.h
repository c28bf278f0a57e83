#pragma once

#include "dataio/import/ImportMapPage.h"
#include "dataio/import/ImportPageBinding.h"
#include "importkit/readers/Sorrel3Charsets.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QSpinBox;

namespace harlock {

// The width of a fixed-width field that starts at the 1-based column: the field ends at
// the first blank, after a non-blank, that is blank in every line reaching it; 0 when none.
int ImportAutoWidth(const QStringList& lines, int column);

// Rows of texts shown read-only in a preview grid.
class TImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(QList<QStringList> rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const QList<QStringList>& Rows() const { return FRows; }

private:
    QList<QStringList> FRows;
    int FColumns = 0;
};


class TcxTreeList;
class TcxTreeListNode;
class TImportEngine;

// What the text and CSV pages share: the destination fields, the skip count of the text
// (the engine's TXTSkipLines) and the charset it is read in.
class TImportTextPage : public QWidget,
                        public TImportPageBinding<TImportEngine>,
                        public IImportMapPage {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Shows the skip count of the engine.
    void LoadFrom(const TImportEngine& engine);
    void StoreInto(TImportEngine& engine) const;
    // Whether mapped fields are drawn bold (only up to the field formats page).
    std::function<bool()> ShowsMapped;

    // The charset chosen (the reader's own when none).
    TSlCharsetType Charset() const;
    // Selects the charset's entry without a CharsetChosen.
    void SelectCharset(TSlCharsetType encoding);

    virtual bool FieldMapped(const TcxTreeListNode* node) const = 0;
    bool HasMappedField() const override;

signals:
    // The user chose another charset: the text is to be read again.
    void CharsetChosen();

protected:
    // The controls the page made: the field list, the skip editor and the charset combo.
    void UseControls(TcxTreeList* fields, QSpinBox* skip, QComboBox* charset);
    // After the skip count went into the engine.
    virtual void SkipChanged() {}

    bool FSelecting = false;

private:
    TcxTreeList* FFields = nullptr;
    QSpinBox* FSkip = nullptr;
    QComboBox* FCharset = nullptr;
};

} // namespace harlock
