// The editing keys driven through the whole program: undo and redo against the mesh files saved
// along the way, every key's screen against a fresh redraw, and the folds asked about.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mesh/mesh_file_format.h"
#include "session_support.h"
#include "tests/image_test_support.h"

namespace fs = std::filesystem;

namespace {

const char* kQuit = "click 100 384\nkey y\n";
const char* kKivo = "click 30 384\n";
const char* kPreview = "click 185 384\n";
// A column at layout x 160 and a row at layout y 160 of the left panel: a 3 x 3 mesh.
const char* kLines = "click 160 5 right\nclick 5 160 right\n";

std::string Drag(int x1, int y1, int x2, int y2) {
    return "move " + std::to_string(x1) + " " + std::to_string(y1) + "\npress left\nmove " +
           std::to_string((x1 + x2) / 2) + " " + std::to_string((y1 + y2) / 2) + "\nwait 1\nmove " +
           std::to_string(x2) + " " + std::to_string(y2) + "\nwait 1\nrelease\n";
}

std::string Save(const std::string& name) {
    return "click 97 355\nclick 370 200\ntype " + name + "\nkey Enter\n";
}

// The Load dialog's first file, opened by a second click.
const char* kLoadFirst = "click 20 355\nclick 328 190\nclick 328 190\n";

std::string Bytes(const std::string& path) {
    return fs::exists(path) ? ReadWholeFile(path) : "(missing " + path + ")";
}

bool FrameExists(const std::string& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/KIVO%04d.tga", n);
    return fs::exists(dir + name);
}

// The left panel's interior point pulled below its lower-left cell's diagonal (from (10, 160)
// to (160, 310)): that cell folds.
const std::string kFold = Drag(160, 160, 60, 280);

}  // namespace

