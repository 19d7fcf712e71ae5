#pragma once

#include "FuzzSupport.h"

#include "FrameBuffer.h"

#include <algorithm>
#include <vector>

// Feeds a board's connection the way reads deliver it: the rest of the input is cut into chunks,
// each a length byte (modulo 33, so 0..32 bytes) and that many bytes, and every whole frame the
// buffer yields goes to handleFrame. Checks that the frames and the bytes still pending are
// exactly the stream received, in order, cut at frame boundaries. shapeByte may rewrite each byte
// of the stream, given the bytes before it, before the board sees it.
template <class ShapeByte, class HandleFrame>
void FeedChunks(ByteReader& input, size_t frameSize, ShapeByte shapeByte, HandleFrame handleFrame) {
    sim::FrameBuffer buffer(frameSize);
    std::vector<uint8_t> received;
    size_t framed = 0; // bytes of `received` handed on as frames
    while (!input.Empty()) {
        const uint8_t* bytes = nullptr;
        const size_t count = input.Take(input.Byte() % 33, &bytes);
        const size_t start = received.size();
        for (size_t i = 0; i < count; ++i)
            received.push_back(shapeByte(received, bytes[i]));
        const auto chunk = ExactCopy(received.data() + start, count);
        buffer.Append(chunk.get(), count);

        while (auto frame = buffer.Next()) {
            FUZZ_CHECK(frame->size() == frameSize);
            FUZZ_CHECK(framed + frameSize <= received.size());
            FUZZ_CHECK(std::equal(frame->begin(), frame->end(), received.begin() + framed));
            framed += frameSize;
            handleFrame(*frame);
        }
        const auto& pending = buffer.Pending();
        FUZZ_CHECK(pending.size() < frameSize);
        FUZZ_CHECK(framed + pending.size() == received.size());
        FUZZ_CHECK(std::equal(pending.begin(), pending.end(), received.begin() + framed));
    }
}
