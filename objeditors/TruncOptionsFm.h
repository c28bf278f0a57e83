#pragma once

// The options of emptying tables: triggers switched off meanwhile, the delete rules of the
// foreign keys that refer to a table changed for the time, index statistics recomputed and
// a sweep afterwards. The purge dialog and the purge wizard share it.

#include "shell/dialogs/LocFm.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace harlock {

class TTruncOptionsFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TTruncOptionsFrame(QWidget* parent = nullptr);

    bool DeactivateTriggers() const;
    void SetDeactivateTriggers(bool value);
    bool RecomputeStatistics() const;
    void SetRecomputeStatistics(bool value);
    bool SweepAfterDeletion() const;
    void SetSweepAfterDeletion(bool value);
    bool ChangeDeleteRules() const;
    void SetChangeDeleteRules(bool value);
    // The rule code of the chosen entry (1 SET NULL, 2 SET DEFAULT, 3 CASCADE); 0 when
    // none is chosen.
    int DeleteRule() const;
    // Chooses the entry of that code; a code no entry holds clears the choice.
    void SetDeleteRule(int code);
    // The purge operation's flags: 1 triggers, 2 statistics, 4 delete rules (only with a
    // rule chosen).
    uint8_t PurgeFlags() const;

    QGroupBox* gbOptions = nullptr;
    QCheckBox* chDeactivate = nullptr;
    QCheckBox* chRecompute = nullptr;
    QCheckBox* chSweep = nullptr;
    QCheckBox* chFKAction = nullptr;
    QLabel* laFKAction = nullptr;
    QComboBox* cbFKAction = nullptr;

private:
    void chFKActionPropertiesChange();
};

} // namespace harlock
