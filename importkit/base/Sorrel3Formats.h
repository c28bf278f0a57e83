#pragma once

#include "importkit/base/Sorrel3Types.h"

#include "foundation/datetime/DateTimeFraction.h"
#include "platform/db/DBTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace harlock {

// The number and date formats one conversion reads, with the texts that mean true,
// false and null (the lists compare ignoring case).
struct TSorrelFormatSettings {
    TFormatSettings Format;
    QChar ThousandSeparator = QLatin1Char(',');
    QStringList BooleanTrue;
    QStringList BooleanFalse;
    QStringList NullValues;

    TSorrelFormatSettings();
    // The system locale's formats; month names the locale leaves empty are English.
    static TSorrelFormatSettings FromSystem();
};

bool SorrelListContains(const QStringList& list, const QString& text);

// The base formats of an import component. The published values are settings; the
// conversions of a run read the formats in force, which ApplyFormats sets from them.
// Nothing here touches the process-wide format settings.
class TSorrelFormats {
    Q_GADGET
    Q_PROPERTY(QChar DecimalSeparator READ DecimalSeparator WRITE SetDecimalSeparator)
    Q_PROPERTY(QChar ThousandSeparator READ ThousandSeparator WRITE SetThousandSeparator)
    Q_PROPERTY(QString ShortDateFormat READ ShortDateFormat WRITE SetShortDateFormat)
    Q_PROPERTY(QString LongDateFormat READ LongDateFormat WRITE SetLongDateFormat)
    Q_PROPERTY(QChar DateSeparator READ DateSeparator WRITE SetDateSeparator)
    Q_PROPERTY(QString ShortTimeFormat READ ShortTimeFormat WRITE SetShortTimeFormat)
    Q_PROPERTY(QString LongTimeFormat READ LongTimeFormat WRITE SetLongTimeFormat)
    Q_PROPERTY(QChar TimeSeparator READ TimeSeparator WRITE SetTimeSeparator)
    Q_PROPERTY(QStringList BooleanTrue READ BooleanTrue WRITE SetBooleanTrue)
    Q_PROPERTY(QStringList BooleanFalse READ BooleanFalse WRITE SetBooleanFalse)
    Q_PROPERTY(QStringList NullValues READ NullValues WRITE SetNullValues)

public:
    TSorrelFormats();

    QChar DecimalSeparator() const { return FValues.Format.DecimalSeparator; }
    void SetDecimalSeparator(QChar c) { FValues.Format.DecimalSeparator = c; }
    QChar ThousandSeparator() const { return FValues.ThousandSeparator; }
    void SetThousandSeparator(QChar c) { FValues.ThousandSeparator = c; }
    QString ShortDateFormat() const { return FValues.Format.ShortDateFormat; }
    void SetShortDateFormat(const QString& s) { FValues.Format.ShortDateFormat = s; }
    QString LongDateFormat() const { return FValues.Format.LongDateFormat; }
    void SetLongDateFormat(const QString& s) { FValues.Format.LongDateFormat = s; }
    QChar DateSeparator() const { return FValues.Format.DateSeparator; }
    void SetDateSeparator(QChar c) { FValues.Format.DateSeparator = c; }
    QString ShortTimeFormat() const { return FValues.Format.ShortTimeFormat; }
    void SetShortTimeFormat(const QString& s) { FValues.Format.ShortTimeFormat = s; }
    QString LongTimeFormat() const { return FValues.Format.LongTimeFormat; }
    void SetLongTimeFormat(const QString& s) { FValues.Format.LongTimeFormat = s; }
    QChar TimeSeparator() const { return FValues.Format.TimeSeparator; }
    void SetTimeSeparator(QChar c) { FValues.Format.TimeSeparator = c; }
    QStringList BooleanTrue() const { return FValues.BooleanTrue; }
    void SetBooleanTrue(const QStringList& l) { FValues.BooleanTrue = l; }
    QStringList BooleanFalse() const { return FValues.BooleanFalse; }
    void SetBooleanFalse(const QStringList& l) { FValues.BooleanFalse = l; }
    QStringList NullValues() const { return FValues.NullValues; }
    void SetNullValues(const QStringList& l) { FValues.NullValues = l; }

    // Copies the eleven published values.
    void Assign(const TSorrelFormats& source);
    // The published values as one settings object.
    const TSorrelFormatSettings& Settings() const { return FValues; }

    // The formats in force: saved, replaced by the published values, put back.
    void StoreSystemFormats();
    void ApplyFormats();
    void RestoreSystemFormats();
    const TSorrelFormatSettings& InForce() const { return FInForce; }

private:
    TSorrelFormatSettings FValues;
    TSorrelFormatSettings FInForce;
    TSorrelFormatSettings FSaved;
};

