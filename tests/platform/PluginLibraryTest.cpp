// Unloading a plug-in library: one that left a type of its own in Qt's meta-type registry
// stays mapped.
#include "platform/PluginLibrary.h"

#include <QFile>
#include <QMetaType>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace harlock;

namespace {

const QString kModule = QStringLiteral(HARLOCK_METATYPE_MODULE);

bool Mapped()
{
    // RTLD_NOLOAD answers a handle just when the library is already in the process. That handle
    // counts as one more reference, so it is closed at once, or the question itself would keep the
    // library mapped.
    void* handle = dlopen(QFile::encodeName(kModule).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

TEST(PluginLibrary, StaysMappedOnceQtsRegistryHoldsATypeDescribedInIt)
{
    {
        // This round must come first: once the type is registered below, the library stays mapped
        // and could no longer show a real unload.
        TPluginLibrary library;
        ASSERT_TRUE(library.Load(kModule)) << library.ErrorString().toStdString();
        EXPECT_TRUE(Mapped());
        library.Unload();
        EXPECT_FALSE(Mapped()) << "a library that registered nothing is unmapped";
    }
    // Kept across both runs: the second load registers the same type again and must get the number
    // of the first.
    int id = 0;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TPluginLibrary library;
        ASSERT_TRUE(library.Load(kModule)) << library.ErrorString().toStdString();
        auto registerType = library.ResolveAs<int (*)()>("module_register_type");
        ASSERT_NE(registerType, nullptr);
        const int registered = registerType();
        if (run == 0)
            id = registered;
        EXPECT_EQ(registered, id) << "the type keeps its number";
        library.Unload();
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_TRUE(Mapped()) << "the registry's description of the type lies in the library";
        // Reads the description, which faults once the library is unmapped.
        EXPECT_STREQ(QMetaType(id).name(), "metatypemodule::TRecord");
    }
}
