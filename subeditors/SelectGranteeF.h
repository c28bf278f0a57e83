#pragma once

// The choice of "Add Grantee Object" on the Permissions tab: a kind and a name of the
// database. On "Privileges for" the kinds that can receive privileges (users, roles,
// procedures, triggers, views); on "Privileges on" the objects privileges are held on
// (tables, views, procedures). A user's name may be typed: users need not exist in the
// database.

#include <QDialog>
#include <QList>

class QComboBox;

namespace harlock {

class TMetaDatabase;

class TfmSelectGrantee : public QDialog {
    Q_OBJECT
public:
    // grantee: "Privileges for" is active.
    TfmSelectGrantee(TMetaDatabase* database, bool grantee, QWidget* parent = nullptr);

    // The node kinds offered, in order.
    QList<int> Kinds() const { return FKinds; }
    int SelectedKind() const;
    QString SelectedName() const;
    // Lists the names of the chosen kind.
    void cbKindChange();

    QComboBox* cbKind = nullptr;
    QComboBox* cbName = nullptr;

private:
    TMetaDatabase* FDatabase;
    QList<int> FKinds;
};

// Shows the dialog; false on Cancel or without a name.
bool SelectGranteeObject(TMetaDatabase* database, const QString& caption, bool grantee,
                         int nodeKind, QString& name, int& kind);

} // namespace harlock
