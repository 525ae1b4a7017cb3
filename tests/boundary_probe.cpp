// A source of the program's logic, compiled by the boundary tests with the
// logic's include path and one header that only the platform may use forced
// in: the compiler must stop at that header. With CALL_THE_SYSTEM it makes a
// call that a standard header still declares, which the symbol check refuses.
#include "pcx/pcx_header.h"
#include "platform/machine/adapter.h"

#ifdef CALL_THE_SYSTEM
#include <cstdlib>
#endif

int main() {
#ifdef CALL_THE_SYSTEM
    return std::system("true");
#else
    return 0;
#endif
}
