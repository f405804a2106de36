#include "frontend/run_driver.h"

int main(int argc, char** argv) { verslab::EndProcess(verslab::RunTool(argc, argv)); }
