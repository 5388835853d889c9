// The file dialogs' list widget and the directory chooser, driven by scripted clicks.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/settings.h"
#include "image_test_support.h"
#include "platform/dos_directory.h"
#include "platform/script.h"
#include "tests/ui_screen_fixture.h"
#include "ui/dir_listing.h"
#include "ui/directory_chooser.h"
#include "ui/file_dialog.h"
#include "ui/file_list.h"
#include "ui/mesh_dialogs.h"
#include "ui/mesh_file.h"
#include "ui/mesh_overlay.h"

using namespace screen_test;
namespace fs = std::filesystem;

namespace {

// (Strings are built with += here: GCC 12 warns falsely about literal + std::string.)
std::string Numbered(const char* prefix, int k) {
    std::string s = prefix;
    s += std::to_string(k);
    return s;
}

// Builds a list of N0, N1 and so on without reading a directory. The count is a field beside the
// vector and has to be set with it. firstVisible is the index shown in the top row: Names(10, 2)
// has N2 there.
NameList Names(int count, int firstVisible = 0, int selected = -1) {
    NameList l;
    for (int k = 0; k < count; ++k) l.names.push_back(Numbered("N", k));
    l.count = static_cast<int16_t>(count);
    l.firstVisible = static_cast<int16_t>(firstVisible);
    l.selected = static_cast<int16_t>(selected);
    return l;
}

// Resolves symbolic links and dots, so that a temporary directory reached through a link compares
// equal to the path reported after entering it. The weak form also accepts a path whose tail does
// not exist.
std::string Canonical(const std::string& p) {
    return fs::weakly_canonical(p).string();
}

// The chooser at 640x480 (layout units are pixels): row i of its list is clicked at y 190 + 18 i.
const char* kOkay = "click 370 200\n";
const char* kCancel = "click 370 225\n";
// Row(2) gives "click 243 226". One click selects a name and a second one on the same row opens
// it, so the scripts below write a row twice to enter it.
std::string Row(int i) {
    std::string s = "click 243 ";
    s += std::to_string(190 + 18 * i);
    s += "\n";
    return s;
}
const char* kDown = "click 340 320\n";  // the down arrow of the chooser's list
const char* kUp = "click 340 180\n";

}  // namespace

// The points sit on both sides of the borders, given as offsets from the list's corner. Rows are
// 18 units high from Y + 47: Y + 64 is still row 0, Y + 65 is row 1, and the eighth row ends at Y
// + 190. At X + 132 the rows and the arrows share a column, so Y + 50 there must answer the up
// arrow although row 0 also spans that height.
TEST(FileList, HitsArrowsBeforeRowsEdgesIncluded) {
    const int X = 193, Y = 135;
    const struct {
        int x, y;
        ListPart part;
        int row;
    } cases[] = {
        {X + 11, Y + 47, ListPart::Row, 0},          {X + 132, Y + 64, ListPart::Row, 0},
        {X + 132, Y + 50, ListPart::UpArrow, -1},    {X + 100, Y + 65, ListPart::Row, 1},
        {X + 11, Y + 190, ListPart::Row, 7},         {X + 10, Y + 100, ListPart::None, -1},
        {X + 50, Y + 46, ListPart::None, -1},        {X + 50, Y + 191, ListPart::None, -1},
        {X + 132, Y + 40, ListPart::UpArrow, -1},    {X + 147, Y + 54, ListPart::UpArrow, -1},
        {X + 140, Y + 55, ListPart::None, -1},       {X + 132, Y + 178, ListPart::DownArrow, -1},
        {X + 147, Y + 191, ListPart::DownArrow, -1}, {X + 148, Y + 185, ListPart::None, -1},
    };
    for (const auto& c : cases) {
        ListHit h = HitList(X, Y, c.x, c.y);
        // Failures print the offset from the corner, which matches the table above.
        EXPECT_EQ(h.part, c.part) << c.x - X << "," << c.y - Y;
        EXPECT_EQ(h.row, c.row) << c.x - X << "," << c.y - Y;
    }
}

