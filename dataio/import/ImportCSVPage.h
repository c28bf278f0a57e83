#pragma once

#include "importkit/readers/Sorrel3Charsets.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableView;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TImportEngine;
class TImportPreviewModel;

// The CSV page of the import wizard: the destination fields, each taking one source column,
// the column editor, the skip count and the charset beside the preview of the first records.
class TImportCSVPage : public QWidget {
    Q_OBJECT
public:
    // The source column of a field row (0: none).
    static constexpr int ColumnRole = Qt::UserRole + 61;

    explicit TImportCSVPage(QWidget* parent = nullptr);

    // Shows the skip count of the engine.
    void LoadFrom(const TImportEngine& engine);
    void StoreInto(TImportEngine& engine) const;
    // The skip count goes into engine at once, except while quiet() answers true; the
    // preview greys the rows the engine skips. A later call binds the page to another engine.
    void Bind(TImportEngine* engine, std::function<bool()> quiet);
    // Whether mapped fields are drawn bold (only up to the field formats page).
    std::function<bool()> ShowsMapped;

    // The charset chosen (the reader's own when none).
    TSlCharsetType Charset() const;
    // Selects the charset's entry without a CharsetChosen.
    void SelectCharset(TSlCharsetType encoding);

    // The records shown under a caption row "Column_1" … as wide as the widest record.
    void ShowRecords(QList<QStringList> records);
    void FillFields(const QStringList& fields);
    bool FieldMapped(const TcxTreeListNode* node) const;
    bool HasMappedField() const;
    // One "field=column" line per mapped field.
    void BuildMap(QStringList& map) const;
    // A map line's column put on its field (false when no field has the name).
    bool ApplyMapLine(const QString& name, const QString& value);
    // After the map is put on the fields: the editor shows the focused field's column.
    void MapApplied();
    // Field n takes column n while the preview has it.
    void AutoFill();
    void ClearAll();
    // The preview's whole column (0-based) selected; outside the columns: no selection.
    void SelectColumn(int column);

    TcxTreeList* tlCSVFields = nullptr;
    QTableView* grCSV = nullptr;
    TImportPreviewModel* CSVModel = nullptr;
    QSpinBox* edCSVCol = nullptr;
    QSpinBox* edCSVSkip = nullptr;
    QComboBox* cbCsvCharset = nullptr;
    QPushButton* buCSVAutoFill = nullptr;
    QPushButton* buCSVClearAll = nullptr;

signals:
    // The user chose another charset: the preview is to be read again.
    void CharsetChosen();
    // The column editor gave the focused field a column.
    void ColumnEdited();

private:
    void FieldFocused(TcxTreeListNode* previous, TcxTreeListNode* focused);
    void ColumnChanged(int value);
    // The editor shows the focused field's column, selected on the preview.
    void ShowFocusedColumn();

    TImportEngine* FEngine = nullptr;
    std::function<bool()> FQuiet;
    bool FSelecting = false;
};

} // namespace harlock
