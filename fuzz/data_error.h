#pragma once
// The game ends the program on a value that is not a number; under the fuzzer that ending is an
// exception the target catches, so one bad file does not stop the run.

#include <cstdint>
#include <string>

#include "global.h"

struct DataErrorThrown {};

inline void throwOnDataError(const RDataError&) { throw DataErrorThrown{}; }

inline void installThrowingDataErrorHandler() { dataErrorHandler = throwOnDataError; }
