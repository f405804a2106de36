// The read-and-write floor: reading the file in 64000-byte blocks, then
// writing BYTES bytes in 128-byte writes, as much as its lyric holds.
// Usage: floor_read_write FILE BYTES OUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int in = open(argv[1], O_RDONLY);
  const int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) return 1;
  static char block[64000];
  while (read(in, block, sizeof block) > 0) {
  }
  for (unsigned long long owed = std::strtoull(argv[2], nullptr, 10); owed > 0;) {
    const unsigned long long size = owed < 128 ? owed : 128;
    if (write(out, block, size) != static_cast<ssize_t>(size)) return 1;
    owed -= size;
  }
  return close(in) == 0 && close(out) == 0 ? 0 : 1;
}
