#pragma once

#include "exportkit/Halvane4Types.h"
#include "platform/db/DBTypes.h"

#include <QChar>
#include <QHash>
#include <QObject>
#include <QString>

class QLocale;

namespace harlock {

// The locale-dependent defaults of the value formats, taken once from the
// system locale (or set by a test).
struct THalvaneFormatDefaults {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    QString ShortTimeFormat = QStringLiteral("h:nn am/pm");
    QString LongTimeFormat = QStringLiteral("h:nn:ss am/pm");
    QString CurrencyFormat = QStringLiteral("$#,###,##0.00");

    static THalvaneFormatDefaults FromLocale(const QLocale& locale);
    // A copy: another thread may set them meanwhile.
    static THalvaneFormatDefaults Current();
    // Replaces the defaults for the rest of the process (tests).
    static void SetCurrent(const THalvaneFormatDefaults& defaults);
};

// The value formats of an export: format masks, separators, boolean and NULL
// texts. The separators apply to the cells of this export only: formatting
// goes through FieldFormatSettings and changes no process-wide state.
class THalvaneFormats : public QObject {
    Q_OBJECT
    Q_PROPERTY(QChar DecimalSeparator READ DecimalSeparator WRITE SetDecimalSeparator)
    Q_PROPERTY(QChar ThousandSeparator READ ThousandSeparator WRITE SetThousandSeparator)
    Q_PROPERTY(QChar DateSeparator READ DateSeparator WRITE SetDateSeparator)
    Q_PROPERTY(QChar TimeSeparator READ TimeSeparator WRITE SetTimeSeparator)
    Q_PROPERTY(QString IntegerFormat READ IntegerFormat WRITE SetIntegerFormat)
    Q_PROPERTY(QString FloatFormat READ FloatFormat WRITE SetFloatFormat)
    Q_PROPERTY(QString DateFormat READ DateFormat WRITE SetDateFormat)
    Q_PROPERTY(QString TimeFormat READ TimeFormat WRITE SetTimeFormat)
    Q_PROPERTY(QString DateTimeFormat READ DateTimeFormat WRITE SetDateTimeFormat)
    Q_PROPERTY(QString CurrencyFormat READ CurrencyFormat WRITE SetCurrencyFormat)
    Q_PROPERTY(QString BooleanTrue READ BooleanTrue WRITE SetBooleanTrue)
    Q_PROPERTY(QString BooleanFalse READ BooleanFalse WRITE SetBooleanFalse)
    Q_PROPERTY(QString NULLString READ NULLString WRITE SetNULLString)

public:
    static const QString DefaultIntegerFormat; // "#,###,##0"
    static const QString DefaultFloatFormat;   // "#,###,##0.00"

    explicit THalvaneFormats(QObject* owner = nullptr);

    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar value)
    {
        FDecimalSeparator = value;
        Changed();
    }
    QChar ThousandSeparator() const { return FThousandSeparator; }
    void SetThousandSeparator(QChar value);
    QChar DateSeparator() const { return FDateSeparator; }
    void SetDateSeparator(QChar value);
    QChar TimeSeparator() const { return FTimeSeparator; }
    void SetTimeSeparator(QChar value);
    // The value-format kinds whose mask a user can set.
    enum TFormatKind : uint8_t { fkInteger, fkFloat, fkDate, fkTime, fkDateTime, fkCurrency };
    // Data formats (CSV, XML, SQL, ...) write the exact value of every type whose
    // mask the user has not set; document formats use the display masks.
    bool ExactValues() const { return FExactValues; }
    void SetExactValues(bool value) { FExactValues = value; }
    // A mask was set to a text of its own (not left empty for the default).
    bool IsUserFormat(TFormatKind kind) const { return (FUserFormats & (1u << kind)) != 0; }
    // The cells of this type are written as their exact values.
    bool WritesExact(THalvaneColType type) const;
    // The six masks back to their defaults, none of them set by a user.
    void RestoreDefaultFormats();