// Eight names fit, so scrolling down is possible while first + 8 < count, and up while first > 0.
// The thumb travels 110 units over count - 8 steps, rounded down: nine names at first 1 give 1/1 x
// 110 = 110. With eight names or fewer there are no steps to divide by, and the thumb must stay at
// the top.
TEST(FileList, ScrollingAndTheThumb) {
    const struct {
        const char* name;
        int count, first;
        bool down, up;
        int thumb;  // T - Y
    } cases[] = {
        {"empty", 0, 0, false, false, 0},
        {"eight names", 8, 0, false, false, 0},
        {"nine at the top", 9, 0, true, false, 0},
        {"nine at the bottom", 9, 1, false, true, 110},
        {"twenty in the middle", 20, 4, true, true, 36},  // 4/12 x 110 = 36.67
        {"twenty at the bottom", 20, 12, false, true, 110},
    };
    for (const auto& c : cases) {
        NameList l = Names(c.count, c.first);
        EXPECT_EQ(CanScrollDown(l), c.down) << c.name;
        EXPECT_EQ(CanScrollUp(l), c.up) << c.name;
        EXPECT_EQ(ThumbTop(l, 135) - 135, c.thumb) << c.name;
    }
}

TEST(FileList, FirstClickSelectsSecondOpensAnotherMovesTheSelection) {
    // The top row shows index 2, so row 3 is index 5 and row 0 is index 2. The click reports a
    // screen row while the selection is kept as an index into the names.
    NameList l = Names(10, 2);
    EXPECT_EQ(ClickRowState(l, 3), RowClick::Selected);
    EXPECT_EQ(l.selected, 5);
    EXPECT_EQ(ClickRowState(l, 3), RowClick::Opened);
    EXPECT_EQ(l.selected, 5);
    EXPECT_EQ(ClickRowState(l, 0), RowClick::Selected);
    EXPECT_EQ(l.selected, 2);
    // Three names fill rows 0 to 2, so row 3 is empty and the selection stays at -1.
    NameList few = Names(3);
    EXPECT_EQ(ClickRowState(few, 3), RowClick::Nothing) << "a row past the last name";
    EXPECT_EQ(few.selected, -1);
}

TEST(DirListing, RootAndSubdirectoryTwoDotsAndRealNames) {
    image_test::TempDir dir;
    for (const char* d : {"beta", "Alpha", ".hidden"}) fs::create_directory(dir / d);
    for (const char* f : {"face.v2.msh", "Cat.MSH", "notes.txt", ".secret.msh"})
        std::ofstream(dir / f) << "x";
    // A directory whose name ends like a mesh file must land among the directories, not the files.
    fs::create_directory(dir / "dir.msh");
    std::string kept = platform::CurrentDirectory();
    ASSERT_EQ(platform::ChangeDirectory(dir.str()), 0);
    ReadDirectory();
    // ReadDirectory lists the current directory, so the test moves there and straight back. The
    // result stays in the global dirListing, and a check failing further down cannot strand later
    // tests in a directory that is about to be removed.
    ASSERT_EQ(platform::ChangeDirectory(kept), 0);
    EXPECT_EQ(Canonical(dirListing.listedDir), Canonical(dir.str()));
    EXPECT_EQ(dirListing.dirs.names, (std::vector<std::string>{"..", "Alpha", "beta", "dir.msh"}));
    EXPECT_EQ(dirListing.files.names, (std::vector<std::string>{"Cat.MSH", "face.v2.msh"}));
    EXPECT_EQ(dirListing.files.count, 2);
    // A fresh listing starts without a selection, so the first click on a name can only select it.
    EXPECT_EQ(dirListing.dirs.selected, -1);
    EXPECT_EQ(ShownFileName("face.v2.msh"), "face") << "the part before the first dot";
    EXPECT_EQ(ShownDirName(".."), "/..");

    ASSERT_EQ(platform::ChangeDirectory("/"), 0);
    ReadDirectory();
    ASSERT_EQ(platform::ChangeDirectory(kept), 0);
    EXPECT_EQ(dirListing.listedDir, "/");
    ASSERT_GT(dirListing.dirs.count, 0);
    EXPECT_NE(dirListing.dirs.names[0], "..") << "the root has no parent entry";
    // The listing is shared by the whole process; releasing it empties both the names and the
    // counts.
    ReleaseListing();
    EXPECT_EQ(dirListing.dirs.count, 0);
    EXPECT_TRUE(dirListing.files.names.empty());
}

