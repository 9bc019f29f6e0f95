#pragma once
// datafile: the one reader of the game's data files: regular files only, bounded, never waiting on a pipe.
// Free of the game's screens, so the level checker and the editor read levels with it too.

#include <cstddef>
#include <string>

// The most any data file may hold: a 4096 x 4096 texture fits, a 500 x 500 level several times over.
constexpr size_t dataFileLimit = size_t{64} << 20;
// readFileText's own failures, beside the errno values: a pipe, device or socket, and a file over the limit.
constexpr int fileNotRegular = -1;
constexpr int fileTooLarge = -2;
// Reads a whole regular file of at most limit bytes into text, without waiting on a pipe or device; 0, the
// errno of the failed open or read (a folder fails with EISDIR), fileNotRegular or fileTooLarge.
int readFileText(const std::string& fileName, std::string& text, size_t limit = dataFileLimit);
// Why readFileText failed, as the player reads it.
std::string fileFailureText(int failure);
// True when name opens for reading as a regular file; never throws.
bool fileExists(const std::string& name);
