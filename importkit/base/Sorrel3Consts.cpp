/*
 * Holds the import pack's built-in texts and hands them out by id in the program's language. The
 * id is searched in a table, the row's name and English text go to LocalizeString, and the result
 * is cut to a fixed length. SorrelFormatStr builds on the same lookup and then fills in the
 * arguments.
 */
#include "importkit/base/Sorrel3Consts.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/DelphiFormat.h"

namespace harlock {

namespace {

constexpr int kLoadBufferChars = 1024;

// Name is the key given to the language lookup and Text its fallback, so changing a Name cuts the
// row off from translations stored under it.
struct TSorrelString {
    int Id;
    const char* Name;
    const char* Text;
};

// An id without a row here loads as an empty text. The placeholders must follow the order in which
// callers pass their arguments: SQI_NotValidValue takes the value first and the type's name
// second.
const TSorrelString kStrings[] = {
    {SQI_DataSetNotDefined, "SQI_DataSetNotDefined", "DataSet is not defined"},
    {SQI_UnknownFieldType, "SQI_UnknownFieldType", "Unknown field type"},
    {SQI_WrongDateFormat, "SQI_WrongDateFormat", "Wrong date format \"%s\""},
    {SQI_GridCaptionRowGreater, "SQI_GridCaptionRowGreater",
     "GridCaptionRow cannot be greater than GridStartRow"},
    {SQI_DBGridNotDefined, "SQI_DBGridNotDefined", "DBGrid is not defined"},
    {SQI_ListViewNotDefined, "SQI_ListViewNotDefined", "ListView is not defined"},
    {SQI_StringGridNotDefined, "SQI_StringGridNotDefined", "StrinGrid is not defined"},
    {SQI_FileNameNotDefined, "SQI_FileNameNotDefined", "File name is not specified"},
    {SQI_FileNotExists, "SQI_FileNotExists", "File %s does not exist"},
    {SQI_MapIsEmpty, "SQI_MapIsEmpty", "Map is empty"},
    {SQI_MissingMapDefinition, "SQI_MissingMapDefinition", "Missing definition of map"},
    {SQI_ColumnNotFound, "SQI_ColumnNotFound",
     "Column %s is defined in the MAP is not found in the import destination"},
    {SQI_KeyColumnsNotDefined, "SQI_KeyColumnsNotDefined", "Key columns are not defined"},
    {SQI_KeyColumnNotFound, "SQI_KeyColumnNotFound",
     "Key column %s is not found in the import destination"},
    {SQI_Loading, "SQI_Loading", "Loading..."},
    {SQI_BooleanTrue, "SQI_BooleanTrue", "True"},
    {SQI_BooleanFalse, "SQI_BooleanFalse", "False"},
    {SQI_NullValue, "SQI_NullValue", "Null"},
    {SQI_ImportStarted, "SQI_ImportStarted", "%s - Import process started"},
    {SQI_ImportFinished, "SQI_ImportFinished", "%s - Import process finished"},
    {SQI_ErrorsFound, "SQI_ErrorsFound", "%d error(s) found"},
    {SQI_NoErrorFound, "SQI_NoErrorFound", "No error found"},
    {SQI_NotAnImportLog, "SQI_NotAnImportLog", "The error log %s is not an import log"},
    {SQI_LineError, "SQI_LineError", "%s - Line %d: %s"},
    {SQI_MapValueNotValid, "SQI_MapValueNotValid", "Map value %s is not valid"},
    {SQI_NotBooleanValue, "SQI_NotBooleanValue", "The value \"%s\" is not a boolean value"},
    {SQI_NotValidValue, "SQI_NotValidValue", "\"%s\" is not valid %s value."},
    {SQI_IntegerName, "SQI_IntegerName", "integer"},
    {SQI_EncodingNotSupported, "SQI_EncodingNotSupported", "The encoding %s is not supported"},
};

} // namespace

TSorrelLocale& TSorrelLocale::Instance()
{
    // Built on the first call; the language makes this initialization happen once even with
    // several threads.
    static TSorrelLocale instance;
    return instance;
}

QString TSorrelLocale::LoadStr(int id) const
{
    for (const TSorrelString& entry : kStrings)
        if (entry.Id == id)
            return LocalizeString(QString::fromLatin1(entry.Name), QString::fromUtf8(entry.Text))
                .left(kLoadBufferChars - 1);
    return QString();
}

QString SorrelLoadStr(int id)
{
    return TSorrelLocale::Instance().LoadStr(id);
}

QString SorrelFormatStr(int id, const QVariantList& args)
{
    const QString text = SorrelLoadStr(id);
    // Messages are often built while an error is being reported, so a translation with unfit
    // placeholders must not replace that error by one of its own.
    try {
        return FormatString(text, args);
    } catch (const Exception&) {
        return text;
    }
}

} // namespace harlock
