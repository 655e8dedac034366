#pragma once

// The whole program, from start-up to the window's close: what main() runs.
// Returns the event loop's return code, the process's exit status.
int run_program(int argc, char* argv[]);