    QString IntegerFormat() const { return FIntegerFormat; }
    void SetIntegerFormat(const QString& value);
    QString FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(const QString& value)
    {
        FFloatFormat = value;
        MarkUserFormat(fkFloat, value);
        Changed();
    }
    QString DateFormat() const { return FDateFormat; }
    void SetDateFormat(const QString& value);
    QString TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const QString& value);
    QString DateTimeFormat() const { return FDateTimeFormat; }
    void SetDateTimeFormat(const QString& value);
    QString CurrencyFormat() const { return FCurrencyFormat; }
    void SetCurrencyFormat(const QString& value);
    QString BooleanTrue() const { return FBooleanTrue; }
    void SetBooleanTrue(const QString& value);
    QString BooleanFalse() const { return FBooleanFalse; }
    void SetBooleanFalse(const QString& value);
    QString NULLString() const { return FNULLString; }
    void SetNULLString(const QString& value)
    {
        FNULLString = value.trimmed();
        Changed();
    }
    bool KeepOriginalFormat() const { return FKeepOriginalFormat; }
    void SetKeepOriginalFormat(bool value) { FKeepOriginalFormat = value; }

    void Assign(const THalvaneFormats& source);

    // The settings the cells are formatted with: this object's separators.
    const TFieldFormatSettings& FieldFormatSettings() const;
    // A date-time pattern with "/" and ":" turned into this object's separators.
    const QString& ResolvedDatePattern(const QString& pattern) const;
    // The patterns parsed once per run: a date-time pattern as ResolvedDatePattern
    // gives it, a number mask without grouping when there is no thousand separator.
    template <typename TFormat>
    struct TCompiled {
        TFormat Format;
        bool MayHoldNul = false; // its texts can hold NUL characters, to be dropped
    };
    const TCompiled<TDateTimeFormat>& CompiledDatePattern(const QString& pattern) const;
    const TCompiled<TNumberFormat>& CompiledNumberMask(const QString& mask) const;
    // Kept for the run's steps: the separators live in this object only, so
    // these change no process state.
    void SaveSeparators() {}
    void ApplySeparators() {}
    void RestoreSeparators() {}

private:
    QChar FDecimalSeparator;
    QChar FThousandSeparator;
    QChar FDateSeparator;
    QChar FTimeSeparator;
    QString FIntegerFormat;
    QString FFloatFormat;
    QString FDateFormat;
    QString FTimeFormat;
    QString FDateTimeFormat;
    QString FCurrencyFormat;
    QString FBooleanTrue;
    QString FBooleanFalse;
    QString FNULLString;
    bool FKeepOriginalFormat = false;
    bool FExactValues = false;
    uint8_t FUserFormats = 0;
    // The six masks as the defaults give them.
    void SetDefaultMasks(const THalvaneFormatDefaults& d);
    // A mask set by the user, or its fallback when the value is empty.
    void SetMask(TFormatKind kind, QString& mask, const QString& value, const QString& fallback);
    void MarkUserFormat(TFormatKind kind, const QString& value)
    {
        if (value.isEmpty())
            FUserFormats &= uint8_t(~(1u << kind));
        else
            FUserFormats |= uint8_t(1u << kind);
    }
    // Built on first use after a change; an object is used by one thread at a time.
    mutable TFieldFormatSettings FSettings;
    mutable bool FSettingsValid = false;
    mutable QHash<QString, QString> FResolvedPatterns;
    mutable QHash<QString, TCompiled<TDateTimeFormat>> FDatePatterns;
    mutable QHash<QString, TCompiled<TNumberFormat>> FNumberMasks;
    void Changed()
    {
        FSettingsValid = false;
        FResolvedPatterns.clear();
        FDatePatterns.clear();
        FNumberMasks.clear();
    }
};

// Date-time formatting with the formats' separators: "/" in the pattern stands for
// the date separator and ":" for the time separator (quoted text stays), "AMPM"
// for "am/pm".
QString HvFormatDateTime(const QString& format, const TSQLTimeStamp& value,
                         const THalvaneFormats& formats);
// Number formatting with the formats' separators; a separator set to the
// character 0 is left out.
QString HvFormatFloat(const QString& format, double value, const THalvaneFormats& formats);
QString HvFormatDecimal(const QString& format, const TDecimal& value,
                        const THalvaneFormats& formats);
QString HvFormatInt64(const QString& format, int64_t value, const THalvaneFormats& formats);

// The text a value reads back from unchanged: integers without grouping, decimals
// with their scale, doubles in the shortest form that reads back to the same double,
// ISO dates and times with the 1/10000 s the server keeps ("yyyy-mm-dd",
// "hh:nn:ss.zzzz", "yyyy-mm-dd hh:nn:ss.zzzz"), binary data as Base64. Numbers take
// the formats' decimal separator. NULL gives an empty text.
QString HvExactText(const QVariant& data, TFieldType type, const THalvaneFormats& formats);
// The shortest text that reads back to the same double, "." as the decimal point.
QString HvShortestDouble(double value);
// An integer, double or decimal value without grouping, "." as the decimal point;
// other for any other value.
QString HvPlainNumber(const QVariant& data, const QString& other = QString());
// ISO text of a date-time value of the column type (ectDate, ectTime, ectDateTime).
QString HvIsoDateTime(const TSQLTimeStamp& value, THalvaneColType type);

} // namespace harlock
