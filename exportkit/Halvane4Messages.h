#pragma once

#include "foundation/util/Exception.h"

#include <QString>

#include <functional>
#include <mutex>

namespace harlock {

// Message ids of the export pack's table.
enum THalvaneMessageId : int {
    sHVM_ExportSourceNotAssigned = 34014,
    sHVM_DefineSheetError = 34015,
    sHVM_ExportSourceNotActive = 34016,
    sHVM_ExportSourceEmpty = 34017,
    sHVM_AllowedExportsEmpty = 34018,
    sHVM_StopExportCaption = 34019,
    sHVM_StopExportConfirm = 34020,
    sHVM_NewFormatValue = 34021,
    sHVM_EnterValue = 34022,
    sHVM_FileNotPresent = 34023,
    sHVM_ExportAccessOleError = 34024,
    sHVM_DirNotFound = 34025,
    sHVM_BorderStyleNone = 34272,
    sHVM_DefaultSheetName = 34610,
    sHVM_DefaultTableName = 34656,
    sHVM_XlsTooManyRows = 34822,
    sHVM_XlsxTooManyRows = 34823,
    sHVM_AccessCreateError = 34903,
    sHVM_XlsTooManyColumns = 35001,
};

// Export failures: the message comes from the pack's table.
class EHalvaneError : public Exception {
public:
    using Exception::Exception;
};

// The pack's message hook, one per process. The export wizard installs its hook
// before a run; the hook may be called from the worker that runs the export.
class THalvaneLocale {
public:
    using TGetMessageEvent = std::function<void(int id, QString& text)>;

    static THalvaneLocale& Instance();

    void SetOnGetMessage(TGetMessageEvent hook);
    TGetMessageEvent OnGetMessage() const;

private:
    THalvaneLocale() = default;
    mutable std::mutex FLock;
    TGetMessageEvent FOnGetMessage;
};

// The hook's answer when it gives a text, else the built-in entry (empty for an
// unknown id). Texts longer than 1023 characters are cut.
QString LoadMessage(int id);
// LoadMessage with its "%s" arguments filled in.
QString FormatMessage(int id, const QString& arg);

} // namespace harlock
