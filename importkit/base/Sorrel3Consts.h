#pragma once

#include "foundation/util/Exception.h"

#include <QString>
#include <QVariantList>

namespace harlock {

// Ids of the import pack's texts (block 42000-44290).
enum TSorrelStringId : int {
    SQI_DataSetNotDefined = 42000,
    SQI_UnknownFieldType = 42003,
    SQI_WrongDateFormat = 42004,
    SQI_GridCaptionRowGreater = 42006,
    SQI_DBGridNotDefined = 42010,
    SQI_ListViewNotDefined = 42020,
    SQI_StringGridNotDefined = 42030,
    SQI_FileNameNotDefined = 42050,
    SQI_FileNotExists = 42060,
    SQI_MapIsEmpty = 42070,
    SQI_MissingMapDefinition = 42090,
    SQI_ColumnNotFound = 42100,
    SQI_KeyColumnsNotDefined = 42140,
    SQI_KeyColumnNotFound = 42150,
    SQI_Loading = 42270,
    SQI_BooleanTrue = 42280,
    SQI_BooleanFalse = 42290,
    SQI_NullValue = 42300,
    SQI_ImportStarted = 42840,
    SQI_ImportFinished = 42850,
    SQI_ErrorsFound = 42860,
    SQI_NoErrorFound = 42870,
    SQI_NotAnImportLog = 42880,
    SQI_LineError = 44140,
    SQI_MapValueNotValid = 44223,
    SQI_NotBooleanValue = 44224,
    SQI_NotValidValue = 44225,
    SQI_IntegerName = 44226,
    SQI_EncodingNotSupported = 44227,
};

// Invalid settings of an import component.
class ESorrelError : public Exception {
public:
    using Exception::Exception;
};

// The pack's texts, one instance per process.
class TSorrelLocale {
public:
    static TSorrelLocale& Instance();
    // The text of the id through the program's language lookup (the built-in text when
    // no language file gives one; empty for an unknown id), cut to 1023 characters.
    QString LoadStr(int id) const;

private:
    TSorrelLocale() = default;
};

QString SorrelLoadStr(int id);
// The text with its "%s"/"%d" arguments filled in; the text as it stands when a
// translation does not take them.
QString SorrelFormatStr(int id, const QVariantList& args);

} // namespace harlock
