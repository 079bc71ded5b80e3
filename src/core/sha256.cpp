/*
 * Computes SHA-256 incrementally. addData gathers bytes into 64-byte blocks, keeping a partial
 * block in _pending, and passes whole blocks to compress. compress sends them to the instruction
 * path or the portable path, chosen once at construction. result() pads a copy of the state, so
 * more data can still be added afterwards. Both compression paths read and leave the eight state
 * words in the same order, so a state saved by saveState can be restored and continued by either
 * path; the partial-block size is not stored but recovered as _total % 64.
 */
#include "sha256.h"

#include "digest_state.h"

#include <QtEndian>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
// Defined only on x86 builds; it gates the cpuid check and the instruction path, so other targets
// compile only the portable code.
#define TARNWICK_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace tarnwick {

namespace {
constexpr char kStateTag[4] = {'S', '2', '5', '6'};

constexpr std::array<std::uint32_t, 8> kInitial{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// One constant per round. alignas(16) is needed because the instruction path reads four at a time
// with the aligned _mm_load_si128, at offsets 16 * group bytes.
alignas(16) constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n is always one of the constant shift counts between 2 and 25 here, so the left shift never
// reaches 32 bits, where it would be undefined.
inline std::uint32_t rotateRight(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// The compression function in plain C++ (FIPS 180-4, 6.2.2), over whole 64-byte blocks: the
// message schedule kept as a ring of 16 words, eight rounds per pass with the working variables
// renamed instead of moved.
void compressPortable(std::uint32_t* state, const std::uint8_t* data, qsizetype blocks) {
    for (qsizetype block = 0; block < blocks; ++block, data += 64) {
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i) w[i] = qFromBigEndian<std::uint32_t>(data + 4 * i);
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        // d_ and h_ are taken by reference: d_ becomes the new e and h_ the new a. Rotating the
        // argument order on each call replaces shifting the eight variables, and after eight calls
        // the names line up again.
        const auto round = [&w](std::uint32_t a_, std::uint32_t b_, std::uint32_t c_,
                                std::uint32_t& d_, std::uint32_t e_, std::uint32_t f_,
                                std::uint32_t g_, std::uint32_t& h_, int t) {
            std::uint32_t word;
            // Past round 15, W[t] overwrites W[t-16] in slot t & 15, since that word is never read
            // again. For t = 16 the code reads slots 1, 14 and 9 and writes slot 0.
            if (t < 16) {
                word = w[t];
            } else {
                const std::uint32_t w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
                const std::uint32_t s0 = rotateRight(w15, 7) ^ rotateRight(w15, 18) ^ (w15 >> 3);
                const std::uint32_t s1 = rotateRight(w2, 17) ^ rotateRight(w2, 19) ^ (w2 >> 10);
                word = w[t & 15] += s0 + w[(t - 7) & 15] + s1;
            }
            // The choose and majority functions are written in equivalent forms that need fewer
            // operations.
            const std::uint32_t t1 =
                h_ + (rotateRight(e_, 6) ^ rotateRight(e_, 11) ^ rotateRight(e_, 25)) +
                (g_ ^ (e_ & (f_ ^ g_))) + kRound[t] + word;
            const std::uint32_t t2 =
                (rotateRight(a_, 2) ^ rotateRight(a_, 13) ^ rotateRight(a_, 22)) +
                ((a_ & b_) | (c_ & (a_ | b_)));
            d_ += t1;
            h_ = t1 + t2;
        };
#pragma GCC unroll 8
        // 64 rounds, eight per pass, so the renaming in the calls comes full circle each time.
        for (int t = 0; t < 64; t += 8) {
            round(a, b, c, d, e, f, g, h, t);
            round(h, a, b, c, d, e, f, g, t + 1);
            round(g, h, a, b, c, d, e, f, t + 2);
            round(f, g, h, a, b, c, d, e, t + 3);
            round(e, f, g, h, a, b, c, d, t + 4);
            round(d, e, f, g, h, a, b, c, t + 5);
            round(c, d, e, f, g, h, a, b, t + 6);
            round(b, c, d, e, f, g, h, a, t + 7);
        }
        // The compressed block's working values are added to the state it started from.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#ifdef TARNWICK_SHA_INSTRUCTIONS

bool processorHasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid fails when the leaf is not supported; the answer is then false and the portable
    // code runs.
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = (c & (1U << 9)) != 0;
    const bool sse41 = (c & (1U << 19)) != 0;
    // Leaf 7, subleaf 0, carries the SHA flag in ebx; leaf 1 gave the two SSE flags in ecx.
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const bool sha = (b & (1U << 29)) != 0;
    return ssse3 && sse41 && sha;
}

// The compression function over whole 64-byte blocks, four rounds at a time. The state is kept
// as the instructions want it: ABEF in one register, CDGH in the other.
__attribute__((target("sha,sse4.1,ssse3"))) void compressWithInstructions(std::uint32_t* state,
                                                                          const std::uint8_t* data,
                                                                          qsizetype blocks) {
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The state comes in the plain word order of _state. The shuffles, align and blend rearrange
    // it into the ABEF and CDGH registers the rounds instruction takes, and the code after the
    // loop undoes this.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    // The values before each block are kept for the feed-forward addition at the end of the block.
    for (qsizetype block = 0; block < blocks; ++block, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteOrder);
#pragma GCC unroll 16
        // 16 groups of four rounds. From group 4 on, msg1 and msg2 compute the next four schedule
        // words into the slot of the oldest four.
        for (int group = 0; group < 16; ++group) {
            __m128i& current = w[group % 4];
            if (group >= 4) {
                // W[t..t+3] from W[t-16..t-13] (current), W[t-12..], W[t-8..] and W[t-4..].
                const __m128i& back3 = w[(group + 1) % 4];
                const __m128i& back2 = w[(group + 2) % 4];
                const __m128i& back1 = w[(group + 3) % 4];
                __m128i next = _mm_sha256msg1_epu32(current, back3);
                next = _mm_add_epi32(next, _mm_alignr_epi8(back1, back2, 4));
                current = _mm_sha256msg2_epu32(next, back1);
            }
            // The group's four round constants are added to its four message words.
            __m128i message = _mm_add_epi32(
                current, _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * group)));
            // Each rnds2 does two rounds with the low two words of message. The shuffle brings the
            // high two words down for the second pair, and cdgh and abef take turns as the output.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    // Turns the ABEF/CDGH layout back into plain word order, so _state matches the portable
    // layout.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}
#endif
}  // namespace

bool Sha256::usesProcessorInstructions() {
#ifdef TARNWICK_SHA_INSTRUCTIONS
    // Computed once per process. The initialization of a function-local static is thread-safe.
    static const bool has = processorHasShaInstructions();
    return has;
#else
    return false;
#endif
}

// Code::Portable forces the portable path. With Best, the instructions are used only where cpuid
// reports them.
Sha256::Sha256(Code code) : _fast(code == Code::Best && usesProcessorInstructions()) {
    reset();
}

void Sha256::reset() {
    _state = kInitial;
    _pendingBytes = 0;
    _total = 0;
}

void Sha256::compress(std::uint32_t* state, const std::uint8_t* blocks, qsizetype count) const {
#ifdef TARNWICK_SHA_INSTRUCTIONS
    if (_fast) {
        compressWithInstructions(state, blocks, count);
        return;
    }
#endif
    compressPortable(state, blocks, count);
}

// Example: with 60 bytes pending, adding 200 bytes takes 4 to finish and compress the pending
// block. It then compresses 3 whole blocks (192 bytes) straight from the caller's buffer and keeps
// the last 4 in _pending.
void Sha256::addData(QByteArrayView data) {
    _total += std::uint64_t(data.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    qsizetype left = data.size();
    if (_pendingBytes > 0) {
        const qsizetype taken = std::min<qsizetype>(left, 64 - _pendingBytes);
        std::memcpy(_pending.data() + _pendingBytes, bytes, size_t(taken));
        _pendingBytes += taken;
        bytes += taken;
        left -= taken;
        if (_pendingBytes < 64) return;
        compress(_state.data(), _pending.data(), 1);
        _pendingBytes = 0;
    }
    const qsizetype whole = left / 64;
    if (whole > 0) compress(_state.data(), bytes, whole);
    bytes += whole * 64;
    left -= whole * 64;
    // Afterwards _pendingBytes is below 64 and equals _total % 64, which restoreState relies on.
    std::memcpy(_pending.data(), bytes, size_t(left));
    _pendingBytes = left;
}

QByteArray Sha256::result() const {
    // The padding: a one bit, zeros, and the length in bits, big-endian, to a whole block.
    std::array<std::uint32_t, 8> state = _state;
    std::array<std::uint8_t, 128> tail{};
    std::memcpy(tail.data(), _pending.data(), size_t(_pendingBytes));
    tail[size_t(_pendingBytes)] = 0x80;
    // The pending bytes, the 0x80 byte and the 8 length bytes fit in one block only up to 55
    // pending bytes. At 55 the tail is 64 bytes; at 56 it is 128.
    const qsizetype length = _pendingBytes + 1 + 8 <= 64 ? 64 : 128;
    const std::uint64_t bits = _total * 8;
    // The bit count goes into the last eight bytes, most significant byte first.
    for (int i = 0; i < 8; ++i) tail[size_t(length - 1 - i)] = std::uint8_t(bits >> (8 * i));
    compress(state.data(), tail.data(), length / 64);
    QByteArray digest(32, Qt::Uninitialized);
    // Each state word is written most significant byte first, giving 32 bytes.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = char(std::uint8_t(state[size_t(i)] >> (24 - 8 * j)));
    return digest;
}

QByteArray Sha256::saveState() const {
    return digest_state::save(kStateTag, _total, _state, _pending.data());
}

bool Sha256::restoreState(QByteArrayView saved) {
    if (!digest_state::restore(saved, kStateTag, _total, _state, _pending.data())) return false;
    // The count of pending bytes is not saved; it follows from the byte total, as addData keeps
    // it.
    _pendingBytes = qsizetype(_total % 64);
    return true;
}

}  // namespace tarnwick
