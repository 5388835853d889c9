// The file dialogs' list widget and the directory chooser, driven by scripted clicks.
#include <filesystem>

#include "app/settings.h"
#include "image_test_support.h"
#include "platform/dos_directory.h"
#include "platform/script.h"
#include "tests/ui_screen_fixture.h"
#include "ui/dir_listing.h"
#include "ui/directory_chooser.h"
#include "ui/file_list.h"

using namespace screen_test;
namespace fs = std::filesystem;

namespace {

void Script(const std::string& text) {
    std::vector<platform::ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(platform::ParseScript(text, actions, error)) << error;
    platform::UseScript(std::move(actions));
}

// (Strings are built with += here: GCC 12 warns falsely about literal + std::string.)
std::string Numbered(const char* prefix, int k) {
    std::string s = prefix;
    s += std::to_string(k);
    return s;
}

NameList Names(int count, int firstVisible = 0, int selected = -1) {
    NameList l;
    for (int k = 0; k < count; ++k) l.names.push_back(Numbered("N", k));
    l.count = static_cast<int16_t>(count);
    l.firstVisible = static_cast<int16_t>(firstVisible);
    l.selected = static_cast<int16_t>(selected);
    return l;
}

std::string Canonical(const std::string& p) { return fs::weakly_canonical(p).string(); }

// The chooser at 640x480 (layout units are pixels): row i of its list is clicked at y 190 + 18 i.
const char* kOkay = "click 370 200\n";
const char* kCancel = "click 370 225\n";
std::string Row(int i) {
    std::string s = "click 243 ";
    s += std::to_string(190 + 18 * i);
    s += "\n";
    return s;
}
const char* kDown = "click 340 320\n";  // the down arrow of the chooser's list
const char* kUp = "click 340 180\n";

}  // namespace

TEST(FileList, HitsArrowsBeforeRowsEdgesIncluded) {
    const int X = 193, Y = 135;
    const struct {
        int x, y;
        ListPart part;
        int row;
    } cases[] = {
        {X + 11, Y + 47, ListPart::Row, 0},       {X + 132, Y + 64, ListPart::Row, 0},
        {X + 132, Y + 50, ListPart::UpArrow, -1},     {X + 100, Y + 65, ListPart::Row, 1},
        {X + 11, Y + 190, ListPart::Row, 7},      {X + 10, Y + 100, ListPart::None, -1},
        {X + 50, Y + 46, ListPart::None, -1},     {X + 50, Y + 191, ListPart::None, -1},
        {X + 132, Y + 40, ListPart::UpArrow, -1}, {X + 147, Y + 54, ListPart::UpArrow, -1},
        {X + 140, Y + 55, ListPart::None, -1},    {X + 132, Y + 178, ListPart::DownArrow, -1},
        {X + 147, Y + 191, ListPart::DownArrow, -1}, {X + 148, Y + 185, ListPart::None, -1},
    };
    for (const auto& c : cases) {
        ListHit h = HitList(X, Y, c.x, c.y);
        EXPECT_EQ(h.part, c.part) << c.x - X << "," << c.y - Y;
        EXPECT_EQ(h.row, c.row) << c.x - X << "," << c.y - Y;
    }
}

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
    NameList l = Names(10, 2);
    EXPECT_EQ(ClickRowState(l, 3), RowClick::Selected);
    EXPECT_EQ(l.selected, 5);
    EXPECT_EQ(ClickRowState(l, 3), RowClick::Opened);
    EXPECT_EQ(l.selected, 5);
    EXPECT_EQ(ClickRowState(l, 0), RowClick::Selected);
    EXPECT_EQ(l.selected, 2);
    NameList few = Names(3);
    EXPECT_EQ(ClickRowState(few, 3), RowClick::Nothing) << "a row past the last name";
    EXPECT_EQ(few.selected, -1);
}

