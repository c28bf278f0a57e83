#pragma once
// A stand-in for the table editor that owns the sub-object tabs: a child window of the
// table kind (or another kind) that keeps the description state, counts the tabs' change
// notices and compiles the table's pending changes through the compile executor.

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "shell/BaseChildF.h"
#include "subeditors/DescriptionOwner.h"
#include "subeditors/IFSubObjFm.h"

#include <QString>

namespace harlock::test {

class TTableTabHost : public TfmBaseChild, public IDescriptionOwner {
public:
    explicit TTableTabHost(int kind = 1) : TfmBaseChild(nullptr), Kind(kind) { resize(800, 520); }

    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return Kind; }
    bool AutoRestoreLayout() const override { return false; }
    QString GetStorageRoot() const override { return QStringLiteral("Software\\HarlockTests\\Forms"); }
    QString GetStorageSection(int) const override { return QStringLiteral("TableTabHost"); }
    bool IsDescriptionSaved() const override { return DescriptionSaved; }
    void SetDescriptionSaved(bool value) override { DescriptionSaved = value; }

    // Makes a tab of the class on the table, its change notices counted.
    template <class TFrame>
    TFrame* Open(TIFDatabase* database, const QString& table)
    {
        auto* frame = CreateForm<TFrame>(this);
        Bind(frame);
        PrepareSubObjFrame(frame, this, nullptr, table, {}, database, ClientPanel());
        OpenSubObjFrame(frame, false, table, database);
        return frame;
    }
    void Bind(TIFSubObjFrame* frame)
    {
        frame->OnChanged = [this](QObject*) { ++Changes; };
    }
    // The table's pending changes run through the compile executor; false when refused.
    bool CompileTable(TIFDatabase* database, const QString& table)
    {
        TIFTable* item = database->FindTable(table.toUtf8(), false);
        if (!item)
            return false;
        try {
            item->ApplyChanges();
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    int Kind = 1;
    int Changes = 0;
    bool DescriptionSaved = true;
};

} // namespace harlock::test
