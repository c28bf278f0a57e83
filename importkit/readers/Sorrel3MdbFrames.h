#pragma once

// The frames that the Access reader process (harlock-mdbread) writes on its standard
// output: a 4-byte little-endian length of what follows, a kind byte, then cells, each a
// flag byte, a 4-byte little-endian length and that many bytes. Plain C++: the reader
// process has no Qt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace harlock::mdbframes {

enum TFrameKind : char {
    fkTable = 'T',     // a user table: its name
    fkColumn = 'C',    // name, libmdb type, size, "1" for an AutoNumber
    fkRow = 'R',       // one cell per column
    fkError = 'E',     // a message that stands as it is (a missing table, a query's error)
    fkFault = 'F',     // what is wrong with the file
    fkEncrypted = 'X', // the file is an encrypted ACE database
    fkDone = 'D',
};

enum TCellFlag : uint8_t { cfText = 0, cfNull = 1, cfBinary = 2 };

struct TCell {
    uint8_t Flag = cfText;
    std::string Bytes;
};

struct TFrame {
    char Kind = 0;
    std::vector<TCell> Cells;
};

// No frame is larger: a longer length is a damaged answer.
constexpr uint32_t kMaxFrame = 64u << 20;
constexpr size_t kFrameHead = 4;
constexpr size_t kCellHead = 5;

inline void PutLength(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

inline uint32_t GetLength(const char* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(p[i]);
    return v;
}

inline std::string EncodeFrame(const TFrame& frame)
{
    std::string body(1, frame.Kind);
    for (const TCell& c : frame.Cells) {
        body += char(c.Flag);
        PutLength(body, uint32_t(c.Bytes.size()));
        body += c.Bytes;
    }
    std::string out;
    PutLength(out, uint32_t(body.size()));
    return out + body;
}

inline bool KnownKind(char kind)
{
    return kind == fkTable || kind == fkColumn || kind == fkRow || kind == fkError || kind == fkFault ||
           kind == fkEncrypted || kind == fkDone;
}

// Frames out of a byte stream that arrives in pieces.
class TFrameReader {
public:
    void Feed(const char* data, size_t size) { FBuffer.append(data, size); }
    // 1: a frame; 0: more bytes needed; -1: the stream is damaged (and stays so).
    int Next(TFrame& frame)
    {
        if (FBroken)
            return -1;
        if (FBuffer.size() - FPos < kFrameHead)
            return Compact(0);
        const uint32_t length = GetLength(FBuffer.data() + FPos);
        if (length == 0 || length > kMaxFrame)
            return Broken();
        if (FBuffer.size() - FPos - kFrameHead < length)
            return Compact(0);
        const char* p = FBuffer.data() + FPos + kFrameHead;
        const char* end = p + length;
        frame.Kind = *p++;
        frame.Cells.clear();
        if (!KnownKind(frame.Kind))
            return Broken();
        while (p < end) {
            if (size_t(end - p) < kCellHead)
                return Broken();
            TCell cell;
            cell.Flag = uint8_t(*p);
            if (cell.Flag > cfBinary)
                return Broken();
            const uint32_t size = GetLength(p + 1);
            p += kCellHead;
            if (size > size_t(end - p))
                return Broken();
            cell.Bytes.assign(p, size);
            p += size;
            frame.Cells.push_back(std::move(cell));
        }
        FPos += kFrameHead + length;
        return Compact(1);
    }
    bool Pending() const { return FBuffer.size() > FPos; }

private:
    int Broken()
    {
        FBroken = true;
        return -1;
    }
    int Compact(int result)
    {
        if (FPos > (1u << 20) || FPos == FBuffer.size()) {
            FBuffer.erase(0, FPos);
            FPos = 0;
        }
        return result;
    }

    std::string FBuffer;
    size_t FPos = 0;
    bool FBroken = false;
};

} // namespace harlock::mdbframes
