#pragma once

#include "platform/PluginApi.h"

#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QTime>

#include <memory>
#include <random>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TfmProgressDlg;

// The constraint group a type code shows.
enum TConstraintGroup { cgNone, cgInteger, cgString, cgDate, cgFloat, cgTime };
TConstraintGroup ConstraintGroupOf(int typeCode);

// The settings of one listed column.
struct TTestField {
    QByteArray FieldName;
    int TypeCode = 0;
    int Precision = 0;
    bool FixedFloat = false;
    int32_t MinInt = 0;
    int32_t MaxInt = 0;
    int MinLength = 0;
    int MaxLength = 0;
    int Digits = 0;
    int CharLength = 0;
    double MinDate = 0;
    double MaxDate = 0;
    QTime MinTime;
    QTime MaxTime;
    bool IncludeTime = false;
    // Both ends occur; the last printable ASCII character by default.
    int StartChar = 32;
    int EndChar = 126;
};

// A column's record with its defaults; today is the date the date range is around.
TTestField MakeTestField(const TPluginFieldInfo& info, QDate today, QTime minTime, QTime maxTime);

// Uniform draws: whole numbers 0 … n, both ends included, and fractions in [0, 1).
class TValueSource {
public:
    explicit TValueSource(quint32 seed) : FRandom(seed) {}
    uint64_t Through(uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n)(FRandom); }
    double Fraction() { return FRandom.generateDouble(); }

private:
    QRandomGenerator FRandom;
};

// The value of the column for one row. A string's bytes are appended to keep, which must
// live until the value is used.
TPluginValue GenerateValue(const TTestField& field, TValueSource& random, QList<QByteArray>& keep);

// Days since 1899-12-30 and back.
double DateToDays(QDate date);
QDate DaysToDate(double days);

// The modal window of the generator: a database, a table, the columns to fill with their
// ranges, and a row count.
class TPluginForm : public QDialog {
public:
    TPluginForm(const TPluginHostApi& host, QWidget* owner);
    ~TPluginForm() override;

    // The day a date column's first range is set around (a month either side): today.
    inline static QDate (*Today)() = &QDate::currentDate;

    // Runs the generation for the ticked columns (the "Generate" button).
    void Generate();
    TfmProgressDlg* ProgressDialog() const { return FProgress; }
    bool Generating() const { return FGenerating; }

    QComboBox* cbDatabases = nullptr;
    QComboBox* cbTables = nullptr;
    QTreeWidget* lvFields = nullptr;
    QLabel* lbField = nullptr;
    QSpinBox* seRecords = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnClose = nullptr;
    QGroupBox* gbInteger = nullptr;
    QSpinBox* seMinInt = nullptr;
    QSpinBox* seMaxInt = nullptr;
    QGroupBox* gbString = nullptr;
    QSpinBox* seMinLength = nullptr;
    QSpinBox* seMaxLength = nullptr;
    QComboBox* cbStartChar = nullptr;
    QComboBox* cbEndChar = nullptr;
    QGroupBox* gbDate = nullptr;
    QDateTimeEdit* deMinDate = nullptr;
    QDateTimeEdit* deMaxDate = nullptr;
    QCheckBox* chIncludeTime = nullptr;
    QGroupBox* gbFloat = nullptr;
    QCheckBox* chFixedFloat = nullptr;
    QSpinBox* seDigits = nullptr;
    QSpinBox* sePrecision = nullptr;
    QGroupBox* gbTime = nullptr;
    QTimeEdit* teMinTime = nullptr;
    QTimeEdit* teMaxTime = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* BuildControls();
    void LoadDatabases();
    void DatabaseChanged();
    void LoadTables();
    void TableChanged();
    void ClearFields();
    void FieldSelected();
    void ShowField(const TTestField& field);
    void StoreField();
    void StartCharChanged();
    void EndCharChanged();
    TTestField* CurrentField() const;
    // Runs the statement for the ticked columns; the error text of a failed row, else empty.
    QString Run(const QList<const TTestField*>& fields, int rows);

    TPluginHostApi FHostApi{};
    TfmProgressDlg* FProgress = nullptr;
    QWidget* FControls = nullptr;
    int FDatabaseIndex = -1;
    QByteArray FTableName;
    std::vector<std::unique_ptr<TTestField>> FFields;
    QList<QByteArray> FStrings;
    TValueSource FRandom;
    // Counts the lists asked of the host, to tell an answer that a later choice overtook.
    uint64_t FTablesLoad = 0;
    uint64_t FFieldsLoad = 0;
    bool FLoading = false;
    bool FShown = false;
    bool FGenerating = false;
};

} // namespace harlock
