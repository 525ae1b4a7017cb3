// A source of the program's logic, compiled by the boundary tests with the
// logic's include path and one header that only the platform may use forced
// in: the compiler must stop at that header. With CALL_THE_SYSTEM it makes a
// call that a standard header still declares, which the symbol check refuses.
// With WRITE_STATE set to 1 to 4 it writes a field of one module's state
// through the public headers, which declare no such state.
#include "pcx/pcx_header.h"
#include "platform/machine/adapter.h"
#include "platform/machine/console.h"
#include "platform/machine/file_access.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/run_facts.h"

#ifdef CALL_THE_SYSTEM
#include <cstdlib>
#endif

int main() {
#ifdef CALL_THE_SYSTEM
    return std::system("true");
#elif WRITE_STATE == 1
    imglook::BinaryFileState().position = 0;
#elif WRITE_STATE == 2
    imglook::Keyboard().pending.clear();
#elif WRITE_STATE == 3
    imglook::Console().screenUsed = true;
#elif WRITE_STATE == 4
    imglook::Facts().header = {};
#endif
    return 0;
}
