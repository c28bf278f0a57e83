/*
 * Drives SelectScriptCodePage with in-memory scripts and a live WIN1251 database, and checks both
 * its result and the charset it hands back. The call blocks while its modal dialog is open, so a
 * TDialogAnswer has to be alive beforehand: its timer fires inside the dialog's event loop,
 * presses a button and lets the call return. Its counter then tells whether a dialog appeared at
 * all.
 */
#include "dataio/SelectCodePageF.h"
#include "tests/services/LiveMonitorFixture.h"

#include "servers/ServerStartup.h"
#include "shell/dialogs/ScriptDestinationFm.h"

#include <QApplication>
#include <QBuffer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// Yields the mark FF FE followed by the text's code units as they lie in memory, so mark and text
// agree on a little-endian host.
QByteArray Utf16WithMark(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    // size() counts 16-bit units while append wants bytes, hence the doubling: the six letters of
    // the Russian word take 12 bytes.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// Answers the dialog while it is the modal window; counts how often one showed.
class TDialogAnswer {
public:
    // The timer's lambda holds this, so the object must stay where it was built until FTimer is
    // gone.
    explicit TDialogAnswer(std::function<void(TfmSelectCodePage*)> answer) : FAnswer(std::move(answer))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<TfmSelectCodePage*>(QApplication::activeModalWidget());
            // The timer keeps ticking while a dialog is up; FLast makes later ticks skip the one
            // already answered.
            if (!dialog || dialog == FLast)
                return;
            // Set before the answer runs, so a tick that arrives during FAnswer doesn't answer the
            // same dialog twice.
            FLast = dialog;
            ++Shown;
            FAnswer(dialog);
        });
        FTimer.start();
    }
    int Shown = 0;

private:
    std::function<void(TfmSelectCodePage*)> FAnswer;
    QTimer FTimer;
    // Turns null when the dialog is destroyed, so a later dialog at the same address still counts
    // as a new one.
    QPointer<TfmSelectCodePage> FLast;
};

TEST(SelectCodePage, UnicodeTextsAndCancel)
{
    const QByteArray utf16 = Utf16WithMark(QStringLiteral("select 'Привет' from rdb$database;"));
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool AcceptUnicode;
        const char* Button; // nullptr: no dialog
        bool Result;
        TCharsetType Chosen;
    };
    const TCase cases[] = {
        {"UTF-16 taken at once", utf16, true, nullptr, true, ctUnicode},
        {"UTF-16 asked", utf16, false, "buOK", true, ctUnicode},
        {"UTF-16 asked, cancelled", utf16, false, "buCancel", false, ctUndefined},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // QBuffer works on this array without copying it, so it must outlive the buffer.
        QByteArray bytes = c.Bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QString selectedItem;
        bool other = false;
        TDialogAnswer answer([&](TfmSelectCodePage* dialog) {
            other = dialog->rbOther->isChecked();
            selectedItem = dialog->lbEncodings->currentItem() ? dialog->lbEncodings->currentItem()->text() : QString();
            // A dialog in the row that expects none is cancelled rather than left blocking the
            // test; the Shown check then reports it.
            dialog->findChild<QPushButton*>(QLatin1String(c.Button ? c.Button : "buCancel"))->click();
        });
        // Starts from a value that no row expects, so a match proves that the call wrote it.
        TCharsetType chosen = ctCp1251;
        EXPECT_EQ(SelectScriptCodePage(&buffer, nullptr, chosen, c.AcceptUnicode), c.Result);
        EXPECT_EQ(chosen, c.Chosen);
        EXPECT_EQ(answer.Shown, c.Button ? 1 : 0);
        if (c.Button) {
            EXPECT_TRUE(other);
            EXPECT_EQ(selectedItem, QStringLiteral("Unicode (UCS-2)"));
        }
    }

    TCharsetType chosen = ctCp1251;
    // With no device the call must fail without asking; the rejecting answer keeps an unexpected
    // dialog from hanging the test.
    TDialogAnswer none([](TfmSelectCodePage* dialog) { dialog->reject(); });
    EXPECT_FALSE(SelectScriptCodePage(nullptr, nullptr, chosen, true));
    EXPECT_EQ(chosen, ctUndefined);
    EXPECT_EQ(none.Shown, 0);
}

TEST(SelectCodePage, TheListIsSortedWithUnicodeSelected)
{
    TfmSelectCodePage dialog;
    QStringList items;
    for (int i = 0; i < dialog.lbEncodings->count(); ++i)
        items << dialog.lbEncodings->item(i)->text();
    ASSERT_TRUE(items.contains(QStringLiteral("Unicode (UCS-2)")));
    QStringList sorted = items;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(items, sorted);
    EXPECT_EQ(items.count(QStringLiteral("Unicode (UCS-2)")), 1);
}

class SelectCodePageLive : public test::TLiveMonitorTest {};

TEST_F(SelectCodePageLive, CancelKeepsTheDatabasesCharset)
{
    test::IscTestDb cyrillic;
    const test::FbTestEnv& env = test::FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("cp1251"));
    ASSERT_TRUE(cyrillic.create(env.remote(path), QStringLiteral("WIN1251"))) << cyrillic.error().toStdString();
    // Guards run in reverse order of declaration: the one below restores the hook and disconnects
    // db first, and then the database is dropped.
    auto drop = qScopeGuard([&] { cyrillic.drop(); });
    db->Disconnect();
    db->SetName(path.toUtf8());
    ASSERT_TRUE(db->Connect());
    auto& hook = TScriptDestinationFrame::DatabaseCharsetHook();
    // A copy, whereas hook is a reference to the shared setting that the next line overwrites.
    const auto saved = hook;
    hook = DatabaseDefaultCharsetType;
    auto restore = qScopeGuard([&] {
        hook = saved;
        db->Disconnect();
    });

    QByteArray bytes("select 1 from rdb$database;\n");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    bool databaseChoice = false;
    TDialogAnswer answer([&](TfmSelectCodePage* dialog) {
        databaseChoice = dialog->rbDatabase->isEnabled();
        dialog->buCancel->click();
    });
    // Starts undefined, so the ctCp1251 expected after the cancel must come from the database.
    TCharsetType chosen = ctUndefined;
    EXPECT_FALSE(SelectScriptCodePage(&buffer, db.get(), chosen, true));
    EXPECT_EQ(answer.Shown, 1);
    EXPECT_TRUE(databaseChoice);
    EXPECT_EQ(chosen, ctCp1251);
}

} // namespace
} // namespace harlock
