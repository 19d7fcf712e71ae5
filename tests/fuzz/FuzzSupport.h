#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Aborts with the failed condition: libFuzzer saves the input that got here as a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A heap block of exactly the given bytes: one byte read past its end is a heap-buffer-overflow.
inline std::unique_ptr<uint8_t[]> ExactCopy(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    for (size_t i = 0; i < size; ++i)
        copy[i] = data[i];
    return copy;
}

// Takes the fuzz input from the front, so hand-written seeds read in the order they are used.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_offset == m_size; }
    size_t Remaining() const { return m_size - m_offset; }

    // The next byte, or fallback once the input is used up.
    uint8_t Byte(uint8_t fallback = 0) { return Empty() ? fallback : m_data[m_offset++]; }

    // Up to count bytes; returns how many were taken and points at them.
    size_t Take(size_t count, const uint8_t** bytes) {
        const size_t taken = count < Remaining() ? count : Remaining();
        *bytes = m_data + m_offset;
        m_offset += taken;
        return taken;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};
