// A program file of an installation under test: only its version block
// counts. With "--hold" it waits until it is killed, holding its folder as a
// running program does.
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--hold") == 0)
    for (;;) pause();
  return 0;
}
