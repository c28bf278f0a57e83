/*
 * Turns Unicode text into runs of glyph ids for PDF pages and cuts font subsets that hold the
 * glyphs drawn. Layout and Width send each character through Pick, which tries the primary face,
 * then a face remembered or found for that character, and last the primary face's glyph 0. Loaded
 * faces stay in FFaces and are known by their index there, with -1 for no face. Layout records the
 * glyphs in Used, so Subset and SubsetTag cover only what was laid out before they are called.
 */
#include "exportkit/Halvane4PDFUnicode.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <QCryptographicHash>
#include <QFile>

#include <mutex>

namespace harlock {

namespace {

const QString kFallbackFamily = QStringLiteral("DejaVu Sans");
constexpr int kThousand = 1000;
// In the OpenType head table xMin, yMin, xMax and yMax are four 16-bit values in bytes 36 to 43.
constexpr unsigned kHeadBBoxOffset = 36;
constexpr unsigned kHeadBBoxEnd = 44;
constexpr int kTagLetters = 6;
constexpr int kLetters = 26;

// fontconfig's default configuration is shared by the whole process (Qt uses it too).
std::mutex& fontconfigLock()
{
    static std::mutex lock;
    return lock;
}

hb_face_t* face(const TPDFUnicodeFonts::TFace& f)
{
    return static_cast<hb_face_t*>(f.HbFace);
}

hb_font_t* font(const TPDFUnicodeFonts::TFace& f)
{
    return static_cast<hb_font_t*>(f.HbFont);
}

// HarfBuzz gives an empty blob for a table the face lacks, so the length decides.
bool hasTable(hb_face_t* face, hb_tag_t tag)
{
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    const bool present = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return present;
}

// Cuts towards zero: at 2048 units per em, 1024 gives 500 and -483 gives -235. The long long keeps
// the product from overflowing, and a zero upem returns the value unscaled.
int toThousandths(int value, int upem)
{
    return upem > 0 ? int((long long)value * kThousand / upem) : value;
}

// Files fontconfig offers for a request, best first.
std::vector<std::pair<QString, int>> candidates(const QString& family, bool bold, bool italic, char32_t ch)
{
    std::vector<std::pair<QString, int>> files;
    std::lock_guard<std::mutex> guard(fontconfigLock());
    if (!FcInit())
        return files;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcCharSet* charset = nullptr;
    // Zero means no particular character: the files are then not filtered by coverage.
    if (ch) {
        charset = FcCharSetCreate();
        FcCharSetAddChar(charset, FcChar32(ch));
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            // The charset in the pattern only influences the ranking, so coverage is checked here
            // for each file.
            if (ch) {
                FcCharSet* has = nullptr;
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
                    !FcCharSetHasChar(has, FcChar32(ch)))
                    continue;
            }
            files.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(file)), index);
            // The rest are poorer matches; a few cover faces that cannot be embedded.
            if (files.size() >= 8)
                break;
        }
        FcFontSetDestroy(set);
    }
    if (charset)
        FcCharSetDestroy(charset);
    FcPatternDestroy(pattern);
    return files;
}

} // namespace

TPDFUnicodeFonts::TPDFUnicodeFonts() = default;

TPDFUnicodeFonts::~TPDFUnicodeFonts()
{
    // TFace keeps its HarfBuzz handles as plain pointers, so its own destructor frees neither.
    for (auto& f : FFaces) {
        hb_font_destroy(font(*f));
        hb_face_destroy(face(*f));
    }
}

