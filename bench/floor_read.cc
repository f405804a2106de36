// The read-only floor: what reading the file in 64000-byte blocks costs,
// process start included. Usage: floor_read FILE
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  static char block[64000];
  while (read(fd, block, sizeof block) > 0) {
  }
  return close(fd) == 0 ? 0 : 1;
}
