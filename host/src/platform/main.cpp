// Process entry of the desktop host.

#include "host_application.h"

int main(int argc, char** argv) { return halvex::platform::run_host(argc, argv); }
