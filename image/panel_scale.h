// Image pixels per layout unit of the image panels: W / 300 and H / 300 between drawings
// (the unzoomed panel is 300 layout units square), W / 620 and H / 420 while the zoomed view is
// drawn or edited. The reader of the left image sets it when the working size is fixed.
#pragma once

struct PanelScale {
    float x = 0.0f;
    float y = 0.0f;
};

extern PanelScale panelScale;

// The unzoomed values for the current working size.
void SetPanelScaleForPanels();
