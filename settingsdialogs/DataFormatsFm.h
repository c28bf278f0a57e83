#pragma once

// The value formats of data export: number, date and time masks, the Boolean texts and the
// NULL text, each in a text box that keeps what is typed.

#include <QString>
#include <QWidget>

class QLineEdit;

namespace harlock {

class TBaseDataExportOptions;

class TDataFormatsFrame : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString IntegerFormat READ IntegerFormat WRITE SetIntegerFormat)
    Q_PROPERTY(QString FloatFormat READ FloatFormat WRITE SetFloatFormat)
    Q_PROPERTY(QString DateFormat READ DateFormat WRITE SetDateFormat)
    Q_PROPERTY(QString TimeFormat READ TimeFormat WRITE SetTimeFormat)
    Q_PROPERTY(QString DateTimeFormat READ DateTimeFormat WRITE SetDateTimeFormat)
    Q_PROPERTY(QString CurrencyFormat READ CurrencyFormat WRITE SetCurrencyFormat)
    Q_PROPERTY(QString BooleanFalse READ BooleanFalse WRITE SetBooleanFalse)
    Q_PROPERTY(QString BooleanTrue READ BooleanTrue WRITE SetBooleanTrue)
    Q_PROPERTY(QString NullString READ NullString WRITE SetNullString)

public:
    explicit TDataFormatsFrame(QWidget* parent = nullptr);

    // The nine texts from and to the options, as they are.
    void LoadOptions(const TBaseDataExportOptions* options);
    void SaveOptions(TBaseDataExportOptions* options) const;

    QString IntegerFormat() const;
    QString FloatFormat() const;
    QString DateFormat() const;
    QString TimeFormat() const;
    QString DateTimeFormat() const;
    QString CurrencyFormat() const;
    QString BooleanFalse() const;
    QString BooleanTrue() const;
    QString NullString() const;
    void SetIntegerFormat(const QString& value);
    void SetFloatFormat(const QString& value);
    void SetDateFormat(const QString& value);
    void SetTimeFormat(const QString& value);
    void SetDateTimeFormat(const QString& value);
    void SetCurrencyFormat(const QString& value);
    void SetBooleanFalse(const QString& value);
    void SetBooleanTrue(const QString& value);
    void SetNullString(const QString& value);

    QLineEdit* edIntegerFormat = nullptr;
    QLineEdit* edFloatFormat = nullptr;
    QLineEdit* edDateFormat = nullptr;
    QLineEdit* edTimeFormat = nullptr;
    QLineEdit* edDateTimeFormat = nullptr;
    QLineEdit* edCurrencyFormat = nullptr;
    QLineEdit* edBooleanFalse = nullptr;
    QLineEdit* edBooleanTrue = nullptr;
    QLineEdit* edNullString = nullptr;
};

} // namespace harlock
