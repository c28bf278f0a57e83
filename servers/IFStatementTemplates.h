#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace harlock {

// One Quick Code command: an editor command that opens the completion list
// restricted to one node kind (-1: none, the command selects the table at the
// caret in the SQL assistant).
struct TQuickCodeCommand {
    int32_t Code;
    const char* CaptionId;
    const char* Caption;
    const char* DescriptionId;
    const char* Description;
    uint32_t Key; // virtual key code, 0 for no shortcut (always with Ctrl+Alt)
    int32_t NodeKind;
};

// The Quick Code commands in registration order.
std::span<const TQuickCodeCommand> QuickCodeCommands();
// The command of the code; nullptr for any other code.
const TQuickCodeCommand* FindQuickCodeCommand(int32_t code);

// The statement modes of the insert-to-editor dialog.
enum TStatementMode : uint8_t {
    smName = 0,
    smSelect = 1,
    smSelectInto = 2,
    smForSelect = 3,
    smInsert = 4,
    smUpdate = 5,
    smDelete = 6,
    smExecute = 7,
    smCreate = 8,
    smAlter = 9,
    smDrop = 10,
    smFieldsList = 11,
    smParamsList = 12,
    smNameAndType = 13,
    smNone = 14,
    smExecuteBlock = 15,
};
// The caption of a mode (localized); empty for mode 14 and unknown modes.
QString StatementModeCaption(uint8_t mode);

// Flags of GetStatementFlags.
constexpr uint32_t sfDebug = 1;
constexpr uint32_t sfCreateProc = 2;
constexpr uint32_t sfCreateView = 4;

} // namespace harlock
