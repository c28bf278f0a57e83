#pragma once

#include "dataio/import/ImportPageBinding.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace harlock {

class TImportFormats;

// The formats page of the import wizard: the separators of numbers, dates and times (a
// character or "#" and its code), the date and time formats and the texts read as true,
// false and null, one per line.
class TImportFormatsPage : public QWidget, public TImportPageBinding<TImportFormats> {
    Q_OBJECT
public:
    explicit TImportFormatsPage(QWidget* parent = nullptr);

    void LoadFrom(const TImportFormats& formats);
    // A separator that does not read as a character keeps the formats' one.
    void StoreInto(TImportFormats& formats) const;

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
};

} // namespace harlock