// The picture dialog's listing: the four formats by extension in any letter case, names shown
// whole; the mesh dialogs go on listing mesh files.
TEST(DirListing, PicturesByExtensionInAnyCase) {
    image_test::TempDir dir;
    for (const char* f : {"a.tga", "B.Png", "c.JPEG", "d.jpg", "e.GIF", "face.msh", "notes.txt",
                          "photo.png.bak", ".hidden.tga"})
        std::ofstream(dir / f) << "x";
    // Like photo.png.bak and the hidden file above, this must stay out of the files: a directory
    // is no picture, and only the last extension counts.
    fs::create_directory(dir / "dir.png");
    std::string kept = platform::CurrentDirectory();
    ASSERT_EQ(platform::ChangeDirectory(dir.str()), 0);
    // The flag steers both what ReadDirectory collects and how ShownFileName shortens a name, so
    // the c.JPEG check has to come before it is turned off. It is global and must be false again
    // for the mesh dialogs in later tests.
    dirListing.pictures = true;
    ReadDirectory();
    // The capital B stands before the small a, so the order expected here is that of the character
    // codes.
    EXPECT_EQ(dirListing.files.names,
              (std::vector<std::string>{"B.Png", "a.tga", "c.JPEG", "d.jpg", "e.GIF"}));
    EXPECT_EQ(ShownFileName("c.JPEG"), "c.JPEG");
    dirListing.pictures = false;
    ReadDirectory();
    ASSERT_EQ(platform::ChangeDirectory(kept), 0);
    EXPECT_EQ(dirListing.files.names, std::vector<std::string>{"face.msh"});
    EXPECT_EQ(ShownFileName("face.msh"), "face");
    ReleaseListing();
}

TEST(DirListing, AListHoldsAtMost384Names) {
    image_test::TempDir dir;
    // Starting at 1000 gives the numbers the same length, so name order is number order. The names
    // run from m1000 to m1389; the 384th is m1383 and the last six are dropped.
    for (int k = 0; k < 390; ++k) std::ofstream(dir / (Numbered("m", 1000 + k) + ".msh")) << "x";
    std::string kept = platform::CurrentDirectory();
    ASSERT_EQ(platform::ChangeDirectory(dir.str()), 0);
    ReadDirectory();
    ASSERT_EQ(platform::ChangeDirectory(kept), 0);
    EXPECT_EQ(dirListing.files.count, 384);
    ASSERT_EQ(dirListing.files.names.size(), 384u);
    EXPECT_EQ(dirListing.files.names.back(), "m1383.msh") << "the first 384 in search order";
    ReleaseListing();
}

// Opens the directory chooser over a drawn main screen, with a temporary directory to walk in.
// kept_ holds the directory the program is expected to be in after a dialog; a test that moves
// elsewhere itself has to store the new one there, because the helpers compare against it.
class ChooserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kept_ = platform::CurrentDirectory();
        SetUpScreen("/640");
        DrawMainScreen();
    }
    void TearDown() override {
        platform::ClearScript();
        platform::ChangeDirectory(kept_);
    }
    // ChooseDirectory on `start` with the clicks; outputDir afterwards.
    int Choose(const std::string& start, const std::string& clicks) {
        // The chooser takes its starting directory from outputDir and leaves its answer there, so
        // this is both the input and the result that the tests read.
        settings.outputDir = start;
        std::string script = "move 320 240\n";
        script += clicks;
        UseScriptText(script);
        int r = ChooseDirectory();
        EXPECT_EQ(platform::CurrentDirectory(), kept_) << "the program's current directory is kept";
        EXPECT_TRUE(dirListing.dirs.names.empty()) << "no names are held after the dialog";
        return r;
    }
    std::string kept_;
    image_test::TempDir dir_;
};

