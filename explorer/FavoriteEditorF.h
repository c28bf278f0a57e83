#pragma once

// The dialog that asks for a favourite query's name, storage (registry or database) and text.

#include "shell/dialogs/DialogF.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;

namespace harlock {

class TEditFrame;
class TMetaDatabase;
class TOkCancelFrame;

class TfmFavoriteEditor : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmFavoriteEditor(QWidget* parent = nullptr);

    // Name, text and identifier into the controls (-2: a new favourite).
    void Setup(TMetaDatabase* database, const QString& name, const QString& text, int32_t id);
    // The identifier the storage stands for: -1 registry, 0 database.
    int32_t ChosenId() const;
    bool EditMode() const { return FEditMode; }

    QLabel* laName = nullptr;
    QLineEdit* edName = nullptr;
    QLabel* laStorage = nullptr;
    QComboBox* cbStorage = nullptr;
    TEditFrame* EditFrame = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void NameChanged();
    bool FEditMode = false;
};

// Runs the dialog; an empty name back means cancelled.
void ShowFavoriteEditorDialog(TMetaDatabase* database, QString& name, QString& text, int32_t& id);

} // namespace harlock
