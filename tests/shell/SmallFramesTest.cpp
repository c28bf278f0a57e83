/*
 * Builds small dialog frames and panels, drives them through their setters and through simulated
 * clicks, and checks which controls are enabled, how high the groups are and what gets reported.
 * The blob, button and panel tests need no surroundings. The script destination and field list
 * tests run on a fixture that puts a temporary registry, a fake server kind and fresh application
 * settings in place before a frame is created. A frame takes its lists and its first selection
 * from these, so a test sets the fake and the settings first and creates the frame afterwards.
 */
#include "shell/dialogs/BlobFileFm.h"
#include "shell/dialogs/BlobFileWithArrayFm.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/dialogs/VPanel.h"

#include "foundation/storing/AnsiText.h"
#include "metamodel/core/MetaGenerics.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/controls/dnDualList.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/FakeServerKind.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Google Test finds this by argument lookup, and QString lives in the global namespace, so the
// function has to stand outside harlock. Without it a failed comparison would not print the string
// as quoted text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace harlock {
namespace {

// The steps build on one another: each block starts from the choice the block before it left, so
// they can't be reordered freely.
TEST(BlobFileFrameTest, ChoicesEnableTheFileOptions)
{
    std::unique_ptr<TBlobFileFrame> frame(CreateForm<TBlobFileFrame>());
    EXPECT_TRUE(frame->rbBlobNone->isChecked());
    EXPECT_FALSE(frame->ExtractBlobs());
    EXPECT_EQ(frame->CompressionLevel(), 0);
    EXPECT_FALSE(frame->edBlobFileName->isEnabled());
    EXPECT_EQ(frame->edBlobFileName->DefaultExt(), QStringLiteral("blo"));

    // Two levels of enabling: the file choice opens the name and the compress box, but the level
    // list waits until that box is checked as well.
    frame->SetBlobsToFile(true);
    EXPECT_TRUE(frame->edBlobFileName->isEnabled());
    EXPECT_TRUE(frame->chCompressBlob->isEnabled());
    EXPECT_FALSE(frame->cbCompression->isEnabled());
    frame->SetCompressBlobFile(true);
    EXPECT_TRUE(frame->cbCompression->isEnabled());
    EXPECT_TRUE(frame->laCompression->isEnabled());
    frame->SetCompressionLevel(3);

    // File mode stays chosen against SetExtractBlobs.
    frame->SetExtractBlobs(false);
    EXPECT_TRUE(frame->BlobsToFile());

    // None clears and disables compression.
    frame->rbBlobNone->click();
    EXPECT_FALSE(frame->chCompressBlob->isEnabled());
    EXPECT_FALSE(frame->CompressBlobFile());
    EXPECT_FALSE(frame->cbCompression->isEnabled());
    EXPECT_FALSE(frame->edBlobFileName->isEnabled());

    // From None, asking for extraction selects the strings choice. Taking file mode away then
    // changes nothing, because file mode was not the one chosen.
    frame->SetExtractBlobs(true);
    EXPECT_TRUE(frame->rbBlobStrings->isChecked());
    frame->SetBlobsToFile(false);
    EXPECT_TRUE(frame->rbBlobStrings->isChecked());
    // Turning extraction off leads from strings back to None, and refusing file mode afterwards
    // must not bring strings back.
    frame->SetExtractBlobs(false);
    frame->SetBlobsToFile(false);
    EXPECT_TRUE(frame->rbBlobNone->isChecked());
}

TEST(BlobFileFrameTest, WithoutFileModeTheGroupEndsAtTheFileChoice)
{
    std::unique_ptr<TBlobFileFrame> frame(CreateForm<TBlobFileFrame>());
    // QRect::bottom() is the last row inside the rectangle, so the 1 steps below it and the 10 is
    // the margin. A list at y 100 with height 21 has bottom 120, which makes the group 131 high.
    const int full = frame->cbCompression->geometry().bottom() + 1 + 10;
    EXPECT_EQ(frame->gbBlob->height(), full);
    frame->SetFileModeAllowed(false);
    // The group now ends at the top edge of the file choice, so that button and whatever lies
    // below it in the group are cut off from view.
    EXPECT_EQ(frame->gbBlob->height(), frame->rbBlobFile->y());
    EXPECT_FALSE(frame->rbBlobFile->isEnabled());
    // The label under the group has to stay clear of the group's lower edge at the reduced height.
    EXPECT_GT(frame->laBlobAsString->y(), frame->gbBlob->geometry().bottom());
    // Allowing file mode again must give exactly the first height; a size worked out from the
    // current height would drift with repeated switching.
    frame->SetFileModeAllowed(true);
    EXPECT_EQ(frame->gbBlob->height(), full);
    EXPECT_TRUE(frame->rbBlobFile->isEnabled());
}

TEST(BlobFileFrameTest, WarningNamesTheColumns)
{
    EXPECT_EQ(
        TBlobFileFrame::BlobsNotExtractedText({QStringLiteral("NOTES"), QStringLiteral("PHOTO")}),
        QStringLiteral(
            "Extracting BLOB fields is disabled. Note that the values of the following selected "
            "BLOB fields will not be extracted: NOTES, PHOTO."));
    std::unique_ptr<TBlobFileFrame> frame(CreateForm<TBlobFileFrame>());
    frame->WarnBlobsNotExtracted({}); // no box: a modal box would block here
}

// Blobs and arrays share one file name here, so the name may be disabled only when neither of them
// goes to a file.
TEST(BlobFileFrameTest, ArraysKeepTheFileOptionsOpen)
{
    std::unique_ptr<TBlobFileWithArrayFrame> frame(CreateForm<TBlobFileWithArrayFrame>());
    EXPECT_EQ(frame->gbBlob->title(), QStringLiteral(" BLOB and arrays options "));
    EXPECT_FALSE(frame->cbExtractArrayTypes->isEnabled());
    frame->SetBlobsToFile(true);
    EXPECT_TRUE(frame->cbExtractArrayTypes->isEnabled());
    // Arrays are switched on while file mode is chosen. The later click on strings moves only the
    // blobs out of the file; the array setting survives although its own box is disabled.
    frame->SetExtractArrays(true);
    frame->SetExtractBlobs(false);
    frame->rbBlobStrings->click();
    // Arrays still go to the file: its name stays enabled, the array box does not.
    EXPECT_TRUE(frame->edBlobFileName->isEnabled());
    EXPECT_TRUE(frame->chCompressBlob->isEnabled());
    EXPECT_FALSE(frame->cbExtractArrayTypes->isEnabled());
    EXPECT_TRUE(frame->ExtractArrays());
    // With arrays off as well, nothing is left to write to the file and its name closes.
    frame->SetExtractArrays(false);
    EXPECT_FALSE(frame->edBlobFileName->isEnabled());
}

// Serves a fixed charset list and one table-like item with columns. The tests change the public
// fields to steer the answers; Columns is borrowed, not owned, and must outlive its use by a
// frame.
class TCharsetServerKind : public test::TFakeServerKind {
public:
    bool DatabaseDefault = true;
    // Mutable because the lookup that counts is a const override.
    mutable int Lookups = 0;
    TMetaItemsCollection* Columns = nullptr;
    void FillCharSetNames(QStringList& list) const override
    {
        list << QStringLiteral("WIN1251") << QStringLiteral("UTF8") << QStringLiteral("ISO8859_1");
    }
    bool HasDatabaseDefaultCharset() const override { return DatabaseDefault; }
    TMetaItem* FindItemByName(int32_t kind, TMetaDatabase*, const QString& name) const override
    {
        // Misses count too. Only kind 165 with the name V_STAFF hits, so a search that asks for
        // another kind first shows up as two lookups.
        ++Lookups;
        // The value 1 is just a non-null marker, not an object. GetSubItems below only tests it
        // for null; code that dereferenced it would crash.
        return kind == 165 && name == QStringLiteral("V_STAFF") ? reinterpret_cast<TMetaItem*>(1)
                                                                : nullptr;
    }
    TMetaItemsCollection* GetSubItems(TMetaItem* item, int32_t kind) const override
    {
        return item && kind == 4 ? Columns : nullptr;
    }
};

// Kind and Factory are declared ahead of Installer, which is given their addresses. Members are
// destroyed in reverse order, so the installer goes first even if TearDown doesn't reach it.
class ScriptDestinationTest : public test::TempRegistryTest {
protected:
    void SetUp() override
    {
        test::TempRegistryTest::SetUp();
        Installer = std::make_unique<TServerKindInstaller>(&Kind, &Factory);
        ASSERT_NE(CreateAppSettings(), nullptr);
    }
    // Undoes SetUp backwards: the settings go while the server kind and the temporary registry are
    // still in place.
    void TearDown() override
    {
        FreeAppSettings();
        Installer.reset();
        test::TempRegistryTest::TearDown();
    }
    TCharsetServerKind Kind;
    test::TFakeClassFactory Factory;
    std::unique_ptr<TServerKindInstaller> Installer;
};

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

TEST_F(ScriptDestinationTest, CharsetListStartsOnTheLastUsedCodePage)
{
    // KOI8R is not in the fake server's list, so the selection falls back to the database default.
    // With no such entry and nothing remembered, it falls back to Unicode (UCS-2), then the first
    // item.
    const struct {
        QByteArray Last;
        bool DatabaseDefault;
        QString Selected;
    } cases[] = {
        {"UTF8", true, QStringLiteral("UTF8")},
        {"KOI8R", true, QStringLiteral("Database default")},
        {"", false, QStringLiteral("Unicode (UCS-2)")},
        {"Unicode (UCS-2)", true, QStringLiteral("Unicode (UCS-2)")},
    };
    for (const auto& c : cases) {
        Kind.DatabaseDefault = c.DatabaseDefault;
        // The remembered name is set before the frame exists, since the selection under test is
        // the one the frame starts with.
        GetAppSettings()->GetEditor()->SetLastSaveFileCharsetName(c.Last);
        std::unique_ptr<TScriptDestinationFrame> frame(CreateForm<TScriptDestinationFrame>());
        QStringList expected{QStringLiteral("Unicode (UCS-2)"), QStringLiteral("WIN1251"),
                             QStringLiteral("UTF8"), QStringLiteral("ISO8859_1")};
        // The extra entry goes in front and shifts the others by one: UTF8 is at index 2 without
        // it and at 3 with it.
        if (c.DatabaseDefault)
            expected.prepend(QStringLiteral("Database default"));
        EXPECT_EQ(Items(frame->cbFileCharset), expected);
        EXPECT_EQ(frame->CharsetString(), c.Selected) << c.Last.constData();
        // Selecting by the frame itself does not touch the remembered name.
        EXPECT_EQ(GetAppSettings()->GetEditor()->GetLastSaveFileCharsetName(), c.Last);
    }
}

TEST_F(ScriptDestinationTest, UserChoiceIsRememberedAndDestinationReported)
{
    std::unique_ptr<TScriptDestinationFrame> frame(CreateForm<TScriptDestinationFrame>());
    EXPECT_TRUE(frame->IsScript());
    EXPECT_FALSE(frame->edFileName->isEnabled());
    int changes = 0;
    frame->OnChangeDestination = [&](TScriptDestinationFrame*) { ++changes; };
    frame->rbFile->click();
    EXPECT_FALSE(frame->IsScript());
    EXPECT_TRUE(frame->edFileName->isEnabled());
    EXPECT_TRUE(frame->laFileName->isEnabled());
    frame->SetFileName(QStringLiteral("/tmp/out.sql"));
    // The click on the file choice and the new file name together make two reports.
    EXPECT_EQ(changes, 2);

    // A change made on the combo box itself counts as the user's choice and is remembered, unlike
    // a selection the frame makes.
    frame->cbFileCharset->setCurrentIndex(
        frame->cbFileCharset->findText(QStringLiteral("WIN1251")));
    EXPECT_EQ(GetAppSettings()->GetEditor()->GetLastSaveFileCharsetName(), QByteArray("WIN1251"));
    frame->SetCharsetIndex(2);
    EXPECT_EQ(GetAppSettings()->GetEditor()->GetLastSaveFileCharsetName(), QByteArray("WIN1251"));
}

TEST_F(ScriptDestinationTest, CharsetTypeByCaptionAndDatabaseDefault)
{
    std::unique_ptr<TScriptDestinationFrame> frame(CreateForm<TScriptDestinationFrame>());
    // An undefined type has no caption of its own and shows as Unicode (UCS-2), so reading the
    // type back gives that caption's type, not the one that was set.
    frame->SetCharsetType(ctUndefined);
    EXPECT_EQ(frame->CharsetString(), QStringLiteral("Unicode (UCS-2)"));
    EXPECT_EQ(frame->CharsetType(), CharsetTypeFromCaption(QStringLiteral("Unicode (UCS-2)")));
    frame->SetCharsetString(QStringLiteral("Database default"));
    EXPECT_EQ(frame->CharsetType(), ctUndefined); // no database
    // The caption stands for a type that only the hook can supply; the frame asks it when the type
    // is read, so installing it after the selection still works.
    TScriptDestinationFrame::DatabaseCharsetHook() = [](TMetaDatabase*) { return ctCp1251; };
    EXPECT_EQ(frame->CharsetType(), ctCp1251);
    // The hook is static and outlives the frame. Left installed, it would change the answers in
    // later tests of the same process.
    TScriptDestinationFrame::DatabaseCharsetHook() = nullptr;
}

TEST_F(ScriptDestinationTest, HidingTheCharsetShortensTheGroup)
{
    std::unique_ptr<TScriptDestinationFrame> frame(CreateForm<TScriptDestinationFrame>());
    // The same bottom plus 1 as in the blob group, here with a margin of 4. A list at y 100 with
    // height 21 gives 125 when shown and 104 when hidden.
    const int shown = frame->cbFileCharset->geometry().bottom() + 1 + 4;
    EXPECT_EQ(frame->gbScript->height(), shown);
    frame->SetCharSetVisible(false);
    EXPECT_TRUE(frame->cbFileCharset->isHidden());
    EXPECT_TRUE(frame->laFileCharset->isHidden());
    EXPECT_EQ(frame->gbScript->height(), frame->cbFileCharset->y() + 4);
    frame->SetCharSetVisible(true);
    EXPECT_EQ(frame->gbScript->height(), shown);
}

TEST_F(ScriptDestinationTest, FieldsFrameListsTheColumnsOncePerTable)
{
    // Declared before the frame so that it is destroyed after it; the fake hands out its address.
    TMetaFields columns(nullptr);
    for (const char* name : {"ID", "NAME", "SALARY"})
        columns.Add()->SetName(name);
    Kind.Columns = &columns;
    std::unique_ptr<TfrmFieldsAdd> frame(CreateForm<TfrmFieldsAdd>());
    frame->SetTableName(QStringLiteral("V_STAFF"));
    // Looked up as a table first, then as a view.
    EXPECT_EQ(Kind.Lookups, 2);
    TcxTreeList* available = frame->dlFieldsList->AvailableList();
    ASSERT_EQ(available->Count(), 3);
    // Rows keep the order in which the columns were added. The item data holds the column's
    // position as well, 2 for SALARY.
    EXPECT_EQ(available->Items(2)->Texts(0), QStringLiteral("SALARY"));
    EXPECT_EQ(available->Items(2)->ImageIndex(), 4);
    EXPECT_EQ(TExtraDualList::ItemData(available->Items(2)), 2);
    EXPECT_EQ(frame->dlFieldsList->LeftCaption(), QStringLiteral("Available Fields"));

    // Moving a column over makes a needless refill visible: naming the same table again must keep
    // the selection and leave the fill count at 1.
    frame->dlFieldsList->IncludeItem(QStringLiteral("NAME"));
    frame->SetTableName(QStringLiteral("V_STAFF"));
    EXPECT_EQ(frame->FillCount(), 1);
    EXPECT_EQ(frame->dlFieldsList->SelectedList()->Count(), 1);

    // A name that finds nothing still counts as a fill, and it empties both lists so that no
    // columns of the former table stay behind.
    frame->SetTableName(QStringLiteral("MISSING"));
    EXPECT_EQ(frame->FillCount(), 2);
    EXPECT_EQ(available->Count(), 0);
    EXPECT_EQ(frame->dlFieldsList->SelectedList()->Count(), 0);
}

TEST(OkCancelFrameTest, ButtonsCloseTheDialogAndHelpNeedsAContext)
{
    QDialog dialog;
    auto* frame = CreateForm<TOkCancelFrame>(&dialog);
    EXPECT_EQ(frame->buOK->size(), QSize(75, 24));
    EXPECT_TRUE(frame->buOK->isDefault());
    // QRect::right() is the last column inside, hence the further 1. With OK at x 100 and 75 wide,
    // right() is 174 and Cancel starts at 183: 183 - 174 - 1 = 8.
    EXPECT_EQ(frame->buCancel->x() - frame->buOK->geometry().right() - 1, 8);
    // exec() blocks, so the click is queued first and runs inside the dialog's own event loop.
    QTimer::singleShot(0, frame->buCancel, &QPushButton::click);
    // Cancel ends with 2, not with QDialog::Rejected, which is 0. Code that uses this frame has to
    // compare with the right number.
    EXPECT_EQ(dialog.exec(), 2);
    QTimer::singleShot(0, frame->buOK, &QPushButton::click);
    EXPECT_EQ(dialog.exec(), 1);
    frame->buHelp->click(); // no form with a help context: nothing happens
}

TEST(VPanelTest, EnterAndLeaveReportOnce)
{
    TVPanel panel(nullptr, QStringLiteral("paLink"));
    QStringList log;
    panel.OnMouseEnter = [&](TVPanel*) { log << QStringLiteral("enter"); };
    panel.OnMouseLeave = [&](TVPanel*) { log << QStringLiteral("leave"); };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once, so the log is complete on return. The doubled events check that
    // only a change between outside and inside is reported.
    QApplication::sendEvent(&panel, &enter);
    QApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(panel.Inside());
    QApplication::sendEvent(&panel, &leave);
    QApplication::sendEvent(&panel, &leave);
    EXPECT_EQ(log, (QStringList{QStringLiteral("enter"), QStringLiteral("leave")}));
    EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace harlock
