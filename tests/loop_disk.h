// A real disk file system of its own (XFS or ext4 in a loop-mounted file), that a test can cut
// the power of: the file system is shut down without writing its log, as a power cut leaves it,
// and mounted again. Needs root, a free loop device and the file system's tools; a test that
// cannot have one skips.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "process_runner.h"

struct LoopDisk {
    std::string image;
    std::string path;  // the mount point
    std::string type;
    bool mounted = false;

    explicit LoopDisk(const std::string& fsType) : type(fsType) {
        const std::string dir = MakeTempDir();
        if (dir.empty()) return;
        image = dir + "/disk.img";
        path = dir + "/mnt";
        std::filesystem::create_directory(path);
        // XFS wants at least 300 MiB; the image is sparse, so it costs what is written.
        const std::string make = "truncate -s 320M '" + image + "' && mkfs." + type + " -q '" +
                                 image + "' >/dev/null 2>&1";
        mounted = std::system(make.c_str()) == 0 && Mount();
    }
    ~LoopDisk() {
        if (mounted) std::system(("umount '" + path + "' 2>/dev/null").c_str());
    }
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    bool Mount() {
        return std::system(("mount -o loop '" + image + "' '" + path + "' 2>/dev/null").c_str()) ==
               0;
    }
    // What the disk holds after a power cut now: the file system stops at once without
    // flushing its log, and what it recovers on the next mount is what a user would find.
    bool PowerCut() {
        mounted =
            std::system(
                ("xfs_io -x -c shutdown '" + path + "' && umount '" + path + "'").c_str()) != 0;
        if (mounted) return false;
        mounted = Mount();
        return mounted;
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

#define REQUIRE_LOOP_DISK(disk)                                                                   \
    if (!(disk).mounted)                                                                          \
    GTEST_SKIP() << "no " << (disk).type << " file system can be loop-mounted here (needs root, " \
                 << "a loop device and mkfs." << (disk).type << ")"
