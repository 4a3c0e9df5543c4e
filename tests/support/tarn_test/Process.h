#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarn::test {

// Runs `binary` with `args` to its end. Standard output and standard error go to
// `output` (both), or nowhere when it is empty. The exit code; 128 + the signal
// when it was killed; -1 when it could not start.
int RunProcess(const std::string& binary, const std::vector<std::string>& args,
               const std::filesystem::path& output = {});

// The whole file as text; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace tarn::test
