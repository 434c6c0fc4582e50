// The program's entry point: hands the command line to the engine.
#include "engine/run/loop.h"

namespace {
int accept_any_options(int, char **) { return 0; }
const GV_Application kApplication = {accept_any_options, nullptr, nullptr, nullptr, nullptr};
} // namespace

int main(int argc, char **argv)
{
    GV_sys_set_application(&kApplication);
    return GV_sys_run(argc, argv);
}
