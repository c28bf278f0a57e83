#pragma once

#include "platform/db/DBTypes.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QScrollArea;

namespace harlock {

class TDateTimeFrame;

// Raised when a history value is applied to an editor of an unexpected kind.
class EInputParams : public Exception {
public:
    using Exception::Exception;
};

// The rows of an input parameters dialog: a label, a "Null" box, an optional
// "Default value" box and an editor chosen by the parameter's data type.
class TBaseInputParamsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TBaseInputParamsFrame(QWidget* parent = nullptr);

    bool FShowTypes = false;
    std::function<void()> FOnChange;

    void BuildRows();
    // Writes every row's value back to its parameter (raises on unconvertible text).
    void ReadValues();
    // A history value for the row of index: text form, or null.
    void SetEditorValue(int32_t index, const QString& text, bool isNull);

    QWidget* Editor(int32_t index) const;
    QCheckBox* NullBox(int32_t index) const;
    QCheckBox* DefaultBox(int32_t index) const;
    int32_t RowCount() const { return int32_t(FRows.size()); }

    virtual int32_t GetParamCount() const = 0;
    virtual TFieldType GetParamDataType(int32_t index) const = 0;
    virtual QString GetParamName(int32_t index) const = 0;
    virtual QString GetParamTypeText(int32_t) const { return {}; }
    virtual bool IsParamVisible(int32_t) const { return true; }
    virtual QVariant GetParamValue(int32_t index) const = 0;
    virtual void SetParamValue(int32_t index, const QVariant& value) = 0;
    virtual bool HasDefaultValue(int32_t) const { return false; }
    // Exact numerics (BIGINT, NUMERIC, DECIMAL) travel as decimal text.
    virtual bool IsExactNumeric(int32_t) const { return false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRow {
        QPointer<QWidget> Editor;
        QPointer<QCheckBox> NullBox;
        QPointer<QCheckBox> DefaultBox;
    };
    QWidget* CreateEditor(int32_t index, int row);
    void FillEditor(int32_t index, QWidget* editor);
    QVariant EditorValue(int32_t index, QWidget* editor);
    void PlaceRow(int32_t index, int row, QWidget* editor);
    void EditControlChange(int32_t index);
    void CheckBoxChange(int32_t index);
    void DefaultBoxChange(int32_t index);
    void Changed();
    void SetBoxQuietly(QCheckBox* box, bool checked);

    QScrollArea* FScrollBox;
    QWidget* FControls;
    QGridLayout* FGrid;
    std::vector<TRow> FRows;
    bool FQuiet = false;
};

} // namespace harlock