int TPDFUnicodeFonts::LoadFace(const QString& file, int index)
{
    const QString key = file + QLatin1Char('|') + QString::number(index);
    if (auto it = FByFile.find(key); it != FByFile.end())
        return it->second;
    // Stored before the attempt, so that each failing return below leaves -1 behind and the same
    // file is not opened again.
    FByFile[key] = -1;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(QFile::encodeName(file).constData());
    if (!blob)
        return -1;
    hb_face_t* hbFace = hb_face_create(blob, unsigned(index));
    hb_blob_destroy(blob);
    const bool glyf = hasTable(hbFace, HB_TAG('g', 'l', 'y', 'f'));
    const bool cff = hasTable(hbFace, HB_TAG('C', 'F', 'F', ' '));
    // A face without glyf or CFF outlines, such as one with bitmaps only, is refused. If both
    // tables exist, glyf wins.
    if (hb_face_get_glyph_count(hbFace) == 0 || (!glyf && !cff)) {
        hb_face_destroy(hbFace);
        return -1;
    }
    auto f = std::make_unique<TFace>();
    f->File = file;
    f->Index = index;
    f->CFF = !glyf;
    f->UnitsPerEm = int(hb_face_get_upem(hbFace));
    hb_font_t* hbFont = hb_font_create(hbFace);
    // With the scale equal to the units per em, HarfBuzz answers in font units, as toThousandths
    // expects.
    hb_font_set_scale(hbFont, f->UnitsPerEm, f->UnitsPerEm);
    hb_ot_font_set_funcs(hbFont);
    f->HbFace = hbFace;
    f->HbFont = hbFont;

    char name[128] = {0};
    unsigned length = sizeof(name);
    hb_ot_name_get_utf8(hbFace, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name);
    // Each refused byte becomes a dash, so My Font(1) gives My-Font-1-. A missing name leaves the
    // zeroed buffer empty and ends as Font.
    QByteArray ps(name);
    // A PDF name: no blanks or delimiters.
    for (char& c : ps)
        if (c <= ' ' || c > '~' || QByteArray("()<>[]{}/%#").contains(c))
            c = '-';
    f->PostScriptName = ps.isEmpty() ? QByteArray("Font") : ps;

    hb_blob_t* head = hb_face_reference_table(hbFace, HB_TAG('h', 'e', 'a', 'd'));
    unsigned headLength = 0;
    const char* h = hb_blob_get_data(head, &headLength);
    if (headLength >= kHeadBBoxEnd) {
        for (int i = 0; i < 4; ++i) {
            // Big-endian bytes; the int16_t cast brings back the sign, so FF 38 is -200 and not
            // 65336.
            const auto v = int16_t((uint8_t(h[kHeadBBoxOffset + 2 * i]) << 8) |
                                   uint8_t(h[kHeadBBoxOffset + 2 * i + 1]));
            f->BBox[i] = toThousandths(v, f->UnitsPerEm);
        }
    }
    hb_blob_destroy(head);
    hb_font_extents_t extents{};
    if (hb_font_get_h_extents(hbFont, &extents)) {
        f->Ascent = toThousandths(extents.ascender, f->UnitsPerEm);
        f->Descent = toThousandths(extents.descender, f->UnitsPerEm);
    }
    f->ItalicAngle = int(hb_style_get_value(hbFont, HB_STYLE_TAG_SLANT_ANGLE));
    FFaces.push_back(std::move(f));
    // Replaces the -1 stored above. Faces are only appended, so an index once cached stays valid.
    FByFile[key] = int(FFaces.size()) - 1;
    return int(FFaces.size()) - 1;
}

int TPDFUnicodeFonts::MatchFace(const QString& family, bool bold, bool italic, char32_t ch)
{
    for (const auto& [file, index] : candidates(family, bold, italic, ch)) {
        const int i = LoadFace(file, index);
        if (i < 0)
            continue;
        hb_codepoint_t glyph = 0;
        if (!ch || hb_font_get_nominal_glyph(font(*FFaces[size_t(i)]), ch, &glyph))
            return i;
    }
    return -1;
}

// Caches under a key such as Arial|b- for bold upright. A -1 is kept too, so a family with no
// usable face is searched for once.
int TPDFUnicodeFonts::PrimaryFace(const QString& family, bool bold, bool italic)
{
    const QString key = family + QLatin1Char('|') + QChar(bold ? u'b' : u'-') + QChar(italic ? u'i' : u'-');
    if (auto it = FPrimary.find(key); it != FPrimary.end())
        return it->second;
    int i = MatchFace(family, bold, italic, 0);
    if (i < 0)
        i = MatchFace(kFallbackFamily, bold, italic, 0);
    FPrimary[key] = i;
    return i;
}