// Every kind of edit, then undos and redos. After each step the meshes are saved; a step of the
// table names the file saved earlier that its file must equal byte for byte.
TEST(SessionEditHistory, UndoAndRedoGiveBackTheMeshesSavedAtThatPoint) {
    struct Edit {
        const char* name;
        std::string actions;
    };
    // Saved as H0 (the start) and H1... after each edit. A is the mesh after the drag, for Load.
    const std::vector<Edit> edits = {
        {"column inserted", "click 160 5 right\n"},
        {"row inserted", "click 5 160 right\n"},
        {"right point dragged", Drag(480, 160, 520, 200) + Save("A")},
        {"three nudges of it, one step", "key Right\nkey Right\nkey Shift+Up\n"},
        {"left point dragged", Drag(160, 160, 120, 200)},
        {"Swap 1&2", "click 120 459\n"},
        {"Copy 1->2", "click 120 409\n"},
        {"Oops!", "click 25 455\nkey y\n"},
        {"New", "click 160 359\nkey y\n"},
        {"Load", kLoadFirst},
        {"Copy 2->1", "click 120 434\n"},
        {"a nudge with the arrow of the other way", "key Shift+Left\n"},
    };
    const int n = static_cast<int>(edits.size());
    struct Check {
        std::string name;
        std::string actions;
        std::string equals;  // the file saved before whose bytes the state must have
    };
    std::vector<Check> checks;
    for (int k = n - 1; k >= 0; --k)
        checks.push_back(
            {"undo of " + std::string(edits[k].name), "key Ctrl+Z\n", "H" + std::to_string(k)});
    checks.push_back({"undo with nothing left", "key Ctrl+Z\n", "H0"});
    const char* redoKeys[] = {"key Ctrl+Y\n", "key Ctrl+Shift+Z\n"};
    for (int k = 1; k <= 6; ++k)
        checks.push_back({"redo of " + std::string(edits[k - 1].name), redoKeys[k % 2],
                          "H" + std::to_string(k)});
    checks.push_back(
        {"undo back to two lines", "key Ctrl+Z\nkey Ctrl+Z\nkey Ctrl+Z\nkey Ctrl+Z\n", "H2"});
    // "Oops!" now takes back the row, as it did when the meshes were so; the redo steps go.
    checks.push_back({"Oops! after the undos", "click 25 455\nkey y\n", "H1"});
    checks.push_back({"redo after a new edit", "key Ctrl+Y\n", "H1"});
    checks.push_back({"undo of that Oops!", "key Ctrl+Z\n", "H2"});
    checks.push_back({"undo to the start", "key Ctrl+Z\nkey Ctrl+Z\n", "H0"});

    std::string script = "move 320 240\n" + Save("H0");
    for (int k = 0; k < n; ++k) script += edits[k].actions + Save("H" + std::to_string(k + 1));
    for (size_t k = 0; k < checks.size(); ++k)
        script += checks[k].actions + Save("C" + std::to_string(k));
    script += kQuit;
    std::string dir;
    ProcessResult r = RunSession(script, {"/640"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    for (int k = 1; k <= n; ++k)
        EXPECT_NE(Bytes(dir + "/H" + std::to_string(k) + ".msh"),
                  Bytes(dir + "/H" + std::to_string(k - 1) + ".msh"))
            << edits[k - 1].name << " changed nothing to undo";
    EXPECT_EQ(Bytes(dir + "/H10.msh"), Bytes(dir + "/A.msh")) << "Load read A back";
    for (size_t k = 0; k < checks.size(); ++k)
        EXPECT_EQ(Bytes(dir + "/C" + std::to_string(k) + ".msh"),
                  Bytes(dir + "/" + checks[k].equals + ".msh"))
            << "after " << checks[k].name << " (check " << k << ")";
}

namespace {

// After every undo, redo, nudge, handle toggle, view switch, wheel turn and help box the screen
// is what a fresh redraw draws.
std::vector<Step> KeySteps() {
    return {
        {"lines", kLines},
        {"handles shown", "key p\n"},
        {"right point dragged", Drag(480, 160, 520, 200)},
        {"nudged right", "key Right\n"},
        {"nudged down by ten", "key Shift+Down\n"},
        {"undo", "key Ctrl+Z\n"},
        {"redo", "key Ctrl+Y\n"},
        {"undo and redo", "key Ctrl+Z\nkey Ctrl+Shift+Z\n"},
        {"top border point dragged", Drag(160, 10, 200, 60)},
        {"nudged up against its border", "key Shift+Up\nkey Left\n"},
        {"undo of the nudges", "key Ctrl+Z\n"},
        {"a fold", kFold},
        {"Kivo! refused at the fold box", std::string(kKivo) + "key n\n"},
        {"undo of the fold", "key Ctrl+Z\n"},
        {"handles hidden", "key P\n"},
        {"morph view", "key v\n"},
        {"its next frames", "key .\nkey .\n"},
        {"its previous frame by the wheel", "move 480 160\nwheel up\n"},
        {"left point dragged under the view", Drag(160, 160, 120, 200)},
        {"undo under the view", "key Ctrl+Z\n"},
        {"handles over the view", "key p\n"},
        {"nudge under the view", "key Down\n"},
        {"picture again", "key V\n"},
        {"warp mode under the view", "click 460 379\nkey v\n"},
        {"nudge in warp mode", "key Right\n"},
        {"left top border point dragged in warp mode", Drag(200, 10, 240, 10)},
        {"undo in warp mode", "key Ctrl+Z\n"},
        {"picture in warp mode", "key v\n"},
        {"morph mode", "click 460 379\n"},
        {"zoomed by the wheel", "move 160 160\nwheel up\n"},
        {"nudge zoomed", "key Up\n"},
        {"undo zoomed", "key Ctrl+Z\n"},
        {"back by the wheel", "wheel down\n"},
        {"right panel zoomed by the wheel", "move 480 160\nwheel up\n"},
        {"handles hidden zoomed", "key p\n"},
        {"back again", "wheel down\n"},
        {"help closed by a key", "key F1\nwait 1\nkey Esc\n"},
        {"help closed by a click", "key ?\nwait 1\nclick 600 470\n"},
    };
}

}  // namespace

TEST(SessionEditScreens, EveryKeyLeavesWhatAFreshRedrawDrawsAt1024) {
    ExpectStepsRedrawn({"/1024"}, KeySteps());
}
TEST(SessionEditScreens, EveryKeyLeavesWhatAFreshRedrawDrawsAt800) {
    ExpectStepsRedrawn({"/800"}, KeySteps());
}
TEST(SessionEditScreens, EveryKeyLeavesWhatAFreshRedrawDrawsAt640) {
    ExpectStepsRedrawn({"/640"}, KeySteps());
}
TEST(SessionEditScreens, EveryKeyLeavesWhatAFreshRedrawDrawsAt640x16) {
    ExpectStepsRedrawn({"/640-16"}, KeySteps());
}

// The keys change the screen where they should: handles drawn, the view's frame and its
// caption, the help box; and nothing where the view must come from a fresh render.
TEST(SessionEditScreens, KeysShowWhatTheyShould) {
    const std::string idle = "move 600 470\nwait 1\n";
    std::string script =
        "move 320 240\n" + std::string(kLines) + idle + "shot plain.png\n" + "key p\n" + idle +
        "shot handles.png\n" + "key p\n" + idle + "shot hidden.png\n" + Drag(480, 160, 520, 200) +
        idle + "shot dragged.png\n" + "key v\n" + idle + "shot view1.png\n" + "key .\n" + idle +
        "shot view2.png\n" + "move 480 160\nwheel up\n" + idle + "shot wheeled.png\n" + "key .\n" +
        Drag(160, 160, 120, 200) + idle + "shot edited.png\n" + "key v\nkey v\n" + idle +
        "shot remade.png\n" + "key F1\nwait 1\nshot help.png\nkey x\n" + "key v\nkey Ctrl+Z\n" +
        idle + "shot undone.png\n" + kQuit;
    std::string dir;
    ProcessResult r = RunSession(script, {"/640"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Screen plain = LoadShot(dir + "/plain.png"), dragged = LoadShot(dir + "/dragged.png");
    EXPECT_FALSE(LoadShot(dir + "/handles.png") == plain) << "P draws handles";
    EXPECT_TRUE(LoadShot(dir + "/hidden.png") == plain) << "P again takes them off exactly";
    const Screen view1 = LoadShot(dir + "/view1.png"), view2 = LoadShot(dir + "/view2.png");
    EXPECT_FALSE(view1 == dragged) << "V shows a frame";
    EXPECT_FALSE(view2 == view1) << ". steps to the next frame";
    EXPECT_TRUE(LoadShot(dir + "/wheeled.png") == view1) << "the wheel steps back over the view";
    int leftDiffers = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (x < 320 || y > 320) leftDiffers += view1.At(x, y) != dragged.At(x, y) ? 1 : 0;
    EXPECT_EQ(leftDiffers, 0) << "the view takes the right panel only";
    EXPECT_TRUE(LoadShot(dir + "/edited.png") == LoadShot(dir + "/remade.png"))
        << "an edit makes the view again as switching it on does";
    EXPECT_FALSE(LoadShot(dir + "/help.png") == LoadShot(dir + "/remade.png"));
    EXPECT_TRUE(LoadShot(dir + "/undone.png") == dragged) << "V again shows the picture";
}

// With handles shown, a fold makes "Kivo!" and "Preview" ask first; N leaves the screen as it
// was and writes nothing, Y goes on. With handles hidden "Kivo!" goes straight on.
TEST(SessionEditFolds, KivoAndPreviewAskFirstWithHandlesShown) {
    const std::string idle = "move 600 470\nwait 1\n";
    std::string script = "move 320 240\n" + std::string(kLines) + kFold + idle +
                         "shot folded.png\n" + kKivo + "wait 1\nshot asked.png\nkey n\n" + idle +
                         "shot declined.png\n" + kPreview + "wait 1\nshot preview.png\nkey n\n" +
                         idle + "shot declined2.png\n" + kQuit;
    std::string dir;
    ProcessResult r = RunSession(script, {"/640", "/handles"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Screen folded = LoadShot(dir + "/folded.png");
    EXPECT_FALSE(LoadShot(dir + "/asked.png") == folded) << "the box is shown";
    EXPECT_TRUE(LoadShot(dir + "/asked.png") == LoadShot(dir + "/preview.png"))
        << "the same box for Preview";
    EXPECT_TRUE(LoadShot(dir + "/declined.png") == folded);
    EXPECT_TRUE(LoadShot(dir + "/declined2.png") == folded);
    EXPECT_FALSE(FrameExists(dir, 1)) << "N renders nothing";

    for (const bool handles : {true, false}) {
        std::string d;
        std::vector<std::string> words = {"/640", "/N", "2"};
        if (handles) words.push_back("/HANDLES");
        const std::string answer = handles ? "key y\n" : "";
        ProcessResult run = RunSession(
            "move 320 240\n" + std::string(kLines) + kFold + kKivo + answer + kQuit, words, d);
        ASSERT_EQ(run.exitCode, 0) << handles << run.out << run.err;
        EXPECT_TRUE(FrameExists(d, 1) && FrameExists(d, 2)) << handles;
    }
}

// With handles shown a folded cell is marked where its corners' middle is; a cell that is not
// folded is not.
TEST(SessionEditFolds, FoldedCellsAreMarkedWithHandlesShown) {
    const std::string idle = "move 600 470\nwait 1\n";
    const struct {
        const char* name;
        std::string drag;
        int middleX, middleY;  // of the lower-left cell's corners, in layout units
        bool marked;
    } cases[] = {
        {"folded", kFold, (10 + 60 + 10 + 160) / 4, (160 + 280 + 310 + 310) / 4, true},
        {"not folded", Drag(160, 160, 120, 200), (10 + 120 + 10 + 160) / 4,
         (160 + 200 + 310 + 310) / 4, false},
    };
    for (const auto& c : cases) {
        std::string dir;
        ProcessResult r =
            RunSession("move 320 240\n" + std::string(kLines) + c.drag + idle +
                           "shot hidden.png\nkey p\n" + idle + "shot shown.png\n" + kQuit,
                       {"/640"}, dir);
        ASSERT_EQ(r.exitCode, 0) << c.name << r.out << r.err;
        const Screen hidden = LoadShot(dir + "/hidden.png"), shown = LoadShot(dir + "/shown.png");
        int marked = 0;
        for (int y = c.middleY - 4; y <= c.middleY + 4; ++y)
            for (int x = c.middleX - 4; x <= c.middleX + 4; ++x)
                marked += hidden.At(x, y) != shown.At(x, y) ? 1 : 0;
        EXPECT_EQ(marked > 0, c.marked) << c.name << ": " << marked << " pixels marked";
    }
}

// An unattended render of a mesh with a folded cell says so on standard error and goes on.
TEST(SessionEditFolds, RenderAtOnceWarnsOfFoldedCells) {
    Mesh regular;
    regular.rows = 2;
    regular.cols = 3;
    const MeshPoint points[] = {{0, 0}, {160, 0}, {320, 0}, {0, 200}, {160, 200}, {320, 200}};
    for (int p = 0; p < 6; ++p) regular.points[p] = points[p];
    Mesh crossed = regular;  // the bottom row out of order: its right cell turns over
    std::swap(crossed.points[4], crossed.points[5]);
    const struct {
        const char* name;
        Mesh first, second;
        const char* warning;
    } cases[] = {
        {"regular", regular, regular, nullptr},
        {"one cell folded", regular, crossed, "1 mesh cell is folded"},
        {"folded in both", crossed, crossed, "1 mesh cell is folded"},
    };
    for (const auto& c : cases) {
        const std::string dir = MakeTempDir();
        image_test::WriteFile(dir + "/m.msh", EncodeMeshFile(320, 200, c.first, c.second));
        ProcessOptions o;
        o.headless = false;
        o.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        o.workDir = dir;
        o.args = {SourcePath("samples/FACE.TGA"),
                  SourcePath("samples/CAT.TGA"),
                  "/M",
                  "m.msh",
                  "/N",
                  "2",
                  "/K"};
        ProcessResult run = RunTarvik(o);
        EXPECT_EQ(run.exitCode, 0) << c.name << run.out << run.err;
        EXPECT_TRUE(FrameExists(dir, 2)) << c.name;
        if (c.warning == nullptr)
            EXPECT_EQ(run.err.find("folded"), std::string::npos) << c.name << run.err;
        else
            EXPECT_NE(run.err.find(c.warning), std::string::npos) << c.name << run.err;
    }
}

// The main screen takes only its own keys out of the buffer; any other key waits there for the
// next reader, as it did when the main screen read no key: an Esc typed before "Kivo!" stops
// the run at once.
TEST(SessionEditKeys, OtherKeysWaitForTheirNextReader) {
    std::string dir;
    ProcessResult r = RunSession("move 320 240\nkey Esc\n" + std::string(kKivo) +
                                     "move 600 470\nwait 1\nshot after.png\n" + kQuit,
                                 {"/640", "/N", "3"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(FrameExists(dir, 1)) << "the waiting Esc stopped the run";
}
