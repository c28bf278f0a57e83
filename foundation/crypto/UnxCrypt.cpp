#include "foundation/crypto/UnxCrypt.h"

#include <cstdint>
#include <cstring>

namespace harlock {

namespace {

const uint8_t IP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                        62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                        57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                        61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
const uint8_t FP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                        38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                        36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                        34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
const uint8_t PC1_C[28] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                           10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36};
const uint8_t PC1_D[28] = {63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                           14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t PC2_C[24] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                           23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2};
const uint8_t PC2_D[24] = {41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                           44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
const uint8_t Shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
const uint8_t E0[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                        12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                        22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const uint8_t S[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0,  5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8,  11, 5, 6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1, 3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5, 3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6, 4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7, 4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};
const uint8_t P[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                       2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// One bit per byte, as the tables count bits from 1 at the most significant end.
struct Des {
    uint8_t KS[16][48];
    uint8_t E[48];

    void setKey(const uint8_t key[64])
    {
        uint8_t C[28], D[28];
        for (int i = 0; i < 28; ++i) {
            C[i] = key[PC1_C[i] - 1];
            D[i] = key[PC1_D[i] - 1];
        }
        for (int r = 0; r < 16; ++r) {
            for (int k = 0; k < Shifts[r]; ++k) {
                const uint8_t c0 = C[0], d0 = D[0];
                std::memmove(C, C + 1, 27);
                std::memmove(D, D + 1, 27);
                C[27] = c0;
                D[27] = d0;
            }
            for (int i = 0; i < 24; ++i) {
                KS[r][i] = C[PC2_C[i] - 1];
                KS[r][i + 24] = D[PC2_D[i] - 28 - 1];
            }
        }
        std::memcpy(E, E0, sizeof E);
    }

    void encrypt(uint8_t block[64]) const
    {
        uint8_t LR[64];
        for (int i = 0; i < 64; ++i)
            LR[i] = block[IP[i] - 1];
        uint8_t* L = LR;
        uint8_t* R = LR + 32;
        for (int r = 0; r < 16; ++r) {
            uint8_t preS[48], f[32], out[32];
            for (int i = 0; i < 48; ++i)
                preS[i] = R[E[i] - 1] ^ KS[r][i];
            for (int s = 0; s < 8; ++s) {
                const uint8_t* b = preS + 6 * s;
                const int row = (b[0] << 1) | b[5];
                const int col = (b[1] << 3) | (b[2] << 2) | (b[3] << 1) | b[4];
                const uint8_t v = S[s][row * 16 + col];
                for (int j = 0; j < 4; ++j)
                    f[4 * s + j] = (v >> (3 - j)) & 1;
            }
            for (int i = 0; i < 32; ++i)
                out[i] = L[i] ^ f[P[i] - 1];
            std::memcpy(L, R, 32);
            std::memcpy(R, out, 32);
        }
        // Undo the last exchange of halves before the final permutation.
        uint8_t pre[64];
        std::memcpy(pre, R, 32);
        std::memcpy(pre + 32, L, 32);
        for (int i = 0; i < 64; ++i)
            block[i] = pre[FP[i] - 1];
    }
};

int cryptValue(char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 38;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 12;
    if (c >= '.' && c <= '9')
        return c - '.';
    return (c - '.') & 0x3F;
}

char cryptChar(int v)
{
    static const char alphabet[] =
        "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return alphabet[v & 0x3F];
}

} // namespace

QByteArray UnixCrypt(const QByteArray& key, const QByteArray& salt)
{
    if (salt.size() != 2)
        return {};
    uint8_t keyBits[64] = {};
    for (int i = 0; i < 8 && i < key.size(); ++i) {
        const auto c = uint8_t(key[i]);
        if (c == 0)
            break;
        for (int j = 0; j < 7; ++j)
            keyBits[8 * i + j] = (c >> (6 - j)) & 1;
    }
    Des des;
    des.setKey(keyBits);
    for (int i = 0; i < 2; ++i) {
        const int v = cryptValue(salt[i]);
        for (int j = 0; j < 6; ++j)
            if ((v >> j) & 1)
                std::swap(des.E[6 * i + j], des.E[6 * i + j + 24]);
    }
    uint8_t block[66] = {};
    for (int n = 0; n < 25; ++n)
        des.encrypt(block);
    QByteArray result = salt;
    for (int g = 0; g < 11; ++g) {
        int v = 0;
        for (int j = 0; j < 6; ++j)
            v = (v << 1) | block[6 * g + j];
        result += cryptChar(v);
    }
    return result;
}

QByteArray SecurityPasswordHash(const QByteArray& password)
{
    const QByteArray salt("9z");
    const QByteArray first = UnixCrypt(password, salt).mid(2);
    return UnixCrypt(first, salt).mid(2);
}

} // namespace harlock
