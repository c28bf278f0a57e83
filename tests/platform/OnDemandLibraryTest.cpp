// A library opened by its SONAME on first use: entries bound by name, what is missing told.
#include "platform/OnDemandLibrary.h"

#include <gtest/gtest.h>

using namespace harlock;

TEST(OnDemandLibrary, BindsEntriesAndTellsWhatIsMissing)
{
    struct TCase {
        const char* Library;
        const char* Entry;
        bool Bound;
        const char* ErrorHolds; // nullptr: no error
    };
    // One case binds, one finds the library but not the entry, one finds no library; the error has
    // to name the part that was missing.
    const TCase cases[] = {
        {"libm.so.6", "cos", true, nullptr},
        {"libm.so.6", "harlock_no_such_entry", false, "harlock_no_such_entry"},
        {"libharlock-no-such-library.so.1", "cos", false, "libharlock-no-such-library.so.1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Library) + " " + c.Entry);
        TOnDemandLibrary library(c.Library);
        // Starts null, so that a pointer set afterwards is the work of Bind.
        double (*entry)(double) = nullptr;
        library.Bind(entry, c.Entry);
        EXPECT_EQ(entry != nullptr, c.Bound);
        if (entry) {
            // Calling through the pointer shows that it leads to the right function: cos(0) is 1.
            EXPECT_DOUBLE_EQ(entry(0.0), 1.0);
        }
        if (c.ErrorHolds) {
            EXPECT_TRUE(library.Error().contains(QLatin1String(c.ErrorHolds)))
                << library.Error().toStdString();
        } else {
            EXPECT_TRUE(library.Error().isEmpty()) << library.Error().toStdString();
        }
    }
}
