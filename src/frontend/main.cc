#include <span>

#include "frontend/run_driver.h"

int main(int argc, char** argv) {
  verslab::RunTool(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
