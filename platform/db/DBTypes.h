#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QFile;

namespace harlock {

// Field kinds. The numbers are stored in BLOB files, query-builder models and
// export templates: never renumber.
enum TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftCursor = 22,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftADT = 26,
    ftArray = 27,
    ftReference = 28,
    ftDataSet = 29,
    ftOraBlob = 30,
    ftOraClob = 31,
    ftVariant = 32,
    ftInterface = 33,
    ftIDispatch = 34,
    ftGuid = 35,
    ftTimeStamp = 36,
    ftFMTBcd = 37,
    ftFixedWideChar = 38,
    ftWideMemo = 39,
};
constexpr int ftLastFieldType = ftWideMemo;

// A list of handlers, so that several listeners can hook and unhook an event.
template <typename... Args> class TEventList {
public:
    using Handler = std::function<void(Args...)>;
    // Returns the id that Remove takes.
    int Add(Handler handler)
    {
        const int id = ++FNextId;
        FItems.emplace_back(id, std::move(handler));
        return id;
    }
    void Remove(int id)
    {
        for (auto it = FItems.begin(); it != FItems.end(); ++it)
            if (it->first == id) {
                FItems.erase(it);
                return;
            }
    }
    void Clear() { FItems.clear(); }
    bool IsEmpty() const { return FItems.empty(); }
    int Count() const { return int(FItems.size()); }
    void operator()(Args... args) const
    {
        for (size_t i = 0; i < FItems.size(); ++i) {
            const Handler h = FItems[i].second; // a handler may unhook itself
            h(args...);
        }
    }

private:
    std::vector<std::pair<int, Handler>> FItems;
    int FNextId = 0;
};

// BLOB kinds: 15-21, 30, 31 and 39.
bool IsBlobFieldType(TFieldType type);
// ftMemo, ftFmtMemo, ftOraClob and ftWideMemo.
bool IsMemoFieldType(TFieldType type);
// A BLOB kind, ftBytes or ftVarBytes.
bool IsBlobOrBytesFieldType(TFieldType type);
// Text kinds kept as characters (string, fixed and wide variants, GUID).
bool IsStringFieldType(TFieldType type);
bool IsTextBlobFieldType(TFieldType type);
// SMALLINT, INTEGER, WORD, AUTOINC, LARGEINT.
bool IsIntegerFieldType(TFieldType type);
bool IsNumericFieldType(TFieldType type);
bool IsDateTimeFieldType(TFieldType type);
// "String", "Integer", ... as the platform names the kinds (without "ft").
QString FieldTypeName(TFieldType type);

enum TDataSetState : int { dsInactive, dsBrowse, dsEdit, dsInsert };

