#pragma once

// Reading problem files and standard input with the limits a desktop tool needs: a bounded
// size, and waits that a stop ends.

#include "problem.h"

#include <filesystem>
#include <stop_token>

// Reads the problem file at path as readProblemFrom reads a descriptor; throws ProblemError.
// Opening never waits, not even for a FIFO's writer: that wait is in the reading, where a stop
// ends it.
Problem loadProblem(const std::filesystem::path& path, std::stop_token stop = {});

// Reads a problem from the open file descriptor fd (standard input), which stays open; throws
// ProblemError. A regular file over maxInputSize is refused unread; a wait for data ends with
// Abandoned soon after stop is requested.
Problem readProblemFrom(int fd, std::stop_token stop = {});
