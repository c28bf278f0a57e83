/*
 * Builds the list of export columns for a data set, list view, database grid, string grid or
 * custom source, and reads source cells as a formatted text plus a typed value. Fill copies the
 * settings from the access object, resolves which source columns take part and derives their
 * properties; cell reading and width measuring then work from that copy, so Fill has to come
 * first. AutoCalcWidths walks the source through the same access object and puts its position back
 * afterwards. The row class holds the output cells and finds them by name through an index that
 * must be filled, then sorted, before values are set.
 */
#include "exportkit/Halvane4Columns.h"

#include "exportkit/Halvane4CustomSource.h"
#include "exportkit/Halvane4Formats.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"

#include <QLocale>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace harlock {

namespace {

// Upper limit in characters for widths derived from data set fields; a width given in the settings
// is not cut to it.
constexpr int kMaxDataSetWidth = 100;
// Stands in for a missing or unreadable length of list view and string grid columns, and caps the
// length of database grid and custom columns. Data set columns keep their field size uncapped.
constexpr int kMaxStringLength = 255;
// Divisor from pixels to characters for list views: a column 120 pixels wide counts as 15
// characters.
constexpr int kListViewCharPixels = 8;
// String-grid lines this long or longer name their column as "Field" and a number.
constexpr int kFieldPrefixLineLength = 6;

// Gives an empty string when there is no equals sign, which callers read as a line that is a bare
// field name.
QString namePart(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

// Splits at the first equals sign only, so "A=B=C" yields "B=C".
QString valuePart(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

bool sameText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A text read with the locale defaults (the program's regional settings).
bool parseFloatText(const QString& text, double& value)
{
    const THalvaneFormatDefaults& d = THalvaneFormatDefaults::Current();
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // With a comma as separator "1,5" is read as 1.5, while "1.5" is refused, because a point in
    // such a text may be a thousands mark.
    if (d.DecimalSeparator != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(d.DecimalSeparator, QLatin1Char('.'));
    }
    bool ok = false;
    value = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(value);
}

bool parseDateTimeText(const QString& text, TSQLTimeStamp& value)
{
    const THalvaneFormatDefaults& d = THalvaneFormatDefaults::Current();
    // The first pattern that matches wins, so the two with both date and time stand before those
    // with one part.
    const QString patterns[] = {d.ShortDateFormat + QLatin1Char(' ') + d.LongTimeFormat,
                                d.ShortDateFormat + QLatin1Char(' ') + d.ShortTimeFormat,
                                d.ShortDateFormat, d.LongTimeFormat, d.ShortTimeFormat};
    for (const QString& pattern : patterns)
        if (ParseTimeStampText(pattern, text, value))
            return true;
    return TSQLTimeStamp::TryParse(text.trimmed(), value);
}

// Fails on text outside the 32-bit range as well as on non-numbers, which is how GuessColType gets
// from integer to bigint: 3000000000 is refused here and accepted by parseInt64.
bool parseInt32(const QString& text, int32_t& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

bool parseInt64(const QString& text, int64_t& value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// Looks up "Name=Value" lines; the first match wins and case is ignored. An entry "Name=" returns
// true with an empty value, so callers can tell a deliberately empty setting from an absent one.
// When nothing matches, value is left untouched.
bool FindNameValue(const QStringList& lines, const QString& name, QString& value)
{
    for (const QString& line : lines) {
        // Neither side is trimmed: "Total =5" does not match the name "Total".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && sameText(line.left(eq), name)) {
            value = line.mid(eq + 1);
            return true;
        }
    }
    return false;
}

// Folds the field types into the smaller set that drives format, alignment and parsing. A null
// field and types not listed, binary ones among them, become ectUnknown, which gets no default
// format.
THalvaneColType ColTypeOfField(const TField* field)
{
    if (!field)
        return ectUnknown;
    switch (field->DataType()) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftOraClob:
    case ftGuid:
    case ftFixedWideChar:
    case ftWideMemo:
        return ectString;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return ectInteger;
    case ftLargeint:
        return ectBigint;
    case ftBoolean:
        return ectBoolean;
    case ftFloat:
        return ectFloat;
    case ftCurrency:
        return ectCurrency;
    case ftBCD:
    case ftFMTBcd:
        return ectNumeric;
    case ftDate:
        return ectDate;
    case ftTime:
        return ectTime;
    case ftDateTime:
    case ftTimeStamp:
        return ectDateTime;
    default:
        return ectUnknown;
    }
}

// Integer and bigint share one name, so the type cannot be recovered from the text.
QString ColTypeName(THalvaneColType type)
{
    switch (type) {
    case ectInteger:
    case ectBigint:
        return QStringLiteral("Integer");
    case ectFloat:
        return QStringLiteral("Float");
    case ectCurrency:
        return QStringLiteral("Currency");
    case ectDate:
        return QStringLiteral("Date");
    case ectTime:
        return QStringLiteral("Time");
    case ectDateTime:
        return QStringLiteral("DateTime");
    case ectString:
        return QStringLiteral("String");
    case ectBoolean:
        return QStringLiteral("Boolean");
    case ectNumeric:
        return QStringLiteral("Numeric");
    default:
        return QStringLiteral("Unknown");
    }
}

QString SourceName(THalvaneSource kind)
{
    switch (kind) {
    case esDataSet:
        return QStringLiteral("DataSet");
    case esListView:
        return QStringLiteral("ListView");
    case esDBGrid:
        return QStringLiteral("DBGrid");
    case esStringGrid:
        return QStringLiteral("StringGrid");
    case esCustom:
        return QStringLiteral("CustomSource");
    }
    return QString();
}

// Estimates the characters needed for a number of dataSize bytes in the given format. For 4 bytes
// and "#,##0.00": floor(9.63) + 1 = 10 digits, plus 3 for the thousands marks makes 13, plus the
// point and two decimals makes 16.
int NumberWidth(int dataSize, const QString& format)
{
    // Decimal digits of 2^(8 * dataSize).
    int result = int(std::floor(8.0 * dataSize * std::log10(2.0))) + 1;
    if (format.contains(QLatin1Char(',')))
        result += result / 3;
    bool fraction = false;
    // From the first point on, each character but a comma adds one, literals included: "0.00 %"
    // adds five, for the point, two zeros, the space and the percent sign.
    for (QChar ch : format) {
        if (ch == QLatin1Char('.') && !fraction) {
            fraction = true;
            ++result;
        } else if (fraction && ch != QLatin1Char(',')) {
            ++result;
        }
    }
    return result;
}

// Returns the column's own format, or the default for its type when that is empty. Strings,
// booleans and unknown types have no default.
QString ColumnFormatOrDefault(const THalvaneColumn& column, const THalvaneFormats& formats)
{
    // An exact column has its format emptied on purpose by SetupColumn; without this test the
    // type's default would slip back in.
    if (!column.Format.isEmpty() || column.ExactValue)
        return column.Format;
    switch (column.ColType) {
    case ectInteger:
    case ectBigint:
        return formats.IntegerFormat();
    case ectFloat:
    case ectNumeric:
        return formats.FloatFormat();
    case ectCurrency:
        return formats.CurrencyFormat();
    case ectDate:
        return formats.DateFormat();
    case ectTime:
        return formats.TimeFormat();
    case ectDateTime:
        return formats.DateTimeFormat();
    default:
        return QString();
    }
}

// Tests run from the narrowest type to the widest, so their order decides the result: "42" also
// parses as a float but is reported as integer. Currency and numeric are not guessed, and text
// that fits nothing is a string.
THalvaneColType GuessColType(const QString& text, const QString& trueText, const QString& falseText)
{
    if (text.isEmpty())
        return ectString;
    // Comes before the number tests, so if the boolean texts are "1" and "0", those cells count as
    // booleans and not integers.
    if (sameText(text, trueText) || sameText(text, falseText))
        return ectBoolean;
    int32_t i32 = 0;
    if (parseInt32(text, i32))
        return ectInteger;
    int64_t i64 = 0;
    if (parseInt64(text, i64))
        return ectBigint;
    double d = 0;
    if (parseFloatText(text, d))
        return ectFloat;
    TSQLTimeStamp ts;
    if (parseDateTimeText(text, ts)) {
        // A zero time part is taken to mean that only a date was written, so a full timestamp at
        // exactly midnight is also classed as a date. When both parts are zero the date wins,
        // being tested first.
        if (ts.Time == 0)
            return ectDate;
        if (ts.Date == 0)
            return ectTime;
        return ectDateTime;
    }
    return ectString;
}

// ---------------------------------------------------------------- columns

THalvaneColumns::THalvaneColumns(THalvaneSourceAccess* access, TWidthCallback widthCallback)
    : FAccess(access), FWidthCallback(std::move(widthCallback)),
      FDefaultFormats(std::make_unique<THalvaneFormats>())
{
}

// Defined here, where THalvaneFormats is a complete type, as the unique_ptr holding the default
// formats needs for deletion.
THalvaneColumns::~THalvaneColumns() = default;

// Each column is allocated on its own, so the returned reference stays valid when later calls make
// the vector grow. Index records the position at the time of adding.
THalvaneColumn& THalvaneColumns::Add()
{
    FItems.push_back(std::make_unique<THalvaneColumn>());
    FItems.back()->Index = int(FItems.size()) - 1;
    return *FItems.back();
}

// Falls back to the formats created in the constructor, so the result is not null even when the
// settings carry none.
THalvaneFormats* THalvaneColumns::Formats() const
{
    return FSettings.Formats ? FSettings.Formats.data() : FDefaultFormats.get();
}

// Only a data set source or a database grid can lead to a data set; the other kinds give null, and
// so does a grid that is missing or unbound.
TDataSet* ExportSourceDataSet(THalvaneSource kind, TDataSet* dataSet, TExportViewSource* dbGrid)
{
    if (kind == esDataSet)
        return dataSet;
    if (kind == esDBGrid && dbGrid)
        return dbGrid->BoundDataSet();
    return nullptr;
}

// Counterpart for sources drawn as a view. A database grid has both a view and a data set, while
// data set and custom sources have no view.
TExportViewSource* ExportSourceView(THalvaneSource kind, TExportViewSource* listView, TExportViewSource* dbGrid,
                                    TExportViewSource* stringGrid)
{
    switch (kind) {
    case esListView:
        return listView;
    case esDBGrid:
        return dbGrid;
    case esStringGrid:
        return stringGrid;
    default:
        return nullptr;
    }
}

TDataSet* THalvaneColumns::SourceDataSet() const
{
    return ExportSourceDataSet(FSettings.ExportSource, FSettings.DataSet, FSettings.DBGrid);
}

TExportViewSource* THalvaneColumns::ViewSource() const
{
    return ExportSourceView(FSettings.ExportSource, FSettings.ListView, FSettings.DBGrid, FSettings.StringGrid);
}

// A source that is not set counts as zero columns, so Fill ends with an empty list instead of
// failing.
int THalvaneColumns::SourceColumnCount() const
{
    switch (FSettings.ExportSource) {
    case esDataSet:
        return FSettings.DataSet ? FSettings.DataSet->FieldCount() : 0;
    case esCustom:
        return FSettings.CustomSource ? FSettings.CustomSource->ColumnCount() : 0;
    default:
        return ViewSource() ? ViewSource()->ColumnCount() : 0;
    }
}

// Maps a source index to its field. For a data set the index is the field's position; for a
// database grid it is the grid column, whose field is then looked up by name. Text sources get
// null, and cell reading and type choice rely on that.
TField* THalvaneColumns::FieldOfSource(int sourceIndex) const
{
    if (FSettings.ExportSource == esDataSet) {
        if (!FSettings.DataSet || sourceIndex < 0 || sourceIndex >= FSettings.DataSet->FieldCount())
            return nullptr;
        return FSettings.DataSet->Field(sourceIndex);
    }
    if (FSettings.ExportSource == esDBGrid && FSettings.DBGrid && FSettings.DBGrid->BoundDataSet()) {
        if (sourceIndex < 0 || sourceIndex >= FSettings.DBGrid->ColumnCount())
            return nullptr;
        return FSettings.DBGrid->BoundDataSet()->FindField(FSettings.DBGrid->ColumnFieldName(sourceIndex));
    }
    return nullptr;
}

namespace {

// The memory dataset's own record number is no column of the source.
bool isRecIdField(const TDataSet* dataSet, const TField* field)
{
    // The cast gives null for any other kind of data set, so the test is false there and no field
    // is dropped.
    const auto* mem = qobject_cast<const TdxMemData*>(dataSet);
    return mem && field && mem->RecIdField() == field;
}

} // namespace

// Translates candidate i into a source column index, or -1 to leave it out. With a list of
// exported fields, i is a line of that list and must lie inside it; without one, i is the source
// column itself. Blobs are filtered only in the second case: a blob field named in the list is
// accepted even when allowBlobs is false.
int THalvaneColumns::FindSourceIndex(int i, bool allowBlobs) const
{
    const bool byList = !FSettings.ExportedFields.isEmpty();
    const QString line = byList ? FSettings.ExportedFields[i] : QString();
    switch (FSettings.ExportSource) {
    case esDataSet: {
        if (!FSettings.DataSet)
            return -1;
        TField* field = nullptr;
        if (!byList) {
            field = FieldOfSource(i);
            if (!field || (!allowBlobs && field->IsBlob()))
                return -1;
        } else {
            const QString name = namePart(line);
            // A line "ID=Number" is looked up as ID, and a line without an alias is looked up
            // whole.
            field = FSettings.DataSet->FindField(name.isEmpty() ? line : name);
        }
        if (!field || isRecIdField(FSettings.DataSet, field) || (FSettings.OnlyVisibleFields && !field->Visible()))
            return -1;
        return field->Index();
    }
    case esDBGrid: {
        if (!FSettings.DBGrid || !FSettings.DBGrid->BoundDataSet())
            return -1;
        if (!byList) {
            TField* field = FieldOfSource(i);
            if (!field || (!allowBlobs && field->IsBlob()) ||
                (FSettings.OnlyVisibleFields && !field->Visible()))
                return -1;
            return i;
        }
        const QString name = namePart(line);
        int found = -1;
        for (int c = 0; c < FSettings.DBGrid->ColumnCount(); ++c) {
            TField* field = FieldOfSource(c);
            if (!field)
                continue;
            // The search does not stop at a match, so when two grid columns show the same field
            // the later one is taken.
            if ((sameText(field->FieldName(), line) ||
                 (!name.isEmpty() && sameText(field->FieldName(), name))) &&
                (field->Visible() || !FSettings.OnlyVisibleFields))
                found = c;
        }
        return found;
    }
    case esListView: {
        if (!byList)
            return i;
        // List view lines are compared whole with the captions, without alias splitting. Of
        // several equal captions the last one counts.
        int found = -1;
        for (int c = 0; FSettings.ListView && c < FSettings.ListView->ColumnCount(); ++c)
            if (sameText(FSettings.ListView->ColumnCaption(c), line))
                found = c;
        return found;
    }
    case esStringGrid: {
        if (!byList)
            return i;
        // Accepts both "Field3" and plain "3" for column 3, so the names that SetupColumn gives to
        // string grid columns can be used in the list. Text that leaves no number, or a number
        // outside the grid, drops the line.
        QString number = line;
        if (line.size() >= kFieldPrefixLineLength) {
            const qsizetype at = number.indexOf(QLatin1String("Field"));
            if (at >= 0)
                number.remove(at, 5);
        }
        bool ok = false;
        const int column = number.trimmed().toInt(&ok);
        if (!ok || column < 0 || !FSettings.StringGrid || column >= FSettings.StringGrid->ColumnCount())
            return -1;
        return column;
    }
    case esCustom:
        if (!byList)
            return i;
        // The whole line is the column name here, so an equals sign has no special meaning for
        // custom sources.
        return FSettings.CustomSource ? FSettings.CustomSource->Columns().IndexOfName(line) : -1;
    }
    return -1;
}

// Reads a cell of the current row as text; a row outside the view gives an empty string.
QString THalvaneColumns::ViewText(int column) const
{
    if (FSettings.ExportSource == esListView && FSettings.ListView) {
        // The list view has no cursor, so the row is computed: record counter 2 with 5 skipped
        // records reads row 7. This is why the counter has to be reset before a scan.
        const int row = (FAccess ? FAccess->GetRecordCounter() : 0) + FSettings.SkipRecCount;
        if (row < 0 || row >= FSettings.ListView->RowCount(TExportViewSource::rsAll))
            return QString();
        return FSettings.ListView->Text(TExportViewSource::rsAll, row, column);
    }
    if (FSettings.ExportSource == esStringGrid && FSettings.StringGrid) {
        // The string grid row comes ready from the access object, so the skip count is not added
        // here.
        const int row = FAccess ? FAccess->StringGridRow() : 0;
        if (row < 0 || row >= FSettings.StringGrid->RowCount(TExportViewSource::rsAll))
            return QString();
        return FSettings.StringGrid->Text(TExportViewSource::rsAll, row, column);
    }
    return QString();
}

// Derives all properties of a column whose SourceIndex is already set. The order matters: the name
// comes first because captions, widths, formats, alignments and lengths are looked up by it, and
// the type must be known before format, alignment and length. The line argument is the column's
// line in the exported list, or -1 when there is no list.
void THalvaneColumns::SetupColumn(THalvaneColumn& column, int line)
{
    const THalvaneFormats& formats = *Formats();
    TField* field = FieldOfSource(column.SourceIndex);
    column.Field = field;
    ThvCustomColumn* custom = nullptr;
    // The index is checked before the lookup; custom stays null otherwise, and the branches below
    // then use empty or default values.
    if (FSettings.ExportSource == esCustom && FSettings.CustomSource && column.SourceIndex >= 0 &&
        column.SourceIndex < FSettings.CustomSource->ColumnCount())
        custom = FSettings.CustomSource->Columns().Items(column.SourceIndex);

    // Name: an alias "FIELD=Alias" of the column's own line names it.
    switch (FSettings.ExportSource) {
    case esDataSet:
    case esDBGrid: {
        // Since the alias becomes the column's name, other settings for this column must use the
        // alias too: with "ID=Number" a caption is searched under "Number".
        const QString alias =
            line >= 0 && line < FSettings.ExportedFields.size() ? valuePart(FSettings.ExportedFields[line]) : QString();
        column.Name = !alias.isEmpty() ? alias : (field ? field->FieldName() : QString());
        break;
    }
    case esListView:
        column.Name = FSettings.ListView ? FSettings.ListView->ColumnCaption(column.SourceIndex) : QString();
        break;
    case esStringGrid:
        column.Name = QStringLiteral("Field%1").arg(column.SourceIndex);
        break;
    case esCustom:
        column.Name = custom ? custom->ColumnName() : QString();
        break;
    }

    // Type.
    switch (FSettings.ExportSource) {
    case esDataSet:
    case esDBGrid:
        column.ColType = ColTypeOfField(field);
        column.FieldType = field ? field->DataType() : ftUnknown;
        // For decimal fields Size() holds the number of decimals, not a length in characters.
        if (field && (column.ColType == ectNumeric || field->DataType() == ftFMTBcd)) {
            column.Precision = field->Precision();
            column.Scale = field->Size();
        }
        break;
    case esListView:
        column.ColType = ectString;
        if (FSettings.AutoCalcStrType && FSettings.ListView) {
            // The first row alone decides the type. Later cells that do not fit it are not lost,
            // as GetSourceCellValue leaves text it cannot parse unchanged. An empty list view
            // yields integer.
            if (FSettings.ListView->RowCount(TExportViewSource::rsAll) > 0)
                column.ColType = GuessColType(
                    FSettings.ListView->Text(TExportViewSource::rsAll, 0, column.SourceIndex),
                    formats.BooleanTrue(), formats.BooleanFalse());
            else
                column.ColType = ectInteger;
        }
        break;
    case esStringGrid:
        column.ColType = ectString;
        // The sample is the row the access object stands on while Fill runs.
        if (FSettings.AutoCalcStrType)
            column.ColType =
                GuessColType(ViewText(column.SourceIndex), formats.BooleanTrue(), formats.BooleanFalse());
        break;
    case esCustom:
        column.ColType = custom ? custom->ColumnType() : ectString;
        break;
    }

    // Caption.
    QString caption;
    // A found entry wins even when empty, which allows a column with no caption.
    if (FindNameValue(FSettings.Captions, column.Name, caption)) {
        column.Caption = caption;
    } else {
        switch (FSettings.ExportSource) {
        case esDataSet:
            column.Caption = field ? field->DisplayLabel() : QString();
            break;
        case esListView:
        case esDBGrid:
            column.Caption = ViewSource() ? ViewSource()->ColumnCaption(column.SourceIndex) : QString();
            break;
        case esStringGrid:
            // A negative caption row means the grid has no captions, and column 3 is then called
            // "ColNo_3". A row past the end gives an empty caption.
            if (FSettings.CaptionRow < 0 || !FSettings.StringGrid ||
                FSettings.CaptionRow >= FSettings.StringGrid->RowCount(TExportViewSource::rsAll))
                column.Caption = FSettings.CaptionRow < 0 ? QStringLiteral("ColNo_%1").arg(column.SourceIndex)
                                                 : QString();
            else
                column.Caption =
                    FSettings.StringGrid->Text(TExportViewSource::rsAll, FSettings.CaptionRow, column.SourceIndex);
            break;
        case esCustom:
            column.Caption = custom ? custom->Caption() : QString();
            break;
        }
    }

    // Width in characters.
    QString width;
    // An explicit width goes before everything else, and AutoCalcWidths leaves such a column
    // alone. Text that is not a number gives 0.
    if (FindNameValue(FSettings.ColumnsWidth, column.Name, width)) {
        column.Width = width.trimmed().toInt();
    } else if (FSettings.AutoCalcColWidth) {
        // Measuring only ever enlarges a width, so it has to start from zero.
        column.Width = 0;
    } else {
        switch (FSettings.ExportSource) {
        case esDataSet:
            if (field) {
                column.Width = field->DisplayWidth();
                const TFieldType t = field->DataType();
                // For these types the display width is replaced by one computed from the byte size
                // and format: a 4-byte integer with "#,##0" gets 10 + 3 = 13.
                if (t == ftSmallint || t == ftInteger || t == ftLargeint)
                    column.Width = NumberWidth(field->DataSize(), formats.IntegerFormat());
                else if (t == ftFloat)
                    column.Width = NumberWidth(field->DataSize(), formats.FloatFormat());
                column.Width = std::min(column.Width, kMaxDataSetWidth);
            }
            break;
        case esListView:
            column.Width = FSettings.ListView ? FSettings.ListView->ColumnPixelWidth(column.SourceIndex) /
                                           kListViewCharPixels
                                     : 0;
            break;
        case esDBGrid:
        case esStringGrid:
            // The lower bound of 1 prevents a division by zero when the view reports no character
            // width.
            if (TExportViewSource* v = ViewSource())
                column.Width = v->ColumnPixelWidth(column.SourceIndex) /
                               std::max(1, v->CharPixelWidth());
            break;
        case esCustom:
            column.Width = custom ? custom->Width() : 0;
            break;
        }
    }

    // Format.
    switch (column.ColType) {
    case ectInteger:
    case ectBigint:
        column.Format = formats.IntegerFormat();
        break;
    case ectFloat:
    case ectNumeric:
        column.Format = formats.FloatFormat();
        break;
    case ectCurrency:
        column.Format = formats.CurrencyFormat();
        break;
    case ectDate:
        column.Format = formats.DateFormat();
        break;
    case ectTime:
        column.Format = formats.TimeFormat();
        break;
    case ectDateTime:
        column.Format = formats.DateTimeFormat();
        break;
    default:
        column.Format.clear();
    }
    // A user format replaces the type's default and also switches exact output off for this
    // column. Only without one may the formats ask for exact values, which are marked by the flag
    // together with an empty format.
    QString userFormat;
    column.ExactValue = false;
    if (FindNameValue(FSettings.UserFormats, column.Name, userFormat)) {
        column.Format = userFormat;
    } else if (formats.WritesExact(column.ColType)) {
        column.Format.clear();
        column.ExactValue = true;
    }

    // Alignment.
    column.Align = ecaLeft;
    // Without this flag all columns stay left-aligned, numbers included. With it, columns missing
    // from the list are aligned by type.
    if (FSettings.HasColumnsAlign) {
        QString align;
        if (FindNameValue(FSettings.ColumnsAlign, column.Name, align)) {
            // Only the first letter counts, in either case: "c" and "Center" both centre, and text
            // starting with neither C nor R means left.
            const QString upper = align.trimmed().toUpper();
            column.Align = upper.startsWith(QLatin1Char('C'))   ? ecaCenter
                           : upper.startsWith(QLatin1Char('R')) ? ecaRight
                                                                : ecaLeft;
        } else {
            switch (column.ColType) {
            case ectInteger:
            case ectBigint:
            case ectFloat:
            case ectCurrency:
            case ectNumeric:
                column.Align = ecaRight;
                break;
            case ectBoolean:
                column.Align = ecaCenter;
                break;
            default:
                break;
            }
        }
    }

    column.IsString = column.ColType == ectString;
    column.Length = 0;
    // Length applies to string columns only and stays 0 for the rest.
    if (column.IsString) {
        switch (FSettings.ExportSource) {
        case esListView:
        case esStringGrid: {
            QString length;
            if (FindNameValue(FSettings.ColumnsLength, column.Name, length)) {
                bool ok = false;
                const int n = length.trimmed().toInt(&ok);
                // A readable number is taken as given, even above the usual limit; only unreadable
                // text falls back to it.
                column.Length = ok ? n : kMaxStringLength;
            } else {
                column.Length = kMaxStringLength;
            }
            break;
        }
        case esDataSet:
            column.Length = field ? field->Size() : 0;
            break;
        case esDBGrid:
            column.Length = field ? std::min(field->Size(), kMaxStringLength) : 0;
            break;
        case esCustom:
            column.Length = custom ? std::min(custom->Size(), kMaxStringLength) : 0;
            break;
        }
    }
    column.IsNumeric = column.ColType == ectInteger || column.ColType == ectBigint ||
                       column.ColType == ectFloat || column.ColType == ectCurrency ||
                       column.ColType == ectNumeric;
    column.IsBlob = field && field->IsBlob();
    column.IsMemo = field && IsMemoFieldType(field->DataType());
}

// Rebuilds the list from fresh settings and needs an access object. The settings are copied first,
// since the candidate count and the lookups below read them.
void THalvaneColumns::Fill(bool allowBlobs)
{
    FSettings = FAccess->ColumnSettings();
    Clear();
    const int candidates =
        FSettings.ExportedFields.isEmpty() ? SourceColumnCount() : int(FSettings.ExportedFields.size());
    std::vector<int> lines;
    for (int i = 0; i < candidates; ++i) {
        const int index = FindSourceIndex(i, allowBlobs);
        if (index == -1)
            continue;
        Add().SourceIndex = index;
        lines.push_back(FSettings.ExportedFields.isEmpty() ? -1 : i);
    }
    for (int i = 0; i < Count(); ++i)
        SetupColumn(Items(i), lines[size_t(i)]);
}

// Compares upper-cased names by locale rules and returns the first match, or -1.
int THalvaneColumns::IndexOfName(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (QString::localeAwareCompare(FItems[i]->Name.toUpper(), name.toUpper()) == 0)
            return int(i);
    return -1;
}

void THalvaneColumns::ClearTags()
{
    for (auto& c : FItems)
        c->Tag = 0;
}

bool THalvaneColumns::HasBlob() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& c) { return c->IsBlob; });
}

// Columns of text sources have no field and therefore report false, even for an empty cell.
bool THalvaneColumns::IsNull(int i) const
{
    const TField* field = Items(i).Field;
    return field && field->IsNull();
}

// Text sources give an empty string here, and their cells are read through GetSourceCellValue. A
// data set column without a field gives an invalid value.
QVariant THalvaneColumns::GetValue(int i) const
{
    const TField* field = Items(i).Field;
    if (FSettings.ExportSource != esDataSet && FSettings.ExportSource != esDBGrid)
        return QString();
    return field ? field->Value() : QVariant();
}

// Widens columns to their longest exported text by reading the records that the export itself
// would cover. Widths grow from their present value and are not reset here.
void THalvaneColumns::AutoCalcWidths(bool withCaptions)
{
    // Marks the columns without an explicit width; the others are skipped for captions and cells
    // alike.
    std::vector<bool> measured(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i) {
        QString unused;
        measured[i] = !FindNameValue(FSettings.ColumnsWidth, FItems[i]->Name, unused);
        if (withCaptions && measured[i])
            FItems[i]->Width = std::max(FItems[i]->Width, int(FItems[i]->Caption.size()));
    }
    if (!FAccess)
        return;
    QVariant position = FAccess->GetSourcePosition();
    // Restores the source position on each way out of the function, including the early return and
    // an exception. Errors from the jump back are swallowed, because an exception leaving a
    // destructor would end the program, and the saved position is released even then.
    struct TRelease {
        THalvaneSourceAccess* Access;
        QVariant& Position;
        ~TRelease()
        {
            try {
                Access->GotoSourcePosition(Position);
            } catch (...) {
            }
            Access->FreeSourcePosition(Position);
        }
    } release{FAccess, position};
    FAccess->GoToFirstRow();
    if (FAccess->IsSourceEmpty())
        return;
    // Steps over the records the settings skip, stopping early if the source is shorter.
    for (int i = 0; i < FSettings.SkipRecCount && !FAccess->EndOfSource(); ++i)
        FAccess->NextRow();
    // The cells of list views are read by the counter, as in the run.
    FAccess->SetRecordCounter(0);
    FScanCounter = 0;
    // A record limit of 0 means no limit.
    while (!FAccess->EndOfSource() && (FSettings.ExportRecCount == 0 || FScanCounter < FSettings.ExportRecCount)) {
        for (size_t i = 0; i < FItems.size(); ++i) {
            if (!measured[i])
                continue;
            QString text;
            QVariant data;
            GetSourceCellValue(int(i), text, data);
            // The callback may lengthen the text, for example by escaping, so the width is taken
            // from its result and not from the raw cell.
            const QString escaped = FWidthCallback ? FWidthCallback(text) : text;
            FItems[i]->Width = std::max(FItems[i]->Width, int(escaped.size()));
        }
        FAccess->NextRow();
        ++FScanCounter;
        FAccess->FetchedRecord(FScanCounter);
        QThread::yieldCurrentThread();
    }
}

// Fills both outputs for one cell of the current row: the text to write and the typed value behind
// it. Data is left invalid when the cell is NULL, has no field, or holds text that does not parse
// as the column's type.
void THalvaneColumns::GetSourceCellValue(int i, QString& text, QVariant& data) const
{
    const THalvaneColumn& column = Items(i);
    const THalvaneFormats& formats = *Formats();
    text.clear();
    data = QVariant();
    if (FSettings.ExportSource == esDataSet || FSettings.ExportSource == esDBGrid) {
        const TField* field = column.Field;
        if (!field)
            return;
        // The value is read once; NULL is an invalid value.
        data = field->Value();
        if (!data.isValid()) {
            text = formats.NULLString();
            return;
        }
        // Both modes bypass the column format and write the value through the exact-text routine.
        if (formats.KeepOriginalFormat() || column.ExactValue) {
            text = HvExactText(data, field->DataType(), formats);
            return;
        }
        const QString f = ColumnFormatOrDefault(column, formats);
        switch (field->DataType()) {
        case ftString:
        case ftMemo:
        case ftFmtMemo:
        case ftFixedChar:
        case ftWideMemo:
        case ftWideString:
        case ftFixedWideChar:
            // The value already read is used when it has the expected type, and the field is asked
            // again only when it does not. The cases below follow the same pattern.
            text = data.typeId() == QMetaType::QString ? data.toString() : field->AsWideString();
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint: {
            bool ok = false;
            const qlonglong v = data.toLongLong(&ok);
            text = HvFormatInt64(f, ok ? v : field->AsLargeInt(), formats);
            break;
        }
        case ftBoolean:
            text = (data.typeId() == QMetaType::Bool ? data.toBool() : field->AsBoolean())
                       ? formats.BooleanTrue()
                       : formats.BooleanFalse();
            break;
        case ftFloat:
        case ftCurrency:
            text = HvFormatFloat(
                f, data.typeId() == QMetaType::Double ? data.toDouble() : field->AsFloat(), formats);
            break;
        case ftBCD:
        case ftFMTBcd: {
            // Formats the decimal itself where possible: a double carries only about 15 to 17
            // significant digits, so a 20-digit amount would lose its last ones.
            const TDecimal d = data.value<TDecimal>();
            text = d.IsValid() ? HvFormatDecimal(f, d, formats)
                               : HvFormatFloat(f, field->AsFloat(), formats);
            break;
        }
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            text = HvFormatDateTime(f,
                                    data.typeId() == qMetaTypeId<TSQLTimeStamp>()
                                        ? data.value<TSQLTimeStamp>()
                                        : field->AsTimeStamp(),
                                    formats);
            break;
        default:
            // A binary BLOB as Base64 of its bytes, as the data formats write it: no
            // document can hold a NUL or a byte that is no character.
            if (data.typeId() == QMetaType::QByteArray && !IsTextBlobFieldType(field->DataType()))
                text = QString::fromLatin1(data.toByteArray().toBase64());
            else
                text = field->Text(formats.FieldFormatSettings());
            break;
        }
        return;
    }

    // Text sources.
    if (FSettings.ExportSource == esCustom) {
        if (FSettings.CustomSource && column.SourceIndex >= 0 &&
            column.SourceIndex < FSettings.CustomSource->ColumnCount())
            text = FSettings.CustomSource->Columns().Items(column.SourceIndex)->GetValueText();
    } else {
        text = ViewText(column.SourceIndex);
    }
    // From here on the text is parsed by the column's type. A successful parse sets data and may
    // reformat the text; a failed one leaves the source text as it is.
    const QString f = ColumnFormatOrDefault(column, formats);
    const bool keep = formats.KeepOriginalFormat();
    const bool exact = column.ExactValue;
    switch (column.ColType) {
    case ectInteger: {
        int32_t v = 0;
        // With the original format kept, only data changes: " 42 " stays as written while data
        // becomes 42.
        if (parseInt32(text, v)) {
            data = int(v);
            if (!keep)
                text = HvFormatInt64(f, v, formats);
        }
        break;
    }
    case ectBigint: {
        int64_t v = 0;
        if (parseInt64(text, v)) {
            data = qlonglong(v);
            if (!keep)
                text = HvFormatInt64(f, v, formats);
        }
        break;
    }
    // Text sources carry all three types as a double, so numeric columns have no separate decimal
    // path here.
    case ectFloat:
    case ectNumeric:
    case ectCurrency: {
        double v = 0;
        if (parseFloatText(text, v)) {
            data = v;
            if (!keep)
                text = HvFormatFloat(f, v, formats);
        }
        break;
    }
    case ectDate:
    case ectTime:
    case ectDateTime: {
        TSQLTimeStamp ts;
        if (parseDateTimeText(text, ts)) {
            data = QVariant::fromValue(ts);
            // Exact output goes before keeping the original: such a date is rewritten in ISO form
            // even when the original format is to be kept.
            if (exact)
                text = HvIsoDateTime(ts, column.ColType);
            else if (!keep)
                text = HvFormatDateTime(f, ts, formats);
        }
        break;
    }
    case ectString:
        data = text;
        break;
    // Boolean and unknown columns pass their text through, and data stays invalid.
    default:
        break;
    }
}

// ---------------------------------------------------------------- row

THalvaneCol* THalvaneRow::AddCol(const QString& name, int columnIndex)
{
    // The row owns the cell, and the returned pointer stays valid while other cells are added,
    // until this one is deleted or the row is cleared.
    auto col = std::make_unique<THalvaneCol>();
    col->Name = name.trimmed();
    col->ColumnIndex = columnIndex;
    // The cell points back to this row, so the row must stay at its address as long as the cell is
    // in use.
    col->Row = this;
    FItems.push_back(std::move(col));
    return FItems.back().get();
}

// The position must exist. Later cells move down by one, and pointers to the removed cell become
// invalid.
void THalvaneRow::Delete(int i)
{
    FItems.erase(FItems.begin() + i);
}

// Removes the cells from last to first, an order that clearing the vector in one call does not
// promise.
void THalvaneRow::Clear()
{
    while (!FItems.empty())
        FItems.pop_back();
}

// Stores the name in upper case, matching the key that SetValue builds. The position refers to the
// cell order, and entries stay unsorted until SortIndex runs.
void THalvaneRow::AddIndex(const QString& name, int position)
{
    FIndex.emplace_back(name.toUpper(), position);
}

// Must run after the last AddIndex and before the first SetValue, whose binary search depends on
// the order.
void THalvaneRow::SortIndex()
{
    // Stable: of two columns with one name the first is found.
    std::stable_sort(FIndex.begin(), FIndex.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Sets text and value of the cell with this name, ignoring case. Names without an entry are passed
// over silently, so a caller may offer columns that the row does not show.
void THalvaneRow::SetValue(const QString& name, const QString& text, const QVariant& data)
{
    const QString key = name.toUpper();
    const auto it = std::lower_bound(FIndex.begin(), FIndex.end(), key,
                                     [](const auto& entry, const QString& k) { return entry.first < k; });
    // The search returns the place where the key would be inserted, so the entry found there may
    // have another name and has to be compared.
    if (it == FIndex.end() || it->first != key)
        return;
    const int position = it->second;
    // An entry whose position matches no cell is treated like an unknown name.
    if (position < 0 || position >= Count())
        return;
    FItems[size_t(position)]->Value = text;
    FItems[size_t(position)]->Data = data;
}

} // namespace harlock
