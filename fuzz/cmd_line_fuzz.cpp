// Command lines: statements, comments, substitution, tokens, every command
// and the import keywords, then the processing of the queued requests.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/cmd/import.h"
#include "fuzz/support/cmd_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    if (!cmd_fuzz_acceptable(text)) return 0;
    CmdFuzzInput input;
    GVI_cms_execute_statements(text.c_str());
    GVI_imp_process_queue(nullptr);
    return 0;
}
