// When the register wizard and the registration options read a database's character sets,
// and what a failed or cancelled read leaves in the charset box.
#include "tests/servers/ServersTestSupport.h"

#include "servers/DatabaseProbe.h"

#include <QComboBox>

#include <stdexcept>

using namespace harlock;

TEST(CharsetRead, IsDueOnlyForAnEditedNameWhenQuietAndNeverWhileACheckRuns)
{
    const struct {
        bool quiet;
        bool edited;
        bool probing;
        QString name;
        bool due;
        bool editedAfter;
    } cases[] = {
        {true, false, false, "db.fdb", false, false}, // quiet, name untouched
        {true, true, false, "db.fdb", true, false},
        {false, false, false, "db.fdb", true, false}, // asked for
        {false, true, true, "db.fdb", false, false},  // a check runs
        {false, false, false, "  ", false, false},    // no name
        {true, true, false, "", false, false},
    };
    for (const auto& c : cases) {
        bool edited = c.edited;
        EXPECT_EQ(CharsetReadDue(c.quiet, edited, c.probing, c.name), c.due)
            << c.quiet << c.edited << c.probing << c.name.toStdString();
        EXPECT_EQ(edited, c.editedAfter);
    }
}

TEST(CharsetRead, AQuietFailureSelectsTheFirstEntryAndACancelLeavesTheBox)
{
    QComboBox box;
    box.addItems({QStringLiteral("NONE"), QStringLiteral("UTF8"), QStringLiteral("WIN1251")});
    box.setCurrentIndex(2);
    EXPECT_FALSE(CharsetReadAnswered(nullptr, true, &box));
    EXPECT_EQ(box.currentIndex(), 2);

    TDatabaseProbeResult failed;
    failed.Error = std::make_exception_ptr(std::runtime_error("unavailable"));
    EXPECT_FALSE(CharsetReadAnswered(&failed, true, &box));
    EXPECT_EQ(box.currentIndex(), 0);

    box.setCurrentIndex(1);
    TDatabaseProbeResult answered;
    answered.Connected = true;
    EXPECT_TRUE(CharsetReadAnswered(&answered, false, &box));
    EXPECT_EQ(box.currentIndex(), 1);
}
