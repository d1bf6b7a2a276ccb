#pragma once
#include <string>

// Files the tests write (saves, traces, input files, and the lock files the game makes beside a
// save) go into one folder of this test process under the system's temporary folder, removed
// with everything in it when the process's tests end, so that test runs leave nothing behind.
// testing::TempDir() points into the same folder while the tests run.

// A new empty folder; the test fails (and the path is empty) when none can be made.
std::string scratchDir(const std::string& stem);
// A new file holding text.
std::string scratchFile(const std::string& stem, const std::string& text = "");
