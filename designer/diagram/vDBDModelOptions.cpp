/*
 * Holds the drawing options of a diagram and its pages and copies them between the model's
 * options, a page's options and the program's designer settings. A page's options start from the
 * defaults and then take the model's values. Assign and AssignSettings bring values in, and
 * AssignTo writes them out to the settings. One table of member pointers drives the shared
 * switches in resets and copies alike, so the directions stay in step.
 */
#include "designer/diagram/vDBDModelOptions.h"

#include "settings/ToolGroupOptions.h"
#include "shell/ImagesDm.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/core/ImageLists.h"

namespace harlock {

// A switch: this class's member, the designer settings' one, and its default.
struct TvDBDModelOptions::TSettingsSwitch {
    bool TvDBDModelOptions::*Own;
    bool TBaseVDDOptions::*Settings;
    bool Default;
};

// SetDefaults, Assign, AssignSettings and AssignTo loop over these rows, so a switch added here is
// covered by all four. The defaults repeat the member initializers in the header; change both
// together. The header declares the array without a size, so this definition must stand above
// those loops.
const TvDBDModelOptions::TSettingsSwitch TvDBDModelOptions::kSettingsSwitches[] = {
    {&TvDBDModelOptions::FShowAttrIcons, &TBaseVDDOptions::ShowAttrIcons, true},
    {&TvDBDModelOptions::FShowEntIcons, &TBaseVDDOptions::ShowEntIcons, true},
    {&TvDBDModelOptions::FDrawPKFirst, &TBaseVDDOptions::DrawPKFirst, true},
    {&TvDBDModelOptions::FShowOnlyNames, &TBaseVDDOptions::ShowOnlyNames, false},
    {&TvDBDModelOptions::FDrawFKNames, &TBaseVDDOptions::DrawFKNames, false},
};

TvDBDModelOptions::TvDBDModelOptions(TvDBDCustomModel* model, TvDBDCustomModelPage* page)
    : TvDBDCustomModelOptions(model, page)
{
    // The base constructor ran its own steps only: do the diagram's, then take the model's.
    CreateAttrs();
    // Must come before Assign, or the defaults would overwrite what the page takes from its model.
    // Options made without a page keep these defaults.
    SetDefaults(false);
    if (page && Model() && Model()->Options())
        Assign(Model()->Options());
}

void TvDBDModelOptions::CreateAttrs()
{
    for (QImage& picture : FPictures)
        picture = QImage();
}

void TvDBDModelOptions::SetDefaults(bool keepGrid)
{
    TvDBDCustomModelOptions::SetDefaults(keepGrid);
    SetBringFocusedToFront(true);
    FDragFieldName = false;
    // With keepGrid set, the table's switches survive along with the grid, while the values set
    // outside this loop are reset either way. Notation and pictures are not touched here.
    if (!keepGrid)
        for (const TSettingsSwitch& s : kSettingsSwitches)
            this->*s.Own = s.Default;
    FShowAttrInfo = true;
}

void TvDBDModelOptions::Assign(TPersistent* source)
{
    // The designer settings are a different class with their own member names, so they are
    // translated field by field and never reach the base's Assign.
    if (auto* settings = qobject_cast<TBaseVDDOptions*>(source)) {
        AssignSettings(*settings);
        return;
    }
    TvDBDCustomModelOptions::Assign(source);
    auto* other = qobject_cast<TvDBDModelOptions*>(source);
    if (!other)
        return;
    FNotation = other->FNotation;
    // The table icon stands for the whole set: a null image has height 0, and then all pictures
    // are taken over, replacing even a field icon already set. With a table icon present, none are
    // copied.
    if (FPictures[opTableIcon].height() == 0)
        FPictures = other->FPictures;
    for (const TSettingsSwitch& s : kSettingsSwitches)
        this->*s.Own = other->*s.Own;
}

void TvDBDModelOptions::AssignSettings(const TBaseVDDOptions& source)
{
    SetDrawGrid(source.ShowGrid);
    SetSnapToGrid(source.SnapToGrid);
    SetGridXSize(source.GridXSize);
    SetGridYSize(source.GridYSize);
    SetDrawPageBounds(source.DrawPageBounds);
    for (int i = 0; i < vdbdObjectTypeCount; ++i)
        ObjectAttr(TvDBDObjectType(i))->Assign(source.ObjectAttr(TvDBDObjectType(i)));
    // The two notation enums are separate types, so they are matched by name and not cast;
    // anything but mnIE becomes mnIDEF1x.
    FNotation = source.Notation == TBaseVDDOptions::mnIE ? mnIE : mnIDEF1x;
    for (const TSettingsSwitch& s : kSettingsSwitches)
        this->*s.Own = source.*s.Settings;
}

void TvDBDModelOptions::AssignTo(TPersistent* dest)
{
    auto* settings = qobject_cast<TBaseVDDOptions*>(dest);
    if (!settings) {
        TvDBDCustomModelOptions::AssignTo(dest);
        return;
    }
    settings->ShowGrid = GetDrawGrid();
    settings->SnapToGrid = GetSnapToGrid();
    settings->GridXSize = GetGridXSize();
    settings->GridYSize = GetGridYSize();
    settings->DrawPageBounds = GetDrawPageBounds();
    for (int i = 0; i < vdbdObjectTypeCount; ++i)
        settings->SetObjectAttr(TvDBDObjectType(i), ObjectAttr(TvDBDObjectType(i)));
    settings->Notation = FNotation == mnIE ? TBaseVDDOptions::mnIE : TBaseVDDOptions::mnIDEF1x;
    for (const TSettingsSwitch& s : kSettingsSwitches)
        settings->*s.Settings = this->*s.Own;
}

const QImage* TvDBDModelOptions::Graphic(TvDBDOptionPicture which) const
{
    // The pointer leads into this object's own array: it must not outlive the options, and a later
    // SetPicture changes the image behind it.
    const QImage& picture = FPictures[size_t(which)];
    return picture.isNull() ? nullptr : &picture;
}

void TvDBDModelOptions::SetPicture(TvDBDOptionPicture which, const QImage& value)
{
    FPictures[size_t(which)] = value;
    PageRepaint();
}

void TvDBDModelOptions::SetNotation(TvdModelNotation value)
{
    SetAndRepaint(FNotation, value);
}

void TvDBDModelOptions::SetShowEntIcons(bool value)
{
    SetAndRepaint(FShowEntIcons, value);
}
void TvDBDModelOptions::SetShowAttrIcons(bool value)
{
    SetAndRepaint(FShowAttrIcons, value);
}
void TvDBDModelOptions::SetDrawPKFirst(bool value)
{
    SetAndRepaint(FDrawPKFirst, value);
}
void TvDBDModelOptions::SetDrawFKNames(bool value)
{
    SetAndRepaint(FDrawFKNames, value);
}
void TvDBDModelOptions::SetShowAttrInfo(bool value)
{
    SetAndRepaint(FShowAttrInfo, value);
}

void vDBDLoadEntityPictures(TvDBDModelOptions& options)
{
    TdmImages* images = dmImages();
    if (!images || !images->ImageList)
        return;
    const std::pair<TvDBDOptionPicture, TvDBDDesignerKind> pictures[] = {
        {opTableIcon, dkTable},
        {opViewIcon, dkView},
        {opProcedureIcon, dkProcedure},
        {opFunctionIcon, dkFunction}};
    for (const auto& [which, kind] : pictures) {
        const int index = GetObjectImageIndex(kind);
        // A kind without a valid index keeps its present picture, and the others are still loaded.
        if (index >= 0 && index < images->ImageList->Count())
            options.SetPicture(which, images->ImageList->Pixmap(index).toImage());
    }
}

} // namespace harlock
