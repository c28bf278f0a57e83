// The picture table of the shared image lists: which theme icon stands at each index.
// Indexes and counts are fixed by the object-kind maps; an index without an entry draws
// a generated glyph with its number.
#include "widgets/core/ImageLists.h"

#include <QHash>

namespace harlock {

namespace {

struct KindPictures {
    int kind;
    const char* icon; // empty: no fitting icon, the glyph is drawn
    int object, newImage, editImage, dropImage, tree;
};

const KindPictures kKinds[] = {
    {0, "server-database", 4, -1, -1, -1, 226}, // Database (connected)
    {1, "network-disconnect", 99, -1, -1, -1, 226}, // Database (not connected)
    {2, "table", 13, 355, 357, 356, 36}, // Table
    {3, "code-function", 14, 706, 710, 708, 40}, // External Function
    {4, "format-list-unordered", 145, 148, 149, 150, 43}, // Field
    {5, "database-index", 146, 151, 152, 153, 44}, // Index
    {6, "key-enter", 204, 154, 155, 156, 116}, // Primary Key
    {7, "insert-link", 289, 290, 291, 292, 45}, // Foreign Key
    {8, "folder", -1, -1, -1, -1, -1}, // User folder (favourites)
    {9, "folder", -1, -1, -1, -1, 365}, // Miscellaneous
    {10, "im-user", 177, 189, 447, 190, 83}, // User
    {11, "network-server", 82, -1, -1, -1, 11}, // Host
    {13, "view-list-tree", 26, -1, -1, -1, -1}, // query builder window
    {14, "view-statistics", 6, -1, -1, -1, -1}, // SQL monitor window
    {15, "object-locked", 19, -1, -1, -1, -1}, // Grants
    {16, "text-x-script", 73, -1, -1, -1, -1}, // SQL Script
    {18, "text-x-sql", 49, -1, -1, -1, 365}, // SQL editor window
    {19, "emblem-important", -1, -1, -1, -1, 8}, // Constraint
    {20, "document-print", 35, -1, -1, -1, -1}, // metadata print window
    {22, "format-text-bold", 293, 294, 295, 296, 122}, // Unique
    {24, "office-chart-bar", 56, -1, -1, -1, -1}, // visual database designer window
    {25, "network-server", 82, -1, -1, -1, 11}, // Host (SSH tunnel)
    {26, "code-context", 142, 362, 363, 364, 38}, // Procedure
    {27, "code-function", 143, 366, 367, 368, 39}, // SQL Function
    {28, "view-form", 144, 370, 371, 372, 37}, // View
    {29, "emblem-favorite", 159, -1, -1, -1, 29}, // Favorite Objects
    {30, "document-preview", 158, 559, 560, 561, 41}, // Report
    {31, "document-preview", 344, 559, 560, 561, 41}, // Report
    {32, "document-preview", 171, 559, 560, 561, 41}, // Report
    {40, "", -1, 702, 703, 704, -1},
    {53, "", 181, 768, 770, 769, 68},
    {54, "group", 48, 111, 188, 113, 84}, // Role
    {55, "", 182, 662, 663, 664, 69},
    {56, "", 184, 762, 764, 763, 70},
    {57, "", 183, 774, 776, 775, 71},
    {58, "", 178, 209, 210, 208, 72},
    {59, "view-sort-ascending", 180, 507, 509, 508, 73}, // Generator
    {60, "media-playback-start", 179, 212, 213, 211, 74}, // Trigger
    {61, "code-variable", -1, -1, -1, -1, 75}, // Argument
    {62, "dialog-ok", 195, 206, 207, 205, 76}, // Check
    {63, "", 187, 562, 563, 564, 77},
    {64, "code-class", 186, 428, 430, 429, 78}, // Domain
    {65, "", 201, 580, 581, 582, 79},
    {66, "view-list-tree", 194, -1, -1, -1, -1}, // dependency tree window
    {80, "view-task", 84, -1, -1, -1, -1}, // to-do list window
    {81, "", 245, 641, 642, 643, 82},
    {85, "", 246, 647, 648, 649, 86},
    {87, "dialog-warning", 288, 504, 506, 505, 115}, // Exception
    {88, "media-playback-pause", 179, 212, 213, 211, 74}, // Trigger (inactive)
    {89, "view-filter", 287, 501, 503, 502, 117}, // BLOB Filter
    {93, "", 266, 259, 261, 260, 231},
    {94, "", 476, 778, 780, 779, 407},
    {95, "", 442, 255, 254, 256, 229},
    {96, "", 443, 249, 248, 250, 230},
    {97, "", 441, 671, 447, 672, 228},
    {98, "", 258, -1, -1, -1, -1},
    {102, "", 268, 262, 267, 263, 232},
    {103, "", 247, 644, 645, 646, 104},
    {105, "", 269, 650, 651, 652, 106},
    {107, "", 264, 565, 566, 567, 111},
    {108, "media-playback-start", 265, 668, 669, 670, 112}, // Database Trigger
    {109, "", 270, 656, 657, 658, 113},
    {110, "", 271, 653, 654, 655, 114},
    {119, "", 444, -1, -1, -1, 233},
    {120, "", 445, 275, 274, 276, 234},
    {121, "state-offline", 82, -1, -1, -1, 11}, // Host (not connected)
    {123, "go-next", 313, -1, -1, -1, 118}, // Input Parameter
    {124, "go-previous", 314, -1, -1, -1, 129}, // Output Parameter
    {125, "media-playback-pause", 146, 151, 152, 153, 44}, // Index (inactive)
    {126, "code-variable", 315, -1, -1, -1, 132}, // Argument
    {127, "go-previous", 316, -1, -1, -1, 133}, // Returns
    {128, "code-variable", 216, 577, 578, 579, 130}, // Variable
    {134, "", 526, -1, -1, -1, -1},
    {137, "", 318, 705, 709, 707, 138},
    {139, "", 319, 212, 213, 211, 158},
    {140, "package", 320, 574, 575, 576, 159}, // Package
    {141, "", 321, 817, 818, 819, 160},
    {142, "", 322, 793, 794, 795, 161},
    {143, "", 323, 568, 569, 570, 162},
    {144, "view-history", 324, 494, 495, 496, 163}, // Journal
    {145, "", 325, 796, 797, 798, 164},
    {146, "", 327, 814, 815, 816, 165},
    {147, "", 328, 571, 572, 573, 166},
    {148, "", 329, -1, -1, -1, 167},
    {149, "", 330, 808, 809, 810, 168},
    {150, "", 331, 802, 803, 804, 169},
    {151, "", 332, 805, 806, 807, 170},
    {152, "", 333, 799, 800, 801, 171},
    {153, "", 334, 594, 595, 596, 172},
    {154, "", 335, -1, -1, -1, 173},
    {155, "", 336, 586, 587, 588, 174},
    {156, "", 337, -1, -1, -1, 175},
    {157, "", 338, -1, -1, -1, 176},
    {163, "", -1, 494, 495, 496, -1},
    {177, "", 340, -1, -1, -1, 178},
    {179, "", 339, -1, -1, -1, 180},
    {181, "", 326, 811, 812, 813, 182},
    {187, "bookmarks", 394, 397, 399, 398, 186}, // Favorite Query
    {188, "", 436, 423, 424, 425, 269},
    {189, "", 433, 408, 409, 410, 195},
    {190, "", 434, 417, 418, 419, 196},
    {191, "notifications", 435, 405, 406, 407, 197}, // event alerts window
    {192, "", -1, -1, -1, -1, 198},
    {193, "", 395, 414, 415, 416, 199},
    {194, "user-identity", 455, 420, 421, 422, 201}, // Embedded User
    {214, "globe", 253, -1, -1, -1, -1}, // news and update window
    {215, "network-server", 82, -1, -1, -1, 11}, // Host (HTTP tunnel)
    {217, "", -1, -1, -1, -1, 8},
    {224, "", 394, -1, -1, -1, -1},
    {227, "", 448, 462, 463, 464, 248},
    {235, "code-context", -1, -1, -1, -1, 236}, // Cursor
    {244, "", -1, -1, -1, -1, 242},
    {245, "", -1, -1, -1, -1, 243},
    {246, "", 446, 668, 669, 670, 247},
    {252, "", 458, 459, 460, 461, 251},
    {254, "", 465, 583, 584, 585, 253},
    {262, "code-context", 142, 362, 363, 364, 38}, // Procedure
    {263, "media-playback-start", 265, 668, 669, 670, 112}, // Database Trigger
    {268, "", 466, -1, -1, -1, -1},
    {281, "", 471, 659, 660, 661, 280},
    {285, "", 472, 665, 666, 667, 286},
    {287, "", 467, 617, 619, 618, 288},
    {289, "", 468, 620, 622, 621, 290},
    {291, "", 469, 589, 590, 591, 292},
    {293, "", 473, 474, -1, 475, -1},
    {294, "view-history", -1, 494, 495, 496, -1}, // Journal
    {295, "", 485, -1, -1, -1, -1},
    {296, "", 486, -1, -1, -1, -1},
    {309, "", 518, 771, 773, 772, 310},
    {311, "", 519, 765, 767, 766, 312},
    {315, "", 523, 623, 624, 625, 316},
    {317, "", 524, 629, 630, 631, 318},
    {319, "", 525, 626, 627, 628, 320},
    {321, "", 526, 632, 633, 634, 322},
    {323, "", 527, 638, 639, 640, 324},
    {325, "", 528, 635, 636, 637, 326},
    {329, "state-error", 82, -1, -1, -1, 11}, // Host (failed connection)
    {330, "server-database", -1, -1, -1, -1, 226}, // Database
    {332, "languages", 491, -1, -1, -1, -1}, // form localization window
    {333, "", 544, 545, 546, 547, 334},
    {335, "", 554, 555, 556, 557, 336},
    {337, "", 549, 550, 551, 552, 338},
    {339, "edit-find", 489, -1, -1, -1, -1}, // option finder window
    {342, "", 597, -1, -1, -1, -1},
    {343, "", 690, 275, 276, 274, 344},
    {349, "", 598, -1, -1, -1, 356},
    {350, "", 599, -1, -1, -1, 357},
    {351, "", 600, -1, -1, -1, 358},
    {352, "", 601, 614, 615, 616, 359},
    {353, "", 602, -1, -1, -1, 360},
    {354, "", 603, -1, -1, -1, 361},
    {355, "", 604, -1, -1, -1, 362},
    {363, "", 691, 698, 700, 699, 364},
    {367, "user-identity", 455, 420, 421, 422, 201}, // Embedded User
    {369, "", 353, -1, -1, -1, -1},
    {374, "folder-script", 681, -1, -1, -1, -1}, // Local Scripts
    {375, "folder-script", 681, -1, -1, -1, 374}, // Local Scripts
    {376, "folder-cloud", 684, -1, -1, -1, -1}, // Shared Scripts
    {377, "text-x-script", 684, -1, -1, -1, 376}, // Shared Script
    {387, "", 678, 820, 821, 822, 388},
    {390, "", 169, -1, -1, -1, -1},
    {391, "", 679, -1, -1, -1, -1},
    {392, "", 680, -1, -1, -1, -1},
    {393, "folder-cloud", 684, -1, -1, -1, 376}, // Shared Scripts
    {394, "", 46, -1, -1, -1, -1},
    {396, "view-sort-ascending", 725, 726, 777, 727, 397}, // Collation
    {398, "project-development", 729, -1, -1, -1, -1}, // Project
    {399, "project-development", 729, -1, -1, -1, -1}, // Project
    {404, "", -1, -1, -1, -1, 405},
    {410, "", 784, 785, 787, 786, 411},
    {426, "", 829, 831, 832, 833, 428},
    {427, "", 830, 834, 835, 836, 429},
    {515, "", 515, -1, -1, -1, -1},
    {517, "", 517, -1, -1, -1, -1},
};

// Menu pictures of commands (not object kinds).
struct NamedPicture {
    int index;
    const char* icon;
};

const NamedPicture kMenuCommands[] = {
    {30, "edit-copy"},          {31, "edit-paste"},          {37, "go-next"},
    {38, "go-last"},            {39, "go-previous"},         {40, "go-first"},
    {51, "document-export"},    {52, "text-x-sql"},          {54, "go-up"},
    {55, "go-down"},            {59, "document-properties"},
    {78, "document-import"},    {80, "document-edit"},       {132, "go-previous-view"},
    {133, "go-next-view"},
    // Privilege states and commands of the grant grids.
    {221, "list-remove"},       {286, "checkmark"},          {346, "security-high"},
    {388, "edit-select-all"},   {392, "edit-clear-all"},     {592, "view-list-details"},
};

struct Tables {
    QHash<int, TImageSource> menu;
    QHash<int, TImageSource> node;
};

const Tables& tables()
{
    static const Tables t = [] {
        Tables t;
        auto put = [](QHash<int, TImageSource>& map, int index, const char* icon, TImageSource::TOverlay overlay) {
            if (index < 0 || map.contains(index))
                return;
            map.insert(index, TImageSource{QString::fromLatin1(icon), overlay});
        };
        // A node's image index is its kind: a kind's own picture comes first, then the
        // folder pictures of the tree column fill the indexes no kind names.
        for (const KindPictures& k : kKinds)
            if (*k.icon)
                put(t.node, k.kind, k.icon, TImageSource::ovNone);
        for (const KindPictures& k : kKinds) {
            put(t.menu, k.object, k.icon, TImageSource::ovNone);
            put(t.menu, k.newImage, k.icon, TImageSource::ovNew);
            put(t.menu, k.editImage, k.icon, TImageSource::ovEdit);
            put(t.menu, k.dropImage, k.icon, TImageSource::ovDrop);
            put(t.node, k.tree, k.icon, TImageSource::ovNone);
        }
        for (const NamedPicture& n : kMenuCommands)
            put(t.menu, n.index, n.icon, TImageSource::ovNone);
        return t;
    }();
    return t;
}

} // namespace

TImageSource MenuImageSource(int index)
{
    return tables().menu.value(index);
}

TImageSource NodeImageSource(int index)
{
    return tables().node.value(index);
}

} // namespace harlock