// Per-record state under cached updates.
enum TUpdateStatus : int { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind : int { ukModify, ukInsert, ukDelete };

// The answer of an error handler: raise the error, end quietly, or try again.
enum TDataAction : int { daFail, daAbort, daRetry };

enum TLocateOption : int { loCaseInsensitive = 1, loPartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)

enum TBlobStreamMode : int { bmRead, bmWrite, bmReadWrite };

// Failures of the dataset layer ("Field 'X' not found", ...).
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Opens a file to load from, or to save into anew; EDatabaseError when it cannot.
void OpenDataFile(QFile& file, bool save);

// A text or byte value longer than its field holds: refused, never cut.
class EStringTruncation : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Ends an operation silently (a Before… handler refused it, an error handler
// answered daAbort).
class EAbort : public EQuietException {
public:
    EAbort() : EQuietException(QStringLiteral("Operation aborted")) {}
};
[[noreturn]] void Abort();

// An exact decimal number: digits as text ("-123.4500") and the number of digits
// after the point. Never passes through double.
class TDecimal {
public:
    TDecimal() = default;
    // Parses "[-+]digits[.digits]" with "." as the separator; an invalid text
    // gives an invalid value.
    static TDecimal FromString(const QString& text);
    static TDecimal FromInt64(int64_t unscaled, int scale);
    static TDecimal FromDouble(double value, int scale);

    bool IsValid() const { return FValid; }
    int Scale() const { return FScale; }
    bool IsNegative() const { return FNegative && !IsZero(); }
    bool IsZero() const;
    // Digits without sign or point, the last Scale() of them after the point.
    const QByteArray& Digits() const { return FDigits; }
    // "-123.45", with exactly Scale() digits after the point.
    QString ToString() const;
    double ToDouble() const;
    // The unscaled value when it fits in 64 bits.
    bool ToInt64(int64_t& unscaled) const;
    // The same value at another scale; more digits are rounded half away from zero.
    TDecimal Rescaled(int scale) const;
    // The number of significant digits before and after the point.
    int Precision() const;

    int Compare(const TDecimal& other) const;
    bool operator==(const TDecimal& other) const { return Compare(other) == 0; }
    bool operator<(const TDecimal& other) const { return Compare(other) < 0; }

private:
    QByteArray FDigits; // without leading zeros (but at least Scale()+1 digits)
    int FScale = 0;
    bool FNegative = false;
    bool FValid = false;
    void Normalize();
};

// A date and time of day with 1/10,000 s: the day as days since 1899-12-30 and
// the time as ten-thousandths of a second since midnight. A TIME value has Date 0.
struct TSQLTimeStamp {
    int32_t Date = 0;
    uint32_t Time = 0;

    static constexpr uint32_t TicksPerSecond = 10000;
    static constexpr uint32_t TicksPerDay = 86400u * TicksPerSecond;

    static TSQLTimeStamp FromDateTime(const QDateTime& value);
    static TSQLTimeStamp FromDate(const QDate& value);
    static TSQLTimeStamp FromTime(const QTime& value);
    // A Delphi-style day number with the time as the fraction.
    static TSQLTimeStamp FromDouble(double value);
    // "yyyy-mm-dd[ hh:nn[:ss[.ffff]]]", "hh:nn[:ss[.ffff]]" or "dd.mm.yyyy ..."; false when not a
    // date/time.
    static bool TryParse(const QString& text, TSQLTimeStamp& out);

    QDate ToDate() const;
    QTime ToTime() const; // milliseconds only
    QDateTime ToDateTime() const;
    double ToDouble() const;
    // "yyyy-mm-dd hh:nn:ss.ffff".
    QString ToString() const;

    int Compare(const TSQLTimeStamp& o) const
    {
        if (Date != o.Date)
            return Date < o.Date ? -1 : 1;
        return Time == o.Time ? 0 : (Time < o.Time ? -1 : 1);
    }
    bool operator==(const TSQLTimeStamp& o) const { return Date == o.Date && Time == o.Time; }
};

// A variant array with its bounds (lower and upper per dimension), as array
// columns are presented.
struct TVariantArray {
    std::vector<std::pair<int, int>> Bounds;
    QVariantList Values; // row-major
    bool operator==(const TVariantArray& o) const
    {
        return Bounds == o.Bounds && Values == o.Values;
    }
};

// Number and date formats a component uses instead of process-wide settings.
struct TFieldFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QString ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    // Digits of the second's fraction in default time texts (0-4).
    int TimeFractionDigits = 4;
    QString TrueText = QStringLiteral("True");
    QString FalseText = QStringLiteral("False");

    static const TFieldFormatSettings& Default();
};

// Delphi-style date/time patterns: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz (milliseconds) zzzz (1/10,000 s), am/pm and a/p (written in their case),
// ampm (the locale's texts), "/" ":" and quoted text. An "m" right after "h" or "hh"
// means minutes.
QString FormatDateTime(const QString& format, const TSQLTimeStamp& value,
                       const TFieldFormatSettings& settings = TFieldFormatSettings::Default());
// Delphi-style number patterns: "0", "#", ".", "," (thousands), "E+00"-free
// subset, ";" sections for positive;negative;zero, quoted text.
QString FormatFloat(const QString& format, double value,
                    const TFieldFormatSettings& settings = TFieldFormatSettings::Default());
QString FormatDecimal(const QString& format, const TDecimal& value,
                      const TFieldFormatSettings& settings = TFieldFormatSettings::Default());

// The parts of a format pattern between the separators outside quoted text (the quotes kept).
QStringList SplitFormatOutsideQuotes(const QString& format, QChar separator);

// A date/time pattern parsed once, for many values (same output as FormatDateTime).
class TDateTimeFormat {
public:
    TDateTimeFormat() = default;
    explicit TDateTimeFormat(const QString& format);
    QString Format(const TSQLTimeStamp& value) const;

private:
    enum class TPart : uint8_t {
        Text, AmPm, Year2, Year4, Month, Month2, MonthShort, MonthLong, Day, Day2, DayShort,
        DayLong, Hour, Hour2, Minute, Minute2, Second, Second2, Milli, Milli3, Tenth4
    };
    struct TToken {
        TPart Part = TPart::Text;
        QString Text; // the text, or the morning's marker
        QString Other; // the afternoon's marker
    };
    std::vector<TToken> FTokens;
    bool FTwelveHours = false;
    int FSizeHint = 0;
    std::vector<QString> FNames; // month names 1-12, short then long; day names 1-7 likewise
};

// A number pattern parsed once, for many values (same output as FormatDecimal).
class TNumberFormat {
public:
    TNumberFormat() = default;
    explicit TNumberFormat(const QString& format);
    QString Format(const TDecimal& value, const TFieldFormatSettings& settings) const;
    // As FormatFloat: the value's 15-digit fixed form.
    QString Format(double value, const TFieldFormatSettings& settings) const;
    QString Format(int64_t value, const TFieldFormatSettings& settings) const;

private:
    struct TSection {
        bool Empty = true;
        bool HasDigits = false;
        bool Thousands = false;
        int MinInt = 0;
        int MaxFrac = 0;
        int MinFrac = 0;
        QString Prefix; // the whole literal text of a section without digits
        QString Suffix;
    };
    std::vector<TSection> FSections;
    QString Apply(const TSection& section, bool negative, const char* digits, int length,
                  int scale, const TFieldFormatSettings& settings, bool withSign) const;
    QString FormatDigits(bool negative, const char* digits, int length, int scale,
                         const TFieldFormatSettings& settings) const;
};

// Time formatting hook (fraction digits p) the foundation installs; the default
// uses FormatDateTime with the fraction cut to p digits.
using TTimeFormatHook = std::function<QString(const QString& format, const TSQLTimeStamp&, int p)>;
void SetTimeFormatHook(TTimeFormatHook hook);
QString FormatTimeStampText(const QString& format, const TSQLTimeStamp& value, int p);
// The pattern FormatTimeStampText writes with: one without a fraction gets p digits
// ("zzzz") after its seconds.
QString TimeStampPattern(const QString& format, int p);
// Reads a text written in a FormatDateTime pattern back, field by field: numbers of the
// pattern's width (one or two digits for d, m, h, n and s, four for yyyy), month and day
// names, am/pm and the pattern's literals; blanks around the text are ignored. The time's
// trailing parts may be left out (they are zero), so may the fraction; nothing else is
// guessed. Without date fields in the pattern the date is day 0. False when the text does
// not follow the pattern or names no real date or time.
bool ParseTimeStampText(const QString& format, const QString& text, TSQLTimeStamp& out);

// Compares two values of one field kind: NULL first, text by case when asked.
int CompareFieldValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

} // namespace harlock