// The list in dir_ is "..", "a", "b", so Row(1) is a and Row(2) is b. A new listing has no
// selection, so going two levels deep takes four clicks. Okay without entering a directory must
// return the starting text as it was given, while a walked path comes back in its resolved form;
// hence dir_.str() in some cases and Canonical in others.
TEST_F(ChooserTest, WalksDownAndUpAndCancelKeepsOutputDir) {
    for (const char* d : {"a", "a/inner", "b"}) fs::create_directory(dir_ / d);
    const struct {
        const char* name;
        std::string clicks;
        int result;
        std::string outputDir;
    } cases[] = {
        {"Okay at once keeps the text", kOkay, 0, dir_.str()},
        {"Cancel after walking", Row(1) + Row(1) + kCancel, -1, dir_.str()},
        {"into a", Row(1) + Row(1) + kOkay, 0, Canonical(dir_ / "a")},
        {"into a, then inner", Row(1) + Row(1) + Row(1) + Row(1) + kOkay, 0,
         Canonical(dir_ / "a/inner")},
        {"a selection alone enters nothing", Row(2) + kOkay, 0, dir_.str()},
        {"another name moves the selection", Row(1) + Row(2) + Row(2) + kOkay, 0,
         Canonical(dir_ / "b")},
        {"up to the parent", Row(0) + Row(0) + kOkay, 0,
         Canonical(fs::path(dir_.str()).parent_path().string())},
        {"a row past the names", Row(6) + Row(6) + kOkay, 0, dir_.str()},
        // Two levels up: from /tmp/NAME the root, written with its one separator.
        {"two levels up", Row(0) + Row(0) + Row(0) + Row(0) + kOkay, 0,
         Canonical(fs::path(dir_.str()).parent_path().parent_path().string())},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Choose(dir_.str(), c.clicks), c.result) << c.name;
        EXPECT_EQ(settings.outputDir, c.outputDir) << c.name;
    }
}

TEST_F(ChooserTest, NineAndMoreNamesScroll) {
    // With ".." first: eight entries do not scroll, nine scroll once.
    for (int k = 0; k < 7; ++k) fs::create_directory(dir_ / Numbered("d", k));
    // Seven directories and ".." make eight names. The click on the arrow has no effect, so the
    // top row is still ".." and opening it leads to the parent.
    EXPECT_EQ(Choose(dir_.str(), std::string(kDown) + Row(0) + Row(0) + kOkay), 0);
    EXPECT_EQ(settings.outputDir, Canonical(fs::path(dir_.str()).parent_path().string()))
        << "eight: no scrolling";
    // The ninth name allows one step, which brings d0 to the top row. If the second step also
    // moved the list, d1 would be chosen.
    fs::create_directory(dir_ / "d7");
    EXPECT_EQ(Choose(dir_.str(), std::string(kDown) + kDown + Row(0) + Row(0) + kOkay), 0);
    EXPECT_EQ(settings.outputDir, Canonical(dir_ / "d0")) << "nine: the second step does nothing";
    // The names sort as "..", d0, d1, d10, d11, d2 and so on. Thirteen names allow five steps, so
    // none of the three is cut short, and index 3 - 1 = 2 is d1.
    for (int k = 8; k < 12; ++k) fs::create_directory(dir_ / Numbered("d", k));
    // 13 names: three down, one up leaves d1 in the first row.
    EXPECT_EQ(
        Choose(dir_.str(), std::string(kDown) + kDown + kDown + kUp + Row(0) + Row(0) + kOkay), 0);
    EXPECT_EQ(settings.outputDir, Canonical(dir_ / "d1"));
}

