// SPDX-License-Identifier: MIT
// Runs a test inside its own empty working directory, where "result.txt" lives.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Makes a fresh directory, works in it for the object's lifetime, then returns and deletes it;
// Write and Read take names relative to the current directory.
class TempWorkingDir {
public:
    TempWorkingDir() {
        char pattern[] = "/tmp/frostmere-test-XXXXXX";
        // mkdtemp fills in the X's in place, so the pattern must be a writable array.
        path_ = ::mkdtemp(pattern);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempWorkingDir() {
        // Leaves before deleting; the error code keeps a failed removal from throwing.
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

    static void Write(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_, old_;
};
