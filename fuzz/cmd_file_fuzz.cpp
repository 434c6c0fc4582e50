// Command files: line reading, continuation lines, comments across lines,
// verify output and the end, exit and abort requests.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/cmd/import.h"
#include "fuzz/support/cmd_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    if (!cmd_fuzz_acceptable(text)) return 0;
    CmdFuzzInput input;
    unlink("input.cmd");  // a new file rather than a truncated one
    FILE *f = fopen("input.cmd", "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    GVI_cms_execute_file("input.cmd", false);
    GVI_imp_process_queue(nullptr);
    return 0;
}
