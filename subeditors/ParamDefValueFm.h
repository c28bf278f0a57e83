#pragma once

// The default value pane of procedure and function parameters and PSQL variables: a
// local variable also takes a free expression ("Set value to" EXPRESSION, typed in the
// text editor), checked before saving by compiling a test procedure that declares the
// variable with the locally run PSQL precompiler (nothing reaches the server).

#include "subeditors/FieldDefValueFm.h"

namespace harlock {

class TParamDefValueFrame : public TFieldDefValueFrame {
    Q_OBJECT
public:
    explicit TParamDefValueFrame(QWidget* parent = nullptr);

    void SetMaxLength(int length) override;
    void ParseText(const QString& text, TIFFieldData* fieldData) override;
    bool IsExpressionSelected() const;
    // The test procedure that declares a variable of the declaration text.
    static QString BuildCheckProcedure(const QString& declaration);

protected:
    bool CanUseDefault() override;
    void UpdateContextControls() override;
    void ShowContextEditor() override;
    void SetupForType(TIFFieldData* fieldData) override;
    bool Validate(const QString& text, QString& message) override;
    // Whether the object is a PSQL local variable (neither an input nor an output
    // parameter).
    bool IsVariable() const;
};

} // namespace harlock
