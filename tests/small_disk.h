// A small file system of its own (tmpfs), for writes that must meet a full disk. Mounting needs
// root; a test that cannot have one skips.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "process_runner.h"

struct SmallDisk {
    std::string path;
    bool mounted = false;

    explicit SmallDisk(size_t bytes) {
        path = MakeTempDir();
        const std::string command =
            "mount -t tmpfs -o size=" + std::to_string(bytes) + " tmpfs '" + path + "' 2>/dev/null";
        mounted = !path.empty() && std::system(command.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) std::system(("umount '" + path + "'").c_str());
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

#define REQUIRE_SMALL_DISK(disk) \
    if (!(disk).mounted) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)"