TEST(DirListing, RootAndSubdirectoryTwoDotsAndRealNames) {
    image_test::TempDir dir;
    for (const char* d : {"beta", "Alpha", ".hidden"}) fs::create_directory(dir / d);
    for (const char* f : {"face.v2.msh", "Cat.MSH", "notes.txt", ".secret.msh"}) std::ofstream(dir / f) << "x";
    fs::create_directory(dir / "dir.msh");
    std::string kept = platform::CurrentDirectory();
    ASSERT_EQ(platform::ChangeDirectory(dir.str()), 0);
    ReadDirectory();
    ASSERT_EQ(platform::ChangeDirectory(kept), 0);
    EXPECT_EQ(Canonical(dirListing.listedDir), Canonical(dir.str()));
    EXPECT_EQ(dirListing.dirs.names, (std::vector<std::string>{"..", "Alpha", "beta", "dir.msh"}));
    EXPECT_EQ(dirListing.files.names, (std::vector<std::string>{"Cat.MSH", "face.v2.msh"}));
    EXPECT_EQ(dirListing.files.count, 2);
    EXPECT_EQ(dirListing.dirs.selected, -1);
    EXPECT_EQ(ShownFileName("face.v2.msh"), "face") << "the part before the first dot";
    EXPECT_EQ(ShownDirName(".."), "/..");

    ASSERT_EQ(platform::ChangeDirectory("/"), 0);
    ReadDirectory();
    ASSERT_EQ(platform::ChangeDirectory(kept), 0);
    EXPECT_EQ(dirListing.listedDir, "/");
    ASSERT_GT(dirListing.dirs.count, 0);
    EXPECT_NE(dirListing.dirs.names[0], "..") << "the root has no parent entry";
    ReleaseListing();
    EXPECT_EQ(dirListing.dirs.count, 0);
    EXPECT_TRUE(dirListing.files.names.empty());
}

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
        settings.outputDir = start;
        std::string script = "move 320 240\n";
        script += clicks;
        Script(script);
        int r = ChooseDirectory();
        EXPECT_EQ(platform::CurrentDirectory(), kept_) << "the program's current directory is kept";
        EXPECT_TRUE(dirListing.dirs.names.empty()) << "no names are held after the dialog";
        return r;
    }
    std::string kept_;
    image_test::TempDir dir_;
};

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
        {"into a, then inner", Row(1) + Row(1) + Row(1) + Row(1) + kOkay, 0, Canonical(dir_ / "a/inner")},
        {"a selection alone enters nothing", Row(2) + kOkay, 0, dir_.str()},
        {"another name moves the selection", Row(1) + Row(2) + Row(2) + kOkay, 0, Canonical(dir_ / "b")},
        {"up to the parent", Row(0) + Row(0) + kOkay, 0, Canonical(fs::path(dir_.str()).parent_path().string())},
        {"a row past the names", Row(6) + Row(6) + kOkay, 0, dir_.str()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Choose(dir_.str(), c.clicks), c.result) << c.name;
        EXPECT_EQ(settings.outputDir, c.outputDir) << c.name;
    }
}

TEST_F(ChooserTest, NineAndMoreNamesScroll) {
    // With ".." first: eight entries do not scroll, nine scroll once.
    for (int k = 0; k < 7; ++k) fs::create_directory(dir_ / Numbered("d", k));
    EXPECT_EQ(Choose(dir_.str(), std::string(kDown) + Row(0) + Row(0) + kOkay), 0);
    EXPECT_EQ(settings.outputDir, Canonical(fs::path(dir_.str()).parent_path().string())) << "eight: no scrolling";
    fs::create_directory(dir_ / "d7");
    EXPECT_EQ(Choose(dir_.str(), std::string(kDown) + kDown + Row(0) + Row(0) + kOkay), 0);
    EXPECT_EQ(settings.outputDir, Canonical(dir_ / "d0")) << "nine: the second step does nothing";
    for (int k = 8; k < 12; ++k) fs::create_directory(dir_ / Numbered("d", k));
    // 13 names: three down, one up leaves d1 in the first row.
    EXPECT_EQ(Choose(dir_.str(), std::string(kDown) + kDown + kDown + kUp + Row(0) + Row(0) + kOkay), 0);
    EXPECT_EQ(settings.outputDir, Canonical(dir_ / "d1"));
}

TEST_F(ChooserTest, AnOutputDirThatCannotBeEnteredListsTheCurrentDirectory) {
    fs::create_directory(dir_ / "here");
    ASSERT_EQ(platform::ChangeDirectory(dir_.str()), 0);
    kept_ = platform::CurrentDirectory();
    EXPECT_EQ(Choose(dir_ / "missing", Row(1) + Row(1) + kOkay), 0);
    EXPECT_EQ(settings.outputDir, Canonical(dir_ / "here"));
}
