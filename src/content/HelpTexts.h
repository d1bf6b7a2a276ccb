// The help screen's texts: how to play, one version for Challenge and one for the other pages,
// and the time bonus, each in Portuguese and English.
#pragma once

#include <string>

namespace helptexts {

// 0 Portuguese Challenge, 1 English Challenge, 2 Portuguese other pages, 3 English other pages.
const std::string& ajuda(int i);
// 0 Portuguese, 1 English.
const std::string& bonus(int i);

}  // namespace helptexts
