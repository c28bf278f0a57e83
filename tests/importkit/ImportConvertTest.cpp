#include "importkit/base/Sorrel3Consts.h"
#include "importkit/base/Sorrel3Formats.h"
#include "importkit/base/Sorrel3Utils.h"

#include "foundation/charsets/Charsets.h"
#include "platform/db/DBTypes.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(ImportStrings, TextsComeFromTheTable)
{
    EXPECT_EQ(SorrelLoadStr(SQI_StringGridNotDefined), QStringLiteral("StrinGrid is not defined"));
    EXPECT_EQ(SorrelFormatStr(SQI_LineError, {QStringLiteral("10:00:00:000"), 7, QStringLiteral("x")}),
              QStringLiteral("10:00:00:000 - Line 7: x"));
    EXPECT_EQ(SorrelLoadStr(41999), QString());
}

} // namespace
} // namespace harlock
