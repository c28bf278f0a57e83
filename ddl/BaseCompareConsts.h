#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace harlock {

// A compared object kind's texts; Image -1 for a kind without a picture.
struct TCompareKindText {
    int32_t Kind;
    const char* Key;
    const char* Caption;
    const char* ListCaption;
    int32_t Image;
};

// A compared property's texts.
struct TComparePropertyText {
    int32_t Id;
    const char* Key;
    const char* Caption;
};

// The texts of a kind or property from a table; false, the outputs untouched,
// when the table lacks it.
bool FindCompareKindText(std::span<const TCompareKindText> rows, int32_t kind, QString& textKey,
                         int32_t& imageIndex, QString& listCaption, QString& caption);
bool FindComparePropertyText(std::span<const TComparePropertyText> rows, int32_t propertyId,
                             QString& textKey, QString& caption);

// The server-independent texts of compared object types and properties; a
// server flavour derives its own texts class and answers its further types.
class TBaseCompareConsts {
public:
    virtual ~TBaseCompareConsts() = default;

    // Key, picture, extra name and caption of a compared object type; a type it
    // does not know leaves key, picture and caption as they are and the extra
    // name empty.
    virtual void GetObjectTypeInfo(uint8_t type, QString& textKey, int32_t& imageIndex,
                                   QString& extraName, QString& caption) const;
    // Key and caption of a property; a code it does not know leaves both as they are.
    virtual void GetPropertyTypeInfo(uint16_t propertyId, QString& textKey, QString& caption) const;
};

// Maps a type's picture to what the caller wants of it (the object kind whose
// tree picture it is, the icon index of the kind).
using TCompareImageMapper = std::function<int32_t(int32_t imageIndex)>;

// The checked lookups: the key is cleared first and an empty key raises
// ECompareInfoError "No information of object type." ("… property type.").
// kind is the picture through the mapper (the picture itself without one).
void GetObjectTypeChecked(const TBaseCompareConsts& consts, uint8_t type, QString& textKey,
                          int32_t& kind, QString& extraName, QString& caption,
                          const TCompareImageMapper& mapper = {});
void GetPropertyTypeChecked(const TBaseCompareConsts& consts, uint16_t propertyId, QString& textKey,
                            QString& caption);

// Registers the two providers of the compare information tables that read
// consts: "No information of object type." or "No information of property
// type." is raised for a kind or property without a text key. Without a
// mapper the icon index is the image index.
void RegisterCompareConstsProviders(const TBaseCompareConsts* consts,
                                    TCompareImageMapper mapper = {});

} // namespace harlock
