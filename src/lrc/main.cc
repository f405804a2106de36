/*
 * Wraps the arguments in a host; the batch's result becomes the exit status.
 */
#include "lrc/batch.h"
#include "platform/this_lrc_host.h"

int main(int argc, char** argv) {
  verslab::ThisLrcHost host(argc, argv);
  return verslab::lrc::RunBatch(host);
}
