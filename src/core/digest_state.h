#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <array>
#include <cstdint>
#include <cstring>

namespace tarnwick::digest_state {

// A block digest's running state as bytes, for another run to go on from: a four-byte tag that
// names the digest, the byte count (little-endian, 8 bytes), the state words (little-endian) and
// the bytes of the unfinished 64-byte block.
template <std::size_t Words>
QByteArray save(const char (&tag)[4], std::uint64_t total,
                const std::array<std::uint32_t, Words>& state, const std::uint8_t* pending) {
    constexpr qsizetype header = 4 + 8 + 4 * qsizetype(Words);
    const qsizetype left = qsizetype(total % 64);
    QByteArray saved(header + left, Qt::Uninitialized);
    char* out = saved.data();
    std::memcpy(out, tag, sizeof tag);
    qToLittleEndian<std::uint64_t>(total, out + 4);
    for (std::size_t i = 0; i < Words; ++i)
        qToLittleEndian<std::uint32_t>(state[i], out + 12 + 4 * qsizetype(i));
    std::memcpy(out + header, pending, std::size_t(left));
    return saved;
}

// Takes up what save() gave for the same tag; false, and nothing changed, for anything else.
template <std::size_t Words>
bool restore(QByteArrayView saved, const char (&tag)[4], std::uint64_t& total,
             std::array<std::uint32_t, Words>& state, std::uint8_t* pending) {
    constexpr qsizetype header = 4 + 8 + 4 * qsizetype(Words);
    if (saved.size() < header || std::memcmp(saved.data(), tag, sizeof tag) != 0) return false;
    const auto* in = reinterpret_cast<const std::uint8_t*>(saved.data());
    const std::uint64_t count = qFromLittleEndian<std::uint64_t>(in + 4);
    const qsizetype left = qsizetype(count % 64);
    if (saved.size() != header + left) return false;
    total = count;
    for (std::size_t i = 0; i < Words; ++i)
        state[i] = qFromLittleEndian<std::uint32_t>(in + 12 + 4 * qsizetype(i));
    std::memcpy(pending, in + header, std::size_t(left));
    return true;
}

}  // namespace tarnwick::digest_state
