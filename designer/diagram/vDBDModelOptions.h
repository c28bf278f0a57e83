#pragma once
// The options of a database diagram and of each of its pages: notation, icons and the switches
// that decide how boxes and relations are drawn.

#include "designer/core/vDBDClasses.h"

#include <QImage>

namespace harlock {

class TBaseVDDOptions;

enum TvdModelNotation : int32_t { mnIDEF1x, mnIE };

// The pictures of the options, in their published order.
enum TvDBDOptionPicture : int32_t {
    opTableIcon,
    opFieldIcon,
    opFieldPKIcon,
    opFieldUniqueIcon,
    opFieldFKIcon,
    opFieldPFKIcon,
    opFieldUFKIcon,
    opParamInIcon,
    opParamOutIcon,
    opParamInOutIcon,
    opReturnIcon,
    opProcedureIcon,
    opFunctionIcon,
    opViewIcon,
    opCommentIcon,
    opPictureCount
};

class TvDBDModelOptions : public TvDBDCustomModelOptions {
    Q_OBJECT
    Q_PROPERTY(bool DragFieldName READ GetDragFieldName WRITE SetDragFieldName)
    Q_PROPERTY(int Notation READ GetNotationValue WRITE SetNotationValue)
    Q_PROPERTY(bool ShowEntIcons READ GetShowEntIcons WRITE SetShowEntIcons)
    Q_PROPERTY(bool ShowAttrIcons READ GetShowAttrIcons WRITE SetShowAttrIcons)
    Q_PROPERTY(bool DrawPKFirst READ GetDrawPKFirst WRITE SetDrawPKFirst)
    Q_PROPERTY(bool ShowOnlyNames READ GetShowOnlyNames WRITE SetShowOnlyNames)
    Q_PROPERTY(bool DrawFKNames READ GetDrawFKNames WRITE SetDrawFKNames)
    Q_PROPERTY(bool ShowAttrInfo READ GetShowAttrInfo WRITE SetShowAttrInfo)

public:
    TvDBDModelOptions(TvDBDCustomModel* model, TvDBDCustomModelPage* page);
    // The factory a diagram model hands to its base.
    static TvDBDCustomModelOptions* Make(TvDBDCustomModel* model, TvDBDCustomModelPage* page)
    {
        return new TvDBDModelOptions(model, page);
    }

    // Also takes the application-wide designer settings.
    void Assign(TPersistent* source) override;
    void CreateAttrs() override;
    void SetDefaults(bool keepGrid) override;

    // An empty picture is a null image.
    const QImage& Picture(TvDBDOptionPicture which) const { return FPictures[size_t(which)]; }
    // Nullptr for an empty picture: what an object shows.
    const QImage* Graphic(TvDBDOptionPicture which) const;
    void SetPicture(TvDBDOptionPicture which, const QImage& value);

    bool GetDragFieldName() const { return FDragFieldName; }
    void SetDragFieldName(bool value) { FDragFieldName = value; }
    TvdModelNotation GetNotation() const { return FNotation; }
    void SetNotation(TvdModelNotation value);
    bool GetShowEntIcons() const { return FShowEntIcons; }
    void SetShowEntIcons(bool value);
    bool GetShowAttrIcons() const { return FShowAttrIcons; }
    void SetShowAttrIcons(bool value);
    bool GetDrawPKFirst() const { return FDrawPKFirst; }
    void SetDrawPKFirst(bool value);
    bool GetShowOnlyNames() const { return FShowOnlyNames; }
    void SetShowOnlyNames(bool value);
    bool GetDrawFKNames() const { return FDrawFKNames; }
    void SetDrawFKNames(bool value);
    bool GetShowAttrInfo() const { return FShowAttrInfo; }
    void SetShowAttrInfo(bool value);

protected:
    void AssignTo(TPersistent* dest) override;

private:
    int GetNotationValue() const { return FNotation; }
    void SetNotationValue(int value) { SetNotation(TvdModelNotation(value)); }
    void AssignSettings(const TBaseVDDOptions& source);
    // The switches the program's designer settings keep too.
    struct TSettingsSwitch;
    static const TSettingsSwitch kSettingsSwitches[];

    TvdModelNotation FNotation = mnIDEF1x;
    bool FDragFieldName = false;
    bool FShowAttrIcons = true;
    bool FShowEntIcons = true;
    bool FDrawPKFirst = true;
    bool FShowOnlyNames = false;
    bool FDrawFKNames = false;
    bool FShowAttrInfo = true;
    std::array<QImage, opPictureCount> FPictures;
};

// The object kinds whose node pictures head the diagram's boxes.
enum TvDBDDesignerKind : int32_t { dkTable = 2, dkProcedure = 26, dkFunction = 27, dkView = 28 };
// Fills the header pictures of tables, views, procedures and functions from the program's shared
// node pictures; without the image module the pictures stay as they are.
void vDBDLoadEntityPictures(TvDBDModelOptions& options);

// The options of an object's page, or nullptr when the page carries other options.
TvDBDModelOptions* vDBDPageOptions(const TvDBDFloatObject* obj);

} // namespace harlock
