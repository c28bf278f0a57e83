#include "shell/dialogs/LocFm.h"

#include "shell/BaseF.h"
#include "shell/TolvBaseF.h"

#include "foundation/locale/FormLocalizer.h"

namespace harlock {

TLocalizedFrame::TLocalizedFrame(QWidget* parent) : TBaseFrame(parent)
{
    SetLocalizationOwner(this);
    FLocalizer = new TQFormLocalizer(this);
    FLocalizer->setObjectName(QStringLiteral("Localizer"));
    FLocalizer->SetDependencies(
        {QStringLiteral("Caption=Action.Caption"), QStringLiteral("Hint=Action.Hint")});
    FLocalizer->SetPropNames(
        {QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("Text"),
         QStringLiteral("Lines"), QStringLiteral("Items"), QStringLiteral("Strings"),
         QStringLiteral("Title"), QStringLiteral("LeftCaption"), QStringLiteral("RightCaption"),
         QStringLiteral("ButtonCaptions"), QStringLiteral("Filter"), QStringLiteral("Tabs"),
         QStringLiteral("Properties.Caption"), QStringLiteral("Properties.Items.Caption"),
         QStringLiteral("Caption.Text"), QStringLiteral("Bands.Caption.Text"),
         QStringLiteral("Comments"), QStringLiteral("Description")});
    FLocalizer->OnBeforeLocalize = [this](QObject*, QString& section) {
        section = GetLocalizationSection();
        PrepareGuardedSection(FLocalizer, section);
    };
    GuardLocalizerAliases(FLocalizer);
    FLocalizer->OnLanguageChanged = [this](QObject*) { ApplyLanguage(); };
}

TLocalizedFrame::~TLocalizedFrame() = default;

void TLocalizedFrame::AfterConstruction()
{
    if (IsConstructed())
        return;
    TBaseFrame::AfterConstruction();
    InitFrame();
    FLocalizer->SetSource(GlobalLanguageSource());
    ApplyLanguage();
}

QString TLocalizedFrame::GetLocalizationSection() const
{
    QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

} // namespace harlock
