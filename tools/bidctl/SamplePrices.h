#pragma once

#include <string>

namespace app {
struct BidData;
}

// Unit prices on a prepared sample project, as a contractor enters them before the bid: every line
// that takes a price and is not fixed gets one through price entry (one line in four as
// 재료비/노무비/경비), then the calculation of every sub-work runs. The same seed gives the same
// prices. False with `error` set when a price or a calculation is refused.
bool PriceSampleProject(app::BidData& data, unsigned seed, std::string& error);
