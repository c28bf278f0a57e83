// Pins the font resolution and font set before the test application starts, so sizes
// and pictures do not depend on the machine.
#include "widgets/core/Controls.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

const bool kPinned = [] {
    qputenv("QT_FONT_DPI", "96");
    return true;
}();

class ControlLayerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { harlock::InitControlLayer(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ControlLayerEnvironment);

} // namespace
