#pragma once

// The package editor: the package header on the first tab and the package body on the
// second, each in a text editor; both texts go to the package object before a compile,
// which writes the package's statements.

#include "objeditors/DBObjectF.h"

namespace harlock {

class TAction;
class TEditFrame;
class TNavBarItem;

class TfmPackageView : public TfmDBObject {
    Q_OBJECT
public:
    explicit TfmPackageView(QWidget* parent = nullptr);
    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    void SetDatabase(TMetaDatabase* database) override;
    // A new package starts from the package templates' header and body as they stand.
    void NewObject(const QString& name, TMetaDatabase* database) override;
    void LoadFromObject(TMetaObject* object) override;
    void ApplyToMetaItem(TMetaObject* object) override;
    void BeginLoad() override;
    void EndLoad() override;

    // The body editor's file commands (the file names are asked).
    void SaveBodyToFile();
    void LoadBodyFromFile();

    TEditFrame* frmHeader = nullptr;
    QWidget* tsBody = nullptr;
    QWidget* paBody = nullptr;
    TEditFrame* frmBody = nullptr;
    TAction* aSaveToFile = nullptr;
    TAction* aLoadFromFile = nullptr;
    TNavBarItem* nbiSaveToFile = nullptr;
    TNavBarItem* nbiLoadFromFile = nullptr;

private:
    void AttachEditors(bool attach);
};

// The openers: a package missing from the database (or a system package while the
// database hides system objects) opens nothing; an open window of the package comes to the
// front. A new package takes the packages' template name, made unique.
TfmDBObject* EditPackage(const QString& name, TMetaDatabase* database);
TfmDBObject* NewPackage(TMetaDatabase* database);

// Registers the two openers under the explorer's names and the reopen hook.
void InstallPackageEditors();
void RemovePackageEditors();

} // namespace harlock
