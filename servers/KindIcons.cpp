/*
 * Turns an object kind into an image index and fetches that picture from the shared menu image
 * list.
 */
#include "servers/KindIcons.h"

#include "shell/ImagesDm.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/core/ImageLists.h"

namespace harlock {

QIcon ObjectKindIcon(int32_t kind)
{
    TdmImages* images = dmImages();
    return images && images->MenuImages
               ? images->MenuImages->Icon(GetObjectStyleImageIndex(kind, isObject))
               : QIcon();
}

} // namespace harlock
