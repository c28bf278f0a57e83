#include "ibmodel/IBJournals.h"

#include <gtest/gtest.h>

using namespace harlock;

TEST(Journals, CreateJournalStatement)
{
    TIBJournalSettings s;
    s.JournalFile = "/var/j'nl";
    s.Length = 500;
    s.CheckpointLength = 10;
    s.CheckpointInterval = 20;
    s.PageSize = 4096;
    s.PageCache = 100;
    EXPECT_EQ(s.GetCreateJournalStatement(),
              "CREATE JOURNAL '/var/j''nl' \r\n  LENGTH 500 \r\n  CHECKPOINT LENGTH 10 \r\n  "
              "CHECKPOINT INTERVAL 20 \r\n  PAGE SIZE 4096 \r\n  PAGE CACHE 100 \r\n  "
              "NO TIMESTAMP NAME\r\n  NO PREALLOCATE");
    s.TimestampName = true;
    s.Preallocate = 2000;
    EXPECT_TRUE(s.GetCreateJournalStatement().endsWith("\r\n  TIMESTAMP NAME\r\n  PREALLOCATE 2000"));
}
