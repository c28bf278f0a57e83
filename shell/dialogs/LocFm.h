#pragma once

// The base of every reusable pane: the frame's texts come from the language-file section
// named after its class and follow every change of language.

#include "shell/BaseFm.h"

namespace harlock {

class TQFormLocalizer;

class TLocalizedFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TLocalizedFrame(QWidget* parent = nullptr);
    ~TLocalizedFrame() override;

    void AfterConstruction() override;

    TQFormLocalizer* Localizer() const { return FLocalizer; }
    // The section of the frame's texts: its class name ("TOkCancelFrame").
    virtual QString GetLocalizationSection() const;

    // Builds controls or lists at creation, before the frame is bound to the language.
    virtual void InitFrame() {}
    // At the end of creation and after each change of language.
    virtual void ApplyLanguage() {}
    // The appearance scheme is about to reach the frame's controls.
    virtual void AppearanceChanged() {}

private:
    TQFormLocalizer* FLocalizer = nullptr;
};

} // namespace harlock
