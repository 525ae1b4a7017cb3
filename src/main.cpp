/*
 * Passes the command line and InspectFile to Main and returns its result.
 */
#include "inspect/inspect_file.h"
#include "platform/run/run.h"

int main(int argc, char** argv) {
    return imglook::Main(argc, argv, imglook::InspectFile);
}
