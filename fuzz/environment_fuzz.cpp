// Environment values that name places, on arbitrary values: XDG_STATE_HOME and HOME as the
// state directory where the meshes are kept at the end, and TARVIK_CONSOLE_FONT as the file the
// window's text mode is drawn with. A value becomes a path by the XDG rules or not at all; the
// meshes are then kept whole under it, or the user is told they were not; a font taken has
// every glyph it hands out inside its own bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/last_meshes.h"
#include "base/settings.h"
#include "image/frame_name.h"
#include "mesh/mesh_file_format.h"
#include "mesh/mesh_model.h"
#include "platform/console_font.h"
#include "platform/environment.h"
#include "platform/state_directory.h"

namespace {

std::string scratch;
int printed = -1;  // what the program prints goes here, to be read back

std::string Printed() {
    std::string text(static_cast<size_t>(lseek(printed, 0, SEEK_END)), '\0');
    if (!text.empty() && pread(printed, text.data(), text.size(), 0) < 0) std::abort();
    if (ftruncate(printed, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) < 0) std::abort();
    return text;
}

void Empty(const std::string& dir) {
    std::error_code e;
    for (const auto& entry : std::filesystem::directory_iterator(dir, e))
        if (entry.path().filename() != "printed") std::filesystem::remove_all(entry.path(), e);
}

// A value below the scratch directory: any bytes but NUL, with no ".." that could climb out.
std::string Confined(const std::string& value) {
    std::string out = value.substr(0, 4000);
    for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at))
        out[at] = '_';
    return out;
}

// setenv keeps every value it was ever given; one buffer a name, handed over again each time,
// keeps a long run's memory flat.
void Set(int slot, const char* name, const std::string& value, bool unset) {
    static char entries[3][8192];
    unsetenv(name);
    if (unset) return;
    const std::string entry = std::string(name) + "=" + value.substr(0, 8000);
    std::memcpy(entries[slot], entry.c_str(), entry.size() + 1);
    putenv(entries[slot]);
}

void StateDirectory(const std::string& first, const std::string& second, uint8_t how) {
    // Absolute or not, each under the scratch directory or as given; a plain file may stand
    // where a directory is wanted.
    const std::string xdg = (how & 1) ? scratch + "/" + Confined(first) : Confined(first);
    const std::string home = (how & 2) ? scratch + "/" + Confined(second) : Confined(second);
    Set(0, "XDG_STATE_HOME", xdg, (how & 4) != 0);
    Set(1, "HOME", home, (how & 8) != 0);
    if (how & 16) {
        std::FILE* f = std::fopen((scratch + "/f").c_str(), "w");
        if (f != nullptr) std::fclose(f);
    }
    const bool xdgUsed = (how & 4) == 0 && !xdg.empty() && xdg[0] == '/';
    const bool homeUsed = (how & 8) == 0 && !home.empty() && home[0] == '/';
    const std::string dir = platform::UserStateDirectory();
    const std::string want = xdgUsed    ? xdg + "/tarvik"
                             : homeUsed ? home + "/.local/state/tarvik"
                                        : std::string();
    if (dir != want || LastMeshPath() != (want.empty() ? want : JoinPath(want, "last.msh")))
        __builtin_trap();
    // Only places under the scratch directory are written to.
    if (want.empty() || want.compare(0, scratch.size() + 1, scratch + "/") != 0) return;

    KeepLastMeshes();
    const std::string told = Printed();
    const std::string path = LastMeshPath();
    if (told.rfind("Meshes kept in " + path + " ", 0) == 0) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) __builtin_trap();
        std::vector<uint8_t> bytes(65536);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        static MeshFileContents kept;
        if (DecodeMeshFile(bytes.data(), bytes.size(), kept) != MeshFileStatus::Ok ||
            kept.mesh1.rows != meshSet.mesh1.rows || kept.mesh2.cols != meshSet.mesh2.cols ||
            std::memcmp(kept.mesh2.points, meshSet.mesh2.points,
                        sizeof(MeshPoint) * meshSet.mesh2.rows * meshSet.mesh2.cols) != 0)
            __builtin_trap();
    } else if (told.rfind("The meshes could not be kept in " + path + ": ", 0) != 0) {
        __builtin_trap();
    }
}

void FontFile(const uint8_t* data, size_t size, uint8_t how) {
    const std::string path = scratch + "/font";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    // The file as named, a name that is no file, or a directory.
    Set(2, "TARVIK_CONSOLE_FONT", how % 3 == 0 ? path : how % 3 == 1 ? "/nonexistent" : "/", false);
    static platform::ConsoleFont font;
    std::string error;
    if (!platform::LoadConsoleFont(platform::EnvText("TARVIK_CONSOLE_FONT", ""), font, error)) {
        if (error.empty()) __builtin_trap();
        return;
    }
    if (font.height <= 0 || font.glyphCount <= 0 ||
        font.glyphs.size() != static_cast<size_t>(font.glyphCount) * font.height)
        __builtin_trap();
    for (int c = 0; c < 256; ++c) {
        const uint8_t* g = font.Glyph(static_cast<uint8_t>(c));
        if (g == nullptr) continue;
        const uint8_t* begin = font.glyphs.data();
        if (g < begin || g + font.height > begin + font.glyphs.size()) __builtin_trap();
        volatile uint8_t last = g[font.height - 1];
        (void)last;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/dev/shm/tarvik-env-fuzz-XXXXXX";
    char fallback[] = "/tmp/tarvik-env-fuzz-XXXXXX";
    const char* made = mkdtemp(dir);
    if (made == nullptr) made = mkdtemp(fallback);
    if (made == nullptr) std::abort();
    scratch = made;
    printed = open((scratch + "/printed").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (printed < 0 || dup2(printed, STDOUT_FILENO) < 0) std::abort();
    std::atexit([] {
        std::error_code e;
        std::filesystem::remove_all(scratch, e);
    });
    // Meshes with work in them, so that the end of a run keeps them.
    settings.workWidth = 320;
    settings.workHeight = 200;
    ResetMeshes();
    meshSet.mesh1.rows = meshSet.mesh2.rows = 3;
    meshSet.mesh1.cols = meshSet.mesh2.cols = 3;
    for (int i = 0; i < 9; ++i) {
        meshSet.mesh1.points[i] = {static_cast<int16_t>(i % 3 * 160),
                                   static_cast<int16_t>(i / 3 * 100)};
        meshSet.mesh2.points[i] = meshSet.mesh1.points[i];
    }
    meshSet.mesh2.points[4] = {150, 90};
    return 0;
}

// Byte 0: which value (low bit) and how it is set. The state directory takes two values split at
// the first NUL; the font takes the rest as the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t how = data[0] >> 1;
    if ((data[0] & 1) == 0) {
        const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
        const size_t cut = rest.find('\0');
        std::string first = rest.substr(0, cut);
        std::string second = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
        second = second.substr(0, second.find('\0'));
        StateDirectory(first, second, how);
    } else {
        FontFile(data + 1, size - 1, how);
    }
    Empty(scratch);
    Printed();
    return 0;
}
