// A source of the program's logic, compiled by the boundary tests with the
// logic's include path and one header that only the platform may use forced
// in: the compiler must stop at that header.
#include "inspect/pcx_header.h"
#include "platform/adapter.h"

int main() {
    return 0;
}
