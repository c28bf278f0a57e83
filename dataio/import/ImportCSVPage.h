#pragma once

#include "dataio/import/ImportTextPage.h"

#include <QStringList>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableView;

namespace harlock {

// The CSV page of the import wizard: the destination fields, each taking one source column,
// the column editor, the skip count and the charset beside the preview of the first records.
class TImportCSVPage : public TImportTextPage {
    Q_OBJECT
public:
    // The source column of a field row (0: none).
    static constexpr int ColumnRole = Qt::UserRole + 61;

    explicit TImportCSVPage(QWidget* parent = nullptr);

    // The records shown under a caption row "Column_1" … as wide as the widest record.
    void ShowRecords(QList<QStringList> records);
    void FillFields(const QStringList& fields) override;
    bool FieldMapped(const TcxTreeListNode* node) const override;
    // One "field=column" line per mapped field.
    void BuildMap(QStringList& map) const override;
    // A map line's column put on its field (false when no field has the name).
    bool ApplyMapLine(const QString& name, const QString& value) override;
    // After the map is put on the fields: the editor shows the focused field's column.
    void MapApplied() override;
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
    // The column editor gave the focused field a column.
    void ColumnEdited();

protected:
    // The preview greys the rows skipped now.
    void SkipChanged() override;

private:
    void FieldFocused(TcxTreeListNode* previous, TcxTreeListNode* focused);
    void ColumnChanged(int value);
    // The editor shows the focused field's column, selected on the preview.
    void ShowFocusedColumn();
};

} // namespace harlock
