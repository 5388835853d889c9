// Image pixels per layout unit in the image panels: W / 300 and H / 300 between drawing
// operations, the zoomed view's W / 620 and H / 420 while it is drawn or edited.
#pragma once

struct PanelScaleType {
    float x = 1.0f;
    float y = 1.0f;
};

extern PanelScaleType panelScale;

// The values between operations, from the working size.
void ResetPanelScale();
