/*
 * Looks up the export pack's message texts by id and lets one process-wide hook replace them.
 * LoadMessage asks the hook first and falls back to the built-in table; FormatMessage builds on it
 * and fills in one argument. The hook is shared state behind a mutex, so one thread can install it
 * while another loads texts.
 */
#include "exportkit/Halvane4Messages.h"

#include "foundation/util/DelphiFormat.h"

namespace harlock {

namespace {

constexpr int kMessageBufferChars = 1024;

struct TMessageEntry {
    int Id;
    const char* Text;
};

// LoadMessage searches from the top and takes the first entry whose id matches, so the order is
// free as long as an id appears once. An entry with a %s is meant for FormatMessage; LoadMessage
// hands the placeholder back as it stands.
const TMessageEntry kMessages[] = {
    {sHVM_ExportSourceNotAssigned, "Export source (%s) is not assigned"},
    {sHVM_DefineSheetError, "Sheet %s define with error: %s"},
    {sHVM_ExportSourceNotActive, "Export source (%s) is closed"},
    {sHVM_ExportSourceEmpty, "Export source (%s) is empty"},
    {sHVM_AllowedExportsEmpty, "Property Allowed cannot be empty"},
    {sHVM_StopExportCaption, "Are you sure?"},
    {sHVM_StopExportConfirm, "Do you want to abort export?"},
    {sHVM_NewFormatValue, "New format value"},
    {sHVM_EnterValue, "Enter Value:"},
    {sHVM_FileNotPresent, "Result file name not present"},
    {sHVM_ExportAccessOleError, "You need install and register the MS Access application"},
    {sHVM_DirNotFound, "Directory \"%s\" not found and cannot be created"},
    {sHVM_BorderStyleNone, "None"},
    {sHVM_DefaultSheetName, "Sheet1"},
    {sHVM_DefaultTableName, "Table1"},
    {sHVM_XlsTooManyRows,
     "Export is aborted. The number of lines in the Excel sheet cannot exceed 65536."},
    {sHVM_XlsxTooManyRows,
     "Export is aborted. The number of lines in the XLSX sheet cannot exceed 1048576."},
    {sHVM_AccessCreateError, "The error while creating Access database. Probably the data "
                             "provider is not installed."},
    {sHVM_XlsTooManyColumns,
     "Export is aborted. The number of columns in the Excel sheet cannot exceed 255."},
};

} // namespace

THalvaneLocale& THalvaneLocale::Instance()
{
    static THalvaneLocale instance;
    return instance;
}

void THalvaneLocale::SetOnGetMessage(TGetMessageEvent hook)
{
    std::lock_guard<std::mutex> guard(FLock);
    FOnGetMessage = std::move(hook);
}

THalvaneLocale::TGetMessageEvent THalvaneLocale::OnGetMessage() const
{
    std::lock_guard<std::mutex> guard(FLock);
    // Returns a copy, so LoadMessage runs the hook after the lock is released; a hook that itself
    // calls SetOnGetMessage would otherwise block on FLock.
    return FOnGetMessage;
}

QString LoadMessage(int id)
{
    if (const auto hook = THalvaneLocale::Instance().OnGetMessage()) {
        QString text;
        hook(id, text);
        if (!text.isEmpty())
            return text;
    }
    for (const TMessageEntry& entry : kMessages)
        if (entry.Id == id)
            return QString::fromUtf8(entry.Text).left(kMessageBufferChars - 1);
    return QString();
}

QString FormatMessage(int id, const QString& arg)
{
    const QString text = LoadMessage(id);
    try {
        return FormatString(text, {arg});
    } catch (const Exception&) {
        // A hook's text that does not take the argument is shown as it stands.
        return text;
    }
}

} // namespace harlock
