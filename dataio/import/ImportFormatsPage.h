#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace harlock {

class TImportFormats;

// The formats page of the import wizard: the separators of numbers, dates and times (a
// character or "#" and its code), the date and time formats and the texts read as true,
// false and null, one per line.
class TImportFormatsPage : public QWidget {
    Q_OBJECT
public:
    explicit TImportFormatsPage(QWidget* parent = nullptr);

    void LoadFrom(const TImportFormats& formats);
    // A separator that does not read as a character keeps the formats' one.
    void StoreInto(TImportFormats& formats) const;
    // Each change goes into formats at once (a separator when its editor is left), except
    // while quiet() answers true. A later call binds the page to other formats.
    void Bind(TImportFormats* formats, std::function<bool()> quiet);

    QLineEdit* edDecimalSeparator = nullptr;
    QLineEdit* edThousandSeparator = nullptr;
    QLineEdit* edDateSeparator = nullptr;
    QLineEdit* edTimeSeparator = nullptr;
    QLineEdit* edShortDateFormat = nullptr;
    QLineEdit* edLongDateFormat = nullptr;
    QLineEdit* edShortTimeFormat = nullptr;
    QLineEdit* edLongTimeFormat = nullptr;
    QPlainTextEdit* memBooleanTrue = nullptr;
    QPlainTextEdit* memBooleanFalse = nullptr;
    QPlainTextEdit* memNullValues = nullptr;

private:
    bool Live() const { return FFormats && !(FQuiet && FQuiet()); }

    TImportFormats* FFormats = nullptr;
    std::function<bool()> FQuiet;
};

} // namespace harlock
