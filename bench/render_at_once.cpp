// Frames per second of an unattended render (/K) of the samples, as a user runs it from a
// shell, at 640x480 and 1920x1080: frames only, frames and the MP4, and the MP4 alone made from
// memory (/NOTGA), with the default mesh and with a 10 x 10 mesh file.
//   bench_render_at_once [--frames N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mesh/mesh_file_format.h"

namespace {

namespace fs = std::filesystem;

// A 10 x 10 mesh pair at 320 x 200 whose inner points sway in opposite directions.
void WriteMesh(const std::string& path) {
    // Points are stored row by row, so the point at row r and column c sits at index r * cols + c,
    // here r * 10 + c.
    Mesh m1, m2;
    m1.rows = m2.rows = m1.cols = m2.cols = 10;
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            // Integer division spreads ten points over nine gaps and still lands on the far edges:
            // c = 9 gives x = 320 and r = 9 gives y = 200, while c = 4 gives 142.
            int x = c * 320 / 9, y = r * 200 / 9;
            // Border points stay equal in both meshes, and just the 8 x 8 inner ones move. At r =
            // 4, c = 4 the base is (142, 88), which becomes (148, 88) in m1 and (136, 92) in m2.
            bool inner = r > 0 && r < 9 && c > 0 && c < 9;
            m1.points[r * 10 + c] = {static_cast<int16_t>(x + (inner ? 6 : 0)),
                                     static_cast<int16_t>(y)};
            m2.points[r * 10 + c] = {static_cast<int16_t>(x - (inner ? 6 : 0)),
                                     static_cast<int16_t>(y + (inner ? 4 : 0))};
        }
    }
    std::vector<uint8_t> bytes = EncodeMeshFile(320, 200, m1, m2);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 20;
    // The bound i + 1 < argc keeps argv[i + 1] a real argument, so a trailing --frames without a
    // number is ignored. If the option is repeated, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
    const fs::path dir =
        fs::temp_directory_path() / ("tarvik_bench_render_" + std::to_string(std::rand()));
    fs::create_directories(dir);
    // One mesh file serves all the runs. The commands can name it as plain mesh.msh because each
    // of them changes into dir first.
    WriteMesh((dir / "mesh.msh").string());
    const std::string samples = std::string(TARVIK_SOURCE_DIR) + "/samples/";
    struct Size {
        int w, h;
    } sizes[] = {{640, 480}, {1920, 1080}};
    std::printf("unattended render (/K) of the samples, %d frames, wall clock of the whole run\n",
                frames);
    for (const Size& s : sizes) {
        for (const char* mesh : {"", "/M mesh.msh"}) {
            // videos, labels and fps share the index v. The ratios printed further down take
            // fps[0] as the TGA-only run, fps[1] as TGA+MP4 and fps[2] as MP4 only, so a change of
            // order here must be made there too.
            const char* const videos[] = {"", "/MP4", "/NOTGA /MP4"};
            const char* const labels[] = {"TGA", "TGA+MP4", "MP4 only"};
            double fps[3] = {};
            for (int v = 0; v < 3; ++v) {
                char command[1024];
                // Frames of the previous run are deleted first, so that none are left to mix with
                // this one's. The two variables are unset to keep the caller's display setup out
                // of the run, and the redirections keep terminal output and waiting for input out
                // of the timing. Because of the && chain, a failed step makes rc non-zero.
                std::snprintf(command, sizeof command,
                              "cd '%s' && rm -f KIVO* && env -u TARVIK_VIDEO -u DISPLAY '%s' "
                              "'%sFACE.TGA' '%sCAT.TGA' /RX %d /RY %d /N %d %s /K %s "
                              ">/dev/null 2>&1 </dev/null",
                              dir.c_str(), TARVIK_EXE, samples.c_str(), samples.c_str(), s.w, s.h,
                              frames, mesh, videos[v]);
                // The clock also covers the shell, the cleanup and the program's start, a fixed
                // cost that weighs less as the frame count grows. 20 frames in 2.5 s count as 8.0
                // fps.
                auto start = std::chrono::steady_clock::now();
                int rc = std::system(command);
                std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                fps[v] = frames / took.count();
                std::printf("  %4dx%-4d %-10s %-8s %6.1f fps  (%.2f s%s)\n", s.w, s.h,
                            mesh[0] ? "10x10 mesh" : "2x2 mesh", labels[v], fps[v], took.count(),
                            rc == 0 ? "" : ", FAILED");
            }
            // The encoder alone, as the ffmpeg program runs it on the TGA-only run's frames with
            // the same settings: what the MP4 runs cannot beat.
            char command[1024];
            // The last timed run was the /NOTGA one and began by deleting the frames, so they are
            // rendered again here, outside the clock. The lookup of ffmpeg comes last in the
            // chain: the encoder row is printed only if the render succeeded and ffmpeg is
            // installed.
            std::snprintf(command, sizeof command,
                          "cd '%s' && rm -f KIVO* && env -u TARVIK_VIDEO -u DISPLAY '%s' "
                          "'%sFACE.TGA' '%sCAT.TGA' /RX %d /RY %d /N %d %s /K >/dev/null 2>&1 "
                          "</dev/null && command -v ffmpeg >/dev/null",
                          dir.c_str(), TARVIK_EXE, samples.c_str(), samples.c_str(), s.w, s.h,
                          frames, mesh);
            if (std::system(command) == 0) {
                // The doubled %% leaves a single % for ffmpeg's own numbered-file pattern. -y
                // matters from the second mesh on, because alone.mp4 does not match KIVO* and is
                // still there from the pass before.
                std::snprintf(command, sizeof command,
                              "cd '%s' && ffmpeg -loglevel error -y -framerate 25 -i KIVO%%04d.tga "
                              "-c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv420p alone.mp4 "
                              "</dev/null",
                              dir.c_str());
                auto start = std::chrono::steady_clock::now();
                int rc = std::system(command);
                std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                std::printf("  %4dx%-4d %-10s %-8s %6.1f fps  (%.2f s%s)\n", s.w, s.h,
                            mesh[0] ? "10x10 mesh" : "2x2 mesh", "ffmpeg", frames / took.count(),
                            took.count(),
                            rc == 0 ? ", the encoder alone on the frames" : ", FAILED");
            }
            // Each run has the same number of frames, so these are also the inverse ratios of the
            // times: 12 fps against 10 fps prints 1.20x, and a value above 1 means faster than
            // writing the TGA files.
            std::printf("  %4dx%-4d %-10s MP4 only at %.2fx, TGA+MP4 at %.2fx the TGA-only speed\n",
                        s.w, s.h, mesh[0] ? "10x10 mesh" : "2x2 mesh", fps[2] / fps[0],
                        fps[1] / fps[0]);
        }
    }
    fs::remove_all(dir);
    return 0;
}
