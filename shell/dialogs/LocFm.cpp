/*
 * Ties a frame to the language source in two stages: the constructor prepares the localizer and
 * its callbacks, and AfterConstruction builds the contents, connects the source and applies the
 * language.
 */
#include "shell/dialogs/LocFm.h"

#include "shell/BaseF.h"
#include "shell/TolvBaseF.h"

#include "foundation/locale/FormLocalizer.h"

namespace harlock {

TLocalizedFrame::TLocalizedFrame(QWidget* parent) : TBaseFrame(parent)
{
    SetLocalizationOwner(this);
    FLocalizer = new TQFormLocalizer(this);
    SetupLocalizer(FLocalizer, false);
    // The section is asked for on each localization, not stored here, so an override in a derived
    // frame takes effect.
    FLocalizer->OnBeforeLocalize = [this](QObject*, QString& section) {
        section = GetLocalizationSection();
        PrepareGuardedSection(FLocalizer, section);
    };
    FLocalizer->OnLanguageChanged = [this](QObject*) { ApplyLanguage(); };
}

TLocalizedFrame::~TLocalizedFrame() = default;

void TLocalizedFrame::AfterConstruction()
{
    if (IsConstructed())
        return;
    TBaseFrame::AfterConstruction();
    // InitFrame is virtual and would not reach a derived class from the constructor. It runs
    // before the source is set so that its controls exist by then.
    InitFrame();
    FLocalizer->SetSource(GlobalLanguageSource());
    ApplyLanguage();
}

QString TLocalizedFrame::GetLocalizationSection() const
{
    return DesignClassName(this);
}

} // namespace harlock
