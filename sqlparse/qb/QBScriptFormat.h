#pragma once

// The three settings that change the text the query builder writes: the letter case of
// keywords and of function names, and brackets around every condition. The options
// store keeps one, every parser has its own.

#include "foundation/util/Classes.h"

#include <QObject>
#include <QString>

#include <functional>

namespace harlock {

class TQBScriptFormat : public TPersistent {
    Q_OBJECT
public:
    enum TQBFormatMode { qfmAsIs, qfmUpperCase, qfmLowerCase, qfmFirstUpper };
    Q_ENUM(TQBFormatMode)

private:
    Q_PROPERTY(TQBFormatMode KeywordsFormat READ GetKeywordsFormat WRITE SetKeywordsFormat)
    Q_PROPERTY(TQBFormatMode FunctionsFormat READ GetFunctionsFormat WRITE SetFunctionsFormat)
    Q_PROPERTY(bool AlwaysBracketConditions READ GetAlwaysBracketConditions WRITE
                   SetAlwaysBracketConditions)

public:
    explicit TQBScriptFormat(QObject* parent = nullptr) : TPersistent(parent) {}
    // Copies the three values through the setters; OnChange stays.
    void Assign(TPersistent* source) override;

    TQBFormatMode GetKeywordsFormat() const { return FKeywordsFormat; }
    TQBFormatMode GetFunctionsFormat() const { return FFunctionsFormat; }
    bool GetAlwaysBracketConditions() const { return FAlwaysBracketConditions; }
    // Each setter calls OnChange only when the value really changed.
    void SetKeywordsFormat(TQBFormatMode value);
    void SetFunctionsFormat(TQBFormatMode value);
    void SetAlwaysBracketConditions(bool value);

    std::function<void(QObject* sender)> OnChange;

private:
    void Changed();

    TQBFormatMode FKeywordsFormat = qfmAsIs;
    TQBFormatMode FFunctionsFormat = qfmAsIs;
    bool FAlwaysBracketConditions = false;
};

using TQBFormatMode = TQBScriptFormat::TQBFormatMode;
inline constexpr TQBFormatMode qfmAsIs = TQBScriptFormat::qfmAsIs;
inline constexpr TQBFormatMode qfmUpperCase = TQBScriptFormat::qfmUpperCase;
inline constexpr TQBFormatMode qfmLowerCase = TQBScriptFormat::qfmLowerCase;
inline constexpr TQBFormatMode qfmFirstUpper = TQBScriptFormat::qfmFirstUpper;

// The text in the letter case of a mode.
QString FormatText(const QString& text, TQBFormatMode mode);

} // namespace harlock
