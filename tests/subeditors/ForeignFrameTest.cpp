// The foreign key frame without a server: binding it is quiet, and the frame speaks again
// once bound.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "shell/TolvBaseF.h"
#include "subeditors/ForeignFm.h"
#include "widgets/editors/Editors.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

TEST(ForeignFrame, BindingIsQuietAndLeavesTheChangeHandlerInPlace)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("Offline");
    db->SetOffline(true);
    std::unique_ptr<TForeignFrame> frame(CreateForm<TForeignFrame>());
    QStringList senders;
    // The handler is installed before Init, so a notification sent while the frame is being filled
    // would be recorded.
    frame->OnChange = [&](QObject* sender) { senders << sender->objectName(); };

    frame->Init(nullptr, db.get(), {}, {}, QStringLiteral("ORDERS"), QString(), ibriCascade,
                ibriSetNull);
    EXPECT_TRUE(senders.isEmpty());
    EXPECT_FALSE(frame->Loading());
    EXPECT_EQ(frame->GetDeleteRule(), ibriCascade);
    EXPECT_EQ(frame->GetUpdateRule(), ibriSetNull);

    // RESTRICT differs from the CASCADE that was bound, so the index really changes and a signal
    // is sent. Exactly one notification is expected, with the delete box as its sender.
    frame->cbDelete->setCurrentIndex(frame->cbDelete->findText(ForeignKeyRuleToText(ibriRestrict)));
    EXPECT_EQ(senders, QStringList{frame->cbDelete->objectName()});
}
