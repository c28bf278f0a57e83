// The secondary files pane: unique names of new files, adding, editing and deleting rows.
#include "ServersTestSupport.h"

#include "servers/SecondaryDBFilesFm.h"

#include "shell/dialogs/dnDialogs.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace harlock::test {
namespace {

class SecondaryFiles : public ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        // Every message box is answered Yes from here on. A test that needs another answer has to
        // install its own recorder.
        RecordMessageBoxes(Boxes, true);
    }
    void TearDown() override
    {
        // The hook keeps a reference to Boxes, a member of this fixture, so it has to be removed
        // before the fixture is destroyed.
        MessageFormShowHook = nullptr;
        ServersTest::TearDown();
    }
    QStringList Boxes;
};

TEST_F(SecondaryFiles, NewFilesGetNumberedShortExtensionsInThePrimaryFolder)
{
    // The number replaces the last letter of a three-letter extension (.fdb gives .fd1) and
    // follows a two-letter one (.ib gives .ib1). A name without an extension gets .fd1. Only the
    // last extension counts, so my.db.gdb becomes my.db.gd1, and the letter case of the primary
    // name is kept.
    const struct {
        bool unix;
        const char* primary;
        const char* first;
        const char* second;
    } cases[] = {
        {true, "/data/main.fdb", "/data/main.fd1", "/data/main.fd2"},
        {true, "/data/main", "/data/main.fd1", "/data/main.fd2"},
        {true, "/data/main.ib", "/data/main.ib1", "/data/main.ib2"},
        {true, "/data/my.db.gdb", "/data/my.db.gd1", "/data/my.db.gd2"},
        {false, "C:\\db\\MAIN.GDB", "C:\\db\\MAIN.GD1", "C:\\db\\MAIN.GD2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.primary);
        TSecondaryDBFilesFrame frame;
        frame.UnixPaths = c.unix;
        frame.PrimaryFileName = QString::fromUtf8(c.primary);
        // The second call sees the row the first one added, so it has to move on to number 2.
        frame.AddFile();
        frame.AddFile();
        ASSERT_EQ(frame.Files.Count(), 2);
        EXPECT_EQ(frame.Files.GetItem(0).FileName, QString::fromUtf8(c.first));
        EXPECT_EQ(frame.Files.GetItem(1).FileName, QString::fromUtf8(c.second));
        EXPECT_EQ(frame.tlSecFiles->topLevelItem(1)->text(0), QString::fromUtf8(c.second));
        EXPECT_EQ(frame.FocusedIndex(), 1);
        // A new file carries -1 for a size that has not been set.
        EXPECT_EQ(frame.Files.GetItem(1).Preallocation, -1);
    }
}

TEST_F(SecondaryFiles, LetterCaseCollidesOnlyWithoutUnixPaths)
{
    TIFDatabaseFiles files;
    files.Add().FileName = QStringLiteral("/data/MAIN.fd1");
    for (const bool unix : {true, false}) {
        TSecondaryDBFilesFrame frame;
        frame.UnixPaths = unix;
        frame.LoadFiles(files);
        // The one stored name is /data/MAIN.fd1. With Unix paths /data/main.fd1 is a different
        // file and still free; without them it counts as taken, so the next unique name is
        // main.fd2.
        EXPECT_EQ(frame.FileNameExists(QStringLiteral("/data/main.fd1"), false), !unix);
        EXPECT_EQ(frame.MakeUniqueFileName(QStringLiteral("/data/main.fdb"), false),
                  unix ? QStringLiteral("/data/main.fd1") : QStringLiteral("/data/main.fd2"));
        // The focused row does not count against its own name.
        frame.SetFocusedIndex(0);
        EXPECT_FALSE(frame.FileNameExists(QStringLiteral("/data/MAIN.fd1"), true));
    }
}

TEST_F(SecondaryFiles, ExistingFilesStayAndNewOnesAreEditedAndDeleted)
{
    TIFDatabaseFiles files;
    TIFSecondaryFile& existing = files.Add();
    existing.FileName = QStringLiteral("/data/main.fd1");
    existing.StartingPage = 5000;
    // This mark makes the row one that already belongs to the database. Such a row can be neither
    // deleted nor edited in the pane.
    existing.FromServer = true;
    TSecondaryDBFilesFrame frame;
    frame.UnixPaths = true;
    frame.PrimaryFileName = QStringLiteral("/data/main.fdb");
    frame.LoadFiles(files);
    // The starting page is shown in column 3. The length was never set, so its column 1 stays
    // empty instead of showing a number.
    EXPECT_EQ(frame.tlSecFiles->topLevelItem(0)->text(3), QStringLiteral("5000"));
    EXPECT_EQ(frame.tlSecFiles->topLevelItem(0)->text(1), QString());
    EXPECT_TRUE(frame.tlSecFiles->isColumnHidden(2));
    frame.SetFocusedIndex(0);
    EXPECT_FALSE(frame.aDelete->isEnabled());
    // The method is called directly although its action is disabled, so the row has to be
    // protected by the method itself as well.
    frame.DeleteFile();
    EXPECT_EQ(frame.Files.Count(), 1);
    EXPECT_FALSE(frame.EditFocusedFile());

    frame.SetPreallocateSupported(true);
    EXPECT_FALSE(frame.tlSecFiles->isColumnHidden(2));
    frame.AddFile();
    EXPECT_EQ(frame.Files.GetItem(1).FileName, QStringLiteral("/data/main.fd2"));
    EXPECT_TRUE(frame.aDelete->isEnabled());
    // A taken name is refused with the question; Yes fills in a unique one.
    int runs = 0;
    // The hook takes the place of running the dialog: it fills in the controls and returns the
    // result. It runs once for each time the panel is opened, and the second round shows what the
    // refusal has put into the name field.
    frame.PanelRunHook = [&](QDialog*) {
        ++runs;
        if (runs == 1) {
            // This name belongs to the row from the server. Accepting it raises the question box,
            // which the fixture answers with Yes, and the panel opens again with main.fd2.
            frame.feSecFileName->setEditText(QStringLiteral("/data/main.fd1"));
            // A new file starts without parameters.
            EXPECT_FALSE(frame.chUseFileParams->isChecked());
            EXPECT_FALSE(frame.seSecLen->isEnabled());
            frame.chUseFileParams->setChecked(true);
            // The length and the starting page exclude each other, so choosing one enables its
            // field and leaves the other disabled.
            frame.rbSecLen->setChecked(true);
            EXPECT_TRUE(frame.seSecLen->isEnabled());
            EXPECT_FALSE(frame.seSecStart->isEnabled());
            frame.seSecLen->setValue(2000);
            // Switching preallocation on proposes the length just entered, 2000. The smaller value
            // of 1500 set afterwards has to be kept as it is.
            frame.chSecPrealloc->setChecked(true);
            EXPECT_EQ(frame.seSecPrealloc->value(), 2000);
            frame.seSecPrealloc->setValue(1500);
        } else {
            EXPECT_EQ(frame.feSecFileName->currentText(), QStringLiteral("/data/main.fd2"));
        }
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(frame.EditFocusedFile());
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes.first().startsWith(QStringLiteral("File named /data/main.fd1 already exists.")))
        << Boxes.first().toStdString();
    const TIFSecondaryFile& edited = frame.Files.GetItem(1);
    EXPECT_EQ(edited.FileName, QStringLiteral("/data/main.fd2"));
    EXPECT_EQ(edited.Length, 2000);
    EXPECT_EQ(edited.Preallocation, 1500);
    // The length was chosen, so no starting page is stored and the field stays at -1.
    EXPECT_EQ(edited.StartingPage, -1);
    // The edited row is new and focused, so this time the deletion goes through. The row from the
    // server is the one that remains, in the list and in the tree.
    frame.DeleteFile();
    EXPECT_EQ(frame.Files.Count(), 1);
    EXPECT_EQ(frame.tlSecFiles->topLevelItemCount(), 1);
}

} // namespace
} // namespace harlock::test