TPDFUnicodeFonts::TPick TPDFUnicodeFonts::Pick(char32_t ch, const QString& family, bool bold, bool italic)
{
    hb_codepoint_t glyph = 0;
    const int primary = PrimaryFace(family, bold, italic);
    if (primary >= 0 && hb_font_get_nominal_glyph(font(*FFaces[size_t(primary)]), ch, &glyph))
        return {primary, glyph};
    // The cache is keyed by character alone, so a face found under one family and style also
    // serves the others.
    auto it = FFallback.find(ch);
    if (it == FFallback.end()) {
        // Faces already loaded are tried in load order before fontconfig is asked, which avoids
        // bringing in another font. If MatchFace fails as well, its -1 is remembered.
        int found = -1;
        for (int i = 0; i < int(FFaces.size()) && found < 0; ++i)
            if (hb_font_get_nominal_glyph(font(*FFaces[size_t(i)]), ch, &glyph))
                found = i;
        if (found < 0)
            found = MatchFace(family, bold, italic, ch);
        it = FFallback.emplace(ch, found).first;
    }
    if (it->second >= 0 && hb_font_get_nominal_glyph(font(*FFaces[size_t(it->second)]), ch, &glyph))
        return {it->second, glyph};
    // No face has it: the primary face's missing glyph.
    return {primary, 0};
}

int TPDFUnicodeFonts::Advance(int faceIndex, unsigned glyph)
{
    TFace& f = *FFaces[size_t(faceIndex)];
    if (auto it = f.Advances.find(glyph); it != f.Advances.end())
        return it->second;
    const int advance = toThousandths(hb_font_get_glyph_h_advance(font(f), glyph), f.UnitsPerEm);
    f.Advances.emplace(glyph, advance);
    return advance;
}

std::vector<TPDFUnicodeFonts::TRun> TPDFUnicodeFonts::Layout(const QString& text, const QString& family,
                                                           bool bold, bool italic)
{
    std::vector<TRun> runs;
    // Each code point gives one glyph; there is no shaping, so no ligatures or kerning.
    for (const char32_t ch : text.toUcs4()) {
        const TPick pick = Pick(ch, family, bold, italic);
        if (pick.Face < 0)
            continue;
        // A run ends where the face changes: characters from faces 0, 0, 2, 0 make three runs.
        if (runs.empty() || runs.back().Face != pick.Face)
            runs.push_back({pick.Face, QByteArray()});
        // High byte first: glyph 0x0123 is appended as 01 23.
        runs.back().Glyphs.append(char((pick.Glyph >> 8) & 0xFF));
        runs.back().Glyphs.append(char(pick.Glyph & 0xFF));
        TFace& f = *FFaces[size_t(pick.Face)];
        // emplace keeps the earlier entry, so a glyph shared by several characters stays linked to
        // the first.
        f.Used.emplace(pick.Glyph, ch);
        // Called for its side effect: each glyph in Used then has its width in Advances, where
        // readers of Face() find it.
        Advance(pick.Face, pick.Glyph);
    }
    return runs;
}

// Makes the same picks as Layout, so the sum matches what it would draw. Used stays untouched, but
// a face may be loaded, so FaceCount can include faces with no glyphs used.
long long TPDFUnicodeFonts::Width(const QString& text, const QString& family, bool bold, bool italic)
{
    long long width = 0;
    for (const char32_t ch : text.toUcs4()) {
        const TPick pick = Pick(ch, family, bold, italic);
        if (pick.Face >= 0)
            width += Advance(pick.Face, pick.Glyph);
    }
    return width;
}

// Returns an empty array if HarfBuzz cannot create the input or the subset.
QByteArray TPDFUnicodeFonts::Subset(int i) const
{
    const TFace& f = *FFaces[size_t(i)];
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return QByteArray();
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    // Pick returns glyph 0 for characters that no face has; it goes in even if Used lacks it.
    hb_set_add(glyphs, 0);
    for (const auto& entry : f.Used)
        hb_set_add(glyphs, entry.first);
    // The pages already name the glyphs by their ids in the whole face.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* subset = hb_subset_or_fail(face(f), input);
    hb_subset_input_destroy(input);
    if (!subset)
        return QByteArray();
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    QByteArray bytes(data, qsizetype(length));
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return bytes;
}

// Used is a sorted map, so the order in which glyphs were drawn does not change the tag, while the
// set of glyphs and the PostScript name feed the hash.
QByteArray TPDFUnicodeFonts::SubsetTag(int i) const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const TFace& f = *FFaces[size_t(i)];
    hash.addData(f.PostScriptName);
    for (const auto& entry : f.Used) {
        const quint32 g = entry.first;
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&g), sizeof(g)));
    }
    const QByteArray digest = hash.result();
    QByteArray tag;
    // A digest byte of 0x1B is 27, and 27 % 26 = 1 gives B. The cast keeps the remainder from
    // being negative.
    for (int k = 0; k < kTagLetters; ++k)
        tag.append(char('A' + uint8_t(digest[k]) % kLetters));
    return tag;
}

} // namespace harlock
