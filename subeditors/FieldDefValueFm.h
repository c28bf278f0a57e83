#pragma once

// The default value pane of table columns and parameters: a "Use default value" box over
// the group caption, and one kept default text per way the owner types the object (the
// data type frame's "based on" items), so switching between them brings each text back.
// Unchecking the box writes the empty default (the model drops a column's default then).

#include "subeditors/DefaultValueFm.h"

#include <array>

namespace harlock {

class TFieldDefValueFrame : public TDefaultValueFrame {
    Q_OBJECT
public:
    explicit TFieldDefValueFrame(QWidget* parent = nullptr);

    void SetDatabase(TIFDatabase* database) override;
    void SetFrameEnabled(bool value) override;
    void ParseText(const QString& text, TIFFieldData* fieldData) override;
    // Re-applies the enabled rules with the current state.
    void UpdateEnabled();
    void RefreshEnabled() { UpdateEnabled(); }
    // The text kept for the owner's current mode (empty for a negative mode).
    QString GetKeptText();

    QCheckBox* chUseDefault = nullptr;

protected:
    bool UsesDefault() override;
    void ValueChanged() override;
    void LoadDefault(QObject* object) override;
    void UpdateContextControls() override;
    void ShowContextEditor() override;
    void SetupForType(TIFFieldData* fieldData) override;
    bool Validate(const QString& text, QString& message) override;
    void WriteDefault(const QString& text) override;
    virtual bool CanUseDefault();
    void KeepText(const QString& text);
    // Whether "Use default value" is checked (and so the editors may be used).
    bool UseChecked() const;

private:
    void chUseDefaultPropertiesChange();
    std::array<QString, 3> FKeptTexts;
};

} // namespace harlock
