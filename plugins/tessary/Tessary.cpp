// The exports of the test-data generator plug-in.
#include "platform/PluginApi.h"
#include "plugins/tessary/PluginF.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

using namespace harlock;

// The header's layout, checked again in the module's own compilation.
static_assert(sizeof(TPluginHostApi) == 328 && sizeof(TPluginInfo) == 64 &&
                  sizeof(TPluginFieldInfo) == 112,
              "plug-in records");

PLUGIN_EXPORT void get_plugin_info(TPluginInfo* info)
{
    if (!info)
        return;
    info->AbiVersion = PLUGIN_ABI_VERSION;
    info->PluginName = "Data Generator";
    info->Description =
        "Data Generator plugin allows you to generate and insert test data into tables.";
    info->MenuCaption = "&Data Generator";
    info->PlaceOnToolbar = 1;
    info->UnloadAfterExecute = 1;
}

PLUGIN_EXPORT void plugin_execute(const TPluginCallContext* context, const TPluginHostApi* host)
{
    // A host of the first release ends its block before the current-database routine; the
    // routines it lacks stay NULL in the copy.
    constexpr size_t firstRelease = offsetof(TPluginHostApi, HostGetCurrentDatabase);
    if (!host || host->AbiVersion != PLUGIN_ABI_VERSION || host->Size < firstRelease)
        return;
    TPluginHostApi api{};
    std::memcpy(&api, host, std::min<size_t>(host->Size, sizeof(TPluginHostApi)));
    api.Size = uint32_t(std::min<size_t>(host->Size, sizeof(TPluginHostApi)));
    QWidget* owner = context && context->OwnerForm ? static_cast<QWidget*>(context->OwnerForm)
                                                   : QApplication::activeWindow();
    // The form and its progress window are gone when this returns: the host may unmap
    // the module right after. Nothing is thrown across the C boundary.
    try {
        const std::unique_ptr<TPluginForm> form = std::make_unique<TPluginForm>(api, owner);
        form->exec();
    } catch (const std::exception& e) {
        if (api.HostShowErrorBox)
            api.HostShowErrorBox(e.what());
    } catch (...) {
    }
}

PLUGIN_EXPORT void plugin_options_execute(const TPluginHostApi* host)
{
    (void)host;
}

PLUGIN_EXPORT const uint8_t* plugin_image(int64_t* length)
{
    static QByteArray png;
    if (png.isEmpty()) {
        QFile file(QString::fromUtf8(":/tessary/Tessary.png"));
        if (file.open(QIODevice::ReadOnly))
            png = file.readAll();
    }
    if (length)
        *length = png.size();
    return png.isEmpty() ? nullptr : reinterpret_cast<const uint8_t*>(png.constData());
}
