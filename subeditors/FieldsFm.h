#pragma once

// The columns tab of the table editor: the table's columns with type, domain, key state,
// NOT NULL, autoincrement, identity, default and computed source. New and Edit open the
// modal column editor, Duplicate copies a column under a new name, Reorder opens the column
// order dialog; every change stays pending in the table's model until the owner compiles.

#include "ibmodel/IBGlobal.h"
#include "metamodel/servers/NodeKinds.h"
#include "subeditors/IFSubObjFm.h"

#include <QHash>
#include <QPointer>
#include <QSet>

namespace harlock {

class TIFField;
class TIFTable;

class TFieldsFrame : public TIFSubObjFrame {
    Q_OBJECT
public:
    // State images of a row: the column's key membership.
    static constexpr int StateNone = 21;
    static constexpr int StatePrimary = 46;
    static constexpr int StateForeign = 47;
    static constexpr int StateUnique = 49;

    explicit TFieldsFrame(QWidget* parent = nullptr);
    ~TFieldsFrame() override;

    int GetObjectKind() const override { return ogFields; }
    int GetItemObjectType() const override { return ifobField; }
    void SetupActions() override;
    void BuildPopupMenu() override;
    void UpdateActionStates() override;
    TMetaObject* FindItem(const QString& name) override;
    TMetaItemsCollection* GetItemsCollection() const override;
    void LoadItems(bool refresh) override;
    void NewItem() override;
    void EditItem() override;
    void DuplicateItem() override;
    void ReorderItems() override;

    // The Field Name cells in grid order, each followed by CR LF.
    QString FieldNamesText() const;
    void aCopyToClpbExecute();
    // The default as the Default Source cell shows it.
    static QString DefaultCellText(TIFField* field);
    // The key state image of a column of the table (StateNone outside any key).
    static int KeyStateImage(TIFTable* table, const QString& column);
    // The state image of every column in a key of the table.
    static QHash<QString, int> KeyStates(TIFTable* table);

    TcxTreeListColumn* tlObjectsType = nullptr;
    TcxTreeListColumn* tlObjectsDomain = nullptr;
    TcxTreeListColumn* tlObjectsNotNull = nullptr;
    TcxTreeListColumn* tlObjectsAutoinc = nullptr;
    TcxTreeListColumn* tlObjectsIdentity = nullptr;
    TcxTreeListColumn* tlObjectsDefault = nullptr;
    TcxTreeListColumn* tlObjectsComputed = nullptr;
    TAction* aCopyToClpb = nullptr;

protected:
    bool IsSwitchableShortcut(TAction* action) const override;

private:
    TIFTable* OwnerTable() const;
    bool InTableEditor() const;

    // The autoincrement columns as the server last answered for the table.
    QSet<QByteArray> FAutoincColumns;
    QPointer<TIFTable> FAutoincTable;
    bool FAutoincKnown = false;
};

} // namespace harlock
