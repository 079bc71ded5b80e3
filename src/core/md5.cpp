/*
 * Computes MD5 in pieces, so a hash can be paused, saved and resumed. addData() fills the 64-byte
 * _pending buffer and hands each complete block to compress(), which folds blocks into the
 * four-word _state. result() pads a copy of that state, so it can be called at any time and more
 * data added afterwards. addData() keeps _total % 64 equal to the number of bytes waiting in
 * _pending. saveState() and restoreState() pass these three members to digest_state under
 * kStateTag.
 */
#include "md5.h"

#include "digest_state.h"

#include <QtEndian>
#include <cstring>

namespace tarnwick {

namespace {
// The standard's initial chaining words; reset() starts every hash from them.
constexpr std::array<std::uint32_t, 4> kInitial{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
// Tags the saved bytes as this digest's state for digest_state.
constexpr char kStateTag[4] = {'M', 'D', '5', '\x01'};

// Every shift used below lies between 4 and 23, so neither shift here reaches 32.
inline std::uint32_t rotate(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}
// MD5 reads its sixteen message words little-endian, whatever the host's byte order.
inline std::uint32_t word(const std::uint8_t* p) {
    return qFromLittleEndian<std::uint32_t>(p);
}

// One step of each round, as RFC 1321 writes them.
#define TW_MD5_STEP(f, a, b, c, d, x, s, t) \
    a += f(b, c, d) + (x) + (t);            \
    a = rotate(a, s) + (b)
// F and G are bit selections, equal to (x&y)|(~x&z) and (x&z)|(y&~z) but written with one
// operation fewer.
#define TW_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define TW_MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define TW_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define TW_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Runs the four 16-step rounds over each of `blocks` consecutive 64-byte blocks. The working words
// stay in locals and are written back once at the end. The caller must supply blocks × 64 readable
// bytes.
void compress(std::uint32_t* state, const std::uint8_t* data, qsizetype blocks) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (qsizetype block = 0; block < blocks; ++block, data += 64) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i) x[i] = word(data + 4 * i);
        // Kept for the feed-forward below, which adds each block's result to the state the block
        // started from.
        const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        TW_MD5_STEP(TW_MD5_F, a, b, c, d, x[0], 7, 0xd76aa478);
        TW_MD5_STEP(TW_MD5_F, d, a, b, c, x[1], 12, 0xe8c7b756);
        TW_MD5_STEP(TW_MD5_F, c, d, a, b, x[2], 17, 0x242070db);
        TW_MD5_STEP(TW_MD5_F, b, c, d, a, x[3], 22, 0xc1bdceee);
        TW_MD5_STEP(TW_MD5_F, a, b, c, d, x[4], 7, 0xf57c0faf);
        TW_MD5_STEP(TW_MD5_F, d, a, b, c, x[5], 12, 0x4787c62a);
        TW_MD5_STEP(TW_MD5_F, c, d, a, b, x[6], 17, 0xa8304613);
        TW_MD5_STEP(TW_MD5_F, b, c, d, a, x[7], 22, 0xfd469501);
        TW_MD5_STEP(TW_MD5_F, a, b, c, d, x[8], 7, 0x698098d8);
        TW_MD5_STEP(TW_MD5_F, d, a, b, c, x[9], 12, 0x8b44f7af);
        TW_MD5_STEP(TW_MD5_F, c, d, a, b, x[10], 17, 0xffff5bb1);
        TW_MD5_STEP(TW_MD5_F, b, c, d, a, x[11], 22, 0x895cd7be);
        TW_MD5_STEP(TW_MD5_F, a, b, c, d, x[12], 7, 0x6b901122);
        TW_MD5_STEP(TW_MD5_F, d, a, b, c, x[13], 12, 0xfd987193);
        TW_MD5_STEP(TW_MD5_F, c, d, a, b, x[14], 17, 0xa679438e);
        TW_MD5_STEP(TW_MD5_F, b, c, d, a, x[15], 22, 0x49b40821);

