/*
 * Passes the arguments and standard streams on; RunCommandLine's result becomes the exit status.
 */
#include <iostream>

#include "host/lib/cli.h"

int main(int argc, char** argv) { return koru::RunCommandLine(argc, argv, std::cout, std::cerr); }
