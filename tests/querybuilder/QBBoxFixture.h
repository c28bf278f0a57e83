#pragma once

// A shown work area with the builder's own boxes and links, in an owner with a parser,
// palette and style; the link properties dialog is applied without being shown.

#include "querybuilder/QBLinkProp.h"
#include "settings/QBStyles.h"
#include "sqlparse/qb/QBParser.h"

#include <QTest>

#include <gtest/gtest.h>

namespace harlock::test {

class TBoxOwner : public QWidget, public TQBWorkAreaOwner {
public:
    TQBSelectParser Parser;
    TQBPalette Palette;
    TQBStyle Style;
    TfmLinkProp* Dialog = nullptr;
    int Shown = 0;
    TQBSelectParser* QueryParser() const override { return const_cast<TQBSelectParser*>(&Parser); }
    const TQBPalette* QBPalette() const override { return &Palette; }
    const TQBStyle* QBStyle() const override { return &Style; }
    bool ShowLinkProperties(TQBFloatLine* line) override
    {
        ++Shown;
        if (!Dialog)
            return false;
        Dialog->Link = line;
        Dialog->Prepare();
        Dialog->Apply();
        return true;
    }
};

struct BoxFixture : ::testing::Test {
    void SetUp() override
    {
        InstallQBFloatObjects();
        owner.resize(700, 500);
        area = new TQBWorkArea(&owner);
        area->setGeometry(0, 0, 700, 500);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }
    void TearDown() override { delete area; }
    QPoint At(const QPoint& areaPoint) const { return areaPoint - area->ScrollOffset(); }

    TBoxOwner owner;
    TQBWorkArea* area = nullptr;
};

} // namespace harlock::test
