#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace harlock {

// The system faces that draw text outside Windows-1252 in a PDF: the face the caller
// asked for as fontconfig matches it, faces found for the characters it lacks, and
// DejaVu Sans as the last resort. Keeps per face only the glyphs used so far.
class TPDFUnicodeFonts {
public:
    struct TFace {
        QString File;
        int Index = 0;
        QByteArray PostScriptName;
        bool CFF = false; // outlines in a CFF table, else TrueType glyf
        int UnitsPerEm = 1000;
        int BBox[4] = {0, 0, 0, 0}; // in thousandths of the size
        int Ascent = 800;
        int Descent = -200;
        int ItalicAngle = 0;
        std::map<unsigned, char32_t> Used;  // glyph -> the character it first drew
        std::map<unsigned, int> Advances;   // glyph -> advance in thousandths
        void* HbFace = nullptr;
        void* HbFont = nullptr;
    };
    // A piece of text drawn with one face: big-endian glyph ids.
    struct TRun {
        int Face = 0;
        QByteArray Glyphs;
    };

    TPDFUnicodeFonts();
    ~TPDFUnicodeFonts();
    TPDFUnicodeFonts(const TPDFUnicodeFonts&) = delete;
    TPDFUnicodeFonts& operator=(const TPDFUnicodeFonts&) = delete;

    // Glyph runs for the text; the glyphs are recorded for the subsets.
    std::vector<TRun> Layout(const QString& text, const QString& family, bool bold, bool italic);
    // Advance of the text in thousandths of the size (nothing recorded).
    long long Width(const QString& text, const QString& family, bool bold, bool italic);

    int FaceCount() const { return int(FFaces.size()); }
    const TFace& Face(int i) const { return *FFaces[size_t(i)]; }
    // The face's font program holding the glyphs used, glyph ids kept.
    QByteArray Subset(int i) const;
    // The subset tag: six capital letters from the glyph set.
    QByteArray SubsetTag(int i) const;

private:
    struct TPick {
        int Face;
        unsigned Glyph;
    };
    TPick Pick(char32_t ch, const QString& family, bool bold, bool italic);
    int PrimaryFace(const QString& family, bool bold, bool italic);
    int LoadFace(const QString& file, int index);
    int MatchFace(const QString& family, bool bold, bool italic, char32_t ch);
    int Advance(int face, unsigned glyph);

    std::vector<std::unique_ptr<TFace>> FFaces;
    std::map<QString, int> FPrimary;   // "family|bold|italic" -> face
    std::map<QString, int> FByFile;    // "file|index" -> face
    std::map<char32_t, int> FFallback; // character -> face found for it
};

} // namespace harlock
