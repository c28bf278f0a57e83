#pragma once

// A database-bound tool window of kind 3 that counts its refreshes.

#include "metamodel/servers/NodeKinds.h"
#include "shell/BaseDBDependF.h"

namespace harlock::test {

class TCountingDBWindow : public TfmBaseDBDependTool {
public:
    using TfmBaseDBDependTool::TfmBaseDBDependTool;
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return ogIndices; }
    void DatabaseActivated() override { ++Activated; }
    int Activated = 0;
};

} // namespace harlock::test