        // Round two takes the words 1, 6, 11, … stepping by five modulo 16; round three steps by
        // three from 5, and round four by seven from 0.
        TW_MD5_STEP(TW_MD5_G, a, b, c, d, x[1], 5, 0xf61e2562);
        TW_MD5_STEP(TW_MD5_G, d, a, b, c, x[6], 9, 0xc040b340);
        TW_MD5_STEP(TW_MD5_G, c, d, a, b, x[11], 14, 0x265e5a51);
        TW_MD5_STEP(TW_MD5_G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
        TW_MD5_STEP(TW_MD5_G, a, b, c, d, x[5], 5, 0xd62f105d);
        TW_MD5_STEP(TW_MD5_G, d, a, b, c, x[10], 9, 0x02441453);
        TW_MD5_STEP(TW_MD5_G, c, d, a, b, x[15], 14, 0xd8a1e681);
        TW_MD5_STEP(TW_MD5_G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
        TW_MD5_STEP(TW_MD5_G, a, b, c, d, x[9], 5, 0x21e1cde6);
        TW_MD5_STEP(TW_MD5_G, d, a, b, c, x[14], 9, 0xc33707d6);
        TW_MD5_STEP(TW_MD5_G, c, d, a, b, x[3], 14, 0xf4d50d87);
        TW_MD5_STEP(TW_MD5_G, b, c, d, a, x[8], 20, 0x455a14ed);
        TW_MD5_STEP(TW_MD5_G, a, b, c, d, x[13], 5, 0xa9e3e905);
        TW_MD5_STEP(TW_MD5_G, d, a, b, c, x[2], 9, 0xfcefa3f8);
        TW_MD5_STEP(TW_MD5_G, c, d, a, b, x[7], 14, 0x676f02d9);
        TW_MD5_STEP(TW_MD5_G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

        TW_MD5_STEP(TW_MD5_H, a, b, c, d, x[5], 4, 0xfffa3942);
        TW_MD5_STEP(TW_MD5_H, d, a, b, c, x[8], 11, 0x8771f681);
        TW_MD5_STEP(TW_MD5_H, c, d, a, b, x[11], 16, 0x6d9d6122);
        TW_MD5_STEP(TW_MD5_H, b, c, d, a, x[14], 23, 0xfde5380c);
        TW_MD5_STEP(TW_MD5_H, a, b, c, d, x[1], 4, 0xa4beea44);
        TW_MD5_STEP(TW_MD5_H, d, a, b, c, x[4], 11, 0x4bdecfa9);
        TW_MD5_STEP(TW_MD5_H, c, d, a, b, x[7], 16, 0xf6bb4b60);
        TW_MD5_STEP(TW_MD5_H, b, c, d, a, x[10], 23, 0xbebfbc70);
        TW_MD5_STEP(TW_MD5_H, a, b, c, d, x[13], 4, 0x289b7ec6);
        TW_MD5_STEP(TW_MD5_H, d, a, b, c, x[0], 11, 0xeaa127fa);
        TW_MD5_STEP(TW_MD5_H, c, d, a, b, x[3], 16, 0xd4ef3085);
        TW_MD5_STEP(TW_MD5_H, b, c, d, a, x[6], 23, 0x04881d05);
        TW_MD5_STEP(TW_MD5_H, a, b, c, d, x[9], 4, 0xd9d4d039);
        TW_MD5_STEP(TW_MD5_H, d, a, b, c, x[12], 11, 0xe6db99e5);
        TW_MD5_STEP(TW_MD5_H, c, d, a, b, x[15], 16, 0x1fa27cf8);
        TW_MD5_STEP(TW_MD5_H, b, c, d, a, x[2], 23, 0xc4ac5665);

        TW_MD5_STEP(TW_MD5_I, a, b, c, d, x[0], 6, 0xf4292244);
        TW_MD5_STEP(TW_MD5_I, d, a, b, c, x[7], 10, 0x432aff97);
        TW_MD5_STEP(TW_MD5_I, c, d, a, b, x[14], 15, 0xab9423a7);
        TW_MD5_STEP(TW_MD5_I, b, c, d, a, x[5], 21, 0xfc93a039);
        TW_MD5_STEP(TW_MD5_I, a, b, c, d, x[12], 6, 0x655b59c3);
        TW_MD5_STEP(TW_MD5_I, d, a, b, c, x[3], 10, 0x8f0ccc92);
        TW_MD5_STEP(TW_MD5_I, c, d, a, b, x[10], 15, 0xffeff47d);
        TW_MD5_STEP(TW_MD5_I, b, c, d, a, x[1], 21, 0x85845dd1);
        TW_MD5_STEP(TW_MD5_I, a, b, c, d, x[8], 6, 0x6fa87e4f);
        TW_MD5_STEP(TW_MD5_I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
        TW_MD5_STEP(TW_MD5_I, c, d, a, b, x[6], 15, 0xa3014314);
        TW_MD5_STEP(TW_MD5_I, b, c, d, a, x[13], 21, 0x4e0811a1);
        TW_MD5_STEP(TW_MD5_I, a, b, c, d, x[4], 6, 0xf7537e82);
        TW_MD5_STEP(TW_MD5_I, d, a, b, c, x[11], 10, 0xbd3af235);
        TW_MD5_STEP(TW_MD5_I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
        TW_MD5_STEP(TW_MD5_I, b, c, d, a, x[9], 21, 0xeb86d391);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef TW_MD5_STEP
#undef TW_MD5_F
#undef TW_MD5_G
#undef TW_MD5_H
#undef TW_MD5_I
}  // namespace

Md5::Md5() {
    reset();
}

void Md5::reset() {
    _state = kInitial;
    _total = 0;
}

void Md5::addData(QByteArrayView data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    qsizetype left = data.size();
    // The bytes already waiting from earlier calls, read before _total grows.
    qsizetype pending = qsizetype(_total % 64);
    _total += std::uint64_t(left);
    // Tops up the waiting partial block first. Example: with 6 bytes waiting and 100 added, 58
    // complete the block, which is compressed, and the other 42 are kept below, so _total % 64 is
    // 42 again.
    if (pending > 0) {
        const qsizetype taken = std::min<qsizetype>(left, 64 - pending);
        std::memcpy(_pending.data() + pending, bytes, size_t(taken));
        pending += taken;
        bytes += taken;
        left -= taken;
        // Still short of a block, so everything is buffered and nothing is compressed.
        if (pending < 64) return;
        compress(_state.data(), _pending.data(), 1);
    }
    // Whole blocks are compressed straight from the caller's bytes, without copying them.
    const qsizetype whole = left / 64;
    if (whole > 0) compress(_state.data(), bytes, whole);
    bytes += whole * 64;
    left -= whole * 64;
    if (left > 0) std::memcpy(_pending.data(), bytes, size_t(left));
}

QByteArray Md5::result() const {
    // The padding: a one bit, zeros, and the length in bits, little-endian, to a whole block.
    std::array<std::uint32_t, 4> state = _state;
    // Works on copies, so result() leaves the running hash untouched.
    const qsizetype pending = qsizetype(_total % 64);
    // Zero-initialised, so the padding's zeros need no writing; two blocks hold the worst case.
    std::array<std::uint8_t, 128> tail{};
    std::memcpy(tail.data(), _pending.data(), size_t(pending));
    tail[size_t(pending)] = 0x80;
    // The marker byte and the 8-byte length must fit after the data: 55 waiting bytes fit in one
    // block (55 + 1 + 8 = 64), while 56 need a second block.
    const qsizetype length = pending + 1 + 8 <= 64 ? 64 : 128;
    // The length counts bits, so the byte total is multiplied by eight, keeping its low 64 bits.
    qToLittleEndian<std::uint64_t>(_total * 8, tail.data() + length - 8);
    compress(state.data(), tail.data(), length / 64);
    // The digest is the four state words written out little-endian, from a to d.
    QByteArray digest(16, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<std::uint32_t>(state[size_t(i)], digest.data() + 4 * i);
    return digest;
}

// The buffer is passed whole, though only _total % 64 of its bytes carry data.
QByteArray Md5::saveState() const {
    return digest_state::save(kStateTag, _total, _state, _pending.data());
}

bool Md5::restoreState(QByteArrayView saved) {
    return digest_state::restore(saved, kStateTag, _total, _state, _pending.data());
}

}  // namespace tarnwick
