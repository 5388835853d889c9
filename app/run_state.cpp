/*
 * Puts the program's global objects back to their initial values, mostly by assigning a freshly
 * constructed object over each. The default member values in the type declarations therefore
 * decide what a new run starts from. A new global that must not carry over from one run to the
 * next needs its own line here.
 */
#include "app/run_state.h"

#include <cstring>

#include "app/command_line.h"
#include "app/edit_commands.h"
#include "base/exit_codes.h"
#include "base/program_end.h"
#include "base/settings.h"
#include "image/colour_reduction.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "image/panel_scale.h"
#include "mesh/edit_history.h"
#include "mesh/mesh_model.h"
#include "morph/frame_sequence.h"
#include "morph/mesh_warp.h"
#include "morph/preview_frames.h"
#include "morph/sequence_display.h"
#include "ui/dir_listing.h"
#include "ui/edit_marks.h"
#include "ui/main_screen.h"
#include "ui/options_dialog.h"
#include "ui/palette.h"
#include "ui/pointer.h"
#include "ui/preview_screen.h"

void ResetRunState() {
    // Must come before the assignment below, which overwrites the store's record of what it holds.
    ReleaseImageStore();
    imageStore = ImageStore{};
    EmsForget();
    settings = Settings{};
    commandWords.clear();
    // kExitQuit is 0, so an end with code 0 reports 0 again.
    SetFailureExitCode(kExitQuit);
    meshSet = MeshSet{};
    ClearEditHistory();
    editMarks = EditMarks{};
    ForgetMorphView();
    panelScale = PanelScale{};
    pointer = Pointer{};
    // The list holds pointers, so each assignment reaches the global group and not a copy.
    for (ButtonGroup* group : {&mainButtons, &zoomLeftButtons, &zoomRightButtons, &optionsButtons})
        *group = ButtonGroup{};
    optionsBoxes = CheckboxGroup{};
    dirListing = DirListing{};
    uiColors = UiColors{};
    std::memset(LeftColours, 0, sizeof LeftColours);
    std::memset(RightColours, 0, sizeof RightColours);
    mapPercentTextRow = 1;
    mapPercentHooks = MapPercentHooks{};
    sequenceDisplay = SequenceDisplay{};
    preview = PreviewState{};
    previewImages = PreviewImages{};
    std::memset(previewRowStart, 0, sizeof previewRowStart);
    currentFrame = 0;
    warpSource = 0;
    warpedPixels = 0;
}
