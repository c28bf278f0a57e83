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

// The server-independent texts of compared object kinds and properties; a
// server flavour derives its own texts class and answers its further kinds.
class TBaseCompareConsts {
public:
    virtual ~TBaseCompareConsts() = default;

    // Empty texts and image -1 for a kind it does not know.
    virtual void GetObjectTypeText(int32_t kind, QString& textKey, int32_t& imageIndex,
                                   QString& listCaption, QString& caption) const;
    // Empty texts for a property it does not know.
    virtual void GetPropertyText(int32_t propertyId, QString& textKey, QString& caption) const;
};

// Maps a kind's image index to the icon index of the kind.
using TCompareImageMapper = std::function<int32_t(int32_t imageIndex)>;

// Registers the two providers of the compare information tables that read
// consts: "No information of object type." or "No information of property
// type." is raised for a kind or property without a text key. Without a
// mapper the icon index is the image index.
void RegisterCompareConstsProviders(const TBaseCompareConsts* consts,
                                    TCompareImageMapper mapper = {});

} // namespace harlock
