#pragma once

#include "framework/Controls.h"

namespace fw::testing {

// What a label's text takes in the font its widget shows it in, measured with the machine's own
// fonts; the width is that of the longest line without its trailing blanks.
struct TextExtent {
  int width = 0, height = 0;
};
TextExtent ShownTextExtent(const Label& label);

// Whether the font the label is shown in gives every character the same width.
bool ShownInFixedWidth(const Label& label);

}  // namespace fw::testing
