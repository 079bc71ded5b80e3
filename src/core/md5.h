#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace tarnwick {

// MD5 (RFC 1321) whose running state can be saved and taken up again: a download that stops
// keeps the state beside its partial file, and the next run goes on from there instead of
// reading the kept bytes again. As fast as QCryptographicHash's MD5 (bench_downloads prints both).
class Md5 {
public:
    Md5();

    void addData(QByteArrayView data);
    // The 16-byte digest of everything added since the start or the last reset.
    QByteArray result() const;
    void reset();
    // Bytes added since the start or the last reset.
    std::uint64_t length() const { return _total; }

    // The running state as bytes, for restoreState() in another run.
    QByteArray saveState() const;
    // Takes up a state saveState() gave; false (and nothing changed) for anything else.
    bool restoreState(QByteArrayView saved);

private:
    std::array<std::uint32_t, 4> _state{};
    std::array<std::uint8_t, 64> _pending{};
    std::uint64_t _total = 0;
};

}  // namespace tarnwick
