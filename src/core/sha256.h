#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace tarnwick {

// SHA-256 as QCryptographicHash gives it, with the processor's SHA instructions where it has
// them (most x86 processors since 2017 and 2019): about four times what portable code does, so
// that a digest recorded beside MD5 costs less than the MD5 itself. Elsewhere portable code of
// its own does the work, about twice as fast as the toolkit's (bench_downloads prints both), so
// that the running state can be saved everywhere.
class Sha256 {
public:
    enum class Code { Best, Portable };
    // Portable: the portable code even where the processor has the instructions.
    explicit Sha256(Code code = Code::Best);

    void addData(QByteArrayView data);
    // The 32-byte digest of everything added since the start or the last reset.
    QByteArray result() const;
    void reset();
    // Bytes added since the start or the last reset.
    std::uint64_t length() const { return _total; }

    // The running state as bytes, for restoreState() in another run (either code takes up what
    // the other saved).
    QByteArray saveState() const;
    // Takes up a state saveState() gave; false (and nothing changed) for anything else.
    bool restoreState(QByteArrayView saved);

    // Whether this processor has the instructions (false: the portable code runs).
    static bool usesProcessorInstructions();

private:
    void compress(std::uint32_t* state, const std::uint8_t* blocks, qsizetype count) const;

    bool _fast;
    std::array<std::uint32_t, 8> _state{};
    std::array<std::uint8_t, 64> _pending{};
    qsizetype _pendingBytes = 0;
    std::uint64_t _total = 0;
};

}  // namespace tarnwick
