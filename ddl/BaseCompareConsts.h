#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace harlock {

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
