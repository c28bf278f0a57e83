// The title panel and the code-page dialog with its preview.
#include "sqleditor/BaseSelectCodePageF.h"

#include "sqleditor/BaseEditFm.h"
#include "sqleditor/dnTitlePanel.h"

#include <QBuffer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace harlock;

TEST(TitlePanelTest, TitleIconAndImages)
{
    TTitlePanel panel;
    EXPECT_EQ(panel.Title(), QString());
    panel.SetTitle(QStringLiteral("Preview"));
    EXPECT_EQ(panel.LabelText(), QStringLiteral(" Preview"));
    EXPECT_EQ(panel.Title(), QStringLiteral("Preview"));
    panel.SetTitle(QString());
    EXPECT_EQ(panel.LabelText(), QString());
    panel.resize(440, 18);
    panel.SetShowIcon(true);
    EXPECT_EQ(panel.IconWidth(), panel.height());
    panel.SetShowIcon(false);
    EXPECT_EQ(panel.IconWidth(), 0);

    TImageList images(nullptr, QSize(8, 8));
    QPixmap red(8, 8);
    red.fill(Qt::red);
    images.Add(red);
    panel.SetImages(&images);
    panel.SetImageIndex(0);
    const QImage drawn = panel.Icon().toImage();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixelColor(0, 0), QColor(255, 0, 255)); // the fuchsia ground around the picture
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(Qt::red));
    panel.SetImageIndex(5); // outside the list: the icon stays
    EXPECT_EQ(panel.Icon().toImage(), drawn);
}

TEST(SelectCodePageTest, PreselectsTheDetectedCharsetAndPreviews)
{
    QByteArray cyr("select '\xC6\xF3\xEA' from t -- \xEF\xF0\xEE\xE2\xE5\xF0\xEA\xE0 \xEA\xEE\xE4\xE8\xF0\xEE\xE2\xEA\xE8");
    QBuffer stream(&cyr);
    stream.open(QIODevice::ReadOnly);
    TfmBaseSelectCodePage dialog;
    EXPECT_FALSE(dialog.rbDatabase->isEnabled());
    EXPECT_TRUE(dialog.rbWindows->isChecked());
    dialog.SetStream(&stream);
    // A single-byte Cyrillic text is no UTF-8: another encoding is preselected.
    EXPECT_TRUE(dialog.rbOther->isChecked());
    EXPECT_TRUE(dialog.lbEncodings->isEnabled());
    const TCharsetType chosen = dialog.SelectedCharset();
    EXPECT_NE(chosen, ctUndefined);
    EXPECT_TRUE(dialog.PreviewSucceeded());
    EXPECT_TRUE(dialog.buOK->isEnabled());

    // The Windows-1251 preview shows the Cyrillic letters.
    const auto items = dialog.lbEncodings->findItems(GetCharsetTypeCaption(ctCp1251), Qt::MatchFixedString);
    ASSERT_FALSE(items.isEmpty());
    dialog.lbEncodings->setCurrentItem(items.front());
    EXPECT_EQ(dialog.SelectedCharset(), ctCp1251);
    EXPECT_TRUE(dialog.frPreview->GetText().startsWith(QStringLiteral("select 'Жук'")));
    EXPECT_TRUE(dialog.frPreview->ReadOnly());

    // Away from "Other encoding" the selection is kept aside and comes back.
    dialog.rbWindows->setChecked(true);
    EXPECT_EQ(dialog.lbEncodings->currentRow(), -1);
    EXPECT_FALSE(dialog.lbEncodings->isEnabled());
    // UTF-8 (the system default) cannot read these bytes strictly: no preview, no OK.
    EXPECT_FALSE(dialog.PreviewSucceeded());
    EXPECT_TRUE(dialog.frPreview->GetText().startsWith(QStringLiteral("-- ")));
    EXPECT_FALSE(dialog.buOK->isEnabled());
    dialog.rbOther->setChecked(true);
    EXPECT_EQ(dialog.SelectedCharset(), ctCp1251);

    // Without a stream there is nothing to show.
    TfmBaseSelectCodePage empty;
    EXPECT_EQ(empty.frPreview->GetText(), QStringLiteral("-- Encoding is not available --"));
    EXPECT_FALSE(empty.buOK->isEnabled());
}

TEST(SelectCodePageTest, TheFrameTakesTheChoiceOrACancel)
{
    QByteArray utf16("\xFF\xFEs\0e\0l\0", 8);
    QBuffer stream(&utf16);
    stream.open(QIODevice::ReadOnly);
    TBaseEditFrame frame;
    frame.AfterConstruction();
    TCharsetType charset = ctUndefined;
    // Unicode accepted: taken without the dialog.
    EXPECT_TRUE(frame.SelectCodePage(&stream, nullptr, true, charset));
    EXPECT_EQ(charset, ctUnicode);
    // Otherwise the dialog decides: OK takes its selection, Cancel nothing.
    for (const bool ok : {true, false}) {
        charset = ctUndefined;
        QTimer::singleShot(0, [ok] {
            auto* d = qobject_cast<TfmBaseSelectCodePage*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->rbOther->isChecked());
            EXPECT_TRUE(d->buOK->isEnabled());
            ok ? d->accept() : d->reject();
        });
        EXPECT_EQ(frame.SelectCodePage(&stream, nullptr, false, charset), ok);
        EXPECT_EQ(charset, ok ? ctUnicode : ctUndefined);
    }
}
