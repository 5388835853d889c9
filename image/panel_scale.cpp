/*
 * Derives both panel factors from the working size, which must be fixed first.
 */
#include "image/panel_scale.h"

#include "base/settings.h"

PanelScale panelScale;

void SetPanelScaleForPanels() {
    panelScale.x = static_cast<float>(settings.workWidth) / 300.0f;
    panelScale.y = static_cast<float>(settings.workHeight) / 300.0f;
}