// The starting path does not exist, so the list must show the current directory, "..", "here", and
// Row(1) enters here.
TEST_F(ChooserTest, AnOutputDirThatCannotBeEnteredListsTheCurrentDirectory) {
    fs::create_directory(dir_ / "here");
    ASSERT_EQ(platform::ChangeDirectory(dir_.str()), 0);
    // Taken again after the move, since Choose checks that the dialog leaves the program in kept_.
    kept_ = platform::CurrentDirectory();
    EXPECT_EQ(Choose(dir_ / "missing", Row(1) + Row(1) + kOkay), 0);
    EXPECT_EQ(settings.outputDir, Canonical(dir_ / "here"));
}

namespace {

// A 2 x 3 mesh file at 320 x 200 whose middle column stands at x = k (mesh1) and 320 - k (mesh2).
std::vector<uint8_t> MeshBytes(int k) {
    Mesh a, b;
    for (Mesh* m : {&a, &b}) {
        m->rows = 2;
        m->cols = 3;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                m->points[r * 3 + c] = {static_cast<int16_t>(c * 160),
                                        static_cast<int16_t>(r * 200)};
    }
    // Points are stored row by row, three to a row, so indexes 1 and 4 are the middle column in
    // rows 0 and 1.
    a.points[1].x = a.points[4].x = static_cast<int16_t>(k);
    b.points[1].x = b.points[4].x = static_cast<int16_t>(320 - k);
    return EncodeMeshFile(320, 200, a, b);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Load dialog at 640x480: the directory rows at x 158, the file rows at x 328, y 190 + 18 i.
std::string Click(int x, int y) {
    std::string s = "click ";
    s += std::to_string(x);
    s += " ";
    s += std::to_string(y);
    s += "\n";
    return s;
}
std::string DirRow(int i) {
    return Click(158, 190 + 18 * i);
}
std::string FileRow(int i) {
    return Click(328, 190 + 18 * i);
}
const char* kLoadOkay = "click 455 200\n";
const char* kLoadCancel = "click 455 225\n";
const char* kFilesDown = "click 418 320\n";

// Runs a whole mesh command under a script, where the base fixture calls only the chooser. After
// it the names must be released and the current directory unchanged, whether the script ended in
// Okay or Cancel.
class MeshDialogTest : public ChooserTest {
  protected:
    void Run(const std::string& clicks, void (*command)()) {
        std::string script = "move 320 240\n";
        script += clicks;
        UseScriptText(script);
        // Returns when the command's dialogs have closed, so the script must hold the clicks and
        // keys that close them.
        command();
        platform::ClearScript();
        HidePointer();  // the screen without the pointer, to compare
        EXPECT_EQ(platform::CurrentDirectory(), kept_) << "the program's current directory is kept";
        EXPECT_TRUE(dirListing.files.names.empty());
    }
    // The middle column of mesh1 (-1 for the 2 x 2 default).
    int Column() const { return meshSet.mesh1.cols == 3 ? meshSet.mesh1.points[1].x : -1; }
};

}  // namespace

// The chooser works through outputDir, but a mesh is saved under meshDir. The test gives outputDir
// a value that no walk here can produce and checks that it survives both Cancel and Okay, while
// meshDir moves on Okay alone.
TEST_F(MeshDialogTest, SaveGoesToTheChosenDirectoryAndKeepsOutputDir) {
    fs::create_directory(dir_ / "sub");
    settings.meshDir = dir_.str();
    settings.outputDir = "/frames/out";
    // The reference picture, taken before a dialog opens; the later comparisons expect the same
    // pixels back.
    std::vector<uint8_t> screen = ScreenIndexes();
    Run(Row(1) + Row(1) + kCancel, SaveMeshCommand);
    EXPECT_EQ(settings.meshDir, dir_.str()) << "Cancel";
    EXPECT_EQ(settings.outputDir, "/frames/out");
    EXPECT_EQ(FirstDifference(ScreenIndexes(), screen), "") << "Cancel redraws the main screen";

    // The typed m1 becomes M1.msh: the name is put in capitals and the extension is added in small
    // letters.
    Run(Row(1) + Row(1) + kOkay + "type m1\nkey Enter\n", SaveMeshCommand);
    EXPECT_EQ(settings.meshDir, Canonical(dir_ / "sub"));
    EXPECT_EQ(settings.outputDir, "/frames/out");
    EXPECT_TRUE(fs::exists(dir_ / "sub/M1.msh"));
    EXPECT_EQ(FirstDifference(ScreenIndexes(), screen), "")
        << "the screen under the dialogs is back";

    Run(std::string(kOkay) + "type m2\nkey Enter\n", SaveMeshCommand);
    EXPECT_TRUE(fs::exists(dir_ / "sub/M2.msh")) << "the next save starts where the last one went";
}

// Each refused name is tried twice: first typed into the real prompt, where the directory must
// stay empty and the screen come back, then given straight to RejectedMeshName to check the
// wording of the reason.
TEST_F(MeshDialogTest, NamesThatWouldHideOrMoveTheFileSaveNothing) {
    settings.meshDir = dir_.str();
    std::vector<uint8_t> screen = ScreenIndexes();
    const struct {
        const char* name;
        const char* keys;
        const char* reason;
    } cases[] = {
        {"empty", "key Enter\n", "No name given: nothing saved."},
        {"a slash", "type a/b\nkey Enter\n", "A name cannot hold /: nothing saved."},
        {"a leading dot", "type .x\nkey Enter\n", "A name cannot begin with a dot: nothing saved."},
        {"Esc in it", "type ab\nkey Esc\nkey Enter\n",
         "A name cannot hold control keys: nothing saved."},
    };
    for (const auto& c : cases) {
        std::string clicks = kOkay;
        clicks += c.keys;
        clicks += "key Space\n";  // the reason waits for a key
        Run(clicks, SaveMeshCommand);
        EXPECT_TRUE(fs::is_empty(dir_.str())) << c.name;
        EXPECT_EQ(FirstDifference(ScreenIndexes(), screen), "") << c.name;
    }
    for (const auto& c : cases) {
        std::string typed = c.keys;
        std::string name;
        // Cuts the typed text out of the script line: in "type a/b" the line break is at 8, so 8 -
        // 5 = 3 characters are taken. The empty case has no type line and leaves the name empty.
        if (typed.rfind("type ", 0) == 0) name = typed.substr(5, typed.find('\n') - 5);
        // Esc is a separate key in the script, so cutting out the typed text would miss it. The
        // name is written out with the control character, 1b in hexadecimal, at its end.
        if (std::string(c.name) == "Esc in it") name = "AB\x1b";
        // Capitals, as the prompt makes them. The cast to unsigned char is needed because toupper
        // is undefined for negative values.
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ASSERT_NE(RejectedMeshName(name), nullptr) << c.name;
        EXPECT_STREQ(RejectedMeshName(name), c.reason) << c.name;
    }
    // A null pointer means that the name is accepted.
    EXPECT_EQ(RejectedMeshName("FACE.V2"), nullptr) << "a dot inside is a plain name";
}

// The files list as A.MSH, b.msh, c.v2.msh, with columns 10, 20 and 30, and sub holds one file
// with 40. In the directory list row 0 is ".." and row 1 is sub. The column expected in a case
// therefore names the file that was opened, and -1 shows that nothing was loaded.
TEST_F(MeshDialogTest, LoadSelectsOpensWalksAndCancels) {
    fs::create_directory(dir_ / "sub");
    WriteFile(dir_ / "b.msh", MeshBytes(20));
    WriteFile(dir_ / "A.MSH", MeshBytes(10));
    WriteFile(dir_ / "c.v2.msh", MeshBytes(30));
    WriteFile(dir_ / "sub/inner.msh", MeshBytes(40));
    ASSERT_EQ(platform::ChangeDirectory(dir_.str()), 0);
    kept_ = platform::CurrentDirectory();
    const struct {
        const char* name;
        std::string clicks;
        int column;  // afterwards; -1: still the default mesh
    } cases[] = {
        {"Cancel after a selection", FileRow(0) + kLoadCancel, -1},
        {"Okay without a selection", std::string(kLoadOkay), -1},
        {"second click opens", FileRow(0) + FileRow(0), 10},
        {"the selection moves, Okay opens it", FileRow(0) + FileRow(2) + kLoadOkay, 30},
        {"into sub and open", DirRow(1) + DirRow(1) + FileRow(0) + FileRow(0), 40},
        {"into sub and back up",
         DirRow(1) + DirRow(1) + DirRow(0) + DirRow(0) + FileRow(1) + kLoadOkay, 20},
        {"walk, then Cancel", DirRow(1) + DirRow(1) + FileRow(0) + kLoadCancel, -1},
        {"a row past the files", FileRow(5) + FileRow(5) + kLoadOkay, -1},
    };
    for (const auto& c : cases) {
        // Back to the default mesh, so that a column left by the case before cannot pass for a
        // load.
        ResetMeshes();
        Run(c.clicks, LoadMeshDialog);
        EXPECT_EQ(Column(), c.column) << c.name;
        if (c.column > 0) {
            // Point 4 lies in the second row of the other mesh, so this also covers the second
            // mesh and the lower row: for column 30 it must be 290.
            EXPECT_EQ(meshSet.mesh2.points[4].x, 320 - c.column) << c.name;
        }
    }
}

// Ten names allow 10 - 8 = 2 steps. After three clicks on the arrow the top row is f2, whose
// column is 50 + 2 = 52.
TEST_F(MeshDialogTest, TheFileListScrollsWithNineAndMore) {
    for (int k = 0; k < 10; ++k) WriteFile(dir_ / (Numbered("f", k) + ".msh"), MeshBytes(50 + k));
    ASSERT_EQ(platform::ChangeDirectory(dir_.str()), 0);
    kept_ = platform::CurrentDirectory();
    Run(std::string(kFilesDown) + kFilesDown + kFilesDown + FileRow(0) + FileRow(0),
        LoadMeshDialog);
    EXPECT_EQ(Column(), 52) << "ten names scroll twice, not three times";
    // The list starts from the top again. One step down puts index 1 + 7 = 8 in the last row, so
    // f8 with column 58 opens, which checks the bottom row of a scrolled list.
    Run(std::string(kFilesDown) + FileRow(7) + FileRow(7), LoadMeshDialog);
    EXPECT_EQ(Column(), 58);
}

// Saves and loads in one mode after another, in one directory. The file name holds the mode's
// name, so the files add up from mode to mode and the list to click in grows.
TEST(MeshDialogs, SaveAndLoadInEveryModeLeaveTheScreenAsItWas) {
    image_test::TempDir dir;
    std::string kept = platform::CurrentDirectory();
    ASSERT_EQ(platform::ChangeDirectory(dir.str()), 0);
    for (const ModeCase& m : kModes) {
        SetUpScreen(m.word);
        pointer.x = pointer.y = 2000;
        DrawMainScreen();
        settings.meshDir = dir.str();
        std::vector<uint8_t> screen = ScreenIndexes();
        std::string name = std::string("m") + m.name;
        std::string script = "move 320 240\n";
        script += kOkay;
        script += "type " + name + "\nkey Enter\n";
        UseScriptText(script);
        SaveMeshCommand();
        platform::ClearScript();
        HidePointer();
        EXPECT_EQ(FirstDifference(ScreenIndexes(), screen), "") << m.name << " after saving";
        // The file on disk carries the name in capitals; the changed name is used again below to
        // find its row.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ASSERT_TRUE(fs::exists(dir / (name + ".msh"))) << m.name;
        // Copied before the reset, so that the mesh read back from the file can be compared byte
        // for byte.
        Mesh saved = meshSet.mesh1;
        ResetMeshes();
        HidePointer();
        DrawMainScreen();
        // Taken anew after the reset and redraw, with the default meshes on it; this is the
        // picture the load has to be brought back to.
        screen = ScreenIndexes();
        // The files of the modes so far, sorted: the newest is not always last, so open by row.
        std::vector<std::string> files;
        // The iterator gives the files in no fixed order, so they are sorted before the position
        // is looked up. That position serves as the row to click because the list opens
        // unscrolled.
        for (const auto& e : fs::directory_iterator(dir.str()))
            files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        int row =
            static_cast<int>(std::find(files.begin(), files.end(), name + ".msh") - files.begin());
        script = "move 320 240\n" + FileRow(row) + FileRow(row);
        UseScriptText(script);
        LoadMeshDialog();
        platform::ClearScript();
        EXPECT_EQ(std::memcmp(&meshSet.mesh1, &saved, sizeof(Mesh)), 0) << m.name << " loaded";
        HidePointer();
        DrawLeftMesh();  // the overlays of the loaded meshes, taken off again
        DrawRightMesh();
        // The reference shows the default meshes. With the loaded overlays taken off, the defaults
        // are restored and drawn, and only then can the two pictures agree.
        ResetMeshes();
        DrawLeftMesh();
        DrawRightMesh();
        EXPECT_EQ(FirstDifference(ScreenIndexes(), screen), "") << m.name << " after loading";
    }
    platform::ChangeDirectory(kept);
}

// Draws each dialog twice, with an empty path and with one of 201 characters, and compares the
// pictures. Whatever differs was drawn by the path, so a difference at or beyond the field's right
// end means that it ran over.
TEST(FileDialogs, ALongListedDirStaysInItsField) {
    for (const ModeCase& m : {kModes[0], kModes[3]}) {
        SetUpScreen(m.word);
        DrawMainScreen();
        HidePointer();
        for (FileDialog d : {DirectoryChooserDialog(), LoadDialog()}) {
            // Empties the lists, so that the path is the one thing that changes between the two
            // drawings.
            ReleaseListing();
            dirListing.listedDir = "";
            DrawFileDialog(d);
            std::vector<uint8_t> plain = ScreenIndexes();
            dirListing.listedDir = "/" + std::string(200, 'W');
            DrawFileDialog(d);
            std::vector<uint8_t> longer = ScreenIndexes();
            // The field ends before the file list in a dialog that has one, and 4 units inside the
            // right edge otherwise. Both are layout units and must be converted, since the modes
            // differ in pixel size.
            int end = LayoutToPixel(d.withFiles ? d.X + 176 : d.X + d.width - 4);
            int w = platform::videoAdapter.width;
            int drawn = 0;
            // Compares only the band of the path, from 24 to 40 units below the dialog's top.
            for (int y = LayoutToPixel(d.Y + 24); y < LayoutToPixel(d.Y + 40); ++y)
                for (int x = 0; x < w; ++x) {
                    size_t k = static_cast<size_t>(y) * w + x;
                    if (x >= end)
                        ASSERT_EQ(longer[k], plain[k]) << m.name << " at " << x << "," << y;
                    else
                        drawn += longer[k] != plain[k] ? 1 : 0;
                }
            // Without this the test would also pass if the path were not drawn at all.
            EXPECT_GT(drawn, 0) << m.name << ": the start of the path is drawn";
        }
    }
    // The long path and the listing are global and would otherwise reach the next test.
    ReleaseListing();
}