class TSorrelReplacement {
    Q_GADGET
    Q_PROPERTY(QString TextToFind MEMBER TextToFind)
    Q_PROPERTY(QString ReplaceWith MEMBER ReplaceWith)
    Q_PROPERTY(bool IgnoreCase MEMBER IgnoreCase)

public:
    QString TextToFind;
    QString ReplaceWith;
    bool IgnoreCase = false;
    // "%s - %s".
    QString DisplayText() const;
};

class TSorrelReplacements {
public:
    TSorrelReplacement& Add();
    TSorrelReplacement& Items(int index) { return FItems[size_t(index)]; }
    const TSorrelReplacement& Items(int index) const { return FItems[size_t(index)]; }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }
    // Both texts equal (case-sensitive) and the same IgnoreCase.
    bool Contains(const QString& textToFind, const QString& replaceWith, bool ignoreCase) const;

private:
    std::vector<TSorrelReplacement> FItems;
};

class TSorrelFieldFormat {
    Q_GADGET
    Q_PROPERTY(QString FieldName MEMBER FieldName)
    Q_PROPERTY(qint64 GeneratorValue MEMBER GeneratorValue)
    Q_PROPERTY(int GeneratorStep MEMBER GeneratorStep)
    Q_PROPERTY(QString ConstantValue MEMBER ConstantValue)
    Q_PROPERTY(QString NullValue MEMBER NullValue)
    Q_PROPERTY(QString DefaultValue MEMBER DefaultValue)
    Q_PROPERTY(QString LeftQuote MEMBER LeftQuote)
    Q_PROPERTY(QString RightQuote MEMBER RightQuote)
    Q_PROPERTY(TSorrelEnums::TQuoteAction QuoteAction MEMBER QuoteAction)
    Q_PROPERTY(TSorrelEnums::TSorrelCharCase CharCase MEMBER CharCase)
    Q_PROPERTY(TSorrelEnums::TSorrelCharSet CharSet MEMBER CharSet)
    Q_PROPERTY(TSorrelEnums::TSorrelFunctions Functions MEMBER Functions)
    Q_PROPERTY(QStringList Script MEMBER Script)

public:
    QString FieldName;
    int64_t GeneratorValue = 0;
    int32_t GeneratorStep = 0;
    QString ConstantValue;
    QString NullValue;
    QString DefaultValue;
    QString LeftQuote;
    QString RightQuote;
    TQuoteAction QuoteAction = qaNone;
    TSorrelCharCase CharCase = iccNone;
    TSorrelCharSet CharSet = icsNone;
    TSorrelReplacements Replacements;
    TSorrelFunctions Functions = ifNone;
    QStringList Script;

    void Assign(const TSorrelFieldFormat& source) { *this = source; }
};

class TSorrelFieldFormats {
public:
    TSorrelFieldFormats() = default;
    TSorrelFieldFormats(const TSorrelFieldFormats& other) { Assign(other); }
    TSorrelFieldFormats& operator=(const TSorrelFieldFormats& other)
    {
        Assign(other);
        return *this;
    }
    TSorrelFieldFormat& Add();
    TSorrelFieldFormat& Items(int index) { return *FItems[size_t(index)]; }
    const TSorrelFieldFormat& Items(int index) const { return *FItems[size_t(index)]; }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }
    void Assign(const TSorrelFieldFormats& source);
    // By FieldName, ignoring case; -1 when none.
    int IndexByName(const QString& name) const;

private:
    std::vector<std::unique_ptr<TSorrelFieldFormat>> FItems;
};

// One generated column of a run: the start value first, then the step added each time.
class TSorrelGenerator {
public:
    TSorrelGenerator(const QString& fieldName, int64_t value, int64_t step);
    QString FieldName() const { return FFieldName; }
    int64_t NextValue();

private:
    QString FFieldName;
    int64_t FValue;
    int64_t FStep;
    bool FFirst = true;
};

class TSorrelGenerators {
public:
    TSorrelGenerator& AddGenerator(const QString& fieldName, int64_t value, int64_t step);
    // Ignoring case, the name trimmed; nullptr when none.
    TSorrelGenerator* FindByName(const QString& name);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }

private:
    std::vector<std::unique_ptr<TSorrelGenerator>> FItems;
};

// The error record of a script run: the first text is the error message.
struct TScriptErrorMsg {
    int32_t Line = 0;
    int32_t Column = 0;
    int32_t Code = 0;
    QString Text;
    QString Source;
};

