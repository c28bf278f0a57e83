#pragma once

// The InterBase/Firebird object picker of the wizards: the base picker without the
// program's own service tables, generators and triggers, and with light lists brought up
// to date before they are listed.

#include "shell/frames/BaseSelectObjectsFm.h"

namespace harlock {

class TIBSelectObjectsFrame : public TBaseSelectObjectsFrame {
    Q_OBJECT
public:
    explicit TIBSelectObjectsFrame(QWidget* parent = nullptr);

    bool CanListObject(int32_t kind, TMetaObject* object) override;
    void RefreshCollection(TMetaItemsCollection* collection, bool checkOnly) override;
    // Kinds the model keeps in a light list (the triggers) are listed from it.
    void FillAvailable(bool forced, QList<TSelectObjectEntry>& list) override;
};

// Installs the "CreateSelectObjectsFrame" creator (the class factory's picker).
void InstallSelectObjectsFrameCreator();
void RemoveSelectObjectsFrameCreator();

} // namespace harlock
