#pragma once

#include "sqleditor/execution/BaseInputParamsFm.h"
#include "sqleditor/execution/BaseParamsHistory.h"
#include "ibmodel/IBGlobal.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QSplitter;
class QTreeWidget;

namespace harlock {

class TIFParameters;

// Rows for the parameters of an InterBase/Firebird statement or module. A
// parameter's Value is a null QVariant for NULL (std::nullptr_t), invalid for
// "unassigned"; exact numerics hold their decimal text.
class TIBInputParamsFrame : public TBaseInputParamsFrame {
    Q_OBJECT
public:
    explicit TIBInputParamsFrame(QWidget* parent = nullptr) : TBaseInputParamsFrame(parent) {}

    TIFParameters* Parameters = nullptr;

    int32_t GetParamCount() const override;
    TFieldType GetParamDataType(int32_t index) const override;
    QString GetParamName(int32_t index) const override;
    QString GetParamTypeText(int32_t index) const override;
    QVariant GetParamValue(int32_t index) const override;
    void SetParamValue(int32_t index, const QVariant& value) override;
    bool IsExactNumeric(int32_t index) const override;
};

// The modal input parameters dialog with the values used before.
class TfmIBInputParams : public QDialog {
    Q_OBJECT
public:
    explicit TfmIBInputParams(QWidget* parent = nullptr);

    TIBInputParamsFrame* Frame() const { return FFrame; }
    QTreeWidget* HistoryList() const { return FHistoryList; }
    QPushButton* ClearHistoryButton() const { return FClearHistory; }
    QString HistoryKey() const { return FHistoryKey; }

    // Keys the history by the statement text (no history for an empty text).
    void LoadHistory(const QString& dbCaption, const QString& statementText);
    // The trigger actions offered (event numbers 0-52 of the set, in ascending order); the
    // panel shows from two of them. preselected is an item index (-1: the first item).
    void SetTriggerActions(uint64_t actions, int preselected);
    QGroupBox* ActionPanel() const { return FActionPanel; }
    QButtonGroup* ActionButtons() const { return FActions; }
    // The chosen event number, -1 when none was offered.
    int ChosenAction() const;

    // Applies the focused history row to the editors.
    void UseHistoryRow();
    // Remembers the values now in the parameters.
    void SaveHistory();
    // Asks, then empties the history (its entry stays stored).
    void ClearHistory(bool ask = true);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TIBInputParamsFrame* FFrame;
    QTreeWidget* FHistoryList;
    QSplitter* FSplitter;
    QPushButton* FClearHistory;
    QGroupBox* FActionPanel;
    QButtonGroup* FActions;
    QString FDBCaption;
    QString FHistoryKey;
    TParamsHistory FHistory;
    bool FBuilt = false;
};

// The base's name; this class stands for it.
using TfmBaseInputParams = TfmIBInputParams;

// Asks for the values of parameters; true at once when there are none, true on
// OK (the values written into the parameters, the history saved), false on Cancel.
bool EditInputParams(TIFParameters* parameters, bool showTypes, const QString& statementText,
                     const QString& dbCaption, QWidget* parent = nullptr);
// The same with trigger actions (a set of event numbers, bit n for event n): on OK actions
// holds only the chosen one (nothing when none was offered).
bool EditInputParams(TIFParameters* parameters, uint64_t& actions, bool showTypes,
                     const QString& statementText, int preselectedAction,
                     const QString& dbCaption, QWidget* parent = nullptr);
// Runs before the dialog shows (tests drive the dialog through it).
extern std::function<void(TfmIBInputParams*)> InputParamsDialogHook;

// The editor type of a parameter's InterBase/Firebird data type.
TFieldType InputParamFieldType(int ibType);

} // namespace harlock

namespace harlock {
class TFIBQuery;
class TFIBXSQLVAR;
class TIFFieldData;
class TIFParameter;
struct TIFTypeServer;
// One input parameter per distinct parameter name of a prepared query, typed as
// the server described it (a name used twice is asked once).
void FillStatementParams(TFIBQuery& query, TIFParameters* parameters);
void FillStatementParams(TFIBQuery& query, TIFParameters* parameters, const TIFTypeServer& server);
// Gives `type` the data type, scale, sub-type, precision and length of a query variable
// as the server describes it (an unknown type as VARCHAR); returns that type.
TIFFieldType SetVarDataType(TIFFieldData* type, TFIBXSQLVAR& var, const TIFTypeServer& server);
// A value of a parameter of type `from` as a parameter of type `to` holds it: whole
// numbers as qlonglong, BIGINT, NUMERIC and DECIMAL as exact decimal text at `scale`
// (<= 0, as the server gives it), floats, dates and times as day numbers, Booleans as
// bool, other types as text. NULL stays NULL and an unassigned value unassigned;
// nullopt when the value does not convert (a text that is no number, a number out of
// the type's range).
std::optional<QVariant> ConvertParamValue(const QVariant& value, int from, int to, int scale);
// The value a stored parameter offers to a parameter of the statement: converted to the
// statement parameter's type, unassigned when it does not convert.
QVariant StoredParamValue(const TIFParameter* stored, const TIFParameter* target);
// Binds the values to the query: NULL, exact numerics through their decimal text.
void BindStatementParams(TIFParameters* parameters, TFIBQuery& query);
} // namespace harlock
