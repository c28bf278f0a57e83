/*
 * Keeps the grids' format texts in step with their lists. A changed format is stored and then
 * offered to its list, which takes neither blanks nor duplicates, and lists that are still blank
 * get fixed or system-based entries. The fit-widths and save-view flags are kept from both being
 * true.
 */
#include "settings/GridOptions.h"

#include "settings/SettingsRoutines.h"

namespace harlock {

namespace {

// A list holding nothing but blank strings counts as empty too.
bool IsBlankList(const QStringList& list) { return list.join(QLatin1Char('\n')).trimmed().isEmpty(); }

} // namespace

void TBaseGridOptions::SetDefaults()
{
    ResetToInitialValues(this);
}

void TBaseGridOptions::SetFormat(QByteArray& field, QStringList& list, const QByteArray& value)
{
    // An unchanged text ends here, so it is not added again to a list that has lost it.
    if (value == field)
        return;
    field = value;
    AddFormatToList(&list, QString::fromUtf8(value));
}

void TBaseGridOptions::SetIntFormat(const QByteArray& value) { SetFormat(FIntFormat, FIntFormats, value); }
void TBaseGridOptions::SetFloatFormat(const QByteArray& value) { SetFormat(FFloatFormat, FFloatFormats, value); }
void TBaseGridOptions::SetDateTimeFormat(const QByteArray& value)
{
    SetFormat(FDateTimeFormat, FDateTimeFormats, value);
}
void TBaseGridOptions::SetDateFormat(const QByteArray& value) { SetFormat(FDateFormat, FDateFormats, value); }
void TBaseGridOptions::SetTimeFormat(const QByteArray& value) { SetFormat(FTimeFormat, FTimeFormats, value); }

void TBaseGridOptions::SetFitWidths(bool value)
{
    if (value)
        FSaveGridView = false;
    FFitWidths = value;
}

void TBaseGridOptions::SetSaveGridView(bool value)
{
    if (value)
        FFitWidths = false;
    FSaveGridView = value;
}

QString TBaseGridOptions::GetFloatFormat(int32_t decimals)
{
    // 2 gives ",0.00" and 100 is cut to 70 zeros; 0, negative values and anything above 255 take
    // the second form, which with 2 currency decimals ends in six #.
    if (decimals >= 1 && decimals <= 255)
        return QStringLiteral(",0.") + QString(std::min(decimals, 70), QLatin1Char('0'));
    return QStringLiteral(",0.") +
           QString(std::min(3 * SystemCurrencyDecimals(), 70), QLatin1Char('#'));
}

void TBaseGridOptions::AddFormatToList(QStringList* list, const QString& text)
{
    if (list && !text.trimmed().isEmpty() && !list->contains(text))
        list->append(text);
}

void TBaseGridOptions::FillEmptyFormatLists()
{
    if (IsBlankList(FIntFormats))
        FIntFormats = QStringList{QStringLiteral("#,##0")};
    if (IsBlankList(FFloatFormats))
        FFloatFormats = QStringList{QStringLiteral("#,##0.000")};
    const QString shortDate = SystemShortDateFormat();
    if (IsBlankList(FDateFormats))
        FDateFormats = QStringList{shortDate};
    const QString longTime = SystemLongTimeFormat();
    QString withMs = longTime;
    // The milliseconds go after the whole run of s, not at the end: with "." as separator "h:mm:ss
    // AP" becomes "h:mm:ss.zzz AP". Without an s, withMs stays equal to longTime and adds no
    // second entry.
    const qsizetype first = longTime.indexOf(QLatin1Char('s'), 0, Qt::CaseInsensitive);
    if (first >= 0) {
        qsizetype end = first;
        while (end < longTime.size() && longTime[end].toLower() == QLatin1Char('s'))
            ++end;
        withMs.insert(end, SystemDecimalSeparator() + QStringLiteral("zzz"));
    }
    if (IsBlankList(FTimeFormats)) {
        FTimeFormats = QStringList{longTime};
        if (withMs != longTime)
            FTimeFormats.append(withMs);
    }
    if (IsBlankList(FDateTimeFormats)) {
        FDateTimeFormats = QStringList{shortDate + QLatin1Char(' ') + longTime};
        if (withMs != longTime)
            FDateTimeFormats.append(shortDate + QLatin1Char(' ') + withMs);
    }
}

} // namespace harlock
