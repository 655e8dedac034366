#pragma once

// Windows: a program built for the GUI subsystem has no console, so the lines
// it prints are lost when it is started from a terminal. This connects
// standard output to the console of the process that started the program,
// when there is one and standard output does not already go elsewhere (a
// file, a pipe); the console keeps its code page (see ConsoleOutput.h). It
// never opens a console of its own, and the console's Ctrl+C and Ctrl+Break
// stay the shell's (ShutdownRequests.h). Elsewhere standard output is the
// terminal's already and this does nothing. Called first thing in main(),
// before anything is printed.
void use_parent_console();
