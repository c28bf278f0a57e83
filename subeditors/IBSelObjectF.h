#pragma once

// The InterBase/Firebird select-object dialog: the kinds the server offers, and for the
// permissions tab the grantees or objects that can take part in a grant.

#include "explorer/BaseSelObjectF.h"

namespace harlock {

class TMetaObject;

class TfmIBSelDBObject : public TfmBaseSelDBObject {
    Q_OBJECT
public:
    explicit TfmIBSelDBObject(QWidget* parent = nullptr);
    // Grant-object mode: the owner is the object whose permissions are edited; grantee tells
    // that the picked object receives privileges on the owner.
    static TfmIBSelDBObject* CreateForGrants(QWidget* parent, int32_t ownerKind, const QString& ownerName,
                                             bool grantee, bool grantObjectMode);

    void AddKindButtons() override;
    bool IsItemAllowed(TMetaItem* item) const override;
    void SetDatabase(TMetaDatabase* database) override;

    // The model object of the selected entry, or none.
    TMetaObject* GetSelectedObject() const;

    bool GrantObjectMode() const { return FGrantObjectMode; }
    bool Grantee() const { return FGrantee; }

private:
    void ApplyDatabaseRules();

    bool FGrantObjectMode = false;
    bool FGrantee = false;
    int32_t FOwnerKind = -1;
    QString FOwnerName;
};

// The permissions tab's pick: the object (none when cancelled) and its node kind.
TMetaObject* SelectGrantObject(TMetaDatabase* database, int32_t& kind, const QString& ownerName, int32_t ownerKind,
                               bool grantee);
// Registers "CreateSelectDBObject".
void InstallSelectDBObject();

} // namespace harlock
