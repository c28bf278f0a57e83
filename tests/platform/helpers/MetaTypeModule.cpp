// A library for the plug-in loader's tests: on request it registers a type of its own with
// Qt's meta-type registry, from a description in its own data.
#include <QMetaType>

namespace metatypemodule {
struct TRecord {
    int Value = 0;
};
} // namespace metatypemodule

extern "C" __attribute__((visibility("default"))) int module_register_type()
{
    return QMetaType::fromType<metatypemodule::TRecord>().id();
}
