// The motion platform's stream decoder (the simulator's reader) on any
// bytes: every byte is accounted for once, as part of a message, a stray
// byte or a cut message, however the bytes are split into reads.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devices/motion_message.h"

namespace {

struct Tally {
    size_t messages = 0, stray = 0, cut = 0;
    std::vector<uint16_t> codes;
};

void on_event(const MotionStreamEvent &e, void *context)
{
    Tally &t = *static_cast<Tally *>(context);
    if (e.kind == MotionStreamEvent::kMessage) {
        t.messages++;
        t.codes.insert(t.codes.end(), e.codes, e.codes + 3);
        if (e.count != kMotionMessageSize) abort();
    } else if (e.kind == MotionStreamEvent::kStrayBytes) {
        t.stray += e.count;
    } else {
        t.cut += e.count;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    // The first byte chooses the size of the reads of the rest.
    size_t step = data[0] % 16 + 1;
    const uint8_t *bytes = data + 1;
    size_t n = size - 1;
    Tally whole, split;
    MotionStreamDecoder a, b;
    a.feed({bytes, n}, on_event, &whole);
    a.idle(on_event, &whole);
    for (size_t at = 0; at < n; at += step) b.feed({bytes + at, at + step < n ? step : n - at}, on_event, &split);
    b.idle(on_event, &split);
    if (whole.messages * kMotionMessageSize + whole.stray + whole.cut != n) abort();
    if (whole.messages != split.messages || whole.codes != split.codes || whole.stray != split.stray ||
        whole.cut != split.cut)
        abort();
    return 0;
}
