/*
 * Builds the host from the command line and runs on it.
 */
#include "frontend/run.h"
#include "platform/this_host.h"

int main(int argc, char** argv) {
  verslab::ThisHost host(argc, argv);
  verslab::Run(host);
}
