/*
 * Derives the shared panel scale from the working size; width 600 gives 2.
 */
#include "ui/panel_scale.h"

#include "app/settings.h"

PanelScaleType panelScale;

void ResetPanelScale() {
    panelScale.x = static_cast<float>(settings.workWidth) / 300.0f;
    panelScale.y = static_cast<float>(settings.workHeight) / 300.0f;
}
