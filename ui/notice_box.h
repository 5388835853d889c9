// A box of a few lines over the main screen, closed by a key, which puts back what it covered.
#pragma once

#include <string>
#include <vector>

// Each text is wrapped at word breaks to the box's width; at most kNoticeLines lines are shown.
constexpr int kNoticeLines = 4;
void ShowNotice(const std::vector<std::string>& texts);
// The lines ShowNotice draws for `texts`.
std::vector<std::string> NoticeLines(const std::vector<std::string>& texts);