// The contract of an engine that runs field scripts; the host supplies one.
class TSorrel3ScriptEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Script READ Script WRITE SetScript)
    Q_PROPERTY(QVariant InputValue READ InputValue WRITE SetInputValue)
    Q_PROPERTY(QString InputValueFlag READ InputValueFlag WRITE SetInputValueFlag)

public:
    explicit TSorrel3ScriptEngine(QObject* owner = nullptr) : QObject(owner) {}

    QString Script() const { return FScript; }
    void SetScript(const QString& s) { FScript = s; }
    QVariant InputValue() const { return FInputValue; }
    void SetInputValue(const QVariant& v) { FInputValue = v; }
    QString InputValueFlag() const { return FInputValueFlag; }
    void SetInputValueFlag(const QString& s) { FInputValueFlag = s; }
    TFieldType FieldType() const { return FFieldType; }
    void SetFieldType(TFieldType t) { FFieldType = t; }
    QVariant Result() const { return FResult; }
    const TScriptErrorMsg& LastError() const { return FLastError; }

    // Replaces InputValueFlag in Script by the input text and runs it; false on an error.
    bool Execute();

protected:
    virtual QString GetInputValueText();
    // Raises on a script error.
    virtual QVariant RunScript(const QString& script) = 0;
    virtual TScriptErrorMsg GetErrorInfo() = 0;
    virtual QString QuoteString(const QString& text) = 0;

private:
    QString FScript;
    QVariant FInputValue;
    QString FInputValueFlag;
    TFieldType FFieldType = ftUnknown;
    QVariant FResult;
    TScriptErrorMsg FLastError;
};

// Replaces the first occurrence of find, or every one with replaceAll; empty text or
// find leaves text as it is.
QString WideReplaceText(const QString& text, const QString& find, const QString& replacement,
                        bool replaceAll, bool ignoreCase);

// Field-format steps 3-9 (null to default, constant, function, replacements, quotes,
// case, code page) on one value. now is the run's current date and time.
QString SorrelFormatFieldValue(const TSorrelFieldFormat& format, const QString& value,
                               const TSorrelFormatSettings& settings, const QString& fileName,
                               TDateTime now);

// Whether the field format turns the value into empty text that is to stay text (a null
// value matched with the default value '', or the constant value '').
bool SorrelKeepsEmptyText(const TSorrelFieldFormat& format, const QString& value);

// The message of a value that does not convert: its column, the value and the reason.
QString SorrelValueError(const QString& column, const QString& value, const QString& reason);

// How a destination field's data type converts.
enum class TSorrelValueClass { String, Integer, Boolean, Float, Currency, DateTime, Bytes, Other };
TSorrelValueClass SorrelValueClass(TFieldType type);

// The text of a number in the format's separators, with "." as its decimal point when
// the decimal separator is "." (thousand separators and blanks removed).
QString SorrelNumberText(const QString& text, const TSorrelFormatSettings& settings);
// A number in the format's separators, also in exponent form; false when it is none. The
// 15-digit form of the largest double ("1.79769313486232e+308") is that double.
bool SorrelTextToDouble(const QString& text, const TSorrelFormatSettings& settings, double& value);
// A whole number exactly, also in exponent form ("1.23456789012346E+018" is
// 1234567890123460000); false for a fraction, no number or more than 64 bits.
bool SorrelTextToInt64(const QString& text, const TSorrelFormatSettings& settings, int64_t& value);

// The base conversions of a text; each raises EConvertError on a text that does not
// convert. Binary texts carry one byte per UTF-16 unit.
QVariant SorrelStrToStringValue(const QString& text);
QVariant SorrelStrToBoolValue(const QString& text, const TSorrelFormatSettings& settings);
QVariant SorrelStrToFloatValue(const QString& text, TFieldType type,
                               const TSorrelFormatSettings& settings);
QVariant SorrelStrToCurrencyValue(const QString& text, const TSorrelFormatSettings& settings);
QVariant SorrelStrToIntValue(const QString& text, TFieldType type,
                             const TSorrelFormatSettings& settings);
QVariant SorrelStrToDateTimeValue(const QString& text, const TSorrelFormatSettings& settings);
QVariant SorrelStrToBlobValue(const QString& text, bool binary);
// Whether a cell text is a spreadsheet error value: Excel's (#NULL!, #DIV/0!, #VALUE!,
// #REF!, #NAME?, #NUM!, #N/A, #GETTING_DATA) or LibreOffice's "Err:" and a number.
bool SorrelIsErrorValue(const QString& text);
// The bytes of strict Base64 text (line breaks allowed, padding only at the end); false
// when the text is not Base64. A binary BLOB column reads text this way first: the export
// writes such a column's bytes as Base64.
bool SorrelTryBase64(const QString& text, QByteArray& bytes);

} // namespace harlock
