#pragma once

// The entry point of sackfill's window module, declared once for the module that defines it
// and for the program that finds it with dlsym.

// Opens the window, with the file named on the command line loaded, and runs it; prints usage
// and returns 2 when more than one argument is left after Qt's own options.
extern "C" __attribute__((visibility("default"))) int sackfillWindowMain(int& argc, char** argv,
                                                                         const char* usage);

using WindowMain = decltype(&sackfillWindowMain);
inline constexpr char windowMainSymbol[] = "sackfillWindowMain";
